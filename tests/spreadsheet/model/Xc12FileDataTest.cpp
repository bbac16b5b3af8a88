// The file-data keeper: the default theme judged against openpyxl's and by xmllint, the default
// core properties read by openpyxl, theme colours into the workbook's own tables, the rules of
// keeping unread parts on a hand-made package, and xlsxkeep over the corpus judged by Python.
#include "spreadsheet/model/Xc12FileData5.h"

#include "ModelTestUtil.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/model/Xc12DocPropsApp.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace xls;

namespace {

const std::string kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Rels(const std::vector<std::array<std::string, 3>>& ARels) {
    std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">";
    for (const auto& [id, type, target] : ARels)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" +
               (type.find("://") == std::string::npos ? kR + type : type) + "\" Target=\"" +
               target + "\"/>";
    return xml + "</Relationships>";
}

std::string Theme(const std::string& AAccent1) {
    return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "name=\"T\"><a:themeElements><a:clrScheme name=\"T\"><a:dk1><a:sysClr "
           "val=\"windowText\" lastClr=\"123456\"/></a:dk1><a:accent1><a:srgbClr val=\"" +
           AAccent1 + "\"/></a:accent1></a:clrScheme></a:themeElements></a:theme>";
}

// A workbook with two sheets; the second is never registered. Below the workbook: a theme, a
// VBA project, a calculation chain and custom XML; below the first sheet: a control with its
// binary, an OLE object, two relationships to one picture through a drawing, a table and
// printer settings; below the package root: custom properties.
std::string Package() {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/"
          "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
          "ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
          "<Override PartName=\"/xl/vbaProject.bin\" "
          "ContentType=\"application/vnd.ms-office.vbaProject\"/></Types>");
    w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"},
                               {"rId7", "custom-properties", "docProps/custom.xml"}}));
    w.Add("docProps/custom.xml", "<Properties/>");
    w.Add("xl/workbook.xml", "<workbook/>");
    w.Add("xl/_rels/workbook.xml.rels",
          Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                {"rId2", "worksheet", "worksheets/sheet2.xml"},
                {"rId3", "theme", "theme/theme1.xml"},
                {"rId4", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                 "vbaProject.bin"},
                {"rId5", "calcChain", "calcChain.xml"},
                {"rId6", "customXml", "../customXml/item1.xml"}}));
    w.Add("xl/theme/theme1.xml", Theme("FF0000"));
    w.Add("xl/vbaProject.bin", "VBA");
    w.Add("xl/calcChain.xml", "<calcChain/>");
    w.Add("customXml/item1.xml", "<x/>");
    w.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
    w.Add("xl/worksheets/sheet2.xml", "<worksheet/>");
    w.Add("xl/worksheets/_rels/sheet1.xml.rels",
          Rels({{"rId1", "control", "../activeX/activeX1.xml"},
                {"rId2", "oleObject", "../embeddings/oleObject1.bin"},
                {"rId3", "drawing", "../drawings/drawing1.xml"},
                {"rId4", "table", "../tables/table1.xml"},
                {"rId5", "printerSettings", "../printerSettings/printerSettings1.bin"}}));
    w.Add("xl/worksheets/_rels/sheet2.xml.rels", Rels({{"rId1", "comments", "../comments2.xml"}}));
    w.Add("xl/comments2.xml", "<comments/>");
    w.Add("xl/activeX/activeX1.xml", "<ax/>");
    w.Add("xl/activeX/_rels/activeX1.xml.rels",
          Rels({{"rId1",
                 "http://schemas.microsoft.com/office/2006/relationships/activeXControlBinary",
                 "activeX1.bin"}}));
    w.Add("xl/activeX/activeX1.bin", "AXB");
    w.Add("xl/embeddings/oleObject1.bin", "OLE");
    w.Add("xl/drawings/drawing1.xml", "<wsDr/>");
    w.Add("xl/drawings/_rels/drawing1.xml.rels", Rels({{"rId1", "image", "../media/image1.png"},
                                                       {"rId2", "image", "../media/image1.png"},
                                                       {"rId3", "chart", "../charts/chart1.xml"}}));
    w.Add("xl/media/image1.png", "PNG");
    w.Add("xl/charts/chart1.xml", "<chartSpace/>");
    w.Add("xl/tables/table1.xml", "<table/>");
    w.Add("xl/printerSettings/printerSettings1.bin", "PS");
    return w.Finish();
}

