#!/usr/bin/python3
"""The openpyxl side of bench_drawings and the counts both sides are judged by.

    peer.py list CORPUS_DIR                 the corpus packages holding a drawing part
    peer.py png PATH                        writes the 100 x 30 picture both sides insert
    peer.py openpyxl LIST OUT PNG PICS CHARTS RUNS
        loads and saves every package of LIST (one path a line) into OUT/N.xlsx, RUNS times
        (warm: openpyxl imported and one package copied before the clock), then builds a
        workbook of PICS pictures and CHARTS bar charts over B1:D10 into OUT/built.xlsx RUNS
        times; prints per package "file N CPU WALL OK" (medians, seconds; OK 0 when openpyxl
        failed on it), "corpus SAVED FAILED" and "build CPU WALL" (medians)
    peer.py count FILE...                   per file: "drawings pictures charts" (a file that
                                            cannot be opened counts -1 -1 -1)
"""
import glob
import os
import re
import sys
import time
import warnings
import zipfile

ANCHOR = re.compile(rb"<(?:\w+:)?(?:twoCellAnchor|oneCellAnchor|absoluteAnchor)\b")
PIC = re.compile(rb"<(?:\w+:)?pic\b")


def packages(corpus):
    out = []
    for f in sorted(glob.glob(os.path.join(corpus, "files", "*.xlsx"))):
        try:
            names = zipfile.ZipFile(f).namelist()
        except zipfile.BadZipFile:
            continue
        if any(n.startswith("xl/drawings/") and n.endswith(".xml") for n in names):
            out.append(f)
    return out


def count(path):
    """Drawing parts with an anchor, pictures (xdr:pic, group members too), chart parts."""
    try:
        z = zipfile.ZipFile(path)
        drawings = pictures = 0
        for n in z.namelist():
            if re.fullmatch(r"xl/drawings/[^/]+\.xml", n):
                data = z.read(n)
                if ANCHOR.search(data):
                    drawings += 1
                    pictures += len(PIC.findall(data))
        charts = sum(1 for n in z.namelist() if re.fullmatch(r"xl/charts/chart\d+\.xml", n))
        return drawings, pictures, charts
    except Exception:  # noqa: BLE001 - a broken output counts as nothing
        return -1, -1, -1


def build(png, pictures, charts, out):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, Reference
    from openpyxl.drawing.image import Image

    wb = Workbook()
    ws = wb.active
    ws.append(["", "one", "two", "three"])
    for r in range(2, 11):
        ws.append([None, r, r * 2, r * 3])
    for i in range(pictures):
        ws.add_image(Image(png), f"F{2 + 3 * i}")
    data = Reference(ws, min_col=2, min_row=1, max_col=4, max_row=10)
    for i in range(charts):
        c = BarChart()
        c.add_data(data, titles_from_data=True)
        ws.add_chart(c, f"H{2 + 16 * i}")
    wb.save(out)


def openpyxl_side(listing, outdir, png, pictures, charts, runs):
    import statistics
    from openpyxl import load_workbook

    files = [l.strip() for l in open(listing) if l.strip()]
    cpu = [[] for _ in files]
    wall = [[] for _ in files]
    done = [True] * len(files)
    if files:  # warm: the modules openpyxl loads on its first package
        try:
            load_workbook(files[0]).save(os.path.join(outdir, "warm.xlsx"))
        except Exception:  # noqa: BLE001
            pass
    for _ in range(runs):
        for i, f in enumerate(files):
            c0, t0 = time.process_time(), time.perf_counter()
            try:
                load_workbook(f).save(os.path.join(outdir, f"{i}.xlsx"))
            except Exception:  # noqa: BLE001 - a package openpyxl cannot take is counted
                done[i] = False
            cpu[i].append(time.process_time() - c0)
            wall[i].append(time.perf_counter() - t0)
    for i in range(len(files)):
        print(f"file {i} {statistics.median(cpu[i]):.6f} {statistics.median(wall[i]):.6f} "
              f"{int(done[i])}")
    print(f"corpus {sum(done)} {len(files) - sum(done)}")
    bc, bw = [], []
    for _ in range(runs):
        c0, t0 = time.process_time(), time.perf_counter()
        build(png, pictures, charts, os.path.join(outdir, "built.xlsx"))
        bc.append(time.process_time() - c0)
        bw.append(time.perf_counter() - t0)
    print(f"build {statistics.median(bc):.4f} {statistics.median(bw):.4f}")


def main(argv):
    warnings.simplefilter("ignore")
    if argv[1] == "list":
        print("\n".join(packages(argv[2])))
    elif argv[1] == "png":
        from PIL import Image as PILImage
        PILImage.new("RGB", (100, 30), (40, 120, 200)).save(argv[2])
    elif argv[1] == "openpyxl":
        openpyxl_side(argv[2], argv[3], argv[4], int(argv[5]), int(argv[6]), int(argv[7]))
    elif argv[1] == "count":
        for f in argv[2:]:
            print(*count(f))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
