// Copies and moves between sheets and between workbooks read the cells and records that exist:
// a sheet holding only A1 and XFD1048576 is carried by a bounded number of look-ups in the cell
// stores, not one per position of the area between them, and both cells arrive whole.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

using namespace xls;

namespace {

constexpr int32_t kFarCol = XLS_MAXCOL, kFarRow = XLS_MAXROW;

// A1 = 1 shown as "1.00"; XFD1048576 = 2.5 shown as "2.500", in a row 30 points high and a
// column 5,000 wide.
void FillSource(TXLSWorksheet& S) {
    S.SetAsFloat(0, 0, 1);
    S.Cell(0, 0)->SetNumberFormat("0.00");
    S.SetAsFloat(kFarCol, kFarRow, 2.5);
    S.Cell(kFarCol, kFarRow)->SetNumberFormat("0.000");
    S.Rows().Items(kFarRow).SetHeight(600);
    S.Columns().Items(kFarCol).SetWidth(5000);
}

struct TCase {
    const char* Name;
    // Sheet 0 of the book (or of the other book) onto sheet 1 of the book.
    std::function<void(TTabulon5& ABook, TTabulon5& AOther)> Run;
    bool FromOther = false; // the source is the other book's sheet
    bool Moves = false;     // the source loses its cells
    bool Rows = false;      // row records come along
    bool Cols = false;      // column records come along
    bool Deletes = true;    // a destination cell under an empty source position goes
};

using TCells = std::map<std::pair<int32_t, int32_t>, double>; // (row, col) -> value

TCells CellsOf(const TXLSWorksheet& S) {
    TCells m;
    const TXLSCellMMU& cells = S.MMUCells();
    cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
        m[{ARow, ACol}] = cells.GetFloat(ACell);
    });
    return m;
}

} // namespace

// The walk of the cells that exist gives what a visit of every position of the area gives: a
// source cell lands, an empty source position empties its landing place, landings off the sheet
// are skipped (areas given either way round, moved up, down and over the sheet's edges).
TEST(SheetCopyWalk, AgreesWithEveryPositionOfTheArea) {
    const std::array<int32_t, 6> copies[] = {
        {2, 2, 9, 9, 4, 1},   {0, 0, 11, 11, 0, 0},
        {3, 3, 8, 8, 0, 0},   {9, 9, 2, 2, 1, 1},
        {5, 0, 5, 11, 20, 3}, {0, 4, 11, 4, 2, 0},
        {2, 2, 9, 9, -3, -2}, {0, 0, 11, 11, XLS_MAXCOL - 5, XLS_MAXROW - 5},
    };
    std::mt19937 rnd(124);
    for (const auto& k : copies) {
        SCOPED_TRACE(testing::Message() << k[0] << "," << k[1] << ":" << k[2] << "," << k[3]
                                        << " to " << k[4] << "," << k[5]);
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(2);
        TXLSWorksheet& src = *book.Items(0);
        TXLSWorksheet& dest = *book.Items(1);
        for (int32_t i = 0; i < 60; ++i) {
            int32_t c = static_cast<int32_t>(rnd() % 12), r = static_cast<int32_t>(rnd() % 12);
            src.SetAsFloat(c, r, r * 100 + c + 0.5);
            c = static_cast<int32_t>(rnd() % 24), r = static_cast<int32_t>(rnd() % 24);
            dest.SetAsFloat(c, r, -(r * 100 + c));
            dest.SetAsFloat(XLS_MAXCOL - c % 8, XLS_MAXROW - r % 8, -1);
        }
        const TCells from = CellsOf(src);
        TCells want = CellsOf(dest);
        const int32_t c1 = std::min(k[0], k[2]), r1 = std::min(k[1], k[3]);
        const int32_t c2 = std::max(k[0], k[2]), r2 = std::max(k[1], k[3]);
        for (int32_t r = r1; r <= r2; ++r)
            for (int32_t c = c1; c <= c2; ++c) {
                const int32_t x = c + k[4] - c1, y = r + k[5] - r1;
                if (x < 0 || y < 0 || x > XLS_MAXCOL || y > XLS_MAXROW) continue;
                if (auto f = from.find({r, c}); f != from.end())
                    want[{y, x}] = f->second;
                else
                    want.erase({y, x});
            }
        book.CopyCells(0, k[0], k[1], k[2], k[3], 1, k[4], k[5]);
        EXPECT_EQ(CellsOf(dest), want);
        EXPECT_EQ(CellsOf(src), from);
    }
}

