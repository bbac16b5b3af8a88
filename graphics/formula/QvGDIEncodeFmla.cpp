// Encoder of the graphic formula language (infix tokens to postfix byte code).
//
// Work buffer: every token made while encoding is placed in FBuffer after a 4-byte prefix
// (u16 attribute: 0, or 0xA0 when blanks precede the token; u16 count of those blanks) and is
// referred to by the offset of its code byte. Call tokens reserve 4 bytes (code, u8 argument
// count, u16 id) whatever their final form; CopyBuffer writes the final layout.
#include "graphics/formula/QvGDIEncodeFmla.h"

#include "graphics/formula/QvGDIFormulaTypes.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/FormulaOperatorOrder.h"
#include "platform/rtl/FormulaTokens.h"
#include "platform/rtl/Utf8.h"

#include <cmath>

namespace {

bool IsOpenItem(uint8_t c) {
    return c == xptgParen || c == xptgArray || c == xptgFunc || c == xptgFuncVar ||
           c == xptgUserFunc;
}

bool IsRefCode(uint8_t c) {
    return c == 0x0F || c == 0x10 || c == 0x11 || c == 0x15 || c == 0x84 || c == 0x86 ||
           c == 0x87 || c == 0x88 || (c >= 0xA2 && c <= 0xA9) || (c >= 0xB0 && c <= 0xB3);
}

// The shared ranks, but for <, <=, >= and >, which bind a step closer than = and <> here; an
// id outside them ranks 0.
constexpr int Precedence(uint8_t c) {
    if (c == xptgLess || c == xptgLessEqual || c == xptgGreaterEqual || c == xptgGreater) return 31;
    const int p = rtl::FormulaOperatorPrecedence(c);
    return p < 0 ? 0 : p;
}

constexpr uint8_t SimpleOperator(TXLSTokenType t) {
    return t == xttColon || t == xttOpRange ? uint8_t{xptgRange} : rtl::OperatorPtg(t);
}

// This engine's ranks of its operator kinds follow the grammar, the ordering comparisons a step
// above = and <>.
constexpr int KindRank(TXLSTokenType t) {
    return Precedence(SimpleOperator(t));
}
static_assert(rtl::OperatorKindsInOrder(KindRank) && KindRank(xttOpLess) > KindRank(xttOpEqual));

// Type of the first token after AIndex that is not a blank.
TXLSTokenType NextSignificant(const TXLSTokenList& ATokens, int AIndex) {
    for (int i = AIndex + 1; i < ATokens.Count(); ++i) {
        TXLSTokenType t = ATokens.GetItems(i).TokenType;
        if (t != xttSpace && t != xttWhitespace) return t;
    }
    return xttNone;
}

// Tokens after which a list separator or a closing parenthesis leaves an empty argument.
bool OpensArgument(TXLSTokenType t) {
    return t == xttComma || t == xttFuncName || t == xttSemicolon;
}

} // namespace

TXLSFormulaEncoder::TXLSFormulaEncoder(const TQvGDIErrorManager* AErrors)
    : FErrors(AErrors), FBuffer(BufSize) {}

int32_t TXLSFormulaEncoder::Encode(const TXLSTokenList& ATokens, std::vector<uint8_t>& APtgs,
                                   int32_t ASheetId, int32_t ACol, int32_t ARow,
                                   const TQvGDIObjectNameProc& AObjNameProc) {
    FTokens = &ATokens;
    FObjNameProc = &AObjNameProc;
    FSheetId = ASheetId;
    FCol = ACol;
    FRow = ARow;
    FStack.clear();
    FPStack.clear();
    FPostfix.clear();
    FStack.reserve(ATokens.Count());
    FPostfix.reserve(ATokens.Count() + 1);
    FHasPendingBlanks = false;
    FPrevToken = xttNone;
    FDone = false;
    FFailed = false;
    FBufPtr = 4;
    for (int i = 0; i < ATokens.Count() && !FDone; ++i)
        ParseToken(ATokens.GetItems(i), i);
    if (!FDone)
        while (!FStack.empty())
            MoveTopToPostfix();
    APtgs.clear();
    if (FDone || FFailed) return 0;
    CopyBuffer(APtgs);
    return static_cast<int32_t>(APtgs.size());
}

void TXLSFormulaEncoder::Fail() {
    FFailed = true;
}

