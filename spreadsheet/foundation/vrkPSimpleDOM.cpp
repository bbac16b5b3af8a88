// The simple DOM: attributes, nodes with path look-ups and deep copies, and the DOM reader.
#include "spreadsheet/foundation/vrkPSimpleDOM.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StrUtils.h"
#include "spreadsheet/foundation/vrkPUtils.h"

#include <algorithm>
#include <charconv>

// Holds XML as a tree of nodes that own their attributes and children through unique_ptr, with
// look-ups, edits and typed conversions over the stored strings. A load puts the root on FStack;
// BeginTag then hangs each element under the top of the stack and pushes it, and EndTag pops it
// again. Saving goes the other way: the root's first child writes itself and its subtree
// recursively to a TVrkWriteXML. Pointers handed out by look-ups and add methods do not own
// anything and last only until that attribute or node is deleted or its tree is cleared.
int TVrkDOMAttribute::AsInteger() const {
    std::int32_t v = 0;
    return XmlTryStrToInt(Value, v) ? v : 0;
}

std::string TVrkDOMAttribute::AsBase64() const {
    return VRKDecodeBase64(Value);
}

// Appends without looking for the name, so duplicates can arise; Find then sees the first one. The
// entries are held by unique_ptr, so the returned pointer stays valid when the vector grows.
TVrkDOMAttribute* TVrkDOMAttributes::Add(std::string_view AName, std::string_view AValue) {
    FItems.push_back(std::make_unique<TVrkDOMAttribute>(std::string(AName), std::string(AValue)));
    return FItems.back().get();
}

TVrkDOMAttribute* TVrkDOMAttributes::Add(std::string_view AName, int AValue) {
    return Add(AName, XmlIntToStr(AValue));
}

TVrkDOMAttribute* TVrkDOMAttributes::Add(std::string_view AName, double AValue) {
    return Add(AName, XmlFloatToStr(AValue));
}

TVrkDOMAttribute* TVrkDOMAttributes::Add(std::string_view AName, bool AValue) {
    return Add(AName, XmlBoolToStr(AValue));
}

// An existing attribute keeps its position and its address; only its value changes.
void TVrkDOMAttributes::Update(std::string_view AName, std::string_view AValue) {
    if (TVrkDOMAttribute* a = Find(AName))
        a->Value = std::string(AValue);
    else
        Add(AName, AValue);
}

void TVrkDOMAttributes::Update(std::string_view AName, int AValue) {
    // The temporary string lives until the end of the full expression, so the view stays valid
    // throughout the call.
    Update(AName, std::string_view(XmlIntToStr(AValue)));
}

void TVrkDOMAttributes::Update(std::string_view AName, bool AValue) {
    Update(AName, std::string_view(XmlBoolToStr(AValue)));
}

// Linear search with an exact, case-sensitive match on the name as stored, prefix included.
TVrkDOMAttribute* TVrkDOMAttributes::Find(std::string_view AName) const {
    for (const auto& a : FItems)
        if (a->Name == AName) return a.get();
    return nullptr;
}

std::string TVrkDOMAttributes::FindValue(std::string_view AName) const {
    return FindValueDef(AName, "");
}

// ADefault stands in for a missing attribute only; one that is present with an empty value gives
// the empty value.
std::string TVrkDOMAttributes::FindValueDef(std::string_view AName,
                                            std::string_view ADefault) const {
    TVrkDOMAttribute* a = Find(AName);
    return a ? a->Value : std::string(ADefault);
}

// Here ADefault also covers a value that is present but not a 32-bit decimal integer.
int TVrkDOMAttributes::FindValueIntDef(std::string_view AName, int ADefault) const {
    TVrkDOMAttribute* a = Find(AName);
    std::int32_t v = 0;
    return a && XmlTryStrToInt(a->Value, v) ? v : ADefault;
}

int TVrkDOMAttributes::FindValueHexDef(std::string_view AName, int ADefault) const {
    TVrkDOMAttribute* a = Find(AName);
    if (!a || a->Value.empty()) return ADefault;
    // Parsed as unsigned so that all eight digits fit: "FFFF0000" is accepted and comes back as
    // -65536. The check on r.ptr refuses trailing characters, so "0x1F" yields ADefault because
    // parsing stops at the x.
    std::uint32_t v = 0;
    const char* end = a->Value.data() + a->Value.size();
    auto r = std::from_chars(a->Value.data(), end, v, 16);
    return r.ec == std::errc() && r.ptr == end ? static_cast<int>(v) : ADefault;
}