TEST(SheetCopyWalk, FarCornerCostsItsCellsNotItsArea) {
    const TCase cases[] = {
        {"CopySheet", [](TTabulon5& B, TTabulon5&) { B.CopySheet(0, 1); }, false, false, true,
         true},
        {"CopyRows", [](TTabulon5& B, TTabulon5&) { B.CopyRows(0, 0, kFarRow, 1, 0); }, false,
         false, true},
        {"MoveRows", [](TTabulon5& B, TTabulon5&) { B.MoveRows(0, 0, kFarRow, 1, 0); }, false, true,
         true},
        {"CopyColumns", [](TTabulon5& B, TTabulon5&) { B.CopyColumns(0, 0, kFarCol, 1, 0); }, false,
         false, false, true},
        {"MoveColumns", [](TTabulon5& B, TTabulon5&) { B.MoveColumns(0, 0, kFarCol, 1, 0); }, false,
         true, false, true},
        {"CopyCells",
         [](TTabulon5& B, TTabulon5&) { B.CopyCells(0, 0, 0, kFarCol, kFarRow, 1, 0, 0); }},
        {"MoveCells",
         [](TTabulon5& B, TTabulon5&) { B.MoveCells(0, 0, 0, kFarCol, kFarRow, 1, 0, 0); }, false,
         true},
        {"CopySheet from another workbook",
         [](TTabulon5& B, TTabulon5& O) { B.CopySheet(O, 0, 1); }, true, false, true, true, false},
        {"CopyCells from another workbook",
         [](TTabulon5& B, TTabulon5& O) { B.CopyCells(O, 0, 0, 0, kFarCol, kFarRow, 1, 0, 0); },
         true, false, false, false, false},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TTabulon5 book(rtl::TFormatSettings::Invariant()), other(rtl::TFormatSettings::Invariant());
        book.Clear(2);
        other.Clear(1);
        TXLSWorksheet& src = t.FromOther ? *other.Items(0) : *book.Items(0);
        TXLSWorksheet& dest = *book.Items(1);
        FillSource(src);
        dest.SetAsFloat(1, 1, 7); // B2, under an empty source position
        const std::size_t before = src.MMUCells().Lookups() + dest.MMUCells().Lookups();
        t.Run(book, other);
        const std::size_t looked = src.MMUCells().Lookups() + dest.MMUCells().Lookups() - before;
        EXPECT_LT(looked, 100u) << "positions looked up one by one";

        EXPECT_EQ(dest.AsFmtString(0, 0), "1.00");
        EXPECT_EQ(dest.AsFmtString(kFarCol, kFarRow), "2.500");
        EXPECT_EQ(dest.MMUCells().EmptyCell(1, 1), t.Deletes);
        if (t.Rows) {
            EXPECT_EQ(dest.Rows().Items(kFarRow).Height(), 600);
        }
        if (t.Cols) {
            EXPECT_EQ(dest.Columns().Items(kFarCol).Width(), 5000);
        }
        EXPECT_EQ(src.MMUCells().EmptyCell(0, 0), t.Moves);
        EXPECT_EQ(src.MMUCells().EmptyCell(kFarCol, kFarRow), t.Moves);
        if (t.Moves && t.Rows) {
            EXPECT_EQ(src.Rows().Items(kFarRow).Height(), 300);
        }
        if (t.Moves && t.Cols) {
            EXPECT_EQ(src.Columns().FindRecord(kFarCol), nullptr);
        }
    }
}
