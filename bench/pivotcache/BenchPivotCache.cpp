// bench_pivotcache [RECORDS [ROWS [PEER_FOLDER]]]   (run.sh gives the folder of the peers)
// (a) A cache records part of RECORDS records x 10 fields (six indexes, two numbers, a text, a
// date), held deflated in a package, read into the packed store and written back, beside the
// bare streaming reader walking the part and openpyxl's RecordList.from_tree and to_tree. Every
// side reads the part from the package, opened before the clock, inflating it inside the clock.
// Every side is timed warm: ours and the bare read medians of five runs in this process (the
// write goes to a sink that keeps only the size, so the writer is timed, not a growing
// buffer), openpyxl a first run and then the median of five in one interpreter. All sides must
// count the same records and values; the part we write back and the part openpyxl writes are
// each compared element by element with the part read (bench/part_compare.py). Prints wall and
// CPU ratios and the store's bytes per value (target: at most 16).
// (b) AddFields and CacheValues over ROWS rows x 10 columns of a worksheet's cell store, every
// field used, medians of five runs; beside pandas factorize per column over the same cells
// (from a TSV; a first run, then the median of five in one interpreter) and LibreOffice Calc
// putting a data pilot over the same cells loaded from that TSV, every column a page field (its
// descriptor made and the table inserted timed; a first run, then the median of five in one
// office; see libreoffice_datapilot.py). Each field's distinct items are compared: with
// pandas' in the order first met (as both keep them), with LibreOffice's as sets (it orders
// them its own way). Every side's time is its CPU time (the machine may be shared);
// LibreOffice's also its wall time, as it collects the columns on several threads.
// Any difference prints "checked: DIFFER" and the bench exits 1.
#include "bench/Measure.h"
#include "bench/SizeSink.h"
#include "bench/Summary.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/schema/pivot/vrkParserPivot.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MakeRecords(int ACount) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<pivotCacheRecords xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                    "2006/main\" count=\"" +
                    std::to_string(ACount) + "\">";
    for (int i = 0; i < ACount; ++i) {
        s += "<r>";
        for (int k = 0; k < 6; ++k)
            s += "<x v=\"" + std::to_string((i * (k + 3)) % (10 + 7 * k)) + "\"/>";
        s += "<n v=\"" + std::to_string(i * 0.25) + "\"/><n v=\"" + std::to_string(i % 1000) +
             "\"/><s v=\"Customer " + std::to_string(i % 5000) + "\"/><d v=\"2016-01-" +
             std::to_string(10 + i % 20) + "T00:00:00\"/></r>";
    }
    return s + "</pivotCacheRecords>";
}

class TBare : public TVrkReadXML {
public:
    long Records = 0, Values = 0;
    void BeginTag() override {
        if (CmpTag("r"))
            ++Records;
        else if (!CmpTag("pivotCacheRecords"))
            ++Values;
    }
};

constexpr const char* kRecordsPart = "xl/pivotCache/pivotCacheRecords1.xml";

// A package holding the records part (deflated, as a saved workbook holds it).
void WritePackage(const std::string& APath, const std::string& APart) {
    TZipWriter zip;
    zip.Add("[Content_Types].xml",
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/pivotCache/pivotCacheRecords1.xml\" ContentType="
            "\"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml\""
            "/></Types>");
    zip.Add(kRecordsPart, APart);
    const std::string bytes = zip.Finish();
    rtl::TFileStream f(APath, rtl::TFileStream::fmCreate);
    f.WriteBuffer(bytes.data(), bytes.size());
}

// Runs a comparing script; its output goes to ours, its exit status tells whether it agreed.
bool Agrees(const std::string& ACommand) {
    std::fflush(stdout);
    return std::system(ACommand.c_str()) == 0;
}

// The distinct items of each field, one line a field in the items' order, items separated by
// tabs: "n:" and a number ("%.17g"), "s:" and a text, else the kind's letter and the value's
// identity text.
using TItems = std::vector<std::vector<std::string>>;

