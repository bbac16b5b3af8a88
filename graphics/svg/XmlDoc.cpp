// The node tree of the XML document model: lists, nodes, look-ups and the document object.
#include "graphics/svg/XmlDoc.h"

#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>

namespace {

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

void* TXmlArena::AllocateBlock(std::size_t ABytes, std::size_t AAlign) {
    // The extra AAlign bytes leave room to round the start address up and still fit ABytes behind
    // it.
    std::size_t size = std::max(kBlockSize, ABytes + AAlign);
    FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    auto begin = reinterpret_cast<std::uintptr_t>(FBlocks.back().get());
    // Rounds up to the next multiple of AAlign, which must be a power of two for the mask to work:
    // 0x1003 with alignment 8 gives 0x100A & ~7 = 0x1008.
    std::size_t at = (begin + AAlign - 1) & ~(AAlign - 1);
    if (size == kBlockSize) { // a large request leaves the current block in use
        FNext = at + ABytes;
        FEnd = begin + size;
    }
    return reinterpret_cast<void*>(at);
}

void TXmlArena::Release() {
    FBlocks.clear();
    // Both ends go to zero because the old range pointed into a block that has just been freed.
    FNext = FEnd = 0;
}

// ---- TXmlAttribute / TXmlAttributeList ----

void TXmlAttribute::SetValue(std::string AValue) {
    FValue = std::move(AValue);
    // Marks the attribute as having a value. A bare attribute in parsed text gets no call to
    // SetValue and so keeps its initial type.
    AttributeType = atValue;
}

TXmlAttribute* TXmlAttributeList::Get(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    return FItems[AIndex].get();
}

// Appends without looking for an equal name, so duplicates can exist and Find then returns the
// earliest. The items are held by pointer, so the result stays valid when the list grows.
TXmlAttribute* TXmlAttributeList::Add(std::string_view AName) {
    auto attr = std::make_unique<TXmlAttribute>();
    attr->Name = AName;
    FItems.push_back(std::move(attr));
    return FItems.back().get();
}

TXmlAttribute* TXmlAttributeList::Find(std::string_view AName) const {
    for (const auto& a : FItems) {
        // The document decides whether case matters; a list that belongs to no document compares
        // exactly.
        if (Document ? Document->IsSame(a->Name, AName) : a->Name == AName) return a.get();
    }
    return nullptr;
}

bool TXmlAttributeList::FindDefault(std::string_view AName, bool ADefault) const {
    const TXmlAttribute* a = Find(AName);
    // Only the exact text "1" counts as true, so "true" or "yes" gives false. ADefault is used
    // only when the attribute is absent.
    return a ? a->Value() == "1" : ADefault;
}

// Removes the first match only and does nothing when there is none.
void TXmlAttributeList::Delete(std::string_view AName) {
    const TXmlAttribute* a = Find(AName);
    if (!a) return;
    FItems.erase(
        std::find_if(FItems.begin(), FItems.end(), [a](const auto& p) { return p.get() == a; }));
}

// ---- TXmlNodeList ----

TXmlNode* TXmlNodeList::Get(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    return FItems[AIndex].get();
}

// Takes ownership and links the node to this list's owner, then returns its index. AValue must not
// be null, and its document is left as it is; callers set that themselves.
int TXmlNodeList::Add(std::unique_ptr<TXmlNode> AValue) {
    AValue->Parent = Parent;
    FItems.push_back(std::move(AValue));
    return Count() - 1;
}

TXmlNode* TXmlNodeList::Add(TXmlNodeType ANodeType) {
    auto node = std::make_unique<TXmlNode>(ANodeType);
    // The raw pointer is taken first because the move leaves node empty.
    TXmlNode* p = node.get();
    Add(std::move(node));
    p->SetDocument(Document);
    return p;
}

TXmlNode* TXmlNodeList::Add(std::string_view AName, TXmlNodeType ANodeType) {
    TXmlNode* node = Add(ANodeType);
    node->Name = rtl::TrimView(AName);
    return node;
}

TXmlNode* TXmlNodeList::Insert(std::string_view AName, int APosition, TXmlNodeType ANodeType) {
    // APosition may equal Count(), which appends; Get and Delete refuse that value.
    if (APosition < 0 || APosition > Count()) RangeError(APosition);
    auto node = std::make_unique<TXmlNode>(ANodeType);
    node->SetDocument(Document);
    node->Name = rtl::TrimView(AName);
    TXmlNode* p = node.get();
    FItems.insert(FItems.begin() + APosition, std::move(node));
    return p;
}

void TXmlNodeList::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RangeError(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

bool TXmlNodeList::IsSame(std::string_view A, std::string_view B) const {
    return Document ? Document->IsSame(A, B) : A == B;
}

// Looks at direct children only and returns the first in document order whose type is in
// ANodeTypes, or null.
TXmlNode* TXmlNodeList::Find(std::string_view AName, TXmlNodeTypes ANodeTypes) const {
    for (const auto& n : FItems) {
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName)) return n.get();
    }
    return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::string_view AName, std::string_view AAttrName,
                             TXmlNodeTypes ANodeTypes) const {
    for (const auto& n : FItems) {
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName) && n->HasAttribute(AAttrName))
            return n.get();
    }
    return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::string_view AName, std::string_view AAttrName,
                             std::string_view AAttrValue, TXmlNodeTypes ANodeTypes) const {
    for (const auto& n : FItems) {
        if (!ANodeTypes.Matches(n->NodeType) || !IsSame(n->Name, AName)) continue;
        const TXmlAttribute* a = n->AttributeList.Find(AAttrName);
        // Values follow the same case rule as names. A node without the attribute does not match,
        // even when AAttrValue is empty.
        if (a && IsSame(a->Value(), AAttrValue)) return n.get();
    }
    return nullptr;
}

