// Many-cell operations of the cell store: row and column edits with and without shifting, row
// headers, copying, moving and exchanging cells, the walk and the used area.
#include "CellStoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

using namespace xls;

namespace {

std::vector<int> Columns(TXLSCellMMU& cells, int row) {
    std::vector<int> cols;
    for (int c = 0; c <= XLS_MAXCOL; ++c)
        if (!cells.EmptyCell(c, row)) cols.push_back(c);
    return cols;
}

} // namespace

// Each case on a row of its own; the rows are emptied between cases.
TEST_F(CellStore, ColumnEdits) {
    auto fresh = [&](std::vector<int> cols) {
        Cells.DeleteRows(0, 10);
        for (int c : cols)
            Cells.StoreFloat(c, 0, 0, c);
    };
    fresh({1, 2, 5});
    Cells.InsertColumns(2, 3);
    EXPECT_EQ(Columns(Cells, 0), (std::vector<int>{1, 5, 8}));
    EXPECT_EQ(Cells.GetFloat(8, 0), 5);

    fresh({0, 5});
    Cells.DeleteAndShiftColumns(1, 2);
    EXPECT_EQ(Columns(Cells, 0), (std::vector<int>{0, 3}));

    fresh({0, 1});
    Cells.DeleteAndShiftColumns(1, 2);
    EXPECT_EQ(Columns(Cells, 0), (std::vector<int>{0}));

    fresh({0});
    Cells.DeleteAndShiftColumns(0, 0);
    EXPECT_EQ(Cells.FindRow(0), nullptr); // its only cell went, and its header was the default

    fresh({0});
    Cells.SetRowStyle(0, 2);
    Cells.DeleteAndShiftColumns(0, 0);
    EXPECT_EQ(Cells.GetRowStyle(0), 2); // a row with its own header keeps it

    fresh({1, 3, 6});
    Cells.StoreString(3, 1, 2, "three");
    Cells.DeleteColumns(3, 3); // without shifting, later cells stay where they are
    EXPECT_EQ(Columns(Cells, 0), (std::vector<int>{1, 6}));
    EXPECT_EQ(Cells.FindRow(1), nullptr);
    Cells.DeleteColumns(5, 2);              // first after last: nothing
    Cells.DeleteColumns(0, XLS_MAXCOL + 1); // outside the sheet: nothing
    Cells.InsertColumns(-1, 2);
    EXPECT_EQ(Columns(Cells, 0), (std::vector<int>{1, 6}));
    ExpectExactUses();
}

TEST_F(CellStore, RowEdits) {
    for (int r = 0; r < 512; ++r)
        Cells.StoreFloat(0, r, 0, r);
    Cells.DeleteRows(300, 400);
    EXPECT_TRUE(Cells.EmptyCell(0, 300));
    EXPECT_EQ(Cells.GetFloat(0, 401), 401); // later rows stay
    Cells.DeleteRows(10, 1000);
    EXPECT_EQ(Cells.GetLastRow(), 9);
    EXPECT_EQ(Cells.BlockCount(), 1);
    ExpectExactUses();

    Cells.DeleteRows(0, 9);
    for (int r = 0; r < 512; ++r)
        Cells.StoreFloat(1, r, 0, r);
    Cells.DeleteAndShiftRows(0, 199);
    EXPECT_EQ(Cells.GetLastRow(), 311);
    for (int r = 0; r <= 311; ++r)
        ASSERT_EQ(Cells.GetFloat(1, r), r + 200);

    Cells.InsertRows(5, 2);
    EXPECT_EQ(Cells.GetFloat(1, 7), 205);
    EXPECT_EQ(Cells.FindRow(5), nullptr);
    EXPECT_EQ(Cells.FindRow(6), nullptr);
    Cells.InsertRows(400, 2); // below the last row: nothing
    EXPECT_EQ(Cells.GetLastRow(), 313);
    ExpectExactUses();
}

