# peers.py openpyxl|xlsxwriter CHARTS ROWS: the same bar charts as bench_chartbuild (three series
# named by their header row over ROWS rows of Sheet1!B:D), built and written by the peer.
# Prints the seconds (best of three), the series made and the value reference of the last.
import io
import sys
import time


def openpyxl_side(charts, rows):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, Reference
    from openpyxl.xml.functions import tostring
    wb = Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    series, last = 0, ""
    for _ in range(charts):
        ch = BarChart()
        ch.add_data(Reference(ws, min_col=2, min_row=1, max_col=4, max_row=rows + 1),
                    titles_from_data=True)
        ch.set_categories(Reference(ws, min_col=1, min_row=2, max_row=rows + 1))
        tostring(ch._write())
        series += len(ch.series)
        last = ch.series[-1].val.numRef.f
    return series, last


def xlsxwriter_side(charts, rows):
    import xlsxwriter
    out = io.BytesIO()
    wb = xlsxwriter.Workbook(out, {"in_memory": True})
    ws = wb.add_worksheet("Sheet1")
    series, last = 0, ""
    for i in range(charts):
        ch = wb.add_chart({"type": "column"})
        for col in (1, 2, 3):
            ch.add_series({"name": ["Sheet1", 0, col], "categories": ["Sheet1", 1, 0, rows, 0],
                           "values": ["Sheet1", 1, col, rows, col]})
            series += 1
        last = f"'Sheet1'!${chr(ord('A') + 3)}$2:${chr(ord('A') + 3)}${rows + 1}"
        ws.insert_chart(i * 16, 6, ch)
    wb.close()
    return series, last


def main():
    side = {"openpyxl": openpyxl_side, "xlsxwriter": xlsxwriter_side}[sys.argv[1]]
    charts, rows = int(sys.argv[2]), int(sys.argv[3])
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        series, last = side(charts, rows)
        took = time.perf_counter() - t0
        best = took if best is None else min(best, took)
    print(f"{best:.6f} {series} {last}")


main()
