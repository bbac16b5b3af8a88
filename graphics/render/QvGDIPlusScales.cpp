// The graduations of gauges: ticks and labels along arcs, circles and straight scales, and the
// rolling number column of a scroll scale.
#include "graphics/render/QvGDIPlus.h"

#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Turns degrees into radians: the scales take their angles in degrees, while the cosine and sine
// calls need radians.
constexpr double KDeg = std::numbers::pi / 180;

// Tells whether a graduation is left out, for example because a coarser set of ticks covers it. A
// skip of 5 over ten intervals drops 0, 5 and 10, the start included, and a skip of 1 drops them
// all. Zero means nothing is skipped, and testing it first avoids a division by zero.
bool Skipped(int32_t AIndex, int32_t ASkip) {
    return ASkip != 0 && AIndex % ASkip == 0;
}

// The count of intervals a composite works with: nothing below 1, bounded above so that a
// count from a file cannot make a paint endless.
int32_t Intervals(int32_t AFrequency) {
    // Only the upper bound is applied here. Zero and negative counts pass through, and each caller
    // stops on n <= 0 before it divides by n.
    return std::min(AFrequency, TQVGDIPlus::KMaxScalePositions);
}

// Rounded half to even, as a decimal integer.
std::string Label(double AValue) {
    // Follows the current rounding mode, which by default takes halves to the even neighbour: 2.5
    // becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(AValue);
    if (!std::isfinite(r)) return "0";
    char buf[64];
    // A value such as -0.4 rounds to negative zero, which would print as "-0"; the test replaces
    // it with plain zero.
    std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
    return buf;
}

} // namespace

// Draws n + 1 ticks for n intervals, both ends included: a sweep of 180 degrees in 6 intervals
// gives 7 ticks, 30 degrees apart. Each tick joins the two radii at the same angle.
void TQVGDIPlus::DrawArcTicks(double AX, double AY, double ARadius1, double ARadius2,
                              double AStartAngle, double ASweepAngle, int32_t AFrequency,
                              int32_t ASkipFrequency) {
    const int32_t n = Intervals(AFrequency);
    if (n <= 0) return;
    const double step = ASweepAngle / n;
    for (int32_t i = 0; i <= n; ++i) {
        if (Skipped(i, ASkipFrequency)) continue;
        // The angle is worked out afresh from the index, so rounding errors do not add up along
        // the arc.
        const double a = (AStartAngle + i * step) * KDeg;
        Line(AX + ARadius1 * std::cos(a), AY + ARadius1 * std::sin(a), AX + ARadius2 * std::cos(a),
             AY + ARadius2 * std::sin(a));
    }
}

// Writes rounded values along an arc, rising from AStartValue to AEndValue. The text alignment
// ends up leading in both directions, whatever it was before.
void TQVGDIPlus::DrawArcText(double AX, double AY, double ARadius, double AStartAngle,
                             double ASweepAngle, int32_t AFrequency, int32_t ASkipFrequency,
                             double AStartValue, double AEndValue, double AMargin,
                             TQvGDIAlign AAlign, bool A360ShowLast) {
    const int32_t n = Intervals(AFrequency);
    if (n <= 0) return;
    const double step = ASweepAngle / n, valueStep = (AEndValue - AStartValue) / n;
    double angle = AStartAngle, value = AStartValue;
    SetTextHAlign(qgaCenter);
    SetTextVAlign(qgvaCenter);
    int32_t first = 0;
    // A full turn would put the first and last labels on top of each other, so one of the n + 1 is
    // dropped. For values 0 to 12 in 12 intervals, A360ShowLast gives the labels 1 to 12; without
    // it they are 0 to 11.
    if (std::fabs(ASweepAngle - 360) < 1e-5) { // start and end coincide: one label there
        first = 1;
        if (A360ShowLast) {
            angle += step;
            value += valueStep;
        }
    }
    MatrixDrawing()->Push();
    // Angle and value advance in the loop header, so a skipped label still moves both on.
    for (int32_t i = first; i <= n; ++i, angle += step, value += valueStep) {
        if (Skipped(i, ASkipFrequency)) continue;
        const std::string text = Label(value);
        double tw = 0, th = 0;
        TextSize(text, tw, th);
        const double a = angle * KDeg;
        double px = AX + ARadius * std::cos(a), py = AY + ARadius * std::sin(a);
        // Leading pushes the label away from the centre and trailing pulls it inwards, by a share
        // of the label's own size. A text 20 wide with a margin of 0.5 at angle 0 moves 10 to the
        // right or to the left.
        const double sign = AAlign == qgaLeading ? 1 : AAlign == qgaTrailing ? -1 : 0;
        px += sign * tw * AMargin * std::cos(a);
        py += sign * th * AMargin * std::sin(a);
        TextOut_(px, py, text);
    }
    MatrixDrawing()->Pop();
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}

