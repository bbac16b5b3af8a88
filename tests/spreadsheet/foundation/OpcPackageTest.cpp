// Whole packages: ones made by openpyxl (at test time) and LibreOffice (committed with the
// script that made it) read back byte for byte, a package written from fixed XML judged by
// Python's zipfile and openpyxl, container-level round trips, and hostile relationships.
#include "spreadsheet/foundation/OPC_XLSX.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// A path in a folder of this process's own (made once, never shared with an earlier process
// that had the same id), free of any file of that name.
std::string TempPath(const std::string& AName) {
    // The static is set by the first call and reused by later ones. mkdtemp replaces the six X
    // characters in place, which is why it gets the string's own writable buffer.
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-opc-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(pattern);
    }();
    // Removing a file that is not there is no error. A test that checks whether a path exists can
    // therefore rely on finding only what it wrote itself.
    std::filesystem::remove(dir / AName);
    return (dir / AName).string();
}

// Returns what the command prints to standard output. The exit status is dropped and a failed
// popen gives an empty string, so callers notice a failure as text that does not match.
std::string Shell(const std::string& ACommand) {
    std::string out;
    if (FILE* p = popen(ACommand.c_str(), "r")) {
        char buf[4096];
        // Appends by the count read rather than as a C string, so zero bytes in an unzipped part
        // are kept.
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The script goes through a file, so its quotes and line breaks need no escaping for the shell.
// Standard error is joined to the output: a Python traceback then appears in the message of the
// comparison that fails. Each call replaces the script of the call before.
std::string Python(const std::string& AScript) {
    std::string path = TempPath("script.py");
    rtl::WriteFileAtomic(path, AScript);
    return Shell("/usr/bin/python3 " + path + " 2>&1");
}

// The exit status is 0 only when the import succeeds, so a missing interpreter and a missing
// module both give false.
bool HaveOpenpyxl() {
    return std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
}

// Takes the stream over and frees it on return; it must not be null. The position is set back to
// the start first, so the result is the whole content wherever the stream stood.
std::string Bytes(std::unique_ptr<rtl::TStream> AStream) {
    std::string s(static_cast<std::size_t>(AStream->Size()), '\0');
    AStream->SetPosition(0);
    if (!s.empty()) AStream->ReadBuffer(s.data(), s.size());
    return s;
}

// Adds the entries in the order given and returns the finished archive as a string, so a test can
// build a package without touching the disk.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& AEntries) {
    TZipWriter w;
    for (const auto& [name, bytes] : AEntries)
        w.Add(name, bytes);
    return w.Finish();
}

// Content types for the "rels" and "xml" extensions only. A test package with a part of another
// extension has to bring its own list, as the one with vbaProject.bin does.
const std::string kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/"
    "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/></Types>";

// Builds a relationship part from pairs of type and target. Ids run from rId1 in list order, which
// the look-up tests depend on, and an empty type becomes AType. The texts are inserted without
// escaping, so they must not hold characters special to XML.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& ATargets,
                 const std::string& AType = "t") {
    std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">";
    int id = 0;
    for (const auto& [type, target] : ATargets)
        xml += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" +
               (type.empty() ? AType : type) + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// Copies every part and relationship of a read package into a new one through the container.
void CopyTree(TOPC_XLSX& ASource, TOPCItem* AFrom, TOPC_XLSX& ATarget, TOPCItem* ATo,
              std::set<std::string>& AWritten) {
    for (int i = 0; i < AFrom->Count(); ++i) {
        TOPCItem* from = AFrom->GetItems(i);
        // An external target has no part in the package: there are no bytes to copy and nothing
        // below it to visit, so the relationship alone is made again.
        if (from->TargetMode() == otmExternal) {
            ATarget.ItemCreateExternal(ATo, from->Type_(), from->GetTarget());
            continue;
        }
        std::string name = from->AbsoluteTarget();
        // Made for each relationship, even when its part has been written already, because two
        // items may point to one part and both links belong in the copy. The content type is
        // looked up in the source by the part's absolute name.
        TOPCItem* to = ATarget.ItemCreate(ATo, from->Type_(), from->GetTarget(),
                                          ASource.ContentTypes().TypeOf(name));
        // The insertion succeeds only the first time a name is met, so a part shared by several
        // relationships is written once.
        if (AWritten.insert(name).second) {
            rtl::TMemoryStream data(Bytes(ASource.ItemOpenStream(from)));
            ATarget.ItemWrite(to, data);
        }
        // Visits the children of a shared part again under each item that points to it. This ends
        // because the source's item tree is finite: reading cuts a relationship that leads back to
        // an earlier part.
        CopyTree(ASource, from, ATarget, to, AWritten);
    }
}

// Opens APath, writes every part back through the container and checks each part's bytes.
void ExpectContainerRoundTrip(const std::string& APath) {
    TOPC_XLSX source;
    rtl::TMemoryStream in(rtl::ReadFileBytes(APath));
    source.OpenRead(in);
    rtl::TMemoryStream out;
    TOPC_XLSX target;
    target.OpenWrite(out);
    std::set<std::string> written;
    CopyTree(source, source.Root(), target, target.Root(), written);
    // The archive reaches the stream at Close, so the output can be opened for comparison only
    // after this call.
    target.Close();
    TZipReader original, copy;
    original.Open(rtl::ReadFileBytes(APath));
    copy.Open(out.DataString());
    for (int i = 0; i < original.Count(); ++i) {
        const std::string& name = original.Name(i);
        // The container produces the relationship parts and the content type list itself, so their
        // bytes may rightly differ from the original's. The remaining entries have to match
        // exactly.
        if (name.find(".rels") != std::string::npos || name == "[Content_Types].xml") continue;
        int at = copy.Find(name);
        // A part that no relationship leads to is never copied and fails here. The assertion
        // leaves only this helper; the calling test goes on with its next file.
        ASSERT_GE(at, 0) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the part's name and not two binary
        // contents.
        EXPECT_TRUE(copy.Read(at) == original.Read(i)) << name;
    }
}

} // namespace

