// The workbook over the model: the sheet list in step with the data sheets, unique names,
// sheet insertion and deletion with formula references, names as cell values, find across
// sheets, compiling with progress, and the option and window wrappers.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorkbookOptions5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

// Reads the sheet names and checks the pairing on the way: each list entry must know its own
// position and point at the data sheet of the same position. A test that compares names therefore
// also checks that the two lists are in step.
std::vector<std::string> Names(const TXLSWorkbook& AWb) {
    std::vector<std::string> r;
    for (int32_t i = 0; i < AWb.Count(); ++i) {
        EXPECT_EQ(AWb.Items(i)->Index(), i);
        EXPECT_EQ(AWb.Items(i)->Xc12Sheet(), &AWb.Manager()->Worksheets()[i]);
        r.push_back(AWb.Items(i)->Name());
    }
    // The loop runs over the workbook's own count, so a surplus data sheet would show only here.
    EXPECT_EQ(AWb.Manager()->Worksheets().Count(), AWb.Count());
    return r;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(WorkbookSheets, ClearMakesUpToTwoHundredFiftyFiveSheets) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    EXPECT_EQ(Names(c), Strings{"Sheet1"});
    // Pairs of the count asked for and the count made: 300 is cut to 255 and -5 gives an empty
    // workbook. The last pair shows that an empty one can be filled again.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {300, 255}, {-5, 0}, {1, 1}};
    for (auto [asked, made] : cases) {
        c.Clear(asked);
        EXPECT_EQ(c.Count(), made) << asked;
    }
    c.Clear(3);
    EXPECT_EQ(Names(c), (Strings{"Sheet1", "Sheet2", "Sheet3"}));
    // Positions start at 0, so with three sheets 3 is the first one past the end.
    EXPECT_THROW(c.Items(3), rtl::Exception);
    EXPECT_THROW(c.Items(-1), rtl::Exception);
}

TEST(WorkbookSheets, NewNamesSkipTakenOnes) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(3);
    // With Sheet1 gone two sheets remain. Candidates start at the count plus one, so Sheet3 is
    // tried and found taken, and Sheet4 is used; the freed Sheet1 is not looked for.
    c.Delete(0, 1);
    c.Add();
    EXPECT_EQ(Names(c), (Strings{"Sheet2", "Sheet3", "Sheet4"}));

    c.Clear(1);
    // Written straight to the data sheet in lower case. The next candidate, Sheet2, must still
    // count as taken, because names are compared without regard to case.
    c.Items(0)->Xc12Sheet()->Name = "sheet2";
    c.Add();
    EXPECT_EQ(Names(c), (Strings{"sheet2", "Sheet3"}));
    EXPECT_EQ(c.SheetByName("SHEET3"), c.Items(1));
    EXPECT_EQ(c.SheetByName("Sheet9"), nullptr);

    // An empty default name falls back to the built-in one instead of producing sheets named by a
    // bare number.
    c.SetDefaultName("");
    EXPECT_EQ(c.DefaultName(), "Sheet");
    c.SetDefaultName("Blad");
    // Two sheets exist, so numbering goes on at 3 even though no sheet starts with Blad yet.
    EXPECT_EQ(c.Add()->Name(), "Blad3");
}

TEST(WorkbookSheets, NoUniqueNameLeft) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(1);
    // The added sheets are moved out of the way to Sheet2002 and up, so that the number each new
    // sheet wants is still free while the workbook grows.
    for (int i = 2; i <= 1002; ++i)
        c.Add()->Xc12Sheet()->Name = "Sheet" + std::to_string(i + 2000);
    // 1,002 sheets; the next one's candidates Sheet1003..Sheet2003 are all taken.
    for (int i = 1003; i <= 2003; ++i)
        c.Items(i - 1002)->Xc12Sheet()->Name = "Sheet" + std::to_string(i);
    int32_t before = c.Count();
    try {
        c.Add();
        ADD_FAILURE();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Can not create unique worksheet name");
    }
    // Neither list may keep a half-added sheet after the exception.
    EXPECT_EQ(c.Count(), before);
    EXPECT_EQ(c.Manager()->Worksheets().Count(), before);
}

