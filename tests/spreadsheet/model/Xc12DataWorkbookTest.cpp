// The workbook part and its defined names: defaults, the eight built-in names, look-ups local
// before global with letters folded, marking deletes and copies; and the model root: two-phase
// construction, separators, version, the event cell's steps, tables, cursors and properties.
#include "spreadsheet/model/Xc12DataWorkbook5.h"

#include "StoreCells.h"
#include "TestClassFactory.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12DataXLinks5.h"
#include "spreadsheet/model/Xc12FileData5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

// The sheet factory of the worksheet tests, with names and cursors over one cell store.
class TBookFactory : public test::TTestClassFactory {
public:
    // Builds names and cursors itself and leaves the other kinds to the base factory. Made counts
    // the calls per kind so that tests can check what was created.
    std::unique_ptr<TXc12Data> CreateAClass(TXLSClassFactoryType AClassType,
                                            TXc12Data* AOwner) override {
        switch (AClassType) {
        case xcftNames:
            ++Made[AClassType];
            return std::make_unique<TXc12DefinedNames>(this);
        case xcftNamesMember:
            ++Made[AClassType];
            return std::make_unique<TXc12DefinedName>();
        case xcftVirtualCells:
            ++Made[AClassType];
            // Every cursor points into the one Store of this factory, so the factory has to
            // outlive the cursors.
            return std::make_unique<test::TStoreCells>(&Store.Cells, "Data");
        default:
            return test::TTestClassFactory::CreateAClass(AClassType, AOwner);
        }
    }
    test::TSheet Store;
};

// The order of members matters: Book takes the address of Factory, and Names refers into Book.
struct TNames {
    TBookFactory Factory;
    TXc12DataWorkbook Book{&Factory};
    TXc12DefinedNames& Names = Book.DefinedNames();
};

} // namespace

TEST(Workbook, DefaultsAndClear) {
    TNames t;
    TXc12DataWorkbook& b = t.Book;
    ASSERT_EQ(b.BookViews.Count(), 1);
    const TXc12BookView& w = *b.BookViews.GetItems(0);
    EXPECT_EQ(w.XWindow, 240);
    EXPECT_EQ(w.YWindow, 45);
    EXPECT_EQ(w.WindowWidth, 25875);
    EXPECT_EQ(w.WindowHeight, 15915);
    EXPECT_EQ(w.TabRatio, 600);
    EXPECT_TRUE(w.AutoFilterDateGrouping && w.ShowSheetTabs && w.ShowVerticalScroll);
    EXPECT_EQ(b.CalcPr.CalcId, 125725);
    EXPECT_EQ(b.CalcPr.IterateDelta, 0.001);
    EXPECT_EQ(b.FileVersion.RupBuild(), "6113");
    EXPECT_EQ(b.WorkbookPr.DefaultThemeVersion, 124226);
    EXPECT_EQ(b.FunctionGroups.BuiltInGroupCount, 16);
    EXPECT_EQ(b.WebPublishing.TargetScreenSize, x12tss800x600);
    EXPECT_EQ(t.Factory.Made[xcftNames], 1);

    b.OleSize = SetCellArea(1, 2, 3, 4);
    // An empty application name falls back to "xl".
    b.FileVersion.SetAppName("");
    EXPECT_EQ(b.FileVersion.AppName(), "xl");
    b.FileVersion.SetAppName("Calc");
    b.WorkbookPr.Date1904 = true;
    b.WorkbookPr.BackupFile = true;
    b.CalcPr.CalcId = 1;
    b.BookViews.Clear(false);
    b.BookViews.Add()->XWindow = 7;
    b.Sheets.Add()->Name = "A";
    b.FunctionGroups.Add("Mine");
    b.DefinedNames().Add("x", -1);
    // Clear leaves OleSize and the 1904 date setting as they are, while the application name
    // returns to its default. The view list does not end up empty: a default view replaces the one
    // set to 7.
    b.Clear();
    EXPECT_EQ(b.OleSize, SetCellArea(1, 2, 3, 4));
    EXPECT_EQ(b.FileVersion.AppName(), "xl");
    EXPECT_TRUE(b.WorkbookPr.Date1904); // not the Clear's to reset
    EXPECT_FALSE(b.WorkbookPr.BackupFile);
    EXPECT_EQ(b.CalcPr.CalcId, 125725);
    EXPECT_EQ(b.BookViews.GetItems(0)->XWindow, 240);
    EXPECT_EQ(b.Sheets.Count(), 0);
    EXPECT_EQ(b.FunctionGroups.Count(), 0);
    EXPECT_EQ(b.DefinedNames().Count(), 0);
    // Reading from an empty list throws instead of returning null.
    EXPECT_THROW(b.FunctionGroups.GetItems(0), rtl::Exception);
}

