// Reference adjustment: the references of a token array follow copied or moved cells, inserted
// or deleted rows, columns and sheets. Tokens are rewritten in place; a reference that can no
// longer be represented becomes its #REF! form of the same size.
#include "spreadsheet/formula/XLSFormula5.h"

#include "spreadsheet/model/Xc12Utils5.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace xls {

namespace {

constexpr std::uint8_t kErrRef = 4;

// Field offsets from the id byte (records of XLSFormulaTypes5.h). A 3-d record's second sheet
// follows its first, so the code reaches it at the sheet's offset + 1.
constexpr std::size_t kRefRow = offsetof(TXLSPtgsRef, Row), kRefCol = offsetof(TXLSPtgsRef, Col),
                      kRefSheet = offsetof(TXLSPtgsRef1d, Sheet);
constexpr std::size_t kAreaRow1 = offsetof(TXLSPtgsArea, Row1),
                      kAreaRow2 = offsetof(TXLSPtgsArea, Row2),
                      kAreaCol1 = offsetof(TXLSPtgsArea, Col1),
                      kAreaCol2 = offsetof(TXLSPtgsArea, Col2),
                      kAreaSheet = offsetof(TXLSPtgsArea1d, Sheet);
static_assert(kRefRow == 1 && kRefCol == 9 && kRefSheet == 11);
static_assert(kAreaRow1 == 1 && kAreaRow2 == 9 && kAreaCol1 == 17 && kAreaCol2 == 19 &&
              kAreaSheet == 21);
static_assert(offsetof(TXLSPtgsRef3d, Sheet1) == kRefSheet &&
              offsetof(TXLSPtgsRef3d, Sheet2) == kRefSheet + 1 &&
              offsetof(TXLSPtgsArea3d, Sheet1) == kAreaSheet &&
              offsetof(TXLSPtgsArea3d, Sheet2) == kAreaSheet + 1);

struct TCoord {
    std::uint8_t* P;
    bool Row;
    int32_t Get() const {
        return Row ? static_cast<int32_t>(static_cast<std::uint32_t>(ReadPtg<std::uint64_t>(P)) &
                                          XLS_ROW_MASK)
                   : ReadU16(P) & XLS_COL_MASK;
    }
    bool Abs() const {
        return Row ? (ReadPtg<std::uint64_t>(P) & XLS_ROW_ABS) != 0
                   : (ReadU16(P) & XLS_COL_ABS) != 0;
    }
    void Set(int32_t AValue) const {
        if (Row)
            WritePtg<std::uint64_t>(P,
                                    static_cast<std::uint32_t>(AValue) | (Abs() ? XLS_ROW_ABS : 0));
        else
            WritePtg<std::uint16_t>(P,
                                    static_cast<std::uint16_t>(AValue | (Abs() ? XLS_COL_ABS : 0)));
    }
    int32_t Max() const { return Row ? XLS_MAXROW : XLS_MAXCOL; }
};

void MakeRefError(std::uint8_t* P) {
    if (P[0] == xptgRef)
        P[0] = xptgRefErr;
    else if (P[0] == xptgRef1d)
        P[0] = xptgRef1dError, P[kRefSheet] = kErrRef;
}

void MakeAreaError(std::uint8_t* P) {
    std::uint8_t id = P[0];
    P[0] = GetAreaErrorId(id);
    if (id == xptgArea1d) P[kAreaSheet] = kErrRef;
}

bool IsRefToken(std::uint8_t AId) {
    return AId == xptgRef || AId == xptgRef1d;
}
bool IsAreaToken(std::uint8_t AId) {
    return AId == xptgArea || AId == xptgArea1d;
}

// An area over every row (C:C) or every column (3:3) spans the sheet in that direction:
// lines inserted or deleted there neither move nor cut it, and a copy keeps it whole.
bool SpansSheet(int32_t AFirst, int32_t ALast, const TCoord& C) {
    return AFirst == 0 && ALast >= C.Max();
}

// Rows (or columns) ARow.. inserted (ADelta > 0) or deleted (ADelta < 0) for one single
// coordinate; false when the reference dies.
bool ShiftSingle(const TCoord& C, int32_t AAt, int32_t ADelta) {
    int32_t last = AAt - ADelta - 1, v = C.Get();
    if (ADelta < 0 && v >= AAt && v <= last) return false;
    if (v >= AAt) {
        v += ADelta;
        if (v < 0 || v > C.Max()) return false;
        C.Set(v);
    }
    return true;
}

// The two corners of an area; false when the area dies. Lines inserted at or before the
// area's first line move it, lines inserted after its first line make it grow (as spreadsheets
// do: A5:A10 with rows inserted at row 5 becomes A8:A13); corners inside a deleted band are
// drawn to its edges; the corners must stay in order.
bool ShiftArea(const TCoord& A, const TCoord& B, int32_t AAt, int32_t ADelta) {
    int32_t last = AAt - ADelta - 1, v1 = A.Get(), v2 = B.Get();
    if (SpansSheet(v1, v2, A)) return true;
    if (ADelta < 0 && v1 >= AAt && v2 <= last) return false;
    auto shift = [&](int32_t v, bool first) {
        if (v > last) return v + ADelta;
        return first ? AAt : AAt - 1;
    };
    if (v1 > AAt || (ADelta > 0 && v1 == AAt)) v1 = shift(v1, true);
    if (v2 >= AAt) v2 = shift(v2, false);
    if (v1 < 0 || v2 < 0 || v1 > A.Max() || v2 > B.Max() || v1 > v2) return false;
    A.Set(v1);
    B.Set(v2);
    return true;
}

// The embedded area of a structured-reference token and of the table token after it.
std::size_t TableAreaOffset(std::uint8_t AId) {
    return AId == xptgTable      ? offsetof(TXLSPtgsTable, Area)
           : AId == xptgTableCol ? offsetof(TXLSPtgsTableCol, Area)
                                 : offsetof(TXLSPtgsTableSpecial, Area);
}
static_assert(offsetof(TXLSPtgsTable, Area) == 6 && offsetof(TXLSPtgsTableCol, Area) == 5 &&
              offsetof(TXLSPtgsTableSpecial, Area) == 3);

// A run of table columns ([[A]:[B]], the items AFirst and ALast) whose end columns went
// shrinks to the columns left between them, as an area does when its end lines are deleted:
// each gone end takes the nearest column kept inside the run (its old index, and the sheet
// column it now stands in). With every column of the run gone both ends stay, to become #REF!.
// ACols: the new index of each old column, -1 for one deleted.
void ShrinkColumnRun(std::uint8_t* AFirst, std::uint8_t* ALast, const std::vector<int32_t>& ACols) {
    auto a = ReadPtg<TXLSPtgsTableCol>(AFirst), b = ReadPtg<TXLSPtgsTableCol>(ALast);
    auto kept = [&](int32_t k) {
        return k >= 0 && k < static_cast<int32_t>(ACols.size()) && ACols[k] >= 0;
    };
    // The records are packed: their fields are copied out, never bound to a reference.
    const int32_t ca = a.ColId, cb = b.ColId;
    if (kept(ca) == kept(cb)) return; // both kept, or both gone
    const int32_t lo = std::min(ca, cb), hi = std::max(ca, cb);
    int32_t first = lo, last = hi;
    while (first <= hi && !kept(first))
        ++first;
    while (last >= lo && !kept(last))
        --last;
    // The sheet column of a kept old index, from the kept end's area (already moved).
    const TXLSPtgsTableCol& keep = kept(ca) ? a : b;
    auto column = [&](int32_t k) {
        return static_cast<std::uint16_t>(keep.Area.Col1 + ACols[k] - ACols[keep.ColId]);
    };
    TXLSPtgsTableCol& gone = kept(ca) ? b : a;
    const int32_t to = (&gone == &a) == (ca <= cb) ? first : last;
    gone.ColId = static_cast<std::uint16_t>(to);
    gone.Area.Col1 = gone.Area.Col2 = column(to);
    WritePtg(&gone == &a ? AFirst : ALast, gone);
}

} // namespace

