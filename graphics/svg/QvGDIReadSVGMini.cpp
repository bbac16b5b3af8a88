// The fast reader of the writer's drawings: tags are cut out of the byte stream, element names
// compared as text, attributes handed to the values the objects find under their names.
#include "graphics/svg/QvGDIReadSVGMini.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <unordered_map>

// Reads a saved drawing in one forward pass and fills the manager's object tree as it goes.
// ReadXML checks the document element, then ReadElement alternates text stretches and tags, and
// DoTag keeps the stack of open elements in FObjects and the drawing groups in FGroups. DoElement
// makes or finds the object for a tag and leaves it in the FCurr fields, where the attribute
// methods pick it up. Because nothing is looked up ahead, gradients have to be read before the
// objects that use them, while pointer references are resolved after the last tag.
enum class TQvGDIReadSVGMini::TKind : uint8_t {
    None,
    Group,
    Svg,
    Line,
    Path,
    Rect,
    Text,
    Ellipse,
    Circle,
    Polygon,
    Polyline,
    Image,
    Stop,
    LinearGradient,
    RadialGradient,
    Arc,
    ArcR2,
    ArcScale,
    LinScale,
    ScrollScale,
    Chart,
    ChartLegend,
    BmpGroup,
    Tick,
    Pointer,
    ChartXAxis,
    ChartYAxis,
    ChartSerie,
    ChartSerieValue,
    ChartValue,
    CtrlEdit,
    CtrlButton,
    CtrlCheckBox,
    CtrlListBox,
    CtrlVListBox,
    CtrlSpinEdit,
    CtrlSpinSelect,
    CtrlBarCode,
    Control,
    Defs,
    Skip // definitions that are not drawn: their content is passed over
};

namespace {

// Backspace (8) counts as a blank here. ReadXML cuts the document element's name at the same five
// characters, so the two sets have to stay alike.
bool IsBlank(char c) {
    return c == 8 || c == 9 || c == 10 || c == 13 || c == 32;
}

// The font of a text, a drawn control or a fill-in field; null for other objects.
TQvGDIFont* FontOf(TQvGDIObject* AObject) {
    if (!AObject) return nullptr;
    if (AObject->Type() == qgotText) return static_cast<TQvGDIFontObject*>(AObject)->Font();
    if (AObject->Type() == qgotControl) return static_cast<TQvGDIControlObject*>(AObject)->Font();
    // The cast covers all classes derived from the font control at once, where the other branches
    // test a single type value.
    if (auto* c = dynamic_cast<TQvGDICtrlFontObject*>(AObject)) return c->Font();
    if (AObject->Type() == qgotScrollScale)
        return static_cast<TQvGDIScrollScaleObject*>(AObject)->Font();
    return nullptr;
}

} // namespace

