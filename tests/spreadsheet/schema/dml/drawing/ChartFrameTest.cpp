// Chart frames through a package: a drawing with two charts that have user shapes, a picture
// and a chart reference that names no part, read and written again as new parts.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "tests/common/PackageEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Builds small spreadsheet packages in memory from XML strings, reads the drawing of their one
// sheet, writes it into a second package and compares the entries that come out. The string
// helpers make single parts whose relationship ids are fixed in the text, so the relationship
// lists made beside them must use the same ids. Reading goes from workbook to sheet to drawing,
// and the graphic manager must hold the package before the drawing is loaded. For writing, the
// same manager is pointed at the new package and prepared before the drawing is saved. The tests
// check sharing of one chart part, error reports from nested parts, and a full round trip.
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash so that a last segment such as "chart" can be appended to give a relationship
// type; kRel, without the slash, is the namespace bound to the r prefix.
const std::string kRType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Maps an id to its type and target, in that order. The map makes ids unique and writes them
// sorted as text, so "rId10" comes before "rId2". Nothing is escaped: values must already be valid
// inside an XML attribute.
std::string Rels(const std::map<std::string, std::pair<std::string, std::string>>& ARels) {
    std::string x = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                    "openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, rel] : ARels)
        x += "<Relationship Id=\"" + id + "\" Type=\"" + rel.first + "\" Target=\"" + rel.second +
             "\"/>";
    return x + "</Relationships>";
}

// The chart names its user shapes as rId1 and, with AExternal, its embedded workbook as rId4, so
// the relationships of the part must define those ids. AExtra becomes the last child of the root
// element, after the user shapes reference.
std::string Chart(const char* ATitle, bool AExternal, const char* AExtra = "") {
    return std::string("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/"
                       "2006/chart\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
                       "main\" xmlns:r=\"") +
           kRel + "\"><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + ATitle +
           "</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:layout/></c:plotArea>"
           "</c:chart>" +
           (AExternal ? "<c:externalData r:id=\"rId4\"/>" : "") + "<c:userShapes r:id=\"rId1\"/>" +
           AExtra + "</c:chartSpace>";
}

// AAttr is put straight after the name attribute, inside the start tag, so it must begin with a
// space, as in " odd=\"1\"". AText is the only text in the part and serves to tell one chart's
// shapes from another's.
std::string UserShapes(const char* AText, const char* AAttr = "") {
    return std::string("<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/"
                       "2006/chart\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
                       "main\"><cdr:relSizeAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/"
                       "drawingml/2006/chartDrawing\"><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.1"
                       "</cdr:y></cdr:from><cdr:to><cdr:x>0.5</cdr:x><cdr:y>0.3</cdr:y></cdr:to>"
                       "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" "
                       "name=\"Box\"") +
           AAttr +
           "/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr/>"
           "<cdr:txBody><a:bodyPr/><a:p><a:r><a:t>" +
           AText + "</a:t></a:r></a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor></c:userShapes>";
}

// AId is both the shape id and the position: frame 2 covers rows 20 to 28 and frame 3 rows 30 to
// 38, so frames do not overlap. ARId is written unchecked and may name a relationship that does
// not exist.
std::string Frame(int AId, const char* ARId) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(AId * 10) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>5</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(AId * 10 + 8) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=\"\">"
           "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"" +
           std::to_string(AId) +
           "\" name=\"Chart\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic>"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
           ARId +
           "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
           "</xdr:twoCellAnchor>";
}

// The eight bytes of the PNG signature, then plain text. It cannot be decoded as a picture; the
// round trip compares it byte for byte.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
// Not a real workbook: the test only asks that these bytes come out unchanged.
const std::string kEmbedded = "PK embedded workbook bytes";

