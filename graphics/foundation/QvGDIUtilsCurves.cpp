// Second half of the utilities: SVG number lists, exact bounds of Bezier segments and elliptical
// arcs, sorting and small text helpers.
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// One absolute tolerance serves the curve code for quantities of different kinds: polynomial
// coefficients, discriminants, radii and angles in radians. It does not scale with the size of the
// drawing, so changing it moves several case distinctions at once.
constexpr double CEps = 1e-5;
constexpr double CTwoPi = 2 * std::numbers::pi;

bool IsZero(double a) {
    return std::fabs(a) <= CEps;
}

bool IsSign(char c) {
    return c == '-' || c == '+';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsListBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The length of the number at the start of s by the SVG grammar: sign? digits ("." digits)?
// (("e" | "E") sign? digits)?; a second "." or a sign ends it ("7.676.869" is 7.676 and .869).
// 0 when s starts with no number.
size_t ScanNumber(std::string_view s) {
    size_t i = 0, digits = 0;
    if (i < s.size() && IsSign(s[i])) ++i;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    // A point may come without digits on one side, so ".5" and "5." both count in full; the digit
    // total checked afterwards rejects a lone sign or point.
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is tried with a separate index and taken over only once a digit follows. In
        // "2em" the length stays 1, and the "em" is left for the caller to read as the next item.
        size_t k = i + 1;
        if (k < s.size() && IsSign(s[k])) ++k;
        if (k < s.size() && IsDigit(s[k])) {
            while (k < s.size() && IsDigit(s[k]))
                ++k;
            i = k;
        }
    }
    return i;
}
} // namespace

namespace {
// Calls AItem with each item of a number list (a percentage as a part of AReference; an item
// that is no number as 0).
template <class F> void ForEachListNumber(std::string_view AText, double AReference, F&& AItem) {
    size_t i = 0;
    const size_t n = AText.size();
    while (i < n) {
        // Runs of separators are skipped one by one, so "1,,2" gives two items here, unlike
        // StrToFloatArray, which gives three.
        if (IsListBlank(AText[i]) || AText[i] == ',') {
            ++i;
            continue;
        }
        size_t len = ScanNumber(AText.substr(i));
        // The current character is no separator at this point, so the skipping loop consumes at
        // least one character and the outer loop cannot stall.
        if (len == 0) {
            // Not a number: the item up to the next separator counts as 0.
            while (i < n && !IsListBlank(AText[i]) && AText[i] != ',')
                ++i;
            AItem(0.0);
            continue;
        }
        double v = XmlStrToFloatDef(AText.substr(i, len), 0.0);
        // Scanning resumes right behind the number without requiring a separator, which is what
        // splits "10-5" into 10 and -5.
        i += len;
        // The percent sign has to follow the number directly. "50%" with a reference of 200 gives
        // 50 / 100 * 200 = 100.
        if (i < n && AText[i] == '%') {
            v = v / 100 * AReference;
            ++i;
        }
        AItem(v);
    }
}
} // namespace

void SvgStrToFloatArray(std::string_view AText, TDynDoubleArray& AValues, double AReference) {
    // Earlier contents are dropped but the capacity stays, so a caller that reuses one array for
    // many lists saves allocations.
    AValues.clear();
    // Most lists are short (colours, dashes, points of a shape): one allocation, not four.
    if (!AText.empty() && AValues.capacity() < 8) AValues.reserve(8);
    ForEachListNumber(AText, AReference, [&](double AValue) { AValues.push_back(AValue); });
}

size_t SvgStrToFloats(std::string_view AText, std::span<double> AValues, double AReference) {
    size_t count = 0;
    ForEachListNumber(AText, AReference, [&](double AValue) {
        if (count < AValues.size()) AValues[count] = AValue;
        // Counting goes on after the room is full, so a result above AValues.size() tells the
        // caller that items were left out. Slots beyond the count keep their old values.
        ++count;
    });
    return count;
}

TDynDoubleArray StrToFloatArray(std::string_view AText, char ASeparator) {
    TDynDoubleArray result;
    size_t start = 0;
    // The start passes the end after the last part, so "1;2;" gives 1 and 2, while an empty part
    // in the middle still counts: "1;;2" gives 1, 0, 2.
    while (start < AText.size()) {
        size_t p = AText.find(ASeparator, start);
        if (p == std::string_view::npos) p = AText.size();
        result.push_back(XmlStrToFloatDef(AText.substr(start, p - start), 0.0));
        start = p + 1;
    }
    return result;
}