// Element names of the dialect, compared as text.
const std::unordered_map<std::string_view, TQvGDIReadSVGMini::TKind>& TQvGDIReadSVGMini::Kinds() {
    using K = TKind;
    // The keys are views of string literals, so they stay valid for the whole run and a lookup
    // needs no copy of the tag text. Case matters: "linearGradient" is found, "lineargradient" is
    // not. A name missing here becomes None, which differs from Skip: for an unlisted "a" around a
    // "rect" nothing is made, but the rect inside is still read and added to the current group.
    static const std::unordered_map<std::string_view, TKind> map = {
        {"g", K::Group},
        {"svg", K::Svg},
        {"line", K::Line},
        {"path", K::Path},
        {"rect", K::Rect},
        {"text", K::Text},
        {"ellipse", K::Ellipse},
        {"circle", K::Circle},
        {"polygon", K::Polygon},
        {"polyline", K::Polyline},
        {"image", K::Image},
        {"stop", K::Stop},
        {"linearGradient", K::LinearGradient},
        {"radialGradient", K::RadialGradient},
        {"qv:arc", K::Arc},
        {"qv:arcR2", K::ArcR2},
        {"qv:arcScale", K::ArcScale},
        {"qv:linScale", K::LinScale},
        {"qv:scrollScale", K::ScrollScale},
        {"qv:chartLegend", K::ChartLegend},
        {"qv:ctrlBarCode", K::CtrlBarCode},
        {"qv:chart", K::Chart},
        {"qv:bmpGroup", K::BmpGroup},
        {"qv:tick", K::Tick},
        {"qv:pointer", K::Pointer},
        {"qv:chartXAxis", K::ChartXAxis},
        {"qv:chartYAxis", K::ChartYAxis},
        {"qv:chartSerie", K::ChartSerie},
        {"qv:chartSerieValue", K::ChartSerieValue},
        {"qv:chartValue", K::ChartValue},
        {"qv:ctrlEdit", K::CtrlEdit},
        {"qv:ctrlButton", K::CtrlButton},
        {"qv:ctrlCheckBox", K::CtrlCheckBox},
        {"qv:ctrlListBox", K::CtrlListBox},
        {"qv:ctrlVListBox", K::CtrlVListBox},
        {"qv:ctrlSpinEdit", K::CtrlSpinEdit},
        {"qv:ctrlSpinSelect", K::CtrlSpinSelect},
        {"qv:control", K::Control},
        {"defs", K::Defs},
        {"clipPath", K::Skip},
        {"marker", K::Skip},
        {"symbol", K::Skip},
        {"pattern", K::Skip},
        {"filter", K::Skip},
        {"style", K::Skip}};
    return map;
}

TQvGDIReadSVGMini::TQvGDIReadSVGMini(TQvGDIManager* AManager)
    : FManager(AManager), FConvert(std::make_unique<TQvGDIReadSVG>(AManager)) {}

// Defined here, not in the header, because the unique_ptr members need the full types of the
// reader and the gradients to delete them, and the header only declares those classes.
TQvGDIReadSVGMini::~TQvGDIReadSVGMini() = default;

void TQvGDIReadSVGMini::LoadFromFile(const std::string& AFileName) {
    rtl::TFileStream stream(AFileName, rtl::TFileStream::fmOpenRead);
    LoadFromStream(stream);
}

// The stream is borrowed for the duration of the call. Reading goes in blocks, so afterwards its
// position may lie beyond the closing tag of the drawing.
void TQvGDIReadSVGMini::LoadFromStream(rtl::TStream& AStream) {
    FStream = &AStream;
    // Read-ahead left from an earlier stream would otherwise be parsed as the beginning of this
    // one.
    FBuffer.clear();
    FBufPos = 0;
    ReadXML();
    FStream = nullptr;
}

// ---- Bytes ---------------------------------------------------------------------------------

bool TQvGDIReadSVGMini::ReadUntil(char AByte, std::string& ABuffer) {
    ABuffer.clear();
    for (;;) {
        // A used-up buffer is refilled with up to 65536 bytes and shrunk to what the stream
        // delivered, so short reads are fine. Zero bytes mean the end: the result is then false,
        // even if ABuffer already holds a tail that no AByte closed.
        if (FBufPos == FBuffer.size()) {
            FBuffer.resize(65536);
            FBuffer.resize(FStream->Read(FBuffer.data(), FBuffer.size()));
            FBufPos = 0;
            if (FBuffer.empty()) return false;
        }
        // A stretch may span several blocks. Without a hit the rest of the block is appended and
        // the loop refills; with a hit the position moves one past AByte, so the byte is consumed
        // but not handed over.
        size_t hit = FBuffer.find(AByte, FBufPos);
        size_t end = hit == std::string::npos ? FBuffer.size() : hit;
        ABuffer.append(FBuffer, FBufPos, end - FBufPos);
        FBufPos = hit == std::string::npos ? end : hit + 1;
        if (hit != std::string::npos) return true;
    }
}

bool TQvGDIReadSVGMini::ReadUntil(char AByte) {
    std::string skipped;
    return ReadUntil(AByte, skipped);
}

// ---- Structure -----------------------------------------------------------------------------

