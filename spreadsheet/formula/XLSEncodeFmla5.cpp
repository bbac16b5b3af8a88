// The formula encoder (shunting yard). Tokens are built in one working buffer, each behind a
// 4-byte slot that may carry the blanks typed in front of it; the stacks and the output list
// hold offsets into that buffer, so nothing is allocated per token.
#include "spreadsheet/formula/XLSEncodeFmla5.h"

#include "platform/rtl/FormulaOperatorOrder.h"
#include "platform/rtl/FormulaTokens.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/formula/XLSFmlaDebugData5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataTable5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {

// The working buffer holds at most kBufSize bytes; it starts small and grows as tokens are
// built (most formulas need a few hundred bytes, and zeroing 64 KB per compilation cost more
// than the rest of a short formula's encoding).
constexpr int32_t kBufSize = 65535, kBufStart = 512;

// These ids are pushed by Push onto FPStack as well as FStack. They stay on the stack until ")",
// "}" or the end of the formula and bound what PopFor may move out.
bool IsOpening(std::uint8_t AId) {
    return AId == xptgParen || AId == xptgArray || AId == xptgFunc || AId == xptgFuncVar ||
           AId == xptgUserFunc;
}
bool IsFunction(std::uint8_t AId) {
    return AId == xptgFunc || AId == xptgFuncVar || AId == xptgUserFunc;
}
bool IsColKind(TXLSTokenType t) {
    return t == xttRelCol || t == xttAbsCol;
}
bool IsRowKind(TXLSTokenType t) {
    return t == xttRelRow || t == xttAbsRow;
}
// Tells whether an output token can be an operand of a union. A parenthesis passes whatever it
// encloses: in (1),A1 the test succeeds here, and CheckOperands, which looks at the enclosed
// operand, refuses the union with 4018.
bool IsRefId(std::uint8_t AId) {
    return (AId >= xptgISect && AId <= xptgRange) || AId == xptgParen || AId == xptgRef ||
           AId == xptgArea || AId == xptgRefErr || AId == xptgAreaErr ||
           (AId >= xptgRef1d && AId <= xptgXArea3d) ||
           (AId >= xptgRef1dError && AId <= xptgArea3dError);
}

// The shared ranks, and this engine's own: every comparison on one rank, left to right, as the
// file grammar has it; the markers of calls, brackets and arrays below the operators; -1 for
// an id that is no operator.
constexpr int32_t OperatorPrecedence(std::uint8_t AId) {
    switch (AId) {
    case xptgLess:
    case xptgLessEqual:
    case xptgGreaterEqual:
    case xptgGreater:
        return 30;
    // The markers need positive ranks below those of the real operators. AddOperator's popping
    // loop has no test for an opening token and stops at one just because its rank is lower than
    // that of the incoming operator.
    case xptgFuncVar:
        return 4;
    case xptgFunc:
    case xptgUserFunc:
        return 3;
    case xptgParen:
        return 2;
    case xptgArray:
        return 1;
    default:
        return rtl::FormulaOperatorPrecedence(AId);
    }
}

// This engine's ranks of its operator kinds follow the grammar, every comparison on one rank;
// below them the list separator, the table reference and the markers.
constexpr int32_t KindRank(TXLSTokenType t) {
    // The range operator is mapped by hand, as it also is in ParseToken and DoWhitespace; the
    // other kinds go through rtl::OperatorPtg.
    return OperatorPrecedence(t == xttOpRange ? std::uint8_t{xptgRange} : rtl::OperatorPtg(t));
}
static_assert(rtl::OperatorKindsInOrder(KindRank) && KindRank(xttOpLess) == KindRank(xttOpEqual));
// AddOperator depends on this order. If the separator ranked at or below a marker, a "," inside a
// call would pop the call itself into the output before its remaining arguments.
static_assert(KindRank(xttOpEqual) > OperatorPrecedence(xptgComma) &&
              OperatorPrecedence(xptgComma) > OperatorPrecedence(xptgTable) &&
              OperatorPrecedence(xptgTable) > OperatorPrecedence(xptgFuncVar) &&
              OperatorPrecedence(xptgArray) > 0);

} // namespace

// The manager is kept as a plain pointer and must outlive the encoder. The buffer keeps the size
// it has grown to between calls, since Encode resets the write offset and not the vector.
TXLSFormulaEncoder::TXLSFormulaEncoder(TXc12Manager* AManager)
    : FManager(AManager), FBuffer(kBufStart) {}

// Records the failure and returns normally, so the code after a call runs on unless it tests or
// returns. ParseToken and InfixToPostfix turn FFailed into a false result, which makes Encode
// return 0.
void TXLSFormulaEncoder::Error(int32_t ANumber, const std::string& AText) {
    FFailed = true;
    FManager->Errors()->Error(AText, ANumber);
}

// A handle is either an offset into FBuffer or one of two markers, kRPar and kComma, which have no
// bytes there and must be translated before the buffer is read. The failure value of AllocPtgs is
// neither, so callers test for it first.
std::uint8_t TXLSFormulaEncoder::Id(int32_t APtgs) const {
    if (APtgs == kRPar) return xptgRPar;
    if (APtgs == kComma) return xptgComma;
    return FBuffer[APtgs];
}

// Returns the offset of a zeroed token with its id set, or -3 when the buffer limit is reached.
// Growing the vector may move it, so a pointer from P() taken before this call must be fetched
// again. Example: with FBufPtr at 4, a token of 11 bytes lands at 4 to 14, its slot is 0 to 3, and
// FBufPtr becomes 19, leaving 15 to 18 as the next slot.
int32_t TXLSFormulaEncoder::AllocPtgs(int32_t ASize, std::uint8_t AId) {
    if (FBufPtr + ASize + 4 > kBufSize) {
        Error(4006, "formula too large to compile");
        return -3;
    }
    // Room for the token and the next token's slot; offsets stay valid as the buffer grows.
    if (const auto need = static_cast<std::size_t>(FBufPtr + ASize + 4); need > FBuffer.size())
        FBuffer.resize(std::min(std::max(need, 2 * FBuffer.size()), std::size_t{kBufSize}));
    // The slot was reserved by the previous allocation, or by Encode starting at offset 4 for the
    // first token. Pending blanks are consumed here, so code that builds a token which must not
    // take them saves and clears FAttrCount first.
    std::uint8_t* slot = FBuffer.data() + FBufPtr - 4;
    std::uint16_t attr = FAttrCount > 0 ? xptgWS : 0;
    std::memcpy(slot, &attr, 2);
    std::memcpy(slot + 2, &FAttrCount, 2);
    FAttrCount = 0;
    int32_t h = FBufPtr;
    // The buffer is reused from formula to formula, so bytes of an earlier one may still lie here.
    std::memset(FBuffer.data() + h, 0, ASize);
    FBuffer[h] = AId;
    FBufPtr += ASize + 4;
    return h;
}

