// Cell-area lists: text form, extent and hit tests, the edits of overlapping lists and of merged
// cells (which never overlap and refuse an edit whole).
#include "spreadsheet/model/XLSCellAreas5.h"

#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

template <class L> std::string Text(const char* AText) {
    L list;
    list.SetDelimitedText(AText);
    return list.DelimitedText();
}

template <class L> std::unique_ptr<L> Make(const char* AText) {
    auto list = std::make_unique<L>();
    list->SetDelimitedText(AText);
    return list;
}

} // namespace

TEST(CellAreas, TextForm) {
    TCellAreas a;
    a.Add(0, 0);
    a.Add(1, 1, 2, 2);
    EXPECT_EQ(a.DelimitedText(), "A1 B2:C3");
    a.SetDelimitedText("A1  B2");
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.DelimitedText(), "A1 B2");
    a.SetDelimitedText("Sheet1!$A$1:$B$3 C:D 2:3 nonsense ZZZZ1");
    EXPECT_EQ(a.DelimitedText(), "A1:B3 C1:D1048576 A2:XFD3");
    EXPECT_TRUE(a.Items(1).IsColumn());
    EXPECT_TRUE(a.Items(2).IsRow());
    EXPECT_EQ(a.Items(0).AsStringAbs(), "$A$1:$B$3");
    EXPECT_THROW(a.Items(3), rtl::Exception);
    a.SetDelimiter(',');
    a.SetDelimitedText("A1,,B2");
    EXPECT_EQ(a.DelimitedText(), "A1 B2"); // read with a blank whatever the delimiter
}

TEST(CellAreas, ExtentAndHits) {
    auto a = Make<TCellAreas>("A1:B2 D4");
    EXPECT_EQ(a->TotExtent(), (TXLSCellArea{0, 3, 0, 3}));
    EXPECT_EQ(TCellAreas().TotExtent(), (TXLSCellArea{INT32_MAX, 0, INT32_MAX, 0}));
    EXPECT_EQ(a->CellCount(), 5);
    EXPECT_EQ(a->MaxWidth(), 2);
    EXPECT_TRUE(a->AreaInAreas(1, 1, 5, 1));
    EXPECT_FALSE(a->AreaInAreas(2, 0, 2, 2));
    EXPECT_EQ(a->FindArea(3, 3), 1);
    EXPECT_EQ(a->FindArea(0, 0, 1, 1), 0);
    EXPECT_EQ(a->FindArea(2, 2), -1);
    TCellAreas hits;
    int marker;
    EXPECT_TRUE(a->FillAndClipHitList(1, 1, 3, 3, hits, &marker));
    EXPECT_EQ(hits.DelimitedText(), "B2 D4");
    EXPECT_EQ(hits.Items(1).Tag(), 1);
    EXPECT_EQ(hits.Items(1).Obj(), &marker);
    TCellAreas moved;
    a->FillAndClipHitList(1, 1, 3, 3, 11, 21, moved);
    EXPECT_EQ(moved.DelimitedText(), "L22 N24");
    TCellAreas inside;
    EXPECT_TRUE(a->FillHitList(0, 0, 2, 2, inside));
    EXPECT_EQ(inside.DelimitedText(), "A1:B2");
    TCellAreaImpl c;
    c.SetSize(1, 1, 3, 3);
    EXPECT_EQ(c.Edges(1, 3), (1 << ceLeft) | (1 << ceBottom));
    EXPECT_EQ(c.Edges(0, 0), 0);
    EXPECT_TRUE(c.FullInside(2, 2));
    EXPECT_FALSE(c.FullInside(1, 2));
}

TEST(CellAreas, DeleteIncludeAndAdjust) {
    auto a = Make<TCellAreas>("A1:C3");
    a->Delete(1, 1, 1, 1);
    EXPECT_EQ(a->DelimitedText(), "A1:C1 A3:C3 A2 C2");
    a = Make<TCellAreas>("A1:C3 E5");
    a->Include(0, 0, 0, 9);
    EXPECT_EQ(a->DelimitedText(), "A1:A3");

    a = Make<TCellAreas>("A5:C10 A1:C2 A1:C1048576");
    a->DeleteAndAdjustRows(4, 5); // rows 5..6
    EXPECT_EQ(a->DelimitedText(), "A5:C8 A1:C2 A1:C1048574");
    a->DeleteAndAdjustRows(0, 1);
    EXPECT_EQ(a->DelimitedText(), "A3:C6 A1:C1048572");
    // Deleting rows leaves the columns alone, also of areas reaching the last column.
    a = Make<TCellAreas>("A1:XFD5");
    a->DeleteAndAdjustRows(0, 0);
    EXPECT_EQ(a->DelimitedText(), "A1:XFD4");
    a->DeleteAndAdjustColumns(1, 2);
    EXPECT_EQ(a->DelimitedText(), "A1:XFB4");
}

