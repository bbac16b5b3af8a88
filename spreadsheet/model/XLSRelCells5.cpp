// The relative cell cursor's area arithmetic, addressing and reference texts.
#include "spreadsheet/model/XLSRelCells5.h"

#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/XLSUtils5.h"

#include <algorithm>

namespace xls {

// Keeps a rectangle of cells and turns offsets from its top-left corner into absolute positions
// for the virtual cell accessors, which a descendant supplies. On top of those accessors it builds
// whole-area reads, comparison with shared items, a default row reader and the texts of cell
// references. A cursor and the list that tracks it point at each other, so adding, removing,
// clearing and destroying each keep both sides in step. The list never frees a cursor; a cursor
// that is destroyed takes itself out of its list.
TXLSRelCells::~TXLSRelCells() {
    if (FList) FList->Remove(this);
}

void TXLSRelCellsList::Add(TXLSRelCells* ACells) {
    // Leaving the former list first keeps a cursor in at most one list, and only once in it.
    // Adding it again to the same list moves it to the end.
    if (ACells->FList) ACells->FList->Remove(ACells);
    ACells->FList = this;
    FItems.push_back(ACells);
}

void TXLSRelCellsList::Remove(TXLSRelCells* ACells) {
    auto it = std::find(FItems.begin(), FItems.end(), ACells);
    // A cursor this list does not hold is left untouched, so its link to another list survives.
    if (it == FItems.end()) return;
    FItems.erase(it);
    ACells->FList = nullptr;
}

void TXLSRelCellsList::Clear() {
    // The back links are cut before the pointers are dropped; otherwise a cursor that outlives the
    // list would call Remove on a destroyed object from its destructor.
    for (TXLSRelCells* c : FItems)
        c->FList = nullptr;
    FItems.clear();
}

TXLSRelCells* TXLSRelCellsList::Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

void TXLSRelCells::SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    FCol1 = ACol1;
    FRow1 = ARow1;
    FCol2 = ACol2;
    FRow2 = ARow2;
}

namespace {

// Reads a row through the cursor's getters, cell by cell.
class TGetterRowReader final : public TXLSRowReader {
public:
    explicit TGetterRowReader(const TXLSRelCells& ACells) : FCells(ACells) {}
    void Read(int32_t ARow, std::vector<TXLSRowCell>& ACells) override {
        // Corners in reverse order can give a negative column count, which is clamped to an empty
        // row before the conversion to an unsigned size.
        ACells.resize(static_cast<std::size_t>(std::max(FCells.GetCols(), 0)));
        for (std::size_t k = 0; k < ACells.size(); ++k)
            ReadCell(FCells.Col1() + static_cast<int32_t>(k), ARow, ACells[k]);
    }
    // ReadCell always sets SST to -1 and puts texts in Text, so no index from this reader ever
    // needs a lookup.
    std::string SharedText(int32_t) const override { return {}; }

private:
    void ReadCell(int32_t ACol, int32_t ARow, TXLSRowCell& ACell) const {
        ACell.Type = FCells.GetCellType(ACol, ARow);
        // The caller may pass the same vector for many rows. Only the fields that belong to the
        // cell's type are refreshed below, so the others can hold values of an earlier row and
        // Type must be checked first.
        ACell.SST = -1;
        switch (ACell.Type) {
        case xctBoolean:
        case xctBooleanFormula:
            ACell.Boolean = FCells.GetAsBoolean(ACol, ARow);
            break;
        case xctString:
        case xctStringFormula:
            ACell.Text = FCells.GetAsString(ACol, ARow);
            break;
        case xctFloat:
        case xctFloatFormula:
            ACell.Number = FCells.GetAsFloat(ACol, ARow);
            ACell.IsDate = FCells.GetIsDateTime(ACol, ARow);
            break;
        case xctError:
        case xctErrorFormula:
            ACell.Error = FCells.GetAsError(ACol, ARow);
            break;
        default:
            break;
        }
    }

    // Held by reference: the cursor must outlive the reader, and a change of its columns shows in
    // the next Read.
    const TXLSRelCells& FCells;
};

} // namespace

std::unique_ptr<TXLSRowReader> TXLSRelCells::RowReader() const {
    return std::make_unique<TGetterRowReader>(*this);
}

bool TXLSRelCells::Valid() const {
    return FCol1 >= 0 && FCol1 <= FCol2 && FCol2 <= XLS_MAXCOL && FRow1 >= 0 && FRow1 <= FRow2 &&
           FRow2 <= XLS_MAXROW;
}

bool TXLSRelCells::Hit(int32_t ACol, int32_t ARow) const {
    // All four edges are inclusive, so an area with reversed corners contains no cell.
    return ACol >= FCol1 && ACol <= FCol2 && ARow >= FRow1 && ARow <= FRow2;
}

bool TXLSRelCells::IsList() const {
    // The length is tested first because front and back need a non-empty text.
    return FRefText.size() >= 2 && FRefText.front() == '(' && FRefText.back() == ')';
}

