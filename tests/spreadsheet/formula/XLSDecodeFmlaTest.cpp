// The decoder: package texts read back as written, the display form under a locale.
#include "FormulaFixture.h"

namespace xls::test {

using Decoder = FormulaFixture;

// Each text compiles and comes back in the package form; "=" means unchanged.
TEST_F(Decoder, PackageFormReadsBack) {
    struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"A1+B1*C1", "="},
        {"(A1+B1)*C1", "="},
        {"SUM(1,2,3)", "="},
        {"IF(A1,,2)", "="},
        {"PI()", "="},
        {"\"a\"\"b\"&\"\"", "="},
        {"0.1+1E+300+1.5E-7+123456789012345.67", "0.1+1E300+1.5E-7+123456789012345.67"},
        {"1.50", "1.5"},
        {"sum(1)", "SUM(1)"},
        {"{1,2;3,4}", "="},
        {"{-1,\"a\";TRUE,#N/A}", "="},
        {"$A:$A+A:C+1:4+$2:$3", "="},
        {"A1:A1048576", "A:A"},
        {"$A$1:$A$1048576", "="},
        {"_xlfn.STDEV.S(A1:A3)", "="},
        {"STDEV.S(A1:A3)", "_xlfn.STDEV.S(A1:A3)"},
        {"IFERROR(1,2)+SUMIFS(A:A,B:B,1)+WORKDAY(1,2)", "="},
        {"_xlfn.NOSUCH(1)+_xll.ADDIN(2)", "="},
        {"'My Sheet'!A1+'It''s'!B2", "="},
        {"'Sheet1'!A1", "Sheet1!A1"},
        {"Sheet1:Sheet2!A1+'Sheet1:My Sheet'!A1", "="},
        {"[1]Data!A1+'[1]Sheet 1'!$B$2", "="},
        {"[2]Sheet1:Sheet3!A1:B2", "="},
        {"Sheet1!#REF!+[1]Data!#REF!", "="},
        {"Rate*2+Sheet2!Local", "="},
        {"A1:B2 B2:C3", "="},
        {"(A1,B2)", "="},
        // Blanks where they were typed.
        {"1 + 2", "="},
        {" SUM( 1 , 2 ) ", "="},
        {"IF(A1, ,2)", "="},
        {"( 1 )*-  2 %", "="},
        {"Table1[]+Table1[Price]+Table1[[#Headers],[Price]]", "="},
        {"SUM(Table1[[Price]:[Tax]])+Table1[#This Row]", "="},
        {"Table1[[#This Row],[It''s]]", "="},
        {"table1[price]", "Table1[Price]"},
        {"SUBTOTAL(109,[Price])+SUM([[#This Row],[Tax]])", // inside Table1: a row item is named
         "SUBTOTAL(109,[Price])+SUM(Table1[[#This Row],[Tax]])"},
        {"Other[A]*Table1[Tax]", "="},
        {"-A1%", "="},
        {"2^-1", "="},
        {"TRUE()", "="},
    };
    for (auto& c : cases) {
        std::string want = std::string(c.Out) == "=" ? c.In : c.Out;
        std::string got = Package(c.In);
        EXPECT_EQ(got, want) << c.In;
        EXPECT_EQ(Package(got), got) << "second round of " << c.In;
    }
}

// A structured reference as an argument among others: IF, CHOOSE and SUM around a qualified
// and an unqualified column, #All, #Headers and the @ short form (written in the long form, with
// its table named). Each text compiles, and its package text compiles again to the same text.
TEST_F(Decoder, TableArgumentsWriteBackAsRead) {
    const std::pair<const char*, const char*> items[] = {
        {"Table1[Price]", "="},
        {"[Price]", "="},
        {"Table1[#All]", "="},
        {"[#All]", "="},
        {"[#Headers]", "="},
        {"Table1[[#Headers],[Tax]]", "="},
        {"[@Price]", "Table1[[#This Row],[Price]]"},
        {"Table1[@[It''s]]", "Table1[[#This Row],[It''s]]"},
        {"[@]", "Table1[#This Row]"},
    };
    const char* const forms[] = {"IF(A1,%,2)", "CHOOSE(1,%,2)", "SUM(%,%,1)", "SUM(1,%)"};
    auto fill = [](std::string AForm, const std::string& AItem) {
        for (std::size_t k; (k = AForm.find('%')) != std::string::npos;)
            AForm.replace(k, 1, AItem);
        return AForm;
    };
    for (const auto& [item, out] : items)
        for (const char* form : forms) {
            std::string in = fill(form, item);
            std::string want = fill(form, std::string(out) == "=" ? item : out);
            std::string got = Package(in);
            EXPECT_EQ(got, want) << in;
            EXPECT_EQ(Package(got), got) << "second round of " << in;
        }
}

