// The plot area's default builders (chart groups and axes with their default settings) and the
// assembly of a whole chart from a cell range.
#include "spreadsheet/schema/chart/ChartBuild.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace chart {

// ---- chart-group builders ----------------------------------------------------------------------

namespace {

// Builds the object tree of a spreadsheet chart, from single chart groups and axes with default
// settings up to a whole chart over a cell range. BuildChart empties the document and hands over
// to AddChart, which checks a copy of the range, creates the group, fills it with series and then
// adds the axes its kind needs. Groups and axes are linked by id only: a group lists the ids of
// its axes and an axis names the one it crosses, so both axes must exist before they are tied.
// Creating a default group first removes the groups of the same kind from the plot area.
void CollectIds(const TCT_UnsignedIntVrkList* AIds, std::vector<std::uint32_t>& AOut) {
    if (!AIds) return;
    for (const auto& id : *AIds)
        if (id->FVal) AOut.push_back(*id->FVal);
}

// Removes every group of AKind and then the axes that only those groups named: an axis that no
// group refers to is not left behind for other programs to repair.
void RemoveGroups(TVrkMixedList& AItems, int AKind) {
    std::vector<std::uint32_t> freed;
    // Runs backwards because a deletion shifts the items after it. The ids are collected before
    // the delete, while the group that holds them still exists.
    for (int i = AItems.Count() - 1; i >= 0; --i)
        if (AItems[i].Kind == AKind) {
            CollectIds(AxIds(AKind, AItems[i].Object.get()), freed);
            AItems.Delete(i);
        }
    if (freed.empty()) return;
    // Axes can be shared between groups. If a removed group named axes 1 and 2 and a remaining one
    // names 1 and 3, only axis 2 is deleted.
    std::vector<std::uint32_t> kept;
    for (const auto& item : AItems)
        if (!IsAxisKind(item.Kind)) CollectIds(AxIds(item.Kind, item.Object.get()), kept);
    auto orphan = [&](std::uint32_t AId) {
        return std::find(freed.begin(), freed.end(), AId) != freed.end() &&
               std::find(kept.begin(), kept.end(), AId) == kept.end();
    };
    for (int i = AItems.Count() - 1; i >= 0; --i) {
        TEG_AxShared* ax = AxShared(AItems[i].Kind, AItems[i].Object.get());
        // An axis without an id value is left alone, and so is one that no removed group named,
        // even if no group refers to it.
        if (ax && ax->FAxId && ax->FAxId->FVal && orphan(*ax->FAxId->FVal)) AItems.Delete(i);
    }
}

} // namespace