std::uint8_t GetAreaErrorId(std::uint8_t AId) {
    return AId == xptgArea1d ? std::uint8_t{xptgArea1dError} : std::uint8_t{xptgAreaErr};
}

bool CheckAdjustSheetIndex(int32_t ASheet, int32_t ASheetIndex, int32_t ACount, int32_t& ANew) {
    ANew = ASheet;
    if (ACount > 0) {
        if (ASheet >= ASheetIndex) ANew = ASheet + ACount;
        return true;
    }
    if (ASheet < ASheetIndex) return true;
    if (ASheet < ASheetIndex - ACount) return false;
    ANew = ASheet + ACount;
    return true;
}

void TXLSFormulaHandler::AdjustCell(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ADeltaCol,
                                    int32_t ADeltaRow, bool ALockStartRow) {
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        auto* p = const_cast<std::uint8_t*>(it.CurrPtgs());
        bool area = IsAreaToken(p[0]);
        if (!area && !IsRefToken(p[0])) continue;
        struct Move {
            TCoord C;
            int32_t Delta;
            bool Lockable;
        };
        Move moves[4] = {{{p + (area ? kAreaCol1 : kRefCol), false}, ADeltaCol, false},
                         {{p + (area ? kAreaRow1 : kRefRow), true}, ADeltaRow, true},
                         {{p + kAreaCol2, false}, ADeltaCol, false},
                         {{p + kAreaRow2, true}, ADeltaRow, false}};
        int32_t n = area ? 4 : 2;
        bool bad = false;
        int32_t values[4];
        const bool wholeCols = area && SpansSheet(moves[1].C.Get(), moves[3].C.Get(), moves[1].C);
        const bool wholeRows = area && SpansSheet(moves[0].C.Get(), moves[2].C.Get(), moves[0].C);
        for (int32_t k = 0; k < n; ++k) {
            const Move& m = moves[k];
            values[k] = m.C.Get();
            if (m.C.Abs() || (m.Lockable && ALockStartRow)) continue;
            if (m.C.Row ? wholeCols : wholeRows) continue;
            values[k] += m.Delta;
            if (values[k] < 0 || values[k] > m.C.Max()) bad = true;
        }
        if (bad) {
            area ? MakeAreaError(p) : MakeRefError(p);
            continue;
        }
        for (int32_t k = 0; k < n; ++k)
            moves[k].C.Set(values[k]);
    }
}

