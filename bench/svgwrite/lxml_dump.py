#!/usr/bin/python3
"""lxml's tree dump of a drawing, timed: lxml_dump.py FILE REPEATS RUNS OUT.

The document is parsed before the clock; each run dumps it REPEATS times with etree.tostring
(with its declaration, as a saved file has one). Prints the median CPU and wall microseconds
of one dump over RUNS runs ("cpu_us wall_us") and writes the last dump to OUT, so the caller
can check that it holds what the writer wrote.
"""
import sys
import time

from lxml import etree


def main():
    path, repeats, runs, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    tree = etree.parse(path, etree.XMLParser(resolve_entities=False, no_network=True,
                                             huge_tree=True))
    cpu, wall = [], []
    dumped = b""
    for _ in range(runs + 1):  # the first run warms up and is not counted
        c0, w0 = time.process_time(), time.perf_counter()
        for _ in range(repeats):
            dumped = etree.tostring(tree, encoding="utf-8", xml_declaration=True)
        cpu.append((time.process_time() - c0) * 1e6 / repeats)
        wall.append((time.perf_counter() - w0) * 1e6 / repeats)
    cpu, wall = sorted(cpu[1:]), sorted(wall[1:])
    with open(out, "wb") as f:
        f.write(dumped)
    print("%.3f %.3f" % (cpu[len(cpu) // 2], wall[len(wall) // 2]))


if __name__ == "__main__":
    main()
