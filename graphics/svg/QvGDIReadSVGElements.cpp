// The standard SVG elements: which object each creates in which group, which attributes go
// into which values, and what it leaves on the reader's stacks.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/svg/QvGDIKindCast.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

namespace {

// Point AIndex of a coordinate object, made when the object has fewer points.
TQvGDIValuePoint* Point(TQvGDIObject* AObject, int AIndex) {
    auto* coords = QvGDIKindCast<TQvGDICoordObject>(AObject);
    if (!coords) return nullptr;
    while (coords->TQvGDICoordObject::Count() <= AIndex)
        coords->AddPoint(0, 0);
    return coords->GetCoords(AIndex);
}

} // namespace

TQvGDIImageDecoder& QvGDIImageDecoder() {
    static TQvGDIImageDecoder decoder;
    return decoder;
}

// Reads "x"/"y"-like attribute texts into point AIndex.
#define QV_READ_POINT(obj, index, ax, ay)                                                          \
    do {                                                                                           \
        TQvGDIValuePoint* pt_ = Point(obj, index);                                                 \
        DoLength(pt_->X(), AEl->AttributeValue(ax), 0);                                            \
        DoLength(pt_->Y(), AEl->AttributeValue(ay), 1);                                            \
    } while (0)

void TQvGDIReadSVG::BeginKind(TQvXmlNode* ANode, TElement* AEl, TQvGDIObject*& ACurrent) {
    switch (AEl->Type_()) {
    case sotSVG:
        return DoSvg(ANode, AEl);
    case sotGroup:
        return DoGroup(AEl, ACurrent);
    case sotDefs:
        ++FDefs;
        FGroups.push_back(FManager->Defs());
        return;
    case sotSymbol:
        return DoSymbol(AEl);
    case sotMarker:
        return DoMarker(AEl);
    case sotClipPath:
        return DoClipPath(AEl);
    case sotPattern:
        return DoPattern(ANode, AEl);
    case sotUse:
        return DoUse(AEl);
    case sotA: {
        FHRef.push_back(GetHRef(AEl));
        // A link that places, paints or fades what it holds is read as a group, so that it
        // still does; a plain link adds nothing of its own.
        static constexpr TSVGAttributeType kOwn[] = {
            satTransform,   satOpacity,       satFill,      satFillOpacity, satStroke,
            satStrokeWidth, satStrokeOpacity, satClipPath,  satFilter,      satFontFamily,
            satFontSize,    satFontWeight,    satFontStyle, satDisplay,     satVisibility};
        for (TSVGAttributeType own : kOwn)
            if (AEl->HasAttribute(own)) return DoGroup(AEl, ACurrent);
        return;
    }
    case sotDesc:
        if (!FObjects.empty()) DoDescription(FObjects.back());
        return;
    case sotView: {
        TQvGDIViewObject* view = CurrGroup()->AddView();
        if (view->ViewBox()) DoValue(view->ViewBox(), AEl->AttributeValue(satViewBox));
        return;
    }
    case sotTitle:
    case sotDiscard:
    case sotAnimate:
    case sotAnimateMotion:
    case sotAnimateTransform:
    case sotMPath:
    case sotSet:
    case sotStyle:
        return;
    case sotRect:
        return DoRect(AEl);
    case sotCircle:
        return DoCircle(AEl);
    case sotEllipse:
        return DoEllipse(AEl);
    case sotLine:
        return DoLine(AEl);
    case sotPolyline:
        return DoPoly(AEl, false);
    case sotPolygon:
        return DoPoly(AEl, true);
    case sotPath:
        return DoPath(AEl);
    case sotImage:
        return DoImage(AEl);
    case sotTestDebug: {
        TQvGDITestDebugObject* t = CurrGroup()->AddTestDebug();
        QV_READ_POINT(t, 0, satX1, satY1);
        QV_READ_POINT(t, 1, satX2, satY2);
        return;
    }
    case sotText:
        return DoText(AEl);
    case sotTextPath:
        return DoTextPath(AEl);
    case sotTSpan:
        return DoTSpan(AEl);
    case sotLinearGradient:
        return DoGradient(AEl, true);
    case sotRadialGradient:
        return DoGradient(AEl, false);
    case sotStop:
        return DoStop(AEl);
    case sotFilter:
        return DoFilterElement(ANode, AEl);
    default:
        if (BeginExtension(AEl, ACurrent)) return;
        if (FCurrFilter) DoFilter(AEl);
        return;
    }
}

// ---- Structure -------------------------------------------------------------------------------

namespace {

// The fraction of a percentage ("100%" is 1), or a negative number for another text.
double PercentOf(std::string_view AText) {
    double v = 0;
    if (AText.empty() || AText.back() != '%' ||
        !XmlTryStrToFloat(AText.substr(0, AText.size() - 1), v))
        return -1;
    return v / 100;
}

} // namespace

// The size of an "svg": its width and height; a missing or percentage size of the root is that
// part of its view box (a drawing has no outer viewport to take it from).
namespace {

// The absolute unit two lengths share ("30mm", "20mm" give "mm"); empty otherwise.
std::string SizeUnitOf(std::string_view AWidth, std::string_view AHeight) {
    auto unit = [](std::string_view AText) {
        AText = rtl::TrimView(AText);
        for (const char* u : {"mm", "cm", "in", "pt", "pc"})
            if (AText.size() > 2 && AText.ends_with(u)) return std::string(u);
        return std::string();
    };
    std::string w = unit(AWidth);
    return w == unit(AHeight) ? w : std::string();
}

} // namespace

