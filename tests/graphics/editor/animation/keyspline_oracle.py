#!/usr/bin/python3
"""Reference values of SMIL key-spline easing: for the cubic Bezier from (0,0) over (x1,y1) and
(x2,y2) to (1,1), solve x(s) = t with brentq and print y(s). One line per case:
"x1 y1 x2 y2 t y"."""
from scipy.optimize import brentq

SPLINES = [(0.42, 0, 0.58, 1), (0.25, 0.1, 0.25, 1), (0, 0, 1, 1), (0.5, 0, 0.5, 1)]


def bezier(p1, p2, s):
    u = 1 - s
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s ** 3


for x1, y1, x2, y2 in SPLINES:
    for k in range(41):
        t = k / 40
        if t in (0, 1):
            s = t
        else:
            s = brentq(lambda s: bezier(x1, x2, s) - t, 0, 1, xtol=1e-15)
        print(f"{x1!r} {y1!r} {x2!r} {y2!r} {t!r} {bezier(y1, y2, s)!r}")
