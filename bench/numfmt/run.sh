#!/usr/bin/env bash
# Runs bench_numfmt (which fails first when a text differs from its peer's) and prints ns per
# value and the ratio to the peer of each mask (< 1 is faster),
# from the median CPU time over repetitions.
set -euo pipefail
"$1/bench/numfmt/bench_numfmt" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-5} \
    --benchmark_report_aggregates_only=true > "$1/bench_numfmt.json"
python3 - "$1/bench_numfmt.json" <<'PY'
import json, sys
runs = [r for r in json.load(open(sys.argv[1]))["benchmarks"] if r.get("aggregate_name") == "median"]
ns = {r["run_name"]: r["cpu_time"] * 1e6 / 1e6 for r in runs}  # ms per 1,000,000 values = ns per value
codes = {"0": "#,##0.00", "1": "yyyy-mm-dd hh:mm"}
peers = {"0": "snprintf %.2f + grouping", "1": "gmtime_r + strftime"}
for arg in ("0", "1"):
    peer = ns["BM_Peer/" + arg]
    print(f"peer {peers[arg]:24s} {codes[arg]:18s} {peer:6.1f} ns/value")
    for kind in ("BM_OneMask", "BM_FreshMask"):
        t = ns[kind + "/" + arg]
        print(f"{kind[3:]:10s} {codes[arg]:18s} {t:6.1f} ns/value  ratio {t / peer:5.2f}")
PY