void TQvGDIReadSVG::DoSvgSize(TQvGDISvgObject* ASvg, TElement* AEl, bool ARoot) {
    TQvGDIValueRect* box = nullptr;
    if (AEl->HasAttribute(satViewBox)) {
        box = ASvg->AddViewBox();
        DoValue(box, AEl->AttributeValue(satViewBox));
    }
    const std::string_view w = AEl->AttributeValue(satWidth);
    const std::string_view h = AEl->AttributeValue(satHeight);
    bool fromBox = ARoot && box && box->Width()->GetAsFloat() > 0 &&
                   (w.empty() || h.empty() || PercentOf(w) >= 0 || PercentOf(h) >= 0);
    if (!(fromBox || (!w.empty() && !h.empty()) || (!ARoot && (!w.empty() || !h.empty())))) return;
    TQvGDIValueRect* rect = ASvg->AddCoords();
    DoValue(rect, AEl);
    auto side = [&](std::string_view AText, TQvGDIValue* AValue, TQvGDIValue* ABox) {
        if (!fromBox || (!AText.empty() && PercentOf(AText) < 0)) return;
        AValue->SetAsFloat((AText.empty() ? 1 : PercentOf(AText)) * ABox->GetAsFloat());
        AValue->SetValPercent(false);
    };
    if (box) {
        // One side given as a length: the other keeps the view box's proportions.
        bool wAbs = !w.empty() && PercentOf(w) < 0, hAbs = !h.empty() && PercentOf(h) < 0;
        if (fromBox && wAbs && h.empty() && box->Width()->GetAsFloat() > 0) {
            rect->Height()->SetAsFloat(rect->Width()->GetAsFloat() * box->Height()->GetAsFloat() /
                                       box->Width()->GetAsFloat());
            rect->Height()->SetValPercent(false);
        } else if (fromBox && hAbs && w.empty() && box->Height()->GetAsFloat() > 0) {
            rect->Width()->SetAsFloat(rect->Height()->GetAsFloat() * box->Width()->GetAsFloat() /
                                      box->Height()->GetAsFloat());
            rect->Width()->SetValPercent(false);
        } else {
            side(w, rect->Width(), box->Width());
            side(h, rect->Height(), box->Height());
        }
    }
    // A nested svg's percentages and missing sides are of the viewport it lies in.
    if (!ARoot && FInherited.size() >= 2) {
        const TInheritedProps& outer = FInherited[FInherited.size() - 2];
        auto resolve = [](std::string_view AText, TQvGDIValue* AValue, double AOf) {
            const double f = AText.empty() ? 1 : PercentOf(rtl::Trim(AText));
            if (f < 0 || AOf <= 0) return;
            AValue->SetAsFloat(f * AOf);
            AValue->SetValPercent(false);
        };
        resolve(w, rect->Width(), outer.ViewWidth);
        resolve(h, rect->Height(), outer.ViewHeight);
        if (const std::string_view x = AEl->AttributeValue(satX); !x.empty())
            resolve(x, rect->X(), outer.ViewWidth);
        if (const std::string_view y = AEl->AttributeValue(satY); !y.empty())
            resolve(y, rect->Y(), outer.ViewHeight);
    }
    ASvg->SizeUnit = SizeUnitOf(w, h);
    if (ARoot) {
        FManager->RootSVG()->OrigWidth = rect->Width()->GetAsFloat();
        FManager->RootSVG()->OrigHeight = rect->Height()->GetAsFloat();
    }
}

void TQvGDIReadSVG::DoSvg(const TQvXmlNode* ANode, TElement* AEl) {
    TQvGDISvgObject* root = FManager->RootSVG();
    // The outermost element is the root; an svg inside it is a nested document, also when it
    // is the root's first child. A root without width and height has no rectangle of its own:
    // it takes the size of what it is painted on.
    bool isRoot = FGroups.empty();
    TQvGDISvgObject* target = isRoot ? root : CurrGroup()->AddSvg();
    if (isRoot) {
        FIsQuenvo = AEl->HasAttribute(satXmlnsQv);
        root->Version = AEl->AttributeValue(satVersion);
        root->InkscapeVersion = AEl->AttributeValue(satInkscapeVersion);
        if (!HasOption(qgrsoIgnoreSvgSize)) {
            if (AEl->HasAttribute(satWidth))
                root->OrigWidth = DoSVGValue(AEl->AttributeValue(satWidth), 100.0);
            if (AEl->HasAttribute(satHeight))
                root->OrigHeight = DoSVGValue(AEl->AttributeValue(satHeight), 100.0);
        }
    }
    if (!HasOption(qgrsoIgnoreSvgSize)) {
        DoSvgSize(target, AEl, isRoot);
        target->PreserveAspectRatio = AEl->AttributeValue(satPreserveAspectRatio);
        if (const TQvXmlAttribute* overflow = ANode->AttributeList.Find("overflow"))
            target->Overflow = rtl::Trim(overflow->Value());
        target->CheckDisabled();
    }
    DoFillObject(target, AEl);
    // Like a group's: the font the svg gives its texts ("<svg font-size=...>").
    target->Font()->Inherit();
    DoFont(target->Font(), AEl);
    FGroups.push_back(target);
}

