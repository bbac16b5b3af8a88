// The formula evaluator over workbooks built in memory: the core values, the mended rules, the
// value stack's frame and storage, names, user functions, the dispatch and the argument walk.
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/formula/XLSFmlaDebugData5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSFuncDispatch5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "tools/xlscalc/CalcCases.h"
#include "tools/xlsfmla/FormulaBook.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace xls::test {

namespace {

struct TCase {
    const char* Formula;
    const char* Inputs;
    const char* Area;
    const char* Expected; // "KIND VALUE" per reported value, joined by " | "
};

std::string Run(const TCase& ACase,
                const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant()) {
    const auto results =
        xlscalc::RunCase({"c", ACase.Inputs, ACase.Formula, ACase.Area, 0}, AFormat);
    std::string s;
    for (const auto& r : results)
        s += (s.empty() ? "" : " | ") + std::string(1, r.Kind) + " " + r.Value;
    return s;
}

void ExpectCases(const std::vector<TCase>& ACases) {
    for (const TCase& c : ACases)
        EXPECT_EQ(Run(c), c.Expected) << "=" << c.Formula << " with " << c.Inputs;
}

} // namespace

// The values the engine must give exactly, whatever other programs do.
TEST(XLSEvaluate, ExactValues) {
    ExpectCases({
        {"(-2)^2", "", "", "n 4"},
        {"INT(-1.5)", "", "", "n -2"},
        {"MOD(-5,3)", "", "", "n 1"},
        {"ROUND(0.125,2)", "", "", "n 0.13"},
        {"SQRT(-4)", "", "", "e #NUM!"},
        {"UPPER(\"åäö\")", "", "", "s ÅÄÖ"},
        {"{1,2,3}+{10,20}", "", "A1:C1", "n 11 | n 22 | e #N/A"},
        {"N(TRUE)", "", "", "n 1"},
        {"ISERR(NA())", "", "", "b FALSE"},
        {"TRUE=\"x\"", "", "", "b FALSE"},
    });
}

// A failing evaluation leaves the evaluator usable: the next formula on it runs.
TEST(XLSEvaluate, FailureStaysInItsCell) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"SQRT(-4)", "#NUM!"},
        {"1+2", "3"},
        {"LN(0)", "#NUM!"},
        {"EXP(1000)", "#NUM!"},
        {"1E+308*10", "#NUM!"},
        {"ASIN(2)", "#NUM!"},
        {"2*3", "6"},
        // Numbers beyond an integer's range where the function needs an integer.
        {"NETWORKDAYS.INTL(1,10,1E+308)", "#NUM!"},
        {"WORKDAY.INTL(1,10,-1E+308)", "#NUM!"},
        {"WORKDAY(1,1E+308)", "#NUM!"},
        {"DATE(1E+308,1,1)", "#NUM!"},
    };
    for (const auto& [text, expected] : rows) {
        TXLSPtgBytes ptgs;
        ASSERT_GT(handler.EncodeFormula(text, ptgs, 0), 0) << text;
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 0, 0, ptgs.data(), int32_t(ptgs.size())),
                  expected)
            << text;
    }
}

// Array work in one cell is bounded as a whole: a whole column gives arrays over the rows in use
// only, and a cell whose arrays together would hold more elements than the bound (lowered here
// to 1,000) gives #NUM! with a warning naming it, while each array alone stays far within.
TEST(XLSEvaluate, ArrayWorkIsBoundedAsAWhole) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.Errors().SaveToList = true;
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    for (int32_t r = 0; r < 100; ++r)
        for (int32_t c = 0; c < 4; ++c)
            cells.StoreFloat(c, r, 0, r % 3);
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    auto eval = [&](const char* AText) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 5, 200, ptgs.data(), int32_t(ptgs.size()));
    };
    // Rows 1 to 100 hold 0, 1, 2, 0 ... (34 zeros, 33 ones, 33 twos in each column).
    const char* kOne = "SUM(--(A:D>{1,2,0,1}))";
    const char* kTwo = "SUM(--(A:D>{1,2,0,1}),--(A:D>{0,1,2,0}),--(A:D>{2,0,1,2}))";
    EXPECT_EQ(eval(kOne), "132");
    const int64_t limit = TXLSArrayBudget::Limit();
    TXLSArrayBudget::SetLimit(2000);
    EXPECT_EQ(eval(kOne), "132"); // arrays of 400 elements, a few alive at once
    EXPECT_TRUE(book.Errors().ErrorList().empty());
    EXPECT_EQ(eval(kTwo), "#NUM!");
    TXLSArrayBudget::SetLimit(limit);
    ASSERT_EQ(book.Errors().ErrorList().size(), 1u);
    EXPECT_EQ(book.Errors().ErrorList()[0].Text,
              "W0: The formula in Sheet1!F201 needs more than 2000 array elements at once: #NUM!");
    EXPECT_EQ(eval(kTwo), "396");
}

