// External links: the conversion table of cached values, the look-ups of books (numbers, file
// names, paths of either separator), sheets and cells.
#include "spreadsheet/model/Xc12DataXLinks5.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Exception.h"

using namespace xls;

namespace {

rtl::TFormatSettings Comma() {
    rtl::TFormatSettings fs;
    fs.DecimalSeparator = ',';
    return fs;
}

} // namespace

TEST(XLinksValue, ConversionTable) {
    const rtl::TFormatSettings& inv = rtl::TFormatSettings::Invariant();
    TXc12XCellValue v;
    EXPECT_EQ(v.Type_(), x12ctFloat);
    EXPECT_EQ(v.GetAsFloat(inv), 0);
    EXPECT_EQ(v.GetAsString(inv), "0");
    EXPECT_FALSE(v.GetAsNil());

    struct TCase {
        const char* what;
        std::function<void(TXc12XCellValue&)> set;
        bool asBoolean;
        TXc12CellError asError;
        double asFloat;
        const char* asString;
        bool asNil;
    } cases[] = {
        {"true", [](auto& x) { x.SetAsBoolean(true); }, true, errUnknown, 1, "TRUE", false},
        {"false", [](auto& x) { x.SetAsBoolean(false); }, false, errUnknown, 0, "FALSE", false},
        {"#N/A", [](auto& x) { x.SetAsError(errNA); }, false, errNA, 0, "#N/A", false},
        {"2.5", [](auto& x) { x.SetAsFloat(2.5); }, true, errUnknown, 2.5, "2.5", false},
        {"0", [](auto& x) { x.SetAsFloat(0); }, false, errUnknown, 0, "0", false},
        {"'true'", [](auto& x) { x.SetAsString("true"); }, true, errUnknown, 0, "true", false},
        {"'yes'", [](auto& x) { x.SetAsString("yes"); }, false, errUnknown, 0, "yes", false},
        {"'12.5'", [](auto& x) { x.SetAsString("12.5"); }, false, errUnknown, 12.5, "12.5", false},
        {"nil", [](auto& x) { x.SetAsNil(true); }, false, errUnknown, 0, "", true},
        {"cleared", [](auto& x) { x.SetAsString("a"), x.SetAsNil(false); }, false, errUnknown, 0,
         "0", false},
    };
    for (const TCase& c : cases) {
        TXc12XCellValue x;
        c.set(x);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(x.GetAsBoolean(), c.asBoolean);
        EXPECT_EQ(x.GetAsError(), c.asError);
        EXPECT_EQ(x.GetAsFloat(inv), c.asFloat);
        EXPECT_EQ(x.GetAsString(inv), c.asString);
        EXPECT_EQ(x.GetAsNil(), c.asNil);
    }
    // Texts and numbers follow the settings given.
    TXc12XCellValue n;
    n.SetAsFloat(1.5);
    EXPECT_EQ(n.GetAsString(Comma()), "1,5");
    n.SetAsString("1,5");
    EXPECT_EQ(n.GetAsFloat(Comma()), 1.5);
    EXPECT_EQ(n.GetAsFloat(inv), 0);
}

TEST(XLinks, FindBookByNumberOrFileName) {
    TXc12DataXLinks links;
    links.AddExternalBook("book.xlsx", {"Sheet1"});
    links.AddExternalBook("C:\\data\\Åsa.xlsx", {"Data", "Övrigt"});
    links.AddExternalBook("/home/u/other.xlsx", {});
    struct {
        const char* name;
        int32_t book;
    } cases[] = {{"1", 0},          {"2", 1},
                 {"3", 2},          {"4", -1},
                 {"0", -1},         {"-1", -1},
                 {"BOOK.XLSX", 0},  {"book.xlsx", 0},
                 {"åsa.xlsx", 1},   {"ÅSA.XLSX", 1},
                 {"other.xlsx", 2}, {"data", -1},
                 {"Åsa", -1},       {"C:\\data\\Åsa.xlsx", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(links.FindBook(c.name), c.book) << c.name;
    EXPECT_EQ(links.GetItems(1)->ExternalBook.FindSheetName("övrigt"), 1);
    EXPECT_EQ(links.GetItems(1)->ExternalBook.FindSheetName("DATA"), 0);
    EXPECT_EQ(links.GetItems(1)->ExternalBook.FindSheetName("Data2"), -1);
    EXPECT_THROW(links.GetItems(3), rtl::Exception);
}

TEST(XLinks, CachedCellsAndValues) {
    TXc12DataXLinks links;
    TXc12ExternalLink* link = links.AddExternalBook("b.xlsx", {"A", "B"});
    TXc12XSheetData* sheet = link->ExternalBook.SheetDataSet.Add();
    sheet->SheetId = 1;
    TXc12XRow* row = sheet->Add();
    row->Row = 4;
    TXc12XCell* first = row->Add();
    first->SetCellRef("C5");
    first->SetAsString("first");
    TXc12XCell* twice = row->Add();
    twice->SetCellRef("C5");
    twice->SetAsFloat(2);
    TXc12XRow* again = sheet->Add(); // the same row number once more
    again->Row = 4;
    TXc12XCell* d5 = again->Add();
    d5->SetCellRef("D5");
    d5->SetAsError(errRef);
    EXPECT_EQ(first->GetCellRef(), "C5");
    EXPECT_EQ(first->Col, 2);
    first->SetCellRef("not a ref");
    EXPECT_EQ(first->GetCellRef(), "C5");

    TXc12XCellData value;
    ASSERT_TRUE(links.GetValue(0, 0, 2, 4, value));
    EXPECT_EQ(value.Type_, x12ctString);
    first->SetAsString("changed"); // the copy is the caller's own
    EXPECT_EQ(value.valString, "first");
    ASSERT_TRUE(links.GetValue(0, 0, 3, 4, value));
    EXPECT_EQ(value.valError, errRef);
    EXPECT_FALSE(links.GetValue(0, 0, 4, 4, value));
    EXPECT_FALSE(links.GetValue(0, 1, 2, 4, value)); // a sheet position beyond the data
    EXPECT_FALSE(links.GetValue(1, 0, 2, 4, value));
    EXPECT_FALSE(links.GetValue(-1, 0, 2, 4, value));
    EXPECT_EQ(link->ExternalBook.SheetDataSet.FindSheet(1), sheet);
    EXPECT_EQ(link->ExternalBook.SheetDataSet.FindSheet(0), nullptr);
}
