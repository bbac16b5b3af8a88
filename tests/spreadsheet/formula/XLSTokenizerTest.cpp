// The tokenizer: token sequences by their dump, numbered errors, locales and bounds.
#include "spreadsheet/formula/XLSTokenizer5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

#include <string>

namespace xls {

namespace {

// One tokenizer with its error manager and token list, kept over several calls of Run, so a test
// can switch the tokenizer's mode between two texts. Errors stands before Tok because Tok is built
// with its address; in this order it is constructed first and destroyed last.
struct TTok {
    TXLSErrorManager Errors;
    TXLSTokenizer Tok{&Errors};
    TXLSTokenList List;
    TTok() { Errors.SaveToList = true; }
    // The dump joined by "|", or "E<number>" of the first error reported.
    std::string Run(const std::string& AText) {
        // Run is called many times on one object. An error left from the previous text would
        // otherwise be returned as the result of this one.
        Errors.Clear();
        Errors.ErrorList().clear();
        Tok.SetFormula(AText);
        bool parsed = Tok.Parse(List);
        // Looked at before the result of Parse, so a text that reports an error counts as failed
        // whatever Parse returned. Only the first number is given; later messages do not affect
        // the outcome.
        if (!Errors.ErrorList().empty()) return "E" + std::to_string(Errors.ErrorList()[0].Number);
        // No tokens and no error either, the outcome expected of an empty text and of one holding
        // only spaces.
        if (!parsed) return "<none>";
        std::vector<std::string> lines;
        List.Dump(lines);
        std::string s;
        for (auto& l : lines)
            s += (s.empty() ? "" : "|") + l;
        return s;
    }
};

} // namespace

// Several cases sit on either side of a limit: XFD1 and A1048576 are cells, while XFE1 and
// A1048577 lie one column or row past the sheet and become names. A space depends on its place:
// between two operands it is the intersection operator, after "SUM(" it is white space dumped with
// its count, and in "SUM (A1)" it turns the function into a name.
TEST(Tokenizer, TokenSequences) {
    TTok t;
    struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"SUM(A1:B2)", "[function] SUM(|[col] A|[row] 1|:|[col] B|[row] 2|)"},
        {"A1 B1", "[col] A|[row] 1|[op] {Intersect}|[col] B|[row] 1"},
        {"SUM( A1 )", "[function] SUM(|[WS] \"1\"|[col] A|[row] 1|[WS] \"1\"|)"},
        {"$B$3", "[col] $B|[row] $3"},
        {"$10:$20", "[row] $10|:|[row] $20"},
        {"A:C", "[col] A|:|[col] C"},
        {"XFD1", "[col] XFD|[row] 1"},
        {"XFE1+ABCD1", "[name] XFE1|[op] +|[name] ABCD1"},
        {"A1048576+A1048577", "[col] A|[row] 1048576|[op] +|[name] A1048577"},
        {"SUM (A1)", "[name] SUM|[op] {Intersect}|(|[col] A|[row] 1|)"},
        {"\"a\"\"b\"", "[const] a\"b"},
        {"{1,2;3,4}", "[array] {|[const num] 1|[arg sep]|[const num] 2|;|[const num] 3|[arg sep]|"
                      "[const num] 4|[array] }"},
        {"1E5+.5", "[const num] 100000|[op] +|[const num] 0.5"},
        {"TRUE+true", "[bool] TRUE|[op] +|[name] true"},
        // A name before "(" is a call, TRUE only a whole word.
        {"LOG10(100)", "[function] LOG10(|[const num] 100|)"},
        {"TRUE()", "[function] TRUE(|)"},
        {"TRUEX", "[name] TRUEX"},
        {"'My Sheet'!A1", "[sheet name] My Sheet|!|[col] A|[row] 1"},
        {"'It''s'!A1", "[sheet name] It's|!|[col] A|[row] 1"},
        {"'x'''!A1", "[sheet name] x'|!|[col] A|[row] 1"},
        {"'Jan:Mar'!B2", "[sheet name] Jan|:|[sheet name] Mar|!|[col] B|[row] 2"},
        {"'[Book.xlsx]Data'!A1", "[workbook name] Book.xlsx|[sheet name] Data|!|[col] A|[row] 1"},
        {"[1]Data!A1", "[workbook name] 1|[sheet name] Data|!|[col] A|[row] 1"},
        {"Sheet1!#REF!", "[sheet name] Sheet1|!|#REF!"},
        {"Table1[[#Headers],[Price]]",
         "[table] Table1|[table special] Headers|[arg sep]|[table col] Price|]"},
        {"Table1[A]", "[table] Table1|[table col] A|]"},
        {"_xlfn.STDEV.S(A1:A3)", "[function] _xlfn.STDEV.S(|[col] A|[row] 1|:|[col] A|[row] 3|)"},
        {"A1=B1<C1", "[col] A|[row] 1|[op] =|[col] B|[row] 1|[op] <|[col] C|[row] 1"},
        {"-1%", "[op] u-|[const num] 1|[op] %"},
        {"  1 ", "[WS] \"2\"|[const num] 1|[space * 1]"},
        {"Försäljning!A1", "[sheet name] Försäljning|!|[col] A|[row] 1"},
        {"   ", "<none>"},
        {"", "<none>"},
    };
    for (auto& c : cases)
        EXPECT_EQ(t.Run(c.In), c.Out) << c.In;
}

