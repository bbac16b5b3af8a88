// Hand-written members of the chart element classes: references with their live cell ranges,
// series look and name, series builders, axis bounds and ids, the plot area's per-kind views,
// chart and chart-space defaults, layout and legend look-ups.
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace chart {

namespace {

// A range for a reference text read, through the workbook's picture manager; none without a
// workbook.
std::unique_ptr<xls::TXLSRelCells> RangeFor(TVRKDocBase* AOwner, const std::string& AText) {
    // dynamic_cast on a null owner or on an owner of another document type gives null, so the
    // first test covers both. Without a range the reference lives on through its text alone, which
    // is written back as read.
    auto* doc = dynamic_cast<dml::TVRKDocDrawing*>(AOwner);
    if (!doc || !doc->FGrManager || AText.empty()) return nullptr;
    return doc->FGrManager->CreateRelativeCells(AText);
}

// The range's text is written while it stands for a sheet of this workbook, or when the
// reference was made by code; a text that names no sheet here (another workbook, a defined
// name, an unknown sheet) is written back as read.
bool WritesRange(const xls::TXLSRelCells* ARange, const std::string& AText) {
    // With SheetIndex() -1 the answer depends on the text. An empty one means the range is all
    // there is to write, a filled one wins over the range.
    return ARange && (AText.empty() || ARange->SheetIndex() >= 0);
}

// Whether the text read still names the range's sheet and area (a file read and saved keeps
// its references as they were written, 'Sheet1'!$A$1 or Sheet1!A1).
bool SameAsRead(const xls::TXLSRelCells& ARange, const std::string& AText) {
    // The four coordinates have no value until AreaStrToColRow succeeds, so the order of the &&
    // chain matters: name first, then the parse, then the comparisons. Quotes and $ signs are gone
    // by then, which is why differently written texts for the same cells count as equal.
    std::string sheet, area;
    int32_t c1, r1, c2, r2;
    return SplitSheetRef(AText, sheet, area) && sheet == ARange.SheetName() &&
           xls::AreaStrToColRow(area, c1, r1, c2, r2) && c1 == ARange.Col1() &&
           r1 == ARange.Row1() && c2 == ARange.Col2() && r2 == ARange.Row2();
}

// The text a reference writes: its range's when the range stands for a sheet here and moved
// from what was read, else the text as read.
bool WritesRangeText(const xls::TXLSRelCells* ARange, const std::string& AText) {
    // WritesRange comes first because it also rules out a null ARange before SameAsRead takes the
    // reference. An empty AText has no sheet to split off, so SameAsRead is false and a reference
    // made by code writes its range.
    return WritesRange(ARange, AText) && !SameAsRead(*ARange, AText);
}

// Both GetF methods use this, and it makes the same choice as WriteF, so what a caller sees as the
// formula is what the file gets.
std::string RefText(const xls::TXLSRelCells* ARange, const std::string& AText) {
    return WritesRangeText(ARange, AText) ? ARange->GetRefAbs() : AText;
}

// Counts the formula once, however many of its sources are set. The condition has to cover what
// WriteF can write: bit 0 of FRd makes even an empty text count, and a range alone counts because
// its text is made on writing.
template <class TRef> int CheckRef(TRef& ARef) {
    int e = 0;
    if (ARef.FRd.test(0) || !ARef.FF.empty() || ARef.FRCells) ++e;
    if (ARef.FExtLst) e += ARef.FExtLst->CheckAssigned();
    return e;
}

// A range that moved writes its own address. One that still matches falls through to the second
// branch, which writes the text as read together with its two read flags, so an untouched
// reference keeps its spelling.
template <class TRef> void WriteF(TVrkWriteXML& AWriter, const TRef& ARef) {
    if (WritesRangeText(ARef.FRCells.get(), ARef.FF))
        VrkWriteText(AWriter, "c:f", ARef.FRCells->GetRefAbs());
    else if (ARef.FRd.test(0) || !ARef.FF.empty())
        VrkWriteText(AWriter, "c:f", ARef.FF, ARef.FRd.test(1), ARef.FRd.test(0));
}

// The cached texts of a string cache, each followed by a blank, trimmed.
std::string CacheText(const TCT_StrData* ACache) {
    std::string s;
    if (!ACache) return s;
    for (int i = 0; i < ACache->FPoints.Count(); ++i) {
        // The blank goes in before a text once something is there, so "North" and "East" give
        // "North East" and empty texts at the start add no blanks.
        if (!s.empty()) s += ' ';
        s += ACache->FPoints.V(i);
    }
    return s;
}

// Swaps the lowest and third bytes and leaves the middle one, so 0x112233 becomes 0x332211.
// Swapping again restores the colour, so one function serves both the getters and the setters.
std::uint32_t SwapRB(std::uint32_t AColor) {
    return ((AColor >> 16) & 0xFF) | (AColor & 0xFF00) | ((AColor & 0xFF) << 16);
}

// Looks without creating anything. Null means the fill is not solid, or is solid but its colour is
// given in another form than sRGB, such as a theme colour.
dml::TCT_SRgbColor* SolidRgb(dml::TEG_FillProperties& AFill) {
    dml::TCT_SolidColorFillProperties* solid = AFill.Get_SolidFill();
    return solid ? solid->FA_EG_ColorChoice.Get_SrgbClr() : nullptr;
}

// kNoColor stands both for a missing colour element and for one without a value. The mask keeps
// the 24 colour bits of the signed stored value.
std::uint32_t ColorOf(const dml::TCT_SRgbColor* AColor) {
    if (!AColor || !AColor->FVal) return kNoColor;
    return static_cast<std::uint32_t>(*AColor->FVal) & 0xFFFFFF;
}

// Makes AFill one solid sRGB colour (other fills of the group go; the colour's transforms stay
// when it already was one).
void SetSolidRgb(dml::TEG_FillProperties& AFill, std::uint32_t AColor) {
    dml::TCT_SRgbColor* rgb = AFill.Create_SolidFill()->FA_EG_ColorChoice.Create_SrgbClr();
    // Bits above the 24 colour bits are cut off. Opacity is not part of this value; it is kept as
    // an "alpha" transform on the colour.
    rgb->FVal = static_cast<std::int32_t>(AColor & 0xFFFFFF);
}

// Index and order of a new series: its position in the group's list.
void Number(TCT_SerieShared& AShared, int ACount) {
    // ACount is the list's count with the new series already in it, so the third series gets 2.
    // Calling this before the series is added would number it one too low, and on an empty list 0
    // - 1 would wrap round.
    AShared.Create_Idx()->FVal = static_cast<std::uint32_t>(ACount - 1);
    AShared.Create_Order()->FVal = static_cast<std::uint32_t>(ACount - 1);
}

// The reference takes over the range. For a new reference FF stays empty, which makes WritesRange
// accept the range even when it is bound to no worksheet.
TCT_NumRef* LinkValues(TCT_NumDataSource* ASource, std::unique_ptr<xls::TXLSRelCells> ARef) {
    TCT_NumRef* ref = ASource->Create_NumRef();
    ref->FRCells = std::move(ARef);
    return ref;
}

template <class TSer>
TSer* AppendValues(TVRKBaseObjectList<TSer>& AList, std::unique_ptr<xls::TXLSRelCells> ARef) {
    // The series has to be in the list before Number runs, as the index comes from the count. This
    // serves the series types with categories and values; scatter and bubble series have x and y
    // values and build their own.
    TSer* ser = AList.Add();
    Number(ser->FEG_SerieShared, AList.Count());
    LinkValues(ser->Create_Val(), std::move(ARef));
    return ser;
}

} // namespace

// ---- references --------------------------------------------------------------------------------

TVRKBase* TCT_NumRef::HandleElement(TVRKReader& AReader) {
    // The generated handler has to run first, since RangeFor reads the formula from FF. A text
    // that yields no range resets FRCells to null, so no range of an earlier formula stays behind.
    TVRKBase* r = HandleElementGenerated(AReader);
    if (AReader.Ns() == kNsC && AReader.Local() == "f") FRCells = RangeFor(FOwner, FF);
    return r;
}

int TCT_NumRef::CheckAssigned() {
    // CheckRef adds up what both reference classes share; the cache is added here because its type
    // differs between them. SetAssigned gets the sum of both.
    int e = CheckRef(*this);
    if (FNumCache) e += FNumCache->CheckAssigned();
    return SetAssigned(0, e);
}

void TCT_NumRef::Write(TVrkWriteXML& AWriter) const {
    // Formula, cache and extension list follow the sequence the chart schema demands, so these
    // calls can't change places.
    WriteF(AWriter, *this);
    if (FNumCache) VrkWriteChild(AWriter, *FNumCache, "c:numCache");
    if (FExtLst) VrkWriteChild(AWriter, *FExtLst, "c:extLst");
}

// Follows the live range: once the range has moved away from the cells FF names, this gives the
// new absolute address while FF still holds the old text.
std::string TCT_NumRef::GetF() const {
    return RefText(FRCells.get(), FF);
}

void TCT_NumRef::SetF(std::string_view AText) {
    FF = std::string(AText);
}

TVRKBase* TCT_StrRef::HandleElement(TVRKReader& AReader) {
    // As for number references, FF has to be filled before the range is made from it.
    TVRKBase* r = HandleElementGenerated(AReader);
    if (AReader.Ns() == kNsC && AReader.Local() == "f") FRCells = RangeFor(FOwner, FF);
    return r;
}

int TCT_StrRef::CheckAssigned() {
    int e = CheckRef(*this);
    if (FStrCache) e += FStrCache->CheckAssigned();
    return SetAssigned(0, e);
}

void TCT_StrRef::Write(TVrkWriteXML& AWriter) const {
    WriteF(AWriter, *this);
    if (FStrCache) VrkWriteChild(AWriter, *FStrCache, "c:strCache");
    if (FExtLst) VrkWriteChild(AWriter, *FExtLst, "c:extLst");
}

std::string TCT_StrRef::GetF() const {
    return RefText(FRCells.get(), FF);
}

void TCT_StrRef::SetF(std::string_view AText) {
    FF = std::string(AText);
}

std::string TCT_StrRef::GetText() const {
    return FRCells ? FRCells->AsText() : std::string();
}

// The literal name, else the named cell's text, else the text cached with the reference.
std::string TCT_SerTx::GetText() const {
    // Without a reference this returns FV even if it is empty, so the code below can rely on
    // FStrRef being set.
    if (!FV.empty() || !FStrRef) return FV;
    // The cells are asked when the range stands for a sheet here or was made by code. For a name
    // from another workbook the cached text is used instead, as it is also when the named cell is
    // empty.
    if (WritesRange(FStrRef->FRCells.get(), FStrRef->FF)) {
        std::string s = FStrRef->GetText();
        if (!s.empty()) return s;
    }
    return CacheText(FStrRef->FStrCache.get());
}

// ---- series ------------------------------------------------------------------------------------

std::uint32_t TCT_SerieShared::GetFillColor() const {
    // Reading creates no shape properties, so asking for a colour leaves the series as it was and
    // adds nothing to the written file.
    return FSpPr ? ColorOf(SolidRgb(FSpPr->FA_EG_FillProperties)) : kNoColor;
}

void TCT_SerieShared::SetFillColor(std::uint32_t AColor) {
    SetSolidRgb(Create_SpPr()->FA_EG_FillProperties, AColor);
}

std::uint32_t TCT_SerieShared::GetFillTColor() const {
    return SwapRB(GetFillColor());
}

void TCT_SerieShared::SetFillTColor(std::uint32_t AColor) {
    SetFillColor(SwapRB(AColor));
}

std::uint32_t TCT_SerieShared::GetLineColor() const {
    if (!FSpPr || !FSpPr->FA_Ln) return kNoColor;
    return ColorOf(SolidRgb(FSpPr->FA_Ln->FA_EG_FillProperties));
}

void TCT_SerieShared::SetLineColor(std::uint32_t AColor) {
    // Creates the shape and line properties on demand. A solid fill takes the place of a "no fill"
    // on the line, so giving a colour makes a hidden line visible again.
    SetSolidRgb(Create_SpPr()->Create_Ln()->FA_EG_FillProperties, AColor);
}

std::uint32_t TCT_SerieShared::GetLineTColor() const {
    return SwapRB(GetLineColor());
}

void TCT_SerieShared::SetLineTColor(std::uint32_t AColor) {
    SetLineColor(SwapRB(AColor));
}

// False means no more than that the line isn't switched off. It is also the answer for a series
// without any line properties.
bool TCT_SerieShared::GetNoLineFill() const {
    return FSpPr && FSpPr->FA_Ln && FSpPr->FA_Ln->FA_EG_FillProperties.Get_NoFill();
}

void TCT_SerieShared::SetNoLineFill(bool AValue) {
    // Switching off creates the elements it needs, while switching back on touches only what
    // exists and so leaves a series without line properties unchanged.
    if (AValue) {
        Create_SpPr()->Create_Ln()->FA_EG_FillProperties.Create_NoFill();
    } else if (FSpPr && FSpPr->FA_Ln) {
        FSpPr->FA_Ln->FA_EG_FillProperties.Remove_NoFill();
    }
}

// The alpha of the solid sRGB fill as a fraction (1 opaque).
double TCT_SerieShared::GetTransparency() const {
    const dml::TCT_SRgbColor* rgb = FSpPr ? SolidRgb(FSpPr->FA_EG_FillProperties) : nullptr;
    // A colour without an alpha transform is opaque. Otherwise alpha is stored in thousandths of a
    // percent, so 50000 reads as 0.5.
    if (!rgb || rgb->FA_EG_ColorTransform.Find("alpha") < 0) return 1.0;
    return rgb->FA_EG_ColorTransform.GetAsDouble("alpha") / 100000.0;
}

void TCT_SerieShared::SetTransparency(double AValue) {
    dml::TCT_SRgbColor* rgb = FSpPr ? SolidRgb(FSpPr->FA_EG_FillProperties) : nullptr;
    // Without a solid sRGB fill there is no colour to carry the alpha and the call does nothing,
    // so the fill colour has to be set first. NaN is turned away here because std::clamp would let
    // it through.
    if (!rgb || std::isnan(AValue)) return;
    // Values outside 0 to 1 are pulled to the nearer end: 0.25 is stored as 25000, and 1.7 as
    // 100000.
    rgb->FA_EG_ColorTransform.SetAsDouble("alpha", std::clamp(AValue, 0.0, 1.0) * 100000.0);
}

std::string TCT_SerieShared::GetName() const {
    return FTx ? FTx->GetText() : std::string();
}

// A literal name replaces a name taken from a cell (else the reference would be written and the
// new name lost).
void TCT_SerieShared::SetName(std::string_view AName) {
    TCT_SerTx* tx = Create_Tx();
    // With the reference gone GetText returns FV whatever it holds, so an empty AName really gives
    // an empty name and doesn't fall back to the cell.
    tx->Free_StrRef();
    tx->FV = std::string(AName);
}

std::uint32_t TCT_AreaSer::GetColorRGB() const {
    return FEG_SerieShared.GetFillColor();
}
void TCT_AreaSer::SetColorRGB(std::uint32_t AColor) {
    FEG_SerieShared.SetFillColor(AColor);
}
std::uint32_t TCT_BarSer::GetColorRGB() const {
    return FEG_SerieShared.GetFillColor();
}
void TCT_BarSer::SetColorRGB(std::uint32_t AColor) {
    FEG_SerieShared.SetFillColor(AColor);
}
// A line series shows its colour in its stroke, so the colour goes to the line properties here,
// whereas area and bar series use the fill.
std::uint32_t TCT_LineSer::GetColorRGB() const {
    return FEG_SerieShared.GetLineColor();
}
void TCT_LineSer::SetColorRGB(std::uint32_t AColor) {
    FEG_SerieShared.SetLineColor(AColor);
}

// ---- series builders: each appends a series linked to its ranges (owned by its references) -----

TCT_AreaSer* TEG_AreaChartShared::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef) {
    return AppendValues(FSerVrkList, std::move(ARef));
}