int32_t TXLSFormulaEncoder::AllocPtgs(int32_t ASize, uint8_t ACode) {
    if (ASize + FBufPtr + 4 > BufSize) throw QvGDIException("Out of memory in Encode Formula");
    uint16_t attr = FHasPendingBlanks ? xptgWS : 0;
    uint16_t count = FHasPendingBlanks ? FPendingBlanks : 0;
    FHasPendingBlanks = false;
    WritePtg<uint16_t>(&FBuffer[FBufPtr - 4], attr);
    WritePtg<uint16_t>(&FBuffer[FBufPtr - 2], count);
    int32_t token = FBufPtr;
    FBuffer[token] = ACode;
    FBufPtr += ASize + 4;
    return token;
}

bool TXLSFormulaEncoder::InCallOrArray() const {
    return !FPStack.empty() && Code(FPStack.back().Token) != xptgParen;
}

void TXLSFormulaEncoder::ParseToken(const TXLSToken& AToken, int AIndex) {
    TXLSTokenType t = AToken.TokenType;
    switch (t) {
    case xttNone:
    case xttSpaceOp:
    case xttTable:
    case xttTableCol:
    case xttTableSpecial:
        // Encoding ends here; the formula gets no byte code. Unreadable characters were reported
        // by the tokenizer.
        if (t != xttNone && FErrors) FErrors->Error("Table references are not supported", 4006);
        FDone = true;
        return;
    case xttWhitespace: {
        int32_t tok = AllocPtgs(2, xptgWS);
        FBuffer[tok + 1] = static_cast<uint8_t>(std::min(AToken.vInteger, 255));
        FPostfix.push_back(tok);
        return; // white space does not change the previous token
    }
    case xttSpace:
        FHasPendingBlanks = true;
        FPendingBlanks = static_cast<uint16_t>(AToken.vInteger);
        return;
    case xttComma:
        AddComma(false);
        break;
    case xttSemicolon:
        AddComma(true);
        break;
    case xttExclamation:
    case xttLSqBracket:
    case xttRSqBracket:
    case xttAphostrophe:
    case xttSheetName:
    case xttWorkbookName:
        break;
    case xttRelCol:
    case xttAbsCol:
    case xttRelRow:
    case xttAbsRow:
    case xttR1C1RelCol:
    case xttR1C1AbsCol:
    case xttR1C1RelRow:
    case xttR1C1AbsRow:
        // Cell references have no value in a drawing: the formula is left uncompiled, as for an
        // unbound name.
        if (!FFailed && FErrors) FErrors->Error("Cell references are not supported", 4006);
        Fail();
        break;
    case xttLPar:
        AddOperator(AllocPtgs(1, xptgParen));
        break;
    case xttRPar:
        if (OpensArgument(FPrevToken) && FPrevToken != xttFuncName) AddMissArg();
        AddOperator(RParMarker);
        break;
    case xttConstErrNull:
    case xttConstErrDiv0:
    case xttConstErrValue:
    case xttConstErrRef:
    case xttConstErrName:
    case xttConstErrNum:
    case xttConstErrNA:
    case xttConstErrGettingData: {
        int32_t tok = AllocPtgs(2, xptgErr);
        FBuffer[tok + 1] = static_cast<uint8_t>(t - xttConstErrNull + 1);
        FPostfix.push_back(tok);
        break;
    }
    case xttConstLogicalTrue:
    case xttConstLogicalFalse: {
        int32_t tok = AllocPtgs(2, xptgBool);
        FBuffer[tok + 1] = t == xttConstLogicalTrue ? 1 : 0;
        FPostfix.push_back(tok);
        break;
    }
    case xttConstString: {
        std::u16string s = rtl::Utf8ToUtf16(AToken.vStr);
        if (s.size() > 0xFFFF) throw QvGDIException("Out of memory in Encode Formula");
        int32_t tok = AllocPtgs(3 + 2 * static_cast<int32_t>(s.size()), xptgStr);
        WritePtg<uint16_t>(&FBuffer[tok + 1], static_cast<uint16_t>(s.size()));
        for (std::size_t i = 0; i < s.size(); ++i)
            WritePtg<uint16_t>(&FBuffer[tok + 3 + 2 * i], s[i]);
        FPostfix.push_back(tok);
        break;
    }
    case xttConstArrayBegin:
    case xttConstArrayEnd:
        // A drawing value is one number: the evaluator has no arrays, so an array constant is
        // refused here rather than compiled into code that fails when evaluated.
        if (FErrors) FErrors->Error("Array constants are not supported", 4006);
        FDone = true;
        return;
    case xttConstNumber: {
        double v = AToken.vFloat;
        int32_t tok;
        if (v == std::floor(v) && v >= -2147483647.0 && v <= 2147483647.0) {
            tok = AllocPtgs(5, xptgInt);
            WritePtg<int32_t>(&FBuffer[tok + 1], static_cast<int32_t>(v));
        } else {
            tok = AllocPtgs(9, xptgNum);
            WritePtg<double>(&FBuffer[tok + 1], v);
        }
        FPostfix.push_back(tok);
        break;
    }
    case xttOpISect: {
        int32_t tok = AllocPtgs(2, xptgISect);
        FBuffer[tok + 1] = static_cast<uint8_t>(AToken.vInteger & 0xFF);
        AddOperator(tok);
        break;
    }
    case xttName:
        AddName(AToken);
        break;
    case xttFuncName:
        AddFunction(AToken, AIndex);
        break;
    default: {
        uint8_t op = SimpleOperator(t);
        if (op == 0) {
            FDone = true;
            return;
        }
        AddOperator(AllocPtgs(1, op));
    }
    }
    FPrevToken = t;
}

