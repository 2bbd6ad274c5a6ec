// Doors: the state restored from the saved enigmas on entry, without
// animation; the switch played once when an enigma is solved during the
// visit; the path grid and the portal behind the door following the state.
#include "game/enigmas/DoorComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/anim/AnimationSystem.h"
#include "engine/path/PathFinder.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"
#include "tests/game/enigmas/SoundPack.h"

namespace {

// Each id is both the name of an enigma object in the room and the id recorded in the save, so a
// test can have a saved solve without its object, or the object without a saved solve.
constexpr const char* kOpen = "00_01_depart_E01";
constexpr const char* kClose = "00_01_depart_E02";

// A parse failure is reported with the parser's own message, but EXPECT_TRUE does not stop the
// test, so the caller then receives a null controller.
std::shared_ptr<eng::AnimatorController> controller(const char* text) {
    std::string err;
    auto c = eng::AnimatorController::fromText(text, "door.controller", err);
    EXPECT_TRUE(c) << err;
    return c;
}

// The scene's controller: closed until "open", then open until "close".
constexpr const char* kDoorController = R"({"parameters": [{"name": "open", "type": "bool"}, {"name": "close", "type": "bool"}],
    "layers": [{"name": "Base", "defaultState": "closed", "states": [
        {"name": "closed", "transitions": [{"to": "opened", "conditions": [{"param": "open", "op": "true"}]}]},
        {"name": "opened", "clip": {"length": 0.5}}]}]})";
// The one installed to close: a swing that ends shut once it has played.
constexpr const char* kCloseController = R"({"parameters": [{"name": "close", "type": "bool"}],
    "layers": [{"name": "Base", "defaultState": "swinging", "states": [
        {"name": "swinging", "clip": {"length": 0.2},
         "transitions": [{"to": "shut", "exitTime": 1, "conditions": [{"param": "close", "op": "true"}]}]},
        {"name": "shut"}]}]})";

struct Room {
    bool openEnigmaHere = true;
    bool closeEnigmaHere = true;
    const char* doorTag = "Untagged";
    // Pasted as it stands between the component's type and enigmaName, so a missing comma spoils
    // the JSON of the whole scene, not just one field.
    const char* extra = "";  // more DoorComponent fields, each followed by a comma
};

// The game is started before any room is entered. A test can therefore solve first and enter
// afterwards, and that order is what separates a restored door from one opened during the visit.
struct DoorTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }

    // The room: a 10 x 10 grid whose obstacles are on layer 8, the door over
    // the node at (0.5, 0.5), its enigmas and the portal "Right" behind it,
    // which lets no carried object through as the scene builds it.
    void enterRoom(const Room& r = {}) {
        // The mask 256 is 1 << 8, so only layer 8 counts as an obstacle: a door moved to layer 0
        // frees its node even while its collider is on. The 2 x 2 collider centred on (0.5, 0.5)
        // spans -0.5 to 1.5 on both axes and so covers that node.
        std::string objects = R"(
            {"name": "AStar", "components": [{"type": "PathFinder",
                "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 256, "obstacleTest": 1}}]},
            {"name": "Right", "tag": "Portal", "position": [4, 0, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "PortalComponent", "canIPassWithObject": false}]},
            {"name": "door", "layer": 8, "tag": ")" + std::string(r.doorTag) + R"(", "position": [0.5, 0.5, 0],
             "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [2, 2]}, {"type": "Animator"},
                            {"type": "AudioSource", "playOnAwake": false},
                            {"type": "DoorComponent", )" + r.extra + R"( "enigmaName": ")" + kOpen +
                              R"(", "enigmaCloseName": ")" + kClose + R"(", "portal": "Right"}]})";
        // Leaving the object out stands for an enigma of another room: its id can be saved, but
        // the door has no object to follow here.
        if (r.openEnigmaHere) objects += std::string(R"(, {"name": ")") + kOpen + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]})";
        if (r.closeEnigmaHere) objects += std::string(R"(, {"name": ")") + kClose + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]})";
        // The callback supplies what the JSON leaves out. The two sprites are separate instances,
        // so comparing pointers tells which one the door shows.
        enter(objects, [this] {
            openSprite = std::make_shared<eng::Sprite>();
            closedSprite = std::make_shared<eng::Sprite>();
            DoorComponent* d = door();
            d->spriteOpen = openSprite;
            d->spriteClose = closedSprite;
            get<eng::Animator>("door")->setController(controller(kDoorController));
        });
        // In a helper, ASSERT_EQ returns from the helper only. The calling test goes on, so a load
        // error reported here may be followed by further failures.
        ASSERT_EQ(loadErrors, 0);
        t.frames(1);
    }
    DoorComponent* door() { return get<DoorComponent>("door"); }
    eng::GameObject* doorObject() { return t.find("door"); }
    eng::Animator* animator() { return get<eng::Animator>("door"); }
    eng::SpriteRenderer* look() { return get<eng::SpriteRenderer>("door"); }
    PortalComponent* portal() { return get<PortalComponent>("Right"); }
    bool portalOn() { return get<eng::BoxCollider2D>("Right")->enabled(); }
    // Asks the grid itself, not the door's layer or collider, so a door that changed its layer
    // without the grid being brought up to date is caught.
    bool blocked() {
        auto& grid = get<eng::PathFinder>("AStar")->grid();
        return !grid.walkable(grid.nodeAt({0.5f, 0.5f}));
    }
    // Solves through the object in the room and so during the visit. The lookup is not checked, so
    // the enigma's object must be present.
    void solveHere(const char* id) { get<EnigmaComponent>(id)->activTrigg(); }
    // The restored door as its tests see it.
    void expectOpenLook() {
        EXPECT_EQ(look()->sprite, openSprite);
        EXPECT_FALSE(animator()->hasController()) << "the sprite alone shows the state";
        // The scene sets this to false, so true here shows that the door changed it.
        EXPECT_TRUE(portal()->canIPassWithObject);
        EXPECT_TRUE(portalOn());
    }

    // Built on the world held by the base fixture and destroyed before it, since the members of a
    // derived class go first.
    eng::AnimationSystem animation{t.world};
    std::shared_ptr<eng::Sprite> openSprite, closedSprite;
};

