// What many kinds of element share: identity, visibility, transforms, filter, clip path and
// mouse scripts of every object, class styles from the style sheet, fill and stroke paints,
// fonts, object parameters in "desc", control rectangles, and texts with their spans.
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>
#include <array>

namespace {

// The items of a coordinate list ("10 30,50"): one item for a single value.
std::vector<std::string> ListItems(std::string_view AText) {
    std::vector<std::string> items;
    size_t i = 0;
    while (i < AText.size()) {
        while (i < AText.size() && (AText[i] == ',' || static_cast<unsigned char>(AText[i]) <= ' '))
            ++i;
        size_t start = i;
        while (i < AText.size() && AText[i] != ',' && static_cast<unsigned char>(AText[i]) > ' ')
            ++i;
        if (i > start) items.emplace_back(AText.substr(start, i - start));
    }
    return items;
}

// Whether a coordinate list has two items or more.
bool HasTwoItems(std::string_view AText) {
    auto separator = [](char c) { return c == ',' || static_cast<unsigned char>(c) <= ' '; };
    size_t i = 0;
    for (int items = 0; i < AText.size();) {
        while (i < AText.size() && separator(AText[i]))
            ++i;
        if (i == AText.size()) break;
        if (++items == 2) return true;
        while (i < AText.size() && !separator(AText[i]))
            ++i;
    }
    return false;
}

// The characters (code points) of a UTF-8 text.
std::vector<std::string> Characters(std::string_view AText) {
    std::vector<std::string> chars;
    for (char c : AText) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || chars.empty()) chars.emplace_back();
        chars.back() += c;
    }
    return chars;
}

bool HasFormula(const TQvGDIValue* AValue) {
    return AValue->Formula() != nullptr;
}

// Elements whose "opacity" is their own as a whole rather than their paint's.
bool IsGroupElement(const TSVGObject* AEl) {
    switch (AEl->Type_()) {
    case sotGroup:
    case sotSVG:
    case sotSymbol:
    case sotMarker:
    case sotPattern:
    case sotUse:
    case sotA:
        return true;
    default:
        return false;
    }
}

// Removes one pair of enclosing single quotes.
std::string_view StripSingleQuotes(std::string_view AText) {
    if (AText.size() >= 2 && AText.front() == '\'' && AText.back() == '\'')
        AText = AText.substr(1, AText.size() - 2);
    return AText;
}

} // namespace

// ---- Class styles ----------------------------------------------------------------------------

namespace {

// A font size of the style sheet in pixels (72 points per inch, 0.75 point per pixel); false
// when the value has no unit to convert.
bool CSSFontSize(const TQvCSSPropValue& AValue, double ARootFont, double& ASize) {
    double v = AValue.ValFloat;
    if (AValue.ValUnit == qvcvPERCENT) {
        ASize = v / 100 * 12 / 0.75;
        return true;
    }
    switch (AValue.SubUnit) {
    case qvcuPercent:
        ASize = v * ARootFont / 0.75;
        return true;
    case qvcuIN:
        ASize = v * 72 / 0.75;
        return true;
    case qvcuCM:
        ASize = v / 2.54 * 72 / 0.75;
        return true;
    case qvcuMM:
        ASize = v / 25.4 * 72 / 0.75;
        return true;
    case qvcuEM:
        ASize = v * ARootFont / 0.75;
        return true;
    case qvcuEX:
        ASize = v;
        return true;
    case qvcuPT:
        ASize = v / 0.75;
        return true;
    case qvcuPica:
        ASize = v / 0.75 * 12;
        return true;
    case qvcuPX:
        ASize = v;
        return true;
    default:
        return false;
    }
}

} // namespace

