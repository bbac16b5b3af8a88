// The document painter's entry points, group walk and per-kind dispatch.
#include "graphics/render/QvGDIPaintObjects.h"

#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/render/QvGDIPaintLayout.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>

namespace {
// Lengths and scales at or below this count as zero: a root that narrow gives a fit scale of 0,
// and PaintGrid draws no lines for a scale or grid size that small.
constexpr double KTolerance = 1e-5;

// The root's width or height: a percentage of the target, else its number.
double RootLength(const TQvGDIValue* AValue, double ATarget) {
    // A percentage comes back as a fraction of one: 50% reads as 0.5, so a target of 800 gives
    // 400, while a plain 300 stays 300 whatever the target.
    const double v = AValue->GetAsFloat();
    return AValue->GetValPercent() ? v * ATarget : v;
}
} // namespace

// ---- Entry points ----------------------------------------------------------------------------

void TQvGDIPaintObjects::BeginWalk(const TQvGDIManager* AManager) {
    // Starts a walk with nothing reported. The reports are cleared here and not in EndWalk, so
    // that LeftOut still answers for a paint that has finished. A null manager is allowed, since a
    // group may be painted without one.
    FManager = AManager;
    FRoot = AManager ? AManager->RootSVG() : nullptr;
    FReported.reset();
    FPictures.clear();
    FEffectImages.clear();
    // The base entry for the inherited opacities; Paint(TQvGDIObject*) takes an empty stack as the
    // sign that no walk is running.
    FOpacityStack.push_back(1.0);
}

// Pairs with BeginWalk on the normal way out only. After an exception AbortPaint has already
// emptied the opacity stack, and this pop would have nothing to take.
void TQvGDIPaintObjects::EndWalk() {
    FOpacityStack.pop_back();
    FHasUseViewport = false;
}

void TQvGDIPaintObjects::Paint(double AX, double AY, double AWidth, double AHeight,
                               const TQvGDIManager& AManager, bool AIsPrinting, bool AScaleToFit) {
    PaintDrawing(AX, AY, AWidth, AHeight, AManager, AIsPrinting, AScaleToFit, nullptr);
}

void TQvGDIPaintObjects::Paint(double AX, double AY, double AWidth, double AHeight,
                               TQvGDIManager* AManager, bool AIsPrinting, bool AScaleToFit) {
    // The same drawing goes in twice, once to be read by the paint and once as the changeable
    // drawing for the layout step. The const overload passes nullptr there, which skips both
    // FitRoot and Layout.
    PaintDrawing(AX, AY, AWidth, AHeight, *AManager, AIsPrinting, AScaleToFit, AManager);
}

// Runs on the painter's own surface and reads FCoords and FRoot, so both must be set for the
// drawing before this is called. The text event is handed on so that texts are measured with the
// same handler the paint has.
void TQvGDIPaintObjects::Layout(TQvGDIObject* AObject) {
    TQvGDIPaintLayout layout(FGDI);
    layout.OnGetText = OnGetText;
    layout.Layout(AObject, FCoords, FRoot);
}

void TQvGDIPaintObjects::PaintDrawing(double AX, double AY, double AWidth, double AHeight,
                                      const TQvGDIManager& AManager, bool AIsPrinting,
                                      bool AScaleToFit, TQvGDIManager* ALayout) {
    double sx = FScale, sy = FScale;
    FGDI->SetScale(FScale);
    TQvGDISvgObject* root = AManager.RootSVG();
    FCoords = {0, 0, AWidth, AHeight};
    // A root with a coordinate rectangle sets its own base for percentages: into a target of 800 x
    // 600, a root 50% wide and 300 high gives 400 x 300. The root itself must exist, as it is used
    // here without a test.
    if (const TQvGDIValueRect* r = root->Coords())
        FCoords = {0, 0, RootLength(r->Width(), AWidth), RootLength(r->Height(), AHeight)};
    // The width alone decides the factor for both axes: a root 400 x 300 painted into a width of
    // 800 is scaled by 2 and becomes 600 high, whatever AHeight is. A root without width gives 0,
    // and the walk below is then skipped.
    if (AScaleToFit) sx = sy = FCoords.Width > KTolerance ? AWidth / FCoords.Width : 0;
    BeginWalk(&AManager);
    FGDI->BeginPaint(AX, AY, AX + AWidth, AY + AHeight, AIsPrinting);
    try {
        // This value means no background: it is the option's default, and RenderDrawing sets it to
        // leave its new bitmap unfilled.
        if (FBkgColor != 0xFF000000) {
            FGDI->Brush()->SetOpacity(1.0);
            FGDI->Brush()->SetStyle(qgbsSolid);
            FGDI->Brush()->SetColor(FBkgColor);
            FGDI->SetBrush();
            FGDI->ClearStroke();
            FGDI->Background(AWidth, AHeight);
        }
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
            m->Translate(AX, AY);
            m->Scale(sx, sy);
        }
        // Comes before Layout, so the layout already sees the size. It passes FCoords and not the
        // target: for a root with numbers of its own these are the same numbers, so they keep
        // their value, while a root without a rectangle gets AWidth x AHeight.
        if (ALayout && AScaleToFit) TQvGDIPaintLayout::FitRoot(ALayout->RootSVG(), FCoords);
        if (sx > 0 && sy > 0) {
            if (ALayout) Layout(ALayout->RootSVG());
            DoRoot(root);
        }
        if (FGridStyle != qggsNone) PaintGrid();
        if (FShowOrigo) PaintOrigo();
        PopMatrix();
    } catch (...) {
        // The surface's paint is ended and the stacks are emptied before the exception goes on, so
        // the caller may use the same painter and surface for another paint.
        AbortPaint();
        throw;
    }
    FGDI->EndPaint();
    EndWalk();
}

