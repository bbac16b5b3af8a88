// The path model: SVG path data in and out, bounds, commands and the arc's centre form.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace {
// Covers the path model from text to geometry: SVG data goes in through SetAsString, becomes a
// list of absolute commands, and comes back through GetAsString or the buffer writer. Most parsing
// tests are tables of input and expected output run through Parse, which uses a fresh path since
// SetAsString appends. The rest checks what hangs on the command list: bounds, an attached
// resource, lookups, change events and the arc's centre form. Random input closes the file, with
// fixed seeds so that a failure can be repeated.
std::string Parse(const char* d) {
    TQvGDIPath p;
    p.SetAsString(d);
    return p.GetAsString();
}

// Path data in and the text the path writes back.
struct TParseCase {
    const char* in;
    const char* out;
};

// The message quotes the input, since a failure inside the loop would otherwise not show which row
// it came from.
void ExpectParses(std::span<const TParseCase> ACases) {
    for (const auto& c : ACases)
        EXPECT_EQ(Parse(c.in), c.out) << '"' << c.in << '"';
}
} // namespace

TEST(PathData, ParsesToAbsoluteCommands) {
    // Only M, L, C, Q, A and Z are stored. H and V become lines, and S and T become full curves
    // whose first control point is the previous one mirrored about the current point: (10, 10)
    // about (10, 0) gives (10, -10). After Z a relative command counts from the start of the
    // closed subpath, so "M 5 5 Z m 1 1" moves to (6, 6).
    const TParseCase cases[] = {
        {"M10 20 L30 40", "M 10 20 L 30 40"},
        {"m 10 10 20 0 0 20 z", "M 10 10 L 30 10 L 30 30 Z"},
        {"M 0 0 h 10 v 10 H 0 Z", "M 0 0 L 10 0 L 10 10 L 0 10 Z"},
        {"M0,0C0,10 10,10 10,0S20,-10 20,0", "M 0 0 C 0 10 10 10 10 0 C 10 -10 20 -10 20 0"},
        {"M0 0Q5 10 10 0T20 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
        {"M0 0L10 0ZM5 5L6 6", "M 0 0 L 10 0 Z M 5 5 L 6 6"},
        {"M 0 0 z l 5 5", "M 0 0 Z L 5 5"},
        {"M1 1 L 10", "M 1 1"},
        {"M 10 20 30", "M 10 20"},
        {"M0,0L10,10z", "M 0 0 L 10 10 Z"},
        {"M0,0 A5,5 0 0,1 10,0", "M 0 0 A 5 5 0 0 1 10 0"},
        {"M 1 2 a 5 5 30 1 0 10 0", "M 1 2 A 5 5 30 1 0 11 2"},
        {"M1 1 l 1-1-1-1", "M 1 1 L 2 0 L 1 -1"},
        {"M0 0 c 1 1 2 2 3 3 s 1 1 2 2", "M 0 0 C 1 1 2 2 3 3 C 4 4 4 4 5 5"},
        {"M0 0 S 5 5 10 0", "M 0 0 C 0 0 5 5 10 0"}, // no cubic before: current point
        {"M0 0 q 5 10 10 0 t 10 0", "M 0 0 Q 5 10 10 0 Q 15 -10 20 0"},
        {"M2 3 T 10 0", "M 2 3 Q 2 3 10 0"},
        {"M 0 0 L 1e-5 2", "M 0 0 L 1E-5 2"},
        {"garbage M 1 2 x L 3 4", ""}, // an error stops the path where it stands
        {"", ""},
        {"   ", ""},
        {"Z", "Z"},
        {"M 5 5 Z m 1 1", "M 5 5 Z M 6 6"},
        {"M0 0 V 5 v -2 H 3 h -1", "M 0 0 L 0 5 L 0 3 L 3 3 L 2 3"},
    };
    ExpectParses(cases);
}

// SVG keeps a path up to its first error.
TEST(PathData, ErrorKeepsThePathBeforeIt) {
    // A coordinate group is stored only when complete, and reading ends at the fault: in "L 1 1 2
    // Z" the lone 2 also costs the Z. Bare numbers after Z are an error too, as a close takes none
    // to repeat.
    const TParseCase cases[] = {
        {"M 30 40 L 110 160 L 150#80", "M 30 40 L 110 160"},
        {"M 1 2 x L 3 4", "M 1 2"},
        {"M 0 0 L 1 1 2", "M 0 0 L 1 1"},
        {"M 0 0 L 1 1 2 Z", "M 0 0 L 1 1"},
        {"M 0 0 L Z", "M 0 0"},
        {"M 0 0 L 1 1 Z 5 5 L 2 2", "M 0 0 L 1 1 Z"},
        {"M 0 0 L 1 1.5.5 2", "M 0 0 L 1 1.5 L 0.5 2"}, // ".5" starts a new number
        {"M 0 0 L 1e 2", "M 0 0"},
    };
    ExpectParses(cases);
}

TEST(PathData, ArcFlagsWithoutSeparators) {
    // A flag is a single character 0 or 1, so "0110 0" reads as 0, 1, 10, 0 and "00.5.5" as 0, 0,
    // .5, .5. Reading flags as ordinary numbers would swallow the coordinate that follows.
    const TParseCase cases[] = {
        {"M0 0A5 5 0 0110 0", "M 0 0 A 5 5 0 0 1 10 0"},
        {"M0,0a5,5,0,1,0,10,0", "M 0 0 A 5 5 0 1 0 10 0"},
        {"M0 0a5 5 0 11-10 0 5 5 0 00.5.5", "M 0 0 A 5 5 0 1 1 -10 0 A 5 5 0 0 0 -9.5 0.5"},
        {"M0 0A5 5 0 1 1 10 0 5 5 0 0 1 20 0", "M 0 0 A 5 5 0 1 1 10 0 A 5 5 0 0 1 20 0"},
        {"M0 0 A5 5 0 21 10 0", "M 0 0"}, // 2 is no flag: nothing appended
        {"M0 0 A5 5 0 0 1 10", "M 0 0"},  // six numbers: nothing appended
    };
    ExpectParses(cases);
}

TEST(PathData, RoundTripIsStable) {
    // The inputs are already in the form the writer produces, so the first pass must return them
    // unchanged, not merely an equivalent text.
    const char* paths[] = {"M 10 20 L 30 40 Z",
                           "M 0 0 C 0 10 10 10 10 0 Q 15 -10 20 0 A 5 5 30 1 0 40 0 Z",
                           "M 0.1 -0.25 L 123456.5 1E-5 L 1E20 -3"};
    for (const char* d : paths) {
        TQvGDIPath a, b;
        a.SetAsString(d);
        b.SetAsString(a.GetAsString());
        EXPECT_EQ(a.GetAsString(), d);
        EXPECT_EQ(b.GetAsString(), d);
    }
}

TEST(PathData, SetAsStringAppends) {
    TQvGDIPath p;
    p.SetAsString("M 0 0");
    p.SetAsString("L 5 5");
    EXPECT_EQ(p.GetAsString(), "M 0 0 L 5 5");
    EXPECT_FALSE(p.Closed());
    p.SetAsString("z");
    EXPECT_TRUE(p.Closed());
    // Clear has to reset the closed state along with the commands.
    p.Clear();
    EXPECT_FALSE(p.Closed());
    EXPECT_EQ(p.GetAsString(), "");
}

// Bounds follow the curve itself, not its control points. The first cubic has controls at y = 10
// but peaks at t = 0.5 with 3.75 + 3.75 = 7.5, and the quadratic reaches 2 * 0.25 * 10 = 5.
TEST(PathBounds, Table) {
    struct {
        const char* d;
        double x1, y1, x2, y2;
    } cases[] = {
        {"M 0 0 C 0 10 10 10 10 0", 0, 0, 10, 7.5},
        {"M 0 0 A 5 5 0 0 1 10 0", 0, -5, 10, 0},
        {"M 0 0 A 10 5 90 0 1 0 20", 0, 0, 5, 20},
        {"M 0 0 Q 5 10 10 0", 0, 0, 10, 5},
        {"M 1 2 L 3 -4 Z", 1, -4, 3, 2},
        {"M 0 0 L 10 0 Z c 0 -10 10 -10 10 0", 0, -7.5, 10, 0}, // cubic starts after the close
        {"m 10 10 a 10 20 30 1 0 15 5", -1.418636, 10, 25, 41.660467},
    };
    for (const auto& c : cases) {
        TQvGDIPath p;
        p.SetAsString(c.d);
        double x1, y1, x2, y2;
        p.GetBounds(x1, y1, x2, y2);
        EXPECT_NEAR(x1, c.x1, 1e-5) << c.d;
        EXPECT_NEAR(y1, c.y1, 1e-5) << c.d;
        EXPECT_NEAR(x2, c.x2, 1e-5) << c.d;
        EXPECT_NEAR(y2, c.y2, 1e-5) << c.d;
    }
    TQvGDIPath empty;
    double x1, y1, x2, y2;
    empty.GetBounds(x1, y1, x2, y2);
    // An empty path leaves the limits inverted, minimum above maximum, so a caller must not take a
    // width from them.
    EXPECT_EQ(x1, 2147483647);
    EXPECT_EQ(x2, -2147483647);
}

TEST(PathBounds, CacheFollowsChanges) {
    TQvGDIPath p;
    p.SetAsString("M 0 0 L 10 10");
    double x1, y1, x2, y2;
    // This first call fills the cache; without it the later checks could not notice a stale
    // result. Both a change to a single command and an added one must discard it.
    p.GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x2, 10);
    p.Items(1)->SetXY(20, 5);
    p.GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x2, 20);
    p.LineTo(30, 0);
    p.GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x2, 30);
}

