// SVG number lists, curve bounds, sorting and text helpers.
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

#include <cmath>

// A sign starts a new number, so "10-5-3" gives 10, -5, -3, except directly after an exponent
// letter, where "1e-5" stays whole. A run of commas and spaces counts as one separator, and a sign
// with no digits after it gives 0, as does the stray "x".
TEST(NumberList, SvgStrToFloatArray) {
    struct {
        const char* text;
        // What 100% stands for: with 10, "50%" becomes 5, while the plain 10 beside it is left
        // unscaled.
        double reference;
        TDynDoubleArray values;
    } cases[] = {
        {"10,20 30", 1, {10, 20, 30}},
        {"10-5-3", 1, {10, -5, -3}},
        {"1e-5 2", 1, {1e-5, 2}},
        {"1 , 2", 1, {1, 2}},
        {"50%", 1, {0.5}},
        {"10 50%", 10, {10, 5}},
        {"1,,,2", 1, {1, 2}},
        {"1,,2", 1, {1, 2}},
        {"", 1, {}},
        {"   ", 1, {}},
        {"1,2 3-4.5e1 5%", 1, {1, 2, 3, -45, 0.05}},
        {"-1+2", 1, {-1, 2}},
        {"1E+2-3", 1, {100, -3}},
        {"1\n2,\n3", 1, {1, 2, 3}},
        {"1.5.5 x 7", 1, {1.5, 0.5, 0, 7}}, // a second "." starts a number
        {"7.676.869", 1, {7.676, 0.869}},
        {"100%,50% 0%", 255, {255, 127.5, 0}},
        {"-", 1, {0}}, // lone sign: malformed, ends
        {"1 - 2", 1, {1, 0, 2}},
        {"1+", 1, {1, 0}},
        {"-+-", 1, {0}},
    };
    for (const auto& c : cases) {
        // The leftover 99 shows that the call replaces the old contents; for the empty text the
        // result must be empty too.
        TDynDoubleArray v{99};
        SvgStrToFloatArray(c.text, v, c.reference);
        EXPECT_EQ(v, c.values) << '"' << c.text << '"';
    }
}

TEST(NumberList, SvgStrToFloatArrayHasNoLimit) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + (i % 2 ? "," : " ");
    // The last number, 4999, is odd and so is followed by a comma; that trailing separator must
    // not add an element.
    TDynDoubleArray v;
    SvgStrToFloatArray(text, v, 1);
    ASSERT_EQ(v.size(), 5000u);
    EXPECT_EQ(v[4999], 4999);
}

// Here each separator ends a field, unlike in SvgStrToFloatArray: "1;;2" keeps the empty middle
// field as 0, and so does text that is no number. Nothing is added for an empty rest after the
// last separator, so ";" gives one 0 and "1;2;" gives two values.
TEST(NumberList, StrToFloatArray) {
    EXPECT_EQ(StrToFloatArray("1;x;3", ';'), (TDynDoubleArray{1, 0, 3}));
    EXPECT_EQ(StrToFloatArray("1;2;", ';'), (TDynDoubleArray{1, 2}));
    EXPECT_EQ(StrToFloatArray("1;;2", ';'), (TDynDoubleArray{1, 0, 2}));
    EXPECT_EQ(StrToFloatArray("", ';'), TDynDoubleArray{});
    EXPECT_EQ(StrToFloatArray(";", ';'), TDynDoubleArray{0});
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += std::to_string(i) + ",";
    EXPECT_EQ(StrToFloatArray(many, ',').size(), 20u);
}

// Expected boxes were taken from python3-svgelements while writing the table.
struct Box {
    // x1 and y1 are the smaller coordinates, x2 and y2 the larger.
    double x1, y1, x2, y2;
};

// The tolerance of 1e-5 allows for expected values written with six decimals. The text in what
// names the failing case, since the tables are run in loops.
void ExpectBox(const Box& got, const Box& want, const std::string& what) {
    EXPECT_NEAR(got.x1, want.x1, 1e-5) << what;
    EXPECT_NEAR(got.y1, want.y1, 1e-5) << what;
    EXPECT_NEAR(got.x2, want.x2, 1e-5) << what;
    EXPECT_NEAR(got.y2, want.y2, 1e-5) << what;
}