TCT_LineSer* TEG_LineChartShared::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef,
                                           TST_MarkerStyle AMarker) {
    TCT_LineSer* ser = AppendValues(FSerVrkList, std::move(ARef));
    // The marker is set after the shared builder returns, so a line series made here has an
    // explicit symbol and doesn't depend on the default of the program that opens the file.
    ser->Create_Marker()->Create_Symbol()->FVal = AMarker;
    return ser;
}

// With AFirstIsName the range's first row names the series and the rows below are its values;
// a range of one row has no values then and is refused (nothing is added).
TCT_BarSer* TEG_BarChartShared::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef,
                                         bool AFirstIsName) {
    // Checked before the list is touched, so a refused range leaves the group as it was.
    if (AFirstIsName && ARef->GetRows() < 2)
        throw xls::EXLSError("A series named by its first row needs at least two rows");
    std::unique_ptr<xls::TXLSRelCells> name;
    if (AFirstIsName) {
        // The name row is cloned before the first row moves down, or it would pick up the first
        // value instead. For rows 1 to 5 the name refers to row 1 and the values to rows 2 to 5.
        // ARef is changed in place, which is fine as this method owns it.
        name = ARef->CloneRow(ARef->Row1());
        ARef->SetRow1(ARef->Row1() + 1);
    }
    TCT_BarSer* ser = AppendValues(FSerVrkList, std::move(ARef));
    // The name stays a reference to its cell, so a later change of that cell shows in GetName.
    if (name) ser->FEG_SerieShared.Create_Tx()->Create_StrRef()->FRCells = std::move(name);
    return ser;
}

