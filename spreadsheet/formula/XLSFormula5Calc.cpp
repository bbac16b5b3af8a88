// Workbook recalculation: the chain walked once; a formula that reads, through INDIRECT, OFFSET
// or a name looked up by text, a formula cell not yet computed in this pass stops, that cell is
// computed first (an explicit stack, no nesting of the evaluator) and the formula starts again.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSColumnCache5.h"
#include "spreadsheet/formula/XLSColumnSums5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/XLSCellAreas5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace xls {

namespace {

// Thrown through the evaluator (it is no std::exception) when a formula reads formula cells
// that must be computed first; they are listed in TRecalc::FWanted.
struct TNeedCells {};

enum : std::uint8_t { kPending, kRunning, kDone };

class TRecalc final : public TXLSDynamicRefs {
public:
    TRecalc(TXLSFormulaHandler& AHandler, TXc12Manager& AManager, TXLSFormulaEvaluator& AEval,
            TXLSCalcChainBuilder& ABuilder, bool AVerify)
        : FHandler(AHandler), FManager(AManager), FEval(AEval), FBuilder(ABuilder),
          FVerify(AVerify) {}

    void Run(int32_t ACount);

    void Reading(const TXLSFormulaValue& AValue) override {
        FWanted.clear();
        if (AValue.RefType == xfrtRef || AValue.RefType == xfrtArea) {
            Want(AValue.Cells, AValue.Col1, AValue.Row1, AValue.Col2, AValue.Row2);
        } else if (AValue.RefType == xfrtAreaList && AValue.Areas()) {
            const TCellAreas& l = *AValue.Areas();
            for (int32_t i = 0; i < l.Count(); ++i) {
                const TCellArea& a = l.Items(i);
                Want(static_cast<const TXLSCellMMU*>(a.Obj()), a.Col1(), a.Row1(), a.Col2(),
                     a.Row2());
            }
        }
        if (!FWanted.empty()) throw TNeedCells{};
    }

private:
    void Want(const TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
              int32_t ARow2) {
        const int32_t sheet = FBuilder.SheetOf(ACells);
        FBuilder.ForEachFormula(sheet, ACol1, ARow1, ACol2, ARow2, [&](int32_t N) {
            if (FState[N] != kDone) FWanted.push_back(N); // itself too: a loop of one
        });
    }
    void Compute(int32_t ANode, int32_t APos);
    void Evaluate(int32_t ANode, int32_t APos);
    // The values of a data table over its area T: its formulas recomputed (with every formula
    // cell they read) for each input value set into the input cells, which are restored after.
    std::unique_ptr<TXLSArrayItem> DoDataTable(int32_t ASheet, const TXLSPtgsDataTableFmla& AToken,
                                               const TXLSFormulaArea& T, int32_t AAnchor);
    void DoDataTableFormula(const std::vector<int32_t>& AClosure);
    void SetInput(TXLSCellMMU& ACells, const TXLSFormulaRef& AInput,
                  const TXLSFormulaValue& AValue);
    void ReportDifference(int32_t ASheet, int32_t ACol, int32_t ARow, int32_t APos);
    void Store(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue);
    bool SameAsCached(const TXLSCellMMU& ACells, const TXLSCellItem& AItem,
                      const TXLSFormulaValue& AValue) const;
    void ReportLoop(std::size_t AFrom);
    // A cell was written: sums and copies holding it go.
    void Written(const void* ACells, int32_t ACol, int32_t ARow) {
        FSums.Written(ACells, ACol, ARow);
        FColumns.Written(ACells, ACol, ARow);
    }
    // Cells were written in many places.
    void Forget() {
        FSums.Clear();
        FColumns.Clear();
    }

    TXLSFormulaHandler& FHandler;
    TXc12Manager& FManager;
    TXLSFormulaEvaluator& FEval;
    TXLSCalcChainBuilder& FBuilder;
    bool FVerify;
    std::vector<std::uint8_t> FState;
    std::vector<int32_t> FWork, FWanted;
    TXLSColumnSums FSums;     // running totals of this pass
    TXLSColumnCache FColumns; // column areas read again in this pass
};

// Ends the progress also when a calculation leaves by an exception.
struct TProgressGuard {
    TXc12Manager& M;
    ~TProgressGuard() { M.EndProgress(); }
};

// The pass's column sums are read by SUM while it runs, also when it leaves by an exception.
struct TColumnSumsGuard {
    TValueStack& S;
    ~TColumnSumsGuard() {
        S.ColumnSums = nullptr;
        S.ColumnCache = nullptr;
    }
};

TXLSFormulaValue ErrorValue(TXc12CellError AError) {
    TXLSFormulaValue v;
    v.ValType = xfvtError;
    v.vErr = AError;
    return v;
}

} // namespace