// Shifts by less than, exactly and more than a block, up and down, over rows stored out of
// order (so that the vectors of a block do not lie in row order) and of different lengths:
// every row lands where a plain map of the rows puts it, and no block keeps spare capacity.
TEST(CellStoreShift, RowsLandWhereAMapOfRowsPutsThem) {
    struct TCase {
        bool Insert;
        int32_t Row, Count;
    };
    const TCase cases[] = {{true, 10, 100},   {true, 0, 1},    {true, 300, 256}, {true, 5, 300},
                           {true, 700, 600},  {false, 10, 99}, {false, 0, 255},  {false, 20, 600},
                           {false, 256, 256}, {false, 900, 40}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(t.Insert ? "insert " : "delete ") + std::to_string(t.Row) + " " +
                     std::to_string(t.Count));
        TXc12DataStyleSheet styles;
        TXc12DataSST sst{&styles};
        TXLSCellMMU cells{0, &sst, &styles};
        std::map<int32_t, int32_t> rows; // row -> its cell count (the values identify the row)
        for (int32_t i = 0; i < 1000; ++i) {
            const int32_t r = (i * 389) % 1000; // every row once, out of order
            if (r % 7 == 3) continue;           // some rows have no vector
            const int32_t n = 1 + r % 13;
            for (int32_t c = 0; c < n; ++c)
                cells.StoreFloat(c * 3, r, 0, r * 100 + c);
            rows[r] = n;
        }
        const std::size_t bytesBefore = cells.MemoryBytes();
        const int32_t blocksBefore = cells.BlockCount();
        std::map<int32_t, int32_t> expected;
        if (t.Insert) {
            cells.InsertRows(t.Row, t.Count);
            for (auto [r, n] : rows)
                expected[r >= t.Row ? r + t.Count : r] = n;
        } else {
            const int32_t last = t.Row + t.Count - 1;
            cells.DeleteAndShiftRows(t.Row, last);
            for (auto [r, n] : rows)
                if (r < t.Row || r > last) expected[r > last ? r - t.Count : r] = n;
        }
        std::map<int32_t, int32_t> got;
        for (int32_t r = 0; r <= cells.GetLastRow(); ++r)
            if (cells.FindRow(r)) {
                const int32_t from = static_cast<int32_t>(cells.GetFloat(0, r)) / 100;
                int32_t n = 0;
                while (!cells.EmptyCell(n * 3, r)) {
                    ASSERT_EQ(cells.GetFloat(n * 3, r), from * 100 + n) << "row " << r;
                    ++n;
                }
                got[r] = n;
            }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(cells.CheckIntegrity(), "");
        // The shift keeps no spare capacity: the store grows by the blocks it adds, at most.
        const int32_t added = std::max(cells.BlockCount() - blocksBefore, 0);
        EXPECT_LE(cells.MemoryBytes(),
                  bytesBefore + std::size_t(added) * (sizeof(TXLSMMUBlock) + sizeof(void*)) +
                      64 * sizeof(void*));
    }
}

// A row longer than MMU_OWN_ROW_BYTES has memory of its own: writing inside it moves no other
// row, and shifting rows moves it by its address; the cells read back where a map puts them.
TEST_F(CellStore, LongRowsMoveByTheirAddress) {
    auto longRow = [](int32_t r) { return r % 5 == 0; };
    auto cols = [&](int32_t r) { return longRow(r) ? 400 : 3; };
    auto value = [](int32_t r, int32_t c) { return r * 100000 + c + 0.5; }; // 4 bytes each
    std::map<int32_t, int32_t> rows; // row -> the row it was filled as
    for (int32_t r = 0; r < 600; ++r) {
        for (int32_t c = 0; c < cols(r); ++c)
            Cells.StoreFloat(c, r, 0, value(r, c));
        rows[r] = r;
    }
    static_assert(400 * 4 > MMU_OWN_ROW_BYTES, "row 0 must be long");
    const std::uint8_t* other = Cells.FindRow(5);
    const std::uint8_t* shortRow = Cells.FindRow(1);
    for (int32_t c = 1; c < 400; c += 37) // each write splits a group and resizes the row
        Cells.UpdateBooleanOF(c, 0, true, 0);
    EXPECT_EQ(Cells.FindRow(5), other);
    EXPECT_EQ(Cells.FindRow(1), shortRow);
    for (int32_t c = 1; c < 400; c += 37)
        Cells.UpdateFloatOF(c, 0, value(0, c), 0); // back to the row's numbers

    auto shift = [&](bool AInsert, int32_t ARow, int32_t ACount) {
        std::map<int32_t, const std::uint8_t*> before;
        for (auto [r, from] : rows)
            if (longRow(from)) before[r] = Cells.FindRow(r);
        std::map<int32_t, int32_t> moved;
        for (auto [r, from] : rows) {
            if (AInsert)
                moved[r >= ARow ? r + ACount : r] = from;
            else if (r < ARow || r >= ARow + ACount)
                moved[r >= ARow ? r - ACount : r] = from;
        }
        if (AInsert)
            Cells.InsertRows(ARow, ACount);
        else
            Cells.DeleteAndShiftRows(ARow, ARow + ACount - 1);
        for (auto [r, from] : moved) {
            ASSERT_EQ(Cells.GetFloat(cols(from) - 1, r), value(from, cols(from) - 1)) << r;
            ASSERT_TRUE(Cells.EmptyCell(cols(from), r)) << r;
            const int32_t old =
                AInsert ? (r >= ARow + ACount ? r - ACount : r) : (r >= ARow ? r + ACount : r);
            if (longRow(from)) {
                EXPECT_EQ(Cells.FindRow(r), before[old]) << r;
            }
        }
        rows.swap(moved);
        ExpectExactUses();
    };
    shift(true, 10, 100);
    shift(true, 0, 300);
    shift(false, 20, 57);
    shift(false, 0, 256);
    for (auto [r, from] : rows)
        for (int32_t c = 0; c < cols(from); ++c)
            ASSERT_EQ(Cells.GetFloat(c, r), value(from, c)) << r << "," << c;
}

