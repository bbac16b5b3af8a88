#pragma once
// What the two formula engines (the graphic one and the spreadsheet one) share of their
// grammar and byte code: the kinds of lexical token their tokenizers produce with the look-ups
// over a list of them, the token ids of the compiled form with their fixed sizes and field
// access, and the binding strength of the operators they rank alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The kind of the last token of AItems (a list of tokens with a TokenType) that is not
// xttSpace; xttNone when there is none.
template <class TList> TXLSTokenType LastTokenKind(const TList& AItems) {
    for (auto it = AItems.rbegin(); it != AItems.rend(); ++it)
        if (it->TokenType != xttSpace) return it->TokenType;
    return xttNone;
}

// The kind of the first token after AIndex that is not xttSpace; xttNone when there is none.
template <class TList> TXLSTokenType NextTokenKind(const TList& AItems, std::ptrdiff_t AIndex) {
    for (std::size_t i = static_cast<std::size_t>(AIndex + 1); i < AItems.size(); ++i)
        if (AItems[i].TokenType != xttSpace) return AItems[i].TokenType;
    return xttNone;
}

// The compiled form both engines write: a byte block of packed little-endian records in postfix
// order, each starting with its id. Ids below 0x80 follow the published binary file format's
// numbering (0x20-0x3D and their value and array forms 0x40-0x7D are that format's records,
// kept for their sizes); ids from 0x80 are the engines' own layouts. The graphic engine emits a
// subset; the record layouts are described beside each engine's token types.
namespace ptg {

enum TFormulaPtg : std::uint8_t {
    xptgAdd = 0x03,
    xptgSub = 0x04,
    xptgMul = 0x05,
    xptgDiv = 0x06,
    xptgPower = 0x07,
    xptgConcat = 0x08,
    xptgLess = 0x09,
    xptgLessEqual = 0x0A,
    xptgEqual = 0x0B,
    xptgGreaterEqual = 0x0C,
    xptgGreater = 0x0D,
    xptgNotEqual = 0x0E,
    xptgISect = 0x0F,
    xptgUnion = 0x10,
    xptgRange = 0x11,
    xptgUPlus = 0x12,
    xptgUMinus = 0x13,
    xptgPercent = 0x14,
    xptgParen = 0x15,
    xptgMissArg97 = 0x16,
    xptgStr97 = 0x17,
    xptgExtend97 = 0x18,
    xptgAttr97 = 0x19,
    xptgErr = 0x1C,
    xptgBool = 0x1D,
    xptgInt97 = 0x1E,
    xptgNum = 0x1F,
    xptgArray97 = 0x20,
    xptgFunc97 = 0x21,
    xptgFuncVar97 = 0x22,
    xptgName97 = 0x23,
    xptgRef97 = 0x24,
    xptgArea97 = 0x25,
    xptgMemArea97 = 0x26,
    xptgMemErr97 = 0x27,
    xptgMemFunc97 = 0x29,
    xptgRefErr97 = 0x2A,
    xptgAreaErr97 = 0x2B,
    xptgRefN97 = 0x2C,
    xptgAreaN97 = 0x2D,
    xptgNameX97 = 0x39,
    xptgRef3d97 = 0x3A,
    xptgArea3d97 = 0x3B,
    xptgRefErr3d97 = 0x3C,
    xptgAreaErr3d97 = 0x3D,
    xptgArray = 0x80,
    xptgFunc = 0x81,
    xptgFuncVar = 0x82,
    xptgName = 0x83,
    xptgRef = 0x84,
    xptgArea = 0x86,
    xptgRefErr = 0x87,
    xptgAreaErr = 0x88,
    xptgInt = 0x89,
    xptgStr = 0x8A,
    xptgWS = 0xA0,   // blanks written in front of the next token's text
    xptgRPar = 0xA1, // encoder's marker, never stored
    xptgRef1d = 0xA2,
    xptgRef3d = 0xA3,
    xptgXRef1d = 0xA4,
    xptgXRef3d = 0xA5,
    xptgArea1d = 0xA6,
    xptgArea3d = 0xA7,
    xptgXArea1d = 0xA8,
    xptgXArea3d = 0xA9,
    xptgWSAfter = 0xAA, // blanks written after the operand just finished (before an operator,
                        // a separator, a ")" or the end of the text)
    xptgRef1dError = 0xB0,
    xptgRef3dError = 0xB1,
    xptgArea1dError = 0xB2,
    xptgArea3dError = 0xB3,
    xptgArrayChildFmla = 0xB8,
    xptgArrayChildFmla97 = 0xB9,
    xptgDataTableFmla = 0xBA,
    xptgDataTableChildFmla = 0xBB,
    xptgTable = 0xBC,
    xptgTableCol = 0xBD,
    xptgTableSpecial = 0xBE,
    xptgComma = 0xF0, // encoder's marker, never stored
    xptgMissArg = 0xF1,
    xptgUserFunc = 0xF2,
    xptgObject = 0xFD, // the graphic engine's bound value
    xptgArrayConsts97 = 0xFE,
    xptgPtgsMarker = 0xFF,
};

// The item a structured reference's xptgTableSpecial names ([#All], [#Data], ...).
enum TXLSTableSpecialSpecifier : std::uint8_t {
    xtssNone,
    xtssAll,
    xtssData,
    xtssHeaders,
    xtssTotals,
    xtssThisRow
};

// Record size per id including the id byte; -1 where no record of fixed size has the id
// (texts and user functions are sized by their length fields: PtgSize).
constexpr std::array<int32_t, 256> MakePtgsSizes() {
    std::array<int32_t, 256> s{};
    for (auto& v : s)
        v = -1;
    for (int i = xptgAdd; i <= xptgParen; ++i)
        s[i] = 1;
    s[xptgISect] = 2;
    s[xptgMissArg97] = 1;
    s[xptgExtend97] = 2;
    s[xptgErr] = 2;
    s[xptgBool] = 2;
    s[xptgInt97] = 3;
    s[xptgNum] = 9;
    const int sizes97[][2] = {{0x20, 8}, {0x21, 3}, {0x22, 4},  {0x23, 5}, {0x24, 5},
                              {0x25, 9}, {0x2A, 5}, {0x2B, 9},  {0x2C, 5}, {0x2D, 9},
                              {0x39, 7}, {0x3A, 7}, {0x3B, 11}, {0x3C, 7}, {0x3D, 11}};
    for (auto& e : sizes97)
        for (int k = 0; k < 3; ++k)
            s[e[0] + 0x20 * k] = e[1];
    s[xptgArray] = 11;
    s[xptgFunc] = 3;
    s[xptgFuncVar] = 4;
    s[xptgName] = 3;
    s[xptgRef] = 11;
    s[xptgArea] = 21;
    s[xptgRefErr] = 11;
    s[xptgAreaErr] = 21;
    s[xptgInt] = 5;
    s[xptgWS] = 2;
    s[xptgWSAfter] = 2;
    s[xptgRef1d] = 12;
    s[xptgRef3d] = 13;
    s[xptgXRef1d] = 14;
    s[xptgXRef3d] = 15;
    s[xptgArea1d] = 22;
    s[xptgArea3d] = 23;
    s[xptgXArea1d] = 24;
    s[xptgXArea3d] = 25;
    s[xptgRef1dError] = 12;
    s[xptgRef3dError] = 13;
    s[xptgArea1dError] = 22;
    s[xptgArea3dError] = 23;
    s[xptgArrayChildFmla] = 11;
    s[xptgDataTableFmla] = 22;
    s[xptgDataTableChildFmla] = 11;
    s[xptgTable] = 27;
    s[xptgTableCol] = 26;
    s[xptgTableSpecial] = 24;
    s[xptgComma] = 1;
    s[xptgMissArg] = 1;
    s[xptgArrayConsts97] = 1;
    s[xptgPtgsMarker] = 1;
    return s;
}
inline constexpr std::array<int32_t, 256> G_XLSPtgsSize = MakePtgsSizes();

// Field access: records are packed, so fields are copied, never read through a cast pointer.
template <class T> T ReadPtg(const std::uint8_t* P) {
    T t;
    std::memcpy(&t, P, sizeof(T));
    return t;
}
template <class T> void WritePtg(std::uint8_t* P, const T& AValue) {
    std::memcpy(P, &AValue, sizeof(T));
}
inline std::uint16_t ReadU16(const std::uint8_t* P) {
    return ReadPtg<std::uint16_t>(P);
}

// The size of the record at P (a text's 3 + 2 n and a user function's 4 + 2 n bytes from their
// length fields, else the table's), -1 for an id without a size or a record that does not fit
// in AAvail bytes.
inline int32_t PtgSize(const std::uint8_t* P, std::size_t AAvail) {
    if (AAvail == 0) return -1;
    int32_t sz;
    switch (P[0]) {
    case xptgStr:
        if (AAvail < 3) return -1;
        sz = 3 + 2 * ReadU16(P + 1);
        break;
    case xptgUserFunc:
        if (AAvail < 4) return -1;
        sz = 4 + 2 * ReadU16(P + 2);
        break;
    default:
        sz = G_XLSPtgsSize[P[0]];
    }
    return sz > 0 && static_cast<std::size_t>(sz) <= AAvail ? sz : -1;
}

} // namespace ptg

