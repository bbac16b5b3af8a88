// The chart painter and the document painter's entry for chart objects.
#include "graphics/render/QvGDIPaintChart.h"

#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

namespace {
// The test is on the value itself, so the series painters can skip a point before reading its FPx,
// FPy or FRc.
bool IsGap(const TQvGDIChartSerieValue& APoint) {
    return std::isnan(APoint.FY->GetAsFloat());
}
} // namespace

void TQvGDIPaintObjects::DoChart(TQvGDIChartObject* AChart) {
    // The layout has to come first: the painter below only reads the rectangles, tick positions
    // and point positions that it finds in the chart.
    AChart->Calculate(*FGDI);
    TQvGDIPaintChart chart(this);
    chart.Paint(AChart);
}

TQvGDIPaintChart::TQvGDIPaintChart(TQvGDIPaintObjects* APaint)
    : FGDI(APaint->GDI()), FPaint(APaint) {}

// "None" is compared on the full 64-bit value, before the mask; cut down to 24 bits it would look
// like an ordinary colour.
void TQvGDIPaintChart::BrushColor(uint64_t AColor) {
    if (AColor == QvGDIColorNone) {
        FGDI->ClearBrush();
        return;
    }
    // The style is put back to solid because an earlier ClearBrush may have left it at clear, and
    // a colour alone need not change that.
    FGDI->Brush()->SetStyle(qgbsSolid);
    FGDI->SetBrush(static_cast<uint32_t>(AColor & 0xFFFFFF), 1.0);
}

void TQvGDIPaintChart::BrushColor(const TQvGDIValueColor* AColor) {
    BrushColor(AColor->Value());
}

// Besides the grid lines, DrawXAxis uses this stroke for the small tick marks under its labels, so
// an axis with no grid colour clears the stroke for those too.
void TQvGDIPaintChart::GridStroke(const TQvGDIChartAxis& AAxis) {
    const uint64_t color = AAxis.StrokeGrid()->Color()->Value();
    if (color == QvGDIColorNone)
        FGDI->ClearStroke();
    else
        FGDI->SetStroke(uint32_t(color & 0xFFFFFF), 1.0, AAxis.StrokeGrid()->Width()->GetAsFloat());
}

// Later steps cover earlier ones: chart background, plot background, legend, title, axes and last
// the series, which therefore lie over the grid lines. FChart is set first because every step
// after the backgrounds reads it.
void TQvGDIPaintChart::Paint(TQvGDIChartObject* AChart) {
    FChart = AChart;
    FPaint->DoObjStroke(AChart);
    FPaint->DoObjFill(AChart);
    const double x = AChart->X(0), y = AChart->Y(0);
    FGDI->FillRectangle(x, y, x + AChart->Width()->GetAsFloat(),
                        y + AChart->Height()->GetAsFloat());
    const TQvGDIRectF& rc = AChart->RcChart();
    FPaint->DoStroke(AChart, AChart->StrokeChart());
    FPaint->DoFill(AChart, AChart->FillChart());
    FGDI->FillRectangle(rc.X, rc.Y, rc.X2(), rc.Y2());
    // A legend without series and a title without text are left out even when they are switched
    // on.
    if (AChart->ShowLegend()->GetAsBoolean() && AChart->Series().Count() > 0) DrawLegend();
    if (AChart->ShowTitle()->GetAsBoolean() && !AChart->Title()->Value().empty()) DrawTitle();
    DrawXAxis();
    DrawYAxis();
    DrawChart();
}

// The plot's top and right edges, then the series: bars first so that lines and areas lie on
// top of them, each group in list order.
void TQvGDIPaintChart::DrawChart() {
    const TQvGDIRectF& rc = FChart->RcChart();
    // Only the width is set here. The colour is what DrawYAxis left: the grid stroke's when its
    // grid is shown, otherwise the black of its ticks. Reordering the calls in Paint would change
    // these edges.
    FGDI->Stroke()->SetWidth(1);
    FGDI->SetStroke();
    FGDI->MoveTo(rc.X, rc.Y);
    FGDI->LineTo(rc.X2(), rc.Y);
    FGDI->LineTo(rc.X2(), rc.Y2());
    TQvGDIChartSeries& series = FChart->Series();
    // With the kinds line, bar, area, bar in the list, the two passes draw the series at 1, 3, 0,
    // 2.
    for (int i = 0; i < series.Count(); ++i)
        if (series[i]->Kind() == qgskBar) DrawSeries(series[i], i);
    for (int i = 0; i < series.Count(); ++i)
        if (series[i]->Kind() != qgskBar) DrawSeries(series[i], i);
}

