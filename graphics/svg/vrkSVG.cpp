// The element walk of the drawing reader and the classification of attributes.
#include "graphics/svg/vrkSVG.h"
#include "graphics/foundation/QvGDIHTMLTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace {

// The dialect's names: the reader looks up every element and attribute name it meets.
template <class T> using TNameTable = TQvGDINameTable<T, 1024>;

// Built once from the name lists; never changed afterwards.
const TNameTable<TSVGObjectType>& Elements() {
    static const TNameTable<TSVGObjectType> table = [] {
        TNameTable<TSVGObjectType> t;
        static_assert(kSVGObjectTypeCount < 300);
        for (int i = 0; i < kSVGObjectTypeCount; ++i) {
            if (*SVGObjectTypeNames[i]) t.Add(SVGObjectTypeNames[i], TSVGObjectType(i));
        }
        return t;
    }();
    return table;
}

const TNameTable<TSVGAttributeType>& Attributes() {
    static const TNameTable<TSVGAttributeType> table = [] {
        TNameTable<TSVGAttributeType> t;
        static_assert(kSVGAttributeTypeCount < 300);
        for (int i = 0; i < kSVGAttributeTypeCount; ++i) {
            if (*SVGAttributeTypeNames[i]) t.Add(SVGAttributeTypeNames[i], TSVGAttributeType(i));
        }
        t.Add("specularConstant", satConstant);
        return t;
    }();
    return table;
}

constexpr std::string_view KSvgNamespace = "http://www.w3.org/2000/svg";

// The classes of a "class" attribute, appended to the list.
void AddClasses(std::string_view AList, std::vector<std::string_view>& AClasses) {
    constexpr std::string_view blanks = " \t\r\n";
    for (size_t start = AList.find_first_not_of(blanks); start != std::string_view::npos;) {
        const size_t end = std::min(AList.find_first_of(blanks, start), AList.size());
        AClasses.push_back(AList.substr(start, end - start));
        start = AList.find_first_not_of(blanks, end);
    }
}

} // namespace

// ---- TSVGObject ----

void TSVGObject::AssignAttributes(const TQvXmlAttributeList& AAttributes,
                                  TSvgStyleElement& AStyle) {
    AStyle.Id = {};
    AStyle.Classes.clear();
    AStyle.Attrs = &AAttributes;
    AStyle.FindAttr = [](const void* AAttrs, std::string_view AName, std::string_view& AValue) {
        const TXmlAttribute* a = static_cast<const TQvXmlAttributeList*>(AAttrs)->Find(AName);
        if (a) AValue = a->Value().View();
        return a != nullptr;
    };
    FAttrStyle.clear();
    FAttributes.assign(std::size_t(AAttributes.Count()), satUnknown);
    std::size_t i = 0;
    const TXmlAttribute* style = nullptr;
    const auto& names = ::Attributes(); // the name table, not the member
    for (const auto& attr : AAttributes) {
        TSVGAttributeType kind;
        if (names.Find(attr->Name, kind)) {
            FAttributes[i] = kind;
            FOwner->FAttributesValue[kind] = attr->Value();
            if (kind == satId) AStyle.Id = attr->Value();
            if (kind == satClass) AddClasses(attr->Value(), AStyle.Classes);
        } else if (attr->Name == "style") {
            style = attr;
        }
        ++i;
    }
    auto set = [this](std::string_view AName, std::string_view AValue) {
        SetProperty(AName, AValue);
    };
    // The style attribute is split once: its plain declarations apply now, its important
    // ones after the sheet's.
    std::vector<std::pair<std::string_view, std::string_view>>& important = FOwner->FImportant;
    important.clear();
    std::vector<uint32_t>& rules = FOwner->FMatched;
    FOwner->FSheet.Match(FOwner->StyleChain(), rules);
    if (!rules.empty()) FOwner->FSheet.Apply(rules, false, set);
    if (style) {
        TSvgStyleSheet::SplitDeclarations(
            style->Value(), [&](std::string_view AName, std::string_view AValue, bool AImp) {
                if (AImp)
                    important.emplace_back(AName, AValue);
                else
                    SetProperty(AName, AValue);
            });
    }
    if (!rules.empty()) FOwner->FSheet.Apply(rules, true, set);
    for (const auto& [name, value] : important)
        SetProperty(name, value);
    FAttributes.insert(FAttributes.end(), FAttrStyle.begin(), FAttrStyle.end());
}

