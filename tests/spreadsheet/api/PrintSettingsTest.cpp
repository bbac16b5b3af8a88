// The worksheet's print settings: print area and titles as built-in names with the sheet name
// quoted so that they read back, margins in both units, options, paper sizes and the
// workbook's default paper, break items, and the written parts judged by xmllint and openpyxl.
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

std::string Fixture(const char* AName) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/spreadsheet/api/" + AName;
}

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

// Writes the Python check into ADir, runs it with Debian's interpreter over the files and
// removes ADir; the check's exit status (0: it passed).
int Judge(const fs::path& ADir, const std::string& AScript,
          std::initializer_list<std::string> AFiles) {
    std::ofstream(ADir / "check.py") << AScript;
    std::string command = "/usr/bin/python3 '" + (ADir / "check.py").string() + "'";
    for (const std::string& f : AFiles)
        command += " '" + f + "'";
    const int rc = std::system(command.c_str());
    fs::remove_all(ADir);
    return rc;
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
    ASSERT_TRUE(p.HorizPagebreaks().Find(19));
    EXPECT_TRUE(p.HorizPagebreaks().Find(19)->Xc12PageBreak().Man);
    EXPECT_EQ(p.HorizPagebreaks().Find(19)->Col2(), 16383);
    EXPECT_EQ(p.VertPagebreaks().FindIndex(3), -1);
    EXPECT_FALSE(p.VertPagebreaks().Find(3));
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

// Each print property is its page-setup or margin value under the property's rule: the paper
// size is the code's low byte, the resolution the horizontal dots per inch only, the Cm margins
// centimetres over inches.
TEST(PrintSettings, PropertiesOverThePageSetupAndMargins) {
    Book b;
    TXLSPrintSettings& p = b.P();
    TXc12PageSetup& s = p.PageSetup();
    using Get = int32_t (TXLSPrintSettings::*)() const;
    using Set = void (TXLSPrintSettings::*)(int32_t);
    const struct {
        const char* Name;
        Get G;
        Set S;
        int32_t TXc12PageSetup::*Field;
    } ints[] = {
        {"Copies", &TXLSPrintSettings::Copies, &TXLSPrintSettings::SetCopies,
         &TXc12PageSetup::Copies},
        {"ScalingFactor", &TXLSPrintSettings::ScalingFactor, &TXLSPrintSettings::SetScalingFactor,
         &TXc12PageSetup::Scale},
        {"StartingPage", &TXLSPrintSettings::StartingPage, &TXLSPrintSettings::SetStartingPage,
         &TXc12PageSetup::FirstPageNumber},
        {"Resolution", &TXLSPrintSettings::Resolution, &TXLSPrintSettings::SetResolution,
         &TXc12PageSetup::HorizontalDpi},
        {"FitWidth", &TXLSPrintSettings::FitWidth, &TXLSPrintSettings::SetFitWidth,
         &TXc12PageSetup::FitToWidth},
        {"FitHeight", &TXLSPrintSettings::FitHeight, &TXLSPrintSettings::SetFitHeight,
         &TXc12PageSetup::FitToHeight},
    };
    int32_t value = 2;
    for (const auto& x : ints) {
        (p.*x.S)(value);
        EXPECT_EQ(s.*x.Field, value) << x.Name;
        s.*x.Field = value + 1;
        EXPECT_EQ((p.*x.G)(), value + 1) << x.Name;
        value += 7;
    }
    EXPECT_EQ(s.VerticalDpi, 600); // untouched by Resolution

    p.SetPaperSize(psA5);
    EXPECT_EQ(s.PaperSize, 11);
    s.PaperSize = 0x109;
    EXPECT_EQ(p.PaperSize(), psA4);

    using GetD = double (TXLSPrintSettings::*)() const;
    using SetD = void (TXLSPrintSettings::*)(double);
    const struct {
        const char* Name;
        SetD S, SCm;
        GetD G, GCm;
        double TXc12PageMargins::*Field;
    } margins[] = {
#define ROW(N, F)                                                                                  \
    {#N,                                                                                           \
     &TXLSPrintSettings::Set##N,                                                                   \
     &TXLSPrintSettings::Set##N##Cm,                                                               \
     &TXLSPrintSettings::N,                                                                        \
     &TXLSPrintSettings::N##Cm,                                                                    \
     &TXc12PageMargins::F}
        ROW(MarginLeft, Left),     ROW(MarginRight, Right),   ROW(MarginTop, Top),
        ROW(MarginBottom, Bottom), ROW(HeaderMargin, Header), ROW(FooterMargin, Footer),
#undef ROW
    };
    double inches = 0.25;
    for (const auto& m : margins) {
        (p.*m.S)(inches);
        EXPECT_DOUBLE_EQ(p.Margins().*m.Field, inches) << m.Name;
        EXPECT_DOUBLE_EQ((p.*m.GCm)(), inches * 2.54) << m.Name;
        (p.*m.SCm)(5.08);
        EXPECT_DOUBLE_EQ(p.Margins().*m.Field, 2) << m.Name;
        EXPECT_DOUBLE_EQ((p.*m.G)(), 2) << m.Name;
        inches += 0.125;
    }
}

// Set through the members, saved: openpyxl reads every value, and LibreOffice, reading the
// file and writing it again, keeps the paper, scale and page margins (it writes a first page
// number only when the page setup says to use it). A page setup that
// LibreOffice wrote reads back through the members.
TEST(PrintSettings, PropertiesJudgedByOtherPrograms) {
    const fs::path dir = fs::temp_directory_path() / ("zv_printp_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "page.xlsx").string();
    {
        Book b;
        b.S().SetAsString(0, 0, "Fraktsedel");
        TXLSPrintSettings& p = b.P();
        p.SetPaperSize(psA5);
        p.SetCopies(2);
        p.SetScalingFactor(85);
        p.SetStartingPage(4);
        p.SetResolution(300);
        p.SetFitWidth(2);
        p.SetFitHeight(3);
        p.SetMarginLeftCm(2);
        p.SetMarginRightCm(1.5);
        p.SetMarginTopCm(2.5);
        p.SetMarginBottomCm(1);
        p.SetHeaderMarginCm(0.5);
        p.SetFooterMarginCm(0.8);
        b.C.SaveToFile(file);
    }
    std::ofstream(dir / "check.py")
        << "import openpyxl,subprocess,sys,os\n"
           "def read(f):\n"
           "    ws=openpyxl.load_workbook(f).active\n"
           "    s,m=ws.page_setup,ws.page_margins\n"
           "    return dict(paper=int(s.paperSize),scale=int(s.scale),first=int(s.firstPageNumber "
           "or 0),"
           "copies=int(s.copies or 1),dpi=int(s.horizontalDpi or 0),fitw=int(s.fitToWidth),"
           "fith=int(s.fitToHeight),margins=[round(x*2.54,3) for x in "
           "(m.left,m.right,m.top,m.bottom,m.header,m.footer)])\n"
           "want=dict(paper=11,scale=85,first=4,copies=2,dpi=300,fitw=2,fith=3,"
           "margins=[2,1.5,2.5,1,0.5,0.8])\n"
           "got=read(sys.argv[1])\n"
           "if got!=want: sys.exit('openpyxl read %r' % got)\n"
           "d=os.path.dirname(sys.argv[1])\n"
           "subprocess.run(['soffice','-env:UserInstallation=file://'+d+'/profile','--headless',"
           "'--convert-to','xlsx:Calc MS Excel 2007 XML','--outdir',d+'/lo',sys.argv[1]],"
           "capture_output=True,timeout=300,check=True)\n"
           "lo=read(d+'/lo/page.xlsx')\n"
           "keys=('paper','scale')\n"
           "near=all(abs(a-b)<0.01 for a,b in zip(lo['margins'][:4],want['margins'][:4]))\n"
           "if [lo[k] for k in keys]!=[want[k] for k in keys] or not near:\n"
           "    sys.exit('LibreOffice kept %r' % lo)\n";
    const int rc = std::system(
        ("/usr/bin/python3 '" + (dir / "check.py").string() + "' '" + file + "'").c_str());
    fs::remove_all(dir);
    EXPECT_EQ(rc, 0);

    TTabulon5 lo(rtl::TFormatSettings::Invariant());
    lo.LoadFromFile(Fixture("libreoffice-print.xlsx"));
    TXLSPrintSettings& p = lo.Items(0)->PrintSettings();
    EXPECT_EQ(p.PaperSize(), psA5);
    EXPECT_EQ(p.ScalingFactor(), 80);
    EXPECT_EQ(p.StartingPage(), 3);
    EXPECT_EQ(p.Resolution(), 300);
    EXPECT_EQ(p.Copies(), 1);
    EXPECT_EQ(p.FitWidth(), 1);
    EXPECT_NEAR(p.MarginLeftCm(), 2, 0.001);
    EXPECT_NEAR(p.MarginRightCm(), 1.5, 0.001);
    EXPECT_NEAR(p.MarginTopCm(), 2.5, 0.001);
    EXPECT_NEAR(p.MarginBottomCm(), 1, 0.001);
    EXPECT_DOUBLE_EQ(p.MarginLeft(), 0.7875); // as LibreOffice wrote it, in inches
}

// A sheet without a paper size takes the workbook's default paper when its worksheet is made:
// A4 from the start, Letter once the default is Letter, for added sheets and for sheets read
// without a page setup; a read paper size stays. openpyxl reads the saved sizes.
TEST(PrintSettings, DefaultPaperSizeOfNewAndReadSheets) {
    const fs::path dir = fs::temp_directory_path() / ("zv_paper_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string made = (dir / "made.xlsx").string(), read = (dir / "read.xlsx").string();
    {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        EXPECT_EQ(c.DefaultPaperSize, psA4);
        EXPECT_EQ(c.Items(0)->PrintSettings().PaperSize(), psA4);
        EXPECT_EQ(c.Items(0)->PrintSettings().PaperSizeDim(), std::make_pair(21.0, 29.7));
        c.DefaultPaperSize = psLetter;
        EXPECT_EQ(c.Add()->PrintSettings().PaperSize(), psLetter);
        c.Add()->PrintSettings().SetPaperSize(psA5);
        c.SaveToFile(made);
    }
    {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        c.DefaultPaperSize = psLetter;
        c.LoadFromFile(Fixture("openpyxl.xlsx")); // its sheets have no page setup
        EXPECT_EQ(c.Items(0)->PrintSettings().PaperSize(), psLetter);
        c.SaveToFile(read);
        c.LoadFromFile(made);
        const TXc12PaperSize want[] = {psA4, psLetter, psA5};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(c.Items(i)->PrintSettings().PaperSize(), want[i]) << i;
    }
    EXPECT_EQ(Judge(dir,
                    "import openpyxl,sys\n"
                    "# an absent paperSize is the element's default, 1\n"
                    "paper=lambda f:[int(ws.page_setup.paperSize or 1) for ws "
                    "in openpyxl.load_workbook(f)]\n"
                    "got=paper(sys.argv[1])+paper(sys.argv[2])[:1]\n"
                    "print(got)\n"
                    "sys.exit(0 if got==[9,1,11,1] else 1)\n",
                    {made, read}),
              0);
}

// Break items over the model's breaks: Add() spans the whole other axis, the positions and
// spans are read and written through the items, Find gives the first break at a position.
// A break read as automatic stays automatic. openpyxl reads the saved breaks (its own default
// marks every break manual, so the marks are judged on reading back).
TEST(PrintSettings, PageBreakItems) {
    const fs::path dir = fs::temp_directory_path() / ("zv_breaks_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "breaks.xlsx").string();
    {
        Book b;
        b.S().SetAsFloat(0, 0, 1);
        TXLSHorizPagebreaks& rows = b.P().HorizPagebreaks();
        TXLSHorizPagebreak h = rows.Add();
        EXPECT_EQ(std::vector<int32_t>({h.Row(), h.Col1(), h.Col2()}),
                  std::vector<int32_t>({0, 0, 16383}));
        EXPECT_TRUE(h.Xc12PageBreak().Man);
        h.SetRow(19);
        h.SetCol2(9);
        rows.Add(39).SetCol1(2);
        TXLSVertPagebreaks& cols = b.P().VertPagebreaks();
        TXLSVertPagebreak v = cols.Add(3);
        EXPECT_EQ(std::vector<int32_t>({v.Col(), v.Row1(), v.Row2()}),
                  std::vector<int32_t>({3, 0, 1048575}));
        v.SetRow1(5);
        v.SetRow2(99);
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_EQ(rows.Items(1).Row(), 39);
        EXPECT_EQ(rows.FindIndex(39), 1);
        ASSERT_TRUE(rows.Find(19));
        EXPECT_EQ(rows.Find(19)->Col2(), 9);
        EXPECT_EQ(cols.Find(3)->Row2(), 99);
        EXPECT_FALSE(cols.Find(4));
        EXPECT_THROW(rows.Items(2), std::exception);
        rows.Items(1).Xc12PageBreak().Man = false; // as a file may hold it
        b.C.SaveToFile(file);
    }
    {
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        c.LoadFromFile(file);
        TXLSHorizPagebreaks& rows = c.Items(0)->PrintSettings().HorizPagebreaks();
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_TRUE(rows.Items(0).Xc12PageBreak().Man);
        EXPECT_FALSE(rows.Items(1).Xc12PageBreak().Man);
    }
    EXPECT_EQ(Judge(dir,
                    "import openpyxl,sys\n"
                    "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                    "got=([(b.id,b.min,b.max) for b in ws.row_breaks.brk],"
                    "[(b.id,b.min,b.max) for b in ws.col_breaks.brk])\n"
                    "print(got)\n"
                    "sys.exit(0 if got==([(19,0,9),(39,2,16383)],[(3,5,99)]) else 1)\n",
                    {file}),
              0);
}
