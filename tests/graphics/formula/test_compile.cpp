// Function table, tokenizer and compiler of the graphic formula language.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/formula/QvGDIFormulaTypes.h"
#include "graphics/formula/QvGDITokenizer.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Binds names to opaque value pointers (addresses of map entries; never dereferenced).
struct TFakeDocument {
    // The byte code holds the addresses of these numbers. A map leaves its nodes in place when
    // names are added, so code compiled earlier stays bound to the right entry. Lookup is by exact
    // case, so RECT1.X binds only if the compiler asks for the name in lower case.
    std::map<std::string, double> Values;
    std::vector<std::string> Reports;
    TQvGDIErrorManager Errors;

    TFakeDocument() {
        // The handler keeps a pointer to this object, so a document has to stay where it was
        // built; a copy would go on reporting into the first one's list.
        Errors.SetOnError([this](const std::string& s) { Reports.push_back(s); });
    }
    // Throws std::out_of_range for a name that was not set, so a mistyped name fails the test
    // instead of adding an entry with an address of its own.
    TQvGDIValue* Ptr(const std::string& AName) {
        return reinterpret_cast<TQvGDIValue*>(&Values.at(AName));
    }
    // The map is searched at each call, not when the resolver is made, so a name added later is
    // found by the next compile. It uses find because operator[] would add the unknown name and so
    // bind it; null leads to the report "Unknown value".
    TQvGDIObjectNameProc Resolver() {
        return [this](const std::string& AName) -> TQvGDIValue* {
            auto it = Values.find(AName);
            return it == Values.end() ? nullptr : reinterpret_cast<TQvGDIValue*>(&it->second);
        };
    }
    bool Compile(TQvGDIFormula& AFormula) {
        return QvGDICompileFormula(&Errors, AFormula, Resolver());
    }
};

std::string Hex(const std::vector<uint8_t>& ABytes) {
    std::string s;
    // Room for exactly a space, two digits and the closing zero; a byte needs no more than two
    // digits.
    char buf[4];
    for (uint8_t b : ABytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
        s += buf;
    }
    return s;
}

// Gives a pointer the way the tests expect it in byte code, lowest byte first: 0x1234 becomes "34
// 12 00 00 00 00 00 00". Shifting makes the result independent of the host's byte order.
std::string PtrHex(const void* p) {
    uint64_t v = reinterpret_cast<uintptr_t>(p);
    std::vector<uint8_t> b(8);
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    return Hex(b);
}

// Parses without an error manager, so faults show only in the count, which is read after Parse has
// gone through the text. If Parse returns no list, the result has no lines.
std::vector<std::string> Dump(const std::string& AText, int* AErrors = nullptr) {
    TXLSTokenizer tokenizer(nullptr);
    tokenizer.SetFormula(AText);
    auto list = tokenizer.Parse();
    std::vector<std::string> lines;
    if (list) list->Dump(lines);
    if (AErrors) *AErrors = tokenizer.ErrorCount();
    return lines;
}

} // namespace

