// The package writer's driver, workbook part, styles and shared strings. Sheet parts are in
// XLSWriteXLSXSheet.cpp.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "spreadsheet/io/XLSExtensionsXLSX.h"
#include "spreadsheet/io/XLSPivotParts5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "platform/zip/ZipLimits.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12DocPropsApp.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/sml/SmlModel.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace xls {

std::string XLSNumberText(double AValue) {
    if (!std::isfinite(AValue)) return "0";
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue);
    return std::string(buf, res.ptr);
}

namespace {

// A write that failed midway is dropped, its temporary file with it.
void DropPackage(TXc12FileData& AFiles) {
    try {
        AFiles.OPC().Clear();
    } catch (...) {
    }
}

// A defined name is written unless deleted; an ordinary one needs its text, a built-in one
// (print area, titles, filter range) is known by its kind.
bool Writable(const TXc12DefinedName& AName) {
    return !AName.Deleted && (AName.BuiltIn < bnNone || !AName.Name().empty());
}

// Writes one schema part into a new package part and closes it.
void WritePart(TOPC_XLSX& APackage, TOPCItem* AItem, sml::TVRKDocXLSX& ADoc,
               const TVRKBase* ARoot) {
    std::unique_ptr<rtl::TStream> out = APackage.ItemCreateStream(AItem);
    ADoc.SaveToStream(*out, ARoot);
    APackage.ItemCloseStream(AItem, std::move(out));
    APackage.ItemClose(AItem);
}

void PutCalcPr(const TXc12CalcPr& m, sml::TCT_CalcPr& e) {
    sml::Put(m, e);
    // calcId 0 makes every reader recalculate what it cannot trust.
    e.FCalcId = 0;
    e.FRd.set(0);
}

// The workbook's settings beside its sheets and names, as the reader took them in.
void PutWorkbookSettings(const TXc12DataWorkbook& m, sml::TCT_Workbook& wb) {
    sml::TCT_FileVersion& fv = wb.FFileVersion;
    fv.FAppName = m.FileVersion.AppName();
    fv.FLastEdited = m.FileVersion.LastEdited();
    fv.FLowestEdited = m.FileVersion.LowestEdited();
    fv.FRupBuild = m.FileVersion.RupBuild();
    fv.FCodeName = m.FileVersion.CodeName();

    sml::Put(m.FileSharing, wb.FFileSharing);
    sml::Put(m.WorkbookPr, wb.FWorkbookPr);
    sml::Put(m.WorkbookProtection, wb.FWorkbookProtection);

    if (m.FunctionGroups.Count() > 0) {
        wb.FFunctionGroups.FBuiltInGroupCount = m.FunctionGroups.BuiltInGroupCount;
        for (int32_t i = 0; i < m.FunctionGroups.Count(); ++i)
            wb.FFunctionGroups.FFunctionGroupVrkList.Add()->FName = m.FunctionGroups.GetItems(i);
    }
    // A1, the model's own value, stands for no size.
    if (m.OleSize.Col1 != m.OleSize.Col2 || m.OleSize.Row1 != m.OleSize.Row2 ||
        m.OleSize.Col1 > 0 || m.OleSize.Row1 > 0)
        wb.FOleSize.FRef = CellAreaToAreaStr(m.OleSize);
    for (const auto& v : m.CustomWorkbookViews)
        sml::Put(*v, *wb.FCustomWorkbookViews.FCustomWorkbookViewVrkList.Add());
    sml::Put(m.SmartTagPr, wb.FSmartTagPr);
    for (const auto& t : m.SmartTagTypes) {
        sml::TCT_SmartTagType* e = wb.FSmartTagTypes.FSmartTagTypeVrkList.Add();
        e->FNamespaceUri = t->NamespaceUri;
        e->FName = t->Name;
        e->FUrl = t->Url;
    }
    sml::Put(m.WebPublishing, wb.FWebPublishing);
    wb.FWebPublishing.FCodePage = static_cast<uint32_t>(std::max(m.WebPublishing.CodePage, 0));
    for (const auto& r : m.FileRecoveryPrs) {
        sml::TCT_FileRecoveryPr* e = wb.FFileRecoveryPrVrkList.Add();
        e->FAutoRecover = r->AutoRecover;
        e->FCrashSave = r->CrashSave;
        e->FDataExtractLoad = r->DataExtractLoad;
        e->FRepairLoad = r->RepairLoad;
    }
    for (const auto& o : m.WebPublishObjects) {
        sml::TCT_WebPublishObject* e = wb.FWebPublishObjects.FWebPublishObjectVrkList.Add();
        e->FId = o->Id;
        e->FDivId = o->DivId;
        e->FSourceObject = o->SourceObject;
        e->FDestinationFile = o->DestinationFile;
        e->FTitle = o->Title;
        e->FAutoRepublish = o->AutoRepublish;
    }
    wb.FWebPublishObjects.FCount = static_cast<int32_t>(m.WebPublishObjects.Count());
}

} // namespace

