// The room simulations, in Release: one spring-water surface stepped at the
// fixed step; 500 particles stirred by the ghost, stepped and drawn headless
// (1280 x 720 on SDL's software renderer) in a world frame; and one cloth of
// 16 x 16 points stepped with the ghost's sphere in it.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Cloth.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/effects/ParticlesMouvementComponent.h"
#include "game/effects/WaterController.h"
#include "game/player/GhostieComponent.h"

namespace {

// The fixed surface of 101 nodes, kept rippling by a splash now and then.
void BM_SpringWaterStep(benchmark::State& state) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    eng::World world;
    world.setHeadless(true);
    eng::GameObject* go = world.createObject("water");
    auto* water = go->addComponent<WaterController>();
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 50 == 0) water->Splash(float(steps % 13), -0.2f);
        water->stepSprings();
    }
    state.counters["nodes"] = water->nodeCount();
}
BENCHMARK(BM_SpringWaterStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// state.range(0): 0 gives the empty room (clearing and presenting the
// picture), 1 five dust emitters of 100 particles each around a ghost that
// sweeps through them.
void BM_StirredParticlesFrame(benchmark::State& state) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    eng::World world;
    world.setHeadless(true);
    std::string error;
    auto backend = eng::HeadlessBackend::create(1280, 720, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::RenderSystem render(world, std::move(backend));
    eng::GameObject* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform()->setPosition({0, 0, -10});
    cam->addComponent<eng::Camera>()->orthographicSize = 5;
    // The ghost's own steps are not timed: only where it is and heads.
    eng::GameObject* ghost = world.createObject("ghostie");
    ghost->setTag("Player");
    auto* g = ghost->addComponent<GhostieComponent>();
    g->setEnabled(false);
    const bool stirred = state.range(0) > 0;
    for (int i = 0; stirred && i < 5; ++i) {
        eng::GameObject* o = world.createObject("dust");
        o->transform()->setPosition({float(i) * 1.2f - 2.4f, 0, 0});
        auto* p = o->addComponent<eng::ParticleSystem>();
        p->rateOverTime = 50;
        p->startLifetime = 2;
        p->startSize = 0.05f;
        p->startSpeed = 0;
        p->shapeRadius = 0.8f;
        p->simulationSpace = eng::ParticleSystem::Space::World;
        p->startColor = {0.9f, 0.85f, 0.7f, 0.6f};
        o->addComponent<DustParticlesMovement>();
    }
    world.setRenderEnabled(true);
    int frame = 0;
    auto sweep = [&] {
        const float x = float(frame % 200) / 200.0f * 6 - 3;
        ghost->transform()->setPosition({x, 0.1f, -4});
        g->setLastMove({x + 1, 0.3f, -4});
        ++frame;
        world.frame(0.02f);
    };
    for (int i = 0; i < 200; ++i) sweep();  // filled up to the steady count
    for (auto _ : state) sweep();
    int live = 0;
    for (eng::Renderer* r : eng::Renderer::enabledRenderers())
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(r)) live += p->particleCount();
    state.counters["particles"] = live;
}
BENCHMARK(BM_StirredParticlesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A curtain of 16 x 16 points with a sphere sweeping through it.
void BM_ClothStep(benchmark::State& state) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    eng::World world;
    world.setHeadless(true);
    eng::GameObject* go = world.createObject("curtain");
    go->setActive(false);
    go->addComponent<eng::MeshRenderer>();
    auto* cloth = go->addComponent<eng::Cloth>();
    cloth->columns = cloth->rows = 16;
    cloth->width = 2;
    cloth->height = 3;
    cloth->randomAcceleration = {2, 0, 0};
    go->setActive(true);
    eng::GameObject* ball = world.createObject("ghostSphere");
    auto* sphere = ball->addComponent<eng::SphereCollider>();
    sphere->radius = 0.3f;
    cloth->sphereColliders = {{sphere, nullptr}};
    int steps = 0;
    for (auto _ : state) {
        ball->transform()->setPosition({float(steps % 100) / 100.0f * 3 - 1.5f, -1.5f, 0});
        ++steps;
        cloth->step(0.02f);
    }
    state.counters["points"] = cloth->pointCount();
}
BENCHMARK(BM_ClothStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
