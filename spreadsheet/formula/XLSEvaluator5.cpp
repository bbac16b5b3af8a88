// The formula evaluator's token loop: operands, operators, names, references into other sheets
// and workbooks, array constants and structured references. Function tokens go to the dispatch
// (XLSFuncDispatch5.cpp).
#include "spreadsheet/formula/XLSEvaluator5.h"

#include "platform/rtl/NumText.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"
#include "spreadsheet/formula/XLSFmlaDebugData5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace xls {

namespace {

// Names nest at most this deep; a name cut off there (one that refers to itself) is #NAME?.
constexpr int32_t kMaxNameDepth = 64;

// Only codes from errNull to errGettingData are cast to the enumeration. Any other byte of a
// damaged token becomes #VALUE!, so no value outside that range reaches the stack.
TXc12CellError ErrorOf(std::uint8_t AValue) {
    return AValue >= errNull && AValue <= errGettingData ? static_cast<TXc12CellError>(AValue)
                                                         : errValue;
}

// A column or row of a reference token without its absolute flag, held to the sheet: a damaged
// token may carry any value, and what it names must not reach past the sheet (an area of
// another workbook is made into an array of its size).
std::int32_t StripCol(std::uint16_t A) {
    return std::min<int32_t>(A & XLS_COL_MASK, XLS_MAXCOL);
}
// The minimum is taken on the unsigned 64-bit value, before the cast. Cast first, a large masked
// value could turn negative and pass below the limit.
std::int32_t StripRow(std::uint64_t A) {
    return static_cast<int32_t>(std::min<std::uint64_t>(A & XLS_ROW_MASK, XLS_MAXROW));
}

// A type of its own lets Run answer #NAME? for it. Its handler has to stand before the one for
// std::exception, which would otherwise take it and give #VALUE!.
struct ENameDepth : std::runtime_error {
    ENameDepth() : std::runtime_error("Names nested too deep") {}
};

TXLSFormulaValue ErrorValue(TXc12CellError AError) {
    TXLSFormulaValue v;
    v.ValType = xfvtError;
    v.vErr = AError;
    return v;
}

} // namespace

TXLSFormulaEvaluator::TXLSFormulaEvaluator(TXc12Manager* AManager)
    : FManager(AManager), FStack(AManager) {}

// ---- Entries -----------------------------------------------------------------------------------

TXLSFormulaValue TXLSFormulaEvaluator::Run(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                           const std::uint8_t* APtgs, int32_t APtgsSize,
                                           const TXLSFormulaArea* ATargetArea, bool AKeepArray) {
    // The state of one evaluation is set up anew here. The two counters must be zeroed because an
    // exception leaves EvaluateName and DoName without running their decrements, and a count left
    // over would cut off names in later formulas.
    FVolatile = false;
    FSheetIndex = ASheetIndex;
    FCol = ACol;
    FRow = ARow;
    FTargetArea = ATargetArea;
    FNameDepth = 0;
    FByText = 0;
    // Clearing drops the arrays of the evaluation before, so an array value returned by an earlier
    // Run is dead from here on. The budget opened next then counts only the arrays this formula
    // makes, and it stands until after the handlers below have run.
    FStack.Clear(ATargetArea != nullptr, ASheetIndex, ACol, ARow);
    TXLSArrayBudget budget;
    try {
        // The marks must exist before the loop starts, because DoToken asks InArrayArgument about
        // every token it runs.
        FindArrayArguments(APtgs, APtgsSize);
        TXLSFormulaValue v = DoEvaluate(APtgs, APtgsSize, false);
        if (v.RefType == xfrtArea && AKeepArray) { // an array formula over cells: their values
            auto cells = std::make_unique<TXLSArrayItem>(v);
            FStack.FillArrayItem(*cells, v);
            // The garbage list takes ownership and the raw pointer goes into vSource, which owns
            // nothing. The area value is reset only after the array has been sized and filled from
            // it.
            TXLSArrayItem* a = FStack.AddGarbage(std::move(cells));
            v = TXLSFormulaValue{};
            v.RefType = xfrtArray;
            v.vSource = a;
        }
        // A formula that shows one value takes the top left element of an array result. An array
        // of no width or height, or an empty element there, gives the number 0. The array belongs
        // to the stack's garbage list, so overwriting v does not free what a points to.
        if (v.RefType == xfrtArray && !AKeepArray) {
            const TXLSArrayItem* a = v.Array();
            v = a->Width() > 0 && a->Height() > 0 ? a->GetAsFormulaValue(0, 0) : TXLSFormulaValue{};
            if (v.ValType == xfvtUnknown) {
                v.ValType = xfvtFloat;
                v.vFloat = 0;
            }
        }
        // An infinity or NaN that arithmetic left in a single result becomes #NUM! here, so the
        // operators' own results need not be finite for a cell to get a proper value.
        if (v.ValType == xfvtFloat && !std::isfinite(v.vFloat)) return ErrorValue(errNum);
        return v;
    } catch (const EXLSArrayBudget& e) {
        // EXLSArrayBudget derives from std::overflow_error, so this handler must stay ahead of
        // that one. Behind it the cell would still get #NUM!, but the arrays would not be cleared
        // at once and no warning would be given.
        return BeyondBound(e, ASheetIndex, ACol, ARow);
    } catch (const std::bad_alloc& e) {
        return BeyondBound(e, ASheetIndex, ACol, ARow);
    } catch (const std::domain_error&) {
        return ErrorValue(errNum);
    } catch (const std::overflow_error&) {
        return ErrorValue(errNum);
    } catch (const ENameDepth&) {
        return ErrorValue(errName);
    } catch (const std::exception&) {
        // Anything else derived from std::exception ends here as #VALUE!, so one bad formula gives
        // an error value and does not stop the caller's work on other cells.
        return ErrorValue(errValue);
    }
}

