#!/usr/bin/python3
"""Pairs pivot tables with their caches across a package.

    pivot_pairing.py PIVOTPART

openpyxl writes a sheet with two source ranges (A1:B7 and D1:E9). LibreOffice (headless,
through python3-uno, its own profile in a temporary folder, stopped by its pid) puts two data
pilots over each range and saves the package: two caches with two tables each.
pivotpart --enumerate numbers the caches by position and writes the package back: openpyxl
must find every table over the cache of its own source range. Then one table's cacheId is
made to name no cache: pivotpart leaves that table unlinked with a warning, and LibreOffice
still converts the package it writes. Skips without LibreOffice, python3-uno or openpyxl,
unless CI is set.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

SOURCES = {"A": ("A1:B7", 0, 6), "D": ("D1:E9", 3, 8)}  # ref, first column, last row


def write_data(path):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Name", "Value", None, "Region", "Amount"])
    for r in range(2, 10):
        if r <= 7:
            ws.cell(r, 1, ["x", "y", "z"][r % 3])
            ws.cell(r, 2, r * 10)
        ws.cell(r, 4, ["North", "South"][r % 2])
        ws.cell(r, 5, r * 1.5)
    wb.save(path)


def lo_package(tmp):
    """LibreOffice's package: data pilots A1, A2 over A1:B7 and D1, D2 over D1:E9."""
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
        row = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "ROW")
        data = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "DATA")
        at_row = 0
        for key, (ref, col, last) in SOURCES.items():
            for n in (1, 2):
                desc = tables.createDataPilotDescriptor()
                area = CellRangeAddress()
                area.Sheet, area.StartColumn, area.StartRow = 0, col, 0
                area.EndColumn, area.EndRow = col + 1, last
                desc.setSourceRange(area)
                fields = desc.getDataPilotFields()
                fields.getByIndex(0).Orientation = row
                fields.getByIndex(1).Orientation = data
                at = CellAddress()
                at.Sheet, at.Column, at.Row = 1, 0, at_row
                tables.insertNewByName(f"{key}{n}", at, desc)
                at_row += 14
        filt = PropertyValue()
        filt.Name, filt.Value = "FilterName", "Calc MS Excel 2007 XML"
        out = os.path.join(tmp, "lo.xlsx")
        doc.storeToURL("file://" + out, (filt,))
        doc.close(True)
        return out


def pairs(path):
    """Each table's name with its cache's source ref, as openpyxl reads them."""
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    out = {}
    for ws in wb.worksheets:
        for p in ws._pivots:
            out[p.name] = (p.cacheId, p.cache.cacheSource.worksheetSource.ref)
    return out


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
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        write_data(os.path.join(tmp, "data.xlsx"))
        lo = lo_package(tmp)
        caches = [n for n in zipfile.ZipFile(lo).namelist()
                  if re.search(r"pivotCacheDefinition\d+\.xml$", n)]
        if len(caches) != 2:
            print(f"LibreOffice wrote {len(caches)} caches, not 2")
            return 1
        out = os.path.join(tmp, "out.xlsx")
        r = subprocess.run([tool, "--enumerate", lo, out], capture_output=True, text=True)
        if r.returncode != 0:
            print(f"pivotpart: {r.stderr}")
            return 1
        got = pairs(out)
        ids = {}
        for name, (cache_id, ref) in sorted(got.items()):
            want = SOURCES[name[0]][0]
            print(f"{name}: cache {cache_id} over {ref}")
            ids.setdefault(name[0], set()).add(cache_id)
            if ref.replace("$", "") != want:
                print(f"{name}: resolves to the cache over {ref}, not {want}")
                failed = True
        if sorted(got) != ["A1", "A2", "D1", "D2"] or sorted(map(min, ids.values())) != [0, 1]:
            print(f"tables {sorted(got)}, cache ids {ids}")
            failed = True

        # One table names no cache: left unlinked with a warning, the package still converts.
        zin = zipfile.ZipFile(out)
        broken = os.path.join(tmp, "broken.xlsx")
        with zipfile.ZipFile(broken, "w", zipfile.ZIP_DEFLATED) as zout:
            done = False
            for item in zin.infolist():
                data = zin.read(item.filename)
                if not done and "pivotTables/pivotTable" in item.filename:
                    data = re.sub(rb'cacheId="\d+"', b'cacheId="99"', data, count=1)
                    done = True
                zout.writestr(item, data)
        again = os.path.join(tmp, "again.xlsx")
        r = subprocess.run([tool, broken, again], capture_output=True, text=True)
        if r.returncode != 0 or "names no cache (cacheId 99)" not in r.stderr:
            print(f"pivotpart on a table without its cache: {r.returncode} {r.stderr}")
            failed = True
        conv = os.path.join(tmp, "conv")
        subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile",
                        "--convert-to", "ods", "--outdir", conv, again],
                       capture_output=True, timeout=180, env=dict(os.environ, HOME=tmp))
        if not os.path.exists(os.path.join(conv, "again.ods")):
            print("LibreOffice did not convert the package with the unlinked table")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
