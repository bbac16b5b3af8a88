// The drawing collection of a worksheet: unit conversions, fractional offsets, areas and hits,
// the sorting of a read drawing into its lists, deleting anchors with their wrappers, and
// drawings and chart sheets read and written back through the component.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSDrawing5.h"
#include "spreadsheet/api/XLSDrawingImage5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <sstream>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// A drawing part's text with the anchors given, each "<two-cell anchor XML>" whole.
std::string DrawingXml(const std::string& AAnchors) {
    return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           AAnchors + "</xdr:wsDr>";
}

std::string Marker(const char* AName, int ACol, int ARow) {
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) +
           "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(ARow) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + AName + ">";
}

std::string TwoCell(int C1, int R1, int C2, int R2, const std::string& AObject) {
    return "<xdr:twoCellAnchor>" + Marker("from", C1, R1) + Marker("to", C2, R2) + AObject +
           "<xdr:clientData/></xdr:twoCellAnchor>";
}

std::string Shape(int AId, bool ATextBox = false) {
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(AId) +
           "\" name=\"S\"/><xdr:cNvSpPr" + (ATextBox ? " txBox=\"1\"" : "") +
           "/></xdr:nvSpPr><xdr:spPr><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>";
}

std::string Picture(int AId) {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(AId) +
           "\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>"
           "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

// A group of two shapes and a connector: no wrapper.
std::string GroupAndConnector() {
    return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"7\" name=\"G\"/><xdr:cNvGrpSpPr/>"
           "</xdr:nvGrpSpPr><xdr:grpSpPr/>" +
           Shape(1300) + "</xdr:grpSp>";
}

// The first sheet's drawing tree loaded from AXml, sorted as after a read.
TXLSDrawing& LoadDrawing(TTabulon5& ABook, const std::string& AXml) {
    TXLSWorksheet& s = *ABook.Items(0);
    auto& doc = dynamic_cast<xdr::TVRKDocXLSXDrawing&>(s.Xc12Sheet()->Drawing());
    doc.LoadFromString(AXml);
    s.Drawing().Clear();
    s.Drawing().AfterRead();
    return s.Drawing();
}

} // namespace

TEST(DrawingUnits, PixelsAndEmu) {
    struct {
        int64_t Res, In, Out;
        bool ToEmu;
    } cases[] = {{96, 64, 609600, true},
                 {96, 1, 9525, true},
                 {96, 609600, 64, false},
                 {72, 1, 12700, true},
                 {96, 9524, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.ToEmu ? PixelsToEMU(c.Res, c.In) : EMUToPixels(c.Res, c.In), c.Out)
            << c.Res << " " << c.In;
}

TEST(DrawingPositions, FractionalOffsetsOverColumnsAndRows) {
    TTabulon5 book;
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(TwoCell(2, 1, 4, 3, Shape(2))));
    ASSERT_EQ(d.Shapes().Count(), 1);
    TXLSDrawingShape& s = d.Shapes()[0];
    book.Items(0)->Columns()[2].SetPixelWidth(64);
    struct {
        double Write;
        int64_t Emu;
        double Read;
    } cases[] = {{0.5, 304800, 0.5}, {1.7, 609600, 1.0}, {-1, 0, 0}, {0.25, 152400, 0.25}};
    for (const auto& c : cases) {
        s.SetCol1Offs(c.Write);
        EXPECT_EQ(s.Anchor()->FFrom.FColOff, c.Emu) << c.Write;
        EXPECT_DOUBLE_EQ(s.Col1Offs(), c.Read) << c.Write;
    }
    // Over a column or row of no size the offset reads 0.
    book.Items(0)->Columns()[2].SetWidth(0);
    EXPECT_EQ(s.Col1Offs(), 0);
    book.Items(0)->Rows()[3].SetHeight(0);
    s.Anchor()->FTo.FRowOff = 9525;
    EXPECT_EQ(s.Row2Offs(), 0);
}

