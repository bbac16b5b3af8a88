// pivotcache PART.xml [-o OUT.xml]
// pivotcache --batch LIST          (each line of LIST: IN.xml TAB OUT.xml; one result line each)
// pivotcache --build DATA.tsv DIR  (writes DIR/pivotCacheDefinition1.xml and
//                                   DIR/pivotCacheRecords1.xml)
// Reads a pivot cache definition or records part, prints each report and what was read, and
// with -o writes the part back. --build puts the TSV's cells (first line the headers) into a
// cell store, builds a cache over them with every field used and writes both parts. A cell is
// typed by its text: empty is no cell, TRUE/FALSE a Boolean, an error text (#N/A) an error,
// yyyy-mm-dd or yyyy-mm-ddThh:nn:ss a date, a number a number, anything else text.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/pivot/vrkParserPivot.h"
#include "tests/spreadsheet/model/StoreCells.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + APath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& APath, const std::string& ABytes) {
    std::ofstream out(APath, std::ios::binary);
    out << ABytes;
    if (!out) throw std::runtime_error("cannot write " + APath);
}

// One part read: its kind, reports and the element tree.
struct TPart {
    pivot::TVRKDocPivot Doc;
    pivot::TCT_pivotCacheDefinition Definition{&Doc};
    pivot::TCT_PivotCacheRecords& Records = Definition.FRecords;
    bool IsRecords = false;
    std::vector<std::string> Reports;

    TPart() {
        Doc.Errors().SetErrorEvent(
            [this](TVrkPErrors* AErrors) { Reports.push_back(AErrors->LastErrorText()); });
    }
    void Load(const std::string& ABytes) {
        // The top element's local name decides (any prefix).
        std::size_t p = ABytes.find("pivotCacheRecords");
        std::size_t q = ABytes.find("pivotCacheDefinition");
        IsRecords = p != std::string::npos && (q == std::string::npos || p < q);
        rtl::TMemoryStream in;
        in.WriteBuffer(ABytes.data(), ABytes.size());
        in.SetPosition(0);
        if (IsRecords)
            Doc.LoadRecords(in, Records);
        else
            Doc.LoadDefinition(in, Definition);
    }
    std::string Save() {
        rtl::TMemoryStream out;
        if (IsRecords)
            Doc.SaveRecords(out, Records);
        else
            Doc.SaveDefinition(out, Definition);
        return std::string(static_cast<const char*>(out.Memory()),
                           static_cast<std::size_t>(out.Size()));
    }
};

int Batch(const std::string& AList) {
    std::ifstream list(AList);
    std::string line;
    while (std::getline(list, line)) {
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            TPart part;
            part.Load(ReadFile(line.substr(0, tab)));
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
    try {
        if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) return Batch(argv[2]);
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
        TPart part;
        part.Load(ReadFile(in));
        for (const std::string& r : part.Reports)
            std::printf("report: %s\n", r.c_str());
        if (part.IsRecords) {
            std::printf("records %d values %zu\n", part.Records.Count(), part.Records.ValueCount());
        } else {
            const auto& f = part.Definition.FCacheFields;
            int items = 0;
            for (int i = 0; i < f.Count(); ++i)
                if (f[i]->FSharedItems) items += f[i]->FSharedItems->FItems.Count();
            std::printf("fields %d shared items %d\n", f.Count(), items);
        }
        if (!out.empty()) WriteFile(out, part.Save());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
