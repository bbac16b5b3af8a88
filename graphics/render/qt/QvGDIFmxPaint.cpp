// Gradients and effects of the QPainter back-end. Gradients become Qt gradient brushes placed by
// a brush transform (gradient matrix, then the object's box for bounding-box units); blur and
// shadow run on an off-screen layer that carries the current matrix, with our own blur.
#include "graphics/render/qt/QvGDIFmx.h"

#include "graphics/render/qt/QvGDIBlur.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

QGradient::Spread SpreadOf(int32_t ASpread) {
    return ASpread == 1   ? QGradient::ReflectSpread
           : ASpread == 2 ? QGradient::RepeatSpread
                          : QGradient::PadSpread;
}

QColor StopColor(const TQvGDIGradientStopAbs& AStop) {
    QColor c{QRgb(AStop.FColor)};
    c.setAlphaF(static_cast<float>(std::clamp(AStop.FOpacity, 0.0, 1.0)));
    return c;
}

// Offsets clamped to 0..1 and never below the previous one (SVG); equal offsets make a hard
// edge, which Qt needs as two distinct positions.
QGradientStops MakeStops(const TQvGDIGradientAbs& AGradient) {
    QGradientStops stops;
    double last = 0;
    for (const auto& stop : AGradient.FStops) {
        double offset = std::clamp(std::max(stop->FOffset, last), 0.0, 1.0);
        if (!stops.isEmpty() && offset <= stops.back().first) {
            offset = stops.back().first + 1e-6;
            if (offset > 1) {
                stops.back().second = StopColor(*stop);
                continue;
            }
        }
        stops.append({offset, StopColor(*stop)});
        last = offset;
    }
    return stops;
}

// SVG 1.1 keeps the focal point inside the circle.
QPointF FocalInside(QPointF AFocal, QPointF ACentre, double ARadius) {
    QPointF d = AFocal - ACentre;
    double len = std::hypot(d.x(), d.y());
    double limit = ARadius * 0.999;
    return len > limit && len > 0 ? ACentre + d * (limit / len) : AFocal;
}

} // namespace

void TQvGDIFmx::SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                            bool AIsBoundingBox) {
    if (AIsBrush)
        FBrush->SetStyle(qgbsGradient);
    else
        FStroke->SetStyle(qgssGradient);
    QBrush& target = AIsBrush ? FFillGradient : FStrokeGradient;
    target = Qt::NoBrush;
    const TQvGDIGradientAbs* g = FGradient.get();
    if (!g || g->FStops.empty()) return; // no stops paint nothing
    QGradientStops stops = MakeStops(*g);
    if (stops.size() == 1) {
        target = QBrush(stops.front().second);
        return;
    }
    double w = AX2 - AX1, h = AY2 - AY1;
    // A gradient transform without an inverse (it collapses the plane) is left out.
    const QTransform& own = FMatrixGradientFmx->FMatrix;
    QTransform place = own.isInvertible() ? own : QTransform();
    if (AIsBoundingBox) {
        if (w <= 0 || h <= 0) return; // a box without area has no gradient space
        place = place * QTransform(w, 0, 0, h, AX1, AY1);
    }
    if (auto* lin = dynamic_cast<const TQvGDILinearGradientAbs*>(g)) {
        QLinearGradient q(lin->X1, lin->Y1, lin->X2, lin->Y2);
        q.setStops(stops);
        q.setSpread(SpreadOf(g->Spread()));
        target = QBrush(q);
    } else if (auto* rad = dynamic_cast<const TQvGDIRadialGradientAbs*>(g)) {
        if (rad->R() <= 0) {
            target = QBrush(stops.back().second); // SVG: the last stop's colour
            return;
        }
        QPointF c(rad->CX, rad->CY);
        double fr = std::max(0.0, rad->FR);
        QRadialGradient q(c, rad->R(), FocalInside(QPointF(rad->FX, rad->FY), c, rad->R()), fr);
        if (fr > rad->R()) {
            // The start circle encloses the end circle: Qt needs the larger one as its centre
            // circle, so the circles swap and the stops run backwards.
            q = QRadialGradient(QPointF(rad->FX, rad->FY), fr, c, rad->R());
            QGradientStops reversed;
            for (auto it = stops.rbegin(); it != stops.rend(); ++it)
                reversed.append({1 - it->first, it->second});
            stops = reversed;
        }
        q.setStops(stops);
        q.setSpread(SpreadOf(g->Spread()));
        target = QBrush(q);
    } else {
        return;
    }
    target.setTransform(place);
}

// ---- Effects ----

