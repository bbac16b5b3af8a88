// Fuzz loop of the package reader: packages whose relationship parts and content types are
// mutated (and now and then the archive bytes themselves) must open with warnings or raise a
// library error; an opened package's parts are read and kept without a crash.
//   fuzz_opc [iterations] [seed] [seconds]   (iterations 0: run for the seconds)
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The starting point of every package: one officeDocument relationship whose target is taken from
// the package root. Package stores it as _rels/.rels, and a mutation here can cut off the workbook
// and all that hangs on it.
const std::string kRoot =
    "<Relationships xmlns=\"p\"><Relationship Id=\"rId1\" Type=\"http://schemas."
    "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// Three kinds of target: one relative to xl/, one that climbs out of xl/ and back in
// ("../xl/styles.xml" from xl/ is xl/styles.xml), and an external one that names no part of the
// package.
const std::string kBook =
    "<Relationships xmlns=\"p\"><Relationship Id=\"rId1\" Type=\"http://schemas."
    "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"t\" "
    "Target=\"../xl/styles.xml\"/><Relationship Id=\"rId3\" Type=\"h\" Target=\"http://x/\" "
    "TargetMode=\"External\"/></Relationships>";
// Resolved from xl/worksheets/, the target is xl/drawings/d1.xml, which Package never adds, so
// this link dangles even when the text is not mutated.
const std::string kSheet = "<Relationships><Relationship Id=\"rId1\" Type=\"d\" "
                           "Target=\"../drawings/d1.xml\"/></Relationships>";
const std::string kTypes = "<Types xmlns=\"c\"><Default Extension=\"xml\" ContentType=\"x\"/>"
                           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"w\"/></Types>";

const std::vector<std::string> kFragments = {"<",
                                             ">",
                                             "/>",
                                             "\"",
                                             "=",
                                             "&amp;",
                                             "../",
                                             "/",
                                             "rId1",
                                             "Target=\"",
                                             "<Relationship ",
                                             "TargetMode=\"External\" ",
                                             "Id=\"rId2\" ",
                                             "xl/workbook.xml",
                                             "sheet1.xml",
                                             "\xC3\x85"};

// Builds one archive, taking every random choice from ARng. The workbook, sheet and styles parts
// stay fixed; only the content types and the three relationship parts go through m.
std::string Package(std::mt19937& ARng) {
    auto m = [&](const std::string& s) {
        // A remainder of 1 or 2 mutates the text and 0 keeps it, so about a third of these parts
        // stay intact and damage in one part often meets valid text in another.
        return ARng() % 3 ? MutateText(s, ARng, {kFragments, 24, true}) : s;
    };
    TZipWriter w;
    w.Add("[Content_Types].xml", m(kTypes));
    w.Add("_rels/.rels", m(kRoot));
    w.Add("xl/workbook.xml", "<workbook/>");
    w.Add("xl/_rels/workbook.xml.rels", m(kBook));
    w.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
    w.Add("xl/worksheets/_rels/sheet1.xml.rels", m(kSheet));
    w.Add("xl/styles.xml", "<styleSheet/>");
    std::string bytes = w.Finish();
    // About one archive in ten gets four random byte writes after Finish, so they can hit zip
    // headers or packed data as well as XML. The modulo needs a non-empty archive, which the seven
    // entries ensure.
    if (ARng() % 10 == 0)
        for (int i = 0; i < 4; ++i)
            bytes[ARng() % bytes.size()] = char(ARng());
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    TFuzzRun run(argc, argv, 1000);
    // One generator serves the whole run, so a package depends on the seed and on all the draws
    // made for the packages before it.
    std::mt19937 rng(run.Seed());
    long opened = 0, warned = 0;
    while (run.Next()) {
        // Declared before xlsx so that the stream outlives the reader that was opened on it.
        rtl::TMemoryStream in(Package(rng));
        TOPC_XLSX xlsx;
        try {
            xlsx.OpenRead(in);
            ++opened;
            // Adds 0 or 1, so this counts packages rather than warnings, and only warnings present
            // right after opening.
            warned += !xlsx.Warnings().empty();
            xlsx.ReadWorkbook();
            xlsx.ReadStyles();
            TOPCItemList kept;
            xlsx.SaveUnchecked(kept);
        } catch (const rtl::Exception&) {
        }
        // Reached after a caught library error too, so closing is also tried on a package whose
        // opening failed halfway. Other exception types are not caught and end the run.
        xlsx.Close();
    }
    std::printf("fuzz_opc: %ld packages, %ld opened, %ld with warnings\n", run.Done(), opened,
                warned);
    return 0;
}
