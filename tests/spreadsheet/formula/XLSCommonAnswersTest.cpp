// Answers a workbook made by another spreadsheet program must show again after a recalculation:
// one table per family, each row with the answer the other programs give (LibreOffice's, made by
// the oracle in tests/spreadsheet/formula/oracle) and why. A second table holds the engine's own
// rules kept where they read more naturally than a literal rule would.
#include "platform/rtl/FormatSettings.h"
#include "tools/xlscalc/CalcCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xls::test {

namespace {

// One row of an answer table. Run turns it into a single xlscalc case and ExpectAnswers compares
// the result as text, so a row is plain data and a new case needs no further code.
struct TAnswer {
    // Cells joined by ";": a text stands in quotes with an inner quote doubled, "==" enters a
    // formula (A4==A3*2), "@Blk=" defines a name, and a sheet prefix such as Sheet2!A2 fills
    // another sheet. A cell left out stays blank, which many rows rely on.
    const char* Inputs;
    // Written without the leading "=", which the failure message adds.
    const char* Formula;
    const char* Area;     // "" a plain formula in Z99, "B2" in that cell, "C1:C3" an array formula
    // The kinds used here are n number, s text, b Boolean and e error. The value is compared as a
    // string, so a fraction must be given with exactly the digits the engine prints, as in
    // 0.8295534338489701.
    const char* Expected; // "KIND VALUE", the cells of an array formula joined by " | "
    const char* Reason;
};

// Calculates one row in the invariant format, so the decimal point and the comma between arguments
// do not depend on the machine's locale. An array formula gives one result per cell: ROW(A1:A3) in
// B1:B3 comes back as "n 1 | n 2 | n 3".
std::string Run(const TAnswer& A) {
    const auto results =
        xlscalc::RunCase({"c", A.Inputs, A.Formula, A.Area, 0}, rtl::TFormatSettings::Invariant());
    std::string s;
    // The separator goes in front of each result but the first. Testing s for emptiness is enough,
    // because a result adds at least its kind and a space, even when its value is an empty text.
    for (const auto& r : results)
        s += (s.empty() ? "" : " | ") + std::string(1, r.Kind) + " " + r.Value;
    return s;
}

// Uses EXPECT rather than ASSERT, so one wrong answer does not hide the rows after it. The message
// carries the formula, inputs and reason, since the line number is the same for the whole table.
void ExpectAnswers(const std::vector<TAnswer>& ATable) {
    for (const TAnswer& a : ATable)
        EXPECT_EQ(Run(a), a.Expected)
            << "=" << a.Formula << " with " << a.Inputs << " (" << a.Reason << ")";
}

// Column B picks 3, 5 and 7 from column A; in rows 3 and 5 IF has no third argument and yields
// FALSE. Were FALSE read as 0, SMALL(...,1) would be 0 instead of 3. The three picks have mean 5,
// so DEVSQ is 4+0+4=8, VAR 8/2=4 and STDEV 2.
const char* const kPicks = "A1=3;A2=5;A3=1;A4=7;A5=2;B1=\"x\";B2=\"x\";B4=\"x\"";

} // namespace

// The type of the criterion matters as much as its value. Among 7, "7" and 8, the text criterion
// "7" matches both the number and the text (2), "<>7" leaves just the 8 (1), and the number
// criterion 7 matches the number alone (1). With "<>TRUE" the number 1 counts as unequal to TRUE.
TEST(XLSCommonAnswers, Criteria) {
    // The row "<>2" drops is the middle one, so the sum over column B is 10+30=40.
    const char* abc = "A1=1;A2=2;A3=3;B1=10;B2=20;B3=30";
    ExpectAnswers({
        {abc, "COUNTIF(A1:A3,\"<>2\")", "", "n 2", "<> with a number selects the unequal cells"},
        {abc, "SUMIF(A1:A3,\"<>2\",B1:B3)", "", "n 40",
         "<> with a number selects the unequal cells"},
        {abc, "AVERAGEIF(A1:A3,\"<>2\",B1:B3)", "", "n 20", "<> with a number"},
        {abc, "COUNTIFS(A1:A3,\"<>2\",B1:B3,\">0\")", "", "n 2", "<> in the IFS functions"},
        {abc, "SUMIFS(B1:B3,A1:A3,\"<>2\")", "", "n 40", "<> in the IFS functions"},
        {abc, "COUNTIF(A1:A3,\"<>\"&A2)", "", "n 2", "a criterion made from a cell"},
        {"A1=1;A2=\"x\";A4=2;A5=TRUE", "COUNTIF(A1:A5,\"<>1\")", "", "n 4",
         "texts, blanks and Booleans are unequal to a number"},
        {"A1=TRUE;A2=FALSE;A3=1", "COUNTIF(A1:A3,\"<>TRUE\")", "", "n 2", "<> with a Boolean"},
        {"A1=#N/A;A2=1;A3=\"x\"", "COUNTIF(A1:A3,\"<>#N/A\")", "", "n 2", "<> with an error"},
        {"A1=1;A3=3;B1=10;B2=20;B3=30", "SUMIFS(B1:B3,A1:A3,\"=\")", "", "n 20",
         "\"=\" alone selects the blank cells"},
        {"A1=7;A2=\"7\";A3=8", "COUNTIF(A1:A3,\"7\")", "", "n 2",
         "a criterion text that reads as a number also equals that text"},
        {"A1=7;A2=\"7\";A3=8", "COUNTIF(A1:A3,\"<>7\")", "", "n 1",
         "a criterion text that reads as a number also equals that text"},
        {"A1=7;A2=\"7\";A3=8", "COUNTIF(A1:A3,7)", "", "n 1", "a number criterion: numbers only"},
        {"A1=\"N\";A2=1;A3=2;A4=3;D1=\"N\";D2=\"<>2\"", "DCOUNT(A1:A4,\"N\",D1:D2)", "", "n 2",
         "the database functions read criteria alike"},
    });
}

