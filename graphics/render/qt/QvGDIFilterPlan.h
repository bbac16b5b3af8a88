#pragma once
// A surface's effect chain read into device pixels and run on the layer an object was drawn
// into. Every record takes the result of the record before it (the object's drawing for the
// first) unless it is a composite, whose inputs name earlier records or the drawing.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/render/qt/QvGDIFilterOps.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

#include <array>
#include <memory>
#include <vector>

class TQvGDIFilterPlan {
public:
    TQvGDIFilterPlan() = default;
    // Reads AChain with the drawing matrix in force; lengths, offsets, rectangles and light
    // positions become device pixels. The chain itself is not kept.
    TQvGDIFilterPlan(const TQvGDIEffects& AChain, const QTransform& AMatrix);

    bool Empty() const { return FSteps.empty(); }
    // True when the chain does more than change the opacity: it then works in the filter
    // region round the drawing (its bounds grown by a tenth on every side).
    bool IsFilter() const;
    // How far blurs and shadows can carry the drawing, in device pixels.
    double Reach() const;
    // True when every step reads only pixels within a known distance of the one it writes
    // (blurs, shadows, offsets, morphology, colour and composite steps): AReach gets how far,
    // in device pixels. False for steps that read farther (tiles, lighting, displacement).
    bool LocalReach(double& AReach) const;
    // The least blur the chain's result is smoothed by, in device pixels: the largest deviation
    // of its blurs when every step is a blur or a colour step taking the step before it (an
    // offset anywhere), none cropping; 0 when the result may hold sharp edges.
    double Softness() const;
    // The result for ARegion (device pixels) of the chain run on ASource, the layer cut to
    // that region.
    QImage Run(const QImage& ASource, const QRect& ARegion) const;
    // The plan in the pixels of a layer image that AToLayer (a translation, then a scaling)
    // maps device pixels onto: lengths, offsets, rectangles and lights follow, so the chain run
    // there gives the device result at the layer's resolution.
    TQvGDIFilterPlan Mapped(const QTransform& AToLayer) const;

private:
    struct TStep {
        TQvGDIEffectType Kind = qgetGaussianBlur;
        int In1 = -1, In2 = -1; // earlier steps; -1 the drawing
        double Deviation = 0;
        QPointF Offset;
        bool HasColor = false;
        QColor Color = Qt::black;
        double Alpha = 1; // alpha amplitude
        QvGDIFilterOps::TColorMatrix Matrix{};
        bool HasMatrix = false;
        double Value = 1; // saturation, hue angle
        bool HasValue = false;
        std::array<double, 4> K{0, 0, 0, 0};
        int Mode = -1; // composite or blend mode
        int RadiusX = 0, RadiusY = 0;
        bool Dilate = false;
        QRectF Rect; // crop or tile target, device
        QvGDIFilterOps::TLighting Lighting;
        // A bitmap source: the bitmap drawn into Place, clipped to Clip (user space), on Place
        // mapped by UserToDevice.
        std::shared_ptr<TQvGDIBitmap> Bitmap;
        QRectF Place, Clip;
        QTransform UserToDevice;
    };
    // The image with the region of it that holds the result (a primitive's subregion).
    struct TResult {
        QImage Image;
        QRect Area;
    };

    void ReadStep(const TQvGDIEffect& AEffect, const QTransform& AMatrix, TStep& AStep) const;
    void ReadLighting(const TQvGDIEffect& AEffect, const QTransform& AMatrix, TStep& AStep) const;
    TResult RunStep(const TStep& AStep, const TResult& AIn1, const TResult& AIn2,
                    const QRect& AFull, const QPoint& AOrigin) const;

    std::vector<TStep> FSteps;
};
