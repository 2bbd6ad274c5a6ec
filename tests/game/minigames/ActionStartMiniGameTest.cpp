// The mini-game launcher on the demo's hall keypad and piano templates.
#include <gtest/gtest.h>

#include "game/minigames/ButtonComponent.h"
#include "game/minigames/MiniGameCodes.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using minigametest::MiniGameWorld;

// Adds nothing of its own; the empty class gives these tests their own suite name, and googletest
// builds a new fixture object for each of them.
class LauncherTest : public MiniGameWorld {};

TEST_F(LauncherTest, TheKeypadFreezesTheRoomUntilItsWinMessageIsClosedThenGivesEverythingBack) {
    // The camera stands away from the origin, so the x and y checked below show that the game was
    // centred on it. Its z of -10 differs from the expected -6, which shows that depth is not
    // taken from it.
    camera->transform()->setPosition({-11.1f, 0.5f, -10});
    ActionStartMiniGame* l = launcher("01_01_hall_E01", "hallKeypad",
                                      R"(, "disableActionWhenEnigmaOk": true, "enigmaDisableAction": "01_01_hall_E01")");
    const std::string key = l->lockKey();
    MiniGameComponent* game = open(l);
    ASSERT_NE(game, nullptr);
    eng::GameObject* g = l->minigame.get();
    EXPECT_EQ(g->name(), "hallKeypad");
    EXPECT_TRUE(g->compareTag("MiniGame"));
    EXPECT_FLOAT_EQ(g->transform()->position().x, -11.1f);
    EXPECT_FLOAT_EQ(g->transform()->position().y, 0.5f);
    EXPECT_FLOAT_EQ(g->transform()->position().z, -6.f);  // the template's own depth
    EXPECT_TRUE(level->disableHUD);
    EXPECT_EQ(objectLocks(key), 1);
    EXPECT_EQ(portalLocks(key), 1);
    // Something else freeing the room meanwhile is undone on the next frame.
    level->disableScrolling = false;
    ghostie->disabled = false;
    t.frames(1);
    EXPECT_TRUE(frozen());

    // A wrong order: the message, and every key springs back.
    for (const char* k : {"2", "4", "7"}) tap(l, k);
    EXPECT_EQ(bubbles(), 1);
    auto* code = g->getComponent<MiniGameCodeOrder>();
    EXPECT_EQ(code->currentCode, "");
    for (const char* k : {"2", "4", "7"})
        EXPECT_FALSE(g->transform()->find(k)->gameObject()->getComponent<ButtonComponent>()->isOn) << k;
    closeBoxes();

    // The same three keys as the failed try, reversed, so only the order separates the win from
    // the miss. The entry has to be empty by now, or the old keys would stand before 7, 4, 2.
    for (const char* k : {"7", "4", "2"}) tap(l, k);
    EXPECT_TRUE(solved("01_01_hall_E01"));
    EXPECT_EQ(bubbles(), 1);
    t.runFor(3.f);  // faded out long ago, but the message holds the game
    ASSERT_TRUE(l->minigame);
    // The alpha is already at zero while the game object still exists, so the end of the fade
    // alone does not close the game.
    EXPECT_LE(game->mySprite->color.a, 0.f);
    EXPECT_TRUE(frozen());
    closeBoxes();
    runToEnd(l);
    EXPECT_FALSE(l->minigame);
    EXPECT_FALSE(level->disableHUD);
    EXPECT_FALSE(level->disableScrolling);
    EXPECT_FALSE(ghostie->disabled);
    EXPECT_FALSE(possessor->unpossessDisabled);
    EXPECT_EQ(objectLocks(key), 0);
    EXPECT_EQ(portalLocks(key), 0);
    // The enigma named in enigmaDisableAction is the launcher's own, so solving it also switches
    // the launcher off.
    EXPECT_TRUE(l->actionDisabled);
}