TEST(DrawingPositions, AreaAndHit) {
    TTabulon5 book;
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(TwoCell(2, 1, 4, 6, Shape(2))));
    TXLSDrawingShape& s = d.Shapes()[0];
    EXPECT_TRUE(s.Hit(3, 2));
    EXPECT_TRUE(s.Hit(2, 1));
    EXPECT_TRUE(s.Hit(4, 6));
    EXPECT_FALSE(s.Hit(5, 2));
    EXPECT_FALSE(s.Hit(3, 7));
    s.Anchor()->FFrom.FColOff = 1000;
    EXPECT_TRUE(s.SetArea("B2:D8"));
    EXPECT_EQ((std::vector<int>{s.Col1(), s.Row1(), s.Col2(), s.Row2()}),
              (std::vector<int>{1, 1, 3, 7}));
    EXPECT_EQ(s.Anchor()->FFrom.FColOff, 1000);
    // Not an area: nothing changes, warning 3004.
    book.Errors().Clear();
    EXPECT_FALSE(s.SetArea("no area"));
    EXPECT_EQ((std::vector<int>{s.Col1(), s.Row1(), s.Col2(), s.Row2()}),
              (std::vector<int>{1, 1, 3, 7}));
    book.Errors().SaveToList = true;
    EXPECT_FALSE(s.SetArea("B2:"));
    ASSERT_FALSE(book.Errors().ErrorList().empty());
    EXPECT_EQ(book.Errors().ErrorList().back().Number, 3004);
}

TEST(DrawingCollection, SortsReadAnchorsAndRaisesShapeId) {
    TTabulon5 book;
    const std::string xml = DrawingXml(
        TwoCell(0, 0, 1, 1, Shape(2)) + TwoCell(0, 0, 1, 1, Shape(5, true)) +
        TwoCell(0, 0, 1, 1, Picture(1200)) + TwoCell(0, 0, 1, 1, GroupAndConnector()) +
        TwoCell(0, 0, 1, 1,
                "<xdr:cxnSp macro=\"\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"1500\" name=\"C\"/>"
                "<xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp>"));
    TXLSDrawing& d = LoadDrawing(book, xml);
    EXPECT_EQ(d.Shapes().Count(), 1);
    EXPECT_EQ(d.TextBoxes().Count(), 1);
    EXPECT_EQ(d.Images().Count(), 1);
    EXPECT_EQ(d.Charts().Count(), 0);
    // Connectors do not count; a group counts its own id only.
    EXPECT_EQ(d.MaxShapeId(), 1200);
    // A new object's id is one no object bears, group members and connectors included.
    EXPECT_EQ(d.NextShapeId(), 1501u);
    d.Clear();
    EXPECT_EQ(d.Shapes().Count() + d.TextBoxes().Count() + d.Images().Count(), 0);
    EXPECT_EQ(d.MaxShapeId(), 1000);

    TXLSDrawing& low = LoadDrawing(book, DrawingXml(TwoCell(0, 0, 1, 1, Shape(3))));
    EXPECT_EQ(low.MaxShapeId(), 1000);
}

TEST(DrawingCollection, DeleteRemovesAnchorsInsideWithTheirWrappers) {
    TTabulon5 book;
    TXLSDrawing& d = LoadDrawing(
        book, DrawingXml(TwoCell(1, 1, 10, 10, Shape(2)) + TwoCell(1, 1, 11, 5, Shape(3))));
    ASSERT_EQ(d.Shapes().Count(), 2);
    d.Delete(0, 0, 10, 10);
    EXPECT_EQ(d.Xc12Drw()->FAnchors.Count(), 1);
    ASSERT_EQ(d.Shapes().Count(), 1);
    EXPECT_EQ(d.Shapes()[0].Col2(), 11);
    // Clearing the sheet empties the tree and leaves no wrapper over a freed anchor.
    book.Items(0)->Clear();
    EXPECT_EQ(d.Shapes().Count(), 0);
}

TEST(DrawingCollection, MaxDimensionAndFind) {
    TTabulon5 book;
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(""));
    int32_t c = -1, r = -1;
    d.Images().MaxDimension(c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    TXLSDrawing& d2 = LoadDrawing(
        book, DrawingXml(TwoCell(5, 0, 9, 3, Picture(2)) + TwoCell(1, 1, 2, 20, Picture(3))));
    d2.Images().MaxDimension(c, r);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(d2.Images().Find(2, 15), &d2.Images()[1]);
    EXPECT_EQ(d2.Images().FindTopLeft(5, 0), &d2.Images()[0]);
    EXPECT_EQ(d2.Images().Find(30, 30), nullptr);
}

namespace {

fs::path CorpusFile(const char* AName) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return fs::path(src ? src : ".") / "../shared/conformance/xlsx-read/files" / AName;
}

// The names of the package's entries with their bytes.
std::map<std::string, std::string> Entries(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    std::map<std::string, std::string> r;
    for (int i = 0; i < zip.Count(); ++i)
        r[zip.Name(i)] = zip.Read(i);
    return r;
}

