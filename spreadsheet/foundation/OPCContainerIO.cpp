// The OPC container: opening, reading the part tree, item data, and writing the package.
#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/foundation/OPCContainer.h"
#include "spreadsheet/foundation/vrkParseContentType.h"
#include "spreadsheet/foundation/vrkParseOPC.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace {

// The entry name that the packaging standard fixes, brackets included; reading, writing and the
// damage warning share it.
const char* const kContentTypesName = "[Content_Types].xml";

} // namespace

// One relationship as read from a relationship part.
struct TOPCContainer::TRel {
    // Strings exactly as the part gives them: Target is not yet resolved against the source part,
    // which ReadChilds does through the child item, and Text is the element's own content.
    std::string Id, Type, Target, Text;
    bool External = false;
};

// Relationship parts already parsed, by folded entry name: each is parsed once however many
// relationships reach its source part.
struct TOPCContainer::TRelsCache {
    // A std::map keeps its elements in place, so the reference that ParsedRels hands out stays
    // good when further parts are added; only Clear ends it.
    std::map<std::string, std::vector<TRel>> Parsed;
};

TOPCContainer::TOPCContainer()
    : FRoot(std::make_unique<TOPCItem>(this, nullptr)), FRelsCache(std::make_unique<TRelsCache>()) {
    // This type is the mark that IsRoot tests; the parent walks in ReadChilds stop at it.
    FRoot->SetType("__ROOT__");
}

// Defined here because the header only declares TRelsCache and TAtomicFileStream, and a unique_ptr
// needs the complete type to delete what it owns.
TOPCContainer::~TOPCContainer() = default;

void TOPCContainer::Warn(std::string AText) {
    FWarnings.push_back(std::move(AText));
}

// Drops the old archive before the check, so a refused call leaves no archive at all. The limits
// go in before anything is loaded or written, and a later change to ZipLimits reaches only the
// next archive.
void TOPCContainer::NewArchive(bool AUseAlternateZip) {
    FZIP.reset();
    if (!AUseAlternateZip) throw EOPCError("No Zip. OSX.");
    auto zip = std::make_unique<TXLSZipArchiveIntfPlatform>();
    zip->Limits() = ZipLimits;
    FZIP = std::move(zip);
}

void TOPCContainer::Clear() {
    // A write that failed midway is dropped: its stream, which may be gone by now, gets no
    // more bytes, and a temporary file is removed.
    if (FState == opcsWrite) {
        // The archive goes before the file it writes to.
        FZIP.reset();
        FFileOutput.reset();
        FState = opcsClosed;
    }
    // In the read state only the tree, the lists and the counters go; state and archive stay.
    // Settings such as Xmlns, AutoCheckout and the bounds survive in either case.
    FRoot->Clear();
    FContentTypes.Clear();
    FWarnings.clear();
    FLeftOut.clear();
    FItemCount = 0;
    // The cache key is only an entry name, so lists left from one package would be served for
    // parts of the same name in the next.
    FRelsCache->Parsed.clear();
}

// Content types come before the tree, and both need the loaded archive. The state turns to
// opcsRead before loading, so after an error in any of these steps Close is needed before another
// OpenRead.
void TOPCContainer::OpenRead(rtl::TStream& AStream, bool AUseAlternateZip) {
    if (FState != opcsClosed) throw EOPCError("OPC is allready open");
    NewArchive(AUseAlternateZip);
    Clear();
    FState = opcsRead;
    FZIP->LoadFromStream(AStream);
    ReadContentTypes();
    ReadChilds(FRoot.get());
}

