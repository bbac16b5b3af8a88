// The aggregate, criteria, lookup, order-statistics and database functions over small workbooks
// built in memory: the values the engine must give exactly, a table per family.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSEvaluate5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlscalc/CalcCases.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xls::test {

namespace {

// Each test hands a table of worksheet formulas to ExpectCases, which evaluates every row through
// Run and compares the reported values, as text, with the expected ones. The comparison is exact,
// so a number that differs only in its last digit fails, and so does the right message under the
// wrong kind. A row carries its own cell contents and nothing is kept from one row to the next, so
// rows can be added, removed or moved freely.
struct TCase {
    // Written without the leading equals sign, which only the failure message puts in front.
    const char* Formula;
    // Cell assignments separated by semicolons. Text stands in quotes, so A2="2" is a text cell
    // and A2=2 a number. A doubled equals sign enters a formula, as in B5==SUBTOTAL(9,B1:B4), and
    // hide=2:3 hides rows 2 to 3.
    const char* Inputs;
    // The kinds used in these tables are n for a number, s for a text and e for an error value.
    const char* Expected; // "KIND VALUE" per reported value, joined by " | "
    // The cells an array result is spread over, reported row by row: TRANSPOSE({1,2;3,4}) over
    // A1:B2 fills the rows 1,3 and 2,4 and so reads "n 1 | n 3 | n 2 | n 4".
    const char* Area = "";
};

// Evaluates one row and flattens its results into the notation of Expected. The fields go to
// RunCase by position, inputs before formula, which is the reverse of their order in TCase.
std::string Run(const TCase& ACase) {
    // Invariant settings keep the number texts independent of the machine's locale; a decimal
    // comma would break every fractional expectation.
    const auto results = xlscalc::RunCase({"c", ACase.Inputs, ACase.Formula, ACase.Area, 0},
                                          rtl::TFormatSettings::Invariant());
    std::string s;
    // The separator depends on s being non-empty, which holds from the second value on because
    // each piece has at least its kind and a space. Building a one-character string from the kind
    // keeps the sum a string concatenation; a bare character added to the literal would be pointer
    // arithmetic.
    for (const auto& r : results)
        s += (s.empty() ? "" : " | ") + std::string(1, r.Kind) + " " + r.Value;
    return s;
}

// EXPECT_EQ, unlike ASSERT_EQ, lets the loop go on after a failing row, so one run reports all the
// failures of a table. The message names formula and inputs because the rows share a single source
// line.
void ExpectCases(const std::vector<TCase>& ACases) {
    for (const TCase& c : ACases)
        EXPECT_EQ(Run(c), c.Expected) << "=" << c.Formula << " with " << c.Inputs;
}

// For SUMIF with a one-cell sum range: B5 has to grow to the ten rows of A1:A10, that is B5:B14,
// which gives 10. B15 holds one more 1, so reading a row too far would give 11, and not growing
// the range at all would give 1.
constexpr const char* kOnes = "A1=1;A2=1;A3=1;A4=1;A5=1;A6=1;A7=1;A8=1;A9=1;A10=1;"
                              "B5=1;B6=1;B7=1;B8=1;B9=1;B10=1;B11=1;B12=1;B13=1;B14=1;B15=1";

} // namespace

