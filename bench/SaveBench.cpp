// Writing and reading a whole game's save in memory: 114 rooms, 102 codex
// entries, 400 enigmas, 60 journal steps, 80 cut-scenes and 300 objects.
// bench/save_vs_mono.sh times the same tree with Mono's BinaryFormatter.
#include <benchmark/benchmark.h>

#include "game/core/SaveFormat.h"
#include "tests/peers/nrbf/SampleTrees.h"

namespace {

void saveWrite(benchmark::State& state) {
    const Velmor::SaveGameData save = sample::large();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = Velmor::writeSaveGameData(save);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void saveRead(benchmark::State& state) {
    const auto bytes = Velmor::writeSaveGameData(sample::large());
    for (auto _ : state) {
        auto save = Velmor::readSaveGameData(bytes);
        benchmark::DoNotOptimize(save.objects->size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_SaveWrite/large", saveWrite)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SaveRead/large", saveRead)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
