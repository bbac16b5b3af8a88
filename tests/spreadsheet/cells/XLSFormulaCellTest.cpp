// Formula cells: the item layout, text and token formulas, members of array formulas and data
// tables, new cached results in place or re-encoded, and what the 16-bit length field refuses.
#include "CellStoreFixture.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace xls;

namespace {

std::vector<std::uint8_t> ItemBytes(const TXLSCellItem& c) {
    uint16_t n;
    std::memcpy(&n, c.Data, 2);
    return {c.Data, c.Data + 2 + n};
}

} // namespace

TEST_F(CellStore, FormulaItemLayout) {
    Cells.AddFormula(0, 0, "SUM(A1:A3)", 6.0);
    TXLSCellItem c = Item(0, 0);
    EXPECT_EQ(c.XLate, 0x94);
    std::vector<std::uint8_t> want = {22, 0, 0};
    double six = 6;
    want.insert(want.end(), reinterpret_cast<std::uint8_t*>(&six),
                reinterpret_cast<std::uint8_t*>(&six) + 8);
    want.insert(want.end(), {10, 0, 1});
    for (char ch : std::string("SUM(A1:A3)"))
        want.push_back(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(ItemBytes(c), want);
    Cells.AddFormula(1, 0, 5, "SUM(A1:A3)", 6.0);
    c = Item(1, 0);
    EXPECT_EQ(c.XLate, 0xD4);
    EXPECT_EQ(ItemBytes(c)[0], 24);
    EXPECT_EQ(Cells.GetStyle(c), 5);
    EXPECT_EQ(Cells.GetFormula(1, 0), "SUM(A1:A3)");
    EXPECT_EQ(Cells.GetFloat(1, 0), 6);
    EXPECT_EQ(Cells.CellType(c), xctFloatFormula);
    EXPECT_TRUE(Cells.IsFormula(1, 0));
    EXPECT_FALSE(Cells.IsFormulaCompiled(1, 0));
    ExpectExactUses();
}

TEST_F(CellStore, FormulaTextAndResultsRoundTrip) {
    Cells.AddFormula(0, 1, 0, "\"Å\"&\"€\"", std::string_view("Å€ text"));
    EXPECT_EQ(Cells.GetFormula(0, 1), "\"Å\"&\"€\"");
    TXLSCellItem c = Item(0, 1);
    EXPECT_EQ(Cells.GetFormulaValString(c), "Å€ text");
    std::string s;
    EXPECT_TRUE(Cells.AsString(0, 1, s));
    EXPECT_EQ(s, "Å€ text");
    Cells.AddFormula(1, 1, 2, "1=1", true);
    EXPECT_TRUE(Cells.AsString(1, 1, s));
    EXPECT_EQ(s, "TRUE");
    Cells.AddFormula(2, 1, 0, "1/0", errDiv0);
    double d;
    bool empty;
    EXPECT_EQ(Cells.AsFloat(2, 1, d, empty), errDiv0);
    EXPECT_FALSE(empty);
    EXPECT_THROW(Cells.AddFormula(3, 1, 0, "x", errUnknown), EXLSError);
    EXPECT_TRUE(Cells.EmptyCell(3, 1));

    // Loading and storing again at the same place gives back identical bytes; Options is not
    // kept in the item.
    TXLSFormulaHelper& R = Cells.FormulaHelper();
    R.Clear();
    R.SetCol(4), R.SetRow(1), R.SetStyle(3), R.SetFormula("{=A1:B2*2}€");
    R.SetAsFloat(2.5), R.SetFormulaType(xcftArray), R.SetStrTargetRef("E2:F3");
    R.SetOptions(4);
    Cells.StoreFormula();
    c = Item(4, 1);
    std::vector<std::uint8_t> before = ItemBytes(c);
    TXLSFormulaArea a;
    ASSERT_TRUE(Cells.GetFormulaTargetArea(c, a));
    EXPECT_EQ(a, (TXLSFormulaArea{4, 1, 5, 2}));
    Cells.RetriveFormula(c);
    EXPECT_EQ(R.Col(), -1);
    EXPECT_EQ(R.Options(), 0);
    EXPECT_EQ(R.StrTargetRef(), "E2:F3");
    EXPECT_EQ(R.Formula(), "{=A1:B2*2}€");
    EXPECT_FALSE(R.FmlaIs8Bit());
    R.SetCol(4), R.SetRow(1);
    Cells.StoreFormula();
    EXPECT_EQ(ItemBytes(Item(4, 1)), before);
    ExpectExactUses();
}

TEST_F(CellStore, MembersDataTablesAndTokens) {
    TXLSFormulaHelper& R = Cells.FormulaHelper();
    R.Clear();
    R.SetCol(2), R.SetRow(1), R.SetParent(0, 0), R.SetFormulaType(xcftArrayChild);
    R.SetAsFloat(1);
    Cells.StoreFormula();
    TXLSCellItem c = Item(2, 1);
    EXPECT_TRUE(Cells.IsFormulaCompiled(c));
    EXPECT_EQ(Cells.FormulaType(c), xcftArrayChild);
    const std::uint8_t* p;
    ASSERT_EQ(Cells.GetFormulaPtgs(c, p), 11);
    EXPECT_EQ(p[0], 0xB8);
    EXPECT_THROW(Cells.GetFormula(c), EXLSError); // "Formula is compiled"

    R.Clear();
    R.SetCol(3), R.SetRow(3), R.SetFormulaType(xcftDataTable), R.SetTableOptions(4);
    R.SetR1(0, 9), R.SetR2(1, 9), R.SetAsFloat(0), R.SetIsTABLE(true);
    Cells.StoreFormula();
    Cells.RetriveFormula(Item(3, 3));
    EXPECT_EQ(R.FormulaType(), xcftDataTable);
    EXPECT_EQ(R.StrR1(), "A10");
    EXPECT_EQ(R.StrR2(), "B10");
    EXPECT_EQ(R.TableOptions(), 4);
    EXPECT_TRUE(R.IsTABLE());

    const std::uint8_t tokens[] = {0x1E, 0x05, 0x00, 0x1E, 0x07, 0x00, 0x03};
    Cells.AddFormula(5, 5, 1, tokens, 7, 12.0);
    c = Item(5, 5);
    ASSERT_EQ(Cells.GetFormulaPtgs(c, p), 7);
    EXPECT_EQ(std::memcmp(p, tokens, 7), 0);
    EXPECT_THROW(Cells.GetFormula(c), EXLSError);
    // New tokens taken from the item itself: the item is encoded before it changes.
    Cells.SetFormulaPtgs(5, 5, c, p, 4);
    c = Item(5, 5);
    ASSERT_EQ(Cells.GetFormulaPtgs(c, p), 4);
    EXPECT_EQ(std::memcmp(p, tokens, 4), 0);
    EXPECT_EQ(Cells.GetFloat(c), 12);
    EXPECT_EQ(Cells.GetStyle(c), 1);
    Cells.AddFormula97(6, 5, tokens, 3, 0);
    ASSERT_EQ(Cells.GetFormulaPtgs(Item(6, 5), p), 4);
    EXPECT_EQ(p[0], 0xFF);
    ExpectExactUses();
}

TEST_F(CellStore, CachedResultsChangeInPlaceOrReEncode) {
    Cells.AddFormula(0, 0, 0, "A2&\"x\"", std::string_view("abc"));
    EXPECT_EQ(Code(0, 0), 0x95);
    Cells.AddFormulaVal(0, 0, 2.5); // string to float: code 21 to 20
    EXPECT_EQ(Code(0, 0), 0x94);
    EXPECT_EQ(Cells.GetFloat(0, 0), 2.5);
    EXPECT_EQ(Cells.GetFormula(0, 0), "A2&\"x\"");
    const std::uint8_t* before = Item(0, 0).Data;
    Cells.AddFormulaVal(0, 0, 7.0); // same type: the eight bytes in place
    EXPECT_EQ(Item(0, 0).Data, before);
    EXPECT_EQ(Cells.GetFloat(0, 0), 7);
    Cells.AddFormulaVal(0, 0, std::string_view()); // empty text on a float result: nothing
    EXPECT_EQ(Code(0, 0), 0x94);
    Cells.UpdateBoolean(0, 0, true, 0); // a plain update keeps the formula
    EXPECT_EQ(Code(0, 0), 0x96);
    EXPECT_EQ(Cells.GetFormulaValFloat(Item(0, 0)), 0);
    EXPECT_EQ(Cells.GetFormula(0, 0), "A2&\"x\"");
    Cells.UpdateString(0, 0, "text", 0);
    EXPECT_EQ(Cells.GetFormulaValString(Item(0, 0)), "text");
    EXPECT_EQ(Sst.Count(), 0);       // a cached text is no shared string
    Cells.UpdateFloatOF(0, 0, 3, 0); // the OF family replaces the formula
    EXPECT_FALSE(Cells.IsFormula(0, 0));
    TXLSCellItem plain = Item(0, 0);
    EXPECT_THROW(Cells.AddFormulaVal(plain, 0, 0, 1.0), EXLSError); // "Cell is not formula"
    ExpectExactUses();
}

TEST_F(CellStore, KeepValueAndFormats) {
    Cells.AddFormula(0, 0, 3, "5/2", 2.5);
    Cells.ClearFormulaKeepValue(0, 0);
    EXPECT_EQ(Code(0, 0), 0x40 | 5); // kind 5 holding 250, format 3
    EXPECT_EQ(Cells.GetFloat(0, 0), 2.5);
    EXPECT_EQ(Cells.GetStyle(0, 0), 3);
    Cells.AddFormula(1, 0, 0, "\"a\"", std::string_view("kept"));
    Cells.ClearFormulaKeepValue(1, 0);
    std::string s;
    Cells.GetString(1, 0, s);
    EXPECT_EQ(s, "kept");
    Cells.AddFormula(2, 0, 4, "1", 1.0);
    Cells.SetStyle(2, 0, 0); // the item shrinks; the formula stays
    EXPECT_EQ(Code(2, 0), 0x94);
    Cells.SetStyle(2, 0, 6);
    Cells.SetStyle(2, 0, Item(2, 0), 7); // style word in place, through the handle
    EXPECT_EQ(Cells.GetStyle(2, 0), 7);
    EXPECT_EQ(Cells.GetFormula(2, 0), "1");
    Cells.AddFormula(2, 0, 1, "2", 2.0); // an existing cell keeps its format
    EXPECT_EQ(Cells.GetStyle(2, 0), 7);
    ExpectExactUses();
}

// Errors: a stored 0 or an error byte past the known errors reads as an error value, never
// raises.
TEST_F(CellStore, UnknownCachedErrorsRead) {
    Cells.AddFormula(0, 0, 0, "X()", errNA);
    TXLSCellItem c = Item(0, 0);
    for (std::uint8_t raw :
         {std::uint8_t(0), std::uint8_t(XLS_LAST_CELL_ERROR + 1), std::uint8_t(200)}) {
        c.Data[3] = raw; // a byte some other writer may have left
        EXPECT_EQ(Cells.GetFormulaValError(c), errUnknown);
        EXPECT_NO_THROW(Cells.RetriveFormula(c));
        EXPECT_EQ(Cells.FormulaHelper().AsError(), errUnknown);
        std::string s;
        EXPECT_TRUE(Cells.AsString(0, 0, s));
        Cells.FormulaHelper().SetCol(0), Cells.FormulaHelper().SetRow(0);
        Cells.StoreFormula(); // written back as it was
        c = Item(0, 0);
        EXPECT_EQ(c.Data[3], raw);
    }
    Cells.ClearFormulaKeepValue(0, 0);
    EXPECT_EQ(Cells.CellType(Item(0, 0)), xctError);
    ExpectExactUses();
}

// The item's length is 16 bits: a formula or cached text that would not fit is refused and the
// cell keeps what it had.
TEST_F(CellStore, OversizedFormulaItemsAreRefused) {
    Cells.AddFormula(0, 0, 0, "1", 1.0);
    std::string longText(32767, 'x'); // the most a cell holds: 65,541 bytes with the rest
    EXPECT_THROW(Cells.AddFormulaVal(0, 0, std::string_view(longText)), EXLSError);
    EXPECT_EQ(Cells.GetFloat(0, 0), 1);
    std::string longFormula(70000, '1');
    EXPECT_THROW(Cells.AddFormula(0, 0, 0, longFormula, 1.0), EXLSError);
    EXPECT_EQ(Cells.GetFormula(0, 0), "1");
    std::string fits(65000, '1');
    Cells.AddFormula(1, 0, 0, fits, 1.0);
    EXPECT_EQ(Cells.GetFormula(1, 0), fits);
    std::string wide(20000, 'x');
    Cells.AddFormulaVal(1, 0, std::string_view(wide.substr(0, 100)));
    EXPECT_EQ(Cells.GetFormulaValString(Item(1, 0)), wide.substr(0, 100));
    ExpectExactUses();
}

// Storing compiled tokens in place of formula texts grows every row of a block: whatever the
// order, the bytes moved to make room stay in proportion to the cells stored (a few times the
// area), not to the rows times the block, and every cell reads back.
TEST_F(CellStore, CompilingABlockOfFormulasMovesBytesInProportion) {
    constexpr int kRows = 3 * MMU_ROWS_PER_BLOCK;
    std::vector<std::uint8_t> tokens(40);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        tokens[i] = static_cast<std::uint8_t>(i + 1);
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "last row first" : "first row first");
        TXLSCellMMU cells{0, &Sst, &Styles};
        for (int r = 0; r < kRows; ++r) {
            cells.StoreFloat(0, r, 0, r);
            cells.AddFormula(1, r, 0, "A" + std::to_string(r + 1) + "*2", 0.0);
            cells.AddFormula(2, r, 0, "B" + std::to_string(r + 1) + "+1", 0.0);
        }
        const std::size_t before = cells.MovedBytes();
        for (int i = 0; i < kRows; ++i) {
            const int r = reverse ? kRows - 1 - i : i;
            for (int col : {1, 2}) {
                TXLSCellItem c;
                ASSERT_TRUE(cells.FindCell(col, r, c));
                tokens[0] = static_cast<std::uint8_t>(r + col);
                cells.SetFormulaPtgs(col, r, c, tokens.data(), static_cast<int32_t>(tokens.size()));
            }
        }
        // Each row is about 150 bytes once compiled; moving the rest of the block for each
        // formula would move about 20 KB a formula.
        EXPECT_LT(cells.MovedBytes() - before, std::size_t(kRows) * 150 * 4);
        ASSERT_EQ(cells.CheckIntegrity(), "");
        for (int r = 0; r < kRows; ++r) {
            EXPECT_EQ(cells.GetFloat(0, r), r);
            for (int col : {1, 2}) {
                TXLSCellItem c;
                ASSERT_TRUE(cells.FindCell(col, r, c));
                const std::uint8_t* p = nullptr;
                ASSERT_EQ(cells.GetFormulaPtgs(c, p), 40) << r;
                EXPECT_EQ(p[0], static_cast<std::uint8_t>(r + col)) << r;
                EXPECT_EQ(std::memcmp(p + 1, tokens.data() + 1, 39), 0) << r;
            }
        }
        // Shorter tokens in the middle of each other row: the bytes after them move back.
        for (int r = 0; r < kRows; r += 2) {
            TXLSCellItem c;
            ASSERT_TRUE(cells.FindCell(1, r, c));
            cells.SetFormulaPtgs(1, r, c, tokens.data() + 1, 3);
        }
        ASSERT_EQ(cells.CheckIntegrity(), "");
        for (int r = 0; r < kRows; ++r) {
            TXLSCellItem c;
            const std::uint8_t* p = nullptr;
            ASSERT_TRUE(cells.FindCell(1, r, c));
            EXPECT_EQ(cells.GetFormulaPtgs(c, p), r % 2 ? 40 : 3) << r;
            EXPECT_EQ(p[1], r % 2 ? 2 : 3) << r;
            ASSERT_TRUE(cells.FindCell(2, r, c));
            EXPECT_EQ(cells.GetFormulaPtgs(c, p), 40) << r;
            EXPECT_EQ(p[0], static_cast<std::uint8_t>(r + 2)) << r;
        }
        // Cells freed and rows emptied afterwards keep the store whole.
        for (int r = 0; r < kRows; r += 3)
            cells.DeleteCell(2, r);
        for (int r = 1; r < kRows; r += 5) {
            cells.DeleteCell(0, r), cells.DeleteCell(1, r), cells.DeleteCell(2, r);
        }
        ASSERT_EQ(cells.CheckIntegrity(), "");
        EXPECT_TRUE(cells.EmptyCell(1, 1));
        EXPECT_EQ(cells.GetFloat(0, 2), 2);
    }
}
