// Path editing: transforms, copying, single-command edits, fillets and chamfers, morphing.
// None of these fire the path's change events; all leave bounds and resource to be rebuilt.
#include "graphics/foundation/QvGDIPath.h"

#include "graphics/foundation/QvGDIUtils.h"

#include <cmath>

namespace {
// Reshapes a path by rewriting coordinates in place or by inserting and removing commands in its
// list. The transforms hand a per-point formula to TransformPoints, which drops the cached state
// afterwards; single-command edits go through Insert and RemoveAt. For corners, CornerPoints finds
// two cut points, Chamfer or Fillet replaces the corner between them, and AllCorners applies
// either to the whole path. Segments no longer than the tolerance below count as having no length.
constexpr double CEps = 1e-5;
}

// ---- Transforms ------------------------------------------------------------------------------

// Calls AFunc on every coordinate pair; an arc offers only its end point (radii, rotation and
// flags stay as they are).
void TQvGDIPath::TransformPoints(const std::function<void(double&, double&)>& AFunc) {
    for (auto& cmd : FCommands) {
        auto& v = cmd->FValues;
        if (cmd->FCommand == qgpctArcTo) {
            if (v.size() >= 7) AFunc(v[5], v[6]);
            continue;
        }
        for (size_t j = 0; j + 1 < v.size(); j += 2)
            AFunc(v[j], v[j + 1]);
    }
    ClearResource();
}

void TQvGDIPath::Move(double dx, double dy) {
    TransformPoints([&](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

void TQvGDIPath::MoveAbs(double x, double y) {
    if (FCommands.empty() || FCommands[0]->FCommand != qgpctMoveTo) return;
    Move(x - FCommands[0]->GetX(), y - FCommands[0]->GetY());
}

void TQvGDIPath::Scale(double sx, double sy) {
    TransformPoints([&](double& x, double& y) {
        x *= sx;
        y *= sy;
    });
}

void TQvGDIPath::Rotate(double AAngle, double cx, double cy) {
    const double s = std::sin(DegtoRad(AAngle)), c = std::cos(DegtoRad(AAngle));
    TransformPoints([&](double& x, double& y) { RotatePoint(x, y, cx, cy, s, c); });
}

void TQvGDIPath::Mirror(double x1, double y1, double x2, double y2) {
    TransformPoints([&](double& x, double& y) { GeomMirror(x1, y1, x2, y2, x, y, x, y); });
}

void TQvGDIPath::Matrix(const TQvGDIMatrix& M) {
    TransformPoints([&](double& x, double& y) {
        // Both inputs are copied before x is overwritten, since the formula for y needs the old x.
        const float fx = float(x), fy = float(y);
        x = M.m11 * fx + M.m21 * fy + M.m31;
        y = M.m12 * fx + M.m22 * fy + M.m32;
    });
}

void TQvGDIPath::FlipX(double x0) {
    double bx1, by1, bx2, by2;
    GetBounds(bx1, by1, bx2, by2);
    // By default the left and right edges swap: bounds 10 to 30 give base 40, so x 10 becomes 30.
    // With x0 given, the old right edge lands on x0 and the rest extends to its right.
    const double base = x0 == DBL_MAX ? bx1 + bx2 : x0 + bx2;
    TransformPoints([&](double& x, double&) { x = base - x; });
}

void TQvGDIPath::FlipY(double y0) {
    double bx1, by1, bx2, by2;
    GetBounds(bx1, by1, bx2, by2);
    const double base = y0 == DBL_MAX ? by1 + by2 : y0 + by2;
    TransformPoints([&](double&, double& y) { y = base - y; });
}

// ---- Copying ---------------------------------------------------------------------------------

void TQvGDIPath::Assign(const TQvGDIPath& APath) {
    // Clear would destroy the commands about to be copied.
    if (&APath == this) return;
    Clear();
    for (const auto& c : APath.FCommands)
        Append(c->Clone(this));
}

void TQvGDIPath::Append(TQvGDIPath& APath) {
    if (APath.FCommands.empty()) return;
    if (APath.FCommands[0]->FCommand == qgpctMoveTo) {
        // Move and line both hold x, y, so changing the kind is enough; the source's cached state
        // no longer matches it and goes too.
        APath.FCommands[0]->FCommand = qgpctLineTo;
        APath.ClearResource();
    }
    // Copy first: APath may be this path itself.
    std::vector<std::unique_ptr<TQvGDIPathCmd>> copies;
    for (const auto& c : APath.FCommands)
        copies.push_back(c->Clone(this));
    for (auto& c : copies)
        Append(std::move(c));
}

// ---- Single commands -------------------------------------------------------------------------

TQvGDIPathCmd* TQvGDIPath::InsertMoveTo(int i, double x, double y) {
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctMoveTo, x, y));
}

TQvGDIPathCmd* TQvGDIPath::InsertLineTo(int i, double x, double y) {
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctLineTo, x, y));
}

