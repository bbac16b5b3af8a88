// Rows, columns, filters, sorting, deletion and focus of the list view (no painting).
#include "graphics/controls/QvFMXListView.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace {

using Texts = std::vector<std::string>;

// A list with one text row per entry of ARows (each entry: the row's column texts).
std::unique_ptr<TQvFMXListView> MakeList(const std::vector<Texts>& ARows) {
    // Fills the list inside one BeginUpdate/EndUpdate pair. The rows have their places once
    // EndUpdate returns, so a test can read Top at once: of six rows of the default height 24, the
    // last stands at 5 * 24 = 120.
    auto list = std::make_unique<TQvFMXListView>();
    list->BeginUpdate();
    for (const Texts& texts : ARows)
        list->Add(texts, false);
    list->EndUpdate();
    return list;
}

// One flag per row in list order, hidden rows included, so flag i belongs to Rows()[i] whatever
// the filter did.
std::vector<bool> VisibleFlags(const TQvFMXCustomListView& AList) {
    std::vector<bool> flags;
    for (int i = 0; i < AList.Rows().Count(); ++i)
        flags.push_back(AList.Rows()[i]->Visible());
    return flags;
}

// Reads every row, hidden ones too, so the result shows the order of the whole list and not only
// of what a filter left visible.
Texts Column(const TQvFMXCustomListView& AList, int AColumn) {
    Texts texts;
    for (int i = 0; i < AList.Rows().Count(); ++i)
        texts.push_back(AList.Rows()[i]->GetText(AColumn));
    return texts;
}

// An unnamed column takes its caption from its position, counted from 1, even when an earlier
// column has a name of its own: the third one is "Column 3".
TEST(ListViewColumns, AddGivesDefaultsAndNumberedCaptions) {
    TQvFMXListView list;
    list.Columns().Add("Namn", 80);
    list.Columns().Add();
    TQvFMXListViewColumn* third = list.Columns().Add();
    EXPECT_EQ(third->Caption(), "Column 3");
    EXPECT_EQ(third->Width(), 150.0f);
    EXPECT_EQ(third->MaxWidth(), 250.0f);
    EXPECT_EQ(third->MinWidth(), 0.0f);
    EXPECT_TRUE(third->Visible());
    EXPECT_EQ(third->Alignment(), TQvFMXTextAlign::Leading);
    EXPECT_FALSE(third->AutoSize());
    EXPECT_EQ(third->SortState(), TQvFMXListViewColumnSort::Off);
    EXPECT_EQ(list.Columns().GetColumn(0)->Caption(), "Namn");
    EXPECT_EQ(list.Columns().GetColumn(0)->OrigWidth(), 80.0f);
    EXPECT_EQ(list.Columns().Last(), third);
    // With three columns the valid indexes are 0 to 2. Both the first index past the end and a
    // negative one throw instead of giving a null column.
    EXPECT_THROW(list.Columns().GetColumn(3), std::out_of_range);
    EXPECT_THROW(list.Columns().GetColumn(-1), std::out_of_range);
}

// The limits act on Width at once, while OrigWidth keeps the 150 the column was made with.
TEST(ListViewColumns, MinAndMaxClampTheWidth) {
    TQvFMXListView list;
    TQvFMXListViewColumn* column = list.Columns().Add();
    column->SetMaxWidth(100);
    EXPECT_EQ(column->Width(), 100.0f);
    // The minimum of 120 is now above the maximum of 100, and the minimum wins: the width goes to
    // 120.
    column->SetMinWidth(120);
    EXPECT_EQ(column->Width(), 120.0f);
    EXPECT_EQ(column->OrigWidth(), 150.0f);
}

