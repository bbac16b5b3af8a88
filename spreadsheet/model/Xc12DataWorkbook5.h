// The workbook part in memory: file version and sharing, workbook properties and protection,
// the windows, the sheet list, function groups, defined names, calculation properties, custom
// views, pivot caches, smart tags, web publishing, file recovery and the connections part kept
// as XML. It stores values only: the package reader fills it and the writer writes it back.
#pragma once

#include "spreadsheet/foundation/vrkPSimpleDOM.h"
#include "spreadsheet/model/XLSClassFactory5.h"
#include "spreadsheet/model/Xc12Common5.h"
#include "spreadsheet/model/Xc12SheetExtensions5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xls {

enum TXc12UpdateLinks : std::uint8_t { x12ulUserSet, x12ulNever, x12ulAlways };
enum TXc12CalcMode : std::uint8_t { cmManual, cmAutomatic, cmAutoExTables };
enum TXc12RefMode : std::uint8_t { x12rmA1, x12rmR1C1 };
enum TXc12Comments_ : std::uint8_t { x12cCommNone, x12cCommIndicator, x12cCommIndAndComment };
enum TXc12Objects : std::uint8_t { x12oAll, x12oPlaceholders, x12oNone };
enum TXc12SmartTagShow : std::uint8_t { x12smtAll, x12smtNone, x12smtNoIndicator };
enum TXc12TargetScreenSize : std::uint8_t {
    x12tss544x376,
    x12tss640x480,
    x12tss720x512,
    x12tss800x600,
    x12tss1024x768,
    x12tss1152x882,
    x12tss1152x900,
    x12tss1280x1024,
    x12tss1600x1200,
    x12tss1800x1440,
    x12tss1920x1200
};

// The setters ignore an empty text.
class TXc12FileVersion {
public:
    void Clear() { *this = TXc12FileVersion(); }
    const std::string& AppName() const { return FAppName; }
    const std::string& LastEdited() const { return FLastEdited; }
    const std::string& LowestEdited() const { return FLowestEdited; }
    const std::string& RupBuild() const { return FRupBuild; }
    const std::string& CodeName() const { return FCodeName; }
    void SetAppName(std::string_view A) { Set(FAppName, A); }
    void SetLastEdited(std::string_view A) { Set(FLastEdited, A); }
    void SetLowestEdited(std::string_view A) { Set(FLowestEdited, A); }
    void SetRupBuild(std::string_view A) { Set(FRupBuild, A); }
    void SetCodeName(std::string_view A) { Set(FCodeName, A); }

private:
    static void Set(std::string& AField, std::string_view AValue) {
        if (!AValue.empty()) AField = std::string(AValue);
    }
    std::string FAppName = "xl", FLastEdited = "4", FLowestEdited = "4", FRupBuild = "6113";
    std::string FCodeName;
};

struct TXc12FileSharing {
    bool ReadOnlyReccomended = false;
    std::string Username;
    int32_t ReservationPassword = 0;                 // the legacy 16-bit verifier, as in the file
    std::string AlgorithmName, HashValue, SaltValue; // the hashed password, as in the file
    uint32_t SpinCount = 0;
    void Clear() { *this = TXc12FileSharing(); }
};

struct TXc12WorkbookPr {
    bool Date1904 = false;              // not touched by Clear
    TXc12Objects ShowObjects = x12oAll; // not touched by Clear
    bool ShowBorderUnselectedTables = true, FilterPrivacy = false, PromptedSolutions = false;
    bool ShowInkAnnotation = true, BackupFile = false, SaveExternalLinkValues = true;
    TXc12UpdateLinks UpdateLinks = x12ulUserSet;
    std::string CodeName;
    bool HidePivotFieldList = false, ShowPivotChartFilter = false, AllowRefreshQuery = false;
    bool PublishItems = false, CheckCompatibility = false, AutoCompressPictures = true;
    bool RefreshAllConnections = false;
    int32_t DefaultThemeVersion = 124226;
    void Clear();
};

