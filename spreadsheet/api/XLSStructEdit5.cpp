// The worksheet's structure edits: copying, moving and deleting cells, inserting, deleting,
// copying and moving rows and columns, merging and grouping, and the formula adjustment these
// edits require. Every list bound to cell areas follows each edit; lists kept outside the
// worksheet follow through its edit events.
#include "spreadsheet/api/XLSStructEdit5.h"

#include "spreadsheet/api/XLSAutofilter5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"
#include "spreadsheet/schema/pivot/PvtTable.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace xls {

// ---- Area lists -----------------------------------------------------------------------------

void InsertLinesInAreas(TBaseCellAreas& AAreas, bool ARows, int32_t AAt, int32_t ACount) {
    const int32_t last = ARows ? XLS_MAXROW : XLS_MAXCOL;
    for (int32_t i = AAreas.Count() - 1; i >= 0; --i) {
        TCellArea& a = AAreas.Items(i);
        int32_t first = ARows ? a.Row1() : a.Col1();
        int32_t end = ARows ? a.Row2() : a.Col2();
        if (end < AAt || (first == 0 && end >= last)) continue; // C:C keeps every row
        if (first >= AAt) first += ACount;
        end = std::min(end + ACount, last);
        if (first > last) {
            AAreas.Remove(i);
            continue;
        }
        if (ARows)
            a.SetSize(a.Col1(), first, a.Col2(), end);
        else
            a.SetSize(first, a.Row1(), end, a.Row2());
    }
}

void DeleteLinesInAreas(TBaseCellAreas& AAreas, bool ARows, int32_t AFirst, int32_t ALast) {
    // An area over every row (or column) keeps them all: its end is put back after the edit.
    const int32_t last = ARows ? XLS_MAXROW : XLS_MAXCOL;
    std::vector<const TCellArea*> whole;
    for (int32_t i = 0; i < AAreas.Count(); ++i) {
        const TCellArea& a = AAreas.Items(i);
        if ((ARows ? a.Row1() : a.Col1()) == 0 && (ARows ? a.Row2() : a.Col2()) >= last)
            whole.push_back(&a);
    }
    if (ARows)
        AAreas.DeleteAndAdjustRows(AFirst, ALast);
    else
        AAreas.DeleteAndAdjustColumns(AFirst, ALast);
    for (int32_t i = 0; i < AAreas.Count() && !whole.empty(); ++i) {
        TCellArea& a = AAreas.Items(i);
        if (std::find(whole.begin(), whole.end(), &a) == whole.end()) continue;
        if (ARows)
            a.SetSize(a.Col1(), 0, a.Col2(), last);
        else
            a.SetSize(0, a.Row1(), last, a.Row2());
    }
}

namespace {

// The areas of a validation or conditional format, nullptr for another kind of item.
TCellAreas* ItemAreas(TXLSMoveCopyItem& AItem) {
    if (auto* v = dynamic_cast<TXc12DataValidation*>(&AItem)) return &v->Sqref;
    if (auto* c = dynamic_cast<TXc12ConditionalFormatting*>(&AItem)) return &c->SQRef;
    return nullptr;
}

template <class F> void ForEachItemAreas(TXLSMoveCopyList& AList, F AEdit) {
    for (int32_t i = 0; i < AList.Count(); ++i)
        if (TCellAreas* a = ItemAreas(AList.Items(i))) AEdit(*a);
}

// The areas of a sheet's validations and conditional formats before an edit of them. A rule's
// relative references are written for the first cell of its first area; after the edit, an item
// whose first cell is another cell of its old areas (the first one went, or moved away) has
// them re-based on that cell, so that it reads as before on the cells it keeps.
class TItemBases {
public:
    TItemBases(TXLSWorksheet& ASheet, TXLSMoveCopyList& AValidations, TXLSMoveCopyList& ARules)
        : FSheet(ASheet) {
        for (TXLSMoveCopyList* list : {&AValidations, &ARules})
            for (int32_t i = 0; i < list->Count(); ++i)
                if (TCellAreas* a = ItemAreas(list->Items(i))) {
                    TItem item{&list->Items(i), {}};
                    for (int32_t k = 0; k < a->Count(); ++k)
                        item.Areas.push_back({a->Items(k).Col1(), a->Items(k).Row1(),
                                              a->Items(k).Col2(), a->Items(k).Row2()});
                    if (!item.Areas.empty()) FItems.push_back(std::move(item));
                }
    }
    // AOld gives the position the cell now at (ACol, ARow) had before the edit (false for a
    // cell the edit made); with AOfItem that position must be one of the item's old cells,
    // else the cell is taken as one that stayed. A copy passes no mapping: the item's cells
    // read relative to its first cell, copied ones as copied formulas do.
    void Rebase(const std::function<bool(int32_t& ACol, int32_t& ARow)>& AOld,
                bool AOfItem = true) {
        for (const TItem& item : FItems) {
            TCellAreas* a = ItemAreas(*item.Item);
            if (!a || a->Count() == 0) continue;
            const int32_t nc = a->Items(0).Col1(), nr = a->Items(0).Row1();
            int32_t c = nc, r = nr;
            if (!AOld(c, r)) continue;
            if (AOfItem && !item.Holds(c, r)) {
                if (!item.Holds(nc, nr)) continue;
                c = nc, r = nr;
            }
            const int32_t dc = c - item.Areas[0][0], dr = r - item.Areas[0][1];
            if (dc != 0 || dr != 0) Shift(*item.Item, dc, dr);
        }
    }

private:
    struct TItem {
        TXLSMoveCopyItem* Item;
        std::vector<std::array<int32_t, 4>> Areas; // col 1, row 1, col 2, row 2
        bool Holds(int32_t ACol, int32_t ARow) const {
            for (const auto& x : Areas)
                if (ACol >= x[0] && ACol <= x[2] && ARow >= x[1] && ARow <= x[3]) return true;
            return false;
        }
    };
    // The relative references of the item's formulas move by the offsets.
    void Shift(TXLSMoveCopyItem& AItem, int32_t ADeltaCol, int32_t ADeltaRow) {
        TXLSWorkbook* book = FSheet.Workbook();
        if (!book) return;
        auto shift = [&](const std::string& AText) {
            return book->FollowFormulaText(
                AText, FSheet.Index(), [&](std::uint8_t* APtgs, int32_t ASize) {
                    book->Formulas()->AdjustCell(APtgs, ASize, ADeltaCol, ADeltaRow, false);
                });
        };
        if (auto* v = dynamic_cast<TXc12DataValidation*>(&AItem)) {
            v->Formula1 = shift(v->Formula1);
            v->Formula2 = shift(v->Formula2);
        } else if (auto* f = dynamic_cast<TXc12ConditionalFormatting*>(&AItem)) {
            for (int32_t i = 0; i < f->CfRules.Count(); ++i)
                for (int32_t k = 0; k < TXc12CfRule::FormulaMaxCount(); ++k)
                    if (const std::string& t = f->CfRules[i].GetFormulas(k); !t.empty()) {
                        std::string moved = shift(t);
                        if (moved != t) f->CfRules[i].SetFormulas(k, std::move(moved));
                    }
        }
    }