// Many rows turn on whether a value is written as an argument or read from a cell.
// COUNT(TRUE,"3","x") counts the first two, while over cells holding 1, "2" and TRUE only the
// number counts. AVERAGEA does take such cells, text as 0 and TRUE as 1: (2+0+1)/3 = 1.
TEST(XLSFunctions, Aggregates) {
    // COUNTBLANK treats the empty text in A2 as blank, so only A1 and A10 drop out of the 100
    // cells. SUMXMY2 pairs by position and not by shape: the row 3,4 against the column 1,2 gives
    // 4+4 = 8. SUMPRODUCT evaluates a comparison element by element, so (A1:A3>1)*B1:B3 is 0+5+6 =
    // 11.
    ExpectCases({
        {"SUM(TRUE,\"3\",1)", "", "n 1"},
        {"SUM(#N/A,#DIV/0!)", "", "e #DIV/0!"},
        {"AVERAGE(A1:A3)", "", "e #DIV/0!"},
        {"COUNT({1,2,3})", "", "n 3"},
        {"COUNT(TRUE,\"3\",\"x\")", "", "n 2"},
        {"COUNT(A1:A3)", "A1=1;A2=\"2\";A3=TRUE", "n 1"},
        {"COUNT(A:A)", "A1=1;A1048576=2", "n 2"},
        {"COUNTA(A1:A4,\"\")", "A1=1;A2=\"\";A3=#N/A", "n 4"},
        {"COUNTBLANK(A1:A100)", "A1=1;A2=\"\";A10=3", "n 98"},
        {"MAX(-5,-2)", "", "n -2"},
        {"MAXA(A1:A2)", "A1=-3;A2=TRUE", "n 1"},
        {"AVERAGEA(A1:A3)", "A1=2;A2=\"7\";A3=TRUE", "n 1"},
        {"STDEVPA(A1:A3)", "A1=2;A2=\"7\";A3=TRUE", "n 2.6246692913372702"},
        {"STDEV(5)", "", "e #DIV/0!"},
        {"STDEVP(5)", "", "n 0"},
        {"STDEVPA(5)", "", "n 0"},
        {"VARP(5)", "", "n 0"},
        {"STDEV.S(1,2,3,4)", "", "n 1.2909944487358056"},
        {"STDEV.P(1,2,3,4)", "", "n 1.118033988749895"},
        {"VAR.S(1,2,3,4)", "", "n 1.6666666666666667"},
        {"VAR.P(1,2,3,4)", "", "n 1.25"},
        {"VAR(#N/A)", "", "e #DIV/0!"},
        {"VAR(1,2,#N/A)", "", "e #N/A"},
        {"VAR(3)", "", "e #DIV/0!"},
        {"VARA(3)", "", "e #DIV/0!"},
        {"KURT(1,2,3)", "", "e #DIV/0!"},
        {"SKEW(1,2)", "", "e #DIV/0!"},
        {"SKEW(1,2,4)", "", "n 0.9352195295828235"},
        {"SUMSQ(A1:A2)", "", "n 0"},
        {"GEOMEAN(4,0)", "", "e #NUM!"},
        {"PRODUCT(A1:A2)", "A1=2;A2=\"x\"", "n 2"}, // a text cell is passed over
        {"PRODUCT(A2)", "A2=\"x\"", "n 0"},
        {"SUMPRODUCT(A1:A3,B1:B3)", "A1=1;A2=2;A3=3;B1=4;B2=5;B3=6", "n 32"},
        {"SUMPRODUCT(A1:A3,{1;2;3})", "A1=1;A2=2;A3=3", "n 14"},
        {"SUMPRODUCT(A1:A3,B1:B4)", "", "e #VALUE!"},
        {"SUMPRODUCT(A1:A2,B1:B2)", "A1=\"x\";A2=2;B1=5;B2=TRUE", "n 0"},
        {"SUMPRODUCT(A1:A2,B1:B2)", "A1=1;B2=#N/A", "e #N/A"},
        {"SUMPRODUCT(A1:B1,{1,2})", "A1=3;B1=4", "n 11"},
        {"SUMPRODUCT((A1:A3>1)*B1:B3)", "A1=1;A2=2;A3=3;B1=4;B2=5;B3=6", "n 11"},
        {"SUMPRODUCT(--(A1:A3=\"x\"),B1:B3)+1", "A1=\"x\";A3=\"X\";B1=4;B2=5;B3=6", "n 11"},
        {"SUM((A1:A3>1)*1)", "A1=1;A2=2;A3=3", "e #VALUE!"},
        {"SUMXMY2(A1:B1,{1;2})", "A1=3;B1=4", "n 8"},
        {"SUMXMY2(A1:A3,{1,2})", "", "e #N/A"},
    });
}

