// Typed cell values of the worksheet over a model filled in memory: reads of every kind,
// writes and their formats, references, limits, used area, iteration, array text and find.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12CellFormats5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace xls;

namespace {

// Starts from the invariant settings and changes just the two separators, so the array tests need
// no installed locale.
rtl::TFormatSettings Settings(char ADecimal, char AList) {
    rtl::TFormatSettings fs = rtl::TFormatSettings::Invariant();
    fs.DecimalSeparator = ADecimal;
    fs.ListSeparator = AList;
    return fs;
}

// A new component already has one sheet, which makes the cell calls usable at once. Tests that
// expect an exception in spite of the listing rely on errors that are raised directly.
struct Book {
    explicit Book(const rtl::TFormatSettings& fs = rtl::TFormatSettings::Invariant()) : C(fs) {
        C.Errors().SaveToList = true; // warnings and errors listed, never raised
    }
    TXLSWorksheet& S() { return *C.Items(0); }
    TTabulon5 C;
};

} // namespace

// Each kind of value read through every typed reader.
TEST(WorksheetValues, EachKindReadsThroughEveryReader) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsString(0, 0, "abc");
    s.SetAsString(1, 0, "true");
    s.SetAsBoolean(2, 0, true);
    s.SetAsError(3, 0, errDiv0);
    s.SetAsFloat(4, 0, 2.5);
    s.SetAsBlank(5, 0, true);
    s.SetAsString(6, 0, "12.5");

    // One row per column of the sheet: expected type, text and number. Text that looks like a
    // number converts, while Booleans, errors and other texts read as 0. Column 7 is never written
    // and stands for the missing cell.
    struct Case {
        int col;
        TXLSCellType type;
        const char* text;
        double number;
    } cases[] = {
        {0, xctString, "abc", 0},     {1, xctString, "true", 0}, {2, xctBoolean, "TRUE", 0},
        {3, xctError, "#DIV/0!", 0},  {4, xctFloat, "2.5", 2.5}, {5, xctBlank, "", 0},
        {6, xctString, "12.5", 12.5}, {7, xctNone, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(s.CellType(c.col, 0), c.type);
        EXPECT_EQ(s.GetAsString(c.col, 0), c.text);
        EXPECT_EQ(s.GetAsFloat(c.col, 0), c.number);
        EXPECT_EQ(s.FindCell(c.col, 0), c.type != xctNone);
        // A blank cell exists and still counts as empty; only the blank test tells it from a
        // missing one.
        EXPECT_EQ(s.GetAsEmpty(c.col, 0), c.type == xctNone || c.type == xctBlank);
        EXPECT_EQ(s.GetAsBlank(c.col, 0), c.type == xctBlank);
    }
    EXPECT_TRUE(s.GetAsBoolean(1, 0));
    EXPECT_TRUE(s.GetAsBoolean(2, 0));
    EXPECT_EQ(s.GetAsError(3, 0), errDiv0);
    EXPECT_EQ(s.GetAsVariant(3, 0), TXLSVariant(std::string("#DIV/0!")));
    EXPECT_EQ(s.GetAsVariant(4, 0), TXLSVariant(2.5));
    EXPECT_EQ(s.GetAsVariant(2, 0), TXLSVariant(true));
    // Blank and missing cells both become an integer zero, not a floating one.
    EXPECT_EQ(s.GetAsVariant(5, 0), TXLSVariant(int64_t{0}));
    EXPECT_EQ(s.GetAsVariant(7, 0), TXLSVariant(int64_t{0}));
    // Strict reader: only Booleans and the Boolean words are accepted. Numbers, errors, blank and
    // missing cells raise instead of giving false.
    for (int col : {0, 3, 4, 5, 7}) {
        SCOPED_TRACE(col);
        EXPECT_THROW(s.GetAsBoolean(col, 0), EXLSError);
    }
    for (int col : {0, 2, 4, 7})
        EXPECT_THROW(s.GetAsError(col, 0), EXLSError);
    // The loop above already demands the exception for column 0; this block looks at its message.
    try {
        s.GetAsBoolean(0, 0);
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Cell is missing/is of wrong type");
    }
}

