// Cell-area lists: hit tests, extent, text form and the edits of both list kinds.
#include "spreadsheet/model/XLSCellAreas5.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>
#include <climits>

namespace xls {

namespace {

// Shifts a value by D (64-bit, so far moves do not overflow) into the 32-bit range.
int32_t Shift(int32_t V, int32_t D) {
    // For example, 2147483647 moved by 1 stays at 2147483647 instead of wrapping to a negative
    // number.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(V) + D, INT32_MIN, INT32_MAX));
}

// A working copy of an area's corners, both ends inclusive. The tests expect C1 <= C2 and R1 <=
// R2; nothing here puts corners in order.
struct TRect {
    int32_t C1, R1, C2, R2;
    // Sharing one cell is enough: columns 1 to 3 meet 3 to 5 but not 4 to 5, given common rows.
    bool Meets(const TRect& B) const {
        return std::max(C1, B.C1) <= std::min(C2, B.C2) && std::max(R1, B.R1) <= std::min(R2, B.R2);
    }
    // Gives a proper rectangle just for two that meet; otherwise the corners come out crossed.
    // Callers test Meets first.
    TRect Common(const TRect& B) const {
        return {std::max(C1, B.C1), std::max(R1, B.R1), std::min(C2, B.C2), std::min(R2, B.R2)};
    }
    bool Inside(const TRect& B) const {
        return C1 >= B.C1 && R1 >= B.R1 && C2 <= B.C2 && R2 <= B.R2;
    }
    TRect Shifted(int32_t DC, int32_t DR) const {
        return {Shift(C1, DC), Shift(R1, DR), Shift(C2, DC), Shift(R2, DR)};
    }
};

// Returns a copy, so callers can still use the old corners after the area has been changed or
// removed.
TRect RectOf(const TCellArea& A) {
    return {A.Col1(), A.Row1(), A.Col2(), A.Row2()};
}

// Drops a rectangle wholly outside the sheet (false); clamps the corners of any other.
bool ClipToSheet(TRect& R) {
    // For example, columns -2 to 3 become 0 to 3, while columns -5 to -1 are dropped. The test
    // must come before the clamping, which would pull an outside rectangle onto the sheet's edge.
    if (R.C1 > XLS_MAXCOL || R.R1 > XLS_MAXROW || R.C2 < 0 || R.R2 < 0) return false;
    R.C1 = std::clamp(R.C1, 0, XLS_MAXCOL);
    R.C2 = std::clamp(R.C2, 0, XLS_MAXCOL);
    R.R1 = std::clamp(R.R1, 0, XLS_MAXROW);
    R.R2 = std::clamp(R.R2, 0, XLS_MAXROW);
    return true;
}

// The area less the rectangle it meets: the bands above and below, then the parts left and
// right in the rows between.
std::vector<TRect> Pieces(const TRect& A, const TRect& R) {
    // Expects A and R to meet. The pieces do not overlap, and there are at most four. Taking rows
    // and columns 1 to 3 out of rows and columns 0 to 4 leaves row 0, row 4, and columns 0 and 4
    // in rows 1 to 3. If R covers A the result is empty.
    std::vector<TRect> out;
    if (A.R1 < R.R1) out.push_back({A.C1, A.R1, A.C2, R.R1 - 1});
    if (A.R2 > R.R2) out.push_back({A.C1, R.R2 + 1, A.C2, A.R2});
    int32_t r1 = std::max(A.R1, R.R1), r2 = std::min(A.R2, R.R2);
    if (A.C1 < R.C1) out.push_back({A.C1, r1, R.C1 - 1, r2});
    if (A.C2 > R.C2) out.push_back({R.C2 + 1, r1, A.C2, r2});
    return out;
}

// Changes the corners in place, so the object and tag attached to the area stay with it.
void SetRect(TCellArea& A, const TRect& R) {
    A.SetSize(R.C1, R.R1, R.C2, R.R2);
}

} // namespace

// Fits the span AFirst to ALast to the removal of AD1 to AD2. It returns false when the whole span
// is gone, and then leaves both ends unchanged. An empty deletion, or one behind the span, returns
// true without a change.
bool AdjustDeleteRowsCols(int32_t& AFirst, int32_t& ALast, int32_t AD1, int32_t AD2) {
    if (AD1 > ALast || AD2 < AD1) return true;
    // Counts the deleted positions ahead of the span, then those within it. For span 5 to 10 and
    // deletion 3 to 6, both counts are 2.
    int32_t before = std::max(0, std::min(AD2, AFirst - 1) - AD1 + 1);
    int32_t inside = std::max(0, std::min(AD2, ALast) - std::max(AD1, AFirst) + 1);
    if (inside == ALast - AFirst + 1) return false;
    // The start moves back by what went before it, the end by both counts: 5 to 10 becomes 3 to 6
    // in the example, four positions for the four that survive.
    AFirst -= before;
    ALast -= before + inside;
    return true;
}

// ---- References -----------------------------------------------------------------------------

TCellRef* TCellRefs::Add(std::string_view ARef) {
    // The list owns the reference. The returned pointer stays valid while the list grows, because
    // the vector holds pointers and not the objects themselves.
    FItems.push_back(std::make_unique<TCellRef>());
    FItems.back()->SetAsString(ARef);
    return FItems.back().get();
}

TCellRef& TCellRefs::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return *FItems[static_cast<std::size_t>(AIndex)];
}