TEST(CellAreas, SpanAdjustment) {
    struct Case {
        int first, last, d1, d2;
        bool kept;
        int newFirst, newLast;
    } cases[] = {
        {5, 9, 0, 1, true, 3, 7},   // before: moves up
        {5, 9, 3, 6, true, 3, 5},   // across the start
        {5, 9, 5, 9, false, 0, 0},  // all of it
        {5, 9, 6, 7, true, 5, 7},   // inside
        {5, 9, 5, 6, true, 5, 7},   // from its first line
        {5, 9, 8, 12, true, 5, 7},  // across the end
        {5, 9, 7, 9, true, 5, 6},   // up to its last line
        {5, 9, 10, 12, true, 5, 9}, // behind: nothing
    };
    for (const Case& c : cases) {
        int f = c.first, l = c.last;
        EXPECT_EQ(AdjustDeleteRowsCols(f, l, c.d1, c.d2), c.kept) << c.d1 << ".." << c.d2;
        if (c.kept) {
            EXPECT_EQ(f, c.newFirst) << c.d1 << ".." << c.d2;
            EXPECT_EQ(l, c.newLast) << c.d1 << ".." << c.d2;
        }
    }
}

TEST(CellAreas, MoveAndCopy) {
    TCellAreas a;
    a.Add(0, XLS_MAXROW - 2, 0, XLS_MAXROW);
    a.Add(1, XLS_MAXROW - 1, 1, XLS_MAXROW);
    a.Move(0, 2);
    ASSERT_EQ(a.Count(), 1);
    EXPECT_TRUE(a.Items(0).Equal(0, XLS_MAXROW, 0, XLS_MAXROW));

    auto b = Make<TCellAreas>("A1:A3 A5:A8");
    b->Copy(0, 0, 0, 2, 0, 1);
    EXPECT_EQ(b->DelimitedText(), "A1:A4 A5:A8");

    b = Make<TCellAreas>("A1:B4 D1");
    b->Move(0, 0, 1, 1, 3, 0); // A1:B2 onto D1:E2: the part moves, D1 is overwritten
    EXPECT_EQ(b->DelimitedText(), "A3:B4 D1:E2");
    b->Move(0, 0, 9, 9, -20, 0); // off the sheet: gone
    EXPECT_EQ(b->Count(), 0);
}

TEST(SolidCellAreas, IncludeNeverOverlaps) {
    auto m = Make<TSolidCellAreas>("A1:B2 D4:E5");
    m->Include(1, 1, 3, 3);
    EXPECT_EQ(m->DelimitedText(), "A1:E5");
    m = Make<TSolidCellAreas>("A1");
    m->Include(1, 1, 3, 3);
    EXPECT_EQ(m->DelimitedText(), "A1 B2:D4");
    // B2:C2 meets A1:B3 only; grown to A1:C3 it meets C3:D4, which is absorbed too. F1 stays.
    m = Make<TSolidCellAreas>("A1:B3 C3:D4 F1");
    m->Include(1, 1, 2, 1);
    EXPECT_EQ(m->DelimitedText(), "F1 A1:D4");
}

TEST(SolidCellAreas, DeleteIsAllOrNothing) {
    auto m = Make<TSolidCellAreas>("E1:E2 A1:C3");
    EXPECT_THROW(m->Delete(1, 1, 1, 1), EXLSError);
    EXPECT_EQ(m->DelimitedText(), "E1:E2 A1:C3");
    EXPECT_THROW(m->Delete(1, 0, 4, 0), EXLSError); // E1:E2 would be cut, A1:C3 not: neither
    EXPECT_EQ(m->DelimitedText(), "E1:E2 A1:C3");
    m->Delete(4, 0, 4, 1);
    EXPECT_EQ(m->DelimitedText(), "A1:C3");
    m->Delete(2, 0, 2, XLS_MAXROW);
    EXPECT_EQ(m->DelimitedText(), "A1:B3");
}

