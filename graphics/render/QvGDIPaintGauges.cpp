// The painter's gauges: arc scales (disc, tick levels with labels, arc pointers, needles and
// pointer objects, the turning dial, the centre cap), line scales and scroll scales.
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGroupObject.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/QvGDIPlus.h"

#include <algorithm>
#include <cmath>

namespace {

// Where AValue lies between AStart (0) and AEnd (1); a range of zero puts every value at the
// start.
double Fraction(double AValue, double AStart, double AEnd) {
    // The result is not limited to 0..1, so values outside the range give fractions below 0 or
    // above 1. A descending range works too: 25 between 100 and 0 gives -75 / -100 = 0.75.
    return AEnd == AStart ? 0 : (AValue - AStart) / (AEnd - AStart);
}

// Ticks a finer level leaves out because the level before drew them: its frequency divided by
// the previous one's (none after a level of no frequency).
int32_t SkipOf(TQvGDITicks& ATicks, int AIndex) {
    // With frequencies 10 and then 50, the second level gets 50 / 10 = 5. The division is an
    // integer one, and the test on the previous frequency keeps it from dividing by zero.
    if (AIndex == 0) return 0;
    const int32_t previous = ATicks[AIndex - 1]->Frequency->Value();
    return previous > 0 ? ATicks[AIndex]->Frequency->Value() / previous : 0;
}

} // namespace

// The value a needle shows, or false when "hide" hides it.
bool TQvGDIPaintObjects::PointerValue(const TQvGDIPointer* APointer, double AStart, double AEnd,
                                      double& AValue) const {
    AValue = APointer->Value->GetAsFloat();
    // A scale may run downwards, and std::clamp needs its lower bound first, so the two ends are
    // ordered here.
    const double lo = std::min(AStart, AEnd), hi = std::max(AStart, AEnd);
    switch (APointer->OutOfScale->ValueEnum()) {
    case qgosClamp:
        AValue = std::clamp(AValue, lo, hi);
        return true;
    case qgosHide:
        return AValue >= lo && AValue <= hi;
    default:
        // The value stays as it is, so the pointer may stand beyond either end of the scale.
        return true;
    }
}

// A pointer object may be drawn unless it is the scale, holds it, or is being drawn already
// (scales whose pointers show each other); such a pointer is reported once.
bool TQvGDIPaintObjects::CanDrawPointer(TQvGDIObject* AScale, TQvGDIObject* AObject) {
    // FActiveRefs is the stack of scales whose pointers are being drawn; finding the object there
    // means that drawing it would re-enter a scale that has not finished.
    bool loop = std::find(FActiveRefs.begin(), FActiveRefs.end(), AObject) != FActiveRefs.end();
    // The walk starts at the scale itself and climbs through its groups, since drawing any of
    // these would draw this scale again.
    for (TQvGDIObject* g = AScale; g && !loop; g = g->Group())
        loop = g == AObject;
    if (loop) ReportSkipped(AScale, qpsGaugeLoop, "gauge pointers that show their own scale");
    return !loop;
}

