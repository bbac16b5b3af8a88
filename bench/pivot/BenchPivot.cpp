// bench_pivot ROWS PEER_DIR
// Makes a pivot report over ROWS generated source rows (Region 20 values, Product 50, Quarter 4,
// Amount; two row fields, one column field, sum and average of Amount in two data fields over
// two copies of the column) and times Make alone, median of 3; in the same run pandas
// pivot_table computes the same report (PEER_DIR/pandas_pivot.py). Both grand totals of the sum
// must agree; the ratio of the times is printed. LibreOffice computes it too, as a data pilot
// through UNO (PEER_DIR/lo_pivot.py, in a temporary folder), its grand total compared alike.
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/io/XLSPivotTables5.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace xls;

namespace {

double MakeOnce(int32_t ARows, double& AGrand) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    const char* const quarters[] = {"Q1", "Q2", "Q3", "Q4"};
    s.SetAsString(0, 0, "Region");
    s.SetAsString(1, 0, "Product");
    s.SetAsString(2, 0, "Quarter");
    s.SetAsString(3, 0, "Amount");
    s.SetAsString(4, 0, "Amount2");
    for (int64_t i = 0; i < ARows; ++i) {
        const auto r = static_cast<int32_t>(i + 1);
        s.SetAsString(0, r, "R" + std::to_string(i % 20));
        s.SetAsString(1, r, "P" + std::to_string((i * 7) % 50));
        s.SetAsString(2, r, quarters[(i * 3) % 4]);
        const double v = static_cast<double>((i * 37) % 1000 - 300) / 4.0;
        s.SetAsFloat(3, r, v);
        s.SetAsFloat(4, r, v);
    }
    auto src = s.CreateRelativeCells();
    src->SetArea(0, 0, 4, ARows);
    auto dest = s.CreateRelativeCells();
    dest->SetArea(7, 0, 7, 0);
    TXLSPivotTable* t = s.PivotTables().CreateTable(std::move(src), std::move(dest));
    t->RowLabels().Add(t->Fields().Items(0));
    t->RowLabels().Add(t->Fields().Items(1));
    t->ColumnLabels().Add(t->Fields().Items(2));
    t->Fields().Items(3)->SetFunc(xpfSum);
    t->Fields().Items(4)->SetFunc(xpfAverage);
    t->DataValues().Add(t->Fields().Items(3));
    t->DataValues().Add(t->Fields().Items(4));
    const auto start = coldrun::Clock::now();
    t->Make();
    const double seconds = coldrun::Since(start);
    const TXLSPivotTableResult& m = t->PivResult();
    AGrand = m.GetCells(m.ColCount() - 2, m.RowCount() - 1);
    return seconds;
}

// Runs a peer that prints its seconds and its grand total of the sum; false when it printed
// neither.
bool RunPeer(const std::string& ACmd, double& ASeconds, double& AGrand) {
    FILE* p = popen(ACmd.c_str(), "r");
    if (!p) return false;
    const bool ok = std::fscanf(p, "%lf %lf", &ASeconds, &AGrand) == 2;
    return pclose(p) == 0 && ok;
}

bool Agree(double A, double B) {
    return std::fabs(A - B) <= 1e-9 * std::max(1.0, std::fabs(A));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_pivot ROWS PEER_DIR\n");
        return 2;
    }
    const int32_t rows = std::atoi(argv[1]);
    std::vector<double> times;
    double grand = 0;
    for (int k = 0; k < 3; ++k)
        times.push_back(MakeOnce(rows, grand));
    std::sort(times.begin(), times.end());
    const std::string dir = argv[2];
    const double ours = times[1];
    std::printf("rows %d: Make %.3f s (median of 3)\n", rows, ours);
    bool agree = true;
    double seconds = 0, peerGrand = 0;
    if (RunPeer("/usr/bin/python3 " + dir + "/pandas_pivot.py " + std::to_string(rows), seconds,
                peerGrand)) {
        agree = Agree(grand, peerGrand) && agree;
        std::printf("pandas pivot_table %.3f s, ratio %.2f; grand total of the sum %.17g here, "
                    "%.17g pandas: %s\n",
                    seconds, ours / seconds, grand, peerGrand,
                    Agree(grand, peerGrand) ? "agree" : "DIFFER");
    } else {
        std::printf("pandas pivot_table did not run\n");
        agree = false;
    }
    char work[] = "/tmp/bench_pivot_XXXXXX";
    if (mkdtemp(work) &&
        RunPeer("/usr/bin/python3 " + dir + "/lo_pivot.py " + std::to_string(rows) + " " + work,
                seconds, peerGrand)) {
        agree = Agree(grand, peerGrand) && agree;
        std::printf("LibreOffice data pilot %.3f s, ratio %.2f; grand total of the sum %.17g "
                    "LibreOffice: %s\n",
                    seconds, ours / seconds, peerGrand,
                    Agree(grand, peerGrand) ? "agree" : "DIFFER");
    } else {
        std::printf("LibreOffice data pilot did not run\n");
        agree = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return agree ? 0 : 1;
}