bool TQvGDIReadSVGMini::ReadCommentEnd(std::string& ATag) {
    std::string piece;
    // A comment may contain ">", at which the tag was cut. For "<!-- a > b -->" ATag arrives as
    // "!-- a " and becomes "!-- a > b --" after one more piece. The minimum of 5 keeps the two
    // dashes of the opening "!--" from being taken for the closing ones.
    while (!(ATag.size() >= 5 && ATag.ends_with("--"))) {
        if (!ReadUntil('>', piece)) return false;
        ATag += ">" + piece;
    }
    return true;
}

void TQvGDIReadSVGMini::ReadXML() {
    // The declaration, comments and the document type come before the document element, which
    // must be "svg": another one is refused before the drawing is touched.
    std::string tag;
    do {
        if (!ReadUntil('<') || !ReadUntil('>', tag)) return;
        if (tag.starts_with("!--") && !ReadCommentEnd(tag)) return;
    } while (tag.starts_with("!") || tag.starts_with("?"));
    // The slash is among the end characters so that "svg/" also gives "svg". When no end character
    // is found, the minimum turns npos into the whole length.
    const std::string_view name(tag.data(), std::min(tag.find_first_of("/ \t\r\n\b"), tag.size()));
    if (name != "svg") throw rtl::Exception(NotSvgDrawingMessage(name));
    FManager->Clear();
    // The root stays at the bottom of FGroups: DoTag pops only while more than one entry is left,
    // so DoElement can use the last entry without a check.
    FGroups.assign(1, FManager->RootSVG());
    FObjects.clear();
    FPointerRefs.clear();
    if (DoTag(tag)) ReadElement();
    // This also runs when the stream ended early, because ReadElement simply returns then. An
    // exception from a setter passes it by.
    ResolvePointers();
}

void TQvGDIReadSVGMini::ReadElement() {
    std::string text, tag;
    for (;;) {
        // Text between tags belongs to the text element just opened. Unlike a tag, an empty
        // stretch ("<text></text>") goes on reading; only the end of the stream stops.
        if (!ReadUntil('<', text)) return;
        // Called for the blanks and line breaks between tags too, not just for real text. A
        // comment splits a text: "a<!-- x -->b" leads to two calls, one with "a" and one with "b".
        if (FSkip == 0) DoElementText(text);
        if (!ReadUntil('>', tag)) return;
        if (tag.starts_with("!--")) {
            if (!ReadCommentEnd(tag)) return;
            continue;
        }
        if (tag.starts_with("!") || tag.starts_with("?")) continue;
        if (!DoTag(tag)) return;
    }
}

// The stacks move here: an opening tag adds an entry to FObjects, a closing tag removes one, and a
// tag ending in "/" adds none. The result turns false when the closing tag of the outermost
// element empties the stack, or when a closing tag comes with nothing open.
bool TQvGDIReadSVGMini::DoTag(std::string_view ATag) {
    if (ATag.empty()) return true;
    if (ATag[0] == '/') {
        // The opening tags inside skipped content, and the skipped element itself, were counted in
        // FSkip and not pushed to FObjects, so their closing tags must not pop anything. For
        // "marker" with one open "g" inside, FSkip goes 1, 2, 1, 0.
        if (FSkip > 0) {
            --FSkip;
            return true;
        }
        if (FObjects.empty()) return false;
        FObjects.pop_back();
        // Only closing tags clear these two. That lets a gradient stay current across a row of
        // stops written as empty tags, each of which adds to the same gradient.
        FCurrSubObj = nullptr;
        FCurrGradient = nullptr;
        std::string_view name = ATag.substr(1);
        while (!name.empty() && IsBlank(name.back()))
            name.remove_suffix(1);
        if ((name == "g" || name == "qv:bmpGroup") && FGroups.size() > 1) FGroups.pop_back();
        if (name == "defs" && FDefs > 0) --FDefs;
        return !FObjects.empty();
    }
    bool empty = ATag.back() == '/';
    if (empty) ATag.remove_suffix(1);
    if (FSkip > 0) {
        if (!empty) ++FSkip;
        return true;
    }
    // DoElement reports a skipped element by raising FSkip, so the value before the call is
    // compared with the one after it.
    int before = FSkip;
    DoElement(ATag);
    if (FSkip > before) {
        if (empty) FSkip = before; // an empty definition has no content to pass over
        return true;
    }
    if (!empty) {
        // Pushed even when the element made nothing, so that its closing tag finds an entry to
        // pop. Children see the entry as their parent: a series value looks for Serie in it, an
        // axis or a tick for Obj.
        TTarget t = FCurrElem;
        if (FCurrObj) t = TTarget{FCurrObj, nullptr, nullptr};
        FObjects.push_back(t);
    }
    return true;
}