// ---- An area --------------------------------------------------------------------------------

void TCellArea::SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // The corners are passed on in the order given; Normalize is the call that sorts them.
    SetCol1(ACol1);
    SetRow1(ARow1);
    SetCol2(ACol2);
    SetRow2(ARow2);
}

// FObject is taken over along with the corners, so both areas then refer to the same object.
void TCellArea::Assign(const TCellArea& ASource) {
    SetSize(ASource.Col1(), ASource.Row1(), ASource.Col2(), ASource.Row2());
    FObject = ASource.FObject;
}

void TCellArea::Normalize() {
    // All four corners are read before SetSize starts to overwrite them.
    int32_t c1 = Col1(), r1 = Row1(), c2 = Col2(), r2 = Row2();
    SetSize(std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
}

// True when this area lies wholly within the given rectangle, not the other way round.
bool TCellArea::InArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    return RectOf(*this).Inside({ACol1, ARow1, ACol2, ARow2});
}

// Asks whether a corner of this area falls in the rectangle. That is narrower than Intersects: a
// rectangle in the middle of a large area meets it but contains none of its corners.
bool TCellArea::CornerInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    auto in = [&](int32_t c, int32_t r) {
        return c >= ACol1 && c <= ACol2 && r >= ARow1 && r <= ARow2;
    };
    return in(Col1(), Row1()) || in(Col2(), Row1()) || in(Col1(), Row2()) || in(Col2(), Row2());
}

bool TCellArea::CornerInArea(const TCellArea& AArea) const {
    return CornerInArea(AArea.Col1(), AArea.Row1(), AArea.Col2(), AArea.Row2());
}

bool TCellArea::CellInArea(int32_t ACol, int32_t ARow) const {
    return ACol >= Col1() && ACol <= Col2() && ARow >= Row1() && ARow <= Row2();
}

// Cells on the border do not count, so an area less than three columns wide or three rows high has
// no such cell. The merged-cell move uses this to find areas it would cut through.
bool TCellArea::FullInside(int32_t ACol, int32_t ARow) const {
    return ACol > Col1() && ACol < Col2() && ARow > Row1() && ARow < Row2();
}

bool TCellArea::Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    return Col1() == ACol1 && Row1() == ARow1 && Col2() == ACol2 && Row2() == ARow2;
}

bool TCellArea::Intersects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    return RectOf(*this).Meets({ACol1, ARow1, ACol2, ARow2});
}