// Writes a 16-bit count of UTF-16 units followed by the text. The token must already have been
// allocated for that many units, so rtl::Utf16Length at the caller and the conversion here have to
// agree. Example: "ab" in an xptgStr takes 1 + 2 + 4 = 7 bytes. The buffer limit keeps the count
// below 32768, so the narrowing loses nothing.
void TXLSFormulaEncoder::SetString(int32_t APtgs, std::string_view AText) {
    std::u16string s = rtl::Utf8ToUtf16(AText);
    // A user function holds its argument count in byte 1, which moves the text length to byte 2.
    std::size_t off = Id(APtgs) == xptgStr ? 1 : 2;
    auto n = static_cast<std::uint16_t>(s.size());
    std::memcpy(P(APtgs) + off, &n, 2);
    std::memcpy(P(APtgs) + off + 2, s.data(), 2u * n);
}

// FPStack and FPArgs grow together, one entry for each open bracket, call or array. The argument
// counter starts at 1 because the first argument has no separator in front of it; DoRPar handles a
// call without arguments separately.
void TXLSFormulaEncoder::Push(int32_t APtgs) {
    FStack.push_back(APtgs);
    if (APtgs >= 0 && IsOpening(Id(APtgs))) {
        FPStack.push_back(APtgs);
        FPArgs.push_back(1);
    }
}

// Needs a non-empty FStack. Taking an opening token off also closes its level on FPStack and
// FPArgs, so afterwards PPeek gives the enclosing level.
int32_t TXLSFormulaEncoder::Pop() {
    int32_t h = FStack.back();
    FStack.pop_back();
    if (h >= 0 && IsOpening(Id(h)) && !FPStack.empty()) {
        FPStack.pop_back();
        FPArgs.pop_back();
    }
    return h;
}

// Gives the id of the innermost open bracket, call or array, or 0 at the outermost level.
std::uint8_t TXLSFormulaEncoder::PPeek() const {
    return FPStack.empty() ? 0 : Id(FPStack.back());
}

// An id without a rank throws instead of going through Error, so it leaves Encode as an exception.
int32_t TXLSFormulaEncoder::Precedence(int32_t APtgs) const {
    int32_t p = OperatorPrecedence(Id(APtgs));
    if (p < 0) throw EXLSError("Unknown operator " + rtl::IntToHex(Id(APtgs), 2));
    return p;
}

// Moves finished operators to the output, down to the first one of lower rank or the nearest
// opening token, which itself stays. A rank of 0 therefore empties the whole current level.
void TXLSFormulaEncoder::PopFor(int32_t APrecedence) {
    while (!FStack.empty() && !(FStack.back() >= 0 && IsOpening(Id(FStack.back()))) &&
           Precedence(FStack.back()) >= APrecedence)
        AddPostfix(Pop());
}

// The core of the shunting yard. In 1+2*3 the "*" outranks the waiting "+", so both stay stacked
// and the output ends as 1 2 3 * +. In 1-2-3 the second "-" meets one of equal rank and pops it
// first, giving 1 2 - 3 -, which makes equal ranks group from the left.
void TXLSFormulaEncoder::AddOperator(int32_t APtgs) {
    std::uint8_t id = Id(APtgs);
    if (APtgs == kRPar) {
        // Empties the level and then emits the opening token itself, so a call, a bracket or an
        // array follows its operands in the output.
        PopFor(0);
        if (!FStack.empty()) AddPostfix(Pop());
    } else if (IsOpening(id) || id == xptgUPlus || id == xptgUMinus) {
        // A prefix sign must not pop anything, because its operand has not been read yet: in 2*-3
        // the "*" has to wait until the negated 3 is complete.
        Push(APtgs);
    } else {
        int32_t p = Precedence(APtgs);
        while (!FStack.empty() && Precedence(FStack.back()) >= p)
            AddPostfix(Pop());
        Push(APtgs);
    }
}

// A comma gets its meaning when it leaves the stack. SUM(A1,B1) drops it because the innermost
// level is the call, while SUM((A1,B1)) turns it into a union because the innermost level is a
// bracket. The opening token must therefore still be on FPStack while its commas are popped.
void TXLSFormulaEncoder::AddPostfix(int32_t APtgs) {
    if (APtgs != kComma) {
        Append(APtgs);
        return;
    }
    std::uint8_t top = PPeek();
    if (top != 0 && top != xptgParen) return; // a separator of a call or an array constant
    if (IsRefId(Last(1)) && IsRefId(Last(2))) {
        // Blanks already read belong to the next operand, not to the union token built here, so
        // they are set aside during the allocation.
        std::uint16_t pending = FAttrCount;
        FAttrCount = 0;
        Append(AllocPtgs(1, xptgUnion));
        FAttrCount = pending;
    } else {
        Error(4018);
    }
}

// Returns the id of the AN-th output token from the end, counted from 1 and skipping blanks
// tokens, or 0 when there are fewer.
std::uint8_t TXLSFormulaEncoder::Last(int32_t AN) const {
    for (auto it = FPostfix.rbegin(); it != FPostfix.rend(); ++it) {
        std::uint8_t id = FBuffer[*it];
        if (id == xptgWS || id == xptgWSAfter) continue;
        if (--AN == 0) return id;
    }
    return 0;
}

