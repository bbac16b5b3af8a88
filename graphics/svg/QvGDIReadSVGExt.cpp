// The dialect's "qv:" elements: layout and bitmap groups, clipping rectangles, tables, arcs,
// function plots, gauge scales with ticks and pointers, text rectangles, the fill-in fields of
// the templates, the drawn controls, and charts with their axes, legend and series.
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

// True when the element is one of the dialect's; its reading is done then.
bool TQvGDIReadSVG::BeginExtension(TElement* AEl, TQvGDIObject*& ACurrent) {
    // A case returning true means the element was consumed, even when its reader skipped it
    // because it stood in the wrong place. ACurrent changes just for layouts, bitmap groups and
    // cells; for the other elements the caller keeps the value it passed in.
    switch (AEl->Type_()) {
    case sotQvLayout:
    case sotQvBmpGroup: {
        TQvGDIAreaGroupObject* group;
        if (AEl->Type_() == sotQvLayout)
            group = CurrGroup()->AddLayout();
        else
            group = CurrGroup()->AddBitmapGroup();
        ACurrent = group;
        DoFillObject(group, AEl);
        DoProperties(group, AEl);
        // The push comes after the group was added to its parent and had its attributes read.
        // Nothing in this function pops it, so the end of the element has to, or later siblings
        // would be read with this group still on the stack.
        FGroups.push_back(group);
        return true;
    }
    case sotQvClipRect: {
        TQvGDIClipRectObject* clip = CurrGroup()->AddClipRect();
        // Read through DoObject rather than DoFillObject. Like a layout it goes on FGroups, but
        // ACurrent stays untouched.
        DoObject(clip, AEl);
        DoProperties(clip, AEl);
        FGroups.push_back(clip);
        return true;
    }
    case sotQvArc:
    case sotQvArcR2: {
        TQvGDIArcObject* arc =
            AEl->Type_() == sotQvArc ? CurrGroup()->AddArc() : CurrGroup()->AddArcR2();
        DoFillObject(arc, AEl);
        DoProperties(arc, AEl);
        return true;
    }
    case sotQvFunction: {
        TQvGDIFunctionObject* fn = CurrGroup()->AddFunction();
        DoFillObject(fn, AEl);
        DoProperties(fn, AEl);
        return true;
    }
    case sotQvTextRect:
        DoText(AEl);
        return true;
    case sotQvControl:
        DoQvControl(AEl);
        return true;
    case sotQvGrid:
        DoQvGrid(AEl);
        return true;
    case sotQvRow:
        DoQvRow(AEl);
        return true;
    case sotQvCell:
        DoQvCell(AEl, ACurrent);
        return true;
    case sotQvArcScale:
    case sotQvLinScale:
    case sotQvScrollScale:
        DoQvScale(AEl);
        return true;
    case sotQvTick:
        DoQvTick(AEl);
        return true;
    case sotQvPointer:
        DoQvPointer(AEl);
        return true;
    case sotQvCtrlButton:
    case sotQvCtrlCheckBox:
    case sotQvCtrlEdit:
    case sotQvCtrlSpinEdit:
    case sotQvCtrlListBox:
    case sotQvCtrlVListBox:
    case sotQvCtrlSpinSelect:
    case sotQvCtrlBarCode:
        DoQvCtrl(AEl);
        return true;
    case sotQvChart:
        DoQvChart(AEl);
        return true;
    case sotQvChartXAxis:
    case sotQvChartYAxis:
    case sotQvChartAxisValues:
    case sotQvChartLegend:
    case sotQvChartSerie:
    case sotQvChartSerieValue:
    case sotQvChartValue:
        DoQvChartPart(AEl);
        return true;
    case sotQvPointerPath:
    case sotQvRoundedRect:
        throw QvGDIException("__TODO__");
    // Tells the caller that the element is not one of the dialect's and is still unread.
    default:
        return false;
    }
}

// A fill-in field: the class text names the GUI control the document view makes for it, the
// property text its settings; both are kept exactly as written.
void TQvGDIReadSVG::DoQvControl(TElement* AEl) {
    TQvGDIControlObject* control = CurrGroup()->AddControl();
    DoFillObject(control, AEl);
    DoFont(control->Font(), AEl);
    DoProperties(control, AEl);
}

// ---- Tables ----------------------------------------------------------------------------------

void TQvGDIReadSVG::DoQvGrid(TElement* AEl) {
    TQvGDIGridObject* grid = CurrGroup()->AddGrid();
    grid->SetRowsCols(0, 0); // the rows and cells are the document's
    // From here on CurrGrid() finds this table, which is how the row and cell elements that follow
    // reach it without being handed a pointer.
    FCurrObject.push_back(grid);
    DoProperties(grid, AEl);
    DoFillObject(grid, AEl);
}