TCT_PieSer* TEG_PieChartShared::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef) {
    return AppendValues(FSerVrkList, std::move(ARef));
}

TCT_SurfaceSer* TEG_SurfaceChartShared::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef) {
    return AppendValues(FSerVrkList, std::move(ARef));
}

TCT_RadarSer* TCT_RadarChart::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef) {
    return AppendValues(FSerVrkList, std::move(ARef));
}

TCT_PieSer* TCT_DoughnutChart::AddSerie(std::unique_ptr<xls::TXLSRelCells> ARef) {
    return FEG_PieChartShared.AddSerie(std::move(ARef));
}

// Without AXRef the series has y values only. The points are not joined (no line fill).
TCT_ScatterSer* TCT_ScatterChart::AddSerie(std::unique_ptr<xls::TXLSRelCells> AXRef,
                                           std::unique_ptr<xls::TXLSRelCells> AYRef) {
    TCT_ScatterSer* ser = FSerVrkList.Add();
    Number(ser->FEG_SerieShared, FSerVrkList.Count());
    // The null test matters: without it a series lacking x values would get an x element holding
    // an empty reference.
    if (AXRef) ser->Create_XVal()->Create_NumRef()->FRCells = std::move(AXRef);
    LinkValues(ser->Create_YVal(), std::move(AYRef));
    // This hides the joining line by creating line properties with no fill. A later SetLineColor
    // on the series replaces that and joins the points.
    ser->FEG_SerieShared.SetNoLineFill(true);
    return ser;
}

