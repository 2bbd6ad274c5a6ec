// Particle systems: births at their rate within the cap, deaths at their
// lifetime, looping or a single burst of emission, world or local space,
// and drawing in their sorting place.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

// Gives a stopped system that bears 100 particles a second, each living half a second and standing
// still. Until a test calls play() or emit() nothing is born, so its counts follow from its own
// simulate() steps alone.
ParticleSystem* makeSystem(TestWorld& t, Vec3 pos = {}) {
    GameObject* o = t.world.createObject("sparks");
    o->transform()->setPosition(pos);
    auto* p = o->addComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->rateOverTime = 100;
    p->startLifetime = 0.5f;
    p->startSpeed = 0;
    p->stop();  // it started on being added
    return p;
}

TEST(ParticleSystem, BirthsFollowTheRateAndDeathsTheLifetime) {
    TestWorld t;
    ParticleSystem* p = makeSystem(t);
    p->play();
    // At 100 a second, 0.1 s bears ten.
    p->simulate(0.1f);
    EXPECT_EQ(p->particleCount(), 10);
    // 0.105 s bears 10.5 more, 20.5 in all. Twenty are alive and the half is carried over rather
    // than lost.
    p->simulate(0.105f);
    EXPECT_EQ(p->particleCount(), 20) << "a fraction of a particle waits for the next frame";
    // The 30 births of this step bring the total to 50.5, and the count of 50 shows that none of
    // the first ten has died yet.
    p->simulate(0.3f);
    EXPECT_EQ(p->particleCount(), 50);
    p->simulate(0.1f);
    EXPECT_EQ(p->particleCount(), 50) << "the first ten, half a second old, died as ten were born";
    // The cap drops below the 50 now alive. The test asks only for a count within it, since deaths
    // in the same step lower the count too.
    p->maxParticles = 45;
    p->simulate(0.2f);
    EXPECT_LE(p->particleCount(), 45);

    p->stop();
    EXPECT_TRUE(p->isAlive()) << "stopped: the live ones run out";
    // 0.6 s is longer than the lifetime of 0.5 s, and a stopped system bears no replacements.
    p->simulate(0.6f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isAlive());
    p->simulate(0);
    EXPECT_EQ(p->particleCount(), 0) << "a paused frame births nothing";
}

TEST(ParticleSystem, ANonLoopingSystemEmitsForItsDurationOnly) {
    TestWorld t;
    ParticleSystem* p = makeSystem(t);
    p->loop = false;
    p->duration = 0.25f;
    // A lifetime far longer than the run means nobody dies, so the count is the number ever born.
    p->startLifetime = 10;
    p->play();
    // Ten steps make 0.5 s, twice the duration. Births stop at 0.25 s, which gives 100 * 0.25 =
    // 25, with one either way for rounding at the cut-off.
    for (int i = 0; i < 10; ++i) p->simulate(0.05f);
    EXPECT_NEAR(p->particleCount(), 25, 1);
    EXPECT_FALSE(p->isEmitting());
    // Turning the loop off while it runs ends the emission at the duration.
    ParticleSystem* q = makeSystem(t);
    q->duration = 0.1f;
    q->play();
    // While still looping it runs well past its duration of 0.1 s, so the next step after the loop
    // is turned off already finds the time used up.
    q->simulate(0.5f);
    q->loop = false;
    q->simulate(0.05f);
    EXPECT_FALSE(q->isEmitting());
}

TEST(ParticleSystem, WorldParticlesStayBehindLocalOnesFollow) {
    for (ParticleSystem::Space space : {ParticleSystem::Space::World, ParticleSystem::Space::Local}) {
        TestWorld t;
        ParticleSystem* p = makeSystem(t, {1, 0, 0});
        p->simulationSpace = space;
        // emit() works on a stopped system. With a start speed of 0 the particle stays where it
        // was born, at x = 1, so only moving the object can shift it.
        p->emit(1);
        p->transform()->setPosition({5, 0, 0});
        // With a single particle the centre of the bounds is its position: still 1 in world space,
        // 5 when it follows the object.
        const float x = p->bounds().center.x;
        EXPECT_NEAR(x, space == ParticleSystem::Space::World ? 1 : 5, 1e-4);
    }
}