// A relative part of a name is an offset from A1, applied again from the cell that uses the name.
// Used in B2, $A2:$A3 moves one row down to A3:A4, giving 4+8=12; used in B3, $A2 moves two rows
// to A4, giving 8*2=16. The "$" parts stay put: B$1 used in B5 moves one column to C1 but keeps
// row 1.
TEST(XLSCommonAnswers, NamesFollowTheCell) {
    // The inputs of the contrasting row: the same area written directly into B2 stays A2:A3 and
    // sums to 2+4=6, where the name above gives 12. In the last row B2 is entered before the
    // formulas it depends on, and 15 (5+10) comes out only if A3 and then A4 are calculated first.
    const char* col = "A1=1;A2=2;A3=4;A4=8";
    ExpectAnswers({
        {"A1=1;A2=2;A3=4;A4=8;@Blk=Sheet1!$A2:$A3", "SUM(Blk)", "B2", "n 12",
         "a sheet-qualified area with relative rows, defined from A1, used in B2 is A3:A4"},
        {"A1=1;A2=2;A3=4;@Nxt=Sheet1!$A2", "Nxt*10", "B2", "n 40", "a sheet-qualified cell"},
        {"A1=1;B1=2;C1=4;@Right=Sheet1!B$1", "Right", "B5", "n 4", "a relative column"},
        {"Sheet2!A2=5;Sheet2!A3=6;@Oth=Sheet2!$A2", "Oth", "B2", "n 6", "a cell of another sheet"},
        {"B1=1;B2=2;@ColB=Sheet1!B:B", "SUM(ColB)", "A5", "n 3", "a whole column keeps its rows"},
        {"A1=1;A2=2;A3=4;A4=8;@Twice=Sheet1!$A2*2", "Twice", "B3", "n 16",
         "a relative cell inside a formula name"},
        {col, "SUM(Sheet1!$A$2:$A$3)", "B2", "n 6", "a plain reference is not moved"},
        {"@Blk=Sheet1!$A2:$A3;B2==SUM(Blk);A4==A3*2;A3==5", "B2+0", "", "n 15",
         "the recalculation orders B2 after the cells the moved area reads"},
    });
}