TEST(ListViewRows, TextRowsAndVirtualRows) {
    TQvFMXListView list;
    TQvFMXRowItemString* row = list.Add({"a", "b"}, true);
    EXPECT_TRUE(row->Bold());
    EXPECT_EQ(row->GetText(0), "a");
    EXPECT_EQ(row->GetText(1), "b");
    EXPECT_EQ(row->GetText(2), ""); // beyond the sub-items
    EXPECT_EQ(row->AsString(), row);

    // The row carries only the address of this variable, and the text is made from it at each
    // GetText call. Column 2 gives 7 * 10 + 2 = 72.
    int data = 7;
    TQvFMXRowItemVirtual* virt = list.Add(static_cast<void*>(&data));
    EXPECT_EQ(virt->GetText(0), ""); // no OnGetText yet
    list.OnGetText = [](TQvFMXCustomListView*, void* AData, int AColumn, std::string& AText) {
        AText = std::to_string(*static_cast<int*>(AData) * 10 + AColumn);
    };
    EXPECT_EQ(virt->GetText(2), "72");
    // AsString tells the two kinds of row apart: a text row returns itself, a virtual row null.
    EXPECT_EQ(virt->AsString(), nullptr);
}

// The texts of further columns are packed until SubItems is asked for; both forms give the
// same texts (empty, with NUL bytes, and longer than one and two length bytes hold), and
// changes through SubItems show in GetText.
TEST(ListViewRows, SubItemsKeepEveryTextThroughPackingAndUnpacking) {
    // 127 and 128 lie on either side of what seven bits can hold, and 20000 is beyond the 16383 of
    // fourteen bits. The text with the NUL needs its explicit length 3, or the string would end
    // after "n".
    const Texts texts = {"first", "", std::string("n\0l", 3), std::string(127, 'a'),
                         std::string(128, 'b'), std::string(20000, 'c'), "Åsa"};
    TQvFMXListView list;
    TQvFMXRowItemString* row = list.Add(texts, false);
    // Run once before and once after SubItems is called, so both forms of storage pass the same
    // checks. An index past the last text, or below zero, must give an empty text in either form.
    auto expectTexts = [&](const char* AWhen) {
        for (int c = 0; c < int(texts.size()); ++c)
            EXPECT_EQ(row->GetText(c), texts[c]) << AWhen << " column " << c;
        EXPECT_EQ(row->GetText(int(texts.size())), "") << AWhen;
        EXPECT_EQ(row->GetText(-1), "") << AWhen;
    };
    expectTexts("packed");
    // std::as_const picks the const overload, so this part only reads. Column 0 is not among the
    // sub-items, which makes sub-item k the text of column k + 1: seven texts give six sub-items.
    const rtl::TStringList& sub = std::as_const(*row).SubItems();
    ASSERT_EQ(sub.Count(), int(texts.size()) - 1);
    for (int k = 0; k < sub.Count(); ++k)
        EXPECT_EQ(sub[k], texts[k + 1]) << k;
    expectTexts("unpacked");
    // Sub-item 0 is column 1. The value stored beside it on the next line must leave the text as
    // it is.
    row->SubItems().SetString(0, "second");
    row->SubItems().Objects(0) = 42;
    EXPECT_EQ(row->GetText(1), "second");
    // The filter has to see the changed text and not the one the row was added with. "SECOND"
    // finds "second" because case is ignored.
    EXPECT_EQ(list.Filter("SECOND", 1), 1);
    // Rows without further texts, and a row made by the caller.
    EXPECT_EQ(list.Add(Texts{"only"}, false)->SubItems().Count(), 0);
    EXPECT_EQ(list.Add("alone")->GetText(1), "");
    // A row can be filled before it belongs to a list. AddItem takes over its ownership and
    // returns the row, which is why the moved-from pointer is not used again.
    auto own = std::make_unique<TQvFMXRowItemString>(nullptr);
    own->SubItems().Add("sub");
    EXPECT_EQ(list.AddItem(std::move(own))->GetText(1), "sub");
}

