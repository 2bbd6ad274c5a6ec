/*
 * Drives the trigger hooks by method name and by animation event, and checks the live `trigger`
 * flag, the saved list and the events collected in `heard`. SetUp builds two enigmas, one set of
 * hooks aimed at both and one aimed at a name that no object has, so both tests start from the
 * same unsolved room.
 */
#include "game/enigmas/EnigmaTriggerComponent.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

struct EnigmaTriggerTest : enigmatest::EnigmaWorld {
    void SetUp() override {
        // Runs first because it starts the game and connects `heard`, so events are recorded
        // before this room exists.
        EnigmaWorld::SetUp();
        build(R"({"objects": [
            {"name": "first", "components": [{"type": "EnigmaComponent"}]},
            {"name": "second", "components": [{"type": "EnigmaComponent"}]},
            {"name": "hooks", "components": [{"type": "EnigmaTriggerComponent", "enigmaID": "first", "secondEnigmaID": "second"}]},
            {"name": "lost", "components": [{"type": "EnigmaTriggerComponent", "enigmaID": "nowhere"}]}]})");
        t.frames(1);
        hooks = t.find("hooks")->getComponent<EnigmaTriggerComponent>();
    }
    EnigmaTriggerComponent* hooks = nullptr;
};

TEST_F(EnigmaTriggerTest, TheHooksSolveAndUnsaveTheirEnigmasWhenCalledByName) {
    ASSERT_TRUE(hooks->call("Trigger"));
    EXPECT_TRUE(enigma("first")->trigger);
    EXPECT_FALSE(enigma("second")->trigger);

    // Unsolving touches only the save: the flags stay for this visit.
    ASSERT_TRUE(hooks->call("UntriggerFirstTriggerSecond"));
    EXPECT_FALSE(saved("first"));
    EXPECT_TRUE(enigma("first")->trigger);
    EXPECT_TRUE(enigma("second")->trigger);
    // Two solves give two entries in order; taking "first" out of the save adds none.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    // A missing enigma leaves its hooks without effect.
    auto* lost = t.find("lost")->getComponent<EnigmaTriggerComponent>();
    EXPECT_FALSE(lost->enigma);
    lost->Trigger();
    lost->TriggerSecond();
    lost->Untrigger();
    // Still the two entries from above, so none of the three calls raised an event.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(EnigmaTriggerTest, AnAnimationEventSolvesTheAnimatorsEnigma) {
    // Local to the test, so it is destroyed before the fixture's world that it refers to.
    eng::AnimationSystem animation{t.world};
    std::string err;
    auto controller = eng::AnimatorController::fromText(R"({"layers": [{"name": "Base", "defaultState": "play",
        "states": [{"name": "play", "clip": {"length": 0.5, "events": [{"t": 0.1, "method": "triggEnigma"}]}}]}]})",
                                                        "test.controller", err);
    ASSERT_TRUE(controller) << err;
    build(R"({"objects": [{"name": "rig", "components": [{"type": "Animator"}, {"type": "AnimatorTriggEnigma"}]}]})");
    t.find("rig")->getComponent<AnimatorTriggEnigma>()->enigmaToTrigg = enigma("second");
    t.find("rig")->getComponent<eng::Animator>()->setController(controller);
    // The frames have to carry the clip past its event at 0.1, otherwise triggEnigma is not
    // called.
    t.frames(10);
    EXPECT_TRUE(enigma("second")->trigger);
    EXPECT_TRUE(saved("second"));
}

}  // namespace
