// The file-data keeper: package, content types, document properties, theme colours and the
// parts kept for writing back.
#include "spreadsheet/model/Xc12FileData5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12DocPropsApp.h"

#include <algorithm>
#include <cctype>

namespace xls {

namespace {

// The default theme, compiled in from resources/theme/theme1.xml.
#include "Xc12DefaultTheme.inc"

const char kDefaultCore[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r"
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r"
    "  <dc:creator></dc:creator>\r"
    "  <cp:lastModifiedBy></cp:lastModifiedBy>\r"
    "  <dcterms:created xsi:type=\"dcterms:W3CDTF\">2000-01-01T12:00:00Z</dcterms:created>\r"
    "  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">2000-01-01T12:00:00Z</dcterms:modified>\r"
    "</cp:coreProperties>";

const char kNsExtended[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
const char kNsVTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

bool StartsWith(std::string_view AText, std::string_view APrefix) {
    return AText.substr(0, APrefix.size()) == APrefix;
}

std::string Folded(std::string_view AText) {
    std::string s(AText);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::string& RType(const char* AKind) {
    thread_local std::unordered_map<std::string, std::string> types;
    auto [it, fresh] = types.try_emplace(AKind);
    if (fresh) it->second = opc::RType(AKind);
    return it->second;
}

bool IsSheetType(std::string_view AType) {
    return AType == RType("worksheet") || AType == RType("chartsheet");
}

} // namespace

std::string_view TXc12FileData::DefaultTheme() {
    return {reinterpret_cast<const char*>(kDefaultTheme), sizeof kDefaultTheme};
}

std::string_view TXc12FileData::DefaultCoreProperties() {
    return {kDefaultCore, sizeof kDefaultCore - 1};
}

// ---- kept parts -----------------------------------------------------------------------------

TXLSSavedFileData::~TXLSSavedFileData() = default;

TXLSSavedFileDataList& TXLSSavedFileData::AddChilds() {
    if (!Childs) Childs = std::make_unique<TXLSSavedFileDataList>();
    return *Childs;
}

TXLSSavedFileData* TXLSSavedFileDataList::Add(std::string_view AType, std::string_view ATarget,
                                              std::string_view AContent,
                                              std::shared_ptr<rtl::TMemoryStream> AData,
                                              std::string_view AId) {
    auto part = std::make_unique<TXLSSavedFileData>();
    part->Type = std::string(AType);
    part->Target = std::string(ATarget);
    part->Content = std::string(AContent);
    part->Id = std::string(AId);
    part->Data = std::move(AData);
    if (ATarget == "vbaProject.bin") HasVBA = true;
    if (ATarget == "vbaProjectSignature.bin") HasSignedVBA = true;
    return Append(std::move(part));
}

TXLSSavedFileData* TXLSSavedFileDataList::AddLink(const TOPCItem& AItem) {
    TXLSSavedFileData* link = Add(AItem.Type_(), AItem.GetTarget(), "", nullptr, AItem.GetId());
    link->Link = true;
    link->External = AItem.TargetMode() == otmExternal;
    return link;
}

TXLSSavedFileData* TXLSSavedFileDataList::FindByType(std::string_view AType) const {
    for (const auto& p : FItems)
        if (p->Type == AType) return p.get();
    return nullptr;
}

TXLSSavedFileData* TXLSSavedFileDataList::FindByTarget(std::string_view ATarget) const {
    for (const auto& p : FItems)
        if (p->Target == ATarget) return p.get();
    return nullptr;
}

// ---- the keeper -----------------------------------------------------------------------------

TXc12FileData::TXc12FileData(TXLSErrorManager* AErrors)
    : FErrors(AErrors), FContentType(std::make_unique<TVRKDocContentType>()),
      FDocPropsApp(std::make_unique<TXc12DocPropsApp>()),
      FDocPropsCore(std::make_unique<TVrkSimpleDOM>()), FOPC(std::make_unique<TOPC_XLSX>()) {
    SetDefaultData();
}

TXc12FileData::~TXc12FileData() = default;

void TXc12FileData::SetDefaultData() {
    FDocPropsCore->LoadFromString(DefaultCoreProperties());
    FDocPropsApp->Root().FRootAttributes.AddNameValue("xmlns", kNsExtended);
    FDocPropsApp->Root().FRootAttributes.AddNameValue("xmlns:vt", kNsVTypes);
}

void TXc12FileData::Clear() {
    FDocPropsApp->Root().Clear();
    FDocPropsCore->Clear();
    FSavedRoot.Clear();
    FSavedWorkbook.Clear();
    FSavedSheets.clear();
    FSheetIndex.clear();
    FOPC->Clear();
    FOPC->Close();
    FContentType = std::make_unique<TVRKDocContentType>();
    SetDefaultData();
}

void TXc12FileData::Warn(const std::string& AText) const {
    if (FErrors) FErrors->Warning(AText, 0);
}

const TXLSSavedFileDataSheet* TXc12FileData::SavedSheet(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= SavedSheetCount()) return nullptr;
    return FSavedSheets[static_cast<std::size_t>(AIndex)].second.get();
}

rtl::TMemoryStream* TXc12FileData::StreamByName(std::string_view ATarget) const {
    TXLSSavedFileData* part = FSavedWorkbook.FindByTarget(ATarget);
    return part ? part->Data.get() : nullptr;
}

// ---- reading --------------------------------------------------------------------------------

void TXc12FileData::LoadFromStream(rtl::TStream& AStream) {
    FOPC->AutoCheckout = true;
    FOPC->OpenRead(AStream, FUseAlternateZip);
    for (const std::string& w : FOPC->Warnings()) {
        const std::vector<std::string>& out = FOPC->LeftOut();
        if (std::find(out.begin(), out.end(), w) == out.end())
            Warn(w);
        else if (FErrors)
            FErrors->Warning(w, XLS_LEFT_OUT_WARNING);
    }
    if (std::unique_ptr<rtl::TStream> types = FOPC->ReadContentType())
        FContentType->LoadFromStream(*types);
    // Document properties are no part of the workbook: a relationship to a part the package
    // lacks, or a part that does not parse, leaves the default properties, with a warning.
    try {
        if (std::unique_ptr<rtl::TStream> core = FOPC->ReadDocPropsCore())
            FDocPropsCore->LoadFromStream(core.get());
    } catch (const rtl::Exception& e) {
        FDocPropsCore->LoadFromString(DefaultCoreProperties());
        Warn("The document properties cannot be read: " + std::string(e.what()));
    }
    ReadTheme();
}

void TXc12FileData::AddSaveSheet(std::string_view ARId) {
    FSheetIndex.try_emplace(Folded(ARId), SavedSheetCount());
    FSavedSheets.emplace_back(std::string(ARId), nullptr);
}

// A theme's colour-scheme slots given as a:srgbClr take its colours; the others (usually the
// system colours of lt1 and dk1) keep theirs. The part is read without being checked out.
void TXc12FileData::ReadTheme() {
    TVrkSimpleDOM dom;
    try {
        TOPCItem* wb = FOPC->Workbook();
        TOPCItem* theme = wb ? wb->FindByType(RType("theme")) : nullptr;
        if (!theme || !FColors || theme->TargetMode() != otmInternal) return;
        std::unique_ptr<rtl::TStream> data = FOPC->Zip()->OpenStream(theme->AbsoluteTarget());
        dom.LoadFromStream(data.get());
    } catch (const rtl::Exception& e) {
        Warn("The theme cannot be read: " + std::string(e.what()));
        return;
    }
    for (int slot = 0; slot < XC12_THEME_SIZE; ++slot) {
        std::string path =
            std::string("a:theme/a:themeElements/a:clrScheme/a:") + TXc12ClrSchemeColorName[slot];
        TVrkDOMNode* node = dom.Root()->Find(path);
        TVrkDOMNode* rgb = node ? node->Find("a:srgbClr") : nullptr;
        uint32_t& colour = FColors->Theme[static_cast<std::size_t>(slot)];
        if (rgb)
            colour = static_cast<uint32_t>(
                rgb->Attributes().FindValueHexDef("val", static_cast<int>(colour)));
    }
}

// Which list keeps an unread part, and under which target and id:
// - below a registered sheet: the sheet's table or sheet list (an unregistered sheet: none);
// - below the workbook part or the package root: their lists;
// - below a kept part: that part's children;
// - below a part a reader took: pictures are the picture manager's (none); anything else is
//   kept at root level under its part name, with a new id.
TXLSSavedFileDataList*
TXc12FileData::ReceiverOf(TOPCItem* AItem,
                          const std::unordered_map<const TOPCItem*, TXLSSavedFileData*>& AKept,
                          std::string& ATarget, std::string& AId) {
    TOPCItem* parent = AItem->Parent();
    ATarget = AItem->GetTarget();
    AId = AItem->GetId();
    if (auto kept = AKept.find(parent); kept != AKept.end()) return &kept->second->AddChilds();
    if (IsSheetType(parent->Type_())) {
        auto at = FSheetIndex.find(Folded(parent->GetId()));
        if (at == FSheetIndex.end()) {
            Warn("Unknown OPC sheet id \"" + parent->GetId() + "\": " + AItem->AbsoluteTarget() +
                 " is not kept");
            return nullptr;
        }
        auto& sheet = FSavedSheets[static_cast<std::size_t>(at->second)].second;
        if (!sheet) sheet = std::make_unique<TXLSSavedFileDataSheet>();
        return AItem->Type_() == RType("table") ? &sheet->TableData : &sheet->SheetData;
    }
    if (parent->Type_() == RType("officeDocument")) return &FSavedWorkbook;
    if (parent->IsRoot()) return &FSavedRoot;
    if (StartsWith(AItem->Name(), "image")) return nullptr;
    ATarget = AItem->AbsoluteTarget(); // inside the package: the tree was read so
    AId.clear();
    return &FSavedRoot;
}

// Every part no reader took, in the package's order (parents before children):
// 1. the calculation chain, the extended properties ("app.xml") and printer settings are
//    dropped (the model holds the rest of their content); so are outside
//    targets and hyperlinks (a link to a place in the workbook is no outside target but names
//    no part either), except those of kept parts and of the workbook part (no reader takes
//    one there), which keep their relationships and target modes;
// 2. the receiving list follows from the parent (ReceiverOf);
// 3. the part is kept with its type, target, id, content type and bytes. Every relationship
//    is kept (a drawing may reach one picture under two ids); the relationships that reach one
//    part share its bytes.
void TXc12FileData::ReadUnusedData() {
    TOPCItemList unread;
    FOPC->SaveUnchecked(unread);
    std::unordered_map<const TOPCItem*, TXLSSavedFileData*> kept;
    std::unordered_map<std::string, std::shared_ptr<rtl::TMemoryStream>> bytes;
    for (TOPCItem* item : unread) {
        const std::string& name = item->Name();
        if (item->IsLink()) {
            if (auto parent = kept.find(item->Parent()); parent != kept.end())
                parent->second->AddChilds().AddLink(*item);
            else if (item->Parent()->Type_() == RType("officeDocument"))
                FSavedWorkbook.AddLink(*item);
            continue;
        }
        if (!item->Data() || name == "calcChain.xml" || name == "app.xml" ||
            StartsWith(name, "printerSettings"))
            continue;
        std::string target, id;
        TXLSSavedFileDataList* list = ReceiverOf(item, kept, target, id);
        if (!list) continue;
        auto& data = bytes[Folded(item->AbsoluteTarget())];
        if (!data) data = std::make_shared<rtl::TMemoryStream>(item->Data()->DataString());
        item->SetData(nullptr);
        kept[item] = list->Add(item->Type_(), target, item->Content(), data, id);
    }
}

// ---- writing --------------------------------------------------------------------------------

TOPCItem* TXc12FileData::CreatePart(TOPC_XLSX& APackage, TOPCItem* AParent, std::string_view AType,
                                    std::string_view ATarget, std::string_view AContent,
                                    std::string_view AId) {
    if (AId.empty() || AParent->Find(AId))
        return APackage.ItemCreate(AParent, AType, ATarget, AContent);
    TOPCItem* part = AParent->AddRead(AId);
    part->SetType(std::string(AType));
    part->SetTarget(ATarget);
    part->SetState(opcsWrite);
    if (!AContent.empty())
        APackage.ContentTypes().AddOverride("/" + part->AbsoluteTarget(), AContent);
    return part;
}

namespace {

const char kCoreName[] = "docprops/core.xml";

// The folded name of the part a target of AParent resolves to.
std::string PartName(const TOPCItem* AParent, std::string_view ATarget) {
    std::string path = !ATarget.empty() && ATarget.front() == '/' ? std::string(ATarget.substr(1))
                       : AParent->IsRoot()                        ? std::string(ATarget)
                                           : AParent->AbsolutePath() + "/" + std::string(ATarget);
    return Folded(XMLExpandPath(path));
}

} // namespace

void TXc12FileData::BeginSaveToStream(rtl::TStream& AStream) {
    FOPC->Clear(); // first: a write left unfinished is dropped, not finished into its stream
    FOPC->Close();
    FWrittenNames.clear();
    FClaimed.clear();
    FOwnNames = {kCoreName};
    FOPC->OpenWrite(AStream, FUseAlternateZip);
    Claim(FSavedRoot, FOPC->Root());
    rtl::TMemoryStream core;
    FDocPropsCore->SaveToStream(&core);
    core.SetPosition(0);
    FOPC->AddDocPropsCore(core);
}

void TXc12FileData::ClaimWorkbookIds() {
    if (FOPC->Workbook()) Claim(FSavedWorkbook, FOPC->Workbook());
}

// The kept parts of a list take their relationships from AParent before anything else does.
void TXc12FileData::Claim(TXLSSavedFileDataList& AList, TOPCItem* AParent) {
    for (int32_t i = 0; i < AList.Count(); ++i) {
        TXLSSavedFileData& part = AList.Items(i);
        part.Written = nullptr;
        if (part.Link || StartsWith(part.Target, "../theme/themeOverride") ||
            PartName(AParent, part.Target) == kCoreName)
            continue;
        part.Written = CreatePart(*FOPC, AParent, part.Type, part.Target, part.Content, part.Id);
        FClaimed.insert(part.Written);
    }
}

// Every part name in the tree but the kept parts' claimed ones: the parts the writer made.
void TXc12FileData::CollectOwnNames(const TOPCItem* AItem) {
    for (int i = 0; i < AItem->Count(); ++i) {
        const TOPCItem* child = AItem->GetItems(i);
        if (child->TargetMode() != otmInternal) continue;
        std::string name = Folded(child->AbsoluteTarget());
        if (FWrittenNames.count(name) || FClaimed.count(child)) continue;
        FOwnNames.insert(name);
        CollectOwnNames(child);
    }
}

// The relationship from the parent (or the one claimed before), then, for the first
// relationship that reaches the part in this save, its bytes and the parts kept below it. A
// part the writer made itself is left alone.
void TXc12FileData::WriteKept(TOPCItem* AParent, TXLSSavedFileData& APart) {
    if (APart.Link) {
        AParent->AddLink(APart.Id, APart.Type, APart.Target, APart.External);
        return;
    }
    TOPCItem* part = APart.Written;
    APart.Written = nullptr;
    if (!part) {
        std::string name = Folded(XMLExpandPath(
            AParent->IsRoot() ? APart.Target : AParent->AbsolutePath() + "/" + APart.Target));
        if (FOwnNames.count(name)) return;
        part = CreatePart(*FOPC, AParent, APart.Type, APart.Target, APart.Content, APart.Id);
    }
    if (part->State() != opcsWrite || !FWrittenNames.insert(Folded(part->AbsoluteTarget())).second)
        return;
    APart.Data->SetPosition(0);
    FOPC->ItemWrite(part, *APart.Data);
    FOPC->ItemClose(part);
    if (APart.Childs)
        for (int32_t i = 0; i < APart.Childs->Count(); ++i)
            WriteKept(part, APart.Childs->Items(i));
}

void TXc12FileData::WriteUnusedDataSheet(int32_t ASheetIndex, TOPCItem* ASheetPart) {
    const TXLSSavedFileDataSheet* sheet = SavedSheet(ASheetIndex);
    if (!sheet || !ASheetPart) return;
    for (const TXLSSavedFileDataList* list : {&sheet->SheetData, &sheet->TableData})
        for (int32_t i = 0; i < list->Count(); ++i)
            WriteKept(ASheetPart, list->Items(i));
}

void TXc12FileData::WriteUnusedData() {
    for (int32_t i = 0; i < FSavedRoot.Count(); ++i)
        if (!StartsWith(FSavedRoot.Items(i).Target, "../theme/themeOverride"))
            WriteKept(FOPC->Root(), FSavedRoot.Items(i));
    if (TOPCItem* wb = FOPC->Workbook())
        for (int32_t i = 0; i < FSavedWorkbook.Count(); ++i)
            WriteKept(wb, FSavedWorkbook.Items(i));
}

void TXc12FileData::CommitSaveToStream() {
    CollectOwnNames(FOPC->Root());
    WriteUnusedData();
    if (!FSavedWorkbook.FindByType(RType("theme")) && FOPC->Workbook()) {
        rtl::TMemoryStream theme{std::string(DefaultTheme())};
        FOPC->AddTheme(theme, 1);
    }
    FClaimed.clear();
    FOPC->Close();
}

} // namespace xls
