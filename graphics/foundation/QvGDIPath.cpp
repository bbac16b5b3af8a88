// The path model: commands, SVG path data in and out, exact bounds and the arc's centre form.
#include "graphics/foundation/QvGDIPath.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Number of values of each command kind.
constexpr size_t CValueCount[] = {2, 2, 6, 4, 7, 0};

// Index of the end point's x in a command's values; y follows it. A cubic has 6 values, so its end
// point sits at 4 and 5. Must not be called for a close, whose count of 0 would wrap round as an
// unsigned number.
size_t EndIndex(TQvGDIPathCommandType AKind) {
    return CValueCount[AKind] - 2;
}
// Arc flags are stored as doubles among the other values, so they are tested against a small
// tolerance instead of exact zero.
bool Flag(double v) {
    return std::fabs(v) > 1e-5;
}

// The letter e is left out on purpose of this set: SetAsString cuts the text at each letter
// accepted here, and the exponent of "1e5" must stay inside its number.
bool IsCommandLetter(char c) {
    switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
        return true;
    default:
        return false;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the SVG number at the start of s (sign, digits, fraction, exponent), 0 when none.
size_t SvgNumberLength(std::string_view s) {
    // Digits before and after the point are counted together, so ".5" and "5." are both numbers
    // while a lone "-" or "." is not. A second point ends the number: "1.5.5" gives 3 here and
    // ".5" is read next.
    size_t i = 0, digits = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // Has to come before the exponent test, otherwise text such as "e5" would pass as a number.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is scanned with its own index and taken over only if it has a digit. For
        // "2e" or "2e+" the length stays 1, and the letter is left for the caller to stumble on.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Reads the arguments of one command as SVG path data: numbers separated by blanks or commas,
// an arc's two flags each a single '0' or '1' (so "0110" reads as two flags and a number). Stops
// at the first text that does not fit; false then, with the numbers read before it kept.
bool ReadPathArgs(char ALetter, std::string_view s, TDynDoubleArray& AValues) {
    // The array belongs to the caller and is reused, so the numbers of the command before must go
    // first.
    AValues.clear();
    const bool arc = ALetter == 'A' || ALetter == 'a';
    size_t i = 0;
    while (true) {
        while (i < s.size() && (static_cast<unsigned char>(s[i]) <= ' ' || s[i] == ','))
            ++i;
        if (i == s.size()) return true;
        // Position within the current set of seven arc values: 0 to 2 are the radii and rotation,
        // 3 and 4 the flags, 5 and 6 the end point. The remainder keeps this right when one letter
        // carries several arcs.
        const size_t k = AValues.size() % 7;
        if (arc && (k == 3 || k == 4)) {
            if (s[i] != '0' && s[i] != '1') return false;
            // Takes exactly one character, so no separator is needed after a flag.
            AValues.push_back(s[i++] - '0');
            continue;
        }
        // Numbers may touch when the next one's sign or point ends the first: "10-20" is read as
        // 10 and then -20.
        const size_t n = SvgNumberLength(s.substr(i));
        if (n == 0) return false;
        AValues.push_back(XmlStrToFloatDef(s.substr(i, n), 0.0));
        i += n;
    }
}
} // namespace

// ---- TQvGDIPathCmd ---------------------------------------------------------------------------

TQvGDIPathCmd::TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind)
    : FOwner(AOwner), FCommand(AKind) {}

// Copies the values but does not check their number against the kind; readers such as XY and
// GetBounds test the size themselves. Passing an owner does not add the command to that path,
// which only Append and Insert do.
TQvGDIPathCmd::TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind,
                             std::span<const double> AValues)
    : FOwner(AOwner), FCommand(AKind), FValues(AValues.begin(), AValues.end()) {}

TQvGDIPathCmd::TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind, double AX, double AY)
    : FOwner(AOwner), FCommand(AKind), FValues{AX, AY} {}

// AX and AY become the first two values and AValues follows. For a curve they are therefore the
// first control point, as the end point is in the last two values.
TQvGDIPathCmd::TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind, double AX, double AY,
                             std::span<const double> AValues)
    : FOwner(AOwner), FCommand(AKind), FValues{AX, AY} {
    FValues.insert(FValues.end(), AValues.begin(), AValues.end());
}

