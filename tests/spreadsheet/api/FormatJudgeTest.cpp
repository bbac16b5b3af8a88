// Workbooks formatted from code, written, and judged by other programs: openpyxl reads the
// fonts, fills, borders, number formats, alignment, widths and heights back, xmllint counts the
// cell formats, LibreOffice shows a number through the written format (format_judge.py).
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSRange5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSMask5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Builds workbooks through the API, saves them and lets a Python script's exit status decide the
// first test; the second test counts stored cells in memory instead. MakeShown supplies one small
// sheet with a sample of many settings, while the test bodies build larger sheets for shared
// formats and column fonts. Coordinates are column first, then row, counted from zero, so
// SetAsString(1, 1) writes B2 and Cell(3, 3) is D4, whereas RangeRef takes the spreadsheet's own
// notation. WriteFeatureCodesBook has external linkage and only writes its two files; the checking
// is left to its caller.
void MakeShown(TTabulon5& ABook) {
    ABook.Clear(1);
    TXLSWorksheet& s = *ABook.Items(0);
    s.SetAsString(1, 1, "Rubrik");
    s.Range(1, 1, 1, 1).SetFontStyle(FontStyleBit(xfsBold));
    s.Range(1, 1, 1, 1).SetFontColor(0xFF0000);
    s.Range(1, 1, 1, 1).SetFontSize(14);
    s.Range(1, 1, 1, 1).SetFontName("Arial");
    s.RangeRef("C3").SetFillPatternForeColor(0xFFFF00);
    s.RangeRef("B5:D7").SetBorderOutlineStyle(cbsThick);
    s.SetAsFloat(3, 3, -1234.5);
    s.Cell(3, 3)->SetNumberFormat("#,##0.00;[Red]#,##0.00");
    s.RangeRef("E5").SetWrapText(true);
    s.RangeRef("E5").SetRotation(45);
    s.RangeRef("E6").SetRotation(-30);
    s.Columns().Items(2).SetCharWidth(20);
    s.Rows().Items(4).SetHeightPt(30);
}

// Only the presence of the variable counts, so CI set to an empty string also gives true.
bool InCI() {
    return std::getenv("CI") != nullptr;
}

} // namespace

TEST(FormatJudge, OtherProgramsReadTheFormats) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("zv_format_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        MakeShown(book);
        book.SaveToFile((dir / "shown.xlsx").string());
    }
    {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        // Bold is set on 10,000 cells one at a time, yet they all end up alike. A writer that
        // stored one format per cell instead of sharing it would show up in the count of cell
        // formats.
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 10; ++c) {
                s.SetAsFloat(c, r, r * 10 + c);
                s.Cell(c, r)->SetFontStyle(FontStyleBit(xfsBold));
            }
        book.SaveToFile((dir / "alike.xlsx").string());
    }
    {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        for (int r = 0; r < 2000; ++r)
            for (int c = 0; c < 10; ++c)
                s.SetAsFloat(c, r, r);
        // The font goes on column C after its 2,000 cells are stored, so both the column record
        // and existing cells are involved.
        s.Columns().Items(2).SetFontName("Arial");
        book.SaveToFile((dir / "column.xlsx").string());
        // The same book is saved again after the whole sheet turns bold, so column.xlsx and
        // columns.xlsx differ by that one edit. Saving the first file later would lose the state
        // before it.
        TXLSCmdFormat& f = book.CmdFormat();
        f.BeginEdit(&s);
        f.Font().SetBold(true);
        f.ApplySheet();
        book.SaveToFile((dir / "columns.xlsx").string());
    }
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    std::string script = std::string(src) + "/tests/spreadsheet/api/format_judge.py";
    int rc = std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str());
    // The folder is removed before the verdict, so a failing or skipped run leaves nothing behind;
    // set ZV_KEEP to look at the workbooks afterwards.
    if (!std::getenv("ZV_KEEP")) fs::remove_all(dir);
    // Exit status 77 means skip, but only outside CI. With CI set the same status falls through to
    // the next check and fails, so a build machine lacking openpyxl cannot pass unnoticed.
    // WIFEXITED comes first because WEXITSTATUS has a meaning only for a process that ended
    // normally.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !InCI()) GTEST_SKIP() << "openpyxl is missing";
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "format_judge.py found faults";
}

