// The database functions DCOUNT ... DGET: one column (the field) of a database area aggregated
// over the records that meet a criteria area. Every record row of the database is scanned.
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xls {

// Evaluates a database function in two steps over a pair of sheet areas. BuildDb turns the header
// row into fields and the criteria rows into groups of conditions; SearchDb then walks the
// records, keeps those ApplyCondition accepts and aggregates one column of them. BuildDb has to
// run first, since SearchDb looks the field up in FFields and ApplyCondition reads FConditions.
// DoDatabase takes the arguments from the stack, makes these calls in order and pushes the result;
// the fn entry points differ only in the function id they pass.
TXLSFmlaDatabase::TXLSFmlaDatabase(TValueStack& AStack, const TXLSFormulaValue& ADb,
                                   const TXLSFormulaValue& ACriteria)
    : FStack(AStack), FFvDb(ADb), FFvCriteria(ACriteria) {}

// The comparison ignores case, and of two columns with the same heading the leftmost is found.
const TXLSDbField* TXLSFmlaDatabase::Find(std::string_view AName) const {
    for (const TXLSDbField& f : FFields)
        if (rtl::SameText(f.FName, AName)) return &f;
    return nullptr;
}

void TXLSFmlaDatabase::BuildDb() {
    const rtl::TFormatSettings& fs = FStack.FormatSettings();
    // Sized once before any condition is made: the conditions refer to elements of FFields, which
    // a later resize could move.
    FFields.resize(static_cast<std::size_t>(FFvDb.Col2 - FFvDb.Col1 + 1));
    for (int32_t c = FFvDb.Col1; c <= FFvDb.Col2; ++c) {
        TXLSDbField& f = FFields[static_cast<std::size_t>(c - FFvDb.Col1)];
        f.FIndex = c - FFvDb.Col1;
        FFvDb.Cells->AsString(c, FFvDb.Row1, f.FName, fs);
    }
    // One group per criteria row below the header. Rows past the sheet's used range hold no
    // condition: one empty group stands for them all (it lets every record through).
    TXLSCellMMU* cc = FFvCriteria.Cells;
    const int32_t lastRow = std::min(FFvCriteria.Row2, cc->GetLastRow());
    for (int32_t r = FFvCriteria.Row1 + 1; r <= lastRow; ++r)
        FConditions.emplace_back();
    // The max matters for a criteria area that is a header alone below the used range: with Row1 =
    // Row2 = 5 and lastRow = 3, comparing with lastRow only would add a group that accepts every
    // record.
    const bool blankRows = FFvCriteria.Row2 > std::max(lastRow, FFvCriteria.Row1);
    TXLSFormulaValue v;
    for (int32_t c = FFvCriteria.Col1; c <= FFvCriteria.Col2; ++c) {
        std::string head;
        if (!cc->AsString(c, FFvCriteria.Row1, head, fs)) continue;
        TXLSDbField* field = const_cast<TXLSDbField*>(Find(head));
        // A heading that names no field adds no condition, so the cells below it do not restrict
        // the records.
        if (!field) continue;
        for (int32_t r = FFvCriteria.Row1 + 1; r <= lastRow; ++r) {
            FStack.GetCellValue(cc, c, r, v);
            // A blank cell sets no condition; a row of blanks leaves its group empty, and that
            // group accepts every record.
            if (v.ValType == xfvtUnknown) continue;
            TXLSVarValue val;
            FVToVarValue(v, val);
            // Conditions of one row share a group even when they name the same field, so two
            // columns headed Age holding >20 and <30 select the ages between. Text is parsed for
            // an operator; other values are compared for equality.
            FConditions[static_cast<std::size_t>(r - FFvCriteria.Row1 - 1)].emplace_back(
                field, val.ValType == xfvtString ? TextCriterion(val.vStr, fs)
                                                 : TXLSCriterion(xdcoEQ, val));
            field->FUsed = true;
        }
    }
    if (blankRows) FConditions.emplace_back();
}

// A record passes when all conditions of at least one group hold. An empty group passes at once,
// while no groups at all, as with a criteria area of only a header, reject every record.
bool TXLSFmlaDatabase::ApplyCondition(int32_t ARow) const {
    TXLSFormulaValue v;
    for (const TXLSDbConditionAnd& group : FConditions) {
        bool all = true;
        for (const TXLSDbCondition& cond : group) {
            FStack.GetCellValue(FFvDb.Cells, FFvDb.Col1 + cond.Field()->FIndex, ARow, v);
            if (!cond.DoCondition(v)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

void TXLSFmlaDatabase::SearchDb(int32_t AFuncId, const std::string& AField,
                                TXLSFormulaValue& AResult) {
    // Starts as #VALUE!, which is what the early returns below leave for an unusable field.
    AResult = TXLSFormulaValue{};
    AResult.ValType = xfvtError;
    AResult.vErr = errValue;
    int32_t col = -1, n = 0;
    const auto [end, ec] = std::from_chars(AField.data(), AField.data() + AField.size(), n);
    // Text that is wholly an integer is a column position counted from 1, never a heading: "2"
    // takes the second column, and "2020" fails in a five-column database even if a column has
    // that name.
    if (ec == std::errc() && end == AField.data() + AField.size() && !AField.empty()) {
        if (n < 1 || n > Count()) return;
        col = n - 1;
    } else if (const TXLSDbField* f = Find(AField)) {
        col = f->FIndex;
    } else {
        return;
    }
    const int32_t srcCol = FFvDb.Col1 + col;
    const int32_t lastRow = std::min(FFvDb.Row2, FFvDb.Cells->GetLastRow());
    std::vector<double> numbers;
    int64_t countA = 0;
    TXLSFormulaValue v, found;
    for (int32_t r = FFvDb.Row1 + 1; r <= lastRow; ++r) {
        if (!ApplyCondition(r)) continue;
        FStack.GetCellValue(FFvDb.Cells, srcCol, r, v);
        if (v.ValType == xfvtUnknown) continue;
        // Counts any value that is not blank, text and errors included, whereas numbers takes only
        // numeric ones; DCOUNTA and DGET rely on this count.
        ++countA;
        found = v;
        if (v.ValType == xfvtFloat) numbers.push_back(v.vFloat);
    }
    const double cnt = static_cast<double>(numbers.size());
    double sum = 0, prod = 1;
    for (double x : numbers)
        sum += x, prod *= x;
    // Divides by cnt, so the cases calling it first check that there are enough numbers. For 2, 4,
    // 6 the mean is 4 and the result 8, giving DVAR 8 / 2 = 4 and DVARP 8 / 3.
    auto sumSqDev = [&] {
        const double m = sum / cnt;
        double s = 0;
        for (double x : numbers)
            s += (x - m) * (x - m);
        return s;
    };
    AResult.ValType = xfvtFloat;
    switch (AFuncId) {
    case xfn5DCOUNT:
        AResult.vFloat = cnt;
        break;
    case xfn5DCOUNTA:
        AResult.vFloat = static_cast<double>(countA);
        break;
    case xfn5DSUM:
        AResult.vFloat = sum;
        break;
    case xfn5DAVERAGE:
        // Leaving by break leads to the #DIV/0! check after the switch; a computed average returns
        // directly to avoid it. The deviation and variance cases work the same way.
        if (numbers.empty()) break;
        AResult.vFloat = sum / cnt;
        return;
    case xfn5DMIN:
        AResult.vFloat = numbers.empty() ? 0 : *std::min_element(numbers.begin(), numbers.end());
        break;
    case xfn5DMAX:
        AResult.vFloat = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
        break;
    case xfn5DPRODUCT:
        AResult.vFloat = prod;
        break;
    case xfn5DSTDEV:
    case xfn5DVAR:
        if (numbers.size() < 2) break;
        AResult.vFloat = sumSqDev() / (cnt - 1);
        if (AFuncId == xfn5DSTDEV) AResult.vFloat = std::sqrt(AResult.vFloat);
        return;
    case xfn5DSTDEVP:
    case xfn5DVARP:
        if (numbers.empty()) break;
        AResult.vFloat = sumSqDev() / cnt;
        if (AFuncId == xfn5DSTDEVP) AResult.vFloat = std::sqrt(AResult.vFloat);
        return;
    case xfn5DGET:
        // found holds the last value met, which is the only one when the count is 1. No value
        // gives #VALUE!, several give #NUM!; matching records with a blank field are not counted.
        if (countA == 1) {
            AResult = found;
            return;
        }
        AResult.ValType = xfvtError;
        AResult.vErr = countA == 0 ? errValue : errNum;
        return;
    default:
        AResult.ValType = xfvtError;
        AResult.vErr = errNA;
        return;
    }
    // The functions that reach here without returning have too few values.
    if ((AFuncId == xfn5DAVERAGE || AFuncId == xfn5DSTDEV || AFuncId == xfn5DVAR ||
         AFuncId == xfn5DSTDEVP || AFuncId == xfn5DVARP)) {
        AResult.ValType = xfvtError;
        AResult.vErr = errDiv0;
    }
}

// Database, field, criteria; both areas must be plain areas of a sheet.
static void DoDatabase(TValueStack& S, int32_t AFuncId) {
    // The arguments come off the stack last first: criteria, field, database.
    const TXLSFormulaValue crit = S.PopRes();
    std::string field;
    if (!S.PopResStr(field, true)) return;
    const TXLSFormulaValue db = S.PopRes();
    auto area = [](const TXLSFormulaValue& A) {
        // A reference without Cells has no sheet to read, so it is refused before BuildDb uses the
        // pointer.
        return (A.RefType == xfrtArea || A.RefType == xfrtRef) && A.Cells;
    };
    if (!area(db) || !area(crit)) {
        S.Push(errValue);
        return;
    }
    TXLSFmlaDatabase d(S, db, crit);
    d.BuildDb();
    TXLSFormulaValue res;
    d.SearchDb(AFuncId, field, res);
    // Errors, and the text or boolean DGET may find, are pushed as whole values.
    if (res.ValType == xfvtFloat)
        S.PushNum(res.vFloat);
    else
        S.Push(res);
}

void fn::Dcount(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DCOUNT);
}
void fn::Dsum(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DSUM);
}
void fn::Daverage(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DAVERAGE);
}
void fn::Dmin(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DMIN);
}
void fn::Dmax(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DMAX);
}
void fn::Dstdev(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DSTDEV);
}
void fn::Dvar(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DVAR);
}
void fn::Dproduct(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DPRODUCT);
}
void fn::Dstdevp(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DSTDEVP);
}
void fn::Dvarp(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DVARP);
}
void fn::Dcounta(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DCOUNTA);
}
void fn::Dget(TXLSFormulaEvaluator& E, int32_t) {
    DoDatabase(E.Stack(), xfn5DGET);
}

} // namespace xls
