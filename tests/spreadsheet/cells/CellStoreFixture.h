// The fixture of the cell-store tests: a store on a style sheet with formats 1..9 kept alive
// by the test, and a check that every use count the store holds is exact.
#pragma once

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <gtest/gtest.h>

namespace xls {

struct CellStore : ::testing::Test {
    TXc12DataStyleSheet Styles;
    TXc12DataSST Sst{&Styles};
    TXLSCellMMU Cells{0, &Sst, &Styles};

    CellStore() {
        for (int i = 1; i <= 9; ++i) { // formats 1..9 (font sizes 21..29)
            Styles.XFEditor().BeginEdit(nullptr);
            Styles.XFEditor().SetFontSize(20 + i);
            Styles.XFEditor().UseStyle(Styles.XFEditor().EndEdit()); // kept alive by the test
        }
    }
    std::uint8_t Code(int col, int row) {
        TXLSCellItem c;
        return Cells.FindCell(col, row, c) ? c.XLate : 0;
    }
    TXLSCellItem Item(int col, int row) {
        TXLSCellItem c;
        Cells.FindCell(col, row, c);
        return c;
    }
    const std::uint8_t* Vector(int row) { return Cells.FindRow(row) - MMU_VECTOR_PREFIX; }
    // The counts the store holds must be the style sheet's and string table's, less the test's.
    void ExpectExactUses() {
        std::vector<int32_t> styles, strings;
        Cells.CountUses(styles, strings);
        for (int32_t i = 0; i < Styles.XFs().Count(); ++i) {
            int32_t extra = i >= 1 && i <= 9 ? 1 : 0;
            ASSERT_EQ(Styles.XFs()[i]->RefCount(), styles[i] + extra) << "format " << i;
        }
        for (int32_t i = 0; i < Sst.Count(); ++i)
            if (Sst.GetItems(i)) {
                ASSERT_EQ(TXc12DataSST::RefCount(Sst.GetItems(i)), strings[i]) << "string " << i;
            }
        ASSERT_EQ(Cells.CheckIntegrity(), "");
    }
};

} // namespace xls