// A single-cell area yields all four bits. A result of 0 stands both for a cell outside and for
// one away from every border, so callers who need the difference must ask CellInArea.
TCellEdges TCellArea::Edges(int32_t ACol, int32_t ARow) const {
    if (!CellInArea(ACol, ARow)) return 0;
    TCellEdges e = 0;
    if (ACol == Col1()) e |= 1 << ceLeft;
    if (ARow == Row1()) e |= 1 << ceTop;
    if (ACol == Col2()) e |= 1 << ceRight;
    if (ARow == Row2()) e |= 1 << ceBottom;
    return e;
}

std::string TCellArea::AsString() const {
    if (Col1() == Col2() && Row1() == Row2()) return ColRowToRefStr(Col1(), Row1());
    return AreaToRefStr(Col1(), Row1(), Col2(), Row2());
}

std::string TCellArea::AsStringAbs() const {
    if (Col1() == Col2() && Row1() == Row2()) return ColRowToRefStr(Col1(), Row1(), true, true);
    return AreaToRefStr(Col1(), Row1(), Col2(), Row2(), true, true, true, true);
}

// ---- The list -------------------------------------------------------------------------------

std::unique_ptr<TCellArea> TBaseCellAreas::CreateObject() const {
    // Add() without arguments gets its areas here, and the other Add overloads shown go through
    // it.
    return std::make_unique<TCellAreaImpl>();
}

// Does nothing for the plain list; the two list kinds below bring their own copy rules.
void TBaseCellAreas::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// Adjusts the areas to deleted rows, columns or both. A negative ARow1 or ACol1 switches that
// direction off. An area goes when all its rows or all its columns are deleted.
void TBaseCellAreas::DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TCellArea& a = Items(i);
        // The adjustment works on local copies, so an area is written once, after both directions
        // have succeeded.
        int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
        bool keep = (ARow1 < 0 || AdjustDeleteRowsCols(r1, r2, ARow1, ARow2)) &&
                    (ACol1 < 0 || AdjustDeleteRowsCols(c1, c2, ACol1, ACol2));
        if (keep)
            a.SetSize(c1, r1, c2, r2);
        else
            Remove(i);
    }
}

TCellArea& TBaseCellAreas::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return *FItems[static_cast<std::size_t>(AIndex)];
}

// Destroys the area and moves later ones down by one index, which is why the loops that call this
// run from the end.
void TBaseCellAreas::Remove(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

void TBaseCellAreas::Assign(const TBaseCellAreas& AAreas) {
    // Without this test, assigning a list to itself would clear the source before it was copied.
    if (&AAreas == this) return;
    Clear();
    for (const auto& a : AAreas.FItems)
        Add()->Assign(*a);
}

TCellArea* TBaseCellAreas::Add() {
    FItems.push_back(CreateObject());
    return FItems.back().get();
}

// Returns null and adds nothing when the text can't be read as a reference. Text without a colon,
// or starting with one, goes to the single-cell reader.
TCellArea* TBaseCellAreas::Add(std::string_view ARef) {
    int32_t c1, r1, c2, r2;
    auto colon = ARef.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        if (!RefStrToColRow(ARef, c1, r1)) return nullptr;
        return Add(c1, r1);
    }
    if (!AreaStrToColRow(ARef, c1, r1, c2, r2)) return nullptr;
    return Add(c1, r1, c2, r2);
}

TCellArea* TBaseCellAreas::Add(const TXLSCellArea& AArea) {
    return Add(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
}

TCellArea* TBaseCellAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TCellArea* a = Add();
    a->SetSize(ACol1, ARow1, ACol2, ARow2);
    return a;
}

void TBaseCellAreas::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                         const TBaseCellAreas& AAreas) {
    for (int32_t i = 0; i < AAreas.Count(); ++i)
        if (AAreas.Items(i).InArea(ACol1, ARow1, ACol2, ARow2)) Add(ACol1, ARow1, ACol2, ARow2);
}

