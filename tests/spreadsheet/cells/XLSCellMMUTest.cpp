// The cell store: vector layout, number encodings that keep every double, reading, changing
// and deleting cells with exact use counts, row headers, and memory per cell.
#include "CellStoreFixture.h"

#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace xls;

namespace {

int64_t Bits(double d) {
    int64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

} // namespace

TEST_F(CellStore, VectorLayout) {
    for (int c = 0; c < 3; ++c)
        Cells.StoreFloat(c, 0, 0, 5);
    const std::uint8_t* v = Vector(0);
    EXPECT_EQ(TXLSMMUBlockManager::ItemCount(v), 3);
    EXPECT_EQ(v[20], 3); // one group of three
    EXPECT_EQ(v[21], 2);
    for (int c = 0; c < 128; ++c)
        Cells.StoreFloat(c, 1, 0, 1);
    v = Vector(1);
    EXPECT_EQ(v[20], 127);
    EXPECT_EQ(v[20 + 2 + 127], 1);
    Cells.StoreBoolean(300, 2, 0, true);
    v = Vector(2);
    EXPECT_EQ(v[20], 0xFF);
    EXPECT_EQ(v[21], 0xFF);
    EXPECT_EQ(v[22], 0xAE);
    EXPECT_EQ(TXLSMMUBlockManager::ItemCount(v), 301);
    uint64_t last;
    std::memcpy(&last, v + 2, 8);
    EXPECT_EQ(last, 23u);
    for (int c = 0; c <= 10; ++c)
        Cells.StoreFloat(c, 3, 0, c * 1000);
    Cells.UpdateString(5, 3, "mid", 0); // written inside the row
    for (int c = 0; c <= 10; ++c)
        if (c != 5) {
            EXPECT_EQ(Cells.GetFloat(c, 3), c * 1000);
        }
    std::string s;
    EXPECT_TRUE(Cells.GetString(5, 3, s));
    EXPECT_EQ(s, "mid");
    ExpectExactUses();
}

TEST_F(CellStore, NumbersReadBackBitIdentical) {
    const double values[] = {0.1 + 0.2,
                             1e-300,
                             -0.0,
                             9007199254740993.0,
                             0.0,
                             127,
                             128,
                             32768,
                             -2147483647.0,
                             2.5,
                             0.0001,
                             -0.5,
                             12.5,
                             0.1234,
                             3.14159,
                             0.12345,
                             1.7976931348623157e308,
                             2.2250738585072014e-308,
                             -2147483646.0,
                             1e15 + 0.3,
                             123456.7891,
                             -0.1234,
                             1.005};
    int col = 0;
    for (double d : values)
        Cells.StoreFloat(col++, 0, 0, d);
    col = 0;
    for (double d : values) {
        EXPECT_EQ(Bits(Cells.GetFloat(col, 0)), Bits(d)) << d;
        ++col;
    }
    auto kind = [&](int c) { return Code(c, 0) & 0x1F; };
    EXPECT_EQ(kind(0), 8); // 0.1 + 0.2 stays the double
    EXPECT_EQ(kind(4), 8); // zero
    EXPECT_EQ(kind(5), 2);
    EXPECT_EQ(kind(6), 3);
    EXPECT_EQ(kind(7), 4);
    EXPECT_EQ(kind(8), 8);
    EXPECT_EQ(kind(9), 5);
    EXPECT_EQ(kind(10), 6);
    EXPECT_EQ(kind(11), 8);
    EXPECT_EQ(kind(12), 5); // 12.5 compact
    EXPECT_EQ(kind(13), 6); // 0.1234 compact
    EXPECT_EQ(kind(14), 8);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Cells.StoreFloat(0, 5, 0, bad), EXLSError);
        EXPECT_THROW(Cells.UpdateFloat(0, 0, bad, 0), EXLSError);
    }
    EXPECT_EQ(Cells.FindRow(5), nullptr);
    EXPECT_EQ(Bits(Cells.GetFloat(0, 0)), Bits(0.1 + 0.2));
}