// Arrays of numbers and Booleans are built once and written in place: in a SUMPRODUCT of three
// 10,000-row arrays (a comparison, a column of numbers, a comparison of texts) each area is read
// once into a block, which an operator on numbers writes its result into; the texts'
// comparison and the last product take a block each: five blocks (the code before built about
// eleven, copying each operand again). A whole column's empty rows are held once, however many.
TEST(XLSEvaluate, ArraysAreBuiltOnceAndWholeColumnsKeepTheirEmptyRowsOnce) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.AddSheet("Sheet2");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    for (int32_t r = 0; r < 10000; ++r) {
        cells.StoreFloat(0, r, 0, r % 10);
        cells.StoreFloat(1, r, 0, 2);
        cells.StoreString(2, r, 0, r % 2 ? "x" : "y");
    }
    for (int32_t r = 0; r < 5; ++r)
        book.Manager().Worksheets()[1].Cells().StoreString(0, r, 0, "a");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    struct {
        const char* Formula;
        const char* Value;
        int64_t MaxElements;
    } const kCases[] = {
        // Rows with A above 5 (6 to 9 of every ten) and C "x" (odd rows): 2,000 rows of 2.
        {"SUMPRODUCT((A1:A10000>5)*(B1:B10000)*(C1:C10000=\"x\"))", "4000", 5 * 10000 + 16},
        // A block for the comparison, one for each minus, one for B.
        {"SUMPRODUCT(--(A:A>5),B:B)", "8000", 4 * 10000 + 16},
        {"SUMPRODUCT(--(Sheet2!A:A=\"\"))", "1048571", 64},
        {"SUMPRODUCT(--ISBLANK(Sheet2!B:B))", "1048576", 64},
    };
    for (const auto& c : kCases) {
        TXLSPtgBytes ptgs;
        ASSERT_GT(handler.EncodeFormula(c.Formula, ptgs, 0), 0) << c.Formula;
        const int64_t before = TXLSArrayItem::ElementsMade();
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, 0, ptgs.data(), int32_t(ptgs.size())),
                  c.Value)
            << c.Formula;
        EXPECT_LE(TXLSArrayItem::ElementsMade() - before, c.MaxElements) << c.Formula;
    }
}

// The arguments taken as arrays are marked once per compiled formula, however often it runs; a
// formula calling no function that takes arrays is never marked.
TEST(XLSEvaluate, ArrayArgumentsAreMarkedOncePerFormula) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    for (int32_t r = 0; r < 5; ++r)
        cells.StoreFloat(0, r, 0, r);
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    TXLSPtgBytes sum, plain, other;
    ASSERT_GT(
        handler.EncodeFormula("SUMPRODUCT(--(A1:A5>1))+LOOKUP(2,1/(A1:A5<>\"\"),A1:A5)", sum, 0),
        0);
    ASSERT_GT(handler.EncodeFormula("SUM(A1:A5)*2", plain, 0), 0);
    ASSERT_GT(handler.EncodeFormula("INDEX(A1:A5*10,2)", other, 0), 0);
    const int64_t before = handler.Evaluator().MarkingPasses();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, i, sum.data(), int32_t(sum.size())),
                  "7");
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, i, plain.data(), int32_t(plain.size())),
                  "20");
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, i, other.data(), int32_t(other.size())),
                  "10");
    }
    EXPECT_EQ(handler.Evaluator().MarkingPasses() - before, 2);
    // Another formula at the same address is marked anew.
    TXLSPtgBytes changed;
    ASSERT_GT(handler.EncodeFormula("INDEX(A1:A5*100,2)", changed, 0), 0);
    ASSERT_EQ(changed.size(), other.size());
    other = changed;
    EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, 0, other.data(), int32_t(other.size())),
              "100");
    EXPECT_EQ(handler.Evaluator().MarkingPasses() - before, 3);
}

