// What points at cells outside the cell formulas follows a sheet's inserted and deleted rows and
// columns, and its moved blocks of cells: the tables of the sheet, the formula texts of every
// sheet's validations, conditional formats (rules and value objects), internal hyperlink
// targets and table columns, the worksheet sources of the pivot caches, the locations of the
// pivot tables, the chart series of every sheet and chart sheet (their caches when the area
// changed size), and for moved cells the defined names. Formula texts go through the formula
// handler's reference adjusters, so they move as cell formulas do on inserted and deleted lines;
// an area all of whose cells were deleted becomes #REF!; moved cells take along the references
// lying wholly inside them.
#include "platform/rtl/NumText.h"
#include "spreadsheet/api/XLSMergedCells5.h"
#include "spreadsheet/api/XLSStructEdit5.h"
#include "spreadsheet/api/XLSWorkbook5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSPivotTables5.h"
#include "spreadsheet/io/XLSSheetDrawing5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"
#include "spreadsheet/model/Xc12DataAutofilter5.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/model/Xc12Utils5.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"
#include "spreadsheet/schema/pivot/PvtDefinition.h"
#include "spreadsheet/schema/pivot/PvtSource.h"
#include "spreadsheet/schema/pivot/PvtTable.h"

#include <algorithm>
#include <array>
#include <set>
#include <type_traits>
#include <vector>