// Inside a layer, where the layer may show: a drawing that goes beyond the layer kept to its
// hint makes that layer outgrow it.
QRect TQvGDIFmx::CanvasRect() const {
    if (!FEffectLayers.empty() && FEffectLayers.back()->Painter == FCanvas)
        return FEffectLayers.back()->Limit;
    return {0, 0, FCanvas->device()->width(), FCanvas->device()->height()};
}

void TQvGDIFmx::HintEffects(double AX1, double AY1, double AX2, double AY2) {
    const QRectF box = QRectF(QPointF(AX1, AY1), QPointF(AX2, AY2)).normalized();
    if (std::isfinite(box.width()) && std::isfinite(box.height()))
        FEffectsHint = FMatrixDrawingFmx->Get().mapRect(box);
}

void TQvGDIFmx::BeginEffects() {
    FEffectOpened.push_back(false);
    std::optional<QRectF> hint = std::exchange(FEffectsHint, std::nullopt);
    FRetryPlan.reset();
    if (!FUseEffects || !FCanvas || !FCanvas->isActive() || !FCanvas->device()) return;
    // The chain is read now and emptied, so an effect object nested inside starts afresh.
    TQvGDIFilterPlan plan(*FEffects, FMatrixDrawingFmx->Get());
    FEffects->Clear();
    OpenEffectLayer(std::move(plan), hint ? &*hint : nullptr);
}

bool TQvGDIFmx::RetryEffects() {
    if (!FRetryPlan) return false;
    TQvGDIFilterPlan plan = std::move(*FRetryPlan);
    FRetryPlan.reset();
    FEffectOpened.push_back(false);
    OpenEffectLayer(std::move(plan), nullptr);
    return true;
}

// Without a hint the layer covers the canvas, or, when the canvas clips and the effect reads
// only nearby pixels, the clip's bounds grown by twice the effect's reach: what lies farther can
// neither show through the clip nor reach a pixel that does. A hint keeps it to the hinted
// drawing grown by the filter region's margin (a tenth all round, or the reach).
void TQvGDIFmx::OpenEffectLayer(TQvGDIFilterPlan APlan, const QRectF* AHint) {
    QPaintDevice* device = FCanvas->device();
    auto layer = std::make_unique<TEffectLayer>();
    layer->Plan = std::move(APlan);
    const QRect canvas = CanvasRect();
    QRect area = canvas;
    if (double reach = 0; FCanvas->hasClipping() && layer->Plan.LocalReach(reach)) {
        const int grow = static_cast<int>(std::ceil(2 * std::min(reach, 1e6))) + 2;
        const QRect clip =
            FCanvas->worldTransform().mapRect(FCanvas->clipBoundingRect()).toAlignedRect();
        area = clip.adjusted(-grow, -grow, grow, grow).intersected(canvas);
        if (area.isEmpty()) area = QRect(canvas.topLeft(), QSize(1, 1)); // nothing shows
    }
    layer->Limit = area;
    if (AHint) {
        const double m = std::min(
            layer->Plan.IsFilter()
                ? std::max({AHint->width() / 10, AHint->height() / 10, layer->Plan.Reach()})
                : 0.0,
            1e6);
        const QRect hinted = AHint->adjusted(-m, -m, m, m).toAlignedRect().adjusted(-2, -2, 2, 2);
        area = hinted.intersected(area);
        if (area.isEmpty()) area = QRect(layer->Limit.topLeft(), QSize(1, 1));
    }
    // Over the bound the image takes fewer pixels than the area, the same ratio both ways. A
    // smooth result whose least blur is wider than it needs takes a whole number of canvas
    // pixels a layer pixel instead, on a grid from the canvas's origin: every part of the canvas
    // painted gets the same pixels, whatever its layer's area.
    QSize size = area.size();
    const double pixels = double(area.width()) * area.height();
    const double bound =
        pixels > MaxLayerPixels ? std::sqrt(std::max(MaxLayerPixels, 1.0) / pixels) : 1;
    const int factor =
        static_cast<int>(std::min(layer->Plan.Softness() / KQvGDISoftPixels, 4096.0));
    if (factor >= 2 && 1.0 / factor <= bound) {
        const auto down = [factor](int AValue) {
            return (AValue >= 0 ? AValue : AValue - factor + 1) / factor * factor;
        };
        area = QRect(QPoint(down(area.left()), down(area.top())),
                     QPoint(down(area.right()) + factor - 1, down(area.bottom()) + factor - 1));
        size = area.size() / factor;
        layer->Factor = factor;
    } else if (bound < 1) {
        size =
            QSize(std::max(1, int(area.width() * bound)), std::max(1, int(area.height() * bound)));
    }
    layer->Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (layer->Image.isNull()) return; // no memory for the layer: drawn without effects
    layer->Image.fill(Qt::transparent);
    FLargestLayer = std::max(FLargestLayer, qint64(size.width()) * size.height());
    layer->Area = area;
    layer->ToLayer = QTransform::fromTranslate(-area.x(), -area.y()) *
                     QTransform::fromScale(double(size.width()) / area.width(),
                                           double(size.height()) / area.height());
    layer->SavedBounds = FBounds;
    layer->SavedCalc = FCalcBounds;
    FBounds = QRectF();
    FCalcBounds = true;
    QTransform matrix = FMatrixDrawingFmx->Get();
    FMatrixDrawingFmx->Push();
    // The layer has the target's own resolution, so fonts keep their size on it.
    TTarget target{FCanvas, OpenPainter(layer->Image, device->logicalDpiX(), device->logicalDpiY()),
                   nullptr};
    if (area != QRect(QPoint(0, 0), size)) { // the area's canvas pixels onto the image
        target.Own->setWindow(area);
        target.Own->setViewport(QRect(QPoint(0, 0), size));
    }
    layer->Painter = target.Own.get();
    SetCanvas(target.Own.get());
    FCanvasStack.push_back(std::move(target));
    FEffectLayers.push_back(std::move(layer));
    FMatrixDrawingFmx->Set(matrix);
    FEffectOpened.back() = true;
}

