// The worksheet's sort: kinds in their order, ties by the next columns, rows outside the key
// range left alone, Unicode letters compared without case, and LibreOffice's sort of the same
// 10,000-row blocks through python3-uno as the oracle.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace xls;
namespace fs = std::filesystem;

namespace {

struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    std::vector<std::string> Column(int32_t ACol, int32_t ARow1, int32_t ARow2) {
        std::vector<std::string> v;
        for (int32_t r = ARow1; r <= ARow2; ++r)
            v.push_back(S().FindCell(ACol, r) ? S().GetAsString(ACol, r) : "-");
        return v;
    }
    TTabulon5 C;
};

using TTexts = std::vector<std::string>;

} // namespace

// 3, b, nothing, 1, true, A: ascending 1, 3, A, b, TRUE, then the row without a key; descending
// the other way round. The second column moves with its rows; rows outside the key range stay.
TEST(Sort, KindsInOrderAndRowsMoveWhole) {
    for (bool ascending : {true, false}) {
        Book b;
        TXLSWorksheet& s = b.S();
        s.SetAsString(1, 0, "above");
        s.SetAsFloat(0, 1, 3);
        s.SetAsString(0, 2, "b");
        s.SetAsString(1, 3, "no key");
        s.SetAsFloat(0, 4, 1);
        s.SetAsBoolean(0, 5, true);
        s.SetAsString(0, 6, "A");
        for (int r = 1; r <= 6; ++r)
            if (r != 3) s.SetAsFloat(1, r, r);
        s.SetAsString(1, 7, "below");
        s.Sort(0, 0, 1, 7, ascending, false);
        const TTexts keys = ascending ? TTexts{"-", "1", "3", "A", "b", "TRUE", "-", "-"}
                                      : TTexts{"-", "-", "TRUE", "b", "A", "3", "1", "-"};
        const TTexts rows = ascending ? TTexts{"above", "4", "1", "6", "2", "5", "no key", "below"}
                                      : TTexts{"above", "no key", "5", "2", "6", "1", "4", "below"};
        EXPECT_EQ(b.Column(0, 0, 7), keys) << ascending;
        EXPECT_EQ(b.Column(1, 0, 7), rows) << ascending;
    }
}

// Equal keys are ordered by the next column; a formula moves with its text unchanged.
TEST(Sort, TiesAndFormulas) {
    Book b;
    TXLSWorksheet& s = b.S();
    const char* keys[] = {"x", "y", "x"};
    const double next[] = {3, 1, 2};
    for (int r = 0; r < 3; ++r) {
        s.SetAsString(0, r, keys[r]);
        s.SetAsFloat(1, r, next[r]);
    }
    s.SetAsFormula(2, 2, "A1");
    s.Sort(0, 0, 2, 2, true, false);
    EXPECT_EQ(b.Column(1, 0, 2), (TTexts{"2", "3", "1"}));
    EXPECT_EQ(s.GetAsFormula(2, 0), "A1");
    EXPECT_EQ(s.CalculateAsString(2, 0), "x");
    EXPECT_EQ(s.GetAsString(2, 0), "0"); // the cached result stays
    EXPECT_EQ(s.CalculateAsString(0, 0), "");
}

// CalculateEx is Calculate whatever its options; CalculateSheet recalculates the workbook, so
// the cached result follows; Calculated changes nothing.
TEST(Sort, CalculateExAndCalculateSheet) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 2);
    s.SetAsFormula(1, 0, "A1*3");
    s.SetAsFloat(0, 0, 5);
    for (int32_t options : {0, 1, -1})
        EXPECT_EQ(s.CalculateEx(1, 0, options), s.Calculate(1, 0)) << options;
    EXPECT_EQ(s.CalculateAsString(1, 0), "15");
    s.Calculated(true);
    // Calculate leaves the cached result alone: only CalculateSheet stores 15.
    EXPECT_NE(s.GetAsString(1, 0), "15");
    s.CalculateSheet();
    EXPECT_EQ(s.GetAsString(1, 0), "15");
    EXPECT_EQ(s.CalculateEx(0, 0, 0), TXLSVariant(std::string()));
}

