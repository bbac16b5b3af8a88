#!/usr/bin/env bash
# Times our 63-tap low-pass over 10^6 samples and scipy.signal.lfilter on the same samples and
# taps (its C loop; Python start-up excluded) in the same run, and prints the ratio (< 1: faster).
set -euo pipefail
bin="$1/bench/fir/bench_fir"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ZV_FIR_SAMPLES="$tmp/x.bin" "$bin" --benchmark_format=json --benchmark_repetitions=${ZV_BENCH_REPS:-7} \
    --benchmark_report_aggregates_only=true > "$tmp/ours.json"
"$1/tools/firdesign/zv_firdesign" lowpass 63 0.1 > "$tmp/h.txt"
/usr/bin/python3 - "$tmp" "${ZV_BENCH_REPS:-7}" <<'PY'
import json, sys, time
import numpy as np
from scipy.signal import lfilter
tmp, reps = sys.argv[1], int(sys.argv[2])
x = np.fromfile(tmp + "/x.bin", dtype=np.float64)
h = np.loadtxt(tmp + "/h.txt")
times = []
for _ in range(reps):
    t0 = time.process_time()
    y = lfilter(h, 1.0, x)
    times.append((time.process_time() - t0) * 1000)
peer = sorted(times)[len(times) // 2]
runs = json.load(open(tmp + "/ours.json"))["benchmarks"]
ours = next(r["cpu_time"] for r in runs if r.get("aggregate_name") == "median")
print(f"fir 63 taps x 1e6 samples: ours {ours:.1f} ms  scipy lfilter {peer:.1f} ms  ratio {ours / peer:.2f}")
PY
