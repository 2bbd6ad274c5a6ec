/*
 * Runs the demo pack's sound disclaimer in frames of 0.02 s and times its fade, its hold and the
 * change to the first room; a second suite checks the splash's chime. SetUp opens the pack, asks
 * GameManager for the scene and gives it three frames to arrive, and the tests count their times
 * from there. The pack is held by a shared singleton, so both suites close it when they are done.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/StartupScenes.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "tests/support/TestWorld.h"

namespace {

// The sound disclaimer of the demo pack, walked with a fixed frame time.
struct DisclaimerTest : ::testing::Test {
    eng::test::TestWorld t{0.02f};
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
        GameManager::Instance()->Load("SoundDisclaimer");
        t.frames(3);
        ASSERT_EQ(t.world.activeScene().name, "SoundDisclaimer");
    }
    void TearDown() override { eng::Assets::instance().close(); }
    float alpha() {
        auto* go = t.find("disclaimer");
        return go ? go->getComponent<eng::Text>()->color().a : -1;
    }
    // Seconds of game time until the first room is the active scene.
    float secondsToRoom() {
        // Gives up after 1999 frames, about 40 s, with -1, which fails the lower bound each test
        // puts on the result.
        for (int n = 1; n < 2000; ++n) {
            t.frames(1);
            if (t.world.activeScene().name == "00_01_depart") return n * t.dt();
        }
        return -1;
    }
};

TEST_F(DisclaimerTest, FadesInStaysEightSecondsFadesOutAndLoadsTheFirstRoom) {
    t.runFor(0.5f);
    EXPECT_NEAR(alpha(), 0.5f, 0.05f);
    t.runFor(0.6f);
    EXPECT_NEAR(alpha(), 1.0f, 1e-4);
    t.runFor(7.5f);
    EXPECT_NEAR(alpha(), 1.0f, 1e-4) << "still held";
    // The rest of the hold, a second of fade-out, 0.7 s, and the load.
    float rest = secondsToRoom();
    // By now 0.5 + 0.6 + 7.5 = 8.6 s have run, so 0.4 s of the hold is left: 0.4 + 1 + 0.7 = 2.1
    // s, the middle of the accepted range.
    EXPECT_GT(rest, 1.8f);
    EXPECT_LT(rest, 2.4f);
}

TEST_F(DisclaimerTest, ATapDuringTheFadeInEndsTheHold) {
    t.runFor(0.3f);
    CursorScript::OnPointerDownEvent();
    float total = 0.3f + secondsToRoom();
    // Fade in (1 s), no hold, fade out (1 s), 0.7 s, then the load.
    EXPECT_GT(total, 2.6f);
    EXPECT_LT(total, 3.0f);
}

TEST_F(DisclaimerTest, TheBottomActionKeySkipsToo) {
    t.runFor(1.2f);
    Key& k = InputManager::Instance()->key(InputManager::KeyName::ActionBottom);
    k.curState = Key::KeyState::Pressed;
    InputManager::OnInputEvent(k);
    // The key came at 1.2 s, inside the hold, so the fade-out and the pause remain: 1 + 0.7 = 1.7
    // s.
    float rest = secondsToRoom();
    EXPECT_GT(rest, 1.6f);
    EXPECT_LT(rest, 1.9f);
}

}  // namespace

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"

namespace {

TEST(DemoSplash, ChimesAsItOpens) {
    eng::test::TestWorld t;
    // The null backend keeps a list of plays, and it has to be in place before the scene loads to
    // catch the chime.
    eng::Audio::install(std::make_unique<eng::NullAudio>());
    eng::AudioSystem audio;
    t.world.addSystem(&audio);
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", err)) << err;
    GameManager::Instance()->Load("splash");
    t.frames(3);
    ASSERT_EQ(t.world.activeScene().name, "splash");
    auto plays = eng::Audio::null()->plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].clip.find("splash_chime"), std::string::npos) << plays[0].clip;
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    eng::Assets::instance().close();
}

}  // namespace
