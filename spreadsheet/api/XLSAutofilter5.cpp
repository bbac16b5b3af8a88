// The autofilter of a worksheet and its column tests.
#include "spreadsheet/api/XLSAutofilter5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xls {

namespace {

// The invariant number of a filter value; false when it is none.
bool FilterNumber(std::string_view s, double& v) {
    // std::from_chars skips no leading blanks and the whole text must be used up, so blanks at
    // both ends go first: " 12 " reads as 12.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // std::from_chars takes a minus sign but refuses a plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // A partial parse does not count: "12abc" stops at the "a", so end differs from the end of the
    // text and the answer is false. "inf" and "nan" do parse and are turned away by isfinite. v
    // may have been written even when the result is false, so callers must test the result first.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Without a format argument to_chars writes the shortest text that reads back as the same double,
// always with a point, so 1.5 gives "1.5" and FilterNumber restores it exactly. That text has at
// most 24 characters and no closing zero, hence the length taken from res.ptr.
std::string InvariantText(double AValue) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue);
    return std::string(buf, res.ptr);
}

bool NearlyEqual(double a, double b) {
    // The tolerance is absolute up to magnitude 1 and relative above it: 0.1 + 0.2 equals 0.3, and
    // near 1000000 two numbers may differ by 0.000001.
    return std::fabs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
}

template <class T> bool Compare(const T& a, const T& b, TXc12FilterOperator AOp) {
    switch (AOp) {
    case x12foEqual:
        return a == b;
    case x12foLessThan:
        return a < b;
    case x12foLessThanOrEqual:
        return a <= b;
    case x12foNotEqual:
        return a != b;
    case x12foGreaterThanOrEqual:
        return a >= b;
    case x12foGreaterThan:
        return a > b;
    }
    return false;
}

// A text against one custom filter: equality with wildcards and folded letters, order by the
// folded comparison.
bool TestText(std::string_view s, const TXc12CustomFilter& f) {
    switch (f.Operator_) {
    case x12foEqual:
        return MatchesMask(s, f.Val);
    case x12foNotEqual:
        return !MatchesMask(s, f.Val);
    default:
        // The sign of the comparison is tested against 0, so "less than" asks for a negative
        // result. Wildcards have no meaning here; "*" is compared as a plain character.
        return Compare(rtl::CompareText(s, f.Val), 0, f.Operator_);
    }
}

bool TestNumber(double v, const TXc12CustomFilter& f) {
    double b = 0;
    // With a criterion such as "abc" the number 5 fails "equal" and all the order operators and
    // passes only "not equal".
    if (!FilterNumber(f.Val, b)) return f.Operator_ == x12foNotEqual; // a number is no text
    // Equality goes through the tolerance, because a calculated cell seldom hits the typed number
    // to the last bit; the order operators below compare exactly.
    if (f.Operator_ == x12foEqual) return NearlyEqual(v, b);
    if (f.Operator_ == x12foNotEqual) return !NearlyEqual(v, b);
    return Compare(v, b, f.Operator_);
}

// An empty text with "equal" is what an unused second filter looks like, so that pair counts as
// absent. "Not equal" to an empty text does count.
bool SecondInUse(const TXc12CustomFilters& c) {
    return !c.Filter2.Val.empty() || c.Filter2.Operator_ != x12foEqual;
}

template <class F> bool Combined(const TXc12CustomFilters& c, F ATest) {
    bool a = ATest(c.Filter1);
    // An unused second filter must not be tested: joined by "and" it would ask for an empty text
    // and reject nearly everything. With "or", "less than 5" and "greater than 10" pass 3 and 12
    // but not 7.
    if (!SecondInUse(c)) return a;
    bool b = ATest(c.Filter2);
    return c.And_ ? a && b : a || b;
}

// Any one of the three puts the column in value-list mode, in which the Apply methods no longer
// look at the custom filters.
bool ValuesInUse(const TXc12Filters& f) {
    return f.Filter.Count() > 0 || f.Blank || f.DateGroupItems.Count() > 0;
}

bool CustomInUse(const TXc12CustomFilters& c) {
    // Add does not set the assigned mark, so a non-empty first value is enough by itself. A first
    // filter on an empty text counts only with the mark.
    return c.Assigned || !c.Filter1.Val.empty();
}

} // namespace

// ---- Column ----------------------------------------------------------------------------

void TXLSAutofilterColumn::Add(double AValue, TXc12FilterOperator AOperator) {
    // The number becomes text here and is parsed again by TestNumber, so custom filters have a
    // single stored form.
    Add(InvariantText(AValue), AOperator);
}

