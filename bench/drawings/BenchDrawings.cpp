// bench_drawings CORPUS_DIR [RUNS] [PICTURES] [CHARTS] [FOLDER OF peer.py]
// (a) Every corpus package holding a drawing part read into a workbook and written back;
// (b) a new workbook with PICTURES pictures (a 100 x 30 PNG) and CHARTS bar charts over B1:D10
// (series named from row 1) saved. Both sides: CPU and wall medians of RUNS runs, each package
// timed apart, in this process and in one openpyxl process (load_workbook and save; Image,
// BarChart and add_chart), in the same run. Judged by counting in every output the drawing
// parts with an anchor, the pictures (xdr:pic) and the chart parts: ours must keep the input's
// counts for every package it reads, both built workbooks must hold one drawing with PICTURES
// pictures and CHARTS charts. The corpus ratio is taken over the packages both sides copy with
// the input's counts (the same work, the same result); the others are reported.
#include "bench/Measure.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSDrawing5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/XLSWorksheet5.h"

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
    TCounts inRead, oursRead;
    long differ = 0, peerLost = 0, common = 0;
    // Medians per package summed: over all ours read, and over those both sides copy whole.
    double oursCpu = 0, oursWall = 0, bothOursCpu = 0, bothOursWall = 0, bothPeerCpu = 0,
           bothPeerWall = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (theirs[i].Drawings >= 0 &&
            (theirs[i].Pictures != in[i].Pictures || theirs[i].Charts != in[i].Charts))
            ++peerLost;
        const double c = measure::Median(fileCpu[i]), w = measure::Median(fileWall[i]);
        oursCpu += c, oursWall += w;
        if (read[i] && ours[i] == in[i] && peerOk[i] && theirs[i] == in[i]) {
            ++common;
            bothOursCpu += c, bothOursWall += w;
            bothPeerCpu += peerCpu[i], bothPeerWall += peerWall[i];
        }
        if (!read[i]) continue;
        inRead.Drawings += in[i].Drawings, inRead.Pictures += in[i].Pictures,
            inRead.Charts += in[i].Charts;
        oursRead.Drawings += ours[i].Drawings, oursRead.Pictures += ours[i].Pictures,
            oursRead.Charts += ours[i].Charts;
        if (!(ours[i] == in[i])) {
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
        std::printf("  openpyxl  %ld saved, %ld failed, %ld lose pictures or charts; %s\n", pSaved,
                    pFailed, peerLost, Sum(peerCorpus).Text().c_str());
        std::printf("  the %ld packages both copy with the input's counts: ours CPU %.1f ms, "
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
                            ours.back() == want && theirs.back() == want);
    else
        std::printf("  openpyxl not available\n");
    int rc = ok ? 0 : 1;
    if (differ > 0) {
        std::printf("FAIL: %ld packages written with other counts than read\n", differ);
        rc = 1;
    }
    if (!(ours.back() == want) || (havePeer && !(theirs.back() == want))) {
        std::printf("FAIL: the built workbooks should hold %s\n", want.Text().c_str());
        rc = 1;
    }
    fs::remove_all(tmp);
    return rc;
}
