#!/usr/bin/python3
"""Prints a formula benchmark's figures and its ratios: the first side is ours, each further
side a peer, each given as NAME LINE with LINE "seconds cells sum chars" (the formula cells
computed, the sum of their numbers, the characters of their texts). Fails when a peer's cells
or characters differ from ours or its sum differs by more than 1e-9 relative.

usage: compare.py NAME LINE [NAME LINE]..."""
import sys


def main():
    args = sys.argv[1:]
    sides = [(args[i], args[i + 1].split()) for i in range(0, len(args) - 1, 2)]
    name0, (t0, cells0, sum0, chars0) = sides[0]
    print("%-13s %8s s  cells %s  sum %s  chars %s" % (name0, t0, cells0, sum0, chars0))
    status = 0
    for name, (t, cells, total, chars) in sides[1:]:
        ratio = float(t0) / float(t) if float(t) > 0 else float("inf")
        print("%-13s %8s s  cells %s  sum %s  chars %s  ratio ours / %s %.3f" % (
            name, t, cells, total, chars, name, ratio))
        a, b = float(sum0), float(total)
        if cells != cells0 or chars != chars0 or abs(a - b) > 1e-9 * max(1.0, abs(a), abs(b)):
            print("  %s disagrees with ours" % name)
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