std::vector<TXmlNode*> TXmlNodeList::FindNodes(std::string_view AName,
                                               TXmlNodeTypes ANodeTypes) const {
    std::vector<TXmlNode*> result;
    for (const auto& n : FItems) {
        if (ANodeTypes.Matches(n->NodeType) && IsSame(n->Name, AName)) result.push_back(n.get());
    }
    return result;
}

// AText is written only on success, so a caller can put a fallback in it beforehand.
bool TXmlNodeList::TryFindText(std::string_view AName, std::string& AText) const {
    const TXmlNode* n = Find(AName, {ntElement});
    if (!n) return false;
    AText = n->Text;
    return true;
}

TXmlNode* TXmlNodeList::FirstChild() const {
    // An empty list throws here, whereas NextSibling(nullptr) reports it with null.
    if (FItems.empty()) RangeError(0);
    return FItems.front().get();
}

int TXmlNodeList::IndexOf(const TXmlNode* ANode) const {
    for (int i = 0; i < Count(); ++i) {
        if (FItems[i].get() == ANode) return i;
    }
    return -1;
}

TXmlNode* TXmlNodeList::NextSibling(const TXmlNode* ANode) const {
    // Null asks for the first item, so a loop can start with null and feed each result back in.
    // Each step searches the list again through IndexOf, which makes a full walk quadratic in the
    // number of children.
    if (!ANode) return FItems.empty() ? nullptr : FItems.front().get();
    int i = IndexOf(ANode);
    // The test for i >= 0 matters: a node not in the list has index -1, and -1 + 1 would otherwise
    // select the first item.
    return i >= 0 && i + 1 < Count() ? FItems[i + 1].get() : nullptr;
}

TXmlNode* TXmlNodeList::PreviousSibling(const TXmlNode* ANode) const {
    int i = IndexOf(ANode);
    // One test covers both the first item (0) and a node that is not in the list (-1).
    return i > 0 ? FItems[i - 1].get() : nullptr;
}

// ---- TXmlNode ----