TEST(WorksheetValues, BooleanTextsAreTheComponents) {
    Book b;
    b.S().SetAsBoolean(0, 0, false);
    b.S().SetAsString(1, 0, "false");
    // The word is shared by all components, so it must be put back below, or later tests would
    // read the wrong text for false.
    TTabulon5::SetStrFALSE("FALSKT");
    // The cell was written before the word changed, so the text is made at reading time and not
    // stored in the cell.
    EXPECT_EQ(b.S().GetAsString(0, 0), "FALSKT");
    EXPECT_FALSE(b.S().GetAsBoolean(1, 0)); // texts read as Booleans keep the fixed words
    TTabulon5::SetStrFALSE("FALSE");
    EXPECT_EQ(b.S().GetAsString(0, 0), "FALSE");
}

TEST(WorksheetValues, IntegersRoundHalvesToEven) {
    Book b;
    TXLSWorksheet& s = b.S();
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value beyond the integer
    // range stops at the largest integer instead of wrapping.
    const std::pair<double, int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1e12, INT32_MAX}};
    for (auto [v, i] : cases) {
        s.SetAsFloat(0, 0, v);
        EXPECT_EQ(s.GetAsInteger(0, 0), i) << v;
    }
}

// Numbers as text follow the component's settings: the user's decimal comma in Sweden.
TEST(WorksheetValues, NumbersAsTextUseTheSettings) {
    Book sv(rtl::TFormatSettings::FromLocale("sv_SE.UTF-8"));
    // Both books live side by side, which shows that the separators belong to the component and
    // not to the process.
    Book inv;
    // Text carries at most 15 significant digits. A whole number of 15 digits is written out,
    // while 1e15 needs 16 and switches to the exponent form, which has neither a plus sign nor
    // padding zeros.
    struct Case {
        double value;
        const char* swedish;
        const char* invariant;
    } cases[] = {
        {1.5, "1,5", "1.5"},
        {1.0 / 3, "0,333333333333333", "0.333333333333333"},
        {-0.25, "-0,25", "-0.25"},
        {0.00005, "5E-5", "5E-5"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
    };
    for (const Case& c : cases) {
        sv.S().SetAsFloat(0, 0, c.value);
        inv.S().SetAsFloat(0, 0, c.value);
        EXPECT_EQ(sv.S().GetAsString(0, 0), c.swedish);
        EXPECT_EQ(inv.S().GetAsString(0, 0), c.invariant);
    }
    // Text typed as a number reads with the same settings.
    sv.S().SetAsString(1, 0, "2,75");
    EXPECT_EQ(sv.S().GetAsFloat(1, 0), 2.75);
}

TEST(WorksheetValues, FormulaReadsItsCachedResultOrItsText) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 3);
    s.SetAsFormula(1, 0, "A1*2+1");
    // A formula without a result yet already counts as a numeric one.
    ASSERT_EQ(s.CellType(1, 0), xctFloatFormula);
    // The result is supplied by hand, 3*2+1 being 7; the test calculates nothing.
    s.SetAsNumFormulaValue(1, 0, 7);
    EXPECT_EQ(s.GetAsString(1, 0), "7");
    EXPECT_EQ(s.GetAsFormula(1, 0), "A1*2+1");
    // The switch changes what the text reader returns; the variant keeps giving the stored result.
    b.C.ShowFormulas = true;
    EXPECT_EQ(s.GetAsString(1, 0), "A1*2+1");
    EXPECT_EQ(s.GetAsVariant(1, 0), TXLSVariant(7.0));
    b.C.ShowFormulas = false;

    // Storing a result of another kind changes the cell type but keeps the formula.
    s.SetAsStrFormulaValue(1, 0, "x");
    EXPECT_EQ(s.CellType(1, 0), xctStringFormula);
    EXPECT_EQ(s.GetAsString(1, 0), "x");
    s.SetAsBoolFormulaValue(1, 0, true);
    EXPECT_TRUE(s.GetAsBoolean(1, 0));
    EXPECT_EQ(s.FormulaType(1, 0), xcftNormal);
    // A missing cell reports the normal type, whereas a cell that holds a plain value raises in
    // the next line.
    EXPECT_EQ(s.FormulaType(5, 5), xcftNormal);
    EXPECT_THROW(s.FormulaType(0, 0), EXLSError);
    EXPECT_THROW(s.SetAsNumFormulaValue(0, 0, 1), EXLSError);
    EXPECT_THROW(s.GetAsFormula(0, 0), EXLSError);
    s.SetAsNumFormulaValue(9, 9, 1); // no cell: nothing happens
    EXPECT_FALSE(s.FindCell(9, 9));

    // A text that does not compile leaves the cell as it was.
    s.SetAsFormula(1, 0, "SUM(");
    EXPECT_EQ(s.GetAsFormula(1, 0), "A1*2+1");
    EXPECT_GT(b.C.Errors().ErrorCount(), 0);
}

