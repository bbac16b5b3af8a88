// The programmer's workbook over the model's data sheets.
#include "spreadsheet/api/XLSWorkbook5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSWorkbookOptions5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <unordered_set>

namespace xls {

// ---- Window and options ---------------------------------------------------------------------

TXc12BookView& TXLSWorkbookData::View() const {
    // A workbook without a view gets one on first use, so the reference returned is valid. Even a
    // plain read through Options can therefore add a view to the model.
    if (FBookViews->Count() == 0) FBookViews->Add();
    return *FBookViews->GetItems(0);
}

TWorkbookOptions TXLSWorkbookData::Options() const {
    const TXc12BookView& v = View();
    // Each option sits at bit (1 << option). Any visibility other than x12vVisible reads as
    // woHidden, and SetOptions writes that bit back as x12vHidden, so a read followed by a write
    // keeps only hidden or visible.
    TWorkbookOptions o = 0;
    if (v.Visibility != x12vVisible) o |= 1 << woHidden;
    if (v.Minimized) o |= 1 << woIconized;
    if (v.ShowHorizontalScroll) o |= 1 << woHScroll;
    if (v.ShowVerticalScroll) o |= 1 << woVScroll;
    if (v.ShowSheetTabs) o |= 1 << woTabs;
    return o;
}

void TXLSWorkbookData::SetOptions(TWorkbookOptions A) {
    // The set replaces all five settings: an option missing from A is switched off. To change one,
    // read Options first, alter its bit and pass the whole set back.
    TXc12BookView& v = View();
    v.Visibility = (A & (1 << woHidden)) ? x12vHidden : x12vVisible;
    v.Minimized = A & (1 << woIconized);
    v.ShowHorizontalScroll = A & (1 << woHScroll);
    v.ShowVerticalScroll = A & (1 << woVScroll);
    v.ShowSheetTabs = A & (1 << woTabs);
}

// ---- Members --------------------------------------------------------------------------------

TXLSWorkbook::~TXLSWorkbook() {
    DestroyMembers();
}

TXLSWorkbook::TXLSWorkbook() = default;

void TXLSWorkbook::CreateMembers(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas,
                                 const rtl::TFormatSettings& AFormat) {
    // The manager, the formula handler and the names are kept as plain pointers and are not
    // released by DestroyMembers, so they must outlive their use here.
    FManager = AManager;
    FFormulas = AFormulas;
    FFormat = AFormat;
    FItems = std::make_unique<TIndexObjectList>();
    LocalizedFormulas = true;
    FDefaultName = "Sheet";
    ShowFormulas = false;
    TXc12DataWorkbook& wb = FManager->Workbook();
    FNames = &wb.DefinedNames();
    // Null when the model's name list is of another class. AdjustSheetIndex then adjusts the names
    // itself instead of handing the work to the list.
    FNamesInt = dynamic_cast<TXLSNames_Int*>(FNames);
    if (FNamesInt) FNamesInt->Bind(FManager, FFormulas);
    FOptionsDialog = std::make_unique<TXLSOptionsDialog>(&wb.CalcPr, &wb.WorkbookPr);
    FWorkbookData = std::make_unique<TXLSWorkbookData>(&wb.BookViews);
    FCmdFormat = std::make_unique<TXLSCmdFormat>(FManager);
    // The command formats through the address of FFormat, not a copy, so later changes to the
    // workbook's settings reach it.
    FCmdFormat->Number().FormatSettings = &FFormat;
    DefaultPaperSize = psA4;
}

void TXLSWorkbook::DestroyMembers() {
    // FItems becomes null here, which Items tests for. Resetting an empty pointer does nothing, so
    // a second call, or one before CreateMembers, is harmless.
    FItems.reset();
    FOptionsDialog.reset();
    FWorkbookData.reset();
    FCmdFormat.reset();
}

// ---- Sheets ---------------------------------------------------------------------------------

TXLSWorksheet* TXLSWorkbook::Items(int32_t AIndex) const {
    // The list is missing before CreateMembers and after DestroyMembers, and any index is then
    // reported as out of range. The cast below holds because the objects put into the list come
    // from NewSheet.
    if (!FItems) RaiseListIndexError(AIndex);
    return static_cast<TXLSWorksheet*>(FItems->Items(AIndex));
}

std::unique_ptr<TXLSWorksheet> TXLSWorkbook::NewSheet(TXc12DataWorksheet* AData) {
    auto sheet = std::make_unique<TXLSWorksheet>(FClassFactory, this, FManager, AData);
    TXLSWorksheet* s = sheet.get();
    // Sheets have to be made here, or their structure edits would not reach RefsFollowEdit. The
    // hook captures the bare pointer because ownership of the sheet passes on to the caller, while
    // the object stays where it is.
    s->AddEditHook([this, s](const TXLSSheetEdit& AEdit) { RefsFollowEdit(*s, AEdit); });
    return sheet;
}

std::string TXLSWorkbook::GetUniqueSheetname() const {
    // Numbering starts at the count of data sheets, which in Add already includes the new one: the
    // first sheet of an empty workbook becomes "Sheet1". With three sheets counted, "Sheet3" is
    // tried first, then "Sheet4" and so on, 1001 candidates in all.
    int64_t n = FManager->Worksheets().Count();
    for (int64_t i = n; i <= n + 1000; ++i) {
        std::string name = FDefaultName + std::to_string(i);
        if (!SheetByName(name)) return name;
    }
    throw EXLSError("Can not create unique worksheet name");
}

std::vector<std::string> TXLSWorkbook::GetUniqueSheetnames(int32_t ACount) const {
    // Names are held in lower case because sheet names are matched without regard to case, as in
    // SheetByName. The set replaces a scan of all sheets for every candidate.
    std::unordered_set<std::string> taken;
    for (int32_t i = 0; i < Count(); ++i)
        taken.insert(rtl::LowerCase(Items(i)->Name()));
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(ACount));
    // With 3 sheets present and ACount 2, the search starts at "Sheet4" for the first name and at
    // "Sheet5" for the second.
    const int64_t count = FManager->Worksheets().Count();
    for (int32_t k = 0; k < ACount; ++k) {
        // Each new sheet counts as inserted before its name is chosen, as Insert did one by one.
        const int64_t n = count + k + 1;
        std::string name;
        for (int64_t i = n; i <= n + 1000 && name.empty(); ++i) {
            std::string candidate = FDefaultName + std::to_string(i);
            // The insertion both tests and reserves: it succeeds only for a name not yet taken,
            // and the names chosen earlier in this call count as taken for the later ones.
            if (taken.insert(rtl::LowerCase(candidate)).second) name = std::move(candidate);
        }
        if (name.empty()) throw EXLSError("Can not create unique worksheet name");
        names.push_back(std::move(name));
    }
    return names;
}