TXmlNode::TXmlNode(TXmlNodeType ANodeType) : NodeType(ANodeType) {
    // The list passes this pointer on as Parent to the nodes added to it.
    ChildNodes.Parent = this;
}

// Builds a node whose two lists are given the arena. The links to document and parent are set here
// directly, and the name is taken as given, without the trimming done by TXmlNodeList::Add.
TXmlNode::TXmlNode(TXmlNodeType ANodeType, std::string_view AName, TXmlNode* AParent,
                   TXmlDoc* ADocument, TXmlArena* AArena)
    : Name(AName), NodeType(ANodeType), FInArena(true), Parent(AParent), AttributeList(AArena),
      ChildNodes(AArena) {
    AttributeList.Document = ADocument;
    ChildNodes.Document = ADocument;
    ChildNodes.Parent = this;
}

// Reaches only this node's own two lists. Children already present keep their document, so the
// creating methods call this while the node is still empty.
void TXmlNode::SetDocument(TXmlDoc* AValue) {
    AttributeList.Document = AValue;
    ChildNodes.Document = AValue;
}

// Name, NodeType and Parent survive, which lets TXmlDoc::Clear reuse its root node.
void TXmlNode::Clear() {
    Text.clear();
    AttributeList.Clear();
    ChildNodes.Clear();
}

std::string TXmlNode::GetAttr(std::string_view AAttrName) const {
    const TXmlAttribute* a = AttributeList.Find(AAttrName);
    return a ? a->Value() : std::string();
}

TXmlNode* TXmlNode::SetAttribute(std::string_view AAttrName, std::string_view AAttrValue) {
    TXmlAttribute* a = AttributeList.Find(AAttrName);
    if (!a) a = AttributeList.Add(AAttrName);
    // Matters when case is ignored: setting "width" on an existing "Width" also changes the
    // spelling of the stored name.
    a->Name = AAttrName;
    a->SetValue(std::string(AAttrValue));
    return this;
}

double TXmlNode::FindDefault(std::string_view AName, double ADefault) const {
    const TXmlNode* n = Find(AName, {ntElement});
    double v;
    // The conversion runs only if the child exists, and v is read only if it succeeded. A missing
    // child and text that is not a number both give ADefault.
    return n && rtl::TryStrToFloat(rtl::TrimView(n->Text), v) ? v : ADefault;
}

std::string TXmlNode::FindDefault(std::string_view AName, const std::string& ADefault) const {
    const TXmlNode* n = Find(AName, {ntElement});
    // An element that is present but empty gives an empty string, not ADefault.
    return n ? n->Text : ADefault;
}

// Walks down one element per step from this node, so "a/b" finds child a, then its child b. A
// trailing slash is tolerated: "a/" gives a. With a leading slash the rest is taken as one literal
// name, so "/a" does not find a.
TXmlNode* TXmlNode::FindPath(std::string_view APath) const {
    const TXmlNode* node = this;
    while (node && !APath.empty()) {
        std::string_view step = APath;
        std::size_t slash = APath.find('/');
        if (slash != std::string_view::npos && slash > 0) {
            step = APath.substr(0, slash);
            APath.remove_prefix(slash + 1);
        } else {
            APath = {};
        }
        node = node->Find(step, {ntElement});
    }
    // An empty path leaves node at the start, and that is reported as not found rather than as
    // this node itself.
    return node == this ? nullptr : const_cast<TXmlNode*>(node);
}

std::string TXmlNode::FindPathTextDef(std::string_view APath) const {
    const TXmlNode* n = FindPath(APath);
    return n ? n->Text : std::string();
}

TXmlNode* TXmlNode::AddChild(std::string_view AName, TXmlNodeType ANodeType) {
    return ChildNodes.Add(AName, ANodeType);
}