TEST(CurveBounds, Cubic) {
    struct {
        // Pairs of x and y: start point, two control points, end point. A curve seldom reaches its
        // control points: for y values 0, 10, 10, 0 the peak is at t = 0.5, where 3 * 0.125 * 10 +
        // 3 * 0.125 * 10 = 7.5.
        double p[8];
        Box box;
    } cases[] = {
        {{0, 0, 0, 10, 10, 10, 10, 0}, {0, 0, 10, 7.5}},
        {{0, 0, 10, 0, 20, 0, 30, 0}, {0, 0, 30, 0}}, // straight
        {{0, 0, 30, 40, -10, 40, 20, 0}, {0, 0, 20, 30}},
        {{5, 5, -20, 10, 40, -30, 10, 20}, {-1.258669, -5.443311, 18.613771, 20}},
        {{0, 0, 100, 100, -50, 100, 50, 0}, {0, 0, 50, 75}},
    };
    for (const auto& c : cases) {
        Box b;
        BezierBoundingBox(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], b.x1,
                          b.y1, b.x2, b.y2);
        ExpectBox(b, c.box, "cubic " + std::to_string(c.p[2]));
    }
}

TEST(CurveBounds, Quadratic) {
    struct {
        // Start, one control point, end. For x values 0, 20, 10 the turning point is at t = 20 /
        // 30, which gives 13.333333. For 3, 4, 5 the divisor 3 - 2 * 4 + 5 is 0, so there is no
        // turning point and the ends alone set the box.
        double p[6];
        Box box;
    } cases[] = {
        {{0, 0, 5, 10, 10, 0}, {0, 0, 10, 5}},
        {{0, 0, 20, 5, 10, 10}, {0, 0, 13.333333, 10}},
        {{0, 0, -10, -10, 10, 0}, {-3.333333, -5, 10, 0}},
        {{3, 3, 4, 4, 5, 5}, {3, 3, 5, 5}},
    };
    for (const auto& c : cases) {
        Box b;
        QubicBoundingBox(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], b.x1, b.y1, b.x2, b.y2);
        ExpectBox(b, {c.box.x1, c.box.y1, c.box.x2, c.box.y2}, "quad " + std::to_string(c.p[2]));
    }
}

TEST(CurveBounds, Arc) {
    struct {
        double x1, y1, rx, ry, phiDeg;
        // The first two cases differ only in sweep: the same half circle around (5, 0) passes
        // through y = -5 when it is true and y = 5 when it is false. With radii of 2 the ends, 10
        // apart, can't be joined, so the radii grow to 5 and the box is that of the first case.
        bool large, sweep;
        double x2, y2;
        Box box;
    } cases[] = {
        {0, 0, 5, 5, 0, false, true, 10, 0, {0, -5, 10, 0}},
        {0, 0, 5, 5, 0, false, false, 10, 0, {0, 0, 10, 5}},
        {0, 0, 10, 5, 90, false, true, 0, 20, {0, 0, 5, 20}},
        {0, 0, 10, 20, 30, true, false, 15, 5, {-11.418636, 0, 15, 31.660467}},
        {10, 10, 20, 10, 45, false, true, 40, 30, {10, 7.806992, 40, 30}},
        {10, 10, 20, 10, -30, true, true, 40, 30, {10, -2.021623, 55.010414, 30}},
        {0, 0, 2, 2, 0, false, true, 10, 0, {0, -5, 10, 0}}, // radii too small: scaled up
        {0, 0, 30, 20, 120, false, false, 10, 15, {0, 0, 10, 15}},
        {0, 0, 30, 20, 200, true, true, 10, 15, {-0.2452, -18.603154, 57.772422, 24.221554}},
        {0, 0, 5, 0, 0, false, true, 10, 3, {0, 0, 10, 3}},    // zero radius: end points
        {4, 4, 5, 5, 0, true, true, 4, 4, {4, 4, 4, 4}},       // coincident ends: omitted
        {0, 0, -5, -5, 0, false, true, 10, 0, {0, -5, 10, 0}}, // negative radii made positive
    };
    for (const auto& c : cases) {
        Box b;
        // The table holds degrees for easy reading, but the function takes radians.
        SvgArcBoundingBox(c.x1, c.y1, c.rx, c.ry, DegtoRad(c.phiDeg), c.large, c.sweep, c.x2, c.y2,
                          b.x1, b.y1, b.x2, b.y2);
        ExpectBox(b, c.box, "arc rx " + std::to_string(c.rx) + " phi " + std::to_string(c.phiDeg));
    }
}

