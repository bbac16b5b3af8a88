#!/usr/bin/python3
"""Writes chart fixtures into OUT/files/. openpyxl: one workbook per chart kind (the sixteen),
a two-ring doughnut, a bar and line combination on two value axes, an of-pie chart with a custom
split. xlsxwriter: trendlines of the six types, error bars of four kinds, up/down bars, high-low
and drop lines, data labels, markers of every symbol, formatted points, a data table, display
units, a logarithmic axis and a chart sheet with print settings. By hand: small parts holding
protection, a pivot source and pivot formats.

    make_fixtures.py OUT
    make_fixtures.py --judge XLSXSCHEMA   (into a temporary folder, then every chart part read
                                           and written back: equal under xmlcanon.py and alike
                                           for openpyxl)
"""
import os
import subprocess
import sys
import tempfile
import zipfile

from openpyxl import Workbook
from openpyxl.chart import (AreaChart, AreaChart3D, BarChart, BarChart3D, BubbleChart,
                            DoughnutChart, LineChart, LineChart3D, PieChart, PieChart3D,
                            ProjectedPieChart, RadarChart, Reference, ScatterChart, Series,
                            StockChart, SurfaceChart, SurfaceChart3D)
from openpyxl.chart.pie_chart import CustomSplit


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

    wb, ws = book()
    split = ProjectedPieChart()
    add_series(split, ws, (2,))
    split.splitType = "cust"
    split.custSplit = CustomSplit(secondPiePt=[1, 3, 4])
    ws.add_chart(split, "G2")
    save(wb, out, "ofpie-custom-split")

    xlsxwriter_books(os.path.join(out, "files"))
    hand_parts(os.path.join(out, "files"))
    return 0


def xlsxwriter_books(folder):
    """The decorations of series and axes as xlsxwriter writes them."""
    import xlsxwriter
    wb = xlsxwriter.Workbook(os.path.join(folder, "xw-decorations.xlsx"))
    ws = wb.add_worksheet("Data")
    ws.write_row(0, 0, ["x", "a", "b", "c", "lo", "hi"])
    for r in range(1, 9):
        ws.write_row(r, 0, [r, r * 2 + 1, 30 - r * 2, (r % 4) + 5, 1, 2])
    vals = lambda col: ["Data", 1, col, 8, col]  # noqa: E731

    def series(chart, col, **kw):
        chart.add_series(dict(categories=["Data", 1, 0, 8, 0], values=vals(col),
                              name=["Data", 0, col], **kw))

    trend = wb.add_chart({"type": "scatter"})
    types = [dict(type="exponential", forward=0.5, backward=0.5),
             dict(type="linear", intercept=0.8, display_equation=True,
                  display_r_squared=True, name="Fit"),
             dict(type="log"), dict(type="moving_average", period=3),
             dict(type="polynomial", order=3), dict(type="power")]
    for i, t in enumerate(types):
        series(trend, 1 + i % 3, trendline=t)
    ws.insert_chart("H1", trend)

    err = wb.add_chart({"type": "column"})
    series(err, 1, y_error_bars=dict(type="fixed", value=2, end_style=0))
    series(err, 2, y_error_bars=dict(type="percentage", value=5, direction="plus"))
    series(err, 3, y_error_bars=dict(type="standard_deviation", value=1))
    line_err = wb.add_chart({"type": "line"})
    series(line_err, 1, y_error_bars=dict(type="custom", plus_values="=Data!$F$2:$F$9",
                                          minus_values="=Data!$E$2:$E$9"))
    ws.insert_chart("H16", err)
    ws.insert_chart("H31", line_err)

    stock = wb.add_chart({"type": "line"})
    for col in (1, 2, 3):
        series(stock, col)
    stock.set_up_down_bars({"up": {"fill": {"color": "#00B050"}}, "down": {"fill": {"color": "red"}}})
    stock.set_high_low_lines({"line": {"color": "black"}})
    stock.set_drop_lines()
    ws.insert_chart("P1", stock)

    lbl = wb.add_chart({"type": "pie"})
    series(lbl, 1, data_labels=dict(value=True, category=True, percentage=True,
                                    position="outside_end", leader_lines=True,
                                    num_format="0.0", separator=";",
                                    custom=[{"delete": True}, None, {"value": "=Data!$A$1"}]),
           points=[None, {"fill": {"color": "#FF9900"}}, {"border": {"color": "blue"}}])
    ws.insert_chart("P16", lbl)

    bar_lbl = wb.add_chart({"type": "bar"})
    for col, pos in ((1, "center"), (2, "inside_end"), (3, "inside_base")):
        series(bar_lbl, col, data_labels=dict(value=True, position=pos, series_name=True,
                                              legend_key=True))
    bar_lbl.set_table({"show_keys": True, "horizontal": False})
    bar_lbl.set_x_axis({"display_units": "thousands", "display_units_visible": True})
    ws.insert_chart("P31", bar_lbl)

    marks = wb.add_chart({"type": "line"})
    symbols = ["automatic", "none", "square", "diamond", "triangle", "x", "star", "short_dash",
               "long_dash", "circle", "plus"]
    for i, sym in enumerate(symbols):
        series(marks, 1 + i % 3, marker=dict(type=sym, size=5 + i % 4,
                                             fill={"color": "#4472C4"}))
    marks.set_y_axis({"log_base": 10})
    ws.insert_chart("X1", marks)

    cs = wb.add_chartsheet("ChartSheet")
    sheet_chart = wb.add_chart({"type": "area"})
    series(sheet_chart, 2)
    cs.set_chart(sheet_chart)
    cs.set_landscape()
    cs.set_paper(9)
    cs.set_margins(left=0.5, right=0.5, top=0.8, bottom=0.8)
    cs.set_header("&CChart &P")
    cs.set_footer("&L&D")
    wb.close()


