// The relative cell cursor over a small implementation on one cell store: area arithmetic,
// current and relative cells, reference texts (a sheet named O'Neil), arrays, text and the
// comparison with shared items; and the recorded formatting command values.
#include "spreadsheet/model/XLSRelCells5.h"

#include "StoreCells.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSCmdFormatValues5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSSharedItems5.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <gtest/gtest.h>

#include <set>

using namespace xls;

using namespace xls::test;

TEST(RelCells, NewCursorsAndTheirAreas) {
    TSheet s;
    TStoreCells a1(&s.Cells, "S");
    EXPECT_EQ(a1.GetShortRef(), "A1");
    // A new cursor covers the single cell A1, with expanding on and automatic extension off.
    EXPECT_TRUE(a1.Expand());
    EXPECT_FALSE(a1.AutoExtend());
    EXPECT_FALSE(a1.IsArea());

    auto c = s.Cursor("B2:D4");
    EXPECT_EQ(c->GetCols(), 3);
    // Columns and rows count from 0, so B2:D4 spans 1 to 3 both ways: (3, 3) is D4 and inside, (4,
    // 3) is E4 and outside.
    EXPECT_TRUE(c->Hit(3, 3));
    EXPECT_FALSE(c->Hit(4, 3));
    // Only the right edge moves, by two columns from D to F. SetRows below likewise keeps the top
    // row.
    c->IncCols(2);
    EXPECT_EQ(c->GetShortRef(), "B2:F4");
    c->SetRows(1);
    EXPECT_EQ(c->GetShortRef(), "B2:F2");
    // A text that cannot be read as a reference leaves the area as it was.
    c->SetRef("not a ref");
    EXPECT_EQ(c->GetShortRef(), "B2:F2");
    // A sheet name in front is accepted, and whole columns span all 1048576 rows.
    c->SetRef("Other!C:D");
    EXPECT_EQ(c->GetShortRef(), "C1:D1048576");

    // 16383 and 1048575 are the last column and row. SetArea takes areas outside the sheet or with
    // swapped corners without raising, so Valid must be asked afterwards.
    struct {
        int32_t c1, r1, c2, r2;
        bool valid;
    } limits[] = {{0, 0, 16383, 1048575, true},
                  {0, 0, 16384, 0, false},
                  {0, -1, 0, 0, false},
                  {3, 0, 2, 0, false},
                  {0, 5, 0, 4, false}};
    for (const auto& l : limits) {
        c->SetArea(l.c1, l.r1, l.c2, l.r2);
        EXPECT_EQ(c->Valid(), l.valid) << l.c1 << " " << l.r1 << " " << l.c2 << " " << l.r2;
    }
}

TEST(RelCells, ReferenceTextsQuoteTheSheetName) {
    TSheet s;
    auto c = s.Cursor("C2:E2");
    EXPECT_EQ(c->GetRef(), "'Sheet1'!C2:E2");
    EXPECT_EQ(c->GetRefAbs(), "'Sheet1'!$C$2:$E$2");
    EXPECT_EQ(c->GetShortRef(), "C2:E2");
    auto o = s.Cursor("C2:E2", "O'Neil");
    // An apostrophe in the sheet name is doubled inside the quotes.
    EXPECT_EQ(o->GetRef(), "'O''Neil'!C2:E2");
    EXPECT_EQ(o->GetRefAbs(), "'O''Neil'!$C$2:$E$2");
    auto top = s.Cursor("A1:C5", "O'Neil");
    EXPECT_EQ(top->RefTopRow(), "'O''Neil'!$A$1:$C$1");
    auto one = s.Cursor("B7", "O'Neil");
    EXPECT_EQ(one->GetRef(), "'O''Neil'!B7");
    EXPECT_EQ(one->RefTopRow(), "'O''Neil'!$B$7");
    // A name that is already quoted comes back unchanged, so quoting twice does no harm.
    EXPECT_EQ(TXLSRelCells::QuotedSheetname("'O''Neil'"), "'O''Neil'");
    EXPECT_EQ(TXLSRelCells::QuotedSheetname("Data 2024"), "'Data 2024'");

    // A list of areas in parentheses is given back as it was written, without quotes added to its
    // sheet names.
    c->Set_FRef("(Sheet1!$A$1:$A$3,Sheet1!$C$1:$C$3)");
    EXPECT_TRUE(c->IsList());
    EXPECT_EQ(c->GetRefAbs(), "(Sheet1!$A$1:$A$3,Sheet1!$C$1:$C$3)");
}