// Texts held by arrays count by their bytes: LEN over REPT("x",30)&ROW(A1:A100) holds 3,192
// bytes of text in its concatenation, and more again in LEN's copy of it. Under a byte bound
// that fits (lowered here to 10,000) it answers right, and again after a refusal; past one
// (3,000) it is #NUM! with a warning naming the cell. Memory run out in the midst of a formula
// (a user function failing to allocate) is #NUM! with a warning too, never a silent #VALUE!.
TEST(XLSEvaluate, ArrayTextIsBoundedByBytes) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.Errors().SaveToList = true;
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    handler.SetUserFuncEvent([](const std::string&, TXLSUserFuncData&) { throw std::bad_alloc(); });
    auto eval = [&](const char* AText) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 5, 200, ptgs.data(), int32_t(ptgs.size()));
    };
    const char* kText = "SUMPRODUCT(LEN(REPT(\"x\",30)&ROW(A1:A100)))";
    const int64_t limit = TXLSArrayBudget::ByteLimit();
    struct {
        int64_t Bytes;
        const char* Formula;
        const char* Value;
        const char* Warning; // "" for none
    } const kCases[] = {
        {10000, kText, "3192", ""},
        {3000, kText, "#NUM!",
         "W0: The formula in Sheet1!F201 needs more than 3000 bytes of array text at "
         "once: #NUM!"},
        {10000, kText, "3192", ""},
        {limit, "1+MYFUNC(1)", "#NUM!",
         "W0: The formula in Sheet1!F201 needs more memory than could be had: #NUM!"},
    };
    for (const auto& c : kCases) {
        book.Errors().Clear();
        TXLSArrayBudget::SetByteLimit(c.Bytes);
        const std::string value = eval(c.Formula);
        TXLSArrayBudget::SetByteLimit(limit);
        EXPECT_EQ(value, c.Value) << c.Bytes << " " << c.Formula;
        const auto& list = book.Errors().ErrorList();
        if (*c.Warning) {
            ASSERT_EQ(list.size(), 1u) << c.Formula;
            EXPECT_EQ(list[0].Text, c.Warning);
        } else {
            EXPECT_TRUE(list.empty()) << c.Bytes << " " << c.Formula;
        }
    }
}

// A union of references and FREQUENCY's cells are walked over the rows that hold cells only, as
// one area is: whole sheets (17 billion positions each) end at once.
TEST(XLSEvaluate, WholeSheetsAreWalkedOverTheUsedRowsOnly) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.AddSheet("Sheet2");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    cells.StoreFloat(0, 0, 0, 1);
    cells.StoreFloat(1, 1, 0, 2);
    cells.StoreFloat(2, 2, 0, 3);
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"SUM((A1,A4:A5))", "1"},
        {"SUM((A:XFD,1:1048576))", "12"},
        {"COUNT((A1:XFD1048576,A:A,C3))", "5"},
        {"SUM((Sheet2!A:XFD,A:A))", "1"},
        {"COUNTA((B:B,A1:XFD1048576))", "4"},
        {"MAX((A1:A2,C:C))", "3"},
        {"INDEX(FREQUENCY(A1:XFD1048576,B1:B2),2)", "2"},
        {"INDEX(FREQUENCY(1:1048576,B1:B2),3)", "1"},
        {"ROWS(FREQUENCY(A1:C3,B:B))", "1048577"},
    };
    for (const auto& [text, expected] : rows) {
        TXLSPtgBytes ptgs;
        ASSERT_GT(handler.EncodeFormula(text, ptgs, 0), 0) << text;
        EXPECT_EQ(handler.EvaluateFormulaStr(nullptr, 0, 5, 5, ptgs.data(), int32_t(ptgs.size())),
                  expected)
            << text;
    }
}