TXmlNode* TXmlNode::InsertChild(std::string_view AName, int APosition, TXmlNodeType ANodeType) {
    TXmlNode* node = ChildNodes.Insert(AName, APosition, ANodeType);
    // ChildNodes.Insert does not set the parent, so it is done here; without it the sibling calls
    // on the new node would return null.
    node->Parent = this;
    return node;
}

TXmlNode* TXmlNode::SetText(std::string AValue) {
    Text = std::move(AValue);
    return this;
}

TXmlNode* TXmlNode::SetNodeType(TXmlNodeType AValue) {
    NodeType = AValue;
    return this;
}

TXmlNode* TXmlNode::NextSibling() const {
    return Parent ? Parent->ChildNodes.NextSibling(this) : nullptr;
}

TXmlNode* TXmlNode::PreviousSibling() const {
    return Parent ? Parent->ChildNodes.PreviousSibling(this) : nullptr;
}

// ---- TXmlDoc ----

TXmlDoc::TXmlDoc() : FRoot(std::make_unique<TXmlNode>(ntDocument)) {
    // The root is its own parent, so a walk upwards must stop by comparing with the root, not by
    // waiting for null. NextSibling on the root looks for it among its own children, finds nothing
    // and returns null.
    FRoot->Parent = FRoot.get();
    FRoot->SetDocument(this);
    CreateHeaderNode();
}

TXmlDoc::~TXmlDoc() = default;

// Leaves a document without even a header node; unlike the constructor it creates none.
// SetHeaderAttr brings one back when needed.
void TXmlDoc::Clear() {
    FDocumentElement = nullptr;
    FHeader = nullptr;
    FRoot->Clear();
    FArena.Release(); // no node of the tree is left in it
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
    // The pointer is recorded before ownership moves into the tree. A null argument clears the
    // record and adds nothing.
    FDocumentElement = AValue.get();
    if (AValue) ChildNodes().Add(std::move(AValue));
    return FDocumentElement;
}

void TXmlDoc::CreateHeaderNode() {
    if (FHeader) return;
    // Position 0 because an XML declaration has to come before all other content.
    FHeader = ChildNodes().Insert("xml", 0, ntXmlDecl);
    FHeader->SetAttribute("version", "1.0");
    FHeader->SetAttribute("encoding", "utf-8");
}

std::string TXmlDoc::HeaderAttr(std::string_view AName) const {
    return FHeader ? FHeader->GetAttr(AName) : std::string();
}

void TXmlDoc::SetHeaderAttr(std::string_view AName, std::string_view AValue) {
    CreateHeaderNode();
    FHeader->SetAttribute(AName, AValue);
}

// The caller owns the result, which has a document but no place in the tree until it is added to a
// list.
std::unique_ptr<TXmlNode> TXmlDoc::CreateNode(std::string_view AName, TXmlNodeType ANodeType) {
    auto node = std::make_unique<TXmlNode>(ANodeType);
    node->Name = rtl::TrimView(AName);
    node->SetDocument(this);
    return node;
}

TXmlNode* TXmlDoc::AddChild(std::string_view AName, TXmlNodeType ANodeType) {
    auto node = CreateNode(AName, ANodeType);
    TXmlNode* p = node.get();
    // The first element added at the top becomes the document element; later ones do not replace
    // it.
    if (ANodeType == ntElement && !FDocumentElement) FDocumentElement = p;
    ChildNodes().Add(std::move(node));
    return p;
}

TXmlNode* TXmlDoc::FindChild(std::string_view APath) const {
    if (APath.empty()) return nullptr;
    const TXmlNodeList* list = &ChildNodes();
    TXmlNode* node = nullptr;
    while (true) {
        std::size_t slash = APath.find('/');
        // Without a slash, slash is npos and substr takes the whole rest, so the last step needs
        // no special case. "svg/defs/g" goes through the top list, the children of svg and those
        // of defs.
        node = list->Find(APath.substr(0, slash), {ntElement});
        if (!node || slash == std::string_view::npos) return node;
        APath.remove_prefix(slash + 1);
        list = &node->ChildNodes;
    }
}
