// The bodies the drawing surface and its descriptions have in the base: defaults, factories,
// gradients, the current point, flat-array polygons and the path builder.
#include "graphics/foundation/QvGDIAbstract.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <cmath>

// ---- Descriptions ----------------------------------------------------------------------------

void TQvGDIStrokeAbs::SetStartCap(TQvGDILineCapType ACap) {
    // Raising FExAssigned is what lets ClearLine act later; every setter in this group does it,
    // whatever value is passed, even one equal to the default.
    FStartCap = ACap;
    FExAssigned = true;
}

void TQvGDIStrokeAbs::SetEndCap(TQvGDILineCapType ACap) {
    FEndCap = ACap;
    FExAssigned = true;
}

void TQvGDIStrokeAbs::SetDashCap(TQvGDILineCapType ACap) {
    FDashCap = ACap;
    FExAssigned = true;
}

void TQvGDIStrokeAbs::SetJoin(TQvGDILineJoinType AJoin) {
    FJoin = AJoin;
    FExAssigned = true;
}

void TQvGDIStrokeAbs::SetMiterLimit(double ALimit) {
    FMiterLimit = ALimit;
    FExAssigned = true;
}

void TQvGDIStrokeAbs::AddDashes(std::vector<double> ADashes) {
    // Replaces the whole list instead of appending to it. Unlike SetDashes, it also raises the
    // flag, so ClearLine will drop these dashes.
    FDashes = std::move(ADashes);
    FExAssigned = true;
}

void TQvGDIStrokeAbs::ClearLine() {
    // A stroke whose flag was never raised keeps its initial miter limit of 0, whereas a reset one
    // ends at 1.
    if (!FExAssigned) return;
    FDashes.clear();
    FDashOffset = 0;
    FStartCap = FEndCap = FDashCap = qglctFlat;
    FJoin = qgljtMiter;
    FMiterLimit = 1;
}

void TQvGDIBrushAbs::Assign(const TQvGDIBrushAbs& ABrush) {
    // A target that takes over the style qgbsBitmap still has its own bitmap pointer; a caller
    // wanting the same picture must also call SetBitmap.
    FStyle = ABrush.FStyle;
    FColor = ABrush.FColor;
    FOpacity = ABrush.FOpacity;
}

void TQvGDIFontAbs::SetDefault() {
    FSize = 12;
    // Written directly, not through SetName: the constructor runs this body, and a virtual call
    // there would not reach a back-end's override.
    FName = "Arial";
    FStyle.reset();
    FLetterSpacing = 0;
}

void TQvGDIFontAbs::SetValues(const std::string& AName, double ASize, bool ABold, bool AItalic) {
    // Goes through the virtual SetName so that a back-end's override sees the new name. Letter
    // spacing is left as it was.
    SetName(AName);
    FSize = ASize;
    FStyle.reset();
    FStyle.set(qgfsBold, ABold);
    FStyle.set(qgfsItalic, AItalic);
}

void TQvGDIFontAbs::Assign(const TQvGDIFontAbs& AFont) {
    FSize = AFont.FSize;
    FName = AFont.FName;
    FStyle = AFont.FStyle;
    FLetterSpacing = AFont.FLetterSpacing;
}

TQvGDIGradientStopAbs* TQvGDIGradientAbs::AddStop(uint32_t AColor, double AOpacity,
                                                  double AOffset) {
    // Each stop has its own allocation, so the returned pointer stays valid while later calls grow
    // the vector. The gradient keeps ownership. Note that the initialiser starts with the offset,
    // which is the last parameter.
    FStops.push_back(
        std::make_unique<TQvGDIGradientStopAbs>(TQvGDIGradientStopAbs{AOffset, AColor, AOpacity}));
    return FStops.back().get();
}

TQvGDIGradientStopAbs* TQvGDIGradientAbs::Stops(int AIndex) const {
    if (AIndex < 0 || AIndex >= StopCount()) throw QvGDIException("Argument out of range");
    return FStops[AIndex].get();
}