TXLSWorksheet* TXLSWorkbook::Add() {
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    TXc12DataWorksheet* data = sheets.Add(-1);
    try {
        // The data sheet is already in the model but has no entry in FItems yet, so the search for
        // a free name does not compare against it.
        data->Name = GetUniqueSheetname();
    } catch (...) {
        // Without this the model would keep a nameless sheet that has no counterpart in FItems,
        // and the indexes of the two lists would no longer agree.
        sheets.Delete(sheets.Count() - 1);
        throw;
    }
    return static_cast<TXLSWorksheet*>(FItems->Add(NewSheet(data)));
}

void TXLSWorkbook::Insert(int32_t AIndex, int32_t ACount) {
    // A negative index or a count below one is ignored without an error. An index equal to the
    // sheet count is valid and appends.
    if (AIndex < 0 || ACount <= 0) return;
    // Refused before any formula changes: an insertion past the end would leave references
    // moved with no sheet inserted.
    if (AIndex > FManager->Worksheets().Count()) RaiseListIndexError(AIndex);
    // The sheet adjustment works on compiled tokens only, so formulas and names still held as text
    // must be compiled first, while the sheet indexes are the old ones.
    if (!FCompiled) CompileFormulas();
    CompileNames();
    // This throws before a single token is changed, so a refused insertion leaves formulas, names
    // and sheets as they were. It must stay ahead of AdjustSheetIndex.
    CheckSheetIndexFits(AIndex, ACount);
    AdjustSheetIndex(AIndex, ACount);
    // Names first, then the sheets in one move of each list: many sheets insert in linear time.
    std::vector<std::string> names = GetUniqueSheetnames(ACount);
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    sheets.Insert(AIndex, ACount);
    std::vector<std::unique_ptr<TIndexObject>> made;
    made.reserve(names.size());
    for (int32_t i = 0; i < ACount; ++i) {
        // The data sheet at AIndex + i and the worksheet made for it must end up at the same index
        // in both lists, since sheets are addressed by one index throughout.
        TXc12DataWorksheet& data = sheets[AIndex + i];
        data.Name = std::move(names[static_cast<std::size_t>(i)]);
        made.push_back(NewSheet(&data));
    }
    FItems->InsertMany(AIndex, std::move(made));
}

