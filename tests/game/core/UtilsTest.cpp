/*
 * Checks the static locks in Utils that hold back the player, scrolling, the portals and the
 * interactive objects. Callers take a lock and give it back under a string key, and Utils keeps
 * the keys in static lists shared by every test here, so the fixture clears them before and after
 * each one. Player control and scrolling take a bool, where true locks; portals and objects take
 * an int, where 0 locks and 1 lifts. The tests follow who may take, who may lift, and what is
 * woken at the end.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/support/TestWorld.h"

namespace {

// Sets the inherited possessed field directly, so a test can have the ghost carry something
// without running a possession.
struct CarryingPossessor : PossessorComponent {
    void carry(PosessibleComponent* p) { possessed = p; }
};

// A room with the ghost, the cursor and whatever a test adds.
struct UtilsTest : ::testing::Test {
    // Must stay declared before physics, which is built from t.world; members are destroyed in
    // reverse order, so the physics goes before the world does.
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    GhostieComponent* ghost = nullptr;
    CursorScript* cursor = nullptr;

    void SetUp() override {
        // The key lists outlive a test. A key left in one would make the next test's first take
        // count as a second, and the lock would not be applied.
        Utils::resetCaller();
        auto* g = t.world.createObject("ghostie");
        g->setTag("Player");
        ghost = g->addComponent<GhostieComponent>();
        cursor = t.world.createObject("Cursor")->addComponent<CursorScript>();
    }
    void TearDown() override { Utils::resetCaller(); }

    // With enabled false the portal is already closed before any lock; with canPassWithObject
    // false it is one the lock leaves alone while the ghost carries something.
    eng::BoxCollider2D* portal(const char* name, bool enabled = true, bool canPassWithObject = true) {
        auto* go = t.world.createObject(name);
        go->setTag("Portal");
        auto* box = go->addComponent<eng::BoxCollider2D>();
        box->setEnabled(enabled);
        go->addComponent<PortalComponent>()->canIPassWithObject = canPassWithObject;
        return box;
    }
    // The collider is added in every case, because the object lock passes over a thing whose
    // collider is switched off.
    eng::GameObject* thing(const char* name, const char* tag, bool mouse = true) {
        auto* go = t.world.createObject(name);
        go->setTag(tag);
        go->addComponent<eng::BoxCollider2D>();
        if (mouse) go->addComponent<MouseComponent>();
        return go;
    }
    // Reads the MouseComponent without a null check, so it may only be given things made with
    // mouse left true.
    static bool live(eng::GameObject* go) { return go->getComponent<MouseComponent>()->isEnabled(); }
};

// The holders go {A}, {A, B}, then stay {A, B} when B asks again. A's release leaves {B}, so the
// ghost remains disabled; only B's release empties the list and frees it.
TEST_F(UtilsTest, PlayerControlIsAppliedByTheFirstHolderAndLiftedByTheLast) {
    EXPECT_TRUE(Utils::enableDisablePlayerControl(true, "A"));
    EXPECT_TRUE(ghost->disabled);
    EXPECT_TRUE(cursor->blockWhenUI);
    EXPECT_TRUE(Utils::enableDisablePlayerControl(true, "B"));
    EXPECT_FALSE(Utils::enableDisablePlayerControl(true, "B")) << "a holder takes once";
    EXPECT_TRUE(Utils::enableDisablePlayerControl(false, "A"));
    EXPECT_TRUE(ghost->disabled) << "B still holds it";

    // A release by no holder is refused, yet the cursor follows it.
    EXPECT_FALSE(Utils::enableDisablePlayerControl(false, "C"));
    EXPECT_FALSE(cursor->blockWhenUI);
    EXPECT_TRUE(ghost->disabled);

    EXPECT_TRUE(Utils::enableDisablePlayerControl(false, "B"));
    EXPECT_FALSE(ghost->disabled);
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

TEST_F(UtilsTest, PlayerControlWithoutAGhostStillKeepsTheHolders) {
    eng::destroy(ghost->gameObject());
    // Destruction takes effect as a frame runs, so without this frame the ghost could still be
    // found.
    t.frames(1);
    // The result tells whether the key was admitted, not whether there was a ghost to disable.
    EXPECT_TRUE(Utils::enableDisablePlayerControl(true, "A"));
    EXPECT_EQ(Utils::callersPlayer.size(), 1u);
    EXPECT_TRUE(Utils::enableDisablePlayerControl(false, "A"));
}

TEST_F(UtilsTest, ScrollingFollowsTheSameRuleAndTheResetLeavesTheHolders) {
    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    Utils::enableDisableScrolling(true, "A");
    // A repeated take adds no second key, so the single release by A further down is enough to
    // lift the lock.
    Utils::enableDisableScrolling(true, "A");
    EXPECT_EQ(Utils::callersScroll.size(), 1u);
    EXPECT_TRUE(gs->disableScrolling);
    Utils::enableDisableScrolling(false, "B");
    EXPECT_TRUE(gs->disableScrolling);
    Utils::enableDisableScrolling(false, "A");
    EXPECT_FALSE(gs->disableScrolling);

    Utils::enableDisableScrolling(true, "A");
    // The reset clears the flag but leaves A's key. B's take then makes the list {A, B}, and since
    // only the first key applies the lock, the flag stays false.
    Utils::resetScroll();
    EXPECT_FALSE(gs->disableScrolling);
    EXPECT_EQ(Utils::callersScroll.size(), 1u);
    Utils::enableDisableScrolling(true, "B");
    EXPECT_FALSE(gs->disableScrolling) << "B is no first holder";
}

// A's take closes Left and Right and remembers both in portalToEnable, hence the size of 2; Shut
// was closed already and is not listed. While portals are held, a take by B is refused and its key
// is not kept, so B's release is refused as well.
TEST_F(UtilsTest, PortalsAreClosedByTheFirstHolderAndFurtherTakesRefusedWhileClosed) {
    auto* left = portal("Left");
    auto* right = portal("Right");
    auto* shut = portal("Shut", false);
    EXPECT_TRUE(Utils::enableDisablePortal(0, "A"));
    EXPECT_FALSE(left->enabled());
    EXPECT_FALSE(right->enabled());
    EXPECT_EQ(Utils::portalToEnable.size(), 2u);
    EXPECT_FALSE(Utils::enableDisablePortal(0, "B"));
    EXPECT_FALSE(Utils::enableDisablePortal(1, "B")) << "B was never admitted";
    // An action of 2 is neither take nor lift, and is refused even when it comes from the holder.
    EXPECT_FALSE(Utils::enableDisablePortal(2, "A"));
    EXPECT_TRUE(Utils::enableDisablePortal(1, "A"));
    EXPECT_TRUE(left->enabled());
    EXPECT_TRUE(right->enabled());
    EXPECT_FALSE(shut->enabled()) << "a portal closed before stays closed";
    EXPECT_TRUE(Utils::portalToEnable.empty());
}

TEST_F(UtilsTest, PortalsWhileCarryingCloseOnlyThoseThatCanBeCrossedWithAnObject) {
    auto* open = portal("Wide");
    auto* narrow = portal("Narrow", true, false);
    auto* thingGo = t.world.createObject("book");
    // From here the ghost counts as carrying the book, which makes the lock look at
    // canIPassWithObject on each portal.
    ghost->gameObject()->addComponent<CarryingPossessor>()->carry(thingGo->addComponent<PosessibleComponent>());
    EXPECT_TRUE(Utils::enableDisablePortal(0, "A"));
    EXPECT_FALSE(open->enabled());
    EXPECT_TRUE(narrow->enabled()) << "left to the possession, which closes it itself";
    // Closing it by hand after the take shows that the lift reopens only what the lock itself
    // closed: Wide comes back, Narrow does not.
    narrow->setEnabled(false);  // as the possession does
    EXPECT_TRUE(Utils::enableDisablePortal(1, "A"));
    EXPECT_TRUE(open->enabled());
    EXPECT_FALSE(narrow->enabled());
}

// The take returns false and closes nothing, yet A's key stays in the list. A refused result
// therefore does not mean there is nothing to give back: both A and B must release before the list
// is empty.
TEST_F(UtilsTest, APortalTakeWithoutTheGhostKeepsItsHolderAndAdmitsTheNext) {
    auto* door = portal("Left");
    eng::destroy(ghost->gameObject());
    t.frames(1);
    EXPECT_FALSE(Utils::enableDisablePortal(0, "A"));
    EXPECT_EQ(Utils::callersPortal.size(), 1u);
    EXPECT_TRUE(door->enabled());
    EXPECT_TRUE(Utils::enableDisablePortal(0, "B")) << "nothing is held, so B is admitted";
    EXPECT_TRUE(Utils::enableDisablePortal(1, "A"));
    EXPECT_TRUE(Utils::enableDisablePortal(1, "B"));
    EXPECT_TRUE(Utils::callersPortal.empty());
}

// Covers three outcomes at once: tagged things that are frozen, things spared because of their
// tag, and one spared because its collider is off. An enigma also has its EnigmaComponent switched
// off, not just its mouse handling.
TEST_F(UtilsTest, TheObjectLockFreezesInteractiveObjectsAndItsLiftWakesEveryOne) {
    auto* chest = thing("chest", "Interactive");
    auto* riddle = thing("01_01_hall_E01", "Enigma");
    auto* enigma = riddle->addComponent<EnigmaComponent>();
    auto* sleeping = thing("sleeping", "Interactive");
    // Put to sleep before the lock, to show that the lift does not restore earlier states but
    // simply wakes whatever is on its list.
    sleeping->getComponent<MouseComponent>()->setIsEnabled(false);
    std::vector<eng::GameObject*> spared;
    for (const char* tag : {"Portal", "Ground", "MiniGameLocation", "MiniGame", "Untagged", "Support"})
        spared.push_back(thing(tag, tag));
    auto* switchedOff = thing("switchedOff", "Interactive");
    switchedOff->getComponent<eng::BoxCollider2D>()->setEnabled(false);

    EXPECT_TRUE(Utils::enableDisableObject(0, "A"));
    EXPECT_FALSE(live(chest));
    EXPECT_FALSE(live(riddle));
    EXPECT_FALSE(enigma->enabled());
    EXPECT_TRUE(chest->getComponent<eng::BoxCollider2D>()->enabled()) << "the colliders stay on";
    for (auto* go : spared) EXPECT_TRUE(live(go)) << go->tag();
    EXPECT_TRUE(live(switchedOff));
    EXPECT_FALSE(Utils::enableDisableObject(0, "B"));
    // As with portals, an action of 2 is refused, even from the holder.
    EXPECT_FALSE(Utils::enableDisableObject(2, "A"));

    EXPECT_TRUE(Utils::enableDisableObject(1, "A"));
    EXPECT_TRUE(live(chest));
    EXPECT_TRUE(live(riddle));
    EXPECT_TRUE(enigma->enabled());
    EXPECT_TRUE(live(sleeping)) << "the lift wakes every listed object, also one asleep before";
    EXPECT_TRUE(Utils::objectsToEnable.empty());
}

TEST_F(UtilsTest, AnObjectDestroyedWhileLockedIsSkippedAtTheLift) {
    auto* chest = thing("chest", "Interactive");
    auto* vase = thing("vase", "Interactive");
    EXPECT_TRUE(Utils::enableDisableObject(0, "A"));
    eng::destroy(vase);
    // The vase has to be really gone before the lift, so that its entry in the list refers to a
    // dead object. The lift logs that entry and still goes on to wake the chest.
    t.frames(1);
    EXPECT_TRUE(Utils::enableDisableObject(1, "A"));
    EXPECT_TRUE(live(chest));
    EXPECT_TRUE(t.log.contains("objet supprimé durant le mini-jeu : "));
}

// After a reset nobody holds anything, so nothing will lift what was locked: the chest, the door
// and the ghost stay as the locks left them. Code that needs them awake must release before
// resetting.
TEST_F(UtilsTest, ResetForgetsEveryHolderAndColliderWithoutUndoing) {
    auto* chest = thing("chest", "Interactive");
    auto* door = portal("Left");
    Utils::enableDisableObject(0, "A");
    Utils::enableDisablePortal(0, "A");
    Utils::enableDisablePlayerControl(true, "A");
    Utils::enableDisableScrolling(true, "A");

    Utils::resetCaller();
    EXPECT_TRUE(Utils::callersObject.empty() && Utils::callersPortal.empty() && Utils::callersPlayer.empty() &&
                Utils::callersScroll.empty());
    EXPECT_FALSE(live(chest)) << "left inert";
    EXPECT_FALSE(door->enabled());
    EXPECT_TRUE(ghost->disabled);

    // A later take starts from empty lists.
    EXPECT_TRUE(Utils::enableDisableObject(0, "B"));
    // The chest is already inert, but its collider is still on, so the new take can list it again.
    EXPECT_TRUE(Utils::objectsToEnable.size() >= 1u);
    // The door was left closed, so B's take succeeds with no open portal to close.
    EXPECT_TRUE(Utils::enableDisablePortal(0, "B"));
}

}  // namespace