// Ends an evaluation that ran out of array budget or memory. The stack is cleared first, so that
// building the warning text does not have to find memory while the large arrays are still held.
// The text names the limit that was passed, the result is #NUM!.
TXLSFormulaValue TXLSFormulaEvaluator::BeyondBound(const std::exception& AError,
                                                   int32_t ASheetIndex, int32_t ACol,
                                                   int32_t ARow) {
    FStack.Clear(FTargetArea != nullptr, ASheetIndex, ACol, ARow); // the arrays go now
    std::string need;
    if (const auto* b = dynamic_cast<const EXLSArrayBudget*>(&AError))
        need = b->Bytes() ? "more than " + std::to_string(TXLSArrayBudget::ByteLimit()) +
                                " bytes of array text at once"
                          : "more than " + std::to_string(TXLSArrayBudget::Limit()) +
                                " array elements at once";
    else
        need = "more memory than could be had";
    Warn("The formula in " + CellName(ASheetIndex, ACol, ARow) + " needs " + need + ": #NUM!");
    return ErrorValue(errNum);
}

// Recognises the same two kinds of exception that Run hands to BeyondBound. The two places must be
// kept in step when a kind is added.
bool TXLSFormulaEvaluator::IsBeyondBound(const std::exception& AError) {
    return dynamic_cast<const EXLSArrayBudget*>(&AError) ||
           dynamic_cast<const std::bad_alloc*>(&AError);
}

void TXLSFormulaEvaluator::Warn(const std::string& AText) const {
    if (FManager && FManager->Errors()) FManager->Errors()->Warning(AText, 0);
}

// The sheet's name is put in front only when the index lies within the workbook. Without a manager
// or with an index out of range the bare cell reference is returned, so a warning can be worded in
// any state.
std::string TXLSFormulaEvaluator::CellName(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
    std::string ref = ColRowToRefStr(ACol, ARow);
    if (FManager && ASheetIndex >= 0 && ASheetIndex < FManager->Worksheets().Count())
        ref = FManager->Worksheets()[ASheetIndex].Name + "!" + ref;
    return ref;
}

TXLSFormulaValue TXLSFormulaEvaluator::Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                                const std::uint8_t* APtgs, int32_t APtgsSize,
                                                const TXLSFormulaArea* ATargetArea) {
    // With no debug data set, the loop in DoEvaluate neither records items nor counts steps, so
    // the formula runs to its end.
    FDebugData = nullptr;
    return Run(ASheetIndex, ACol, ARow, APtgs, APtgsSize, ATargetArea, false);
}

// Keeps an array result whole, and an area result becomes an array of its cells' values. The array
// behind the returned value belongs to the stack, so the caller has to read or copy it before the
// next evaluation on this object.
TXLSFormulaValue TXLSFormulaEvaluator::EvaluateArray(int32_t ASheetIndex, int32_t ACol,
                                                     int32_t ARow, const std::uint8_t* APtgs,
                                                     int32_t APtgsSize,
                                                     const TXLSFormulaArea& ATargetArea) {
    FDebugData = nullptr;
    return Run(ASheetIndex, ACol, ARow, APtgs, APtgsSize, &ATargetArea, true);
}

std::string TXLSFormulaEvaluator::EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                                              const std::uint8_t* APtgs, int32_t APtgsSize,
                                              const TXLSFormulaArea* ATargetArea) {
    const TXLSFormulaValue v = Evaluate(ASheetIndex, ACol, ARow, APtgs, APtgsSize, ATargetArea);
    std::string s;
    // A result of no kind, such as an empty cell, reads as the number 0 and not as an empty text.
    // Areas and area lists also carry no kind, so they are kept out of this case and left to
    // GetAsString.
    if (v.ValType == xfvtUnknown && v.RefType != xfrtArea && v.RefType != xfrtAreaList)
        return FStack.FloatToText(0);
    FStack.GetAsString(v, s);
    return s;
}

void TXLSFormulaEvaluator::DebugEvaluate(TFmlaDebugItems& ADebugData, int32_t ASheetIndex,
                                         int32_t ACol, int32_t ARow, const std::uint8_t* APtgs,
                                         int32_t APtgsSize, const TXLSFormulaArea* ATargetArea) {
    // The step limit is copied to a counter of its own, which the loop counts down, so Steps keeps
    // the caller's figure for the recorded items. The value of Run is dropped, since what the
    // caller wants is written into ADebugData.
    FDebugData = &ADebugData;
    FDebugSteps = ADebugData.Steps;
    Run(ASheetIndex, ACol, ARow, APtgs, APtgsSize, ATargetArea, false);
    FDebugData = nullptr;
}

// ---- The token loop ----------------------------------------------------------------------------