// Spreads n labels over a full circle, starting one step after AStartAngle. Texts come from AList
// while it lasts and are computed from the values after that. Upright labels are placed by cosine
// and sine, whereas turned ones are drawn straight above or below the centre under a rotated
// matrix.
void TQVGDIPlus::DrawCircleText(double AX, double AY, double ARadius, double AStartAngle,
                                int32_t AFrequency, int32_t ASkipFrequency, double AStartValue,
                                double AEndValue, const std::vector<std::string>& AList,
                                double AMargin, TQvGDIAlign AAlign, TQvGDIRotateText ARotateText) {
    const int32_t n = Intervals(AFrequency);
    if (n <= 0) return;
    const double step = 360.0 / n, valueStep = (AEndValue - AStartValue) / n;
    SetTextHAlign(qgaCenter);
    double m = AMargin;
    if (ARotateText == qgrtNone) {
        SetTextVAlign(qgvaCenter);
    } else {
        const bool leading = AAlign == qgaLeading;
        const bool up = ARotateText == qgrtUp;
        // Picks the text edge that touches the circle, so that leading labels lie outside it and
        // trailing ones inside, whichever way the text is turned.
        SetTextVAlign(up == leading ? qgvaTrailing : qgvaLeading);
        // The sign follows the same rule as the edge. With a margin of 0.5, upward leading text
        // gets m = -5.4 and is drawn at AY - ARadius - 5.4, outside the circle; upward trailing
        // text gets 3.6 and moves inwards.
        m = AMargin * 12 * (up ? (leading ? -0.9 : 0.6) : (leading ? -0.6 : 0.9));
    }
    for (int32_t i = 1; i <= n; ++i) {
        if (Skipped(i, ASkipFrequency)) continue;
        const double angle = AStartAngle + i * step;
        // Entry i - 1 belongs to position i even when positions are skipped, so a skip does not
        // shift the list. Computed values count down from the end: for 0 to 12 in 12 intervals,
        // position 1 shows 11 and position 12 shows 0.
        const std::string text = static_cast<int32_t>(AList.size()) >= i
                                     ? AList[static_cast<size_t>(i - 1)]
                                     : Label(AEndValue - i * valueStep);
        if (ARotateText == qgrtNone) {
            double tw = 0, th = 0;
            TextSize(text, tw, th);
            const double a = angle * KDeg;
            const double sign = AAlign == qgaLeading ? 1 : AAlign == qgaTrailing ? -1 : 0;
            TextOut_(AX + ARadius * std::cos(a) + sign * tw * m * std::cos(a),
                     AY + ARadius * std::sin(a) + sign * th * m * std::sin(a), text);
            continue;
        }
        // Saved and restored around each label, since otherwise the rotations would add up from
        // one label to the next.
        MatrixDrawing()->Push();
        if (ARotateText == qgrtUp) {
            MatrixDrawing()->Rotate(angle - 90, AX, AY);
            TextOut_(AX, AY - ARadius + m, text);
        } else {
            MatrixDrawing()->Rotate(angle + 90, AX, AY);
            TextOut_(AX, AY + ARadius - m, text);
        }
        MatrixDrawing()->Pop();
    }
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}

// The longer side is the direction of the scale, and a square counts as vertical. The ticks span
// the whole shorter side: a width of 100 in 5 intervals puts them 20 apart, both ends included.
void TQVGDIPlus::DrawLineTicks(double AX, double AY, double AWidth, double AHeight,
                               int32_t AFrequency, int32_t ASkipFrequency) {
    const int32_t n = Intervals(AFrequency);
    if (n <= 0) return;
    const bool horizontal = AWidth > AHeight;
    const double step = (horizontal ? AWidth : AHeight) / n;
    for (int32_t i = 0; i <= n; ++i) {
        if (Skipped(i, ASkipFrequency)) continue;
        if (horizontal)
            Line(AX + i * step, AY, AX + i * step, AY + AHeight);
        else
            Line(AX, AY + i * step, AX + AWidth, AY + i * step);
    }
}