TCT_BubbleSer* TCT_BubbleChart::AddSerie(std::unique_ptr<xls::TXLSRelCells> AXRef,
                                         std::unique_ptr<xls::TXLSRelCells> AYRef,
                                         std::unique_ptr<xls::TXLSRelCells> ASzRef, bool A3D) {
    TCT_BubbleSer* ser = FSerVrkList.Add();
    Number(ser->FEG_SerieShared, FSerVrkList.Count());
    ser->Create_Bubble3D()->FVal = A3D;
    // Unlike the scatter form there is no null test on the x values, so callers pass all three
    // ranges.
    ser->Create_XVal()->Create_NumRef()->FRCells = std::move(AXRef);
    LinkValues(ser->Create_YVal(), std::move(AYRef));
    LinkValues(ser->Create_BubbleSize(), std::move(ASzRef));
    return ser;
}

// ---- axes --------------------------------------------------------------------------------------

void TEG_AxShared::Remove_MajorGridlines() {
    Free_MajorGridlines();
}

void TCT_ValAx::SetMinMax(double AMin, double AMax) {
    // Both bounds are stored as given, with no check that AMin lies below AMax.
    TCT_Scaling* scaling = FEG_AxShared.Create_Scaling();
    scaling->Create_Min()->FVal = AMin;
    scaling->Create_Max()->FVal = AMax;
}

