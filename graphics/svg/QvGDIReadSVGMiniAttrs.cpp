// The fast reader's attributes that no value answers to under the attribute's own name: the
// writer's names for stroke details, fill opacity and rule, tick and pointer settings, control
// states, chart parts and gradient settings. Each is read as the full reader reads it, so a
// drawing the writer saved comes back as it was.
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "platform/xml/XmlDoc.h"

#include <cmath>

namespace {

// Handles attributes by lower-case name for whatever element is being read, and finishes the
// settings that must wait until its tag has been seen in full. An attribute first goes to the
// table of spelled properties, then to one handler picked by the current owner: object, chart
// part, sub-object or gradient. Each handler returns true when it has taken the attribute and
// false when it leaves it to the caller. Stroke and fill details share two helpers, whichever
// object owns them. References from pointers are only noted on the way and looked up by a separate
// call at the end.
bool IsBlankByte(char c) {
    return c == 8 || c == 9 || c == 10 || c == 13 || c == 32;
}

} // namespace

// The first owner that is set decides alone. While an object is current, an attribute it refuses
// is not offered to a chart part, sub-object or gradient.
bool TQvGDIReadSVGMini::DoExtra(const std::string& AName, const std::string& AValue) {
    if (DoSpelled(AName, AValue)) return true;
    if (FCurrObj) return DoObjectExtra(AName, AValue);
    if (FCurrElem.Axis || FCurrElem.Serie || FCurrElem.Legend)
        return DoChartPartExtra(AName, AValue);
    if (FCurrSubObj) return DoSubObjectExtra(AName, AValue);
    if (FCurrGradient) return DoGradientExtra(AName, AValue);
    return false;
}

// Looks the name up in the current owner's property table. The table is kept between calls and
// rebuilt only while FSpelledMade is false, so that flag has to be cleared whenever the current
// owner changes, or names would be matched against the previous owner's properties.
bool TQvGDIReadSVGMini::DoSpelled(const std::string& AName, const std::string& AValue) {
    if (!FSpelledMade) {
        FSpelledMade = true;
        FSpelled.clear();
        // Owners are tried in the same order as in DoExtra. A current gradient has no branch here,
        // so its table stays empty and its attributes go on to DoGradientExtra.
        if (FCurrObj)
            FCurrObj->SpelledProperties(FSpelled);
        else if (FCurrElem.Axis)
            FCurrElem.Axis->SpelledProperties(FSpelled);
        else if (FCurrElem.Serie)
            FCurrElem.Serie->SpelledProperties(FSpelled);
        else if (FCurrElem.Legend)
            ; // styled by fonts, strokes and fills only
        else if (auto* tick = dynamic_cast<TQvGDITick*>(FCurrSubObj))
            tick->SpelledProperties(FSpelled);
        else if (auto* pointer = dynamic_cast<TQvGDIPointer*>(FCurrSubObj))
            pointer->SpelledProperties(FSpelled);
    }
    // AName is lower case, the tables' names are as the files spell them.
    const auto sameName = [&](std::string_view ASpelled) {
        // Only the table's side is folded, and only for A to Z, so "fontColor" in a table matches
        // "fontcolor". The comparison also needs equal lengths, so a name that merely begins the
        // same does not match.
        return std::ranges::equal(ASpelled, AName, [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
        });
    };
    for (const TQvGDISpelledProperty& p : FSpelled) {
        if (!sameName(p.Name)) continue;
        // The first entry of that name settles the matter. Lengths, radii and expressions are
        // refused here although the name is known, which lets DoExtra go on to the owner's own
        // handler.
        switch (p.Kind) {
        case qpkLengthX:
        case qpkLengthY:
        case qpkLength:
        case qpkRadiusX:
        case qpkRadiusY:
        case qpkExpression:
            return false;
        default:
            FConvert->DoProperty(p, AValue, true);
            return true;
        }
    }
    return false;
}

