// Conditional formats through the component: the rule accessor, the list's look-ups, the
// evaluator's answers per rule kind (a table of small cases, then every cell of a generated
// 200-cell column against LibreOffice's recalculated helper formulas, committed with
// condfmt_oracle.py), priority and stopIfTrue across formats, and the differential formats a
// rule gets surviving a save.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCondFormat5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Builds small workbooks in memory, puts conditional formats on column A and compares each cell's
// outcome with an expected string, number or format pointer. A test fills cells through Book, adds
// a format holding one rule, adjusts that rule in place, then calls BeginExecute for an area and
// Execute for a column and row. The result accessors, such as ResPercent and ResultColor, describe
// the latest Execute, so they are read straight after it. ExecuteCell on the sheet's list instead
// combines all its formats. Cell coordinates are zero-based with the column first, so (0, 7) is
// A8.
struct Book {
    TTabulon5 C{rtl::TFormatSettings::Invariant()};
    Book() { C.Clear(1); }
    TXLSWorksheet& S() { return *C.Items(0); }
    TXLSConditionalFormats& CF() { return S().ConditionalFormats(); }
    // A new format over the areas (blank-separated) with one rule of the type.
    TXLSConditionalFormat& Add(const std::string& AAreas, TXc12CfType AType) {
        // The tests hold the returned reference while they add further formats and compare its
        // address afterwards, so the list has to keep a format in place as it grows.
        TXLSConditionalFormat& f = *CF().AddCF();
        f.SQRef.SetDelimitedText(AAreas);
        f.AddRule(AType);
        return f;
    }
    // Numbers down column A from row 0.
    void Column(const std::vector<double>& AValues) {
        for (std::size_t i = 0; i < AValues.size(); ++i)
            S().SetAsFloat(0, int32_t(i), AValues[i]);
    }
};

// Returns the stored rule, not a copy, so a test's assignments to type, operator or formulas
// change what the format evaluates.
TXc12CfRule& Rule0(TXLSConditionalFormat& F) {
    return F.CfRules[0];
}

// Which of the first ARows cells of column A the format's first area marks.
std::string Hits(TXLSConditionalFormat& F, int32_t ARows) {
    // The argument is an index into the format's areas, not a row. Calling this on every use makes
    // the marks reflect the rule as it stands now, after the test has edited it.
    F.BeginExecute(0);
    std::string r;
    // Any result other than none gives an x, so this serves the yes-or-no rules. Tests that care
    // which kind of result came back call Execute themselves. For values 1, 12, 30 and the rule
    // "greater than 10" the string is ".xx".
    for (int32_t row = 0; row < ARows; ++row)
        r += F.Execute(0, row) == xcfrtNone ? '.' : 'x';
    return r;
}

} // namespace

// Covers the list's bookkeeping without evaluating any rule: look-up by cell, the priority given
// to a new rule, clipping to a range, the formula slots and the move of areas when rows are
// inserted.
TEST(CondFormat, FactoryMakesTheListAndItsFormats) {
    Book b;
    TXLSConditionalFormat& f = b.Add("B2:C4 E1", x12ctCellIs);
    EXPECT_EQ(f.Xc12Sheet(), b.S().Xc12Sheet());
    // Column 2, row 3 is C4, the last cell of the first area. The next look-up, E1, lies in the
    // second area, and D4 after it lies in neither.
    EXPECT_EQ(b.CF().Find(2, 3), &f);
    EXPECT_EQ(b.CF().Find(4, 0), &f);
    EXPECT_EQ(b.CF().Find(3, 3), nullptr);
    TXLSConditionalFormat& g = b.Add("C3:F3", x12ctCellIs);
    EXPECT_EQ(b.CF().Find(2, 2), &f); // the first in list order
    EXPECT_EQ(Rule0(g).Priority, 2);  // after every rule of the sheet

    TCellAreas hits;
    // Each hit is the part of an area inside the asked range, with its format as the object. B2:C4
    // meets C3:F3 only in C3, while the second format's area fits whole. E1 is in another row and
    // gives no hit.
    b.CF().FillHitList(2, 2, 5, 2, hits); // row 3 from C to F
    ASSERT_EQ(hits.Count(), 2);
    EXPECT_EQ(hits.Items(0).AsString(), "C3");
    EXPECT_EQ(hits.Items(0).Obj(), &f);
    EXPECT_EQ(hits.Items(1).AsString(), "C3:F3");
    EXPECT_EQ(hits.Items(1).Obj(), &g);

    TXLSCFRule r = f.Rule(0);
    // A rule has three formula slots, 0 to 2. Index 3 must throw and not be ignored.
    r.SetFormulas(2, "1");
    EXPECT_EQ(r.GetFormulas(2), "1");
    EXPECT_THROW(r.SetFormulas(3, "1"), std::exception);
    // Rows inserted above move the areas.
    b.S().InsertRows(0, 2);
    // Both areas move down by two rows, as each starts at or below the insertion point: row 2
    // becomes 4 and row 1 becomes 3. The blank-separated form and the order of the areas are kept.
    EXPECT_EQ(f.SQRef.DelimitedText(), "B4:C6 E3");
}