// A column's font on a sheet of a million cells adds no cell; bold over the whole sheet ends
// after visiting the stored cells only.
TEST(FormatJudge, WholeSheetFormattingVisitsStoredCellsOnly) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    for (int r = 0; r < 100000; ++r)
        for (int c = 0; c < 10; ++c)
            s.SetAsFloat(c, r, c);
    // Walks the sheet's iterator from the start on each call, so the count reflects what is stored
    // at that moment and not a cached total.
    auto count = [&] {
        int n = 0;
        s.BeginIterate();
        while (s.IterateNext())
            ++n;
        return n;
    };
    // 100,000 rows by 10 columns; an assertion, since the later equal counts would prove nothing
    // from a wrong start.
    ASSERT_EQ(count(), 1000000);
    s.Columns().Items(2).SetFontName("Arial");
    EXPECT_EQ(count(), 1000000);
    // The font for column C costs one column record, however many cells the column holds.
    EXPECT_EQ(s.Columns().Records().Count(), 1);
    TXLSCmdFormat& f = book.CmdFormat();
    f.BeginEdit(&s);
    f.Font().SetBold(true);
    f.ApplySheet();
    EXPECT_EQ(count(), 1000000);
    // Samples the first, a middle and the last row, and column 2 as well as columns without a font
    // of their own, since cells in column 2 may start from another format.
    for (int r : {0, 4711, 99999})
        for (int c : {0, 2, 9})
            EXPECT_TRUE(s.CellFormat(c, r).FontStyle() & FontStyleBit(xfsBold)) << c << "," << r;
    EXPECT_EQ(s.Columns().Items(2).FontName(), "Arial") << "stored cells keep their own font";
    // The column itself must carry the bold too, next to its Arial, so that the edit adds to the
    // column's format and does not replace it.
    EXPECT_TRUE(s.Columns().Items(2).FontStyle() & FontStyleBit(xfsBold));
}

// Codes built from features over -1234.5, 0.25 and 0, with the texts our mask shows;
// DisplayText.LibreOfficeShowsTheSameText lets LibreOffice show them in the same run as its own
// book.
void WriteFeatureCodesBook(const std::string& ABook, const std::string& AExpected) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    TXLSCmdFormat& f = book.CmdFormat();
    rtl::TFormatSettings fs = rtl::TFormatSettings::Invariant();
    fs.CurrencyString = "kr";
    // The number builder holds a pointer, not a copy, so the lambdas below can change fs between
    // codes and the builder sees it. fs must therefore stay alive while codes are built.
    f.Number().FormatSettings = &fs;
    std::vector<std::function<void(TXLSCmdFormatNumber&)>> features = {
        [](auto& n) { n.SetDecimals(0); },
        [](auto& n) { n.SetThousands(true), n.SetDecimals(2); },
        [](auto& n) { n.SetThousands(true), n.SetDecimals(2), n.SetNegativeColor(0xFF0000); },
        [](auto& n) {
            n.SetThousands(true), n.SetDecimals(2), n.SetNegativeColor(0xFF0000),
                n.SetNegativeColorShowSign(true);
        },
        [](auto& n) { n.SetDecimals(1), n.SetPercentage(true); },
        [](auto& n) { n.SetDecimals(2), n.SetScientific(true); },
        [](auto& n) { n.SetFractions(xnffAsQuarters); },
        [](auto& n) { n.SetFractions(xnffTwoDigits); },
        [&](auto& n) { fs.CurrencyFormat = 3, n.SetDecimals(2), n.SetCurrencySymbolLCID(0); },
        [&](auto& n) {
            fs.CurrencyFormat = 0, n.SetThousands(true), n.SetNegativeColor(0x0000FF),
            n.SetCurrencySymbolLCID(0);
        },
    };
    const double values[] = {-1234.5, 0.25, 0};
    std::string expected;
    // The mask gets the invariant settings and not fs, so a "kr" in the expected text has to come
    // from the code itself.
    TExcelMask mask(rtl::TFormatSettings::Invariant());
    for (std::size_t k = 0; k < features.size(); ++k) {
        // The edit is opened before the feature sets its options, and the code is read before
        // Apply; the mask and the cell thus work from the same options.
        f.BeginEdit(&s);
        features[k](f.Number());
        std::string code = f.Number().Format();
        mask.SetMask(code);
        for (int v = 0; v < 3; ++v) {
            // One row per feature and one column per value: the third feature (k = 2) puts
            // -1234.5, 0.25 and 0 in A3, B3 and C3.
            int col = v, row = static_cast<int>(k);
            s.SetAsFloat(col, row, values[v]);
            f.Apply(col, row);
            // Each line holds row, column, code and shown text, separated by tabs, with row and
            // column from zero. Ten features over three values give 30 lines.
            expected += std::to_string(row) + "\t" + std::to_string(col) + "\t" + code + "\t" +
                        mask.FormatNumber(values[v]) + "\n";
        }
    }
    book.SaveToFile(ABook);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(AExpected) << expected;
}