TEST_F(CellStore, ReadingCells) {
    Cells.StoreString(0, 0, 0, "text");
    Cells.StoreBoolean(1, 0, 3, true);
    Cells.StoreError(2, 0, 0, errDiv0);
    Cells.StoreBlank(3, 0, 4);
    Cells.StoreFloat(4, 0, 0, 1.5);
    std::string s;
    EXPECT_EQ(Cells.GetFloat(0, 0), 0);
    EXPECT_EQ(Cells.GetFloat(1, 0), 0);
    EXPECT_TRUE(Cells.GetString(4, 0, s));
    EXPECT_EQ(s, "");
    bool b;
    EXPECT_FALSE(Cells.GetBoolean(4, 0, b));
    EXPECT_TRUE(Cells.GetBoolean(1, 0, b));
    EXPECT_TRUE(b);
    EXPECT_EQ(Cells.GetStyle(1, 0), 3);
    EXPECT_TRUE(Cells.AsString(1, 0, s));
    EXPECT_EQ(s, "TRUE");
    EXPECT_TRUE(Cells.AsString(2, 0, s));
    EXPECT_EQ(s, "#DIV/0!");
    EXPECT_FALSE(Cells.AsString(3, 0, s));
    EXPECT_EQ(s, "");
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    EXPECT_TRUE(Cells.AsString(4, 0, s, sv));
    EXPECT_EQ(s, "1,5");
    double d;
    bool empty;
    EXPECT_EQ(Cells.AsFloat(2, 0, d, empty), errDiv0);
    EXPECT_FALSE(empty);
    EXPECT_EQ(Cells.AsFloat(0, 0, d, empty), errUnknown);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(Cells.GetEmpty(3, 0));
    EXPECT_TRUE(Cells.GetEmpty(9, 9));
    EXPECT_FALSE(Cells.FindRow(-1));
    TXLSCellItem c;
    EXPECT_FALSE(Cells.FindCell(0, 5000000, c));
    // A newer error value in the byte reads as an unknown error, not a crash.
    ASSERT_TRUE(Cells.FindCell(2, 0, c));
    *c.Data = 200;
    EXPECT_EQ(Cells.GetError(c), errUnknown);
    ExpectExactUses();
}

TEST_F(CellStore, StringIndexesOfBothWidths) {
    for (int i = 0; i < 70001; ++i)
        Sst.AddString("s" + std::to_string(i));
    Cells.StoreString(0, 0, 0, 70000);
    EXPECT_EQ(Code(0, 0), 10);
    std::string s;
    Cells.GetString(0, 0, s);
    EXPECT_EQ(s, "s70000");
    Cells.UpdateString(0, 0, "s3", 0); // a 16-bit index now: stored again
    EXPECT_EQ(Code(0, 0), 9);
    Cells.GetString(0, 0, s);
    EXPECT_EQ(s, "s3");
    EXPECT_EQ(TXc12DataSST::RefCount(Sst.GetItems(3)), 1);

    TXc12Font* bold = Styles.Fonts().Add();
    bold->IncRef(); // the text owns one reference per run and frees each
    bold->IncRef();
    TXc12DynFontRunArray runs = {{0, bold}, {2, bold}};
    Cells.StoreString(1, 0, 0, Sst.AddFormattedString("rich", runs));
    TXc12DynFontRunArray got;
    EXPECT_EQ(Cells.GetString(Item(1, 0), got), "rich");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].Index, 2);
    EXPECT_EQ(got[1].Font, bold);
    EXPECT_EQ(Cells.GetString(Item(0, 0), got), "s3");
    EXPECT_TRUE(got.empty());
}

TEST_F(CellStore, UpdatesKeepFormatsAndCounts) {
    Cells.StoreBoolean(0, 0, 2, false);
    Cells.UpdateBoolean(0, 0, true, 5);
    EXPECT_EQ(Code(0, 0), 75);
    EXPECT_EQ(Cells.GetStyle(0, 0), 2);
    Cells.StoreString(1, 0, 7, "x");
    int32_t sx = 0;
    TXLSCellItem c;
    Cells.FindCell(1, 0, c);
    sx = Cells.GetStringSST(c);
    Cells.UpdateFloat(1, 0, 3, 1);
    EXPECT_EQ(Cells.GetStyle(1, 0), 7);
    EXPECT_EQ(Sst.GetItemTextDef(sx, "gone"), "gone");
    Cells.UpdateFloat(5, 5, 2, 5);
    EXPECT_EQ(Cells.GetStyle(5, 5), 5);
    Cells.SetStyle(7, 7, 0);
    EXPECT_EQ(Cells.FindRow(7), nullptr);
    Cells.SetStyle(7, 7, 4);
    EXPECT_TRUE(Cells.GetBlank(7, 7));
    Cells.StoreFloat(0, 8, 0, 1);
    Cells.StoreFloat(1, 8, 0, 2);
    Cells.SetStyle(0, 8, 3);
    EXPECT_EQ(Code(0, 8), 0x42);
    EXPECT_EQ(Cells.GetFloat(1, 8), 2);
    Cells.SetStyle(0, 8, 6);
    EXPECT_EQ(Cells.GetStyle(0, 8), 6);
    Cells.StoreFloat(2, 8, 0, 9);
    Cells.ClearCell(2, 8);
    EXPECT_TRUE(Cells.EmptyCell(2, 8));
    Cells.StoreFloat(3, 8, 9, 9);
    Cells.ClearCell(3, 8);
    EXPECT_TRUE(Cells.GetBlank(3, 8));
    EXPECT_EQ(Cells.GetStyle(3, 8), 9);
    EXPECT_THROW(Cells.StoreFloat(0, 9, 70000, 1), EXLSError); // no such format
    EXPECT_THROW(Cells.StoreFloat(0, 9, 10, 1), EXLSError);
    EXPECT_THROW(Cells.StoreFloat(16384, 0, 0, 1), EXLSError);
    EXPECT_EQ(Cells.FindRow(9), nullptr);
    ExpectExactUses();
}