// Rows whose texts come from OnGetText filter and sort like text rows.
TEST(ListViewRows, VirtualRowsFilterAndSort) {
    // The names mix upper and lower case with Swedish letters, so both the case folding of the
    // filter and the order of the sort are tested on texts the rows do not store.
    const Texts names = {"Örn", "anna", "Åke", "Bo", "ANDERS"};
    TQvFMXListView list;
    // The data pointer carries the index itself and is never dereferenced. The first row therefore
    // has a null data pointer and must still get its text, "Örn".
    list.OnGetText = [&](TQvFMXCustomListView*, void* AData, int AColumn, std::string& AText) {
        if (AColumn == 0) AText = names[reinterpret_cast<std::uintptr_t>(AData)];
    };
    list.BeginUpdate();
    for (std::uintptr_t i = 0; i < names.size(); ++i)
        list.Add(reinterpret_cast<void*>(i));
    list.EndUpdate();
    EXPECT_EQ(list.Filter("AN", 0), 2);
    // Sorted while only "anna" and "ANDERS" are visible. The three hidden rows take their places
    // too and land above, so FirstVisible has to pass over them to reach "anna".
    list.SortRows(0, false);
    EXPECT_EQ(Column(list, 0), (Texts{"Örn", "Åke", "Bo", "anna", "ANDERS"}));
    EXPECT_EQ(list.Rows().FirstVisible()->GetText(0), "anna");
    // With a single column the empty filter shows every row but returns 0, so the result is no
    // count of visible rows here.
    EXPECT_EQ(list.Filter("", 0), 0);
    list.SortRows(0, true);
    EXPECT_EQ(Column(list, 0), (Texts{"ANDERS", "anna", "Bo", "Åke", "Örn"}));
}

// The filters' case folding is QString's: every code point, mixed texts and malformed UTF-8
// fold as QString::fromUtf8(...).toCaseFolded() does.
TEST(ListViewFilter, CaseFoldingIsQStringsForEveryText) {
    // The expected value: decode, fold and encode again with Qt. Malformed bytes take the same
    // way, so the replacement characters Qt puts in for them are part of what is expected.
    auto viaQt = [](const std::string& AText) {
        return QString::fromUtf8(AText.data(), qsizetype(AText.size())).toCaseFolded().toUtf8()
            .toStdString();
    };
    // One string receives every result, so QvFMXFoldCase must replace what the previous call left
    // there and not append to it.
    std::string folded;
    int wrong = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of a UTF-16 pair and no characters of their own, so they have no
        // valid UTF-8 form to test.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = QString::fromUcs4(&c, 1).toStdString();
        QvFMXFoldCase(text, folded);
        // Each mismatch is counted, but only the first five are reported, so a broken table does
        // not print a million lines. The comparison comes first in the condition, and the counter
        // grows only when it fails.
        if (folded != viaQt(text) && ++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
    }
    EXPECT_EQ(wrong, 0);
    // The byte sequences cover a lead byte with nothing after it, one followed by a plain letter,
    // an overlong form, a sequence cut short, a byte that UTF-8 does not use and an encoded
    // surrogate. "\xC3" "A" is written as two literals because A would otherwise be read as
    // another hex digit.
    const std::string cases[] = {
        "ÅSA Östen",  "ÉÇÑ ΣΑΣ Жук", "aßẞİıK", "AB€Ö",   "Ǆ ǅ ǆ ΐ", "ȺȺſxȺ Ⱦſ", "\xC3",    "\xC3" "A",
        "\xC0\x80Å", "Å\xE2\x82", "Ö\xFFÖ", "\xED\xA0\x80Å", "µ", "𝐀Å", "",
    };
    for (const std::string& text : cases) {
        QvFMXFoldCase(text, folded);
        EXPECT_EQ(folded, viaQt(text)) << text;
    }
}

