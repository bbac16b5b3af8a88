// The drawing reader's frame: loading inside the manager's update bracket, the stacks of open
// objects, groups, links, spans and chart parts, the end steps, style sheets, and the parsed
// animation value lists.
#include "graphics/svg/QvGDIReadSVG.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDIValueKinds.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/AsciiCase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// What an element's begin step pushed, so that its end step pops exactly that.
enum : uint8_t {
    kPushGroup = 1,
    kPushHRef = 2,
    kPushSpan = 4,
    kPushCurrObj = 8,
    kChartUpdate = 16,
};

// A colour text that raises a conversion error counts as no colour.
bool TryParseColor(std::string_view AText, uint64_t& AColor, double& AOpacity) {
    try {
        return ParseColorValue(AText, AColor, AOpacity);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Blank text is kept: between two spans it separates their words. Element texts are trimmed
// where they are read.
TQvGDIReadSVG::TQvGDIReadSVG(TQvGDIManager* AManager, double APPIX, double APPIY)
    : FPPIX(APPIX), FPPIY(APPIY), FManager(AManager) {
    XML().SetPreserveWhitespace(true);
    FRequireSvgRoot = true;
}

TQvGDIReadSVG::~TQvGDIReadSVG() = default;

bool TQvGDIReadSVG::LoadFromFile(const std::string& AFileName) {
    std::ifstream in(AFileName, std::ios::binary);
    if (!in) throw rtl::Exception("Cannot open file \"" + AFileName + "\"");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    FFileDir = std::filesystem::path(AFileName).parent_path().string();
    if (FFileDir.empty()) FFileDir = ".";
    std::string data = std::move(bytes).str();
    return Load([&] { TVRKDocSVG::LoadFromBytes(data); });
}

bool TQvGDIReadSVG::LoadFromStream(std::istream& AStream) {
    return Load([&] { TVRKDocSVG::LoadFromStream(AStream); });
}

bool TQvGDIReadSVG::LoadFromBytes(std::string_view ABytes) {
    return Load([&] { TVRKDocSVG::LoadFromBytes(ABytes); });
}

// The whole load runs inside one update bracket of the manager, which is closed whatever
// happens; an error of the XML, a handler or a value ends the walk and is reported through
// the manager's error event, leaving the drawing with what was read so far.
bool TQvGDIReadSVG::Load(const std::function<void()>& AWalk) {
    FManager->BeginUpdate();
    bool ok = true;
    try {
        if (!FCSSFile.empty() && std::filesystem::is_regular_file(FCSSFile)) {
            TQvCSSParser parser(FCSS);
            parser.LoadFromFile(FCSSFile);
            std::ifstream in(FCSSFile, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            StyleSheet().Parse(text.str());
        }
        AWalk();
        // A file that ends before its document element holds no drawing: not a load.
        if (!XML().DocumentElement()) throw rtl::Exception("No document element");
        ResolveRefs();
    } catch (const std::exception& e) {
        ok = false;
        FManager->Error(e.what());
    }
    // A load that stopped inside a chart still ends the chart's update.
    while (!FOpenCharts.empty())
        EndQvChart();
    try {
        FManager->EndUpdate();
    } catch (const std::exception& e) {
        ok = false;
        FManager->Error(e.what());
    }
    if (ok && FGroups.size() >= 2) FManager->Error("Unbalanced group stack");
    FObjects.clear();
    FGroups.clear();
    FPushed.clear();
    FHRef.clear();
    FTextSpans.clear();
    FCurrObject.clear();
    FInherited.clear();
    FCurrentColors.clear();
    FUseColors.clear();
    FUseFillOpacity.clear();
    FPendingBlank = nullptr;
    FOwnFillOpacity.clear();
    FCurrFilter = nullptr;
    FCurrGradient = nullptr;
    // The references point into this drawing; a later load must not meet them again.
    FRefFixup.clear();
    FGradFixup.clear();
    FPaintFixup.clear();
    FPatternHRefs.clear();
    FLinkFixup.clear();
    FCopiedStops = 0;
    FUnsupported.clear();
    FCurrAttrs.clear();
    return ok;
}

TQvGDIGroupObject* TQvGDIReadSVG::CurrGroup() const {
    return FGroups.empty() ? FManager->RootSVG() : FGroups.back();
}

bool TQvGDIReadSVG::IsContainer(TSVGObjectType AType) const {
    switch (AType) {
    case sotClipPath:
    case sotDefs:
    case sotGroup:
    case sotSVG:
    case sotMarker:
    case sotPattern:
    case sotSymbol:
    case sotQvClipRect:
    case sotQvCell:
    case sotQvLayout:
    case sotQvBmpGroup:
        return true;
    default:
        return false;
    }
}

void TQvGDIReadSVG::HandleBeginObject(TQvXmlNode* ANode, TSVGObject* AObject) {
    FHasChildElements = false;
    for (const auto& child : ANode->ChildNodes)
        if (child->NodeType == ntElement) {
            FHasChildElements = true;
            break;
        }
    TQvXmlNode* desc = FHasChildElements ? ANode->Find("desc", {ntElement}) : nullptr;
    FDescription = desc && !rtl::TrimView(desc->Text).empty() ? desc->Text : std::string();
    PushInherited(AObject);
    PushVisibility(ANode, AObject);
    // "xml:space" is no name of the vocabulary: only an element with such a name can give it.
    const std::vector<TSVGAttributeType>& kinds = AObject->Attributes();
    if (std::find(kinds.begin(), kinds.end(), satUnknown) != kinds.end())
        if (const TQvXmlAttribute* space = ANode->AttributeList.Find("xml:space"))
            FInherited.back().Preserve = space->Value() == "preserve";
    TQvGDIObject* current = nullptr;
    size_t groups = FGroups.size(), hrefs = FHRef.size(), spans = FTextSpans.size();
    size_t currObjs = FCurrObject.size();
    BeginKind(ANode, AObject, current);
    uint8_t pushed = 0;
    if (FGroups.size() > groups) pushed |= kPushGroup;
    if (FHRef.size() > hrefs) pushed |= kPushHRef;
    if (FTextSpans.size() > spans) pushed |= kPushSpan;
    if (FCurrObject.size() > currObjs) pushed |= kPushCurrObj;
    if (AObject->Type_() == sotQvChart && (pushed & kPushCurrObj)) pushed |= kChartUpdate;
    FPushed.push_back(pushed);
    if (!current) {
        TQvGDIGroupObject* group = CurrGroup();
        current = group->Last();
        if (!current) current = FManager->RootSVG();
    }
    FObjects.push_back(current);
}

void TQvGDIReadSVG::HandleEndObject(TQvXmlNode*, TSVGObject* AObject) {
    if (!FInherited.empty()) FInherited.pop_back();
    if (FPushed.empty()) return;
    uint8_t pushed = FPushed.back();
    FPushed.pop_back();
    switch (AObject->Type_()) {
    case sotDefs:
        --FDefs;
        break;
    case sotQvCell:
        if (pushed & kPushGroup) EndQvCell();
        break;
    case sotText:
        EndText();
        break;
    case sotFilter:
        FCurrFilter = nullptr;
        break;
    case sotLinearGradient:
    case sotRadialGradient:
        FCurrGradient = nullptr;
        break;
    case sotFeDistantLight:
    case sotFePointLight:
    case sotFeSpotLight:
        FCurrObjectType = sotNone;
        break;
    default:
        break;
    }
    if (pushed & kChartUpdate) EndQvChart();
    if (pushed & kPushGroup) FGroups.pop_back();
    if (pushed & kPushHRef) FHRef.pop_back();
    if (pushed & kPushSpan) FTextSpans.pop_back();
    if (pushed & kPushCurrObj) FCurrObject.pop_back();
    if (!FObjects.empty()) FObjects.pop_back();
}

// Text after a span inside a text or span ("a <tspan>b</tspan> c") becomes a span of its own
// without attributes, which the writer writes back as plain text.
void TQvGDIReadSVG::HandleText(std::string_view AText) {
    if (FObjects.empty() || FObjects.back()->Type() != qgotText) return;
    const bool preserve = !FInherited.empty() && FInherited.back().Preserve;
    std::string text = SvgSpaces(AText, preserve);
    if (text.empty()) return;
    // A blank between two spans separates their words: it waits for the next span or text,
    // so that one at the end, which shows nothing, adds no span. At the start, or after a
    // blank, it folds away.
    if (text == " " && !preserve) {
        const std::string before = static_cast<TQvGDITextObject*>(FObjects.back())->GetPlainText();
        if (!before.empty() && before.back() != ' ') FPendingBlank = FObjects.back();
        return;
    }
    if (FPendingBlank == FObjects.back() && text.front() != ' ') text.insert(0, 1, ' ');
    FPendingBlank = nullptr;
    TQvGDITextSpanObject* span = AddSpan();
    if (!span) return;
    span->Text()->SetValue(text);
    span->ObjectId()->SetRawValue(std::string()); // anonymous: written back as plain text
    span->Font()->Inherit();
}

// An SVG element the drawing cannot hold (a mask, a switch, foreign content) is reported once
// per name, so that a load never looks complete when part of the drawing was left out. Names
// with a prefix belong to other programs' extensions and metadata describes the file only.
void TQvGDIReadSVG::HandleUnknown(TQvXmlNode* ANode) {
    const std::string& name = ANode->Name;
    if (name.empty() || name.find(':') != std::string::npos || name == "metadata") return;
    if (std::find(FUnsupported.begin(), FUnsupported.end(), name) != FUnsupported.end()) return;
    FUnsupported.push_back(name);
    FManager->Error("Unsupported element: " + name);
}

// The attributes a group passes on to what it holds: those of the fill's, the stroke's, the
// font's and a path's values that their property tables mark inherited.
const std::vector<TSVGAttributeType>& TQvGDIReadSVG::PassedAttributes() {
    static const std::vector<TSVGAttributeType> list = [] {
        std::vector<std::string> names;
        TQvGDIBrush::InheritedNames("fill", names);
        TQvGDIStroke::InheritedNames("stroke", names);
        TQvGDIFont::InheritedNames("", names);
        TQvGDIPathObject::InheritedNames(names);
        std::vector<TSVGAttributeType> attributes;
        for (const std::string& name : names)
            if (TSVGAttributeType a; TVRKDocSVG::FindAttribute(name, a)) attributes.push_back(a);
        if (attributes.size() > kPassedMax)
            throw std::logic_error("More inherited attributes than the reader keeps");
        return attributes;
    }();
    return list;
}

std::string_view TQvGDIReadSVG::PassedText(TSVGAttributeType AAttr) const {
    if (FInherited.empty()) return {};
    const std::vector<TSVGAttributeType>& passed = PassedAttributes();
    const auto at = std::find(passed.begin(), passed.end(), AAttr);
    return at == passed.end() ? std::string_view() : FInherited.back().Passed[at - passed.begin()];
}

// The inherited properties the reader resolves itself, for the element being read: its own
// "color", markers ..., else its parent's ("color" black at the root); "currentColor" paints
// take the colour.
void TQvGDIReadSVG::PushInherited(const TElement* AEl) {
    // The parent's properties, changed in place by what the element gives.
    const int depth = int(FInherited.size());
    if (FInherited.empty())
        FInherited.emplace_back();
    else
        FInherited.push_back(FInherited.back());
    TInheritedProps& props = FInherited.back();
    const std::string_view text = AEl->AttributeValue(satColor);
    uint64_t own = 0;
    double opacity = 1;
    if (!text.empty() && text != "inherit" && text != "currentColor" &&
        TryParseColor(text, own, opacity) && own != QvGDIColorNone) {
        props.Color = own;
        props.ColorDepth = depth;
    }
    // What a group passes on, as the paint and font tables mark it: the element's own text where
    // it gives one, resolved here where the parent's value is needed (or, stroke-width, where an
    // object inherits it).
    // Only the element's own attributes have texts: those among the passed ones are read, in
    // the order of the passed list.
    const std::vector<TSVGAttributeType>& passed = PassedAttributes();
    static_assert(kPassedMax <= 32);
    static const std::array<uint32_t, kSVGAttributeTypeCount> passedAt = [&passed] {
        std::array<uint32_t, kSVGAttributeTypeCount> at{}; // the places of each kind, one bit each
        for (size_t i = 0; i < passed.size(); ++i)
            at[passed[i]] |= 1u << i;
        return at;
    }();
    uint32_t given = 0;
    for (TSVGAttributeType kind : AEl->Attributes())
        given |= passedAt[kind];
    for (; given; given &= given - 1) {
        const size_t i = size_t(std::countr_zero(given));
        std::string_view text = rtl::TrimView(AEl->AttributeValue(passed[i]));
        if (text.empty() || text == "inherit") continue;
        props.Passed[i] = text;
        switch (passed[i]) {
        case satFill: {
            // A fill colour with an alpha fades the shapes that inherit the colour, not the
            // whole group that gives it.
            uint64_t color = 0;
            double alpha = 1;
            props.FillAlpha = TryParseColor(text, color, alpha) && color != QvGDIColorNone
                                  ? std::clamp(alpha, 0.0, 1.0)
                                  : 1;
            props.FillCurrent = AsciiLower(text) == "currentcolor";
            break;
        }
        case satStroke:
            props.StrokeCurrent = AsciiLower(text) == "currentcolor";
            break;
        case satFillOpacity:
        case satStrokeOpacity: {
            // A number or a percentage; another text leaves the parent's.
            const bool percent = text.back() == '%';
            if (percent) text.remove_suffix(1);
            double v = 0;
            if (XmlTryStrToFloat(text, v))
                (passed[i] == satFillOpacity ? props.FillOpacity : props.StrokeOpacity) =
                    std::clamp(percent ? v / 100 : v, 0.0, 1.0);
            break;
        }
        case satFontSize: // against the parent's size, which the entry still holds
            props.FontSize = FontSizeOf(text);
            break;
        default:
            break;
        }
    }
    if (const std::string_view anchor = AEl->AttributeValue(satTextAnchor); !anchor.empty()) {
        if (anchor == "start" || anchor == "middle" || anchor == "end")
            props.Anchor = anchor == "start" ? 0 : anchor == "middle" ? 1 : 2;
    }
    const TSVGAttributeType markers[] = {satMarkerStart, satMarkerMid, satMarkerEnd};
    for (size_t i = 0; i < props.Markers.size(); ++i) {
        const std::string_view text = rtl::TrimView(AEl->AttributeValue(markers[i]));
        if (!text.empty() && text != "inherit")
            props.Markers[i] = text == "none" ? std::string_view() : text;
    }
    // Not inherited: "inherit" on a stop takes its gradient's own value.
    if (const std::string_view stop = AEl->AttributeValue(satStopColor); stop != "inherit")
        props.StopColor = stop;
    if (AEl->Type_() == sotSVG) SetViewport(AEl);
}

namespace {

// Whether an element inside the node says "visibility: visible" (attribute or style).
bool HasVisibleInside(const TQvXmlNode& ANode) {
    for (const auto& child : ANode.ChildNodes) {
        if (child->NodeType != ntElement) continue;
        for (const auto& attr : child->AttributeList) {
            if (attr->Name == "visibility" && rtl::TrimView(attr->Value()) == "visible")
                return true;
            if (attr->Name != "style") continue;
            bool visible = false;
            TSvgStyleSheet::SplitDeclarations(
                attr->Value(), [&](std::string_view AName, std::string_view AValue, bool) {
                    if (AName == "visibility") visible = rtl::TrimView(AValue) == "visible";
                });
            if (visible) return true;
        }
        if (HasVisibleInside(*child)) return true;
    }
    return false;
}

} // namespace

// "visibility" is inherited, and a child may be visible inside a hidden group. A hidden element
// hides its object as a whole (the group with everything in it), unless it is a group with
// visible content: then the group stays shown and each object inside it is hidden on its own,
// except where "visible" is said again.
void TQvGDIReadSVG::PushVisibility(const TQvXmlNode* ANode, const TSVGObject* AEl) {
    TInheritedProps& props = FInherited.back();
    const std::string_view own = rtl::TrimView(AEl->AttributeValue(satVisibility));
    bool hidden = props.HiddenDown;
    if (own == "hidden" || own == "collapse") hidden = true;
    if (own == "visible") hidden = false;
    props.HideSelf = props.HiddenDown = false;
    if (!hidden) return;
    const TSVGObjectType type = AEl->Type_();
    if ((type == sotGroup || type == sotSVG || type == sotA) && HasVisibleInside(*ANode))
        props.HiddenDown = true;
    else
        props.HideSelf = true;
}

double TQvGDIReadSVG::CurrentFontSize() const {
    if (FInherited.empty() || !(FInherited.back().FontSize > 0)) return RootFontSize() / 0.75;
    return FInherited.back().FontSize;
}

// A "font-size" text in pixels against the parent's size; the parent's size for a text that
// is no size.
double TQvGDIReadSVG::FontSizeOf(std::string_view AText) const {
    static const std::pair<const char*, double> keywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
    const double parent = CurrentFontSize();
    const std::string_view text = rtl::TrimView(AText);
    for (const auto& [name, px] : keywords)
        if (text == name) return px;
    if (text == "larger") return parent * 1.2;
    if (text == "smaller") return parent / 1.2;
    double v = 0;
    TQvGDIValueUnit unit = qgvuDefault;
    if (text.empty() || text[0] == '=' || !DoSVGValue(text, v, unit) || !(v > 0)) return parent;
    return v;
}

// The viewport an svg element gives its content: its view box, else its width and height
// (a percentage of the enclosing viewport).
void TQvGDIReadSVG::SetViewport(const TSVGObject* AEl) {
    TInheritedProps& props = FInherited.back();
    std::vector<double> box;
    SvgStrToFloatArray(AEl->AttributeValue(satViewBox), box, 1);
    if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
        props.ViewWidth = box[2];
        props.ViewHeight = box[3];
        return;
    }
    auto side = [&](TSVGAttributeType AAttr, double AParent) {
        const std::string text = rtl::Trim(AEl->AttributeValue(AAttr));
        if (text.empty()) return AParent;
        if (text.back() == '%') {
            double v = 0;
            if (AParent > 0 &&
                XmlTryStrToFloat(std::string_view(text).substr(0, text.size() - 1), v))
                return v / 100 * AParent;
            return 0.0;
        }
        double v = 0;
        TQvGDIValueUnit unit = qgvuDefault;
        return DoSVGValue(text, v, unit) && v > 0 ? v : 0.0;
    };
    props.ViewWidth = side(satWidth, props.ViewWidth);
    props.ViewHeight = side(satHeight, props.ViewHeight);
}

uint64_t TQvGDIReadSVG::CurrentColor() const {
    return FInherited.empty() ? 0 : FInherited.back().Color;
}

bool TQvGDIReadSVG::EvenOddFill() const {
    // The nearest element naming a rule gives it: a name that is none leaves its parent's.
    const std::vector<TSVGAttributeType>& passed = PassedAttributes();
    const size_t at = size_t(std::find(passed.begin(), passed.end(), satFillRule) - passed.begin());
    for (auto props = FInherited.rbegin(); props != FInherited.rend(); ++props) {
        const std::string_view text = props->Passed[at];
        if (text == QvGDIFillRuleNames[0] || text.empty()) return false;
        if (text == QvGDIFillRuleNames[1]) return true;
    }
    return false;
}

// A style element's sheet; "@import" rules load only from inside the drawing's folder.
void TQvGDIReadSVG::HandleCSS(const std::string& AText) {
    TQvCSSParser parser(FCSS);
    parser.ImportDir = !FSvgDir.empty() ? FSvgDir : FFileDir;
    parser.Parse(AText);
}

// Whether a text or one of its spans takes its text from a formula (its result is not known
// until the load's formulas are evaluated, so the text is not empty).
static bool HasTextFormula(const TQvGDITextBaseObject* AText) {
    if (!AText->Text()->GetExpression().empty()) return true;
    for (int i = 0; i < AText->Count(); ++i)
        if (HasTextFormula(AText->Items(i))) return true;
    return false;
}

// The end of a "text": an empty text is removed (by option), a text of an Inkscape drawing
// with one span folds it in, and spans without a vertical position take their parent's.
void TQvGDIReadSVG::EndText() {
    FPendingBlank = nullptr;
    TQvGDIGroupObject* group = CurrGroup();
    auto* text = dynamic_cast<TQvGDITextObject*>(group->Last());
    if (!text || text->Type() != qgotText) return;
    if (HasOption(qgrsoDeleteEmptyTexts) && text->GetPlainText().empty() && !HasTextFormula(text)) {
        group->Delete(group->Count() - 1);
        return;
    }
    if (!FManager->RootSVG()->InkscapeVersion.empty() && text->Count() == 1) text->Simplify();
    if (text->Count() > 0) FixupText(text, text->Y(0));
}

void TQvGDIReadSVG::FixupText(TQvGDITextBaseObject* AText, double AY) {
    for (int i = 0; i < AText->Count(); ++i) {
        TQvGDITextBaseObject* span = AText->Items(i);
        bool hasPoint = span->TQvGDICoordObject::Count() > 0;
        // The line's y for code that reads a span's point; unflagged, so the span still
        // continues the run (after any dy before it) and is written without a y.
        if (hasPoint && !span->GetCoordY(0)->GetAssigned()) {
            span->GetCoordY(0)->SetAsFloat(AY);
            span->GetCoordY(0)->SetAssigned(false);
        }
        if (span->Count() > 0) FixupText(span, hasPoint ? span->Y(0) : AY);
    }
}

double TQvGDIReadSVG::RootFontSize() const {
    return FManager->RootSVG()->FontSize()->GetAsFloat();
}

// ---- Animation value lists -------------------------------------------------------------------

void TQvGDISvgValuesList::Parse(std::string_view AValues) {
    std::string rest(AValues);
    while (!rest.empty()) {
        TQvGDISvgAniValue& entry = FValues.emplace_back();
        size_t semi = rest.find(';');
        std::string part = rtl::Trim(std::string_view(rest).substr(0, semi));
        rest = semi == std::string::npos ? std::string() : rtl::Trim(rest.substr(semi + 1));
        uint64_t color = 0;
        double opacity = 1;
        if (part == "none") {
            entry.Type_ = qgsatNone;
        } else if (part == "inline") {
            entry.Type_ = qgsatInline;
        } else if (part.empty()) {
            continue;
        } else if (TryParseColor(part, color, opacity)) {
            entry.Type_ = qgsatColor;
            entry.Values.push_back(double(uint32_t(color)));
        } else {
            entry.Type_ = qgsatFloat;
            SvgStrToFloatArray(part, entry.Values, 1);
        }
    }
}

bool TQvGDISvgValuesList::AllNonNumber() const {
    if (FValues.empty()) return false;
    for (const auto& v : FValues)
        if (v.Type_ != qgsatNone && v.Type_ != qgsatInline) return false;
    return true;
}

bool TQvGDISvgValuesList::Valid(bool ACheckFirstLast) const {
    if (FValues.empty() || FValues[0].Values.empty()) return false;
    size_t n = FValues[0].Values.size();
    for (const auto& v : FValues)
        if (v.Values.size() != n) return false;
    if (!ACheckFirstLast) return true;
    return n == 1 && FValues.size() >= 2 && std::fabs(FValues.front().Values[0]) < 1e-5 &&
           std::fabs(FValues.back().Values[0] - 1) < 1e-5;
}