TItems ReadItems(const std::string& APath) {
    TItems out;
    std::ifstream f(APath, std::ios::binary);
    for (std::string line; std::getline(f, line);) {
        std::vector<std::string> items;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            items.push_back(line.substr(at, tab - at));
        if (!line.empty()) items.push_back(line.substr(at));
        out.push_back(std::move(items));
    }
    return out;
}

TItems OurItems(const pivot::TCT_pivotCacheDefinition& ADef, int AFields) {
    TItems out(AFields);
    for (int c = 0; c < AFields; ++c) {
        const auto& list = ADef.FCacheFields[c]->FSharedItems->FValues.FValueList;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const xls::TXLSSharedItemsValue& v = *list[i];
            char num[40];
            switch (v.Type_()) {
            case xls::xsivtNumeric:
                std::snprintf(num, sizeof num, "n:%.17g", v.GetAsNumeric());
                out[c].emplace_back(num);
                break;
            case xls::xsivtString:
                out[c].push_back("s:" + v.GetAsString());
                break;
            default:
                out[c].push_back(std::to_string(int(v.Type_())) + ":" + v.GetAsIdString());
            }
        }
    }
    return out;
}

// Compares a peer's items with ours field by field (in order, or as sets when AAsSets); prints
// the first differences and answers whether all agree.
bool SameItems(const char* APeer, TItems AOurs, TItems APeerItems, bool AAsSets) {
    if (APeerItems.size() != AOurs.size()) {
        std::printf("build: %s gave items of %zu fields, ours %zu\n", APeer, APeerItems.size(),
                    AOurs.size());
        return false;
    }
    bool same = true;
    long compared = 0;
    for (std::size_t c = 0; c < AOurs.size(); ++c) {
        auto& a = AOurs[c];
        auto& b = APeerItems[c];
        if (AAsSets) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
        }
        compared += static_cast<long>(std::max(a.size(), b.size()));
        if (a == b) continue;
        same = false;
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        std::printf("build: field %zu: %zu items ours, %zu %s; item %zu ours \"%s\", %s \"%s\"\n",
                    c, a.size(), b.size(), APeer, i, i < a.size() ? a[i].c_str() : "(none)", APeer,
                    i < b.size() ? b[i].c_str() : "(none)");
    }
    std::printf("build: items of every field compared with %s (%s): %ld items, %s\n", APeer,
                AAsSets ? "as sets" : "in order", compared, same ? "equal" : "DIFFER");
    return same;
}

} // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string peers = argc > 3 ? argv[3] : "bench/pivotcache";
    const std::string python = "/usr/bin/python3 " + peers + "/";
    constexpr int kRuns = 5, kFields = 10;
    // A folder of this run's own: two runs at once must not write or remove each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_pivotcache." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    bool ok = true;

    // (a) records part: each side reads it from the package, timed warm, medians of five runs.
    const std::string part = MakeRecords(records);
    const std::string pkg = (dir / "records.xlsx").string();
    WritePackage(pkg, part);
    TZipReader zip;
    {
        const int fd = ::open(pkg.c_str(), O_RDONLY | O_CLOEXEC);
        zip.OpenFile(fd);
        ::close(fd);
    }
    const int entry = zip.Find(kRecordsPart);
    std::unique_ptr<rtl::TStream> file;
    auto open = [&] { file = zip.OpenEntry(entry); }; // before the clock; inflated as read
    pivot::TVRKDocPivot doc;
    pivot::TCT_pivotCacheDefinition def(&doc);
    auto counts = [&] {
        return std::to_string(def.FRecords.Count()) + " records, " +
               std::to_string(def.FRecords.ValueCount()) + " values";
    };
    auto clearAndOpen = [&] {
        def.FRecords.Clear();
        open();
    };
    const measure::TStats read = measure::Run(
        "ours", kRuns, clearAndOpen, [&] { doc.LoadRecords(*file, def.FRecords); }, counts, ok);
    // The same part with every record through the element rules (what the direct reading saves).
    doc.Reader().SetDirectReading(false);
    measure::TStats rules = measure::Run(
        "ours", kRuns, clearAndOpen, [&] { doc.LoadRecords(*file, def.FRecords); }, counts, ok);
    rules.Side = "rules";
    doc.Reader().SetDirectReading(true);
    TSizeSink sink;
    const measure::TStats write = measure::Run(
        "ours", kRuns, [&] { sink.Bytes = 0; }, [&] { doc.SaveRecords(sink, def.FRecords); },
        [&] { return std::to_string(sink.Bytes) + " bytes"; }, ok);
    TBare bare;
    const measure::TStats bareRead = measure::Run(
        "bare", kRuns,
        [&] {
            bare.Records = bare.Values = 0;
            open();
        },
        [&] { bare.LoadFromStream(file.get()); },
        [&] {
            return std::to_string(bare.Records) + " records, " + std::to_string(bare.Values) +
                   " values";
        },
        ok);
    file.reset();
    std::printf("records part: %zu bytes, %lld in the package\n", part.size(),
                static_cast<long long>(std::filesystem::file_size(pkg)));
    measure::Print("records read", {read, bareRead}, ok);
    measure::Print("records read through the rules", {rules, bareRead}, ok);
    std::printf("records write: wall %.3f ms, cpu %.3f ms (%s)\n", write.WallMs, write.CpuMs,
                write.Result.c_str());
    std::printf("records read+write / bare read: wall %.2f, cpu %.2f (target 1.5)\n",
                (read.WallMs + write.WallMs) / bareRead.WallMs,
                (read.CpuMs + write.CpuMs) / bareRead.CpuMs);
    std::printf("records: %d records, %zu values, %.1f bytes per value (target 16)\n",
                def.FRecords.Count(), def.FRecords.ValueCount(),
                double(def.FRecords.ByteSize()) / double(def.FRecords.ValueCount()));
    // What we write back, compared element by element with the part read.
    const std::string back = (dir / "back.xml").string();
    {
        rtl::TFileStream out(back, rtl::TFileStream::fmCreate);
        doc.SaveRecords(out, def.FRecords);
    }
    if (static_cast<std::size_t>(std::filesystem::file_size(back)) != sink.Bytes) {
        std::printf("records: the part written holds %lld bytes, the sink took %zu\n",
                    static_cast<long long>(std::filesystem::file_size(back)), sink.Bytes);
        ok = false;
    }
    const std::string compare = python + "../part_compare.py ";
    const std::string read_part = pkg + "!" + kRecordsPart;
    const bool backSame =
        Agrees(compare + "'records written back (the part read)' " + back + " '" + read_part + "'");
    ok = ok && backSame;
    benchsummary::PrintChecked("records read + write against the bare read", "cpu",
                               read.CpuMs + write.CpuMs, bareRead.CpuMs,
                               backSame && read.Result == bareRead.Result ? "equal" : "DIFFER");
    const double ours = (read.CpuMs + write.CpuMs) / 1e3;
    const std::string pyBack = (dir / "openpyxl.xml").string();
    std::string py = measure::Output(python + "openpyxl_records.py " + pkg + " " + kRecordsPart +
                                     " " + pyBack + " " + std::to_string(kRuns) + " 2>&1");
    double pySec = 0;
    long pyRecords = 0, pyValues = 0;
    if (std::sscanf(py.c_str(), "%lf %ld %ld", &pySec, &pyRecords, &pyValues) == 3) {
        std::printf("records: openpyxl %.3f s cpu (median of %d, warm), ours/openpyxl %.4f "
                    "(target 1/20)\n",
                    pySec, kRuns, ours / pySec);
        bool same = pyRecords == def.FRecords.Count() &&
                    pyValues == static_cast<long>(def.FRecords.ValueCount());
        if (!same)
            std::printf("records: openpyxl read %ld records, %ld values\n", pyRecords, pyValues);
        same = Agrees(compare + "'records written by openpyxl (the part read)' " + pyBack + " '" +
                      read_part + "'") &&
               same;
        ok = ok && same;
        benchsummary::Print("records read + write (openpyxl)", "cpu", ours, pySec, same);
    } else {
        std::printf("records: openpyxl not run: %s\n", py.c_str());
    }

    // (b) building from cells
    xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    {
        auto cells = book.Items(0)->CreateRelativeCells();
        std::ofstream t((dir / "cells.tsv").string(), std::ios::binary);
        for (int c = 0; c < kFields; ++c) {
            cells->SetAsString(c, 0, "F" + std::to_string(c));
            t << "F" << c << (c < kFields - 1 ? '\t' : '\n');
        }
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < kFields; ++c) {
                const int v = (r * (c + 7)) % (100 + c * 997);
                if (c % 3 == 2) {
                    const std::string s = "Item " + std::to_string(v);
                    cells->SetAsString(c, r, s);
                    t << s;
                } else {
                    cells->SetAsFloat(c, r, v);
                    t << v;
                }
                t << (c < kFields - 1 ? '\t' : '\n');
            }
    }
    const std::string tsv = (dir / "cells.tsv").string();
    std::unique_ptr<pivot::TCT_pivotCacheDefinition> built;
    std::unique_ptr<xls::TXLSRelCells> area;
    const measure::TStats build = measure::Run(
        "ours", kRuns,
        [&] {
            built.reset();
            area = book.Items(0)->CreateRelativeCells();
            area->SetArea(0, 0, kFields - 1, rows);
        },
        [&] {
            built = std::make_unique<pivot::TCT_pivotCacheDefinition>(&doc);
            built->AddFields(std::move(area));
            for (int c = 0; c < kFields; ++c)
                built->FCacheFields[c]->FSharedItems->FValues.FUsed = true;
            built->CacheValues();
        },
        [&] {
            long distinct = 0;
            for (int c = 0; c < kFields; ++c)
                distinct += built->FCacheFields[c]->FSharedItems->FValues.GetCount();
            return std::to_string(distinct) + " distinct values";
        },
        ok);
    const TItems items = OurItems(*built, kFields);
    std::printf(
        "build: ours cpu %.3f s, wall %.3f s, %.0f page faults (medians of %d) for %d rows x "
        "%d columns, %s\n",
        build.CpuMs / 1e3, build.WallMs / 1e3, build.Faults, kRuns, rows, kFields,
        build.Result.c_str());
    const std::string pdItems = (dir / "pandas.items").string();
    py = measure::Output(python + "pandas_factorize.py " + tsv + " " + pdItems + " " +
                         std::to_string(kRuns) + " 2>&1");
    if (std::sscanf(py.c_str(), "%lf", &pySec) == 1) {
        std::printf("build: pandas factorize cpu %.3f s (median of %d, warm), ours/pandas %.2f "
                    "(target 1.5)\n",
                    pySec, kRuns, build.CpuMs / 1e3 / pySec);
        const bool same = SameItems("pandas", items, ReadItems(pdItems), false);
        ok = ok && same;
        benchsummary::Print("cache from cells (pandas factorize)", "cpu", build.CpuMs / 1e3, pySec,
                            same);
    } else {
        std::printf("build: pandas not run: %s\n", py.c_str());
    }
    const std::string loItems = (dir / "libreoffice.items").string();
    py = measure::Output(python + "libreoffice_datapilot.py " + tsv + " " + dir.string() +
                         " --items " + loItems + " --runs " + std::to_string(kRuns) + " 2>&1");
    double loWall = 0, loCpu = 0;
    if (std::sscanf(py.c_str(), "%lf %lf", &loWall, &loCpu) == 2) {
        std::printf("build: LibreOffice data pilot, every column a page field (descriptor made, "
                    "fields set, table inserted; medians of %d after a first run in one office): "
                    "cpu %.3f s, wall %.3f s; ours/LibreOffice cpu %.3f, wall %.3f\n",
                    kRuns, loCpu, loWall, build.CpuMs / 1e3 / loCpu, build.WallMs / 1e3 / loWall);
        const bool same = SameItems("LibreOffice", items, ReadItems(loItems), true);
        ok = ok && same;
        benchsummary::Print("cache from cells (LibreOffice data pilot)", "cpu", build.CpuMs / 1e3,
                            loCpu, same);
        benchsummary::Print("cache from cells (LibreOffice data pilot)", "wall", build.WallMs / 1e3,
                            loWall, same);
    } else {
        std::printf("build: LibreOffice not run: %s", py.c_str());
    }
    std::printf("checked: %s\n", ok ? "equal" : "DIFFER");
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
