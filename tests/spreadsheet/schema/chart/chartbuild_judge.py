#!/usr/bin/python3
"""Judges the charts that tools/chartbuild writes, kind by kind, with openpyxl and LibreOffice.

For each kind openpyxl makes a workbook with a header row and numbers in Sheet1!B1:D10 and a
chart of that kind; its chart part is replaced by what

    chartbuild KIND 'Sheet1'!$B$1:$D$10 --first-is-name OUT.xml

writes. openpyxl then loads the workbook and must find one chart of the kind with the series
references that chartbuild_kinds.tsv expects; LibreOffice converts it to ods, whose chart object
must have the class and number of series of the table, and to PDF, whose page must show the
chart's coloured marks (pdftoppm), not a blank area.

    chartbuild_judge.py CHARTBUILD [--kinds K1,K2,...]

Skips (exit 77 with a message) when openpyxl or LibreOffice is missing, unless CI is set.
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
RANGE = "'Sheet1'!$B$1:$D$10"
CHART_NS = "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"


def table():
    with open(os.path.join(HERE, "chartbuild_kinds.tsv"), newline="") as h:
        rows = [r for r in csv.reader(h, delimiter="\t") if r and not r[0].startswith("#")]
    return {r[0]: {"class": r[1], "tag": r[2], "lo_class": r[3], "lo_series": int(r[4]),
                   "series": r[5].split(";")} for r in rows}


def make_workbook(path, kind):
    """A workbook of openpyxl with the data and a chart of openpyxl's class for the kind."""
    import openpyxl
    from openpyxl import chart as oc
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws["B1"], ws["C1"], ws["D1"] = "North", "South", "East"
    for r in range(2, 11):
        for c, base in ((2, 3), (3, 5), (4, 2)):
            ws.cell(row=r, column=c, value=base + (r * c) % 7)
    cls = table()[kind]["class"]
    ch = getattr(oc, cls)()
    ref = oc.Reference(ws, min_col=2, min_row=1, max_col=4, max_row=10)
    if cls in ("ScatterChart", "BubbleChart"):
        sizes = oc.Reference(ws, min_col=4, min_row=2, max_row=10) if cls == "BubbleChart" else None
        ch.series.append(oc.Series(oc.Reference(ws, min_col=3, min_row=2, max_row=10),
                                   oc.Reference(ws, min_col=2, min_row=2, max_row=10),
                                   zvalues=sizes))
    else:
        ch.add_data(ref, titles_from_data=True)
    ws.add_chart(ch, "B12")  # below the data: the whole chart on the first page
    wb.save(path)


def replace_part(path, part_bytes):
    """The workbook with its chart1.xml replaced (every other entry as it was)."""
    tmp = path + ".tmp"
    with zipfile.ZipFile(path) as src, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/charts/chart1.xml":
                data = part_bytes
            dst.writestr(item, data)
    os.replace(tmp, path)


def openpyxl_series(path):
    """(tag of the first chart, its series as 'name|cat-or-x|val-or-y|size' texts)."""
    import openpyxl
    ws = openpyxl.load_workbook(path)["Sheet1"]
    if len(ws._charts) != 1:
        return None, [f"{len(ws._charts)} charts"]
    ch = ws._charts[0]

    def f(src):
        if src is None:
            return "-"
        for r in ("numRef", "strRef"):
            if getattr(src, r, None) is not None:
                return getattr(src, r).f
        return "-"
    out = []
    for s in ch.series:
        name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else "-"
        if s.xVal is not None or s.yVal is not None:
            parts = [name, f(s.xVal), f(s.yVal), f(s.bubbleSize)]
        else:
            parts = [name, f(s.cat), f(s.val), "-"]
        out.append("|".join(parts))
    return ch.tagname, out


def ods_chart(path):
    """(chart:class, number of chart:series) of the ods's first chart object."""
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if name.endswith("content.xml") and name != "content.xml":
                root = ET.fromstring(z.read(name))
                ch = root.find(f".//{{{CHART_NS}}}chart")
                if ch is not None:
                    cls = ch.get(f"{{{CHART_NS}}}class")
                    return cls, len(root.findall(f".//{{{CHART_NS}}}series"))
    return None, 0


def ppm_coloured(path):
    with open(path, "rb") as h:
        data = h.read()
    # P6 header: magic, width, height, maxval separated by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    px = data[pos:]
    n = 0
    for i in range(0, len(px) - 2, 3):
        r, g, b = px[i], px[i + 1], px[i + 2]
        if max(r, g, b) - min(r, g, b) > 60:
            n += 1
    return n


def main(argv):
    tool = argv[1]
    kinds_arg = argv[argv.index("--kinds") + 1].split(",") if "--kinds" in argv else None
    ci = bool(os.environ.get("CI"))
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        print("openpyxl is not installed" + ("" if ci else "; skipped"))
        return 1 if ci else 77
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office or not shutil.which("pdftoppm"):
        print("LibreOffice or pdftoppm is not installed" + ("" if ci else "; skipped"))
        return 1 if ci else 77
    kinds = table()
    chosen = kinds_arg or list(kinds)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        books = []
        for kind in chosen:
            book = os.path.join(tmp, f"{kind}.xlsx")
            part = os.path.join(tmp, f"{kind}.xml")
            make_workbook(book, kind)
            r = subprocess.run([tool, kind, RANGE, "--first-is-name", part],
                               capture_output=True, text=True)
            if r.returncode != 0:
                failures.append(f"{kind}: chartbuild failed: {r.stderr.strip()}")
                continue
            with open(part, "rb") as h:
                replace_part(book, h.read())
            tag, series = openpyxl_series(book)
            want = kinds[kind]
            if tag != want["tag"] or series != want["series"]:
                failures.append(f"{kind}: openpyxl reads {tag} {series}, expected "
                                f"{want['tag']} {want['series']}")
            books.append(book)
        profile = os.path.join(tmp, "profile")
        for fmt in ("ods", "pdf"):
            subprocess.run([office, f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", fmt, "--outdir", os.path.join(tmp, fmt)] + books,
                           capture_output=True, timeout=900)
        for book in books:
            kind = os.path.splitext(os.path.basename(book))[0]
            want = kinds[kind]
            ods = os.path.join(tmp, "ods", kind + ".ods")
            pdf = os.path.join(tmp, "pdf", kind + ".pdf")
            if not os.path.exists(ods) or not os.path.exists(pdf):
                failures.append(f"{kind}: LibreOffice did not convert it")
                continue
            cls, n = ods_chart(ods)
            if (cls, n) != (want["lo_class"], want["lo_series"]):
                failures.append(f"{kind}: LibreOffice shows {cls} with {n} series, expected "
                                f"{want['lo_class']} with {want['lo_series']}")
            ppm = os.path.join(tmp, kind)
            subprocess.run(["pdftoppm", "-r", "60", "-f", "1", "-l", "1", pdf, ppm], check=True)
            page = [p for p in os.listdir(tmp) if p.startswith(kind + "-") and p.endswith(".ppm")]
            marks = ppm_coloured(os.path.join(tmp, page[0])) if page else 0
            if marks < 40:
                failures.append(f"{kind}: the PDF page shows no chart ({marks} coloured pixels)")
            print(f"{kind}: {cls} {n} series, {marks} coloured pixels")
    for f in failures:
        print("FAIL", f)
    failed = {f.split(":")[0] for f in failures}
    print(f"kinds judged: {len(chosen) - len(failed)}/{len(chosen)} agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