// The command starts without values. SetValues cannot fill it, since it accepts only as many
// values as are already there; Assign can.
std::unique_ptr<TQvGDIPathCmd> CreateCommand(TQvGDIPath* APath, TQvGDIPathCommandType AKind) {
    return std::make_unique<TQvGDIPathCmd>(APath, AKind);
}

// Edits to a command reach the path's cached resource and bounds through here, so each setter that
// alters values has to call it.
void TQvGDIPathCmd::Changed() {
    if (FOwner) FOwner->ClearResource();
}

// Takes over kind and values only. Owner and previous link stay, because they describe this
// command's own place in a path.
void TQvGDIPathCmd::Assign(const TQvGDIPathCmd& ACmd) {
    FCommand = ACmd.FCommand;
    FValues = ACmd.FValues;
    Changed();
}

// The copy has no previous command until Append or Insert links it into a list.
std::unique_ptr<TQvGDIPathCmd> TQvGDIPathCmd::Clone(TQvGDIPath* AOwner) const {
    return std::make_unique<TQvGDIPathCmd>(AOwner, FCommand, FValues);
}

// A command built with too few values has no end point to give.
void TQvGDIPathCmd::XY(double& x, double& y) const {
    // Leaves x and y as the caller set them, which is why callers here give them a value first.
    // Close needs its own test: it requires 0 values, so the size test alone would let it through
    // to EndIndex.
    if (FCommand == qgpctClose || FValues.size() < CValueCount[FCommand]) return;
    x = FValues[EndIndex(FCommand)];
    y = FValues[EndIndex(FCommand) + 1];
}

// Gives (0, 0) for a command that is first in its path or not linked into one.
void TQvGDIPathCmd::PrevXY(double& x, double& y) const {
    x = y = 0;
    if (FPrevCmd) FPrevCmd->XY(x, y);
}

double TQvGDIPathCmd::GetX() const {
    double x = 0, y = 0;
    XY(x, y);
    return x;
}

double TQvGDIPathCmd::GetY() const {
    double x = 0, y = 0;
    XY(x, y);
    return y;
}

void TQvGDIPathCmd::SetX(double AX) {
    SetXY(AX, GetY());
}
void TQvGDIPathCmd::SetY(double AY) {
    SetXY(GetX(), AY);
}

// SetX and SetY come through here with the other coordinate read back unchanged. Without an end
// point nothing is written and the caches stay valid.
void TQvGDIPathCmd::SetXY(double AX, double AY) {
    if (FCommand == qgpctClose || FValues.size() < CValueCount[FCommand]) return;
    FValues[EndIndex(FCommand)] = AX;
    FValues[EndIndex(FCommand) + 1] = AY;
    Changed();
}

// Replaces values in place and never changes their number; a span of another size is ignored
// without any callback. A NaN entry means "keep the old value", so {NaN, 5} on a line moves only
// y.
void TQvGDIPathCmd::SetValues(std::span<const double> AValues) {
    if (AValues.size() != FValues.size()) return;
    if (FOwner && FOwner->_OnBeforeChanged) FOwner->_OnBeforeChanged(this);
    for (size_t i = 0; i < AValues.size(); ++i)
        if (!std::isnan(AValues[i])) FValues[i] = AValues[i];
    // The caches are dropped before the after-change callback runs, so a handler that asks for the
    // bounds gets new ones.
    Changed();
    if (FOwner && FOwner->_OnAfterChanged) FOwner->_OnAfterChanged(this);
}

std::string TQvGDIPathCmd::AsString() const {
    // Allocates the upper limit from TextRoom once, writes straight into the string and then cuts
    // it to the length used. WriteText does no bounds checks, so the two must be changed together.
    std::string s(TextRoom(), '\0');
    s.resize(size_t(WriteText(s.data()) - s.data()));
    return s;
}

size_t TQvGDIPathCmd::TextRoom() const {
    // One character for the letter, then a blank and the longest number for each value.
    return 1 + FValues.size() * (1 + rtl::kFloatChars);
}

char* TQvGDIPathCmd::WriteText(char* AOut) const {
    *AOut++ = QvGDIPathCommandTypeId[FCommand][0];
    for (double v : FValues) {
        *AOut++ = ' ';
        AOut = rtl::FloatToChars(AOut, v);
    }
    return AOut;
}

std::string TQvGDIPathCmd::AsCmdString() const {
    return QvGDIPathCommandTypeName[FCommand];
}