TEST(DefinedNames, BuiltInTexts) {
    // The prefix and name must match exactly, case included, to become a built-in. A built-in is
    // known by its kind and has an empty Name.
    TNames t;
    struct {
        const char* text;
        TXc12BuiltInName kind;
        const char* name;
    } cases[] = {
        {"_xlnm.Print_Area", bnPrintArea, ""},
        {"_xlnm.Print_Titles", bnPrintTitles, ""},
        {"_xlnm._FilterDatabase", bnFilterDatabase, ""},
        {"_xlnm.Consolidate_Area", bnConsolidateArea, ""},
        {"_XLNM.PRINT_AREA", bnNone, "_XLNM.PRINT_AREA"},
        {"_xlnm.print_area", bnNone, "_xlnm.print_area"},
        {"_xlnm.Mine", bnNone, "_xlnm.Mine"}, // stays an ordinary name with its text
        {"Totals", bnNone, "Totals"},
    };
    for (const auto& c : cases) {
        TXc12DefinedName* n = t.Names.Add(c.text, 0);
        EXPECT_EQ(n->BuiltIn, c.kind) << c.text;
        EXPECT_EQ(n->Name(), c.name) << c.text;
        EXPECT_EQ(n->LocalSheetId, 0);
    }
    EXPECT_EQ(t.Names.FindBuiltIn(bnPrintArea, 0), t.Names.GetItems(0));
    EXPECT_EQ(t.Names.FindBuiltIn(bnPrintArea, 1), nullptr);
    // -1 asks for workbook-wide names only, and this one is local to sheet 0. A search in sheet 0
    // for an ordinary name ignores case and finds "_xlnm.Mine" at index 6.
    EXPECT_EQ(t.Names.FindId("_xlnm.Print_Area", -1), -1);
    EXPECT_EQ(t.Names.FindId("_xlnm.mine", 0), 6);
    TXc12DefinedName* titles = t.Names.Add(bnPrintTitles, 2);
    EXPECT_EQ(t.Names.FindBuiltIn(bnPrintTitles, 2), titles);
    // Eight names from the table of cases plus the titles make nine objects from the factory.
    EXPECT_EQ(t.Factory.Made[xcftNamesMember], 9);
    // A name set again loses a built-in kind when the text is an ordinary one.
    titles->SetName("Again");
    EXPECT_EQ(titles->BuiltIn, bnNone);
}

