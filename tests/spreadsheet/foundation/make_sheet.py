"""Writes a worksheet part of about 10 MB made by openpyxl, with CDATA values and attribute
values holding '/>' mixed in, and the (r, value) pairs lxml reads from it.

    make_sheet.py OUT.xml PAIRS.txt [ROWS]

PAIRS.txt holds one line per cell: r, TAB, the text of its <v> or of its inline <is><t> (empty
without either), TAB, the value of its attribute "x" (empty without one); characters below
0x20 as \\xNN.
"""
import io
import re
import sys
import zipfile

import openpyxl
from lxml import etree

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def make_part(rows):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("data")
    for r in range(1, rows + 1):
        ws.append([r, r * 0.1, -r * 1e-7, "t&x>y" + str(r % 50), r * 1e20, True,
                   "=A%d&\"/>\"" % r, r % 7, "tab\there", 1.0 / (r + 2)])
    buf = io.BytesIO()
    wb.save(buf)
    with zipfile.ZipFile(buf) as z:
        return z.read("xl/worksheets/sheet1.xml").decode("utf-8")


def mix_in(xml):
    """Every 97th value becomes CDATA, every 89th cell gets an attribute holding '/>'."""
    count = [0]

    def cdata(m):
        count[0] += 1
        return "<v><![CDATA[%s]]></v>" % m.group(1) if count[0] % 97 == 0 else m.group(0)

    xml = re.sub(r"<v>([^<]*)</v>", cdata, xml)
    cells = [0]

    def attr(m):
        cells[0] += 1
        if cells[0] % 89:
            return m.group(0)
        return m.group(0) + ' x="a/&gt;b&amp;c/>"'

    return re.sub(r'<c r="[A-Z]+[0-9]+"', attr, xml)


def esc(s):
    return "".join("\\x%02X" % ord(c) if ord(c) < 32 else c for c in s)


def main():
    out, pairs = sys.argv[1], sys.argv[2]
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 22000
    xml = mix_in(make_part(rows))
    data = xml.encode("utf-8")
    with open(out, "wb") as f:
        f.write(data)
    root = etree.fromstring(data)
    with open(pairs, "w", encoding="utf-8", newline="\n") as f:
        for c in root.iter(NS + "c"):
            v = c.find(NS + "v")
            if v is None:
                v = c.find(NS + "is/" + NS + "t")
            text = v.text if v is not None and v.text is not None else ""
            f.write("%s\t%s\t%s\n" % (c.get("r"), esc(text), esc(c.get("x") or "")))


if __name__ == "__main__":
    main()
