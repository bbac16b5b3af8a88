#!/usr/bin/python3
"""lxml's tree dump of a drawing, timed.

lxml_dump.py FILE REPEATS RUNS OUT: the document is parsed before the clock; each run dumps it
REPEATS times with etree.tostring (with its declaration, as a saved file has one). Prints the
median CPU and wall microseconds of one dump over RUNS runs ("cpu_us wall_us") and writes the
last dump to OUT, so the caller can check that it holds what the writer wrote.

lxml_dump.py --serve: the same steps one at a time, so that the caller can take its own samples
in turn with these: reads lines from standard input and answers each with one line.
  load FILE       parses FILE (the document the next lines dump); answers "ok"
  run REPEATS     dumps it REPEATS times; answers "cpu_us wall_us" of one dump
  save OUT        writes the last dump to OUT; answers "ok"
"""
import sys
import time

from lxml import etree


def parse(path):
    return etree.parse(path, etree.XMLParser(resolve_entities=False, no_network=True,
                                             huge_tree=True))


def sample(tree, repeats):
    """One sample: CPU and wall microseconds of one dump, and the last dump. One dump before the
    clock brings the tree back into the caches a caller taking turns used meanwhile."""
    dumped = etree.tostring(tree, encoding="utf-8", xml_declaration=True)
    c0, w0 = time.process_time(), time.perf_counter()
    for _ in range(repeats):
        dumped = etree.tostring(tree, encoding="utf-8", xml_declaration=True)
    return ((time.process_time() - c0) * 1e6 / repeats,
            (time.perf_counter() - w0) * 1e6 / repeats, dumped)


def serve():
    tree, dumped = None, b""
    for line in sys.stdin:
        command, _, argument = line.strip().partition(" ")
        if command == "load":
            tree = parse(argument)
            print("ok")
        elif command == "run" and tree is not None:
            cpu, wall, dumped = sample(tree, int(argument))
            print("%.3f %.3f" % (cpu, wall))
        elif command == "save":
            with open(argument, "wb") as f:
                f.write(dumped)
            print("ok")
        else:
            print("error: %s" % line.strip())
        sys.stdout.flush()


def main():
    if sys.argv[1:] == ["--serve"]:
        serve()
        return
    path, repeats, runs, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    tree = parse(path)
    cpu, wall = [], []
    dumped = b""
    for _ in range(runs + 1):  # the first run warms up and is not counted
        c, w, dumped = sample(tree, repeats)
        cpu.append(c)
        wall.append(w)
    cpu, wall = sorted(cpu[1:]), sorted(wall[1:])
    with open(out, "wb") as f:
        f.write(dumped)
    print("%.3f %.3f" % (cpu[len(cpu) // 2], wall[len(wall) // 2]))


if __name__ == "__main__":
    main()
