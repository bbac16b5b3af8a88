// Cell references and areas as text. Every reader checks a part's length before it accumulates
// letters or digits, so no value can wrap and nothing beyond the sheet's limits is accepted.
#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>

namespace xls {

// Turns A1 and R1C1 text into zero-based columns and rows, writes A1 text back, and does the
// arithmetic on cell areas. The public A1 readers choose a set of limits and pass the text down to
// LettersToCol and DigitsToRow, where the range checks sit. R1C1 text is split by ReadR1C1Ref into
// two TR1C1Part values, whose gaps the public functions fill. The writers build on ColToRefStr and
// RowToRefStr and do not check the sheet's upper limits. No state is kept between calls.
const char* const Xc12CellErrorNames[XLS_LAST_CELL_ERROR + 1] = {
    "_ERROR_ERROR_", "#NULL!",    "#DIV/0!",       "#VALUE!",   "#REF!",      "#NAME?",
    "#NUM!",         "#N/A",      "#GETTING_DATA", "#SPILL!",   "#CALC!",     "#FIELD!",
    "#BLOCKED!",     "#CONNECT!", "#BUSY!",        "#UNKNOWN!", "#EXTERNAL!", "#PYTHON!"};

namespace {

// Highest zero-based indexes, both inclusive. Passing them as a parameter lets one set of parsers
// serve both sheet sizes.
struct TLimits {
    int32_t MaxCol;
    int32_t MaxRow;
};
constexpr TLimits kLimits{XLS_MAXCOL, XLS_MAXROW};
constexpr TLimits kLimits97{XLS_MAXCOL97, XLS_MAXROW97};

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters A..Z as a zero-based column; at most three letters are read (four always exceed).
bool LettersToCol(std::string_view s, int32_t maxCol, int32_t& col) {
    // Three letters give at most ZZZ = 18278, so the sum below stays small. Lower-case letters are
    // refused.
    if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), IsUpper)) return false;
    // There is no zero digit: A counts 1 and Z counts 26. "AB" gives 1, then 1 * 26 + 2 = 28, so
    // column 27; "XFD" gives 16384, so column 16383, the last one of the large sheet.
    int32_t v = 0;
    for (char c : s)
        v = v * 26 + (c - 'A' + 1);
    if (v - 1 > maxCol) return false;
    col = v - 1;
    return true;
}

// Digits as a zero-based row; leading zeros allowed, row number 0 refused.
bool DigitsToRow(std::string_view s, int32_t maxRow, int32_t& row) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return false;
    // Zeros go before the length test, so "0000000012" is still row 11. One character is kept, so
    // "0" reaches the test for v < 1.
    while (s.size() > 1 && s.front() == '0')
        s.remove_prefix(1);
    // Seven digits are enough for 1048576 and give at most 9999999, which cannot overflow v.
    if (s.size() > 7) return false;
    int32_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    if (v < 1 || v - 1 > maxRow) return false;
    row = v - 1;
    return true;
}

// Removes a single "$"; a second one stays in the text and makes the letter or digit reader fail.
std::string_view SkipDollar(std::string_view s, bool& abs) {
    abs = !s.empty() && s.front() == '$';
    if (abs) s.remove_prefix(1);
    return s;
}

// The leading run of capitals is the column and the rest is the row, each with its own optional
// "$". "$AB$12" gives column 27 and row 11, both absolute.
bool ParseRef(std::string_view s, const TLimits& lim, int32_t& col, int32_t& row, bool& absCol,
              bool& absRow) {
    s = SkipDollar(s, absCol);
    std::size_t n = 0;
    while (n < s.size() && IsUpper(s[n]))
        ++n;
    int32_t c, r;
    if (!LettersToCol(s.substr(0, n), lim.MaxCol, c)) return false;
    std::string_view digits = SkipDollar(s.substr(n), absRow);
    if (!DigitsToRow(digits, lim.MaxRow, r)) return false;
    // Written only once both parts have parsed, so a failure leaves col and row as they were. The
    // two flags may already have changed by then.
    col = c;
    row = r;
    return true;
}

bool ParseCol(std::string_view s, const TLimits& lim, int32_t& col) {
    bool abs;
    return LettersToCol(SkipDollar(s, abs), lim.MaxCol, col);
}

bool ParseRow(std::string_view s, const TLimits& lim, int32_t& row) {
    bool abs;
    return DigitsToRow(SkipDollar(s, abs), lim.MaxRow, row);
}