// Text matching ignores case, and a tilde makes the following *, ? or ~ literal, while square
// brackets have no special meaning. An ordering criterion such as ">=10" passes over the text
// "12", although the plain criterion "10" matches number and text alike.
TEST(XLSFunctions, Criteria) {
    // An empty text satisfies both "" and "<>", whereas a cell never filled satisfies only "".
    // Over whole columns the unfilled rows count too: 1048576 rows less the two with a value in A
    // or B gives 1048574. In the last row the criterion APPLE picks rows 1, 3 and 4, so 1+4+8 =
    // 13.
    ExpectCases({
        {"COUNTIF(A1:A5,\"<>a*\")", "A1=\"apple\";A2=5;A4=\"b\";A5=\"\"", "n 4"},
        {"COUNTIF(A1:A5,\"a*\")", "A1=\"Apple\";A2=5;A4=\"b\";A5=\"ab\"", "n 2"},
        {"COUNTIF(A1:A5,\">=10\")", "A1=10;A2=\"12\";A3=11;A4=9", "n 2"},
        {"COUNTIF(A1:A5,\"10\")", "A1=10;A2=\"10\"", "n 2"}, // also the text 10
        {"COUNTIF(A1:A10,\"\")", "A1=1;A2=\"\"", "n 9"},
        {"COUNTIF(A1:A10,\"<>\")", "A1=1;A2=\"\";A3=\"x\"", "n 3"}, // the empty text is no blank
        {"COUNTIF(A1:A4,\"~*\")", "A1=\"*\";A2=\"a\";A3=\"~\"", "n 1"},
        {"COUNTIF(A1:A4,\"a~?\")", "A1=\"a?\";A2=\"ab\"", "n 1"},
        {"COUNTIF(A1:A4,\"~~\")", "A1=\"~\";A2=\"a\"", "n 1"},
        {"COUNTIF(A1:A4,\"[a]\")", "A1=\"[a]\";A2=\"a\"", "n 1"},
        {"COUNTIF(A1:A4,\"[a\")", "A1=\"[a\";A2=\"a\"", "n 1"},
        {"COUNTIF(A1:A4,\"äb*\")", "A1=\"ÄBC\";A2=\"abc\"", "n 1"},
        {"COUNTIF(A1:A4,\"#N/A\")", "A1=#N/A;A2=\"#N/A\"", "n 2"},
        {"COUNTIF(A1:A4,\"=#n/a\")", "A1=#N/A", "n 1"},
        {"COUNTIF(A1:A4,\"TRUE\")", "A1=TRUE;A2=\"true\"", "n 2"},
        {"COUNTIF(A1:A4,\"true\")", "A1=TRUE;A2=\"true\"", "n 1"},
        {"SUMIF(A1:A10,\">0\",B5)", kOnes, "n 10"},
        {"SUMIF(A1:A3,\"x\",B1:B3)", "A2=\"x\";B2=#N/A", "e #N/A"},
        {"AVERAGEIF(A1:A3,\"x\",B1:B3)", "A2=\"x\";B2=#N/A;A1=\"x\";B1=4", "e #N/A"},
        {"AVERAGEIF(A1:A3,\"x\",B1:B3)", "A1=\"x\";A2=\"x\";B1=4;B2=\"t\"", "n 4"},
        {"AVERAGEIF(A1:A3,\"y\",B1:B3)", "A1=\"x\"", "e #DIV/0!"},
        {"SUMIF(A1:A3,\">1\")", "A1=1;A2=2;A3=3", "n 5"},
        {"COUNTIFS(A1:A3,1,B1:B4,2)", "", "e #VALUE!"},
        {"COUNTIFS(A1:A3,1,B1:B3)", "", "e #VALUE!"},
        {"COUNTIFS(A1:A3,1,{1;2;1},1)", "A1=1;A2=1;A3=1", "n 2"},
        {"SUMIFS(C1:C3,A1:A3,1,B1:B3,\"x\")",
         "A1=1;A2=2;A3=1;B1=\"x\";B2=\"x\";B3=\"X\";C1=5;C2=6;C3=7", "n 12"},
        {"AVERAGEIFS(C1:C3,A1:A3,\">0\")", "A1=1;A2=2;A3=1;C1=5;C2=\"t\";C3=#N/A", "e #N/A"},
        {"COUNTIFS(A:A,\"\",B:B,\"\")", "A1=1;B2=1", "n 1048574"},
        // Texts repeated down the criteria ranges, each range with its own criterion.
        {"COUNTIFS(A1:A6,\"a*\",B1:B6,\"<>apple\")",
         "A1=\"apple\";A2=\"apple\";A3=\"Avocado\";A4=\"pear\";A5=\"apple\";B1=\"apple\";"
         "B2=\"pear\";B3=\"apple\";B4=\"apple\";B5=\"PEAR\";B6=\"x\"",
         "n 2"},
        {"SUMIF(A1:A5,\"APPLE\",B1:B5)",
         "A1=\"apple\";A2=\"pear\";A3=\"Apple\";A4=\"apple\";B1=1;B2=2;B3=4;B4=8;B5=16", "n 13"},
    });
}