// Formula references follow inserted and deleted sheets; a failing insert changes nothing.
TEST(WorkbookSheets, InsertAndDeleteMoveFormulaReferences) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(3);
    // Sheet1 refers to both later sheets and Sheet3 refers back to Sheet1, so an insertion between
    // them has to adjust references to moved sheets and leave the one to the unmoved sheet alone.
    c.Items(0)->SetAsFormula(0, 0, "Sheet2!A1+Sheet3!B2");
    c.Items(2)->SetAsFormula(0, 0, "Sheet1!C3");

    // Beyond the sheet count: the list's index error before any formula changes.
    EXPECT_THROW(c.Insert(4, 1), rtl::Exception);
    EXPECT_EQ(Names(c), (Strings{"Sheet1", "Sheet2", "Sheet3"}));
    EXPECT_EQ(c.Items(0)->GetAsFormula(0, 0), "Sheet2!A1+Sheet3!B2");
    // The refused insertion did not even get as far as compiling the formulas.
    EXPECT_FALSE(c.Compiled());

    // The old Sheet2 moves from position 1 to 3 and Sheet3 from 2 to 4. The new sheets are
    // numbered from the old count of three, hence Sheet4 and Sheet5.
    c.Insert(1, 2);
    EXPECT_TRUE(c.Compiled());
    EXPECT_EQ(Names(c), (Strings{"Sheet1", "Sheet4", "Sheet5", "Sheet2", "Sheet3"}));
    // The text stays the same because the references moved with their sheets; had they kept their
    // old positions, it would now name Sheet4 and Sheet5.
    EXPECT_EQ(c.Items(0)->GetAsFormula(0, 0), "Sheet2!A1+Sheet3!B2");
    EXPECT_EQ(c.Items(4)->GetAsFormula(0, 0), "Sheet1!C3");

    c.Delete(1, 2);
    EXPECT_EQ(Names(c), (Strings{"Sheet1", "Sheet2", "Sheet3"}));
    EXPECT_EQ(c.Items(0)->GetAsFormula(0, 0), "Sheet2!A1+Sheet3!B2");
    EXPECT_EQ(c.Items(2)->GetAsFormula(0, 0), "Sheet1!C3");

    // Only the reference to the deleted sheet turns into an error; the one to Sheet3 follows its
    // sheet from position 2 to 1.
    c.Delete(1, 1);
    EXPECT_EQ(c.Items(0)->GetAsFormula(0, 0), "#REF!+Sheet3!B2");

    // Nothing happens for these; a range past the end fails before deleting.
    c.Delete(2, 1);
    c.Delete(0, 0);
    c.Insert(0, 0);
    c.Insert(-1, 1);
    // Unlike a start at the end, which is ignored, a valid start with too large a count raises,
    // and both sheets must survive it.
    EXPECT_THROW(c.Delete(1, 5), rtl::Exception);
    EXPECT_EQ(Names(c), (Strings{"Sheet1", "Sheet3"}));
    c.Delete(0, 2);
    EXPECT_EQ(c.Count(), 0);
}

// 20,000 sheets inserted in one call take the names and sheet ids single insertions give, and
// no name is compared with every other.
TEST(WorkbookSheets, ManySheetsInsertInLinearTime) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    // The counter belongs to the class, not to this workbook, so only its change across the
    // insertion tells anything.
    const std::uint64_t before = TXLSWorkbook::NameComparisons();
    c.Insert(1, 20000);
    EXPECT_EQ(TXLSWorkbook::NameComparisons(), before);
    ASSERT_EQ(c.Count(), 20002);
    // Two sheets existed, so the new names run from Sheet3 at position 1 to Sheet20002 at position
    // 20000, and the old Sheet2 ends up last.
    EXPECT_EQ(c.Items(1)->Name(), "Sheet3");
    EXPECT_EQ(c.Items(20000)->Name(), "Sheet20002");
    EXPECT_EQ(c.Items(20001)->Name(), "Sheet2");
    // Samples the sheet that stayed, the first new one, one in the middle and the old one pushed
    // to the end.
    for (int32_t i : {0, 1, 777, 20001})
        EXPECT_EQ(c.Manager()->Worksheets()[i].Index(), i);
    EXPECT_EQ(c.Manager()->Worksheets()[20000].SheetId, 20002);
    EXPECT_EQ(c.Items(20001)->Xc12Sheet(), &c.Manager()->Worksheets()[20001]);
}

// A start at the sheet count and a count of zero both leave before the compile step that a real
// deletion goes through.
TEST(WorkbookSheets, DeleteOfNothingCompilesNothing) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    c.Delete(2, 1);
    c.Delete(0, 0);
    EXPECT_FALSE(c.Compiled());
}