struct TXc12WorkbookProtection {
    int32_t WorkbookPassword = 0, RevisionPassword = 0; // legacy verifiers, as in the file
    bool LockStructure = false, LockWindows = false, LockRevision = false;
    // The hashed passwords of later editions, as in the file.
    std::string RevisionsAlgorithmName, RevisionsHashValue, RevisionsSaltValue;
    uint32_t RevisionsSpinCount = 0;
    std::string WorkbookAlgorithmName, WorkbookHashValue, WorkbookSaltValue;
    uint32_t WorkbookSpinCount = 0;
    void Clear() { *this = TXc12WorkbookProtection(); }
};

struct TXc12BookView {
    TXc12Visibility Visibility = x12vVisible;
    bool Minimized = false, ShowHorizontalScroll = true, ShowVerticalScroll = true;
    bool ShowSheetTabs = true;
    int32_t XWindow = 0, YWindow = 0, WindowWidth = 0, WindowHeight = 0; // twips
    int32_t TabRatio = 600, FirstSheet = 0, ActiveTab = 0;
    bool AutoFilterDateGrouping = true;
    void Clear() { *this = TXc12BookView(); }
};

class TXc12BookViews : public TXc12List<TXc12BookView> {
public:
    TXc12BookViews() { Clear(true); }
    // Empties the list; with AAddDefault one window at 240, 45 of 25875 x 15915 twips.
    void Clear(bool AAddDefault);
    void Clear() override { Clear(false); }
    TXc12BookView* GetItems(int32_t AIndex) const { return &Items(AIndex); }
};

struct TXc12Sheet {
    std::string Name;
    int32_t SheetId = -1;
    TXc12Visibility State = x12vVisible;
    std::string RId; // the relationship id of the sheet's part
    void Clear() { *this = TXc12Sheet(); }
};
using TXc12Sheets = TXc12List<TXc12Sheet>;

class TXc12FunctionGroups {
public:
    void Add(std::string AName) { FItems.push_back(std::move(AName)); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const std::string& GetItems(int32_t AIndex) const;
    void Clear() {
        FItems.clear();
        BuiltInGroupCount = 16;
    }
    int32_t BuiltInGroupCount = 16;

private:
    std::vector<std::string> FItems;
};

struct TXc12CalcPr {
    int32_t CalcId = 125725;
    TXc12CalcMode CalcMode = cmAutomatic;
    bool FullCalcOnLoad = false;
    TXc12RefMode RefMode = x12rmA1;
    bool Iterate = false;
    int32_t IterateCount = 100;
    double IterateDelta = 0.001;
    bool FullPrecision = true, CalcCompleted = true, CalcOnSave = true, ConcurrentCalc = true;
    int32_t ConcurrentManualCount = 0;
    bool ForceFullCalc = false;
    void Clear() { *this = TXc12CalcPr(); }
};

struct TXc12CustomWorkbookView {
    std::string Name, Guid;
    bool AutoUpdate = false;
    int32_t MergeInterval = 0;
    bool ChangesSavedWin = false, OnlySync = false, PersonalView = false;
    bool IncludePrintSettings = true, IncludeHiddenRowCol = true, Maximized = false;
    bool Minimized = false, ShowHorizontalScroll = true, ShowVerticalScroll = true;
    bool ShowSheetTabs = true;
    int32_t XWindow = 0, YWindow = 0, WindowWidth = 0, WindowHeight = 0, TabRatio = 600;
    int32_t ActiveSheetId = 0;
    bool ShowFormulaBar = true, ShowStatusbar = true;
    TXc12Comments_ ShowComments = x12cCommIndicator;
    TXc12Objects ShowObjects = x12oAll;
    void Clear() { *this = TXc12CustomWorkbookView(); }
};
using TXc12CustomWorkbookViews = TXc12List<TXc12CustomWorkbookView>;

struct TXc12SmartTagPr {
    bool Embed = false;
    TXc12SmartTagShow Show = x12smtAll;
    void Clear() { *this = TXc12SmartTagPr(); }
};
struct TXc12SmartTagType {
    std::string NamespaceUri, Name, Url;
};
using TXc12SmartTagTypes = TXc12List<TXc12SmartTagType>;

struct TXc12WebPublishing {
    bool Css = true, Thicket = true, LongFileNames = true, Vml = false, AllowPng = false;
    TXc12TargetScreenSize TargetScreenSize = x12tss800x600;
    int32_t Dpi = 96, CodePage = 0;
    void Clear() { *this = TXc12WebPublishing(); }
};

struct TXc12FileRecoveryPr {
    bool AutoRecover = true, CrashSave = false, DataExtractLoad = false, RepairLoad = false;
};
using TXc12FileRecoveryPrs = TXc12List<TXc12FileRecoveryPr>;

struct TXc12WebPublishObject {
    int32_t Id = 0;
    std::string DivId, SourceObject, DestinationFile, Title;
    bool AutoRepublish = false;
};
using TXc12WebPublishObjects = TXc12List<TXc12WebPublishObject>;

// The workbook's pivot cache definitions. The pivot layer derives its collection from this and
// puts it in place (TXc12DataWorkbook::SetPivotCaches); the base holds none.
class TXc12PivotCaches {
public:
    virtual ~TXc12PivotCaches() = default;
    virtual void Clear() {}
};

// One defined name. A built-in name ("_xlnm.Print_Area" ...) is known by its kind and the
// sheet it is local to; its own text is empty.
class TXc12DefinedName : public TXc12Data {
public:
    TXc12DefinedName() { Clear(); }

