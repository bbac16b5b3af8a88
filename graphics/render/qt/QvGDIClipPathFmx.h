#pragma once
// Clip paths of the QPainter canvas: the clip shapes are collected as one device-space path and
// set as the painter's clip, intersected with any clip already in force (so nested clips
// narrow each other), and the painter's state is restored when the clipped object is done.
// No mask bitmaps: a clip costs the same at 600 dpi as on screen.
#include "graphics/foundation/QvGDIAbstract.h"

#include <QPainterPath>
#include <QTransform>

class TQvGDIFmx;

class TQvGDIClipPathFmx : public TQvGDIClipPathAbs {
public:
    explicit TQvGDIClipPathFmx(TQvGDIFmx* AGDI) : FGDI(AGDI) {}

    // Composes a translation, then a scaling, onto the drawing matrix.
    void SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) override;
    // Saves the canvas state and the drawing matrix and starts an empty clip region.
    void BeginClip() override;
    // Restores the canvas state saved by BeginClip: the clip ends. Without EndClipBitmap in
    // between, the object was drawn unclipped and only the matrix is restored.
    void EndClipGeometry() override;
    // Restores the drawing matrix of BeginClip and clips the canvas to the shapes (each shape
    // filled even-odd when AAlternateFill is set, else non-zero; the shapes unite). No shape:
    // nothing drawn until EndClipGeometry shows.
    void EndClipBitmap(bool AAlternateFill) override;
    void AddRect(double AX1, double AY1, double AX2, double AY2) override;
    void AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                      double ARy) override;
    void AddEllipse(double AX1, double AY1, double AX2, double AY2) override;
    void AddCircle(double AX, double AY, double ARadius) override;
    void AddPolygon(const TQvGDIPointList& APoints) override;
    void AddPath(TQvGDIPath* APath) override;
    bool AddText(double AX, double AY, const std::string& AText) override;
    void SetShapeRule(bool AAlternateFill) override { FShapeEvenOdd = AAlternateFill; }
    bool BeginShapes() override;
    void IntersectShapes(bool AAlternateFill) override;

    // Open clips (BeginClip without EndClipGeometry).
    int Depth() const { return static_cast<int>(FStack.size()); }

private:
    using TShapes = std::vector<QPainterPath>; // device units, each with its fill rule
    struct TClip {
        QTransform Matrix;           // drawing matrix at BeginClip
        std::vector<TShapes> Groups; // the clip's shapes, then those of open BeginShapes
        bool Clipped = false;        // EndClipBitmap ran
    };
    void Add(const QPainterPath& AShape);
    // The area the shapes cover together (all even-odd when AAlternateFill is set).
    static QPainterPath Unite(TShapes& AShapes, bool AAlternateFill);

    TQvGDIFmx* FGDI; // not owned
    std::vector<TClip> FStack;
    bool FShapeEvenOdd = false;
};
