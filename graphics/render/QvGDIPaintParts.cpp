// The painter's routines for the parts of an object that are not one drawing call: clip paths,
// start, mid and end markers, path building, function curves and bitmap groups.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>

namespace {} // namespace

// ---- Clip paths ------------------------------------------------------------------------------

// The box a clip path's units map to for AObject (the unit square when its units are user
// space); false when the units need a box the object does not have.
bool TQvGDIPaintObjects::ClipBox(TQvGDIObject* AObject, TQvGDIClipPathObject* AClipPath,
                                 TQvGDIRectF& ABox) const {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    switch (AClipPath->GeometryBox()->ValueEnum()) {
    case qggbtBounding:
    case qggbtFill:
    case qggbtStroke:
        if (!AObject->GetBounds(x1, y1, x2, y2)) return false;
        break;
    case qggbtView:
        if (!FViewStack.empty()) {
            const TQvGDIValueRect* vb = FViewStack.back()->ViewBox();
            x1 = vb->X()->GetAsFloat();
            y1 = vb->Y()->GetAsFloat();
            x2 = x1 + vb->Width()->GetAsFloat();
            y2 = y1 + vb->Height()->GetAsFloat();
        }
        break;
    default:
        break;
    }
    ABox = {x1, y1, x2 - x1, y2 - y1};
    return true;
}

bool TQvGDIPaintObjects::IsActive(const TQvGDIObject* AObject) const {
    return std::find(FActiveRefs.begin(), FActiveRefs.end(), AObject) != FActiveRefs.end();
}

// Adds the clip path's shapes, mapped to ABox, to the clip being collected.
void TQvGDIPaintObjects::AddClipShapes(TQvGDIClipPathObject* AClipPath, const TQvGDIRectF& ABox) {
    FActiveRefs.push_back(AClipPath);
    PushMatrix();
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    ApplyTransforms(m, AClipPath->Transforms());
    if (m) {
        m->Translate(ABox.X, ABox.Y);
        m->Scale(ABox.Width, ABox.Height);
    }
    for (int i = 0; i < AClipPath->Count(); ++i)
        DoClipObject(AClipPath->GetItems(i), AClipPath->AlternateFill()->GetAsBoolean());
    PopMatrix();
    FActiveRefs.pop_back();
}

// A clip path clipped by a clip path in turn clips by both. One that leads back to a clip path
// being applied adds nothing, so a cycle ends.
int TQvGDIPaintObjects::DoClipPath(TQvGDIObject* AObject, TQvGDIClipPathObject* AClipPath) {
    TQvGDIClipPathAbs* clip = FGDI->ClipPath();
    TQvGDIRectF box;
    // Without a box there is nothing to map the clip to: the object is drawn unclipped.
    if (!clip || IsActive(AClipPath) || !ClipBox(AObject, AClipPath, box)) return 0;
    clip->BeginClip();
    AddClipShapes(AClipPath, box);
    clip->EndClipBitmap(ClipRule(AClipPath));
    if (!AClipPath->ClipPath()) return 1;
    FActiveRefs.push_back(AClipPath);
    const int outer = DoClipPath(AObject, AClipPath->ClipPath());
    FActiveRefs.pop_back();
    return 1 + outer;
}

// Even-odd when the clip path says so, or when its one shape has the even-odd clip rule (the
// surface applies one rule to the whole clip).
bool TQvGDIPaintObjects::ClipRule(const TQvGDIClipPathObject* AClipPath) {
    if (AClipPath->AlternateFill()->GetAsBoolean()) return true;
    if (AClipPath->Count() != 1) return false;
    const TQvGDIObject* only = AClipPath->GetItems(0);
    if (only->Type() == qgotPath)
        return static_cast<const TQvGDIPathObject*>(only)->AlternateFill()->GetAsBoolean();
    if (only->Type() == qgotPolygon)
        return static_cast<const TQvGDIPolygonObject*>(only)->AlternateFill()->GetAsBoolean();
    return false;
}