// Unlike AsString this gives the kind's name and nicely formatted numbers, with a blank after each
// value, the last included.
std::string TQvGDIPathCmd::AsText() const {
    std::string s = AsCmdString() + ": ";
    for (double v : FValues)
        s += FloatToNiceStr(v) + ' ';
    return s;
}

// Turns the SVG end point form into centre, radii, start angle and signed sweep, both in degrees;
// (x1, y1) is the arc's start. On false the outputs are untouched. Example: from (1, 0) to (0, 1)
// with radii 1, no rotation, large 0 and sweep 1 gives centre (0, 0), start 0 and sweep 90.
bool TQvGDIPathCmd::ConvertArc(double x1, double y1, double& cx, double& cy, double& rx, double& ry,
                               double& AStartAngle, double& ASweepAngle) const {
    if (FCommand != qgpctArcTo || FValues.size() < 7) return false;
    const bool large = Flag(FValues[3]), sweep = Flag(FValues[4]);
    double arx = std::fabs(FValues[0]), ary = std::fabs(FValues[1]);
    const double phi = DegtoRad(FValues[2]);
    const double x2 = FValues[5], y2 = FValues[6];
    // Without radii or extent the arc is no ellipse (SVG draws a line or nothing).
    if (arx == 0 || ary == 0 || (x1 == x2 && y1 == y2)) return false;
    const double cp = std::cos(phi), sp = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes. The example gives (0.5, -0.5).
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const double x1p = cp * dx + sp * dy, y1p = cp * dy - sp * dx;
    const double lambda = x1p * x1p / (arx * arx) + y1p * y1p / (ary * ary);
    // Above 1 the radii are too small to span the two points, so both grow by the same factor
    // until they just do. From (0, 0) to (4, 0) with radii 1, lambda is 4, the radii become 2 and
    // the centre falls on the midpoint (2, 0).
    if (lambda > 1) {
        arx *= std::sqrt(lambda);
        ary *= std::sqrt(lambda);
    }
    const double q = (arx * arx * ary * ary - arx * arx * y1p * y1p - ary * ary * x1p * x1p) /
                     (arx * arx * y1p * y1p + ary * ary * x1p * x1p);
    // After the radii were scaled up q should be 0, but rounding can push it slightly below, where
    // the root would give NaN.
    double k = q >= 0 ? std::sqrt(q) : 0;
    // Two ellipses pass through both points, with centres on opposite sides of the chord; the sign
    // of k picks the one that fits the two flags.
    if (large == sweep) k = -k;
    const double cxp = k * arx * y1p / ary, cyp = -k * ary * x1p / arx;
    // Turns the centre back from the ellipse's axes and moves it from the chord's midpoint to its
    // real place.
    cx = cp * cxp - sp * cyp + (x1 + x2) / 2;
    cy = sp * cxp + cp * cyp + (y1 + y2) / 2;
    // u and v point from the centre to the start and end, scaled so that the ellipse becomes a
    // circle; the angles are taken there.
    const double ux = (x1p - cxp) / arx, uy = (y1p - cyp) / ary;
    const double vx = (-x1p - cxp) / arx, vy = (-y1p - cyp) / ary;
    // The clamp keeps rounding from pushing the argument past 1, where acos gives NaN. acos covers
    // only 0 to 180 degrees, so the sign comes from uy here and from the cross product for the
    // sweep below.
    double start = std::acos(std::clamp(ux / std::sqrt(ux * ux + uy * uy), -1.0, 1.0));
    if (uy < 0) start = -start;
    double ext = std::acos(std::clamp(
        (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy)), -1.0, 1.0));
    if (ux * vy - uy * vx < 0) ext = -ext;
    // The sweep's sign has to follow the flag. With large 1 and sweep 0 the example keeps its
    // centre, but 90 becomes 90 - 360 = -270.
    if (!sweep && ext > 0)
        ext -= 2 * std::numbers::pi;
    else if (sweep && ext < 0)
        ext += 2 * std::numbers::pi;
    rx = arx;
    ry = ary;
    AStartAngle = RadtoDeg(start);
    ASweepAngle = RadtoDeg(ext);
    return true;
}

// ---- TQvGDIPathResource ----------------------------------------------------------------------

bool TQvGDIPathResource::PointAtLength(double, double&, double&, double&, double&) {
    // The base class cannot locate points: it reports false and leaves the outputs alone.
    return false;
}

// A negative FLength means not calculated yet; a stored length of zero or more is returned as it
// is.
double TQvGDIPathResource::Length() {
    if (FLength < 0) CalcLength();
    return FLength;
}

