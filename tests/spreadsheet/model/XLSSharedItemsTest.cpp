// Shared item values, the plain list and the unique list: kinds, texts, hashes, equality across
// kinds, the edge cases of the unique add, and 10,000 mixed values added and sorted as a Python
// model of the order says.
#include "spreadsheet/model/XLSSharedItems5.h"

#include "ModelTestUtil.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

using namespace xls;

namespace {

// Builds one value from a kind letter. ANumber is the boolean (nonzero is true), the date serial,
// the error code or the number; AText counts for strings alone. A letter without a case of its own
// falls to the default and makes a string.
std::unique_ptr<TXLSSharedItemsValue> Make(char AKind, double ANumber = 0, std::string AText = {}) {
    switch (AKind) {
    case 'b':
        return std::make_unique<TXLSSharedItemsValueBoolean>(ANumber != 0);
    case 'd':
        return std::make_unique<TXLSSharedItemsValueDate>(ANumber);
    case 'e':
        return std::make_unique<TXLSSharedItemsValueError>(static_cast<TXc12CellError>(ANumber));
    case 'k':
        return std::make_unique<TXLSSharedItemsValueBlank>();
    case 'n':
        return std::make_unique<TXLSSharedItemsValueNumeric>(ANumber);
    default:
        return std::make_unique<TXLSSharedItemsValueString>(std::move(AText));
    }
}

// Differs from the invariant settings in decimal sign and date layout, so a text that ignored the
// settings passed to it would show up.
rtl::TFormatSettings Swedish() {
    rtl::TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = ' ';
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.DateSeparator = '-';
    return fs;
}

} // namespace

TEST(SharedItemsValue, EachKindAnswersOnlyItsOwnAccessors) {
    const char kinds[] = {'b', 'd', 'e', 'k', 'n', 's'};
    for (char k : kinds) {
        auto v = Make(k, 1, "x");
        SCOPED_TRACE(k);
        // A getter or setter must work on the value whose letter is `own` and throw on the other
        // five kinds.
        auto expectOwn = [&](char own, auto get) {
            if (k == own)
                EXPECT_NO_THROW(get());
            else
                EXPECT_THROW(get(), EXLSError);
        };
        expectOwn('b', [&] { return v->GetAsBoolean(); });
        expectOwn('d', [&] { return v->GetAsDate(); });
        expectOwn('e', [&] { return v->GetAsError(); });
        expectOwn('n', [&] { return v->GetAsNumeric(); });
        expectOwn('s', [&] { return v->GetAsString(); });
        // The setters obey the same rule: a value can be given new content of its own kind but
        // cannot be turned into another kind.
        expectOwn('n', [&] { v->SetAsNumeric(2); });
        expectOwn('s', [&] { v->SetAsString("y"); });
    }
    // Caught by hand because the message is checked as well as the type. FAIL stops the test if
    // the getter returns normally.
    try {
        Make('s', 0, "a")->GetAsNumeric();
        FAIL();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Invalid value type");
    }
}

TEST(SharedItemsValue, IdentityAndDisplayTexts) {
    const rtl::TFormatSettings& inv = rtl::TFormatSettings::Invariant();
    rtl::TFormatSettings sv = Swedish();
    // The id text ignores the format settings and keeps the digits needed to tell two doubles
    // apart, while the display text rounds to two decimals. So 0.1 + 0.2 and 0.3 have different
    // ids but both show as 0.30.
    struct TCase {
        char kind;
        double number;
        const char *id, *text, *textSv;
    } cases[] = {
        {'n', 3, "3", "3", "3"},
        {'n', 2.5, "2.5", "2.50", "2,50"},
        {'n', 0.1 + 0.2, "0.30000000000000004", "0.30", "0,30"},
        {'n', 0.3, "0.3", "0.30", "0,30"},
        {'n', -0.0, "0", "0", "0"},
        {'n', 1e20, "1e+20", "1E20", "1E20"},
        {'d', 45000, "45000", "03/15/2023", "2023-03-15"},
        {'d', 45000.5, "45000.5", "03/15/2023", "2023-03-15"},
        {'b', 1, "TRUE", "TRUE", "TRUE"},
        {'b', 0, "FALSE", "FALSE", "FALSE"},
        {'e', errNA, "#N/A", "#N/A", "#N/A"},
        {'e', errUnknown, "_ERROR_ERROR_", "_ERROR_ERROR_", "_ERROR_ERROR_"},
        {'k', 0, "BLANK", "(blank)", "(blank)"},
    };
    for (const TCase& c : cases) {
        auto v = Make(c.kind, c.number);
        // Names the kind and the expected id, so a failure points to its row in the table.
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.id);
        EXPECT_EQ(v->GetAsIdString(), c.id);
        EXPECT_EQ(v->GetAsText(inv), c.text);
        EXPECT_EQ(v->GetAsText(sv), c.textSv);
    }
    // Strings stand outside the table because its rows carry just a number. Their id is the text
    // itself.
    EXPECT_EQ(Make('s', 0, "Åsa")->GetAsIdString(), "Åsa");
}

