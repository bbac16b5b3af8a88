// Autofilter, filter columns and sort state.
#include "spreadsheet/model/Xc12DataAutofilter5.h"

#include "TestClassFactory.h"

#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <gtest/gtest.h>

using namespace xls;
using xls::test::TTestClassFactory;

// The area alone decides Active() here: a filter without columns is active once Ref is set. Clear
// has to reset the area, the columns and the nested sort conditions together.
TEST(AutoFilter, ActiveOnlyWithAnArea) {
    TTestClassFactory f;
    TXc12AutoFilter a(&f);
    EXPECT_FALSE(a.Active());
    // The arguments run column, row, column, row and count from 0: column 1 and row 1 give B2,
    // column 3 and row 9 give D10.
    a.Ref = SetCellArea(1, 1, 3, 9); // B2:D10
    EXPECT_TRUE(a.Active());
    a.FilterColumns().Add();
    a.SortState().SortConditions.Add();
    a.Clear();
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(0, a.FilterColumns().Count());
    EXPECT_EQ(0, a.SortState().SortConditions.Count());
}

TEST(AutoFilter, ColumnsComeFromTheFactoryAndRemoveTakesTheFirst) {
    TTestClassFactory f;
    TXc12AutoFilter a(&f);
    // Add accepts a repeated id, so column 2 stands at positions 0 and 2, and Remove has to settle
    // on the first match.
    for (int id : {2, 5, 2})
        a.FilterColumns().Add()->ColId = id;
    EXPECT_EQ(3, f.Made[xcftAutofilterColumn]);
    // Taken before the removal to show that the object keeps its address while its position moves
    // from 2 to 1; Find(2) below must return this same pointer.
    TXc12FilterColumn* second = &a.FilterColumns()[2];
    EXPECT_FALSE(a.FilterColumns().Remove(7));
    EXPECT_EQ(3, a.FilterColumns().Count());
    EXPECT_TRUE(a.FilterColumns().Remove(2));
    ASSERT_EQ(2, a.FilterColumns().Count());
    EXPECT_EQ(5, a.FilterColumns()[0].ColId);
    EXPECT_EQ(second, a.FilterColumns().Find(2));
    EXPECT_EQ(nullptr, a.FilterColumns().Find(9));
}

TEST(AutoFilter, AssignLeavesExactlyTheSourceColumns) {
    TTestClassFactory f;
    TXc12AutoFilter src(&f), dst(&f);
    src.Ref = SetCellArea(0, 0, 4, 20);
    TXc12FilterColumn* c = src.FilterColumns().Add();
    c->ColId = 1;
    c->Filters.Filter.Add("Malmö");
    c->Filters.CalendarType = x12ctGregorianXlitFrench;
    TXc12DateGroupItem* d = c->Filters.DateGroupItems.Add();
    d->Year = 2024;
    d->DateTimeGrouping = x12dtgMonth;
    c->Top10.Assigned = true;
    c->Top10.Val = 5;
    c->CustomFilters.Filter2.SetOperatorAsString("<>");
    src.SortState().SortConditions.Add()->Descending = true;
    // The target starts with three columns, so a count of 1 after Assign shows that the old ones
    // are dropped, not appended to.
    for (int i = 0; i < 3; ++i)
        dst.FilterColumns().Add();
    dst.Assign(src);
    ASSERT_EQ(1, dst.FilterColumns().Count());
    const TXc12FilterColumn& k = dst.FilterColumns()[0];
    EXPECT_EQ(1, k.ColId);
    EXPECT_EQ("Malmö", k.Filters.Filter[0]);
    EXPECT_EQ(x12ctGregorianXlitFrench, k.Filters.CalendarType);
    EXPECT_EQ(2024, k.Filters.DateGroupItems[0].Year);
    EXPECT_EQ(x12dtgMonth, k.Filters.DateGroupItems[0].DateTimeGrouping);
    EXPECT_DOUBLE_EQ(5, k.Top10.Val);
    EXPECT_EQ(x12foNotEqual, k.CustomFilters.Filter2.Operator_);
    EXPECT_TRUE(dst.SortState().SortConditions[0].Descending);
    EXPECT_EQ(src.Ref, dst.Ref);
}

