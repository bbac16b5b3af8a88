// The formula tokenizer: the text of one formula (without its "=") into a flat list of lexical
// tokens in text order, each with a kind, a value and its character positions. Recursive
// descent that checks the shape of operands, operators, references, constants and brackets and
// reports numbered syntax errors; precedence, names and functions are the encoder's.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/FormulaTokens.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXLSErrorManager;

// The token kinds, shared with the graphic engine. This tokenizer does not produce xttSpaceOp,
// xttLSqBracket and xttAphostrophe; xttWhitespace holds blanks that are layout only (value:
// their count), xttSpace blanks between items, after the final check only at the list's ends.
using rtl::TXLSTokenType;
using rtl::TXLSTokenValType;
using enum rtl::TXLSTokenType;
using enum rtl::TXLSTokenValType;

// 1-based UTF-16 positions of a token's first and last character; 0 for tokens without text.
struct TXLSTokenPos {
    std::uint16_t P1 = 0, P2 = 0;
};

// One token. String values live in the owning list's text pool (offset and length), so a
// token costs no allocation of its own.
struct TXLSToken {
    TXLSTokenPos Pos;
    TXLSTokenType TokenType = xttNone;
    TXLSTokenValType ValueType = xtvtNone;
    union {
        int32_t vInteger;
        double vFloat;
        char16_t vChar;
    };
    std::uint32_t StrOffs = 0, StrLen = 0;
    TXLSToken() : vFloat(0) {}
};

inline bool IsOperatorToken(TXLSTokenType t) {
    return t >= xttOpHat && t <= xttOpRange;
}
inline bool IsBinaryCompareToken(TXLSTokenType t) {
    return t >= xttOpHat && t <= xttOpGreaterEqual;
}

class TXLSTokenList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TXLSToken& Items(int32_t AIndex) { return FItems[AIndex]; }
    const TXLSToken& Items(int32_t AIndex) const { return FItems[AIndex]; }
    void Clear();

    TXLSToken& Add(TXLSTokenType AType, int32_t APos);
    TXLSToken& Add(TXLSTokenType AType, TXLSTokenPos APos);
    void AddUnknown(char16_t AChar, int32_t APos);
    void AddSpace(int32_t ACount, bool AIsWhitespace);
    void AddConstError(int32_t AError, TXLSTokenPos APos);
    void AddConstLogical(bool AValue, TXLSTokenPos APos);
    void AddConstNumber(double AValue, TXLSTokenPos APos);
    void AddStringVal(TXLSTokenType AType, std::string_view AValue, TXLSTokenPos APos);
    void AddCol(int32_t ACol, bool AAbsolute, TXLSTokenPos APos);
    void AddRow(int32_t ARow, bool AAbsolute, TXLSTokenPos APos);
    void AddR1C1Col(int32_t ACol, bool AAbsolute);
    void AddR1C1Row(int32_t ARow, bool AAbsolute);
    void AddTableEnd(int32_t APos);

    TXLSToken* Last() { return FItems.empty() ? nullptr : &FItems.back(); }
    // The kind of the last token that is not xttSpace; xttNone when there is none.
    TXLSTokenType LastTokenType() const;
    // The kind of the first token after AIndex that is not xttSpace; xttNone when none.
    TXLSTokenType NextTokenType(int32_t AIndex) const;

    int32_t AsInteger(int32_t AIndex) const { return FItems[AIndex].vInteger; }
    double AsFloat(int32_t AIndex) const { return FItems[AIndex].vFloat; }
    char16_t AsChar(int32_t AIndex) const { return FItems[AIndex].vChar; }
    std::string_view AsString(int32_t AIndex) const { return TokenAsString(FItems[AIndex]); }
    std::string_view TokenAsString(const TXLSToken& AToken) const {
        return std::string_view(FPool).substr(AToken.StrOffs, AToken.StrLen);
    }
    // Changes the value text of a string-valued token (the pool keeps the old text).
    void SetString(TXLSToken& AToken, std::string_view AValue);

    // Debugging text, one line per token.
    void Dump(std::vector<std::string>& AList) const;

private:
    std::vector<TXLSToken> FItems;
    std::string FPool; // the texts of string-valued tokens, UTF-8
};

class TXLSTokenizer {
public:
    explicit TXLSTokenizer(TXLSErrorManager* AErrors);

    void SetFormula(std::string_view AFormula);
    // Strict: "." and "," (file form); otherwise the separators of AUser.
    void SetStrictMode(bool AValue,
                       const rtl::TFormatSettings& AUser = rtl::TFormatSettings::User());
    bool StrictMode() const { return FStrictMode; }
    bool R1C1Mode = false;

    // The tokens of the formula, or false (AList empty) when it is empty or holds only blanks
    // and control characters. Syntax errors go to the error manager, which raises unless an
    // event or a list takes them; reading then goes on as the grammar allows.
    bool Parse(TXLSTokenList& AList);
    // Errors reported by the last Parse (also those an event or a list took).
    int32_t ErrorCount() const { return FErrorCount; }

private:
    // One production per grammar rule; each returns whether it matched and leaves FIndex where
    // it started when it did not (unless it reported an error).
    void Token();
    bool Expression();
    bool Item();
    bool Group();
    bool Constant();
    bool ErrorConst();
    bool LogicalConst();
    bool RowRange();
    bool Number();
    bool StringConst();
    bool ArrayConst();
    bool ArrayRow();
    bool ArrayElement();
    bool PrefixOp();
    bool InfixOp();
    bool CellReference();
    bool SheetPrefix();
    bool QuotedPrefix();
    bool UnquotedSheet(const std::string* ABook, int32_t AStart);
    bool A1Reference();
    bool R1C1Reference();
    bool R1C1Part(char16_t ALetter, bool ARow);
    bool Name();
    bool TableAfterName();
    bool BareTable();
    bool TableParts();
    bool TableColumn();
    int32_t ReadColumn(std::size_t& AIdx) const;
    int32_t ReadRow(std::size_t& AIdx) const;
    void SkipBlanks();
    void Error(int32_t ANumber, const std::string& AText = std::string());
    void FinalCheck();

    char16_t Ch(std::size_t AIdx) const { return AIdx < FText.size() ? FText[AIdx] : u'\0'; }
    char16_t Cur() const { return Ch(FIndex); }
    bool AtEnd() const { return FIndex >= FText.size(); }
    TXLSTokenPos Span(std::size_t AFrom, std::size_t ATo) const; // [AFrom, ATo) 0-based
    std::string Utf8(std::size_t AFrom, std::size_t ATo) const;

    TXLSErrorManager* FErrors; // not owned
    std::u16string FText;
    std::size_t FIndex = 0; // 0-based read position
    TXLSTokenList* FList = nullptr;
    bool FStrictMode = true;
    char16_t FDecimalSep = u'.', FListSep = u',';
    int32_t FDepth = 0; // open groups and table parts, bounded
    int32_t FErrorCount = 0;
};

} // namespace xls