// An empty bound is automatic (its element goes).
void TCT_ValAx::SetMinMax(std::optional<double> AMin, std::optional<double> AMax) {
    // The scaling element is created even when both bounds are empty. A call with std::nullopt for
    // either bound picks this overload, since nullopt doesn't convert to double.
    TCT_Scaling* scaling = FEG_AxShared.Create_Scaling();
    if (AMin)
        scaling->Create_Min()->FVal = *AMin;
    else
        scaling->Free_Min();
    if (AMax)
        scaling->Create_Max()->FVal = *AMax;
    else
        scaling->Free_Max();
}

void TCT_ValAx::SetMinAuto() {
    // Without a scaling element the bound is automatic already, so nothing is created here.
    if (FEG_AxShared.FScaling) FEG_AxShared.FScaling->Free_Min();
}

void TCT_ValAx::SetMaxAuto() {
    if (FEG_AxShared.FScaling) FEG_AxShared.FScaling->Free_Max();
}

// The pointer still belongs to the list. An empty list gives null, which callers have to test for.
TCT_UnsignedInt* Last(const TCT_UnsignedIntVrkList& AList) {
    return AList.Count() > 0 ? AList[AList.Count() - 1] : nullptr;
}

// ---- plot area ---------------------------------------------------------------------------------

const char* ChartItemName(int AKind) {
    // Indexed by the kind's value, so the order has to match the ck constants exactly, chart
    // groups first and the four axes last. A new kind needs its name at the same place here.
    static const char* const names[] = {
        "c:areaChart",   "c:area3DChart",  "c:lineChart",  "c:line3DChart",  "c:stockChart",
        "c:radarChart",  "c:scatterChart", "c:pieChart",   "c:pie3DChart",   "c:doughnutChart",
        "c:barChart",    "c:bar3DChart",   "c:ofPieChart", "c:surfaceChart", "c:surface3DChart",
        "c:bubbleChart", "c:valAx",        "c:catAx",      "c:dateAx",       "c:serAx"};
    return AKind >= 0 && AKind <= ckSerAx ? names[AKind] : "";
}

