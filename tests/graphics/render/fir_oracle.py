"""Reference FIR designs and filtering for the filter tests (python3-scipy).

    fir_oracle.py design       reads lines "KIND N F1 [F2]" on stdin and prints, per line, the
                               firwin coefficients (repr, blank-separated) or "refused"
    fir_oracle.py lfilter H X Y   reads raw doubles from H (taps) and X (samples), writes
                               lfilter(h, 1, x) as raw doubles to Y
"""
import sys

import numpy as np
from scipy.signal import firwin, lfilter


def design(kind, n, f1, f2=None):
    common = dict(window="boxcar", scale=False, fs=1.0)
    if kind == "lowpass":
        return firwin(n, f1, **common)
    if kind == "highpass":
        return firwin(n, f1, pass_zero=False, **common)
    if kind == "passband":
        return firwin(n, [f1, f2], pass_zero=False, **common)
    if kind == "stopband":
        return firwin(n, [f1, f2], pass_zero=True, **common)
    raise ValueError(kind)


if sys.argv[1] == "design":
    for line in sys.stdin:
        p = line.split()
        if not p:
            continue
        try:
            h = design(p[0], int(p[1]), *(float(v) for v in p[2:]))
            print(" ".join(repr(float(v)) for v in h))
        except ValueError:
            print("refused")
elif sys.argv[1] == "lfilter":
    h = np.fromfile(sys.argv[2], dtype=np.float64)
    x = np.fromfile(sys.argv[3], dtype=np.float64)
    lfilter(h, 1.0, x).astype(np.float64).tofile(sys.argv[4])