TEST_F(CellStore, RowHeadersCopiedAndCleared) {
    TXLSMMURowHeader h;
    h.Height = 600;
    h.Style = 2;
    Cells.SetRowHeader(0, h);
    Cells.StoreFloat(0, 1, 0, 1);
    Cells.SetRowStyle(1, 3);
    Cells.SetRowStyle(2, 4);       // header only
    Cells.CopyRowHeaders(0, 2, 1); // overlapping, to later rows
    TXLSMMURowHeader got;
    ASSERT_TRUE(Cells.GetRowHeader(1, got));
    EXPECT_EQ(got.Height, 600);
    EXPECT_EQ(got.Style, 2);
    ASSERT_TRUE(Cells.GetRowHeader(2, got));
    EXPECT_EQ(got.Style, 3);
    ASSERT_TRUE(Cells.GetRowHeader(3, got));
    EXPECT_EQ(got.Style, 4);
    EXPECT_EQ(Cells.GetFloat(0, 1), 1); // cells untouched

    TXc12DataSST sst2(&Styles);
    TXLSCellMMU other(1, &sst2, &Styles);
    other.CopyRowHeaders(Cells, 0, 3, 10);
    EXPECT_EQ(other.GetRowStyle(13), 4);
    other.CopyRowHeaders(Cells, 5, 5, 13); // no source header: the destination's goes
    EXPECT_EQ(other.FindRow(13), nullptr);
    other.ClearRowHeaders(0, 20);
    EXPECT_EQ(other.GetLastRow(), -1);

    Cells.ClearRowHeaders(0, 3);
    EXPECT_EQ(Cells.FindRow(0), nullptr);
    ASSERT_TRUE(Cells.GetRowHeader(1, got)); // has a cell: keeps a default header
    EXPECT_EQ(got, TXLSMMURowHeader{});
    ExpectExactUses();
}

// The walk of an area's cells and of the rows that exist agrees with the walk of every cell
// filtered by the area: rows in several blocks, a row of headers only, a long row, the last row.
TEST_F(CellStore, AreaWalkAgreesWithTheWholeWalk) {
    for (int32_t c = 0; c < 1200; c += 2) // a long row
        Cells.StoreFloat(c, 300, 0, c);
    for (int32_t r : {0, 1, 255, 256, 4000, XLS_MAXROW})
        for (int32_t c : {0, 7, 200, XLS_MAXCOL})
            Cells.StoreFloat(c, r, 0, r + c);
    Cells.SetRowStyle(70000, 2); // header only
    std::vector<int32_t> rows;
    for (int32_t r = Cells.NextRow(0); r >= 0; r = Cells.NextRow(r + 1))
        rows.push_back(r);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 255, 256, 300, 4000, 70000, XLS_MAXROW}));
    EXPECT_EQ(Cells.NextRow(XLS_MAXROW + 1), -1);
    const std::vector<std::array<int32_t, 4>> areas = {{0, 0, XLS_MAXCOL, XLS_MAXROW},
                                                       {7, 1, 200, 300},
                                                       {-5, -5, 6, 255},
                                                       {201, 256, XLS_MAXCOL, 70000},
                                                       {3, 300, 9, 300},
                                                       {8, 0, 199, 4000},
                                                       {100, 100, 50, 200}};
    for (const auto& a : areas) {
        std::vector<std::pair<int32_t, int32_t>> want, got;
        Cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem&) {
            if (ACol >= a[0] && ACol <= a[2] && ARow >= a[1] && ARow <= a[3])
                want.emplace_back(ARow, ACol);
        });
        Cells.ForEachCellIn(a[0], a[1], a[2], a[3],
                            [&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
                                EXPECT_EQ(Cells.GetFloat(ACell), Cells.GetFloat(ACol, ARow));
                                got.emplace_back(ARow, ACol);
                            });
        EXPECT_EQ(got, want) << a[0] << "," << a[1] << ":" << a[2] << "," << a[3];
    }
}