bool TVrkDOMAttributes::FindValueBool(std::string_view AName) const {
    TVrkDOMAttribute* a = Find(AName);
    bool v = false;
    return a && XmlTryStrToBool(a->Value, v) && v;
}

// ADefault is used only when the attribute is missing; text that is not a number gives 0 through
// XmlStrToFloat.
double TVrkDOMAttributes::FindValueFloatDef(std::string_view AName, int ADefault) const {
    TVrkDOMAttribute* a = Find(AName);
    return a ? XmlStrToFloat(a->Value) : static_cast<double>(ADefault);
}

// With the value "x y" and the prefix "p:", the candidates are "p:x" and "p:y", so AValue "p:y"
// matches. The comparison is exact, and an empty value is refused before the split.
bool TVrkDOMAttributes::EqualValue(std::string_view AName, std::string_view AMatchPrefix,
                                   std::string_view AValue) const {
    TVrkDOMAttribute* a = Find(AName);
    if (!a || a->Value.empty()) return false;
    rtl::TStringList items;
    items.Delimiter = ' ';
    items.QuoteChar = '"';
    items.SetDelimitedText(a->Value);
    for (int i = 0; i < items.Count(); ++i)
        if (std::string(AMatchPrefix) + items[i] == AValue) return true;
    return false;
}

std::string TVrkDOMAttributes::AsText() const {
    std::string out;
    for (const auto& a : FItems)
        out += a->Name + "=\"" + a->Value + "\" ";
    return out;
}

void TVrkDOMAttributes::Assign(const TVrkDOMAttributes& ASource) {
    // ASource must be another list, because the old entries are freed before the copying starts.
    Clear();
    for (const auto& a : ASource.FItems)
        Add(a->Name, a->Value);
}

