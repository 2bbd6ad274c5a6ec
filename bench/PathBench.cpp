// One A* path on a room-sized grid with scattered obstacles.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/path/GridGraph.h"

namespace {

// Times findPath on a grid where about one node in five is blocked at random. The fixed seed
// repeats the same obstacles and endpoints from run to run of a build, and the 512 endpoint pairs
// are drawn before timing starts, so the loop measures little besides the search.
void BM_AStar(benchmark::State& state, int width, int depth) {
    eng::GridGraph grid;
    grid.width = width;
    grid.depth = depth;
    grid.center = {float(width) / 2, float(depth) / 2, 0};
    grid.scan();
    std::mt19937 rng(20240601);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int y = 0; y < depth; ++y)
        for (int x = 0; x < width; ++x)
            if (unit(rng) < 0.2f) grid.setWalkable({x, y}, false);

    // Pairs of free nodes that reach each other, so every search succeeds.
    struct Pair {
        eng::Vec3 from, to;
    };
    std::vector<Pair> pairs;
    std::uniform_int_distribution<int> col(0, width - 1), row(0, depth - 1);
    while (pairs.size() < 512) {
        eng::GridCoord a{col(rng), row(rng)}, b{col(rng), row(rng)};
        // Being free is not enough, as obstacles can wall two nodes off from each other; nodes of
        // different areas are drawn again.
        if (!grid.walkable(a) || !grid.walkable(b) || grid.area(a) != grid.area(b)) continue;
        pairs.push_back({grid.nodePosition(a), grid.nodePosition(b)});
    }

    size_t i = 0;
    int64_t nodes = 0;
    for (auto _ : state) {
        // Cycles through the pairs: iteration 512 takes pair 0 again.
        const Pair& p = pairs[i++ % pairs.size()];
        eng::PathPtr path = grid.findPath(p.from, p.to);
        nodes += int64_t(path->nodes.size());
        benchmark::DoNotOptimize(path);
    }
    state.counters["nodesPerPath"] = benchmark::Counter(double(nodes) / double(state.iterations()));
}
BENCHMARK_CAPTURE(BM_AStar, 128x64, 128, 64);

}  // namespace
