// Curtains: the ghost's sphere pushes the cloth only once it has settled,
// the cloth is sorted among the 2D layers, and it sways harder with the
// number of its enigmas solved.
#include <gtest/gtest.h>

#include "engine/render/Cloth.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Transform.h"
#include "game/effects/clothComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

struct ClothTest : leveltest::LevelWorld {
    eng::GameObject* ghost = nullptr;
    eng::Cloth* cloth = nullptr;

    void SetUp() override {
        LevelWorld::SetUp();
        ghost = t.world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({5, 5, -4});
    }
    void curtain(const std::string& extra) {
        ASSERT_EQ(t.load(R"({"objects": [
            {"name": "sphere", "position": [0, 0, 3], "components": [{"type": "SphereCollider", "radius": 0.3}]},
            {"name": "curtain", "components": [
                {"type": "MeshRenderer"},
                {"type": "Cloth", "columns": 4, "rows": 6, "width": 1, "height": 2,
                 "sphereColliders": [{"first": "sphere"}]},
                {"type": "clothComponent", "sortingLayerName": "Foreground", "sortingOrder": 3,
                 "sphereGhostie": "sphere"})" + extra + "]}]}"),
                  0);
        cloth = t.find("curtain")->getComponent<eng::Cloth>();
    }
};

TEST_F(ClothTest, TheGhostsSpherePushesTheClothOnlyAfterATenthOfASecond) {
    curtain("");
    eng::GameObject* sphere = t.find("sphere");
    EXPECT_EQ(sphere->transform()->parent(), ghost->transform());
    // On the ghost in x and y, at the depth it had.
    EXPECT_EQ(sphere->transform()->position(), (eng::Vec3{5, 5, 3}));
    EXPECT_EQ(t.find("curtain")->getComponent<eng::MeshRenderer>()->sortingLayerName(), "Foreground");
    EXPECT_EQ(t.find("curtain")->getComponent<eng::MeshRenderer>()->sortingOrder, 3);
    // The ghost floats onto the middle of the cloth at once.
    const eng::Vec3 mid = cloth->point(1, 3);
    ghost->transform()->setPosition({mid.x + 0.05f, mid.y, -4});
    t.frames(4);
    EXPECT_TRUE(cloth->sphereColliders.empty());
    EXPECT_NEAR(cloth->point(1, 3).x, mid.x, 0.02f) << "not pushed while it settles";
    t.frames(2);
    ASSERT_EQ(cloth->sphereColliders.size(), 1u);
    t.frames(2);
    EXPECT_LT(cloth->point(1, 3).x, mid.x - 0.15f) << "pushed once its colliders are back";
}

TEST_F(ClothTest, TheSwayFollowsHowManyOfItsEnigmasAreSolved) {
    GameSingleton* gs = startGame(true);
    curtain(R"(, {"type": "ClothAccelerationManager", "accelerations": [[1, 0, 0], [2, 0, 0]],
                 "enigmas": ["E1", "E2", "E3"]})");
    struct Case {
        const char* solve;  // solved now, on top of the cases before
        float x;
    };
    const Case cases[] = {{nullptr, 0}, {"E1", 1}, {"E3", 2}, {"other", 2}, {"E2", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solve ? c.solve : "none");
        if (c.solve) gs->GameDataManager()->UpdateEnigma(c.solve);
        t.frames(1);
        EXPECT_FLOAT_EQ(cloth->randomAcceleration.x, c.x);
    }
}

}  // namespace

namespace {

TEST(testMeshTest, TheFirstVerticesWobbleTenStepsEachWay) {
    eng::test::TestWorld tw;
    eng::GameObject* go = tw.world.createObject("mesh");
    auto* r = go->addComponent<eng::MeshRenderer>();
    r->mesh.vertices.assign(8, eng::Vec3{});
    auto* wobble = go->addComponent<testMesh>();
    tw.frames(11);
    // 8 / 3.9: the vertices 0 to 2 move, the others stay.
    EXPECT_NEAR(r->mesh.vertices[2].x, 1.1f, 1e-4);
    EXPECT_NEAR(r->mesh.vertices[2].z, 1.1f, 1e-4);
    EXPECT_EQ(r->mesh.vertices[3], (eng::Vec3{}));
    EXPECT_FALSE(wobble->goLeft);
    tw.frames(22);
    EXPECT_EQ(wobble->j, -11);
    EXPECT_TRUE(wobble->goLeft);
}

}  // namespace