// ---- TQvGDIPath: list upkeep -----------------------------------------------------------------

TQvGDIPath::~TQvGDIPath() = default;

void TQvGDIPath::CheckIndex(int i) const {
    if (i < 0 || i >= Count()) throw QvGDIException("Index out of range");
}

TQvGDIPathCmd* TQvGDIPath::Items(int AIndex) const {
    CheckIndex(AIndex);
    return FCommands[AIndex].get();
}

void TQvGDIPath::SetResource(std::unique_ptr<TQvGDIPathResource> AResource) {
    FResource = std::move(AResource);
}

// Everything derived from the commands is dropped here: the resource object is destroyed and
// GetBounds will calculate anew. Any new code that changes the list or a command's values must end
// up here.
void TQvGDIPath::ClearResource() {
    FResource.reset();
    FBCalced = false;
}

void TQvGDIPath::Clear() {
    FCommands.clear();
    FClosed = false;
    ClearResource();
}

// Takes ownership and returns a plain pointer that stays valid until the command is removed, as
// the list holds pointers and may grow freely. Only the new command needs a link, so Relink is not
// called. ACmd must not be null.
TQvGDIPathCmd* TQvGDIPath::Append(std::unique_ptr<TQvGDIPathCmd> ACmd) {
    ACmd->FOwner = this;
    ACmd->FPrevCmd = FCommands.empty() ? nullptr : FCommands.back().get();
    if (ACmd->FCommand == qgpctClose) FClosed = true;
    FCommands.push_back(std::move(ACmd));
    ClearResource();
    return FCommands.back().get();
}

// An index equal to Count() is allowed and puts the command at the end.
TQvGDIPathCmd* TQvGDIPath::Insert(int i, std::unique_ptr<TQvGDIPathCmd> ACmd) {
    if (i < 0 || i > Count()) throw QvGDIException("Index out of range");
    ACmd->FOwner = this;
    // Fetched before the move, which leaves ACmd empty.
    TQvGDIPathCmd* cmd = ACmd.get();
    FCommands.insert(FCommands.begin() + i, std::move(ACmd));
    Relink();
    ClearResource();
    return cmd;
}

void TQvGDIPath::RemoveAt(int i) {
    FCommands.erase(FCommands.begin() + i);
    Relink();
    ClearResource();
}

// Rebuilds the previous links of the whole list. They are plain pointers, so after a removal the
// next command would otherwise still point at a destroyed one.
void TQvGDIPath::Relink() {
    TQvGDIPathCmd* prev = nullptr;
    for (auto& c : FCommands) {
        c->FPrevCmd = prev;
        prev = c.get();
    }
}

// ---- Appending -------------------------------------------------------------------------------

void TQvGDIPath::MoveTo(double x, double y) {
    Append(std::make_unique<TQvGDIPathCmd>(this, qgpctMoveTo, x, y));
}

void TQvGDIPath::LineTo(double x, double y) {
    Append(std::make_unique<TQvGDIPathCmd>(this, qgpctLineTo, x, y));
}

void TQvGDIPath::CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
    // Values are stored in SVG order, control points first and end point last, as EndIndex
    // expects.
    const double v[] = {x1, y1, x2, y2, x, y};
    AddCommand(qgpctBezierTo, v);
}

void TQvGDIPath::QuadraticTo(double x1, double y1, double x, double y) {
    const double v[] = {x1, y1, x, y};
    AddCommand(qgpctQBezierTo, v);
}

void TQvGDIPath::ArcTo(double x, double y, double ARadius, double ARotation, bool ALargeArc,
                       bool ASweep) {
    const double v[] = {ARadius, ARadius, ARotation, ALargeArc ? 1.0 : 0.0, ASweep ? 1.0 : 0.0,
                        x,       y};
    AddCommand(qgpctArcTo, v);
}

void TQvGDIPath::Close() {
    Append(std::make_unique<TQvGDIPathCmd>(this, qgpctClose));
}

// Stores absolute values as given; the overload taking a letter resolves relative coordinates
// before it comes here.
void TQvGDIPath::AddCommand(TQvGDIPathCommandType AKind, std::span<const double> AValues) {
    Append(std::make_unique<TQvGDIPathCmd>(this, AKind, AValues));
}