// Both producers are judged; without openpyxl the LibreOffice package still is and the case
// then skips, naming the producer it could not judge.
TEST(OpcPackage, ReadsOpenpyxlAndLibreOfficeWorkbooks) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "ZV_SOURCE_DIR names the source tree (set on the test entry)";
    std::vector<std::string> files{std::string(src) +
                                   "/tests/fixtures/spreadsheet/libreoffice.xlsx"};
    // Asked once and kept, since the answer decides both whether a second file is made and whether
    // the test ends as skipped.
    const bool openpyxl = HaveOpenpyxl();
    if (openpyxl) {
        std::string made = TempPath("openpyxl.xlsx");
        Python("import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws['A1'] = 'Vikt'\n"
               "ws['B2'] = 12.5\nws2 = wb.create_sheet('Andra')\nws2['C3'] = '=B2*2'\n"
               "wb.save('" +
               made + "')\n");
        files.push_back(made);
    }
    for (const std::string& file : files) {
        TOPC_XLSX xlsx;
        rtl::TMemoryStream in(rtl::ReadFileBytes(file));
        xlsx.OpenRead(in);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(xlsx.Warnings().empty()) << file << ": " << xlsx.Warnings().front();
        ASSERT_NE(xlsx.Workbook(), nullptr) << file;
        std::string book = Bytes(xlsx.ReadWorkbook());
        // The unzip program serves as an independent reader: what the container returns must equal
        // the entry's bytes as another tool extracts them.
        EXPECT_EQ(book, Shell("unzip -p '" + file + "' xl/workbook.xml")) << file;
        EXPECT_NE(xlsx.ReadStyles(), nullptr) << file;
        EXPECT_NE(xlsx.ReadDocPropsCore(), nullptr) << file;
        TOPCItemList sheets; // openpyxl writes absolute targets, so FindSheet does not see them
        ASSERT_TRUE(xlsx.Workbook()->FindByType(opc::RType("worksheet"), sheets, true)) << file;
        // The first item in relationship order, compared below with sheet1.xml, so both producers
        // are expected to list that sheet first.
        TOPCItem* sheet = sheets.front();
        EXPECT_EQ(Bytes(xlsx.OpenAndReadSheet(sheet->GetId())),
                  Shell("unzip -p '" + file + "' xl/worksheets/sheet1.xml"));
        xlsx.CloseSheet();
        TOPCItemList kept;
        // Collects the items to carry over to a saved copy. Those inside the package must hold
        // their bytes by now; external ones have none, and worksheets are exempt, as the second
        // sheet of the openpyxl file is never read here.
        xlsx.SaveUnchecked(kept);
        for (TOPCItem* item : kept)
            if (item->TargetMode() == otmInternal && item->Type_() != opc::RType("worksheet")) {
                EXPECT_NE(item->Data(), nullptr) << item->AbsoluteTarget();
            }
        xlsx.Close();
        ExpectContainerRoundTrip(file);
    }
    // Placed last, so that the checks of the LibreOffice package have already run when the test is
    // marked as skipped.
    if (!openpyxl) GTEST_SKIP() << "openpyxl missing: no package of its making is read";
}