TEST(SharedItemsValue, HashRotatesAndXorsTheUnits) {
    // One byte / unit: the unit itself; two: the first rotated by 2 XOR the second.
    EXPECT_EQ(Make('e', errNA)->HashOf(), 7u);
    // Worked out: 0x41 shifted left by 2 is 0x104, and XOR with 0x42 gives 0x146.
    EXPECT_EQ(Make('s', 0, "AB")->HashOf(), (0x41u << 2) ^ 0x42u);
    // A character beyond the BMP hashes as its two surrogates.
    EXPECT_EQ(Make('s', 0, "\xF0\x9F\x98\x80")->HashOf(), (0xD83Dull << 2) ^ 0xDE00ull);
    // 1.0 is 3F F0 00 .. 00: the two high bytes are the last units.
    EXPECT_EQ(Make('n', 1)->HashOf(), (0x3Full << 0) ^ (0xF0ull << 2));
    // The two zeros differ in their sign bit but compare equal, so they must hash alike. Otherwise
    // they could land in different buckets and the unique list would hold both.
    EXPECT_EQ(Make('n', -0.0)->HashOf(), Make('n', 0.0)->HashOf());
    EXPECT_EQ(Make('b', 1)->HashOf(), 1u);
    // A blank has no content to feed the hash, so it stays at 0.
    EXPECT_EQ(Make('k')->HashOf(), 0u);
}

TEST(SharedItemsValue, EqualNeedsTheSameKindAndContent) {
    auto num = Make('n', 45000), date = Make('d', 45000), text = Make('s', 0, "abc");
    EXPECT_TRUE(num->EqualNumeric(45000));
    EXPECT_FALSE(num->EqualDate(45000));
    EXPECT_FALSE(date->EqualNumeric(45000));
    // Both hold 45000, but a number and a date are never equal: the kind is compared along with
    // the content.
    EXPECT_FALSE(num->Equal(*date));
    EXPECT_TRUE(text->EqualString("abc"));
    EXPECT_FALSE(text->EqualString("ABC"));
    EXPECT_TRUE(Make('k')->Equal(*Make('k')));
    EXPECT_TRUE(Make('n', -0.0)->Equal(*Make('n', 0.0)));
    EXPECT_FALSE(Make('e', errNA)->EqualError(errNum));
    auto clone = Make('s', 0, "x");
    // The unused mark is state beside the content. A clone starts without it, and Equal ignores
    // it, so the copy still equals its marked source.
    clone->SetUnused(true);
    auto copy = clone->Clone();
    EXPECT_TRUE(copy->Equal(*clone));
    EXPECT_FALSE(copy->Unused());
}

