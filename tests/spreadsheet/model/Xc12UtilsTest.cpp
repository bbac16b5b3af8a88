// Cell references and areas: A1 reading and writing with the sheet's limits, R1C1 reading,
// area operations and error texts.
#include "spreadsheet/model/Xc12Utils5.h"

#include "TestData.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace xls;

// Line n of the data file, counted from 0, holds the letters of column n. Both directions are
// checked against it, from A to XFD.
TEST(Xc12Utils, ColumnLettersEqualOpenpyxlForEveryColumn) {
    std::ifstream f(SsModelDataDir() + "columns_openpyxl.txt");
    ASSERT_TRUE(f) << "columns_openpyxl.txt missing";
    std::string letters;
    int n = 0;
    while (std::getline(f, letters)) {
        ASSERT_EQ(ColToRefStr(n, false), letters) << n;
        int32_t col = -1;
        ASSERT_TRUE(ColStrToCol(letters, col)) << letters;
        ASSERT_EQ(col, n);
        ++n;
    }
    // Shows that the file was whole; a shorter one would pass the loop unnoticed.
    EXPECT_EQ(n, 16384);
    int32_t col;
    // XFE is index 16384, one past the last column.
    EXPECT_FALSE(ColStrToCol("XFE", col));
    EXPECT_FALSE(ColStrToCol("AAAA", col));
}

// Col and Row count from 0, and are compared just when Ok is true.
struct TRefCase {
    const char* Text;
    bool Ok;
    int32_t Col = 0, Row = 0;
};

// Lower case, blanks and a trailing $ are refused, while leading zeros in the row are allowed. The
// long digit and letter runs must be refused and not overflow into a valid number.
TEST(Xc12Utils, ReadsCellReferencesWithinLimits) {
    const TRefCase cases[] = {{"XFD1048576", true, 16383, 1048575},
                              {"XFE1", false},
                              {"A1048577", false},
                              {"A0", false},
                              {"a1", false},
                              {"1A", false},
                              {"A", false},
                              {"1", false},
                              {"$A$1$", false},
                              {"A 1", false},
                              {"$A$1", true, 0, 0},
                              {"$A1", true, 0, 0},
                              {"A$1", true, 0, 0},
                              {"A01", true, 0, 0},
                              {"B7", true, 1, 6},
                              {"ZZZZZZZZZZZZZZZZZZ1", false},
                              {"A99999999999999999999", false},
                              {"A00000000001", true, 0, 0},
                              {"", false},
                              {"$", false}};
    for (const auto& c : cases) {
        // -5 is no valid index, so a reader that returned true without setting both would be
        // caught.
        int32_t col = -5, row = -5;
        EXPECT_EQ(RefStrToColRow(c.Text, col, row), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.Col, c.Row)) << c.Text;
        }
    }
    int32_t col, row;
    bool ac, ar;
    // This overload also reports the $ signs, the column's first: A$10 has one on the row alone.
    ASSERT_TRUE(RefStrToColRow("A$10", col, row, ac, ar));
    EXPECT_EQ(row, 9);
    EXPECT_TRUE(ar);
    EXPECT_FALSE(ac);
    ASSERT_TRUE(RefStrToColRow("$A1", col, row, ac, ar));
    EXPECT_TRUE(ac);
    EXPECT_FALSE(ar);
    // The 97 variant ends at 256 columns and 65536 rows. IV is 9 x 26 + 22 = 256, the last column,
    // and IW is one too far.
    EXPECT_TRUE(RefStrToColRow97("IV65536", col, row));
    EXPECT_FALSE(RefStrToColRow97("IW1", col, row));
    EXPECT_FALSE(RefStrToColRow97("A65537", col, row));
}