// Painting order decides what covers what: the disc, then arc pointers and ticks under the dial's
// rotation, then needles and objects without it, and the cap last, over the needle roots. The disc
// is filled with the brush that is current on entry, because none is set here before it.
void TQvGDIPaintObjects::DoArcScale(TQvGDIArcScaleObject* AScale) {
    const double cx = GetX(AScale->GetCoordX(0)), cy = GetY(AScale->GetCoordY(0));
    const double r = GetWidth(AScale->R());
    const double start = AScale->StartAngle()->GetAsFloat();
    const double sweep = AScale->SweepAngle()->GetAsFloat();
    FGDI->FillCircle(cx, cy, r);
    TQvGDITicks& ticks = AScale->Ticks();
    TQvGDIPointers& pointers = AScale->Pointers();
    // Without a tick level there is no value range: no pointers, no turning dial.
    const bool ranged = ticks.Count() > 0;
    // The first tick level alone defines the value range for the pointers; the ranges of later
    // levels serve only their own labels.
    const double vs = ranged ? ticks[0]->TextStart->GetAsFloat() : 0;
    const double ve = ranged ? ticks[0]->TextEnd->GetAsFloat() : 0;
    // The angle is relative to the start angle: with a range of 0 to 100 and a sweep of 270, the
    // value 50 gives 135. Needles add the start angle themselves.
    auto angleOf = [&](double AValue) { return sweep * Fraction(AValue, vs, ve); };
    TQvGDIPointer* first = pointers.Count() > 0 ? pointers[0] : nullptr;
    // A first pointer whose object is the scale itself means that the whole dial turns instead of
    // a needle.
    const bool dial = first && first->Object()->Value() == AScale;

    // The scale must be on the stack before DoObject runs for a pointer, or CanDrawPointer could
    // not detect two scales showing each other. No return may come between this and the pop_back
    // below.
    FActiveRefs.push_back(AScale);
    PushMatrix();
    if (dial && ranged) FGDI->MatrixDrawing()->Rotate(angleOf(first->Value->GetAsFloat()), cx, cy);
    for (int i = 0; ranged && i < pointers.Count(); ++i) {
        TQvGDIPointer* p = pointers[i];
        if (!p->Line->GetAsBoolean()) continue;
        DoStroke(AScale, p->Stroke());
        const double w = GetX(p->Stroke()->Width());
        // The arc's radius is the middle of its stroke, so half the width is taken off to keep the
        // outer edge at Length times the radius: 1 * 100 with width 10 gives 95, covering 90 to
        // 100. Value counts as a percentage of the sweep here, not as a position in the tick
        // range: 25 of a sweep of 180 is 45 degrees.
        FGDI->DrawArc(cx, cy, p->Length->GetAsFloat() * r - w / 2, start,
                      p->Value->GetAsFloat() / 100 * sweep);
    }
    for (int i = 0; i < ticks.Count(); ++i)
        DoArcTicks(AScale, *ticks[i], SkipOf(ticks, i), cx, cy, r, start, sweep, dial);
    // The dial's rotation ends here, so the needles below keep their own angles.
    PopMatrix();

    for (int i = 0; ranged && i < pointers.Count(); ++i) {
        TQvGDIPointer* p = pointers[i];
        double v = 0;
        // Line pointers were already drawn as arcs in the first pass.
        if (p->Line->GetAsBoolean() || !PointerValue(p, vs, ve, v)) continue;
        PushMatrix();
        DoStroke(AScale, p->Stroke());
        DoFill(AScale, p->Fill());
        const double a = angleOf(v);
        TQvGDIObject* object = p->Object()->Value();
        // This empty branch must come first; otherwise a scale without a pivot would fall through
        // to the built-in needle.
        if (object == AScale) {
            // The dial turned already.
        } else if (object && object->Pivot() && CanDrawPointer(AScale, object)) {
            // With start 90 and a value angle of 45 the rotation is -45, which carries the object
            // from 180° to 135°, the wanted direction.
            FGDI->MatrixDrawing()->Rotate(start + a - 180, cx, cy); // drawn pointing to 180°
            // The shift puts the object's pivot on the scale's centre, the point the rotation
            // turns about.
            FGDI->MatrixDrawing()->Translate(cx - GetX(object->Pivot()->X()),
                                             cy - GetY(object->Pivot()->Y()));
            DoObject(object, true);
        } else if (!object || !object->Pivot()) {
            // Only a missing object or one without a pivot gets the built-in needle; an object
            // refused by CanDrawPointer leaves nothing drawn.
            FGDI->MatrixDrawing()->Rotate(start + a - (object ? 180 : 0), cx, cy);
            // Widths and length are fractions of the radius. For a radius of 100, values of 0.1,
            // 0.02 and 0.8 give a wedge 10 wide at the centre, 2 wide at the tip and 80 long.
            const double sw = p->StartWidth->GetAsFloat() * r;
            const double ew = p->EndWidth->GetAsFloat() * r;
            const double len = p->Length->GetAsFloat() * r;
            FGDI->DrawPolygon({{cx, cy - sw / 2},
                               {cx + len, cy - ew / 2},
                               {cx + len, cy + ew / 2},
                               {cx, cy + sw / 2},
                               {cx, cy - sw / 2}});
        }
        PopMatrix();
    }
    FActiveRefs.pop_back();

    TQvGDICircleObject* cap = AScale->Center();
    DoStroke(cap, cap->Stroke());
    DoFill(cap, cap->Fill());
    // The cap's centre is an offset from the scale's centre. Its radius is a factor of the scale's
    // R, which is taken unconverted because GetWidth has already been applied to the other factor.
    if (cap->Visible()->GetAsBoolean())
        FGDI->FillCircle(cx + GetX(cap->GetCoordX(0)), cy + GetY(cap->GetCoordY(0)),
                         GetWidth(cap->R()) * AScale->R()->GetAsFloat());
}

