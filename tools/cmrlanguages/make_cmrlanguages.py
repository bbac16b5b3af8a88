#!/usr/bin/python3
"""Makes the CMR caption workbook the program carries (resources/CMRLanguages.xlsx) from
captions.tsv beside this script, so that a translator edits a table, not code.

The table is UTF-8, tab-separated: its first line holds "Key" and the language names in their
own language, every further line a key (empty for the back-of-form texts, which the program
does not read) and its caption in each language. The workbook's first sheet gets three lines
of notes, then the table from the fourth row on: row 4 the language names from column B, the
keys from row 5 in column A.

    tools/cmrlanguages/make_cmrlanguages.py [OUTPUT]   (needs python3-openpyxl)
"""
import csv
import datetime
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Font

NOTES = [
    "CMR caption languages: the captions of the printed CMR note, one column per language. "
    "The program prints the two languages chosen in the options, one above the other.",
    "To add a language: type its name in its own language in the next free cell of row 4 and "
    "its caption of every box in the same column; a box left empty keeps the form's caption.",
    "Column A holds the keys (the box numbers of the form, PageName1 to PageName5 the copy "
    "captions, Heading the title, HeadingA the convention clause, read with the text codes \\B "
    "bold and \\n new line); do not change them. Rows without a key are not read.",
]


def read_table(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    width = len(rows[0])
    for number, row in enumerate(rows, 1):
        if len(row) != width:
            sys.exit("%s:%d: %d columns, the first line has %d" % (path, number, len(row), width))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "..", "resources", "CMRLanguages.xlsx")
    rows = read_table(os.path.join(here, "captions.tsv"))
    wb = Workbook()
    ws = wb.active
    ws.title = "Languages"
    for note in NOTES:
        ws.append([note])
    for number, row in enumerate(rows):
        ws.append(row if number else [None] + row[1:])
    for cell in ws[4]:
        cell.font = Font(bold=True)
    ws.column_dimensions["A"].width = 12
    for column in "BCDEFG":
        ws.column_dimensions[column].width = 45
    ws.freeze_panes = "B5"
    # Fixed document properties: the same table gives the same workbook.
    wb.properties.creator = "Zorvand"
    wb.properties.created = wb.properties.modified = datetime.datetime(2026, 1, 1)
    wb.save(output)


if __name__ == "__main__":
    main()