void TRecalc::Run(int32_t ACount) {
    FState.assign(static_cast<std::size_t>(FBuilder.FormulaCount()), kPending);
    for (int32_t n = 0; n < FBuilder.FormulaCount(); ++n)
        if (FBuilder.InLoop(n)) FState[n] = kDone; // a loop's cells keep their cached values
    FManager.BeginProgress(xptCalculateFormulas, ACount);
    TProgressGuard guard{FManager};
    FEval.Stack().ColumnSums = &FSums;
    FEval.Stack().ColumnCache = &FColumns;
    TColumnSumsGuard sums{FEval.Stack()};
    const int32_t step = std::max(1, ACount / 25);
    const std::vector<int32_t>& order = FBuilder.Order();
    for (int32_t i = 0; i < ACount; ++i) {
        if (i % step == 0) FManager.WorkProgress(i);
        if (FState[order[i]] == kPending) Compute(order[i], i);
    }
}

void TRecalc::Compute(int32_t ANode, int32_t APos) {
    FWork.assign(1, ANode);
    while (!FWork.empty()) {
        const int32_t n = FWork.back();
        if (FState[n] == kDone) {
            FWork.pop_back();
            continue;
        }
        FState[n] = kRunning;
        try {
            Evaluate(n, APos);
            FState[n] = kDone;
            FWork.pop_back();
        } catch (const std::exception& e) {
            // A cell the engine cannot compute (an area too large, a damaged store) shows
            // #VALUE! and the recalculation goes on; one past the array budget or out of memory
            // shows #NUM! and is reported. A data table left midway may have had its inputs
            // substituted into sums kept since.
            Forget();
            FState[n] = kDone;
            FWork.pop_back();
            const TXLS3dCompactRef& f = FBuilder.Formula(n);
            try {
                const TXLSFormulaValue v =
                    TXLSFormulaEvaluator::IsBeyondBound(e)
                        ? FEval.BeyondBound(e, f.SheetId, f.Col, int32_t(f.Row))
                        : ErrorValue(errValue);
                Store(FManager.Worksheets()[f.SheetId].Cells(), f.Col, int32_t(f.Row), v);
            } catch (const std::exception&) {
            }
        } catch (const TNeedCells&) {
            Forget(); // as above: the formula may have stopped inside a data table
            for (int32_t w : FWanted) {
                if (FState[w] == kRunning) { // a loop through cells read by text
                    // w's last place on the stack is where it runs (a place below is a copy
                    // pushed before and reached later).
                    ReportLoop(static_cast<std::size_t>(
                        FWork.rend() - std::find(FWork.rbegin(), FWork.rend(), w) - 1));
                    break;
                }
                FWork.push_back(w);
            }
        }
    }
}

// The running cells of the work stack from AFrom up read each other: they keep their cached
// values. Each was pushed as a cell the one running below it reads, so in the order of their
// last places on the stack each reads the next (a copy below was pushed earlier, unreached);
// the ring is listed from its first cell by position, as the loops of the order are.
void TRecalc::ReportLoop(std::size_t AFrom) {
    std::vector<int32_t> loop;
    for (std::size_t i = FWork.size(); i-- > AFrom;)
        if (FState[FWork[i]] == kRunning) {
            loop.push_back(FWork[i]);
            FState[FWork[i]] = kDone; // a copy further down is passed over
        }
    FWork.resize(AFrom);
    std::reverse(loop.begin(), loop.end());
    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
    TDepRefsItem item(&FBuilder.Formula(loop[0]));
    for (std::size_t i = 1; i < loop.size(); ++i)
        item.AddRef(FBuilder.Formula(loop[i]));
    FManager.Errors()->Warning(item.LoopText(FManager), 3002);
}