// Whole columns or whole rows ("A:C", "1:3"), the second not before the first.
bool ParseColsOrRows(std::string_view l, std::string_view r, const TLimits& lim, int32_t& c1,
                     int32_t& r1, int32_t& c2, int32_t& r2) {
    int32_t a, b;
    // The left side decides the kind, and the right side must then be of the same kind: "A:3"
    // fails.
    if (ParseCol(l, lim, a)) {
        if (!ParseCol(r, lim, b) || b < a) return false;
        // "B:D" becomes columns 1 to 3 with every row from 0 to lim.MaxRow.
        c1 = a, c2 = b, r1 = 0, r2 = lim.MaxRow;
        return true;
    }
    if (ParseRow(l, lim, a)) {
        if (!ParseRow(r, lim, b) || b < a) return false;
        r1 = a, r2 = b, c1 = 0, c2 = lim.MaxCol;
        return true;
    }
    return false;
}

bool ParseArea(std::string_view s, const TLimits& lim, int32_t& c1, int32_t& r1, int32_t& c2,
               int32_t& r2) {
    bool a, b;
    auto colon = s.find(':');
    // Without a colon only a full cell reference will do, so "A" alone is refused; "B2" becomes an
    // area with equal corners.
    if (colon == std::string_view::npos) {
        int32_t c, r;
        if (!ParseRef(s, lim, c, r, a, b)) return false;
        c1 = c2 = c, r1 = r2 = r;
        return true;
    }
    std::string_view left = s.substr(0, colon), right = s.substr(colon + 1);
    // Locals are needed because the left corner may parse before the right one fails, and the
    // caller's values must not be half changed.
    int32_t lc, lr, rc, rr;
    // Corners keep the order of the text: "C3:A1" gives c1 = 2 and c2 = 0. NormalizeArea puts such
    // corners in order.
    if (ParseRef(left, lim, lc, lr, a, b) && ParseRef(right, lim, rc, rr, a, b)) {
        c1 = lc, r1 = lr, c2 = rc, r2 = rr;
        return true;
    }
    return ParseColsOrRows(left, right, lim, c1, r1, c2, r2);
}

} // namespace

// ---- Reading A1 -----------------------------------------------------------------------------

bool RefStrToColRow(std::string_view S, int32_t& Col, int32_t& Row) {
    bool a, b;
    return ParseRef(S, kLimits, Col, Row, a, b);
}

bool RefStrToColRow(std::string_view S, int32_t& Col, int32_t& Row, bool& AbsCol, bool& AbsRow) {
    // ParseRef sets its flags before it knows the outcome; the locals keep AbsCol and AbsRow
    // unchanged on failure.
    bool a, b;
    if (!ParseRef(S, kLimits, Col, Row, a, b)) return false;
    AbsCol = a, AbsRow = b;
    return true;
}

bool ColStrToCol(std::string_view S, int32_t& Col) {
    return ParseCol(S, kLimits, Col);
}

bool RowStrToRow(std::string_view S, int32_t& Row) {
    return ParseRow(S, kLimits, Row);
}

bool AreaStrToColRow(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2,
                     int32_t& Row2) {
    auto bang = S.find('!');
    // The text before the first "!" is dropped without being checked. A "!" at the very start is
    // kept and makes the parse fail.
    if (bang != std::string_view::npos && bang > 0) S.remove_prefix(bang + 1);
    return ParseArea(S, kLimits, Col1, Row1, Col2, Row2);
}

bool AreaStrToColRow(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2,
                     bool& AbsCol1, bool& AbsRow1, bool& AbsCol2, bool& AbsRow2) {
    // Whole columns such as "A:C" also fail here, since ParseRef needs a row number on each side.
    auto colon = S.find(':');
    if (colon == std::string_view::npos) return false;
    int32_t c1, r1, c2, r2;
    bool a1, b1, a2, b2;
    if (!ParseRef(S.substr(0, colon), kLimits, c1, r1, a1, b1) ||
        !ParseRef(S.substr(colon + 1), kLimits, c2, r2, a2, b2))
        return false;
    Col1 = c1, Row1 = r1, Col2 = c2, Row2 = r2;
    AbsCol1 = a1, AbsRow1 = b1, AbsCol2 = a2, AbsRow2 = b2;
    return true;
}