TQvGDIPathCmd* TQvGDIPath::InsertBezierTo(int i, double x, double y) {
    // The control points lie at 16.5 % and 33 % of the straight line from the end of command i - 1
    // to that of the command now at i, so they are computed before the insertion shifts the list.
    // An i of 0 raises, as no command precedes it.
    const double v[] = {
        MidX(i - 1, 0.165), MidY(i - 1, 0.165), MidX(i - 1, 0.33), MidY(i - 1, 0.33), x, y};
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctBezierTo, v));
}

TQvGDIPathCmd* TQvGDIPath::InsertQBezierTo(int i, double x, double y) {
    const double v[] = {MidX(i - 1, 0.25), MidY(i - 1, 0.25), x, y};
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctQBezierTo, v));
}

TQvGDIPathCmd* TQvGDIPath::InsertArcTo(int i, double x, double y, double ARadius, double ARotation,
                                       bool ALargeArc, bool ASweep) {
    const double v[] = {ARadius, ARadius, ARotation, ALargeArc ? 1.0 : 0.0, ASweep ? 1.0 : 0.0,
                        x,       y};
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctArcTo, v));
}

TQvGDIPathCmd* TQvGDIPath::InsertClose(int i) {
    return Insert(i, std::make_unique<TQvGDIPathCmd>(this, qgpctClose));
}

TQvGDIPathCmd* TQvGDIPath::InsertCmd(int i, std::unique_ptr<TQvGDIPathCmd> ACmd) {
    return Insert(i, std::move(ACmd));
}

void TQvGDIPath::DeleteLast() {
    if (!FCommands.empty()) RemoveAt(Count() - 1);
}

int TQvGDIPath::DeleteCommand(TQvGDIPathCmd* ACmd) {
    const int i = FindCommand(ACmd);
    if (i >= 0) RemoveAt(i);
    return i;
}

std::unique_ptr<TQvGDIPathCmd> TQvGDIPath::DetachCommand(TQvGDIPathCmd* ACmd) {
    const int i = FindCommand(ACmd);
    if (i < 0) return nullptr;
    // Taking the pointer out first leaves RemoveAt an empty slot, so the command survives. It
    // loses its predecessor link below, but its owner still names this path.
    std::unique_ptr<TQvGDIPathCmd> cmd = std::move(FCommands[i]);
    RemoveAt(i);
    cmd->FPrevCmd = nullptr;
    return cmd;
}

bool TQvGDIPath::UpdateCmd(TQvGDIPathCmd* ACmd, const TQvGDIPathCmd& ASrc) {
    if (FindCommand(ACmd) < 0) return false;
    ACmd->Assign(ASrc);
    return true;
}

void TQvGDIPath::ChangeLast(TQvGDIPathCommandType AKind) {
    if (FCommands.empty() || FCommands.back()->FCommand == AKind) return;
    // The end point must be saved before the command is deleted. A close command has none and
    // leaves the zeros set here.
    double x = 0, y = 0;
    FCommands.back()->XY(x, y);
    DeleteLast();
    AddCommand(AKind, x, y);
}