// The token id of an operator's token kind; 0 for a kind that is no operator of this list (the
// graphic engine adds its range colon).
constexpr std::uint8_t OperatorPtg(TXLSTokenType AKind) {
    using namespace ptg;
    switch (AKind) {
    case xttOpHat:
        return xptgPower;
    case xttOpMult:
        return xptgMul;
    case xttOpDiv:
        return xptgDiv;
    case xttOpPlus:
        return xptgAdd;
    case xttOpMinus:
        return xptgSub;
    case xttOpUMinus:
        return xptgUMinus;
    case xttOpUPlus:
        return xptgUPlus;
    case xttOpAmp:
        return xptgConcat;
    case xttOpEqual:
        return xptgEqual;
    case xttOpNotEqual:
        return xptgNotEqual;
    case xttOpLess:
        return xptgLess;
    case xttOpLessEqual:
        return xptgLessEqual;
    case xttOpGreater:
        return xptgGreater;
    case xttOpGreaterEqual:
        return xptgGreaterEqual;
    case xttOpPercent:
        return xptgPercent;
    default:
        return 0;
    }
}

// The binding strength of an operator by its token id (which both engines write alike): the
// reference operators bind closest, then the signs, percent, power, multiplication and
// division, addition and subtraction, concatenation, and = and <>; below them the encoders'
// list separator and table reference. -1 for any other id: each engine ranks the other
// comparisons and its own markers by its own rules (and ties them to these by static_asserts).
constexpr int FormulaOperatorPrecedence(std::uint8_t APtg) {
    using namespace ptg;
    switch (APtg) {
    case xptgISect:
    case xptgUnion:
    case xptgRange:
        return 38;
    case xptgUPlus:
    case xptgUMinus:
        return 37;
    case xptgPercent:
        return 36;
    case xptgPower:
        return 35;
    case xptgMul:
    case xptgDiv:
        return 34;
    case xptgAdd:
    case xptgSub:
        return 33;
    case xptgConcat:
        return 32;
    case xptgEqual:
    case xptgNotEqual:
        return 30;
    case xptgComma:
        return 6;
    case xptgTable:
        return 5;
    default:
        return -1;
    }
}

} // namespace rtl