TEST_F(CellStore, CopyMoveAndExchangeCells) {
    Cells.StoreString(0, 0, 3, "moving");
    int32_t sst = Cells.GetStringSST(Item(0, 0));
    int32_t before = TXc12DataSST::RefCount(Sst.GetItems(sst));
    Cells.MoveCell(0, 0, 4, 300);
    EXPECT_TRUE(Cells.EmptyCell(0, 0));
    EXPECT_EQ(TXc12DataSST::RefCount(Sst.GetItems(sst)), before);
    std::string s;
    Cells.GetString(4, 300, s);
    EXPECT_EQ(s, "moving");
    EXPECT_EQ(Cells.GetStyle(4, 300), 3);

    Cells.StoreFloat(1, 1, 0, 2.5);
    Cells.ExchangeCells(1, 1, 7, 7);
    EXPECT_TRUE(Cells.EmptyCell(1, 1));
    EXPECT_EQ(Cells.GetFloat(7, 7), 2.5);

    Cells.AddFormula(2, 2, 5, "A1*2", std::string_view("x"));
    Cells.StoreBoolean(3, 2, 0, true);
    Cells.ExchangeCells(2, 2, 3, 2);
    EXPECT_EQ(Cells.GetFormula(3, 2), "A1*2");
    EXPECT_EQ(Cells.GetStyle(3, 2), 5);
    bool b;
    EXPECT_TRUE(Cells.GetBoolean(2, 2, b));

    TXLSCellCopy copy = Cells.CopyCell(4, 300);
    Cells.InsertCell(9, 9, copy);
    Cells.InsertCell(10, 9, copy);
    Cells.FreeCell(copy);
    Cells.GetString(10, 9, s);
    EXPECT_EQ(s, "moving");
    Cells.MoveCell(50, 50, 9, 9); // nothing at the source: the destination stays
    EXPECT_FALSE(Cells.EmptyCell(9, 9));
    ExpectExactUses();
}

TEST_F(CellStore, WalkInRowAndColumnOrder) {
    EXPECT_FALSE(Cells.BeginIterate(0));
    Cells.StoreFloat(0, 0, 0, 1); // A1
    Cells.StoreFloat(2, 0, 0, 2); // C1
    Cells.StoreString(1, 1, 0, "B2");
    Cells.SetRowStyle(5, 1); // a header without cells is no cell
    Cells.AddFormula(3, 700, 0, "1+1", 2.0);
    std::vector<std::string> seen;
    ASSERT_TRUE(Cells.BeginIterate(0));
    while (Cells.IterateNext())
        seen.push_back(Cells.IterRefStr());
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "C1", "B2", "D701"}));
    ASSERT_TRUE(Cells.BeginIterate(2));
    ASSERT_TRUE(Cells.IterateNext());
    EXPECT_EQ(Cells.IterRefStr(), "D701");
    EXPECT_EQ(Cells.IterFormulaType(), xcftNormal);
    Cells.IterGetFormula();
    EXPECT_EQ(Cells.FormulaHelper().Formula(), "1+1");
    EXPECT_THROW(Cells.IterGetFloat(), EXLSError);

    Cells.BeginIterateRow(-1);
    ASSERT_TRUE(Cells.IterateNextRow());
    ASSERT_TRUE(Cells.IterateNextCol());
    EXPECT_EQ(Cells.IterGetFloat(), 1);
    EXPECT_THROW(Cells.IterGetStringIndex(), EXLSError);
    ASSERT_TRUE(Cells.IterateNextCol());
    EXPECT_FALSE(Cells.IterateNextCol());
    ASSERT_TRUE(Cells.IterateNextRow());
    EXPECT_EQ(Cells.IterCellRow(), 1);
    ASSERT_TRUE(Cells.IterateNextRow());
    EXPECT_EQ(Cells.IterCellRow(), 5);
    EXPECT_FALSE(Cells.IterateNextCol());
    ASSERT_TRUE(Cells.IterateNextRow());
    EXPECT_EQ(Cells.IterCellRow(), 700);
    EXPECT_FALSE(Cells.IterateNextRow());
    EXPECT_FALSE(Cells.IterateNextRow()); // an ended walk stays ended
    EXPECT_FALSE(Cells.IterateNext());
}

