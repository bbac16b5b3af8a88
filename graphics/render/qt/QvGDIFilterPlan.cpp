// The effect chain read into device pixels, and its run on an object's layer.
#include "graphics/render/qt/QvGDIFilterPlan.h"

#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/render/qt/QvGDIBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

using namespace QvGDIFilterOps;

namespace {

// Turns an effect chain into a list of steps with their numbers in device pixels, then runs them
// on the image of one object's layer. The constructor reads each effect's properties with ReadStep
// and links composites to earlier steps by index; Mapped rescales a finished plan to a layer of
// another resolution. Run takes the steps in order, each getting the source or an earlier result,
// and RunStep hands the pixel work to QvGDIFilterOps and QvGDIBlur. A result carries an Area along
// with its image, which limits what later steps keep and serves as the tile for qgetTile.
template <class P> const P* PropOf(const TQvGDIEffect& AEffect, TQvGDIEffectPropType AType) {
    for (int i = 0; i < AEffect.PropCount(); ++i)
        if (const TQvGDIEffectProp* p = AEffect.GetProps(i); p->Type_() == AType)
            if (auto* typed = dynamic_cast<const P*>(p)) return typed;
    return nullptr;
}

double FloatOf(const TQvGDIEffect& AEffect, TQvGDIEffectPropType AType, double ADefault) {
    // A float property wins over an integer one of the same type; the value may still be infinite
    // or NaN, so callers pass it through Finite.
    if (auto* f = PropOf<TQvGDIEffectPropFloat>(AEffect, AType)) return f->Value();
    if (auto* i = PropOf<TQvGDIEffectPropInteger>(AEffect, AType)) return i->Value();
    return ADefault;
}

int IntOf(const TQvGDIEffect& AEffect, TQvGDIEffectPropType AType, int ADefault) {
    if (auto* i = PropOf<TQvGDIEffectPropInteger>(AEffect, AType)) return i->Value();
    if (auto* b = PropOf<TQvGDIEffectPropBoolean>(AEffect, AType)) return b->Value() ? 1 : 0;
    return ADefault;
}

double Finite(double AValue, double ADefault = 0) {
    return std::isfinite(AValue) ? AValue : ADefault;
}

// The length of a unit of user space in device pixels (the mean of both directions).
double ScaleOf(const QTransform& AMatrix) {
    // The root of the area scale, so rotation and mirroring do not matter: scales of 2 and 8 give
    // 4.
    return std::sqrt(std::abs(AMatrix.determinant()));
}

QPointF MapVector(const QTransform& AMatrix, double ADX, double ADY) {
    // Subtracting the mapped origin removes the matrix's translation, which must not change an
    // offset.
    return AMatrix.map(QPointF(Finite(ADX), Finite(ADY))) - AMatrix.map(QPointF(0, 0));
}

bool IsLighting(TQvGDIEffectType AKind) {
    return AKind == qgetDistantDiffuse || AKind == qgetDistantSpecular ||
           AKind == qgetPointDiffuse || AKind == qgetPointSpecular || AKind == qgetSpotDiffuse ||
           AKind == qgetSpotSpecular;
}

// Steps that change each pixel by its own colour alone.
bool IsColour(TQvGDIEffectType AKind) {
    return AKind == qgetGammaTransfer || AKind == qgetColorMatrix || AKind == qgetSaturation ||
           AKind == qgetHueRotation || AKind == qgetLuminanceToAlpha;
}

QRect Local(const QRectF& ARect, const QPoint& AOrigin) {
    // toAlignedRect grows to whole pixels: 2.3 to 5.1 becomes 2 to 6.
    return ARect.translated(-AOrigin).toAlignedRect();
}

} // namespace

TQvGDIFilterPlan::TQvGDIFilterPlan(const TQvGDIEffects& AChain, const QTransform& AMatrix) {
    std::map<const TQvGDIEffect*, int> index;
    for (int i = 0; i < AChain.Count(); ++i) {
        const TQvGDIEffect* effect = AChain.GetItems(i);
        index[effect] = i;
        TStep step;
        step.Kind = effect->Type_();
        step.In1 = i - 1;
        if (auto* comp = dynamic_cast<const TQvGDIEffectComposite*>(effect)) {
            // Only effects already passed, and the composite itself, are in the map. A null or
            // unknown input gives -1, which Run takes as the source image.
            auto find = [&](const TQvGDIEffect* AIn) {
                auto it = AIn ? index.find(AIn) : index.end();
                return it == index.end() ? -1 : it->second;
            };
            step.In1 = find(comp->Input1());
            step.In2 = find(comp->Input2());
        }
        ReadStep(*effect, AMatrix, step);
        FSteps.push_back(step);
    }
}

