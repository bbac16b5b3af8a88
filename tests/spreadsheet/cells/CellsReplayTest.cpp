// Replays data/cells_replay.txt (made by data/make_cells_replay.py, a reference model of the
// store's rules): the store's content digest, cell and row counts agree with the model's at
// every checkpoint, the use counts are exact and the vectors intact.
#include "spreadsheet/cells/XLSCellMMU5.h"

#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace xls;

namespace {

uint64_t Fnv(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : s)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The listing of make_cells_replay.py's dump(): cells by row and column, then rows.
std::string Listing(const TXLSCellMMU& cells, int& ncells, int& nrows) {
    std::map<std::pair<int, int>, std::string> lines;
    cells.ForEachCell([&](int32_t c, int32_t r, const TXLSCellItem& it) {
        char buf[64];
        std::string v;
        char k = 'K';
        switch (cells.CellType(it)) {
        case xctFloat:
            k = 'N';
            std::snprintf(buf, sizeof buf, "%.17g", cells.GetFloat(it));
            v = buf;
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
    for (int32_t r = 0; r <= cells.GetLastRow(); ++r)
        if (cells.FindRow(r)) {
            out += (out.empty() ? "" : "\n") + std::string("R ") + std::to_string(r) + " " +
                   std::to_string(cells.GetRowStyle(r));
            ++nrows;
        }
    return out;
}

} // namespace

TEST(CellsReplay, AgreesWithThePythonModel) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    std::ifstream f(std::string(src ? src : ".") +
                    "/tests/spreadsheet/cells/data/cells_replay.txt");
    ASSERT_TRUE(f) << "cells_replay.txt missing";
    TXc12DataStyleSheet styles;
    TXc12DataSST sst(&styles);
    TXLSCellMMU cells(0, &sst, &styles);
    for (int i = 1; i <= 3; ++i) { // formats 1..3
        styles.XFEditor().BeginEdit(nullptr);
        styles.XFEditor().SetFontSize(20 + i);
        styles.XFEditor().EndEdit()->SetLocked(true); // kept, without a use
    }
    std::string line;
    int n = 0, checks = 0;
    while (std::getline(f, line)) {
        ++n;
        std::istringstream in(line);
        std::string word;
        in >> word;
        int c = 0, r = 0, s = 0;
        if (word.size() == 2) { // row and column edits
            int a, b;
            in >> a >> b;
            if (word == "IR")
                cells.InsertRows(a, b);
            else if (word == "DR")
                cells.DeleteAndShiftRows(a, b);
            else if (word == "IC")
                cells.InsertColumns(a, b);
            else if (word == "DC")
                cells.DeleteAndShiftColumns(a, b);
            continue;
        }
        char op = word[0];
        if (op == 'C') {
            unsigned long long digest;
            int nc, nr, gc, gr;
            in >> digest >> nc >> nr;
            std::string listing = Listing(cells, gc, gr);
            ASSERT_EQ(Fnv(listing), digest) << "line " << n;
            ASSERT_EQ(gc, nc);
            ASSERT_EQ(gr, nr);
            std::vector<int32_t> su, tu;
            cells.CountUses(su, tu);
            for (int32_t i = 0; i < styles.XFs().Count(); ++i)
                ASSERT_EQ(styles.XFs()[i]->RefCount(), su[i]) << "format " << i << " line " << n;
            for (int32_t i = 0; i < sst.Count(); ++i)
                if (sst.GetItems(i)) {
                    ASSERT_EQ(TXc12DataSST::RefCount(sst.GetItems(i)), tu[i]);
                }
            ASSERT_EQ(cells.CheckIntegrity(), "") << "line " << n;
            ++checks;
            continue;
        }
        if (op == 'R') {
            in >> r >> s;
            cells.SetRowStyle(r, s);
            continue;
        }
        in >> c >> r;
        switch (op) {
        case 'N': {
            double v;
            in >> s >> v;
            cells.UpdateFloat(c, r, v, s);
            break;
        }
        case 'S': {
            int k;
            in >> s >> k;
            cells.UpdateString(c, r, "t" + std::to_string(k), s);
            break;
        }
        case 'B': {
            int v;
            in >> s >> v;
            cells.UpdateBoolean(c, r, v != 0, s);
            break;
        }
        case 'E': {
            int v;
            in >> s >> v;
            cells.UpdateError(c, r, static_cast<TXc12CellError>(v), s);
            break;
        }
        case 'X':
            cells.ClearCell(c, r);
            break;
        case 'D':
            cells.DeleteCell(c, r);
            break;
        case 'Y':
            in >> s;
            cells.SetStyle(c, r, s);
            break;
        }
    }
    EXPECT_EQ(checks, 80);
}
