// The workbook's default format taken by new cells, the members that by design do nothing
// here (sizing to content, platform bitmaps, the automatic fill, the old picture handler, a
// paragraph's line break): each leaves the saved workbook as it was; the worksheet's parts by
// class, the names' hash flag and the component's user functions.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSComments5.h"
#include "spreadsheet/api/XLSNames5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/api/drawing/XLSDrawingImage5.h"
#include "spreadsheet/api/drawing/XLSDrawingShapes5.h"
#include "spreadsheet/api/drawing/XLSDrwText5.h"
#include "spreadsheet/formula/XLSEvaluator5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Graphics.h"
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
    TXLSDrawingTextBox& box = s.Drawing().InsertTextBox("Kolli", 5, 1, 8, 4);
    const auto editor = s.Drawing().EditTextBox(box);
    TXLSDrwTextPara& para = *editor->Body().Paras().Items(0);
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
        {"CreateBitmap",
         [&] {
             ASSERT_NE(picture.Image(), nullptr);
             EXPECT_EQ(picture.Image()->CreateBitmap(), nullptr);
             EXPECT_EQ(picture.CreateBitmap(), nullptr);
         }},
        {"CacheBitmap",
         [&] {
             picture.CacheBitmap();
             EXPECT_EQ(picture.Bitmap(), nullptr);
         }},
        {"ColWidthChanged", [&] { s.ColWidthChanged(1, 3000); }},
        {"DrawingAddImage97", [&] { s.DrawingAddImage97(picture.Anchor()); }},
        {"TXLSCmdFormatFont::CopyToTFont", [&] { b.CmdFormat().Font().CopyToTFont(nullptr); }},
        {"TXLSDrwTextPara::AddLineBreak",
         [&] {
             para.AddLineBreak();
             EXPECT_EQ(para.PlainText(), "Kolli");
         }},
    };
    for (const auto& [name, call] : members) {
        call();
        EXPECT_EQ(b.Saved(), before) << name;
    }
    EXPECT_EQ(b.Calls.size(), 2u);
}

// The worksheet gives its parts by their exact class, to code that holds it as an index
// object; the formatting command binds itself that way and formats the selected areas.
TEST(RequestObject, GivesTheSheetsPartsByExactClass) {
    Book b;
    TXLSWorksheet& s = b.S();
    TIndexObject& o = s;
    EXPECT_EQ(o.RequestObject<TXc12DataWorksheet>(), s.Xc12Sheet());
    EXPECT_EQ(o.RequestObject<TCellAreas>(), static_cast<TCellAreas*>(&s.SelectedAreas()));
    EXPECT_EQ(o.RequestObject<TXLSColumns>(), &s.Columns());
    EXPECT_EQ(o.RequestObject<TXLSRows>(), &s.Rows());
    EXPECT_EQ(o.RequestObject<TXLSSelectedAreas>(), nullptr); // a subclass is another class
    EXPECT_EQ(o.RequestObject<TXLSWorksheet>(), nullptr);
    TIndexObject plain;
    EXPECT_EQ(plain.RequestObject<TXc12DataWorksheet>(), nullptr);

    s.SelectedAreas().CursorCell(1, 1); // B2 alone
    s.SetAsString(1, 1, "Vikt");
    TXLSCmdFormat& f = b.CmdFormat();
    f.BeginEdit(&o);
    f.Font().SetBold(true);
    f.Apply();
    EXPECT_TRUE(s.CellFormat(1, 1).XF()->Font()->Has(xfsBold));
    EXPECT_FALSE(s.CellFormat(0, 0).XF()->Font()->Has(xfsBold));
    f.BeginEdit(nullptr); // keeps the binding
    f.Font().SetItalic(true);
    f.Apply(0, 0);
    EXPECT_TRUE(s.CellFormat(0, 0).XF()->Font()->Has(xfsItalic));
    f.BeginEdit(&plain); // an object without a data worksheet binds to none
    EXPECT_THROW(f.Apply(0, 0), EXLSError);
}

// The hash of global names: valid after a look-up, invalid after an add; setting it valid
// rebuilds it, so a look-up finds the names added before.
TEST(NamesHashValid, ReadAndWritten) {
    Book b;
    auto& names = dynamic_cast<TXLSNames_Int&>(b.Manager()->Workbook().DefinedNames());
    ASSERT_NE(names.Add("Vikt", "Sheet1!$A$1", -1), nullptr);
    EXPECT_FALSE(names.HashValid());
    EXPECT_NE(names.Find("VIKT"), nullptr);
    EXPECT_TRUE(names.HashValid());
    ASSERT_NE(names.Add("Volym", "Sheet1!$B$1", -1), nullptr);
    EXPECT_FALSE(names.HashValid());
    names.SetHashValid(true);
    EXPECT_TRUE(names.HashValid());
    EXPECT_NE(names.Find("volym"), nullptr);
    names.SetHashValid(false);
    EXPECT_FALSE(names.HashValid());
    EXPECT_EQ(names.Find("Saknas"), nullptr);
    EXPECT_NE(names.Find("vikt"), nullptr);
}

// A function the engine does not know is answered by the component's OnUserFunction.
TEST(OnUserFunction, AnswersInAFormula) {
    Book b;
    EXPECT_FALSE(b.OnUserFunction());
    b.SetOnUserFunction([](const std::string& AName, TXLSUserFuncData& AData) {
        if (AName == "FRAKT") AData.SetResultAsFloat(AData.GetAsFloat(0) * 12.5);
    });
    EXPECT_TRUE(b.OnUserFunction());
    b.S().SetAsFloat(0, 0, 4);
    b.S().SetAsFormula(1, 0, "FRAKT(A1)+1");
    b.Calculate();
    EXPECT_EQ(b.S().GetAsFloat(1, 0), 51);
    EXPECT_EQ(b.S().CalculateAsString(1, 0), "51");
    b.SetOnUserFunction(nullptr); // without a handler the function has no value
    EXPECT_EQ(b.S().CalculateAsString(1, 0), "#N/A");
}