    TXLSWorksheet& FSheet;
    std::vector<TItem> FItems;
};

// Validations or conditional formats copied or moved within the sheet (the list's own edit then
// follows): the landing cells outside the source are first taken from every item, as a cell
// holds one validation and the landing cells take the source's; the source's own cells are left
// for the list's edit to carry.
void ClearLanding(TXLSMoveCopyList& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                  int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow) {
    const int32_t c1 = std::max(ACol1 + ADeltaCol, 0), r1 = std::max(ARow1 + ADeltaRow, 0);
    const int32_t c2 = std::min(ACol2 + ADeltaCol, XLS_MAXCOL);
    const int32_t r2 = std::min(ARow2 + ADeltaRow, XLS_MAXROW);
    if (c2 < c1 || r2 < r1) return;
    // The landing rectangle less the source: the bands above and below the source's rows, then
    // the parts left and right of it within them.
    std::vector<std::array<int32_t, 4>> pieces;
    const int32_t o1 = std::max(r1, ARow1), o2 = std::min(r2, ARow2);
    if (o1 > o2 || std::max(c1, ACol1) > std::min(c2, ACol2)) {
        pieces.push_back({c1, r1, c2, r2});
    } else {
        if (r1 < o1) pieces.push_back({c1, r1, c2, o1 - 1});
        if (o2 < r2) pieces.push_back({c1, o2 + 1, c2, r2});
        if (c1 < ACol1) pieces.push_back({c1, o1, ACol1 - 1, o2});
        if (ACol2 < c2) pieces.push_back({ACol2 + 1, o1, c2, o2});
    }
    for (int32_t i = 0; i < AList.Count(); ++i)
        for (const auto& p : pieces)
            AList.Items(i).Delete(p[0], p[1], p[2], p[3]);
}

// A cell of the landing block of cells moved by (ADeltaCol, ADeltaRow) came from the source
// block; others stayed.
auto FromBlock(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
               int32_t ADeltaRow) {
    return [=](int32_t& ACol, int32_t& ARow) {
        if (ACol >= ACol1 + ADeltaCol && ACol <= ACol2 + ADeltaCol && ARow >= ARow1 + ADeltaRow &&
            ARow <= ARow2 + ADeltaRow)
            ACol -= ADeltaCol, ARow -= ADeltaRow;
        return true;
    };
}

// An array formula or data table of the sheet: its master cell and the area it fills.
struct TArrayArea {
    int32_t Col, Row;
    TXLSFormulaArea Area;
};

std::vector<TArrayArea> FindArrayAreas(const TXLSCellMMU& ACells) {
    std::vector<TArrayArea> r;
    ACells.ForEachFormula([&](int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
        TXLSCellFormulaType t = ACells.FormulaType(ACell);
        TXLSFormulaArea a;
        if ((t == xcftArray || t == xcftDataTable) && ACells.GetFormulaTargetArea(ACell, a))
            r.push_back({ACol, ARow, a});
    });
    return r;
}

// The first and last line of an area along the edited axis.
int32_t First(const TXLSFormulaArea& A, bool ARows) {
    return ARows ? A.Row1 : A.Col1;
}
int32_t Last(const TXLSFormulaArea& A, bool ARows) {
    return ARows ? A.Row2 : A.Col2;
}

// The master at (ACol, ARow) takes the area AArea and each member cell of the area names it as
// its master again; the positions of the lines ANew1..ANew2 (rows with ARows, else columns)
// inserted into the area get members. An area read from a file may be huge: past a bound only
// its stored cells are visited.
void PlaceArrayArea(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, const TXLSFormulaArea& AArea,
                    bool ARows, int32_t ANew1, int32_t ANew2) {
    TXLSCellItem c;
    if (!ACells.FindCell(ACol, ARow, c) || !ACells.IsFormula(c)) return;
    TXLSFormulaHelper& h = ACells.FormulaHelper();
    const TXLSCellFormulaType child =
        ACells.FormulaType(c) == xcftArray ? xcftArrayChild : xcftDataTableChild;
    ACells.RetriveFormula(c);
    h.SetCol(ACol);
    h.SetRow(ARow);
    h.SetTargetRef(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
    ACells.StoreFormula();
    auto isNew = [&](int32_t ACol1, int32_t ARow1) {
        int32_t p = ARows ? ARow1 : ACol1;
        return p >= ANew1 && p <= ANew2;
    };
    auto place = [&](int32_t ACol1, int32_t ARow1) {
        if (ACol1 == ACol && ARow1 == ARow) return;
        TXLSCellItem item;
        bool found = ACells.FindCell(ACol1, ARow1, item);
        if (found && ACells.IsFormula(item) && ACells.FormulaType(item) == child) {
            ACells.RetriveFormula(item);
        } else if (isNew(ACol1, ARow1)) {
            int32_t style = found ? ACells.GetStyle(item) : 0;
            h.Clear();
            h.SetStyle(style);
            h.SetFormulaType(child);
            h.SetAsError(errNA); // no value until the master is calculated again
        } else {
            return;
        }
        h.SetCol(ACol1);
        h.SetRow(ARow1);
        h.SetParent(ACol, ARow);
        ACells.StoreFormula();
    };
    constexpr int64_t kWalkAll = 1 << 16;
    const int64_t size =
        int64_t(AArea.Col2 - AArea.Col1 + 1) * int64_t(AArea.Row2 - AArea.Row1 + 1);
    if (size <= kWalkAll) {
        for (int32_t r = AArea.Row1; r <= AArea.Row2; ++r)
            for (int32_t col = AArea.Col1; col <= AArea.Col2; ++col)
                place(col, r);
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> stored;
    ACells.ForEachCell([&](int32_t ACol1, int32_t ARow1, const TXLSCellItem&) {
        if (ACol1 >= AArea.Col1 && ACol1 <= AArea.Col2 && ARow1 >= AArea.Row1 &&
            ARow1 <= AArea.Row2 && !isNew(ACol1, ARow1))
            stored.emplace_back(ACol1, ARow1);
    });
    for (auto [col, r] : stored)
        place(col, r);
    const int32_t first = std::max(ANew1, ARows ? AArea.Row1 : AArea.Col1);
    const int32_t last = std::min(ANew2, ARows ? AArea.Row2 : AArea.Col2);
    for (int32_t p = first; p <= last; ++p)
        for (int32_t q = ARows ? AArea.Col1 : AArea.Row1; q <= (ARows ? AArea.Col2 : AArea.Row2);
             ++q)
            ARows ? place(q, p) : place(p, q);
}

// The input cells of the data tables among AArrays follow lines inserted or deleted along one
// axis: AMap gives a line's new position, or -1 when the line is gone (deleted or pushed off
// the sheet), which marks that input deleted as a file does.
template <class F>
void MoveTableInputs(TXLSCellMMU& ACells, const std::vector<TArrayArea>& AArrays, bool ARows,
                     F AMap) {
    for (const TArrayArea& a : AArrays) {
        TXLSCellItem c;
        if (!ACells.FindCell(a.Col, a.Row, c) || !ACells.IsFormula(c) ||
            ACells.FormulaType(c) != xcftDataTable)
            continue;
        ACells.RetriveFormula(c);
        TXLSFormulaHelper& h = ACells.FormulaHelper();
        if (!h.IsTABLE()) continue;
        TXLSFormulaRef in[2] = {h.R1(), h.R2()};
        std::uint8_t options = h.TableOptions();
        bool changed = false;
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t gone = k == 0 ? 1 : 2;
            if (in[k].Col == 0xFFFF || (options & gone)) continue;
            int32_t& line = ARows ? in[k].Row : in[k].Col;
            const int32_t to = AMap(line);
            if (to == line) continue;
            if (to < 0)
                options |= gone;
            else
                line = to;
            changed = true;
        }
        if (!changed) continue;
        h.SetCol(a.Col);
        h.SetRow(a.Row);
        h.SetR1(in[0].Col, in[0].Row);
        h.SetR2(in[1].Col, in[1].Row);
        h.SetTableOptions(options);
        ACells.StoreFormula();
    }
}

bool Has(TCopyCellsOptions AOptions, TCopyCellsOption A) {
    return (AOptions & CopyOpt(A)) != 0;
}
bool Has(TXLSDeleteOptions AOptions, TXLSDeleteOption A) {
    return (AOptions & DelOpt(A)) != 0;
}

} // namespace

void CarryAreaItems(const TXLSMoveCopyList& AFrom, TXLSMoveCopyList& ATo, int32_t ACol1,
                    int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                    const TCarryFormulas& AFormulas) {
    TXLSMoveCopyRefs items;
    AFrom.CopyList(items, ACol1, ARow1, ACol2, ARow2);
    if (items.empty()) return;
    const int32_t col2 = std::min(ADestCol + ACol2 - ACol1, XLS_MAXCOL);
    const int32_t row2 = std::min(ADestRow + ARow2 - ARow1, XLS_MAXROW);
    ATo.DeleteLocal(ADestCol, ADestRow, col2, row2);
    const int32_t first = ATo.Count();
    ATo.InsertList(items, ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow);
    for (std::size_t i = 0; i < items.size(); ++i) {
        TXLSMoveCopyItem& copy = ATo.Items(first + static_cast<int32_t>(i));
        TCellAreas* to = ItemAreas(copy);
        TCellAreas* from = ItemAreas(*items[i]);
        if (!to || !from) continue;
        // A validation's Include keeps its areas: the copy is cut to the landing cells here.
        to->Include(ADestCol, ADestRow, col2, row2);
        if (AFormulas && to->Count() > 0 && from->Count() > 0)
            AFormulas(*items[i], copy, to->Items(0).Col1() - from->Items(0).Col1(),
                      to->Items(0).Row1() - from->Items(0).Row1());
    }
}

// ---- Cell metadata --------------------------------------------------------------------------

namespace {

// The metadata indexes of the cells follow lines inserted (ADelta > 0 before AAt) or deleted
// (-ADelta lines from AAt on): those of deleted cells go, those pushed off the sheet too.
void MetaFollowLines(TXc12DataWorksheet& ASheet, bool ARows, int32_t AAt, int32_t ADelta) {
    auto& meta = ASheet.CellMeta;
    if (meta.empty()) return;
    const int32_t last = ARows ? XLS_MAXROW : XLS_MAXCOL;
    std::map<std::pair<int32_t, int32_t>, TXc12DataWorksheet::TCellMeta> moved;
    for (const auto& [at, m] : meta) {
        auto [row, col] = at;
        int32_t& line = ARows ? row : col;
        if (line >= AAt) {
            if (ADelta < 0 && line < AAt - ADelta) continue; // deleted with its cell
            line += ADelta;
            if (line > last) continue;
        }
        moved.emplace(std::make_pair(row, col), m);
    }
    meta.swap(moved);
}

void MetaClear(TXc12DataWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
               int32_t ARow2) {
    std::erase_if(ASheet.CellMeta, [&](const auto& AEntry) {
        const auto [row, col] = AEntry.first;
        return row >= ARow1 && row <= ARow2 && col >= ACol1 && col <= ACol2;
    });
}

// A cell copied or moved onto (ADestCol, ADestRow) takes its source's indexes, or none.
void MetaCarry(TXc12DataWorksheet& ASheet, bool AMove, int32_t ACol, int32_t ARow, int32_t ADestCol,
               int32_t ADestRow) {
    auto& meta = ASheet.CellMeta;
    if (meta.empty()) return;
    const auto src = meta.find({ARow, ACol});
    if (src == meta.end()) {
        meta.erase({ADestRow, ADestCol});
        return;
    }
    const TXc12DataWorksheet::TCellMeta m = src->second;
    if (AMove) meta.erase(src);
    meta[{ADestRow, ADestCol}] = m;
}

} // namespace

// ---- Edit events ----------------------------------------------------------------------------

int32_t TXLSWorksheet::AddEditHook(TXLSSheetEditEvent AEvent) {
    FEditHooks.emplace_back(FNextEditHook, std::move(AEvent));
    return FNextEditHook++;
}

void TXLSWorksheet::RemoveEditHook(int32_t AId) {
    std::erase_if(FEditHooks, [AId](const auto& h) { return h.first == AId; });
}

namespace {

// A row's span names the columns its cells run over; cells that moved or went leave it stale, so
// the rows an edit touched lose it (readers then find the cells themselves).
void ClearSpans(TXLSCellMMU& ACells, int32_t ARow1, int32_t ARow2) {
    ARow2 = std::min(ARow2, ACells.BlockCount() * MMU_ROWS_PER_BLOCK - 1);
    for (int32_t r = std::max(ARow1, 0); r <= ARow2; ++r) {
        TXLSMMURowHeader h;
        if (!ACells.GetRowHeader(r, h) || (h.SpanC1 == 0xFFFF && h.SpanC2 == 0xFFFF)) continue;
        h.SpanC1 = h.SpanC2 = 0xFFFF;
        ACells.SetRowHeader(r, h);
    }
}

} // namespace

void TXLSWorksheet::RaiseEdit(const TXLSSheetEdit& AEdit) {
    ClearSpans(*FCells, AEdit.Row1, AEdit.Row2);
    if (AEdit.DeltaRow != 0 && (AEdit.Kind == xsekMove || AEdit.Kind == xsekCopy))
        ClearSpans(*FCells, AEdit.Row1 + AEdit.DeltaRow, AEdit.Row2 + AEdit.DeltaRow);
    // A copy: an event may remove itself.
    auto hooks = FEditHooks;
    for (auto& h : hooks)
        if (h.second) h.second(AEdit);
}

// ---- Formulas -------------------------------------------------------------------------------

bool TXLSWorksheet::CompileFormula(int32_t ACol, int32_t ARow) {
    TXLSCellItem c;
    if (!FCells->FindCell(ACol, ARow, c) || !FCells->IsFormula(c)) return false;
    if (FCells->IsFormulaCompiled(c)) return true;
    std::string text = FCells->GetFormula(c);
    TXLSPtgBytes ptgs;
    int32_t size = 0;
    try {
        size = EncodeCellFormula(text, ptgs, ACol, ARow);
    } catch (const EXLSError&) {
        size = 0; // a text that does not compile stays as it is
    }
    if (size <= 0 || !FCells->FindCell(ACol, ARow, c)) return false;
    FCells->SetFormulaPtgs(ACol, ARow, c, ptgs.data(), size);
    return true;
}

void TXLSWorksheet::AdjustCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow,
                               bool ALockStartRow) {
    if (!CompileFormula(ADestCol, ADestRow)) return;
    TXLSCellItem c;
    if (!FCells->FindCell(ADestCol, ADestRow, c)) return;
    const std::uint8_t* ptgs = nullptr;
    int32_t size = FCells->GetFormulaPtgs(c, ptgs);
    if (size <= 0) return;
    std::vector<std::uint8_t> copy(ptgs, ptgs + size);
    FOwner->Formulas()->AdjustCell(copy.data(), size, ADestCol - ACol, ADestRow - ARow,
                                   ALockStartRow);
    if (FCells->FindCell(ADestCol, ADestRow, c))
        FCells->SetFormulaPtgs(ADestCol, ADestRow, c, copy.data(), size);
}