void TQvGDIReadSVG::DoGroup(TElement* AEl, TQvGDIObject*& ACurrent) {
    TQvGDIGroupObject* group = CurrGroup()->AddGroup();
    ACurrent = group;
    group->Font()->Inherit();
    DoFillObject(group, AEl);
    DoFont(group->Font(), AEl);
    group->SetIsLayer(AEl->AttributeValue(satInkscapeGroupmode) == "layer");
    FGroups.push_back(group);
}

void TQvGDIReadSVG::DoSymbol(TElement* AEl) {
    TQvGDISymbolObject* symbol =
        FManager->Symbols()->AddSymbol(std::string(AEl->AttributeValue(satId)));
    if (AEl->HasAttribute(satViewBox))
        DoValue(symbol->AddViewBox(), AEl->AttributeValue(satViewBox));
    DoFillObject(symbol, AEl);
    DoValue(symbol->RefX(), AEl->AttributeValue(satRefX));
    DoValue(symbol->RefY(), AEl->AttributeValue(satRefY));
    if (AEl->HasAttribute(satWidth) || AEl->HasAttribute(satHeight)) {
        TQvGDIValueRect* rect = symbol->AddCoords();
        DoValue(rect->Width(), AEl->AttributeValue(satWidth));
        DoValue(rect->Height(), AEl->AttributeValue(satHeight));
    }
    FGroups.push_back(symbol);
}

void TQvGDIReadSVG::DoMarker(TElement* AEl) {
    TQvGDIMarkerDefObject* marker =
        FManager->Markers()->AddMarker(std::string(AEl->AttributeValue(satId)));
    if (AEl->HasAttribute(satViewBox))
        DoValue(marker->AddViewBox(), AEl->AttributeValue(satViewBox));
    DoFillObject(marker, AEl);
    TQvGDIValueRect* rect = marker->AddCoords();
    // Percentages are of the viewport the marker is defined in.
    DoLength(marker->RefX(), AEl->AttributeValue(satRefX), 0);
    DoLength(marker->RefY(), AEl->AttributeValue(satRefY), 1);
    DoLength(rect->Width(), AEl->AttributeValue(satMarkerWidth), 0);
    DoLength(rect->Height(), AEl->AttributeValue(satMarkerHeight), 1);
    const std::string_view orient = AEl->AttributeValue(satOrient);
    if (orient == "auto") marker->SetOrient(qgoAuto);
    if (orient == "auto-start-reverse") marker->SetOrient(qgoAutoStartReverse);
    // An angle in degrees, or in "rad", "grad" or "turn" turned into degrees.
    double angle = 0;
    TQvGDIValueUnit unit = qgvuDefault;
    if (marker->GetOrient() == qgoAngle && !orient.starts_with('=') &&
        DoSVGValue(orient, angle, unit))
        marker->Angle()->SetAsFloat(angle);
    else if (marker->GetOrient() == qgoAngle)
        DoValue(marker->Angle(), orient);
    DoValue(marker->StrokeScale(), AEl->AttributeValue(satMarkerUnits), "strokeWidth",
            "userSpaceOnUse");
    FGroups.push_back(marker);
}

void TQvGDIReadSVG::DoClipPath(TElement* AEl) {
    TQvGDIClipPathObject* clip = FManager->ClipPaths()->AddClipPath();
    if (AEl->HasAttribute(satId)) clip->SetId(std::string(AEl->AttributeValue(satId)));
    if (AEl->AttributeValue(satClipPathUnits) == "objectBoundingBox")
        clip->GeometryBox()->SetValueEnum(qggbtBounding);
    clip->AlternateFill()->SetAsBoolean(AEl->AttributeValue(satClipRule) == "evenodd");
    if (AEl->HasAttribute(satTransform))
        DoTransforms(clip->AddTransforms(), AEl->AttributeValue(satTransform));
    // A clip path may itself be clipped by another.
    if (std::string id = rtl::Trim(AEl->AttributeValue(satClipPath)); DoURL(id))
        FLinkFixup.push_back({clip, TLinkKind::ClipPath, id});
    FGroups.push_back(clip);
}

// The attribute's text as written; for names the dialect's table does not hold.
static std::string RawAttribute(const TQvXmlNode* ANode, const char* AName) {
    const TQvXmlAttribute* a = ANode ? ANode->AttributeList.Find(AName) : nullptr;
    return a ? a->Value() : std::string();
}

