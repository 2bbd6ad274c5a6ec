// The light animators: fades, spinning lights, candles, electric lights,
// lightning, shadows and the flare's sorting.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/render/SortingLayers.h"
#include "game/effects/LightAnimators.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::test::TestWorld;

// Makes an object with a light on it, at the origin unless told otherwise. The world owns both, so
// the pointer is good only while that object lives.
eng::Light2D* lightAt(TestWorld& tw, const char* name, float intensity, eng::Vec3 pos = {}) {
    eng::GameObject* o = tw.world.createObject(name);
    o->transform()->setPosition(pos);
    auto* l = o->addComponent<eng::Light2D>();
    l->intensity = intensity;
    return l;
}

TEST(MoonlightFades, ALevelAboveIsTakenAtOnceBelowItFallsToExactlyIt) {
    struct Case {
        float from, to;
        double seconds;  // how long the fade lasts
    };
    // Going up from 0.2 to 0.5 takes a single frame of 0.02 s. Going down from 1.1 to 0.5 takes
    // 3.6 s, or 180 frames, which is a sixth of a unit per second.
    for (const Case& c : {Case{0.2f, 0.5f, 0.02}, Case{1.1f, 0.5f, 3.6}}) {
        TestWorld tw;
        eng::Light2D* l = lightAt(tw, "moon", c.from);
        auto* a = tw.world.createObject("anim")->addComponent<AnimatorLightController>();
        a->moonlight = {l};
        tw.frames(1);
        // The starting levels are recorded in the first frame, and resetLight goes back to them.
        // Changing the light before that frame would make the changed level the one to return to.
        ASSERT_EQ(a->lightValue, std::vector<float>{c.from});
        a->changeLightIntensity(c.to);
        int n = 0;
        // The comparison is exact on purpose: a fade must land on its target and not just near it.
        // The limit of 1000 frames ends the loop when it never does.
        while (l->intensity != c.to && n < 1000) {
            tw.frames(1);
            ++n;
        }
        EXPECT_EQ(l->intensity, c.to) << c.from;
        EXPECT_NEAR(n * 0.02, c.seconds, 0.05) << c.from;
        // And back to where it started.
        a->resetLight();
        // Four seconds are more than the 3.6 s of the longer fade, whichever way the light has to
        // go back.
        tw.runFor(4);
        EXPECT_EQ(l->intensity, c.from);
    }
}

// The two lights start at 0 and 1.5 and must both stop at 2, so the rise is capped for each light
// on its own.
TEST(SpinningLights, TheyRiseAndSpinAndTheFirstToGoDarkStopsTheSpinningOfAll) {
    TestWorld tw;
    eng::Light2D* a = lightAt(tw, "spotA", 0);
    eng::Light2D* b = lightAt(tw, "spotB", 1.5f);
    auto* m = tw.world.createObject("malphas")->addComponent<AnimatorMalphasLight>();
    m->spotLights = {a, b};
    tw.frames(1);
    m->startSpinning();
    tw.runFor(2.5f);
    EXPECT_EQ(a->intensity, 2);
    EXPECT_EQ(b->intensity, 2);
    EXPECT_NE(b->transform()->localRotation().w, 1) << "turned about its vertical axis";
    // References that empty when their object is destroyed. The raw pointers a and b would not
    // show that, and must not be used once their object is gone.
    eng::Ref<eng::GameObject> ga = a->gameObject(), gb = b->gameObject();
    // With b at 0.5 and a at 2, b fades out within the 0.7 s while a is still alive. That leaves
    // time to read a's rotation and see that it no longer changes.
    b->intensity = 0.5f;  // b goes dark first
    m->StopSpinning();
    tw.runFor(0.7f);
    EXPECT_FALSE(gb) << "a faded light's object goes";
    EXPECT_TRUE(m->isDestroying);
    EXPECT_TRUE(m->coroutinesSpinning.empty());
    const eng::Quat still = a->transform()->localRotation();
    tw.frames(3);
    EXPECT_EQ(a->transform()->localRotation().y, still.y) << "no more spinning";
    tw.runFor(2);
    EXPECT_FALSE(ga);
}

