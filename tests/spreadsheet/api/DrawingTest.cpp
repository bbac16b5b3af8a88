// The drawing collection of a worksheet: unit conversions, fractional offsets, areas and hits,
// the sorting of a read drawing into its lists, deleting anchors with their wrappers, and
// drawings and chart sheets read and written back through the component.
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"
#include "spreadsheet/api/drawing/XLSDrawingImage5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include "tests/common/PackageEntries.h"
#include "tests/common/SharedSets.h"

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
    // The root declares the xdr, a and r prefixes, so the fragments from the helpers below can use
    // them without declaring them. A fragment with any other prefix has to declare it itself.
    return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           AAnchors + "</xdr:wsDr>";
}

// The same text serves both corners: AName is "from" or "to". Columns and rows count from 0 and
// both offsets are 0, so a "to" marker covers nothing of the column and row it names.
std::string Marker(const char* AName, int ACol, int ARow) {
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) +
           "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(ARow) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + AName + ">";
}

// The parts follow the order of the schema: from, to, object, client data. No editAs is written,
// so the anchor moves and sizes with its cells.
std::string TwoCell(int C1, int R1, int C2, int R2, const std::string& AObject) {
    return "<xdr:twoCellAnchor>" + Marker("from", C1, R1) + Marker("to", C2, R2) + AObject +
           "<xdr:clientData/></xdr:twoCellAnchor>";
}

// The txBox attribute is the only difference between the two forms, and it alone decides whether
// the sorted object lands in TextBoxes or in Shapes.
std::string Shape(int AId, bool ATextBox = false) {
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(AId) +
           "\" name=\"S\"/><xdr:cNvSpPr" + (ATextBox ? " txBox=\"1\"" : "") +
           "/></xdr:nvSpPr><xdr:spPr><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>";
}

// The blip names relationship rId1, but the text is loaded by itself with no relationships beside
// it. Tests that use these pictures therefore look at anchors, ids and lists, not at image bytes.
std::string Picture(int AId) {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(AId) +
           "\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>"
           "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

// A group of two shapes and a connector: no wrapper.
std::string GroupAndConnector() {
    // The group bears id 7 and its member shape id 1300. The gap lets a test tell whether a rule
    // looks at the group's own id or also at the ids inside it.
    return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"7\" name=\"G\"/><xdr:cNvGrpSpPr/>"
           "</xdr:nvGrpSpPr><xdr:grpSpPr/>" +
           Shape(1300) + "</xdr:grpSp>";
}

// The first sheet's drawing tree loaded from AXml, sorted as after a read.
TXLSDrawing& LoadDrawing(TTabulon5& ABook, const std::string& AXml) {
    // The reference returned is the sheet's one drawing, so a second call on the same book
    // replaces what an earlier reference shows, and objects taken from its lists before must not
    // be used again.
    TXLSWorksheet& s = *ABook.Items(0);
    auto& doc = dynamic_cast<xdr::TVRKDocXLSXDrawing&>(s.Xc12Sheet()->Drawing());
    doc.LoadFromString(AXml);
    // The order matters: Clear drops the wrappers of an earlier load and sets the highest id back
    // but leaves the tree just loaded, and AfterRead then walks that tree to fill the lists.
    s.Drawing().Clear();
    s.Drawing().AfterRead();
    return s.Drawing();
}

} // namespace

// An inch is 914400 EMU, so a pixel is 914400 / 96 = 9525 at 96 dots per inch and 914400 / 72 =
// 12700 at 72. Going back to pixels cuts off: 9524 EMU is just short of one pixel and gives 0.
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
    // The shape starts in column 2 and ends in row 3. These are the column and row whose sizes are
    // changed below.
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(TwoCell(2, 1, 4, 3, Shape(2))));
    ASSERT_EQ(d.Shapes().Count(), 1);
    TXLSDrawingShape& s = d.Shapes()[0];
    // With 64 pixels the column is 64 * 9525 = 609600 EMU wide, so the offset 0.5 is stored as
    // 304800 and 0.25 as 152400.
    book.Items(0)->Columns()[2].SetPixelWidth(64);
    // Write is a fraction of the column, Emu what the anchor stores and Read the fraction computed
    // back. Values are held to 0 to 1 on writing: 1.7 is stored as the full 609600 and reads 1.0,
    // and -1 is stored as 0.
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
    // A stored offset other than 0 makes the check mean something: the 0 read back comes from the
    // row having no height, where a plain division would have 0 below the line.
    s.Anchor()->FTo.FRowOff = 9525;
    EXPECT_EQ(s.Row2Offs(), 0);
}

TEST(DrawingPositions, AreaAndHit) {
    TTabulon5 book;
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(TwoCell(2, 1, 4, 6, Shape(2))));
    TXLSDrawingShape& s = d.Shapes()[0];
    // Both corners belong to the object. The anchor spans columns 2 to 4 and rows 1 to 6, so (2,
    // 1) and (4, 6) hit, while column 5 and row 7, each one past the end, miss.
    EXPECT_TRUE(s.Hit(3, 2));
    EXPECT_TRUE(s.Hit(2, 1));
    EXPECT_TRUE(s.Hit(4, 6));
    EXPECT_FALSE(s.Hit(5, 2));
    EXPECT_FALSE(s.Hit(3, 7));
    // An offset other than 0 is set first to show that SetArea replaces only the cells of the
    // corners and leaves the offsets as they were.
    s.Anchor()->FFrom.FColOff = 1000;
    // The text counts from 1 and the anchor from 0: B2 becomes column 1, row 1 and D8 becomes
    // column 3, row 7.
    EXPECT_TRUE(s.SetArea("B2:D8"));
    EXPECT_EQ((std::vector<int>{s.Col1(), s.Row1(), s.Col2(), s.Row2()}),
              (std::vector<int>{1, 1, 3, 7}));
    EXPECT_EQ(s.Anchor()->FFrom.FColOff, 1000);
    // Not an area: nothing changes, warning 3004.
    book.Errors().Clear();
    EXPECT_FALSE(s.SetArea("no area"));
    EXPECT_EQ((std::vector<int>{s.Col1(), s.Row1(), s.Col2(), s.Row2()}),
              (std::vector<int>{1, 1, 3, 7}));
    // Errors are collected in the list from here on, so the warning looked up at its end is that
    // of the half-written area "B2:".
    book.Errors().SaveToList = true;
    EXPECT_FALSE(s.SetArea("B2:"));
    ASSERT_FALSE(book.Errors().ErrorList().empty());
    EXPECT_EQ(book.Errors().ErrorList().back().Number, 3004);
}

