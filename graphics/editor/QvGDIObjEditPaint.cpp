// The editor's overlay: state, selection frames, rubber band, grips, object and step dimensions.
#include "graphics/editor/QvGDIObjEditPaint.h"

#include "graphics/editor/QvGDICommands.h"
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDISettings.h"
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIObjectTypes.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/render/QvGDIPlus.h"

#include <cmath>

namespace {

int Sign(double AValue) {
    return AValue > 0 ? 1 : AValue < 0 ? -1 : 0;
}

} // namespace

TQvGDIObjEditPaint::TQvGDIObjEditPaint(TQvGDIManager* AManager, TQvGDISelections* ASelections,
                                       TQvGDIGrips* AGrips)
    : FManager(AManager), FSelections(ASelections), FGrips(AGrips) {}

TQvGDIObjEditPaint::~TQvGDIObjEditPaint() = default;

// ---- State -----------------------------------------------------------------------------------

void TQvGDIObjEditPaint::BeginCommand(TQvGDICommand* ACommand) {
    FCommand = ACommand;
    FObject = nullptr;
    FState = qgoepsCommand;
}

void TQvGDIObjEditPaint::EndCommand() {
    if (FState != qgoepsCommand) return;
    FCommand = nullptr;
    FState = qgoepsIdle;
}

void TQvGDIObjEditPaint::BeginSelect(double AX, double AY) {
    // Both corners start on the same point, so the band begins empty and, with the cursor not left
    // of the start, solid rather than dashed.
    FSelStartX = FCursorX = AX;
    FSelStartY = FCursorY = AY;
    FState = qgoepsSelect;
}

bool TQvGDIObjEditPaint::EndSelect(double AX, double AY) {
    if (FState != qgoepsSelect) return false;
    // The corners stay in the fields after the state goes idle, so a caller that gets true can
    // still read the band through SelStartX, SelStartY, SelX and SelY.
    FCursorX = AX, FCursorY = AY;
    FState = qgoepsIdle;
    return true;
}

void TQvGDIObjEditPaint::BeginEditObject(TQvGDIObject* AObject) {
    FObject = AObject;
    FState = qgoepsEditObject;
}

void TQvGDIObjEditPaint::EndEditObject() {
    if (FState != qgoepsEditObject) return;
    FObject = nullptr;
    FState = qgoepsIdle;
}

void TQvGDIObjEditPaint::SetCursor(double AX, double AY) {
    FCursorX = AX, FCursorY = AY;
}

void TQvGDIObjEditPaint::ForgetObject(const TQvGDIObject* AObject) {
    // The pointer is cleared in whatever state the overlay is, since BeginSelect leaves FObject
    // set; only an edit in progress also falls back to idle.
    if (FObject != AObject) return;
    FObject = nullptr;
    if (FState == qgoepsEditObject) FState = qgoepsIdle;
}

// ---- Paint -----------------------------------------------------------------------------------

void TQvGDIObjEditPaint::Paint(TQVGDIPlus* AGDI, double AXOffs, double AYOffs, double AScale) {
    if (!AGDI) return;
    // FGDI is set only for the length of this call. The DoPaint methods use it without a check, so
    // they may run only from here.
    FGDI = AGDI;
    FScale = AScale;
    AGDI->Brush()->SetStyle(qgbsSolid); // the dimension composites fill with the brush colour
    TQvGDIMatrixAbs* m = AGDI->MatrixDrawing();
    m->Push();
    // S scales the coordinates themselves and this matrix step only shifts them, so the offset is
    // in scaled units: at scale 2 and offset 30, x = 50 lands on 100 - 30 = 70.
    m->Translate(-AXOffs, -AYOffs);
    try {
        switch (FState) {
        case qgoepsIdle:
            // While a grip is dragged the idle overlay shows neither frames nor grips. A moving
            // selection hides both too, the frames by the test in DoPaintSelections.
            if (FGrips->DragPt()) break;
            DoPaintSelections();
            if (!FSelections->IsMoving()) DoPaintGrips();
            break;
        case qgoepsCommand:
            DoPaintCommand();
            break;
        case qgoepsSelect:
            DoPaintSelect();
            break;
        case qgoepsEditObject:
            if (FObject) DoPaintObject(FObject);
            break;
        }
    } catch (...) {
        // The pop must also happen when a painter throws, or the surface would keep the shifted
        // matrix for whatever is drawn next.
        m->Pop();
        FGDI = nullptr;
        throw;
    }
    m->Pop();
    FGDI = nullptr;
}

