// The skeleton driver: looping, once, forced from the beginning, after
// another, delayed and conditional starts, with the sound of the skeleton's
// object; slot tints; and the driver of several skeletons.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/core/InstantiateAudioSource.h"
#include "game/core/SaveFiles.h"
#include "game/effects/RigManager.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace {

// "idle" loops in one second; "wave" is a half-second one-shot that turns
// the arm to 90 degrees; "jump" another one-shot.
const char* kRig = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "position": [1, 0]}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "sq", "attachments": {"sq": {"region": [0, 0, 100, 100]}}},
    {"name": "hand", "bone": "arm", "attachment": "sq", "attachments": {"sq": {"region": [0, 0, 50, 50]}}}
  ],
  "animations": {
    "idle": {"length": 1, "bones": {"arm": {"angle": [{"t": 0, "v": 0}, {"t": 1, "v": 10}]}}},
    "wave": {"length": 0.5, "bones": {"arm": {"angle": [{"t": 0, "v": 0}, {"t": 0.5, "v": 90}]}}},
    "jump": {"length": 0.3}
  }
})";

// Parses kRig afresh on every call, so two skeletons never share one data object. A parse failure
// is reported with the parser's text, but EXPECT does not stop the caller, which then gets the
// null pointer back.
std::shared_ptr<eng::SkeletonData> rigData() {
    std::string err;
    auto d = eng::SkeletonData::fromText(kRig, "character.skeleton", err);
    EXPECT_TRUE(d) << err;
    return d;
}

// Gives every test one object with a skeleton, a sound and the driver under test, inside a world
// that moves only when a test asks for frames.
class RigManagerTest : public ::testing::Test {
protected:
    // The sound component reads the sound volume from the settings there.
    eng::test::TempFolder data;
    // A step of 0.1 seconds turns the lengths in kRig into whole frames: "wave" ends in its 5th
    // frame, "jump" in its 3rd, and "idle" goes round every 10. The frame counts in the tests
    // below rest on this.
    eng::test::TestWorld tw{0.1f};
    // Declared after tw because it is built on tw.world. Members are destroyed in reverse order,
    // so it also goes before the world does.
    eng::SkeletonSystem skeletons{tw.world};
    eng::AudioSystem audio;
    eng::GameObject* go = nullptr;
    eng::SkeletonAnimation* sk = nullptr;
    eng::AudioSource* sound = nullptr;
    RigManager* driver = nullptr;

    // The data folder is switched before the sound component is added, since that component takes
    // its volume from the settings there. The driver comes last, when the skeleton and the sound
    // it works with are already on the object.
    void SetUp() override {
        previousFolder_ = savefs::dataFolder();
        savefs::setDataFolder(data.path());
        tw.world.addSystem(&audio);
        go = tw.world.createObject("character");
        sk = go->addComponent<eng::SkeletonAnimation>();
        sk->setSkeletonData(rigData());
        soundComponent = go->addComponent<Velmor::InstantiateAudioSource>();
        sound = soundComponent->audioS.get();
        // 264600 silent samples, far longer than the 0.2 seconds letSoundRun lets pass, so the
        // clip is still playing when a test replays it.
        sound->clip = eng::AudioClip::fromSamples(std::vector<int16_t>(44100 * 2 * 3), "step");
        driver = go->addComponent<RigManager>();
    }
    // The objects go first, while the audio system is still registered and the temporary folder
    // still set. The system is taken out by hand because audio is declared after tw and so is
    // destroyed before the world. The folder setting is global, so it is put back for the tests
    // that follow.
    void TearDown() override {
        tw.world.destroyAllObjects();
        tw.world.removeSystem(&audio);
        savefs::setDataFolder(previousFolder_);
    }
    Velmor::InstantiateAudioSource* soundComponent = nullptr;
    std::string previousFolder_;

    // The entry on track 0, or null while the track is empty. Tests keep the shared pointer to
    // tell a running animation from a restarted one: as long as the old entry is held, a new one
    // cannot have the same address.
    std::shared_ptr<eng::TrackEntry> current() { return sk->state().current(0); }
    // Lets the sound play on for a while, so that a restart shows.
    void letSoundRun() {
        // Two frames are 0.2 seconds, clearly past the 0.1 asked for. A failed ASSERT leaves only
        // this helper, not the test that called it.
        tw.frames(2);
        ASSERT_GT(sound->time(), 0.1);
    }
};

TEST_F(RigManagerTest, TheDriverFindsTheSkeletonOfItsObject) { EXPECT_EQ(driver->rig.get(), sk); }