// Find is given a height within the rows and returns an index into all rows, hidden ones counted,
// or -1 when no visible row lies there.
TEST(ListViewRows, LayoutPlacesVisibleRowsAndFindsThem) {
    auto list = MakeList({{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    TQvFMXRows& rows = list->Rows();
    EXPECT_EQ(rows[5]->Top(), 120.0f);
    rows[1]->SetVisible(false);
    rows[2]->SetVisible(false);
    rows[3]->SetHeight(10);
    // Calc places the rows anew after the direct changes. Row 0 covers 0 to 24, row 3 with its
    // height of 10 covers 24 to 34, row 4 covers 34 to 58 and row 5 covers 58 to 82.
    rows.Calc();
    EXPECT_EQ(rows.VisibleCount(), 4);
    EXPECT_EQ(rows[3]->Top(), 24.0f);
    EXPECT_EQ(rows[4]->Top(), 34.0f);
    EXPECT_EQ(rows[1]->VHeight(), 0.0f);
    // A row owns its top edge but not its bottom edge: 23.9 is still row 0, while 24 is already
    // row 3. At 82, the end of the last row, nothing is found.
    struct Case {
        float y;
        int index;
    } cases[] = {{0, 0},     {23.9f, 0}, {24, 3},    {33, 3},  {34, 4},
                 {57.9f, 4}, {58, 5},    {81.9f, 5}, {82, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(rows.Find(c.y), c.index) << "y=" << c.y;

    // With every row hidden the lookups must report "none", as -1 or null, although the list still
    // holds six rows.
    for (int i = 0; i < rows.Count(); ++i)
        rows[i]->SetVisible(false);
    rows.Calc();
    EXPECT_EQ(rows.Find(0), -1);
    EXPECT_EQ(rows.FirstVisible(), nullptr);
    EXPECT_EQ(rows.LastVisibleIndex(), -1);
}

TEST(ListViewRows, AddAfterFilterGoesBelowTheLastVisibleRow) {
    auto list = MakeList({{"keep"}, {"keep"}, {"drop"}});
    list->Filter("keep", 0);
    TQvFMXRowItem* row = list->Add("new");
    // The two visible rows take 2 * 24 = 48, and the hidden "drop" adds nothing. The new row is
    // still index 3, since indexes count hidden rows.
    EXPECT_EQ(row->Top(), 48.0f);
    EXPECT_EQ(list->Rows().Find(50), 3);
}

TEST(ListViewRows, RowHeightAppliesToLaterRowsOnly) {
    TQvFMXListView list;
    TQvFMXRowItem* first = list.Add("a");
    // A negative height is refused and the default of 24 stays in force.
    list.SetRowHeight(-1);
    EXPECT_EQ(list.RowHeight(), 24.0f);
    list.SetRowHeight(30);
    TQvFMXRowItem* second = list.Add("b");
    // The first row keeps the height it was added with, so the second starts at 24 and not at 30.
    EXPECT_EQ(first->Height(), 24.0f);
    EXPECT_EQ(second->Height(), 30.0f);
    EXPECT_EQ(second->Top(), 24.0f);

    // Windows set the switches through their Qt properties.
    EXPECT_TRUE(list.setProperty("RowHeight", 28.0));
    // setProperty returns true only for a property declared in the class and a value that converts
    // to its type, so a renamed property would fail here and not go unnoticed.
    EXPECT_TRUE(list.setProperty("ShowColumns", true));
    EXPECT_EQ(list.RowHeight(), 28.0f);
    EXPECT_TRUE(list.ShowColumns());
}

TEST(ListViewFilter, OneColumn) {
    struct Case {
        const char* text;
        int column;
        int result;
        std::vector<bool> visible;
    } cases[] = {
        {"AB", 1, 2, {true, true, false, false}},
        {"", 1, 0, {true, true, true, true}}, // empty: every row, result 0
        {"Å", 0, 2, {false, false, true, true}},
        {"ÖRN", 0, 1, {false, false, false, true}},
        {"x", 5, 0, {false, false, false, false}}, // a column no row has
    };
    // "xaby" has "ab" inside it and matches, "a b" does not, as the letters must stand together.
    // The cases run one after another on this one list, so each filter must replace the last: "Å"
    // shows two rows that "AB" had hidden.
    auto list = MakeList({{"1", "xaby"}, {"2", "ab"}, {"åsa", "a b"}, {"Årnörn", ""}});
    for (const Case& c : cases) {
        EXPECT_EQ(list->Filter(c.text, c.column), c.result) << c.text;
        EXPECT_EQ(VisibleFlags(*list), c.visible) << c.text;
        // VisibleCount has to agree with the flags even where the result of Filter does not: the
        // empty text returns 0 with four rows visible.
        EXPECT_EQ(list->Rows().VisibleCount(),
                  std::count(c.visible.begin(), c.visible.end(), true));
    }
}

TEST(ListViewFilter, AnyOfSeveralColumns) {
    auto list = MakeList({{"Anna", "Umeå"}, {"Bo", "Malmö"}, {"Cia", "Lund"}});
    // A row stays when at least one of the columns has the text: "Umeå" matches in column 1
    // although "Anna" does not.
    EXPECT_EQ(list->Filter("MEÅ", std::vector<int>{0, 1}), 1);
    EXPECT_EQ(VisibleFlags(*list), (std::vector<bool>{true, false, false}));
    // "Anna" and "Lund" match, each in a different column. A row counts once, however many of its
    // columns match.
    EXPECT_EQ(list->Filter("n", std::vector<int>{0, 1}), 2);
    EXPECT_EQ(list->Filter("", std::vector<int>{0, 1}), 3); // empty: every row counts
    EXPECT_EQ(VisibleFlags(*list), (std::vector<bool>{true, true, true}));
}

// Text k belongs to column k of the second list, and a row must match all its pairs to stay. This
// differs from the overload above, where one text may match in any of the columns.
TEST(ListViewFilter, PairsCountVisibleRows) {
    auto list = MakeList({{"abc", "b"}, {"xa", "y"}, {"zz", "b"}});
    // Two rows have "a" in column 0, one of them "b" in column 1: one row stays visible.
    EXPECT_EQ(list->Filter(Texts{"a", "b"}, {0, 1}), 1);
    EXPECT_EQ(VisibleFlags(*list), (std::vector<bool>{true, false, false}));
    // Three texts with one column use only the first pair.
    EXPECT_EQ(list->Filter(Texts{"a", "zz", "q"}, {0}), 2);
    // Empty texts are skipped; all empty shows and counts every row.
    EXPECT_EQ(list->Filter(Texts{"", "b"}, {0, 1}), 2);
    // No pair is left to test, so no row is ruled out and all three count.
    EXPECT_EQ(list->Filter(Texts{"", ""}, {0, 1}), 3);
}

TEST(ListViewSort, SwedishOrderWithoutCase) {
    auto list = MakeList({{"Åsa"}, {"Ärla"}, {"Örn"}, {"anna"}, {"åke"}, {"Zack"}});
    // Columns are needed here only for their sort marks. The second one shows that sorting by one
    // column sets the others to Unsorted.
    list->Columns().Add();
    list->Columns().Add();
    list->SortRows(0, true);
    // Å, Ä and Ö come after Z, in that order. Case does not count, so "åke" goes before "Åsa"
    // because k comes before s.
    EXPECT_EQ(Column(*list, 0), (Texts{"anna", "Zack", "åke", "Åsa", "Ärla", "Örn"}));
    EXPECT_EQ(list->Columns()[0]->SortState(), TQvFMXListViewColumnSort::Ascending);
    EXPECT_EQ(list->Columns()[1]->SortState(), TQvFMXListViewColumnSort::Unsorted);
    list->SortRows(0, false);
    EXPECT_EQ(Column(*list, 0), (Texts{"Örn", "Ärla", "Åsa", "åke", "Zack", "anna"}));
    EXPECT_EQ(list->Columns()[0]->SortState(), TQvFMXListViewColumnSort::Descending);
    // The places belong to the positions after the sort, not to the rows that had them before: the
    // first row is at 0 and the sixth at 5 * 24.
    EXPECT_EQ(list->Rows()[0]->Top(), 0.0f);
    EXPECT_EQ(list->Rows()[5]->Top(), 120.0f);
}

// "A" and "a" compare as equal, so they must keep the order they were added in, which column 1
// ("2" before "3") makes visible.
TEST(ListViewSort, EqualTextsKeepOrderAndHiddenRowsAreSorted) {
    auto list = MakeList({{"b", "1"}, {"A", "2"}, {"a", "3"}, {"C", "4"}});
    list->Filter("b", 0);
    list->SortRows(0, true);
    EXPECT_EQ(Column(*list, 0), (Texts{"A", "a", "b", "C"}));
    EXPECT_EQ(VisibleFlags(*list), (std::vector<bool>{false, false, true, false}));
    // The two rows above the visible "b" are hidden and take no height, so the top of the list
    // belongs to index 2.
    EXPECT_EQ(list->Rows().Find(0), 2);
    list->SortRows(1, false);
    EXPECT_EQ(Column(*list, 1), (Texts{"4", "3", "2", "1"}));
}

// The visible rows top to bottom as the keyboard walks them (Home, then Down to the end).
Texts WalkVisible(TQvFMXCustomListView& AList, int AColumn) {
    Texts texts;
    // An empty result stands for a list where Home finds no row to focus, as when the filter
    // matches nothing.
    if (!AList.KeyDown(Qt::Key_Home, Qt::NoModifier) || !AList.Focused()) return texts;
    const TQvFMXRowItem* last = nullptr;
    // Down on the last visible row leaves the focus where it is, and that ends the loop. The walk
    // changes the focus of the list it is given, hence the non-const parameter.
    while (AList.Focused() != last) {
        last = AList.Focused();
        texts.push_back(last->GetText(AColumn));
        AList.KeyDown(Qt::Key_Down, Qt::NoModifier);
    }
    return texts;
}

// Sorting while a filter hides rows gives every row the place a sort of all rows gives it:
// the visible rows at once, the hidden ones when they are looked at, shown, added to or
// deleted from. Compared with the same sorts done before the filter.
TEST(ListViewSort, SortingWithAFilterGivesTheOrderOfSortingAllRows) {
    std::vector<Texts> rows;
    const char* const names[] = {"Åsa", "anna", "Ärla", "örn", "Anna", "Ek", "åsa", "Berg"};
    // Stepping by 7 and by 3 through eight names reaches all of them, and forty rows repeat each
    // name five times. So there are many equal texts, and the order between them is tested as
    // well. Row 1, for example, is "Berg", "Anna", "1", "1".
    for (int i = 0; i < 40; ++i)
        rows.push_back({names[(i * 7) % 8], names[(i * 3 + 1) % 8], std::to_string(i % 5),
                        std::to_string(i)}); // column 3 tells the rows apart
    struct TCase {
        const char* filter;
        std::vector<std::pair<int, bool>> sorts;
    };
    // Where several sorts follow each other, the later one keeps the earlier order among equal
    // texts. The hidden rows must therefore get all the sorts in sequence, not just the last.
    // "none" matches no name and leaves every row hidden.
    const TCase cases[] = {
        {"a", {{1, true}}},
        {"ÅS", {{1, false}}},
        {"n", {{1, true}, {2, false}}},
        {"r", {{2, true}, {1, true}, {0, false}}},
        {"none", {{0, true}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.filter);
        // The reference list is sorted with every row visible and filtered only afterwards. The
        // list under test gets the same steps with the filter first.
        auto expected = MakeList(rows);
        for (auto [column, ascending] : c.sorts)
            expected->SortRows(column, ascending);
        auto sorted = MakeList(rows);
        sorted->Filter(c.filter, 0);
        for (auto [column, ascending] : c.sorts)
            sorted->SortRows(column, ascending);
        expected->Filter(c.filter, 0);
        // The visible rows are compared before Column is called, because reading the hidden rows
        // is what brings them into place. In the other order the state with rows still waiting
        // would go untested.
        EXPECT_EQ(WalkVisible(*sorted, 3), WalkVisible(*expected, 3));
        EXPECT_EQ(Column(*sorted, 3), Column(*expected, 3));
        EXPECT_EQ(VisibleFlags(*sorted), VisibleFlags(*expected));
    }
    // After the sort: show the hidden rows, add a row, delete the first visible row.
    const std::function<void(TQvFMXCustomListView&, bool)> changes[] = {
        [](TQvFMXCustomListView& AList, bool) { AList.Filter("", 0); },
        [](TQvFMXCustomListView& AList, bool) {
            // "40" continues the numbers 0 to 39 in column 3, so the added row can be told from
            // the rest.
            AList.Add({"last", "", "", "40"});
        },
        [](TQvFMXCustomListView& AList, bool AFilterFirst) {
            // The reference list is not filtered yet at this point, while the other one already
            // is. Without the filter here, the two lists could delete different rows.
            if (AFilterFirst) AList.Filter("a", 0);
            // These lists are single-select, where focusing a row also selects it, and that is
            // what DeleteSelected acts on.
            AList.SetFocused(AList.Rows().FirstVisible());
            AList.DeleteSelected();
        },
    };
    for (const auto& change : changes) {
        auto expected = MakeList(rows);
        expected->SortRows(1, true);
        change(*expected, true);
        auto sorted = MakeList(rows);
        sorted->Filter("a", 0);
        sorted->SortRows(1, true);
        change(*sorted, false);
        // Only the order is compared. The flags may differ, since adding a row leaves one list
        // filtered and the other not.
        EXPECT_EQ(Column(*sorted, 3), Column(*expected, 3));
    }
}

// SortRows needs no column to exist: the rows have texts of their own, and only the sort mark is
// left out. The order and the places are read after EndUpdate.
TEST(ListViewSort, WorksWithoutColumnsAndInsideUpdates) {
    auto list = MakeList({{"b"}, {"a"}});
    list->BeginUpdate();
    list->SortRows(0, true);
    list->EndUpdate();
    EXPECT_EQ(Column(*list, 0), (Texts{"a", "b"}));
    EXPECT_EQ(list->Rows()[1]->Top(), 24.0f);
}

TEST(ListViewFocus, SelectionAndFocusStayConsistent) {
    auto list = MakeList({{"0"}, {"1"}, {"2"}, {"3"}});
    list->SetMultiSelect(true);
    int changes = 0;
    list->OnChanged = [&](TQvFMXCustomListView* ASender) {
        EXPECT_EQ(ASender, list.get());
        ++changes;
    };
    TQvFMXRows& rows = list->Rows();
    list->SetFocused(rows[1]);
    // Focusing the row that already has the focus is no change and gives no second report.
    list->SetFocused(rows[1]);
    EXPECT_EQ(changes, 1);
    // Setting the focus through the row has the same effect as through the list: the old row loses
    // it, the list knows the new one, and OnChanged runs once.
    rows[2]->SetFocused(true);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(rows[1]->Focused());
    EXPECT_EQ(list->Focused(), rows[2]);

    rows[0]->SetSelected(true);
    rows[3]->SetSelected(true);
    // Selecting a row twice must not enter it twice in Selected, or the comparison with two rows
    // below would fail.
    rows[3]->SetSelected(true);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{rows[0], rows[3]}));
    rows[0]->SetSelected(false);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{rows[3]}));
    list->ClearSelected();
    EXPECT_TRUE(list->Selected().empty());
    EXPECT_FALSE(rows[3]->Selected());

    // In a single-select list the selection follows the focus: the highlighted row is the
    // one the row actions act on.
    list->SetMultiSelect(false);
    rows[0]->SetSelected(true);
    list->SetFocused(rows[1]);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{rows[1]}));
    // Taking the focus away in a single-select list leaves nothing selected either.
    list->SetFocused(nullptr);
    EXPECT_TRUE(list->Selected().empty());
}