void TQvGDIObjEditPaint::DoPaintSelections() {
    if (FSelections->Count() == 0 || FSelections->IsMoving()) return;
    if (FSelections->Count() >= 2)
        for (int i = 0; i < FSelections->Count(); ++i) {
            TQvGDIObject* o = FSelections->Items(i)->Object_;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!o->GetBounds(x1, y1, x2, y2)) continue;
            FGDI->SetStroke(QvGDIIsGroupKind(o->Type()) ? KGroupColor : KSelectColor, 1, 1);
            FGDI->DrawFocusRect(S(x1), S(y1), S(x2), S(y2));
        }
    if (FSelections->X1() > FSelections->X2()) return; // nothing selected has an extent
    // The first selected object alone decides the colour of the overall frame, so a group followed
    // by a plain shape gives KGroupColor and the reverse order KSelectColor.
    const TQvGDIObject* first = FSelections->Items(0)->Object_;
    FGDI->SetStroke(QvGDIIsGroupKind(first->Type()) ? KGroupColor : KSelectColor, 1, 2);
    FGDI->DrawFocusRect(S(FSelections->X1()), S(FSelections->Y1()), S(FSelections->X2()),
                        S(FSelections->Y2()));
}

void TQvGDIObjEditPaint::DoPaintSelect() {
    FGDI->SetStroke(KSelectColor, 1, 1);
    // Only the horizontal direction counts: a band from x = 100 to x = 40 is dashed, one from 40
    // to 100 solid, whichever way it runs vertically.
    const bool crossing = FCursorX < FSelStartX;
    if (crossing) FGDI->Stroke()->AddDashes({5, 3});
    FGDI->DrawRectangle(S(FSelStartX), S(FSelStartY), S(FCursorX), S(FCursorY));
    if (crossing) FGDI->Stroke()->ClearLine();
}

void TQvGDIObjEditPaint::DoPaintGrips() {
    FGDI->SetStroke(KGripLineColor, 1, 1);
    FGDI->Font()->SetDefault();
    FGDI->SetFont();
    FGDI->SetTextHAlign(qgaLeading);
    FGDI->SetTextVAlign(qgvaLeading);
    bool numbers = false;
    if (FSelections->Count() == 1) {
        const TQvGDIObjectType t = FSelections->Items(0)->Object_->Type();
        numbers = t == qgotPolyline || t == qgotPolygon || t == qgotPath;
    }
    // Counts points, not grips: a path command uses one number however many grips it has. For a
    // move with one grip and a cubic with three, the loop visits indexes 0 and 1, skips 2 and 3,
    // and writes the numbers 0 and 1.
    int n = 0;
    for (int i = 0; i < FGrips->Count(); ++i) {
        TQvGDIGrip* g = FGrips->Items(i);
        if (g->Type_() == qggtMovePath) {
            i += DoPaintPathGrip(i, n++);
            continue;
        }
        if (g->Type_() == qggtPivot) {
            DoPaintPivot(g->FX, g->FY);
        } else {
            SetFill(KSelectColor);
            FGDI->FillCircle(S(g->FX), S(g->FY), 4);
            if (g == FGrips->LastPt()) FGDI->DrawCircle(S(g->FX), S(g->FY), 8);
        }
        if (numbers) FGDI->TextOut_(S(g->FX) + 5, S(g->FY) + 5, std::to_string(n++));
    }
}

int TQvGDIObjEditPaint::DoPaintPathGrip(int AIndex, int ANumber) {
    auto* g = static_cast<TQvGDIGripMovePath*>(FGrips->Items(AIndex));
    const TQvGDIPathCmd* cmd = g->FPathCmd;
    if (!cmd) return 0;
    const std::vector<double>& v = cmd->Values();
    double px = 0, py = 0;
    cmd->PrevXY(px, py);
    int skip = 0;
    SetFill(KSelectColor);
    // The value list must be long enough for its command: two values for a move or line, six for a
    // cubic, four for a quadratic curve and at least seven for an arc.
    switch (cmd->Command()) {
    case qgpctMoveTo:
    case qgpctLineTo:
        FGDI->FillCircle(S(v[0]), S(v[1]), 4);
        break;
    case qgpctBezierTo:
        // A cubic holds two control points and then the end point, so its handles run from the
        // previous point to the first control and from the second control to the end.
        FGDI->Line(S(px), S(py), S(v[0]), S(v[1]));
        FGDI->Line(S(v[2]), S(v[3]), S(v[4]), S(v[5]));
        for (int k = 0; k < 3; ++k)
            FGDI->FillCircle(S(v[2 * k]), S(v[2 * k + 1]), 4);
        skip = 2;
        break;
    case qgpctQBezierTo:
        FGDI->Line(S(px), S(py), S(v[0]), S(v[1]));
        FGDI->Line(S(v[0]), S(v[1]), S(v[2]), S(v[3]));
        FGDI->FillCircle(S(v[0]), S(v[1]), 4);
        FGDI->FillCircle(S(v[2]), S(v[3]), 4);
        skip = 1;
        break;
    case qgpctArcTo:
        FGDI->FillCircle(S(v[5]), S(v[6]), 4);
        break;
    case qgpctClose:
        break;
    }
    // The grips of one command stand together in the list; skip only those of this command.
    int taken = 0;
    while (taken < skip && AIndex + taken + 1 < FGrips->Count()) {
        // The neighbour may be another kind of grip, so this cast is checked. A list that ends or
        // changes command early gives a smaller count than skip.
        auto* next = dynamic_cast<TQvGDIGripMovePath*>(FGrips->Items(AIndex + taken + 1));
        if (!next || next->FPathCmd != cmd) break;
        ++taken;
    }
    FGDI->TextOut_(S(cmd->GetX()) + 5, S(cmd->GetY()) + 5, std::to_string(ANumber));
    return taken;
}