void TQvGDIPath::AddCommand(TQvGDIPathCommandType AKind, double x, double y) {
    // The command after the last one is the first, so default control points lean towards the
    // path's start: last end point (40, 0) and first (0, 0) give a quadratic control point of (30,
    // 0). On an empty path L is -1 and the Bezier kinds raise.
    const int L = Count() - 1;
    switch (AKind) {
    case qgpctMoveTo:
    case qgpctLineTo:
        Append(std::make_unique<TQvGDIPathCmd>(this, AKind, x, y));
        break;
    case qgpctBezierTo:
        CurveTo(MidX(L, 0.165), MidY(L, 0.165), MidX(L, 0.33), MidY(L, 0.33), x, y);
        break;
    case qgpctQBezierTo:
        QuadraticTo(MidX(L, 0.25), MidY(L, 0.25), x, y);
        break;
    case qgpctArcTo: {
        const double v[] = {0, 0, 0, 0, 1, x, y};
        AddCommand(qgpctArcTo, v);
        break;
    }
    case qgpctClose:
        Close();
        break;
    }
}

// ---- Corners ---------------------------------------------------------------------------------

// The points A (towards the previous end point P) and B (towards the next end point N) at
// distance d from the corner K at the end of command i; false when there is no corner there or
// either neighbouring segment is too short (or of zero length).
bool TQvGDIPath::CornerPoints(int i, double d, double& ax, double& ay, double& bx,
                              double& by) const {
    // A corner needs a command on both sides; !(d > 0) turns away NaN along with zero and negative
    // distances.
    if (i <= 0 || i >= Count() - 1 || !(d > 0)) return false;
    const auto kind = FCommands[i]->FCommand;
    if ((kind != qgpctMoveTo && kind != qgpctLineTo) || FCommands[i + 1]->FCommand != qgpctLineTo)
        return false;
    const double kx = FCommands[i]->GetX(), ky = FCommands[i]->GetY();
    const double px = FCommands[i - 1]->GetX(), py = FCommands[i - 1]->GetY();
    const double nx = FCommands[i + 1]->GetX(), ny = FCommands[i + 1]->GetY();
    const double lp = std::hypot(px - kx, py - ky), ln = std::hypot(nx - kx, ny - ky);
    if (lp <= CEps || ln <= CEps) return false;
    // The shares of the two segments that the cut uses up. With K (0, 0), P (0, 10), N (20, 0) and
    // d = 5 they are 0.5 and 0.25, so A is (0, 5) and B is (5, 0).
    const double h = d / lp, h2 = d / ln;
    if (h > 1 + CEps || h2 > 1 + CEps) return false;
    ax = kx + h * (px - kx);
    ay = ky + h * (py - ky);
    bx = kx + h2 * (nx - kx);
    by = ky + h2 * (ny - ky);
    return true;
}

bool TQvGDIPath::Chamfer(int i, double ASize) {
    double ax, ay, bx, by;
    if (!CornerPoints(i, ASize, ax, ay, bx, by)) return false;
    FCommands[i]->SetXY(ax, ay);
    InsertLineTo(i + 1, bx, by);
    return true;
}