void TXLSWorkbook::Delete(int32_t AIndex, int32_t ACount) {
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    // A start outside the workbook is ignored, while a range that begins inside and runs past the
    // end raises an error. With 3 sheets, index 2 and count 2 give 4 > 3, and index 3 is reported.
    // The sum is taken in 64 bits so that a huge count can't overflow.
    if (AIndex < 0 || AIndex >= sheets.Count() || ACount < 1) return;
    if (static_cast<int64_t>(AIndex) + ACount > sheets.Count())
        RaiseListIndexError(static_cast<int64_t>(AIndex) + ACount - 1);
    if (!FCompiled) CompileFormulas();
    CompileNames(); // while the sheets their definitions name still exist
    // The ranges bound to the sheets that go are unbound by the worksheets themselves.
    for (int32_t i = ACount - 1; i >= 0; --i) {
        // Going from the last sheet to the first keeps the indexes still to be deleted valid, and
        // both lists shrink together.
        sheets.Delete(AIndex + i);
        FItems->Delete(AIndex + i);
    }
    // Run after the deletion, so only the formulas of the remaining sheets are rewritten. The
    // negative count marks sheets removed, where Insert passes a positive one.
    AdjustSheetIndex(AIndex, -ACount);
}

void TXLSWorkbook::Clear() {
    // The members are emptied, not destroyed, so the workbook can be filled again without
    // CreateMembers. The null tests allow a call before the members exist.
    if (FItems) FItems->Clear();
    if (FOptionsDialog) FOptionsDialog->Clear();
    // The formatting command and its default formats go with the style sheet they pin.
    if (FCmdFormat) {
        FCmdFormat->Clear();
        FCmdFormat->Defaults().Clear();
    }
    FDefaultFormat = nullptr;
    // The next Calculate, Insert or Delete compiles again, since the flag spoke for the sheets
    // just cleared.
    FCompiled = false;
    FCalcPending = false;
}

TXLSWorksheet* TXLSWorkbook::SheetByName(std::string_view AName) const {
    for (int32_t i = 0; i < Count(); ++i) {
        // A mere tally that orders no other memory access, hence the relaxed increment. Being
        // atomic, it lets lookups on several threads count without a data race.
        FNameComparisons.fetch_add(1, std::memory_order_relaxed);
        if (rtl::SameText(Items(i)->Name(), AName)) return Items(i);
    }
    return nullptr;
}

void TXLSWorkbook::GetSheetExtent(int32_t ASheet, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                  int32_t& ARow2) {
    // The dimensions are worked out anew before they are read, so the extent reflects the cells as
    // they are now.
    TXLSWorksheet* s = Items(ASheet);
    s->CalcDimensions();
    ACol1 = s->FirstCol();
    ARow1 = s->FirstRow();
    ACol2 = s->LastCol();
    ARow2 = s->LastRow();
}

// ---- Reading and writing --------------------------------------------------------------------

