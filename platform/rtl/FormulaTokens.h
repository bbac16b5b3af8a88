#pragma once
// What the two formula engines (the graphic one and the spreadsheet one) share of their
// grammar: the kinds of lexical token their tokenizers produce, and the binding strength of the
// operators they rank alike.
#include <cstdint>

namespace rtl {

// The kind of a token's value.
enum TXLSTokenValType : std::uint8_t {
    xtvtNone,
    xtvtInteger,
    xtvtFloat,
    xtvtChar,
    xtvtString,
    xtvtIdetifier,
    xtvtTokenList
};

// The lexical tokens of a formula text.
enum TXLSTokenType : std::uint8_t {
    xttNone, // a character the grammar could not place
    xttWhitespace,
    xttComma, // list separator
    xttColon,
    xttSemicolon,
    xttSpaceOp,
    xttExclamation,
    xttLPar,
    xttRPar,
    xttLSqBracket,
    xttRSqBracket,
    xttAphostrophe,
    xttSpace,
    xttConstErrNull,
    xttConstErrDiv0,
    xttConstErrValue,
    xttConstErrRef,
    xttConstErrName,
    xttConstErrNum,
    xttConstErrNA,
    xttConstErrGettingData,
    xttConstLogicalTrue,
    xttConstLogicalFalse,
    xttConstString,
    xttConstArrayBegin,
    xttConstArrayEnd,
    xttConstNumber,
    xttOpHat,
    xttOpMult,
    xttOpDiv,
    xttOpPlus,
    xttOpMinus,
    xttOpUMinus,
    xttOpUPlus,
    xttOpAmp,
    xttOpEqual,
    xttOpNotEqual,
    xttOpLess,
    xttOpLessEqual,
    xttOpGreater,
    xttOpGreaterEqual,
    xttOpPercent,
    xttOpRange,
    xttOpISect,
    xttRelCol,
    xttAbsCol,
    xttRelRow,
    xttAbsRow,
    xttR1C1RelCol,
    xttR1C1AbsCol,
    xttR1C1RelRow,
    xttR1C1AbsRow,
    xttName,
    xttFuncName,
    xttSheetName,
    xttWorkbookName,
    xttTable,
    xttTableCol,
    xttTableSpecial
};

// The binding strength of an operator by its token id in the formula bytes (the file format's
// ptg, which both engines write alike): the reference operators bind closest, then the signs,
// percent, power, multiplication and division, addition and subtraction, concatenation, and
// = and <>; below them the encoders' list separator (0xF0) and table reference (0xBC). -1 for
// any other id: each engine ranks the other comparisons and its own markers by its own rules.
constexpr int FormulaOperatorPrecedence(std::uint8_t APtg) {
    switch (APtg) {
    case 0x0F: // intersection
    case 0x10: // union
    case 0x11: // range
        return 38;
    case 0x12: // unary plus
    case 0x13: // unary minus
        return 37;
    case 0x14: // percent
        return 36;
    case 0x07: // power
        return 35;
    case 0x05: // multiplication
    case 0x06: // division
        return 34;
    case 0x03: // addition
    case 0x04: // subtraction
        return 33;
    case 0x08: // concatenation
        return 32;
    case 0x0B: // =
    case 0x0E: // <>
        return 30;
    case 0xF0: // list separator
        return 6;
    case 0xBC: // table reference
        return 5;
    default:
        return -1;
    }
}

} // namespace rtl
