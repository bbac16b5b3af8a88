// The worksheet's pivot tables: the engine's list made on first use, rebuilt from the sheet's
// definitions after a read, and pivot caches built from a block of the sheet.
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/io/XLSPivotParts5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

namespace xls {

namespace {

// A cursor on ASheet over the reference text; nullptr when the text names no area.
std::unique_ptr<TXLSRelCells> SheetCells(TXLSWorksheet* ASheet, const std::string& ARef) {
    auto cells = ASheet->CreateRelativeCells();
    cells->SetArea(-1, -1, -1, -1);
    cells->SetRef(ARef);
    if (!cells->Valid()) return nullptr;
    return cells;
}

} // namespace

TXLSPivotTables& TXLSWorksheet::PivotTables() {
    if (!FPivotTables) {
        PivotModelReady(*FManager);
        FPivotTables = std::make_unique<TXLSPivotTables>(FManager, CreateRelativeCells());
    }
    return *FPivotTables;
}

void TXLSWorksheet::EditPivotTables() {
    TXLSPivotTables& tables = PivotTables();
    tables.Clear();
    auto* defs = dynamic_cast<pivot::TCT_pivotTableDefinitions*>(&FXc12Sheet->PivotTables());
    if (!defs || !FOwner) return;
    for (int i = 0; i < defs->Count(); ++i) {
        pivot::TCT_pivotTableDefinition* def = defs->GetItems(i);
        pivot::TCT_WorksheetSource* source =
            def->FCache ? def->FCache->FCacheSource.FWorksheetSource.get() : nullptr;
        TXLSWorksheet* sourceSheet = source ? FOwner->SheetByName(source->FSheet) : nullptr;
        if (!sourceSheet) continue;
        TXLSPivotTable* table = tables.EditTable(def);
        if (!table) continue;
        if (def->FLocation) table->SetDestRef(SheetCells(this, def->FLocation->FRef));
        if (!source->RCells() && !source->FRef.empty())
            source->SetRCells(SheetCells(sourceSheet, source->FRef));
    }
}

bool TXLSWorksheet::MakePivotTable(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    PivotModelReady(*FManager);
    auto* caches =
        dynamic_cast<pivot::TCT_PivotCacheDefinitions*>(&FManager->Workbook().PivotCaches());
    if (!caches) return false;
    auto block = CreateRelativeCells();
    block->SetArea(ACol1, ARow1, ACol2, ARow2);
    if (!block->Valid() || block->GetRows() < 2) return false;
    return caches->Add()->AddFields(std::move(block));
}

} // namespace xls
