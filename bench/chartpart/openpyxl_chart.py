# For each chart part file given: openpyxl's ChartSpace.from_tree and to_tree on its bytes.
# Prints the seconds of both (best of three, summed over the parts openpyxl reads and writes),
# the cached points of the values of every part it reads, and how many parts it cannot write.
# The first argument is a folder: each part written is kept there under the name of the part
# read, for the comparison with ours.
import os
import sys
import time
import warnings

from openpyxl.chart.chartspace import ChartSpace
from openpyxl.xml.functions import fromstring, tostring

warnings.simplefilter("ignore")


def points_of(space):
    n = 0
    for chart in space.chart.plotArea._charts:
        for s in chart.ser:
            for src in (getattr(s, "val", None), getattr(s, "yVal", None)):
                if src is not None and src.numRef is not None and src.numRef.numCache:
                    n += len(src.numRef.numCache.pt)
    return n


out = sys.argv[1]
paths = sys.argv[2:]
datas = [open(p, "rb").read() for p in paths]
best_read = best_write = None
for _ in range(3):
    read = write = 0.0
    points = unwritable = 0
    for path, data in zip(paths, datas):
        t0 = time.perf_counter()
        try:
            space = ChartSpace.from_tree(fromstring(data))
        except Exception:
            continue
        took = time.perf_counter() - t0
        points += points_of(space)
        t0 = time.perf_counter()
        try:
            written = tostring(space.to_tree())
        except Exception:  # a part openpyxl reads but cannot write
            unwritable += 1
            continue
        write += time.perf_counter() - t0
        read += took
        with open(os.path.join(out, os.path.basename(path)), "wb") as f:
            f.write(written)
    best_read = read if best_read is None else min(best_read, read)
    best_write = write if best_write is None else min(best_write, write)
print(best_read, best_write, points, unwritable)