// Looking past the end yields xttNone, which callers treat as the end of the formula.
TXLSTokenType TXLSFormulaEncoder::NextToken(int32_t AIndex, int32_t AN) const {
    int32_t k = AIndex + AN;
    return k < FTokens->Count() ? FTokens->Items(k).TokenType : xttNone;
}

void TXLSFormulaEncoder::Debug(int32_t APtgs, int32_t AIndex) {
    if (!FDebugItems || APtgs < 0) return;
    const TXLSTokenPos& p = FTokens->Items(AIndex).Pos;
    FDebugItems->Add(APtgs, p.P1, p.P2);
}

// ---- Encode ------------------------------------------------------------------------------------

int32_t TXLSFormulaEncoder::Encode(const TXLSTokenList& ATokens, TXLSPtgBytes& APtgs,
                                   int32_t ASheetId, int32_t ACol, int32_t ARow,
                                   TFmlaDebugItems* ADebug) {
    // The token list is held by pointer and must stay alive for the whole call. The result is the
    // number of bytes written, with 0 for a failure as well as for an empty formula; a failure
    // reported this way leaves APtgs as it was, while an empty formula clears it.
    FTokens = &ATokens;
    FSheetId = ASheetId;
    FCol = ACol;
    FRow = ARow;
    FDebugItems = ADebug;
    FTables = CurrTables;
    FTableIdx = -1, FTableSheet = 0xFFFF, FTableToken = -1;
    FStack.clear();
    FPStack.clear();
    FPArgs.clear();
    FPostfix.clear();
    FStack.reserve(ATokens.Count());
    FPostfix.reserve(ATokens.Count() + 1);
    FAttrCount = 0;
    FDone = FFailed = false;
    FDepth = 0;
    // The first token also needs a slot in front of it, so writing starts at 4 and a handle is
    // never 0.
    FBufPtr = 4;
    FPrevToken = xttNone;
    if (!InfixToPostfix() || FFailed) return 0;
    // Reached with no tokens at all, or with blanks alone, which stay pending and never become
    // output.
    if (FPostfix.empty()) {
        APtgs.clear();
        return 0;
    }
    if (!CheckOperands()) return 0;
    CopyBuffer(APtgs);
    return static_cast<int32_t>(APtgs.size());
}

// ParseToken advances the index itself, because one reference may use up several tokens.
bool TXLSFormulaEncoder::InfixToPostfix() {
    for (int32_t i = 0; i < FTokens->Count();) {
        if (!ParseToken(i)) return false;
        if (FDone) return true;
    }
    // What is still stacked comes off top first, so tighter operators are written before looser
    // ones.
    while (!FStack.empty())
        AddPostfix(Pop());
    return !FFailed;
}

// Handles one token, or the run of tokens that makes up a reference. A handler that reads ahead
// leaves AIndex on the last token it used, and the increment at the end steps past it. FPrevToken
// receives the kind of the first token of such a run.
bool TXLSFormulaEncoder::ParseToken(int32_t& AIndex) {
    const TXLSToken& t = FTokens->Items(AIndex);
    TXLSTokenType k = t.TokenType;
    int32_t h;
    switch (k) {
    case xttWhitespace:
    case xttSpace:
        DoWhitespace(AIndex, t.vInteger);
        break;
    case xttComma:
        DoComma();
        break;
    case xttSemicolon:
        DoSemicolon(AIndex);
        break;
    case xttColon:
    case xttOpRange:
        DoOperator(xptgRange, AIndex);
        break;
    case xttLPar:
        // DoFunction raises the same counter and DoRPar lowers it, so brackets and calls share one
        // nesting limit.
        if (++FDepth > XLS_MAX_NESTING) {
            Error(4006, "nesting deeper than " + std::to_string(XLS_MAX_NESTING));
            return false;
        }
        h = AllocPtgs(1, xptgParen);
        if (h < 0) return false;
        AddOperator(h);
        break;
    case xttRPar:
        DoRPar(AIndex);
        break;
    case xttExclamation:
    case xttLSqBracket:
    case xttRSqBracket:
    case xttAphostrophe:
        break;
    case xttConstLogicalTrue:
    case xttConstLogicalFalse:
        if ((h = AllocPtgs(2, xptgBool)) < 0) return false;
        P(h)[1] = k == xttConstLogicalTrue;
        Debug(h, AIndex);
        Append(h);
        break;
    case xttConstString: {
        // The size is counted in UTF-16 units, not in the UTF-8 bytes of the token text, and the 3
        // extra bytes are the id and the length.
        std::size_t n = rtl::Utf16Length(FTokens->AsString(AIndex));
        if ((h = AllocPtgs(static_cast<int32_t>(3 + 2 * n), xptgStr)) < 0) return false;
        SetString(h, FTokens->AsString(AIndex));
        Debug(h, AIndex);
        Append(h);
        break;
    }
    case xttConstNumber:
        DoNumber(t);
        // DoNumber returns no handle; the number it has just appended is picked up from the end of
        // the output.
        Debug(FPostfix.empty() ? -1 : FPostfix.back(), AIndex);
        break;
    case xttConstArrayBegin:
        // Counting starts at one cell in one row. DoComma and DoSemicolon raise the counts inside
        // this token, and DoArrayEnd turns the cell total into a column count.
        if ((h = AllocPtgs(11, xptgArray)) < 0) return false;
        WritePtg(P(h), TXLSPtgsArray{xptgArray, 1, 1});
        if (FDebugItems) FDebugItems->TempPosStack().Push(t.Pos.P1);
        AddOperator(h);
        break;
    case xttConstArrayEnd:
        DoArrayEnd(AIndex);
        break;
    case xttOpISect:
        if ((h = AllocPtgs(2, xptgISect)) < 0) return false;
        P(h)[1] = static_cast<std::uint8_t>(t.vInteger);
        AddOperator(h);
        break;
    case xttName:
        if (!DoName(AIndex)) return false;
        break;
    case xttFuncName:
        if (!DoFunction(AIndex)) return false;
        break;
    case xttRelCol:
    case xttAbsCol:
    case xttRelRow:
    case xttAbsRow:
    case xttSheetName:
    case xttWorkbookName:
        if (!AddCellRef(AIndex)) return false;
        break;
    case xttR1C1RelCol:
    case xttR1C1AbsCol:
    case xttR1C1RelRow:
    case xttR1C1AbsRow:
        Error(4014, "R1C1 references are not compiled");
        return false;
    case xttTable:
        // When a column or special item follows, nothing is built for the table name here; the
        // next token's case goes through PrecheckTable and AddTable.
        if (NextToken(AIndex, 1) != xttTableCol && NextToken(AIndex, 1) != xttTableSpecial) {
            if ((h = SaveTable(FTokens->AsString(AIndex))) < 0) return false;
            Append(h); // a whole table, Table1[]
        }
        break;
    case xttTableCol:
    case xttTableSpecial:
        if (!PrecheckTable(AIndex) || !AddTable(AIndex)) return false;
        break;
    default:
        // Error constants are a contiguous run of token kinds and their code is the position in
        // it, starting at 1 for xttConstErrNull. Reordering the kinds would change the codes;
        // AddCellRef computes them in the same way.
        if (k >= xttConstErrNull && k <= xttConstErrGettingData) {
            if ((h = AllocPtgs(2, xptgErr)) < 0) return false;
            P(h)[1] = static_cast<std::uint8_t>(k - xttConstErrNull + 1);
            Debug(h, AIndex);
            Append(h);
        } else if (std::uint8_t op = rtl::OperatorPtg(k)) {
            DoOperator(op, AIndex);
        } else {
            // An unknown character is an error with its position, never a partial success.
            Error(4006, "at " + std::to_string(t.Pos.P1));
            return false;
        }
    }
    // Blanks count as a previous token too. In F(1, ,2) DoWhitespace has already added the missing
    // argument, and the second comma then sees the blanks, not a comma, so it adds no other.
    FPrevToken = k;
    ++AIndex;
    return !FFailed;
}

