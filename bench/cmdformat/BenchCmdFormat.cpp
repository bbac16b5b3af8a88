// bench_cmdformat OUT.xlsx [PEER.xlsx]
// Fills 1,000 rows x 100 columns with numbers, then through ranges gives every cell bold, a
// thin outline to each 10 x 10 block and the number format "0.00%", and writes OUT.xlsx; the
// formatting and the write are timed, five times over a fresh workbook each. Prints one line:
// the median seconds and the cellXfs entries written.
// With PEER.xlsx (the same cells styled by openpyxl) it reads both files back through the
// component, compares every cell's bold, number format and four border lines, and prints the
// peer's cellXfs entries and the number of cells that differ.
#include "bench/ColdRun.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSRange5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace xls;

namespace {

constexpr int kRows = 1000, kCols = 100, kRuns = 5;

int CellXfs(const std::string& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TZipReader zip;
    zip.Open(std::move(bytes));
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.Name(i) == "xl/styles.xml") {
            std::string s = zip.Read(i);
            std::size_t a = s.find("<cellXfs"), b = s.find("</cellXfs>");
            if (a == std::string::npos || b == std::string::npos) return -1;
            int n = 0;
            for (std::size_t p = s.find("<xf", a); p != std::string::npos && p < b;
                 p = s.find("<xf", p + 3))
                ++n;
            return n;
        }
    return -1;
}

std::string Key(TXLSWorksheet& S, int c, int r) {
    TXLSFormattedCell& f = S.CellFormat(c, r);
    std::string k = (f.FontStyle() & FontStyleBit(xfsBold)) ? "b" : "-";
    k += f.NumberFormat();
    for (auto l : {TXc12Border::Top, TXc12Border::Left, TXc12Border::Right, TXc12Border::Bottom})
        k += static_cast<char>('0' + f.BorderStyle(l));
    return k;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cmdformat OUT.xlsx [PEER.xlsx]\n");
        return 2;
    }
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        book.Clear(1);
        TXLSWorksheet& s = *book.Items(0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                s.SetAsFloat(c, r, r * kCols + c);
        auto t0 = coldrun::Clock::now();
        s.Range(0, 0, kCols - 1, kRows - 1).SetFontStyle(FontStyleBit(xfsBold));
        for (int r = 0; r < kRows; r += 10)
            for (int c = 0; c < kCols; c += 10)
                s.Range(c, r, c + 9, r + 9).SetBorderOutlineStyle(cbsThin);
        s.Range(0, 0, kCols - 1, kRows - 1).SetNumberFormat("0.00%");
        book.SaveToFile(argv[1]);
        times.push_back(coldrun::Since(t0));
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %d", times[kRuns / 2], CellXfs(argv[1]));
    if (argc > 2) {
        TTabulon5 ours(rtl::TFormatSettings::Invariant()), peer(rtl::TFormatSettings::Invariant());
        ours.LoadFromFile(argv[1]);
        peer.LoadFromFile(argv[2]);
        int differ = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                differ += Key(*ours.Items(0), c, r) != Key(*peer.Items(0), c, r);
        std::printf(" %d %d", CellXfs(argv[2]), differ);
    }
    std::printf("\n");
    return 0;
}
