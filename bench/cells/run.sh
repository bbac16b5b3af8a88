#!/usr/bin/env bash
# Runs bench_cells and prints ns per cell of fill, read and a 100-row insert, the heap of each
# store after the fill, and the ratios to the unordered_map peer (< 1 is faster / smaller).
set -euo pipefail
"$1/bench/cells/bench_cells" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-3} \
    --benchmark_report_aggregates_only=true > "$1/bench_cells.json"
python3 - "$1/bench_cells.json" <<'PY'
import json, sys
r = {x["run_name"]: x for x in json.load(open(sys.argv[1]))["benchmarks"]
     if x.get("aggregate_name") == "median"}
for step in ("Fill", "Read", "InsertRows", "MidRowWrite"):
    pick = lambda n: next(v for k, v in r.items() if k.split("/")[0] == n)
    a, b = pick("BM_Store" + step), pick("BM_Peer" + step)
    ns_a, ns_b = a["ns_per_cell"] * 1e9, b["ns_per_cell"] * 1e9  # the counter is in seconds
    print(f"{step:10s} store {ns_a:7.1f} ns/cell  peer {ns_b:7.1f} ns/cell  ratio {ns_a / ns_b:5.2f}")
a, b = r["BM_StoreFill"]["heap_bytes"], r["BM_PeerFill"]["heap_bytes"]
print(f"memory     store {a / 1e6:6.1f} MB  peer {b / 1e6:6.1f} MB  ratio {a / b:5.2f}")
PY