// Blanks before an operand, a call, a "(" or a prefix operator ride on the next token built;
// blanks before an operator, a separator, a ")" or the end follow the finished operand as an
// xptgWSAfter token; blanks standing for an empty argument keep that argument.
void TXLSFormulaEncoder::DoWhitespace(int32_t AIndex, int32_t ACount) {
    // The output has a single byte for the count, so longer runs are cut to 255.
    auto count = static_cast<std::uint16_t>(std::min(ACount, 255));
    TXLSTokenType next = NextToken(AIndex, 1);
    bool inCall = IsFunction(PPeek());
    if (inCall && (next == xttComma || next == xttRPar) &&
        (FPrevToken == xttComma || FPrevToken == xttFuncName)) {
        // Setting FAttrCount just before the allocation places these blanks in the slot of the
        // missing argument.
        FAttrCount = count;
        int32_t h = AllocPtgs(1, xptgMissArg);
        if (h >= 0) Append(h);
        return;
    }
    // A negative value means that the blanks go forward to the next token; otherwise it is the
    // rank down to which operators are finished before the blanks are written.
    int32_t prec = -1;
    if (next == xttNone || next == xttRPar || next == xttSemicolon || next == xttConstArrayEnd ||
        next == xttRSqBracket)
        prec = 0;
    else if (next == xttComma)
        prec = 6;
    else if (next == xttOpPercent || next == xttOpRange || next == xttColon ||
             (IsBinaryCompareToken(next) && next != xttOpUMinus && next != xttOpUPlus))
        prec = OperatorPrecedence(next == xttColon || next == xttOpRange ? std::uint8_t{xptgRange}
                                                                         : rtl::OperatorPtg(next));
    // With no output yet there is no operand for the blanks to follow, so they go forward even
    // when an operator comes next.
    if (prec < 0 || FPostfix.empty()) {
        FAttrCount = count;
        return;
    }
    // Flushes what the coming operator would pop anyway, so that the blanks end up behind the
    // whole operand. In "1*2 +3" the "*" is written first, giving 1 2 * xptgWSAfter 3 +.
    PopFor(prec);
    std::uint16_t pending = FAttrCount;
    FAttrCount = 0;
    int32_t h = AllocPtgs(2, xptgWSAfter);
    if (h < 0) return;
    P(h)[1] = static_cast<std::uint8_t>(count);
    Append(h);
    FAttrCount = pending;
}

void TXLSFormulaEncoder::DoComma() {
    std::uint8_t top = PPeek();
    int32_t th = PPeekPtgs();
    // Calls with a variable count keep it in byte 1 of their own token, where it starts at 0 or 1
    // in DoFunction and rises by one per comma. The limit is tested before the increment, so a
    // refused call does not pass XLS_MAX_ARGS.
    if (top == xptgFuncVar || top == xptgUserFunc) {
        std::uint8_t& n = P(th)[1];
        if (n >= XLS_MAX_ARGS) {
            Error(4021, top == xptgUserFunc ? PtgString(P(th))
                                            : G_XLSExcelFuncNames().FindName(ReadU16(P(th) + 2)));
            return;
        }
        ++n;
    } else if (top == xptgFunc) {
        // A fixed-count call written with more arguments than it takes would leave operands
        // nobody reads: refused.
        int32_t id = ReadU16(P(th) + 1);
        // The token of a fixed-count call has no room for a count, so it is kept in FPArgs,
        // parallel to FPStack.
        if (++FPArgs.back() > G_XLSExcelFuncNames().ArgCount(id)) {
            Error(4021, G_XLSExcelFuncNames().FindName(id));
            return;
        }
    } else if (top == xptgArray) {
        auto a = ReadPtg<TXLSPtgsArray>(P(th));
        ++a.Cols;
        WritePtg(P(th), a);
    }
    AddOperator(kComma);
    // A comma directly after the name or after another comma leaves an argument empty, and a
    // placeholder keeps the operands equal to the count: F(1,,2) gives 1, xptgMissArg, 2 and a
    // count of 3. It is added after the separator has flushed the operators of the argument before
    // it.
    if ((IsFunction(top) || top == xptgArray) &&
        (FPrevToken == xttComma || FPrevToken == xttFuncName)) {
        int32_t h = AllocPtgs(1, xptgMissArg);
        if (h >= 0) Append(h);
    }
}