TEST(DrawingCollection, SortsReadAnchorsAndRaisesShapeId) {
    TTabulon5 book;
    // The ids are chosen so that each rule gives another number. The picture's 1200 is the highest
    // that MaxShapeId counts, while the group member's 1300 and the connector's 1500 lie above it
    // and matter only to NextShapeId, which gives 1500 + 1.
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
    // The connector and the group land in none of the four lists, so five anchors give only three
    // wrappers.
    EXPECT_EQ(d.Charts().Count(), 0);
    // Connectors do not count; a group counts its own id only.
    EXPECT_EQ(d.MaxShapeId(), 1200);
    // A new object's id is one no object bears, group members and connectors included.
    EXPECT_EQ(d.NextShapeId(), 1501u);
    d.Clear();
    EXPECT_EQ(d.Shapes().Count() + d.TextBoxes().Count() + d.Images().Count(), 0);
    // The highest id never reads below 1000: that is its value with no objects at all, and the
    // next load, whose only shape has id 3, leaves it there.
    EXPECT_EQ(d.MaxShapeId(), 1000);

    TXLSDrawing& low = LoadDrawing(book, DrawingXml(TwoCell(0, 0, 1, 1, Shape(3))));
    EXPECT_EQ(low.MaxShapeId(), 1000);
}