TEST(WorksheetValues, FormulasUseTheUsersSeparatorsUnlessStrict) {
    Book sv(rtl::TFormatSettings::FromLocale("sv_SE.UTF-8"));
    TXLSWorksheet& s = sv.S();
    // With Swedish settings the comma is the decimal sign and the semicolon parts the arguments,
    // so this sums 1.5 and 2.
    s.SetAsFormula(0, 0, "SUM(1,5;2)");
    EXPECT_EQ(s.GetAsFormula(0, 0), "SUM(1,5;2)");
    // The switch governs how formula text is read in. Reading it back still uses the user's
    // separators, so the point and comma return as comma and semicolon.
    sv.C.LocalizedFormulas = false;
    s.SetAsFormula(1, 0, "SUM(1.5,2)");
    EXPECT_EQ(s.GetAsFormula(1, 0), "SUM(1,5;2)");
}

// A write replaces whatever the cell held and keeps the cell's own format.
TEST(WorksheetValues, WritesReplaceTheCellKeepingItsFormat) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFormula(0, 0, "1+1");
    s.SetAsDateTime(0, 0, 45000); // gives the formula cell a date format
    int32_t style = s.CellFormat(0, 0).XF()->Index();
    // Zero is the default format; without this check the comparison at the end could pass with no
    // format ever set.
    ASSERT_NE(style, 0);
    // Goes from number to formula to text, so the format has to survive two changes of cell kind.
    s.SetAsFormula(0, 0, "2+2");
    s.SetAsString(0, 0, "plain");
    EXPECT_EQ(s.CellType(0, 0), xctString);
    EXPECT_EQ(s.CellFormat(0, 0).XF()->Index(), style);
    EXPECT_EQ(s.CellFormat(3, 3).XF()->Index(), 0);
}

TEST(WorksheetValues, DateTimesGetABuiltInDateOrTimeFormat) {
    Book b;
    TXLSWorksheet& s = b.S();
    TXc12XFs& xfs = b.C.Manager()->StyleSheet().XFs();
    // The value picks the format: below one day, zero included, gives the time format 20, whole
    // days the date format 14, and days with a fraction the combined format 22. -1.5 is thus day
    // and time.
    struct Case {
        double value;
        int32_t numFmt;
    } cases[] = {{0.5, 20}, {0, 20}, {45000, 14}, {45000.25, 22}, {-1.5, 22}};
    int col = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        s.SetAsDateTime(col, 0, c.value);
        EXPECT_EQ(s.CellFormat(col, 0).XF()->NumFmt()->Index(), c.numFmt);
        EXPECT_TRUE(s.GetIsDateTime(col, 0));
        EXPECT_EQ(s.GetAsDateTime(col, 0), c.value);
        int32_t formats = xfs.Count();
        // A second value of the same class must reuse the format made for the first one, so the
        // number of formats stays put. Whole days move on to 45001, which is still a plain date.
        s.SetAsDateTime(col, 1, c.value + (c.numFmt == 14 ? 1 : 0)); // same class again
        EXPECT_EQ(xfs.Count(), formats);
        ++col;
    }
    // The kind of value plays no part: a text under a date format is a date cell.
    s.SetAsString(0, 0, "text");
    EXPECT_TRUE(s.GetIsDateTime(0, 0));
    s.SetAsFloat(0, 5, 1);
    EXPECT_FALSE(s.GetIsDateTime(0, 5));
    EXPECT_FALSE(s.GetIsDateTime(0, 9));
}