TEST_F(LauncherTest, ItCanBeOpenedAgainAndQuittingUnsolvedShowsNoAfterMessage) {
    ActionStartMiniGame* l =
        launcher("01_01_hall_E04", "hallPiano", R"(, "idMessageAfterAction": "01_01_hall_PianoAfter")");
    MiniGameComponent* game = open(l);
    ASSERT_NE(game, nullptr);
    l->doIt();  // a second opening while it is up changes nothing
    EXPECT_EQ(l->minigame.get(), game->gameObject());
    EXPECT_EQ(t.world.findGameObjectsWithTag("MiniGame").size(), 1u);
    // Still one and not two: the repeated call did not take the lock a second time.
    EXPECT_EQ(objectLocks(l->lockKey()), 1);
    key(InputManager::KeyName::ActionBottom, Key::KeyState::Released);
    runToEnd(l);
    // One more frame gives a late message the chance to appear, so that zero bubbles means none is
    // coming.
    t.frames(1);
    EXPECT_EQ(bubbles(), 0);

    // A new game from the template; played, the after-message follows it.
    game = open(l);
    ASSERT_NE(game, nullptr);
    for (const char* k : {"E", "C", "E", "G"}) {
        tap(l, k);
        // The wait is longer than the 0.2 s for which a piano key ignores a new press.
        t.runFor(0.25f);
    }
    EXPECT_TRUE(solved("01_01_hall_E04"));
    runToEnd(l);
    t.frames(1);
    EXPECT_EQ(bubbles(), 1);
    // With a start position of 0, rfind can match only at the beginning of the text, so a result
    // of 0 means that the message starts with these notes.
    EXPECT_EQ(textOf(l->messageComponent.get()).rfind("C, E, G", 0), 0u) << textOf(l->messageComponent.get());
}

TEST_F(LauncherTest, ATemplateThatCannotBeMadeLeavesTheRoomFree) {
    for (const char* name : {"noSuchGame", ""}) {
        // An empty name points straight at its terminator, so the second launcher is called
        // lock_empty and the two passes do not share a name.
        ActionStartMiniGame* l = launcher(std::string("lock_") + (*name ? name : "empty"), name);
        l->doIt();
        EXPECT_FALSE(l->gameOn) << name;
        EXPECT_FALSE(l->minigame) << name;
        EXPECT_FALSE(level->disableScrolling || ghostie->disabled || possessor->unpossessDisabled) << name;
        EXPECT_FALSE(level->disableHUD) << name;
        EXPECT_EQ(objectLocks(l->lockKey()) + portalLocks(l->lockKey()), 0) << name;
        EXPECT_EQ(t.world.findGameObjectsWithTag("MiniGame").size(), 0u) << name;
    }
}

TEST_F(LauncherTest, ARequiredObjectMustBeCarriedAndItsNameHoldTheTextInTheSameCase) {
    ActionStartMiniGame* l = launcher("lock", "hallKeypad", R"(, "objectNameRequired": "Key")");
    EXPECT_TRUE(l->actionDisabled);
    struct Case {
        const char* carried;
        bool available;
    };
    // The rule looks for "Key" anywhere in the carried name: "oldKeyOfBrass" holds it, "oldkey"
    // does not because of its small k. The failing name comes last, so the launcher must also go
    // back from available to disabled.
    for (const Case& c : {Case{"oldKeyOfBrass", true}, Case{"Key", true}, Case{"oldkey", false}}) {
        auto* p = t.world.createObject(c.carried)->addComponent<PosessibleComponent>();
        possessor->carry(p);
        t.frames(1);
        EXPECT_EQ(l->actionDisabled, !c.available) << c.carried;
    }
    possessor->carry(nullptr);
    t.frames(1);
    EXPECT_TRUE(l->actionDisabled);
}

TEST_F(LauncherTest, MiniGameOkSolvesTheLaunchersEnigma) {
    ActionStartMiniGame* l = launcher("drop", "hallKeypad");
    l->miniGameOk = true;
    // The flag is only read in the launcher's frame step, and no game has to be open for it.
    t.frames(1);
    EXPECT_TRUE(solved("drop"));
}

TEST_F(LauncherTest, EnableDisableOnTheGameTakesWithTwoAndReleasesWithOne) {
    ActionStartMiniGame* l = launcher("01_01_hall_E01", "hallKeypad");
    MiniGameComponent* game = open(l);
    ASSERT_NE(game, nullptr);
    const std::string key = l->lockKey();
    // Opening took both locks. The message is handled inside the call, so the counts are checked
    // without running a frame: 1 drops them to 0, then 2 brings each back to 1.
    game->gameObject()->sendMessage("enableDisable", 1);
    EXPECT_EQ(objectLocks(key) + portalLocks(key), 0);
    game->gameObject()->sendMessage("enableDisable", 2);
    EXPECT_EQ(objectLocks(key), 1);
    EXPECT_EQ(portalLocks(key), 1);
}

}  // namespace
