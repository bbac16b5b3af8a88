// The workbook's default format taken by new cells, and the members that by design do nothing
// here (sizing to content, platform bitmaps, the automatic fill, the old picture handler): each
// leaves the saved workbook as it was.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSDrawing5.h"
#include "spreadsheet/api/XLSDrawingImage5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/dml/DmlFills.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "tests/common/PackageEntries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// A book that records the old picture handler's calls.
struct Book : TTabulon5 {
    Book() : TTabulon5(rtl::TFormatSettings::Invariant()) { Errors().SaveToList = true; }
    void AddImage97(xdr::TCT_TwoCellAnchor* AAnchor, int32_t ASheetIndex) override {
        Calls.push_back({AAnchor, ASheetIndex});
    }
    TXLSWorksheet& S(int32_t AIndex = 0) { return *Items(AIndex); }
    std::string NumberFormat(int32_t ACol, int32_t ARow) {
        return S().CellFormat(ACol, ARow).XF()->NumFmt()->Value;
    }
    // The saved package's entries (not its bytes, which carry the time of the save).
    std::map<std::string, std::string> Saved() {
        rtl::TMemoryStream m;
        SaveToStream(m);
        return zvtest::PackageEntries(m.DataString());
    }
    std::vector<std::pair<xdr::TCT_TwoCellAnchor*, int32_t>> Calls;
};

std::string PngHead(uint32_t AWidth, uint32_t AHeight) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {AWidth, AHeight})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    return s;
}

} // namespace

// While a default format is current every writer gives new cells its cell format, a date
// included (no date format is picked); without one a date gets its built-in format again.
TEST(DefaultFormat, NewCellsTakeItUntilItIsCleared) {
    const fs::path dir = fs::temp_directory_path() / ("zv_deffmt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "default.xlsx").string();
    {
        Book b;
        EXPECT_EQ(b.DefaultFormat(), nullptr);
        TXLSCmdFormat& f = b.CmdFormat();
        f.BeginEdit(&b.S());
        f.Number().SetFormat("0.000");
        TXLSDefaultFormat* d = f.AddAsDefault("Tre");
        b.SetDefaultFormat(d);
        b.S().SetAsFloatRef("B2", 1.5);
        b.S().SetAsDateTimeRef("C2", 45000.5);
        b.S().SetAsStringRef("D2", "x");
        b.S().SetAsFloat(4, 1, 2);
        for (int32_t c = 1; c <= 4; ++c)
            EXPECT_EQ(b.S().CellFormat(c, 1).XF(), d->XF()) << c;
        EXPECT_EQ(b.S().GetAsFloatRef("B2"), 1.5);
        b.SetDefaultFormat(nullptr);
        b.S().SetAsDateTimeRef("F2", 45000.5);
        EXPECT_EQ(b.NumberFormat(5, 1), "m/d/yy h:mm");
        b.SaveToFile(file);
        // A cleared workbook forgets its default formats with the style sheet they pin.
        b.SetDefaultFormat(d);
        b.Clear();
        EXPECT_EQ(b.DefaultFormat(), nullptr);
        EXPECT_EQ(b.CmdFormat().Defaults().Count(), 0);
    }
    std::ofstream(dir / "check.py")
        << "import openpyxl,sys\n"
           "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
           "got=[ws[c].number_format for c in ('B2','C2','D2','E2','F2')]\n"
           "print(got)\n"
           "sys.exit(0 if got[:4]==['0.000']*4 and 'h:mm' in got[4] else 1)\n";
    const int rc = std::system(
        ("/usr/bin/python3 '" + (dir / "check.py").string() + "' '" + file + "'").c_str());
    fs::remove_all(dir);
    EXPECT_EQ(rc, 0);
}

// Members that by design change nothing: each returns its fixed answer and every part of the
// saved package is byte for byte the one saved before the call.
TEST(NoOpMembers, LeaveTheSavedWorkbookUnchanged) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsString(0, 0, "Godsmärkning");
    s.SetAsFloat(1, 2, 12.5);
    rtl::TMemoryStream png(PngHead(20, 10));
    TXLSDrawingImage& picture = s.Drawing().InsertImage("pic.png", png, 2, 2);
    ASSERT_EQ(b.Calls.size(), 1u); // the old picture handler heard of the insert, sheet 0
    EXPECT_EQ(b.Calls[0].second, 0);
    const auto before = b.Saved();
    ASSERT_EQ(b.Saved(), before); // two saves of one workbook are equal

    dml::TEG_FillProperties& fill =
        picture.Anchor()->FEG_ObjectChoices.Get_Pic()->FSpPr->FA_EG_FillProperties;
    const std::pair<const char*, std::function<void()>> members[] = {
        {"AutoWidthCol", [&] { EXPECT_EQ(s.AutoWidthCol(0, 10, 200), 0); }},
        {"AutoWidthCols", [&] { s.AutoWidthCols(0, 5, 10, 200); }},
        {"AutoHeightRow", [&] { EXPECT_FALSE(s.AutoHeightRow(0, 10, 200)); }},
        {"AutoHeightRows", [&] { EXPECT_FALSE(s.AutoHeightRows(0, 5)); }},
        {"AutoSizeCell", [&] { s.AutoSizeCell(0, 0, true, true); }},
        {"SetAutomatic",
         [&] {
             const bool automatic = fill.GetAutomatic();
             fill.SetAutomatic(!automatic);
             EXPECT_EQ(fill.GetAutomatic(), automatic);
         }},
        {"CreateBitmap", [&] { EXPECT_EQ(picture.CreateBitmap(), nullptr); }},
        {"CacheBitmap",
         [&] {
             picture.CacheBitmap();
             EXPECT_EQ(picture.Bitmap(), nullptr);
         }},
        {"ColWidthChanged", [&] { s.ColWidthChanged(1, 3000); }},
        {"DrawingAddImage97", [&] { s.DrawingAddImage97(picture.Anchor()); }},
    };
    for (const auto& [name, call] : members) {
        call();
        EXPECT_EQ(b.Saved(), before) << name;
    }
    EXPECT_EQ(b.Calls.size(), 2u);
}
