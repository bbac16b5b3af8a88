// The workbook part's records and the defined names with their look-ups.
#include "spreadsheet/model/Xc12DataWorkbook5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"

namespace xls {

// Resets the workbook's records and keeps its defined names, which are looked up by text, by
// built-in id or by position. A name belongs to one sheet or, with LocalSheetId -1, to the whole
// workbook; workbook names are found through a hash built on demand, sheet names by a linear scan.
// Deleting a name blanks its entry but leaves it in the list, so positions held elsewhere keep
// their meaning. The order of this array matters, since SetName casts a position in it straight to
// TXc12BuiltInName.
const char* const Xc12BuiltInNames[8] = {
    "_xlnm.Consolidate_Area", "_xlnm.Extract",      "_xlnm.Database",    "_xlnm.Criteria",
    "_xlnm.Print_Area",       "_xlnm.Print_Titles", "_xlnm.Sheet_Title", "_xlnm._FilterDatabase"};

// Builds a fresh record and carries Date1904 and ShowObjects over, so these two settings survive a
// clear while the rest return to their defaults.
void TXc12WorkbookPr::Clear() {
    TXc12WorkbookPr fresh;
    fresh.Date1904 = Date1904;
    fresh.ShowObjects = ShowObjects;
    *this = fresh;
}

// With AAddDefault the list ends up holding exactly one view of preset position and size; without
// it the list is left empty.
void TXc12BookViews::Clear(bool AAddDefault) {
    TXc12List::Clear();
    if (!AAddDefault) return;
    TXc12BookView* view = Add();
    view->XWindow = 240;
    view->YWindow = 45;
    view->WindowWidth = 25875;
    view->WindowHeight = 15915;
}

const std::string& TXc12FunctionGroups::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)];
}

// ---- defined names --------------------------------------------------------------------------

void TXc12DefinedName::Clear() {
    Comment.clear();
    CustomMenu.clear();
    Description.clear();
    Help.clear();
    StatusBar.clear();
    ShortcutKey.clear();
    FName.clear();
    FContent.clear();
    // -1 means workbook scope; BuildHash indexes only names with this value.
    LocalSheetId = -1;
    Hidden = Function_ = VbProcedure = Xlm = false;
    FunctionGroupId = 0;
    PublishToServer = WorkbookParameter = false;
    BuiltIn = bnNone;
    Deleted = false;
}

void TXc12DefinedName::Assign(const TXc12DefinedName& AName) {
    Comment = AName.Comment;
    CustomMenu = AName.CustomMenu;
    Description = AName.Description;
    Help = AName.Help;
    StatusBar = AName.StatusBar;
    LocalSheetId = AName.LocalSheetId;
    Hidden = AName.Hidden;
    Function_ = AName.Function_;
    VbProcedure = AName.VbProcedure;
    Xlm = AName.Xlm;
    FunctionGroupId = AName.FunctionGroupId;
    ShortcutKey = AName.ShortcutKey;
    PublishToServer = AName.PublishToServer;
    WorkbookParameter = AName.WorkbookParameter;
    BuiltIn = AName.BuiltIn;
    // Copied directly together with BuiltIn rather than through SetName, so the pair arrives
    // exactly as the source holds it.
    FName = AName.FName;
    FContent = AName.FContent;
    SimpleName = AName.SimpleName;
    SimpleArea = AName.SimpleArea;
    Ptgs = AName.Ptgs;
    Deleted = AName.Deleted;
    Unused97 = AName.Unused97;
}

// A name is held either as a built-in id with an empty FName, or as text with bnNone.
// "_xlnm.Print_Area" matches position 4 and is stored as that id. The comparison is
// case-sensitive, so "_xlnm.print_area", like any unlisted name with the prefix, is stored as
// ordinary text.
void TXc12DefinedName::SetName(std::string_view AValue) {
    if (AValue.substr(0, 6) == "_xlnm.")
        for (int i = 0; i < 8; ++i)
            if (AValue == Xc12BuiltInNames[i]) {
                BuiltIn = static_cast<TXc12BuiltInName>(i);
                FName.clear();
                return;
            }
    BuiltIn = bnNone;
    FName = std::string(AValue);
}

TXc12DefinedName* TXc12DefinedNames::GetItems(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[static_cast<std::size_t>(AIndex)].get();
}

void TXc12DefinedNames::Clear() {
    FItems.clear();
    FHash.clear();
    FHashValid = false;
}

// The list owns the item, and the returned pointer stays valid while the list grows, because only
// the owning pointers move. The hash flag is not touched here.
TXc12DefinedName* TXc12DefinedNames::NewItem() {
    std::unique_ptr<TXc12DefinedName> item =
        FClassFactory ? CreateAClassAs<TXc12DefinedName>(*FClassFactory, xcftNamesMember, this)
                      : std::make_unique<TXc12DefinedName>();
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

// Duplicates are not checked for; when two workbook names fold to the same text, FindId returns
// the earlier one.
TXc12DefinedName* TXc12DefinedNames::Add(std::string_view AName, int32_t ALocalSheetId) {
    TXc12DefinedName* name = NewItem();
    name->Clear();
    name->SetName(AName);
    name->LocalSheetId = ALocalSheetId;
    FHashValid = false;
    return name;
}

TXc12DefinedName* TXc12DefinedNames::Add(TXc12BuiltInName ABuiltIn, int32_t ALocalSheetId) {
    TXc12DefinedName* name = NewItem();
    name->BuiltIn = ABuiltIn;
    name->LocalSheetId = ALocalSheetId;
    return name;
}

// Maps the folded text of each workbook name to its position. try_emplace ignores a key already
// present, so the first of several equal names is kept.
void TXc12DefinedNames::BuildHash() {
    if (FHashValid) return;
    FHash.clear();
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)]->LocalSheetId == -1)
            FHash.try_emplace(rtl::UpperCase(FItems[static_cast<std::size_t>(i)]->Name()), i);
    FHashValid = true;
}