// Works in three steps: the name chooses what is made or which part of the parent is meant, the
// attributes are handed to it, and EndElement closes the work once all attributes are known. Some
// kinds read their tag themselves and return before the second step.
void TQvGDIReadSVGMini::DoElement(std::string_view ATag) {
    size_t nameEnd = 0;
    while (nameEnd < ATag.size() && !IsBlank(ATag[nameEnd]))
        ++nameEnd;
    std::string_view name = ATag.substr(0, nameEnd);
    FCurrObj = nullptr;
    FCurrElem = {};
    // The direct parent decides what context-bound elements mean, while new shapes go to the
    // innermost open group, whatever element lies between them.
    TQvGDIObject* cur = FObjects.empty() ? nullptr : FObjects.back().Obj;
    TQvGDIGroupObject* group = FGroups.back();
    auto it = Kinds().find(name);
    TKind kind = it == Kinds().end() ? TKind::None : it->second;
    // Inside "defs" only gradients are read; other definitions are not drawn.
    if (FDefs > 0 && kind != TKind::LinearGradient && kind != TKind::RadialGradient &&
        kind != TKind::Stop)
        kind = TKind::Skip;
    // Ticks and pointers are taken only directly below an arc or linear scale; this test is also
    // what makes the casts to the scale class below valid.
    bool isScale = cur && (cur->Type() == qgotArcScale || cur->Type() == qgotLineScale);
    switch (kind) {
    case TKind::None:
        break;
    case TKind::Skip:
        ++FSkip;
        return;
    case TKind::Defs:
        ++FDefs;
        break;
    case TKind::Group:
        FCurrObj = group->AddGroup();
        FGroups.push_back(static_cast<TQvGDIGroupObject*>(FCurrObj));
        break;
    case TKind::BmpGroup:
        FCurrObj = group->AddBitmapGroup();
        FGroups.push_back(static_cast<TQvGDIGroupObject*>(FCurrObj));
        break;
    case TKind::Svg:
        FCurrObj = FManager->RootSVG();
        FGroups.push_back(FManager->RootSVG());
        break;
    case TKind::Line:
        FCurrObj = group->AddLine();
        break;
    case TKind::Path:
        FCurrObj = group->AddPath();
        break;
    case TKind::Rect:
        // The class has to be chosen when the object is made, before any attribute is handed over,
        // so the tag text is searched for the corner radius up front.
        if (ATag.find("rx=\"") != std::string_view::npos)
            FCurrObj = group->AddRoundedRect();
        else
            FCurrObj = group->AddRect();
        break;
    case TKind::Text:
        FCurrObj = group->AddText();
        static_cast<TQvGDITextObject*>(FCurrObj)->Font()->Inherit(); // as the full reader
        break;
    case TKind::Ellipse:
        FCurrObj = group->AddEllipse();
        break;
    case TKind::Circle:
        // Inside an arc scale the circle describes the scale's existing center; its attributes go
        // there and no new shape appears in the group.
        if (cur && cur->Type() == qgotArcScale)
            FCurrObj = static_cast<TQvGDIArcScaleObject*>(cur)->Center();
        else
            FCurrObj = group->AddCircle();
        break;
    case TKind::Polygon:
        FCurrObj = group->AddPolygon(0);
        break;
    case TKind::Polyline:
        FCurrObj = group->AddPolyline(0);
        break;
    case TKind::Image:
        FCurrObj = group->AddImage();
        break;
    case TKind::Stop:
        if (FCurrGradient) FCurrGradient->Stops().Add();
        break;
    case TKind::LinearGradient:
    case TKind::RadialGradient:
        // Gradients are kept by the reader and not put into the drawing. The list holds them by
        // pointer, so FCurrGradient stays valid when the list grows.
        if (kind == TKind::LinearGradient)
            FGradients.push_back(std::make_unique<TQvGDILinearGradient>(nullptr));
        else
            FGradients.push_back(std::make_unique<TQvGDIRadialGradient>(nullptr));
        FCurrGradient = FGradients.back().get();
        break;
    case TKind::Arc:
        FCurrObj = group->AddArc();
        break;
    case TKind::ArcR2:
        FCurrObj = group->AddArcR2();
        break;
    case TKind::ArcScale:
        FCurrObj = group->AddArcScale();
        break;
    case TKind::LinScale:
        FCurrObj = group->AddLineScale();
        break;
    case TKind::ScrollScale:
        FCurrObj = group->AddScrollScale();
        break;
    case TKind::ChartLegend:
        if (cur && cur->Type() == qgotChart)
            FCurrElem.Legend = static_cast<TQvGDIChartObject*>(cur);
        break;
    case TKind::Chart:
        FCurrObj = group->AddChart();
        break;
    case TKind::Tick:
        if (isScale) FCurrSubObj = static_cast<TQvGDIScaleObject*>(cur)->Ticks().Add();
        break;
    case TKind::Pointer:
        if (isScale) {
            // The id names the pointer when it is made (it registers under the scale's id).
            std::string n, v, id;
            for (size_t pos = nameEnd; DoAttribute(ATag, pos, n, v);)
                if (n == "id") id = v;
            FCurrSubObj = static_cast<TQvGDIScaleObject*>(cur)->Pointers().Add(id);
        }
        break;
    case TKind::ChartXAxis:
    case TKind::ChartYAxis:
        // Axes belong to the chart already and are only looked up, so the element's attributes
        // change them in place.
        if (cur && cur->Type() == qgotChart) {
            auto* chart = static_cast<TQvGDIChartObject*>(cur);
            FCurrElem.Axis = kind == TKind::ChartXAxis ? &chart->XAxis() : &chart->YAxis();
        }
        break;
    case TKind::ChartSerie:
        if (cur && cur->Type() == qgotChart)
            FCurrElem.Serie = static_cast<TQvGDIChartObject*>(cur)->Series().Add(qgskBar);
        break;
    case TKind::ChartSerieValue:
        if (!FObjects.empty() && FObjects.back().Serie) {
            TQvGDIChartSerieValue* point = FObjects.back().Serie->Add(0);
            size_t pos = nameEnd;
            std::string n, v;
            // The first attribute is the point's value, whatever its name, and later ones are not
            // looked at. The point starts at 0 and keeps that when the tag has no attribute.
            if (DoAttribute(ATag, pos, n, v)) point->FY->SetAsString(v);
        }
        return;
    case TKind::ChartValue:
        DoChartValue(cur, ATag, nameEnd);
        return;
    case TKind::CtrlEdit:
        FCurrObj = group->AddCtrlEdit();
        break;
    case TKind::CtrlButton:
        FCurrObj = group->AddCtrlButton();
        break;
    case TKind::CtrlCheckBox:
        FCurrObj = group->AddCtrlCheckBox();
        break;
    case TKind::CtrlListBox:
        FCurrObj = group->AddCtrlListBox();
        break;
    case TKind::CtrlVListBox:
        FCurrObj = group->AddCtrlVirtualListBox();
        break;
    case TKind::CtrlSpinEdit:
        FCurrObj = group->AddCtrlSpinEdit();
        break;
    case TKind::CtrlSpinSelect:
        FCurrObj = group->AddCtrlSpinSelect();
        break;
    case TKind::CtrlBarCode:
        FCurrObj = group->AddCtrlBarCode();
        break;
    case TKind::Control:
        FCurrObj = group->AddControl();
        break;
    }
    // An element that stands for nothing has no receiver for its attributes, so they are dropped
    // unread.
    if (!FCurrObj && !FCurrElem.Axis && !FCurrElem.Serie && !FCurrElem.Legend && !FCurrSubObj &&
        !FCurrGradient)
        return;
    // No stroke unless an attribute gives one; set as the value's start, not as read from the
    // file, so writing the drawing back adds no "stroke" the file did not have.
    if (auto* s = dynamic_cast<TQvGDIStrokeObject*>(FCurrObj))
        s->Stroke()->Color()->SetRawValue(QvGDIColorNone);
    // The list in FSpelled belongs to the previous element; clearing the flag makes it be built
    // anew when this element needs it.
    FSpelledMade = false;
    DoAttributes(ATag, nameEnd);
    EndElement();
    if (kind == TKind::LinearGradient || kind == TKind::RadialGradient || kind == TKind::Stop)
        EndGradientPart(ATag, kind == TKind::Stop);
}