TEST(FilterParts, DefaultsAndOperatorTexts) {
    TXc12CustomFilter cf;
    const char* texts[] = {"=", "<", "<=", "<>", ">=", ">"};
    // The loop index doubles as the expected enum value, so the texts must stand in the enum's
    // order: "=" is 0, "<>" is 3 and ">" is 5.
    for (int i = 0; i < 6; ++i) {
        cf.SetOperatorAsString(texts[i]);
        EXPECT_EQ(i, cf.Operator_);
        EXPECT_EQ(texts[i], cf.OperatorAsString());
    }
    cf.SetOperatorAsString("=<");
    EXPECT_EQ(x12foGreaterThan, cf.Operator_) << "an unknown text leaves the operator";

    EXPECT_EQ(255, TXc12DynamicFilter().Type_);
    EXPECT_EQ(-1, TXc12IconFilter().IconId);
    EXPECT_TRUE(TXc12Top10().Top);
    EXPECT_TRUE(TXc12ColorFilter().CellColor);
    EXPECT_EQ(12, x12ctGregorianXlitFrench) << "the standard's 13 calendar types";
    TXc12FilterColumn col;
    EXPECT_TRUE(col.ShowButton);
    EXPECT_FALSE(col.CustomFilters.Assigned);

    TXc12SortCondition sc;
    EXPECT_EQ((TXLSCellArea{0, 0, 0, 0}), sc.Ref);
    EXPECT_EQ(-1, sc.DxfId);
}

TEST(SortState, NewEqualsCleared) {
    TXc12SortState fresh, cleared;
    cleared.SortMethod = x12smPinYin;
    cleared.Ref = SetCellArea(0, 0, 3, 3);
    cleared.SortConditions.Add();
    // A field that Clear forgets would show up below as a difference from the new object.
    cleared.Clear();
    EXPECT_EQ(x12smNone, fresh.SortMethod);
    EXPECT_FALSE(CellAreaAssigned(fresh.Ref));
    EXPECT_EQ(cleared.SortMethod, fresh.SortMethod);
    EXPECT_EQ(cleared.Ref, fresh.Ref);
    EXPECT_EQ(0, cleared.SortConditions.Count());
}

// A colour filter's format: shared within a style sheet, found or added in another.
TEST(ColorFilter, FormatCopiesStayInTheirOwnStyleSheet) {
    TXc12DataStyleSheet s1, s2;
    TXc12DXF* dxf = s1.DXFs().Add();
    dxf->AddFill()->PatternType = efpSolid;
    TXc12ColorFilter src;
    src.DXF = dxf;
    src.CellColor = false;

    TXc12ColorFilter same;
    // Without a style sheet's list the format pointer itself is copied. Given the list that
    // already holds the format, as further down, the search finds that same format and adds
    // nothing.
    same.Assign(src);
    EXPECT_EQ(dxf, same.DXF);
    EXPECT_FALSE(same.CellColor);
    same.Assign(src, &s1.DXFs());
    EXPECT_EQ(dxf, same.DXF);
    EXPECT_EQ(1, s1.DXFs().Count());

    TTestClassFactory f;
    TXc12AutoFilter a(&f), b(&f);
    a.FilterColumns().Add()->ColorFilter.Assign(src);
    // The list given here has to reach the colour filter through the filter and its columns. s2
    // has no formats yet, so an equal one is added there; the second Assign finds it and the count
    // stays at 1.
    b.Assign(a, &s2.DXFs());
    const TXc12DXF* copied = b.FilterColumns()[0].ColorFilter.DXF;
    EXPECT_TRUE(s2.DXFs().Contains(copied));
    EXPECT_TRUE(copied->Equal(*dxf));
    b.Assign(a, &s2.DXFs());
    EXPECT_EQ(1, s2.DXFs().Count()) << "the equal format is found again";
    EXPECT_EQ(1, s1.DXFs().Count());
}