TEST(DrawingCollection, DeleteRemovesAnchorsInsideWithTheirWrappers) {
    TTabulon5 book;
    // The two shapes differ by one column at the far edge: the first ends in column 10 and the
    // second in column 11, one outside the block deleted below.
    TXLSDrawing& d = LoadDrawing(
        book, DrawingXml(TwoCell(1, 1, 10, 10, Shape(2)) + TwoCell(1, 1, 11, 5, Shape(3))));
    ASSERT_EQ(d.Shapes().Count(), 2);
    // The bounds are inclusive, so an anchor ending exactly at (10, 10) counts as inside. One that
    // only overlaps the block is kept whole.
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
    // Starting from -1 shows that MaxDimension writes 0 to both arguments for an empty list and
    // does not leave them alone.
    int32_t c = -1, r = -1;
    d.Images().MaxDimension(c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    TXLSDrawing& d2 = LoadDrawing(
        book, DrawingXml(TwoCell(5, 0, 9, 3, Picture(2)) + TwoCell(1, 1, 2, 20, Picture(3))));
    // The two maxima are taken apart from each other: column 9 comes from the first picture and
    // row 20 from the second, though no picture reaches (9, 20).
    d2.Images().MaxDimension(c, r);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(r, 20);
    // Find takes any cell the picture covers, here one in its last column, 2. FindTopLeft asks for
    // the cell the picture starts in.
    EXPECT_EQ(d2.Images().Find(2, 15), &d2.Images()[1]);
    EXPECT_EQ(d2.Images().FindTopLeft(5, 0), &d2.Images()[0]);
    // A cell under no picture gives null, so callers have to check before using the result.
    EXPECT_EQ(d2.Images().Find(30, 30), nullptr);
}

namespace {

// A package of the conformance set, as ZV_REQUIRE_SHARED takes it.
std::string CorpusFile(const char* AName) {
    // The path is relative to the root of the shared sets. Resolving it is left to
    // ZV_REQUIRE_SHARED, which also declares the variable that the tests then read from.
    return std::string("conformance/xlsx-read/files/") + AName;
}

using zvtest::PackageEntries;

// Binary mode keeps every byte as it is on disk, which the comparisons of packages and images
// need. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& APath) {
    std::ifstream f(APath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The package is written to memory, so a test can compare its parts without a file to remove. The
// workbook can be edited and saved again afterwards.
std::string Saved(TTabulon5& ABook) {
    rtl::TMemoryStream out;
    ABook.SaveToStream(out);
    return out.DataString();
}

} // namespace

// A package with a chart, a picture and a chart sheet read and written: the drawing's objects
// are sorted into the lists, and the copy holds the same chart, image and chart sheet parts.
TEST(DrawingPackage, ChartsPicturesAndChartSheetsSurviveAWrite) {
    // Images and Charts are what the first sheet's drawing should hold. For the chart sheet file
    // both are 0, because its chart is not on that sheet; there the part counts below do the
    // checking.
    struct {
        const char* File;
        int Images, Charts;
    } cases[] = {{"x-chart_font01.xlsx", 0, 1},
                 {"x-default_format02.xlsx", 1, 0},
                 {"x-chartsheet05.xlsx", 0, 0}};
    for (const auto& c : cases) {
        ZV_REQUIRE_SHARED(path, CorpusFile(c.File));
        TTabulon5 book;
        book.LoadFromFile(path.string());
        TXLSDrawing& d = book.Items(0)->Drawing();
        EXPECT_EQ(d.Images().Count(), c.Images) << c.File;
        EXPECT_EQ(d.Charts().Count(), c.Charts) << c.File;
        // Both packages are opened into maps from part name to bytes, one from the file as it was
        // read and one from the copy just written.
        const auto before = PackageEntries(ReadFile(path));
        const auto after = PackageEntries(Saved(book));
        // Looking backwards from position 0 can match only at the very start, so rfind is a prefix
        // test here. Relationship parts are left out of the count, and each match adds 1 as a
        // bool.
        auto count = [](const std::map<std::string, std::string>& AParts, const char* AFolder) {
            int n = 0;
            for (const auto& [name, data] : AParts)
                n += name.rfind(AFolder, 0) == 0 && name.find("_rels") == std::string::npos;
            return n;
        };
        // The prefixes stop before the number in the part name, so only how many parts there are
        // is compared, not how they are numbered.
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
        ZV_REQUIRE_SHARED(path, CorpusFile(file));
        TTabulon5 book;
        book.LoadFromFile(path.string());
        TXc12DataWorksheets& sheets = book.Manager()->Worksheets();
        TXc12DataWorksheet* chart = nullptr;
        // Chart sheets sit in the same list as ordinary worksheets and are told apart by a flag.
        // With several of them the last would be taken.
        for (int32_t i = 0; i < sheets.Count(); ++i)
            if (sheets.GetItems(i).IsChartSheet) chart = &sheets.GetItems(i);
        ASSERT_NE(chart, nullptr) << file;
        // The view is added in code after the read, so the test does not depend on the file having
        // one. It has to come before the save below to be written.
        TXc12CustomSheetView* view = chart->CustomSheetViews().Add();
        view->GUID = "{11111111-2222-3333-4444-555555555555}";
        view->Scale = 80;
        const auto before = PackageEntries(ReadFile(path));
        const auto after = PackageEntries(Saved(book));
        // in and out take the text of the chart sheet part before and after. Only the folder and
        // the start of the name are matched, so a new part number does no harm.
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
        // This check has no condition, unlike those above, because the view was put in by the test
        // itself. The text also fixes the order of the attributes, guid before scale.
        EXPECT_NE(
            out.find(
                "<customSheetView guid=\"{11111111-2222-3333-4444-555555555555}\" scale=\"80\""),
            std::string::npos)
            << out;
        // A missing workbook part makes at() throw, which fails the test instead of passing
        // quietly.
        EXPECT_NE(after.at("xl/workbook.xml").find("<sheet name=\"Chart1\""), std::string::npos);
    }
}

// ---- Pictures ----------------------------------------------------------------------------

namespace {

// The head of a PNG file of the size (the picture list reads no further).
std::string PngHead(uint32_t AWidth, uint32_t AHeight) {
    // The length is given because the text contains zero bytes: built from the bare literal, the
    // string would end at the first of them.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Each size is written as four bytes with the highest first, so a width of 100 becomes 0, 0,
    // 0, 100.
    for (uint32_t v : {AWidth, AHeight})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((v >> shift) & 0xFF);
    // Here too the zero bytes make the explicit length necessary; without it only two of the nine
    // bytes would be added.
    s += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    return s;
}

// Puts a picture of the given pixel size on the first sheet. Tests hold on to the reference
// returned while inserting further pictures, so a wrapper has to stay where it is as the list
// grows.
TXLSDrawingImage& Insert(TTabulon5& ABook, uint32_t AWidth, uint32_t AHeight, int32_t ACol,
                         int32_t ARow, double AColOff = 0, double ARowOff = 0, double AScale = 1,
                         const std::string& AName = "pic.png") {
    // The stream ends with this function, so InsertImage must have taken the bytes by the time it
    // returns; saving the picture later relies on that.
    rtl::TMemoryStream png(PngHead(AWidth, AHeight));
    return ABook.Items(0)->Drawing().InsertImage(AName, png, ACol, ARow, AColOff, ARowOff, AScale);
}

// The order is column, column offset, row, row offset, first for the start and then for the end.
// The expected lists below are written the same way, offsets in EMU.
std::vector<int64_t> Corners(const TXLSDrawingImage& AImage) {
    const xdr::TCT_TwoCellAnchor& a = *AImage.Anchor();
    return {a.FFrom.FCol, a.FFrom.FColOff, a.FFrom.FRow, a.FFrom.FRowOff,
            a.FTo.FCol,   a.FTo.FColOff,   a.FTo.FRow,   a.FTo.FRowOff};
}

} // namespace

// The end corner is found by walking from the start over columns 64 and rows 20 pixels in size,
// using up the picture's width and height. What is left over in the last cell becomes the offset.
TEST(DrawingImage, InsertPlacesTheAnchorByCellSizes) {
    // In the first case 100 pixels from column 1 use its 64 and leave 36 in column 2, 36 * 9525 =
    // 342900; 30 pixels down use 20 and leave 10, which is 95250. A picture of 128 by 40 fills two
    // columns and two rows exactly and ends at offset 0 of the next ones.
    struct {
        uint32_t W, H;
        int32_t Col, Row;
        // Offsets are held to 0 to 1 and are also limited by the picture: 3 gives the whole 64
        // pixels, -0.5 gives 0, and a picture 10 pixels wide at 1 starts only 10 pixels in and
        // ends at 20. A scale of 0.5 turns 100 by 30 into 50 by 15 pixels before the walk.
        double ColOff, RowOff, Scale;
        // In the last case there is no cell to go on to, so all 1000 pixels, 9525000 EMU, stay as
        // the offset in the last column and row, though that is more than the cell's own size.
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
        // Each case takes a new workbook, so the count of one picture holds and no earlier case
        // affects the placing.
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
    // Both wrappers point to the same entry of the workbook's picture list, so equal bytes are
    // kept once however often they are shown.
    EXPECT_EQ(a.Image(), b.Image());
    // The id is read by way of the anchor's picture element, so this works only on anchors that
    // hold a picture.
    const auto id = [](const TXLSDrawingImage& P) {
        return *P.Anchor()->FEG_ObjectChoices.Get_Pic()->FNvPicPr->FCNvPr->FId;
    };
    EXPECT_NE(id(a), id(b));
    EXPECT_EQ(a.Positioning(), doipMoveAndSize);
    EXPECT_EQ(a.ImageTypeStr(), "png");
    // The unique name does not follow the name given on insertion. That one, pic.png, is kept as
    // the description in the drawing, as checked below.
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
    // Three different mismatches: a name of another type over a PNG head, a PNG name over bytes
    // that are no picture, and a type that is not known at all.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"a.bmp", PngHead(4, 4)}, {"a.png", "not a png"}, {"a.xyz", PngHead(4, 4)}}) {
        rtl::TMemoryStream s(bytes);
        try {
            d.InsertImage(name, s, 0, 0);
            // Reaching this line means nothing was thrown. ADD_FAILURE records that and goes on,
            // so the remaining cases still run.
            ADD_FAILURE() << name << " inserted";
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Image file is not valid") << name;
        }
    }
    // Both the tree and the wrapper list are checked, since an anchor left behind without a
    // picture would be written with the next save.
    EXPECT_EQ(d.Xc12Drw()->FAnchors.Count(), 0);
    EXPECT_EQ(d.Images().Count(), 0);
}

TEST(DrawingImage, PositioningFollowsEditAs) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 10, 10, 0, 0);
    // A new picture already moves and sizes with its cells, so that value comes last. In this
    // order every step is a real change.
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
    // The editor works on the picture's own anchor: sizes set through it show at once in the
    // corners, and it has to be used while the picture exists.
    auto ed = book.Items(0)->Drawing().EditImage(p);
    EXPECT_EQ(ed->PixelWidth(), 128);
    EXPECT_EQ(ed->PixelHeight(), 40);
    // Lengths come from pixels at 96 per inch: 128 / 96 * 2.54 = 3.3867 cm and 40 / 96 * 2.54 =
    // 1.0583 cm.
    EXPECT_NEAR(ed->CmWidth(), 3.3867, 1e-4);
    EXPECT_NEAR(ed->CmHeight(), 1.0583, 1e-4);
    EXPECT_EQ(ed->OriginalWidth(), 128);
    const auto before = Corners(p);
    // Scaling by 1 must give back the very same corners, with nothing lost on the way from EMU to
    // pixels and back.
    ed->Scale(1);
    EXPECT_EQ(Corners(p), before);
    // 1.6933 cm is 63.999 pixels, so the size has to be rounded and not cut to reach 64. The
    // aspect is kept by default, so halving the width also takes the height from 40 to 20.
    ed->SetCmWidth(1.6933);
    EXPECT_EQ(ed->PixelWidth(), 64);
    EXPECT_EQ(ed->PixelHeight(), 20);
    // With the aspect released the width goes back to 128 alone and the height stays at 20.
    ed->SetKeepAspect(false);
    ed->SetInchWidth(128 / 96.0);
    EXPECT_EQ(ed->PixelWidth(), 128);
    EXPECT_EQ(ed->PixelHeight(), 20);
    EXPECT_NEAR(ed->InchWidth(), 128 / 96.0, 1e-9);
    // A picture shown with no size has none to scale.
    ed->Scale(0);
    EXPECT_EQ(ed->PixelWidth(), 0);
    // Both setters throw even though the aspect was released above, so a caller has to be ready
    // for EXLSError once a picture has no size.
    EXPECT_THROW(ed->SetCmWidth(2), EXLSError);
    EXPECT_THROW(ed->SetCmHeight(2), EXLSError);
}