// ---- Attributes ----------------------------------------------------------------------------

bool TQvGDIReadSVGMini::DoAttribute(std::string_view ATag, size_t& APos, std::string& AName,
                                    std::string& AValue) {
    while (APos < ATag.size() && IsBlank(ATag[APos]))
        ++APos;
    size_t start = APos;
    while (APos < ATag.size() && !IsBlank(ATag[APos]) && ATag[APos] != '=')
        ++APos;
    if (APos == start) return false;
    AName.assign(ATag.substr(start, APos - start));
    size_t open = ATag.find('"', APos);
    if (open == std::string_view::npos) return false;
    size_t close = ATag.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    // Unescaping comes after the cut, so a quote written as an entity inside the value cannot end
    // it early.
    AValue = TXmlDoc::Unescape(ATag.substr(open + 1, close - open - 1));
    APos = close + 1;
    return true;
}

void TQvGDIReadSVGMini::DoAttributes(std::string_view ATag, size_t APos) {
    std::string name, value;
    while (DoAttribute(ATag, APos, name, value))
        DoAttribute(name, value);
}

// The element's own object, axis or series is asked first, and the tick, pointer or gradient only
// if that gave nothing. A series is not asked for "value", so this lookup does not deliver that
// name to it.
TQvGDIValue* TQvGDIReadSVGMini::FindTargetValue(const std::string& AName) const {
    TQvGDIValue* v = nullptr;
    if (FCurrObj)
        v = FCurrObj->FindValue(AName);
    else if (FCurrElem.Axis)
        v = FCurrElem.Axis->FindValue(AName);
    else if (FCurrElem.Serie && AName != "value")
        v = FCurrElem.Serie->FindValue(AName);
    if (!v && FCurrSubObj) v = FCurrSubObj->FindValue(AName);
    if (!v && FCurrGradient) v = FCurrGradient->FindValue(AName);
    return v;
}