TEST(Xc12Utils, ReadsAreas) {
    int32_t c1, r1, c2, r2;
    // The sheet name before the ! is skipped and not reported; an empty name, as in the next case,
    // is refused.
    ASSERT_TRUE(AreaStrToColRow("Sheet1!B2:C3", c1, r1, c2, r2));
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{1, 1, 2, 2}));
    EXPECT_FALSE(AreaStrToColRow("!A1", c1, r1, c2, r2));
    // Whole columns get the full row range, 0 to 1048575, and whole rows below get columns 0 to
    // 16383.
    ASSERT_TRUE(AreaStrToColRow("A:C", c1, r1, c2, r2));
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{0, 0, 2, 1048575}));
    ASSERT_TRUE(AreaStrToColRow("1:3", c1, r1, c2, r2));
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{0, 0, 16383, 2}));
    EXPECT_FALSE(AreaStrToColRow("C:A", c1, r1, c2, r2));
    EXPECT_FALSE(AreaStrToColRow("3:1", c1, r1, c2, r2));
    EXPECT_FALSE(AreaStrToColRow("A", c1, r1, c2, r2));
    EXPECT_FALSE(AreaStrToColRow("1:1048577", c1, r1, c2, r2));
    // Two cells in reverse order are accepted and returned as written, unlike C:A and 3:1. Callers
    // that need ordered corners must normalize them.
    ASSERT_TRUE(AreaStrToColRow("B2:A1", c1, r1, c2, r2));
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{1, 1, 0, 0}));
    ASSERT_TRUE(AreaStrToColRow97("A:B", c1, r1, c2, r2));
    EXPECT_EQ(r2, 65535);
    // This form has no result flag: text it cannot read gives a default area, and a single cell
    // such as C5 gives an area of one cell.
    EXPECT_EQ(AreaStrToCellArea(""), TXLSCellArea{});
    EXPECT_EQ(AreaStrToCellArea("A1:"), TXLSCellArea{});
    EXPECT_EQ(AreaStrToCellArea("ZZZZ1"), TXLSCellArea{});
    EXPECT_EQ(AreaStrToCellArea("C5"), SetCellArea(2, 4, 2, 4));
    bool a1, b1, a2, b2;
    ASSERT_TRUE(AreaStrToColRow("$A1:B$2", c1, r1, c2, r2, a1, b1, a2, b2));
    // The flags follow the order column 1, row 1, column 2, row 2.
    EXPECT_TRUE(a1 && !b1 && !a2 && b2);
    // The overload with flags requires two corners; a single cell is refused.
    EXPECT_FALSE(AreaStrToColRow("A1", c1, r1, c2, r2, a1, b1, a2, b2));
}

TEST(Xc12Utils, WritesReferences) {
    // One and two letters cover 26 + 676 = 702 columns, so 701 is the last of them, ZZ, and 702
    // starts AAA.
    EXPECT_EQ(ColRowToRefStr(701, 0), "ZZ1");
    EXPECT_EQ(ColRowToRefStr(702, 0), "AAA1");
    EXPECT_EQ(ColRowToRefStr(16383, 9), "XFD10");
    EXPECT_EQ(ColRowToRefStr(1, 6, true, false), "$B7");
    EXPECT_EQ(ColsToRefStr(0, 2, true), "$A:$C");
    EXPECT_EQ(RowsToRefStr(0, 2, false), "1:3");
    EXPECT_EQ(AreaToRefStr(0, 0, 1, 1), "A1:B2");
    // The top bit marks a part as absolute: 0x8000 in a column, 0x80000000 in a row. 0x8000 is
    // therefore column 0 with a $, giving $A, and 0x80000001 is row 1 with a $, giving $2.
    EXPECT_EQ(AreaToRefStrEnc(0x8000, 0, 1, 0x80000001u), "$A1:B$2");
    EXPECT_EQ(CellAreaToAreaStr(SetCellArea(2, 4, 2, 4)), "C5");
    // The counterpart of reading an empty text: a default area is written as nothing.
    EXPECT_EQ(CellAreaToAreaStr(TXLSCellArea{}), "");
    EXPECT_EQ(CellAreaToAreaStr(SetCellArea(0, 0, 3, 2)), "A1:D3");
}

// An absolute part is a zero-based index and a relative one a signed offset. The flags describe
// the first corner.
struct TR1C1Case {
    const char* Text;
    bool Ok;
    int32_t C1 = 0, R1 = 0, C2 = 0, R2 = 0;
    bool RelC1 = false, RelR1 = false;
};

// R[-1]C[2] gives column 2 and row -1, both relative. R2 alone is the whole of row index 1,
// columns 0 to 16383. Numbers start at 1, so R0C1 is refused, and an offset as large as the sheet,
// R[1048576], is refused as well.
TEST(Xc12Utils, ReadsR1C1) {
    const TR1C1Case cases[] = {
        {"R1C1", true, 0, 0, 0, 0, false, false},
        {"RC", true, 0, 0, 0, 0, true, true},
        {"R[-1]C[2]", true, 2, -1, 2, -1, true, true},
        {"r[-1]c", true, 0, -1, 0, -1, true, true},
        {"R2", true, 0, 1, 16383, 1, false, false},
        {"C1:C3", true, 0, 0, 2, 1048575, false, false},
        {"R1048576C16384", true, 16383, 1048575, 16383, 1048575},
        {"R1048577C1", false},
        {"R1C16385", false},
        {"R0C1", false},
        {"R1C0", false},
        {"R[1048576]C", false},
        {"R[99999999]C", false},
        {"R99999999999C1", false},
        {"R[+2]C[-3]", true, -3, 2, -3, 2, true, true},
        {"R[]C", false},
        {"R-C", false},
        {"X1", false},
        {"", false},
        {":R1C1", false},
        {"R1C1:R2C3", true, 0, 0, 2, 1},
    };
    for (const auto& c : cases) {
        int32_t c1 = 9, r1 = 9, c2 = 9, r2 = 9;
        bool rc1, rr1, rc2, rr2;
        EXPECT_EQ(R1C1ToArea(c.Text, c1, r1, c2, r2, rc1, rr1, rc2, rr2), c.Ok) << c.Text;
        // The flags start without a value, so they are not read after a refusal.
        if (!c.Ok) continue;
        EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{c.C1, c.R1, c.C2, c.R2})) << c.Text;
        EXPECT_EQ(rc1, c.RelC1) << c.Text;
        EXPECT_EQ(rr1, c.RelR1) << c.Text;
    }
    int32_t idx;
    bool rel;
    EXPECT_TRUE(R1C1Index("[-3]", idx, rel));
    EXPECT_EQ(idx, -3);
    EXPECT_TRUE(rel);
    EXPECT_FALSE(R1C1Index("+", idx, rel));
}