// Cells that lie in several overlapping areas are counted once for each of them.
int64_t TBaseCellAreas::CellCount() const {
    int64_t n = 0;
    for (const auto& a : FItems)
        n += a->CellCount();
    return n;
}

TXLSCellArea TBaseCellAreas::TotExtent() const {
    TXLSCellArea e{INT32_MAX, 0, INT32_MAX, 0};
    for (const auto& a : FItems) {
        e.Col1 = std::min(e.Col1, a->Col1());
        e.Row1 = std::min(e.Row1, a->Row1());
        e.Col2 = std::max(e.Col2, a->Col2());
        e.Row2 = std::max(e.Row2, a->Row2());
    }
    return e;
}

void TBaseCellAreas::NormalizeAll() {
    for (auto& a : FItems)
        a->Normalize();
}

int32_t TBaseCellAreas::MaxWidth() const {
    int32_t n = 0;
    for (const auto& a : FItems)
        n = std::max(n, a->Width());
    return n;
}

int32_t TBaseCellAreas::MaxHeight() const {
    int32_t n = 0;
    for (const auto& a : FItems)
        n = std::max(n, a->Height());
    return n;
}

// One shared cell is enough for a hit; containment is not required.
bool TBaseCellAreas::AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    for (const auto& a : FItems)
        if (a->Intersects(ACol1, ARow1, ACol2, ARow2)) return true;
    return false;
}

bool TBaseCellAreas::AreaInAreas(const TCellArea& AArea) const {
    return AreaInAreas(AArea.Col1(), AArea.Row1(), AArea.Col2(), AArea.Row2());
}

// Adds the overlap of each area with the rectangle to AList. AList must be another list: a clipped
// entry meets the rectangle again, so the loop would keep finding its own additions.
bool TBaseCellAreas::FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                        TBaseCellAreas& AList, void* AObject) const {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    for (int32_t i = 0; i < Count(); ++i) {
        TRect a = RectOf(Items(i));
        if (!a.Meets(r)) continue;
        TRect c = a.Common(r);
        TCellArea* n = AList.Add(c.C1, c.R1, c.C2, c.R2);
        // With an object given, the tag keeps the index of the source area, so a hit can be traced
        // back to it.
        if (AObject) n->SetObj(AObject), n->SetTag(i);
    }
    // Looks at the whole of AList, so entries it held before the call also make this true.
    return AList.Count() > 0;
}

bool TBaseCellAreas::FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                        int32_t ADestCol, int32_t ADestRow,
                                        TBaseCellAreas& AList) const {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    for (const auto& a : FItems) {
        if (!RectOf(*a).Meets(r)) continue;
        // The shift puts the rectangle's top left corner on the destination cell. With ACol1 2 and
        // ADestCol 10, a hit starting at column 4 lands at column 12. The result is not clipped to
        // the sheet.
        TRect c = RectOf(*a).Common(r).Shifted(ADestCol - ACol1, ADestRow - ARow1);
        AList.Add(c.C1, c.R1, c.C2, c.R2);
    }
    return AList.Count() > 0;
}

// Takes just the areas that lie wholly inside the rectangle and copies them uncut, where the two
// methods above also take partial hits and clip them.
bool TBaseCellAreas::FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                 TBaseCellAreas& AList) const {
    for (const auto& a : FItems)
        if (a->InArea(ACol1, ARow1, ACol2, ARow2)) AList.Add()->Assign(*a);
    return AList.Count() > 0;
}

// Needs all four corners to match; -1 means no such area.
int32_t TBaseCellAreas::FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).Equal(ACol1, ARow1, ACol2, ARow2)) return i;
    return -1;
}

// Where areas overlap, the first one in list order is returned.
int32_t TBaseCellAreas::FindArea(int32_t ACol, int32_t ARow) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i).CellInArea(ACol, ARow)) return i;
    return -1;
}

std::string TBaseCellAreas::DelimitedText() const {
    std::string s;
    for (const auto& a : FItems)
        s += a->AsString() + ' ';
    if (!s.empty()) s.pop_back();
    return s;
}