    // The formula text; the workbook interface makes it from the compiled tokens.
    virtual std::string GetContent() const { return FContent; }
    const std::string& OrigContent() const { return FContent; }
    void SetContent(std::string AValue) { FContent = std::move(AValue); }

    // Texts, flags and kind to their defaults; the compiled form stays.
    void Clear();
    // Every field, the tokens copied (a name without tokens gives a copy without).
    void Assign(const TXc12DefinedName& AName);
    const std::string& Name() const { return FName; }
    // One of the eight built-in texts (exactly, "_xlnm." included) sets the kind and leaves
    // the name empty; any other text is an ordinary name of kind bnNone.
    void SetName(std::string_view AValue);

    // The corners of SimpleArea without their absolute flags.
    int32_t SheetIndex() const { return SimpleArea.SheetIndex; }
    int32_t Col1() const { return SimpleArea.Col1 & 0x7FFF; }
    int32_t Row1() const { return SimpleArea.Row1 & 0x7FFFFFFF; }
    int32_t Col2() const { return SimpleArea.Col2 & 0x7FFF; }
    int32_t Row2() const { return SimpleArea.Row2 & 0x7FFFFFFF; }
    int32_t PtgsSz() const { return static_cast<int32_t>(Ptgs.size()); }

    std::string Comment, CustomMenu, Description, Help, StatusBar;
    int32_t LocalSheetId = -1; // -1: global
    bool Hidden = false, Function_ = false, VbProcedure = false, Xlm = false;
    int32_t FunctionGroupId = 0;
    std::string ShortcutKey;
    bool PublishToServer = false, WorkbookParameter = false;
    TXc12BuiltInName BuiltIn = bnNone;
    // The formula engine's classification of the compiled name: one sheet-qualified cell or
    // area, columns flagged absolute in bit 15 and rows in bit 31.
    TXc12SimpleNameType SimpleName = xsntNone;
    TXLS3dCellArea SimpleArea;
    std::vector<std::uint8_t> Ptgs; // the compiled formula; empty when not compiled
    bool Deleted = false;           // a deleted entry keeps its place in the list
    std::uint8_t Unused97 = 0;

private:
    std::string FName;
    std::string FContent;
};

// The built-in name texts, in the order of TXc12BuiltInName.
extern const char* const Xc12BuiltInNames[8];

// The defined names. Entries are never removed: deleting marks one, so that compiled formulas
// keep referring to the others by index. Items are made by the class factory.
class TXc12DefinedNames : public TXc12Data {
public:
    explicit TXc12DefinedNames(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXc12DefinedName* GetItems(int32_t AIndex) const;
    TXc12DefinedName* operator[](int32_t AIndex) const { return GetItems(AIndex); }
    void Clear();

    // A new name (SetName rules) local to a sheet, or -1 for a global one.
    TXc12DefinedName* Add(std::string_view AName, int32_t ALocalSheetId);
    // A new built-in name of the kind local to a sheet.
    TXc12DefinedName* Add(TXc12BuiltInName ABuiltIn, int32_t ALocalSheetId);
    // The index of a name: one local to ASheetId (when 0 or more) first, else the global one;
    // letters folded. -1 when none.
    int32_t FindId(std::string_view AName, int32_t ASheetId);
    // The first entry not deleted local to that sheet with that name (letters folded); -1.
    int32_t FindIdInSheet(std::string_view AName, int32_t ASheetId) const;
    TXc12DefinedName* FindBuiltIn(TXc12BuiltInName AId, int32_t ASheetId) const;
    // Deleting marks the entry: empty name, no tokens, kind bnNone, Deleted.
    void Delete(TXc12BuiltInName AId, int32_t ALocalSheetId);
    void Delete(std::string_view AName);
    void Delete(std::string_view AName, int32_t ALocalSheetId);
    // Appends copies of the entries of ANames that are not deleted.
    void Assign(const TXc12DefinedNames& ANames);
    // After a name's text or scope changed outside the list.
    void InvalidateHash() { FHashValid = false; }
    // Whether the hash of global names is in step with the list.
    bool HashValid() const { return FHashValid; }

protected:
    // Rebuilds the hash of global names when it is not valid.
    void BuildHash();

private:
    TXc12DefinedName* NewItem();
    void DoDelete(int32_t AIndex);

    std::vector<std::unique_ptr<TXc12DefinedName>> FItems;
    std::unordered_map<std::string, int32_t> FHash; // folded global name -> first index
    TXLSClassFactory* FClassFactory;                // not owned
    bool FHashValid = false;
};

class TXc12DataWorkbook : public TXc12Data {
public:
    explicit TXc12DataWorkbook(TXLSClassFactory* AClassFactory);
    ~TXc12DataWorkbook() override;

