// The shared-string table: records, de-duplication, escapes, releases and slot reuse, against
// a Python reference model (data/sst_replay.txt from data/make_sst_replay.py).
#include "spreadsheet/model/Xc12DataSST5.h"

#include "TestData.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace xls;

namespace {

// The pool of texts of make_sst_replay.py.
std::string PoolText(int k) {
    std::string s = "s" + std::to_string(k);
    if (k % 7 == 0) s += "\xC3\xA5\xC3\xA4\xC3\xB6";
    if (k % 11 == 0) s += "\xE2\x82\xAC";
    if (k % 13 == 0) s = "_x" + rtl::IntToHex(k % 65536, 4) + "_" + s;
    if (k % 17 == 0) s = "\xF0\x9F\x98\x80" + s;
    return s;
}

struct SST : ::testing::Test {
    TXc12DataStyleSheet Styles;
    TXc12DataSST Sst{&Styles};
};

} // namespace

TEST_F(SST, PlainTextsShareAnIndexAndKeepTheirForm) {
    int32_t a = Sst.AddString("abc");
    EXPECT_EQ(Sst.AddString("abc"), a);
    EXPECT_EQ(TXc12DataSST::RefCount(Sst.GetItems(a)), 0);
    Sst.UsesString(a);
    EXPECT_EQ(TXc12DataSST::RefCount(Sst.GetItems(a)), 1);
    int32_t sv = Sst.AddString("\xC3\xA5\xC3\xA4\xC3\xB6"); // å ä ö: 8-bit
    EXPECT_EQ(TXc12DataSST::Options(Sst.GetItems(sv)), 0);
    EXPECT_EQ(Sst.GetItemText(sv), "\xC3\xA5\xC3\xA4\xC3\xB6");
    int32_t euro = Sst.AddString("5 \xE2\x82\xAC");
    EXPECT_EQ(TXc12DataSST::Options(Sst.GetItems(euro)), 1);
    EXPECT_EQ(Sst.GetItemText(euro), "5 \xE2\x82\xAC");
    EXPECT_TRUE(Sst.IsUnicode("\xE2\x82\xAC"));
    EXPECT_FALSE(Sst.IsUnicode("\xC3\xA5"));
    EXPECT_EQ(TXc12DataSST::GetFontRunsCount(Sst.GetItems(a)), 0);
    EXPECT_TRUE(Sst.GetFontRuns(Sst.GetItems(a)).empty());
    EXPECT_THROW(Sst.GetItems(-1), EXLSError);
    EXPECT_THROW(Sst.GetItems(Sst.Count()), EXLSError);
    EXPECT_EQ(Sst.GetItemTextDef(99, "?"), "?");
}

TEST_F(SST, OneLetterBeyondASCIIAnywhereKeepsTheText) {
    // An 8-bit and a 16-bit letter at each place of texts of 1 to 19 letters.
    for (const char* letter : {"\xC3\xA5", "\xE2\x82\xAC"})
        for (std::size_t len = 1; len < 20; ++len)
            for (std::size_t at = 0; at < len; ++at) {
                std::string text(len, 'a');
                text.replace(at, 1, letter);
                EXPECT_EQ(Sst.GetItemText(Sst.FileAddString(text)), text) << len << " " << at;
            }
}

// A file's plain ASCII text is written straight into its record: byte for byte the record a
// program's text gets, for empty, short and the longest texts; a longer one is refused and
// leaves the table as it was.
TEST_F(SST, FileTextsMakeTheSameRecordsAsProgramTexts) {
    TXc12DataSST other(&Styles);
    for (const std::string& text : {std::string(), std::string("Customer 7 Road"),
                                    std::string(17, 'x'), std::string(65535, 'y')}) {
        const std::uint8_t* file = Sst.GetItems(Sst.FileAddString(text));
        const std::uint8_t* typed = other.GetItems(other.AddString(text));
        ASSERT_EQ(TXc12DataSST::RecordSize(file), TXc12DataSST::RecordSize(typed));
        EXPECT_EQ(std::memcmp(file, typed, TXc12DataSST::RecordSize(file)), 0) << text.size();
    }
    const int32_t count = Sst.Count();
    EXPECT_THROW(Sst.FileAddString(std::string(65536, 'z')), EXLSError);
    EXPECT_EQ(Sst.Count(), count);
}