TXLSFormulaValue TXLSFormulaEvaluator::DoEvaluate(const std::uint8_t* APtgs, int32_t APtgsSize,
                                                  bool ANested) {
    const std::uint8_t* p = APtgs;
    // A negative size is treated as an empty token array, so end never lies before the start.
    const std::uint8_t* end = APtgs + (APtgsSize > 0 ? APtgsSize : 0);
    while (p < end) {
        if (FDebugData) FDebugData->CurrPtgsOffs = static_cast<int32_t>(p - APtgs);
        // The id is read now because p has moved on to the next token by the time the debug code
        // asks for it.
        const std::uint8_t id = *p;
        // DoToken answers how far to move, which is not always the whole token: for some
        // structured references it steps only over the head, and the area token embedded behind it
        // is run as the next one.
        p += DoToken(p, end, ANested);
        if (!FDebugData) continue;
        if (FDebugData->CollectFormulas &&
            (id == xptgFunc || id == xptgFuncVar || id == xptgUserFunc))
            FDebugData->FmlaItems.Add(FDebugData->Steps, FDebugData->CurrPtgsOffs,
                                      static_cast<int32_t>(p - APtgs), FStack.Peek(0));
        // The counter is shared with the nested runs that names start. When it runs out inside a
        // name, the outer loop finds it at or below 0 after its own token and stops too. With
        // Steps 1 the loop ends after the first token.
        if (--FDebugSteps <= 0) {
            FDebugData->CurrPtgs = static_cast<int32_t>(p - APtgs);
            return TXLSFormulaValue{};
        }
    }
    // A nested run hands its top value back as it stands, so a name that means a cell or area
    // stays a reference for the operators and functions around it. Only the outermost run reduces
    // it to a result.
    if (ANested) return FStack.Pop();
    TXLSFormulaValue v;
    if (!FStack.PopResult(v) && v.RefType == xfrtArea && !FStack.IsArrayRes()) v = FStack.Pop();
    return v;
}

namespace {

// Whether a token array may call a function that takes an argument as an array: a byte scan for
// the function tokens of such functions (a byte inside another token may match too, never the
// other way round). Most formulas call none and need no marking pass.
bool MayTakeArrays(const std::uint8_t* APtgs, int32_t ASize) {
    // A fixed function token is the id byte and a two-byte function number, low byte first; a
    // variable one has its argument count in between and needs one byte more. Number bytes 4 and 1
    // give 4 + 256 = 260. Both bounds keep the reads inside the array.
    for (int32_t i = 0; i + 2 < ASize; ++i) {
        int32_t id = -1;
        if (APtgs[i] == xptgFuncVar && i + 3 < ASize)
            id = APtgs[i + 2] | (APtgs[i + 3] << 8);
        else if (APtgs[i] == xptgFunc)
            id = APtgs[i + 1] | (APtgs[i + 2] << 8);
        // The scan may land in the middle of a number or text, so the record lookup is asked for
        // arbitrary 16-bit numbers and not only for those of existing functions. A false match
        // costs one marking pass and changes no result.
        if (id >= 0 && XLSFunctionRecord(id).TakesArrays()) return true;
    }
    return false;
}

} // namespace

void TXLSFormulaEvaluator::MarkArgs(int32_t AFuncId, const std::uint8_t* const* AStarts,
                                    std::size_t ACount, const std::uint8_t* AFunc,
                                    const std::uint8_t* ABase, TArrayArgRanges& ARanges) {
    // Ranges are stored as offsets from ABase, the end excluded. With arguments beginning at 0 and
    // 5 and the function token at 12, the arguments cover 0 to 5 and 5 to 12; only those whose
    // class is 'A' are added.
    const TXLSFuncRecord& rec = XLSFunctionRecord(AFuncId);
    for (std::size_t k = 0; k < ACount; ++k) {
        if (rec.ArrayArg(static_cast<int32_t>(k)) != 'A') continue;
        // An argument's tokens end where the next argument's begin (the last one's at the
        // function token).
        const std::uint8_t* end = k + 1 < ACount ? AStarts[k + 1] : AFunc;
        ARanges.emplace_back(static_cast<int32_t>(AStarts[k] - ABase),
                             static_cast<int32_t>(end - ABase));
    }
}

// The marking pass: the token array is walked once with a simulated stack of operands, each the
// address of its first token, so that a function token knows where each of its arguments began.
TXLSFormulaEvaluator::TArrayArgRanges
TXLSFormulaEvaluator::MarkArrayArguments(const std::uint8_t* APtgs, int32_t APtgsSize) {
    // Counts the walks really made, so an evaluation that finds its marks in the cache leaves it
    // unchanged.
    ++FMarkingPasses;
    TArrayArgRanges ranges;
    std::vector<const std::uint8_t*> starts;
    // Replaces the last n operands by one result that begins where the first of them began: starts
    // 0, 5, 10 with n = 2 become 0, 5. With n = 0 the result begins at the function token itself.
    // False means too few operands, and the walk ends there.
    auto take = [&](std::size_t n, const std::uint8_t* p) {
        if (starts.size() < n) return false;
        const std::uint8_t* first = n ? starts[starts.size() - n] : p;
        starts.resize(starts.size() - n);
        starts.push_back(first);
        return true;
    };
    try {
        TXLSIteratePtgs it(APtgs, APtgsSize);
        while (it.Next()) {
            const std::uint8_t* p = it.CurrPtgs();
            const std::uint8_t id = p[0];
            if (id >= xptgAdd && id <= xptgRange) {
                if (!take(2, p)) break;
            } else if ((id >= xptgUPlus && id <= xptgParen) || id == xptgWS || id == xptgWSAfter) {
                // These tokens change or pass on the top operand without taking another, so its
                // start stays the same.
                continue;
            } else if (id == xptgFunc) {
                const int32_t f = p[1] | (p[2] << 8);
                const TXc12FuncData* row = G_XLSExcelFuncNames().GetItems(f);
                // The token carries no argument count, so the row's Max is used, the same figure
                // DoToken takes. If the two differed, the simulated stack would no longer match
                // the real one.
                const std::size_t n = row ? static_cast<std::size_t>(row->Max) : 0;
                // The marking must come before take, which removes the argument starts that it
                // reads.
                if (row && starts.size() >= n)
                    MarkArgs(f, starts.data() + (starts.size() - n), n, p, APtgs, ranges);
                if (!row || !take(n, p)) break;
            } else if (id == xptgFuncVar || id == xptgUserFunc) {
                const std::size_t n = p[1];
                // A user function takes its operands off like any other call, but it has no
                // function record to ask about argument classes, so nothing is marked for it.
                if (id == xptgFuncVar && starts.size() >= n)
                    MarkArgs(p[2] | (p[3] << 8), starts.data() + (starts.size() - n), n, p, APtgs,
                             ranges);
                if (!take(n, p)) break;
            } else if (id == xptgErr || id == xptgBool || id == xptgNum) {
                starts.push_back(p);
            } else if (id < xptgArray || id == xptgArrayChildFmla || id == xptgArrayChildFmla97 ||
                       id == xptgDataTableFmla || id == xptgDataTableChildFmla) {
                break; // a form this walk does not follow
            } else {
                starts.push_back(p);
            }
        }
    } catch (const std::exception&) {
        // A damaged array: the evaluation itself reports it.
    }
    // A walk that stopped early still returns the ranges found up to that point; tokens outside
    // them are run in the ordinary way.
    return ranges;
}

