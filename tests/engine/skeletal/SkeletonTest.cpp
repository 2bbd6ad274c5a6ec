#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "tests/support/TestWorld.h"

namespace {

// "walk" loops in one second, turning the arm 0 -> 90 degrees, with an
// event "step" at 0.25; "jump" is a half-second one-shot that reddens slot
// "a" and shows "tri" from 0.3.
const char* kRig = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "position": [1, 0]}],
  "slots": [
    {"name": "a", "bone": "arm", "attachment": "sq", "attachments": {
      "sq": {"region": [0, 0, 100, 100]},
      "tri": {"mesh": {"vertices": [[0, 0], [1, 0], [0, 1]], "uvs": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1, 2]}}}},
    {"name": "b", "bone": "root"}
  ],
  "animations": {
    "walk": {"length": 1, "bones": {"arm": {"angle": [{"t": 0, "v": 0}, {"t": 1, "v": 90}]}},
             "events": [{"t": 0.25, "name": "step", "int": 3, "float": 0.5, "string": "left"}]},
    "jump": {"length": 0.5, "slots": {"a": {"color": [{"t": 0, "v": [1, 1, 1, 1]}, {"t": 0.5, "v": [1, 0, 0, 1]}],
                                           "attachment": [{"t": 0.3, "name": "tri"}]}}}
  }
})";

std::shared_ptr<eng::SkeletonData> rig() {
    std::string err;
    auto d = eng::SkeletonData::fromText(kRig, "rig.skeleton", err);
    EXPECT_TRUE(d) << err;
    return d;
}

class SkeletonTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw{0.1f};
    eng::SkeletonSystem system{tw.world};
    eng::SkeletonAnimation* sk = nullptr;
    std::vector<std::string> seen;  // notifications in order

    void SetUp() override {
        sk = tw.world.createObject("Cat")->addComponent<eng::SkeletonAnimation>();
        sk->setSkeletonData(rig());
        eng::AnimationState& st = sk->state();
        st.start.add([this](const eng::TrackEntry& e) { seen.push_back("start " + e.animationName); });
        st.complete.add([this](const eng::TrackEntry& e) { seen.push_back("complete " + e.animationName); });
        // While `end` runs, the ending animation is still the current one.
        st.end.add([this](const eng::TrackEntry& e) { seen.push_back("end " + e.animationName + " current " + sk->animationName()); });
        st.event.add([this](const eng::TrackEntry&, const eng::SkeletonEvent& ev) {
            seen.push_back("event " + ev.name + " " + std::to_string(ev.intValue) + " " + ev.stringValue);
        });
    }
    using Seen = std::vector<std::string>;
};

