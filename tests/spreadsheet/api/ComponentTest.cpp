// The component reading packages: what a file or stream is told by, what a read leaves in the
// workbook, the refused kinds and the sheet-name pass. Packages made by openpyxl and
// LibreOffice (tests/fixtures/spreadsheet/api/make_fixtures.sh).
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// ZV_SOURCE_DIR names the source root. When it is unset getenv returns null, which must not reach
// std::string, so the path then starts at the current directory and the tests have to be run from
// the root.
std::string Fixture(const char* AName) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/spreadsheet/api/" + AName;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string and no error, so a caller that depends on the content has to check it.
std::string ReadBytes(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a scratch directory that exists before its body runs and is removed afterwards,
// also when an ASSERT ends the body early.
class ComponentRead : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this suite running side by side don't
        // delete each other's files.
        FDir = fs::temp_directory_path() /
               ("zv_api_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    // The stream is a temporary: it is flushed and closed at the end of that statement, so the
    // file is complete before its path is returned. Empty bytes still create an empty file.
    std::string Write(const char* AName, const std::string& ABytes) {
        std::string p = (FDir / AName).string();
        std::ofstream(p, std::ios::binary) << ABytes;
        return p;
    }
    fs::path FDir;
};

// Turns a throw into text that can be compared. The fallback text matches no expected message, so
// an action that fails to throw shows up as a mismatch; what does not derive from std::exception
// passes through to the test runner.
std::string Message(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

// The program's own use: set Filename, Read, read the first sheet's cells as strings.
TEST_F(ComponentRead, ReadsEveryKindOfCell) {
    // Invariant settings keep the expected texts independent of the machine's locale, for instance
    // the point in "1.5".
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.SetFilename(Fixture("openpyxl.xlsx"));
    c.Read();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Items(0)->Name(), "Data");
    EXPECT_EQ(c.Items(1)->Name(), "Other sheet");
    TXLSWorksheet& s = *c.Items(0);
    // Rows and columns count from 0: row 2 and column 4 are the 3 of B3 and the E of E1.
    EXPECT_EQ(s.LastRow(), 2); // the used area of the cells read
    EXPECT_EQ(s.LastCol(), 4);
    struct Case {
        const char* ref;
        const char* text;
    } cases[] = {{"A1", "Text"},
                 {"B1", "1.5"},
                 {"C1", "TRUE"},
                 {"D1", "#N/A"},
                 {"E1", "45000"},
                 {"A2", "Åsa \"quoted\""},
                 {"B3", "0.333333333333333"},
                 {"A3", ""}};
    // A date comes back as its serial number, 45000 for E1, a third is cut to 15 digits, and the
    // empty A3 gives an empty string instead of an error.
    for (const Case& k : cases)
        EXPECT_EQ(s.GetAsStringRef(k.ref), k.text) << k.ref;
    // The arguments are column, then row: (4, 0) is E1 and (1, 0) is B1. E1 reads as a plain
    // number above, so this call is what tells a date from other numbers.
    EXPECT_TRUE(s.GetIsDateTime(4, 0));
    EXPECT_FALSE(s.GetIsDateTime(1, 0));
    EXPECT_EQ(s.GetAsError(3, 0), errNA);
    // Formulas are returned without a leading equals sign.
    EXPECT_EQ(s.GetAsFormulaRef("B2"), "B1*2");
    EXPECT_EQ(c.Items(1)->GetAsFormula(0, 0), "Data!B1+1");
    // The area A1 to C1 as an array text: the number and the boolean are quoted just like the
    // string.
    EXPECT_EQ(s.GetAsArray(0, 0, 2, 0, 1000), "{\"Text\",\"1.5\",\"TRUE\"}");

    EXPECT_EQ(c.GetNameAsFloat("Price"), 1.5);
    EXPECT_EQ(c.GetNameAsString("far"), "needle");
    // The search is started first, then FindText moves to a hit and GetFindData reports where it
    // is. The upper-case text has to match the lower-case "needle"; the hit, column 2 and row 4 on
    // sheet 1, is C5 of the second sheet.
    c.BeginFindText();
    ASSERT_TRUE(c.FindText("NEEDLE", true));
    int32_t sheet, col, row, pos;
    std::string text;
    c.GetFindData(sheet, col, row, pos, text);
    EXPECT_EQ(sheet, 1);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 4);

    // A second read replaces the first whole.
    c.DoNotReadSheets = true;
    // Filename is still set from above, so the same file is read again, now without its sheets.
    // Zero in both the component and its manager shows that nothing of the first read is left.
    c.Read();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Manager()->Worksheets().Count(), 0);
}

