// Views, page setup, page breaks, protection, scenarios and the other plain sheet parts.
#include "spreadsheet/model/Xc12SheetView5.h"

#include "TestClassFactory.h"

#include "spreadsheet/model/XLSErrorManager.h"

#include <gtest/gtest.h>

using namespace xls;

TEST(SheetView, NewSelectionSelectsA1AndClearKeepsZoomToFit) {
    TXc12Selection sel;
    // A new selection is not empty: its list already holds A1, in step with the active cell 0, 0.
    EXPECT_EQ("A1", sel.SQRef.DelimitedText());
    EXPECT_EQ((TXLSCellArea{0, 0, 0, 0}), sel.ActiveCell);
    EXPECT_EQ(x12pTopLeft, sel.Pane);

    TXc12SheetView v;
    v.ZoomToFit = true;
    v.ZoomScale = 50;
    v.Selection.Add()->SQRef.Add("C3");
    v.Pane.XSplit = 3;
    v.Clear();
    // Clear goes back to the defaults for the scale (100), the selections and the pane, but leaves
    // this flag as it was set.
    EXPECT_TRUE(v.ZoomToFit);
    EXPECT_EQ(100, v.ZoomScale);
    EXPECT_EQ(0, v.Selection.Count());
    EXPECT_EQ(0, v.Pane.XSplit);

    TXc12PivotSelection p;
    p.Count = 3;
    p.Click = 2;
    p.PivotArea.References.Add()->Values.Add(4);
    p.Clear();
    // Count survives Clear, while Click and the nested references are reset.
    EXPECT_EQ(3, p.Count);
    EXPECT_EQ(0, p.Click);
    EXPECT_EQ(0, p.PivotArea.References.Count());
    EXPECT_TRUE(p.PivotArea.DataOnly);
    EXPECT_TRUE(TXc12PivotAreaReference().Selected);
}

TEST(PageBreaks, FindAndHits) {
    TXc12PageBreaks b;
    TXc12Break* x = b.Add();
    x->Id = 4;
    x->Max = 10;
    TXc12Break* y = b.Add();
    y->Id = 9;
    y->Min = 6;
    y->Max = 9;
    // Hits counts the breaks whose Min to Max holds the number, both ends included. 5 lies in the
    // first alone, 6 in the first and in 6 to 9, and 11 in neither.
    EXPECT_EQ(1, b.Hits(5));
    EXPECT_EQ(2, b.Hits(6));
    EXPECT_EQ(0, b.Hits(11));
    // Find compares Id and returns the index: 9 belongs to the second break. 5 lies inside the
    // first one's range but is no Id, so the result is -1.
    EXPECT_EQ(1, b.Find(9));
    EXPECT_EQ(-1, b.Find(5));
}

namespace {
// Counts its own destruction so a test sees the page setup free it.
class TCountedStream : public rtl::TMemoryStream {
public:
    // Keeps a reference to the caller's counter, which must outlive the stream.
    TCountedStream(std::string s, int& freed) : rtl::TMemoryStream(std::move(s)), Freed(freed) {}
    ~TCountedStream() override { ++Freed; }
    int& Freed;
};
} // namespace

TEST(PageSetup, PrinterSettingsAreCopiedFromThePositionAndTakenOver) {
    TXc12PageSetup p;
    EXPECT_EQ(nullptr, p.PrinterSettings());
    int freed = 0;
    auto s = std::make_unique<TCountedStream>("HEADERdevmode", freed);
    // Skips the 6 bytes of HEADER; copying starts at the position, so devmode is what remains.
    s->SetPosition(6);
    p.SetPrinterSettings(std::move(s));
    // The stream passed in is already destroyed when the call returns; the page setup holds its
    // own copy.
    EXPECT_EQ(1, freed);
    ASSERT_NE(nullptr, p.PrinterSettings());
    EXPECT_EQ("devmode", p.PrinterSettings()->DataString());

    p.SetPrinterSettings(std::make_unique<TCountedStream>("second", freed));
    EXPECT_EQ(2, freed);
    EXPECT_EQ("second", p.PrinterSettings()->DataString());

    TXc12PageSetup copy;
    copy.Assign(p);
    EXPECT_EQ("second", copy.PrinterSettings()->DataString());
    p.Clear();
    EXPECT_EQ(nullptr, p.PrinterSettings());
    // Clear sets the number of copies to its default 1, not to 0.
    EXPECT_EQ(1, p.Copies);
}