namespace {

// A shape's geometry is given by its attributes only; style declarations do not set it.
bool IsGeometry(TSVGAttributeType AKind) {
    switch (AKind) {
    case satX:
    case satY:
    case satWidth:
    case satHeight:
    case satCx:
    case satCy:
    case satR:
    case satRx:
    case satRy:
    case satX1:
    case satY1:
    case satX2:
    case satY2:
    case satD:
    case satPoints:
        return true;
    default:
        return false;
    }
}

// Whether a word of the "font" shorthand is its size: a length, a percentage or a keyword.
bool IsFontSize(std::string_view AWord) {
    static constexpr std::string_view kKeywords[] = {"xx-small", "x-small", "small",
                                                     "medium",   "large",   "x-large",
                                                     "xx-large", "larger",  "smaller"};
    for (std::string_view k : kKeywords)
        if (AWord == k) return true;
    return !AWord.empty() && (std::isdigit(static_cast<unsigned char>(AWord[0])) ||
                              (AWord[0] == '.' && AWord.size() > 1));
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view SkipBlanks(std::string_view AText) {
    while (!AText.empty() && IsBlank(AText[0]))
        AText.remove_prefix(1);
    return AText;
}

// The word at the start of AText, up to a blank; AText keeps what follows it.
std::string_view TakeWord(std::string_view& AText) {
    size_t end = 0;
    while (end < AText.size() && !IsBlank(AText[end]))
        ++end;
    const std::string_view word = AText.substr(0, end);
    AText.remove_prefix(end);
    return word;
}

} // namespace

// "font: [style] [variant] [weight] [stretch] size[/line-height] family": the longhands it
// gives; what it leaves out is reset to normal. A value without a size and a family is invalid
// and sets nothing.
void TSVGObject::SetFontShorthand(std::string_view AValue) {
    std::string_view rest = AValue;
    std::vector<std::string_view> before;
    std::string_view size;
    while (true) {
        rest = SkipBlanks(rest);
        if (rest.empty() || rest[0] == '"' || rest[0] == '\'') return;
        const std::string_view word = TakeWord(rest);
        const std::string_view head = word.substr(0, word.find('/'));
        if (IsFontSize(head)) {
            size = head;
            break;
        }
        before.push_back(word);
    }
    rest = SkipBlanks(rest);
    if (!rest.empty() && rest[0] == '/') { // a line height standing apart: "12px / 14px"
        rest = SkipBlanks(rest.substr(1));
        TakeWord(rest);
    }
    rest = SkipBlanks(rest);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty()) return;
    std::string_view style = "normal", weight = "normal";
    for (std::string_view w : before) {
        if (w == "italic" || w == "oblique")
            style = w;
        else if (w == "bold" || w == "bolder" || w == "lighter" ||
                 (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))))
            weight = w;
    }
    SetProperty("font-style", style);
    SetProperty("font-weight", weight);
    SetProperty("font-size", size);
    SetProperty("font-family", rest);
}

void TSVGObject::SetProperty(std::string_view AName, std::string_view AValue) {
    if (AName == "marker") { // the shorthand of style sheets: all three markers
        for (std::string_view name : {"marker-start", "marker-mid", "marker-end"})
            SetProperty(name, AValue);
        return;
    }
    if (AName == "font") return SetFontShorthand(AValue);
    TSVGAttributeType kind;
    if (!TVRKDocSVG::FindAttribute(AName, kind) || IsGeometry(kind)) return;
    FAttrStyle.push_back(kind);
    FOwner->FAttributesValue[kind] = AValue;
}

void TSVGObject::Clear() {
    for (TSVGAttributeType kind : FAttributes)
        FOwner->FAttributesValue[kind] = {};
}

// ---- TVRKDocSVG ----

bool TVRKDocSVG::FindElement(std::string_view AName, TSVGObjectType& AType) {
    return Elements().Find(AName, AType);
}

bool TVRKDocSVG::FindAttribute(std::string_view AName, TSVGAttributeType& AType) {
    return Attributes().Find(AName, AType);
}

void TVRKDocSVG::HandleBeginObject(TQvXmlNode*, TSVGObject*) {}
void TVRKDocSVG::HandleEndObject(TQvXmlNode*, TSVGObject*) {}
void TVRKDocSVG::HandleText(std::string_view) {}
void TVRKDocSVG::HandleCSS(const std::string&) {}
void TVRKDocSVG::HandleUnknown(TQvXmlNode*) {}

