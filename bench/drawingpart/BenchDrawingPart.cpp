// bench_drawingpart [ANCHORS] [FOLDER OF openpyxl_drawing.py]
// A drawing part of ANCHORS anchors (pictures, text boxes, connectors and groups in turn, as
// the corpus's drawings hold them) read into its tree and written back (best wall time and
// median CPU time of five runs), beside the bare streaming reader walking the same bytes and
// openpyxl's SpreadsheetDrawing.from_tree and _write on them. The parts both sides wrote back are
// compared element by element (bench/part_compare.py: every element's path, attributes and text,
// numbers by value, prefixes and attribute order aside); the bench fails when they differ or
// when the anchor counts do. Peak memory is the growth of the process's peak while the part is read
// and written, against the part's size.
#include "bench/BareWalk.h"
#include "bench/ColdRun.h"
#include "bench/Measure.h"
#include "bench/Summary.h"
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Marker(const char* AName, int ACol, int ARow) {
    return std::string("<xdr:") + AName + "><xdr:col>" + std::to_string(ACol) +
           "</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>" + std::to_string(ARow) +
           "</xdr:row><xdr:rowOff>25400</xdr:rowOff></xdr:" + AName + ">";
}

// A text box (openpyxl cannot write the text-box flag, so it is left out).
std::string Shape(int AId) {
    std::string id = std::to_string(AId);
    return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + id +
           "\" name=\"Shape " + id +
           "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext "
           "cx=\"3\" cy=\"4\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr "
           "val=\"lt1\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"lt1\">"
           "<a:shade val=\"50000\"/></a:schemeClr></a:solidFill></a:ln></xdr:spPr><xdr:txBody>"
           "<a:bodyPr vertOverflow=\"clip\" rtlCol=\"0\" anchor=\"t\"/><a:lstStyle/><a:p><a:r>"
           "<a:rPr lang=\"sv-SE\" sz=\"1100\"/><a:t>Text " +
           id + "</a:t></a:r></a:p></xdr:txBody></xdr:sp>";
}

std::string Picture(int AId) {
    std::string id = std::to_string(AId);
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + id + "\" name=\"Picture " + id +
           "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
           "<xdr:blipFill><a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch>"
           "</xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

std::string Connector(int AId) {
    std::string id = std::to_string(AId);
    return "<xdr:cxnSp macro=\"\"><xdr:nvCxnSpPr><xdr:cNvPr id=\"" + id + "\" name=\"Line " + id +
           "\"/><xdr:cNvCxnSpPr><a:stCxn id=\"2\" idx=\"3\"/></xdr:cNvCxnSpPr>"
           "</xdr:nvCxnSpPr><xdr:spPr><a:xfrm flipV=\"1\"><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" "
           "cy=\"4\"/></a:xfrm><a:prstGeom prst=\"straightConnector1\"><a:avLst/></a:prstGeom>"
           "<a:ln><a:tailEnd type=\"triangle\"/></a:ln></xdr:spPr><xdr:style><a:lnRef idx=\"1\">"
           "<a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"0\"><a:schemeClr "
           "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/>"
           "</a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef>"
           "</xdr:style></xdr:cxnSp>";
}

std::string MakePart(int AAnchors) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr "
                    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                    "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
                    "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships\">";
    for (int i = 0; i < AAnchors; ++i) {
        int row = i * 3, id = i * 4 + 2;
        std::string object;
        // openpyxl cannot write a shape that an anchor holds directly, so text boxes stand in
        // groups.
        auto group = [&](const std::string& AMembers) {
            return "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"" + std::to_string(id) +
                   "\" name=\"Group\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm>"
                   "<a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/><a:chOff x=\"1\" y=\"2\"/>"
                   "<a:chExt cx=\"3\" cy=\"4\"/></a:xfrm></xdr:grpSpPr>" +
                   AMembers + "</xdr:grpSp>";
        };
        switch (i % 4) {
        case 0:
            object = Picture(id);
            break;
        case 1:
            object = group(Shape(id + 1));
            break;
        case 2:
            object = Connector(id);
            break;
        default:
            object = group(Shape(id + 1) + Picture(id + 2));
        }
        if (i % 8 == 4) // a picture
            x += "<xdr:oneCellAnchor>" + Marker("from", 1, row) + "<xdr:ext cx=\"9\" cy=\"9\"/>" +
                 object + "<xdr:clientData/></xdr:oneCellAnchor>";
        else
            x += "<xdr:twoCellAnchor editAs=\"oneCell\">" + Marker("from", 1, row) +
                 Marker("to", 4, row + 2) + object + "<xdr:clientData/></xdr:twoCellAnchor>";
    }
    return x + "</xdr:wsDr>";
}

using coldrun::Since;