TEST(SharedItemsUnique, AddAnswersWhetherTheValueWasNew) {
    TXLSUniqueSharedItemsValues list(256);
    EXPECT_TRUE(list.AddString("abc"));
    EXPECT_TRUE(list.AddString("ABC")); // equality is case-sensitive
    EXPECT_FALSE(list.AddString("abc"));
    EXPECT_TRUE(list.AddNumeric(0.0));
    EXPECT_FALSE(list.AddNumeric(-0.0)); // the two zeros are one value
    EXPECT_TRUE(list.AddNumeric(0.1 + 0.2));
    EXPECT_TRUE(list.AddNumeric(0.3));
    EXPECT_TRUE(list.AddDate(45000));
    EXPECT_TRUE(list.AddNumeric(45000)); // a date and a number are different values
    EXPECT_TRUE(list.AddBoolean(true));
    EXPECT_FALSE(list.AddBoolean(true));
    // True hashes to 1, hence bucket 1 of the 256. A length of 1 shows that the refused second add
    // did not lengthen the chain.
    EXPECT_EQ(list.BucketLength(1), 1);
    // The list already holds 0.0, whose zero bytes hash to 0 just as a blank does. The search must
    // still miss, because the kinds differ.
    EXPECT_FALSE(list.FindBlank());
    EXPECT_FALSE(list.Find(TXLSSharedItemsValueBlank()));
    EXPECT_TRUE(list.AddBlank());
    EXPECT_FALSE(list.AddBlank());
    EXPECT_TRUE(list.Find(TXLSSharedItemsValueBlank()));
    EXPECT_TRUE(list.AddError(errNA));
    EXPECT_FALSE(list.AddError(errNA));
    // Ten values were new: two strings, four numbers, a date, a boolean, a blank and an error.
    EXPECT_EQ(list.Count(), 10);
    EXPECT_TRUE(list.FindNumeric(45000));
    EXPECT_TRUE(list.FindDate(45000));
    EXPECT_FALSE(list.FindDate(45001));
    // Positions count from 0 in the order of adding. The date 45000 sits at 5 and must be passed
    // over; the number 45000 is at 6.
    EXPECT_EQ(list.FindValue(TXLSSharedItemsValueNumeric(45000)), 6);

    // A value object is taken over whether it was new or not.
    EXPECT_FALSE(list.Add(Make('s', 0, "ABC")));
    EXPECT_TRUE(list.Add(Make('s', 0, "new")));
    // The refused "ABC" took no position, so "new" follows the ten earlier values at index 10, and
    // 11 is one past the end.
    EXPECT_EQ(list.Items(10)->GetAsString(), "new");
    EXPECT_THROW(list.Items(11), rtl::Exception);
}

TEST(SharedItemsUnique, SortReordersTheListAndFindsStillWork) {
    TXLSUniqueSharedItemsValues list(16);
    list.AddString("b");
    list.AddNumeric(2);
    list.AddBoolean(true);
    list.AddBlank();
    list.AddNumeric(1);
    list.AddString("A");
    list.Sort();
    std::string order;
    for (int i = 0; i < list.Count(); ++i)
        order += list.Items(i)->GetAsIdString() + " ";
    // Kinds come first, boolean before blank before number before string, and the content orders
    // values within a kind.
    EXPECT_EQ(order, "TRUE BLANK 1 2 A b ");
    // Sorting moves values to new positions, yet lookup by hash must still reach them and adding a
    // duplicate must still be refused.
    EXPECT_TRUE(list.FindString("b"));
    EXPECT_FALSE(list.AddNumeric(2));
    // Compare takes current positions, so these are the sorted ones: TRUE before the blank, and
    // "b" after "A".
    EXPECT_LT(list.Compare(0, 1), 0);
    EXPECT_GT(list.Compare(5, 4), 0);
}

TEST(SharedItemsUnique, ResizeEmptiesAndTooFewBucketsAreRefused) {
    TXLSUniqueSharedItemsValues list(256);
    for (int i = 0; i < 50; ++i)
        list.AddNumeric(i);
    // Changing the bucket count drops the values instead of spreading them over the new buckets.
    // Anyone who resizes has to add them again, as the successful add of 3 shows.
    list.Resize(10);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.BucketCount(), 10u);
    EXPECT_FALSE(list.FindNumeric(3));
    EXPECT_TRUE(list.AddNumeric(3));
    // A refused Resize must leave the list as it was, with its ten buckets and the one value. Two
    // buckets are the smallest number accepted below.
    EXPECT_THROW(list.Resize(1), EXLSError);
    EXPECT_EQ(list.BucketCount(), 10u);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(TXLSUniqueSharedItemsValues(0), EXLSError);
    TXLSUniqueSharedItemsValues two(2);
    EXPECT_TRUE(two.AddBoolean(false));
    EXPECT_TRUE(two.AddBoolean(true));
    // The sum is checked because the test does not depend on which of the two buckets each value
    // falls into.
    EXPECT_EQ(two.BucketLength(0) + two.BucketLength(1), 2);
}