void TVRKDocSVG::LoadFromFile(const std::string& AFileName) {
    FXML.LoadFromFile(AFileName, 4096);
    Walk();
}

void TVRKDocSVG::LoadFromStream(std::istream& AStream) {
    FXML.LoadFromStream(AStream);
    Walk();
}

void TVRKDocSVG::LoadFromBytes(std::string_view ABytes) {
    FXML.LoadFromBytes(ABytes);
    Walk();
}

std::string NotSvgDrawingMessage(std::string_view ARoot) {
    return "Not an SVG drawing: the document element is <" + std::string(ARoot) + ">, not <svg>";
}

void TVRKDocSVG::Walk() {
    auto reset = [this] {
        FObjStack.clear();
        FDepth = 0;
        FNamespaces.clear();
        FAttributesValue.fill({});
    };
    reset();
    if (const TQvXmlNode* root = FXML.DocumentElement(); root && FRequireSvgRoot) {
        const size_t pushed = PushNamespaces(*root);
        std::string_view name;
        const bool svg = ResolveName(*root, name) == TNameKind::Dialect && name == "svg";
        PopNamespaces(pushed);
        if (!svg) throw rtl::Exception(NotSvgDrawingMessage(root->Name));
    }
    try {
        ReadSheets(FXML.ChildNodes());
        FNamespaces.clear();
        DoNodes(FXML.ChildNodes());
    } catch (...) { // a handler gave up: leave no pointers to freed elements behind
        reset();
        throw;
    }
}

namespace {

// Basic shapes and the elements that draw: a shape's drawing children are not drawn.
bool IsShapeOrDrawing(TSVGObjectType AType) {
    switch (AType) {
    case sotRect:
    case sotCircle:
    case sotEllipse:
    case sotLine:
    case sotPolyline:
    case sotPolygon:
    case sotPath:
    case sotImage:
    case sotGroup:
    case sotSVG:
    case sotUse:
    case sotText:
        return true;
    default:
        return false;
    }
}

bool IsBasicShape(TSVGObjectType AType) {
    return AType != sotGroup && AType != sotSVG && AType != sotUse && AType != sotText &&
           IsShapeOrDrawing(AType);
}

} // namespace

size_t TVRKDocSVG::PushNamespaces(const TQvXmlNode& ANode) {
    size_t count = 0;
    for (const auto& attr : ANode.AttributeList) {
        std::string_view name = attr->Name;
        if (name == "xmlns") {
            FNamespaces.emplace_back(std::string(), attr->Value());
        } else if (name.starts_with("xmlns:")) {
            FNamespaces.emplace_back(std::string(name.substr(6)), attr->Value());
        } else {
            continue;
        }
        ++count;
    }
    return count;
}

void TVRKDocSVG::PopNamespaces(size_t ACount) {
    FNamespaces.resize(FNamespaces.size() - ACount);
}

// An element under a prefix bound to the SVG namespace ("svg:rect") is the element of that
// local name; other prefixes keep their name (the "qv:" extension, metadata of other programs).
// An element without prefix is foreign when a default namespace other than SVG is in scope.
TVRKDocSVG::TNameKind TVRKDocSVG::ResolveName(const TQvXmlNode& ANode,
                                              std::string_view& AName) const {
    AName = ANode.Name;
    const size_t colon = AName.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? "" : AName.substr(0, colon);
    for (auto it = FNamespaces.rbegin(); it != FNamespaces.rend(); ++it) {
        if (it->first != prefix) continue;
        if (it->second == KSvgNamespace) {
            if (colon != std::string_view::npos) AName = AName.substr(colon + 1);
            return TNameKind::Dialect;
        }
        return colon == std::string_view::npos && !it->second.empty() ? TNameKind::Foreign
                                                                      : TNameKind::Dialect;
    }
    return TNameKind::Dialect;
}

namespace {

// Whether an element's name may read as "style": the name itself or under a prefix.
bool MayBeStyle(std::string_view AName) {
    return AName.size() >= 5 && AName.ends_with("style") &&
           (AName.size() == 5 || AName[AName.size() - 6] == ':');
}

} // namespace