// Malformed token arrays and argument-count errors give an error value, never an exception.
TEST(XLSEvaluate, MalformedTokensGiveErrors) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    const std::vector<std::vector<std::uint8_t>> arrays = {
        {},                                        // empty: no value
        {0x00},                                    // illegal id
        {0x24, 0, 0, 0, 0},                        // an older file format's reference
        {xptgAdd},                                 // operator without operands
        {xptgInt, 1, 0, 0, 0, xptgAdd},            // one operand
        {xptgFuncVar, 1, xfn5IF, 0},               // IF with one argument
        {xptgFuncVar, 255, xfn5SUM, 0},            // more arguments than values
        {xptgFunc, 0xFF, 0x7F},                    // unknown function id
        {xptgArray, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0}, // array constant without elements
        {xptgInt, 1, 0, 0, 0, xptgArray, 6, 0, 1, 0, 0, 0, 0, 0, 0, 0xE5}, // rows beyond int64
        {xptgStr, 5, 0, 'a', 0},                                           // text cut short
    };
    for (const auto& a : arrays) {
        const TXLSFormulaValue v =
            handler.EvaluateFormula(0, 0, 0, a.data(), static_cast<int32_t>(a.size()));
        EXPECT_EQ(v.ValType, xfvtError) << "array of " << a.size() << " bytes";
    }
}

// A size read from damaged tokens is refused before anything is allocated: an array too large
// raises at once (its columns were allocated before the size was tested: 300 million rows took
// 21 s), and an area of another workbook is held to the sheet like any other reference.
TEST(XLSEvaluate, DamagedSizesAreRefusedBeforeAllocating) {
    EXPECT_THROW(TXLSArrayItem(1, INT32_MAX), EXLSError);
    EXPECT_EQ(TXLSArrayItem(0, INT32_MAX).Height(), 0);
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    auto external = [&](std::uint64_t ARow1, std::uint64_t ARow2, std::uint16_t ACol1,
                        std::uint16_t ACol2) {
        TXLSPtgsXArea1d t{{xptgXArea1d, ARow1, ARow2, ACol1, ACol2}, 0, 0};
        std::vector<std::uint8_t> p(sizeof t);
        WritePtg(p.data(), t);
        return handler.EvaluateFormulaStr(nullptr, 0, 0, 0, p.data(), int32_t(p.size()));
    };
    EXPECT_EQ(external(0, UINT64_MAX, 0, UINT16_MAX), "#VALUE!");           // the whole sheet
    EXPECT_EQ(external(0x55004f0043000b02, 0x54004e0055004f00, 5, 5), "0"); // rows past the sheet
}

TEST(XLSEvaluate, MendedRules) {
    ExpectCases({
        // Powers: a whole exponent of a negative base is computed.
        {"(-2)^3", "", "", "n -8"},
        {"(-8)^(1/3)", "", "", "e #NUM!"},
        {"0^-1", "", "", "e #NUM!"},
        // Comparisons: numbers < texts < booleans; texts folded.
        {"TRUE<>\"x\"", "", "", "b TRUE"},
        {"\"z\"<TRUE", "", "", "b TRUE"},
        {"5<\"1\"", "", "", "b TRUE"},
        {"B1=C1", "", "", "b TRUE"},
        {"\"ä\"=\"Ä\"", "", "", "b TRUE"},
        // Rounding and remainders.
        {"ROUND(25,-1)", "", "", "n 30"},
        {"ROUND(-2.5,0)", "", "", "n -3"},
        {"ROUND(1.005,2)", "", "", "n 1.01"},
        {"MOD(5,-3)", "", "", "n -1"},
        {"EVEN(1E+10+1)", "", "", "n 10000000002"},
        {"GAMMALN(200)", "", "", "n 857.9336698258574"},
        // Text: whole-word case, blanks only, the length limit.
        {"PROPER(\"hello wORLD örjan\")", "", "", "s Hello World Örjan"},
        {"TRIM(\"  a  b  \")", "", "", "s a b"},
        {"REPT(\"ab\",100000)", "", "", "e #VALUE!"},
        {"LEN(REPT(\"a\",32767)&\"b\")", "", "", "e #VALUE!"},
        // Information: N, ISERR, TYPE of an empty cell.
        {"N(FALSE)", "", "", "n 0"},
        {"ISERR(1/0)", "", "", "b TRUE"},
        {"TYPE(A1)", "", "", "n 1"},
        // AND and OR skip texts and empty cells of references; the first error wins.
        {"AND(TRUE,A1)", "A1=\"abc\"", "", "b TRUE"},
        {"AND(A1:A3)", "A1=TRUE", "", "b TRUE"},
        {"OR(TRUE,#N/A)", "", "", "e #N/A"},
        {"OR(#N/A,TRUE)", "", "", "e #N/A"},
        {"AND(A1,A2)", "A1=#N/A;A2=#DIV/0!", "", "e #N/A"},
        {"AND(\"abc\")", "", "", "e #VALUE!"},
        // Arrays: size 1 broadcasts, a missing position is #N/A, the left error stays.
        {"{1,2,3}+{10;20}", "", "A1:C2", "n 11 | n 12 | n 13 | n 21 | n 22 | n 23"},
        {"{1,#N/A}+{#DIV/0!,#DIV/0!}", "", "A1:B1", "e #DIV/0! | e #N/A"},
        {"{1,2;3,4}+{1,2,3;4,5,6;7,8,9}", "", "A1:C3",
         "n 2 | n 4 | e #N/A | n 7 | n 9 | e #N/A | e #N/A | e #N/A | e #N/A"},
        {"{1,2,3}>{2;1}", "", "A1:C2", "b FALSE | b FALSE | b TRUE | b FALSE | b TRUE | b TRUE"},
        // An array given to a value argument runs per element (the cell shows the first); the
        // strict integer reader: beyond 32 bits #NUM!.
        {"CHAR({65,66})", "", "", "s A"},
        {"REPT(\"a\",2^32)", "", "", "e #NUM!"},
        {"LOG(8,1)", "", "", "e #DIV/0!"},
        // A number written as text with a thousands separator is no number.
        {"\"1,000\"+1", "", "", "e #VALUE!"},
    });
}

