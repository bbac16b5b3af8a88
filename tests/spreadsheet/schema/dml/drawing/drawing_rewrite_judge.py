#!/usr/bin/python3
"""Rewrites every corpus package that has drawings with xlsxrewrite and judges the output: the
archive tests whole; each drawing part (sheet drawings and the user shapes of charts) equals
its input under xmlcanon.py with markup-compatibility content kept; each chart part likewise
(those the chart corpus test lists excepted); every media part is
byte-identical (sha256) and every relationship of a drawing or chart part names the same
target. With --cells, the cell dump of each output (tools/xlsxcells) equals its input's, and
the outputs whose dump equals the reference dump of the corpus are counted.

    drawing_rewrite_judge.py XLSXREWRITE CORPUS_DIR [--every N] [--cells XLSXCELLS [--cells-every M]]

(--cells-every M dumps every M-th package judged.)

Fails when a package crashes the tool, the archive written is damaged, a media part or a
relationship changes, a part listed as differing comes back equal (the list is to shrink), or
the share of equal drawing parts among those not listed falls below the floor. Skips (exit 77
with a message) when the corpus is missing, unless CI is set.
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "chart"))
import xmlcanon  # noqa: E402
import chart_corpus_roundtrip  # noqa: E402

FLOOR = 1.0  # today's share of the drawing parts not listed
# Drawing parts that differ, with the reason (package, part).
KNOWN = {
    # A strict part's miter limit "800%" is written as 800000 (the same percentage in
    # 100000ths, as the transitional form writes it).
    ("c-TryToLoad__LO__xlsx__universal-content-strict.xlsx", "xl/drawings/drawing1.xml"),
}


def is_drawing(name):
    return name.startswith("xl/drawings/") and name.endswith(".xml") and "/_rels/" not in name


def is_chart(name):
    return name.startswith("xl/charts/chart") and name.endswith(".xml")


def rels_of(z, part):
    """{id: (type, target)} of a part's relationships."""
    folder, base = part.rsplit("/", 1)
    name = f"{folder}/_rels/{base}.rels"
    if name not in z.namelist():
        return {}
    root = ET.fromstring(z.read(name))
    return {r.get("Id"): (r.get("Type"), r.get("Target")) for r in root}


def judge(src, out, tmp):
    """(drawing parts, equal ones, failures) of one package."""
    a, b = zipfile.ZipFile(src), zipfile.ZipFile(out)
    fails = []
    if b.testzip() is not None:
        return 0, 0, [("archive", "damaged")]
    names_a = set(a.namelist())
    if names_a != set(b.namelist()):
        fails.append(("entries", f"{sorted(names_a ^ set(b.namelist()))[:4]}"))
    drawings = equal = 0
    for name in sorted(names_a):
        if name not in b.namelist():
            continue
        da, db = a.read(name), b.read(name)
        if name.startswith("xl/media/"):
            if hashlib.sha256(da).digest() != hashlib.sha256(db).digest():
                fails.append((name, "media bytes differ"))
            continue
        if not (is_drawing(name) or is_chart(name)):
            continue
        if rels_of(a, name) != rels_of(b, name):
            fails.append((name, "relationships differ"))
        pa, pb = os.path.join(tmp, "a.xml"), os.path.join(tmp, "b.xml")
        with open(pa, "wb") as h:
            h.write(da)
        with open(pb, "wb") as h:
            h.write(db)
        try:
            d = xmlcanon.compare(pa, pb, keep_mc=True)
        except ET.ParseError as e:
            d = f"error: the part written is not XML: {e}"
        if is_drawing(name):
            drawings += 1
            if d is None:
                equal += 1
                if (os.path.basename(src), name) in KNOWN:
                    fails.append((name, "NOW EQUAL (take it off the list)"))
                continue
            if (os.path.basename(src), name) in KNOWN:
                continue
        if d is not None and (os.path.basename(src), name) not in getattr(chart_corpus_roundtrip, "KNOWN", set()):
            fails.append((name, d))
    return drawings, equal, fails


def cell_dump(cells, path):
    run = subprocess.run([cells, path], capture_output=True, timeout=120)
    return run.stdout if run.returncode == 0 else None


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    cells = argv[argv.index("--cells") + 1] if "--cells" in argv else None
    cells_every = int(argv[argv.index("--cells-every") + 1]) if "--cells-every" in argv else 1
    dumped = as_reference = references = 0
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    with_drawings = []
    for f in files:
        try:
            if any(is_drawing(n) for n in zipfile.ZipFile(f).namelist()):
                with_drawings.append(f)
        except zipfile.BadZipFile:
            continue
    jobs = with_drawings[::every]
    total = equal = bad = 0
    listed = sum(1 for _, n in KNOWN)
    with tempfile.TemporaryDirectory() as tmp:
        for index, f in enumerate(jobs):
            out = os.path.join(tmp, "out.xlsx")
            run = subprocess.run([tool, f, out], capture_output=True, text=True, timeout=120)
            if run.returncode != 0:
                print(f"FAIL {os.path.basename(f)}: xlsxrewrite {run.returncode} {run.stderr[-300:]}")
                bad += 1
                continue
            n, e, fails = judge(f, out, tmp)
            total += n
            equal += e
            for part, why in fails:
                print(f"DIFF {os.path.basename(f)} {part}: {why}")
            # A drawing part that differs counts against the floor; anything else fails, as
            # does a listed part that comes back equal.
            bad += sum(1 for part, why in fails
                       if not is_drawing(part) or why.startswith("NOW EQUAL"))
            if cells and index % cells_every == 0:
                before, after = cell_dump(cells, f), cell_dump(cells, out)
                if before != after:
                    print(f"CELLS {os.path.basename(f)}: the dump of the output differs")
                    bad += 1
                    continue
                dumped += 1
                reference = os.path.join(corpus, "expected", os.path.basename(f) + ".tsv")
                if after is not None and os.path.exists(reference):
                    references += 1
                    with open(reference, "rb") as r:
                        as_reference += r.read() == after
    share = equal / (total - listed) if total > listed else 1.0
    print(f"packages {len(jobs)}, drawing parts equal {equal}/{total} ({share:.1%}), "
          f"{listed} listed")
    if cells:
        print(f"cell dumps equal to the input's {dumped}, to the reference "
              f"{as_reference}/{references}")
    return 0 if share >= FLOOR and bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