TEST(ListViewFocus, DeleteSelectedClearsFocusAndRemovesSelectedRows) {
    auto list = MakeList({{"0"}, {"1"}, {"2"}, {"3"}});
    int changes = 0;
    list->OnChanged = [&](TQvFMXCustomListView*) { ++changes; };
    list->SetMultiSelect(true);
    list->SetFocused(list->Rows()[0]); // focused, not selected
    list->Rows()[1]->SetSelected(true);
    list->Rows()[3]->SetSelected(true);
    list->DeleteSelected();
    // One report comes from SetFocused and one from DeleteSelected, which drops the focus even
    // though the focused row is not among the deleted ones.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list->Focused(), nullptr);
    EXPECT_FALSE(list->Rows()[0]->Focused());
    EXPECT_EQ(Column(*list, 0), (Texts{"0", "2"}));
    EXPECT_TRUE(list->Selected().empty());
    // "2" has moved up from index 2 to index 1, and its place follows: 24 instead of 48.
    EXPECT_EQ(list->Rows()[1]->Top(), 24.0f);
}

TEST(ListViewFocus, ClearEmptiesEverythingAndReportsTheFocus) {
    auto list = MakeList({{"0"}, {"1"}});
    int changes = 0;
    list->OnChanged = [&](TQvFMXCustomListView* ASender) {
        EXPECT_EQ(ASender->Focused(), nullptr);
        ++changes;
    };
    list->Clear(); // no focus: no report
    EXPECT_EQ(changes, 0);
    list->Add("x");
    list->Rows()[0]->SetSelected(true);
    // The handler is taken off while the focus is set, so the count afterwards holds only the
    // report that Clear makes.
    list->OnChanged = nullptr;
    list->SetFocused(list->Rows()[0]);
    list->OnChanged = [&](TQvFMXCustomListView*) { ++changes; };
    // The list has a row that is both focused and selected, so Clear must let go of both
    // references along with the row.
    list->Clear();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->Rows().Count(), 0);
    EXPECT_TRUE(list->Selected().empty());
    EXPECT_EQ(list->Rows().LastVisible(), nullptr);
}

} // namespace
