// Clip paths of the PDF back-end.
#include "graphics/pdf/QvGDIPDF.h"

#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void UnbalancedStack() {
    throw std::runtime_error("Unbalanced stack or queue operation");
}

} // namespace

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