void TQvGDIReadSVG::DoPattern(TQvXmlNode* ANode, TElement* AEl) {
    TQvGDIPatternObject* pattern = CurrGroup()->AddPattern();
    DoObject(pattern, AEl);
    // The tile: fractions of the filled object's box (SVG's default, "10%" is 0.1) or, with
    // "userSpaceOnUse", lengths.
    // Units are set only where the pattern gives them, so that an href can give them.
    auto units = [&](TQvGDIValue* AValue, const char* AName) {
        const std::string text = RawAttribute(ANode, AName);
        if (text == "objectBoundingBox" || text == "userSpaceOnUse") {
            AValue->SetAsBoolean(text == "objectBoundingBox");
            AValue->SetAssigned(true); // also where it equals the start value
        }
    };
    units(pattern->BoundingBoxUnits(), "patternUnits");
    units(pattern->ContentBoundingBoxUnits(), "patternContentUnits");
    const bool box = pattern->BoundingBoxUnits()->GetAsBoolean();
    pattern->PreserveAspectRatio = AEl->AttributeValue(satPreserveAspectRatio);
    if (std::string link = GetHRef(AEl); link.size() > 1 && link[0] == '#') {
        pattern->HRef = link.substr(1);
        FPatternHRefs.push_back(pattern);
    }
    const TSVGAttributeType sides[] = {satX, satY, satWidth, satHeight};
    TQvGDIValue* values[] = {pattern->X(), pattern->Y(), pattern->Width(), pattern->Height()};
    for (int i = 0; i < 4; ++i) {
        const std::string_view text = AEl->AttributeValue(sides[i]);
        if (text.empty()) continue;
        if (box)
            DoValue(values[i], text, false);
        else
            DoLength(values[i], text, i % 2);
        values[i]->SetAssigned(true);
    }
    if (std::string t = RawAttribute(ANode, "patternTransform"); !t.empty())
        DoTransforms(pattern->AddTransforms(), t);
    if (pattern->ViewBox()) DoValue(pattern->ViewBox(), AEl->AttributeValue(satViewBox));
    FGroups.push_back(pattern);
}

void TQvGDIReadSVG::DoUse(TElement* AEl) {
    TQvGDIUseObject* use = CurrGroup()->AddUse();
    FRefFixup.push_back({use, nullptr, GetHRef(AEl)});
    FUseColors[use] = CurrentColor();
    if (!FInherited.empty()) {
        const double fill = FInherited.back().FillOpacity * FInherited.back().FillAlpha;
        if (fill != 1) FUseFillOpacity[use] = fill;
    }
    DoFillObject(use, AEl);
    DoProperties(use, AEl);
}

// ---- Shapes ----------------------------------------------------------------------------------

void TQvGDIReadSVG::DoRect(TElement* AEl) {
    if (DoMarkedShape(AEl)) return;
    const std::string_view rx = AEl->AttributeValue(satRx);
    const std::string_view ry = AEl->AttributeValue(satRy);
    // Rounded where a radius it gives is above nothing.
    const bool rounded = (RadiusGiven(rx) && !IsSmallNumber(rx)) ||
                         (RadiusGiven(ry) && !IsSmallNumber(ry));
    TQvGDIRectObject* rect =
        rounded ? CurrGroup()->AddRoundedRect() : CurrGroup()->AddRect();
    DoFillObject(rect, AEl);
    DoProperties(rect, AEl);
}

void TQvGDIReadSVG::DoCircle(TElement* AEl) {
    // A circle directly inside an arc scale is the scale's centre.
    TQvGDICircleObject* circle = ArcScaleCenter();
    if (!circle && DoMarkedShape(AEl)) return;
    if (!circle) circle = CurrGroup()->AddCircle();
    DoFillObject(circle, AEl);
    DoProperties(circle, AEl);
}

void TQvGDIReadSVG::DoEllipse(TElement* AEl) {
    if (DoMarkedShape(AEl)) return;
    TQvGDIEllipseObject* ellipse = CurrGroup()->AddEllipse();
    DoFillObject(ellipse, AEl);
    QV_READ_POINT(ellipse, 0, satCx, satCy);
    // A missing or "auto" radius is the other one.
    std::string_view rxText = AEl->AttributeValue(satRx), ryText = AEl->AttributeValue(satRy);
    if (rxText.empty() || rxText == "auto") rxText = ryText;
    if (ryText.empty() || ryText == "auto") ryText = rxText;
    TQvGDIValuePoint* radii = Point(ellipse, 1);
    DoLength(radii->X(), rxText, 0);
    DoLength(radii->Y(), ryText, 1);
    double cx = ellipse->X(0), cy = ellipse->Y(0), rx = ellipse->X(1), ry = ellipse->Y(1);
    ellipse->GetCoordX(0)->SetAsFloat(cx - rx);
    ellipse->GetCoordY(0)->SetAsFloat(cy - ry);
    ellipse->GetCoordX(1)->SetAsFloat(cx + rx);
    ellipse->GetCoordY(1)->SetAsFloat(cy + ry);
}

void TQvGDIReadSVG::DoLine(TElement* AEl) {
    TQvGDILineObject* line = CurrGroup()->AddLine();
    DoFillObject(line, AEl);
    DoMarkerObject(line, AEl);
    DoProperties(line, AEl);
}

// Inside a clip path a shape's rule is its clip-rule, elsewhere its fill-rule.
TSVGAttributeType TQvGDIReadSVG::FillRuleAttribute() {
    return CurrGroup()->Type() == qgotClipPath ? satClipRule : satFillRule;
}

// The shape's rule: its clip-rule inside a clip path, else its fill-rule, which it may inherit.
bool TQvGDIReadSVG::EvenOddRule(TElement* AEl) {
    if (FillRuleAttribute() == satClipRule) return AEl->AttributeValue(satClipRule) == "evenodd";
    return EvenOddFill();
}