// Reads the package as a reader that takes the workbook and the first sheet and its drawing.
struct TKept {
    TXLSErrorManager Errors;
    TXc12ColorTables Colors = TXc12ColorTables::Defaults();
    TXc12FileData Keeper{&Errors};
    explicit TKept(const std::string& APackage, bool AReadDrawing = false,
                   bool ASecondSheet = true) {
        Errors.SaveToList = true;
        Keeper.SetColorTables(&Colors);
        rtl::TMemoryStream in(APackage);
        Keeper.LoadFromStream(in);
        TOPC_XLSX& opc = Keeper.OPC();
        opc.ReadWorkbook();
        opc.OpenAndReadSheet("rId1");
        if (AReadDrawing) opc.OpenAndReadDrawing("rId3");
        opc.CloseDrawing();
        opc.CloseSheet();
        if (ASecondSheet) opc.OpenAndReadSheet("rId2");
        opc.CloseSheet();
        Keeper.AddSaveSheet("rId1");
        Keeper.ReadUnusedData();
    }
    // Writes a package with the workbook and the first sheet; its entries.
    std::map<std::string, std::string> Save() {
        rtl::TMemoryStream out;
        Keeper.BeginSaveToStream(out);
        TOPC_XLSX& opc = Keeper.OPC();
        opc.CreateWorkbook(Keeper.GetHasMacros());
        Keeper.ClaimWorkbookIds();
        Keeper.WriteUnusedDataSheet(-1, opc.CreateSheet(1));
        Keeper.WriteUnusedDataSheet(1, opc.CurrSheet());
        Keeper.WriteUnusedDataSheet(0, opc.CurrSheet());
        Keeper.CommitSaveToStream();
        TZipReader zip;
        zip.Open(out.DataString());
        std::map<std::string, std::string> entries;
        for (int i = 0; i < zip.Count(); ++i)
            entries[zip.Name(i)] = zip.Read(i);
        return entries;
    }
};

} // namespace

TEST(FileData, DefaultThemeEqualsOpenpyxlsAndIsWellFormed) {
    std::string path = modeltest::TempPath("theme1.xml");
    rtl::WriteFileAtomic(path, TXc12FileData::DefaultTheme());
    int status = 0;
    modeltest::Shell("xmllint --noout " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    if (!modeltest::HavePython("openpyxl")) GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl";
    // Namespace URIs instead of prefixes, attributes as sets, whitespace between elements
    // ignored.
    std::string verdict = modeltest::Python(R"(
import sys
import xml.etree.ElementTree as ET
from openpyxl.writer.theme import theme_xml
def canon(e):
    return (e.tag, sorted(e.attrib.items()), (e.text or '').strip(), [canon(c) for c in e])
ours = canon(ET.parse(sys.argv[1]).getroot())
print('equal' if ours == canon(ET.fromstring(theme_xml.encode())) else 'differ')
)",
                                            path);
    EXPECT_EQ(verdict, "equal\n");
}

TEST(FileData, DefaultCorePropertiesReadByOpenpyxl) {
    TXc12FileData keeper;
    TVrkDOMNode* created = keeper.DocPropsCore().Root()->Find("cp:coreProperties/dcterms:created");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Content(), "2000-01-01T12:00:00Z");
    EXPECT_TRUE(keeper.DocPropsCore().Root()->Find("cp:coreProperties/dc:creator"));
    // The extended properties' root declares its two namespaces once, after a Clear too.
    keeper.Clear();
    const TStringVrkList& root = keeper.DocPropsApp().Root().FRootAttributes;
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Items(0), "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "extended-properties\" ");
    EXPECT_EQ(root.Items(1).rfind("xmlns:vt=\"http://schemas.openxmlformats.org/", 0), 0u);

    rtl::TMemoryStream out;
    keeper.BeginSaveToStream(out);
    TOPC_XLSX& opc = keeper.OPC();
    TOPCItem* wb = opc.CreateWorkbook(false);
    rtl::TMemoryStream book(
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    opc.ItemWrite(wb, book);
    rtl::TMemoryStream sheet("<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><sheetData/></worksheet>");
    opc.ItemWrite(opc.CreateSheet(1), sheet);
    keeper.CommitSaveToStream();
    std::string path = modeltest::TempPath("core.xlsx");
    out.SaveToFile(path);
    int status = 0;
    modeltest::Shell("unzip -tq " + path, &status);
    EXPECT_EQ(status, 0);
    if (!modeltest::HavePython("openpyxl")) GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl";
    EXPECT_EQ(modeltest::Python("import sys, openpyxl\n"
                                "p = openpyxl.load_workbook(sys.argv[1]).properties\n"
                                "print(p.created, p.modified, repr(p.creator))\n",
                                path),
              "2000-01-01 12:00:00 2000-01-01 12:00:00 None\n");
}

