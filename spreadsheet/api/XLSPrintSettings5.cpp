// The worksheet's print settings over the data worksheet's print records and its built-in print
// names.
#include "spreadsheet/api/XLSPrintSettings5.h"

#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <string_view>

namespace xls {

namespace {

// "$A$1:$D$20", "$A:$B" or "$1:$3" (dollars optional) into corners; whole columns span every
// row, whole rows every column. False when the text is none of them.
bool ParseArea(std::string_view S, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
    // Full cell references are tried first; only a text that fails here is read as whole columns
    // or rows. The outputs may be partly written when the result is false, so callers pass scratch
    // variables.
    if (AreaStrToColRow(S, ACol1, ARow1, ACol2, ARow2)) return true;
    const std::size_t colon = S.find(':');
    if (colon == std::string_view::npos) return false;
    auto bare = [](std::string_view P) {
        std::string s;
        for (char c : P)
            if (c != '$') s += c;
        return s;
    };
    const std::string a = bare(S.substr(0, colon)), b = bare(S.substr(colon + 1));
    // "$A:$B" becomes "A" and "B", giving columns 0 to 1 and rows 0 to XLS_MAXROW. Both ends must
    // be columns; a column number left by a half match is overwritten by the row case below.
    if (ColStrToCol(a, ACol1) && ColStrToCol(b, ACol2)) {
        ARow1 = 0;
        ARow2 = XLS_MAXROW;
        return true;
    }
    if (RowStrToRow(a, ARow1) && RowStrToRow(b, ARow2)) {
        ACol1 = 0;
        ACol2 = XLS_MAXCOL;
        return true;
    }
    return false;
}

// One row of the paper table. PaperSizeDim scans it from the start, so the rows need no order, but
// each code should appear once because the first match wins.
struct TPaperDim {
    int Code;
    double Width, Height;
};
// Centimetres by paper code.
constexpr TPaperDim kPaperDims[] = {
    {1, 21.6, 27.9},  {2, 21.6, 27.9},  {3, 27.9, 43.2},  {4, 27.9, 43.2},  {5, 21.6, 35.6},
    {6, 14, 21.6},    {7, 18.4, 26.7},  {8, 29.7, 42},    {67, 29.7, 42},   {9, 21, 29.7},
    {10, 21, 29.7},   {55, 21, 29.7},   {11, 14.8, 21},   {61, 14.8, 21},   {12, 25, 35.4},
    {13, 18.2, 25.7}, {62, 18.2, 25.7}, {15, 21.5, 27.5}, {27, 11, 22},     {28, 16.2, 22.9},
    {29, 32.4, 45.8}, {30, 22.9, 32.4}, {31, 11.4, 16.2}, {32, 11.4, 22.9}, {33, 25, 35.3},
    {42, 25, 35.3},   {34, 17.6, 25},   {35, 17.6, 12.5}, {36, 11, 23},     {43, 10, 14.8},
    {47, 22, 22},     {57, 22.7, 35.6}, {58, 30.5, 48.7}, {60, 21, 33},     {63, 32.2, 44.5},
    {68, 32.2, 44.5}, {64, 17.4, 23.5}, {65, 20.1, 27.6}, {66, 42, 59.4},
};

// 'name'! with the name's apostrophes doubled ('Bob''s'!), so the text reads back as a
// reference to the sheet.
std::string SheetPrefix(const std::string& AName) {
    // The quotes are written for every name, so names with spaces or punctuation need no separate
    // test.
    std::string s = "'";
    for (char c : AName) {
        if (c == '\'') s += '\'';
        s += c;
    }
    return s + "'!";
}

} // namespace

// A row break spans columns and a column break spans rows, hence the crossed limits. The header,
// footer and break members point into the sheet's own records, so the sheet must outlive this
// object.
TXLSPrintSettings::TXLSPrintSettings(TXc12DataWorksheet* ASheet, TXc12DefinedNames* ANames,
                                     int32_t ASheetIndex)
    : FSheet(ASheet), FNames(ANames), FSheetIndex(ASheetIndex),
      FHeaderFooter(&ASheet->HeaderFooter()), FHorizPagebreaks(&ASheet->RowBreaks(), XLS_MAXCOL),
      FVertPagebreaks(&ASheet->ColBreaks(), XLS_MAXROW) {}

TXLSPrintSettings::~TXLSPrintSettings() = default;

TXc12PageSetup& TXLSPrintSettings::PageSetup() const {
    return FSheet->PageSetup();
}

TXc12PageMargins& TXLSPrintSettings::Margins() const {
    return FSheet->PageMargins();
}

double TXLSPrintSettings::MarginCm(double TXc12PageMargins::*AMargin) const {
    // 2.54 centimetres make an inch: a stored 0.75 reads as 1.905. The member pointer lets one
    // conversion serve every margin.
    return Margins().*AMargin * 2.54;
}

void TXLSPrintSettings::SetMarginCm(double TXc12PageMargins::*AMargin, double AValue) {
    Margins().*AMargin = AValue / 2.54;
}

TXc12DefinedName* TXLSPrintSettings::FindName(TXc12BuiltInName AKind) const {
    // The name is looked up by sheet position, so FSheetIndex must follow the sheet when it moves,
    // or another sheet's print names would be read and changed.
    return FNames->FindBuiltIn(AKind, FSheetIndex);
}

void TXLSPrintSettings::SetName(TXc12BuiltInName AKind, const std::string& AContent) {
    TXc12DefinedName* n = FindName(AKind);
    // An existing name is reused, so setting an area twice does not add a second name for the
    // sheet.
    if (!n) n = FNames->Add(AKind, FSheetIndex);
    n->Ptgs.clear(); // compiled again from the text
    // With the old class left in place, NameArea would go on returning the previous area instead
    // of reading the new text.
    n->SimpleName = xsntNone;
    n->SetContent(AContent);
}

void TXLSPrintSettings::PrintArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // Both corners are always written: PrintArea(0, 0, 3, 19) on Sheet1 stores
    // 'Sheet1'!$A$1:$D$20, and a single cell becomes $A$1:$A$1.
    SetName(bnPrintArea, SheetPrefix(FSheet->Name) + ColRowToRefStr(ACol1, ARow1, true, true) +
                             ":" + ColRowToRefStr(ACol2, ARow2, true, true));
}

