# For a drawing part file: openpyxl's SpreadsheetDrawing.from_tree and _write on its bytes.
# Prints the seconds of both (best of three) and the anchors it read; writes the part it wrote to
# the file given second.
import sys
import time
import warnings

from openpyxl.drawing.spreadsheet_drawing import SpreadsheetDrawing
from openpyxl.xml.functions import fromstring, tostring

warnings.simplefilter("ignore")

data = open(sys.argv[1], "rb").read()
best_read = best_write = None
anchors = 0
for _ in range(3):
    t0 = time.perf_counter()
    drawing = SpreadsheetDrawing.from_tree(fromstring(data))
    read = time.perf_counter() - t0
    anchors = len(drawing.twoCellAnchor) + len(drawing.oneCellAnchor) + len(drawing.absoluteAnchor)
    t0 = time.perf_counter()
    out = tostring(drawing._write())
    write = time.perf_counter() - t0
    best_read = read if best_read is None else min(best_read, read)
    best_write = write if best_write is None else min(best_write, write)
print(best_read, best_write, anchors)
open(sys.argv[2], "wb").write(out)