// --- entering the room

struct Restore {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores and must differ in each case.
    const char* what;
    bool openSaved, closeSaved, openHere;
    const char* tag;
    const char* extra;
    bool open;          // door->open after entry
    // Differs from open when the open enigma has no object in the room: the save alone then gives
    // the look, the layer and the portal of an open door, while door->open stays false.
    bool openLook;      // shows spriteOpen and lets objects through
    int layer;
    const char* tagAfter;
    bool colliderOn;
};
// Without this overload GoogleTest would describe a failing case by the raw bytes of the struct.
void PrintTo(const Restore& c, std::ostream* os) { *os << c.what; }
struct RestoredDoor : DoorTest, ::testing::WithParamInterface<Restore> {};

TEST_P(RestoredDoor, TakesTheStateOfTheSavedEnigmasWithoutAnimation) {
    const Restore& c = GetParam();
    if (c.openSaved) solve(kOpen);
    if (c.closeSaved) solve(kClose);
    Room r;
    r.openEnigmaHere = c.openHere;
    r.doorTag = c.tag;
    r.extra = c.extra;
    enterRoom(r);
    EXPECT_EQ(look()->sprite, nullptr) << "the look changes a moment later";
    // Together with the check above this brackets the delay: no sprite after the first frame,
    // everything settled within another 0.12 s.
    t.runFor(0.12f);
    EXPECT_EQ(door()->open, c.open);
    if (c.openLook) {
        expectOpenLook();
    } else {
        EXPECT_FALSE(portal()->canIPassWithObject);
        // With nothing saved the sprite is left unchecked; the closed sprite is expected only from
        // a saved close enigma.
        if (c.closeSaved) {
            EXPECT_EQ(look()->sprite, closedSprite);
        }
    }
    EXPECT_EQ(doorObject()->layer(), c.layer);
    EXPECT_EQ(doorObject()->tag(), c.tagAfter);
    EXPECT_EQ(get<eng::BoxCollider2D>("door")->enabled(), c.colliderOn);
    // Derived from the expected layer, since only layer 8 is in the obstacle mask. In
    // kept_layer_and_tag this means that an open door still blocks its node.
    EXPECT_EQ(blocked(), c.layer == 8);
}