// A text that looks like an escape is kept as typed; the XML writer escapes it in the file.
TEST_F(SST, KeepsTextsThatLookLikeEscapes) {
    for (const char* text : {"_x0041_", "_x00G1_", "_x0041", "a_x0041__x0042_"})
        EXPECT_EQ(Sst.GetItemText(Sst.AddString(text)), text);
}

TEST_F(SST, ReleasesAndReusesTheLowestFreeSlot) {
    int32_t a = Sst.AddString("a"), b = Sst.AddString("b"), c = Sst.AddString("c");
    for (int32_t i : {a, b, c})
        Sst.UsesString(i);
    Sst.ReleaseString(c);
    EXPECT_EQ(Sst.Count(), 2);
    Sst.ReleaseString(a);
    EXPECT_EQ(Sst.Count(), 2);
    EXPECT_EQ(Sst.FreeCount(), 1);
    EXPECT_EQ(Sst.GetItems(a), nullptr);
    EXPECT_EQ(Sst.AddString("new"), a);
    EXPECT_EQ(Sst.FileAddString("file"), 2); // file strings are appended
    EXPECT_THROW(Sst.UsesString(5), EXLSError);
}

TEST_F(SST, FileRepeatsAndRichTexts) {
    for (const char* s : {"x", "y", "same", "z", "w", "same"})
        Sst.FileAddString(s);
    Sst.AfterRead();
    EXPECT_EQ(Sst.AddString("same"), 5);
    Sst.UsesString(5);
    Sst.ReleaseString(5);                // removes index 5's entry only
    EXPECT_EQ(Sst.AddString("same"), 2); // index 2 still holds the text
    EXPECT_EQ(Sst.HashCount(), 5u);

    TXc12Font* bold = Styles.Fonts().Add();
    bold->Name = "Arial";
    bold->IncRef();
    bold->IncRef();
    TXc12DynFontRunArray runs = {{0, bold}, {2, bold}};
    int32_t r1 = Sst.AddFormattedString("rich", runs);
    EXPECT_NE(Sst.AddFormattedString("rich", {}), r1);
    EXPECT_TRUE(Sst.GetIsFormatted(r1));
    EXPECT_EQ(TXc12DataSST::Options(Sst.GetItems(r1)), 8);
    EXPECT_EQ(TXc12DataSST::GetFontRunsCount(Sst.GetItems(r1)), 2);
    EXPECT_EQ(Sst.GetFontRun(Sst.GetItems(r1), 1).Index, 2);
    EXPECT_EQ(Sst.GetFontRun(Sst.GetItems(r1), 1).Font, bold);
    EXPECT_EQ(Sst.GetItemText(r1), "rich");
    int32_t fonts = Styles.Fonts().Count();
    Sst.UsesString(r1);
    Sst.ReleaseString(r1); // both uses of the runs' font go with the record
    EXPECT_EQ(Styles.Fonts().Count(), fonts - 1);
}

TEST_F(SST, SixteenBitFieldsNeverWrap) {
    std::string big(65536, 'a');
    EXPECT_THROW(Sst.AddString(big), EXLSError);
    EXPECT_NO_THROW(Sst.AddString(std::string(65535, 'a')));
    std::vector<TXc12FontRun> runs(65536, TXc12FontRun{0, Styles.Fonts().DefaultFont()});
    EXPECT_THROW(Sst.AddFormattedString("x", runs.data(), 65536), EXLSError);
    const std::uint8_t raw[] = {'a', 1, 10, 'b', 13};
    EXPECT_EQ(Sst.GetItemText(Sst.AddRawString(5, raw)), "a\nb");
}

TEST_F(SST, SeventyThousandStringsAMillionUses) {
    const int n = 70000;
    std::vector<int32_t> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = Sst.AddString(PoolText(i));
    for (int r = 0; r < 1000000; ++r) {
        int i = static_cast<int>((int64_t(r) * 7919) % n);
        ASSERT_EQ(Sst.AddString(PoolText(i)), idx[i]);
        Sst.UsesString(idx[i]);
    }
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(Sst.GetItemText(idx[i]), PoolText(i)) << i;
    for (int r = 0; r < 1000000; ++r)
        Sst.ReleaseString(idx[static_cast<int>((int64_t(r) * 7919) % n)]);
    EXPECT_EQ(Sst.Count(), 0);
    EXPECT_EQ(Sst.HashCount(), 0u);
}

