#pragma once
// The affine transform of the drawing surfaces that keep their own matrix (the PDF and
// frame-buffer back-ends), in double precision, and the drawing-matrix class built on it.
#include "graphics/foundation/QvGDIAbstract.h"
#include "graphics/foundation/QvGDIGeometry.h"

#include <vector>

// x' = A x + C y + E, y' = B x + D y + F (the PDF and SVG order).
struct TQvGDIAffine {
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

    TQvGDIPointF Map(double AX, double AY) const {
        return {A * AX + C * AY + E, B * AX + D * AY + F};
    }
    void Map(double AX, double AY, double& AOutX, double& AOutY) const {
        AOutX = A * AX + C * AY + E;
        AOutY = B * AX + D * AY + F;
    }
    // This transform applied after AFirst.
    TQvGDIAffine After(const TQvGDIAffine& AFirst) const;
    double Determinant() const { return A * D - B * C; }
    bool IsIdentity() const { return A == 1 && B == 0 && C == 0 && D == 1 && E == 0 && F == 0; }
    bool AxisAligned() const { return B == 0 && C == 0; }
};

// A drawing or gradient matrix: every operation acts before the transform in force, like the
// nesting of SVG transforms (angles in degrees); Push and Pop keep a stack.
class TQvGDIMatrixAffine : public TQvGDIMatrixAbs {
public:
    void AlignCoordinates() override {}
    void Assign(TQvGDIMatrixAbs* AMatrix) override;
    void Push() override { FStack.push_back(FMatrix); }
    // Raises "Unbalanced stack or queue operation" on an empty stack.
    void Pop() override;
    void Clear() override { Identity(); }
    void Identity() override { FMatrix = {}; }
    void Translate(double AX, double AY) override { Compose({1, 0, 0, 1, AX, AY}); }
    void Scale(double AScaleX, double AScaleY) override { Compose({AScaleX, 0, 0, AScaleY, 0, 0}); }
    // Turns about (AX, AY).
    void Rotate(double AAngle, double AX, double AY) override;
    void SkewX(double AX) override;
    void SkewY(double AY) override;
    // Mirrors across the line through the two points.
    void Reflect(double AX1, double AY1, double AX2, double AY2) override;
    void Matrix(double AA, double AB, double AC, double AD, double AE, double AF) override {
        Compose({AA, AB, AC, AD, AE, AF});
    }
    double ScaleX() override { return FMatrix.A; }
    double ScaleY() override { return FMatrix.D; }
    bool Current(TQvGDIAffine& AMatrix) const override {
        AMatrix = FMatrix;
        return true;
    }

    void Compose(const TQvGDIAffine& AOp) { FMatrix = FMatrix.After(AOp); }
    TQvGDIAffine FMatrix;

private:
    std::vector<TQvGDIAffine> FStack;
};
