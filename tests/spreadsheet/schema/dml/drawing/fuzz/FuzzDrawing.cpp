// Fuzz loop of the drawing part reader: mutated sheet drawings and user shapes must read or
// raise an XML error, never crash; what was read must be written as a part that reads back and
// writes the same text again. The seeds are the corpus's drawing parts (when the corpus is at
// hand) and a few parts of every anchor and object kind. Without the corpus the run fails under
// CI (CI set); elsewhere it runs on the built-in parts and exits 77, which ctest shows as
// skipped.
//   fuzz_drawing [iterations] [seed] [seconds]
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "tests/graphics/svg/fuzz/FuzzMutate.h"
#include "tests/spreadsheet/schema/fuzz/FuzzLoadSave.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The namespace texts are macros because adjacent string literals join at compile time, which a
// std::string constant could not do inside the seeds. Each ends in a blank so that another
// attribute can follow directly.
#define NS_XDR "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
#define NS_A "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
#define NS_R "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
#define NS_MC "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
// Gives the four children the different values 1 to 4, so that a value read into the wrong field
// changes the written text.
#define FROM                                                                                       \
    "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>2</xdr:colOff><xdr:row>3</xdr:row>"                 \
    "<xdr:rowOff>4</xdr:rowOff></xdr:from>"

// Returns the two built-in parts first and then the corpus parts, so the list is not empty even
// without a corpus.
std::vector<std::string> Seeds() {
    // The first part packs a group with a shape and a connector, a picture anchor inside mc:Choice
    // and a chart frame into one drawing. The second covers user shapes with a text body.
    std::vector<std::string> seeds = {
        "<xdr:wsDr " NS_XDR NS_A NS_R NS_MC "><xdr:twoCellAnchor editAs=\"oneCell\">" FROM
        "<xdr:to><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>9</xdr:row><xdr:rowOff>0"
        "</xdr:rowOff></xdr:to><xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/>"
        "<xdr:cNvGrpSpPr><a:grpSpLocks noGrp=\"1\"/></xdr:cNvGrpSpPr></xdr:nvGrpSpPr><xdr:grpSpPr/>"
        "<xdr:sp macro=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/>"
        "</xdr:nvSpPr><xdr:spPr/></xdr:sp><xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"3\" "
        "name=\"c\"/><xdr:cNvCxnSpPr><a:stCxn id=\"2\" idx=\"1\"/></xdr:cNvCxnSpPr>"
        "</xdr:nvCxnSpPr><xdr:spPr/></xdr:cxnSp></xdr:grpSp><xdr:clientData "
        "fLocksWithSheet=\"0\"/></xdr:twoCellAnchor><mc:AlternateContent><mc:Choice "
        "Requires=\"a\"><xdr:oneCellAnchor>" FROM "<xdr:ext cx=\"1\" cy=\"2\"/><xdr:pic>"
        "<xdr:nvPicPr><xdr:cNvPr id=\"4\" name=\"p\"/><xdr:cNvPicPr preferRelativeResize=\"0\">"
        "<a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip "
        "r:embed=\"rId1\"/></xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/>"
        "</xdr:oneCellAnchor></mc:Choice></mc:AlternateContent><xdr:absoluteAnchor><xdr:pos "
        "x=\"1\" y=\"2\"/><xdr:ext cx=\"3\" cy=\"4\"/><xdr:graphicFrame macro=\"\">"
        "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"5\" name=\"f\"/><xdr:cNvGraphicFramePr>"
        "<a:graphicFrameLocks noGrp=\"1\"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>"
        "<xdr:xfrm/><a:graphic><a:graphicData uri=\"u\"><c:chart xmlns:c=\"http://schemas."
        "openxmlformats.org/drawingml/2006/chart\" r:id=\"rId2\"/></a:graphicData></a:graphic>"
        "</xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>",
        "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" " NS_A
        "><cdr:relSizeAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
        "chartDrawing\"><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.2</cdr:y></cdr:from><cdr:to><cdr:x>"
        "0.3</cdr:x><cdr:y>0.4</cdr:y></cdr:to><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"1\" "
        "name=\"t\"/><cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr/><cdr:txBody><a:bodyPr/>"
        "<a:p><a:r><a:t>x</a:t></a:r></a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor>"
        "</c:userShapes>",
    };
    // The corpus's drawing parts, at most 60 of them.
    std::error_code ec;
    std::vector<std::string> files;
    // With the error code passed in, a folder that cannot be opened gives an end iterator instead
    // of an exception, so the loop does not run and the built-in parts remain.
    for (const auto& e : std::filesystem::directory_iterator(ZV_CORPUS_FILES, ec))
        if (e.path().extension() == ".xlsx") files.push_back(e.path().string());
    // Directory order is unspecified. Sorting makes the cap below pick the same files each time,
    // which a run repeated with the same seed depends on.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        // 62 is the two built-in parts plus the 60 corpus parts. Adding a built-in part means
        // raising this number and the one in the inner loop.
        if (seeds.size() >= 62) break;
        try {
            rtl::TFileStream file(f, rtl::TFileStream::fmOpenRead);
            std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
            file.ReadBuffer(bytes.data(), bytes.size());
            TZipReader zip;
            // The archive text is moved into the reader, so bytes must not be used after this.
            zip.Open(std::move(bytes));
            for (int i = 0; i < zip.Count() && seeds.size() < 62; ++i) {
                const std::string& n = zip.Name(i);
                // rfind with position 0 tests the start of the name only.
                // "xl/drawings/drawing1.xml" passes, while "xl/drawings/_rels/drawing1.xml.rels"
                // fails at the prefix.
                if (n.rfind("xl/drawings/drawing", 0) == 0 && n.size() > 4 &&
                    n.compare(n.size() - 4, 4, ".xml") == 0) {
                    std::string part = zip.Read(i);
                    // Parts of 20000 bytes or more are left out and do not count towards the 60.
                    if (part.size() < 20000) seeds.push_back(std::move(part));
                }
            }
        } catch (const std::exception&) {
            // An archive that cannot be read is passed over and the next file is tried; parts
            // already taken from it stay in the list.
            continue;
        }
    }
    return seeds;
}