TEST(OpcPackage, WrittenPackageIsDeflatedOrderedAndReadByOpenpyxl) {
    std::string path = TempPath("written.xlsx");
    TOPC_XLSX xlsx;
    xlsx.Clear();
    xlsx.OpenWriteFile(path);
    TOPCItem* book = xlsx.CreateWorkbook(false);
    // The r:id in this fixed text must equal the Id the container gives the sheet, or a reader
    // could not get from the sheet's entry to its part. The check on "rId1" below guards that
    // agreement.
    rtl::TMemoryStream bookXml(std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    TOPCItem* sheet = xlsx.CreateSheet(1);
    EXPECT_EQ(sheet->GetId(), "rId1");
    auto sheetXml = xlsx.ItemCreateStream(sheet);
    sheetXml->WriteString("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                          "2006/main\"><sheetData><row r=\"1\"><c r=\"A1\"><v>42.5</v></c></row>"
                          "</sheetData></worksheet>");
    // The sheet is finished before the workbook is written, although the workbook was created
    // first. The order of names expected further down follows from this.
    xlsx.ItemCloseStream(sheet, std::move(sheetXml));
    xlsx.ItemClose(sheet);
    xlsx.ItemWrite(book, bookXml);
    xlsx.ItemClose(book);
    EXPECT_FALSE(std::filesystem::exists(path)); // written at Close only
    xlsx.Close();
    TZipReader zip;
    zip.Open(rtl::ReadFileBytes(path));
    std::vector<std::string> names;
    for (int i = 0; i < zip.Count(); ++i)
        names.push_back(zip.Name(i));
    // Parts stand in the order they were written, not created; the content type list and the
    // relationship parts follow, as they are complete only when no more parts can come.
    EXPECT_EQ(names, (std::vector<std::string>{"xl/worksheets/sheet1.xml", "xl/workbook.xml",
                                               "[Content_Types].xml", "_rels/.rels",
                                               "xl/_rels/workbook.xml.rels"}));
    if (!HaveOpenpyxl()) GTEST_SKIP() << "no openpyxl";
    // Python's zipfile gives 8 as the compression type of a deflated entry, so "True" means that
    // no entry is merely stored. The second line is the cell's value as openpyxl reads it from the
    // written sheet.
    EXPECT_EQ(Python("import zipfile, openpyxl\n"
                     "print(all(i.compress_type == 8 for i in zipfile.ZipFile('" +
                     path +
                     "').infolist()))\n"
                     "print(openpyxl.load_workbook('" +
                     path + "').active['A1'].value)\n"),
              "True\n42.5\n");
}

TEST(OpcPackage, CloseAppendsAfterWhatTheStreamHolds) {
    rtl::TMemoryStream out(std::string("HEAD"));
    // Moves to the end of the four bytes, the place where the archive is expected to begin.
    out.Seek(0, rtl::TSeekOrigin::soEnd);
    TOPC_XLSX xlsx;
    xlsx.OpenWrite(out);
    rtl::TMemoryStream data(std::string("<workbook/>"));
    xlsx.ItemWrite(xlsx.CreateWorkbook(false), data);
    xlsx.Close();
    // A zip entry starts with the letters PK. Finding them right after HEAD shows both that the
    // earlier bytes survived and that nothing was put in between.
    EXPECT_EQ(out.DataString().substr(0, 6), "HEADPK");
}

TEST(OpcPackage, KeptPartsKeepTheirContentTypeAndTheCalcChainIsDropped) {
    // The macro part gets its type only from the default for the "bin" extension, while the
    // workbook has an override of its own. The theme is named by a relationship but has no entry
    // in the archive, which is what brings the warning checked at the end.
    std::string pkg = MakeZip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
         "vnd.ms-excel.sheet.macroEnabled.main+xml\"/></Types>"},
        {"_rels/.rels", Rels({{opc::RType("officeDocument"), "xl/workbook.xml"}})},
        {"xl/workbook.xml", "<workbook/>"},
        {"xl/_rels/workbook.xml.rels", Rels({{opc::kVbaProject, "vbaProject.bin"},
                                             {opc::RType("calcChain"), "calcChain.xml"},
                                             {opc::RType("theme"), "theme/theme1.xml"}})},
        {"xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0", 4)},
        {"xl/calcChain.xml", "<calcChain/>"},
    });
    TOPC_XLSX xlsx;
    rtl::TMemoryStream in(pkg);
    xlsx.OpenRead(in);
    xlsx.ReadWorkbook();
    TOPCItemList kept;
    xlsx.SaveUnchecked(kept);
    // Keyed by absolute name, so that the absence of one part and the presence of another can be
    // checked whatever the order of the list.
    std::map<std::string, TOPCItem*> byName;
    for (TOPCItem* item : kept)
        byName[item->AbsoluteTarget()] = item;
    EXPECT_EQ(byName.count("xl/calcChain.xml"), 0u);
    ASSERT_EQ(byName.count("xl/vbaProject.bin"), 1u);
    // The type has to travel with the item, since a new package need not have the same default for
    // "bin".
    EXPECT_EQ(byName["xl/vbaProject.bin"]->Content(), "application/vnd.ms-office.vbaProject");
    EXPECT_EQ(byName["xl/vbaProject.bin"]->Data()->Size(), 4);
    // The missing theme part is reported, not silently dropped.
    ASSERT_EQ(xlsx.Warnings().size(), 1u);
    EXPECT_NE(xlsx.Warnings()[0].find("xl/theme/theme1.xml cannot be kept"), std::string::npos);
}