void TOPCContainer::ReadContentTypes() {
    // Opened outside the try: a package without this entry fails the read, while one whose XML is
    // bad only gets a warning and goes on with whatever entries doc holds.
    std::unique_ptr<rtl::TStream> stream = FZIP->OpenStream(kContentTypesName);
    TVRKDocContentType doc;
    try {
        doc.LoadFromStream(*stream);
    } catch (const rtl::Exception& e) {
        Warn(std::string(kContentTypesName) + " is damaged: " + e.what());
    }
    TCT_Types& types = doc.GetTypes();
    for (int i = 0; i < types.FDefaultVrkList.Count(); ++i) {
        const TCT_Default* d = types.FDefaultVrkList.GetItems(i);
        // Passing true lets the package's type replace a built-in default for the same extension.
        // Overrides have no such switch: of two for one part name, the first stays.
        FContentTypes.AddDefault(d->FExtension, d->FContentType, true);
    }
    for (int i = 0; i < types.FOverrideVrkList.Count(); ++i) {
        const TCT_Override* o = types.FOverrideVrkList.GetItems(i);
        FContentTypes.AddOverride(o->FPartName, o->FContentType);
    }
}

// try_emplace adds an empty list under the folded name or finds the one there. A damaged part
// therefore warns once, and its list, with whatever was parsed before the error, serves later
// visits too.
const std::vector<TOPCContainer::TRel>& TOPCContainer::ParsedRels(const std::string& ARelsName) {
    auto [it, fresh] = FRelsCache->Parsed.try_emplace(ZipFoldName(ARelsName));
    if (!fresh) return it->second;
    TVRKDocOPC doc;
    try {
        doc.LoadFromStream(*FZIP->OpenStream(ARelsName));
    } catch (const rtl::Exception& e) {
        Warn("Relationship part " + ARelsName + " is damaged: " + e.what());
    }
    TCT_RelationshipVrkList& list = doc.GetRelationships().FRelationshipVrkList;
    for (int i = 0; i < list.Count(); ++i) {
        const TCT_Relationship* r = list.GetItems(i);
        it->second.push_back(
            {r->FId, r->FType, r->FTarget, r->FContent, r->FTargetMode == sttmExternal});
    }
    return it->second;
}

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool EndsWith(const std::string& AText, std::string_view ATail) {
    return AText.size() >= ATail.size() &&
           AText.compare(AText.size() - ATail.size(), ATail.size(), ATail) == 0;
}

// The workbook and its own parts, which hold or shape its cells: never left out by a bound.
bool OwnPart(const std::string& AType) {
    for (std::string_view tail : {"/officeDocument", "/worksheet", "/chartsheet", "/dialogsheet",
                                  "/sharedStrings", "/styles", "/theme"})
        if (EndsWith(AType, tail)) return true;
    return false;
}

} // namespace

