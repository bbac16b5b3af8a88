#!/usr/bin/python3
"""The judge of bench_svgwrite's outputs: c14n_equal.py FIRST OTHER...

Each file is read by lxml and turned into canonical XML (C14N 2.0: attributes in one order,
one spelling of characters and references, no declaration), with the blanks around each text
stripped, as the writers indent alike content differently and a text with spans is mixed
content. Exits 0 when every file's canonical form is the first's; else prints where the first
that differs parts from it and exits 1.
"""
import sys

from lxml import etree


def canonical(path):
    return etree.canonicalize(from_file=path, strip_text=True)


def main():
    first = canonical(sys.argv[1])
    for path in sys.argv[2:]:
        other = canonical(path)
        if other == first:
            continue
        at = next((i for i, (a, b) in enumerate(zip(first, other)) if a != b),
                  min(len(first), len(other)))
        print("%s differs from %s at character %d:\n  %r\n  %r" % (
            path, sys.argv[1], at, first[max(0, at - 60):at + 60],
            other[max(0, at - 60):at + 60]), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
