// Conditional formats: the rule accessor, the format with its evaluator and the sheet's list.
#include "spreadsheet/api/XLSCondFormat5.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace xls {

// A cell's value as the rules see it; a formula cell counts as its cached result.
struct TXLSConditionalFormat::TCellValue {
    // cvNone stands for no stored cell, or a formula that was not there to evaluate; cvBlank for a
    // cell that exists without a value. IsEmpty joins the two for the rules, while CellIs tells
    // them apart for its bounds.
    enum TKind : std::uint8_t { cvNone, cvBlank, cvNumber, cvText, cvBoolean, cvError };
    TKind Kind = cvNone;
    double Number = 0;
    std::string Text;
    bool Boolean = false;
    TXc12CellError Error = errUnknown;
    bool IsNumber() const { return Kind == cvNumber; }
    bool IsEmpty() const { return Kind == cvNone || Kind == cvBlank; }
};

namespace {

using TCellValue = TXLSConditionalFormat::TCellValue;

// A value of the duplicates test: its kind with the number, the error code or the text folded
// to lower case (texts compare without case, Booleans by their number).
struct TDupKey {
    // The kind is part of the key, so the number 1 and TRUE are different values even though both
    // carry 1.0 in Number.
    std::uint8_t Kind;
    double Number;
    std::string Text;
    bool operator==(const TDupKey&) const = default;
};
struct TDupHash {
    // Has to mix the same three members that operator== compares, so that equal keys get equal
    // hashes.
    std::size_t operator()(const TDupKey& K) const {
        std::size_t h = std::hash<std::string>()(K.Text);
        return h ^ (std::hash<double>()(K.Number) + 0x9e3779b97f4a7c15ULL + (h << 6) + K.Kind);
    }
};

// Prepare and ExecuteRule both build their keys here, so a cell is looked up under the key it was
// counted with. Both test for an empty value first; an empty one would fall to the default branch
// and get a key of its own.
TDupKey DupKey(const TCellValue& V) {
    switch (V.Kind) {
    case TCellValue::cvText:
        return {V.Kind, 0, rtl::LowerCase(V.Text)};
    case TCellValue::cvBoolean:
        return {V.Kind, V.Boolean ? 1.0 : 0.0, {}};
    case TCellValue::cvError:
        return {V.Kind, double(V.Error), {}};
    default: // a number; 0 and -0 are one value
        return {V.Kind, V.Number == 0 ? 0.0 : V.Number, {}};
    }
}

// PERCENTILE of sorted values: linear interpolation at rank p × (n − 1); p within 0..1.
double Percentile(const std::vector<double>& ASorted, double AP) {
    if (ASorted.empty()) return 0;
    // Example: for 10, 20, 40, 80 and p = 0.5 the rank is 0.5 × 3 = 1.5, so the result lies
    // halfway between 20 and 40, which is 30.
    const double rank = std::clamp(AP, 0.0, 1.0) * double(ASorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(rank));
    // At p = 1 the rank is the last index, and lo + 1 would point past the end; the limit makes hi
    // equal lo there and the interpolation adds nothing.
    const std::size_t hi = std::min(lo + 1, ASorted.size() - 1);
    return ASorted[lo] + (rank - double(lo)) * (ASorted[hi] - ASorted[lo]);
}

// The channel a + f × (b − a) rounded, halves to even.
uint32_t MixChannel(uint32_t a, uint32_t b, double f) {
    // The channels become doubles before the subtraction, because b − a in unsigned arithmetic
    // would wrap when b is the smaller. From 255 to 0 at f = 0.5 the value 127.5 rounds to 128.
    const double v = std::nearbyint(double(a) + f * (double(b) - double(a)));
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
}

// Blends the three 8-bit channels separately so that none carries into its neighbour: FF0000 and
// 0000FF at 0.5 give 800080. Bits above the lower 24 are dropped.
uint32_t MixColor(uint32_t a, uint32_t b, double f) {
    uint32_t r = 0;
    for (int shift : {16, 8, 0})
        r |= MixChannel((a >> shift) & 0xFF, (b >> shift) & 0xFF, f) << shift;
    return r;
}

// Comparison rank of a value's kind as formulas order them: numbers < texts < Booleans.
int KindRank(const TCellValue& V) {
    // Errors share rank 0 with numbers, so they have to be sorted out before a comparison; CellIs
    // does that for the cell and for both bounds.
    switch (V.Kind) {
    case TCellValue::cvText:
        return 1;
    case TCellValue::cvBoolean:
        return 2;
    default:
        return 0;
    }
}

// -1, 0 or 1 as formulas compare A with B; an empty cell is 0, "" or FALSE as B needs.
int CompareValues(TCellValue A, const TCellValue& B) {
    // A is taken by value because its kind is rewritten here. Number, Text and Boolean of an empty
    // value still hold their defaults, so changing the kind is enough to make it 0, "" or FALSE.
    if (A.IsEmpty()) {
        A.Kind = B.Kind == TCellValue::cvText      ? TCellValue::cvText
                 : B.Kind == TCellValue::cvBoolean ? TCellValue::cvBoolean
                                                   : TCellValue::cvNumber;
    }
    TCellValue b = B;
    // An empty B counts as the number 0 whatever A is; with both sides empty, 0 meets 0 and they
    // are equal.
    if (b.IsEmpty()) b.Kind = TCellValue::cvNumber;
    const int ka = KindRank(A), kb = KindRank(b);
    // Different kinds are ordered by rank alone, without conversion: the text "5" is greater than
    // the number 100, and FALSE is greater than any text.
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 1) {
        const int c = rtl::CompareText(A.Text, b.Text);
        return (c > 0) - (c < 0);
    }
    const double x = ka == 2 ? double(A.Boolean) : A.Number;
    const double y = ka == 2 ? double(b.Boolean) : b.Number;
    return (x > y) - (x < y);
}

