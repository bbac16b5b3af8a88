#!/usr/bin/python3
"""Compares a formula benchmark's results cell by cell: OURS and PEER are "row col value" files
(bench_xlsrecalc's cells.tsv, lo_calc.py's and hf_calc.js's CELLS), a value being a number, a
text after "'" or an error "#". Every cell of PEER must be in OURS with the same value: texts
and errors equal, numbers within TOL relative (|a - b| <= TOL * max(1, |a|, |b|)). With --same
the two must also hold the same cells. Prints the cells compared and the first differences;
fails when any differ.

usage: cells_compare.py NAME OURS PEER [--tol TOL] [--same]"""
import argparse
import sys


def load(path):
    cells = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            row, col, value = line.rstrip("\n").split("\t", 2)
            cells[(int(row), int(col))] = value
    return cells


def same(a, b, tol):
    if a.startswith(("'", "#")) or b.startswith(("'", "#")):
        return a == b
    x, y = float(a), float(b)
    return abs(x - y) <= tol * max(1.0, abs(x), abs(y))


def ref(cell):
    row, col = cell
    name = ""
    col += 1
    while col:
        col, r = divmod(col - 1, 26)
        name = chr(65 + r) + name
    return "%s%d" % (name, row + 1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("name")
    p.add_argument("ours")
    p.add_argument("peer")
    p.add_argument("--tol", type=float, default=1e-9)
    p.add_argument("--same", action="store_true")
    a = p.parse_args()
    ours, peer = load(a.ours), load(a.peer)
    missing = [c for c in peer if c not in ours]
    extra = [c for c in ours if c not in peer] if a.same else []
    differ = [c for c in peer if c in ours and not same(ours[c], peer[c], a.tol)]
    print("%s: %d cells compared one by one (tolerance %g), %d differ, %d missing on our side, "
          "%d missing on the peer's" % (a.name, len(peer), a.tol, len(differ), len(missing),
                                        len(extra)))
    for c in sorted(differ)[:10]:
        print("  %s ours %s, %s %s" % (ref(c), ours[c], a.name, peer[c]))
    for c in sorted(missing)[:5]:
        print("  %s missing on our side" % ref(c))
    for c in sorted(extra)[:5]:
        print("  %s missing on the peer's side" % ref(c))
    sys.exit(1 if differ or missing or extra else 0)


if __name__ == "__main__":
    main()