TEST(XLSEvaluate, ReferencesAndIntersection) {
    ExpectCases({
        {"B1:B10+0", "B4=11", "D4", "n 11"},
        {"B1:B10+0", "B4=11", "D12", "e #VALUE!"},
        {"B1:C10+0", "B4=11", "D4", "e #VALUE!"},
        {"A1:A10", "A5=3", "C5", "n 3"},
        // No cell in the formula's row or column (or only its own): #VALUE!.
        {"A1:A10", "A10=8", "A12", "e #VALUE!"},
        {"A1:A10", "", "A5", "e #VALUE!"},
        {"A1:A10", "", "D20", "e #VALUE!"},
        {"A3:C3", "B3=9", "B7", "n 9"},
        // A one-cell area is its cell from any row and column, also through a name.
        {"B3:B3+0", "B3=9", "D7", "n 9"},
        {"B3:B3", "B3=6", "A1", "n 6"},
        {"A2+One", "A2=1;B3=5;@One=$B$3:$B$3", "A11", "n 6"},
        {"B2:B3 A3:C3", "B3=4", "", "n 4"},
        {"A1:B2 C3:D4", "", "", "e #NULL!"},
        {"Sheet2!A1*2", "Sheet2!A1=21", "", "n 42"},
        {"IF(TRUE,B2,0)", "B2=5", "", "n 5"},
        {"ROW(5)", "", "", "e #REF!"},
        {"INDIRECT(\"B3\")", "B3=6", "", "n 6"},
        {"INDIRECT(\"'Sheet2'!B3\")", "Sheet2!B3=7", "", "n 7"},
        {"INDIRECT(\"Nosheet!A1\")", "", "", "e #REF!"},
        {"INDIRECT(\"R[1]C\",FALSE)", "B3=8", "B2", "n 8"},
        {"INDIRECT(\"Total\")", "@Total=40+2", "", "n 42"},
        {"INDIRECT(\"Nothing\")", "", "", "e #REF!"},
    });
}

TEST(XLSEvaluate, Names) {
    ExpectCases({
        {"Rate*4", "@Rate=0.25", "", "n 1"},
        {"Loop", "@Loop=Loop+1", "", "e #NAME?"},
        {"A+1", "@A=B+1;@B=A+1", "", "e #NAME?"},
        // A relative cell of a name is an offset from A1 applied to the evaluating cell.
        {"Same", "@Same=Sheet1!A1;C6=9", "C6", "n 9"},
        {"UpLeft", "@UpLeft=Sheet1!XFD1048576;B5=9", "C6", "n 9"},
        {"Above", "@Above=Sheet1!A1048576;C4=5", "C5", "n 5"},
        {"Fixed", "@Fixed=Sheet1!$B$2;B2=3", "", "n 3"},
        {"AND(Block)", "@Block=Sheet1!$A$1:$A$2;A1=TRUE;A2=FALSE", "", "b FALSE"},
    });
}

