// Widget-free parts of the registers: goods-group membership text, goods labels, label-sheet
// preview layout.
#include "app/common/LabelSheet.h"
#include "app/registers/GoodsGroups.h"

#include <gtest/gtest.h>

// Checks the goods-group, label and sheet-layout helpers with plain values, needing neither a
// window nor a database. Ids travel to text and back as eight hexadecimal digits each, with no
// separator. The layout cases start from the sheet that A4 builds, change single fields and
// compare LayoutSheetPreview with centimetres multiplied by the page scale.
TEST(GoodsGroups, MembershipTextRoundTripsWithoutALimit) {
    EXPECT_EQ(GroupItemsToText({10, 11}), "0000000A0000000B");
    EXPECT_EQ(GroupItemsFromText("0000000A0000000B"), (std::vector<std::int64_t>{10, 11}));
    EXPECT_EQ(GroupItemsToText({}), "");
    std::vector<std::int64_t> many;
    for (int i = 1; i <= 40; ++i)
        many.push_back(i * 1000);
    const std::string text = GroupItemsToText(many);
    // 40 ids of 8 digits each make 320 characters.
    EXPECT_EQ(text.size(), 320u);
    EXPECT_EQ(GroupItemsFromText(text), many);
}

TEST(GoodsGroups, UnreadablePiecesAndShortRests) {
    const struct {
        const char* Text;
        // An unreadable piece keeps its place as -1, so the ids after it do not shift.
        std::vector<std::int64_t> Ids;
    } cases[] = {
        {"0000000a", {10}},             // lower case reads too
        {"0000000AB", {10, 11}},        // a rest shorter than 8 is read the same way
        {"0000000A00000G0B", {10, -1}}, // a piece that is no number gives -1
        {"-0000001", {-1}},             // signs are not hexadecimal digits
        {"FFFFFFFF", {0xFFFFFFFFLL}},   // no goods has that Id; the caller drops it
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupItemsFromText(c.Text), c.Ids) << c.Text;
}

TEST(GoodsGroups, GoodsLabelFallsBackToPackingMarkThenGods) {
    EXPECT_EQ(GoodsLabel("Skruv", "M1"), "Skruv");
    EXPECT_EQ(GoodsLabel("", "M1"), "M1");
    EXPECT_EQ(GoodsLabel("", ""), "[Gods]");
}

namespace {
TLabelSheet A4(double xoffs, double yoffs) {
    TLabelSheet s;
    // Sizes are in centimetres. Two columns take 2 * 10 + 1 = 21, exactly the paper width, so an
    // XOffs above 0 already pushes the second column over the edge.
    s.Width = 10, s.Height = 5, s.PaperWidth = 21, s.PaperHeight = 29.7;
    s.ColDist = 1, s.RowDist = 0.5, s.XOffs = xoffs, s.YOffs = yoffs;
    s.ColCount = 2, s.RowCount = 3;
    return s;
}
} // namespace

TEST(LabelSheetPreview, PortraitFillsTheHeightLandscapeTheWidth) {
    TSheetPreview p = LayoutSheetPreview(A4(0, 0), 300, 420);
    ASSERT_TRUE(p.Drawable);
    EXPECT_DOUBLE_EQ(p.PageHeight, 420);
    // 29.7 / 21 is about 1.414, so a height of 420 gives a width of about 297, which still fits in
    // 300.
    EXPECT_DOUBLE_EQ(p.PageWidth, 420 / (29.7 / 21));
    TLabelSheet land = A4(0, 0);
    std::swap(land.PaperWidth, land.PaperHeight);
    p = LayoutSheetPreview(land, 300, 420);
    EXPECT_DOUBLE_EQ(p.PageWidth, 300);
    // Here the width is the limit: 300 * 21 / 29.7 is about 212, well below 420.
    EXPECT_DOUBLE_EQ(p.PageHeight, 300 * 21 / 29.7);
}

TEST(LabelSheetPreview, OffsetsPlaceTheFirstLabelOnceAndGuidesCrossAtItsCorner) {
    TSheetPreview p = LayoutSheetPreview(A4(2, 2), 300, 420);
    ASSERT_EQ(p.Labels.size(), 6u);
    const double sx = p.PageWidth / 21, sy = p.PageHeight / 29.7;
    EXPECT_DOUBLE_EQ(p.Labels[0].Left, 2 * sx); // 2 cm from the corner, not 4
    EXPECT_DOUBLE_EQ(p.Labels[0].Top, 2 * sy);
    EXPECT_DOUBLE_EQ(p.GuideX, p.Labels[0].Left);
    EXPECT_DOUBLE_EQ(p.GuideY, p.Labels[0].Top);
    // Labels are numbered along the row first, so index 1 is the second column of the top row.
    EXPECT_DOUBLE_EQ(p.Labels[1].Left, 13 * sx); // 2 + 10 + 1
    // Index 5 is the last of 2 * 3 labels; its lower edge lies at 2 + 15 + 1 = 18 cm.
    EXPECT_DOUBLE_EQ(p.Labels[5].Bottom, (2 + 3 * 5 + 2 * 0.5) * sy);
    // Labels past the paper are laid out past the page, not clipped.
    TLabelSheet wide = A4(2, 2);
    wide.ColCount = 3;
    p = LayoutSheetPreview(wide, 300, 420);
    // The third column starts at 2 + 2 * 11 = 24 cm and ends at 34 cm, on paper 21 cm wide.
    EXPECT_GT(p.Labels[2].Right, p.PageWidth);
}

TEST(LabelSheetPreview, NothingToDrawWithoutCountsOrSizes) {
    TLabelSheet s = A4(2, 2);
    // The unary plus turns each lambda into a function pointer; without it the lambdas have
    // different types and cannot share one initializer list.
    for (auto change :
         {+[](TLabelSheet& x) { x.ColCount = 0; }, +[](TLabelSheet& x) { x.RowCount = 0; },
          +[](TLabelSheet& x) { x.PaperWidth = 0; }, +[](TLabelSheet& x) { x.PaperHeight = -1; },
          +[](TLabelSheet& x) { x.Width = 0; }, +[](TLabelSheet& x) { x.Height = 0; }}) {
        TLabelSheet t = s;
        change(t);
        EXPECT_FALSE(LayoutSheetPreview(t, 300, 420).Drawable);
    }
    // Starts at 1 so that the 10 at the end can only come from ReadMeasure.
    double v = 1;
    EXPECT_FALSE(ReadMeasure("abc", v));
    EXPECT_FALSE(ReadMeasure("", v));
    EXPECT_TRUE(ReadMeasure(" 10 ", v));
    EXPECT_DOUBLE_EQ(v, 10);
}