TXLSCellArea AreaStrToCellArea(std::string_view S) {
    TXLSCellArea a;
    bool ok = S.find(':') != std::string_view::npos
                  ? AreaStrToColRow(S, a.Col1, a.Row1, a.Col2, a.Row2)
                  : RefStrToColRow(S, a.Col1, a.Row1);
    if (!ok) return TXLSCellArea{};
    // RefStrToColRow fills only the first corner. Copying it makes "C5" a one-cell area for which
    // AreaIsRef holds.
    if (S.find(':') == std::string_view::npos) a.Col2 = a.Col1, a.Row2 = a.Row1;
    return a;
}

bool RefStrToColRow97(std::string_view S, int32_t& Col, int32_t& Row) {
    bool a, b;
    // The smaller limits end at IV65536: "IW1" would be column 256 and is refused.
    return ParseRef(S, kLimits97, Col, Row, a, b);
}

bool ColStrToCol97(std::string_view S, int32_t& Col) {
    return ParseCol(S, kLimits97, Col);
}

bool RowStrToRow97(std::string_view S, int32_t& Row) {
    return ParseRow(S, kLimits97, Row);
}

bool AreaStrToColRow97(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2,
                       int32_t& Row2) {
    // Whole columns end at row 65535 here, and no sheet prefix is removed.
    return ParseArea(S, kLimits97, Col1, Row1, Col2, Row2);
}

// ---- Writing A1 -----------------------------------------------------------------------------

std::string ColToRefStr(int32_t Col, bool Abs) {
    if (Col < 0) return {};
    std::string letters;
    // The sum is 64-bit so that the largest int32_t can still take the + 1. The last letter comes
    // out first, hence the insertion at the front: column 27 starts with v = 28, gives B, then v =
    // 1 gives A, so "AB".
    for (int64_t v = int64_t(Col) + 1; v > 0; v = (v - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (v - 1) % 26));
    return Abs ? "$" + letters : letters;
}

std::string RowToRefStr(int32_t Row, bool Abs) {
    // Negative rows are not caught as negative columns are: -1 is written as "0", so callers must
    // rule them out.
    std::string s = std::to_string(int64_t(Row) + 1);
    return Abs ? "$" + s : s;
}

std::string ColRowToRefStr(int32_t Col, int32_t Row) {
    return ColToRefStr(Col, false) + RowToRefStr(Row, false);
}

std::string ColRowToRefStr(int32_t Col, int32_t Row, bool AbsCol, bool AbsRow) {
    return ColToRefStr(Col, AbsCol) + RowToRefStr(Row, AbsRow);
}

std::string ColsToRefStr(int32_t Col1, int32_t Col2, bool Abs) {
    return ColToRefStr(Col1, Abs) + ":" + ColToRefStr(Col2, Abs);
}

std::string RowsToRefStr(int32_t Row1, int32_t Row2, bool Abs) {
    return RowToRefStr(Row1, Abs) + ":" + RowToRefStr(Row2, Abs);
}

std::string AreaToRefStr(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    // Equal corners are still written twice, as "A1:A1"; CellAreaToAreaStr is the one that
    // shortens them.
    return ColRowToRefStr(Col1, Row1) + ":" + ColRowToRefStr(Col2, Row2);
}

std::string AreaToRefStr(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2, bool AbsCol1,
                         bool AbsRow1, bool AbsCol2, bool AbsRow2) {
    return ColRowToRefStr(Col1, Row1, AbsCol1, AbsRow1) + ":" +
           ColRowToRefStr(Col2, Row2, AbsCol2, AbsRow2);
}

std::string AreaToRefStrEnc(uint32_t Col1, uint32_t Row1, uint32_t Col2, uint32_t Row2) {
    // The masks remove the flag bits, so the indexes are never negative. Column 0x8001 with row 4
    // is written as "$B5".
    auto col = [](uint32_t c) { return static_cast<int32_t>(c & 0x7FFF); };
    auto row = [](uint32_t r) { return static_cast<int32_t>(r & 0x7FFFFFFF); };
    return AreaToRefStr(col(Col1), row(Row1), col(Col2), row(Row2), Col1 & 0x8000,
                        Row1 & 0x80000000u, Col2 & 0x8000, Row2 & 0x80000000u);
}

std::string CellAreaToAreaStr(const TXLSCellArea& A) {
    if (!CellAreaAssigned(A)) return {};
    // An area whose second corner was never set is written as its first cell alone.
    if (A.Col2 < 0 || A.Row2 < 0 || AreaIsRef(A)) return ColRowToRefStr(A.Col1, A.Row1);
    return AreaToRefStr(A.Col1, A.Row1, A.Col2, A.Row2);
}

