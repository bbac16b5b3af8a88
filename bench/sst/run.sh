#!/usr/bin/env bash
# Runs bench_sst and prints time per string and heap bytes against unordered_map interning.
set -euo pipefail
"$1/bench/sst/bench_sst" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-5} \
    --benchmark_report_aggregates_only=true > "$1/bench_sst.json"
python3 - "$1/bench_sst.json" <<'PY'
import json, sys
runs = {r["run_name"]: r for r in json.load(open(sys.argv[1]))["benchmarks"]
        if r.get("aggregate_name") == "median"}
a, b = runs["BM_SST"], runs["BM_UnorderedMap"]
print(f"SST           {a['cpu_time'] * 1e6 / 1e6:6.1f} ns/string  {a['heap_bytes'] / 1e6:7.1f} MB")
print(f"unordered_map {b['cpu_time'] * 1e6 / 1e6:6.1f} ns/string  {b['heap_bytes'] / 1e6:7.1f} MB")
print(f"ratio time {a['cpu_time'] / b['cpu_time']:.2f}  memory {a['heap_bytes'] / b['heap_bytes']:.2f}")
PY