void TQvGDIObjEditPaint::DoPaintPivot(double AX, double AY) {
    const double x = S(AX), y = S(AY);
    if (FBMPPivot) {
        FGDI->DrawBitmap(FBMPPivot.get(), x - 12, y - 12, 24, 24, 1);
        return;
    }
    FGDI->SetStroke(0x0A7A0A, 1, 1);
    SetFill(0x2DB82D);
    FGDI->FillCircle(x, y, 9);
}

void TQvGDIObjEditPaint::SetFill(uint32_t AColor) {
    FGDI->Brush()->SetStyle(qgbsSolid);
    FGDI->SetBrush(AColor, 1);
}

// ---- Dimensions ------------------------------------------------------------------------------

void TQvGDIObjEditPaint::DoPaintBoxDims(double AX, double AY, double AW, double AH) {
    FGDI->DrawHorizTextArrowLine(S(AX), S(AX + AW), S(AY), FloatToNiceStr(AW), Sign(AH));
    FGDI->DrawVertTextArrowLine(S(AX + AW), S(AY), S(AY + AH), FloatToNiceStr(AH), Sign(AW));
}

// The radius dimension of an arc while its radius grip is dragged, pointing at the middle of
// the arc where the grip stands.
void TQvGDIObjEditPaint::DoPaintArcDims(TQvGDIObject* AObject) {
    TQvGDIGrip* drag = FGrips->DragPt();
    if (!drag || drag->Type_() != qggtRadius) return;
    auto* arc = static_cast<TQvGDIArcObject*>(AObject);
    const double r = arc->R()->GetAsFloat();
    // Half the sweep is added to the start to reach the middle of the arc: start 30 and sweep 90
    // give 75 degrees. A negative sweep works the same way.
    const double t =
        DegtoRad(arc->StartAngle()->GetAsFloat() + arc->SweepAngle()->GetAsFloat() / 2);
    const double cx = arc->X(0), cy = arc->Y(0);
    FGDI->DrawTextArrowLine(S(cx), S(cy), S(cx + r * std::cos(t)), S(cy + r * std::sin(t)),
                            FloatToNiceStr(r), 1);
}

void TQvGDIObjEditPaint::DoPaintObject(TQvGDIObject* AObject) {
    // G_Params registers Editing.ObjectSize as false, so the object's dimensions and the pivot
    // below stay hidden until the setting is turned on. The radius and angle lines of DoPaintStep
    // do not pass through here and appear regardless.
    if (!AObject || !ParamBool("Editing.ObjectSize")) return;
    switch (AObject->Type()) {
    case qgotRect:
    case qgotRoundRect:
    case qgotImage:
    case qgotChart:
    case qgotGrid:
    case qgotControl: {
        auto* r = static_cast<TQvGDIRectObject*>(AObject);
        DoPaintBoxDims(r->X(0), r->Y(0), r->Width()->GetAsFloat(), r->Height()->GetAsFloat());
        break;
    }
    case qgotLineScale: {
        auto* r = static_cast<TQvGDILineScaleObject*>(AObject);
        DoPaintBoxDims(r->X(0), r->Y(0), r->Width()->GetAsFloat(), r->Height()->GetAsFloat());
        break;
    }
    case qgotLayout:
    case qgotBitmapGroup: {
        auto* a = static_cast<TQvGDIAreaGroupObject*>(AObject);
        const double w = a->Width()->GetAsFloat(), h = a->Height()->GetAsFloat();
        FGDI->SetStroke(0x000000, 1);
        SetFill(KAreaColor);
        FGDI->FillRectangle(S(a->X(0)), S(a->Y(0)), S(a->X(0) + w), S(a->Y(0) + h));
        DoPaintBoxDims(a->X(0), a->Y(0), w, h);
        break;
    }
    case qgotEllipse: {
        auto* e = static_cast<TQvGDIEllipseObject*>(AObject);
        const double w = e->Width(), h = e->Height();
        // The width line stands on the Y(1) side here, opposite to the edge DoPaintBoxDims uses,
        // hence the negated sign.
        FGDI->DrawHorizTextArrowLine(S(e->X(0)), S(e->X(1)), S(e->Y(1)), FloatToNiceStr(w),
                                     -Sign(h));
        FGDI->DrawVertTextArrowLine(S(e->X(1)), S(e->Y(0)), S(e->Y(1)), FloatToNiceStr(h), Sign(w));
        break;
    }
    case qgotCircle: {
        auto* c = static_cast<TQvGDICircleObject*>(AObject);
        // The line ends at the cursor while the label shows the stored radius, so the cursor must
        // be kept current through SetCursor for the two to agree.
        FGDI->DrawTextArrowLine(S(c->X(0)), S(c->Y(0)), S(FCursorX), S(FCursorY),
                                FloatToNiceStr(c->R()->GetAsFloat()), 1);
        break;
    }
    case qgotArc:
    case qgotArcR2:
        DoPaintArcDims(AObject);
        break;
    default:
        break;
    }
    if (TQvGDIValuePivotPoint* p = AObject->Pivot())
        DoPaintPivot(p->X()->GetAsFloat(), p->Y()->GetAsFloat());
}