// ---- TQvGDIAbstract --------------------------------------------------------------------------

TQvGDIAbstract::~TQvGDIAbstract() {
    // The back-end's destructor has already run here. The clip path and matrix pointers are not
    // touched because the back-end owns them.
    FPath.reset();
    FStroke.reset();
    FBrush.reset();
    FGradient.reset();
    FFont.reset();
    FEffects.reset();
}

std::unique_ptr<TQvGDIStrokeAbs> TQvGDIAbstract::MakeStroke() {
    return std::make_unique<TQvGDIStrokeAbs>();
}

std::unique_ptr<TQvGDIBrushAbs> TQvGDIAbstract::MakeBrush() {
    return std::make_unique<TQvGDIBrushAbs>();
}

std::unique_ptr<TQvGDILinearGradientAbs> TQvGDIAbstract::MakeLinearGradient() {
    return std::make_unique<TQvGDILinearGradientAbs>();
}

std::unique_ptr<TQvGDIRadialGradientAbs> TQvGDIAbstract::MakeRadialGradient() {
    return std::make_unique<TQvGDIRadialGradientAbs>();
}

std::unique_ptr<TQvGDIFontAbs> TQvGDIAbstract::MakeFont() {
    return std::make_unique<TQvGDIFontAbs>();
}

void TQvGDIAbstract::DoCreate() {
    // Must run before the surface is used: until then Stroke, Brush and Font return null and the
    // path methods would dereference a null FPath. The gradient stays null until one is added.
    FStroke = MakeStroke();
    FBrush = MakeBrush();
    FFont = MakeFont();
    FPath = std::make_unique<TQvGDIPath>();
    FEffects = std::make_unique<TQvGDIEffects>(true);
    FUseEffects = true;
    FScale = 1;
}

void TQvGDIAbstract::Background(double AWidth, double AHeight) {
    FillRectangle(0, 0, AWidth, AHeight);
}

double TQvGDIAbstract::MaxCharWidth() {
    // An estimate that takes "W" as the widest character; a font may hold wider glyphs.
    return TextWidth(std::string("W"));
}

TQvGDILinearGradientAbs* TQvGDIAbstract::AddLinearGradient() {
    // The old gradient is destroyed first, so pointers obtained to it earlier dangle, and if the
    // factory throws the surface is left without a gradient.
    FGradient.reset();
    auto g = MakeLinearGradient();
    // The typed pointer is taken before the move, since FGradient only knows the base class. The
    // surface remains the owner.
    TQvGDILinearGradientAbs* result = g.get();
    FGradient = std::move(g);
    return result;
}

TQvGDIRadialGradientAbs* TQvGDIAbstract::AddRadialGradient() {
    FGradient.reset();
    auto g = MakeRadialGradient();
    TQvGDIRadialGradientAbs* result = g.get();
    FGradient = std::move(g);
    return result;
}

void TQvGDIAbstract::MoveTo(double AX, double AY) {
    FCurrX = AX;
    FCurrY = AY;
}

void TQvGDIAbstract::LineTo(double AX, double AY) {
    // Draws at once, then advances the point so calls chain: MoveTo(0, 0), LineTo(10, 0),
    // LineTo(10, 5) draws two joined segments. This point is separate from the path builder's.
    Line(FCurrX, FCurrY, AX, AY);
    MoveTo(AX, AY);
}

void TQvGDIAbstract::DrawPolyline(const std::vector<double>& AValues) {
    DrawPolyline(PointsToList(AValues));
}

void TQvGDIAbstract::DrawPolygon(const std::vector<double>& AValues) {
    DrawPolygon(PointsToList(AValues));
}

// ---- Path builder ----------------------------------------------------------------------------

void TQvGDIAbstract::BeginPath() {
    FPath->Clear();
}

void TQvGDIAbstract::PathMoveTo(const std::vector<double>& AValues) {
    FPath->AddCommand(qgpctMoveTo, AValues);
}

void TQvGDIAbstract::PathMoveTo(double AX, double AY) {
    FPath->MoveTo(AX, AY);
}

