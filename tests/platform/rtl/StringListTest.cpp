// String lists: delimited text, sorting, names and values, files.
#include "platform/rtl/StringList.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// Exercises a string list as delimited text, as a sorted set, as name=value pairs and as a text
// file. The flags set on a list before a call decide how that call splits, compares or treats
// duplicates, so the order of the setup lines matters. This helper copies the items out so that a
// whole list is compared at once.
std::vector<std::string> Items(const TStringList& l) {
    return l.ToVector();
}

TEST(StringList, CheckMarkTextRoundTrip) {
    TStringList l;
    l.Delimiter = ';';
    l.StrictDelimiter = true;
    l.SetDelimitedText("0:1;1:0;2:1;");
    // The delimiter at the end adds an empty piece, which writes back as it was.
    EXPECT_EQ(Items(l), (std::vector<std::string>{"0:1", "1:0", "2:1", ""}));
    EXPECT_EQ(l.DelimitedText(), "0:1;1:0;2:1;");
    l.SetDelimitedText("1:0;7:1;x:1;3:yes;;4:1");
    EXPECT_EQ(Items(l), (std::vector<std::string>{"1:0", "7:1", "x:1", "3:yes", "", "4:1"}));
}

TEST(StringList, QuotedItemsHoldingTheDelimiter) {
    TStringList l;
    l.Add("a,b");
    l.Add("say \"hi\"");
    l.Add("");
    l.Add("plain");
    l.Add(" lead");
    std::string text = l.CommaText();
    // An item is quoted when it holds the delimiter, a quote or a blank, and inner quotes are
    // doubled. An empty item among others needs no quotes.
    EXPECT_EQ(text, "\"a,b\",\"say \"\"hi\"\"\",,plain,\" lead\"");
    TStringList back;
    back.SetCommaText(text);
    EXPECT_EQ(Items(back), Items(l));

    // Without strict mode blanks separate items too, and a closing quote ends its item, so "ab"cd
    // gives two. A quote left open takes the rest of the text. Empty text gives no items, while a
    // pair of quotes gives one empty item.
    struct Case {
        const char* text;
        char delimiter;
        bool strict;
        std::vector<std::string> items;
    } cases[] = {
        {"a b,c", ',', false, {"a", "b", "c"}},
        {"a b,c", ',', true, {"a b", "c"}},
        {"  a , b  ", ',', false, {"a", "b"}},
        {"\"x;y\";z", ';', true, {"x;y", "z"}},
        {"\"ab\"cd,e", ',', false, {"ab", "cd", "e"}},
        {"\"open", ',', false, {"open"}},
        {"\"\"", ',', false, {""}},
        {"", ',', false, {}},
        {"a,", ',', false, {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList s;
        s.Delimiter = c.delimiter;
        s.StrictDelimiter = c.strict;
        s.SetDelimitedText(c.text);
        EXPECT_EQ(Items(s), c.items);
    }
    TStringList one;
    one.Add("");
    // A lone empty item is written as a pair of quotes, since empty text would read back as a list
    // without items.
    EXPECT_EQ(one.DelimitedText(), "\"\"");
    TStringList strict;
    strict.StrictDelimiter = true;
    strict.Add("a b");
    strict.Add("c");
    EXPECT_EQ(strict.DelimitedText(), "a b,c");
}

TEST(StringList, SortedFindAndDuplicates) {
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"Örebro", "apa", "Bertil", "åsa", "APA"})
        l.Add(s);
    // "APA" equals "apa" when case is ignored, and by default a sorted list drops the duplicate
    // silently.
    EXPECT_EQ(Items(l), (std::vector<std::string>{"apa", "Bertil", "åsa", "Örebro"}));
    EXPECT_EQ(l.IndexOf("BERTIL"), 1);
    EXPECT_EQ(l.IndexOf("ÅSA"), 2);
    EXPECT_EQ(l.IndexOf("x"), -1);
    l.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(l.Add("apa"), Exception);
    l.Duplicates = TDuplicates::dupAccept;
    l.Add("Apa");
    EXPECT_EQ(l.Count(), 5);
    // The sort order decides where an item goes, so inserting at a chosen index is refused.
    EXPECT_THROW(l.Insert(0, "x"), Exception);
    l.SetCaseSensitive(true);
    // The list holds "apa" and "Apa", but neither matches exactly.
    EXPECT_EQ(l.IndexOf("APA"), -1);

    TStringList u;
    u.Add("b");
    u.Add("A");
    EXPECT_EQ(u.IndexOf("a"), 1);
    u.SetCaseSensitive(true);
    EXPECT_EQ(u.IndexOf("a"), -1);
    EXPECT_THROW(u.Delete(2), Exception);
    EXPECT_THROW(u[-1], Exception);
}

TEST(StringList, ObjectsNamesValuesAndText) {
    TStringList l;
    l.AddObject("Sender=Quenvo AB", 17);
    l.Add("Empty=");
    l.Add("Path=/a=b");
    // The any_cast must name the stored type exactly; 17 was stored as an int.
    EXPECT_EQ(std::any_cast<int>(l.Objects(0)), 17);
    EXPECT_FALSE(l.Objects(1).has_value());
    EXPECT_EQ(l.Values("sender"), "Quenvo AB");
    EXPECT_EQ(l.Values("path"), "/a=b");
    EXPECT_EQ(l.Names(2), "Path");
    EXPECT_EQ(l.Values("missing"), "");
    l.SetValue("Path", "/c");
    l.SetValue("New", "1");
    l.SetValue("Empty", "");
    // Setting a value replaces the line in place, a new name is added at the end, and an empty
    // value removes its line.
    EXPECT_EQ(l.Text(), "Sender=Quenvo AB\nPath=/c\nNew=1\n");
    l.SetText("a\r\nb\rc\n\nd\n");
    // CRLF, CR and LF each end a line. The empty line is kept, but the final line end adds no
    // extra item.
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "", "d"}));
    // Comparing b with a reverses the order, so the empty string comes last.
    l.CustomSort([](const TStringList& s, int a, int b) { return s[b].compare(s[a]); });
    EXPECT_EQ(Items(l), (std::vector<std::string>{"d", "c", "b", "a", ""}));
}

TEST(StringList, Files) {
    rtl_test::TempDir dir;
    TStringList l;
    l.Add("Första");
    l.Add("€");
    l.SaveToFile(dir.File("list.txt"));
    EXPECT_EQ(ReadFileBytes(dir.File("list.txt")), "Första\n€\n");
    TStringList back;
    back.LoadFromFile(dir.File("list.txt"));
    EXPECT_EQ(Items(back), Items(l));
    // Not valid UTF-8, so the bytes are read as Windows-1252: F6 is ö and 80 is €. The last line
    // needs no line end.
    WriteFileAtomic(dir.File("ansi.txt"), "F\xF6rsta\r\n\x80");
    back.LoadFromFile(dir.File("ansi.txt"));
    EXPECT_EQ(Items(back), Items(l));
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), Exception);
}

} // namespace