// ABad: the second chart holds an element and its user shapes an attribute that no reader
// knows.
std::string Package(bool ABad = false) {
    TZipWriter z;
    // Only the workbook has a content type of its own. Drawings and charts fall under the general
    // xml default, so it is their relationship types that tell what they are.
    z.Add("[Content_Types].xml",
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
          "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
          "ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
          "<Default Extension=\"xlsx\" ContentType=\"application/vnd.openxmlformats-"
          "officedocument.spreadsheetml.sheet\"/><Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet."
          "main+xml\"/></Types>");
    z.Add("_rels/.rels", Rels({{"rId1", {kRType + "officeDocument", "xl/workbook.xml"}}}));
    z.Add("xl/workbook.xml", "<workbook/>");
    z.Add("xl/_rels/workbook.xml.rels",
          Rels({{"rId1", {kRType + "worksheet", "worksheets/sheet1.xml"}}}));
    z.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
    // Relationships lie in a _rels folder beside their part, and targets are relative to the
    // folder of that part, hence the "../" from worksheets to drawings.
    z.Add("xl/worksheets/_rels/sheet1.xml.rels",
          Rels({{"rId1", {kRType + "drawing", "../drawings/drawing1.xml"}}}));
    // The tests pick anchors by this order: index 0 is the chart of rId1, 1 the unresolved rId9, 2
    // the chart of rId2 and 3 the picture.
    z.Add("xl/drawings/drawing1.xml",
          std::string("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                      "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/"
                      "drawingml/2006/main\" xmlns:r=\"") +
              kRel + "\">" + Frame(2, "rId1") + Frame(3, "rId9") + Frame(4, "rId2") +
              "<xdr:oneCellAnchor><xdr:from><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff>"
              "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"9\" "
              "cy=\"9\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"5\" name=\"Picture\"/>"
              "<xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId3\"/>"
              "</xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>"
              "</xdr:wsDr>");
    // rId9 is left out on purpose: the second frame refers to it and must find nothing.
    z.Add("xl/drawings/_rels/drawing1.xml.rels",
          Rels({{"rId1", {kRType + "chart", "../charts/chart1.xml"}},
                {"rId2", {kRType + "chart", "../charts/chart2.xml"}},
                {"rId3", {kRType + "image", "../media/image1.png"}}}));
    z.Add("xl/charts/chart1.xml", Chart("First", true));
    // The chart's XML names only rId1 and rId4. Its style and colours are not mentioned there, so
    // they can be found only by the type of their relationships.
    z.Add("xl/charts/_rels/chart1.xml.rels",
          Rels({{"rId1", {kRType + "chartUserShapes", "../drawings/drawing2.xml"}},
                {"rId2", {opc::kChartStyle, "style1.xml"}},
                {"rId3", {opc::kChartColorStyle, "colors1.xml"}},
                {"rId4", {kRType + "package", "../embeddings/Book1.xlsx"}}}));
    z.Add("xl/charts/style1.xml", "<cs:chartStyle xmlns:cs=\"urn:style\" id=\"201\"/>");
    z.Add("xl/charts/colors1.xml", "<cs:colorStyle xmlns:cs=\"urn:style\" meth=\"cycle\"/>");
    z.Add("xl/embeddings/Book1.xlsx", kEmbedded);
    // Has no embedded workbook, style or colours, so anything of the first chart that leaks into
    // the second on writing shows up.
    z.Add("xl/charts/chart2.xml", Chart("Second", false, ABad ? "<c:bogus/>" : ""));
    z.Add("xl/charts/_rels/chart2.xml.rels",
          Rels({{"rId1", {kRType + "chartUserShapes", "../drawings/drawing3.xml"}}}));
    z.Add("xl/drawings/drawing2.xml", UserShapes("shape of the first"));
    z.Add("xl/drawings/drawing3.xml", UserShapes("shape of the second", ABad ? " odd=\"1\"" : ""));
    z.Add("xl/media/image1.png", kPng);
    return z.Finish();
}

using zvtest::PackageEntries;

// Reads the package's drawing; the reports of its reader (and of the parts it leads to) in
// AReports.
struct ReadDrawing {
    // The calls depend on each other: each one opens a part reached from the one before. If
    // AReports is given, it is kept by pointer in the error handler and must outlive this object.
    explicit ReadDrawing(const std::string& ABytes, std::vector<std::string>* AReports = nullptr)
        : in(ABytes), manager(nullptr), doc(&manager) {
        opc.OpenRead(in);
        opc.ReadWorkbook();
        opc.OpenAndReadSheet("rId1");
        opc.OpenAndReadDrawing(opc.FindDrawingId(opc.CurrSheet()));
        // Must come before LoadPart, because the charts and pictures of the drawing are fetched
        // from the manager's package while it loads.
        manager.SetXLSOPC(&opc);
        // Set before loading, since the reports arrive during LoadPart and earlier ones would be
        // lost.
        if (AReports)
            doc.Errors().SetErrorEvent(
                [AReports](TVrkPErrors* E) { AReports->push_back(E->LastErrorText()); });
        doc.LoadPart(opc.CurrDrawing(), false);
    }
    // The order of these members matters: doc holds the address of manager, and manager is given
    // that of opc. Declared last, doc is destroyed first, while what it points to still exists.
    rtl::TMemoryStream in;
    TOPC_XLSX opc;
    xls::TXc12GraphicManager manager;
    xdr::TVRKDocXLSXDrawing doc;
};

