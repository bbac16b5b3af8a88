// The worksheet's panes, protection, cell-lock test and sheet properties on the model
// records, with openpyxl and the written part as the judges of what other programs see.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSPane5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Each test works on a fresh workbook that collects its warnings in a list, where they can be
// counted. S and M reach the same sheet at two levels, the API worksheet and the model record
// under it, so a value set through one can be checked on the other.
struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S(int32_t AIndex = 0) { return *C.Items(AIndex); }
    TXc12DataWorksheet& M(int32_t AIndex = 0) { return *S(AIndex).Xc12Sheet(); }
    // Nothing here empties the list, so a count covers the whole test so far: a later check for 2
    // after one for 1 means a single new warning.
    int32_t Warnings(int32_t ANumber) {
        int32_t n = 0;
        for (const TXLSErrorEntry& e : C.Errors().ErrorList())
            n += e.Number == ANumber;
        return n;
    }
    TTabulon5 C;
};

// ADir must already exist. The result is the raw status of std::system, 0 when the script ran and
// exited with 0. Both paths stand in single quotes for the shell, so neither may contain an
// apostrophe.
int RunPython(const fs::path& ADir, const std::string& ACode, const std::string& AFile) {
    const std::string script = (ADir / "check.py").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(script) << ACode;
    return std::system(("/usr/bin/python3 '" + script + "' '" + AFile + "'").c_str());
}

} // namespace

TEST(SheetPanes, FreezeSplitAndPaneMapping) {
    Book b;
    TXLSWorksheet& s = b.S();
    TXLSPane& p = s.Pane();
    EXPECT_EQ(p.PaneType(), ptSplit); // a sheet without a pane
    p.SetPaneType(ptNone);
    EXPECT_EQ(p.PaneType(), ptSplit);
    // Both indexes count from 0, so column 2 and row 3 are C4. The split positions then read the
    // same two numbers.
    p.SetLeftCol(2);
    p.SetTopRow(3);
    EXPECT_EQ(ColRowToRefStr(p.LeftCol(), p.TopRow()), "C4");
    EXPECT_EQ(p.SplitColX(), 2);
    EXPECT_EQ(p.SplitRowY(), 3);

    // The positions read back as 20 times the arguments, 100 giving 2000 and 50 giving 1000, and
    // the split puts the first visible cell back from C4 to column 0, row 0.
    s.SplitPanes(100, 50);
    EXPECT_EQ(p.SplitColX(), 2000);
    EXPECT_EQ(p.SplitRowY(), 1000);
    EXPECT_EQ(p.LeftCol(), 0);
    EXPECT_EQ(p.TopRow(), 0);
    EXPECT_EQ(p.ActivePane(), apTopLeft);

    // Here the arguments count the lines kept in place: one column and two rows leave B3 as the
    // first cell that scrolls, and the split positions hold 1 and 2 unscaled.
    s.FreezePanes(1, 2);
    EXPECT_EQ(p.PaneType(), ptFrozen);
    EXPECT_EQ(p.SplitColX(), 1);
    EXPECT_EQ(p.SplitRowY(), 2);
    EXPECT_EQ(ColRowToRefStr(p.LeftCol(), p.TopRow()), "B3");
}