TEST(FormulaFunctionTable, LooksUpNamesAndIds) {
    const TXLSExcelFuncNames& f = G_XLSExcelFuncNames();
    EXPECT_EQ(Xc12Functions().size(), 329u);
    // The table has 329 entries, yet Count is one past FMOD's id 9000: it bounds the ids and is
    // not the number of functions. Ids in between can be unused, such as 53, for which FindName
    // gives an empty name while FixedArgs throws.
    EXPECT_EQ(f.Count(), 9001);
    EXPECT_EQ(f.FindId("sum"), 4);
    EXPECT_EQ(f.FindId("Sum"), 4);
    EXPECT_EQ(f.FindId("SUM"), 4);
    EXPECT_EQ(f.FindId("FMOD"), 9000);
    EXPECT_EQ(f.FindId("norm.s.dist"), 859);
    EXPECT_EQ(f.FindId("NOSUCH"), -1);
    EXPECT_EQ(f.FindName(53), "");
    EXPECT_EQ(f.FindName(27), "ROUND");
    EXPECT_TRUE(f.FixedArgs(f.FindId("PI")));
    EXPECT_TRUE(f.FixedArgs(27));
    EXPECT_FALSE(f.FixedArgs(1));
    EXPECT_FALSE(f.FixedArgs(4));
    int32_t lo, hi;
    // False means that the number of arguments varies; both bounds are set all the same.
    EXPECT_FALSE(f.ArgCount(4, lo, hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 254);
    EXPECT_EQ(f.GetItems(164)->Type_, xeftArray);
    try {
        f.FixedArgs(53);
        // FAIL returns from the test and throws nothing, so the handler below runs only for an
        // exception out of FixedArgs.
        FAIL();
    } catch (const QvGDIException& e) {
        EXPECT_STREQ(e.what(), "Unknown function id \"53\"");
    }
    // Ids ascend; the table's own sizes of the variable tokens.
    for (std::size_t i = 1; i < Xc12Functions().size(); ++i)
        EXPECT_LT(Xc12Functions()[i - 1].Id, Xc12Functions()[i].Id);
    // A size includes the code byte: 0x89 and its four-byte number make 5. The text token 0x8A
    // varies in length and has -1, and so has 0xFD, so code that walks tokens has to ask
    // XLSPtgsTokenSize and not this table alone.
    EXPECT_EQ(G_XLSPtgsSize[0x89], 5);
    EXPECT_EQ(G_XLSPtgsSize[0x5B], 11);
    EXPECT_EQ(G_XLSPtgsSize[0xBC], 27);
    EXPECT_EQ(G_XLSPtgsSize[0xFD], -1);
    EXPECT_EQ(G_XLSPtgsSize[0x8A], -1);
}

TEST(FormulaTokenizer, TokensOfTypicalTexts) {
    struct Case {
        const char* Text;
        std::vector<std::string> Tokens;
    };
    // A name counts as a function only when the bracket follows directly: "SUM(" is one token,
    // while "SUM (1)" gives a name and an intersection. Blanks beside an operator are kept as a
    // counted whitespace token, but between two operands they are the intersection operator.
    // Columns count from 0 and rows from 1, so B2 is column 1, row 2.
    const Case cases[] = {
        {"rect1.width*2", {"[name] rect1.width", "[op] *", "[const num] 2"}},
        {"SUM(1,2)", {"[function] SUM", "[const num] 1", "[arg sep]", "[const num] 2", "[)]"}},
        {"(1)", {"[(]", "[const num] 1", "[)]"}},
        {"SUM (1)", {"[name] SUM", "[op] {Intersect}", "[(]", "[const num] 1", "[)]"}},
        {"LOG10(5)", {"[function] LOG10", "[const num] 5", "[)]"}},
        {"ATAN2(1,2)", {"[function] ATAN2", "[const num] 1", "[arg sep]", "[const num] 2", "[)]"}},
        {"g1.value", {"[name] g1.value"}},
        {"-2", {"[op] -", "[const num] 2"}},
        {"1+-2", {"[const num] 1", "[op] +", "[op] -", "[const num] 2"}},
        {"1 + 2", {"[const num] 1", "[whitespace] 1", "[op] +", "[whitespace] 1", "[const num] 2"}},
        {"a.b c.d", {"[name] a.b", "[op] {Intersect}", "[name] c.d"}},
        {"  1", {"[whitespace] 2", "[const num] 1"}},
        {"5.", {"[const num] 5"}},
        {".5", {"[const num] 0.5"}},
        {"1E+3", {"[const num] 1000"}},
        {"\"a\"\"b\"", {"[const str] a\"b"}},
        {"{1,2;3,4}",
         {"[array] {", "[const num] 1", "[arg sep]", "[const num] 2", "[row sep]", "[const num] 3",
          "[arg sep]", "[const num] 4", "[array] }"}},
        {"true", {"[name] true"}},
        {"TRUE", {"[bool] TRUE"}},
        {"1:3", {"[row] 1", "[colon]", "[row] 3"}},
        {"B2", {"[col] 1", "[row] 2"}},
        {"Sheet1!A1", {"[sheet name] Sheet1", "[!]", "[col] 0", "[row] 1"}},
        {"'My Sheet'!A1", {"[sheet name] My Sheet", "[!]", "[col] 0", "[row] 1"}},
    };
    for (const Case& c : cases) {
        int errors = 0;
        EXPECT_EQ(Dump(c.Text, &errors), c.Tokens) << c.Text;
        EXPECT_EQ(errors, 0) << c.Text;
    }
}

TEST(FormulaTokenizer, ReportsNumberedErrors) {
    struct Case {
        const char* Text;
        const char* Report;
    };
    const Case cases[] = {
        {"1e", "Error 4002: "},    {".", "Error 4003: "},      {"\"abc", "Error 4004: "},
        {"{1,x}", "Error 4005: "}, {"1+?", "Error 4006: "},    {"(1", "Error 4007: (1"},
        {"1:", "Error 4010: "},    {"'a!A1", "Error 4013: '"}, {"'a'A1", "Error 4013: !"},
        {"1\t+2", "Error 4006: "},
    };
    for (const Case& c : cases) {
        // Declared before the manager, whose handler refers to it, so that it outlives the
        // manager.
        std::vector<std::string> reports;
        TQvGDIErrorManager errors;
        errors.SetOnError([&](const std::string& s) { reports.push_back(s); });
        TXLSTokenizer tokenizer(&errors);
        tokenizer.SetFormula(c.Text);
        auto list = tokenizer.Parse();
        // A list comes back even for a faulty text, so a list alone does not mean that parsing
        // succeeded.
        ASSERT_TRUE(list) << c.Text;
        ASSERT_FALSE(reports.empty()) << c.Text;
        EXPECT_EQ(reports.front(), c.Report) << c.Text;
    }
    // A special item without its closing bracket ends without hanging.
    EXPECT_NO_THROW(Dump("Table1[#This"));
    // Blanks alone give no token, although blanks ahead of a number do: "  1" starts with a
    // whitespace token of 2.
    EXPECT_TRUE(Dump("").empty());
    EXPECT_TRUE(Dump("   ").empty());
}

// Hostile runs that once made the tokenizer rescan the rest of the formula at every character:
// twice the text costs about twice the steps, and a run of bad characters gives one message.
TEST(FormulaTokenizer, WorkIsLinearInTheLength) {
    const char* units[] = {"$A",     "A1", "a:", "''", "'a", "[a",  "[a]", "1A",
                           "Sheet1", "A:", "\\", "a!", "?",  "'a'", "#N",  "A1:"};
    for (const char* unit : units) {
        std::size_t steps[2] = {};
        for (int twice = 0; twice < 2; ++twice) {
            std::string text;
            for (int i = 0; i < (twice ? 8000 : 4000); ++i)
                text += unit;
            std::vector<std::string> reports;
            TQvGDIErrorManager errors;
            errors.SetOnError([&](const std::string& s) { reports.push_back(s); });
            TXLSTokenizer tokenizer(&errors);
            tokenizer.SetFormula(text);
            tokenizer.Parse();
            steps[twice] = tokenizer.Steps();
            EXPECT_LE(reports.size(), 1u) << unit;
        }
        // Doubling the text doubles linear work and quadruples quadratic work; the factor 3 lies
        // between the two. The max keeps the limit above zero if no steps were counted.
        EXPECT_LT(double(steps[1]), 3.0 * double(std::max<std::size_t>(steps[0], 1))) << unit;
    }
}

TEST(FormulaCompile, ByteCodeOfExamples) {
    TFakeDocument doc;
    doc.Values["rect1.x"] = 4;
    const std::string v = PtrHex(doc.Ptr("rect1.x"));
    struct Case {
        const char* Text;
        std::string Bytes;
    };
    // Operands come before their operator, so 1+2*3 is 1, 2, 3, then 05 for the product and 03 for
    // the sum. In -2^2 the negation 13 comes before the second operand, so it binds tighter than
    // the power. 81 calls a function by its two-byte id; 82 puts the argument count ahead of the
    // id. F1 stands for an argument left out, and F2 carries the name of a function the table does
    // not know, in two-byte characters.
    const Case cases[] = {
        {"3", "89 03 00 00 00"},
        {"3.0", "89 03 00 00 00"},
        {"2.5", "1F 00 00 00 00 00 00 04 40"},
        {"3000000000", "1F 00 00 00 C0 0B 5A E6 41"},
        {"\"ab\"", "8A 02 00 61 00 62 00"},
        {"1+2*3", "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 05 03"},
        {"1-2-3", "89 01 00 00 00 89 02 00 00 00 04 89 03 00 00 00 04"},
        {"2^3^2", "89 02 00 00 00 89 03 00 00 00 07 89 02 00 00 00 07"},
        {"-2^2", "89 02 00 00 00 13 89 02 00 00 00 07"},
        {"2*50%", "89 02 00 00 00 89 32 00 00 00 14 05"},
        {"1=2<3", "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 09 0B"},
        {"SUM(1,2,3)", "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 82 03 04 00"},
        {"sum(1,2)", "89 01 00 00 00 89 02 00 00 00 82 02 04 00"},
        {"_xlfn.STDEV.S(1,2)", "89 01 00 00 00 89 02 00 00 00 82 02 33 03"},
        {"SUM()", "82 00 04 00"},
        {"ROUND(1.5,0)", "1F 00 00 00 00 00 00 F8 3F 89 00 00 00 00 81 1B 00"},
        {"PI()", "81 13 00"},
        {"SUM(1,,2)", "89 01 00 00 00 F1 89 02 00 00 00 82 03 04 00"},
        {"SUM(1,)", "89 01 00 00 00 F1 82 02 04 00"},
        {"SUM(1, )", "89 01 00 00 00 A0 01 F1 82 02 04 00"},
        {"SUM(,1)", "F1 89 01 00 00 00 82 02 04 00"},
        {"MYFUNC(1)", "89 01 00 00 00 F2 01 06 00 4D 00 59 00 46 00 55 00 4E 00 43 00"},
        {"LOG10(100)", "89 64 00 00 00 81 17 00"},
        {"(1)", "89 01 00 00 00 15"},
        {"TRUE", "1D 01"},
        {"#N/A", "1C 07"},
        {"ISNA(#NULL!)", "1C 01 81 02 00"},
        {"rect1.x", "FD " + v},
        {"RECT1.X*2", "FD " + v + " 89 02 00 00 00 05"},
        // A fixed-count call written with another count goes the variable route.
        {"ROUND(1)", "89 01 00 00 00 82 01 1B 00"},
    };
    for (const Case& c : cases) {
        TQvGDIFormula f;
        f.FExpr = c.Text;
        ASSERT_TRUE(doc.Compile(f)) << c.Text;
        EXPECT_EQ(f.FPtgsSz, static_cast<int32_t>(f.FPtgs.size()));
        EXPECT_EQ(Hex(f.FPtgs), c.Bytes) << c.Text;
    }
    TQvGDIFormula f;
    f.FExpr = "2*(rect1.x+1)%";
    ASSERT_TRUE(doc.Compile(f));
    // 5 bytes for the 2, 9 for the bound value with its code byte, 5 for the 1, and one each for
    // the sum, the brackets, the percent and the product: 23.
    EXPECT_EQ(f.FPtgsSz, 23);
    EXPECT_EQ(Hex(f.FPtgs), "89 02 00 00 00 FD " + v + " 89 01 00 00 00 03 15 14 05");
    EXPECT_TRUE(doc.Reports.empty());
}

TEST(FormulaCompile, UnboundNameCompilesAgainOnceBound) {
    TFakeDocument doc;
    TQvGDIFormula f;
    f.FExpr = "unbound.x+1";
    EXPECT_FALSE(doc.Compile(f));
    EXPECT_EQ(f.FPtgsSz, 0);
    EXPECT_TRUE(f.FPtgs.empty());
    EXPECT_EQ(doc.Reports, std::vector<std::string>{"Unknown value unbound.x"});
    doc.Values["unbound.x"] = 1;
    EXPECT_TRUE(doc.Compile(f));
    // 9 bytes for the bound value, 5 for the 1 and one for the sum. The failed attempt before must
    // leave nothing behind that keeps the name unbound.
    EXPECT_EQ(f.FPtgsSz, 15);
}

TEST(FormulaCompile, ErrorsLeaveNoByteCode) {
    struct Case {
        const char* Text;
        const char* Report;
    };
    const Case cases[] = {
        {"1+?", "Error 4006: "},
        {"{1,2;3}", "Error 4006: Array constants are not supported"},
        {"SUM({1,2})", "Error 4006: Array constants are not supported"},
        {"1.2.3", "Error 4006: "},
        {"1,2", "Error 4018: "},
        {"SUM(1", "Error 4007: SUM(1"},
        {"A1+1", "Error 4006: Cell references are not supported"},
        {"Table1[Col]+1", "Error 4006: Table references are not supported"},
    };
    for (const Case& c : cases) {
        TFakeDocument doc;
        TQvGDIFormula f;
        // The formula first gets valid code, so the checks below show that a failed compile clears
        // it and does not merely leave an empty formula empty.
        f.FExpr = "1";
        ASSERT_TRUE(doc.Compile(f));
        f.FExpr = c.Text;
        EXPECT_FALSE(doc.Compile(f)) << c.Text;
        EXPECT_EQ(f.FPtgsSz, 0) << c.Text;
        if (c.Report) {
            ASSERT_FALSE(doc.Reports.empty()) << c.Text;
            EXPECT_EQ(doc.Reports.front(), c.Report) << c.Text;
        }
    }
    // A blank text leaves the earlier code untouched.
    TFakeDocument doc;
    TQvGDIFormula f;
    f.FExpr = "1";
    ASSERT_TRUE(doc.Compile(f));
    f.FExpr = "   ";
    // Here false does not mean that the code is gone: the 5 bytes of the earlier "1" remain,
    // unlike after a faulty text.
    EXPECT_FALSE(doc.Compile(f));
    EXPECT_EQ(f.FPtgsSz, 5);
}

TEST(FormulaCompile, DeepNestingIsBounded) {
    for (const char* unit : {"(", "-", "{", "SUM("}) {
        // The 100,000 openings are also tried with signs and function calls, since each of them
        // nests as a bracket does. The text must be refused by a count of levels before the call
        // stack runs out.
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += unit;
        text += "1";
        TFakeDocument doc;
        TQvGDIFormula f;
        f.FExpr = text;
        EXPECT_FALSE(doc.Compile(f)) << unit;
        ASSERT_FALSE(doc.Reports.empty());
        EXPECT_EQ(doc.Reports.front(), "Error 4009: nesting deeper than 256 levels");
    }
    // 256 levels still compile.
    std::string text(256, '(');
    text += "1" + std::string(256, ')');
    TFakeDocument doc;
    TQvGDIFormula f;
    f.FExpr = text;
    EXPECT_TRUE(doc.Compile(f));
}

TEST(FormulaCompile, TooLargeFormulaThrows) {
    std::string text = "1";
    for (int i = 0; i < 10000; ++i)
        text += "+1";
    TFakeDocument doc;
    TQvGDIFormula f;
    f.FExpr = text;
    // The first 1 takes 5 bytes and each "+1" takes 6, which makes 60,005. Exceeding the size
    // raises an exception, where a fault in the text gives false and a report.
    EXPECT_THROW(doc.Compile(f), QvGDIException);
    EXPECT_EQ(f.FPtgsSz, 0);
}

// Random texts over the formula alphabet: compiling never crashes or hangs, compiled code always
// walks to its exact end, and evaluating it gives a value or a QvGDIException.
TEST(FormulaCompile, FuzzTokenizerAndCompiler) {
    const std::string alphabet = "0123456789.eE+-*/^&=<>%(),;:{}[]!$#'\" \tabcxyzSUMIFROUND_\\?";
    const std::vector<std::string> words = {"SUM(",  "IF(", "rect1.x", "TRUE",   "A1", "Sheet1!",
                                            "\"t\"", "1:3", "LOG10(",  "[#All]", "1E5"};
    // With a fixed seed std::mt19937 gives the same sequence everywhere, so a failing text comes
    // back on the next run.
    std::mt19937 rng(12345);
    TFakeDocument doc;
    doc.Values["rect1.x"] = 1;
    TXLSFormulaEvaluator evaluator(&doc.Errors);
    // The pointer is ignored and 2 is given, so the evaluator gets a number without the bound
    // address being read.
    evaluator.SetOnGDIValue([](TQvGDIValue*, double& AResult) { AResult = 2; });
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // Up to 23 pieces, each a word one time in four and otherwise a single character; 0 gives
        // the empty text.
        int len = static_cast<int>(rng() % 24);
        for (int i = 0; i < len; ++i) {
            if (rng() % 4 == 0)
                text += words[rng() % words.size()];
            else
                text += alphabet[rng() % alphabet.size()];
        }
        TQvGDIFormula f;
        f.FExpr = text;
        try {
            if (doc.Compile(f)) {
                std::size_t pos = 0;
                while (pos < f.FPtgs.size()) {
                    // The bytes left are passed along, so that a token cut short at the end can be
                    // told from a whole one. The size has to be above 0, or this loop would not
                    // move on.
                    int32_t size = XLSPtgsTokenSize(&f.FPtgs[pos], f.FPtgs.size() - pos);
                    ASSERT_GT(size, 0) << text;
                    pos += size;
                }
                EXPECT_EQ(pos, f.FPtgs.size()) << text;
                evaluator.Evaluate(0, 0, 0, f.FPtgs.data(), f.FPtgsSz);
            }
        } catch (const QvGDIException&) {
        }
        doc.Reports.clear();
    }
}