// Every kind of cell (none, number, boolean, text, formula, blank; with and without a format)
// written over by every plain write, in a short row and inside a long one: the cell keeps its
// format or takes the one given, the old text's use goes, counts stay exact after each write;
// a format that does not exist is refused with the old cell and every count untouched.
TEST_F(CellStore, OverwritesKeepFormatsAndExactUses) {
    for (int c = 0; c < 600; ++c) // row 1 becomes a long row at its first write inside
        Cells.StoreFloat(c, 1, 0, c + 0.5);
    auto putOld = [&](int col, int row, int kind, int style) {
        switch (kind) {
        case 1:
            return Cells.UpdateFloatOF(col, row, 1e300, style);
        case 2:
            return Cells.UpdateBooleanOF(col, row, true, style);
        case 3:
            return Cells.UpdateStringOF(col, row, "old " + std::to_string(col), style);
        case 4:
            return Cells.AddFormula(col, row, style, "A1+1", 2.0);
        case 5:
            return Cells.UpdateBlankOF(col, row, style ? style : 1);
        default:
            return Cells.DeleteCell(col, row);
        }
    };
    const TXLSCellType kinds[] = {xctFloat, xctFloat, xctBoolean, xctError, xctBlank};
    int n = 0;
    for (bool inLongRow : {false, true})
        for (int oldKind = 0; oldKind < 6; ++oldKind)
            for (int oldStyle : {0, 3})
                for (int write = 0; write < 5; ++write)
                    for (int given : {0, 5}) {
                        ++n; // a short row of its own, or a column inside row 1
                        const int row = inLongRow ? 1 : 2 + n, col = inLongRow ? 4 * (n % 140) : 5;
                        if (!inLongRow) Cells.StoreFloat(9, row, 0, 1);
                        putOld(col, row, oldKind, oldStyle);
                        const int had = Cells.GetStyle(col, row);
                        switch (write) {
                        case 0:
                            Cells.UpdateFloatOF(col, row, 42, given);
                            break;
                        case 1:
                            Cells.UpdateFloat(col, row, 0.25, given);
                            break;
                        case 2:
                            Cells.UpdateBooleanOF(col, row, true, given);
                            break;
                        case 3:
                            Cells.UpdateErrorOF(col, row, errNA, given);
                            break;
                        default:
                            Cells.UpdateBlankOF(col, row, given ? given : 2);
                        }
                        const std::string at = std::to_string(row) + "," + std::to_string(col) +
                                               " old " + std::to_string(oldKind) + " write " +
                                               std::to_string(write);
                        // A formula takes a new result and stays a formula with its format.
                        const bool result = write == 1 && oldKind == 4;
                        TXLSCellItem c;
                        ASSERT_TRUE(Cells.FindCell(col, row, c)) << at;
                        EXPECT_EQ(Cells.CellType(c), result ? xctFloatFormula : kinds[write]) << at;
                        EXPECT_EQ(Cells.GetStyle(c), had || result          ? had
                                                     : write == 4 && !given ? 2
                                                                            : given)
                            << at;
                        ASSERT_NO_FATAL_FAILURE(ExpectExactUses()) << at;
                    }
    // A cell without a format given one that does not exist: refused, nothing changes.
    Cells.UpdateStringOF(3, 1, "kept", 0);
    EXPECT_THROW(Cells.UpdateBooleanOF(3, 1, true, 70000), EXLSError);
    EXPECT_THROW(Cells.UpdateFloatOF(3, 1, 1, 10), EXLSError);
    std::string text;
    EXPECT_TRUE(Cells.GetString(3, 1, text));
    EXPECT_EQ(text, "kept");
    ExpectExactUses();
}

TEST_F(CellStore, RowsKeepTheirOwnHeaders) {
    TXLSMMURowHeader h;
    h.Height = 600;
    h.Options = 1 << xroHidden;
    Cells.SetRowHeader(3, h);
    Cells.SetRowStyle(3, 2);
    ASSERT_TRUE(Cells.GetRowHeader(3, h));
    EXPECT_EQ(h.Height, 600);
    EXPECT_EQ(h.Options, 1 << xroHidden);
    EXPECT_EQ(h.Style, 2);
    Cells.StoreFloat(4, 3, 0, 1);
    Cells.DeleteCell(4, 3); // the row keeps its height, options and format
    ASSERT_TRUE(Cells.GetRowHeader(3, h));
    EXPECT_EQ(h.Height, 600);
    Cells.DeleteCell(9, 3); // nothing there: nothing changes
    EXPECT_NE(Cells.FindRow(3), nullptr);
    Cells.StoreFloat(0, 4, 0, 1);
    Cells.DeleteCell(0, 4); // a default row goes with its last cell
    EXPECT_EQ(Cells.FindRow(4), nullptr);
    EXPECT_EQ(Cells.GetRowStyle(4), 0);
    EXPECT_EQ(Cells.GetLastRow(), 3);
    Cells.StoreFloat(0, 600, 0, 1);
    EXPECT_EQ(Cells.GetLastRow(), 600);
    EXPECT_EQ(Cells.BlockCount(), 3);
    ExpectExactUses();
}