void TQvGDIPaintChart::DrawSeries(TQvGDIChartSerie* ASerie, int /*AIndex*/) {
    switch (ASerie->Kind()) {
    case qgskLine:
        DrawSerieLine(ASerie);
        break;
    case qgskBar:
        DrawSerieBar(ASerie);
        break;
    case qgskArea:
        DrawSerieArea(ASerie);
        break;
    default:
        break;
    }
}

// A point without a value (NaN) has no place: the line bridges it and it gets no marker.
void TQvGDIPaintChart::DrawSerieLine(TQvGDIChartSerie* ASerie) {
    FPaint->DoStroke(FChart, ASerie->Stroke());
    // The scroll offset is added while drawing and the stored positions stay as laid out: FPx 120
    // with a scroll of -30 is drawn at 90. Only x scrolls.
    const double scroll = FChart->ScrollX();
    // One polyline rather than separate segments, so that the stroke joins at the points.
    TQvGDIPointList points;
    for (int i = 0; i < ASerie->Count(); ++i) {
        const TQvGDIChartSerieValue& p = *ASerie->Items(i);
        if (!IsGap(p)) points.push_back({p.FPx + scroll, p.FPy});
    }
    FGDI->DrawPolyline(points);
    const auto marker = ASerie->Marker()->ValueEnum();
    if (marker == qgcsmtNone) return;
    // A second pass, after the whole polyline, so that no part of the line crosses over a marker.
    for (int i = 0; i < ASerie->Count(); ++i) {
        const TQvGDIChartSerieValue& p = *ASerie->Items(i);
        if (!IsGap(p)) DrawMarker(p.FPx + scroll, p.FPy, FChart->MarkerSize(), marker);
    }
}

void TQvGDIPaintChart::DrawSerieBar(TQvGDIChartSerie* ASerie) {
    FPaint->DoFill(FChart, ASerie->Fill());
    // Bars and areas have no outline. The stroke stays cleared afterwards, so whatever draws next
    // has to set its own, as DrawSerieLine does.
    FGDI->ClearStroke();
    const double scroll = FChart->ScrollX();
    for (int i = 0; i < ASerie->Count(); ++i) {
        const TQvGDIChartSerieValue& p = *ASerie->Items(i);
        if (IsGap(p)) continue; // no bar, and its rectangle was not laid out
        FGDI->FillRectangle(p.FRc.X + scroll, p.FRc.Y, p.FRc.X2() + scroll, p.FRc.Y2());
    }
}

// The area between the plot's bottom and the points; points without a value are left out.
void TQvGDIPaintChart::DrawSerieArea(TQvGDIChartSerie* ASerie) {
    FPaint->DoFill(FChart, ASerie->Fill());
    FGDI->ClearStroke();
    const TQvGDIRectF& rc = FChart->RcChart();
    const double scroll = FChart->ScrollX();
    // The outline starts and ends at the plot's bottom corners, which do not scroll. In a plot
    // from x 0 to 30 with its bottom at 100, points (10,50) and (20,40) give (0,100), (10,50),
    // (20,40), (30,100), (0,100), with slanting sides. If no point has a value, only the flat
    // bottom edge remains.
    TQvGDIPointList points{{rc.X, rc.Y2()}};
    for (int i = 0; i < ASerie->Count(); ++i) {
        const TQvGDIChartSerieValue& p = *ASerie->Items(i);
        if (!IsGap(p)) points.push_back({p.FPx + scroll, p.FPy});
    }
    points.push_back({rc.X2(), rc.Y2()});
    points.push_back({rc.X, rc.Y2()});
    FGDI->DrawPolygon(points);
}

// AS reaches out to each side of the point: at AX 10 with AS 3 the square runs from 7 to 13 and
// the circle has radius 3. A type without a case draws nothing.
void TQvGDIPaintChart::DrawMarker(double AX, double AY, double AS,
                                  TQvGDIChartSerieMarkerType AType) {
    switch (AType) {
    case qgcsmtRectangle:
        FGDI->FillRectangle(AX - AS, AY - AS, AX + AS, AY + AS);
        break;
    case qgcsmtCircle:
        FGDI->FillCircle(AX, AY, AS);
        break;
    // Y grows downwards, so AY - AS is the upper end: this triangle points up and the next one
    // down.
    case qgcsmtTriangle:
        FGDI->DrawPolygon(TQvGDIPointList{{AX, AY - AS}, {AX + AS, AY + AS}, {AX - AS, AY + AS}});
        break;
    case qgcsmtTriangle2:
        FGDI->DrawPolygon(TQvGDIPointList{{AX + AS, AY - AS}, {AX - AS, AY - AS}, {AX, AY + AS}});
        break;
    case qgcsmtDimond:
        FGDI->DrawPolygon(
            TQvGDIPointList{{AX, AY - AS}, {AX + AS, AY}, {AX, AY + AS}, {AX - AS, AY}});
        break;
    default:
        break;
    }
}

