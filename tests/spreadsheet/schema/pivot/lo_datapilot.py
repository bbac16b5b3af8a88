#!/usr/bin/python3
"""Judges the cache built from cells against LibreOffice's data pilot.

    lo_datapilot.py PIVOTCACHE

Writes a sheet with openpyxl (repeated texts, integers and blanks; -2, 0 and 1e-300; dates and
blanks; a 256-character text; a blank column; two equal headers; an empty header) and its
cells as TSV.
LibreOffice (headless, through python3-uno, its own profile in a temporary folder, stopped by
its pid) puts a data pilot over the sheet with every column a row field and saves the package.
pivotcache --build builds a cache over the TSV. Per field the two caches must hold the same set
of shared items and the same sharedItems attributes (schema defaults filled in), and their
records must resolve to the same rows. Known differences are listed, not failed: the name of a
column with an empty header (we number it, "2", as our cache building does), the order of the
items (ours first met, LibreOffice's sorted). Our two parts put into LibreOffice's package must
load in openpyxl and convert to CSV in LibreOffice. Skips without LibreOffice, python3-uno or
openpyxl, unless CI is set.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
DEFAULTS = {"containsSemiMixedTypes": "1", "containsNonDate": "1", "containsDate": "0",
            "containsString": "1", "containsBlank": "0", "containsMixedTypes": "0",
            "containsNumber": "0", "containsInteger": "0", "longText": "0"}
BOOLS = {"true": "1", "false": "0"}
HEADERS = ["Text", "Int", "Num", "Date", "Long", "Blank", "Text", ""]
ROWS = 12


def cell(c, r):
    """The value of column c in data row r (None: no cell)."""
    if c == 0:
        return None if r % 4 == 3 else ["north", "south", "east"][r % 3]
    if c == 1:
        return None if r % 5 == 4 else r % 3
    if c == 2:
        return [-2, 0, 1e-300][r % 3]
    if c == 3:
        return None if r % 2 else datetime.datetime(2024, 1, 1 + r % 3)
    if c == 4:
        return "x" * 256 if r == 0 else "short"
    if c == 5:
        return None
    if c == 6:
        return ["a", "b"][r % 2]
    return r


def tsv_text(v):
    if v is None:
        return ""
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d")
    return repr(v) if isinstance(v, float) else str(v)


def write_inputs(tmp):
    from openpyxl import Workbook
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(HEADERS)
    for r in range(ROWS):
        ws.append([cell(c, r) for c in range(len(HEADERS))])
    for r in range(ROWS):
        ws.cell(row=r + 2, column=4).number_format = "yyyy-mm-dd"
    wb.save(os.path.join(tmp, "data.xlsx"))
    with open(os.path.join(tmp, "data.tsv"), "w") as h:
        h.write("\t".join(HEADERS) + "\n")
        for r in range(ROWS):
            h.write("\t".join(tsv_text(cell(c, r)) for c in range(len(HEADERS))) + "\n")


def lo_pivot(tmp):
    """LibreOffice's package with a data pilot over the data, every column a row field."""
    import lo_uno
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.table import CellAddress, CellRangeAddress
    with lo_uno.office(tmp) as desktop:
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        doc = desktop.loadComponentFromURL(
            "file://" + os.path.join(tmp, "data.xlsx"), "_blank", 0, (hidden,))
        doc.Sheets.insertNewByName("Pivot", 1)
        tables = doc.Sheets.getByIndex(0).getDataPilotTables()
        desc = tables.createDataPilotDescriptor()
        area = CellRangeAddress()
        area.Sheet, area.StartColumn, area.StartRow = 0, 0, 0
        area.EndColumn, area.EndRow = len(HEADERS) - 1, ROWS
        desc.setSourceRange(area)
        fields = desc.getDataPilotFields()
        row = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "ROW")
        for i in range(len(HEADERS)):
            fields.getByIndex(i).Orientation = row
        at = CellAddress()
        at.Sheet, at.Column, at.Row = 1, 0, 0
        tables.insertNewByName("DP", at, desc)
        filt = PropertyValue()
        filt.Name, filt.Value = "FilterName", "Calc MS Excel 2007 XML"
        out = os.path.join(tmp, "lo.xlsx")
        doc.storeToURL("file://" + out, (filt,))
        doc.close(True)
        return out


