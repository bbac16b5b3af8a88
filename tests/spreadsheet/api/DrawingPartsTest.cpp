// The relationships of a sheet's drawing part that the drawing's XML cites by id and no object
// of the model makes anew: diagram parts and hyperlinks of text runs, read and written back;
// hyperlinks with the target modes they were read with.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/model/Xc12ConditionalFormatting5.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

using namespace xls;
namespace fs = std::filesystem;

namespace {

using TParts = std::map<std::string, std::string>;

// A package of the conformance set, as ZV_REQUIRE_SHARED takes it.
std::string CorpusFile(const char* AName) {
    return std::string("conformance/xlsx-read/files/") + AName;
}

// The bytes of a file.
std::string Bytes(const fs::path& APath) {
    std::ifstream f(APath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TParts Entries(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    TParts r;
    for (int i = 0; i < zip.Count(); ++i)
        r[zip.Name(i)] = zip.Read(i);
    return r;
}

std::string Pack(const TParts& AParts) {
    TZipWriter zip;
    for (const auto& [name, data] : AParts)
        zip.Add(name, data);
    return zip.Finish();
}

// Reads APackage, hands the workbook to AEdit, and writes it back twice (the second write
// relates the same way); the entries of the last write, every entry name once.
TParts WrittenTwice(const std::string& APackage,
                    const std::function<void(TTabulon5&)>& AEdit = nullptr) {
    TTabulon5 book;
    rtl::TMemoryStream in(APackage);
    book.LoadFromStream(in);
    if (AEdit) AEdit(book);
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
        rtl::TMemoryStream out;
        book.SaveToStream(out);
        bytes = out.DataString();
    }
    TZipReader zip;
    zip.Open(std::string(bytes));
    std::set<std::string> names;
    for (int i = 0; i < zip.Count(); ++i)
        EXPECT_TRUE(names.insert(zip.Name(i)).second) << "entry twice: " << zip.Name(i);
    return Entries(bytes);
}

struct TRel {
    std::string Type, Target; // the type's last segment; the target as written
    bool External = false;
};

// The relationships of a part: id -> relationship.
std::map<std::string, TRel> Rels(const TParts& AParts, const std::string& APart) {
    const std::size_t slash = APart.rfind('/');
    const std::string name = APart.substr(0, slash) + "/_rels/" + APart.substr(slash + 1) + ".rels";
    std::map<std::string, TRel> r;
    auto it = AParts.find(name);
    if (it == AParts.end()) return r;
    static const std::regex rel("<Relationship ([^>]*)/>");
    auto attr = [](const std::string& AText, const char* AName) {
        std::smatch m;
        return std::regex_search(AText, m, std::regex(std::string(" ?") + AName + "=\"([^\"]*)\""))
                   ? m[1].str()
                   : std::string();
    };
    for (std::sregex_iterator m(it->second.begin(), it->second.end(), rel), end; m != end; ++m) {
        const std::string a = " " + (*m)[1].str();
        const std::string type = attr(a, "Type");
        r[attr(a, "Id")] = {type.substr(type.rfind('/') + 1), attr(a, "Target"),
                            attr(a, "TargetMode") == "External"};
    }
    return r;
}

// The part a relative target of a part in xl/drawings/ or xl/diagrams/ names.
std::string Resolved(const std::string& ATarget) {
    return ATarget.rfind("../", 0) == 0 ? "xl/" + ATarget.substr(3) : ATarget;
}

// The value of attribute AName in the first element of AXml that holds it.
std::string Attribute(const std::string& AXml, const std::string& AName) {
    std::smatch m;
    return std::regex_search(AXml, m, std::regex(AName + "=\"([^\"]*)\"")) ? m[1].str() : "";
}

} // namespace

// A diagram's data, layout, quick-style, colour and drawing parts are written again with the
// drawing under the ids its graphic frame and the diagram data cite, byte for byte; a picture
// below a diagram part does not collide with the sheet's own pictures.
TEST(DrawingPackage, DiagramPartsKeepTheirRelationships) {
    ZV_REQUIRE_SHARED(path, CorpusFile("c-TryToLoad__AllShapes.xlsx"));
    ZV_REQUIRE_SHARED(pictured, CorpusFile("x-hyperlink41.xlsx"));
    const std::string package = Bytes(path);
    const TParts in = Entries(package);
    // The same package with a sheet picture (image2.png) and a picture below the diagram data
    // (image1.png): the writer numbers the sheet's pictures from 1.
    const std::string sheetPicture = Entries(Bytes(pictured)).at("xl/media/image1.png");
    TParts withPictures = in;
    std::string& types = withPictures["[Content_Types].xml"];
    types.insert(types.find("<Default "), "<Default Extension=\"png\" ContentType=\"image/png\"/>");
    withPictures["xl/media/image2.png"] = sheetPicture;
    withPictures["xl/media/image1.png"] = sheetPicture + "diagram's own";
    withPictures["xl/diagrams/_rels/data1.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"../media/image1.png\"/></Relationships>";
    std::string& rels = withPictures["xl/drawings/_rels/drawing1.xml.rels"];
    rels.insert(rels.rfind("</Relationships>"),
                "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/image\" Target=\"../media/image2.png\"/>");
    std::string& drawing = withPictures["xl/drawings/drawing1.xml"];
    drawing.insert(
        drawing.rfind("</xdr:wsDr>"),
        "<xdr:oneCellAnchor><xdr:from><xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
        "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"952500\" cy=\"285750\"/>"
        "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"90\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
        "<xdr:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\" r:embed=\"rId9\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
        "<xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>"
        "<xdr:clientData/></xdr:oneCellAnchor>");

    for (const bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with pictures" : "as in the corpus");
        const TParts source = pictures ? withPictures : in;
        const TParts out = WrittenTwice(pictures ? Pack(withPictures) : package);
        const std::string& xml = out.at("xl/drawings/drawing1.xml");
        const auto drawingRels = Rels(out, "xl/drawings/drawing1.xml");
        // The graphic frame's ids, and the data part's id of the laid-out drawing.
        const std::pair<const char*, const char*> cited[] = {{"r:dm", "diagramData"},
                                                             {"r:lo", "diagramLayout"},
                                                             {"r:qs", "diagramQuickStyle"},
                                                             {"r:cs", "diagramColors"}};
        for (const auto& [attr, type] : cited) {
            auto rel = drawingRels.find(Attribute(xml, attr));
            ASSERT_NE(rel, drawingRels.end()) << attr;
            EXPECT_EQ(rel->second.Type, type);
            const std::string part = Resolved(rel->second.Target);
            ASSERT_EQ(out.count(part), 1u) << part;
            EXPECT_EQ(out.at(part), source.at(part)) << part;
        }
        const std::string data = Resolved(drawingRels.at(Attribute(xml, "r:dm")).Target);
        auto laidOut = drawingRels.find(Attribute(out.at(data), "relId"));
        ASSERT_NE(laidOut, drawingRels.end());
        EXPECT_EQ(laidOut->second.Type, "diagramDrawing");
        EXPECT_EQ(out.at(Resolved(laidOut->second.Target)), source.at("xl/diagrams/drawing1.xml"));
        // Related from the drawing only, not from the package's root.
        for (const auto& [id, rel] : Rels(out, "_rels/.rels"))
            EXPECT_EQ(rel.Target.find("diagram"), std::string::npos) << rel.Target;
        EXPECT_NE(out.at("[Content_Types].xml").find("drawingml.diagramData+xml"),
                  std::string::npos);
        if (!pictures) continue;
        // The sheet's picture and the diagram's are both there, each with its own bytes.
        auto embed = drawingRels.find(Attribute(xml, "r:embed"));
        ASSERT_NE(embed, drawingRels.end());
        EXPECT_EQ(out.at(Resolved(embed->second.Target)), sheetPicture);
        const auto dataRels = Rels(out, data);
        ASSERT_EQ(dataRels.count("rId1"), 1u);
        EXPECT_EQ(out.at(Resolved(dataRels.at("rId1").Target)), sheetPicture + "diagram's own");
    }
}

// A hyperlink on a text run of a shape names a hyperlink relationship of the drawing written,
// with the target it was read with, as the picture's click link beside it does.
TEST(DrawingPackage, TextRunHyperlinksKeepTheirTargets) {
    ZV_REQUIRE_SHARED(path, CorpusFile("x-hyperlink41.xlsx"));
    TParts parts = Entries(Bytes(path));
    std::string& rels = parts["xl/drawings/_rels/drawing1.xml.rels"];
    rels.insert(rels.rfind("</Relationships>"),
                "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/run\" "
                "TargetMode=\"External\"/>");
    std::string& drawing = parts["xl/drawings/drawing1.xml"];
    drawing.insert(
        drawing.rfind("</xdr:wsDr>"),
        "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
        "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0"
        "</xdr:colOff><xdr:row>3</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp macro=\"\" "
        "textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"20\" name=\"T\"/><xdr:cNvSpPr txBox=\"1\"/>"
        "</xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
        "<xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"><a:hlinkClick "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "r:id=\"rId7\"/></a:rPr><a:t>run</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/>"
        "</xdr:twoCellAnchor>");
    const TParts out = WrittenTwice(Pack(parts));
    const std::string& xml = out.at("xl/drawings/drawing1.xml");
    const auto written = Rels(out, "xl/drawings/drawing1.xml");
    std::map<std::string, std::string> targets; // the text before each link -> its target
    static const std::regex link(
        "(<a:rPr|<xdr:cNvPr)[^>]*>\\s*<a:hlinkClick[^>]*r:id=\"([^\"]*)\"");
    for (std::sregex_iterator m(xml.begin(), xml.end(), link), end; m != end; ++m) {
        auto rel = written.find((*m)[2].str());
        ASSERT_NE(rel, written.end()) << (*m)[2];
        EXPECT_EQ(rel->second.Type, "hyperlink");
        EXPECT_TRUE(rel->second.External);
        targets[(*m)[1].str()] = rel->second.Target;
    }
    EXPECT_EQ(targets, (std::map<std::string, std::string>{
                           {"<a:rPr", "https://example.com/run"},
                           {"<xdr:cNvPr", "https://github.com/jmcnamara%3cfoo%3e"}}));
}

namespace {

const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A relationship element; AMode "External", "Internal" or empty (no attribute).
std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget,
                const std::string& AMode = "") {
    return "<Relationship Id=\"" + AId + "\" Type=\"" + kRelType + AType + "\" Target=\"" +
           ATarget + "\"" + (AMode.empty() ? "" : " TargetMode=\"" + AMode + "\"") + "/>";
}

std::string RelsPart(const std::string& ARels) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\">" +
           ARels + "</Relationships>";
}

// A 1 x 1 PNG.
const std::string kOnePixel(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
    "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
    "\x42\x60\x82",
    69);

// Two sheets; the first has a drawing with a shape linked to a place in the workbook (no target
// mode, as other programs write it), a text run linked to one with an external target mode and
// a picture linked to a web address; cell links to a place (no target mode), to a web address
// and to a place with an external target mode; and a part no reader takes, with a link of
// each mode below it.
std::string LinkedBook() {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships\"";
    const std::string from = "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1"
                             "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>";
    TParts p;
    p["[Content_Types].xml"] =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
        "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/><Override PartName=\"/xl/"
        "workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
        "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+"
        "xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/><Override PartName="
        "\"/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-"
        "officedocument.drawing+xml\"/></Types>";
    p["_rels/.rels"] = RelsPart(Rel("rId1", "officeDocument", "xl/workbook.xml"));
    p["xl/workbook.xml"] = "<workbook " + ns +
                           "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "<sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                           "</workbook>";
    p["xl/_rels/workbook.xml.rels"] = RelsPart(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                               Rel("rId2", "worksheet", "worksheets/sheet2.xml"));
    p["xl/worksheets/sheet1.xml"] =
        "<worksheet " + ns +
        "><sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId2\"/><hyperlink ref=\"A2\" "
        "r:id=\"rId3\"/><hyperlink ref=\"A3\" r:id=\"rId4\"/></hyperlinks><drawing r:id=\"rId1\"/>"
        "</worksheet>";
    p["xl/worksheets/_rels/sheet1.xml.rels"] =
        RelsPart(Rel("rId1", "drawing", "../drawings/drawing1.xml") +
                 Rel("rId2", "hyperlink", "#Sheet2!B2") +
                 Rel("rId3", "hyperlink", "https://example.com/cell", "External") +
                 Rel("rId4", "hyperlink", "#Sheet2!B3", "External") +
                 Rel("rId5", "x-kept", "../kept/kept1.xml"));
    p["xl/kept/kept1.xml"] = "<kept/>";
    p["xl/kept/_rels/kept1.xml.rels"] =
        RelsPart(Rel("rId1", "hyperlink", "#Sheet2!C1") +
                 Rel("rId2", "hyperlink", "https://example.com/kept", "External"));
    p["xl/worksheets/sheet2.xml"] = "<worksheet " + ns + "><sheetData/></worksheet>";
    p["xl/drawings/drawing1.xml"] =
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<xdr:oneCellAnchor>" +
        from +
        "<xdr:ext cx=\"952500\" cy=\"285750\"/><xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr>"
        "<xdr:cNvPr id=\"2\" name=\"Shape\"><a:hlinkClick r:id=\"rId1\"/></xdr:cNvPr>"
        "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "</xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\">"
        "<a:hlinkClick r:id=\"rId4\"/></a:rPr><a:t>run</a:t></a:r></a:p></xdr:txBody></xdr:sp>"
        "<xdr:clientData/></xdr:oneCellAnchor><xdr:oneCellAnchor>" +
        from +
        "<xdr:ext cx=\"952500\" cy=\"285750\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"3\" "
        "name=\"Picture\"><a:hlinkClick r:id=\"rId2\"/></xdr:cNvPr><xdr:cNvPicPr/>"
        "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId3\"/><a:stretch><a:fillRect/>"
        "</a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>";
    p["xl/drawings/_rels/drawing1.xml.rels"] =
        RelsPart(Rel("rId1", "hyperlink", "#Sheet2!A1") +
                 Rel("rId2", "hyperlink", "https://example.com/picture", "External") +
                 Rel("rId3", "image", "../media/image1.png") +
                 Rel("rId4", "hyperlink", "#Sheet2!A2", "External"));
    p["xl/media/image1.png"] = kOnePixel;
    return Pack(p);
}

// The target and target mode of a hyperlink relationship, "#Sheet2!A1 (no mode)" or
// "https://... (External)".
std::string Link(const TRel& ARel) {
    return ARel.Type + " " + ARel.Target + (ARel.External ? " (External)" : " (no mode)");
}

} // namespace

