// An argument of a worksheet function seen as a grid of values: a block of one sheet's cells,
// an array, or a single value. Functions that pair or index positions (the criteria functions,
// the lookups) read through it without copying the range.
#pragma once

#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSColumnCache5.h"
#include "spreadsheet/formula/XLSValueStack5.h"

#include <algorithm>

namespace xls {

struct TXLSRangeView {
    TXLSFormulaValue V;
    TXLSCellMMU* Cells = nullptr; // not owned
    TXLSArrayItem* Arr = nullptr; // not owned
    int32_t Col = 0, Row = 0, W = 1, H = 1;
    // The pass's copy of a one-column area of cells (UseColumnCache), nullptr when read in place.
    TXLSColumnCache::TColumn* Column = nullptr;

    // False for an area list, an error reference or another kind that is no grid.
    bool Init(const TXLSFormulaValue& A) {
        V = A;
        Cells = nullptr;
        Arr = nullptr;
        Column = nullptr;
        Col = Row = 0;
        W = H = 1;
        switch (A.RefType) {
        case xfrtNone:
            return true;
        case xfrtRef:
        case xfrtArea:
            Cells = A.Cells;
            Col = A.Col1, Row = A.Row1;
            W = A.Col2 - A.Col1 + 1, H = A.Row2 - A.Row1 + 1;
            return Cells != nullptr;
        case xfrtArray:
            Arr = A.Array();
            W = Arr->Width(), H = Arr->Height();
            return W > 0 && H > 0;
        default:
            return false;
        }
    }
    bool IsCells() const { return Cells != nullptr; }
    // A one-column area of cells read again in a recalculation pass is read from the pass's
    // copy of its values.
    void UseColumnCache(const TValueStack& S) {
        Column = Cells && W == 1 && S.ColumnCache
                     ? S.ColumnCache->Find(Cells, Col, Row, Row + H - 1, DataRows())
                     : nullptr;
    }
    int64_t Count() const { return int64_t(W) * H; }
    // Rows that can hold a value: rows past the sheet's used range are blank.
    int32_t DataRows() const { return Cells ? std::clamp(Cells->GetLastRow() - Row + 1, 0, H) : H; }
    // The positions (in reading order) that can hold a value.
    int64_t DataCount() const { return int64_t(W) * DataRows(); }
    // The value at column AC and row AR of the grid (0-based); blank outside.
    void Get(int32_t AC, int32_t AR, const TValueStack& S, TXLSFormulaValue& AOut) const {
        if (AC < 0 || AR < 0 || AC >= W || AR >= H) {
            AOut = TXLSFormulaValue{};
        } else if (Column && FromColumn(AR, AOut)) {
            AOut.RefType = xfrtNone;
        } else if (Arr) {
            AOut = Arr->GetAsFormulaValue(AC, AR);
        } else if (!Cells) {
            AOut = V;
        } else if (Col + AC <= XLS_MAXCOL && Row + AR <= XLS_MAXROW) {
            S.ItemValue(Cells, Find(Col + AC, Row + AR, S), AOut);
            AOut.RefType = xfrtNone;
        } else {
            AOut = TXLSFormulaValue{};
        }
    }
    // The value at reading position AIndex (row by row).
    void Get(int64_t AIndex, const TValueStack& S, TXLSFormulaValue& AOut) const {
        Get(static_cast<int32_t>(AIndex % W), static_cast<int32_t>(AIndex / W), S, AOut);
    }
    // As Get at reading position AIndex, except that a cell holding a shared text gives the
    // text's index in the string table without reading it; -1 otherwise, the value in AOut.
    int32_t GetOrTextIndex(int64_t AIndex, const TValueStack& S, TXLSFormulaValue& AOut) const {
        const int32_t c = static_cast<int32_t>(AIndex % W), r = static_cast<int32_t>(AIndex / W);
        if (Column && c == 0 && r < H) {
            const std::size_t i = static_cast<std::size_t>(r);
            if (i < Column->Values.size() && Column->Values[i].Kind == TXLSColumnCache::TKind::Text)
                return Column->Values[i].Code;
            Get(c, r, S, AOut);
            return -1;
        }
        if (Cells && c < W && r < H && Col + c <= XLS_MAXCOL && Row + r <= XLS_MAXROW) {
            const TXLSCellItem item = Find(Col + c, Row + r, S);
            if (item.Data && Cells->CellType(item) == xctString) {
                const int32_t index = Cells->GetStringSST(item);
                if (index >= 0) return index;
            }
            S.ItemValue(Cells, item, AOut);
            AOut.RefType = xfrtNone;
            return -1;
        }
        Get(c, r, S, AOut);
        return -1;
    }

private:
    // Areas of at most this many columns are read down their columns through the stack's
    // column readers (a table read by many formulas keeps where its cells lie).
    static constexpr int32_t kColumnReaders = 4;
    // The cell at (ACol, ARow) of the store; no data when there is none.
    TXLSCellItem Find(int32_t ACol, int32_t ARow, const TValueStack& S) const {
        TXLSCellItem item;
        if (W <= kColumnReaders)
            S.Columns().Get(Cells, ACol).Find(ARow, item);
        else
            Cells->FindCell(ACol, ARow, item);
        return item;
    }

    // The value at row AR from the pass's copy as the store would give it; false for a value
    // the copy does not hold (the cell is read).
    bool FromColumn(int32_t AR, TXLSFormulaValue& AOut) const {
        using TKind = TXLSColumnCache::TKind;
        const std::size_t i = static_cast<std::size_t>(AR);
        const TXLSColumnCache::TValue& c =
            i < Column->Values.size() ? Column->Values[i] : TXLSColumnCache::TValue{};
        if (c.Kind == TKind::Other || c.Kind == TKind::Text) return false;
        AOut.vStr.clear();
        AOut.Empty = c.Kind == TKind::Absent;
        switch (c.Kind) {
        case TKind::Number:
            AOut.ValType = xfvtFloat;
            AOut.vFloat = c.Number;
            break;
        case TKind::Boolean:
            AOut.ValType = xfvtBoolean;
            AOut.vBool = c.Code != 0;
            break;
        case TKind::Error:
            AOut.ValType = xfvtError;
            AOut.vErr = static_cast<TXc12CellError>(c.Code);
            break;
        default:
            AOut.ValType = xfvtUnknown;
            break;
        }
        return true;
    }
};

} // namespace xls