TEST(DefinedNames, LocalBeforeGlobalWithLettersFolded) {
    TNames t;
    t.Names.Add("Öre", -1);   // 0
    t.Names.Add("öre", 1);    // 1: local to sheet 1
    t.Names.Add("Other", -1); // 2
    // A sheet's own name wins, then the global one: sheet 1 finds entry 1, while sheet 0 has no
    // local entry and falls back to entry 0.
    struct {
        const char* name;
        int32_t sheet, found;
    } cases[] = {{"ÖRE", 1, 1},   {"öre", 1, 1},    {"öRE", 0, 0},     {"Öre", -1, 0},
                 {"other", 1, 2}, {"OTHER", -1, 2}, {"missing", 1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(t.Names.FindId(c.name, c.sheet), c.found) << c.name << " " << c.sheet;
    // FindIdInSheet has no such fallback, so sheet 2 gets -1 although a global name exists.
    EXPECT_EQ(t.Names.FindIdInSheet("ÖRE", 1), 1);
    EXPECT_EQ(t.Names.FindIdInSheet("ÖRE", 2), -1);
    // The hash is rebuilt after an Add.
    t.Names.Add("Later", -1);
    EXPECT_EQ(t.Names.FindId("LATER", -1), 3);
    // Clear must empty the hash together with the list, or the look-up would return an index that
    // is gone.
    t.Names.Clear();
    EXPECT_EQ(t.Names.FindId("Other", -1), -1);
    EXPECT_EQ(t.Names.Count(), 0);
}

TEST(DefinedNames, DeletesMarkAndCopiesSkipThem) {
    TNames t;
    for (const char* n : {"A", "B", "C", "D", "E"})
        t.Names.Add(n, -1)->Ptgs = {1, 2, 3};
    t.Names.Add(bnPrintArea, 0);
    t.Names.Add("L", 0);
    t.Names.Add("l", 0);
    // Without a sheet this deletes the global name, ignoring case. The entry stays in place,
    // emptied and marked, so that the indexes of the names behind it do not move: E remains at 4.
    t.Names.Delete("d");
    EXPECT_EQ(t.Names.Count(), 8);
    EXPECT_TRUE(t.Names.GetItems(3)->Deleted);
    EXPECT_EQ(t.Names.GetItems(3)->Name(), "");
    EXPECT_EQ(t.Names.GetItems(3)->PtgsSz(), 0);
    EXPECT_EQ(t.Names.GetItems(4)->Name(), "E");
    EXPECT_EQ(t.Names.FindId("D", -1), -1);
    EXPECT_EQ(t.Names.FindId("E", -1), 4);
    t.Names.Delete(bnPrintArea, 0);
    EXPECT_EQ(t.Names.FindBuiltIn(bnPrintArea, 0), nullptr);
    t.Names.Delete("L", 0); // every local entry of that name
    EXPECT_TRUE(t.Names.GetItems(6)->Deleted && t.Names.GetItems(7)->Deleted);
    // A new name goes to the end, at index 8, and does not reuse a marked entry.
    TXc12DefinedName* f = t.Names.Add("F", -1);
    EXPECT_EQ(t.Names.GetItems(8), f);

    TNames copy;
    copy.Names.Add("Own", -1);
    copy.Names.Assign(t.Names); // appends the 5 that are not deleted
    // A, B, C, E and F are copied behind "Own", which makes six, with F last at index 5.
    EXPECT_EQ(copy.Names.Count(), 6);
    EXPECT_EQ(copy.Names.GetItems(1)->Ptgs, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(copy.Names.FindId("F", -1), 5);

    // A copy of a name without tokens has none, whatever it held before.
    TXc12DefinedName target, source;
    target.Ptgs = {9};
    target.SimpleName = xsntArea;
    target.SimpleArea = {2, 1, 3, 0x8000 | 4, 5};
    source.SetName("Src");
    source.Comment = "c";
    target.Assign(source);
    EXPECT_TRUE(target.Ptgs.empty());
    EXPECT_EQ(target.Name(), "Src");
    EXPECT_EQ(target.Comment, "c");
    EXPECT_EQ(target.SimpleName, xsntNone);
    source.SimpleArea = {2, 1, 3, 0x8000 | 4, 5};
    // The column is stored with the flag bit 0x8000. Col1 masks it out, so 0x8004 reads as 4.
    EXPECT_EQ(source.Col1(), 4);
    EXPECT_EQ(source.SheetIndex(), 2);
}

// ---- the model root -------------------------------------------------------------------------

namespace {

// Factory and Errors are declared before Manager, which receives their addresses, so they are
// destroyed after it. CreateMembers is the second construction phase and must run before a test
// uses the manager's parts.
struct TRoot {
    TBookFactory Factory;
    TXLSErrorManager Errors;
    TXc12Manager Manager;
    explicit TRoot(const rtl::TFormatSettings& AFormat = rtl::TFormatSettings::Invariant())
        : Manager(&Factory, &Errors, AFormat) {
        Manager.CreateMembers();
    }
};

} // namespace

TEST(Manager, ConstructionSeparatorsAndVersion) {
    rtl::TFormatSettings sv;
    sv.DecimalSeparator = ',';
    sv.ListSeparator = ';';
    TRoot swedish(sv), plain;
    // With a comma as decimal sign the comma cannot also separate array columns, so the backslash
    // takes its place.
    EXPECT_EQ(swedish.Manager.ColSeparator(), u'\\');
    EXPECT_EQ(swedish.Manager.RowSeparator(), u';');
    EXPECT_EQ(plain.Manager.ColSeparator(), u',');
    EXPECT_EQ(plain.Manager.DefaultPaperSz, psA4);
    EXPECT_EQ(plain.Manager.StrSERIES, "Series");

    TXc12Manager& m = plain.Manager;
    // Setting the version also switches the shared string table, and a later version must switch
    // it back.
    m.SetVersion(xvExcel97);
    EXPECT_TRUE(m.SST().IsExcel97);
    for (TExcelVersion v : {xvExcel2007, xvOffice2007Encrypted}) {
        m.SetVersion(v);
        EXPECT_FALSE(m.SST().IsExcel97);
    }
    m.Filename = "/data/book.xlsx";
    EXPECT_EQ(m.GetFilenameAsXLS(), "/data/[book.xlsx]");
    m.Filename.clear();
    EXPECT_EQ(m.GetFilenameAsXLS(), "");
    EXPECT_TRUE(m.GetUseAlternateZip());
    // The setter has no effect: the getter still answers true.
    m.SetUseAlternateZip(false);
    EXPECT_TRUE(m.GetUseAlternateZip());
}

TEST(Manager, TablesClearAndReadBrackets) {
    TRoot r;
    TXc12Manager& m = r.Manager;
    m.Worksheets().Add();
    m.Worksheets().Add()->Tables().Add()->Name = "Table1";
    m.Worksheets().GetItems(1).Tables().Add()->Name = "Åtal";
    TXc12Tables* tables = nullptr;
    int32_t sheet = -1;
    // The result is the index within the sheet's own table list. The list and the sheet come back
    // through the reference parameters.
    EXPECT_EQ(m.FindTable("TABLE1", tables, sheet), 0);
    EXPECT_EQ(sheet, 1);
    EXPECT_EQ(tables, &m.Worksheets().GetItems(1).Tables());
    EXPECT_EQ(m.FindTable("åtal", tables, sheet), 1);
    // A search that finds nothing leaves the reference parameters untouched, so callers must test
    // the result before they use them.
    sheet = 9;
    EXPECT_EQ(m.FindTable("none", tables, sheet), -1);
    EXPECT_EQ(sheet, 9);
    EXPECT_EQ(m.FindPivotTable(nullptr), nullptr);

    int gridEvents = 0;
    // Counts only calls whose sender is the manager. BeforeRead and AfterRead have to be paired,
    // since the updating state lasts from one to the other.
    m.GridAfterRead = [&](void* sender) { gridEvents += sender == &m; };
    m.BeforeRead();
    EXPECT_TRUE(m.IsUpdating());
    m.AfterRead();
    EXPECT_FALSE(m.IsUpdating());
    EXPECT_EQ(gridEvents, 1);

    m.Workbook().DefinedNames().Add("N", -1);
    m.XLinks().Add();
    m.Clear();
    EXPECT_EQ(m.Worksheets().Count(), 0);
    EXPECT_EQ(m.XLinks().Count(), 0);
    EXPECT_EQ(m.Workbook().DefinedNames().Count(), 0);
    // Half a day is added to the date, so a cleared workbook is dated noon on 1 January 2000.
    EXPECT_EQ(m.DocProps().DateCreated(), rtl::EncodeDate(2000, 1, 1) + 0.5);
}

TEST(Manager, EventCellStepsThroughTheTargetArea) {
    TRoot r;
    TXc12Manager& m = r.Manager;
    TXLSEventCell& c = m.EventCell();
    EXPECT_EQ(c.TargetArea(), SetCellArea(0, 0, 255, 65535));
    // The arguments are the sheet, then first column, first row, last column and last row: C6:D7.
    c.SetTargetArea(0, 2, 5, 3, 6);
    c.Clear();
    // Clear puts the cell one column before the area, because each write event steps forward first
    // and then calls the handler: 1 becomes 2, which is C.
    EXPECT_EQ(c.Col(), 1);
    EXPECT_EQ(c.Row(), 5);
    m.FireWriteCellEvent(false); // no event: nothing happens
    EXPECT_EQ(c.Col(), 1);
    std::vector<std::string> handed;
    m.CellWriteEvent = [&](TXLSEventCell& cell) {
        handed.push_back(ColRowToRefStr(cell.Col(), cell.Row()));
    };
    m.FireWriteCellEvent(false);
    m.FireWriteCellEvent(false);
    EXPECT_EQ(handed, (std::vector<std::string>{"C6", "D6"}));
    // The step past D6 ends the row. It calls no handler, sets the cell inactive and places it
    // before the next row, so the row change takes one call of its own.
    m.FireWriteCellEvent(false);
    EXPECT_EQ(c.Col(), 1);
    EXPECT_EQ(c.Row(), 6);
    EXPECT_FALSE(c.GetActive());
    m.FireWriteCellEvent(true); // skipped: the cell stays
    EXPECT_EQ(c.Col(), 1);
    m.FireWriteCellEvent(false);
    EXPECT_EQ(handed.back(), "C7");
    c.Abort();
    m.FireWriteCellEvent(false);
    // After Abort the handler is not called again, so the list stays at C6, D6 and C7.
    EXPECT_EQ(handed.size(), 3u);

    c.Clear();
    EXPECT_TRUE(m.CheckDirectWrite());
    // A direct write is granted once per position; moving the cell with SetRef allows the next.
    EXPECT_FALSE(m.CheckDirectWrite()); // the same cell again
    c.SetRef("B9");
    EXPECT_TRUE(m.CheckDirectWrite());

    c.SetFloat(2);
    EXPECT_EQ(c.CellType(), xctFloat);
    c.SetFormula("A1+1");
    // A value set after a formula does not remove the formula. The type becomes the formula
    // variant of the value's type.
    c.SetFloat(2);
    EXPECT_EQ(c.CellType(), xctFloatFormula);
    c.SetString("s");
    EXPECT_EQ(c.CellType(), xctStringFormula);
    c.ClearValues();
    EXPECT_EQ(c.CellType(), xctNone);
    // ClearValues resets the type but not the stored string, so the type must be checked before a
    // value is read.
    EXPECT_EQ(c.ValString(), "s");
    int reads = 0;
    m.CellReadEvent = [&](TXLSEventCell& cell) { reads += &cell == &c; };
    m.FireReadCellEvent();
    EXPECT_EQ(reads, 1);
}

TEST(Manager, ProgressAndCursorsFromTheFactory) {
    TRoot r;
    TXc12Manager& m = r.Manager;
    std::vector<std::pair<int, double>> steps;
    // Without a handler BeginProgress does nothing visible, and the handler set afterwards
    // receives no late begin event.
    m.BeginProgress(xptReadFile, 4); // no event yet
    m.Progress = [&](TXLSProgressType, TXLSProgressState s, double v) { steps.push_back({s, v}); };
    m.BeginProgress(xptWriteFile, 4);
    // Work is reported as a share of the total, 1 / 4 = 0.25, and the end as 1. A total of 0 gives
    // no share, so only the begin event is sent.
    m.WorkProgress(1);
    m.EndProgress();
    m.BeginProgress(xptWriteFile, 0);
    m.WorkProgress(1); // a total of 0 reports no work
    EXPECT_EQ(steps, (std::vector<std::pair<int, double>>{
                         {xpsBegin, 0}, {xpsWork, 0.25}, {xpsEnd, 1}, {xpsBegin, 0}}));

    std::unique_ptr<TXLSRelCells> a = m.GrManager().CreateRelativeCells("Data!A1:B3");
    // A reference in parentheses is taken as a list of areas, even with a single entry.
    std::unique_ptr<TXLSRelCells> b = m.GrManager().CreateRelativeCells("(x)");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetFRef(), "Data!A1:B3");
    EXPECT_TRUE(b->IsList());
    EXPECT_EQ(m.VirtualCells().Count(), 2);
    a.reset(); // a freed cursor leaves the list
    EXPECT_EQ(m.VirtualCells().Count(), 1);
    EXPECT_EQ(m.VirtualCells().Items(0), b.get());
    // The test owns the cursors and the list only refers to them. Clear empties the list without
    // destroying b, whose later destruction must cope with no longer being in it.
    m.Clear(); // the cursors outlive the list
    EXPECT_EQ(m.VirtualCells().Count(), 0);
    EXPECT_EQ(b->GetFRef(), "(x)");

    TXc12DocProps& p = m.DocProps();
    p.SetCreator("Åsa");
    p.SetDateModified(rtl::EncodeDate(2024, 5, 6));
    EXPECT_EQ(p.Creator(), "Åsa");
    EXPECT_EQ(p.DateModified(), rtl::EncodeDate(2024, 5, 6));
    EXPECT_EQ(p.LastModifiedBy(), "");
    // This replaces the core properties with an empty root element. A setter changes an element
    // that exists but does not create one, and the getters then give an empty text or 0.
    m.FileData().DocPropsCore().LoadFromString("<cp:coreProperties/>");
    p.SetCreator("x"); // absent: nothing is written
    EXPECT_EQ(p.Creator(), "");
    EXPECT_EQ(p.DateCreated(), 0);
}
