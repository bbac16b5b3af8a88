// The formula encoder: a tokenizer's list into a postfix token array by the shunting-yard
// method, resolving sheets, external books, defined names, tables and functions on the way.
#pragma once

#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/formula/XLSTokenizer5.h"
#include "spreadsheet/model/Xc12Utils5.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12Tables;
class TFmlaDebugItems;

// The shapes of a reference: its prefix and its cell part.
enum TTokenSequence : std::uint8_t {
    tsNone,
    tsXS,
    tsXSS,
    tsS,
    tsSS,
    tsCC,
    tsRR,
    tsCR,
    tsCRCR,
    tsError
};

// Sheet-qualified error parts (Sheet1!#REF!) keep their prefix in the unused high half of the
// Row field of the error token: bit 63 set, bits 48-62 external book + 1 (0: this workbook),
// bits 40-47 the last sheet, bits 32-39 the first sheet.
constexpr std::uint64_t XLS_ERRREF_HAS_SHEET = 0x8000000000000000ull;

class TXLSFormulaEncoder {
public:
    explicit TXLSFormulaEncoder(TXc12Manager* AManager);

    // Encodes the list into APtgs and returns its size in bytes. 0 (APtgs untouched) when an
    // error was reported: the error manager raises unless an event or a list takes it.
    int32_t Encode(const TXLSTokenList& ATokens, TXLSPtgBytes& APtgs, int32_t ASheetId,
                   int32_t ACol, int32_t ARow, TFmlaDebugItems* ADebug = nullptr);

    // Debugging texts of the output list and of the operator stack.
    std::string Dump() const;
    std::string DumpStack() const;

    TXc12Tables* CurrTables = nullptr; // tables of the formula's sheet; not owned
    // Set when a reference named a sheet past index 255, which a token's sheet field cannot
    // hold; the caller clears it.
    bool SheetPastLimit = false;

private:
    // Tokens are offsets of their id byte in the working buffer; the two markers are negative.
    static constexpr int32_t kRPar = -1, kComma = -2;

    bool InfixToPostfix();
    bool ParseToken(int32_t& AIndex);
    void DoWhitespace(int32_t AIndex, int32_t ACount);
    void DoComma();
    void DoSemicolon(int32_t AIndex);
    void DoRPar(int32_t AIndex);
    void DoArrayEnd(int32_t AIndex);
    void DoOperator(std::uint8_t AId, int32_t AIndex);
    void DoNumber(const TXLSToken& AToken);
    bool DoName(int32_t AIndex);
    bool DoFunction(int32_t AIndex);
    bool AddCellRef(int32_t& AIndex);
    bool GetSheetIndex(std::string_view AName, int32_t& ASheet);
    bool GetExtBook(std::string_view AName, int32_t& ABook);
    bool GetExtSheet(int32_t ABook, std::string_view AName, int32_t& ASheet);
    // True when the workbook (or the external book ABook names) has a sheet named AName.
    bool SheetNamed(const std::string_view* ABook, std::string_view AName) const;
    bool SaveName(int32_t AIndex, TTokenSequence APrefix, int32_t ASheet);
    // Structured references.
    int32_t SaveTable(std::string_view AName);
    bool PrecheckTable(int32_t AIndex);
    bool AddTable(int32_t& AIndex);

    int32_t AllocPtgs(int32_t ASize, std::uint8_t AId);
    std::uint8_t* P(int32_t APtgs) { return FBuffer.data() + APtgs; }
    std::uint8_t Id(int32_t APtgs) const;
    void SetString(int32_t APtgs, std::string_view AText);
    void Push(int32_t APtgs);
    int32_t Pop();
    std::uint8_t PPeek() const;
    int32_t PPeekPtgs() const { return FPStack.empty() ? 0 : FPStack.back(); }
    // Pops what an operator of that precedence releases (all but opening tokens for 0).
    void PopFor(int32_t APrecedence);
    void AddOperator(int32_t APtgs);
    void AddPostfix(int32_t APtgs);
    std::uint8_t Last(int32_t AN) const;
    TXLSTokenType NextToken(int32_t AIndex, int32_t AN) const;
    int32_t Precedence(int32_t APtgs) const;
    void Append(int32_t APtgs) { FPostfix.push_back(APtgs); }
    bool CheckOperands();
    void CopyBuffer(TXLSPtgBytes& APtgs);
    void Error(int32_t ANumber, const std::string& AText = std::string());
    void Debug(int32_t APtgs, int32_t AIndex);
    std::string PtgText(int32_t APtgs) const;

    TXc12Manager* FManager; // not owned
    const TXLSTokenList* FTokens = nullptr;
    TXLSTokenType FPrevToken = xttNone;
    std::vector<std::uint8_t> FBuffer; // working buffer: 4-byte attribute slot + token, ...
    int32_t FBufPtr = 4;
    std::vector<int32_t> FStack, FPStack, FPostfix;
    std::vector<int32_t> FPArgs;    // arguments counted so far, one per open bracket
    std::uint16_t FAttrCount = 0;   // pending blanks for the next token built (0: none)
    TXc12Tables* FTables = nullptr; // the table list in use; may switch to another sheet's
    int32_t FTableIdx = -1, FTableSheet = 0xFFFF, FTableToken = -1; // the last table found
    int32_t FSheetId = -1, FCol = -1, FRow = -1;
    bool FDone = false;
    bool FFailed = false;
    int32_t FDepth = 0;
    TFmlaDebugItems* FDebugItems = nullptr;
};

// Whether a compiled definition is one sheet-qualified cell or area (filling AArea), for the
// defined names.
TXc12SimpleNameType IsSimpleName(TXc12Manager* AManager, const std::uint8_t* APtgs,
                                 int32_t APtgsSize, TXLS3dCellArea& AArea);

} // namespace xls