void TQvGDIPaintObjects::Paint(TQvGDIObject* AObject) {
    Layout(AObject);
    // Called from outside a walk, the opacity stack is empty and gets a base entry for the length
    // of this call; called during a walk, the opacities in force stay as they are and apply to the
    // object.
    const bool outside = FOpacityStack.empty();
    if (outside) FOpacityStack.push_back(1.0);
    DoObject(AObject, true);
    if (outside) FOpacityStack.pop_back();
}

void TQvGDIPaintObjects::PaintAt(double AX, double AY, double AWidth, double AHeight,
                                 TQvGDIManager* AManager) {
    // The size is only the base for percentages here; nothing is scaled to it.
    FCoords = {0, 0, AWidth, AHeight};
    PaintAt(AX, AY, AManager->RootSVG());
}

void TQvGDIPaintObjects::PaintAt(double AX, double AY, TQvGDIGroupObject* AGroup) {
    // FCoords is not set in this overload, so percentages resolve against whatever the caller or
    // the last paint left there. The matrix is reset to identity below, so unlike PaintDrawing the
    // offset does not build on a matrix the surface already had.
    BeginWalk(AGroup->Manager());
    FGDI->BeginPaint(0, 0, 1000, 1000, false);
    try {
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing()) {
            m->Identity();
            m->Translate(AX, AY);
        }
        Layout(AGroup);
        DoRoot(AGroup);
        if (FGridStyle != qggsNone) PaintGrid();
        if (FShowOrigo) PaintOrigo();
        PopMatrix();
    } catch (...) {
        AbortPaint();
        throw;
    }
    FGDI->EndPaint();
    EndWalk();
}

// A walk that threw: every stack back to empty and the surface's paint ended, so the next
// paint starts clean.
void TQvGDIPaintObjects::AbortPaint() {
    UnwindWalk();
    FFillStack.clear();
    FFontStack.clear();
    // The stacks are cleared, not popped, because the depth the walk had reached when it threw is
    // not known here.
    FOpacityStack.clear();
    FGDI->SetStrokeText(false);
    FGDI->EndPaint();
}

// The group painted as a whole, clipped by its own clip path; its own opacity applies to
// everything in it.
void TQvGDIPaintObjects::DoRoot(TQvGDIGroupObject* AGroup) {
    const double layer = GroupLayerOpacity(AGroup);
    if (layer <= 0) return;
    // The body calls DoRootLayer and not DoRoot, so the choice of an image is not made a second
    // time inside it. When PaintAsImage returns false nothing of the root has been kept, and it is
    // drawn directly below.
    if (layer < 1 && NeedsImage(AGroup, layer) &&
        PaintAsImage(AGroup, [&] { DoRootLayer(AGroup, layer); }))
        return;
    DoRootLayer(AGroup, layer);
}

void TQvGDIPaintObjects::DoRootLayer(TQvGDIGroupObject* AGroup, double ALayer) {
    // The clips are begun before the layer and ended after it, so they cut the finished layer.
    // DoClipPath may begin several, and each one needs its own end.
    const int clips = AGroup->ClipPath() ? DoClipPath(AGroup, AGroup->ClipPath()) : 0;
    if (ALayer < 1) {
        // The opacity multiplies the alpha of the composited layer once: two overlapping children
        // at 0.5 look like one shape at half strength, with no darker area where they overlap.
        FGDI->Effects()->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, ALayer);
        HintRootEffects(AGroup);
        FGDI->BeginEffects();
        DoGroup(AGroup);
        FGDI->EndEffects();
        // HintRootEffects told the surface where to expect the content. When the content reached
        // further, the surface asks for it again and the whole group is drawn a second time, so
        // drawing a group has to give the same result when repeated.
        if (FGDI->RetryEffects()) { // the drawing went beyond its content's bounds
            DoGroup(AGroup);
            FGDI->EndEffects();
        }
    } else {
        // Above 1 stands for the value 2 from GroupLayerOpacity: no layer is used and the opacity
        // is passed down to the paints. At exactly 1 there is nothing to apply. The pop is made
        // only when something was pushed.
        const bool opacity = ALayer > 1 && PushOpacity(AGroup);
        DoGroup(AGroup);
        if (opacity) PopOpacity();
    }
    for (int i = 0; i < clips; ++i)
        FGDI->ClipPath()->EndClipGeometry();
}