bool ContainsNoCase(const std::string& AText, const std::string& APart) {
    // An empty part is found at position 0, so it is contained in every text.
    return rtl::LowerCase(AText).find(rtl::LowerCase(APart)) != std::string::npos;
}

// Whether the serial date ADate lies in the period, counted from today.
bool InTimePeriod(double ADate, std::uint8_t APeriod) {
    const double today = rtl::Date();
    // Drops the time of day, so that 18:00 today still equals today in the comparisons below.
    const double day = std::floor(ADate);
    int y, m, d, ty, tm, td;
    rtl::DecodeDate(day, y, m, d);
    rtl::DecodeDate(today, ty, tm, td);
    // Counting months from year 0 carries the turn of the year: January 2024 against December 2023
    // gives 24289 − 24288 = 1, next month.
    const int months = (y * 12 + m) - (ty * 12 + tm);
    const double weekStart = today - (rtl::DayOfWeek(today) - 1); // Sunday
    // floor, not truncation, keeps the days before this week apart from it: the Saturday before
    // weekStart gives −1/7, which floors to −1 (last week), where truncation would give 0 (this
    // week).
    const double weeks = std::floor((day - weekStart) / 7);
    switch (APeriod) {
    case x12tpToday:
        return day == today;
    case x12tpYesterday:
        return day == today - 1;
    case x12tpTomorrow:
        return day == today + 1;
    case x12tpLast7Days:
        // Today and the six days before it; future dates are out.
        return day > today - 7 && day <= today;
    case x12tpThisMonth:
        return months == 0;
    case x12tpLastMonth:
        return months == -1;
    case x12tpNextMonth:
        return months == 1;
    case x12tpThisWeek:
        return weeks == 0;
    case x12tpLastWeek:
        return weeks == -1;
    case x12tpNextWeek:
        return weeks == 1;
    default:
        return false;
    }
}

} // namespace

// What BeginExecute gathers for one rule over the current area.
struct TXLSConditionalFormat::TRuleWork {
    // Filled for colour scales, data bars, icon sets, top/bottom and average rules only.
    // Percentile and the top/bottom test index into it by rank and rely on the ascending order.
    std::vector<double> Sorted; // the area's numbers, ascending
    double Min = 0, Max = 0, Average = 0, StdDev = 0;
    // Filled for the unique and duplicate rules only; empty cells are not counted.
    std::unordered_map<TDupKey, int32_t, TDupHash> Counts; // duplicates: value -> cells
};

// ---- The format -----------------------------------------------------------------------------

TXLSConditionalFormat::TXLSConditionalFormat(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas) {}

// Defined here because destroying FWork needs the complete TRuleWork, which this file defines.
TXLSConditionalFormat::~TXLSConditionalFormat() = default;

