#!/usr/bin/python3
"""Writes chart fixtures with openpyxl into OUT/files/: one workbook per chart kind (the
sixteen), a two-ring doughnut, and a bar and line combination on two value axes.

    make_fixtures.py OUT
    make_fixtures.py --judge XLSXSCHEMA   (into a temporary folder, then every chart part read
                                           and written back: equal under xmlcanon.py and alike
                                           for openpyxl)
"""
import os
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.chart import (AreaChart, AreaChart3D, BarChart, BarChart3D, BubbleChart,
                            DoughnutChart, LineChart, LineChart3D, PieChart, PieChart3D,
                            ProjectedPieChart, RadarChart, Reference, ScatterChart, Series,
                            StockChart, SurfaceChart, SurfaceChart3D)


def book():
    wb = Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws.append(["Month", "North", "South", "East", "West"])
    for i in range(1, 7):
        ws.append([f"M{i}", i * 3, 20 - i, i * i, 10 + (i % 3)])
    return wb, ws


def add_series(chart, ws, cols=(2, 3, 4)):
    data = Reference(ws, min_col=cols[0], max_col=cols[-1], min_row=1, max_row=7)
    chart.add_data(data, titles_from_data=True)
    chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=7))


def xy_series(chart, ws, bubble=False):
    x = Reference(ws, min_col=2, min_row=2, max_row=7)
    for col in (3, 4):
        y = Reference(ws, min_col=col, min_row=1, max_row=7)
        if bubble:
            size = Reference(ws, min_col=5, min_row=2, max_row=7)
            chart.series.append(Series(values=y, xvalues=x, zvalues=size, title_from_data=True))
        else:
            chart.series.append(Series(y, x, title_from_data=True))


def save(wb, out, name):
    wb.save(os.path.join(out, "files", name + ".xlsx"))


def main(out):
    os.makedirs(os.path.join(out, "files"), exist_ok=True)
    kinds = {"area": AreaChart, "area3d": AreaChart3D, "line": LineChart, "line3d": LineChart3D,
             "radar": RadarChart, "pie": PieChart, "pie3d": PieChart3D,
             "doughnut": DoughnutChart, "bar": BarChart, "bar3d": BarChart3D,
             "ofpie": ProjectedPieChart, "surface": SurfaceChart, "surface3d": SurfaceChart3D,
             "stock": StockChart}
    for name, cls in kinds.items():
        wb, ws = book()
        chart = cls()
        add_series(chart, ws, (2,) if name in ("pie", "pie3d", "ofpie") else (2, 3, 4))
        ws.add_chart(chart, "G2")
        save(wb, out, "kind-" + name)
    for name, cls in (("scatter", ScatterChart), ("bubble", BubbleChart)):
        wb, ws = book()
        chart = cls()
        xy_series(chart, ws, bubble=name == "bubble")
        ws.add_chart(chart, "G2")
        save(wb, out, "kind-" + name)

    wb, ws = book()
    rings = DoughnutChart()
    add_series(rings, ws, (2, 3))
    ws.add_chart(rings, "G2")
    save(wb, out, "doughnut-two-rings")

    wb, ws = book()
    bar = BarChart()
    add_series(bar, ws, (2, 3))
    line = LineChart()
    add_series(line, ws, (4,))
    line.y_axis.axId = 200
    line.y_axis.crosses = "max"
    bar += line
    ws.add_chart(bar, "G2")
    save(wb, out, "bar-line-two-value-axes")
    return 0


def judge(tool):
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        main(tmp)
        rc = 0
        for script, extra in (("chart_corpus_roundtrip.py", ["--floor", "1"]),
                              ("chart_openpyxl_judge.py", [])):
            run = subprocess.run([sys.executable, os.path.join(here, script), tool, tmp] + extra)
            rc |= run.returncode
        return rc


if __name__ == "__main__":
    if sys.argv[1] == "--judge":
        sys.exit(judge(sys.argv[2]))
    sys.exit(main(sys.argv[1]))