// The tokens are adjusted where they lie: adjusting keeps their number, so no cell moves.
void TXLSWorksheet::EditFormulas(const std::function<void(std::uint8_t*, int32_t)>& AEdit) {
    CompileFormulas();
    FCells->EditFormulaTokens(AEdit);
}

void TXLSWorksheet::AdjustRowsFormulas(int32_t ARow, int32_t ACount) {
    TXLSFormulaHandler& h = *FOwner->Formulas();
    int32_t sheet = Index();
    EditFormulas([&](std::uint8_t* APtgs, int32_t ASize) {
        h.AdjustCellRowsChanged(APtgs, ASize, sheet, ARow, ACount);
    });
    if (ACount == 0) return;
    FOwner->AdjustRowsFormulas1d(sheet, ARow, ACount);
    FOwner->EditNames(false, [&](std::uint8_t* APtgs, int32_t ASize) {
        h.AdjustCellRowsChanged(APtgs, ASize, sheet, ARow, ACount);
    });
    if (TXLSNames_Int* names = FOwner->NamesInt())
        names->AdjustBeyondTokens(true, sheet, ARow, ACount);
}

void TXLSWorksheet::AdjustColumnsFormulas(int32_t ACol, int32_t ACount) {
    if (ACount == 0) return;
    TXLSFormulaHandler& h = *FOwner->Formulas();
    int32_t sheet = Index();
    EditFormulas([&](std::uint8_t* APtgs, int32_t ASize) {
        h.AdjustCellColsChanged(APtgs, ASize, sheet, ACol, ACount);
    });
    FOwner->AdjustColumnsFormulas1d(sheet, ACol, ACount);
    FOwner->EditNames(true, [&](std::uint8_t* APtgs, int32_t ASize) {
        h.AdjustCellColsChanged(APtgs, ASize, sheet, ACol, ACount);
    });
    if (TXLSNames_Int* names = FOwner->NamesInt())
        names->AdjustBeyondTokens(false, sheet, ACol, ACount);
}

