// The logical, information, date and time functions the dispatch computes itself, and
// INDIRECT. Arguments are read from the open frame, last argument first.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <cmath>

namespace xls {

namespace {
// TRUE when the raw argument's own kind (a cell's carried kind) is AType.
void PushKindIs(TXLSFormulaEvaluator& E, TXLSFormulaValueType AType) {
    // The popped value is read in place, so the answer is worked out before Push reuses the stack.
    TValueStack& S = E.Stack();
    const TXLSFormulaValue& v = S.PopRes();
    // An area or array has no single kind, so it answers FALSE whatever its elements hold.
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    S.Push(single && v.ValType == AType);
}
} // namespace

// Both branches are already evaluated when this runs; it only picks one. Arguments come off in
// reverse: the FALSE branch if given, the TRUE branch, then the condition.
void fn::If(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // With two arguments, a condition that fails answers with this local Boolean instead of a
    // stack value.
    TXLSFormulaValue no;
    no.ValType = xfvtBoolean;
    const TXLSFormulaValue* ifFalse = AArgCount == 3 ? &S.PopRes() : &no;
    const TXLSFormulaValue& ifTrue = S.PopRes();
    bool cond = false;
    const TXc12CellError err = S.GetAsBoolean(S.PopRes(), cond);
    // errUnknown means no error. An error in the condition replaces both branches, while an error
    // inside a branch comes out only when that branch is picked.
    if (err != errUnknown)
        S.Push(err);
    else
        S.Push(cond ? ifTrue : *ifFalse);
}

// The error is consumed and turned into a Boolean, so it does not spread to the formula around it.
void fn::Isna(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    S.Push(S.GetAsError(S.PopRes()) == errNA);
}

void fn::Iserror(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // Any code but errUnknown is an error, #N/A included; Iserr below leaves that one out.
    S.Push(S.GetAsError(S.PopRes()) != errUnknown);
}

// ISERR: an error other than #N/A.
void fn::Iserr(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue& v = S.PopRes();
    // Areas and arrays answer FALSE here, whereas Isna and Iserror leave such arguments to
    // GetAsError.
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    S.Push(single && v.ValType == xfvtError && v.vErr != errNA);
}

void fn::Istext(TXLSFormulaEvaluator& E, int32_t) {
    PushKindIs(E, xfvtString);
}

void fn::Isnumber(TXLSFormulaEvaluator& E, int32_t) {
    PushKindIs(E, xfvtFloat);
}

void fn::Islogical(TXLSFormulaEvaluator& E, int32_t) {
    PushKindIs(E, xfvtBoolean);
}

// Not simply the opposite of Istext: the kind comes from GetAsValueType for areas and arrays too,
// while Istext answers FALSE to those outright.
void fn::Isnontext(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    TXLSFormulaValueType t;
    S.GetAsValueType(S.PopRes(), t);
    S.Push(t != xfvtString);
}

void fn::Isref(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // Only the form of the argument counts. A reference to a cell holding an error is still a
    // reference, and a computed value is not.
    const TXLSFormulaRefType t = S.PopRes().RefType;
    S.Push(t == xfrtRef || t == xfrtArea || t == xfrtXArea);
}

// ISBLANK: a blank cell, or an empty element of an array taken element by element.
void fn::Isblank(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    // A copy, because MakeIntersect rewrites the value it is given.
    TXLSFormulaValue v = S.PopRes();
    if (v.RefType == xfrtNone) {
        // A plain value needs both the Empty mark and no kind, so a text of length zero is not
        // blank.
        S.Push(v.Empty && v.ValType == xfvtUnknown);
        return;
    }
    // An area is first narrowed to the cell in line with the formula; the test below accepts
    // nothing but a single cell with a cell store behind it.
    if (v.RefType == xfrtArea) S.MakeIntersect(v);
    S.Push(v.RefType == xfrtRef && v.Cells && S.GetCellBlank(v.Cells, v.Col1, v.Row1));
}

// N: a number itself, a boolean 1 or 0, an error itself, anything else 0.
void fn::N(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue& v = S.PopRes();
    // An area or array fails every test below and gives 0, even when its first element is a
    // number.
    const bool single = v.RefType == xfrtNone || v.RefType == xfrtRef;
    if (single && v.ValType == xfvtFloat)
        S.Push(v.vFloat);
    else if (single && v.ValType == xfvtBoolean)
        S.Push(v.vBool ? 1.0 : 0.0);
    else if (single && v.ValType == xfvtError)
        S.Push(v.vErr);
    else
        S.Push(0.0);
}

namespace {
// ROW and COLUMN of an area in an array formula or a SUMPRODUCT argument: the numbers AFirst + 1
// to ALast + 1 as a column (ADown) or a row.
void PushNumbers(TValueStack& S, int32_t AFirst, int32_t ALast, bool ADown) {
    // Both bounds are counted from 0 and included: AFirst 2 and ALast 4 give n = 3 and the numbers
    // 3, 4, 5. The callers pass only ALast above AFirst.
    const int32_t n = ALast - AFirst + 1;
    auto a = std::make_unique<TXLSArrayItem>(xfvtFloat, ADown ? 1 : n, ADown ? n : 1, -1);
    double* d = a->Nums(); // a column or a row: the numbers lie in a row either way
    for (int32_t i = 0; i < n; ++i)
        d[i] = AFirst + i + 1;
    S.Push(std::move(a));
}
} // namespace

void fn::Row(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // Without an argument the answer is the formula's own row, held from 0 and shown from 1.
    if (AArgCount == 0) {
        S.Push(static_cast<double>(S.Row() + 1));
        return;
    }
    const TXLSFormulaValue& v = S.PopRes();
    // A plain value has no row, hence #REF!. ROW(A3:A5) has Row1 = 2 and Row2 = 4: in an array
    // context it gives 3, 4, 5 as a column, elsewhere just 3.
    if (v.RefType == xfrtNone || (!v.Cells && v.RefType == xfrtRef))
        S.Push(errRef, v);
    else if (v.RefType == xfrtArea && v.Row2 > v.Row1 && S.ArrayContext())
        PushNumbers(S, v.Row1, v.Row2, true);
    else
        S.Push(static_cast<double>(v.Row1 + 1));
}

void fn::Column(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    if (AArgCount == 0) {
        S.Push(static_cast<double>(S.Col() + 1));
        return;
    }
    const TXLSFormulaValue& v = S.PopRes();
    // The same choice as in Row, across: COLUMN(B1:D1) gives 2, 3, 4 as a row in an array context,
    // elsewhere 2.
    if (v.RefType == xfrtNone || (!v.Cells && v.RefType == xfrtRef))
        S.Push(errRef, v);
    else if (v.RefType == xfrtArea && v.Col2 > v.Col1 && S.ArrayContext())
        PushNumbers(S, v.Col1, v.Col2, false);
    else
        S.Push(static_cast<double>(v.Col1 + 1));
}

void fn::Na(TXLSFormulaEvaluator& E, int32_t) {
    E.Stack().Push(errNA);
}

void fn::True(TXLSFormulaEvaluator& E, int32_t) {
    E.Stack().Push(true);
}

void fn::False(TXLSFormulaEvaluator& E, int32_t) {
    E.Stack().Push(false);
}

void fn::Not(TXLSFormulaEvaluator& E, int32_t) {
    bool b;
    // When the pop fails nothing is pushed here; as in the other functions, PopResBoolean is
    // relied on to have left the result.
    if (E.Stack().PopResBoolean(b)) E.Stack().Push(!b);
}

void fn::Now(TXLSFormulaEvaluator& E, int32_t) {
    // The result depends on the clock and not on any cell, so the evaluator must be told that it
    // is volatile.
    E.SetVolatile();
    E.Stack().Push(rtl::Now());
}

void fn::Today(TXLSFormulaEvaluator& E, int32_t) {
    E.SetVolatile();
    // The whole part of a date value is the day and the fraction the time, so 45000.75 becomes
    // 45000.
    E.Stack().Push(std::floor(rtl::Now()));
}

void fn::Datevalue(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (!S.PopResStr(s, true)) return;
    double d;
    // d is read only after a successful parse. A value below 1, such as 0.75, has no whole day in
    // it and gives #VALUE!.
    if (rtl::TryStrToDateTime(s, S.FormatSettings(), d) && d >= 1)
        S.Push(std::floor(d));
    else
        S.Push(errValue);
}

void fn::Timevalue(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    std::string s;
    if (!S.PopResStr(s, true)) return;
    double d;
    // Keeps just the fraction: 45000.25 gives 0.25, and a date without a time gives 0.
    if (rtl::TryStrToDateTime(s, S.FormatSettings(), d) && d >= 0)
        S.Push(d - std::floor(d));
    else
        S.Push(errValue);
}

// ---- INDIRECT ----------------------------------------------------------------------------------

void fn::Indirect(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    // The work is done in a member of the evaluator because it needs the evaluator's sheet, row,
    // column and manager.
    E.DoIndirect(AArgCount);
}

// Turns a text into a reference: an optional sheet part is split off, the rest is read as an A1 or
// R1C1 address, and what is no address goes to DoName.
void TXLSFormulaEvaluator::DoIndirect(int32_t AArgCount) {
    bool a1 = true;
    if (AArgCount == 2 && !FStack.PopResBoolean(a1)) return;
    std::string text;
    if (!FStack.PopResStr(text, true)) return;
    int32_t sheet = -1;
    std::string ref = text;
    // The last exclamation mark is the separator, since a quoted sheet name may contain one
    // itself. A text that starts with its only mark is not split.
    const std::size_t bang = text.rfind('!');
    if (bang != std::string::npos && bang > 0) {
        std::string name = text.substr(0, bang);
        ref = text.substr(bang + 1);
        // Quotes are removed first, then a workbook part up to the bracket: '[Book1]Data' becomes
        // [Book1]Data, the bracket is found at 6, and Data is left.
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"')) {
            name = name.substr(1, name.size() - 2);
            const std::size_t close = name.find(']');
            if (close != std::string::npos && close > 0) name = name.substr(close + 1);
        }
        // Without a manager no sheet can be found, so a named sheet gives #REF!.
        sheet = FManager ? FManager->Worksheets().Find(name) : -1;
        if (sheet < 0) {
            FStack.Push(errRef);
            return;
        }
    }
    // The address parsers get upper case, while DoName below gets the text as it was typed.
    const std::string up = rtl::UpperCase(ref);
    int32_t c1, r1, c2, r2;
    bool ok;
    if (a1) {
        ok = AreaStrToColRow(up, c1, r1, c2, r2);
    } else {
        bool rc1, rr1, rc2, rr2;
        ok = R1C1ToArea(up, c1, r1, c2, r2, rc1, rr1, rc2, rr2);
        // A relative part is an offset from the formula's cell. R[-1]C[2] in a formula at row 4,
        // column 1 (from 0) becomes row 3, column 3, which is D4. Absolute parts are only checked
        // against the sheet's limits.
        auto shift = [](int32_t& v, bool rel, int32_t base, int32_t max) {
            if (rel) v += base;
            return v >= 0 && v <= max;
        };
        // The chain stops at a failed parse, so coordinates that were not set are not shifted.
        ok = ok && shift(c1, rc1, FCol, XLS_MAXCOL) && shift(r1, rr1, FRow, XLS_MAXROW) &&
             shift(c2, rc2, FCol, XLS_MAXCOL) && shift(r2, rr2, FRow, XLS_MAXROW);
    }
    // Without a sheet part the formula's own sheet applies. A one-cell result is pushed as a
    // single reference, not as an area, so functions that test for a single cell accept it.
    const int32_t s = sheet < 0 ? FSheetIndex : sheet;
    if (!ok)
        DoName(ref, s);
    else if (c1 == c2 && r1 == r2)
        FStack.Push(s, c1, r1);
    else
        FStack.Push(s, c1, r1, c2, r2);
}

} // namespace xls