// Returns true for a name it knows, whatever the value turns out to hold, and false for the rest.
bool TQvGDIReadSVGMini::DoStrokeAttr(TQvGDIStroke* AStroke, const std::string& AName,
                                     const std::string& AValue) {
    if (AName == "stroke-dasharray") {
        // An empty list or "none" adds no dashes but still counts as handled.
        if (AValue.empty() || AValue == "none") return true;
        std::vector<double> values;
        SvgStrToFloatArray(AValue, values, AStroke->Width()->GetAsFloat());
        // Dashes and gaps alternate, so the list needs an even count. An odd one is repeated once:
        // "5 3 2" becomes 5 3 2 5 3 2.
        if (values.size() % 2 == 1) {
            // The copy is needed because a vector must not be given iterators into itself as the
            // range to insert.
            std::vector<double> twice = values;
            values.insert(values.end(), twice.begin(), twice.end());
        }
        AStroke->AddDashes(values);
    } else if (AName == "stroke-dashoffset") {
        FConvert->DoValue(AStroke->AddLine()->Offset(), AValue);
    } else if (AName == "stroke-linecap") {
        TQvGDIStrokeLine* line = AStroke->AddLine();
        FConvert->DoValue(line->StartCap(), AValue, {"butt", "square", "round"});
        // SVG has one cap for the whole line while the model keeps three, so the value just read
        // for the start is copied to the end and to the dashes.
        line->EndCap()->SetValue(line->StartCap()->Value());
        line->DashCap()->SetValue(line->StartCap()->Value());
    } else if (AName == "stroke-linejoin") {
        FConvert->DoValue(AStroke->AddLine()->Join(), AValue,
                          {"miter", "bevel", "round", "miter-clip"});
    } else if (AName == "stroke-miterlimit") {
        FConvert->DoValue(AStroke->AddLine()->MiterLimit(), AValue);
    } else if (AName == "stroke-opacity") {
        FConvert->DoValue(AStroke->Opacity(), AValue);
    } else if (AName == "stroke") {
        FConvert->DoColor(AStroke->Color(), AValue);
    } else if (AName == "stroke-width") {
        FConvert->DoValue(AStroke->Width(), AValue);
    } else {
        return false;
    }
    return true;
}

// A fill such as "url(#g1)" is refused, so a reference is never read as a colour here.
bool TQvGDIReadSVGMini::DoFillAttr(TQvGDIBrush* ABrush, const std::string& AName,
                                   const std::string& AValue) {
    if (AName == "fill-opacity" || AName == "opacity")
        FConvert->DoValue(ABrush->Opacity(), AValue);
    else if (AName == "fill" && !AValue.starts_with("url("))
        FConvert->DoColor(ABrush->Color(), AValue);
    else
        return false;
    return true;
}

bool TQvGDIReadSVGMini::DoObjectExtra(const std::string& AName, const std::string& AValue) {
    TQvGDIObject* obj = FCurrObj;
    // The pivot's two coordinates arrive as separate attributes, and each call fills in only its
    // own half.
    if (AName == "qv:pivotx" || AName == "qv:pivoty") {
        TQvGDIValuePivotPoint* pivot = obj->AddPivot();
        FConvert->DoValue(AName == "qv:pivotx" ? pivot->X() : pivot->Y(), AValue);
        return true;
    }
    // Only the root drawing takes its view box here. For another object the name matches nothing
    // further down and false is returned.
    if (AName == "viewbox" && obj == FManager->RootSVG()) {
        FConvert->DoValue(FManager->RootSVG()->AddViewBox(), AValue);
        return true;
    }
    // The hyphen in the prefix keeps plain "stroke" out and "stroke-width" is excluded by name, so
    // both end at the false below.
    if (auto* s = dynamic_cast<TQvGDIStrokeObject*>(obj);
        s && AName.starts_with("stroke-") && AName != "stroke-width")
        return DoStrokeAttr(s->Stroke(), AName, AValue);
    if (auto* f = dynamic_cast<TQvGDIFillObject*>(obj); f && AName == "fill-opacity")
        return DoFillAttr(f->Fill(), AName, AValue);
    if (obj->Type() == qgotChart && AName == "qv:fontcolor") {
        FConvert->DoColor(static_cast<TQvGDIChartObject*>(obj)->TitleFont()->Color(), AValue);
        return true;
    }
    return false;
}

bool TQvGDIReadSVGMini::DoSubObjectExtra(const std::string& AName, const std::string& AValue) {
    if (auto* tick = dynamic_cast<TQvGDITick*>(FCurrSubObj)) {
        if (AName.starts_with("stroke")) return DoStrokeAttr(tick->Stroke(), AName, AValue);
        if (AName.starts_with("fill")) return DoFillAttr(tick->Fill(), AName, AValue);
        return false;
    }
    auto* pointer = dynamic_cast<TQvGDIPointer*>(FCurrSubObj);
    if (!pointer) return false;
    if (AName == "id") return true; // given when the pointer was made
    // Only "1" makes the pointer a line. An "href" is not looked up now, since its target may come
    // later in the drawing; the pair waits in FPointerRefs for ResolvePointers, so the pointer
    // must still exist then.
    if (AName == "qv:pointertype")
        pointer->Line->SetAsBoolean(AValue == "1");
    else if (AName == "href" || AName == "xlink:href")
        FPointerRefs.emplace_back(pointer, AValue);
    else if (AName.starts_with("stroke"))
        return DoStrokeAttr(pointer->Stroke(), AName, AValue);
    else if (AName.starts_with("fill"))
        return DoFillAttr(pointer->Fill(), AName, AValue);
    else
        return false;
    return true;
}