// Pastes the kind into three names: BarChart gives ckBarChart, TCT_BarChart and Add_BarChart. It
// expands to several statements and declares g in the calling function, so it can be used once per
// scope and not as the body of an unbraced if.
#define ZV_CHART_REPLACE(Kind)                                                                     \
    RemoveGroups(FItems, ck##Kind);                                                                \
    TCT_##Kind* g = Add_##Kind();

TCT_AreaChart* TCT_PlotArea::CreateDefaultAreaChart() {
    ZV_CHART_REPLACE(AreaChart)
    return g;
}

TCT_Area3DChart* TCT_PlotArea::CreateDefaultArea3DChart() {
    ZV_CHART_REPLACE(Area3DChart)
    return g;
}

// Standard grouping plots each series by its own values instead of stacking them.
TCT_LineChart* TCT_PlotArea::CreateDefaultLineChart() {
    ZV_CHART_REPLACE(LineChart)
    g->FEG_LineChartShared.Create_Grouping()->FVal = stgStandard;
    g->Create_Marker()->FVal = true;
    return g;
}

TCT_Line3DChart* TCT_PlotArea::CreateDefaultLine3DChart() {
    ZV_CHART_REPLACE(Line3DChart)
    g->FEG_LineChartShared.Create_Grouping()->FVal = stgStandard;
    return g;
}

TCT_RadarChart* TCT_PlotArea::CreateDefaultRadarChart() {
    ZV_CHART_REPLACE(RadarChart)
    g->Create_RadarStyle()->FVal = strsMarker;
    return g;
}

// The style is required by the schema: written empty (markers only).
TCT_ScatterChart* TCT_PlotArea::CreateDefaultScatterChart() {
    ZV_CHART_REPLACE(ScatterChart)
    g->Create_ScatterStyle();
    return g;
}

// Varied colours give each slice its own colour, where a single series would otherwise have just
// one. An angle of 0 starts the first slice at the top.
TCT_PieChart* TCT_PlotArea::CreateDefaultPieChart() {
    ZV_CHART_REPLACE(PieChart)
    g->FEG_PieChartShared.Create_VaryColors()->FVal = true;
    g->Create_FirstSliceAng()->FVal = 0;
    return g;
}

TCT_Pie3DChart* TCT_PlotArea::CreateDefaultPie3DChart() {
    ZV_CHART_REPLACE(Pie3DChart)
    g->FEG_PieChartShared.Create_VaryColors()->FVal = true;
    return g;
}

TCT_DoughnutChart* TCT_PlotArea::CreateDefaultDoughnutChart() {
    ZV_CHART_REPLACE(DoughnutChart)
    g->FEG_PieChartShared.Create_VaryColors()->FVal = true;
    g->Create_FirstSliceAng()->FVal = 0;
    // The hole's size is a percentage of the doughnut's diameter.
    g->Create_HoleSize()->FVal = 50;
    return g;
}

// The direction "col" makes upright columns; horizontal bars use the same group with another
// direction.
TCT_BarChart* TCT_PlotArea::CreateDefaultBarChart() {
    ZV_CHART_REPLACE(BarChart)
    g->FEG_BarChartShared.Create_BarDir()->FVal = stbdCol;
    return g;
}

TCT_Bar3DChart* TCT_PlotArea::CreateDefaultBar3DChart() {
    ZV_CHART_REPLACE(Bar3DChart)
    g->Create_Shape()->FVal = stsBox;
    g->FEG_BarChartShared.Create_BarDir()->FVal = stbdCol;
    return g;
}

TCT_OfPieChart* TCT_PlotArea::CreateDefaultOfPieChart() {
    ZV_CHART_REPLACE(OfPieChart)
    g->Create_OfPieType()->FVal = stoptPie;
    g->FEG_PieChartShared.Create_VaryColors()->FVal = true;
    g->Create_GapWidth()->FVal = 100;
    // The second plot's size is a percentage of the first pie's.
    g->Create_SecondPieSize()->FVal = 75;
    // An added entry without settings is enough to ask for the lines that join the two plots.
    g->FSerLinesVrkList.Add();
    return g;
}

TCT_SurfaceChart* TCT_PlotArea::CreateDefaultSurfaceChart() {
    ZV_CHART_REPLACE(SurfaceChart)
    g->FEG_SurfaceChartShared.Create_BandFmts();
    return g;
}

TCT_Surface3DChart* TCT_PlotArea::CreateDefaultSurface3DChart() {
    ZV_CHART_REPLACE(Surface3DChart)
    g->FEG_SurfaceChartShared.Create_BandFmts();
    return g;
}

TCT_BubbleChart* TCT_PlotArea::CreateDefaultBubbleChart() {
    ZV_CHART_REPLACE(BubbleChart)
    g->Create_VaryColors()->FVal = false;
    // A percentage of the default bubble size, so 100 leaves the bubbles unscaled.
    g->Create_BubbleScale()->FVal = 100;
    g->Create_ShowNegBubbles()->FVal = false;
    return g;
}

#undef ZV_CHART_REPLACE

// ---- axis builders -----------------------------------------------------------------------------

namespace {

// Being linked to the source, the axis takes the number format of the cells; "General" is the code
// stored beside that.
void SetNumFmtGeneral(TEG_AxShared& AAx) {
    TCT_NumFmt* fmt = AAx.Create_NumFmt();
    fmt->FFormatCode = "General";
    fmt->FSourceLinked = true;
}

} // namespace

// Leaves the crossing axis unset, because the partner may not exist yet; the caller ties the two,
// as CatValAxes does.
TCT_CatAx* TCT_PlotArea::CreateDefaultCatAx() {
    TCT_CatAx* ax = NewCatAx();
    TEG_AxShared& s = ax->FEG_AxShared;
    s.Create_AxPos()->FVal = stapB;
    s.Create_TickLblPos()->FVal = sttlpNextTo;
    s.Create_Crosses()->FVal = stcAutoZero;
    ax->Create_Auto()->FVal = true;
    ax->Create_LblAlgn()->FVal = stlaCtr;
    ax->Create_LblOffset()->FVal = 100;
    return ax;
}

// Like the category axis, this one comes back without a crossing axis. "Between" makes the axes
// cross between categories, which leaves room for half a category at each edge, as columns need.
TCT_ValAx* TCT_PlotArea::CreateDefaultValAx() {
    TCT_ValAx* ax = NewValAx();
    TEG_AxShared& s = ax->FEG_AxShared;
    s.Create_AxPos()->FVal = stapL;
    s.Create_MajorGridlines();
    SetNumFmtGeneral(s);
    s.Create_Crosses()->FVal = stcAutoZero;
    ax->Create_CrossBetween()->FVal = stcbBetween;
    return ax;
}

// Two value axes crossing each other: A at the bottom, B on the left with gridlines.
std::pair<TCT_ValAx*, TCT_ValAx*> TCT_PlotArea::CreateDefaultCrossValAx() {
    std::array<TCT_ValAx*, 2> axes{};
    // Both axes get the same settings here. Position, gridlines and crossing differ and follow
    // after the loop, since each axis needs the id of the other.
    for (TCT_ValAx*& ax : axes) {
        ax = NewValAx();
        TEG_AxShared& s = ax->FEG_AxShared;
        s.Create_Scaling()->Create_Orientation()->FVal = stoMinMax;
        s.Create_Delete()->FVal = false;
        SetNumFmtGeneral(s);
        s.Create_MajorTickMark()->FVal = sttmOut;
        s.Create_MinorTickMark()->FVal = sttmNone;
        s.Create_TickLblPos()->FVal = sttlpNextTo;
        s.Create_Crosses()->FVal = stcAutoZero;
        // Both axes carry values, so they cross at the value itself and not between two
        // categories.
        ax->Create_CrossBetween()->FVal = stcbMidCat;
    }
    TEG_AxShared& a = axes[0]->FEG_AxShared;
    TEG_AxShared& b = axes[1]->FEG_AxShared;
    a.Create_AxPos()->FVal = stapB;
    b.Create_AxPos()->FVal = stapL;
    b.Create_MajorGridlines();
    // Reads the ids without a test, so NewValAx has to have set them.
    a.Create_CrossAx()->FVal = *b.FAxId->FVal;
    b.Create_CrossAx()->FVal = *a.FAxId->FVal;
    return {axes[0], axes[1]};
}

// The crossing axis is left to the caller here too; SurfaceAxes ties it to the value axis.
TCT_SerAx* TCT_PlotArea::CreateDefaultSerAx() {
    TCT_SerAx* ax = NewSerAx();
    TEG_AxShared& s = ax->FEG_AxShared;
    s.Create_Scaling()->Create_Orientation()->FVal = stoMinMax;
    s.Create_AxPos()->FVal = stapB;
    s.Create_TickLblPos()->FVal = sttlpNextTo;
    s.Create_Crosses()->FVal = stcAutoZero;
    return ax;
}

// ---- assembly ----------------------------------------------------------------------------------

namespace {

// Indexed by the enum value, so the order must follow TChartBuildKind; a new kind needs its name
// at the same position.
constexpr std::array<std::string_view, kChartBuildKinds> kKindNames = {
    "bar", "bar3D", "area",     "area3D", "line",    "line3D",    "radar", "scatter",
    "pie", "pie3D", "doughnut", "ofPie",  "surface", "surface3D", "bubble"};

bool Is3D(TChartBuildKind AKind) {
    return AKind == cbkBar3D || AKind == cbkArea3D || AKind == cbkLine3D || AKind == cbkPie3D ||
           AKind == cbkSurface3D;
}

// The axis must already have an id with a value, since neither is tested before use.
std::uint32_t IdOf(const TEG_AxShared& AAx) {
    return *AAx.FAxId->FVal;
}

// Sets one direction only; a pair of axes crossing each other takes two calls.
void Tie(TEG_AxShared& AAx, const TEG_AxShared& ACrossed) {
    AAx.Create_CrossAx()->FVal = IdOf(ACrossed);
}

void AddId(TCT_UnsignedIntVrkList& AIds, std::uint32_t AId) {
    AIds.Add()->FVal = AId;
}

// Category and value axes crossing each other, listed by the group: category, then value.
void CatValAxes(TCT_PlotArea& APlot, TCT_UnsignedIntVrkList& AIds, TCT_ValAx** AValAx = nullptr) {
    // The axes are created first and tied afterwards, since each tie reads the other axis's id.
    TCT_CatAx* cat = APlot.CreateDefaultCatAx();
    TCT_ValAx* val = APlot.CreateDefaultValAx();
    Tie(val->FEG_AxShared, cat->FEG_AxShared);
    Tie(cat->FEG_AxShared, val->FEG_AxShared);
    AddId(AIds, IdOf(cat->FEG_AxShared));
    AddId(AIds, IdOf(val->FEG_AxShared));
    if (AValAx) *AValAx = val;
}

// Surface kinds: category and value axes, then a series axis crossing the value axis.
void SurfaceAxes(TCT_PlotArea& APlot, TCT_UnsignedIntVrkList& AIds) {
    TCT_ValAx* val = nullptr;
    CatValAxes(APlot, AIds, &val);
    TCT_SerAx* ser = APlot.CreateDefaultSerAx();
    // The tie is one-way: the value axis keeps naming the category axis as the one it crosses.
    Tie(ser->FEG_AxShared, val->FEG_AxShared);
    AddId(AIds, IdOf(ser->FEG_AxShared));
}

using TRangePtr = std::unique_ptr<xls::TXLSRelCells>;

// One range per column of the area (rows Row1..Row2).
template <class TAdd> void PerColumn(const xls::TXLSRelCells& ARange, TAdd AAdd) {
    // Both ends are included, so an area over columns B to D yields three ranges. Each one is a
    // new object whose ownership passes to the callback.
    for (std::int32_t c = ARange.Col1(); c <= ARange.Col2(); ++c)
        AAdd(ARange.CloneCol(c));
}

template <class TGroup> void AddColumns(TGroup& AGroup, const xls::TXLSRelCells& ARange) {
    PerColumn(ARange, [&](TRangePtr ARef) { AGroup.AddSerie(std::move(ARef)); });
}

void AddBarColumns(TEG_BarChartShared& AGroup, const xls::TXLSRelCells& ARange, bool AName) {
    // The name flag goes on to AddSerie, because for bar kinds the range still contains its header
    // row.
    PerColumn(ARange, [&](TRangePtr ARef) { AGroup.AddSerie(std::move(ARef), AName); });
}

void AddLineColumns(TEG_LineChartShared& AGroup, const xls::TXLSRelCells& ARange) {
    PerColumn(ARange, [&](TRangePtr ARef) { AGroup.AddSerie(std::move(ARef), stmsNone); });
}

// The first column holds the x values for every series: columns A to C give the pairs A with B and
// A with C. A single column serves as both x and y. The x range is cloned anew for each series
// because AddSerie takes ownership of it.
void AddScatter(TCT_ScatterChart& AGroup, const xls::TXLSRelCells& ARange) {
    std::int32_t first = ARange.Col1();
    if (ARange.GetCols() == 1) {
        AGroup.AddSerie(ARange.CloneCol(first), ARange.CloneCol(first));
        return;
    }
    for (std::int32_t c = first + 1; c <= ARange.Col2(); ++c)
        AGroup.AddSerie(ARange.CloneCol(first), ARange.CloneCol(c));
}

void AddBubbles(TCT_BubbleChart& AGroup, const xls::TXLSRelCells& ARange) {
    // The first row holds the shared x values, and the rows below are taken in pairs of y values
    // and sizes. Rows 1 to 5 give the series 1, 2, 3 and 1, 4, 5; with rows 1 to 4 the last row
    // has no partner and is left out.
    std::int32_t x = ARange.Row1();
    for (std::int32_t r = x + 1; r + 1 <= ARange.Row2(); r += 2)
        AGroup.AddSerie(ARange.CloneRow(x), ARange.CloneRow(r), ARange.CloneRow(r + 1), false);
}

} // namespace

TSheetRange::TSheetRange(std::string AName, int32_t ASheet, int32_t ACol1, int32_t ARow1,
                         int32_t ACol2, int32_t ARow2)
    : TXLSRelCells(ACol1, ARow1, ACol2, ARow2), FName(std::move(AName)), FSheet(ASheet) {}

// Copies the sheet but not the area, which comes back as zeros; the caller has to set it, as
// AddChart does with SetArea.
std::unique_ptr<xls::TXLSRelCells> TSheetRange::Clone() const {
    return std::make_unique<TSheetRange>(FName, FSheet, 0, 0, 0, 0);
}

// The range knows only its position and sheet name and has no cells behind it, so this and the
// next two methods give fixed answers whatever the cell.
xls::TXc12CellError TSheetRange::GetAsError(int32_t, int32_t) const {
    return xls::errUnknown;
}

std::unique_ptr<xls::TXLSSharedItemsValue> TSheetRange::GetAsSharedItem(int32_t, int32_t) const {
    return nullptr;
}

xls::TXLSCellType TSheetRange::GetCellType(int32_t, int32_t) const {
    return xls::xctNone;
}

std::string TSheetRange::SheetName() const {
    // A negative sheet index stands for no sheet; ParseSheetRange passes 0 so that the parsed name
    // is returned.
    return FSheet < 0 ? "???" : FName;
}

// Cuts at the last "!" outside quotes, and strips the sheet name's quotes. The text
// 'It''s!x'!A1:B2 gives the name It's!x and the area A1:B2. The area is not checked here, and both
// outputs stay untouched when the result is false.
bool SplitSheetRef(std::string_view AText, std::string& ASheet, std::string& AArea) {
    std::size_t bang = std::string_view::npos;
    char quote = 0; // the quote open; a doubled quote closes and opens again
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '!') {
            bang = i;
        }
    }
    // Refuses a text without a sheet part and one that opens with a parenthesis. Reading the front
    // is valid because a "!" found means the text is not empty.
    if (bang == std::string_view::npos || bang == 0 || AText.front() == '(') return false;
    std::string_view sheet = AText.substr(0, bang);
    std::string name;
    if (sheet.size() >= 2 && (sheet.front() == '\'' || sheet.front() == '"') &&
        sheet.back() == sheet.front()) {
        const char q = sheet.front();
        for (std::size_t i = 1; i + 1 < sheet.size(); ++i) {
            name += sheet[i];
            // Steps over the second quote of a doubled pair, so one is kept. The bound on i + 2
            // keeps the closing quote from being taken for the second of a pair.
            if (sheet[i] == q && i + 2 < sheet.size() && sheet[i + 1] == q) ++i;
        }
    } else {
        name = sheet;
    }
    const std::size_t close = name.find(']');
    // A name such as "[1]Data", with something between the brackets, points into another workbook
    // and is refused; "]" is at position 2 there, the lowest that counts.
    if (name.empty() || (name.front() == '[' && close != std::string::npos && close >= 2))
        return false;
    ASheet = std::move(name);
    AArea = AText.substr(bang + 1);
    return true;
}

