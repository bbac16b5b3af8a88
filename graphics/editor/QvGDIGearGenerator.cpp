// The gear generator and the smooth-curve fitter.
#include "graphics/editor/QvGDIGearGenerator.h"

#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One tooth relative to the centre, as (kind, values) commands; the first is a move.
struct TToothCmd {
    // Decides how GenerateGear reads Values: an arc keeps its end point after five shape numbers,
    // while a move or line holds only points.
    TQvGDIPathCommandType Kind;
    std::vector<double> Values; // points as (x, y) pairs; arcs: rx, ry, rotation, flags, x, y
};

// Builds the tooth around the positive x axis, from the root at angle +h over the tip to the root
// at -h. With N = 20 and R = 100 the root radius is 90, the outside radius 110, and the tooth
// spans 9 of the 18 degrees of one pitch.
std::vector<TToothCmd> Tooth(int32_t N, double R, double APressureAngle) {
    const double D = 2 * R, P = N / D, Dr = (N - 2) / P, Do = (N + 2) / P;
    const double p = std::numbers::pi * D / N, rho = 0.75 * p, theta = 180.0 / N;
    const double h = DegtoRad(theta / 2);
    const double qx = Dr / 2 * std::cos(h), qy = Dr / 2 * std::sin(h);
    const double sx = R * std::cos(h), sy = R * std::sin(h);
    const double phi = DegtoRad(APressureAngle);
    // The pressure line starts at S, the flank's point on the pitch circle, and leans towards the
    // tooth's axis by the pressure angle. Where it meets the outside circle, the flank ends.
    const double ex = sx + Do / 2 * std::cos(phi), ey = sy - Do / 2 * std::sin(phi);
    double ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
    const int n = LineCircleIntersection(0, 0, Do / 2, sx, sy, ex, ey, ix1, iy1, ix2, iy2);
    std::vector<TToothCmd> t;
    t.push_back({qgpctMoveTo, {qx, qy}});
    t.push_back({qgpctLineTo, {sx, sy}});
    // Without two intersections the tip is left out, and the two lines after this block cut the
    // tooth off straight across at the pitch circle.
    if (n == 2) {
        // The root further along the pressure line from S.
        const double dx = ex - sx, dy = ey - sy;
        const bool first = (ix1 - sx) * dx + (iy1 - sy) * dy >= (ix2 - sx) * dx + (iy2 - sy) * dy;
        const double tx = first ? ix1 : ix2, ty = first ? iy1 : iy2;
        // Half the chord over the arc radius is the sine of half the arc's angle; min keeps a
        // chord longer than the diameter from giving asin a value above 1.
        const double ratio = std::hypot(tx - sx, ty - sy) / 2 / rho;
        const double alpha = std::asin(std::min(1.0, ratio)) * 180 / std::numbers::pi;
        t.push_back({qgpctArcTo, {rho, rho, alpha, 0, 0, tx, ty}});
        // Negating y mirrors the first flank, so the tooth is symmetric about the x axis.
        t.push_back({qgpctLineTo, {tx, -ty}});
        t.push_back({qgpctArcTo, {rho, rho, alpha, 0, 0, sx, -sy}});
    }
    t.push_back({qgpctLineTo, {sx, -sy}});
    t.push_back({qgpctLineTo, {qx, -qy}});
    return t;
}

} // namespace

