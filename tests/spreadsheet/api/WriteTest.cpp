// The component writing packages: a workbook made from code written and read back, the number
// texts, the sheet part's invariant numbers under a Swedish locale, and the refused saves.
// tests/spreadsheet/io/xlsx_write_judge.py lets openpyxl, LibreOffice and xmllint judge the
// written files.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/io/XLSWriteXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// The code-made workbook: numbers that 15 digits would change, a text with a tab, a Boolean,
// two errors and a formula with its cached value.
void MakeBook(TTabulon5& ABook) {
    ABook.Clear(1);
    TXLSWorksheet& s = *ABook.Items(0);
    s.SetAsFloat(0, 0, 0.1 + 0.2);
    s.SetAsFloat(0, 1, 1e-300);
    s.SetAsFloat(0, 2, 123456789.12345679);
    s.SetAsString(1, 0, "Åsa\tT");
    s.SetAsBoolean(1, 1, true);
    s.SetAsError(1, 2, errDiv0);
    s.SetAsError(1, 3, errSpill);
    s.SetAsFormula(2, 0, "SUM(A1:A2)");
    s.SetAsNumFormulaValue(2, 0, 0.1 + 0.2 + 1e-300);
    s.SetAsFormula(2, 1, "CEILING.PRECISE(2.5,1)");
}

std::string SheetPart(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.Name(i) == "xl/worksheets/sheet1.xml") return zip.Read(i);
    return {};
}

std::string Message(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

TEST(NumberText, ShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.1 + 0.2, "0.30000000000000004"},
                 {123456789.12345679, "123456789.12345679"},
                 {1e-300, "1e-300"},
                 {0, "0"},
                 {-2.5, "-2.5"},
                 {1e21, "1e+21"},
                 {45000, "45000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(XLSNumberText(c.value), c.text) << c.text;
        EXPECT_EQ(std::strtod(XLSNumberText(c.value).c_str(), nullptr), c.value);
    }
}

TEST(ComponentWrite, CodeMadeWorkbookReadsBackTheSame) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    MakeBook(book);
    rtl::TMemoryStream out;
    book.SaveToStream(out);

    TTabulon5 back(rtl::TFormatSettings::Invariant());
    out.SetPosition(0);
    back.LoadFromStream(out);
    ASSERT_EQ(back.Count(), 1);
    TXLSWorksheet& s = *back.Items(0);
    EXPECT_EQ(s.GetAsFloat(0, 0), 0.1 + 0.2);
    EXPECT_EQ(s.GetAsFloat(0, 1), 1e-300);
    EXPECT_EQ(s.GetAsFloat(0, 2), 123456789.12345679);
    EXPECT_EQ(s.GetAsString(1, 0), "Åsa\tT");
    EXPECT_EQ(s.GetAsString(1, 2), "#DIV/0!");
    EXPECT_EQ(s.GetAsString(1, 3), "#SPILL!");
    EXPECT_EQ(s.GetAsFormula(2, 0), "SUM(A1:A2)");
    EXPECT_EQ(s.GetAsFloat(2, 0), 0.1 + 0.2 + 1e-300);
}

// Numbers in the sheet part are invariant whatever the process's locale, and the locale is
// the same after the write.
TEST(ComponentWrite, NumbersIgnoreTheLocale) {
    const char* swedish = std::setlocale(LC_ALL, "sv_SE.UTF-8");
    if (!swedish) GTEST_SKIP() << "no sv_SE.UTF-8 locale on this machine";
    std::string before = std::setlocale(LC_ALL, nullptr);
    TTabulon5 book(rtl::TFormatSettings::User());
    MakeBook(book);
    rtl::TMemoryStream out;
    book.SaveToStream(out);
    std::string sheet = SheetPart(out.DataString());
    EXPECT_NE(sheet.find("<v>0.30000000000000004</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>#SPILL!</v>"), std::string::npos);
    EXPECT_EQ(sheet.find("_ERROR_"), std::string::npos);
    // Functions of later versions keep the prefix other programs know them by.
    EXPECT_NE(sheet.find("<f>_xlfn.CEILING.PRECISE(2.5,1)</f>"), std::string::npos) << sheet;
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    std::setlocale(LC_ALL, "C");
}