TXLSWriteXLSX::TXLSWriteXLSX(TXc12Manager& AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas) {}

TXLSWriteXLSX::~TXLSWriteXLSX() = default;

void TXLSWriteXLSX::SaveToStream(rtl::TStream& AStream) {
    FManager.BeforeWrite();
    TXc12FileData& files = FManager.FileData();
    try {
        files.BeginSaveToStream(AStream);
        TOPC_XLSX& opc = files.OPC();
        opc.CreateWorkbook(files.GetHasMacros());
        files.ClaimWorkbookIds();
        NumberPivotCaches(FManager);
        WriteDocPropsApp();
        WriteStyles();
        TXc12DataWorksheets& sheets = FManager.Worksheets();
        int32_t n = 0, charts = 0;
        for (int32_t i = 0; i < sheets.Count(); ++i) {
            TXc12DataWorksheet& s = sheets.GetItems(i);
            // A chart sheet the model holds no drawing document for stays a kept part, and so
            // does a dialog sheet (whatever drawing the interface gave it).
            if (s.IsDialogSheet) continue;
            if (!s.IsChartSheet)
                WriteSheetNamed(i, ++n);
            else if (SheetDrawingDoc(s.Drawing()))
                WriteChartSheet(i, ++charts);
        }
        WriteSST();
        WriteConnections();
        WriteWorkbook();
        files.CommitSaveToStream();
    } catch (const EZipLimit& e) {
        DropPackage(files);
        throw EXLSError("The workbook cannot be saved: " + std::string(e.what()));
    } catch (...) {
        DropPackage(files);
        throw;
    }
}

// A part past what the reader takes fails the save (the file in place is kept): the message
// names the sheet whose part it was.
void TXLSWriteXLSX::WriteSheetNamed(int32_t AIndex, int32_t AFileIndex) {
    try {
        WriteSheet(AIndex, AFileIndex);
    } catch (const EZipLimit& e) {
        throw EZipLimit("Sheet \"" + FManager.Worksheets().GetItems(AIndex).Name +
                        "\" is too large: " + e.what());
    }
}

// ---- Workbook part -------------------------------------------------------------------------

