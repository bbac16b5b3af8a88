// A worksheet's merged areas and data validations as the programmer sees them: thin layers
// over the data worksheet's lists, whose members the class factory makes. The worksheet's
// structure edits drive their move, copy and delete operations.
#pragma once

#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include <cstdint>

namespace xls {

class TXLSMergedCell : public TXc12MergedCell {
public:
    // Set by whoever paints the sheet once it has drawn the area in one paint pass.
    bool Painted() const { return FPainted; }
    void SetPainted(bool A) { FPainted = A; }

private:
    bool FPainted = false;
};

// Areas that never overlap: an edit that would cut a merged area raises "Can not change part
// of a merged cell" (3009) and changes nothing.
class TXLSMergedCells : public TXc12MergedCells {
public:
    using TXc12MergedCells::TXc12MergedCells;
    std::unique_ptr<TCellArea> CreateObject() const override;
    // A new member, appended.
    TXLSMergedCell* Add();
    // A new member over the area, appended as it is: no overlap test (merging through Include
    // absorbs overlapping areas).
    TXLSMergedCell* Add(const TXLSCellArea& ARef);
    // Every area's Painted false, in list order.
    void ClearPainted();
    TXLSMergedCell& Items(int32_t AIndex) const {
        return static_cast<TXLSMergedCell&>(TXc12MergedCells::Items(AIndex));
    }
    TXLSMergedCell& GetItems(int32_t AIndex) const { return Items(AIndex); }
};

// A validation's area operations forward to its areas, which may overlap; one that loses all
// its areas stays in the list. Including a rectangle leaves the areas as they are.
class TXLSDataValidation : public TXc12DataValidation {
public:
    TCellAreas& Areas() { return Sqref; }
    bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
    void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
    void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
              int32_t ADeltaRow) override;
    // The model's copies between sheets and workbooks take every field.
    void Assign(const TXLSMoveCopyItem& ASource) override;
    using TXc12DataValidation::Assign;
};

class TXLSDataValidations : public TXc12DataValidations {
public:
    using TXc12DataValidations::TXc12DataValidations;
    // A new cleared member, appended.
    TXLSDataValidation* Add() override {
        return static_cast<TXLSDataValidation*>(TXc12DataValidations::Add());
    }
    TXLSDataValidation& Items(int32_t AIndex) const {
        return static_cast<TXLSDataValidation&>(TXc12DataValidations::Items(AIndex));
    }
    TXLSDataValidation& GetItems(int32_t AIndex) const { return Items(AIndex); }
};

} // namespace xls
