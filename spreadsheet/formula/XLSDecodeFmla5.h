// The formula decoder: a postfix token array back into formula text (without "="), in the
// form shown to a user (the user's separators, external books by file name) or the form
// written to a package (invariant separators, shortest round-trip numbers, "_xlfn." prefixes,
// external books as [n]), which the tokenizer reads back to the same tokens.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

class TXc12Manager;
class TXc12Tables;
class TXLSCellMMU;

// The operand stack of the decoder; it grows as needed.
class TStringStack {
public:
    void Clear() { FStack.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FStack.size()); }
    void Push(std::string AValue) { FStack.push_back(std::move(AValue)); }
    std::string Pop();
    std::string& Peek();
    // Lower entry, AOperator, top entry.
    void Op(std::string_view AOperator);
    void UnaryLeft(std::string_view AOperator);
    void UnaryRight(std::string_view AOperator);
    void Surround(std::string_view ALeft, std::string_view ARight);
    // AName(arg1<sep>arg2...), the first argument deepest; AName() without arguments.
    void Func(std::string_view AName, int32_t AArgCount, std::string_view ASep);
    // {row;row} with the elements of a row joined by AColSep and the rows by ARowSep.
    void Array_(int32_t ACols, int32_t ARows, std::string_view AColSep, std::string_view ARowSep);

private:
    void Need(int32_t ACount) const;
    std::vector<std::string> FStack;
};

class TXLSFormulaDecoder {
public:
    explicit TXLSFormulaDecoder(TXc12Manager* AManager,
                                const rtl::TFormatSettings& AUser = rtl::TFormatSettings::User());

    // The text of APtgsSize bytes at APtgs; decoding stops before AStopPtgs when it is given.
    // Raises EXLSError on a token it cannot write.
    std::string Decode(TXLSCellMMU* ACells, int32_t ASheetIndex, const std::uint8_t* APtgs,
                       const std::uint8_t* AStopPtgs, int32_t APtgsSize, bool ASaveToFile);

    // A sheet name as written in a reference: bare when it is letters, digits and "_" that
    // cannot be read as anything else, else in apostrophes with inner ones doubled.
    static std::string CheckNameChars(std::string_view AName);

    void SetUserSettings(const rtl::TFormatSettings& AUser) { FUser = AUser; }

private:
    void Token(const std::uint8_t* P, const std::uint8_t* AEnd);
    void Reference(const std::uint8_t* P, const std::string& ABlanks);
    void TableToken(const std::uint8_t* P, const std::uint8_t* AEnd, const std::string& ABlanks);
    const TXc12Tables* TablesOf(int32_t ASheet) const;
    std::string SheetName(int32_t ASheet) const;
    std::string SheetRange(int32_t ASheet1, int32_t ASheet2) const;
    std::string ExtPrefix(int32_t ABook, const std::string& ASheets) const;
    std::string ChildFormula(const std::uint8_t* P);

    TXc12Manager* FManager; // not owned
    rtl::TFormatSettings FUser;
    TXLSCellMMU* FCells = nullptr;
    int32_t FSheetIndex = -1;
    bool FSaveToFile = false;
    int32_t FChildDepth = 0;
    std::uint8_t FPrevId = 0;
    bool FTableGone = false;    // an item of the pending structured reference names no column
    bool FTableThisRow = false; // the pending structured reference has a #This Row item
    std::string FTableBlanks;   // blanks read before the pending structured reference's items
    std::string FBlanks;        // pending blanks for the next token
    TStringStack FStack;
};

} // namespace xls