namespace {
// FNV-1a of a token array: tells a token array from another made later at the same address.
std::uint64_t TokensHash(const std::uint8_t* APtgs, std::size_t ASize) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < ASize; ++i)
        h = (h ^ APtgs[i]) * 1099511628211ull;
    return h;
}
} // namespace

// The marks of a token array: none without a function that takes arrays; else the marks made
// at its first evaluation, kept with its size and hash (a token array freed and another made at
// its address is marked anew).
void TXLSFormulaEvaluator::FindArrayArguments(const std::uint8_t* APtgs, int32_t APtgsSize) {
    // A null FArrayArgs means that no token lies in an array argument, and InArrayArgument then
    // answers at once. FArrayBase is the address that the stored offsets count from.
    FArrayArgs = nullptr;
    FArrayBase = APtgs;
    if (APtgsSize <= 0 || !MayTakeArrays(APtgs, APtgsSize)) return;
    const auto n = static_cast<std::size_t>(APtgsSize);
    const std::uint64_t hash = TokensHash(APtgs, n);
    auto it = FMarks.find(APtgs);
    // The address alone does not identify a formula, as its memory may have been reused. Size and
    // hash must agree as well before the stored ranges are taken.
    if (it != FMarks.end() && it->second.Size == n && it->second.Hash == hash) {
        FArrayArgs = &it->second.Ranges;
        return;
    }
    // A full cache is emptied as a whole, and only when a new address is to be added; an outdated
    // entry is overwritten in place. This has to happen before the reference m is taken, which
    // clearing would leave dangling.
    if (it == FMarks.end() && FMarks.size() >= kMaxMarkedFormulas) FMarks.clear();
    TMarkedFormula& m = FMarks[APtgs];
    m.Size = n;
    m.Hash = hash;
    m.Ranges = MarkArrayArguments(APtgs, APtgsSize);
    // The pointer leads into the map's entry, so FMarks must not be cleared or lose this entry
    // while the evaluation runs.
    FArrayArgs = &m.Ranges;
}

bool TXLSFormulaEvaluator::InArrayArgument(const std::uint8_t* P) const {
    if (!FArrayArgs) return false;
    // The end is excluded: for the range 0 to 5 a token at offset 4 is inside and one at 5 is not.
    // A function token therefore lies outside its own arguments, but a function nested in an
    // argument lies inside and runs element by element.
    const std::ptrdiff_t at = P - FArrayBase;
    for (const auto& [first, end] : *FArrayArgs)
        if (at >= first && at < end) return true;
    return false;
}

