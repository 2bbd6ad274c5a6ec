// Item stores: what goes in lives only in the saved game, under the store's
// name, and comes out of any store of that name, first in first out; the
// Action's greying; the refusals; template names from the save checked.
#include <gtest/gtest.h>

#include "game/enigmas/ActionTeleportItem.h"
#include "game/enigmas/ActionTeleportItemBox.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/enigmas/StoredObjectsWorld.h"

namespace {

using storetest::kCellar;
using storetest::kTower;

// A store named "hollow" at (3, 0) that takes lamps and books.
const char* kStump = R"({"name": "stump", "position": [3, 0, 0], "components": [
    {"type": "ActionTeleportItem", "TeleportName": "hollow", "spawnLocation": [3, 1, 0],
     "objectsToTeleport": ["lamp", "book"], "idMessageFull": "stump_full"},
    {"type": "FakeMessageBox"}]})";
// The chest shares the store name "hollow" but takes only lamps. positionUp is where the ghost
// returns to, 3 above the spawn place and at depth -4.
const char* kChest = R"({"name": "chest", "position": [-3, -2, 0], "components": [
    {"type": "ActionTeleportItemBox", "TeleportName": "hollow", "spawnLocation": [-3, -2, 0],
     "positionUp": [-3, 1, -4], "objectsToTeleport": ["lamp"], "boxSprite": "chest"},
    {"type": "SpriteRenderer", "sortingLayerName": "Background"}]})";

struct StoreTest : storetest::StoredObjectsWorld {
    // Also finds the chest's ActionTeleportItemBox, which is handled here through the type of the
    // plain store.
    ActionTeleportItem* store(const char* name = "stump") { return t.find(name)->getComponent<ActionTeleportItem>(); }
    enigmatest::FakeMessageBox* box() { return t.find("stump")->getComponent<enigmatest::FakeMessageBox>(); }
    // Runs until the store's routine has given everything back.
    bool settle(ActionTeleportItem* s) {
        // Both parts count: the release of the ghost may be over while the room is still locked,
        // or the other way round. The limit is in frames.
        return runUntil([&] { return !s->unpossesLaunch && locksFree(); }, 1500);
    }
};

TEST_F(StoreTest, AnObjectPutInComesOutOfAStoreOfTheSameNameInAnotherRoomCarried) {
    record("lamp", "lamp", kTower, {-2, 0, 0});
    enter(kTower, kStump);
    ASSERT_TRUE(carry("lamp"));
    ActionTeleportItem* s = store();
    // Greying is worked out during the frame, so one has to pass after the carried object changes.
    t.frames(1);
    EXPECT_FALSE(s->actionDisabled) << "a lamp is taken";
    s->doIt();
    t.frames(1);
    EXPECT_FALSE(locksFree()) << "the room is locked while the lamp goes in";
    ASSERT_TRUE(settle(s));
    t.frames(2);
    EXPECT_TRUE(named("lamp").empty()) << "the lamp left the room";
    // The object now exists only as a record whose level is the store's name instead of a room's.
    EXPECT_EQ(levelOf("lamp"), "hollow");
    EXPECT_EQ(possessor()->Possessed(), nullptr);
    EXPECT_TRUE(s->actionDisabled == false) << "nothing carried, something stored";

    // The same JSON is loaded under another room. Nothing links the two stores except their
    // TeleportName.
    enter(kCellar, kStump);
    EXPECT_TRUE(named("lamp").empty()) << "the room set-up does not bring stored objects";
    s = store();
    s->doIt();
    // Coming out ends with the ghost carrying the lamp, and the locks are held until then.
    ASSERT_TRUE(runUntil([&] { return possessor()->Possessed() != nullptr && locksFree(); }, 1500));
    auto lamps = named("lamp");
    ASSERT_EQ(lamps.size(), 1u);
    EXPECT_EQ(possessor()->Possessed()->gameObject(), lamps[0]);
    EXPECT_EQ(levelOf("lamp"), kCellar);
    EXPECT_TRUE(game().GetObjectInLevel("hollow").empty());
    // The room must not remove the lamp or make a second one now that its record names this room.
    t.frames(5);
    EXPECT_EQ(named("lamp").size(), 1u) << "the new object is not taken for a stale twin";
}

TEST_F(StoreTest, ObjectsComeOutInSaveOrderEachUnderItsOwnRecord) {
    // The records are written straight into the store, so the test needs no room to put them in
    // from.
    record("lamp_a", "lamp", "hollow");
    record("lamp_b", "lamp", "hollow");
    enter(kCellar, kStump);
    ActionTeleportItem* s = store();
    ASSERT_EQ(s->Contents().size(), 2u);
    // Called directly, without doIt(), so the object is made at once, with no ghost and no
    // routine.
    eng::GameObject* first = s->GetObjectOut();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "lamp") << "named after its template";
    // Two lamps from one template have the same name; only objectId tells which record each
    // belongs to.
    EXPECT_EQ(first->getComponent<VelmorComponent>()->objectId, "lamp_a");
    EXPECT_EQ(first->transform()->position(), (eng::Vec3{3, 1, 0}));
    EXPECT_EQ(levelOf("lamp_a"), kCellar);
    // Taking one object out moves only its own record; the other waits for the next call.
    EXPECT_EQ(levelOf("lamp_b"), "hollow");
    eng::GameObject* second = s->GetObjectOut();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getComponent<VelmorComponent>()->objectId, "lamp_b");
    EXPECT_EQ(s->GetObjectOut(), nullptr) << "empty now";
}

