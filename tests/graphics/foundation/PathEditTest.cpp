// Path editing: transforms, copying, single commands, fillets, chamfers and morphing.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Builds paths from SVG text, edits them in place and compares the text they write back, which
// makes each expectation readable as path data. P creates the path, Rounded gives a text free of
// float noise, and ExpectLinks checks the chain of previous-command pointers that insertions,
// removals and corner edits must repair. Corner edits return false, or leave the path alone, when
// a corner cannot take them; misuse such as a curve without a start point throws.
std::unique_ptr<TQvGDIPath> P(const char* d) {
    auto p = std::make_unique<TQvGDIPath>();
    p->SetAsString(d);
    return p;
}

// Path text with every number rounded to 6 decimals, so tiny float noise does not matter.
std::string Rounded(const TQvGDIPath& p) {
    std::string s;
    for (const auto& c : p.Commands()) {
        if (!s.empty()) s += ' ';
        s += QvGDIPathCommandTypeId[c->Command()];
        // Adding 0.0 turns a negative zero into a plain zero, so the text never reads "-0".
        for (double v : c->Values())
            s += ' ' + XmlFloatToStr(std::round(v * 1e6) / 1e6 + 0.0);
    }
    return s;
}

// Each command must point to the one stored before it, and the first to null. A stale link would
// give the next segment a wrong start point or refer to a freed command.
void ExpectLinks(const TQvGDIPath& p) {
    for (int i = 0; i < p.Count(); ++i)
        EXPECT_EQ(p.Items(i)->FPrevCmd, i ? p.Items(i - 1) : nullptr) << i;
}
} // namespace

TEST(PathTransforms, ArcKeepsRadiiAndFlags) {
    auto p = P("M 0 0 A 10 10 0 0 1 20 0");
    // Of the arc's seven numbers only the last two are a position, so (20, 0) becomes (25, 5) and
    // the rest stays.
    p->Move(5, 5);
    EXPECT_EQ(p->GetAsString(), "M 5 5 A 10 10 0 0 1 25 5");
    p = P("M 0 0 A 10 10 0 0 1 20 0");
    p->Scale(2, 2);
    EXPECT_EQ(p->GetAsString(), "M 0 0 A 10 10 0 0 1 40 0");
    p = P("M 1 0 A 10 10 0 0 1 20 0");
    p->Mirror(0, 0, 0, 10);
    EXPECT_EQ(Rounded(*p), "M -1 0 A 10 10 0 0 1 -20 0");
    p = P("M 10 0 C 10 10 20 10 20 0");
    p->Rotate(90, 0, 0);
    EXPECT_EQ(Rounded(*p), "M 0 10 C -10 10 -10 20 0 20");
    p = P("M 1 2 L 3 4");
    // The left factor applies first: (1, 2) scales to (2, 6) and then shifts to (3, 7).
    p->Matrix(TQvGDIMatrix::Scaling(2, 3) * TQvGDIMatrix::Translation(1, 1));
    EXPECT_EQ(p->GetAsString(), "M 3 7 L 7 13");
}

TEST(PathTransforms, MoveAbsAndFlips) {
    auto p = P("L 5 5");
    // Without a leading move there is no start to place, so nothing happens. With one, the whole
    // path shifts by the same offset: (10, 10) - (1, 1) = (9, 9), which takes (5, 5) to (14, 14).
    p->MoveAbs(10, 10);
    EXPECT_EQ(p->GetAsString(), "L 5 5");
    p = P("M 1 1 L 5 5");
    p->MoveAbs(10, 10);
    EXPECT_EQ(p->GetAsString(), "M 10 10 L 14 14");

    p = P("M 0 0 L 10 0 L 10 5");
    // The path mirrors inside its own bounds, x becoming 0 + 10 - x, so it stays in place.
    p->FlipX();
    EXPECT_EQ(p->GetAsString(), "M 10 0 L 0 0 L 0 5");
    double x1, y1, x2, y2;
    p->GetBounds(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{0, 0, 10, 5}));
    p = P("M 0 0 L 10 0 L 10 5");
    // The argument is the new left edge: x becomes 100 + 10 - x, so 0 goes to 110 and 10 to 100.
    p->FlipX(100);
    EXPECT_EQ(p->GetAsString(), "M 110 0 L 100 0 L 100 5");
    p->GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(x2, 110);
    p = P("M 0 0 L 10 0 L 10 5");
    p->FlipY();
    EXPECT_EQ(p->GetAsString(), "M 0 5 L 10 5 L 10 0");
}

