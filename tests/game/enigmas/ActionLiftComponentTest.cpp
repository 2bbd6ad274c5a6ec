// The lift: free objects in the cabin leave with it and come out of the lift
// of the same name in another room at the same place relative to its cabin;
// carried objects stay with the ghost; each object leaving the cabin is
// dropped from the list on its own delay.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "game/enigmas/ActionLiftComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "tests/game/enigmas/StoredObjectsWorld.h"

namespace {

using storetest::kCellar;
using storetest::kTower;

// A lift "shaft" whose cabin (4 by 4) is centred on its reference point `ref`.
std::string liftRoom(const std::string& room, eng::Vec3 ref) {
    // std::to_string writes six decimals, so a ref of {4, 0, 0} gives "[4.000000, 0.000000, 0]".
    // The z is written as 0 whatever ref.z holds.
    const std::string at = "[" + std::to_string(ref.x) + ", " + std::to_string(ref.y) + ", 0]";
    const std::string open = room + "_E01", closed = room + "_E02";
    // The result is a run of objects joined by commas, with no brackets around it. Cabin and
    // cabinRef share one position, so for ref (4, 0) the trigger covers x 2 to 6 and y -2 to 2.
    // The solid bottom has its top edge at y -2.1, just under the trigger.
    return R"({"name": ")" + open + R"(", "components": [{"type": "EnigmaComponent", "nomsTriggerToDisable": [")" + closed + R"("]}]},
        {"name": ")" + closed + R"(", "components": [{"type": "EnigmaComponent", "nomsTriggerToDisable": [")" + open + R"("]}]},
        {"name": "liftDoor", "position": [0, 0, 0]},
        {"name": "cabinRef", "position": )" + at + R"(},
        {"name": "cabin", "position": )" + at + R"(, "components": [
            {"type": "BoxCollider2D", "isTrigger": true, "size": [4, 4]}, {"type": "ColliderLiftComponent", "lift": "lift"}],
         "children": [{"name": "bottom", "position": [0, -2.2, 0], "components": [{"type": "BoxCollider2D", "size": [4, 0.2]}]}]},
        {"name": "lift", "components": [{"type": "ActionLiftComponent", "liftDoor": "liftDoor", "colliderLift": "cabin",
            "ptRef": "cabinRef", "liftName": "shaft", "enigmaDoorOpen": ")" + open + R"(", "enigmaDoorClose": ")" + closed + R"("}]})";
}

// The helpers look objects up by name on each call, because a test may enter a second room, where
// the same names belong to other objects. A pointer kept from the first room must not be used
// there.
struct LiftTest : storetest::StoredObjectsWorld {
    ActionLiftComponent* lift() { return t.find("lift")->getComponent<ActionLiftComponent>(); }
    eng::Collider2D* cabin() { return t.find("cabin")->getComponent<eng::Collider2D>(); }
    float door() { return t.find("liftDoor")->transform()->localPosition().y; }
    // The door moves in float steps, so both ends are tested with a margin of 1e-4 instead of for
    // equality.
    bool doorUp() { return door() >= ActionLiftComponent::kDoorTravel - 1e-4f; }
    bool doorDown() { return door() <= 1e-4f; }
    Velmor::BaseObjectData* recordOf(const std::string& id) { return game().getObject(id).get(); }
};