TEST(SharedItemsPlain, KeepsDuplicatesAndScansInOrder) {
    TXLSSharedItemsValues list;
    EXPECT_TRUE(list.AddNumeric(1));
    EXPECT_TRUE(list.AddNumeric(1));
    EXPECT_TRUE(list.AddDate(1));
    EXPECT_EQ(list.Count(), 3);
    // The two numbers 1 at positions 0 and 1 are skipped, since the search is for a date. Likewise
    // the string "1" below does not match the number 1.
    EXPECT_EQ(list.FindValue(TXLSSharedItemsValueDate(1)), 2);
    EXPECT_TRUE(list.FindNumeric(1));
    EXPECT_FALSE(list.FindString("1"));
}

// 10,000 values of every kind, with near-duplicates (letter case, -0, 0.1 + 0.2 and 0.3, a
// date and a number of one serial, texts beyond the BMP against U+FF21), added to a unique
// list; every answer of Add and the sorted order must equal the Python model's.
TEST(SharedItemsUnique, AddAndSortAgreeWithThePythonModel) {
    if (!modeltest::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    // Chosen to separate nearby rules of order. "[", "_" and "`" lie between Z and a, so folding
    // to upper or to lower case places them differently. The emoji starts with surrogate D83D and
    // sorts before U+FF21 by UTF-16 unit, though its code point is higher.
    const std::vector<std::string> texts = {"abc",
                                            "ABC",
                                            "Abc",
                                            "ab",
                                            "abd",
                                            "",
                                            " ",
                                            "Zeta",
                                            "zeta",
                                            "\xC3\xA4",
                                            "\xC3\x84",
                                            "\xF0\x9F\x98\x80",
                                            "\xEF\xBC\xA1",
                                            "a\xF0\x9F\x98\x80",
                                            "[",
                                            "_",
                                            "`"};
    const double numbers[] = {0.0, -0.0, 0.1 + 0.2, 0.3, 1, -1, 2.5, 1e20, -1e-5, 45000};
    uint64_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run draws from the same sequence.
    // The high bits are used because the low bits of such a generator repeat after short periods.
    auto next = [&](uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    // Far more distinct values than 64 buckets, so many share a chain and Add has to compare
    // contents, not just hashes.
    TXLSUniqueSharedItemsValues list(64);
    std::ostringstream input;
    std::string answers;
    char hex[64];
    for (int i = 0; i < 10000; ++i) {
        bool added = false;
        switch (next(6)) {
        case 0: {
            bool b = next(2);
            added = list.AddBoolean(b);
            input << "b\t" << b << "\n";
            break;
        }
        case 1: {
            // Serials from 40000 up to 40299, some with a fraction: 100 drawn with divisor 3 gives
            // 40033.33.
            double d = 40000 + double(next(300)) / (next(3) + 1);
            added = list.AddDate(d);
            // Hexadecimal floating point carries the exact double to Python. A short decimal text
            // could merge 0.1 + 0.2 with 0.3 and spoil the comparison.
            std::snprintf(hex, sizeof hex, "%a", d);
            input << "d\t" << hex << "\n";
            break;
        }
        case 2: {
            auto e = static_cast<TXc12CellError>(next(9));
            added = list.AddError(e);
            input << "e\t" << int(e) << "\n";
            break;
        }
        case 3:
            // Goes through Add with an owned object, where the other kinds use their typed
            // methods. The line keeps its tab so that the model can still split it into two
            // fields.
            added = list.Add(std::make_unique<TXLSSharedItemsValueBlank>());
            input << "k\t\n";
            break;
        case 4: {
            // Two draws in three take a listed number, which makes duplicates frequent. The rest
            // are eighths from -100 to 149.875, exact in binary.
            double n = next(3) ? numbers[next(std::size(numbers))] : double(next(2000)) / 8 - 100;
            added = list.AddNumeric(n);
            std::snprintf(hex, sizeof hex, "%a", n);
            input << "n\t" << hex << "\n";
            break;
        }
        default: {
            // Three times in four the bare text is used, otherwise a number from 0 to 49 is
            // appended, as in "abc17".
            std::string s = texts[next(texts.size())] + (next(4) ? "" : std::to_string(next(50)));
            added = list.AddString(s);
            std::string h;
            // The bytes are read as unsigned because a negative char would be widened and print as
            // ffffffc3 instead of c3.
            for (unsigned char c : s) {
                std::snprintf(hex, sizeof hex, "%02x", c);
                h += hex;
            }
            input << "s\t" << h << "\n";
        }
        }
        answers += added ? '1' : '0';
    }
    // Remembers each value's position before sorting, keyed by its address. This relies on Sort
    // moving the same objects and not making new ones. The order is then written as old positions:
    // "b", 2, TRUE would sort to "2 1 0", which is the form the model prints.
    std::map<const TXLSSharedItemsValue*, int> firstSeen;
    for (int i = 0; i < list.Count(); ++i)
        firstSeen[list.Items(i)] = i;
    list.Sort();
    std::string order;
    for (int i = 0; i < list.Count(); ++i)
        order += (i ? " " : "") + std::to_string(firstSeen[list.Items(i)]);

    std::string path = modeltest::TempPath("values.tsv");
    rtl::WriteFileAtomic(path, input.str());
    // The model keys values by kind and content, then compares strings by UTF-16 unit with a to z
    // raised to capitals. "abc" and "ABC" therefore compare equal in the order although they are
    // two values. Python's sort is stable and leaves such ties in the order of adding, so the
    // list's Sort must do the same for the two orders to match.
    std::string model = modeltest::Python(R"(
import sys
from functools import cmp_to_key
KIND = {'b': 0, 'd': 1, 'e': 2, 'k': 3, 'n': 4, 's': 5}
seen, uniq, answers = set(), [], []
for line in open(sys.argv[1], encoding='utf-8'):
    k, v = line.rstrip('\n').split('\t')
    val = {'b': lambda: v == '1', 'd': lambda: float.fromhex(v), 'n': lambda: float.fromhex(v),
           'e': lambda: int(v), 'k': lambda: None,
           's': lambda: bytes.fromhex(v).decode('utf-8')}[k]()
    if (k, val) in seen:           # 0.0 == -0.0 in Python: one value, as mended
        answers.append('0')
    else:
        seen.add((k, val)); uniq.append((k, val)); answers.append('1')
def units(s):
    b = s.encode('utf-16-be')
    return [(b[i] << 8 | b[i + 1]) - (32 if 97 <= (b[i] << 8 | b[i + 1]) <= 122 else 0)
            for i in range(0, len(b), 2)]
def cmp(a, b):
    if a[0] != b[0]:
        return KIND[a[0]] - KIND[b[0]]
    x, y = (units(a[1]), units(b[1])) if a[0] == 's' else (a[1], b[1])
    return 0 if a[0] == 'k' else (x > y) - (x < y)
order = sorted(range(len(uniq)), key=cmp_to_key(lambda i, j: cmp(uniq[i], uniq[j])))
print(''.join(answers))
print(' '.join(map(str, order)))
)",
                                          path);
    std::istringstream lines(model);
    std::string modelAnswers, modelOrder;
    std::getline(lines, modelAnswers);
    std::getline(lines, modelOrder);
    // Both strings hold 10,000 digits, so the message adds just the start of the model's output,
    // which is also where a Python error text would be seen if it were returned.
    EXPECT_EQ(answers, modelAnswers) << model.substr(0, 500);
    EXPECT_EQ(order, modelOrder);
}
