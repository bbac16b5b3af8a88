// Placement of a run of labels on a label sheet: start position, new sheets, next position.
#include "app/common/LabelSheet.h"

#include <gtest/gtest.h>

namespace {

// "STE x 2": two 10 x 15.2 cm labels side by side on A4.
TLabelSheet SteX2() {
    return {10, 15.2, 21, 29.7, 0.05, 1, 0.32, 1, 2, 1};
}

// "66x34x24": three columns, eight rows.
TLabelSheet Sheet3x8() {
    return {6.6, 3.4, 21, 29.7, 0, 0, 0.4, 0.65, 3, 8};
}

} // namespace

TEST(LabelRun, ThreeLabelsFromPositionTwoOfSteX2FillTwoSheets) {
    const TLabelRun run = PlanLabelRun(SteX2(), 2, 3);
    ASSERT_EQ(run.Places.size(), 3u);
    EXPECT_FALSE(run.NewSheet);
    const TLabelPlace expected[] = {{0, 10.37, 1}, {1, 0.32, 1}, {1, 10.37, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.Places[i].Page, expected[i].Page) << i;
        EXPECT_NEAR(run.Places[i].X, expected[i].X, 1e-9) << i; // offsets counted once
        EXPECT_NEAR(run.Places[i].Y, expected[i].Y, 1e-9) << i;
    }
    EXPECT_EQ(run.NextLabelOnSheet, 1); // the second sheet is full
}

TEST(LabelRun, StartPositionsAndTheNextFreePosition) {
    struct Case {
        int Next, Count;
        int FirstRow, FirstCol; // 0-based cell of the first label
        bool NewSheet;
        int Pages, NextAfter;
    } cases[] = {{5, 1, 1, 1, false, 1, 6},   // row 2, column 2
                 {25, 2, 0, 0, true, 1, 3},   // past the sheet: a new one from position 1
                 {0, 1, 0, 0, false, 1, 2},   // a stored position below 1 counts as 1
                 {23, 2, 7, 1, false, 1, 1},  // fills the sheet exactly: no empty page after it
                 {24, 2, 7, 2, false, 2, 2},  // the last position, then the next sheet
                 {1, 49, 0, 0, false, 3, 2}}; // two full sheets and one label
    for (const Case& c : cases) {
        const TLabelRun run = PlanLabelRun(Sheet3x8(), c.Next, c.Count);
        ASSERT_EQ(int(run.Places.size()), c.Count) << c.Next;
        EXPECT_EQ(run.NewSheet, c.NewSheet) << c.Next;
        EXPECT_NEAR(run.Places[0].X, 0.4 + 6.6 * c.FirstCol, 1e-9) << c.Next;
        EXPECT_NEAR(run.Places[0].Y, 0.65 + 3.4 * c.FirstRow, 1e-9) << c.Next;
        EXPECT_EQ(run.Places.back().Page + 1, c.Pages) << c.Next;
        EXPECT_EQ(run.NextLabelOnSheet, c.NextAfter) << c.Next;
    }
}