// Each copy of the tooth is turned once, straight to its place (the first copy drawn stands
// N - 1 pitches on), so the outline grows in time linear in N.
TQvGDIGroupObject* TQvGDIGearGenerator::GenerateGear(TQvGDIGroupObject* AGroup, double ACX,
                                                     double ACY, int32_t ATeeth, double ARadius,
                                                     bool ARotate, double APressureAngle) {
    // The check runs before anything is added, so a refused call leaves AGroup as it was. Writing
    // it as !(ARadius > 0) also refuses NaN.
    if (ATeeth < 1 || !(ARadius > 0)) throw QvGDIException("A gear needs teeth and a radius");
    TQvGDIGroupObject* group = AGroup->AddGroup();
    TQvGDIPathObject* obj = group->AddPath();
    TQvGDIPath* path = obj->GetPath();
    const std::vector<TToothCmd> tooth = Tooth(ATeeth, ARadius, APressureAngle);
    const double pitch = 360.0 / ATeeth, extra = ARotate ? 180.0 / ATeeth : 0;
    for (int32_t k = 0; k < ATeeth; ++k) {
        // The angle falls from copy to copy, matching the tooth's own run from +h to -h, so the
        // outline goes round one way. Four teeth are placed at 270, 180, 90 and 0 degrees.
        const double a = DegtoRad((ATeeth - 1 - k) * pitch + extra);
        const double sn = std::sin(a), cs = std::cos(a);
        for (size_t i = 0; i < tooth.size(); ++i) {
            std::vector<double> v = tooth[i].Values;
            // The first five values of an arc are radii, rotation and flags, not coordinates; only
            // its end point at 5 and 6 may be turned and shifted.
            const size_t first = tooth[i].Kind == qgpctArcTo ? 5 : 0;
            for (size_t j = first; j + 1 < v.size(); j += 2) {
                const double x = v[j], y = v[j + 1];
                v[j] = ACX + cs * x - sn * y;
                v[j + 1] = ACY + sn * x + cs * y;
            }
            TQvGDIPathCommandType kind = tooth[i].Kind;
            if (kind == qgpctMoveTo && k > 0) kind = qgpctLineTo; // the figure goes on
            path->AddCommand(kind, v);
        }
    }
    path->Close();
    obj->Fill()->Color()->SetValue(0xFF000000);
    obj->Stroke()->Color()->SetValue(0x0000FF);
    group->AddStrokeCircle(ACX, ACY, ARadius, 0xFF0000);
    return group;
}

void TQvGDIGearGenerator::GetCurveControlPoints(const TPoints& K, TPoints& AFirst,
                                                TPoints& ASecond) {
    // n is the number of segments, one less than the knots. The code below relies on n being at
    // least 1.
    const size_t n = K.size() - 1;
    AFirst.assign(n, {0, 0});
    ASecond.assign(n, {0, 0});
    // A single segment is a straight line with its control points at one third and two thirds:
    // knots 0 and 3 give 1 and 2.
    if (n == 1) {
        AFirst[0] = {(2 * K[0].first + K[1].first) / 3, (2 * K[0].second + K[1].second) / 3};
        ASecond[0] = {2 * AFirst[0].first - K[0].first, 2 * AFirst[0].second - K[0].second};
        return;
    }
    // Solves the tridiagonal system for the first control points, one coordinate at a time:
    // diagonal 2, 4, ..., 4, 3.5 with ones beside it. The forward pass eliminates and keeps its
    // factors in tmp, and the backward pass substitutes. The divisor b stays at 2 or more, so no
    // pivoting is needed.
    auto solve = [n](const std::vector<double>& rhs) {
        std::vector<double> x(n), tmp(n);
        double b = 2;
        x[0] = rhs[0] / b;
        for (size_t i = 1; i < n; ++i) {
            tmp[i] = 1 / b;
            b = (i < n - 1 ? 4.0 : 3.5) - tmp[i];
            x[i] = (rhs[i] - x[i - 1]) / b;
        }
        for (size_t i = 1; i < n; ++i)
            x[n - i - 1] -= tmp[n - i] * x[n - i];
        return x;
    };
    // The right-hand sides make slope and curvature continuous at inner knots and curvature zero
    // at both ends. Knots 0, 3, 6 give 6 and 15, which solve to first points 1 and 4; the second
    // points then become 2 and 5.
    std::vector<double> rx(n), ry(n);
    for (size_t i = 1; i + 1 < n; ++i) {
        rx[i] = 4 * K[i].first + 2 * K[i + 1].first;
        ry[i] = 4 * K[i].second + 2 * K[i + 1].second;
    }
    rx[0] = K[0].first + 2 * K[1].first;
    ry[0] = K[0].second + 2 * K[1].second;
    rx[n - 1] = (8 * K[n - 1].first + K[n].first) / 2.0;
    ry[n - 1] = (8 * K[n - 1].second + K[n].second) / 2.0;
    const std::vector<double> x = solve(rx), y = solve(ry);
    for (size_t i = 0; i < n; ++i) {
        AFirst[i] = {float(x[i]), float(y[i])};
        // At an inner knot the second point mirrors the next segment's first point, which keeps
        // the tangent unbroken. The last segment has no successor and takes the midpoint between
        // its first point and the end knot.
        if (i < n - 1)
            ASecond[i] = {float(2 * K[i + 1].first - x[i + 1]),
                          float(2 * K[i + 1].second - y[i + 1])};
        else
            ASecond[i] = {float((K[n].first + x[n - 1]) / 2), float((K[n].second + y[n - 1]) / 2)};
    }
}

