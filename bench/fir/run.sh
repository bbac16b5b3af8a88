#!/usr/bin/env bash
# Times our 63-tap low-pass over 10^6 samples against scipy on the same samples and taps in the
# same run, warm (the peer's interpreter, imports and a first call before the clock): medians of
# 7 of wall time, CPU time and page faults, and the ratios ours / peer (< 1: faster). The peer is
# scipy.signal.oaconvolve (overlap-add FFT convolution, its fastest way to the same samples: the
# first 10^6 of the full convolution equal a causal FIR's output); lfilter (the direct form) is
# printed beside it. Fails when an output sample of either differs from ours by more than 1e-9.
set -euo pipefail
bin="$1/bench/fir/bench_fir"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ZV_FIR_SAMPLES="$tmp/x.bin" ZV_FIR_OUTPUT="$tmp/y.bin" ZV_FIR_TIMES="$tmp/t.bin" "$bin"
"$1/tools/firdesign/zv_firdesign" lowpass 63 0.1 > "$tmp/h.txt"
/usr/bin/python3 - "$tmp" <<'PY'
import resource, sys, time
import numpy as np
from scipy.signal import lfilter, oaconvolve
tmp = sys.argv[1]
x = np.fromfile(tmp + "/x.bin", dtype=np.float64)
h = np.loadtxt(tmp + "/h.txt")
med = lambda v: sorted(v)[len(v) // 2]


def timed(step):
    step()  # warm: the first call sets up scipy's plans and caches
    wall, cpu, faults = [], [], []
    for _ in range(7):
        f0 = resource.getrusage(resource.RUSAGE_SELF)
        c0, t0 = time.process_time(), time.perf_counter()
        y = step()
        t1, c1 = time.perf_counter(), time.process_time()
        f1 = resource.getrusage(resource.RUSAGE_SELF)
        wall.append((t1 - t0) * 1000)
        cpu.append((c1 - c0) * 1000)
        faults.append(f1.ru_minflt + f1.ru_majflt - f0.ru_minflt - f0.ru_majflt)
    return y, med(wall), med(cpu), med(faults)


ours = np.fromfile(tmp + "/t.bin", dtype=np.float64)
theirs = np.fromfile(tmp + "/y.bin", dtype=np.float64)
print(f"fir ours     wall {ours[0]:8.3f} ms  cpu {ours[1]:8.3f} ms  faults {ours[2]:6.0f}")
failed = False
for name, step in (("oaconvolve", lambda: oaconvolve(x, h)[:len(x)]),
                   ("lfilter", lambda: lfilter(h, 1.0, x))):
    y, wall, cpu, faults = timed(step)
    diff = float(np.max(np.abs(theirs - y)))
    same = diff <= 1e-9
    failed = failed or not same
    print(f"fir {name:10} wall {wall:8.3f} ms  cpu {cpu:8.3f} ms  faults {faults:6.0f}"
          f"  ours/{name} wall {ours[0] / wall:.2f} cpu {ours[1] / cpu:.2f}"
          f"  (largest difference of a sample {diff:.3g})")
    print(f"summary: fir {name}: ours/peer cpu {ours[1] / cpu:.2f}  checked: "
          + ("equal" if same else "DIFFER"))
if failed:
    sys.exit("FAILED: the filtered samples differ from scipy's")
PY