// Looks at the top of the stack alone: a table lying beneath a chart or an axis is not found. The
// row and cell readers take null as "not inside a table" and skip their element without an error.
TQvGDIGridObject* TQvGDIReadSVG::CurrGrid() const {
    return FCurrObject.empty() ? nullptr : dynamic_cast<TQvGDIGridObject*>(FCurrObject.back());
}

// The row count follows the rows read; it is stored without the rebuild that a changed count
// makes of the table.
void TQvGDIReadSVG::DoQvRow(TElement* AEl) {
    TQvGDIGridObject* grid = CurrGrid();
    if (!grid) return;
    TQvGDIRowObject* row = grid->AddRow();
    DoProperties(row, AEl); // "20", or "25%" of the table
    // Taken from the rows that really exist, so after the third row element the count is 3.
    grid->RowCount()->SetRawValue(grid->Count());
}

// Adds a cell to the newest row and makes it the current group, so the row element must have been
// read before its cells.
void TQvGDIReadSVG::DoQvCell(TElement* AEl, TQvGDIObject*& ACurrent) {
    TQvGDIGridObject* grid = CurrGrid();
    if (!grid || grid->Count() == 0) return;
    TQvGDICellObject* cell = grid->LastRow()->AddCell();
    // The column count grows to the widest row so far and is not lowered here: starting from 0,
    // rows of 2, 4 and 3 cells give 2, 4 and 4. Like the row count it is stored raw, without
    // rebuilding the table.
    if (grid->LastRow()->Count() > grid->ColCount()->Value())
        grid->ColCount()->SetRawValue(grid->LastRow()->Count());
    DoFillObject(cell, AEl);
    DoProperties(cell, AEl);
    FGroups.push_back(cell);
    ACurrent = cell;
}

// Finishes the cell once its content has been read. The cell is looked up again as the last one of
// the last row, so this must run before another cell or row is added, and after a table nested in
// the cell has left FCurrObject; otherwise the inner table's last cell would be taken.
void TQvGDIReadSVG::EndQvCell() {
    TQvGDIGridObject* grid = CurrGrid();
    if (grid && grid->Count() > 0 && grid->LastRow()->Count() > 0)
        grid->LastRow()->LastCell()->AssignText();
}

// ---- Scales, ticks and pointers --------------------------------------------------------------

void TQvGDIReadSVG::DoQvScale(TElement* AEl) {
    // Stays null for arc and linear scales, and so doubles as the flag that decides whether a font
    // is read at the end.
    TQvGDIScrollScaleObject* scroll = nullptr;
    TQvGDIObject* scale;
    if (AEl->Type_() == sotQvArcScale)
        scale = CurrGroup()->AddArcScale();
    else if (AEl->Type_() == sotQvLinScale)
        scale = CurrGroup()->AddLineScale();
    else
        scale = scroll = CurrGroup()->AddScrollScale();
    DoFillObject(scale, AEl);
    DoProperties(scale, AEl);
    if (scroll) DoFont(scroll->Font(), AEl);
}

// The centre circle of the arc scale on top of the object stack, or none.
TQvGDICircleObject* TQvGDIReadSVG::ArcScaleCenter() const {
    if (FObjects.empty()) return nullptr;
    auto* scale = dynamic_cast<TQvGDIArcScaleObject*>(FObjects.back());
    return scale ? scale->Center() : nullptr;
}

// Adds a tick to the scale added last to the current group. A tick outside a scale, or one without
// a frequency, is dropped silently.
void TQvGDIReadSVG::DoQvTick(TElement* AEl) {
    auto attr = [&](TSVGAttributeType a) { return AEl->AttributeValue(a); };
    // This checks that the element stands inside a scale; the scale that gets the tick is fetched
    // separately from the current group below, and both tests must pass.
    if (FObjects.empty() || !dynamic_cast<TQvGDIScaleObject*>(FObjects.back())) return;
    if (attr(satFrequency).empty()) return;
    auto* scale = dynamic_cast<TQvGDIScaleObject*>(CurrGroup()->Last());
    if (!scale) return;
    // Zero is what remains when the text is no number or is too large for an int; the tick is
    // added all the same. std::stoi stops at the first character that doesn't fit, so "5x" gives
    // 5.
    int32_t freq = 0;
    try {
        freq = std::stoi(std::string(attr(satFrequency)));
    } catch (const std::exception&) {
    }
    TQvGDITick* tick = scale->Ticks().Add(std::string(attr(satId)), freq);
    DoStroke(tick->Stroke(), AEl);
    DoFill(tick->Fill(), AEl);
    std::vector<TQvGDISpelledProperty> spelled;
    tick->SpelledProperties(spelled);
    DoProperties(spelled, AEl);
    // The element's text is the tick's list. It is set after the properties, so text that isn't
    // blank has the last word, while blank text leaves the list as it was.
    if (const std::string_view list = rtl::TrimView(AEl->Text()); !list.empty())
        tick->List()->SetAsString(std::string(list));
    DoFont(tick->Font(), AEl);
}

