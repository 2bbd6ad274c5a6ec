/*
 * Loads a small scene and checks the two parallel lists LevelInfo fills: the objects tagged Portal
 * and the bounds of their box colliders. Index i in one list belongs to index i in the other, so a
 * portal without a box still needs an entry.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/core/LevelInfo.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(LevelInfo, ListsThePortalsWithTheBoundsOfTheirBoxesAlsoWhenSwitchedOff) {
    eng::test::TestWorld t;
    eng::PhysicsSystem physics{t.world};
    // The tag alone decides what is listed: Door has a box but no tag and is left out, while Sign
    // has the tag but no box and is counted, which makes three.
    ASSERT_EQ(t.load(R"({"objects": [
        {"name": "_controller", "components": [{"type": "LevelInfo", "echelleGhost": 0.7, "noFog": true}]},
        {"name": "Left", "tag": "Portal", "position": [-9, 1, 0], "components": [{"type": "BoxCollider2D", "size": [2, 4]}]},
        {"name": "Top", "tag": "Portal", "position": [0, 6, 0],
         "components": [{"type": "BoxCollider2D", "size": [6, 1], "enabled": false}]},
        {"name": "Sign", "tag": "Portal", "position": [3, 3, 0]},
        {"name": "Door", "position": [5, 0, 0], "components": [{"type": "BoxCollider2D"}]}
    ]})"), 0);
    t.frames(1);
    auto* info = t.find("_controller")->getComponent<LevelInfo>();
    EXPECT_FLOAT_EQ(info->echelleGhost, 0.7f);
    EXPECT_TRUE(info->noFog);
    ASSERT_EQ(info->Portals.size(), 3u);
    ASSERT_EQ(info->boundy.size(), 3u) << "one entry per portal, in the same order";
    EXPECT_EQ(info->Portals[0]->name(), "Left");
    EXPECT_EQ(info->Portals[1]->name(), "Top");

    auto near = [](eng::Vec3 a, eng::Vec3 b) { return (a - b).length() < 1e-4f; };
    // Extents are half the size, so the 2 x 4 box at (-9, 1) gives (1, 2).
    EXPECT_TRUE(near(info->boundy[0].center, {-9, 1, 0}));
    EXPECT_TRUE(near(info->boundy[0].extents, {1, 2, 0}));
    EXPECT_TRUE(near(info->boundy[1].center, {0, 6, 0}));
    EXPECT_TRUE(near(info->boundy[1].extents, {3, 0.5f, 0}));
    EXPECT_FALSE(t.find("Top")->getComponent<eng::BoxCollider2D>()->enabled()) << "switched off again after the reading";
    EXPECT_TRUE(near(info->boundy[2].extents, {0, 0, 0})) << "a portal without a box has empty bounds";
}

}  // namespace