def cache_view(definition, records):
    """Per field: name, attributes with defaults, shared items; the records resolved."""
    root = ET.fromstring(definition)
    fields = []
    for f in root.iter(NS + "cacheField"):
        si = f.find(NS + "sharedItems")
        attrs = dict(DEFAULTS)
        items = []
        if si is not None:
            attrs.update({k: BOOLS.get(v, v) for k, v in si.attrib.items()})
            items = [(i.tag[len(NS):], i.get("v")) for i in si]
        for k in ("minValue", "maxValue"):
            if k in attrs:
                attrs[k] = float(attrs[k])
        fields.append((f.get("name"), attrs, items))
    rows = []
    if records is not None:
        for r in ET.fromstring(records).iter(NS + "r"):
            row = []
            for c, v in enumerate(r):
                kind, val = v.tag[len(NS):], v.get("v")
                if kind == "x":
                    kind, val = fields[c][2][int(val)]
                row.append((kind, float(val) if kind == "n" else val))
            rows.append(row)
    return fields, rows


def read_parts(package):
    with zipfile.ZipFile(package) as z:
        names = z.namelist()
        d = next(n for n in names if "pivotCacheDefinition" in n and n.endswith(".xml"))
        r = next((n for n in names if "pivotCacheRecords" in n and n.endswith(".xml")), None)
        return d, r, z.read(d), z.read(r) if r else None


def main(argv):
    tool = argv[1]
    need_ci = os.environ.get("CI")
    try:
        import openpyxl  # noqa: F401
        import uno  # noqa: F401
    except ImportError as e:
        print(f"{e.name} missing" + ("" if need_ci else " (skipped)"))
        return 1 if need_ci else 77
    if not shutil.which("soffice"):
        print("LibreOffice missing" + ("" if need_ci else " (skipped)"))
        return 1 if need_ci else 77
    failed, known = [], []
    with tempfile.TemporaryDirectory() as tmp:
        write_inputs(tmp)
        lo_package = lo_pivot(tmp)
        d_name, r_name, lo_def, lo_rec = read_parts(lo_package)
        ours = os.path.join(tmp, "ours")
        os.makedirs(ours)
        subprocess.run([tool, "--build", os.path.join(tmp, "data.tsv"), ours], check=True,
                       capture_output=True)
        our_def = open(os.path.join(ours, "pivotCacheDefinition1.xml"), "rb").read()
        our_rec = open(os.path.join(ours, "pivotCacheRecords1.xml"), "rb").read()
        lo_fields, lo_rows = cache_view(lo_def, lo_rec)
        our_fields, our_rows = cache_view(our_def, our_rec)
        if len(lo_fields) != len(our_fields):
            failed.append(f"{len(our_fields)} fields, LibreOffice {len(lo_fields)}")
        for col, ((ln, la, li), (on, oa, oi)) in enumerate(zip(lo_fields, our_fields)):
            if ln != on:
                (known if HEADERS[col] == "" else failed).append(
                    f"field name {on!r}, LibreOffice {ln!r}")
            if sorted(map(str, li)) != sorted(map(str, oi)):
                failed.append(f"field {on}: items {oi}, LibreOffice {li}")
            elif li != oi:
                known.append(f"field {on}: item order {oi}, LibreOffice {li}")
            for k in sorted(set(la) | set(oa)):
                if la.get(k) != oa.get(k):
                    failed.append(f"field {on}: {k}={oa.get(k)}, LibreOffice {la.get(k)}")
        if lo_rows and lo_rows != our_rows:
            failed.append(f"records resolve to other rows: {our_rows[:3]} against {lo_rows[:3]}")
        # Our parts in LibreOffice's package.
        mixed = os.path.join(tmp, "mixed.xlsx")
        rid = ET.fromstring(lo_def).get(
            "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id")
        if rid:
            our_def = our_def.replace(b"<pivotCacheDefinition ",
                                      b'<pivotCacheDefinition r:id="' + rid.encode() + b'" ', 1)
        with zipfile.ZipFile(lo_package) as zin, zipfile.ZipFile(mixed, "w") as zout:
            for item in zin.infolist():
                data = zin.read(item.filename)
                if item.filename == d_name:
                    data = our_def
                elif item.filename == r_name:
                    data = our_rec
                zout.writestr(item, data)
        import openpyxl
        openpyxl.load_workbook(mixed)
        conv = subprocess.run(
            ["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{tmp}/p2",
             "--convert-to", "csv", "--outdir", tmp, mixed], capture_output=True, text=True,
            timeout=120)
        if not os.path.exists(os.path.join(tmp, "mixed.csv")):
            failed.append("LibreOffice did not convert the package with our parts: " + conv.stderr)
    for k in known:
        print("known:", k)
    for f in failed:
        print("differs:", f)
    print("equal to LibreOffice's data pilot cache" if not failed else "")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