namespace {
// A resource that counts its length calculations. The counter lives in the test and is reached
// through a pointer, so it does not depend on the life of the resource, which the path owns and
// may free.
struct CountingResource : TQvGDIPathResource {
    int* calcs;
    CountingResource(TQvGDIPath* p, int* c) : TQvGDIPathResource(p), calcs(c) {}
    void CalcLength() override {
        ++*calcs;
        FLength = 42;
    }
};
} // namespace

TEST(PathResource, FreedOnChangeAndLengthCached) {
    TQvGDIPath p;
    p.SetAsString("M 0 0 L 1 1");
    int calcs = 0;
    p.SetResource(std::make_unique<CountingResource>(&p, &calcs));
    EXPECT_EQ(p.Resource()->Length(), 42);
    EXPECT_EQ(p.Resource()->Length(), 42);
    // Two reads of the length cost one calculation, so the value is kept after the first.
    EXPECT_EQ(calcs, 1);
    double x, y, nx, ny;
    // The base class finds no point unless a derived class supplies the lookup.
    EXPECT_FALSE(p.Resource()->PointAtLength(1, x, y, nx, ny));
    p.Move(1, 1);
    // Changing the path frees the resource, as it was worked out from the old shape. A pointer
    // taken before the change must not be used afterwards.
    EXPECT_EQ(p.Resource(), nullptr);
}

