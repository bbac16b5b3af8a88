#pragma once
// The grammar's order of the operators, which each formula engine checks its own ranks against
// at compile time (its encoder only includes this).
#include "platform/rtl/FormulaTokens.h"

namespace rtl {

// Whether ARank (an engine's rank of an operator by its token kind, higher binding closer)
// follows the grammar's order: the range, the signs, percent, power, multiplication and
// division, addition and subtraction, concatenation, the ordering comparisons, then = and <>
// (on the same rank or below). Each engine static_asserts it over its own ranks.
template <class TRank> constexpr bool OperatorKindsInOrder(TRank ARank) {
    return ARank(xttOpRange) > ARank(xttOpUMinus) && ARank(xttOpUMinus) == ARank(xttOpUPlus) &&
           ARank(xttOpUPlus) > ARank(xttOpPercent) && ARank(xttOpPercent) > ARank(xttOpHat) &&
           ARank(xttOpHat) > ARank(xttOpMult) && ARank(xttOpMult) == ARank(xttOpDiv) &&
           ARank(xttOpDiv) > ARank(xttOpPlus) && ARank(xttOpPlus) == ARank(xttOpMinus) &&
           ARank(xttOpMinus) > ARank(xttOpAmp) && ARank(xttOpAmp) > ARank(xttOpLess) &&
           ARank(xttOpLess) == ARank(xttOpLessEqual) && ARank(xttOpLess) == ARank(xttOpGreater) &&
           ARank(xttOpLess) == ARank(xttOpGreaterEqual) && ARank(xttOpLess) >= ARank(xttOpEqual) &&
           ARank(xttOpEqual) == ARank(xttOpNotEqual) && ARank(xttOpEqual) > 0;
}

} // namespace rtl