// The current point: (0, 0) before the first command, the last end point, or after a close the
// start of the subpath it ends.
void TQvGDIPath::CurrentPoint(double& x, double& y) const {
    x = y = 0;
    if (FCommands.empty()) return;
    const TQvGDIPathCmd& last = *FCommands.back();
    if (last.HasEndPoint()) {
        last.XY(x, y);
        return;
    }
    // FindMoveTo looks only before the index it gets, so this skips the close itself. Without any
    // move the first command's end point serves as the start, as in GetBounds.
    const int m = FindMoveTo(Count() - 1);
    FCommands[m < 0 ? 0 : m]->XY(x, y);
}

// First control point of a smooth curve: the last control point mirrored at the current point. A
// cubic ending at (10, 0) with second control (8, 4) gives (12, -4). If the command before is not
// a curve of the same degree, the current point itself is used.
void TQvGDIPath::ReflectedControl(char ALetter, double& rx, double& ry) const {
    CurrentPoint(rx, ry);
    if (FCommands.empty()) return;
    const TQvGDIPathCmd& last = *FCommands.back();
    const bool cubic = (ALetter == 'S' || ALetter == 's') && last.FCommand == qgpctBezierTo;
    const bool quad = (ALetter == 'T' || ALetter == 't') && last.FCommand == qgpctQBezierTo;
    if (cubic && last.FValues.size() >= 6) {
        rx = 2 * rx - last.FValues[2];
        ry = 2 * ry - last.FValues[3];
    } else if (quad && last.FValues.size() >= 4) {
        rx = 2 * rx - last.FValues[0];
        ry = 2 * ry - last.FValues[1];
    }
}

namespace {
// Values per repetition of a letter. Close and unknown letters give 0, so callers must rule that
// out before dividing by the result.
size_t LetterGroupSize(char ALetter) {
    switch (ALetter) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'T':
    case 't':
        return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v':
        return 1;
    case 'C':
    case 'c':
        return 6;
    case 'S':
    case 's':
    case 'Q':
    case 'q':
        return 4;
    case 'A':
    case 'a':
        return 7;
    default:
        return 0;
    }
}
} // namespace

void TQvGDIPath::AddCommand(char ALetter, std::span<const double> AValues) {
    ClearResource();
    if (ALetter == 'Z' || ALetter == 'z') {
        Close();
        return;
    }
    const size_t n = LetterGroupSize(ALetter);
    // Unknown letters and incomplete sets add nothing. The zero test must come first, as it guards
    // the remainder. No values at all passes, and the loop then does not run.
    if (n == 0 || AValues.size() % n != 0) return;
    // In ASCII the small letters, which mark relative commands, come after the capitals.
    const bool rel = ALetter >= 'a';
    for (size_t g = 0; g < AValues.size(); g += n) {
        const double* a = AValues.data() + g;
        double x0, y0;
        // Read again for each group, so relative groups build on each other: "l 1 0 1 0" from (0,
        // 0) runs to (1, 0) and then (2, 0).
        CurrentPoint(x0, y0);
        const double ox = rel ? x0 : 0, oy = rel ? y0 : 0;
        switch (ALetter) {
        case 'M':
        case 'm':
            MoveTo(ox + a[0], oy + a[1]);
            break;
        case 'L':
        case 'l':
            LineTo(ox + a[0], oy + a[1]);
            break;
        case 'H':
        case 'h':
            // H and V become ordinary lines; the coordinate not given is the current one, for both
            // the absolute and relative form.
            LineTo(ox + a[0], y0);
            break;
        case 'V':
        case 'v':
            LineTo(x0, oy + a[0]);
            break;
        case 'C':
        case 'c':
            CurveTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3], ox + a[4], oy + a[5]);
            break;
        case 'S':
        case 's': {
            double rx, ry;
            // Must run before CurveTo appends, since it looks at the last command in the list. The
            // control point found is stored in the new curve, so a chain of smooth curves keeps
            // reflecting.
            ReflectedControl(ALetter, rx, ry);
            CurveTo(rx, ry, ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
            break;
        }
        case 'Q':
        case 'q':
            QuadraticTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
            break;
        case 'T':
        case 't': {
            double rx, ry;
            ReflectedControl(ALetter, rx, ry);
            QuadraticTo(rx, ry, ox + a[0], oy + a[1]);
            break;
        }
        case 'A':
        case 'a': {
            // Only the end point is shifted by the current point; radii, rotation and flags mean
            // the same in the relative form.
            const double v[] = {a[0], a[1], a[2], a[3], a[4], ox + a[5], oy + a[6]};
            AddCommand(qgpctArcTo, v);
            break;
        }
        }
    }
}