// Letters of any script compare without case when asked; with case they differ.
TEST(Sort, UnicodeLettersWithoutCase) {
    Book b;
    TXLSWorksheet& s = b.S();
    const std::pair<const char*, const char*> pairs[] = {
        {"Åsa", "åsa"}, {"Öl", "öl"}, {"ÉTÉ", "été"}, {"ΣΟΦΙΑ", "σοφια"}, {"Ärr", "ärr"}};
    for (const auto& [upper, lower] : pairs) {
        s.SetAsString(0, 0, upper);
        s.SetAsString(0, 1, lower);
        TXLSCellItem a, c;
        ASSERT_TRUE(s.MMUCells().FindCell(0, 0, a));
        ASSERT_TRUE(s.MMUCells().FindCell(0, 1, c));
        EXPECT_EQ(s.CompareCells(a, c, false), 0) << upper;
        EXPECT_NE(s.CompareCells(a, c, true), 0) << upper;
    }
    Book one;
    one.S().SetAsString(0, 0, "b");
    one.S().Sort(true, false); // the selection: A1
    EXPECT_EQ(one.C.Errors().ErrorList().size(), 0u);
}

// Blocks of 10,000 numbers and of distinct mixed-case words, each sorted ascending and
// descending, equal LibreOffice's case-insensitive sort of the same blocks (sort_oracle.py, one
// LibreOffice session for the four blocks).
TEST(Sort, LibreOfficeSortsTheSame) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "run through ctest";
    const fs::path dir = fs::temp_directory_path() / ("zv_sort_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int n = 10000;
    std::mt19937 random(4711);
    std::set<std::string> seen;
    std::vector<std::string> words;
    while (static_cast<int>(words.size()) < n) {
        std::string w;
        const int len = 3 + static_cast<int>(random() % 8);
        for (int i = 0; i < len; ++i)
            w += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
        std::string folded;
        for (char c : w)
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (seen.insert(folded).second) words.push_back(w);
    }
    // Columns A and C hold the numbers, B and D the words; A and B sort ascending, C and D
    // descending.
    Book b;
    TXLSWorksheet& s = b.S();
    for (int r = 0; r < n; ++r) {
        const double v = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        s.SetAsFloat(0, r, v);
        s.SetAsFloat(2, r, v);
        s.SetAsString(1, r, words[static_cast<std::size_t>(r)]);
        s.SetAsString(3, r, words[static_cast<std::size_t>(r)]);
    }
    const std::string file = (dir / "block.xlsx").string();
    const std::string out = (dir / "lo.tsv").string();
    b.C.SaveToFile(file);
    const int rc = std::system(("/usr/bin/python3 '" + std::string(src) +
                                "/tests/spreadsheet/api/sort_oracle.py' '" + file + "' '" + out +
                                "' A1:A10000:1 B1:B10000:1 C1:C10000:0 D1:D10000:0 >/dev/null")
                                   .c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 77 && !std::getenv("CI")) {
        fs::remove_all(dir);
        GTEST_SKIP() << "LibreOffice or python3-uno is missing";
    }
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "sort_oracle.py failed";
    TTexts expected;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    TTexts got;
    for (int col = 0; col < 4; ++col) {
        s.Sort(col, 0, col, n - 1, col < 2, false);
        for (int r = 0; r < n; ++r) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.15g", s.GetAsFloat(col, r));
            got.push_back(col % 2 == 0 ? std::string(buf) : s.GetAsString(col, r));
        }
    }
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) {
            ADD_FAILURE() << "block " << i / n << " row " << i % n << ": " << got[i] << " against "
                          << expected[i];
            break;
        }
    fs::remove_all(dir);
}
