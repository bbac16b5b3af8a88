// What many kinds of element share: identity, visibility, transforms, filter, clip path and
// mouse scripts of every object, class styles from the style sheet, fill and stroke paints,
// fonts, object parameters in "desc", control rectangles, and texts with their spans.
#include "graphics/model/QvGDIAnimate.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Utf8.h"

#include <algorithm>

namespace {

bool HasFormula(const TQvGDIValue* AValue) {
    return AValue->Formula() != nullptr;
}

// Removes one pair of enclosing single quotes.
std::string StripSingleQuotes(std::string AText) {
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
    std::string cls = rtl::LowerCase(AEl->AttributeValue(satClass));
    if (cls.empty()) return;
    auto* font = dynamic_cast<TQvGDIFontObject*>(AObject);
    auto* fill = dynamic_cast<TQvGDIFillObject*>(AObject);
    auto* stroke = dynamic_cast<TQvGDIStrokeObject*>(AObject);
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
    const std::string& id = AEl->AttributeValue(satId);
    if (!id.empty()) AObject->SetId(id);
    AObject->LocalId()->SetValue(AEl->AttributeValue(satQvLocalId));
    AObject->SetDescription(FDescription);
    if (AEl->HasAttribute(satQvPivotX)) {
        TQvGDIValuePivotPoint* pivot = AObject->AddPivot();
        DoValue(pivot->X(), AEl->AttributeValue(satQvPivotX));
        DoValue(pivot->Y(), AEl->AttributeValue(satQvPivotY));
    }
    if (std::string align = AEl->AttributeValue(satQvAlignLayout); !align.empty()) {
        if (align == "contents") align = "client";
        if (align == "fitleft") align = "left";
        if (align == "fitright") align = "right";
        DoValue(AObject->Align(), align,
                {"none", "left", "top", "right", "bottom", "center", "client", "content", "fit"});
    }
    DoCSS(AObject, AEl);
    DoValue(AObject->Visible(), AEl->AttributeValue(satVisibility), "visible", "hidden");
    if (const std::string& t = AEl->AttributeValue(satTransform); !t.empty())
        DoTransforms(AObject->AddTransforms(), t);
    if (std::string filter = AEl->AttributeValue(satFilter); !filter.empty() && DoURL(filter)) {
        if (TQvGDIObjEffect* effect = FManager->Effects()->Find(filter)) {
            AObject->AddEffect(effect); // an image sizes its tiles when its size is known
        } else {
            FManager->Error("Unknown filter url: " + filter);
        }
    }
    if (AEl->HasAttribute(satClipPath))
        AObject->SetClipPath(DoClipPathAttribute(AEl->AttributeValue(satClipPath)));
    // Scripts are kept as texts only; nothing in the library runs them.
    const std::pair<TSVGAttributeType, TQvGDIValueString* (TQvGDIMouseEvents::*)() const> events[] =
        {{satOnMouseOver, &TQvGDIMouseEvents::Enter},
         {satOnMouseOut, &TQvGDIMouseEvents::Leave},
         {satOnMouseDown, &TQvGDIMouseEvents::Down},
         {satOnMouseUp, &TQvGDIMouseEvents::Up}};
    for (const auto& [attr, field] : events)
        if (AEl->HasAttribute(attr))
            (AObject->AddMouseEvents()->*field)()->SetValue(AEl->AttributeValue(attr));
}

void TQvGDIReadSVG::DoFillObject(TQvGDIObject* AObject, TElement* AEl) {
    DoObject(AObject, AEl);
    if (auto* stroke = dynamic_cast<TQvGDIStrokeObject*>(AObject)) DoStroke(stroke->Stroke(), AEl);
    if (auto* fill = dynamic_cast<TQvGDIFillObject*>(AObject)) DoFill(fill->Fill(), AEl);
    if (AEl->AttributeValue(satDisplay) == "none") AObject->Visible()->SetAsBoolean(false);
}

void TQvGDIReadSVG::DoOpacity(TQvGDIValue* AValue, TElement* AEl) {
    if (AEl->HasAttribute(satOpacity))
        DoValue(AValue, AEl->AttributeValue(satOpacity));
    else if (AEl->HasAttribute(satFillOpacity))
        DoValue(AValue, AEl->AttributeValue(satFillOpacity));
}

void TQvGDIReadSVG::DoFill(TQvGDIBrush* ABrush, TElement* AEl) {
    DoOpacity(ABrush->Opacity(), AEl);
    std::string text = AEl->AttributeValue(satFill);
    if (text.empty()) return;
    double a = 1;
    text = StripSingleQuotes(text);
    std::string id = text;
    if (DoURL(id)) {
        if (auto it = FGradients.find(id); it != FGradients.end()) {
            TQvGDIGradient* copy = it->second->Type() == qggtRadial
                                       ? static_cast<TQvGDIGradient*>(ABrush->AddRadialGradient())
                                       : ABrush->AddLinearGradient();
            copy->Assign(*it->second); // the fill opacity is applied once, when painting
        } else if (auto* pattern =
                       dynamic_cast<TQvGDIPatternObject*>(FManager->Find(id, qgotPattern))) {
            ABrush->SetPattern(pattern);
        }
    } else if (text == "none") {
        ABrush->Color()->SetValue(QvGDIColorNone);
    } else {
        DoColor(ABrush->Color(), text, a);
        a = std::clamp(a, 0.0, 1.0);
    }
    if (!HasFormula(ABrush->Opacity()) && a != 1)
        ABrush->Opacity()->SetAsFloat(a * ABrush->Opacity()->GetAsFloat());
}

void TQvGDIReadSVG::DoStroke(TQvGDIStroke* AStroke, TElement* AEl) {
    const std::string& stroke = AEl->AttributeValue(satStroke);
    std::string s = StripSingleQuotes(stroke);
    if (s == "none") AStroke->Color()->SetValue(QvGDIColorNone);
    if (!s.empty()) {
        double a = 1;
        DoColor(AStroke->Color(), stroke, a);
        if (AEl->HasAttribute(satStrokeOpacity))
            DoValue(AStroke->Opacity(), AEl->AttributeValue(satStrokeOpacity));
        if (!HasFormula(AStroke->Opacity()) && a != 1)
            AStroke->Opacity()->SetAsFloat(a * AStroke->Opacity()->GetAsFloat());
        DoValue(AStroke->Width(), AEl->AttributeValue(satStrokeWidth));
        if (DoURL(s))
            if (auto it = FGradients.find(s); it != FGradients.end()) {
                TQvGDIGradient* copy =
                    it->second->Type() == qggtRadial
                        ? static_cast<TQvGDIGradient*>(AStroke->AddRadialGradient())
                        : AStroke->AddLinearGradient();
                copy->Assign(*it->second);
            }
    }
    const std::string& dashes = AEl->AttributeValue(satStrokeDashArray);
    if (!dashes.empty() && dashes != "none") {
        std::vector<double> values;
        SvgStrToFloatArray(dashes, values, AStroke->Width()->GetAsFloat());
        if (values.size() % 2 == 1) {
            std::vector<double> twice = values;
            values.insert(values.end(), twice.begin(), twice.end());
        }
        AStroke->AddDashes(values);
        DoValue(AStroke->Line()->Offset(), AEl->AttributeValue(satStrokeDashOffset));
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
        DoValue(line->MiterLimit(), AEl->AttributeValue(satStrokeMiterLimit));
    }
}

void TQvGDIReadSVG::DoFont(TQvGDIFont* AFont, TElement* AEl) {
    DoValue(AFont->Size(), AEl->AttributeValue(satFontSize), true);
    DoValue(AFont->Name(), AEl->AttributeValue(satFontFamily));
    if (const std::string& w = AEl->AttributeValue(satFontWeight); !w.empty())
        AFont->Bold()->SetAsBoolean(w == "bold" || w == "bolder" || w == "700" || w == "800" ||
                                    w == "900");
    if (const std::string& s = AEl->AttributeValue(satFontStyle); !s.empty())
        AFont->Italic()->SetAsBoolean(s == "italic");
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

void TQvGDIReadSVG::DoCtrlObject(TQvGDIObject* AControl, TElement* AEl) {
    auto* rect = dynamic_cast<TQvGDIRectObject*>(AControl);
    if (!rect) return;
    if (rect->TQvGDICoordObject::Count() > 0) {
        DoValue(rect->GetCoordX(0), AEl->AttributeValue(satX));
        DoValue(rect->GetCoordY(0), AEl->AttributeValue(satY));
    }
    DoValue(rect->Width(), AEl->AttributeValue(satWidth));
    DoValue(rect->Height(), AEl->AttributeValue(satHeight));
}

// ---- Text ------------------------------------------------------------------------------------

void TQvGDIReadSVG::DoText(TElement* AEl) {
    if (AEl->Type_() == sotText) {
        DoTextBase(CurrGroup()->AddText(), AEl);
    } else if (AEl->Type_() == sotQvTextRect) {
        TQvGDITextRectObject* text = CurrGroup()->AddTextRect();
        DoValue(text->Width(), AEl->AttributeValue(satWidth));
        DoValue(text->Height(), AEl->AttributeValue(satHeight));
        DoTextBase(text, AEl);
    }
}

void TQvGDIReadSVG::DoTextSpan(TElement* AEl) {
    TQvGDITextSpanObject* span = nullptr;
    if (!FTextSpans.empty())
        span = FTextSpans.back()->Add();
    else if (auto* text = dynamic_cast<TQvGDITextObject*>(FObjects.back()))
        span = text->Add();
    if (!span) return;
    DoTextBase(span, AEl);
    FTextSpans.push_back(span);
}

void TQvGDIReadSVG::DoTextBase(TQvGDITextBaseObject* AText, TElement* AEl) {
    AText->Text()->SetValue(FixupCRLF(AEl->Text()));
    DoFillObject(AText, AEl);
    if (AText->TQvGDICoordObject::Count() > 0) {
        DoValue(AText->GetCoordX(0), AEl->AttributeValue(satX));
        DoValue(AText->GetCoordY(0), AEl->AttributeValue(satY));
    }
    if (AText->DX()) DoValue(AText->DX(), AEl->AttributeValue(satDx));
    if (AText->DY()) DoValue(AText->DY(), AEl->AttributeValue(satDy));
    if (TQvGDIValueEnumAlign* h = AText->HAlign()) {
        if (const std::string& anchor = AEl->AttributeValue(satTextAnchor); !anchor.empty()) {
            DoValue(h, anchor, {"start", "middle", "end"});
            h->SetAssigned(true);
        } else if (const std::string& align = AEl->AttributeValue(satTextAlign); !align.empty()) {
            DoValue(h, align, {"start", "center", "end"});
            h->SetAssigned(true);
        }
    }
    if (AText->VAlign())
        DoValue(AText->VAlign(), AEl->AttributeValue(satVerticalAlign),
                {"top", "middle", "baseline", "bottom"});
    DoFont(AText->Font(), AEl);
}
