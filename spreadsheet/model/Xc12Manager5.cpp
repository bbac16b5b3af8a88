// The model root, the event cell of direct mode, the core document properties and the picture
// manager that makes relative cell cursors.
#include "spreadsheet/model/Xc12Manager5.h"

#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12FileData5.h"

namespace xls {

// ---- the event cell -------------------------------------------------------------------------

TXLSEventCell::TXLSEventCell() {
    // The position itself starts at column 0, row 0, not before the area, so Clear has to run
    // before FireWriteCellEvent steps the cell.
    SetCellArea(FTargetArea, 0, 0, XLS_MAXCOL97, XLS_MAXROW97);
}

void TXLSEventCell::SetTargetArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                  int32_t ARow2) {
    // Only the area and the sheet change here. The current position stays where it was until Clear
    // moves it to the start of the new area.
    FSheetIndex = ASheetIndex;
    SetCellArea(FTargetArea, ACol1, ARow1, ACol2, ARow2);
}

void TXLSEventCell::Clear() {
    // FireWriteCellEvent adds one to the column before it fires, so the cell waits one column to
    // the left. For an area from column 1 to 3, FCol becomes 0 and the first event carries column
    // 1.
    FCol = FTargetArea.Col1 - 1;
    FRow = FTargetArea.Row1;
    // With -1 in both, the first position at column 0 or row 0 already counts as a step forward in
    // CheckDirectWrite.
    FPrevCol = FPrevRow = -1;
    ClearValues();
}

void TXLSEventCell::ClearValues() {
    // The old boolean, error and float stay in their fields too; the cell type tells which value
    // counts, and xctNone says that none does.
    FCellType = xctNone;
    FFormula.clear();
    // Without this reset the next plain value would be given a formula type by the value setters.
    FIsFormula = false;
    XF = nullptr;
}

void TXLSEventCell::SetRef(std::string_view AText) {
    int32_t c, r;
    // The reference is parsed into locals, so a failed parse cannot leave a half-changed position.
    if (RefStrToColRow(AText, c, r)) {
        FCol = c;
        FRow = r;
    }
}

void TXLSEventCell::SetBoolean(bool AValue) {
    FValBoolean = AValue;
    FCellType = FIsFormula ? xctBooleanFormula : xctBoolean;
}

void TXLSEventCell::SetError(TXc12CellError AValue) {
    FValError = AValue;
    FCellType = FIsFormula ? xctErrorFormula : xctError;
}

void TXLSEventCell::SetFloat(double AValue) {
    FValFloat = AValue;
    FCellType = FIsFormula ? xctFloatFormula : xctFloat;
}

void TXLSEventCell::SetString(std::string_view AValue) {
    FValString = std::string(AValue);
    FCellType = FIsFormula ? xctStringFormula : xctString;
}

void TXLSEventCell::SetFormula(std::string_view AText) {
    // The cell type is not touched here, so the formula has to come before its result. SetFormula
    // then SetFloat gives xctFloatFormula, while the reverse order leaves xctFloat.
    FFormula = std::string(AText);
    FIsFormula = true;
}

// ---- document properties --------------------------------------------------------------------

namespace {
// Each path starts at the document's root element and uses the prefixes as written. Getter and
// setter share one constant, so both reach the same element.
const char kCreator[] = "cp:coreProperties/dc:creator";
const char kLastModifiedBy[] = "cp:coreProperties/cp:lastModifiedBy";
const char kCreated[] = "cp:coreProperties/dcterms:created";
const char kModified[] = "cp:coreProperties/dcterms:modified";
} // namespace

std::string TXc12DocProps::Get(const char* APath) const {
    // A missing DOM and a missing element give the same empty text, so callers cannot tell them
    // apart.
    TVrkDOMNode* node = FDocPropsCore ? FDocPropsCore->Root()->Find(APath) : nullptr;
    return node ? node->Content() : std::string();
}

void TXc12DocProps::Set(const char* APath, std::string_view AValue) {
    if (TVrkDOMNode* node = FDocPropsCore ? FDocPropsCore->Root()->Find(APath) : nullptr)
        node->SetContent(std::string(AValue));
}