bool TXLSConditionalFormat::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    return SQRef.AreaInAreas(ACol1, ARow1, ACol2, ARow2);
}
// This and the following range methods change the areas in SQRef only; the rules and their
// compiled tokens are left as they are.
void TXLSConditionalFormat::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 int32_t ADeltaCol, int32_t ADeltaRow) {
    SQRef.Copy(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}
void TXLSConditionalFormat::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    SQRef.Delete(ACol1, ARow1, ACol2, ARow2);
}
void TXLSConditionalFormat::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    SQRef.Include(ACol1, ARow1, ACol2, ARow2);
}
void TXLSConditionalFormat::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
    SQRef.Move(ADeltaCol, ADeltaRow);
}
void TXLSConditionalFormat::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 int32_t ADeltaCol, int32_t ADeltaRow) {
    SQRef.Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

// The accessor wraps a pointer to the stored rule, so changes made through it reach the format
// itself.
TXLSCFRule TXLSConditionalFormat::Rule(int32_t AIndex) const {
    return TXLSCFRule(FManager, &CfRules[AIndex]);
}

// The new rule gets a priority number above all those in the sheet's list, so it ranks after the
// existing rules: with 1, 2 and 5 in use it gets 6. The number is worked out before the rule is
// added. Without a sheet, or with a list of another class, it stays 1.
TXLSCFRule TXLSConditionalFormat::AddRule(TXc12CfType AType) {
    int32_t priority = 1;
    if (FXc12Sheet) {
        if (auto* list =
                dynamic_cast<TXLSConditionalFormats*>(&FXc12Sheet->ConditionalFormatting()))
            priority = list->NextPriority();
    }
    TXc12CfRule* r = CfRules.Add();
    r->Type_ = AType;
    r->Priority = priority;
    return TXLSCFRule(FManager, r);
}

// Each call adds a new differential style to the workbook's style sheet and points the rule to it.
// A font style of 0 or an unassigned fill colour leaves that part out, so the cell's own font or
// fill is not overridden by it.
TXc12DXF* TXLSConditionalFormat::SetStyle(TXc12CfRule& ARule, TXc12FontStyles AFontStyle,
                                          const TXc12Color& AFill) {
    TXc12DXF* dxf = FManager->StyleSheet().DXFs().Add();
    if (AFontStyle != 0) dxf->AddFont()->Style = AFontStyle;
    if (AFill.ColorType != exctUnassigned) {
        TXc12Fill* fill = dxf->AddFill();
        fill->PatternType = efpSolid;
        // In a differential style the colour of a solid fill is held as the background colour,
        // unlike the fill of an ordinary cell format, which uses the foreground.
        fill->BgColor = AFill;
    }
    ARule.DXF = dxf;
    return dxf;
}

// ---- Preparing an area ----------------------------------------------------------------------

TXLSConditionalFormat::TCellValue TXLSConditionalFormat::CellValue(int32_t ACol,
                                                                   int32_t ARow) const {
    TCellValue v;
    const TXLSCellMMU& cells = FXc12Sheet->Cells();
    TXLSCellItem c;
    // Without a stored cell the kind stays cvNone, which IsEmpty treats like a blank cell.
    if (!cells.FindCell(ACol, ARow, c)) return v;
    switch (cells.CellType(c)) {
    case xctBlank:
        v.Kind = TCellValue::cvBlank;
        break;
    case xctBoolean:
        v.Kind = TCellValue::cvBoolean;
        v.Boolean = cells.GetBoolean(c);
        break;
    case xctBooleanFormula:
        v.Kind = TCellValue::cvBoolean;
        v.Boolean = cells.GetFormulaValBoolean(c);
        break;
    case xctError:
        v.Kind = TCellValue::cvError;
        v.Error = cells.GetError(c);
        break;
    case xctErrorFormula:
        v.Kind = TCellValue::cvError;
        v.Error = cells.GetFormulaValError(c);
        break;
    case xctString:
        v.Kind = TCellValue::cvText;
        v.Text = cells.GetString(c);
        break;
    case xctStringFormula:
        v.Kind = TCellValue::cvText;
        v.Text = cells.GetFormulaValString(c);
        break;
    case xctFloat:
        v.Kind = TCellValue::cvNumber;
        v.Number = cells.GetFloat(c);
        break;
    case xctFloatFormula:
        v.Kind = TCellValue::cvNumber;
        v.Number = cells.GetFormulaValFloat(c);
        break;
    // A cell type not listed above also leaves the value at cvNone, so the rules see it as empty.
    default:
        break;
    }
    return v;
}

// The tokens of a rule's formula text for the sheet, into ABytes; 0 when the text does not
// compile (such a formula never holds; the error manager hears why).
int32_t TXLSConditionalFormat::Encode(const std::string& AText,
                                      std::unique_ptr<std::uint8_t[]>& ABytes) {
    TXLSPtgBytes ptgs;
    int32_t size = 0;
    try {
        // A failure arrives either as an exception or as a size of 0 or less; both end as 0
        // without touching ABytes, so a caller needs to test the size only.
        size = FFormulas->EncodeFormula(AText, ptgs, FXc12Sheet->Index());
    } catch (const EXLSError&) {
        size = 0;
    }
    if (size <= 0) return 0;
    ABytes = std::make_unique<std::uint8_t[]>(std::size_t(size));
    std::copy_n(ptgs.data(), size, ABytes.get());
    return size;
}

// Encodes the formula texts that have no tokens yet; tokens already present are kept, so repeated
// calls to BeginExecute do not encode them again. A text that fails keeps size 0, which
// FormulaValue later answers with cvNone.
void TXLSConditionalFormat::Compile(TXc12CfRule& ARule) {
    for (int32_t i = 0; i < TXc12CfRule::FormulaMaxCount(); ++i) {
        if (ARule.GetFormulas(i).empty() || ARule.GetPtgsSz(i) > 0) continue;
        std::unique_ptr<std::uint8_t[]> bytes;
        const int32_t size = Encode(ARule.GetFormulas(i), bytes);
        if (size == 0) continue;
        ARule.SetPtgs(i, std::move(bytes));
        ARule.SetPtgsSz(i, size);
    }
}

// Compiles the threshold's text on first use and tells whether there are tokens to evaluate. An
// empty text gives false, which CfvoValue takes as 0.
bool TXLSConditionalFormat::CompileCfvo(TXc12Cfvo& ACfvo) {
    if (ACfvo.Ptgs.Size == 0 && !ACfvo.Val.empty())
        ACfvo.Ptgs.Size = Encode(ACfvo.Val, ACfvo.Ptgs.Ptgs);
    return ACfvo.Ptgs.Size > 0;
}

// Gathers what the rule's type needs from the current area.
void TXLSConditionalFormat::Prepare(int32_t ARule) {
    // Runs once per rule from BeginExecute. Formulas are compiled for every type, but the cells
    // are scanned only for types that compare a cell with the rest of its area.
    TXc12CfRule& rule = CfRules[ARule];
    TRuleWork& w = FWork[std::size_t(ARule)];
    Compile(rule);
    const bool dups = rule.Type_ == x12ctUniqueValues || rule.Type_ == x12ctDuplicateValues;
    const bool stats = rule.Type_ == x12ctColorScale || rule.Type_ == x12ctDataBar ||
                       rule.Type_ == x12ctIconSet || rule.Type_ == x12ctTop10 ||
                       rule.Type_ == x12ctAboveAverage;
    if (!dups && !stats) return;
    // Rows below the sheet's last used one hold no values, so an area over whole columns costs
    // only the used rows: with last row 200, 200 rows are read instead of a million.
    const int32_t lastRow = std::min(FCurrArea->Row2(), FXc12Sheet->Cells().GetLastRow());
    for (int32_t r = FCurrArea->Row1(); r <= lastRow; ++r)
        for (int32_t c = FCurrArea->Col1(); c <= FCurrArea->Col2(); ++c) {
            const TCellValue v = CellValue(c, r);
            if (dups && !v.IsEmpty()) ++w.Counts[DupKey(v)];
            if (stats && v.IsNumber()) w.Sorted.push_back(v.Number);
        }
    // With no numbers in the area the figures stay 0, and the divisions by the count below are not
    // reached.
    if (!stats || w.Sorted.empty()) return;
    std::sort(w.Sorted.begin(), w.Sorted.end());
    w.Min = w.Sorted.front();
    w.Max = w.Sorted.back();
    double sum = 0;
    for (double x : w.Sorted)
        sum += x;
    w.Average = sum / double(w.Sorted.size());
    double squares = 0;
    for (double x : w.Sorted)
        squares += (x - w.Average) * (x - w.Average);
    // The population deviation, divided by n and not n − 1: for 2, 4, 4, 4, 5, 5, 7, 9 the average
    // is 5 and the deviation is the root of 32/8, which is 2.
    w.StdDev = std::sqrt(squares / double(w.Sorted.size()));
    // The rule gets a copy of the area's figures; the tests in this file read them from the work
    // record.
    rule.ValMin = w.Min;
    rule.ValMax = w.Max;
    rule.ValAverage = w.Average;
}

// Has to run before Execute or ExecuteRule, and again for another area, since the statistics
// belong to one area. The old state is dropped first: with no sheet or an index out of range,
// FCurrArea stays null and both methods answer xcfrtNone.
void TXLSConditionalFormat::BeginExecute(int32_t ASqRefIndex) {
    FWork.clear();
    FOrder.clear();
    FCurrArea = nullptr;
    FCurrAreaIndex = -1;
    if (!FXc12Sheet || ASqRefIndex < 0 || ASqRefIndex >= SQRef.Count()) return;
    // A pointer into SQRef, not a copy of the area.
    FCurrArea = &SQRef.Items(ASqRefIndex);
    FCurrAreaIndex = ASqRefIndex;
    // One record per rule under the rule's own index. It is sized before the loop because Prepare
    // writes into its record; FOrder is sorted separately, so the indexes keep matching CfRules.
    FWork.resize(std::size_t(CfRules.Count()));
    for (int32_t i = 0; i < CfRules.Count(); ++i) {
        FOrder.push_back(i);
        Prepare(i);
    }
    // The lowest priority number comes first; the stable sort leaves rules of equal priority in
    // list order.
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int32_t a, int32_t b) {
        return CfRules[a].Priority < CfRules[b].Priority;
    });
}