void TXLSAutofilterColumn::Add(double AValue1, double AValue2, TXc12FilterOperator AOperator1,
                               TXc12FilterOperator AOperator2) {
    Add(InvariantText(AValue1), InvariantText(AValue2), AOperator1, AOperator2);
}

void TXLSAutofilterColumn::Add(std::string_view AValue, TXc12FilterOperator AOperator) {
    // Only filter 1 is written. A filter 2 from an earlier call stays and still takes part in the
    // tests.
    CustomFilters.Filter1.Val = std::string(AValue);
    CustomFilters.Filter1.Operator_ = AOperator;
}

void TXLSAutofilterColumn::Add(std::string_view AValue1, std::string_view AValue2,
                               TXc12FilterOperator AOperator1, TXc12FilterOperator AOperator2) {
    Add(AValue1, AOperator1);
    // How the two are joined is decided by And_, which the caller sets separately.
    CustomFilters.Filter2.Val = std::string(AValue2);
    CustomFilters.Filter2.Operator_ = AOperator2;
}

bool TXLSAutofilterColumn::HasConditions() const {
    return ValuesInUse(Filters) || CustomInUse(CustomFilters);
}

bool TXLSAutofilterColumn::Apply(double AValue) const {
    if (ValuesInUse(Filters)) {
        for (int i = 0; i < Filters.Filter.Count(); ++i) {
            double b = 0;
            // List entries are texts; those that are no numbers are passed over and cannot match a
            // numeric cell.
            if (FilterNumber(Filters.Filter[i], b) && NearlyEqual(AValue, b)) return true;
        }
        // Once the list is in use a value missing from it fails, whatever the custom filters say.
        return false;
    }
    if (!CustomInUse(CustomFilters)) return true;
    return Combined(CustomFilters,
                    [&](const TXc12CustomFilter& f) { return TestNumber(AValue, f); });
}

bool TXLSAutofilterColumn::Apply(std::string_view AValue) const {
    if (ValuesInUse(Filters)) {
        // List entries match as whole texts without regard to case; unlike in TestText, "*" and
        // "?" are ordinary characters here.
        for (int i = 0; i < Filters.Filter.Count(); ++i)
            if (rtl::CompareText(Filters.Filter[i], AValue) == 0) return true;
        return false;
    }
    if (!CustomInUse(CustomFilters)) return true;
    return Combined(CustomFilters, [&](const TXc12CustomFilter& f) { return TestText(AValue, f); });
}

bool TXLSAutofilterColumn::Apply(bool AValue) const {
    // The string_view must be spelled out: a bare literal is a pointer, which converts to bool in
    // preference to string_view, and this overload would call itself without end.
    return Apply(std::string_view(AValue ? "TRUE" : "FALSE"));
}

bool TXLSAutofilterColumn::ApplyBlank() const {
    if (ValuesInUse(Filters)) return Filters.Blank;
    if (!CustomInUse(CustomFilters)) return true;
    // A blank passes "equal" only against an empty value and "not equal" only against a non-empty
    // one. Order operators reject it, so "less than 5" hides blank cells.
    return Combined(CustomFilters, [&](const TXc12CustomFilter& f) {
        if (f.Operator_ == x12foEqual) return f.Val.empty();
        if (f.Operator_ == x12foNotEqual) return !f.Val.empty();
        return false;
    });
}

// ---- Autofilter ------------------------------------------------------------------------

TXLSAutofilter::TXLSAutofilter(TXLSClassFactory* AClassFactory, TXc12DataWorksheet* ASheet,
                               TXc12DefinedNames* ANames)
    : TXc12AutoFilter(AClassFactory), FNames(ANames), FXc12Sheet(ASheet) {}

void TXLSAutofilter::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // Must come before Ref is filled, since clearing also empties the area.
    Clear();
    // The corners may come in any order; the other methods rely on Col1 <= Col2 and Row1 <= Row2.
    Ref.Col1 = std::min(ACol1, ACol2);
    Ref.Row1 = std::min(ARow1, ARow2);
    Ref.Col2 = std::max(ACol1, ACol2);
    Ref.Row2 = std::max(ARow1, ARow2);
    DefineName();
}

