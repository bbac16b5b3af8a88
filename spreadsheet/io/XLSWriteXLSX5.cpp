// The package writer's driver, workbook part, styles and shared strings. Sheet parts are in
// XLSWriteXLSXSheet.cpp.
#include "spreadsheet/io/XLSWriteXLSX5.h"

#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"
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

// Writes one schema part into a new package part and closes it.
void WritePart(TOPC_XLSX& APackage, TOPCItem* AItem, sml::TVRKDocXLSX& ADoc,
               const TVRKBase* ARoot) {
    std::unique_ptr<rtl::TMemoryStream> out = APackage.ItemCreateStream(AItem);
    ADoc.SaveToStream(*out, ARoot);
    APackage.ItemCloseStream(AItem, std::move(out));
    APackage.ItemClose(AItem);
}

} // namespace

TXLSWriteXLSX::TXLSWriteXLSX(TXc12Manager& AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas) {}

TXLSWriteXLSX::~TXLSWriteXLSX() = default;

void TXLSWriteXLSX::SaveToStream(rtl::TStream& AStream) {
    FManager.BeforeWrite();
    TXc12FileData& files = FManager.FileData();
    files.BeginSaveToStream(AStream);
    try {
        TOPC_XLSX& opc = files.OPC();
        opc.CreateWorkbook(files.GetHasMacros());
        files.ClaimWorkbookIds();
        WriteStyles();
        TXc12DataWorksheets& sheets = FManager.Worksheets();
        int32_t n = 0;
        for (int32_t i = 0; i < sheets.Count(); ++i)
            if (!sheets.GetItems(i).IsChartSheet) WriteSheet(i, ++n);
        WriteSST();
        WriteWorkbook();
        files.CommitSaveToStream();
    } catch (...) {
        try {
            files.OPC().Clear();
        } catch (...) {
        }
        throw;
    }
}

// ---- Workbook part -------------------------------------------------------------------------

void TXLSWriteXLSX::WriteWorkbook() {
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TXc12DataWorkbook& m = FManager.Workbook();
    sml::TVRKDocXLSX doc;
    sml::TCT_Workbook& wb = doc.Workbook();
    wb.FWorkbookPr.FDate1904 = m.WorkbookPr.Date1904;
    if (!m.WorkbookPr.CodeName.empty()) wb.FWorkbookPr.FCodeName = m.WorkbookPr.CodeName;
    wb.FWorkbookPr.FDefaultThemeVersion = m.WorkbookPr.DefaultThemeVersion;
    for (int32_t i = 0; i < m.BookViews.Count(); ++i) {
        const TXc12BookView& v = m.BookViews.Items(i);
        sml::TCT_BookView* e = wb.FBookViews.FWorkbookViewVrkList.Add();
        e->FVisibility = static_cast<sml::TST_Visibility>(v.Visibility);
        e->FMinimized = v.Minimized;
        e->FShowHorizontalScroll = v.ShowHorizontalScroll;
        e->FShowVerticalScroll = v.ShowVerticalScroll;
        e->FShowSheetTabs = v.ShowSheetTabs;
        e->FXWindow = v.XWindow;
        e->FYWindow = v.YWindow;
        e->FWindowWidth = v.WindowWidth;
        e->FWindowHeight = v.WindowHeight;
        e->FTabRatio = v.TabRatio;
        e->FFirstSheet = v.FirstSheet;
        e->FActiveTab = v.ActiveTab;
        e->FAutoFilterDateGrouping = v.AutoFilterDateGrouping;
    }
    // Sheets are numbered 1..n in the order they stand; the relationship ids are those the
    // sheet parts were made under.
    TXc12DataWorksheets& sheets = FManager.Worksheets();
    int32_t n = 0;
    for (int32_t i = 0; i < sheets.Count(); ++i) {
        const TXc12DataWorksheet& s = sheets.GetItems(i);
        if (s.IsChartSheet) continue;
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
            if (!names[i]->Deleted && !names[i]->Name().empty()) AWrite = true;
    };
    wb.FDefinedNames.FOnWriteDefinedName = [&](void* ASender, bool& AWrite) {
        while (nextName < names.Count() &&
               (names[nextName]->Deleted || names[nextName]->Name().empty()))
            ++nextName;
        if (nextName >= names.Count()) return;
        const TXc12DefinedName* d = names[nextName++];
        auto* e = static_cast<sml::TCT_DefinedName*>(ASender);
        e->Clear();
        e->FName = d->Name();
        if (d->BuiltIn != bnNone && e->FName.rfind("_xlnm.", 0) != 0)
            e->FName = "_xlnm." + e->FName;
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
    // calcId 0 makes every reader recalculate what it cannot trust.
    wb.FCalcPr.FCalcId = 0;
    wb.FCalcPr.FRd.set(0);
    wb.FCalcPr.FFullCalcOnLoad = m.CalcPr.FullCalcOnLoad;
    WritePart(opc, opc.Workbook(), doc, &wb);
}

// ---- Shared strings ------------------------------------------------------------------------

void TXLSWriteXLSX::WriteSST() {
    TXc12DataSST& sst = FManager.SST();
    int32_t count = sst.Count();
    if (count == 0) return;
    TOPC_XLSX& opc = FManager.FileData().OPC();
    TOPCItem* item = opc.CreateSST();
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
            std::vector<TXc12FontRun> runs(
                static_cast<std::size_t>(TXc12DataSST::GetFontRunsCount(rec)));
            for (std::size_t i = 0; i < runs.size(); ++i)
                runs[i] = TXc12DataSST::GetFontRun(rec, static_cast<int32_t>(i));
            PutRst(TXc12DataSST::GetText(rec), runs.data(), static_cast<int32_t>(runs.size()), *si);
        } else if (rec) {
            si->FT = TXc12DataSST::GetText(rec);
        }
        AWrite = true;
    };
    WritePart(opc, item, doc, &e);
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
