#pragma once
// The chart object: data series (lines, bars, areas) in a rectangle with a title, a legend and
// two axes; it computes its whole layout (plot area, legend, title, axis ticks with labels,
// pixel places of the points) on request, measuring texts through a callback.
#include "graphics/model/QvGDIShapes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQvGDIAbstract;
class TQvGDIChartObject;

// Measures a text in a font: width and height in pixels.
using TQvGDITextMeasure =
    std::function<void(const std::string& AText, const TQvGDIFont& AFont, double& AW, double& AH)>;

// One data point: x, y (a value of the chart), pixel place and rectangle (bar or marker box).
class TQvGDIChartSerieValue {
public:
    void Assign(const TQvGDIChartSerieValue& AValue) { *this = AValue; }
    double FX = 0;
    TQvGDIValue* FY = nullptr; // in the chart's value list
    double FPx = 0, FPy = 0;
    TQvGDIRectF FRc;
};

class TQvGDIChartSerie {
public:
    TQvGDIChartSerie(TQvGDIChartObject* AChart, TQvGDIChartSerieKind AKind);

    // Fill names, stroke names, "caption", and "value", which appends a point and gives its y.
    TQvGDIValue* FindValue(const std::string& AName);
    // The caption (always written: an emptied one must not come back as a new series' name),
    // the kind and the marker.
    static const TQvGDIProperty<TQvGDIChartSerie> PropertyTable[];
    // What the drawing files spell of its own values (its paint is its stroke's and fill's).
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const;
    // Colours from the series colours by position; with ASample ten random points.
    void SetDefault(bool ASample);
    TQvGDIChartSerieValue* Add(double AY);
    int AddXY(double AX, double AY, const std::string& AText);
    // Every y one place towards the start, the last one AY; raises on a series without points.
    void AddAndScroll(double AY);
    void Update(int AIndex, double AY);
    void Remove(int AIndex);
    void Clear();
    void SetCount(int ACount);
    void Zero();
    double GetMinXValue() const;
    double GetMaxXValue() const;
    double GetMinYValue() const;
    double GetMaxYValue() const;

    int Count() const { return static_cast<int>(FValues.size()); }
    TQvGDIChartSerieValue* Items(int AIndex) const { return FValues.at(AIndex).get(); }
    TQvGDIStroke* Stroke() const { return FStroke.get(); }
    TQvGDIBrush* Fill() const { return FFill.get(); }
    TQvGDIValueString* Caption() const { return FCaption; }
    TQvGDIChartSerieKind Kind() const { return static_cast<TQvGDIChartSerieKind>(FKind->Value()); }
    TQvGDIValueEnumChartSerieKind* KindValue() const { return FKind.get(); }
    TQvGDIValueEnumChartSerieMarkerType* Marker() const { return FMarker.get(); }

private:
    TQvGDIChartObject* FChart;
    std::unique_ptr<TQvGDIStroke> FStroke;
    std::unique_ptr<TQvGDIBrush> FFill;
    TQvGDIValueString* FCaption;
    std::unique_ptr<TQvGDIValueEnumChartSerieKind> FKind;
    std::unique_ptr<TQvGDIValueEnumChartSerieMarkerType> FMarker;
    std::vector<std::unique_ptr<TQvGDIChartSerieValue>> FValues;
};

class TQvGDIChartSeries : public TQvGDIObjectList<TQvGDIChartSerie> {
public:
    explicit TQvGDIChartSeries(TQvGDIChartObject* AChart);
    TQvGDIChartSerie* Add(TQvGDIChartSerieKind AKind);
    // A series of the last one's kind (bar when there is none) with sample data.
    TQvGDIChartSerie* AddObj() override;
    void RemoveObj(TQvGDIChartSerie* ASerie) override;

private:
    TQvGDIChartObject* FChart;
};