TEST_F(SkeletonTest, LoopCompletesEachPassAndEndsOnlyWhenReplaced) {
    sk->loop = true;
    sk->setAnimationName("walk");
    tw.frames(21);  // 2.1 s
    EXPECT_EQ(seen, (Seen{"start walk", "event step 3 left", "complete walk", "event step 3 left", "complete walk"}));
    seen.clear();
    sk->loop = false;
    sk->setAnimationName("jump");
    EXPECT_EQ(seen, (Seen{"end walk current walk", "start jump"}));
    seen.clear();
    tw.frames(6);
    EXPECT_EQ(seen, (Seen{"complete jump", "end jump current jump"}));
    EXPECT_EQ(sk->animationName(), "");  // the one-shot emptied its track
    // ...and left its last pose.
    EXPECT_EQ(sk->skeleton()->findSlot("a")->color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(sk->skeleton()->findSlot("a")->currentAttachment()->name, "tri");
}

TEST_F(SkeletonTest, TheNameSetLastDoesNothingUntilAnotherIsSet) {
    sk->setAnimationName("jump");
    tw.frames(6);
    ASSERT_EQ(sk->animationName(), "");
    seen.clear();
    sk->setAnimationName("jump");  // ended, but the same name as last set
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(sk->animationName(), "");
    sk->setAnimationName("");
    sk->setAnimationName("jump");
    EXPECT_EQ(sk->animationName(), "jump");
    EXPECT_EQ(seen, (Seen{"start jump"}));
    // The state's own call always restarts.
    tw.frames(2);
    sk->state().setAnimation(0, "jump", true);
    EXPECT_DOUBLE_EQ(sk->state().current(0)->trackTime, 0);
    EXPECT_TRUE(sk->state().current(0)->loop);

    sk->setAnimationName("fly");
    sk->setAnimationName("fly");
    EXPECT_EQ(sk->animationName(), "jump");  // an unknown name changes nothing
    int warnings = 0;
    for (auto& l : tw.log.lines)
        if (l.text.find("no animation \"fly\"") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(SkeletonTest, WhatAnEndHandlerStartsStaysOnTheTrack) {
    // After a one-shot ends, the loop comes back (the driver's "play after").
    sk->state().end.add([this](const eng::TrackEntry& e) {
        if (e.animationName == "jump") sk->state().setAnimation(0, "walk", true);
    });
    sk->setAnimationName("jump");
    tw.frames(6);
    EXPECT_EQ(sk->animationName(), "walk");
    // Emptying the track from inside its own end does not end it twice.
    seen.clear();
    sk->state().end.add([this](const eng::TrackEntry&) { sk->setAnimationName(""); });
    sk->setAnimationName("walk");  // replaces the running walk
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "end walk current walk"), 1);
}

TEST_F(SkeletonTest, TimeScaleZeroFreezesPoseAndEvents) {
    sk->loop = true;
    sk->timeScale = 0;
    sk->setAnimationName("walk");
    tw.frames(30);
    EXPECT_EQ(seen, (Seen{"start walk"}));
    EXPECT_FLOAT_EQ(sk->skeleton()->findBone("arm")->angle, 0);  // on its first frame
    sk->timeScale = 2;
    tw.frames(3);
    EXPECT_NEAR(sk->skeleton()->findBone("arm")->angle, 54, 1e-3);
    EXPECT_EQ(seen.back(), "event step 3 left");
}

TEST_F(SkeletonTest, TintAttachmentSwitchesAndFlipReachTheMesh) {
    tw.frames(1);
    ASSERT_NE(sk->meshRenderer(), nullptr);  // added, as the object had none
    EXPECT_EQ(sk->gameObject()->getComponent<eng::MeshRenderer>(), sk->meshRenderer());
    const eng::Mesh& m = sk->meshRenderer()->mesh;
    ASSERT_EQ(m.vertices.size(), 4u);  // slot b shows nothing
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(m.problem().empty());
    // A 100-pixel region at 100 pixels a unit, centred on the arm at (1, 0).
    EXPECT_FLOAT_EQ(m.vertices[0].x, 0.5f);
    EXPECT_FLOAT_EQ(m.vertices[0].y, 0.5f);
    EXPECT_FLOAT_EQ(m.vertices[2].x, 1.5f);

    sk->skeleton()->findSlot("a")->setColor({0.5f, 1, 1, 0.5f});
    sk->skeleton()->color = {1, 1, 1, 0.5f};
    sk->skeleton()->setFlipX(true);
    tw.frames(1);
    EXPECT_FLOAT_EQ(m.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(m.vertices[2].x, -1.5f);
    EXPECT_EQ(m.colors[1], eng::Color(0.5f, 1, 1, 0.25f));

    EXPECT_TRUE(sk->skeleton()->setAttachment("a", "tri"));
    EXPECT_FALSE(sk->skeleton()->setAttachment("a", "nothing"));
    EXPECT_FALSE(sk->skeleton()->setAttachment("z", "tri"));
    tw.frames(1);
    EXPECT_EQ(m.vertices.size(), 3u);
    EXPECT_TRUE(sk->skeleton()->setAttachment("a", ""));
    tw.frames(1);
    EXPECT_TRUE(m.vertices.empty());

    // An animation keys over the game's choice only where it has keys.
    sk->setAnimationName("jump");
    tw.frames(2);
    EXPECT_TRUE(m.vertices.empty());
    tw.frames(2);
    EXPECT_EQ(m.vertices.size(), 3u);
}

TEST_F(SkeletonTest, BonesComposeAndANewAnimationStartsFromTheSetupPose) {
    sk->loop = true;
    sk->setAnimationName("walk");
    tw.frames(5);  // 45 degrees
    const eng::Bone* arm = sk->skeleton()->findBone("arm");
    EXPECT_NEAR(arm->toSkeleton({1, 0}).x, 1 + std::cos(eng::kPi / 4), 1e-5);
    EXPECT_NEAR(arm->toSkeleton({1, 0}).y, std::sin(eng::kPi / 4), 1e-5);
    sk->setAnimationName("jump");  // keys no bone
    tw.frames(1);
    EXPECT_FLOAT_EQ(sk->skeleton()->findBone("arm")->angle, 0);
}

TEST_F(SkeletonTest, ReplacingTheSkeletonEndsItsTracksAndPlaysTheStartingAnimation) {
    sk->setAnimationName("jump");
    seen.clear();
    sk->startingAnimation = "walk";
    sk->loop = true;
    sk->setSkeletonData(rig());
    EXPECT_EQ(seen, (Seen{"end jump current jump", "start walk"}));
    EXPECT_EQ(sk->animationName(), "walk");
    sk->setSkeletonData(nullptr);
    EXPECT_EQ(sk->skeleton(), nullptr);
    EXPECT_EQ(sk->animationName(), "");
    sk->setAnimationName("walk");  // logged, no crash
    tw.frames(2);
}

}  // namespace
