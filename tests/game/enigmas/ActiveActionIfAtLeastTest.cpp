/*
 * Builds a room with two enigmas and a chest whose action is gated by ActiveActionIfAtLeast, then
 * steps frames and reads actionDisabled on the chest's ActionComponent. One listed enigma solved,
 * or one listed object carried, is enough to free the action. The gate decides during a frame, so
 * each change needs a frame to pass before the flag is checked.
 */
#include "game/enigmas/ActiveActionIfAtLeast.h"

#include <gtest/gtest.h>

#include "game/enigmas/ActionComponent.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

struct ActiveActionTest : enigmatest::EnigmaWorld {
    // `lists` is pasted as raw JSON after a comma, so it must hold complete members and no
    // trailing comma.
    ActionComponent* make(const std::string& lists) {
        build(R"({"objects": [{"name": "e1", "components": [{"type": "EnigmaComponent"}]},
            {"name": "e2", "components": [{"type": "EnigmaComponent"}]},
            {"name": "chest", "components": [{"type": "ActionComponent"},
                {"type": "ActiveActionIfAtLeast", "action": "chest", )" + lists + "}]}]}");
        return component<ActionComponent>("chest");
    }
};

TEST_F(ActiveActionTest, EmptyListsKeepTheActionGreyed) {
    addGhost();
    carry("key");
    auto* a = make(R"("enigmas": [], "possessedItems": [])");
    t.frames(2);
    EXPECT_TRUE(a->actionDisabled);
}

TEST_F(ActiveActionTest, AnySolvedEnigmaOrAnExactlyNamedCarriedObjectFreesTheAction) {
    addGhost();
    auto* a = make(R"("enigmas": ["e1", "e2"], "possessedItems": ["key", "crowbar"])");
    t.frames(1);
    EXPECT_TRUE(a->actionDisabled);
    carry("key_copy");
    t.frames(1);
    EXPECT_TRUE(a->actionDisabled) << "names match exactly";
    carry("crowbar");
    t.frames(1);
    EXPECT_FALSE(a->actionDisabled);
    possessor->carry(nullptr);
    t.frames(1);
    EXPECT_TRUE(a->actionDisabled) << "decided again every frame";
    enigma("e2")->activTrigg();
    t.frames(1);
    EXPECT_FALSE(a->actionDisabled);
}

}  // namespace
