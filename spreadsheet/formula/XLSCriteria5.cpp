// The criteria language (a criterion text parsed into an operator and a value, a value compared
// with it, the engine's own wildcard matcher) and the conditional aggregates COUNTIF, SUMIF,
// AVERAGEIF, COUNTIFS, SUMIFS and AVERAGEIFS.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSRangeView5.h"

#include <algorithm>

namespace xls {

namespace {

// Pattern characters of a folded pattern: outside the code point range, so a literal "*" or
// "?" (escaped with "~") stays itself.
constexpr char32_t kAnyRun = 0x110000;
constexpr char32_t kAnyOne = 0x110001;

std::u32string Fold(std::string_view AText) {
    std::u32string out;
    out.reserve(AText.size());
    for (std::size_t i = 0; i < AText.size();)
        out += rtl::LowerCaseChar(rtl::NextCodePoint(AText, i));
    return out;
}

// The folded pattern; AWild is set when it holds a pattern character or an escape.
std::u32string FoldPattern(std::string_view APattern, bool& AWild) {
    std::u32string out;
    AWild = false;
    for (std::size_t i = 0; i < APattern.size();) {
        char32_t c = rtl::NextCodePoint(APattern, i);
        if (c == U'~' && i < APattern.size()) {
            std::size_t j = i;
            const char32_t n = rtl::NextCodePoint(APattern, j);
            if (n == U'*' || n == U'?' || n == U'~') {
                out += n;
                i = j;
                AWild = true;
                continue;
            }
        }
        if (c == U'*') {
            if (out.empty() || out.back() != kAnyRun) out += kAnyRun;
            AWild = true;
        } else if (c == U'?') {
            out += kAnyOne;
            AWild = true;
        } else {
            out += rtl::LowerCaseChar(c);
        }
    }
    return out;
}

// Greedy matching with one backtracking point: the last "*" met.
bool MatchFolded(std::u32string_view AText, std::u32string_view APattern) {
    std::size_t t = 0, p = 0, starP = std::u32string_view::npos, starT = 0;
    while (t < AText.size()) {
        if (p < APattern.size() && (APattern[p] == kAnyOne || APattern[p] == AText[t])) {
            ++t, ++p;
        } else if (p < APattern.size() && APattern[p] == kAnyRun) {
            starP = p++;
            starT = t;
        } else if (starP != std::u32string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < APattern.size() && APattern[p] == kAnyRun)
        ++p;
    return p == APattern.size();
}

template <class T> int Order3(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool Holds(int ACmp, TXLSDbCondOperator AOp) {
    switch (AOp) {
    case xdcoLT:
        return ACmp < 0;
    case xdcoLE:
        return ACmp <= 0;
    case xdcoGE:
        return ACmp >= 0;
    case xdcoGT:
        return ACmp > 0;
    case xdcoEQ:
        return ACmp == 0;
    case xdcoNE:
        return ACmp != 0;
    default:
        return true;
    }
}

} // namespace

// ---- Conversions -------------------------------------------------------------------------------

bool FVToVarValue(const TXLSFormulaValue& AValue, TXLSVarValue& AVarValue) {
    AVarValue = TXLSVarValue{};
    const bool plain = AValue.RefType == xfrtNone || AValue.RefType == xfrtRef;
    if (plain && AValue.ValType >= xfvtFloat && AValue.ValType <= xfvtString) {
        AVarValue.ValType = AValue.ValType;
        AVarValue.vFloat = AValue.vFloat;
        AVarValue.vBool = AValue.vBool;
        AVarValue.vErr = AValue.vErr;
        AVarValue.vStr = AValue.vStr;
        return true;
    }
    AVarValue.Empty = plain && AValue.ValType == xfvtUnknown;
    AVarValue.ValType = xfvtError;
    AVarValue.vErr = errValue;
    return false;
}

void StrToVarValue(std::string_view AText, TXLSVarValue& AValue,
                   const rtl::TFormatSettings& AFormat) {
    TXLSVarValue v; // AText may view AValue's own text
    double d;
    rtl::TDateTime dt;
    if (rtl::TryStrToFloat(AText, d, AFormat)) {
        v.ValType = xfvtFloat;
        v.vFloat = d;
    } else if (rtl::TryStrToDateTime(AText, AFormat, dt)) {
        v.ValType = xfvtFloat;
        v.vFloat = dt;
    } else if (AText == G_StrTRUE || AText == G_StrFALSE) {
        v.ValType = xfvtBoolean;
        v.vBool = AText == G_StrTRUE;
    } else if (!AText.empty() && AText[0] == '#') {
        const std::string up = rtl::UpperCase(AText);
        int e = errNull;
        while (e <= errGettingData && up != Xc12CellErrorNames[e])
            ++e;
        if (e > errGettingData) return; // no error of that name: the value stays
        v.ValType = xfvtError;
        v.vErr = static_cast<TXc12CellError>(e);
    } else {
        v.ValType = xfvtString;
        v.vStr = std::string(AText);
    }
    AValue = std::move(v);
}

bool ConditionStrToVarValue(std::string_view AText, TXLSDbCondOperator& AOp, TXLSVarValue& AValue,
                            const rtl::TFormatSettings& AFormat) {
    AOp = xdcoEQ;
    std::size_t skip = 0;
    if (AText.size() >= 2) {
        if (AText.starts_with("<=")) {
            AOp = xdcoLE, skip = 2;
        } else if (AText.starts_with("<>")) {
            AOp = xdcoNE, skip = 2;
        } else if (AText.starts_with(">=")) {
            AOp = xdcoGE, skip = 2;
        } else if (AText[0] == '<') {
            AOp = xdcoLT, skip = 1;
        } else if (AText[0] == '>') {
            AOp = xdcoGT, skip = 1;
        } else if (AText[0] == '=') {
            skip = 1;
        }
    } else if (AText == "=") {
        skip = 1; // "=" alone: the empty text (as a criterion, TextCriterion: blank cells)
    }
    StrToVarValue(AText.substr(skip), AValue, AFormat);
    return true;
}

std::size_t OperatorLength(std::string_view AText) {
    if (AText == "=") return 1;
    if (AText.size() < 2) return 0;
    if (AText.starts_with("<=") || AText.starts_with("<>") || AText.starts_with(">=")) return 2;
    return AText[0] == '<' || AText[0] == '>' || AText[0] == '=' ? 1 : 0;
}

TXLSCriterion TextCriterion(std::string_view AText, const rtl::TFormatSettings& AFormat) {
    TXLSDbCondOperator op = xdcoEQ;
    TXLSVarValue val;
    ConditionStrToVarValue(AText, op, val, AFormat);
    const std::size_t skip = OperatorLength(AText);
    if (skip > 0 && skip == AText.size() && (op == xdcoEQ || op == xdcoNE))
        return TXLSCriterion::Blank(op);
    return TXLSCriterion(op, val, AText.substr(skip));
}

bool MatchesMask(std::string_view AText, std::string_view APattern) {
    bool wild;
    return MatchFolded(Fold(AText), FoldPattern(APattern, wild));
}

bool CompareVarValue(const TXLSVarValue& A, const TXLSVarValue& B, TXLSDbCondOperator AOp) {
    return TXLSCriterion(AOp, B).Matches(A);
}

bool CompareFVValue(const TXLSFormulaValue& A, const TXLSFormulaValue& B, TXLSDbCondOperator AOp) {
    TXLSVarValue a, b;
    if (!FVToVarValue(A, a) || !FVToVarValue(B, b)) return false;
    return CompareVarValue(a, b, AOp);
}

// ---- TXLSCriterion -----------------------------------------------------------------------------

TXLSCriterion::TXLSCriterion(TXLSDbCondOperator AOp, const TXLSVarValue& AValue)
    : FOp(AOp), FValue(AValue) {
    // A blank criterion stands for the empty text.
    if (FValue.Empty) {
        FValue = TXLSVarValue{};
        FValue.ValType = xfvtString;
    }
    if (FValue.ValType == xfvtString) FPattern = FoldPattern(FValue.vStr, FWild);
    TXLSFormulaValue blank;
    FMatchesBlank = Matches(blank);
}

TXLSCriterion::TXLSCriterion(TXLSDbCondOperator AOp, const TXLSVarValue& AValue,
                             std::string_view ATextPart)
    : TXLSCriterion(AOp, AValue) {
    FAlsoText = FValue.ValType != xfvtString && (FOp == xdcoEQ || FOp == xdcoNE);
    if (FAlsoText) FText = std::string(ATextPart);
}

TXLSCriterion TXLSCriterion::Blank(TXLSDbCondOperator AOp) {
    TXLSVarValue empty;
    empty.ValType = xfvtString;
    TXLSCriterion c(AOp, empty);
    c.FBlankOnly = true;
    c.FMatchesBlank = AOp == xdcoEQ;
    return c;
}

int TXLSCriterion::Order(TXLSFormulaValueType AType, double ANum, bool ABool, TXc12CellError AErr,
                         std::string_view AStr) const {
    switch (AType) {
    case xfvtFloat:
        return Order3(ANum, FValue.vFloat);
    case xfvtBoolean:
        return Order3(int(ABool), int(FValue.vBool));
    case xfvtError:
        return Order3(int(AErr), int(FValue.vErr));
    default:
        return rtl::CompareText(AStr, FValue.vStr);
    }
}

bool TXLSCriterion::Matches(const TXLSFormulaValue& A) const {
    const bool blank = A.ValType == xfvtUnknown;
    switch (FOp) {
    case xdcoEQ:
    case xdcoNE: {
        // Values of another kind are unequal, so "<>" selects them (a blank cell too).
        bool eq;
        if (FBlankOnly)
            eq = blank;
        else if (blank)
            eq = FValue.ValType == xfvtString && FPattern.empty();
        else if (A.ValType != FValue.ValType)
            eq = FAlsoText && A.ValType == xfvtString && rtl::SameText(A.vStr, FText);
        else if (A.ValType == xfvtString)
            eq = FWild ? MatchFolded(Fold(A.vStr), FPattern) : rtl::SameText(A.vStr, FValue.vStr);
        else
            eq = Order(A.ValType, A.vFloat, A.vBool, A.vErr, {}) == 0;
        return FOp == xdcoEQ ? eq : !eq;
    }
    case xdcoNone:
    case xdcoError:
        return !blank && A.ValType == FValue.ValType;
    default:
        return !blank && A.ValType == FValue.ValType &&
               Holds(Order(A.ValType, A.vFloat, A.vBool, A.vErr, A.vStr), FOp);
    }
}

bool TXLSCriterion::Matches(const TXLSVarValue& A) const {
    TXLSFormulaValue v;
    if (!A.Empty) {
        v.ValType = A.ValType;
        v.vFloat = A.vFloat;
        v.vBool = A.vBool;
        v.vErr = A.vErr;
        v.vStr = A.vStr;
    }
    return Matches(v);
}

// ---- Ranges paired by offset -------------------------------------------------------------------

namespace {

using TRange = TXLSRangeView;

// The criterion argument as one value: a single value or cell as it is, the top-left cell of an
// area (with AIntersect the cell where a one-column or one-row area meets the formula's row or
// column), the first element of an array; false (and #VALUE!) for an area list.
bool TakeCriterion(TValueStack& S, bool AIntersect, TXLSCriterion& ACrit) {
    TXLSFormulaValue v = S.PopRes();
    switch (v.RefType) {
    case xfrtArea: {
        int32_t c = v.Col1, r = v.Row1;
        if (!AIntersect || !S.Intersect(v, c, r)) c = v.Col1, r = v.Row1;
        TXLSFormulaValue cell;
        S.GetCellValue(v.Cells, c, r, cell);
        cell.RefType = xfrtNone;
        v = cell;
        break;
    }
    case xfrtArray:
        v = v.Array()->GetAsFormulaValue(0, 0);
        break;
    case xfrtNone:
    case xfrtRef:
        break;
    default:
        S.Push(errValue);
        return false;
    }
    TXLSVarValue val;
    FVToVarValue(v, val);
    ACrit = val.ValType == xfvtString ? TextCriterion(val.vStr, S.FormatSettings())
                                      : TXLSCriterion(xdcoEQ, val);
    return true;
}

// The sum or average range of a criteria range: the criteria range's shape from its own top-left
// cell (an array or a single value as it is).
TRange PairedRange(const TRange& ASum, const TRange& ACrit) {
    TRange r = ASum;
    if (r.IsCells()) {
        r.W = ACrit.W;
        r.H = ACrit.H;
    }
    return r;
}

enum class TIfsKind { Count, Sum, Average };

// Walks the positions of the criteria ranges in step (each pair by reading position); for a
// position that meets every criterion, counts it and adds the value range's number there.
// An error in the value range at a matching position is the result, as is (ACritErrorsEnd,
// SUMIF) an error in a matching criteria value.
void RunIfs(TValueStack& S, std::vector<TRange>& ARanges, const std::vector<TXLSCriterion>& ACrits,
            TRange* AValues, TIfsKind AKind, bool ACritErrorsEnd) {
    for (TRange& r : ARanges)
        r.UseColumnCache(S);
    if (AValues) AValues->UseColumnCache(S);
    const int64_t n = ARanges[0].Count();
    bool allBlank = true;
    int64_t failAt = n, dataEnd = 0;
    for (std::size_t i = 0; i < ARanges.size(); ++i) {
        const int64_t d = std::min(n, ARanges[i].DataCount());
        dataEnd = std::max(dataEnd, d);
        if (!ACrits[i].MatchesBlank()) {
            allBlank = false;
            failAt = std::min(failAt, d);
        }
    }
    if (AValues) dataEnd = std::max(dataEnd, std::min(n, AValues->DataCount()));
    const int64_t end = std::min(failAt, dataEnd);
    double sum = 0;
    int64_t count = 0, numbers = 0;
    TXLSFormulaValue v;
    // A text criterion over cells: its answer for each shared text, found once per text (-1
    // not yet), so a column of a few distinct texts is not read and folded cell by cell.
    std::vector<std::vector<std::int8_t>> known(ARanges.size());
    std::vector<bool> byText(ARanges.size());
    for (std::size_t i = 0; i < ARanges.size(); ++i)
        byText[i] = ARanges[i].IsCells() && ACrits[i].Value().ValType == xfvtString;
    for (int64_t k = 0; k < end; ++k) {
        bool ok = true;
        for (std::size_t i = 0; ok && i < ARanges.size(); ++i) {
            if (byText[i]) {
                const int32_t text = ARanges[i].GetOrTextIndex(k, S, v);
                if (text >= 0) {
                    std::vector<std::int8_t>& answers = known[i];
                    if (static_cast<std::size_t>(text) >= answers.size())
                        answers.resize(static_cast<std::size_t>(text) + 1, -1);
                    if (answers[static_cast<std::size_t>(text)] < 0) {
                        ARanges[i].Get(k, S, v);
                        answers[static_cast<std::size_t>(text)] = ACrits[i].Matches(v) ? 1 : 0;
                    }
                    ok = answers[static_cast<std::size_t>(text)] == 1;
                    continue;
                }
            } else {
                ARanges[i].Get(k, S, v);
            }
            ok = ACrits[i].Matches(v);
            if (ok && ACritErrorsEnd && v.ValType == xfvtError) {
                S.Push(v.vErr);
                return;
            }
        }
        if (!ok) continue;
        ++count;
        if (!AValues) continue;
        AValues->Get(k, S, v);
        if (v.ValType == xfvtFloat) {
            sum += v.vFloat;
            ++numbers;
        } else if (v.ValType == xfvtError) {
            S.Push(v.vErr);
            return;
        }
    }
    // Past every range's data all positions are blank.
    if (allBlank && end == dataEnd) count += n - end;
    switch (AKind) {
    case TIfsKind::Count:
        S.Push(static_cast<double>(count));
        break;
    case TIfsKind::Sum:
        S.PushNum(sum);
        break;
    case TIfsKind::Average:
        if (numbers == 0)
            S.Push(errDiv0);
        else
            S.PushNum(sum / static_cast<double>(numbers));
        break;
    }
}

// A range argument that must be a grid; false after pushing the error (its own error for an
// error value or error reference, else #VALUE!).
bool TakeRange(TValueStack& S, const TXLSFormulaValue& A, TRange& AR) {
    if (AR.Init(A)) return true;
    const bool errRefCell = (A.RefType == xfrtRef || A.RefType == xfrtArea) && !A.Cells;
    S.Push(errRefCell ? (A.ValType == xfvtError ? A.vErr : errRef) : errValue);
    return false;
}

} // namespace

// ---- The functions -----------------------------------------------------------------------------

void fn::Countif(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::vector<TXLSCriterion> crit(1);
    if (!TakeCriterion(S, false, crit[0])) return;
    std::vector<TRange> ranges(1);
    if (!TakeRange(S, S.PopRes(), ranges[0])) return;
    RunIfs(S, ranges, crit, nullptr, TIfsKind::Count, false);
}

static void DoSumif(TValueStack& S, int32_t AArgCount, bool AAverage) {
    TRange values;
    const bool hasValues = AArgCount >= 3;
    if (hasValues) {
        const TXLSFormulaValue v = S.PopRes();
        if (v.RefType != xfrtRef && v.RefType != xfrtArea && v.RefType != xfrtArray) {
            S.Push(v.RefType == xfrtNone && v.ValType == xfvtError ? v.vErr : errValue);
            return;
        }
        if (!TakeRange(S, v, values)) return;
    }
    std::vector<TXLSCriterion> crit(1);
    if (!TakeCriterion(S, !AAverage, crit[0])) return;
    std::vector<TRange> ranges(1);
    if (!TakeRange(S, S.PopRes(), ranges[0])) return;
    TRange paired = hasValues ? PairedRange(values, ranges[0]) : ranges[0];
    RunIfs(S, ranges, crit, &paired, AAverage ? TIfsKind::Average : TIfsKind::Sum, !AAverage);
}

// The criteria pairs are taken last first; every criteria range holds as many cells as the
// first, else #VALUE!.
static void DoIfs(TValueStack& S, int32_t AArgCount, int AKind) {
    const bool withValues = AKind != 0;
    if ((AArgCount % 2 == 1) != withValues || AArgCount < (withValues ? 3 : 2)) {
        S.Push(errValue);
        return;
    }
    const int32_t pairs = AArgCount / 2;
    std::vector<TXLSCriterion> crits(static_cast<std::size_t>(pairs));
    std::vector<TRange> ranges(static_cast<std::size_t>(pairs));
    for (int32_t i = pairs - 1; i >= 0; --i) {
        if (!TakeCriterion(S, false, crits[static_cast<std::size_t>(i)])) return;
        if (!TakeRange(S, S.PopRes(), ranges[static_cast<std::size_t>(i)])) return;
    }
    for (const TRange& r : ranges)
        if (r.Count() != ranges[0].Count()) {
            S.Push(errValue);
            return;
        }
    TRange values;
    if (withValues && !TakeRange(S, S.PopRes(), values)) return;
    TRange paired = PairedRange(values, ranges[0]);
    RunIfs(S, ranges, crits, withValues ? &paired : nullptr,
           AKind == 0   ? TIfsKind::Count
           : AKind == 1 ? TIfsKind::Sum
                        : TIfsKind::Average,
           false);
}

void fn::Sumif(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoSumif(E.Stack(), AArgCount, false);
}
void fn::Averageif(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoSumif(E.Stack(), AArgCount, true);
}
void fn::Countifs(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoIfs(E.Stack(), AArgCount, 0);
}
void fn::Sumifs(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoIfs(E.Stack(), AArgCount, 1);
}
void fn::Averageifs(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoIfs(E.Stack(), AArgCount, 2);
}

} // namespace xls