TEST_F(StoreTest, TheActionIsGreyedForWhatTheStoreRefusesAndForAnEmptyStore) {
    record("lamp", "lamp", kTower, {-2, 0, 0});
    record("vase", "vase", kTower, {-4, 0, 0});
    enter(kTower, kStump);
    ActionTeleportItem* s = store();
    t.frames(1);
    EXPECT_TRUE(s->actionDisabled) << "empty, nothing carried";
    // Taking out of an empty store does nothing at all.
    s->doIt();
    t.frames(3);
    EXPECT_TRUE(locksFree());
    EXPECT_TRUE(named("lamp").size() == 1u);

    ASSERT_TRUE(carry("lamp"));
    t.frames(1);
    EXPECT_FALSE(s->actionDisabled);
    s->objectsToTeleport = {"book"};
    t.frames(1);
    EXPECT_TRUE(s->actionDisabled) << "not a kind the store takes";
    // A greyed action can still be called. doIt() then refuses by itself, says idMessageFull and
    // leaves the record alone.
    s->doIt();
    EXPECT_EQ(box()->said, std::vector<std::string>{"stump_full"});
    EXPECT_EQ(levelOf("lamp"), kTower);

    // A book stored: a lamp, though taken, is not of its kind.
    s->objectsToTeleport = {"lamp", "book"};
    // The book is put in through the save while the room is running. The next frame already counts
    // it, yet the action is not greyed, so the refusal has to come from doIt().
    record("book", "book", "hollow");
    t.frames(1);
    EXPECT_FALSE(s->actionDisabled);
    s->doIt();
    // The count is over the whole test: one message from the refusal above and one from this.
    EXPECT_EQ(box()->said.size(), 2u);
    t.frames(3);
    EXPECT_EQ(levelOf("lamp"), kTower) << "refused, it stays with the ghost";
    EXPECT_NE(possessor()->Possessed(), nullptr);
}

TEST_F(StoreTest, ATemplateNameThatCouldLeaveTheStuffFolderIsRefused) {
    // The cases cover both kinds of slash, a bare "..", a folder in front of a valid template
    // name, and no name at all.
    for (const char* hostile : {"../ghostie", "stuff/lamp", "..\\ghostie", "..", ""}) {
        SCOPED_TRACE(hostile);
        // Without this the message logged by an earlier round would satisfy the check.
        t.log.lines.clear();
        record("thing", hostile, "hollow");
        enter(kCellar, kStump);
        ActionTeleportItem* s = store();
        EXPECT_EQ(s->GetObjectOut(), nullptr);
        EXPECT_TRUE(t.log.contains("is refused")) << "logged";
        // A refusal must not use up the record: it stays in the store and is not moved to the
        // room.
        EXPECT_EQ(levelOf("thing"), "hollow") << "the record is left as it was";
        EXPECT_TRUE(named("ghostie").empty());
    }
}

TEST_F(StoreTest, TheBoxShrinksTheObjectAwayBeforeTheGhostReachesIt) {
    record("lamp", "lamp", kTower, {-2, 0, 0});
    enter(kTower, kChest);
    ASSERT_TRUE(carry("lamp"));
    auto* chest = store("chest");
    auto* sprite = t.find("chest")->getComponent<eng::SpriteRenderer>();
    // A plain pointer, good only while the lamp is in the room. It is read until the release
    // starts and not after settle(), when the object is gone.
    eng::GameObject* lamp = named("lamp")[0];
    eng::Transform* ghost = t.world.findWithTag("Player")->transform();
    chest->doIt();
    bool vanishedOnTheWay = false;
    ASSERT_TRUE(runUntil([&] {
        // Three things must hold on one frame: the lamp's scale is exactly 0, the chest is drawn
        // in front, and the ghost is still over 0.05 from (-3, -2). Using the ghost's own z leaves
        // depth out of the distance.
        if (lamp->transform()->localScale().x == 0 && sprite->sortingLayerName() == "Foreground" &&
            (ghost->position() - eng::Vec3{-3, -2, ghost->position().z}).length() > 0.05f)
            vanishedOnTheWay = true;
        // Stops when the release starts, so the level is checked before the rest of the routine
        // has run.
        return chest->unpossesLaunch;
    }));
    EXPECT_TRUE(vanishedOnTheWay);
    EXPECT_EQ(levelOf("lamp"), "hollow") << "saved at once";
    ASSERT_TRUE(settle(chest));
    EXPECT_EQ(sprite->sortingLayerName(), "Background");
    // Depth counts this time, so the ghost must be back at z -4 as well as above the chest.
    EXPECT_LT((ghost->position() - eng::Vec3{-3, 1, -4}).length(), 0.05f) << "back up";

    // And out again: the ghost comes up carrying it.
    chest->doIt();
    // The way out has the ghost go down and come up again before the locks are freed, hence the
    // larger limit.
    ASSERT_TRUE(runUntil([&] { return possessor()->Possessed() != nullptr && locksFree(); }, 2000));
    EXPECT_EQ(levelOf("lamp"), kTower);
    EXPECT_EQ(sprite->sortingLayerName(), "Background");
}

}  // namespace
