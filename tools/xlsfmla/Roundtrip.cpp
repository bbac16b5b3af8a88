// xlsfmla roundtrip CTX...: every formula of each context file (tests/spreadsheet/formula/
// extract.py) compiled in place and decoded in the package form twice. One line per formula:
//   STATUS<TAB>FILE<TAB>ORIGIN<TAB>IN<TAB>OUT<TAB>SECOND<TAB>EXPECTED
// STATUS is ok, or E<number> / X<message> when it did not compile or decode; texts escaped as
// in the context files. A dependent of a shared formula is its master compiled at the master's
// cell, moved with AdjustCell; EXPECTED is then the reference tool's translation.
#include "tools/xlsfmla/Roundtrip.h"

#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace xlsfmla {

using namespace xls;

namespace {

std::string Esc(const std::string& S) {
    std::string s;
    for (char c : S) {
        if (c == '\\')
            s += "\\\\";
        else if (c == '\t')
            s += "\\t";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else
            s += c;
    }
    return s;
}

struct TResult {
    bool Ok;
    std::string Text; // the package text, or E<number> <message> / X<message>
};

// Compiles AText in place of the entry (at its master cell for a dependent, then moved to the
// entry's cell) and decodes it in the package form.
TResult Round(TFormulaBook& ABook, TXLSFormulaHandler& AHandler, const TFormulaEntry& E,
              const std::string& AText, bool ADependent) {
    ABook.Errors().ErrorList().clear();
    int32_t sheet = E.Sheet;
    bool onSheet = sheet >= 0 && sheet < ABook.Manager().Worksheets().Count();
    AHandler.SetTables(onSheet ? &ABook.Manager().Worksheets()[sheet].Tables() : nullptr);
    TXLSPtgBytes p;
    try {
        int32_t c = ADependent ? E.MasterCol : E.Col, r = ADependent ? E.MasterRow : E.Row;
        int32_t n = AHandler.EncodeFormula(AText, p, sheet, c, r, true);
        if (n == 0) {
            auto& l = ABook.Errors().ErrorList();
            return {false,
                    l.empty() ? "E0" : "E" + std::to_string(l.back().Number) + " " + l.back().Text};
        }
        if (ADependent)
            AHandler.AdjustCell(p.data(), n, E.Col - E.MasterCol, E.Row - E.MasterRow, false);
        return {true, AHandler.DecodeFormula(nullptr, sheet, p.data(), n, true)};
    } catch (const std::exception& e) {
        return {false, std::string("X") + e.what()};
    }
}

} // namespace

int RunRoundtrip(const std::vector<std::string>& AFiles) {
    for (const std::string& file : AFiles) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        TFormulaBook book;
        book.Errors().SaveToList = true;
        std::string err;
        std::string base = file.substr(file.find_last_of('/') + 1);
        if (!book.LoadContext(ss.str(), err)) {
            std::cout << "X\t" << base << "\t-\t\t" << Esc(err) << "\t\t\n";
            continue;
        }
        TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
        for (const TFormulaEntry& e : book.Formulas) {
            bool dep = e.Origin == "dep";
            TResult first = Round(book, handler, e, e.Text, dep);
            std::string second;
            if (first.Ok) second = Round(book, handler, e, first.Text, false).Text;
            std::string status = first.Ok ? "ok" : first.Text.substr(0, first.Text.find(' '));
            std::cout << status << "\t" << base << "\t" << e.Origin << "\t" << Esc(e.Text) << "\t"
                      << Esc(first.Text) << "\t" << Esc(second) << "\t" << Esc(e.Expected) << "\n";
        }
    }
    return 0;
}

} // namespace xlsfmla
