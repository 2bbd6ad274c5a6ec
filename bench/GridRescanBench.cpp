// A whole rescan of a demo room's path grid, as a door, a wall or a barrier
// asks for one when it opens: the departure room (48 x 20 nodes) and the
// hall (80 x 20), with the obstacle layers of a carrying ghost, which count
// the closed door. Each room is loaded from the demo pack as the game loads
// it, with its colliders in the physics world.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/path/PathFinder.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/player/PossessorComponent.h"

namespace {

void BM_GridRescan(benchmark::State& state, const char* bundle, const char* scene) {
    eng::Log::setQuiet(true);
    eng::World world;
    eng::PhysicsSystem physics(world);
    std::string error;
    eng::Assets& assets = eng::Assets::instance();
    if (!assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::SortingLayers::configure(assets.packSettings());
    GameManager::Instance()->Initialize();
    assets.loadSceneFromBundle(bundle, scene);
    for (int i = 0; i < 5; ++i) world.frame(1.0f / 60);
    eng::GameObject* astar = world.find("AStar");
    eng::PathFinder* finder = astar ? astar->getComponent<eng::PathFinder>() : nullptr;
    if (!finder) {
        state.SkipWithError("the room has no path grid");
        return;
    }
    finder->grid().obstacleMask = PossessorComponent::kCarryingObstacleMask;
    for (auto _ : state) finder->scan();
    int blocked = 0;
    const eng::GridGraph& grid = finder->grid();
    for (int y = 0; y < grid.depth; ++y)
        for (int x = 0; x < grid.width; ++x) blocked += !grid.walkable({x, y});
    state.counters["nodes"] = double(grid.nodeCount());
    state.counters["blocked"] = double(blocked);
    world.destroyAllObjects();
    assets.close();
}
BENCHMARK_CAPTURE(BM_GridRescan, departure, "scenes/00/00_01_depart", "00_01_depart")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GridRescan, hall, "scenes/01/01_01_hall", "01_01_hall")->Unit(benchmark::kMicrosecond);

}  // namespace