TEST(PathCopy, AssignAndAppend) {
    auto closed = P("M 0 0 L 1 1 Z");
    TQvGDIPath copy;
    copy.SetAsString("M 9 9");
    copy.Assign(*closed);
    EXPECT_EQ(copy.GetAsString(), "M 0 0 L 1 1 Z");
    EXPECT_TRUE(copy.Closed());
    ExpectLinks(copy);
    // Copied commands must belong to the copy, not to the path they came from.
    EXPECT_EQ(copy.Items(0)->Owner(), &copy);

    auto p = P("M 0 0");
    auto q = P("M 5 5 L 6 6");
    // The added path's leading move becomes a line so that the two join up. That happens in the
    // source too, as the check on q shows.
    p->Append(*q);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 5 5 L 6 6");
    EXPECT_EQ(q->GetAsString(), "L 5 5 L 6 6");
    ExpectLinks(*p);
    TQvGDIPath empty;
    p->Append(empty);
    EXPECT_EQ(p->Count(), 3);
    p->Append(*p); // appending itself copies first
    EXPECT_EQ(p->Count(), 6);
}

TEST(PathCommands, InsertDeleteDetach) {
    auto p = P("M 0 0 L 10 0");
    p->InsertBezierTo(1, 5, 0); // control points along the old segment
    EXPECT_EQ(Rounded(*p), "M 0 0 C 1.65 0 3.3 0 5 0 L 10 0");
    // The control point lies a quarter of the way along the segment that was there before, from
    // (0, 0) to (5, 0), hence 1.25 although the new end is 2.
    p->InsertQBezierTo(1, 2, 0);
    EXPECT_EQ(Rounded(*p), "M 0 0 Q 1.25 0 2 0 C 1.65 0 3.3 0 5 0 L 10 0");
    // A curve needs a command before it to start from, so index 0 is refused.
    EXPECT_THROW(p->InsertBezierTo(0, 1, 1), QvGDIException);
    p->InsertArcTo(4, 12, 0, 3, 0, true, false);
    p->InsertClose(5);
    p->InsertMoveTo(0, -1, -1);
    EXPECT_EQ(Rounded(*p),
              "M -1 -1 M 0 0 Q 1.25 0 2 0 C 1.65 0 3.3 0 5 0 L 10 0 A 3 3 0 1 0 12 0 Z");
    EXPECT_FALSE(p->Closed()); // inserting does not set it
    ExpectLinks(*p);

    TQvGDIPathCmd* c = p->Items(3);
    // Detaching hands over ownership without freeing: the same object comes back and can be
    // inserted elsewhere.
    auto detached = p->DetachCommand(c);
    ASSERT_EQ(detached.get(), c);
    EXPECT_EQ(p->FindCommand(c), -1);
    ExpectLinks(*p);
    p->InsertCmd(1, std::move(detached));
    EXPECT_EQ(p->Items(1), c);
    ExpectLinks(*p);
    EXPECT_EQ(p->DeleteCommand(c), 1);
    // The pointer is dangling by now, so the search may compare addresses only and must not read
    // through it.
    EXPECT_EQ(p->DeleteCommand(c), -1); // freed and gone
    EXPECT_EQ(p->DetachCommand(nullptr), nullptr);
    p->DeleteLast();
    EXPECT_EQ(p->Items(-1 + p->Count())->Command(), qgpctArcTo);
    TQvGDIPath empty;
    empty.DeleteLast();

    TQvGDIPathCmd src(nullptr, qgpctLineTo, 7, 8);
    EXPECT_TRUE(p->UpdateCmd(p->Items(0), src));
    EXPECT_EQ(p->Items(0)->AsString(), "L 7 8");
    // The target has to be a command of this path; src belongs to none.
    EXPECT_FALSE(p->UpdateCmd(&src, src));
}

