// The cost of the engine's frame against the plain loop it stands for.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/scene/World.h"

namespace {

// Trivial per-frame work, the same in both benchmarks.
struct Spinner : eng::Component {
    float angle = 0;
    void update() override { angle += 0.5f; }
};

void BM_WorldFrame(benchmark::State& state) {
    eng::World world;
    const int objects = int(state.range(0));
    for (int i = 0; i < objects; ++i) {
        auto* go = world.createObject("obj");
        for (int k = 0; k < 3; ++k) go->addComponent<Spinner>();
    }
    world.frame(0.016f);  // starts
    for (auto _ : state) world.frame(0.016f);
    state.SetItemsProcessed(state.iterations() * objects * 3);
}
BENCHMARK(BM_WorldFrame)->Arg(2000);

void BM_PlainLoop(benchmark::State& state) {
    // The same components held in a vector, called straight through their
    // virtual update with nothing around it.
    const int objects = int(state.range(0));
    std::vector<std::unique_ptr<Spinner>> comps;
    for (int i = 0; i < objects * 3; ++i) comps.push_back(std::make_unique<Spinner>());
    std::vector<eng::Component*> list;
    for (auto& c : comps) list.push_back(c.get());
    for (auto _ : state) {
        for (eng::Component* c : list) c->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * objects * 3);
}
BENCHMARK(BM_PlainLoop)->Arg(2000);

}  // namespace