// The walk before the real one looks at names only; an element that may be a style element is
// then checked as the real walk would meet it: it and every element around it must be elements
// of the drawing (the walk does not enter foreign or unknown elements).
void TVRKDocSVG::ReadSheets(const TQvXmlNodeList& ANodes) {
    std::vector<const TQvXmlNode*> path;
    FindSheets(ANodes, path);
}

void TVRKDocSVG::FindSheets(const TQvXmlNodeList& ANodes, std::vector<const TQvXmlNode*>& APath) {
    for (const auto& node : ANodes) {
        if (node->NodeType != ntElement) continue;
        if (MayBeStyle(node->Name)) ReadSheet(*node, APath);
        if (node->ChildNodes.Count() == 0) continue;
        APath.push_back(node);
        FindSheets(node->ChildNodes, APath);
        APath.pop_back();
    }
}

void TVRKDocSVG::ReadSheet(const TQvXmlNode& ANode, std::span<const TQvXmlNode* const> AAround) {
    FNamespaces.clear();
    auto reads = [this](const TQvXmlNode& AElement, TSVGObjectType& AType) {
        PushNamespaces(AElement);
        std::string_view name;
        return ResolveName(AElement, name) == TNameKind::Dialect && FindElement(name, AType);
    };
    TSVGObjectType type;
    for (const TQvXmlNode* outer : AAround)
        if (!reads(*outer, type)) return;
    if (!reads(ANode, type) || type != sotStyle) return;
    // The sheet is the element's own text and the content of its text and CDATA children, so a
    // sheet wrapped in a CDATA section is read too.
    std::string css = ANode.Text;
    for (const auto& child : ANode.ChildNodes) {
        if (child->NodeType == ntCData || child->NodeType == ntText) css += child->Text;
    }
    FSheet.Parse(css);
    HandleCSS(css);
}

namespace {

// The user's languages as tags ("sv-SE"), from the locale settings; "en" when none is set.
std::vector<std::string> UserLanguages() {
    std::vector<std::string> list;
    auto add = [&](std::string_view AName) {
        const size_t end = AName.find_first_of(".@");
        std::string tag(AName.substr(0, end));
        std::replace(tag.begin(), tag.end(), '_', '-');
        if (!tag.empty() && tag != "C" && tag != "POSIX") list.push_back(rtl::LowerCase(tag));
    };
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        std::string_view rest = language;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            add(value);
            break;
        }
    }
    if (list.empty()) list.emplace_back("en");
    return list;
}

// Whether one of the user's languages is a language of the list or a dialect of one, or the
// other way round ("en" and "en-US").
bool LanguageMatches(std::string_view AList) {
    const std::vector<std::string> user = UserLanguages();
    auto related = [](const std::string& A, const std::string& B) {
        return A == B || (B.size() > A.size() && B.starts_with(A) && B[A.size()] == '-');
    };
    while (!AList.empty()) {
        const size_t comma = AList.find(',');
        const std::string tag = rtl::LowerCase(rtl::Trim(AList.substr(0, comma)));
        AList = comma == std::string_view::npos ? std::string_view() : AList.substr(comma + 1);
        if (tag.empty()) continue;
        for (const std::string& u : user)
            if (related(u, tag) || related(tag, u)) return true;
    }
    return false;
}

// Whether every feature of the list is one the reader shows (an empty list is false).
bool FeaturesSupported(std::string_view AList) {
    static const std::string_view prefix = "http://www.w3.org/TR/SVG11/feature#";
    // The feature names, each between blanks.
    static const std::string_view supported =
        " SVG-static CoreAttribute Structure BasicStructure ContainerAttribute "
        "ConditionalProcessing Image Style ViewportAttribute Shape Text BasicText PaintAttribute "
        "BasicPaintAttribute OpacityAttribute GraphicsAttribute BasicGraphicsAttribute Marker "
        "Gradient Pattern Clip BasicClip BasicFilter XlinkAttribute ";
    bool any = false;
    for (const std::string_view feature : rtl::BlankWords(AList)) {
        if (!feature.starts_with(prefix)) return false;
        const std::string_view name = feature.substr(prefix.size());
        bool known = false;
        for (size_t at = name.empty() ? std::string_view::npos : supported.find(name);
             at != std::string_view::npos && !known; at = supported.find(name, at + 1))
            known = supported[at - 1] == ' ' && supported[at + name.size()] == ' ';
        if (!known) return false;
        any = true;
    }
    return any;
}