TEST(OpcPackage, HostileRelationshipsReadInBoundedTimeWithWarnings) {
    // a.xml and b.xml point at each other; c points outside the package; d's part is bad XML.
    std::string cycle = MakeZip({
        {"[Content_Types].xml", kTypes},
        {"_rels/.rels", Rels({{opc::RType("officeDocument"), "xl/a.xml"}})},
        {"xl/a.xml", "<a/>"},
        {"xl/_rels/a.xml.rels", Rels({{"", "b.xml"}, {"", "../../outside.xml"}})},
        {"xl/b.xml", "<b/>"},
        {"xl/_rels/b.xml.rels", Rels({{"", "a.xml"}, {"", "d.xml"}})},
        {"xl/_rels/d.xml.rels", "<Relationships><Relationship"},
    });
    TOPC_XLSX xlsx;
    rtl::TMemoryStream in(cycle);
    xlsx.OpenRead(in);
    // The warnings are joined into one text, so the searches below do not depend on the order in
    // which the damage is met.
    std::string all;
    for (const std::string& w : xlsx.Warnings())
        all += w + "\n";
    EXPECT_NE(all.find("leads back to xl/a.xml"), std::string::npos) << all;
    EXPECT_NE(all.find("points outside the package: ../../outside.xml"), std::string::npos);
    EXPECT_NE(all.find("xl/_rels/d.xml.rels is damaged"), std::string::npos) << all;
    EXPECT_EQ(xlsx.Workbook()->Count(), 1); // the outside target is left out

    // 30 levels, each part linking twice to the next: 2^30 paths without a bound.
    std::vector<std::pair<std::string, std::string>> entries = {
        {"[Content_Types].xml", kTypes},
        {"_rels/.rels", Rels({{opc::RType("officeDocument"), "l0.xml"}})}};
    // The parts l0 to l29 are made, each with two links to the next, so l30 is named but has no
    // entry. The links double at each level: the first 16 levels alone come to 2 + 4 + ... + 65536
    // = 131070, already past the bound of 100000.
    for (int i = 0; i < 30; ++i) {
        std::string next = "l" + std::to_string(i + 1) + ".xml";
        entries.push_back({"l" + std::to_string(i) + ".xml", "<l/>"});
        entries.push_back(
            {"_rels/l" + std::to_string(i) + ".xml.rels", Rels({{"", next}, {"", next}})});
    }
    TOPC_XLSX deep;
    rtl::TMemoryStream deepIn(MakeZip(entries));
    // The time is printed for information only; the test rests on the warning, not on the speed of
    // the machine.
    auto start = std::chrono::steady_clock::now();
    deep.OpenRead(deepIn);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("30 levels of shared targets: %.3f s, %zu warnings\n", took.count(),
                deep.Warnings().size());
    // An assertion and not an expectation, because back() on an empty list would be undefined.
    ASSERT_FALSE(deep.Warnings().empty());
    EXPECT_NE(deep.Warnings().back().find("More than 100000 relationships"), std::string::npos);
}

