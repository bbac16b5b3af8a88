#!/usr/bin/env bash
# Times our 63-tap low-pass over 10^6 samples and scipy.signal.lfilter on the same samples and
# taps (its C loop; Python start-up excluded) in the same run: medians of 7 of wall time, CPU
# time and page faults, and the ratios ours / peer (< 1: faster). Fails when an output sample
# differs from the peer's by more than 1e-9.
set -euo pipefail
bin="$1/bench/fir/bench_fir"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ZV_FIR_SAMPLES="$tmp/x.bin" ZV_FIR_OUTPUT="$tmp/y.bin" ZV_FIR_TIMES="$tmp/t.bin" "$bin"
"$1/tools/firdesign/zv_firdesign" lowpass 63 0.1 > "$tmp/h.txt"
/usr/bin/python3 - "$tmp" <<'PY'
import resource, sys, time
import numpy as np
from scipy.signal import lfilter
tmp = sys.argv[1]
x = np.fromfile(tmp + "/x.bin", dtype=np.float64)
h = np.loadtxt(tmp + "/h.txt")
wall, cpu, faults = [], [], []
for _ in range(7):
    f0 = resource.getrusage(resource.RUSAGE_SELF)
    c0, t0 = time.process_time(), time.perf_counter()
    y = lfilter(h, 1.0, x)
    t1, c1 = time.perf_counter(), time.process_time()
    f1 = resource.getrusage(resource.RUSAGE_SELF)
    wall.append((t1 - t0) * 1000)
    cpu.append((c1 - c0) * 1000)
    faults.append(f1.ru_minflt + f1.ru_majflt - f0.ru_minflt - f0.ru_majflt)
med = lambda v: sorted(v)[len(v) // 2]
ours = np.fromfile(tmp + "/t.bin", dtype=np.float64)
theirs = np.fromfile(tmp + "/y.bin", dtype=np.float64)
diff = float(np.max(np.abs(theirs - y)))
print(f"fir ours  wall {ours[0]:8.3f} ms  cpu {ours[1]:8.3f} ms  faults {ours[2]:6.0f}")
print(f"fir scipy wall {med(wall):8.3f} ms  cpu {med(cpu):8.3f} ms  faults {med(faults):6.0f}"
      f"  ours/scipy wall {ours[0] / med(wall):.2f} cpu {ours[1] / med(cpu):.2f}")
print(f"largest difference of an output sample: {diff:.3g}")
if diff > 1e-9:
    sys.exit("FAILED: the filtered samples differ from scipy's")
PY