// Matches the exact scope only and skips deleted entries; a workbook name is not considered unless
// ASheetId is -1.
int32_t TXc12DefinedNames::FindIdInSheet(std::string_view AName, int32_t ASheetId) const {
    std::string key = rtl::UpperCase(AName);
    for (int32_t i = 0; i < Count(); ++i) {
        const TXc12DefinedName& n = *FItems[static_cast<std::size_t>(i)];
        if (!n.Deleted && n.LocalSheetId == ASheetId && rtl::UpperCase(n.Name()) == key) return i;
    }
    return -1;
}

// A sheet's own name hides a workbook name of the same text: if both exist, asking with that
// sheet's id gives the local one and asking with -1 gives the workbook one. It may rebuild the
// hash, so it cannot be const.
int32_t TXc12DefinedNames::FindId(std::string_view AName, int32_t ASheetId) {
    if (ASheetId >= 0)
        if (int32_t local = FindIdInSheet(AName, ASheetId); local >= 0) return local;
    BuildHash();
    auto it = FHash.find(rtl::UpperCase(AName));
    return it == FHash.end() ? -1 : it->second;
}

// The scope must match exactly, with no fall-back from a sheet to the workbook.
TXc12DefinedName* TXc12DefinedNames::FindBuiltIn(TXc12BuiltInName AId, int32_t ASheetId) const {
    for (const auto& n : FItems)
        if (n->BuiltIn == AId && n->LocalSheetId == ASheetId) return n.get();
    return nullptr;
}

// The entry is blanked and flagged instead of erased, so the positions of later names do not
// shift. The hash must be rebuilt afterwards because it still maps the old text to this position.
void TXc12DefinedNames::DoDelete(int32_t AIndex) {
    TXc12DefinedName& n = *GetItems(AIndex);
    n.SetName("");
    n.Deleted = true;
    n.BuiltIn = bnNone;
    n.Ptgs.clear();
    FHashValid = false;
}

// Stops at the first match.
void TXc12DefinedNames::Delete(TXc12BuiltInName AId, int32_t ALocalSheetId) {
    for (int32_t i = 0; i < Count(); ++i) {
        const TXc12DefinedName& n = *FItems[static_cast<std::size_t>(i)];
        if (n.BuiltIn == AId && n.LocalSheetId == ALocalSheetId) return DoDelete(i);
    }
}

// Removes one workbook name only; a later duplicate stays and is what the next FindId returns.
void TXc12DefinedNames::Delete(std::string_view AName) {
    if (int32_t i = FindId(AName, -1); i >= 0) DoDelete(i);
}

// Removes every match in the given scope. Going on after a deletion works because DoDelete leaves
// the list's length and order alone.
void TXc12DefinedNames::Delete(std::string_view AName, int32_t ALocalSheetId) {
    std::string key = rtl::UpperCase(AName);
    for (int32_t i = 0; i < Count(); ++i) {
        const TXc12DefinedName& n = *FItems[static_cast<std::size_t>(i)];
        if (n.LocalSheetId == ALocalSheetId && rtl::UpperCase(n.Name()) == key) DoDelete(i);
    }
}

// Appends copies to the names already here. Deleted entries are left out, so positions can differ
// from the source: with entry 1 deleted, source entry 2 becomes entry 1 in an empty list.
void TXc12DefinedNames::Assign(const TXc12DefinedNames& ANames) {
    for (const auto& n : ANames.FItems)
        if (!n->Deleted) NewItem()->Assign(*n);
    FHashValid = false;
}

// ---- the workbook ---------------------------------------------------------------------------

TXc12DataWorkbook::TXc12DataWorkbook(TXLSClassFactory* AClassFactory)
    : FClassFactory(AClassFactory),
      FDefinedNames(AClassFactory ? CreateAClassAs<TXc12DefinedNames>(*AClassFactory, xcftNames)
                                  : std::make_unique<TXc12DefinedNames>(nullptr)),
      FPivotCaches(std::make_unique<TXc12PivotCaches>()) {}

TXc12DataWorkbook::~TXc12DataWorkbook() = default;

void TXc12DataWorkbook::SetPivotCaches(std::unique_ptr<TXc12PivotCaches> ACaches) {
    // Null is replaced by an empty collection, because Clear dereferences the pointer without a
    // test.
    FPivotCaches = ACaches ? std::move(ACaches) : std::make_unique<TXc12PivotCaches>();
}

void TXc12DataWorkbook::Clear() {
    UserName.clear();
    FileVersion.Clear();
    FileSharing.Clear();
    WorkbookPr.Clear();
    WorkbookProtection.Clear();
    // Leaves the default view in place, so a cleared workbook still has one.
    BookViews.Clear(true);
    Sheets.Clear();
    FunctionGroups.Clear();
    // Emptied in place, which keeps the object the class factory may have supplied; pointers to
    // its names become invalid.
    FDefinedNames->Clear();
    CalcPr.Clear();
    CustomWorkbookViews.Clear();
    FPivotCaches->Clear();
    SmartTagPr.Clear();
    SmartTagTypes.Clear();
    WebPublishing.Clear();
    FileRecoveryPrs.Clear();
    WebPublishObjects.Clear();
    Connections.Clear();
    KeptPivotCaches.clear();
    KeptExternalReferences.clear();
    Extensions.clear();
}

} // namespace xls