TEST(PathCommands, TextForms) {
    TQvGDIPath p;
    p.SetAsString("M 10 20 L 1e-5 2 Z");
    EXPECT_EQ(p.Items(1)->AsString(), "L 1E-5 2");
    EXPECT_EQ(p.Items(2)->AsString(), "Z");
    EXPECT_EQ(p.Items(0)->AsCmdString(), "Move to");
    EXPECT_EQ(p.Items(0)->AsText(), "Move to: 10.0 20.0 ");
    // This form is for reading, not for parsing back: one decimal, so 1E-5 shows as 0.0, and a
    // carriage return after each command.
    EXPECT_EQ(p.AsText(), "Move to: 10.0 20.0 \rLine to: 0.0 2.0 \rClose: \r");
}

// Path data written straight into a buffer must be the text it always was: the letter, then
// each value's general form (rtl::FloatToStr) after a blank, commands joined by blanks. Every
// kind of command, with numbers of every kind, and never more bytes than the room it asks for.
TEST(PathData, TextIsTheGeneralFormOfEveryValue) {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    // An xor-shift generator: the state must not be zero, since zero would only yield zero again.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    auto number = [&] {
        const uint64_t r = next();
        switch (r % 5) {
        case 0:
            // The shift keeps 24 bits, and subtracting 2^23 centres them on zero, giving values
            // from -83886.08 to 83886.07.
            return double(int64_t(r >> 40) - (1 << 23)) / 100; // hundredths
        case 1:
            return double(int64_t(r >> 20) % 100000) / 8; // whole and binary
        case 2:
            return double(r >> 11) / double(1ull << 53) * 1e3; // 16-17 digits
        // The top byte minus 128, divided by 4, gives exponents from -32 to 31.75, so both very
        // small and very large numbers turn up.
        case 3:
            return double(r % 1000) * std::pow(10, double(int(r >> 56) - 128) / 4);
        default: {
            double v;
            // This can produce infinities and NaN as well, so the writer has to agree with
            // FloatToStr on those too.
            std::memcpy(&v, &r, sizeof v); // any bit pattern
            return v;
        }
        }
    };
    const TQvGDIPathCommandType kinds[] = {qgpctMoveTo,    qgpctLineTo, qgpctBezierTo,
                                           qgpctQBezierTo, qgpctArcTo,  qgpctClose};
    // Runs parallel to kinds. The same index also picks the letter from QvGDIPathCommandTypeId, so
    // the three orders must agree.
    const size_t counts[] = {2, 2, 6, 4, 7, 0};
    for (int round = 0; round < 2000; ++round) {
        TQvGDIPath p;
        std::vector<std::string> pieces;
        std::string expected;
        for (int i = 0; i < 12; ++i) {
            const size_t k = next() % 6;
            std::vector<double> values(counts[k]);
            for (double& v : values)
                v = number();
            // With explicit values a curve or close may come first, because no control point has
            // to be derived from an earlier command.
            p.AddCommand(kinds[k], values);
            std::string piece = QvGDIPathCommandTypeId[k];
            for (double v : values)
                piece += " " + rtl::FloatToStr(v);
            expected += (expected.empty() ? "" : " ") + piece;
            pieces.push_back(std::move(piece));
        }
        ASSERT_EQ(p.GetAsString(), expected);
        for (int i = 0; i < p.Count(); ++i)
            ASSERT_EQ(p.Items(i)->AsString(), pieces[size_t(i)]);
        // TextRoom is an upper bound, so the text may end before the buffer does. The returned
        // pointer marks the end, and the filler behind it stays out of the comparison.
        std::string buffer(p.TextRoom(), '#');
        const char* end = p.WriteText(buffer.data());
        ASSERT_EQ(std::string_view(buffer.data(), size_t(end - buffer.data())), expected);
    }
}