// ---- Cell-bound lists -----------------------------------------------------------------------

void TXLSWorksheet::MoveCellObjects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                    int32_t ADeltaCol, int32_t ADeltaRow) {
    TItemBases bases(*this, *FValidations, *FCondFormats);
    FValidations->MoveLocal(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
    FMergedCells->Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
    FHyperlinks->Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
    FCondFormats->MoveLocal(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
    bases.Rebase(FromBlock(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow));
    RaiseEdit({xsekMove, ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow, 0});
}

void TXLSWorksheet::DeleteCellObjects(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                      TXLSDeleteOptions AOptions) {
    if (Has(AOptions, xdoCellValues)) {
        FMergedCells->Delete(ACol1, ARow1, ACol2, ARow2);
        FHyperlinks->Delete(ACol1, ARow1, ACol2, ARow2);
    }
    TItemBases bases(*this, *FValidations, *FCondFormats);
    if (Has(AOptions, xdoDataValidations)) FValidations->DeleteLocal(ACol1, ARow1, ACol2, ARow2);
    if (Has(AOptions, xdoConditionalFormats)) FCondFormats->DeleteLocal(ACol1, ARow1, ACol2, ARow2);
    bases.Rebase([](int32_t&, int32_t&) { return true; });
    // Notes, the autofilter and the drawing are lists of their own.
    RaiseEdit({xsekDelete, ACol1, ARow1, ACol2, ARow2, 0, 0, AOptions});
}

// ---- Cells ----------------------------------------------------------------------------------

void TXLSWorksheet::CopyCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow,
                             bool ALockStartRow, bool AClearFmla) {
    if (!InsideExtent(ADestCol, ADestRow) || !InsideExtent(ACol, ARow)) return;
    TXLSCellCopy copy = FCells->CopyCell(ACol, ARow);
    if (copy.XLate == 0) return;
    FCells->InsertCell(ADestCol, ADestRow, copy);
    FCells->FreeCell(copy);
    MetaCarry(*FXc12Sheet, false, ACol, ARow, ADestCol, ADestRow);
    if (!FCells->IsFormula(ADestCol, ADestRow)) return;
    if (AClearFmla)
        FCells->ClearFormulaKeepValue(ADestCol, ADestRow);
    else
        AdjustCell(ACol, ARow, ADestCol, ADestRow, ALockStartRow);
}

void TXLSWorksheet::MoveCell(int32_t ACol, int32_t ARow, int32_t ADestCol, int32_t ADestRow,
                             bool AAdjustCell, bool ALockStartRow) {
    if (!InsideExtent(ADestCol, ADestRow) || !InsideExtent(ACol, ARow)) return;
    if (ACol == ADestCol && ARow == ADestRow) return;
    if (FCells->EmptyCell(ACol, ARow)) return;
    FCells->MoveCell(ACol, ARow, ADestCol, ADestRow);
    MetaCarry(*FXc12Sheet, true, ACol, ARow, ADestCol, ADestRow);
    if (AAdjustCell || ALockStartRow) AdjustCell(ACol, ARow, ADestCol, ADestRow, ALockStartRow);
}

void TXLSWorksheet::CopyMoveCells(bool AMove, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                  int32_t ARow2, int32_t ADestCol, int32_t ADestRow,
                                  TCopyCellsOptions AOptions) {
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    ACol1 = std::max(ACol1, 0), ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, XLS_MAXCOL), ARow2 = std::min(ARow2, XLS_MAXROW);
    if (ACol2 < ACol1 || ARow2 < ARow1) return;
    const int32_t dc = ADestCol - ACol1, dr = ADestRow - ARow1;
    if (Has(AOptions, ccoCopyValues)) {
        // Only stored cells are visited, in the order that keeps an overlap intact: a
        // position is read before anything is written onto it.
        std::vector<std::pair<int32_t, int32_t>> cells;
        FCells->ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem&) {
            if (ACol >= ACol1 && ACol <= ACol2 && ARow >= ARow1 && ARow <= ARow2)
                cells.emplace_back(ARow, ACol);
        });
        std::sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return dr > 0 ? a.first > b.first : a.first < b.first;
            return dc > 0 ? a.second > b.second : a.second < b.second;
        });
        bool lock = Has(AOptions, ccoLockStartRow);
        for (auto [row, col] : cells) {
            if (AMove)
                MoveCell(col, row, col + dc, row + dr, Has(AOptions, ccoAdjustCells), lock);
            else
                CopyCell(col, row, col + dc, row + dr, lock, Has(AOptions, ccoCopyClearFormulas));
        }
        if (!cells.empty()) {
            if (AMove) ClearSpans(*FCells, ARow1, ARow2);
            ClearSpans(*FCells, ARow1 + dr, ARow2 + dr);
        }
    }
    TItemBases bases(*this, *FValidations, *FCondFormats);
    if (Has(AOptions, ccoCopyValidations)) {
        ClearLanding(*FValidations, ACol1, ARow1, ACol2, ARow2, dc, dr);
        if (AMove)
            FValidations->MoveLocal(ACol1, ARow1, ACol2, ARow2, dc, dr);
        else
            FValidations->CopyLocal(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow);
    }
    if (Has(AOptions, ccoCopyMerged)) {
        if (AMove) {
            FMergedCells->Move(ACol1, ARow1, ACol2, ARow2, dc, dr);
        } else {
            FMergedCells->Copy(ACol1, ARow1, ACol2, ARow2, dc, dr);
            if (FMergedCells->CopyFailed()) FManager->Errors()->Warning("", 3009);
        }
    }
    if (AMove)
        FHyperlinks->Move(ACol1, ARow1, ACol2, ARow2, dc, dr);
    else
        FHyperlinks->Copy(ACol1, ARow1, ACol2, ARow2, dc, dr);
    if (Has(AOptions, ccoCopyCondFmt)) {
        ClearLanding(*FCondFormats, ACol1, ARow1, ACol2, ARow2, dc, dr);
        if (AMove)
            FCondFormats->MoveLocal(ACol1, ARow1, ACol2, ARow2, dc, dr);
        else
            FCondFormats->CopyLocal(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow);
    }
    if (AMove)
        bases.Rebase(FromBlock(ACol1, ARow1, ACol2, ARow2, dc, dr));
    else
        bases.Rebase([](int32_t&, int32_t&) { return true; }, false);
    if (Has(AOptions, ccoCopyNotes)) FComments->MoveCopy(AMove, ACol1, ARow1, ACol2, ARow2, dc, dr);
    const TXLSSheetEdit edit{AMove ? xsekMove : xsekCopy, ACol1, ARow1, ACol2, ARow2, dc, dr, 0};
    if (Has(AOptions, ccoCopyShapes))
        RaiseEdit(edit);
    else if (AMove && FOwner) // what points at the moved cells follows them all the same
        FOwner->RefsFollowEdit(*this, edit);
}