void TXLSWorkbook::AfterRead() {
    FCompiled = false;
    // Worksheets are appended in model order, so FItems must be empty beforehand for the indexes
    // of the two lists to match.
    for (int32_t i = 0; i < FManager->Worksheets().Count(); ++i)
        AfterReadAdd(i);
    // A second pass, so that every worksheet exists before the first one does its own work after
    // reading.
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->AfterRead();
    // Only the names are compiled at this point. Cell formulas wait, with FCompiled false, until
    // Calculate, Insert or Delete needs them.
    CompileNames();
}

void TXLSWorkbook::AfterReadAdd(int32_t AIndex) {
    FItems->Add(NewSheet(&FManager->Worksheets().GetItems(AIndex)));
}

void TXLSWorkbook::BeforeWrite() {
    for (int32_t i = 0; i < FManager->Worksheets().Count() && i < Count(); ++i) {
        Items(i)->CalcDimensions();
        // Unless the option was set explicitly, each view keeps its own direction. Once set, it
        // overrides all views of every sheet written.
        if (!FOptionsDialog->RightToLeftAssigned()) continue;
        for (const auto& v : FManager->Worksheets().GetItems(i).SheetViews())
            v->RightToLeft = FOptionsDialog->RightToLeft();
    }
}

void TXLSWorkbook::CalcDimensions() {
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->CalcDimensions();
}

// ---- Formulas -------------------------------------------------------------------------------

void TXLSWorkbook::CompileFormulas() {
    FManager->BeginProgress(xptCompileFormulas, Count());
    CalcDimensions();
    for (int32_t i = 0; i < Count(); ++i) {
        FManager->WorkProgress(i + 1);
        Items(i)->CompileFormulas();
    }
    FManager->EndProgress();
    // Set last: an exception in any sheet leaves the flag false, and the next caller that needs
    // tokens compiles again.
    FCompiled = true;
}

void TXLSWorkbook::Calculate() {
    // Dimensions are refreshed on every calculation, even when the formulas are already compiled
    // and CompileFormulas, which would do it too, is skipped.
    CalcDimensions();
    if (!FCompiled) CompileFormulas();
    FFormulas->Calculate();
    FCalcPending = false;
}

void TXLSWorkbook::CheckSheetIndexFits(int32_t ASheetIndex, int32_t ACount) {
    // The limit concerns the index after the shift: a reference to sheet 250 with 10 sheets
    // inserted before it would become 260 and is refused.
    auto refuse = [&](const std::string& AWhere) {
        throw EXLSError("Can not insert " + std::to_string(ACount) + " sheet(s): the formula of " +
                        AWhere + " would refer to a sheet past index 255");
    };
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    for (int32_t s = 0; s < sheets.Count(); ++s) {
        TXLSCellMMU& cells = sheets.GetItems(s).Cells();
        std::string where;
        cells.ForEachFormula([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
            // Once one offending formula is found the remaining cells are passed over, and the
            // error is raised after the walk. Uncompiled formulas have no tokens that could
            // outgrow the limit.
            if (!where.empty() || !cells.IsFormulaCompiled(ACell)) return;
            const std::uint8_t* ptgs = nullptr;
            int32_t size = cells.GetFormulaPtgs(ACell, ptgs);
            if (!TXLSFormulaHandler::SheetIndexFits(ptgs, size, ASheetIndex, ACount))
                where = sheets.GetItems(s).Name + "!" + ColRowToRefStr(ACol, ARow);
        });
        if (!where.empty()) refuse(where);
    }
    // A name of a single cell or area goes on as its area past the tokens' reach.
    for (int32_t i = 0; i < FNames->Count(); ++i) {
        TXc12DefinedName* n = FNames->GetItems(i);
        if (n->Deleted || n->Ptgs.empty() || n->SimpleName == xsntRef || n->SimpleName == xsntArea)
            continue;
        if (!TXLSFormulaHandler::SheetIndexFits(n->Ptgs.data(), n->PtgsSz(), ASheetIndex, ACount))
            refuse("the name " + n->Name());
    }
}