TEST_F(CellStore, ClearReleasesEveryUse) {
    Cells.StoreString(0, 0, 2, "gone");
    Cells.AddFormula(1, 300, 3, "1", 1.0);
    Cells.SetRowStyle(5, 4);
    Cells.Clear();
    EXPECT_EQ(Cells.GetLastRow(), -1);
    ExpectExactUses();
}

TEST_F(CellStore, UsedArea) {
    EXPECT_TRUE(Cells.CalcDimensions());
    EXPECT_EQ(Cells.Dimension(), (TXLSCellArea{0, 0, 0, 0}));
    Cells.StoreFloat(2, 299, 0, 1); // C300, block 0 empty
    EXPECT_FALSE(Cells.CalcDimensions());
    EXPECT_EQ(Cells.Dimension(), (TXLSCellArea{299, 299, 2, 2}));
    for (int r = 0; r <= 10; ++r)
        Cells.StoreFloat(4, r, 0, r);
    Cells.SetRowStyle(500, 1);
    Cells.CalcDimensions();
    EXPECT_EQ(Cells.Dimension(), (TXLSCellArea{0, 500, 2, 4}));
    int32_t c1, c2;
    Cells.StoreFloat(3, 7, 0, 1);
    Cells.StoreFloat(7, 7, 0, 1);
    Cells.CalcRowDimensions(7, c1, c2);
    EXPECT_EQ(c1, 3);
    EXPECT_EQ(c2, 7);
    Cells.CalcRowDimensions(500, c1, c2);
    EXPECT_EQ(c1, -1);
    EXPECT_EQ(c2, -1);
}