int32_t TXLSFormulaEvaluator::DoToken(const std::uint8_t* P, const std::uint8_t* AEnd,
                                      bool ANested) {
    const std::uint8_t id = P[0];
    const std::size_t avail = static_cast<std::size_t>(AEnd - P);
    // An object token is sized here and not by PtgSize: one id byte and eight bytes of room for
    // the pointer. When fewer bytes are left the size is -1, and the token is refused below before
    // anything behind its id is read.
    int32_t size = id == xptgObject ? (avail >= 9 ? 9 : -1) : PtgSize(P, avail);
    if (id == 0) throw EXLSError("Illegal ptgs");
    if (size < 0) throw EXLSError("Invalid ptgs: " + rtl::IntToHex(id, 2));
    const bool inArg = InArrayArgument(P);
    // Operators and functions use different tests. DoName takes FTargetArea away while it
    // evaluates a name, which turns element-by-element calls off for functions there, while
    // operators go on asking the stack.
    const bool arr = FStack.IsArrayRes() || inArg;
    // Functions run element by element in an array formula and in arguments taken as arrays.
    const bool arrFn = FTargetArea || inArg;
    // Set anew for each token, since the next one may lie on the other side of an argument's edge.
    FStack.SetArrayContext(arrFn);
    switch (id) {
    case xptgAdd:
    case xptgSub:
    case xptgMul:
    case xptgDiv:
    case xptgPower:
        arr ? FStack.OpArrayFloat(id) : FStack.OpFloat(id);
        break;
    case xptgConcat:
        arr ? FStack.OpArrayConcat() : FStack.OpConcat();
        break;
    case xptgLess:
    case xptgLessEqual:
    case xptgEqual:
    case xptgGreaterEqual:
    case xptgGreater:
    case xptgNotEqual:
        arr ? FStack.OpArrayBoolean(id) : FStack.OpBoolean(id);
        break;
    case xptgISect:
    case xptgUnion:
    case xptgRange:
        FStack.OpArea(id);
        break;
    case xptgUPlus:
    case xptgParen:
    case xptgWS:
    case xptgWSAfter:
        break;
    case xptgUMinus:
    case xptgPercent:
        arr ? FStack.OpArrayUnary(id) : FStack.OpUnary(id);
        break;
    case xptgErr:
        FStack.Push(ErrorOf(P[1]));
        break;
    case xptgBool:
        // Only the byte 1 is TRUE; every other value reads as FALSE.
        FStack.Push(P[1] == 1);
        break;
    case xptgNum:
        FStack.PushNum(ReadPtg<TXLSPtgsNum>(P).Value);
        break;
    case xptgInt:
        FStack.Push(static_cast<double>(ReadPtg<TXLSPtgsInt>(P).Value));
        break;
    case xptgStr:
        FStack.Push(PtgString(P));
        break;
    case xptgArray:
        DoArrayConst(P, AEnd, size);
        break;
    case xptgFunc: {
        const int32_t f = ReadPtg<TXLSPtgsFunc>(P).FuncId;
        const TXc12FuncData* row = G_XLSExcelFuncNames().GetItems(f);
        const int32_t n = row ? row->Max : 0;
        // A function also takes the array path when ArrayOnStack says so for its n arguments. The
        // last parameter tells DoArrayFunction that this was the only reason, and not an array
        // formula or a marked argument.
        if (arrFn || ArrayOnStack(n))
            DoArrayFunction(f, n, nullptr, !arrFn);
        else
            DoFunction(f);
        break;
    }
    case xptgFuncVar: {
        const auto f = ReadPtg<TXLSPtgsFuncVar>(P);
        if (arrFn || ArrayOnStack(f.ArgCount))
            DoArrayFunction(f.FuncId, f.ArgCount, nullptr, !arrFn);
        else
            DoFunction(f.FuncId, f.ArgCount);
        break;
    }
    case xptgUserFunc:
        if (arrFn) {
            const std::string name = PtgString(P);
            // A user function has no number, so -1 goes in together with its name, read from the
            // token's text. P[1] is the argument count.
            DoArrayFunction(-1, P[1], &name);
        } else {
            DoFunction(PtgString(P), P[1]);
        }
        break;
    case xptgName:
        DoNameToken(ReadPtg<TXLSPtgsName>(P).NameId, ANested);
        break;
    case xptgRef:
        DoRef(P, ANested, -1);
        break;
    case xptgArea:
        DoArea(P, ANested, -1);
        break;
    case xptgRef1d:
        DoRef(P, ANested, ReadPtg<TXLSPtgsRef1d>(P).Sheet);
        break;
    case xptgArea1d:
        DoArea(P, ANested, ReadPtg<TXLSPtgsArea1d>(P).Sheet);
        break;
    case xptgRef3d: {
        const auto r = ReadPtg<TXLSPtgsRef3d>(P);
        // A single cell over several sheets is pushed as an area whose two corners are the same
        // cell.
        FStack.Push(r.Sheet1, r.Sheet2, StripCol(r.Ref.Col), StripRow(r.Ref.Row),
                    StripCol(r.Ref.Col), StripRow(r.Ref.Row));
        break;
    }
    case xptgArea3d: {
        const auto a = ReadPtg<TXLSPtgsArea3d>(P);
        FStack.Push(a.Sheet1, a.Sheet2, StripCol(a.Area.Col1), StripRow(a.Area.Row1),
                    StripCol(a.Area.Col2), StripRow(a.Area.Row2));
        break;
    }
    case xptgXRef1d:
    case xptgXArea1d:
        DoExternal(P);
        break;
    case xptgRefErr:
    case xptgAreaErr:
    case xptgXRef3d: // references over sheets of another workbook are not resolved
    case xptgXArea3d:
    case xptgRef3dError:
    case xptgArea1dError:
    case xptgArea3dError:
        FStack.Push(errRef);
        break;
    case xptgRef1dError:
        // This token brings its own error code in byte 11, where the other broken references give
        // #REF!.
        FStack.Push(ErrorOf(P[11]));
        break;
    case xptgTable:
        // Byte 5 is the argument count with a flag in it. With no arguments only the 6 bytes of
        // the head are skipped, and the area token at P + 6 pushes the table's area. With
        // arguments DoTable pushes the result, and the full size is returned.
        if ((P[5] & ~XLS_TABLE_IMPLICIT) == 0) return 6; // the embedded area runs next
        DoTable(P);
        break;
    case xptgTableCol:
        return 5; // the embedded area runs next
    case xptgTableSpecial:
        DoTableSpecial(P);
        break;
    case xptgMissArg:
        FStack.Push();
        break;
    case xptgObject:
        if (OnGDIValue) {
            void* obj;
            // The pointer is copied byte by byte because it follows the id byte and so need not be
            // aligned.
            std::memcpy(&obj, P + 1, sizeof obj);
            double d = 0;
            OnGDIValue(obj, d);
            FStack.PushNum(d);
        }
        break;
    case xptgArrayChildFmla:
    case xptgDataTableChildFmla:
        throw EXLSError("This ptgs shall not be calculated");
    default:
        throw EXLSError("Invalid ptgs: " + rtl::IntToHex(id, 2));
    }
    // While a name looked up by DoName is evaluated, each reference on top of the stack is
    // reported. StackSize is the index of the top value, so 0 means one value and a negative one
    // an empty stack. A token that leaves the top unchanged, such as a parenthesis, reports it
    // again.
    if (FByText > 0 && DynamicRefs && FStack.StackSize() >= 0 && FStack.Peek(0).RefType != xfrtNone)
        DynamicRefs->Reading(FStack.Peek(0));
    return size;
}