TEST(DrawingImage, SaveToFileAddsTheTypeWithoutADot) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 4, 4, 0, 0);
    // The process id in the folder name keeps test runs going on at the same time from sharing
    // files.
    const fs::path dir = fs::temp_directory_path() / ("zv_drawing_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A name with no extension gets the picture's type, so logo is written as logo.png. logo.bin
    // already has an extension and keeps it, though the bytes are those of a PNG.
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
    ZV_REQUIRE_SHARED(path, CorpusFile("x-chart_font01.xlsx"));
    TTabulon5 book;
    book.LoadFromFile(path.string());
    const TXLSRelCellsList& refs = book.Manager()->VirtualCells();
    // Without this the loop below would pass with nothing to look at.
    ASSERT_GT(refs.Count(), 0);
    for (int32_t i = 0; i < refs.Count(); ++i) {
        const TXLSRelCells& r = *refs.Items(i);
        EXPECT_EQ(r.SheetIndex(), 0) << r.GetFRef(); // Sheet1!$A$1:$A$5 and the like
        EXPECT_EQ(r.Row1(), 0) << r.GetFRef();
        // Rows count from 0, so $A$1:$A$5 is rows 0 to 4. Each reference stays within one column,
        // whichever column that is.
        EXPECT_EQ(r.Row2(), 4) << r.GetFRef();
        EXPECT_EQ(r.Col1(), r.Col2()) << r.GetFRef();
    }
}

// ---- Following the sheet's edits ---------------------------------------------------------------

namespace {

// A marker with offsets in EMU.
std::string MarkerAt(const char* AName, int ACol, int AColOff, int ARow, int ARowOff) {
    // Offset and cell alternate in the order col, colOff, row, rowOff, which is the order the
    // schema asks for.
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) +
           "</xdr:col><xdr:colOff>" + std::to_string(AColOff) + "</xdr:colOff><xdr:row>" +
           std::to_string(ARow) + "</xdr:row><xdr:rowOff>" + std::to_string(ARowOff) +
           "</xdr:rowOff></xdr:" + AName + ">";
}

// A two-cell anchor placed as AEditAs ("" for none) from (C1, R1) to (C2, R2) with the row
// offsets given (columns at offset 0).
std::string Placed(const char* AEditAs, int C1, int R1, int R1Off, int C2, int R2, int R2Off,
                   const std::string& AObject) {
    // For an empty text the attribute is left out altogether and not written empty, so the anchor
    // takes the default. The first character is read directly, so AEditAs must not be null.
    std::string editAs = *AEditAs ? std::string(" editAs=\"") + AEditAs + "\"" : "";
    return "<xdr:twoCellAnchor" + editAs + ">" + MarkerAt("from", C1, 0, R1, R1Off) +
           MarkerAt("to", C2, 0, R2, R2Off) + AObject + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// This takes the anchor itself and not a wrapper, so it also works for groups, which have none.
// The order is that of Corners.
std::vector<int64_t> CornersOf(const xdr::TCT_TwoCellAnchor& A) {
    return {A.FFrom.FCol, A.FFrom.FColOff, A.FFrom.FRow, A.FFrom.FRowOff,
            A.FTo.FCol,   A.FTo.FColOff,   A.FTo.FRow,   A.FTo.FRowOff};
}

// The index counts the anchors of the tree, not the entries of one of the lists. The cast is not
// checked, so the anchor there has to be a two-cell one.
const xdr::TCT_TwoCellAnchor& TwoCellAt(const TXLSDrawing& ADrawing, int AIndex) {
    return *static_cast<const xdr::TCT_TwoCellAnchor*>(
        ADrawing.Xc12Drw()->FAnchors[AIndex].Object.get());
}

constexpr int kPx = 9525; // one pixel in EMU at 96 dots per inch

} // namespace