void TBaseCellAreas::SetDelimitedText(std::string_view AText) {
    Clear();
    // Each piece is read where it stands: cutting the front off the text each time would make
    // a list of many single cells quadratic.
    for (std::size_t pos = 0; pos < AText.size();) {
        // Without a further delimiter find returns npos, which min turns into the end of the text.
        std::size_t end = std::min(AText.find(FDelimiter, pos), AText.size());
        // Empty pieces between two delimiters are skipped, and a piece that can't be read adds
        // nothing, so the rest of the text is still taken.
        if (end > pos) Add(AText.substr(pos, end - pos));
        pos = end + 1;
    }
}

// ---- Areas that may overlap -----------------------------------------------------------------

void TCellAreas::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    std::vector<TRect> pieces;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TRect a = RectOf(Items(i));
        if (!a.Meets(r)) continue;
        std::vector<TRect> p = Pieces(a, r);
        // The loop runs backwards, so inserting at the front keeps the pieces in the order of the
        // areas they came from. They are added after the loop and so are not cut again.
        pieces.insert(pieces.begin(), p.begin(), p.end());
        Remove(i);
    }
    for (const TRect& p : pieces)
        Add(p.C1, p.R1, p.C2, p.R2);
}

// Cuts the list down to the rectangle: areas are clipped to it and those outside are removed. The
// merged-cell list below gives the same name to a different operation, which joins areas.
void TCellAreas::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TRect a = RectOf(Items(i));
        if (a.Meets(r))
            SetRect(Items(i), a.Common(r));
        else
            Remove(i);
    }
}

void TCellAreas::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TRect a = RectOf(Items(i));
        a = a.Shifted(ADeltaCol, ADeltaRow);
        if (ClipToSheet(a))
            SetRect(Items(i), a);
        else
            Remove(i);
    }
}

// An area grows to take the rectangle when the rectangle lies inside it or continues it
// along the same columns (or rows).
bool TCellAreas::Combine(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    // Tries the areas in list order and stops at the first that fits. A rectangle that reaches
    // past an area on both sides fits neither case and is left to PutBack.
    TRect r{ACol1, ARow1, ACol2, ARow2};
    for (auto& item : FItems) {
        TRect a = RectOf(*item);
        if (r.Inside(a)) return true;
        if (a.C1 == r.C1 && a.C2 == r.C2) {
            // The minus 1 lets a rectangle that just touches the area count. With area rows 5 to
            // 8, a rectangle on rows 3 to 4 passes and the area becomes 3 to 8.
            if (r.R2 >= a.R1 - 1 && r.R2 <= a.R2) return item->SetRow1(r.R1), true;
            // The same at the lower end: rows 9 to 12 turn an area on rows 5 to 8 into 5 to 12.
            if (r.R1 >= a.R1 && r.R1 <= a.R2 + 1) return item->SetRow2(r.R2), true;
        } else if (a.R1 == r.R1 && a.R2 == r.R2) {
            if (r.C2 >= a.C1 - 1 && r.C2 <= a.C2) return item->SetCol1(r.C1), true;
            if (r.C1 >= a.C1 && r.C1 <= a.C2 + 1) return item->SetCol2(r.C2), true;
        }
    }
    return false;
}

// If no area can absorb the rectangle, its place is cleared first, so the new area overlaps none
// of the old ones.
void TCellAreas::PutBack(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (Combine(ACol1, ARow1, ACol2, ARow2)) return;
    Delete(ACol1, ARow1, ACol2, ARow2);
    Add(ACol1, ARow1, ACol2, ARow2);
}