// ---- Grid and origin -------------------------------------------------------------------------

void TQvGDIPaintObjects::PaintOrigo() {
    // Each arm reaches 50 units to both sides: with the origin at (10, 20) the horizontal line
    // runs from x = -40 to 60 and the vertical one from y = -30 to 70.
    FGDI->SetStroke(255, 0.25, 5.0);
    FGDI->Line(FOrigoX - 50, FOrigoY, FOrigoX + 50, FOrigoY);
    FGDI->Line(FOrigoX, FOrigoY - 50, FOrigoX, FOrigoY + 50);
}

void TQvGDIPaintObjects::PaintGrid() {
    TQvGDIMatrixAbs* m = FGDI->MatrixDrawing();
    // The root is begun as a group again so that the grid lies in the root's own coordinates. When
    // DoGroupBegin returns false nothing was pushed and DoGroupEnd must not run.
    if (!FRoot || !m || !DoGroupBegin(FManager->RootSVG())) return;
    // Drops the dashes the last drawn object may have left on the stroke.
    FGDI->Stroke()->SetDashes({});
    const double scx = m->ScaleX(), scy = m->ScaleY();
    if (scx > KTolerance && scy > KTolerance && FGridSize > KTolerance) {
        const double w = FCoords.Width / scx, h = FCoords.Height / scy;
        double gx = FGridSize, gy = FGridSize;
        // Coarsens the grid until its lines are at least 10 surface units apart: a size of 10 at
        // scale 0.3 gives 3, then 25 gives 7.5, then 62.5 gives 18.75 and stops. The tolerance
        // tests above are needed here, as a zero size or scale would keep this loop running for
        // ever.
        while (gx * scx < 10)
            gx *= 2.5;
        while (gy * scy < 10)
            gy *= 2.5;
        if (FGridStyle == qggsDot || FGridStyle == qggsDotOrigo) {
            FGDI->SetStroke(FGridColor, 0.5, 0.01);
            for (double y = FCoords.Y; y <= FCoords.Height; y += gy)
                for (double x = FCoords.X; x <= FCoords.Width; x += gx)
                    FGDI->Pixel(x, y);
        } else {
            // Dividing by the scale keeps the lines equally thin at every zoom: at scale 4 the
            // value 0.25 comes out as one unit on the surface.
            FGDI->SetStroke(FGridColor, 0.1, 1 / scx);
            // Positions are computed from a counter, not summed up, so rounding errors do not
            // build up over many lines.
            for (int k = 0; k * gy <= h; ++k)
                FGDI->Line(FCoords.X, FCoords.Y + k * gy, FCoords.X + w, FCoords.Y + k * gy);
            for (int k = 0; k * gx <= w; ++k)
                FGDI->Line(FCoords.X + k * gx, FCoords.Y, FCoords.X + k * gx, FCoords.Y + h);
        }
        if (FGridStyle == qggsDotOrigo || FGridStyle == qggsLineOrigo) {
            FGDI->SetStroke(FGridColor, 0.5, 1 / scx);
            FGDI->Line(FCoords.X, 0, FCoords.X + w, 0);
            FGDI->Line(0, FCoords.Y, 0, FCoords.Y + h);
        }
    }
    DoGroupEnd(FManager->RootSVG());
}

// ---- Walk ------------------------------------------------------------------------------------

bool TQvGDIPaintObjects::DoGroupBegin(TQvGDIGroupObject* AGroup) {
    if (!TQvGDIPaintCoords::DoGroupBegin(AGroup)) return false;
    // Pushed only after the base class has accepted the group, because a refused group gets no
    // DoGroupEnd. That method tests Assigned again to decide on the pop, so a fill must not change
    // between assigned and unassigned while its group is being drawn.
    if (AGroup->Fill()->Assigned()) FFillStack.push_back(AGroup->Fill());
    return true;
}

void TQvGDIPaintObjects::DoGroupEnd(TQvGDIGroupObject* AGroup) {
    if (AGroup->Fill()->Assigned()) FFillStack.pop_back();
    TQvGDIPaintCoords::DoGroupEnd(AGroup);
}