// Cell-is rules: formulas follow the tested cell, bounds in either order, an empty cell is 0.
TEST(CondFormat, CellIsRules) {
    struct Case {
        TXc12ConditionalFormattingOperator Op;
        const char *F1, *F2;
        const char* Expected; // column A rows 0..7
    } cases[] = {
        {x12cfoBetween, "10", "20", "..xxx..."},
        {x12cfoBetween, "20", "10", "..xxx..."},
        {x12cfoNotBetween, "20", "10", "xx...xxx"},
        {x12cfoGreaterThan, "-1", "", "xxxxxxxx"}, // row 6 empty (0), row 7 text
        {x12cfoLessThan, "B1", "", "xx....x."},    // B holds 10 in every row but 0
        {x12cfoEqual, "\"abc\"", "", ".......x"},
        {x12cfoNotEqual, "15", "", "xxx.xxxx"},
        {x12cfoGreaterThanOrEqual, "$B$2", "", "..xxxx.x"}, // texts above numbers
        {x12cfoLessThanOrEqual, "20", "", "xxxxx.x."},
    };
    for (const Case& c : cases) {
        Book b;
        // 9.99 and 9.999 sit just under the bound of 10, while 10 and 20 equal a bound. This
        // separates inclusive from exclusive comparison and would show any rounding before the
        // test.
        b.Column({9.99, 9.999, 10, 15, 20, 21});
        b.S().SetAsString(0, 7, "ABC");
        // B1 differs from the rest of column B to prove that a relative reference moves with the
        // tested cell. For "less than B1", A3 compares 10 with B3, also 10, and fails. Were B1
        // fixed at 100, every number in the column would be marked.
        b.S().SetAsFloat(1, 0, 100);
        for (int r = 1; r < 8; ++r)
            b.S().SetAsFloat(1, r, 10);
        TXLSConditionalFormat& f = b.Add("A1:A8", x12ctCellIs);
        Rule0(f).Operator = c.Op;
        Rule0(f).SetFormulas(0, c.F1);
        Rule0(f).SetFormulas(1, c.F2);
        // The expected strings also fix how text compares: "ABC" equals "abc", and it ranks above
        // any number, so it passes "greater than -1" and fails "less than or equal to 20".
        EXPECT_EQ(Hits(f, 8), c.Expected) << c.F1 << " " << int(c.Op);
    }
}

// Expressions relative to the first area's top-left cell; a non-zero number holds.
TEST(CondFormat, ExpressionRules) {
    struct Case {
        const char* Areas;
        const char* Formula;
        int32_t Col;
        const char* Expected;
    } cases[] = {
        {"A1:A4", "A1>5", 0, ".x.x"},
        {"A1:A4 C1:C4", "A1>5", 2, "xx.."}, // C is tested against C
        {"A1:A4", "A1", 0, "xxxx"},         // numbers other than 0
        {"A1:A4", "0", 0, "...."},
        {"A1:A4", "\"yes\"", 0, "...."},
        {"A1:A4", "TRUE", 0, "xxxx"},
        {"A1:A4", "A1>", 0, "...."}, // does not compile: never holds
        {"A1:A4", "MOD(ROW(),2)=0", 0, ".x.x"},
    };
    for (const Case& c : cases) {
        Book b;
        b.Column({1, 6, -2, 7});
        // Column C holds 9, 9, 0, 0 against 1, 6, -2, 7 in column A. For "A1>5" the two columns
        // give "xx.." and ".x.x", so the case on column C can pass only if the reference shifts
        // two columns to the right.
        for (int r = 0; r < 4; ++r)
            b.S().SetAsFloat(2, r, r < 2 ? 9 : 0);
        TXLSConditionalFormat& f = b.Add(c.Areas, x12ctExpression);
        Rule0(f).SetFormulas(0, c.Formula);
        b.C.Errors().SaveToList = true; // a formula that does not compile is reported
        // BeginExecute needs the index of the area that holds the tested cell. For column 2 in
        // "A1:A4 C1:C4" that is the second area, index 1. Formulas still count from the first
        // area's corner, A1.
        f.BeginExecute(f.SQRef.FindArea(c.Col, 0));
        std::string got;
        // Only a differential-format result counts here, which is stricter than Hits: an
        // expression rule must not answer with a colour, bar or icon.
        for (int32_t r = 0; r < 4; ++r)
            got += f.Execute(c.Col, r) == xcfrtDXF ? 'x' : '.';
        EXPECT_EQ(got, c.Expected) << c.Formula << " in " << c.Areas;
    }
}