void TRecalc::Evaluate(int32_t ANode, int32_t APos) {
    const TXLS3dCompactRef& f = FBuilder.Formula(ANode);
    const int32_t sheet = f.SheetId, col = f.Col, row = static_cast<int32_t>(f.Row);
    TXLSCellMMU& cells = FManager.Worksheets()[sheet].Cells();
    TXLSCellItem item;
    if (!cells.FindCell(col, row, item) || !cells.IsFormula(item)) return;
    TXLSFormulaValue v;
    bool compiled = cells.IsFormulaCompiled(item);
    bool isVolatile = false;
    if (!compiled) {
        // A formula naming a sheet past the tokens' reach, or longer than a file's formula may
        // be, is not computed: its cached value stays, and that is said.
        const TXc12DataWorksheet& data = FManager.Worksheets()[sheet];
        if (auto past = data.FormulasPastLimit.find({row, col});
            past != data.FormulasPastLimit.end()) {
            const bool sheetPast = past->second == TXc12DataWorksheet::TFormulaLimit::Sheet;
            FManager.Errors()->Warning(
                "Sheet \"" + data.Name + "\", cell " + ColRowToRefStr(col, row) +
                    (sheetPast ? ": the formula refers to a sheet past the 256th, which a "
                                 "calculation cannot reach"
                               : ": the formula is longer than the " +
                                     std::to_string(XLS_MAX_FORMULA_LEN) +
                                     " characters a formula may have") +
                    "; it is kept as read with its cached value",
                XLS_LEFT_OUT_WARNING);
            return;
        }
        v = ErrorValue(errName); // a formula kept as text
    } else {
        const std::uint8_t* ptgs = nullptr;
        const int32_t size = cells.GetFormulaPtgs(item, ptgs);
        TXLSFormulaArea area;
        const bool hasArea = cells.GetFormulaTargetArea(item, area);
        if (hasArea && cells.FormulaType(item) == xcftDataTable && size >= 22 &&
            ptgs[0] == xptgDataTableFmla) {
            const auto token = ReadPtg<TXLSPtgsDataTableFmla>(ptgs);
            TXLSArrayBudget budget; // the table's values and its formulas' arrays count as one
            TXLSFormulaValue t;
            t.RefType = xfrtArray;
            t.vSource = FEval.Stack().AddGarbage(DoDataTable(sheet, token, area, ANode));
            FEval.FillTargetArea(t, cells, area);
            Forget();
            return;
        }
        if (hasArea && cells.FormulaType(item) == xcftArray) {
            v = FEval.EvaluateArray(sheet, col, row, ptgs, size, area);
            isVolatile = FEval.Volatile();
            if (FVerify) {
                // Compare the anchor's element; the area is written whole below.
                TXLSFormulaValue first = v;
                if (v.RefType == xfrtArray && v.Array()->Width() > 0 && v.Array()->Height() > 0)
                    first = v.Array()->GetAsFormulaValue(0, 0);
                if (first.ValType == xfvtUnknown) first.ValType = xfvtFloat, first.vFloat = 0;
                first.RefType = xfrtNone;
                const bool same = isVolatile || SameAsCached(cells, item, first);
                FEval.FillTargetArea(v, cells, area);
                Forget();
                if (!same) ReportDifference(sheet, col, row, APos);
                return;
            }
            FEval.FillTargetArea(v, cells, area);
            Forget();
            return;
        }
        v = FEval.Evaluate(sheet, col, row, ptgs, size, nullptr);
        isVolatile = FEval.Volatile();
        if (v.RefType == xfrtArea && !FEval.Stack().MakeIntersect(v)) v = ErrorValue(errValue);
        if (v.ValType == xfvtAreaList || v.ValType == xfvtTableSpecial || v.RefType == xfrtAreaList)
            v = ErrorValue(errValue);
        if (v.ValType == xfvtUnknown) v.ValType = xfvtFloat, v.vFloat = 0; // an empty cell
        v.RefType = xfrtNone;
    }
    const bool same = !FVerify || isVolatile || SameAsCached(cells, item, v);
    Store(cells, col, row, v);
    if (!same) ReportDifference(sheet, col, row, APos);
}

// Hint 7001: the cell, its chain position and its formula as the user sees it.
void TRecalc::ReportDifference(int32_t ASheet, int32_t ACol, int32_t ARow, int32_t APos) {
    TXLSCellMMU& cells = FManager.Worksheets()[ASheet].Cells();
    TXLSCellItem item;
    std::string text = FManager.Worksheets()[ASheet].Name + "!" + ColRowToRefStr(ACol, ARow);
    if (cells.FindCell(ACol, ARow, item) && cells.IsFormulaCompiled(item)) {
        const std::uint8_t* ptgs = nullptr;
        const int32_t size = cells.GetFormulaPtgs(item, ptgs);
        text += ", #" + std::to_string(APos) + " " +
                FHandler.DecodeFormula(&cells, ASheet, ptgs, size, false);
    } else {
        text += ", [Error not compiled]";
    }
    FManager.Errors()->Hint(text, 7001);
}

// ---- Data tables ----------------------------------------------------------------------------