bool TQvGDIReadSVGMini::DoChartPartExtra(const std::string& AName, const std::string& AValue) {
    if (TQvGDIChartObject* chart = FCurrElem.Legend) {
        TQvGDIFontColor* font = chart->LegendFont();
        // The comma runs the setter, drops its result and returns true, so the attribute counts as
        // handled even if its value could not be used.
        if (AName == "qv:fontcolor") return FConvert->DoColor(font->Color(), AValue), true;
        if (AName == "font-family") return FConvert->DoValue(font->Name(), AValue), true;
        if (AName == "font-size") return FConvert->DoValue(font->Size(), AValue, true), true;
        // The match is exact: "bold" sets the flag and every other value clears it. The italic
        // flag below works the same way.
        if (AName == "font-weight") return font->Bold()->SetAsBoolean(AValue == "bold"), true;
        if (AName == "font-style") return font->Italic()->SetAsBoolean(AValue == "italic"), true;
        if (AName.starts_with("stroke")) return DoStrokeAttr(chart->StrokeLegend(), AName, AValue);
        if (AName.starts_with("fill")) return DoFillAttr(chart->FillLegend(), AName, AValue);
        return false;
    }
    if (TQvGDIChartAxis* axis = FCurrElem.Axis) {
        if (AName == "qv:fontcolor2")
            return FConvert->DoColor(axis->TitleFont()->Color(), AValue), true;
        return false;
    }
    // Reached only when neither legend nor axis is set. The series is used without a check,
    // relying on DoExtra to call this method only when one of the three is present.
    TQvGDIChartSerie* serie = FCurrElem.Serie;
    if (AName.starts_with("stroke")) return DoStrokeAttr(serie->Stroke(), AName, AValue);
    if (AName.starts_with("fill")) return DoFillAttr(serie->Fill(), AName, AValue);
    return false;
}

bool TQvGDIReadSVGMini::DoGradientExtra(const std::string& AName, const std::string& AValue) {
    TQvGDIGradient* g = FCurrGradient;
    if (AName == "spreadmethod") {
        // "reflect" gives 1, "repeat" gives 2 and everything else, "pad" included, gives 0.
        g->Spread()->SetValue(AValue == "reflect" ? 1 : AValue == "repeat" ? 2 : 0);
    } else if (AName == "gradientunits") {
        // Names arrive in lower case but values keep theirs, so this compares the mixed-case
        // spelling. Any other value means bounding box units.
        g->BoundingBoxUnits()->SetAsBoolean(AValue != "userSpaceOnUse");
    } else if (AName == "gradienttransform") {
        FConvert->DoTransforms(g->AddTransform(), AValue);
    } else if (AName == "stop-opacity" && g->Stops().Count() > 0) {
        // The opacity belongs to the stop added last, so that stop must exist before its
        // attributes are read. Without stops the name is refused.
        FConvert->DoValue(g->Stops()[g->Stops().Count() - 1]->Opacity(), AValue);
    } else {
        return false;
    }
    return true;
}

// "qv:chartValue": a named setting of the chart or of the axis being read.
void TQvGDIReadSVGMini::DoChartValue(TQvGDIObject* AChart, std::string_view ATag, size_t APos) {
    std::string n1, name, n2, value;
    // The order is fixed: "qv:name" first, then "value". A tag written the other way round changes
    // nothing.
    if (!DoAttribute(ATag, APos, n1, name) || !DoAttribute(ATag, APos, n2, value)) return;
    // The check for an empty FObjects also protects the calls to back() below.
    if (n1 != "qv:name" || n2 != "value" || FObjects.empty()) return;
    TQvGDIValue* target = nullptr;
    // "showTitle" exists for both chart and axis, so the object passed in decides which is meant.
    // The axis is considered only when that object is not a chart.
    if (AChart && AChart->Type() == qgotChart) {
        auto* chart = static_cast<TQvGDIChartObject*>(AChart);
        if (name == "showLegend") target = chart->ShowLegend();
        if (name == "showTitle") target = chart->ShowTitle();
        if (name == "margins") target = chart->Margins();
        if (name == "barMargin") target = chart->BarMargin();
    } else if (TQvGDIChartAxis* axis = FObjects.back().Axis) {
        if (name == "showGrid") target = axis->ShowGrid;
        if (name == "showTitle") target = axis->ShowTitle;
        if (name == "showValues") target = axis->ShowValues;
        if (name == "valueFmt") target = axis->ValueFmt;
        if (name == "fmtIsTime") target = axis->FmtIsTime;
        if (name == "offset") target = axis->Offset;
    }
    if (FObjects.back().Axis && target == FObjects.back().Axis->ValueFmt && value.empty())
        FObjects.back().Axis->ValueFmt->SetValue(std::string()); // as the user emptied it
    else if (target)
        FConvert->DoValue(target, value);
}

