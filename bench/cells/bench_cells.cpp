// The cell store against two plain stores of the same cells: a vector of rows (each row a
// vector of cells, columns by index) and a map per row (a vector of std::map<column, cell>).
// Steps: filling 1,000 x 1,000 numbers row by row, reading them all back, inserting 100 rows at
// row 10 (the later rows shift), and a thousand boolean writes scattered over one full row of
// 16,000 numbers. Each step prints wall time, CPU time and page faults (medians of 7 runs) and
// the ratios ours / peer; the sides' results (sums of what they read back) must agree.
#include "bench/Measure.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 1000, kRuns = 7;
constexpr int kInsertAt = 10, kInserted = 100;
constexpr int kRowCols = 16000, kWrites = 1000;

double Value(int r, int c) {
    return (r * 1000 + c) * 0.37 + 0.001; // doubles, not compact forms
}
int WriteCol(int i) {
    return (i * 7919) % kRowCols;
}

struct TCell {
    double Value = 0;
    uint16_t Style = 0;
    uint8_t Type = 0; // 0 none, 2 boolean, 5 number
};
constexpr uint8_t kBool = 2, kNumber = 5;

// One side: how it stores, reads, inserts rows and tells a boolean from a number.
struct TStoreSide {
    xls::TXc12DataStyleSheet Styles;
    xls::TXc12DataSST Sst{&Styles};
    xls::TXLSCellMMU Cells{0, &Sst, &Styles};
    void Put(int r, int c, double v) { Cells.StoreFloat(c, r, 0, v); }
    void PutBool(int r, int c) { Cells.UpdateBooleanOF(c, r, true, 0); }
    double Get(int r, int c) const { return Cells.GetFloat(c, r); }
    bool IsBool(int r, int c) const {
        xls::TXLSCellItem item;
        return Cells.FindCell(c, r, item) && Cells.CellType(item) == xls::xctBoolean;
    }
    void InsertRows(int r, int n) { Cells.InsertRows(r, n); }
};

// What both plain peers share: reading a cell through the side's Find, and inserting rows into
// the vector that holds the rows.
template <class Side, class Row> struct TPlainSide {
    std::vector<Row> Rows;
    double Get(int r, int c) const {
        const TCell* cell = static_cast<const Side*>(this)->Find(r, c);
        return cell && cell->Type == kNumber ? cell->Value : 0;
    }
    bool IsBool(int r, int c) const {
        const TCell* cell = static_cast<const Side*>(this)->Find(r, c);
        return cell && cell->Type == kBool;
    }
    void InsertRows(int r, int n) {
        if (size_t(r) < Rows.size()) Rows.insert(Rows.begin() + r, size_t(n), {});
    }
};

struct TRowsSide : TPlainSide<TRowsSide, std::vector<TCell>> {
    void Put(int r, int c, double v) {
        if (Rows.size() <= size_t(r)) Rows.resize(size_t(r) + 1);
        auto& row = Rows[size_t(r)];
        if (row.size() <= size_t(c)) row.resize(size_t(c) + 1);
        row[size_t(c)] = {v, 0, kNumber};
    }
    void PutBool(int r, int c) { Rows[size_t(r)][size_t(c)] = {1, 0, kBool}; }
    const TCell* Find(int r, int c) const {
        if (size_t(r) >= Rows.size() || size_t(c) >= Rows[size_t(r)].size()) return nullptr;
        const TCell& cell = Rows[size_t(r)][size_t(c)];
        return cell.Type ? &cell : nullptr;
    }
};

struct TMapsSide : TPlainSide<TMapsSide, std::map<int, TCell>> {
    void Put(int r, int c, double v) {
        if (Rows.size() <= size_t(r)) Rows.resize(size_t(r) + 1);
        Rows[size_t(r)].insert_or_assign(c, TCell{v, 0, kNumber});
    }
    void PutBool(int r, int c) { Rows[size_t(r)].insert_or_assign(c, TCell{1, 0, kBool}); }
    const TCell* Find(int r, int c) const {
        if (size_t(r) >= Rows.size()) return nullptr;
        auto it = Rows[size_t(r)].find(c);
        return it == Rows[size_t(r)].end() ? nullptr : &it->second;
    }
};

template <class Side> void Fill(Side& AStore) {
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            AStore.Put(r, c, Value(r, c));
}

template <class Side> double SumAll(const Side& AStore, int ARows) {
    double sum = 0;
    for (int r = 0; r < ARows; ++r)
        for (int c = 0; c < kSide; ++c)
            sum += AStore.Get(r, c) * (r + 1);
    return sum;
}

std::string Text(double AValue) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", AValue);
    return buf;
}

// Heap in use, the chunks malloc maps on their own (large areas) included.
std::size_t Heap() {
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The four steps of one side; AHeapMb gets the heap the filled store holds.
template <class Side>
std::vector<measure::TStats> RunSide(const std::string& AName, double& AHeapMb, bool& AOk) {
    std::vector<measure::TStats> out;
    std::unique_ptr<Side> s;
    std::size_t before = 0;
    out.push_back(measure::Run(
        AName, kRuns,
        [&] {
            s.reset();
            before = Heap();
        },
        [&] {
            s = std::make_unique<Side>();
            Fill(*s);
        },
        [&] {
            AHeapMb = double(Heap() - before) / 1e6;
            return Text(SumAll(*s, kSide));
        },
        AOk));
    double sum = 0;
    out.push_back(measure::Run(
        AName, kRuns, [] {}, [&] { sum = SumAll(*s, kSide); }, [&] { return Text(sum); }, AOk));
    out.push_back(measure::Run(
        AName, kRuns,
        [&] {
            s = std::make_unique<Side>();
            Fill(*s);
        },
        [&] { s->InsertRows(kInsertAt, kInserted); },
        [&] { return Text(SumAll(*s, kSide + kInserted)); }, AOk));
    out.push_back(measure::Run(
        AName, kRuns,
        [&] {
            s = std::make_unique<Side>();
            for (int c = 0; c < kRowCols; ++c)
                s->Put(0, c, Value(0, c));
        },
        [&] {
            for (int i = 0; i < kWrites; ++i)
                s->PutBool(0, WriteCol(i));
        },
        [&] {
            double numbers = 0;
            long booleans = 0;
            for (int c = 0; c < kRowCols; ++c) {
                numbers += s->Get(0, c);
                booleans += s->IsBool(0, c);
            }
            return Text(numbers) + " " + std::to_string(booleans);
        },
        AOk));
    s.reset();
    return out;
}

} // namespace

int main() {
    bool ok = true;
    double heap[3] = {};
    std::vector<std::vector<measure::TStats>> sides = {
        RunSide<TStoreSide>("store", heap[0], ok),
        RunSide<TRowsSide>("rows", heap[1], ok),
        RunSide<TMapsSide>("maps", heap[2], ok),
    };
    const char* steps[] = {"fill", "read", "insertrows", "midrowwrite"};
    for (std::size_t step = 0; step < 4; ++step)
        measure::Print(steps[step], {sides[0][step], sides[1][step], sides[2][step]}, ok);
    std::printf(
        "%-12s store %.1f MB  rows %.1f MB  maps %.1f MB  store/rows %.2f  store/maps %.2f\n",
        "heap", heap[0], heap[1], heap[2], heap[0] / heap[1], heap[0] / heap[2]);
    if (!ok) std::fprintf(stderr, "FAILED: the sides' results differ\n");
    return ok ? 0 : 1;
}
