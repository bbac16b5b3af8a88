// bench_chartbuild [CHARTS] [ROWS] [FOLDER OF peers.py]
// CHARTS bar charts of three series named by their header row over ROWS rows of
// 'Sheet1'!$B$1:$D$(ROWS+1), each built with the plot-area builders and written as a chart
// part (median of 3, warm), beside openpyxl (BarChart, add_data(titles_from_data=True), each
// part serialised) and xlsxwriter (add_chart, add_series, each chart part assembled), the same
// steps on each side. Every side reports its series, the references (c:f) of all its parts and
// those of the first part, quotes and "$" dropped; they must agree, and each peer's first part
// must show the same chart as ours (chart_compare.py). The range is parsed inside the clock.
#include "bench/ColdRun.h"
#include "spreadsheet/schema/chart/ChartBuild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TResult {
    double Seconds = 0;
    long Series = 0, Refs = 0, Bytes = 0;
    std::string First; // the first part's references, or "varies"
    std::string Part;  // the first part
};

// The references of a part in order, quotes (or their entity) and "$" dropped, joined by ',';
// ACount adds them.
std::string Refs(const std::string& APart, long& ACount) {
    std::string out;
    for (std::size_t at = APart.find("<c:f>"); at != std::string::npos;
         at = APart.find("<c:f>", at)) {
        const std::size_t end = APart.find("</c:f>", at);
        if (end == std::string::npos) break;
        if (!out.empty()) out += ',';
        const std::string_view text = std::string_view(APart).substr(at + 5, end - at - 5);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text.substr(i, 6) == "&apos;")
                i += 5; // a quote written as its entity
            else if (text[i] != '\'' && text[i] != '$')
                out += text[i];
        ++ACount;
        at = end;
    }
    return out;
}

TResult Ours(int ACharts, int ARows) {
    const std::string area = "'Sheet1'!$B$1:$D$" + std::to_string(ARows + 1);
    std::vector<double> times;
    TResult r;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::string> parts;
        long series = 0;
        auto t0 = coldrun::Clock::now();
        for (int i = 0; i < ACharts; ++i) {
            // The range is parsed for each chart, as each peer takes its reference afresh.
            std::unique_ptr<xls::TXLSRelCells> range = chart::ParseSheetRange(area);
            chart::TVRKDocXLSXChart doc;
            chart::TCT_PlotArea* plot = chart::BuildChart(doc, chart::cbkBar, *range, true);
            parts.push_back(doc.SaveToString());
            series +=
                static_cast<long>(chart::SeriesOf(chart::ckBarChart, plot->GetBarChart()).size());
        }
        times.push_back(coldrun::Since(t0));
        r = {};
        r.Series = series;
        r.Part = parts.front();
        r.First = Refs(parts.front(), r.Refs);
        r.Refs = 0;
        for (const std::string& p : parts) {
            r.Bytes += static_cast<long>(p.size());
            if (Refs(p, r.Refs) != r.First) r.First = "varies";
        }
    }
    r.Seconds = coldrun::Median(times);
    return r;
}

bool Peer(const std::string& AHere, const char* AName, int ACharts, int ARows,
          const std::string& APart, TResult& AOut) {
    std::string cmd = "/usr/bin/python3 " + AHere + "/peers.py " + AName + " " +
                      std::to_string(ACharts) + " " + std::to_string(ARows) + " " + APart +
                      " 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return false;
    char first[1024] = {0};
    int n = std::fscanf(f, "%lf %ld %ld %1023s", &AOut.Seconds, &AOut.Series, &AOut.Refs, first);
    pclose(f);
    AOut.First = first;
    return n == 4;
}

} // namespace

int main(int argc, char** argv) {
    int charts = argc > 1 ? std::atoi(argv[1]) : 1000;
    int rows = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::string here = argc > 3 ? argv[3] : ".";
    TResult ours = Ours(charts, rows);
    std::printf("%d bar charts x 3 series x %d rows\n", charts, rows);
    std::printf("  builders   %8.3f s  %ld series, %ld references, %ld bytes, first %s\n",
                ours.Seconds, ours.Series, ours.Refs, ours.Bytes, ours.First.c_str());
    int rc = ours.First == "varies" ? 1 : 0;
    char dir[] = "/tmp/bench_chartbuild_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string oursPart = std::string(dir) + "/ours.xml";
    std::ofstream(oursPart, std::ios::binary) << ours.Part;
    for (const char* peer : {"openpyxl", "xlsxwriter"}) {
        TResult p;
        const std::string peerPart = std::string(dir) + "/" + peer + ".xml";
        if (!Peer(here, peer, charts, rows, peerPart, p)) {
            std::printf("  %-10s not available\n", peer);
            continue;
        }
        // The whole first part against the peer's, as the chart it shows (chart_compare.py: chart
        // groups, series with their references, axes, legend, title; what a writer adds
        // without changing the chart, such as caches of cell values, aside).
        const std::string compare = "/usr/bin/python3 " + here + "/chart_compare.py 'chart part (" +
                                    peer + ")' " + oursPart + " " + peerPart;
        const bool parts = std::system(compare.c_str()) == 0;
        const bool same =
            parts && p.Series == ours.Series && p.Refs == ours.Refs && p.First == ours.First;
        std::printf("  %-10s %8.3f s  %ld series, %ld references, first %s  peer / ours %.1f "
                    "(target: openpyxl 5, xlsxwriter 1)\n",
                    peer, p.Seconds, p.Series, p.Refs, p.First.c_str(), p.Seconds / ours.Seconds);
        if (!same) {
            std::printf("  results differ\n");
            rc = 1;
        }
        benchsummary::Print(std::string("bar chart parts (") + peer + ")", "wall", ours.Seconds,
                            p.Seconds, same);
    }
    std::filesystem::remove_all(dir);
    return rc;
}
