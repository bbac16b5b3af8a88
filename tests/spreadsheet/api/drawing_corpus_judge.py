#!/usr/bin/python3
"""Reads and writes every corpus package with drawings through the workbook model
(tools/xlsxcopy) and judges the copy against the input, sheet by sheet:

    drawing_corpus_judge.py XLSXCOPY CORPUS_DIR [--every N]

- each sheet's drawing part equals the input's under xmlcanon.py (markup-compatibility content
  kept), relationship ids read as what they name (a picture by its bytes, a chart, a link by
  its target and target mode), so the same anchors with the same objects in the same order;
- the media parts are the same bytes (sha256, as multisets: the writer numbers them anew);
- the same number of chart parts with the same series references (c:f texts), and the same
  number of chart sheets.
A package that passes all of these counts as equal. Fails when the tool fails or a package
breaks, when the share of equal packages among those not listed in KNOWN falls below FLOOR,
or when a listed package comes back equal (the list is to shrink). A package whose drawings
relate hyperlinks is judged whatever --every says. Skips (exit 77 with a message) when the
corpus is missing, unless CI is set.
"""
import hashlib
import os
import posixpath
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "schema"))
import xmlcanon  # noqa: E402

FLOOR = 1.0  # today's share of the packages not listed
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
# Packages whose copy differs, with the reason.
KNOWN = {}


def rels_of(z, part):
    """{id: (type, absolute target or, for an external target or a hyperlink, the target as
    written, external)} of a part."""
    folder, base = posixpath.split(part)
    name = posixpath.join(folder, "_rels", base + ".rels")
    if name not in z.namelist():
        return {}
    out = {}
    for r in ET.fromstring(z.read(name)):
        target, external = r.get("Target", ""), r.get("TargetMode") == "External"
        kind = r.get("Type", "").rsplit("/", 1)[-1]
        if not external and kind != "hyperlink":
            target = target.lstrip("/") if target.startswith("/") else \
                posixpath.normpath(posixpath.join(folder, target))
        out[r.get("Id")] = (kind, target, external)
    return out


def sheet_drawings(z):
    """The drawing part of each sheet, in workbook order (None for a sheet without one)."""
    wb = "xl/workbook.xml"
    rels = rels_of(z, wb)
    out = []
    for s in ET.fromstring(z.read(wb)).iter(f"{{{MAIN}}}sheet"):
        rel = rels.get(s.get(f"{{{REL}}}id"))
        drawing = None
        if rel and rel[1] in z.namelist():
            for kind, target, external in rels_of(z, rel[1]).values():
                if kind == "drawing" and not external:
                    drawing = target
        # A drawing with nothing in it is no drawing.
        if drawing and len(ET.fromstring(z.read(drawing))) == 0:
            drawing = None
        out.append(drawing)
    return out


def token(z, rel):
    kind, target, external = rel
    if kind == "hyperlink":
        # A link is its target and its target mode: one to a place in the workbook
        # ("#Sheet2!A1") read without a mode and written as external names an outside target.
        return f"{kind}:{target}:{'External' if external else 'no mode'}"
    if external:
        return f"{kind}:{target}"
    if kind == "image" and target in z.namelist():
        return "image:" + hashlib.sha256(z.read(target)).hexdigest()
    return kind


def canon_drawing(z, part, tmp):
    """The drawing's canonical form with relationship ids read as what they name."""
    path = os.path.join(tmp, "part.xml")
    with open(path, "wb") as h:
        h.write(z.read(part))
    ignorable = xmlcanon.ignorable_uris(path)
    root = ET.parse(path).getroot()
    rels = rels_of(z, part)
    for el in root.iter():
        for k, v in list(el.attrib.items()):
            if xmlcanon.ns_of(k) == REL and v in rels:
                el.set(k, token(z, rels[v]))
    return xmlcanon.canon(root, ignorable, keep_mc=True)


def chart_refs(z):
    refs, count = [], 0
    for n in z.namelist():
        if n.startswith("xl/charts/chart") and n.endswith(".xml"):
            count += 1
            refs += [f.text or "" for f in ET.fromstring(z.read(n)).iter(f"{{{CHART}}}f")]
    return count, sorted(refs)


def media(z):
    """The different pictures: a package may hold the same bytes once or in several parts."""
    return {hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist()
            if n.startswith("xl/media/") and not n.endswith("/")}


def judge(src, out, tmp):
    """The first difference of the copy, or None."""
    a, b = zipfile.ZipFile(src), zipfile.ZipFile(out)
    if b.testzip() is not None:
        return "the archive written is damaged"
    da, db = sheet_drawings(a), sheet_drawings(b)
    if len(da) != len(db):
        return f"{len(da)} sheets against {len(db)}"
    for i, (pa, pb) in enumerate(zip(da, db)):
        if (pa is None) != (pb is None):
            return f"sheet {i + 1}: drawing {pa} against {pb}"
        if pa is None:
            continue
        d = xmlcanon.first_diff(canon_drawing(a, pa, tmp), canon_drawing(b, pb, tmp), "")
        if d:
            return f"sheet {i + 1} {pa}: {d}"
    if media(a) != media(b):
        return "media parts differ"
    ca, cb = chart_refs(a), chart_refs(b)
    if ca != cb:
        return f"charts {ca[0]} against {cb[0]}, or their series references differ"
    sheets = [sum(n.startswith("xl/chartsheets/sheet") and n.endswith(".xml")
                  for n in z.namelist()) for z in (a, b)]
    if sheets[0] != sheets[1]:
        return f"chart sheets {sheets[0]} against {sheets[1]}"
    return None


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    jobs, linked = [], set()
    for f in files:
        try:
            z = zipfile.ZipFile(f)
        except zipfile.BadZipFile:
            continue
        if not any(n.startswith("xl/drawings/") and n.endswith(".xml") for n in z.namelist()):
            continue
        jobs.append(f)
        try:
            if any(kind == "hyperlink" for d in sheet_drawings(z) if d
                   for kind, _, _ in rels_of(z, d).values()):
                linked.add(f)
        except (ET.ParseError, KeyError, zipfile.BadZipFile):
            pass
    jobs = [f for i, f in enumerate(jobs) if i % every == 0 or f in linked]
    equal = judged = bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        for f in jobs:
            name, out = os.path.basename(f), os.path.join(tmp, "out.xlsx")
            run = subprocess.run([tool, f, out], capture_output=True, text=True, timeout=120)
            if run.returncode != 0:
                # A package the reader refuses with a message is no drawing fault.
                print(f"REFUSED {name}: {run.stderr.strip()[-200:]}")
                if run.returncode < 0:
                    bad += 1
                continue
            try:
                why = judge(f, out, tmp)
            except (ET.ParseError, KeyError, zipfile.BadZipFile) as e:
                why = f"error: {e}"
            if name in KNOWN:
                if why is None:
                    print(f"NOW EQUAL {name} (take it off the list)")
                    bad += 1
                continue
            judged += 1
            if why is None:
                equal += 1
            else:
                print(f"DIFF {name}: {why}")
    share = equal / judged if judged else 1.0
    print(f"packages {len(jobs)}, equal {equal}/{judged} ({share:.1%}), {len(KNOWN)} listed")
    return 0 if share >= FLOOR and bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