// Level by level: every relationship of a part becomes a child, and the children's own
// relationships are read after all parts of the level above. A list keeps at most MaxListItems
// relationships. A part reached by several relationships has its list read again below each;
// those repeated items (a chain of parts each linking twice to the next doubles them at every
// level) are at most MaxRepeatedItems in all. The workbook and its own parts (sheets, shared
// strings, styles, theme) are taken from the whole list, wherever they stand in it, and count
// against no bound; more of them than a list may hold fails the read. What a bound leaves out
// is a warning (in Warnings and LeftOut), one per list.
void TOPCContainer::ReadChilds(TOPCItem* AItem) {
    // First in, first out gives the level order: a part is normally expanded first at its shortest
    // distance from the root, and deeper visits are the repeats. It also keeps the call stack flat
    // however deep the package goes.
    std::deque<TOPCItem*> queue{AItem};
    std::set<std::string> expanded;
    while (!queue.empty()) {
        TOPCItem* item = queue.front();
        queue.pop_front();
        std::string rels = item->RelsName();
        // Most likely a leaf: without a relationship part the item has no children to read.
        if (FZIP->Find(rels) < 0) continue;
        // True when this relationship part was already expanded below another parent. Names are
        // folded, so spellings that differ only in case count as one part.
        const bool again = !expanded.insert(ZipFoldName(rels)).second;
        std::string source = item->IsRoot() ? "the package" : item->AbsoluteTarget();
        // Counts the item and its ancestors below the root: 0 for the root itself, 1 for a part
        // the package names directly.
        int depth = 0;
        for (TOPCItem* p = item; p && !p->IsRoot(); p = p->Parent())
            ++depth;
        const std::vector<TRel>& list = ParsedRels(rels);
        int64_t kept = 0, own = 0, leftOut = 0;
        std::string bound;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const TRel& r = list[k];
            const bool ownPart = OwnPart(r.Type);
            std::string over;
            // Own parts have a separate counter, so their place in the list is irrelevant. With
            // MaxListItems 3 and five images before one sheet, images four and five are left out
            // and the sheet is still kept; a fourth own part would throw.
            if (ownPart ? ++own > MaxListItems : kept >= MaxListItems)
                over = "More than " + std::to_string(MaxListItems) + " relationships in one list";
            else if (again && FItemCount >= MaxRepeatedItems)
                over = "More than " + std::to_string(MaxRepeatedItems) +
                       " relationships of parts reached more than once";
            if (!over.empty()) {
                if (ownPart)
                    throw EOPCError(over + ": part " + r.Target + " of " + source +
                                    " would be left out");
                // The first bound hit words the list's single warning; later ones only add to the
                // count.
                if (bound.empty()) bound = std::move(over);
                ++leftOut;
                continue;
            }
            // Counted before the checks below, so a repeated Id or a target outside the package
            // still uses up a place.
            if (!ownPart) ++kept;
            if (item->Find(r.Id)) {
                Warn("Relationship " + r.Id + " of " + source + " is given twice");
                continue;
            }
            TOPCItem* child = item->AddRead(r.Id);
            // Counts over the whole package, not per list, and only Clear sets it back to 0.
            if (again) ++FItemCount;
            child->SetTargetMode(r.External ? otmExternal : otmInternal);
            child->SetType(r.Type);
            child->SetTarget(r.Target);
            child->SetText(r.Text);
            // An outside target names no entry, so it has no path to check and nothing to expand.
            if (r.External) continue;
            if (!child->InsidePackage()) {
                Warn("Relationship " + r.Id + " of " + source +
                     " points outside the package: " + r.Target);
                // Removes the last child, so it must run before another is added. The child
                // pointer is dead afterwards, which is why the loop moves on at once.
                item->DropLast();
                continue;
            }
            std::string part = ZipFoldName(child->AbsoluteTarget());
            bool cycle = false;
            // Walks from the item itself up to the root, so a part linking to itself is caught
            // too. For sheet1 -> drawing1 -> sheet1, the second sheet1 stays in the tree as a
            // child but is not queued, which ends the loop.
            for (TOPCItem* p = item; p && !p->IsRoot() && !cycle; p = p->Parent())
                cycle = ZipFoldName(p->AbsoluteTarget()) == part;
            if (cycle) {
                Warn("Relationship " + r.Id + " of " + source + " leads back to " +
                     child->AbsoluteTarget());
                continue;
            }
            // An item at depth 64 still gets its children, at depth 65, but they are not expanded.
            if (depth >= kMaxDepth) {
                Warn("Relationships nested deeper than " + std::to_string(kMaxDepth));
                continue;
            }
            queue.push_back(child);
        }
        if (leftOut > 0) {
            std::string text = bound + ": " + std::to_string(leftOut) + " relationship" +
                               (leftOut == 1 ? "" : "s") + " of " + source + " left out";
            Warn(text);
            FLeftOut.push_back(std::move(text));
        }
    }
}

void TOPCContainer::OpenWrite(rtl::TStream& AStream, bool AUseAlternateZip) {
    NewArchive(AUseAlternateZip);
    FState = opcsWrite;
    FZIP->SaveToStream(AStream);
}

// The file stream is a member because the archive writes to it until Close commits it or Clear
// drops it.
void TOPCContainer::OpenWriteFile(const std::string& AFilename) {
    FFileOutput = std::make_unique<rtl::TAtomicFileStream>(AFilename);
    OpenWrite(*FFileOutput);
}