void TXLSAutofilter::DefineName() {
    if (!FNames || !FXc12Sheet) return;
    int32_t sheet = FXc12Sheet->Index();
    // An existing name is reused, so repeated calls, as from Move, do not pile up names for one
    // sheet.
    TXc12DefinedName* name = FNames->FindBuiltIn(bnFilterDatabase, sheet);
    if (!name) name = FNames->Add(bnFilterDatabase, sheet);
    std::string quoted;
    for (char c : FXc12Sheet->Name) {
        quoted += c;
        // Inside a quoted sheet name a single apostrophe would end the name.
        if (c == '\'') quoted += c;
    }
    name->SetContent("'" + quoted + "'!" +
                     AreaToRefStr(Ref.Col1, Ref.Row1, Ref.Col2, Ref.Row2, true, true, true, true));
    // Emptied so that nothing kept for an earlier area stands beside the new content.
    name->Ptgs.clear();
    name->Hidden = true;
}

void TXLSAutofilter::Clear() {
    TXc12AutoFilter::Clear();
    if (FNames && FXc12Sheet) FNames->Delete(bnFilterDatabase, FXc12Sheet->Index());
}

// Asks for the defined name, not the area: a filter built without names or sheet can be active and
// still not assigned.
bool TXLSAutofilter::Assigned() const {
    return FNames && FXc12Sheet && FNames->FindBuiltIn(bnFilterDatabase, FXc12Sheet->Index());
}

TXLSAutofilterColumn* TXLSAutofilter::AddColumn(int32_t AColId) {
    TXc12FilterColumn* c = FilterColumns().Add();
    c->ColId = AColId;
    // The cast is unchecked and relies on the list creating its items as TXLSAutofilterColumn.
    return static_cast<TXLSAutofilterColumn*>(c);
}

// AIndex is the position in the list, not the column offset: after a first AddColumn(3) that
// column is Column(0).
TXLSAutofilterColumn* TXLSAutofilter::Column(int32_t AIndex) const {
    return static_cast<TXLSAutofilterColumn*>(&FilterColumns()[AIndex]);
}

namespace {

// One side of an area when the cells A1..A2 move by ADelta (deleted cells lie before A1 when
// ADelta is negative). False when the side vanishes.
bool MoveSpan(int32_t& AFirst, int32_t& ALast, int32_t A1, int32_t A2, int32_t ADelta) {
    // Only coordinates inside the moved block shift. With 2 rows inserted at row 5, an area 3..10
    // becomes 3..12.
    auto moved = [&](int32_t v) { return v >= A1 && v <= A2 ? v + ADelta : v; };
    int32_t first = AFirst, last = ALast;
    if (ADelta < 0) {
        // With rows 5..7 deleted, A1 is 8 and ADelta -3, giving 5..7 again. An area 6..10 then
        // starts at 8 and moves to 5..7; an area 3..6 ends at 4; an area 5..7 gets first 8 and
        // last 4 and vanishes.
        int32_t del1 = A1 + ADelta, del2 = A1 - 1; // the deleted cells
        if (first >= del1 && first <= del2) first = A1;
        if (last >= del1 && last <= del2) last = del1 - 1; // the cell before them
        if (last < first) return false;
    }
    AFirst = moved(first);
    ALast = moved(last);
    return ALast >= AFirst;
}

} // namespace

void TXLSAutofilter::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                          int32_t ADeltaCol, int32_t ADeltaRow) {
    if (!Active()) return;
    // Worked on as a copy, so Ref stays untouched until the outcome is known.
    TXLSCellArea r = Ref;
    bool keep = true;
    // The area follows only when the moved block spans its full width; a shift of part of its
    // columns leaves the rows alone.
    if (ADeltaRow != 0 && ACol1 <= r.Col1 && ACol2 >= r.Col2)
        keep = MoveSpan(r.Row1, r.Row2, ARow1, ARow2, ADeltaRow);
    if (keep && ADeltaCol != 0 && ARow1 <= r.Row1 && ARow2 >= r.Row2) {
        // ColId counts from the area's first column, so the old start is needed to find each
        // filter column's sheet column after r has moved.
        int32_t oldCol1 = r.Col1;
        keep = MoveSpan(r.Col1, r.Col2, ACol1, ACol2, ADeltaCol);
        // Filter columns keep their sheet column.
        for (int32_t i = FilterColumns().Count() - 1; keep && i >= 0; --i) {
            TXc12FilterColumn& c = FilterColumns()[i];
            // Each filter column is moved as a span of one cell. In an area starting at column 2,
            // ColId 3 means column 5; deleting column 3 moves it to 4 and ColId becomes 2. If its
            // own column is deleted the entry goes too. The loop runs backwards so that a deletion
            // does not disturb the indexes still to come.
            int32_t first = oldCol1 + c.ColId, last = first;
            if (!MoveSpan(first, last, ACol1, ACol2, ADeltaCol) || first < r.Col1 || first > r.Col2)
                FilterColumns().Delete(i);
            else
                c.ColId = first - r.Col1;
        }
    }
    if (!keep) {
        Clear();
        return;
    }
    Ref = r;
    // Rewrites the name for the new area only where one exists; moving does not create it.
    if (Assigned()) DefineName();
}