bool TXLSPrintSettings::NameArea(TXc12BuiltInName AKind, int32_t& ACol1, int32_t& ARow1,
                                 int32_t& ACol2, int32_t& ARow2) const {
    const TXc12DefinedName* n = FindName(AKind);
    if (!n) return false;
    // A name already compiled to an area gives its corners directly; otherwise they are parsed
    // from the text, as after SetName.
    if (n->SimpleName == xsntArea) {
        ACol1 = n->Col1(), ARow1 = n->Row1(), ACol2 = n->Col2(), ARow2 = n->Row2();
        return true;
    }
    const std::string text = n->GetContent();
    if (text.find(',') != std::string::npos) return false; // rows and columns both
    // The last '!' is the separator, because a quoted sheet name may itself contain one while the
    // reference after it does not.
    const std::size_t bang = text.rfind('!');
    const std::string_view area = bang == std::string::npos
                                      ? std::string_view(text)
                                      : std::string_view(text).substr(bang + 1);
    // Parsing into locals keeps the caller's arguments untouched when the text turns out not to be
    // an area.
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ParseArea(area, c1, r1, c2, r2)) return false;
    ACol1 = c1, ARow1 = r1, ACol2 = c2, ARow2 = r2;
    return true;
}

bool TXLSPrintSettings::GetPrintArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                     int32_t& ARow2) const {
    return NameArea(bnPrintArea, ACol1, ARow1, ACol2, ARow2);
}

void TXLSPrintSettings::ClearPrintArea() {
    FNames->Delete(bnPrintArea, FSheetIndex);
}

void TXLSPrintSettings::PrintTitles(int32_t ACol1, int32_t ACol2, int32_t ARow1, int32_t ARow2) {
    const bool cols = ACol1 >= 0 && ACol2 >= 0, rows = ARow1 >= 0 && ARow2 >= 0;
    if (!cols && !rows) {
        ClearPrintTitles();
        return;
    }
    // Columns come first and each part carries its own sheet prefix: PrintTitles(0, 1, 0, 2) on
    // Sheet1 stores 'Sheet1'!$A:$B,'Sheet1'!$1:$3. GetPrintTitles returns false for such a pair,
    // as it reports one area only.
    const std::string sheet = SheetPrefix(FSheet->Name);
    std::string text;
    if (cols) text = sheet + ColsToRefStr(ACol1, ACol2, true);
    if (rows) text += (cols ? "," : "") + sheet + RowsToRefStr(ARow1, ARow2, true);
    SetName(bnPrintTitles, text);
}