// ---- Evaluating a cell ----------------------------------------------------------------------

TXLSConditionalFormat::TCellValue TXLSConditionalFormat::FormulaValue(const std::uint8_t* APtgs,
                                                                      int32_t ASize, int32_t ACol,
                                                                      int32_t ARow, bool AShift) {
    TCellValue v;
    // The kind cvNone tells the caller that there was no formula, as distinct from one that gave a
    // blank.
    if (!APtgs || ASize <= 0) return v;
    // Relative references of a rule's formula are written for the top-left cell of the
    // format's first area; they follow the tested cell from there.
    const TCellArea& origin = SQRef.Items(0);
    // Example: with the first area starting at B2 and the cell D5 under test, the shift is 2
    // columns and 3 rows, so a relative reference to A2 reads C5.
    const int32_t dc = AShift ? ACol - origin.Col1() : 0, dr = AShift ? ARow - origin.Row1() : 0;
    thread_local std::vector<std::uint8_t> shifted;
    if (dc != 0 || dr != 0) {
        // AdjustCell changes tokens in place, so it works on a copy; the rule's own tokens must
        // stay as written for the origin, or the shifts would add up from cell to cell. The buffer
        // is kept per thread to save an allocation for each cell.
        shifted.assign(APtgs, APtgs + ASize);
        FFormulas->AdjustCell(shifted.data(), ASize, dc, dr, false);
        APtgs = shifted.data();
    }
    const TXLSFormulaValue r =
        FFormulas->EvaluateFormula(FXc12Sheet->Index(), ACol, ARow, APtgs, ASize);
    switch (r.ValType) {
    case xfvtFloat:
        v.Kind = TCellValue::cvNumber;
        v.Number = r.vFloat;
        break;
    case xfvtBoolean:
        v.Kind = TCellValue::cvBoolean;
        v.Boolean = r.vBool;
        break;
    case xfvtString:
        v.Kind = TCellValue::cvText;
        v.Text = r.vStr;
        break;
    case xfvtError:
        v.Kind = TCellValue::cvError;
        v.Error = r.vErr;
        break;
    default: // an empty cell or an area
        // A reference to an empty cell is a blank, which compares as 0. Anything else left over,
        // such as an area, becomes an error and makes the rule fail.
        v.Kind = r.RefType == xfrtRef ? TCellValue::cvBlank : TCellValue::cvError;
        break;
    }
    return v;
}