TEST_F(SST, ReplaysThePythonModel) {
    std::ifstream f(SsModelDataDir() + "sst_replay.txt");
    ASSERT_TRUE(f) << "sst_replay.txt missing";
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        char op;
        int a = 0, b = 0, c = 0;
        in >> op >> a >> b >> c;
        ++n;
        switch (op) {
        case 'F':
            ASSERT_EQ(Sst.FileAddString(PoolText(a)), b) << "line " << n;
            break;
        case 'A':
            ASSERT_EQ(Sst.AddString(PoolText(a)), b) << "line " << n;
            break;
        case 'U':
            Sst.UsesString(a);
            break;
        case 'R':
            Sst.ReleaseString(a);
            break;
        case 'T':
            ASSERT_EQ(Sst.Count(), a) << "line " << n;
            ASSERT_EQ(Sst.FreeCount(), b) << "line " << n;
            ASSERT_EQ(Sst.HashValid() ? int(Sst.HashCount()) : 0, c) << "line " << n;
            break;
        }
    }
    EXPECT_GT(n, 40000);
}

// Texts of every record form, added, used and released at random against a plain model of
// the table, so the blocks fill with dead records and are repacked many times; every live
// record keeps its text, runs, phonetic text and use count, plain texts stay found, and each
// run's font gets back exactly the uses the records held.
TEST_F(SST, AgreesWithAPlainModelThroughRepacks) {
    struct TEntry {
        std::string Text;
        TXc12DynFontRunArray Runs;
        TXc12PhoneticText Phonetic;
        bool Plain = false;
        int32_t Uses = 0;
    };
    std::vector<TXc12Font*> fonts;
    for (int i = 0; i < 40; ++i) {
        TXc12Font* f = Styles.Fonts().Add();
        f->Name = "Font" + std::to_string(i);
        f->IncRef(); // the test's own use keeps it in the list
        fonts.push_back(f);
    }
    std::map<int32_t, TEntry> model;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t AMod) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % AMod;
    };
    auto text = [&](uint32_t k) {
        std::string s = PoolText(static_cast<int>(k));
        if (k % 97 == 0) s += std::string(65535 - rtl::Utf16Length(s), k % 2 ? 'x' : 'y');
        return s;
    };
    auto check = [&](int AStep) {
        int32_t live = 0;
        for (int32_t i = 0; i < Sst.Count(); ++i)
            live += Sst.GetItems(i) != nullptr;
        ASSERT_EQ(live, static_cast<int32_t>(model.size())) << "step " << AStep;
        for (const auto& [index, e] : model) {
            const std::uint8_t* rec = Sst.GetItems(index);
            ASSERT_NE(rec, nullptr) << "step " << AStep << " index " << index;
            ASSERT_EQ(TXc12DataSST::GetText(rec), e.Text) << "step " << AStep;
            ASSERT_EQ(TXc12DataSST::RefCount(rec), e.Uses);
            ASSERT_EQ(TXc12DataSST::GetPhonetic(rec), e.Phonetic);
            const TXc12DynFontRunArray runs = Sst.GetFontRuns(rec);
            ASSERT_EQ(runs.size(), e.Runs.size());
            for (std::size_t k = 0; k < runs.size(); ++k) {
                ASSERT_EQ(runs[k].Index, e.Runs[k].Index);
                ASSERT_EQ(runs[k].Font, e.Runs[k].Font);
            }
            if (e.Plain) {
                ASSERT_EQ(Sst.AddString(e.Text), index) << "step " << AStep;
            }
        }
    };
    std::size_t largest = 0;
    for (int step = 0; step < 30000; ++step) {
        const uint32_t op = next(10), k = next(3000);
        if (op < 5 || model.empty()) { // a text, used once
            TEntry e;
            e.Text = text(k);
            int32_t index;
            if (op == 0) {
                e.Plain = true;
                index = Sst.AddString(e.Text);
            } else {
                for (uint32_t r = 0, n = next(4); r < n; ++r) {
                    TXc12Font* f = fonts[next(static_cast<uint32_t>(fonts.size()))];
                    f->IncRef(); // the record takes this use
                    // now and then a run past the 8-bit or the 16-bit positions (a caller's
                    // value, kept), so every run form lives in the blocks
                    const int32_t at = k % 9 == 0   ? 70000 + int32_t(r)
                                       : k % 4 == 0 ? 300 + int32_t(r)
                                                    : int32_t(r);
                    e.Runs.push_back({at, f});
                }
                if (op == 3) {
                    e.Phonetic.Runs.push_back({0, 1, "\xE3\x81\x8B"});
                    e.Phonetic.HasProps = k % 2 == 0;
                    index = Sst.FileAddPhoneticString(
                        e.Text, e.Runs.data(), static_cast<int32_t>(e.Runs.size()), e.Phonetic);
                } else {
                    index = Sst.AddFormattedString(e.Text, e.Runs);
                }
            }
            Sst.UsesString(index);
            auto [it, added] = model.try_emplace(index, std::move(e));
            if (!added) {
                ASSERT_TRUE(it->second.Plain) << "only plain texts are shared";
            }
            ++it->second.Uses;
        } else { // a use released
            auto it = model.begin();
            std::advance(it, next(static_cast<uint32_t>(model.size())));
            Sst.ReleaseString(it->first);
            if (--it->second.Uses == 0) model.erase(it);
        }
        largest = std::max(largest, Sst.RecordBytes());
        if (step % 5000 == 4999) check(step);
    }
    EXPECT_LT(Sst.RecordBytes(), largest) << "released records were repacked";
    while (!model.empty()) {
        auto it = model.begin();
        for (; it->second.Uses > 0; --it->second.Uses)
            Sst.ReleaseString(it->first);
        model.erase(it);
    }
    EXPECT_EQ(Sst.Count(), 0);
    for (TXc12Font* f : fonts)
        EXPECT_EQ(f->RefCount(), 1) << f->Name;
}