TEST(ComponentWrite, RefusedSavesTouchNoFile) {
    fs::path dir = fs::temp_directory_path() / ("zv_write_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string target = (dir / "book.xlsx").string();
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    MakeBook(book);
    EXPECT_NE(Message([&] { book.SaveToFile(target, xvExcel97); }), "(no exception)");
    EXPECT_FALSE(fs::exists(target));
    rtl::TMemoryStream out;
    EXPECT_NE(Message([&] { book.SaveToStream(out, xvExcel97); }), "(no exception)");
    EXPECT_EQ(out.Size(), 0);
    book.SetPassword("secret");
    EXPECT_EQ(Message([&] { book.SaveToFile(target); }), "Can not write encrypted files");
    EXPECT_FALSE(fs::exists(target));
    book.SetPassword("");
    book.SaveToFile(target);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
    fs::remove_all(dir);
}

// A save keeps the bounds of the package reader (lowered here to the workbook's own sheet part
// and total): at the bound the file is written and read back; one cell more and the save is
// refused, naming the sheet or the bound, before the rename: the old file stays whole and no
// other file is left in the folder.
TEST(ComponentWrite, NothingIsSavedThatCannotBeReadAgain) {
    fs::path dir = fs::temp_directory_path() / ("zv_bound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string target = (dir / "book.xlsx").string();
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    s.SetName("Frakt");
    for (int32_t r = 0; r < 2000; ++r)
        s.SetAsFloat(r % 3, r, r * 0.37);
    rtl::TMemoryStream probe;
    book.SaveToStream(probe);
    TZipReader zip;
    zip.Open(probe.DataString());
    std::uint64_t sheet = 0, total = 0;
    for (int i = 0; i < zip.Count(); ++i) {
        total += zip.Size(i);
        if (zip.Name(i) == "xl/worksheets/sheet1.xml") sheet = zip.Size(i);
    }
    ASSERT_GT(sheet, 0u);
    struct TCase {
        const char* What;
        TZipLimits Limits;
        std::string Refused;
    } cases[] = {
        {"an entry",
         {sheet, 1u << 30},
         "Sheet \"Frakt\" is too large: Zip entry "
         "\"xl/worksheets/sheet1.xml\" is too large (over "},
        {"the total", {1u << 30, total}, "inflates to more than " + std::to_string(total)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        book.Manager()->FileData().OPC().ZipLimits = c.Limits;
        book.SaveToFile(target);
        TTabulon5 back(rtl::TFormatSettings::Invariant());
        back.Manager()->FileData().OPC().ZipLimits = c.Limits;
        back.LoadFromFile(target);
        EXPECT_EQ(back.Items(0)->GetAsFloat(1, 1999), 1999 * 0.37);
        const std::string old = rtl::ReadFileBytes(target);
        s.SetAsFloat(4, 0, 1);
        const std::string message = Message([&] { book.SaveToFile(target); });
        EXPECT_NE(message.find("The workbook cannot be saved: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.Refused), std::string::npos) << message;
        EXPECT_EQ(rtl::ReadFileBytes(target), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
        s.DeleteCells(4, 0, 4, 0, XLS_DELETE_ALL);
    }
    fs::remove_all(dir);
}

// A save whose stream fails midway reports the error; the stream, gone afterwards, gets nothing
// more, and the next save writes a whole package.
TEST(ComponentWrite, ASaveAfterAFailedOneIsWhole) {
    struct TFull : rtl::TMemoryStream {
        std::size_t Write(const void* buffer, std::size_t count) override {
            return Size() + std::int64_t(count) > 2000 ? 0 : TMemoryStream::Write(buffer, count);
        }
    };
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    MakeBook(book);
    for (int i = 0; i < 2000; ++i)
        book.Items(0)->SetAsFloat(3, i, i * 0.37);
    {
        auto full = std::make_unique<TFull>();
        EXPECT_NE(Message([&] { book.SaveToStream(*full); }), "(no exception)");
    }
    rtl::TMemoryStream out;
    book.SaveToStream(out);
    const std::string sheet = SheetPart(out.DataString());
    EXPECT_NE(sheet.find("<v>0.30000000000000004</v>"), std::string::npos);
    EXPECT_NE(sheet.find("r=\"D2000\""), std::string::npos);
}

// openpyxl reads the values of the code-made workbook exactly, cached formula result included.
TEST(ComponentWrite, OpenpyxlReadsTheCodeMadeValues) {
    if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) {
        if (std::getenv("CI")) FAIL() << "openpyxl missing";
        GTEST_SKIP() << "openpyxl missing";
    }
    fs::path file =
        fs::temp_directory_path() / ("zv_openpyxl_" + std::to_string(::getpid()) + ".xlsx");
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    MakeBook(book);
    book.SaveToFile(file.string());
    std::string script =
        "import openpyxl,sys\n"
        "s=openpyxl.load_workbook(sys.argv[1],data_only=True).active\n"
        "print(repr([s[c].value for c in ('A1','A2','A3','B1','B2','B3','B4','C1')]))\n";
    std::string out;
    std::string cmd = "/usr/bin/python3 -c \"" + script + "\" " + file.string() + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    fs::remove(file);
    EXPECT_EQ(out, "[0.30000000000000004, 1e-300, 123456789.12345679, 'Åsa\\tT', True, "
                   "'#DIV/0!', '#SPILL!', 0.30000000000000004]\n");
}

// Direct write takes the sheet's cells from the write-cell event, strings inline; a position
// that does not move on raises error 1005, or, when errors are only listed, writes no element.
TEST(ComponentWrite, DirectWrite) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    book.SetDirectWrite(true);
    book.SetDirectWriteArea(0, 0, 0, 1, 1);
    book.SetOnWriteCell([](TXLSEventCell& c) {
        if (c.Col() == 0)
            c.SetFloat(c.Row() + 0.5);
        else
            c.SetString("Å" + std::to_string(c.Row()));
    });
    rtl::TMemoryStream out;
    book.SaveToStream(out);
    std::string sheet = SheetPart(out.DataString());
    EXPECT_NE(sheet.find("t=\"str\""), std::string::npos) << sheet;
    TTabulon5 back(rtl::TFormatSettings::Invariant());
    out.SetPosition(0);
    back.LoadFromStream(out);
    TXLSWorksheet& s = *back.Items(0);
    EXPECT_EQ(s.GetAsFloat(0, 0), 0.5);
    EXPECT_EQ(s.GetAsFloat(0, 1), 1.5);
    EXPECT_EQ(s.GetAsString(1, 0), "Å0");
    EXPECT_EQ(s.GetAsString(1, 1), "Å1");

    // Every event puts the cell back at A1.
    book.SetOnWriteCell([](TXLSEventCell& c) {
        c.SetCol(0);
        c.SetRow(0);
        c.SetFloat(7);
    });
    rtl::TMemoryStream refused;
    try {
        book.SaveToStream(refused);
        ADD_FAILURE() << "no error";
    } catch (const EXLSError& e) {
        EXPECT_EQ(e.Number(), 1005);
    }
    book.Errors().SaveToList = true;
    rtl::TMemoryStream listed;
    book.SaveToStream(listed);
    sheet = SheetPart(listed.DataString());
    // One row holding A1 and nothing else.
    EXPECT_NE(sheet.find("<c r=\"A1\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>7</v>"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("<c "), sheet.rfind("<c ")) << sheet;
    EXPECT_EQ(sheet.find("<row"), sheet.rfind("<row")) << sheet;
}
