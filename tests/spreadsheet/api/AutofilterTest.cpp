// The worksheet's autofilter through the component: the area with its hidden filter-database
// name, the column tests, and the rows ApplyAutofilter hides (judged after a save by openpyxl's
// row dimensions).
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSAutofilter5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/Xc12DataWorkbook5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// Builds small workbooks, sets autofilters on them and checks which rows end up hidden, how the
// area and its defined name change, and how one column judges values. One table of cases serves
// two tests: the first reads the hidden rows from the cell store, the second saves the book and
// lets openpyxl read them. Both fill the sheet, call Add for the area A1:C11, then let the case
// set its columns, and apply last; Add must precede the columns because it drops those already
// there.
TXLSAutofilter& Filter(TTabulon5& ABook, int32_t ASheet = 0) {
    return dynamic_cast<TXLSAutofilter&>(ABook.Items(ASheet)->Autofilter());
}

// Finds the name of sheet 0 and appends " hidden" when its flag is set, so one string comparison
// covers both content and visibility; "none" stands for a missing name.
std::string NameText(TTabulon5& ABook) {
    TXc12DefinedName* n =
        ABook.Manager()->Workbook().DefinedNames().FindBuiltIn(bnFilterDatabase, 0);
    return n ? n->OrigContent() + (n->Hidden ? " hidden" : "") : "none";
}

// Rows 1..10 under a header in row 0: region, value, name, flag (blank cells where "").
struct TRow {
    const char* Region;
    double Value;
    const char* Name;
};
// The values make the cases tell apart near misses: 20 sits on the edge of "<20", "Äpple" must not
// match "a*", and "ab*" holds a real asterisk. The ten values add up to 142, so the average is
// 14.2. Index i is sheet row i + 1.
const std::array<TRow, 10> kRows = {{{"North", 5, "apple"},
                                     {"South", 12, "Avocado"},
                                     {"north", 15, "banana"},
                                     {"", 19, "a"},
                                     {"East", 20, "cherry"},
                                     {"NORTH", 25, "bad"},
                                     {"West", -3, "ab*"},
                                     {"", 11, "xa"},
                                     {"South", 30, ""},
                                     {"Öst", 8, "Äpple"}}};

// An empty text writes no cell at all, so rows 4 and 8 have a truly blank region and row 9 a blank
// name. The value column has no gaps, which gives the top and percent cases ten numbers to rank.
void Fill(TTabulon5& ABook) {
    ABook.Clear(1);
    TXLSWorksheet& s = *ABook.Items(0);
    s.SetAsString(0, 0, "Region");
    s.SetAsString(1, 0, "Value");
    s.SetAsString(2, 0, "Name");
    for (int32_t i = 0; i < static_cast<int32_t>(kRows.size()); ++i) {
        if (*kRows[i].Region) s.SetAsString(0, i + 1, kRows[i].Region);
        s.SetAsFloat(1, i + 1, kRows[i].Value);
        if (*kRows[i].Name) s.SetAsString(2, i + 1, kRows[i].Name);
    }
}

// A row without a header record counts as visible. The range takes in the header row 0 and row 11,
// just below the area, so hiding too much is noticed as well.
std::set<int32_t> HiddenRows(TTabulon5& ABook) {
    std::set<int32_t> hidden;
    TXLSCellMMU& cells = ABook.Manager()->Worksheets()[0].Cells();
    for (int32_t r = 0; r <= 11; ++r) {
        TXLSMMURowHeader h;
        if (cells.GetRowHeader(r, h) && (h.Options & (1u << xroHidden))) hidden.insert(r);
    }
    return hidden;
}

// Set is a plain function pointer, so the lambdas cannot capture anything. The order of the cases
// matters: the openpyxl test takes the first nine.
struct TCase {
    const char* What;
    void (*Set)(TXLSAutofilter&);
    std::set<int32_t> Hidden; // sheet rows, zero-based
};