// A hyperlink keeps the target mode it was read with: a link to a place in the workbook read
// without one (as other programs write it) is not written as an external target, and one read
// as external stays so, whether the drawing, a cell or a kept part holds it. A cell link made
// here to a place ("#...") is written without a target mode, one to a web address as external.
TEST(DrawingPackage, HyperlinksKeepTheirTargetModes) {
    const TParts out = WrittenTwice(LinkedBook(), [](TTabulon5& ABook) {
        const std::pair<const char*, int32_t> made[] = {{"#Sheet2!B4", 3},
                                                        {"https://example.com/made", 4}};
        for (const auto& [address, row] : made) {
            TXc12Hyperlink* h = ABook.Items(0)->Hyperlinks().Add();
            h->SetSize(0, row);
            h->SetAddress(address);
        }
    });

    // The drawing: the links in document order (shape, its text run, picture).
    const std::string& xml = out.at("xl/drawings/drawing1.xml");
    const auto drawingRels = Rels(out, "xl/drawings/drawing1.xml");
    std::vector<std::string> drawingLinks;
    static const std::regex click("<a:hlinkClick[^>]*r:id=\"([^\"]*)\"");
    for (std::sregex_iterator m(xml.begin(), xml.end(), click), end; m != end; ++m) {
        auto rel = drawingRels.find((*m)[1].str());
        ASSERT_NE(rel, drawingRels.end()) << (*m)[1];
        drawingLinks.push_back(Link(rel->second));
    }
    EXPECT_EQ(drawingLinks, (std::vector<std::string>{
                                "hyperlink #Sheet2!A1 (no mode)", "hyperlink #Sheet2!A2 (External)",
                                "hyperlink https://example.com/picture (External)"}));

    // The cells: ref -> link.
    const auto sheetRels = Rels(out, "xl/worksheets/sheet1.xml");
    const std::string& sheet = out.at("xl/worksheets/sheet1.xml");
    std::map<std::string, std::string> cellLinks;
    static const std::regex cell("<hyperlink [^>]*ref=\"([^\"]*)\"[^>]*r:id=\"([^\"]*)\"");
    for (std::sregex_iterator m(sheet.begin(), sheet.end(), cell), end; m != end; ++m) {
        auto rel = sheetRels.find((*m)[2].str());
        ASSERT_NE(rel, sheetRels.end()) << (*m)[2];
        cellLinks[(*m)[1].str()] = Link(rel->second);
    }
    EXPECT_EQ(cellLinks, (std::map<std::string, std::string>{
                             {"A1", "hyperlink #Sheet2!B2 (no mode)"},
                             {"A2", "hyperlink https://example.com/cell (External)"},
                             {"A3", "hyperlink #Sheet2!B3 (External)"},
                             {"A4", "hyperlink #Sheet2!B4 (no mode)"},
                             {"A5", "hyperlink https://example.com/made (External)"}}));

    // The kept part: written again with both its links.
    std::string kept;
    for (const auto& [id, rel] : sheetRels)
        if (rel.Type == "x-kept") kept = Resolved(rel.Target);
    ASSERT_EQ(out.count(kept), 1u) << kept;
    std::set<std::string> keptLinks;
    for (const auto& [id, rel] : Rels(out, kept))
        keptLinks.insert(Link(rel));
    EXPECT_EQ(keptLinks, (std::set<std::string>{"hyperlink #Sheet2!C1 (no mode)",
                                                "hyperlink https://example.com/kept (External)"}));
}