void TXLSFormulaHandler::RowsChanged(std::uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                     int32_t AAt, int32_t ADelta, bool AOwnSheet, bool ARows) {
    std::vector<std::uint8_t*> items; // table items waiting for their table token
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        auto* p = const_cast<std::uint8_t*>(it.CurrPtgs());
        std::uint8_t id = p[0];
        if (id == xptgTableCol || id == xptgTableSpecial) {
            items.push_back(p);
            continue;
        }
        if (id == xptgTable) {
            // Tables follow their own rows and columns: their areas move, they never die.
            std::uint16_t sheet = ReadPtg<TXLSPtgsTable>(p).Sheet;
            items.push_back(p);
            if (sheet == ASheetIndex || (AOwnSheet && sheet == 0xFFFF)) {
                for (std::uint8_t* t : items) {
                    std::uint8_t* a = t + TableAreaOffset(t[0]);
                    TCoord c1{a + (ARows ? kAreaRow1 : kAreaCol1), ARows};
                    TCoord c2{a + (ARows ? kAreaRow2 : kAreaCol2), ARows};
                    bool thisRow = t[0] == xptgTableSpecial && (t[1] == xtssThisRow || t[2]);
                    if (!(ARows && thisRow)) ShiftArea(c1, c2, AAt, ADelta);
                }
            }
            items.clear();
            continue;
        }
        bool area = IsAreaToken(id);
        if (!area && !IsRefToken(id)) continue;
        bool qualified = id == xptgRef1d || id == xptgArea1d;
        if (qualified ? p[area ? kAreaSheet : kRefSheet] != ASheetIndex : !AOwnSheet) continue;
        if (area) {
            TCoord c1{p + (ARows ? kAreaRow1 : kAreaCol1), ARows};
            TCoord c2{p + (ARows ? kAreaRow2 : kAreaCol2), ARows};
            if (!ShiftArea(c1, c2, AAt, ADelta)) MakeAreaError(p);
        } else if (!ShiftSingle({p + (ARows ? kRefRow : kRefCol), ARows}, AAt, ADelta)) {
            MakeRefError(p);
        }
    }
}

bool TXLSTableMap::Identity() const {
    for (std::size_t i = 0; i < Tables.size(); ++i) {
        if (Tables[i] != static_cast<int32_t>(i)) return false;
        if (i < Columns.size())
            for (std::size_t k = 0; k < Columns[i].size(); ++k)
                if (Columns[i][k] != static_cast<int32_t>(k)) return false;
    }
    return true;
}