// ---- References --------------------------------------------------------------------------------

int32_t TXLSFormulaEvaluator::NameCoord(std::uint64_t AValue, std::uint64_t AAbsFlag,
                                        std::uint64_t AMask, int32_t ABase, int32_t AMax) {
    // An absolute coordinate is held to the sheet. A relative one is an offset from the base and
    // wraps at the edge: with AMax 99, base 3 and offset 98 the result is (98 + 3) % 100 = 1. The
    // sum is made in 64 bits so that it cannot overflow.
    const auto v = static_cast<int64_t>(AValue & AMask);
    if (AValue & AAbsFlag) return static_cast<int32_t>(std::min<int64_t>(v, AMax));
    return static_cast<int32_t>((v + ABase) % (int64_t(AMax) + 1));
}

void TXLSFormulaEvaluator::DoRef(const std::uint8_t* P, bool ANested, int32_t ASheet) {
    // Tokens with a sheet are read through this structure too, so their column and row must lie at
    // the same place as in the plain token. Inside a name relative parts are offsets from the
    // evaluating cell; in a cell's own formula the stored numbers are the position itself and only
    // lose their flags.
    const auto r = ReadPtg<TXLSPtgsRef>(P);
    if (ANested) {
        FStack.Push(ASheet < 0 ? FSheetIndex : ASheet,
                    NameCoord(r.Col, XLS_COL_ABS, XLS_COL_MASK, FCol, XLS_MAXCOL),
                    NameCoord(r.Row, XLS_ROW_ABS, XLS_ROW_MASK, FRow, XLS_MAXROW));
    } else if (ASheet < 0) {
        FStack.Push(StripCol(r.Col), StripRow(r.Row));
    } else {
        FStack.Push(ASheet, StripCol(r.Col), StripRow(r.Row));
    }
}

TXLSFormulaArea TXLSFormulaEvaluator::NameArea(std::uint64_t ACol1, std::uint64_t ARow1,
                                               std::uint64_t ACol2, std::uint64_t ARow2,
                                               int32_t ACol, int32_t ARow) {
    int32_t c1 = NameCoord(ACol1, XLS_COL_ABS, XLS_COL_MASK, ACol, XLS_MAXCOL),
            r1 = NameCoord(ARow1, XLS_ROW_ABS, XLS_ROW_MASK, ARow, XLS_MAXROW),
            c2 = NameCoord(ACol2, XLS_COL_ABS, XLS_COL_MASK, ACol, XLS_MAXCOL),
            r2 = NameCoord(ARow2, XLS_ROW_ABS, XLS_ROW_MASK, ARow, XLS_MAXROW);
    // Whole columns stay whole even when their rows are marked relative. Shifted from row 5, the
    // first row would become 5 and the last (XLS_MAXROW + 5) % (XLS_MAXROW + 1) = 4, which would
    // leave only rows 4 to 5. The columns of whole rows are treated alike.
    if ((ARow1 & XLS_ROW_MASK) == 0 && (ARow2 & XLS_ROW_MASK) >= XLS_MAXROW)
        r1 = 0, r2 = XLS_MAXROW;
    if ((ACol1 & XLS_COL_MASK) == 0 && (ACol2 & XLS_COL_MASK) >= XLS_MAXCOL)
        c1 = 0, c2 = XLS_MAXCOL;
    // A relative corner that wraps past the sheet's edge may land before the other.
    return {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
}

void TXLSFormulaEvaluator::DoArea(const std::uint8_t* P, bool ANested, int32_t ASheet) {
    const auto a = ReadPtg<TXLSPtgsArea>(P);
    if (ANested) {
        const TXLSFormulaArea n = NameArea(a.Col1, a.Row1, a.Col2, a.Row2, FCol, FRow);
        FStack.Push(ASheet < 0 ? FSheetIndex : ASheet, n.Col1, n.Row1, n.Col2, n.Row2);
    } else {
        FStack.Push(ASheet < 0 ? FSheetIndex : ASheet, StripCol(a.Col1), StripRow(a.Row1),
                    StripCol(a.Col2), StripRow(a.Row2));
    }
}

namespace {
// Sets the kind and the one field that goes with it, leaving the others as they were. A value
// reused for several cells is therefore to be read by its ValType only.
void SetFromXCell(TXLSFormulaValue& AValue, const TXc12XCellData& AData) {
    switch (AData.Type_) {
    case x12ctBoolean:
        AValue.ValType = xfvtBoolean;
        AValue.vBool = AData.valBoolean;
        break;
    case x12ctError:
        AValue.ValType = xfvtError;
        AValue.vErr = AData.valError;
        break;
    case x12ctFloat:
        AValue.ValType = xfvtFloat;
        AValue.vFloat = AData.valFloat;
        break;
    case x12ctString:
        AValue.ValType = xfvtString;
        AValue.vStr = AData.valString;
        break;
    default:
        AValue.ValType = xfvtUnknown;
        break;
    }
}
} // namespace

// A cell or area of another workbook: its cached values (an area as an array); a cell without
// a cached value is empty.
void TXLSFormulaEvaluator::DoExternal(const std::uint8_t* P) {
    TXc12XCellData data;
    TXLSFormulaValue v;
    if (P[0] == xptgXRef1d) {
        const auto r = ReadPtg<TXLSPtgsXRef1d>(P);
        if (FManager && FManager->XLinks().GetValue(r.ExtBook, r.Sheet, StripCol(r.Ref.Col),
                                                    StripRow(r.Ref.Row), data))
            SetFromXCell(v, data);
        FStack.Push(v);
        return;
    }
    const auto a = ReadPtg<TXLSPtgsXArea1d>(P);
    const int32_t c1 = StripCol(a.Area.Col1), r1 = StripRow(a.Area.Row1);
    // If the second corner lies before the first, it is moved up to it, so width and height are at
    // least 1. Columns 5 and 3 give c2 = 5 and a width of 1, never a negative size.
    const int32_t c2 = std::max(c1, StripCol(a.Area.Col2)),
                  r2 = std::max(r1, StripRow(a.Area.Row2));
    // The array holds every row of the area and is charged for all of them when made. A very large
    // area can thus pass the budget here, before any cached value is read, and the formula then
    // ends as #NUM!.
    auto arr = std::make_unique<TXLSArrayItem>(c2 - c1 + 1, r2 - r1 + 1);
    for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) {
            // Without this reset a cell that has no cached value would repeat the value of the
            // cell read before it.
            v.ValType = xfvtUnknown;
            if (FManager && FManager->XLinks().GetValue(a.ExtBook, a.Sheet, c, r, data))
                SetFromXCell(v, data);
            arr->Add(c - c1, r - r1, v);
        }
    FStack.Push(std::move(arr));
}