// The bitmap fitted into its rectangle as its preserveAspectRatio says; a sliced one is clipped
// to the rectangle. A drawing shown as an image is rendered for the place it takes.
void TQvGDIPaintObjects::DoImage(TQvGDIImageObject* AImage, const TQvGDIRectF& ARect) {
    // Tested before the size, so that a picture that failed to load is reported even where the
    // image's rectangle is empty.
    if (!AImage->BMP() && !AImage->Drawing) {
        ReportPicture(AImage);
        return;
    }
    if (ARect.Width <= 0 || ARect.Height <= 0) return;
    const double aspect = AImage->Aspect();
    const double opacity = AImage->Opacity()->GetAsFloat();
    TQvGDIRectF fit = ARect;
    // The source is given as aspect x 1, since only its proportion matters: an aspect of 2 in a
    // 100 x 100 rectangle becomes 100 x 50 when it must fit inside, and 200 x 100 when it must
    // cover it. With "none" the rectangle is filled and the picture stretched.
    if (aspect > 0 && AImage->PreserveAspectRatio.find("none") == std::string::npos)
        fit = AspectFit({0, 0, aspect, 1}, ARect, AImage->PreserveAspectRatio);
    // The small margin keeps rounding in the fit from causing a clip that is not needed.
    const bool slice = fit.Width > ARect.Width + 1e-9 || fit.Height > ARect.Height + 1e-9;
    std::shared_ptr<TQvGDIBitmap> rendered;
    if (AImage->Drawing && !(rendered = RenderDrawing(AImage, fit.Width, fit.Height))) return;
    TQvGDIBitmap* bitmap = rendered ? rendered.get() : AImage->BMP();
    if (slice) ViewportBegin(ARect);
    FGDI->DrawBitmap(bitmap, fit.X, fit.Y, fit.Width, fit.Height, opacity);
    if (slice) ViewportEnd();
    // The rendered bitmap lives only as long as this call, so the surface has to let go of it
    // first. A bitmap held by the image stays alive and needs no release.
    if (rendered) FGDI->ReleaseBitmap(bitmap);
}

// The image's drawing painted into a new bitmap of its own aspect, at the surface's pixels for
// an AWidth x AHeight place (the PDF back-end's raster resolution there), at most
// KMaxDrawingSide pixels a side; none without a raster back-end (reported).
std::shared_ptr<TQvGDIBitmap> TQvGDIPaintObjects::RenderDrawing(TQvGDIImageObject* AImage,
                                                                double AWidth, double AHeight) {
    constexpr double KMaxDrawingSide = 4096;
    const TQvGDIRasterServices& raster = QvGDIRasterServices();
    if (!raster.CreateBitmap || !raster.MakeSurface) {
        ReportSkipped(AImage, qpsDrawingImage, "drawings shown as images (no raster image)");
        return nullptr;
    }
    double ownWidth = 0, ownHeight = 0;
    QvGDIDrawingSize(*AImage->Drawing, ownWidth, ownHeight);
    // A drawing without a usable size takes that of its place, which also keeps the divisions
    // below away from zero.
    if (ownWidth <= 0 || ownHeight <= 0) ownWidth = AWidth, ownHeight = AHeight;
    double pixels = 1; // device pixels per unit here
    if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing())
        pixels = std::max(std::abs(m->ScaleX()), std::abs(m->ScaleY()));
    // Written as a negated comparison so that a NaN scale also falls back to 1; the second test
    // catches infinity.
    if (!(pixels > 1e-6) || !std::isfinite(pixels)) pixels = 1;
    if (TQvGDIRasterPlacement place; FGDI->RasterPlacement(place))
        pixels *= place.EffectPixelsPerUnit;
    // The bitmap stretched to the place loses no pixel on either side.
    double k = pixels * std::max(AWidth / ownWidth, AHeight / ownHeight);
    // The larger ratio wins and the drawing keeps its proportions: 100 x 50 shown in 200 x 200 at
    // one pixel a unit has ratios 2 and 4, so k is 4 and the bitmap 400 x 200. The cap here would
    // stop that drawing at k = 40.96, which makes its longer side 4096.
    k = std::min(k, KMaxDrawingSide / std::max(ownWidth, ownHeight));
    // The small subtraction stops a rounding error from adding a pixel, as 400.0000001 would
    // otherwise become 401. At least one pixel is kept, so a tiny place still gets a valid bitmap.
    const int w = std::max(1, int(std::ceil(ownWidth * k - 1e-6)));
    const int h = std::max(1, int(std::ceil(ownHeight * k - 1e-6)));
    std::shared_ptr<TQvGDIBitmap> bitmap = raster.CreateBitmap(w, h);
    std::unique_ptr<TQVGDIPlus> surface = bitmap ? raster.MakeSurface(bitmap.get()) : nullptr;
    if (!surface) return nullptr;
    // A painter of its own, with its own stacks and default options: strokes, fills, opacity, grid
    // and events of this painter do not reach the inner drawing. It paints through the overload
    // for a changeable drawing, so the inner drawing is laid out first.
    TQvGDIPaintObjects painter(surface.get());
    painter.SetBkgColor(0xFF000000);
    painter.Paint(0, 0, w, h, AImage->Drawing.get(), false, true);
    surface.reset(); // the bitmap is complete once its surface is gone
    return bitmap;
}