void TXLSWorksheet::CopyCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                              int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions) {
    CopyMoveCells(false, ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
}

void TXLSWorksheet::MoveCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                              int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions) {
    CopyMoveCells(true, ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
}

void TXLSWorksheet::DeleteCell(int32_t ACol, int32_t ARow, TXLSDeleteOptions AOptions) {
    if (!InsideExtent(ACol, ARow)) return;
    if (Has(AOptions, xdoCellValues)) {
        // The merged list refuses a split before any cell changes.
        FMergedCells->Delete(ACol, ARow, ACol, ARow);
        if (Has(AOptions, xdoFormats))
            FCells->DeleteCell(ACol, ARow);
        else
            FCells->ClearCell(ACol, ARow);
        MetaClear(*FXc12Sheet, ACol, ARow, ACol, ARow);
    }
    DeleteCellObjects(ACol, ARow, ACol, ARow, AOptions);
}

void TXLSWorksheet::DeleteCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                TXLSDeleteOptions AOptions) {
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    ACol1 = std::max(ACol1, 0), ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, XLS_MAXCOL), ARow2 = std::min(ARow2, XLS_MAXROW);
    if (ACol2 < ACol1 || ARow2 < ARow1) return;
    // An area that held no cells leaves the sheet's extent as it was.
    bool resize = true;
    if (Has(AOptions, xdoCellValues)) {
        FMergedCells->Delete(ACol1, ARow1, ACol2, ARow2); // refuses a split before any change
        MetaClear(*FXc12Sheet, ACol1, ARow1, ACol2, ARow2);
        if (ACol1 == 0 && ACol2 == XLS_MAXCOL) {
            FCells->DeleteRows(ARow1, ARow2);
        } else {
            // Only the area's rows are read, each from its first column: a small area of a
            // large sheet costs its own rows, not every cell of the sheet.
            std::vector<std::pair<int32_t, int32_t>> cells;
            TXLSCellRowCursor cursor(*FCells);
            const int32_t last = std::min(ARow2, FCells->GetLastRow());
            for (int32_t row = ARow1; row <= last; ++row) {
                cursor.SetRow(row, ACol1);
                int32_t col;
                TXLSCellItem cell;
                while (cursor.Next(col, cell) && col <= ACol2)
                    cells.emplace_back(col, row);
            }
            for (auto [col, row] : cells)
                Has(AOptions, xdoFormats) ? FCells->DeleteCell(col, row)
                                          : FCells->ClearCell(col, row);
            resize = !cells.empty();
        }
    }
    DeleteCellObjects(ACol1, ARow1, ACol2, ARow2, AOptions);
    if (resize) CalcDimensions();
}

// ---- Edits through objects ------------------------------------------------------------------

namespace {

// Whether an edit of lines cuts an object lying on lines AObj1..AObj2: lines inserted before
// AFirst fall inside it past its first line, or lines AFirst..ALast deleted take part of it but
// not all. Lines inserted at its first line or deleted wholly above, below or beside it move it
// whole; lines deleted over all of it take it with them.
bool CutsThrough(bool AInsert, int32_t AFirst, int32_t ALast, int32_t AObj1, int32_t AObj2) {
    if (AInsert) return AFirst > AObj1 && AFirst <= AObj2;
    return ALast >= AObj1 && AFirst <= AObj2 && (AFirst > AObj1 || ALast < AObj2);
}

} // namespace

// Pivot reports, data tables (their results with the formula or input row above and the input
// or formula column to the left) and tables' header rows stand in fixed places that an edit
// cutting through them would break; such an edit is refused, naming the object and its place,
// before anything changes.
void TXLSWorksheet::RefuseEditThroughObjects(bool ARows, bool AInsert, int32_t AFirst,
                                             int32_t ALast) const {
    auto cuts = [&](const TXLSCellArea& A) {
        return CutsThrough(AInsert, AFirst, ALast, ARows ? A.Row1 : A.Col1,
                           ARows ? A.Row2 : A.Col2);
    };
    auto place = [&](const TXLSCellArea& A) {
        return FXc12Sheet->GetQuotedName() + "!" + AreaToRefStr(A.Col1, A.Row1, A.Col2, A.Row2);
    };
    auto report = [&](const std::string& AName, const TXLSCellArea& A) {
        if (A.Col1 >= 0 && A.Row1 >= 0 && cuts(A))
            throw EXLSError("Can not change part of the pivot table \"" + AName + "\" at " +
                            place(A));
    };
    auto areaOf = [](const TXLSRelCells& R) {
        return TXLSCellArea{R.Row1(), R.Row2(), R.Col1(), R.Col2()};
    };
    // A report's place: its cells when it holds them (they follow edits), else its text.
    if (auto* defs = dynamic_cast<pivot::TCT_pivotTableDefinitions*>(&FXc12Sheet->PivotTables()))
        for (int i = 0; i < defs->Count(); ++i)
            if (const pivot::TCT_Location* loc = defs->GetItems(i)->FLocation.get())
                report(defs->GetItems(i)->FName,
                       loc->RCells() ? areaOf(*loc->RCells()) : AreaStrToCellArea(loc->FRef));
    if (FPivotTables)
        for (int32_t i = 0; i < FPivotTables->Count(); ++i)
            if (const TXLSRelCells* r = FPivotTables->Items(i)->DestRef())
                report(FPivotTables->Items(i)->Name(), areaOf(*r));
    for (const TArrayArea& a : FindArrayAreas(*FCells)) {
        TXLSCellItem c;
        if (!FCells->FindCell(a.Col, a.Row, c) || FCells->FormulaType(c) != xcftDataTable) continue;
        const TXLSCellArea whole{std::max(a.Area.Row1 - 1, 0), a.Area.Row2,
                                 std::max(a.Area.Col1 - 1, 0), a.Area.Col2};
        if (cuts(whole))
            throw EXLSError("Can not change part of the data table at " + place(whole));
    }
    if (!ARows || AInsert) return;
    const TXc12Tables& tables = FXc12Sheet->Tables();
    for (int32_t i = 0; i < tables.Count(); ++i) {
        const TXc12Table& t = tables[i];
        if (t.HeaderRowCount > 0 && AFirst <= t.Ref.Row1 && ALast >= t.Ref.Row1 &&
            ALast < t.Ref.Row2)
            throw EXLSError("Can not delete the header row of the table \"" + t.Name + "\" at " +
                            place(t.Ref));
    }
}