// The parts inside the rectangle are taken out first (their areas leave their pieces), then
// put back moved, so a part never lands on another part still to be moved.
void TCellAreas::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    std::vector<TRect> parts;
    int32_t n = Count();
    // The pieces are added at the end of the list, beyond i, so this backward loop does not visit
    // them, and Remove(i) leaves the lower indexes alone.
    for (int32_t i = n - 1; i >= 0; --i) {
        TRect a = RectOf(Items(i));
        if (!a.Meets(r)) continue;
        parts.insert(parts.begin(), a.Common(r));
        for (const TRect& p : Pieces(a, r))
            Add(p.C1, p.R1, p.C2, p.R2);
        Remove(i);
    }
    for (TRect p : parts) {
        p = p.Shifted(ADeltaCol, ADeltaRow);
        // A part moved wholly off the sheet is lost, since its source cells have already been
        // taken out.
        if (ClipToSheet(p)) PutBack(p.C1, p.R1, p.C2, p.R2);
    }
}

void TCellAreas::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                      int32_t ADeltaRow) {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    std::vector<TRect> parts;
    // The parts are collected before any is placed, because PutBack changes the list this loop
    // runs over.
    for (const auto& a : FItems)
        if (RectOf(*a).Meets(r)) parts.push_back(RectOf(*a).Common(r));
    for (TRect p : parts) {
        p = p.Shifted(ADeltaCol, ADeltaRow);
        if (ClipToSheet(p)) PutBack(p.C1, p.R1, p.C2, p.R2);
    }
}

// ---- Merged cells ---------------------------------------------------------------------------

namespace {

[[noreturn]] void RaisePartOfMerged() {
    throw EXLSError("Can not change part of a merged cell");
}

// Compares each pair once. The caller relies on it to keep merged areas apart.
bool AnyOverlap(const std::vector<TRect>& A) {
    for (std::size_t i = 0; i < A.size(); ++i)
        for (std::size_t j = i + 1; j < A.size(); ++j)
            if (A[i].Meets(A[j])) return true;
    return false;
}

} // namespace

// Adds the rectangle after growing it to cover the areas it meets, which it replaces. Growing can
// reach areas it missed before. With a rectangle on columns 2 to 4 of row 0, an area on columns 4
// to 6, rows 0 to 3, stretches it down to row 3, where it then meets an area on columns 2 to 3.
void TSolidCellAreas::Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TRect cover{ACol1, ARow1, ACol2, ARow2};
    for (bool grew = true; grew;) { // until no area meets what the rectangle has grown to
        grew = false;
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TRect a = RectOf(Items(i));
            if (!a.Meets(cover)) continue;
            cover = {std::min(cover.C1, a.C1), std::min(cover.R1, a.R1), std::max(cover.C2, a.C2),
                     std::max(cover.R2, a.R2)};
            Remove(i);
            grew = true;
        }
    }
    Add(cover.C1, cover.R1, cover.C2, cover.R2);
}

// Every area is checked before any changes: a merged area the rectangle would split in two or
// more pieces refuses the whole delete.
void TSolidCellAreas::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TRect r{ACol1, ARow1, ACol2, ARow2};
    std::vector<std::pair<int32_t, std::vector<TRect>>> changes;
    for (int32_t i = 0; i < Count(); ++i) {
        TRect a = RectOf(Items(i));
        if (!a.Meets(r)) continue;
        // One remaining piece is allowed, since the area just gets smaller: rows 1 to 4 less rows
        // 3 to 4 at full width leave rows 1 to 2.
        std::vector<TRect> p = a.Inside(r) ? std::vector<TRect>{} : Pieces(a, r);
        if (p.size() > 1) RaisePartOfMerged();
        changes.emplace_back(i, std::move(p));
    }
    // Goes from the highest recorded index down, so a removal does not shift the indexes still to
    // be handled.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        if (it->second.empty())
            Remove(it->first);
        else
            SetRect(Items(it->first), it->second.front());
    }
}

// All areas get the same shift, so areas that were apart stay apart and no overlap test is needed.
void TSolidCellAreas::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TRect a = RectOf(Items(i));
        a = a.Shifted(ADeltaCol, ADeltaRow);
        if (ClipToSheet(a))
            SetRect(Items(i), a);
        else
            Remove(i);
    }
}