// Adds a pointer to the scale added last to the current group. Unlike DoQvTick it doesn't consult
// FObjects.
void TQvGDIReadSVG::DoQvPointer(TElement* AEl) {
    auto attr = [&](TSVGAttributeType a) { return AEl->AttributeValue(a); };
    auto* scale = dynamic_cast<TQvGDIScaleObject*>(CurrGroup()->Last());
    // A scale without ticks takes no pointer, so in the document the ticks have to come before the
    // pointers.
    if (!scale || scale->Ticks().Count() == 0) return;
    TQvGDIPointer* pointer = scale->Pointers().Add(std::string(attr(satId)));
    // The reference is just noted here, together with its scale and pointer, and not resolved.
    // Both objects must stay alive until FRefFixup has been worked through.
    if (std::string ref = GetHRef(AEl); !ref.empty()) FRefFixup.push_back({scale, pointer, ref});
    std::vector<TQvGDISpelledProperty> spelled;
    pointer->SpelledProperties(spelled);
    DoProperties(spelled, AEl);
    DoStroke(pointer->Stroke(), AEl);
    DoFill(pointer->Fill(), AEl);
    // Just the exact text "1" gives true; a missing attribute, "0" or "true" gives false. Being
    // set last, it overrides whatever the properties stored in Line.
    pointer->Line->SetAsBoolean(attr(satQvPointerType) == "1");
}

// ---- Drawn controls --------------------------------------------------------------------------

void TQvGDIReadSVG::DoQvCtrl(TElement* AEl) {
    TQvGDIGroupObject* group = CurrGroup();
    TQvGDICtrlObject* ctrl = nullptr;
    switch (AEl->Type_()) {
    case sotQvCtrlButton:
        ctrl = group->AddCtrlButton();
        break;
    case sotQvCtrlCheckBox:
        ctrl = group->AddCtrlCheckBox();
        break;
    case sotQvCtrlEdit:
        ctrl = group->AddCtrlEdit();
        break;
    case sotQvCtrlSpinEdit:
        ctrl = group->AddCtrlSpinEdit();
        break;
    case sotQvCtrlListBox:
        ctrl = group->AddCtrlListBox();
        break;
    case sotQvCtrlVListBox:
        ctrl = group->AddCtrlVirtualListBox();
        break;
    case sotQvCtrlSpinSelect:
        ctrl = group->AddCtrlSpinSelect();
        break;
    // BeginExtension sends eight control types here and seven have their own case, so this is the
    // bar code. A type added there but not here would silently become a bar code too.
    default:
        ctrl = group->AddCtrlBarCode();
        break;
    }
    DoFillObject(ctrl, AEl);
    DoProperties(ctrl, AEl);
    // Controls not derived from TQvGDICtrlFontObject have no font to fill, and their font
    // attributes are ignored.
    if (auto* f = dynamic_cast<TQvGDICtrlFontObject*>(ctrl)) {
        DoColor(f->Font()->Color(), AEl->AttributeValue(satQvFontColor));
        DoFont(f->Font(), AEl);
    }
}

// ---- Charts ----------------------------------------------------------------------------------

void TQvGDIReadSVG::DoQvChart(TElement* AEl) {
    TQvGDIChartObject* chart = CurrGroup()->AddChart();
    FCurrObject.push_back(chart);
    // Holds back the layout while the parts arrive; EndQvChart makes the matching EndUpdate call.
    chart->BeginUpdate();
    // A stack apart from FCurrObject, because axes are pushed on that one as well and its top need
    // not be the chart when the chart ends.
    FOpenCharts.push_back(chart);
    DoFont(chart->TitleFont(), AEl);
    DoColor(chart->TitleFont()->Color(), AEl->AttributeValue(satQvFontColor));
    DoFillObject(chart, AEl);
    DoProperties(chart, AEl);
}

// The chart's layout is computed once, after all its parts were read.
void TQvGDIReadSVG::EndQvChart() {
    if (FOpenCharts.empty()) return;
    TQvGDIChartObject* chart = FOpenCharts.back();
    FOpenCharts.pop_back();
    chart->EndUpdate();
}