// 1,000 frames of one chart part, all by one relationship (its id given in two letter cases) or
// each by a relationship of its own: the part is read once and shared, and written once with
// every frame naming it, the package's look-ups hashed (a bounded number of steps per frame).
TEST(ChartFrame, AChartOfManyFramesIsReadAndWrittenOnce) {
    constexpr int kFrames = 1000;
    for (const bool ownRels : {false, true}) {
        SCOPED_TRACE(ownRels ? "a relationship per frame" : "one relationship");
        TZipWriter z;
        z.Add("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
              "2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
              "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/></Types>");
        z.Add("_rels/.rels", Rels({{"rId1", {kRType + "officeDocument", "xl/workbook.xml"}}}));
        z.Add("xl/workbook.xml", "<workbook/>");
        z.Add("xl/_rels/workbook.xml.rels",
              Rels({{"rId1", {kRType + "worksheet", "worksheets/sheet1.xml"}}}));
        z.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
        z.Add("xl/worksheets/_rels/sheet1.xml.rels",
              Rels({{"rId1", {kRType + "drawing", "../drawings/drawing1.xml"}}}));
        std::string frames;
        std::map<std::string, std::pair<std::string, std::string>> rels;
        for (int i = 0; i < kFrames; ++i) {
            // With own relationships the ids run from rId1 to rId1000. Otherwise even frames say
            // RID1 and odd ones rId1, while the relationship list holds only rId1, so the look-up
            // has to ignore letter case.
            const std::string id = ownRels ? "rId" + std::to_string(i + 1)
                                   : i % 2 ? "rId1"
                                           : "RID1";
            frames += Frame(i + 2, id.c_str());
            // In the shared case the same key is set again for each frame and leaves one
            // relationship; otherwise there are 1,000 relationships that all lead to the same
            // chart part.
            rels[ownRels ? id : "rId1"] = {kRType + "chart", "../charts/chart1.xml"};
        }
        z.Add("xl/drawings/drawing1.xml",
              std::string("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/"
                          "2006/spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/"
                          "drawingml/2006/main\" xmlns:r=\"") +
                  kRel + "\">" + frames + "</xdr:wsDr>");
        z.Add("xl/drawings/_rels/drawing1.xml.rels", Rels(rels));
        z.Add("xl/charts/chart1.xml", Chart("Shared", false));
        z.Add("xl/charts/_rels/chart1.xml.rels",
              Rels({{"rId1", {kRType + "chartUserShapes", "../drawings/drawing2.xml"}}}));
        z.Add("xl/drawings/drawing2.xml", UserShapes("shape of the shared"));
        ReadDrawing r(z.Finish());
        const TVrkMixedList& anchors = r.doc.GetWsDr().FAnchors;
        ASSERT_EQ(anchors.Count(), kFrames);
        // The cast holds because Frame writes nothing but two-cell anchors. The raw pointer is
        // returned so that the chart objects can be compared by identity, not by content.
        auto chartOf = [&](int AIndex) {
            auto* a = static_cast<xdr::TCT_TwoCellAnchor*>(anchors[AIndex].Object.get());
            return a->FEG_ObjectChoices.Get_GraphicFrame()
                ->FA_Graphic->FA_GraphicData->FChart.get();
        };
        // Without this check the loop below would also pass if no chart had been read at all, as
        // all pointers would be equally null.
        ASSERT_NE(chartOf(0), nullptr);
        for (int i = 1; i < kFrames; ++i)
            ASSERT_EQ(chartOf(i), chartOf(0)) << i;

        // The counter is static and keeps running across packages, so only a difference means
        // something. Taken here, after reading, it measures the writing alone.
        const std::uint64_t steps = TOPCItem::LookupSteps();
        rtl::TMemoryStream out;
        TOPC_XLSX w;
        w.OpenWrite(out);
        w.CreateWorkbook(false);
        TOPCItem* drawing = w.CreateDrawing(w.CreateSheet(1), 1);
        // The manager moves from the package that was read to the one being written. This and
        // BeforeWrite must precede SaveToStream, so that the ids in the drawing's XML belong to
        // the new package.
        r.manager.SetXLSOPC(&w);
        r.manager.BeforeWrite();
        rtl::TMemoryStream part;
        r.doc.SaveToStream(part, false);
        w.ItemWrite(drawing, part);
        w.ItemClose(drawing);
        w.Close();
        // Allows 10,000 steps for 1,000 frames. Scanning a list of 1,000 relationships for every
        // frame would take some 500,000 and fail.
        EXPECT_LT(TOPCItem::LookupSteps() - steps, 10u * kFrames);
        std::map<std::string, std::string> e = PackageEntries(out.DataString());
        int charts = 0;
        // Finding the prefix at position 0 means the name starts with it, and the comparison adds
        // 0 or 1. Relationship entries lie under xl/charts/_rels/ and are not counted.
        for (const auto& [name, body] : e)
            charts += name.rfind("xl/charts/chart", 0) == 0;
        EXPECT_EQ(charts, 1);
        const std::string& d = e["xl/drawings/drawing1.xml"];
        std::size_t named = 0;
        // The closing quote in the search text keeps rId10 or rId100 from matching. Even when read
        // with 1,000 relationships, every frame must now use the first one.
        for (std::size_t at = d.find("r:id=\"rId1\""); at != std::string::npos;
             at = d.find("r:id=\"rId1\"", at + 1))
            ++named;
        EXPECT_EQ(named, static_cast<std::size_t>(kFrames));
    }
}