// Only class selectors apply; a later rule of the same class is applied after the first.
void TQvGDIReadSVG::DoCSS(TQvGDIObject* AObject, TElement* AEl) {
    const std::string_view given = AEl->AttributeValue(satClass);
    if (given.empty()) return;
    const std::string cls = rtl::LowerCase(given);
    auto* font = QvGDIKindCast<TQvGDIFontObject>(AObject);
    auto* fill = QvGDIKindCast<TQvGDIFillObject>(AObject);
    auto* stroke = QvGDIKindCast<TQvGDIStrokeObject>(AObject);
    for (const TQvCSSSelector* sel = FCSS.GetSelector("." + cls); sel; sel = sel->Linked()) {
        const TQvCSSProperties& props = sel->Props();
        for (int i = 0; i < props.Count(); ++i) {
            const TQvCSSPropValue& p = props[i];
            if (font) {
                TQvGDIFont* f = font->Font();
                double size = 0;
                switch (p.PropId) {
                case qvcpFONT_FAMILY:
                    f->Name()->SetValue(p.ValStr);
                    break;
                case qvcpFONT_SIZE:
                    if (CSSFontSize(p, RootFontSize(), size)) f->Size()->SetAsFloat(size);
                    break;
                case qvcpFONT_STYLE:
                    if (p.ValUnit == qvcvITALIC) f->Italic()->SetAsBoolean(true);
                    break;
                case qvcpFONT_VARIANT:
                    if (p.ValUnit == qvcvBOLD) f->Bold()->SetAsBoolean(true);
                    break;
                case qvcpFONT_WEIGHT:
                    f->Bold()->SetAsBoolean(p.ValUnit == qvcvBOLD || p.ValUnit == qvcvBOLDER);
                    break;
                default:
                    break;
                }
            }
            if (fill) {
                if (p.PropId == qvcpFILL) fill->Fill()->Color()->SetValue(uint32_t(p.ValInt));
                if (p.PropId == qvcpOPACITY) fill->Fill()->Opacity()->SetAsFloat(p.ValFloat);
            }
            if (stroke) {
                TQvGDIStroke* s = stroke->Stroke();
                if (p.PropId == qvcpSTROKE) s->Color()->SetValue(uint32_t(p.ValInt));
                if (p.PropId == qvcpSTROKE_WIDTH) s->Width()->SetAsFloat(p.ValFloat);
                if (p.PropId == qvcpSTROKE_OPACITY) s->Opacity()->SetAsFloat(p.ValFloat);
            }
        }
    }
}

// ---- Common attributes -----------------------------------------------------------------------

void TQvGDIReadSVG::DoObject(TQvGDIObject* AObject, TElement* AEl) {
    const std::string_view id = AEl->AttributeValue(satId);
    if (!id.empty()) AObject->SetId(std::string(id));
    AObject->LocalId()->SetValue(std::string(AEl->AttributeValue(satQvLocalId)));
    AObject->SetDescription(FDescription);
    if (AEl->HasAttribute(satQvPivotX)) {
        TQvGDIValuePivotPoint* pivot = AObject->AddPivot();
        DoValue(pivot->X(), AEl->AttributeValue(satQvPivotX));
        DoValue(pivot->Y(), AEl->AttributeValue(satQvPivotY));
    }
    if (std::string_view align = AEl->AttributeValue(satQvAlignLayout); !align.empty()) {
        if (align == "contents") align = "client";
        if (align == "fitleft") align = "left";
        if (align == "fitright") align = "right";
        DoValue(AObject->Align(), align,
                {"none", "left", "top", "right", "bottom", "center", "client", "content", "fit"});
    }
    DoCSS(AObject, AEl);
    if (const std::string_view vis = AEl->AttributeValue(satVisibility); vis.starts_with("="))
        DoValue(AObject->Visible(), vis, "visible", "hidden");
    else if (!FInherited.empty() && FInherited.back().HideSelf)
        AObject->Visible()->SetAsBoolean(false);
    else if (rtl::TrimView(vis) == "visible")
        AObject->Visible()->SetAsBoolean(true);
    if (const std::string_view t = AEl->AttributeValue(satTransform); !t.empty())
        DoTransforms(AObject->AddTransforms(), t);
    if (std::string filter(AEl->AttributeValue(satFilter)); !filter.empty() && DoURL(filter)) {
        if (TQvGDIObjEffect* effect = FManager->Effects()->Find(filter))
            AObject->AddEffect(effect); // an image sizes its tiles when its size is known
        else
            FLinkFixup.push_back({AObject, TLinkKind::Filter, filter});
    }
    if (AEl->HasAttribute(satClipPath)) {
        std::string id = rtl::Trim(AEl->AttributeValue(satClipPath));
        if (DoURL(id)) FLinkFixup.push_back({AObject, TLinkKind::ClipPath, id});
    }
    // Scripts are kept as texts only; nothing in the library runs them.
    const std::pair<TSVGAttributeType, TQvGDIValueString* (TQvGDIMouseEvents::*)() const> events[] =
        {{satOnMouseOver, &TQvGDIMouseEvents::Enter},
         {satOnMouseOut, &TQvGDIMouseEvents::Leave},
         {satOnMouseDown, &TQvGDIMouseEvents::Down},
         {satOnMouseUp, &TQvGDIMouseEvents::Up}};
    for (const auto& [attr, field] : events)
        if (AEl->HasAttribute(attr))
            (AObject->AddMouseEvents()->*field)()->SetValue(std::string(AEl->AttributeValue(attr)));
}

