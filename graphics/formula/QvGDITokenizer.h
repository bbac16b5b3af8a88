#pragma once
// Tokenizer of the graphic formula language: a recursive-descent scanner over the spreadsheet
// formula syntax (constants, operators, parentheses, calls, names, A1 references, sheet and
// workbook prefixes, table references) that turns a formula text into a TXLSTokenList.
#include "platform/rtl/FormulaTokens.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TQvGDIErrorManager;

// 1-based positions (UTF-16 code units) of the first and last character of a token.
struct TXLSTokenPos {
    uint16_t P1 = 0;
    uint16_t P2 = 0;
};

// The token kinds, shared with the spreadsheet engine.
using rtl::TXLSTokenType;
using rtl::TXLSTokenValType;
using enum rtl::TXLSTokenType;
using enum rtl::TXLSTokenValType;

// One token. The value field in use is given by ValueType: vInteger, vFloat, vChar (one UTF-16
// code unit) or vStr (UTF-8 text).
struct TXLSToken {
    TXLSTokenPos Pos;
    TXLSTokenType TokenType = xttNone;
    TXLSTokenValType ValueType = xtvtNone;
    int32_t vInteger = 0;
    double vFloat = 0;
    char16_t vChar = 0;
    std::string vStr;
};

// The tokens of one formula, in text order.
class TXLSTokenList {
public:
    void Add(TXLSTokenType AType, int APos);
    void Add(TXLSTokenType AType, TXLSTokenPos APos);
    void AddUnknown(char16_t c, int APos);
    void AddConstLogical(bool AValue, TXLSTokenPos APos);
    void AddConstNumber(double AValue, TXLSTokenPos APos);
    void AddConstString(const std::string& AText, TXLSTokenPos APos);
    void AddSpace(int32_t ACount, bool AIsWhitespace);
    void AddCol(int32_t ACol, bool AAbsolute, TXLSTokenPos APos);
    void AddRow(int32_t ARow, bool AAbsolute, TXLSTokenPos APos);
    void AddStringVal(const std::string& AText, TXLSTokenType AType, TXLSTokenPos APos);
    void AddTableEnd();

    int Count() const { return static_cast<int>(FItems.size()); }
    TXLSToken& GetItems(int AIndex) { return FItems.at(AIndex); }
    const TXLSToken& GetItems(int AIndex) const { return FItems.at(AIndex); }
    // The last token, or nullptr.
    TXLSToken* Last() { return FItems.empty() ? nullptr : &FItems.back(); }
    // Type of the last token that is not xttSpace; xttNone when there is none.
    TXLSTokenType LastTokenType() const;
    // Type of the first token after AIndex that is not xttSpace; xttNone when there is none.
    TXLSTokenType NextTokenType(int AIndex) const;
    // One readable line per token, for diagnosis.
    void Dump(std::vector<std::string>& AList) const;

private:
    TXLSToken& Push(TXLSTokenType AType, TXLSTokenPos APos, TXLSTokenValType AValType);

    std::vector<TXLSToken> FItems;
};

// Reads one formula. Create, SetFormula, Parse; the list returned belongs to the caller.
// Problems are reported as numbered errors ("Error %d: %s") through the error manager (which may
// be absent) and reading goes on; only the first problem of a formula is reported, ErrorCount
// tells how many were met.
class TXLSTokenizer {
public:
    // Expressions nest at most this deep, whatever nests them (error 4009 beyond).
    static constexpr int MaxDepth = 256;
    // Longest quoted sheet prefix ("'[workbook path]sheet'") read, in UTF-16 units.
    static constexpr std::size_t MaxQuotedPrefix = 1024;

    explicit TXLSTokenizer(const TQvGDIErrorManager* AErrors);

    void SetFormula(std::string_view AText);
    const std::u16string& Formula() const { return FFormula; }
    bool StrictMode() const { return FStrictMode; }
    void SetStrictMode(bool AValue);

    // The tokens, or nullptr when the text is empty or holds only characters up to the space.
    std::unique_ptr<TXLSTokenList> Parse();
    int ErrorCount() const { return FErrorCount; }
    // Characters stepped over and looked ahead at by the last Parse: linear in the length of the
    // formula, whatever it holds (tests bound the work by it).
    std::size_t Steps() const { return FSteps; }

private:
    // Cursor (0-based index into FFormula).
    char16_t CurrChar() const { return FIndex < FFormula.size() ? FFormula[FIndex] : 0; }
    char16_t CharAt(std::size_t i) const { return i < FFormula.size() ? FFormula[i] : 0; }
    bool IsEOF() const { return FIndex >= FFormula.size(); }
    bool NextCharsIs(std::u16string_view s) const;
    void Eat(std::size_t n) {
        FIndex += n;
        FSteps += n;
    }
    int Pos() const { return static_cast<int>(FIndex) + 1; }
    TXLSTokenPos AnchorPos(std::size_t AAnchor) const;
    std::string AnchorLink(std::size_t AAnchor) const;

    void Error(int ACode, const std::string& AMessage = std::string());
    void DoToken();
    // One nesting level more; false (error 4009, reading stops) beyond MaxDepth.
    bool Enter();
    bool TryExpression();
    // One step of an expression: true when it read an infix operator, a list separator
    // (AComma set) or a blank, after which the expression goes on; else AOk says whether the
    // step read an operand.
    bool ExpressionStep(bool& AOk, bool& AComma);
    bool TryParentheses();
    bool TryPrefixOperator();
    bool TryInfixOperator();
    bool TryConstant();
    bool TryRowRange();
    bool TryNumber();
    bool TryString();
    bool TryArray();
    bool TryError();
    bool TryCellReference();
    bool TrySheetPrefix();
    bool TryQuotedSheetPrefix();
    bool TryPlainSheetPrefix(const std::string& AWorkbook, std::size_t AWorkbookAnchor);
    bool TryA1Reference();
    bool ReadColumn(bool& AAbs, int32_t& ACol);
    bool ReadRow(bool& AAbs, int32_t& ARow);
    bool TryName();
    bool TryTableRef();
    bool TryTableParts();
    bool TryTableCol();
    void PostCheck();

    const TQvGDIErrorManager* FErrors;
    std::u16string FFormula;
    std::size_t FIndex = 0;
    std::unique_ptr<TXLSTokenList> FTokenList;
    bool FStrictMode = true;
    char16_t FDecimalSep = u'.';
    char16_t FListSep = u',';
    int FDepth = 0;
    bool FAborted = false;
    int FErrorCount = 0;
    std::size_t FSteps = 0;
    // Start positions before this one have no plain sheet prefix: the scan for its "!" from
    // any of them stops where an earlier scan stopped without one.
    std::size_t FNoSheetBefore = 0;
    // [FNameRunFrom, FNameRunEnd): characters that may form a name, as last looked ahead at.
    std::size_t FNameRunFrom = 0, FNameRunEnd = 0;
};

// True for a text that may name a function: "_xlfn." stripped, then A-Z or a-z, then A-Z, a-z,
// 0-9, "_" or ".".
bool XLSIsFuncName(std::u16string_view AText);
