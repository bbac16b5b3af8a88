// Formula answers against the spreadsheet: oracle/answers.tsv holds LibreOffice Calc's answers
// (made by oracle/calc_answers.py from oracle/formulas.txt); the few rows where the language
// answers otherwise on purpose are listed below with the reason.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// Deliberate differences from Calc.
const std::map<std::string, std::string> kOurAnswers = {
    // Calc stops at 15 decimals; the language writes up to 127, no digit past the 15th
    // significant one taken from the binary value.
    {"FIXED(0.1,20)", "\"0.10000000000000000000\""},
    {"FIXED(2/3,17)", "\"0.66666666666666700\""},
    {"FIXED(1,127)", "\"1." + std::string(127, '0') + "\""},
    // Beyond 127 decimals either way is #VALUE! (Calc: its invalid-argument error).
    {"FIXED(1,128)", "#VALUE!"},
    {"FIXED(1.5,-400)", "#VALUE!"},
    {"FIXED(100000,-2^31)", "#VALUE!"},
    // Calc has no #NULL! literal of its own; ERROR.TYPE numbers it 1, as spreadsheets do.
    {"ERROR.TYPE(#NULL!)", "1"},
    // Calc gives up on a quotient this large; 10^17 = 7 * 14285714285714285 + 5 exactly.
    {"MOD(1E17,7)", "5"},
};

// The answer in the table's notation.
std::string Text(const TXLSFormulaValue& v) {
    switch (v.ValType) {
    case xfvtFloat:
        return rtl::FloatToStr(v.vFloat);
    case xfvtBoolean:
        return v.vBool ? "TRUE" : "FALSE";
    case xfvtString:
        return "\"" + v.vStr + "\"";
    case xfvtError:
        return Xc12CellErrorNames[v.vErr];
    default:
        return "?";
    }
}

std::string Answer(const std::string& AFormula) {
    TQvGDIErrorManager errors;
    std::string report;
    errors.SetOnError([&](const std::string& s) { report += s + "; "; });
    TQvGDIFormula f;
    f.FExpr = AFormula;
    try {
        if (!QvGDICompileFormula(&errors, f, [](const std::string&) { return nullptr; }))
            return "not compiled: " + report;
    } catch (const QvGDIException& e) { // too large to encode
        return std::string("not compiled: ") + e.what();
    }
    TXLSFormulaEvaluator evaluator(&errors);
    evaluator.Stack().SetFormatSettings(rtl::TFormatSettings::Invariant());
    return Text(evaluator.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz));
}

// Numbers agree to 12 significant digits (Calc's text has at most 15).
bool Same(const std::string& AOurs, const std::string& AExpected) {
    double a, b;
    if (rtl::TryStrToFloat(AOurs, a) && rtl::TryStrToFloat(AExpected, b))
        return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
    return AOurs == AExpected;
}

TEST(FormulaOracle, AnswersAsTheSpreadsheetDoes) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tests/graphics/formula/oracle/answers.tsv");
    ASSERT_TRUE(in) << "answers.tsv missing";
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string formula = line.substr(0, tab);
        auto ours = kOurAnswers.find(formula);
        const std::string expected =
            ours != kOurAnswers.end() ? ours->second : line.substr(tab + 1);
        const std::string got = Answer(formula);
        EXPECT_TRUE(Same(got, expected)) << formula << " gave " << got << ", expected " << expected;
        ++rows;
    }
    EXPECT_GE(rows, 40);
}

// Answers the issue list names outright (the rows where no spreadsheet is needed as the judge).
TEST(FormulaOracle, NumbersBoundsAndLiterals) {
    const std::string zeros399(399, '0');
    const struct {
        std::string Formula, Expected;
    } cases[] = {
        {"1e309", "#NUM!"},
        {"-1E400", "#NUM!"},
        {"1E-400", "0"},
        {zeros399 + "5", "5"},
        {"1." + zeros399, "1"},
        {"0." + zeros399 + "1", "0"},
        {"MOD(1E17,7)", "5"},
        {"MOD(-1E17,7)", "2"},
        {"CHAR(65)", "\"A\""},
        {"CHAR(229)", "\"\xC3\xA5\""},
        {"CHAR(65601)", "#VALUE!"},
        {"CHAR(0)", "#VALUE!"},
        {"LOG(10,0)", "#NUM!"},
        {"LOG(0)", "#NUM!"},
        {"LOG(10,1)", "#DIV/0!"},
        {"FIXED(1.5,-400)", "#VALUE!"},
        {"FIXED(1,-127)", "\"0\""},
        {"FIXED(123.456,-1)", "\"120\""},
        {"ISNA(#n/a)", "TRUE"},
        {"ERROR.TYPE(#GETTING_DATA)", "8"},
        {"#DIV/0!", "#DIV/0!"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(Answer(c.Formula), c.Expected))
            << c.Formula.substr(0, 40) << " gave " << Answer(c.Formula);
}

// Texts that are no formula are refused when compiled, never compiled into code that fails
// later; hostile lengths cost no stack.
TEST(FormulaOracle, RefusedAtCompileTime) {
    std::string commas = "SUM(" + std::string(70000, ',') + ")";
    std::string list = "SUM(1";
    for (int i = 0; i < 200; ++i)
        list += ", 1";
    for (const std::string& text : {std::string("1.2.3"), std::string("{1,2}"),
                                    std::string("SUM({1;2})"), std::string("1+{1}"), commas,
                                    "SUM(" + std::string(70000, '(') + "1"}) {
        const std::string got = Answer(text);
        EXPECT_EQ(got.rfind("not compiled", 0), 0u) << text.substr(0, 30) << " gave " << got;
    }
    EXPECT_EQ(Answer(list + ")"), "201"); // a list is read in a loop, not by recursion
}

} // namespace