TEST(PathCommands, PointsAndLookups) {
    TQvGDIPath p;
    p.SetAsString("M 1 2 L 3 4 Z M 5 6 C 0 0 0 0 7 8");
    TQvGDIPointList pts;
    p.GetPoints(pts);
    // Five commands give four points, as the close has none.
    EXPECT_EQ(pts, (TQvGDIPointList{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    double x = -1, y = -1;
    // Index -1 stands for the last command, here the end of the cubic at (7, 8).
    p.GetXY(-1, x, y);
    EXPECT_EQ(x, 7);
    p.GetXY(p.Count(), x, y);
    EXPECT_EQ(x, 7);  // untouched
    p.GetXY(2, x, y); // close: untouched
    EXPECT_EQ(y, 8);
    EXPECT_EQ(p.FindMoveTo(4), 3);
    // The search starts before the given index: command 0 is itself a move and still is not found.
    EXPECT_EQ(p.FindMoveTo(0), -1);
    EXPECT_EQ(p.FindCommand(p.Items(4)), 4);
    TQvGDIPath other;
    other.MoveTo(0, 0);
    EXPECT_EQ(p.FindCommand(other.Items(0)), -1);
    // The chain runs on across subpaths, so a move links to the close before it.
    EXPECT_EQ(p.Items(3)->FPrevCmd, p.Items(2));
    double px, py;
    p.Items(0)->PrevXY(px, py);
    EXPECT_EQ(px, 0);
    p.Items(1)->PrevXY(px, py);
    EXPECT_EQ(py, 2);
    EXPECT_EQ(p.Items(2)->GetX(), 0);
    EXPECT_THROW(p.Items(5), QvGDIException);
    // MidX/MidY: from command i to i + 1; the last wraps to the first; a close uses its move.
    EXPECT_DOUBLE_EQ(p.MidX(0, 0.5), 2);
    // The last command pairs with the first: (8 + 2) / 2 = 5.
    EXPECT_DOUBLE_EQ(p.MidY(4, 0.5), 5);
    EXPECT_DOUBLE_EQ(p.MidX(2, 0.5), 3); // close -> move (1, 2) towards (5, 6)
    // A command of another path gives 0, whereas an index out of range throws.
    EXPECT_DOUBLE_EQ(p.MidX(other.Items(0), 0.5), 0);
    EXPECT_THROW(p.MidX(9, 0.5), QvGDIException);
}

TEST(PathCommands, SetValuesFiresEventsOnlyOnMatchingSize) {
    TQvGDIPath p;
    p.SetAsString("M 1 2 L 3 4");
    std::vector<std::string> log;
    p._OnBeforeChanged = [&](TQvGDIPathCmd* c) { log.push_back("before " + c->AsString()); };
    p._OnAfterChanged = [&](TQvGDIPathCmd* c) { log.push_back("after " + c->AsString()); };
    const double three[] = {1, 2, 3};
    // A line holds two values; a list of another length is ignored as a whole, before an event
    // fires.
    p.Items(1)->SetValues(three);
    EXPECT_TRUE(log.empty());
    // NAN means "keep the old value": x stays 3 and only y changes. The first event still sees the
    // old command, the second the new one.
    const double two[] = {NAN, 9};
    p.Items(1)->SetValues(two);
    EXPECT_EQ(log, (std::vector<std::string>{"before L 3 4", "after L 3 9"}));
    p.Items(1)->SetXY(0, 0); // other setters fire nothing
    EXPECT_EQ(log.size(), 2u);
}

TEST(PathCommands, AssignAndClone) {
    TQvGDIPath p, q;
    p.SetAsString("M 1 2 Q 3 4 5 6");
    q.SetAsString("M 0 0 L 1 1");
    // Assign takes over the kind as well as the values, so the line becomes a quadratic, but the
    // command keeps its own owner.
    q.Items(1)->Assign(*p.Items(1));
    EXPECT_EQ(q.GetAsString(), "M 0 0 Q 3 4 5 6");
    EXPECT_EQ(q.Items(1)->Owner(), &q);
    auto c = p.Items(1)->Clone(&q);
    EXPECT_EQ(c->Owner(), &q);
    // Clone sets the owner without adding to its list; the caller holds the new command.
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(c->AsString(), "Q 3 4 5 6");
    EXPECT_EQ(CreateCommand(&q, qgpctClose)->AsString(), "Z");
}

TEST(PathCommands, ConvertArc) {
    TQvGDIPath p;
    p.SetAsString("M 0 0 A 5 5 0 0 1 10 0");
    double cx, cy, rx, ry, start, sweep;
    // The first two arguments are the point where the arc starts, as the command stores only its
    // end. Angles are in degrees: seen from the centre (5, 0), the start (0, 0) lies at 180.
    ASSERT_TRUE(p.Items(1)->ConvertArc(0, 0, cx, cy, rx, ry, start, sweep));
    EXPECT_NEAR(cx, 5, 1e-9);
    EXPECT_NEAR(cy, 0, 1e-9);
    EXPECT_NEAR(rx, 5, 1e-9);
    EXPECT_NEAR(start, 180, 1e-9);
    EXPECT_NEAR(sweep, 180, 1e-9);
    // Radii too small are enlarged; sweep 0 runs the other way.
    p.Clear();
    p.SetAsString("M 0 0 A 1 1 0 0 0 10 0");
    ASSERT_TRUE(p.Items(1)->ConvertArc(0, 0, cx, cy, rx, ry, start, sweep));
    EXPECT_NEAR(rx, 5, 1e-9);
    EXPECT_NEAR(sweep, -180, 1e-9);
    // Three quarters: the large arc runs about the other centre.
    p.Clear();
    // Circles of radius 10 through both points have their centres at (0, 0) or (10, 10), and the
    // flags choose the second. From there the start lies straight up, at -90, and 270 further is
    // 180, where (0, 10) lies.
    p.SetAsString("M 10 0 A 10 10 0 1 1 0 10");
    ASSERT_TRUE(p.Items(1)->ConvertArc(10, 0, cx, cy, rx, ry, start, sweep));
    EXPECT_NEAR(cx, 10, 1e-9);
    EXPECT_NEAR(cy, 10, 1e-9);
    EXPECT_NEAR(start, -90, 1e-9);
    EXPECT_NEAR(sweep, 270, 1e-9);
    EXPECT_FALSE(p.Items(0)->ConvertArc(0, 0, cx, cy, rx, ry, start, sweep));
    p.Clear();
    // A zero radius has no centre form, so the result is false, just as for a command that is not
    // an arc.
    p.SetAsString("M 0 0 A 0 5 0 0 1 10 0");
    EXPECT_FALSE(p.Items(1)->ConvertArc(0, 0, cx, cy, rx, ry, start, sweep));
}

// A bounded run of random path data: parsing never fails and the text round trip is stable.
TEST(PathData, RandomInputFuzz) {
    const char alphabet[] = "MmLlHhVvCcSsQqTtAaZz0123456789.,- +eE%\n\t";
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int n = 0; n < 3000; ++n) {
        std::string d;
        const int len = next() % 60;
        // The low bits of this kind of generator repeat quickly, so the pick uses higher ones.
        // Subtracting 1 from the size leaves out the string's terminator.
        for (int i = 0; i < len; ++i)
            d += alphabet[(next() >> 8) % (sizeof alphabet - 1)];
        TQvGDIPath p;
        p.SetAsString(d);
        double x1, y1, x2, y2;
        // The result is not compared; bounds only have to cope with whatever was parsed.
        p.GetBounds(x1, y1, x2, y2);
        bool finite = true;
        for (const auto& c : p.Commands())
            for (double v : c->Values())
                finite = finite && std::isfinite(v);
        TQvGDIPath q;
        q.SetAsString(p.GetAsString());
        // A long exponent can overflow to infinity, which path data cannot express, so only finite
        // paths have to survive the round trip.
        if (finite) {
            ASSERT_EQ(q.GetAsString(), p.GetAsString()) << d;
        }
    }
}
