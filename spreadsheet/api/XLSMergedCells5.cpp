// Merged areas and data validations of the workbook interface.
#include "spreadsheet/api/XLSMergedCells5.h"

#include <memory>

namespace xls {

// ---- Merged areas -----------------------------------------------------------------------------

std::unique_ptr<TCellArea> TXLSMergedCells::CreateObject() const {
    // Items and both Add methods cast the list's members to TXLSMergedCell without a check, so the
    // object made here has to be one.
    return std::make_unique<TXLSMergedCell>();
}

TXLSMergedCell* TXLSMergedCells::Add() {
    std::unique_ptr<TXc12MergedCell> m = CreateMember();
    // Taken before the move, which leaves m empty; the list owns the member from then on.
    auto* p = static_cast<TXLSMergedCell*>(m.get());
    FItems.push_back(std::move(m));
    return p;
}

TXLSMergedCell* TXLSMergedCells::Add(const TXLSCellArea& ARef) {
    return static_cast<TXLSMergedCell*>(TXc12MergedCells::Add(ARef));
}

void TXLSMergedCells::ClearPainted() {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i).SetPainted(false);
}

// ---- Data validations -------------------------------------------------------------------------

bool TXLSDataValidation::Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    return Sqref.AreaInAreas(ACol1, ARow1, ACol2, ARow2);
}

void TXLSDataValidation::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                              int32_t ADeltaCol, int32_t ADeltaRow) {
    Sqref.Copy(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

void TXLSDataValidation::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    Sqref.Delete(ACol1, ARow1, ACol2, ARow2);
}

void TXLSDataValidation::Include(int32_t, int32_t, int32_t, int32_t) {}

void TXLSDataValidation::Move(int32_t ADeltaCol, int32_t ADeltaRow) {
    // No rectangle here: the offsets apply to the areas as a whole, while the overload below
    // passes its rectangle on.
    Sqref.Move(ADeltaCol, ADeltaRow);
}

void TXLSDataValidation::Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                              int32_t ADeltaCol, int32_t ADeltaRow) {
    Sqref.Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
}

void TXLSDataValidation::Assign(const TXLSMoveCopyItem& ASource) {
    // The cast is unchecked, so ASource has to be a data validation; another kind of
    // TXLSMoveCopyItem would be read as one.
    TXc12DataValidation::Assign(static_cast<const TXc12DataValidation&>(ASource));
}

} // namespace xls
