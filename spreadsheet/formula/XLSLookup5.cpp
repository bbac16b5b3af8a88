// The lookup and reference functions: LOOKUP, VLOOKUP, HLOOKUP, MATCH, INDEX, OFFSET, AREAS,
// ROWS, COLUMNS, TRANSPOSE, CHOOSE, ADDRESS and HYPERLINK. Tables and vectors may be areas or
// arrays; they are read in place.
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSDecodeFmla5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/formula/XLSRangeView5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <cmath>

namespace xls {

namespace {

// The looked-up value as one plain value: an area meets the formula's row or column (else
// false: #N/A); an array stands for its first element.
bool LookupValue(TValueStack& S, TXLSFormulaValue& AValue) {
    // MakeIntersect replaces the area with the cell it meets, so the tests below see a single
    // reference.
    if (AValue.RefType == xfrtArea && !S.MakeIntersect(AValue)) return false;
    if (AValue.RefType == xfrtArray) AValue = AValue.Array()->GetAsFormulaValue(0, 0);
    // Forms that cannot stand for one value, such as a list of areas, are refused.
    if (AValue.RefType != xfrtNone && AValue.RefType != xfrtRef) return false;
    // Only the reference form is dropped; the value carried with it stays, so callers can go by
    // ValType alone.
    AValue.RefType = xfrtNone;
    return true;
}

// Approximate matching: an element of the value's kind not above the value (numbers and texts,
// texts folded) or equal to it (booleans, errors).
bool NotAbove(const TXLSFormulaValue& AElem, const TXLSFormulaValue& AValue) {
    // Kinds are not converted: the text 5 is not below the number 6. Blank elements match no
    // number or text, and a blank looked-up value matches nothing.
    if (AElem.ValType != AValue.ValType) return false;
    switch (AValue.ValType) {
    case xfvtFloat:
        return AElem.vFloat <= AValue.vFloat;
    case xfvtString:
        return rtl::CompareText(AElem.vStr, AValue.vStr) <= 0;
    case xfvtBoolean:
        return AElem.vBool == AValue.vBool;
    case xfvtError:
        return AElem.vErr == AValue.vErr;
    default:
        return false;
    }
}

// Pushes the value at (AC, AR) of a grid: a cell as a reference carrying its value, an element
// or a single value as it is.
void PushAt(TValueStack& S, const TXLSRangeView& AG, int32_t AC, int32_t AR) {
    // Positions count from 0 within the grid. This also catches a LOOKUP result vector shorter
    // than the lookup vector.
    if (AC < 0 || AR < 0 || AC >= AG.W || AR >= AG.H) {
        S.Push(errNA);
    } else if (AG.IsCells()) {
        // Pushing a reference lets a surrounding function such as OFFSET or ROW work on the cell
        // found.
        S.Push(AG.Cells, AG.Col + AC, AG.Row + AR);
    } else {
        TXLSFormulaValue v;
        AG.Get(AC, AR, S, v);
        S.Push(v);
    }
}

// The order of two values of one kind: numbers, texts folded, booleans, errors by number.
int Compare(const TXLSFormulaValue& A, const TXLSFormulaValue& B) {
    // Both values must be of one kind, since only A's kind is looked at; Match makes sure of that
    // before it calls.
    switch (A.ValType) {
    case xfvtFloat:
        return A.vFloat < B.vFloat ? -1 : A.vFloat > B.vFloat;
    case xfvtString:
        return rtl::CompareText(A.vStr, B.vStr);
    case xfvtBoolean:
        return int(A.vBool) - int(B.vBool);
    case xfvtError:
        return int(A.vErr) - int(B.vErr);
    default:
        return 0;
    }
}

} // namespace

// ---- LOOKUP ------------------------------------------------------------------------------------

void fn::Lookup(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    TXLSFormulaValue result;
    if (AArgCount >= 3) {
        result = S.PopRes();
        // The result vector is checked before the other arguments are popped, so its own error or
        // #N/A wins over theirs.
        if (!S.IsVector(result)) {
            S.Push(result.RefType == xfrtNone && result.ValType == xfvtError ? result.vErr : errNA);
            return;
        }
    }
    // Copies, not references: the views and comparisons below still use these values while the
    // stack is in use.
    const TXLSFormulaValue vec = S.PopRes();
    TXLSFormulaValue value = S.PopRes();
    // An error given in place of the vector wins over an error in the looked-up value.
    if (vec.RefType == xfrtNone && vec.ValType == xfvtError) {
        S.Push(vec.vErr);
        return;
    }
    if (!LookupValue(S, value)) {
        S.Push(errNA);
        return;
    }
    if (value.ValType == xfvtError) {
        S.Push(value.vErr);
        return;
    }
    TXLSRangeView look, res;
    if (!look.Init(vec)) {
        S.Push(errNA);
        return;
    }
    // The lookup vector is its first column when it is at least as tall as wide, else its first
    // row; the two-argument form answers from the last column or row.
    const bool down = look.H >= look.W;
    if (AArgCount >= 3) {
        res.Init(result);
    } else {
        res = look;
    }
    const int32_t n = down ? look.H : look.W;
    // Rows of cells below the data are blank and could not match, so a whole-column vector is
    // walked only as far as its data.
    const int32_t limit = look.IsCells() && down ? std::min(n, look.DataRows()) : n;
    int32_t found = -1;
    TXLSFormulaValue e;
    for (int32_t i = 0; i < limit; ++i) {
        look.Get(down ? 0 : i, down ? i : 0, S, e);
        // The walk does not stop at a larger element, so the last one not above the value wins
        // even in unsorted data: 4 in 1, 3, 9, 2 finds the 2 at index 3.
        if (NotAbove(e, value)) found = i;
    }
    if (found < 0) {
        S.Push(errNA);
        return;
    }
    if (AArgCount >= 3) {
        // The result vector has its own direction, so a column may be searched and a row answer. A
        // single cell counts as a column, and any index but 0 then gives #N/A.
        const bool resDown = res.H > 1 || res.W == 1;
        PushAt(S, res, resDown ? 0 : found, resDown ? found : 0);
    } else {
        // With a lookup area 5 rows by 2 columns, column 0 is searched and column 1 answers from
        // the row found.
        PushAt(S, res, down ? res.W - 1 : found, down ? found : res.H - 1);
    }
}

// ---- VLOOKUP and HLOOKUP -----------------------------------------------------------------------

// Exact mode answers the first match; approximate mode the last element not above the value.
static void DoVHLookup(TValueStack& S, int32_t AArgCount, bool AVertical) {
    bool approx = true;
    if (AArgCount >= 4) {
        // Looked at before it is popped, because an argument left empty after its comma means
        // exact mode here, while leaving the argument out altogether means approximate mode.
        const TXLSFormulaValue& a = S.PeekRes(0);
        if (a.RefType == xfrtNone && a.ValType == xfvtUnknown) {
            S.PopRes(); // an omitted argument is FALSE
            approx = false;
        } else if (!S.PopResBoolean(approx)) {
            return;
        }
    }
    int32_t n;
    if (!S.PopResInt(n)) return;
    const TXLSFormulaValue table = S.PopRes();
    TXLSFormulaValue value = S.PopRes();
    if (table.RefType == xfrtNone && table.ValType == xfvtError) {
        S.Push(table.vErr);
        return;
    }
    TXLSRangeView t;
    // A column or row number of 0 or less is #VALUE!, while one past the table is #REF! further
    // down.
    if (table.RefType == xfrtNone || !t.Init(table) || n <= 0) {
        S.Push(errValue);
        return;
    }
    if (!LookupValue(S, value)) {
        S.Push(errNA);
        return;
    }
    // Comes before the test of the value's own error: looking up #DIV/0! in a two-column table
    // with column number 3 gives #REF!.
    if (n > (AVertical ? t.W : t.H)) {
        S.Push(errRef);
        return;
    }
    if (value.ValType == xfvtError) {
        S.Push(value.vErr);
        return;
    }
    // A vertical search stops at the last row with data; a horizontal one covers the full width.
    const int32_t len = AVertical ? t.DataRows() : t.W;
    TXLSCriterion exact;
    // Built once before the walk, and only for exact mode; approximate mode compares through
    // NotAbove.
    if (!approx) {
        TXLSVarValue v;
        FVToVarValue(value, v);
        exact = TXLSCriterion(xdcoEQ, v);
    }
    int32_t found = -1;
    TXLSFormulaValue e;
    // A number looked up exactly in a column the pass has read before: its first row.
    TXLSRangeView first = t;
    // Only the key column is searched, so this view is cut to one column. t stays whole because
    // the answer is taken from it.
    first.W = 1;
    if (AVertical) first.UseColumnCache(S);
    // The cache serves exact searches for a number only. Its row counts from the table's top, so
    // it goes straight to PushAt, and a negative row means the number is not there.
    if (first.Column && !approx && value.ValType == xfvtFloat) {
        found = TXLSColumnCache::FirstRowOf(*first.Column, value.vFloat);
        if (found < 0)
            S.Push(errNA);
        else
            PushAt(S, t, n - 1, found);
        return;
    }
    // A vertical walk reads through the narrowed view, a horizontal one through the first row of
    // the whole table.
    for (int32_t i = 0; i < len; ++i) {
        (AVertical ? first : t).Get(AVertical ? 0 : i, AVertical ? i : 0, S, e);
        // Approximate mode goes on to the end, as LOOKUP does. Exact mode asks for the same kind
        // first, so the number 1 does not find the text 1, and stops at the first match.
        if (approx) {
            if (NotAbove(e, value)) found = i;
        } else if (e.ValType == value.ValType && exact.Matches(e)) {
            found = i;
            break;
        }
    }
    // Column number 3 with row index 4 found reads column 2, row 4 of the table; HLOOKUP swaps the
    // two.
    if (found < 0)
        S.Push(errNA);
    else
        PushAt(S, t, AVertical ? n - 1 : found, AVertical ? found : n - 1);
}

// ---- MATCH -------------------------------------------------------------------------------------

void fn::Match(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // Without a third argument the data is taken as ascending and the nearest value not above the
    // looked-up one is wanted.
    int32_t type = 1;
    if (AArgCount >= 3 && !S.PopResInt(type)) return;
    const TXLSFormulaValue vec = S.PopRes();
    TXLSFormulaValue value = S.PopRes();
    if (vec.RefType == xfrtNone && vec.ValType == xfvtError) {
        S.Push(vec.vErr);
        return;
    }
    if (!LookupValue(S, value)) {
        S.Push(errNA);
        return;
    }
    if (value.ValType == xfvtError) {
        S.Push(value.vErr);
        return;
    }
    TXLSRangeView g;
    // A block with several rows and columns has no single position to answer with, so it gives
    // #N/A.
    if (!S.IsVector(vec) || !g.Init(vec)) {
        S.Push(errNA);
        return;
    }
    // A single cell counts as a column.
    const bool down = g.W == 1;
    const int32_t len = down ? g.DataRows() : g.W;
    // g.Column stays null when no cached column serves this vector, and the walks below do the
    // work.
    g.UseColumnCache(S);
    if (g.Column && type == 0 && value.ValType == xfvtFloat) { // as in VLOOKUP
        const int32_t i = TXLSColumnCache::FirstRowOf(*g.Column, value.vFloat);
        if (i < 0)
            S.Push(errNA);
        else
            S.Push(static_cast<double>(i + 1));
        return;
    }
    if (g.Arr && type == 0 && (value.ValType == xfvtFloat || value.ValType == xfvtBoolean)) {
        // A number or Boolean looked up exactly in an array: its elements read where they lie.
        const TXLSArrayItem& a = *g.Arr;
        // A Boolean key becomes 1 or 0 to be compared with the stored doubles; the kind test
        // beside each comparison keeps TRUE from matching the number 1.
        const double key = value.ValType == xfvtFloat ? value.vFloat : value.vBool ? 1 : 0;
        // The array may store fewer rows than it stands for; positions from this row on are
        // answered by its tail.
        const int32_t rows = a.StoredRows();
        int32_t found = -1;
        for (int32_t i = 0; i < len; ++i) {
            const int32_t c = down ? 0 : i, r = down ? i : 0;
            if (r >= rows) { // the tail stands for every position from here
                // All tail positions hold the same value, so testing the first settles the rest,
                // and the loop ends whether it matches or not.
                const TXLSVarValue& t = a.Tail();
                if (t.ValType == value.ValType &&
                    (t.ValType == xfvtFloat ? t.vFloat == key : t.vBool == (key != 0)))
                    found = i;
                break;
            }
            // Elements lie column after column, so column c starts at c * rows. In a stored single
            // row, c = 3 is element 3. The factors are widened before the multiplication so that
            // the product cannot overflow 32 bits.
            if (a.KindAt(c, r) == value.ValType &&
                a.Nums()[std::size_t(c) * std::size_t(rows) + std::size_t(r)] == key) {
                found = i;
                break;
            }
        }
        if (found < 0)
            S.Push(errNA);
        else
            S.Push(static_cast<double>(found + 1));
        return;
    }
    // The general walk, for texts, for approximate types and for exact searches the two shortcuts
    // above do not cover.
    TXLSVarValue v;
    FVToVarValue(value, v);
    const TXLSCriterion eq(xdcoEQ, v);
    int32_t res = -1, last = -1;
    TXLSFormulaValue e;
    for (int32_t i = 0; i < len && (type == 0 || type == 1 || type == -1); ++i) {
        g.Get(down ? 0 : i, down ? i : 0, S, e);
        // Blanks and elements of another kind are stepped over: they neither match nor end the
        // walk, and last still points to the latest element of the right kind.
        if (e.ValType == xfvtUnknown || e.ValType != value.ValType) continue;
        if (type == 0) {
            if (eq.Matches(e)) {
                res = i;
                break;
            }
            continue;
        }
        // Sorted data: the first element past the value ends the walk.
        const int cmp = Compare(e, value);
        // For type 1 and 25 in 10, 20, 30, the 30 ends the walk and last is index 1, so the answer
        // is 2. For type -1 the data descends: 25 in 30, 20, 10 gives 1. If the very first element
        // is past the value, last is still -1 and the result is #N/A, unless eq accepts that
        // element.
        if (type == 1 ? cmp > 0 : cmp < 0) {
            res = eq.Matches(e) ? i : last;
            break;
        }
        // Equal elements do not stop the walk, so 2 in 1, 2, 2, 3 gives position 3, the last of
        // the equals. Reaching the end leaves the last comparable element as the answer.
        res = last = i;
    }
    if (res < 0)
        S.Push(errNA);
    else
        S.Push(static_cast<double>(res + 1));
}

// ---- INDEX -------------------------------------------------------------------------------------

void fn::Index(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // Indexes count from 0. A column or area argument left out keeps index 0, the first one, and n
    // only holds each number as it is popped.
    int32_t c = 0, r = 0, a = 0, n;
    // A number from 1 on as an index from 0; 0 and below all as -1 (without overflow).
    auto index = [](int32_t ANumber) { return ANumber > 0 ? ANumber - 1 : -1; };
    if (AArgCount >= 4) {
        if (!S.PopResInt(n)) return;
        a = index(n);
    }
    if (AArgCount >= 3) {
        if (!S.PopResInt(n)) return;
        c = index(n);
    }
    if (!S.PopResInt(n)) return;
    r = index(n);
    TXLSFormulaValue ref = S.PopRes();
    if (ref.RefType == xfrtNone && ref.ValType == xfvtError) {
        S.Push(ref.vErr);
        return;
    }
    // One area is picked from the list and takes the place of ref, so the code below deals with a
    // single area only.
    if (ref.RefType == xfrtAreaList) {
        const TCellAreas& list = *ref.Areas();
        // Area number 0 arrives here as -1 and is refused; it has no meaning of a whole, unlike a
        // row or column of 0.
        if (a < 0 || a >= list.Count()) {
            S.Push(errRef);
            return;
        }
        const TCellArea& ar = list.Items(a);
        TXLSFormulaValue one;
        one.RefType = xfrtArea;
        one.Cells = static_cast<TXLSCellMMU*>(ar.Obj());
        one.Col1 = ar.Col1(), one.Row1 = ar.Row1(), one.Col2 = ar.Col2(), one.Row2 = ar.Row2();
        ref = one;
        // The area number is used up; the test below would otherwise refuse any area but the
        // first.
        a = 0;
    }
    // Anything but a list has just one area, so only area number 1 is valid.
    if (a != 0) {
        S.Push(errRef);
        return;
    }
    TXLSRangeView g;
    if (!g.Init(ref)) {
        S.Push(errRef);
        return;
    }
    // Two arguments on a single row: the number picks the column.
    if (AArgCount == 2 && g.H == 1) c = r, r = 0;
    // Comes after the swap above, so INDEX(A1:E1, 3) is tested as column 2, row 0. Negative
    // indexes pass, because they stand for a whole row or column.
    if (c >= g.W || r >= g.H) {
        S.Push(errRef);
        return;
    }
    if (ref.RefType == xfrtNone) {
        if (c <= 0 && r <= 0)
            S.Push(ref);
        else
            S.Push(errRef);
        return;
    }
    // A negative row or column (0 given) stands for the whole column or row.
    if (c >= 0 && r >= 0) {
        PushAt(S, g, c, r);
        return;
    }
    // The whole of a dimension of size 1 is one element. INDEX(A1:A9, 4, 0) has c = -1, which
    // becomes 0, and the single cell A4 is pushed instead of an area of one cell.
    if (c < 0 && g.W == 1) c = 0;
    if (r < 0 && g.H == 1) r = 0;
    if (c >= 0 && r >= 0) {
        PushAt(S, g, c, r);
        return;
    }
    // A negative index spans the full side. INDEX(B2:D5, 2, 0) gives c1 = 0, c2 = 2 and r1 = r2 =
    // 1, which is the area B3:D3.
    const int32_t c1 = c < 0 ? 0 : c, c2 = c < 0 ? g.W - 1 : c;
    const int32_t r1 = r < 0 ? 0 : r, r2 = r < 0 ? g.H - 1 : r;
    // A part of an area is pushed as an area, so it stays a reference and no cell is read here.
    if (g.IsCells()) {
        S.Push(g.Cells, g.Col + c1, g.Row + r1, g.Col + c2, g.Row + r2);
        return;
    }
    if (c1 == 0 && r1 == 0 && c2 == g.W - 1 && r2 == g.H - 1) { // the whole array, as it is
        S.Push(ref);
        return;
    }
    // Part of an array becomes a new array, with positions shifted to start at 0.
    auto arr = std::make_unique<TXLSArrayItem>(c2 - c1 + 1, r2 - r1 + 1);
    TXLSFormulaValue e;
    for (int32_t y = r1; y <= r2; ++y)
        for (int32_t x = c1; x <= c2; ++x) {
            g.Get(x, y, S, e);
            arr->Add(x - c1, y - r1, e);
        }
    S.Push(std::move(arr));
}

// ---- OFFSET, AREAS, ROWS, COLUMNS --------------------------------------------------------------

void fn::Offset(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    // The ones for h and w only get a left-out size past the zero test; the reference's own height
    // and width are then kept.
    int32_t h = 1, w = 1, dr, dc;
    if (AArgCount >= 5 && !S.PopResInt(w)) return;
    if (AArgCount >= 4 && !S.PopResInt(h)) return;
    if (!S.PopResInt(dc) || !S.PopResInt(dr)) return;
    const TXLSFormulaValue ref = S.PopRes();
    // Only a reference to cells can be moved. A plain error is passed on, anything else is
    // #VALUE!.
    if ((ref.RefType != xfrtRef && ref.RefType != xfrtArea) || !ref.Cells) {
        S.Push(ref.RefType == xfrtNone && ref.ValType == xfvtError ? ref.vErr : errValue);
        return;
    }
    if (h == 0 || w == 0) {
        S.Push(errRef);
        return;
    }
    // Calculated in 64 bits, so a very large offset reaches the range check below instead of
    // overflowing.
    int64_t c1 = int64_t(ref.Col1) + dc, c2 = int64_t(ref.Col2) + dc;
    int64_t r1 = int64_t(ref.Row1) + dr, r2 = int64_t(ref.Row2) + dr;
    // A negative width runs left from the moved corner, which stays inside: c1 = 5 and w = -3 give
    // c1 = 3, then c2 = 5. c2 is worked out from the new c1, so the order of the two assignments
    // matters.
    if (AArgCount >= 5) {
        if (w > 0)
            c2 = c1 + w - 1;
        else
            c1 = c1 + w + 1, c2 = c1 - w - 1;
    }
    // The height follows the same rule upwards: r1 = 9 and h = -2 give rows 8 to 9.
    if (AArgCount >= 4) {
        if (h > 0)
            r2 = r1 + h - 1;
        else
            r1 = r1 + h + 1, r2 = r1 - h - 1;
    }
    // Tested after resizing, since a negative size can push the start off the sheet. Past this
    // point the casts to 32 bits lose nothing.
    if (c1 < 0 || r1 < 0 || c2 > XLS_MAXCOL || r2 > XLS_MAXROW || c1 > c2 || r1 > r2) {
        S.Push(errRef);
        return;
    }
    if (c1 == c2 && r1 == r2)
        S.Push(ref.Cells, int32_t(c1), int32_t(r1));
    else
        S.Push(ref.Cells, int32_t(c1), int32_t(r1), int32_t(c2), int32_t(r2));
}

void fn::Areas(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue ref = S.PopRes();
    switch (ref.RefType) {
    case xfrtRef:
    case xfrtArea:
    case xfrtXArea:
        S.Push(1.0);
        break;
    case xfrtAreaList:
        S.Push(static_cast<double>(ref.Areas()->Count()));
        break;
    default:
        // A plain value or an array is no reference: its error is passed on if it carries one,
        // otherwise the answer is #VALUE!.
        S.Push(ref.ValType == xfvtError ? ref.vErr : errValue);
        break;
    }
}

// Only an error given as a plain value is passed on; a reference to a cell that holds an error is
// still measured. A plain value counts as one row and one column.
static void DoRowsColumns(TValueStack& S, bool ARows) {
    const TXLSFormulaValue ref = S.PopRes();
    TXLSRangeView g;
    if (ref.RefType == xfrtNone && ref.ValType == xfvtError) {
        S.Push(ref.vErr);
    } else if (ref.RefType == xfrtNone) {
        S.Push(1.0);
    } else if (ref.RefType == xfrtXArea) {
        // An xfrtXArea is measured from its corners without a view; both ends count, so rows 1 to
        // 3 give 3.
        S.Push(static_cast<double>(ARows ? ref.Row2 - ref.Row1 + 1 : ref.Col2 - ref.Col1 + 1));
    } else if (g.Init(ref)) {
        S.Push(static_cast<double>(ARows ? g.H : g.W));
    } else {
        S.Push(errRef);
    }
}

// ---- TRANSPOSE, CHOOSE -------------------------------------------------------------------------

void fn::Transpose(TXLSFormulaEvaluator& E, int32_t) {
    TValueStack& S = E.Stack();
    const TXLSFormulaValue ref = S.PopRes();
    TXLSRangeView g;
    if (ref.RefType == xfrtNone && ref.ValType == xfvtError) {
        S.Push(ref.vErr);
        return;
    }
    if (!g.Init(ref)) {
        S.Push(errValue);
        return;
    }
    // The limit of 4,194,304 elements is tested before the result array is allocated, and blank
    // cells of the area count towards it.
    if (g.Count() > 4 * 1024 * 1024) {
        S.Push(errNum);
        return;
    }
    // The sides change places: the source height is the new width.
    auto arr = std::make_unique<TXLSArrayItem>(g.H, g.W);
    TXLSFormulaValue e;
    // Cell rows below the data are not read; their places in the result stay unset, like those of
    // the blanks skipped below.
    const int32_t rows = g.IsCells() ? g.DataRows() : g.H;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < g.W; ++x) {
            g.Get(x, y, S, e);
            if (e.ValType != xfvtUnknown) arr->Add(y, x, e);
        }
    S.Push(std::move(arr));
}