// A million numeric cells in a 1,000 x 1,000 block: at most 12 MB; small integers less.
TEST_F(CellStore, MemoryPerCell) {
    uint64_t s = 1;
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            Cells.StoreFloat(c, r, 0, double(s >> 11) / double(1ull << 53) * 1e6);
        }
    std::size_t doubles = Cells.MemoryBytes();
    EXPECT_LE(doubles, 12u * 1000 * 1000);
    TXc12DataStyleSheet styles2;
    TXc12DataSST sst2(&styles2);
    TXLSCellMMU small(1, &sst2, &styles2);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c)
            small.StoreFloat(c, r, 0, (r + c) % 100);
    EXPECT_LT(small.MemoryBytes(), doubles / 4);
    EXPECT_EQ(small.GetFloat(999, 999), 98);
    std::printf("1,000,000 cells: doubles %zu bytes, small integers %zu bytes\n", doubles,
                small.MemoryBytes());
    EXPECT_EQ(small.CheckIntegrity(), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define ZV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ASAN 1
#endif
#endif

// AddressSanitizer's shadow memory and quarantine make the peak meaningless: the case is not
// built under it.
#ifndef ZV_ASAN
namespace {

long PeakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    if (f) std::fclose(f);
    return kb;
}

// Growth of the peak resident set while a fresh store takes a million cells, measured in a
// child process whose peak is reset first; -1 when it cannot be measured.
long PeakGrowthKb(bool ASmallIntegers) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
        long growth = -1;
        if (reset && std::fputs("5", reset) >= 0 && std::fclose(reset) == 0) {
            long before = PeakKb();
            TXc12DataStyleSheet styles;
            TXc12DataSST sst(&styles);
            TXLSCellMMU cells(0, &sst, &styles);
            uint64_t s = 1;
            for (int r = 0; r < 1000; ++r)
                for (int c = 0; c < 1000; ++c) {
                    s = s * 6364136223846793005ull + 1442695040888963407ull;
                    cells.StoreFloat(c, r, 0,
                                     ASmallIntegers ? (r + c) % 100
                                                    : double(s >> 11) / double(1ull << 53) * 1e6);
                }
            growth = PeakKb() - before;
        }
        (void)!write(fd[1], &growth, sizeof growth);
        _exit(0);
    }
    close(fd[1]);
    long growth = -1;
    if (pid < 0 || read(fd[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(fd[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return growth;
}

} // namespace

// The same million cells as peak resident memory: at most 12 MB, small integers less.
TEST(CellStoreMemory, PeakResidentGrowth) {
    long doubles = PeakGrowthKb(false), small = PeakGrowthKb(true);
    if (doubles < 0 || small < 0) GTEST_SKIP() << "the peak resident set cannot be reset here";
    std::printf("peak growth: doubles %ld kB, small integers %ld kB\n", doubles, small);
    EXPECT_LE(doubles, 12 * 1000);
    EXPECT_LT(small, doubles);
}
#endif

TEST_F(CellStore, EditsNeverPushCellsOffTheSheet) {
    Cells.StoreFloat(0, XLS_MAXROW - 1, 0, 1);
    Cells.StoreFloat(XLS_MAXCOL - 1, 5, 0, 2);
    Cells.StoreString(3, 10, 2, "keep");
    EXPECT_THROW(Cells.InsertRows(10, 2), EXLSError);
    EXPECT_THROW(Cells.InsertColumns(0, 2), EXLSError);
    EXPECT_EQ(Cells.GetFloat(0, XLS_MAXROW - 1), 1); // nothing changed
    EXPECT_EQ(Cells.GetFloat(XLS_MAXCOL - 1, 5), 2);
    Cells.InsertRows(10, 1);
    Cells.InsertColumns(2, 1);
    std::string s;
    EXPECT_TRUE(Cells.GetString(4, 11, s));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(Cells.GetFloat(XLS_MAXCOL, 5), 2);
    Cells.DeleteAndShiftRows(11, 11);
    EXPECT_TRUE(Cells.EmptyCell(4, 11));
    EXPECT_EQ(Cells.GetFloat(0, XLS_MAXROW - 1), 1);
    Cells.DeleteAndShiftColumns(0, 0);
    EXPECT_EQ(Cells.GetFloat(XLS_MAXCOL - 1, 5), 2);
    ExpectExactUses();
}

// Writes and deletes inside a long row rewrite only the groups around the column: checked
// against a plain map after every step, with numbers of every width, texts, blanks, formulas
// and gaps longer than one empty run. Look-ups that go back in the row use its group index,
// which the rewrites keep and a write to another row drops: every 250 steps the row is read
// backwards, and row 1 gets a cell now and then.
TEST_F(CellStore, WritesInsideALongRowAgreeWithAMap) {
    std::map<int, double> want;
    auto readBackwards = [&](int AStep) {
        for (int c = 3399; c >= 0; c -= 1 + c % 3) {
            auto it = want.find(c);
            ASSERT_EQ(Cells.EmptyCell(c, 0), it == want.end()) << "step " << AStep << " col " << c;
            if (it != want.end()) {
                ASSERT_EQ(Cells.GetFloat(c, 0), it->second) << c;
            }
        }
    };
    uint64_t s = 7;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    const double values[] = {1, 300, 70000, 2.5, 0.1234, 0.1 + 0.2, 1e300};
    for (int c = 0; c < 3000; c += 1 + (c % 7 == 0 ? 200 : 0))
        Cells.StoreFloat(c, 0, 0, want[c] = c);
    for (int i = 0; i < 3000; ++i) {
        int c = next(3300), op = next(10);
        if (op < 2) {
            Cells.DeleteCell(c, 0);
            want.erase(c);
        } else if (op < 3) {
            Cells.AddFormula(c, 0, 0, "A1+" + std::to_string(c), want[c] = c * 0.5);
        } else {
            double v = values[next(7)];
            Cells.UpdateFloatOF(c, 0, v, next(3));
            want[c] = v;
        }
        ASSERT_EQ(Cells.CheckIntegrity(), "") << "step " << i;
        if (i % 97 == 0) Cells.StoreFloat(i % 50, 1, 0, i);
        if (i % 250 == 0) readBackwards(i);
    }
    for (int c = 0; c < 3400; ++c) {
        auto it = want.find(c);
        ASSERT_EQ(Cells.EmptyCell(c, 0), it == want.end()) << c;
        if (it != want.end()) {
            ASSERT_EQ(Cells.GetFloat(c, 0), it->second) << c;
        }
    }
    ExpectExactUses();
}

// Look-ups that go back in a short row walk it again from its start instead of indexing it;
// writes and deletes between them keep every read right: a row of a dozen groups of numbers
// of every width, read right to left and left to right after each change, agrees with a map.
TEST_F(CellStore, ShortRowsReadBothWaysAgreeWithAMap) {
    std::map<int, double> want;
    const double values[] = {1, 300, 70000, 2.5, 0.1 + 0.2, 1e300};
    uint64_t s = 11;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    auto readBoth = [&](int AStep) {
        for (int c = 40; c >= 0; --c) {
            auto it = want.find(c);
            ASSERT_EQ(Cells.EmptyCell(c, 3), it == want.end()) << "step " << AStep << " col " << c;
            if (it != want.end()) {
                ASSERT_EQ(Cells.GetFloat(c, 3), it->second) << c;
            }
            if (c % 7 == 0) Cells.EmptyCell(c, 4); // the walk leaves the row now and then
        }
        for (int c = 0; c <= 40; ++c) {
            auto it = want.find(c);
            ASSERT_EQ(Cells.EmptyCell(c, 3), it == want.end()) << "step " << AStep << " col " << c;
        }
    };
    for (int c = 0; c < 36; c += 3)
        Cells.StoreFloat(c, 3, 0, want[c] = values[c % 6]);
    Cells.StoreFloat(5, 4, 0, 1);
    for (int i = 0; i < 300; ++i) {
        const int c = next(40);
        if (next(4) == 0) {
            Cells.DeleteCell(c, 3);
            want.erase(c);
        } else {
            Cells.UpdateFloatOF(c, 3, want[c] = values[next(6)], 0);
        }
        readBoth(i);
    }
    ASSERT_EQ(Cells.CheckIntegrity(), "");
}

// The integrity check lists each vector and its groups, and finds what breaks the format.
TEST_F(CellStore, IntegrityWalkListsAndFindsFaults) {
    Cells.StoreFloat(0, 0, 0, 1);
    Cells.StoreFloat(1, 0, 0, 2);
    Cells.StoreBoolean(300, 0, 0, true);
    Cells.AddFormula(301, 0, 0, "1", 1.0);
    std::vector<std::string> list;
    ASSERT_TRUE(Cells.CheckIntegrity(list));
    std::vector<std::string> want = {"Vector #0 =========================",
                                     "Vect hdr: Cont=302, EqOffs=001E",
                                     "[0014] Item #0..1: XLate=2, Size=1",
                                     "0102",
                                     "[0018] Item #2..128: Empty",
                                     "[0019] Item #129..255: Empty",
                                     "[001A] Item #256..299: Empty",
                                     "[001B] Item #300: XLate=11, Size=1",
                                     "01"};
    ASSERT_GE(list.size(), want.size() + 1);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 9), want);
    EXPECT_EQ(list[9], "[001E] Item #301: [Extended] Size=13");

    std::uint8_t* v = Cells.FindRow(0) - MMU_VECTOR_PREFIX;
    struct Case {
        int offset;
        std::uint8_t value;
        const char* fault;
    } cases[] = {
        {21, 13, "Invalid XLate byte"}, // a code without a size
        {0, 0x2F, "Memory size error"}, // more columns than the groups cover
        {0, 0x50, "Invalid item count in vector"},
        {2, 0x1B, "Memory size error"}, // the last group's offset is wrong
        {20, 0x80, "Item count error"}, // an empty run of no columns
    };
    for (const Case& c : cases) {
        std::uint8_t keep = v[c.offset];
        v[c.offset] = c.value;
        if (c.offset == 0) v[1] = c.value == 0x50 ? 0x40 : 0x01;
        EXPECT_EQ(Cells.CheckIntegrity(), std::string("block 0: ") + c.fault) << c.offset;
        v[c.offset] = keep;
        v[1] = 0x01;
    }
    EXPECT_EQ(Cells.CheckIntegrity(), "");
    ExpectExactUses();
}

namespace {

// The cells of the cursor's row, one by one, from the runs it gives (each run non-empty, of
// one code, within the row's columns).
std::vector<std::pair<int, TXLSCellItem>> CellsOfRuns(TXLSCellRowCursor& ACursor) {
    std::vector<std::pair<int, TXLSCellItem>> cells;
    TXLSCellRun run;
    while (ACursor.NextRun(run)) {
        EXPECT_GT(run.Count, 0);
        EXPECT_TRUE(cells.empty() || run.Col > cells.back().first);
        for (int32_t k = 0; k < run.Count; ++k)
            cells.emplace_back(run.Col + k, run.Item(k));
    }
    return cells;
}

} // namespace

// The row cursor gives exactly the cells look-ups find, in column order from its first column,
// cell by cell and run by run: items of every width, formulas, empty runs longer than one run
// byte, rows without cells.
TEST_F(CellStore, RowCursorAgreesWithLookUps) {
    uint64_t s = 5;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    const int cols[] = {0, 1, 2, 3, 7, 126, 127, 128, 300, 301, 302, 700, 4000, 16383};
    for (int row : {0, 1, 255, 256, 700}) {
        for (int col : cols) {
            if (next(3) == 0) continue;
            switch (next(6)) {
            case 0:
                Cells.StoreFloat(col, row, next(3), next(200));
                break;
            case 1:
                Cells.StoreFloat(col, row, 0, 0.1 * next(1000));
                break;
            case 2:
                Cells.StoreString(col, row, next(2), "t" + std::to_string(next(5)));
                break;
            case 3:
                Cells.StoreBoolean(col, row, 0, next(2) == 1);
                break;
            case 4:
                Cells.AddFormula(col, row, "1+2", 3.0);
                break;
            default:
                Cells.StoreBlank(col, row, 1 + next(3));
                break;
            }
        }
    }
    TXLSCellRowCursor cursor(Cells);
    for (int row : {0, 1, 2, 255, 256, 700, 5000}) {
        for (int from : {0, 2, 128, 301, 16383}) {
            std::vector<std::pair<int, TXLSCellItem>> want, got;
            for (int col = from; col < MMU_MAX_COLUMNS; ++col) {
                TXLSCellItem c;
                if (Cells.FindCell(col, row, c)) want.emplace_back(col, c);
            }
            cursor.SetRow(row, from);
            int32_t col;
            TXLSCellItem c;
            while (cursor.Next(col, c))
                got.emplace_back(col, c);
            cursor.SetRow(row, from);
            for (const auto& cells : {got, CellsOfRuns(cursor)}) {
                ASSERT_EQ(cells.size(), want.size()) << row << " from " << from;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    EXPECT_EQ(cells[i].first, want[i].first) << row;
                    EXPECT_EQ(cells[i].second.XLate, want[i].second.XLate) << row;
                    EXPECT_EQ(cells[i].second.Data, want[i].second.Data) << row;
                }
            }
        }
    }
}

