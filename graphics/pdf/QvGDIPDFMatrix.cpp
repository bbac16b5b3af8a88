// Matrices and clip paths of the PDF back-end.
#include "graphics/pdf/QvGDIPDF.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

[[noreturn]] void UnbalancedStack() {
    throw std::runtime_error("Unbalanced stack or queue operation");
}

double Radians(double ADegrees) {
    return ADegrees * std::numbers::pi / 180;
}

// The operation about the point (AX, AY): translate it to the origin, apply, translate back.
TQvGDIPDFAffine About(TQvGDIPDFAffine AOp, double AX, double AY) {
    AOp.E = AX - (AOp.A * AX + AOp.C * AY);
    AOp.F = AY - (AOp.B * AX + AOp.D * AY);
    return AOp;
}

} // namespace

TQvGDIPDFAffine TQvGDIPDFAffine::After(const TQvGDIPDFAffine& AFirst) const {
    return {A * AFirst.A + C * AFirst.B,     B * AFirst.A + D * AFirst.B,
            A * AFirst.C + C * AFirst.D,     B * AFirst.C + D * AFirst.D,
            A * AFirst.E + C * AFirst.F + E, B * AFirst.E + D * AFirst.F + F};
}

// ---- Matrices --------------------------------------------------------------------------------

void TQvGDIMatrixPDF::Assign(TQvGDIMatrixAbs* AMatrix) {
    if (auto* other = dynamic_cast<TQvGDIMatrixPDF*>(AMatrix)) FMatrix = other->FMatrix;
}

void TQvGDIMatrixPDF::Pop() {
    if (FStack.empty()) UnbalancedStack();
    FMatrix = FStack.back();
    FStack.pop_back();
}

void TQvGDIMatrixPDF::Translate(double AX, double AY) {
    Compose({1, 0, 0, 1, AX, AY});
}

void TQvGDIMatrixPDF::Scale(double AScaleX, double AScaleY) {
    Compose({AScaleX, 0, 0, AScaleY, 0, 0});
}

void TQvGDIMatrixPDF::Rotate(double AAngle, double AX, double AY) {
    double c = std::cos(Radians(AAngle)), s = std::sin(Radians(AAngle));
    Compose(About({c, s, -s, c, 0, 0}, AX, AY));
}

void TQvGDIMatrixPDF::SkewX(double AX) {
    Compose({1, 0, std::tan(Radians(AX)), 1, 0, 0});
}

void TQvGDIMatrixPDF::SkewY(double AY) {
    Compose({1, std::tan(Radians(AY)), 0, 1, 0, 0});
}

void TQvGDIMatrixPDF::Reflect(double AX1, double AY1, double AX2, double AY2) {
    TQvGDIPDFAffine f;
    if (AX1 == AX2) {
        f = {-1, 0, 0, 1, 0, 0};
    } else if (AY1 == AY2) {
        f = {1, 0, 0, -1, 0, 0};
    } else {
        double t = 2 * std::atan((AY2 - AY1) / (AX2 - AX1));
        f = {std::cos(t), std::sin(t), std::sin(t), -std::cos(t), 0, 0};
    }
    Compose(About(f, AX1, AY1));
}

void TQvGDIMatrixPDF::Matrix(double AA, double AB, double AC, double AD, double AE, double AF) {
    Compose({AA, AB, AC, AD, AE, AF});
}

// ---- Clip paths ------------------------------------------------------------------------------

void TQvGDIClipPathPDF::SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) {
    FGDI->DrawingMatrix().Translate(ATransX, ATransY);
    FGDI->DrawingMatrix().Scale(AScaleX, AScaleY);
}

void TQvGDIClipPathPDF::BeginClip() {
    FGDI->SaveState();
    FStack.push_back({FGDI->DrawingMatrix().FMatrix, false, false});
}

void TQvGDIClipPathPDF::AddRect(double AX1, double AY1, double AX2, double AY2) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathRect(std::min(AX1, AX2), std::min(AY1, AY2), std::max(AX1, AX2), std::max(AY1, AY2));
}

void TQvGDIClipPathPDF::AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                                     double ARy) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathRoundRect(AX1, AY1, AX2, AY2, ARx, ARy);
}

void TQvGDIClipPathPDF::AddEllipse(double AX1, double AY1, double AX2, double AY2) {
    if (FStack.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathEllipse(AX1, AY1, AX2, AY2);
}

void TQvGDIClipPathPDF::AddCircle(double AX, double AY, double ARadius) {
    AddEllipse(AX - ARadius, AY - ARadius, AX + ARadius, AY + ARadius);
}

void TQvGDIClipPathPDF::AddPolygon(const TQvGDIPointList& APoints) {
    if (FStack.empty() || APoints.empty()) return;
    FStack.back().HasShape = true;
    FGDI->PathPolygon(APoints, true);
}

void TQvGDIClipPathPDF::AddPath(TQvGDIPath* APath) {
    if (FStack.empty() || !APath) return;
    if (FGDI->PathCommands(*APath)) FStack.back().HasShape = true;
}

// The shapes become the clip; without a shape nothing shows until EndClipGeometry.
void TQvGDIClipPathPDF::EndClipBitmap(bool AAlternateFill) {
    if (FStack.empty()) UnbalancedStack();
    TClip& clip = FStack.back();
    FGDI->DrawingMatrix().FMatrix = clip.Matrix;
    clip.Clipped = true;
    TPdfCanvas& canvas = FGDI->Canvas();
    if (!clip.HasShape) canvas.WriteString("0 0 0 0 re\n");
    AAlternateFill ? canvas.Eoclip() : canvas.Clip();
    canvas.NewPath();
}

void TQvGDIClipPathPDF::EndClipGeometry() {
    if (FStack.empty()) UnbalancedStack();
    TClip clip = FStack.back();
    FStack.pop_back();
    if (!clip.Clipped && clip.HasShape) FGDI->Canvas().NewPath(); // drop the unused shapes
    FGDI->RestoreState();
    FGDI->DrawingMatrix().FMatrix = clip.Matrix;
}
