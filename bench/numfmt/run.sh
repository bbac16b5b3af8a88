#!/usr/bin/env bash
# Runs bench_numfmt and prints ns per value and the ratio to the snprintf peer (< 1 is faster),
# from the median CPU time over repetitions.
set -euo pipefail
"$1/bench/numfmt/bench_numfmt" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-5} \
    --benchmark_report_aggregates_only=true > "$1/bench_numfmt.json"
python3 - "$1/bench_numfmt.json" <<'PY'
import json, sys
runs = [r for r in json.load(open(sys.argv[1]))["benchmarks"] if r.get("aggregate_name") == "median"]
ns = {r["run_name"]: r["cpu_time"] * 1e6 / 1e6 for r in runs}  # ms per 1,000,000 values = ns per value
peer = ns["BM_Peer"]
codes = {"0": "#,##0.00", "1": "yyyy-mm-dd hh:mm"}
print(f"peer snprintf %.2f + grouping: {peer:6.1f} ns/value")
for name, t in ns.items():
    if name == "BM_Peer":
        continue
    kind, arg = name.split("/")
    print(f"{kind[3:]:10s} {codes[arg]:18s} {t:6.1f} ns/value  ratio {t / peer:5.2f}")
PY