std::unique_ptr<TVrkDOMAttributes> TVrkDOMAttributes::Clone() const {
    auto copy = std::make_unique<TVrkDOMAttributes>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<TVrkDOMNode> TVrkDOMNode::CreateNode(TVrkDOMNode* AParent) {
    return std::make_unique<TVrkDOMNode>(AParent);
}

// Replaces name, content and attributes but appends children to those ATarget already has.
// Children are made by ATarget's AddChild, and so by its CreateNode, which lets a derived target
// decide the class of its copies. ATarget must not be this node or lie below it, or the child list
// would grow under the loop.
void TVrkDOMNode::CopyInto(TVrkDOMNode& ATarget) const {
    ATarget.FQName = FQName;
    ATarget.FContent = FContent;
    ATarget.FAttributes.Assign(FAttributes);
    for (const auto& child : FChilds)
        child->CopyInto(*ATarget.AddChild(child->FQName));
}

void TVrkDOMNode::Assign(const TVrkDOMNode& ANode) {
    ANode.CopyInto(*this);
}

std::unique_ptr<TVrkDOMNode> TVrkDOMNode::Clone() const {
    // CreateNode is not const, hence the cast. Going through the virtual factory gives the copy
    // the class that this node's own factory produces.
    auto copy = const_cast<TVrkDOMNode*>(this)->CreateNode(nullptr);
    CopyInto(*copy);
    return copy;
}

TVrkDOMNode* TVrkDOMNode::AddChild(std::string_view AQName) {
    // Passing this as the parent is what makes Index and the sibling look-ups work for the new
    // node.
    FChilds.push_back(CreateNode(this));
    FChilds.back()->FQName = std::string(AQName);
    return FChilds.back().get();
}

TVrkDOMNode* TVrkDOMNode::AddChild(std::string_view AQName, std::string_view AContent) {
    TVrkDOMNode* child = AddChild(AQName);
    child->FContent = std::string(AContent);
    return child;
}

TVrkDOMNode* TVrkDOMNode::AddChild(std::string_view AQName, double AContent) {
    return AddChild(AQName, std::string_view(XmlFloatToStr(AContent)));
}

TVrkDOMNode* TVrkDOMNode::AddChild(std::string_view AQName, bool AContent) {
    // Writes words, while SetAsBoolean goes through XmlBoolToStr; AsBoolean reads either form. The
    // literal reaches the const char* overload, without which a pointer would convert to bool and
    // call this method again.
    return AddChild(AQName, AContent ? "true" : "false");
}

TVrkDOMNode* TVrkDOMNode::CheckChild(std::string_view AQName) {
    for (const auto& child : FChilds)
        if (child->FQName == AQName) return child.get();
    return AddChild(AQName);
}

TVrkDOMAttribute* TVrkDOMNode::AddAttribute(std::string_view AQName, std::string_view AValue) {
    return FAttributes.Add(AQName, AValue);
}

TVrkDOMAttribute* TVrkDOMNode::AddAttribute(std::string_view AQName, int AValue) {
    return FAttributes.Add(AQName, AValue);
}

TVrkDOMAttribute* TVrkDOMNode::AddAttribute(std::string_view AQName, bool AValue) {
    return FAttributes.Add(AQName, AValue);
}

// Unlike Update on the attribute list, this leaves the value of an existing attribute alone.
TVrkDOMAttribute* TVrkDOMNode::CheckAttribute(std::string_view AQName,
                                              std::string_view ADefaultValue) {
    if (TVrkDOMAttribute* a = FAttributes.Find(AQName)) return a;
    return FAttributes.Add(AQName, ADefaultValue);
}

// AIndex must lie in 0 to Count() - 1; it is not checked. The child's whole subtree is freed with
// it.
void TVrkDOMNode::Delete(int AIndex) {
    FChilds.erase(FChilds.begin() + AIndex);
}

std::unique_ptr<TVrkDOMNode> TVrkDOMNode::Detach(int AIndex) {
    // Ownership is taken out first, so the erase removes only an empty slot. Clearing FParent
    // afterwards makes Index return -1 for the detached node.
    std::unique_ptr<TVrkDOMNode> node = std::move(FChilds[AIndex]);
    FChilds.erase(FChilds.begin() + AIndex);
    node->FParent = nullptr;
    return node;
}

// ANode must not be null. The caller gives up ownership, and the parent link is set to this node
// whatever it was before.
TVrkDOMNode* TVrkDOMNode::Insert(std::unique_ptr<TVrkDOMNode> ANode) {
    ANode->FParent = this;
    FChilds.push_back(std::move(ANode));
    return FChilds.back().get();
}

bool TVrkDOMNode::DeleteChildFirst(std::string_view AName) {
    for (std::size_t i = 0; i < FChilds.size(); ++i)
        if (FChilds[i]->FQName == AName) {
            Delete(static_cast<int>(i));
            return true;
        }
    return false;
}

// Removes at most one child per entry of ANames. The call stands to the left of the || so that it
// runs for each name, even after an earlier one succeeded; a name listed twice removes two
// children.
bool TVrkDOMNode::DeleteChildFirst(const std::vector<std::string>& ANames) {
    bool any = false;
    for (const std::string& name : ANames)
        any = DeleteChildFirst(name) || any;
    return any;
}

int TVrkDOMNode::DeleteChildAll(std::string_view AName) {
    auto keep = std::remove_if(FChilds.begin(), FChilds.end(),
                               [&](const auto& c) { return c->FQName == AName; });
    // Counted before the erase, which invalidates keep. The remaining children keep their order.
    int removed = static_cast<int>(FChilds.end() - keep);
    FChilds.erase(keep, FChilds.end());
    return removed;
}

// Follows only the first child that bears each name and does not go back: for "a/b" with two a
// children of which only the second has a b, the result is null, while FindAll finds that b. Each
// level passes on the rest of the path, so the exception names the part still unresolved, here
// "b".
TVrkDOMNode* TVrkDOMNode::Find(std::string_view APathName, bool ARequired) const {
    std::size_t slash = APathName.find('/');
    // Without a slash the count is npos, which makes head the whole path.
    std::string_view head = APathName.substr(0, slash);
    for (const auto& child : FChilds) {
        if (child->FQName != head) continue;
        if (slash == std::string_view::npos) return child.get();
        return child->Find(APathName.substr(slash + 1), ARequired);
    }
    if (ARequired)
        throw EVrkXmlError("XML error: Can not find expected node \"" + std::string(APathName) +
                           "\"");
    return nullptr;
}

int TVrkDOMNode::Find(const std::vector<std::string>& ANames, bool ARequired,
                      TVrkDOMNode*& ANode) const {
    // Names form the outer loop, so their order decides and not that of the children: with
    // children y, x and ANames {x, y} the result is 0 and the x child.
    for (std::size_t i = 0; i < ANames.size(); ++i)
        for (const auto& child : FChilds)
            if (child->FQName == ANames[i]) {
                ANode = child.get();
                return static_cast<int>(i);
            }
    if (ARequired) throw EVrkXmlError("Can not find expected node");
    ANode = nullptr;
    return -1;
}

void TVrkDOMNode::CollectAll(std::string_view APathName, TVrkDOMNodeList& AList) const {
    std::size_t slash = APathName.find('/');
    std::string_view head = APathName.substr(0, slash);
    // Unlike Find, this descends into every matching child; going depth first keeps the list in
    // document order.
    for (const auto& child : FChilds) {
        if (child->FQName != head) continue;
        if (slash == std::string_view::npos)
            AList.push_back(child.get());
        else
            child->CollectAll(APathName.substr(slash + 1), AList);
    }
}

TVrkDOMNodeList TVrkDOMNode::FindAll(std::string_view APathName) const {
    TVrkDOMNodeList list;
    CollectAll(APathName, list);
    return list;
}

TVrkDOMNode* TVrkDOMNode::FindChildWithAttrValue(std::string_view AAttribute,
                                                 std::string_view AValue) const {
    for (const auto& child : FChilds)
        if (child->FAttributes.FindValue(AAttribute) == AValue) return child.get();
    return nullptr;
}

// AName may be a path, as for Find. A missing node and a node without content give the same empty
// result.
std::string TVrkDOMNode::GetContent(std::string_view AName) const {
    TVrkDOMNode* node = Find(AName, false);
    return node ? node->FContent : std::string();
}

// Searches the parent's list by address, so each call costs time in proportion to the number of
// siblings; indexed access is cheaper for walking a long list.
int TVrkDOMNode::Index() const {
    if (!FParent) return -1;
    for (std::size_t i = 0; i < FParent->FChilds.size(); ++i)
        if (FParent->FChilds[i].get() == this) return static_cast<int>(i);
    return -1;
}

TVrkDOMNode* TVrkDOMNode::PrevSibling() const {
    int i = Index();
    return i > 0 ? FParent->Items(i - 1) : nullptr;
}

TVrkDOMNode* TVrkDOMNode::NextSibling() const {
    int i = Index();
    // Index gives -1 for a node without a parent, so the test on i also keeps FParent from being
    // used when null.
    return i >= 0 && i + 1 < FParent->Count() ? FParent->Items(i + 1) : nullptr;
}

// Blanks are not trimmed, so " 5" gives 0, whereas AsFloat accepts blanks at either end.
int TVrkDOMNode::AsInteger() const {
    std::int32_t v = 0;
    return XmlTryStrToInt(FContent, v) ? v : 0;
}

void TVrkDOMNode::SetAsInteger(int AValue) {
    FContent = XmlIntToStr(AValue);
}

double TVrkDOMNode::AsFloat() const {
    double v = 0;
    return XmlTryStrToFloat(FContent, v) ? v : 0;
}

void TVrkDOMNode::SetAsFloat(double AValue) {
    FContent = XmlFloatToStr(AValue);
}

bool TVrkDOMNode::AsBoolean() const {
    bool v = false;
    return XmlTryStrToBool(FContent, v) && v;
}

void TVrkDOMNode::SetAsBoolean(bool AValue) {
    FContent = XmlBoolToStr(AValue);
}

rtl::TDateTime TVrkDOMNode::AsDateTime() const {
    rtl::TDateTime v = 0;
    XmlTryStrToDateTime(FContent, v);
    return v;
}

void TVrkDOMNode::SetAsDateTime(rtl::TDateTime AValue) {
    FContent = XmlDateTimeToStr(AValue);
}

// Attributes are handed to the writer before the call that names the tag, in both branches.
// FContent is written only for a node without children.
void TVrkDOMNode::Write(TVrkWriteXML& AWriter) const {
    for (int i = 0; i < FAttributes.Count(); ++i)
        AWriter.AddAttribute(FAttributes.Items(i)->Name, FAttributes.Items(i)->Value);
    if (FChilds.empty()) {
        AWriter.Text = FContent;
        AWriter.SimpleTag(FQName);
        return;
    }
    AWriter.BeginTag(FQName);
    for (const auto& child : FChilds)
        child->Write(AWriter);
    AWriter.EndTag();
}

// The root is a holder with a fixed name that never reaches the output, as SaveToStream starts at
// its first child.
TVrkSimpleDOM::TVrkSimpleDOM() : FRoot(CreateRoot()) {
    FRoot->SetQName("__ROOT__");
}

std::unique_ptr<TVrkDOMNode> TVrkSimpleDOM::CreateRoot() {
    return std::make_unique<TVrkDOMNode>(nullptr);
}

// FStack points into the tree, so it is emptied along with the nodes. The root object itself
// survives, which keeps a pointer from Root() valid across loads.
void TVrkSimpleDOM::Clear() {
    TVrkReadXML::Clear();
    FStack.clear();
    FRoot->Clear();
}

std::int64_t TVrkSimpleDOM::LoadFromStream(rtl::TStream* AStream, bool) {
    Clear();
    // Must come after Clear, which empties the stack, and before the read, because BeginTag uses
    // the top of the stack without a check.
    FStack.push_back(FRoot.get());
    std::int64_t taken = TVrkReadXML::LoadFromStream(AStream, false);
    FStack.clear();
    return taken;
}

void TVrkSimpleDOM::LoadFromString(std::string_view AText) {
    rtl::TMemoryStream s{std::string(AText)};
    LoadFromStream(&s, false);
}

std::size_t TVrkSimpleDOM::LoadFromBuffer(const char* ABuf, std::size_t AMaxSize) {
    std::size_t n = 0;
    while (n < AMaxSize) {
        unsigned char c = static_cast<unsigned char>(ABuf[n]);
        // A tab or any byte of a multi-byte UTF-8 character also ends the text. A buffer with
        // "<a/>" followed by a zero byte loads four bytes and returns 4.
        if (c != '\n' && c != '\r' && (c < 32 || c > 126)) break;
        ++n;
    }
    LoadFromString(std::string_view(ABuf, n));
    return n;
}

void TVrkSimpleDOM::BeginTag() {
    // The top of the stack is the innermost open element, or the root for the outermost one.
    TVrkDOMNode* node = FStack.back()->AddChild(QName());
    if (HasText()) node->SetContent(PreserveSpaces ? Text() : rtl::Trim(Text()));
    TVrkXMLAttributeList& attrs = Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        // A copy is needed because HtmlCheckText edits in place: it drops tabs and outer line
        // breaks and turns inner breaks into blanks.
        std::string value = attrs.GetValues(i);
        HtmlCheckText(value);
        node->AddAttribute(attrs.GetAttributes(i), std::string_view(value));
    }
    FStack.push_back(node);
}

void TVrkSimpleDOM::EndTag() {
    // The root at the bottom is never popped, so BeginTag finds a parent even after a surplus end
    // tag.
    if (FStack.size() > 1) FStack.pop_back();
}

void TVrkSimpleDOM::SaveToStream(rtl::TStream* AStream) const {
    TVrkWriteXML writer;
    writer.SaveToStream(AStream);
    // An XML document has one top element, so only the first child is written; with an empty tree
    // Items(0) must not be called.
    if (!Empty()) FRoot->Items(0)->Write(writer);
    writer.Flush();
}

std::string TVrkSimpleDOM::SaveToString() const {
    rtl::TMemoryStream s;
    SaveToStream(&s);
    return s.DataString();
}

// The whole text is built before the file is touched, so an exception while writing the tree
// leaves an existing file as it was.
void TVrkSimpleDOM::SaveToFile(const std::string& AFilename) const {
    rtl::WriteFileAtomic(AFilename, SaveToString());
}