namespace xls {

namespace {

// Lines inserted (Delta > 0) before At, or -Delta lines deleted from At on, on sheet Sheet;
// or, with Move, the cells of Block moved by DeltaCol and DeltaRow.
struct TLineEdit {
    bool Rows;
    int32_t At, Delta, Sheet;
    bool Move = false;
    TXLSSheetEdit Block{};
};

bool LineEditOf(const TXLSSheetEdit& AEdit, int32_t ASheet, TLineEdit& ALines) {
    switch (AEdit.Kind) {
    case xsekInsertRows:
    case xsekDeleteRows:
        ALines = {true, AEdit.Row1, AEdit.DeltaRow, ASheet};
        return AEdit.DeltaRow != 0;
    case xsekInsertColumns:
    case xsekDeleteColumns:
        ALines = {false, AEdit.Col1, AEdit.DeltaCol, ASheet};
        return AEdit.DeltaCol != 0;
    case xsekMove:
        ALines = {true, 0, 0, ASheet, true, AEdit};
        return AEdit.DeltaCol != 0 || AEdit.DeltaRow != 0;
    default:
        return false;
    }
}

// An area wholly inside a moved block moves with its cells (when it stays on the sheet).
void MoveArea(const TXLSSheetEdit& ABlock, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
              int32_t& ARow2) {
    if (ACol1 < ABlock.Col1 || ACol2 > ABlock.Col2 || ARow1 < ABlock.Row1 || ARow2 > ABlock.Row2)
        return;
    if (!InsideExtent(ACol1 + ABlock.DeltaCol, ARow1 + ABlock.DeltaRow) ||
        !InsideExtent(ACol2 + ABlock.DeltaCol, ARow2 + ABlock.DeltaRow))
        return;
    ACol1 += ABlock.DeltaCol, ACol2 += ABlock.DeltaCol;
    ARow1 += ABlock.DeltaRow, ARow2 += ABlock.DeltaRow;
}

void Adjust(TXLSFormulaHandler& AFormulas, std::uint8_t* APtgs, int32_t ASize, bool AOwnSheet,
            const TLineEdit& AEdit) {
    if (AEdit.Move) {
        const TXLSSheetEdit& b = AEdit.Block;
        AFormulas.AdjustCellsMoved(APtgs, ASize, AEdit.Sheet, AOwnSheet, b.Col1, b.Row1, b.Col2,
                                   b.Row2, b.DeltaCol, b.DeltaRow);
    } else if (AEdit.Rows) {
        AOwnSheet
            ? AFormulas.AdjustCellRowsChanged(APtgs, ASize, AEdit.Sheet, AEdit.At, AEdit.Delta)
            : AFormulas.AdjustCellRowsChanged1d(APtgs, ASize, AEdit.Sheet, AEdit.At, AEdit.Delta);
    } else {
        AOwnSheet
            ? AFormulas.AdjustCellColsChanged(APtgs, ASize, AEdit.Sheet, AEdit.At, AEdit.Delta)
            : AFormulas.AdjustCellColsChanged1d(APtgs, ASize, AEdit.Sheet, AEdit.At, AEdit.Delta);
    }
}

// An area of the edited sheet after the edit, by the rule of an area in a cell formula; false
// when every line of it was deleted. An area over the whole edited axis stays as it is.
bool FollowArea(TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit, int32_t& ACol1,
                int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
    if (AEdit.Move) {
        MoveArea(AEdit.Block, ACol1, ARow1, ACol2, ARow2);
        return true;
    }
    if (AEdit.Rows ? ARow1 == 0 && ARow2 >= XLS_MAXROW : ACol1 == 0 && ACol2 >= XLS_MAXCOL)
        return true;
    TXLSPtgsArea area{xptgArea, static_cast<std::uint32_t>(ARow1) | XLS_ROW_ABS,
                      static_cast<std::uint32_t>(ARow2) | XLS_ROW_ABS,
                      static_cast<std::uint16_t>(ACol1 | XLS_COL_ABS),
                      static_cast<std::uint16_t>(ACol2 | XLS_COL_ABS)};
    std::uint8_t p[sizeof(TXLSPtgsArea)];
    WritePtg(p, area);
    Adjust(AFormulas, p, sizeof p, true, AEdit);
    if (p[0] != xptgArea) return false;
    area = ReadPtg<TXLSPtgsArea>(p);
    ARow1 = static_cast<int32_t>(area.Row1 & XLS_ROW_MASK);
    ARow2 = static_cast<int32_t>(area.Row2 & XLS_ROW_MASK);
    ACol1 = area.Col1 & XLS_COL_MASK;
    ACol2 = area.Col2 & XLS_COL_MASK;
    return true;
}

bool FollowArea(TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit, TXLSCellArea& AArea) {
    return FollowArea(AFormulas, AEdit, AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
}

// A live range (a cursor bound to a sheet) of the edited sheet follows; false when it died
// (it then keeps its area).
bool FollowRange(TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit, TXLSRelCells& ARange) {
    if (ARange.SheetIndex() != AEdit.Sheet) return true;
    int32_t c1 = ARange.Col1(), r1 = ARange.Row1(), c2 = ARange.Col2(), r2 = ARange.Row2();
    if (!FollowArea(AFormulas, AEdit, c1, r1, c2, r2)) return false;
    ARange.SetArea(c1, r1, c2, r2);
    return true;
}

// A reference text of sheet ASheet (an area like A1:C4) of the edited sheet follows; "#REF!"
// when it died; a text that does not parse stays.
std::string FollowRefText(TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit,
                          const std::string& AText) {
    int32_t c1, r1, c2, r2;
    if (!AreaStrToColRow(AText, c1, r1, c2, r2)) return AText;
    const int32_t o1 = c1, o2 = r1, o3 = c2, o4 = r2;
    if (!FollowArea(AFormulas, AEdit, c1, r1, c2, r2)) return "#REF!";
    if (c1 == o1 && r1 == o2 && c2 == o3 && r2 == o4) return AText;
    return c1 == c2 && r1 == r2 ? ColRowToRefStr(c1, r1) : AreaToRefStr(c1, r1, c2, r2);
}

// The cached points of a series reference hold the values of the cells it names now: numbers
// for a number cache, display texts for a text cache. An area too large to walk keeps its cache.
template <class TCache> void CacheFollows(TCache* ACache, const TXLSRelCells& ARange) {
    constexpr int64_t kMaxPoints = 1 << 20;
    if (!ACache || int64_t(ARange.GetCols()) * ARange.GetRows() > kMaxPoints) return;
    constexpr bool numbers = std::is_same_v<TCache, chart::TCT_NumData>;
    ACache->FPoints.Clear();
    std::uint32_t idx = 0;
    for (int32_t r = ARange.Row1(); r <= ARange.Row2(); ++r)
        for (int32_t c = ARange.Col1(); c <= ARange.Col2(); ++c, ++idx) {
            const TXLSCellType t = ARange.GetCellType(c, r);
            if (numbers) {
                if (t == xctFloat || t == xctFloatFormula)
                    ACache->FPoints.Add(idx, rtl::XmlFloatToStr(ARange.GetAsFloat(c, r)));
            } else if (t != xctNone && t != xctBlank) {
                ACache->FPoints.Add(idx, ARange.GetAsFmtString(c, r));
            }
        }
    ACache->Create_PtCount()->FVal = idx;
}

// A series reference of the edited sheet follows; one whose cells were all deleted keeps the
// sheet and reads #REF! from then on (its cache kept). When its area changed size, its cache
// is taken again from the cells.
template <class TRef>
void RefFollows(TRef* ARef, TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit) {
    if (!ARef || !ARef->FRCells) return;
    TXLSRelCells& r = *ARef->FRCells;
    const int32_t cols = r.GetCols(), rows = r.GetRows();
    if (FollowRange(AFormulas, AEdit, r)) {
        if (r.GetCols() == cols && r.GetRows() == rows) return;
        if constexpr (requires { ARef->FNumCache; })
            CacheFollows(ARef->FNumCache.get(), r);
        else
            CacheFollows(ARef->FStrCache.get(), r);
        return;
    }
    ARef->FF = TXLSRelCells::QuotedSheetname(r.SheetName()) + "!#REF!";
    ARef->FRCells.reset();
}

template <class TSource>
void SourceFollows(TSource* ASource, TXLSFormulaHandler& AFormulas, const TLineEdit& AEdit) {
    if (!ASource) return;
    RefFollows(ASource->FNumRef.get(), AFormulas, AEdit);
    if constexpr (requires { ASource->FStrRef; })
        RefFollows(ASource->FStrRef.get(), AFormulas, AEdit);
}

void ChartRefsFollow(chart::TCT_ChartSpace* ASpace, TXLSFormulaHandler& AFormulas,
                     const TLineEdit& AEdit) {
    if (!ASpace || !ASpace->FChart || !ASpace->FChart->FPlotArea) return;
    for (const auto& item : ASpace->FChart->FPlotArea->FItems) {
        if (chart::IsAxisKind(item.Kind)) continue;
        for (const chart::TChartSeriesView& s : chart::SeriesOf(item.Kind, item.Object.get())) {
            if (s.Shared && s.Shared->FTx)
                RefFollows(s.Shared->FTx->FStrRef.get(), AFormulas, AEdit);
            SourceFollows(s.Cat, AFormulas, AEdit);
            SourceFollows(s.Val, AFormulas, AEdit);
            SourceFollows(s.XVal, AFormulas, AEdit);
            SourceFollows(s.YVal, AFormulas, AEdit);
            SourceFollows(s.BubbleSize, AFormulas, AEdit);
        }
    }
}

// The formula texts of a sheet's validations, conditional formats (rules and the value
// objects of colour scales, data bars and icon sets), internal hyperlink targets and table
// columns (calculated and totals-row formulas), each through AText.
template <class F> void FormulaTextsFollow(TXc12DataWorksheet& ASheet, F AText) {
    TXc12DataValidations& valid = ASheet.DataValidations();
    for (int32_t i = 0; i < valid.Count(); ++i) {
        TXc12DataValidation& v = valid.GetItems(i);
        v.Formula1 = AText(v.Formula1);
        v.Formula2 = AText(v.Formula2);
    }
    auto cfvo = [&](TXc12Cfvo& AValue) {
        if (AValue.Val.empty()) return;
        std::string moved = AText(AValue.Val);
        if (moved == AValue.Val) return;
        AValue.Val = std::move(moved);
        AValue.Ptgs.Reset();
    };
    TXc12ConditionalFormattings& conds = ASheet.ConditionalFormatting();
    for (int32_t i = 0; i < conds.Count(); ++i) {
        auto& f = static_cast<TXc12ConditionalFormatting&>(conds.Items(i));
        for (int32_t r = 0; r < f.CfRules.Count(); ++r) {
            TXc12CfRule& rule = f.CfRules[r];
            for (int32_t k = 0; k < TXc12CfRule::FormulaMaxCount(); ++k) {
                const std::string& t = rule.GetFormulas(k);
                if (t.empty()) continue;
                std::string moved = AText(t);
                if (moved != t) rule.SetFormulas(k, std::move(moved));
            }
            for (int32_t k = 0; k < rule.ColorScale.Cfvos.Count(); ++k)
                cfvo(rule.ColorScale.Cfvos[k]);
            cfvo(rule.DataBar.Cfvo1);
            cfvo(rule.DataBar.Cfvo2);
            for (int32_t k = 0; k < rule.IconSet.Cfvos.Count(); ++k)
                cfvo(rule.IconSet.Cfvos[k]);
        }
    }
    // A link into the workbook names its place as its location (and as its address).
    TXc12Hyperlinks& links = ASheet.Hyperlinks();
    for (int32_t i = 0; i < links.Count(); ++i) {
        TXc12Hyperlink& l = links.GetItems(i);
        if (l.Location.empty() || (!l.Address().empty() && l.Address() != l.Location)) continue;
        std::string moved = AText(l.Location);
        if (moved == l.Location) continue;
        if (l.Address() == l.Location) l.SetAddress(moved);
        l.Location = std::move(moved);
    }
    TXc12Tables& tables = ASheet.Tables();
    for (int32_t i = 0; i < tables.Count(); ++i)
        for (const auto& c : tables[i].TableColumns()) {
            c->CalculatedColumnFormula.Content = AText(c->CalculatedColumnFormula.Content);
            c->TotalsRowFormula.Content = AText(c->TotalsRowFormula.Content);
        }
}

// The columns an edit of lines takes from a table or adds to it, as column indexes: Del1 to
// Del2 deleted (none when Del1 > Del2; never all of them, the table then goes whole), or
// Count new ones inserted at InsertAt (-1: none).
struct TColumnEdit {
    int32_t Del1 = 0, Del2 = -1, InsertAt = -1, Count = 0;
};

TColumnEdit ColumnEditOf(const TXc12Table& ATable, const TLineEdit& AEdit) {
    TColumnEdit e;
    const int32_t first = ATable.Ref.Col1, last = ATable.Ref.Col2;
    const int32_t n = ATable.TableColumns().Count();
    if (AEdit.Move || AEdit.Rows) return e;
    if (AEdit.Delta < 0) {
        const int32_t d1 = std::max(AEdit.At, first);
        const int32_t d2 = std::min(AEdit.At - AEdit.Delta - 1, last);
        if (d1 <= d2 && (d1 > first || d2 < last)) {
            e.Del1 = d1 - first;
            e.Del2 = std::min(d2 - first, n - 1);
        }
    } else if (AEdit.At > first && AEdit.At <= last) {
        e.InsertAt = std::min(AEdit.At - first, n);
        e.Count = AEdit.Delta;
    }
    return e;
}

// The index each column of the table has after the edit (-1: deleted).
std::vector<int32_t> ColumnMap(const TXc12Table& ATable, const TColumnEdit& AEdit) {
    std::vector<int32_t> map;
    for (int32_t k = 0; k < ATable.TableColumns().Count(); ++k)
        if (k >= AEdit.Del1 && k <= AEdit.Del2)
            map.push_back(-1);
        else if (k > AEdit.Del2 && AEdit.Del1 <= AEdit.Del2)
            map.push_back(k - (AEdit.Del2 - AEdit.Del1 + 1));
        else
            map.push_back(AEdit.InsertAt >= 0 && k >= AEdit.InsertAt ? k + AEdit.Count : k);
    return map;
}

// What the edit does to the tables of the edited sheet, worked out before they follow it.
TXLSTableMap TableMapOf(const TXc12Tables& ATables, TXLSFormulaHandler& AFormulas,
                        const TLineEdit& AEdit) {
    TXLSTableMap map;
    map.Sheet = AEdit.Sheet;
    int32_t kept = 0;
    for (int32_t i = 0; i < ATables.Count(); ++i) {
        const TXc12Table& t = ATables[i];
        TXLSCellArea ref = t.Ref;
        const bool stays = FollowArea(AFormulas, AEdit, ref);
        map.Tables.push_back(stays ? kept++ : -1);
        map.Columns.push_back(ColumnMap(t, ColumnEditOf(t, AEdit)));
    }
    return map;
}

// A table of the edited sheet follows; false when all of its cells were deleted. Deleted
// columns take their table columns (and the filter's columns) with them; columns inserted
// inside the table become new table columns, their header cells named as the columns.
bool TableFollows(TXLSWorksheet& ASheet, TXc12Table& ATable, TXLSFormulaHandler& AFormulas,
                  const TLineEdit& AEdit) {
    TXLSCellArea& ref = ATable.Ref;
    TXc12TableColumns& cols = ATable.TableColumns();
    const TColumnEdit edit = ColumnEditOf(ATable, AEdit);
    if (edit.Del1 <= edit.Del2 || edit.InsertAt >= 0) {
        // Filter columns count from the table's first column, as table columns do.
        TXc12AutoFilter& filter = ATable.AutoFilter();
        const std::vector<int32_t> map = ColumnMap(ATable, edit);
        if (filter.Active() && filter.Ref.Col1 == ref.Col1)
            for (int32_t i = filter.FilterColumns().Count() - 1; i >= 0; --i) {
                TXc12FilterColumn& c = filter.FilterColumns()[i];
                if (c.ColId < 0 || c.ColId >= static_cast<int32_t>(map.size())) continue;
                if (map[static_cast<std::size_t>(c.ColId)] < 0)
                    filter.FilterColumns().Delete(i);
                else
                    c.ColId = map[static_cast<std::size_t>(c.ColId)];
            }
    }
    for (int32_t c = edit.Del2; c >= edit.Del1; --c)
        cols.Delete(c);
    if (edit.InsertAt >= 0) {
        std::set<std::string> names;
        int32_t id = 0;
        for (const auto& c : cols) {
            names.insert(UnescapeTableColName(c->Name));
            id = std::max(id, c->Id);
        }
        // The columns in their new order, copied back into the list grown at its end.
        std::vector<TXc12TableColumn> order;
        for (const auto& c : cols)
            order.push_back(*c);
        int32_t n = 1;
        for (int32_t k = 0; k < edit.Count; ++k) {
            TXc12TableColumn col;
            col.Id = ++id;
            do
                col.Name = "Column" + std::to_string(n++);
            while (names.count(UnescapeTableColName(col.Name)));
            names.insert(UnescapeTableColName(col.Name));
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(edit.InsertAt + k), col);
            cols.Add();
        }
        for (int32_t i = 0; i < cols.Count(); ++i)
            cols[i] = order[static_cast<std::size_t>(i)];
    }
    if (!FollowArea(AFormulas, AEdit, ref)) return false;
    if (ATable.AutoFilter().Active() && !FollowArea(AFormulas, AEdit, ATable.AutoFilter().Ref))
        ATable.AutoFilter().Ref = ref;
    if (edit.InsertAt >= 0 && ATable.HeaderRowCount > 0)
        for (int32_t k = 0; k < AEdit.Delta; ++k) {
            const int32_t col = AEdit.At + k;
            if (col <= ref.Col2 && ASheet.GetAsEmpty(col, ref.Row1))
                ASheet.SetAsString(col, ref.Row1, cols[col - ref.Col1].Name);
        }
    return true;
}

// An xm:sqref of a kept extension of the edited sheet after the edit, as the sheet's own
// validations and conditional formats follow; "" when every area went.
std::string FollowSqref(const TLineEdit& AEdit, const std::string& AText) {
    TCellAreas areas;
    areas.SetDelimitedText(AText);
    if (areas.Count() == 0) return AText; // a text that does not parse stays
    std::vector<std::array<int32_t, 4>> before;
    auto corners = [](const TCellArea& A) {
        return std::array<int32_t, 4>{A.Col1(), A.Row1(), A.Col2(), A.Row2()};
    };
    for (int32_t i = 0; i < areas.Count(); ++i)
        before.push_back(corners(areas.Items(i)));
    if (AEdit.Move) {
        for (int32_t i = 0; i < areas.Count(); ++i) {
            TCellArea& a = areas.Items(i);
            int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
            MoveArea(AEdit.Block, c1, r1, c2, r2);
            a.SetSize(c1, r1, c2, r2);
        }
    } else if (AEdit.Delta > 0) {
        InsertLinesInAreas(areas, AEdit.Rows, AEdit.At, AEdit.Delta);
    } else {
        DeleteLinesInAreas(areas, AEdit.Rows, AEdit.At, AEdit.At - AEdit.Delta - 1);
    }
    if (areas.Count() == 0) return {};
    bool same = areas.Count() == static_cast<int32_t>(before.size());
    for (int32_t i = 0; same && i < areas.Count(); ++i)
        same = corners(areas.Items(i)) == before[static_cast<std::size_t>(i)];
    return same ? AText : areas.DelimitedText();
}

// The ranges inside a sheet's kept extensions (sparklines, 2010 conditional formats and
// validations): the sheet's own areas when it is the edited one, and every formula text.
void ExtensionsFollow(TXc12DataWorksheet& ASheet, bool AOwnSheet, const TLineEdit& AEdit,
                      const TXc12RangeFollow& AText) {
    const TXc12RangeFollow sqref = [&](const std::string& AAreas) {
        return AOwnSheet ? FollowSqref(AEdit, AAreas) : AAreas;
    };
    std::erase_if(ASheet.Extensions, [&](TXc12SheetExtension& AExt) {
        return !FollowExtensionRanges(AExt.Xml, sqref, AText);
    });
}

} // namespace

std::string
TXLSWorkbook::FollowFormulaText(const std::string& AText, int32_t AOwnSheet,
                                const std::function<void(std::uint8_t*, int32_t)>& AEdit) {
    if (AText.empty()) return AText;
    TXLSPtgBytes ptgs;
    int32_t size = 0;
    try {
        size = FFormulas->EncodeFormula(AText, ptgs, AOwnSheet);
    } catch (const EXLSError&) {
        return AText; // a text that does not compile stays as it is, as in a cell
    }
    if (size <= 0) return AText;
    const std::vector<std::uint8_t> before(ptgs.data(), ptgs.data() + size);
    AEdit(ptgs.data(), size);
    if (std::equal(before.begin(), before.end(), ptgs.data())) return AText;
    return FFormulas->DecodeFormula(&FManager->Worksheets().GetItems(AOwnSheet).Cells(), AOwnSheet,
                                    ptgs.data(), size, true);
}

void TXLSWorkbook::RenameInFormulaTexts(const std::function<void()>& ARename) {
    // Each text is compiled while the sheet has its old name and written again once it has
    // the new one; a text whose writing does not change keeps its own form. Both walks visit
    // the same texts in the same order.
    struct TText {
        TXLSPtgBytes Ptgs;
        int32_t Size = 0;
        std::string Before;
    };
    std::vector<TText> texts;
    auto decode = [&](const TText& AText, int32_t ASheet) {
        return FFormulas->DecodeFormula(&FManager->Worksheets().GetItems(ASheet).Cells(), ASheet,
                                        AText.Ptgs.data(), AText.Size, true);
    };
    const int32_t n = FManager->Worksheets().Count();
    for (int32_t s = 0; s < n; ++s)
        FormulaTextsFollow(FManager->Worksheets().GetItems(s), [&](const std::string& AText) {
            TText& t = texts.emplace_back();
            try {
                if (!AText.empty()) t.Size = FFormulas->EncodeFormula(AText, t.Ptgs, s);
                if (t.Size > 0) t.Before = decode(t, s);
            } catch (const EXLSError&) {
                t.Size = 0; // a text that does not compile stays as it is
            }
            return AText;
        });
    ARename();
    std::size_t k = 0;
    for (int32_t s = 0; s < n; ++s)
        FormulaTextsFollow(FManager->Worksheets().GetItems(s), [&](const std::string& AText) {
            const TText& t = texts[k++];
            if (t.Size <= 0) return AText;
            try {
                std::string after = decode(t, s);
                return after == t.Before ? AText : after;
            } catch (const EXLSError&) {
                return AText;
            }
        });
}

void TXLSWorkbook::RefsFollowEdit(TXLSWorksheet& ASheet, const TXLSSheetEdit& AEdit) {
    const int32_t sheet = ASheet.Index();
    TLineEdit lines;
    if (!LineEditOf(AEdit, sheet, lines)) return;
    TXLSFormulaHandler& h = *FFormulas;
    TXc12Tables& tables = FManager->Worksheets().GetItems(sheet).Tables();
    const TXLSTableMap tableMap = TableMapOf(tables, h, lines);
    const bool tablesChange = !tableMap.Identity();

    // Every sheet's chart series reading cells of the edited sheet, and every sheet's formula
    // texts: of validations and conditional formats (rules and value objects), internal
    // hyperlink targets and the formulas of table columns; their own sheet's references and
    // those naming the edited sheet.
    std::set<const void*> charts; // a chart several frames show follows once
    for (int32_t s = 0; s < FManager->Worksheets().Count(); ++s) {
        TXc12DataWorksheet& ws = FManager->Worksheets().GetItems(s);
        if (TXLSSheetDrawingDoc* doc = SheetDrawingDoc(ws.Drawing()))
            xdr::ForEachObject(doc->GetWsDr(), [&](dml::TCT_NonVisualDrawingProps*,
                                                   xdr::TCT_GraphicalObjectFrame* AFrame) {
                if (!AFrame || !AFrame->IsChart()) return;
                chart::TVRKDocXLSXChart* c = AFrame->FA_Graphic->FA_GraphicData->FChart.get();
                if (c && charts.insert(c).second) ChartRefsFollow(c->GetChartSpace(), h, lines);
            });
        auto text = [&](const std::string& AText) {
            return FollowFormulaText(AText, s, [&](std::uint8_t* APtgs, int32_t ASize) {
                Adjust(h, APtgs, ASize, s == sheet, lines);
                if (tablesChange) h.AdjustTables(APtgs, ASize, s, tableMap, true);
            });
        };
        FormulaTextsFollow(ws, text);
        ExtensionsFollow(ws, s == sheet, lines, text);
    }
    // Moved cells take the names' references along; inserted and deleted lines moved them
    // with the cell formulas.
    if (lines.Move)
        EditNames(false, [&](std::uint8_t* APtgs, int32_t ASize) {
            Adjust(h, APtgs, ASize, false, lines);
        });

    // The tables of the edited sheet; then the structured references of every sheet's cells
    // and of the names name the same tables and columns by their new indexes, or #REF!.
    for (int32_t i = tables.Count() - 1; i >= 0; --i)
        if (!TableFollows(ASheet, tables[i], h, lines)) tables.Delete(i);
    if (tablesChange) {
        for (int32_t s = 0; s < Count(); ++s)
            Items(s)->EditFormulas([&](std::uint8_t* APtgs, int32_t ASize) {
                h.AdjustTables(APtgs, ASize, s, tableMap, false);
            });
        EditNames(false, [&](std::uint8_t* APtgs, int32_t ASize) {
            h.AdjustTables(APtgs, ASize, -1, tableMap, false);
        });
    }

    // Pivot caches over cells of the edited sheet, and the pivot tables standing on it.
    if (auto* caches =
            dynamic_cast<pivot::TCT_PivotCacheDefinitions*>(&FManager->Workbook().PivotCaches()))
        for (int i = 0; i < caches->Count(); ++i) {
            pivot::TCT_pivotCacheDefinition* cache = caches->GetItems(i);
            pivot::TCT_WorksheetSource* src =
                cache ? cache->FCacheSource.FWorksheetSource.get() : nullptr;
            if (!src) continue;
            if (TXLSRelCells* r = src->RCells()) {
                if (!FollowRange(h, lines, *r)) src->SetRCells(nullptr), src->FRef = "#REF!";
            } else if (!src->FRef.empty() && SheetByName(src->FSheet) == &ASheet) {
                src->FRef = FollowRefText(h, lines, src->FRef);
            }
        }
    if (auto* defs =
            dynamic_cast<pivot::TCT_pivotTableDefinitions*>(&ASheet.Xc12Sheet()->PivotTables()))
        for (int i = 0; i < defs->Count(); ++i) {
            pivot::TCT_Location* loc = defs->GetItems(i)->FLocation.get();
            if (!loc) continue;
            if (TXLSRelCells* r = loc->RCells())
                FollowRange(h, lines, *r);
            else
                loc->FRef = FollowRefText(h, lines, loc->FRef);
        }
    if (ASheet.FPivotTables) {
        TXLSPivotTables& pivots = *ASheet.FPivotTables;
        for (int32_t i = 0; i < pivots.Count(); ++i)
            if (TXLSRelCells* r = pivots.Items(i)->DestRef()) FollowRange(h, lines, *r);
    }
}

} // namespace xls