void TQvGDIPaintObjects::ViewportBegin(const TQvGDIRectF& AViewport) {
    FGDI->BeginClipRect(AViewport.X, AViewport.Y, AViewport.X2(), AViewport.Y2());
}

void TQvGDIPaintObjects::ViewportEnd() {
    FGDI->EndClipRect();
}

void TQvGDIPaintObjects::DoGroup(TQvGDIGroupObject* AGroup) {
    if (!AGroup->CanPaint() || !DoGroupBegin(AGroup)) return;
    // Children are drawn in list order, later ones over earlier ones. Visibility is tested here
    // and not in DoObject, so a caller that goes to DoObject directly draws the object whether
    // visible or not.
    for (int i = 0; i < AGroup->Count(); ++i) {
        TQvGDIObject* child = AGroup->GetItems(i);
        if (child->Visible()->GetAsBoolean()) DoObject(child, true);
    }
    DoGroupEnd(AGroup);
}

void TQvGDIPaintObjects::DoFont(const TQvGDIFont* AFont) {
    ComposeFont(AFont);
}

void TQvGDIPaintObjects::ReportSkipped(TQvGDIObject* AObject, size_t ABit,
                                       const std::string& AWhat) {
    if (FReported.test(ABit)) return;
    FReported.set(ABit);
    // FManager is still null when a single object is painted before any walk; the object's own
    // manager then takes the message.
    const TQvGDIManager* manager = FManager ? FManager : AObject->Manager();
    if (manager) manager->Errors().Error("Not painted: " + AWhat, 0);
}

// An image that names a picture but holds neither its bitmap nor its drawing: the reader could
// not load it (a missing or unreadable file, a broken data URL).
void TQvGDIPaintObjects::ReportPicture(TQvGDIImageObject* AImage) {
    constexpr size_t KMaxPictureNames = 20;
    if (AImage->HRef.empty()) return; // an image made empty, nothing to load
    const bool data = AImage->HRef.starts_with("data:");
    // Data URLs share one short name, so however many are broken they give one message, and their
    // content does not end up in the error list.
    const std::string name = data ? "data URL" : AImage->HRef;
    // Set before the limit is checked, so LeftOut is true even for a picture whose name is no
    // longer listed.
    FReported.set(qpsMissingPicture);
    if (FPictures.size() >= KMaxPictureNames ||
        std::find(FPictures.begin(), FPictures.end(), name) != FPictures.end())
        return;
    FPictures.push_back(name);
    const TQvGDIManager* manager = FManager ? FManager : AImage->Manager();
    if (manager)
        manager->Errors().Error("picture '" + name + (data ? "' cannot be read" : "' not found"),
                                0);
}