void TXLSWorkbook::AdjustSheetIndex(int32_t ASheetIndex, int32_t ADelta) {
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    for (int32_t s = 0; s < sheets.Count(); ++s) {
        // Tokens are rewritten in place: the callback gets the bytes and their size by value, so
        // an adjustment can change indexes but not the formula's length.
        sheets.GetItems(s).Cells().EditFormulaTokens([&](std::uint8_t* APtgs, int32_t ASize) {
            FFormulas->AdjustSheetIndex(APtgs, ASize, ASheetIndex, ADelta);
        });
    }
    if (FNamesInt) {
        FNamesInt->AdjustSheetIndex(ASheetIndex, ADelta);
        return;
    }
    for (int32_t i = 0; i < FNames->Count(); ++i) {
        TXc12DefinedName* n = FNames->GetItems(i);
        if (n->Deleted || n->Ptgs.empty()) continue;
        FFormulas->AdjustSheetIndex(n->Ptgs.data(), n->PtgsSz(), ASheetIndex, ADelta);
        // The classification and the area are derived from the tokens, and NameCell relies on them
        // to find the sheet and cell, so they must be renewed after each change.
        n->SimpleName = IsSimpleName(FManager, n->Ptgs.data(), n->PtgsSz(), n->SimpleArea);
    }
}

void TXLSWorkbook::AdjustRowsFormulas1d(int32_t ASheetIndex, int32_t ARow, int32_t ACount) {
    // Only the other sheets' formulas are handled here. The sheet whose rows changed is skipped,
    // and names are not touched, so both have to follow the edit by another route.
    if (ACount == 0) return;
    for (int32_t i = 0; i < Count(); ++i)
        if (i != ASheetIndex)
            Items(i)->EditFormulas([&](std::uint8_t* APtgs, int32_t ASize) {
                FFormulas->AdjustCellRowsChanged1d(APtgs, ASize, ASheetIndex, ARow, ACount);
            });
}

void TXLSWorkbook::AdjustColumnsFormulas1d(int32_t ASheetIndex, int32_t ACol, int32_t ACount) {
    // The column counterpart of AdjustRowsFormulas1d, with the same exclusions.
    if (ACount == 0) return;
    for (int32_t i = 0; i < Count(); ++i)
        if (i != ASheetIndex)
            Items(i)->EditFormulas([&](std::uint8_t* APtgs, int32_t ASize) {
                FFormulas->AdjustCellColsChanged1d(APtgs, ASize, ASheetIndex, ACol, ACount);
            });
}

void TXLSWorkbook::EditNames(bool ASkipVbProcedures,
                             const std::function<void(std::uint8_t*, int32_t)>& AEdit) {
    for (int32_t i = 0; i < FNames->Count(); ++i) {
        TXc12DefinedName& n = *FNames->GetItems(i);
        if (n.Deleted || (ASkipVbProcedures && n.VbProcedure)) continue;
        // Names are compiled on demand, so the edit also reaches definitions still held as text.
        // One that doesn't compile has no tokens and is left alone.
        if (n.Ptgs.empty()) CompileName(n);
        if (n.Ptgs.empty()) continue;
        AEdit(n.Ptgs.data(), n.PtgsSz());
        // AEdit may have changed what the name refers to, so its classification is renewed before
        // anything reads a cell through it.
        UpdateName(n);
    }
}

bool TXLSWorkbook::FormulasUncalced() const {
    return FFormulas->FormulasUncalced;
}

void TXLSWorkbook::SetFormulasUncalced(bool AValue) {
    FFormulas->FormulasUncalced = AValue;
}