// The row cursor reads a row longer than MMU_OWN_ROW_BYTES too, both as filled (one allocation)
// and after writes inside it (pieces), from its start and from a column in the middle, cell by
// cell and run by run.
TEST_F(CellStore, RowCursorReadsLongRows) {
    for (int c = 0; c < 600; ++c)
        Cells.StoreFloat(c, 2, 0, c + 0.5); // 8 bytes each
    auto read = [&](int from, bool runs) {
        std::vector<std::pair<int, TXLSCellItem>> cells;
        TXLSCellRowCursor cursor(Cells);
        cursor.SetRow(2, from);
        int32_t col;
        TXLSCellItem c;
        if (runs) cells = CellsOfRuns(cursor);
        while (!runs && cursor.Next(col, c))
            cells.emplace_back(col, c);
        std::vector<std::pair<int, double>> got;
        for (const auto& [at, item] : cells)
            got.emplace_back(at, Cells.CellType(item) == xctFloat ? Cells.GetFloat(item) : -1.0);
        return got;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (bool runs : {false, true})
            for (int from : {0, 300}) {
                const auto got = read(from, runs);
                ASSERT_EQ(got.size(), std::size_t(600 - from)) << pass;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const int col = from + int(i);
                    ASSERT_EQ(got[i].first, col);
                    ASSERT_EQ(got[i].second, col % 7 == 3 && pass ? -1.0 : col + 0.5) << col;
                }
            }
        for (int c = 3; c < 600; c += 7)
            Cells.UpdateBooleanOF(c, 2, true, 0);
    }
    ExpectExactUses();
}