TEST_F(RigManagerTest, PlayLoopingStartsTheLoopAndItsSound) {
    driver->PlayLooping("idle");
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->animationName, "idle");
    EXPECT_TRUE(current()->loop);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(driver->audioSource.get(), soundComponent);
    // 25 frames are two and a half rounds of the one-second "idle"; played once, it would have
    // left the track empty after 10.
    tw.frames(25);
    EXPECT_EQ(sk->animationName(), "idle") << "a loop goes on";
}

TEST_F(RigManagerTest, TheNameSetLastLeavesTheAnimationRunningButReplaysTheSound) {
    driver->PlayLooping("idle");
    letSoundRun();
    const auto entry = current();
    const double played = entry->trackTime;

    driver->PlayLooping("idle");
    EXPECT_EQ(current(), entry) << "not restarted";
    EXPECT_DOUBLE_EQ(current()->trackTime, played);
    // No frame has run since the call, so a replayed sound stands at exactly 0, while one left
    // alone would still be past 0.1.
    EXPECT_DOUBLE_EQ(sound->time(), 0) << "the sound starts again";
    EXPECT_TRUE(sound->isPlaying());

    // Once with the same name: the loop keeps its own setting.
    letSoundRun();
    driver->PlayOnce("idle");
    EXPECT_EQ(current(), entry);
    EXPECT_TRUE(current()->loop);
    EXPECT_DOUBLE_EQ(sound->time(), 0);
}

TEST_F(RigManagerTest, PlayOnceEmptiesTheTrackAtItsEnd) {
    driver->PlayOnce("wave");
    EXPECT_FALSE(current()->loop);
    // Four frames bring the track to 0.4 of 0.5 seconds. The fifth reaches the end, and the track
    // is emptied within that same frame.
    tw.frames(4);
    EXPECT_EQ(sk->animationName(), "wave");
    tw.frames(1);
    EXPECT_EQ(sk->animationName(), "") << "the one-shot has ended";
    // The name set last again does nothing, as the skeleton promises.
    driver->PlayOnce("wave");
    EXPECT_EQ(sk->animationName(), "");
}

TEST_F(RigManagerTest, ForcePlayOnceRestartsTheRunningAnimationOneFrameLater) {
    driver->PlayOnce("wave");
    tw.frames(3);
    const auto before = current();
    ASSERT_TRUE(before);
    ASSERT_NEAR(before->trackTime, 0.3, 1e-6);

    // Forcing takes two steps: the track is cleared during the call, and the start waits for the
    // next frame. Code that looks at the skeleton right after the call therefore sees no
    // animation.
    driver->ForcePlayOnce("wave");
    EXPECT_EQ(sk->animationName(), "") << "the track empties at once";
    tw.frames(1);
    ASSERT_TRUE(current());
    EXPECT_NE(current(), before);
    EXPECT_EQ(current()->animationName, "wave");
    EXPECT_FALSE(current()->loop);
    // The delayed start comes before the skeleton advances in the same frame, hence 0.1 and not 0.
    // Had the old entry gone on, it would stand at 0.4.
    EXPECT_NEAR(current()->trackTime, 0.1, 1e-6) << "from its first frame, advanced by that one frame";

    // Also once it has ended and its name is the one set last.
    tw.frames(5);
    ASSERT_EQ(sk->animationName(), "");
    driver->ForcePlayOnce("wave");
    tw.frames(1);
    EXPECT_EQ(sk->animationName(), "wave");
}

// The arguments are the animation to play, the one to wait for, and whether to loop. The handler
// is registered before "wave" starts. "wave" ends in frame 5, which only schedules the follower,
// and "idle" appears in frame 6.
TEST_F(RigManagerTest, PlayAfterFollowsTheEndOfTheOtherOnTheNextFrame) {
    driver->PlayAfter("idle", "wave", true);
    driver->PlayOnce("wave");
    tw.frames(5);
    EXPECT_EQ(sk->animationName(), "") << "in the frame the one-shot ended";
    tw.frames(1);
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->animationName, "idle");
    EXPECT_TRUE(current()->loop);

    // The handler stays: the next end of "wave" brings the loop back again.
    driver->PlayOnce("wave");
    // Five frames for "wave" and one for the waiting start. "wave" replaces the running "idle"
    // here, and that end sets nothing off because the handler waits for "wave" only.
    tw.frames(6);
    EXPECT_EQ(sk->animationName(), "idle");
}

