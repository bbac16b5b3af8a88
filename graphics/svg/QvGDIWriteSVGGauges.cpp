// The writer's extension objects: gauge scales with their ticks and pointers, charts with their
// settings, legend, axes and series, grids with rows and cells, and the drawn controls.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIWriteSVG.h"

#include <algorithm>
#include <cmath>

// ---- Gauges --------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoArcScale(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                                const TQvGDIArcScaleObject& AScale) {
    // The array arrives from DoObject already holding the id and the other common attributes.
    // Whatever else belongs on the start tag has to be added before WBeginElement takes the array;
    // later additions would not reach the element.
    AddProperties(a, AScale);
    DoTransform(a, AScale.Transforms());
    DoPaint(a, AScale);
    WBeginElement(ALevel, "qv:arcScale", a);
    DoDescription(ALevel + 1, AScale);
    // The cast is there because DoScale takes a non-const scale; it only walks the ticks and
    // pointers to write them. They come after the description and before the centre circle.
    DoScale(ALevel + 1, const_cast<TQvGDIArcScaleObject&>(AScale));
    // The centre is optional. It gets an attribute array of its own and skips DoCommon, so its
    // circle is written without an id or "qv:localId".
    if (const TQvGDICircleObject* c = AScale.Center()) {
        TQvGDIWriteSVGAttributeArray ca;
        AddProperties(ca, *c);
        DoTransform(ca, c->Transforms());
        DoPaint(ca, *c);
        WElement(ALevel + 1, "circle", ca);
    }
    WEndElement(ALevel, "qv:arcScale");
}

// Same steps as DoArcScale without a centre circle: attributes first, then the start tag, the
// description, and the ticks and pointers from DoScale.
void TQvGDIWriteSVG::DoLinScale(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                                const TQvGDILineScaleObject& AScale) {
    AddProperties(a, AScale);
    DoTransform(a, AScale.Transforms());
    DoPaint(a, AScale);
    WBeginElement(ALevel, "qv:linScale", a);
    DoDescription(ALevel + 1, AScale);
    DoScale(ALevel + 1, const_cast<TQvGDILineScaleObject&>(AScale));
    WEndElement(ALevel, "qv:linScale");
}

// Writes no ticks or pointers. The element itself comes from DoAnimations, which closes it at once
// when the object has neither animations nor a description, so every attribute must be in the
// array by then.
void TQvGDIWriteSVG::DoScrollScale(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                                   const TQvGDIScrollScaleObject& AScale) {
    AddProperties(a, AScale);
    DoFont(a, *AScale.Font());
    DoTransform(a, AScale.Transforms());
    DoPaint(a, AScale);
    DoMouseEvents(a, AScale.MouseEvents());
    DoAnimations(ALevel, "qv:scrollScale", AScale, a);
}

// Writes ticks before pointers, each in list order, as direct children of the scale's element that
// the caller has opened and will close.
void TQvGDIWriteSVG::DoScale(int ALevel, TQvGDIScaleObject& AScale) {
    for (const auto& tick : AScale.Ticks()) {
        TQvGDIWriteSVGAttributeArray a;
        // Ticks and pointers spell their properties into a local list handed to the span form of
        // AddProperties; the form taking an object would use the writer's shared FSpelled instead.
        std::vector<TQvGDISpelledProperty> spelled;
        tick->SpelledProperties(spelled);
        AddProperties(a, spelled);
        DoStroke(a, *tick->Stroke());
        DoFill(a, *tick->Fill());
        DoFont(a, *tick->Font());
        // Labels with the separator and quote the reader splits them by (";" and "'").
        if (tick->List()->Count() > 0)
            WElement(ALevel, "qv:tick", a, tick->List()->GetAsString());
        else
            WElement(ALevel, "qv:tick", a);
    }
    for (const auto& p : AScale.Pointers()) {
        TQvGDIWriteSVGAttributeArray a;
        if (!p->Id().empty()) AddAttr(a, "id", p->Id());
        std::vector<TQvGDISpelledProperty> spelled;
        p->SpelledProperties(spelled);
        AddProperties(a, spelled);
        DoStroke(a, *p->Stroke());
        DoFill(a, *p->Fill());
        // Written only for a line pointer; a pointer without the attribute is the other kind.
        if (p->Line->GetAsBoolean()) AddAttr(a, "qv:pointerType", std::string("1"));
        // A pointer that shows a drawing object refers to it by id and does not contain it, so
        // that object must keep its id for the link to hold.
        if (const TQvGDIObject* o = p->Object()->Value()) AddAttr(a, "href", "#" + o->Id());
        WElement(ALevel, "qv:pointer", a);
    }
}