// Long rows (thousands of cells, kept in pieces) under a random mix of writes of every kind and
// width, deletes (the last cell too), appends past gaps, column inserts and shifting deletes
// (which also make long rows short and short rows long) and row shifts, checked against a map
// after every step: the structure each time, every cell through look-ups left to right and
// right to left and through the row cursor every few steps, and every use count.
TEST_F(CellStore, LongRowEditsAgreeWithAMap) {
    struct TWant {
        int Kind; // 0 number, 1 boolean, 2 text, 3 formula, 4 blank
        double Number;
        std::string Text;
        int Style;
        bool operator==(const TWant&) const = default;
    };
    std::map<std::pair<int, int>, TWant> want; // (row, column)
    uint64_t s = 2024;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    const double numbers[] = {1, 300, 70000, 2.5, 0.1 + 0.2, 1e300, -7};
    const int rows[] = {0, 1, 7, 300};
    // A cell written over keeps its format when it has one (a formula: always).
    auto put = [&](int row, int col, TWant w) {
        if (auto it = want.find({row, col}); it != want.end() && (it->second.Style || w.Kind == 3))
            w.Style = it->second.Style;
        switch (w.Kind) {
        case 0:
            Cells.UpdateFloatOF(col, row, w.Number, w.Style);
            break;
        case 1:
            Cells.UpdateBooleanOF(col, row, w.Number != 0, w.Style);
            break;
        case 2:
            Cells.UpdateStringOF(col, row, w.Text, w.Style);
            break;
        case 3:
            Cells.AddFormula(col, row, w.Style, "A1+B2*C3-D4+E5/F6+G7+" + std::to_string(col),
                             w.Number);
            break;
        default:
            Cells.UpdateBlankOF(col, row, w.Style);
            break;
        }
        want[{row, col}] = w;
    };
    auto randomCell = [&]() {
        TWant w{next(5), numbers[next(7)], "text " + std::to_string(next(20)), next(4)};
        if (w.Kind == 4 && w.Style == 0) w.Style = 1; // a blank holds a format
        if (w.Kind == 1) w.Number = next(2);
        return w;
    };
    auto lastCol = [&](int row) {
        auto it = want.lower_bound({row + 1, -1});
        return it == want.begin() || std::prev(it)->first.first != row
                   ? -1
                   : std::prev(it)->first.second;
    };
    auto expectCell = [&](int row, int col, const TXLSCellItem& c, const TWant& w) {
        static const TXLSCellType kinds[] = {xctFloat, xctBoolean, xctString, xctFloatFormula,
                                             xctBlank};
        ASSERT_EQ(Cells.CellType(c), kinds[w.Kind]) << row << "," << col;
        ASSERT_EQ(Cells.GetStyle(c), w.Style) << row << "," << col;
        std::string text;
        switch (w.Kind) {
        case 0:
            ASSERT_EQ(Cells.GetFloat(c), w.Number) << row << "," << col;
            break;
        case 1:
            ASSERT_EQ(Cells.GetBoolean(c), w.Number != 0) << row << "," << col;
            break;
        case 2:
            ASSERT_TRUE(Cells.GetString(col, row, text));
            ASSERT_EQ(text, w.Text) << row << "," << col;
            break;
        case 3:
            ASSERT_EQ(Cells.GetFormulaValFloat(c), w.Number) << row << "," << col;
            break;
        default:
            break;
        }
    };
    auto checkAll = [&](int step) {
        std::vector<int> present;
        for (auto& [key, w] : want)
            if (present.empty() || present.back() != key.first) present.push_back(key.first);
        TXLSCellRowCursor cursor(Cells);
        for (int row : present) {
            auto first = want.lower_bound({row, 0}), end = want.lower_bound({row + 1, 0});
            cursor.SetRow(row);
            int32_t col;
            TXLSCellItem c;
            for (auto it = first; it != end; ++it) {
                ASSERT_TRUE(cursor.Next(col, c)) << "step " << step << " row " << row;
                ASSERT_EQ(col, it->first.second) << "step " << step << " row " << row;
                expectCell(row, col, c, it->second);
            }
            ASSERT_FALSE(cursor.Next(col, c)) << "step " << step << " row " << row;
            const int last = lastCol(row);
            for (int col2 = last + 1; col2 >= 0; col2 -= 1 + col2 % 5) { // right to left
                auto it = want.find({row, col2});
                ASSERT_EQ(Cells.EmptyCell(col2, row), it == want.end()) << step << " " << col2;
            }
            for (int col2 = 0; col2 <= last; ++col2) { // left to right
                TXLSCellItem c2;
                auto it = want.find({row, col2});
                ASSERT_EQ(Cells.FindCell(col2, row, c2), it != want.end()) << step << " " << col2;
                if (it != want.end()) expectCell(row, col2, c2, it->second);
            }
        }
    };
    for (int row : {0, 7, 300}) // long rows of numbers of mixed widths
        for (int col = 0; col < 2500; ++col)
            put(row, col, TWant{0, numbers[col % 7], "", 0});
    for (int col = 0; col < 40; col += 3)
        put(1, col, randomCell());
    for (int col = 0; col < 900; col += 1 + col % 2) // formulas over numbers: pieces split
        put(7, col, TWant{3, numbers[col % 7], "", col % 4});
    for (int step = 0; step < 6000; ++step) {
        const int row = rows[next(4)], op = next(1000);
        if (op < 375) { // mostly formulas near the row's start: its pieces grow and split
            TWant w = randomCell();
            if (next(3) != 0) w = TWant{3, numbers[next(7)], "", next(4)};
            put(row, next(400), w);
        } else if (op < 750) { // anywhere in the row or a little past its end
            put(row, next(std::max(lastCol(row) + 20, 40)), randomCell());
        } else if (op < 875) {
            const int col = next(std::max(lastCol(row) + 1, 1));
            Cells.DeleteCell(col, row);
            want.erase({row, col});
        } else if (op < 925) { // the row's last cell: the row ends earlier
            if (const int col = lastCol(row); col >= 0) {
                Cells.DeleteCell(col, row);
                want.erase({row, col});
            }
        } else if (op < 965) { // past a gap of empty runs
            if (lastCol(row) < 9000) put(row, lastCol(row) + 1 + next(400), randomCell());
        } else if (op < 975) {
            const int col = next(2600), n = 1 + next(60);
            Cells.InsertColumns(col, n);
            std::map<std::pair<int, int>, TWant> moved;
            for (auto& [key, w] : want)
                moved[{key.first, key.second >= col ? key.second + n : key.second}] = w;
            want.swap(moved);
        } else if (op < 985) { // now and then most of every row goes
            const int col1 = next(2600), col2 = col1 + (next(10) == 0 ? 2400 : next(80));
            Cells.DeleteAndShiftColumns(col1, col2);
            std::map<std::pair<int, int>, TWant> moved;
            for (auto& [key, w] : want)
                if (key.second < col1)
                    moved[key] = w;
                else if (key.second > col2)
                    moved[{key.first, key.second - (col2 - col1 + 1)}] = w;
            want.swap(moved);
        } else { // rows shift: long rows move by their address
            const bool insert = next(2) == 0;
            const int at = next(310), n = 1 + next(8);
            std::map<std::pair<int, int>, TWant> moved;
            for (auto& [key, w] : want) {
                if (insert && !want.empty() && want.rbegin()->first.first >= at)
                    moved[{key.first >= at ? key.first + n : key.first, key.second}] = w;
                else if (insert)
                    moved[key] = w;
                else if (key.first < at || key.first >= at + n)
                    moved[{key.first >= at ? key.first - n : key.first, key.second}] = w;
            }
            if (insert)
                Cells.InsertRows(at, n);
            else
                Cells.DeleteAndShiftRows(at, at + n - 1);
            want.swap(moved);
        }
        ASSERT_EQ(Cells.CheckIntegrity(), "") << "step " << step;
        if (step % 150 == 0) {
            checkAll(step);
            if (HasFatalFailure()) return;
        }
    }
    checkAll(-1);
    ExpectExactUses();
}