// Runs whose font number passes 65,535 take the wide form. A repack drops unused fonts
// without renumbering any upwards: a short-form run keeps a font that only a late record still
// uses (numbered by first use among the live records it would pass 65,535).
TEST(SSTRuns, FontsPastSixteenBitsThroughARepack) {
    constexpr int kFonts = 70000;
    std::vector<TXc12Font> fonts(kFonts);
    TXc12DataSST sst(nullptr); // no style sheet: the fonts' uses are not counted
    for (int i = 0; i < kFonts; ++i) {
        TXc12FontRun runs[] = {{0, &fonts[0]}, {1, &fonts[static_cast<std::size_t>(i)]}};
        ASSERT_EQ(sst.AddFormattedString("ab", runs, 2), i);
        sst.UsesString(i);
    }
    EXPECT_EQ(TXc12DataSST::Options(sst.GetItems(65535)), 8);
    EXPECT_EQ(TXc12DataSST::FontRunBytes(sst.GetItems(65535)), 4u);
    EXPECT_EQ(TXc12DataSST::Options(sst.GetItems(65536)), 8);
    EXPECT_EQ(TXc12DataSST::FontRunBytes(sst.GetItems(65536)), 8u);
    TXc12FontRun second[] = {{1, &fonts[1]}};
    const int32_t late = sst.AddFormattedString("ab", second, 1);
    sst.UsesString(late);
    sst.ReleaseString(1);
    std::vector<int32_t> fillers; // then released: more dead bytes than live, the next add repacks
    for (int i = 0; i < 30; ++i) {
        fillers.push_back(sst.FileAddString(std::string(60000, 'f')));
        sst.UsesString(fillers.back());
    }
    for (int32_t filler : fillers)
        sst.ReleaseString(filler);
    const std::size_t before = sst.RecordBytes();
    TXc12FontRun last[] = {{0, &fonts[kFonts - 1]}};
    const int32_t again = sst.AddFormattedString("c", last, 1);
    EXPECT_LT(sst.RecordBytes(), before / 2);
    EXPECT_EQ(sst.GetFontRun(sst.GetItems(again), 0).Font, &fonts[kFonts - 1]);
    EXPECT_EQ(sst.GetFontRun(sst.GetItems(late), 0).Font, &fonts[1]);
    for (int i : {0, 2, 65535, 65536, kFonts - 1}) {
        const TXc12DynFontRunArray runs = sst.GetFontRuns(sst.GetItems(i));
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].Font, &fonts[0]);
        EXPECT_EQ(runs[1].Index, 1);
        EXPECT_EQ(runs[1].Font, &fonts[static_cast<std::size_t>(i)]) << i;
    }
}

