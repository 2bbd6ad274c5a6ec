/*
 * Plays clips on a LegacyAnimation component and reads the object's position after a number of
 * frames. The fixture adds the player to hero with two clips, one that ends and one that loops,
 * and the tests start, rewind, switch and stop them by name. A frame moves a clip on by 0.1
 * seconds, so four frames of a curve that rises by 10 a second give 4.
 */
#include <gtest/gtest.h>

#include "engine/anim/LegacyAnimation.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace animtest;

namespace {

// A failed parse is noted with EXPECT, since ASSERT needs a function that returns void, and the
// caller then gets a null pointer. The name is what play and isPlaying are later asked for.
std::shared_ptr<eng::AnimationClip> clip(const char* name, const char* text) {
    std::string err;
    auto c = eng::AnimationClip::fromText(text, name, err);
    EXPECT_TRUE(c) << err;
    if (c) c->name = name;
    return c;
}

class LegacyAnimationTest : public AnimWorld {
protected:
    eng::LegacyAnimation* player = nullptr;
    void SetUp() override {
        // The base set-up has to come first, because hero is used on the next line.
        AnimWorld::SetUp();
        player = hero->addComponent<eng::LegacyAnimation>();
        // "show" moves x from 0 to 10 in one second and calls ping at 0;
        // "out" loops x from 0 to -4.
        player->clips = {
            clip("show", R"({"length": 1, "events": [{"t": 0, "method": "ping"}],
                 "curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]}]})"),
            clip("out", R"({"loop": true, "length": 2,
                 "curves": [{"component": "Transform", "property": "position.x", "keys": [{"t": 0, "v": 0}, {"t": 2, "v": -4}]}]})")};
    }
};

TEST_F(LegacyAnimationTest, PlayDoesNotRestartAPlayingClipButRewindDoes) {
    EXPECT_TRUE(player->play("show"));
    tw.frames(4);
    EXPECT_NEAR(x(), 4, 1e-3);
    EXPECT_TRUE(player->play("show"));  // already playing: no restart
    tw.frames(1);
    EXPECT_NEAR(x(), 5, 1e-3);
    player->rewind();
    player->play("show");
    tw.frames(1);
    EXPECT_NEAR(x(), 1, 1e-3);
    EXPECT_EQ(probe->countOf("ping"), 2);  // its start event again after the rewind
}

TEST_F(LegacyAnimationTest, OneShotEndsOnItsLastPoseAndCanPlayAgain) {
    player->play("show");
    // 1.5 seconds, past the clip's end at 1, so the position stays at the last key's 10.
    tw.frames(15);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(x(), 10);
    EXPECT_EQ(probe->countOf("ping"), 1);
    player->play("show");
    EXPECT_TRUE(player->isPlaying("show"));
    tw.frames(2);
    EXPECT_NEAR(x(), 2, 1e-3);
}

TEST_F(LegacyAnimationTest, PlayingAnotherClipStopsTheFirstAndUnknownNamesAreRefused) {
    player->play("show");
    tw.frames(3);
    player->play("out");
    EXPECT_FALSE(player->isPlaying("show"));
    // 2.5 seconds in a clip of length 2 is 0.5 into the second round: -4 * 0.5 / 2 = -1.
    tw.frames(25);  // loops past its end
    EXPECT_TRUE(player->isPlaying("out"));
    EXPECT_NEAR(x(), -1, 1e-3);
    // A refused name leaves the clip that is running alone.
    EXPECT_FALSE(player->play("hide"));
    EXPECT_TRUE(player->isPlaying("out"));
    EXPECT_TRUE(tw.log.contains("no clip named \"hide\""));
    // Stopping keeps the pose reached so far; it does not go back to the first key.
    player->stop();
    tw.frames(2);
    EXPECT_NEAR(x(), -1, 1e-3);
}

// No call to play here: the clip field alone is enough to start it.
TEST_F(LegacyAnimationTest, DefaultClipPlaysAutomaticallyAtStart) {
    eng::GameObject* go = tw.world.createObject("Popup");
    auto* p = go->addComponent<eng::LegacyAnimation>();
    p->clip = clip("show", R"({"length": 1, "curves": [{"component": "Transform", "property": "position.y",
                               "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]}]})");
    tw.frames(3);
    EXPECT_TRUE(p->isPlaying("show"));
    EXPECT_GT(go->transform()->localPosition().y, 0);
}

}  // namespace