// Rows 20 pixels high, columns 64 wide; row 2 is 40 high where a case says so.
TEST(DrawingEdits, AnchorsFollowInsertedAndDeletedLines) {
    // The second number means different things: an insertion takes the first line and a count, a
    // deletion the first and last line. Rows 2, 3 deletes two rows, while the same numbers would
    // insert three.
    enum TEdit { InsRows, DelRows, InsCols, DelCols };
    // Every anchor starts in column 1 and ends in column 3. For rows put in at 3 with a count of
    // 2, one from row 1 to 5 grows to 7, as its end lies past the edge. One ending in row 3 at
    // offset 0 covers nothing of that row and stays.
    struct {
        const char* Name;
        const char* EditAs;
        // Deleting rows 2 to 3 removes an anchor from row 2 to row 4 at offset 0, as it covers
        // only those two. One starting inside rows 2 to 4 and ending at row 6 is cut: the start
        // goes to row 2 at offset 0 and the end to 6 - 3 = 3.
        int R1, R1Off, R2, R2Off;
        TEdit Edit;
        int First, Second; // at and count, or first and last
        // The tall row shows that sizes are kept in pixels. A oneCell anchor over rows 1 and 2 is
        // 20 + 40 = 60 high; with row 2 gone it needs three rows of 20 and ends at row 4. An
        // absolute one at row 4 lies 20 + 20 + 40 + 20 = 100 pixels down, which is row 5
        // afterwards.
        bool TallRow2;
        std::vector<int64_t> Expected; // empty: the anchor is gone
    } cases[] = {
        {"below the new rows moves",
         "",
         2,
         0,
         5,
         kPx,
         InsRows,
         1,
         2,
         false,
         {1, 0, 4, 0, 3, 0, 7, kPx}},
        {"across the new rows grows",
         "",
         1,
         0,
         5,
         kPx,
         InsRows,
         3,
         2,
         false,
         {1, 0, 1, 0, 3, 0, 7, kPx}},
        {"above the new rows stays",
         "",
         1,
         0,
         2,
         kPx,
         InsRows,
         5,
         1,
         false,
         {1, 0, 1, 0, 3, 0, 2, kPx}},
        {"ending on the edge stays",
         "",
         1,
         0,
         3,
         0,
         InsRows,
         3,
         1,
         false,
         {1, 0, 1, 0, 3, 0, 3, 0}},
        {"not sized keeps its size",
         "oneCell",
         1,
         0,
         3,
         10 * kPx,
         InsRows,
         2,
         2,
         false,
         {1, 0, 1, 0, 3, 0, 3, 10 * kPx}},
        {"absolute keeps its place",
         "absolute",
         3,
         0,
         4,
         0,
         InsRows,
         1,
         2,
         false,
         {1, 0, 3, 0, 3, 0, 4, 0}},
        {"below deleted rows moves up",
         "",
         1,
         0,
         6,
         kPx,
         DelRows,
         2,
         3,
         false,
         {1, 0, 1, 0, 3, 0, 4, kPx}},
        {"wholly deleted goes", "", 2, 0, 3, kPx, DelRows, 2, 3, false, {}},
        {"ending on the deleted edge goes", "", 2, 0, 4, 0, DelRows, 2, 3, false, {}},
        {"starting in deleted rows shrinks",
         "",
         3,
         kPx,
         6,
         0,
         DelRows,
         2,
         4,
         false,
         {1, 0, 2, 0, 3, 0, 3, 0}},
        {"not sized in deleted rows stays whole",
         "oneCell",
         2,
         kPx,
         3,
         kPx,
         DelRows,
         2,
         3,
         false,
         {1, 0, 2, 0, 3, 0, 3, 0}},
        {"across a deleted tall row shrinks",
         "",
         1,
         0,
         3,
         0,
         DelRows,
         2,
         2,
         true,
         {1, 0, 1, 0, 3, 0, 2, 0}},
        {"not sized across a deleted tall row",
         "oneCell",
         1,
         0,
         3,
         0,
         DelRows,
         2,
         2,
         true,
         {1, 0, 1, 0, 3, 0, 4, 0}},
        {"absolute below a deleted tall row",
         "absolute",
         4,
         0,
         5,
         0,
         DelRows,
         2,
         2,
         true,
         {1, 0, 5, 0, 3, 0, 6, 0}},
        {"columns inserted inside", "", 1, 0, 2, 0, InsCols, 2, 1, false, {1, 0, 1, 0, 4, 0, 2, 0}},
        {"columns deleted before", "", 1, 0, 2, 0, DelCols, 0, 0, false, {0, 0, 1, 0, 2, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        TTabulon5 book;
        TXLSWorksheet& s = *book.Items(0);
        // The height is set before the edit because the pixel size of an anchor is worked out from
        // the rows as they are then.
        if (c.TallRow2) s.Rows().Items(2).SetPixelHeight(40);
        TXLSDrawing& d = LoadDrawing(
            book, DrawingXml(Placed(c.EditAs, 1, c.R1, c.R1Off, 3, c.R2, c.R2Off, Picture(2))));
        ASSERT_EQ(d.Images().Count(), 1) << c.Name;
        switch (c.Edit) {
        case InsRows:
            s.InsertRows(c.First, c.Second);
            break;
        case DelRows:
            s.DeleteRows(c.First, c.Second);
            break;
        case InsCols:
            s.InsertColumns(c.First, c.Second);
            break;
        case DelCols:
            s.DeleteColumns(c.First, c.Second);
            break;
        }
        // Tree and list must both be empty, so no wrapper is left over a freed anchor. There are
        // no corners to compare then, and the case ends here.
        if (c.Expected.empty()) {
            EXPECT_EQ(d.Xc12Drw()->FAnchors.Count(), 0) << c.Name;
            EXPECT_EQ(d.Images().Count(), 0) << c.Name;
            continue;
        }
        ASSERT_EQ(d.Xc12Drw()->FAnchors.Count(), 1) << c.Name;
        EXPECT_EQ(CornersOf(TwoCellAt(d, 0)), c.Expected) << c.Name;
        EXPECT_EQ(d.Images().Count(), 1) << c.Name;
    }
}

// Absolutely placed corners keep their pixel place through inserted and deleted rows, over
// rows of several heights (hidden ones too), wherever they lie: before the edit, in deleted
// rows, on the edge of inserted ones, far below.
TEST(DrawingEdits, AbsoluteCornersKeepTheirPixelPlace) {
    // The edits are chosen by where they meet the corners: the first inserts at row 10, where the
    // third object starts at offset 0, the last deletes rows 140 to 154 and with them row 150,
    // where the second one starts.
    struct {
        const char* Name;
        bool Insert;
        int32_t First, Count;
    } edits[] = {{"insert", true, 10, 3},
                 {"insert one", true, 0, 1},
                 {"delete", false, 20, 6},
                 {"delete into a corner", false, 140, 15}};
    // (row, offset px) of each corner: From and To of three objects.
    const int corners[][4] = {{5, 3, 9, 0}, {150, 5, 190, 30}, {10, 0, 2900, 12}};
    for (const auto& e : edits) {
        TTabulon5 book;
        TXLSWorksheet& s = *book.Items(0);
        // Multiples of 7 are 40 pixels high, other multiples of 11 are hidden with 0, and the rest
        // keep their height; row 77 is both and gets 40. The uneven heights make a shift by a mere
        // number of rows give a wrong place.
        for (int32_t r = 0; r < 3000; ++r)
            if (r % 7 == 0 || r % 11 == 0) s.Rows().Items(r).SetPixelHeight(r % 7 == 0 ? 40 : 0);
        std::string xml;
        for (const auto& c : corners)
            xml += Placed("absolute", 1, c[0], c[1] * kPx, 3, c[2], c[3] * kPx, Picture(2));
        TXLSDrawing& d = LoadDrawing(book, DrawingXml(xml));
        // The place is the sum of the heights of all rows above plus the offset, in pixels. It is
        // worked out from the rows as they are at the time of the call, so the same function
        // serves before and after the edit.
        auto place = [&](int64_t ARow, int64_t AOffset) {
            int64_t y = AOffset / kPx;
            for (int32_t r = 0; r < ARow; ++r)
                y += d.RowPixels(r);
            return y;
        };
        // The places have to be taken now, as the edit changes the anchors themselves. Object i
        // has its start at 2 * i and its end at 2 * i + 1.
        std::vector<int64_t> before;
        for (int i = 0; i < 3; ++i) {
            const auto& a = TwoCellAt(d, i);
            before.push_back(place(a.FFrom.FRow, a.FFrom.FRowOff));
            before.push_back(place(a.FTo.FRow, a.FTo.FRowOff));
        }
        // The table holds a count for both kinds of edit, but DeleteRows wants the last row: 20
        // with 6 becomes rows 20 to 25.
        if (e.Insert)
            s.InsertRows(e.First, e.Count);
        else
            s.DeleteRows(e.First, e.First + e.Count - 1);
        for (int i = 0; i < 3; ++i) {
            const auto& a = TwoCellAt(d, i);
            EXPECT_EQ(place(a.FFrom.FRow, a.FFrom.FRowOff), before[2 * i]) << e.Name << " " << i;
            EXPECT_EQ(place(a.FTo.FRow, a.FTo.FRowOff), before[2 * i + 1]) << e.Name << " " << i;
        }
    }
}

// Groups, text boxes and one-cell anchors follow the lines too; absolute anchors stay.
TEST(DrawingEdits, EveryAnchorKindFollows) {
    TTabulon5 book;
    // A one-cell anchor has a start and a fixed size instead of an end corner, so only its start
    // can follow the rows.
    const std::string oneCell = "<xdr:oneCellAnchor>" + MarkerAt("from", 2, 0, 5, kPx) +
                                "<xdr:ext cx=\"100\" cy=\"100\"/>" + Shape(9) +
                                "<xdr:clientData/></xdr:oneCellAnchor>";
    const std::string absolute = "<xdr:absoluteAnchor><xdr:pos x=\"10\" y=\"10\"/><xdr:ext "
                                 "cx=\"100\" cy=\"100\"/>" +
                                 Shape(10) + "<xdr:clientData/></xdr:absoluteAnchor>";
    // The order given here is the order in the tree: group 0, text box 1, one-cell anchor 2,
    // absolute anchor 3. The casts below depend on it.
    TXLSDrawing& d =
        LoadDrawing(book, DrawingXml(TwoCell(1, 4, 2, 6, GroupAndConnector()) +
                                     TwoCell(1, 4, 2, 6, Shape(3, true)) + oneCell + absolute));
    // Rows put in at 0 push everything down by 3: row 4 becomes 7, 6 becomes 9 and 5 becomes 8,
    // with the offsets unchanged.
    book.Items(0)->InsertRows(0, 3);
    const auto& anchors = d.Xc12Drw()->FAnchors;
    ASSERT_EQ(anchors.Count(), 4);
    EXPECT_EQ(TwoCellAt(d, 0).FFrom.FRow, 7);
    EXPECT_EQ(TwoCellAt(d, 1).FTo.FRow, 9);
    ASSERT_EQ(d.TextBoxes().Count(), 1);
    // The wrapper reads the same anchor, so it shows the new row without being sorted again.
    EXPECT_EQ(d.TextBoxes()[0].Row1(), 7);
    const auto& one = *static_cast<const xdr::TCT_OneCellAnchor*>(anchors[2].Object.get());
    EXPECT_EQ(one.FFrom.FRow, 8);
    EXPECT_EQ(one.FFrom.FRowOff, kPx);
    const auto& abs = *static_cast<const xdr::TCT_AbsoluteAnchor*>(anchors[3].Object.get());
    EXPECT_EQ(abs.FPos->FY, 10);
}

namespace {

// The kinds are tried in turn, and what is none of the first three is taken for a graphic frame,
// that is a chart. An anchor with a connector must not be passed, as the last line would follow an
// empty pointer.
uint32_t IdOfShape(const xdr::TCT_TwoCellAnchor& A) {
    const xdr::TEG_ObjectChoices& o = A.FEG_ObjectChoices;
    if (o.Get_Sp()) return *o.Get_Sp()->FNvSpPr->FCNvPr->FId;
    if (o.Get_Pic()) return *o.Get_Pic()->FNvPicPr->FCNvPr->FId;
    if (o.Get_GrpSp()) return *o.Get_GrpSp()->FNvGrpSpPr->FCNvPr->FId;
    return *o.Get_GraphicFrame()->FNvGraphicFramePr->FCNvPr->FId;
}

} // namespace

// Copying cells copies the objects on them with ids of their own (the same picture of the
// workbook, a chart of its own); moving cells moves them; absolute ones stay.
TEST(DrawingEdits, CopyAndMoveCellsCarryTheirObjects) {
    TTabulon5 book;
    TXLSWorksheet& s = *book.Items(0);
    // The anchors stand in the tree as group 0, absolute shape 1, then picture 2 and chart 3 as
    // they are added below. Copies are put at the end, the group's first.
    TXLSDrawing& d = LoadDrawing(book, DrawingXml(TwoCell(1, 1, 2, 2, GroupAndConnector()) +
                                                  Placed("absolute", 0, 0, 0, 1, 1, 0, Shape(40))));
    TXLSDrawingImage& pic = Insert(book, 128, 40, 0, 0); // ends on the edge of C3
    for (int32_t r = 0; r < 4; ++r)
        s.SetAsFloat(0, r, r + 1);
    auto range = s.CreateRelativeCells();
    range->SetArea(0, 0, 0, 3);
    d.Charts().MakeBarChart(*range, 0, 0, false, false); // eight columns, fifteen rows
    ASSERT_EQ(d.Charts().Count(), 1);

    // The block goes 10 columns right and 20 rows down. The group from (1, 1) to (2, 2) therefore
    // gets a copy from (11, 21) to (12, 22).
    s.CopyCells(0, 0, 8, 15, 10, 20, XLS_COPY_DEFAULT);
    const auto& anchors = d.Xc12Drw()->FAnchors;
    ASSERT_EQ(anchors.Count(), 7); // group, picture and chart copied; the absolute shape not
    // Seven different ids in the set mean that no copy kept the id of its original.
    std::set<uint32_t> ids;
    for (int i = 0; i < anchors.Count(); ++i)
        ids.insert(IdOfShape(TwoCellAt(d, i)));
    EXPECT_EQ(ids.size(), 7u);
    const auto& group = TwoCellAt(d, 4);
    EXPECT_EQ(CornersOf(group), (std::vector<int64_t>{11, 0, 21, 0, 12, 0, 22, 0}));
    // Members of a copied group need new ids too, so the copy's shape may no longer bear 1300.
    const auto* member = static_cast<const dml::TCT_Shape*>(
        group.FEG_ObjectChoices.Get_GrpSp()->FMembers[0].Object.get());
    EXPECT_NE(*member->FNvSpPr->FCNvPr->FId, 1300u);
    ASSERT_EQ(d.Images().Count(), 2);
    EXPECT_EQ(d.Images()[1].Image(), pic.Image());
    EXPECT_EQ(d.Images()[1].Col1(), 10);
    EXPECT_EQ(d.Images()[1].Col2(), 12);
    ASSERT_EQ(d.Charts().Count(), 2);
    // The copied chart has a chart space of its own, so changing one leaves the other, while the
    // copied picture shares its image with the first.
    EXPECT_NE(d.Charts()[1].ChartSpace(), d.Charts()[0].ChartSpace());
    EXPECT_EQ(d.Charts()[1].Row1(), 20);

    // Saved: two chart parts, one picture part.
    int charts = 0, media = 0;
    for (const auto& [name, bytes] : PackageEntries(Saved(book))) {
        charts += name.rfind("xl/charts/chart", 0) == 0;
        media += name.rfind("xl/media/", 0) == 0;
    }
    EXPECT_EQ(charts, 2);
    EXPECT_EQ(media, 1);

    // Moving the copied block moves its three objects; the originals stay.
    s.MoveCells(10, 20, 18, 35, 10, 40, XLS_COPY_DEFAULT);
    EXPECT_EQ(TwoCellAt(d, 4).FFrom.FRow, 41);
    EXPECT_EQ(d.Images()[1].Row1(), 40);
    EXPECT_EQ(d.Charts()[1].Row1(), 40);
    EXPECT_EQ(d.Images()[0].Row1(), 0);
    // A move that would push an object off the sheet leaves it; the others go.
    s.MoveCells(10, 40, 18, 55, 10, XLS_MAXROW - 10, XLS_COPY_DEFAULT);
    EXPECT_EQ(d.Charts()[1].Row1(), 40);
    EXPECT_EQ(d.Images()[1].Row1(), XLS_MAXROW - 10);
    // Deleting cells with the drawing removes the objects wholly on them.
    s.DeleteCells(10, 40, 18, 55, XLS_DELETE_ALL);
    EXPECT_EQ(anchors.Count(), 6);
    EXPECT_EQ(d.Images().Count(), 2);
    EXPECT_EQ(d.Charts().Count(), 1);
}

// A picture's fill mode is written whether or not the drawing is saved with a package; the
// worksheet measures a picture through the picture's own anchor.
TEST(DrawingEdits, PictureKeepsItsStretchAndItsSize) {
    TTabulon5 book;
    TXLSDrawingImage& p = Insert(book, 100, 30, 1, 1);
    const std::string xml =
        dynamic_cast<xdr::TVRKDocXLSXDrawing&>(book.Items(0)->Xc12Sheet()->Drawing())
            .SaveToString();
    // The fill rectangle has to lie between the opening and closing stretch tags. If it is
    // missing, its position is npos, which is not below any other, and the check fails.
    const std::size_t stretch = xml.find("<a:stretch>"), rect = xml.find("<a:fillRect/>");
    EXPECT_TRUE(stretch != std::string::npos && rect > stretch && rect < xml.find("</a:stretch>"))
        << xml;
    int32_t w = 0, h = 0;
    // The size is measured from the corners over the cells between them, and has to come back as
    // the 100 by 30 pixels inserted.
    book.Items(0)->GetShapePixelSize(p.ShapeAnchor(), w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 30);
    auto editor = book.Items(0)->Drawing().EditImage(p);
    EXPECT_EQ(editor->PixelWidth(), 100);
}

// openpyxl reads the anchors of a saved workbook as the edits left them: a picture below
// inserted rows moved down, a chart across them grown, a copied picture beside its original.
TEST(DrawingEdits, SavedAnchorsJudgedByOpenpyxl) {
    TTabulon5 book;
    TXLSWorksheet& s = *book.Items(0);
    // The source folder comes from the environment; without it the test assumes it runs in a
    // folder directly below the source root.
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const std::string root = src ? src : "..";
    // 200 x 200 pixels: from (1,0,4,0) to (4,8 px,14,0).
    s.Drawing().InsertImage(root + "/tests/fixtures/render/markers.png", 1, 4);
    for (int32_t r = 0; r < 4; ++r)
        s.SetAsFloat(6, r, r + 1);
    auto range = s.CreateRelativeCells();
    range->SetArea(6, 0, 6, 3);
    s.Drawing().Charts().MakeBarChart(*range, 6, 2, false, false); // (6,2) to (13,16)
    // Two rows put in at 3 move the picture from rows 4 to 14 down to 6 to 16. The chart starts
    // above them in row 2 and ends below, so only its end moves, from 16 to 18.
    s.InsertRows(3, 2);
    // The block holds the picture but not the chart, which starts in column 6. Going 19 columns
    // right, the copy runs from column 20 to 23 with the same 8 pixels, 76200 EMU, in the last
    // one.
    s.CopyCells(1, 6, 4, 16, 20, 6, XLS_COPY_DEFAULT);
    const std::string file =
        (fs::temp_directory_path() / ("drawing-anchors-" + std::to_string(getpid()) + ".xlsx"))
            .string();
    book.SaveToFile(file);
    // Error output is joined to the normal output, so a failing script shows its message in the
    // comparison below.
    std::string cmd = "/usr/bin/python3 '" + root +
                      "/tests/spreadsheet/api/drawing_anchor_judge.py' '" + file + "' 2>&1";
    std::string got;
    // If the script cannot be started, got stays empty and the comparison fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            got += buf;
        pclose(p);
    }
    // The file is removed before the result is judged, so it is gone whether the test passes,
    // fails or is skipped.
    fs::remove(file);
    if (got.rfind("SKIP", 0) == 0) GTEST_SKIP() << got;
    // Each line gives column, offset, row, offset of the start and then of the end, in EMU and
    // counted from 0.
    EXPECT_EQ(got, "chart 6,0,2,0 13,0,18,0\n"
                   "image 1,0,6,0 4,76200,16,0\n"
                   "image 20,0,6,0 23,76200,16,0\n");
}

// A picture's click hyperlink names a hyperlink relationship of the drawing written, with the
// target it was read with (not a relationship the writer made for something else).
TEST(DrawingPackage, ObjectHyperlinksKeepTheirTargets) {
    ZV_REQUIRE_SHARED(path, CorpusFile("x-hyperlink41.xlsx"));
    TTabulon5 book;
    book.LoadFromFile(path.string());
    for (int round = 0; round < 2; ++round) { // a second write relates the same way
        const auto parts = PackageEntries(Saved(book));
        const std::string& xml = parts.at("xl/drawings/drawing1.xml");
        const std::string& rels = parts.at("xl/drawings/_rels/drawing1.xml.rels");
        const std::size_t link = xml.find("hlinkClick");
        ASSERT_NE(link, std::string::npos);
        // The search starts at the hyperlink element, so an id used earlier in the drawing is
        // passed over. The 6 steps over the text r:id=" to the id itself.
        const std::size_t id = xml.find("r:id=\"", link) + 6;
        const std::string rid = xml.substr(id, xml.find('"', id) - id);
        // The closing quote is part of the search, so rId1 does not match rId10.
        const std::size_t rel = rels.find("Id=\"" + rid + "\"");
        ASSERT_NE(rel, std::string::npos) << rid << "\n" << rels;
        // Cuts out the one relationship element around the id, from the last < before it to the />
        // after it, so the checks below cannot be met by a neighbouring entry.
        const std::string entry =
            rels.substr(rels.rfind('<', rel), rels.find("/>", rel) - rels.rfind('<', rel));
        EXPECT_NE(entry.find("/hyperlink\""), std::string::npos) << entry;
        EXPECT_NE(entry.find("https://github.com/jmcnamara%3cfoo%3e"), std::string::npos) << entry;
        EXPECT_NE(entry.find("External"), std::string::npos) << entry;
    }
}

// A drawing whose only anchors are kept inside markup-compatibility content (form controls)
// is written back with them.
TEST(DrawingPackage, DrawingOfKeptContentAloneIsWritten) {
    TTabulon5 book;
    // The mc and a14 prefixes are declared in the fragment itself, since the root made by
    // DrawingXml does not know them. The anchor lies inside the Choice, so the drawing has none
    // directly below its root.
    LoadDrawing(
        book, DrawingXml("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/"
                         "markup-compatibility/2006\"><mc:Choice xmlns:a14=\"http://"
                         "schemas.microsoft.com/office/drawing/2010/main\" Requires=\"a14\">" +
                         TwoCell(1, 1, 2, 2, Shape(1025)) + "</mc:Choice></mc:AlternateContent>"));
    const auto parts = PackageEntries(Saved(book));
    // The part is asked for first, because at() on the next line would throw if it had not been
    // written.
    ASSERT_EQ(parts.count("xl/drawings/drawing1.xml"), 1u);
    EXPECT_NE(parts.at("xl/drawings/drawing1.xml").find("AlternateContent"), std::string::npos);
}