void TQvGDIReadSVG::DoFillObject(TQvGDIObject* AObject, TElement* AEl) {
    DoObject(AObject, AEl);
    if (auto* stroke = QvGDIKindCast<TQvGDIStrokeObject>(AObject)) DoStroke(stroke->Stroke(), AEl);
    if (auto* fill = QvGDIKindCast<TQvGDIFillObject>(AObject)) DoFill(fill->Fill(), AEl);
    // An inherited "currentColor" is the colour where it is used: an element giving its own
    // "color" paints in it.
    const TInheritedProps* props = FInherited.empty() ? nullptr : &FInherited.back();
    if (props && props->ColorDepth == int(FInherited.size()) - 1) {
        auto* fill = QvGDIKindCast<TQvGDIFillObject>(AObject);
        if (fill && props->FillCurrent && AEl->AttributeValue(satFill).empty()) {
            fill->Fill()->Color()->SetValue(CurrentColor());
            fill->Fill()->Color()->SetAssigned(true);
        }
        auto* stroke = QvGDIKindCast<TQvGDIStrokeObject>(AObject);
        if (stroke && props->StrokeCurrent && AEl->AttributeValue(satStroke).empty()) {
            stroke->Stroke()->Color()->SetValue(CurrentColor());
            stroke->Stroke()->Color()->SetAssigned(true);
        }
    }
    if (AEl->AttributeValue(satDisplay) == "none") AObject->Visible()->SetAsBoolean(false);
}

// An opacity: a number or a percentage ("50%" is 0.5); any other text ("0.1mm") is invalid
// and leaves the value.
void TQvGDIReadSVG::DoOpacityValue(TQvGDIValue* AValue, std::string_view AText) const {
    if (AText.empty()) return;
    if (AText.front() == '=') return DoValue(AValue, AText);
    std::string_view text = rtl::TrimView(AText);
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    double v = 0;
    if (XmlTryStrToFloat(text, v)) AValue->SetAsFloat(percent ? v / 100 : v);
}

// The fill's opacity: a shape's "opacity" times its "fill-opacity", its own or inherited; a
// container keeps its "opacity" (its own as a whole), while its "fill-opacity" is inherited by
// the shapes inside it.
void TQvGDIReadSVG::DoOpacity(TQvGDIValue* AValue, TElement* AEl) {
    const std::string_view opacity = AEl->AttributeValue(satOpacity);
    const std::string_view fill = AEl->AttributeValue(satFillOpacity);
    if (IsGroupElement(AEl)) return DoOpacityValue(AValue, opacity);
    double part = 1;
    if (!fill.empty()) {
        FOwnFillOpacity.insert(AValue);
        DoOpacityValue(AValue, fill);
        if (HasFormula(AValue)) return;
        part = AValue->GetAsFloat();
    } else if (!FInherited.empty() && FInherited.back().FillOpacity != 1) {
        part = FInherited.back().FillOpacity;
        AValue->SetAsFloat(part);
    }
    const std::string_view paint = rtl::TrimView(AEl->AttributeValue(satFill));
    if ((paint.empty() || paint == "inherit") && !FInherited.empty() &&
        FInherited.back().FillAlpha != 1 && !HasFormula(AValue)) {
        part *= FInherited.back().FillAlpha;
        AValue->SetAsFloat(part);
    }
    if (opacity.empty()) return;
    if (part != 1) AValue->SetAsFloat(1);
    DoOpacityValue(AValue, opacity);
    if (!HasFormula(AValue)) AValue->SetAsFloat(part * AValue->GetAsFloat());
}

