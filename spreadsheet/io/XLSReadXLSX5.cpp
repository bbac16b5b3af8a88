// The package reader's driver: the order of the parts, the workbook part, the shared strings
// and the sheets. Styles and rich text are in XLSReadXLSXStyles.cpp, sheet data in
// XLSReadXLSXSheet.cpp.
#include "spreadsheet/io/XLSReadXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"
#include "spreadsheet/io/XLSPivotParts5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"

#include "platform/rtl/Streams.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>

namespace xls {

namespace {

// Closes the package however the read ends.
struct TPackageGuard {
    // Held by reference only: the package belongs to the manager's file data, which must outlive
    // the guard.
    TOPC_XLSX& Package;
    // A destructor must not let an exception out: while a read error is unwinding the stack, a
    // second one would end the program. A failing Close is therefore swallowed, and the caller
    // sees the read's own result or error.
    ~TPackageGuard() {
        try {
            Package.Close();
        } catch (...) {
        }
    }
};

} // namespace

TXLSReadXLSX::TXLSReadXLSX(TXc12Manager& AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas) {}

TXLSReadXLSX::~TXLSReadXLSX() = default;

// Reading goes on after a warning; without an error manager the text is simply dropped.
void TXLSReadXLSX::Warn(const std::string& AText) {
    if (TXLSErrorManager* errors = FManager.Errors()) errors->Warning(AText, XLS_READ_WARNING);
}

// Works as Warn does but under its own code, so that content missing from the model can be told
// apart from other read warnings.
void TXLSReadXLSX::LeftOut(const std::string& AText) {
    if (TXLSErrorManager* errors = FManager.Errors()) errors->Warning(AText, XLS_LEFT_OUT_WARNING);
}

// Turns a parser error into a warning and returns normally, so the handler itself never aborts the
// load.
void TXLSReadXLSX::HandleParseError(TVrkPErrors* ASender) {
    Warn(ASender->LastErrorText());
}

// Documents for the parts parsed here come from this method, so that their errors reach Warn. The
// handler captures this reader, so a document must not outlive it; the callers keep theirs in a
// local variable.
std::unique_ptr<sml::TVRKDocXLSX> TXLSReadXLSX::NewDoc() {
    auto doc = std::make_unique<sml::TVRKDocXLSX>();
    doc->Errors().SetErrorEvent([this](TVrkPErrors* ASender) { HandleParseError(ASender); });
    return doc;
}

// Checks the kind of file before the package layer sees the stream, so that an unsuitable file
// gets a clear message. On return the package is open, and the caller sets up the guard that
// closes it.
void TXLSReadXLSX::OpenPackage(rtl::TStream& AStream) {
    // The component's rule for the kind of file, read at the stream's position, which stays.
    const std::int64_t pos = AStream.Position();
    const TXLSKnownFiletype kind = FileTypeFromMagic(AStream);
    // The check may have moved the stream; the archive has to be loaded from the position where
    // the caller left it.
    AStream.SetPosition(pos);
    // An encrypted workbook is wrapped in a compound file instead of a zip. The older binary
    // workbooks are compound files too, so they end with this same message.
    if (kind == xkftCompound) throw EXLSError("Can not read encrypted file");
    if (kind != xkftZIP) throw EXLSError("XLSX File read error.");
    // The first two handlers pass on errors whose text already suits the user. They must stay
    // ahead of the general handler, which replaces the text of whatever other library exception
    // arrives.
    try {
        FManager.FileData().LoadFromStream(AStream);
    } catch (const EOPCError&) {
        throw;
    } catch (const EXLSError&) {
        throw;
    } catch (const rtl::Exception&) {
        // A damaged archive: the zip layer's own text says little to a user.
        throw EXLSError("XLSX File read error.");
    }
}

// ReadWorkbook must come before ReadSheets, which works from the sheet entries it leaves in the
// model. ReadUnusedData comes last, while the guard still holds the package open. Without
// AReadSheets those entries stay in the workbook model and no worksheet is made from them.
void TXLSReadXLSX::LoadFromStream(rtl::TStream& AStream, bool AReadSheets) {
    FTotCells = 0;
    FTotRows = 0;
    OpenPackage(AStream);
    TPackageGuard guard{FManager.FileData().OPC()};
    ReadStyles();
    ReadSST();
    ReadConnections();
    ReadWorkbook();
    if (AReadSheets) ReadSheets();
    FManager.FileData().ReadUnusedData();
}

// Runs the whole workbook part, so names, settings and pivot caches land in the manager too, not
// just the sheet names. The names are appended to AList, whose earlier content stays, and come in
// workbook order.
void TXLSReadXLSX::LoadSheetNamesFromStream(rtl::TStream& AStream,
                                            std::vector<std::string>& AList) {
    OpenPackage(AStream);
    TPackageGuard guard{FManager.FileData().OPC()};
    ReadWorkbook();
    const TXc12Sheets& sheets = FManager.Workbook().Sheets;
    for (int32_t i = 0; i < sheets.Count(); ++i)
        AList.push_back(sheets.Items(i).Name);
}

// ---- Shared strings ----------------------------------------------------------------------

void TXLSReadXLSX::ReadSST() {
    // A workbook without text cells may have no shared strings part; the stream is then null and
    // the table stays as it was.
    std::unique_ptr<rtl::TStream> data = FManager.FileData().OPC().ReadSST();
    if (data) ReadSharedStrings(*data);
}

void TXLSReadXLSX::ReadSharedStrings(rtl::TStream& AData) {
    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    // The table's index is sized once from the part's uniqueCount, read before the first
    // string. The count is only a hint: a wrong one costs room that AfterRead gives back, and
    // it never asks for more than the part can hold (an si takes at least five bytes).
    const std::int64_t bytes = AData.Size() - AData.Position();
    const sml::TCT_Sst& root = doc->Sst();
    bool sized = false;
    // Runs once for each string while the part is being parsed. It captures locals by reference,
    // which holds because LoadFromStream is called before this method returns.
    doc->Sst().FOnReadSi = [this, &root, &sized, bytes](TVRKBase* ASender) {
        if (!sized) {
            sized = true;
            // The test for positive bytes also protects the cast, since a negative number would
            // become a huge unsigned one. With 5000 bytes left and a uniqueCount of 1000000, room
            // is reserved for min(1000000, 1000) = 1000 strings.
            if (root.FUniqueCount > 1 && bytes > 0)
                FManager.SST().Reserve(std::min(static_cast<std::size_t>(root.FUniqueCount),
                                                static_cast<std::size_t>(bytes / 5)));
        }
        OnSSTItem(ASender);
    };
    doc->LoadFromStream(AData);
}

// Cells refer to shared strings by position, so each item has to make exactly one add call, in the
// order of the part, even when its text is empty. Skipping one would shift the strings of all
// later references.
void TXLSReadXLSX::OnSSTItem(TVRKBase* ASender) {
    auto& si = static_cast<sml::TCT_Rst&>(*ASender);
    TXc12DataSST& sst = FManager.SST();
    // Phonetic properties count even without phonetic runs, so that they are not lost on a plain
    // string.
    const bool phonetic = si.FRPhVrkList.Count() > 0 || si.FPhoneticPr.FWasRead;
    // Without rich text runs the item's text stands in its own text element; no formatting runs
    // are passed on.
    if (si.FRVrkList.Count() == 0) {
        if (!phonetic)
            sst.FileAddString(si.FT);
        else
            sst.FileAddPhoneticString(si.FT, nullptr, 0, GetPhonetic(si));
        return;
    }
    // The text and run buffers are members reused from item to item, so their content holds only
    // until the next formatted string.
    GetRst(si, FRstText, FRstRuns);
    if (!phonetic)
        sst.AddFormattedString(FRstText, FRstRuns);
    else
        sst.FileAddPhoneticString(FRstText, FRstRuns.data(), static_cast<int32_t>(FRstRuns.size()),
                                  GetPhonetic(si));
}

TXc12PhoneticText TXLSReadXLSX::GetPhonetic(const sml::TCT_Rst& ARst) {
    TXc12PhoneticText ph;
    for (int i = 0; i < ARst.FRPhVrkList.Count(); ++i) {
        const sml::TCT_PhoneticRun& r = *ARst.FRPhVrkList[i];
        ph.Runs.push_back({r.FSb, r.FEb, r.FT});
    }
    const sml::TCT_PhoneticPr& pr = ARst.FPhoneticPr;
    // HasProps records whether the element was present. When it was not, font, type and alignment
    // keep the defaults of TXc12PhoneticText.
    ph.HasProps = pr.FWasRead;
    if (ph.HasProps) {
        ph.FontId = pr.FFontId;
        ph.Type = static_cast<uint8_t>(pr.FType);
        ph.Alignment = static_cast<uint8_t>(pr.FAlignment);
    }
    return ph;
}

// ---- Connections and workbook ------------------------------------------------------------

void TXLSReadXLSX::ReadConnections() {
    std::unique_ptr<rtl::TStream> data = FManager.FileData().OPC().ReadConnections();
    // The connections model parses its own stream, so this part does not go through NewDoc and its
    // error handler.
    if (data) FManager.Workbook().Connections.LoadFromStream(data.get());
}

// Called during the parse of the workbook part, before ReadWorkbook has added any sheet entry;
// nothing here may rely on the sheets being known.
void TXLSReadXLSX::OnDefinedName(TVRKBase* ASender) {
    auto& e = static_cast<sml::TCT_DefinedName&>(*ASender);
    // This one name, matched exactly including case, is dropped before Add, so it leaves no trace
    // in the model.
    if (e.FName == "LOCAL_MYSQL_DATE_FORMAT") return;
    TXc12DefinedName* n = FManager.Workbook().DefinedNames().Add(e.FName, e.FLocalSheetId);
    n->SetContent(e.FContent);
    n->Comment = e.FComment;
    n->CustomMenu = e.FCustomMenu;
    n->Description = e.FDescription;
    n->Help = e.FHelp;
    n->StatusBar = e.FStatusBar;
    n->LocalSheetId = e.FLocalSheetId;
    n->FunctionGroupId = e.FFunctionGroupId;
    n->ShortcutKey = e.FShortcutKey;
    n->Hidden = e.FHidden;
    n->Function_ = e.FFunction;
    n->VbProcedure = e.FVbProcedure;
    n->Xlm = e.FXlm;
    n->PublishToServer = e.FPublishToServer;
    n->WorkbookParameter = e.FWorkbookParameter;
}

namespace {

// The workbook's settings beside its sheets and names, each element as read.
void CarrySettings(const sml::TCT_Workbook& wb, TXc12DataWorkbook& m) {
    // Elements with a FWasRead test are carried only when present; otherwise the model keeps the
    // values it already has.
    if (wb.FFileSharing.FWasRead) sml::Carry(wb.FFileSharing, m.FileSharing);
    if (wb.FWorkbookProtection.FWasRead) sml::Carry(wb.FWorkbookProtection, m.WorkbookProtection);
    ReadExtensionList(wb.FExtLst, m.Extensions);
    if (wb.FFunctionGroups.FWasRead) {
        m.FunctionGroups.BuiltInGroupCount = wb.FFunctionGroups.FBuiltInGroupCount;
        const auto& groups = wb.FFunctionGroups.FFunctionGroupVrkList;
        for (int i = 0; i < groups.Count(); ++i)
            m.FunctionGroups.Add(groups[i]->FName);
    }
    // The reference is text in the file and is turned into a cell area here.
    if (wb.FOleSize.FWasRead) m.OleSize = AreaStrToCellArea(wb.FOleSize.FRef);
    const auto& views = wb.FCustomWorkbookViews.FCustomWorkbookViewVrkList;
    for (int i = 0; i < views.Count(); ++i)
        sml::Carry(*views[i], *m.CustomWorkbookViews.Add());
    if (wb.FSmartTagPr.FWasRead) sml::Carry(wb.FSmartTagPr, m.SmartTagPr);
    const auto& types = wb.FSmartTagTypes.FSmartTagTypeVrkList;
    for (int i = 0; i < types.Count(); ++i)
        *m.SmartTagTypes.Add() = {types[i]->FNamespaceUri, types[i]->FName, types[i]->FUrl};
    if (wb.FWebPublishing.FWasRead) {
        sml::Carry(wb.FWebPublishing, m.WebPublishing);
        m.WebPublishing.CodePage = static_cast<int32_t>(wb.FWebPublishing.FCodePage);
    }
    const auto& recovery = wb.FFileRecoveryPrVrkList;
    for (int i = 0; i < recovery.Count(); ++i)
        *m.FileRecoveryPrs.Add() = {recovery[i]->FAutoRecover, recovery[i]->FCrashSave,
                                    recovery[i]->FDataExtractLoad, recovery[i]->FRepairLoad};
    const auto& objects = wb.FWebPublishObjects.FWebPublishObjectVrkList;
    for (int i = 0; i < objects.Count(); ++i) {
        const sml::TCT_WebPublishObject& o = *objects[i];
        *m.WebPublishObjects.Add() = {
            o.FId, o.FDivId, o.FSourceObject, o.FDestinationFile, o.FTitle, o.FAutoRepublish};
    }
}

} // namespace

// Parses the part into a document tree first and then copies the tree into the model; only defined
// names are handled on the way, through their event. Without a workbook part it returns quietly
// and leaves no sheet entries.
void TXLSReadXLSX::ReadWorkbook() {
    std::unique_ptr<rtl::TStream> data = FManager.FileData().OPC().ReadWorkbook();
    if (!data) return;
    std::unique_ptr<sml::TVRKDocXLSX> doc = NewDoc();
    sml::TCT_Workbook& wb = doc->Workbook();
    // Must be set before LoadFromStream, because the event fires while the part is being parsed.
    wb.FDefinedNames.FOnReadDefinedName = [this](TVRKBase* ASender) { OnDefinedName(ASender); };
    doc->LoadFromStream(*data);

    TXc12DataWorkbook& m = FManager.Workbook();
    // Copied without a presence test: if the element is absent, the document's initial values go
    // into the model.
    m.FileVersion.SetAppName(wb.FFileVersion.FAppName);
    m.FileVersion.SetLastEdited(wb.FFileVersion.FLastEdited);
    m.FileVersion.SetLowestEdited(wb.FFileVersion.FLowestEdited);
    m.FileVersion.SetRupBuild(wb.FFileVersion.FRupBuild);
    m.FileVersion.SetCodeName(wb.FFileVersion.FCodeName);
    if (wb.FWorkbookPr.FWasRead) sml::Carry(wb.FWorkbookPr, m.WorkbookPr);
    const auto& views = wb.FBookViews.FWorkbookViewVrkList;
    // The model's existing views are replaced only when the file brings at least one, so a file
    // without views leaves them in place.
    if (views.Count() > 0) {
        m.BookViews.Clear(false);
        for (int i = 0; i < views.Count(); ++i)
            sml::Carry(*views[i], *m.BookViews.Add());
    }
    if (wb.FCalcPr.FWasRead) sml::Carry(wb.FCalcPr, m.CalcPr);
    CarrySettings(wb, m);
    const auto& caches = wb.FPivotCaches.FPivotCacheVrkList;
    // With the pivot model ready the caches are parsed now, before ReadSheets runs. Otherwise just
    // each cache's id and relationship id are kept.
    if (PivotModelReady(FManager)) {
        std::vector<std::pair<std::int32_t, std::string>> named;
        for (int i = 0; i < caches.Count(); ++i)
            named.emplace_back(caches[i]->FCacheId, caches[i]->FR_Id);
        ReadPivotCaches(FManager, named, [this](const std::string& AText) { Warn(AText); });
    } else {
        for (int i = 0; i < caches.Count(); ++i)
            m.KeptPivotCaches.push_back({caches[i]->FCacheId, caches[i]->FR_Id});
    }
    // Formulas name an external workbook by its position in this list, as in [1]Sheet1!A1, so the
    // links must be read in file order.
    const auto& links = wb.FExternalReferences.FExternalReferenceVrkList;
    for (int i = 0; i < links.Count(); ++i)
        ReadXLink(links[i]->FR_Id);
    const auto& sheets = wb.FSheets.FSheetVrkList;
    for (int i = 0; i < sheets.Count(); ++i) {
        const sml::TCT_Sheet& s = *sheets[i];
        // Without a relationship id no part can be found for the sheet, so it gets no entry.
        if (s.FR_Id.empty()) continue;
        TXc12Sheet* entry = m.Sheets.Add();
        entry->Name = s.FName;
        entry->SheetId = s.FSheetId;
        entry->State = static_cast<TXc12Visibility>(s.FState);
        entry->RId = s.FR_Id;
    }
}

// A sheet's state is kept as a visibility, as the writer takes it back.
static_assert(int(sml::stssVisible) == int(x12vVisible) &&
                  int(sml::stssHidden) == int(x12vHidden) &&
                  int(sml::stssVeryHidden) == int(x12vVeryHidden),
              "sheet states and visibilities differ");

// ---- Sheets --------------------------------------------------------------------------------

void TXLSReadXLSX::ReadSheets() {
    TXc12Sheets& entries = FManager.Workbook().Sheets;
    TXc12DataWorksheets& sheets = FManager.Worksheets();
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const TXc12Sheet& e = entries.Items(i);
        // Sheet ids in the file count from 1, while Add is given a number counting from 0: id 3 is
        // passed as 2.
        TXc12DataWorksheet* sheet = sheets.Add(e.SheetId - 1);
        sheet->Name = e.Name;
        sheet->State = e.State;
        sheet->RId = e.RId;
    }
    TOPC_XLSX& opc = FManager.FileData().OPC();
    for (int32_t i = 0; i < entries.Count(); ++i) {
        // Entry i is paired with worksheet i, which requires the worksheets to stand in the order
        // of the entries.
        FCurrSheet = &sheets.GetItems(i);
        FCurrSheetIndex = i;
        // Done for each sheet before its kind is examined, so dialog and chart sheets are
        // registered as well.
        FManager.FileData().AddSaveSheet(FCurrSheet->RId);
        FCurrSheet->IsChartSheet = opc.SheetIsChartSheet(FCurrSheet->RId);
        // A dialog sheet has no model of its own: like a chart sheet without drawing it stays a
        // kept part, written back as read in its place in the sheet list.
        if (opc.SheetIsDialogSheet(FCurrSheet->RId)) {
            FCurrSheet->IsChartSheet = true;
            FCurrSheet->IsDialogSheet = true;
            Warn("Dialog sheet \"" + FCurrSheet->Name + "\" kept as read");
            continue;
        }
        // A chart sheet whose model has no drawing document stays with the package keeper.
        if (!FCurrSheet->IsChartSheet) {
            // Reset for each sheet, so that the single warning after ReadSheet gives this sheet's
            // count and not a running total.
            FLinksLeftOut = 0;
            ReadSheet(FCurrSheet->RId);
            if (FLinksLeftOut > 0)
                LeftOut(std::to_string(FLinksLeftOut) + " hyperlink(s) of sheet \"" +
                        FCurrSheet->Name +
                        "\" left out: their relationships are missing or past a bound");
        } else if (SheetDrawingDoc(FCurrSheet->Drawing()))
            ReadChartSheet(FCurrSheet->RId);
    }
    // The entries only carried the sheet list over from ReadWorkbook; from here on the worksheets
    // hold name, state and relationship id.
    entries.Clear();
    FCurrSheet = nullptr;
}

} // namespace xls