struct TQvGDIChartAxisValue {
    double FValue = 0;
    double FPx = 0, FPy = 0;
    std::string FText;
    bool FVisible = false;
};

// One axis: settings (values owned by the chart's drawing) and the computed ticks.
class TQvGDIChartAxis : public TQvGDIValues {
public:
    explicit TQvGDIChartAxis(TQvGDIChartObject* AChart);
    // Value font names, grid stroke names, "qv:caption".
    TQvGDIValue* FindValue(const std::string& AName) override;
    // The title (always written: an emptied one must not come back as a new axis' title).
    static const TQvGDIProperty<TQvGDIChartAxis> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const;

    int Count() const { return static_cast<int>(FTicks.size()); }
    const TQvGDIChartAxisValue& GetValues(int AIndex) const { return FTicks.at(AIndex); }
    const TQvGDIChartAxisValue& First() const { return GetValues(0); }
    const TQvGDIChartAxisValue& Last() const { return GetValues(Count() - 1); }
    TQvGDIChartAxisValue& AddValue(double AValue, double APx, double APy, std::string AText);
    void ClearValues() { FTicks.clear(); }
    std::vector<TQvGDIChartAxisValue>& Ticks() { return FTicks; }

    TQvGDIFontColor* TitleFont() const { return FTitleFont.get(); }
    TQvGDIFontColor* ValueFont() const { return FValueFont.get(); }
    TQvGDIStroke* StrokeGrid() const { return FStrokeGrid.get(); }
    TQvGDIValueString* Title;
    TQvGDIValue* ShowGrid;
    TQvGDIValue* ShowTitle;
    TQvGDIValue* ShowValues;
    TQvGDIValueString* ValueFmt;
    TQvGDIValue* FmtIsTime;
    TQvGDIValue* Offset;
    TQvGDIValue* AutoScale;
    TQvGDIValue* MinVal;
    TQvGDIValue* MaxVal;

private:
    std::vector<TQvGDIChartAxisValue> FTicks;
    std::unique_ptr<TQvGDIFontColor> FTitleFont;
    std::unique_ptr<TQvGDIFontColor> FValueFont;
    std::unique_ptr<TQvGDIStroke> FStrokeGrid;
};

struct TQvGDIChartValueTranslator {
    double MinValue = 0;
    double Scale = 0; // pixels per unit
    int32_t Base = 0; // pixel
};

// A nice step and start for n ticks covering min..max. Always ends; fewer than three ticks
// are treated as three, and a range that is not finite as empty.
void QvGDICalculateAxis(double AMin, double AMax, int32_t n, double& AStep, double& AStart);
// The power of ten of v's scientific notation (0.034 -> 0.01, 250 -> 100, 0 -> 1).
double QvGDIGetMan10(double AValue);
// A tick label: AFormat must be one %d or %f / %.<n>f conversion with literal text around it
// ("%%" is a literal percent); anything else is replaced by the default "%.0f".
std::string QvGDIFormatAxisLabel(const std::string& AFormat, double AValue);