const TCase kCases[] = {
    {"values North (letters folded)",
     [](TXLSAutofilter& f) { f.AddColumn(0)->Filters.Filter.Add("North"); },
     {2, 4, 5, 7, 8, 9, 10}},
    {"custom >10 and <20",
     [](TXLSAutofilter& f) {
         auto* c = f.AddColumn(1);
         c->Add(10.0, 20.0, x12foGreaterThan, x12foLessThan);
         // Without And_ the two conditions are joined by or, as the next case shows. With it 12,
         // 15, 19 and 11 pass, which leaves rows 2, 3, 4 and 8 visible.
         c->CustomFilters.And_ = true;
     },
     {1, 5, 6, 7, 9, 10}},
    {"custom >10 or <0",
     [](TXLSAutofilter& f) { f.AddColumn(1)->Add(10.0, 0.0, x12foGreaterThan, x12foLessThan); },
     {1, 10}},
    {"text a* (wildcard, folded)",
     [](TXLSAutofilter& f) { f.AddColumn(2)->Add("a*", x12foEqual); },
     {3, 5, 6, 8, 9, 10}},
    {"text ~* escapes the asterisk",
     [](TXLSAutofilter& f) { f.AddColumn(2)->Add("ab~*", x12foEqual); },
     {1, 2, 3, 4, 5, 6, 8, 9, 10}},
    {"top 3",
     [](TXLSAutofilter& f) {
         auto* c = f.AddColumn(1);
         c->Top10.Assigned = true;
         // The three largest values are 30, 25 and 20, in rows 9, 6 and 5.
         c->Top10.Val = 3;
     },
     {1, 2, 3, 4, 7, 8, 10}},
    {"bottom 20 %",
     [](TXLSAutofilter& f) {
         auto* c = f.AddColumn(1);
         c->Top10.Assigned = true;
         c->Top10.Top = false;
         c->Top10.Percent = true;
         // 20 % of ten values is two: -3 in row 7 and 5 in row 1 stay visible.
         c->Top10.Val = 20;
     },
     {2, 3, 4, 5, 6, 8, 9, 10}},
    {"above average",
     [](TXLSAutofilter& f) { f.AddColumn(1)->DynamicFilter.Type_ = x12dftAboveAverage; },
     {1, 2, 7, 8, 10}},
    {"blanks only",
     [](TXLSAutofilter& f) { f.AddColumn(0)->Filters.Blank = true; },
     {1, 2, 3, 5, 6, 7, 9, 10}},
    {"not equal to empty (non-blanks)",
     [](TXLSAutofilter& f) {
         auto* c = f.AddColumn(0);
         c->Add("", x12foNotEqual);
         c->CustomFilters.Assigned = true;
     },
     {4, 8}},
    {"every filtered column must pass",
     [](TXLSAutofilter& f) {
         // Rows 2 and 9 are both "South", but row 9 holds 30 and fails the second column, so only
         // row 2 stays.
         f.AddColumn(0)->Filters.Filter.Add("South");
         f.AddColumn(1)->Add(20.0, x12foLessThan);
     },
     {1, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"a column without conditions passes everything",
     [](TXLSAutofilter& f) { f.AddColumn(0); },
     {}},
    {"an icon filter leaves the rows as they were",
     [](TXLSAutofilter& f) { f.AddColumn(0)->IconFilter.IconId = 1; },
     {6}},
};

} // namespace

// Each case hides the rows its filter rejects; the header row stays; a filter this library
// does not evaluate leaves the rows as they were (row 6 hidden beforehand).
TEST(Autofilter, ApplyHidesRejectedRows) {
    for (const TCase& c : kCases) {
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        Fill(book);
        TXLSCellMMU& cells = book.Manager()->Worksheets()[0].Cells();
        TXLSMMURowHeader h;
        // Row 6 is hidden before the filter runs. Cases that accept it, such as "North", thus
        // prove that applying also shows rows again, while the icon case proves that it leaves
        // them alone. Reading the header first keeps its other option bits.
        cells.GetRowHeader(6, h);
        h.Options = static_cast<std::uint8_t>(h.Options | (1u << xroHidden));
        cells.SetRowHeader(6, h);
        TXLSAutofilter& f = Filter(book);
        f.Add(0, 0, 2, 10);
        c.Set(f);
        book.Items(0)->ApplyAutofilter();
        EXPECT_EQ(HiddenRows(book), c.Hidden) << c.What;
        // Checked apart from the table, so a case that listed row 0 by mistake would still fail.
        EXPECT_EQ(HiddenRows(book).count(0), 0u) << c.What;
    }
}