// After a read only the state changes; tree and archive stay. After a write the parts must be
// finished, since content types and relationships are gathered while they are created. Commit
// comes last, once the archive is complete: an error before it leaves the local file object to be
// destroyed uncommitted.
void TOPCContainer::Close() {
    if (FState != opcsWrite) {
        FState = opcsClosed;
        return;
    }
    FState = opcsClosed;
    std::unique_ptr<rtl::TAtomicFileStream> file = std::move(FFileOutput);
    WriteContentTypes();
    WriteRels(FRoot.get());
    FZIP->Close();
    if (file) file->Commit();
}

void TOPCContainer::WriteContentTypes() {
    TVRKDocContentType doc;
    doc.Root().FRootAttributes.AddNameValue("xmlns", opc::kNsContentTypes);
    TCT_Types& types = doc.GetTypes();
    // Defaults in the first pass, overrides in the second, each in the order they were added.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < FContentTypes.Count(); ++i) {
            const TOPC_ContentType& ct = FContentTypes.GetItems(i);
            if (ct.IsDefault() != (pass == 0)) continue;
            if (ct.IsDefault()) {
                TCT_Default* d = types.FDefaultVrkList.Add();
                d->FExtension = ct.Extension;
                d->FContentType = ct.ContentType;
            } else {
                TCT_Override* o = types.FOverrideVrkList.Add();
                o->FPartName = ct.PartName;
                o->FContentType = ct.ContentType;
            }
        }
    rtl::TMemoryStream stream;
    doc.SaveToStream(stream);
    FZIP->Write(kContentTypesName, stream);
}

// Writes the item's list, then goes down into its internal children. A part without children gets
// no relationship part, and external children have no entry that could own one.
void TOPCContainer::WriteRels(TOPCItem* AItem) {
    if (AItem->Count() == 0) return;
    TVRKDocOPC doc;
    if (!Xmlns.empty()) doc.Root().FRootAttributes.AddNameValue("xmlns", Xmlns);
    for (int i = 0; i < AItem->Count(); ++i) {
        TOPCItem* child = AItem->GetItems(i);
        TCT_Relationship* r = doc.GetRelationships().FRelationshipVrkList.Add();
        r->FId = child->GetId();
        r->FType = child->Type_();
        r->FTarget = child->GetTarget();
        if (child->TargetMode() == otmExternal) r->FTargetMode = sttmExternal;
    }
    rtl::TMemoryStream stream;
    doc.SaveToStream(stream);
    FZIP->Write(AItem->RelsName(), stream);
    for (int i = 0; i < AItem->Count(); ++i)
        if (AItem->GetItems(i)->TargetMode() == otmInternal) WriteRels(AItem->GetItems(i));
}

std::unique_ptr<rtl::TStream> TOPCContainer::ReadContentType() {
    if (!FZIP || FZIP->Find(kContentTypesName) < 0) return nullptr;
    return FZIP->OpenStream(kContentTypesName);
}

TOPCItem* TOPCContainer::ItemCreate(TOPCItem* AOwner, std::string_view AType,
                                    std::string_view ATarget, std::string_view AContentType) {
    TOPCItem* item = AOwner->AddNew(AType, ATarget);
    // AddNew may return an existing child with the same target, whose state can be something else;
    // ItemWrite and ItemCreateStream refuse anything but opcsWrite.
    item->SetState(opcsWrite);
    // Without a content type the part relies on the default of its extension. Creating the same
    // part again with another type keeps the first override.
    if (!AContentType.empty())
        FContentTypes.AddOverride("/" + item->AbsoluteTarget(), AContentType);
    return item;
}

TOPCItem* TOPCContainer::ItemCreateExternal(TOPCItem* AOwner, std::string_view AType,
                                            std::string_view ATarget) {
    TOPCItem* item = AOwner->AddNewExternal(AType, ATarget);
    item->SetState(opcsWrite);
    return item;
}

