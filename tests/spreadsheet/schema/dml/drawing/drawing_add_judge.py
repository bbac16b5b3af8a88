#!/usr/bin/python3
"""A chart added by drawingadd, judged by other programs.

openpyxl makes a workbook with numbers in Sheet1!A1:D10 and a picture; drawingadd adds a bar
chart over B1:D10 on B12:I27. Then:
- openpyxl reads one image and one bar chart of three series anchored at B12;
- LibreOffice's ODS holds the picture and a chart object of class "chart:bar" with three series;
- LibreOffice's PDF shows coloured bars inside the chart's area (the rows below the numbers),
  rendered by pdftoppm.

    drawing_add_judge.py DRAWINGADD [KEEP_DIR]

KEEP_DIR keeps the files (the page as page-1.png) for a look. Skips (exit 77 with a message)
when a judge is missing, unless CI is set.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile
import xml.etree.ElementTree as ET

CHART = "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
XLINK = "http://www.w3.org/1999/xlink"


def skip(msg):
    print(msg + ("" if os.environ.get("CI") else " (skipped)"))
    return 1 if os.environ.get("CI") else 77


def make_input(folder):
    import openpyxl
    from openpyxl.drawing.image import Image
    from PIL import Image as PILImage
    png = os.path.join(folder, "dot.png")
    PILImage.new("RGB", (40, 30), (200, 30, 30)).save(png)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    for r in range(1, 11):
        for c in range(1, 5):
            ws.cell(row=r, column=c, value=r * c + (c - 1) * 3)
    ws.add_image(Image(png), "F2")
    path = os.path.join(folder, "in.xlsx")
    wb.save(path)
    return path


def check_openpyxl(path, failures):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ws = openpyxl.load_workbook(path).active
    images, charts = ws._images, ws._charts
    if len(images) != 1:
        failures.append(f"openpyxl: {len(images)} images")
    if len(charts) != 1:
        failures.append(f"openpyxl: {len(charts)} charts")
        return
    c = charts[0]
    if type(c).__name__ != "BarChart" or len(c.series) != 3:
        failures.append(f"openpyxl: {type(c).__name__} of {len(c.series)} series")
    frm = c.anchor._from
    if (frm.col, frm.row) != (1, 11):
        failures.append(f"openpyxl: chart anchored at column {frm.col}, row {frm.row}")


def convert(office, profile, path, fmt, folder):
    subprocess.run([office, f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", fmt, "--outdir", folder, path],
                   check=True, capture_output=True, timeout=600)
    return os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + "." + fmt)


def check_ods(path, failures):
    with zipfile.ZipFile(path) as z:
        content = ET.fromstring(z.read("content.xml"))
        frames = list(content.iter(f"{{{DRAW}}}frame"))
        # A chart's frame holds its object and a replacement image.
        objects = [f.find(f"{{{DRAW}}}object") for f in frames]
        objects = [o for o in objects if o is not None]
        pictures = [f for f in frames if f.find(f"{{{DRAW}}}object") is None
                    and f.find(f"{{{DRAW}}}image") is not None]
        if len(pictures) != 1 or len(objects) != 1:
            failures.append(f"ods: {len(pictures)} pictures, {len(objects)} objects")
            return
        name = objects[0].get(f"{{{XLINK}}}href").lstrip("./")
        chart = ET.fromstring(z.read(name + "/content.xml"))
    kinds = [c.get(f"{{{CHART}}}class") for c in chart.iter(f"{{{CHART}}}chart")]
    series = list(chart.iter(f"{{{CHART}}}series"))
    if kinds != ["chart:bar"] or len(series) != 3:
        failures.append(f"ods chart: {kinds}, {len(series)} series")


def check_pdf(path, folder, failures):
    """Coloured pixels (bars) in the part of the page below the ten rows of numbers."""
    from PIL import Image as PILImage
    subprocess.run(["pdftoppm", "-r", "60", "-png", "-f", "1", "-l", "1", path,
                    os.path.join(folder, "page")], check=True, timeout=120)
    png = [f for f in os.listdir(folder) if f.startswith("page") and f.endswith(".png")][0]
    image = PILImage.open(os.path.join(folder, png)).convert("RGB")
    w, h = image.size
    # Rows 12 to 27 of 15 points under a top margin of about 0.75 inch: the page's upper
    # half below its first fifth holds the chart and nothing else.
    box = (int(w * 0.1), int(h * 0.22), int(w * 0.9), int(h * 0.55))
    region = image.crop(box)
    coloured = sum(1 for r, g, b in region.getdata() if max(r, g, b) - min(r, g, b) > 60)
    share = coloured / (region.size[0] * region.size[1])
    if share < 0.01:
        failures.append(f"pdf: {share:.4f} of the chart area coloured")
    return share


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    tool = argv[1]
    try:
        import openpyxl  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        return skip("openpyxl or Pillow is missing")
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office or not shutil.which("pdftoppm"):
        return skip("LibreOffice or pdftoppm is missing")
    folder = argv[2] if len(argv) > 2 else tempfile.mkdtemp(prefix="drawingadd_")
    os.makedirs(folder, exist_ok=True)
    try:
        source = make_input(folder)
        out = os.path.join(folder, "out.xlsx")
        run = subprocess.run([tool, source, "Sheet1", "bar", "B1:D10", "B12:I27", out],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        failures = []
        # Bad requests fail with a message and write nothing.
        import openpyxl
        plain = os.path.join(folder, "plain.xlsx")
        openpyxl.Workbook().save(plain)
        bad = os.path.join(folder, "bad.xlsx")
        for args, code in (([source, "Nope", "bar", "B1:D10", "B12:I27"], 1),
                           ([plain, "Sheet", "bar", "B1:D10", "B12:I27"], 1),
                           ([source, "Sheet1", "cake", "B1:D10", "B12:I27"], 2),
                           ([source, "Sheet1", "bar", "B1:D10", "twelve"], 2)):
            r = subprocess.run([tool] + args + [bad], capture_output=True, text=True, timeout=60)
            if r.returncode != code or not r.stderr or os.path.exists(bad):
                failures.append(f"{args}: exit {r.returncode}, {r.stderr!r}")
        check_openpyxl(out, failures)
        profile = os.path.join(folder, "profile")
        check_ods(convert(office, profile, out, "ods", folder), failures)
        share = check_pdf(convert(office, profile, out, "pdf", folder), folder, failures)
        print(f"chart area {share:.3f} coloured")
        for f in failures:
            print("FAIL", f)
        return 1 if failures else 0
    finally:
        if len(argv) <= 2:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