// Sets up what surrounds an object, draws it through DoShape and undoes it all in reverse:
// transforms, then stroke, fill and font, then clips, then the effect layer. Early returns have to
// pop the transforms, and any new state added here needs its counterpart at the end.
void TQvGDIPaintObjects::DoObject(TQvGDIObject* AObject, bool AApplyTransforms) {
    const bool transformed =
        AApplyTransforms && AObject->Transforms() && AObject->Transforms()->Count() > 0;
    if (transformed) {
        PushMatrix();
        ApplyTransforms(FGDI->MatrixDrawing(), AObject->Transforms());
    }
    const bool isUse = AObject->Type() == qgotUse;
    // A group's opacity is the group's as a whole: drawn into a layer composited once, so
    // that overlapping children do not show through each other.
    const double layerOpacity = GroupLayerOpacity(AObject);
    // The body runs this method again with transforms off, because they are already in the matrix:
    // applied twice, a shift of 10 would become 20.
    if (layerOpacity <= 0 || (NeedsImage(AObject, layerOpacity) &&
                              PaintAsImage(AObject, [&] { DoObject(AObject, false); }))) {
        if (transformed) PopMatrix();
        return;
    }
    // Before the object's own paint and stroke are set up: painting another object changes them.
    if (AObject->Effect()) PaintEffectImages(AObject);
    bool opacity = false;
    double brushOpacity = 1; // as the fill was set up
    if (isUse) {
        // A use only moves the origin to its x and y here. Its stroke and fill are not set on the
        // surface but pushed by DoUse, as values the shown object inherits.
        auto* use = static_cast<TQvGDIUseObject*>(AObject);
        PushMatrix();
        if (TQvGDIMatrixAbs* m = FGDI->MatrixDrawing())
            m->Translate(GetX(use->GetCoordX(0)), GetY(use->GetCoordY(0)));
    } else if (dynamic_cast<TQvGDIStrokeObject*>(AObject)) {
        DoObjStroke(AObject);
        if (dynamic_cast<TQvGDIFillObject*>(AObject)) {
            if (layerOpacity > 1) opacity = PushOpacity(AObject);
            // Read after the opacity was pushed and before the fill is set up, so that
            // RepeatObjectPaint can start the fill from the same value if the object must be drawn
            // twice.
            brushOpacity = FGDI->Brush()->Opacity();
            DoObjFill(AObject);
        }
    }
    if (auto* fontObject = dynamic_cast<TQvGDIFontObject*>(AObject)) DoFont(fontObject->Font());
    const int clips = AObject->ClipPath() ? DoClipPath(AObject, AObject->ClipPath()) : 0;
    bool effects = AObject->Effect() && ApplyEffect(AObject);
    // Added after the object's own filter, so the fade works on the filter's result.
    if (layerOpacity < 1) {
        FGDI->Effects()->AddGammaTransfer()->AddProp(qgeptAlphaAmplitude, layerOpacity);
        effects = true;
    }
    if (effects) {
        HintEffects(AObject);
        FGDI->BeginEffects();
    }
    // Markers are drawn inside the same clip and effect layer as the shape. The point list is new
    // on each call, so a repeated drawing does not carry over the points of the first.
    const auto draw = [&] {
        TQvGDIPointList points;
        DoShape(AObject, points);
        if (auto* marked = dynamic_cast<TQvGDIMarkerObject*>(AObject);
            marked && marked->HasMarker() && !points.empty())
            DoMarker(marked, points);
    };
    draw();
    if (effects) {
        FGDI->EndEffects();
        if (FGDI->RetryEffects()) { // the drawing went beyond the object's bounds
            // Markers and spans drawn change the paint: the object's own is set again.
            if (!isUse) RepeatObjectPaint(AObject, brushOpacity);
            draw();
            FGDI->EndEffects();
        }
    }
    for (int i = 0; i < clips; ++i)
        FGDI->ClipPath()->EndClipGeometry();
    // The opacity flag is set only in the branch for objects other than a use, so at most one of
    // these two pops is due.
    if (isUse)
        PopMatrix();
    else if (opacity)
        PopOpacity();
    if (transformed) PopMatrix();
}

// The stroke, fill and font the prologue of DoObject set for AObject, the brush's opacity as it
// was before the fill was set.
void TQvGDIPaintObjects::RepeatObjectPaint(TQvGDIObject* AObject, double ABrushOpacity) {
    if (dynamic_cast<TQvGDIStrokeObject*>(AObject)) {
        DoObjStroke(AObject);
        if (dynamic_cast<TQvGDIFillObject*>(AObject)) {
            FGDI->Brush()->SetOpacity(ABrushOpacity);
            DoObjFill(AObject);
        }
    }
    if (auto* fontObject = dynamic_cast<TQvGDIFontObject*>(AObject)) DoFont(fontObject->Font());
}

// The opacity of a group, svg, symbol or use drawn through a layer (1 when it needs none, 0
// when it draws nothing); 2 for an object whose opacity goes into its paints instead: one of
// another kind, or any where the surface has no layers.
double TQvGDIPaintObjects::GroupLayerOpacity(TQvGDIObject* AObject) const {
    switch (AObject->Type()) {
    case qgotSvg:
    case qgotSymbol:
    case qgotGroup:
    case qgotUse:
        break;
    default:
        return 2;
    }
    // Without effects on the surface no layer can be made, so even a group passes its opacity on
    // to the paints. The cast below holds for the four kinds let through above; a kind added there
    // must be a fill object too.
    if (!FGDI->Effects() || !FGDI->UseEffects()) return 2;
    const TQvGDIValue* own = static_cast<TQvGDIFillObject*>(AObject)->Fill()->Opacity();
    if (!own->GetAssigned()) return 1;
    const double v = std::clamp(own->GetAsFloat(), 0.0, 1.0);
    // Nearly full opacity is rounded to 1 to save a layer: 0.9995 draws directly, 0.5 takes a
    // layer, and values outside 0 to 1 were clamped before.
    return v > 0.999 ? 1 : v;
}

// ---- Dispatch --------------------------------------------------------------------------------