// The fields are set before the first frame, in which the component looks for its light. The
// random seed makes the flicker the same in each run.
TEST(Candle, AFadeInRisesByTheStepTimeThenFlickersBetweenTheTroughAndRandomPeaks) {
    TestWorld tw;
    eng::Random::seed(7);
    eng::Light2D* l = lightAt(tw, "candle", 0.8f);
    auto* c = l->gameObject()->addComponent<CanddleComponent>();
    c->limitBas = 0.7f;
    c->limitHaut = 1;
    c->pas = 0.05f;
    c->minIntens = 0.4f;
    c->fadeIn = true;
    tw.frames(1);
    ASSERT_TRUE(c->canddleLight);
    EXPECT_FALSE(c->halo) << "no flame, no halo";
    // 0 to 1 by 0.02 a step: 50 steps, the 51st ends the fade.
    tw.frames(49);
    // With the starting frame this makes 50, so the fade must still be on. Three more pass the
    // 51st, and the light may be at most about one step of 0.02 away from 1.
    EXPECT_TRUE(c->fadeIn);
    tw.frames(3);
    EXPECT_FALSE(c->fadeIn);
    EXPECT_NEAR(l->intensity, 1, 0.021);
    // Both start outside the possible range, so the first reading replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 400; ++i) {
        tw.frames(1);
        lo = std::min(lo, l->intensity);
        hi = std::max(hi, l->intensity);
    }
    // The allowance of 0.051 is one step of pas, 0.05, plus rounding, as a step may carry the
    // light a little past its limit. The random peak itself must stay between limitBas and
    // limitHaut.
    EXPECT_NEAR(lo, 0.4f, 0.051f) << "falls to the trough";
    EXPECT_LE(hi, 1 + 0.051f);
    EXPECT_GE(c->limitRand, 0.7f);
    EXPECT_LE(c->limitRand, 1);
}

// The lamp stands at the origin and reacts within 2 units, so the ghost is out of reach at 10 and
// within reach at 1.
TEST(ElectricLights, OneSpellOfBlinkingWhenTheGhostComesNearThenLitUntilItLeaves) {
    TestWorld tw;
    eng::Random::seed(3);
    eng::GameObject* ghost = tw.world.createObject("ghostie");
    ghost->setTag("Player");
    ghost->transform()->setPosition({10, 0, 0});
    eng::GameObject* lamp = tw.world.createObject("lamp");
    auto* e = lamp->addComponent<ElectricLightComponent>();
    e->blinkDuration = 0.1f;
    e->maxTimerBlink = 1;
    e->distanceInteractGhost = 2;
    eng::GameObject* bulb = tw.world.createObject("bulb");
    bulb->transform()->setParent(lamp->transform());
    auto* l = bulb->addComponent<eng::Light2D>();
    l->intensity = 0.8f;
    tw.frames(1);
    // The light sits on a child object, so this shows that the lamp gathers lights from below
    // itself. The child has to be attached before the first frame for that.
    ASSERT_EQ(e->lights.size(), 1u);
    tw.runFor(3);
    EXPECT_FALSE(e->noLight) << "far away, never blinks";
    EXPECT_EQ(l->intensity, 0.8f);

    ghost->transform()->setPosition({1, 0, 0});
    // 200 frames are 4 s, well beyond the longest spell of 1 s, so the blinking has to be over by
    // the end. Four toggles mean the light went out and came back at least twice.
    int toggles = 0;
    bool was = false;
    for (int i = 0; i < 200; ++i) {
        tw.frames(1);
        if (e->noLight != was) ++toggles;
        was = e->noLight;
        EXPECT_TRUE(l->intensity == 0 || l->intensity == 0.8f);
    }
    EXPECT_GE(toggles, 4) << "blinks for a spell";
    EXPECT_FALSE(e->noLight) << "then stays lit while the ghost stays";
    EXPECT_EQ(l->intensity, 0.8f);
    // The timer stays past the length drawn for the spell, which keeps the lamp from blinking
    // again while the ghost remains. Only the ghost's leaving sets it back to 0, and that allows a
    // new spell.
    EXPECT_GE(e->timerBlink, e->actualTimerBlink);
    // Away and back: a new spell.
    ghost->transform()->setPosition({10, 0, 0});
    tw.frames(1);
    EXPECT_EQ(e->timerBlink, 0);
}

