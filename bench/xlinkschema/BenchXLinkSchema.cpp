// bench_xlinkschema [CELLS] [FOLDER OF openpyxl_links.py]
// An external-link part caching CELLS cells (two whole columns of another workbook: numbers in
// A, texts in B) read from its file into its tree and written back into a file, beside openpyxl
// doing the same with the same part (ExternalLink from its tree and back, as its package reader
// and writer do): warm, the median of five runs on each side. Both sides count the cached cells
// and the texts among them; the counts must agree. The parts written back are compared element
// by element (bench/part_compare.py: every element's path, attributes and text, numbers by value,
// prefixes and attribute order aside): ours with the part read and with openpyxl's; the bench
// fails when they differ. Peak memory of ours is the growth of the process's
// peak while the part is read from its file into the tree (it is not streamed) and written back to
// a file, against the part's size.
#include "bench/ColdRun.h"
#include "bench/Summary.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/xlink/vrkParseXLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string MakePart(int ACells) {
    std::string x = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<externalLink xmlns=\"") +
                    kMain + "\"><externalBook xmlns:r=\"" + kRel +
                    "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Data\"/></sheetNames>"
                    "<sheetDataSet><sheetData sheetId=\"0\">";
    for (int r = 1; 2 * (r - 1) < ACells; ++r) {
        std::string n = std::to_string(r);
        x += "<row r=\"" + n + "\"><cell r=\"A" + n + "\"><v>" + std::to_string(r * 0.25) +
             "</v></cell><cell r=\"B" + n + "\" t=\"str\"><v>Item " + n + "</v></cell></row>";
    }
    return x + "</sheetData></sheetDataSet></externalBook></externalLink>";
}

using coldrun::PeakKb;

using coldrun::Since;

constexpr int kRuns = 5;

struct TOurs {
    double Read = 0, Write = 0;
    long Cells = 0, Texts = 0, TreeKb = 0, GrowthKb = 0;
    std::size_t Written = 0;
};

// Reads the part file APath into a fresh document, counts its cached cells, writes it back into
// AOut (a file: the growth of the peak is the tree's and the writer's own).
TOurs Ours(const std::string& APath, const std::string& AOut) {
    TOurs o;
    const long peak0 = PeakKb();
    auto t0 = coldrun::Clock::now();
    xlink::TVRKDocXLink doc;
    doc.LoadFromFile(APath);
    o.Read = Since(t0);
    o.TreeKb = PeakKb() - peak0;
    for (const auto& data : doc.ExternalLink().FExternalBook.FSheetDataSet.FSheetDataVrkList)
        for (const auto& row : data->FRowVrkList)
            for (const auto& cell : row->FCellVrkList) {
                ++o.Cells;
                o.Texts += cell->FT == xlink::stectStr;
            }
    t0 = coldrun::Clock::now();
    {
        rtl::TFileStream out(AOut, rtl::TFileStream::fmCreate);
        doc.SaveToStream(out);
        o.Written = static_cast<std::size_t>(out.Size());
    }
    o.Write = Since(t0);
    o.GrowthKb = PeakKb() - peak0;
    return o;
}

} // namespace

int main(int argc, char** argv) {
    int cells = argc > 1 ? std::atoi(argv[1]) : 500000;
    std::string here = argc > 2 ? argv[2] : std::filesystem::path(__FILE__).parent_path().string();
    std::string dir =
        std::filesystem::temp_directory_path() / ("bench_xlinkschema." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string part = MakePart(cells), file = dir + "/link.xml";
    {
        rtl::TFileStream f(file, rtl::TFileStream::fmCreate);
        f.WriteBuffer(part.data(), part.size());
    }

    // The first run gives the peak; then the medians of five warm runs.
    TOurs ours = Ours(file, dir + "/back.xml");
    std::vector<double> reads, writes;
    for (int i = 0; i < kRuns; ++i) {
        TOurs again = Ours(file, dir + "/back.xml");
        reads.push_back(again.Read);
        writes.push_back(again.Write);
    }
    std::sort(reads.begin(), reads.end());
    std::sort(writes.begin(), writes.end());
    ours.Read = reads[kRuns / 2];
    ours.Write = writes[kRuns / 2];
    double pyRead = 0, pyWrite = 0;
    long pyCells = -1, pyTexts = -1;
    std::string cmd = "/usr/bin/python3 " + here + "/openpyxl_links.py " + file + " " + dir +
                      "/openpyxl.xml " + std::to_string(kRuns) + " 2>/dev/null";
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf %ld %ld", &pyRead, &pyWrite, &pyCells, &pyTexts) != 4)
            pyRead = 0;
        pclose(f);
    }
    std::printf("part: %zu bytes, %ld cached cells (%ld texts)\n", part.size(), ours.Cells,
                ours.Texts);
    std::printf("schema   read %7.3f s  write %7.3f s  (%zu bytes)\n", ours.Read, ours.Write,
                ours.Written);
    std::printf("schema   peak growth: tree %ld KB = %.2f x the part, read and write %ld KB = "
                "%.2f x (target 4)\n",
                ours.TreeKb, ours.TreeKb * 1024.0 / double(part.size()), ours.GrowthKb,
                ours.GrowthKb * 1024.0 / double(part.size()));
    bool agree = ours.Cells == cells && ours.Written > 0;
    if (pyRead > 0) {
        std::printf("medians of %d warm runs each\n", kRuns);
        std::printf("openpyxl read %7.3f s  write %7.3f s  %ld cells (%ld texts)\n", pyRead,
                    pyWrite, pyCells, pyTexts);
        std::printf("openpyxl / schema: read %.2f, write %.2f, both %.2f (target 3)\n",
                    pyRead / ours.Read, pyWrite / ours.Write,
                    (pyRead + pyWrite) / (ours.Read + ours.Write));
        const std::string compare = "/usr/bin/python3 " + here + "/../part_compare.py ";
        agree = agree && pyCells == ours.Cells && pyTexts == ours.Texts &&
                std::system((compare + "'link part written back (the part read)' " + dir +
                             "/back.xml " + file)
                                .c_str()) == 0 &&
                std::system((compare + "'link part written back (openpyxl)' " + dir + "/back.xml " +
                             dir + "/openpyxl.xml")
                                .c_str()) == 0;
        benchsummary::Print("read+write (openpyxl)", "wall", ours.Read + ours.Write,
                            pyRead + pyWrite, agree);
    } else {
        std::printf("openpyxl not available\n");
    }
    std::printf("results %s\n", agree ? "agree" : "DIFFER");
    std::filesystem::remove_all(dir);
    return agree ? 0 : 1;
}
