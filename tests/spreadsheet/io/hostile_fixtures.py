#!/usr/bin/python3
"""Hostile packages: a workbook written by openpyxl, then edited with zipfile into what other
producers (or damage) make. Each must read through xlsxcells to the dump in its table, with a
warning where the table says so, under 64 MB peak resident memory.

usage: hostile_fixtures.py XLSXCELLS [--keep DIR]"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

MAX_RSS_KB = 64 * 1024

try:
    import openpyxl
except ImportError:
    openpyxl = None

SHEET = "xl/worksheets/sheet1.xml"
STYLES = "xl/styles.xml"


def base_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = 1
    ws["B1"] = "text"
    ws["A2"] = 2.5
    ws["B2"] = "more"
    wb.save(path)


def add_cells(xml, cells):
    """Appends cells to row 1."""
    return xml.replace("</row>", cells + "</row>", 1)


def edit_no_dimension(parts):
    parts[SHEET] = re.sub(r"<dimension[^>]*/>", "", parts[SHEET])


def edit_no_refs(parts):
    parts[SHEET] = re.sub(r'<c r="[A-Z]+\d+"', "<c", parts[SHEET])
    parts[SHEET] = re.sub(r'<row r="\d+"', "<row", parts[SHEET])


def edit_far_column(parts):
    parts[SHEET] = add_cells(parts[SHEET], '<c r="XFE1"><v>9</v></c>')


def edit_huge_si(parts):
    parts[SHEET] = add_cells(
        parts[SHEET],
        '<c r="D1"><f t="shared" ref="D1:D2" si="2000000000">A1*2</f><v>2</v></c>')
    parts[SHEET] = parts[SHEET].replace(
        "</row><row", '<c r="D2"><f t="shared" si="2000000000"/><v>5</v></c></row><row', 1)


def edit_huge_numfmt(parts):
    s = parts[STYLES]
    s = re.sub(r"<numFmts[^>]*>.*?</numFmts>", "", s)
    s = s.replace("<fonts", '<numFmts count="1"><numFmt numFmtId="2000000000" '
                  'formatCode="0.0"/></numFmts><fonts', 1)
    s = re.sub(r'<cellXfs count="(\d+)">',
               lambda m: '<cellXfs count="%d">' % (int(m.group(1)) + 1), s)
    s = s.replace("</cellXfs>", '<xf numFmtId="2000000000" fontId="0" fillId="0" borderId="0" '
                  'xfId="0" applyNumberFormat="1"/></cellXfs>')
    parts[STYLES] = s
    n = len(re.findall(r"<xf ", s.split("<cellXfs")[1]))
    parts[SHEET] = add_cells(parts[SHEET], '<c r="C1" s="%d"><v>3</v></c>' % (n - 1))


def edit_style_beyond(parts):
    parts[SHEET] = add_cells(parts[SHEET], '<c r="C1" s="999"><v>3</v></c>')


def edit_string_beyond(parts):
    parts[SHEET] = add_cells(parts[SHEET], '<c r="C1" t="s"><v>1000000000</v></c>')


def edit_date(parts):
    parts[SHEET] = add_cells(parts[SHEET], '<c r="C1" t="d"><v>2024-03-01T06:00:00</v></c>'
                             '<c r="D1" t="d"><f>C1</f><v>2024-03-02</v></c>')


def edit_rich_inline(parts):
    parts[SHEET] = add_cells(
        parts[SHEET], '<c r="C1" t="inlineStr"><is><r><t>ab</t></r><r><rPr><b/></rPr>'
        '<t>cd</t></r></is></c><c r="D1" t="inlineStr"><v>x</v><is><t>kept</t></is></c>')


def edit_spill(parts):
    parts[SHEET] = add_cells(parts[SHEET], '<c r="C1" t="e"><f>_xlfn.SEQUENCE(2)</f>'
                             '<v>#SPILL!</v></c><c r="D1" t="e"><v>#CALC!</v></c>')


BASE = "#sheet\tData\nA1\tn\t1\nB1\ts\ttext\n"
ROW2 = "A2\tn\t2.5\nB2\ts\tmore\n"

# name, edit, expected dump, a warning expected
CASES = [
    ("no-dimension", edit_no_dimension, BASE + ROW2, False),
    ("no-references", edit_no_refs, BASE + ROW2, False),
    ("column-XFE", edit_far_column, BASE + ROW2, True),
    ("shared-index-2e9", edit_huge_si, BASE + "D1\tn\t2\t=A1*2\n" + ROW2 + "D2\tn\t5\t=A2*2\n",
     False),
    ("numfmt-2e9", edit_huge_numfmt, BASE + "C1\tn\t3\n" + ROW2, False),
    ("style-beyond-cellXfs", edit_style_beyond, BASE + "C1\tn\t3\n" + ROW2, True),
    ("string-index-1e9", edit_string_beyond, BASE + ROW2, True),
    ("date-cells", edit_date, BASE + "C1\tn\t45352.25\nD1\tn\t45353\t=C1\n" + ROW2, False),
    ("rich-inline-string", edit_rich_inline, BASE + "C1\ts\tabcd\nD1\ts\tkept\n" + ROW2, False),
    ("spill-error", edit_spill,
     BASE + "C1\te\t#SPILL!\t=_xlfn.SEQUENCE(2)\nD1\te\t#CALC!\n" + ROW2, False),
]


def make(base, edit, out):
    with zipfile.ZipFile(base) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    text = {n: parts[n].decode("utf-8") for n in (SHEET, STYLES)}
    edit(text)
    for n, t in text.items():
        parts[n] = t.encode("utf-8")
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for n, b in parts.items():
            z.writestr(n, b)


def run(tool, path, workdir):
    out_path = os.path.join(workdir, "out.txt")
    err_path = os.path.join(workdir, "err.txt")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        status = subprocess.run([tool, "--warnings", path], stdout=out, stderr=err).returncode
    with open(out_path, encoding="utf-8") as f:
        dump = f.read()
    with open(err_path, encoding="utf-8") as f:
        warnings = f.read()
    # The tool's own high-water mark (a child's rusage would count the forking interpreter).
    peak = re.search(r"peak memory: (\d+) KB", warnings)
    return status, dump, warnings, int(peak.group(1)) if peak else 1 << 30


def refusals(tool, base, work):
    """A text file and a binary workbook (saved by LibreOffice) named .xlsx are refused with
    their messages, exit 1; so is any file named .xls or .xlm, by its name (a package so named
    too: such files are not read)."""
    cases = []
    text = os.path.join(work, "text.xlsx")
    with open(text, "w") as f:
        f.write("just some text\n")
    cases.append(("text-file", text, "XLSX File read error."))
    for name, ext in (("book.xls", ".xls"), ("macros.XLM", ".xlm")):
        shutil.copy(base, os.path.join(work, name))
        cases.append(("package-named-" + ext[1:], os.path.join(work, name),
                      "Can not read %s files: save the workbook as .xlsx" % ext))
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice:
        subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + work + "/lo",
                        "--convert-to", "xls", "--outdir", work, base],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
        xls = os.path.join(work, "base.xls")
        if os.path.exists(xls):
            cases.append(("binary-named-xls", xls,
                          "Can not read .xls files: save the workbook as .xlsx"))
            renamed = os.path.join(work, "binary.xlsx")
            shutil.copy(xls, renamed)
            cases.append(("binary-workbook", renamed, "Can not read encrypted file"))
    converted = any(name == "binary-workbook" for name, _, _ in cases)
    if not converted:
        print("binary-workbook        " + ("FAILED: no LibreOffice" if os.environ.get("CI")
                                           else "skipped (no LibreOffice)"))
    failed = 1 if not converted and os.environ.get("CI") else 0
    for name, path, message in cases:
        p = subprocess.run([tool, path], capture_output=True)
        ok = p.returncode == 1 and p.stderr.decode().strip() == message and not p.stdout
        print("%-22s %s" % (name, "ok" if ok else "FAILED: %d %r" % (p.returncode, p.stderr)))
        failed += not ok
    return failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("--keep")
    args = ap.parse_args()
    if openpyxl is None:
        print("openpyxl missing" + ("" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    work = tempfile.mkdtemp()
    failed = 0
    try:
        base = os.path.join(work, "base.xlsx")
        base_workbook(base)
        for name, edit, want, warn in CASES:
            path = os.path.join(args.keep or work, name + ".xlsx")
            make(base, edit, path)
            code, dump, warnings, rss = run(args.tool, path, work)
            problems = []
            if code != 0:
                problems.append("exit %d: %s" % (code, warnings.strip()))
            if dump != want:
                problems.append("dump:\n%s\nwanted:\n%s" % (dump, want))
            if warn and "2001" not in warnings:
                problems.append("no warning 2001")
            if rss > MAX_RSS_KB:
                problems.append("peak RSS %d KB" % rss)
            print("%-22s %s (peak %d KB)" % (name, "FAILED" if problems else "ok", rss))
            for p in problems:
                print("  " + p)
            failed += bool(problems)
        failed += refusals(args.tool, base, work)
    finally:
        shutil.rmtree(work)
    print("%d failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
