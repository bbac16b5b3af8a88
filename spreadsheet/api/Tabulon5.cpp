// The spreadsheet component and its class factory.
#include "spreadsheet/api/Tabulon5.h"

#include "spreadsheet/api/XLSAutofilter5.h"
#include "spreadsheet/api/XLSClassFactoryImpl5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSHyperlinks5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

namespace xls {

// ---- The class factory ----------------------------------------------------------------------

std::unique_ptr<TXc12Data> TXLSClassFactoryImpl::CreateAClass(TXLSClassFactoryType AClassType,
                                                              TXc12Data* AClassOwner) {
    // AClassOwner matters to three kinds: a defined name, a hyperlink and an autofilter; the rest
    // ignore it. A kind without a case yields nullptr rather than an exception, so a new
    // enumerator needs its own case here before callers can get an object for it.
    switch (AClassType) {
    case xcftNames:
        return std::make_unique<TXLSNames_Int>(this);
    case xcftNamesMember:
        // The owner's real type picks the class: a TXLSNames gives a TXLSName tied to that
        // collection, while any other owner, null included, fails the cast and gives a plain
        // TXc12DefinedName.
        if (auto* names = dynamic_cast<TXLSNames*>(AClassOwner))
            return std::make_unique<TXLSName>(names);
        return std::make_unique<TXc12DefinedName>();
    case xcftMergedCells:
        return std::make_unique<TXLSMergedCells>(this);
    case xcftMergedCellsMember:
        return std::make_unique<TXLSMergedCell>();
    case xcftHyperlinks:
        return std::make_unique<TXLSHyperlinks>(this, FOwner ? FOwner->Manager() : nullptr);
    case xcftHyperlinksMember:
        // There is no plain fallback as for names: an owner that is not a TXLSHyperlinks reaches
        // the constructor as a null pointer.
        return std::make_unique<TXLSHyperlink>(dynamic_cast<TXLSHyperlinks*>(AClassOwner));
    case xcftDataValidations:
        return std::make_unique<TXLSDataValidations>(this);
    case xcftDataValidationsMember:
        return std::make_unique<TXLSDataValidation>();
    case xcftConditionalFormat:
        return std::make_unique<TXLSConditionalFormat>(FOwner ? FOwner->Manager() : nullptr,
                                                       FOwner ? FOwner->Formulas() : nullptr);
    case xcftConditionalFormats:
        return std::make_unique<TXLSConditionalFormats>(this);
    case xcftAutofilter:
        // The address of the defined names is formed only when both the owner and its manager
        // exist, since going through a null manager would be undefined; otherwise the filter gets
        // null.
        return std::make_unique<TXLSAutofilter>(
            this, dynamic_cast<TXc12DataWorksheet*>(AClassOwner),
            FOwner && FOwner->Manager() ? &FOwner->Manager()->Workbook().DefinedNames() : nullptr);
    case xcftAutofilterColumn:
        return std::make_unique<TXLSAutofilterColumn>();
    case xcftDrawing:
        return std::make_unique<TXLSSheetDrawingDoc>(
            FOwner && FOwner->Manager() ? &FOwner->Manager()->GrManager() : nullptr);
    case xcftVirtualCells: // a chart's reference range, bound to its sheet after the read
        // Starts with no sheet; FixupRelativelCells later supplies sheet and area together, or
        // neither.
        return std::make_unique<TXLSRelCellsImpl>(nullptr);
    default:
        return nullptr;
    }
}

std::unique_ptr<TXc12PivotTables> TXLSClassFactoryImpl::CreatePivotTables() {
    return std::make_unique<pivot::TCT_pivotTableDefinitions>();
}

std::unique_ptr<TXc12CellStore>
TXLSClassFactoryImpl::CreateCellStore(int32_t ASheetIndex, TXc12DataSST* ASST,
                                      TXc12DataStyleSheet* AStyles) {
    return std::make_unique<TXLSCellMMU>(ASheetIndex, ASST, AStyles);
}

// ---- The component --------------------------------------------------------------------------

TTabulon5::TTabulon5(const rtl::TFormatSettings& AFormat)
    : FErrors(std::make_unique<TXLSErrorManager>()),
      FClassFactoryImpl(std::make_unique<TXLSClassFactoryImpl>(this)),
      FManagerObj(std::make_unique<TXc12Manager>(FClassFactoryImpl.get(), FErrors.get(), AFormat)),
      FFormulasObj(std::make_unique<TXLSFormulaHandler>(FManagerObj.get(), AFormat)) {
    // The members are built in the order the header declares them, each taking raw pointers to
    // earlier ones: the manager needs the factory and the error manager, the formula handler needs
    // the manager. Reordering those declarations would hand out pointers not yet set.
    FManagerObj->CreateMembers();
    CreateMembers(FManagerObj.get(), FFormulasObj.get(), AFormat);
    FManagerObj->SetVersion(xvExcel2007);
    Clear(1);
}

// The unique_ptr members are destroyed before the base class destructor runs, so leaving the
// worksheet objects to the base would free the model under them.
TTabulon5::~TTabulon5() {
    DestroyMembers(); // the worksheet objects go while the model they stand on exists
}

void TTabulon5::Clear(int32_t ADefaulSheetsCount) {
    // The qualified call is essential: a plain Clear() would pick the override, which calls
    // Clear(0) and so would recurse without end.
    TXLSWorkbook::Clear(); // the worksheet objects go before the data sheets they stand on
    FManager->Clear();
    // The clamp makes 300 add 255 sheets, while 0 or -1 adds none; ReadPackage relies on 0 to
    // start from an empty workbook and to return to one after a failure.
    for (int32_t i = Fork(ADefaulSheetsCount, 0, 255); i > 0; --i)
        Add();
}

void TTabulon5::SetVersion(TExcelVersion AValue) {
    if (AValue == xvExcel97) FManager->SetVersion(xvExcel2007);
}

void TTabulon5::SetDirectWriteArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                   int32_t ARow2) {
    FManager->EventCell().SetTargetArea(ASheetIndex, ACol1, ARow1, ACol2, ARow2);
}

