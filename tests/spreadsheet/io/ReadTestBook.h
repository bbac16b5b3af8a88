// What the package reader's tests share: small packages built in memory and a model to read
// them into.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/io/XLSReadXLSX5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "tests/spreadsheet/model/TestClassFactory.h"

#include <array>
#include <string>
#include <vector>

namespace xls::test {

// Serves twice: ReadTestRels appends "/" and a short type name to it, and the workbook binds its r
// prefix to it for r:id.
inline const std::string kReadTestR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string kReadTestMain =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Each triple is id, short type and target: {"rId1", "worksheet", "worksheets/sheet1.xml"} gives a
// Type ending in "/relationships/worksheet". The values go in unescaped, so they must already be
// valid inside a quoted attribute.
inline std::string ReadTestRels(const std::vector<std::array<std::string, 3>>& ARels) {
    std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">";
    for (const auto& [id, type, target] : ARels)
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + kReadTestR + "/" + type +
               "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// A package of one worksheet "S1" holding ASheetData inside sheetData, with the styles and
// shared strings given (inside their root elements) when not empty.
inline std::string ReadTestPackage(const std::string& ASheetData, const std::string& AStyles = {},
                                   const std::string& ASST = {}, bool ATwoWorkbooks = false) {
    TZipWriter w;
    // The types list is empty, so no content type is declared for any part; what each part is
    // shows in the relationship types.
    w.Add("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    std::vector<std::array<std::string, 3>> root = {{"rId1", "officeDocument", "xl/workbook.xml"}};
    // The second relationship differs from the first in its id only; both lead to the same
    // workbook part.
    if (ATwoWorkbooks) root.push_back({"rId2", "officeDocument", "xl/workbook.xml"});
    w.Add("_rels/.rels", ReadTestRels(root));
    // The sheet's r:id must match the id of the worksheet relationship below, rId1. Every package
    // also carries the defined name N for S1!$A$1, whatever the arguments.
    w.Add("xl/workbook.xml", "<workbook xmlns=\"" + kReadTestMain + "\" xmlns:r=\"" + kReadTestR +
                                 "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "</sheets><definedNames><definedName name=\"N\">S1!$A$1"
                                 "</definedName></definedNames></workbook>");
    std::vector<std::array<std::string, 3>> rels = {{"rId1", "worksheet", "worksheets/sheet1.xml"}};
    // Ids are fixed per part rather than counted: with shared strings but no styles the workbook
    // has rId1 and rId3. An empty argument leaves out both the part and its relationship.
    if (!AStyles.empty()) {
        rels.push_back({"rId2", "styles", "styles.xml"});
        w.Add("xl/styles.xml",
              "<styleSheet xmlns=\"" + kReadTestMain + "\">" + AStyles + "</styleSheet>");
    }
    if (!ASST.empty()) {
        rels.push_back({"rId3", "sharedStrings", "sharedStrings.xml"});
        w.Add("xl/sharedStrings.xml", "<sst xmlns=\"" + kReadTestMain + "\">" + ASST + "</sst>");
    }
    // Written only now because the blocks above may still add to rels.
    w.Add("xl/_rels/workbook.xml.rels", ReadTestRels(rels));
    // ASheetData is inserted as it stands, so it must be well-formed row elements using no prefix,
    // since this root declares none.
    w.Add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kReadTestMain + "\"><sheetData>" +
                                          ASheetData + "</sheetData></worksheet>");
    return w.Finish();
}

// A little of everything, for seeds.
inline const std::string kReadTestSheetData =
    "<row r=\"1\" ht=\"20\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B1\"><v>2</v></c>"
    "<c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"0\">B1*2</f><v>4</v></c></row>"
    "<row r=\"2\"><c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>0</v></c>"
    "<c r=\"D2\"><f t=\"array\" ref=\"D2:E3\">B1:C2</f><v>1</v></c><c r=\"E2\"><v>1</v></c>"
    "<c r=\"F2\" t=\"inlineStr\"><is><r><rPr><i/></rPr><t>in</t></r></is></c></row>";
// Cell A1 of the seed sheet has s="1" and so takes the second xf: font 1, bold and red, with
// number format 164, "0.0". That format is defined after the xf that uses it, so a reader meets
// the id first.
inline const std::string kReadTestStyles =
    "<fonts><font><sz val=\"11\"/></font><font><b/><color rgb=\"FFFF0000\"/></font></fonts>"
    "<cellXfs><xf/><xf fontId=\"1\" numFmtId=\"164\"/></cellXfs>"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>";
// Item 0 is plain text and item 1 a rich text run. A1 of the seed sheet has t="s" and value 0, so
// it shows "a".
inline const std::string kReadTestSST = "<si><t>a</t></si><si><r><t>b</t></r></si>";

// The tests' class factory with the workbook's kinds (defined names) added.
class TReadTestFactory : public TTestClassFactory {
public:
    // The two name kinds are answered here and ignore AOwner: the collection is given this
    // factory, its member nothing. Every other kind goes to the base class with its owner
    // unchanged.
    std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AKind,
                                            TXc12Data* AOwner) override {
        if (AKind == xcftNames) return std::make_unique<TXc12DefinedNames>(this);
        if (AKind == xcftNamesMember) return std::make_unique<TXc12DefinedName>();
        return TTestClassFactory::CreateAClass(AKind, AOwner);
    }
};

// A cleared model with its formula handler; warnings (2001 included) collected.
struct TReadBook {
    // The order of these members matters: Manager takes the addresses of Factory and Errors, and
    // Formulas that of Manager, so each is built after, and destroyed before, what it points to.
    TReadTestFactory Factory;
    TXLSErrorManager Errors;
    TXc12Manager Manager{&Factory, &Errors, rtl::TFormatSettings::Invariant()};
    TXLSFormulaHandler Formulas{&Manager, rtl::TFormatSettings::Invariant()};
    std::vector<std::string> Warnings;

    TReadBook() {
        Manager.CreateMembers();
        Manager.Clear();
        Errors.IgnoreXMLWarnings = false;
        // The handler captures this, so a TReadBook must stay where it was built; a copy's handler
        // would still fill the first object's list. The level is ignored, so Warnings receives
        // reports of every level, but none raised by the two Manager calls above.
        Errors.OnError = [this](TXLSErrorManager*, TXLSErrorLevel, const std::string& AText) {
            Warnings.push_back(AText);
        };
    }
    // Loads the bytes, then lets the manager finish with AfterRead, which is skipped if loading
    // throws. Warnings is not emptied here, so texts from repeated calls pile up; a test that
    // counts them needs a fresh book.
    void Read(const std::string& ABytes, bool AReadSheets = true) {
        rtl::TMemoryStream s(ABytes);
        TXLSReadXLSX reader(Manager, &Formulas);
        reader.LoadFromStream(s, AReadSheets);
        Manager.AfterRead();
    }
};

} // namespace xls::test
