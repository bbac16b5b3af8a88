// bench_chartbuild [CHARTS] [ROWS] [FOLDER OF peers.py]
// CHARTS bar charts of three series named by their header row over ROWS rows of
// 'Sheet1'!$B$1:$D$(ROWS+1), built with the plot-area builders and written as chart parts (best
// of three), beside openpyxl (BarChart, Reference, add_data(titles_from_data=True),
// set_categories, each chart serialised) and xlsxwriter (one workbook holding the same charts).
// Every side reports its series and the value reference of the last; they must agree.
#include "bench/ColdRun.h"
#include "spreadsheet/schema/chart/ChartBuild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct TResult {
    double Seconds = 1e9;
    long Series = 0, Bytes = 0;
    std::string Last;
};

TResult Ours(int ACharts, int ARows) {
    TResult best;
    std::string area = "'Sheet1'!$B$1:$D$" + std::to_string(ARows + 1);
    std::unique_ptr<xls::TXLSRelCells> range = chart::ParseSheetRange(area);
    for (int run = 0; run < 3; ++run) {
        TResult r;
        auto t0 = coldrun::Clock::now();
        for (int i = 0; i < ACharts; ++i) {
            chart::TVRKDocXLSXChart doc;
            chart::TCT_PlotArea* plot = chart::BuildChart(doc, chart::cbkBar, *range, true);
            std::string part = doc.SaveToString();
            r.Bytes += static_cast<long>(part.size());
            auto views = chart::SeriesOf(chart::ckBarChart, plot->GetBarChart());
            r.Series += static_cast<long>(views.size());
            r.Last = views.back().Val->FNumRef->GetF();
        }
        r.Seconds = coldrun::Since(t0);
        if (r.Seconds < best.Seconds) best = r;
    }
    return best;
}

bool Peer(const std::string& AHere, const char* AName, int ACharts, int ARows, TResult& AOut) {
    std::string cmd = "/usr/bin/python3 " + AHere + "/peers.py " + AName + " " +
                      std::to_string(ACharts) + " " + std::to_string(ARows) + " 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return false;
    char last[256] = {0};
    int n = std::fscanf(f, "%lf %ld %255s", &AOut.Seconds, &AOut.Series, last);
    pclose(f);
    AOut.Last = last;
    return n == 3;
}

} // namespace

int main(int argc, char** argv) {
    int charts = argc > 1 ? std::atoi(argv[1]) : 1000;
    int rows = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::string here = argc > 3 ? argv[3] : ".";
    TResult ours = Ours(charts, rows);
    std::printf("%d bar charts x 3 series x %d rows\n", charts, rows);
    std::printf("  builders   %8.3f s  %ld series, %ld bytes, last %s\n", ours.Seconds, ours.Series,
                ours.Bytes, ours.Last.c_str());
    int rc = 0;
    for (const char* peer : {"openpyxl", "xlsxwriter"}) {
        TResult p;
        if (!Peer(here, peer, charts, rows, p)) {
            std::printf("  %-10s not available\n", peer);
            continue;
        }
        std::printf("  %-10s %8.3f s  %ld series, last %s  peer / ours %.1f (target: openpyxl 5, "
                    "xlsxwriter 1)\n",
                    peer, p.Seconds, p.Series, p.Last.c_str(), p.Seconds / ours.Seconds);
        if (p.Series != ours.Series || p.Last != ours.Last) {
            std::printf("  results differ\n");
            rc = 1;
        }
    }
    return rc;
}
