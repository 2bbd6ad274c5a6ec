/*
 * Solves an enigma in two ways, by triggering it in the room and by loading it as already saved,
 * and counts how often the action tied to it runs. The fixture loads the room, adds the counting
 * action and wires it up before the first frame, so the component under test finds its action in
 * place when it starts.
 */
#include "game/enigmas/OnFirstTriggerStartAction.h"

#include <gtest/gtest.h>

#include "game/enigmas/ActionComponent.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

// An action that counts its uses.
struct CountingAction : ActionComponent {
    int uses = 0;
    void doIt() override { ++uses; }
};

struct OnFirstTriggerTest : enigmatest::EnigmaWorld {
    void enter() {
        enterRoom("01_03_bureau", R"({"objects": [{"name": "01_03_bureau_E01", "components": [{"type": "EnigmaComponent"},
            {"type": "OnFirstTriggerStartAction", "delay": 0.5}]}]})");
        go = t.find("01_03_bureau_E01");
        counter = go->addComponent<CountingAction>();
        go->getComponent<OnFirstTriggerStartAction>()->action = counter;
        t.frames(1);
    }
    eng::GameObject* go = nullptr;
    CountingAction* counter = nullptr;
};

TEST_F(OnFirstTriggerTest, ASolveInTheRoomRunsTheActionOnceAfterTheDelay) {
    enter();
    go->getComponent<EnigmaComponent>()->activTrigg();
    // The two runs bracket the delay of 0.5 s: nothing at 0.4 s, one use at 0.6 s.
    t.runFor(0.4f);
    EXPECT_EQ(counter->uses, 0);
    t.runFor(0.2f);
    EXPECT_EQ(counter->uses, 1);
    t.runFor(2);
    EXPECT_EQ(counter->uses, 1);
    EXPECT_FALSE(go->getComponent<OnFirstTriggerStartAction>()->enabled());
}

TEST_F(OnFirstTriggerTest, AnEnigmaRestoredSolvedRunsNothing) {
    save().UpdateEnigma("01_03_bureau_E01");
    enter();
    ASSERT_TRUE(go->getComponent<EnigmaComponent>()->trigger);
    // Restored enigmas carry an action: firstActivation was cleared.
    t.runFor(2);
    EXPECT_EQ(counter->uses, 0);
}

}  // namespace