void TXLSAutofilter::FollowEdit(const TXLSSheetEdit& AEdit) {
    switch (AEdit.Kind) {
    case xsekInsertRows:
        // The moved block ends DeltaRow rows before the sheet's last row, so nothing is shifted
        // past XLS_MAXROW.
        Move(0, AEdit.Row1, XLS_MAXCOL, XLS_MAXROW - AEdit.DeltaRow, 0, AEdit.DeltaRow);
        break;
    case xsekInsertColumns:
        Move(AEdit.Col1, 0, XLS_MAXCOL - AEdit.DeltaCol, XLS_MAXROW, AEdit.DeltaCol, 0);
        break;
    case xsekDeleteRows:
        // The block starts just after the deleted rows, and MoveSpan works out the deleted ones
        // from the negative delta. For rows 5..7 the delta must therefore be -3.
        Move(0, AEdit.Row2 + 1, XLS_MAXCOL, XLS_MAXROW, 0, AEdit.DeltaRow);
        break;
    case xsekDeleteColumns:
        Move(AEdit.Col2 + 1, 0, XLS_MAXCOL, XLS_MAXROW, AEdit.DeltaCol, 0);
        break;
    default:
        break;
    }
}

std::vector<int> TXLSAutofilter::Decide(TCellReader AReader, void* AContext) const {
    std::vector<int> result;
    // An inactive filter or an area with only a header row gives an empty result. Otherwise entry
    // k belongs to row Row1 + 1 + k and is 1 to hide, 0 to show, -1 to leave.
    if (!Active() || Ref.Row2 <= Ref.Row1) return result;
    const int32_t rows = Ref.Row2 - Ref.Row1;
    result.assign(static_cast<std::size_t>(rows), 0);
    // Kept apart from result because a rejection by any column outweighs an unknown answer,
    // whichever column comes first.
    std::vector<bool> unknown(static_cast<std::size_t>(rows), false);
    for (int32_t i = 0; i < FilterColumns().Count(); ++i) {
        const auto& column = static_cast<const TXLSAutofilterColumn&>(FilterColumns()[i]);
        const int32_t col = Ref.Col1 + column.ColId;
        if (col < Ref.Col1 || col > Ref.Col2) continue;
        std::vector<TCellValue> cells(static_cast<std::size_t>(rows));
        for (int32_t k = 0; k < rows; ++k)
            cells[static_cast<std::size_t>(k)] = AReader(AContext, col, Ref.Row1 + 1 + k);
        // Top and bottom items and the averages on the column's numbers.
        std::vector<double> numbers;
        // Texts, Booleans, blanks and errors do not count, while rows rejected by other columns
        // do.
        for (const TCellValue& v : cells)
            if (v.Kind == 1) numbers.push_back(v.Number);
        const uint8_t dyn = column.DynamicFilter.Type_;
        bool average = dyn == x12dftAboveAverage || dyn == x12dftBelowAverage;
        double avg = 0, threshold = 0;
        bool top = column.Top10.Assigned && column.Top10.Val > 0;
        // Without numbers avg and threshold stay 0, and no row is measured against them because
        // the tests ask for Kind 1 first.
        if (average && !numbers.empty()) {
            for (double d : numbers)
                avg += d;
            avg /= static_cast<double>(numbers.size());
        }
        if (top && !numbers.empty()) {
            std::sort(numbers.begin(), numbers.end());
            double n = static_cast<double>(numbers.size());
            // Percentages round down but at least one item stays: 10 percent of 25 numbers is 2,
            // of 5 numbers 1. A count above the number of values is cut to that number.
            double count =
                column.Top10.Percent ? std::floor(n * column.Top10.Val / 100) : column.Top10.Val;
            std::size_t k = static_cast<std::size_t>(std::clamp(count, 1.0, n)) - 1;
            // For the top 3 of 1, 4, 6, 8, 9, k is 2 and the threshold is 6. Cells equal to the
            // threshold pass, so ties can show more rows than asked for.
            threshold = column.Top10.Top ? numbers[numbers.size() - 1 - k] : numbers[k];
        }
        // Top items come first, then averages, then the kinds that cannot be evaluated; value
        // lists and custom filters count only when none of these is set.
        bool unknownKind = !top && !average &&
                           (dyn != XC12_DYNAMIC_FILTER_NONE || column.ColorFilter.DXF ||
                            column.IconFilter.IconId >= 0);
        for (int32_t k = 0; k < rows; ++k) {
            const TCellValue& v = cells[static_cast<std::size_t>(k)];
            TXLSFilterAnswer a = xfaPass;
            if (top)
                a = v.Kind == 1 &&
                            (column.Top10.Top ? v.Number >= threshold : v.Number <= threshold)
                        ? xfaPass
                        : xfaFail;
            else if (average)
                a = v.Kind == 1 && (dyn == x12dftAboveAverage ? v.Number > avg : v.Number < avg)
                        ? xfaPass
                        : xfaFail;
            else if (unknownKind)
                a = xfaUnknown;
            else if (column.HasConditions()) {
                bool pass = false;
                // Error cells, Kind 4, fall to the default and fail every condition.
                switch (v.Kind) {
                case 0:
                    pass = column.ApplyBlank();
                    break;
                case 1:
                    pass = column.Apply(v.Number);
                    break;
                case 2:
                    pass = column.Apply(std::string_view(v.Text));
                    break;
                case 3:
                    pass = column.Apply(v.Boolean);
                    break;
                default:
                    pass = false;
                }
                a = pass ? xfaPass : xfaFail;
            }
            // Only ever raised to 1, never set back, so a row must pass every column.
            if (a == xfaFail) result[static_cast<std::size_t>(k)] = 1;
            if (a == xfaUnknown) unknown[static_cast<std::size_t>(k)] = true;
        }
    }
    for (int32_t k = 0; k < rows; ++k)
        if (result[static_cast<std::size_t>(k)] == 0 && unknown[static_cast<std::size_t>(k)])
            result[static_cast<std::size_t>(k)] = -1;
    return result;
}