// Ranks, averages and duplicates use the area's numeric cells; texts and blanks never count.
TEST(CondFormat, RankAverageAndDuplicateRules) {
    struct Case {
        const char* Name;
        std::function<void(TXc12CfRule&)> Set;
        const char* Expected; // rows: 1 5 3 9 blank "x" 5 formula(=3 cached)
    } cases[] = {
        {"top 2", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 2; }, ".x.x..x."},
        {"bottom 2", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Bottom = true, r.Rank = 2; },
         "x.x....x"},
        {"top 6", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 6; }, "xxxx..xx"},
        {"top 50 %", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 50, r.Percent = true; },
         ".x.x..x."},
        {"top 0", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 0; }, "........"},
        // Average of 1 5 3 9 5 3 = 13/3.
        {"above", [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage; }, ".x.x..x."},
        {"below", [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage, r.AboveAverage = false; },
         "x.x....x"},
        // Population standard deviation 2.56: above 6.89, below 1.77.
        {"above 1 sd", [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage, r.StdDev = 1; },
         "...x...."},
        {"below 1 sd",
         [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage, r.AboveAverage = false, r.StdDev = 1; },
         "x......."},
        {"duplicates", [](TXc12CfRule& r) { r.Type_ = x12ctDuplicateValues; }, ".xx...xx"},
        {"unique", [](TXc12CfRule& r) { r.Type_ = x12ctUniqueValues; }, "x..xxx.."},
    };
    // Sorted, the six numbers are 1 3 3 5 5 9. Top 2 reaches down to 5 and bottom 2 up to 3, and
    // ties at the limit all count, so each marks three cells. Top 50 % takes three of the six: 9,
    // 5 and 5. Unique also marks the one blank and the one text, since neither occurs twice.
    for (const Case& c : cases) {
        Book b;
        b.Column({1, 5, 3, 9});
        b.S().SetAsBlank(0, 4, true);
        b.S().SetAsString(0, 5, "x");
        b.S().SetAsFloat(0, 6, 5);
        b.S().SetAsFormula(0, 7, "1+2");
        // Stores 3 as the formula cell's result. This makes A8 the second 3 in the column, which
        // the duplicate, bottom and average cases rely on.
        b.S().MMUCells().AddFormulaVal(0, 7, 3.0);
        // The type given here is only a starting value; the case's Set function assigns the real
        // type to the stored rule before anything is evaluated.
        TXLSConditionalFormat& f = b.Add("A1:A8", x12ctTop10);
        c.Set(Rule0(f));
        EXPECT_EQ(Hits(f, 8), c.Expected) << c.Name;
    }
}

// Two values are duplicates only if they are of the same kind: the text "1", the number 1 and TRUE
// do not match one another. Within texts, case is ignored beyond ASCII too, so "ÅS" and "ås" are a
// pair.
TEST(CondFormat, DuplicatesIgnoreCaseAndKeepKinds) {
    Book b;
    b.S().SetAsString(0, 0, "Ab");
    b.S().SetAsString(0, 1, "aB");
    b.S().SetAsString(0, 2, "1");
    b.S().SetAsFloat(0, 3, 1);
    b.S().SetAsBoolean(0, 4, true);
    b.S().SetAsString(0, 5, "ÅS");
    b.S().SetAsString(0, 6, "ås");
    TXLSConditionalFormat& f = b.Add("A1:A8", x12ctDuplicateValues);
    EXPECT_EQ(Hits(f, 8), "xx...xx.");
}