// ---- Curve bounds ----------------------------------------------------------------------------

namespace {
// Parameters 0 < t < 1 where the derivative of a cubic coordinate vanishes.
void CubicExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
    // The derivative is written as a*t*t + b*t + c. Its roots are the only inner places where the
    // coordinate can turn round.
    const double a = -3 * p0 + 9 * p1 - 9 * p2 + 3 * p3;
    const double b = 6 * p0 - 12 * p1 + 6 * p2;
    const double c = 3 * p1 - 3 * p0;
    std::vector<double> cand;
    // A nearly zero a would make the division by 2 * a unstable, so the derivative is then treated
    // as linear. The values 0, 10, 10, 0 give a = 0, b = -60, c = 30 and t = 0.5, where the curve
    // reaches 7.5. If b vanishes as well, no candidate is needed because the ends bound the
    // coordinate.
    if (!IsZero(a)) {
        const double D = b * b - 4 * a * c;
        if (D < 0) {
            // A discriminant just below zero is taken as rounding of a double root; the square
            // root is not used, as it would give NaN.
            if (IsZero(D)) cand.push_back(-b / (2 * a));
        } else {
            cand.push_back((-b + std::sqrt(D)) / (2 * a));
            cand.push_back((-b - std::sqrt(D)) / (2 * a));
        }
    } else if (!IsZero(b)) {
        cand.push_back(-c / b);
    }
    for (double t : cand)
        if (t > 0 && t < 1) ts.push_back(t);
}

double CubicAt(double t, double p0, double p1, double p2, double p3) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}
} // namespace

void BezierBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                       double y3, double& AMinX, double& AMinY, double& AMaxX, double& AMaxY) {
    std::vector<double> ts;
    // Both calls append to the same list. Each parameter is later evaluated in x and y together,
    // which is harmless: the point lies on the curve, so it cannot make the box too large.
    CubicExtremes(x0, x1, x2, x3, ts);
    CubicExtremes(y0, y1, y2, y3, ts);
    // The bounds start inverted so that the first point replaces them. The two end points are
    // added unconditionally, so this also works when there are no inner extremes.
    AMinX = AMinY = 2147483647;
    AMaxX = AMaxY = -2147483647;
    auto widen = [&](double x, double y) {
        AMinX = std::min(AMinX, x);
        AMaxX = std::max(AMaxX, x);
        AMinY = std::min(AMinY, y);
        AMaxY = std::max(AMaxY, y);
    };
    for (double t : ts)
        widen(CubicAt(t, x0, x1, x2, x3), CubicAt(t, y0, y1, y2, y3));
    widen(x0, y0);
    widen(x3, y3);
}

void QubicBoundingBox(double x0, double y0, double x1, double y1, double x2, double y2,
                      double& AMinX, double& AMinY, double& AMaxX, double& AMaxY) {
    AMinX = std::min(x0, x2);
    AMaxX = std::max(x0, x2);
    AMinY = std::min(y0, y2);
    AMaxY = std::max(y0, y2);
    // The curve stays within the hull of its three points, so a control point inside the box of
    // the ends cannot widen that box.
    if (x1 >= AMinX && x1 <= AMaxX && y1 >= AMinY && y1 <= AMaxY) return;
    // A zero denominator means the control value is the midpoint of its end values.
    const double dx = x0 - 2 * x1 + x2, dy = y0 - 2 * y1 + y2;
    // The derivative is zero at t = (x0 - x1) / dx. For 0, 10, 0 that is 10 / 20 = 0.5 and the
    // curve reaches 5. For 0, 2, 10 it is -1/3, which the clamp turns into 0, so the start point
    // is used and the box stays as it is. With a zero denominator, t = 0 has the same effect.
    const double tx = dx == 0 ? 0 : ForkF((x0 - x1) / dx, 0, 1);
    const double ty = dy == 0 ? 0 : ForkF((y0 - y1) / dy, 0, 1);
    const double qx = (1 - tx) * (1 - tx) * x0 + 2 * (1 - tx) * tx * x1 + tx * tx * x2;
    const double qy = (1 - ty) * (1 - ty) * y0 + 2 * (1 - ty) * ty * y1 + ty * ty * y2;
    AMinX = std::min(AMinX, qx);
    AMaxX = std::max(AMaxX, qx);
    AMinY = std::min(AMinY, qy);
    AMaxY = std::max(AMaxY, qy);
}

