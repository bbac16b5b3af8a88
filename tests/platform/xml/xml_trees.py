#!/usr/bin/env python3
"""Random XML trees written by ElementTree, and a comparison of two files tree by tree.

    xml_trees.py gen DIR COUNT SEED     writes DIR/tN.xml for N in 0..COUNT-1
    xml_trees.py compare DIR COUNT      compares DIR/tN.xml with DIR/tN.out.xml
Whitespace-only texts and tails count as empty (the writer indents); all else must match.
"""
import random
import sys
import xml.etree.ElementTree as ET

TAGS = ["a", "b", "row", "field", "ärende", "Öppna", "x-y", "n.1", "q_r"]
CHARS = "abcXYZ 019åäöÅÄÖ€&<>\"'\t\n;=/"


def rand_text(rng, allow_empty=True):
    if allow_empty and rng.random() < 0.4:
        return None
    return "".join(rng.choice(CHARS) for _ in range(rng.randint(1, 12)))


def build(rng, depth):
    e = ET.Element(rng.choice(TAGS))
    for name in rng.sample(["id", "v", "ä", "data-x", "k"], rng.randint(0, 3)):
        e.set(name, rand_text(rng, False) if rng.random() < 0.8 else "")
    e.text = rand_text(rng)
    if depth < 4:
        for _ in range(rng.randint(0, 4 - depth)):
            child = build(rng, depth + 1)
            child.tail = rand_text(rng)
            e.append(child)
    return e


def canon(e):
    def norm(t):
        return "" if t is None or t.strip(" \t\n\r") == "" else t
    return (e.tag, list(e.attrib.items()), norm(e.text), norm(e.tail), [canon(c) for c in e])


def main():
    cmd, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if cmd == "gen":
        rng = random.Random(int(sys.argv[4]))
        for i in range(count):
            ET.ElementTree(build(rng, 0)).write(f"{folder}/t{i}.xml", encoding="utf-8",
                                                xml_declaration=True)
        return 0
    bad = 0
    for i in range(count):
        a = ET.parse(f"{folder}/t{i}.xml").getroot()
        b = ET.parse(f"{folder}/t{i}.out.xml").getroot()
        a.tail = b.tail = None
        if canon(a) != canon(b):
            bad += 1
            print(f"t{i}: trees differ\n {canon(a)}\n {canon(b)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
