// The element walk of the drawing reader and the classification of attributes.
#include "graphics/svg/vrkSVG.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace {

template <class T> using TNameMap = std::unordered_map<std::string_view, T>;

// Built once from the name lists; never changed afterwards.
const TNameMap<TSVGObjectType>& Elements() {
    static const TNameMap<TSVGObjectType> map = [] {
        TNameMap<TSVGObjectType> m;
        for (int i = 0; i < kSVGObjectTypeCount; ++i) {
            if (*SVGObjectTypeNames[i]) m.emplace(SVGObjectTypeNames[i], TSVGObjectType(i));
        }
        return m;
    }();
    return map;
}

const TNameMap<TSVGAttributeType>& Attributes() {
    static const TNameMap<TSVGAttributeType> map = [] {
        TNameMap<TSVGAttributeType> m;
        for (int i = 0; i < kSVGAttributeTypeCount; ++i) {
            if (*SVGAttributeTypeNames[i])
                m.emplace(SVGAttributeTypeNames[i], TSVGAttributeType(i));
        }
        m.emplace("specularConstant", satConstant);
        return m;
    }();
    return map;
}

constexpr std::string_view KSvgNamespace = "http://www.w3.org/2000/svg";

// The element's name, id and classes for selector matching.
TSvgStyleElement StyleElement(const TQvXmlNode& ANode, std::string_view AName) {
    TSvgStyleElement el;
    el.Tag = AName;
    for (const auto& attr : ANode.AttributeList) {
        if (attr->Name == "id") el.Id = attr->Value();
        if (attr->Name != "class") continue;
        for (const std::string_view name : rtl::BlankWords(attr->Value()))
            el.Classes.emplace_back(name);
    }
    return el;
}

} // namespace

// ---- TSVGObject ----

void TSVGObject::AssignAttributes(const TQvXmlAttributeList& AAttributes) {
    FAttrStyle.clear();
    FAttributes.assign(std::size_t(AAttributes.Count()), satUnknown);
    std::size_t i = 0;
    const TXmlAttribute* style = nullptr;
    for (const auto& attr : AAttributes) {
        TSVGAttributeType kind;
        if (TVRKDocSVG::FindAttribute(attr->Name, kind)) {
            FAttributes[i] = kind;
            FOwner->FAttributesValue[kind] = attr->Value();
        } else if (attr->Name == "style") {
            style = attr;
        }
        ++i;
    }
    auto set = [this](std::string_view AName, std::string_view AValue) {
        SetProperty(AName, AValue);
    };
    FOwner->FSheet.Apply(FOwner->FStyleChain, false, set);
    if (style) DoStyle(style->Value(), false);
    FOwner->FSheet.Apply(FOwner->FStyleChain, true, set);
    if (style) DoStyle(style->Value(), true);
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

} // namespace

// "font: [style] [variant] [weight] [stretch] size[/line-height] family": the longhands it
// gives; what it leaves out is reset to normal. A value without a size and a family is invalid
// and sets nothing.
void TSVGObject::SetFontShorthand(std::string_view AValue) {
    std::string_view rest = AValue;
    std::vector<std::string_view> before;
    std::string_view size;
    while (true) {
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest[0])))
            rest.remove_prefix(1);
        if (rest.empty() || rest[0] == '"' || rest[0] == '\'') return;
        size_t end = 0;
        while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end])))
            ++end;
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        if (IsFontSize(word.substr(0, word.find('/')))) {
            size = word.substr(0, word.find('/'));
            break;
        }
        before.push_back(word);
    }
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest[0])))
        rest.remove_prefix(1);
    if (!rest.empty() && rest[0] == '/') { // a line height standing apart: "12px / 14px"
        rest.remove_prefix(1);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest[0])))
            rest.remove_prefix(1);
        size_t end = 0;
        while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end])))
            ++end;
        rest.remove_prefix(end);
    }
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest[0])))
        rest.remove_prefix(1);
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

void TSVGObject::DoStyle(std::string_view AStyle, bool AImportant) {
    TSvgStyleSheet::SplitDeclarations(
        AStyle, [&](std::string_view AName, std::string_view AValue, bool AImp) {
            if (AImp == AImportant) SetProperty(AName, AValue);
        });
}

const std::string& TSVGObject::AttributeValue(TSVGAttributeType AAttr) const {
    return FOwner->FAttributesValue[AAttr];
}

void TSVGObject::Clear() {
    for (TSVGAttributeType kind : FAttributes)
        FOwner->FAttributesValue[kind].clear();
}

// ---- TVRKDocSVG ----

bool TVRKDocSVG::FindElement(std::string_view AName, TSVGObjectType& AType) {
    auto it = Elements().find(AName);
    if (it == Elements().end()) return false;
    AType = it->second;
    return true;
}

bool TVRKDocSVG::FindAttribute(std::string_view AName, TSVGAttributeType& AType) {
    auto it = Attributes().find(AName);
    if (it == Attributes().end()) return false;
    AType = it->second;
    return true;
}

void TVRKDocSVG::HandleBeginObject(TQvXmlNode*, TSVGObject*) {}
void TVRKDocSVG::HandleEndObject(TQvXmlNode*, TSVGObject*) {}
void TVRKDocSVG::HandleText(const std::string&) {}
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

void TVRKDocSVG::Walk() {
    auto reset = [this] {
        FObjStack.clear();
        FStyleChain.clear();
        FNamespaces.clear();
        for (std::string& slot : FAttributesValue)
            slot.clear();
    };
    reset();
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

void TVRKDocSVG::ReadSheets(const TQvXmlNodeList& ANodes) {
    for (const auto& node : ANodes) {
        if (node->NodeType != ntElement) continue;
        const size_t pushed = PushNamespaces(*node);
        std::string_view name;
        TSVGObjectType type;
        if (ResolveName(*node, name) == TNameKind::Dialect && FindElement(name, type)) {
            if (type == sotStyle) {
                // The sheet is the element's own text and the content of its text and CDATA
                // children, so a sheet wrapped in a CDATA section is read too.
                std::string css = node->Text;
                for (const auto& child : node->ChildNodes) {
                    if (child->NodeType == ntCData || child->NodeType == ntText) css += child->Text;
                }
                FSheet.Parse(css);
                HandleCSS(css);
            }
            ReadSheets(node->ChildNodes);
        }
        PopNamespaces(pushed);
    }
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
        if (!feature.starts_with(prefix) ||
            supported.find(" " + std::string(feature.substr(prefix.size())) + " ") ==
                std::string_view::npos)
            return false;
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
    FStyleChain.push_back(StyleElement(*ANode, AName));
    auto object = std::make_unique<TSVGObject>(this);
    object->FType = AType;
    object->AssignAttributes(ANode->AttributeList);
    object->FRawText = ANode->Text;
    object->FText =
        FXML.PreserveWhitespace() ? ANode->Text : std::string(rtl::TrimView(ANode->Text));
    HandleBeginObject(ANode, object.get());
    FObjStack.push_back(object.get());
    object->Clear();
    if (AType == sotGroup && AName == "switch") {
        if (TQvXmlNode* chosen = SwitchChoice(*ANode)) DoNode(chosen, false);
    } else {
        DoNodes(ANode->ChildNodes, IsBasicShape(AType));
    }
    FObjStack.pop_back();
    FStyleChain.pop_back();
    HandleEndObject(ANode, object.get());
}
