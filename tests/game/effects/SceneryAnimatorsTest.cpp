// The scenery's fades and animators: a picture's fade in, a sprite's, the
// ferryman's fade, pulse and turning, the demon's fog, the breathing glow,
// the clouds' shared scroll, and the fog that stops on its enigma.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/SceneryAnimators.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::test::TestWorld;

// Makes an object with one coloured sprite, optionally under a parent. Callers keep the returned
// pointer and need no lookup, so several sprites may share a name.
eng::SpriteRenderer* spriteAt(TestWorld& tw, const char* name, eng::Color c, eng::Transform* parent = nullptr) {
    eng::GameObject* o = tw.world.createObject(name);
    if (parent) o->transform()->setParent(parent);
    auto* s = o->addComponent<eng::SpriteRenderer>();
    s->color = c;
    return s;
}

// Frames until `done` holds (at most `limit`), as seconds.
template <typename F>
double secondsUntil(TestWorld& tw, F done, int limit = 2000) {
    // The condition is tested before each frame, so one that already holds gives 0. Reaching the
    // limit returns the full time, 40 seconds at a step of 0.02, and the caller's comparison then
    // fails instead of the loop hanging.
    int n = 0;
    while (!done() && n < limit) {
        tw.frames(1);
        ++n;
    }
    return n * double(tw.dt());
}

TEST(ColorFadeAnimator, ClearFromTheStartThenFadesInToExactlyOpaqueAndIsClearAgainOnceGone) {
    TestWorld tw;
    eng::SpriteRenderer* s = spriteAt(tw, "door glow", {0.2f, 0.4f, 0.6f, 1});
    auto* f = tw.world.createObject("fader")->addComponent<ColorFadeAnimator>();
    f->ColorToFade = s;
    tw.frames(1);
    EXPECT_EQ(s->color, (eng::Color{0.2f, 0.4f, 0.6f, 0}));
    // Starting at 0.6 shows that the fade goes on from the present alpha. At one unit a second the
    // missing 0.4 takes 0.4 seconds; a fade from 0 would take a whole second.
    s->color.a = 0.6f;
    ASSERT_TRUE(f->call("FadeIn"));
    const double took = secondsUntil(tw, [&] { return s->color.a >= 1; });
    EXPECT_NEAR(took, 0.4, 0.03);
    tw.frames(2);
    EXPECT_EQ(s->color, (eng::Color{0.2f, 0.4f, 0.6f, 1})) << "exactly 1, the colour kept";
    // The fader sits on an object of its own, so the sprite outlives it and can show that the
    // fader clears its alpha on the way out.
    eng::destroy(f->gameObject());
    tw.frames(1);
    EXPECT_EQ(s->color.a, 0);
}

TEST(FadeInSprite, BlendsFromClearToWhiteInASecondThenSwitchesOff) {
    TestWorld tw;
    eng::SpriteRenderer* s = spriteAt(tw, "title", {0.5f, 0.5f, 0.5f, 1});
    auto* f = s->gameObject()->addComponent<FadeInSprite>();
    f->sprite = s;
    // The first frame replaces the sprite's grey with clear, so the blend does not depend on the
    // colour set beforehand.
    tw.frames(1);
    EXPECT_EQ(s->color, eng::Color::clear());
    tw.runFor(0.5f);
    EXPECT_NEAR(s->color.a, 0.5f, 0.03f);
    tw.runFor(0.6f);
    EXPECT_FALSE(f->enabled());
    // The component may switch off one step before the end. A step is 0.02 of a one-second blend,
    // hence the tolerance of 0.021.
    EXPECT_NEAR(s->color.a, 1, 0.021f) << "within a frame's step of white";
    EXPECT_NEAR(s->color.r, 1, 0.021f);
}

