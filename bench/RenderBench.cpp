// One frame of the demo room, headless, with and without drawing it
// (1280 x 720 on SDL's software renderer).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/World.h"

namespace {

void demoFrame(benchmark::State& state, bool draw) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    eng::World world;
    world.setHeadless(true);
    std::string error;
    eng::Assets& assets = eng::Assets::instance();
    if (!assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::SortingLayers::configure(assets.packSettings());
    auto backend = eng::HeadlessBackend::create(1280, 720, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::RenderSystem render(world, std::move(backend));
    const auto& start = assets.packSettings()["startScene"];
    assets.loadSceneFromBundle(start.value("bundle", ""), start.value("scene", ""));
    // The scene is built at the end of the first frame; the second starts it
    // and uploads every picture.
    world.setRenderEnabled(true);
    world.frame(0.016f);
    world.frame(0.016f);
    world.setRenderEnabled(draw);
    for (auto _ : state) world.frame(0.016f);
    state.counters["drawn"] = render.drawnLastFrame();
    assets.close();
}

void BM_DemoFrameHeadless(benchmark::State& state) { demoFrame(state, false); }
void BM_DemoFrameDrawn(benchmark::State& state) { demoFrame(state, true); }

BENCHMARK(BM_DemoFrameHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