// Two sheets with 60,000 hyperlinks each (listed before the shared strings and the styles):
// every list is read whole. With the bounds lowered, a long list of a sheet loses its tail
// with a warning, and a workbook list whose tail holds a sheet fails the read.
TEST(OpcPackage, LongRelationshipListsLoseNothingAndBoundsSayWhat) {
    // Builds a workbook whose list holds the sheets first, then the shared strings and the styles,
    // so its length is ASheets + 2. Each sheet gets the same ALinks hyperlinks. With the bound at
    // 4, two sheets just fit and five do not.
    auto package = [](int ASheets, int ALinks) {
        std::vector<std::pair<std::string, std::string>> wb, links;
        for (int i = 1; i <= ASheets; ++i)
            wb.push_back(
                {opc::RType("worksheet"), "worksheets/sheet" + std::to_string(i) + ".xml"});
        wb.push_back({opc::RType("sharedStrings"), "sharedStrings.xml"});
        wb.push_back({opc::RType("styles"), "styles.xml"});
        for (int i = 0; i < ALinks; ++i)
            links.push_back({opc::RType("hyperlink"), "https://zorv.se/" + std::to_string(i)});
        std::vector<std::pair<std::string, std::string>> entries = {
            {"[Content_Types].xml", kTypes},
            {"_rels/.rels", Rels({{opc::RType("officeDocument"), "xl/workbook.xml"}})},
            {"xl/workbook.xml", "<workbook/>"},
            {"xl/_rels/workbook.xml.rels", Rels(wb)},
            {"xl/sharedStrings.xml", "<sst/>"},
            {"xl/styles.xml", "<styleSheet/>"}};
        for (int i = 1; i <= ASheets; ++i) {
            std::string n = std::to_string(i);
            entries.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet/>"});
            entries.push_back({"xl/worksheets/_rels/sheet" + n + ".xml.rels", Rels(links)});
        }
        return MakeZip(entries);
    };
    {
        TOPC_XLSX xlsx;
        rtl::TMemoryStream in(package(2, 60000));
        xlsx.OpenRead(in);
        // The two sheets hold 120,000 links together, more than the 100000 named in the warning of
        // the test above, and still no warning is expected.
        EXPECT_TRUE(xlsx.Warnings().empty());
        TOPCItem* wb = xlsx.Workbook();
        ASSERT_EQ(wb->Count(), 4);
        EXPECT_TRUE(wb->FindByType(opc::RType("sharedStrings")));
        EXPECT_TRUE(wb->FindByType(opc::RType("styles")));
        EXPECT_EQ(wb->GetItems(0)->Count(), 60000);
        EXPECT_EQ(wb->GetItems(1)->Count(), 60000);
    }
    {
        TOPC_XLSX xlsx;
        // Has to be set before OpenRead, which is where the lists are read and cut.
        xlsx.MaxListItems = 4;
        rtl::TMemoryStream in(package(2, 6));
        xlsx.OpenRead(in);
        // One warning for each sheet: of its 6 links 4 are kept and 2 left out. The workbook's own
        // list has exactly 4 entries and so loses nothing.
        ASSERT_EQ(xlsx.Warnings().size(), 2u);
        EXPECT_EQ(xlsx.Warnings()[0], "More than 4 relationships in one list: 2 relationships of "
                                      "xl/worksheets/sheet1.xml left out");
        EXPECT_EQ(xlsx.LeftOut(), xlsx.Warnings());
        EXPECT_EQ(xlsx.Workbook()->GetItems(1)->Count(), 4);
        EXPECT_TRUE(xlsx.Workbook()->FindByType(opc::RType("styles")));
    }
    {
        TOPC_XLSX xlsx;
        xlsx.MaxListItems = 4;
        // Seven relationships, of which the first four are sheets. The fifth sheet falls past the
        // bound, and since losing a sheet would lose the user's data, the read has to fail rather
        // than warn.
        rtl::TMemoryStream in(package(5, 0));
        try {
            xlsx.OpenRead(in);
            ADD_FAILURE() << "a sheet left out without failing";
        } catch (const EOPCError& e) {
            EXPECT_STREQ(e.what(), "More than 4 relationships in one list: part "
                                   "worksheets/sheet5.xml of xl/workbook.xml would be left out");
        }
    }
}