    // Every item to its defaults; OleSize keeps its value.
    void Clear();

    TXc12FileVersion FileVersion;
    TXc12FileSharing FileSharing;
    TXc12WorkbookPr WorkbookPr;
    TXc12WorkbookProtection WorkbookProtection;
    TXc12BookViews BookViews;
    TXc12Sheets Sheets;
    TXc12FunctionGroups FunctionGroups;
    TXc12DefinedNames& DefinedNames() const { return *FDefinedNames; }
    TXc12CalcPr CalcPr;
    TXLSCellArea OleSize{0, 0, 0, 0}; // the visible area when embedded; Clear leaves it
    TXc12CustomWorkbookViews CustomWorkbookViews;
    TXc12PivotCaches& PivotCaches() const { return *FPivotCaches; }
    void SetPivotCaches(std::unique_ptr<TXc12PivotCaches> ACaches);
    TXc12SmartTagPr SmartTagPr;
    TXc12SmartTagTypes SmartTagTypes;
    TXc12WebPublishing WebPublishing;
    TXc12FileRecoveryPrs FileRecoveryPrs;
    TXc12WebPublishObjects WebPublishObjects;
    TVrkSimpleDOM Connections;
    // The pivot caches and external links the workbook part of a package read named: their
    // parts are kept and written back under the same relationship ids.
    struct TKeptPivotCache {
        int32_t CacheId = 0;
        std::string RId;
    };
    std::vector<TKeptPivotCache> KeptPivotCaches;
    std::vector<std::string> KeptExternalReferences;
    // The workbook part's extension list as read (its data model, slicer and timeline caches);
    // an extension citing a relationship the saved part lacks is left out when written.
    TXc12SheetExtensions Extensions;
    std::string UserName;
    TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
    TXLSClassFactory* FClassFactory; // not owned
    std::unique_ptr<TXc12DefinedNames> FDefinedNames;
    std::unique_ptr<TXc12PivotCaches> FPivotCaches;
};

} // namespace xls