// With duplicate keys the match mode decides the row: for 2 in the keys 1,2,2 the exact VLOOKUP
// takes the first match (20) and the approximate one the last (30). LOOKUP(3) over the unsorted
// 1,5,2 must still give 2, so the 5 in between may not end the search.
TEST(XLSFunctions, Lookup) {
    // An INDEX row or column of 0 stands for all of them: column 2 of A1:C3 sums to 1+2+3 = 6,
    // without the 100 in A1. With one index on a single row, the index counts columns. The fourth
    // argument picks the area, so 1,2,2 on (A1:B2,D1:E2) is E1. OFFSET(A1,0,0,2,3) covers A1:C2,
    // which leaves the 4 in D2 out of the sum.
    ExpectCases({
        {"VLOOKUP(2,A1:B3,2,FALSE)", "A1=1;A2=2;A3=2;B1=10;B2=20;B3=30", "n 20"},
        {"VLOOKUP(2,A1:B3,2)", "A1=1;A2=2;A3=2;B1=10;B2=20;B3=30", "n 30"},
        {"VLOOKUP(\"a*\",A1:B3,2,FALSE)", "A1=\"x\";A2=\"Apple\";B2=7", "n 7"},
        {"VLOOKUP(2,A1:B3,3)", "A1=2", "e #REF!"},
        {"VLOOKUP(2,A1:B3,0)", "A1=2", "e #VALUE!"},
        {"VLOOKUP(2,{1,\"a\";2,\"b\"},2,FALSE)", "", "s b"},
        {"HLOOKUP(\"b\",{\"a\",\"b\";1,2},2,FALSE)", "", "n 2"},
        {"HLOOKUP(3,A1:C2,2)", "A1=1;B1=2;C1=4;A2=10;B2=20;C2=40", "n 20"},
        {"LOOKUP(3,{1,2,4},{10,20,40})", "", "n 20"},
        {"LOOKUP(0,{1,2,4})", "", "e #N/A"},
        {"LOOKUP(3,A1:A3)", "A1=1;A2=5;A3=2", "n 2"},
        {"LOOKUP(2,A1:B3)", "A1=1;A2=2;A3=3;B1=10;B2=20;B3=30", "n 20"},
        {"MATCH(2,{1,2,3},0)", "", "n 2"},
        {"MATCH(2.5,A1:A3,1)", "A1=1;A2=2;A3=3", "n 2"},
        {"MATCH(0,A1:A3,1)", "A1=1;A2=2;A3=3", "e #N/A"},
        {"MATCH(2,A1:A3,2)", "A1=1;A2=2;A3=3", "e #N/A"},
        {"MATCH(2,A1:A3,-1)", "A1=3;A2=2;A3=1", "n 2"},
        {"MATCH(\"b*\",A1:A3,0)", "A1=\"a\";A2=\"Bee\";A3=\"b\"", "n 2"},
        {"INDEX(A1:C3,2,3)", "C2=7", "n 7"},
        {"SUM(INDEX(A1:C3,0,2))", "B1=1;B2=2;B3=3;A1=100", "n 6"},
        {"INDEX(A1:A10,3,0)", "A3=5", "n 5"},
        {"INDEX(A1:E1,3)", "C1=9", "n 9"},
        {"INDEX(A1:C3,4,1)", "", "e #REF!"},
        {"INDEX({1,2;3,4},2,1)", "", "n 3"},
        {"INDEX({1,2,3},2)", "", "n 2"},
        {"INDEX({1,2;3,4},0,2)", "", "n 2 | n 4", "A1:A2"},
        {"INDEX({1,2;3,4},3,1)", "", "e #REF!"},
        {"INDEX((A1:B2,D1:E2),1,2,2)", "E1=8", "n 8"},
        // Numbers far below 1 are taken like 0 (the whole row or column), without overflow.
        {"SUM(INDEX(A1:C3,-2147483647,2))", "B1=1;B2=2;B3=3;A1=100", "n 6"},
        {"INDEX((A1:B2,D1:E2),1,2,-2147483647)", "E1=8", "e #REF!"},
        // The least 32-bit integer is beyond the whole numbers functions take (its negation
        // overflows).
        {"INDEX(A1:C3,-2147483648,2)", "", "e #NUM!"},
        {"ROUNDUP(2.5,-2147483648)", "", "e #NUM!"},
        {"ROUNDUP(2.5,-2147483647)", "", "n 0"},
        {"OFFSET(A1,1,1)", "B2=9", "n 9"},
        {"SUM(OFFSET(A1,0,0,2,3))", "A1=1;C2=2;D2=4", "n 3"},
        {"ROWS(OFFSET(A1:B2,0,0,3,1))", "", "n 3"},
        {"OFFSET(A1,-1,0)", "", "e #REF!"},
        {"ROWS({1;2;3})", "", "n 3"},
        {"COLUMNS({1;2;3})", "", "n 1"},
        {"AREAS((A1,B2:C3))", "", "n 2"},
        {"TRANSPOSE({1,2;3,4})", "", "n 1 | n 3 | n 2 | n 4", "A1:B2"},
        {"TRANSPOSE(A1:B1)", "A1=1;B1=\"x\"", "n 1 | s x", "C1:C2"},
        {"ADDRESS(1,1)", "", "s $A$1"},
        {"ADDRESS(2,3,4)", "", "s C2"},
        {"ADDRESS(2,3,1,FALSE)", "", "s R2C3"},
        {"ADDRESS(2,3,4,FALSE)", "", "s R[2]C[3]"},
        {"ADDRESS(2,3,2,TRUE,\"Data\")", "", "s Data!C$2"},
        {"ADDRESS(2,3,1,TRUE,\"My Data\")", "", "s 'My Data'!$C$2"},
        {"ADDRESS(0,1)", "", "e #VALUE!"},
        {"CHOOSE(2.9,10,20,30)", "", "n 20"},
        {"CHOOSE(0,10,20)", "", "e #VALUE!"},
        {"SUM(CHOOSE(2,A1,A1:A2))", "A1=1;A2=2", "n 3"},
        {"HYPERLINK(\"http://x\",\"Här\")", "", "s Här"},
        {"HYPERLINK(\"http://x\")", "", "s http://x"},
    });
}

