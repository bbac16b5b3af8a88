// The relationships of a sheet's drawing part that the drawing's XML cites by id and no object
// of the model makes anew: diagram parts and hyperlinks of text runs, read and written back.
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace xls;
namespace fs = std::filesystem;

namespace {

using TParts = std::map<std::string, std::string>;

// The corpus package, or empty (the test fails under CI, else skips).
std::string Corpus(const char* AName) {
    const fs::path path = zvsets::SharedPath(std::string("conformance/xlsx-read/files/") + AName);
    if (path.empty()) return {};
    std::ifstream f(path, std::ios::binary);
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

// Reads APackage and writes it back twice (the second write relates the same way); the
// entries of the last write, every entry name once.
TParts WrittenTwice(const std::string& APackage) {
    TTabulon5 book;
    rtl::TMemoryStream in(APackage);
    book.LoadFromStream(in);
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
    const std::string package = Corpus("c-TryToLoad__AllShapes.xlsx");
    if (package.empty()) {
        if (std::getenv("CI")) FAIL() << "missing corpus";
        GTEST_SKIP() << "no corpus";
    }
    const TParts in = Entries(package);
    // The same package with a sheet picture (image2.png) and a picture below the diagram data
    // (image1.png): the writer numbers the sheet's pictures from 1.
    const std::string sheetPicture =
        Entries(Corpus("x-hyperlink41.xlsx")).at("xl/media/image1.png");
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
    const std::string package = Corpus("x-hyperlink41.xlsx");
    if (package.empty()) {
        if (std::getenv("CI")) FAIL() << "missing corpus";
        GTEST_SKIP() << "no corpus";
    }
    TParts parts = Entries(package);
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