std::string ReadFile(const fs::path& APath) {
    std::ifstream f(APath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Saved(TTabulon5& ABook) {
    rtl::TMemoryStream out;
    ABook.SaveToStream(out);
    return out.DataString();
}

} // namespace

// A package with a chart, a picture and a chart sheet read and written: the drawing's objects
// are sorted into the lists, and the copy holds the same chart, image and chart sheet parts.
TEST(DrawingPackage, ChartsPicturesAndChartSheetsSurviveAWrite) {
    struct {
        const char* File;
        int Images, Charts;
    } cases[] = {{"x-chart_font01.xlsx", 0, 1},
                 {"x-default_format02.xlsx", 1, 0},
                 {"x-chartsheet05.xlsx", 0, 0}};
    for (const auto& c : cases) {
        const fs::path path = CorpusFile(c.File);
        if (!fs::exists(path)) {
            if (std::getenv("CI")) FAIL() << "missing " << path;
            GTEST_SKIP() << "no corpus at " << path;
        }
        TTabulon5 book;
        book.LoadFromFile(path.string());
        TXLSDrawing& d = book.Items(0)->Drawing();
        EXPECT_EQ(d.Images().Count(), c.Images) << c.File;
        EXPECT_EQ(d.Charts().Count(), c.Charts) << c.File;
        const auto before = Entries(ReadFile(path));
        const auto after = Entries(Saved(book));
        auto count = [](const std::map<std::string, std::string>& AParts, const char* AFolder) {
            int n = 0;
            for (const auto& [name, data] : AParts)
                n += name.rfind(AFolder, 0) == 0 && name.find("_rels") == std::string::npos;
            return n;
        };
        for (const char* folder :
             {"xl/charts/chart", "xl/drawings/drawing", "xl/media/", "xl/chartsheets/sheet"})
            EXPECT_EQ(count(after, folder), count(before, folder)) << c.File << " " << folder;
        // Every image byte for byte (the writer numbers the image parts anew).
        auto media = [](const std::map<std::string, std::string>& AParts) {
            std::multiset<std::string> r;
            for (const auto& [name, data] : AParts)
                if (name.rfind("xl/media/", 0) == 0) r.insert(data);
            return r;
        };
        EXPECT_EQ(media(after), media(before)) << c.File;
    }
}

// A chart sheet written back keeps its tab colour, page setup and custom views, and the
// workbook lists it in its place.
TEST(DrawingPackage, ChartSheetKeepsItsSettings) {
    for (const char* file : {"x-chartsheet06.xlsx", "x-chartsheet08.xlsx"}) {
        const fs::path path = CorpusFile(file);
        if (!fs::exists(path)) {
            if (std::getenv("CI")) FAIL() << "missing " << path;
            GTEST_SKIP() << "no corpus at " << path;
        }
        TTabulon5 book;
        book.LoadFromFile(path.string());
        TXc12DataWorksheets& sheets = book.Manager()->Worksheets();
        TXc12DataWorksheet* chart = nullptr;
        for (int32_t i = 0; i < sheets.Count(); ++i)
            if (sheets.GetItems(i).IsChartSheet) chart = &sheets.GetItems(i);
        ASSERT_NE(chart, nullptr) << file;
        TXc12CustomSheetView* view = chart->CustomSheetViews().Add();
        view->GUID = "{11111111-2222-3333-4444-555555555555}";
        view->Scale = 80;
        const auto before = Entries(ReadFile(path));
        const auto after = Entries(Saved(book));
        std::string in, out;
        for (const auto& [name, data] : before)
            if (name.rfind("xl/chartsheets/sheet", 0) == 0) in = data;
        for (const auto& [name, data] : after)
            if (name.rfind("xl/chartsheets/sheet", 0) == 0) out = data;
        ASSERT_FALSE(out.empty()) << file;
        for (const char* kept :
             {"<tabColor rgb=\"FFFF0000\"", "paperSize=\"9\"", "horizontalDpi=\"200\"",
              "orientation=\"portrait\"", "<drawing r:id="})
            if (in.find(kept) != std::string::npos) {
                EXPECT_NE(out.find(kept), std::string::npos) << file << " " << kept << "\n" << out;
            }
        EXPECT_NE(
            out.find(
                "<customSheetView guid=\"{11111111-2222-3333-4444-555555555555}\" scale=\"80\""),
            std::string::npos)
            << out;
        EXPECT_NE(after.at("xl/workbook.xml").find("<sheet name=\"Chart1\""), std::string::npos);
    }
}

// ---- Pictures ----------------------------------------------------------------------------

namespace {

// The head of a PNG file of the size (the picture list reads no further).
std::string PngHead(uint32_t AWidth, uint32_t AHeight) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {AWidth, AHeight})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    return s;
}

