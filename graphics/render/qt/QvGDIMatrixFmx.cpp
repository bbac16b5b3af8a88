// Drawing and gradient matrices of the QPainter canvas.
#include "graphics/render/qt/QvGDIMatrixFmx.h"

#include "graphics/foundation/QvGDIAffine.h"

#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace QvGDIFmxTransforms {

QTransform Rotation(double AAngle, double AX, double AY) {
    double a = DegtoRad(AAngle);
    QTransform r(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
    // The leftmost factor acts first: the centre goes to the origin, the turn follows, then the
    // way back. Turning (20, 0) by 90 degrees about (10, 0) gives (10, 10).
    return QTransform::fromTranslate(-AX, -AY) * r * QTransform::fromTranslate(AX, AY);
}

QTransform SkewX(double AAngle) {
    // The tangent sits in m21, so x grows with y: at 45 degrees (0, 10) moves to (10, 10).
    return QTransform(1, 0, std::tan(DegtoRad(AAngle)), 1, 0, 0);
}

QTransform SkewY(double AAngle) {
    return QTransform(1, std::tan(DegtoRad(AAngle)), 0, 1, 0, 0);
}

QTransform Reflection(double AX1, double AY1, double AX2, double AY2) {
    QTransform f;
    // Vertical lines are taken first because the slope below divides by the difference in x. Two
    // equal points also end here and mirror left to right.
    if (AX1 == AX2) {
        f = QTransform(-1, 0, 0, 1, 0, 0);
    } else if (AY1 == AY2) {
        f = QTransform(1, 0, 0, -1, 0, 0);
    } else {
        // Mirroring needs twice the line's angle. For a line from (0, 0) to (10, 10) t is 90
        // degrees, and (10, 0) maps to (0, 10). Swapping the end points changes nothing.
        double t = 2 * std::atan((AY2 - AY1) / (AX2 - AX1));
        f = QTransform(std::cos(t), std::sin(t), std::sin(t), -std::cos(t), 0, 0);
    }
    return QTransform::fromTranslate(-AX1, -AY1) * f * QTransform::fromTranslate(AX1, AY1);
}

} // namespace QvGDIFmxTransforms

namespace T = QvGDIFmxTransforms;

QTransform TQvGDIMatrixDrawingFmx::Get() const {
    return FCanvas && FCanvas->isActive() ? FCanvas->worldTransform() : QTransform();
}

// Unlike Get, which answers with the identity, this tells the caller that no painter is active and
// leaves AMatrix untouched.
bool TQvGDIMatrixDrawingFmx::Current(TQvGDIAffine& AMatrix) const {
    if (!FCanvas || !FCanvas->isActive()) return false;
    const QTransform t = FCanvas->worldTransform();
    AMatrix = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    return true;
}

void TQvGDIMatrixDrawingFmx::Set(const QTransform& AMatrix) {
    // Without an active painter the change is dropped, and with it every operation that goes
    // through Compose.
    if (FCanvas && FCanvas->isActive()) FCanvas->setWorldTransform(AMatrix);
}

void TQvGDIMatrixDrawingFmx::Assign(TQvGDIMatrixAbs* AMatrix) {
    // This multiplies instead of replacing: a scale of 2 assigned over a scale of 3 gives 6. A
    // matrix of another class, or null, is ignored.
    if (auto* other = dynamic_cast<TQvGDIMatrixDrawingFmx*>(AMatrix)) Compose(other->Get());
}

void TQvGDIMatrixDrawingFmx::Push() {
    // The stack belongs to this object, not to the painter, and SetCanvas does not empty it. A Pop
    // after a change of canvas sets the saved transform on the new painter.
    FStack.push_back(Get());
}

void TQvGDIMatrixDrawingFmx::Pop() {
    if (FStack.empty()) throw std::runtime_error("Unbalanced stack or queue operation");
    // Set must run before pop_back, which destroys the element that back() refers to.
    Set(FStack.back());
    FStack.pop_back();
}

void TQvGDIMatrixDrawingFmx::Translate(double AX, double AY) {
    // The offset is in the current units: under a scale of 2, a shift of 10 moves the drawing by
    // 20.
    Compose(QTransform::fromTranslate(AX, AY));
}

void TQvGDIMatrixDrawingFmx::Scale(double AScaleX, double AScaleY) {
    Compose(QTransform::fromScale(AScaleX, AScaleY));
}

void TQvGDIMatrixDrawingFmx::Rotate(double AAngle, double AX, double AY) {
    Compose(T::Rotation(AAngle, AX, AY));
}

void TQvGDIMatrixDrawingFmx::SkewX(double AX) {
    Compose(T::SkewX(AX));
}

void TQvGDIMatrixDrawingFmx::SkewY(double AY) {
    Compose(T::SkewY(AY));
}

void TQvGDIMatrixDrawingFmx::Reflect(double AX1, double AY1, double AX2, double AY2) {
    Compose(T::Reflection(AX1, AY1, AX2, AY2));
}

void TQvGDIMatrixDrawingFmx::Matrix(double AA, double AB, double AC, double AD, double AE,
                                    double AF) {
    Compose(QTransform(AA, AB, AC, AD, AE, AF));
}

void TQvGDIMatrixFmx::Assign(TQvGDIMatrixAbs* AMatrix) {
    // Replaces the transform, whereas the drawing matrix's Assign composes.
    if (auto* other = dynamic_cast<TQvGDIMatrixFmx*>(AMatrix)) FMatrix = other->FMatrix;
}

void TQvGDIMatrixFmx::Translate(double AX, double AY) {
    // The new operation stands on the left so that it acts first; the other operations below keep
    // the same order.
    FMatrix = QTransform::fromTranslate(AX, AY) * FMatrix;
}

void TQvGDIMatrixFmx::Scale(double AScaleX, double AScaleY) {
    FMatrix = QTransform::fromScale(AScaleX, AScaleY) * FMatrix;
}

void TQvGDIMatrixFmx::Rotate(double AAngle, double AX, double AY) {
    FMatrix = T::Rotation(AAngle, AX, AY) * FMatrix;
}

void TQvGDIMatrixFmx::SkewX(double AX) {
    FMatrix = T::SkewX(AX) * FMatrix;
}

void TQvGDIMatrixFmx::SkewY(double AY) {
    FMatrix = T::SkewY(AY) * FMatrix;
}

void TQvGDIMatrixFmx::Matrix(double AA, double AB, double AC, double AD, double AE, double AF) {
    FMatrix = QTransform(AA, AB, AC, AD, AE, AF) * FMatrix;
}
