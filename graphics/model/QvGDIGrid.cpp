// Grid, rows and cells.
#include "graphics/model/QvGDIGrid.h"

#include "graphics/model/QvGDIText.h"

TQvGDICellObject::TQvGDICellObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                   TQvGDIGridObject* AGrid)
    : TQvGDIGroupObject(AManager, AGroup, qgotCell), FOwner(AGrid), FWidth(AddValueFloat(this, 25)),
      FHAlign(std::make_unique<TQvGDIValueEnumAlign>(nullptr, qgaLeading)) {}

const TQvGDIProperty<TQvGDICellObject> TQvGDICellObject::PropertyTable[] = {
    {"width", QvGDIGet<&TQvGDICellObject::FWidth>, qpuFile, qpkShare, 25},
    {"text-anchor", QvGDIGet<&TQvGDICellObject::FHAlign>, qpuFile, qpkEnum, 0, false,
     QvGDITextAnchorNames},
};

QVGDI_SPELLED_PROPERTIES(TQvGDICellObject, TQvGDIGroupObject)

void TQvGDICellObject::AssignText() {
    // Find() also looks inside plain nested groups, in child order, and lists only objects whose
    // type is qgotText, which is what makes the static_cast valid. With no text found, FText keeps
    // its earlier value. The pointer does not own the text.
    std::vector<TQvGDIObject*> texts;
    Find(qgotText, texts);
    if (!texts.empty()) FText = static_cast<TQvGDITextObject*>(texts.front());
}

TQvGDIRowObject::TQvGDIRowObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup,
                                 TQvGDIGridObject* AGrid)
    : TQvGDIObject(AManager, AGroup, qgotRow), FOwner(AGrid), FHeight(AddValueFloat(this, 25)) {}

TQvGDIRowObject::~TQvGDIRowObject() {
    // The cells are freed here while the row's other members still exist.
    FCells.clear();
}

const TQvGDIProperty<TQvGDIRowObject> TQvGDIRowObject::PropertyTable[] = {
    {"height", QvGDIGet<&TQvGDIRowObject::FHeight>, qpuFile, qpkShare, 25},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIRowObject, TQvGDIObject)

namespace {
// Spreadsheet column name of a zero-based column: A … Z, AA, AB …, so ids stay unique past Z.
std::string ColumnName(int ACol) {
    // Letters are produced from the last to the first, with n counted from one because there is no
    // zero digit. Column 25 gives n = 26, hence "Z" and then 0; column 27 gives n = 28, hence "B",
    // then n = 1 and "A" in front, making "AB".
    std::string name;
    for (int n = ACol + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}
} // namespace

TQvGDICellObject* TQvGDIRowObject::AddCell() {
    auto cell = std::make_unique<TQvGDICellObject>(FManager, FGroup, FOwner);
    // The id is built before the cell is stored, so Count() is still its zero-based column. The
    // row number is the grid's row count, which is the right one while the last row is being
    // filled: the third cell of the second row becomes "C2".
    if (FOwner->FExcelIDs)
        cell->ObjectId()->SetAsString(ColumnName(Count()) + std::to_string(FOwner->Count()));
    FCells.push_back(std::move(cell));
    // Only cells added while the grid has a single row create columns, so the first row sets the
    // number of columns and later rows do not add to it.
    if (FOwner->Count() == 1) FOwner->AddCol();
    return FCells.back().get();
}

TQvGDICellObject* TQvGDIRowObject::AddTextCell() {
    TQvGDICellObject* cell = AddCell();
    cell->AddText();
    // This has to follow AddText(), since it searches the cell's children for the text.
    cell->AssignText();
    return cell;
}

TQvGDIGridObject::TQvGDIGridObject(TQvGDIManager* AManager, TQvGDIGroupObject* AGroup)
    : TQvGDIRectObject(AManager, AGroup, qgotGrid) {
    FAutoSize = AddValueBoolean(this, true);
    FRowCount = AddValueInteger(this, 0);
    FColCount = AddValueInteger(this, 0);
    FStroke.Color()->SetAsInteger(0);
}

const TQvGDIProperty<TQvGDIGridObject> TQvGDIGridObject::PropertyTable[] = {
    QVGDI_BOX_PROPERTIES(TQvGDIGridObject, qpkNumber, qpkNumber, 0),
    // A table sizes itself unless the file says otherwise.
    {"qv:autoSize", QvGDIGet<&TQvGDIGridObject::FAutoSize>, qpuFile, qpkFlag, 1},
};

QVGDI_SPELLED_PROPERTIES(TQvGDIGridObject, TQvGDIRectObject)

TQvGDIGridObject::~TQvGDIGridObject() {
    // Rows and cells hold plain pointers back to the grid, so they are freed while it is still
    // whole.
    FRows.clear();
}

// Changing one count rebuilds with both, and the old rows and their contents are discarded.
// FRebuilding keeps the counts that SetRowsCols() writes back from starting another rebuild.
void TQvGDIGridObject::ValueChanged(TQvGDIValue* AValue) {
    TQvGDIRectObject::ValueChanged(AValue);
    // (during construction the counts do not exist yet)
    if (!FRebuilding && FRowCount && FColCount && (AValue == FRowCount || AValue == FColCount))
        SetRowsCols(FRowCount->Value(), FColCount->Value());
}

TQvGDIRowObject* TQvGDIGridObject::AddRow() {
    FRows.push_back(std::make_unique<TQvGDIRowObject>(FManager, FGroup, this));
    return FRows.back().get();
}

// Returns the new number of columns, not the index of the added one.
int TQvGDIGridObject::AddCol() {
    FCols.push_back(0);
    return static_cast<int>(FCols.size());
}

// Bounded: a rebuild never makes more than this many cells.
static constexpr int MaxCells = 100000;

void TQvGDIGridObject::SetRowsCols(int ARows, int ACols) {
    ARows = std::max(ARows, 0);
    ACols = std::max(ACols, 0);
    // Dividing instead of multiplying avoids overflow, and the test on ACols avoids a division by
    // zero. With 300 columns at most 333 rows remain, 99900 cells; with more than 100000 columns
    // no row is left.
    if (ACols > 0 && ARows > MaxCells / ACols) ARows = MaxCells / ACols;
    FRebuilding = true;
    FRows.clear();
    // The columns are emptied along with the rows because AddCell() creates them again while the
    // first row is filled.
    FCols.clear();
    for (int r = 0; r < ARows; ++r) {
        TQvGDIRowObject* row = AddRow();
        for (int c = 0; c < ACols; ++c) {
            TQvGDICellObject* cell = row->AddTextCell();
            if (TQvGDITextObject* text = cell->Text()) {
                text->VAlign()->SetValue(qgvaLeading);
                text->Text()->SetValue("Cell");
            }
        }
    }
    // The counts take the limited values, so they agree with the table actually built; the flag is
    // still set while they are written.
    FRowCount->SetValue(ARows);
    FColCount->SetValue(ACols);
    FRebuilding = false;
}

void TQvGDIGridObject::SetTextColor(uint32_t AColor) {
    // A cell made by AddCell() alone has no text until AssignText() finds one, so such cells are
    // passed over.
    for (const auto& row : FRows)
        for (int c = 0; c < row->Count(); ++c)
            if (TQvGDITextObject* text = row->GetCells(c)->Text())
                text->Fill()->Color()->SetAsInteger(static_cast<int32_t>(AColor));
}