std::string TXc12DocProps::Creator() const {
    return Get(kCreator);
}
void TXc12DocProps::SetCreator(std::string_view AValue) {
    Set(kCreator, AValue);
}
std::string TXc12DocProps::LastModifiedBy() const {
    return Get(kLastModifiedBy);
}
void TXc12DocProps::SetLastModifiedBy(std::string_view AValue) {
    Set(kLastModifiedBy, AValue);
}
rtl::TDateTime TXc12DocProps::DateCreated() const {
    return XmlStrToDateTime(Get(kCreated));
}
void TXc12DocProps::SetDateCreated(rtl::TDateTime AValue) {
    Set(kCreated, XmlDateTimeToStr(AValue));
}
rtl::TDateTime TXc12DocProps::DateModified() const {
    return XmlStrToDateTime(Get(kModified));
}
void TXc12DocProps::SetDateModified(rtl::TDateTime AValue) {
    Set(kModified, XmlDateTimeToStr(AValue));
}

// ---- the picture manager's cursors ------------------------------------------------------------

std::unique_ptr<TXLSRelCells> TXc12GraphicManagerImpl::CreateRelativeCells(std::string_view ARef) {
    TXLSClassFactory* factory = FManager->ClassFactory();
    if (!factory) return nullptr;
    // The cursor gets its reference before it is listed. The list receives a bare pointer, while
    // ownership leaves with the return value.
    std::unique_ptr<TXLSRelCells> cells = CreateAClassAs<TXLSRelCells>(*factory, xcftVirtualCells);
    cells->Set_FRef(std::string(ARef));
    FManager->VirtualCells().Add(cells.get());
    return cells;
}

// ---- the model root ---------------------------------------------------------------------------

TXc12Manager::TXc12Manager(TXLSClassFactory* AClassFactory, TXLSErrorManager* AErrors,
                           const rtl::TFormatSettings& AFormat)
    : FErrors(AErrors), FClassFactory(AClassFactory),
      FEventCell(std::make_unique<TXLSEventCell>()) {
    FColSeparator = AFormat.DecimalSeparator == ',' ? u'\\' : u',';
    // The step through unsigned char prevents sign extension where char is signed: a separator
    // byte 0xA0 becomes 0x00A0, not 0xFFA0.
    FRowSeparator = static_cast<char16_t>(static_cast<unsigned char>(AFormat.ListSeparator));
}

TXc12Manager::~TXc12Manager() {
    // The links, sheets, workbook, strings and styles go in this order; the sheets' cell
    // stores release their formats and strings first.
    FXLinks.reset();
    // The sheets were built with plain pointers to the strings and the style sheet, so they must
    // go while both still exist.
    FWorksheets.reset();
    FWorkbook.reset();
    FSST.reset();
    FStyleSheet.reset();
    FFileData.reset();
    FEventCell.reset();
    FGrManager.reset();
    // The properties hold a plain pointer into the file data, which is already gone. This order
    // works because their destructor does not follow it.
    FDocProps.reset();
}

void TXc12Manager::CreateMembers() {
    // Later members take pointers to earlier ones, so the order is fixed: the color tables need
    // the style sheet, the strings need the styles, the sheets need both, and the properties point
    // into the file data. The reference accessors and Clear dereference these members and may be
    // used only after this call.
    FFileData = std::make_unique<TXc12FileData>(FErrors);
    FStyleSheet = std::make_unique<TXc12DataStyleSheet>();
    FFileData->SetColorTables(&FStyleSheet->Colors());
    FSST = std::make_unique<TXc12DataSST>(FStyleSheet.get());
    FWorkbook = std::make_unique<TXc12DataWorkbook>(FClassFactory);
    FWorksheets =
        std::make_unique<TXc12DataWorksheets>(FClassFactory, FSST.get(), FStyleSheet.get());
    FXLinks = std::make_unique<TXc12DataXLinks>();
    FGrManager = std::make_unique<TXc12GraphicManagerImpl>(this, FErrors);
    FDocProps = std::make_unique<TXc12DocProps>(&FFileData->DocPropsCore());
}

void TXc12Manager::Clear() {
    // The order matches the destructor, so sheets are emptied while the strings and styles they
    // refer to are still filled.
    FXLinks->Clear();
    FWorksheets->Clear();
    FWorkbook->Clear();
    FSST->Clear();
    FStyleSheet->Clear();
    FFileData->Clear();
    FVirtualCells.Clear();
    FGrManager->Clear();
}