TEST(XLSEvaluate, ExternalCachedValues) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXc12ExternalLink* link = book.Manager().XLinks().AddExternalBook("Book2.xlsx", {"Data"});
    TXc12XSheetData* data = link->ExternalBook.SheetDataSet.Add();
    TXc12XRow* row = data->Add();
    for (int32_t c = 0; c < 2; ++c) {
        TXc12XCell* cell = row->Add();
        cell->Col = c;
        cell->SetAsFloat(10 + c);
    }
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    auto value = [&](const char* AText) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 5, 5, ptgs.data(), int32_t(ptgs.size()));
    };
    EXPECT_EQ(value("[1]Data!B1"), "11");
    EXPECT_EQ(value("[1]Data!C9"), "0");
    // An area of another workbook is the array of its cached values.
    EXPECT_EQ(value("[1]Data!A1:B1+1"), "11");
    EXPECT_EQ(value("TYPE([1]Data!A1:B1)"), "64");
    EXPECT_EQ(value("[1]Data:Data!A1"), "#REF!"); // over sheets of another workbook
}

TEST(XLSEvaluate, StructuredReferences) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    // B3:D11: a header row, seven data rows, a totals row.
    book.AddTable(0, "Table1", 1, 2, 3, 10, 1, 1, {"Price", "Tax", "Note"});
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    cells.UpdateFloat(1, 4, 42, 0);     // B5
    cells.UpdateBoolean(2, 5, true, 0); // C6
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    handler.SetTables(&book.Manager().Worksheets()[0].Tables());
    auto value = [&](const char* AText, int32_t ARow) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0, 7, ARow, true), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 7, ARow, ptgs.data(), int32_t(ptgs.size()));
    };
    EXPECT_EQ(value("Table1[[#This Row],[Price]]", 4), "42");
    EXPECT_EQ(value("Table1[[#This Row],[Price]]", 6), "0");
    EXPECT_EQ(value("OR(Table1[Tax])", 0), "TRUE");
    EXPECT_EQ(value("ROW(Table1[#Headers])", 0), "3");
    EXPECT_EQ(value("ROW(Table1[[#Totals],[Tax]])", 0), "11");
}

TEST(XLSEvaluate, UserFunctions) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.Manager().Worksheets()[0].Cells().UpdateString(1, 1, "cell", 0);
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    auto value = [&](const char* AText) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 5, 5, ptgs.data(), int32_t(ptgs.size()));
    };
    EXPECT_EQ(value("SUM(MYFUNC(1,2),3)"), "#N/A"); // no handler
    std::vector<std::string> seen;
    handler.SetUserFuncEvent([&](const std::string& AName, TXLSUserFuncData& AData) {
        seen.push_back(AName + ":" + std::to_string(AData.ArgCount()));
        if (AName == "MYFUNC") {
            EXPECT_TRUE(AData.GetAsBoolean(0));
            EXPECT_EQ(AData.GetAsString(1), "a");
            EXPECT_EQ(AData.GetAsFloat(2), 1);
            AData.SetResultAsFloat(42);
        } else if (AName == "CELLS") {
            int32_t c1, r1, c2, r2;
            AData.Dimensions(0, c1, r1, c2, r2);
            EXPECT_EQ(std::vector<int32_t>({c1, r1, c2, r2}), std::vector<int32_t>({1, 1, 3, 4}));
            AData.SetResultAsString(AData.GetAreaAsString(0, 1, 1));
        } else if (AName == "THROWS") {
            AData.GetAsFloat(5); // Index out of range
        }
    });
    EXPECT_EQ(value("MYFUNC(1,\"a\",TRUE)"), "42");
    EXPECT_EQ(value("CELLS(B2:D5)"), "cell");
    EXPECT_EQ(value("NOSET()"), "#NAME?");
    EXPECT_EQ(value("THROWS()&\"x\""), "#VALUE!");
    EXPECT_EQ(seen.size(), 4u);
}