void TQvGDIReadSVG::DoFill(TQvGDIBrush* ABrush, TElement* AEl) {
    DoOpacity(ABrush->Opacity(), AEl);
    std::string_view text = rtl::TrimView(AEl->AttributeValue(satFill));
    if (text.empty()) return;
    double a = 1;
    text = StripSingleQuotes(text);
    std::string id, fallback;
    if (text.starts_with("url(") && DoURL(id = text, fallback)) {
        // A fallback that is no colour makes the whole value invalid: the fill is inherited.
        if (!fallback.empty() && fallback != "none" && !IsColorText(fallback)) return;
        // Resolved after the walk: the gradient or pattern may be defined later.
        FPaintFixup.push_back({ABrush, ABrush, id, !fallback.empty()});
        if (!fallback.empty() && fallback != "none") DoColor(ABrush->Color(), fallback, a);
        if (fallback == "none") ABrush->Color()->SetValue(QvGDIColorNone);
    } else if (text == "none") {
        ABrush->Color()->SetValue(QvGDIColorNone);
    } else {
        DoColor(ABrush->Color(), text, a);
        a = std::clamp(a, 0.0, 1.0);
    }
    // A group's brush opacity is its opacity as a whole: the alpha reaches its shapes instead.
    if (!HasFormula(ABrush->Opacity()) && a != 1 && !IsGroupElement(AEl))
        ABrush->Opacity()->SetAsFloat(a * ABrush->Opacity()->GetAsFloat());
}

void TQvGDIReadSVG::DoStroke(TQvGDIStroke* AStroke, TElement* AEl) {
    const std::string_view stroke = rtl::TrimView(AEl->AttributeValue(satStroke));
    std::string_view s = StripSingleQuotes(stroke);
    std::string id, fallback;
    bool url = s.starts_with("url(") && DoURL(id = s, fallback);
    if (url) s = id;
    if (url && !fallback.empty() && fallback != "none" && !IsColorText(fallback)) {
        s = {}; // an invalid value: the stroke is inherited
        url = false;
    }
    if (s == "none" && !url) AStroke->Color()->SetValue(QvGDIColorNone);
    // Without a width of its own, an element holds the one a group around it gives, unflagged:
    // the painter takes it where no flagged width is nearer, and it is not written back.
    const std::string_view width = rtl::TrimView(AEl->AttributeValue(satStrokeWidth));
    if (!width.empty() && width != "inherit") {
        DoLength(AStroke->Width(), width, 2);
    } else if (const std::string_view passed = PassedText(satStrokeWidth);
               !passed.empty() && passed[0] != '=' && !HasFormula(AStroke->Width())) {
        DoLength(AStroke->Width(), passed, 2);
        AStroke->Width()->SetAssigned(false);
    }
    // An opacity of its own also fades a stroke colour the object inherits.
    if (AEl->HasAttribute(satStrokeOpacity))
        DoOpacityValue(AStroke->Opacity(), AEl->AttributeValue(satStrokeOpacity));
    else if (!IsGroupElement(AEl) && !FInherited.empty() && FInherited.back().StrokeOpacity != 1 &&
             !HasFormula(AStroke->Opacity()))
        AStroke->Opacity()->SetAsFloat(FInherited.back().StrokeOpacity); // inherited
    if (!s.empty()) {
        double a = 1;
        if (!url) DoColor(AStroke->Color(), stroke, a);
        // A shape's own "opacity" fades its stroke too.
        if (AEl->HasAttribute(satOpacity) && !IsGroupElement(AEl) &&
            !HasFormula(AStroke->Opacity())) {
            double stroke = AStroke->Opacity()->GetAsFloat();
            DoOpacityValue(AStroke->Opacity(), AEl->AttributeValue(satOpacity));
            if (!HasFormula(AStroke->Opacity()))
                AStroke->Opacity()->SetAsFloat(stroke * AStroke->Opacity()->GetAsFloat());
        }
        if (!HasFormula(AStroke->Opacity()) && a != 1)
            AStroke->Opacity()->SetAsFloat(a * AStroke->Opacity()->GetAsFloat());
        if (url) {
            AStroke->Color()->SetAssigned(true); // the object has a stroke of its own
            FPaintFixup.push_back({AStroke, nullptr, std::string(s), !fallback.empty()});
            if (!fallback.empty()) DoColor(AStroke->Color(), fallback, a);
        }
    }
    const std::string_view dashes = AEl->AttributeValue(satStrokeDashArray);
    if (!dashes.empty() && dashes != "none") {
        std::vector<double>& values = FNumbers;
        DashesOf(dashes, AStroke->Width()->GetAsFloat(), values);
        if (const size_t n = values.size(); n % 2 == 1) {
            values.reserve(2 * n);
            for (size_t i = 0; i < n; ++i)
                values.push_back(values[i]);
        }
        AStroke->AddDashes(values);
        if (const std::string_view offset = AEl->AttributeValue(satStrokeDashOffset);
            !offset.empty())
            DoLength(AStroke->Line()->Offset(), offset, 2);
    }
    // Caps, join and miter limit are read whether or not the stroke has dashes.
    if (AEl->HasAttribute(satStrokeLinecap) || AEl->HasAttribute(satStrokeLineJoin) ||
        AEl->HasAttribute(satStrokeMiterLimit)) {
        TQvGDIStrokeLine* line = AStroke->AddLine();
        DoValue(line->StartCap(), AEl->AttributeValue(satStrokeLinecap),
                {"butt", "square", "round"});
        line->EndCap()->SetValue(line->StartCap()->Value());
        line->DashCap()->SetValue(line->StartCap()->Value());
        DoValue(line->Join(), AEl->AttributeValue(satStrokeLineJoin),
                {"miter", "bevel", "round", "miter-clip"});
        // Given, so written back also when it is the default: it overrides an inherited one.
        if (AEl->HasAttribute(satStrokeLinecap)) line->StartCap()->SetAssigned(true);
        if (AEl->HasAttribute(satStrokeLineJoin)) line->Join()->SetAssigned(true);
        // A number, not a length: "5mm" is invalid and leaves the default.
        double limit = 0;
        const std::string_view miter = AEl->AttributeValue(satStrokeMiterLimit);
        if (!miter.empty() && (miter[0] == '=' || XmlTryStrToFloat(rtl::TrimView(miter), limit)))
            DoValue(line->MiterLimit(), rtl::Trim(miter));
    }
}