TEST(Tokenizer, NumberedErrorsNeverPartialSuccess) {
    TTok t;
    struct {
        const char* In;
        int Error;
    } cases[] = {
        {"\"abc", 4004},
        {"{}", 4005},
        {"1E", 4002},
        {".", 4003},
        {"#ref!", 4001},
        {"''!A1", 4011},
        {"(1", 4007},
        {"1+-", 4008},
        {"0:3", 4010},
        {"1:1048577", 4010},
        {"'x", 4013},
        {"'x'A1", 4013},
        {"1 ? 2", 4006},
        {"A1)", 4006},
        {"Table1[[#All", 4027},
        // Found by the fuzz loop: operands side by side, an operator without its left one.
        {"22\"\"", 4006},
        {":22", 4006},
        {"$A$1(1)", 4006},
        {"[#All]12", 4006},
    };
    for (auto& c : cases)
        EXPECT_EQ(t.Run(c.In), "E" + std::to_string(c.Error)) << c.In;
}

TEST(Tokenizer, LocaleSeparatorsOnlyWhenNotStrict) {
    TTok t;
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    sv.ListSeparator = ';';
    t.Tok.SetStrictMode(false, sv);
    EXPECT_EQ(t.Run("1,5"), "[const num] 1.5");
    EXPECT_EQ(t.Run("SUM(1;2)"), "[function] SUM(|[const num] 1|[arg sep]|[const num] 2|)");
    // The same settings are passed again, so only the strict flag differs. With them in force
    // "1,2" would be the single number 1.2; here the comma has to separate two arguments.
    t.Tok.SetStrictMode(true, sv);
    EXPECT_EQ(t.Run("SUM(1,2)"), "[function] SUM(|[const num] 1|[arg sep]|[const num] 2|)");
}

// Long inputs cost no stack: operator chains and argument lists are read in a loop, nesting
// and length are bounded.
TEST(Tokenizer, BoundedTextAndNesting) {
    TTok t;
    std::string commas = "SUM(" + std::string(4000, ',') + ")";
    // A dump of this text starts with "[", so the first character tells success from an error
    // number without spelling out thousands of tokens.
    EXPECT_NE(t.Run(commas).substr(0, 1), "E");
    std::string chain = "1";
    for (int i = 0; i < 4000; ++i)
        chain += "+1";
    EXPECT_NE(t.Run(chain).substr(0, 1), "E");
    EXPECT_EQ(t.Run(std::string(70000, ',')), "E4006");
    EXPECT_EQ(t.Run(std::string(300, '(') + "1" + std::string(300, ')')), "E4006");
    // Found by the fuzz loop: thousands of unclosed groups cost one message, not one each.
    EXPECT_EQ(t.Run("m" + std::string(4000, '(') + "x"), "E4006");
    // Run clears the list when it starts, not when it ends, so the messages of the last text can
    // still be counted here.
    EXPECT_EQ(t.Errors.ErrorList().size(), 1u);
    // With the case of 300 above, this places the nesting limit between the two depths without
    // fixing its exact value.
    EXPECT_NE(t.Run(std::string(200, '(') + "1" + std::string(200, ')')).substr(0, 1), "E");
}

} // namespace xls
