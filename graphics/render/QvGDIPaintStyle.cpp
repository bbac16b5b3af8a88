// The painter's surface set-up per object: stroke, fill, the running fill opacity, font and
// gradients, each from the object's own paint or the nearest enclosing group's or use's.
#include "graphics/foundation/QvGDIAffine.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIPaint.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The dash list as the stroke draws it: an odd list repeated once; none when a length is
// negative or not a number, or all are zero (a solid line, as SVG asks).
std::vector<double> DashList(const std::vector<double>& AValues) {
    double sum = 0;
    for (double v : AValues) {
        if (!(v >= 0) || !std::isfinite(v)) return {};
        sum += v;
    }
    if (sum <= 0) return {};
    std::vector<double> dashes = AValues;
    if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), AValues.begin(), AValues.end());
    return dashes;
}

bool IsDefaultFillKind(TQvGDIObjectType AType) {
    switch (AType) {
    case qgotRect:
    case qgotRoundRect:
    case qgotEllipse:
    case qgotCircle:
    case qgotPolyline:
    case qgotPolygon:
    case qgotPath:
    case qgotText:
    case qgotTextPath:
    case qgotZeroText:
    case qgotTextRect:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- Stroke ----------------------------------------------------------------------------------

// An object without a stroke colour of its own strokes with the enclosing group's stroke, its
// own width, opacity and line style (where it has them) on top.
void TQvGDIPaintObjects::DoObjStroke(TQvGDIObject* AObject) {
    const TQvGDIStroke* own = static_cast<TQvGDIStrokeObject*>(AObject)->Stroke();
    if (own->Assigned())
        DoStroke(AObject, own);
    else if (FStrokeStack.empty())
        FGDI->ClearStroke();
    else
        DoStroke(AObject, FStrokeStack.back(), own);
}

void TQvGDIPaintObjects::DoStroke(TQvGDIObject* AObject, const TQvGDIStroke* AStroke,
                                  const TQvGDIStroke* AOwn) {
    TQvGDIStrokeAbs* s = FGDI->Stroke();
    if (AStroke->Color()->Value() == QvGDIColorNone) {
        FGDI->ClearStroke();
        return;
    }
    s->SetStyle(qgssSolid);
    if (AStroke->Color()->GetAssigned()) {
        s->SetColor(static_cast<uint32_t>(AStroke->Color()->Value()));
        s->SetWidth(1.0);
        s->SetOpacity(1.0);
    }
    for (const TQvGDIStroke* part : {AStroke, AOwn}) {
        if (!part) continue;
        // An unflagged width above 0 is one the object holds from a group around it.
        if (part->Width()->GetAssigned() || part->Width()->GetAsFloat() > 0)
            s->SetWidth(part->Width()->GetAsFloat());
        if (part->Opacity()->GetAssigned()) s->SetOpacity(part->Opacity()->GetAsFloat());
    }
    if (!(s->Width() > 0)) { // a zero-width stroke draws nothing (not a hairline)
        FGDI->ClearStroke();
        return;
    }
    const TQvGDIStrokeLine* line = AOwn && AOwn->Line() ? AOwn->Line() : AStroke->Line();
    if (line) {
        ApplyLine(line);
    } else {
        s->AddDashes({});
        s->SetDashOffset(0);
        s->SetStartCap(qglctFlat);
        s->SetEndCap(qglctFlat);
        s->SetDashCap(qglctFlat);
        s->SetJoin(qgljtMiter);
        s->SetMiterLimit(4.0); // SVG's default
    }
    FGDI->SetStroke();
    double x1, y1, x2, y2;
    if (AStroke->Gradient() && AObject->GetBounds(x1, y1, x2, y2))
        DoGradient(AStroke, x1, y1, x2, y2, false);
}

void TQvGDIPaintObjects::ApplyLine(const TQvGDIStrokeLine* ALine) {
    TQvGDIStrokeAbs* s = FGDI->Stroke();
    s->AddDashes(DashList(ALine->Dashes()->Values()));
    s->SetDashOffset(ALine->Offset()->GetAsFloat());
    s->SetStartCap(ALine->StartCap()->ValueEnum());
    s->SetEndCap(ALine->EndCap()->ValueEnum());
    s->SetDashCap(ALine->DashCap()->ValueEnum());
    s->SetJoin(ALine->Join()->ValueEnum());
    s->SetMiterLimit(ALine->MiterLimit()->GetAsFloat());
}

// ---- Opacity ---------------------------------------------------------------------------------

bool TQvGDIPaintObjects::PushOpacity(TQvGDIObject* AObject) {
    const TQvGDIValue* own = static_cast<TQvGDIFillObject*>(AObject)->Fill()->Opacity();
    if (!own->GetAssigned()) return false;
    const double top = FOpacityStack.empty() ? 1.0 : FOpacityStack.back();
    FOpacityStack.push_back(std::clamp(own->GetAsFloat(), 0.0, 1.0) * top);
    FGDI->Brush()->SetOpacity(FOpacityStack.back());
    return true;
}

void TQvGDIPaintObjects::PopOpacity() {
    FOpacityStack.pop_back();
    FGDI->Brush()->SetOpacity(FOpacityStack.empty() ? 1.0 : FOpacityStack.back());
}

// ---- Fill ------------------------------------------------------------------------------------

void TQvGDIPaintObjects::DoObjFill(TQvGDIObject* AObject) {
    FGDI->ClearGradient();
    const TQvGDIBrush* own = static_cast<TQvGDIFillObject*>(AObject)->Fill();
    if (own->Assigned()) {
        DoFill(AObject, own);
    } else if (!FFillStack.empty()) {
        DoFill(AObject, FFillStack.back());
    } else if (IsDefaultFillKind(AObject->Type())) {
        FGDI->Brush()->SetStyle(qgbsSolid);
        FGDI->SetBrush(0, FOpacityStack.empty() ? 1.0 : FOpacityStack.back());
    }
}

void TQvGDIPaintObjects::DoFill(TQvGDIObject* AObject, const TQvGDIBrush* ABrush) {
    FGDI->Brush()->SetBitmap(nullptr);
    double x1, y1, x2, y2;
    if (ABrush->Gradient() && AObject->GetBounds(x1, y1, x2, y2) &&
        DoGradient(ABrush, x1, y1, x2, y2, true))
        return;
    const uint64_t color = ABrush->Color()->Value();
    if (ABrush->Pattern() && !ABrush->Color()->GetAssigned() &&
        DoPattern(AObject, ABrush->Pattern()))
        return;
    if (color == QvGDIColorNone || (ABrush->Pattern() && !ABrush->Color()->GetAssigned())) {
        if (ABrush->Pattern()) ReportSkipped(AObject, qpsPatternFill, "pattern fills");
        FGDI->ClearBrush();
        return;
    }
    FGDI->Brush()->SetStyle(qgbsSolid);
    if (ABrush->Color()->GetAssigned()) FGDI->Brush()->SetColor(static_cast<uint32_t>(color));
    FGDI->SetBrush();
}

// ---- Patterns --------------------------------------------------------------------------------

TQvGDIPaintObjects::~TQvGDIPaintObjects() {
    TQvGDIBrushAbs* brush = FGDI ? FGDI->Brush() : nullptr;
    if (FTiles.empty() || !brush || brush->Style() != qgbsBitmap) return;
    brush->SetBitmap(nullptr);
    brush->SetStyle(qgbsClear);
}

// The tile is drawn once into a bitmap at about the resolution it is shown at, by a painter of
// its own (the content inherits nothing from the filled object), and handed to the surface as a
// bitmap brush; the gradient matrix places the bitmap's pixels in user space: the pattern's
// transform, then the tile's corner, then pixels to user units.
bool TQvGDIPaintObjects::DoPattern(TQvGDIObject* AObject, TQvGDIPatternObject* APattern) {
    constexpr int KMaxTile = 2048; // pixels a side
    constexpr int KMaxTiles = 256; // tiles of one fill, nested ones included
    auto nothing = [&] {
        FGDI->ClearBrush();
        return true;
    };
    TQvGDIMatrixAbs* gm = FGDI->MatrixGradient();
    if (!gm) return false;
    if (FPatterns.empty()) FTileRoot->FTilesLeft = KMaxTiles;
    if (!APattern->Valid() || FPatterns.size() >= 8 || FTileRoot->FTilesLeft <= 0 ||
        std::find(FPatterns.begin(), FPatterns.end(), APattern) != FPatterns.end())
        return nothing();
    // What the pattern leaves out comes from the pattern its href names (and so on).
    using P = const TQvGDIPatternObject&;
    const TQvGDIPatternObject& pt = *APattern;
    const bool box = pt.Giving([](P A) { return A.BoundingBoxUnits()->GetAssigned(); })
                         ->BoundingBoxUnits()
                         ->GetAsBoolean();
    const bool contentBox =
        pt.Giving([](P A) { return A.ContentBoundingBoxUnits()->GetAssigned(); })
            ->ContentBoundingBoxUnits()
            ->GetAsBoolean();
    const TQvGDIPatternObject* transforms =
        pt.Giving([](P A) { return A.Transforms() != nullptr && A.Transforms()->Count() > 0; });
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool bounded = AObject->GetBounds(x1, y1, x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const double bw = x2 - x1, bh = y2 - y1;
    if ((box || contentBox) && !(bounded && bw > 0 && bh > 0)) return nothing();
    double tx = pt.Giving([](P A) { return A.X()->GetAssigned(); })->X()->GetAsFloat();
    double ty = pt.Giving([](P A) { return A.Y()->GetAssigned(); })->Y()->GetAsFloat();
    double tw = pt.Giving([](P A) { return A.Width()->GetAssigned(); })->Width()->GetAsFloat();
    double th = pt.Giving([](P A) { return A.Height()->GetAssigned(); })->Height()->GetAsFloat();
    if (box) {
        tx = x1 + tx * bw;
        ty = y1 + ty * bh;
        tw *= bw;
        th *= bh;
    }
    if (!(tw > 0 && th > 0) || !std::isfinite(tw) || !std::isfinite(th) || !std::isfinite(tx) ||
        !std::isfinite(ty))
        return nothing();
    // The resolution: the drawing's scale times the pattern transform's. A transform without
    // an inverse (it collapses the plane) is left out, as a gradient's is.
    TQvGDIMatrixAffine own;
    if (transforms->Transforms()) ApplyTransforms(&own, transforms->Transforms());
    double det = std::fabs(own.FMatrix.Determinant());
    const bool transformed = det > 1e-12 && std::isfinite(det);
    if (!transformed) det = 1;
    double device = 1;
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing())
        device = std::max(std::fabs(m->ScaleX()), std::fabs(m->ScaleY()));
    if (!(device > 1e-3) || !std::isfinite(device)) device = 1;
    // A surface shown at another resolution than its units (PDF) has its tiles drawn at the
    // resolution it takes images at, so that small tiles stay sharp when zoomed or printed.
    if (TQvGDIRasterPlacement place; FGDI->RasterPlacement(place)) device *= place.PixelsPerUnit;
    const double scale = device * std::sqrt(det);
    const auto pixels = [&](double ALength) {
        return int(std::clamp(std::lround(ALength * scale), 1L, long(KMaxTile)));
    };
    const int w = pixels(tw), h = pixels(th);
    const double sx = w / tw, sy = h / th;
    // On a pixel surface where neither the drawing nor the tile is turned or skewed, the tile's
    // corner moves to the nearest device pixel corner (the one before it from half a pixel
    // on), so that tile pixels lie on device pixels and no tile edge lands a pixel off. A
    // surface shown at other resolutions (PDF) snaps to the grid of its units, the screen's
    // pixels, so that its tiles lie where the screen's do.
    TQvGDIAffine dm;
    if (FGDI->MatrixDrawing() && FGDI->MatrixDrawing()->Current(dm)) {
        const TQvGDIAffine total = transformed ? dm.After(own.FMatrix) : dm;
        if (dm.AxisAligned() && total.AxisAligned() && std::fabs(total.A) > 1e-9 &&
            std::fabs(total.D) > 1e-9) {
            double ox = 0, oy = 0;
            total.Map(tx, ty, ox, oy);
            const auto offset = [](double AV) { // device pixels past the nearest corner
                const double f = AV - std::floor(AV);
                return f > 0.5 ? f - 1 : f;
            };
            const double ux = offset(ox) / total.A, uy = offset(oy) / total.D;
            if (std::isfinite(ux) && std::isfinite(uy)) {
                tx -= ux;
                ty -= uy;
            }
        }
    }
    std::shared_ptr<TQvGDIBitmap> tile = FGDI->CreateBitmap(w, h, false);
    if (!tile) return false;
    {
        std::unique_ptr<TQVGDIPlus> surface = FGDI->MakeBitmapGDI(tile.get());
        if (!surface) return false;
        TQvGDIPaintObjects painter(surface.get());
        painter.FPatterns = FPatterns;
        painter.FPatterns.push_back(APattern);
        painter.FTileRoot = FTileRoot;
        --FTileRoot->FTilesLeft;
        painter.PaintTile(APattern, tw, th, sx, sy, contentBox ? bw : 1, contentBox ? bh : 1);
    }                        // the tile's painter ends here, so the bitmap is complete
    FTiles[APattern] = tile; // kept while the fill uses it
    gm->Push();
    gm->Clear();
    if (transformed && transforms->Transforms()) ApplyTransforms(gm, transforms->Transforms());
    gm->Translate(tx, ty);
    gm->Scale(1 / sx, 1 / sy);
    FGDI->Brush()->SetStyle(qgbsBitmap);
    FGDI->Brush()->SetBitmap(tile.get());
    FGDI->SetBrush();
    gm->Pop();
    return true;
}

void TQvGDIPaintObjects::PaintTile(TQvGDIPatternObject* APattern, double AWidth, double AHeight,
                                   double AScaleX, double AScaleY, double ABoxWidth,
                                   double ABoxHeight) {
    using P = const TQvGDIPatternObject&;
    const TQvGDIValueRect* vb =
        APattern->Giving([](P A) { return A.ViewBox() && A.ViewBox()->Width()->GetAssigned(); })
            ->ViewBox();
    const std::string& align =
        APattern->Giving([](P A) { return !A.PreserveAspectRatio.empty(); })->PreserveAspectRatio;
    auto* content =
        const_cast<TQvGDIPatternObject*>(APattern->Giving([](P A) { return A.Count() > 0; }));
    BeginWalk(APattern->Manager());
    FReported = FTileRoot->FReported; // what the drawing reported is not reported per tile
    FPictures = FTileRoot->FPictures;
    FCoords = {0, 0, AWidth, AHeight};
    FGDI->BeginPaint(0, 0, AWidth * AScaleX, AHeight * AScaleY, false);
    try {
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
            m->Identity();
            m->Scale(AScaleX, AScaleY);
            if (vb && vb->Width()->GetAsFloat() > 0 && vb->Height()->GetAsFloat() > 0)
                FitViewBox({vb->X()->GetAsFloat(), vb->Y()->GetAsFloat(), vb->Width()->GetAsFloat(),
                            vb->Height()->GetAsFloat()},
                           {0, 0, AWidth, AHeight}, false, align);
            else
                m->Scale(ABoxWidth, ABoxHeight);
        }
        DoGroup(content);
        PopMatrix();
    } catch (...) {
        AbortPaint();
        throw;
    }
    FGDI->EndPaint();
    FTileRoot->FReported |= FReported;
    FTileRoot->FPictures = FPictures;
    EndWalk();
}

// ---- Gradients -------------------------------------------------------------------------------

bool TQvGDIPaintObjects::DoGradient(const TQvGDIGradientItem* AItem, double AX1, double AY1,
                                    double AX2, double AY2, bool AIsFill) {
    const TQvGDIGradient* g = AItem->Gradient();
    const bool bbox = g->BoundingBoxUnits()->GetAsBoolean();
    const int n = g->Stops().Count();
    auto clear = [&] { AIsFill ? FGDI->ClearBrush() : FGDI->ClearStroke(); };
    // No stops paint nothing; a box without area gives bounding-box units nothing to map to.
    if (n == 0 || (bbox && (std::fabs(AX2 - AX1) < 1e-9 || std::fabs(AY2 - AY1) < 1e-9))) {
        clear();
        return true;
    }
    if (n == 1) { // one stop paints its colour
        const TQvGDIGradientStop* stop = g->Stops().Items(0);
        const auto color = static_cast<uint32_t>(stop->Color()->Value());
        const double opacity = std::clamp(stop->Opacity()->GetAsFloat(), 0.0, 1.0);
        if (AIsFill) {
            FGDI->Brush()->SetStyle(qgbsSolid);
            FGDI->SetBrush(color, FGDI->Brush()->Opacity() * opacity);
        } else {
            FGDI->Stroke()->SetColor(color);
            FGDI->Stroke()->SetOpacity(FGDI->Stroke()->Opacity() * opacity);
            FGDI->SetStroke();
        }
        return true;
    }
    TQvGDIMatrixAbs* gm = FGDI->MatrixGradient();
    const bool transformed = gm && g->Transform() && g->Transform()->Count() > 0;
    if (transformed) {
        gm->Push();
        gm->Clear();
        ApplyTransforms(gm, g->Transform());
    }
    // User-space percentages are fractions of the current rectangle.
    auto gx = [&](const TQvGDIValue* v) { return bbox ? v->GetAsFloat() : GetX(v); };
    auto gy = [&](const TQvGDIValue* v) { return bbox ? v->GetAsFloat() : GetY(v); };
    TQvGDIGradientAbs* target;
    if (g->Type() == qggtRadial) {
        auto* rg = static_cast<const TQvGDIRadialGradient*>(g);
        TQvGDIRadialGradientAbs* r = FGDI->AddRadialGradient();
        r->CX = gx(rg->CX());
        r->CY = gy(rg->CY());
        r->SetR(bbox ? rg->R()->GetAsFloat() : GetX(rg->R()));
        r->FX = gx(rg->FX());
        r->FY = gy(rg->FY());
        r->FR = bbox ? rg->FR()->GetAsFloat() : GetX(rg->FR());
        target = r;
    } else {
        auto* lg = static_cast<const TQvGDILinearGradient*>(g);
        TQvGDILinearGradientAbs* l = FGDI->AddLinearGradient();
        l->X1 = gx(lg->X1());
        l->Y1 = gy(lg->Y1());
        l->X2 = gx(lg->X2());
        l->Y2 = gy(lg->Y2());
        target = l;
    }
    // Offsets as SVG reads them: clamped to 0..1 and never below the stop before.
    double last = 0;
    for (int i = 0; i < n; ++i) {
        const TQvGDIGradientStop* stop = g->Stops().Items(i);
        last = std::max(last, std::clamp(stop->Offset()->GetAsFloat(), 0.0, 1.0));
        target->AddStop(static_cast<uint32_t>(stop->Color()->Value()),
                        std::clamp(stop->Opacity()->GetAsFloat(), 0.0, 1.0), last);
    }
    target->SetSpread(g->Spread()->Value());
    FGDI->SetGradient(AX1, AY1, AX2, AY2, AIsFill, bbox);
    if (transformed) gm->Pop();
    return true;
}
