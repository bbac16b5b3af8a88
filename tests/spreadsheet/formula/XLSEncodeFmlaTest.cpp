// The encoder: postfix order by the dump, token fields, numbered errors.
#include "FormulaFixture.h"

#include "spreadsheet/formula/XLSFmlaDebugData5.h"

namespace xls::test {

using Encoder = FormulaFixture;

// Each row pairs a formula with the dump of its tokens in evaluation order. Powers group from the
// left, so 2^3^2 dumps as (2^3)^2, and the unary minus binds before the power, so -2^2 squares
// minus two. Parentheses and blanks stay as tokens of their own, and an omitted argument still
// counts: IF(A1,,2) calls IF with 3.
TEST_F(Encoder, PostfixOrder) {
    struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"A1+B1*C1", "A1 B1 C1 * + "},
        {"(A1+B1)*C1", "A1 B1 + ( C1 * "},
        {"2^3^2", "2 3 ^ 2 ^ "},
        {"-2^2", "2 u- 2 ^ "},
        // Comparisons share one precedence, left to right.
        {"1=2<3", "1 2 = 3 < "},
        {"A1=B1<C1", "A1 B1 = C1 < "},
        {"SUM(1,2,3)", "1 2 3 SUM(3) "},
        {"SUM()", "SUM(0) "},
        {"IF(A1,,2)", "A1 {,} 2 IF(3) "},
        {"IF(,1,2)", "{,} 1 2 IF(3) "},
        {"IF(A1,1,)", "A1 1 {,} IF(3) "},
        {"IF(A1, ,2)", "A1 {,} 2 IF(3) "},
        {"PI()", "PI "},
        {"MYFUNC(1)", "1 MYFUNC(1) "},
        {"_xlfn.NOSUCH(1)", "1 _xlfn.NOSUCH(1) "},
        {"_xlfn.STDEV.S(1)", "1 STDEV.S(1) "},
        {"(A1,B1)", "A1 B1 {U} ( "},
        {"{1,2;3,4}", "1 2 3 4 {a[2:2]} "},
        {"{1,-2}", "1 2 u- {a[2:1]} "},
        {"Sheet1!#REF!+1", "#REF! 1 + "},
        {"Rate+1", "Rate 1 + "},
        {"A1 B1", "A1 B1 {I} "},
        {"SUM(A1 :B2)", "A1 {ws} B2 : SUM(1) "},
        {"1 +2", "1 {ws} 2 + "},
        {"Sheet2!A1+'My Sheet:It''s'!B2", "Sheet2!A1 My Sheet:It's!B2 + "},
        {"A:A+3:5", "A1:A1048576 A3:XFD5 + "},
    };
    for (auto& c : cases)
        EXPECT_EQ(Dump(c.In), c.Out) << c.In;
}