TEST(WorksheetValues, IsDateTimeReadsFormatCodes) {
    Book b;
    TXLSWorksheet& s = b.S();
    TXc12DataStyleSheet& st = b.C.Manager()->StyleSheet();
    // Elapsed hours in brackets count as time, while percentages and quoted text do not make a
    // date.
    const std::pair<const char*, bool> cases[] = {
        {"yyyy-mm-dd", true}, {"[h]:mm:ss", true}, {"0.00%", false}, {"#,##0 \"kr\"", false}};
    for (auto [code, date] : cases) {
        st.XFEditor().BeginEdit(nullptr);
        st.XFEditor().SetNumberFormat(code);
        int32_t style = st.XFEditor().EndEdit()->Index();
        s.SetAsFloat(0, 0, 1);
        // The style goes directly into the cell store, since the value written just before carries
        // no date format of its own.
        b.C.Manager()->Worksheets()[0].Cells().SetStyle(0, 0, style);
        EXPECT_EQ(s.GetIsDateTime(0, 0), date) << code;
        s.SetAsBlank(0, 0, true);
        // Writes keep the format of an existing cell, so the cell is removed to let the next code
        // start from a clean one.
        b.C.Manager()->Worksheets()[0].Cells().DeleteCell(0, 0);
    }
}

TEST(WorksheetValues, VariantsGoDownColumnsAndAcrossRows) {
    Book b;
    TXLSWorksheet& s = b.S();
    // A flat array runs down the column: rows 5, 6 and 7 of column 2.
    s.SetAsVariant(2, 5, TXLSVariantArray{int64_t{1}, std::string("two"), true});
    EXPECT_EQ(s.GetAsString(2, 5), "1");
    EXPECT_EQ(s.GetAsString(2, 6), "two");
    EXPECT_EQ(s.GetAsString(2, 7), "TRUE");
    // Each inner array fills one column downwards, so 2.5 lands in row 11 of column 0 and the
    // second array starts column 1. Being shorter, it leaves row 11 there without a cell.
    s.SetAsVariant(0, 10, TXLSVariantArray2D{{1.5, 2.5}, {std::string("a")}});
    EXPECT_EQ(s.GetAsFloat(0, 11), 2.5);
    EXPECT_EQ(s.GetAsString(1, 10), "a");
    EXPECT_FALSE(s.FindCell(1, 11));
    s.SetAsVariant(4, 0, TXLSDateValue{45000});
    EXPECT_EQ(s.CellFormat(4, 0).XF()->NumFmt()->Index(), 14);

    s.InsertFloatRowValues(0, 20, {1, 2, 3});
    // Runs down column 5, outside the area read below, which covers columns 0 to 2.
    s.InsertStringColValues(5, 20, {"x", "y"});
    s.InsertRowValues(0, 21, {std::string("v"), 4.0});
    // Every value is quoted, numbers too, and the missing last cell gives an empty text. With
    // invariant settings rows and columns are both parted by a comma, so the row break cannot be
    // seen.
    EXPECT_EQ(s.GetAsArray(0, 20, 2, 21, 1000), "{\"1\",\"2\",\"3\",\"v\",\"4\",\"\"}");
    EXPECT_EQ(s.GetAsString(5, 21), "y");
}