TEST(PathCommands, ChangeLastAndAddByKind) {
    auto p = P("M 0 0 L 10 0");
    // A command that already has the wanted kind is left untouched.
    p->ChangeLast(qgpctLineTo);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 10 0");
    p->ChangeLast(qgpctArcTo);
    EXPECT_EQ(p->GetAsString(), "M 0 0 A 0 0 0 0 1 10 0");
    p->ChangeLast(qgpctBezierTo); // from the move towards the first command (the move itself)
    EXPECT_EQ(Rounded(*p), "M 0 0 C 0 0 0 0 10 0");
    p->AddCommand(qgpctQBezierTo, 20, 0); // fraction 0.25 from (10, 0) back to (0, 0)
    EXPECT_EQ(Rounded(*p), "M 0 0 C 0 0 0 0 10 0 Q 7.5 0 20 0");
    p->AddCommand(qgpctClose, 0, 0);
    // Adding a close marks the path closed, unlike inserting one.
    EXPECT_TRUE(p->Closed());
    TQvGDIPath empty;
    EXPECT_THROW(empty.AddCommand(qgpctBezierTo, 1, 1), QvGDIException);
    empty.ChangeLast(qgpctLineTo);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(PathCorners, ChamferAndFilletExamples) {
    auto p = P("M 0 0 L 10 0 L 10 10");
    // The corner (10, 0) gives way to the points 2 before and 2 after it, (8, 0) and (10, 2).
    p->Chamfer(2);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 8 0 L 10 2 L 10 10");

    p = P("M 0 0 L 10 0 L 10 10");
    // At a right angle the arc starts one radius from the corner, so the cut points match the
    // chamfer's. The third arc number, the axis rotation, has no effect on the shape since both
    // radii are equal.
    p->Fillet(2);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 8 0 A 2 2 90 0 1 10 2 L 10 10");
    ExpectLinks(*p);

    p = P("M 0 0 L 10 0 L 10 10");
    // A radius of 20 would need 20 units of each segment, but they are only 10 long.
    p->Fillet(20);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 10 0 L 10 10");
    EXPECT_FALSE(p->Fillet(1, 20));
    EXPECT_FALSE(p->Chamfer(0, 1)); // no corner at the first command
    EXPECT_FALSE(p->Chamfer(2, 1)); // nor at the last

    p = P("M 0 0 L 10 0 L 10 -10"); // turning the other way
    // A turn the other way clears the sweep flag; otherwise the arc would bulge to the wrong side.
    ASSERT_TRUE(p->Fillet(1, 2));
    EXPECT_EQ(Rounded(*p), "M 0 0 L 8 0 A 2 2 -90 0 0 10 -2 L 10 -10");

    p = P("M 0 0 L 5 0 L 10 0"); // straight: parallel normals
    EXPECT_FALSE(p->Fillet(1, 1));
    p = P("M 0 0 C 1 1 2 2 10 0 L 10 10"); // the segment before is no line: corner is fine,
    EXPECT_FALSE(p->Chamfer(0, 1));        // but a curve after the corner is not
    p = P("M 0 0 L 10 0 C 1 1 2 2 10 10");
    EXPECT_FALSE(p->Chamfer(1, 1));
}

TEST(PathCorners, WholePathClosedSquare) {
    auto p = P("M 0 0 L 10 0 L 10 10 L 0 10 Z");
    // In a closed path the start is a corner as well: the move shifts to (0, 1) and a line to (1,
    // 0) cuts it. Four corners thus give eight points.
    p->Chamfer(1);
    EXPECT_EQ(p->GetAsString(), "M 0 1 L 1 0 L 9 0 L 10 1 L 10 9 L 9 10 L 1 10 L 0 9 Z");
    EXPECT_TRUE(p->Closed());
    ExpectLinks(*p);

    p = P("M 0 0 L 10 0 L 10 10 L 0 10 Z");
    p->Fillet(1);
    EXPECT_EQ(Rounded(*p), "M 0 1 A 1 1 -180 0 1 1 0 L 9 0 A 1 1 90 0 1 10 1 L 10 9 A 1 1 0 0 1 "
                           "9 10 L 1 10 A 1 1 -90 0 1 0 9 Z");
}

TEST(PathCorners, WholePathSkipsCornersThatCannotTakeIt) {
    // The first corner's segments are 1 long; the second's are long enough.
    auto p = P("M 0 0 L 1 0 L 1 10 L 11 10");
    // The corner at (1, 0) is skipped because the line before it is shorter than 2. The one at (1,
    // 10) has 10 on both sides and becomes (1, 8) and (3, 10).
    p->Chamfer(2);
    EXPECT_EQ(p->GetAsString(), "M 0 0 L 1 0 L 1 8 L 3 10 L 11 10");
    // A closing segment of zero length: that corner is left alone, no division by zero.
    p = P("M 0 0 L 10 0 L 10 10 L 0 0 Z");
    p->Chamfer(1);
    for (const auto& c : p->Commands())
        for (double v : c->Values())
            EXPECT_TRUE(std::isfinite(v)) << p->GetAsString();
    EXPECT_EQ(p->Commands().back()->Command(), qgpctClose);
    auto two = P("M 0 0 L 1 1");
    two->Fillet(1);
    EXPECT_EQ(two->GetAsString(), "M 0 0 L 1 1");
}

TEST(PathMorph, Animate) {
    auto from = P("M 0 0 L 10 0");
    auto to = P("M 0 10 L 10 10");
    auto p = P("M 0 0 L 10 0");
    p->Animate(*from, *to, 0.5);
    EXPECT_EQ(p->GetAsString(), "M 0 5 L 10 5");
    // Halfway between y 0 and y 10 is 5. Only end points are blended, so the curve keeps its
    // control points.
    auto q = P("M 0 0 C 1 1 2 2 3 3");
    q->Animate(*from, *to, 0.5);
    EXPECT_EQ(q->GetAsString(), "M 0 5 C 1 1 2 2 3 3");
    auto longer = P("M 0 0 L 1 1 L 2 2");
    // Commands are paired by index, so three against two is an error.
    EXPECT_THROW(longer->Animate(*from, *to, 0.5), QvGDIException);
}