// Writes that change a cell's kind inside a long row lay its groups and pieces out as they
// always have: every 250 steps the integrity walk's listing of the rows (each group, its
// bytes and the pieces) is hashed and compared with the hashes the layout gave before the
// writes were done in place; the values agree with a map after every step.
TEST_F(CellStore, KindChangesInsideALongRowKeepTheLayout) {
    std::map<std::pair<int, int>, double> want; // (row, column) -> value; NaN: a boolean
    for (int c = 0; c < 4000; ++c)
        Cells.StoreFloat(c, 0, 0, want[{0, c}] = c * 0.37 + 0.001); // doubles and scaled forms
    for (int c = 0; c < 3000; c += 1 + c % 3)
        Cells.StoreFloat(c, 2, 0, want[{2, c}] = c % 5 == 0 ? 300 : c); // gaps and integers
    uint64_t s = 5;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    auto fingerprint = [&] {
        std::vector<std::string> list;
        EXPECT_TRUE(Cells.CheckIntegrity(list));
        uint64_t h = 14695981039346656037ull;
        for (const std::string& line : list)
            for (unsigned char ch : line + "\n")
                h = (h ^ ch) * 1099511628211ull;
        return h;
    };
    const double values[] = {1, 300, 70000, 2.5, 0.1234, 1e300};
    std::vector<uint64_t> got;
    for (int i = 0; i < 2000; ++i) {
        const int row = next(3) == 0 ? 2 : 0, c = next(row ? 3100 : 4100), op = next(12);
        const std::pair<int, int> at{row, c};
        if (op < 5) {
            Cells.UpdateBooleanOF(c, row, true, 0);
            want[at] = std::nan("");
        } else if (op < 8) {
            // Drawn one after the other: the order of a call's arguments is the compiler's.
            const int format = next(2);
            const double v = values[next(6)];
            Cells.UpdateFloatOF(c, row, want[at] = v, format);
        } else if (op < 9) {
            Cells.UpdateBlankOF(c, row, 1 + next(3));
            want.erase(at);
        } else if (op < 11) {
            Cells.DeleteCell(c, row);
            want.erase(at);
        } else {
            Cells.UpdateErrorOF(c, row, errNA, 0);
            want.erase(at);
        }
        if (i % 250 == 249) got.push_back(fingerprint());
    }
    for (int row : {0, 2})
        for (int c = 0; c < 4100; ++c) {
            auto it = want.find({row, c});
            if (it == want.end()) continue;
            if (std::isnan(it->second)) {
                ASSERT_EQ(Cells.CellType(Item(c, row)), xctBoolean) << row << " " << c;
            } else {
                ASSERT_EQ(Cells.GetFloat(c, row), it->second) << row << " " << c;
            }
        }
    const std::vector<uint64_t> before = {
        0xf2659935c38f0218ull, 0xa2fc645485659061ull, 0x5baac4c60ff01935ull, 0xb5eceeb2ca31cf43ull,
        0x81401a7ce8a3223bull, 0x7f024f59e7c57923ull, 0x2071f784020d3a61ull, 0x2939fcbf8d76c5ceull};
    EXPECT_EQ(got, before);
    // Then appends past the rows' ends, deletes of their last cells and stores into another
    // block (which trims this one) beside the writes: pieces leave the memory the row was cut
    // from, split there and go; the integrity walk checks what the pieces hold of it.
    std::set<std::pair<int, int>> gone; // cells deleted since
    for (int i = 0; i < 3000; ++i) {
        const int row = next(3) == 0 ? 2 : 0, op = next(10);
        const int count = row ? 3200 : 4200;
        int c = next(count);
        if (op < 4) {
            Cells.UpdateBooleanOF(c, row, true, 0);
            want[{row, c}] = std::nan("");
        } else if (op < 6) {
            Cells.UpdateFloatOF(c, row, want[{row, c}] = values[next(6)], 0);
        } else if (op < 7) {
            c = count + next(60);
            Cells.UpdateFloatOF(c, row, want[{row, c}] = c * 0.37 + 0.001, 0);
        } else if (op < 8) {
            auto it = want.lower_bound({row + 1, 0});
            if (it != want.begin() && (--it)->first.first == row) {
                Cells.DeleteCell(it->first.second, row);
                gone.insert(it->first);
                want.erase(it);
            }
        } else if (op < 9) {
            Cells.DeleteCell(c, row);
            want.erase({row, c});
            gone.insert({row, c});
        } else {
            Cells.UpdateFloatOF(next(100), 300, 1, 0); // another block: this one is trimmed
        }
        if (op < 7) gone.erase({row, c});
        if (i % 50 == 0) {
            ASSERT_EQ(Cells.CheckIntegrity(), "") << "step " << i;
        }
    }
    for (const auto& [at, value] : want)
        if (std::isnan(value)) {
            ASSERT_EQ(Cells.CellType(Item(at.second, at.first)), xctBoolean) << at.second;
        } else {
            ASSERT_EQ(Cells.GetFloat(at.second, at.first), value) << at.first << " " << at.second;
        }
    for (const auto& at : gone)
        ASSERT_TRUE(Cells.EmptyCell(at.second, at.first)) << at.first << " " << at.second;
    ExpectExactUses();
}