// The order of the tests is the precedence: special cases of an object come first, then DoExtra,
// then the value found under the name, and DoFallback gets what is left. A name handled earlier
// does not reach the later steps.
void TQvGDIReadSVGMini::DoAttribute(const std::string& AName, const std::string& AValue) {
    std::string name = rtl::LowerCase(AName);
    if (FCurrObj) {
        if ((name == "fill" || name == "stroke") && AValue.starts_with("url("))
            return DoPaintUrl(name == "fill", AValue);
        if (name == "transform") return DoTransform(AValue);
        if (name == "visibility") return FCurrObj->Visible()->SetAsBoolean(AValue != "hidden");
        // The declared size of the drawing, by which a view scales it.
        if (FCurrObj == FManager->RootSVG() && (name == "width" || name == "height")) {
            // A size that cannot be read counts as 100. There is no return here: the attribute
            // goes on and is also treated like any other of the root.
            double size = XmlStrToFloatDef(AValue, 100.0);
            (name == "width" ? FManager->RootSVG()->OrigWidth : FManager->RootSVG()->OrigHeight) =
                size;
        }
    }
    // A list's selection waits for its items: setting the items clears it.
    if (name == "value" && FCurrObj &&
        (FCurrObj->Type() == qgotCtrlListBox || FCurrObj->Type() == qgotCtrlSpinSelect)) {
        FSelected = AValue;
        FHasSelected = true;
        return;
    }
    if (DoExtra(name, AValue)) return;
    if (TQvGDIValue* v = FindTargetValue(name)) {
        if (name == "font-weight")
            v->SetAsBoolean(AValue == "bold");
        else if (name == "font-style")
            v->SetAsBoolean(AValue == "italic");
        else if (AValue.starts_with("="))
            v->SetExpression(AValue.substr(1));
        else if (v->Type() == qgvtColor) {
            FConvert->DoValue(v, AValue);
            v->SetAssigned(true); // given by the file even when it equals the start value
        } else if (int32_t bits = 0; name == "text-decoration") {
            // A decoration that DecorationOf does not recognize leaves the value as it was.
            if (TQvGDIReadSVG::DecorationOf(AValue, bits)) v->SetAsInteger(bits);
        } else
            v->SetAsString(AValue);
        // A font value is the element's own even where it equals the start value.
        if (const TQvGDIFont* font = FontOf(FCurrObj); font && !font->FindValueName(v).empty())
            v->SetAssigned(true);
        return;
    }
    if (FCurrObj || FCurrGradient) DoFallback(name, AValue);
}

