// Cloth: a grid hung from its top row, falling and pulled back to its
// lengths, pushed out of spheres, swayed by a random pull, drawn as a mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Cloth.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/TestWorld.h"

namespace {

struct ClothTest : ::testing::Test {
    eng::test::TestWorld tw;
    eng::Cloth* cloth = nullptr;
    eng::MeshRenderer* renderer = nullptr;

    // A 2 x 2 cloth of 5 x 5 points hung at (3, 1).
    void SetUp() override {
        eng::GameObject* go = tw.world.createObject("curtain");
        go->setActive(false);
        go->transform()->setPosition({3, 1, 0});
        renderer = go->addComponent<eng::MeshRenderer>();
        cloth = go->addComponent<eng::Cloth>();
        cloth->columns = cloth->rows = 5;
        cloth->width = cloth->height = 2;
        go->setActive(true);
    }
};

TEST_F(ClothTest, ItHangsFromItsTopRowAndKeepsItsLengths) {
    EXPECT_EQ(cloth->pointCount(), 25);
    EXPECT_EQ(renderer->mesh.vertices.size(), 25u);
    EXPECT_EQ(renderer->mesh.triangles.size(), size_t(4 * 4 * 6));
    EXPECT_EQ(renderer->mesh.problem(), "");
    // Pulled sideways for a while: the top row stays, the rest swings out
    // and comes to hang nearly at its lengths.
    cloth->externalAcceleration = {6, -9.81f, 0};
    tw.runFor(3);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(cloth->point(c, 0), (eng::Vec3{-1 + 0.5f * float(c), 0, 0}));
    const eng::Vec3 low = cloth->point(2, 4);
    EXPECT_GT(low.x, 0.3f) << "swung out with the pull";
    for (int r = 1; r < 5; ++r) {
        const float link = (cloth->point(2, r) - cloth->point(2, r - 1)).length();
        EXPECT_NEAR(link, 0.5f, 0.05f) << "row " << r;
    }
    EXPECT_EQ(renderer->mesh.vertices[24], cloth->point(4, 4)) << "the mesh follows the grid";
}

TEST_F(ClothTest, SpheresPushItAsideAndTheRandomPullSwaysIt) {
    tw.runFor(1);
    const eng::Vec3 rest = cloth->point(2, 3);
    eng::GameObject* ball = tw.world.createObject("ball");
    // Just left of the middle of the cloth, in world units.
    ball->transform()->setPosition({3 + rest.x - 0.1f, 1 + rest.y, -4});
    auto* sphere = ball->addComponent<eng::SphereCollider>();
    sphere->radius = 0.4f;
    cloth->sphereColliders = {{sphere, nullptr}};
    tw.runFor(0.5f);
    const eng::Vec3 pushed = cloth->point(2, 3);
    const float dx = pushed.x - (rest.x - 0.1f), dy = pushed.y - rest.y;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 0.4f - 0.02f) << "out of the sphere, whatever its depth";

    cloth->sphereColliders.clear();
    cloth->reset();
    tw.runFor(1);
    const float still = cloth->point(4, 4).x;
    cloth->randomAcceleration = {30, 0, 0};
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        tw.frames(1);
        widest = std::max(widest, std::abs(cloth->point(4, 4).x - still));
    }
    EXPECT_GT(widest, 0.01f) << "it sways";
}

}  // namespace
