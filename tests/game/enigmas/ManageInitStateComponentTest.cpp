/*
 * Enters a small crypt room holding three enigmas and one component that marks two of them as
 * solved at the start, then reads which enigmas are solved and which names were announced in
 * `heard`. The save decides the outcome, so each case edits it first and then enters the room
 * again.
 */
#include "game/enigmas/ManageInitStateComponent.h"

#include <gtest/gtest.h>

#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

struct ManageInitStateTest : enigmatest::EnigmaWorld {
    void enter(const std::string& prerec) {
        enterRoom("02_01_crypte", R"({"objects": [
            {"name": "a", "components": [{"type": "EnigmaComponent"}]},
            {"name": "b", "components": [{"type": "EnigmaComponent"}]},
            {"name": "c", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["elsewhere"]}]},
            {"name": "init", "components": [{"type": "ManageInitStateComponent", "enigmaPrerec": ")" +
                                                   prerec + R"(", "enigmas": ["a", "b", "c"], "initStates": [true, false, true]}]}]})");
        // The component does its work in this frame; before it, no trigger would be set.
        t.frames(1);
    }
};

TEST_F(ManageInitStateTest, TheFirstVisitSolvesTheMarkedEnigmasEachThroughItsOwnPrerequisites) {
    enter("");
    EXPECT_TRUE(enigma("a")->trigger);
    EXPECT_FALSE(enigma("b")->trigger);
    EXPECT_FALSE(enigma("c")->trigger) << "its prerequisite is missing";
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST_F(ManageInitStateTest, NothingHappensOnceOneOfItsEnigmasIsSavedOrWithoutItsPrerequisite) {
    save().UpdateEnigma("b");
    // Saving an enigma by hand may be heard too, so the list is emptied to hold just what entering
    // the room solves.
    heard.clear();
    enter("");
    EXPECT_FALSE(enigma("a")->trigger) << "b is saved: not a first visit";
    save().DeleteEnigma("b");
    enter("opened");
    EXPECT_FALSE(enigma("a")->trigger);
    save().UpdateEnigma("opened");
    heard.clear();
    enter("opened");
    EXPECT_TRUE(enigma("a")->trigger);
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

}  // namespace