// The caller makes sure that an object or a gradient is current; the "id" branch relies on it when
// there is no object.
bool TQvGDIReadSVGMini::DoFallback(const std::string& AName, const std::string& AValue) {
    TQvGDIObjectType type = FCurrObj ? FCurrObj->Type() : qgotNone;
    // Stop attributes go to the stop added last, which is the one DoElement has just made. On the
    // gradient's own tag there is none yet, and the pointer is null.
    TQvGDIGradientStop* stop = FCurrGradient && FCurrGradient->Stops().Count() > 0
                                   ? FCurrGradient->Stops()[FCurrGradient->Stops().Count() - 1]
                                   : nullptr;
    if (AName == "id") {
        if (FCurrObj)
            FCurrObj->SetId(AValue);
        else
            FCurrGradient->SetId(AValue);
    } else if (type == qgotEllipse && (AName == "cx" || AName == "cy")) {
        auto* e = static_cast<TQvGDICoordObject*>(FCurrObj);
        (AName == "cx" ? e->GetCoordX(0) : e->GetCoordY(0))
            ->SetAsFloat(XmlStrToFloatDef(AValue, 0.0));
    } else if (type == qgotEllipse && (AName == "rx" || AName == "ry")) {
        auto* e = static_cast<TQvGDICoordObject*>(FCurrObj);
        // The ellipse is stored as two corners, and the first one holds the center until the
        // radius arrives. With cx 50 and rx 20 the second X becomes 70, then the first 30. The
        // second must be set first, since it needs the center the next line overwrites; for the
        // same reason the center has to precede the radius in the tag.
        double r = XmlStrToFloatDef(AValue, 0.0);
        TQvGDIValue* c1 = AName == "rx" ? e->GetCoordX(0) : e->GetCoordY(0);
        TQvGDIValue* c2 = AName == "rx" ? e->GetCoordX(1) : e->GetCoordY(1);
        c2->SetAsFloat(c1->GetAsFloat() + r);
        c1->SetAsFloat(c1->GetAsFloat() - r);
    } else if (type == qgotImage && (AName == "href" || AName == "xlink:href")) {
        DoImage(AValue, FCurrObj);
    } else if (AName == "offset" && stop) {
        stop->Offset()->SetAsString(AValue);
    } else if (AName == "stop-color" && stop) {
        stop->Color()->SetAsString(AValue);
    } else if (AName == "points" && (type == qgotPolyline || type == qgotPolygon)) {
        TDynDoubleArray values;
        SvgStrToFloatArray(AValue, values, 1);
        static_cast<TQvGDICoordObject*>(FCurrObj)->SetCoords(values);
    } else if (TQvGDIFont* font = FontOf(FCurrObj); font && AName.starts_with("font-")) {
        if (AName == "font-weight")
            font->Bold()->SetAsBoolean(AValue == "bold");
        else if (AName == "font-style")
            font->Italic()->SetAsBoolean(AValue == "italic");
        else if (AName == "font-family")
            font->Name()->SetAsString(AValue);
        else if (AName == "font-size")
            font->Size()->SetAsString(AValue);
        else
            return false;
    } else {
        return false;
    }
    return true;
}