void TXLSFormulaEncoder::DoSemicolon(int32_t AIndex) {
    (void)AIndex;
    std::uint8_t top = PPeek();
    if (top == xptgArray) {
        int32_t th = PPeekPtgs();
        auto a = ReadPtg<TXLSPtgsArray>(P(th));
        // Cols holds the running number of cells over all rows until the closing brace. In
        // {1,2;3,4} it goes 1, 2, 3, 4 while Rows goes from 1 to 2.
        ++a.Cols;
        ++a.Rows;
        WritePtg(P(th), a);
        // The separator flushes the operators of the finished cell and is itself dropped later, as
        // inside a call.
        AddOperator(kComma);
    } else {
        Error(4006, "\";\" outside an array constant");
    }
}

void TXLSFormulaEncoder::DoRPar(int32_t AIndex) {
    std::uint8_t top = PPeek();
    int32_t th = PPeekPtgs();
    // A trailing comma leaves the last argument empty. F(,) starts at a count of 1 and the comma
    // makes it 2; one placeholder comes from DoComma and the other from here.
    if (IsFunction(top) && FPrevToken == xttComma) {
        int32_t h = AllocPtgs(1, xptgMissArg);
        if (h >= 0) Append(h);
    }
    if (top == xptgFunc) {
        // The arguments of a fixed-count call: none when ")" follows the name at once.
        int32_t id = ReadU16(P(th) + 1);
        // FPArgs starts at 1, so a call without arguments is recognised by its name being the
        // previous token.
        int32_t given = FPrevToken == xttFuncName ? 0 : FPArgs.back();
        int32_t want = G_XLSExcelFuncNames().ArgCount(id);
        if (given != want) {
            Error(given > want ? 4021 : 4020, G_XLSExcelFuncNames().FindName(id));
            return;
        }
    }
    // Stretches the recorded text span of the call to its closing bracket. The handle was read
    // before AddOperator takes the level off FPStack.
    if (FDebugItems && th > 0) FDebugItems->UpdatePos(th, FTokens->Items(AIndex).Pos.P2);
    AddOperator(kRPar);
    --FDepth;
}

void TXLSFormulaEncoder::DoArrayEnd(int32_t AIndex) {
    if (PPeek() == xptgArray) {
        int32_t th = PPeekPtgs();
        auto a = ReadPtg<TXLSPtgsArray>(P(th));
        // The zero test protects the division should the row counter wrap. {1,2,3,4;5,6,7,8} has 8
        // cells in 2 rows and becomes 4 columns, while {1,2;3} has 3 cells in 2 rows and is
        // refused with 4022.
        if (a.Rows == 0 || a.Cols % a.Rows != 0) {
            Error(4022);
            return;
        }
        a.Cols = static_cast<std::uint16_t>(a.Cols / a.Rows);
        WritePtg(P(th), a);
        if (FDebugItems && FDebugItems->TempPosStack().Count() > 0) {
            // Matches the start position pushed when the brace opened; the entry covers the
            // constant from brace to brace.
            int32_t p1 = FDebugItems->TempPosStack().Pop();
            FDebugItems->Add(th, p1, FTokens->Items(AIndex).Pos.P1);
        }
    }
    AddOperator(kRPar);
}

void TXLSFormulaEncoder::DoOperator(std::uint8_t AId, int32_t AIndex) {
    int32_t h = AllocPtgs(1, AId);
    if (h < 0) return;
    Debug(h, AIndex);
    AddOperator(h);
}

// Whole numbers within the tested range take 5 bytes, others 9. The range is checked before the
// cast because converting a double that does not fit into int32_t is undefined. Thus 3 is stored
// as an integer, 2.5 and 2147483648 as doubles.
void TXLSFormulaEncoder::DoNumber(const TXLSToken& AToken) {
    double v = AToken.vFloat;
    int32_t h;
    if (std::floor(v) == v && v >= -2147483646.0 && v <= 2147483647.0) {
        if ((h = AllocPtgs(5, xptgInt)) < 0) return;
        WritePtg(P(h), TXLSPtgsInt{xptgInt, static_cast<int32_t>(v)});
    } else {
        if ((h = AllocPtgs(9, xptgNum)) < 0) return;
        WritePtg(P(h), TXLSPtgsNum{xptgNum, v});
    }
    Append(h);
}

// A defined name not in the workbook is refused with a warning (the caller keeps the text),
// never turned into #NAME?, which a save would write in place of the name.
bool TXLSFormulaEncoder::DoName(int32_t AIndex) {
    std::string_view name = FTokens->AsString(AIndex);
    int32_t id = FManager->Workbook().DefinedNames().FindId(name, FSheetId);
    // The token stores the id in 16 bits, and 0xFFFF itself is excluded.
    if (id < 0 || id >= 0xFFFF) {
        // A warning does not go through Error, so the failure has to be marked by hand.
        FFailed = true;
        FManager->Errors()->Warning(std::string(name), 4019);
        return false;
    }
    int32_t h = AllocPtgs(3, xptgName);
    if (h < 0) return false;
    WritePtg(P(h), TXLSPtgsName{xptgName, static_cast<std::uint16_t>(id)});
    Append(h);
    return true;
}