TEST(PageSetup, OversizedPrinterSettingsAreRefused) {
    // A stream that claims more than the package allows; nothing is read from it.
    class THuge : public rtl::TStream {
    public:
        std::size_t Read(void*, std::size_t) override {
            // The refusal has to come from Size alone, so a single read fails the test.
            ADD_FAILURE() << "read";
            return 0;
        }
        std::size_t Write(const void*, std::size_t) override { return 0; }
        std::int64_t Seek(std::int64_t, rtl::TSeekOrigin) override { return 0; }
        // One byte over the limit, the smallest size that must be refused.
        std::int64_t Size() const override { return XC12_MAX_PRINTER_SETTINGS + 1; }
        void SetSize(std::int64_t) override {}
    };
    TXc12PageSetup p;
    p.SetPrinterSettings(std::make_unique<rtl::TMemoryStream>("keep"));
    EXPECT_THROW(p.SetPrinterSettings(std::make_unique<THuge>()), EXLSError);
    // The size is checked before the old settings are let go, so a refused stream leaves them in
    // place.
    EXPECT_EQ("keep", p.PrinterSettings()->DataString());
}

TEST(SheetProtection, PasswordVerifierOverWindows1252) {
    TXc12SheetProtection p;
    EXPECT_EQ(0, p.Password);
    p.SetPasswordAsString("password");
    // The password is kept as a 16-bit verifier, not as text; 0 means that none is set.
    EXPECT_EQ(0x83AF, p.Password);
    TXc12SheetProtection q;
    q.SetPasswordAsString("lösen");
    EXPECT_EQ(MakePasswordHash("lösen"), q.Password);
    // The ö must count as a character of its own, neither dropped nor turned into o.
    EXPECT_NE(MakePasswordHash("losen"), q.Password);
    q.Clear();
    EXPECT_EQ(0, q.Password);
}

TEST(Scenarios, InputCellsAndClearingTheList) {
    TXc12Scenarios list;
    TXc12Scenario* s = list.Add();
    s->Count = 2;
    TXc12InputCell* c = s->InputCells.Add("C4");
    // C4 is read into zero-based numbers, column 2 and row 3.
    EXPECT_EQ(2, c->Col);
    EXPECT_EQ(3, c->Row);
    // Text that is no reference still adds an entry, with column 0.
    EXPECT_EQ(0, s->InputCells.Add("not a cell")->Col);
    s->Name = "Best";
    s->Clear();
    // As with the pivot selection, Clear keeps Count and empties the name and the input cells.
    EXPECT_EQ(2, s->Count);
    EXPECT_EQ("", s->Name);
    EXPECT_EQ(0, s->InputCells.Count());

    list.Current = 1;
    list.Sqref.Add("A1:B2");
    // Clearing the list also resets the fields of the list itself, not just its entries.
    list.Clear();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.Current);
    EXPECT_EQ(0, list.Sqref.Count());
}

TEST(OtherParts, DefaultsAndListClears) {
    TXc12CellSmartTags tags;
    tags.Ref.SetAsString("D5");
    tags.Add()->Add()->Key = "k";
    tags.Clear();
    EXPECT_EQ(0, tags.Count());
    // After Clear the reference is A1 again, not empty.
    EXPECT_EQ("A1", tags.Ref.AsString());

    TXc12CellSmartTag tag;
    tag.Type_ = 3;
    tag.Deleted = true;
    tag.Clear();
    EXPECT_EQ(0, tag.Type_);
    EXPECT_FALSE(tag.Deleted);

    EXPECT_EQ("A1", TXc12WebPublishItem().SourceRef.AsString());
    EXPECT_EQ(x12ouOLEUPDATE_ALWAYS, TXc12OleObject().OleUpdate);
    EXPECT_TRUE(TXc12PrintOptions().GridLinesSet);
    EXPECT_TRUE(TXc12HeaderFooter().ScaleWithDoc);
    EXPECT_EQ(x12paLeft, TXc12PhoneticPr().Alignment);

    // The views get a pointer to the factory, so it is declared first and outlives them.
    xls::test::TTestClassFactory f;
    TXc12CustomSheetViews views(&f);
    TXc12CustomSheetView* v = views.Add();
    EXPECT_EQ(100, v->Scale);
    EXPECT_EQ(64, v->ColorId);
    EXPECT_TRUE(v->ShowRuler);
    EXPECT_EQ("A1", v->Selection.SQRef.DelimitedText());
    v->AutoFilter.Ref = SetCellArea(0, 0, 1, 1);
    v->AutoFilter.FilterColumns().Add();
    // Made counts objects by kind, which shows that the filter column came from the factory handed
    // to the views.
    EXPECT_EQ(1, f.Made[xcftAutofilterColumn]);
    v->Clear();
    // Clearing the view resets the filter's area along with its columns, so the filter no longer
    // counts as active.
    EXPECT_FALSE(v->AutoFilter.Active());
    EXPECT_EQ(0, v->AutoFilter.FilterColumns().Count());
}