TEST_F(RigManagerTest, PlayAfterPlaysNothingWhenAnotherStartedInBetween) {
    driver->PlayAfter("idle", "wave", true);
    driver->PlayOnce("wave");
    tw.frames(2);
    // "jump" replaces "wave": its end runs while "wave" is still current.
    driver->PlayOnce("jump");
    tw.frames(1);
    EXPECT_EQ(sk->animationName(), "jump");
    // "jump" has run 0.1 of its 0.3 seconds, so it ends two frames later. The remaining three
    // frames would show "idle" if the start scheduled by the end of "wave" had merely been
    // postponed.
    tw.frames(5);
    EXPECT_EQ(sk->animationName(), "") << "the loop never came";
}

TEST_F(RigManagerTest, EveryEndHandlerRunsWhileTheEndingAnimationIsCurrentAndDestructionWaits) {
    std::vector<std::string> seen;
    // This handler is added before the driver's and the other one after it, so the two enclose the
    // driver's handler. Destroying the object in the first must leave it usable for those that
    // follow, because destruction waits for the end of the frame.
    sk->state().end.add([&](const eng::TrackEntry& e) {
        seen.push_back("first " + e.animationName + " " + sk->animationName());
        eng::destroy(go);
    });
    driver->PlayAfter("idle", "wave", true);
    sk->state().end.add([&](const eng::TrackEntry& e) { seen.push_back("last " + e.animationName + " " + sk->animationName()); });
    driver->PlayOnce("wave");
    tw.frames(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"first wave wave", "last wave wave"}));
    EXPECT_EQ(tw.find("character"), nullptr) << "destroyed at the end of that frame";
    tw.frames(2);  // the driver's waiting start died with it
}

TEST_F(RigManagerTest, ASkeletonThatOutlivesItsDriverEndsItsAnimationsSafely) {
    driver->PlayAfter("idle", "wave", true);
    driver->PlayOnce("wave");
    // The driver goes while "wave" is still running, so its end handler must no longer act when
    // "wave" ends in frame 5. The sixth frame is the one in which "idle" would have started.
    eng::destroy(driver);
    tw.frames(6);
    EXPECT_EQ(sk->animationName(), "") << "nothing of the gone driver runs";
    // "wave" is still the name set last, and setting it again would do nothing. Passing through
    // "jump" makes the second "wave" a real start.
    sk->setAnimationName("jump");
    sk->setAnimationName("wave");
    tw.frames(6);
    EXPECT_EQ(sk->animationName(), "");
}

TEST_F(RigManagerTest, PlayDelayedWaitsAndAsksItsConditionOnce) {
    bool allowed = false;
    int asked = 0;
    // The lambda holds references to two locals, which works because the wait is over well before
    // the test returns. Seven frames are 0.7 seconds, so the 0.5 second delay has passed whichever
    // frame it is counted from.
    driver->PlayDelayed(0.5f, "jump", false, [&] {
        ++asked;
        return allowed;
    });
    tw.frames(7);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sk->animationName(), "") << "a false condition drops the start";
    allowed = true;
    tw.frames(5);
    EXPECT_EQ(asked, 1) << "no second try";

    // An empty condition counts as permission. The checks at 0.2 and 0.4 seconds lie on either
    // side of the 0.3 second delay, so the exact frame of the start does not matter.
    driver->PlayDelayed(0.3f, "idle", true, {});
    tw.frames(2);
    EXPECT_EQ(sk->animationName(), "");
    tw.frames(2);
    EXPECT_EQ(sk->animationName(), "idle");
    EXPECT_TRUE(current()->loop);
}