// The inclusive and exclusive forms place the same fraction differently. PERCENTILE.INC works on
// n-1 steps, so 0.5 of four values lies halfway between the second and third. PERCENTILE.EXC works
// on n+1: 0.25*10 = 2.5 gives 2.5, while 0.1*5 = 0.5 falls before the first value and is #NUM!.
TEST(XLSFunctions, OrderStatistics) {
    // TRIMMEAN drops the same number at both ends: 0.25 of ten values is 2.5, cut to 2, so 1 and
    // 100 go and the mean of 2 to 9 is 5.5. PERCENTRANK cuts to three digits unless told
    // otherwise, 1/3 becoming 0.333. RANK skips text and TRUE cells, but an error cell in its
    // range is returned.
    ExpectCases({
        {"MEDIAN(3,1,2,10)", "", "n 2.5"},
        {"MEDIAN(A1:A2)", "", "e #NUM!"},
        {"MODE(1,2,2)", "", "n 2"},
        {"MODE(3,3,1,1)", "", "n 1"},
        {"MODE(1,2,3)", "", "e #N/A"},
        {"MODE.SNGL(1,2,2)", "", "n 2"},
        // Ties: MODE takes the smallest, MODE.SNGL the first met, arguments in order.
        {"MODE(A1:A4)", "A1=7;A2=5;A3=5;A4=7", "n 5"},
        {"MODE.SNGL(A1:A4)", "A1=7;A2=5;A3=5;A4=7", "n 7"},
        {"MODE.SNGL(A3:A4,A1:A2)", "A1=7;A2=5;A3=5;A4=7", "n 5"},
        {"MODE.SNGL(A1:A3)", "A1=1;A2=2", "e #N/A"},
        {"MODE.MULT(1,1,2,2,2,5,5,5)", "", "n 2 | n 5", "A1:A2"},
        {"ROWS(MODE.MULT(1,1,2,2,7))", "", "n 2"},
        {"LARGE({5,1,3},1)", "", "n 5"},
        {"SMALL({5,1,3},3)", "", "n 5"},
        {"LARGE({5,1,3},4)", "", "e #NUM!"},
        {"LARGE({5,1,3},0)", "", "e #VALUE!"},
        {"PERCENTILE({1,2,3,4},0.5)", "", "n 2.5"},
        {"PERCENTILE.INC({1,2,3,4},1)", "", "n 4"},
        {"PERCENTILE(A1:A4,1.5)", "A1=1", "e #NUM!"},
        {"PERCENTILE.EXC({1,2,3,4},0.5)", "", "n 2.5"},
        {"PERCENTILE.EXC({1,2,3,4},0.1)", "", "e #NUM!"},
        {"PERCENTILE.EXC({1,2,3,4,5,6,7,8,9},0.25)", "", "n 2.5"},
        {"QUARTILE({1,2,3,4},5)", "", "e #NUM!"},
        {"QUARTILE.INC({1,2,3,4},1)", "", "n 1.75"},
        {"QUARTILE.EXC({1,2,3,4,5,6,7,8,9},1)", "", "n 2.5"},
        {"QUARTILE.EXC({1,2,3,4,5,6,7,8,9},0)", "", "e #NUM!"},
        {"TRIMMEAN({1,2,3,4,5,6,7,8,9,100},0.25)", "", "n 5.5"},
        {"TRIMMEAN({1,2,3,4,5,6,7,8,9,100},1)", "", "e #NUM!"},
        {"PERCENTRANK({1,2,3,4},2)", "", "n 0.333"},
        {"PERCENTRANK({1,2,3,4},2,5)", "", "n 0.33333"},
        {"PERCENTRANK({1,2,3,4},2.5)", "", "n 0.5"},
        {"PERCENTRANK({1,2,3,4},5)", "", "e #N/A"},
        {"PERCENTRANK({1,2,2,4},2)", "", "n 0.333"},
        {"PERCENTRANK.EXC({1,2,3,4},2)", "", "n 0.4"},
        {"RANK(2,A1:A4)", "A1=1;A2=2;A3=2;A4=3", "n 2"},
        {"RANK(2,A1:A4,1)", "A1=1;A2=2;A3=2;A4=3", "n 2"},
        {"RANK.EQ(3,A1:A4,1)", "A1=1;A2=2;A3=2;A4=3", "n 4"},
        {"RANK(9,A1:A4)", "A1=1;A2=2", "e #N/A"},
        {"RANK(2,A1:A4)", "A1=\"abc\";A2=2;A3=TRUE;A4=5", "n 2"},
        {"RANK(2,A1:A4)", "A1=#N/A;A2=2", "e #N/A"},
        {"FREQUENCY(A1:A5,B1:B2)", "A1=1;A2=3;A3=6;A4=11;B1=10;B2=5", "n 3 | n 0 | n 1", "C1:C3"},
        {"PROB(B1:B3,A1:A3,2)", "A1=0.2;A2=0.5;A3=0.3;B1=1;B2=2;B3=3", "n 0.5"},
        {"PROB(B1:B3,A1:A3,2,3)", "A1=0.2;A2=0.5;A3=0.3;B1=1;B2=2;B3=3", "n 0.8"},
        {"PROB(B1:B2,A1:A2,1)", "A1=1.5;B1=1", "e #NUM!"},
    });
}

