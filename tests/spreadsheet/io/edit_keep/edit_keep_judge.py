#!/usr/bin/python3
"""Structure edits made through xlsxcopy, judged against LibreOffice's own edit of the same
workbook (goldens.json, made once by lo_goldens.py) and against what the sheet must keep.

usage: edit_keep_judge.py XLSXCOPY

make_book.py writes the workbook; each case of edit_cases.CASES is made by xlsxcopy (with
--recalc) and saved. Then openpyxl must load every copy, and in it: the cached values equal
LibreOffice's; the sparklines and the 2010 data bar of the extension list stand where the edit
moved them (a sparkline whose cell went is gone); rows 2 and 6 keep their heights where they
moved to; the dialog sheet is written back as a dialog sheet; every part has a content type.
LibreOffice (python3-uno, one headless office) then reads every copy and must see the same
sheets, formulas, values, names, tables and picture anchors as after its own edit (a
reference to deleted cells compared as #REF!). On objects_book.py's workbook, edits through a
pivot report, a data table or a table's header row are refused (edit_cases.REFUSED) and
edits beside them move them whole, a run of table columns shrinking with its end columns
(edit_cases.MOVED, judged by the package, openpyxl and LibreOffice's values). Rows inserted below
a formatted row take its formats within the cells an edit may make, refused past them
(formatted_inserts). Facts matching edit_cases.AWAITING, the cases of
edit_cases.AWAITING_CASES and the differences edit_cases.DIFFERENCES gives reasons for are not
compared. Prints one line per fault and exits 1 when
there is one; 77 when openpyxl, python3-uno or LibreOffice is missing (1 with CI set)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "schema", "pivot"))


def missing(what):
    print("missing: " + what)
    sys.exit(1 if os.environ.get("CI") else 77)


try:
    import openpyxl
except ImportError:
    missing("python3-openpyxl")
try:
    import uno  # noqa: F401
    import lo_uno
except ImportError:
    missing("python3-uno")
if not shutil.which("soffice"):
    missing("LibreOffice (soffice)")

import edit_cases  # noqa: E402
import make_book  # noqa: E402
import objects_book  # noqa: E402

REL_DIALOG = make_book.DIALOG_REL
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"


def cached(value):
    """An openpyxl cached value; an error text as LibreOffice's facts give any error."""
    if isinstance(value, str) and value in ("#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?",
                                            "#NUM!", "#N/A"):
        return "#error"
    return value


def same_value(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))
    return a == b


def untyped_parts(z):
    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.findall(CT + "Default")}
    overrides = {o.get("PartName").lower() for o in types.findall(CT + "Override")}
    return [n for n in z.namelist() if not n.endswith("/") and n != "[Content_Types].xml"
            and ("/" + n).lower() not in overrides and n.rsplit(".", 1)[-1].lower() not in defaults]


def judge_package(case, path, golden):
    """The faults openpyxl and the package itself show in one copy."""
    faults = []
    with zipfile.ZipFile(path) as z:
        faults += ["part without a content type: " + n for n in untyped_parts(z)]
        rels = z.read("xl/_rels/workbook.xml.rels").decode()
        dialogs = [n for n in z.namelist() if n.startswith("xl/dialogsheets/")]
        charts = [n for n in z.namelist() if n.startswith("xl/chartsheets/")]
        if REL_DIALOG not in rels or len(dialogs) != 1 or charts:
            faults.append("dialog sheet not written back as one: %s %s" % (dialogs, charts))
    got = edit_cases.ext_ranges(path)
    if got != edit_cases.expected_ext(case):
        faults.append("extension ranges %s, expected %s" % (got, edit_cases.expected_ext(case)))
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            book = openpyxl.load_workbook(path)
            values = openpyxl.load_workbook(path, data_only=True)
    except Exception as e:  # noqa: BLE001 - any failure to load is the fault
        return faults + ["openpyxl does not load it: %s" % e]
    frakt = book["Frakt"]
    for row, height in edit_cases.expected_heights(case).items():
        if frakt.row_dimensions[row].height != height:
            faults.append("row %d height %s, expected %s" %
                          (row, frakt.row_dimensions[row].height, height))
    for key, (formula, value) in golden["cells"].items():
        if edit_cases.awaiting(formula) or (case[0], key) in edit_cases.DIFFERENCES:
            continue
        sheet, ref = key.split("!")
        got = cached(values[sheet][ref].value)
        if not same_value(got, value):
            faults.append("%s cached %r, LibreOffice %r" % (key, got, value))
    return faults