// The value picked is pushed as it was passed: a reference stays a reference.
void fn::Choose(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    double d;
    TXc12CellError err;
    // The index is read by position in the open frame, not popped, because the choice to push is
    // also fetched by position. A value that gives no number counts as 0 and ends as #VALUE!.
    if (!S.GetAsFloat(S.Arg(0), d, err)) d = 0;
    if (err != errUnknown) {
        S.Push(err);
        return;
    }
    const double t = std::trunc(d);
    // Compared as a double before the cast, so a huge index cannot overflow. With three arguments
    // there are two choices, so t may be 1 or 2, and an index of 2.9 picks the second.
    if (t < 1 || t > AArgCount - 1) {
        S.Push(errValue);
        return;
    }
    // Argument 0 is the index, so choice t is argument t. It is copied before the push, and errors
    // in choices not picked do not show.
    const TXLSFormulaValue v = S.Arg(static_cast<int32_t>(t));
    S.Push(v);
}

// ---- ADDRESS, HYPERLINK ------------------------------------------------------------------------

void fn::Address(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    int32_t kind = 1, row, col;
    bool a1 = true;
    std::string sheet;
    if (AArgCount >= 5 && !S.PopResStr(sheet, true)) return;
    if (AArgCount >= 4) {
        // Looked at before popping, as in DoVHLookup, but an empty argument means TRUE here and
        // not FALSE.
        const TXLSFormulaValue& f = S.PeekRes(0);
        if (f.RefType == xfrtNone && f.ValType == xfvtUnknown)
            S.PopRes(); // omitted: A1 style
        else if (!S.PopResBoolean(a1))
            return;
    }
    if (AArgCount >= 3) {
        // An empty argument keeps kind 1, both parts absolute.
        const TXLSFormulaValue& f = S.PeekRes(0);
        if (f.RefType == xfrtNone && f.ValType == xfvtUnknown)
            S.PopRes();
        else if (!S.PopResInt(kind))
            return;
    }
    if (!S.PopResInt(col) || !S.PopResInt(row)) return;
    // Row and column are numbers from 1 here, so each limit is one more than the highest index.
    if (col < 1 || col > XLS_MAXCOL + 1 || row < 1 || row > XLS_MAXROW + 1) {
        S.Push(errValue);
        return;
    }
    // Kind 2 fixes only the row, 3 only the column, 4 neither; any other number acts as 1.
    // ADDRESS(2, 3) gives $C$2, and with kind 2 it gives C$2.
    const bool absRow = kind != 3 && kind != 4, absCol = kind != 2 && kind != 4;
    std::string text;
    if (a1) {
        text = ColRowToRefStr(col - 1, row - 1, absCol, absRow);
    } else {
        // A relative part is the given number in brackets, not a distance from the formula's cell:
        // row 2, column 3 with kind 4 gives R[2]C[3].
        text = absRow ? "R" + std::to_string(row) : "R[" + std::to_string(row) + "]";
        text += absCol ? "C" + std::to_string(col) : "C[" + std::to_string(col) + "]";
    }
    // A sheet text of length zero adds no exclamation mark.
    if (!sheet.empty()) text = TXLSFormulaDecoder::CheckNameChars(sheet) + "!" + text;
    S.PushText(text);
}

void fn::Hyperlink(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    TValueStack& S = E.Stack();
    std::string friendly, link;
    if (AArgCount >= 2 && !S.PopResStr(friendly, true)) return;
    // The link is read even when the friendly text is shown, so a link that cannot be read ends
    // the function before any text is pushed.
    if (!S.PopResStr(link, true)) return;
    S.PushText(AArgCount >= 2 ? friendly : link);
}

// ---- Functions that share a routine -------------------------------------------------------------

void fn::Vlookup(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    // TRUE searches down the first column and answers from the numbered column; Hlookup passes
    // FALSE to search along the first row.
    DoVHLookup(E.Stack(), AArgCount, true);
}
void fn::Hlookup(TXLSFormulaEvaluator& E, int32_t AArgCount) {
    DoVHLookup(E.Stack(), AArgCount, false);
}
void fn::Rows(TXLSFormulaEvaluator& E, int32_t) {
    DoRowsColumns(E.Stack(), true);
}
void fn::Columns(TXLSFormulaEvaluator& E, int32_t) {
    DoRowsColumns(E.Stack(), false);
}

} // namespace xls
