// The overlay's previews of the commands waiting for their last input: the three-point circle,
// rotate, mirror, the rectangular and the polar array. Ghost copies go through a document
// painter at the overlay's scale under a temporary change of the surface's drawing matrix, made
// in drawing units; they show exactly what the command's effect will do.
#include "graphics/editor/QvGDIObjEditPaint.h"

#include "graphics/editor/QvGDICommands.h"
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDICoordObject.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

namespace {

// The first value pair of a step as a point.
void StepPoint(TQvGDICommand* ACommand, int AIndex, double& AX, double& AY) {
    TQvGDICommandStep* s = ACommand->Steps().Items(AIndex);
    AX = s->Value1().AsFloat();
    AY = s->Value2().AsFloat();
}

TQvGDICoordObject* FirstCoordObject(TQvGDISelections* ASelections) {
    if (ASelections->Count() == 0) return nullptr;
    return dynamic_cast<TQvGDICoordObject*>(ASelections->Items(0)->Object_);
}

} // namespace

void TQvGDIObjEditPaint::SetGuideStroke() {
    FGDI->SetStroke(KGuideColor, 1, 1);
}

void TQvGDIObjEditPaint::PaintGhost(
    TQvGDIObject* AObject, const std::function<void(TQvGDIMatrixAbs* AMatrix)>& ATransform) {
    TQvGDIPaintObjects painter(FGDI);
    painter.SetScale(FScale);
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    m->Push();
    m->Scale(FScale, FScale); // composes before the view offset: drawing units from here on
    ATransform(m);
    try {
        painter.Paint(AObject);
    } catch (...) {
        m->Pop();
        throw;
    }
    m->Pop();
}

// Marks at the points placed so far and the line to the second; the circle object itself is
// fitted by the command as the cursor moves (painting never changes the drawing).
void TQvGDIObjEditPaint::DoPaintAddCircle3Pt() {
    const int index = FCommand->CurrStepIndex();
    if (index < 1) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    StepPoint(FCommand, 0, x1, y1);
    StepPoint(FCommand, 1, x2, y2);
    FGDI->DrawMarker(S(x1), S(y1));
    if (index == 1) {
        FGDI->Line(S(x1), S(y1), S(x2), S(y2));
        return;
    }
    FGDI->DrawMarker(S(x2), S(y2));
}

// The selection turned about the centre by the angle the cursor points at (clockwise, as the
// effect turns it), with the guide line and the angle dimension.
void TQvGDIObjEditPaint::DoPaintCommandRotate() {
    TQvGDICommandStep* step = FCommand->GetCurrStep();
    if (step->Type_() != qgcstStartAngle) return;
    double px = 0, py = 0;
    StepPoint(FCommand, 0, px, py);
    const double a = FCommand->Steps().Items(1)->AsFloat();
    const double r = std::hypot(step->CurrX() - px, step->CurrY() - py);
    SetGuideStroke();
    FGDI->Line(S(px), S(py), S(step->CurrX()), S(step->CurrY()));
    FGDI->DrawTextArrowAngle(S(px), S(py), S(r), 0, a, FloatToNiceStr(a) + "\u00B0");
    for (int i = 0; i < FSelections->Count(); ++i)
        if (auto* o = dynamic_cast<TQvGDICoordObject*>(FSelections->Items(i)->Object_))
            PaintGhost(o, [&](TQvGDIMatrixAbs* m) { m->Rotate(a, px, py); });
}

void TQvGDIObjEditPaint::DoPaintCommandMirror() {
    if (FCommand->GetCurrStep()->Type_() != qgcstCoord) return;
    double ax = 0, ay = 0, bx = 0, by = 0;
    StepPoint(FCommand, 1, ax, ay);
    StepPoint(FCommand, 2, bx, by);
    SetGuideStroke();
    FGDI->Line(S(ax), S(ay), S(bx), S(by));
    if (std::hypot(bx - ax, by - ay) < 1e-9) return; // no line to reflect across yet
    for (int i = 0; i < FSelections->Count(); ++i)
        if (auto* o = dynamic_cast<TQvGDICoordObject*>(FSelections->Items(i)->Object_))
            PaintGhost(o, [&](TQvGDIMatrixAbs* m) { m->Reflect(ax, ay, bx, by); });
}

// The frame of the array, its inner grid lines and a ghost of the first selected object at
// every place; a single row or column has no spacing in that direction.
void TQvGDIObjEditPaint::DoPaintCommandRectArray() {
    const int nx = std::max(1, FCommand->Steps().Items(0)->AsInteger());
    const int ny = std::max(1, FCommand->Steps().Items(1)->AsInteger());
    double px = 0, py = 0, w = 0, h = 0;
    StepPoint(FCommand, 2, px, py);
    StepPoint(FCommand, 3, w, h);
    FGDI->DrawHorizTextArrowLine(S(px), S(px + w), S(py), FloatToNiceStr(w), h > 0 ? 1 : -1);
    FGDI->DrawVertTextArrowLine(S(px), S(py), S(py + h), FloatToNiceStr(h), w > 0 ? -1 : 1);
    SetGuideStroke();
    FGDI->DrawRectangle(S(px), S(py), S(px + w), S(py + h));
    const double dx = nx > 1 ? w / (nx - 1) : 0, dy = ny > 1 ? h / (ny - 1) : 0;
    for (int i = 1; i <= nx - 2; ++i)
        FGDI->Line(S(px + i * dx), S(py), S(px + i * dx), S(py + h));
    for (int j = 1; j <= ny - 2; ++j)
        FGDI->Line(S(px), S(py + j * dy), S(px + w), S(py + j * dy));
    TQvGDICoordObject* o = FirstCoordObject(FSelections);
    if (!o) return;
    double ox = 0, oy = 0;
    o->Position(ox, oy);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            PaintGhost(
                o, [&](TQvGDIMatrixAbs* m) { m->Translate(px + i * dx - ox, py + j * dy - oy); });
}

// Copies round the centre from the start angle over the sweep, both clockwise as entered (the
// effect places them the same way); a full turn spreads the copies without doubling the first.
void TQvGDIObjEditPaint::DoPaintCommandPolarArray() {
    TQvGDICommandSteps& steps = FCommand->Steps();
    const int n = std::max(1, steps.Items(0)->AsInteger());
    const bool rotate = steps.Items(1)->AsBoolean();
    double cx = 0, cy = 0;
    StepPoint(FCommand, 2, cx, cy);
    const double r = steps.Items(3)->AsFloat(), s = steps.Items(4)->AsFloat();
    double w = steps.Items(5)->AsFloat();
    if (std::fabs(w) >= 360 - 1e-9 && n > 1) w = w * (n - 1) / n;
    const double a = n >= 2 ? w / (n - 1) : w;
    if (a <= 0) return;
    SetGuideStroke();
    FGDI->DrawArc(S(cx), S(cy), S(r), s, w);
    TQvGDICoordObject* o = FirstCoordObject(FSelections);
    double qx = 0, qy = 0, ox = 0, oy = 0;
    if (o) {
        o->Position(qx, qy);
        o->CentreOffset(ox, oy);
    }
    for (int i = 0; i < n; ++i) {
        const double theta = s + i * a;
        const double x = cx + r * std::cos(DegtoRad(theta)), y = cy + r * std::sin(DegtoRad(theta));
        SetGuideStroke();
        FGDI->Line(S(cx), S(cy), S(x), S(y));
        if (!o) continue;
        PaintGhost(o, [&](TQvGDIMatrixAbs* m) {
            if (rotate) m->Rotate(theta + 180, x, y);
            m->Translate(x - qx - ox, y - qy - oy);
        });
    }
}