// A shape of a clip path (a use of one, or a group of them), cut by its own clip path where it
// has one.
void TQvGDIPaintObjects::DoClipObject(TQvGDIObject* AChild, bool AAlternateFill) {
    if (!AChild->Visible()->GetAsBoolean()) return;
    TQvGDIClipPathAbs* clip = FGDI->ClipPath();
    const bool transformed = AChild->Transforms() && AChild->Transforms()->Count() > 0;
    if (transformed) {
        PushMatrix();
        ApplyTransforms(FGDI->MatrixDrawing(), AChild->Transforms());
    }
    TQvGDIClipPathObject* own = AChild->ClipPath();
    TQvGDIRectF box;
    const bool cut = own && !IsActive(own) && ClipBox(AChild, own, box) && clip->BeginShapes();
    AddClipShape(AChild, AAlternateFill);
    if (cut) {
        clip->BeginShapes();
        AddClipShapes(own, box);
        clip->IntersectShapes(ClipRule(own));
    }
    if (transformed) PopMatrix();
}

void TQvGDIPaintObjects::AddClipShape(TQvGDIObject* AChild, bool AAlternateFill) {
    TQvGDIClipPathAbs* clip = FGDI->ClipPath();
    auto* co = dynamic_cast<TQvGDICoordObject*>(AChild);
    auto px = [&](int i) { return co->X(i); };
    auto py = [&](int i) { return co->Y(i); };
    bool evenOdd = AAlternateFill;
    if (auto* p = dynamic_cast<TQvGDIPathObject*>(AChild))
        evenOdd = evenOdd || p->AlternateFill()->GetAsBoolean();
    if (auto* p = dynamic_cast<TQvGDIPolygonObject*>(AChild))
        evenOdd = evenOdd || p->AlternateFill()->GetAsBoolean();
    clip->SetShapeRule(evenOdd);
    switch (AChild->Type()) {
    case qgotUse: {
        auto* use = static_cast<TQvGDIUseObject*>(AChild);
        TQvGDIObject* ref = use->InstObj() ? use->InstObj() : use->RefObj();
        // A use in a clip path may show a shape, not a group.
        if (ref && !dynamic_cast<TQvGDIGroupObject*>(use->RefObj()) && !IsActive(use)) {
            FActiveRefs.push_back(use);
            PushMatrix();
            if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) m->Translate(px(0), py(0));
            DoClipObject(ref, AAlternateFill);
            PopMatrix();
            FActiveRefs.pop_back();
        }
        break;
    }
    case qgotRect: {
        auto* r = static_cast<TQvGDIRectObject*>(AChild);
        clip->AddRect(px(0), py(0), r->GetX2(), r->GetY2());
        break;
    }
    case qgotRoundRect: {
        auto* r = static_cast<TQvGDIRoundRectObject*>(AChild);
        clip->AddRoundRect(px(0), py(0), r->GetX2(), r->GetY2(), r->RX()->GetAsFloat(),
                           r->RY()->GetAsFloat());
        break;
    }
    case qgotEllipse:
        clip->AddEllipse(px(0), py(0), px(1), py(1));
        break;
    case qgotCircle:
        clip->AddCircle(px(0), py(0), static_cast<TQvGDICircleObject*>(AChild)->R()->GetAsFloat());
        break;
    case qgotPolygon:
    case qgotPolyline: { // a polyline clips by its closed figure
        TQvGDIPointList points;
        for (int i = 0; i < co->Count(); ++i)
            points.emplace_back(px(i), py(i));
        clip->AddPolygon(points);
        break;
    }
    case qgotPath:
        clip->AddPath(static_cast<TQvGDIPathObject*>(AChild)->GetPath());
        break;
    case qgotLine:
        break; // no area
    case qgotText:
        AddClipText(static_cast<TQvGDITextObject*>(AChild));
        break;
    case qgotGroup: {
        auto* g = static_cast<TQvGDIGroupObject*>(AChild);
        for (int i = 0; i < g->Count(); ++i)
            DoClipObject(g->GetItems(i), AAlternateFill);
        break;
    }
    default:
        ReportSkipped(AChild, qpsClipShape,
                      std::string(QvGDIObjectTypeName[AChild->Type()]) + " in clip paths");
        break;
    }
}