void TRecalc::SetInput(TXLSCellMMU& ACells, const TXLSFormulaRef& AInput,
                       const TXLSFormulaValue& AValue) {
    const int32_t c = AInput.Col, r = AInput.Row;
    Written(&ACells, c, r);
    switch (AValue.ValType) {
    case xfvtFloat:
        ACells.UpdateFloat(c, r, AValue.vFloat, 0);
        break;
    case xfvtBoolean:
        ACells.UpdateBoolean(c, r, AValue.vBool, 0);
        break;
    case xfvtError:
        ACells.UpdateError(c, r, AValue.vErr, 0);
        break;
    case xfvtString:
        ACells.UpdateString(c, r, AValue.vStr, 0);
        break;
    default:
        ACells.DeleteCell(c, r);
    }
}

// Recomputes the formula cells in chain order, without verification reports.
void TRecalc::DoDataTableFormula(const std::vector<int32_t>& AClosure) {
    const bool verify = FVerify;
    FVerify = false;
    try {
        for (int32_t n : AClosure)
            Evaluate(n, 0);
    } catch (...) {
        FVerify = verify;
        throw;
    }
    FVerify = verify;
}

std::unique_ptr<TXLSArrayItem> TRecalc::DoDataTable(int32_t ASheet,
                                                    const TXLSPtgsDataTableFmla& AToken,
                                                    const TXLSFormulaArea& T, int32_t AAnchor) {
    TXLSCellMMU& cells = FManager.Worksheets()[ASheet].Cells();
    const int32_t w = T.Col2 - T.Col1 + 1, h = T.Row2 - T.Row1 + 1;
    auto result = std::make_unique<TXLSArrayItem>(w, h);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            result->Add(c, r, 0.0);
    if (T.Col1 < 1 || T.Row1 < 1) return result;
    const bool two = AToken.Options & 0x04, rowInput = !two && (AToken.Options & 0x08);
    // An input cell deleted with its line: nothing left to substitute into.
    if ((AToken.Options & 0x01) || (two && (AToken.Options & 0x02))) {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                result->Add(c, r, errRef);
        return result;
    }
    // The input cells however they are written: flags do not matter, values are substituted.
    const TXLSFormulaRef in1{AToken.R1Col & XLS_COL_MASK,
                             static_cast<int32_t>(AToken.R1Row & XLS_ROW_MASK)};
    const TXLSFormulaRef in2{AToken.R2Col & XLS_COL_MASK,
                             static_cast<int32_t>(AToken.R2Row & XLS_ROW_MASK)};
    if (in1.Col > XLS_MAXCOL || in1.Row > XLS_MAXROW ||
        (two && (in2.Col > XLS_MAXCOL || in2.Row > XLS_MAXROW)))
        return result;
    // The formulas: the corner, the column left of T (row input) or the row above it.
    std::vector<std::pair<int32_t, int32_t>> formulas; // column, row
    if (two)
        formulas.emplace_back(T.Col1 - 1, T.Row1 - 1);
    else if (rowInput)
        for (int32_t r = T.Row1; r <= T.Row2; ++r)
            formulas.emplace_back(T.Col1 - 1, r);
    else
        for (int32_t c = T.Col1; c <= T.Col2; ++c)
            formulas.emplace_back(c, T.Row1 - 1);
    std::vector<int32_t> roots, closure;
    for (const auto& [c, r] : formulas) {
        const int32_t n = FBuilder.FindFormula(ASheet, c, r);
        if (n >= 0 && n != AAnchor) roots.push_back(n);
    }
    FBuilder.Closure(roots, closure);
    closure.erase(std::remove(closure.begin(), closure.end(), AAnchor), closure.end());
    if (closure.empty()) return result; // no formula: the table is 0

    auto value = [&](int32_t ACol, int32_t ARow) {
        TXLSFormulaValue v;
        FEval.Stack().GetCellValue(&cells, ACol, ARow, v);
        v.RefType = xfrtNone;
        return v;
    };
    auto isFormula = [&](int32_t ACol, int32_t ARow) {
        TXLSCellItem item;
        return cells.FindCell(ACol, ARow, item) && cells.IsFormula(item);
    };
    // The input cells as they are, put back however the table ends.
    TXLSCellCopy save1 = cells.CopyCell(in1.Col, in1.Row);
    TXLSCellCopy save2 = two ? cells.CopyCell(in2.Col, in2.Row) : TXLSCellCopy{};
    struct TRestore {
        TXLSCellMMU& C;
        TXLSCellCopy& S1;
        TXLSCellCopy& S2;
        TXLSFormulaRef I1, I2;
        bool Two;
        ~TRestore() {
            C.InsertCell(I1.Col, I1.Row, S1);
            C.FreeCell(S1);
            if (Two) {
                C.InsertCell(I2.Col, I2.Row, S2);
                C.FreeCell(S2);
            }
        }
    };
    {
        TRestore restore{cells, save1, save2, in1, in2, two};
        auto element = [&](int32_t AFc, int32_t AFr) {
            return isFormula(AFc, AFr) ? value(AFc, AFr) : TXLSFormulaValue{};
        };
        if (two) {
            for (int32_t r = T.Row1; r <= T.Row2; ++r)
                for (int32_t c = T.Col1; c <= T.Col2; ++c) {
                    // r1 is the row input: it takes the values across the top row; r2, the
                    // column input, those down the left column (as the files' cached values).
                    const TXLSFormulaValue s1 = value(c, T.Row1 - 1), s2 = value(T.Col1 - 1, r);
                    SetInput(cells, in1, s1);
                    SetInput(cells, in2, s2);
                    DoDataTableFormula(closure);
                    result->Add(c - T.Col1, r - T.Row1, element(T.Col1 - 1, T.Row1 - 1));
                }
        } else if (rowInput) {
            for (int32_t c = T.Col1; c <= T.Col2; ++c) {
                SetInput(cells, in1, value(c, T.Row1 - 1));
                DoDataTableFormula(closure);
                for (int32_t r = T.Row1; r <= T.Row2; ++r)
                    result->Add(c - T.Col1, r - T.Row1, element(T.Col1 - 1, r));
            }
        } else {
            for (int32_t r = T.Row1; r <= T.Row2; ++r) {
                SetInput(cells, in1, value(T.Col1 - 1, r));
                DoDataTableFormula(closure);
                for (int32_t c = T.Col1; c <= T.Col2; ++c)
                    result->Add(c - T.Col1, r - T.Row1, element(c, T.Row1 - 1));
            }
        }
    }
    Forget();                    // the inputs are back
    DoDataTableFormula(closure); // the formulas' own values again
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            if (result->KindAt(c, r) == xfvtUnknown) result->Add(c, r, 0.0);
        }
    return result;
}