TEST(CurveBounds, ApplyMatrix) {
    double x1 = 0, y1 = 0, x2 = 10, y2 = 20;
    // The left factor is applied first: (10, 20) turns to (-20, 10) and then moves to (-15, 10),
    // while (0, 0) ends at (5, 0). The first corner now has the larger x, so the box has to be put
    // in order again after the mapping.
    const TQvGDIMatrix m = TQvGDIMatrix::Rotation(DegtoRad(90)) * TQvGDIMatrix::Translation(5, 0);
    ApplyMatrix(m, x1, y1, x2, y2);
    EXPECT_NEAR(x1, -15, 1e-5);
    EXPECT_NEAR(y1, 0, 1e-5);
    EXPECT_NEAR(x2, 5, 1e-5);
    EXPECT_NEAR(y2, 10, 1e-5);
}

TEST(Sorting, SortsAscending) {
    TDynDoubleArray v{3, -1, 2.5, 2.5, 0};
    SortDoubleArray(v);
    EXPECT_EQ(v, (TDynDoubleArray{-1, 0, 2.5, 2.5, 3}));
    TDynDoubleArray one{1};
    SortDoubleArray(one);
    double fixed[6] = {9, 5, 4, 3, 1, 0};
    // Both bounds are inclusive indexes, so only 5, 4, 3, 1 are sorted; the 9 and the 0 outside
    // them must stay where they are.
    QuickSortDoubleArray(fixed, 1, 4);
    EXPECT_EQ((std::vector<double>(fixed, fixed + 6)), (std::vector<double>{9, 1, 3, 4, 5, 0}));
}

TEST(TextHelpers, PositionsAreOneBased) {
    EXPECT_EQ(CPos('b', "abcb"), 2);
    EXPECT_EQ(CPos('z', "abc"), -1);
    EXPECT_EQ(RCPos('b', "abcb"), 4);
    EXPECT_EQ(RCPos('z', ""), -1);
    char found = '?';
    // The earliest match in the text wins, not the first character of the set: the comma at 3
    // comes before the semicolon at 5. When nothing matches, found keeps its old value.
    EXPECT_EQ(CPos(";,", "ab,c;d", found), 3);
    EXPECT_EQ(found, ',');
    found = '?';
    EXPECT_EQ(CPos(";,", "abcd", found), -1);
    EXPECT_EQ(found, '?');
    // The comma at 4 lies between quotes and is skipped, so the one at 8 is found.
    EXPECT_EQ(CPosExclQuoted(',', "a'b,c'd,e"), 8);
    EXPECT_EQ(CPosExclQuoted(',', "\"a,b'c,d"), 7); // ' closes the " quote
    EXPECT_EQ(CPosExclQuoted(',', "\"a,b',c"), 6);
}

TEST(TextHelpers, SplitStripIndexIndent) {
    std::string t = "key=value=x";
    // Returns the part before the first separator and removes that part and the separator from t.
    // With no separator the whole text is returned and t becomes empty, so repeated calls come to
    // an end.
    EXPECT_EQ(SplitAtChar('=', t), "key");
    EXPECT_EQ(t, "value=x");
    t = "nothing";
    EXPECT_EQ(SplitAtChar('=', t), "nothing");
    EXPECT_EQ(t, "");
    char found = '?';
    t = "a;b,c";
    EXPECT_EQ(SplitAtChar(",;", t, found), "a");
    EXPECT_EQ(found, ';');
    EXPECT_EQ(t, "b,c");
    t = "x y";
    EXPECT_EQ(SplitAtCharZ("\t ", t), "x");
    EXPECT_EQ(t, "y");

    // Quotes go only as a matching pair around the text; a single quote character is not a pair
    // with itself and stays.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{{"\"a\"", "a"},
                                                                           {"'a'", "a"},
                                                                           {"'a\"", "'a\""},
                                                                           {"'", "'"},
                                                                           {"\"\"", ""},
                                                                           {"a", "a"}}) {
        std::string s = in;
        StripQuotes(s);
        EXPECT_EQ(s, out) << in;
    }
    EXPECT_EQ(MakeIndent(0), "");
    EXPECT_EQ(MakeIndent(3), "      ");
    const char* const names[] = {"a", "B", "c"};
    // The result counts from 0, unlike CPos, and the comparison respects case. The last argument
    // is what comes back when nothing matches.
    EXPECT_EQ(IndexOfArray("B", names, -1), 1);
    EXPECT_EQ(IndexOfArray("b", names, -1), -1);
    const std::string snames[] = {"x", "y"};
    EXPECT_EQ(IndexOfArray("y", snames, 7), 1);
}