class TQvGDIChartObject : public TQvGDIRectObject {
public:
    TQvGDIChartObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup);
    ~TQvGDIChartObject() override;
    // The box in plain numbers (no units, no percentages).
    static const TQvGDIProperty<TQvGDIChartObject> PropertyTable[];
    void SpelledProperties(std::vector<TQvGDISpelledProperty>& AOut) const override;

    void ValueChanged(TQvGDIValue* AValue) override;
    int32_t BeginUpdate() { return ++FUpdating; }
    void EndUpdate();
    // The layout is stale and the drawing dirty.
    void Changed();
    // Computes the layout when it is stale.
    void Calculate(const TQvGDITextMeasure& AMeasure);
    void Calculate(TQvGDIAbstract& ASurface);
    bool ClientToChart(int32_t AX, int32_t AY, double& ADataX, double& ADataY) const;
    void ChartToClient(TQvGDIChartSerieValue& APoint) const;
    void RemoveSerie(TQvGDIChartSerie* ASerie);
    void ClearChart();
    void SetAxisXOnePerValue(bool AValue);
    void SetFixedXScale(bool AValue);
    void SetMarkerSize(double AValue);
    void SetAxisXScale(double AValue);
    void SetAxisYScale(double AValue);
    void SetScrollX(double AX);
    int MaxSeriesCount() const;
    std::string GetXLabel(double AValue) const;
    std::string GetYLabel(double AValue) const;

    TQvGDIChartSeries& Series() { return *FSeries; }
    TQvGDIChartAxis& XAxis() { return *FXAxis; }
    TQvGDIChartAxis& YAxis() { return *FYAxis; }
    TQvGDIBrush* FillChart() const { return FFillChart.get(); }
    TQvGDIBrush* FillLegend() const { return FFillLegend.get(); }
    TQvGDIStroke* StrokeChart() const { return FStrokeChart.get(); }
    TQvGDIStroke* StrokeLegend() const { return FStrokeLegend.get(); }
    TQvGDIFontColor* TitleFont() const { return FTitleFont.get(); }
    TQvGDIFontColor* LegendFont() const { return FLegendFont.get(); }
    TQvGDIValueString* Title() const { return FTitle; }
    TQvGDIValue* ShowLegend() const { return FShowLegend; }
    TQvGDIValue* ShowTitle() const { return FShowTitle; }
    TQvGDIValue* Margins() const { return FMargins; }
    TQvGDIValue* BarMargin() const { return FBarMargin; }
    bool Calculated() const { return FCalculated; }
    double MarkerSize() const { return FMarkerSize; }
    double YZero() const { return FYZero; }
    int32_t BarWidth() const { return FBarWidth; }
    double ScrollX() const { return FScrollX; }
    const TQvGDIRectF& RcChart() const { return FRcChart; }
    const TQvGDIRectF& RcLegend() const { return FRcLegend; }
    const TQvGDIRectF& RcTitle() const { return FRcTitle; }
    const TQvGDIChartValueTranslator& YTranslate() const { return FYTranslate; }

    bool FZeroYAxis = false;
    bool FAnimate = false;
    bool FAxYLabelInside = false;
    std::string FYAxisSuffix; // appended to every Y-axis label when painted
    int32_t FAxisXCount = 10;

private:
    void BuildYAxis(const TQvGDITextMeasure& AMeasure);
    void AdjustYAxis();
    void BuildXAxis();
    void CalculateSeries();

    std::unique_ptr<TQvGDIStroke> FStrokeLegend;
    std::unique_ptr<TQvGDIStroke> FStrokeChart;
    std::unique_ptr<TQvGDIBrush> FFillChart;
    std::unique_ptr<TQvGDIBrush> FFillLegend;
    std::unique_ptr<TQvGDIChartAxis> FXAxis, FYAxis;
    std::unique_ptr<TQvGDIFontColor> FTitleFont;
    std::unique_ptr<TQvGDIFontColor> FLegendFont;
    std::unique_ptr<TQvGDIChartSeries> FSeries;
    TQvGDIValue* FShowLegend;
    TQvGDIValue* FShowTitle;
    TQvGDIValue* FBarMargin;
    TQvGDIValue* FMargins;
    TQvGDIValueString* FTitle;
    double FMarkerSize = 1;
    int32_t FBarCount = 0;
    int32_t FBarWidth = 0;
    double FYZero = 0;
    int32_t FUpdating = 0;
    TQvGDIRectF FRcChart, FRcLegend, FRcTitle;
    TQvGDIChartValueTranslator FXTranslate, FYTranslate;
    double FAxisYScale = 1, FAxisXScale = 1;
    bool FFixedXScale = true;
    double FScrollX = 0;
    double FAnimateX = 0;
    bool FAxXOnePerValue = false;
    bool FCalculated = false;
};