namespace {

struct TPolar {
    double R, A; // radius and angle in degrees
};

double Wrap360(double a) {
    // fmod keeps the sign of its argument, so negative angles need the extra turn: -30 becomes
    // 330.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

TPolar ToPolar(double x, double y) {
    const double r = std::hypot(x, y);
    if (r == 0) return {0, 0};
    // asin covers only the right half-plane, so points with negative x are mirrored: (-1, 1) gives
    // 45 and then 135 degrees. The clamp absorbs rounding in y / r.
    double a = std::asin(std::clamp(y / r, -1.0, 1.0)) * 180 / std::numbers::pi;
    if (x < 0) a = 180 - a;
    return {r, Wrap360(a)};
}

// The involute of the base circle of radius ARb at the unwinding angle AQ (degrees).
TPolar Involute(double ARb, double AQ) {
    // len is the arc unwound from the base circle, laid off along the tangent, so the radius is
    // ARb * sqrt(1 + q * q) and grows with q. For ARb = 1 and AQ = 90 the point is (1.571, -1) at
    // radius 1.862.
    const double q = DegtoRad(AQ), len = ARb * std::numbers::pi * 2 * AQ / 360;
    const double x = ARb * std::cos(-q) + len * std::cos(std::numbers::pi / 2 - q);
    const double y = ARb * std::sin(-q) + len * std::sin(std::numbers::pi / 2 - q);
    return ToPolar(x, y);
}

// One flank from the root to the outside circle; APitchAngle receives the angle at the pitch
// circle.
std::vector<TPolar> Flank(int32_t N, double D, double Do, double Dr, double rb,
                          double& APitchAngle) {
    // The root point's angle of 0 is a placeholder that createGear replaces once the pitch angle
    // is known.
    std::vector<TPolar> pts{{Dr / 2, 0}};
    double q = 1, s = 0.1;
    bool reached = false;
    while (q < 100) {
        TPolar p = Involute(rb, q);
        if (p.R < Dr / 2) {
            q += s;
            continue;
        }
        // Steps of 0.1 degrees find the root circle closely; from there on the step is 20 / N, so
        // gears with more teeth get fewer points per flank.
        if (!reached) reached = true, s = 20.0 / N;
        if (p.R > Do / 2) {
            // After an overshoot, q goes back to the last inside value and tries half the step, at
            // most ten times. The point is then stored at exactly the outside radius.
            for (int i = 0; i < 10 && p.R > Do / 2; ++i) {
                q -= s, s /= 2, q += s;
                p = Involute(rb, q);
            }
            pts.push_back({Do / 2, p.A});
            break;
        }
        // Ends up as the angle of the last sample inside the pitch circle, so its accuracy depends
        // on the step.
        if (p.R < D / 2) APitchAngle = p.A;
        pts.push_back(p);
        q += s;
    }
    return pts;
}

} // namespace

void TQvGDIGearGenerator::createGear(TPoints& APoints, int32_t N, double D, double P,
                                     double APressureAngle, bool AInternal) {
    // The larger allowance of 2.3 lies at the root of an external gear and at the outside of an
    // internal one. For N = 20 and P = 10 the external diameters are 2.2 and 1.77, the internal
    // ones 2.23 and 1.8.
    const double k1 = AInternal ? 2.3 : 2, k2 = AInternal ? 2 : 2.3;
    const double Do = (N + k1) / P, Dr = (N - k2) / P,
                 rb = D * std::cos(DegtoRad(APressureAngle)) / 2;
    double pitchAngle = 0;
    std::vector<TPolar> flank = Flank(N, D, Do, Dr, rb, pitchAngle);
    // gamma / 2 is the axis the flank is mirrored about. At the pitch circle the two flanks then
    // stand gamma - 2 * pitchAngle = beta / 2 apart, half a pitch.
    const double beta = 360.0 / N, gamma = beta / 2 + 2 * pitchAngle;
    // Unless clamped to 0, this root point mirrors to (gamma + beta) / 2, which is where the next
    // tooth's root point falls, so neighbours meet there.
    flank[0].A = std::max(0.0, (gamma - beta) / 2);
    // Points past the axis would cross their own mirror image; the root point is kept in any case.
    while (flank.size() > 1 && flank.back().A > gamma / 2)
        flank.pop_back();
    std::vector<TPolar> tooth = flank;
    for (size_t i = flank.size(); i-- > 0;)
        tooth.push_back({flank[i].R, gamma - flank[i].A});
    APoints.clear();
    for (int32_t k = 0; k < N; ++k)
        for (const TPolar& p : tooth) {
            const double a = DegtoRad(Wrap360(p.A + beta * k));
            APoints.emplace_back(float(p.R * std::cos(a) * 400 + 200),
                                 float(-p.R * std::sin(a) * 400 + 200));
        }
}

void TQvGDIGearGenerator::MakeBezier(TQvGDIGroupObject* AGroup, const TPoints& APoints) {
    if (APoints.size() < 16) throw QvGDIException("MakeBezier needs 16 points");
    // The fit runs over three segments, but only its first and last handles are used below. Points
    // 1 and 15 are the ends of the drawn cubic, while 8 and 13 merely influence its handles.
    const TPoints knots{APoints[1], APoints[8], APoints[13], APoints[15]};
    TPoints first, second;
    GetCurveControlPoints(knots, first, second);
    // One cubic replaces three segments, so the end handles are lengthened: a handle from 10 to 12
    // moves to 14.
    auto twice = [](std::pair<float, float> from, std::pair<float, float> to) {
        return std::pair<double, double>{from.first + 2.0 * (to.first - from.first),
                                         from.second + 2.0 * (to.second - from.second)};
    };
    const auto c1 = twice(knots[0], first.front()), c2 = twice(knots[3], second.back());
    TQvGDIPathObject* path = AGroup->AddPath();
    path->GetPath()->MoveTo(knots[0].first, knots[0].second);
    path->GetPath()->CurveTo(c1.first, c1.second, c2.first, c2.second, knots[3].first,
                             knots[3].second);
    path->Fill()->Color()->SetValue(0xFF000000);
    path->Stroke()->Color()->SetValue(0xFF0000);
}

TQvGDIGroupObject* QvGDIGenerateGear(TQvGDIGroupObject* AGroup, int32_t ATeeth, double ARadius,
                                     bool ARotate, double APressureAngle) {
    TQvGDIGearGenerator gen;
    // The generator has no fields, so a temporary one is enough.
    return gen.GenerateGear(AGroup, 0, 0, ATeeth, ARadius, ARotate, APressureAngle);
}
