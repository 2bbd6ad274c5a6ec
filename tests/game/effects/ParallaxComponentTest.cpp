// A parallax layer moved by the scroll steps, along its own axes.
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"
#include "game/effects/ParticleSplashController.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(ParallaxComponentTest, EachStepMovesTheLayerByItsFactors) {
    eng::test::TestWorld tw;
    eng::GameObject* go = tw.world.createObject("hills");
    go->transform()->setPosition({1, 2, 3});
    auto* p = go->addComponent<ParallaxComponent>();
    p->speed = 1;
    p->altHorizontale = 0.5f;
    p->altVerticale = 1;
    p->move(0.2f, 0);
    EXPECT_NEAR(go->transform()->position().x, 1.1f, 1e-6);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 2);
    EXPECT_FLOAT_EQ(go->transform()->position().z, 3);

    p->speed = 2;
    p->move(-0.1f, 0.3f);
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 1e-6);
    EXPECT_NEAR(go->transform()->position().y, 2.6f, 1e-6);

    // A layer turned a quarter moves along its own axes.
    go->transform()->setRotation(eng::Quat::euler(0, 0, 90));
    p->move(0.2f, 0);
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 1e-5);
    EXPECT_NEAR(go->transform()->position().y, 2.8f, 1e-5);
}

}  // namespace