void TXLSFormulaHandler::AdjustTables(std::uint8_t* APtgs, int32_t APtgsSize, int32_t AOwnSheet,
                                      const TXLSTableMap& AMap, bool AKeepIds) {
    std::vector<std::uint8_t*> items; // table items waiting for their table token
    std::vector<std::size_t> runs;    // the first item of each run of two columns
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        auto* p = const_cast<std::uint8_t*>(it.CurrPtgs());
        if (p[0] == xptgTableCol || p[0] == xptgTableSpecial) {
            items.push_back(p);
            continue;
        }
        if (p[0] == xptgRange && items.size() >= 2 && items[items.size() - 2][0] == xptgTableCol &&
            items.back()[0] == xptgTableCol)
            runs.push_back(items.size() - 2);
        if (p[0] != xptgTable) continue;
        auto t = ReadPtg<TXLSPtgsTable>(p);
        const int32_t sheet = t.Sheet == 0xFFFF ? AOwnSheet : t.Sheet;
        if (sheet != AMap.Sheet) {
            items.clear();
            runs.clear();
            continue;
        }
        const int32_t table = t.TableId < AMap.Tables.size() ? AMap.Tables[t.TableId] : int32_t{-1};
        if (table < 0) p[TableAreaOffset(xptgTable)] = xptgAreaErr;
        if (table >= 0 && t.TableId < AMap.Columns.size())
            for (std::size_t r : runs)
                ShrinkColumnRun(items[r], items[r + 1], AMap.Columns[t.TableId]);
        runs.clear();
        for (std::uint8_t* q : items) {
            if (q[0] != xptgTableCol) continue;
            auto c = ReadPtg<TXLSPtgsTableCol>(q);
            const std::vector<int32_t>* cols =
                t.TableId < AMap.Columns.size() ? &AMap.Columns[t.TableId] : nullptr;
            const int32_t col =
                table >= 0 && cols && c.ColId < cols->size() ? (*cols)[c.ColId] : -1;
            if (col < 0) {
                q[TableAreaOffset(xptgTableCol)] = xptgAreaErr;
            } else if (!AKeepIds) {
                c.TableId = static_cast<std::uint16_t>(table);
                c.ColId = static_cast<std::uint16_t>(col);
                WritePtg(q, c);
            }
        }
        if (table >= 0 && !AKeepIds) {
            t.TableId = static_cast<std::uint16_t>(table);
            WritePtg(p, t);
        }
        items.clear();
    }
}

void TXLSFormulaHandler::AdjustCellRowsChanged(std::uint8_t* APtgs, int32_t APtgsSize,
                                               int32_t ASheetIndex, int32_t ARow,
                                               int32_t ADeltaRow) {
    RowsChanged(APtgs, APtgsSize, ASheetIndex, ARow, ADeltaRow, true, true);
}

void TXLSFormulaHandler::AdjustCellRowsChanged1d(std::uint8_t* APtgs, int32_t APtgsSize,
                                                 int32_t ASheetIndex, int32_t ARow,
                                                 int32_t ADeltaRow) {
    RowsChanged(APtgs, APtgsSize, ASheetIndex, ARow, ADeltaRow, false, true);
}

void TXLSFormulaHandler::AdjustCellColsChanged(std::uint8_t* APtgs, int32_t APtgsSize,
                                               int32_t ASheetIndex, int32_t ACol,
                                               int32_t ADeltaCol) {
    RowsChanged(APtgs, APtgsSize, ASheetIndex, ACol, ADeltaCol, true, false);
}

void TXLSFormulaHandler::AdjustCellColsChanged1d(std::uint8_t* APtgs, int32_t APtgsSize,
                                                 int32_t ASheetIndex, int32_t ACol,
                                                 int32_t ADeltaCol) {
    RowsChanged(APtgs, APtgsSize, ASheetIndex, ACol, ADeltaCol, false, false);
}

void TXLSFormulaHandler::AdjustCellsMoved(std::uint8_t* APtgs, int32_t APtgsSize,
                                          int32_t ASheetIndex, bool AOwnSheet, int32_t ACol1,
                                          int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                          int32_t ADeltaCol, int32_t ADeltaRow) {
    // The corners of one reference or area move together when all of it lies in the block.
    auto move = [&](std::uint8_t* P, std::size_t ARow1Off, std::size_t ARow2Off,
                    std::size_t ACol1Off, std::size_t ACol2Off) {
        TCoord r1{P + ARow1Off, true}, r2{P + ARow2Off, true};
        TCoord c1{P + ACol1Off, false}, c2{P + ACol2Off, false};
        if (r1.Get() < ARow1 || r2.Get() > ARow2 || c1.Get() < ACol1 || c2.Get() > ACol2)
            return true;
        const int32_t nr1 = r1.Get() + ADeltaRow, nr2 = r2.Get() + ADeltaRow;
        const int32_t nc1 = c1.Get() + ADeltaCol, nc2 = c2.Get() + ADeltaCol;
        if (nr1 < 0 || nc1 < 0 || nr2 > XLS_MAXROW || nc2 > XLS_MAXCOL) return false;
        r1.Set(nr1), c1.Set(nc1);
        if (ARow2Off != ARow1Off) r2.Set(nr2), c2.Set(nc2);
        return true;
    };
    std::vector<std::uint8_t*> items; // table items waiting for their table token
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        auto* p = const_cast<std::uint8_t*>(it.CurrPtgs());
        const std::uint8_t id = p[0];
        if (id == xptgTableCol || id == xptgTableSpecial) {
            items.push_back(p);
            continue;
        }
        if (id == xptgTable) {
            // The table's areas move when the table moved with the block.
            const std::uint16_t sheet = ReadPtg<TXLSPtgsTable>(p).Sheet;
            items.push_back(p);
            if (sheet == ASheetIndex || (AOwnSheet && sheet == 0xFFFF))
                for (std::uint8_t* t : items) {
                    std::uint8_t* a = t + TableAreaOffset(t[0]);
                    move(a, kAreaRow1, kAreaRow2, kAreaCol1, kAreaCol2);
                }
            items.clear();
            continue;
        }
        const bool area = IsAreaToken(id);
        if (!area && !IsRefToken(id)) continue;
        const bool qualified = id == xptgRef1d || id == xptgArea1d;
        if (qualified ? p[area ? kAreaSheet : kRefSheet] != ASheetIndex : !AOwnSheet) continue;
        if (area ? !move(p, kAreaRow1, kAreaRow2, kAreaCol1, kAreaCol2)
                 : !move(p, kRefRow, kRefRow, kRefCol, kRefCol))
            area ? MakeAreaError(p) : MakeRefError(p);
    }
}

