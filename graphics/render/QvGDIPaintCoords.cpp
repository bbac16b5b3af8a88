// The walk base: percentages, transform lists, the view-box set-up of groups, and the text
// measure the painter and the layout step share.
#include "graphics/render/QvGDIPaintCoords.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>

namespace {
// Sides at or below this length count as empty. The callers test with it before any ratio is
// formed, because AspectFit and FitViewBox divide by the view box's sides.
constexpr double KTolerance = 1e-5;

// Reads the four numbers as they are stored. Unlike GetX and GetY it does not look at the percent
// flag, so a percentage would come out as its fraction.
TQvGDIRectF PlainRect(const TQvGDIValueRect& ARect) {
    return {ARect.X()->GetAsFloat(), ARect.Y()->GetAsFloat(), ARect.Width()->GetAsFloat(),
            ARect.Height()->GetAsFloat()};
}

bool IsEmpty(const TQvGDIRectF& ARect) {
    // The comparisons are negated so that NaN counts as empty too: NaN > KTolerance is false, and
    // a plain "<=" test would let it through.
    return !(ARect.Width > KTolerance) || !(ARect.Height > KTolerance);
}

// A nested svg clips its content to its viewport unless its overflow is visible.
bool ClipsToViewport(const TQvGDIViewBoxObject* AObject) {
    const auto* svg = dynamic_cast<const TQvGDISvgObject*>(AObject);
    // An object that is no svg, such as a symbol, fails the cast and is clipped whatever its
    // settings.
    return !svg || (svg->Overflow != "visible" && svg->Overflow != "auto");
}

// A font value counts as given when it is flagged. A font read from a drawing flags exactly what
// the element gave; a font made in code flags its start size 12 and name "Arial" too, so for it
// these cannot be told from an explicit 12 or "Arial" and inherit like unset values. Text
// decorations add up: a span draws the lines of its text as well as its own; a group's lines
// reach no text (ALines false), as a decoration belongs to the text that sets it.
void ApplyGivenFont(const TQvGDIFont* AFont, TQvGDIFontAbs& ATarget, bool ALines = true) {
    const bool exact = AFont->Inherits();
    const std::string& name = AFont->Name()->Value();
    if (AFont->Name()->GetAssigned() && !name.empty() && (exact || name != "Arial"))
        ATarget.SetName(name);
    const double size = AFont->Size()->GetAsFloat();
    // With an inherited size of 20, a flagged 12 sets 12 when the font came from a drawing, but
    // leaves 20 when it was made in code.
    if (AFont->Size()->GetAssigned() && (exact || size != 12)) ATarget.SetSize(size);
    TQvGDIFontStyles style = ATarget.Style();
    // Sets the bit to the given value, so an explicit false switches off an inherited bold.
    // Without the flag the inherited bit stays.
    if (AFont->Bold()->GetAssigned()) style.set(qgfsBold, AFont->Bold()->GetAsBoolean());
    if (AFont->Italic()->GetAssigned()) style.set(qgfsItalic, AFont->Italic()->GetAsBoolean());
    if (ALines && AFont->Decoration()->GetAssigned()) {
        // Lines are only switched on here, never off: a decoration value without bits leaves the
        // lines already in the style.
        const int32_t lines = AFont->Decoration()->Value();
        if (lines & QvGDIDecorationUnderline) style.set(qgfsUnderline);
        if (lines & QvGDIDecorationLineThrough) style.set(qgfsStrikeOut);
        if (lines & QvGDIDecorationOverline) style.set(qgfsOverline);
    }
    ATarget.SetStyle(style);
    if (AFont->LetterSpacing()->GetAssigned())
        ATarget.SetLetterSpacing(AFont->LetterSpacing()->GetAsFloat());
}
} // namespace

void TQvGDIPaintCoords::SetScale(double AValue) {
    FScale = ForkF(AValue, 0, 10000);
}