TXLSDrawingImage& Insert(TTabulon5& ABook, uint32_t AWidth, uint32_t AHeight, int32_t ACol,
                         int32_t ARow, double AColOff = 0, double ARowOff = 0, double AScale = 1,
                         const std::string& AName = "pic.png") {
    rtl::TMemoryStream png(PngHead(AWidth, AHeight));
    return ABook.Items(0)->Drawing().InsertImage(AName, png, ACol, ARow, AColOff, ARowOff, AScale);
}

std::vector<int64_t> Corners(const TXLSDrawingImage& AImage) {
    const xdr::TCT_TwoCellAnchor& a = *AImage.Anchor();
    return {a.FFrom.FCol, a.FFrom.FColOff, a.FFrom.FRow, a.FFrom.FRowOff,
            a.FTo.FCol,   a.FTo.FColOff,   a.FTo.FRow,   a.FTo.FRowOff};
}

} // namespace

TEST(DrawingImage, InsertPlacesTheAnchorByCellSizes) {
    struct {
        uint32_t W, H;
        int32_t Col, Row;
        double ColOff, RowOff, Scale;
        std::vector<int64_t> Expected;
    } cases[] = {
        {100, 30, 1, 1, 0, 0, 1, {1, 0, 1, 0, 2, 342900, 2, 95250}},
        {100, 30, 1, 1, 0.5, 0, 1, {1, 304800, 1, 0, 3, 38100, 2, 95250}},
        {128, 40, 0, 0, 0, 0, 1, {0, 0, 0, 0, 2, 0, 2, 0}},
        {100, 30, 1, 1, 3, -0.5, 1, {1, 609600, 1, 0, 3, 342900, 2, 95250}},
        {10, 30, 1, 1, 1, 0, 1, {1, 95250, 1, 0, 1, 190500, 2, 95250}},
        {100, 30, 1, 1, 0, 0, 0.5, {1, 0, 1, 0, 1, 476250, 1, 142875}},
        // The walk stops at the sheet's last column and row.
        {1000,
         1000,
         XLS_MAXCOL,
         XLS_MAXROW,
         0,
         0,
         1,
         {XLS_MAXCOL, 0, XLS_MAXROW, 0, XLS_MAXCOL, 9525000, XLS_MAXROW, 9525000}},
    };
    for (const auto& c : cases) {
        TTabulon5 book;
        TXLSDrawingImage& p = Insert(book, c.W, c.H, c.Col, c.Row, c.ColOff, c.RowOff, c.Scale);
        EXPECT_EQ(Corners(p), c.Expected) << c.W << "x" << c.H << " at " << c.Col << "," << c.Row;
        EXPECT_EQ(book.Items(0)->Drawing().Images().Count(), 1);
    }
}

TEST(DrawingImage, PictureElementAndUniqueIds) {
    TTabulon5 book;
    TXLSDrawingImage& a = Insert(book, 100, 30, 1, 1);
    TXLSDrawingImage& b = Insert(book, 100, 30, 4, 4);
    // One picture in the list, shown twice under two ids.
    EXPECT_EQ(book.Manager()->GrManager().Images().Count(), 1);
    EXPECT_EQ(a.Image(), b.Image());
    const auto id = [](const TXLSDrawingImage& P) {
        return *P.Anchor()->FEG_ObjectChoices.FPic->FNvPicPr->FCNvPr->FId;
    };
    EXPECT_NE(id(a), id(b));
    EXPECT_EQ(a.Positioning(), doipMoveAndSize);
    EXPECT_EQ(a.ImageTypeStr(), "png");
    EXPECT_EQ(a.UniqueName(), "Image001.png");
    const std::string xml =
        dynamic_cast<xdr::TVRKDocXLSXDrawing&>(book.Items(0)->Xc12Sheet()->Drawing())
            .SaveToString();
    for (const char* part : {"noChangeAspect=\"1\"", "descr=\"pic.png\"", "prst=\"rect\""})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
}