// One case per kind (long, but each case is a call or two): the kind's own drawing with the
// surface state the prologue of DoObject has set.
void TQvGDIPaintObjects::DoShape(TQvGDIObject* AObject, TQvGDIPointList& APoints) {
    // Null for kinds without coordinates, so px and py may be called only in cases whose kind has
    // them. APoints is filled by lines, polylines, polygons and paths; where it stays empty
    // DoObject draws no markers.
    auto* co = dynamic_cast<TQvGDICoordObject*>(AObject);
    auto px = [&](int i) { return GetX(co->GetCoordX(i)); };
    auto py = [&](int i) { return GetY(co->GetCoordY(i)); };
    switch (AObject->Type()) {
    case qgotSvg:
    case qgotSymbol:
    case qgotGroup:
        DoGroup(static_cast<TQvGDIGroupObject*>(AObject));
        break;
    case qgotUse:
        DoUse(static_cast<TQvGDIUseObject*>(AObject));
        break;
    case qgotClipRect:
        FGDI->BeginClipRect(px(0), py(0), px(1), py(1));
        DoGroup(static_cast<TQvGDIGroupObject*>(AObject));
        FGDI->EndClipRect();
        break;
    case qgotLine:
        FGDI->Line(px(0), py(0), px(1), py(1));
        APoints = {{px(0), py(0)}, {px(1), py(1)}};
        break;
    case qgotRect: {
        auto* r = static_cast<TQvGDIRectObject*>(AObject);
        const double w = GetWidth(r->Width()), h = GetHeight(r->Height());
        if (w > 0 && h > 0) FGDI->FillRectangle(px(0), py(0), px(0) + w, py(0) + h);
        break;
    }
    case qgotRoundRect: {
        auto* r = static_cast<TQvGDIRoundRectObject*>(AObject);
        const double w = GetWidth(r->Width()), h = GetHeight(r->Height());
        if (w > 0 && h > 0)
            FGDI->FillRoundRectangle(px(0), py(0), px(0) + w, py(0) + h, GetX(r->RX()),
                                     GetY(r->RY()));
        break;
    }
    case qgotEllipse:
        if (px(0) != px(1) && py(0) != py(1)) FGDI->FillEllipse(px(0), py(0), px(1), py(1));
        break;
    case qgotTestDebug:
        FGDI->TestDebug(px(0), py(0), px(1), py(1));
        break;
    case qgotCircle: {
        const double r = GetWidth(static_cast<TQvGDICircleObject*>(AObject)->R());
        if (r > 0) FGDI->FillCircle(px(0), py(0), r);
        break;
    }
    case qgotArc: {
        auto* a = static_cast<TQvGDIArcObject*>(AObject);
        FGDI->DrawArc(px(0), py(0), GetWidth(a->R()), a->StartAngle()->GetAsFloat(),
                      a->SweepAngle()->GetAsFloat());
        break;
    }
    case qgotArcR2: {
        auto* a = static_cast<TQvGDIArcR2Object*>(AObject);
        FGDI->FillArc(px(0), py(0), GetWidth(a->R()), GetWidth(a->R2()),
                      a->StartAngle()->GetAsFloat(), a->SweepAngle()->GetAsFloat());
        break;
    }
    case qgotPolyline:
        DoPolyline(AObject, APoints);
        break;
    case qgotPolygon:
        // The fill rule stays on the surface from one figure to the next, so each polygon and path
        // sets its own before drawing.
        FGDI->SetAlternateFill(
            static_cast<TQvGDIPolygonObject*>(AObject)->AlternateFill()->GetAsBoolean());
        APoints = MakeCoordPtsList(co);
        FGDI->DrawPolygon(APoints);
        // Added after the polygon is drawn, for the markers alone: a triangle is drawn from 3
        // points and leaves 4.
        if (!APoints.empty()) APoints.push_back(APoints.front()); // markers close the figure
        break;
    case qgotPath: {
        auto* p = static_cast<TQvGDIPathObject*>(AObject);
        FGDI->SetAlternateFill(p->AlternateFill()->GetAsBoolean());
        FGDI->Path(p->GetPath());
        if (p->HasMarker()) p->GetPath()->GetPoints(APoints);
        break;
    }
    case qgotText:
        DoText(static_cast<TQvGDITextObject*>(AObject));
        break;
    case qgotZeroText:
        DoZeroText(static_cast<TQvGDIZeroTextObject*>(AObject));
        break;
    case qgotTextRect:
        DoTextRect(static_cast<TQvGDITextRectObject*>(AObject));
        break;
    case qgotImage: {
        auto* img = static_cast<TQvGDIImageObject*>(AObject);
        DoImage(img, {px(0), py(0), GetWidth(img->Width()), GetHeight(img->Height())});
        break;
    }
    case qgotFunction:
        DoFunction(static_cast<TQvGDIFunctionObject*>(AObject));
        break;
    case qgotLayout: {
        auto* l = static_cast<TQvGDILayoutObject*>(AObject);
        const double x2 = px(0) + GetWidth(l->Width()), y2 = py(0) + GetHeight(l->Height());
        // A rounded rectangle is painted with square corners here; a value other than these three
        // paints no background, and the children are drawn in every case.
        if (l->PaintAs() == qgotRect || l->PaintAs() == qgotRoundRect)
            FGDI->FillRectangle(px(0), py(0), x2, y2);
        else if (l->PaintAs() == qgotEllipse)
            FGDI->FillEllipse(px(0), py(0), x2, y2);
        DoGroup(l);
        break;
    }
    case qgotBitmapGroup:
        DoBitmapGroup(static_cast<TQvGDIBitmapGroupObject*>(AObject));
        break;
    case qgotControl:
        DoControl(AObject);
        break;
    case qgotCtrlBarCode:
    case qgotCtrlButton:
    case qgotCtrlCheckBox:
    case qgotCtrlEdit:
    case qgotCtrlListBox:
    case qgotCtrlSpinEdit:
    case qgotCtrlSpinKeyboard:
    case qgotCtrlSpinSelect:
    case qgotCtrlVListBox:
        DoCtrl(AObject);
        break;
    case qgotArcScale:
        DoArcScale(static_cast<TQvGDIArcScaleObject*>(AObject));
        break;
    case qgotLineScale:
        DoLineScale(static_cast<TQvGDILineScaleObject*>(AObject));
        break;
    case qgotScrollScale:
        DoScrollScale(static_cast<TQvGDIScrollScaleObject*>(AObject));
        break;
    case qgotChart:
        DoChart(static_cast<TQvGDIChartObject*>(AObject));
        break;
    case qgotGrid:
        DoGrid(static_cast<TQvGDIGridObject*>(AObject));
        break;
    case qgotBrush:
    case qgotView:
    case qgotClipPath:
    case qgotMarkerDef:
    case qgotPattern:
        break; // definitions, drawn only through what uses them
    default:
        // The kind's number serves as its bit in FReported, so it must stay below 256, where the
        // feature bits begin.
        ReportSkipped(AObject, AObject->Type(),
                      std::string(QvGDIObjectTypeName[AObject->Type()]) + " objects");
        break;
    }
}