// A one-cell area such as "C1:C1" or "F1:F1" is how a row asks for array entry with a single
// result; "" gives the plain formula. SUMPRODUCT needs no array entry to work per cell:
// ROW(A1:A3)*A1:A3 adds 1+4+9=14. The STDEV and VAR rows depend on texts and Booleans in cells
// being left out: of 2, "3", TRUE and 10 just 2 and 10 count, so the variance is 32.
TEST(XLSCommonAnswers, Arrays) {
    ExpectAnswers({
        {"", "ROW(A1:A3)", "B1:B3", "n 1 | n 2 | n 3", "ROW of an area in an array formula"},
        {"", "COLUMN(A1:C1)", "A5:C5", "n 1 | n 2 | n 3", "COLUMN of an area in an array formula"},
        {"A1=1;A2=2;A3=3", "SUMPRODUCT(ROW(A1:A3)*A1:A3)", "", "n 14",
         "ROW of an area inside SUMPRODUCT"},
        {"A1=5;B1=6", "SUMPRODUCT(COLUMN(A1:B1)*A1:B1)", "", "n 17",
         "COLUMN of an area inside SUMPRODUCT"},
        {"B1=\"ab\";B2=\"cde\";B4=\"f\"", "SUMPRODUCT(LEN(B1:B5))", "", "n 6",
         "a function of an area inside SUMPRODUCT runs per cell"},
        {"A1=1;A2=2;A3=2;A4=3", "SUM(COUNTIF(A1:A5,{1,2}))", "", "n 3",
         "an array criterion counts each element"},
        {"A1=1;A2=2;A3=2;A4=3;D1=1;D2=2", "SUM(COUNTIF(A1:A5,D1:D2))", "F1:F1", "n 3",
         "an area criterion in an array formula counts each cell"},
        {"A1=1;B1=\"one\";A2=2;B2=\"two\"", "VLOOKUP({2,1},A1:B2,2,FALSE)", "D1:E1",
         "s two | s one", "each key looked up"},
        {"A1=1;A2=2", "MATCH({2,1},A1:A2,0)", "D1:E1", "n 2 | n 1", "each key looked up"},
        {kPicks, "SMALL(IF(B1:B5=\"x\",A1:A5),1)", "C1:C1", "n 3", "FALSE of IF is left out"},
        {kPicks, "LARGE(IF(B1:B5=\"x\",A1:A5),3)", "C1:C1", "n 3", "FALSE of IF is left out"},
        {kPicks, "MEDIAN(IF(B1:B5=\"x\",A1:A5))", "C1:C1", "n 5", "FALSE of IF is left out"},
        {kPicks, "PERCENTILE(IF(B1:B5=\"x\",A1:A5),0.25)", "C1:C1", "n 4",
         "FALSE of IF is left out"},
        {kPicks, "QUARTILE(IF(B1:B5=\"x\",A1:A5),3)", "C1:C1", "n 6", "FALSE of IF is left out"},
        {kPicks, "STDEV(IF(B1:B5=\"x\",A1:A5))", "C1:C1", "n 2", "FALSE of IF is left out"},
        {kPicks, "VAR(IF(B1:B5=\"x\",A1:A5))", "C1:C1", "n 4", "FALSE of IF is left out"},
        {kPicks, "DEVSQ(IF(B1:B5=\"x\",A1:A5))", "C1:C1", "n 8", "FALSE of IF is left out"},
        {"A1=3;A2=5;A3=1;A4=5;A5=1;B1=\"x\";B2=\"x\";B4=\"x\"", "MODE(IF(B1:B5=\"x\",A1:A5))",
         "C1:C1", "n 5", "FALSE of IF is left out"},
        {"A1=2;A2=\"4\";A3=6", "STDEV(A1:A3)", "", "n 2.8284271247461903",
         "a numeric text in a cell is no number"},
        {"A1=2;A2=\"3\";A3=TRUE;A4=10", "STDEV.S(A1:A4)", "", "n 5.656854249492381",
         "STDEV.S reads cells as STDEV does"},
        {"A1=2;A2=\"3\";A3=TRUE;A4=10", "VAR.S(A1:A4)", "", "n 32",
         "VAR.S reads cells as VAR does"},
        {"A1=TRUE;A2=5;A3=3", "SMALL(A1:A3,1)", "", "n 3", "a Boolean in a cell is no number"},
        {"", "MEDIAN({1,TRUE,3,\"4\"})", "", "n 2", "Booleans and texts of an array are left out"},
    });
}

// An error counts only where its cell is selected: with A2=2 the criterion 1 skips the #N/A in C2
// and the sum is 5, with A2=1 it comes through. The paired sums hand back the error they met,
// #DIV/0! or #VALUE!, not one common error.
TEST(XLSCommonAnswers, Errors) {
    ExpectAnswers({
        {"A1=1;A2=1;C1=5;C2=#N/A", "SUMIFS(C1:C2,A1:A2,1)", "", "e #N/A",
         "an error in a selected summed cell"},
        {"A1=1;A2=1;C1=5;C2=#N/A", "AVERAGEIFS(C1:C2,A1:A2,1)", "", "e #N/A",
         "an error in a selected averaged cell"},
        {"A2=\"x\";B2=#N/A;A1=\"x\";B1=4", "AVERAGEIF(A1:A3,\"x\",B1:B3)", "", "e #N/A",
         "an error in a selected averaged cell"},
        {"A1=1;A2=2;C1=5;C2=#N/A", "SUMIFS(C1:C2,A1:A2,1)", "", "n 5",
         "an error in a cell not selected is passed over"},
        {"A1=1;A2=#N/A;B1=3;B2=4", "SUMXMY2(A1:A2,B1:B2)", "", "e #N/A", "an error in the x list"},
        {"A1=1;A2=2;B1=3;B2=#DIV/0!", "SUMX2MY2(A1:A2,B1:B2)", "", "e #DIV/0!",
         "an error in the y list"},
        {"A1=1;A2=#VALUE!;B1=3;B2=4", "SUMX2PY2(A1:A2,B1:B2)", "", "e #VALUE!",
         "an error in the x list"},
    });
}