namespace {
// Angle of a vector in [0, 2 pi), measured as the SVG implementation notes do.
double VectorAngle(double u, double v) {
    const double len = std::sqrt(u * u + v * v);
    if (len == 0) return 0;
    // The arc cosine only covers 0 to pi, so the sign of v selects the half. (0, -1) gives -pi/2 +
    // 2 pi = 3 pi/2. For v = 0 the negative sign still works: (1, 0) ends at 0 through the modulo
    // and (-1, 0) at pi.
    const double s = v > 0 ? 1 : -1;
    // Rounding can push the quotient slightly past 1 in magnitude, where the arc cosine would
    // return NaN; the clamp prevents that.
    return std::fmod(std::acos(std::clamp(u / len, -1.0, 1.0)) * s + CTwoPi, CTwoPi);
}

// The extremes of the full ellipse with the angles at which they lie.
struct TEllipseExtremes {
    double minX, maxX, minY, maxY;
    double aMinX, aMaxX, aMinY, aMaxY;
};

// The extremes of an ellipse whose axes lie along x (half-width AW) and y (half-height AH).
TEllipseExtremes AxisAlignedExtremes(double cx, double cy, double AW, double AH) {
    return {cx - AW,
            cx + AW,
            cy - AH,
            cy + AH,
            VectorAngle(-AW, 0),
            VectorAngle(AW, 0),
            VectorAngle(0, -AH),
            VectorAngle(0, AH)};
}

TEllipseExtremes EllipseExtremes(double cx, double cy, double rx, double ry, double phi) {
    const double pi = std::numbers::pi;
    // Rotations by a multiple of a quarter turn are handled apart because the general formulas
    // divide by tan(phi), which is 0 at phi = 0, and tan(phi) grows without bound near pi/2. At a
    // quarter turn the radii change places.
    if (std::fabs(phi) <= CEps || std::fabs(phi - pi) <= CEps)
        return AxisAlignedExtremes(cx, cy, rx, ry);
    if (std::fabs(phi - pi / 2) <= CEps || std::fabs(phi - 3 * pi / 2) <= CEps)
        return AxisAlignedExtremes(cx, cy, ry, rx);
    TEllipseExtremes e;
    const double cp = std::cos(phi), sp = std::sin(phi);
    auto X = [&](double t) { return cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp; };
    auto Y = [&](double t) { return cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp; };
    const double tp = std::tan(phi);
    // X(t) is stationary where tan(t) = -ry * tan(phi) / rx, which has two solutions half a turn
    // apart. Which one is the minimum depends on the rotation, so values and parameters are
    // swapped together to keep them paired.
    double ta = -std::atan(ry * tp / rx), tb = pi - std::atan(ry * tp / rx);
    e.minX = X(ta);
    e.maxX = X(tb);
    if (e.minX > e.maxX) {
        std::swap(e.minX, e.maxX);
        std::swap(ta, tb);
    }
    // The parameter t is not the geometric angle of the point on a stretched or rotated ellipse.
    // The angle is therefore measured from the centre, so that it can be compared with those of
    // the arc's ends.
    e.aMinX = VectorAngle(e.minX - cx, Y(ta) - cy);
    e.aMaxX = VectorAngle(e.maxX - cx, Y(tb) - cy);
    // Y(t) is stationary where tan(t) = ry / (rx * tan(phi)), again with a second solution half a
    // turn on.
    double tc = std::atan(ry / (rx * tp)), td = tc + pi;
    e.minY = Y(tc);
    e.maxY = Y(td);
    if (e.minY > e.maxY) {
        std::swap(e.minY, e.maxY);
        std::swap(tc, td);
    }
    e.aMinY = VectorAngle(X(tc) - cx, e.minY - cy);
    e.aMaxY = VectorAngle(X(td) - cx, e.maxY - cy);
    return e;
}
} // namespace