// Column readers kept across changes of the store give exactly the cells look-ups find, in
// every column and row, after each edit that moves groups inside rows or rows between blocks:
// kinds changed before and at the column, a formula's text result grown and shrunk, a row grown
// long and written inside, rows inserted and deleted (a whole block among them), columns
// inserted and deleted. A column read again with nothing changed searches no row; after a change
// to one block only that block's rows are searched again.
TEST_F(CellStore, ColumnReadersFollowEveryEdit) {
    constexpr int rows = 700, cols = 6;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if ((r + c) % 11 == 0) continue; // gaps
            switch ((r * 7 + c) % 5) {
            case 0:
                Cells.StoreFloat(c, r, 0, r % 100); // one byte
                break;
            case 1:
                Cells.StoreFloat(c, r, c % 3, r + 0.1);
                break;
            case 2:
                Cells.StoreString(c, r, 0, "t" + std::to_string(r % 13));
                break;
            case 3:
                Cells.AddFormula(c, r, 0, "1+1", std::string_view("x"));
                break;
            default:
                Cells.StoreBlank(c, r, 1 + r % 3);
                break;
            }
        }
    std::vector<TXLSCellColumnReader> readers(cols);
    for (int c = 0; c < cols; ++c)
        readers[std::size_t(c)].Reset(&Cells, c);
    auto readAll = [&](const char* AStep) {
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows + 300; ++r) {
                TXLSCellItem want, got;
                const bool found = Cells.FindCell(c, r, want);
                ASSERT_EQ(readers[std::size_t(c)].Find(r, got), found)
                    << AStep << " " << c << "," << r;
                ASSERT_EQ(got.XLate, want.XLate) << AStep << " " << c << "," << r;
                ASSERT_EQ(got.Data, want.Data) << AStep << " " << c << "," << r;
            }
    };
    auto readerSearches = [&](int ACol, int ARow1, int ARow2) {
        const auto before = int64_t(Cells.Lookups());
        TXLSCellItem c;
        for (int r = ARow1; r <= ARow2; ++r)
            readers[std::size_t(ACol)].Find(r, c);
        return int64_t(Cells.Lookups()) - before;
    };
    readAll("filled");
    EXPECT_LE(readerSearches(3, 0, 511), 512);
    EXPECT_EQ(readerSearches(3, 0, 511), 0); // blocks 0 and 1 kept their places
    Cells.UpdateFloatOF(3, 300, 2.5, 0);     // a change in block 1 alone
    EXPECT_EQ(readerSearches(3, 0, 255), 0);
    EXPECT_LE(readerSearches(3, 256, 511), 256);
    EXPECT_EQ(readerSearches(3, 256, 511), 0);

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"kinds",
         [&] {
             for (int r = 0; r < rows; r += 3) {
                 Cells.UpdateStringOF(1, r, "k", 0);
                 Cells.UpdateFloatOF(2, r, 1e300, 0);
             }
         }},
        {"text results",
         [&] {
             for (int r = 3; r < rows; r += 5) {
                 TXLSCellItem f;
                 for (int c = 0; c < cols; ++c)
                     if (Cells.FindCell(c, r, f) && Cells.IsFormula(f))
                         Cells.AddFormulaVal(f, c, r,
                                             std::string_view(r % 2 ? "a longer text" : ""));
             }
         }},
        {"long row",
         [&] {
             for (int c = 0; c < 600; ++c)
                 Cells.UpdateFloatOF(c, 40, c + 0.25, 0);
             for (int c = 1; c < 600; c += 4)
                 Cells.UpdateBooleanOF(c, 40, true, 0);
         }},
        {"cells deleted",
         [&] {
             for (int r = 0; r < rows; r += 2)
                 Cells.DeleteCell(r % cols, r);
         }},
        {"rows inserted", [&] { Cells.InsertRows(100, 37); }},
        {"rows deleted", [&] { Cells.DeleteRows(256, 511); }},
        {"columns inserted", [&] { Cells.InsertColumns(1, 2); }},
        {"columns deleted", [&] { Cells.DeleteAndShiftColumns(0, 0); }},
        {"rows shifted", [&] { Cells.DeleteAndShiftRows(10, 20); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        readAll(name);
    }
    ExpectExactUses();
}