// ---- Rows and columns -----------------------------------------------------------------------

namespace {

// The formats of the line before new ones, which they take cell by cell: per position along
// the line (a column of the row, or a row of the column), the format of the cell there. Only
// that line is read: the row itself, or each row's cell in the column.
std::vector<std::pair<int32_t, int32_t>> LineStyles(const TXLSCellMMU& ACells, bool ARows,
                                                    int32_t APrev) {
    std::vector<std::pair<int32_t, int32_t>> styles; // position along the line, format
    TXLSCellRowCursor cursor(ACells);
    int32_t col;
    TXLSCellItem cell;
    if (ARows) {
        cursor.SetRow(APrev);
        while (cursor.Next(col, cell))
            if (int32_t s = ACells.GetStyle(cell); s != 0) styles.emplace_back(col, s);
    } else {
        for (int32_t r = 0, last = ACells.GetLastRow(); r <= last; ++r) {
            if (!ACells.FindRow(r)) continue;
            cursor.SetRow(r, APrev);
            if (!cursor.Next(col, cell) || col != APrev) continue;
            if (int32_t s = ACells.GetStyle(cell); s != 0) styles.emplace_back(r, s);
        }
    }
    return styles;
}

// The formats new lines take are cells of their own (and a row header per new row): an insert
// below a formatted line that would make more of them than the array budget lets one
// evaluation hold is refused before anything changes, as no allocation may take the machine.
void CheckInheritedCells(const TXLSCellMMU& ACells, bool ARows, int32_t AAt, int32_t ACount) {
    if (AAt == 0) return;
    const int64_t lines =
        std::min<int64_t>(ACount, int64_t(ARows ? XLS_MAXROW : XLS_MAXCOL) - AAt + 1);
    int64_t perLine = static_cast<int64_t>(LineStyles(ACells, ARows, AAt - 1).size());
    TXLSMMURowHeader h;
    if (ARows && ACells.GetRowHeader(AAt - 1, h) && h.Style != 0) ++perLine;
    const int64_t cells = perLine * lines, bound = TXLSArrayBudget::Limit();
    if (cells > bound)
        throw EXLSError("Inserting " + std::to_string(lines) + (ARows ? " rows" : " columns") +
                        " would make " + std::to_string(cells) +
                        " formatted cells, more than an edit may make (" + std::to_string(bound) +
                        ")");
}

} // namespace

// The cells of the line before the new ones give their formats to the new lines (a row
// header's format to each new row header).
void TXLSWorksheet::InheritLineStyles(bool ARows, int32_t AAt, int32_t ACount) {
    if (AAt == 0) return;
    CalcDimensions();
    int32_t prev = AAt - 1;
    if (ARows) {
        TXLSMMURowHeader h;
        if (FCells->GetRowHeader(prev, h) && h.Style != 0) {
            TXLSMMURowHeader fresh;
            fresh.Style = h.Style;
            for (int32_t r = AAt; r < AAt + ACount && r <= XLS_MAXROW; ++r)
                FCells->SetRowHeader(r, fresh);
        }
    }
    for (auto [pos, style] : LineStyles(*FCells, ARows, prev))
        for (int32_t k = AAt; k < AAt + ACount; ++k) {
            int32_t c = ARows ? pos : k, r = ARows ? k : pos;
            if (InsideExtent(c, r) && FCells->EmptyCell(c, r)) FCells->StoreBlank(c, r, style);
        }
}

void TXLSWorksheet::InsertLines(bool ARows, int32_t AAt, int32_t ACount) {
    const int32_t last = ARows ? XLS_MAXROW : XLS_MAXCOL;
    if (ACount < 1 || AAt < 0 || AAt > last) return;
    RefuseEditThroughObjects(ARows, true, AAt, AAt);
    CheckInheritedCells(*FCells, ARows, AAt, ACount);
    CompileFormulas();
    std::vector<TArrayArea> arrays = FindArrayAreas(*FCells);
    const int32_t end = std::min(AAt + ACount - 1, last);
    const TXLSSheetEdit edit =
        ARows ? TXLSSheetEdit{xsekInsertRows, 0, AAt, XLS_MAXCOL, end, 0, ACount, 0}
              : TXLSSheetEdit{xsekInsertColumns, AAt, 0, end, XLS_MAXROW, ACount, 0, 0};
    FDrawing->SheetEditing(edit); // the drawing measures what the edit must keep
    if (ARows)
        FCells->InsertRows(AAt, ACount); // raises before any change when cells would fall off
    else
        FCells->InsertColumns(AAt, ACount);
    // An array area from the new lines on moves with its cells; one they fall inside grows.
    for (TArrayArea& a : arrays) {
        if (Last(a.Area, ARows) < AAt) continue;
        bool moves = First(a.Area, ARows) >= AAt;
        int32_t& end = ARows ? a.Area.Row2 : a.Area.Col2;
        end = std::min(end + ACount, last); // cut at the sheet's edge
        if (moves) (ARows ? a.Area.Row1 : a.Area.Col1) += ACount;
        if (moves) (ARows ? a.Row : a.Col) += ACount;
        if (moves)
            PlaceArrayArea(*FCells, a.Col, a.Row, a.Area, ARows, 0, -1);
        else
            PlaceArrayArea(*FCells, a.Col, a.Row, a.Area, ARows, AAt, AAt + ACount - 1);
    }
    MoveTableInputs(*FCells, arrays, ARows, [&](int32_t ALine) {
        if (ALine < AAt) return ALine;
        return ALine + ACount > last ? -1 : ALine + ACount;
    });
    MetaFollowLines(*FXc12Sheet, ARows, AAt, ACount);
    InsertLinesInAreas(*FMergedCells, ARows, AAt, ACount);
    InsertLinesInAreas(*FHyperlinks, ARows, AAt, ACount);
    TItemBases bases(*this, *FValidations, *FCondFormats);
    ForEachItemAreas(*FValidations,
                     [&](TCellAreas& A) { InsertLinesInAreas(A, ARows, AAt, ACount); });
    ForEachItemAreas(*FCondFormats,
                     [&](TCellAreas& A) { InsertLinesInAreas(A, ARows, AAt, ACount); });
    bases.Rebase([&](int32_t& ACol, int32_t& ARow) {
        int32_t& line = ARows ? ARow : ACol;
        if (line >= AAt && line < AAt + ACount) return false;
        if (line >= AAt) line -= ACount;
        return true;
    });
    if (ARows) {
        AdjustRowsFormulas(AAt, ACount);
    } else {
        FColumns->InsertColumnsKeepFmt(AAt, ACount);
        AdjustColumnsFormulas(AAt, ACount);
    }
    InheritLineStyles(ARows, AAt, ACount);
    RaiseEdit(edit);
}