// ---- Paths, functions, bitmap groups ---------------------------------------------------------

void TQvGDIPaintObjects::DoPath(TQvGDIPath* APath, bool AFinish) {
    FGDI->BeginPath();
    for (const auto& cmd : APath->Commands()) {
        const std::vector<double>& v = cmd->Values();
        switch (cmd->Command()) {
        case qgpctMoveTo:
            FGDI->PathMoveTo(v);
            break;
        case qgpctLineTo:
            FGDI->PathLineTo(v);
            break;
        case qgpctBezierTo:
            FGDI->PathBezierTo(v);
            break;
        case qgpctQBezierTo:
            FGDI->PathQBezierTo(v);
            break;
        case qgpctArcTo:
            FGDI->PathArcTo(v);
            break;
        case qgpctClose:
            FGDI->PathClose();
            break;
        }
    }
    if (AFinish) FGDI->EndPath();
}

void TQvGDIPaintObjects::DoFunction(TQvGDIFunctionObject* AObject) {
    TQvGDIManager* manager = AObject->Manager();
    if (manager) manager->BeginUpdate();
    try {
        AObject->Calculate();
    } catch (...) {
        if (manager) manager->CancelUpdate();
        throw;
    }
    if (manager) manager->CancelUpdate();
    FGDI->DrawPolyline(MakeCoordPtsList(AObject));
}

void TQvGDIPaintObjects::DoBitmapGroup(TQvGDIBitmapGroupObject* AGroup) {
    // A surface that draws its images through the raster back-end has no bitmap targets; it
    // draws no group, not even one another surface has rendered, so that every surface paints a
    // drawing alike whatever was painted before.
    TQvGDIRasterPlacement raster;
    if (FGDI->RasterPlacement(raster)) {
        ReportSkipped(AGroup, qpsBitmapGroup, "bitmap groups on this surface");
        return;
    }
    const double x = GetX(AGroup->GetCoordX(0)), y = GetY(AGroup->GetCoordY(0));
    const double width = GetWidth(AGroup->Width()), height = GetHeight(AGroup->Height());
    if (AGroup->Changed() && !RenderBitmapGroup(AGroup, width, height)) return;
    if (AGroup->Bitmap()) FGDI->DrawBitmap(AGroup->Bitmap(), x, y, width, height, 1.0);
}

// The children drawn into a bitmap of the group's size, kept by the group until they change;
// false (nothing kept) on a surface without bitmaps.
bool TQvGDIPaintObjects::RenderBitmapGroup(TQvGDIBitmapGroupObject* AGroup, double AWidth,
                                           double AHeight) {
    const long w = std::lround(AWidth), h = std::lround(AHeight);
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) {
        AGroup->KeepRendering(nullptr);
        return true;
    }
    std::shared_ptr<TQvGDIBitmap> bitmap = FGDI->CreateBitmap(int(w), int(h), false);
    if (!bitmap) {
        ReportSkipped(AGroup, qpsBitmapGroup, "bitmap groups on this surface");
        return false;
    }
    FGDI->SetBitmapTarget(bitmap.get());
    PushMatrix();
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
        m->Identity();
        m->Translate(-AGroup->X(0), -AGroup->Y(0)); // the group's corner is the bitmap's origin
    }
    try {
        DoGroup(AGroup);
    } catch (...) {
        PopMatrix();
        FGDI->SetBitmapTarget(nullptr);
        throw;
    }
    PopMatrix();
    FGDI->SetBitmapTarget(nullptr);
    AGroup->KeepRendering(std::move(bitmap));
    return true;
}

// ---- Markers ---------------------------------------------------------------------------------

namespace {
double Direction(double AX1, double AY1, double AX2, double AY2) {
    return RadtoDeg(std::atan2(AY2 - AY1, AX2 - AX1));
}
} // namespace