// The same text is treated differently by where it stands: "Qty" in a cell is passed over, while
// "3" written as an argument is converted and multiplied. For a negative x the right tail is more
// than half: at -1 it is 1-0.17045=0.82955. The older TDIST refuses that x instead.
TEST(XLSCommonAnswers, ProductAndTDist) {
    ExpectAnswers({
        {"A1=\"Qty\";A2=2;A3=3", "PRODUCT(A1:A3)", "", "n 6", "a heading in the range"},
        {"A1=TRUE;A2=2;A3=3", "PRODUCT(A1:A3)", "", "n 6", "a Boolean in a cell is no number"},
        {"", "PRODUCT(2,\"3\")", "", "n 6", "a text given directly is read as a number"},
        {"", "T.DIST.RT(-1,10)", "", "n 0.8295534338489701", "the right tail of a negative x"},
        {"", "TDIST(-1,10,1)", "", "e #NUM!", "TDIST takes x of 0 or more only"},
    });
}

// Everyday idioms: "=" and "<>" beside cells holding the empty text, numbers stored as text
// given where a number is taken from one cell, and arguments taken as arrays in plain formulas
// (LOOKUP's vectors, INDEX's reference, MATCH's vector, SUMPRODUCT's arguments); the oracle's
// case file idioms.tsv holds the same cases.
const char* const kBlanks = "A1=\"\";A2=5;A4=7;B1=1;B2=2;B3=4;B4=8";
// Column C holds its own row number, so the answer names the matching row. "y" alone first occurs
// in row 2; both keys hold only in row 4, so 4 shows that the product of the two tests was used.
const char* const kKeys = "A1=\"x\";A2=\"y\";A3=\"x\";A4=\"z\";B1=\"p\";B2=\"y\";B3=\"q\";B4=\"y\";"
                          "C1=1;C2=2;C3=3;C4=4";
// The "N" rows hold 10 and 30, which makes 40; adding the test C>15 leaves row 3 alone, which
// makes 30.
const char* const kFlags = "B1=\"N\";B2=\"S\";B3=\"N\";C1=10;C2=20;C3=30";

// In kBlanks A1 holds the empty text and A3 is truly blank, and the two must not be confused. The
// weights 1, 2, 4 and 8 in column B make a sum show which rows were taken: "=" gives 4, row 3
// alone, and "<>" gives 1+2+8=11, row 1 included.
TEST(XLSCommonAnswers, EverydayIdioms) {
    // The LOOKUP idiom divides 1 by a test, giving 1 for a filled cell and #DIV/0! for an empty
    // one. The key 2 exceeds each 1, so the search passes over the errors and ends on the last 1:
    // row 3, value 9. A plain formula can do this only if the vector is calculated as an array.
    ExpectAnswers({
        {kBlanks, "COUNTIF(A1:A4,\"=\")", "", "n 1", "\"=\" matches blank cells only"},
        {kBlanks, "SUMIF(A1:A4,\"=\",B1:B4)", "", "n 4", "\"=\" matches blank cells only"},
        {kBlanks, "COUNTIF(A1:A4,\"<>\")", "", "n 3",
         "\"<>\" counts a cell holding the empty text"},
        {kBlanks, "SUMIFS(B1:B4,A1:A4,\"<>\")", "", "n 11", "\"<>\" in SUMIFS"},
        {"A1=\"2024\";A2=\"3\";A3=\"15\"", "DATE(A1,A2,A3)", "", "n 45366",
         "a whole number read from a text cell"},
        {"A1=\"3\"", "LEFT(\"abcdef\",A1)", "", "s abc", "a number stored as text as a count"},
        {"A1=\"2\";B1=10;B2=20;B3=30", "INDEX(B1:B3,A1)", "", "n 20",
         "a number stored as text as an index"},
        {"A1=4;A2=\"q\";A3=9", "LOOKUP(2,1/(A1:A5<>\"\"),A1:A5)", "", "n 9",
         "last non-empty value in a plain formula"},
        {kKeys, "INDEX(C1:C4,MATCH(1,INDEX((A1:A4=\"z\")*(B1:B4=\"y\"),0),0))", "", "n 4",
         "two-key match without array entry"},
        {kFlags, "SUMPRODUCT(--(B:B=\"N\"),C:C)", "", "n 40",
         "whole-column SUMPRODUCT mixing an array and an area"},
    });
}

