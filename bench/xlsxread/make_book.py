#!/usr/bin/python3
"""Writes the benchmark workbook: one sheet "S" of 100,000 rows x 10 cells (numbers; 30 %
shared strings from 1,000 distinct texts; 5 % formulas), written by openpyxl's write-only mode,
then edited with zipfile: the formulas get cached values (openpyxl writes none) and the inline
texts go into a shared-strings part.

usage: make_book.py OUT.xlsx [ROWS]"""
import re
import sys
import zipfile

import openpyxl


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("S")
    for r in range(1, rows + 1):
        row = [r * 0.25, r, r % 97 + 0.5, r * 3, -r, r / 7.0]
        row += ["Item %d" % ((r * k) % 1000) for k in (1, 3, 7)]
        # every other row a formula, else a number: 5 % of the cells
        row.append("=A%d*2" % r if r % 2 else r * 1.5)
        ws.append(row)
    tmp = out + ".tmp"
    wb.save(tmp)
    with zipfile.ZipFile(tmp) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    sheet = [n for n in parts if n.startswith("xl/worksheets/sheet")][0]
    xml = parts[sheet].decode("utf-8")

    def cached(m):
        r = int(m.group(2))
        return '<c r="J%d"><f>A%d*2</f><v>%r</v></c>' % (r, r, r * 0.5)

    xml = re.sub(r'<c r="J(\d+)"><f>A(\d+)\*2</f><v\s*/?>(</v>)?</c>', cached, xml)
    strings = {}

    def shared(m):
        i = strings.setdefault(m.group(2), len(strings))
        return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), i)

    xml = re.sub(r'<c r="([A-Z]+\d+)" t="inlineStr"><is><t>([^<]*)</t></is></c>', shared, xml)
    parts[sheet] = xml.encode("utf-8")
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    parts["xl/sharedStrings.xml"] = ('<sst xmlns="%s" count="%d" uniqueCount="%d">' % (
        main, len(strings), len(strings)) + "".join(
            "<si><t>%s</t></si>" % t for t in strings) + "</sst>").encode("utf-8")
    rels = parts["xl/_rels/workbook.xml.rels"].decode("utf-8")
    parts["xl/_rels/workbook.xml.rels"] = rels.replace(
        "</Relationships>", '<Relationship Id="rIdSST" Type="http://schemas.openxmlformats.org/'
        'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        "</Relationships>").encode("utf-8")
    types = parts["[Content_Types].xml"].decode("utf-8")
    parts["[Content_Types].xml"] = types.replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode(
            "utf-8")
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for n, b in parts.items():
            z.writestr(n, b)
    import os
    os.remove(tmp)


if __name__ == "__main__":
    main()