// In both_solved_starts_closed the close enigma outweighs the open one, yet the Ground tag still
// becomes Untagged. With dontChangeTagAndLayer the tag, the layer and the collider all stay,
// although the door counts as open and its portal lets objects through.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoredDoor,
    ::testing::Values(
        Restore{"nothing_saved", false, false, true, "Untagged", "", false, false, 8, "Untagged", true},
        Restore{"enigma_here", true, false, true, "Untagged", "", true, true, 0, "Untagged", false},
        Restore{"enigma_elsewhere", true, false, false, "Untagged", "", false, true, 0, "Untagged", false},
        Restore{"ground_becomes_untagged", true, false, true, "Ground", "", true, true, 0, "Untagged", false},
        Restore{"both_solved_starts_closed", true, true, true, "Ground", "", false, false, 8, "Untagged", true},
        Restore{"kept_layer_and_tag", true, false, true, "Ground", R"("dontChangeTagAndLayer": true,)", true, true, 8,
                "Ground", true}),
    [](const auto& info) { return std::string(info.param.what); });

// The end place is taken on within the same 0.12 s as the look: from (0.5, 0.5) without rotation
// to (2, 3) and 90 degrees about z.
TEST_F(DoorTest, ARestoredOpenDoorMovesToItsEndPlace) {
    solve(kOpen);
    Room r;
    r.extra = R"("setObjectToPositionIfEnigmaTrigg": true, "endPosition": [2, 3, 0], "endRotation": [0, 0, 90],)";
    enterRoom(r);
    t.runFor(0.12f);
    const eng::Vec3 p = doorObject()->transform()->localPosition();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    EXPECT_NEAR(doorObject()->transform()->localEulerAngles().z, 90, 1e-3);
}

// The fields are those of the test before, but with both enigmas saved the door counts as closed,
// so the end place must not be applied. The longer wait of 0.2 s would also show a late move.
TEST_F(DoorTest, ARestoredClosedDoorStaysInItsPlace) {
    solve(kOpen);
    solve(kClose);
    Room r;
    r.extra = R"("setObjectToPositionIfEnigmaTrigg": true, "endPosition": [2, 3, 0], "endRotation": [0, 0, 90],)";
    enterRoom(r);
    t.runFor(0.2f);
    EXPECT_FALSE(door()->open);
    const eng::Vec3 p = doorObject()->transform()->localPosition();
    EXPECT_NEAR(p.x, 0.5f, 1e-5) << "not slid to its open place";
    EXPECT_NEAR(p.y, 0.5f, 1e-5);
    EXPECT_NEAR(doorObject()->transform()->localEulerAngles().z, 0, 1e-3);
    EXPECT_TRUE(blocked());
}

// Here the save alone opened the door, so door->open is false as in the enigma_elsewhere case, and
// the close enigma solved in the visit finds nothing to close.
TEST_F(DoorTest, OpenedFromAnotherRoomALaterCloseEnigmaLeavesItOpen) {
    solve(kOpen);
    Room r;
    r.openEnigmaHere = false;
    enterRoom(r);
    t.runFor(0.12f);
    solveHere(kClose);
    t.frames(2);
    EXPECT_EQ(doorObject()->layer(), 0);
    expectOpenLook();
}

// --- during the visit

TEST_F(DoorTest, ASolveDuringTheVisitAnimatesOnceThenTheCloseEnigmaClosesIt) {
    Room r;
    r.extra = "";
    enterRoom(r);
    // Switched off by hand, so that finding it on after the solve proves that opening the door
    // enables it.
    get<eng::BoxCollider2D>("Right")->setEnabled(false);
    EXPECT_TRUE(blocked());
    // Set after entry and still in time, because they are needed only when a solve is animated.
    // The closing controller starts in its swing and leaves it once the 0.2 s clip has ended with
    // "close" set.
    door()->animatorOpen = controller(kDoorController);
    door()->animatorClose = controller(kCloseController);

    solveHere(kOpen);
    t.frames(1);
    EXPECT_TRUE(door()->open);
    EXPECT_TRUE(animator()->getBool("open"));
    EXPECT_EQ(doorObject()->layer(), 0);
    EXPECT_FALSE(blocked());
    EXPECT_TRUE(portal()->canIPassWithObject);
    EXPECT_TRUE(portalOn());
    // Unlike a restored open door, whose collider is off unless its layer and tag are kept.
    EXPECT_TRUE(get<eng::BoxCollider2D>("door")->enabled()) << "its own collider is left to the animation";
    t.runFor(0.3f);
    EXPECT_EQ(animator()->currentStateName(), "opened");

    // The open enigma's fresh solve is still marked: the door closes once
    // and stays closed, its closing swing playing to its end.
    ASSERT_TRUE(get<EnigmaComponent>(kOpen)->firstActivation);
    solveHere(kClose);
    t.frames(1);
    EXPECT_FALSE(door()->open);
    EXPECT_TRUE(animator()->getBool("close"));
    EXPECT_EQ(doorObject()->layer(), 8);
    EXPECT_TRUE(blocked());
    EXPECT_FALSE(portal()->canIPassWithObject);
    // Closing takes back only the passage with an object; the portal's collider stays on.
    EXPECT_TRUE(portalOn());
    // The swing needs 0.2 s, so 0.5 s is enough to reach "shut" and also to reveal a door that
    // opens again because both enigmas are still marked as freshly solved.
    t.runFor(0.5f);
    EXPECT_FALSE(door()->open);
    EXPECT_EQ(doorObject()->layer(), 8);
    EXPECT_EQ(animator()->currentStateName(), "shut") << "the swing was not started again every frame";
}