// What the readers of a chart part and of its user shapes report reaches the drawing's error
// sink, naming the part; the chart is read all the same.
TEST(ChartFrame, ReportsOfTheChartPartsReachTheDrawing) {
    std::vector<std::string> reports;
    ReadDrawing r(Package(true), &reports);
    // Exactly two: the unresolved rId9 is in this package too, but it goes to the document's
    // warnings and not to this sink. The check stops the test before the indexing below could run
    // past the end.
    ASSERT_EQ(reports.size(), 2u);
    // The chart part reports before the user shapes it leads to, and each text must begin with the
    // name of its part.
    EXPECT_EQ(reports[0].rfind("xl/charts/chart2.xml: ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("Unknown Element"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("bogus"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[1].rfind("xl/drawings/drawing3.xml: ", 0), 0u) << reports[1];
    EXPECT_NE(reports[1].find("odd"), std::string::npos) << reports[1];
    // Index 2, because the frame with the unresolved reference keeps its place at index 1.
    auto* second = static_cast<xdr::TCT_TwoCellAnchor*>(r.doc.GetWsDr().FAnchors[2].Object.get());
    EXPECT_TRUE(second->FEG_ObjectChoices.IsChart());
}

TEST(ChartFrame, ChartsWithTheirPartsReadAndWrittenAsNewParts) {
    rtl::TMemoryStream in;
    std::string bytes = Package();
    in.Write(bytes.data(), bytes.size());
    // Writing left the position at the end of the stream; reading has to start at the beginning.
    in.SetPosition(0);
    TOPC_XLSX opc;
    opc.OpenRead(in);
    opc.ReadWorkbook();
    opc.OpenAndReadSheet("rId1");
    opc.OpenAndReadDrawing(opc.FindDrawingId(opc.CurrSheet()));
    xls::TXc12GraphicManager manager(nullptr);
    manager.SetXLSOPC(&opc);
    xdr::TVRKDocXLSXDrawing doc(&manager);
    doc.LoadPart(opc.CurrDrawing(), false);

    // The reference that names no part is one warning; the other anchors are read.
    ASSERT_EQ(doc.Warnings().size(), 1u) << doc.Warnings().front();
    EXPECT_NE(doc.Warnings().front().find("rId9"), std::string::npos);
    const TVrkMixedList& anchors = doc.GetWsDr().FAnchors;
    ASSERT_EQ(anchors.Count(), 4);
    auto* first = static_cast<xdr::TCT_TwoCellAnchor*>(anchors[0].Object.get());
    auto* missing = static_cast<xdr::TCT_TwoCellAnchor*>(anchors[1].Object.get());
    auto* second = static_cast<xdr::TCT_TwoCellAnchor*>(anchors[2].Object.get());
    EXPECT_TRUE(first->FEG_ObjectChoices.IsChart());
    // The anchor stays in the list although its chart was not found, so the later anchors keep
    // their indexes and the frame can be written back.
    EXPECT_FALSE(missing->FEG_ObjectChoices.IsChart());
    EXPECT_TRUE(second->FEG_ObjectChoices.IsChart());
    auto* pic = static_cast<xdr::TCT_OneCellAnchor*>(anchors[3].Object.get());
    ASSERT_NE(pic->FEG_ObjectChoices.Get_Pic(), nullptr);
    ASSERT_NE(pic->FEG_ObjectChoices.Get_Pic()->GetImage(), nullptr);
    auto* data = first->FEG_ObjectChoices.Get_GraphicFrame()->FA_Graphic->FA_GraphicData.get();
    // User shapes are reached from the graphic data, style and colours from the chart itself.
    ASSERT_NE(data->UserShapes(), nullptr);
    EXPECT_NE(data->FChart->Style(), nullptr);
    EXPECT_NE(data->FChart->Colors(), nullptr);

    // Written into a new package: new chart parts, each with its own user-shapes part.
    rtl::TMemoryStream out;
    TOPC_XLSX w;
    w.OpenWrite(out);
    w.CreateWorkbook(false);
    TOPCItem* sheet = w.CreateSheet(1);
    TOPCItem* drawing = w.CreateDrawing(sheet, 1);
    manager.SetXLSOPC(&w);
    manager.BeforeWrite();
    rtl::TMemoryStream part;
    // The XML is first made in a stream of its own and then handed to the drawing item, which is
    // closed before the package is.
    doc.SaveToStream(part, false);
    w.ItemWrite(drawing, part);
    w.ItemClose(drawing);
    w.Close();
    std::map<std::string, std::string> e = PackageEntries(out.DataString());

    ASSERT_TRUE(e.count("xl/drawings/drawing1.xml"));
    const std::string& d = e["xl/drawings/drawing1.xml"];
    EXPECT_NE(d.find("r:id=\"rId9\""), std::string::npos) << "the unresolved reference as read";
    // The charts in the order of their frames, by the targets the drawing relates.
    const std::string& rels = e["xl/drawings/_rels/drawing1.xml.rels"];
    std::vector<std::string> charts;
    // Skips the ten characters of "../charts/" and takes the rest up to the closing quote: for
    // "../charts/chart1.xml" the quote is 20 characters on, leaving the ten of "chart1.xml".
    for (std::size_t at = rels.find("../charts/"); at != std::string::npos;
         at = rels.find("../charts/", at + 1))
        charts.push_back(rels.substr(at + 10, rels.find('"', at) - at - 10));
    ASSERT_EQ(charts.size(), 2u) << rels;
    EXPECT_NE(charts[0], charts[1]);
    int shapes = 0;
    // drawing1.xml matches the name prefix as well, but the sheet's drawing holds no userShapes
    // element, so only the charts' own drawing parts count.
    for (const auto& [name, body] : e)
        if (name.rfind("xl/drawings/drawing", 0) == 0 &&
            body.find("userShapes") != std::string::npos) {
            ++shapes;
            EXPECT_NE(name, "xl/drawings/drawing1.xml");
        }
    EXPECT_EQ(shapes, 2);
    std::string shapes1 = e["xl/charts/_rels/" + charts[0] + ".rels"];
    std::string shapes2 = e["xl/charts/_rels/" + charts[1] + ".rels"];
    EXPECT_NE(shapes1.find("chartStyle"), std::string::npos) << shapes1;
    EXPECT_NE(shapes1.find("chartColorStyle"), std::string::npos) << shapes1;
    // The id itself must survive, since the chart's external data element refers to the workbook
    // as rId4.
    EXPECT_NE(shapes1.find("Id=\"rId4\""), std::string::npos) << shapes1;
    // "chartColorStyle" does not contain "chartStyle", so the searches for the two names do not
    // answer for each other.
    EXPECT_EQ(shapes2.find("chartStyle"), std::string::npos) << shapes2;
    EXPECT_EQ(e["xl/embeddings/Book1.xlsx"], kEmbedded);
    bool picture = false;
    // The new name of the picture is left open; one media entry with the same bytes is enough.
    for (const auto& [name, body] : e)
        if (name.rfind("xl/media/", 0) == 0) picture = picture || body == kPng;
    EXPECT_TRUE(picture);
    // Each chart's user shapes hold their own shapes.
    for (const auto& [chart, text] :
         {std::pair<std::string, std::string>{charts[0], "shape of the first"},
          {charts[1], "shape of the second"}}) {
        // New part numbers are not assumed: the relationship of each chart is followed to its
        // shapes, which would reveal two charts whose shapes were swapped.
        const std::string& r = e["xl/charts/_rels/" + chart + ".rels"];
        std::size_t at = r.find("../drawings/drawing");
        ASSERT_NE(at, std::string::npos) << r;
        // Turns the relative target into an entry name by dropping the twelve characters of
        // "../drawings/": "../drawings/drawing2.xml" becomes "xl/drawings/drawing2.xml".
        std::string target = "xl/drawings/" + r.substr(at + 12, r.find('"', at) - at - 12);
        EXPECT_NE(e[target].find(text), std::string::npos) << target;
    }
}

} // namespace