// A blank D1 joined to "=" or "<>" leaves the bare operator, so those rows must agree with the
// literal criteria. The empty criterion "" is wider than "=": it takes the blank A3 and the empty
// text in A1, hence 2 against 1. The DSUM rows use the same weights, so LibreOffice's 5 (1+4)
// shows that it takes the empty text for a blank.
TEST(XLSCommonAnswers, EverydayIdiomsFurther) {
    ExpectAnswers({
        {kBlanks, "COUNTIF(A1:A4,\"=\"&D1)", "", "n 1", "\"=\" and a blank criteria cell"},
        {kBlanks, "COUNTIF(A1:A4,\"<>\"&D1)", "", "n 3", "\"<>\" and a blank criteria cell"},
        {kBlanks, "AVERAGEIF(A1:A4,\"<>\",B1:B4)", "", "n 3.6666666666666665",
         "\"<>\" in AVERAGEIF"},
        {kBlanks, "COUNTIFS(A1:A4,\"=\",B1:B4,\">1\")", "", "n 1", "\"=\" in COUNTIFS"},
        {kBlanks, "COUNTIF(A1:A4,\"\")", "", "n 2", "the empty criterion: blanks and empty texts"},
        {"A1=\"K\";A2=\"\";A3=5;A5=7;B1=\"V\";B2=1;B3=2;B4=4;B5=8;D1=\"K\";D2=\"=\"",
         "DSUM(A1:B5,\"V\",D1:D2)", "", "n 4",
         "\"=\" in a database criteria area (LibreOffice: 5, see differences.tsv)"},
        {"A1=\"K\";A2=\"\";A3=5;A5=7;B1=\"V\";B2=1;B3=2;B4=4;B5=8;D1=\"K\";D2=\"<>\"",
         "DSUM(A1:B5,\"V\",D1:D2)", "", "n 11",
         "\"<>\" in a database criteria area (LibreOffice: 10)"},
        {"A1=\"2\";A2=\"3\"", "MID(\"abcdef\",A1,A2)", "", "s bcd", "numbers stored as text"},
        {"A1=\"2\"", "CHOOSE(A1,\"a\",\"b\",\"c\")", "", "s b", "a number stored as text"},
        {"A1=\"4\"", "FACT(A1)", "", "n 24", "a number stored as text"},
        {"A1=\"2.7\";B1=10;B2=20;B3=30", "INDEX(B1:B3,A1)", "", "n 20", "truncated as a number"},
        {"A1=\"x\"", "LEFT(\"abcdef\",A1)", "", "e #VALUE!", "a text that is no number"},
        {kKeys, "INDEX(C1:C4,MATCH(1,(A1:A4=\"z\")*(B1:B4=\"y\"),0))", "", "n 4",
         "MATCH takes its vector as an array"},
        {"A1=1;A2=2;A3=3", "INDEX(A1:A3*10,2)", "", "n 20",
         "INDEX takes its reference as an array (LibreOffice intersects it: #VALUE!)"},
        {"A1=\"a\";A2=5;A3=\"c\"", "LOOKUP(2,1/(A1:A5<>\"\"),A1:A5)", "", "s c",
         "last non-empty value"},
    });
}

// A column has 1,048,576 rows, and the cells never stored must still count: less the three filled
// ones, empty text included, 1,048,573 are blank. B:B against C2:C1048576 differs by one row, and
// SUMPRODUCT must answer #VALUE! rather than cut both to the filled cells, where the difference
// would not show.
TEST(XLSCommonAnswers, EverydayIdiomsOverWholeColumns) {
    ExpectAnswers({
        {kBlanks, "COUNTIF(A:A,\"=\")", "", "n 1048573", "the blank cells of the column"},
        {kBlanks, "COUNTIF(A:A,\"<>\")", "", "n 3", "every cell that is not blank"},
        {"A1=4;A2=\"q\";A3=9", "LOOKUP(2,1/(A:A<>\"\"),A:A)", "", "n 9", "last non-empty value"},
        {kKeys, "INDEX(C:C,MATCH(1,INDEX((A:A=\"z\")*(B:B=\"y\"),0),0))", "", "n 4",
         "two-key match"},
        {kFlags, "SUMPRODUCT(--(B:B=\"N\"),--(C:C>15),C:C)", "", "n 30", "two arrays and an area"},
        {"B2=\"N\";B3=\"S\";B4=\"N\";C2=10;C3=20;C4=30",
         "SUMPRODUCT(--(B2:B1048576=\"N\"),C2:C1048576)", "", "n 40", "columns from row 2"},
        {kFlags, "SUMPRODUCT(--(B:B=\"N\"),C2:C1048576)", "", "e #VALUE!",
         "columns of different heights"},
    });
}