// The legend box; per series its caption and, left of it, a 20 x 20 box in the series colour.
void TQvGDIPaintChart::DrawLegend() {
    const TQvGDIRectF& rc = FChart->RcLegend();
    FPaint->DoFill(FChart, FChart->FillLegend());
    FPaint->DoStroke(FChart, FChart->StrokeLegend());
    FGDI->FillRectangle(rc.X, rc.Y, rc.X2(), rc.Y2());
    TQvGDIFontColor* font = FChart->LegendFont();
    FPaint->DoFont(font);
    FGDI->SetTextHAlign(qgaLeading);
    FGDI->SetTextVAlign(qgvaCenter);
    FGDI->Stroke()->SetWidth(1);
    FGDI->SetStroke();
    const double size = font->Size()->GetAsFloat();
    // y is the middle of a row, since the text is centred vertically. With a font size of 12 and
    // the box top at 100, the rows lie at 112, 130 and 148, and the first colour box runs from 102
    // to 122.
    double y = rc.Y + size;
    TQvGDIChartSeries& series = FChart->Series();
    for (int i = 0; i < series.Count(); ++i) {
        TQvGDIChartSerie* s = series[i];
        // Set again for each row, because the colour box below replaces the brush that the caption
        // is written with.
        BrushColor(font->Color());
        FGDI->TextOut_(rc.X + 40, y, s->Caption()->Value());
        FGDI->Stroke()->SetColor(0x000000);
        FGDI->SetStroke();
        // A line series is recognised by its stroke, the other kinds by their fill. A colour of
        // "none" leaves just the black outline of the box.
        BrushColor(s->Kind() == qgskLine ? s->Stroke()->Color() : s->Fill()->Color());
        FGDI->FillRectangle(rc.X + 10, y - 10, rc.X + 30, y + 10);
        y += 1.5 * size;
    }
}

void TQvGDIPaintChart::DrawTitle() {
    const TQvGDIRectF& rc = FChart->RcTitle();
    FPaint->DoFont(FChart->TitleFont());
    BrushColor(FChart->TitleFont()->Color());
    // Both alignments are set here because DrawLegend, when it ran, left the horizontal one at
    // leading.
    FGDI->SetTextHAlign(qgaCenter);
    FGDI->SetTextVAlign(qgvaCenter);
    FGDI->TextRect(rc.X, rc.Y, rc.X2(), rc.Y2(), FChart->Title()->Value(), {});
}