void TXLSWorksheet::DeleteLines(bool ARows, int32_t AFirst, int32_t ALast) {
    const int32_t last = ARows ? XLS_MAXROW : XLS_MAXCOL;
    AFirst = std::max(AFirst, 0);
    ALast = std::min(ALast, last);
    if (ALast < AFirst) return;
    RefuseEditThroughObjects(ARows, false, AFirst, ALast);
    // Lines cut out of an array area would leave it without its master or shape: refused
    // before anything changes. An area wholly inside goes with its cells.
    std::vector<TArrayArea> arrays = FindArrayAreas(*FCells);
    for (const TArrayArea& a : arrays) {
        int32_t first = First(a.Area, ARows), last = Last(a.Area, ARows);
        if (last >= AFirst && first <= ALast && (first < AFirst || last > ALast))
            throw EXLSError("Can not change part of an array formula");
    }
    CompileFormulas();
    int32_t count = ALast - AFirst + 1;
    const TXLSSheetEdit edit =
        ARows ? TXLSSheetEdit{xsekDeleteRows, 0, AFirst, XLS_MAXCOL, ALast, 0, -count, 0}
              : TXLSSheetEdit{xsekDeleteColumns, AFirst, 0, ALast, XLS_MAXROW, -count, 0, 0};
    FDrawing->SheetEditing(edit); // the drawing measures what the edit must keep
    if (ARows) {
        FCells->DeleteAndShiftRows(AFirst, ALast);
    } else {
        FColumns->DeleteColumns(AFirst, ALast);
        FCells->DeleteAndShiftColumns(AFirst, ALast);
    }
    std::erase_if(arrays, [&](const TArrayArea& a) { // gone with their lines
        return First(a.Area, ARows) >= AFirst && First(a.Area, ARows) <= ALast;
    });
    for (TArrayArea& a : arrays) {
        if (First(a.Area, ARows) <= ALast) continue;
        (ARows ? a.Area.Row1 : a.Area.Col1) -= count;
        (ARows ? a.Area.Row2 : a.Area.Col2) -= count;
        (ARows ? a.Row : a.Col) -= count;
        PlaceArrayArea(*FCells, a.Col, a.Row, a.Area, ARows, 0, -1);
    }
    MoveTableInputs(*FCells, arrays, ARows, [&](int32_t ALine) {
        return ALine < AFirst ? ALine : ALine > ALast ? ALine - count : -1;
    });
    MetaFollowLines(*FXc12Sheet, ARows, AFirst, -count);
    DeleteLinesInAreas(*FMergedCells, ARows, AFirst, ALast);
    DeleteLinesInAreas(*FHyperlinks, ARows, AFirst, ALast);
    TItemBases bases(*this, *FValidations, *FCondFormats);
    ForEachItemAreas(*FValidations,
                     [&](TCellAreas& A) { DeleteLinesInAreas(A, ARows, AFirst, ALast); });
    ForEachItemAreas(*FCondFormats,
                     [&](TCellAreas& A) { DeleteLinesInAreas(A, ARows, AFirst, ALast); });
    bases.Rebase([&](int32_t& ACol, int32_t& ARow) {
        int32_t& line = ARows ? ARow : ACol;
        if (line >= AFirst) line += count;
        return true;
    });
    if (ARows)
        AdjustRowsFormulas(AFirst, -count);
    else
        AdjustColumnsFormulas(AFirst, -count);
    RaiseEdit(edit);
}

void TXLSWorksheet::InsertRows(int32_t ARow, int32_t ARowCount) {
    InsertLines(true, ARow, ARowCount);
}

void TXLSWorksheet::InsertColumns(int32_t ACol, int32_t AColCount) {
    InsertLines(false, ACol, AColCount);
}

void TXLSWorksheet::DeleteRows(int32_t ARow1, int32_t ARow2) {
    DeleteLines(true, ARow1, ARow2);
}

void TXLSWorksheet::DeleteColumns(int32_t ACol1, int32_t ACol2) {
    DeleteLines(false, ACol1, ACol2);
}

void TXLSWorksheet::ClearRows(int32_t ARow1, int32_t ARow2) {
    if (ARow2 < ARow1) return;
    DeleteCells(0, ARow1, XLS_MAXCOL, ARow2, XLS_DELETE_ALL);
    FCells->ClearRowHeaders(ARow1, ARow2);
}

void TXLSWorksheet::ClearColumns(int32_t ACol1, int32_t ACol2) {
    if (ACol2 < ACol1) return;
    DeleteCells(ACol1, 0, ACol2, XLS_MAXROW, XLS_DELETE_ALL);
    FColumns->ClearColumns(ACol1, ACol2);
}

void TXLSWorksheet::CopyRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
    if (ARow1 == ADestRow || ARow2 < ARow1) return;
    FCells->CopyRowHeaders(ARow1, ARow2, ADestRow);
    CopyCells(0, ARow1, XLS_MAXCOL, ARow2, 0, ADestRow, XLS_COPY_ROWCOL);
}

void TXLSWorksheet::MoveRows(int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
    if (ARow1 == ADestRow || ARow2 < ARow1) return;
    // The headers of the moved rows, then the source rows the move leaves get default ones.
    std::vector<std::pair<bool, TXLSMMURowHeader>> heads;
    for (int32_t r = ARow1; r <= ARow2; ++r) {
        TXLSMMURowHeader h;
        bool has = FCells->GetRowHeader(r, h);
        heads.emplace_back(has, h);
    }
    int32_t n = ARow2 - ARow1 + 1;
    for (int32_t r = ARow1; r <= ARow2; ++r)
        if (r < ADestRow || r >= ADestRow + n) FCells->ClearRowHeaders(r, r);
    for (int32_t k = 0; k < n && ADestRow + k <= XLS_MAXROW; ++k)
        FCells->SetRowHeader(ADestRow + k, heads[static_cast<std::size_t>(k)].second);
    MoveCells(0, ARow1, XLS_MAXCOL, ARow2, 0, ADestRow, XLS_COPY_ROWCOL);
}

void TXLSWorksheet::CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
    if (ACol1 == ADestCol || ACol2 < ACol1) return;
    CopyCells(ACol1, 0, ACol2, XLS_MAXROW, ADestCol, 0, XLS_COPY_ROWCOL);
    FColumns->CopyColumns(ACol1, ACol2, ADestCol);
}

void TXLSWorksheet::MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
    if (ACol1 == ADestCol || ACol2 < ACol1) return;
    MoveCells(ACol1, 0, ACol2, XLS_MAXROW, ADestCol, 0, XLS_COPY_ROWCOL);
    FColumns->MoveColumns(ACol1, ACol2, ADestCol);
}

// ---- Merging and grouping -------------------------------------------------------------------

bool TXLSWorksheet::MergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    if (ACol2 < ACol1) std::swap(ACol1, ACol2);
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    if (ACol1 > XLS_MAXCOL || ARow1 > XLS_MAXROW || ACol2 < 0 || ARow2 < 0) return false;
    ACol1 = std::max(ACol1, 0), ARow1 = std::max(ARow1, 0);
    ACol2 = std::min(ACol2, XLS_MAXCOL), ARow2 = std::min(ARow2, XLS_MAXROW);
    FMergedCells->Include(ACol1, ARow1, ACol2, ARow2);
    int32_t i = FMergedCells->FindArea(ACol1, ARow1);
    if (i < 0) return false;
    const TCellArea& a = FMergedCells->Items(i);
    int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
    // The first stored cell, row by row, is kept; every other position is written blank (a
    // cell keeps its format); then the kept cell moves to the corner.
    bool found = false;
    int32_t kc = 0, kr = 0;
    for (int32_t r = r1; r <= r2 && !found; ++r)
        for (int32_t c = c1; c <= c2 && !found; ++c)
            if (!FCells->EmptyCell(c, r)) found = true, kc = c, kr = r;
    for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) {
            if (found && c == kc && r == kr) continue;
            int32_t style = FCells->EmptyCell(c, r) ? DefaultStyle(c, r) : FCells->GetStyle(c, r);
            FCells->UpdateBlankOF(c, r, style);
        }
    if (found && (kc != c1 || kr != r1)) FCells->MoveCell(kc, kr, c1, r1);
    return true;
}

