// A frame of the demo pack's departure room with the ghost following a
// cursor that keeps moving round the wardrobe, so that the ghost asks for a
// new path every other physics step: headless, without drawing and with the
// software renderer drawing every frame. Reports the median frame time and
// the share of it that the path finder takes (the recorded requests searched
// again on their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/path/PathFinder.h"
#include "engine/path/PathSystem.h"
#include "engine/path/Seeker.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs in two passes: the timed loop plays the room and records the start and end of each new
// path, then those requests are searched again alone to estimate the path finder's part. With
// argument 0 no render system is made at all; with 1 every frame is drawn.
void BM_GhostRoomFrame(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    eng::Log::setQuiet(true);
    eng::World world;
    eng::PhysicsSystem physics(world);
    eng::PathSystem paths(world);
    std::string error;
    eng::Assets& assets = eng::Assets::instance();
    if (!assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::SortingLayers::configure(assets.packSettings());
    // Set for both arguments, to the size of the headless picture, so that the run without a
    // renderer has the same screen size.
    eng::Screen::setSize(1280, 720);
    std::unique_ptr<eng::RenderSystem> render;
    if (draw) {
        auto backend = eng::HeadlessBackend::create(1280, 720, error);
        if (!backend) {
            state.SkipWithError(error.c_str());
            return;
        }
        render = std::make_unique<eng::RenderSystem>(world, std::move(backend));
        world.setRenderEnabled(true);
    }
    const float dt = 1.0f / 60;
    InputManager::Instance();
    GameManager::Instance()->Initialize();
    assets.loadSceneFromBundle("scenes/00/00_01_depart", "00_01_depart");
    // The room runs a few frames before the cursor is looked up, and the ghost gets one of its own
    // below, so none of these start-up frames are in the measured times.
    for (int i = 0; i < 5; ++i) world.frame(dt);
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/ghostie.prefab");
    CursorScript* cursor = CursorScript::Instance();
    if (!prefab || !cursor) {
        state.SkipWithError("the demo room or the ghost template is missing");
        return;
    }
    eng::GameObject* ghostObject = eng::instantiate(*prefab);
    ghostObject->transform()->setPosition({0, 0, -4});
    auto* seeker = ghostObject->getComponent<eng::Seeker>();
    world.frame(dt);

    // The cursor circles the wardrobe (at x 4) once every 4 s.
    int64_t frame = 0;
    // One lap is 240 frames of 1/60 s. Frame 0 puts the cursor at (9.5, -0.5) and frame 60, a
    // quarter lap on, at (4, 3).
    auto moveCursor = [&] {
        const float a = float(frame++) * dt * 2 * eng::kPi / 4;
        cursor->transform()->setPosition({4 + 5.5f * std::cos(a), -0.5f + 3.5f * std::sin(a), -1});
    };
    struct Request {
        eng::Vec3 from, to;
    };
    std::vector<Request> requests;
    std::vector<double> frameSeconds;
    // Only compared, not followed, to tell a new path from the one seen the frame before. It
    // starts null, so a path the seeker already has is recorded in the first timed frame.
    eng::Path* last = nullptr;
    for (auto _ : state) {
        moveCursor();
        // The clock starts after the cursor has moved and stops before the path is recorded, so
        // the counters cover the frame alone. The benchmark's own time per iteration includes
        // both.
        const auto t0 = Clock::now();
        world.frame(dt);
        frameSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (const eng::PathPtr& p = seeker->lastPath(); p && p.get() != last) {
            last = p.get();
            requests.push_back({p->start, p->end});
        }
    }

    // The same searches again, timed alone.
    eng::PathFinder* finder = eng::PathFinder::active();
    double pathSeconds = 0;
    for (const Request& r : requests) {
        const auto t0 = Clock::now();
        eng::PathPtr p = finder->findPath(r.from, r.to);
        pathSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(p);
    }
    double total = 0;
    for (double s : frameSeconds) total += s;
    std::vector<double> sorted = frameSeconds;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2] * 1000;
    // The multiplication comes first, so the index stays below the size: with 3000 frames the
    // median is entry 1500 and this one is entry 2970.
    state.counters["p99_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100] * 1000;
    state.counters["paths_per_frame"] = frameSeconds.empty() ? 0 : double(requests.size()) / double(frameSeconds.size());
    // If the searches took 0.6 s and the frames 3 s together, this gives 20.
    state.counters["path_share_pct"] = total > 0 ? 100 * pathSeconds / total : 0;

    // The renderer goes first, while the world it was made with and the open pack still exist.
    render.reset();
    assets.close();
    eng::Screen::reset();
    eng::Log::setQuiet(false);
}
BENCHMARK(BM_GhostRoomFrame)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace
