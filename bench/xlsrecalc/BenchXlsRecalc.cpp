// bench_xlsrecalc W1|W2|W3|W4|W5 DIR RUNS [ROWS]: makes the book, writes it to DIR/book.xlsx (for
// LibreOffice) and DIR/sheet.tsv (for HyperFormula), loads the written file, compiles and
// recalculates every formula RUNS times. ROWS sets the input rows of W1 (smaller for callgrind)
// and of W2 (its size: ten formulas a row).
//   W1: A2:A50001 numbers, B_i = B_{i-1}*1.0001+A_i and C_i = SUM($A$2:A_i), 100,000 formulas.
//   W2: ROWS order rows (default 10,000: 100,000 formulas) of a product id, a category, a
//       quantity and an amount in A:D beside a 1,000-row product table in X:Z (id, price,
//       category), and ten formulas a row: a chain (E), a running SUM($D$1:D_i) (F), a moving
//       SUM(D_{i-9}:D_i) (G), an exact VLOOKUP of the price (H), INDEX/MATCH of the category
//       (I), IF (J), IF/AND (K), SUMIFS of the table's prices by the row's category (L), ROUND
//       (M) and MAX-MIN (N).
//   W3: 100,000 formulas of IF, ROUND, &, exact VLOOKUP into 1,000 rows, SUMIFS and COUNTIF over
//       1,000 rows, 25,000 of TEXT, DATE, EDATE, NETWORKDAYS, PMT, IPMT and SUBSTITUTE and
//       10,000 of NORM.DIST, T.DIST, CHISQ.TEST and T.TEST over 100 rows, every one reading $Z$1
//       (the input the peer changes); LINEST over 100,000 rows, MDETERM, and MINVERSE and MMULT
//       of a 200 x 200 matrix as array formulas (40,000 cells each). HyperFormula, which has no
//       LINEST, MDETERM or MINVERSE, gets the sheet without those five formulas (MMULT too: its
//       array would spill into cells the sheet leaves empty) and without the 74 EDATE formulas
//       whose answer is 29 February 2020, which it gets wrong.
//   W4: 100,000 rows of numbers (A, B) and texts of five categories (C), and ten formulas
//       SUMPRODUCT((A1:A100000>k)*(B1:B100000)*(C1:C100000="cat3")), one for each k of 0, 100 ...
//       900 (arrays of 100,000 elements built, compared, multiplied and summed).
//   W5: a 1,000-row table on sheet T (two keys in A and B, a value in C) and ROWS rows (default
//       10,000) of two keys looked up with INDEX(T!C$1:C$1000,MATCH(1,INDEX((T!A$1:A$1000=A_i)*
//       (T!B$1:B$1000=B_i),0),0)) (two comparisons and a product of 1,000 elements a row).
// Prints the line "seconds cells sum chars" (the median recalculation; the formula cells, the
// sum of their numbers and the characters of their texts), the same line over the cells the
// HyperFormula sheet holds, then the bytes the calculation order holds per formula and, for W1,
// whether each running total equals its range summed alone; every formula cell's value goes to
// DIR/cells.tsv.
#include "bench/ColdRun.h"
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/cells/XLSFormulaHelper.h"
#include "spreadsheet/formula/XLSCalcChain5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace xls;