std::unique_ptr<xls::TXLSRelCells> ParseSheetRange(std::string_view AText) {
    std::string name, area;
    if (!SplitSheetRef(AText, name, area)) return nullptr;
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // Tries an area first and then a single cell, whose column and row are used for both corners:
    // "Data!B2" becomes the one-cell range B2 to B2.
    if (!xls::AreaStrToColRow(area, c1, r1, c2, r2)) {
        if (!xls::RefStrToColRow(area, c1, r1)) return nullptr;
        c2 = c1;
        r2 = r1;
    }
    auto range = std::make_unique<TSheetRange>(name, 0, c1, r1, c2, r2);
    // Null stands for each kind of failure: no sheet part, an unreadable area, or corners that
    // Valid refuses.
    return range->Valid() ? std::unique_ptr<xls::TXLSRelCells>(std::move(range)) : nullptr;
}

std::string_view ChartBuildKindName(TChartBuildKind AKind) {
    // A value past the last kind gives an empty name instead of reading beyond the table.
    return AKind < kChartBuildKinds ? kKindNames[AKind] : std::string_view();
}

// Matches the whole name without regard to case, so "BAR3D" finds bar3D. AKind keeps its value
// when nothing matches.
bool ChartBuildKindFromName(std::string_view AName, TChartBuildKind& AKind) {
    auto same = [](std::string_view A, std::string_view B) {
        return A.size() == B.size() &&
               std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
                   // The cast is needed because tolower is undefined for negative values, which a
                   // plain char can have.
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (int k = 0; k < kChartBuildKinds; ++k)
        if (same(AName, kKindNames[k])) {
            AKind = static_cast<TChartBuildKind>(k);
            return true;
        }
    return false;
}

TCT_PlotArea* AddChart(TCT_Chart& AChart, TChartBuildKind AKind, const xls::TXLSRelCells& ARange,
                       bool AFirstIsName) {
    // Bar kinds keep the header row in their data, and AddSerie gets the flag telling it that the
    // first row is a name.
    bool barKind = AKind == cbkBar || AKind == cbkBar3D;
    // The other kinds leave a header row out themselves.
    TRangePtr data = ARange.Clone();
    // Works on a copy so that the caller's range keeps its header row. The area is set explicitly
    // because Clone need not bring it along.
    data->SetArea(ARange.Col1(), ARange.Row1(), ARange.Col2(), ARange.Row2());
    // With names in the first row, A1:C5 becomes A2:C5 for the kinds other than bar.
    if (AFirstIsName && !barKind) data->SetRow1(data->Row1() + 1);
    // A bar range needs a value row below its header. For the other kinds a lone header row has
    // been moved past its own end, and Valid has to refuse it. All range checks come before the
    // plot area is created, so these exceptions leave the chart as it was.
    if (!data->Valid() || (AFirstIsName && barKind && data->GetRows() < 2))
        throw xls::EXLSError("The range holds no values for a chart");
    // Counted after the header row has been dropped, so a bubble range with names needs four rows.
    if (AKind == cbkBubble && data->GetRows() < 3)
        throw xls::EXLSError("A bubble chart needs at least three rows: x values, y values and "
                             "sizes");

    TCT_PlotArea* plot = AChart.Create_PlotArea();
    // Right-angle axes keep the 3-D box's edges square to each other instead of drawing them in
    // perspective.
    if (Is3D(AKind)) AChart.Create_View3D()->Create_RAngAx()->FVal = true;
    if (AKind == cbkSurface3D) AChart.Create_View3D()->Create_Perspective()->FVal = 30;

    // Each case creates its group first, since that step may delete older axes along with a group
    // of the same kind. Series follow, and then the axes, whose ids go into the group's list.
    switch (AKind) {
    case cbkBar: {
        TCT_BarChart* g = plot->CreateDefaultBarChart();
        AddBarColumns(g->FEG_BarChartShared, *data, AFirstIsName);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkBar3D: {
        TCT_Bar3DChart* g = plot->CreateDefaultBar3DChart();
        AddBarColumns(g->FEG_BarChartShared, *data, AFirstIsName);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkArea: {
        TCT_AreaChart* g = plot->CreateDefaultAreaChart();
        AddColumns(g->FEG_AreaChartShared, *data);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkArea3D: {
        TCT_Area3DChart* g = plot->CreateDefaultArea3DChart();
        AddColumns(g->FEG_AreaChartShared, *data);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkLine: {
        TCT_LineChart* g = plot->CreateDefaultLineChart();
        AddLineColumns(g->FEG_LineChartShared, *data);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkLine3D: {
        TCT_Line3DChart* g = plot->CreateDefaultLine3DChart();
        AddLineColumns(g->FEG_LineChartShared, *data);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkRadar: {
        TCT_RadarChart* g = plot->CreateDefaultRadarChart();
        // The radar group takes series itself, without a shared part in between; AddColumns is a
        // template so that it can serve both forms.
        AddColumns(*g, *data);
        CatValAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkScatter: {
        TCT_ScatterChart* g = plot->CreateDefaultScatterChart();
        AddScatter(*g, *data);
        // The first value axis carries the x values: at the bottom, without gridlines.
        TCT_ValAx* x = plot->CreateDefaultValAx();
        TCT_ValAx* y = plot->CreateDefaultValAx();
        // Both axes come from the same builder and so start on the left with gridlines; only the x
        // axis is changed.
        x->FEG_AxShared.Create_AxPos()->FVal = stapB;
        x->FEG_AxShared.Remove_MajorGridlines();
        Tie(x->FEG_AxShared, y->FEG_AxShared);
        Tie(y->FEG_AxShared, x->FEG_AxShared);
        // The order in the list matters: the x axis has to come before the y axis.
        AddId(g->FAxIdVrkList, IdOf(x->FEG_AxShared));
        AddId(g->FAxIdVrkList, IdOf(y->FEG_AxShared));
        break;
    }
    case cbkPie:
        // The four pie kinds have no axes, so filling in the series completes them.
        AddColumns(plot->CreateDefaultPieChart()->FEG_PieChartShared, *data);
        break;
    case cbkPie3D:
        AddColumns(plot->CreateDefaultPie3DChart()->FEG_PieChartShared, *data);
        break;
    case cbkDoughnut:
        AddColumns(plot->CreateDefaultDoughnutChart()->FEG_PieChartShared, *data);
        break;
    case cbkOfPie:
        AddColumns(plot->CreateDefaultOfPieChart()->FEG_PieChartShared, *data);
        break;
    case cbkSurface: {
        TCT_SurfaceChart* g = plot->CreateDefaultSurfaceChart();
        AddColumns(g->FEG_SurfaceChartShared, *data);
        // Surface groups list three ids: category, value and series axis, in that order.
        SurfaceAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkSurface3D: {
        TCT_Surface3DChart* g = plot->CreateDefaultSurface3DChart();
        AddColumns(g->FEG_SurfaceChartShared, *data);
        SurfaceAxes(*plot, g->FAxIdVrkList);
        break;
    }
    case cbkBubble: {
        TCT_BubbleChart* g = plot->CreateDefaultBubbleChart();
        AddBubbles(*g, *data);
        // These two axes come back already tied to each other, so only their ids remain to be
        // listed: the bottom one, then the left one.
        auto [a, b] = plot->CreateDefaultCrossValAx();
        AddId(g->FAxIdVrkList, IdOf(a->FEG_AxShared));
        AddId(g->FAxIdVrkList, IdOf(b->FEG_AxShared));
        break;
    }
    }
    return plot;
}

TCT_PlotArea* BuildChart(TVRKDocXLSXChart& ADoc, TChartBuildKind AKind,
                         const xls::TXLSRelCells& ARange, bool AFirstIsName) {
    // The old content goes before the range is looked at, so a failed build does not bring it
    // back. ARange must not be owned by this document, as it is read after the clearing.
    ADoc.Root().Clear();
    try {
        TCT_Chart* chart = ADoc.Root().CreateDefault()->CreateDefault();
        chart->CreateDefault();
        return AddChart(*chart, AKind, ARange, AFirstIsName);
    } catch (...) {
        // Removes the half-built chart, so that after an exception the document is empty, and then
        // passes the same exception on.
        ADoc.Root().Clear();
        throw;
    }
}

} // namespace chart