bool TXLSFormulaHandler::SheetIndexFits(const std::uint8_t* APtgs, int32_t APtgsSize,
                                        int32_t ASheetIndex, int32_t ACount) {
    if (ACount <= 0) return true;
    auto fits = [&](int32_t ASheet, int32_t AMax) {
        return ASheet < ASheetIndex || ASheet + int64_t(ACount) <= AMax;
    };
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        const std::uint8_t* p = it.CurrPtgs();
        switch (p[0]) {
        case xptgRef1d:
            if (!fits(p[kRefSheet], 0xFF)) return false;
            break;
        case xptgArea1d:
            if (!fits(p[kAreaSheet], 0xFF)) return false;
            break;
        case xptgRef3d:
            if (!fits(p[kRefSheet], 0xFF) || !fits(p[kRefSheet + 1], 0xFF)) return false;
            break;
        case xptgArea3d:
            if (!fits(p[kAreaSheet], 0xFF) || !fits(p[kAreaSheet + 1], 0xFF)) return false;
            break;
        case xptgTable: {
            const auto t = ReadPtg<TXLSPtgsTable>(p);
            if (t.Sheet != 0xFFFF && !fits(t.Sheet, 0xFFFE)) return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void TXLSFormulaHandler::AdjustSheetIndex(std::uint8_t* APtgs, int32_t APtgsSize,
                                          int32_t ASheetIndex, int32_t ACount) {
    TXLSIteratePtgs it(APtgs, APtgsSize);
    while (it.Next()) {
        auto* p = const_cast<std::uint8_t*>(it.CurrPtgs());
        std::uint8_t id = p[0];
        int32_t n1, n2;
        if (id == xptgRef1d || id == xptgArea1d) {
            std::size_t off = id == xptgRef1d ? kRefSheet : kAreaSheet;
            if (CheckAdjustSheetIndex(p[off], ASheetIndex, ACount, n1))
                p[off] = static_cast<std::uint8_t>(n1);
            else
                id == xptgRef1d ? MakeRefError(p) : MakeAreaError(p);
        } else if (id == xptgRef3d || id == xptgArea3d) {
            std::size_t off = id == xptgRef3d ? kRefSheet : kAreaSheet;
            bool k1 = CheckAdjustSheetIndex(p[off], ASheetIndex, ACount, n1);
            bool k2 = CheckAdjustSheetIndex(p[off + 1], ASheetIndex, ACount, n2);
            if (!k1 && !k2) {
                p[0] = id == xptgRef3d ? xptgRef3dError : xptgArea3dError;
                p[off] = p[off + 1] = kErrRef;
                continue;
            }
            if (!k2) n2 = ASheetIndex - 1;
            if (!k1) n1 = ASheetIndex;
            p[off] = static_cast<std::uint8_t>(n1);
            p[off + 1] = static_cast<std::uint8_t>(n2);
        } else if (id == xptgTable) {
            auto t = ReadPtg<TXLSPtgsTable>(p);
            if (t.Sheet == 0xFFFF) continue;
            if (CheckAdjustSheetIndex(t.Sheet, ASheetIndex, ACount, n1)) {
                t.Sheet = static_cast<std::uint16_t>(n1);
                WritePtg(p, t);
            } else {
                p[TableAreaOffset(xptgTable)] = xptgAreaErr; // its table went with its sheet
            }
        }
    }
}

} // namespace xls