// Writes outside the sheet raise and change nothing; reads there give the empty value.
TEST(WorksheetLimits, OutsideTheSheet) {
    Book b;
    TXLSWorksheet& s = b.S();
    // The last cell that exists, at column 16383 and row 1048575. It also serves as the only
    // content when the dimensions are checked at the end.
    s.SetAsFloat(16383, 1048575, 1);
    // The first position past each edge, one before each start, and the largest integers, where
    // adding to the position would overflow.
    struct Case {
        int32_t col, row;
    } outside[] = {{16384, 0}, {0, 1048576}, {-1, 0}, {0, -1}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : outside) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        try {
            s.SetAsFloat(c.col, c.row, 1);
            ADD_FAILURE() << "no exception";
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Range is outside sheet limits");
        }
        EXPECT_THROW(s.SetAsString(c.col, c.row, "x"), EXLSError);
        EXPECT_THROW(s.SetAsFormula(c.col, c.row, "1"), EXLSError);
        EXPECT_THROW(s.SetAsDateTime(c.col, c.row, 1), EXLSError);
        EXPECT_EQ(s.GetAsString(c.col, c.row), "");
        EXPECT_EQ(s.GetAsFloat(c.col, c.row), 0);
        EXPECT_EQ(s.CellType(c.col, c.row), xctNone);
        EXPECT_EQ(s.GetAsVariant(c.col, c.row), TXLSVariant(int64_t{0}));
    }
    // A bulk write that would run past the edge writes nothing.
    EXPECT_THROW(s.InsertFloatRowValues(16382, 0, {1, 2, 3}), EXLSError);
    EXPECT_THROW(s.SetAsVariant(0, 1048574, TXLSVariantArray{1.0, 2.0, 3.0}), EXLSError);
    EXPECT_FALSE(s.FindCell(16382, 0));
    EXPECT_FALSE(s.FindCell(0, 1048574));
    s.CalcDimensions();
    // The used area starts at the corner cell, so no refused write left a cell behind.
    EXPECT_EQ(s.FirstRow(), 1048575);
    EXPECT_EQ(s.LastCol(), 16383);
}

TEST(WorksheetRefs, ReferencesReachTheirCell) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsString(1, 2, "b3");
    EXPECT_EQ(s.GetAsStringRef("B3"), "b3");
    EXPECT_EQ(s.GetAsStringRef("$B$3"), "b3");
    // XFD is the last column, number 16383; XFE in the read below is the first one outside and
    // gives 0.
    s.SetAsFloatRef("XFD1048576", 9);
    EXPECT_EQ(s.GetAsFloat(16383, 1048575), 9);
    s.SetAsBooleanRef("C1", true);
    EXPECT_TRUE(s.GetAsBooleanRef("C1"));
    s.SetAsFormulaRef("D1", "C1");
    EXPECT_EQ(s.GetAsFormulaRef("D1"), "C1");
    EXPECT_EQ(s.GetAsStringRef("3B"), "");
    EXPECT_EQ(s.GetAsFloatRef("XFE1"), 0);

    int warnings = b.C.Errors().WarningCount();
    // Row before column, a column past the edge, row zero, an empty text and lower case letters
    // are all refused. Each adds one warning that quotes the text, and no cell changes.
    for (const char* bad : {"3B", "XFE1", "A0", "", "b3"}) {
        s.SetAsFloatRef(bad, 1);
        ASSERT_FALSE(b.C.Errors().ErrorList().empty());
        EXPECT_EQ(b.C.Errors().ErrorList().back().Number, 3004);
        EXPECT_NE(b.C.Errors().ErrorList().back().Text.find(std::string("\"") + bad + "\""),
                  std::string::npos);
    }
    EXPECT_EQ(b.C.Errors().WarningCount(), warnings + 5);
    // The lower case reference was not taken for B3, which still holds its text.
    EXPECT_EQ(s.GetAsString(1, 2), "b3");
}