void TQvGDIPaintObjects::DoUse(TQvGDIUseObject* AUse) {
    TQvGDIObject* ref = AUse->InstObj() ? AUse->InstObj() : AUse->RefObj();
    // The list holds the uses, not what they show: two different uses of one object may nest,
    // while a use met again inside its own content stops there.
    if (!ref || std::find(FActiveRefs.begin(), FActiveRefs.end(), AUse) != FActiveRefs.end())
        return; // nothing to show, or a use that shows itself
    const bool stroke = AUse->Stroke()->Assigned(), fill = AUse->Fill()->Assigned();
    if (stroke) FStrokeStack.push_back(AUse->Stroke());
    if (fill) FFillStack.push_back(AUse->Fill());
    SetUseViewport(AUse, ref);
    FActiveRefs.push_back(AUse);
    DoObject(ref, true);
    FActiveRefs.pop_back();
    // Cleared once the shown object is done, so that objects drawn after this use do not take its
    // viewport.
    FHasUseViewport = false;
    if (fill) FFillStack.pop_back();
    if (stroke) FStrokeStack.pop_back();
}

// A filled polyline is filled as the closed figure and outlined open, as one path, so joins
// and dashes run on across its corners.
void TQvGDIPaintObjects::DoPolyline(TQvGDIObject* AObject, TQvGDIPointList& APoints) {
    APoints = MakeCoordPtsList(static_cast<TQvGDICoordObject*>(AObject));
    // With two points or fewer there is no area to fill. The path gets no closing segment, which
    // leaves the outline open, and the fill rule is reset because an earlier polygon or path may
    // have changed it.
    if (APoints.size() > 2 && FGDI->Brush()->Style() != qgbsClear) {
        FGDI->SetAlternateFill(false);
        FGDI->BeginPath();
        FGDI->PathMoveTo(APoints[0].X, APoints[0].Y);
        for (size_t i = 1; i < APoints.size(); ++i)
            FGDI->PathLineTo(APoints[i].X, APoints[i].Y);
        FGDI->EndPath();
    } else {
        FGDI->DrawPolyline(APoints);
    }
}

void TQvGDIPaintObjects::DoControl(TQvGDIObject* AObject) {
    auto* c = static_cast<TQvGDIControlObject*>(AObject);
    const TQvGDIManager* manager = FManager ? FManager : AObject->Manager();
    // With PaintControls on, the control appears as a rectangle in its own stroke and fill.
    // Otherwise the event gets the control's resource to draw, and without a handler nothing
    // appears.
    if (manager && manager->PaintControls()) {
        const double x = GetX(c->GetCoordX(0)), y = GetY(c->GetCoordY(0));
        FGDI->FillRectangle(x, y, x + GetWidth(c->Width()), y + GetHeight(c->Height()));
    } else if (OnPaintControl) {
        OnPaintControl(c->Resource);
    }
}