TEST(Xc12Utils, AreaOperations) {
    TXLSCellArea r;
    EXPECT_FALSE(IntersectCellArea(SetCellArea(0, 0, 1, 1), SetCellArea(2, 2, 3, 3), r));
    // With no overlap the result still holds the larger start, 2, and the smaller end, 1. A start
    // past the end marks it as empty, so the return value has to be checked.
    EXPECT_EQ(r.Col1, 2);
    EXPECT_EQ(r.Col2, 1);
    EXPECT_TRUE(IntersectCellArea(SetCellArea(0, 0, 5, 5), SetCellArea(2, 3, 9, 9), r));
    EXPECT_EQ(r, SetCellArea(2, 3, 5, 5));
    ExtendCellArea(SetCellArea(0, 0, 1, 1), SetCellArea(3, 4, 5, 6), r);
    // The result is the smallest area around both, so it also takes in cells that belong to
    // neither.
    EXPECT_EQ(r, SetCellArea(0, 0, 5, 6));
    int32_t c1 = 5, r1 = 5, c2 = 1, r2 = 2;
    // Each direction is ordered on its own: columns 5 and 1 become 1 and 5, rows 5 and 2 become 2
    // and 5.
    NormalizeArea(c1, r1, c2, r2);
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{1, 2, 5, 5}));
    c1 = -3, r1 = 2, c2 = 20000, r2 = 2000000;
    EXPECT_TRUE(ClipAreaToSheet(c1, r1, c2, r2));
    EXPECT_EQ((std::array{c1, r1, c2, r2}), (std::array{0, 2, 16383, 1048575}));
    c1 = 16384, r1 = 0, c2 = 16390, r2 = 0;
    // The area lies wholly to the right of the last column, 16383. Nothing is left to clip, and c1
    // keeps its value.
    EXPECT_FALSE(ClipAreaToSheet(c1, r1, c2, r2));
    EXPECT_EQ(c1, 16384);
    EXPECT_FALSE(InsideExtent(0, 0, 16384, 0));
}

TEST(Xc12Utils, ErrorTextsAndTokens) {
    EXPECT_EQ(ErrorTextToCellError("#N/A"), errNA);
    // Error texts are compared with case; anything else gives errUnknown.
    EXPECT_EQ(ErrorTextToCellError("#n/a"), errUnknown);
    EXPECT_EQ(ErrorTextToCellError("#NUM!"), errNum);
    EXPECT_EQ(CellErrorToErrorText(errDiv0), "#DIV/0!");
    // A code that is no known error gets a fixed text and does not throw.
    EXPECT_EQ(CellErrorToErrorText(99), "_ERROR_ERROR_");
    // Errors of later file versions keep their own value and text.
    for (const char* e : {"#SPILL!", "#CALC!", "#FIELD!", "#BLOCKED!", "#CONNECT!", "#BUSY!",
                          "#UNKNOWN!", "#EXTERNAL!", "#PYTHON!"}) {
        // The later errors have values above errGettingData, so none shares a value with it or
        // with a lower one.
        EXPECT_GT(ErrorTextToCellError(e), errGettingData) << e;
        EXPECT_EQ(CellErrorToErrorText(ErrorTextToCellError(e)), e);
    }
    // 0x24, 0x44 and 0x64 are one token in its reference, value and array classes, and all map to
    // the reference form. 0xB8 lies above these ranges and stays as it is.
    EXPECT_EQ(GetBasePtgs(0x44), 0x24);
    EXPECT_EQ(GetBasePtgs(0x64), 0x24);
    EXPECT_EQ(GetBasePtgs(0x24), 0x24);
    EXPECT_EQ(GetBasePtgs(0xB8), 0xB8);
}