// Text, blank, error and date rules without a formula; with a formula, the formula decides.
TEST(CondFormat, TextBlankErrorAndDateRules) {
    const double today = rtl::Date();
    struct Case {
        TXc12CfType Type;
        const char* Text;
        std::uint8_t Period;
        const char* Expected; // "Northern" "south" blank error today yesterday today+8 "  "
    } cases[] = {
        {x12ctContainsText, "TH", 0, "xx......"},
        {x12ctNotContainsText, "orth", 0, ".xxxxxxx"},
        {x12ctBeginsWith, "nor", 0, "x......."},
        {x12ctEndsWith, "UTH", 0, ".x......"},
        {x12ctContainsBlanks, "", 0, "..x....x"},
        {x12ctNotContainsBlanks, "", 0, "xx.xxxx."},
        {x12ctContainsErrors, "", 0, "...x...."},
        {x12ctNotContainsErrors, "", 0, "xxx.xxxx"},
        {x12ctTimePeriod, "", x12tpToday, "....x..."},
        {x12ctTimePeriod, "", x12tpYesterday, ".....x.."},
        {x12ctTimePeriod, "", x12tpLast7Days, "....xx.."},
    };
    // The table fixes some less obvious answers: a text of spaces counts as blank, text matching
    // ignores case, and the blank and error cells both satisfy "does not contain".
    for (const Case& c : cases) {
        Book b;
        b.S().SetAsString(0, 0, "Northern");
        b.S().SetAsString(0, 1, "south");
        b.S().SetAsBlank(0, 2, true);
        b.S().SetAsError(0, 3, errNA);
        // Half a day added gives noon, so the period rules must compare the day and ignore the
        // time. Yesterday falls within the last seven days, while today + 8 lies in the future and
        // matches none of the periods used.
        b.S().SetAsFloat(0, 4, today + 0.5);
        b.S().SetAsFloat(0, 5, today - 1);
        b.S().SetAsFloat(0, 6, today + 8);
        b.S().SetAsString(0, 7, "  ");
        TXLSConditionalFormat& f = b.Add("A1:A8", c.Type);
        Rule0(f).Text = c.Text;
        Rule0(f).TimePeriod = c.Period;
        EXPECT_EQ(Hits(f, 8), c.Expected) << int(c.Type);
    }
    // The text alone would mark "abc" in A1. The formula looks for "y", which only "xyz" in A2
    // contains, so the expected ".x" shows that the formula replaces the text test.
    Book b;
    b.S().SetAsString(0, 0, "abc");
    b.S().SetAsString(0, 1, "xyz");
    TXLSConditionalFormat& f = b.Add("A1:A2", x12ctContainsText);
    Rule0(f).Text = "abc";
    Rule0(f).SetFormulas(0, "NOT(ISERROR(SEARCH(\"y\",A1)))");
    EXPECT_EQ(Hits(f, 2), ".x");
}

// Colour scales, data bars and icon sets over the numbers of the area; texts and blanks get
// nothing.
TEST(CondFormat, ScalesBarsAndIcons) {
    Book b;
    b.Column({2, 4, 8, 6});
    b.S().SetAsString(0, 4, "t");
    TXLSConditionalFormat& bar = b.Add("A1:A6", x12ctDataBar);
    TXc12DataBar& d = Rule0(bar).DataBar;
    d.Cfvo1.Clear(x12ctMin, "", true);
    d.Cfvo2.Clear(x12ctMax, "", true);
    d.Color = RGBColorToXc12(0x638EC6);
    bar.BeginExecute(0);
    // The bar length is the value's position between the thresholds, here 2 and 8: for 4 it is (4
    // - 2) / 6 = 1/3 and for 6 it is (6 - 2) / 6 = 2/3.
    const double expected[] = {0, 1.0 / 3, 1, 2.0 / 3};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(bar.Execute(0, r), xcfrtDataBar);
        EXPECT_NEAR(bar.ResPercent(), expected[r], 1e-12) << r;
        EXPECT_EQ(bar.ResultColor(), 0x638EC6u);
    }
    EXPECT_EQ(bar.Execute(0, 4), xcfrtNone);
    EXPECT_EQ(bar.Execute(0, 5), xcfrtNone);
    // A percentile threshold interpolates the sorted numbers: the 50th of 2 4 6 8 is 5.
    d.Cfvo1.Clear(x12ctNum, "0", true);
    d.Cfvo2.Clear(x12ctPercentile, "50", true);
    d.ShowValue = false;
    // The thresholds changed, so the area is prepared again before the next Execute. With limits 0
    // and 5, the value 4 in A2 gives 4 / 5 = 0.8. Switching ShowValue off changes only the kind of
    // result, to the one without text.
    bar.BeginExecute(0);
    EXPECT_EQ(bar.Execute(0, 1), xcfrtDataBarNoText);
    EXPECT_NEAR(bar.ResPercent(), 0.8, 1e-12);

    TXLSConditionalFormat& scale = b.Add("A1:A6", x12ctColorScale);
    // Thresholds and colours are parallel lists: the first colour belongs to the first threshold,
    // and so on. For 2, 4, 6, 8 the stops are 2 red, 5 yellow and 8 green, and a value between two
    // stops mixes their colours channel by channel.
    TXc12ColorScale& s = Rule0(scale).ColorScale;
    s.Cfvos.Add(x12ctMin, "", true);
    s.Cfvos.Add(x12ctPercentile, "50", true);
    s.Cfvos.Add(x12ctMax, "", true);
    s.Colors.Add(0xFF0000);
    s.Colors.Add(0xFFFF00);
    s.Colors.Add(0x00FF00);
    scale.BeginExecute(0);
    EXPECT_EQ(scale.Execute(0, 0), xcfrtColor);
    EXPECT_EQ(scale.ResultColor(), 0xFF0000u);
    scale.Execute(0, 1); // two thirds of the way from 2 to 5: red 255, green 170
    EXPECT_EQ(scale.ResultColor(), 0xFFAA00u);
    scale.Execute(0, 2);
    EXPECT_EQ(scale.ResultColor(), 0x00FF00u);
    scale.Execute(0, 3); // a third of the way from 5 to 8: red 170, green 255
    EXPECT_EQ(scale.ResultColor(), 0xAAFF00u);
    EXPECT_EQ(scale.Execute(0, 4), xcfrtNone);

    TXLSConditionalFormat& icons = b.Add("A1:A6", x12ctIconSet);
    TXc12IconSet& set = Rule0(icons).IconSet;
    // The list is emptied first so that the rule has exactly the three thresholds added below.
    set.Cfvos.Clear();
    set.Cfvos.Add(x12ctPercent, "0", true);
    set.Cfvos.Add(x12ctNum, "4", true);
    set.Cfvos.Add(x12ctNum, "6", false); // above 6 only
    icons.BeginExecute(0);
    // Icon indexes count down from the highest band. The value 2 passes just the first threshold
    // and gets 2; 4 also passes the second and gets 1; 8 passes all three and gets 0. The value 6
    // stays at 1 because the last threshold excludes equality.
    const int32_t plain[] = {2, 1, 0, 1};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(icons.Execute(0, r), xcfrtIcon);
        EXPECT_EQ(icons.ResIconIndex(), plain[r]) << r;
    }
    // Reverse is read at Execute, so no new BeginExecute is needed. The value 8 goes from icon 0
    // to icon 2.
    set.Reverse = true;
    icons.Execute(0, 2);
    EXPECT_EQ(icons.ResIconIndex(), 2);
}

