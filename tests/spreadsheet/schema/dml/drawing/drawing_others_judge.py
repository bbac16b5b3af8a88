#!/usr/bin/python3
"""Rewrites the corpus packages that have drawings with xlsxrewrite and lets other programs
judge the output:

- openpyxl loads every output whose input it loads, with the same images and charts per sheet
  at the same anchor cells (every N-th package; N = 1 for all);
- LibreOffice (headless) converts input and output of COUNT packages to ODS, and per sheet the
  frames (pictures, charts, objects) and custom shapes stand in the same order, with the same
  chart objects.

    drawing_others_judge.py XLSXREWRITE CORPUS_DIR [--every N] [--lo COUNT]

Skips (exit 77 with a message) when the corpus or a judge is missing, unless CI is set.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import xmlcanon  # noqa: E402

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
XLINK = "http://www.w3.org/1999/xlink"


def skip(msg):
    print(msg + ("" if os.environ.get("CI") else " (skipped)"))
    return 1 if os.environ.get("CI") else 77


def anchor_cell(obj):
    a = getattr(obj, "anchor", None)
    frm = getattr(a, "_from", None)
    return (frm.col, frm.row) if frm is not None else repr(a)


def openpyxl_view(path):
    """Per sheet: the anchor cells of its images and of its charts (with their kinds)."""
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    return [(ws.title, sorted(anchor_cell(i) for i in getattr(ws, "_images", [])),
             sorted((type(c).__name__, anchor_cell(c)) for c in getattr(ws, "_charts", [])))
            for ws in wb.worksheets]


def ods_view(path):
    """Per sheet: its frames and custom shapes in order (a frame named by what it holds)."""
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    sheets = []
    for t in root.iter(f"{{{TABLE}}}table"):
        items = []
        for el in t.iter():
            if el.tag == f"{{{DRAW}}}frame":
                inner = [c.tag.split("}")[1] for c in el]
                obj = el.find(f"{{{DRAW}}}object")
                chart = obj is not None and obj.get(f"{{{XLINK}}}href", "").startswith("./Object")
                items.append("frame:" + ("object" if chart else ",".join(inner)))
            elif el.tag == f"{{{DRAW}}}custom-shape":
                items.append("custom-shape")
        sheets.append((t.get(f"{{{TABLE}}}name"), items))
    return sheets


def main(argv):
    tool, corpus = argv[1], argv[2]
    every = int(argv[argv.index("--every") + 1]) if "--every" in argv else 1
    lo = int(argv[argv.index("--lo") + 1]) if "--lo" in argv else 0
    files, status = xmlcanon.corpus_packages(corpus)
    if status is not None:
        return status
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        return skip("openpyxl is not installed")
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if lo and not office:
        return skip("LibreOffice is not installed")
    pkgs = []
    for f in files:
        try:
            names = zipfile.ZipFile(f).namelist()
        except zipfile.BadZipFile:
            continue
        if any(n.startswith("xl/drawings/drawing") for n in names):
            pkgs.append(f)
    bad = judged = 0
    with tempfile.TemporaryDirectory() as tmp:
        outs = {}
        for i, f in enumerate(pkgs[::every]):
            out = os.path.join(tmp, f"out{i}", os.path.basename(f))
            os.makedirs(os.path.dirname(out))
            run = subprocess.run([tool, f, out], capture_output=True, text=True, timeout=120)
            if run.returncode != 0:
                print(f"FAIL {os.path.basename(f)}: xlsxrewrite {run.stderr[-300:]}")
                bad += 1
                continue
            outs[f] = out
            try:
                want = openpyxl_view(f)
            except Exception:  # openpyxl does not load the input: nothing to judge
                continue
            judged += 1
            try:
                got = openpyxl_view(out)
            except Exception as e:
                print(f"FAIL {os.path.basename(f)}: openpyxl does not load the output: {e}")
                bad += 1
                continue
            if got != want:
                print(f"DIFF {os.path.basename(f)}: openpyxl {want} against {got}")
                bad += 1
        print(f"openpyxl: {judged} packages judged, {bad} failed")
        if lo:
            step = max(1, len(pkgs) // lo)
            sample = pkgs[::step][:lo]
            srcs, dsts = os.path.join(tmp, "lo_in"), os.path.join(tmp, "lo_out")
            profile = os.path.join(tmp, "profile")
            os.makedirs(srcs)
            os.makedirs(dsts)
            todo = []
            for f in sample:
                out = outs.get(f)
                if not out:
                    run = subprocess.run([tool, f, os.path.join(tmp, "x.xlsx")],
                                         capture_output=True)
                    if run.returncode != 0:
                        continue
                    out = os.path.join(tmp, f"lo{len(todo)}.xlsx")
                    os.replace(os.path.join(tmp, "x.xlsx"), out)
                a = os.path.join(srcs, f"p{len(todo)}.xlsx")
                b = os.path.join(dsts, f"p{len(todo)}.xlsx")
                shutil.copy(f, a)
                shutil.copy(out, b)
                todo.append((f, a, b))
            for d in (srcs, dsts):
                subprocess.run([office, f"-env:UserInstallation=file://{profile}", "--headless",
                                "--convert-to", "ods", "--outdir", d + "_ods"] +
                               [x for _, a, b in todo for x in [a if d == srcs else b]],
                               capture_output=True, timeout=1200)
            lo_bad = 0
            for f, a, b in todo:
                oa = os.path.join(srcs + "_ods", os.path.basename(a)[:-5] + ".ods")
                ob = os.path.join(dsts + "_ods", os.path.basename(b)[:-5] + ".ods")
                if not os.path.exists(oa):
                    continue  # LibreOffice does not take the input
                if not os.path.exists(ob):
                    print(f"FAIL {os.path.basename(f)}: LibreOffice does not convert the output")
                    lo_bad += 1
                    continue
                va, vb = ods_view(oa), ods_view(ob)
                if va != vb:
                    print(f"DIFF {os.path.basename(f)}: LibreOffice {va} against {vb}")
                    lo_bad += 1
            print(f"LibreOffice: {len(todo)} packages judged, {lo_bad} failed")
            bad += lo_bad
    return 0 if bad == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