bool TXLSPrintSettings::GetPrintTitles(int32_t& ACol1, int32_t& ACol2, int32_t& ARow1,
                                       int32_t& ARow2) const {
    // The argument order changes here: titles are passed as a column pair and a row pair, while
    // NameArea takes two corners.
    return NameArea(bnPrintTitles, ACol1, ARow1, ACol2, ARow2);
}

bool TXLSPrintSettings::GetPrintTitlesRows(int32_t& ARow1, int32_t& ARow2) const {
    int32_t c1 = 0, c2 = 0;
    // Column titles such as $A:$B reach XLS_MAXROW, which is how they are told from row titles;
    // $1:$3 ends at row 2 and passes. The row arguments may already be overwritten when this
    // returns false.
    return GetPrintTitles(c1, c2, ARow1, ARow2) && ARow2 < XLS_MAXROW;
}

bool TXLSPrintSettings::GetPrintTitlesCols(int32_t& ACol1, int32_t& ACol2) const {
    int32_t r1 = 0, r2 = 0;
    // The mirror test: row titles reach XLS_MAXCOL and are turned down here.
    return GetPrintTitles(ACol1, ACol2, r1, r2) && ACol2 < XLS_MAXCOL;
}

void TXLSPrintSettings::ClearPrintTitles() {
    FNames->Delete(bnPrintTitles, FSheetIndex);
}

void TXLSPrintSettings::Clear() {
    FSheet->PageSetup().Clear();
    FHeaderFooter.Clear();
    FSheet->PageMargins().Clear();
    // Page break items handed out earlier are views into these lists and must not be used after
    // this.
    FSheet->ColBreaks().Clear();
    FSheet->RowBreaks().Clear();
    FSheet->PrintOptions().Clear();
    ClearPrintArea();
    ClearPrintTitles();
}

TPrintSetupOptions TXLSPrintSettings::Options() const {
    const TXc12PageSetup& s = FSheet->PageSetup();
    const TXc12PrintOptions& p = FSheet->PrintOptions();
    // Each option is one bit: portrait with gridlines is 1 << 1 plus 1 << 6, or 66. Only comments
    // printed as displayed set psoNotes; another comment mode reads as off.
    TPrintSetupOptions o = 0;
    auto put = [&o](TPrintSetupOption AOption, bool AOn) {
        if (AOn) o |= 1u << AOption;
    };
    put(psoPortrait, s.Orientation == x12oPortrait);
    put(psoNoColor, s.BlackAndWhite);
    put(psoDraftQuality, s.Draft);
    put(psoNotes, s.CellComments == x12ccAsDisplayed);
    put(psoRowColHeading, p.Headings);
    put(psoGridlines, p.GridLines);
    put(psoHorizCenter, p.HorizontalCentered);
    put(psoVertCenter, p.VerticalCentered);
    return o;
}

void TXLSPrintSettings::SetOptions(TPrintSetupOptions AValue) {
    // The value replaces the whole set, so an option left out is switched off, and 0 gives
    // landscape with the rest off. To change one option, start from Options().
    auto has = [AValue](TPrintSetupOption AOption) { return (AValue & (1u << AOption)) != 0; };
    TXc12PageSetup& s = FSheet->PageSetup();
    TXc12PrintOptions& p = FSheet->PrintOptions();
    s.Orientation = has(psoPortrait) ? x12oPortrait : x12oLandscape;
    s.BlackAndWhite = has(psoNoColor);
    s.Draft = has(psoDraftQuality);
    s.CellComments = has(psoNotes) ? x12ccAsDisplayed : x12ccNone;
    p.Headings = has(psoRowColHeading);
    p.GridLines = has(psoGridlines);
    p.HorizontalCentered = has(psoHorizCenter);
    p.VerticalCentered = has(psoVertCenter);
}

std::pair<double, double> TXLSPrintSettings::PaperSizeDim() const {
    // Only the low 8 bits select the paper, so 0x109 is looked up as 9 and gives 21 x 29.7.
    // Orientation is not consulted: landscape sheets get the same width and height.
    const int code = FSheet->PageSetup().PaperSize & 0xFF;
    for (const TPaperDim& d : kPaperDims)
        if (d.Code == code) return {d.Width, d.Height};
    // Callers should test for 0 before dividing by either dimension.
    return {0, 0};
}

} // namespace xls
