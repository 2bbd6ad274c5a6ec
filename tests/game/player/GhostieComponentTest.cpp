/*
 * Checks how the ghost moves in a small room built from a JSON string: straight or along a path,
 * idle, carrying an object, disabled, and leaving the room. The cursor is the ghost's target until
 * the target is locked, so the tests steer by moving the cursor and then compare positions after a
 * set number of frames. A raw step is the distance to the target divided by dureeDeplacement, and
 * the step taken is the average over five. The ghost's start, in its first frame, takes the target
 * and then moves the cursor, so start settings go before that frame and cursor moves after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/path/Seeker.h"
#include "engine/physics/Collider2D.h"
#include "game/core/LevelInfo.h"
#include "game/enigmas/PortalComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

using playertest::PlayerWorld;
using eng::Vec3;

// A room 20 by 10 units with the grid the rooms have (obstacles on layers 12
// to 16, the point test), a wardrobe across the middle on layer 12 and a rug
// on the default layer, which is no obstacle.
constexpr const char* kRoom = R"({"objects": [
  {"name": "_controller", "components": [{"type": "LevelInfo", "echelleGhost": 1}]},
  {"name": "AStar", "components": [{"type": "PathFinder", "grid": {"center": [0, 0, 0], "width": 40, "depth": 20,
      "nodeSize": 0.5, "obstacleMask": 126976, "obstacleTest": 1}}]},
  {"name": "wardrobe", "layer": 12, "position": [0, 0, 0], "components": [{"type": "BoxCollider2D", "size": [2, 6]}]},
  {"name": "rug", "position": [0, -4, 0], "components": [{"type": "BoxCollider2D", "size": [3, 1]}]},
  {"name": "Cursor", "position": [5, 0, -1], "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]}
]})";

// Loads the room without a ghost, so that a test can still change the room, the input device or
// the ghost's fields before the ghost starts.
struct GhostTest : PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        ASSERT_EQ(t.load(kRoom), 0);
        cursor = t.find("Cursor")->getComponent<CursorScript>();
    }
    // The ghost as the template makes it (waypoints reached within 1 unit),
    // before its first frame.
    GhostieComponent* makeGhost(Vec3 at, float divisor = 40) {
        auto* go = t.world.createObject("ghostie");
        go->setTag("Player");
        go->transform()->setPosition(at);
        go->addComponent<eng::Seeker>();
        possessor = go->addComponent<playertest::CarryingPossessor>();
        auto* g = go->addComponent<GhostieComponent>();
        g->dureeDeplacement = divisor;
        g->nextWaypointDistance = 1;
        return g;
    }
    // Call this after the ghost's first frame. The start puts the cursor at half the ghost's x and
    // at its y, which would overwrite a position set earlier.
    void cursorAt(float x, float y) { cursor->transform()->setPosition({x, y, -1}); }
    Vec3 pos(const GhostieComponent* g) const { return g->transform()->position(); }

    // Built with the fixture, so it exists before SetUp loads the room, and it is destroyed before
    // the world it refers to, which belongs to the base.
    eng::PathSystem paths{t.world};
    CursorScript* cursor = nullptr;
    // Set by makeGhost, so it belongs to the ghost made last.
    playertest::CarryingPossessor* possessor = nullptr;
};

TEST_F(GhostTest, StraightStepsEaseInAsTheAveragedHistoryFills) {
    auto* g = makeGhost({-5, 0, -4});
    g->Astar = false;
    g->disableWandering = true;
    g->isTargetLocked = true;  // keeps the point the cursor had at the start: 10 units right
    t.frames(1);
    // The raw step is 10 / 40 = 0.25. With one of the five history entries filled, the average is
    // 0.25 / 5 = 0.05, so the ghost stands at -4.95.
    EXPECT_NEAR(pos(g).x, -5 + 10.0f / 40 / 5, 1e-5);
    float last = 0.05f;
    // Steps 2 to 5 each add one more entry to the average, so each must be longer than the one
    // before, although the distance left shrinks a little.
    for (int i = 0; i < 4; ++i) {
        const float x = pos(g).x;
        t.frames(1);
        EXPECT_GT(pos(g).x - x, last) << "step " << i + 2;
        last = pos(g).x - x;
    }
    // A straight line goes through the wardrobe: nothing is avoided.
    float maxY = 0;
    for (int i = 0; i < 400; ++i) {
        t.frames(1);
        maxY = std::max(maxY, std::fabs(pos(g).y));
    }
    EXPECT_LT(maxY, 1e-4);
    EXPECT_NEAR(pos(g).x, 5, 0.2f);
}

TEST_F(GhostTest, AGamepadMakesEveryRawStepFourTimesLonger) {
    auto* g = makeGhost({-5, 0, -4}, 25);
    g->Astar = false;
    g->isTargetLocked = true;
    manager->EmulateGamepad();
    EXPECT_FLOAT_EQ(g->dureeDeplacement, 25) << "not listening before its start";
    t.frames(1);
    // The ghost began at x = -5, so adding 5 gives the length of its first step. It is taken
    // before the device changes below alter the divisor.
    const float gamepadStep = pos(g).x + 5;
    manager->setInputDevice(InputManager::InputDevice::Mouse);
    // Once the ghost has started, a device change replaces the template's 25 with fixed values, 40
    // for the mouse and 10 for the gamepad. Dividing by 10 instead of 40 makes the raw step four
    // times longer.
    EXPECT_FLOAT_EQ(g->dureeDeplacement, 40);
    manager->EmulateGamepad();
    EXPECT_FLOAT_EQ(g->dureeDeplacement, 10);
    EXPECT_NEAR(gamepadStep, 10.0f / 25 / 5, 1e-5) << "the template's divisor until the first change";
}

TEST_F(GhostTest, OnAPathTheGhostFloatsAroundTheWardrobeAndOverTheRug) {
    auto* g = makeGhost({-5, 0, -4});
    t.frames(1);
    cursorAt(5, 0);
    auto* wardrobe = t.find("wardrobe")->getComponent<eng::BoxCollider2D>();
    float maxY = 0;
    int inside = 0;
    for (int i = 0; i < 600; ++i) {
        t.frames(1);
        maxY = std::max(maxY, std::fabs(pos(g).y));
        // Adds one for each frame in which the ghost's centre lies in the box, so a single frame
        // inside is enough to fail the check below.
        inside += wardrobe->overlapPoint(pos(g).xy());
    }
    EXPECT_EQ(inside, 0);
    // The wardrobe is 6 units high around y = 0, so its ends are at 3 and -3. The absolute value
    // lets the path take either end.
    EXPECT_GT(maxY, 3) << "around the end of the wardrobe";
    EXPECT_LT((pos(g).xy() - eng::Vec2{5, 0}).length(), 0.5f);

    // Under the wardrobe lies the rug, which is not an obstacle: the ghost
    // flies over it in a line.
    cursorAt(-5, -4);
    t.frames(1);
    cursorAt(5, -4);
    for (int i = 0; i < 30; ++i) t.frames(1);
    float minY = 0, maxYOverRug = -10;
    for (int i = 0; i < 500; ++i) {
        t.frames(1);
        if (std::fabs(pos(g).x) < 1.5f) {
            minY = std::min(minY, pos(g).y);
            maxYOverRug = std::max(maxYOverRug, pos(g).y);
        }
    }
    EXPECT_LT(maxYOverRug, -3) << "it did not go round the rug";
}

TEST_F(GhostTest, AFailedFirstRequestIsAskedAgainAtTheNextInterval) {
    // The room's path finder comes late: the first request fails.
    eng::GameObject* grid = t.find("AStar");
    // Switched off before the ghost is made, so that its very first path request already finds no
    // grid.
    grid->setActive(false);
    auto* g = makeGhost({-5, 2, -4});
    t.frames(1);
    cursorAt(-8, 2);
    t.frames(5);
    EXPECT_EQ(g->currentPath(), nullptr);
    // Only x is compared, because wandering is left on and the idle bob changes y.
    EXPECT_NEAR(pos(g).x, -5, 1e-4) << "path mode does not move before a path";
    grid->setActive(true);
    t.frames(3);
    ASSERT_NE(g->currentPath(), nullptr);
    t.frames(400);
    EXPECT_NEAR(pos(g).x, -8, 0.3f);
}

TEST_F(GhostTest, ALockedTargetWithNoStopDistanceIsReachedExactlyAndUnlockingGivesTheCursorBack) {
    auto* g = makeGhost({-5, 2, -4});
    t.frames(1);
    cursorAt(5, 3);
    g->Astar = false;
    g->setTarget({-6, 3, 0});
    // Without the lock the next frame would make the cursor the target again, as the unlocking
    // below shows.
    g->isTargetLocked = true;
    // With no stop distance the ghost closes in to within 1e-3. Tests that leave the field alone
    // allow 0.2 or more.
    g->distArret = 0;
    t.frames(1500);
    EXPECT_NEAR(pos(g).x, -6, 1e-3);
    EXPECT_NEAR(pos(g).y, 3, 1e-3);
    g->isTargetLocked = false;
    t.frames(1);
    // Unlocking undoes both changes within one frame: the stop distance returns to 0.2 and the
    // target is again the cursor's position, z included.
    EXPECT_FLOAT_EQ(g->distArret, 0.2f);
    EXPECT_EQ(g->Target(), cursor->transform()->position());
    g->resetTarget();
    EXPECT_FLOAT_EQ(g->distArret, 0.2f);
}

TEST_F(GhostTest, AnIdleGhostBobsAndACarriedObjectBobsLess) {
    auto* g = makeGhost({-5, 2, -4});
    t.frames(1);
    cursorAt(-5, 2);
    t.frames(300);  // arrives, drifts to a stop
    // The swing in force goes on from where the last one stood: measured
    // from the second swing on.
    auto bob = [this](eng::Transform* tr) {
        t.frames(200);
        float lo = 1e9f, hi = -1e9f, step = 0;
        float y = tr->position().y;
        for (int i = 0; i < 400; ++i) {
            t.frames(1);
            const float ny = tr->position().y;
            step = std::max(step, std::fabs(ny - y));
            y = ny;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return std::tuple{lo, hi, step};
    };
    auto [lo, hi, step] = bob(g->transform());
    EXPECT_NEAR(hi - lo, 0.30f, 0.01f);
    EXPECT_NEAR(step, 0.0015f, 1e-5);

    auto* crate = t.world.createObject("crate");
    crate->transform()->setPosition(pos(g));
    auto* carried = crate->addComponent<PosessibleComponent>();
    possessor->carry(carried);
    const float ghostY = pos(g).y;
    auto [clo, chi, cstep] = bob(crate->transform());
    // The carried object swings a third as far as the ghost alone, 0.10 against 0.30.
    EXPECT_NEAR(chi - clo, 0.10f, 0.01f);
    EXPECT_NEAR(pos(g).y, ghostY, 1e-4) << "the object bobs instead of the ghost";

    // While the ghost may not move the object, the ghost bobs and the object stays.
    g->blockTranslate = true;
    const Vec3 at = crate->transform()->position();
    auto [glo, ghi, gstep] = bob(g->transform());
    EXPECT_GT(ghi - glo, 0.2f);
    EXPECT_EQ(crate->transform()->position(), at);
    (void)cstep;
    (void)gstep;
}

TEST_F(GhostTest, ACarriedObjectFollowsOnceItsPossessionAnimationHasEnded) {
    auto* g = makeGhost({-5, 2, -4});
    auto* crate = t.world.createObject("crate");
    crate->transform()->setPosition({-6, -2, 0});
    auto* carried = crate->addComponent<PosessibleComponent>();
    carried->animPossess = true;
    possessor->carry(carried);
    g->Astar = false;
    t.frames(1);
    // This point lies inside the wardrobe, which does not matter here because straight movement
    // avoids nothing.
    cursorAt(0, 2);
    t.frames(20);
    EXPECT_EQ(crate->transform()->position(), (Vec3{-6, -2, 0}));
    carried->animPossess = false;
    t.frames(20);
    // The whole vector is compared, so the object takes over the ghost's z of -4 as well, not just
    // x and y.
    EXPECT_EQ(crate->transform()->position(), pos(g));
    // No frame runs before the check, so TranslateSelf itself must move the object along with the
    // ghost.
    g->TranslateSelf(0, 1, 0);
    EXPECT_EQ(crate->transform()->position(), pos(g));
}

TEST_F(GhostTest, ADisabledGhostStaysButKeepsAPathReadyAndResumesAtOnce) {
    auto* g = makeGhost({-5, 2, -4});
    g->disableWandering = true;
    t.frames(1);
    cursorAt(-8, 2);
    t.frames(1);
    g->disabled = true;
    const Vec3 stop = pos(g);
    t.frames(20);
    // The exact comparison also rules out coasting on the earlier steps still held in the average.
    EXPECT_EQ(pos(g), stop);
    ASSERT_NE(g->currentPath(), nullptr);
    // The path ends at the cursor's new place, so requests go on while the ghost is disabled. That
    // is why one frame is enough to move it afterwards.
    EXPECT_NEAR(g->currentPath()->end.x, -8, 1e-4);
    g->disabled = false;
    t.frames(1);
    EXPECT_LT(pos(g).x, stop.x);

    // The possession animation pulls it anyway.
    g->disabled = true;
    g->Astar = false;
    const float x = pos(g).x;
    // Called directly with no frame in between, so the movement comes from this call alone, even
    // though disabled is set.
    g->ForceMovementToTarget();
    EXPECT_LT(pos(g).x, x);
}

TEST_F(GhostTest, LeavingRightSetsTheTargetAheadAndPushesWhereThePathEnds) {
    // The grid is 40 nodes of 0.5 wide, so it ends at x = 10. A target 5 units ahead of 9.9 is
    // already beyond it.
    auto* g = makeGhost({9.9f, 0, -4});
    g->disableWandering = true;
    t.frames(1);
    g->setDir(1);
    float x = pos(g).x;
    for (int i = 0; i < 10; ++i) {
        t.frames(1);
        // The expression comes down to x + 5, with x the position before this frame. The target
        // moves on with the ghost, so the ghost does not catch up with it.
        EXPECT_NEAR(g->Target().x, pos(g).x - (pos(g).x - x) + 5, 0.2f);
        EXPECT_TRUE(g->isTargetLocked);
        x = pos(g).x;
    }
    ASSERT_NE(g->currentPath(), nullptr);
    EXPECT_EQ(g->currentPath()->waypoints.size(), 1u) << "beyond the grid's edge the path is one node";
    const float before = pos(g).x;
    t.frames(1);
    // After ten frames the average is full, so the step is the whole 5 / 40 = 0.125.
    EXPECT_NEAR(pos(g).x - before, 0.125f, 0.01f);
    cursorAt(-5, 0);
    t.frames(20);
    EXPECT_GT(pos(g).x, before) << "no way back to the cursor";
}

TEST_F(GhostTest, LeavingWithAnObjectAimsPastTheNearestPointOfThePortal) {
    auto* g = makeGhost({6, 1, -4});
    t.frames(1);
    auto* portalObject = t.world.createObject("Right");
    portalObject->transform()->setPosition({9, 0, 0});
    auto* portal = portalObject->addComponent<PortalComponent>();
    // From the ghost at (6, 1) the first point is about 2.83 away and the second about 2.06. The
    // nearer one comes second, so simply taking the first entry would fail.
    for (Vec3 p : {Vec3{8, 3, 0}, Vec3{8, 1.5f, 0}}) {
        auto* point = t.world.createObject("point");
        point->transform()->setPosition(p);
        portal->targetTransitionTransforms.emplace_back(point->transform());
    }
    PortalComponent::currentlyActive = portal;
    auto* crate = t.world.createObject("crate")->addComponent<PosessibleComponent>();
    possessor->carry(crate);
    g->setDir(1);
    t.frames(1);
    // The nearest point (8, 1.5) plus 5 units to the right gives 13. With the list empty, the
    // portal's own place serves instead: 9 + 5 = 14.
    EXPECT_EQ(g->Target(), (Vec3{13, 1.5f, 0}));
    portal->targetTransitionTransforms.clear();
    t.frames(1);
    EXPECT_EQ(g->Target(), (Vec3{14, 0, 0}));
    // The active portal is static and would outlive this test. The checks above are EXPECTs, which
    // do not return early, so this line is reached even when one fails.
    PortalComponent::currentlyActive.reset();
}

TEST_F(GhostTest, LeavingInPlaceShrinksWithoutMoving) {
    auto* g = makeGhost({1, 1, -4});
    t.frames(1);
    g->setDir(5);
    const Vec3 at = pos(g);
    t.frames(10);
    EXPECT_EQ(pos(g), at);
    // Direction 5 multiplies x and y by 0.99 each frame, which leaves about 0.904 after ten
    // frames, while z keeps its size.
    EXPECT_NEAR(g->transform()->localScale().x, std::pow(0.99f, 10), 1e-5);
    EXPECT_NEAR(g->transform()->localScale().y, std::pow(0.99f, 10), 1e-5);
    EXPECT_FLOAT_EQ(g->transform()->localScale().z, 1);
}

TEST_F(GhostTest, TheRoomScalesTheGhostAndAtStartTheCursorWaitsTowardsTheMiddle) {
    // Set before the ghost's first frame, because the start is what applies the room's scale.
    t.find("_controller")->getComponent<LevelInfo>()->echelleGhost = 0.5f;
    auto* right = makeGhost({4, 1, -4});
    t.frames(1);
    EXPECT_EQ(right->transform()->localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    // Half of the ghost's x of 4, towards the room's middle at 0, with y taken from the ghost.
    EXPECT_NEAR(cursor->transform()->position().x, 2, 1e-4);
    EXPECT_NEAR(cursor->transform()->position().y, 1, 1e-4);
}

TEST_F(GhostTest, WithoutRoomSettingsTheGhostKeepsItsOwnSize) {
    eng::destroy(t.find("_controller"));
    // Runs a frame before the ghost is made, so that it starts in a room whose settings object is
    // already gone.
    t.frames(1);
    auto* g = makeGhost({-4, 1, -4});
    t.frames(1);
    EXPECT_EQ(g->transform()->localScale(), (Vec3{1, 1, 1}));
    EXPECT_NEAR(cursor->transform()->position().x, -2, 1e-4);
}

}  // namespace