TEST_F(Encoder, NumbersAndReferenceFields) {
    TXLSPtgBytes p;
    struct {
        const char* In;
        std::uint8_t Id;
    } nums[] = {{"3", xptgInt},
                {"2147483647", xptgInt},
                {"2147483648", xptgNum},
                {"1.5", xptgNum},
                {"1E300", xptgNum}};
    // A whole number is an integer token up to 2147483647, the largest signed 32-bit value; one
    // more turns it into a floating-point token.
    for (auto& c : nums) {
        ASSERT_GT(Compile(c.In, p), 0) << c.In;
        EXPECT_EQ(p[0], c.Id) << c.In;
    }
    // Compile returns the token bytes written, so the expected lengths pin the token layouts as
    // well.
    ASSERT_EQ(Compile("$A$1", p), 11);
    auto r = ReadPtg<TXLSPtgsRef>(p.data());
    // A1 is column 0 and row 0, so only the absolute flags are left in the fields. The unary plus
    // hands the macro a plain integer copy of the field.
    EXPECT_EQ(+r.Col, XLS_COL_ABS);
    EXPECT_EQ(+r.Row, XLS_ROW_ABS);
    ASSERT_EQ(Compile("A:A", p), 21);
    auto a = ReadPtg<TXLSPtgsArea>(p.data());
    // Rows are zero-based: 0xFFFFF is 1048575, the last of 1048576 rows.
    EXPECT_EQ(+a.Row2, 0xFFFFFu);
    // Two reference tokens of 14 and 15 bytes and one byte for the operator, so the second
    // reference starts at offset 14.
    ASSERT_EQ(Compile("[1]Data!A1+[2]Sheet1:Sheet3!A1", p), 14 + 15 + 1);
    EXPECT_EQ(p[0], xptgXRef1d);
    // The book number in brackets counts from 1, the stored index from 0: [1] gives 0 and [2]
    // gives 1.
    EXPECT_EQ(+ReadPtg<TXLSPtgsXRef1d>(p.data()).ExtBook, 0);
    EXPECT_EQ(p[14], xptgXRef3d);
    auto x = ReadPtg<TXLSPtgsXRef3d>(p.data() + 14);
    EXPECT_EQ(+x.ExtBook, 1);
    EXPECT_EQ(+x.Sheet2, 2);
    ASSERT_EQ(Compile("Sheet2!A1", p), 12);
    EXPECT_EQ(+ReadPtg<TXLSPtgsRef1d>(p.data()).Sheet, 1);
    TXLS3dCellArea area;
    EXPECT_EQ(IsSimpleName(&Book.Manager(), p.data(), 12, area), xsntRef);
    EXPECT_EQ(+area.SheetIndex, 1);
    ASSERT_EQ(Compile("Sheet2!$B$2:C3", p), 22);
    EXPECT_EQ(IsSimpleName(&Book.Manager(), p.data(), 22, area), xsntArea);
    // $B is column 1 with its flag set, while the relative row of C3 is a bare 2.
    EXPECT_EQ(+area.Col1, 1 | XLS_COL_ABS);
    EXPECT_EQ(+area.Row2, 2);
}

// Every refusal is a numbered error and compiles to nothing; nothing is half-compiled.
TEST_F(Encoder, RefusalsAreNumberedErrors) {
    // Filled beforehand, so that the size check after the loop can tell an untouched output from a
    // cleared one.
    TXLSPtgBytes p = {1, 2, 3};
    struct {
        const char* In;
        int Error;
    } cases[] = {
        {"Sheet9!A1", 4016},
        {"(1,2)", 4018},
        {"{1,2;3}", 4022},
        {"NoName+1", 4019},
        {"Sheet2!Nope", 4019},
        {"[7]Data!A1", 4012},
        {"[1]Nope!A1", 4016},
        {"SIN(1,2)", 4021},
        {"ROUND(1)", 4020},
        {"1+", 4015},
        {"Sheet1:Sheet2!Rate", 4019},
        {"A1:", 4015},
        {"1.:2.3", 4018}, // found by the fuzz loop: no range of plain values
        {"A1:\"x\"", 4018},
        {"(-A1):B2", 4018},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Compile(c.In, p), 0) << c.In;
        EXPECT_EQ(LastError(), c.Error) << c.In;
    }
    EXPECT_EQ(p.size(), 3u); // untouched
    // 256 arguments are one too many; 255 pass.
    std::string args(254, ',');
    // 254 commas separate 255 empty arguments; the extra comma below makes the 256th.
    EXPECT_GT(Compile("SUM(" + args + ")", p), 0);
    EXPECT_EQ(Compile("SUM(" + args + ",)", p), 0);
    EXPECT_EQ(LastError(), 4021);
    // A working buffer overflow is a numbered error too.
    std::string big = "0";
    for (int i = 0; i < 2700; ++i)
        big += "+Table1[]";
    EXPECT_EQ(Compile(big, p), 0);
    EXPECT_EQ(LastError(), 4006);
}

TEST_F(Encoder, DebugItemsSpanTheirText) {
    TFmlaDebugItems dbg;
    TXLSPtgBytes p;
    int32_t n = Handler.EncodeFormula("SUM(A1,2)", p, 0, 0, 0, &dbg);
    ASSERT_GT(n, 0);
    // The SUM call is the last token and takes 4 bytes, so it starts at n - 4.
    TFmlaDebugItem* f = dbg.FindOffs(n - 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FP1, 1);
    // Positions count from 1 and include the last character: the call spans all 9 characters of
    // the text.
    EXPECT_EQ(f->FP2, 9);
    // Offset 1 falls inside the first token, A1, and an item is found only by the offset where its
    // token starts.
    EXPECT_EQ(dbg.FindOffs(1), nullptr);
    EXPECT_EQ(Dump("1+2"), "1 2 + ");
}

} // namespace xls::test
