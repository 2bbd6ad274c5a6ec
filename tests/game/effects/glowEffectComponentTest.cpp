// The glow of a possessable object brightens as the ghost comes near.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "game/core/VelmorComponent.h"
#include "game/effects/glowEffectComponent.h"
#include "game/player/PosessibleComponent.h"
#include "tests/support/TestWorld.h"

namespace {

class GlowTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;
    eng::GameObject* ghost = nullptr;
    eng::GameObject* lantern = nullptr;
    eng::SpriteRenderer* glow = nullptr;

    // A possessable lantern at the origin with its glow child; the ghost
    // floats at z = -4, as in the rooms.
    void build(bool withIdentity = true, bool withGhost = true) {
        if (withGhost) makeGhost();
        lantern = tw.world.createObject("lantern");
        if (withIdentity) lantern->addComponent<VelmorComponent>()->ISPOS = true;
        lantern->addComponent<PosessibleComponent>();
        eng::GameObject* g = tw.world.createObject("Glow", lantern->transform());
        glow = g->addComponent<eng::SpriteRenderer>();
        glow->color = {0.9f, 0.8f, 0.3f, 0};
        g->addComponent<glowEffectComponent>();
    }
    void makeGhost() {
        ghost = tw.world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({0, 0, -4});
    }
    void ghostAt(float x, float y) { ghost->transform()->setPosition({x, y, -4}); }
    float alphaWithGhostAt(float x, float y) {
        ghostAt(x, y);
        tw.frames(1);
        return glow->color.a;
    }
};

TEST_F(GlowTest, TheGlowRisesAsTheGhostComesWithinTwoUnits) {
    build();
    struct Case {
        float x, y, alpha;
    };
    // From far to near and back: each step sets the alpha from scratch.
    for (const Case& c : {Case{3, 0, 0}, Case{2, 0, 0}, Case{0.6f, 0.8f, 0.3f}, Case{1, 0, 0.3f}, Case{0, 0.5f, 0.45f},
                          Case{0, 0, 0.6f}, Case{1.5f, 0, 0.15f}, Case{0, -2, 0}, Case{5, 5, 0}}) {
        EXPECT_NEAR(alphaWithGhostAt(c.x, c.y), c.alpha, 1e-5) << "ghost at " << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(glow->color.r, 0.9f) << "only the alpha changes";
        EXPECT_FLOAT_EQ(glow->color.b, 0.3f);
    }
}

TEST_F(GlowTest, AnObjectThatCannotBePossessedNeverGlows) {
    build();
    lantern->getComponent<PosessibleComponent>()->possesDisabled = true;
    EXPECT_FLOAT_EQ(alphaWithGhostAt(0.5f, 0), 0);
    lantern->getComponent<PosessibleComponent>()->possesDisabled = false;
    lantern->getComponent<VelmorComponent>()->ISPOS = false;
    EXPECT_FLOAT_EQ(alphaWithGhostAt(0.5f, 0), 0);
    // Made possessable again, it glows at once.
    lantern->getComponent<VelmorComponent>()->ISPOS = true;
    EXPECT_NEAR(alphaWithGhostAt(1, 0), 0.3f, 1e-6);
    // A glow turned full by someone else is left alone while the ghost is near.
    glow->color.a = 1;
    EXPECT_FLOAT_EQ(alphaWithGhostAt(1, 0), 1);
    EXPECT_FLOAT_EQ(alphaWithGhostAt(4, 0), 0);
}

TEST_F(GlowTest, WithoutTheParentsIdentityTheGlowIsLeftAlone) {
    build(/*withIdentity=*/false);
    glow->color.a = 0.7f;
    EXPECT_FLOAT_EQ(alphaWithGhostAt(0.5f, 0), 0.7f);
    EXPECT_FLOAT_EQ(alphaWithGhostAt(5, 0), 0.7f);
}

TEST_F(GlowTest, AGhostMadeAfterTheGlowStartedIsFound) {
    build(true, /*withGhost=*/false);
    tw.frames(2);
    EXPECT_FLOAT_EQ(glow->color.a, 0);
    makeGhost();
    EXPECT_NEAR(alphaWithGhostAt(1, 0), 0.3f, 1e-6);
}

}  // namespace
