// An RTF table imported into a sheet: the document read and written into cells from A1, timed
// (median of the runs); prints the time, the cells, the numbers and their sum (run.sh compares
// them with LibreOffice's import), and the heap the workbook holds after the import against the
// imported data (8 bytes a number, the bytes of a text), with the share of the cell store and of
// the shared-string table's records, index and hash.
//   bench_richcells FILE.rtf [REPEATS]
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSDocToWorksheet5.h"
#include "spreadsheet/api/XLSWorksheet5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"
#include "spreadsheet/richtext/QVRReadRTF.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace xls;

namespace {

// Bytes in use on the heap, large areas malloc maps directly included (freed memory the
// allocator keeps does not count).
long HeapKB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_richcells FILE.rtf [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> times;
    long cells = 0, numbers = 0, heldKB = 0;
    std::size_t store = 0, rows = 0, records = 0, index = 0, hash = 0;
    double sum = 0;
    std::size_t data = 0;
    for (int i = 0; i < repeats; ++i) {
        const long before = HeapKB();
        auto book = std::make_unique<TTabulon5>(rtl::TFormatSettings::Invariant());
        book->Clear(1);
        const auto start = std::chrono::steady_clock::now();
        int32_t row = 0; // the row below the import
        {
            TQVRLogDocEditor doc;
            TQVRReadRTF(&doc).LoadFromFile(argv[1]);
            QVRDocToWorksheet(book->Manager(), &doc, (*book)[0], 0, row);
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        heldKB = HeapKB() - before; // the sheet, its strings and styles
        TXLSCellMMU& mmu = (*book)[0]->Xc12Sheet()->Cells();
        const TXc12DataSST& sst = book->Manager()->SST();
        store = mmu.MemoryBytes();
        records = sst.RecordBytes();
        index = sst.IndexCapacity() * sizeof(std::uint32_t);
        hash = sst.HashBytes();
        rows = 0;
        for (int32_t r = 0; r < row; ++r)
            rows += mmu.FindRow(r) != nullptr;
        cells = numbers = 0;
        sum = 0;
        data = 0;
        mmu.ForEachCell([&](int32_t, int32_t, const TXLSCellItem& c) {
            ++cells;
            if (mmu.CellType(c) == xctFloat) {
                ++numbers;
                sum += mmu.GetFloat(c);
                data += 8;
            } else if (mmu.CellType(c) == xctString) {
                data += mmu.GetString(c).size();
            }
        });
    }
    std::sort(times.begin(), times.end());
    std::printf("import %.0f ms, %ld cells, %ld numbers, sum %.2f\n", times[times.size() / 2],
                cells, numbers, sum);
    std::printf("held %.1f MB for %.1f MB of cell data (%.2f x, target at most 2)\n",
                heldKB / 1024.0, data / 1048576.0,
                heldKB * 1024.0 / double(std::max<std::size_t>(data, 1)));
    const auto mb = [](std::size_t n) { return double(n) / 1048576.0; };
    std::printf("cell store %.2f MB (%.1f bytes a row, %zu rows), text records %.2f MB, "
                "text index %.2f MB, text hash %.2f MB, the rest %.2f MB\n",
                mb(store), double(store) / double(std::max<std::size_t>(rows, 1)), rows,
                mb(records), mb(index), mb(hash),
                heldKB / 1024.0 - mb(store) - mb(records) - mb(index) - mb(hash));
    return 0;
}
