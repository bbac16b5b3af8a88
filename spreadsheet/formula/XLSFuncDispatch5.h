// The function dispatch of the formula evaluator: the implementations of the built-in
// functions, named by the Impl column of the function list, and the table that maps each id to
// its implementation and volatility.
#pragma once

#include "spreadsheet/formula/XLSEvaluator5.h"

namespace xls {

// The implementation of a worksheet function: its arguments form the open frame of AArgCount
// values on E.Stack(); it pushes exactly one result (a failing reader has pushed it already).
using TXLSFuncFn = void (*)(TXLSFormulaEvaluator& E, int32_t AArgCount);

// The implementations, one per row's Impl (the Ident in title case, F_TEST: FTest); each family
// source (XLSTextFuncs5.cpp, XLSDateFuncs5.cpp, ...) defines those of its functions. Rows of
// functions without an implementation name NotImplemented, which gives #N/A.
namespace fn {
#define XLS5_DECLARE_IMPL(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl,           \
                          ArrayArgs)                                                               \
    void Impl(TXLSFormulaEvaluator& E, int32_t AArgCount);
XLS5_FUNCTION_LIST(XLS5_DECLARE_IMPL)
#undef XLS5_DECLARE_IMPL
void NotImplemented(TXLSFormulaEvaluator& E, int32_t AArgCount);
} // namespace fn

// The rows with an implementation, counted from the list.
#define XLS5_COUNT_IMPL(Ident, Id, Name, Min, Max, Kind, Prefix, Args, Volatile, Impl, ArrayArgs)  \
    +(&fn::Impl != &fn::NotImplemented ? 1 : 0)
constexpr int32_t XLS_IMPLEMENTED_FUNCTION_COUNT = 0 XLS5_FUNCTION_LIST(XLS5_COUNT_IMPL);
#undef XLS5_COUNT_IMPL

// What the dispatch knows of a function id: its implementation (fn::NotImplemented for an id
// without a function), whether its value may change without its arguments changing, and the
// arguments it takes as arrays (the list's ArrayArgs column).
struct TXLSFuncRecord {
    TXLSFuncFn Fn = fn::NotImplemented;
    bool Volatile = false;
    const char* ArrayArgs = "";
    // The mode of argument APos (0-based) from ArrayArgs: 'A', 'E' or '-'.
    constexpr char ArrayArg(int32_t APos) const {
        int32_t i = 0;
        for (; ArrayArgs[i] && ArrayArgs[i] != '*'; ++i)
            if (i == APos) return ArrayArgs[i];
        return i > 0 && ArrayArgs[i] == '*' ? ArrayArgs[i - 1] : '-';
    }
    // True when some argument is evaluated as an array ('A').
    constexpr bool TakesArrays() const {
        for (const char* p = ArrayArgs; *p; ++p)
            if (*p == 'A') return true;
        return false;
    }
};

// The record of a function id; an empty record for an id without a function or outside the table.
const TXLSFuncRecord& XLSFunctionRecord(int32_t AFuncId);

// The implementation of a function id, nullptr for one without (or an id outside the table).
TXLSFuncFn XLSFunctionImpl(int32_t AFuncId);

} // namespace xls
