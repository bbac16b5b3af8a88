// The node tree of the XML document model: lists, nodes, look-ups and the document object.
#include "platform/xml/XmlDoc.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Never returns, so callers index the array right after their check.
[[noreturn]] void RangeError(int AIndex) {
    throw EXmlError("List index out of bounds (" + std::to_string(AIndex) + ")");
}

} // namespace

EXmlParseError::EXmlParseError(const std::string& AMessage, std::size_t AOffset, int ALine,
                               int AColumn)
    : EXmlError(AMessage + " (line " + std::to_string(ALine) + ", column " +
                std::to_string(AColumn) + ")"),
      FOffset(AOffset), FLine(ALine), FColumn(AColumn) {}

// ---- TXmlArena ----

namespace {

#ifdef __linux__
constexpr bool kCanMap = true;
#else
constexpr bool kCanMap = false;
#endif
// Compared with the size of all blocks so far, not with the bytes handed out.
constexpr std::size_t kHeapBytes = 2 * 1024 * 1024; // then mapped blocks
constexpr std::size_t kMappedBlockSize = 256 * 1024;

} // namespace

TXmlArena::TBlock TXmlArena::NewBlock(std::size_t ASize, bool AMapped) {
#ifdef __linux__
    if (AMapped) {
        void* memory = mmap(nullptr, ASize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        // mmap reports failure by MAP_FAILED, not by null, so a null test would miss it.
        if (memory == MAP_FAILED) throw std::bad_alloc();
        return {memory, ASize, true};
    }
#endif
    return {::operator new(ASize), ASize, false};
}

// Reached when the current block is too full or when there is none yet. The rest of the old block
// stays unused once a new normal block takes over.
void* TXmlArena::AllocateBlock(std::size_t ABytes, std::size_t AAlign) {
    // With normal blocks only, 32 of 64 KiB reach the 2 MiB limit, and the 33rd is the first
    // mapped one.
    const bool mapped = kCanMap && FTotal >= kHeapBytes;
    const std::size_t blockSize = mapped ? kMappedBlockSize : kBlockSize;
    // The extra AAlign bytes leave room for rounding the start up. A request for 100000 bytes
    // aligned to 8 exceeds a 64 KiB block and gets one of 100008 bytes.
    std::size_t size = std::max(blockSize, ABytes + AAlign);
    // Reserving first means push_back cannot throw once the block exists; otherwise a failure
    // there would leak the block.
    FBlocks.reserve(FBlocks.size() + 1);
    TBlock block = NewBlock(size, mapped);
    FBlocks.push_back(block);
    FTotal += block.Size;
    auto begin = reinterpret_cast<std::uintptr_t>(block.Memory);
    // Rounds up to a multiple of AAlign, which works only for powers of two: address 0x1004 with
    // alignment 8 gives 0x100B and then, with the low bits cleared, 0x1008.
    std::size_t at = (begin + AAlign - 1) & ~(AAlign - 1);
    if (size == blockSize) { // a large request leaves the current block in use
        FNext = at + ABytes;
        FEnd = begin + block.Size;
    }
    return reinterpret_cast<void*>(at);
}

// Runs no destructors: nodes, attributes and texts hold just pointers, sizes and flags. The arena
// can be used again afterwards, since FNext at 0 sends the next Allocate to AllocateBlock and
// FTotal at 0 starts again with heap blocks.
void TXmlArena::Release() {
    for (const TBlock& b : FBlocks) {
#ifdef __linux__
        // The flag has to match how NewBlock got the memory, because neither release call accepts
        // the other's blocks.
        if (b.Mapped) {
            munmap(b.Memory, b.Size);
            continue;
        }
#endif
        ::operator delete(b.Memory);
    }
    FBlocks.clear();
    FTotal = 0;
    FNext = FEnd = 0;
}

std::ostream& operator<<(std::ostream& AStream, const TXmlString& AText) {
    return AStream << AText.View();
}

namespace {

// The array AItems of ACount items with room for one more: the same array when it has room
// (AGrown: its room is the power of two from ACount up, at least 4; else exactly ACount), or a
// copy in one of twice the size (the old one goes with the document).
template <class T> T* Grow(TXmlArena& AArena, T* AItems, uint32_t ACount, bool AGrown) {
    // The room is worked out from the count, as no capacity is stored. A grown array of 5 has room
    // for 8; one of 4 is full and moves to 8. After a deletion the result may be less than the
    // real room but never more, so the worst case is an early copy. An array that was not grown
    // always counts as full.
    const uint32_t room = !AGrown ? ACount : ACount <= 4 ? 4 : std::bit_ceil(ACount);
    if (ACount < room) return AItems;
    // One step further would ask for 2^31 items, more than the lists' 31-bit FCount can hold.
    if (ACount >= (1u << 30)) throw std::bad_alloc();
    T* items = AArena.AllocateArray<T>(std::max<uint32_t>(4, std::bit_ceil(ACount + 1)));
    // An empty list may have a null array, which memcpy must not be given.
    if (ACount) std::memcpy(static_cast<void*>(items), AItems, ACount * sizeof(T));
    return items;
}

} // namespace

// ---- TXmlAttributeList ----

TXmlDoc* TXmlAttributeList::Document() const {
    return Owner()->Document();
}

TXmlAttribute* TXmlAttributeList::Get(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    return FItems + AIndex;
}

void TXmlAttributeList::Grow() {
    // Setting FGrown without a test is right: an array that was not grown is always replaced here
    // by one with power-of-two room.
    FItems = ::Grow(Document()->FArena, FItems, FCount, FGrown);
    FGrown = 1;
}

TXmlAttribute* TXmlAttributeList::Add(std::string_view AName) {
    // Keep can throw, and does so here before the list has changed.
    TXmlString name = Document()->Keep(AName);
    Grow();
    return new (FItems + FCount++) TXmlAttribute(name, {}, atSingle);
}

// Returns the first match under the document's case rule, so a later duplicate cannot be reached
// by name.
TXmlAttribute* TXmlAttributeList::Find(std::string_view AName) const {
    const TXmlDoc* doc = Document();
    for (TXmlAttribute* a : *this) {
        if (doc->IsSame(a->Name, AName)) return a;
    }
    return nullptr;
}

bool TXmlAttributeList::FindDefault(std::string_view AName, bool ADefault) const {
    const TXmlAttribute* a = Find(AName);
    return a ? a->Value() == "1" : ADefault;
}

void TXmlAttributeList::Delete(std::string_view AName) {
    TXmlAttribute* at = Find(AName);
    if (!at) return;
    // Closes the gap: deleting index 1 of 4 moves two attributes down. A pointer to a later
    // attribute then shows its successor. Only the first match goes; a duplicate stays.
    std::memmove(static_cast<void*>(at), at + 1,
                 std::size_t(FItems + FCount - at - 1) * sizeof(TXmlAttribute));
    --FCount;
}

// ---- TXmlNodeList ----

TXmlNode* TXmlNodeList::Get(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    return FItems[AIndex];
}

// Leaves a stale pointer in the slot at APosition, so the caller must fill it at once. With 3
// items and position 1, two pointers move up; at the end none do.
void TXmlNodeList::OpenGap(int APosition) {
    FItems = Grow(Document()->FArena, FItems, FCount, FGrown);
    FGrown = 1;
    std::memmove(FItems + APosition + 1, FItems + APosition,
                 std::size_t(int(FCount) - APosition) * sizeof(TXmlNode*));
    ++FCount;
}

// AValue must hold a node, since its document is read before anything else. A refused node stays
// with AValue and the list is unchanged.
int TXmlNodeList::Add(std::unique_ptr<TXmlNode> AValue) {
    if (AValue->Document() != Document()) throw EXmlError("The node belongs to another document");
    // Giving up ownership before OpenGap loses no memory if that throws, because the node lies in
    // the document's arena.
    TXmlNode* node = AValue.release();
    node->Parent = Owner();
    OpenGap(Count());
    FItems[FCount - 1] = node;
    return Count() - 1;
}

TXmlNode* TXmlNodeList::Add(TXmlNodeType ANodeType) {
    return Add(std::string_view(), ANodeType);
}

TXmlNode* TXmlNodeList::Add(std::string_view AName, TXmlNodeType ANodeType) {
    return Insert(AName, Count(), ANodeType);
}

TXmlNode* TXmlNodeList::Insert(std::string_view AName, int APosition, TXmlNodeType ANodeType) {
    if (APosition < 0 || APosition > Count()) RangeError(APosition);
    TXmlDoc* doc = Document();
    // The node is made before the gap is opened, so running out of memory here leaves the list
    // whole. The name is trimmed, which SetName does not do.
    TXmlNode* node = doc->NewNode(ANodeType, doc->Keep(rtl::TrimView(AName)), Owner());
    OpenGap(APosition);
    FItems[APosition] = node;
    return node;
}

// The node taken out keeps its Parent and its contents, and its memory stays readable until the
// document is cleared.
void TXmlNodeList::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    std::memmove(FItems + AIndex, FItems + AIndex + 1,
                 std::size_t(int(FCount) - AIndex - 1) * sizeof(TXmlNode*));
    --FCount;
}

