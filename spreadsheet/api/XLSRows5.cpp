// Rows over the cell store's row headers.
#include "spreadsheet/api/XLSRows5.h"

#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {
constexpr int32_t kMaxRow = 0xFFFFF;

// An option's value is a bit position, not a mask: option 3 tests 1 << 3, which is 8. Options is
// stored as one byte, so positions must stay within 0 to 7.
bool Has(const TXLSMMURowHeader& H, TXLSRowOption O) {
    return H.Options & (1u << O);
}
// Changes one bit and keeps the others. The arithmetic runs in a wider type, hence the cast back
// to a byte.
void Set(TXLSMMURowHeader& H, TXLSRowOption O, bool A) {
    H.Options = static_cast<std::uint8_t>(A ? (H.Options | (1u << O)) : (H.Options & ~(1u << O)));
}
int32_t Round(double A) {
    return static_cast<int32_t>(std::nearbyint(A));
}
} // namespace

// ---- Row ------------------------------------------------------------------------------------

TXLSRow::TXLSRow(TXLSRows* AOwner) : TXLSFormattedObj(AOwner->Styles()), FOwner(AOwner) {
    FXF = FStyles->XFs().DefaultXF();
}

// Moves this object to another row and loads that row's format. An index off the sheet uses format
// 0 instead of asking the cell store.
void TXLSRow::Changed(int32_t AIndex) {
    FIndex = AIndex;
    FXF = FStyles->XFs().Items(
        AIndex >= 0 && AIndex <= kMaxRow ? FOwner->Cells().GetRowStyle(AIndex) : 0);
}

// AHas tells a stored header from the default one returned for a row without a header or off the
// sheet. The range test comes first, so the store is not asked about such rows.
TXLSMMURowHeader TXLSRow::Header(bool& AHas) const {
    TXLSMMURowHeader h;
    AHas = FIndex >= 0 && FIndex <= kMaxRow && FOwner->Cells().GetRowHeader(FIndex, h);
    return h;
}

// Replaces the whole header, so callers start from Header() and change one field to keep the rest.
void TXLSRow::Put(const TXLSMMURowHeader& AHeader) {
    FOwner->Cells().SetRowHeader(FIndex, AHeader);
}

bool TXLSRow::Assigned() const {
    bool has;
    Header(has);
    return has;
}

// Heights are in twentieths of a point. 0xFFFF marks a header that exists, for example for a flag,
// but has no height of its own.
int32_t TXLSRow::Height() const {
    bool has;
    TXLSMMURowHeader h = Header(has);
    return !has || h.Height == 0xFFFF ? DefaultHeight() : h.Height;
}

void TXLSRow::SetHeight(int32_t AValue) {
    AValue = std::clamp(AValue, 0, MaxHeight);
    bool has;
    TXLSMMURowHeader h = Header(has);
    // Avoids creating a header just to record the default height. An existing header is still
    // updated, and its custom height flag is then cleared.
    if (!has && AValue == DefaultHeight()) return;
    h.Height = static_cast<uint16_t>(AValue);
    Set(h, xroCustomHeight, AValue != DefaultHeight());
    Put(h);
}

void TXLSRow::SetHeightPt(double AValue) {
    // Clamped before the conversion so that the product fits an integer: 12.75 points become 255.
    SetHeight(Round(std::clamp(AValue, 0.0, MaxHeight / 20.0) * 20));
}

int32_t TXLSRow::PixelHeight() const {
    int32_t x, y;
    FStyles->PixelsPerInchXY(x, y);
    // At 96 pixels per inch a height of 300 is 15 points, divided by 0.75, so 20 pixels.
    return Round(Height() / 20.0 / (72.0 / y));
}

void TXLSRow::SetPixelHeight(int32_t AValue) {
    int32_t x, y;
    FStyles->PixelsPerInchXY(x, y);
    // The inverse of PixelHeight: 20 pixels at 96 per inch give 20 * 72 / 96 * 20 = 300. The cast
    // to double comes first, so the division keeps its fraction.
    SetHeight(Round(std::clamp(static_cast<double>(AValue) * 72 / y * 20, 0.0, 1.0 * MaxHeight)));
}

bool TXLSRow::Flag(TXLSRowOption O) const {
    bool has;
    TXLSMMURowHeader h = Header(has);
    return has && ::xls::Has(h, O);
}

void TXLSRow::SetFlag(TXLSRowOption O, bool AValue) {
    bool has;
    TXLSMMURowHeader h = Header(has);
    // A row without a header has every flag off, so clearing one needs no new header.
    if (!has && !AValue) return;
    Set(h, O, AValue);
    Put(h);
}

void TXLSRow::SetHidden(bool AValue) {
    SetFlag(xroHidden, AValue);
}

void TXLSRow::SetCollapsedOutline(bool AValue) {
    SetFlag(xroCollapsed, AValue);
}

int32_t TXLSRow::OutlineLevel() const {
    bool has;
    TXLSMMURowHeader h = Header(has);
    return has ? h.OutlineLevel : 0;
}

void TXLSRow::SetOutlineLevel(int32_t AValue) {
    if (AValue < 0) return;
    bool has;
    TXLSMMURowHeader h = Header(has);
    h.OutlineLevel = static_cast<std::uint8_t>(std::min(AValue, MaxOutlineLevel));
    Put(h);
}

