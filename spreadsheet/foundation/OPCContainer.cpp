// The OPC content types, paths and part tree.
#include "spreadsheet/foundation/OPCContainer.h"

#include "platform/rtl/Utf8.h"

namespace {

// Takes at most one slash off each end, so "//a/" becomes "/a". The second emptiness test matters
// for "/", which the first step has already emptied.
std::string_view TrimSlashes(std::string_view s) {
    if (!s.empty() && s.front() == '/') s.remove_prefix(1);
    if (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

// A dot counts only after the last slash: "/a.b/c" has no extension, while "/_rels/.rels" gives
// "rels". The result carries no dot and keeps its case, so callers fold it themselves.
std::string ExtensionOf(std::string_view AName) {
    std::size_t slash = AName.rfind('/');
    std::size_t dot = AName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(AName.substr(dot + 1));
}

} // namespace

// --- content types -------------------------------------------------------------------------

void TOPC_ContentTypes::SetDefault() {
    // The four maps hold positions in FItems, so they are emptied together with it; a leftover
    // entry would point at the wrong item or past the end.
    FItems.clear();
    FDefaults.clear();
    FOverrides.clear();
    FDefaultsFolded.clear();
    FOverridesFolded.clear();
    struct TBuiltIn {
        const char* ext;
        const char* type;
        bool xlsx, other;
    };
    static const TBuiltIn kDefaults[] = {
        {"bin", "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings", true,
         false},
        {"rels", "application/vnd.openxmlformats-package.relationships+xml", true, true},
        {"xml", "application/xml", true, true},
        {"vml", "application/vnd.openxmlformats-officedocument.vmlDrawing", true, false},
        {"jpeg", "image/jpeg", true, true},
        {"png", "image/png", true, true},
        {"gif", "image/gif", true, true},
        {"bmp", "image/bmp", false, true},
        {"wmf", "image/x-wmf", true, true},
        {"emf", "image/x-emf", true, true},
    };
    // XLSXMode picks which flag column decides: when it is set, "bin" and "vml" are registered and
    // "bmp" is not; otherwise it is the other way round.
    for (const TBuiltIn& d : kDefaults)
        if (XLSXMode ? d.xlsx : d.other) AddDefault(d.ext, d.type);
}

namespace {

int IndexOf(const std::unordered_map<std::string, int>& AMap, const std::string& AKey) {
    const auto it = AMap.find(AKey);
    return it == AMap.end() ? -1 : it->second;
}

} // namespace

// Matches the extension exactly as it was stored, case included; TypeOf is the lookup that folds
// case. The result is a position in FItems, or -1.
int TOPC_ContentTypes::FindDefault(std::string_view AExtension) const {
    return IndexOf(FDefaults, std::string(AExtension));
}

int TOPC_ContentTypes::FindOverride(std::string_view APartName) const {
    return IndexOf(FOverrides, std::string(APartName));
}

// Indexes the item under the position it is about to take, so the size is read before the push.
// try_emplace keeps the first holder of a key: if "png" and "PNG" are both added, each has its own
// exact entry but the folded key stays with the earlier one.
void TOPC_ContentTypes::Append(std::unique_ptr<TOPC_ContentType> AItem) {
    const int at = static_cast<int>(FItems.size());
    if (AItem->IsDefault()) {
        FDefaults.try_emplace(AItem->Extension, at);
        FDefaultsFolded.try_emplace(rtl::LowerCase(AItem->Extension), at);
    } else {
        FOverrides.try_emplace(AItem->PartName, at);
        FOverridesFolded.try_emplace(rtl::LowerCase(AItem->PartName), at);
    }
    FItems.push_back(std::move(AItem));
}

// An extension already present keeps its type unless AReplace is set. Replacing edits the item in
// place, which leaves its position and both indexes valid.
void TOPC_ContentTypes::AddDefault(std::string_view AExtension, std::string_view AContentType,
                                   bool AReplace) {
    int at = FindDefault(AExtension);
    if (at >= 0) {
        if (AReplace) FItems[at]->ContentType = std::string(AContentType);
        return;
    }
    Append(
        std::make_unique<TOPC_ContentType>(std::string(AContentType), std::string(AExtension), ""));
}

// The leading slash is added before the duplicate check, so "xl/a.xml" and "/xl/a.xml" are one
// override. The first type given for a part stays; later calls change nothing.
void TOPC_ContentTypes::AddOverride(std::string_view APartName, std::string_view AContentType) {
    std::string name(APartName);
    if (!name.empty() && name.front() != '/') name.insert(0, "/");
    if (FindOverride(name) >= 0) return;
    Append(std::make_unique<TOPC_ContentType>(std::string(AContentType), "", name));
}

// An override for the exact part wins over the default for its extension, both compared without
// regard to case. The name may come with or without its leading slash; the result is empty when
// neither index knows the part.
std::string TOPC_ContentTypes::TypeOf(std::string_view AAbsoluteName) const {
    std::string part = "/" + std::string(TrimSlashes(AAbsoluteName));
    int at = IndexOf(FOverridesFolded, rtl::LowerCase(part));
    if (at < 0) at = IndexOf(FDefaultsFolded, rtl::LowerCase(ExtensionOf(part)));
    return at < 0 ? std::string() : FItems[at]->ContentType;
}

// --- paths ---------------------------------------------------------------------------------

std::string XMLExpandPath(std::string_view APath, bool* AOutside) {
    std::vector<std::string_view> segments;
    bool outside = false;
    std::size_t start = 0;
    while (start <= APath.size()) {
        std::size_t end = APath.find('/', start);
        if (end == std::string_view::npos) end = APath.size();
        std::string_view seg = APath.substr(start, end - start);
        if (seg == "..") {
            if (segments.empty())
                outside = true;
            else
                segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (std::string_view seg : segments) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    if (AOutside) *AOutside = outside;
    return out;
}

// --- items ---------------------------------------------------------------------------------

TOPCItem::TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent)
    : FOwner(AOwner), FParent(AParent), FIndex(AParent ? AParent->Count() : -1) {}

std::string TOPCItem::GetId() const {
    return FParent ? FParent->FChilds[FIndex].Id : std::string();
}

std::string TOPCItem::GetTarget() const {
    return FPath.empty() ? FName : FPath + "/" + FName;
}

// An external target is kept whole in FName, since its slashes are not package folders. An
// internal one is split at its last slash: "worksheets/sheet1.xml" becomes path "worksheets" and
// name "sheet1.xml". The old target is taken first because the parent needs it to move its index
// entry.
void TOPCItem::SetTarget(std::string_view ATarget) {
    const std::string old = GetTarget();
    if (FTargetMode == otmExternal) {
        FName = std::string(ATarget);
    } else if (std::size_t slash = ATarget.rfind('/'); slash == std::string_view::npos) {
        FPath.clear();
        FName = std::string(ATarget);
    } else {
        FPath = std::string(ATarget.substr(0, slash));
        FName = std::string(ATarget.substr(slash + 1));
    }
    if (FParent) FParent->TargetChanged(*this, old);
}

// Keeps FTargetIndex leading from each target to the first child that has it, so FindByTarget
// needs no scan when several children share one.
void TOPCItem::TargetChanged(const TOPCItem& AChild, const std::string& AOld) {
    const std::string target = AChild.GetTarget();
    if (target == AOld) {
        FTargetIndex.try_emplace(target, AChild.FIndex);
        return;
    }
    // The old target now leads to the next child that has it, if any (a rare rename).
    if (auto it = FTargetIndex.find(AOld);
        it != FTargetIndex.end() && it->second == AChild.FIndex) {
        FTargetIndex.erase(it);
        for (std::size_t i = static_cast<std::size_t>(AChild.FIndex) + 1; i < FChilds.size(); ++i)
            if (FChilds[i].Item->GetTarget() == AOld) {
                FTargetIndex.emplace(AOld, static_cast<int>(i));
                break;
            }
    }
    // When another child already has the new target, the lower index takes the entry.
    auto [it, fresh] = FTargetIndex.try_emplace(target, AChild.FIndex);
    if (!fresh && it->second > AChild.FIndex) it->second = AChild.FIndex;
}

// Ids are compared without regard to case; if several children were read with the same Id, the
// first one is found. The step counter is relaxed because it orders no other data.
TOPCItem* TOPCItem::Find(std::string_view AId) const {
    FLookupSteps.fetch_add(1, std::memory_order_relaxed);
    const auto it = FIdIndex.find(rtl::LowerCase(AId));
    return it == FIdIndex.end() ? nullptr : FChilds[it->second].Item.get();
}

std::string TOPCItem::FindTarget(std::string_view AId) const {
    TOPCItem* item = Find(AId);
    return item ? item->GetTarget() : std::string();
}

// Compares the target text as stored, without resolving it: "../media/a.png" and "/xl/media/a.png"
// are different keys even if they lead to the same part.
TOPCItem* TOPCItem::FindByTarget(std::string_view ATarget) const {
    FLookupSteps.fetch_add(1, std::memory_order_relaxed);
    const auto it = FTargetIndex.find(std::string(ATarget));
    return it == FTargetIndex.end() ? nullptr : FChilds[it->second].Item.get();
}

// With AClearList false the matches are appended, and the answer is then true for a list that
// already held items, even if this call found none.
bool TOPCItem::FindByType(std::string_view AType, TOPCItemList& AList, bool AClearList) const {
    if (AClearList) AList.clear();
    FLookupSteps.fetch_add(FChilds.size(), std::memory_order_relaxed);
    for (const TChild& c : FChilds)
        if (c.Item->FType == AType) AList.push_back(c.Item.get());
    return !AList.empty();
}

// For types that may occur once at most: null when there is none, an exception when there are
// several.
TOPCItem* TOPCItem::FindByType(std::string_view AType) const {
    TOPCItemList list;
    FindByType(AType, list, true);
    if (list.size() > 1)
        throw EOPCError("OPC: only one item of type " + std::string(AType) + " excpected");
    return list.empty() ? nullptr : list.front();
}

// The position is taken and the Id folded before the push, which moves AId away. emplace leaves a
// repeated Id with its first holder. The new child is not in the target index until its SetTarget
// runs.
TOPCItem* TOPCItem::AddChild(std::string AId) {
    FIdIndex.emplace(rtl::LowerCase(AId), static_cast<int>(FChilds.size()));
    FChilds.push_back({std::move(AId), std::make_unique<TOPCItem>(FOwner, this)});
    return FChilds.back().Item.get();
}

TOPCItem* TOPCItem::AddRead(std::string_view AId) {
    return AddChild(std::string(AId));
}

namespace {

// "rId" + the count plus one, moved on while an Id read from the package holds it.
std::string NewId(const TOPCItem& AParent) {
    // With children rId1 and rId3 the count is 2, so rId3 is tried, found taken, and rId4
    // returned.
    for (int n = AParent.Count() + 1;; ++n) {
        std::string id = "rId" + std::to_string(n);
        if (!AParent.Find(id)) return id;
    }
}

} // namespace

// A child with the same target text is returned as it is, whatever its type, so the caller may get
// an item whose type differs from AType.
TOPCItem* TOPCItem::AddNew(std::string_view AType, std::string_view ATarget) {
    if (TOPCItem* existing = FindByTarget(ATarget)) return existing;
    TOPCItem* child = AddChild(NewId(*this));
    child->FType = std::string(AType);
    child->SetTarget(ATarget);
    child->FState = opcsWrite;
    return child;
}

TOPCItem* TOPCItem::AddNewWithId(std::string_view AId, std::string_view AType,
                                 std::string_view ATarget, bool AExternal) {
    // Null tells the caller that the Id is empty or taken, case ignored; nothing has been added
    // then.
    if (AId.empty() || Find(AId)) return nullptr;
    TOPCItem* child = AddChild(std::string(AId));
    // The mode has to be set before SetTarget, which decides by it whether to split the target.
    if (AExternal) child->FTargetMode = otmExternal;
    child->FType = std::string(AType);
    child->SetTarget(ATarget);
    child->FState = opcsWrite;
    return child;
}

// The child may end up with another Id than AId, so callers should read it back from the returned
// item.
TOPCItem* TOPCItem::AddLink(std::string_view AId, std::string_view AType, std::string_view ATarget,
                            bool AExternal) {
    if (TOPCItem* link = AddNewWithId(AId, AType, ATarget, AExternal)) return link;
    TOPCItem* link = AddNewExternal(AType, ATarget); // AId is taken (or none): a new one
    if (!AExternal) link->SetTargetMode(otmInternal);
    return link;
}

// Unlike AddNew this does not look for an existing target, so adding the same one twice gives two
// children with separate Ids.
TOPCItem* TOPCItem::AddNewExternal(std::string_view AType, std::string_view ATarget) {
    TOPCItem* child = AddChild(NewId(*this));
    child->FTargetMode = otmExternal;
    child->FType = std::string(AType);
    child->SetTarget(ATarget);
    child->FState = opcsWrite;
    return child;
}

// Targets are relative to the folder of the parent part, so the climb puts each ancestor's path in
// front. For "../media/a.png" under "worksheets/s.xml" under "xl/w.xml" the text grows to
// "xl/worksheets/../media/a.png" and expands to "xl/media/a.png". An item without a name ends the
// climb, and a path starting with a slash needs no ancestors.
std::string TOPCItem::ResolvedTarget(bool& AOutside) const {
    if (!FPath.empty() && FPath.front() == '/')
        return XMLExpandPath(FPath.substr(1) + "/" + FName, &AOutside);
    std::string text(TrimSlashes(FName));
    for (const TOPCItem* it = this; it && !it->FName.empty(); it = it->FParent) {
        if (it->FPath.empty()) continue;
        text = std::string(TrimSlashes(it->FPath)) + "/" + text;
        if (it->FPath.front() == '/') break; // an absolute ancestor ends the climb
    }
    return XMLExpandPath(text, &AOutside);
}

std::string TOPCItem::AbsoluteTarget() const {
    bool outside = false;
    return ResolvedTarget(outside);
}

// False for a target that climbs above the package root at some point, even if the remaining path
// looks valid, and for one that resolves to nothing.
bool TOPCItem::InsidePackage() const {
    bool outside = false;
    return !ResolvedTarget(outside).empty() && !outside;
}

std::string TOPCItem::AbsolutePath() const {
    std::string target = AbsoluteTarget();
    std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An item without path and name gives
// "/_rels/.rels", from which the leading slash is cut.
std::string TOPCItem::RelsName() const {
    std::string name = AbsolutePath() + "/_rels/" + FName + ".rels";
    if (name.size() > 1 && name.front() == '/') name.erase(0, 1);
    return name;
}

void TOPCItem::CheckoutAll() {
    FCheckedOut = true;
    for (TChild& c : FChilds)
        c.Item->CheckoutAll();
}

// Destroys the whole subtree, so pointers to any descendant become invalid. The item's own name,
// path and place in its parent remain.
void TOPCItem::Clear() {
    FData.reset();
    FChilds.clear();
    FIdIndex.clear();
    FTargetIndex.clear();
}

// Needs at least one child. Both index entries are looked up before the pop, while the Id and
// target can still be read, and erased only if they lead to this child; an earlier child with the
// same Id or target keeps its entry.
void TOPCItem::DropLast() {
    const int last = static_cast<int>(FChilds.size()) - 1;
    const auto it = FIdIndex.find(rtl::LowerCase(FChilds.back().Id));
    if (it != FIdIndex.end() && it->second == last) FIdIndex.erase(it);
    const auto t = FTargetIndex.find(FChilds.back().Item->GetTarget());
    if (t != FTargetIndex.end() && t->second == last) FTargetIndex.erase(t);
    FChilds.pop_back();
}