void TRecalc::Store(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow,
                    const TXLSFormulaValue& AValue) {
    TXLSCellItem item;
    if (!ACells.FindCell(ACol, ARow, item)) return;
    Written(&ACells, ACol, ARow);
    switch (AValue.ValType) {
    case xfvtBoolean:
        ACells.AddFormulaVal(item, ACol, ARow, AValue.vBool);
        break;
    case xfvtError:
        ACells.AddFormulaVal(item, ACol, ARow, AValue.vErr);
        break;
    case xfvtString:
        ACells.AddFormulaVal(item, ACol, ARow, AValue.vStr);
        break;
    default:
        ACells.AddFormulaVal(item, ACol, ARow, AValue.vFloat);
    }
}

bool TRecalc::SameAsCached(const TXLSCellMMU& ACells, const TXLSCellItem& AItem,
                           const TXLSFormulaValue& AValue) const {
    const TXLSCellType t = ACells.CellType(AItem);
    switch (AValue.ValType) {
    case xfvtFloat:
        return t == xctFloatFormula &&
               std::fabs(ACells.GetFormulaValFloat(AItem) - AValue.vFloat) < 1e-7;
    case xfvtBoolean:
        return t == xctBooleanFormula && ACells.GetFormulaValBoolean(AItem) == AValue.vBool;
    case xfvtError:
        return t == xctErrorFormula && ACells.GetFormulaValError(AItem) == AValue.vErr;
    case xfvtString:
        return t == xctStringFormula && ACells.GetFormulaValString(AItem) == AValue.vStr;
    default:
        return true;
    }
}

// ---- Handler --------------------------------------------------------------------------------

void TXLSFormulaHandler::Calculate() {
    FCCBuilder.Build(FCalcChain);
    TRecalc r(*this, *FManager, FEvaluator, FCCBuilder, false);
    FEvaluator.DynamicRefs = &r;
    try {
        r.Run(FCalcChain.Count());
    } catch (...) {
        FEvaluator.DynamicRefs = nullptr;
        throw;
    }
    FEvaluator.DynamicRefs = nullptr;
}

void TXLSFormulaHandler::CalculateAndVerify() {
    FCCBuilder.Build(FCalcChain);
    TRecalc r(*this, *FManager, FEvaluator, FCCBuilder, true);
    FEvaluator.DynamicRefs = &r;
    try {
        r.Run(FCalcChain.Count());
    } catch (...) {
        FEvaluator.DynamicRefs = nullptr;
        throw;
    }
    FEvaluator.DynamicRefs = nullptr;
    FManager->Errors()->Message("Calculated " + std::to_string(FCalcChain.Count()) + " formulas");
}

} // namespace xls