namespace {

// Missing cells and cell types not listed below keep Kind 0 and are judged as blanks. Formula
// cells count by their value.
TXLSAutofilter::TCellValue ReadCell(void* AContext, int32_t ACol, int32_t ARow) {
    const auto& cells = *static_cast<const TXLSCellMMU*>(AContext);
    TXLSAutofilter::TCellValue v;
    TXLSCellItem c;
    if (!cells.FindCell(ACol, ARow, c)) return v;
    switch (cells.CellType(c)) {
    case xctFloat:
        v.Kind = 1;
        v.Number = cells.GetFloat(c);
        break;
    case xctFloatFormula:
        v.Kind = 1;
        v.Number = cells.GetFormulaValFloat(c);
        break;
    case xctString:
        v.Kind = 2;
        v.Text = cells.GetString(c);
        break;
    case xctStringFormula:
        v.Kind = 2;
        v.Text = cells.GetFormulaValString(c);
        break;
    case xctBoolean:
        v.Kind = 3;
        v.Boolean = cells.GetBoolean(c);
        break;
    case xctBooleanFormula:
        v.Kind = 3;
        v.Boolean = cells.GetFormulaValBoolean(c);
        break;
    case xctError:
    case xctErrorFormula:
        v.Kind = 4;
        break;
    default:
        break;
    }
    return v;
}

} // namespace

void ApplyAutofilterToCells(const TXLSAutofilter& AFilter, TXLSCellMMU& ACells) {
    // Returning here leaves rows hidden by other means as they are.
    if (AFilter.FilterColumns().Count() == 0) return;
    std::vector<int> hide = AFilter.Decide(ReadCell, &ACells);
    for (std::size_t k = 0; k < hide.size(); ++k) {
        if (hide[k] < 0) continue;
        int32_t row = AFilter.Row1() + 1 + static_cast<int32_t>(k);
        TXLSMMURowHeader h;
        bool has = ACells.GetRowHeader(row, h);
        bool hidden = h.Options & (1u << xroHidden);
        // Rows already in the right state are not written, and a row to be shown that has no
        // header does not get one.
        if (hidden == (hide[k] == 1) || (!has && hide[k] == 0)) continue;
        if (hide[k] == 1)
            h.Options = static_cast<std::uint8_t>(h.Options | (1u << xroHidden));
        else
            h.Options = static_cast<std::uint8_t>(h.Options & ~(1u << xroHidden));
        // h is a copy; it goes back with only the hidden bit changed, so the other row options
        // survive.
        ACells.SetRowHeader(row, h);
    }
}

} // namespace xls