// The least the names need for reading cells through them: a definition text compiled once
// and classified as one cell, one area or a formula.
void TXLSWorkbook::CompileName(TXc12DefinedName& AName) const {
    if (AName.Deleted) return;
    // A TXLSName compiles itself; names of other classes are handled below. In both cases a
    // definition that fails with EXLSError does not stop the caller, so one bad name can't block
    // reading a file.
    if (auto* n = dynamic_cast<TXLSName*>(&AName)) {
        try {
            n->Compile();
        } catch (const EXLSError&) {
            // a definition that does not compile keeps its text
        }
        return;
    }
    // Existing tokens are kept, because they may have followed edits that the original text knows
    // nothing of; compiling the text again would undo those.
    if (AName.Ptgs.empty() && !AName.OrigContent().empty()) {
        TXLSPtgBytes ptgs;
        int32_t size = 0;
        try {
            size = FFormulas->EncodeFormula(AName.OrigContent(), ptgs, -1);
        } catch (const EXLSError&) {
            size = 0; // a definition that does not compile stays a text
        }
        // Only the first size bytes of the buffer belong to the formula.
        if (size > 0) AName.Ptgs.assign(ptgs.begin(), ptgs.begin() + size);
    }
    AName.SimpleName = AName.Ptgs.empty() ? xsntNone
                                          : IsSimpleName(FManager, AName.Ptgs.data(),
                                                         AName.PtgsSz(), AName.SimpleArea);
}

void TXLSWorkbook::UpdateName(TXc12DefinedName& AName) const {
    // Unlike CompileName this never goes back to the definition's text: it takes the tokens as
    // they stand, which is what is wanted after they were edited.
    if (auto* n = dynamic_cast<TXLSName*>(&AName)) return n->Update();
    AName.SimpleName = AName.Ptgs.empty() ? xsntNone
                                          : IsSimpleName(FManager, AName.Ptgs.data(),
                                                         AName.PtgsSz(), AName.SimpleArea);
}

void TXLSWorkbook::CompileNames() {
    for (int32_t i = 0; i < FNames->Count(); ++i)
        CompileName(*FNames->GetItems(i));
}

// ---- Names as cell values -------------------------------------------------------------------

bool TXLSWorkbook::NameCell(std::string_view AName, TXLSWorksheet*& ASheet, int32_t& ACol,
                            int32_t& ARow) const {
    // The output arguments are written only when the name resolves, so callers must check the
    // result before using them.
    int32_t id = FNames->FindId(AName, -1);
    if (id < 0) return false;
    TXc12DefinedName* n = FNames->GetItems(id);
    if (n->Ptgs.empty()) CompileName(*n);
    // A name defined by a formula, or one whose text did not compile, has no cell to offer and is
    // refused.
    if (n->Deleted || (n->SimpleName != xsntRef && n->SimpleName != xsntArea)) return false;
    if (n->SheetIndex() < 0 || n->SheetIndex() >= Count()) return false;
    ASheet = Items(n->SheetIndex());
    // An area is represented by its first cell: a name for B2:D5 reads and writes B2.
    ACol = n->Col1();
    ARow = n->Row1();
    return true;
}

bool TXLSWorkbook::NameIsSimpeName(std::string_view AName) const {
    // The location is discarded. Using the same lookup guarantees that true here means the
    // GetNameAs and SetNameAs methods will find a cell.
    TXLSWorksheet* s;
    int32_t c, r;
    return NameCell(AName, s, c, r);
}

// Generates a getter and a setter for each value type. For a name that does not resolve, the
// getter returns EMPTY and the setter does nothing, with no error in either case.
#define ZV_NAME_VALUE(TYPE, ARGTYPE, NAME, EMPTY)                                                  \
    TYPE TXLSWorkbook::GetNameAs##NAME(std::string_view AName) const {                             \
        TXLSWorksheet* s;                                                                          \
        int32_t c, r;                                                                              \
        return NameCell(AName, s, c, r) ? s->GetAs##NAME(c, r) : EMPTY;                            \
    }                                                                                              \
    void TXLSWorkbook::SetNameAs##NAME(std::string_view AName, ARGTYPE AValue) {                   \
        TXLSWorksheet* s;                                                                          \
        int32_t c, r;                                                                              \
        if (NameCell(AName, s, c, r)) s->SetAs##NAME(c, r, AValue);                                \
    }
