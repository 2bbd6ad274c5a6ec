// A room with 500 live particles, stepped and drawn headless
// (1280 x 720 on SDL's software renderer): one world frame, and the same
// room without them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace {

// state.range(0) emitters of 100 particles; 0 gives the cost of the empty
// room (clearing and presenting the picture), to take from the others.
void BM_FiveHundredParticles(benchmark::State& state) {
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
    // Five emitters of 100 particles each, as a shrine, candles and fog would have.
    for (int i = 0; i < state.range(0); ++i) {
        eng::GameObject* o = world.createObject("emitter");
        o->transform()->setPosition({float(i * 3 - 6), 0, 0});
        auto* p = o->addComponent<eng::ParticleSystem>();
        p->rateOverTime = 50;
        p->startLifetime = 2;
        p->startSize = 0.15f;
        p->startSpeed = 0.5f;
        p->simulationSpace = eng::ParticleSystem::Space::World;
        p->startColor = {1, 0.9f, 0.6f, 0.8f};
    }
    world.setRenderEnabled(true);
    for (int i = 0; i < 200; ++i) world.frame(0.02f);  // filled up to its steady count
    int live = 0;
    for (auto _ : state) world.frame(0.02f);
    for (eng::Renderer* r : eng::Renderer::enabledRenderers())
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(r)) live += p->particleCount();
    state.counters["particles"] = live;
    state.counters["drawn"] = render.drawnLastFrame();
}

BENCHMARK(BM_FiveHundredParticles)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
