// xlscalc [--locale NAME] CASES.tsv
// Evaluates each case of the file (see CalcCases.h) in a workbook built in memory and prints
// "ID<TAB>KIND<TAB>VALUE" per value: n, s, b or e as the workbook dump tools write them, x for a
// case that could not run; an array formula's cells on one line "ID<TAB>a<TAB>REF:VALUE;..."
// (texts quoted, "" for a quote). --locale reads numbers and formula text in that locale's form
// ("sv_SE.UTF-8"); without it the file form ("." and ",") is read.
// xlscalc --functions prints the name of every built-in function the engine computes, one a line.
#include "platform/rtl/FormatSettings.h"
#include "spreadsheet/formula/XLSFormulaTypes5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "tools/xlscalc/CalcCases.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    std::string file, locale;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--locale" && i + 1 < argc) {
            locale = argv[++i];
        } else if (a == "--functions") {
            for (const xls::TXc12FuncData& f : xls::Xc12Functions)
                if (xls::XLSFunctionImpl(f.Id)) std::cout << f.Name << "\n";
            return 0;
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        std::cerr << "usage: xlscalc [--locale NAME] CASES.tsv\n";
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "xlscalc: cannot read " << file << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<xlscalc::TCalcCase> cases;
    std::string error;
    if (!xlscalc::ParseCases(text.str(), cases, error)) {
        std::cerr << "xlscalc: " << file << ": " << error << "\n";
        return 1;
    }
    const rtl::TFormatSettings localeFormat =
        locale.empty() ? rtl::TFormatSettings::Invariant()
                       : rtl::TFormatSettings::FromLocale(locale.c_str());
    const rtl::TFormatSettings& format =
        locale.empty() ? rtl::TFormatSettings::Invariant() : localeFormat;
    for (const xlscalc::TCalcCase& c : cases)
        for (const std::string& line : xlscalc::ResultLines(xlscalc::RunCase(c, format)))
            std::cout << line << "\n";
    return 0;
}