TEST(DrawingImage, InvalidPicturesAddNothing) {
    TTabulon5 book;
    TXLSDrawing& d = book.Items(0)->Drawing();
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.bmp", PngHead(4, 4)}, {"a.png", "not a png"}, {"a.xyz", PngHead(4, 4)}}) {
        rtl::TMemoryStream s(bytes);
        try {
            d.InsertImage(name, s, 0, 0);
            ADD_FAILURE() << name << " inserted";
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Image file is not valid") << name;
        }
    }
    EXPECT_EQ(d.Xc12Drw()->FAnchors.Count(), 0);
    EXPECT_EQ(d.Images().Count(), 0);
}

TEST(DrawingImage, PositioningFollowsEditAs) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 10, 10, 0, 0);
    struct {
        TDrwOptImagePositioning Value;
        xdr::TST_EditAs EditAs;
    } cases[] = {{doipMoveButDoNotSize, xdr::steaOneCell},
                 {doipDoNotMoveOrSize, xdr::steaAbsolute},
                 {doipMoveAndSize, xdr::steaTwoCell}};
    for (const auto& c : cases) {
        p.SetPositioning(c.Value);
        EXPECT_EQ(p.Anchor()->FEditAs, c.EditAs);
        EXPECT_EQ(p.Positioning(), c.Value);
    }
}

TEST(DrawingImage, EditorSizesInPixelsCentimetresAndInches) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 128, 40, 0, 0);
    auto ed = book.Items(0)->Drawing().EditImage(p);
    EXPECT_EQ(ed->PixelWidth(), 128);
    EXPECT_EQ(ed->PixelHeight(), 40);
    EXPECT_NEAR(ed->CmWidth(), 3.3867, 1e-4);
    EXPECT_NEAR(ed->CmHeight(), 1.0583, 1e-4);
    EXPECT_EQ(ed->OriginalWidth(), 128);
    const auto before = Corners(p);
    ed->Scale(1);
    EXPECT_EQ(Corners(p), before);
    ed->SetCmWidth(1.6933);
    EXPECT_EQ(ed->PixelWidth(), 64);
    EXPECT_EQ(ed->PixelHeight(), 20);
    ed->SetKeepAspect(false);
    ed->SetInchWidth(128 / 96.0);
    EXPECT_EQ(ed->PixelWidth(), 128);
    EXPECT_EQ(ed->PixelHeight(), 20);
    EXPECT_NEAR(ed->InchWidth(), 128 / 96.0, 1e-9);
    // A picture shown with no size has none to scale.
    ed->Scale(0);
    EXPECT_EQ(ed->PixelWidth(), 0);
    EXPECT_THROW(ed->SetCmWidth(2), EXLSError);
    EXPECT_THROW(ed->SetCmHeight(2), EXLSError);
}

TEST(DrawingImage, SaveToFileAddsTheTypeWithoutADot) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 4, 4, 0, 0);
    const fs::path dir = fs::temp_directory_path() / ("zv_drawing_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    p.SaveToFile((dir / "logo").string());
    p.SaveToFile((dir / "logo.bin").string());
    EXPECT_EQ(ReadFile(dir / "logo.png"), PngHead(4, 4));
    EXPECT_EQ(ReadFile(dir / "logo.bin"), PngHead(4, 4));
    rtl::TMemoryStream s;
    p.SaveToStream(s);
    EXPECT_EQ(s.DataString(), PngHead(4, 4));
    fs::remove_all(dir);
}

// The series references a chart part holds are bound to their worksheet once the workbook is
// read, so the chart reads its values through them.
TEST(DrawingPackage, ChartReferencesBoundAfterTheRead) {
    const fs::path path = CorpusFile("x-chart_font01.xlsx");
    if (!fs::exists(path)) {
        if (std::getenv("CI")) FAIL() << "missing " << path;
        GTEST_SKIP() << "no corpus at " << path;
    }
    TTabulon5 book;
    book.LoadFromFile(path.string());
    const TXLSRelCellsList& refs = book.Manager()->VirtualCells();
    ASSERT_GT(refs.Count(), 0);
    for (int32_t i = 0; i < refs.Count(); ++i) {
        const TXLSRelCells& r = *refs.Items(i);
        EXPECT_EQ(r.SheetIndex(), 0) << r.GetFRef(); // Sheet1!$A$1:$A$5 and the like
        EXPECT_EQ(r.Row1(), 0) << r.GetFRef();
        EXPECT_EQ(r.Row2(), 4) << r.GetFRef();
        EXPECT_EQ(r.Col1(), r.Col2()) << r.GetFRef();
    }
}