// A workbook list that runs past its bound before its shared strings, styles and theme: they
// are found by type over the whole list and read, and only what else is past the bound is left
// out, said once.
TEST(OpcPackage, TheWorkbooksOwnPartsPastTheBoundAreRead) {
    // Ten relationships in all: one sheet, six customXml entries, then the shared strings, styles
    // and theme, which stand far past the bound of 4.
    std::vector<std::pair<std::string, std::string>> wb = {
        {opc::RType("worksheet"), "worksheets/sheet1.xml"}};
    for (int i = 0; i < 6; ++i)
        wb.push_back({opc::RType("customXml"), "../customXml/item" + std::to_string(i) + ".xml"});
    wb.push_back({opc::RType("sharedStrings"), "sharedStrings.xml"});
    wb.push_back({opc::RType("styles"), "styles.xml"});
    wb.push_back({opc::RType("theme"), "theme/theme1.xml"});
    TOPC_XLSX xlsx;
    xlsx.MaxListItems = 4;
    rtl::TMemoryStream in(
        MakeZip({{"[Content_Types].xml", kTypes},
                 {"_rels/.rels", Rels({{opc::RType("officeDocument"), "xl/workbook.xml"}})},
                 {"xl/workbook.xml", "<workbook/>"},
                 {"xl/_rels/workbook.xml.rels", Rels(wb)},
                 {"xl/worksheets/sheet1.xml", "<worksheet/>"},
                 {"xl/sharedStrings.xml", "<sst/>"},
                 {"xl/styles.xml", "<styleSheet/>"},
                 {"xl/theme/theme1.xml", "<theme/>"}}));
    xlsx.OpenRead(in);
    TOPCItem* book = xlsx.Workbook();
    for (const char* kind : {"worksheet", "sharedStrings", "styles", "theme"})
        EXPECT_TRUE(book->FindByType(opc::RType(kind))) << kind;
    TOPCItemList custom;
    book->FindByType(opc::RType("customXml"), custom, true);
    // Four of the six customXml entries stay and two are left out. The sheet and the three parts
    // found by type stay besides these, so eight of the ten relationships are kept.
    EXPECT_EQ(custom.size(), 4u);
    EXPECT_EQ(xlsx.LeftOut(),
              std::vector<std::string>{"More than 4 relationships in one list: 2 "
                                       "relationships of xl/workbook.xml left out"});
}