// Array entry must not change an idiom that already works in a plain formula, so most rows repeat
// earlier ones with the same answers. The last one uses SUM, which unlike SUMPRODUCT needs the
// array entry to multiply cell by cell.
TEST(XLSCommonAnswers, EverydayIdiomsInArrayFormulas) {
    ExpectAnswers({
        {kBlanks, "COUNTIF(A1:A4,\"=\")", "F1:F1", "n 1", "\"=\" matches blank cells only"},
        {"A1=\"2024\";A2=\"3\";A3=\"15\"", "DATE(A1,A2,A3)", "F1:F1", "n 45366",
         "numbers stored as text"},
        {"A1=4;A2=\"q\";A3=9", "LOOKUP(2,1/(A1:A5<>\"\"),A1:A5)", "F1:F1", "n 9",
         "last non-empty value"},
        {kKeys, "INDEX(C1:C4,MATCH(1,(A1:A4=\"z\")*(B1:B4=\"y\"),0))", "F1:F1", "n 4",
         "two-key match"},
        {kFlags, "SUMPRODUCT(--(B:B=\"N\"),C:C)", "F1:F1", "n 40", "whole-column SUMPRODUCT"},
        {kFlags, "SUM((B:B=\"N\")*C:C)", "F1:F1", "n 40", "whole columns multiplied"},
    });
}

// The IS functions and IFERROR look at each element where an argument is taken as an array (an
// array formula, SUMPRODUCT's arguments, LOOKUP's and MATCH's vectors, INDEX's reference, and
// operands nested in them); a whole column counts its empty cells; RANK reads numbers stored as
// text; RATE with nothing paid divides by zero. The oracle's case file arrays.tsv holds the same
// cases with LibreOffice's answers.
TEST(XLSCommonAnswers, IsFunctionsAndIferrorInArrays) {
    // The sound cells add up to 1+3=4; the #N/A between them has to be replaced per element, since
    // a single test of the whole area could not keep the other two.
    const char* errs = "A1=1;A2=#N/A;A3=3";
    // Five cells are filled and two of them hold "a", so of 1,048,576 rows 1,048,571 equal "" and
    // 1,048,574 differ from "a". Cells below the data count in both.
    const char* col = "A1=\"a\";A2=\"b\";A3=\"a\";A4=\"c\";A5=1";
    // ISNUMBER turns the error of a failed SEARCH into FALSE, so "cd" adds nothing and the sum is
    // 1+3=4. In the RANK row the key and one list entry are the text "7"; ranked downward among 7,
    // 3 and 9 it is second.
    ExpectAnswers({
        {"A1=4;A2=\"q\";A4=9;A6=\"z\"", "SUMPRODUCT(--ISNUMBER(A1:A9))", "", "n 2",
         "count the numbers"},
        {"A1=\"ab\";A2=\"cd\";A3=\"xa\";B1=1;B2=2;B3=3",
         "SUMPRODUCT(ISNUMBER(SEARCH(\"a\",A1:A3))*B1:B3)", "", "n 4", "sum where a word occurs"},
        {errs, "SUM(IFERROR(A1:A3,0))", "Z1:Z1", "n 4", "sum ignoring errors"},
        {errs, "SUM(IF(ISERROR(A1:A3),0,A1:A3))", "Z1:Z1", "n 4", "the same with IF/ISERROR"},
        {"A1=4;A2=\"q\";A3=9", "LOOKUP(2,1/ISNUMBER(A1:A9),A1:A9)", "", "n 9", "last number"},
        {"A1=1;A3=5", "ISBLANK(A1:A3)", "Z1:Z3", "b FALSE | b TRUE | b FALSE",
         "blanks as an array"},
        {"A1=1;A2=5;B1=3", "SUMPRODUCT(--ISNA(MATCH(A1:A2,B1:B1,0)))", "", "n 2",
         "values missing from a list"},
        {"A1=\"q\";A2=4;A3=9", "INDEX(A1:A3,MATCH(TRUE,ISNUMBER(A1:A3),0))", "Z1:Z1", "n 4",
         "first number's position"},
        {"A1=\"7\";B1=\"7\";B2=3;B3=9", "RANK(A1,B1:B3)", "", "n 2",
         "a text number in RANK's list"},
        {"", "RATE(24,0,0)", "", "e #DIV/0!", "RATE with nothing paid"},
        {col, "SUMPRODUCT(--(A:A=\"\"))", "", "n 1048571", "empty cells of a whole column count"},
        {col, "SUMPRODUCT(--(A:A<>\"a\"))", "", "n 1048574", "the same with <>"},
    });
}