// A ferryman with five layers that all start at the same alpha. The three turning speeds differ,
// in degrees per frame, so each layer's angle can be told from the others.
struct Ferryman {
    TestWorld tw;
    eng::SpriteRenderer* z[5];
    FerrymanAnimation* f;
    explicit Ferryman(float startAlpha) {
        for (int i = 0; i < 5; ++i) z[i] = spriteAt(tw, "z", {1, 1, 1, startAlpha});
        f = tw.world.createObject("ferryman")->addComponent<FerrymanAnimation>();
        f->z0 = z[0], f->z1 = z[1], f->z2 = z[2], f->z3 = z[3], f->z4 = z[4];
        f->rotationSpeedZ0 = 1;
        f->rotationSpeedZ1 = 2;
        f->rotationSpeedZ2 = 3;
    }
    // The turning is clockwise, so the angle falls and is read back wrapped into a full circle: a
    // turn of -300 degrees reads as 60.
    float turned(int i) { return z[i]->transform()->localEulerAngles().z; }
};

TEST(FerrymanAnimation, FadesInWithItsMiddleLayerAtHalfThenPulsesTheFourthForEverTurningThroughout) {
    Ferryman m(0);
    const double fade = secondsUntil(m.tw, [&] { return m.f->init; });
    EXPECT_NEAR(fade, 1.0, 0.05);
    EXPECT_EQ(m.z[0]->color.a, 1);
    EXPECT_EQ(m.z[4]->color.a, 1);
    EXPECT_NEAR(m.z[1]->color.a, 0.5f, 0.03f) << "z1 stops at about half";
    // Each half of the pulse about two seconds, each reaching its end exactly.
    const double dim = secondsUntil(m.tw, [&] { return !m.f->BlinkZ3; });
    EXPECT_NEAR(dim, 2.0, 0.05);
    EXPECT_EQ(m.z[3]->color.a, 0.75f);
    const double bright = secondsUntil(m.tw, [&] { return m.f->BlinkZ3; });
    EXPECT_NEAR(bright, 2.0, 0.05);
    EXPECT_EQ(m.z[3]->color.a, 1);
    // A fixed angle each frame: 251 frames so far.
    const int frames = int(std::lround((fade + dim + bright) / 0.02));
    // The angle is negated to count clockwise, and 3600 keeps it positive for fmod. After 251
    // frames at 1 degree it reads 109, and -109 + 3600 = 3491 leaves 251. At 3 degrees, 753 leaves
    // 33 on both sides.
    EXPECT_NEAR(std::fmod(-m.turned(0) + 3600, 360), std::fmod(frames * 1.0, 360), 0.5);
    EXPECT_NEAR(std::fmod(-m.turned(2) + 3600, 360), std::fmod(frames * 3.0, 360), 1.5);
}

TEST(FerrymanAnimation, OneThatStartsOpaqueNeitherFadesNorPulsesAndOnlyTurns) {
    // Layers that are opaque from the start leave nothing to fade, so init is never set, and the
    // pulse, which follows the fade, does not begin. The turning does not wait for either: 150
    // frames at 2 degrees make 300.
    Ferryman m(1);
    m.z[3]->color.a = 1;
    m.tw.frames(150);
    EXPECT_FALSE(m.f->init);
    EXPECT_EQ(m.z[3]->color.a, 1);
    EXPECT_EQ(m.z[1]->color.a, 1);
    EXPECT_NEAR(m.turned(1), -300 + 360, 0.5);
}