void TXLSWorksheet::MergeCells() {
    TCellAreas& sel = SelectedAreas();
    for (int32_t i = 0; i < sel.Count(); ++i) {
        const TCellArea& a = sel.Items(i);
        if (a.CellCount() > 1) MergeCells(a.Col1(), a.Row1(), a.Col2(), a.Row2());
    }
}

void TXLSWorksheet::UnMergeCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    FMergedCells->Delete(ACol1, ARow1, ACol2, ARow2);
}

void TXLSWorksheet::AddMergedAreas(const TBaseCellAreas& AAreas) {
    for (int32_t i = 0; i < AAreas.Count(); ++i) {
        const TCellArea& a = AAreas.Items(i);
        if (FMergedCells->AreaInAreas(a.Col1(), a.Row1(), a.Col2(), a.Row2()))
            FManager->Errors()->Warning("", 3009);
        else
            FMergedCells->Add(a.AsRecArea());
    }
}

void TXLSWorksheet::UnMergeCells() {
    TCellAreas& sel = SelectedAreas();
    for (int32_t i = 0; i < sel.Count(); ++i) {
        const TCellArea& a = sel.Items(i);
        if (a.CellCount() > 1) UnMergeCells(a.Col1(), a.Row1(), a.Col2(), a.Row2());
    }
}

void TXLSWorksheet::GroupLines(bool ARows, int32_t AFirst, int32_t ALast, bool ACollapsed) {
    if (ALast < AFirst) return;
    auto level = [&](int32_t i) {
        return ARows ? FRows->Items(i).OutlineLevel() : FColumns->Items(i).OutlineLevel();
    };
    for (int32_t i = AFirst; i <= ALast; ++i)
        if (level(i) + 1 > 7)
            throw EXLSError(ARows ? "Row grouping level more than 7."
                                  : "Column grouping level more than 7.");
    for (int32_t i = AFirst; i <= ALast; ++i) {
        if (ARows) {
            TXLSRow& r = FRows->Items(i);
            r.SetOutlineLevel(r.OutlineLevel() + 1);
            r.SetCollapsedOutline(ACollapsed);
            r.SetHidden(ACollapsed);
        } else {
            TXLSColumn& c = FColumns->Items(i);
            c.SetOutlineLevel(c.OutlineLevel() + 1);
            c.SetCollapsedOutline(ACollapsed);
            c.SetHidden(ACollapsed);
        }
    }
}

bool TXLSWorksheet::UngroupLines(bool ARows, int32_t AFirst, int32_t ALast) {
    if (ALast < AFirst) return false;
    auto level = [&](int32_t i) {
        return ARows ? FRows->Items(i).OutlineLevel() : FColumns->Items(i).OutlineLevel();
    };
    int32_t first = level(AFirst);
    if (first < 1) return false;
    for (int32_t i = AFirst; i <= ALast; ++i) {
        if (ARows && !FRows->Items(i).Assigned()) return false;
        if (level(i) != first) return false;
    }
    for (int32_t i = AFirst; i <= ALast; ++i) {
        if (ARows)
            FRows->Items(i).SetOutlineLevel(first - 1);
        else
            FColumns->Items(i).SetOutlineLevel(first - 1);
    }
    return true;
}

void TXLSWorksheet::GroupRows(int32_t ARow1, int32_t ARow2, bool ACollapsed) {
    GroupLines(true, ARow1, ARow2, ACollapsed);
}
void TXLSWorksheet::GroupColumns(int32_t ACol1, int32_t ACol2, bool ACollapsed) {
    GroupLines(false, ACol1, ACol2, ACollapsed);
}
bool TXLSWorksheet::UngroupRows(int32_t ARow1, int32_t ARow2) {
    return UngroupLines(true, ARow1, ARow2);
}
bool TXLSWorksheet::UngroupColumns(int32_t ACol1, int32_t ACol2) {
    return UngroupLines(false, ACol1, ACol2);
}

// ---- Emptying -------------------------------------------------------------------------------

void TXLSWorksheet::ClearAutofilter() {
    // The interface's filter also deletes its hidden filter-database name.
    if (auto* filter = dynamic_cast<TXLSAutofilter*>(FAutofilter))
        filter->Clear();
    else
        FAutofilter->Clear();
}

void TXLSWorksheet::Clear() {
    FColumns->Clear();  // releases the columns' format uses before the records go
    FComments->Clear(); // the wrappers go with the notes they stand for
    ClearAutofilter();
    FXc12Sheet->Clear();
    if (FXc12Sheet->SheetViews().Count() == 0) {
        FOwnSheetView = std::make_unique<TXc12SheetView>();
        FXc12SheetView = FOwnSheetView.get();
    } else {
        FXc12SheetView = &FXc12Sheet->SheetViews().Items(0);
    }
    FRows->Clear();
    FVisibleAreas.Clear();
    RaiseEdit({xsekDelete, 0, 0, XLS_MAXCOL, XLS_MAXROW, 0, 0, XLS_DELETE_ALL});
    FCells->SetDimension({0, 0, 0, 0});
}

void TXLSWorksheet::Assign(TXLSWorksheet& ASource) {
    if (&ASource == this) return;
    Clear();
    TXLSWorkbook& book = *ASource.FOwner;
    const int32_t src = ASource.Index(), dest = Index();
    if (&book == FOwner) {
        int32_t c1, r1, c2, r2;
        FOwner->GetSheetExtent(src, c1, r1, c2, r2);
        if (c2 >= c1 && r2 >= r1)
            FOwner->CopyCells(src, c1, r1, c2, r2, dest, c1, r1, CopyOpt(ccoCopyValues));
        FOwner->CopyColumnHeaders(src, 0, XLS_MAXCOL, dest, 0);
        FCells->CopyRowHeaders(*ASource.FCells, 0, std::max(r2, 0), 0);
        FMergedCells->Assign(*ASource.FMergedCells);
    } else {
        // Formats, texts, formulas, names, merged areas, columns and rows by content.
        FOwner->CopySheet(book, src, dest);
    }
    FValidations->Assign(*ASource.FValidations);
    FCondFormats->Assign(*ASource.FCondFormats);
    FHyperlinks->Assign(*ASource.FHyperlinks);
    FComments->Assign(*ASource.FComments);
    if (ASource.FAutofilter->Active()) {
        const TXLSCellArea& r = ASource.FAutofilter->Ref;
        // The interface's filter defines its hidden name over the area first.
        if (auto* filter = dynamic_cast<TXLSAutofilter*>(FAutofilter))
            filter->Add(r.Col1, r.Row1, r.Col2, r.Row2);
        FAutofilter->Assign(*ASource.FAutofilter, &FManager->StyleSheet().DXFs());
    }
    CalcDimensions();
}

void TXLSWorksheet::ClearData() {
    FCells->Clear();
    FMergedCells->Clear();
    FValidations->Clear();
    FHyperlinks->Clear();
    FCondFormats->Clear();
    FColumns->Clear();
    ClearAutofilter();
    RaiseEdit({xsekDelete, 0, 0, XLS_MAXCOL, XLS_MAXROW, 0, 0, XLS_DELETE_ALL});
    CalcDimensions();
}

} // namespace xls