// ---- Names -------------------------------------------------------------------------------------

void TXLSFormulaEvaluator::EvaluateName(const std::vector<std::uint8_t>& APtgs) {
    // Depths 0 to 63 are allowed, so the 65th name in a chain throws. Without the limit a name
    // that refers to itself would recurse until the call stack ran out.
    if (FNameDepth >= kMaxNameDepth) throw ENameDepth();
    if (APtgs.empty()) {
        FStack.Push(errName);
        return;
    }
    ++FNameDepth;
    // Copy: evaluating may not change the name's own tokens.
    const std::vector<std::uint8_t> ptgs = APtgs;
    // Run as nested, the tokens have their relative references moved by the evaluating cell, and
    // the value comes off the stack unreduced. It is pushed again below as the operand that the
    // name stands for.
    TXLSFormulaValue v = DoEvaluate(ptgs.data(), static_cast<int32_t>(ptgs.size()), true);
    --FNameDepth;
    FStack.Push(v);
}

void TXLSFormulaEvaluator::DoNameToken(int32_t ANameId, bool ANested) {
    (void)ANested;
    TXc12DefinedNames* names = FManager ? &FManager->Workbook().DefinedNames() : nullptr;
    if (ANameId == 0xFFFF || !names || ANameId >= names->Count()) {
        FStack.Push(errName);
        return;
    }
    const TXc12DefinedName& n = *(*names)[ANameId];
    if (n.Deleted) {
        FStack.Push(errName);
        return;
    }
    const TXLS3dCellArea& a = n.SimpleArea;
    // A name that is just one cell or area has its position stored apart from its tokens, so it is
    // pushed directly without a nested run and without adding to the name depth.
    switch (n.SimpleName) {
    // Relative parts follow the evaluating cell, whichever sheet the name names.
    case xsntRef:
        // The casts take the stored field's bits as unsigned, so the absolute flag and the masked
        // number are read from the field as it stands when it is widened to 64 bits.
        FStack.Push(a.SheetIndex,
                    NameCoord(uint16_t(a.Col1), XLS_COL_ABS, XLS_COL_MASK, FCol, XLS_MAXCOL),
                    NameCoord(uint32_t(a.Row1), XLS_ROW_ABS, XLS_ROW_MASK, FRow, XLS_MAXROW));
        break;
    case xsntArea: {
        const TXLSFormulaArea r = NameArea(uint16_t(a.Col1), uint32_t(a.Row1), uint16_t(a.Col2),
                                           uint32_t(a.Row2), FCol, FRow);
        FStack.Push(a.SheetIndex, r.Col1, r.Row1, r.Col2, r.Row2);
        break;
    }
    case xsntError:
        FStack.Push(errRef);
        break;
    default:
        EvaluateName(n.Ptgs);
        break;
    }
}

void TXLSFormulaEvaluator::DoName(const std::string& AName, int32_t ASheetIndex) {
    TXc12DefinedNames* names = FManager ? &FManager->Workbook().DefinedNames() : nullptr;
    int32_t id = -1;
    if (names) {
        // On the evaluating sheet a name local to it goes before one of the whole workbook (index
        // -1). For another sheet the order is reversed, and that sheet's own name is tried only
        // when the workbook has none. A name found in neither place gives #REF!, not #NAME?.
        if (ASheetIndex == FSheetIndex) {
            id = names->FindIdInSheet(AName, ASheetIndex);
            if (id < 0) id = names->FindIdInSheet(AName, -1);
        } else {
            id = names->FindIdInSheet(AName, -1);
            if (id < 0) id = names->FindIdInSheet(AName, ASheetIndex);
        }
    }
    if (id < 0) {
        FStack.Push(errRef);
        return;
    }
    // A cell or area name on a sheet past the tokens' reach has its area only.
    const TXc12DefinedName& n = *(*names)[id];
    if (n.Ptgs.empty() && (n.SimpleName == xsntRef || n.SimpleName == xsntArea)) {
        DoNameToken(id, false);
        return;
    }
    const TXLSFormulaArea* target = FTargetArea;
    // The name is evaluated as if outside an array formula as far as functions are concerned, and
    // the target is put back afterwards. If an exception passes through, Run sets both this and
    // FByText again at its next start.
    FTargetArea = nullptr;
    ++FByText;
    EvaluateName((*names)[id]->Ptgs);
    --FByText;
    FTargetArea = target;
}