// The name token stands for its opening bracket as well: the call is pushed at once as an opening
// token and the following tokens are its arguments.
bool TXLSFormulaEncoder::DoFunction(int32_t AIndex) {
    if (++FDepth > XLS_MAX_NESTING) {
        Error(4006, "nesting deeper than " + std::to_string(XLS_MAX_NESTING));
        return false;
    }
    std::string_view name = FTokens->AsString(AIndex);
    std::string_view bare = name;
    // The prefix is removed for the lookup only; a name that is not found is stored as a user
    // function in its full spelling.
    if (bare.starts_with(XLS_FUNC_PREFIX)) bare.remove_prefix(XLS_FUNC_PREFIX.size());
    int32_t id = G_XLSExcelFuncNames().FindId(bare);
    // Without a ")" right behind the name there is at least one argument, possibly an empty one,
    // and DoComma adds the rest.
    auto argc = static_cast<std::uint8_t>(NextToken(AIndex, 1) == xttRPar ? 0 : 1);
    int32_t h;
    if (id >= 0 && G_XLSExcelFuncNames().FixedArgs(id)) {
        if ((h = AllocPtgs(3, xptgFunc)) < 0) return false;
        WritePtg(P(h), TXLSPtgsFunc{xptgFunc, static_cast<std::uint16_t>(id)});
    } else if (id >= 0) {
        if ((h = AllocPtgs(4, xptgFuncVar)) < 0) return false;
        WritePtg(P(h), TXLSPtgsFuncVar{xptgFuncVar, argc, static_cast<std::uint16_t>(id)});
    } else {
        std::size_t n = rtl::Utf16Length(name);
        if ((h = AllocPtgs(static_cast<int32_t>(4 + 2 * n), xptgUserFunc)) < 0) return false;
        P(h)[1] = argc;
        SetString(h, name);
    }
    Debug(h, AIndex);
    AddOperator(h);
    return true;
}

// ---- References --------------------------------------------------------------------------------

bool TXLSFormulaEncoder::GetSheetIndex(std::string_view AName, int32_t& ASheet) {
    // The reference tokens keep a sheet index in one byte, hence the limit of 255. Both failures
    // report 4016; SheetPastLimit separates a sheet that exists but cannot be encoded from an
    // unknown one.
    ASheet = FManager->Worksheets().Find(AName);
    if (ASheet < 0) {
        Error(4016, std::string(AName));
    } else if (ASheet > 0xFF) {
        SheetPastLimit = true;
        Error(4016, std::string(AName) + " (sheet index above 255)");
    }
    return !FFailed;
}

// The upper limit leaves room for the error reference in AddCellRef, which stores the book index
// plus one from bit 48 upward: 0x7FFE becomes 0x7FFF and bit 63 is not touched.
bool TXLSFormulaEncoder::GetExtBook(std::string_view AName, int32_t& ABook) {
    ABook = FManager->XLinks().FindBook(AName);
    if (ABook < 0 || ABook > 0x7FFE) Error(4012);
    return !FFailed;
}

// ABook must come from a successful GetExtBook, because it is used directly as an index.
bool TXLSFormulaEncoder::GetExtSheet(int32_t ABook, std::string_view AName, int32_t& ASheet) {
    ASheet = FManager->XLinks().GetItems(ABook)->ExternalBook.FindSheetName(AName);
    if (ASheet < 0) {
        Error(4016, std::string(AName));
    } else if (ASheet > 0xFF) {
        SheetPastLimit = true;
        Error(4016, std::string(AName) + " (sheet index above 255)");
    }
    return !FFailed;
}

// A lookup that reports nothing, since a miss just means that the colon separates two sheets. A
// null ABook selects the workbook's own sheets.
bool TXLSFormulaEncoder::SheetNamed(const std::string_view* ABook, std::string_view AName) const {
    if (!ABook) return FManager->Worksheets().Find(AName) >= 0;
    const int32_t b = FManager->XLinks().FindBook(*ABook);
    return b >= 0 && b <= 0x7FFE &&
           FManager->XLinks().GetItems(b)->ExternalBook.FindSheetName(AName) >= 0;
}