TEST(WorkbookNames, NamesReadAndWriteTheirFirstCell) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    // Column and row are counted from 0 in the cell calls, so B3 on Sheet2 is column 1, row 2 of
    // sheet 1.
    c.Names().Add("Price", -1)->SetContent("Sheet2!$B$3");
    // For an area the name stands for its top left cell, here C1, which is column 2, row 0.
    c.Names().Add("Block", -1)->SetContent("Sheet1!C1:D4");
    c.Names().Add("Calc", -1)->SetContent("Sheet1!A1*2");

    // Names are found whatever their case. A single cell or an area counts as simple; an
    // expression or an unknown name does not.
    EXPECT_TRUE(c.NameIsSimpeName("price"));
    EXPECT_TRUE(c.NameIsSimpeName("Block"));
    EXPECT_FALSE(c.NameIsSimpeName("Calc"));
    EXPECT_FALSE(c.NameIsSimpeName("Missing"));

    c.SetNameAsFloat("Price", 12.5);
    EXPECT_EQ(c.Items(1)->GetAsFloat(1, 2), 12.5);
    EXPECT_EQ(c.GetNameAsFloat("Price"), 12.5);
    EXPECT_EQ(c.GetNameAsNumFormulaValue("Price"), 12.5);
    c.Items(1)->SetDefDecimals(2); // the display text through the sheet's number settings
    c.SetNameAsFloat("Price", 1234.5);
    EXPECT_EQ(c.GetNameAsFmtString("Price"), "1,234.50");
    EXPECT_EQ(c.GetNameAsFmtString("Price"), c.Items(1)->AsFmtString(1, 2));
    EXPECT_EQ(c.GetNameAsFmtString("Calc"), "");
    c.SetNameAsString("Price", "x");
    EXPECT_EQ(c.GetNameAsString("Price"), "x");
    EXPECT_EQ(c.GetNameAsFmtString("Price"), "x");
    c.SetNameAsBoolean("Block", true);
    EXPECT_TRUE(c.Items(0)->GetAsBoolean(2, 0));
    c.SetNameAsError("Price", errNA);
    EXPECT_EQ(c.GetNameAsError("Price"), errNA);
    c.SetNameAsFormula("Price", "1+2");
    EXPECT_EQ(c.GetNameAsFormula("Price"), "1+2");

    // Neither name leads to a cell: writes are dropped without an exception, and reads give the
    // empty value of their type.
    for (const char* n : {"Calc", "Missing"}) {
        c.SetNameAsFloat(n, 5);
        EXPECT_EQ(c.GetNameAsFloat(n), 0);
        EXPECT_EQ(c.GetNameAsString(n), "");
        EXPECT_FALSE(c.GetNameAsBoolean(n));
        EXPECT_EQ(c.GetNameAsError(n), errUnknown);
    }
    // Calc mentions Sheet1!A1, but writing through it must not create that cell.
    EXPECT_FALSE(c.Items(0)->FindCell(0, 0));

    // A name follows its sheet when a sheet is inserted before it.
    c.Insert(0, 1);
    EXPECT_EQ(c.GetNameAsString("Block"), "TRUE");
    EXPECT_EQ(c.Items(1)->GetAsString(2, 0), "TRUE");
}

TEST(WorkbookFind, FindsAcrossSheets) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(3);
    c.Items(2)->SetAsString(4, 6, "needle");
    c.BeginFindText();
    // The search ignores case and finds eed in needle from the second letter; the reported
    // position counts from 1.
    ASSERT_TRUE(c.FindText("EED", true));
    int32_t sheet, col, row, pos;
    std::string text;
    c.GetFindData(sheet, col, row, pos, text);
    EXPECT_EQ(sheet, 2);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(text, "needle");
    EXPECT_FALSE(c.FindText("EED", true));
    // The failed search above cleared the hit, so there is nothing left to report.
    EXPECT_THROW(c.GetFindData(sheet, col, row, pos, text), EXLSError);
}

