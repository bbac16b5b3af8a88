#pragma once
// Encoder of the graphic formula language: turns a token list into postfix byte code by
// operator-precedence parsing, binding names to values of other objects on the way.
#include "graphics/formula/QvGDITokenizer.h"
#include "graphics/model/QvGDIFormulaIntf.h"

#include <cstdint>
#include <vector>

class TQvGDIErrorManager;

class TXLSFormulaEncoder {
public:
    // Tokens of one formula take at most this many bytes of work space, 4 bytes of prefix each.
    static constexpr int32_t BufSize = 0xFFFF;

    explicit TXLSFormulaEncoder(const TQvGDIErrorManager* AErrors);

    // Encodes ATokens into APtgs and returns the size in bytes. The size is 0 (APtgs empty) when
    // the formula cannot be evaluated as written: a name that AObjNameProc does not bind, a cell
    // or table reference, an unreadable token, or a numbered error (4018 union of non-references,
    // 4021 more than 255 arguments, 4022 rows of unequal length). Throws QvGDIException "Out of
    // memory in Encode Formula" when the tokens do not fit the work space.
    int32_t Encode(const TXLSTokenList& ATokens, std::vector<uint8_t>& APtgs, int32_t ASheetId,
                   int32_t ACol, int32_t ARow, const TQvGDIObjectNameProc& AObjNameProc);

    bool StopOnError() const { return FStopOnError; }

private:
    struct TOpenItem {
        int32_t Token; // offset of the open item in the work buffer
        int32_t Args;  // arguments counted so far (calls), columns (arrays)
        int64_t Rows;  // rows (arrays)
    };
    // The closing item is not stored; -1 stands for it.
    static constexpr int32_t RParMarker = -1;

    uint8_t Code(int32_t AToken) const { return FBuffer[AToken]; }
    int32_t AllocPtgs(int32_t ASize, uint8_t ACode);
    void ParseToken(const TXLSToken& AToken, int AIndex);
    void AddOperator(int32_t AToken);
    void AddPostfix(int32_t AToken);
    void MoveTopToPostfix();
    void AddMissArg();
    void AddComma(bool ARowSeparator);
    void AddArrayEnd();
    void AddName(const TXLSToken& AToken);
    void AddFunction(const TXLSToken& AToken, int AIndex);
    void CloseCall(const TOpenItem& AItem);
    void Fail();
    bool InCallOrArray() const;
    void CopyBuffer(std::vector<uint8_t>& APtgs) const;
    int32_t TokenSize(int32_t AToken) const;

    const TQvGDIErrorManager* FErrors;
    const TXLSTokenList* FTokens = nullptr;
    const TQvGDIObjectNameProc* FObjNameProc = nullptr;
    std::vector<uint8_t> FBuffer;
    int32_t FBufPtr = 0;
    std::vector<int32_t> FStack;
    std::vector<TOpenItem> FPStack;
    std::vector<int32_t> FPostfix;
    uint16_t FPendingBlanks = 0;
    bool FHasPendingBlanks = false;
    TXLSTokenType FPrevToken = xttNone; // previous token other than blanks
    int32_t FSheetId = 0, FCol = 0, FRow = 0;
    bool FStopOnError = true;
    bool FDone = false;
    bool FFailed = false;
};