// A result such as 0.0, false or an empty string can come from the cell or from an unresolved
// name; NameIsSimpeName tells the two apart. For text the getter returns its own string while the
// setter takes a view.
ZV_NAME_VALUE(double, double, Float, 0.0)
ZV_NAME_VALUE(std::string, std::string_view, String, std::string())
ZV_NAME_VALUE(bool, bool, Boolean, false)
ZV_NAME_VALUE(TXc12CellError, TXc12CellError, Error, errUnknown)
ZV_NAME_VALUE(std::string, std::string_view, Formula, std::string())
#undef ZV_NAME_VALUE

std::string TXLSWorkbook::GetNameAsFmtString(std::string_view AName) const {
    // Written out by hand because it has no setter and the worksheet's method does not follow the
    // GetAs naming the macro builds on.
    TXLSWorksheet* s;
    int32_t c, r;
    return NameCell(AName, s, c, r) ? s->AsFmtString(c, r) : std::string();
}

// ---- Find -----------------------------------------------------------------------------------

void TXLSWorkbook::BeginFindText() {
    // Every sheet's own search position is reset, not just the first one's, because FindText
    // continues in each sheet from where that sheet stopped.
    for (int32_t i = 0; i < Count(); ++i)
        Items(i)->BeginFindText();
    FCurrFindSheet = 0;
}

bool TXLSWorkbook::FindText(std::string_view AText, bool ACaseInsensitive) {
    // The loop resumes at the current sheet. A hit returns before the increment, so the next call
    // goes on in the same sheet; after the last sheet the index stays at Count() and further calls
    // return false until BeginFindText.
    for (; FCurrFindSheet < Count(); ++FCurrFindSheet)
        if (Items(FCurrFindSheet)->FindText(AText, ACaseInsensitive)) return true;
    return false;
}

void TXLSWorkbook::GetFindData(int32_t& ASheet, int32_t& ACol, int32_t& ARow, int32_t& ATextPos,
                               std::string& AText) const {
    // The index reaches Count() when the search has run out, and there is then no sheet to ask.
    if (FCurrFindSheet >= Count()) throw EXLSError("There is no text found");
    Items(FCurrFindSheet)->GetFindData(ACol, ARow, ATextPos, AText);
    ASheet = FCurrFindSheet;
}

// ---- Other properties -----------------------------------------------------------------------

bool TXLSWorkbook::Backup() const {
    return FManager->Workbook().WorkbookPr.BackupFile;
}
void TXLSWorkbook::SetBackup(bool AValue) {
    FManager->Workbook().WorkbookPr.BackupFile = AValue;
}
bool TXLSWorkbook::RefreshAll() const {
    return FManager->Workbook().WorkbookPr.RefreshAllConnections;
}
void TXLSWorkbook::SetRefreshAll(bool AValue) {
    FManager->Workbook().WorkbookPr.RefreshAllConnections = AValue;
}
std::string TXLSWorkbook::UserName() const {
    return FManager->Workbook().UserName;
}
void TXLSWorkbook::SetUserName(std::string_view AValue) {
    FManager->Workbook().UserName = std::string(AValue);
}
void TXLSWorkbook::SetDefaultName(std::string_view AValue) {
    // An empty name restores "Sheet", so generated sheet names never consist of a number alone.
    FDefaultName = AValue.empty() ? std::string("Sheet") : std::string(AValue);
}
int32_t TXLSWorkbook::SelectedTab() const {
    return FWorkbookData->SelectedTab();
}

void TXLSWorkbook::SetSelectedTab(int32_t AValue) {
    FWorkbookData->SetSelectedTab(AValue);
}
TXc12DocProps& TXLSWorkbook::DocProps() const {
    return FManager->DocProps();
}
TXc12Font* TXLSWorkbook::Font() const {
    // This is the style sheet's own first font, not a copy, so changing it affects everything that
    // uses that font.
    return FManager->StyleSheet().Fonts().Items(0);
}

} // namespace xls