void SvgArcBoundingBox(double x1, double y1, double rx, double ry, double APhi, bool ALargeArc,
                       bool ASweep, double x2, double y2, double& AMinX, double& AMinY,
                       double& AMaxX, double& AMaxY) {
    // The box of the two end points is stored first, so it is already the answer when the early
    // return treats the arc as a straight line or a single point.
    AMinX = std::min(x1, x2);
    AMaxX = std::max(x1, x2);
    AMinY = std::min(y1, y2);
    AMaxY = std::max(y1, y2);
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Equal end points have to leave here: they would make both x1p and y1p zero, and with them
    // the denominator of q.
    if (IsZero(rx) || IsZero(ry) || (x1 == x2 && y1 == y2)) return;
    const double cp = std::cos(APhi), sp = std::sin(APhi);
    // Half the chord, turned back by APhi into the ellipse's own axes, where the centre can be
    // solved without the rotation.
    const double x1p = cp * (x1 - x2) / 2 + sp * (y1 - y2) / 2;
    const double y1p = cp * (y1 - y2) / 2 - sp * (x1 - x2) / 2;
    const double q = (rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p) /
                     (rx * rx * y1p * y1p + ry * ry * x1p * x1p);
    double cxp = 0, cyp = 0;
    if (q < 0) { // radii too small: scale them up, the centre is the chord's midpoint
        // The ratio of the radii is kept while they grow just enough to reach both ends. For (0,
        // 0) to (20, 0) with both radii 5, x1p is -10 and q is -0.75, so both radii become 10 and
        // the centre is (10, 0).
        const double k = rx / ry;
        ry = std::sqrt(y1p * y1p + x1p * x1p / (k * k));
        rx = k * ry;
    } else {
        double f = std::sqrt(q);
        // Two ellipses of this size pass through both ends, and the two flags together choose
        // between their centres.
        if (ALargeArc == ASweep) f = -f;
        cxp = f * rx * y1p / ry;
        cyp = -f * ry * x1p / rx;
    }
    const double cx = cp * cxp - sp * cyp + (x1 + x2) / 2;
    const double cy = sp * cxp + cp * cyp + (y1 + y2) / 2;
    const TEllipseExtremes e = EllipseExtremes(cx, cy, rx, ry, APhi);

    double a1 = VectorAngle(x1 - cx, y1 - cy), a2 = VectorAngle(x2 - cx, y2 - cy);
    // After this swap the arc runs from a1 to a2 with growing angle, whichever way it was drawn.
    if (!ASweep) std::swap(a1, a2);
    bool outside = false;
    // The arc crosses angle 0. The ends are put in order and the test is inverted: an arc from 350
    // to 10 degrees becomes everything outside 10 to 350, so 0 lies on it and 180 does not.
    if (a1 > a2) {
        std::swap(a1, a2);
        outside = true;
    }
    auto onArc = [&](double a) {
        const bool within = a >= a1 && a <= a2;
        return outside ? !within : within;
    };
    // An extreme of the full ellipse counts only if the arc passes it; otherwise an end point is
    // the bound. For (0, 0) to (20, 0) with radius 10 and ASweep set, the lowest y at 3 pi/2 is on
    // the arc and the highest at pi/2 is not, so y runs from -10 to 0.
    AMinX = onArc(e.aMinX) ? e.minX : std::min(x1, x2);
    AMaxX = onArc(e.aMaxX) ? e.maxX : std::max(x1, x2);
    AMinY = onArc(e.aMinY) ? e.minY : std::min(y1, y2);
    AMaxY = onArc(e.aMaxY) ? e.maxY : std::max(y1, y2);
}

void ApplyMatrix(const TQvGDIMatrix& M, double& x1, double& y1, double& x2, double& y2) {
    // All four corners are needed, since under rotation or shear any of them may become an
    // extreme. They are copied before the parameters are overwritten.
    const float xs[4] = {float(x1), float(x2), float(x2), float(x1)};
    const float ys[4] = {float(y1), float(y1), float(y2), float(y2)};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = M.m11 * xs[i] + M.m21 * ys[i] + M.m31;
        const float y = M.m12 * xs[i] + M.m22 * ys[i] + M.m32;
        // The first corner sets the bounds, so the initial zeros never enter the box. The result
        // is ordered even if the rectangle came in with its corners reversed.
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    x1 = minX;
    y1 = minY;
    x2 = maxX;
    y2 = maxY;
}