void TXLSRelCells::DoAutoExtend(int32_t ACol, int32_t ARow) {
    // Each edge moves only outwards. Columns 1..2 and rows 1..2 extended by column 4, row 0 become
    // columns 1..4 and rows 0..2.
    FCol1 = std::min(FCol1, ACol);
    FCol2 = std::max(FCol2, ACol);
    FRow1 = std::min(FRow1, ARow);
    FRow2 = std::max(FRow2, ARow);
}

std::unique_ptr<TXLSRelCells> TXLSRelCells::CloneRow(int32_t ARow) const {
    std::unique_ptr<TXLSRelCells> copy = Clone();
    // Clone does not carry the area over, so all four corners are set here.
    copy->SetArea(FCol1, ARow, FCol2, ARow);
    return copy;
}

std::unique_ptr<TXLSRelCells> TXLSRelCells::CloneCol(int32_t ACol) const {
    std::unique_ptr<TXLSRelCells> copy = Clone();
    copy->SetArea(ACol, FRow1, ACol, FRow2);
    return copy;
}

void TXLSRelCells::SettCurrent(int32_t ACol, int32_t ARow) {
    // With FCol1 at 3, an offset of 2 gives column 5 and an offset of -1 gives column 3.
    FCurrCol = ACol < 0 ? FCol1 : FCol1 + ACol;
    FCurrRow = ARow < 0 ? FRow1 : FRow1 + ARow;
}

void TXLSRelCells::IncCol(int32_t) {
    ++FCurrCol;
    // The edge is pushed only when the step passes it; steps inside the area leave its size alone.
    // The row version works the same way.
    if (FExpand && FCurrCol > FCol2) FCol2 = FCurrCol;
}

void TXLSRelCells::IncRow(int32_t) {
    ++FCurrRow;
    if (FExpand && FCurrRow > FRow2) FRow2 = FCurrRow;
}

// ---- relative positions ---------------------------------------------------------------------

bool TXLSRelCells::GetAsBooleanRel(int32_t ACol, int32_t ARow) const {
    // The offset is added without a check, so a negative one addresses cells left of or above the
    // area.
    return GetAsBoolean(FCol1 + ACol, FRow1 + ARow);
}
double TXLSRelCells::GetAsFloatRel(int32_t ACol, int32_t ARow) const {
    return GetAsFloat(FCol1 + ACol, FRow1 + ARow);
}
std::string TXLSRelCells::GetAsStringRel(int32_t ACol, int32_t ARow) const {
    return GetAsString(FCol1 + ACol, FRow1 + ARow);
}
TXc12CellError TXLSRelCells::GetAsErrorRel(int32_t ACol, int32_t ARow) const {
    return GetAsError(FCol1 + ACol, FRow1 + ARow);
}
std::unique_ptr<TXLSSharedItemsValue> TXLSRelCells::GetAsSharedItemRel(int32_t ACol,
                                                                       int32_t ARow) const {
    return GetAsSharedItem(FCol1 + ACol, FRow1 + ARow);
}
TXLSCellType TXLSRelCells::GetCellTypeRel(int32_t ACol, int32_t ARow) const {
    return GetCellType(FCol1 + ACol, FRow1 + ARow);
}
void TXLSRelCells::SetAsBooleanRel(int32_t ACol, int32_t ARow, bool AValue) {
    SetAsBoolean(FCol1 + ACol, FRow1 + ARow, AValue);
}
void TXLSRelCells::SetAsFloatRel(int32_t ACol, int32_t ARow, double AValue) {
    SetAsFloat(FCol1 + ACol, FRow1 + ARow, AValue);
}
void TXLSRelCells::SetAsErrorRel(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
    SetAsError(FCol1 + ACol, FRow1 + ARow, AValue);
}
void TXLSRelCells::SetAsSharedItemRel(int32_t ACol, int32_t ARow,
                                      const TXLSSharedItemsValue& AValue) {
    SetAsSharedItem(FCol1 + ACol, FRow1 + ARow, AValue);
}

int32_t TXLSRelCells::RelCol(int32_t ACol) const {
    // With columns 2..6, -2 becomes offset 4, and the caller's addition of FCol1 gives column 6.
    // Other negative values pass through unchanged, so -3 means three columns left of the area.
    return ACol == -1 ? 0 : (ACol == -2 ? FCol2 - FCol1 : ACol);
}

int32_t TXLSRelCells::RelRow(int32_t ARow) const {
    return ARow == -1 ? 0 : (ARow == -2 ? FRow2 - FRow1 : ARow);
}

void TXLSRelCells::SetAsStringRel(int32_t ACol, int32_t ARow, std::string_view AValue) {
    SetAsString(FCol1 + RelCol(ACol), FRow1 + RelRow(ARow), AValue);
}

void TXLSRelCells::ApplyCommandRel(int32_t ACol, int32_t ARow) {
    ApplyCommand(FCol1 + RelCol(ACol), FRow1 + RelRow(ARow));
}