double TQvGDIPaintCoords::GetX(const TQvGDIValue* AValue) const {
    const double v = AValue->GetAsFloat();
    // Only the width counts, not the rectangle's X: 0.5 as a percentage in a rectangle at X 10
    // with width 200 gives 100, not 110.
    return AValue->GetValPercent() ? v * FCoords.Width : v;
}

double TQvGDIPaintCoords::GetY(const TQvGDIValue* AValue) const {
    const double v = AValue->GetAsFloat();
    return AValue->GetValPercent() ? v * FCoords.Height : v;
}

TQvGDIPointList TQvGDIPaintCoords::MakeCoordPtsList(const TQvGDICoordObject* AObject) const {
    TQvGDIPointList points;
    points.reserve(AObject->Count());
    for (int i = 0; i < AObject->Count(); ++i)
        points.emplace_back(GetX(AObject->GetCoordX(i)), GetY(AObject->GetCoordY(i)));
    return points;
}

void TQvGDIPaintCoords::ApplyTransforms(TQvGDIMatrixAbs* AMatrix,
                                        const TQvGDITransforms* ATransforms) {
    if (!AMatrix || !ATransforms) return;
    // The order matters: translate by 10 and then scale by 2 takes x = 1 to 12, while the reverse
    // order takes it to 22.
    for (int i = 0; i < ATransforms->Count(); ++i) {
        const TQvGDITransform* t = ATransforms->Items(i);
        // The type value alone picks the class for the static_cast, so an object must report the
        // type that belongs to its class.
        switch (t->Type()) {
        case qgmtTranslate: {
            auto* tr = static_cast<const TQvGDITransformTranslate*>(t);
            AMatrix->Translate(tr->X()->GetAsFloat(), tr->Y()->GetAsFloat());
            break;
        }
        case qgmtScale: {
            auto* sc = static_cast<const TQvGDITransformScale*>(t);
            AMatrix->Scale(sc->ScaleX()->GetAsFloat(), sc->ScaleY()->GetAsFloat());
            break;
        }
        case qgmtRotate: {
            auto* r = static_cast<const TQvGDITransformRotate*>(t);
            AMatrix->Rotate(r->Angle()->GetAsFloat(), r->PivX()->GetAsFloat(),
                            r->PivY()->GetAsFloat());
            break;
        }
        // Both skews share one class, and only the type tells the axis.
        case qgmtSkewX:
            AMatrix->SkewX(static_cast<const TQvGDITransformSkew*>(t)->Angle()->GetAsFloat());
            break;
        case qgmtSkewY:
            AMatrix->SkewY(static_cast<const TQvGDITransformSkew*>(t)->Angle()->GetAsFloat());
            break;
        case qgmtMatrix: {
            auto* m = static_cast<const TQvGDITransformMatrix*>(t);
            AMatrix->Matrix(m->m11()->GetAsFloat(), m->m12()->GetAsFloat(), m->m21()->GetAsFloat(),
                            m->m22()->GetAsFloat(), m->m31()->GetAsFloat(), m->m32()->GetAsFloat());
            break;
        }
        }
    }
}

void TQvGDIPaintCoords::PushMatrix() {
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Push();
    // Counted even when the surface has no drawing matrix, so that the depth stays in step with
    // PopMatrix.
    ++FMatrixDepth;
}

void TQvGDIPaintCoords::PopMatrix() {
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Pop();
    --FMatrixDepth;
}

void TQvGDIPaintCoords::UnwindWalk() {
    while (FMatrixDepth > 0)
        PopMatrix();
    FStrokeStack.clear();
    FFontStack.clear();
    FViewStack.clear();
    // The bottom entry is the rectangle from before the outermost view-box group. It must be read
    // before the stack is cleared; with an empty stack the current rectangle stands.
    if (!FCoordStack.empty()) FCoords = FCoordStack.front();
    FCoordStack.clear();
    // Otherwise a size left by a use in the stopped walk would go to the first svg or symbol of
    // the next one.
    FHasUseViewport = false;
}

