// A small workbook for the formula engine's tests: four sheets, names, a table and two
// external books; errors are collected, not raised, so a case can read the last number.
#pragma once

#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSTokenizer5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <gtest/gtest.h>

#include <string>

namespace xls::test {

class FormulaFixture : public ::testing::Test {
protected:
    explicit FormulaFixture(const rtl::TFormatSettings& AUser = rtl::TFormatSettings::Invariant())
        : Book(rtl::TFormatSettings::Invariant()), Handler(&Book.Manager(), AUser) {
        for (const char* s : {"Sheet1", "Sheet2", "My Sheet", "It's"})
            Book.AddSheet(s);
        Book.AddName("Rate", -1, "0.25");
        Book.AddName("Local", 1, "Sheet2!$A$1");
        // Rows 3..11 (zero-based 2..10): a header row, seven data rows, a totals row.
        Book.AddTable(0, "Table1", 1, 2, 3, 10, 1, 1, {"Price", "Tax", "It's"});
        Book.AddTable(1, "Other", 0, 0, 1, 5, 1, 0, {"A", "B"});
        Book.AddBook("Book.xlsx", {"Data", "Sheet 1"});
        Book.AddBook("Two.xlsx", {"Sheet1", "Sheet2", "Sheet3"});
        Book.Errors().SaveToList = true;
    }

    // The size, or 0 with the error number in LastError.
    int32_t Compile(const std::string& AText, TXLSPtgBytes& APtgs, int32_t ASheet = 0) {
        Book.Errors().Clear();
        Book.Errors().ErrorList().clear();
        Handler.SetTables(&Book.Manager().Worksheets()[ASheet].Tables());
        return Handler.EncodeFormula(AText, APtgs, ASheet, 2, 4, true);
    }
    // The number of the last error or warning reported.
    int32_t LastError() {
        auto& l = Book.Errors().ErrorList();
        return l.empty() ? 0 : l.back().Number;
    }

    // The package text of a compiled formula, or "E<number>" when it does not compile.
    std::string Package(const std::string& AText, int32_t ASheet = 0) {
        TXLSPtgBytes p;
        int32_t n = Compile(AText, p, ASheet);
        if (n == 0) return "E" + std::to_string(LastError());
        return Handler.DecodeFormula(nullptr, ASheet, p.data(), n, true);
    }
    std::string Display(const std::string& AText, bool AStrict = true) {
        TXLSPtgBytes p;
        Book.Errors().Clear();
        Book.Errors().ErrorList().clear();
        int32_t n = Handler.EncodeFormula(AText, p, 0, 0, 0, AStrict);
        if (n == 0) return "E" + std::to_string(LastError());
        return Handler.DecodeFormula(nullptr, 0, p.data(), n, false);
    }
    // The encoder's postfix dump.
    std::string Dump(const std::string& AText) {
        TXLSTokenizer tok(&Book.Errors());
        tok.SetFormula(AText);
        TXLSTokenList list;
        Book.Errors().Clear();
        Book.Errors().ErrorList().clear();
        tok.Parse(list);
        TXLSFormulaEncoder enc(&Book.Manager());
        TXLSPtgBytes p;
        if (enc.Encode(list, p, 0, 0, 0) == 0) return "E" + std::to_string(LastError());
        return enc.Dump();
    }

    xlsfmla::TFormulaBook Book;
    TXLSFormulaHandler Handler;
};

} // namespace xls::test