void TQvGDIReadSVG::DoPoly(TElement* AEl, bool APolygon) {
    std::vector<double> numbers;
    SvgStrToFloatArray(AEl->AttributeValue(satPoints), numbers, 1);
    if (numbers.size() % 2) numbers.pop_back();
    TQvGDIMarkerObject* poly;
    // No paint of their own: what the element does not say it inherits.
    if (APolygon) {
        TQvGDIPolygonObject* polygon = CurrGroup()->AddPolygon(0);
        polygon->AlternateFill()->SetAsBoolean(EvenOddRule(AEl));
        poly = polygon;
    } else {
        poly = CurrGroup()->AddPolyline(0);
    }
    poly->SetCoords(numbers);
    DoFillObject(poly, AEl);
    DoMarkerObject(poly, AEl);
}

void TQvGDIReadSVG::DoPath(TElement* AEl) {
    DoPathData(AEl, AEl->AttributeValue(satD));
}

bool TQvGDIReadSVG::DoMarkedShape(TElement* AEl) {
    if (FInherited.empty() ||
        std::all_of(FInherited.back().Markers.begin(), FInherited.back().Markers.end(),
                    [](std::string_view AId) { return AId.empty(); }))
        return false;
    // A plain number with a unit; false for a percentage, a formula or nothing.
    auto number = [&](TSVGAttributeType AKind, double& AValue, bool AOptional = false) {
        const std::string_view text = rtl::TrimView(AEl->AttributeValue(AKind));
        AValue = 0;
        if (text.empty()) return AOptional;
        TQvGDIValueUnit unit = qgvuDefault;
        return text[0] != '=' && DoSVGValue(text, AValue, unit) && unit != qgvuPercent &&
               std::isfinite(AValue);
    };
    const auto n = [](double AValue) { return XmlFloatToStr(AValue); };
    std::string d;
    if (AEl->Type_() == sotRect) {
        double x, y, w, h, rx, ry;
        if (!number(satX, x, true) || !number(satY, y, true) || !number(satWidth, w) ||
            !number(satHeight, h) || !number(satRx, rx, true) || !number(satRy, ry, true) ||
            !(w > 0 && h > 0))
            return false;
        if (AEl->AttributeValue(satRx).empty()) rx = ry;
        if (AEl->AttributeValue(satRy).empty()) ry = rx;
        rx = std::clamp(rx, 0.0, w / 2), ry = std::clamp(ry, 0.0, h / 2);
        if (rx > 0 && ry > 0) {
            const std::string arc = "A" + n(rx) + "," + n(ry) + " 0 0 1 ";
            d = "M" + n(x + rx) + "," + n(y) + " H" + n(x + w - rx) + " " + arc + n(x + w) + "," +
                n(y + ry) + " V" + n(y + h - ry) + " " + arc + n(x + w - rx) + "," + n(y + h) +
                " H" + n(x + rx) + " " + arc + n(x) + "," + n(y + h - ry) + " V" + n(y + ry) + " " +
                arc + n(x + rx) + "," + n(y) + " Z";
        } else {
            d = "M" + n(x) + "," + n(y) + " H" + n(x + w) + " V" + n(y + h) + " H" + n(x) + " Z";
        }
    } else {
        double cx, cy, rx, ry;
        if (!number(satCx, cx, true) || !number(satCy, cy, true)) return false;
        if (AEl->Type_() == sotCircle) {
            if (!number(satR, rx)) return false;
            ry = rx;
        } else if (!number(satRx, rx, true) || !number(satRy, ry, true)) {
            return false;
        } else {
            if (AEl->AttributeValue(satRx).empty()) rx = ry;
            if (AEl->AttributeValue(satRy).empty()) ry = rx;
        }
        if (!(rx > 0 && ry > 0)) return false;
        const std::string arc = " A" + n(rx) + "," + n(ry) + " 0 0 1 ";
        d = "M" + n(cx + rx) + "," + n(cy) + arc + n(cx) + "," + n(cy + ry) + arc + n(cx - rx) +
            "," + n(cy) + arc + n(cx) + "," + n(cy - ry) + arc + n(cx + rx) + "," + n(cy) + " Z";
    }
    DoPathData(AEl, d);
    return true;
}

void TQvGDIReadSVG::DoPathData(TElement* AEl, std::string_view AData) {
    TQvGDIPathObject* path = CurrGroup()->AddPath();
    DoFillObject(path, AEl);
    DoMarkerObject(path, AEl);
    path->AlternateFill()->SetAsBoolean(EvenOddRule(AEl));
    TQvGDIPath* p = path->GetPath();
    p->SetAsString(AData);
    if (p->Count() > 0) {
        double x = 0, y = 0;
        p->GetXY(0, x, y);
        TQvGDIValuePoint* pt = Point(path, 0);
        pt->X()->SetRawAsFloat(x);
        pt->Y()->SetRawAsFloat(y);
    }
}