// ---- Sorting ---------------------------------------------------------------------------------

void SortDoubleArray(TDynDoubleArray& AValues) {
    if (AValues.size() >= 2) std::sort(AValues.begin(), AValues.end());
}

void QuickSortDoubleArray(std::span<double> AValues, int ALo, int AHi) {
    // An invalid range leaves the values untouched. ALo is checked first, which ensures that AHi
    // is not negative when it is cast to an unsigned type.
    if (ALo < 0 || AHi < ALo || static_cast<size_t>(AHi) >= AValues.size()) return;
    std::sort(AValues.begin() + ALo, AValues.begin() + AHi + 1);
}

// ---- Text helpers ----------------------------------------------------------------------------

int qvgdi::CPos(std::string_view AChars, std::string_view AText, char& AFound) {
    const size_t p = AText.find_first_of(AChars);
    if (p == std::string_view::npos) return -1;
    // AFound is written only on a hit; without one it keeps the caller's value.
    AFound = AText[p];
    return static_cast<int>(p) + 1;
}

int qvgdi::RCPos(char ch, std::string_view AText) {
    const size_t p = AText.rfind(ch);
    return p == std::string_view::npos ? -1 : static_cast<int>(p) + 1;
}

int qvgdi::CPosExclQuoted(char ch, std::string_view AText) {
    bool quoted = false;
    for (size_t i = 0; i < AText.size(); ++i) {
        // The state changes before the comparison, so an opening quote cannot match while a
        // closing one can. Searching a"b,c",d for a comma gives 7, not 4. An unclosed quote hides
        // the rest of the text.
        if (AText[i] == '"' || AText[i] == '\'') quoted = !quoted;
        if (!quoted && AText[i] == ch) return static_cast<int>(i) + 1;
    }
    return -1;
}

namespace {
// Shared by the splitting functions; p is a 0-based index or npos, unlike the 1-based positions of
// the public searches. The separator itself is dropped: "a=b=c" cut at its first "=" returns "a"
// and leaves "b=c".
std::string SplitAt(size_t p, std::string& AText) {
    if (p == std::string::npos) {
        std::string all = std::move(AText);
        // A moved-from string has an unspecified value, so it is emptied explicitly to keep the
        // promise that nothing remains.
        AText.clear();
        return all;
    }
    std::string head = AText.substr(0, p);
    AText.erase(0, p + 1);
    return head;
}
} // namespace

std::string qvgdi::SplitAtChar(char ch, std::string& AText) {
    return SplitAt(AText.find(ch), AText);
}

std::string qvgdi::SplitAtChar(std::string_view AChars, std::string& AText, char& AFound) {
    const size_t p = AText.find_first_of(AChars);
    // The character has to be read before SplitAt erases it from the text. AFound stays unchanged
    // when none of AChars occurs.
    if (p != std::string::npos) AFound = AText[p];
    return SplitAt(p, AText);
}

std::string qvgdi::SplitAtCharZ(std::string_view AChars, std::string& AText) {
    return SplitAt(AText.find_first_of(AChars), AText);
}

void StripQuotes(std::string& AText) {
    // The length check keeps a lone quote character from serving as both opening and closing
    // quote. Ends that differ are left alone.
    if (AText.size() >= 2 && AText.front() == AText.back() &&
        (AText.front() == '"' || AText.front() == '\''))
        AText = AText.substr(1, AText.size() - 2);
}

std::string MakeIndent(int n) {
    // A negative n gives an empty text; without the test it would convert to a huge unsigned
    // length.
    return std::string(n > 0 ? 2 * n : 0, ' ');
}

int IndexOfArray(std::string_view AText, std::span<const char* const> ANames, int ADefault) {
    for (size_t i = 0; i < ANames.size(); ++i)
        if (AText == ANames[i]) return static_cast<int>(i);
    return ADefault;
}

int IndexOfArray(std::string_view AText, std::span<const std::string> ANames, int ADefault) {
    for (size_t i = 0; i < ANames.size(); ++i)
        if (AText == ANames[i]) return static_cast<int>(i);
    return ADefault;
}