TEST(ParticleSystem, MovesAtItsStartSpeed) {
    TestWorld t;
    ParticleSystem* p = makeSystem(t);
    p->startSpeed = 2;
    p->startLifetime = 5;
    p->emit(1);
    p->simulate(1);
    const Bounds b = p->bounds();
    // The direction is left open, so the test measures the distance from the origin: 2 units a
    // second for 1 s is 2.
    EXPECT_NEAR(std::hypot(b.center.x, b.center.y), 2, 1e-3);
}

TEST(ParticleSystem, AnArcAroundItsUpAndGravityMakeASpray) {
    TestWorld t;
    ParticleSystem* p = makeSystem(t);
    p->simulationSpace = ParticleSystem::Space::World;
    p->transform()->setRotation(Quat::euler(0, 0, -90));  // its up points right
    p->startSpeed = 4;
    p->startLifetime = 5;
    p->shapeAngle = 30;
    p->gravityModifier = 1;
    p->emit(50);
    std::vector<ParticleSystem::Particle> out;
    ASSERT_EQ(p->getParticles(out), 50);
    for (const auto& q : out) {
        // 30 degrees is 0.5236 radians, and the angle opens to each side of up. Every x speed is
        // therefore at least 4 * cos = 3.46 and every y speed at most 4 * sin = 2. Gravity has not
        // acted yet, because nothing was simulated since emit().
        EXPECT_GT(q.velocity.x, 4 * std::cos(0.5236f) - 1e-3f);
        EXPECT_LE(std::abs(q.velocity.y), 4 * std::sin(0.5236f) + 1e-3f);
    }
    // Written back changed, they move on from there; gravity pulls them down.
    out.resize(2);
    out[0].velocity = {0, 0, 0};
    // The count of 5 is more than the two particles in the list.
    p->setParticles(out, 5);
    ASSERT_EQ(p->particleCount(), 2) << "no more than it was given";
    p->simulate(0.5f);
    ASSERT_EQ(p->getParticles(out), 2);
    // The first particle was written back at rest, so its speed is gravity's alone: -9.81 * 0.5 =
    // -4.905.
    EXPECT_NEAR(out[0].velocity.y, -9.81f * 0.5f, 1e-4);
}

TEST(ParticleDrawing, ParticlesDrawInTheirSortingPlaceAndFade) {
    RenderStage s;
    s.sprite("wall", kBlue, {0, 0, 0}, 4, "Default", 0);
    ParticleSystem* p = makeSystem(s.t);
    p->startColor = kRed;
    p->startSize = 2;
    p->startLifetime = 100;
    p->sortingOrder = 1;
    p->emit(1);
    s.draw();
    EXPECT_TRUE(near(s.at({0, 0}), rgba(kRed))) << s.at({0, 0});
    // A size of 2 reaches 1 unit from the centre, so x = 1.5 is beyond the particle but still on
    // the wall, which reaches 2.
    EXPECT_EQ(s.at({1.5f, 0}), rgba(kBlue)) << "a particle is startSize across";

    p->sortingOrder = -1;
    s.draw();
    EXPECT_EQ(s.at({0, 0}), rgba(kBlue)) << "drawn under the wall";

    p->sortingOrder = 1;
    // 50 of its 100 seconds have passed. The particle has not moved, so the same pixel now mixes
    // red with the blue of the wall behind it.
    p->simulate(50);
    s.draw();
    const Rgba half = s.at({0, 0});
    EXPECT_GT(half.r, 100);
    EXPECT_GT(half.b, 100) << "half way through its life it is half faded";
}

TEST(ParticleSystem, ReadsItsSceneFields) {
    TestWorld t;
    nlohmann::json doc;
    std::string err;
    ASSERT_TRUE(parseSceneJson(R"({"objects": [{"name": "fog", "components": [{"type": "ParticleSystem",
        "rateOverTime": 3, "loop": false, "simulationSpace": 1, "startColor": [1, 0, 0, 1], "sortingLayerName": "Default"}]}]})",
                               "fog.scene", doc, err, false))
        << err;
    EXPECT_EQ(buildScene(t.world, doc, "fog.scene"), 0);
    // The system must go through a frame before the last check, which expects it to have started
    // by itself.
    t.frames(1);
    auto* p = t.world.find("fog")->getComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rateOverTime, 3);
    EXPECT_FALSE(p->loop);
    EXPECT_EQ(p->simulationSpace, ParticleSystem::Space::World);
    EXPECT_TRUE(p->isEmitting()) << "plays on awake";
}

}  // namespace
}  // namespace eng::test
