// pivotcache PART.xml [-o OUT.xml]   (OUT "-": standard output)
// pivotcache --batch LIST [--rules] (each line of LIST: IN.xml TAB OUT.xml; one result line
//                                   each; --rules: no record read directly, to compare)
// pivotcache --build DATA.tsv DIR  (writes DIR/pivotCacheDefinition1.xml and
//                                   DIR/pivotCacheRecords1.xml)
// Reads a pivot cache definition or records part, prints each report and what was read, and
// with -o writes the part back. --build puts the TSV's cells (first line the headers) into a
// cell store, builds a cache over them with every field used and writes both parts. A cell is
// typed by its text: empty is no cell, TRUE/FALSE a Boolean, an error text (#N/A) an error,
// yyyy-mm-dd or yyyy-mm-ddThh:nn:ss a date, a number a number, anything else text. The user's
// locale is in force; what is written does not depend on it.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "tests/spreadsheet/model/StoreCells.h"
#include "tools/pivotcache/PivotParts.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// "-" is standard output; any other path is written whole or not at all (a path that is no
// regular file is refused).
void WriteFile(const std::string& APath, const std::string& ABytes) {
    if (APath != "-") return rtl::WriteFileAtomic(APath, ABytes);
    if (std::fwrite(ABytes.data(), 1, ABytes.size(), stdout) != ABytes.size() ||
        std::fflush(stdout) != 0)
        throw std::runtime_error("cannot write standard output");
}

int Batch(const std::string& AList, bool ADirect) {
    std::ifstream list(AList);
    std::string line;
    while (std::getline(list, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            TPivotPart part;
            part.DirectReading = ADirect;
            part.Load(rtl::ReadFileBytes(line.substr(0, tab)));
            WriteFile(line.substr(tab + 1), part.Save());
            std::printf("ok %zu\n", part.Reports.size());
        } catch (const std::exception& e) {
            std::printf("error: %s\n", e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

void PutCell(xls::test::TStoreCells& ACells, int32_t ACol, int32_t ARow, const std::string& AText) {
    if (AText.empty()) return;
    if (AText == "TRUE" || AText == "FALSE")
        return ACells.SetAsBoolean(ACol, ARow, AText == "TRUE");
    for (int e = 1; e < 9; ++e)
        if (AText == xls::Xc12CellErrorNames[e])
            return ACells.SetAsError(ACol, ARow, static_cast<xls::TXc12CellError>(e));
    if (AText.size() >= 10 && AText[4] == '-' && AText[7] == '-') {
        rtl::TDateTime d = XmlStrToDateTime(AText);
        if (d != 0) {
            ACells.Dates.insert({ACol, ARow});
            return ACells.SetAsFloat(ACol, ARow, d);
        }
    }
    double v = 0;
    auto r = std::from_chars(AText.data(), AText.data() + AText.size(), v);
    if (r.ec == std::errc() && r.ptr == AText.data() + AText.size())
        return ACells.SetAsFloat(ACol, ARow, v);
    ACells.SetAsString(ACol, ARow, AText);
}

int Build(const std::string& ATsv, const std::string& ADir) {
    xls::test::TSheet sheet;
    auto cells = std::make_unique<xls::test::TStoreCells>(&sheet.Cells, "Data");
    std::ifstream in(ATsv, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", ATsv.c_str());
        return 1;
    }
    std::string line;
    int32_t rows = 0, cols = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int32_t c = 0;
        for (std::size_t start = 0;; ++c) {
            std::size_t tab = line.find('\t', start);
            PutCell(*cells, c, rows, line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        cols = std::max(cols, c + 1);
        ++rows;
    }
    if (rows < 1) {
        std::fprintf(stderr, "%s holds no header line\n", ATsv.c_str());
        return 1;
    }
    cells->SetArea(0, 0, cols - 1, rows - 1);
    pivot::TVRKDocPivot doc;
    pivot::TCT_pivotCacheDefinition def(&doc);
    if (!def.AddFields(std::move(cells))) {
        std::fprintf(stderr, "a column has no usable header\n");
        return 1;
    }
    for (int i = 0; i < def.FCacheFields.Count(); ++i)
        def.FCacheFields[i]->FSharedItems->FValues.FUsed = true;
    def.CacheValues();
    rtl::TMemoryStream d, r;
    doc.SaveDefinition(d, def);
    doc.SaveRecords(r, def.FRecords);
    WriteFile(ADir + "/pivotCacheDefinition1.xml", std::string(static_cast<const char*>(d.Memory()),
                                                               static_cast<std::size_t>(d.Size())));
    WriteFile(ADir + "/pivotCacheRecords1.xml", std::string(static_cast<const char*>(r.Memory()),
                                                            static_cast<std::size_t>(r.Size())));
    std::printf("fields %d records %d\n", def.FCacheFields.Count(), def.FRecords.Count());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The user's locale is in force, as in the program: nothing written may depend on it.
    std::setlocale(LC_ALL, "");
    try {
        if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) return Batch(argv[2], true);
        if (argc == 4 && std::strcmp(argv[1], "--batch") == 0 &&
            std::strcmp(argv[3], "--rules") == 0)
            return Batch(argv[2], false);
        if (argc == 4 && std::strcmp(argv[1], "--build") == 0) return Build(argv[2], argv[3]);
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
            std::fprintf(stderr,
                         "usage: pivotcache PART.xml [-o OUT.xml] | --build DATA.tsv DIR\n");
            return 2;
        }
        TPivotPart part;
        part.Load(rtl::ReadFileBytes(in));
        // What is printed goes to standard error when the part itself goes to standard output.
        FILE* text = out == "-" ? stderr : stdout;
        for (const std::string& r : part.Reports)
            std::fprintf(text, "report: %s\n", r.c_str());
        if (part.IsRecords) {
            std::fprintf(text, "records %d values %zu\n", part.Records.Count(),
                         part.Records.ValueCount());
        } else {
            const auto& f = part.Definition.FCacheFields;
            int items = 0;
            for (int i = 0; i < f.Count(); ++i)
                if (f[i]->FSharedItems) items += f[i]->FSharedItems->FItems.Count();
            std::fprintf(text, "fields %d shared items %d\n", f.Count(), items);
        }
        if (!out.empty()) WriteFile(out, part.Save());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