TEST(RelCells, RelativeAndCurrentCells) {
    TSheet s;
    auto c = s.Cursor("B2:D4");
    // In relative positions -1 means the first column or row and -2 the last, so this writes to
    // D2. Other numbers are offsets from the top left cell.
    c->SetAsStringRel(-2, -1, "last col, first row");
    // A text cell reads as 0 when asked for a number.
    EXPECT_EQ(s.Cells.GetFloat(3, 1), 0);
    std::string text;
    ASSERT_TRUE(s.Cells.GetString(3, 1, text)); // D2
    EXPECT_EQ(text, "last col, first row");
    c->SetAsFloatRel(-1, 0, 7); // not translated: column B - 1 = A, row 2
    EXPECT_EQ(s.Cells.GetFloat(0, 1), 7);
    EXPECT_EQ(c->GetAsFloatRel(-1, 0), 7);

    // The row offset 3 points one below the area. Placing the current cell there does not enlarge
    // the area; only the stepping calls do, and only while expanding is on.
    c->SettCurrent(-1, 3);
    EXPECT_EQ(c->CurrCol(), 1);
    EXPECT_EQ(c->CurrRow(), 4); // B5
    // Three steps take the current column from 1 to 4, and the last one pulls the right edge along
    // from 3 to 4.
    for (int i = 0; i < 3; ++i)
        c->IncCol();
    EXPECT_EQ(c->CurrCol(), 4);
    EXPECT_EQ(c->Col2(), 4);
    c->SetExpand(false);
    // With expanding off the current row moves on to 5 while the bottom edge stays at 3, so the
    // next write lands in E6.
    c->IncRow();
    EXPECT_EQ(c->Row2(), 3);
    c->SetAsFloatCurr(3.5);
    EXPECT_EQ(s.Cells.GetFloat(4, 5), 3.5);

    c->SetAutoExtend(true);
    // This call takes sheet positions, not relative ones: I1 lies above and to the right of B2:E4,
    // and the area grows to take it in.
    c->SetAsBoolean(8, 0, true);
    EXPECT_EQ(c->GetShortRef(), "B1:I4");
    EXPECT_EQ(c->GetCellTypeRel(7, 0), xctBoolean);

    c->ApplyCommandRel(-2, -1);
    EXPECT_EQ(c->Applied, "I1:I1");
    // First column and row to last column and row, which is the whole area.
    c->ApplyCommandRel(-1, -1, -2, -2);
    EXPECT_EQ(c->Applied, "B1:I4");

    // The row is a sheet row counted from 0 and may lie outside the area. CloneCol works the same
    // way with a sheet column.
    auto row = c->CloneRow(6);
    EXPECT_EQ(row->GetShortRef(), "B7:I7");
    auto col = c->CloneCol(2);
    EXPECT_EQ(col->GetShortRef(), "C1:C4");
    // The setting made above is not carried over to the clone.
    EXPECT_FALSE(col->AutoExtend());
}

TEST(RelCells, ArraysTextAndWholeArea) {
    TSheet s;
    for (int r = 0; r < 5; ++r)
        s.Cells.StoreFloat(0, r, 0, 1.1 * (r + 1)); // A1:A5
    for (int c = 1; c < 5; ++c)
        s.Cells.StoreFloat(c, 0, 0, 10 * c); // B1:E1
    std::vector<float> floats;
    // The second argument caps the number of values, and the vector is sized to the count
    // returned.
    EXPECT_EQ(s.Cursor("A1:A5")->GetFloatArray(floats, 2), 2);
    EXPECT_EQ(floats, (std::vector<float>{1.1f, 2.2f}));
    EXPECT_EQ(s.Cursor("A1:E1")->GetFloatArray(floats, 10), 5);
    EXPECT_EQ(floats[4], 40.0f);
    std::vector<std::string> strs;
    EXPECT_EQ(s.Cursor("A1:E1")->GetStrArray(strs, 3), 3);
    EXPECT_EQ(strs, (std::vector<std::string>{"1.1", "10", "20"}));
    // Cells are read row by row with a space between them, and the empty B2 adds nothing.
    EXPECT_EQ(s.Cursor("A1:B2")->AsText(), "1.1 10 2.2");

    auto all = s.Cursor("A1:B2");
    all->AutoWidthCols();
    EXPECT_EQ(all->Widened, (std::vector<int32_t>{0, 1}));
    all->ClearAll();
    // B1 is inside the cleared area and C1 just outside it.
    EXPECT_TRUE(s.Cells.GetEmpty(1, 0));
    EXPECT_FALSE(s.Cells.GetEmpty(2, 0));
}