// Edges inside the rectangle move with it (an area the rectangle's edge crosses grows or
// shrinks). The result is clipped to the sheet; areas that would then overlap refuse the move.
void TSolidCellAreas::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                           int32_t ADeltaCol, int32_t ADeltaRow) {
    // A corner of the rectangle strictly within a merged area would take a quarter of it along, so
    // the move is refused before anything is computed.
    for (const auto& a : FItems)
        if (a->FullInside(ACol1, ARow1) || a->FullInside(ACol2, ARow1) ||
            a->FullInside(ACol1, ARow2) || a->FullInside(ACol2, ARow2))
            RaisePartOfMerged();
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    std::vector<TRect> moved;
    std::vector<int32_t> keep;
    for (int32_t i = 0; i < Count(); ++i) {
        TRect a = RectOf(Items(i));
        TRect m = a;
        // The edges are handled one at a time, so an area may stretch: with columns 2 to 5 moved
        // by 1, an area on columns 4 to 8 has just its left edge moved and becomes 5 to 8.
        if (in(a.C1, ACol1, ACol2)) m.C1 = Shift(a.C1, ADeltaCol);
        if (in(a.R1, ARow1, ARow2)) m.R1 = Shift(a.R1, ADeltaRow);
        if (in(a.C2, ACol1, ACol2) || (a.C2 == ACol1 + ADeltaCol && a.C2 <= ACol2))
            m.C2 = Shift(a.C2, ADeltaCol);
        if (in(a.R2, ARow1, ARow2) || (a.R2 == ARow1 + ADeltaRow && a.R2 <= ARow2))
            m.R2 = Shift(a.R2, ADeltaRow);
        // An area whose edges have crossed, or that has left the sheet, is not recorded in keep
        // and is removed at the end.
        if (m.C2 < m.C1 || m.R2 < m.R1 || !ClipToSheet(m)) continue;
        moved.push_back(m);
        keep.push_back(i);
    }
    // The test runs on the computed rectangles while the list is still untouched, so a refused
    // move leaves it as it was.
    if (AnyOverlap(moved)) throw EXLSError("Merged cells would overlap after the move");
    // keep holds ascending indexes, so k walks back in step with i. With four areas and keep 0, 2,
    // 3, areas 3 and 2 are set, 1 is removed and 0 is set.
    for (int32_t i = Count() - 1, k = static_cast<int32_t>(keep.size()) - 1; i >= 0; --i) {
        if (k >= 0 && keep[static_cast<std::size_t>(k)] == i)
            SetRect(Items(i), moved[static_cast<std::size_t>(k--)]);
        else
            Remove(i);
    }
}

void TSolidCellAreas::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                           int32_t ADeltaCol, int32_t ADeltaRow) {
    if (ADeltaCol == 0 && ADeltaRow == 0) return;
    FCopyFailed = false;
    TRect r{ACol1, ARow1, ACol2, ARow2};
    std::vector<TRect> copies;
    for (const auto& a : FItems) {
        // An area that merely crosses the rectangle is not copied; unlike the move, this raises no
        // error.
        if (!RectOf(*a).Inside(r)) continue;
        TRect c = RectOf(*a).Shifted(ADeltaCol, ADeltaRow);
        // A copy that fails this test is left out whole, where the move would clip it.
        if (InsideExtent(c.C1, c.R1, c.C2, c.R2)) copies.push_back(c);
    }
    // One copy that meets an existing area cancels them all, before any is added. The caller
    // learns of it through FCopyFailed, not an exception. The copies need no test among
    // themselves, since they all have the same shift.
    for (const TRect& c : copies)
        if (AreaInAreas(c.C1, c.R1, c.C2, c.R2)) {
            FCopyFailed = true;
            return;
        }
    for (const TRect& c : copies)
        Add(c.C1, c.R1, c.C2, c.R2);
}

} // namespace xls
