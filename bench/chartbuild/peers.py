# peers.py openpyxl|xlsxwriter CHARTS ROWS [OUT]: the same bar charts as bench_chartbuild (three series
# named by their header row, values over ROWS rows of Sheet1!B:D, no categories), each built and
# written as a chart part by the peer: openpyxl BarChart, add_data(titles_from_data=True) and
# the part serialised; xlsxwriter add_chart, add_series and each chart part assembled into a
# string (the workbook's own steps for its chart parts, no package); neither with a legend, as
# the builders make none. Prints the seconds
# (median of 3, warm: a first chart made before the clock), the series made, the references
# (c:f) written and those of the first part, quotes and "$" dropped; "varies" when a part's
# references differ from the first's. With OUT, the first part is written there.
import html
import io
import re
import statistics
import sys
import time

REF = re.compile(r"<(?:\w+:)?f>([^<]*)</(?:\w+:)?f>")


def refs(xml):
    return ",".join(html.unescape(r).replace("'", "").replace("$", "") for r in REF.findall(xml))


def openpyxl_side(charts, rows):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, Reference
    from openpyxl.xml.functions import tostring
    wb = Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    parts = []
    series = 0
    for _ in range(charts):
        ch = BarChart()
        ch.legend = None  # the chart the builders make has no legend
        ch.add_data(Reference(ws, min_col=2, min_row=1, max_col=4, max_row=rows + 1),
                    titles_from_data=True)
        parts.append(tostring(ch._write()))
        series += len(ch.series)
    return series, [p.decode("utf-8") if isinstance(p, bytes) else p for p in parts]


def xlsxwriter_side(charts, rows):
    import xlsxwriter
    wb = xlsxwriter.Workbook(io.BytesIO(), {"in_memory": True})
    ws = wb.add_worksheet("Sheet1")
    made, series = [], 0
    for i in range(charts):
        ch = wb.add_chart({"type": "column"})
        ch.set_legend({"none": True})  # the chart the builders make has no legend
        for col in (1, 2, 3):
            ch.add_series({"name": ["Sheet1", 0, col], "values": ["Sheet1", 1, col, rows, col]})
            series += 1
        ws.insert_chart(i * 16, 6, ch)
        made.append(ch)
    # What the workbook's close does for its chart parts, without the package around them.
    wb._prepare_drawings()
    wb._add_chart_data()
    parts = []
    for i, ch in enumerate(made):
        ch.id = i + 1
        fh = io.StringIO()
        ch._set_filehandle(fh)
        ch._assemble_xml_file()
        parts.append(fh.getvalue())
    return series, parts


def main():
    side = {"openpyxl": openpyxl_side, "xlsxwriter": xlsxwriter_side}[sys.argv[1]]
    charts, rows = int(sys.argv[2]), int(sys.argv[3])
    out = sys.argv[4] if len(sys.argv) > 4 else None
    side(1, rows)
    times = []
    for _ in range(3):
        t0 = time.perf_counter()
        series, parts = side(charts, rows)
        times.append(time.perf_counter() - t0)
    first = refs(parts[0])
    count = sum(len(REF.findall(p)) for p in parts)
    same = all(refs(p) == first for p in parts)
    if out:
        with open(out, "w", encoding="utf-8") as f:
            f.write(parts[0])
    print(f"{statistics.median(times):.6f} {series} {count} {first if same else 'varies'}")


main()