TEST(XLSEvaluate, DispatchAndVolatile) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    auto eval = [&](const char* AText) {
        TXLSPtgBytes ptgs;
        EXPECT_GT(handler.EncodeFormula(AText, ptgs, 0), 0) << AText;
        return handler.EvaluateFormulaStr(nullptr, 0, 5, 5, ptgs.data(), int32_t(ptgs.size()));
    };
    EXPECT_EQ(eval("BAHTTEXT(\"x\")"), "#N/A");
    EXPECT_EQ(eval("RTD(1,2)"), "#N/A");
    eval("RAND()");
    EXPECT_TRUE(handler.Evaluator().Volatile());
    eval("NOW()-TODAY()");
    EXPECT_TRUE(handler.Evaluator().Volatile());
    eval("1+2");
    EXPECT_FALSE(handler.Evaluator().Volatile());
    // Every implemented function is reachable through the table built from the list.
    int implemented = 0;
    for (const TXc12FuncData& row : Xc12Functions)
        implemented += XLSFunctionImpl(row.Id) != nullptr;
    EXPECT_EQ(implemented, XLS_IMPLEMENTED_FUNCTION_COUNT);
    EXPECT_NE(XLSFunctionImpl(xfn5SUM), nullptr);
    EXPECT_EQ(XLSFunctionImpl(xfn5BAHTTEXT), nullptr);
    EXPECT_EQ(XLSFunctionImpl(5000), nullptr);
    // Exactly these may change without their arguments changing; each is recalculated always.
    std::vector<int32_t> volatileIds;
    for (const TXc12FuncData& row : Xc12Functions)
        if (XLSFunctionRecord(row.Id).Volatile) volatileIds.push_back(row.Id);
    EXPECT_EQ(volatileIds,
              (std::vector<int32_t>{xfn5RAND, xfn5DATE, xfn5TIME, xfn5DAY, xfn5MONTH, xfn5YEAR,
                                    xfn5HOUR, xfn5MINUTE, xfn5SECOND, xfn5NOW, xfn5TODAY}));
    EXPECT_FALSE(XLSFunctionRecord(-1).Volatile);
    // A function that works as another runs that one's implementation.
    EXPECT_EQ(XLSFunctionImpl(xfn5STDEV_S), XLSFunctionImpl(xfn5STDEV));
    EXPECT_EQ(XLSFunctionImpl(xfn5MIDB), XLSFunctionImpl(xfn5MID));
    EXPECT_NE(XLSFunctionImpl(xfn5FIND), XLSFunctionImpl(xfn5SEARCH));
}

TEST(XLSEvaluate, ArgumentCountErrorIsReportedAndGivesValue) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    book.Errors().SaveToList = true;
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    // IF with one argument compiles (the encoder does not check counts) and fails here.
    const std::vector<std::uint8_t> ptgs = {xptgBool, 1, xptgFuncVar, 1, xfn5IF, 0};
    const TXLSFormulaValue v = handler.EvaluateFormula(0, 0, 0, ptgs.data(), int32_t(ptgs.size()));
    EXPECT_EQ(v.vErr, errValue);
    EXPECT_EQ(book.Errors().LastError(), 4020);
}

TEST(XLSValueStack, StorageAndFrame) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TValueStack s(&book.Manager());
    s.Clear(false, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        s.Push(double(i));
    EXPECT_EQ(s.StackSize(), 2);
    EXPECT_EQ(s.Capacity(), 127);
    for (int i = 3; i < 128; ++i)
        s.Push(double(i));
    EXPECT_EQ(s.Capacity(), 254);
    s.Clear(false, 0, 0, 0);
    EXPECT_EQ(s.Capacity(), 254); // kept
    s.Push(1.0);
    s.Push(2.0);
    s.Push(3.0);
    s.SetResult(2);
    EXPECT_EQ(s.PopRes().vFloat, 3);
    EXPECT_EQ(s.PopRes().vFloat, 2);
    s.Push(9.0);
    EXPECT_EQ(s.StackSize(), 1);
    EXPECT_EQ(s.Peek(0).vFloat, 9);
    EXPECT_EQ(s.Peek(1).vFloat, 1);
    s.Clear(false, 0, 0, 0);
    s.Push(1.0);
    EXPECT_THROW(s.SetResult(3), EXLSError);
}