// Three things can be left out of a total: hidden rows, error cells and cells that themselves hold
// SUBTOTAL or AGGREGATE. The rows vary the function number and the option to show which of them is
// skipped each time.
TEST(XLSFunctions, SubtotalAndAggregate) {
    // Nine ones and, in B5, a nested subtotal of 4. SUBTOTAL over B1:B10 must pass over B5 and
    // give 9, while SUM takes it in and gives 13.
    constexpr const char* kTen =
        "B1=1;B2=1;B3=1;B4=1;B6=1;B7=1;B8=1;B9=1;B10=1;B5==SUBTOTAL(9,B1:B4)";
    // Rows 2 and 3 are hidden, so code 109 gives 1+4+5 = 10 and code 9 still gives 15; code 101
    // averages the three visible cells, 10/3.
    constexpr const char* kHidden = "A1=1;A2=2;A3=3;A4=4;A5=5;hide=2:3";
    // Options 4 and 0 differ over a nested subtotal: for 1, 1, a subtotal of 2, and 5, option 4
    // adds everything to 9 and option 0 leaves the subtotal out for 7. Option 6 drops errors
    // before ranking, so the second largest of 5, #DIV/0!, 9, 7 is 7, whereas option 4 returns the
    // error.
    ExpectCases({
        {"SUBTOTAL(9,B1:B10)", kTen, "n 9"},
        {"SUBTOTAL(9,B1:B10)", "B1=1;B2=1;B3==AGGREGATE(9,4,B1:B2)", "n 2"},
        {"SUM(B1:B10)", kTen, "n 13"},
        {"SUBTOTAL(9,A1:A3,B1:B3)", "A1=1;B3=2", "n 3"},
        {"SUBTOTAL(109,A1:A5)", kHidden, "n 10"},
        {"SUBTOTAL(9,A1:A5)", kHidden, "n 15"},
        {"SUBTOTAL(102,A1:A5)", kHidden, "n 3"},
        {"SUBTOTAL(103,A1:A5)", kHidden, "n 3"},
        {"SUBTOTAL(101,A1:A5)", kHidden, "n 3.3333333333333335"},
        {"SUBTOTAL(12,A1)", "", "e #VALUE!"},
        {"SUBTOTAL(#N/A,A1)", "", "e #N/A"},
        {"AGGREGATE(14,6,A1:A10,2)", "A1=5;A2=#DIV/0!;A3=9;A4=7", "n 7"},
        {"AGGREGATE(14,4,A1:A10,2)", "A1=5;A2=#DIV/0!;A3=9;A4=7", "e #DIV/0!"},
        {"AGGREGATE(14,6,A1:A10)", "", "e #VALUE!"},
        {"AGGREGATE(9,8,A1)", "", "e #VALUE!"},
        {"AGGREGATE(9,5,A1:A5)", kHidden, "n 10"},
        {"AGGREGATE(2,5,A1:A5)", kHidden, "n 3"},
        {"AGGREGATE(9,7,A1:A6)", "A1=1;A2=2;A3=3;A4=4;A5=5;A6=#N/A;hide=2:3", "n 10"},
        {"AGGREGATE(9,3,A1:A6)", "A1=1;A2=2;A3=3;A4=4;A5=5;A6=#N/A;hide=2:3", "n 10"},
        {"AGGREGATE(7,6,A1:A3)", "A1=1;A2=#N/A;A3=3", "n 1.4142135623730951"},
        {"AGGREGATE(12,6,A1:A4)", "A1=1;A2=#N/A;A3=3;A4=10", "n 3"},
        {"AGGREGATE(13,6,A1:A4)", "A1=1;A2=#N/A;A3=3;A4=3", "n 3"},
        {"AGGREGATE(13,4,A1:A4)", "A1=7;A2=5;A3=5;A4=7", "n 7"},
        // An empty option or function number cell reads as 0.
        {"AGGREGATE(9,C1,A1:A3)", "A1=1;A2=2;A3=#N/A", "e #N/A"},
        {"AGGREGATE(4,C1,A1:A3)", "A1=1;A2=2;A3==SUBTOTAL(9,A1:A2)", "n 2"},
        {"AGGREGATE(9,,A1:A3)", "A1=1;A2=2", "n 3"},
        {"SUBTOTAL(C1,A1:A3)", "A1=1", "e #VALUE!"},
        {"AGGREGATE(18,6,A1:A4,0.5)", "A1=1;A2=#N/A;A3=3;A4=3", "n 3"},
        {"SUM(A1:A5)+SUBTOTAL(9,A1)", kHidden, "n 16"},
        {"AGGREGATE(9,4,B1:B4)", "B1=1;B2=1;B3==SUBTOTAL(9,B1:B2);B4=5", "n 9"},
        {"AGGREGATE(9,0,B1:B4)", "B1=1;B2=1;B3==SUBTOTAL(9,B1:B2);B4=5", "n 7"},
    });
}