// One tick level of an arc scale with its labels.
void TQvGDIPaintObjects::DoArcTicks(TQvGDIArcScaleObject* AScale, TQvGDITick& ATick, int32_t ASkip,
                                    double ACx, double ACy, double AR, double AStart, double ASweep,
                                    bool ADial) {
    DoStroke(AScale, ATick.Stroke());
    const double len = GetWidth(ATick.Length);
    const TQvGDIAlign align = ATick.Align->ValueEnum();
    double r1 = 0, r2 = 0;
    // Leading ticks run inwards from the scale's radius and trailing ones end on it from outside:
    // for radius 100 and length 10, that is 100 to 90 and 110 to 100.
    switch (align) {
    case qgaLeading:
        r1 = AR, r2 = AR - len;
        break;
    case qgaCenter:
        r1 = r2 = AR;
        break;
    case qgaTrailing:
        r1 = AR + len, r2 = AR;
        break;
    }
    const int32_t frequency = ATick.Frequency->Value();
    FGDI->DrawArcTicks(ACx, ACy, r1, r2, AStart, ASweep, frequency, ASkip);
    if (!ATick.GetHasText()) return;
    DoFont(ATick.Font());
    DoFill(AScale, ATick.Fill());
    const TQvGDIAlign textAlign = ATick.TextAlign->ValueEnum();
    // For radius 100 and tick length 10 the labels sit at 100, 95 or 90; any other alignment uses
    // the ticks' first radius.
    const double rt = textAlign == qgaLeading    ? AR
                      : textAlign == qgaCenter   ? AR - len / 2
                      : textAlign == qgaTrailing ? AR - len
                                                 : r1;
    const double margin = GetWidth(ATick.TextMargin);
    const double vs = ATick.TextStart->GetAsFloat(), ve = ATick.TextEnd->GetAsFloat();
    // Only a turning dial with a full positive sweep takes its labels through DrawCircleText,
    // which also receives the item list; a fixed full circle still uses DrawArcText.
    if (ASweep >= 360 && ADial)
        FGDI->DrawCircleText(ACx, ACy, rt, AStart, frequency, ASkip, vs, ve, ATick.List()->Items(),
                             margin, textAlign, ATick.RotateText->ValueEnum());
    else
        FGDI->DrawArcText(ACx, ACy, rt, AStart, ASweep, frequency, ASkip, vs, ve, margin, textAlign,
                          ATick.ShowLast360->GetAsBoolean());
}

void TQvGDIPaintObjects::DoLineScale(TQvGDILineScaleObject* AScale) {
    const double x = GetX(AScale->GetCoordX(0)), y = GetY(AScale->GetCoordY(0));
    const double w = GetWidth(AScale->Width()), h = GetHeight(AScale->Height());
    const double m = AScale->Margins()->GetAsFloat();
    FGDI->FillRectangle(x, y, x + w, y + h);
    // The margin is a fraction of the height, taken off at both ends: height 200 and margin 0.1
    // leave a band of 160 starting 20 below the top.
    const double by = y + m * h, bh = h - 2 * m * h; // the band the values run along
    TQvGDITicks& ticks = AScale->Ticks();
    if (ticks.Count() == 0) return; // no value range: the background only
    TQvGDITick& t0 = *ticks[0];
    const double vs = t0.TextStart->GetAsFloat(), ve = t0.TextEnd->GetAsFloat();
    // Larger values lie higher when the range ascends: 25 in 0 to 100 gives 0.75, which is 120
    // down a band of 160.
    auto place = [&](double AValue) { return 1 - Fraction(AValue, vs, ve); }; // 0 top, 1 bottom
    // The first level's alignment also places the pointers, not just its own ticks.
    const TQvGDIAlign align = t0.Align->ValueEnum();
    TQvGDIPointers& pointers = AScale->Pointers();
    for (int i = 0; i < pointers.Count(); ++i) {
        TQvGDIPointer* p = pointers[i];
        if (!p->Line->GetAsBoolean()) continue;
        const double q = place(p->Value->GetAsFloat());
        DoStroke(AScale, p->Stroke());
        const double sw = p->Stroke()->Width()->GetAsFloat();
        // Half the stroke width keeps the bar inside the scale's edge: width 40 and stroke 8 put
        // its middle at 4, 20 or 36 from the left.
        const double px = align == qgaLeading  ? x + sw / 2
                          : align == qgaCenter ? x + w / 2
                                               : x + w - sw / 2;
        FGDI->Line(px, by + bh, px, by + q * bh);
    }
    for (int i = 0; i < ticks.Count(); ++i)
        DoLineTicks(AScale, *ticks[i], SkipOf(ticks, i), x, by, w, bh);

    // Bars and ticks draw no other objects, so the scale is registered only now; the early return
    // above therefore leaves the stack balanced.
    FActiveRefs.push_back(AScale);
    for (int i = 0; i < pointers.Count(); ++i) {
        TQvGDIPointer* p = pointers[i];
        double v = 0;
        if (p->Line->GetAsBoolean() || !PointerValue(p, vs, ve, v)) continue;
        PushMatrix();
        DoStroke(AScale, p->Stroke());
        DoFill(AScale, p->Fill());
        const double q = place(v);
        TQvGDIObject* object = p->Object()->Value();
        if (object && object->Pivot()) {
            // A refused object draws nothing and does not fall back to the needle. An accepted one
            // has its pivot placed on the scale's right edge at the value's height.
            if (CanDrawPointer(AScale, object)) {
                FGDI->MatrixDrawing()->Translate(x + w - GetX(object->Pivot()->X()),
                                                 by + q * bh - GetY(object->Pivot()->Y()));
                DoObject(object, true);
            }
        } else {
            const double width = GetX(AScale->Width());
            double len = p->Length->GetAsFloat() * width;
            FGDI->MatrixDrawing()->Translate(x + w - len, y + m * bh + q * bh + 1);
            double sw = p->StartWidth->GetAsFloat() * width;
            double ew = p->EndWidth->GetAsFloat() * width;
            if (align == qgaLeading || align == qgaCenter) std::swap(sw, ew);
            // The halving follows the translation, so a centred needle keeps its left end and
            // loses its right half.
            if (align == qgaCenter) len /= 2;
            FGDI->DrawPolygon(
                {{0, -sw / 2}, {len, -ew / 2}, {len, ew / 2}, {0, sw / 2}, {0, -sw / 2}});
        }
        PopMatrix();
    }
    FActiveRefs.pop_back();
}

