// bench_pivot ROWS PEER_DIR
// Makes a pivot report over ROWS generated source rows (Region 20 values, Product 50, Quarter 4,
// Amount; two row fields, one column field, sum and average of Amount in two data fields over
// two copies of the column) and times Make alone, median of 3; in the same run pandas
// pivot_table computes the same report (PEER_DIR/pandas_pivot.py). Both grand totals of the sum
// must agree; the ratio of the times is printed.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/io/XLSPivotTables5.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    const auto start = std::chrono::steady_clock::now();
    t->Make();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TXLSPivotTableResult& m = t->PivResult();
    AGrand = m.GetCells(m.ColCount() - 2, m.RowCount() - 1);
    return seconds;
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
    const std::string cmd =
        "/usr/bin/python3 " + std::string(argv[2]) + "/pandas_pivot.py " + std::to_string(rows);
    double peer = 0, peerGrand = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf", &peer, &peerGrand) != 2) peer = 0;
        pclose(p);
    }
    std::printf("rows %d: Make %.3f s (median of 3), pandas pivot_table %.3f s, ratio %.2f\n", rows,
                times[1], peer, peer > 0 ? times[1] / peer : 0.0);
    const bool agree = std::fabs(grand - peerGrand) <= 1e-9 * std::max(1.0, std::fabs(grand));
    std::printf("grand total of the sum: %.17g here, %.17g pandas: %s\n", grand, peerGrand,
                agree ? "agree" : "DIFFER");
    return agree ? 0 : 1;
}