// Whether the element's conditions hold: every feature it requires is shown, it requires no
// extension, and one of its languages is the user's. An empty condition is false.
bool ConditionsHold(const TQvXmlNode& ANode) {
    const TQvXmlAttributeList& attrs = ANode.AttributeList;
    if (const auto* a = attrs.Find("requiredFeatures"); a && !FeaturesSupported(a->Value()))
        return false;
    if (attrs.Find("requiredExtensions")) return false;
    if (const auto* a = attrs.Find("systemLanguage"); a && !LanguageMatches(a->Value()))
        return false;
    return true;
}

} // namespace

// The child a "switch" shows: its first direct child that draws and whose conditions hold.
// Foreign content and elements of other dialects are passed over: the drawing cannot show
// them, and the alternatives after them are meant for such readers.
TQvXmlNode* TVRKDocSVG::SwitchChoice(const TQvXmlNode& ASwitch) {
    for (TQvXmlNode* child : ASwitch.ChildNodes) {
        if (child->NodeType != ntElement) continue;
        const size_t pushed = PushNamespaces(*child);
        std::string_view name;
        TSVGObjectType type;
        const bool shows = ResolveName(*child, name) == TNameKind::Dialect &&
                           (name == "switch" ||
                            (FindElement(name, type) && (IsShapeOrDrawing(type) || type == sotA)));
        PopNamespaces(pushed);
        if (shows && ConditionsHold(*child)) return child;
    }
    return nullptr;
}

void TVRKDocSVG::DoNodes(const TQvXmlNodeList& ANodes, bool AInShape) {
    for (TQvXmlNode* node : ANodes)
        DoNode(node, AInShape);
}

void TVRKDocSVG::DoNode(TQvXmlNode* ANode, bool AInShape) {
    // Only elements take part; instructions, comments and text have no kind here.
    if (ANode->NodeType == ntText) HandleText(ANode->Text);
    if (ANode->NodeType != ntElement) return;
    const size_t pushed = PushNamespaces(*ANode);
    std::string_view name;
    TSVGObjectType type;
    if (ResolveName(*ANode, name) == TNameKind::Foreign) {
        // another vocabulary inside the drawing: not drawn and not reported
    } else if (FindElement(name, type)) {
        if (!AInShape || !IsShapeOrDrawing(type)) DoElement(ANode, type, name);
    } else if (name == "switch" && !InText()) {
        // A group that shows one of its children; a clip path takes shapes only, so there it
        // adds nothing.
        const bool inClip = !FObjStack.empty() && FObjStack.back()->Type_() == sotClipPath;
        if (!AInShape && !inClip) DoElement(ANode, sotGroup, name);
    } else {
        HandleUnknown(ANode);
    }
    PopNamespaces(pushed);
}

bool TVRKDocSVG::InText() const {
    return std::any_of(FObjStack.begin(), FObjStack.end(),
                       [](const TSVGObject* AObject) { return AObject->Type_() == sotText; });
}

void TVRKDocSVG::DoElement(TQvXmlNode* ANode, TSVGObjectType AType, std::string_view AName) {
    if (AType == sotStyle) { // its sheet was read before the walk
        DoNodes(ANode->ChildNodes);
        return;
    }
    // The element object and style entry of each depth are kept and reused by the elements
    // at that depth, so that reading an element allocates nothing once their texts fit.
    const size_t depth = FDepth;
    if (FElements.size() <= depth) {
        FElements.push_back(std::make_unique<TSVGObject>(this));
        FStyleChain.emplace_back();
    }
    struct TDepth {
        size_t& Depth;
        ~TDepth() { --Depth; }
    } open{++FDepth};
    FStyleChain[depth].Tag = AName;
    TSVGObject* object = FElements[depth].get();
    object->FType = AType;
    object->AssignAttributes(ANode->AttributeList, FStyleChain[depth]);
    object->FRawText = ANode->Text;
    if (FXML.PreserveWhitespace())
        object->FText = ANode->Text;
    else
        object->FText = rtl::TrimView(ANode->Text);
    HandleBeginObject(ANode, object);
    FObjStack.push_back(object);
    object->Clear();
    if (AType == sotGroup && AName == "switch") {
        if (TQvXmlNode* chosen = SwitchChoice(*ANode)) DoNode(chosen, false);
    } else {
        DoNodes(ANode->ChildNodes, IsBasicShape(AType));
    }
    FObjStack.pop_back();
    HandleEndObject(ANode, object);
}