// ---- Array constants and structured references -------------------------------------------------

void TXLSFormulaEvaluator::DoArrayConst(const std::uint8_t* P, const std::uint8_t* AEnd,
                                        int32_t& ASize) {
    (void)AEnd;
    const auto t = ReadPtg<TXLSPtgsArray>(P);
    // The row count is checked before the product: a damaged count would overflow it.
    if (t.Cols == 0 || t.Rows == 0 || t.Rows > XLS_MAXROW ||
        int64_t(t.Cols) * int64_t(t.Rows) > FStack.StackSize() + 1)
        throw EXLSError("Invalid array constant");
    // The check above bounds the product by the number of values on the stack, so the casts to 32
    // bits below lose nothing and no array larger than its operands is made.
    const int64_t n = int64_t(t.Cols) * int64_t(t.Rows);
    const auto cols = static_cast<int32_t>(t.Cols), rows = static_cast<int32_t>(t.Rows);
    auto arr = std::make_unique<TXLSArrayItem>(cols, rows);
    // The elements were pushed row by row, so the last one comes off first and the index runs
    // down. In an array of 3 columns and 2 rows, i = 5 goes to column 5 % 3 = 2 and row 5 / 3 = 1.
    for (int32_t i = static_cast<int32_t>(n) - 1; i >= 0; --i) {
        TXLSFormulaValue v = FStack.Pop();
        if (v.RefType == xfrtArray && v.Array()->Width() > 0 && v.Array()->Height() > 0)
            v = v.Array()->GetAsFormulaValue(0, 0); // an element with a sign in an array formula
        arr->Add(i % cols, i / cols, v);
    }
    FStack.Push(std::move(arr));
    (void)ASize;
}

void TXLSFormulaEvaluator::DoTableSpecial(const std::uint8_t* P) {
    auto t = ReadPtg<TXLSPtgsTableSpecial>(P);
    if (t.SpecialId == xtssThisRow) {
        // The current row is written into the token (the only change the evaluator makes).
        t.Area.Row1 = t.Area.Row2 = static_cast<std::uint32_t>(FRow);
        // The tokens must lie in writable memory, although they are passed as const. In a name's
        // nested run this changes only the copy that EvaluateName made, not the name itself.
        WritePtg(const_cast<std::uint8_t*>(P), t);
    }
    // An item that carries an error or an unknown specifier is still pushed, as xtssNone, so that
    // DoTable finds as many operands as its count says. The test relies on xtssThisRow being the
    // highest valid specifier.
    if (t.Error != 0 || t.SpecialId > xtssThisRow)
        FStack.Push(xtssNone, 0, 0, 0, 0);
    else
        FStack.Push(static_cast<TXLSTableSpecialSpecifier>(t.SpecialId), StripCol(t.Area.Col1),
                    StripRow(t.Area.Row1), StripCol(t.Area.Col2), StripRow(t.Area.Row2));
}

void TXLSFormulaEvaluator::DoTable(const std::uint8_t* P) {
    const auto t = ReadPtg<TXLSPtgsTable>(P);
    // Combines the arguments of a structured reference into one area: a gathers the special items,
    // b the column area. The implicit flag is taken out of the count first, or the loop would pop
    // values that belong to other operands.
    const int32_t n = t.ArgCount & ~XLS_TABLE_IMPLICIT;
    bool hasA = false, hasB = false;
    int32_t a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0}; // col1, row1, col2, row2
    TXc12CellError err = errUnknown;
    for (int32_t i = 0; i < n; ++i) {
        const TXLSFormulaValue v = FStack.Pop();
        // After an error the loop goes on popping without looking, as all n arguments must leave
        // the stack. Since the last argument comes off first, the error nearest the end is the one
        // reported.
        if (err != errUnknown) continue;
        if (v.ValType == xfvtError) {
            err = v.vErr;
        } else if (v.ValType == xfvtTableSpecial) {
            if (v.vSpec == xtssNone) continue;
            if (!hasA) {
                a[0] = v.Col1, a[1] = v.Row1, a[2] = v.Col2, a[3] = v.Row2;
                hasA = true;
            } else {
                // Several items grow into the smallest block that holds them all: rows 0 to 0 and
                // 5 to 9 give rows 0 to 9.
                a[0] = std::min(a[0], v.Col1), a[1] = std::min(a[1], v.Row1);
                a[2] = std::max(a[2], v.Col2), a[3] = std::max(a[3], v.Row2);
            }
        } else if (v.RefType == xfrtArea || v.RefType == xfrtRef) {
            b[0] = v.Col1, b[1] = v.Row1, b[2] = v.Col2, b[3] = v.Row2;
            if (hasA) b[1] = a[1], b[3] = a[3];
            hasB = true;
        }
    }
    if (P[6] != xptgArea) err = errRef; // the table went (its area marked xptgAreaErr)
    if (err != errUnknown) {
        FStack.Push(err);
        return;
    }
    // Items decide the rows and the column area the columns. An item over columns 2 to 6 in row 0
    // and a column area over column 3, rows 1 to 9, give column 3, row 0. Without a column area
    // the item's own columns are used.
    if (hasA) {
        if (!hasB) b[0] = a[0], b[2] = a[2];
        b[1] = a[1], b[3] = a[3];
    } else if (!hasB) {
        FStack.Push(errRef);
        return;
    }
    // Sheet numbers below 256 are used as they are; any larger one stands for the sheet of the
    // evaluating cell.
    FStack.Push(t.Sheet < 256 ? int32_t(t.Sheet) : FSheetIndex, b[0], b[1], b[2], b[3]);
}

} // namespace xls