void TTabulon5::BeforeRead() {
    FManager->BeforeRead();
}

void TTabulon5::AfterRead() {
    TXLSWorkbook::AfterRead();
    FManager->AfterRead();
    // Binding goes by the sheet names as the file has them, so it must come before ReadPackage
    // calls RenameInvalidSheets: a sheet read as "A?B" becomes "A_B" there, and a range text still
    // saying "A?B" would no longer find it.
    FixupRelativelCells();
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->EditPivotTables();
}

// A range naming another workbook, an unknown sheet or an area that does not parse stays
// unbound and keeps its text, which is written back as read.
void TTabulon5::FixupRelativelCells() {
    TXLSRelCellsList& list = FManager->VirtualCells();
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* range = dynamic_cast<TXLSRelCellsImpl*>(list.Items(i));
        std::string sheetName, area;
        // For "Sheet!A1:B2" the split leaves "Sheet" in sheetName and "A1:B2" in area.
        if (!range || !chart::SplitSheetRef(range->GetFRef(), sheetName, area)) continue;
        TXLSWorksheet* sheet = SheetByName(sheetName);
        int32_t c1, r1, c2, r2;
        // The four corners are uninitialised until the parse succeeds, so nothing may read them
        // before this test has passed.
        if (!sheet || !AreaStrToColRow(area, c1, r1, c2, r2)) continue;
        range->SetSheet(sheet);
        range->SetArea(c1, r1, c2, r2);
    }
}

// ---- Properties kept by the model root

const std::string& TTabulon5::Filename() const {
    return FManager->Filename;
}

void TTabulon5::SetFilename(std::string_view AValue) {
    // The copy is complete before the assignment, which matters when Read passes the stored name
    // through LoadFromFile back to here: AValue then views the very string being replaced.
    FManager->Filename = std::string(AValue);
}

bool TTabulon5::DirectRead() const {
    return FManager->DirectRead;
}

void TTabulon5::SetDirectRead(bool AValue) {
    FManager->DirectRead = AValue;
}

bool TTabulon5::DirectWrite() const {
    return FManager->DirectWrite;
}

void TTabulon5::SetDirectWrite(bool AValue) {
    FManager->DirectWrite = AValue;
}

const TCellReadWriteEvent& TTabulon5::OnReadCell() const {
    return FManager->CellReadEvent;
}

void TTabulon5::SetOnReadCell(TCellReadWriteEvent AEvent) {
    // The handler is taken by value and moved in, so the manager owns whatever it captured; an
    // empty function replaces the current handler.
    FManager->CellReadEvent = std::move(AEvent);
}

const TCellReadWriteEvent& TTabulon5::OnWriteCell() const {
    return FManager->CellWriteEvent;
}

void TTabulon5::SetOnWriteCell(TCellReadWriteEvent AEvent) {
    FManager->CellWriteEvent = std::move(AEvent);
}

const TXLSProgressEvent& TTabulon5::OnProgress() const {
    return FManager->Progress;
}

void TTabulon5::SetOnProgress(TXLSProgressEvent AEvent) {
    FManager->Progress = std::move(AEvent);
}

const TUserFunctionEvent& TTabulon5::OnUserFunction() const {
    return FFormulas->GetUserFuncEvent();
}

void TTabulon5::SetOnUserFunction(TUserFunctionEvent AEvent) {
    FFormulas->SetUserFuncEvent(std::move(AEvent));
}

const std::string& TTabulon5::Password() const {
    return FManager->Password;
}

void TTabulon5::SetPassword(std::string_view AValue) {
    // While this text is not empty, CheckWritable makes both SaveToFile and SaveToStream throw
    // before they do any work; setting an empty text allows saving again.
    FManager->Password = std::string(AValue);
}

bool TTabulon5::UseAlternateZip() const {
    return FManager->GetUseAlternateZip();
}

bool TTabulon5::CompressStrings() const {
    // The string table holds the only copy of the flag, so getter and setter cannot disagree.
    return FManager->SST().Compress();
}

void TTabulon5::SetCompressStrings(bool AValue) {
    FManager->SST().SetCompress(AValue);
}

} // namespace xls