bool TXLSConditionalFormat::CellIs(const TXc12CfRule& ARule, const TCellValue& V, int32_t ACol,
                                   int32_t ARow) {
    // An error cell satisfies no comparison, not even "not equal" or "not between".
    if (V.Kind == TCellValue::cvError) return false;
    const TCellValue f1 = FormulaValue(ARule.GetPtgs(0), ARule.GetPtgsSz(0), ACol, ARow, true);
    // A missing or failed formula gives cvNone and the rule does not hold; a blank result is let
    // through.
    if (f1.Kind == TCellValue::cvError || f1.Kind == TCellValue::cvNone) return false;
    // An empty cell takes the kind of the bound, so "equal to 0" holds for it.
    const int c1 = CompareValues(V, f1);
    switch (ARule.Operator) {
    case x12cfoLessThan:
        return c1 < 0;
    case x12cfoLessThanOrEqual:
        return c1 <= 0;
    case x12cfoEqual:
        return c1 == 0;
    case x12cfoNotEqual:
        return c1 != 0;
    case x12cfoGreaterThanOrEqual:
        return c1 >= 0;
    case x12cfoGreaterThan:
        return c1 > 0;
    case x12cfoBetween:
    case x12cfoNotBetween: {
        const TCellValue f2 = FormulaValue(ARule.GetPtgs(1), ARule.GetPtgsSz(1), ACol, ARow, true);
        if (f2.Kind == TCellValue::cvError || f2.Kind == TCellValue::cvNone) return false;
        // Bounds in either order: the value lies between the lower and the upper one.
        const bool swapped = CompareValues(f1, f2) > 0;
        // c1 is the comparison with f1 and serves as the lower or upper one depending on the
        // order. For 5 with bounds 10 and 1: swapped, lo = 1 (5 against 1), hi = −1 (5 against
        // 10), so it lies between. Both bounds are included.
        const int lo = swapped ? CompareValues(V, f2) : c1;
        const int hi = swapped ? c1 : CompareValues(V, f2);
        const bool between = lo >= 0 && hi <= 0;
        return ARule.Operator == x12cfoBetween ? between : !between;
    }
    default:
        return false;
    }
}

// Holds for TRUE and for any number but 0, negative ones included. Text, errors, blanks and a
// missing formula do not hold.
bool TXLSConditionalFormat::Expression(const TXc12CfRule& ARule, int32_t ACol, int32_t ARow) {
    const TCellValue v = FormulaValue(ARule.GetPtgs(0), ARule.GetPtgsSz(0), ACol, ARow, true);
    if (v.Kind == TCellValue::cvBoolean) return v.Boolean;
    return v.IsNumber() && v.Number != 0;
}

// The text, blank, error and date rules of a rule that carries no formula.
bool TXLSConditionalFormat::BuiltInTest(const TXc12CfRule& ARule, const TCellValue& V) const {
    const bool text = V.Kind == TCellValue::cvText;
    switch (ARule.Type_) {
    case x12ctContainsText:
        // Only text cells are searched: the number 123 does not contain "2".
        return text && ContainsNoCase(V.Text, ARule.Text);
    case x12ctNotContainsText:
        // The exact opposite of the test above, so numbers, empty cells and errors hold here.
        return !text || !ContainsNoCase(V.Text, ARule.Text);
    case x12ctBeginsWith:
        return text && rtl::LowerCase(V.Text).starts_with(rtl::LowerCase(ARule.Text));
    case x12ctEndsWith:
        return text && rtl::LowerCase(V.Text).ends_with(rtl::LowerCase(ARule.Text));
    case x12ctContainsBlanks:
    case x12ctNotContainsBlanks: {
        // Empty text and text made only of spaces count as blank too; a tab or another character
        // does not.
        const bool blank =
            V.IsEmpty() || (text && V.Text.find_first_not_of(' ') == std::string::npos);
        // Comparing the two Booleans reverses the answer for the "not blank" type.
        return (ARule.Type_ == x12ctContainsBlanks) == blank;
    }
    case x12ctContainsErrors:
        return V.Kind == TCellValue::cvError;
    case x12ctNotContainsErrors:
        return V.Kind != TCellValue::cvError;
    case x12ctTimePeriod:
        return V.IsNumber() && InTimePeriod(V.Number, ARule.TimePeriod);
    default:
        return false;
    }
}

