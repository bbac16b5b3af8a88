// The worksheet's one-cell calculation and its sort: the rows of a block ordered by the cells of
// its first column, ties broken by the following columns. Cells move as they are (formulas are not
// adjusted).
#include "spreadsheet/api/XLSWorksheet5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <vector>

namespace xls {

namespace {

// The metadata indexes of the sorted block's cells go with their rows: row AFirst + j of the
// block came from row AFrom[j].
void SortCellMeta(TXc12DataWorksheet& ASheet, int32_t ACol1, int32_t AFirst, int32_t ACol2,
                  const std::vector<int32_t>& AFrom) {
    auto& meta = ASheet.CellMeta;
    if (meta.empty()) return;
    const int32_t last = AFirst + static_cast<int32_t>(AFrom.size()) - 1;
    std::vector<int32_t> to(AFrom.size());
    for (std::size_t j = 0; j < AFrom.size(); ++j)
        to[static_cast<std::size_t>(AFrom[j] - AFirst)] = AFirst + static_cast<int32_t>(j);
    std::vector<std::pair<std::pair<int32_t, int32_t>, TXc12DataWorksheet::TCellMeta>> moved;
    for (auto it = meta.lower_bound({AFirst, 0}); it != meta.end() && it->first.first <= last;) {
        const auto [row, col] = it->first;
        if (col < ACol1 || col > ACol2) {
            ++it;
            continue;
        }
        moved.push_back({{to[static_cast<std::size_t>(row - AFirst)], col}, it->second});
        it = meta.erase(it);
    }
    for (const auto& [at, m] : moved)
        meta[at] = m;
}

// Lower sorts first in ascending order: numbers, texts, Booleans, errors, blanks, no cell.
int CellPriority(TXLSCellType AType) {
    switch (AType) {
    case xctFloat:
    case xctFloatFormula:
        return 0;
    case xctString:
    case xctStringFormula:
        return 1;
    case xctBoolean:
    case xctBooleanFormula:
        return 2;
    case xctError:
    case xctErrorFormula:
        return 3;
    case xctBlank:
        return 4;
    default:
        return 5;
    }
}

TXLSCellType TypeOf(const TXLSCellMMU& ACells, const TXLSCellItem& A) {
    return A.Data ? ACells.CellType(A) : xctNone;
}

int Sign(int AValue) {
    return (AValue > 0) - (AValue < 0);
}

} // namespace

void TXLSWorksheet::CalculateSheet() {
    FOwner->Calculate();
}

std::string TXLSWorksheet::CalculateAsString(int32_t ACol, int32_t ARow) {
    if (!FOwner->Compiled()) FOwner->CompileFormulas();
    TXLSCellItem c;
    if (!FindItem(ACol, ARow, c) || !FCells->IsFormula(c) || !FCells->IsFormulaCompiled(c))
        return {};
    const std::uint8_t* ptgs = nullptr;
    const int32_t size = FCells->GetFormulaPtgs(c, ptgs);
    std::vector<std::uint8_t> copy(ptgs, ptgs + size); // evaluating may touch the store
    return FOwner->Formulas()->EvaluateFormulaStr(FCells, Index(), ACol, ARow, copy.data(), size);
}

// Texts compare by code point; without case, after Unicode lower-casing ("Åsa" equals "åsa").
int32_t TXLSWorksheet::CompareCells(const TXLSCellItem& A, const TXLSCellItem& B,
                                    bool ACaseSensitive) const {
    const TXLSCellType ta = TypeOf(*FCells, A), tb = TypeOf(*FCells, B);
    const int pa = CellPriority(ta), pb = CellPriority(tb);
    if (pa != pb) return pa - pb;
    if (ta != tb) return 0; // a value and a formula result of one kind
    switch (ta) {
    case xctBoolean:
        return int(FCells->GetBoolean(A)) - int(FCells->GetBoolean(B));
    case xctBooleanFormula:
        return int(FCells->GetFormulaValBoolean(A)) - int(FCells->GetFormulaValBoolean(B));
    case xctString:
    case xctStringFormula: {
        const std::string a =
            ta == xctString ? FCells->GetString(A) : FCells->GetFormulaValString(A);
        const std::string b =
            ta == xctString ? FCells->GetString(B) : FCells->GetFormulaValString(B);
        return Sign(ACaseSensitive ? rtl::CompareStr(a, b) : rtl::CompareText(a, b));
    }
    case xctFloat:
    case xctFloatFormula: {
        const double a = ta == xctFloat ? FCells->GetFloat(A) : FCells->GetFormulaValFloat(A);
        const double b = ta == xctFloat ? FCells->GetFloat(B) : FCells->GetFormulaValFloat(B);
        return (a > b) - (a < b);
    }
    default:
        return 0;
    }
}

int32_t TXLSWorksheet::CompareRowCells(const TXLSCellItem& A, const TXLSCellItem& B, int32_t ARowA,
                                       int32_t ARowB, int32_t ACol1, int32_t ACol2, bool AAscending,
                                       bool ACaseSensitive) const {
    int32_t r = CompareCells(A, B, ACaseSensitive);
    for (int32_t c = ACol1; r == 0 && c <= ACol2; ++c) {
        TXLSCellItem a, b;
        if (!FCells->FindCell(c, ARowA, a)) a = {};
        if (!FCells->FindCell(c, ARowB, b)) b = {};
        r = CompareCells(a, b, ACaseSensitive);
    }
    return AAscending ? r : -r;
}

void TXLSWorksheet::Sort(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                         bool AAscending, bool ACaseSensitive) {
    if (!InsideExtent(ACol1, ARow1, ACol2, ARow2) || ACol1 > ACol2 || ARow1 > ARow2) return;
    TXLSCellItem item;
    int32_t first = ARow1, last = ARow2;
    while (first <= ARow2 && !FCells->FindCell(ACol1, first, item))
        ++first;
    while (last > first && !FCells->FindCell(ACol1, last, item))
        --last;
    if (first >= last) return;

    const int64_t cells = (int64_t(ARow2) - ARow1 + 1) * (int64_t(ACol2) - ACol1 + 1);
    const bool progress = cells > 10000;
    if (progress) FManager->BeginProgress(xptSortCells, static_cast<int32_t>(cells / 2));

    // One entry per row: its key cell copied and the row it came from.
    struct TEntry {
        TXLSCellCopy Key;
        int32_t Row;
    };
    std::vector<TEntry> entries;
    entries.reserve(static_cast<std::size_t>(last - first + 1));
    for (int32_t r = first; r <= last; ++r)
        entries.push_back({FCells->CopyCell(ACol1, r), r});
    auto itemOf = [](const TXLSCellCopy& C) {
        return C.XLate ? TXLSCellItem{C.XLate, const_cast<std::uint8_t*>(C.Bytes.data())}
                       : TXLSCellItem{};
    };
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        return CompareRowCells(itemOf(a.Key), itemOf(b.Key), a.Row, b.Row, ACol1 + 1, ACol2,
                               AAscending, ACaseSensitive) < 0;
    });

    // The key column, then every other column of the block, written in entry order.
    std::vector<TXLSCellCopy> column(entries.size());
    for (int32_t c = ACol1; c <= ACol2; ++c) {
        for (std::size_t j = 0; j < entries.size(); ++j)
            column[j] =
                c == ACol1 ? std::move(entries[j].Key) : FCells->CopyCell(c, entries[j].Row);
        for (std::size_t j = 0; j < entries.size(); ++j) {
            FCells->InsertCell(c, first + static_cast<int32_t>(j), column[j]);
            FCells->FreeCell(column[j]);
        }
        if (progress) FManager->WorkProgress(c - ACol1 + 1);
    }
    if (progress) FManager->EndProgress();
    std::vector<int32_t> from;
    for (const TEntry& e : entries)
        from.push_back(e.Row);
    SortCellMeta(*FXc12Sheet, ACol1, first, ACol2, from);
}

// Sorts the one selected area; with more or fewer, warning 6004 "Sort" and nothing sorted.
void TXLSWorksheet::Sort(bool AAscending, bool ACaseSensitive) {
    TCellAreas& areas = SelectedAreas();
    if (areas.Count() != 1) {
        if (TXLSErrorManager* errors = FManager->Errors()) errors->Warning("Sort", 6004);
        return;
    }
    const TCellArea& a = areas.Items(0);
    Sort(a.GetCol1(), a.GetRow1(), a.GetCol2(), a.GetRow2(), AAscending, ACaseSensitive);
}

} // namespace xls