TEST_F(LiftTest, ObjectsLeftOfAndBelowTheCabinsPointComeOutWhereTheyStood) {
    // Measured from the cabin's point (4, 0), the lamp is at (-1, -0.5) and the book at (1.5, 1).
    // Having both signs on both axes shows up an offset that loses its sign.
    record("lamp", "lamp", kTower, {3, -0.5f, 0});   // left of and below (4, 0)
    record("book", "book", kTower, {5.5f, 1, 0});    // right of and above
    enter(kTower, liftRoom(kTower, {4, 0, 0}));
    ActionLiftComponent* l = lift();
    // Loaded closed: the closed door's enigma is solved on the first frame.
    EXPECT_TRUE(t.find(std::string(kTower) + "_E02")->getComponent<EnigmaComponent>()->trigger);
    // With the door closed the cabin's trigger is off, so the objects standing inside are not
    // listed yet.
    EXPECT_FALSE(cabin()->enabled());

    l->doIt();
    EXPECT_FALSE(locksFree());
    ASSERT_TRUE(runUntil([&] { return doorUp(); }, 600));
    EXPECT_GE(l->timerComing, ActionLiftComponent::kArrivalTime);
    t.frames(2);
    EXPECT_TRUE(locksFree()) << "released once the door is up";
    // The list fills once the trigger is on and has met the objects, which may take some frames
    // after the door is up.
    ASSERT_TRUE(runUntil([&] { return l->objToLift.size() == 2; }, 30));

    l->doIt();
    // Both conditions are needed: the door being down does not by itself show that the lamp has
    // left the room.
    ASSERT_TRUE(runUntil([&] { return doorDown() && named("lamp").empty(); }, 600));
    t.frames(1);
    EXPECT_EQ(levelOf("lamp"), "shaft");
    EXPECT_EQ(levelOf("book"), "shaft");
    // While in the lift a record holds the place relative to the cabin's point, not a place in the
    // room: 3 - 4 = -1 for the lamp and 5.5 - 4 = 1.5 for the book.
    EXPECT_NEAR(recordOf("lamp")->position.x, -1, 1e-3);
    EXPECT_NEAR(recordOf("lamp")->position.y, -0.5, 1e-3);
    EXPECT_NEAR(recordOf("book")->position.x, 1.5, 1e-3);
    EXPECT_FALSE(locksFree()) << "held until 5 s after the door closed";
    ASSERT_TRUE(runUntil([&] { return locksFree(); }, 400));

    // The cellar's end of the lift, its cabin's point at (-5, 1).
    enter(kCellar, liftRoom(kCellar, {-5, 1, 0}));
    // Entering the room leaves the objects in the lift; it is the doIt() below that brings them
    // out.
    EXPECT_TRUE(named("lamp").empty());
    lift()->doIt();
    // No frame runs between doIt() and this look-up, so the objects must be created within the
    // call itself.
    auto lamps = named("lamp"), books = named("book");
    ASSERT_EQ(lamps.size(), 1u);
    ASSERT_EQ(books.size(), 1u);
    // The stored offsets are added to the new point (-5, 1): the lamp lands at (-5 - 1, 1 - 0.5) =
    // (-6, 0.5) and the book at (-5 + 1.5, 1 + 1) = (-3.5, 2).
    EXPECT_NEAR(lamps[0]->transform()->position().x, -6, 1e-3);
    EXPECT_NEAR(lamps[0]->transform()->position().y, 0.5, 1e-3);
    EXPECT_NEAR(books[0]->transform()->position().x, -3.5, 1e-3);
    EXPECT_NEAR(books[0]->transform()->position().y, 2, 1e-3);
    EXPECT_EQ(levelOf("lamp"), kCellar);
    t.frames(3);
    EXPECT_EQ(named("lamp").size(), 1u);
}

TEST_F(LiftTest, TwoObjectsLeavingTheCabinAtOnceBothStayBehind) {
    record("lamp", "lamp", kTower, {3, 0, 0});
    record("book", "book", kTower, {5, 0, 0});
    // The open door's enigma has to be solved before the room loads, since the lift takes its
    // starting state from it.
    game().UpdateEnigma(std::string(kTower) + "_E01");
    enter(kTower, liftRoom(kTower, {4, 0, 0}));
    ActionLiftComponent* l = lift();
    EXPECT_TRUE(l->open) << "loaded open";
    EXPECT_TRUE(doorUp());
    ASSERT_TRUE(runUntil([&] { return l->objToLift.size() == 2; }, 30));

    // Both objects jump well clear of the cabin, which ends at x 2, between the same two frames,
    // so their delays run side by side.
    named("lamp")[0]->transform()->setPosition({-8, 0, 0});
    named("book")[0]->transform()->setPosition({-8, 3, 0});
    t.frames(3);
    l->doIt();
    ASSERT_TRUE(runUntil([&] { return doorDown(); }, 600));
    t.frames(2);
    EXPECT_EQ(named("lamp").size(), 1u);
    EXPECT_EQ(named("book").size(), 1u) << "the second to leave does not travel from outside the cabin";
    EXPECT_EQ(levelOf("book"), kTower);
}

TEST_F(LiftTest, ACarriedObjectStaysWithTheGhostAndOneSavedIntoTheLiftIsTheRoomsAgainOnceCarried) {
    record("lamp", "lamp", kTower, {3, 0, 0});
    game().UpdateEnigma(std::string(kTower) + "_E01");
    enter(kTower, liftRoom(kTower, {4, 0, 0}));
    ActionLiftComponent* l = lift();
    ASSERT_TRUE(runUntil([&] { return l->objToLift.size() == 1; }, 30));

    // saveObject() is called without sending the lift off: the record moves to the shaft while the
    // object still stands in the room. The object's own saveObject flag is off for that time.
    l->saveObject();
    EXPECT_EQ(levelOf("lamp"), "shaft");
    EXPECT_NEAR(recordOf("lamp")->position.x, -1, 1e-3);
    ASSERT_EQ(named("lamp").size(), 1u) << "left in the room";
    EXPECT_FALSE(named("lamp")[0]->getComponent<VelmorComponent>()->saveObject);

    // Carrying the lamp must undo all three effects of the save: the record's level, the object's
    // flag and its entry in the lift's list.
    ASSERT_TRUE(carry("lamp"));
    t.frames(2);
    EXPECT_EQ(levelOf("lamp"), kTower) << "no copy waits in the lift";
    EXPECT_TRUE(named("lamp")[0]->getComponent<VelmorComponent>()->saveObject);
    EXPECT_TRUE(l->objToLift.empty());

    l->doIt();
    ASSERT_TRUE(runUntil([&] { return doorDown(); }, 600));
    t.frames(2);
    ASSERT_EQ(named("lamp").size(), 1u);
    EXPECT_NE(possessor()->Possessed(), nullptr);
    EXPECT_EQ(levelOf("lamp"), kTower);
}

}  // namespace