TEST(Lightning, AFaintFlashAShortGapABrightFlashThenAFadeOfAFixedStepAFrame) {
    TestWorld tw;
    eng::GameObject* o = tw.world.createObject("sky");
    auto* s = o->addComponent<eng::SpriteRenderer>();
    s->color = {1, 1, 1, 0};
    auto* f = o->addComponent<LightningEffect>();
    tw.frames(1);
    // The wait is a whole number from 2 to 19. Moving the timer just past it spares the test up to
    // 19 s of frames.
    EXPECT_GE(f->NextLightning, 2);
    EXPECT_LE(f->NextLightning, 19);
    EXPECT_EQ(f->NextLightning, std::floor(f->NextLightning));
    f->timerLight = f->NextLightning + 0.01f;
    tw.frames(1);
    EXPECT_FLOAT_EQ(s->color.a, 0.3f);
    EXPECT_TRUE(f->secondLight);
    // After the faint flash NextLightning holds the short gap before the second one, not the long
    // wait. secondLight tells the two uses apart.
    EXPECT_GE(f->NextLightning, 0.05f);
    EXPECT_LE(f->NextLightning, 0.1f);
    tw.frames(1);
    // From 0.3 to 0.25 in one frame: the fade takes 0.05 off the alpha each frame.
    EXPECT_FLOAT_EQ(s->color.a, 0.25f);
    // The gap is at most 0.1 s, about five frames, so 20 frames are plenty. The counter keeps the
    // loop from running for good if the bright flash never comes.
    int n = 0;
    while (s->color.a < 0.8f && n++ < 20) tw.frames(1);
    EXPECT_FLOAT_EQ(s->color.a, 0.8f);
    EXPECT_FALSE(f->secondLight);
    EXPECT_GE(f->NextLightning, 2);
}

TEST(Shadow, ItScalesAndMovesWithItsLightVanishesInTheDarkAndSkipsADivisorOfZero) {
    TestWorld tw;
    eng::Light2D* l = lightAt(tw, "torch", 1, {0, 0, 0});
    eng::GameObject* sh = tw.world.createObject("shadow");
    sh->transform()->setPosition({2, 1, 0});
    auto* c = sh->addComponent<ShadowComponent>();
    c->lightObject = l->gameObject();
    c->altHorizontale = 2;
    c->coefOmbre = 1;
    tw.frames(1);
    // The distance from the light at (0, 0) to the shadow at (2, 1), about 2.236. The scale grows
    // by each side's share of it: 1 + 2 / 2.236 is about 1.894 across and 1 + 1 / 2.236 about
    // 1.447 up.
    const float m = std::sqrt(5.0f);
    EXPECT_NEAR(sh->transform()->localScale().x, 1 + 2 / m, 1e-4);
    EXPECT_NEAR(sh->transform()->localScale().y, 1 + 1 / m, 1e-4);
    EXPECT_NEAR(sh->transform()->position().x, 4, 1e-4) << "pushed away from the light on its left";
    // A dark light shrinks the shadow to nothing, and the object stays. That is why it can come
    // back as soon as the light does.
    l->intensity = 0;
    tw.frames(1);
    EXPECT_EQ(sh->transform()->localScale().x, 0);
    EXPECT_EQ(sh->transform()->localScale().y, 0);
    // The height of 3 is a deliberate disturbance. The component keeps the height it had at the
    // start, 1, and puts the shadow back there.
    sh->transform()->setPosition({2, 3, 0});
    l->intensity = 0.5f;
    tw.frames(1);
    EXPECT_GT(sh->transform()->localScale().x, 1);
    EXPECT_EQ(sh->transform()->position().y, 1) << "back at its first height";
    // A divisor of 0 leaves it as it stands, with a log line.
    const eng::Vec3 before = sh->transform()->localScale();
    // Two frames with a zero divisor: the scale must neither change nor turn into an infinite
    // value, in the first or in the next.
    c->coefOmbre = 0;
    tw.frames(2);
    EXPECT_EQ(sh->transform()->localScale().x, before.x);
    EXPECT_TRUE(tw.log.contains("coefOmbre is 0"));
}

TEST(Flare, TheLayerIdSetLastDecides) {
    TestWorld tw;
    eng::GameObject* o = tw.world.createObject("flare");
    auto* r = o->addComponent<eng::SpriteRenderer>();
    auto* f = o->addComponent<flare2DComponent>();
    // The name and the id ask for different layers. The id is applied after the name, so id 0 wins
    // and the name has no effect here.
    f->sortingLayerName = "Foreground";
    f->sortingLayerID = 0;
    f->order = 7;
    tw.frames(1);
    EXPECT_EQ(r->sortingLayerID(), 0);
    EXPECT_EQ(r->sortingOrder, 7);
}

}  // namespace
