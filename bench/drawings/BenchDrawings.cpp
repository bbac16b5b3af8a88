// bench_drawings CORPUS_DIR [RUNS] [PICTURES] [CHARTS] [FOLDER OF peer.py]
// (a) Every corpus package holding a drawing part read into a workbook and written back;
// (b) a new workbook with PICTURES pictures (a 100 x 30 PNG) and CHARTS bar charts over B1:D10
// (series named from row 1) saved. Both sides: CPU and wall medians of RUNS runs, each package
// timed apart, in this process and in one openpyxl process (load_workbook and save; Image,
// BarChart and add_chart), in the same run. Judged after the clocks by the drawing parts
// written, compared element by element (bench/part_compare.py: every element's path, attributes
// and text, numbers by value, prefixes and attribute order aside, relationship ids by what they
// point at: a picture by its image's bytes, a chart as a chart): every package ours reads must
// be written with drawing parts equal to the input's, whole; openpyxl's copies are compared with
// ours over what openpyxl keeps of a drawing (it drops shapes, groups and connectors and writes
// charts before pictures): the anchors holding a picture or a chart, in any order, with their
// cells, offsets and sizes, each picture's image and each chart. Chart parts' contents are the
// chartpart bench's matter. Besides, the drawing parts with an anchor, the pictures (xdr:pic)
// and the chart parts are counted in every output: ours must keep the input's counts, both
// built workbooks must hold one drawing with PICTURES pictures and CHARTS charts, and their
// drawings are compared by where each object starts, each picture's image and each chart (ours
// anchors them at two cells, openpyxl at one cell and a size). The corpus ratio is taken over the
// packages both sides copy with the input's counts and whose drawings openpyxl writes as ours does
// (the same work, the same result); the others are reported by name.
#include "bench/Measure.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/api/drawing/XLSDrawing5.h"

#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TCounts {
    long Drawings = 0, Pictures = 0, Charts = 0;
    bool operator==(const TCounts&) const = default;
    std::string Text() const {
        return std::to_string(Drawings) + " drawings, " + std::to_string(Pictures) + " pictures, " +
               std::to_string(Charts) + " charts";
    }
};

std::string Quote(const std::string& AText) {
    return "'" + AText + "'";
}

// The counts peer.py makes of each file, in order.
std::vector<TCounts> Count(const std::string& APeer, const std::vector<std::string>& AFiles) {
    std::vector<TCounts> out;
    for (std::size_t at = 0; at < AFiles.size(); at += 200) { // bounded command lines
        std::string cmd = "/usr/bin/python3 " + Quote(APeer) + " count";
        for (std::size_t i = at; i < std::min(AFiles.size(), at + 200); ++i)
            cmd += " " + Quote(AFiles[i]);
        std::istringstream in(measure::Output(cmd));
        TCounts c;
        while (in >> c.Drawings >> c.Pictures >> c.Charts)
            out.push_back(c);
    }
    return out;
}

// What openpyxl keeps of a drawing: the anchors holding a picture or a chart, their cells,
// offsets and sizes (an absolute anchor's size it writes as zero), the picture's image and the
// chart.
constexpr const char* kKept =
    "^/xdr:wsDr/xdr:\\w+Anchor(/xdr:(from|to|pos)(/.*)?|(?<!absoluteAnchor)/xdr:ext|"
    "/xdr:pic/xdr:blipFill/a:blip|/xdr:graphicFrame/a:graphic/a:graphicData/c:chart)?$";

// The built workbooks: ours anchors a picture or chart at two cells, openpyxl at one cell and a
// size, so what both say is where each object starts, each picture's image and each chart
// (openpyxl marks its pictures for print, cstate, which ours leaves out).
constexpr const char* kBuilt = "^/xdr:wsDr/\\*(/xdr:from(/.*)?|/xdr:pic/xdr:blipFill/a:blip|"
                               "/xdr:graphicFrame/a:graphic/a:graphicData/c:chart)$";