// Holds single delimiters, unpaired start and end tags and bare prefixes, so inserting one tends
// to break nesting or quoting. 99999999999999999999 lies above the unsigned 64-bit maximum of
// 18446744073709551615.
const std::vector<std::string> kFragments = {
    "<",
    ">",
    "/>",
    "</",
    "\"",
    "=",
    " ",
    "xdr:",
    "cdr:",
    "mc:",
    "<xdr:twoCellAnchor>",
    "</xdr:twoCellAnchor>",
    "<xdr:grpSp>",
    "</xdr:grpSp>",
    "<xdr:sp>",
    "</xdr:sp>",
    "<xdr:pic>",
    "</xdr:pic>",
    "<xdr:from>",
    "<xdr:col>",
    "</xdr:col>",
    "<c:chart r:id=\"rId1\"/>",
    "<a:graphicData uri=\"x\">",
    "</a:graphicData>",
    "<mc:AlternateContent>",
    "</mc:AlternateContent>",
    "<mc:Fallback>",
    "99999999999999999999",
    "-1",
    "editAs=\"",
    "<cdr:x>",
    "</cdr:x>",
    "<xdr:futureAnchor>",
};

} // namespace

int main(int argc, char** argv) {
    const bool corpusMissing = !std::filesystem::is_directory(ZV_CORPUS_FILES);
    // Only the presence of the variable counts, so CI set to "0" or to nothing also makes the run
    // fail here, before a seed is read.
    if (corpusMissing && std::getenv("CI")) {
        std::fprintf(stderr, "fuzz_drawing: corpus missing: %s\n", ZV_CORPUS_FILES);
        return 1;
    }
    const int status = RunWriteBackFuzz("fuzz_drawing", argc, argv, Seeds(), kFragments,
                                        LoadAndSave<xdr::TVRKDocXLSXDrawing>);
    // Code 77 replaces a zero status only. A failure found with the built-in parts keeps its own
    // exit code and is not hidden as a skip.
    if (status == 0 && corpusMissing) {
        std::printf("fuzz_drawing: corpus missing: %s; the built-in parts alone (skipped)\n",
                    ZV_CORPUS_FILES);
        return 77;
    }
    return status;
}