TQvGDIRectF TQvGDIPaintCoords::Viewport(TQvGDIViewBoxObject* AObject) const {
    const bool useTarget = AObject->Type() == qgotSymbol || AObject->Type() == qgotSvg;
    // The root fills the coordinate rectangle; when none was set up, its own size.
    const bool ownRect = AObject != FRoot || IsEmpty(FCoords);
    TQvGDIRectF port{0, 0, FCoords.Width, FCoords.Height};
    if (ownRect && AObject->Coords()) {
        const TQvGDIValueRect* r = AObject->Coords();
        // Percentages here refer to the rectangle around the object, so FCoords must not yet hold
        // the object's own view box.
        port = {GetX(r->X()), GetY(r->Y()), GetWidth(r->Width()), GetHeight(r->Height())};
    }
    // A use's width and height replace the shown element's own.
    if (FHasUseViewport && useTarget) {
        // Each side is replaced on its own: a use that gives only a width of 50 leaves the shown
        // element's height alone.
        if (!std::isnan(FUseViewport.Width)) port.Width = FUseViewport.Width;
        if (!std::isnan(FUseViewport.Height)) port.Height = FUseViewport.Height;
    }
    return port;
}

// "meet" takes the smaller of the two ratios, "slice" the larger, "none" stretches each axis; the
// box is then placed at the minimum, middle or maximum of each axis.
TQvGDIRectF TQvGDIPaintCoords::AspectFit(const TQvGDIRectF& AViewBox, const TQvGDIRectF& AViewport,
                                         std::string_view AAlign) {
    // Both sides of AViewBox must be non-zero. A 100 x 50 box in a 200 x 200 viewport has the
    // ratios 2 and 4: "meet" gives 200 x 100 at Y 50, "slice" gives 400 x 200 at X -100.
    double sx = AViewport.Width / AViewBox.Width, sy = AViewport.Height / AViewBox.Height;
    // The middle is the default on both axes, so an empty value acts as "xMidYMid meet".
    double ax = 0.5, ay = 0.5;
    if (AAlign.find("none") == std::string_view::npos) {
        const bool slice = AAlign.find("slice") != std::string_view::npos;
        sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
        if (AAlign.find("xMin") != std::string_view::npos) ax = 0;
        if (AAlign.find("xMax") != std::string_view::npos) ax = 1;
        if (AAlign.find("YMin") != std::string_view::npos) ay = 0;
        if (AAlign.find("YMax") != std::string_view::npos) ay = 1;
    }
    const double w = sx * AViewBox.Width, h = sy * AViewBox.Height;
    return {AViewport.X + (AViewport.Width - w) * ax, AViewport.Y + (AViewport.Height - h) * ay, w,
            h};
}

void TQvGDIPaintCoords::FitViewBox(const TQvGDIRectF& AViewBox, const TQvGDIRectF& AViewport,
                                   bool AFlip, std::string_view AAlign) {
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    if (!m) return;
    const TQvGDIRectF fit = AspectFit(AViewBox, AViewport, AAlign);
    const double sx = fit.Width / AViewBox.Width, sy = fit.Height / AViewBox.Height;
    // The shift comes before the scale, so a point x lands at fit.X + sx * (x - AViewBox.X). With
    // a box at X 10, a factor of 2 and fit.X 0 the shift is -20, and x = 10 lands at 0.
    m->Translate(fit.X - sx * AViewBox.X, fit.Y - sy * AViewBox.Y);
    m->Scale(sx, sy);
    // Comes last, so the content's y is negated before the scale and shift act on it. PlaceViewBox
    // repeats this by hand and must change with it.
    if (AFlip) m->Scale(1, -1);
}

