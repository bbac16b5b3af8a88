#!/usr/bin/python3
"""Judges packages written by tools/xlsxcopy with other programs.

usage: xlsx_write_judge.py XLSXCOPY XLSXCELLS CORPUS_DIR [--every N] [--floor PERCENT]

1. A workbook openpyxl makes (numbers, texts, a Boolean, an error, a formula, a merged area, a
   defined name, a bold font, a fill, a number format, frozen panes, a margin, landscape, a
   header and a row break) is copied; openpyxl loads the copy with the same values, merged
   areas, name, formats, view and page setup and without warnings, and LibreOffice converts it
   to csv with the same cells.
2. A save over a file size limit fails with the old file whole; saves keep permissions and
   follow symlinks.
3. Every Nth package of the xlsx-read conformance set is copied: the copy passes `unzip -t`,
   every XML part passes `xmllint --noout`, openpyxl finds the same pictures, charts, tables,
   notes and chart sheets in it, and its xlsxcells dump equals the original's. The
   share of equal dumps must reach the floor; KNOWN lists files that differ by reason and fails
   when one of them starts to be equal."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

# name -> reason the dump of the copy differs.
KNOWN = {}

# name -> reason openpyxl finds other pictures, charts, tables, notes or chart sheets in the copy.
OBJECTS_KNOWN = {}


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=120, **kw)


def xml_ok(path, tmp):
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            part = os.path.join(tmp, "part.xml")
            with open(part, "wb") as f:
                f.write(z.read(name))
            r = run(["xmllint", "--noout", part])
            if r.returncode != 0:
                return name + ": " + r.stderr.decode(errors="replace")[:200]
    return None


def made_by_openpyxl(copy, cells, tmp):
    import openpyxl
    from openpyxl.styles import Font, PatternFill
    from openpyxl.worksheet.pagebreak import Break
    from openpyxl.workbook.defined_name import DefinedName
    src = os.path.join(tmp, "made.xlsx")
    out = os.path.join(tmp, "made-copy.xlsx")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = 0.1 + 0.2
    ws["A2"] = 1e-300
    ws["A3"] = 123456789.12345679
    ws["B1"] = "Åsa\tT"
    ws["B2"] = True
    ws["B3"] = "#DIV/0!"
    ws["B3"].data_type = "e"
    ws["C1"] = "=SUM(A1:A2)"
    ws["D1"] = "bold"
    ws["D1"].font = Font(bold=True, size=14)
    ws["D2"] = 42
    ws["D2"].fill = PatternFill("solid", fgColor="FFFF0000")
    ws["D3"] = 0.5
    ws["D3"].number_format = "0.000%"
    ws.merge_cells("E1:F2")
    wb.defined_names.append(DefinedName("Total", attr_text="Data!$A$1:$A$3"))
    ws.freeze_panes = "B3"
    ws.page_margins.left = 1.0
    ws.page_setup.orientation = "landscape"
    ws.oddHeader.center.text = "Page &P"
    ws.row_breaks.append(Break(id=20))
    wb.create_sheet("Second")["A1"] = "x"
    wb.save(src)
    r = run([copy, src, out])
    if r.returncode != 0:
        return ["xlsxcopy failed: " + r.stderr.decode(errors="replace")]
    faults = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        back = openpyxl.load_workbook(out)
    faults += ["openpyxl warning: " + str(w.message) for w in caught]
    s = back["Data"]
    # openpyxl writes numbers to 15 digits itself: the copy must hold what the original holds.
    orig = openpyxl.load_workbook(src)["Data"]
    for row in orig.iter_rows():
        for c in row:
            if s[c.coordinate].value != c.value:
                faults.append("%s: %r, expected %r" % (c.coordinate, s[c.coordinate].value,
                                                       c.value))
    if s["B1"].value != "Åsa\tT" or s["B3"].value != "#DIV/0!" or s["B2"].value is not True:
        faults.append("B1:B3: %r" % [s["B1"].value, s["B2"].value, s["B3"].value])
    if [str(m) for m in s.merged_cells.ranges] != ["E1:F2"]:
        faults.append("merged: %r" % s.merged_cells.ranges)
    if not s["D1"].font.b or s["D1"].font.sz != 14:
        faults.append("D1 font lost")
    if s["D2"].fill.fgColor.rgb != "FFFF0000":
        faults.append("D2 fill: %r" % s["D2"].fill.fgColor.rgb)
    if s["D3"].number_format != "0.000%":
        faults.append("D3 format: %r" % s["D3"].number_format)
    view = (s.freeze_panes, s.page_margins.left, s.page_setup.orientation,
            s.oddHeader.center.text, [b.id for b in s.row_breaks.brk])
    if view != ("B3", 1.0, "landscape", "Page &P", [20]):
        faults.append("view and page setup: %r" % (view,))
    if back.sheetnames != ["Data", "Second"]:
        faults.append("sheets: %r" % back.sheetnames)
    names = {n.name: n.attr_text for n in back.defined_names.definedName}
    if names.get("Total") != "Data!$A$1:$A$3":
        faults.append("names: %r" % names)
    if shutil.which("soffice"):
        r = run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/lo",
                 "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", tmp,
                 out])
        csv = os.path.join(tmp, "made-copy.csv")
        if not os.path.exists(csv):
            faults.append("LibreOffice did not convert: " + r.stderr.decode(errors="replace"))
        else:
            text = open(csv, encoding="utf-8").read()
            for want in ("0.3", "Åsa\tT", "TRUE", "#DIV/0!", "123456789.123457"):
                if want not in text:
                    faults.append("LibreOffice csv lacks %r: %r" % (want, text[:300]))
    return faults


def saves(copy, tmp):
    """A save that fails midway (file size limit, SIGXFSZ ignored) reports an error and leaves
    the old file whole and no temporary file; a save keeps the target's permissions and writes
    through a symlink to the file it names."""
    import hashlib
    import openpyxl
    faults = []
    big = os.path.join(tmp, "big.xlsx")
    wb = openpyxl.Workbook()
    for r in range(1, 600):
        wb.active.append([r, "text %d" % r, r * 0.5])
    wb.save(big)
    folder = os.path.join(tmp, "saves")
    os.makedirs(folder)
    target = os.path.join(folder, "book.xlsx")
    with open(target, "wb") as f:
        f.write(b"the old file\n" * 100)
    os.chmod(target, 0o640)
    before = hashlib.sha256(open(target, "rb").read()).hexdigest()
    r = run(["bash", "-c", 'ulimit -f 4; trap "" XFSZ; exec "$0" "$1" "$2"', copy, big, target])
    if r.returncode == 0:
        faults.append("a save over the file size limit reported success")
    if hashlib.sha256(open(target, "rb").read()).hexdigest() != before:
        faults.append("the failed save changed the old file")
    if os.listdir(folder) != ["book.xlsx"]:
        faults.append("the failed save left %r" % os.listdir(folder))
    link = os.path.join(folder, "link.xlsx")
    os.symlink("book.xlsx", link)
    r = run([copy, big, link])
    if r.returncode != 0:
        faults.append("save through a symlink: " + r.stderr.decode(errors="replace"))
    elif not os.path.islink(link) or not zipfile.is_zipfile(target):
        faults.append("the save replaced the symlink instead of the file it names")
    if os.stat(target).st_mode & 0o777 != 0o640:
        faults.append("the save changed the permissions to %o" % (os.stat(target).st_mode & 0o777))
    return faults


def objects(path):
    """Per sheet the pictures, charts, tables and notes openpyxl finds, and the chart sheets;
    None when openpyxl cannot load the file."""
    import openpyxl
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            wb = openpyxl.load_workbook(path)
    except Exception:
        return None
    found = [(ws.title, len(ws._images), len(ws._charts), sorted(ws.tables),
              sum(1 for c in ws._cells.values() if c.comment))
             for ws in wb.worksheets]
    return found + [[(c.title, len(c._charts)) for c in wb.chartsheets]]


def corpus(copy, cells, root, every, tmp):
    files = sorted(f for f in os.listdir(os.path.join(root, "files"))
                   if f.endswith((".xlsx", ".xlsm")))[::every]
    equal, counted, faults = 0, 0, []
    for name in files:
        src = os.path.join(root, "files", name)
        a = run([cells, src])
        if a.returncode != 0:
            continue  # the reader refuses it; nothing to write
        counted += 1
        out = os.path.join(tmp, "copy.xlsx")
        if os.path.exists(out):
            os.remove(out)
        r = run([copy, src, out])
        if r.returncode != 0:
            faults.append("%s: xlsxcopy: %s" % (name, r.stderr.decode(errors="replace")[:200]))
            continue
        if run(["unzip", "-tqq", out]).returncode != 0:
            faults.append(name + ": unzip -t fails")
            continue
        bad = xml_ok(out, tmp)
        if bad:
            faults.append(name + ": xmllint: " + bad)
            continue
        # Drawings, notes, tables and chart sheets stay shown: openpyxl finds the same in both.
        before = objects(src)
        if before is not None and name not in OBJECTS_KNOWN and objects(out) != before:
            faults.append("%s: openpyxl finds other objects: %s -> %s" %
                          (name, before, objects(out)))
        elif name in OBJECTS_KNOWN and objects(out) == before:
            faults.append(name + ": objects equal now; remove it from OBJECTS_KNOWN")
        b = run([cells, out])
        same = b.returncode == 0 and b.stdout == a.stdout
        if name in KNOWN:
            if same:
                faults.append(name + ": equal now; remove it from KNOWN")
            continue
        if same:
            equal += 1
        else:
            print("differs:", name)
    return equal, counted, faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("copy")
    ap.add_argument("cells")
    ap.add_argument("corpus")
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--floor", type=float, default=0.0)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        faults = made_by_openpyxl(args.copy, args.cells, tmp) + saves(args.copy, tmp)
        for f in faults:
            print("made workbook:", f)
        if not os.path.isdir(os.path.join(args.corpus, "files")):
            print("corpus missing:", args.corpus, "" if os.environ.get("CI") else "(skipped)")
            return 1 if os.environ.get("CI") or faults else 77
        equal, counted, cfaults = corpus(args.copy, args.cells, args.corpus, args.every, tmp)
        for f in cfaults:
            print(f)
        share = 100.0 * equal / max(1, counted - len(KNOWN))
        print("%d of %d copies dump equal (%.1f %%, floor %.1f %%)" %
              (equal, counted, share, args.floor))
        return 1 if faults or cfaults or share < args.floor else 0


if __name__ == "__main__":
    sys.exit(main())