TEST(WorksheetArea, UsedAreaAndIteration) {
    Book b;
    TXLSWorksheet& s = b.S();
    EXPECT_EQ(s.LastRow(), -1); // a new store holds no dimension
    EXPECT_TRUE(s.IsEmpty());
    s.SetAsBlank(3, 4, true);
    EXPECT_FALSE(s.IsEmpty());
    // Blank cells do not count here, so with nothing else present the area keeps its start values:
    // the first row at the highest integer and the last row far below zero.
    s.CalcDimensionsEx();
    EXPECT_EQ(s.FirstRow(), 2147483647);
    EXPECT_EQ(s.LastRow(), -2147483646);
    s.SetAsFloat(5, 1, 1);
    s.SetAsString(1, 7, "x");
    // The cells at column 5, row 1 and column 1, row 7 span the area; the blank at column 3, row 4
    // lies inside it.
    s.CalcDimensionsEx();
    EXPECT_EQ(s.FirstRow(), 1);
    EXPECT_EQ(s.LastRow(), 7);
    EXPECT_EQ(s.FirstCol(), 1);
    EXPECT_EQ(s.LastCol(), 5);
    s.CalcDimensions();
    EXPECT_EQ(s.LastCol(), 5);

    std::vector<std::pair<int32_t, int32_t>> seen;
    s.BeginIterate();
    while (s.IterateNext()) {
        int32_t c, r;
        s.IteratePos(c, r);
        seen.emplace_back(c, r);
    }
    // The walk goes row by row whatever the order of writing, and it visits the blank cell as
    // well.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{5, 1}, {3, 4}, {1, 7}}));
}

TEST(WorksheetArray, ArrayTextWithSeparatorsAndQuotes) {
    Book pt(Settings('.', ';'));
    TXLSWorksheet& s = pt.S();
    s.SetAsString(0, 0, "a");
    s.SetAsString(1, 0, "b");
    s.SetAsString(0, 1, "c");
    s.SetAsString(1, 1, "d");
    // A comma parts the columns and the list separator parts the rows.
    EXPECT_EQ(s.GetAsArray(0, 0, 1, 1, 1000), "{\"a\",\"b\";\"c\",\"d\"}");
    // Past the length the row stops after its separator, and so does the text.
    EXPECT_EQ(s.GetAsArray(0, 0, 1, 1, 3), "{\"a\",;}");
    s.SetAsString(0, 0, "say \"hi\"");
    // A quote inside a value is doubled, as in a formula text.
    EXPECT_EQ(s.GetAsArray(0, 0, 0, 0, 1000), "{\"say \"\"hi\"\"\"}");

    Book comma(Settings(',', ';'));
    comma.S().SetAsFloat(0, 0, 1.5);
    comma.S().SetAsFloat(1, 0, 2);
    // When the comma is the decimal sign it cannot part the columns as well, so a backslash takes
    // its place.
    EXPECT_EQ(comma.S().GetAsArray(0, 0, 1, 0, 1000), "{\"1,5\"\\\"2\"}");
}

TEST(WorksheetFind, HitsInsideACellOneAfterAnother) {
    Book b;
    TXLSWorksheet& s = b.S();
    // Holds the text twice, at positions 1 and 4, so the search must continue inside the same cell
    // before it moves on.
    s.SetAsString(2, 0, "abcabc");
    s.SetAsString(0, 3, "xabc");
    s.SetAsFloat(1, 3, 12);
    struct Hit {
        int32_t col, row, pos;
    };
    for (bool insensitive : {false, true}) {
        // Rewinds the search; without it the second round would start where the first one ended.
        s.BeginFindText();
        std::vector<Hit> hits;
        while (s.FindText(insensitive ? "ABC" : "abc", insensitive)) {
            Hit h{};
            std::string text;
            s.GetFindData(h.col, h.row, h.pos, text);
            EXPECT_EQ(text, s.GetAsString(h.col, h.row));
            hits.push_back(h);
        }
        ASSERT_EQ(hits.size(), 3u);
        EXPECT_EQ(hits[0].pos, 1);
        EXPECT_EQ(hits[1].pos, 4);
        // Row 0 comes before row 3 although its cell lies further right, so the search runs by
        // rows.
        EXPECT_EQ(hits[2].col, 0);
        EXPECT_EQ(hits[2].row, 3);
        EXPECT_EQ(hits[2].pos, 2);
        // A finished search stays finished until it is begun again.
        EXPECT_FALSE(s.FindText("abc", insensitive));
    }
    s.BeginFindText();
    EXPECT_FALSE(s.FindText("ABC", false));
    int32_t c, r, p;
    std::string t;
    EXPECT_THROW(s.GetFindData(c, r, p, t), EXLSError);
    s.BeginFindText();
    // Numbers are searched by their text, so 12 is found in a numeric cell.
    EXPECT_TRUE(s.FindText("12", false));
}
