// Walls: taken down by their enigma (in the room or in the save), the path
// grid freed, the portal behind them opened; a wall that is its own portal
// stays as a passage; opening waits for an open mini-game; a picture wall's
// collider comes on a moment after the room starts.
#include "game/enigmas/WallComponent.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/path/PathFinder.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

constexpr const char* kEnigma = "00_01_depart_E03";

struct WallTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    // A 10 x 10 grid whose obstacles are on layer 12, the wall over the node
    // at (0.5, 0.5), a locked portal "Top" behind it (collider off, inactive)
    // and, when `enigmaHere`, the wall's enigma object.
    void enterRoom(bool enigmaHere, const std::string& wallFields = "", const char* wallName = "wall",
                   const char* wallType = "WallComponent", bool wallColliderOn = true) {
        // obstacleMask 4096 is 1 << 12, so layer 12, the wall's own, is the one that counts as an
        // obstacle. The 2 by 2 collider centred on (0.5, 0.5) covers -0.5 to 1.5 on both axes.
        // wallFields goes in front of "enigmaName", so it must end with a comma unless it is
        // empty.
        std::string objects = R"(
            {"name": "AStar", "components": [{"type": "PathFinder",
                "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 4096, "obstacleTest": 1}}]},
            {"name": "Top", "tag": "Portal", "position": [3, 3, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": true, "enabled": false},
                            {"type": "PortalComponent", "isActive": false, "canIPassWithObject": false, "nextLevel": "x"}]},
            {"name": ")" + std::string(wallName) + R"(", "layer": 12, "position": [0.5, 0.5, 0],
             "components": [{"type": "BoxCollider2D", "size": [2, 2], "enabled": )" +
                              (wallColliderOn ? "true" : "false") + R"(},
                            {"type": ")" + wallType + R"(", )" + wallFields + R"( "enigmaName": ")" + kEnigma +
                              R"(", "portal": "Top"}]})";
        // Without this object the wall has to learn from the saved game that its enigma is solved.
        if (enigmaHere) objects += std::string(R"(, {"name": ")") + kEnigma + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]})";
        enter(objects);
        ASSERT_EQ(loadErrors, 0);
        // A wall whose enigma is already saved as solved is gone once this frame has run; the
        // saved case checks it with no further frames.
        t.frames(1);
    }
    bool blocked() {
        // The answer comes from the grid and not from the collider, so it changes only when the
        // grid itself has been updated.
        auto& grid = get<eng::PathFinder>("AStar")->grid();
        return !grid.walkable(grid.nodeAt({0.5f, 0.5f}));
    }
    PortalComponent* portal() { return get<PortalComponent>("Top"); }
    bool portalOn() { return get<eng::BoxCollider2D>("Top")->enabled(); }
};

// The text in what doubles as the GoogleTest case name, so it must be unique and hold only
// letters, digits and underscores.
struct Opening {
    const char* what;
    bool enigmaHere;
    const char* fields;
    bool portalOpened;
    bool objectsPass;
};
// GoogleTest finds this overload through argument-dependent lookup; without it a failing case
// would be printed as raw bytes.
void PrintTo(const Opening& c, std::ostream* os) { *os << c.what; }
struct WallOpening : WallTest, ::testing::WithParamInterface<Opening> {};

TEST_P(WallOpening, RemovesTheWallFreesTheGridAndOpensThePortal) {
    const Opening& c = GetParam();
    // Solving before the room is entered means the save already holds the result when the wall
    // starts. In the other cases activTrigg() solves the enigma with the wall standing.
    if (!c.enigmaHere) solve(kEnigma);
    enterRoom(c.enigmaHere, c.fields);
    if (c.enigmaHere) {
        EXPECT_TRUE(blocked());
        ASSERT_NE(t.find("wall"), nullptr);
        get<EnigmaComponent>(kEnigma)->activTrigg();
        t.frames(1);
    }
    EXPECT_FALSE(blocked());
    EXPECT_EQ(t.find("wall"), nullptr) << "destroyed";
    EXPECT_EQ(portal()->isActive, c.portalOpened);
    EXPECT_EQ(portalOn(), c.portalOpened);
    EXPECT_EQ(portal()->canIPassWithObject, c.objectsPass);
}

// dontEnabledPortal counts when the enigma is solved in the room: the third case leaves the portal
// shut. The fourth sets the same flag, but its enigma is solved in the save, and the portal opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallOpening,
    ::testing::Values(Opening{"solved_here", true, "", true, false},
                      Opening{"solved_here_objects_pass", true, R"("enabledObjectsToPass": true,)", true, true},
                      Opening{"solved_here_portal_left_alone", true, R"("dontEnabledPortal": true,)", false, false},
                      Opening{"saved_elsewhere_portal_opened_anyway", false,
                              R"("dontEnabledPortal": true, "enabledObjectsToPass": true,)", true, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(WallTest, AWallThatIsItsOwnPortalStaysAsAPassage) {
    solve(kEnigma);
    enter(std::string(R"(
        {"name": "AStar", "components": [{"type": "PathFinder",
            "grid": {"center": [0, 0, 0], "width": 10, "depth": 10, "nodeSize": 1, "obstacleMask": 4096, "obstacleTest": 1}}]},
        {"name": "hole", "tag": "Portal", "layer": 12, "position": [0.5, 0.5, 0],
         "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                        {"type": "PortalComponent", "isActive": false, "nextLevel": "x"},
                        {"type": "WallComponent", "enigmaName": ")") +
          kEnigma + R"(", "portal": "hole"}]})");
    t.frames(2);
    eng::GameObject* hole = t.find("hole");
    ASSERT_NE(hole, nullptr);
    // Layer 0 is outside the mask, since 4096 & (1 << 0) is 0. That is how the collider can stay
    // on for the portal while the node becomes walkable. Just the wall component is switched off,
    // because destroying the object would take the portal with it.
    EXPECT_EQ(hole->layer(), 0);
    EXPECT_TRUE(hole->getComponent<eng::BoxCollider2D>()->enabled());
    EXPECT_TRUE(hole->getComponent<PortalComponent>()->isActive);
    EXPECT_FALSE(hole->getComponent<WallComponent>()->enabled());
    EXPECT_FALSE(blocked());
}

TEST_F(WallTest, AnOpenMiniGameHoldsTheWallUntilItCloses) {
    enterRoom(true);
    auto* game = t.world.createObject("keypad");
    game->setTag("MiniGame");
    // The enigma is solved once, while an object tagged "MiniGame" exists. The wall still comes
    // down within two frames of that object's removal, without a second call.
    get<EnigmaComponent>(kEnigma)->activTrigg();
    t.frames(3);
    EXPECT_NE(t.find("wall"), nullptr);
    EXPECT_TRUE(blocked());
    eng::destroy(game);
    t.frames(2);
    EXPECT_EQ(t.find("wall"), nullptr);
    EXPECT_FALSE(blocked());
}

TEST_F(WallTest, APictureWallsColliderComesOnAMomentAfterTheStart) {
    // The collider starts off, so the first scan finds the node free. After 0.12 seconds it is on
    // and the node is blocked, which takes a second scan.
    enterRoom(true, "", "picture", "WallComponentPicture", false);
    EXPECT_FALSE(get<eng::BoxCollider2D>("picture")->enabled());
    EXPECT_FALSE(blocked());
    t.runFor(0.12f);
    EXPECT_TRUE(get<eng::BoxCollider2D>("picture")->enabled());
    EXPECT_TRUE(blocked()) << "the grid was scanned again";
    get<EnigmaComponent>(kEnigma)->activTrigg();
    t.frames(1);
    EXPECT_EQ(t.find("picture"), nullptr);
}

}  // namespace

// Without a running game the wall follows its enigma object in the room.
TEST(WallWithoutGame, FollowsTheEnigmaObjectOfTheRoom) {
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    ASSERT_EQ(t.load(std::string(R"({"objects": [
        {"name": ")") + kEnigma + R"(", "components": [{"type": "EnigmaComponent"}]},
        {"name": "wall", "components": [{"type": "BoxCollider2D"}, {"type": "WallComponent", "enigmaName": ")" +
                      kEnigma + R"("}]}]})"),
              0);
    // Two frames with the enigma unsolved show that the wall does not come down merely because no
    // game is running.
    t.frames(2);
    EXPECT_NE(t.find("wall"), nullptr);
    // Solving needs a game; the room's enigma shows it solved all the same.
    t.find(kEnigma)->getComponent<EnigmaComponent>()->trigger = true;
    t.frames(1);
    EXPECT_EQ(t.find("wall"), nullptr);
}