def judge_lo(case, facts, golden):
    faults = []
    for field in ("sheets", "tables", "pictures"):
        if facts[field] != golden[field]:
            faults.append("%s %s, LibreOffice's edit %s" % (field, facts[field], golden[field]))
    for key in sorted(set(facts["cells"]) | set(golden["cells"])):
        want = golden["cells"].get(key)
        if (want and edit_cases.awaiting(want[0])) or (case, key) in edit_cases.DIFFERENCES:
            continue
        got = facts["cells"].get(key)
        plain = edit_cases.plain_refs
        if (not got or not want or plain(got[0]) != plain(want[0])
                or not same_value(got[1], want[1])):
            faults.append("%s reads %s, LibreOffice's edit %s" % (key, got, want))
    for name in sorted(set(facts["names"]) | set(golden["names"])):
        want = golden["names"].get(name)
        if want and edit_cases.awaiting(want):
            continue
        if edit_cases.plain_refs(facts["names"].get(name)) != edit_cases.plain_refs(want):
            faults.append("name %s reads %s, LibreOffice's edit %s" %
                          (name, facts["names"].get(name), want))
    return faults


def judge_objects(copy, tmp):
    """The edits of edit_cases.REFUSED and edit_cases.MOVED on objects_book's workbook: each
    refused edit exits non-zero with its message and writes nothing; after each other edit the
    package states the objects' new places, openpyxl reads the run's formula, and LibreOffice
    (its formula and its values laid out again from the package) the run's sum and the data
    table's results. Returns the faults and the copies for LibreOffice."""
    book = os.path.join(tmp, "objects.xlsx")
    objects_book.make(book)
    faults, copies = [], []
    for name, option, sheet, first, count, message in edit_cases.REFUSED:
        out = os.path.join(tmp, name + ".xlsx")
        r = subprocess.run([copy, option, sheet, str(first), str(count), book, out],
                           capture_output=True, text=True, timeout=120)
        if r.returncode == 0 or message not in r.stderr or os.path.exists(out):
            faults.append("%s: not refused as %r (exit %d, %r, copy written: %s)" %
                          (name, message, r.returncode, r.stderr.strip(), os.path.exists(out)))
    for name, option, sheet, first, count, want in edit_cases.MOVED:
        out = os.path.join(tmp, name + ".xlsx")
        r = subprocess.run([copy, "--recalc", option, sheet, str(first), str(count), book, out],
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            faults.append("%s: xlsxcopy failed: %s" % (name, r.stderr.strip()))
            continue
        got = edit_cases.object_facts(out)
        for key in ("data_table", "pivot"):
            if got[key] != want[key]:
                faults.append("%s: %s %s, expected %s" % (name, key, got[key], want[key]))
        ref, forms, value = want["run"]
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            text = openpyxl.load_workbook(out)["Objekt"][ref].value
        if text not in ["=" + f for f in forms]:
            faults.append("%s: %s holds %r, expected one of %s" % (name, ref, text, forms))
        copies.append((name, out, want))
    return faults, copies


def judge_objects_lo(desktop, copies):
    faults = []
    for name, out, want in copies:
        doc = desktop.loadComponentFromURL("file://" + out, "_blank", 0,
                                           (lo_uno.prop("Hidden", True),))
        try:
            doc.calculateAll()
            sheet = doc.getSheets().getByName("Objekt")
            ref, _, value = want["run"]
            got = sheet.getCellRangeByName(ref).getValue()
            if got != value:
                faults.append("%s: LibreOffice sums the run in %s to %s, expected %s" %
                              (name, ref, got, value))
            results = sheet.getCellRangeByName(want["data_table"][0]).getDataArray()
            got = [v for row in results for v in row]
            if got != edit_cases.DATA_TABLE_VALUES:
                faults.append("%s: LibreOffice computes the data table to %s, expected %s" %
                              (name, got, edit_cases.DATA_TABLE_VALUES))
        finally:
            doc.close(True)
    return faults


def formatted_inserts(copy, tmp):
    """Rows inserted below a row of formatted empty cells take its formats cell by cell: below 22
    of them 1,000 new rows hold 22,000 formatted cells (counted by openpyxl) and the value below
    moves; 1,048,575 rows below 22 or below 16,384 of them (a whole formatted row) would pass the
    cells an edit may make: refused with a message, nothing written."""
    from openpyxl.styles import PatternFill
    faults = []
    fill = PatternFill("solid", fgColor="FFC000")
    for width in (22, 16384):
        src = os.path.join(tmp, "formatted-%d.xlsx" % width)
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Frakt"
        for col in range(1, width + 1):
            ws.cell(row=1, column=col).fill = fill
        ws["A3"] = 42
        wb.save(src)
        for count in ((1000, 1048575) if width == 22 else (1048575,)):
            case = "%d rows below %d formatted cells" % (count, width)
            out = os.path.join(tmp, "formatted-%d-%d.xlsx" % (width, count))
            r = subprocess.run([copy, "--insert-rows", "Frakt", "2", str(count), src, out],
                               capture_output=True, text=True, timeout=120)
            if count == 1048575:
                if r.returncode == 0 or "more than an edit may make" not in r.stderr or \
                        os.path.exists(out):
                    faults.append("%s: not refused with a message: exit %d, %s" %
                                  (case, r.returncode, r.stderr.strip()))
                continue
            if r.returncode != 0:
                faults.append("%s: xlsxcopy failed: %s" % (case, r.stderr.strip()))
                continue
            ws = openpyxl.load_workbook(out)["Frakt"]
            formatted = sum(1 for row in ws.iter_rows(min_row=2, max_row=count + 1)
                            for c in row if str(c.fill.fgColor.rgb)[-6:] == "FFC000")
            if formatted != 22 * count or ws.cell(row=count + 3, column=1).value != 42:
                faults.append("%s: %d formatted cells, A%d = %r" %
                              (case, formatted, count + 3, ws.cell(row=count + 3,
                                                                   column=1).value))
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    copy = sys.argv[1]
    with open(os.path.join(HERE, "goldens.json")) as f:
        goldens = json.load(f)
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "book.xlsx")
        make_book.base(book)
        make_book.patch(book)
        faults += formatted_inserts(copy, tmp)
        outs = []
        for case in edit_cases.CASES:
            name, option, sheet, first, count = case
            if name in edit_cases.AWAITING_CASES:
                print("%s: awaiting (not judged yet)" % name)
                continue
            out = os.path.join(tmp, name + ".xlsx")
            r = subprocess.run([copy, "--recalc", option, sheet, str(first), str(count), book,
                                out], capture_output=True, text=True, timeout=120)
            if r.returncode != 0:
                faults.append("%s: xlsxcopy failed: %s" % (name, r.stderr.strip()))
                continue
            faults += ["%s: %s" % (name, f) for f in judge_package(case, out, goldens[name])]
            outs.append((name, out))
        object_faults, copies = judge_objects(copy, tmp)
        faults += object_faults
        with lo_uno.office(tmp) as desktop:
            faults += judge_objects_lo(desktop, copies)
            for name, out in outs:
                doc = desktop.loadComponentFromURL(
                    "file://" + out, "_blank", 0, (lo_uno.prop("Hidden", True),))
                try:
                    facts = edit_cases.lo_facts(doc)
                finally:
                    doc.close(True)
                faults += ["%s: LibreOffice: %s" % (name, f)
                           for f in judge_lo(name, facts, goldens[name])]
    for f in faults:
        print(f)
    print("%d cases, %d faults" % (len(edit_cases.CASES) + len(edit_cases.REFUSED) +
                                   len(edit_cases.MOVED), len(faults)))
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