// The cell-lock test follows the Sheet flag whatever the password; a missing cell takes its
// column's format.
TEST(SheetProtection, LockedCellsOfAProtectedSheet) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.SetAsFloat(1, 0, 2);
    s.Cell(1, 0)->SetProtection(0);
    s.Columns().Items(3).SetProtection(0);
    EXPECT_FALSE(s.IsCellLocked(0, 0)); // not protected
    s.Protection().SetSheet(true);
    EXPECT_FALSE(s.Protection().HasPassword());
    // A1 has its default format and B1 its own unlocked one. C6 and D6 do not exist: C6 is locked
    // by default, while D6 takes the unlocked format of column D.
    struct Case {
        int col, row;
        bool locked;
    } cases[] = {{0, 0, true}, {1, 0, false}, {2, 5, true}, {3, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(s.IsCellLocked(c.col, c.row), c.locked) << c.col << "," << c.row;
    s.Protection().SetPassword("x");
    EXPECT_TRUE(s.Protection().HasPassword());
    EXPECT_TRUE(s.IsCellLocked(0, 0));
    s.Protection().Clear();
    EXPECT_FALSE(s.Protection().Sheet());
    EXPECT_TRUE(s.Protection().FormatCells());
    EXPECT_FALSE(s.Protection().HasPassword());
    // A hashed password read from a file is a password; one set here takes its place.
    TXc12SheetProtection& read = s.Xc12Sheet()->SheetProtection();
    // The hash goes straight into the model record, past SetPassword, so HasPassword has to look
    // at these fields too and not just at the short Password value.
    read.AlgorithmName = "SHA-512";
    read.HashValue = "aGFzaA==";
    read.SpinCount = 100000;
    EXPECT_TRUE(s.Protection().HasPassword());
    s.Protection().SetPassword("x");
    EXPECT_TRUE(read.AlgorithmName.empty() && read.HashValue.empty() && read.SpinCount == 0);
    EXPECT_NE(read.Password, 0);
}

// Names other programs refuse and taken ones change nothing and warn; long ones are cut.
TEST(SheetProperties, NamesRefusedWithAWarning) {
    Book b;
    // The added sheet owns the name "Sheet2", which makes the last entry of the list a taken name
    // and not an invalid one.
    b.C.Add();
    TXLSWorksheet& s = b.S();
    const std::string before = s.Name();
    const char* refused[] = {"",    "a:b", "a\\b", "a/b", "a?b",   "a*b",
                             "a[b", "a]b", "'ab",  "ab'", "Sheet2"};
    for (const char* name : refused) {
        s.SetName(name);
        EXPECT_EQ(s.Name(), before) << name;
    }
    // The ten malformed names, the empty one among them, warn with 4011; the taken one warns with
    // 3003.
    EXPECT_EQ(b.Warnings(4011), 10);
    EXPECT_EQ(b.Warnings(3003), 1);
    // A longer name keeps its first 31 characters (UTF-16 units, not bytes).
    s.SetName(std::string(40, 'x'));
    EXPECT_EQ(s.Name(), std::string(31, 'x'));
    // The first letter is one UTF-16 unit but two bytes, so a cut at 31 bytes would lose the last
    // "a".
    const std::string aa = "\xc3\xa5" + std::string(30, 'a'); // 31 UTF-16 units, 32 bytes
    s.SetName(aa + "bcd");
    EXPECT_EQ(s.Name(), aa);
    // The cut comes before the look-up: without its "e" the name equals the current one, which
    // counts as taken and raises the 3003 count from 1 to 2.
    s.SetName(aa + "e"); // cut, it is the sheet's own name
    EXPECT_EQ(b.Warnings(3003), 2);
    s.SetName("Bob's");
    EXPECT_EQ(s.Name(), "Bob's");
    s.SetName("BOB'S"); // its own name, letters folded
    EXPECT_EQ(b.Warnings(3003), 3);
}

TEST(SheetProperties, ViewAndSheetRecords) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetTabColor(0x12AB34);
    EXPECT_EQ(s.TabColor(), 0x12AB34u);
    s.SetZoom(85);
    EXPECT_EQ(s.Zoom(), 85);
    s.SetZoomPreview(50);
    EXPECT_EQ(s.ZoomPreview(), 100);
    // The value is a bit set indexed by the enum and replaces all the options at once, so the grid
    // lines, left out here, are switched off in the model's view.
    s.SetOptions(1u << soShowFormulas | 1u << soShowZeros);
    EXPECT_EQ(s.Options(), 1u << soShowFormulas | 1u << soShowZeros);
    EXPECT_FALSE(b.M().SheetViews().Items(0).ShowGridLines);
    s.SetWorkspaceOptions(1u << woFitToPage | 1u << woRowSumsBelow);
    EXPECT_EQ(s.WorkspaceOptions(), 1u << woFitToPage | 1u << woRowSumsBelow);
    s.SetVisibility(x12vHidden);
    EXPECT_EQ(b.M().State, x12vHidden);
    s.SetTabSelected(false);
    EXPECT_TRUE(s.TabSelected());
    s.SetIgnoreErrorNumbersAsText(false);
    ASSERT_EQ(b.M().IgnoredErrors().Count(), 1);
    EXPECT_TRUE(b.M().IgnoredErrors().Items(0).NumberStoredAsText);
    s.SetLeftCol(4);
    s.SetTopRow(7);
    EXPECT_EQ(s.LeftCol(), 4);
    EXPECT_EQ(s.TopRow(), 7);

    // The limit is exclusive: 10 gives whole numbers from 0 to 9. The loops cover B2:C4 as columns
    // 1 to 2 and rows 1 to 3.
    s.FillRandom("B2:C4", 10);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) {
            const double v = s.GetAsFloat(c, r);
            EXPECT_TRUE(v >= 0 && v <= 9 && v == static_cast<int>(v)) << v;
        }
    s.FillRandom("B2:", 10);
    EXPECT_EQ(b.Warnings(3004), 1);
    EXPECT_TRUE(s.GetAsEmpty(5, 5));
}

// openpyxl reads the frozen pane as B3, the protection without password as sheet="1", the
// tab colour, zoom and name as written.
TEST(SheetProperties, OpenpyxlReadsWhatWasSet) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("zv_props_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "props.xlsx").string();
    {
        Book b;
        TXLSWorksheet& s = b.S();
        s.SetAsFloat(0, 0, 1);
        s.FreezePanes(1, 2);
        s.Protection().SetSheet(true);
        s.SetTabColor(0xFF0000);
        s.SetZoom(85);
        s.SetName("Bob's");
        b.C.SaveToFile(file);
    }
    // The script judges the file twice: through openpyxl for the meaning, and in the raw sheet XML
    // for the sheet flag and the absence of a password attribute. The colour is compared by its
    // ending because openpyxl gives it with a leading alpha part.
    const int rc = RunPython(
        dir,
        "import openpyxl,sys,zipfile\n"
        "ws=openpyxl.load_workbook(sys.argv[1])[\"Bob's\"]\n"
        "x=zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
        "ok=(ws.freeze_panes=='B3' and ws.protection.sheet and 'sheet=\"1\"' in x and\n"
        "    'password' not in x and ws.sheet_properties.tabColor.rgb.endswith('FF0000') and\n"
        "    ws.sheet_view.zoomScale==85)\n"
        "print(ws.freeze_panes, ws.protection.sheet, ws.sheet_view.zoomScale)\n"
        "sys.exit(0 if ok else 1)\n",
        file);
    fs::remove_all(dir);
    // There is no skip here: a missing interpreter or openpyxl also gives a status other than 0
    // and fails the test.
    EXPECT_EQ(rc, 0);
}
