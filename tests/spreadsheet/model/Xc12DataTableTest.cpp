// Tables: defaults, look-ups of tables and columns.
#include "spreadsheet/model/Xc12DataTable5.h"

#include "TestClassFactory.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace xls;
using xls::test::TTestClassFactory;

namespace {

// Adds a table that the list owns. The display name differs from the name so that a test can tell
// which one a look-up compares, and the ids are given explicitly because they need not follow the
// column order.
TXc12Table* AddTable(TXc12Tables& list, const char* name, TXLSCellArea ref,
                     std::initializer_list<std::pair<int, const char*>> cols) {
    TXc12Table* t = list.Add();
    t->Name = name;
    t->DisplayName = std::string(name) + "_Shown";
    t->Ref = ref;
    for (auto [id, colName] : cols) {
        TXc12TableColumn* c = t->TableColumns().Add();
        c->Id = id;
        c->Name = colName;
    }
    return t;
}

} // namespace

TEST(Tables, NewTableDefaultsAndClear) {
    // The list keeps a pointer to the factory, so the factory is declared first and destroyed
    // last.
    TTestClassFactory f;
    TXc12Tables list(&f);
    TXc12Table* t = list.Add();
    EXPECT_EQ(1, t->HeaderRowCount);
    EXPECT_EQ(0, t->TotalsRowCount);
    EXPECT_TRUE(t->TotalsRowShown);
    EXPECT_EQ(x12ttWorksheet, t->TableType);
    EXPECT_EQ((TXLSCellArea{0, 0, 0, 0}), t->Ref);
    EXPECT_EQ(x12smNone, t->SortState().SortMethod);

    t->Name = "Orders";
    t->Ref = SetCellArea(1, 1, 3, 5);
    t->TotalsRowCount = 1;
    t->TableColumns().Add()->TotalsRowFunction = x12trfSum;
    t->TableStyleInfo().Name = "TableStyleMedium2";
    t->AutoFilter().Ref = t->Ref;
    t->QueryTable().LoadFromString("<queryTable name=\"q\"/>");
    // Clear keeps what identifies the table, its name and area, and puts the rest back to the
    // defaults, including its columns, style, filter and query table.
    t->Clear();
    EXPECT_EQ("Orders", t->Name);
    EXPECT_EQ(SetCellArea(1, 1, 3, 5), t->Ref);
    EXPECT_EQ(0, t->TotalsRowCount);
    EXPECT_EQ(0, t->TableColumns().Count());
    EXPECT_EQ("", t->TableStyleInfo().Name);
    EXPECT_FALSE(t->AutoFilter().Active());
    EXPECT_TRUE(t->QueryTable().Empty());

    TXc12TableColumn c;
    c.Name = "x";
    c.CalculatedColumnFormula.Content = "[@Qty]*2";
    c.XmlColumnPr.XmlDataType = x12xdtDouble;
    c.Clear();
    EXPECT_EQ("", c.CalculatedColumnFormula.Content);
    EXPECT_EQ(x12xdtString, c.XmlColumnPr.XmlDataType);
    EXPECT_EQ(44, x12xdtAnyType) << "45 XML Schema types";
}

TEST(Tables, FindByNameAndCell) {
    TTestClassFactory f;
    TXc12Tables list(&f);
    AddTable(list, "Table1", SetCellArea(1, 1, 4, 9), {}); // B2:E10
    // Arguments run first column, first row, last column, last row, counted from zero, so this
    // table covers G2:H4.
    AddTable(list, "Lön", SetCellArea(6, 1, 7, 3), {});
    EXPECT_EQ(0, list.Find("TABLE1"));
    EXPECT_EQ(1, list.Find("LÖN"));
    EXPECT_EQ(-1, list.Find("Table1_Shown")) << "the display name is not compared";
    struct Case {
        int32_t Col, Row;
        int32_t Table;
    };
    // Both corners belong to the area: (4,9) is still in the first table and (5,9) is one column
    // outside. A cell in no table gives -1.
    const Case cases[] = {{1, 1, 0}, {4, 9, 0}, {0, 1, -1}, {5, 9, -1}, {7, 3, 1}, {7, 4, -1}};
    for (const Case& k : cases)
        EXPECT_EQ(k.Table, list.Find(k.Col, k.Row)) << k.Col << "," << k.Row;
}

TEST(Tables, ColumnLookUpTakesStructuredReferenceEscapes) {
    TTestClassFactory f;
    TXc12Tables list(&f);
    TXc12Table* t = AddTable(list, "T", SetCellArea(0, 0, 3, 5),
                             {{1, "Item"}, {2, "Price [SEK]"}, {3, "O'Neil"}, {4, "Mått"}});
    EXPECT_EQ(0, t->FindCol("item"));
    // In a structured reference an apostrophe escapes the character after it, so '[ and '] stand
    // for plain brackets and '' for one apostrophe. The text is unescaped before it is compared.
    EXPECT_EQ(1, t->FindCol("Price '[SEK']"));
    EXPECT_EQ(2, t->FindCol("O''Neil"));
    EXPECT_EQ(3, t->FindCol("MÅTT"));
    EXPECT_EQ(-1, t->FindCol("Price [SEK"));
    // Unescaping also turns the text to upper case, which is what lets the look-ups ignore case.
    EXPECT_EQ("A'B#", UnescapeTableColName("a''b'#"));
}