// Runs part_compare.py over the pairs of drawing parts given (ours, the other side's; each
// PACKAGE!xl/drawings/*.xml); prints its report and returns the pairs that differ (from 0), or
// every pair when it could not run.
std::vector<std::size_t> Compare(const std::string& APeer, const std::string& AName,
                                 const std::vector<std::pair<std::string, std::string>>& APairs,
                                 const fs::path& AList, const std::string& AOptions) {
    std::vector<std::size_t> differ;
    if (APairs.empty()) return differ;
    {
        std::ofstream list(AList);
        for (const auto& [ours, other] : APairs)
            list << ours << "!xl/drawings/*.xml\t" << other << "!xl/drawings/*.xml\n";
    }
    const std::string out = measure::Output(
        "/usr/bin/python3 " +
        Quote(fs::path(APeer).parent_path().string() + "/../part_compare.py") + " " + Quote(AName) +
        " --pairs " + Quote(AList.string()) + " " + AOptions + " 2>&1");
    std::fputs(out.c_str(), stdout);
    const std::string mark = AName + ": pairs that differ (from 0): ";
    const std::size_t at = out.find(mark);
    if (at == std::string::npos) {
        for (std::size_t i = 0; i < APairs.size(); ++i)
            differ.push_back(i);
        return differ;
    }
    std::istringstream in(out.substr(at + mark.size(), out.find('\n', at) - at - mark.size()));
    for (std::size_t i; in >> i;)
        differ.push_back(i);
    return differ;
}

TCounts Sum(const std::vector<TCounts>& ACounts) {
    TCounts s;
    for (const TCounts& c : ACounts)
        if (c.Drawings >= 0)
            s.Drawings += c.Drawings, s.Pictures += c.Pictures, s.Charts += c.Charts;
    return s;
}