// Marker vertices with the directions of the segments into and out of them; for a path the
// tangents of its curves at the vertex.
void TQvGDIPaintObjects::MarkerVertices(TQvGDIObject* AObject, const TQvGDIPointList& APoints,
                                        std::vector<TMarkerVertex>& AVertices) const {
    if (AObject->Type() == qgotPath) {
        PathVertices(static_cast<TQvGDIPathObject*>(AObject)->GetPath(), AVertices);
        return;
    }
    for (size_t i = 0; i < APoints.size(); ++i) {
        TMarkerVertex v{APoints[i].X, APoints[i].Y};
        if (i > 0) {
            v.HasIn = true;
            v.In = Direction(APoints[i - 1].X, APoints[i - 1].Y, v.X, v.Y);
        }
        if (i + 1 < APoints.size()) {
            v.HasOut = true;
            v.Out = Direction(v.X, v.Y, APoints[i + 1].X, APoints[i + 1].Y);
        }
        AVertices.push_back(v);
    }
}

void TQvGDIPaintObjects::PathVertices(const TQvGDIPath* APath,
                                      std::vector<TMarkerVertex>& AVertices) const {
    double cx = 0, cy = 0, sx = 0, sy = 0;
    // Direction from (AX1, AY1) towards the first of the points that differs from it.
    auto towards = [](double AX1, double AY1, std::initializer_list<TQvGDIPointF> APts,
                      double& AAngle) {
        for (const TQvGDIPointF& p : APts)
            if (std::fabs(p.X - AX1) > 1e-9 || std::fabs(p.Y - AY1) > 1e-9) {
                AAngle = Direction(AX1, AY1, p.X, p.Y);
                return true;
            }
        return false;
    };
    auto segment = [&](double AOut, bool AHasOut, double AX, double AY, double AIn, bool AHasIn) {
        if (!AVertices.empty() && AHasOut) {
            AVertices.back().Out = AOut;
            AVertices.back().HasOut = true;
        }
        AVertices.push_back({AX, AY, AIn, 0, AHasIn, false});
        cx = AX;
        cy = AY;
    };
    for (const auto& cmd : APath->Commands()) {
        const std::vector<double>& v = cmd->Values();
        double out = 0, in = 0;
        switch (cmd->Command()) {
        case qgpctMoveTo:
            AVertices.push_back({v[0], v[1]});
            cx = sx = v[0];
            cy = sy = v[1];
            break;
        case qgpctLineTo: {
            const bool ok = towards(cx, cy, {{v[0], v[1]}}, out);
            segment(out, ok, v[0], v[1], out, ok);
            break;
        }
        case qgpctBezierTo: {
            const bool o = towards(cx, cy, {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}}, out);
            const bool i = towards(v[4], v[5], {{v[2], v[3]}, {v[0], v[1]}, {cx, cy}}, in);
            segment(out, o, v[4], v[5], in + 180, i);
            break;
        }
        case qgpctQBezierTo: {
            const bool o = towards(cx, cy, {{v[0], v[1]}, {v[2], v[3]}}, out);
            const bool i = towards(v[2], v[3], {{v[0], v[1]}, {cx, cy}}, in);
            segment(out, o, v[2], v[3], in + 180, i);
            break;
        }
        case qgpctArcTo: {
            double a0 = 0, a1 = 0;
            const bool ok = ArcTangents(cx, cy, v, a0, a1);
            segment(a0, ok, v[5], v[6], a1, ok);
            break;
        }
        case qgpctClose: {
            const bool ok = towards(cx, cy, {{sx, sy}}, out);
            if (ok) segment(out, true, sx, sy, out, true);
            break;
        }
        }
    }
}