bool TQvGDIFilterPlan::IsFilter() const {
    return std::any_of(FSteps.begin(), FSteps.end(),
                       [](const TStep& s) { return s.Kind != qgetGammaTransfer; });
}

double TQvGDIFilterPlan::Reach() const {
    // Each step spreads what the steps before it have spread, so the distances add up: a blur of
    // deviation 4 and a shadow of deviation 2 moved by (5, -3) give 12 + 6 + 5 = 23.
    double reach = 0;
    for (const TStep& s : FSteps)
        if (s.Kind == qgetShadow || s.Kind == qgetGaussianBlur)
            reach += 3 * s.Deviation + std::max(std::abs(s.Offset.x()), std::abs(s.Offset.y()));
    return reach;
}

bool TQvGDIFilterPlan::LocalReach(double& AReach) const {
    // AReach is complete only when true is returned; a step that is neither listed nor a colour
    // step, such as a tile or a light, ends the sum early. Distances of parallel branches are
    // added too, so the result can be larger than needed.
    AReach = 0;
    for (const TStep& s : FSteps) {
        switch (s.Kind) {
        case qgetGaussianBlur:
        case qgetShadow:
            AReach += 3 * s.Deviation;
            break;
        case qgetMorphology:
            AReach += std::max(s.RadiusX, s.RadiusY);
            break;
        case qgetFlood:
        case qgetCrop:
        case qgetBitmapSource:
        case qgetComposite:
        case qgetArithmeticComposite:
        case qgetBlend:
            break;
        default:
            if (!IsColour(s.Kind)) return false;
        }
        AReach += std::max(std::abs(s.Offset.x()), std::abs(s.Offset.y()));
    }
    return true;
}

double TQvGDIFilterPlan::Softness() const {
    double softness = 0;
    for (size_t i = 0; i < FSteps.size(); ++i) {
        const TStep& s = FSteps[i];
        // Only an unbranched run of blurs and colour steps has a softness, the largest deviation
        // rather than the sum: 3, then 5, gives 5.
        if (s.In1 != static_cast<int>(i) - 1 || !(s.Kind == qgetGaussianBlur || IsColour(s.Kind)))
            return 0;
        softness = std::max(softness, s.Deviation);
    }
    return softness;
}