// One tick level of a line scale with its labels, in the band (AX, AY, AW, AH).
void TQvGDIPaintObjects::DoLineTicks(TQvGDILineScaleObject* AScale, TQvGDITick& ATick,
                                     int32_t ASkip, double AX, double AY, double AW, double AH) {
    const double len = GetWidth(ATick.Length);
    DoStroke(AScale, ATick.Stroke());
    const int32_t frequency = ATick.Frequency->Value();
    const TQvGDIAlign align = ATick.Align->ValueEnum();
    // This is the share of the free space put before the tick: width 40 and length 10 give offsets
    // of 0, 15 or 30.
    const double f = align == qgaLeading ? 0 : align == qgaCenter ? 0.5 : 1;
    const bool horizontal = AScale->GetHorizontal();
    if (horizontal)
        FGDI->DrawLineTicks(AX, AY + f * (AH - len), AW, len, frequency, ASkip);
    else
        FGDI->DrawLineTicks(AX + f * (AW - len), AY, len, AH, frequency, ASkip);
    if (!ATick.GetHasText()) return;
    DoFill(AScale, ATick.Fill());
    DoFont(ATick.Font());
    // The label box starts one margin before the band and grows by margin times font size: margin
    // 2, size 10 and width 40 give a box from -2 that is 60 wide.
    const double tm = GetWidth(ATick.TextMargin);
    const double fs = ATick.Font()->Size()->GetAsFloat();
    const double vs = ATick.TextStart->GetAsFloat(), ve = ATick.TextEnd->GetAsFloat();
    const TQvGDIAlign textAlign = ATick.TextAlign->ValueEnum();
    if (horizontal)
        FGDI->DrawLineText(AX, AY - tm, AW, AH + tm * fs, frequency, ASkip, vs, ve, textAlign);
    else
        FGDI->DrawLineText(AX - tm, AY, AW + tm * fs, AH, frequency, ASkip, vs, ve, textAlign);
}

void TQvGDIPaintObjects::DoScrollScale(TQvGDIScrollScaleObject* AScale) {
    DoFont(AScale->Font());
    DoFill(AScale, AScale->Fill());
    const double x = GetX(AScale->GetCoordX(0)), y = GetY(AScale->GetCoordY(0));
    const double w = GetWidth(AScale->Width()), h = GetHeight(AScale->Height());
    FGDI->FillRectangle(x, y, x + w, y + h);
    // The background must be filled before this point, because from here the brush carries the
    // font's colour for DrawScrollScale.
    FGDI->Brush()->SetStyle(qgbsSolid);
    FGDI->SetBrush(static_cast<uint32_t>(AScale->Font()->Color()->Value()), 1.0);
    FGDI->DrawScrollScale(x, y, w, h, AScale->Value()->GetAsFloat(),
                          AScale->ValueInc()->GetAsFloat(), AScale->Decimals()->Value(), true);
}
