#!/usr/bin/env bash
# Runs the formula benchmark and prints, per expression, our times over muparser's (< 1 is
# faster): through the drawing's engine (seam) and through the evaluator on raw byte code (raw).
# Each time is the median over repetitions of the CPU time, which other load on a shared machine
# disturbs less than the wall-clock time; the repetitions of all cases run interleaved in random
# order, so a burst of load elsewhere does not fall on one side only.
set -euo pipefail
"$1/bench/formula/bench_formula" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-7} \
    --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true > "$1/bench_formula.json"
python3 - "$1/bench_formula.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
t, order = {}, {}
for r in runs:
    if r.get("aggregate_name", "median") != "median":
        continue
    kind, idx = r["name"].split("/")[:2]
    t.setdefault(r.get("label", idx), {})[kind] = r["cpu_time"]
    order.setdefault(r.get("label", idx), int(idx))
def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "n/a"
for name, v in sorted(t.items(), key=lambda kv: order[kv[0]]):
    seam, raw, peer = v.get("BM_Zorvand"), v.get("BM_ZorvandRaw"), v.get("BM_MuParser")
    print(f"{name:8s} seam {seam or 0:6.1f} ms  raw {raw or 0:6.1f} ms  muparser {peer or 0:6.1f} ms"
          f"  ratio seam {ratio(seam, peer)}  raw {ratio(raw, peer)}")
PY