// Rules are taken by priority within a format and across the sheet's formats; a rule that
// holds with stopIfTrue hides the rules after it.
TEST(CondFormat, PriorityAndStopIfTrue) {
    Book b;
    b.Column({5});
    TXLSConditionalFormat& f = b.Add("A1", x12ctExpression);
    f.AddRule(x12ctExpression);
    TXc12DXF* first = f.SetStyle(f.CfRules[0], FontStyleBit(xfsBold), TXc12Color());
    TXc12DXF* second = f.SetStyle(f.CfRules[1], FontStyleBit(xfsItalic), TXc12Color());
    f.CfRules[0].SetFormulas(0, "TRUE");
    f.CfRules[1].SetFormulas(0, "TRUE");
    // The priorities run against the list order, so the expected italic format shows that the
    // lower number wins, not the position in the list. Both formulas hold, and only the first rule
    // taken supplies the result.
    f.CfRules[0].Priority = 2;
    f.CfRules[1].Priority = 1;
    f.BeginExecute(0);
    EXPECT_EQ(f.Execute(0, 0), xcfrtDXF);
    EXPECT_EQ(f.ResultDXF(), second);

    TXLSConditionalFormat& g = b.Add("A1:A3", x12ctColorScale);
    TXc12ColorScale& s = Rule0(g).ColorScale;
    s.Cfvos.Add(x12ctNum, "0", true);
    s.Cfvos.Add(x12ctNum, "10", true);
    s.Colors.Add(0x000000);
    s.Colors.Add(0x0000FF);
    // Both existing rules have priorities above 0, so the colour scale is now taken first although
    // its format was added last.
    Rule0(g).Priority = 0; // before both
    TCondFmtCellResult r = b.CF().ExecuteCell(0, 0);
    EXPECT_EQ(r.DXF, second);
    EXPECT_TRUE(r.HasColor);
    // The value 5 lies halfway between 0 and 10. Half of blue 255 is 127.5, which rounds up to
    // 128, or 0x80. Colour and differential format come from different formats and appear together
    // in one cell result.
    EXPECT_EQ(r.Color, 0x000080u);
    Rule0(g).StopIfTrue = true;
    r = b.CF().ExecuteCell(0, 0);
    EXPECT_TRUE(r.HasColor);
    // The colour scale applies to A1 and stops there: its own colour remains, but the rules with
    // priorities 1 and 2 are no longer reached.
    EXPECT_EQ(r.DXF, nullptr);
    Rule0(g).StopIfTrue = false;
    f.CfRules[1].SetFormulas(0, "FALSE");
    f.CfRules[1].StopIfTrue = true; // does not hold, so it stops nothing
    r = b.CF().ExecuteCell(0, 0);
    EXPECT_EQ(r.DXF, first);
    // Row 5 is A6, outside both A1 and A1:A3, so no colour may be reported.
    EXPECT_FALSE(b.CF().ExecuteCell(0, 5).HasColor);
}

