// The double-precision affine transform and drawing matrix of the PDF and frame-buffer
// back-ends.
#include "graphics/foundation/QvGDIAffine.h"

#include <cmath>
#include <stdexcept>

namespace {

// The operation about the point (AX, AY): translate it to the origin, apply, translate back.
TQvGDIAffine About(TQvGDIAffine AOp, double AX, double AY) {
    // The linear part stays, and whatever E and F came in are replaced so that (AX, AY) maps to
    // itself. A 90 degree turn about (10, 0) has A 0, B 1, C -1, D 0, which gives E = 10 and F =
    // -10, and (10, 0) comes out as (10, 0).
    AOp.E = AX - (AOp.A * AX + AOp.C * AY);
    AOp.F = AY - (AOp.B * AX + AOp.D * AY);
    return AOp;
}

} // namespace

TQvGDIAffine TQvGDIAffine::After(const TQvGDIAffine& AFirst) const {
    return {A * AFirst.A + C * AFirst.B,     B * AFirst.A + D * AFirst.B,
            A * AFirst.C + C * AFirst.D,     B * AFirst.C + D * AFirst.D,
            A * AFirst.E + C * AFirst.F + E, B * AFirst.E + D * AFirst.F + F};
}

void TQvGDIMatrixAffine::Assign(TQvGDIMatrixAbs* AMatrix) {
    // A matrix of another class leaves this one unchanged; the stack is not copied either way.
    if (auto* other = dynamic_cast<TQvGDIMatrixAffine*>(AMatrix)) FMatrix = other->FMatrix;
}

void TQvGDIMatrixAffine::Pop() {
    if (FStack.empty()) throw std::runtime_error("Unbalanced stack or queue operation");
    FMatrix = FStack.back();
    FStack.pop_back();
}

void TQvGDIMatrixAffine::Rotate(double AAngle, double AX, double AY) {
    double c = std::cos(DegtoRad(AAngle)), s = std::sin(DegtoRad(AAngle));
    Compose(About({c, s, -s, c, 0, 0}, AX, AY));
}

void TQvGDIMatrixAffine::SkewX(double AX) {
    Compose({1, 0, std::tan(DegtoRad(AX)), 1, 0, 0});
}

void TQvGDIMatrixAffine::SkewY(double AY) {
    Compose({1, std::tan(DegtoRad(AY)), 0, 1, 0, 0});
}

void TQvGDIMatrixAffine::Reflect(double AX1, double AY1, double AX2, double AY2) {
    TQvGDIAffine f;
    // Tested first because the slope below divides by AX2 - AX1.
    if (AX1 == AX2) {
        f = {-1, 0, 0, 1, 0, 0};
    } else if (AY1 == AY2) {
        f = {1, 0, 0, -1, 0, 0};
    } else {
        // Mirroring needs twice the angle of the line: through (0, 0) and (1, 1) t is 90 degrees,
        // which swaps x and y.
        double t = 2 * std::atan((AY2 - AY1) / (AX2 - AX1));
        f = {std::cos(t), std::sin(t), std::sin(t), -std::cos(t), 0, 0};
    }
    Compose(About(f, AX1, AY1));
}