bool TQvGDIPaintCoords::DoGroupBegin(TQvGDIGroupObject* AGroup) {
    auto* vbo = dynamic_cast<TQvGDIViewBoxObject*>(AGroup);
    TQvGDIRectF port, box;
    if (vbo) {
        // Taken while FCoords is still the parent's rectangle, as the object's own percentages
        // refer to that.
        port = Viewport(vbo);
        // Cleared before the empty test, so that a shown object that draws nothing does not leave
        // the use's size to a later svg or symbol.
        FHasUseViewport = false;
        if (vbo->ViewBox()) box = PlainRect(*vbo->ViewBox());
        // Every refusal comes before the first push: after false the caller has nothing to undo
        // and must not call DoGroupEnd.
        if (IsEmpty(port) || (vbo->ViewBox() && IsEmpty(box))) return false;
    }
    if (AGroup->Stroke()->Assigned()) FStrokeStack.push_back(AGroup->Stroke());
    FFontStack.push_back(AGroup->Font());
    if (!vbo) return true;
    PushMatrix();
    FCoordStack.push_back(FCoords);
    // The viewport is in the parent's coordinates, so the clip has to start before the matrix is
    // shifted and scaled.
    if (vbo != FRoot && ClipsToViewport(vbo)) ViewportBegin(port);
    if (vbo->ViewBox()) {
        FViewStack.push_back(vbo);
        const auto* svg = dynamic_cast<TQvGDISvgObject*>(vbo);
        FitViewBox(box, port, vbo->ViewBox()->Flip(),
                   svg ? std::string_view(svg->PreserveAspectRatio) : std::string_view());
        // From here on the content's percentages refer to the view box: 50% in a box 80 wide is
        // 40, however large the viewport is.
        FCoords = box;
    } else {
        // Without a view box there is no scaling; the content's origin just moves to the
        // viewport's corner.
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Translate(port.X, port.Y);
        FCoords = {0, 0, port.Width, port.Height};
    }
    return true;
}