// A rule's differential format made by SetStyle is written, read back and judged by openpyxl;
// the sort condition's format read before keeps its number.
TEST(CondFormat, StylesSurviveASave) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting each other's files.
    const fs::path dir = fs::temp_directory_path() / ("zv_condfmt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Book b;
    b.Column({1, 12, 30});
    // This format is added first and so takes index 0, the number the sort condition stores in
    // DxfId below. SetStyle later adds its own as a second entry, and must not disturb the first.
    TXc12DXF* sortFormat = b.C.Manager()->StyleSheet().DXFs().Add();
    sortFormat->AddFont()->Style = FontStyleBit(xfsItalic);
    TXc12SortState& sort = b.S().Xc12Sheet()->SortState();
    sort.Ref = {0, 2, 0, 0};
    TXc12SortCondition& cond = *sort.SortConditions.Add();
    cond.Ref = {0, 2, 0, 0};
    cond.SortBy = x12sbCellColor;
    cond.DxfId = 0;
    TXLSConditionalFormat& f = b.Add("A1:A3", x12ctCellIs);
    Rule0(f).Operator = x12cfoGreaterThan;
    Rule0(f).SetFormulas(0, "10");
    TXc12DXF* dxf = f.SetStyle(Rule0(f), FontStyleBit(xfsBold), RGBColorToXc12(0xFFC7CE));
    EXPECT_EQ(Rule0(f).DXF, dxf);
    EXPECT_EQ(b.C.Manager()->StyleSheet().DXFs().Count(), 2);
    const std::string file = (dir / "cf.xlsx").string();
    b.C.SaveToFile(file);

    Book back;
    back.C.LoadFromFile(file);
    ASSERT_EQ(back.CF().Count(), 1);
    TXLSConditionalFormat& g = back.CF()[0];
    ASSERT_NE(Rule0(g).DXF, nullptr);
    ASSERT_NE(Rule0(g).DXF->Font, nullptr);
    EXPECT_TRUE(Rule0(g).DXF->Font->Has(xfsBold));
    EXPECT_EQ(Hits(g, 3), ".xx");
    ASSERT_EQ(back.S().Xc12Sheet()->SortState().SortConditions.Count(), 1);
    // The id is taken as read and not compared with 0. What matters is that it still leads to the
    // italic format. The check for a negative id comes first because the value is then used as an
    // index.
    const int32_t id = back.S().Xc12Sheet()->SortState().SortConditions[0].DxfId;
    ASSERT_GE(id, 0);
    ASSERT_NE(back.C.Manager()->StyleSheet().DXFs().Items(id)->Font, nullptr);
    EXPECT_TRUE(back.C.Manager()->StyleSheet().DXFs().Items(id)->Font->Has(xfsItalic));

    const std::string py = "import openpyxl,sys\n"
                           "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                           "for rng in ws.conditional_formatting:\n"
                           "  for r in rng.rules:\n"
                           "    print(rng.sqref,r.type,r.operator,r.formula,r.priority,"
                           "r.dxf.font.b,r.dxf.fill.bgColor.rgb[-6:])\n";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python opens it.
    std::ofstream(dir / "judge.py") << py;
    std::string out;
    // Error output is merged into the pipe, so a Python failure such as a missing openpyxl shows
    // up in the comparison below. If the pipe cannot be opened, the text stays empty and the
    // comparison fails as well.
    if (std::FILE* p = ::popen(
            ("/usr/bin/python3 '" + (dir / "judge.py").string() + "' '" + file + "' 2>&1").c_str(),
            "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    // The fill colour is cut to its last six digits, which leaves out the alpha part. The bold
    // flag and the colour both come from the single SetStyle call above.
    EXPECT_EQ(out, "A1:A3 cellIs greaterThan ['10'] 1 True FFC7CE\n");
    fs::remove_all(dir);
}

// ---- LibreOffice's answers ------------------------------------------------------------------

namespace {

// Sets one threshold of a data bar. The last argument makes the threshold inclusive; icon sets
// pass false there to demand a strictly greater value.
void Cfvo(TXc12Cfvo& C, TXc12CfvoType T, const char* V) {
    C.Clear(T, V, true);
}

// The rule of each oracle column, built as a file from a spreadsheet program would hold it.
const std::map<std::string, std::function<void(TXc12CfRule&)>>& OracleRules() {
    // The keys must match the column names in the fixture's header row, since the comparison test
    // looks each one up and stops on an unknown name. Each function edits a rule already created
    // as a cell-is rule, so it has to set Type_ itself.
    static const std::map<std::string, std::function<void(TXc12CfRule&)>> rules = {
        {"between",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctCellIs, r.Operator = x12cfoBetween;
             // The larger bound comes first on purpose, so this column also checks that the order
             // of the bounds does not matter.
             r.SetFormulas(0, "20"), r.SetFormulas(1, "10");
         }},
        {"notBetween",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctCellIs, r.Operator = x12cfoNotBetween;
             r.SetFormulas(0, "-5"), r.SetFormulas(1, "5");
         }},
        {"greaterThan",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctCellIs, r.Operator = x12cfoGreaterThan, r.SetFormulas(0, "0");
         }},
        {"equalText",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctCellIs, r.Operator = x12cfoEqual, r.SetFormulas(0, "\"north\"");
         }},
        {"exprRelative",
         [](TXc12CfRule& r) { r.Type_ = x12ctExpression, r.SetFormulas(0, "A1<0"); }},
        {"exprNumber",
         [](TXc12CfRule& r) {
             // Numbers stand for themselves and everything else becomes 0, so the rule holds for
             // exactly the non-zero numbers.
             r.Type_ = x12ctExpression, r.SetFormulas(0, "IF(ISNUMBER(A1),A1,0)");
         }},
        {"top10", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 10; }},
        {"top10Percent",
         [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 10, r.Percent = true; }},
        {"bottom5", [](TXc12CfRule& r) { r.Type_ = x12ctTop10, r.Rank = 5, r.Bottom = true; }},
        {"aboveAverage", [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage; }},
        {"belowAverageStdDev",
         [](TXc12CfRule& r) { r.Type_ = x12ctAboveAverage, r.AboveAverage = false, r.StdDev = 1; }},
        {"duplicates", [](TXc12CfRule& r) { r.Type_ = x12ctDuplicateValues; }},
        {"unique", [](TXc12CfRule& r) { r.Type_ = x12ctUniqueValues; }},
        {"containsText", [](TXc12CfRule& r) { r.Type_ = x12ctContainsText, r.Text = "ab"; }},
        {"notContainsText", [](TXc12CfRule& r) { r.Type_ = x12ctNotContainsText, r.Text = "ab"; }},
        {"beginsWith", [](TXc12CfRule& r) { r.Type_ = x12ctBeginsWith, r.Text = "n"; }},
        {"endsWith", [](TXc12CfRule& r) { r.Type_ = x12ctEndsWith, r.Text = "h"; }},
        {"containsBlanks", [](TXc12CfRule& r) { r.Type_ = x12ctContainsBlanks; }},
        {"notContainsBlanks", [](TXc12CfRule& r) { r.Type_ = x12ctNotContainsBlanks; }},
        {"colorScale3",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctColorScale;
             r.ColorScale.Cfvos.Add(x12ctMin, "", true);
             r.ColorScale.Cfvos.Add(x12ctPercentile, "50", true);
             r.ColorScale.Cfvos.Add(x12ctMax, "", true);
             for (uint32_t c : {0xF8696Bu, 0xFFEB84u, 0x63BE7Bu})
                 r.ColorScale.Colors.Add(c);
         }},
        {"colorScale2",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctColorScale;
             r.ColorScale.Cfvos.Add(x12ctPercent, "10", true);
             // A threshold may itself be a formula; this one evaluates to 40. The lower one is a
             // percentage of the span between the smallest and largest number.
             r.ColorScale.Cfvos.Add(x12ctFormula, "30+10", true);
             for (uint32_t c : {0xFFFFFFu, 0x5A8AC6u})
                 r.ColorScale.Colors.Add(c);
         }},
        {"dataBar",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctDataBar;
             Cfvo(r.DataBar.Cfvo1, x12ctMin, "");
             Cfvo(r.DataBar.Cfvo2, x12ctMax, "");
         }},
        {"dataBarPercentile",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctDataBar;
             Cfvo(r.DataBar.Cfvo1, x12ctPercentile, "10");
             Cfvo(r.DataBar.Cfvo2, x12ctPercentile, "90");
         }},
        {"iconSet",
         [](TXc12CfRule& r) {
             r.Type_ = x12ctIconSet;
             r.IconSet.Cfvos.Clear();
             r.IconSet.Cfvos.Add(x12ctPercent, "0", true);
             r.IconSet.Cfvos.Add(x12ctPercent, "33", true);
             r.IconSet.Cfvos.Add(x12ctPercent, "67", false);
         }},
    };
    return rules;
}