// Criteria cells side by side must all hold, and criteria rows below each other are alternatives.
// A criteria row left blank therefore lets every record through: E1:E3 with E3 unset gives
// 100+200+300-5 = 595 and not the 395 of the north records.
TEST(XLSFunctions, Database) {
    // North appears in different cases, so the sum 100+300-5 = 395 needs a match that ignores
    // case, and the gap at row 5 must not end the table before the -5 in row 6. F2 and E3 stay
    // unset for single rows to add. The text ends without a semicolon, which is why each appended
    // piece starts with one.
    constexpr const char* kDb =
        "A1=\"Region\";B1=\"Amount\";C1=\"Note\";A2=\"North\";B2=100;A3=\"south\";B3=200;"
        "A4=\"NORTH\";B4=300;C4=\"x\";A6=\"North\";B6=-5;"
        "E1=\"Region\";E2=\"north\";F1=\"Amount\";G1=\"Nothing\"";
    // The appended inputs are pointers into temporary strings. Those live until the end of this
    // whole statement, so they outlast the ExpectCases call; moving the table into a named
    // variable first would leave the pointers dangling. DGET tells its failures apart: several
    // matching records give #NUM!, none gives #VALUE!.
    ExpectCases({
        {"DSUM(A1:C10,\"Amount\",E1:E2)", kDb, "n 395"},
        {"DSUM(A1:C10,\"amount\",E1:E2)", kDb, "n 395"},
        {"DSUM(A1:C10,2,E1:E2)", kDb, "n 395"},
        {"DSUM(A1:C10,0,E1:E2)", kDb, "e #VALUE!"},
        {"DSUM(A1:C10,4,E1:E2)", kDb, "e #VALUE!"},
        {"DSUM(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=\">100\"").c_str(), "n 300"},
        {"DSUM(A1:C10,\"Amount\",E1:E3)", std::string(kDb).append(";E3=\"South\"").c_str(),
         "n 595"},
        {"DSUM(A1:C10,\"Amount\",E1:E3)", kDb, "n 595"},
        {"DSUM(A1:C10,\"Amount\",G1:G2)", kDb, "n 595"},
        {"DCOUNT(A1:C10,\"Amount\",E1:E2)", kDb, "n 3"},
        {"DCOUNTA(A1:C10,\"Note\",E1:E2)", kDb, "n 1"},
        {"DGET(A1:C10,\"Note\",E1:E2)", kDb, "s x"},
        {"DGET(A1:C10,\"Amount\",E1:E2)", kDb, "e #NUM!"},
        {"DGET(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=1").c_str(), "e #VALUE!"},
        {"DAVERAGE(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=1").c_str(),
         "e #DIV/0!"},
        {"DPRODUCT(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=1").c_str(), "n 1"},
        {"DMAX(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=\"<0\"").c_str(), "n -5"},
        {"DMAX(A1:C10,\"Amount\",E1:E2)", kDb, "n 300"},
        {"DMIN(A1:C10,\"Amount\",E1:E2)", kDb, "n -5"},
        {"DVAR(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=100").c_str(), "e #DIV/0!"},
        {"DVARP(A1:C10,\"Amount\",E1:F2)", std::string(kDb).append(";F2=100").c_str(), "n 0"},
        {"DSTDEV(A1:C10,\"Amount\",E1:E2)", kDb, "n 154.94622723168618"},
        {"DSUM(A1,\"Amount\",E1:E2)", kDb, "e #VALUE!"},
        {"DSUM({1},\"Amount\",E1:E2)", kDb, "e #VALUE!"},
    });
}

} // namespace xls::test