// ---- Charts --------------------------------------------------------------------------------

void TQvGDIWriteSVG::WChartValue(int ALevel, const std::string& AName, const TQvGDIValue* AValue) {
    // One named setting as an element of its own. The formula is tested first, since writing the
    // number or string would keep only the present result and lose the expression. No default is
    // compared, so a setting is written even when it has its usual value.
    TQvGDIWriteSVGAttributeArray a;
    AddAttr(a, "qv:name", AName);
    if (HasFormula(AValue))
        AddAttr(a, "value", FormulaText(AValue));
    else if (AValue->Type() == qgvtFloat)
        AddAttr(a, "value", NiceNumber(AValue->GetAsFloat()));
    else
        AddAttr(a, "value", AValue->GetAsString());
    WElement(ALevel, "qv:chartValue", a);
}

void TQvGDIWriteSVG::DoChart(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                             const TQvGDIChartObject& AChart) {
    // The axes and series are fetched through this non-const alias; the rest is read from AChart.
    auto& chart = const_cast<TQvGDIChartObject&>(AChart);
    AddProperties(a, AChart);
    DoFont(a, *AChart.TitleFont());
    DoFontColor(a, AChart.TitleFont()->Color(), "qv:fontColor");
    DoTransform(a, AChart.Transforms());
    DoPaint(a, AChart);
    DoMouseEvents(a, AChart.MouseEvents());
    WBeginElement(ALevel, "qv:chart", a);
    DoDescription(ALevel + 1, AChart);
    WChartValue(ALevel + 1, "showTitle", AChart.ShowTitle());
    WChartValue(ALevel + 1, "showLegend", AChart.ShowLegend());
    WChartValue(ALevel + 1, "margins", AChart.Margins());
    WChartValue(ALevel + 1, "barMargin", AChart.BarMargin());
    // The legend's font, colour, stroke and fill get a separate array because the chart's element
    // already carries the same attributes for its title and box.
    TQvGDIWriteSVGAttributeArray legend;
    DoFont(legend, *AChart.LegendFont());
    DoFontColor(legend, AChart.LegendFont()->Color(), "qv:fontColor");
    DoStroke(legend, *AChart.StrokeLegend());
    DoFill(legend, *AChart.FillLegend());
    WElement(ALevel + 1, "qv:chartLegend", legend);
    DoChartAxis(ALevel + 1, "qv:chartXAxis", chart.XAxis());
    DoChartAxis(ALevel + 1, "qv:chartYAxis", chart.YAxis());
    for (const auto& serie : chart.Series())
        DoChartSerie(ALevel + 1, *serie);
    WEndElement(ALevel, "qv:chart");
}

// AName serves both the start and the end tag, so one method writes either axis.
void TQvGDIWriteSVG::DoChartAxis(int ALevel, const char* AName, const TQvGDIChartAxis& AAxis) {
    TQvGDIWriteSVGAttributeArray a;
    std::vector<TQvGDISpelledProperty> spelled;
    AAxis.SpelledProperties(spelled);
    AddProperties(a, spelled);
    DoStroke(a, *AAxis.StrokeGrid());
    DoFont(a, *AAxis.ValueFont());
    DoFontColor(a, AAxis.ValueFont()->Color(), "qv:fontColor");
    // Both font colours sit on one element, so the title's needs a second name to stay apart from
    // the value font's.
    DoFontColor(a, AAxis.TitleFont()->Color(), "qv:fontColor2");
    WBeginElement(ALevel, AName, a);
    WChartValue(ALevel + 1, "showTitle", AAxis.ShowTitle);
    WChartValue(ALevel + 1, "showGrid", AAxis.ShowGrid);
    WChartValue(ALevel + 1, "showValues", AAxis.ShowValues);
    WChartValue(ALevel + 1, "valueFmt", AAxis.ValueFmt);
    WChartValue(ALevel + 1, "fmtIsTime", AAxis.FmtIsTime);
    WChartValue(ALevel + 1, "offset", AAxis.Offset);
    WEndElement(ALevel, AName);
}