TEST(FileData, ThemeColoursGoIntoThisWorkbooksTables) {
    TKept kept(Package());
    EXPECT_EQ(kept.Colors.Theme[cscAccent1], 0xFF0000u);
    EXPECT_EQ(kept.Colors.Theme[cscDk1], TXc12ColorTables::Defaults().Theme[cscDk1]);
    EXPECT_EQ(kept.Colors.Theme[cscAccent2], TXc12ColorTables::Defaults().Theme[cscAccent2]);
    EXPECT_EQ(TXc12ColorTables::Defaults().Theme[cscAccent1], 0x4F81BDu);
    // The theme stays unread: it is kept and written back instead of the default one.
    ASSERT_TRUE(kept.Keeper.SavedWorkbook().FindByType(kR + "theme"));
    auto entries = kept.Save();
    EXPECT_EQ(entries["xl/theme/theme1.xml"], Theme("FF0000"));
}

TEST(FileData, UnreadPartsAreKeptWithTheirIds) {
    TKept kept(Package());
    EXPECT_TRUE(kept.Keeper.GetHasMacros());
    ASSERT_TRUE(kept.Keeper.StreamByName("vbaProject.bin"));
    EXPECT_EQ(kept.Keeper.StreamByName("vbaProject.bin")->DataString(), "VBA");
    EXPECT_EQ(kept.Keeper.StreamByName("calcChain.xml"), nullptr);
    // The unregistered second sheet's comments are dropped with a warning, not an error.
    ASSERT_FALSE(kept.Errors.ErrorList().empty());
    EXPECT_NE(kept.Errors.ErrorList().back().Text.find("Unknown OPC sheet id \"rId2\""),
              std::string::npos);
    const TXLSSavedFileDataSheet* sheet = kept.Keeper.SavedSheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->SheetData.Count(), 3); // control, OLE object, drawing; no printer settings
    EXPECT_EQ(sheet->TableData.Count(), 1);
    EXPECT_TRUE(sheet->SheetData.FindByTarget("../embeddings/oleObject1.bin"));
    const TXLSSavedFileData* drawing = sheet->SheetData.FindByTarget("../drawings/drawing1.xml");
    ASSERT_TRUE(drawing && drawing->Childs);
    EXPECT_EQ(drawing->Childs->Count(), 3); // both relationships to the picture, the chart

    auto entries = kept.Save();
    EXPECT_EQ(entries.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(entries["customXml/item1.xml"], "<x/>"); // kept: the model holds none of it
    EXPECT_EQ(entries.count("xl/printerSettings/printerSettings1.bin"), 0u);
    EXPECT_EQ(entries.count("xl/comments2.xml"), 0u);
    EXPECT_EQ(entries["xl/activeX/activeX1.bin"], "AXB");
    EXPECT_EQ(entries["xl/media/image1.png"], "PNG");
    EXPECT_EQ(entries["docProps/custom.xml"], "<Properties/>");
    const std::string& sheetRels = entries["xl/worksheets/_rels/sheet1.xml.rels"];
    for (const char* rel : {"Id=\"rId1\"", "activeX/activeX1.xml", "Id=\"rId2\"",
                            "embeddings/oleObject1.bin", "Id=\"rId4\"", "tables/table1.xml"})
        EXPECT_NE(sheetRels.find(rel), std::string::npos) << rel;
    const std::string& drawingRels = entries["xl/drawings/_rels/drawing1.xml.rels"];
    EXPECT_NE(drawingRels.find("Id=\"rId2\""), std::string::npos);
    EXPECT_NE(entries["_rels/.rels"].find("Id=\"rId7\""), std::string::npos);
    EXPECT_NE(entries["[Content_Types].xml"].find("macroEnabled"), std::string::npos);
}