uint32_t TXLSConditionalFormat::ColorRGB(const TXc12Color& AColor) const {
    // Keeps the lower 24 bits, the three colour channels that MixColor works on.
    return Xc12ColorToRGB(AColor, 0, FManager->StyleSheet().Colors()) & 0xFFFFFF;
}

// A threshold of a colour scale, data bar or icon set over the area's numbers.
double TXLSConditionalFormat::CfvoValue(TXc12Cfvo& ACfvo, const TRuleWork& AWork) {
    // The minimum and maximum need no formula, so they are answered before anything is compiled.
    switch (ACfvo.Type) {
    case x12ctMin:
        return AWork.Min;
    case x12ctMax:
        return AWork.Max;
    default:
        break;
    }
    double number = 0;
    if (CompileCfvo(ACfvo)) {
        // Evaluated without a shift at the area's top-left cell, so every cell of the area is
        // measured against the same threshold. A formula that gives no number counts as 0.
        const TCellValue v = FormulaValue(ACfvo.Ptgs.Ptgs.get(), ACfvo.Ptgs.Size, FCurrArea->Col1(),
                                          FCurrArea->Row1(), false);
        number = v.IsNumber() ? v.Number : 0;
    }
    switch (ACfvo.Type) {
    case x12ctPercent:
        // A share of the span between minimum and maximum, unlike the percentile, which goes by
        // rank: from 20 to 220, 25 percent is 20 + 0.25 × 200 = 70.
        return AWork.Min + number / 100 * (AWork.Max - AWork.Min);
    case x12ctPercentile:
        return Percentile(AWork.Sorted, number / 100);
    default: // a number or a formula
        return number;
    }
}

TCondFmtResultType TXLSConditionalFormat::ColorScale(TXc12CfRule& ARule, const TRuleWork& W,
                                                     double V) {
    TXc12ColorScale& s = ARule.ColorScale;
    const int32_t n = s.Colors.Count();
    // Two or three colours, each with its own threshold, are required; otherwise the rule gives no
    // result. The check also keeps the arrays of three below within bounds.
    if ((n != 2 && n != 3) || s.Cfvos.Count() < n) return xcfrtNone;
    double t[3] = {0, 0, 0};
    uint32_t col[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        t[i] = CfvoValue(s.Cfvos[i], W);
        col[i] = ColorRGB(s.Colors.GetItems(i));
    }
    auto between = [&](int32_t i) {
        // Two equal thresholds would divide by zero; the lower colour is used instead.
        const double f = t[i + 1] == t[i] ? 0 : (V - t[i]) / (t[i + 1] - t[i]);
        return MixColor(col[i], col[i + 1], std::clamp(f, 0.0, 1.0));
    };
    // Values beyond the end thresholds take the end colours. The first is tested first, so an area
    // where all numbers are equal gets col[0]. With thresholds 0, 50 and 100, the value 75 lies in
    // the second span and mixes the last two colours half and half.
    if (V <= t[0])
        FResColor = col[0];
    else if (V >= t[n - 1])
        FResColor = col[n - 1];
    else
        FResColor = n == 3 && V > t[1] ? between(1) : between(0);
    return xcfrtColor;
}

TCondFmtResultType TXLSConditionalFormat::DataBar(TXc12CfRule& ARule, const TRuleWork& W,
                                                  double V) {
    TXc12DataBar& bar = ARule.DataBar;
    const double t1 = CfvoValue(bar.Cfvo1, W), t2 = CfvoValue(bar.Cfvo2, W);
    double f;
    // The upper end is tested first, so when all numbers are equal the bar is full. The next test
    // covers thresholds that coincide or are reversed, leaving a positive divisor for the last
    // one. From 10 to 50, the value 20 gives 10/40 = 0.25.
    if (V >= t2)
        f = 1;
    else if (V <= t1 || t2 <= t1)
        f = 0;
    else
        f = (V - t1) / (t2 - t1);
    FResPercent = std::clamp(f, 0.0, 1.0);
    FResColor = ColorRGB(bar.Color);
    return bar.ShowValue ? xcfrtDataBar : xcfrtDataBarNoText;
}