# Parts no producer at hand writes: chart protection, a pivot source with its formats.
HAND = {
    "hand-protection-pivot.xlsx": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"
 xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<c:lang val="en-US"/><c:roundedCorners val="0"/>
<c:pivotSource><c:name>[Book1.xlsx]Pivot!PivotTable1</c:name><c:fmtId val="3"/></c:pivotSource>
<c:protection><c:chartObject val="1"/><c:data val="0"/><c:formatting val="1"/>
<c:selection val="1"/><c:userInterface val="0"/></c:protection>
<c:chart><c:autoTitleDeleted val="1"/><c:pivotFmts><c:pivotFmt><c:idx val="0"/><c:spPr><a:solidFill><a:srgbClr val="4472C4"/>
</a:solidFill></c:spPr><c:marker><c:symbol val="none"/></c:marker></c:pivotFmt><c:pivotFmt>
<c:idx val="1"/><c:dLbl><c:idx val="0"/><c:showLegendKey val="0"/><c:showVal val="1"/>
<c:showCatName val="0"/><c:showSerName val="0"/><c:showPercent val="0"/>
<c:showBubbleSize val="0"/></c:dLbl></c:pivotFmt></c:pivotFmts>
<c:plotArea><c:layout/><c:barChart><c:barDir val="col"/>
<c:grouping val="clustered"/><c:varyColors val="0"/><c:ser><c:idx val="0"/><c:order val="0"/>
<c:val><c:numRef><c:f>Pivot!$B$2:$B$4</c:f></c:numRef></c:val></c:ser><c:axId val="1"/>
<c:axId val="2"/></c:barChart><c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/>
</c:scaling><c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx><c:valAx>
<c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>
<c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea><c:plotVisOnly val="1"/></c:chart>
<c:externalData r:id="rId2"><c:autoUpdate val="0"/></c:externalData>
</c:chartSpace>
""",
}


def hand_parts(folder):
    for name, xml in HAND.items():
        with zipfile.ZipFile(os.path.join(folder, name), "w") as z:
            z.writestr("xl/charts/chart1.xml", xml)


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