// Add defines the hidden filter-database name (apostrophes doubled); a second Add replaces it
// and the columns; Clear removes it.
TEST(Autofilter, FilterDatabaseName) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    book.Items(0)->Xc12Sheet()->Name = "Bob's Data";
    TXLSAutofilter& f = Filter(book);
    EXPECT_FALSE(f.Assigned());
    f.Add(1, 1, 4, 8);
    f.AddColumn(0);
    f.Add(1, 1, 4, 19);
    EXPECT_TRUE(f.Assigned());
    EXPECT_TRUE(f.IsFiltered());
    // The column added under the first area is gone after the second Add.
    EXPECT_EQ(f.FilterColumns().Count(), 0);
    EXPECT_EQ(NameText(book), "'Bob''s Data'!$B$2:$E$20 hidden");
    f.Clear();
    EXPECT_FALSE(f.Assigned());
    EXPECT_FALSE(f.IsFiltered());
}

// Numbers given to a column are kept in the invariant form whatever the locale, and compared
// so; Booleans and texts pass by the value list.
TEST(Autofilter, ColumnTests) {
    // The Swedish locale writes a decimal comma, so a conversion that followed it would give
    // "1,5". The locale belongs to the whole process and is set back at once, before the
    // comparisons.
    std::setlocale(LC_NUMERIC, "sv_SE.UTF-8");
    TXLSAutofilterColumn c;
    c.Add(1.5, x12foGreaterThan);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(c.CustomFilters.Filter1.Val, "1.5");
    EXPECT_TRUE(c.Apply(1.75));
    EXPECT_FALSE(c.Apply(1.5));
    c.Add("B", x12foLessThanOrEqual);
    // Texts compare with letters folded: "b" equals "B" and passes, "C" lies after it.
    EXPECT_TRUE(c.Apply(std::string_view("a")));
    EXPECT_TRUE(c.Apply(std::string_view("b")));
    EXPECT_FALSE(c.Apply(std::string_view("C")));

    TXLSAutofilterColumn v;
    v.Filters.Filter.Add("1");
    v.Filters.Filter.Add("2.5");
    EXPECT_TRUE(v.Apply(2.5));
    EXPECT_FALSE(v.Apply(2.0));
    // A value list rejects blanks unless its Blank flag is set.
    EXPECT_FALSE(v.ApplyBlank());
    TXLSAutofilterColumn b;
    b.Filters.Filter.Add("TRUE");
    EXPECT_TRUE(b.Apply(true));
    EXPECT_FALSE(b.Apply(false));
    TXLSAutofilterColumn t;
    t.Filters.Filter.Add("ÖSTER");
    // Folding reaches beyond ASCII: Ö and ö are two-byte sequences in UTF-8.
    EXPECT_TRUE(t.Apply(std::string_view("öster")));
    TXLSAutofilterColumn none;
    EXPECT_TRUE(none.Apply(3.0));
    EXPECT_TRUE(none.Apply(std::string_view("x")));
    EXPECT_TRUE(none.ApplyBlank());
}