// Reads an optional book, an optional sheet or sheet range, and then a cell, an area, whole
// columns or rows, an error or a name. The prefix kind and the shape of the cell part together
// choose the token id. On success AIndex stands on the last token used.
bool TXLSFormulaEncoder::AddCellRef(int32_t& AIndex) {
    const TXLSTokenList& T = *FTokens;
    auto kind = [&](int32_t k) { return k < T.Count() ? T.Items(k).TokenType : xttNone; };
    int32_t j = AIndex;
    TTokenSequence prefix = tsNone;
    std::string_view book, sh1, sh2;
    // sh1 may become a view of this string, so it has to live, unchanged, until the sheet has been
    // looked up.
    std::string whole; // "x:y" when a sheet of that very name exists
    if (kind(j) == xttWorkbookName) {
        book = T.AsString(j++);
        prefix = tsXS;
    }
    if (kind(j) == xttSheetName) {
        sh1 = T.AsString(j);
        if (kind(j + 1) == xttColon && kind(j + 2) == xttSheetName) {
            sh2 = T.AsString(j + 2);
            whole = std::string(sh1) + ":" + std::string(sh2);
            if (SheetNamed(prefix == tsXS ? &book : nullptr, whole)) {
                // A sheet read from a file may carry a colon in its name: that sheet, not a range.
                sh1 = whole;
                sh2 = {};
                prefix = prefix == tsXS ? tsXS : tsS;
            } else {
                prefix = prefix == tsXS ? tsXSS : tsSS;
            }
            // Skips the sheet, the colon, the second sheet and the "!" behind them; the single
            // sheet below skips two.
            j += 4;
        } else {
            prefix = prefix == tsXS ? tsXS : tsS;
            j += 2;
        }
    }
    // The cell part.
    auto col = [&](int32_t k) {
        return static_cast<std::uint16_t>(T.AsInteger(k) |
                                          (kind(k) == xttAbsCol ? XLS_COL_ABS : 0));
    };
    // The index is made unsigned before it is widened, so that no sign bits spread into the upper
    // half next to the flag.
    auto row = [&](int32_t k) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(T.AsInteger(k)) |
                                          (kind(k) == xttAbsRow ? XLS_ROW_ABS : 0));
    };
    TXLSTokenType t = kind(j);
    TTokenSequence part;
    int32_t last = j;
    TXLSPtgsArea a{xptgArea, 0, 0, 0, 0};
    std::uint8_t err = 0;
    if (t >= xttConstErrNull && t <= xttConstErrGettingData && prefix != tsNone) {
        part = tsError;
        err = static_cast<std::uint8_t>(t - xttConstErrNull + 1);
    } else if (IsColKind(t) && kind(j + 1) == xttColon && IsColKind(kind(j + 2))) {
        part = tsCC;
        a = {xptgArea, 0, 0xFFFFF, col(j), col(j + 2)};
        last = j + 2;
    } else if (IsColKind(t) && IsRowKind(kind(j + 1))) {
        a = {xptgArea, row(j + 1), row(j + 1), col(j), col(j)};
        // Both a column and a row must follow the colon. Otherwise, as in A1:INDEX(...), the
        // reference ends at the first cell and the colon is later read as the range operator.
        if (kind(j + 2) == xttColon && IsColKind(kind(j + 3)) && IsRowKind(kind(j + 4))) {
            part = tsCRCR;
            a.Row2 = row(j + 4);
            a.Col2 = col(j + 3);
            last = j + 4;
        } else {
            part = tsCR;
            last = j + 1;
        }
    } else if (IsRowKind(t) && kind(j + 1) == xttColon && IsRowKind(kind(j + 2))) {
        part = tsRR;
        a = {xptgArea, row(j), row(j + 2), 0, 0x3FFF};
        last = j + 2;
    } else if (t == xttName && prefix != tsNone) {
        // Leaves the index on the name, so that ParseToken continues behind it.
        AIndex = j;
        int32_t sheet = -1;
        if (prefix == tsS && !GetSheetIndex(sh1, sheet)) return false;
        if (prefix == tsXS && !GetExtBook(book, sheet)) return false;
        return SaveName(j, prefix, sheet);
    } else {
        Error(4010, "at " + std::to_string(T.Items(AIndex).Pos.P1));
        return false;
    }
    // The prefix.
    int32_t s1 = 0, s2 = 0, xb = -1;
    if (prefix == tsXS || prefix == tsXSS) {
        // The book is resolved first because the sheets are searched in it.
        if (!GetExtBook(book, xb) || !GetExtSheet(xb, sh1, s1)) return false;
        if (prefix == tsXSS && !GetExtSheet(xb, sh2, s2)) return false;
    } else if (prefix == tsS || prefix == tsSS) {
        if (!GetSheetIndex(sh1, s1)) return false;
        if (prefix == tsSS && !GetSheetIndex(sh2, s2)) return false;
    }
    bool single = part == tsCR;
    TXLSPtgsRef r{xptgRef, a.Row1, a.Col1};
    auto u8 = [](int32_t v) { return static_cast<std::uint8_t>(v); };
    auto xbook = static_cast<std::uint16_t>(xb);
    std::uint8_t buf[32];
    int32_t size;
    if (part == tsError) {
        bool range = prefix == tsSS || prefix == tsXSS;
        // Packs the prefix of an error reference into the row field: the first sheet from bit 32,
        // the last from bit 40, the book index plus one from bit 48. For one sheet both sheet
        // fields are the same: index 2 gives 2 << 40 and 2 << 32.
        std::uint64_t hi = XLS_ERRREF_HAS_SHEET | (static_cast<std::uint64_t>(xb + 1) << 48) |
                           (static_cast<std::uint64_t>(range ? s2 : s1) << 40) |
                           (static_cast<std::uint64_t>(s1) << 32);
        TXLSPtgsRef e{static_cast<std::uint8_t>(range ? xptgRef3dError : xptgRef1dError), hi, 0};
        std::memcpy(buf, &e, sizeof e);
        buf[11] = err;
        buf[12] = err;
        size = range ? 13 : 12;
    } else if (prefix == tsNone) {
        // Sizes are the packed layout: 11 bytes for a cell (1 id, 8 row, 2 column) and 21 for an
        // area. One sheet adds 1 byte, a sheet range 2, and an external book 2 more, up to 15 and
        // 25. A change to one of these structs must be matched here.
        if (single)
            WritePtg(buf, r), size = 11;
        else
            WritePtg(buf, a), size = 21;
    } else if (prefix == tsS) {
        if (single)
            r.Id = xptgRef1d, WritePtg(buf, TXLSPtgsRef1d{r, u8(s1)}), size = 12;
        else
            a.Id = xptgArea1d, WritePtg(buf, TXLSPtgsArea1d{a, u8(s1)}), size = 22;
    } else if (prefix == tsSS) {
        if (single)
            r.Id = xptgRef3d, WritePtg(buf, TXLSPtgsRef3d{r, u8(s1), u8(s2)}), size = 13;
        else
            a.Id = xptgArea3d, WritePtg(buf, TXLSPtgsArea3d{a, u8(s1), u8(s2)}), size = 23;
    } else if (prefix == tsXS) {
        if (single)
            r.Id = xptgXRef1d, WritePtg(buf, TXLSPtgsXRef1d{r, xbook, u8(s1)}), size = 14;
        else
            a.Id = xptgXArea1d, WritePtg(buf, TXLSPtgsXArea1d{a, xbook, u8(s1)}), size = 24;
    } else {
        if (single)
            r.Id = xptgXRef3d, WritePtg(buf, TXLSPtgsXRef3d{r, xbook, u8(s1), u8(s2)}), size = 15;
        else
            a.Id = xptgXArea3d, WritePtg(buf, TXLSPtgsXArea3d{a, xbook, u8(s1), u8(s2)}), size = 25;
    }
    int32_t h = AllocPtgs(size, buf[0]);
    if (h < 0) return false;
    std::memcpy(P(h), buf, size);
    // The span runs from the first prefix token to the last cell token, so the whole reference is
    // one entry.
    if (FDebugItems) FDebugItems->Add(h, T.Items(AIndex).Pos.P1, T.Items(last).Pos.P2);
    Append(h);
    AIndex = last;
    return true;
}

// Resolves a name written behind a sheet or book prefix. With tsS, ASheet is the sheet whose names
// are searched; a prefix that spans several sheets is refused.
bool TXLSFormulaEncoder::SaveName(int32_t AIndex, TTokenSequence APrefix, int32_t ASheet) {
    std::string_view name = FTokens->AsString(AIndex);
    TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
    int32_t id = -1;
    if (APrefix == tsS)
        id = names.FindIdInSheet(name, ASheet);
    else if (APrefix == tsXS)
        id = names.FindId(name, -1);
    else {
        Error(4019, std::string(name) + " after a sheet range");
        return false;
    }
    if (id < 0 || id >= 0xFFFF) {
        FFailed = true;
        FManager->Errors()->Warning(std::string(name), 4019);
        return false;
    }
    int32_t h = AllocPtgs(3, xptgName);
    if (h < 0) return false;
    WritePtg(P(h), TXLSPtgsName{xptgName, static_cast<std::uint16_t>(id)});
    Append(h);
    return true;
}