// ---- Commands --------------------------------------------------------------------------------

void TQvGDIObjEditPaint::DoPaintCommand() {
    if (!FCommand) return;
    TQvGDICommandStep* step = FCommand->GetCurrStep();
    if (!step) return;
    const TQvGDICommandType type = FCommand->Type_();
    if (FCommand->IsEdit()) {
        switch (type) {
        case qgctEditRotate:
            DoPaintCommandRotate();
            break;
        case qgctEditMirror:
            DoPaintCommandMirror();
            break;
        case qgctEditRectArray:
            // The preview reads the counts, the base point and the size of the array from the
            // steps, so it waits for the last of them.
            if (step->Type_() == qgcstWidthHeight) DoPaintCommandRectArray();
            break;
        case qgctEditPolarArray:
            // At the sweep step the preview is painted first and the angle dimension over it; the
            // radius and start angle steps show their dimension alone.
            if (step->Type_() == qgcstSweepAngle) DoPaintCommandPolarArray();
            if (step->Type_() == qgcstRadius || step->Type_() == qgcstStartAngle ||
                step->Type_() == qgcstSweepAngle)
                DoPaintStep(step);
            break;
        default:
            break;
        }
        return;
    }
    if (type == qgctInsertCircle3pt) {
        DoPaintAddCircle3Pt();
        return;
    }
    DoPaintStep(step);
}

double TQvGDIObjEditPaint::StepRadius() const {
    TQvGDICommandStep* r = FCommand->Steps().Find(qgcstRadius);
    return r ? r->AsFloat() : 0;
}

void TQvGDIObjEditPaint::DoPaintStep(TQvGDICommandStep* AStep) {
    double cx = 0, cy = 0;
    if (!FCommand->Coords(cx, cy)) return;
    switch (AStep->Type_()) {
    case qgcstCoord:
    case qgcstWidthHeight:
        DoPaintObject(FCommand->Object_());
        break;
    case qgcstRadius:
        FGDI->DrawTextArrowLine(S(cx), S(cy), S(AStep->CurrX()), S(AStep->CurrY()),
                                FloatToNiceStr(AStep->AsFloat()), 1);
        break;
    case qgcstStartAngle: {
        // The angle is measured from the centre to the step's current point and not read from the
        // step's value, so the arc and its label come from the same number.
        const double a = QvArcTan2(cx, cy, AStep->CurrX(), AStep->CurrY());
        FGDI->DrawTextArrowAngle(S(cx), S(cy), S(StepRadius()) + 24, 0, a,
                                 FloatToNiceStr(a) + "\u00B0");
        break;
    }
    case qgcstSweepAngle: {
        TQvGDICommandStep* start = FCommand->Steps().Find(qgcstStartAngle);
        const double s = start ? start->AsFloat() : 0;
        // The arc begins at the entered start angle and the label gives only the sweep. The 24 is
        // added after scaling: radius 50 at scale 2 gives 124, and without a radius step it is
        // just 24.
        FGDI->DrawTextArrowAngle(S(cx), S(cy), S(StepRadius()) + 24, s, AStep->AsFloat(),
                                 FloatToNiceStr(AStep->AsFloat()) + "\u00B0");
        break;
    }
    default:
        break;
    }
}