TEG_AxShared* AxShared(int AKind, TVRKBase* AItem) {
    // The casts are unchecked, so AKind has to be the kind AItem was stored under. Chart groups
    // give null, which lets NewAxisId call this on every item of the plot area.
    switch (AKind) {
    case ckValAx:
        return &static_cast<TCT_ValAx*>(AItem)->FEG_AxShared;
    case ckCatAx:
        return &static_cast<TCT_CatAx*>(AItem)->FEG_AxShared;
    case ckDateAx:
        return &static_cast<TCT_DateAx*>(AItem)->FEG_AxShared;
    case ckSerAx:
        return &static_cast<TCT_SerAx*>(AItem)->FEG_AxShared;
    default:
        return nullptr;
    }
}

namespace {

template <class T> T* FirstOf(const TVrkMixedList& AItems, int AKind) {
    // Items are searched in list order, so where a plot area holds several groups of one kind the
    // first is returned and the others have to be reached through the list.
    for (const auto& item : AItems)
        if (item.Kind == AKind) return static_cast<T*>(item.Object.get());
    return nullptr;
}

void RemoveKind(TVrkMixedList& AItems, int AKind) {
    // Runs from the end because a deletion shifts the items after it; going forwards would skip
    // the neighbour of each deleted item.
    for (int i = AItems.Count() - 1; i >= 0; --i)
        if (AItems[i].Kind == AKind) AItems.Delete(i);
}

} // namespace

const TCT_UnsignedIntVrkList* AxIds(int AKind, TVRKBase* AItem) {
    switch (AKind) {
// Builds the enum constant and the class from one name, so a case can't pair a kind with the wrong
// cast. The pie, doughnut and of-pie groups are left out because they have no axes, and they end
// in the null of the default branch.
#define ZV_CHART_AXIDS(Kind)                                                                       \
    case ck##Kind:                                                                                 \
        return &static_cast<TCT_##Kind*>(AItem)->FAxIdVrkList;
        ZV_CHART_AXIDS(AreaChart)
        ZV_CHART_AXIDS(Area3DChart)
        ZV_CHART_AXIDS(LineChart)
        ZV_CHART_AXIDS(Line3DChart)
        ZV_CHART_AXIDS(StockChart)
        ZV_CHART_AXIDS(RadarChart)
        ZV_CHART_AXIDS(ScatterChart)
        ZV_CHART_AXIDS(BarChart)
        ZV_CHART_AXIDS(Bar3DChart)
        ZV_CHART_AXIDS(SurfaceChart)
        ZV_CHART_AXIDS(Surface3DChart)
        ZV_CHART_AXIDS(BubbleChart)
#undef ZV_CHART_AXIDS
    default:
        return nullptr;
    }
}

namespace {

template <class TSer>
void ViewCatVal(std::vector<TChartSeriesView>& AOut, const TVRKBaseObjectList<TSer>& AList) {
    // The view holds plain pointers into the series, so it is valid only as long as the group
    // keeps them. The category and value pointers are null where the series has no such element.
    for (const auto& ser : AList)
        AOut.push_back({&ser->FEG_SerieShared, ser->FCat.get(), ser->FVal.get()});
}

template <class TSer>
void ViewXY(std::vector<TChartSeriesView>& AOut, const TVRKBaseObjectList<TSer>& AList) {
    for (const auto& ser : AList) {
        TChartSeriesView v{&ser->FEG_SerieShared};
        v.XVal = ser->FXVal.get();
        v.YVal = ser->FYVal.get();
        // Has to be decided at compile time: the template is also built for scatter series, and
        // the plain assignment would need an FBubbleSize member there too.
        if constexpr (std::is_same_v<TSer, TCT_BubbleSer>) v.BubbleSize = ser->FBubbleSize.get();
        AOut.push_back(v);
    }
}

} // namespace