TEST_F(DoorTest, BothEnigmasSolvedTogetherLeaveTheDoorClosed) {
    enterRoom();
    solveHere(kOpen);
    // No frame runs between the two solves, so the door first sees both of them in the same
    // update.
    solveHere(kClose);
    t.runFor(0.3f);
    EXPECT_FALSE(door()->open);
    EXPECT_FALSE(animator()->getBool("open")) << "the close enigma wins";
    EXPECT_EQ(doorObject()->layer(), 8);
    EXPECT_FALSE(portal()->canIPassWithObject);
}

TEST_F(DoorTest, AnEnigmaObjectMadeLaterIsPickedUp) {
    Room r;
    r.openEnigmaHere = false;
    enterRoom(r);
    // The door runs for some frames without an object for its open enigma, so a lookup made only
    // once at the start would miss the one created below.
    t.frames(2);
    auto* late = t.world.createObject(kOpen);
    late->setTag("Enigma");
    late->addComponent<EnigmaComponent>();
    // Gives the door a frame with the new enigma unsolved, so that the solve comes as a change
    // during the visit.
    t.frames(1);
    late->getComponent<EnigmaComponent>()->activTrigg();
    t.frames(1);
    EXPECT_TRUE(door()->open);
    EXPECT_EQ(doorObject()->layer(), 0);
}

TEST_F(DoorTest, TheDoorsAnimationEventsPlayItsSounds) {
    enigmatest::SoundPack sounds;
    Room r;
    r.extra = R"("soundDoorOpenPath": "wardrobe/open", "soundDoorClosePath": "wardrobe/close",)";
    enterRoom(r);
    auto* source = get<eng::AudioSource>("door");
    // The methods are reached by name, so these strings must match the registered names. No frame
    // runs between the messages and the checks, so each message has to act at once.
    doorObject()->sendMessage("startOpenSound");
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->path, "Assets/sounds/wardrobe/open.wav");
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
    doorObject()->sendMessage("stopSound");
    EXPECT_FALSE(source->isPlaying());
    // The sounds share one source. If stopSound left loop set, the next clip could go on
    // repeating.
    EXPECT_FALSE(source->loop);
    doorObject()->sendMessage("playCloseSound");
    EXPECT_EQ(source->clip->path, "Assets/sounds/wardrobe/close.wav");
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace

// Without a running game only the room's enigma objects count.
TEST(DoorWithoutGame, FollowsTheEnigmaObjectsOfTheRoom) {
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    // The enigma has no "Enigma" tag here and is followed all the same, and the close name
    // "elsewhere" belongs to no object of the scene.
    ASSERT_EQ(t.load(std::string(R"({"objects": [
        {"name": ")") + kOpen + R"(", "components": [{"type": "EnigmaComponent"}]},
        {"name": "door", "layer": 8, "components": [{"type": "BoxCollider2D"},
            {"type": "DoorComponent", "enigmaName": ")" + kOpen + R"(", "enigmaCloseName": "elsewhere"}]}]})"),
              0);
    t.frames(1);
    auto* door = t.find("door")->getComponent<DoorComponent>();
    EXPECT_FALSE(door->open);
    // Solving needs a game; the room's enigma shows it solved all the same.
    auto* enigma = t.find(kOpen)->getComponent<EnigmaComponent>();
    // An ordinary solve sets both flags, so both are set by hand: trigger says solved,
    // firstActivation says solved during this visit.
    enigma->trigger = enigma->firstActivation = true;
    t.frames(1);
    EXPECT_TRUE(door->open);
    EXPECT_EQ(t.find("door")->layer(), 0);
}