// An image named by the drawing loads only from inside the folder of the drawing's file, never
// through an absolute path, "..", a scheme or a link that leads outside.
bool TQvGDIReadSVG::ReadImageFile(const std::string& AHRef, TQvGDIInlineImage& AImage) const {
    namespace fs = std::filesystem;
    if (FFileDir.empty() || AHRef.empty() || AHRef.find_first_of(":\\") != std::string::npos)
        return false;
    fs::path rel(AHRef);
    if (rel.is_absolute() || rel.has_root_path()) return false;
    for (const fs::path& part : rel)
        if (part == "..") return false;
    std::error_code ec;
    fs::path full = fs::path(FFileDir) / rel;
    if (!fs::is_regular_file(full, ec)) return false;
    fs::path base = fs::canonical(FFileDir, ec), target = fs::canonical(full, ec);
    if (ec) return false;
    auto mismatch = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (mismatch.first != base.end()) return false;
    std::ifstream in(target, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    AImage = TQvGDIInlineImage();
    AImage.Bytes = std::move(bytes).str();
    QvGDIImageSize(AImage.Bytes, AImage.ImageType, AImage.Width, AImage.Height);
    return true;
}

namespace {

constexpr size_t KMaxDrawingBytes = size_t(64) << 20;

// The bytes of gzip data inflated; empty when they are broken or inflate to more than
// KMaxDrawingBytes.
std::string Gunzip(std::string_view ABytes) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ABytes.data()));
    z.avail_in = uInt(std::min<size_t>(ABytes.size(), UINT32_MAX));
    std::string out;
    int rc = Z_OK;
    char buf[65536];
    while (rc == Z_OK && out.size() <= KMaxDrawingBytes) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR; // cut short
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && out.size() <= KMaxDrawingBytes ? out : std::string();
}

bool IsGzip(std::string_view ABytes) {
    return ABytes.size() > 2 && uint8_t(ABytes[0]) == 0x1F && uint8_t(ABytes[1]) == 0x8B;
}

// Whether bytes start as XML does (after blanks and a byte-order mark).
bool LooksLikeXml(std::string_view ABytes) {
    if (ABytes.starts_with("\xEF\xBB\xBF")) ABytes.remove_prefix(3);
    const size_t at = ABytes.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && ABytes[at] == '<';
}

// Whether image bytes of no known image type may hold a drawing (XML or gzip data).
bool IsDrawingData(std::string_view ABytes) {
    return IsGzip(ABytes) || LooksLikeXml(ABytes);
}

} // namespace

std::shared_ptr<TQvGDIManager> TQvGDIReadSVG::ReadDrawingImage(std::string_view ABytes,
                                                               const std::string& ADir) const {
    std::string inflated;
    if (IsGzip(ABytes)) {
        inflated = Gunzip(ABytes);
        ABytes = inflated;
    }
    if (!LooksLikeXml(ABytes)) return nullptr;
    auto drawing = std::make_shared<TQvGDIManager>();
    TQvGDIManager* const outer = FManager;
    drawing->ErrorSink()->SetOnError([outer](const std::string& AText) { outer->Error(AText); });
    try {
        TQvGDIReadSVG reader(drawing.get(), FPPIX, FPPIY);
        reader.SetOptions(QvGDIReadSVGOpt(qgrsoDeleteEmptyTexts) |
                          QvGDIReadSVGOpt(qgrsoNoDrawingImages));
        reader.SetFileDir(ADir);
        reader.LoadFromBytes(ABytes);
    } catch (const std::exception& e) {
        FManager->Error(e.what());
        return nullptr;
    }
    // A side only the view box gives becomes the root's own, so that painting the drawing
    // fitted into an image leaves its size as it is.
    double w = 0, h = 0;
    QvGDIDrawingSize(*drawing, w, h);
    TQvGDIValueRect* r = drawing->RootSVG()->AddCoords();
    for (auto [side, own] : {std::pair{r->Width(), w}, std::pair{r->Height(), h}})
        if (own > 0 && (side->GetValPercent() || !(side->GetAsFloat() > 0))) {
            side->SetValPercent(false);
            side->SetAsFloat(own);
        }
    return drawing;
}