// Reads and writes every package; the names of those read into AOk (the others are refused
// by the reader with a message, which is no drawing matter), each package's CPU and wall
// seconds appended to ACpu and AWall.
void CopyCorpus(const std::vector<std::string>& AFiles, const fs::path& AOut,
                std::vector<bool>& AOk, std::vector<std::vector<double>>& ACpu,
                std::vector<std::vector<double>>& AWall) {
    AOk.assign(AFiles.size(), false);
    ACpu.resize(AFiles.size());
    AWall.resize(AFiles.size());
    for (std::size_t i = 0; i < AFiles.size(); ++i) {
        const double c0 = measure::CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        try {
            xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
            book.LoadFromFile(AFiles[i]);
            book.SaveToFile((AOut / (std::to_string(i) + ".xlsx")).string());
            AOk[i] = true;
        } catch (const std::exception&) {
        }
        ACpu[i].push_back(measure::CpuSeconds() - c0);
        AWall[i].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

void Build(const std::string& APng, int APictures, int ACharts, const std::string& AOut) {
    xls::TTabulon5 book(rtl::TFormatSettings::Invariant());
    xls::TXLSWorksheet& s = *book.Items(0);
    const char* names[] = {"one", "two", "three"};
    for (int c = 0; c < 3; ++c) {
        s.SetAsString(1 + c, 0, names[c]);
        for (int r = 1; r < 10; ++r)
            s.SetAsFloat(1 + c, r, (r + 1) * (c + 1));
    }
    for (int i = 0; i < APictures; ++i)
        s.Drawing().InsertImage(APng, 5, 1 + 3 * i);
    auto range = s.CreateRelativeCells(1, 0, 3, 9);
    for (int i = 0; i < ACharts; ++i)
        s.Drawing().Charts().MakeBarChart(*range, 7, 1 + 16 * i, true, false);
    book.SaveToFile(AOut);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_drawings CORPUS_DIR [RUNS] [PICTURES] [CHARTS] "
                             "[PEER_FOLDER]\n");
        return 2;
    }
    const std::string corpus = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int pictures = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int charts = argc > 4 ? std::atoi(argv[4]) : 100;
    const std::string peer = std::string(argc > 5 ? argv[5] : "bench/drawings") + "/peer.py";
    const fs::path tmp = fs::temp_directory_path() / ("bench-drawings-" + std::to_string(getpid()));
    fs::create_directories(tmp / "ours");
    fs::create_directories(tmp / "peer");
    const std::string png = (tmp / "picture.png").string();
    measure::Output("/usr/bin/python3 " + Quote(peer) + " png " + Quote(png));

    std::vector<std::string> files;
    {
        std::istringstream in(
            measure::Output("/usr/bin/python3 " + Quote(peer) + " list " + Quote(corpus)));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) files.push_back(line);
    }
    if (files.empty() || !fs::exists(png)) {
        std::fprintf(stderr, "no corpus packages with drawings under %s, or no picture\n",
                     corpus.c_str());
        return 1;
    }
    {
        std::ofstream list(tmp / "list.txt");
        for (const std::string& f : files)
            list << f << "\n";
    }

    bool ok = true;
    std::vector<bool> read;
    std::vector<std::vector<double>> fileCpu, fileWall;
    for (int run = 0; run < runs; ++run)
        CopyCorpus(files, tmp / "ours", read, fileCpu, fileWall);
    const std::string built = (tmp / "ours" / "built.xlsx").string();
    const measure::TStats make = measure::Run(
        "ours", runs, [] {}, [&] { Build(png, pictures, charts, built); },
        [&] { return std::to_string(fs::file_size(built)); }, ok);

    const double load = [] {
        double l[3] = {0, 0, 0};
        return getloadavg(l, 3) > 0 ? l[0] : 0;
    }();
    std::istringstream peerOut(measure::Output(
        "/usr/bin/python3 " + Quote(peer) + " openpyxl " + Quote((tmp / "list.txt").string()) +
        " " + Quote((tmp / "peer").string()) + " " + Quote(png) + " " + std::to_string(pictures) +
        " " + std::to_string(charts) + " " + std::to_string(runs) + " 2>/dev/null"));
    std::string word;
    std::vector<double> peerCpu(files.size(), 0), peerWall(files.size(), 0);
    std::vector<bool> peerOk(files.size(), false);
    double pMakeCpu = 0, pMakeWall = 0;
    long pSaved = 0, pFailed = 0;
    bool havePeer = false;
    while (peerOut >> word) {
        if (word == "file") {
            std::size_t i = 0;
            double c = 0, w = 0;
            int done = 0;
            if (peerOut >> i >> c >> w >> done && i < files.size())
                peerCpu[i] = c, peerWall[i] = w, peerOk[i] = done != 0;
        } else if (word == "corpus") {
            peerOut >> pSaved >> pFailed;
        } else if (word == "build") {
            havePeer = static_cast<bool>(peerOut >> pMakeCpu >> pMakeWall);
        }
    }

    // The judgement: counts of the inputs and of both sides' outputs.
    std::vector<std::string> ourFiles, peerFiles;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ourFiles.push_back((tmp / "ours" / (std::to_string(i) + ".xlsx")).string());
        peerFiles.push_back((tmp / "peer" / (std::to_string(i) + ".xlsx")).string());
    }
    ourFiles.push_back(built);
    peerFiles.push_back((tmp / "peer" / "built.xlsx").string());
    const std::vector<TCounts> in = Count(peer, files), ours = Count(peer, ourFiles),
                               theirs = Count(peer, peerFiles);
    if (in.size() != files.size() || ours.size() != ourFiles.size() ||
        theirs.size() != peerFiles.size()) {
        std::fprintf(stderr, "the counts could not be made\n");
        return 1;
    }
    // The drawing parts: ours against the input's, whole; openpyxl's against ours where both
    // keep the input's counts, over what openpyxl keeps.
    std::vector<std::pair<std::string, std::string>> withInput, withPeer;
    std::vector<std::size_t> inputOf, peerOf;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (read[i]) withInput.emplace_back(ourFiles[i], files[i]), inputOf.push_back(i);
        if (read[i] && ours[i] == in[i] && peerOk[i] && theirs[i] == in[i])
            withPeer.emplace_back(ourFiles[i], peerFiles[i]), peerOf.push_back(i);
    }
    std::vector<bool> partsDiffer(files.size(), false), peerDiffers(files.size(), false);
    for (std::size_t k : Compare(peer, "drawings written (the package read)", withInput,
                                 tmp / "pairs-input.txt", ""))
        partsDiffer[inputOf[k]] = true;
    const std::string kept = std::string("--unordered --children '/xdr:(pic|graphicFrame)/' "
                                         "--only '") +
                             kKept + "'";
    for (std::size_t k :
         Compare(peer, "drawings written (openpyxl)", withPeer, tmp / "pairs-peer.txt", kept))
        peerDiffers[peerOf[k]] = true;
    const bool builtSame =
        Compare(peer, "built drawing (openpyxl)", {{built, peerFiles.back()}},
                tmp / "pairs-built.txt",
                std::string("--unordered --drop '^cstate$' --alias 'xdr:\\w+Anchor' --only '") +
                    kBuilt + "'")
            .empty();

    TCounts inRead, oursRead;
    long differ = 0, peerLost = 0, common = 0, peerOther = 0;
    // Medians per package summed: over all ours read, and over those both sides copy whole.
    double oursCpu = 0, oursWall = 0, bothOursCpu = 0, bothOursWall = 0, bothPeerCpu = 0,
           bothPeerWall = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (theirs[i].Drawings >= 0 &&
            (theirs[i].Pictures != in[i].Pictures || theirs[i].Charts != in[i].Charts))
            ++peerLost;
        const double c = measure::Median(fileCpu[i]), w = measure::Median(fileWall[i]);
        oursCpu += c, oursWall += w;
        if (read[i] && ours[i] == in[i] && peerOk[i] && theirs[i] == in[i] && peerDiffers[i]) {
            std::printf("  openpyxl writes other drawings: %s\n", files[i].c_str());
            ++peerOther;
        } else if (read[i] && ours[i] == in[i] && peerOk[i] && theirs[i] == in[i]) {
            ++common;
            bothOursCpu += c, bothOursWall += w;
            bothPeerCpu += peerCpu[i], bothPeerWall += peerWall[i];
        }
        if (!read[i]) continue;
        inRead.Drawings += in[i].Drawings, inRead.Pictures += in[i].Pictures,
            inRead.Charts += in[i].Charts;
        oursRead.Drawings += ours[i].Drawings, oursRead.Pictures += ours[i].Pictures,
            oursRead.Charts += ours[i].Charts;
        if (partsDiffer[i]) {
            std::printf("  drawing parts written otherwise than read: %s\n", files[i].c_str());
            ++differ;
        } else if (!(ours[i] == in[i])) {
            std::printf("  differs: %s: %s against %s\n", files[i].c_str(), ours[i].Text().c_str(),
                        in[i].Text().c_str());
            ++differ;
        }
    }
    const TCounts want{1, pictures, charts};
    const std::vector<TCounts> peerCorpus(theirs.begin(), theirs.end() - 1);

    const long nRead = std::count(read.begin(), read.end(), true);
    std::printf("load average %.1f\n", load);
    std::printf("(a) %zu corpus packages with drawings read and written (ours: %ld read, "
                "%zu refused)\n",
                files.size(), nRead, files.size() - nRead);
    std::printf("  ours      CPU %9.1f ms  wall %9.1f ms  (medians of %d a package, summed)  %s, "
                "input %s\n",
                oursCpu * 1e3, oursWall * 1e3, runs, oursRead.Text().c_str(),
                inRead.Text().c_str());
    if (havePeer) {
        std::printf("  openpyxl  %ld saved, %ld failed, %ld lose pictures or charts, %ld keep them "
                    "but write other drawings than ours; %s\n",
                    pSaved, pFailed, peerLost, peerOther, Sum(peerCorpus).Text().c_str());
        std::printf("  the %ld packages both copy with the input's counts and equal drawings: ours "
                    "CPU %.1f ms, "
                    "wall %.1f ms; openpyxl CPU %.1f ms, wall %.1f ms\n  ours / openpyxl CPU "
                    "%.3f, wall %.3f\n",
                    common, bothOursCpu * 1e3, bothOursWall * 1e3, bothPeerCpu * 1e3,
                    bothPeerWall * 1e3, bothOursCpu / bothPeerCpu, bothOursWall / bothPeerWall);
        benchsummary::Print("corpus copies both keep whole (openpyxl)", "cpu", bothOursCpu,
                            bothPeerCpu, common > 0 && differ == 0);
    }
    std::printf("(b) a new workbook: %d pictures and %d bar charts inserted and saved\n", pictures,
                charts);
    std::printf("  ours      CPU %9.1f ms  wall %9.1f ms  %s\n", make.CpuMs, make.WallMs,
                ours.back().Text().c_str());
    if (havePeer)
        std::printf("  openpyxl  CPU %9.1f ms  wall %9.1f ms  %s\n  ours / openpyxl CPU %.3f, "
                    "wall %.3f\n",
                    pMakeCpu * 1e3, pMakeWall * 1e3, theirs.back().Text().c_str(),
                    make.CpuMs / (pMakeCpu * 1e3), make.WallMs / (pMakeWall * 1e3));
    if (havePeer)
        benchsummary::Print("built workbook (openpyxl)", "cpu", make.CpuMs, pMakeCpu * 1e3,
                            ours.back() == want && theirs.back() == want && builtSame);
    else
        std::printf("  openpyxl not available\n");
    int rc = ok ? 0 : 1;
    if (differ > 0) {
        std::printf("FAIL: %ld packages written with other drawings or counts than read\n", differ);
        rc = 1;
    }
    if (!(ours.back() == want) || (havePeer && (!(theirs.back() == want) || !builtSame))) {
        std::printf("FAIL: the built workbooks should hold %s, their drawings equal\n",
                    want.Text().c_str());
        rc = 1;
    }
    fs::remove_all(tmp);
    return rc;
}