void TQVGDIPlus::DrawLineText(double AX, double AY, double AWidth, double AHeight,
                              int32_t AFrequency, int32_t ASkipFrequency, double AStartValue,
                              double AEndValue, TQvGDIAlign AAlign) {
    const bool horizontal = AWidth > AHeight;
    // Leading labels lie before the scale (above, left), so their text ends at the point.
    const double place = AAlign == qgaLeading ? 0 : AAlign == qgaCenter ? 0.5 : 1;
    // The labels are centred along the scale. Across it, alignment and place work together: the
    // anchor lies on the near edge, the middle or the far edge, and the text extends away from the
    // scale unless it is centred.
    if (horizontal) {
        SetTextHAlign(qgaCenter);
        SetTextVAlign(AAlign == qgaLeading  ? qgvaTrailing
                      : AAlign == qgaCenter ? qgvaCenter
                                            : qgvaLeading);
    } else {
        SetTextVAlign(qgvaCenter);
        SetTextHAlign(AAlign == qgaLeading  ? qgaTrailing
                      : AAlign == qgaCenter ? qgaCenter
                                            : qgaLeading);
    }
    const int32_t n = Intervals(AFrequency);
    if (n <= 0) return;
    const double valueStep = (AEndValue - AStartValue) / n;
    for (int32_t i = 0; i <= n; ++i) {
        if (Skipped(i, ASkipFrequency)) continue;
        // Horizontal values grow to the right, while vertical ones start with AEndValue at the
        // top. For 0 to 50 over a height of 100 in 5 intervals, the top label is 50, the one at 20
        // is 40 and the bottom one is 0.
        if (horizontal)
            TextOut_(AX + i * AWidth / n, AY + place * AHeight, Label(AStartValue + i * valueStep));
        else
            TextOut_(AX + place * AWidth, AY + i * AHeight / n, Label(AEndValue - i * valueStep));
    }
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}

// Draws a column of graduations that rolls past the middle of the box, where AValue itself would
// stand. Larger values lie further down when the increment is positive.
void TQVGDIPlus::DrawScrollScale(double AX, double AY, double AWidth, double AHeight, double AValue,
                                 double AValueInc, int32_t ADecimals, bool ASkipNegative) {
    // AValueInc is a divisor below, so values close to zero are refused. A NaN passes the first
    // comparison and is caught by the finite tests.
    if (std::fabs(AValueInc) < 1e-5 || !std::isfinite(AValue) || !std::isfinite(AValueInc)) return;
    const double line = 0.75 * TextWidth("888");
    // A font of no size gives no line spacing: there is nothing to roll (and no end).
    if (!(line > 0) || !std::isfinite(line)) return;
    SetTextVAlign(qgvaCenter);
    SetTextHAlign(qgaTrailing);
    BeginClipRect(AX, AY, AX + AWidth, AY + AHeight);
    // Rounding down keeps f between 0 and 1 for negative values too. For a value of 23, an
    // increment of 10 and a line of 20, n is 2 and f is 0.3: the label 20 stands 6 above the
    // middle and 30 stands 14 below it.
    const double n = std::floor(AValue / AValueInc);
    const double f = (AValue - n * AValueInc) / AValueInc;
    const int decimals = std::clamp(ADecimals, 0, 8);
    const char separator = rtl::TFormatSettings::User().DecimalSeparator;
    // Formats with a fixed number of decimals, then puts in the user's decimal separator, so 1.5
    // with two decimals and a comma reads "1,50".
    auto text = [&](double AW) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, AW);
        std::string s = buf;
        std::replace(s.begin(), s.end(), '.', separator);
        return s;
    };
    // Upwards from the graduation at or below the value, then downwards from the next one.
    double w = n * AValueInc, y = AY + AHeight / 2 - f * line;
    for (int k = 0; k < KMaxScalePositions && y >= AY - line; ++k, y -= line, w -= AValueInc) {
        // With a positive increment the values fall on the way up, so once one is negative the
        // rest of this pass is too and the loop can stop.
        if (ASkipNegative && w < 0) break;
        TextOut_(AX + AWidth, y, text(w));
    }
    w = (n + 1) * AValueInc;
    y = AY + AHeight / 2 + line - f * line;
    // Runs one line beyond the bottom edge so that a label cut by it still shows in part. The
    // count bounds the loop when the lines are tiny compared with the box.
    for (int k = 0; k < KMaxScalePositions && AY + AHeight + line > y;
         ++k, y += line, w += AValueInc)
        TextOut_(AX + AWidth, y, text(w));
    EndClipRect();
    SetTextHAlign(qgaLeading);
    SetTextVAlign(qgvaLeading);
}
