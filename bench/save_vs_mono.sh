#!/usr/bin/env bash
# Times our save writer and reader against Mono's BinaryFormatter on the same
# tree (the large save of SaveBench.cpp, built alike by
# tests/peers/nrbf/NrbfPeer.cs), in one run, and prints both with the
# ratios. Exits 1 when ours is not at least ten times faster either way.
#   bench/save_vs_mono.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
jobs=${BENCH_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BENCH=ON -DVELMOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "$jobs" velmor_bench >/dev/null
mkdir -p "$build/mono"
mcs -nologo -out:"$build/mono/Assembly-CSharp.exe" tests/peers/nrbf/NrbfPeer.cs

"$build/velmor_bench" --benchmark_filter='BM_Save(Write|Read)/large' --benchmark_format=json \
  --benchmark_min_time=1 >"$build/save_bench.json"
mono "$build/mono/Assembly-CSharp.exe" time large 300 >"$build/save_mono.txt"

python3 - "$build/save_bench.json" "$build/save_mono.txt" <<'PY'
import json, sys
ours = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale
mono = dict(line.split() for line in open(sys.argv[2]))
rows = [("write", us(ours["BM_SaveWrite/large"]), float(mono["write_us"])),
        ("read", us(ours["BM_SaveRead/large"]), float(mono["read_us"]))]
print(f"large save ({mono['bytes']} bytes as Mono writes it)")
print(f"{'':6} {'ours (us)':>12} {'Mono (us)':>12} {'Mono/ours':>10}")
ok = True
for name, o, m in rows:
    print(f"{name:6} {o:12.1f} {m:12.1f} {m / o:9.1f}x")
    ok = ok and m / o >= 10
print("ours is at least 10x faster both ways" if ok else "ours is NOT 10x faster both ways")
sys.exit(0 if ok else 1)
PY