// ---- Reading R1C1 ---------------------------------------------------------------------------

bool R1C1Index(std::string_view S, int32_t& Index, bool& Relative) {
    // The size test also keeps front() and back() from being called on an empty text.
    bool rel = S.size() >= 2 && S.front() == '[' && S.back() == ']';
    if (rel) S = S.substr(1, S.size() - 2);
    bool neg = !S.empty() && S.front() == '-';
    // One sign is taken; in "+-5" the second remains and fails the digit test.
    if (!S.empty() && (S.front() == '-' || S.front() == '+')) S.remove_prefix(1);
    if (S.empty() || S.size() > 7 || !std::all_of(S.begin(), S.end(), IsDigit)) return false;
    int32_t v = 0;
    for (char c : S)
        v = v * 10 + (c - '0');
    if (neg) v = -v;
    if (!rel && v < 1) return false; // absolute numbers are 1-based: R0C1 is no reference
    // "[-3]" gives -3 with Relative set, while "5" gives index 4.
    Index = rel ? v : v - 1;
    Relative = rel;
    return true;
}

namespace {

// One part of an R1C1 reference: absent, or a value with its relative flag.
struct TR1C1Part {
    // Tells a part that is left out from one without a number: "R5" has no column part, "R5C" has
    // a relative column with offset 0.
    bool Has = false;
    int32_t Value = 0;
    bool Rel = false;
};

bool ReadR1C1Part(std::string_view s, TR1C1Part& p, int32_t maxAbs) {
    p.Has = true;
    if (s.empty()) { // lone "R" or "C": the current row or column
        p.Value = 0, p.Rel = true;
        return true;
    }
    if (!R1C1Index(s, p.Value, p.Rel)) return false;
    // An absolute part must lie on the sheet; a relative offset cannot exceed its size.
    return p.Rel ? (p.Value >= -maxAbs && p.Value <= maxAbs) : p.Value <= maxAbs;
}

bool ReadR1C1Ref(std::string_view s, TR1C1Part& col, TR1C1Part& row) {
    // Lower-case text is accepted through this upper-case copy. The view t points into it, and so
    // do the parts cut from t.
    std::string up(s);
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string_view t = up;
    col = row = TR1C1Part{};
    // The first "C" separates the parts. In "R2C[-1]" it stands at position 2, so the row text is
    // "2" (index 1) and the column text "[-1]" (offset -1).
    auto c = t.find('C');
    if (c == std::string_view::npos)
        return !t.empty() && t.front() == 'R' && ReadR1C1Part(t.substr(1), row, XLS_MAXROW);
    if (c == 0) return ReadR1C1Part(t.substr(1), col, XLS_MAXCOL);
    if (t.front() != 'R') return false;
    return ReadR1C1Part(t.substr(1, c - 1), row, XLS_MAXROW) &&
           ReadR1C1Part(t.substr(c + 1), col, XLS_MAXCOL);
}

} // namespace

bool R1C1ToColRow(std::string_view S, int32_t& Col, int32_t& Row, bool& RelCol, bool& RelRow) {
    TR1C1Part c, r;
    if (!ReadR1C1Ref(S, c, r)) return false;
    // A left-out part is returned as 0 and not relative. Nothing is written unless the whole text
    // was read.
    Col = c.Has ? c.Value : 0, RelCol = c.Rel;
    Row = r.Has ? r.Value : 0, RelRow = r.Rel;
    return true;
}

bool R1C1ToArea(std::string_view S, int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2,
                bool& RelCol1, bool& RelRow1, bool& RelCol2, bool& RelRow2) {
    TR1C1Part c1, r1, c2, r2;
    auto colon = S.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        if (!ReadR1C1Ref(S, c1, r1)) return false; // a leading ":" fails here
        // With one reference both corners are the same, but the defaults below can still widen it:
        // "R3" becomes row 2 from column 0 to XLS_MAXCOL.
        c2 = c1, r2 = r1;
    } else if (!ReadR1C1Ref(S.substr(0, colon), c1, r1) ||
               !ReadR1C1Ref(S.substr(colon + 1), c2, r2)) {
        return false;
    }
    Col1 = c1.Has ? c1.Value : 0, RelCol1 = c1.Rel;
    Row1 = r1.Has ? r1.Value : 0, RelRow1 = r1.Rel;
    // Left-out parts of the second corner take the sheet's end, those of the first take 0, so
    // "C2:C4" covers columns 1 to 3 over all rows.
    Col2 = c2.Has ? c2.Value : XLS_MAXCOL, RelCol2 = c2.Rel;
    Row2 = r2.Has ? r2.Value : XLS_MAXROW, RelRow2 = r2.Rel;
    return true;
}