void TQvGDIAbstract::PathLineTo(const std::vector<double>& AValues) {
    FPath->AddCommand(qgpctLineTo, AValues);
}

void TQvGDIAbstract::PathLineTo(double AX, double AY) {
    FPath->LineTo(AX, AY);
}

void TQvGDIAbstract::PathBezierTo(const std::vector<double>& AValues) {
    FPath->AddCommand(qgpctBezierTo, AValues);
}

void TQvGDIAbstract::PathBezierTo(double AX1, double AY1, double AX2, double AY2, double AX3,
                                  double AY3) {
    FPath->CurveTo(AX1, AY1, AX2, AY2, AX3, AY3);
}

void TQvGDIAbstract::PathQBezierTo(const std::vector<double>& AValues) {
    FPath->AddCommand(qgpctQBezierTo, AValues);
}

void TQvGDIAbstract::PathQBezierTo(double AX1, double AY1, double AX2, double AY2) {
    FPath->QuadraticTo(AX1, AY1, AX2, AY2);
}

void TQvGDIAbstract::PathArcTo(double AX, double AY, double ARadiusX, double ARadiusY,
                               double AStartAngle, double ASweepAngle) {
    auto pointAt = [&](double AAngle, double& x, double& y) {
        // The angle is applied before the radii stretch the circle: radii 10 and 5 at 45 degrees
        // give the offset (7.07, 3.54), which is seen from the centre at about 27 degrees.
        x = AX + ARadiusX * std::cos(DegtoRad(AAngle));
        y = AY + ARadiusY * std::sin(DegtoRad(AAngle));
    };
    double sx, sy;
    pointAt(AStartAngle, sx, sy);
    if (FPath->Count() == 0) {
        FPath->MoveTo(sx, sy);
    } else {
        double cx = 0, cy = 0;
        // A start within 1e-5 of the current point on both axes needs no joining line. After a
        // close the line is added regardless, so the arc never directly follows the close.
        FPath->GetXY(-1, cx, cy);
        if (FPath->Items(FPath->Count() - 1)->Command() == qgpctClose ||
            std::fabs(cx - sx) > 1e-5 || std::fabs(cy - sy) > 1e-5)
            FPath->LineTo(sx, sy);
    }
    // Positive angles turn clockwise on screen, as the SVG sweep flag 1 does. An arc whose end
    // meets its start would vanish in endpoint form: a full turn becomes two halves.
    const int parts = std::fabs(ASweepAngle) >= 360 - 1e-9 ? 2 : 1;
    // Sweeps beyond a full turn are cut to one, keeping their direction: -720 becomes -360, giving
    // two steps of -180, while 90 stays a single step of 90.
    const double step = (parts == 2 ? std::copysign(360.0, ASweepAngle) : ASweepAngle) / parts;
    for (int i = 1; i <= parts; ++i) {
        double ex, ey;
        pointAt(AStartAngle + step * i, ex, ey);
        // Radii, axis rotation, large-arc flag, sweep flag, end point. A sweep of 270 gives flags
        // 1 and 1, and -90 gives 0 and 0; the halves of a full turn are exactly 180, so their
        // large-arc flag is 0.
        const double v[] = {std::fabs(ARadiusX),
                            std::fabs(ARadiusY),
                            0,
                            std::fabs(step) > 180 ? 1.0 : 0.0,
                            step > 0 ? 1.0 : 0.0,
                            ex,
                            ey};
        FPath->AddCommand(qgpctArcTo, v);
    }
}

void TQvGDIAbstract::PathArcTo(const std::vector<double>& AValues) {
    // The count alone decides, so an arc already in the seven-value endpoint form passes through
    // unchanged.
    if (AValues.size() == 6)
        PathArcTo(AValues[0], AValues[1], AValues[2], AValues[3], AValues[4], AValues[5]);
    else
        FPath->AddCommand(qgpctArcTo, AValues);
}

void TQvGDIAbstract::PathClose() {
    FPath->Close();
}