// ---- Path data -------------------------------------------------------------------------------

std::string TQvGDIPath::GetAsString() const {
    std::string s(TextRoom(), '\0');
    s.resize(size_t(WriteText(s.data()) - s.data()));
    return s;
}

size_t TQvGDIPath::TextRoom() const {
    size_t room = 0;
    // The extra character is for the blank that WriteText puts between commands.
    for (const auto& c : FCommands)
        room += 1 + c->TextRoom();
    return room;
}

char* TQvGDIPath::WriteText(char* AOut) const {
    for (size_t i = 0; i < FCommands.size(); ++i) {
        if (i > 0) *AOut++ = ' ';
        AOut = FCommands[i]->WriteText(AOut);
    }
    return AOut;
}

// SVG's error rule: the path keeps everything before the first error (text that is no command or
// number, a bad arc flag, an incomplete set of arguments) and drops the rest.
void TQvGDIPath::SetAsString(std::string_view AText) {
    std::string_view text = rtl::TrimView(AText);
    // The numbers of one command at a time, in a buffer kept between calls (no allocation per
    // path once it has grown); a very long path's buffer is not kept.
    thread_local TDynDoubleArray buffer;
    TDynDoubleArray& numbers = buffer;
    // Its destructor runs on every way out, the early returns included, and gives back the memory
    // of a buffer grown beyond 4096 numbers.
    struct TRelease {
        TDynDoubleArray& Numbers;
        ~TRelease() {
            if (Numbers.capacity() > 4096) TDynDoubleArray().swap(Numbers);
        }
    } release{numbers};
    size_t p = 0;
    while (p < text.size()) {
        const char letter = text[p];
        if (!IsCommandLetter(letter)) return;
        size_t next = p + 1;
        // Other letters stay in the arguments, where ReadPathArgs fails on them and so ends the
        // parse.
        while (next < text.size() && !IsCommandLetter(text[next]))
            ++next;
        const std::string_view args = rtl::TrimView(text.substr(p + 1, next - p - 1));
        if (letter == 'z' || letter == 'Z') {
            Close();
            // A close takes no arguments: it is still added, but text after it ends the parse.
            if (!args.empty()) return;
        } else {
            const bool ok = ReadPathArgs(letter, args, numbers);
            const size_t n = LetterGroupSize(letter);
            // Numbers that form complete sets. "L 1 2 3" gives 3 numbers and whole 2, so the line
            // to (1, 2) is added before the parse stops below. The group size cannot be 0, as
            // close was handled above.
            const size_t whole = numbers.size() / n * n;
            const std::span<const double> values = std::span<const double>(numbers).first(whole);
            if ((letter == 'M' || letter == 'm') && whole > 2) {
                // Further pairs after a move are implicit lines.
                AddCommand(letter, values.first(2));
                // The line letter keeps the move's case, so pairs after "m" stay relative.
                AddCommand(letter == 'M' ? 'L' : 'l', values.subspan(2));
            } else if (whole > 0) {
                AddCommand(letter, values);
            }
            if (!ok || whole == 0 || whole != numbers.size()) return;
        }
        p = next;
    }
}

std::string TQvGDIPath::AsText() const {
    std::string s;
    for (const auto& c : FCommands)
        s += c->AsText() + '\r';
    return s;
}

// ---- Queries ---------------------------------------------------------------------------------

