// Replays the 100,000 operations data/make_cells_replay.py writes with its reference model of
// the store's rules: the store's content digest, cell and row counts agree with the model's at
// every checkpoint (every 1,000 steps), the use counts are exact and the vectors intact.
#include "spreadsheet/cells/XLSCellMMU5.h"

#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace xls;

namespace {

// This is 64-bit FNV-1a: each byte is XORed in before the multiply, and the product wraps modulo
// 2^64. The loop variable is unsigned so that a byte above 127, as in a UTF-8 text, is not
// sign-extended into the upper bits of the hash.
uint64_t Fnv(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : s)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string Num(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// The listing of make_cells_replay.py's dump(): cells by row and column, then rows.
std::string Listing(const TXLSCellMMU& cells, int& ncells, int& nrows) {
    // Keyed by row, then column, so the listing's order comes from the map and not from the walk.
    std::map<std::pair<int, int>, std::string> lines;
    cells.ForEachCell([&](int32_t c, int32_t r, const TXLSCellItem& it) {
        std::string v;
        // Stays 'K' with an empty value for a cell type the switch does not name. Such a cell in
        // row 3, column 2 with style 1 gives "3 2 K  1", with two spaces around the empty value.
        char k = 'K';
        switch (cells.CellType(it)) {
        case xctFloat:
            k = 'N', v = Num(cells.GetFloat(it));
            break;
        case xctString:
            k = 'S', v = cells.GetString(it);
            break;
        case xctBoolean:
            k = 'B', v = cells.GetBoolean(it) ? "1" : "0";
            break;
        case xctError:
            k = 'E', v = std::to_string(cells.GetError(it));
            break;
        case xctFloatFormula:
            // A formula's line holds its text and its result, with a letter for the result's type:
            // "f2" with the value 1.5 becomes "f2|N1.5".
            k = 'F', v = cells.GetFormula(it) + "|N" + Num(cells.GetFloat(it));
            break;
        case xctStringFormula:
            k = 'F', v = cells.GetFormula(it) + "|S" + cells.GetFormulaValString(it);
            break;
        case xctBooleanFormula:
            k = 'F', v = cells.GetFormula(it) + "|B" + (cells.GetFormulaValBoolean(it) ? "1" : "0");
            break;
        case xctErrorFormula:
            k = 'F', v = cells.GetFormula(it) + "|E" + std::to_string(cells.GetFormulaValError(it));
            break;
        default:
            break;
        }
        lines[{r, c}] = std::to_string(r) + " " + std::to_string(c) + " " + k + " " + v + " " +
                        std::to_string(cells.GetStyle(it));
    });
    std::string out;
    for (const auto& [pos, line] : lines)
        out += (out.empty() ? "" : "\n") + line;
    ncells = static_cast<int>(lines.size());
    nrows = 0;
    // An empty store has the last row -1, so the loop does not run. A row with only a header
    // counts here too, though it added no cell line above.
    for (int32_t r = 0; r <= cells.GetLastRow(); ++r)
        if (cells.FindRow(r)) {
            out += (out.empty() ? "" : "\n") + std::string("R ") + std::to_string(r) + " " +
                   std::to_string(cells.GetRowStyle(r));
            ++nrows;
        }
    return out;
}

// The store under replay and the operations of the replay's lines.
struct TReplay {
    // The declaration order matters: the string table takes the address of the styles, and the
    // store the addresses of both, so they are built first and destroyed last.
    TXc12DataStyleSheet Styles;
    TXc12DataSST Sst{&Styles};
    TXLSCellMMU Cells{0, &Sst, &Styles};

    TReplay() {
        for (int i = 1; i <= 3; ++i) { // formats 1..3
            Styles.XFEditor().BeginEdit(nullptr);
            Styles.XFEditor().SetFontSize(20 + i);
            // As no use is added, Check can compare each format's RefCount with the store's own
            // count without an allowance for the test.
            Styles.XFEditor().EndEdit()->SetLocked(true); // kept, without a use
        }
    }

    // The second number is a count for the inserts (IR, IC) but the last row or column, inclusive,
    // for the others. Only HP reads a third number, the destination row.
    void Edit(const std::string& word, std::istringstream& in) {
        int a, b, d = 0;
        in >> a >> b;
        if (word == "IR") Cells.InsertRows(a, b);
        if (word == "DR") Cells.DeleteAndShiftRows(a, b);
        if (word == "ZR") Cells.DeleteRows(a, b);
        if (word == "IC") Cells.InsertColumns(a, b);
        if (word == "DC") Cells.DeleteAndShiftColumns(a, b);
        if (word == "ZC") Cells.DeleteColumns(a, b);
        if (word == "HC") Cells.ClearRowHeaders(a, b);
        if (word == "HP") in >> d, Cells.CopyRowHeaders(a, b, d);
    }

    // Operation lines give the column before the row, the reverse of the listing. Where a style is
    // given it comes before the value, so the reads must keep this order.
    void Cell(char op, std::istringstream& in) {
        int c, r, s = 0, k, c2, r2;
        double v;
        in >> c >> r;
        switch (op) {
        case 'N':
            in >> s >> v, Cells.UpdateFloat(c, r, v, s);
            break;
        case 'S':
            in >> s >> k, Cells.UpdateString(c, r, "t" + std::to_string(k), s);
            break;
        case 'B':
            in >> s >> k, Cells.UpdateBoolean(c, r, k != 0, s);
            break;
        case 'E':
            in >> s >> k, Cells.UpdateError(c, r, static_cast<TXc12CellError>(k), s);
            break;
        case 'F':
            in >> s >> k >> v;
            // Every k divisible by 3 adds a non-ASCII character, so 3 gives "f3€" and 4 gives
            // "f4"; both kinds of text pass through the store.
            Cells.AddFormula(c, r, s, "f" + std::to_string(k) + (k % 3 == 0 ? "€" : ""), v);
            break;
        case 'K':
            Cells.ClearFormulaKeepValue(c, r);
            break;
        case 'X':
            Cells.ClearCell(c, r);
            break;
        case 'D':
            Cells.DeleteCell(c, r);
            break;
        case 'Y':
            in >> s, Cells.SetStyle(c, r, s);
            break;
        case 'P': {
            in >> c2 >> r2;
            // InsertCell does not take the copy over, so it is freed here afterwards. The braces
            // keep the later case labels from jumping past its initialisation.
            TXLSCellCopy copy = Cells.CopyCell(c, r);
            Cells.InsertCell(c2, r2, copy);
            Cells.FreeCell(copy);
            break;
        }
        case 'M':
            in >> c2 >> r2, Cells.MoveCell(c, r, c2, r2);
            break;
        case 'W':
            in >> c2 >> r2, Cells.ExchangeCells(c, r, c2, r2);
            break;
        default:
            FAIL() << "unknown operation " << op;
        }
    }

    // Compares the digest first, then the counts, the uses and the structure. A failed ASSERT
    // leaves only this method, so the caller has to test for it.
    void Check(std::istringstream& in, int line) {
        unsigned long long digest;
        int nc, nr, gc, gr;
        in >> digest >> nc >> nr;
        std::string listing = Listing(Cells, gc, gr);
        ASSERT_EQ(Fnv(listing), digest) << "line " << line;
        ASSERT_EQ(gc, nc);
        ASSERT_EQ(gr, nr);
        std::vector<int32_t> su, tu;
        Cells.CountUses(su, tu);
        for (int32_t i = 0; i < Styles.XFs().Count(); ++i)
            ASSERT_EQ(Styles.XFs()[i]->RefCount(), su[i]) << "format " << i << " line " << line;
        for (int32_t i = 0; i < Sst.Count(); ++i)
            if (Sst.GetItems(i)) {
                ASSERT_EQ(TXc12DataSST::RefCount(Sst.GetItems(i)), tu[i]) << "line " << line;
            }
        ASSERT_EQ(Cells.CheckIntegrity(), "") << "line " << line;
    }
};

// Returns the script's whole output, or an empty string if it cannot be started or exits with an
// error.
std::string RunModel() {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    std::string cmd = "/usr/bin/python3 " + std::string(src ? src : ".") +
                      "/tests/spreadsheet/cells/data/make_cells_replay.py";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[65536];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        // The exit status is known only after pclose. Output of a failed run is dropped whole, so
        // a partial replay is not taken for a complete one.
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

} // namespace

TEST(CellsReplay, AgreesWithThePythonModel) {
    if (std::system("test -x /usr/bin/python3") != 0) GTEST_SKIP() << "no /usr/bin/python3";
    std::istringstream replay(RunModel());
    auto r = std::make_unique<TReplay>();
    std::string line;
    int n = 0, checks = 0;
    while (std::getline(replay, line)) {
        ++n;
        std::istringstream in(line);
        std::string word;
        in >> word;
        // "C" and "R" are tested before the word's length, as they would otherwise reach Cell as
        // one-letter operations.
        if (word == "C") {
            r->Check(in, n);
            // Stops at the first checkpoint that disagrees, since later ones would mostly repeat
            // the same difference.
            if (HasFatalFailure()) return;
            ++checks;
        } else if (word == "R") {
            int row, s;
            in >> row >> s;
            r->Cells.SetRowStyle(row, s);
        } else if (word.size() == 2) {
            r->Edit(word, in);
        } else {
            r->Cell(word[0], in);
        }
    }
    // 100,000 operations plus one checkpoint line per 1,000 of them make 100,100 lines. Without
    // these two counts, an empty replay would pass with nothing compared.
    EXPECT_EQ(n, 100100);
    EXPECT_EQ(checks, 100);
}