bool TQvGDIPath::Fillet(int i, double ARadius) {
    double ax, ay, bx, by;
    if (!CornerPoints(i, ARadius, ax, ay, bx, by)) return false;
    const double px = FCommands[i - 1]->GetX(), py = FCommands[i - 1]->GetY();
    const double nx = FCommands[i + 1]->GetX(), ny = FCommands[i + 1]->GetY();
    double nax, nay, nbx, nby;
    if (!VectorNormal(px, py, ax, ay, nax, nay) || !VectorNormal(nx, ny, bx, by, nbx, nby))
        return false;
    // Starting as NaN lets the finite test catch a centre that was never set. Every failure
    // returns before the path is touched.
    double cx = NAN, cy = NAN;
    if (!IntersectingLines(ax, ay, nax, nay, bx, by, nbx, nby, cx, cy) || !std::isfinite(cx) ||
        !std::isfinite(cy))
        return false; // parallel normals: a straight corner
    const double a1 = RadtoDeg(-std::atan2(ay - cy, ax - cx));
    const double a2 = RadtoDeg(-std::atan2(by - cy, bx - cx));
    // The signed turn from A to B, brought into -180 to 180 to take the short way round. With K
    // (0, 0), P (0, 10), N (20, 0) and a distance of 5 the centre is (5, 5), a1 is -180 and a2 is
    // 90; d = -270 becomes 90, and a positive d sets the sweep flag.
    double d = a1 - a2;
    if (d < -180)
        d += 360;
    else if (d > 180)
        d -= 360;
    // ARadius is the distance of A and B from the corner; the arc's own radius follows from the
    // centre and equals it only at a right angle.
    const double r = std::hypot(ax - cx, ay - cy);
    FCommands[i]->SetXY(ax, ay);
    // With equal radii the rotation value does not alter the arc, and the large-arc flag is 0
    // because the turn is at most 180 degrees.
    const double v[] = {r, r, a1, 0, d > 0 ? 1.0 : 0.0, bx, by};
    Insert(i + 1, std::make_unique<TQvGDIPathCmd>(this, qgpctArcTo, v));
    return true;
}

// Applies ACorner to every corner; a closed path is first opened at the midpoint M of its
// closing segment (so its first corner becomes an inner one) and closed again afterwards.
template <typename TCorner> void TQvGDIPath::AllCorners(TCorner ACorner) {
    if (Count() < 3) return;
    const bool wasClosed = FCommands.back()->FCommand == qgpctClose;
    if (wasClosed) {
        const double p0x = FCommands[0]->GetX(), p0y = FCommands[0]->GetY();
        const double pnx = FCommands[Count() - 2]->GetX(), pny = FCommands[Count() - 2]->GetY();
        double mx, my;
        Midpoint(p0x, p0y, pnx, pny, mx, my);
        // A closed triangle P0 P1 P2 becomes a move to M and lines to P0, P1, P2 and M, without
        // the close, so each corner has a neighbour on both sides.
        InsertLineTo(1, p0x, p0y);
        FCommands[0]->SetXY(mx, my);
        InsertLineTo(Count() - 1, mx, my);
        RemoveAt(Count() - 1);
    }
    // A cut corner has gained one command, so a step of two reaches the next original corner. Each
    // cut also shortens the segment shared with the next corner: with sides of 10 and a distance
    // of 6 only 4 remain, and that corner is left as it was.
    for (int i = 1; i < Count() - 1;)
        i += ACorner(i) ? 2 : 1;
    if (wasClosed) {
        // The path now starts where the first corner's cut begins, which makes the line to that
        // point redundant. The final line to M goes too, since the new close draws that stretch.
        FCommands[0]->SetXY(FCommands[1]->GetX(), FCommands[1]->GetY());
        RemoveAt(1);
        RemoveAt(Count() - 1);
        Close();
    }
}

void TQvGDIPath::Fillet(double ARadius) {
    AllCorners([&](int i) { return Fillet(i, ARadius); });
}

void TQvGDIPath::Chamfer(double ASize) {
    AllCorners([&](int i) { return Chamfer(i, ASize); });
}

// ---- Morphing --------------------------------------------------------------------------------

void TQvGDIPath::Animate(const TQvGDIPath& AFrom, const TQvGDIPath& ATo, double t) {
    for (int i = 0; i < Count(); ++i) {
        const TQvGDIPathCmd* from = AFrom.Items(i);
        const TQvGDIPathCmd* to = ATo.Items(i);
        TQvGDIPathCmd& cmd = *FCommands[i];
        // A command whose kind differs from either source keeps its values.
        if (from->FCommand != cmd.FCommand || to->FCommand != cmd.FCommand) continue;
        const size_t n = std::min({cmd.FValues.size(), from->FValues.size(), to->FValues.size()});
        for (size_t j = 0; j < n; ++j)
            cmd.FValues[j] = from->FValues[j] + (to->FValues[j] - from->FValues[j]) * t;
    }
    ClearResource();
}