TEST(XLSValueStack, Conversions) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    cells.UpdateString(0, 0, "12", 0);
    TValueStack s(&book.Manager());
    s.SetFormatSettings(rtl::TFormatSettings::Invariant());
    s.Clear(false, 0, 3, 3);
    cells.UpdateString(0, 1, "x", 0);
    cells.UpdateBoolean(0, 2, true, 0);
    s.Push(0, 0); // A1 holding the text 12: its number for the strict reader too
    double d = -1;
    TXc12CellError e;
    EXPECT_TRUE(s.GetAsFloatNum(s.Peek(0), d, e));
    EXPECT_EQ(d, 12);
    EXPECT_EQ(e, errUnknown);
    EXPECT_TRUE(s.GetAsFloat(s.Peek(0), d, e));
    EXPECT_EQ(d, 12);
    s.Push(0, 1); // a text that is no number
    EXPECT_TRUE(s.GetAsFloatNum(s.Peek(0), d, e));
    EXPECT_EQ(e, errValue);
    s.Push(0, 2); // a Boolean in a cell: no value
    EXPECT_FALSE(s.GetAsFloatNum(s.Peek(0), d, e));
    s.Push(1, 0, 1, 9); // B1:B10 seen from D4: B4, intersected for the strict reader too
    cells.UpdateFloat(1, 3, 7, 0);
    EXPECT_TRUE(s.GetAsFloatNum(s.Peek(0), d, e));
    EXPECT_EQ(d, 7);
    const std::vector<std::pair<double, const char*>> texts = {
        {1e15, "1E15"}, {0.1 + 0.2, "0.3"}, {0.00001, "1E-5"}, {0.0001, "0.0001"}, {-2.5, "-2.5"}};
    for (const auto& [v, t] : texts)
        EXPECT_EQ(s.FloatToText(v), t);
    // Integers beyond 32 bits are #NUM!.
    s.Push(5e9);
    s.SetResult(1);
    int32_t i;
    EXPECT_FALSE(s.PopResInt(i));
    EXPECT_EQ(s.Peek(0).vErr, errNum);
}

TEST(XLSValueStack, IteratorWalks) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSCellMMU& cells = book.Manager().Worksheets()[0].Cells();
    cells.UpdateFloat(0, 0, 1, 0);
    cells.UpdateError(0, 1, errDiv0, 0);
    cells.UpdateFloat(0, 2, 3, 0);
    TValueStack s(&book.Manager());
    s.Clear(false, 0, 5, 5);
    s.Push(0, 0, 0, 999); // A1:A1000: only the rows that hold cells are visited
    TValStackIterator& it = s.Iterator();
    auto walk = [&]() {
        std::string r;
        it.BeginIterate(s.Peek(0), false);
        while (it.Next())
            r += it.Result().ValType == xfvtError ? "E" : std::to_string(int(it.Result().vFloat));
        return r;
    };
    EXPECT_EQ(walk(), "1E3");
    it.IgnoreError = true;
    EXPECT_EQ(walk(), "13");
    it.IgnoreError = false;
    it.BeginIterate(s.Peek(0), true);
    int n = 0;
    while (it.Next())
        ++n;
    EXPECT_EQ(n, 2);
    TXc12CellError err;
    EXPECT_TRUE(it.ResIsError(err));
    EXPECT_EQ(err, errDiv0);
}

TEST(XLSEvaluate, DebugEvaluateStopsAfterSteps) {
    xlsfmla::TFormulaBook book;
    book.AddSheet("Sheet1");
    TXLSFormulaHandler handler(&book.Manager(), rtl::TFormatSettings::Invariant());
    TXLSPtgBytes ptgs;
    ASSERT_GT(handler.EncodeFormula("1+2+ABS(-3)", ptgs, 0), 0);
    TFmlaDebugItems debug;
    debug.Steps = 3;
    handler.Evaluator().DebugEvaluate(debug, 0, 0, 0, ptgs.data(), int32_t(ptgs.size()));
    EXPECT_EQ(debug.CurrPtgs, 5 + 5 + 1);
    debug.Steps = 100;
    debug.CollectFormulas = true;
    handler.Evaluator().DebugEvaluate(debug, 0, 0, 0, ptgs.data(), int32_t(ptgs.size()));
    ASSERT_EQ(debug.FmlaItems.Count(), 1);
    EXPECT_EQ(debug.FmlaItems.GetItems(0).Result.vFloat, 3);
}

} // namespace xls::test