void TQvGDIReadSVG::DoImage(TElement* AEl) {
    std::string href = GetHRef(AEl);
    if (href.empty()) return;
    TQvGDIInlineImage data;
    const bool file = ReadImageFile(href, data);
    bool found = file || DoInlineImage(href, data);
    TQvGDIImageObject* image = CurrGroup()->AddImage();
    // An SVG file or inline SVG is a drawing, read here and rendered where it is shown; its
    // image files load from its own folder.
    std::string svg;
    std::string dir = FFileDir;
    if (found && data.ImageType == qgitUnknown && IsDrawingData(data.Bytes)) {
        found = false; // no bitmap to decode
        svg = std::move(data.Bytes);
        if (const size_t slash = href.rfind('/'); file && slash != std::string::npos)
            dir = (std::filesystem::path(FFileDir) / href.substr(0, slash)).string();
    } else if (!found) {
        DoInlineDrawing(href, svg);
    }
    double ownWidth = data.Width, ownHeight = data.Height;
    if (!svg.empty() && !HasOption(qgrsoNoDrawingImages)) {
        image->Drawing = ReadDrawingImage(svg, dir);
        if (image->Drawing) QvGDIDrawingSize(*image->Drawing, ownWidth, ownHeight);
    }
    if (found && QvGDIImageDecoder()) {
        try {
            image->SetBMP(QvGDIImageDecoder()(data));
        } catch (const std::exception& e) {
            FManager->Error(e.what());
        }
    }
    if (!image->BMP()) image->HRef = href; // written back; without a drawing it paints nothing
    DoObject(image, AEl);
    QV_READ_POINT(image, 0, satX, satY);
    // A size that is absent or no number is the image's own size (100 when it is unknown); a
    // percentage is one of the viewport the image is drawn in, which a symbol only learns from
    // the use that shows it.
    bool sized = (found || image->Drawing) && ownWidth > 0 && ownHeight > 0;
    auto size = [&](TQvGDIValue* AValue, TSVGAttributeType AAttr, double AOwn) {
        double own = sized ? AOwn : 100.0;
        const std::string_view text = rtl::TrimView(AEl->AttributeValue(AAttr));
        double percent = 0;
        if (text.size() > 1 && text.back() == '%' &&
            XmlTryStrToFloat(text.substr(0, text.size() - 1), percent) && percent >= 0) {
            AValue->SetAsFloat(percent / 100);
            AValue->SetValPercent(true);
        } else if (AEl->HasAttribute(AAttr))
            DoValue(AValue, AEl->AttributeValue(AAttr), own);
        else if (sized)
            AValue->SetAsFloat(own);
    };
    size(image->Width(), satWidth, ownWidth);
    size(image->Height(), satHeight, ownHeight);
    // With one side given in user units, the other follows the image's own aspect.
    const std::string_view w = AEl->AttributeValue(satWidth);
    const std::string_view h = AEl->AttributeValue(satHeight);
    if (sized && h.empty() && !w.empty() && !w.ends_with('%'))
        image->Height()->SetAsFloat(image->Width()->GetAsFloat() * ownHeight / ownWidth);
    if (sized && w.empty() && !h.empty() && !h.ends_with('%'))
        image->Width()->SetAsFloat(image->Height()->GetAsFloat() * ownWidth / ownHeight);
    const std::string_view align = AEl->AttributeValue(satPreserveAspectRatio);
    image->PreserveAspectRatio = align.empty() ? "xMidYMid meet" : align;
    if (image->Effect() && sized) image->Effect()->SetTileSize(ownWidth, ownHeight);
    DoValue(image->Opacity(), AEl->AttributeValue(satOpacity));
}

// ---- Text ------------------------------------------------------------------------------------

// A text on a path is a child of its text; its spans and the text after them go into it. The
// path is its own ("path") or the geometry of the path object it names, copied once all are
// read.
void TQvGDIReadSVG::DoTextPath(TElement* AEl) {
    auto* text = FObjects.empty() ? nullptr : dynamic_cast<TQvGDITextObject*>(FObjects.back());
    if (!text || text->Type() != qgotText) return;
    FlushPendingBlank();
    TQvGDITextPathObject* path = text->AddPath();
    DoTextBase(path, AEl);
    // A text on a path holds no anchor of its own (its text anchors it): one it gives goes to
    // a text that holds nothing before it, where the path inherits it back alike.
    if (const std::string_view anchor = AEl->AttributeValue(satTextAnchor);
        !anchor.empty() && text->Count() == 1 && text->TextValue().empty()) {
        DoValue(text->HAlign(), anchor, {"start", "middle", "end"});
        text->HAlign()->SetAssigned(true);
    }
    if (const std::string offset = rtl::Trim(AEl->AttributeValue(satStartOffset));
        !offset.empty()) {
        double v = 0;
        if (offset[0] == '=') {
            DoValue(path->StartOffset(), offset);
        } else if (offset.back() == '%' &&
                   XmlTryStrToFloat(std::string_view(offset).substr(0, offset.size() - 1), v)) {
            path->StartOffset()->SetAsFloat(v);
            path->StartOffset()->SetValPercent(true);
        } else if (LengthOf(offset, 0, v)) {
            path->StartOffset()->SetAsFloat(v);
        }
    }
    if (AEl->HasAttribute(satPath))
        path->Path()->SetAsString(AEl->AttributeValue(satPath));
    else if (std::string ref = GetHRef(AEl); !ref.empty())
        FRefFixup.push_back({path, nullptr, ref});
    FTextSpans.push_back(path);
}

TQvGDITextSpanObject* TQvGDIReadSVG::AddSpan() {
    if (!FTextSpans.empty()) {
        TQvGDITextBaseObject* parent = FTextSpans.back();
        if (parent->Type() == qgotTextPath)
            return static_cast<TQvGDITextPathObject*>(parent)->Add();
        return static_cast<TQvGDITextSpanObject*>(parent)->Add();
    }
    if (FObjects.empty() || FObjects.back()->Type() != qgotText) return nullptr;
    return static_cast<TQvGDITextObject*>(FObjects.back())->Add();
}

void TQvGDIReadSVG::DoTSpan(TElement* AEl) {
    if (!FObjects.empty() && FObjects.back()->Type() == qgotText) DoTextSpan(AEl);
}

// ---- Paint servers and filters ---------------------------------------------------------------