// Start and end tangent directions of an SVG endpoint arc (rx, ry, rotation, large, sweep, x,
// y) from (AX1, AY1); false for a degenerate arc, which draws as a line.
bool TQvGDIPaintObjects::ArcTangents(double AX1, double AY1, const std::vector<double>& AValues,
                                     double& AStart, double& AEnd) {
    if (AValues.size() < 7) return false;
    double rx = std::fabs(AValues[0]), ry = std::fabs(AValues[1]);
    const double phi = DegtoRad(AValues[2]);
    const double x2 = AValues[5], y2 = AValues[6];
    if (rx < 1e-9 || ry < 1e-9) {
        if (std::fabs(x2 - AX1) < 1e-9 && std::fabs(y2 - AY1) < 1e-9) return false;
        AStart = AEnd = Direction(AX1, AY1, x2, y2);
        return true;
    }
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (AX1 - x2) / 2, dy = (AY1 - y2) / 2;
    const double x1p = cs * dx + sn * dy, y1p = -sn * dx + cs * dy;
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    if (den < 1e-18) return false;
    double k = std::sqrt(std::max(0.0, num / den));
    const bool large = AValues[3] != 0, sweep = AValues[4] != 0;
    if (large == sweep) k = -k;
    const double cxp = k * rx * y1p / ry, cyp = -k * ry * x1p / rx;
    const double t1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
    const double t2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
    const double sign = sweep ? 1 : -1; // the direction the angle runs
    auto tangent = [&](double t) {
        const double tx = -rx * std::sin(t) * sign, ty = ry * std::cos(t) * sign;
        return RadtoDeg(std::atan2(sn * tx + cs * ty, cs * tx - sn * ty));
    };
    AStart = tangent(t1);
    AEnd = tangent(t2);
    return true;
}

double TQvGDIPaintObjects::MarkerAngle(const TQvGDIMarkerDefObject* ADef, const TMarkerVertex& AV,
                                       bool AStart) const {
    const TQvGDIOrient orient = ADef->GetOrient();
    if (orient == qgoAngle) return ADef->Angle()->GetAsFloat();
    double a = 0;
    if (AV.HasIn && AV.HasOut) { // the bisector of the two directions
        const double x = std::cos(DegtoRad(AV.In)) + std::cos(DegtoRad(AV.Out));
        const double y = std::sin(DegtoRad(AV.In)) + std::sin(DegtoRad(AV.Out));
        a = std::fabs(x) < 1e-12 && std::fabs(y) < 1e-12 ? AV.In : RadtoDeg(std::atan2(y, x));
    } else if (AV.HasIn) {
        a = AV.In;
    } else if (AV.HasOut) {
        a = AV.Out;
    }
    if (orient == qgoAutoStartReverse && AStart) a += 180;
    return a;
}

void TQvGDIPaintObjects::DoMarker(TQvGDIMarkerObject* AObject, const TQvGDIPointList& APoints) {
    std::vector<TMarkerVertex> vertices;
    MarkerVertices(AObject, APoints, vertices);
    const size_t n = vertices.size();
    if (n < 1) return;
    if (TQvGDIMarkerDefObject* def = AObject->FMarkerStart)
        DoMarkerDef(AObject, def, vertices[0].X, vertices[0].Y,
                    MarkerAngle(def, vertices[0], true));
    if (TQvGDIMarkerDefObject* def = AObject->FMarkerMid)
        for (size_t i = 1; i + 1 < n; ++i)
            DoMarkerDef(AObject, def, vertices[i].X, vertices[i].Y,
                        MarkerAngle(def, vertices[i], false));
    if (TQvGDIMarkerDefObject* def = AObject->FMarkerEnd; def && n >= 2)
        DoMarkerDef(AObject, def, vertices[n - 1].X, vertices[n - 1].Y,
                    MarkerAngle(def, vertices[n - 1], false));
}

// The stroke width the object is drawn with (its own or the inherited one), for markers whose
// units are stroke widths.
double TQvGDIPaintObjects::StrokeWidthOf(TQvGDIMarkerObject* AObject,
                                         const TQvGDIStroke* AInherited) {
    const TQvGDIStroke* s = AObject->Stroke();
    if (!s->Assigned() && AInherited) s = AInherited;
    return s->Width()->GetAssigned() ? s->Width()->GetAsFloat() : 1.0;
}