// Text between tags: the content of a text element just opened, or a tick's label list.
void TQvGDIReadSVGMini::DoElementText(const std::string& AText) {
    size_t first = 0;
    while (first < AText.size() && IsBlankByte(AText[first]))
        ++first;
    // Text made only of blanks, such as indentation between tags, must not replace content already
    // set.
    if (first == AText.size()) return;
    // Leading blanks are cut before unescaping, so one written as a character reference is kept.
    // Trailing blanks stay: "  a b " becomes "a b ".
    std::string text = TXmlDoc::Unescape(std::string_view(AText).substr(first));
    if (FCurrObj && FCurrObj->Type() == qgotText)
        static_cast<TQvGDITextObject*>(FCurrObj)->Text()->SetAsString(text);
    else if (auto* tick = dynamic_cast<TQvGDITick*>(FCurrSubObj); tick && !FCurrObj)
        tick->List()->SetAsString(text);
}

void TQvGDIReadSVGMini::EndElement() {
    // A selection is held back until its element ends, and must be applied while FCurrObj is still
    // that element. Clearing the flag first means it is applied once. For an object of another
    // kind, or none, both casts give null and the selection is dropped.
    if (!FHasSelected) return;
    FHasSelected = false;
    auto* list = dynamic_cast<TQvGDICtrlListBoxObject*>(FCurrObj);
    auto* spin = dynamic_cast<TQvGDICtrlSpinSelectObject*>(FCurrObj);
    if (list) FConvert->DoValue(list->Selected(), FSelected);
    if (spin) FConvert->DoValue(spin->Selected(), FSelected);
}

// Pointers drawn by another object of the drawing, found once everything is read.
void TQvGDIReadSVGMini::ResolvePointers() {
    // "#p1" is looked up as "p1". A lone "#", a reference without "#" or an id that is not found
    // leaves the pointer as it was.
    for (const auto& [pointer, ref] : FPointerRefs)
        if (ref.size() > 1 && ref[0] == '#')
            if (TQvGDIObject* obj = FManager->Find(ref.substr(1))) pointer->Object()->SetValue(obj);
    FPointerRefs.clear();
}

// Call this after the tag's attributes have been applied, because it fills in what they left out.
// It also depends on the units already read: in user space an omitted "cx", for instance, is
// marked as a percentage.
void TQvGDIReadSVGMini::EndGradientPart(std::string_view ATag, bool AStop) {
    TQvGDIGradient* g = FCurrGradient;
    if (!g) return;
    // Searches the raw tag text, since a value alone does not show whether it was given. The name
    // must follow a blank and be followed directly by an equals sign and a double quote, so
    // looking for "r" does not stop at the letters inside "gradientUnits".
    auto has = [&](std::string_view AName) {
        for (size_t at = ATag.find(AName); at != std::string_view::npos;
             at = ATag.find(AName, at + 1))
            if (at > 0 && IsBlankByte(ATag[at - 1]) && ATag.substr(at + AName.size(), 2) == "=\"")
                return true;
        return false;
    };
    if (AStop) {
        // A stop without a colour is black.
        if (g->Stops().Count() > 0 && !has("stop-color"))
            g->Stops()[g->Stops().Count() - 1]->Color()->SetValue(0);
        return;
    }
    if (auto* r = dynamic_cast<TQvGDIRadialGradient*>(g)) {
        // An absent focal point is the centre; one on the centre follows it.
        if (!has("fx")) r->FX()->SetAsFloat(r->CX()->GetAsFloat());
        if (!has("fy")) r->FY()->SetAsFloat(r->CY()->GetAsFloat());
        // Both coordinates must agree with the centre before either is cleared. With the centre at
        // 0.5, 0.5, a focus at 0.5, 0.7 keeps both values, while one at 0.500004, 0.5 is within
        // the tolerance and loses both.
        if (std::fabs(r->FX()->GetAsFloat() - r->CX()->GetAsFloat()) < 1e-5 &&
            std::fabs(r->FY()->GetAsFloat() - r->CY()->GetAsFloat()) < 1e-5) {
            r->FX()->Clear();
            r->FY()->Clear();
        }
    }
    // In user space the defaults are fractions of the viewport.
    if (!g->BoundingBoxUnits()->GetAsBoolean())
        for (const char* name : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"})
            if (TQvGDIValue* v = g->FindValue(name); v && !has(name)) v->SetValPercent(true);
}