bool TXmlNodeList::IsSame(std::string_view A, std::string_view B) const {
    return Document()->IsSame(A, B);
}

TXmlNode* TXmlNodeList::Find(std::string_view AName, TXmlNodeTypes ANodeTypes) const {
    for (TXmlNode* n : *this) {
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName)) return n;
    }
    return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::string_view AName, std::string_view AAttrName,
                             TXmlNodeTypes ANodeTypes) const {
    for (TXmlNode* n : *this) {
        // The attribute only has to be present; a bare one without a value counts too.
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName) && n->HasAttribute(AAttrName))
            return n;
    }
    return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::string_view AName, std::string_view AAttrName,
                             std::string_view AAttrValue, TXmlNodeTypes ANodeTypes) const {
    for (TXmlNode* n : *this) {
        if (!ANodeTypes.Matches(n->NodeType) || !IsSame(n->Name, AName)) continue;
        const TXmlAttribute* a = n->AttributeList.Find(AAttrName);
        // The value is compared by the same rule as names, so doCaseInsensitive applies to it as
        // well.
        if (a && IsSame(a->Value(), AAttrValue)) return n;
    }
    return nullptr;
}

std::vector<TXmlNode*> TXmlNodeList::FindNodes(std::string_view AName,
                                               TXmlNodeTypes ANodeTypes) const {
    std::vector<TXmlNode*> result;
    for (TXmlNode* n : *this) {
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName)) result.push_back(n);
    }
    return result;
}