TEST(RelCells, EqualComparesTheCellWithASharedItem) {
    TSheet s;
    auto c = s.Cursor("A1:F1");
    s.Cells.StoreFloat(0, 0, 0, 45000);
    s.Cells.StoreString(1, 0, 0, "abc");
    s.Cells.StoreBlank(2, 0, 0);
    s.Cells.StoreBoolean(3, 0, 0, true);
    s.Cells.StoreError(4, 0, 0, errNA);
    // A number cell matches both a date and a numeric item but not its own digits as text. Text is
    // compared with letter case, a blank is not equal to 0, and a position without a cell does not
    // even match a blank item.
    struct {
        int32_t col;
        std::unique_ptr<TXLSSharedItemsValue> value;
        bool equal;
    } cases[] = {
        {0, std::make_unique<TXLSSharedItemsValueDate>(45000), true},
        {0, std::make_unique<TXLSSharedItemsValueNumeric>(45000), true},
        {0, std::make_unique<TXLSSharedItemsValueString>("45000"), false},
        {1, std::make_unique<TXLSSharedItemsValueString>("abc"), true},
        {1, std::make_unique<TXLSSharedItemsValueString>("ABC"), false},
        {2, std::make_unique<TXLSSharedItemsValueBlank>(), true},
        {2, std::make_unique<TXLSSharedItemsValueNumeric>(0), false},
        {3, std::make_unique<TXLSSharedItemsValueBoolean>(true), true},
        {4, std::make_unique<TXLSSharedItemsValueError>(errNA), true},
        {4, std::make_unique<TXLSSharedItemsValueError>(errNum), false},
        {5, std::make_unique<TXLSSharedItemsValueBlank>(), false}, // no cell
    };
    for (const auto& k : cases)
        EXPECT_EQ(c->EqualRel(k.col, 0, *k.value), k.equal)
            << k.col << " " << k.value->GetAsIdString();

    // Shared items written through the cursor read back as the same items.
    c->SetAsSharedItemRel(0, 1, TXLSSharedItemsValueDate(45001));
    c->SetAsSharedItemRel(1, 1, TXLSSharedItemsValueBlank());
    auto back = c->GetAsSharedItemRel(0, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type_(), xsivtDate);
    // A blank cell is read as null and not as a blank item, so callers must check the pointer
    // before using it.
    EXPECT_EQ(c->GetAsSharedItemRel(1, 1), nullptr);
}

TEST(CmdFormatValues, TypedAccessorsAndOrder) {
    TXLSCmdFormatValues list;
    list.Add(xcfcFontBold);
    list.Add(xcfcCellColor, 0xFF0000);
    list.Add(xcfcFontSize, 11.5);
    list.Add(xcfcCellColor, 0x00FF00);
    list.Add(xcfcIndent, true);
    // In C++ a literal converts to bool more readily than to std::string, so reading item 5 back
    // as text also shows that the right overload was chosen.
    list.Add(xcfcFontItalic, "x");
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Items(0)->Type_(), xcfvtNone);
    EXPECT_EQ(list.Items(1)->GetAsInteger(), 0xFF0000);
    EXPECT_EQ(list.Items(3)->GetAsInteger(), 0x00FF00); // recorded twice, the later last
    EXPECT_EQ(list.Items(2)->GetAsFloat(), 11.5);
    EXPECT_EQ(list.Items(5)->GetAsString(), "x");
    EXPECT_TRUE(list.Items(4)->GetAsBoolean());
    list.Items(1)->SetAsInteger(7);
    EXPECT_EQ(list.Items(1)->GetAsInteger(), 7);

    // Each pair asks an item for a type it does not hold. Numbers are not converted either: a
    // float item refuses to be read as an integer, and an integer item as a float.
    struct {
        int index;
        char get;
    } wrong[] = {{2, 'i'}, {1, 'f'}, {0, 'b'}, {0, 'i'}, {0, 'f'}, {0, 's'}, {5, 'b'}};
    for (const auto& w : wrong) {
        TXLSCmdFormatValue* v = list.Items(w.index);
        try {
            switch (w.get) {
            case 'i':
                v->GetAsInteger();
                break;
            case 'f':
                v->GetAsFloat();
                break;
            case 'b':
                // The setter is used here, which shows that writing checks the type just as
                // reading does and cannot change it.
                v->SetAsBoolean(true);
                break;
            default:
                v->GetAsString();
            }
            ADD_FAILURE() << w.index << w.get;
        } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "Wrong value type");
        }
    }
    // The refused calls left the stored value alone.
    EXPECT_EQ(list.Items(1)->GetAsInteger(), 7);
    // Six items end at index 5, so 6 is the first index out of range.
    EXPECT_THROW(list.Items(6), rtl::Exception);

    // A cursor applies the workbook's list and empties it.
    TSheet s;
    auto c = s.Cursor("B2:C3");
    c->SetCommand(&list);
    c->ApplyCommand();
    EXPECT_EQ(c->Applied, "B2:C3");
    EXPECT_EQ(list.Count(), 0);
}
