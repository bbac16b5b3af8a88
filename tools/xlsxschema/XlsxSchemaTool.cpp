// xlsxschema PART.xml [-o OUT.xml]
// xlsxschema --batch LIST [--rules]   (each line of LIST: IN.xml TAB OUT.xml; one line of
//                               result each; --rules: no plain cell read directly, to compare)
// xlsxschema --events SHEET.xml (a worksheet part read through its events, nothing kept: the
//                               rows, cells and the process's peak memory in KB)
// Reads a SpreadsheetML part (workbook, styles, shared strings, worksheet, chart sheet, dialog
// sheet, comments, table), an external-link part, the extended properties, a chart part, a
// theme part, a drawing part or the user shapes of a chart through the schema classes, prints
// each report and what was read, and with -o writes the part back (streamed items are kept
// while reading and handed back while writing).
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Many parts in one run (the corpus test): "ok N" (N reports), "unknown" or "error: TEXT".
int Batch(const std::string& AList, bool ADirect) {
    std::ifstream list(AList);
    std::string line;
    while (std::getline(list, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            TSchemaPart part;
            part.DirectReading = ADirect;
            if (!part.Load(rtl::ReadFileBytes(line.substr(0, tab)))) {
                std::printf("unknown\n");
                continue;
            }
            std::ofstream(line.substr(tab + 1), std::ios::binary) << part.Save();
            std::printf("ok %zu\n", part.Reports.size());
        } catch (const std::exception& e) {
            std::printf("error: %s\n", e.what());
        }
    }
    return 0;
}

// Rows and cells streamed from the file as the package reader gets them; nothing is kept.
int Events(const std::string& APath) {
    sml::TVRKDocXLSX doc;
    long rows = 0, cells = 0;
    doc.Worksheet().FSheetData.FRow.FOnReadC = [&cells](TVRKBase*) { ++cells; };
    doc.Worksheet().FSheetData.FOnReadRow = [&rows](TVRKBase*) { ++rows; };
    rtl::TFileStream file(APath, rtl::TFileStream::fmOpenRead);
    doc.LoadFromStream(file);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %ld cells %ld peak-kb %ld\n", rows, cells, usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) return Batch(argv[2], true);
    if (argc == 4 && std::strcmp(argv[1], "--batch") == 0 && std::strcmp(argv[3], "--rules") == 0)
        return Batch(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--events") == 0) try {
            return Events(argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "xlsxschema: %s\n", e.what());
            return 1;
        }
    std::string in, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (in.empty())
            in = argv[i];
        else
            in.clear(), argc = 0;
    }
    if (in.empty()) {
        std::fprintf(stderr, "usage: xlsxschema PART.xml [-o OUT.xml]\n");
        return 2;
    }
    try {
        TSchemaPart part;
        if (!part.Load(rtl::ReadFileBytes(in))) {
            std::fprintf(stderr, "xlsxschema: %s is not a part the schema knows\n", in.c_str());
            return 1;
        }
        for (const std::string& r : part.Reports)
            std::printf("report: %s\n", r.c_str());
        for (const auto& [what, n] : part.Counts())
            std::printf("%s: %d\n", what.c_str(), n);
        if (!out.empty()) rtl::WriteFileAtomic(out, part.Save());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxschema: %s\n", e.what());
        return 1;
    }
    return 0;
}