void TXLSWriteXLSX::WriteWorkbook() {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TXc12DataWorkbook& m = FManager.Workbook();
    sml::TVRKDocXLSX doc;
    sml::TCT_Workbook& wb = doc.Workbook();
    PutWorkbookSettings(m, wb);
    for (int32_t i = 0; i < m.BookViews.Count(); ++i) {
        sml::Put(m.BookViews.Items(i), *wb.FBookViews.FWorkbookViewVrkList.Add());
    }
    // Sheets are numbered 1..n in the order they stand; the relationship ids are those the
    // sheet parts were made under. A chart sheet stands in the list when the package keeper
    // wrote its part back under the id it was read with.
    TOPCItem* book = opc.Workbook();
    TXc12DataWorksheets& sheets = FManager.Worksheets();
    int32_t n = 0;
    for (int32_t i = 0; i < sheets.Count(); ++i) {
        const TXc12DataWorksheet& s = sheets.GetItems(i);
        if (s.IsChartSheet && (s.RId.empty() || !book->Find(s.RId))) continue;
        sml::TCT_Sheet* e = wb.FSheets.FSheetVrkList.Add();
        e->FName = s.Name;
        e->FSheetId = static_cast<uint32_t>(++n);
        e->FState = static_cast<sml::TST_SheetState>(s.State);
        e->FR_Id = s.RId;
    }
    // Defined names through the write event; built-in names take their "_xlnm." prefix.
    TXc12DefinedNames& names = m.DefinedNames();
    int32_t nextName = 0;
    bool namesDone = false;
    // The list is written once, and only when it holds a name (an empty one is invalid).
    wb.FOnWriteDefinedNames = [&](void*, bool& AWrite) {
        if (namesDone) return;
        namesDone = true;
        for (int32_t i = 0; i < names.Count(); ++i)
            if (Writable(*names[i])) AWrite = true;
    };
    wb.FDefinedNames.FOnWriteDefinedName = [&](void* ASender, bool& AWrite) {
        while (nextName < names.Count() && !Writable(*names[nextName]))
            ++nextName;
        if (nextName >= names.Count()) return;
        const TXc12DefinedName* d = names[nextName++];
        auto* e = static_cast<sml::TCT_DefinedName*>(ASender);
        e->Clear();
        // A built-in name keeps only its kind: its text is the kind's ("_xlnm.Print_Area").
        e->FName = d->BuiltIn < bnNone ? std::string(Xc12BuiltInNames[d->BuiltIn]) : d->Name();
        e->FContent = d->GetContent();
        e->FComment = d->Comment;
        e->FLocalSheetId = d->LocalSheetId;
        e->FHidden = d->Hidden;
        e->FFunction = d->Function_;
        e->FVbProcedure = d->VbProcedure;
        e->FXlm = d->Xlm;
        e->FFunctionGroupId = d->FunctionGroupId;
        e->FShortcutKey = d->ShortcutKey;
        e->FPublishToServer = d->PublishToServer;
        e->FWorkbookParameter = d->WorkbookParameter;
        e->FCustomMenu = d->CustomMenu;
        e->FDescription = d->Description;
        e->FHelp = d->Help;
        e->FStatusBar = d->StatusBar;
        AWrite = true;
    };
    PutCalcPr(m.CalcPr, wb.FCalcPr);
    // Kept pivot caches, each only when its part was written back.
    for (const auto& c : m.KeptPivotCaches) {
        if (c.RId.empty() || !book->Find(c.RId)) continue;
        sml::TCT_PivotCache* e = wb.FPivotCaches.FPivotCacheVrkList.Add();
        e->FCacheId = c.CacheId;
        e->FR_Id = c.RId;
    }
    for (const auto& [cacheId, rid] : WritePivotCaches(FManager)) {
        sml::TCT_PivotCache* e = wb.FPivotCaches.FPivotCacheVrkList.Add();
        e->FCacheId = cacheId;
        e->FR_Id = rid;
    }
    // External links in the order formulas count them.
    for (int32_t i = 0; i < FManager.XLinks().Count(); ++i)
        wb.FExternalReferences.FExternalReferenceVrkList.Add()->FR_Id = WriteXLink(i + 1);
    WriteExtensionList(m.Extensions, wb.FExtLst, book);
    WritePart(opc, book, doc, &wb);
}

// ---- Extended properties -------------------------------------------------------------------

// The application, its version and the sheet titles; the keeper's other properties stay.
void TXLSWriteXLSX::WriteDocPropsApp() {
    TXc12FileData& files = FManager.FileData();
    docprops::TCT_Properties& p = files.DocPropsApp().Properties();
    p.FApplication = "Microsoft Excel";
    p.FAppVersion = "12.000";
    std::vector<std::string> titles;
    TXc12DataWorksheets& sheets = FManager.Worksheets();
    for (int32_t i = 0; i < sheets.Count(); ++i)
        if (!sheets.GetItems(i).IsChartSheet) titles.push_back(sheets.GetItems(i).Name);

    docprops::TCT_Vector& pairs = p.FHeadingPairs.FVt_Vector;
    pairs.Clear();
    pairs.FBaseType = docprops::stvbtVariant;
    pairs.FSize = 2;
    docprops::TCT_Variant* kind = pairs.FVt_VariantVrkList.Add();
    kind->FVt_Lpstr = "Worksheets";
    docprops::TCT_Variant* count = pairs.FVt_VariantVrkList.Add();
    count->FVt_I4 = static_cast<int64_t>(titles.size());
    count->FRd.set(4); // written also when 0
    docprops::TCT_Vector& names = p.FTitlesOfParts.FVt_Vector;
    names.Clear();
    names.FBaseType = docprops::stvbtLpstr;
    names.FSize = static_cast<uint32_t>(titles.size());
    names.FVt_LpstrVrkList = std::move(titles);

    rtl::TMemoryStream app;
    files.DocPropsApp().SaveToStream(app);
    app.SetPosition(0);
    files.OPC().AddDocPropsApp(app);
}

// ---- Connections ---------------------------------------------------------------------------