void TQvGDIFilterPlan::ReadStep(const TQvGDIEffect& E, const QTransform& M, TStep& S) const {
    const double scale = ScaleOf(M);
    S.Deviation = std::max(0.0, Finite(FloatOf(E, qgeptStandardDeviation, 0))) * scale;
    if (auto* o = PropOf<TQvGDIEffectPropPoint2d>(E, qgeptOffset))
        S.Offset = MapVector(M, o->X(), o->Y());
    if (auto* t = PropOf<TQvGDIEffectPropMatrix3x2>(E, qgeptTransformMatrix3x2);
        t && t->Op() == moTranslate)
        S.Offset += MapVector(M, t->V21(), t->V22()); // a translation keeps dx, dy there
    if (auto* c = PropOf<TQvGDIEffectPropColor>(E, qgeptColor)) {
        S.HasColor = true;
        S.Color = QColor::fromRgba(c->ARGB());
    }
    S.Alpha = std::clamp(Finite(FloatOf(E, qgeptAlphaAmplitude, 1), 1), 0.0, 1.0);
    // A matrix of another size is ignored, and RunStep applies one only when HasMatrix is set.
    if (auto* m = PropOf<TQvGDIEffectPropMatrix>(E, qgeptColorMatrix);
        m && m->Rows() == 4 && m->Columns() == 5) {
        S.HasMatrix = true;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                S.Matrix[r * 5 + c] = Finite(m->GetValues(r, c));
    }
    // Without the property, 0 degrees or a saturation of 1 is used, and both give the identity
    // matrix.
    const TQvGDIEffectPropType valueProp =
        E.Type_() == qgetHueRotation ? qgeptAngle : qgeptSaturation;
    S.HasValue = PropOf<TQvGDIEffectPropFloat>(E, valueProp) != nullptr;
    S.Value = Finite(FloatOf(E, valueProp, E.Type_() == qgetHueRotation ? 0 : 1));
    if (auto* k = PropOf<TQvGDIEffectPropVector>(E, qgeptArithmeticCoefficients))
        S.K = {Finite(k->X1()), Finite(k->Y1()), Finite(k->X2()), Finite(k->Y2())};
    S.Mode = IntOf(E, E.Type_() == qgetBlend ? qgeptBlendMode : qgeptCompositeMode, -1);
    // The lengths of the mapped unit vectors: a quarter turn scaled by 2 has m11 = 0 and m12 = 2,
    // and sx is still 2.
    const double sx = std::hypot(M.m11(), M.m12()), sy = std::hypot(M.m21(), M.m22());
    // The upper limit keeps the conversion to int, and the window length 2r + 1 in the morphology,
    // from overflowing. A radius under half a pixel becomes 0 and skips its direction.
    auto radius = [](double AValue, double AScale) {
        return static_cast<int>(std::lround(std::clamp(Finite(AValue) * AScale, 0.0, 1e5)));
    };
    S.RadiusX = radius(FloatOf(E, qgeptWidth, 0), sx);
    S.RadiusY = radius(FloatOf(E, qgeptHeight, 0), sy);
    S.Dilate = IntOf(E, qgeptMorphologyMode, 0) != 0;
    if (auto* r = PropOf<TQvGDIEffectPropVector>(E, qgeptRect))
        S.Rect = M.mapRect(QRectF(QPointF(Finite(r->X1()), Finite(r->Y1())),
                                  QPointF(Finite(r->X2()), Finite(r->Y2())))
                               .normalized());
    // Must come after the colour was read, because ReadLighting takes it from S.
    if (IsLighting(E.Type_())) ReadLighting(E, M, S);
    if (E.Type_() == qgetBitmapSource) {
        auto rect = [](const TQvGDIEffectPropVector* AProp) {
            return AProp ? QRectF(QPointF(Finite(AProp->X1()), Finite(AProp->Y1())),
                                  QPointF(Finite(AProp->X2()), Finite(AProp->Y2())))
                               .normalized()
                         : QRectF();
        };
        if (auto* b = PropOf<TQvGDIEffectPropBitmap>(E, qgeptBitmap)) S.Bitmap = b->Bitmap();
        // These stay in user units, because RunStep draws the picture through UserToDevice, which
        // turns and skews it along with its clip.
        S.Place = rect(PropOf<TQvGDIEffectPropVector>(E, qgeptInputRect));
        S.Clip = rect(PropOf<TQvGDIEffectPropVector>(E, qgeptRect));
        S.UserToDevice = M;
    }
}

void TQvGDIFilterPlan::ReadLighting(const TQvGDIEffect& E, const QTransform& M, TStep& S) const {
    TLighting& l = S.Lighting;
    const TQvGDIEffectType kind = E.Type_();
    l.Specular =
        kind == qgetDistantSpecular || kind == qgetPointSpecular || kind == qgetSpotSpecular;
    l.SurfaceScale = Finite(FloatOf(E, qgeptSurfaceScale, 1), 1);
    l.Constant = Finite(FloatOf(E, qgeptConstant, 1), 1);
    l.Exponent = Finite(FloatOf(E, qgeptSpecularExponent, 1), 1);
    l.Color = S.HasColor ? S.Color.rgba() : 0xFFFFFFFF;
    TLight& light = l.Light;
    light.Azimuth = Finite(FloatOf(E, qgeptAzimuth, 0));
    light.Elevation = Finite(FloatOf(E, qgeptElevation, 0));
    light.Kind = kind == qgetDistantDiffuse || kind == qgetDistantSpecular ? TLight::Distant
                 : kind == qgetPointDiffuse || kind == qgetPointSpecular   ? TLight::Point
                                                                           : TLight::Spot;
    // Z has no direction in a 2D matrix, so heights use the mean scale.
    const double scale = ScaleOf(M);
    if (auto* p = PropOf<TQvGDIEffectPropPoint3d>(E, qgeptLightPosition)) {
        const QPointF d = M.map(QPointF(Finite(p->X()), Finite(p->Y())));
        light.X = d.x();
        light.Y = d.y();
        light.Z = Finite(p->Z()) * scale;
    }
    if (auto* p = PropOf<TQvGDIEffectPropPoint3d>(E, qgeptPointsAt)) {
        const QPointF d = M.map(QPointF(Finite(p->X()), Finite(p->Y())));
        light.PX = d.x();
        light.PY = d.y();
        light.PZ = Finite(p->Z()) * scale;
    }
    // Tested separately, since without the property ConeAngle keeps its -1, which means no cone; a
    // negative angle that is given counts by its size.
    if (PropOf<TQvGDIEffectPropFloat>(E, qgeptLimitingConeAngle))
        light.ConeAngle = std::abs(Finite(FloatOf(E, qgeptLimitingConeAngle, 90)));
    light.Focus = Finite(FloatOf(E, qgeptFocus, 1), 1);
}