TQvGDIGradient* TQvGDIReadSVGMini::FindGradient(const std::string& AId) const {
    // With a repeated id the gradient read first wins.
    for (const auto& g : FGradients)
        if (g->Id() == AId) return g.get();
    return nullptr;
}

void TQvGDIReadSVGMini::DoPaintUrl(bool AFill, const std::string& AValue) {
    // Shorter text would make the length below wrap around. The id is cut by position: "url(#g1)"
    // has 8 characters, so 2 are taken from position 5, giving "g1".
    if (AValue.size() < 6) return;
    TQvGDIGradient* g = FindGradient(AValue.substr(5, AValue.size() - 6));
    TQvGDIGradientItem* item = nullptr;
    if (auto* fill = dynamic_cast<TQvGDIFillObject*>(FCurrObj); fill && AFill) item = fill->Fill();
    auto* stroke = dynamic_cast<TQvGDIStrokeObject*>(FCurrObj);
    if (stroke && !AFill) item = stroke->Stroke();
    // An unknown gradient, or an object without the wanted fill or stroke, leaves the paint
    // unchanged. Past this line a stroke is known to exist when AFill is false.
    if (!g || !item) return;
    // The object has a stroke of its own, painted by the gradient.
    if (!AFill) stroke->Stroke()->Color()->SetAssigned(true);
    // The object gets a gradient of its own with the same content, so several objects can name one
    // id and none depends on the reader's list, which ends with the reader.
    TQvGDIGradient* copy = g->Type() == qggtRadial
                               ? static_cast<TQvGDIGradient*>(item->AddRadialGradient())
                               : item->AddLinearGradient();
    copy->Assign(*g);
}

// "name(numbers) name(numbers) ..." as the writer writes transform lists.
void TQvGDIReadSVGMini::DoTransform(const std::string& AValue) {
    // For "translate(10,20) rotate(45)" the first round takes the name up to position 9 and the
    // numbers up to 15. The next starts at 16, where the blank before "rotate" is trimmed. Text
    // without a proper pair of brackets ends the loop, and transforms added before it stay.
    TQvGDITransforms* list = FCurrObj->AddTransforms();
    size_t pos = 0;
    while (pos < AValue.size()) {
        size_t open = AValue.find('(', pos), close = AValue.find(')', pos);
        if (open == std::string::npos || close == std::string::npos || close < open) return;
        std::string name = AValue.substr(pos, open - pos);
        while (!name.empty() && IsBlank(name.front()))
            name.erase(0, 1);
        TDynDoubleArray numbers;
        SvgStrToFloatArray(std::string_view(AValue).substr(open + 1, close - open - 1), numbers, 1);
        list->Add(name, numbers);
        pos = close + 1;
    }
}

void TQvGDIReadSVGMini::DoImage(const std::string& AText, TQvGDIObject* AImage) {
    TQvGDIInlineImage data;
    // Data that is not an inline image, or is empty, leaves the image object in the drawing
    // without a picture set here.
    if (!TQvGDIReadSVG::DoInlineImage(AText, data) || data.Bytes.empty()) return;
    // The decoder is a replaceable function and may be absent; the image is then kept without its
    // bitmap. The cast relies on the caller having checked the object's type.
    if (QvGDIImageDecoder())
        static_cast<TQvGDIImageObject*>(AImage)->SetBMP(QvGDIImageDecoder()(data));
}