// A column edit rewrites every row of a block: the block's area is written anew once, so no
// bytes are moved to make or give back room (shrinking row after row used to move the rest of
// the block for each row, some 256 / 2 times the block's bytes); every cell reads back and
// every use stays exact.
TEST_F(CellStore, ColumnEditsOfEveryRowMoveNoBytes) {
    constexpr int kRows = 3 * MMU_ROWS_PER_BLOCK, kCols = 60;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            c == 7 ? Cells.StoreString(c, r, 1, "s" + std::to_string(r % 9))
                   : Cells.StoreFloat(c, r, 0, 1000 + c);
    Cells.SetRowStyle(5, 2); // a row header of its own stays with a row left without cells
    struct TCase {
        const char* Name;
        std::function<void()> Edit;
        std::function<int(int)> Col; // where the cell of column c went, -1 gone
    };
    const TCase cases[] = {
        {"delete and shift", [&] { Cells.DeleteAndShiftColumns(5, 24); },
         [](int c) { return c < 5    ? c
                            : c > 24 ? c - 20
                                     : -1; }},
        {"insert inside the rows", [&] { Cells.InsertColumns(3, 200); },
         [](int c) { return c < 3 ? c : c + 200; }},
        {"delete without shifting", [&] { Cells.DeleteColumns(0, 2); },
         [](int c) { return c < 3 ? -1 : c; }},
    };
    std::vector<int> at(kCols); // the column each original column now stands in
    for (int c = 0; c < kCols; ++c)
        at[c] = c;
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        const std::size_t before = Cells.MovedBytes();
        k.Edit();
        EXPECT_EQ(Cells.MovedBytes(), before);
        for (int& c : at)
            if (c >= 0) c = k.Col(c);
        ExpectExactUses();
        for (int r = 0; r < kRows; r += 37)
            for (int c = 0; c < kCols; ++c) {
                if (at[c] < 0) continue;
                if (c == 7) {
                    std::string text;
                    ASSERT_TRUE(Cells.GetString(at[c], r, text)) << r;
                    EXPECT_EQ(text, "s" + std::to_string(r % 9));
                } else {
                    ASSERT_EQ(Cells.GetFloat(at[c], r), 1000 + c) << r << "," << c;
                }
            }
    }
    // Emptied rows go unless their header is their own.
    Cells.DeleteAndShiftColumns(0, XLS_MAXCOL);
    EXPECT_EQ(Cells.GetLastRow(), 5);
    EXPECT_EQ(Cells.GetRowStyle(5), 2);
    EXPECT_EQ(Cells.FindRow(4), nullptr);
    ExpectExactUses();
}
