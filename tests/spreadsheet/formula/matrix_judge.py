#!/usr/bin/python3
"""MDETERM, MINVERSE and MMULT of random matrices against numpy.

Builds cases for xlscalc from seeded random matrices (12 x 12 and 200 x 200), runs them and
compares: the largest element difference at most 1e-9 times the largest element, determinants
to 1e-9 relative, and every cell of the 200 x 200 target areas filled.

    matrix_judge.py XLSCALC
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "oracle"))
from cases import xlscalc_results  # noqa: E402


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def ref(c, r):
    return f"{col_name(c)}{r + 1}"


def area(c0, r0, n_cols, n_rows):
    return f"{ref(c0, r0)}:{ref(c0 + n_cols - 1, r0 + n_rows - 1)}"


def inputs(m, c0, r0):
    rows, cols = m.shape
    return [f"{ref(c0 + j, r0 + i)}={m[i, j]!r}" for i in range(rows) for j in range(cols)]


def array_constant(m):
    return "{" + ";".join(",".join(repr(x) for x in row) for row in m) + "}"


def run(xlscalc, lines):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "matrix.tsv")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run([xlscalc, path], check=True, capture_output=True, text=True).stdout
    return xlscalc_results(out)


def area_values(values, case, c0, r0, n):
    """The n x n numbers reported for the array area of case anchored at (c0, r0)."""
    got = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            kind, value = values.get(f"{case}@{ref(c0 + j, r0 + i)}", ("x", "missing"))
            if kind != "n":
                raise SystemExit(f"{case}: {ref(c0 + j, r0 + i)} is {kind} {value}")
            got[i, j] = float(value)
    return got


def main():
    xlscalc = sys.argv[1]
    rng = np.random.default_rng(20261215)
    failures = []

    def check_matrix(name, got, want):
        scale = np.abs(want).max()
        diff = np.abs(got - want).max()
        ok = diff <= 1e-9 * scale
        print(f"{name}: largest difference {diff:.3g} (scale {scale:.3g}) {'ok' if ok else 'FAIL'}")
        if not ok:
            failures.append(name)

    def check_number(name, values, want):
        kind, value = values[name]
        got = float(value) if kind == "n" else float("nan")
        ok = kind == "n" and abs(got - want) <= 1e-9 * abs(want)
        print(f"{name}: {kind} {value}, numpy {want!r} {'ok' if ok else 'FAIL'}")
        if not ok:
            failures.append(name)

    # 12 x 12 as an array constant and as cells: the determinant and the inverse.
    small = rng.uniform(-10, 10, (12, 12))
    big = rng.uniform(-1, 1, (200, 200))
    left = rng.uniform(-1, 1, (200, 200))
    lines = [
        f"det12_const\t\tMDETERM({array_constant(small)})",
        f"det12_cells\t{';'.join(inputs(small, 0, 0))}\tMDETERM({area(0, 0, 12, 12)})\tA20",
        f"inv12\t{';'.join(inputs(small, 0, 0))}\tMINVERSE({area(0, 0, 12, 12)})\t"
        f"{area(0, 20, 12, 12)}",
    ]
    big_in = ";".join(inputs(big, 0, 0))
    lines += [
        f"det200\t{big_in}\tMDETERM({area(0, 0, 200, 200)})\t{ref(0, 210)}",
        f"inv200\t{big_in}\tMINVERSE({area(0, 0, 200, 200)})\t{area(0, 210, 200, 200)}",
        f"mult200\t{big_in};{';'.join(inputs(left, 0, 420))}\t"
        f"MMULT({area(0, 420, 200, 200)},{area(0, 0, 200, 200)})\t{area(0, 210, 200, 200)}",
    ]
    values = run(xlscalc, lines)

    check_number("det12_const", values, np.linalg.det(small))
    check_number("det12_cells", values, np.linalg.det(small))
    check_matrix("inv12", area_values(values, "inv12", 0, 20, 12), np.linalg.inv(small))
    check_number("det200", values, np.linalg.det(big))
    check_matrix("inv200", area_values(values, "inv200", 0, 210, 200), np.linalg.inv(big))
    check_matrix("mult200", area_values(values, "mult200", 0, 210, 200), left @ big)
    if failures:
        raise SystemExit("differ from numpy: " + ", ".join(failures))


if __name__ == "__main__":
    main()
