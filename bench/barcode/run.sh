#!/usr/bin/env bash
# Runs the barcode benchmark and prints, per task, our median CPU time over libzint's (< 1:
# faster), both timed in the same run.
set -euo pipefail
"$1/bench/barcode/bench_barcode" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-5} \
    --benchmark_report_aggregates_only=true > "$1/bench_barcode.json"
python3 - "$1/bench_barcode.json" <<'PY'
import json, sys
t = {}
for r in json.load(open(sys.argv[1]))["benchmarks"]:
    if r.get("aggregate_name") == "median":
        head, task = r["run_name"][3:].split("_", 1)  # OursEncode, Ean13
        t.setdefault(f"{head[4:]} {task}", {})[head[:4]] = r["cpu_time"]
for task, v in t.items():
    ours, zint = v["Ours"], v["Zint"]
    print(f"{task:16s} ours {ours:7.1f} ms  zint {zint:7.1f} ms  ratio {ours / zint:.2f}")
PY