TEST(FogMalphasBehaviour, ThickensAFifthASecondUpToTheLevelItIsGiven) {
    TestWorld tw;
    eng::GameObject* fog = tw.world.createObject("fog");
    eng::SpriteRenderer* a = spriteAt(tw, "a", {0.3f, 0.3f, 0.4f, 0}, fog->transform());
    // The second sprite hangs under the first, not directly under the fog, so finding two sprites
    // shows that the search goes down through all levels.
    eng::SpriteRenderer* b = spriteAt(tw, "b", {0.3f, 0.3f, 0.4f, 0}, a->transform());
    auto* f = tw.world.createObject("malphas")->addComponent<FogMalphasBehaviour>();
    f->fog = fog;
    tw.frames(30);
    EXPECT_EQ(a->color.a, 0) << "no level given, nothing happens";
    ASSERT_EQ(f->sprites.size(), 2u);
    ASSERT_TRUE(f->call("setAlphaFog", eng::Value(0.5f)));
    const double took = secondsUntil(tw, [&] { return a->color.a >= 0.5f - 1e-4f; });
    // From 0 to 0.5 at 0.2 a second is 2.5 seconds. The small margin in the condition allows for
    // rounding in the many added steps.
    EXPECT_NEAR(took, 2.5, 0.05);
    tw.runFor(2);
    // One frame adds 0.2 * 0.02 = 0.004, so the level may be missed by at most one step.
    EXPECT_NEAR(a->color.a, 0.5f, 0.0041f) << "and stops there";
    EXPECT_EQ(b->color.a, a->color.a);
    EXPECT_EQ(b->color.r, 0.3f);
}

TEST(GlowScaleEffect, TheFirstTargetStretchesXAndYApartEveryLaterOneKeepsThemEqualAroundTheStartingX) {
    // The targets are random, so the limits are checked for several seeds, each fixed so that a
    // failure can be repeated.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        TestWorld tw;
        eng::Random::seed(seed);
        eng::GameObject* o = tw.world.createObject("glow");
        o->transform()->setLocalScale({2, 1, 1});
        auto* g = o->addComponent<GlowScaleEffect>();
        g->RandRange = 0.1f;
        g->timeDeform = 0.5f;
        tw.frames(1);
        // The range is a share of the starting scale: 0.1 around x = 2 gives 1.8 to 2.2, and
        // around y = 1 gives 0.9 to 1.1. Later targets use the x limits for both axes.
        EXPECT_GE(g->ScaleDeform.x, 1.8f);
        EXPECT_LE(g->ScaleDeform.x, 2.2f);
        EXPECT_GE(g->ScaleDeform.y, 0.9f);
        EXPECT_LE(g->ScaleDeform.y, 1.1f);
        for (int k = 0; k < 4; ++k) {
            const eng::Vec3 target = g->ScaleDeform;
            // 0.52 seconds are 26 frames, one more than the 25 of a deformation: enough to reach
            // the target and choose the next one, but not to reach that too.
            tw.runFor(0.52f);
            EXPECT_EQ(g->originScale, target) << "reached, then the next one";
            EXPECT_EQ(g->ScaleDeform.x, g->ScaleDeform.y);
            EXPECT_GE(g->ScaleDeform.x, 1.8f);
            EXPECT_LE(g->ScaleDeform.x, 2.2f);
            EXPECT_EQ(g->ScaleDeform.z, 1);
        }
    }
    // A deformation of no length jumps to its target instead of dividing by zero.
    TestWorld tw;
    eng::GameObject* o = tw.world.createObject("glow");
    auto* g = o->addComponent<GlowScaleEffect>();
    g->RandRange = 0.1f;
    tw.frames(3);
    EXPECT_TRUE(std::isfinite(o->transform()->localScale().x));
    EXPECT_TRUE(std::isfinite(o->transform()->localScale().y));
}

TEST(CloudMoveComponent, EveryEnabledCloudMovesTheOneSharedOffsetAndAllShowIt) {
    TestWorld tw;
    // The offset is static and outlives every world, so it is zeroed before the test and again at
    // its end.
    Velmor::CloudMoveComponent::uvOffset = {0, 0};
    eng::SpriteRenderer* a = spriteAt(tw, "cloudA", eng::Color::white());
    eng::SpriteRenderer* b = spriteAt(tw, "cloudB", eng::Color::white());
    a->gameObject()->addComponent<Velmor::CloudMoveComponent>();
    b->gameObject()->addComponent<Velmor::CloudMoveComponent>();
    tw.runFor(1);
    // Each cloud moves the offset by -0.01 a second, and two of them make -0.02.
    EXPECT_NEAR(Velmor::CloudMoveComponent::uvOffset.x, -0.02f, 1e-5f);
    EXPECT_EQ(Velmor::CloudMoveComponent::uvOffset.y, 0);
    // Each shows the offset as its own step left it: within a step of the others.
    EXPECT_NEAR(a->textureOffset.x, b->textureOffset.x, 0.01f * 0.02f + 1e-6f);
    EXPECT_NEAR(b->textureOffset.x, -0.02f, 1e-5f);
    // A disabled renderer keeps its picture where it was; the offset moves on.
    b->setEnabled(false);
    tw.runFor(1);
    // Only the renderer is off; the cloud's component still adds its share. Without it the offset
    // would have reached just -0.03.
    EXPECT_NEAR(Velmor::CloudMoveComponent::uvOffset.x, -0.04f, 1e-5f);
    EXPECT_NEAR(b->textureOffset.x, -0.02f, 1e-5f);
    Velmor::CloudMoveComponent::uvOffset = {0, 0};
}