void TXLSFormulaEncoder::AddMissArg() {
    FPostfix.push_back(AllocPtgs(1, xptgMissArg));
}

void TXLSFormulaEncoder::AddComma(bool ARowSeparator) {
    if (!InCallOrArray()) {
        AddOperator(AllocPtgs(1, xptgComma));
        return;
    }
    TOpenItem& item = FPStack.back();
    if (Code(item.Token) == xptgArray) {
        ++item.Args;
        if (ARowSeparator) ++item.Rows;
    } else {
        // Both separators delimit arguments of a call, so the count always matches the values.
        ++item.Args;
        if (item.Args > 255) {
            if (FErrors) FErrors->Error("(255)", 4021);
            Fail();
        }
    }
    // An argument that holds nothing (after "(", or after another separator) is missing.
    if (OpensArgument(FPrevToken)) AddMissArg();
    AddOperator(AllocPtgs(1, xptgComma));
}

void TXLSFormulaEncoder::AddArrayEnd() {
    if (!FPStack.empty() && Code(FPStack.back().Token) == xptgArray) {
        TOpenItem& item = FPStack.back();
        if (item.Rows > 0) {
            if (item.Args % item.Rows != 0) {
                if (FErrors) FErrors->Error("", 4022);
                Fail();
            } else {
                item.Args = static_cast<int32_t>(item.Args / item.Rows);
            }
        }
    }
    AddOperator(RParMarker);
}

void TXLSFormulaEncoder::AddName(const TXLSToken& AToken) {
    TQvGDIValue* value = *FObjNameProc ? (*FObjNameProc)(rtl::LowerCase(AToken.vStr)) : nullptr;
    if (!value) {
        // Left without byte code, so the document compiles it again once the object exists.
        if (FErrors) FErrors->Error("Unknown value " + AToken.vStr, 0);
        Fail();
        return;
    }
    int32_t tok = AllocPtgs(9, xptgObject);
    WritePtg<uint64_t>(&FBuffer[tok + 1], reinterpret_cast<uintptr_t>(value));
    FPostfix.push_back(tok);
}

void TXLSFormulaEncoder::AddFunction(const TXLSToken& AToken, int AIndex) {
    // Newer functions may carry the "_xlfn." prefix of spreadsheet files.
    std::string_view name = AToken.vStr;
    if (name.starts_with("_xlfn.")) name.remove_prefix(6);
    int32_t id = G_XLSExcelFuncNames().FindId(name);
    bool noArgs = NextSignificant(*FTokens, AIndex) == xttRPar;
    int32_t tok;
    if (id < 0) {
        std::u16string name = rtl::Utf8ToUtf16(AToken.vStr);
        if (name.size() > 0xFFFF) throw QvGDIException("Out of memory in Encode Formula");
        tok = AllocPtgs(4 + 2 * static_cast<int32_t>(name.size()), xptgUserFunc);
        WritePtg<uint16_t>(&FBuffer[tok + 2], static_cast<uint16_t>(name.size()));
        for (std::size_t i = 0; i < name.size(); ++i)
            WritePtg<uint16_t>(&FBuffer[tok + 4 + 2 * i], name[i]);
    } else {
        tok = AllocPtgs(4, G_XLSExcelFuncNames().FixedArgs(id) ? xptgFunc : xptgFuncVar);
        WritePtg<uint16_t>(&FBuffer[tok + 2], static_cast<uint16_t>(id));
    }
    AddOperator(tok);
    FPStack.back().Args = noArgs ? 0 : 1;
}

