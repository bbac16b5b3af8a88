// Chart references of a read workbook: each range is bound to the worksheet its text names, so
// it reads that sheet's cells and follows the sheet's name; ranges naming no sheet of the
// workbook keep their text.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/api/drawing/XLSDrawingChart5.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace xls;

namespace {

std::string Saved(TTabulon5& ABook) {
    rtl::TMemoryStream out;
    ABook.SaveToStream(out);
    return out.DataString();
}

void Load(TTabulon5& ABook, const std::string& APackage) {
    rtl::TMemoryStream in(APackage);
    ABook.LoadFromStream(in);
}

// Every AFrom of AText made ATo.
std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
    for (std::size_t at = 0; (at = AText.find(AFrom, at)) != std::string::npos; at += ATo.size())
        AText.replace(at, AFrom.size(), ATo);
    return AText;
}

// The package's first chart part, its quotes unescaped.
std::string ChartPart(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.Name(i).rfind("xl/charts/chart", 0) == 0)
            return Replaced(Replaced(zip.Read(i), "&apos;", "'"), "&quot;", "\"");
    return {};
}

// A workbook whose data sheet has a name that needs quotes and holds a '!', with a bar chart
// over B1:D10 (header row) on a second sheet.
std::string BookWithChart() {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(2);
    TXLSWorksheet& data = *book.Items(0);
    data.SetName("It's!3");
    for (int32_t c = 1; c <= 3; ++c) {
        data.SetAsString(c, 0, "S" + std::to_string(c));
        for (int32_t r = 1; r <= 9; ++r)
            data.SetAsFloat(c, r, r * 10 + c);
    }
    auto area = data.CreateRelativeCells(1, 0, 3, 9);
    book.Items(1)->Drawing().Charts().MakeBarChart(*area, 0, 0, true, false);
    return Saved(book);
}

chart::TCT_BarSer& FirstSeries(TTabulon5& ABook, int32_t ASheet = 1) {
    TXLSDrawing& d = ABook.Items(ASheet)->Drawing();
    EXPECT_EQ(d.Charts().Count(), 1);
    auto* bar = d.Charts().Items(0).ChartSpace()->FChart->FPlotArea->GetBarChart();
    return *bar->FEG_BarChartShared.FSerVrkList[0];
}

} // namespace

TEST(ChartRefs, ReadRangesBindToTheSheetTheyName) {
    const std::string package = BookWithChart();
    EXPECT_NE(ChartPart(package).find("<c:f>'It''s!3'!$B$2:$B$10</c:f>"), std::string::npos);

    TTabulon5 book(rtl::TFormatSettings::Invariant());
    Load(book, package);
    chart::TCT_BarSer& ser = FirstSeries(book);
    const TXLSRelCells* values = ser.FVal->FNumRef->FRCells.get();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->SheetIndex(), 0);
    EXPECT_EQ((std::array{values->Col1(), values->Row1(), values->Col2(), values->Row2()}),
              (std::array{1, 1, 1, 9}));
    EXPECT_EQ(values->GetAsFloat(1, 9), 91);
    EXPECT_EQ(ser.FEG_SerieShared.FTx->FStrRef->GetText(), "S1");

    // The bound range follows a rename of its sheet.
    book.Items(0)->SetName("Renamed");
    const std::string chart = ChartPart(Saved(book));
    EXPECT_NE(chart.find("<c:f>'Renamed'!$B$2:$B$10</c:f>"), std::string::npos);
    EXPECT_NE(chart.find("<c:f>'Renamed'!$D$1</c:f>"), std::string::npos);
}

// The package with every "<c:f>AFrom</c:f>" of its chart part made "<c:f>ATo</c:f>".
std::string WithRef(const std::string& APackage, const std::string& AFrom, const std::string& ATo) {
    TZipReader in;
    in.Open(std::string(APackage));
    TZipWriter out;
    for (int i = 0; i < in.Count(); ++i) {
        std::string data = in.Read(i);
        if (in.Name(i).rfind("xl/charts/chart", 0) == 0)
            data = Replaced(data, "<c:f>" + Replaced(AFrom, "'", "&apos;") + "</c:f>",
                            "<c:f>" + Replaced(ATo, "'", "&apos;") + "</c:f>");
        out.Add(in.Name(i), std::move(data));
    }
    return out.Finish();
}

// A reference splits at its last '!' outside quotes; texts that name another workbook, an
// unknown sheet or a defined name, or an area that does not parse, stay unbound. Every text is
// written back as read while its range still names the same sheet and area.
TEST(ChartRefs, OnlyTextsNamingASheetHereBind) {
    const std::string package = BookWithChart();
    struct {
        const char* Text;
        int32_t Sheet;
        const char* Written; // nullptr: as read
    } cases[] = {
        {"'It''s!3'!$C$3:$C$4", 0, nullptr},
        {"\"It's!3\"!C3:C4", 0, nullptr},
        {"'IT''S!3'!$C$3:$C$4", 0, "'It''s!3'!$C$3:$C$4"}, // the sheet's own name
        {"[1]Sheet1!$A$1:$A$5", -1, nullptr},
        {"'[Book.xlsx]It''s!3'!$A$1", -1, nullptr},
        {"Nowhere!$A$1", -1, nullptr},
        {"MyName", -1, nullptr},
        {"'It''s!3'!$B$0", -1, nullptr},
    };
    for (const auto& c : cases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        Load(book, WithRef(package, "'It''s!3'!$B$2:$B$10", c.Text));
        const TXLSRelCells* values = FirstSeries(book).FVal->FNumRef->FRCells.get();
        ASSERT_NE(values, nullptr) << c.Text;
        EXPECT_EQ(values->SheetIndex(), c.Sheet) << c.Text;
        if (c.Sheet >= 0) {
            EXPECT_EQ((std::array{values->Col1(), values->Row1(), values->Col2(), values->Row2()}),
                      (std::array{2, 2, 2, 3}))
                << c.Text;
        }
        const std::string written = std::string("<c:f>") + (c.Written ? c.Written : c.Text);
        EXPECT_NE(ChartPart(Saved(book)).find(written + "</c:f>"), std::string::npos) << c.Text;
    }
}

// A deleted sheet lets go of the ranges bound to it; they keep their text.
TEST(ChartRefs, DeletedSheetLetsItsRangesGo) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    Load(book, BookWithChart());
    book.Delete(0, 1);
    const TXLSRelCells* left = FirstSeries(book, 0).FVal->FNumRef->FRCells.get();
    EXPECT_EQ(left->SheetIndex(), -1);
    EXPECT_NE(ChartPart(Saved(book)).find("<c:f>'It''s!3'!$B$2:$B$10</c:f>"), std::string::npos);
}
