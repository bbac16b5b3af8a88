// The spreadsheet component's class factory: the model's list and item classes made as the
// workbook interface's own kinds.
#pragma once

#include "spreadsheet/model/XLSClassFactory5.h"

#include <memory>

namespace xls {

class TTabulon5;

// Makes the model's list and item classes for the workbook interface. Kinds whose interface
// class comes with a later part of the library make the model's own class (with the least
// behaviour the model relies on) until then; the relative cell cursor is not made yet.
class TXLSClassFactoryImpl : public TXLSClassFactory {
public:
    // AOwner may be nullptr: no kind made yet needs the component.
    explicit TXLSClassFactoryImpl(TTabulon5* AOwner = nullptr) : FOwner(AOwner) {}
    TTabulon5* Owner() const { return FOwner; }
    std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AClassType,
                                            TXc12Data* AClassOwner) override;
    // The pivot layer's collection of a sheet's pivot-table definitions.
    std::unique_ptr<TXc12PivotTables> CreatePivotTables() override;
    // The cell layer's store (TXLSCellMMU).
    std::unique_ptr<TXc12CellStore> CreateCellStore(int32_t ASheetIndex, TXc12DataSST* ASST,
                                                    TXc12DataStyleSheet* AStyles) override;

private:
    TTabulon5* FOwner; // not owned
};

} // namespace xls