// Stores the new format on the row and, if ApplyStyleOnCells is set, on the cells it already
// holds. Positions without a cell are passed over, not created. Negative column bounds mean that
// there are no cells to visit.
void TXLSRow::StyleChanged() {
    if (FIndex < 0 || FIndex > kMaxRow) return;
    TXLSCellMMU& cells = FOwner->Cells();
    cells.SetRowStyle(FIndex, FXF->Index());
    if (!FOwner->ApplyStyleOnCells) return;
    int32_t c1, c2;
    cells.CalcRowDimensions(FIndex, c1, c2);
    if (c1 < 0 || c2 < 0) return;
    TXLSCellItem c;
    for (int32_t col = c1; col <= c2; ++col)
        if (cells.FindCell(col, FIndex, c)) cells.SetStyle(col, FIndex, c, FXF->Index());
}

// ---- Rows -----------------------------------------------------------------------------------

TXLSRows::TXLSRows(TXLSCellMMU* ACells, TXc12DataStyleSheet* AStyles)
    : FStyles(AStyles), FCells(ACells) {
    FTheRow = std::make_unique<TXLSRow>(this);
}

TXLSRows::~TXLSRows() = default;

// One TXLSRow serves all rows, so a reference from an earlier call moves to the new row as well.
// Finish with one row before asking for the next.
TXLSRow& TXLSRows::Items(int32_t AIndex) {
    FTheRow->Changed(AIndex);
    return *FTheRow;
}

TXLSMMURowHeader TXLSRows::Get(int32_t ARow, bool& AHas) const {
    TXLSMMURowHeader h;
    AHas = ARow >= 0 && ARow <= kMaxRow && FCells->GetRowHeader(ARow, h);
    return h;
}

int32_t TXLSRows::DefaultPixelHeight() const {
    int32_t x, y;
    FStyles->PixelsPerInchXY(x, y);
    // The default of 15 points gives 20 pixels at 96 per inch and 25 at 120.
    return Round(15 / (72.0 / y));
}

// ARow is the row just below a group and carries its collapsed flag; the row above it gives the
// group's level. With rows 3 to 5 at level 1 and row 6 not collapsed, ToggleGrouped(6) flags row
// 6, hides 5, 4 and 3 and stops at row 2, which is at level 0. Row 0 has nothing above it, so the
// call returns.
void TXLSRows::ToggleGrouped(int32_t ARow) {
    if (ARow < 0 || ARow > kMaxRow) return;
    bool has;
    TXLSMMURowHeader above = Get(ARow - 1, has);
    int32_t lvl = above.OutlineLevel;
    if (!has || lvl == 0) return;
    TXLSMMURowHeader button = Get(ARow, has);
    bool wasCollapsed = has && Has(button, xroCollapsed);
    Set(button, xroCollapsed, !wasCollapsed);
    Put(ARow, button);
    // Skips a collapsed nested group above row R; returns the row the walk goes on with.
    auto skip = [&](auto& self, int32_t R) -> int32_t {
        bool h;
        TXLSMMURowHeader prev = Get(R - 1, h);
        if (!h) return R - 1;
        int32_t l = prev.OutlineLevel;
        int32_t r = R - 1;
        while (r >= 0) {
            TXLSMMURowHeader x = Get(r, h);
            if (!h || x.OutlineLevel < l) break;
            if (Has(x, xroCollapsed)) {
                // A collapsed group inside the skipped one is passed over by the same rule. Every
                // call returns a row above the one it was given, so the recursion ends.
                r = self(self, r);
                continue;
            }
            --r;
        }
        return r;
    };
    int32_t r = ARow - 1;
    while (r >= 0) {
        TXLSMMURowHeader x = Get(r, has);
        if (!has || x.OutlineLevel < lvl) break;
        Set(x, xroHidden, !wasCollapsed);
        Put(r, x);
        // A collapsed row met on the way is itself shown or hidden, but the nested group above it
        // is skipped. Opening the outer group thus leaves a closed inner group closed.
        r = Has(x, xroCollapsed) ? skip(skip, r) : r - 1;
    }
}

void TXLSRows::ToggleGroupedAll(int32_t ALevel) {
    // Brings the bounds up to date before Dimension is read for the loop.
    FCells->CalcDimensions();
    const TXLSCellArea& d = FCells->Dimension();
    for (int32_t r = d.Row2; r >= d.Row1 && r >= 0; --r) {
        bool has;
        TXLSMMURowHeader h = Get(r, has);
        if (!has || h.OutlineLevel == 0) continue;
        // Levels from ALevel upwards are hidden: with ALevel 2, level 1 shows while levels 2 and 3
        // hide.
        bool hidden = h.OutlineLevel >= ALevel;
        Set(h, xroHidden, hidden);
        Put(r, h);
        if (r + 1 > kMaxRow) continue;
        TXLSMMURowHeader next = Get(r + 1, has);
        // A next row at the same or a deeper level means the group has not ended yet. Otherwise
        // row r + 1 is the one below the group and takes the collapsed flag, getting a header if
        // it had none.
        if (has && next.OutlineLevel >= h.OutlineLevel) continue;
        Set(next, xroCollapsed, hidden);
        Put(r + 1, next);
    }
}

int32_t TXLSRows::CalcLastVisibleRow() {
    int32_t r = 0xFFFF;
    bool has;
    while (r >= 0) {
        TXLSMMURowHeader h = Get(r, has);
        // A row without a header cannot be hidden, so it ends the walk just as a visible one does.
        if (!has || !Has(h, xroHidden)) break;
        --r;
    }
    FLastVisibleRow = r == 0xFFFF ? kMaxRow : r;
    return FLastVisibleRow;
}

} // namespace xls