// Our answer in the oracle's form.
std::string Answer(TXLSConditionalFormat& F, const std::string& AName, int32_t ARow) {
    // Relies on an earlier BeginExecute for the format, which the caller does once per rule and
    // not per cell.
    const TCondFmtResultType t = F.Execute(0, ARow);
    char buf[32];
    switch (t) {
    case xcfrtNone:
        // A rule that yields a colour, bar or icon writes "-" for no result, because "0" would be
        // a valid bar length or icon index. The yes-or-no rules write "0" here and "1" in the
        // default branch.
        return AName.starts_with("color") || AName.starts_with("dataBar") || AName == "iconSet"
                   ? "-"
                   : "0";
    case xcfrtColor:
        // Padding to six digits keeps the leading zeros of colours with little or no red, so
        // 0x0000FF becomes "0000FF" and can equal the fixture's text.
        std::snprintf(buf, sizeof buf, "%06X", F.ResultColor());
        return buf;
    case xcfrtDataBar:
    case xcfrtDataBarNoText:
        // Twelve significant digits keep the rounding of the text well under the 1e-9 that Agree
        // allows for bars.
        std::snprintf(buf, sizeof buf, "%.12g", F.ResPercent());
        return buf;
    case xcfrtIcon:
    case xcfrtIconNoText:
        return std::to_string(F.ResIconIndex());
    default:
        return "1";
    }
}