// Title centred below the labels; labels that would overlap the one before are left out, but
// every tick is drawn; vertical grid lines inside the plot.
void TQvGDIPaintChart::DrawXAxis() {
    TQvGDIChartAxis& axis = FChart->XAxis();
    const TQvGDIRectF& rc = FChart->RcChart();
    const double scroll = FChart->ScrollX();
    const bool values = axis.ShowValues->GetAsBoolean();
    if (axis.ShowTitle->GetAsBoolean()) {
        FPaint->DoFont(axis.TitleFont());
        BrushColor(axis.TitleFont()->Color());
        FGDI->SetTextHAlign(qgaCenter);
        FGDI->SetTextVAlign(qgvaCenter);
        // Shown labels push the title down by one label font size. With the plot's bottom at 200,
        // the chart's at 240 and a label size of 10, the title is at 200 + 10 + 20 = 230; without
        // labels it is at 220.
        const double c = values ? axis.ValueFont()->Size()->GetAsFloat() : 0;
        const double bottom = FChart->Y(0) + FChart->Height()->GetAsFloat();
        FGDI->TextOut_(rc.X + rc.Width / 2, rc.Y2() + c + (bottom - rc.Y2()) / 2,
                       axis.Title->Value());
    }
    if (values) {
        FPaint->DoFont(axis.ValueFont());
        BrushColor(axis.ValueFont()->Color());
        FGDI->SetTextHAlign(qgaCenter);
        FGDI->SetTextVAlign(qgvaLeading);
        GridStroke(axis);
        if (axis.AutoScale->GetAsBoolean()) {
            const double ty = rc.Y2() + 4;
            float lastRight = float(rc.X);
            for (const TQvGDIChartAxisValue& v : axis.Ticks()) {
                const double px = v.FPx + scroll;
                // Ticks up to 5 units left of the plot still count. The break below relies on the
                // ticks being in ascending x order.
                if (px < rc.X - 5) continue;
                if (px > rc.X2()) break;
                // The text width gets a tenth more as spacing. A label 40 wide counts as 44: at x
                // 100 it takes 78 to 122, so an equal one at 140 (from 118) is dropped and one at
                // 160 (from 138) is drawn.
                const double tw = 1.1 * FGDI->TextWidth(v.FText);
                const double left = v.FPx - tw / 2;
                if (left > lastRight) {
                    FGDI->TextOut_(px, ty, v.FText);
                    lastRight = float(left + tw);
                }
                FGDI->MoveTo(px, v.FPy);
                FGDI->LineTo(px, v.FPy + 2);
            }
        } else {
            // Without automatic scaling the layout has already decided which labels show and at
            // what height; no tick marks are drawn here.
            for (const TQvGDIChartAxisValue& v : axis.Ticks())
                if (v.FVisible) FGDI->TextOut_(v.FPx + scroll, v.FPy, v.FText);
        }
    }
    if (axis.ShowGrid->GetAsBoolean()) {
        GridStroke(axis);
        for (const TQvGDIChartAxisValue& v : axis.Ticks()) {
            const double px = v.FPx + scroll;
            // No slack as for the labels: a line left of rc.X would stand outside the plot. Here
            // too the break needs ascending ticks.
            if (px < rc.X) continue;
            if (px > rc.X2()) break;
            FGDI->MoveTo(px, v.FPy);
            FGDI->LineTo(px, rc.Y);
        }
    }
}

// Title written downwards at the chart's left; labels left of the plot with ticks, or inside
// it without the first and last; horizontal grid lines except at the plot's top and bottom.
void TQvGDIPaintChart::DrawYAxis() {
    TQvGDIChartAxis& axis = FChart->YAxis();
    const TQvGDIRectF& rc = FChart->RcChart();
    if (axis.ShowTitle->GetAsBoolean()) {
        FPaint->DoFont(axis.TitleFont());
        BrushColor(axis.TitleFont()->Color());
        FGDI->TextOutVertical(FChart->X(0) + axis.TitleFont()->Size()->GetAsFloat(), rc.Y,
                              axis.Title->Value());
    }
    FPaint->DoFont(axis.ValueFont());
    BrushColor(axis.ValueFont()->Color());
    const bool inside = FChart->FAxYLabelInside;
    FGDI->SetTextVAlign(qgvaCenter);
    FGDI->SetTextHAlign(inside ? qgaLeading : qgaTrailing);
    // Black for the ticks; without grid lines this stroke is still in force when DrawChart draws
    // the plot's edges.
    FGDI->SetStroke(0x000000, 1.0, 1.0);
    const int count = axis.Count();
    if (axis.ShowValues->GetAsBoolean()) {
        for (int i = 0; i < count; ++i) {
            const TQvGDIChartAxisValue& v = axis.GetValues(i);
            // The suffix is joined on only for drawing; the tick keeps its plain text.
            const std::string text = v.FText + FChart->FYAxisSuffix;
            if (!inside) {
                // With the axis at x 50 the trailing text ends at 46 and the tick runs from 48 to
                // 50, which leaves a gap of 2 between them.
                FGDI->TextOut_(v.FPx - 4, v.FPy, text);
                FGDI->MoveTo(v.FPx - 2, v.FPy);
                FGDI->LineTo(v.FPx, v.FPy);
            } else if (i > 0 && i < count - 1) {
                FGDI->TextOut_(v.FPx + 4, v.FPy, text);
            }
        }
    }
    if (axis.ShowGrid->GetAsBoolean()) {
        GridStroke(axis);
        // Five ticks give lines at 1, 2 and 3; with two ticks or fewer there are none.
        for (int i = 1; i < count - 1; ++i) {
            const TQvGDIChartAxisValue& v = axis.GetValues(i);
            FGDI->MoveTo(v.FPx, v.FPy);
            FGDI->LineTo(rc.X2(), v.FPy);
        }
    }
}
