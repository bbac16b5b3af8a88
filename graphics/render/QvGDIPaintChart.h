#pragma once
// The chart painter: draws the layout a chart object computed (plot and legend boxes, title,
// axes with labels, ticks and grid lines, line, bar and area series with their markers)
// through the drawing surface, so it reaches every back-end. It lives for one paint of one
// chart; drawing leaves the surface's stroke, brush, font and text alignment as it set them.
#include "graphics/foundation/QvGDITypes.h"

#include <cstdint>

class TQVGDIPlus;
class TQvGDIChartAxis;
class TQvGDIChartObject;
class TQvGDIChartSerie;
class TQvGDIPaintObjects;
class TQvGDIValueColor;

class TQvGDIPaintChart {
public:
    // APaint is the document painter that draws the chart; it and its surface outlive this.
    explicit TQvGDIPaintChart(TQvGDIPaintObjects* APaint);
    // Draws the chart; its layout must be calculated.
    void Paint(TQvGDIChartObject* AChart);

private:
    void DrawChart();
    void DrawSeries(TQvGDIChartSerie* ASerie, int AIndex);
    void DrawSerieLine(TQvGDIChartSerie* ASerie);
    void DrawSerieBar(TQvGDIChartSerie* ASerie);
    void DrawSerieArea(TQvGDIChartSerie* ASerie);
    // AS is half the marker's size; drawn with the stroke and fill in force.
    void DrawMarker(double AX, double AY, double AS, TQvGDIChartSerieMarkerType AType);
    void DrawLegend();
    void DrawTitle();
    void DrawXAxis();
    void DrawYAxis();
    // Text and boxes take the brush: a solid brush of the colour, or none for "none".
    void BrushColor(const TQvGDIValueColor* AColor);
    void BrushColor(uint64_t AColor);
    // The axis's grid stroke at full opacity.
    void GridStroke(const TQvGDIChartAxis& AAxis);

    TQVGDIPlus* FGDI;
    TQvGDIPaintObjects* FPaint;
    TQvGDIChartObject* FChart = nullptr;
};