// Reads one part of a chart. The top of FCurrObject decides what the part belongs to, and a part
// that doesn't fit there is dropped.
void TQvGDIReadSVG::DoQvChartPart(TElement* AEl) {
    if (FCurrObject.empty()) return;
    auto attr = [&](TSVGAttributeType a) { return AEl->AttributeValue(a); };
    // While an axis is on top this is null, so a legend or series met at that point is skipped.
    // The axis must therefore be popped when its element ends.
    auto* chart = dynamic_cast<TQvGDIChartObject*>(FCurrObject.back());
    auto* axis = dynamic_cast<TQvGDIChartAxis*>(FCurrObject.back());
    auto fontColour = [&](TQvGDIFontColor* AFont, TSVGAttributeType AAttr) {
        DoColor(AFont->Color(), attr(AAttr));
    };
    switch (AEl->Type_()) {
    case sotQvChartXAxis:
    case sotQvChartYAxis: {
        if (!chart) return;
        TQvGDIChartAxis& a = AEl->Type_() == sotQvChartXAxis ? chart->XAxis() : chart->YAxis();
        // Makes the axis the target of the axis values and named settings that follow, in place of
        // the chart.
        FCurrObject.push_back(&a);
        std::vector<TQvGDISpelledProperty> spelled;
        a.SpelledProperties(spelled);
        DoProperties(spelled, AEl);
        DoStroke(a.StrokeGrid(), AEl);
        DoFont(a.ValueFont(), AEl);
        fontColour(a.ValueFont(), satQvFontColor);
        // Value font and title font are read from the same element and differ just in the colour
        // attribute: satQvFontColor for the values, satQvFontColor2 for the title.
        DoFont(a.TitleFont(), AEl);
        fontColour(a.TitleFont(), satQvFontColor2);
        return;
    }
    case sotQvChartAxisValues:
        if (!axis) return;
        DoFont(axis->ValueFont(), AEl);
        fontColour(axis->ValueFont(), satQvFontColor);
        return;
    case sotQvChartLegend:
        if (!chart) return;
        DoFont(chart->LegendFont(), AEl);
        fontColour(chart->LegendFont(), satQvFontColor);
        DoFill(chart->FillLegend(), AEl);
        DoStroke(chart->StrokeLegend(), AEl);
        return;
    case sotQvChartSerie: {
        if (!chart) return;
        // Created as qgskBar; the element's own properties are applied to it further down.
        TQvGDIChartSerie* serie = chart->Series().Add(qgskBar);
        DoFill(serie->Fill(), AEl);
        DoStroke(serie->Stroke(), AEl);
        std::vector<TQvGDISpelledProperty> spelled;
        serie->SpelledProperties(spelled);
        DoProperties(spelled, AEl);
        return;
    }
    case sotQvChartSerieValue: {
        if (!chart) return;
        // Values go to the newest series, so a series element must precede its values. A value
        // that comes too early is reported and skipped, and reading goes on.
        if (chart->Series().Count() == 0) {
            FManager->Error("Chart value without a series: " + std::string(attr(satValue)));
            return;
        }
        // Drops blanks, tabs and line breaks wherever they stand, so "1 234.5" is parsed as
        // "1234.5". The cast to unsigned keeps bytes above 127, which would compare as negative
        // where char is signed and be dropped.
        std::string text;
        for (char c : attr(satValue))
            if (static_cast<unsigned char>(c) > ' ') text += c;
        // Text that can't be parsed counts as 0.0 and is still added, so the values after it keep
        // their positions in the series.
        chart->Series()[chart->Series().Count() - 1]->Add(XmlStrToFloatDef(text, 0.0));
        return;
    }
    default:
        break;
    }
    // "qv:chartValue": a named setting of the chart or of the axis.
    const std::string_view name = attr(satQvName);
    // A missing attribute and an empty one look alike in this view, which is why the empty
    // valueFmt case below searches the attribute list itself.
    const std::string_view value = attr(satValue);
    // Names are compared exactly, case included, and an unknown name is ignored. The same name can
    // mean different things: "showTitle" sets the chart's title here and the axis title in the
    // other branch.
    if (chart) {
        if (name == "showLegend") DoValue(chart->ShowLegend(), value);
        if (name == "showTitle") DoValue(chart->ShowTitle(), value);
        if (name == "margins") DoValue(chart->Margins(), value);
        if (name == "barMargin") DoValue(chart->BarMargin(), value);
    } else if (axis) {
        if (name == "showGrid") DoValue(axis->ShowGrid, value);
        if (name == "showTitle") DoValue(axis->ShowTitle, value);
        if (name == "showValues") DoValue(axis->ShowValues, value);
        // A format the user emptied stays empty (the default format is used for it).
        if (name == "valueFmt" && value.empty() &&
            std::ranges::find(AEl->Attributes(), satValue) != AEl->Attributes().end())
            axis->ValueFmt->SetValue(std::string());
        else if (name == "valueFmt")
            DoValue(axis->ValueFmt, value);
        if (name == "fmtIsTime") DoValue(axis->FmtIsTime, value);
        if (name == "offset") DoValue(axis->Offset, value);
    }
}
