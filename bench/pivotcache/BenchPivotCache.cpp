// bench_pivotcache [RECORDS [ROWS [PEER_FOLDER]]]   (run.sh gives the folder of the peers)
// (a) A cache records part of RECORDS records x 10 fields (six indexes, two numbers, a text, a
// date) read into the packed store and written back, beside the bare streaming reader walking
// the part and openpyxl's RecordList.from_tree and to_tree; all sides must count the same
// records and values, and the part written must read back to them. Our read, our write and
// the bare read are timed warm (medians of five runs; the write goes to a sink that keeps only
// the size, so the writer is timed, not a growing buffer); prints wall and CPU ratios and the
// store's bytes per value (target: at most 16).
// (b) AddFields and CacheValues over ROWS rows x 10 columns of a worksheet's cell store, every
// field used, beside pandas factorize per column over the same cells (from a TSV), which must find
// the same number of distinct values, and LibreOffice Calc putting a data pilot over the same cells
// loaded from that TSV, every column a page field (its descriptor made and the table inserted
// timed; see libreoffice_datapilot.py), which must find the same number of items in each field.
// Every side's time is its CPU time (the machine may be shared); LibreOffice's also its wall time,
// as it collects the columns on several threads.
#include "bench/Measure.h"
#include "bench/SizeSink.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/schema/pivot/vrkParserPivot.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// CPU seconds of this process: the machine may be shared, so wall time says little.
using Clock = double;
struct TNow {
    static double now() { return measure::CpuSeconds(); }
};
double Since(double A) {
    return measure::CpuSeconds() - A;
}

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

} // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::string peers = argc > 3 ? argv[3] : "bench/pivotcache";
    // A folder of this run's own: two runs at once must not write or remove each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_pivotcache." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    bool ok = true;

    // (a) records part: each side timed warm, medians of five runs.
    const std::string part = MakeRecords(records);
    const std::string path = (dir / "records.xml").string();
    std::ofstream(path, std::ios::binary) << part;
    pivot::TVRKDocPivot doc;
    pivot::TCT_pivotCacheDefinition def(&doc);
    auto counts = [&] {
        return std::to_string(def.FRecords.Count()) + " records, " +
               std::to_string(def.FRecords.ValueCount()) + " values";
    };
    const measure::TStats read = measure::Run(
        "ours", 5, [&] { def.FRecords.Clear(); },
        [&] {
            rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
            doc.LoadRecords(f, def.FRecords);
        },
        counts, ok);
    // The same part with every record through the element rules (what the direct reading saves).
    doc.Reader().SetDirectReading(false);
    measure::TStats rules = measure::Run(
        "ours", 5, [&] { def.FRecords.Clear(); },
        [&] {
            rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
            doc.LoadRecords(f, def.FRecords);
        },
        counts, ok);
    rules.Side = "rules";
    doc.Reader().SetDirectReading(true);
    def.FRecords.Clear();
    {
        rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
        doc.LoadRecords(f, def.FRecords);
    }
    TSizeSink sink;
    const measure::TStats write = measure::Run(
        "ours", 5, [&] { sink.Bytes = 0; }, [&] { doc.SaveRecords(sink, def.FRecords); },
        [&] { return std::to_string(sink.Bytes) + " bytes"; }, ok);
    TBare bare;
    const measure::TStats bareRead = measure::Run(
        "bare", 5, [&] { bare.Records = bare.Values = 0; },
        [&] {
            rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
            bare.LoadFromStream(&f);
        },
        [&] {
            return std::to_string(bare.Records) + " records, " + std::to_string(bare.Values) +
                   " values";
        },
        ok);
    measure::Print("records read", {read, bareRead}, ok);
    measure::Print("records read through the rules", {rules, bareRead}, ok);
    measure::TStats both = read;
    both.Side = "ours r+w";
    both.WallMs += write.WallMs, both.CpuMs += write.CpuMs, both.Faults += write.Faults;
    std::printf("records write: wall %.3f ms, cpu %.3f ms (%s)\n", write.WallMs, write.CpuMs,
                write.Result.c_str());
    std::printf("records read+write / bare read: wall %.2f, cpu %.2f\n",
                both.WallMs / bareRead.WallMs, both.CpuMs / bareRead.CpuMs);
    std::printf("records: %d records, %zu values, %.1f bytes per value\n", def.FRecords.Count(),
                def.FRecords.ValueCount(),
                double(def.FRecords.ByteSize()) / double(def.FRecords.ValueCount()));
    {
        // What was written reads back to the same records and values.
        rtl::TMemoryStream out;
        doc.SaveRecords(out, def.FRecords);
        TBare again;
        out.SetPosition(0);
        again.LoadFromStream(&out);
        if (static_cast<std::size_t>(out.Size()) != sink.Bytes ||
            again.Records != def.FRecords.Count() ||
            again.Values != static_cast<long>(def.FRecords.ValueCount())) {
            std::fprintf(stderr, "written part holds %ld records, %ld values\n", again.Records,
                         again.Values);
            ok = false;
        }
    }
    const double ours = (read.CpuMs + write.CpuMs) / 1e3;
    std::string py =
        measure::Output("/usr/bin/python3 " + peers + "/openpyxl_records.py " + path + " 2>&1");
    double pySec = 0;
    long pyRecords = 0, pyValues = 0;
    if (std::sscanf(py.c_str(), "%lf %ld %ld", &pySec, &pyRecords, &pyValues) == 3) {
        std::printf("records: openpyxl %.3f s, ours/openpyxl %.3f\n", pySec, ours / pySec);
        if (pyRecords != def.FRecords.Count() ||
            pyValues != static_cast<long>(def.FRecords.ValueCount())) {
            std::fprintf(stderr, "openpyxl read %ld records, %ld values\n", pyRecords, pyValues);
            ok = false;
        }
    } else {
        std::printf("records: openpyxl not run: %s\n", py.c_str());
    }

    // (b) building from cells
    xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    auto cells = book.Items(0)->CreateRelativeCells();
    const std::string tsv = (dir / "cells.tsv").string();
    {
        std::ofstream t(tsv, std::ios::binary);
        for (int c = 0; c < 10; ++c) {
            cells->SetAsString(c, 0, "F" + std::to_string(c));
            t << "F" << c << (c < 9 ? '\t' : '\n');
        }
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < 10; ++c) {
                const int v = (r * (c + 7)) % (100 + c * 997);
                if (c % 3 == 2) {
                    const std::string s = "Item " + std::to_string(v);
                    cells->SetAsString(c, r, s);
                    t << s;
                } else {
                    cells->SetAsFloat(c, r, v);
                    t << v;
                }
                t << (c < 9 ? '\t' : '\n');
            }
    }
    cells->SetArea(0, 0, 9, rows);
    const double t0 = TNow::now();
    const auto wall0 = std::chrono::steady_clock::now();
    pivot::TCT_pivotCacheDefinition built(&doc);
    built.AddFields(std::move(cells));
    for (int c = 0; c < 10; ++c)
        built.FCacheFields[c]->FSharedItems->FValues.FUsed = true;
    built.CacheValues();
    const double build = Since(t0);
    const double buildWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    long distinct = 0, items[10];
    for (int c = 0; c < 10; ++c)
        distinct += items[c] = built.FCacheFields[c]->FSharedItems->FValues.GetCount();
    std::printf("build: ours %.3f s (wall %.3f s) for %d rows x 10 columns, %ld distinct values\n",
                build, buildWall, rows, distinct);
    py = measure::Output("/usr/bin/python3 " + peers + "/pandas_factorize.py " + tsv + " 2>&1");
    long pdDistinct = 0;
    if (std::sscanf(py.c_str(), "%lf %ld", &pySec, &pdDistinct) == 2) {
        std::printf("build: pandas factorize %.3f s, ours/pandas %.2f\n", pySec, build / pySec);
        if (pdDistinct != distinct) {
            std::fprintf(stderr, "pandas found %ld distinct values\n", pdDistinct);
            ok = false;
        }
    } else {
        std::printf("build: pandas not run: %s\n", py.c_str());
    }
    py = measure::Output("/usr/bin/python3 " + peers + "/libreoffice_datapilot.py " + tsv + " " +
                         dir.string() + " 2>&1");
    double loWall = 0, loCpu = 0;
    long loItems[10];
    if (std::sscanf(py.c_str(), "%lf %lf %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &loWall, &loCpu,
                    &loItems[0], &loItems[1], &loItems[2], &loItems[3], &loItems[4], &loItems[5],
                    &loItems[6], &loItems[7], &loItems[8], &loItems[9]) == 12) {
        std::printf("build: LibreOffice data pilot, every column a page field (descriptor made, "
                    "fields set, table inserted): cpu %.3f s, wall %.3f s; ours/LibreOffice cpu "
                    "%.3f, wall %.3f\nbuild: items of each field, LibreOffice/ours:",
                    loCpu, loWall, build / loCpu, buildWall / loWall);
        bool same = true;
        for (int c = 0; c < 10; ++c) {
            std::printf(" %ld/%ld", loItems[c], items[c]);
            same = same && loItems[c] == items[c];
        }
        std::printf("\n");
        if (!same) {
            std::fprintf(stderr, "LibreOffice found other numbers of items\n");
            ok = false;
        }
    } else {
        std::printf("build: LibreOffice not run: %s", py.c_str());
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
