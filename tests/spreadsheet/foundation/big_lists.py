#!/usr/bin/python3
"""Big workbooks read whole through xlsxcells.

big_lists.py XLSXCELLS

1. Two sheets with 60,000 hyperlinks each (their relationships listed before the shared
   strings and the styles): every one of the 120,002 text cells and both numbers come out,
   with no warning.
2. A conditional format and a validation whose ranges list 400,000 single cells each: the
   workbook reads, its cells come out.
Each workbook is written here with zipfile; openpyxl reads the first as well. Without openpyxl
that read is not judged: the entry skips (77), or fails under CI.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ' \
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"%s/>' %
                   (i, R, t, target, ' TargetMode="External"' if ext else "")
                   for i, t, target, ext in items)
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
            'openxmlformats.org/package/2006/relationships">' + body + "</Relationships>")


def workbook(path, sheets, strings, wb_rels_first_sheets=True):
    """sheets: list of (sheet xml, list of sheet relationships)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        over = "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="%s'
                       'worksheet+xml"/>' % (i + 1, CT) for i in range(len(sheets)))
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
                   'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="%ssharedStrings+xml"/>'
                   '%s</Types>' % (CT, CT, CT, over))
        z.writestr("_rels/.rels", rels([("rId1", "officeDocument", "xl/workbook.xml", False)]))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook %s><sheets>%s</sheets>'
                   '</workbook>' % (NS, "".join('<sheet name="Blad%d" sheetId="%d" r:id="rId%d"/>'
                                               % (i + 1, i + 1, i + 1)
                                               for i in range(len(sheets)))))
        items = [("rId%d" % (i + 1), "worksheet", "worksheets/sheet%d.xml" % (i + 1), False)
                 for i in range(len(sheets))]
        n = len(sheets)
        items += [("rId%d" % (n + 1), "sharedStrings", "sharedStrings.xml", False),
                  ("rId%d" % (n + 2), "styles", "styles.xml", False)]
        z.writestr("xl/_rels/workbook.xml.rels", rels(items))
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><fonts count="1"><font>'
                   '<sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill>'
                   '<patternFill patternType="none"/></fill></fills><borders count="1"><border/>'
                   '</borders><cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="1">'
                   '<xf/></cellXfs><dxfs count="1"><dxf><font><b/></font></dxf></dxfs>'
                   '</styleSheet>' % NS)
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst %s count="%d" uniqueCount="%d">%s'
                   '</sst>' % (NS, len(strings), len(strings),
                               "".join("<si><t>%s</t></si>" % s for s in strings)))
        for i, (xml, sheet_rels) in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1), xml)
            if sheet_rels:
                z.writestr("xl/worksheets/_rels/sheet%d.xml.rels" % (i + 1), rels(sheet_rels))


def cells_of(xlsxcells, path):
    run = subprocess.run([xlsxcells, "--warnings", path], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("FAIL: xlsxcells %s: %s" % (path, run.stderr))
    warnings = [l for l in run.stderr.splitlines() if not l.startswith("peak")]
    cells = [l.split("\t") for l in run.stdout.splitlines() if not l.startswith("#")]
    return cells, warnings


def main():
    xlsxcells = sys.argv[1]
    work = tempfile.mkdtemp()
    fail = False

    # 1. 60,000 hyperlinks on each of two sheets.
    links = 60000
    strings = ["Länk %d" % i for i in range(links)]
    sheets = []
    for s in range(2):
        rows = ['<row r="1"><c r="A1"><v>%d</v></c></row>' % (s + 1)]
        rows += ['<row r="%d"><c r="A%d" t="s"><v>%d</v></c></row>' % (i + 2, i + 2, i)
                 for i in range(links)]
        hl = "".join('<hyperlink ref="A%d" r:id="rId%d"/>' % (i + 2, i + 1) for i in range(links))
        xml = ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s</sheetData>'
               '<hyperlinks>%s</hyperlinks></worksheet>' % (NS, "".join(rows), hl))
        sheets.append((xml, [("rId%d" % (i + 1), "hyperlink", "https://zorv.se/%d" % i, True)
                             for i in range(links)]))
    path = os.path.join(work, "links.xlsx")
    workbook(path, sheets, strings)
    cells, warnings = cells_of(xlsxcells, path)
    texts = sum(1 for c in cells if len(c) > 1 and c[1] == "s")
    numbers = sum(1 for c in cells if len(c) > 1 and c[1] == "n")
    print("hyperlinks: %d text cells, %d numbers, %d warnings" % (texts, numbers, len(warnings)))
    if texts != 2 * links or numbers != 2 or warnings:
        print("FAIL: expected %d texts, 2 numbers and no warning: %s" % (2 * links, warnings[:3]))
        fail = True
    skipped = []
    try:
        import openpyxl
        wb = openpyxl.load_workbook(path, read_only=True)
        if wb["Blad2"]["A60001"].value != "Länk 59999":
            print("FAIL: openpyxl reads it otherwise")
            fail = True
    except ImportError:
        skipped.append("openpyxl missing: its read of the hyperlinks workbook is not judged")

    # 2. A conditional format and a validation over 400,000 single cells.
    n = 400000
    refs = " ".join("A%d" % (2 * i + 1) for i in range(n))
    xml = ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData><row r="1"><c r="A1">'
           '<v>7</v></c></row></sheetData><conditionalFormatting sqref="%s"><cfRule '
           'type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>5</formula>'
           '</cfRule></conditionalFormatting><dataValidations count="1"><dataValidation '
           'type="whole" sqref="%s"><formula1>1</formula1></dataValidation></dataValidations>'
           '</worksheet>' % (NS, refs, refs))
    path = os.path.join(work, "areas.xlsx")
    workbook(path, [(xml, [])], [])
    cells, warnings = cells_of(xlsxcells, path)
    print("areas: %d cells, %d warnings" % (len(cells), len(warnings)))
    if len(cells) != 1 or warnings:
        print("FAIL: expected the one cell and no warning: %s" % warnings[:3])
        fail = True
    for why in skipped:
        print(("FAIL under CI: " if os.environ.get("CI") else "skipped: ") + why)
    sys.exit(1 if fail or (skipped and os.environ.get("CI")) else 77 if skipped else 0)


if __name__ == "__main__":
    main()