TEST_F(Decoder, SheetNamesQuotedOnlyWhenNeeded) {
    for (const char* s : {"2023", "A1", "R1C1", "R", "C12", "Blad 1", "a-b", "TRUE", "Ab.c"})
        EXPECT_EQ(TXLSFormulaDecoder::CheckNameChars(s), std::string("'") + s + "'") << s;
    for (const char* s : {"Sheet_1", "Försäljning", "XFE1", "ABCD1", "Sales2", "RC2X"})
        EXPECT_EQ(TXLSFormulaDecoder::CheckNameChars(s), s) << s;
    EXPECT_EQ(TXLSFormulaDecoder::CheckNameChars("It's"), "'It''s'");
}

TEST_F(Decoder, DisplayForm) {
    EXPECT_EQ(Display("[1]Data!A1+LOG10(100)"), "[Book.xlsx]Data!A1+LOG10(100)");
    EXPECT_EQ(Display("_xlfn.STDEV.S(A1:A3)"), "STDEV.S(A1:A3)");
    EXPECT_EQ(Display("0.1+1/3"), "0.1+1/3");
}

class DecoderSv : public FormulaFixture {
protected:
    static rtl::TFormatSettings Sv() {
        rtl::TFormatSettings sv;
        sv.DecimalSeparator = ',';
        sv.ListSeparator = ';';
        return sv;
    }
    DecoderSv() : FormulaFixture(Sv()) {}
};

// The same package texts under Swedish settings; the user's own text reads with them.
TEST_F(DecoderSv, PackageTextIgnoresTheLocale) {
    EXPECT_EQ(Package("SUM(1.5,2)+{1,2;3,4}"), "SUM(1.5,2)+{1,2;3,4}");
    EXPECT_EQ(Display("SUM(1,5;2)", false), "SUM(1,5;2)");
    TXLSPtgBytes p;
    ASSERT_GT(Handler.EncodeFormula("SUM(1,5;2)", p, 0, 0, 0, false), 0);
    EXPECT_EQ(Handler.DecodeFormula(nullptr, 0, p.data(), int32_t(p.size()), true), "SUM(1.5,2)");
    // Strict is per call: the next file-form compile reads "," as a separator again.
    EXPECT_EQ(Package("SUM(1,5)"), "SUM(1,5)");
}

TEST_F(Decoder, BadArraysRaise) {
    TXLSPtgBytes p = {xptgAdd};
    EXPECT_THROW(Handler.DecodeFormula(nullptr, 0, p.data(), 1, true), EXLSError);
    p = {0x00};
    EXPECT_THROW(Handler.DecodeFormula(nullptr, 0, p.data(), 1, true), EXLSError);
    p = {xptgRef, 1, 2}; // cut short
    EXPECT_THROW(Handler.DecodeFormula(nullptr, 0, p.data(), 3, true), EXLSError);
    p = {xptgArrayChildFmla97};
    EXPECT_THROW(Handler.DecodeFormula(nullptr, 0, p.data(), 1, true), EXLSError);
    EXPECT_EQ(Handler.DecodeFormula(nullptr, 0, nullptr, 0, true), "???");
    // Deep and wide decodes grow the stack: 1,000 array elements.
    std::string arr = "{1";
    for (int i = 0; i < 999; ++i)
        arr += ",1";
    arr += "}";
    EXPECT_EQ(Package(arr), arr);
}

} // namespace xls::test