void TQvGDIReadSVG::DoGradient(TElement* AEl, bool ALinear) {
    const std::string_view id = AEl->AttributeValue(satId);
    if (id.empty() || FGradients.count(std::string(id))) return;
    std::unique_ptr<TQvGDIGradient> gradient;
    if (ALinear)
        gradient = std::make_unique<TQvGDILinearGradient>(nullptr);
    else
        gradient = std::make_unique<TQvGDIRadialGradient>(nullptr);
    gradient->SetId(std::string(id));
    FCurrGradient = gradient.get();
    DoGradientHRef(AEl, gradient.get());
    const bool inherits = !GetHRef(AEl).empty();
    DoValue(gradient->BoundingBoxUnits(), AEl->AttributeValue(satGradientUnits),
            "objectBoundingBox", "userSpaceOnUse");
    DoValue(gradient->Spread(), AEl->AttributeValue(satSpreadMethod), {"pad", "reflect", "repeat"});
    // A percentage is kept as a fraction flagged as such: of the box in bounding-box units, of
    // the viewport in user space.
    auto coord = [&](TQvGDIValue* AValue, TSVGAttributeType AAttr) {
        const std::string_view text = AEl->AttributeValue(AAttr);
        const std::string_view t = rtl::TrimView(text);
        double v = 0;
        if (t.size() > 1 && t.back() == '%' && XmlTryStrToFloat(t.substr(0, t.size() - 1), v)) {
            AValue->SetAsFloat(v / 100);
            AValue->SetValPercent(true);
        } else {
            DoValue(AValue, text);
        }
    };
    if (ALinear) {
        auto* g = static_cast<TQvGDILinearGradient*>(gradient.get());
        coord(g->X1(), satX1);
        coord(g->Y1(), satY1);
        coord(g->X2(), satX2);
        coord(g->Y2(), satY2);
        // The vector's ends lie on one level until one of them is given a height; then the
        // other one's is 0.
        if (!inherits && AEl->HasAttribute(satY1) != AEl->HasAttribute(satY2))
            (AEl->HasAttribute(satY1) ? g->Y2() : g->Y1())->SetAsFloat(0);
    } else {
        auto* g = static_cast<TQvGDIRadialGradient*>(gradient.get());
        coord(g->CX(), satCx);
        coord(g->CY(), satCy);
        coord(g->R(), satR);
        coord(g->FX(), satFx);
        coord(g->FY(), satFy);
        coord(g->FR(), satFr);
        // An absent focal point is the centre (unless a referenced gradient gave one).
        if (!inherits && !AEl->HasAttribute(satFx)) g->FX()->SetAsFloat(g->CX()->GetAsFloat());
        if (!inherits && !AEl->HasAttribute(satFy)) g->FY()->SetAsFloat(g->CY()->GetAsFloat());
        if (std::fabs(g->FX()->GetAsFloat() - g->CX()->GetAsFloat()) < 1e-5 &&
            std::fabs(g->FY()->GetAsFloat() - g->CY()->GetAsFloat()) < 1e-5) {
            g->FX()->Clear();
            g->FY()->Clear();
        }
    }
    // In user space the defaults (x2 100 %, cx 50 % ...) are fractions of the viewport.
    if (!inherits && !gradient->BoundingBoxUnits()->GetAsBoolean())
        for (TSVGAttributeType a : {satX1, satY1, satX2, satY2, satCx, satCy, satR, satFx, satFy})
            if (TQvGDIValue* v = gradient->FindValue(SVGAttributeTypeNames[a]);
                v && !AEl->HasAttribute(a))
                v->SetValPercent(true);
    if (AEl->HasAttribute(satGradientTransform))
        DoTransforms(gradient->AddTransform(), AEl->AttributeValue(satGradientTransform));
    FGradients.emplace(id, std::move(gradient));
}

void TQvGDIReadSVG::DoStop(TElement* AEl) {
    if (!FCurrGradient) return;
    TQvGDIGradientStop* stop = FCurrGradient->Stops().Add();
    DoOpacityValue(stop->Offset(), AEl->AttributeValue(satOffset)); // "20%" is 0.2
    // A stop without a colour is black; "inherit" takes the gradient's own colour.
    std::string_view color = AEl->AttributeValue(satStopColor);
    if (color == "inherit")
        color = FInherited.empty() ? std::string_view() : FInherited.back().StopColor;
    double alpha = 1; // of "rgba(...)", "hsla(...)", "#rgba": it fades the stop
    if (!color.empty()) DoColor(stop->Color(), color, alpha);
    // "none" is no stop colour: black, as for a stop without one
    if (color.empty() || (stop->Color()->Value() == QvGDIColorNone && !stop->Color()->Formula()))
        stop->Color()->SetValue(0);
    DoOpacityValue(stop->Opacity(), AEl->AttributeValue(satStopOpacity));
    if (alpha != 1 && !stop->Opacity()->Formula())
        stop->Opacity()->SetAsFloat(std::clamp(alpha, 0.0, 1.0) * stop->Opacity()->GetAsFloat());
}

void TQvGDIReadSVG::DoFilterElement(TQvXmlNode* ANode, TElement* AEl) {
    FCurrFilter = FManager->Effects()->Add(std::string(AEl->AttributeValue(satId)));
    if (!FCurrFilter) return;
    TQvGDIObjEffect::TRegion& r = FCurrFilter->Region;
    r.X = AEl->AttributeValue(satX);
    r.Y = AEl->AttributeValue(satY);
    r.Width = AEl->AttributeValue(satWidth);
    r.Height = AEl->AttributeValue(satHeight);
    r.FilterUnits = AEl->AttributeValue(satFilterUnits);
    r.PrimitiveUnits = RawAttribute(ANode, "primitiveUnits");
}
