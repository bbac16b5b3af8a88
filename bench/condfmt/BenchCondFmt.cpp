// bench_condfmt OUT.xlsx ANSWERS.tsv
// Fills column A with 100,000 numbers (a fixed seed; about one in three repeats another),
// writes them to OUT.xlsx (the peer's input), then evaluates five rules over the column, each
// its own format: cell value between 10 and 20, top 10 %, duplicate values, a three-colour
// scale (minimum, 50th percentile, maximum) and a data bar (minimum to maximum). Timed: every
// BeginExecute and the 500,000 Execute calls, five times; every run must give the same answers.
// ANSWERS.tsv gets one line per cell: the three rules' 1/0, the colour "RRGGBB" and the bar
// fraction. Prints the median seconds.
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCondFormat5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace xls;

namespace {

constexpr int kRows = 100000, kRuns = 5;

void AddRules(TXLSConditionalFormats& AList) {
    auto add = [&](TXc12CfType AType) -> TXc12CfRule& {
        TXLSConditionalFormat& f = *AList.AddCF();
        f.SQRef.Add(0, 0, 0, kRows - 1);
        return *f.AddRule(AType).Data();
    };
    TXc12CfRule& between = add(x12ctCellIs);
    between.Operator = x12cfoBetween;
    between.SetFormulas(0, "10");
    between.SetFormulas(1, "20");
    TXc12CfRule& top = add(x12ctTop10);
    top.Rank = 10;
    top.Percent = true;
    add(x12ctDuplicateValues);
    TXc12CfRule& scale = add(x12ctColorScale);
    scale.ColorScale.Cfvos.Add(x12ctMin, "", true);
    scale.ColorScale.Cfvos.Add(x12ctPercentile, "50", true);
    scale.ColorScale.Cfvos.Add(x12ctMax, "", true);
    for (uint32_t c : {0xF8696Bu, 0xFFEB84u, 0x63BE7Bu})
        scale.ColorScale.Colors.Add(c);
    TXc12CfRule& bar = add(x12ctDataBar);
    bar.DataBar.Cfvo1.Clear(x12ctMin, "", true);
    bar.DataBar.Cfvo2.Clear(x12ctMax, "", true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_condfmt OUT.xlsx ANSWERS.tsv\n");
        return 2;
    }
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSWorksheet& s = *book.Items(0);
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> cents(-100000, 400000);
    for (int r = 0; r < kRows; ++r)
        s.SetAsFloat(0, r, r % 3 == 2 ? s.GetAsFloat(0, int(random() % r)) : cents(random) / 100.0);
    book.SaveToFile(argv[1]);
    TXLSConditionalFormats& list = s.ConditionalFormats();
    AddRules(list);

    struct TAnswer {
        TCondFmtResultType Type;
        uint32_t Color;
        double Percent;
    };
    std::vector<TAnswer> answers(std::size_t(list.Count()) * kRows), first;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = coldrun::Clock::now();
        for (int i = 0; i < list.Count(); ++i) {
            TXLSConditionalFormat& f = list[i];
            f.BeginExecute(0);
            for (int r = 0; r < kRows; ++r) {
                const TCondFmtResultType t = f.Execute(0, r);
                answers[std::size_t(i) * kRows + std::size_t(r)] = {t, f.ResultColor(),
                                                                    f.ResPercent()};
            }
        }
        times.push_back(coldrun::Since(t0));
        if (run == 0) {
            first = answers;
        } else if (!std::equal(first.begin(), first.end(), answers.begin(),
                               [](const TAnswer& A, const TAnswer& B) {
                                   return A.Type == B.Type && A.Color == B.Color &&
                                          A.Percent == B.Percent;
                               })) {
            std::fprintf(stderr, "run %d gave other answers than the first\n", run);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    const double secs = times[kRuns / 2];
    std::ofstream out(argv[2]);
    char buf[32];
    for (int r = 0; r < kRows; ++r) {
        for (int i = 0; i < list.Count(); ++i) {
            const TAnswer& a = answers[std::size_t(i) * kRows + std::size_t(r)];
            if (i > 0) out << '\t';
            if (a.Type == xcfrtColor)
                std::snprintf(buf, sizeof buf, "%06X", a.Color);
            else if (a.Type == xcfrtDataBar)
                std::snprintf(buf, sizeof buf, "%.12g", a.Percent);
            else
                std::snprintf(buf, sizeof buf, "%d", a.Type == xcfrtNone ? 0 : 1);
            out << buf;
        }
        out << '\n';
    }
    std::printf("%.6f\n", secs);
    return 0;
}