int32_t TXc12Manager::FindTable(std::string_view AName, TXc12Tables*& ATables,
                                int32_t& ASheetIndex) const {
    for (int32_t s = 0; s < FWorksheets->Count(); ++s) {
        TXc12Tables& tables = FWorksheets->GetItems(s).Tables();
        if (int32_t t = tables.Find(AName); t >= 0) {
            ATables = &tables;
            ASheetIndex = s;
            return t;
        }
    }
    return -1;
}

void* TXc12Manager::FindPivotTable(const void* ACacheDefinition) const {
    for (int32_t s = 0; s < FWorksheets->Count(); ++s)
        if (void* table = FWorksheets->GetItems(s).PivotTables().FindByCache(ACacheDefinition))
            return table;
    return nullptr;
}

void TXc12Manager::AfterRead() {
    // The flag drops first and the grid is told last, so its handler sees finished styles and
    // strings and IsUpdating already false.
    FIsUpdating = false;
    FStyleSheet->AfterRead(FErrors);
    FSST->AfterRead();
    if (GridAfterRead) GridAfterRead(this);
}

void TXc12Manager::BeforeWrite() {
    FStyleSheet->BeforeWrite();
    FGrManager->BeforeWrite();
}

void TXc12Manager::BeginProgress(TXLSProgressType AType, int32_t ACount) {
    // Type and count are kept even without a listener, because WorkProgress and EndProgress take
    // no type of their own.
    FProgressType = AType;
    FProgressCount = ACount;
    if (Progress) Progress(AType, xpsBegin, 0);
}

void TXc12Manager::WorkProgress(int32_t AValue) {
    // A count of zero would divide by zero, so such a run reports only its begin and end. With a
    // count of 200, the value 50 reports 0.25.
    if (Progress && FProgressCount > 0)
        Progress(FProgressType, xpsWork, double(AValue) / FProgressCount);
}

void TXc12Manager::EndProgress() {
    if (Progress) Progress(FProgressType, xpsEnd, 1.0);
}

void TXc12Manager::FireReadCellEvent() {
    if (CellReadEvent) CellReadEvent(*FEventCell);
}

// The writer calls it for each cell position it passes: within the target area's rows the
// next column is handed to the write event (unless ASkip); past the last column the cell
// moves to the next row, before its first column, and is inactive for this call.
void TXc12Manager::FireWriteCellEvent(bool ASkip) {
    if (!CellWriteEvent) return;
    TXLSEventCell& c = *FEventCell;
    const TXLSCellArea& area = c.FTargetArea;
    // Past the last row the cell goes inactive and stays put. With columns 1 to 2 and only row 1,
    // after Clear the calls give column 1, column 2, a row change without event, and then nothing.
    c.FActive = c.FRow <= area.Row2;
    if (!c.GetActive()) return;
    if (c.FCol < area.Col2) {
        if (c.FRow < 0) c.FRow = area.Row1;
        // A skipped call leaves the column where it is, so the next call without skip still hands
        // out that column.
        if (!ASkip) {
            ++c.FCol;
            CellWriteEvent(c);
        }
    } else {
        c.FCol = area.Col1 - 1;
        ++c.FRow;
        c.FActive = false;
    }
}

bool TXc12Manager::CheckDirectWrite() {
    TXLSEventCell& c = *FEventCell;
    // A larger row is enough even when the column falls back: from column 3, row 1 to column 0,
    // row 2 is active. The same position asked twice is active only the first time.
    c.FActive = c.FPrevCol < c.FCol || c.FPrevRow < c.FRow;
    if (c.FActive) {
        c.FPrevCol = c.FCol;
        c.FPrevRow = c.FRow;
    }
    return c.FActive;
}

void TXc12Manager::SetVersion(TExcelVersion AVersion) {
    FVersion = AVersion;
    // Before CreateMembers there are no strings to inform, and the version is only stored; they
    // learn it from a call made afterwards.
    if (FSST) FSST->IsExcel97 = AVersion < xvExcel2007;
}

std::string TXc12Manager::GetFilenameAsXLS() const {
    if (Filename.empty()) return {};
    std::size_t slash = Filename.rfind('/');
    // Without a slash the name starts at 0, so "book.xlsx" becomes "[book.xlsx]".
    std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return Filename.substr(0, at) + "[" + Filename.substr(at) + "]";
}

bool TXc12Manager::GetUseAlternateZip() const {
    return FFileData->GetUseAlternateZip();
}

void TXc12Manager::SetUseAlternateZip(bool AValue) {
    FFileData->SetUseAlternateZip(AValue);
}

} // namespace xls