bool TXmlNodeList::TryFindText(std::string_view AName, std::string& AText) const {
    const TXmlNode* n = Find(AName, {ntElement});
    if (!n) return false;
    // An element without text still counts as found and empties AText.
    AText = n->Text;
    return true;
}

TXmlNode* TXmlNodeList::FirstChild() const {
    if (FCount == 0) RangeError(0);
    return FItems[0];
}

// Compares addresses from the front, so each sibling step costs a search; the iterators are
// cheaper for walking a whole list.
int TXmlNodeList::IndexOf(const TXmlNode* ANode) const {
    for (int i = 0; i < Count(); ++i) {
        if (FItems[i] == ANode) return i;
    }
    return -1;
}

TXmlNode* TXmlNodeList::NextSibling(const TXmlNode* ANode) const {
    if (!ANode) return FCount ? FItems[0] : nullptr;
    int i = IndexOf(ANode);
    return i >= 0 && i + 1 < Count() ? FItems[i + 1] : nullptr;
}

TXmlNode* TXmlNodeList::PreviousSibling(const TXmlNode* ANode) const {
    int i = IndexOf(ANode);
    // The one test covers both the first item (0) and a node that is not in the list (-1). Null
    // therefore gives null here, unlike in NextSibling.
    return i > 0 ? FItems[i - 1] : nullptr;
}