void TQvGDIFmx::EndEffects() {
    bool opened = !FEffectOpened.empty() && FEffectOpened.back();
    if (!FEffectOpened.empty()) FEffectOpened.pop_back();
    if (!opened) {
        FEffects->Clear();
        return;
    }
    SetBitmapTarget(nullptr); // ends the layer's painter before the layer goes
    std::unique_ptr<TEffectLayer> layer = std::move(FEffectLayers.back());
    FEffectLayers.pop_back();
    const QRectF drawn = FBounds;
    FBounds = layer->SavedBounds;
    FCalcBounds = layer->SavedCalc;
    FEffects->Clear();
    if (drawn.isEmpty() || !FCanvas) return; // nothing drawn: no bounds to filter within
    if (const QPainter* base = FCanvasStack.empty() ? FCanvas : FCanvasStack.front().Canvas;
        base && base->device()) {
        const QRect all(0, 0, base->device()->width(), base->device()->height());
        FBeyond |= (drawn.left() < all.left() ? 1 : 0) | (drawn.top() < all.top() ? 2 : 0) |
                   (drawn.right() > all.right() + 1 ? 4 : 0) |
                   (drawn.bottom() > all.bottom() + 1 ? 8 : 0);
    }
    // A filter works in SVG's default filter region, the bounds grown by a tenth all round,
    // or further where a blur or shadow carries the drawing (regions of their own are not
    // kept by the drawing model; generous ones are common).
    const bool filter = layer->Plan.IsFilter();
    const double reach = layer->Plan.Reach();
    const double mx = filter ? std::max(drawn.width() / 10, reach) : 0;
    const double my = filter ? std::max(drawn.height() / 10, reach) : 0;
    const QRect region = drawn.adjusted(-mx, -my, mx, my).toAlignedRect().intersected(layer->Limit);
    if (region.isEmpty()) return;
    if (!layer->Area.contains(region)) {
        FRetryPlan = std::move(layer->Plan); // outgrew its hint: RetryEffects opens it whole
        return;
    }
    QTransform saved = FMatrixDrawingFmx->Get();
    FMatrixDrawingFmx->Identity();
    if (layer->Image.size() == layer->Area.size()) {
        const QPoint origin = layer->Area.topLeft();
        FCanvas->drawImage(region.topLeft(),
                           layer->Plan.Run(layer->Image.copy(region.translated(-origin)), region));
    } else { // run at the layer's resolution, stretched back over the region
        const QRect local =
            layer->ToLayer.mapRect(QRectF(region)).toAlignedRect().intersected(layer->Image.rect());
        const QImage result =
            layer->Plan.Mapped(layer->ToLayer).Run(layer->Image.copy(local), local);
        const QRectF back = layer->ToLayer.inverted().mapRect(QRectF(local));
        if (layer->Factor > 1) {
            FCanvas->drawImage(back.topLeft(), QvGDIFilterOps::Enlarged(result, layer->Factor));
        } else {
            FCanvas->setRenderHint(QPainter::SmoothPixmapTransform);
            FCanvas->drawImage(back, result);
        }
    }
    FMatrixDrawingFmx->Set(saved);
    if (FCalcBounds) FBounds = FBounds.united(QRectF(region)); // an enclosing layer's bounds
}