// Reading a workbook's relationships looks each Id up in a hash: twice the relationships cost
// about twice the look-up work, and the look-up ignores case as Ids compare ("RID1" is rId1).
TEST(OpcPackage, RelationshipLookUpIsHashedAndIgnoresCase) {
    auto package = [](int ACount) {
        std::vector<std::pair<std::string, std::string>> rels;
        for (int i = 0; i < ACount; ++i)
            rels.push_back({opc::RType("externalLink"), "ext" + std::to_string(i) + ".xml"});
        return MakeZip({{"[Content_Types].xml", kTypes},
                        {"_rels/.rels", Rels({{opc::RType("officeDocument"), "xl/workbook.xml"}})},
                        {"xl/workbook.xml", "<workbook/>"},
                        {"xl/_rels/workbook.xml.rels", Rels(rels)}});
    };
    std::uint64_t steps[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
        const int count = twice ? 8000 : 4000;
        TOPC_XLSX xlsx;
        rtl::TMemoryStream in(package(count));
        // The counter belongs to the class and keeps running, so the work of one read is the
        // difference around OpenRead. The calls of Find below come after that difference is taken
        // and do not add to it.
        const std::uint64_t before = TOPCItem::LookupSteps();
        xlsx.OpenRead(in);
        steps[twice] = TOPCItem::LookupSteps() - before;
        ASSERT_EQ(xlsx.Workbook()->Count(), count);
        EXPECT_EQ(xlsx.Workbook()->Find("RID1"), xlsx.Workbook()->GetItems(0));
        // Ids start at 1 and positions at 0, so "rid4000" is the item at 3999. For the same reason
        // rId0 belongs to no item and must give null.
        EXPECT_EQ(xlsx.Workbook()->Find("rid" + std::to_string(count)),
                  xlsx.Workbook()->GetItems(count - 1));
        EXPECT_EQ(xlsx.Workbook()->Find("rId0"), nullptr);
    }
    // Twice the relationships should cost about twice the steps with a hash, but about four times
    // with a search through the list for each Id. The factor 3 lies between the two, and counting
    // steps keeps the result independent of the machine's speed.
    EXPECT_LT(double(steps[1]), 3.0 * double(steps[0])) << steps[0] << " then " << steps[1];
}

// One object goes through all the failures. A failed OpenRead leaves it open, so Close has to come
// before the next attempt; the tries that follow show that the object can be used again after
// that.
TEST(OpcPackage, OpenErrors) {
    TOPC_XLSX xlsx;
    rtl::TMemoryStream notZip(std::string("plain text"));
    EXPECT_THROW(xlsx.OpenRead(notZip), EZipError);
    xlsx.Close();
    rtl::TMemoryStream noTypes(MakeZip({{"a.xml", "<a/>"}}));
    try {
        xlsx.OpenRead(noTypes);
        FAIL();
    } catch (const EZipError& e) {
        EXPECT_STREQ(e.what(), "Can not find file [Content_Types].xml in ZIP");
    }
    EXPECT_THROW(xlsx.OpenRead(noTypes), EOPCError); // still open: "OPC is allready open"
    xlsx.Close();
    // Has a content type list but no root relationships, so the read gets past the previous error
    // and fails on the missing workbook instead.
    rtl::TMemoryStream noBook(MakeZip({{"[Content_Types].xml", kTypes}}));
    try {
        xlsx.OpenRead(noBook);
        FAIL();
    } catch (const EOPCError& e) {
        EXPECT_STREQ(e.what(), "Can not find workbook in OPC");
    }
    xlsx.Close();
    // With false as the second argument the read must still fail with the same exception type; the
    // message is not compared here.
    EXPECT_THROW(xlsx.OpenRead(noBook, false), EOPCError);
}