// ---- TXmlNode ----

void TXmlNode::Clear() {
    Text = {};
    AttributeList.Clear();
    ChildNodes.Clear();
}

std::string TXmlNode::GetAttr(std::string_view AAttrName) const {
    const TXmlAttribute* a = AttributeList.Find(AAttrName);
    // A missing attribute and a bare one both give an empty string; HasAttribute tells them apart.
    return a ? a->Value().Str() : std::string();
}

TXmlNode* TXmlNode::SetAttribute(std::string_view AAttrName, std::string_view AAttrValue) {
    TXmlAttribute* a = AttributeList.Find(AAttrName);
    if (!a) a = AttributeList.Add(AAttrName);
    TXmlDoc* doc = Document();
    // Without case, Find may return "ID" for "id"; the name then takes the new spelling. Keep does
    // not move the attribute array, so the pointer stays good.
    if (a->Name != AAttrName) a->Name = doc->Keep(AAttrName);
    a->SetValue(doc->Keep(AAttrValue));
    // Add makes a bare attribute; without this the value would not be written.
    a->AttributeType = atValue;
    return this;
}

double TXmlNode::FindDefault(std::string_view AName, double ADefault) const {
    const TXmlNode* n = Find(AName, {ntElement});
    double v;
    // v has no value until the conversion succeeds, and it is read only in that case.
    return n && rtl::TryStrToFloat(rtl::TrimView(n->Text), v) ? v : ADefault;
}

std::string TXmlNode::FindDefault(std::string_view AName, const std::string& ADefault) const {
    const TXmlNode* n = Find(AName, {ntElement});
    return n ? n->Text.Str() : ADefault;
}

TXmlNode* TXmlNode::FindPath(std::string_view APath) const {
    const TXmlNode* node = this;
    while (node && !APath.empty()) {
        std::string_view step = APath;
        std::size_t slash = APath.find('/');
        // A slash at the very front does not separate: "/a" is looked up as one name. "a/b" gives
        // the step "a" and leaves "b"; "a/" ends at a.
        if (slash != std::string_view::npos && slash > 0) {
            step = APath.substr(0, slash);
            APath.remove_prefix(slash + 1);
        } else {
            APath = {};
        }
        node = node->Find(step, {ntElement});
    }
    // The node is still this one only when the path was empty.
    return node == this ? nullptr : const_cast<TXmlNode*>(node);
}

std::string TXmlNode::FindPathTextDef(std::string_view APath) const {
    const TXmlNode* n = FindPath(APath);
    return n ? n->Text.Str() : std::string();
}

TXmlNode* TXmlNode::AddChild(std::string_view AName, TXmlNodeType ANodeType) {
    return ChildNodes.Add(AName, ANodeType);
}

TXmlNode* TXmlNode::InsertChild(std::string_view AName, int APosition, TXmlNodeType ANodeType) {
    return ChildNodes.Insert(AName, APosition, ANodeType);
}

TXmlNode* TXmlNode::SetText(std::string_view AValue) {
    // The old text stays in the arena until the document is cleared, so frequent changes make the
    // document's memory grow.
    Text = Document()->Keep(AValue);
    return this;
}

TXmlNode* TXmlNode::SetName(std::string_view AValue) {
    Name = Document()->Keep(AValue);
    return this;
}

TXmlNode* TXmlNode::SetNodeType(TXmlNodeType AValue) {
    NodeType = AValue;
    return this;
}

TXmlNode* TXmlNode::NextSibling() const {
    // An unattached node has no parent and gives null. The root asks its own children, does not
    // find itself there and gives null too.
    return Parent ? Parent->ChildNodes.NextSibling(this) : nullptr;
}

