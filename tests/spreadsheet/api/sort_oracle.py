#!/usr/bin/python3
"""LibreOffice sorts a block of a workbook through python3-uno, as the oracle of our sort.

usage: sort_oracle.py BOOK.xlsx OUT.tsv RANGE:ASCENDING(0|1) [RANGE:ASCENDING ...]

Each RANGE of the first sheet (such as A1:B10000) is sorted in turn by its first column,
case-insensitively, without a header row, in one LibreOffice session; OUT.tsv gets each sorted
block, one line per row, cells joined by tabs (numbers "%.15g"). Prints the seconds the sorts
alone took. Exits 77 when LibreOffice or python3-uno is missing."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schema",
                                "pivot"))
try:
    import uno
    from com.sun.star.table import TableSortField
except ImportError:
    sys.exit(77)
import lo_uno  # noqa: E402


def main():
    book, out = sys.argv[1], sys.argv[2]
    blocks = [(a.split(":")[0] + ":" + a.split(":")[1], a.split(":")[2] == "1")
              for a in sys.argv[3:]]
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit(77)
    with tempfile.TemporaryDirectory() as tmp, lo_uno.office(tmp) as desktop:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(book)),
                                           "_blank", 0, (lo_uno.prop("Hidden", True),))
        seconds = 0
        with open(out, "w", encoding="utf-8") as f:
            for area, ascending in blocks:
                block = doc.Sheets.getByIndex(0).getCellRangeByName(area)
                field = TableSortField()
                field.Field = 0
                field.IsAscending = ascending
                field.IsCaseSensitive = False
                desc = list(block.createSortDescriptor())
                for p in desc:
                    if p.Name == "SortFields":
                        p.Value = uno.Any("[]com.sun.star.table.TableSortField", (field,))
                    elif p.Name == "ContainsHeader":
                        p.Value = False
                start = time.perf_counter()
                uno.invoke(block, "sort", (tuple(desc),))
                seconds += time.perf_counter() - start
                for row in block.getDataArray():
                    f.write("\t".join(("%.15g" % v) if isinstance(v, float) else v
                                      for v in row) + "\n")
        doc.close(True)
        print("%.6f" % seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