TCondFmtResultType TXLSConditionalFormat::IconSet(TXc12CfRule& ARule, const TRuleWork& W,
                                                  double V) {
    TXc12IconSet& set = ARule.IconSet;
    FResIconStyle = set.IconSet;
    const int32_t n = set.Cfvos.Count();
    if (n < 2) return xcfrtNone;
    // The highest threshold the value reaches (gte: at or above, else above) picks the icon;
    // icon 0 belongs to the highest values.
    int32_t reached = 0;
    // The loop starts at 1 because a value that reaches no other threshold belongs to step 0
    // anyway. It runs to the end, so the last threshold reached counts even if they are not
    // ascending.
    for (int32_t i = 1; i < n; ++i) {
        TXc12Cfvo& cfvo = set.Cfvos[i];
        const double t = CfvoValue(cfvo, W);
        if (cfvo.Gte ? V >= t : V > t) reached = i;
    }
    // Turns the step into an icon index. With three icons and thresholds 0, 40 and 70, the value
    // 50 reaches step 1 and gets icon 1; 90 reaches step 2 and gets icon 0, or icon 2 when the set
    // is reversed.
    const int32_t icon = n - 1 - reached;
    FResIconIndex = set.Reverse ? n - 1 - icon : icon;
    return set.ShowValue ? xcfrtIcon : xcfrtIconNoText;
}

// Tests one rule against one cell of the prepared area. The details of a result are left in the
// FRes fields and last until another rule writes them, so they have to be read before the next
// call.
TCondFmtResultType TXLSConditionalFormat::ExecuteRule(int32_t ARule, int32_t ACol, int32_t ARow) {
    // A rule added since BeginExecute has no work record yet and gives no result.
    if (!FCurrArea || ARule < 0 || ARule >= int32_t(FWork.size())) return xcfrtNone;
    TXc12CfRule& rule = CfRules[ARule];
    const TRuleWork& w = FWork[std::size_t(ARule)];
    const TCellValue v = CellValue(ACol, ARow);
    bool holds = false;
    switch (rule.Type_) {
    case x12ctCellIs:
        holds = CellIs(rule, v, ACol, ARow);
        break;
    case x12ctColorScale:
        return v.IsNumber() ? ColorScale(rule, w, v.Number) : xcfrtNone;
    case x12ctDataBar:
        return v.IsNumber() ? DataBar(rule, w, v.Number) : xcfrtNone;
    case x12ctIconSet:
        return v.IsNumber() ? IconSet(rule, w, v.Number) : xcfrtNone;
    case x12ctTop10: {
        const auto n = int64_t(w.Sorted.size());
        // The percentage is rounded down: 10 percent of 25 numbers is 2. For 5 numbers it is 0,
        // which the clamp below raises to 1, so at least one value is marked.
        int64_t k =
            rule.Percent ? int64_t(std::floor(double(n) * rule.Rank / 100.0)) : int64_t(rule.Rank);
        // An empty list has to leave before the clamp, whose upper limit n must not be below 1.
        if (!v.IsNumber() || n == 0 || rule.Rank <= 0) break;
        k = std::clamp<int64_t>(k, 1, n);
        // The cell is compared with the k-th value, not with its position, so ties all hold: in 1,
        // 5, 9, 9 the top 1 marks both nines.
        holds = rule.Bottom ? v.Number <= w.Sorted[std::size_t(k - 1)]
                            : v.Number >= w.Sorted[std::size_t(n - k)];
        break;
    }
    case x12ctUniqueValues:
    case x12ctDuplicateValues: {
        const bool unique = rule.Type_ == x12ctUniqueValues;
        // Empty cells were not counted, so they are settled here: they hold as unique and not as
        // duplicates.
        if (v.IsEmpty()) {
            holds = unique;
            break;
        }
        const auto it = w.Counts.find(DupKey(v));
        const bool dup = it != w.Counts.end() && it->second > 1;
        holds = unique ? !dup : dup;
        break;
    }
    case x12ctAboveAverage: {
        if (!v.IsNumber() || w.Sorted.empty()) break;
        // With a multiplier of 0 the edge is the average itself. For average 5 and deviation 2, a
        // multiplier of 1 puts the edge at 7 for "above" and at 3 for "below"; EqualAverage lets
        // the edge itself count.
        const double sd = rule.StdDev * w.StdDev;
        const double edge = rule.AboveAverage ? w.Average + sd : w.Average - sd;
        if (rule.AboveAverage)
            holds = rule.EqualAverage ? v.Number >= edge : v.Number > edge;
        else
            holds = rule.EqualAverage ? v.Number <= edge : v.Number < edge;
        break;
    }
    case XC12_NOT_SET:
        return xcfrtNone;
    default: // expression, texts, blanks, errors, dates: formula 1 when given
        // The formula, when it has tokens, decides instead of the built-in test. An expression
        // rule has no such test to fall back on and fails without tokens.
        holds = rule.GetPtgsSz(0) > 0 ? Expression(rule, ACol, ARow)
                                      : rule.Type_ != x12ctExpression && BuiltInTest(rule, v);
        break;
    }
    if (!holds) return xcfrtNone;
    FResDXF = rule.DXF;
    return xcfrtDXF;
}