TXmlNode* TXmlNode::PreviousSibling() const {
    return Parent ? Parent->ChildNodes.PreviousSibling(this) : nullptr;
}

// ---- TXmlDoc ----

TXmlDoc::TXmlDoc() : FRoot(this, ntDocument, {}, nullptr) {
    // Must come before any Parent walk that relies on the root being its own parent.
    FRoot.Parent = &FRoot;
    CreateHeaderNode();
}


TXmlDoc::~TXmlDoc() = default;

// Drops every pointer into the arena before the arena is released. Afterwards there is no
// declaration until CreateHeaderNode or a header setter adds one.
void TXmlDoc::Clear() {
    FDocumentElement = nullptr;
    FHeader = nullptr;
    FRoot.Clear();
    // Clearing the root only sets its counts to 0. A grown array with count 0 still passes as
    // having room for 4, so without these resets the next Add would write into freed memory.
    FRoot.ChildNodes.FItems = nullptr;
    FRoot.ChildNodes.FGrown = 0;
    FRoot.AttributeList.FItems = nullptr;
    FRoot.AttributeList.FGrown = 0;
    FArena.Release(); // every node but the root was in it
}

bool TXmlDoc::IsSame(std::string_view A, std::string_view B) const {
    return Options.Has(doCaseInsensitive) ? rtl::SameText(A, B) : A == B;
}

void TXmlDoc::SetPreserveWhitespace(bool AValue) {
    if (AValue)
        Options.Include(doPreserveWhiteSpace);
    else
        Options.Exclude(doPreserveWhiteSpace);
}

TXmlNode* TXmlDoc::SetDocumentElement(std::unique_ptr<TXmlNode> AValue) {
    TXmlNode* node = AValue.get();
    // Add raises for a node of another document before FDocumentElement changes. A null AValue
    // adds nothing and just leaves the document without a document element.
    if (AValue) ChildNodes().Add(std::move(AValue));
    FDocumentElement = node;
    return FDocumentElement;
}

void TXmlDoc::CreateHeaderNode() {
    if (FHeader) return;
    // Position 0, because an XML declaration is valid only at the very start.
    FHeader = ChildNodes().Insert("xml", 0, ntXmlDecl);
    FHeader->SetAttribute("version", "1.0");
    FHeader->SetAttribute("encoding", "utf-8");
}

std::string TXmlDoc::HeaderAttr(std::string_view AName) const {
    return FHeader ? FHeader->GetAttr(AName) : std::string();
}

void TXmlDoc::SetHeaderAttr(std::string_view AName, std::string_view AValue) {
    // On a cleared document this also brings in the default version and encoding, whichever
    // attribute is being set.
    CreateHeaderNode();
    FHeader->SetAttribute(AName, AValue);
}

std::unique_ptr<TXmlNode> TXmlDoc::CreateNode(std::string_view AName, TXmlNodeType ANodeType) {
    return std::unique_ptr<TXmlNode>(NewNode(ANodeType, Keep(rtl::TrimView(AName)), nullptr));
}

TXmlNode* TXmlDoc::AddChild(std::string_view AName, TXmlNodeType ANodeType) {
    TXmlNode* p = ChildNodes().Add(AName, ANodeType);
    // Later elements and other kinds of node leave the document element as it is.
    if (ANodeType == ntElement && !FDocumentElement) FDocumentElement = p;
    return p;
}

TXmlNode* TXmlDoc::FindChild(std::string_view APath) const {
    if (APath.empty()) return nullptr;
    const TXmlNodeList* list = &ChildNodes();
    TXmlNode* node = nullptr;
    while (true) {
        std::size_t slash = APath.find('/');
        // In the last step slash is npos and substr takes all that is left. Unlike in FindPath,
        // "a/" goes on to look for a child with an empty name.
        node = list->Find(APath.substr(0, slash), {ntElement});
        if (!node || slash == std::string_view::npos) return node;
        APath.remove_prefix(slash + 1);
        list = &node->ChildNodes;
    }
}