bool TQvGDIPaintCoords::PlaceViewBox(TQvGDIViewBoxObject* AObject, TQvGDIRectF& ABox) const {
    // A pending use size is read but not cleared, so measuring does not take it from the group
    // that is drawn later.
    const TQvGDIRectF port = Viewport(AObject);
    if (IsEmpty(port)) return false;
    if (!AObject->ViewBox()) {
        ABox.X += port.X, ABox.Y += port.Y;
        return true;
    }
    const TQvGDIRectF box = PlainRect(*AObject->ViewBox());
    if (IsEmpty(box)) return false;
    const auto* svg = dynamic_cast<TQvGDISvgObject*>(AObject);
    const TQvGDIRectF fit =
        AspectFit(box, port, svg ? std::string_view(svg->PreserveAspectRatio) : std::string_view());
    const double sx = fit.Width / box.Width, sy = fit.Height / box.Height;
    // The same mapping as FitViewBox, worked out on the box instead of the matrix.
    const double x1 = fit.X + sx * (ABox.X - box.X), x2 = fit.X + sx * (ABox.X2() - box.X);
    double y1 = ABox.Y, y2 = ABox.Y2();
    // Negating swaps the edges: y from 10 to 30 becomes -30 to -10.
    if (AObject->ViewBox()->Flip()) y1 = -ABox.Y2(), y2 = -ABox.Y;
    y1 = fit.Y + sy * (y1 - box.Y), y2 = fit.Y + sy * (y2 - box.Y);
    ABox.Assign(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return true;
}

void TQvGDIPaintCoords::SetUseViewport(const TQvGDIUseObject* AUse, const TQvGDIObject* ARef) {
    const bool width = AUse->Width()->GetAssigned(), height = AUse->Height()->GetAssigned();
    // Assigned on each call, so a use that shows another kind of object, or gives no size, also
    // drops a size still pending.
    FHasUseViewport = (width || height) && (ARef->Type() == qgotSvg || ARef->Type() == qgotSymbol);
    // Percentages are resolved now, against the rectangle the use stands in, before the shown
    // object's group replaces it.
    FUseViewport = {0, 0, width ? GetWidth(AUse->Width()) : NAN,
                    height ? GetHeight(AUse->Height()) : NAN};
}

void TQvGDIPaintCoords::DoGroupEnd(TQvGDIGroupObject* AGroup) {
    if (auto* vbo = dynamic_cast<TQvGDIViewBoxObject*>(AGroup)) {
        // Needs a DoGroupBegin that returned true for the same group, else the stack may be empty
        // or hold another group's rectangle.
        FCoords = FCoordStack.back();
        FCoordStack.pop_back();
        // The conditions here and below are asked anew, not remembered. The root, the overflow,
        // the view box and the stroke's assigned state must therefore not change between begin and
        // end, or the stacks get out of step.
        if (vbo != FRoot && ClipsToViewport(vbo)) ViewportEnd();
        PopMatrix();
        if (vbo->ViewBox()) FViewStack.pop_back();
    }
    FFontStack.pop_back();
    if (AGroup->Stroke()->Assigned()) FStrokeStack.pop_back();
}

// ---- Text measure ----------------------------------------------------------------------------

void TQvGDIPaintCoords::ComposeFont(const TQvGDIFont* AFont) {
    TQvGDIFontAbs* font = FGDI->Font();
    // The surface font still holds what the last object set, which would otherwise show through
    // wherever no font gives a value.
    font->SetDefault();
    // Runs from the outermost group inwards, so the nearest group that gives a value wins; the
    // object's own font follows and beats them all.
    for (const TQvGDIFont* f : FFontStack)
        ApplyGivenFont(f, *font, false);
    ApplyGivenFont(AFont, *font);
    FGDI->SetFont();
}

void TQvGDIPaintCoords::DoSpanFont(const TQvGDIFont* AFont) {
    // Builds on the font as it stands and does not restore it; a caller that needs the old font
    // saves it first, as RunWidth does.
    ApplyGivenFont(AFont, *FGDI->Font());
    FGDI->SetFont();
}

std::string TQvGDIPaintCoords::GetText(const TQvGDIObject* AObject,
                                       const std::string& AText) const {
    // The host edits a copy, so the object keeps its own text.
    std::string text = AText;
    if (OnGetText) {
        const TQvGDIManager* manager = AObject->Manager();
        OnGetText(manager ? manager->_GetTextObject : nullptr, AObject->Id(), text);
    }
    return text;
}

bool TQvGDIPaintCoords::HasOwnX(const TQvGDITextBaseObject* AObject) {
    // The qualified call counts the coordinates; the plain Count() goes with Items() and counts
    // spans, as in RunWidth.
    return AObject->TQvGDICoordObject::Count() > 0 && AObject->GetCoordX(0)->GetAssigned();
}

double TQvGDIPaintCoords::RunWidth(const TQvGDITextBaseObject* AObject, const std::string& AText) {
    TQvGDIFontAbs saved;
    // The copy serves twice: each span starts from this font rather than from its sibling's, and
    // the caller gets it back at the end.
    saved.Assign(*FGDI->Font());
    double width = 0, w = 0, h = 0;
    if (!AText.empty()) {
        FGDI->TextSize(AText, w, h);
        width += w;
    }
    for (int i = 0; i < AObject->Count(); ++i) {
        const TQvGDITextBaseObject* span = AObject->Items(i);
        // A text 30 wide with one span of 20 and another of 15 that has its own x measures 50.
        if (span->Type() != qgotTextSpan || HasOwnX(span)) continue;
        DoSpanFont(span->Font());
        // The recursion adds the span's own nested spans, whose fonts build on the span's font
        // just set.
        width += RunWidth(span, span->TextValue());
        FGDI->Font()->Assign(saved);
        FGDI->SetFont();
    }
    FGDI->Font()->Assign(saved);
    FGDI->SetFont();
    return width;
}

// The height is the surface font's line height ("X" stands in for an empty text).
void TQvGDIPaintCoords::MeasureText(const TQvGDITextObject* AObject, double& AWidth,
                                    double& AHeight) {
    const std::string text = GetText(AObject, AObject->TextValue());
    double w = 0;
    FGDI->TextSize(text.empty() ? std::string("X") : text, w, AHeight);
    AWidth = RunWidth(AObject, text);
}