TEST(XLSCommonAnswers, IsFunctionsOverWholeColumnsAndInNestedIfs) {
    const char* mixed = "A1=4;A2=\"q\";A3=9";
    // 1/2+1/4=0.75. The 0 in A2 and the blank cells below the data divide by zero, and IFERROR
    // must turn each into 0 over the full column.
    const char* quot = "A1=2;A2=0;A3=4";
    // Each column serves other rows. For A1:A4 the nested IFs give 2, 100 (1/0 fails), 0 (a text
    // never reaches the inner IF) and 5, together 107. In column B the text adds 1 and the Boolean
    // 10, so 11 shows that each was recognised once.
    const char* kinds = "A1=2;A2=0;A3=\"x\";A4=5;B1=\"x\";B2=TRUE;B3=3;C1=#N/A;C2=#DIV/0!;C3=1";
    ExpectAnswers({
        {mixed, "SUMPRODUCT(--ISNUMBER(A:A))", "", "n 2", "numbers of a whole column"},
        {mixed, "SUMPRODUCT(--ISTEXT(A:A))", "", "n 1", "texts of a whole column"},
        {mixed, "SUMPRODUCT(--ISBLANK(A:A))", "", "n 1048573", "blanks of a whole column"},
        {mixed, "SUMPRODUCT(--ISNONTEXT(A:A))", "", "n 1048575", "all but the text"},
        {quot, "SUMPRODUCT(IFERROR(1/A:A,0))", "", "n 0.75", "errors of a whole column"},
        {quot, "SUM(IFERROR(1/A:A,0))", "Z1:Z1", "n 0.75", "the same array-entered"},
        {kinds, "SUM(IF(ISNUMBER(A1:A4),IF(ISERROR(1/A1:A4),100,A1:A4),0))", "Z1:Z1", "n 107",
         "IS functions in nested IFs"},
        {kinds, "SUM(IF(ISTEXT(B1:B4),1,0)+IF(ISLOGICAL(B1:B4),10,0))", "Z1:Z1", "n 11",
         "ISTEXT and ISLOGICAL per element"},
        {kinds, "SUMPRODUCT(--ISERR(C1:C3))", "", "n 1", "ISERR passes over #N/A"},
        {kinds, "IFERROR(1/A1:A3,\"none\")", "Z1:Z3", "n 0.5 | s none | s none",
         "IFERROR per element"},
    });
}

// Outside every argument taken as an array the IS functions see an area as one value, which is
// no number, text or Boolean: FALSE.
TEST(XLSCommonAnswers, IsFunctionsOfAnAreaInAPlainFormula) {
    // A1 does hold a number, A2 a text and A3 a Boolean, so an engine that looked at the elements
    // here would find a TRUE for each of the three functions.
    const char* nums = "A1=1;A2=\"x\";A3=TRUE";
    ExpectAnswers({
        {nums, "ISNUMBER(A1:A3)", "", "b FALSE", "an area is no number"},
        {nums, "ISTEXT(A1:A3)", "", "b FALSE", "an area is no text"},
        {nums, "ISLOGICAL(A1:A3)", "", "b FALSE", "an area is no Boolean"},
        {nums, "IF(ISNUMBER(A1:A3),1,0)", "", "n 0", "nor inside IF"},
        {nums, "ISNUMBER(A1)", "", "b TRUE", "a single cell is read"},
    });
}