// The data connections part as it was read.
void TXLSWriteXLSX::WriteConnections() {
    const TVrkSimpleDOM& connections = FManager.Workbook().Connections;
    if (connections.Empty()) return;
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TOPCItem* item = opc.CreateConnections();
    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(item);
    connections.SaveToStream(out.get());
    opc.ItemCloseStream(item, std::move(out));
    opc.ItemClose(item);
}

// ---- Shared strings ------------------------------------------------------------------------

void TXLSWriteXLSX::WriteSST() {
    if (FManager.SST().Count() == 0) return;
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TOPCItem* item = opc.CreateSST();
    std::unique_ptr<rtl::TStream> out = opc.ItemCreateStream(item);
    WriteSharedStrings(*out);
    opc.ItemCloseStream(item, std::move(out));
    opc.ItemClose(item);
}

void TXLSWriteXLSX::WriteSharedStrings(rtl::TStream& AStream) {
    TXc12DataSST& sst = FManager.SST();
    int32_t count = sst.Count();
    if (count == 0) return;
    sml::TVRKDocXLSX doc;
    sml::TCT_Sst& e = doc.Sst();
    e.FCount = count;
    e.FUniqueCount = count;
    int32_t next = 0;
    // Every slot is written so cells keep their indices; an empty slot is an empty text.
    e.FOnWriteSi = [&](void* ASender, bool& AWrite) {
        if (next >= count) return;
        auto* si = static_cast<sml::TCT_Rst*>(ASender);
        si->Clear();
        const std::uint8_t* rec = sst.GetItems(next++);
        if (rec && SSTStringIsRichStr(rec)) {
            const TXc12DynFontRunArray runs = sst.GetFontRuns(rec);
            PutRst(TXc12DataSST::GetText(rec), runs.data(), static_cast<int32_t>(runs.size()), *si);
        } else if (rec) {
            si->FT = TXc12DataSST::GetText(rec);
        }
        if (rec) PutPhonetic(TXc12DataSST::GetPhonetic(rec), *si);
        AWrite = true;
    };
    doc.SaveToStream(AStream, &e);
}

void TXLSWriteXLSX::PutPhonetic(const TXc12PhoneticText& APhonetic, sml::TCT_Rst& ATarget) {
    for (const TXc12PhoneticRun& r : APhonetic.Runs) {
        sml::TCT_PhoneticRun* e = ATarget.FRPhVrkList.Add();
        e->FSb = r.Sb;
        e->FEb = r.Eb;
        e->FT = r.Text;
        e->FRd.set(0).set(1).set(2); // sb and eb are required, even when 0
    }
    if (!APhonetic.HasProps) return;
    sml::TCT_PhoneticPr& pr = ATarget.FPhoneticPr;
    pr.FFontId = APhonetic.FontId;
    pr.FType = static_cast<sml::TST_PhoneticType>(APhonetic.Type);
    pr.FAlignment = static_cast<sml::TST_PhoneticAlignment>(APhonetic.Alignment);
    pr.FRd.set(0).set(1).set(2);
}

void TXLSWriteXLSX::PutRst(const std::string& AText, const TXc12FontRun* ARuns, int32_t ACount,
                           sml::TCT_Rst& ATarget) const {
    if (ACount <= 0) {
        ATarget.FT = AText;
        return;
    }
    // Run positions count UTF-16 units; a position past the text ends there.
    auto piece = [&](std::size_t AFrom, std::size_t ATo, const TXc12Font* AFont) {
        std::size_t from = rtl::Utf16PosToByte(AText, AFrom);
        std::size_t to = rtl::Utf16PosToByte(AText, ATo);
        if (to <= from && AFont == nullptr) return;
        sml::TCT_RElt* r = ATarget.FRVrkList.Add();
        if (AFont) PutRunFont(*AFont, r->FRPr);
        r->FT = AText.substr(from, to > from ? to - from : 0);
    };
    const std::size_t end = rtl::Utf16Length(AText);
    auto start = [&](int32_t i) { return static_cast<std::size_t>(std::max(ARuns[i].Index, 0)); };
    if (start(0) > 0) piece(0, start(0), nullptr);
    for (int32_t i = 0; i < ACount; ++i) {
        std::size_t to = i + 1 < ACount ? std::max(start(i + 1), start(i)) : end;
        piece(start(i), to, ARuns[i].Font);
    }
}

} // namespace xls
