#!/usr/bin/python3
"""Judges a workbook whose first sheet holds, made by code, a bar chart over B1:D10 with series
names, a text box "one" CR "two" and a shape with transparency 0.25.

    drawing_judge.py BOOK.xlsx [--lo] [--png OUT.png]

openpyxl reads one bar chart of three series named by B1, C1 and D1 with values from rows 2 to
10; the drawing part, read by xmllint, holds both texts, an alpha of 75000 and three distinct
ids; with --lo, LibreOffice renders the sheet into a PDF whose chart area (A12:H26, on the
first page) is not blank (pdftoppm). --png keeps the page image. Prints "ok" or the faults; exits 0 when openpyxl or LibreOffice is missing outside CI
(with a message) and 1 on a fault.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile


def skip(why):
    if os.environ.get("CI"):
        print("FAIL " + why)
        return 1
    print("SKIP " + why)
    return 0


def judge_openpyxl(path, faults):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    charts = ws._charts
    if len(charts) != 1:
        faults.append(f"openpyxl: {len(charts)} charts")
        return
    chart = charts[0]
    if chart.tagname != "barChart":
        faults.append(f"openpyxl: a {chart.tagname}")
    series = chart.series
    want_names = ["'Sheet1'!$B$1", "'Sheet1'!$C$1", "'Sheet1'!$D$1"]
    want_vals = ["'Sheet1'!$B$2:$B$10", "'Sheet1'!$C$2:$C$10", "'Sheet1'!$D$2:$D$10"]
    def plain(ref):
        return ref.replace("'", "") if ref else None
    want_names = [plain(n) for n in want_names]
    want_vals = [plain(v) for v in want_vals]
    names = [plain(s.tx.strRef.f) if s.tx and s.tx.strRef else None for s in series]
    vals = [plain(s.val.numRef.f) if s.val and s.val.numRef else None for s in series]
    if names != want_names:
        faults.append(f"openpyxl: series names {names}")
    if vals != want_vals:
        faults.append(f"openpyxl: series values {vals}")


def judge_drawing(path, faults):
    with zipfile.ZipFile(path) as z:
        drawings = [n for n in z.namelist() if n.startswith("xl/drawings/drawing")
                    and n.endswith(".xml")]
        if len(drawings) != 1:
            faults.append(f"drawing parts: {drawings}")
            return
        part = z.read(drawings[0])
    with tempfile.NamedTemporaryFile(suffix=".xml") as f:
        f.write(part)
        f.flush()

        def xpath(expr):
            run = subprocess.run(["xmllint", "--xpath", expr, f.name],
                                 capture_output=True, text=True)
            return run.stdout.strip()

        def el(name):
            return f"*[local-name()='{name}']"
        text = xpath(f"string(//{el('sp')}[{el('nvSpPr')}/{el('cNvSpPr')}/@txBox='1']"
                     f"//{el('t')})")
        if "one" not in text or "two" not in text:
            faults.append(f"drawing: text box text {text!r}")
        alpha = xpath(f"string(//{el('sp')}/{el('spPr')}//{el('alpha')}/@val)")
        if alpha != "75000":
            faults.append(f"drawing: alpha {alpha!r}")
        ids = xpath(f"//{el('cNvPr')}/@id").split()
        if len(ids) != 3 or len(set(ids)) != 3:
            faults.append(f"drawing: ids {ids}")


def judge_rendering(path, png, faults):
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office or not shutil.which("pdftoppm"):
        return "LibreOffice or pdftoppm is missing"
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run([office, "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "pdf", "--outdir", tmp, path],
                       capture_output=True, timeout=180)
        pdf = os.path.join(tmp, os.path.splitext(os.path.basename(path))[0] + ".pdf")
        if not os.path.exists(pdf):
            faults.append("LibreOffice wrote no PDF")
            return None
        subprocess.run(["pdftoppm", "-png", "-r", "60", pdf, os.path.join(tmp, "page")],
                       check=True)
        pages = sorted(p for p in os.listdir(tmp) if p.startswith("page"))
        image = Image.open(os.path.join(tmp, pages[0])).convert("RGB")
        if png:  # every page: OUT-1.png, OUT-2.png ...
            for i, p in enumerate(pages):
                shutil.copy(os.path.join(tmp, p), f"{os.path.splitext(png)[0]}-{i + 1}.png")
        # The chart stands below the data (A12:H26): some of its pixels are neither white nor
        # the black or grey of text and lines. The text box and the shape (columns J to L)
        # fall on another page.
        w, h = image.size
        box = image.crop((int(w * 0.05), int(h * 0.2), int(w * 0.85), int(h * 0.6)))
        coloured = sum(1 for r, g, b in box.getdata()
                       if max(r, g, b) - min(r, g, b) > 40)
        if coloured < 50:
            faults.append(f"rendering: the chart area is blank ({coloured} coloured pixels)")
    return None


def main(argv):
    path = argv[1]
    png = argv[argv.index("--png") + 1] if "--png" in argv else None
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        return skip("openpyxl is not installed")
    faults = []
    judge_openpyxl(path, faults)
    judge_drawing(path, faults)
    missing = judge_rendering(path, png, faults) if "--lo" in argv else None
    for f in faults:
        print("FAIL " + f)
    if faults:
        return 1
    if missing:
        return skip(missing)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