TEST_F(ComponentRead, SwedishSettingsShowDecimalCommas) {
    TTabulon5 c(rtl::TFormatSettings::FromLocale("sv_SE.UTF-8"));
    c.LoadFromFile(Fixture("openpyxl.xlsx"));
    // The same cells as B1 and B3 in the test above: the file is unchanged, only the settings
    // given to the component alter the separator.
    EXPECT_EQ(c.Items(0)->GetAsString(1, 0), "1,5");
    EXPECT_EQ(c.Items(0)->GetAsString(1, 2), "0,333333333333333");
}

// Files told apart by name and first bytes; a refused file leaves the workbook as it was,
// a package the reader refuses leaves it cleared.
TEST_F(ComponentRead, RefusedFiles) {
    std::string xls = ReadBytes(Fixture("libreoffice.xls"));
    // Guards the renamed.xlsx case below, which means nothing unless the old binary workbook was
    // really read; a missing fixture would give an empty string here.
    ASSERT_EQ(xls.substr(0, 4), "\xD0\xCF\x11\xE0");
    struct Case {
        std::string path;
        const char* message;
        int sheetsAfter; // -1: the workbook keeps its sheet
    } cases[] = {
        {Write("x.xlsx", "Name;Weight\nPall;12\n"), "XLSX File read error.", -1},
        {Write("empty.xlsx", ""), "XLSX File read error.", -1},
        {Write("renamed.xlsx", xls), "Can not read encrypted file", -1},
        {Fixture("two-workbooks.xlsx"), "More than one workbook in OPC", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        TTabulon5 c(rtl::TFormatSettings::Invariant());
        // A new component already has one sheet, so the count alone could not tell an untouched
        // workbook from a recreated one. The text in A1 does.
        c.Items(0)->SetAsString(0, 0, "kept");
        EXPECT_EQ(Message([&] { c.LoadFromFile(k.path); }), k.message);
        if (k.sheetsAfter < 0) {
            ASSERT_EQ(c.Count(), 1);
            EXPECT_EQ(c.Items(0)->GetAsString(0, 0), "kept");
        } else {
            EXPECT_EQ(c.Count(), k.sheetsAfter);
            EXPECT_EQ(c.Manager()->Worksheets().Count(), 0);
        }
        // The name is taken over even when the load is refused.
        EXPECT_EQ(c.Filename(), k.path);
    }
}

// An old binary workbook or macro sheet is refused by its name, never opened (it need not
// exist), and the component keeps what it held.
TEST_F(ComponentRead, LegacyNamesAreRefused) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.Clear(1);
    rtl::TStringList list;
    const std::pair<const char*, const char*> names[] = {
        {"Y.XLS", ".xls"}, {"y.xlm", ".xlm"}, {"book.xls", ".xls"}};
    for (const auto& [name, ext] : names) {
        // The names are never written to disk, so getting the message instead of an open error
        // shows that the extension alone decides. "Y.XLS" is reported as ".xls": case does not
        // matter.
        const std::string path = (FDir / name).string();
        const std::string message =
            std::string("Can not read ") + ext + " files: save the workbook as .xlsx";
        EXPECT_EQ(Message([&] { c.LoadFromFile(path); }), message) << name;
        EXPECT_EQ(Message([&] { c.GetSheetNames(path, list); }), message) << name;
        EXPECT_EQ(c.Count(), 1);
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_EQ(c.Version(), xvExcel2007);
    // An .xlsx name passes the extension check, so this one fails because the file is absent, and
    // the sheet is kept here too.
    EXPECT_THROW(c.LoadFromFile((FDir / "missing.xlsx").string()), rtl::Exception);
    EXPECT_EQ(c.Count(), 1);
    // A legacy stream asked for as such is not read either: no worksheets, the stream untouched.
    rtl::TMemoryStream legacy(ReadBytes(Fixture("libreoffice.xls")));
    // Unlike LoadFromFile this call does not throw; it leaves the component without sheets.
    c.LoadFromStream97(legacy);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(legacy.Position(), 0);
}

TEST_F(ComponentRead, StreamsAreReadOnlyWhenTheyAreZipPackages) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    // The empty stream covers input too short to hold any signature.
    for (const char* bytes : {"", "plain text", "{\\rtf1 x}"}) {
        rtl::TMemoryStream text(bytes);
        EXPECT_EQ(Message([&] { c.LoadFromStream(text); }), "XLSX File read error.");
        EXPECT_EQ(c.Count(), 1);
    }
    rtl::TMemoryStream compound(ReadBytes(Fixture("libreoffice.xls")));
    EXPECT_EQ(Message([&] { c.LoadFromStream(compound); }), "Can not read encrypted file");
    EXPECT_EQ(c.Count(), 1);
    // The same component then loads a real package, so the refusals before it left it usable.
    rtl::TMemoryStream package(ReadBytes(Fixture("openpyxl.xlsx")));
    c.LoadFromStream(package);
    EXPECT_EQ(c.Count(), 2);
}