TEST(WorkbookFormulas, CompilingReportsProgressAndCompilesSourceTexts) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    // A formula kept as its source text, as a reader may store it.
    TXLSCellMMU& cells = c.Manager()->Worksheets()[1].Cells();
    cells.AddFormula(0, 0, 0, "SUM(Sheet1!A1:A3)", 6.0);
    // An unfinished formula, which must neither stop the run nor lose its text.
    cells.AddFormula(1, 0, 0, "SUM(", 1.0);
    ASSERT_FALSE(cells.IsFormulaCompiled(0, 0));

    std::vector<std::pair<TXLSProgressState, double>> events;
    c.SetOnProgress([&](TXLSProgressType t, TXLSProgressState s, double v) {
        EXPECT_EQ(t, xptCompileFormulas);
        events.emplace_back(s, v);
    });
    // Errors are collected instead of raised, so the broken formula does not end the compilation.
    c.Errors().SaveToList = true;
    c.CompileFormulas();
    EXPECT_TRUE(c.Compiled());
    // The size is asserted because the lines below index into the list. Two steps between begin
    // and end give the shares 0.5 and 1.0.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, xpsBegin);
    EXPECT_EQ(events[1], std::make_pair(xpsWork, 0.5));
    EXPECT_EQ(events[2], std::make_pair(xpsWork, 1.0));
    EXPECT_EQ(events[3].first, xpsEnd);
    EXPECT_TRUE(cells.IsFormulaCompiled(0, 0));
    EXPECT_FALSE(cells.IsFormulaCompiled(1, 0)); // a text that does not compile stays
    EXPECT_EQ(c.Items(1)->GetAsFormula(0, 0), "SUM(Sheet1!A1:A3)");
    // The stored result survives compiling; the summed cells are empty, so a recalculation would
    // have given 0.
    EXPECT_EQ(c.Items(1)->GetAsFloat(0, 0), 6);
}

TEST(WorkbookOptions, WrappersReadAndWriteTheWorkbookPart) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    TXc12DataWorkbook& wb = c.Manager()->Workbook();
    TXLSOptionsDialog& o = c.OptionsDialog();
    // The option and the stored field have opposite senses, so true must be written as false. The
    // uncalculated flag below is turned round in the same way.
    o.SetPrecisionAsDisplayed(true);
    EXPECT_FALSE(wb.CalcPr.FullPrecision);
    o.SetR1C1Mode(true);
    EXPECT_EQ(wb.CalcPr.RefMode, x12rmR1C1);
    o.SetUncalced(true);
    EXPECT_FALSE(wb.CalcPr.CalcCompleted);
    o.SetMaxIterations(7);
    EXPECT_EQ(o.CalcCount(), 7);
    o.SetDate1904(true);
    EXPECT_TRUE(wb.WorkbookPr.Date1904);

    TXLSWorkbookData& w = c.WorkbookData();
    // The options form a set with one bit per member. Leaving a member out switches its part of
    // the window off, as the horizontal scroll bar shows.
    w.SetOptions((1 << woHidden) | (1 << woTabs));
    EXPECT_EQ(wb.BookViews[0].Visibility, x12vHidden);
    EXPECT_FALSE(wb.BookViews[0].ShowHorizontalScroll);
    EXPECT_EQ(w.Options(), (1 << woHidden) | (1 << woTabs));
    c.SetSelectedTab(2);
    EXPECT_EQ(wb.BookViews[0].ActiveTab, 2);

    c.SetBackup(true);
    EXPECT_TRUE(wb.WorkbookPr.BackupFile);
    c.SetUserName("Åsa");
    EXPECT_EQ(wb.UserName, "Åsa");
    EXPECT_EQ(c.Font(), c.Manager()->StyleSheet().Fonts().Items(0));
}

TEST(WorkbookOptions, RightToLeftOnlyWhenAssigned) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(2);
    // Set on the sheet's own view, past the workbook option, as the state a write must leave
    // alone.
    c.Manager()->Worksheets()[0].SheetViews()[0].RightToLeft = true;
    c.BeforeWrite();
    EXPECT_TRUE(c.Manager()->Worksheets()[0].SheetViews()[0].RightToLeft);
    EXPECT_FALSE(c.Manager()->Worksheets()[1].SheetViews()[0].RightToLeft);
    // Assigning false is different from never assigning: from now on the write step overrides the
    // views of the sheets.
    c.OptionsDialog().SetRightToLeft(false);
    c.BeforeWrite();
    EXPECT_FALSE(c.Manager()->Worksheets()[0].SheetViews()[0].RightToLeft);
    c.OptionsDialog().SetRightToLeft(true);
    c.BeforeWrite();
    EXPECT_TRUE(c.Manager()->Worksheets()[1].SheetViews()[0].RightToLeft);
}