// ---- Checks and output -------------------------------------------------------------------------

// Every operator and call must find its operands, and one value must remain: a token array that
// would underflow the evaluator's stack is refused here. The reference operators (":", the
// intersection, the union) refuse a plain value as operand (1:2.3 is no range).
bool TXLSFormulaEncoder::CheckOperands() {
    // Replays the output as the evaluator would, keeping one flag per operand instead of its
    // value. For 1+2 the stack grows to two entries, the "+" removes both and pushes one, and that
    // single entry is the result.
    std::vector<bool> value; // per pending operand: a plain value, never a reference
    value.reserve(FPostfix.size());
    for (int32_t h : FPostfix) {
        const std::uint8_t* p = P(h);
        std::uint8_t id = p[0];
        int32_t pops = 0;
        bool isValue = false;
        switch (id) {
        case xptgWS:
        case xptgWSAfter:
            // Blanks neither take nor leave an operand.
            continue;
        case xptgUPlus:
        case xptgUMinus:
        case xptgPercent:
            pops = 1;
            isValue = true;
            break;
        case xptgParen:
            pops = 1;
            // A bracket passes on the kind of what it encloses, so (1) is still refused beside a
            // reference operator. The emptiness test is needed because the check for too few
            // operands comes later.
            isValue = !value.empty() && value.back();
            break;
        case xptgArray: {
            auto a = ReadPtg<TXLSPtgsArray>(p);
            pops = static_cast<int32_t>(a.Cols * a.Rows);
            isValue = true;
            break;
        }
        case xptgFunc:
            // A function result is not marked as a plain value, so a call may stand beside a
            // reference operator.
            pops = G_XLSExcelFuncNames().ArgCount(ReadU16(p + 1));
            break;
        case xptgFuncVar:
        case xptgUserFunc:
            pops = p[1];
            break;
        case xptgTable:
            pops = p[5] & ~XLS_TABLE_IMPLICIT;
            break;
        case xptgErr:
        case xptgBool:
        case xptgNum:
        case xptgInt:
        case xptgStr:
        case xptgMissArg:
            isValue = true;
            break;
        default:
            if (id >= xptgAdd && id <= xptgRange) {
                pops = 2;
                isValue = id < xptgISect;
            }
        }
        // Must come before the flags are read and the vector is shrunk: for "1+" one operand is
        // pending where two are needed, and both steps would reach below the start.
        if (static_cast<int32_t>(value.size()) < pops) {
            Error(4015);
            return false;
        }
        if (id >= xptgISect && id <= xptgRange &&
            (value[value.size() - 1] || value[value.size() - 2])) {
            Error(4018);
            return false;
        }
        value.resize(value.size() - pops);
        value.push_back(isValue);
    }
    if (value.size() != 1) {
        Error(value.empty() ? 4015 : 4006, value.empty() ? "" : "operands without an operator");
        return false;
    }
    return true;
}

// Writes the tokens in output order, which differs from their order in the buffer: 1+2 is built as
// 1, +, 2 and copied as 1, 2, +.
void TXLSFormulaEncoder::CopyBuffer(TXLSPtgBytes& APtgs) {
    APtgs.clear();
    APtgs.reserve(255);
    for (std::size_t k = 0; k < FPostfix.size(); ++k) {
        int32_t h = FPostfix[k];
        // The length is worked out from the token's own bytes, bounded by the used part of the
        // buffer.
        int32_t size = PtgSize(P(h), static_cast<std::size_t>(FBufPtr - h));
        if (size < 0) throw EXLSError("Unknown ptgs \"" + rtl::IntToHex(Id(h), 2) + "\"");
        std::uint16_t attr, count;
        std::memcpy(&attr, P(h) - 4, 2);
        std::memcpy(&count, P(h) - 2, 2);
        // Blanks waiting in the slot become a two-byte token of their own directly in front of the
        // token they belong to.
        if (attr == xptgWS && count > 0) {
            APtgs.push_back(xptgWS);
            APtgs.push_back(static_cast<std::uint8_t>(std::min<int>(count, 255)));
        }
        // Replaces the working handle by the final offset. It is done after the blanks are
        // written, so the entry points at the token itself.
        if (FDebugItems)
            FDebugItems->UpdateOffs(h, static_cast<int32_t>(APtgs.size()), static_cast<int32_t>(k));
        APtgs.insert(APtgs.end(), P(h), P(h) + size);
    }
    APtgs.shrink_to_fit();
}

// Recognises a formula that consists of exactly one cell or area on one sheet. The exact size
// excludes anything more, even blanks in front, which would add two bytes. AArea is written only
// on a match; its rows are the low 32 bits of the stored ones, and its columns still carry
// XLS_COL_ABS where it was set.
TXc12SimpleNameType IsSimpleName(TXc12Manager* AManager, const std::uint8_t* APtgs,
                                 int32_t APtgsSize, TXLS3dCellArea& AArea) {
    (void)AManager;
    if (APtgsSize == 22 && APtgs[0] == xptgArea1d) {
        auto a = ReadPtg<TXLSPtgsArea1d>(APtgs);
        AArea = {a.Sheet, static_cast<int32_t>(static_cast<std::uint32_t>(a.Area.Row1)),
                 static_cast<int32_t>(static_cast<std::uint32_t>(a.Area.Row2)), a.Area.Col1,
                 a.Area.Col2};
        return xsntArea;
    }
    if (APtgsSize == 12 && APtgs[0] == xptgRef1d) {
        auto r = ReadPtg<TXLSPtgsRef1d>(APtgs);
        auto row = static_cast<int32_t>(static_cast<std::uint32_t>(r.Ref.Row));
        AArea = {r.Sheet, row, row, r.Ref.Col, r.Ref.Col};
        return xsntRef;
    }
    return xsntNone;
}

} // namespace xls
