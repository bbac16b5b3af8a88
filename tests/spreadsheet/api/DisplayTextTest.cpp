// The worksheet's display text: a cell's value through its number format, the settings' own
// date and time forms for formats 14, 20 and 22, default decimals, and LibreOffice's "as shown"
// text of the same cells as the judge of the masks.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    // The cell's format becomes one with the number format code.
    void Code(int32_t ACol, int32_t ARow, const std::string& ACode) {
        TXc12DataStyleSheet& st = C.Manager()->StyleSheet();
        st.XFEditor().BeginEdit(nullptr);
        st.XFEditor().SetNumberFormat(ACode);
        C.Manager()->Worksheets()[0].Cells().SetStyle(ACol, ARow, st.XFEditor().EndEdit()->Index());
    }
    TTabulon5 C;
};

// Built-in codes by their text (the style sheet finds their ids), custom codes and values of
// each sign; the texts LibreOffice must show for them are the mask's. Date and time codes take
// the first value positive: a negative date shows as a number here and as a date before 1900
// in LibreOffice, neither as the hashes other spreadsheet programs show.
const char* const kCodes[] = {"0",
                              "0.00",
                              "#,##0",
                              "#,##0.00",
                              "0%",
                              "0.00%",
                              "0.00E+00",
                              "# ?/?",
                              "# ?\?/?\?",
                              "d-mmm-yy",
                              "d-mmm",
                              "mmm-yy",
                              "h:mm AM/PM",
                              "h:mm:ss AM/PM",
                              "h:mm:ss",
                              "#,##0 ;(#,##0)",
                              "#,##0.00;[Red](#,##0.00)",
                              "mm:ss",
                              "[h]:mm:ss",
                              "mm:ss.0",
                              "##0.0E+0",
                              "yyyy-mm-dd",
                              "0.000",
                              "\"kr \"#,##0.00",
                              "0.0;-0.0;\"noll\"",
                              "dddd d mmmm yyyy",
                              "@"};
const double kValues[] = {-1234.5, 0.25, 0, 45000.75};

} // namespace

// Formats 14, 20 and 22 take the settings' forms; the general format the general text or,
// with default decimals, grouped thousands; Booleans, errors and texts ignore the format;
// no cell and a blank cell show nothing; with ShowFormulas a formula shows its text.
TEST(DisplayText, NumberFormatsAndDefaults) {
    Book b;
    TXLSWorksheet& s = b.S();
    struct Case {
        const char* code;
        double value;
        const char* text;
    } cases[] = {
        {"h:mm", 0.5, "12:00:00"},                       // 20: the long time form
        {"m/d/yy", 45000, "03/15/2023"},                 // 14: the short date form
        {"m/d/yy h:mm", 45000.5, "03/15/2023 12:00:00"}, // 22
        {"0.00", 1.005, "1.01"}, // the mask rounds the 15-digit decimal text
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"", 0.5, "0.5"},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        s.SetAsFloat(0, i, cases[i].value);
        if (*cases[i].code) b.Code(0, i, cases[i].code);
        EXPECT_EQ(s.AsFmtString(0, i), cases[i].text) << cases[i].code;
    }
    s.SetDefDecimals(2);
    EXPECT_EQ(s.AsFmtString(0, 5), "0.50");
    s.SetAsFloat(0, 5, 1234.5);
    EXPECT_EQ(s.AsFmtString(0, 5), "1,234.50");
    s.SetAsFloat(0, 5, -1234567.126);
    EXPECT_EQ(s.AsFmtString(0, 5), "-1,234,567.13");
    s.SetDefDecimals(-1);
    EXPECT_EQ(s.AsFmtStringRef("A6"), "-1234567.126");

    s.SetAsBoolean(1, 0, true);
    b.Code(1, 0, "0.00");
    EXPECT_EQ(s.AsFmtString(1, 0), "TRUE");
    s.SetAsError(1, 1, errDiv0);
    EXPECT_EQ(s.AsFmtString(1, 1), "#DIV/0!");
    s.SetAsString(1, 2, "text");
    EXPECT_EQ(s.AsFmtString(1, 2), "text");
    s.SetAsBlank(1, 3, true);
    EXPECT_EQ(s.AsFmtString(1, 3), "");
    EXPECT_EQ(s.AsFmtString(9, 9), "");
    s.SetAsFormula(1, 4, "A1*2");
    EXPECT_EQ(s.AsFmtString(1, 4), "0");
    b.C.ShowFormulas = true;
    EXPECT_EQ(s.AsFmtString(1, 4), "A1*2");
    uint32_t color = 0;
    TXLSCellItem item;
    ASSERT_TRUE(s.MMUCells().FindCell(0, 0, item));
    EXPECT_EQ(s.GetFormatString(item, &color), "12:00:00");
    EXPECT_EQ(color, 0xFF000000u);
}

// Writes the book of codes the formatting command builds and the texts our mask shows for
// them (FormatJudgeTest.cpp).
void WriteFeatureCodesBook(const std::string& ABook, const std::string& AExpected);

// LibreOffice shows each (value, code) pair as AsFmtString does, and the codes the formatting
// command builds as our mask does: both books in one LibreOffice run (numfmt_judge.py).
TEST(DisplayText, LibreOfficeShowsTheSameText) {
    Book b;
    TXLSWorksheet& s = b.S();
    std::string expected;
    for (int r = 0; r < static_cast<int>(std::size(kCodes)); ++r)
        for (int c = 0; c < static_cast<int>(std::size(kValues)); ++c) {
            s.SetAsFloat(c, r, kValues[c]);
            b.Code(c, r, kCodes[r]);
            if (kValues[c] < 0 && s.GetIsDateTime(c, r)) s.SetAsFloat(c, r, -kValues[c]);
            expected += std::to_string(r) + "\t" + std::to_string(c) + "\t" + kCodes[r] + "\t" +
                        s.AsFmtString(c, r) + "\n";
        }
    const fs::path dir = fs::temp_directory_path() / ("zv_shown_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    b.C.SaveToFile((dir / "shown.xlsx").string());
    std::ofstream(dir / "expected.tsv") << expected;
    WriteFeatureCodesBook((dir / "codes.xlsx").string(), (dir / "codes.tsv").string());
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    const std::string script = std::string(src) + "/tests/spreadsheet/api/numfmt_judge.py";
    std::string cmd = "/usr/bin/python3 '" + script + "'";
    for (const char* f : {"shown.xlsx", "expected.tsv", "codes.xlsx", "codes.tsv"})
        cmd += " '" + (dir / f).string() + "'";
    const int rc = std::system(cmd.c_str());
    if (!std::getenv("ZV_KEEP")) fs::remove_all(dir);
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !std::getenv("CI"))
        GTEST_SKIP() << "LibreOffice is missing";
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "numfmt_judge.py found differences";
}