TEST(SolidCellAreas, MovesClipAndCheckOverlap) {
    auto m = Make<TSolidCellAreas>("B2:C3 A10:B11");
    m->Move(0, 5);
    EXPECT_EQ(m->DelimitedText(), "B7:C8 A15:B16");
    m->Move(-1, -7);
    EXPECT_EQ(m->DelimitedText(), "A1:B1 A8:A9");
}

TEST(SolidCellAreas, MoveRangeRules) {
    // Inserting 2 rows at row 3 (zero-based 2): what lies below moves, an area across grows.
    auto m = Make<TSolidCellAreas>("A2:B4 D6:E7");
    m->Move(0, 2, XLS_MAXCOL, XLS_MAXROW, 0, 2);
    EXPECT_EQ(m->DelimitedText(), "A2:B6 D8:E9");
    m = Make<TSolidCellAreas>("A1:C3");
    EXPECT_THROW(m->Move(1, 1, 1, 1, 5, 5), EXLSError); // B2 strictly inside A1:C3
    EXPECT_EQ(m->DelimitedText(), "A1:C3");
    // A move that would make two merged areas overlap is refused whole.
    m = Make<TSolidCellAreas>("A1:A2 C1:C2");
    EXPECT_THROW(m->Move(0, 0, 0, 1, 2, 0), EXLSError);
    EXPECT_EQ(m->DelimitedText(), "A1:A2 C1:C2");
    // Past the sheet's edge: clipped, or gone when wholly outside.
    m = Make<TSolidCellAreas>("A1048575:B1048576");
    m->Move(0, 0, XLS_MAXCOL, XLS_MAXROW, 0, 1);
    EXPECT_EQ(m->DelimitedText(), "A1048576:B1048576");
}

TEST(SolidCellAreas, Copy) {
    auto m = Make<TSolidCellAreas>("A1:B2 D1:D2");
    m->Copy(0, 0, 1, 1, 0, 0);
    EXPECT_FALSE(m->CopyFailed());
    m->Copy(0, 0, 1, 1, 2, 0); // onto D1:D2
    EXPECT_TRUE(m->CopyFailed());
    EXPECT_EQ(m->Count(), 2);
    m->Copy(0, 0, 1, 1, 0, 5);
    EXPECT_FALSE(m->CopyFailed());
    EXPECT_EQ(m->DelimitedText(), "A1:B2 D1:D2 A6:B7");
    m->Copy(0, 0, 1, 1, 0, XLS_MAXROW); // the copy would lie off the sheet: not copied
    EXPECT_EQ(m->Count(), 3);
}

// Random edits of merged cells: after every edit no two areas overlap, every area lies on the
// sheet, and an edit that raises leaves the list exactly as it was.
TEST(SolidCellAreas, RandomEditsKeepAreasApart) {
    TSolidCellAreas m;
    uint64_t s = 44;
    auto next = [&](int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    };
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        int c1 = next(30), r1 = next(30), c2 = c1 + next(4), r2 = r1 + next(4);
        int dc = next(9) - 4, dr = next(9) - 4;
        std::string before = m.DelimitedText();
        try {
            switch (next(6)) {
            case 0:
            case 1:
                m.Include(c1, r1, c2, r2);
                break;
            case 2:
                m.Delete(c1, r1, c2, r2);
                break;
            case 3:
                m.Move(c1, r1, c2, r2, dc, dr);
                break;
            case 4:
                m.Copy(c1, r1, c2, r2, dc, dr);
                break;
            default:
                if (next(2))
                    m.DeleteAndAdjustRows(r1, r2);
                else
                    m.Move(dc, dr);
            }
        } catch (const EXLSError&) {
            ++refused;
            ASSERT_EQ(m.DelimitedText(), before) << "step " << i;
        }
        for (int a = 0; a < m.Count(); ++a) {
            const TCellArea& x = m.Items(a);
            ASSERT_TRUE(InsideExtent(x.Col1(), x.Row1(), x.Col2(), x.Row2())) << "step " << i;
            ASSERT_LE(x.Col1(), x.Col2());
            ASSERT_LE(x.Row1(), x.Row2());
            for (int b = a + 1; b < m.Count(); ++b)
                ASSERT_FALSE(x.Intersects(m.Items(b).Col1(), m.Items(b).Row1(), m.Items(b).Col2(),
                                          m.Items(b).Row2()))
                    << "step " << i << ": " << m.DelimitedText();
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(m.Count(), 0);
}