// Two tables share a column name and their ids are not 1..n: each table answers for itself.
TEST(Tables, ColumnLookUpStaysInItsTable) {
    TTestClassFactory f;
    TXc12Tables list(&f);
    AddTable(list, "T1", SetCellArea(1, 1, 3, 5), {{1, "Item"}, {2, "Qty"}, {3, "Amount"}});
    // The ids of T2 run 3, 1, 2, so a result that mixed up id and position would show.
    TXc12Table* t2 =
        AddTable(list, "T2", SetCellArea(5, 1, 7, 5), {{3, "Amount"}, {1, "Item"}, {2, "Price"}});
    EXPECT_EQ(2, list.FindCol("Amount")) << "sheet-wide: the first table having the name";
    EXPECT_EQ(0, t2->FindCol("Amount"));
    // FindCol gives the position within the table, not the id. Added to the first column it yields
    // the sheet column: 5 + 0 is F, where id 3 would lead elsewhere.
    EXPECT_EQ(5, t2->Ref.Col1 + t2->FindCol("Amount")) << "sheet column F";
    EXPECT_EQ(-1, t2->FindCol("Qty"));
    EXPECT_EQ(1, list.FindCol("Qty"));
}

// Structured references over two tables of one sheet, judged by LibreOffice: openpyxl wrote
// the workbook and read the table definitions back, LibreOffice computed each SUM(Table[Col])
// (data/make_structref_table.py). Our tables are filled from those definitions; the column a
// reference names is found in its own table and summed over the data rows.
TEST(Tables, StructuredReferencesAgreeWithLibreOffice) {
    std::ifstream in(SsModelDataDir() + "structref_libreoffice.txt");
    ASSERT_TRUE(in) << "missing structref_libreoffice.txt";
    TTestClassFactory f;
    TXc12Tables tables(&f);
    std::map<std::pair<int32_t, int32_t>, double> cells; // (col, row) -> value
    struct Sum {
        std::string Table, Col;
        double Expected;
    };
    std::vector<Sum> sums;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind, a, b;
        // Each line holds a kind and two fields, and some kinds read on from there. Fields are
        // split at blanks, so table and column names in the data cannot contain any.
        s >> kind >> a >> b;
        if (kind == "table") {
            TXc12Table* t = tables.Add();
            t->Name = t->DisplayName = a;
            t->Ref = AreaStrToCellArea(b);
            for (std::string col; s >> col;) {
                TXc12TableColumn* c = t->TableColumns().Add();
                // A column is written as id:name and split at the first colon, so the name itself
                // may hold further colons.
                const std::size_t colon = col.find(':');
                c->Id = std::stoi(col.substr(0, colon));
                c->Name = col.substr(colon + 1);
            }
        } else if (kind == "cell") {
            int32_t col = 0, row = 0;
            ASSERT_TRUE(RefStrToColRow(a, col, row));
            cells[{col, row}] = std::stod(b);
        } else if (kind == "sum") {
            // Here b is the table name, followed by the column and the expected value; a is not
            // used.
            std::string col, value;
            s >> col >> value;
            sums.push_back({b, col, std::stod(value)});
        }
    }
    // Fixed counts keep the test from passing on an empty or cut-off data file, where the loops
    // would check nothing.
    ASSERT_EQ(2, tables.Count());
    ASSERT_EQ(5u, sums.size());
    // Sums from the row below the header to the last row of the area, both included, so the tables
    // in the data must have no totals row. A cell without an entry counts as 0.
    auto columnSum = [&](const TXc12Table& t, int32_t sheetCol) {
        double total = 0;
        for (int32_t r = t.Ref.Row1 + t.HeaderRowCount; r <= t.Ref.Row2; ++r)
            total += cells[{sheetCol, r}];
        return total;
    };
    for (const Sum& k : sums) {
        const int32_t ti = tables.Find(k.Table);
        ASSERT_GE(ti, 0) << k.Table;
        const TXc12Table& t = tables[ti];
        const int32_t pos = t.FindCol(k.Col);
        ASSERT_GE(pos, 0) << k.Col;
        EXPECT_EQ(k.Expected, columnSum(t, t.Ref.Col1 + pos)) << k.Table << "[" << k.Col << "]";
    }
    // The sheet-wide look-up with the column id added picks another column of TabB.
    const TXc12Table& tabB = tables[tables.Find("TabB")];
    // This position belongs to the first table that has the name, yet it is applied to the columns
    // of TabB. The comparison relies on the first sum line of the data being the one for that
    // column.
    const int32_t wrongPos = tables.FindCol("Amount");
    const int32_t wrongCol = tabB.Ref.Col1 + tabB.TableColumns()[wrongPos].Id - 1;
    EXPECT_NE(sums[0].Expected, columnSum(tabB, wrongCol));
}