void TXLSFormulaEncoder::CloseCall(const TOpenItem& AItem) {
    uint8_t code = Code(AItem.Token);
    if (code == xptgArray) {
        WritePtg<uint16_t>(&FBuffer[AItem.Token + 1], static_cast<uint16_t>(AItem.Args));
        WritePtg<uint64_t>(&FBuffer[AItem.Token + 3], static_cast<uint64_t>(AItem.Rows));
    } else if (code != xptgParen) {
        FBuffer[AItem.Token + 1] = static_cast<uint8_t>(AItem.Args);
        // A fixed-count call written with another count goes the variable route, where the
        // evaluator checks the count and answers with an error value.
        if (code == xptgFunc) {
            int32_t id = ReadPtg<uint16_t>(&FBuffer[AItem.Token + 2]);
            if (AItem.Args != G_XLSExcelFuncNames().ArgCount(id))
                FBuffer[AItem.Token] = xptgFuncVar;
        }
    }
}

void TXLSFormulaEncoder::MoveTopToPostfix() {
    int32_t top = FStack.back();
    FStack.pop_back();
    if (IsOpenItem(Code(top)) && !FPStack.empty() && FPStack.back().Token == top) {
        CloseCall(FPStack.back());
        FPStack.pop_back();
    }
    AddPostfix(top);
}

void TXLSFormulaEncoder::AddOperator(int32_t AToken) {
    if (AToken == RParMarker) {
        while (!FStack.empty() && !IsOpenItem(Code(FStack.back())))
            MoveTopToPostfix();
        if (!FStack.empty()) MoveTopToPostfix();
        return;
    }
    uint8_t code = Code(AToken);
    bool open = IsOpenItem(code);
    if (!FStack.empty() && code != xptgUPlus && code != xptgUMinus) {
        int s = open ? 100 : Precedence(code);
        while (!FStack.empty() && Precedence(Code(FStack.back())) >= s)
            MoveTopToPostfix();
    }
    FStack.push_back(AToken);
    if (open) FPStack.push_back({AToken, 0, 0});
}

void TXLSFormulaEncoder::AddPostfix(int32_t AToken) {
    if (Code(AToken) != xptgComma) {
        FPostfix.push_back(AToken);
        return;
    }
    if (InCallOrArray()) return; // only delimits arguments
    std::size_t n = FPostfix.size();
    if (n >= 2 && IsRefCode(Code(FPostfix[n - 1])) && IsRefCode(Code(FPostfix[n - 2]))) {
        FBuffer[AToken] = xptgUnion;
        FPostfix.push_back(AToken);
        return;
    }
    if (FErrors) FErrors->Error("", 4018);
    Fail();
}

int32_t TXLSFormulaEncoder::TokenSize(int32_t AToken) const {
    uint8_t code = Code(AToken);
    switch (code) {
    case xptgStr:
        return 3 + 2 * ReadPtg<uint16_t>(&FBuffer[AToken + 1]);
    case xptgUserFunc:
        return 4 + 2 * ReadPtg<uint16_t>(&FBuffer[AToken + 2]);
    case xptgObject:
        return 9;
    case xptgFunc:
        return 3;
    default:
        if (G_XLSPtgsSize[code] < 0) {
            char msg[40];
            std::snprintf(msg, sizeof msg, "Unknown ptgs \"%.2X\"", code);
            throw QvGDIException(msg);
        }
        return G_XLSPtgsSize[code];
    }
}

void TXLSFormulaEncoder::CopyBuffer(std::vector<uint8_t>& APtgs) const {
    for (int32_t tok : FPostfix) {
        if (ReadPtg<uint16_t>(&FBuffer[tok - 4]) == xptgWS) {
            APtgs.push_back(xptgWS);
            APtgs.push_back(static_cast<uint8_t>(ReadPtg<uint16_t>(&FBuffer[tok - 2]) & 0xFF));
        }
        if (Code(tok) == xptgFunc) {
            // Fixed-count calls drop the argument count of the work layout.
            APtgs.push_back(xptgFunc);
            APtgs.push_back(FBuffer[tok + 2]);
            APtgs.push_back(FBuffer[tok + 3]);
            continue;
        }
        int32_t size = TokenSize(tok);
        APtgs.insert(APtgs.end(), FBuffer.begin() + tok, FBuffer.begin() + tok + size);
    }
}