// After ShrinkToFit the index has no spare room and the open block is cut to its records;
// every text reads back and the table goes on taking texts of any size.
TEST_F(SST, ShrunkTableKeepsItsTextsAndTakesMore) {
    std::vector<int32_t> idx;
    for (int i = 0; i < 1000; ++i)
        idx.push_back(Sst.AddString(PoolText(i)));
    Sst.ShrinkToFit();
    EXPECT_EQ(Sst.IndexCapacity(), static_cast<std::size_t>(Sst.Count()));
    for (int i = 1000; i < 1100; ++i)
        idx.push_back(Sst.AddString(PoolText(i)));
    const std::string longText(40000, 'L');
    const int32_t big = Sst.AddString(longText);
    Sst.ShrinkToFit();
    Sst.ShrinkToFit(); // nothing left to give back
    for (int i = 0; i < 1100; ++i)
        ASSERT_EQ(Sst.GetItemText(idx[static_cast<std::size_t>(i)]), PoolText(i)) << i;
    EXPECT_EQ(Sst.GetItemText(big), longText);
    EXPECT_EQ(Sst.AddString(PoolText(7)), idx[7]);
}

// A record's runs take the smallest of three forms that holds every run's position and font
// number: 2 bytes up to 255, 4 up to 65,535, else 8; the runs, the text and the phonetic text
// behind them read back in each form.
TEST(SSTRuns, SmallestFormThatHoldsEveryRun) {
    std::vector<TXc12Font> fonts(300);
    TXc12DataSST sst(nullptr);
    for (std::size_t i = 0; i < 256; ++i) { // fonts 0..255 get the numbers 0..255
        TXc12FontRun run{0, &fonts[i]};
        sst.AddFormattedString("x", &run, 1);
    }
    const std::string ae = "\xC3\xA4", euro = "\xE2\x82\xAC";
    struct TCase {
        std::string Text;
        int32_t LastIndex;
        std::size_t LastFont;
        bool Phonetic;
        std::uint8_t Options;
        std::size_t RunBytes;
    } cases[] = {
        {"abc", 2, 1, false, 8, 2},        {"abc", 255, 255, false, 8, 2},
        {"abc", 256, 0, false, 8, 4},      {"abc", 0, 256, false, 8, 4},
        {"abc", 65535, 3, false, 8, 4},    {"abc", 65536, 3, false, 8, 8},
        {"abc", -1, 3, false, 8, 8},       {"a" + ae, 1, 7, false, 8, 2},
        {"a" + euro, 1, 7, false, 9, 2},   {"a" + euro, 1, 7, true, 13, 2},
        {"a" + euro, 300, 7, true, 13, 4},
    };
    for (const TCase& c : cases) {
        const TXc12FontRun runs[] = {{0, &fonts[5]}, {c.LastIndex, &fonts[c.LastFont]}};
        TXc12PhoneticText ph;
        ph.Runs.push_back({0, 1, "\xE3\x81\x8B"});
        const int32_t i = c.Phonetic ? sst.FileAddPhoneticString(c.Text, runs, 2, ph)
                                     : sst.AddFormattedString(c.Text, runs, 2);
        const std::uint8_t* rec = sst.GetItems(i);
        SCOPED_TRACE(c.Text + " " + std::to_string(c.LastIndex) + " " + std::to_string(c.LastFont));
        EXPECT_EQ(TXc12DataSST::Options(rec), c.Options);
        EXPECT_EQ(TXc12DataSST::FontRunBytes(rec), c.RunBytes);
        EXPECT_EQ(TXc12DataSST::GetText(rec), c.Text);
        const TXc12DynFontRunArray back = sst.GetFontRuns(rec);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].Index, 0);
        EXPECT_EQ(back[0].Font, &fonts[5]);
        EXPECT_EQ(back[1].Index, c.LastIndex);
        EXPECT_EQ(back[1].Font, &fonts[c.LastFont]);
        EXPECT_EQ(TXc12DataSST::GetPhonetic(rec), c.Phonetic ? ph : TXc12PhoneticText{});
        const std::size_t units = rtl::Utf16Length(c.Text) * ((c.Options & 1) ? 2 : 1);
        // the phonetic text packs into 26 bytes: 11 of properties and count, 15 of its run
        const std::size_t rest = TXc12DataSST::RecordSize(rec) -
                                 std::size_t(TXc12DataSST::GetDataPointer(rec) - rec) - units;
        EXPECT_EQ(rest, 2 * c.RunBytes + (c.Phonetic ? 26 : 0));
    }
}
