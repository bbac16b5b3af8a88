// The worksheet's print settings: print area and titles as built-in names with the sheet name
// quoted so that they read back, margins in both units, options, paper sizes, breaks, and the
// written workbook part judged by xmllint and openpyxl.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSPrintSettings5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

struct Book {
    explicit Book(const char* AName = "Data") : C(rtl::TFormatSettings::Invariant()) {
        C.Errors().SaveToList = true;
        S().SetName(AName);
    }
    TXLSWorksheet& S() { return *C.Items(0); }
    TXLSPrintSettings& P() { return S().PrintSettings(); }
    std::string Content(TXc12BuiltInName AKind) {
        TXc12DefinedName* n = C.Manager()->Workbook().DefinedNames().FindBuiltIn(AKind, 0);
        return n ? n->GetContent() : "(none)";
    }
    TTabulon5 C;
};

std::string Output(const std::string& ACommand) {
    std::string out;
    if (FILE* p = ::popen(ACommand.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace

TEST(PrintSettings, AreaAndTitlesAsNames) {
    Book b;
    TXLSPrintSettings& p = b.P();
    p.PrintArea(0, 0, 3, 19);
    EXPECT_EQ(b.Content(bnPrintArea), "'Data'!$A$1:$D$20");
    int32_t c1 = -9, r1 = -9, c2 = -9, r2 = -9;
    ASSERT_TRUE(p.GetPrintArea(c1, r1, c2, r2));
    EXPECT_EQ(std::vector<int32_t>({c1, r1, c2, r2}), std::vector<int32_t>({0, 0, 3, 19}));
    p.PrintArea(1, 1, 1, 1);
    EXPECT_EQ(b.Content(bnPrintArea), "'Data'!$B$2:$B$2");

    p.PrintTitles(-1, -1, 0, 1);
    EXPECT_EQ(b.Content(bnPrintTitles), "'Data'!$1:$2");
    ASSERT_TRUE(p.GetPrintTitlesRows(r1, r2));
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 1);
    EXPECT_FALSE(p.GetPrintTitlesCols(c1, c2));
    p.PrintTitles(0, 1, 0, 0);
    EXPECT_EQ(b.Content(bnPrintTitles), "'Data'!$A:$B,'Data'!$1:$1");
    EXPECT_FALSE(p.GetPrintTitles(c1, c2, r1, r2));
    p.PrintTitles(-1, -1, -1, -1);
    EXPECT_EQ(b.Content(bnPrintTitles), "(none)");
    p.ClearPrintArea();
    EXPECT_FALSE(p.GetPrintArea(c1, r1, c2, r2));
}

TEST(PrintSettings, MarginsOptionsPaperAndBreaks) {
    Book b;
    TXLSPrintSettings& p = b.P();
    p.SetMarginCm(&TXc12PageMargins::Left, 2.54);
    EXPECT_DOUBLE_EQ(p.Margins().Left, 1);
    EXPECT_DOUBLE_EQ(p.MarginCm(&TXc12PageMargins::Left), 2.54);

    p.SetOptions(1u << psoGridlines);
    EXPECT_EQ(p.PageSetup().Orientation, x12oLandscape);
    EXPECT_EQ(p.PageSetup().CellComments, x12ccNone);
    EXPECT_EQ(p.Options(), 1u << psoGridlines);
    p.SetOptions(1u << psoPortrait | 1u << psoNotes | 1u << psoLeftToRight);
    EXPECT_EQ(p.Options(), 1u << psoPortrait | 1u << psoNotes);

    struct Paper {
        int code;
        double w, h;
    } papers[] = {{9, 21, 29.7}, {14, 0, 0}, {1, 21.6, 27.9}, {0, 0, 0}};
    for (const Paper& x : papers) {
        p.PageSetup().PaperSize = x.code;
        EXPECT_EQ(p.PaperSizeDim(), std::make_pair(x.w, x.h)) << x.code;
    }

    p.HorizPagebreaks().Add(19);
    ASSERT_NE(p.HorizPagebreaks().Find(19), nullptr);
    EXPECT_TRUE(p.HorizPagebreaks().Find(19)->Man);
    EXPECT_EQ(p.HorizPagebreaks().Find(19)->Max, 16383);
    EXPECT_EQ(p.VertPagebreaks().FindIndex(3), -1);
    p.HeaderFooter().SetOddHeader("&CPage &P");
    p.Clear();
    EXPECT_EQ(p.HorizPagebreaks().Count(), 0);
    EXPECT_EQ(p.HeaderFooter().OddHeader(), "");
    EXPECT_DOUBLE_EQ(p.Margins().Left, 0.7);
}

// The raw name text of a sheet named Bob's doubles the apostrophe, so other programs read the
// print area back; openpyxl reads the area and the row titles.
TEST(PrintSettings, QuotedNamesInTheWrittenWorkbook) {
    const fs::path dir = fs::temp_directory_path() / ("zv_print_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "bob.xlsx").string();
    {
        Book b("Bob's");
        b.S().SetAsFloat(0, 0, 1);
        b.P().PrintArea(0, 0, 3, 19);
        b.P().PrintTitles(-1, -1, 0, 1);
        b.C.SaveToFile(file);
    }
    const std::string raw = Output(
        "unzip -p '" + file +
        "' xl/workbook.xml | xmllint --xpath "
        "'string(//*[local-name()=\"definedName\"][@name=\"_xlnm.Print_Area\"])' - 2>/dev/null");
    EXPECT_EQ(raw, "'Bob''s'!$A$1:$D$20\n"); // xmllint ends its answer with a line break
    std::ofstream(dir / "check.py") << "import openpyxl,sys\n"
                                       "ws=openpyxl.load_workbook(sys.argv[1])[\"Bob's\"]\n"
                                       "print(ws.print_area, ws.print_title_rows)\n"
                                       "sys.exit(0 if '$A$1:$D$20' in str(ws.print_area) and"
                                       " ws.print_title_rows.replace('$','')=='1:2' else 1)\n";
    const int rc = std::system(
        ("/usr/bin/python3 '" + (dir / "check.py").string() + "' '" + file + "'").c_str());
    fs::remove_all(dir);
    EXPECT_EQ(rc, 0);
}