// The first rule by priority that gives a result ends the search, so StopIfTrue plays no part
// here; ExecuteCell is the way to combine several rules.
TCondFmtResultType TXLSConditionalFormat::Execute(int32_t ACol, int32_t ARow) {
    for (int32_t i : FOrder) {
        const TCondFmtResultType r = ExecuteRule(i, ACol, ARow);
        if (r != xcfrtNone) return r;
    }
    return xcfrtNone;
}

// ---- The list -------------------------------------------------------------------------------

std::unique_ptr<TXc12ConditionalFormatting> TXLSConditionalFormats::CreateMember() {
    auto member =
        CreateAClassAs<TXc12ConditionalFormatting>(*ClassFactory(), xcftConditionalFormat);
    // The format needs its sheet to read cells and to number new rules; without one, BeginExecute
    // prepares nothing.
    if (auto* f = dynamic_cast<TXLSConditionalFormat*>(member.get())) f->SetXc12Sheet(Xc12Sheet());
    return member;
}

// Goes by list order, not by rule priority: where formats overlap, the earlier one in the list is
// returned.
TXLSConditionalFormat* TXLSConditionalFormats::Find(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItems(i).SQRef.FindArea(ACol, ARow) >= 0) return &GetItems(i);
    return nullptr;
}

void TXLSConditionalFormats::FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                         TBaseCellAreas& AList) const {
    // Each format is handed over along with its clipped areas, so a hit can be traced back to it.
    for (int32_t i = 0; i < Count(); ++i)
        GetItems(i).SQRef.FillAndClipHitList(ACol1, ARow1, ACol2, ARow2, AList, &GetItems(i));
}

// One above the highest number in use across all formats, since priorities are ranked over the
// whole sheet. Gaps are not filled; a list without rules gives 1.
int32_t TXLSConditionalFormats::NextPriority() const {
    int32_t top = 0;
    for (int32_t i = 0; i < Count(); ++i)
        for (int32_t k = 0; k < GetItems(i).CfRules.Count(); ++k)
            top = std::max(top, GetItems(i).CfRules[k].Priority);
    return top + 1;
}

// Combines the rules of all formats that cover the cell, in priority order. Style, colour, bar and
// icon each have their own place in the result, filled by the first rule that supplies one. If
// priority 1 gives a style, 2 a bar and 3 another style, the cell gets the style of 1 and the bar
// of 2.
TCondFmtCellResult TXLSConditionalFormats::ExecuteCell(int32_t ACol, int32_t ARow) const {
    struct TCandidate {
        int32_t Priority, Format, Rule;
    };
    std::vector<TCandidate> rules;
    for (int32_t i = 0; i < Count(); ++i) {
        TXLSConditionalFormat& f = GetItems(i);
        const int32_t area = f.SQRef.FindArea(ACol, ARow);
        if (area < 0) continue;
        // Preparing scans the whole area, so it is skipped while the cells asked for stay in the
        // area prepared last.
        if (f.CurrAreaIndex() != area) f.BeginExecute(area);
        for (int32_t k = 0; k < f.CfRules.Count(); ++k)
            rules.push_back({f.CfRules[k].Priority, i, k});
    }
    // Priorities are compared across formats, so the rules are sorted together and not format by
    // format. Equal numbers keep the order of the formats, then of their rules.
    std::stable_sort(rules.begin(), rules.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.Priority < b.Priority;
    });
    TCondFmtCellResult r;
    for (const TCandidate& c : rules) {
        TXLSConditionalFormat& f = GetItems(c.Format);
        const TCondFmtResultType answer = f.ExecuteRule(c.Rule, ACol, ARow);
        switch (answer) {
        case xcfrtNone:
            // Goes straight to the next candidate and past the StopIfTrue test, so a rule that
            // does not hold cannot stop the others.
            continue;
        case xcfrtDXF:
            // If the rule has no style, the place stays open for a later one.
            if (!r.DXF) r.DXF = f.ResultDXF();
            break;
        case xcfrtColor:
            if (!r.HasColor) r.Color = f.ResultColor();
            r.HasColor = true;
            break;
        case xcfrtDataBar:
        case xcfrtDataBarNoText:
            if (!r.HasBar) {
                r.BarPercent = f.ResPercent();
                r.BarColor = f.ResultColor();
                r.BarShowValue = answer == xcfrtDataBar;
            }
            r.HasBar = true;
            break;
        case xcfrtIcon:
        case xcfrtIconNoText:
            if (!r.HasIcon) {
                r.IconIndex = f.ResIconIndex();
                r.IconStyle = f.ResIconStyle();
                r.IconShowValue = answer == xcfrtIcon;
            }
            r.HasIcon = true;
            break;
        }
        // Reached only by a rule that gave a result; it shuts out all later rules, including those
        // that would fill a place still empty.
        if (f.CfRules[c.Rule].StopIfTrue) break;
    }
    return r;
}

} // namespace xls