// The elements openpyxl writes back as it read them: the anchors, their cells and sizes, the
// pictures' names, ids and images, pictures' and connectors' frames and geometry, a group's name
// and id.
constexpr const char* kShared =
    "^/xdr:wsDr/xdr:\\w+Anchor(/xdr:(from|to|ext|pos)(/.*)?|/xdr:pic/xdr:nvPicPr/xdr:cNvPr|"
    "/xdr:pic/xdr:blipFill/a:blip|/xdr:(pic|cxnSp)/xdr:spPr/a:(xfrm(/.*)?|prstGeom)|"
    "/xdr:grpSp/xdr:nvGrpSpPr/xdr:cNvPr)?$";

} // namespace

int main(int argc, char** argv) {
    int anchors = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_drawingpart." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string part = MakePart(anchors), file = dir + "/drawing.xml";
    std::ofstream(file, std::ios::binary) << part;

    const long peak0 = coldrun::PeakKb();
    long growth = 0;
    std::size_t written = 0;
    const std::string oursFile = dir + "/ours.xml", peerFile = dir + "/openpyxl.xml";
    {
        xdr::TVRKDocXLSXDrawing doc;
        doc.LoadFromString(part);
        std::string out = doc.SaveToString();
        growth = coldrun::PeakKb() - peak0;
        written = out.size();
        std::ofstream(oursFile, std::ios::binary) << out; // compared with openpyxl's below
    }
    // Best wall time of five runs, and the median CPU time (steadier on a loaded machine).
    double read = 1e9, write = 1e9, bare = 1e9;
    std::vector<double> cpuOurs, cpuBare;
    long ours = 0;
    for (int run = 0; run < 5; ++run) {
        double c0 = measure::CpuSeconds();
        auto t0 = coldrun::Clock::now();
        xdr::TVRKDocXLSXDrawing doc;
        doc.LoadFromString(part);
        read = std::min(read, Since(t0));
        ours = doc.GetWsDr().FAnchors.Count();
        t0 = coldrun::Clock::now();
        std::string out = doc.SaveToString();
        write = std::min(write, Since(t0));
        cpuOurs.push_back(measure::CpuSeconds() - c0);
        c0 = measure::CpuSeconds();
        t0 = coldrun::Clock::now();
        // The same bytes read in place, as LoadFromString reads them (no copy on either side).
        xls::TPointerMemoryStream in;
        in.SetStreamData(part.data(), part.size());
        coldrun::TBareWalk walk;
        walk.LoadFromStream(&in, false);
        bare = std::min(bare, Since(t0));
        cpuBare.push_back(measure::CpuSeconds() - c0);
    }
    std::printf("part: %zu bytes, %ld anchors; written back %zu bytes\n", part.size(), ours,
                written);
    std::printf("  schema peak growth (the part's text, tree and written text) %ld KB = %.2f x "
                "the part (target 3)\n",
                growth, growth * 1024.0 / double(part.size()));
    std::printf("  schema   read %8.4f s  write %8.4f s\n", read, write);
    std::printf("  bare     walk %8.4f s   schema read+write / bare walk %.2f (target 3)\n", bare,
                (read + write) / bare);
    std::printf("  cpu medians: schema read+write %.4f s, bare walk %.4f s: %.2f (target 3)\n",
                measure::Median(cpuOurs), measure::Median(cpuBare),
                measure::Median(cpuOurs) / measure::Median(cpuBare));
    // The bare walk builds nothing to compare with: only the time is held against it.
    benchsummary::PrintChecked("read+write (schema / bare walk)", "cpu", measure::Median(cpuOurs),
                               measure::Median(cpuBare), "timing only, nothing to compare");
    double pyRead = 0, pyWrite = 0;
    long pyAnchors = -1;
    std::string cmd = "/usr/bin/python3 " + here + "/openpyxl_drawing.py " + file + " " + peerFile +
                      " 2>/dev/null";
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf %ld", &pyRead, &pyWrite, &pyAnchors) != 3) pyRead = 0;
        pclose(f);
    }
    if (pyRead <= 0) {
        std::printf("  openpyxl not available\n");
        std::filesystem::remove_all(dir);
        return 0;
    }
    std::printf("  openpyxl read %8.4f s  write %8.4f s  %ld anchors\n", pyRead, pyWrite,
                pyAnchors);
    std::printf("  openpyxl / schema: %.1f (target 5)\n", (pyRead + pyWrite) / (read + write));
    // The parts written back, element by element: ours against the part read, all of it; ours
    // against openpyxl's, over what openpyxl writes back (it drops a group's members and its
    // frame, adds a line to pictures, writes a connector's names and avLst in other namespaces
    // and its anchors kind by kind).
    const std::string compare = "/usr/bin/python3 " + here + "/../part_compare.py ";
    const bool same = pyAnchors == ours &&
                      std::system((compare + "'drawing part written back (the part read)' " +
                                   oursFile + " " + file)
                                      .c_str()) == 0 &&
                      std::system((compare + "'drawing part written back (openpyxl)' " + oursFile +
                                   " " + peerFile + " --by-kind --only '" + kShared + "'")
                                      .c_str()) == 0;
    benchsummary::Print("read+write (openpyxl)", "wall", read + write, pyRead + pyWrite, same);
    if (!same) {
        std::printf("  the anchor counts or the written parts differ\n");
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
