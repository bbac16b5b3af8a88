// dmlxml FRAGMENT.xml [-o OUT.xml]
// dmlxml --batch LIST      (each line of LIST: IN.xml TAB OUT.xml; one line of result each)
// Reads one DrawingML element through the schema classes, prints each report, and with -o
// writes it back: a fill, line, effect list or container, colour or picture reference; a
// paragraph (a:p), run or paragraph properties, list style, body properties; a text body
// (c:rich, c:txPr, xdr:txBody); a shape (xdr:sp, cdr:sp), shape properties (xdr:spPr,
// c:spPr), group-shape properties, a shape style; a geometry, transform, 3-D scene or shape;
// theme elements (a:themeElements) or a custom colour list.
#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads AXml; the reports go to AReports. Returns the element written back.
std::string RoundTrip(const std::string& AXml, std::vector<std::string>& AReports) {
    dml::TVRKDocDrawingFragment doc;
    doc.Errors().SetErrorEvent(
        [&AReports](TVrkPErrors* AErrors) { AReports.push_back(AErrors->LastErrorText()); });
    doc.LoadFromString(AXml);
    return doc.SaveToString();
}

// Many fragments in one run (the corpus test): "ok N" (N reports) or "error: TEXT".
int Batch(const std::string& AList) {
    std::ifstream list(AList);
    std::string line;
    while (std::getline(list, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            std::vector<std::string> reports;
            std::string out = RoundTrip(rtl::ReadFileBytes(line.substr(0, tab)), reports);
            std::ofstream(line.substr(tab + 1), std::ios::binary) << out;
            std::printf("ok %zu\n", reports.size());
        } catch (const std::exception& e) {
            std::printf("error: %s\n", e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) return Batch(argv[2]);
    std::string in, out;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (in.empty())
            in = argv[i];
        else
            bad = true;
    }
    if (in.empty() || bad) {
        std::fprintf(stderr, "usage: dmlxml FRAGMENT.xml [-o OUT.xml]\n");
        return 2;
    }
    try {
        std::vector<std::string> reports;
        std::string xml = RoundTrip(rtl::ReadFileBytes(in), reports);
        for (const std::string& r : reports)
            std::printf("report: %s\n", r.c_str());
        if (xml.empty()) {
            std::fprintf(stderr, "dmlxml: %s holds no element of the family\n", in.c_str());
            return 1;
        }
        if (out.empty())
            std::fwrite(xml.data(), 1, xml.size(), stdout);
        else
            rtl::WriteFileAtomic(out, xml);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dmlxml: %s\n", e.what());
        return 1;
    }
    return 0;
}