namespace {

// The sheet as it is made: values and formula texts by (row, column), 0-based.
struct TSheet {
    std::map<std::pair<int32_t, int32_t>, std::string> Texts;    // text cells
    std::map<std::pair<int32_t, int32_t>, double> Numbers;       // number cells
    std::map<std::pair<int32_t, int32_t>, std::string> Formulas; // without "="
    // Formulas only we and LibreOffice compute (left out of HyperFormula's sheet), and array
    // formulas over their areas: (top row, left column) to (bottom row, right column).
    std::map<std::pair<int32_t, int32_t>, std::string> OwnFormulas;
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> ArrayAreas;
    // Numbers of a second sheet of that name (none when empty).
    std::string SecondName;
    std::map<std::pair<int32_t, int32_t>, double> SecondNumbers;
};

constexpr int32_t kW3Rows = 25000, kTable = 1000;
int32_t gW1Rows = 50000; // W1's input rows; fewer for a profile (the fourth argument)
int32_t gW2Rows = 10000; // W2's rows (the fourth argument)
int32_t gW5Rows = 10000; // W5's rows (the fourth argument)
constexpr int32_t kW4Rows = 100000;
constexpr int32_t kStatRows = 10000, kFitRows = 100000, kMatrix = 200;
constexpr int32_t kMatrixCol = 33; // AH

// Column letters of a 0-based column.
std::string ColName(int32_t ACol) {
    std::string s;
    for (++ACol; ACol > 0; ACol = (ACol - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (ACol - 1) % 26));
    return s;
}

double W1Value(int32_t ARow) {
    return (ARow * 37 % 1000) * 0.25 + 0.1;
}

void MakeW1(TSheet& S) {
    for (int32_t i = 2; i <= gW1Rows + 1; ++i) {
        const std::string r = std::to_string(i), p = std::to_string(i - 1);
        S.Numbers[{i - 1, 0}] = W1Value(i);
        S.Formulas[{i - 1, 1}] = "B" + p + "*1.0001+A" + r;
        S.Formulas[{i - 1, 2}] = "SUM($A$2:A" + r + ")";
    }
}

double W2Amount(int32_t ARow) {
    return (ARow * 37 % 1000) * 0.25 + 0.1;
}

void MakeW2(TSheet& S) {
    for (int32_t k = 1; k <= kTable; ++k) {
        S.Numbers[{k - 1, 23}] = k;                          // X: product id
        S.Numbers[{k - 1, 24}] = (k * 7 % 100) * 1.5 + 1;    // Y: price
        S.Texts[{k - 1, 25}] = "c" + std::to_string(k % 20); // Z: category
    }
    const std::string n = std::to_string(kTable);
    for (int32_t i = 1; i <= gW2Rows; ++i) {
        const std::string r = std::to_string(i), a = "A" + r, c = "C" + r, d = "D" + r;
        S.Numbers[{i - 1, 0}] = i * 7919 % kTable + 1;
        S.Texts[{i - 1, 1}] = "c" + std::to_string(i % 20);
        S.Numbers[{i - 1, 2}] = i * 13 % 50 + 1;
        S.Numbers[{i - 1, 3}] = W2Amount(i);
        S.Formulas[{i - 1, 4}] = i == 1 ? d : "E" + std::to_string(i - 1) + "*0.999+" + d;
        S.Formulas[{i - 1, 5}] = "SUM($D$1:" + d + ")";
        S.Formulas[{i - 1, 6}] = "SUM(D" + std::to_string(std::max(1, i - 9)) + ":" + d + ")";
        S.Formulas[{i - 1, 7}] = "VLOOKUP(" + a + ",$X$1:$Y$" + n + ",2,0)";
        S.Formulas[{i - 1, 8}] = "INDEX($Z$1:$Z$" + n + ",MATCH(" + a + ",$X$1:$X$" + n + ",0))";
        S.Formulas[{i - 1, 9}] = "IF(" + d + ">100," + d + "*2," + d + "/2)";
        S.Formulas[{i - 1, 10}] = "IF(AND(" + c + ">10," + d + "<200),1,0)";
        S.Formulas[{i - 1, 11}] = "SUMIFS($Y$1:$Y$" + n + ",$Z$1:$Z$" + n + ",B" + r + ")";
        S.Formulas[{i - 1, 12}] = "ROUND(" + d + "*" + c + "/7,2)";
        S.Formulas[{i - 1, 13}] = "MAX(" + c + ":" + d + ")-MIN(" + c + ":" + d + ")";
    }
}

// Each sum of W2's F (from row 1) and G (the last ten rows) against its range summed alone, in
// reading order, bit for bit; the number that differ.
long W2SumsDiffering(TXLSWorksheet& S) {
    long differing = 0;
    double running = 0;
    for (int32_t i = 1; i <= gW2Rows; ++i) {
        running += W2Amount(i);
        double window = 0;
        for (int32_t k = std::max(1, i - 9); k <= i; ++k)
            window += W2Amount(k);
        for (const auto& [col, plain] : {std::pair{5, running}, std::pair{6, window}}) {
            const double total = S.GetAsFloat(col, i - 1);
            if (std::memcmp(&plain, &total, sizeof total) != 0) ++differing;
        }
    }
    return differing;
}

// W3's statistical part: observed and expected counts and two samples in AC:AF (200 rows),
// 10,000 distribution and test formulas in H, the fitted line in AG (100,000 rows) read by
// LINEST in I1:I2, and a 200 x 200 matrix from AH1 with MDETERM in I3, MINVERSE below it and
// MMULT of the matrix by itself below that.
void MakeW3Statistics(TSheet& S) {
    const std::string z = "+0*$Z$1";
    for (int32_t k = 1; k <= 200; ++k) {
        S.Numbers[{k - 1, 28}] = 20 + k * 13 % 17;     // AC observed
        S.Numbers[{k - 1, 29}] = 21 + k * 7 % 5;       // AD expected
        S.Numbers[{k - 1, 30}] = (k * 37 % 101) * 0.5; // AE sample 1
        S.Numbers[{k - 1, 31}] = (k * 53 % 97) * 0.55; // AF sample 2
    }
    for (int32_t i = 1; i <= kStatRows; ++i) { // flags as 1 and 0: the peer reads no bare TRUE
        const std::string a = "A" + std::to_string(i);
        const std::string r1 = std::to_string(i % 100 + 1), r2 = std::to_string(i % 100 + 100);
        std::string f;
        switch (i % 4) {
        case 0:
            f = "NORM.DIST(" + a + "/1000,0.5,0.2," + (i % 8 ? "1" : "0") + ")";
            break;
        case 1:
            f = "T.DIST(" + a + "/100-5," + std::to_string(1 + i % 30) + ",1)";
            break;
        case 2:
            f = "CHISQ.TEST($AC$" + r1 + ":$AC$" + r2 + ",$AD$" + r1 + ":$AD$" + r2 + ")";
            break;
        default:
            f = "T.TEST($AE$" + r1 + ":$AE$" + r2 + ",$AF$" + r1 + ":$AF$" + r2 + "," +
                std::to_string(1 + i % 2) + "," + std::to_string(1 + i % 3) + ")";
        }
        S.Formulas[{i - 1, 7}] = f + z;
    }
    for (int32_t k = 1; k <= kFitRows; ++k) // AG: a line with a wobble, over x = k
        S.Numbers[{k - 1, 32}] = 3.25 * k + 10 + (k * 7919 % 1000) * 0.01;
    const std::string y = "$AG$1:$AG$" + std::to_string(kFitRows);
    S.OwnFormulas[{0, 8}] = "INDEX(LINEST(" + y + "),1)";
    S.OwnFormulas[{1, 8}] = "INDEX(LINEST(" + y + "),2)";
    // The matrix: 1 on the diagonal, small entries elsewhere (well conditioned, determinant
    // near 1).
    for (int32_t r = 0; r < kMatrix; ++r)
        for (int32_t c = 0; c < kMatrix; ++c)
            S.Numbers[{r, kMatrixCol + c}] =
                (r == c ? 1.0 : 0.0) + ((r * 131 + c * 71) % 1000) * 1e-6;
    const std::string m = "$" + ColName(kMatrixCol) + "$1:$" + ColName(kMatrixCol + kMatrix - 1) +
                          "$" + std::to_string(kMatrix);
    S.OwnFormulas[{2, 8}] = "MDETERM(" + m + ")";
    S.OwnFormulas[{kMatrix, kMatrixCol}] = "MINVERSE(" + m + ")";
    S.ArrayAreas[{kMatrix, kMatrixCol}] = {2 * kMatrix - 1, kMatrixCol + kMatrix - 1};
    S.OwnFormulas[{2 * kMatrix, kMatrixCol}] = "MMULT(" + m + "," + m + ")";
    S.ArrayAreas[{2 * kMatrix, kMatrixCol}] = {3 * kMatrix - 1, kMatrixCol + kMatrix - 1};
}

void MakeW3(TSheet& S) {
    const std::string z = "+0*$Z$1", zt = "&LEFT($Z$1,0)";
    S.Numbers[{0, 25}] = 0; // Z1
    for (int32_t k = 1; k <= kTable; ++k) {
        S.Texts[{k - 1, 22}] = "k" + std::to_string(k % 10); // W
        S.Numbers[{k - 1, 23}] = k;                          // X
        S.Numbers[{k - 1, 24}] = (k * 7 % 100) * 1.5;        // Y
    }
    const std::string tab = "$X$1:$Y$1000";
    for (int32_t i = 1; i <= kW3Rows; ++i) {
        const std::string r = std::to_string(i), a = "A" + r, b = "B" + r;
        const int32_t av = i * 37 % 1000;
        S.Numbers[{i - 1, 0}] = av;
        S.Texts[{i - 1, 1}] = "item" + std::to_string(i % 50) + "a";
        for (int32_t c = 2; c <= 5; ++c) {
            std::string f;
            switch ((i + c) % 6) {
            case 0:
                f = "IF(" + a + ">500," + a + "*2," + a + "/2)" + z;
                break;
            case 1:
                f = "ROUND(" + a + "/7,2)" + z;
                break;
            case 2:
                f = b + "&\"-\"&" + a + zt;
                break;
            case 3:
                f = "VLOOKUP(MOD(" + a + ",1000)+1," + tab + ",2,0)" + z;
                break;
            case 4:
                f = "SUMIFS($Y$1:$Y$1000,$X$1:$X$1000,\">" + std::to_string(i * 7 % 1000) +
                    "\",$W$1:$W$1000,\"k" + std::to_string(i % 10) + "\")" + z;
                break;
            default:
                f = "COUNTIF($Y$1:$Y$1000,\">" + std::to_string(i % 150) + "\")" + z;
            }
            S.Formulas[{i - 1, c}] = f;
        }
        std::string g;
        switch (i % 7) {
        case 0:
            g = "TEXT(" + a + "/4,\"0.00\")" + zt;
            break;
        case 1:
            g = "DATE(2024," + std::to_string(1 + i % 12) + "," + std::to_string(1 + i % 28) + ")" +
                z;
            break;
        case 2:
            g = "EDATE(DATE(2020,1,31)," + std::to_string(i % 48) + ")" + z;
            break;
        case 3:
            g = "NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,1)+" + std::to_string(i % 400) + ")" + z;
            break;
        case 4:
            g = "PMT(0.05/12," + std::to_string(12 + i % 300) + ",-10000-" + a + ")" + z;
            break;
        case 5:
            g = "IPMT(0.04/12," + std::to_string(1 + i % 24) + ",24,5000+" + a + ")" + z;
            break;
        default:
            g = "SUBSTITUTE(" + b + ",\"a\",\"o\")" + zt;
        }
        // HyperFormula's EDATE gives 28 February 2020 for 31 January 2020 plus one month (a
        // leap year: 29 February, as LibreOffice and we give): those cells stay out of its sheet.
        (i % 7 == 2 && i % 48 == 1 ? S.OwnFormulas : S.Formulas)[{i - 1, 6}] = g;
    }
    MakeW3Statistics(S);
}

void MakeW4(TSheet& S) {
    for (int32_t i = 1; i <= kW4Rows; ++i) {
        S.Numbers[{i - 1, 0}] = i * 7919 % 1000;
        S.Numbers[{i - 1, 1}] = (i * 37 % 100) * 0.5 + 1;
        S.Texts[{i - 1, 2}] = "cat" + std::to_string(i % 5 + 1);
    }
    const std::string n = std::to_string(kW4Rows);
    for (int32_t k = 0; k < 10; ++k)
        S.Formulas[{k, 4}] = "SUMPRODUCT((A1:A" + n + ">" + std::to_string(k * 100) + ")*(B1:B" +
                             n + ")*(C1:C" + n + "=\"cat3\"))";
}

void MakeW5(TSheet& S) {
    S.SecondName = "T";
    for (int32_t k = 0; k < kTable; ++k) {
        S.SecondNumbers[{k, 0}] = k % 50;      // key 1
        S.SecondNumbers[{k, 1}] = k / 50;      // key 2
        S.SecondNumbers[{k, 2}] = k * 1.5 + 2; // value
    }
    for (int32_t i = 1; i <= gW5Rows; ++i) {
        const std::string r = std::to_string(i);
        S.Numbers[{i - 1, 0}] = i * 7 % 50;
        S.Numbers[{i - 1, 1}] = i * 13 % 20;
        S.Formulas[{i - 1, 2}] = "INDEX(T!C$1:C$1000,MATCH(1,INDEX((T!A$1:A$1000=A" + r +
                                 ")*(T!B$1:B$1000=B" + r + "),0),0))";
    }
}

void WriteTsv(const TSheet& S, const std::string& APath) {
    int32_t rows = 0, cols = 0;
    std::map<std::pair<int32_t, int32_t>, std::string> all;
    char buf[32];
    for (const auto& [k, v] : S.Numbers) {
        std::snprintf(buf, sizeof buf, "%.17g", v);
        all[k] = buf;
    }
    for (const auto& [k, v] : S.Texts)
        all[k] = v;
    for (const auto& [k, v] : S.Formulas)
        all[k] = "=" + v;
    for (const auto& [k, v] : all)
        rows = std::max(rows, k.first + 1), cols = std::max(cols, k.second + 1);
    std::ofstream out(APath);
    auto it = all.begin();
    for (int32_t r = 0; r < rows; ++r) {
        std::string line;
        int32_t c = 0;
        for (; it != all.end() && it->first.first == r; ++it) {
            line.append(static_cast<std::size_t>(it->first.second - c), '\t');
            c = it->first.second;
            line += it->second;
        }
        out << line << '\n';
    }
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// CPU seconds of the process so far.
double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "";
    if (argc < 4 || argc > 5 ||
        (name != "W1" && name != "W2" && name != "W3" && name != "W4" && name != "W5")) {
        std::fprintf(stderr, "usage: bench_xlsrecalc W1|W2|W3|W4|W5 DIR RUNS [ROWS]\n");
        return 2;
    }
    if (argc == 5) gW1Rows = gW2Rows = gW5Rows = std::max(1, std::atoi(argv[4]));
    const bool w1 = name == "W1";
    const std::string dir = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    TSheet sheet;
    if (w1)
        MakeW1(sheet);
    else if (name == "W2")
        MakeW2(sheet);
    else if (name == "W4")
        MakeW4(sheet);
    else if (name == "W5")
        MakeW5(sheet);
    else
        MakeW3(sheet);
    WriteTsv(sheet, dir + "/sheet.tsv");
    {
        TTabulon5 made(rtl::TFormatSettings::Invariant());
        TXLSWorksheet& s = *made.Items(0);
        if (!sheet.SecondName.empty()) { // before the formulas that name it
            TXLSWorksheet& t = *made.Add();
            t.SetName(sheet.SecondName);
            for (const auto& [k, v] : sheet.SecondNumbers)
                t.SetAsFloat(k.second, k.first, v);
        }
        for (const auto& [k, v] : sheet.Numbers)
            s.SetAsFloat(k.second, k.first, v);
        for (const auto& [k, v] : sheet.Texts)
            s.SetAsString(k.second, k.first, v);
        for (const auto& [k, v] : sheet.Formulas)
            s.SetAsFormula(k.second, k.first, v);
        for (const auto& [k, v] : sheet.OwnFormulas) {
            const auto area = sheet.ArrayAreas.find(k);
            if (area == sheet.ArrayAreas.end()) {
                s.SetAsFormula(k.second, k.first, v);
                continue;
            }
            // An array formula: its anchor holds the text, every other cell of the area
            // points at the anchor.
            TXLSCellMMU& cells = made.Manager()->Worksheets()[0].Cells();
            TXLSFormulaHelper& h = cells.FormulaHelper();
            const auto [row2, col2] = area->second;
            for (int32_t r = k.first; r <= row2; ++r)
                for (int32_t c = k.second; c <= col2; ++c) {
                    h.Clear();
                    h.SetCol(c);
                    h.SetRow(r);
                    h.SetStyle(0);
                    h.SetAsFloat(0);
                    if (r == k.first && c == k.second) {
                        h.SetFormula(v);
                        h.SetFormulaType(xcftArray);
                        h.SetTargetRef(k.second, k.first, col2, row2);
                        h.SetHasApply(true);
                    } else {
                        h.SetParent(k.second, k.first);
                        h.SetFormulaType(xcftArrayChild);
                    }
                    cells.StoreFormula();
                }
        }
        made.SaveToFile(dir + "/book.xlsx");
    }

    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.LoadFromFile(dir + "/book.xlsx");
    book.CompileFormulas();
    // What the order holds once built: the dependency store and the chain.
    const std::size_t before = HeapInUse();
    TXLSCalcChain chain;
    book.Formulas()->CCBuilder().Build(chain);
    const std::size_t orderBytes = HeapInUse() - before;

    std::vector<double> times, cpus;
    for (int i = 0; i < runs; ++i) {
        const double c0 = ProcessCpu();
        const auto t0 = coldrun::Clock::now();
        book.Calculate();
        times.push_back(coldrun::Since(t0));
        cpus.push_back(ProcessCpu() - c0);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpus.begin(), cpus.end());

    // The line over every formula cell, and over those HyperFormula's sheet holds.
    TXLSCellMMU& cells = book.Manager()->Worksheets()[0].Cells();
    struct TTotals {
        long Count = 0;
        double Sum = 0;
        std::size_t Chars = 0;
    } all, peer;
    long formulas = 0; // cells holding a formula of their own (array areas count once)
    // Every formula cell's value for the peers' cell-by-cell check (cells_compare.py): "row col
    // value", a number (TRUE 1) in 17 digits, a text after "'", an error as "#".
    std::FILE* values = std::fopen((dir + "/cells.tsv").c_str(), "w");
    if (!values) {
        std::fprintf(stderr, "cannot write %s/cells.tsv\n", dir.c_str());
        return 1;
    }
    cells.ForEachCell([&](int32_t ACol, int32_t ARow, const TXLSCellItem& c) {
        if (!cells.IsFormula(c)) return;
        switch (cells.CellType(c)) {
        case xctFloatFormula:
            std::fprintf(values, "%d\t%d\t%.17g\n", ARow, ACol, cells.GetFormulaValFloat(c));
            break;
        case xctBooleanFormula:
            std::fprintf(values, "%d\t%d\t%d\n", ARow, ACol, cells.GetFormulaValBoolean(c) ? 1 : 0);
            break;
        case xctStringFormula:
            std::fprintf(values, "%d\t%d\t'%s\n", ARow, ACol, cells.GetFormulaValString(c).c_str());
            break;
        default:
            std::fprintf(values, "%d\t%d\t#\n", ARow, ACol);
        }
        const bool inPeer = sheet.Formulas.contains({ARow, ACol});
        for (TTotals* t : {&all, inPeer ? &peer : nullptr}) {
            if (!t) continue;
            switch (cells.CellType(c)) {
            case xctFloatFormula:
                t->Sum += cells.GetFormulaValFloat(c);
                break;
            case xctBooleanFormula:
                t->Sum += cells.GetFormulaValBoolean(c) ? 1 : 0;
                break;
            case xctStringFormula:
                t->Chars += cells.GetFormulaValString(c).size();
                break;
            default:
                break;
            }
            ++t->Count;
        }
        if (cells.FormulaType(c) != xcftArrayChild) ++formulas;
    });
    std::fclose(values);
    for (const TTotals& t : {all, peer})
        std::printf("%.3f %ld %.6f %zu\n", times[times.size() / 2], t.Count, t.Sum, t.Chars);
    std::printf("cpu: %.3f s (median of %d)\n", cpus[cpus.size() / 2], runs);
    std::printf("order: %.1f bytes per formula (%zu bytes for %ld formulas)\n",
                static_cast<double>(orderBytes) / static_cast<double>(formulas), orderBytes,
                formulas);
    if (w1) {
        // Each running total against its range summed alone, in reading order.
        TXLSWorksheet& s = *book.Items(0);
        double plain = 0;
        long differing = 0;
        for (int32_t i = 2; i <= gW1Rows + 1; ++i) {
            plain += s.GetAsFloat(0, i - 1);
            const double total = s.GetAsFloat(2, i - 1);
            if (std::memcmp(&plain, &total, sizeof total) != 0) ++differing;
        }
        std::printf("running totals: %ld of %d differ from their range summed alone\n", differing,
                    gW1Rows);
        if (differing) return 1;
    }
    if (name == "W2") {
        const long differing = W2SumsDiffering(*book.Items(0));
        std::printf("running and moving sums: %ld of %d differ from their range summed alone\n",
                    differing, 2 * gW2Rows);
        if (differing) return 1;
    }
    return 0;
}
