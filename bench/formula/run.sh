#!/usr/bin/env bash
# Runs the formula benchmark and prints, per expression, our time over muparser's (< 1 is faster).
set -euo pipefail
"$1/bench/formula/bench_formula" --benchmark_format=json > "$1/bench_formula.json"
python3 - "$1/bench_formula.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
t = {}
for r in runs:
    kind, idx = r["name"].split("/")[:2]
    t.setdefault(r.get("label", idx), {})[kind] = r["real_time"]
for name, v in t.items():
    ours, peer = v.get("BM_Zorvand"), v.get("BM_MuParser")
    ratio = f"{ours / peer:.2f}" if ours and peer else "n/a"
    print(f"{name:10s} ours {ours:8.1f} ms  muparser {peer or 0:8.1f} ms  ratio {ratio}")
PY