TEST(FileData, PartsBelowAReadPartAreResolvedOrDropped) {
    // The drawing is read: its picture belongs to the picture manager, its chart is kept at
    // root level under its own part name.
    TKept kept(Package(), true);
    const TXLSSavedFileData* chart = kept.Keeper.SavedRoot().FindByTarget("xl/charts/chart1.xml");
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->Id.empty());
    EXPECT_EQ(kept.Keeper.SavedRoot().FindByTarget("xl/media/image1.png"), nullptr);
    auto entries = kept.Save();
    EXPECT_EQ(entries["xl/charts/chart1.xml"], "<chartSpace/>");
    EXPECT_EQ(entries.count("xl/media/image1.png"), 0u);
}

TEST(FileData, AWorkbookWithoutThemeGetsTheDefaultOne) {
    TZipWriter w;
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}}));
    w.Add("xl/workbook.xml", "<workbook/>");
    w.Add("xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                              {"rId2", "pivotCacheDefinition", "p/def1.xml"}}));
    w.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
    w.Add("xl/p/def1.xml", "<pivotCacheDefinition/>");
    TKept kept(w.Finish(), false, false);
    EXPECT_FALSE(kept.Keeper.GetHasMacros());
    auto entries = kept.Save();
    EXPECT_EQ(entries["xl/theme/theme1.xml"], TXc12FileData::DefaultTheme());
    // The kept pivot cache keeps the id the workbook cites; the theme takes a free one.
    const std::string& rels = entries["xl/_rels/workbook.xml.rels"];
    EXPECT_NE(
        rels.find("Target=\"p/def1.xml\" Type=\"" + kR + "pivotCacheDefinition\" Id=\"rId2\""),
        std::string::npos)
        << rels;
    kept.Keeper.Clear();
    EXPECT_EQ(kept.Keeper.SavedWorkbook().Count(), 0);
    EXPECT_EQ(kept.Keeper.SavedSheetCount(), 0);
    EXPECT_TRUE(kept.Keeper.DocPropsCore().Root()->Find("cp:coreProperties"));
}

// xlsxkeep over the corpus: each output passes unzip -t, keeps every unread part byte for byte
// under its parent, type and id, holds no calculation chain or custom XML, and opens in
// openpyxl when its input does. Every 5th package, every 3rd of those through openpyxl; all of
// them with ZV_FULL_CORPUS set.
TEST(FileData, KeptPartsOfTheCorpusSurviveXlsxkeep) {
    const char* bin = std::getenv("ZV_BINARY_DIR");
    ZV_REQUIRE_SHARED(corpus, "conformance/xlsx-read/files");
    std::string tool = std::string(bin ? bin : ".") + "/tools/xlsxkeep/xlsxkeep";
    if (!bin || !std::filesystem::exists(tool) || !modeltest::HavePython("openpyxl"))
        GTEST_SKIP() << "needs the xlsxkeep tool and /usr/bin/python3 with openpyxl";
    std::string out = modeltest::TempPath("kept");
    std::filesystem::create_directories(out);
    std::string pairs;
    std::vector<std::string> refused;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const bool all = std::getenv("ZV_FULL_CORPUS") != nullptr;
    for (std::size_t i = 0; i < files.size(); i += all ? 1 : 5) {
        std::string in = files[i].string(), name = files[i].filename().string();
        int status = 0;
        std::string kept = out + "/" + std::to_string(pairs.size()) + ".xlsx";
        modeltest::Shell("'" + tool + "' '" + in + "' '" + kept + "' >/dev/null 2>&1", &status);
        if (status != 0)
            refused.push_back(name);
        else
            pairs += in + "\t" + kept + "\n";
    }
    // Refused with a message: a strict-namespace package and a file that is no zip archive.
    EXPECT_LE(refused.size(), 2u) << ::testing::PrintToString(refused);
    EXPECT_GE(files.size(), 670u);
    std::string list = out + "/pairs.tsv";
    rtl::WriteFileAtomic(list, pairs);
    std::string every = all ? "1" : "3";
    std::string report = modeltest::Shell(
        "/usr/bin/python3 -W ignore '" + zvsets::SourceRoot().string() +
        "/tools/xlsxkeep/check_kept.py' '" + list + "' --openpyxl-every " + every + " 2>&1");
    EXPECT_NE(report.find(" 0 failed"), std::string::npos) << report;
    EXPECT_NE(report.find(all ? "checked 67" : "checked 13"), std::string::npos) << report;
}