bool TQvGDIReadSVG::DecorationOf(std::string_view AText, int32_t& ABits) {
    ABits = 0;
    bool none = false;
    for (const std::string_view word : rtl::BlankWords(AText)) {
        if (word == "underline") ABits |= QvGDIDecorationUnderline;
        if (word == "line-through") ABits |= QvGDIDecorationLineThrough;
        if (word == "overline") ABits |= QvGDIDecorationOverline;
        if (word == "none") none = true;
    }
    return ABits != 0 || none;
}

// Each value the element gives is flagged as its own, also where it equals the start value: an
// explicit "normal" or 0 then stops what an enclosing group gives.
void TQvGDIReadSVG::DoFont(TQvGDIFont* AFont, TElement* AEl) {
    auto own = [](TQvGDIValue* AValue, std::string_view AText) {
        if (!AText.empty() && AText != "inherit") AValue->SetAssigned(true);
    };
    // The size in pixels as the element's inherited properties resolved it (against the
    // parent's size for "em" and percentages).
    const std::string_view size = AEl->AttributeValue(satFontSize);
    if (!size.empty() && size[0] != '=' && !FInherited.empty() && FInherited.back().FontSize > 0) {
        AFont->Size()->SetAsFloat(FInherited.back().FontSize);
        own(AFont->Size(), size);
    } else {
        DoValue(AFont->Size(), size, true);
    }
    const std::string_view family = AEl->AttributeValue(satFontFamily);
    DoValue(AFont->Name(), family);
    if (!family.empty() && family[0] != '=') own(AFont->Name(), family);
    if (const std::string_view w = AEl->AttributeValue(satFontWeight);
        !w.empty() && w != "inherit") {
        AFont->Bold()->SetAsBoolean(w == "bold" || w == "bolder" || w == "700" || w == "800" ||
                                    w == "900");
        own(AFont->Bold(), w);
    }
    if (const std::string_view s = AEl->AttributeValue(satFontStyle);
        !s.empty() && s != "inherit") {
        AFont->Italic()->SetAsBoolean(s == "italic" || s == "oblique");
        own(AFont->Italic(), s);
    }
    // "normal" is no extra space; a length may be relative to the font ("0.1em").
    if (const std::string spacing = rtl::Trim(AEl->AttributeValue(satLetterSpacing));
        !spacing.empty() && spacing != "inherit") {
        double v = 0;
        if (spacing[0] == '=') {
            DoValue(AFont->LetterSpacing(), spacing);
        } else if (spacing == "normal" || (spacing.back() != '%' && LengthOf(spacing, 0, v))) {
            AFont->LetterSpacing()->SetAsFloat(v);
            AFont->LetterSpacing()->SetAssigned(true);
        }
    }
    if (const std::string_view deco = AEl->AttributeValue(satTextDecoration); !deco.empty()) {
        int32_t bits = 0;
        if (deco[0] == '=') {
            DoValue(AFont->Decoration(), deco);
        } else if (DecorationOf(deco, bits)) {
            AFont->Decoration()->SetAsInteger(bits);
            AFont->Decoration()->SetAssigned(true);
        }
    }
}