// The area follows rows and columns inserted before or inside it and shrinks with deleted
// ones; the filter columns keep their sheet columns; deleting the whole area clears it.
TEST(Autofilter, MoveFollowsInsertedAndDeletedCells) {
    TTabulon5 book(rtl::TFormatSettings::Invariant());
    book.Clear(1);
    TXLSAutofilter& f = Filter(book);
    f.Add(2, 2, 5, 10);                             // C3:F11
    f.AddColumn(2);                                 // column E
    // Move takes the block of cells that shifts, then the column and row offsets. The block ends
    // three rows short of the sheet's last row so that it still fits after the shift. Rows 2 to
    // 10, zero-based, become 5 to 13.
    f.Move(0, 1, XLS_MAXCOL, XLS_MAXROW - 3, 0, 3); // three rows inserted at row 2
    EXPECT_EQ(CellAreaToAreaStr(f.Ref), "C6:F14");
    f.Move(3, 0, XLS_MAXCOL - 1, XLS_MAXROW, 1, 0); // a column inserted at D
    EXPECT_EQ(CellAreaToAreaStr(f.Ref), "C6:G14");
    // ColId counts from the area's first column, C: 2 meant E. The insertion leaves C in place and
    // pushes E to F, so the offset must grow to 3.
    EXPECT_EQ(f.Column(0)->ColId, 3);            // column E moved to F
    // A deletion is a move upwards: the cells from zero-based row 9 go up four and take the place
    // of rows 5 to 8, which are sheet rows 6 to 9.
    f.Move(0, 9, XLS_MAXCOL, XLS_MAXROW, 0, -4); // rows 6..9 deleted
    EXPECT_EQ(CellAreaToAreaStr(f.Ref), "C6:G10");
    EXPECT_EQ(NameText(book), "'Sheet1'!$C$6:$G$10 hidden");
    f.Move(0, 10, XLS_MAXCOL, XLS_MAXROW, 0, -6); // rows 5..10 deleted: the area goes
    EXPECT_FALSE(f.IsFiltered());
}

// The written file's hidden rows equal the table's, as openpyxl reads them; the header row
// is never hidden.
TEST(Autofilter, WrittenHiddenRowsJudgedByOpenpyxl) {
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("zv_filter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string expected;
    int n = 0;
    for (const TCase& c : kCases) {
        if (++n > 9) break; // the evaluated kinds
        TTabulon5 book(rtl::TFormatSettings::Invariant());
        Fill(book);
        TXLSAutofilter& f = Filter(book);
        f.Add(0, 0, 2, 10);
        c.Set(f);
        book.Items(0)->ApplyAutofilter();
        std::string file = (dir / ("case" + std::to_string(n) + ".xlsx")).string();
        book.SaveToFile(file);
        expected += file + ":";
        // openpyxl counts rows from 1. The set iterates in ascending order, as the script's sorted
        // list does, so the two lines can match as text: case 1 ends in ": 3 5 6 8 9 10 11".
        for (int32_t r : c.Hidden)
            expected += " " + std::to_string(r + 1);
        expected += "\n";
    }
    std::string script = "import openpyxl,sys\n"
                         "for line in open(sys.argv[1]):\n"
                         "    path=line.split(':')[0]\n"
                         "    ws=openpyxl.load_workbook(path).active\n"
                         "    rows=sorted(r for r,d in ws.row_dimensions.items() if d.hidden)\n"
                         "    assert ws.auto_filter.ref=='A1:C11', ws.auto_filter.ref\n"
                         "    print(path+':'+''.join(' %d'%r for r in rows))\n";
    {
        std::FILE* out = std::fopen((dir / "expected.txt").c_str(), "w");
        std::fputs(expected.c_str(), out);
        std::fclose(out);
        out = std::fopen((dir / "judge.py").c_str(), "w");
        std::fputs(script.c_str(), out);
        std::fclose(out);
    }
    // Standard error is merged into the output, so a failed assert or import in the script shows
    // up in the compared text.
    std::string cmd = "/usr/bin/python3 '" + (dir / "judge.py").string() + "' '" +
                      (dir / "expected.txt").string() + "' 2>&1";
    std::string got;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            got += buf;
        ::pclose(p);
    }
    fs::remove_all(dir);
    // A missing openpyxl skips the test on a developer's machine but fails it where CI is set.
    if (got.find("No module named 'openpyxl'") != std::string::npos && !std::getenv("CI"))
        GTEST_SKIP() << "openpyxl is missing";
    EXPECT_EQ(got, expected);
}