void TXLSRelCells::ApplyCommandRel(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    ApplyCommand(FCol1 + RelCol(ACol1), FRow1 + RelRow(ARow1), FCol1 + RelCol(ACol2),
                 FRow1 + RelRow(ARow2));
}

bool TXLSRelCells::EqualRel(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const {
    return Equal(FCol1 + ACol, FRow1 + ARow, AValue);
}

// ---- whole area ---------------------------------------------------------------------------

void TXLSRelCells::AutoWidthCols() {
    for (int32_t c = FCol1; c <= FCol2; ++c)
        AutoWidthCol(c);
}

int32_t TXLSRelCells::GetFloatArray(std::vector<float>& AArray, int32_t AMaxSize) const {
    // The comparison is strict, so a square area is read down its first column.
    bool alongRow = GetCols() > GetRows();
    // A negative limit or reversed corners give a count of 0 and an empty array.
    int32_t n = std::max(0, std::min(alongRow ? GetCols() : GetRows(), AMaxSize));
    AArray.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        AArray[static_cast<std::size_t>(i)] = static_cast<float>(
            alongRow ? GetAsFloat(FCol1 + i, FRow1) : GetAsFloat(FCol1, FRow1 + i));
    return n;
}

int32_t TXLSRelCells::GetStrArray(std::vector<std::string>& AArray, int32_t AMaxSize) const {
    bool alongRow = GetCols() > GetRows();
    int32_t n = std::max(0, std::min(alongRow ? GetCols() : GetRows(), AMaxSize));
    AArray.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        AArray[static_cast<std::size_t>(i)] =
            alongRow ? GetAsFmtString(FCol1 + i, FRow1) : GetAsFmtString(FCol1, FRow1 + i);
    return n;
}

std::string TXLSRelCells::AsText() const {
    std::string s;
    for (int32_t r = FRow1; r <= FRow2; ++r)
        for (int32_t c = FCol1; c <= FCol2; ++c) {
            s += GetAsFmtString(c, r);
            s += ' ';
        }
    // The cast keeps bytes of multi-byte UTF-8 characters above the blank; as signed chars they
    // would be negative and get trimmed.
    auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool TXLSRelCells::Equal(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const {
    switch (GetCellType(ACol, ARow)) {
    case xctNone:
        // A missing cell matches nothing, not even a blank item; only a stored blank cell does.
        return false;
    case xctBlank:
        return AValue.EqualBlank();
    case xctBoolean:
    case xctBooleanFormula:
        return AValue.EqualBoolean(GetAsBoolean(ACol, ARow));
    case xctError:
    case xctErrorFormula:
        return AValue.EqualError(GetAsError(ACol, ARow));
    case xctString:
    case xctStringFormula:
        return AValue.EqualString(GetAsString(ACol, ARow));
    case xctFloat:
    case xctFloatFormula: {
        double v = GetAsFloat(ACol, ARow);
        // The cell type does not tell a date from a number, while a shared item has a separate
        // kind for each, so both are tried with the same serial.
        return AValue.EqualNumeric(v) || AValue.EqualDate(v);
    }
    }
    return false;
}

// ---- reference texts ------------------------------------------------------------------------

std::string TXLSRelCells::QuotedSheetname(std::string_view AName) {
    std::string name(AName);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
        std::string inner;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            inner += name[i];
            // A doubled quote counts once. The bound on i + 2 keeps the closing quote from being
            // taken as the second half of a pair. 'It''s' becomes It's here, and the loop below
            // doubles the quote again, so a name that arrives quoted is not quoted twice.
            if (name[i] == '\'' && i + 2 < name.size() && name[i + 1] == '\'') ++i;
        }
        name = std::move(inner);
    }
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string TXLSRelCells::GetShortRef() const {
    return IsArea() ? AreaToRefStr(FCol1, FRow1, FCol2, FRow2) : ColRowToRefStr(FCol1, FRow1);
}

std::string TXLSRelCells::GetRef() const {
    return QuotedSheetname(SheetName()) + "!" + GetShortRef();
}

std::string TXLSRelCells::GetRefAbs() const {
    // The four corners can describe only one rectangle, so a list of areas has to come from the
    // stored text.
    if (IsList()) return FRefText;
    std::string area = IsArea() ? AreaToRefStr(FCol1, FRow1, FCol2, FRow2, true, true, true, true)
                                : ColRowToRefStr(FCol1, FRow1, true, true);
    return QuotedSheetname(SheetName()) + "!" + area;
}

std::string TXLSRelCells::RefTopRow() const {
    std::string area = IsArea() ? AreaToRefStr(FCol1, FRow1, FCol2, FRow1, true, true, true, true)
                                : ColRowToRefStr(FCol1, FRow1, true, true);
    return QuotedSheetname(SheetName()) + "!" + area;
}

void TXLSRelCells::SetRef(std::string_view AText) {
    // The corners are read only after a successful parse; on failure the present area stays as it
    // was.
    int32_t c1, r1, c2, r2;
    if (AreaStrToColRow(AText, c1, r1, c2, r2)) SetArea(c1, r1, c2, r2);
}

} // namespace xls