// The names come from a model of their own: the component's workbook is not touched and a
// second call lists only its own file's sheets.
TEST_F(ComponentRead, SheetNamesLeaveTheComponentAlone) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    rtl::TStringList list;
    // The entry already there shows that names are appended and that the result is the length of
    // the whole list: 1 + 2 gives 3, then 3 + 2 gives 5.
    list.Add("first");
    EXPECT_EQ(c.GetSheetNames(Fixture("openpyxl.xlsx"), list), 3);
    EXPECT_EQ(c.GetSheetNames(Fixture("openpyxl.xlsx"), list), 5);
    EXPECT_EQ(list[1], "Data");
    EXPECT_EQ(list[2], "Other sheet");
    EXPECT_EQ(list[4], "Other sheet");
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Manager()->Workbook().Sheets.Count(), 0);
    EXPECT_EQ(c.Manager()->Workbook().DefinedNames().Count(), 0);
    // Neither a text file nor an .xlt name, which is not even on disk, raises an error: nothing is
    // added and the count stays 5. The .xls names are refused with an exception instead.
    EXPECT_EQ(c.GetSheetNames(Write("list.csv", "a,b\n"), list), 5);
    EXPECT_EQ(c.GetSheetNames((FDir / "book.xlt").string(), list), 5);
}

TEST_F(ComponentRead, DirectReadHandsEachCellToTheEvent) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    std::vector<std::string> seen;
    c.SetDirectRead(true);
    c.SetOnReadCell([&](TXLSEventCell& ACell) {
        // Only plain number cells are recorded. The formula in B2 does not appear among them, and
        // the order is row by row: B1, E1, B3. std::to_string writes six decimals, hence 0.333333.
        if (ACell.CellType() == xctFloat)
            seen.push_back(ACell.SheetName + "!" + ColRowToRefStr(ACell.Col(), ACell.Row()) + "=" +
                           std::to_string(ACell.ValFloat()));
    });
    c.LoadFromFile(Fixture("openpyxl.xlsx"));
    EXPECT_EQ(seen, (std::vector<std::string>{"Data!B1=1.500000", "Data!E1=45000.000000",
                                              "Data!B3=0.333333"}));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_FALSE(c.Items(0)->FindCell(1, 0)); // the cells went to the event only
}