void TQvGDIWriteSVG::DoChartSerie(int ALevel, const TQvGDIChartSerie& ASerie) {
    TQvGDIWriteSVGAttributeArray a;
    DoStroke(a, *ASerie.Stroke());
    DoFill(a, *ASerie.Fill());
    std::vector<TQvGDISpelledProperty> spelled;
    ASerie.SpelledProperties(spelled);
    AddProperties(a, spelled);
    WBeginElement(ALevel, "qv:chartSerie", a);
    // A value carries no index or name: its place in the series is given by the order of the
    // elements alone. A series without values still gets its element, with nothing inside.
    for (int i = 0; i < ASerie.Count(); ++i) {
        TQvGDIWriteSVGAttributeArray v;
        // Full precision: series values are data, not drawing coordinates.
        AddAttr(v, "value", XmlFloatToStr(ASerie.Items(i)->FY->GetAsFloat()));
        WElement(ALevel + 1, "qv:chartSerieValue", v);
    }
    WEndElement(ALevel, "qv:chartSerie");
}

// ---- Grids ---------------------------------------------------------------------------------

void TQvGDIWriteSVG::DoGrid(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                            const TQvGDIGridObject& AGrid) {
    AddProperties(a, AGrid);
    DoTransform(a, AGrid.Transforms());
    DoPaint(a, AGrid);
    WBeginElement(ALevel, "qv:grid", a);
    // The rows there are: a row count above them would name rows that do not exist.
    int rows = std::min(AGrid.Count(), std::max(0, AGrid.RowCount()->Value()));
    // With 3 rows held, a row count of 5 gives min(3, 5) = 3, a count of 2 writes the first two,
    // and a count of -1 is raised to 0 and writes none.
    for (int r = 0; r < rows; ++r) {
        const TQvGDIRowObject& row = *AGrid.GetRows(r);
        TQvGDIWriteSVGAttributeArray ra;
        AddProperties(ra, row);
        WBeginElement(ALevel + 1, "qv:row", ra);
        for (int c = 0; c < row.Count(); ++c) {
            const TQvGDICellObject& cell = *row.GetCells(c);
            TQvGDIWriteSVGAttributeArray ca;
            AddProperties(ca, cell);
            DoPaint(ca, cell);
            WBeginElement(ALevel + 2, "qv:cell", ca);
            // A cell is a group, so its children go through DoChild like those of other groups.
            // When the content is written in one walk, DoChild has already raised FCollectedDepth
            // for the grid, so the children are written without collecting their gradients again.
            DoGroup(ALevel + 3, cell);
            WEndElement(ALevel + 2, "qv:cell");
        }
        WEndElement(ALevel + 1, "qv:row");
    }
    WEndElement(ALevel, "qv:grid");
}

// ---- Drawn controls ------------------------------------------------------------------------

// A drawn control: its box, its font where it has one, its own values, then what every
// object writes.
void TQvGDIWriteSVG::DoCtrlElement(int ALevel, TQvGDIWriteSVGAttributeArray& a,
                                   const TQvGDIObject& ACtrl) {
    // DoObject sends exactly these eight types here; a new control type needs an entry in both
    // places.
    static constexpr std::pair<TQvGDIObjectType, const char*> kNames[] = {
        {qgotCtrlButton, "qv:ctrlButton"},     {qgotCtrlCheckBox, "qv:ctrlCheckBox"},
        {qgotCtrlEdit, "qv:ctrlEdit"},         {qgotCtrlSpinEdit, "qv:ctrlSpinEdit"},
        {qgotCtrlListBox, "qv:ctrlListBox"},   {qgotCtrlSpinSelect, "qv:ctrlSpinSelect"},
        {qgotCtrlVListBox, "qv:ctrlVListBox"}, {qgotCtrlBarCode, "qv:ctrlBarCode"}};
    const auto* kind = std::find_if(std::begin(kNames), std::end(kNames),
                                    [&](const auto& K) { return K.first == ACtrl.Type(); });
    auto* ctrl = QvGDIKindCast<const TQvGDICtrlObject>(&ACtrl);
    // Must stay ahead of the lines below, which use both pointers. Nothing has been written yet,
    // so returning leaves no half element behind.
    if (kind == std::end(kNames) || !ctrl) return;
    // The box properties are split in two calls so the font lands between them. If the rectangle
    // spells 4 properties and the control 7, this call adds the first 4 and the later one the last
    // 3, reusing the list spelled here.
    AddBoxProperties(a, *ctrl, false);
    if (auto* f = QvGDIKindCast<const TQvGDICtrlFontObject>(ctrl)) {
        DoFont(a, *f->Font());
        DoFontColor(a, f->Font()->Color(), "qv:fontColor");
    }
    AddBoxProperties(a, *ctrl, true);
    DoTransform(a, ACtrl.Transforms());
    DoPaint(a, ACtrl);
    DoMouseEvents(a, ACtrl.MouseEvents());
    // Writes the element under the name found in the table, with the description and animations as
    // children if there are some.
    DoAnimations(ALevel, kind->second, ACtrl, a);
}
