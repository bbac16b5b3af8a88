#pragma once
// The two matrices of the QPainter canvas: the drawing matrix, which edits the world transform of
// the painter currently drawn on, and the gradient matrix, one transform read by SetGradient.
// Both compose like an SVG transform list: every operation acts before the transform in force
// (new = operation x current, QTransform's row-vector order).
#include "graphics/foundation/QvGDIAbstract.h"

#include <QTransform>

#include <vector>

class QPainter;

// Rotation about (AX, AY), skews, reflection and matrix as operations in drawing units; angles in
// degrees, positive turning clockwise on the page (y down).
namespace QvGDIFmxTransforms {
QTransform Rotation(double AAngle, double AX, double AY);
QTransform SkewX(double AAngle);
QTransform SkewY(double AAngle);
QTransform Reflection(double AX1, double AY1, double AX2, double AY2);
} // namespace QvGDIFmxTransforms

class TQvGDIMatrixDrawingFmx : public TQvGDIMatrixAbs {
public:
    // ACanvas: the painter whose world transform this matrix edits; not owned, may be nullptr
    // until a canvas is set (then only Push and Pop of identities work).
    explicit TQvGDIMatrixDrawingFmx(QPainter* ACanvas) : FCanvas(ACanvas) {}

    void SetCanvas(QPainter* ACanvas) { FCanvas = ACanvas; }
    QPainter* Canvas() const { return FCanvas; }

    // No half-pixel shift: on an antialiased canvas it would blur every 1-unit stroke.
    void AlignCoordinates() override {}
    // Composes the other drawing matrix's transform onto this one.
    void Assign(TQvGDIMatrixAbs* AMatrix) override;
    void Push() override;
    // Raises "Unbalanced stack or queue operation" on an empty stack.
    void Pop() override;
    void Clear() override { Identity(); }
    void Identity() override { Set(QTransform()); }
    void Translate(double AX, double AY) override;
    void Scale(double AScaleX, double AScaleY) override;
    void Rotate(double AAngle, double AX, double AY) override;
    void SkewX(double AX) override;
    void SkewY(double AY) override;
    void Reflect(double AX1, double AY1, double AX2, double AY2) override;
    void Matrix(double AA, double AB, double AC, double AD, double AE, double AF) override;
    double ScaleX() override { return Get().m11(); }
    double ScaleY() override { return Get().m22(); }
    bool Current(TQvGDIAffine& AMatrix) const override;

    QTransform Get() const;
    void Set(const QTransform& AMatrix);
    void Compose(const QTransform& AOp) { Set(AOp * Get()); }
    QPointF Apply(double AX, double AY) const { return Get().map(QPointF(AX, AY)); }
    // The bounding box of the four mapped corners.
    QRectF Apply(const QRectF& ARect) const { return Get().mapRect(ARect); }
    double ApplyX(double AX) const { return Get().m11() * AX; }
    double ApplyY(double AY) const { return Get().m22() * AY; }

private:
    QPainter* FCanvas;
    std::vector<QTransform> FStack;
};

class TQvGDIMatrixFmx : public TQvGDIMatrixAbs {
public:
    void AlignCoordinates() override {}
    // Copies the other gradient matrix.
    void Assign(TQvGDIMatrixAbs* AMatrix) override;
    // The painter brackets each gradient with Push and Pop; both reset to the identity.
    void Push() override { Identity(); }
    void Pop() override { Identity(); }
    void Clear() override { Identity(); }
    void Identity() override { FMatrix = QTransform(); }
    void Translate(double AX, double AY) override;
    void Scale(double AScaleX, double AScaleY) override;
    void Rotate(double AAngle, double AX, double AY) override;
    void SkewX(double AX) override;
    void SkewY(double AY) override;
    void Reflect(double, double, double, double) override {}
    void Matrix(double AA, double AB, double AC, double AD, double AE, double AF) override;
    double ScaleX() override { return FMatrix.m11(); }
    double ScaleY() override { return FMatrix.m22(); }

    QTransform FMatrix;
};