// Null when no child has the type; several of them throw, so kinds that may repeat need the
// overload with an Id.
TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::string_view AType) {
    TOPCItem* item = AOwner->FindByType(AType);
    if (item) item->SetState(opcsRead);
    return item;
}

// An unknown Id gives null, but a known Id of another type throws: asking for a theme under the Id
// of a styles part is an error, not an absence.
TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::string_view AType,
                                      std::string_view AId) {
    TOPCItem* item = AOwner->Find(AId);
    if (!item) return nullptr;
    if (item->Type_() != AType)
        throw EOPCError("OPC Item is not of excpected type \"" + std::string(AType) + "\"");
    item->SetState(opcsRead);
    return item;
}

std::unique_ptr<rtl::TStream> TOPCContainer::ItemOpenStream(TOPCItem* AItem) {
    std::unique_ptr<rtl::TStream> stream = FZIP->OpenStream(AItem->AbsoluteTarget());
    // Marked only after the open succeeded, so a part that could not be opened still counts as
    // unread for CollectUnchecked.
    if (AutoCheckout) AItem->Checkout();
    return stream;
}

void TOPCContainer::ItemWrite(TOPCItem* AItem, rtl::TStream& AStream) {
    if (AItem->State() != opcsWrite) throw EOPCError("OPC Item is not opened for writing.");
    FZIP->Write(AItem->AbsolutePath(), AItem->Name(), AStream);
}

std::unique_ptr<rtl::TStream> TOPCContainer::ItemCreateStream(TOPCItem* AItem) {
    if (AItem->State() != opcsWrite) throw EOPCError("OPC Item is not opened for writing.");
    return FZIP->CreateStream(AItem->AbsolutePath(), AItem->Name());
}

void TOPCContainer::ItemCloseStream(TOPCItem*, std::unique_ptr<rtl::TStream> AStream) {
    FZIP->CloseStream(std::move(AStream));
}

// Closing an item twice throws, since the first call leaves it opcsClosed.
void TOPCContainer::ItemClose(TOPCItem* AItem) {
    if (AItem->State() != opcsRead && AItem->State() != opcsWrite)
        throw EOPCError("Close on not open OPC Item.");
    AItem->Close();
}

// Parents come before their children, and children are visited even below a checked-out item.
// Links are collected as well; SaveUnchecked skips them itself.
void TOPCContainer::CollectFrom(TOPCItem* AItem, TOPCItemList& AList) {
    for (int i = 0; i < AItem->Count(); ++i) {
        TOPCItem* child = AItem->GetItems(i);
        if (!child->CheckedOut() && !child->Name().empty()) AList.push_back(child);
        CollectFrom(child, AList);
    }
}

void TOPCContainer::CollectUnchecked(TOPCItemList& AList) {
    CollectFrom(FRoot.get(), AList);
}

// Needs the archive that was read, so it must run before OpenWrite replaces it. AList is appended
// to, not emptied, so items already in it are processed too.
void TOPCContainer::SaveUnchecked(TOPCItemList& AList) {
    CollectUnchecked(AList);
    const std::string worksheet = opc::RType("worksheet");
    for (TOPCItem* item : AList) {
        if (item->IsLink() || item->Type_() == worksheet) continue;
        std::string name = item->AbsoluteTarget();
        try {
            std::unique_ptr<rtl::TStream> stream = FZIP->OpenStream(name);
            auto data = std::make_unique<rtl::TMemoryStream>();
            data->CopyFrom(*stream, 0);
            // Rewound so that whoever writes the part again starts at its first byte.
            data->SetPosition(0);
            // Reached only after the whole copy succeeded, so a part that fails midway gets a
            // warning and no partial data.
            item->SetData(std::move(data));
            item->SetContent(FContentTypes.TypeOf(name));
        } catch (const rtl::Exception& e) {
            Warn("Part " + name + " cannot be kept: " + e.what());
        }
    }
}