// ---- Areas ----------------------------------------------------------------------------------

bool IntersectCellArea(const TXLSCellArea& A, const TXLSCellArea& B, TXLSCellArea& R) {
    // R is filled even when the result is false, and then its corners cross: columns 0 to 2
    // against 5 to 7 give Col1 = 5 and Col2 = 2. Bounds are inclusive, so sharing a single row or
    // column counts.
    R.Col1 = std::max(A.Col1, B.Col1);
    R.Row1 = std::max(A.Row1, B.Row1);
    R.Col2 = std::min(A.Col2, B.Col2);
    R.Row2 = std::min(A.Row2, B.Row2);
    return R.Col2 >= R.Col1 && R.Row2 >= R.Row1;
}

void ExtendCellArea(const TXLSCellArea& A, const TXLSCellArea& B, TXLSCellArea& R) {
    // Each field of R depends only on the same field of A and B, so R may be one of them, as the
    // overload below relies on. Both areas should be assigned, because the -1 of a cleared one
    // would win the minimum.
    R.Col1 = std::min(A.Col1, B.Col1);
    R.Row1 = std::min(A.Row1, B.Row1);
    R.Col2 = std::max(A.Col2, B.Col2);
    R.Row2 = std::max(A.Row2, B.Row2);
}

void ExtendCellArea(TXLSCellArea& A, int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    ExtendCellArea(A, SetCellArea(Col1, Row1, Col2, Row2), A);
}

void NormalizeArea(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2) {
    // The axes are swapped independently, so C1:A5 becomes A1:C5.
    if (Col2 < Col1) std::swap(Col1, Col2);
    if (Row2 < Row1) std::swap(Row1, Row2);
}

bool InsideExtent(int32_t Col, int32_t Row) {
    return Col >= 0 && Col <= XLS_MAXCOL && Row >= 0 && Row <= XLS_MAXROW;
}

bool InsideExtent(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) {
    return InsideExtent(Col1, Row1) && InsideExtent(Col2, Row2);
}

bool ClipAreaToSheet(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2) {
    // This must come before the clipping: an area starting at column 20000 would otherwise end up
    // with Col2 = 16383 before Col1. On false the corners are left alone.
    if (Col1 > XLS_MAXCOL || Row1 > XLS_MAXROW || Col2 < 0 || Row2 < 0) return false;
    ClipAreaToExtent(Col1, Row1, Col2, Row2);
    return true;
}

void ClipAreaToExtent(int32_t& Col1, int32_t& Row1, int32_t& Col2, int32_t& Row2) {
    // Only the low side of the first corner and the high side of the second are limited, so the
    // corners must be in order and the area must touch the sheet.
    Col1 = std::max(Col1, 0);
    Row1 = std::max(Row1, 0);
    Col2 = std::min(Col2, XLS_MAXCOL);
    Row2 = std::min(Row2, XLS_MAXROW);
}

// ---- Error texts and tokens -----------------------------------------------------------------

TXc12CellError ErrorTextToCellError(std::string_view S) {
    // The position in the table is the enum value, so the two must be changed together: "#DIV/0!"
    // stands at 2, which is errDiv0.
    for (int i = 0; i <= XLS_LAST_CELL_ERROR; ++i)
        if (S == Xc12CellErrorNames[i]) return static_cast<TXc12CellError>(i);
    return errUnknown;
}

std::string CellErrorToErrorText(int E) {
    // E is a plain int, so it is checked before it is used as an index; values outside the table
    // give the text of entry 0.
    if (E < 0 || E > XLS_LAST_CELL_ERROR) return Xc12CellErrorNames[errUnknown];
    return Xc12CellErrorNames[E];
}

uint8_t GetBasePtgs(uint8_t Id) {
    // Ids with the top bit set pass through unchanged.
    if (Id & 0x80) return Id;
    // Folds the ids from 0x40 to 0x7F onto 0x20 to 0x3F: 0x44 and 0x64 both become 0x24. Ids below
    // 0x40 stay as they are.
    if (Id & 0x40) return static_cast<uint8_t>((Id & 0x3F) | 0x20);
    return Id & 0x3F;
}

} // namespace xls
