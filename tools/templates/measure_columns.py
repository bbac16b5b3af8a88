#!/usr/bin/python3
"""Measures the goods columns of the document templates against the texts the goods register
holds: for each column, its width, the longest register text it shows whole at the goods font
(11 units on screen, 13.75 units bold in print and PDF) and at the smallest print size (8 units,
6 pt), and the register field's length.

    /usr/bin/python3 tools/templates/measure_columns.py [TEMPLATE_FOLDER]

Widths come from Liberation Sans Bold, which has Arial's metrics (the printers' and the PDF's
font). A text of the field's length is made of the register's average letter ("n", the width of
ordinary lower-case text); capitals and wide letters fit fewer.
"""

import pathlib
import sys
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
QV = "{http://www.quenvo.se/svg/qv}"

# Goods column -> the goods register field it shows and the field's length in characters (the
# numbers as their widest usual texts).
COLUMNS = {1: ("PackingMark", 40), 2: ("Items", len("9999")), 3: ("PackingType", 20),
           4: ("ItemType", 30), 5: ("ItemNo", 20), 6: ("Weight", len("99999,99")),
           7: ("Volume", len("999,999"))}
TEMPLATES = ("QvWaybill.svg", "QvCMR.svg", "QvDeliveryNote.svg")
SCREEN, PRINT, SMALLEST = 11.0, 11.0 * 1.25, 8.0


def advance(font, char, size):
    cmap = font.getBestCmap()
    width = font["hmtx"][cmap[ord(char)]][0]
    return width * size / font["head"].unitsPerEm


def main():
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        print("needs python3-fonttools")
        return 2
    font = TTFont(FONT)
    folder = HERE.parent.parent / "resources/templates"
    if len(sys.argv) > 1:
        folder = pathlib.Path(sys.argv[1])
    print(f"{'template':20} {'col':>3} {'field':12} {'len':>4} {'width':>6} "
          f"{'screen':>6} {'print':>6} {'6 pt':>6}  chars shown whole")
    for name in TEMPLATES:
        root = ET.parse(folder / name).getroot()
        widths = {}
        for e in root.iter(QV + "control"):
            id = e.get("id", "")
            if id.startswith("edC") and id.endswith("R1"):
                widths[int(id[3])] = float(e.get("width"))
        for col in sorted(widths):
            field, length = COLUMNS[col]
            digits = col in (2, 6, 7)
            room = widths[col] - 2  # clear of the box's frame, as the print fitting keeps it
            fits = [int(room // advance(font, "8" if digits else "n", size))
                    for size in (SCREEN, PRINT, SMALLEST)]
            mark = "" if fits[2] >= length else "  cut below 6 pt"
            print(f"{name:20} {col:>3} {field:12} {length:>4} {widths[col]:>6.0f} "
                  f"{fits[0]:>6} {fits[1]:>6} {fits[2]:>6}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