std::vector<TChartSeriesView> SeriesOf(int AKind, TVRKBase* AGroup) {
    std::vector<TChartSeriesView> out;
    switch (AKind) {
// For the groups that keep their series in a part shared with their sibling kinds, such as bar and
// 3-D bar. Stock and radar groups hold the list themselves and are handled below.
#define ZV_CHART_SHARED(Kind, Group)                                                               \
    case ck##Kind:                                                                                 \
        ViewCatVal(out, static_cast<TCT_##Kind*>(AGroup)->FEG_##Group.FSerVrkList);                \
        break;
        ZV_CHART_SHARED(AreaChart, AreaChartShared)
        ZV_CHART_SHARED(Area3DChart, AreaChartShared)
        ZV_CHART_SHARED(LineChart, LineChartShared)
        ZV_CHART_SHARED(Line3DChart, LineChartShared)
        ZV_CHART_SHARED(PieChart, PieChartShared)
        ZV_CHART_SHARED(Pie3DChart, PieChartShared)
        ZV_CHART_SHARED(DoughnutChart, PieChartShared)
        ZV_CHART_SHARED(OfPieChart, PieChartShared)
        ZV_CHART_SHARED(BarChart, BarChartShared)
        ZV_CHART_SHARED(Bar3DChart, BarChartShared)
        ZV_CHART_SHARED(SurfaceChart, SurfaceChartShared)
        ZV_CHART_SHARED(Surface3DChart, SurfaceChartShared)
#undef ZV_CHART_SHARED
    case ckStockChart:
        ViewCatVal(out, static_cast<TCT_StockChart*>(AGroup)->FSerVrkList);
        break;
    case ckRadarChart:
        ViewCatVal(out, static_cast<TCT_RadarChart*>(AGroup)->FSerVrkList);
        break;
    case ckScatterChart:
        ViewXY(out, static_cast<TCT_ScatterChart*>(AGroup)->FSerVrkList);
        break;
    case ckBubbleChart:
        ViewXY(out, static_cast<TCT_BubbleChart*>(AGroup)->FSerVrkList);
        break;
    // An axis kind has no series, so the result is an empty list and not an error; callers can
    // pass any item of the plot area.
    default:
        break;
    }
    return out;
}

namespace {

// A new axis as an axis list's constructor would leave it, with the given id.
void InitAxis(TEG_AxShared& AShared, std::uint32_t AId) {
    // The crossing axis is created without an id, because its partner may not exist yet. Whoever
    // makes the pair has to set each CrossAx to the other axis's id afterwards.
    AShared.Create_AxId()->FVal = AId;
    AShared.Create_Scaling()->Create_Orientation();
    AShared.Create_AxPos();
    AShared.Create_TickLblPos();
    AShared.Create_CrossAx();
}

} // namespace

// Create_ first deletes the groups of its kind, so pointers got earlier from Get or Create_ for
// that kind are dead afterwards. Add_ is the way to keep several groups of one kind side by side.
#define ZV_CHART_KIND(Kind)                                                                        \
    TCT_##Kind* TCT_PlotArea::Create_##Kind() {                                                    \
        RemoveKind(FItems, ck##Kind);                                                              \
        return Add_##Kind();                                                                       \
    }                                                                                              \
    TCT_##Kind* TCT_PlotArea::Get##Kind() const {                                                  \
        return FirstOf<TCT_##Kind>(FItems, ck##Kind);                                              \
    }
ZV_CHART_KIND(AreaChart)
ZV_CHART_KIND(Area3DChart)
ZV_CHART_KIND(LineChart)
ZV_CHART_KIND(Line3DChart)
ZV_CHART_KIND(StockChart)
ZV_CHART_KIND(RadarChart)
ZV_CHART_KIND(ScatterChart)
ZV_CHART_KIND(PieChart)
ZV_CHART_KIND(Pie3DChart)
ZV_CHART_KIND(DoughnutChart)
ZV_CHART_KIND(BarChart)
ZV_CHART_KIND(Bar3DChart)
ZV_CHART_KIND(OfPieChart)
ZV_CHART_KIND(SurfaceChart)
ZV_CHART_KIND(Surface3DChart)
ZV_CHART_KIND(BubbleChart)
#undef ZV_CHART_KIND

// One above every axis id of the chart (axes and the groups' axis ids), at least 1001: ids
// depend on this chart only, never on what else the process read or built.
std::uint32_t TCT_PlotArea::NewAxisId() const {
    std::uint32_t top = 1000;
    auto see = [&top](const TCT_UnsignedInt* AId) {
        // The highest 32-bit value is passed over because top + 1 would wrap to 0. With ids 1001
        // and 5000 in use the result is 5001, and with ids below 1000 or none at all it is 1001.
        if (AId && AId->FVal && *AId->FVal < 0xFFFFFFFFu) top = std::max(top, *AId->FVal);
    };
    for (const auto& item : FItems) {
        if (TEG_AxShared* ax = AxShared(item.Kind, item.Object.get())) see(ax->FAxId.get());
        // Ids named by a group count even if no axis has them, or a new axis could get such an id
        // and be tied to that group by accident.
        if (const TCT_UnsignedIntVrkList* ids = AxIds(item.Kind, item.Object.get()))
            for (const auto& id : *ids)
                see(id.get());
    }
    return top + 1;
}

