// bench_pivot ROWS PEER_DIR
// Makes a pivot report over ROWS generated source rows (Region 20 values, Product 50, Quarter 4,
// Amount; two row fields, one column field, sum and average of Amount in two data fields over
// two copies of the column) and times Make alone, median of 5; in the same run pandas computes
// the same report twice, warm, median of 5 each: by its fast path (PEER_DIR/pandas_groupby.py:
// from labels held as texts, its clock takes their coding as categories and one group-by of the
// sum and the count on their codes, every cell made from those groups) and by pivot_table
// (PEER_DIR/pandas_pivot.py: the same coding, pivot_table with margins, observed=True, and the
// region subtotals, as Make codes the items and lays out the subtotals). Every cell of the
// laid-out report is compared with each of pandas' (PEER_DIR/pivot_compare.py: each product row,
// each region's subtotal row and the grand total row, each quarter's and the grand total's sum
// and average). LibreOffice computes it too, as a data pilot through UNO (PEER_DIR/lo_pivot.py,
// in a temporary folder), its grand total of the sum compared.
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

constexpr int kRuns = 5;

// The report's cells, "row col value" a line from the destination's corner (a text after "'",
// a number in 17 digits), the rows down to the one labelled "Grand Total".
void WriteReport(const TXLSWorksheet& ASheet, int32_t ACol, int32_t AWidth,
                 const std::string& APath) {
    std::FILE* out = std::fopen(APath.c_str(), "w");
    if (!out) return;
    for (int32_t r = 0; r <= XLS_MAXROW; ++r) {
        for (int32_t c = 0; c < AWidth; ++c)
            switch (ASheet.CellType(ACol + c, r)) {
            case xctString:
                std::fprintf(out, "%d\t%d\t'%s\n", r, c, ASheet.GetAsString(ACol + c, r).c_str());
                break;
            case xctFloat:
                std::fprintf(out, "%d\t%d\t%.17g\n", r, c, ASheet.GetAsFloat(ACol + c, r));
                break;
            default:
                break;
            }
        if (ASheet.GetAsString(ACol, r) == "Grand Total") break;
    }
    std::fclose(out);
}

double MakeOnce(int32_t ARows, double& AGrand, const std::string& AReport) {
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
    if (!AReport.empty()) WriteReport(s, 7, m.ColCount() + 1, AReport);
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
    char work[] = "/tmp/bench_pivot_XXXXXX";
    if (!mkdtemp(work)) return 1;
    const std::string report = std::string(work) + "/ours.tsv";
    const std::string peerCells = std::string(work) + "/pandas.tsv";
    std::vector<double> times;
    double grand = 0;
    for (int k = 0; k < kRuns; ++k)
        times.push_back(MakeOnce(rows, grand, k == kRuns - 1 ? report : std::string()));
    std::sort(times.begin(), times.end());
    const std::string dir = argv[2];
    const double ours = times[kRuns / 2];
    std::printf("rows %d: Make %.3f s (median of %d)\n", rows, ours, kRuns);
    bool agree = true;
    double seconds = 0, peerGrand = 0;
    const struct {
        const char *Script, *Name, *Row;
    } pandas[] = {
        {"pandas_groupby.py", "categories coded, one group-by of sums and counts on their codes",
         "Make (pandas group-by of sums and counts on category codes)"},
        {"pandas_pivot.py", "categories coded, pivot_table, subtotals",
         "Make (pandas pivot_table)"},
    };
    for (const auto& peer : pandas) {
        if (!RunPeer("/usr/bin/python3 " + dir + "/" + peer.Script + " " + std::to_string(rows) +
                         " " + peerCells + " " + std::to_string(kRuns),
                     seconds, peerGrand)) {
            std::printf("pandas (%s) did not run\n", peer.Script);
            agree = false;
            continue;
        }
        const bool cells = std::system(("/usr/bin/python3 " + dir + "/pivot_compare.py " + report +
                                        " " + peerCells)
                                           .c_str()) == 0;
        const bool same = cells && Agree(grand, peerGrand);
        agree = same && agree;
        std::printf("pandas (%s) %.3f s, ratio %.2f; grand total of the sum %.17g here, %.17g "
                    "pandas; every cell: %s\n",
                    peer.Name, seconds, ours / seconds, grand, peerGrand,
                    same ? "agree" : "DIFFER");
        benchsummary::Print(peer.Row, "wall", ours, seconds, same);
    }
    if (RunPeer("/usr/bin/python3 " + dir + "/lo_pivot.py " + std::to_string(rows) + " " + work,
                seconds, peerGrand)) {
        agree = Agree(grand, peerGrand) && agree;
        std::printf("LibreOffice data pilot %.3f s, ratio %.2f; grand total of the sum %.17g "
                    "LibreOffice: %s\n",
                    seconds, ours / seconds, peerGrand,
                    Agree(grand, peerGrand) ? "agree" : "DIFFER");
        benchsummary::Print("Make (LibreOffice data pilot; grand total compared)", "wall", ours,
                            seconds, Agree(grand, peerGrand));
    } else {
        std::printf("LibreOffice data pilot did not run\n");
        agree = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return agree ? 0 : 1;
}