TQvGDIFilterPlan TQvGDIFilterPlan::Mapped(const QTransform& AToLayer) const {
    TQvGDIFilterPlan plan = *this;
    // Only the diagonal is used, so AToLayer has to be a translation with positive scales; a
    // negative product has no real root.
    const double sx = AToLayer.m11(), sy = AToLayer.m22(), scale = std::sqrt(sx * sy);
    for (TStep& s : plan.FSteps) {
        s.Deviation *= scale;
        s.Offset = QPointF(s.Offset.x() * sx, s.Offset.y() * sy);
        s.RadiusX = static_cast<int>(std::lround(s.RadiusX * sx));
        s.RadiusY = static_cast<int>(std::lround(s.RadiusY * sy));
        if (s.Rect.isValid()) s.Rect = AToLayer.mapRect(s.Rect);
        // The left factor applies first: user to device, then device to layer. Place and Clip are
        // in user units and need no change.
        s.UserToDevice = s.UserToDevice * AToLayer;
        TLight& l = s.Lighting.Light;
        const QPointF at = AToLayer.map(QPointF(l.X, l.Y)), to = AToLayer.map(QPointF(l.PX, l.PY));
        l.X = at.x(), l.Y = at.y(), l.PX = to.x(), l.PY = to.y();
        l.Z *= scale, l.PZ *= scale;
        // The alpha slopes by 1/scale more a pixel: the surface keeps its relief.
        s.Lighting.SurfaceScale *= scale;
    }
    return plan;
}

QImage TQvGDIFilterPlan::Run(const QImage& ASource, const QRect& ARegion) const {
    // Images here start at (0, 0), while the plan's positions are in device pixels; RunStep
    // subtracts ARegion's top-left corner from them. ASource has to be of the region's size.
    const QRect full(QPoint(0, 0), ARegion.size());
    TResult source{ASource.convertToFormat(QImage::Format_ARGB32_Premultiplied), full};
    std::vector<TResult> results;
    results.reserve(FSteps.size());
    for (const TStep& step : FSteps) {
        auto input = [&](int AIndex) -> const TResult& {
            return AIndex >= 0 && AIndex < static_cast<int>(results.size()) ? results[AIndex]
                                                                            : source;
        };
        results.push_back(RunStep(step, input(step.In1), input(step.In2), full, ARegion.topLeft()));
    }
    return results.empty() ? source.Image : results.back().Image;
}