// Lines "_name: value" of the object's description set the object's values by name.
void TQvGDIReadSVG::DoDescription(TQvGDIObject* AObject) {
    std::string_view rest = AObject->Description();
    while (!rest.empty()) {
        size_t eol = rest.find_first_of("\r\n");
        std::string_view line = rtl::TrimView(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line[0] != '_') continue;
        std::vector<std::string> parts;
        std::string current;
        for (char c : line.substr(1)) {
            if (c == ':' || c == ';') {
                parts.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty()) parts.push_back(current);
        if (parts.size() != 2) continue;
        std::string name = rtl::Trim(parts[0]);
        if (TQvGDIValue* value = AObject->FindValue(name))
            DoValue(value, rtl::Trim(parts[1]));
        else
            FManager->Error("Unknown parameter \"" + parts[0] + "\" in object " + AObject->Id());
    }
}

// ---- Text ------------------------------------------------------------------------------------

void TQvGDIReadSVG::DoText(TElement* AEl) {
    if (AEl->Type_() == sotText) {
        DoTextBase(CurrGroup()->AddText(), AEl);
    } else if (AEl->Type_() == sotQvTextRect) {
        DoTextBase(CurrGroup()->AddTextRect(), AEl);
    }
}

void TQvGDIReadSVG::DoTextSpan(TElement* AEl) {
    FlushPendingBlank();
    TQvGDITextSpanObject* span = AddSpan();
    if (!span) return;
    DoTextBase(span, AEl);
    FTextSpans.push_back(span);
}

// The blank that waited between two spans, as a span of its own before the next one.
void TQvGDIReadSVG::FlushPendingBlank() {
    if (!FPendingBlank || FObjects.empty() || FPendingBlank != FObjects.back()) return;
    FPendingBlank = nullptr;
    if (TQvGDITextSpanObject* blank = AddSpan()) {
        blank->Text()->SetValue(" ");
        blank->ObjectId()->SetRawValue(std::string());
        blank->Font()->Inherit();
    }
}

void TQvGDIReadSVG::DoTextBase(TQvGDITextBaseObject* AText, TElement* AEl) {
    // Before a child span a trailing blank separates words ("a <tspan>b</tspan>").
    // A span keeps its blanks at either end: they separate it from its neighbours.
    // Under xml:space="preserve" every blank stays.
    const std::string_view raw = AEl->RawText();
    std::string text;
    if (!FInherited.empty() && FInherited.back().Preserve) {
        text = SvgSpaces(raw, true);
    } else {
        text = SvgSpaces(FixupCRLF(rtl::TrimView(AEl->Text())), false);
        if (AText->Type() == qgotTextSpan && !text.empty()) text = SvgSpaces(raw, false);
        if (FHasChildElements && !text.empty() && !raw.empty() &&
            static_cast<unsigned char>(raw.back()) <= ' ' && text.back() != ' ')
            text += ' ';
        // A text's own blanks at its start, and at its end when no span follows, show
        // nothing (the folded line breaks of "<text>a LF b</text>" would move it by a blank).
        if (AText->Type() == qgotText) {
            if (!text.empty() && text.front() == ' ') text.erase(0, 1);
            if (!FHasChildElements && !text.empty() && text.back() == ' ') text.pop_back();
        }
    }
    // A text the writer wrote as "=expr" (only ever a text without spans) carries a formula, as
    // an attribute value would. Other programs' spans may well start with "=".
    if (AText->Type() != qgotTextSpan && !FHasChildElements && !text.empty() && text[0] == '=')
        AText->Text()->SetExpression(text.substr(1));
    else
        AText->Text()->SetValue(text);
    // A text, span or text on a path inherits its font: only what it (or a style rule for it)
    // sets is its own.
    if (AText->Type() != qgotTextRect) AText->Font()->Inherit();
    DoFillObject(AText, AEl);
    // A span hidden by "visibility" (not "display") keeps its place in the run: it stays in the
    // walk, painted with neither fill nor stroke.
    if (AText->Type() == qgotTextSpan && !AText->Visible()->GetAsBoolean() &&
        !AText->Visible()->Formula() && AEl->AttributeValue(satDisplay) != "none") {
        AText->Visible()->SetAsBoolean(true);
        AText->Fill()->Color()->SetValue(QvGDIColorNone);
        AText->Stroke()->Color()->SetValue(QvGDIColorNone);
    }
    DoProperties(AText, AEl);
    if (TQvGDIValueEnumAlign* h = AText->HAlign()) {
        if (const std::string_view anchor = AEl->AttributeValue(satTextAnchor); !anchor.empty()) {
            DoValue(h, anchor, {"start", "middle", "end"});
            h->SetAssigned(true);
        } else if (const std::string_view align = AEl->AttributeValue(satTextAlign);
                   !align.empty()) {
            DoValue(h, align, {"start", "center", "end"});
            h->SetAssigned(true);
        } else if (AText->Type() == qgotText && !FInherited.empty() &&
                   FInherited.back().Anchor > 0) {
            // An anchor given by an enclosing group becomes the text's own.
            h->SetValue(FInherited.back().Anchor);
        }
    }
    if (AText->VAlign())
        DoValue(AText->VAlign(), AEl->AttributeValue(satVerticalAlign),
                {"top", "middle", "baseline", "bottom"});
    DoFont(AText->Font(), AEl);
    if (AText->Type() == qgotText || AText->Type() == qgotTextSpan) DoGlyphPositions(AText, AEl);
}

// Per-character positions: "x", "y", "dx" and "dy" lists of more than one value. The first
// values are the element's own; every further value starts a span of one character at its
// place (the last span takes the rest of the text), so each character keeps its position.
void TQvGDIReadSVG::DoGlyphPositions(TQvGDITextBaseObject* AText, TElement* AEl) {
    static constexpr TSVGAttributeType kKinds[4] = {satX, satY, satDx, satDy};
    // Positions for single characters only where a list has two items or more; most texts
    // give one position.
    bool many = false;
    for (int k = 0; k < 4 && !many; ++k)
        many = HasTwoItems(AEl->AttributeValue(kKinds[k]));
    if (!many) return;
    std::vector<std::string> lists[4];
    size_t n = 0;
    for (int k = 0; k < 4; ++k) {
        lists[k] = ListItems(AEl->AttributeValue(kKinds[k]));
        n = std::max(n, lists[k].size());
    }
    if (n < 2) return;
    auto values = [](TQvGDITextBaseObject* AObject) {
        const bool point = AObject->TQvGDICoordObject::Count() > 0;
        return std::array<TQvGDIValue*, 4>{point ? AObject->GetCoordX(0) : nullptr,
                                           point ? AObject->GetCoordY(0) : nullptr, AObject->DX(),
                                           AObject->DY()};
    };
    auto place = [&](TQvGDITextBaseObject* AObject, size_t AIndex) {
        const std::array<TQvGDIValue*, 4> own = values(AObject);
        for (int k = 0; k < 4; ++k)
            if (own[k] && AIndex < lists[k].size()) DoValue(own[k], lists[k][AIndex]);
    };
    place(AText, 0);
    const std::vector<std::string> chars = Characters(AText->TextValue());
    const size_t m = std::min(n, chars.size());
    if (m < 2) return;
    AText->Text()->SetValue(chars[0]);
    for (size_t i = 1; i < m; ++i) {
        TQvGDITextSpanObject* span = AText->Type() == qgotText
                                         ? static_cast<TQvGDITextObject*>(AText)->Add()
                                         : static_cast<TQvGDITextSpanObject*>(AText)->Add();
        span->SetId(std::string());
        span->Font()->Inherit();
        std::string part = chars[i];
        for (size_t j = i + 1; i + 1 == m && j < chars.size(); ++j)
            part += chars[j];
        span->Text()->SetValue(part);
        place(span, i);
    }
}