TEST_F(RigManagerTest, SlotTintsSkipUnknownNames) {
    // The unknown name stands first on purpose: "hand" is coloured only if the search goes on
    // after a miss.
    driver->SetSlotsColor({"ghost", "hand"}, {1, 0, 0, 0.5f});
    EXPECT_EQ(sk->skeleton()->findSlot("hand")->color, eng::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(sk->skeleton()->findSlot("body")->color, eng::Color::white());
    driver->SetAllSlotsColor({0, 0, 1, 1});
    for (const eng::Slot& s : sk->skeleton()->slots()) EXPECT_EQ(s.color, eng::Color(0, 0, 1, 1)) << s.name();
}

TEST_F(RigManagerTest, AMirroredSkeletonStaysMirroredThroughItsAnimations) {
    sk->skeleton()->setFlipX(true);
    driver->PlayOnce("wave");
    tw.frames(2);
    driver->PlayLooping("idle");
    tw.frames(1);
    EXPECT_TRUE(sk->skeleton()->flipX());
    // The hand sits one unit to the left of the body, not the right.
    const eng::Mesh& m = sk->meshRenderer()->mesh;
    // Two slots with four corners each, in slot order, so vertices 4 to 7 belong to the hand. Its
    // bone sits at x = 1, which the flip turns into -1.
    ASSERT_EQ(m.vertices.size(), 8u);
    EXPECT_LT(m.vertices[4].x, 0);
}

TEST_F(RigManagerTest, WithoutASoundTheAnimationPlaysSilently) {
    eng::destroy(soundComponent);
    // Destruction takes effect at the end of a frame; after it the driver's reference reads as
    // empty and playing has to cope with that.
    tw.frames(1);
    driver->PlayLooping("idle");
    EXPECT_EQ(sk->animationName(), "idle");
    EXPECT_FALSE(driver->audioSource);
}

TEST_F(RigManagerTest, AnimationEventsStartTheOneTextForms) {
    // Messages carry a single value, so they reach the forms that take just a name. The result of
    // 1 says that one component took the message.
    EXPECT_EQ(go->sendMessage("PlayLooping", eng::Value(std::string("idle"))), 1);
    EXPECT_EQ(sk->animationName(), "idle");
    go->sendMessage("ForcePlayOnce", eng::Value(std::string("wave")));
    // The forced start comes a frame after the message, as it does after a direct call.
    tw.frames(1);
    EXPECT_EQ(sk->animationName(), "wave");
}

// A player without a skeleton of its own and two children with one each: "ghost" is index 0 and
// "angel" index 1 in the driver's list.
class MultipleRigManagerTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw{0.1f};
    eng::SkeletonSystem skeletons{tw.world};
    eng::GameObject* player = nullptr;
    MultipleRigManager* driver = nullptr;
    std::vector<eng::SkeletonAnimation*> bodies;

    void SetUp() override {
        player = tw.world.createObject("player");
        for (const char* name : {"ghost", "angel"}) {
            auto* sk = tw.world.createObject(name, player->transform())->addComponent<eng::SkeletonAnimation>();
            sk->setSkeletonData(rigData());
            // A scale other than 1 makes it visible that choosing a skeleton sets its time scale
            // to 1 and leaves the other's alone.
            sk->timeScale = 0.25f;
            bodies.push_back(sk);
        }
        driver = player->addComponent<MultipleRigManager>();
        for (auto* sk : bodies) driver->Rigs.emplace_back(sk);
    }
};

TEST_F(MultipleRigManagerTest, SelectRigChoosesInsideTheListOnly) {
    EXPECT_FALSE(driver->rig) << "no skeleton on the player itself";
    player->sendMessage("SelectRig", eng::Value(1));
    EXPECT_EQ(driver->rig.get(), bodies[1]);
    EXPECT_FLOAT_EQ(bodies[1]->timeScale, 1);
    EXPECT_FLOAT_EQ(bodies[0]->timeScale, 0.25f);

    // With two entries, 2 is the first index past the end and -1 the first before the start. Both
    // leave the earlier choice in place instead of clearing it.
    for (int outside : {2, -1}) {
        driver->SelectRig(outside);
        EXPECT_EQ(driver->rig.get(), bodies[1]) << outside;
    }
    player->sendMessage("PlayOnce", eng::Value(std::string("wave")));
    EXPECT_EQ(bodies[1]->animationName(), "wave");
    EXPECT_EQ(bodies[0]->animationName(), "");
}

TEST_F(MultipleRigManagerTest, ANegativeTimeScaleIsTakenAndHoldsTheFrame) {
    driver->SelectRig(0);
    driver->PlayLooping("idle");
    tw.frames(3);
    const double at = bodies[0]->state().current(0)->trackTime;
    player->sendMessage("ChangeTimeScale", eng::Value(-0.5f));
    EXPECT_FLOAT_EQ(bodies[0]->timeScale, -0.5f);
    // The negative scale is stored as given, but the track neither runs backwards nor moves on:
    // three frames later its time is still exactly the same, and no error is logged.
    tw.frames(3);
    EXPECT_DOUBLE_EQ(bodies[0]->state().current(0)->trackTime, at);
    EXPECT_EQ(tw.log.count(eng::LogLevel::Error), 0);
    driver->ChangeTimeScale(2);
    tw.frames(1);
    // One frame of 0.1 seconds at double speed adds 0.2, so the track carries on from the held
    // position.
    EXPECT_NEAR(bodies[0]->state().current(0)->trackTime, at + 0.2, 1e-6);
}

}  // namespace