bool Agree(const std::string& AName, const std::string& AOurs, const std::string& AOracle) {
    if (AOurs == AOracle) return true;
    // This has to come before the parsing below, since std::stoul and std::stod throw on "-". At
    // this point the two texts differ, so a dash on one side means that only one of them has a
    // result.
    if (AOurs == "-" || AOracle == "-") return false;
    if (AName.starts_with("color")) { // one unit per channel
        const unsigned long a = std::stoul(AOurs, nullptr, 16),
                            b = std::stoul(AOracle, nullptr, 16);
        // The channels are compared separately because a difference of one in red is 65536 in the
        // packed number. FFAA00 and FFA900 agree, while FFAA00 and FFA800 do not.
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1) return false;
        return true;
    }
    if (AName.starts_with("dataBar")) return std::abs(std::stod(AOurs) - std::stod(AOracle)) < 1e-9;
    return false;
}

// Splits each line at its tabs and keeps empty cells, so column numbers stay aligned with the
// header. A file that cannot be opened gives no rows and no error; the caller must check the
// count.
std::vector<std::vector<std::string>> ReadTsv(const std::string& APath) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(APath);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // What follows the last tab is always added, even when empty, so a line with n tabs gives
        // n + 1 cells.
        cells.push_back(line.substr(start));
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

// Every cell of the generated column against LibreOffice's answer for each rule. Known
// differences are listed with their reason; one that starts to agree fails the test.
TEST(CondFormat, AgreesWithLibreOffice) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    const auto rows =
        ReadTsv(std::string(src) + "/tests/fixtures/spreadsheet/api/condfmt_oracle.tsv");
    // One header line and 200 data lines are needed. This also catches a fixture that could not be
    // read, before the header is used.
    ASSERT_GT(rows.size(), 200u);
    const std::vector<std::string>& header = rows[0];
    // (rule, row) pairs where LibreOffice's formula answers differently, and why.
    const std::set<std::pair<std::string, int>> known = {};
    Book b;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& cells = rows[i];
        const int32_t r = int32_t(i - 1);
        if (cells[1] == "n") b.S().SetAsFloat(0, r, std::stod(cells[2]));
        if (cells[1] == "s") b.S().SetAsString(0, r, cells[2]);
    }
    int agreed = 0, total = 0;
    for (std::size_t col = 3; col < header.size(); ++col) {
        const std::string& name = header[col];
        const auto rule = OracleRules().find(name);
        ASSERT_NE(rule, OracleRules().end()) << name;
        // The formats pile up over the same area as the loop goes on. Each is asked directly
        // through its own Execute and not through ExecuteCell, so the others do not mix into its
        // answer.
        TXLSConditionalFormat& f = b.Add("A1:A200", x12ctCellIs);
        rule->second(Rule0(f));
        f.BeginExecute(0);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const int row = int(i - 1);
            const std::string ours = Answer(f, name, row);
            const bool same = Agree(name, ours, rows[i][col]);
            ++total;
            agreed += same;
            // A listed pair must still differ; if it agrees, the entry is out of date and the test
            // fails. With the list empty, every cell has to agree.
            if (known.count({name, row}))
                EXPECT_FALSE(same)
                    << name << " row " << row << " now agrees: drop it from the list";
            else
                EXPECT_TRUE(same) << name << " row " << row << " (" << rows[i][2] << "): ours "
                                  << ours << ", LibreOffice " << rows[i][col];
        }
    }
    EXPECT_GE(agreed, total - int(known.size()));
    // The total counts every rule column against every data line, so this holds only if the
    // fixture has exactly 200 data lines. Extra lines would pass the earlier minimum check but
    // fail here.
    EXPECT_EQ(total, int(header.size() - 3) * 200);
}

// The committed answers are what LibreOffice computes today (skipped without it, outside CI).
TEST(CondFormat, OracleFixtureIsCurrent) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    const std::string dir = std::string(src);
    // Only standard output is discarded, so the script's error messages still reach the test log.
    // The quotes keep a source path with blanks in one piece.
    const int rc = std::system(("/usr/bin/python3 '" + dir +
                                "/tests/spreadsheet/api/condfmt_oracle.py' --check '" + dir +
                                "/tests/fixtures/spreadsheet/api/condfmt_oracle.tsv' >/dev/null")
                                   .c_str());
    // Exit status 77 is taken as "cannot run here" and skips the test. When the CI variable is
    // set, the same status falls through to the check below and fails, so a build server cannot
    // drop the comparison unnoticed. WIFEXITED comes first because the exit status has meaning
    // only after a normal exit.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !std::getenv("CI"))
        GTEST_SKIP() << "LibreOffice or python3-uno is missing";
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "condfmt_oracle.py --check failed";
}