// The engine's own rules where a literal reading would differ, as users of spreadsheets expect
// them; the oracle's case file kept.tsv holds the same cases with LibreOffice's answers, and
// differences.tsv the few where LibreOffice answers otherwise (errors of a domain, rounding of
// times, Booleans against texts).
TEST(XLSCommonAnswers, KeptChoices) {
    // Some rows sit on the edge where two rules part. 2.675 is stored slightly below its decimal
    // value, so rounding the binary number would give 2.67. 0.999999999 of a day is 86,399.9999
    // seconds, which rounds to 86,400 and wraps to 0. In the AVERAGEIF row both cells match but
    // one holds a text, so the divisor is 1 and the answer 4, not 2.
    ExpectAnswers({
        {"", "INT(-2.5)", "", "n -3", "INT rounds down, toward minus infinity"},
        {"", "FLOOR(-2.5,-1)", "", "n -2", "FLOOR of a negative number rounds toward 0"},
        {"", "CEILING(-2.5,-1)", "", "n -3", "CEILING of a negative number rounds away from 0"},
        {"", "MOD(-3,2)", "", "n 1", "MOD takes the sign of the divisor"},
        {"", "MOD(3,-2)", "", "n -1", "MOD takes the sign of the divisor"},
        {"", "ROUND(-2.5,0)", "", "n -3", "ROUND rounds halves away from zero"},
        {"", "ROUND(2.675,2)", "", "n 2.68", "ROUND works on the decimal digits shown"},
        {"", "-2^2", "", "n 4", "the minus sign binds before ^: (-2)^2"},
        {"", "FLOOR(-2.5,1)", "", "n -3", "FLOOR with a positive significance rounds down"},
        {"", "TIME(25,0,0)", "", "n 0.041666666666666664", "TIME wraps past 24 hours"},
        {"", "TYPE(A1)", "", "n 1", "a blank cell is a number to TYPE"},
        {"", "TYPE({1,2})", "", "n 64", "TYPE reads an array whole"},
        {"", "NPER(0.01,-100,1000)", "", "n 10.58864445942323",
         "NPER and RATE take the payment with its sign"},
        {"", "RATE(10,-100,900)", "", "n 0.019629979784261793",
         "NPER and RATE take the payment with its sign"},
        {"A1=TRUE;A2=\"x\"", "AND(A1:A2)", "", "b TRUE", "AND and OR pass over texts in cells"},
        {"A1=\"x\";A2=\"x\";B1=4;B2=\"t\"", "AVERAGEIF(A1:A2,\"x\",B1:B2)", "", "n 4",
         "AVERAGEIF divides by the numbers it added"},
        {"", "PERCENTRANK({1,2,3,4},3)", "", "n 0.666", "PERCENTRANK truncates to 3 digits"},
        {"", "SECOND(0.999999999)", "", "n 0", "HOUR, MINUTE and SECOND round to the second"},
        {"", "MINUTE(0.00069444)", "", "n 1", "HOUR, MINUTE and SECOND round to the second"},
        {"", "HOUR(0.99999999)", "", "n 0", "HOUR, MINUTE and SECOND round to the second"},
        {"", "TRUE>\"a\"", "", "b TRUE", "a Boolean is greater than any text"},
        {"A1=3;A2=\"x\";A3=1", "RANK(3,A1:A3)", "", "n 1", "RANK passes over text cells"},
        {"", "LOG(8,1)", "", "e #DIV/0!", "a logarithm to the base 1 divides by zero"},
        {"", "LOG(-8)", "", "e #NUM!", "a logarithm of 0 or less is #NUM!"},
        {"", "SQRT(-1)", "", "e #NUM!", "an argument outside the domain is #NUM!"},
        {"", "LN(0)", "", "e #NUM!", "an argument outside the domain is #NUM!"},
    });
}

// xlscalc's own forms: an empty input cell, a plain formula in a named cell, an array formula's
// cells on one line with texts quoted, the currency of --locale.
TEST(XLSCommonAnswers, XlsCalcLines) {
    const rtl::TFormatSettings& inv = rtl::TFormatSettings::Invariant();
    // Formats a case as xlscalc prints it: the case's name, the kind and the value, parted by
    // tabs. A newline is added to each line, so a comparison also fails when there are too many or
    // too few lines.
    auto lines = [&](const char* AInputs, const char* AFormula, const char* AArea,
                     const rtl::TFormatSettings& AFormat) {
        std::string s;
        for (const std::string& l :
             xlscalc::ResultLines(xlscalc::RunCase({"c", AInputs, AFormula, AArea, 0}, AFormat)))
            s += l + "\n";
        return s;
    };
    // "A2=" leaves A2 blank, so COUNTBLANK adds 1 to 2*3. An area without a colon is a plain
    // formula in that cell, which ROW() below confirms by answering 1.
    EXPECT_EQ(lines("A1=2;A2=", "A1*3+COUNTBLANK(A1:A2)", "Z1", inv), "c\tn\t7\n");
    EXPECT_EQ(lines("", "ROW()", "Z1", inv), "c\tn\t1\n");
    // The cells are listed row by row, C1, D1, C2, D2. The text "TRUE" in B1 does not convert to a
    // number and gives #VALUE!, while the Boolean in A2 becomes 1 and then the text "1"; the #N/A
    // passes through unquoted.
    EXPECT_EQ(lines("A1=\"a\"\"b\";A2=TRUE;B1=\"TRUE\";B2=#N/A", "A1:B2*1&\"\"", "C1:D2", inv),
              "c\ta\tC1:#VALUE!;D1:#VALUE!;C2:\"1\";D2:#N/A\n");
    // The quote inside a text is doubled again on output, and the blank B2 reaches D2 as 0.
    EXPECT_EQ(lines("A1=\"a\"\"b\";A2=1.5;B1=TRUE", "A1:B2", "C1:D2", inv),
              "c\ta\tC1:\"a\"\"b\";D1:TRUE;C2:1.5;D2:0\n");
    const rtl::TFormatSettings sv = rtl::TFormatSettings::FromLocale("sv_SE.UTF-8");
    // The formula below needs the decimal comma: with a point as separator, 1234,5 would be two
    // arguments instead of the number 1234.5. The checks above have already run, so the skip
    // leaves out just the currency check.
    if (sv.DecimalSeparator != ',') GTEST_SKIP() << "no sv_SE locale";
    EXPECT_EQ(lines("", "DOLLAR(1234,5)", "", sv), "c\ts\t1 234,50 kr\n");
}

} // namespace xls::test