TQvGDIFilterPlan::TResult TQvGDIFilterPlan::RunStep(const TStep& S, const TResult& AIn1,
                                                    const TResult& AIn2, const QRect& AFull,
                                                    const QPoint& AOrigin) const {
    // Starts as a copy of the first input, so kinds with no case of their own pass it through,
    // apart from the offset and clip at the end.
    TResult out{AIn1.Image.copy(), AIn1.Area};
    switch (S.Kind) {
    case qgetGaussianBlur:
        QvGDIBlur(out.Image, S.Deviation, S.Deviation);
        break;
    case qgetShadow: { // the input over its blurred, coloured and moved silhouette
        QColor color = S.HasColor ? S.Color : QColor(Qt::black);
        color.setAlphaF(color.alphaF() * S.Alpha);
        QImage shadow = QvGDISilhouette(AIn1.Image, color);
        QvGDIBlur(shadow, S.Deviation, S.Deviation);
        shadow = Shifted(shadow, static_cast<int>(std::lround(S.Offset.x())),
                         static_cast<int>(std::lround(S.Offset.y())));
        out = {Composite(shadow, AIn1.Image, 0), AFull};
        // Leaves early because the offset has already moved the shadow; the common code below
        // would move the object as well.
        return out;
    }
    case qgetFlood:
        out = {Blank(AFull.size()), AFull};
        Flood(out.Image, AFull, S.Color.rgba());
        break;
    case qgetCrop:
        // Only the area is set; ClipTo at the end erases what lies outside it, and later steps
        // inherit the area.
        if (S.Rect.isValid()) out.Area = Local(S.Rect, AOrigin);
        break;
    case qgetBitmapSource: // the picture alone; transparent where it is not
        out = {Blank(AFull.size()), S.Rect.isValid() ? Local(S.Rect, AOrigin) : AFull};
        if (S.Bitmap && !S.Bitmap->Bitmap().isNull() && S.Place.isValid()) {
            const QImage& image = S.Bitmap->Bitmap();
            QPainter p(&out.Image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // User units to device pixels to image pixels. The clip is set after this, so it is
            // read in user units too.
            p.setTransform(S.UserToDevice * QTransform::fromTranslate(-AOrigin.x(), -AOrigin.y()));
            if (S.Clip.isValid()) p.setClipRect(S.Clip);
            p.drawImage(S.Place, image, QRectF(image.rect()));
        }
        break;
    case qgetColorMatrix:
        if (S.HasMatrix) ApplyColorMatrix(out.Image, S.Matrix);
        break;
    case qgetSaturation:
        ApplyColorMatrix(out.Image, SaturateMatrix(S.Value));
        break;
    case qgetHueRotation:
        ApplyColorMatrix(out.Image, HueRotateMatrix(S.Value));
        break;
    case qgetLuminanceToAlpha:
        ApplyColorMatrix(out.Image, LuminanceToAlphaMatrix());
        break;
    case qgetGammaTransfer:
        ScaleAlpha(out.Image, S.Alpha);
        break;
    case qgetMorphology:
        Morphology(out.Image, S.RadiusX, S.RadiusY, S.Dilate);
        break;
    case qgetComposite:
    case qgetArithmeticComposite:
        // The first input is the destination and the second is drawn onto it; a missing mode
        // counts as source over.
        out.Image = S.Kind == qgetArithmeticComposite
                        ? Arithmetic(AIn1.Image, AIn2.Image, S.K)
                        : Composite(AIn1.Image, AIn2.Image, S.Mode < 0 ? 0 : S.Mode);
        out.Area = AIn1.Area.united(AIn2.Area);
        break;
    case qgetBlend:
        out = {Blend(AIn1.Image, AIn2.Image, S.Mode), AIn1.Area.united(AIn2.Area)};
        break;
    case qgetTile: {
        const QRect target = S.Rect.isValid() ? Local(S.Rect, AOrigin) : AFull;
        // The first input's area is the tile, so a crop before this step chooses what is repeated.
        out = {Tile(AIn1.Image, AIn1.Area, target), target};
        break;
    }
    default:
        if (IsLighting(S.Kind)) {
            // A copy is moved, as the plan stays const and can be run again for another region.
            // Distant lights use angles only and are not affected.
            TLighting lighting = S.Lighting;
            TLight& l = lighting.Light;
            l.X -= AOrigin.x();
            l.Y -= AOrigin.y();
            l.PX -= AOrigin.x();
            l.PY -= AOrigin.y();
            out.Image = Lighting(AIn1.Image, lighting);
        }
        break;
    }
    // The shift comes before ClipTo, so moved pixels are cut at the area, which itself does not
    // move.
    if (!S.Offset.isNull())
        out.Image = Shifted(out.Image, static_cast<int>(std::lround(S.Offset.x())),
                            static_cast<int>(std::lround(S.Offset.y())));
    ClipTo(out.Image, out.Area);
    return out;
}