class FogStoppedByItsEnigma : public enigmatest::EnigmaWorld {
protected:
    eng::ParticleSystem* ps = nullptr;
    eng::SpriteRenderer* front = nullptr;
    Velmor::stopEmissionWhenEnigmaOk* stopper = nullptr;

    // Not part of a SetUp, because the order matters: a test marks the enigma solved before this
    // call for a room entered solved, or after it for one solved while the player is there.
    void place() {
        eng::GameObject* fog = t.world.createObject("fog");
        ps = fog->addComponent<eng::ParticleSystem>();
        ps->rateOverTime = 50;
        ps->startLifetime = 3;
        front = spriteAt(t, "fogFront", {0.8f, 0.8f, 0.9f, 1});
        stopper = fog->addComponent<Velmor::stopEmissionWhenEnigmaOk>();
        stopper->system = ps;
        stopper->enigma = "05_13_R-ruines_E31";
        stopper->fogForeground = front;
    }
};

TEST_F(FogStoppedByItsEnigma, ARoomEnteredSolvedHasNoFogFromItsFirstFrame) {
    save().UpdateEnigma("05_13_R-ruines_E31");
    place();
    // A Ref turns empty when its object is destroyed, so it can be asked again after the fog is
    // gone, where a plain pointer would dangle.
    eng::Ref<eng::GameObject> fog = ps->gameObject();
    t.frames(1);
    EXPECT_FALSE(fog && fog->activeInHierarchy()) << "not drawn in the first frame";
    EXPECT_EQ(front->color, eng::Color::clear());
    t.frames(1);
    EXPECT_FALSE(fog);
}

TEST_F(FogStoppedByItsEnigma, OnceSolvedTheEmissionStopsTheFogRunsOutFasterAndTheForegroundFades) {
    place();
    t.runFor(2);
    const int live = ps->particleCount();
    // Two seconds at 50 a second make about 100 particles, none of them yet at the end of its 3
    // seconds, so 50 leaves ample room.
    ASSERT_GT(live, 50);
    EXPECT_TRUE(ps->loop);
    save().UpdateEnigma("05_13_R-ruines_E31");
    t.frames(1);
    EXPECT_FALSE(ps->loop);
    EXPECT_EQ(ps->rateOverTime, 0);
    EXPECT_TRUE(stopper->fade);
    // The oldest were born 2 s ago with 3 s to live: a second left becomes
    // two thirds of one; the youngest, 3 s left, go within 2 s.
    t.runFor(0.75f);
    EXPECT_LT(ps->particleCount(), live);
    // The foreground loses one unit of alpha a second. One frame and 0.75 seconds after the solve
    // about 0.24 is left, which takes the last quarter of a second to vanish; the component then
    // switches itself off.
    EXPECT_NEAR(front->color.a, 0.24f, 0.03f);
    const double left = secondsUntil(t, [&] { return !stopper->enabled(); });
    EXPECT_NEAR(left, 0.25, 0.05) << "the foreground gone a second after the solve";
    EXPECT_EQ(front->color.a, 0);
    // This brings the time since the solve to about 2.3 seconds, past the 2 that the youngest
    // particles need at the faster rate.
    t.runFor(1.3f);
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
