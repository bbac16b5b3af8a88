#!/usr/bin/python3
"""Makes the edit judge's goldens once: LibreOffice (python3-uno, headless) opens the workbook
make_book.py writes, makes each case's edit itself, and what it then reads (edit_cases.lo_facts)
are written to goldens.json beside this
script.

usage: lo_goldens.py"""
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "schema", "pivot"))

import edit_cases  # noqa: E402
import lo_uno  # noqa: E402
import make_book  # noqa: E402


def main():
    goldens = {}
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "book.xlsx")
        make_book.base(book)
        make_book.patch(book)
        with lo_uno.office(tmp) as desktop:
            for case in [("none", None, "Frakt", 0, 0)] + edit_cases.CASES:
                doc = desktop.loadComponentFromURL(
                    "file://" + book, "_blank", 0, (lo_uno.prop("Hidden", True),))
                try:
                    if case[1]:
                        edit_cases.lo_edit(doc, case)
                    facts = edit_cases.lo_facts(doc)
                finally:
                    doc.close(True)
                goldens[case[0]] = facts
    with open(os.path.join(HERE, "goldens.json"), "w") as f:
        json.dump(goldens, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
