// bench_pivotparts [ITEMS [PEER_FOLDER]]   (run.sh gives the folder of the peer's script)
// A pivot table part whose first field has ITEMS items, with ITEMS row items, read through the
// table collection and written back, beside the bare streaming reader and openpyxl's
// TableDefinition.from_tree and to_tree; all sides must count the same items, and the parts
// written back are compared: ours with the part read element by element
// (bench/part_compare.py), and with openpyxl's through openpyxl (it reads ours and must write
// the bytes it wrote from the part read). Every side is timed warm, the median of five runs (ours
// after a first read that measures what the table holds, openpyxl after a run that is not counted;
// our write goes to a sink that keeps only the size, so the writer is timed, not a growing buffer).
// Prints the bytes the table holds per item (target: at most 64). Every side's time is its CPU time
// (the machine may be shared); wall times are printed beside.
#include "bench/Measure.h"
#include "bench/SizeSink.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string MakeTable(int AItems) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<pivotTableDefinition xmlns=\"http://schemas.openxmlformats.org/"
                    "spreadsheetml/2006/main\" name=\"P\" cacheId=\"1\" dataCaption=\"Values\">"
                    "<location ref=\"A3:B100003\" firstHeaderRow=\"1\" firstDataRow=\"1\" "
                    "firstDataCol=\"1\"/><pivotFields count=\"2\"><pivotField axis=\"axisRow\" "
                    "showAll=\"0\"><items count=\"" +
                    std::to_string(AItems + 1) + "\">";
    for (int i = 0; i < AItems; ++i)
        s += "<item x=\"" + std::to_string(i) + "\"/>";
    s += "<item t=\"default\"/></items></pivotField><pivotField dataField=\"1\" showAll=\"0\"/>"
         "</pivotFields><rowFields count=\"1\"><field x=\"0\"/></rowFields><rowItems count=\"" +
         std::to_string(AItems) + "\">";
    for (int i = 0; i < AItems; ++i)
        s += i ? "<i><x v=\"" + std::to_string(i) + "\"/></i>" : "<i><x/></i>";
    return s + "</rowItems><colItems count=\"1\"><i/></colItems><dataFields count=\"1\">"
               "<dataField name=\"Sum\" fld=\"1\"/></dataFields></pivotTableDefinition>";
}

class TBare : public TVrkReadXML {
public:
    long Items = 0, RowItems = 0;
    void BeginTag() override {
        if (CmpTag("item"))
            ++Items;
        else if (CmpTag("i"))
            ++RowItems;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string peers = argc > 2 ? argv[2] : "bench/pivotparts";
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_pivotparts." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "table.xml").string();
    std::ofstream(path, std::ios::binary) << MakeTable(items);
    bool ok = true;

    // Bytes the table holds: the heap freed when the table read is deleted (the collection's
    // document keeps its reader and the reader's buffer for the next part).
    std::size_t held = 0;
    {
        pivot::TCT_pivotTableDefinitions once;
        rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
        once.LoadFromStream(f);
        const std::size_t loaded = mallinfo2().uordblks;
        once.Delete(0);
        held = loaded - mallinfo2().uordblks;
    }

    auto tables = std::make_unique<pivot::TCT_pivotTableDefinitions>();
    auto counts = [&] {
        const pivot::TCT_pivotTableDefinition& table = *(*tables)[0];
        return std::to_string(table.FPivotFields->GetItems(0)->FItems->Count()) + " items, " +
               std::to_string(table.FRowItems->Count()) + " row items";
    };
    const measure::TStats read = measure::Run(
        "ours", 5, [&] { tables = std::make_unique<pivot::TCT_pivotTableDefinitions>(); },
        [&] {
            rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
            tables->LoadFromStream(f);
        },
        counts, ok);
    TSizeSink sink;
    const measure::TStats write = measure::Run(
        "ours", 5, [&] { sink.Bytes = 0; }, [&] { tables->SaveToStream(sink, 0, nullptr); },
        [&] { return std::to_string(sink.Bytes) + " bytes"; }, ok);
    TBare bare;
    const measure::TStats bareRead = measure::Run(
        "bare", 5, [&] { bare.Items = bare.RowItems = 0; },
        [&] {
            rtl::TFileStream f(path, rtl::TFileStream::fmOpenRead);
            bare.LoadFromStream(&f);
        },
        [&] {
            // The bare reader also counts the column item and the default subtotal item.
            return std::to_string(bare.Items) + " items, " + std::to_string(bare.RowItems - 1) +
                   " row items";
        },
        ok);
    measure::Print("table read", {read, bareRead}, ok);
    std::printf("table write: wall %.3f ms, cpu %.3f ms (%s)\n", write.WallMs, write.CpuMs,
                write.Result.c_str());
    std::printf("table read+write / bare read: wall %.2f, cpu %.2f\n",
                (read.WallMs + write.WallMs) / bareRead.WallMs,
                (read.CpuMs + write.CpuMs) / bareRead.CpuMs);
    const pivot::TCT_pivotTableDefinition& table = *(*tables)[0];
    const long ourItems = table.FPivotFields->GetItems(0)->FItems->Count();
    const long ourRows = table.FRowItems->Count();
    std::printf("table: %ld items, %ld row items, %.1f bytes per item\n", ourItems, ourRows,
                double(held) / double(ourItems + ourRows));
    const std::string oursPath = (dir / "ours.xml").string(),
                      peerPath = (dir / "peer.xml").string();
    {
        // What was written holds the same items again.
        rtl::TMemoryStream out;
        tables->SaveToStream(out, 0, nullptr);
        std::ofstream(oursPath, std::ios::binary) << out.DataString();
        TBare again;
        out.SetPosition(0);
        again.LoadFromStream(&out);
        if (static_cast<std::size_t>(out.Size()) != sink.Bytes || again.Items != ourItems ||
            again.RowItems != ourRows + 1) {
            std::fprintf(stderr, "written part holds %ld items, %ld i\n", again.Items,
                         again.RowItems);
            ok = false;
        }
    }
    const double ours = (read.CpuMs + write.CpuMs) / 1e3;
    std::string py = measure::Output("/usr/bin/python3 " + peers + "/openpyxl_table.py " + path +
                                     " " + peerPath + " 5 2>&1");
    double pySec = 0;
    long pyItems = 0, pyRows = 0;
    if (std::sscanf(py.c_str(), "%lf %ld %ld", &pySec, &pyItems, &pyRows) == 3) {
        std::printf("table: openpyxl %.3f s, openpyxl/ours %.1f (CPU, medians of 5 warm runs)\n",
                    pySec, pySec / ours);
        bool same = pyItems == ourItems && pyRows == ourRows;
        if (!same)
            std::fprintf(stderr, "openpyxl read %ld items, %ld row items\n", pyItems, pyRows);
        const std::string compare = "/usr/bin/python3 " + peers + "/../part_compare.py ";
        same =
            std::system((compare + "'table written back (the part read)' " + oursPath + " " + path)
                            .c_str()) == 0 &&
            same;
        // openpyxl writes every default out: it judges through its own reading of ours.
        same = std::system(("/usr/bin/python3 " + peers + "/openpyxl_table.py --same " + oursPath +
                            " " + peerPath)
                               .c_str()) == 0 &&
               same;
        benchsummary::Print("table read+write (openpyxl)", "cpu", ours, pySec, same);
        ok = ok && same;
    } else {
        std::printf("table: openpyxl not run: %s\n", py.c_str());
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