TEST_F(ComponentRead, ProgressAndStoredProperties) {
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.SetComponentVersion("6.01.11");
    // The version setters accept a value and ignore it: the component keeps reporting its own
    // version and xvExcel2007.
    EXPECT_EQ(c.ComponentVersion(), "6.01.13");
    c.SetVersion(xvExcel97);
    EXPECT_EQ(c.Version(), xvExcel2007);
    c.SetFilename("kept.xlsx");
    c.SetDirectRead(true);
    // Clear replaces the sheets but leaves the component's properties alone.
    c.Clear(2);
    EXPECT_EQ(c.Filename(), "kept.xlsx");
    EXPECT_TRUE(c.DirectRead());
    EXPECT_TRUE(c.UseAlternateZip());
    c.SetMonitorFile(true);
    EXPECT_FALSE(c.MonitorFile());

    // The shared strings' compress flag: on from the start; off, Latin texts take 16-bit
    // records, and a text stored before is still found by its value.
    TXc12DataSST& sst = c.Manager()->SST();
    EXPECT_TRUE(c.CompressStrings());
    // The é takes two bytes in UTF-8 but its code, E9, fits in one, so the text needs no 16-bit
    // record while compression is on.
    EXPECT_FALSE(sst.IsUnicode("caf\xc3\xa9"));
    const int32_t before = sst.AddString("caf\xc3\xa9");
    c.SetCompressStrings(false);
    EXPECT_FALSE(c.CompressStrings());
    EXPECT_TRUE(sst.IsUnicode("caf\xc3\xa9"));
    EXPECT_EQ(sst.AddString("caf\xc3\xa9"), before);
    const int32_t wide = sst.AddString("plain");
    // Bit 0 of the options marks a 16-bit record, which even pure ASCII gets once compression is
    // off.
    EXPECT_EQ(TXc12DataSST::Options(sst.GetItems(wide)) & 1, 1);
    EXPECT_EQ(sst.GetItemText(wide), "plain");
    c.Items(0)->SetAsString(0, 0, "plain");
    EXPECT_EQ(c.Items(0)->GetAsString(0, 0), "plain");
}

// A sheet part as hand-written producers leave it: cells without references follow the cell
// before them, inline and rich texts are read whole, and no dimension is stored, so the used
// area comes from the cells once recomputed.
TEST_F(ComponentRead, CellsWithoutReferencesInlineTextsAndNoDimension) {
    const std::string book = (FDir / "hand.xlsx").string();
    const std::string script = Write(
        "make.py",
        "import sys, zipfile\n"
        "ns = 'http://schemas.openxmlformats.org/'\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('[Content_Types].xml', '<Types xmlns=\"' + ns + 'package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
        "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
        "officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/"
        "sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
        "worksheet+xml\"/></Types>')\n"
        "z.writestr('_rels/.rels', '<Relationships xmlns=\"' + ns + 'package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"' + ns + 'officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>')\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns=\"' + ns + 'spreadsheetml/2006/main\" "
        "xmlns:r=\"' + ns + 'officeDocument/2006/relationships\"><sheets><sheet name=\"S\" "
        "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns=\"' + ns + 'package/2006/"
        "relationships\"><Relationship Id=\"rId1\" Type=\"' + ns + 'officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns=\"' + ns + 'spreadsheetml/2006/"
        "main\"><sheetData><row><c t=\"inlineStr\"><is><t>A1</t></is></c></row>"
        "<row r=\"4\"><c/><c t=\"inlineStr\"><is><r><t>Sv</t></r><r><t>enska</t></r></is></c>"
        "<c t=\"e\"><v>#N/A</v></c><c r=\"F4\" t=\"str\"><f>1</f><v>Suomi</v></c></row>"
        "<row><c t=\"b\"><v>0</v></c></row></sheetData></worksheet>')\n"
        "z.close()\n");
    // Any non-zero exit skips the test, since without the package there is nothing to read.
    if (std::system(("/usr/bin/python3 '" + script + "' '" + book + "'").c_str()) != 0)
        GTEST_SKIP() << "python3 is missing";
    TTabulon5 c(rtl::TFormatSettings::Invariant());
    c.SetFilename(book);
    c.Read();
    ASSERT_EQ(c.Count(), 1);
    TXLSWorksheet& s = *c.Items(0);
    s.CalcDimensions();
    struct Case {
        int col, row;
        const char* text;
    } cases[] = {{0, 0, "A1"},    {0, 3, ""},      {1, 3, "Svenska"}, {2, 3, "#N/A"},
                 {5, 3, "Suomi"}, {0, 4, "FALSE"}, {7, 7, ""}};
    // The first row and cell have no reference and become A1. In row 4 the empty cell takes column
    // 0, so the joined runs "Svenska" land in column 1 and the error in 2; F4 jumps to column 5.
    // The next row without a number is 5, index 4. A cell outside the area reads as empty.
    for (const Case& k : cases)
        EXPECT_EQ(s.GetAsString(k.col, k.row), k.text) << k.col << "," << k.row;
    EXPECT_EQ(s.LastCol(), 5);
    EXPECT_EQ(s.LastRow(), 4);
}