void TQvGDIPath::GetBounds(double& x1, double& y1, double& x2, double& y2) {
    if (!FBCalced) {
        // Starts as an inverted box that any point narrows. A path without a complete command
        // returns it as it is, with x1 greater than x2.
        double bx1 = 2147483647, by1 = 2147483647, bx2 = -2147483647, by2 = -2147483647;
        double cx = 0, cy = 0;  // current point
        double sx = 0, sy = 0;  // start of the current subpath
        bool haveStart = false; // a subpath without a move starts at the first command
        for (const auto& cmd : FCommands) {
            const auto& v = cmd->FValues;
            if (cmd->FCommand == qgpctClose) {
                // A close adds nothing to the box, but what follows it starts from the subpath's
                // start.
                cx = sx;
                cy = sy;
                continue;
            }
            // Incomplete commands neither widen the box nor move the current point.
            if (v.size() < CValueCount[cmd->FCommand]) continue;
            double ax1, ay1, ax2, ay2;
            switch (cmd->FCommand) {
            case qgpctBezierTo:
                // Curves need the current point as their start, so it is updated only after the
                // box is taken. The helpers are used because a curve's extremes can lie between
                // its end points.
                BezierBoundingBox(cx, cy, v[0], v[1], v[2], v[3], v[4], v[5], ax1, ay1, ax2, ay2);
                break;
            case qgpctQBezierTo:
                QubicBoundingBox(cx, cy, v[0], v[1], v[2], v[3], ax1, ay1, ax2, ay2);
                break;
            case qgpctArcTo:
                SvgArcBoundingBox(cx, cy, v[0], v[1], DegtoRad(v[2]), Flag(v[3]), Flag(v[4]), v[5],
                                  v[6], ax1, ay1, ax2, ay2);
                break;
            default:
                ax1 = ax2 = v[0];
                ay1 = ay2 = v[1];
            }
            bx1 = std::min(bx1, ax1);
            by1 = std::min(by1, ay1);
            bx2 = std::max(bx2, ax2);
            by2 = std::max(by2, ay2);
            cmd->XY(cx, cy);
            // A move starts a new subpath; the first complete command does so too if no move came
            // before it.
            if (cmd->FCommand == qgpctMoveTo || !haveStart) {
                sx = cx;
                sy = cy;
                haveStart = true;
            }
        }
        FX1 = bx1;
        FY1 = by1;
        FX2 = bx2;
        FY2 = by2;
        FBCalced = true;
    }
    x1 = FX1;
    y1 = FY1;
    x2 = FX2;
    y2 = FY2;
}

// Adds to AList without clearing it.
void TQvGDIPath::GetPoints(TQvGDIPointList& AList) const {
    for (const auto& c : FCommands)
        if (c->HasEndPoint()) AList.emplace_back(c->GetX(), c->GetY());
}

void TQvGDIPath::GetXY(int i, double& x, double& y) const {
    // Negative indices count from the end: with 5 commands, -1 is command 4. An index still out of
    // range leaves x and y untouched instead of throwing.
    if (i < 0) i += Count();
    if (i >= 0 && i < Count()) FCommands[i]->XY(x, y);
}

// Compares addresses, not contents, so a clone is not found.
int TQvGDIPath::FindCommand(const TQvGDIPathCmd* ACmd) const {
    for (int i = 0; i < Count(); ++i)
        if (FCommands[i].get() == ACmd) return i;
    return -1;
}

int TQvGDIPath::FindMoveTo(int i) const {
    // Searches strictly before i, so a move at i itself is not found; pass Count() to search the
    // whole list.
    for (int j = std::min(i, Count()) - 1; j >= 0; --j)
        if (FCommands[j]->FCommand == qgpctMoveTo) return j;
    return -1;
}

// The point of command i and the one it runs to: a close command runs from its figure's move.
double TQvGDIPath::Mid(int i, double t, double (TQvGDIPathCmd::*AGet)() const) const {
    CheckIndex(i);
    int from = i;
    if (FCommands[i]->FCommand == qgpctClose) from = std::max(FindMoveTo(i), 0);
    // After the last command the path is taken as running back to the first.
    const int to = i + 1 < Count() ? i + 1 : 0;
    const double a = (FCommands[from].get()->*AGet)(), b = (FCommands[to].get()->*AGet)();
    // Straight interpolation between the two end points, also where the command is a curve: from
    // 10 to 30 with t 0.25 gives 15. t is not limited to 0 to 1.
    return a + (b - a) * t;
}

double TQvGDIPath::MidX(int i, double t) const {
    return Mid(i, t, &TQvGDIPathCmd::GetX);
}

double TQvGDIPath::MidY(int i, double t) const {
    return Mid(i, t, &TQvGDIPathCmd::GetY);
}

double TQvGDIPath::MidX(const TQvGDIPathCmd* ACmd, double t) const {
    const int i = FindCommand(ACmd);
    // A command that is not in this path gives 0, whereas the overload taking an index throws for
    // a bad one.
    return i < 0 ? 0 : MidX(i, t);
}

double TQvGDIPath::MidY(const TQvGDIPathCmd* ACmd, double t) const {
    const int i = FindCommand(ACmd);
    return i < 0 ? 0 : MidY(i, t);
}