// Where a marker's box lies: AFrame.K scales the box of AFrame.W x AFrame.H user units about
// the reference point (AFrame.RX, AFrame.RY) in it; the view box maps into the box by scale
// AFrame.S from offset (AFrame.OX, AFrame.OY). False when the box has no area.
bool TQvGDIPaintObjects::MarkerFrame(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef,
                                     const TQvGDIStroke* AInherited, TMarkerFrame& AFrame) const {
    TMarkerFrame& f = AFrame;
    f.K = ADef->StrokeScale()->GetAsBoolean() ? StrokeWidthOf(AObject, AInherited) : 1.0;
    const TQvGDIValueRect* size = ADef->AddCoords();
    f.W = GetWidth(size->Width()), f.H = GetHeight(size->Height());
    if (!(f.W > 0) || !(f.H > 0)) return false;
    f.Box = {0, 0, f.W, f.H};
    f.S = 1, f.OX = 0, f.OY = 0;
    if (const TQvGDIValueRect* vb = ADef->ViewBox()) {
        f.Box = vb->AsRectF();
        f.S = std::min(f.W / f.Box.Width, f.H / f.Box.Height);
        f.OX = (f.W - f.S * f.Box.Width) / 2 - f.S * f.Box.X;
        f.OY = (f.H - f.S * f.Box.Height) / 2 - f.S * f.Box.Y;
    }
    auto ref = [](const TQvGDIValue* AValue, double ALength) {
        return AValue->GetValPercent() ? AValue->GetAsFloat() * ALength : AValue->GetAsFloat();
    };
    f.RX = f.OX + f.S * ref(ADef->RefX(), f.Box.Width);
    f.RY = f.OY + f.S * ref(ADef->RefY(), f.Box.Height);
    return true;
}

// How far a marker's drawing reaches from its vertex at any angle: it is clipped to its box.
double TQvGDIPaintObjects::MarkerReach(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef,
                                       const TQvGDIStroke* AInherited) const {
    TMarkerFrame f;
    if (!ADef || !MarkerFrame(AObject, ADef, AInherited, f)) return 0;
    const double dx = std::max(std::fabs(f.RX), std::fabs(f.W - f.RX));
    const double dy = std::max(std::fabs(f.RY), std::fabs(f.H - f.RY));
    return std::fabs(f.K) * std::hypot(dx, dy);
}

// A marker is drawn in its own system: at the vertex, turned by the angle, scaled by the stroke
// width, its view box fitted into markerWidth x markerHeight with its reference point on the
// vertex, and clipped to that box. Its content inherits paint from the marker, not from the
// object that uses it.
void TQvGDIPaintObjects::DoMarkerDef(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef,
                                     double AX, double AY, double AAngle) {
    if (!ADef->CanPaint() ||
        std::find(FActiveRefs.begin(), FActiveRefs.end(), ADef) != FActiveRefs.end())
        return;
    TMarkerFrame f;
    if (!MarkerFrame(AObject, ADef, FStrokeStack.empty() ? nullptr : FStrokeStack.back(), f))
        return;
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    PushMatrix();
    if (m) {
        m->Translate(AX, AY);
        m->Rotate(AAngle, 0, 0);
        m->Scale(f.K, f.K);
        m->Translate(-f.RX, -f.RY);
    }
    FGDI->BeginClipRect(0, 0, f.W, f.H);
    if (m) {
        m->Translate(f.OX, f.OY);
        m->Scale(f.S, f.S);
    }
    // The marker's own paint is the only inherited paint of its content.
    std::vector<const TQvGDIStroke*> strokes;
    std::vector<const TQvGDIBrush*> fills;
    std::vector<double> opacities{1.0};
    strokes.swap(FStrokeStack);
    fills.swap(FFillStack);
    opacities.swap(FOpacityStack);
    const TQvGDIRectF coords = FCoords;
    FCoords = f.Box;
    FActiveRefs.push_back(ADef);
    auto restore = [&] {
        FActiveRefs.pop_back();
        FCoords = coords;
        strokes.swap(FStrokeStack);
        fills.swap(FFillStack);
        opacities.swap(FOpacityStack);
        FGDI->EndClipRect();
        PopMatrix();
    };
    try {
        if (ADef->Stroke()->Assigned()) FStrokeStack.push_back(ADef->Stroke());
        if (ADef->Fill()->Assigned()) FFillStack.push_back(ADef->Fill());
        for (int i = 0; i < ADef->Count(); ++i) {
            TQvGDIObject* child = ADef->GetItems(i);
            if (child->Visible()->GetAsBoolean()) DoObject(child, true);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