// The id is worked out afresh from the items at each call, so the first two axes of an empty plot
// area get 1001 and 1002.
#define ZV_CHART_AXIS(Kind)                                                                        \
    TCT_##Kind* TCT_PlotArea::New##Kind() {                                                        \
        std::uint32_t id = NewAxisId();                                                            \
        TCT_##Kind* ax = Add_##Kind();                                                             \
        InitAxis(ax->FEG_AxShared, id);                                                            \
        return ax;                                                                                 \
    }
ZV_CHART_AXIS(ValAx)
ZV_CHART_AXIS(CatAx)
ZV_CHART_AXIS(DateAx)
ZV_CHART_AXIS(SerAx)
#undef ZV_CHART_AXIS

// ---- chart and chart space ---------------------------------------------------------------------

TCT_PlotArea* TCT_Chart::CreateDefault() {
    // With this flag true, cells in hidden rows and columns are left out of the plot.
    Create_PlotVisOnly()->FVal = true;
    return Create_PlotArea();
}

TCT_Layout* TCT_Chart::CreateDefaultLegend() {
    TCT_Legend* legend = Create_Legend();
    legend->Create_LegendPos()->FVal = stlpR;
    // The layout is returned without a manual position, so the legend is placed automatically at
    // the right until the caller fills it in.
    return legend->Create_Layout();
}

// Adds the text as one more paragraph of the title's rich text.
void TCT_Chart::CreateDefaultTitle(std::string_view AText) {
    dml::TCT_TextBody* rich = Create_Title()->Create_Tx()->Create_Rich();
    dml::TCT_TextParagraph* para = rich->Create_Paras()->Add();
    para->FA_EG_TextRuns.Add()->Create_R()->FA_T = std::string(AText);
}

void TCT_Chart::AddTitle(std::string_view ATitle) {
    // The old title goes as a whole, so neither its paragraphs nor a cell reference survives
    // beside the new text. CreateDefaultTitle, in contrast, adds to what is there.
    RemoveTitle();
    Create_Title()->Create_Tx()->Create_Rich()->SetPlainText(ATitle);
}

void TCT_Chart::AddTitleRef(std::string_view ARef) {
    RemoveTitle();
    // The new reference has a text but no range, so WriteF writes ARef just as given and it has to
    // be a valid formula already.
    Create_Title()->Create_Tx()->Create_StrRef()->SetF(ARef);
}

void TCT_Chart::RemoveTitle() {
    Free_Title();
}

void TCT_Chart::RemoveLegend() {
    Free_Legend();
}

TCT_Chart* TCT_ChartSpace::CreateDefault() {
    // Makes the chart alone. Its plot area comes from calling CreateDefault on the chart returned.
    return Create_Chart();
}

TVRKDocBase* TCT_ChartSpace::AddDrawing(std::unique_ptr<TVRKDocBase> ADrawing) {
    // Takes ownership and destroys a drawing held before, so a pointer from an earlier call is no
    // longer valid. The pointer returned is for use, not for deletion.
    FDrawing = std::move(ADrawing);
    return FDrawing.get();
}

// ---- layout and legend -------------------------------------------------------------------------

// The manual layout's place where it gives one, else the place given.
void TCT_Layout::Prepare(double AX, double AY, double AW, double AH) {
    auto pick = [](const std::unique_ptr<TCT_Double>& AValue, double ADefault) {
        // Falls back both when the element is missing and when it has no value. The four numbers
        // are picked one by one: a manual layout with just x = 0.1 over the place (0.2, 0.3, 0.5,
        // 0.4) gives (0.1, 0.3, 0.5, 0.4).
        return AValue && AValue->FVal ? *AValue->FVal : ADefault;
    };
    const TCT_ManualLayout* m = FManualLayout.get();
    FX = m ? pick(m->FX, AX) : AX;
    FY = m ? pick(m->FY, AY) : AY;
    FW = m ? pick(m->FW, AW) : AW;
    FH = m ? pick(m->FH, AH) : AH;
}

TCT_LegendEntry* TCT_Legend::FindIdx(std::uint32_t AIndex) const {
    for (const auto& entry : FLegendEntryVrkList)
        if (entry->FIdx && entry->FIdx->FVal == AIndex) return entry.get();
    return nullptr;
}

} // namespace chart
