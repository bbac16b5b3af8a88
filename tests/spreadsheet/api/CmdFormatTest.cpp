// The formatting command: its parts and marks, the colour object, default formats, recorded
// commands, applying to cells, areas, columns, rows and the sheet, the number-format builder
// and ranges.
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSCmdFormat5.h"
#include "spreadsheet/api/XLSColumns5.h"
#include "spreadsheet/api/XLSFormattedObj5.h"
#include "spreadsheet/api/XLSRange5.h"
#include "spreadsheet/api/XLSRows5.h"
#include "spreadsheet/api/XLSSelectedAreas5.h"
#include "spreadsheet/cells/XLSCellMMU5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12DataSST5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "spreadsheet/model/Xc12Manager5.h"

#include <gtest/gtest.h>

using namespace xls;

namespace {

// A fresh Book per test keeps formats and command state from carrying over. Cells are addressed
// column first and zero-based, so XF(1, 3) is cell B4. The helpers reach the first sheet, its
// style sheet and the stored format of a cell.
struct Book {
    Book() : C(rtl::TFormatSettings::Invariant()) { C.Errors().SaveToList = true; }
    TXLSWorksheet& S() { return *C.Items(0); }
    TXc12DataStyleSheet& Styles() { return C.Manager()->StyleSheet(); }
    TXc12XF* XF(int32_t ACol, int32_t ARow) { return S().CellFormat(ACol, ARow).XF(); }
    // Reads the line stored in this cell's own format. An edge shared with a neighbour shows up
    // here just when this cell is the one that stores it.
    TXc12CellBorderStyle Line(int32_t ACol, int32_t ARow, TXc12Border::TLine L) {
        return XF(ACol, ARow)->Border()->Lines[L].Style;
    }
    // Begins an edit on the workbook's command bound to the first sheet.
    TXLSCmdFormat& Cmd() {
        // BeginEdit drops the marks of the previous edit. CmdFormat() returns the same object both
        // times, so references a test already holds see the restart too.
        C.CmdFormat().BeginEdit(&S());
        return C.CmdFormat();
    }
    TTabulon5 C;
};

// Turns a thrown std::exception into its text so a test can compare it exactly. An action that
// does not throw yields the placeholder, which fails the comparison with a readable value.
std::string Message(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// The four outline sides of a cell as "TLRB" letters, '.' where the cell has no line.
std::string Sides(Book& b, int32_t c, int32_t r) {
    std::string s;
    s += b.Line(c, r, TXc12Border::Top) != cbsNone ? 'T' : '.';
    s += b.Line(c, r, TXc12Border::Left) != cbsNone ? 'L' : '.';
    s += b.Line(c, r, TXc12Border::Right) != cbsNone ? 'R' : '.';
    s += b.Line(c, r, TXc12Border::Bottom) != cbsNone ? 'B' : '.';
    return s;
}

} // namespace

// ---- Parts and marks ------------------------------------------------------------------------

TEST(CmdFormatParts, SettersMarkWhatTheyChange) {
    Book b;
    TXLSCmdFormat& f = b.Cmd();
    // Walks the enum by value, so it relies on the parts from cfoXFAlignment to cfoBorder being
    // consecutive.
    for (int o = cfoXFAlignment; o <= cfoBorder; ++o)
        EXPECT_FALSE(f.Assigned(static_cast<TCmdFmtObject>(o)));
    // A background colour with no pattern chosen in this edit implies a solid fill, and the
    // pattern is marked as well so that it gets applied.
    f.Fill().BackgroundColor().SetRGB(0xFF0000);
    EXPECT_EQ(f.Fill().PatternStyle(), efpSolid);
    EXPECT_TRUE(f.Fill().Assigned(cfipPattern));
    f.BeginEdit(nullptr);
    // Here the pattern is set first, so the colour that follows must leave it alone; the solid
    // fill is a fallback, not an override.
    f.Fill().SetPatternStyle(efpGray125);
    f.Fill().BackgroundColor().SetRGB(0xFF0000);
    EXPECT_EQ(f.Fill().PatternStyle(), efpGray125);
    f.BeginEdit(nullptr);
    // The pattern colour alone marks all three fill properties.
    f.Fill().PatternColor().SetRGB(0x00FF00);
    EXPECT_TRUE(f.Fill().Assigned(cfipBgColor) && f.Fill().Assigned(cfipPatColor) &&
                f.Fill().Assigned(cfipPattern));
    f.BeginEdit(nullptr);
    // A name made of blanks is ignored, and the font part as a whole stays unmarked.
    f.Font().SetName("  ");
    EXPECT_FALSE(f.Assigned(cfoFont));
    // Copying the default font marks underline alone, with the value xulNone; the other properties
    // from name to charset stay unmarked.
    f.Font().Assign(*b.Styles().Fonts().DefaultFont());
    for (int p = cffpName; p <= cffpCharset; ++p)
        EXPECT_EQ(f.Font().Assigned(static_cast<TCmdFmtFontProp>(p)), p == cffpUnderline) << p;
    EXPECT_EQ(f.Font().Underline(), xulNone);
    // A negative indent is dropped without marking the alignment.
    f.Alignment().SetIndent(-1);
    EXPECT_FALSE(f.Assigned(cfoXFAlignment));
    struct Rot {
        // Angles from 0 to 180 are stored as they are, and larger ones are cut to 180. Negative
        // angles are first limited to -90 and then stored as 90 minus the angle: -30 gives 120,
        // -120 gives 180. The value 255 is the exception and passes through unchanged.
        int in, stored;
    } rots[] = {{200, 180}, {45, 45}, {-30, 120}, {-90, 180}, {-120, 180}, {255, 255}, {0, 0}};
    for (const Rot& r : rots) {
        f.Alignment().SetRotation(r.in);
        EXPECT_EQ(f.Alignment().Rotation(), r.stored) << r.in;
    }
    // Locked is the starting state, and clearing it must not touch the hidden flag.
    EXPECT_TRUE(f.Protection().Locked());
    f.Protection().SetLocked(false);
    EXPECT_FALSE(f.Protection().Locked());
    EXPECT_FALSE(f.Protection().Hidden());
}

TEST(CmdFormatParts, ColourObject) {
    Book b;
    TXLSCmdFormat& f = b.Cmd();
    TXLSCmdFormatColor& c = f.Font().Color();
    EXPECT_EQ(c.IndexColor(), xcAutomatic);
    EXPECT_EQ(c.RGB(), 0u);
    // The two colour forms hold red and blue at opposite ends, so 0x0000FF comes back from RGB()
    // as 0xFF0000.
    c.SetTColor(0x0000FF); // red in 0x00BBGGRR
    EXPECT_EQ(c.RGB(), 0xFF0000u);
    EXPECT_TRUE(f.Font().Assigned(cffpColor));
    c.SetIndexColor(xcBlue);
    EXPECT_EQ(c.IndexColor(), xcBlue);
    // A swatch is stored as a theme colour plus a tint, not as a fixed RGB value.
    c.ExcelSwatch(3, 9);
    EXPECT_EQ(c.Color().ColorType, exctTheme);
    EXPECT_EQ(c.Color().Theme, cscDk2);
    EXPECT_EQ(c.Color().Tint, -0.5);
    // Tints are limited to 1, so 3 is cut down.
    c.SetTheme(cscAccent1, 3);
    EXPECT_EQ(c.Color().Tint, 1);
}

TEST(CmdFormatParts, DefaultsAndRecordedCommands) {
    Book b;
    TXLSCmdFormat& f = b.Cmd();
    f.Font().SetBold(true);
    TXLSDefaultFormat* d = f.AddAsDefault("HEADER");
    // Names are matched without regard to case: "HEADER" is found as "Header".
    EXPECT_EQ(f.Defaults().Find("Header"), d);
    EXPECT_EQ(f.Defaults().Find("Other"), nullptr);
    EXPECT_TRUE(d->XF()->Locked());
    EXPECT_TRUE(d->XF()->Font()->Has(xfsBold));
    // Taken out before Clear, because d belongs to the list being emptied while the format itself
    // stays in the style sheet and can still be examined.
    TXc12XF* xf = d->XF();
    f.Defaults().Clear();
    EXPECT_FALSE(xf->Locked()) << "the format is free again, its parts stay pinned";
    EXPECT_TRUE(xf->Font()->Locked());
    EXPECT_EQ(f.Defaults().Count(), 0);

    b.S().SetAsFloat(1, 1, 5);
    f.BeginEdit(&b.S());
    // A recorded border colour brings a line with it, medium when no style is given. This differs
    // from Border().Color(), which recolours existing lines and draws none.
    f.Commands().Add(xcfcBorderBottomColor, 0xFF0000);
    f.Commands().Add(xcfcFontBold);
    f.Apply(1, 1);
    // Apply uses the recorded commands up, so a second Apply would not repeat them.
    EXPECT_EQ(f.Commands().Count(), 0);
    const TXc12BorderPr& bottom = b.XF(1, 1)->Border()->Lines[TXc12Border::Bottom];
    EXPECT_EQ(bottom.Style, cbsMedium);
    EXPECT_EQ(bottom.ColorRGB(), 0xFF0000u);
    EXPECT_TRUE(b.XF(1, 1)->Font()->Has(xfsBold));
}

// ---- Applying -------------------------------------------------------------------------------

TEST(CmdFormatApply, MergeKeepsWhatIsNotSet) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.SetAsFloat(0, 1, 2);
    for (int r = 0; r <= 1; ++r) {
        s.Cell(0, r)->SetFontName("Arial");
        s.Cell(0, r)->SetFontSize(14);
        s.Cell(0, r)->SetFontColor(0xFF0000);
        s.Cell(0, r)->SetNumberFormat("0.00");
    }
    TXLSCmdFormat& f = b.Cmd();
    f.Font().SetBold(true);
    f.Apply(0, 0);
    f.Apply(0, 1);
    TXc12XF* xf = b.XF(0, 0);
    // Compares pointers: equal formats share one XF, so the same command merged into two equally
    // formatted cells must end at the same object.
    EXPECT_EQ(xf, b.XF(0, 1));
    EXPECT_EQ(xf->Font()->Name, "Arial");
    EXPECT_EQ(xf->Font()->Size, 14);
    EXPECT_EQ(Xc12ColorToRGB(xf->Font()->Color, 0), 0xFF0000u);
    EXPECT_TRUE(xf->Font()->Has(xfsBold));
    EXPECT_EQ(xf->NumFmt()->Value, "0.00");
    EXPECT_TRUE(xf->Apply() & ApplyBit(eafFont));

    // Replace mode starts from format 0.
    f.BeginEdit(&b.S());
    f.SetMode(xcfmReplace);
    // The fill is the one part marked here, so in replace mode the Arial font and the "0.00"
    // format fall back to the defaults.
    f.Fill().BackgroundColor().SetRGB(0xFFFF00);
    f.Apply(0, 0);
    // Back to merge mode, because the edits below use the same command object.
    f.SetMode(xcfmMerge);
    EXPECT_EQ(b.XF(0, 0)->Font()->Name, "Calibri");
    EXPECT_EQ(b.XF(0, 0)->NumFmt(), b.Styles().NumFmts().DefaultNumFmt());
    EXPECT_EQ(b.XF(0, 0)->Fill()->PatternType, efpSolid);

    f.BeginEdit(&b.S());
    f.Fill().BackgroundColor().SetRGB(0x00FF00);
    // No colour wins over the background set just before it in the same edit.
    f.Fill().SetNoColor(true);
    f.Apply(0, 0);
    EXPECT_EQ(b.XF(0, 0)->Fill()->PatternType, efpNone);

    f.BeginEdit(&b.S());
    // Hidden is added to the cell's protection; the locked bit it already had must survive.
    f.Protection().SetHidden(true);
    f.Apply(0, 1);
    EXPECT_EQ(b.XF(0, 1)->Protection(), CellProtectionBit(cpLocked) | CellProtectionBit(cpHidden));
}

TEST(CmdFormatApply, UnmarkedCommandStoresBlanksWithThePositionsFormat) {
    Book b;
    TXLSWorksheet& s = b.S();
    // The column and the row cross at (2, 4), which is where the precedence between their formats
    // is decided.
    s.Columns().Items(2).SetFontName("Arial");
    s.Rows().Items(4).SetFontName("Verdana");
    TXLSCmdFormat& f = b.Cmd();
    // The corners are sorted to columns 1-5 and rows 3-5. Nothing is marked, yet the empty
    // positions still become blank cells.
    f.Apply(5, 5, 1, 3); // corners in any order
    EXPECT_EQ(s.CellType(1, 3), xctBlank);
    EXPECT_EQ(s.CellType(5, 5), xctBlank);
    EXPECT_EQ(b.XF(2, 4)->Font()->Name, "Arial") << "the column's format before the row's";
    EXPECT_EQ(b.XF(3, 4)->Font()->Name, "Verdana");
    EXPECT_EQ(b.XF(3, 3)->Index(), 0);
    EXPECT_FALSE(s.FindCell(0, 0));
}

TEST(CmdFormatApply, BorderSidesByPosition) {
    Book b;
    TXLSCmdFormat& f = b.Cmd();
    f.Border().SetStyle(cbsThin);
    f.Border().Preset(cbspOutline);
    f.Apply(1, 1, 3, 3);
    // Indexed by row, then column, for the block that starts at cell (1, 1). The middle cell stays
    // without lines because the outline preset leaves inner edges alone.
    const char* outline[3][3] = {
        {"TL..", "T...", "T.R."}, {".L..", "....", "..R."}, {".L.B", "...B", "..RB"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Sides(b, c + 1, r + 1), outline[r][c]) << c << "," << r;

    Book b2;
    TXLSCmdFormat& g = b2.Cmd();
    g.Border().SetStyle(cbsThin);
    // In a 2x2 block, cell (0, 0) takes the outer top and left plus the inner right and bottom.
    // Cell (1, 1) keeps just its outer right and bottom, so no inner edge is stored twice.
    g.Border().Preset(cbspOutlineAndInside);
    g.Apply(0, 0, 1, 1);
    EXPECT_EQ(Sides(b2, 0, 0), "TLRB");
    EXPECT_EQ(Sides(b2, 1, 1), "..RB") << "inner lines are drawn on the cells before them";

    // Only a colour: existing lines are recoloured, none is drawn.
    g.BeginEdit(&b2.S());
    g.Border().Color().SetRGB(0x0000FF);
    // The bottom side means the bottom edge of the whole area. Cell (0, 1) lies on it and turns
    // blue; the bottom of (0, 0) is an inner edge and keeps its colour.
    g.Border().SetSide(cbsBottom, true);
    g.Apply(0, 0, 1, 1);
    EXPECT_EQ(b2.XF(0, 1)->Border()->Lines[TXc12Border::Bottom].ColorRGB(), 0x0000FFu);
    EXPECT_EQ(b2.XF(0, 1)->Border()->Lines[TXc12Border::Bottom].Style, cbsThin);
    EXPECT_EQ(b2.XF(0, 0)->Border()->Lines[TXc12Border::Bottom].ColorRGB(), 0u)
        << "an inner line is the inside side's, which was not set";
    // This cell has no line to recolour, so it must stay without one.
    g.Apply(4, 4);
    EXPECT_EQ(b2.Line(4, 4, TXc12Border::Bottom), cbsNone);

    g.BeginEdit(&b2.S());
    g.Border().Preset(cbspNone);
    g.Apply(0, 0);
    EXPECT_EQ(Sides(b2, 0, 0), "....");
}

TEST(CmdFormatApply, RowHeightsGrowWithTheFont) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.Rows().Items(2).SetHeightPt(10); // a custom height stays
    TXLSCmdFormat& f = b.Cmd();
    f.SetSetRowHeight(true);
    f.Font().SetSize(20);
    // Covers rows 1 and 2 in one call: the 20-point font raises row 1 to 24 points, while row 2
    // keeps the 10 points set by hand.
    f.Apply(0, 1, 0, 2);
    EXPECT_EQ(s.Rows().Items(1).HeightPt(), 24);
    EXPECT_EQ(s.Rows().Items(2).HeightPt(), 10);
    f.SetSetRowHeight(false);
}

// Formatting a cell that shows a rich shared string gives it its own copy of the string.
TEST(CmdFormatApply, RichTextCellGetsItsOwnString) {
    Book b;
    TXLSWorksheet& s = b.S();
    TXc12DataSST& sst = *s.Xc12Sheet()->SST();
    TXc12Font* red = b.Styles().Fonts().Add();
    red->Name = "Arial";
    red->Size = 10;
    red->IncRef();
    // Two runs split "abcdef" at position 3: "abc" in the default font and "def" in the Arial one.
    // Both fonts have their reference counts raised by hand for the runs that hold them.
    TXc12DynFontRunArray runs = {{0, b.Styles().Fonts().DefaultFont()}, {3, red}};
    b.Styles().Fonts().DefaultFont()->IncRef();
    int32_t idx = sst.AddFormattedString("abcdef", runs);
    // Both cells point at the same shared string, so an edit in place would change the second cell
    // as well.
    s.MMUCells().StoreString(0, 0, 0, idx);
    s.MMUCells().StoreString(0, 1, 0, idx);
    TXLSCmdFormat& f = b.Cmd();
    f.Font().SetBold(true);
    f.Apply(0, 0);
    EXPECT_EQ(s.GetAsString(0, 0), "abcdef");
    TXLSCellItem c0, c1;
    ASSERT_TRUE(s.MMUCells().FindCell(0, 0, c0));
    ASSERT_TRUE(s.MMUCells().FindCell(0, 1, c1));
    int32_t own = s.MMUCells().GetStringSST(c0);
    EXPECT_NE(own, idx);
    EXPECT_EQ(s.MMUCells().GetStringSST(c1), idx);
    const std::uint8_t* rec = sst.GetItems(own);
    // The copy keeps its two runs, and bold is merged into the run's own font, which is why the
    // second run is still Arial.
    ASSERT_EQ(TXc12DataSST::GetFontRunsCount(rec), 2);
    EXPECT_TRUE(sst.GetFontRun(rec, 1).Font->Has(xfsBold));
    EXPECT_EQ(sst.GetFontRun(rec, 1).Font->Name, "Arial");
    // The shared original must not turn bold, since cell (0, 1) still shows it.
    EXPECT_FALSE(sst.GetFontRun(sst.GetItems(idx), 1).Font->Has(xfsBold));
    EXPECT_TRUE(b.XF(0, 0)->Font()->Has(xfsBold));
}

TEST(CmdFormatApply, WholeColumnsRowsAndSheet) {
    Book b;
    TXLSWorksheet& s = b.S();
    // Fifty rows spaced 1000 apart, down to row 49000, leave wide gaps in which a wrongly stored
    // blank would show.
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 4; ++c)
            s.SetAsFloat(c, r * 1000, r);
    // The width must outlive a replace-mode edit: replacing concerns the format, not the column's
    // size.
    s.Columns().SetColWidth(1, 1, 5000);
    TXLSCmdFormat& f = b.Cmd();
    f.SetMode(xcfmReplace);
    f.Font().SetSize(15);
    f.Apply(1, 0, 2, 0xFFFFF); // all rows: through the column records, stored cells only
    f.SetMode(xcfmMerge);
    EXPECT_EQ(s.Columns().Items(1).Width(), 5000);
    EXPECT_EQ(s.Columns().Items(2).FontSize(), 15);
    EXPECT_EQ(b.XF(1, 49000)->Font()->Size, 15);
    EXPECT_FALSE(s.FindCell(1, 1)) << "no blank stored at empty positions";
    // The used area is recalculated before LastRow is read; a result of 49000 shows that
    // formatting whole columns stored nothing further down.
    s.CalcDimensions();
    EXPECT_EQ(s.LastRow(), 49000);

    f.BeginEdit(&s);
    f.Font().SetBold(true);
    // Row 3000 holds cells and row 3001 holds none, so this checks both the stored cells and the
    // format kept on the row record.
    f.ApplyRows(3000, 3001);
    EXPECT_TRUE(s.Rows().Items(3001).FontStyle() & FontStyleBit(xfsBold));
    EXPECT_TRUE(b.XF(0, 3000)->Font()->Has(xfsBold));
    EXPECT_EQ(b.XF(1, 3000)->Font()->Size, 15) << "merged into the cell's format";

    f.BeginEdit(&s);
    f.Font().SetUnderline(xulSingle);
    f.ApplySheet();
    // Columns 1 and 2 differ from the rest by size 15 and from each other by the width of 5000, so
    // the new underline cannot join them into fewer records.
    EXPECT_EQ(s.Columns().Records().Count(), 4) << "0, 1 (wider), 2, 3-16383";
    EXPECT_EQ(b.XF(3, 7000)->Font()->Underline, xulSingle);

    Book old;
    // The older file version has 256 columns, so a single record for the whole sheet must end at
    // index 255 instead of 16383.
    old.C.Manager()->SetVersion(xvExcel97);
    TXLSCmdFormat& g = old.Cmd();
    g.Font().SetBold(true);
    g.ApplySheet();
    ASSERT_EQ(old.S().Columns().Records().Count(), 1);
    EXPECT_EQ(old.S().Columns().Records().GetItems(0)->Max, 255);

    // Built directly on the manager and never given a sheet through BeginEdit, so Apply has
    // nowhere to write and throws.
    TXLSCmdFormat unbound(b.C.Manager());
    EXPECT_EQ(Message([&] { unbound.Apply(0, 0); }), "No worksheet defined fo Apply");
}

// ---- Number formats -------------------------------------------------------------------------

TEST(CmdFormatNumber, CodesFromFeatures) {
    Book b;
    TXLSCmdFormat& f = b.Cmd();
    TXLSCmdFormatNumber& n = f.Number();
    rtl::TFormatSettings sv = rtl::TFormatSettings::Invariant();
    sv.CurrencyString = "kr";
    // The builder keeps a pointer to sv, so the changes to CurrencyFormat made inside the cases
    // below reach it. sv must stay alive while formats are built.
    n.FormatSettings = &sv;
    struct Case {
        std::function<void(TXLSCmdFormatNumber&)> set;
        const char* code;
    } cases[] = {
        {[](auto& x) { x.SetDecimals(0); }, "0"},
        {[](auto& x) { x.SetDecimals(-3); }, "0"},
        {[](auto& x) { x.SetThousands(true), x.SetDecimals(2); }, "#,##0.00"},
        {[](auto& x) { x.SetThousands(true), x.SetDecimals(2), x.SetNegativeColor(0xFF0000); },
         "#,##0.00;[Red]#,##0.00"},
        {[](auto& x) {
             // With the sign shown, the positive section ends in a space-wide gap and the negative
             // one in a literal space, so their digits line up.
             x.SetThousands(true), x.SetDecimals(2), x.SetNegativeColor(0xFF0000),
                 x.SetNegativeColorShowSign(true);
         },
         "#,##0.00_ ;[Red]\\-#,##0.00\\ "},
        {[](auto& x) { x.SetDecimals(1), x.SetPercentage(true); }, "0.0%"},
        {[](auto& x) { x.SetDecimals(2), x.SetScientific(true); }, "0.00E+00"},
        {[](auto& x) { x.SetDecimals(4), x.SetFractions(xnffAsQuarters); }, "#\" \"?/4"},
        {[](auto& x) { x.SetDecimals(2), x.SetCurrencySymbolLCID(-1); }, "0.00"},
        {[&](auto& x) {
             // Currency format 3 puts the symbol after the number with a space between; format 0,
             // used further down, puts it directly in front.
             sv.CurrencyFormat = 3;
             x.SetDecimals(2), x.SetCurrencySymbolLCID(0);
         },
         "0.00 \"kr\""},
        {[&](auto& x) {
             sv.CurrencyFormat = 3;
             x.SetNegativeColor(0x0000FF), x.SetDecimals(2), x.SetCurrencySymbolLCID(1);
         },
         "0.00 \"kr\";[Blue]0.00 \"kr\""},
        {[&](auto& x) {
             sv.CurrencyFormat = 0;
             x.SetThousands(true), x.SetCurrencySymbolLCID(1);
         },
         "\"kr\"#,##0"},
    };
    for (const Case& c : cases) {
        // Starts every case with no features set. sv is not reset by this, so cases that show the
        // currency symbol set the layout themselves.
        f.BeginEdit(nullptr);
        c.set(n);
        EXPECT_EQ(n.Format(), c.code);
        EXPECT_TRUE(f.Assigned(cfoNumFmt));
    }
    f.BeginEdit(nullptr);
    n.SetThousands(true);
    n.SetDecimals(2);
    // Percentage hides the thousands separator but does not forget it: switching percentage off
    // brings "#,##0.00" back.
    n.SetPercentage(true);
    EXPECT_EQ(n.Format(), "0.00%");
    n.SetPercentage(false);
    EXPECT_EQ(n.Format(), "#,##0.00");
    // A colour that is not accepted throws before anything is stored, so both the negative colour
    // and the code stay as they were.
    EXPECT_EQ(Message([&] { n.SetNegativeColor(0x00FFFF); }), "Invalid negative color");
    EXPECT_EQ(n.NegativeColor(), TXLSCmdFormatNumber::NoNegativeColor);
    EXPECT_EQ(n.Format(), "#,##0.00");
}

// ---- Ranges ---------------------------------------------------------------------------------

TEST(Range, CornersAndShapes) {
    Book b;
    TXLSWorksheet& s = b.S();
    // r refers to the sheet's one range object, so later calls to s.Range move it too. The corners
    // are sorted: 5, 7, 2, 3 becomes columns 2-5 and rows 3-7.
    TXLSRange& r = s.Range(5, 7, 2, 3);
    EXPECT_EQ(r.GetCol1(), 2);
    EXPECT_EQ(r.GetRow2(), 7);
    EXPECT_EQ(r.RangeType(), xrtArea);
    EXPECT_EQ(s.Range(4, 4, 4, 9).RangeType(), xrtColumn);
    EXPECT_EQ(s.Range(1, 2, 6, 2).RangeType(), xrtRow);
    EXPECT_EQ(s.Range(3, 3, 3, 3).RangeType(), xrtCell);
    // Negative corners are pulled to 0 instead of being refused.
    s.Range(-5, -5, 3, 3);
    EXPECT_EQ(r.GetCol1(), 0);
    EXPECT_EQ(r.GetRow1(), 0);
    // Both columns lie beyond the last one, 16383, so no part of the range is on the sheet and the
    // call throws.
    EXPECT_EQ(Message([&] { s.Range(20000, 0, 25000, 3); }), "Range is outside sheet limits");
    EXPECT_EQ(r.GetCol2(), 3) << "the previous corners stay";
    s.RangeRef("B2:D4");
    EXPECT_EQ(r.GetCol1(), 1);
    EXPECT_EQ(r.GetRow2(), 3);
    // Text that cannot be read as a reference ends in the same error as a range off the sheet.
    EXPECT_EQ(Message([&] { s.RangeRef("nonsense"); }), "Range is outside sheet limits");
}

TEST(Range, EachWriteChangesOneProperty) {
    Book b;
    TXLSWorksheet& s = b.S();
    s.SetAsFloat(0, 0, 1);
    s.Cell(0, 0)->SetFontSize(20);
    s.SetAsFloat(1, 0, 1);
    s.Cell(1, 0)->SetFontColor(0x00FF00);
    // The cells start with different formats, so a write that copied one whole format over the
    // area would lose the size of 20 or the green colour.
    s.Range(0, 0, 2, 2).SetFontName("Arial");
    EXPECT_EQ(b.XF(0, 0)->Font()->Size, 20);
    EXPECT_EQ(s.Cell(1, 0)->FontColor(), 0x00FF00u);
    EXPECT_EQ(b.XF(1, 0)->Font()->Name, "Arial");
    EXPECT_EQ(s.CellType(2, 2), xctBlank) << "blanks at the empty positions";
    EXPECT_EQ(b.XF(2, 2)->Font()->Name, "Arial");

    // The outline follows the position in the range: corner (4, 4) gets top and left, the middle
    // cell (5, 5) nothing.
    s.Range(4, 4, 6, 6).SetBorderOutlineStyle(cbsThick);
    EXPECT_EQ(Sides(b, 4, 4), "TL..");
    EXPECT_EQ(Sides(b, 5, 4), "T...");
    EXPECT_EQ(Sides(b, 5, 5), "....");
    EXPECT_EQ(b.Line(6, 6, TXc12Border::Right), cbsThick);
    s.Range(4, 4, 6, 6).SetBorderTopColor(0xFF0000);
    EXPECT_EQ(b.XF(5, 4)->Border()->Lines[TXc12Border::Top].ColorRGB(), 0xFF0000u);
    EXPECT_EQ(b.Line(5, 5, TXc12Border::Top), cbsNone) << "a colour draws no line";

    int32_t before = b.XF(0, 0)->Index();
    // Neither this write nor a protection of 0 may change the cell, so its format index has to
    // stay the same.
    s.Range(0, 0, 0, 0).SetFontFamily(5);
    s.Range(0, 0, 0, 0).SetProtection(0);
    EXPECT_EQ(b.XF(0, 0)->Index(), before);
    // The hidden bit joins the locked one instead of replacing it.
    s.Range(0, 0, 0, 0).SetProtection(CellProtectionBit(cpHidden));
    EXPECT_EQ(b.XF(0, 0)->Protection(), CellProtectionBit(cpLocked) | CellProtectionBit(cpHidden));
}

TEST(CmdFormatApply, SelectedAreasEachTheirWay) {
    Book b;
    TXLSWorksheet& s = b.S();
    // A single cell far down column 5, to show that the column's stored cells are formatted along
    // with its record.
    s.SetAsFloat(5, 70000, 1);
    TCellAreas& areas = s.SelectedAreas();
    // Drops whatever selection the sheet starts with, so that just the two areas added here are
    // formatted.
    areas.Clear();
    areas.Add(1, 1, 2, 2);
    areas.Add(5, 0, 5, 0xFFFFF); // a whole column: its record, no blanks down the sheet
    TXLSCmdFormat& f = b.Cmd();
    f.Font().SetBold(true);
    // Without coordinates, Apply works through the sheet's selected areas: the small block gets
    // blanks in its empty cells, the whole column does not.
    f.Apply();
    EXPECT_EQ(s.CellType(2, 2), xctBlank);
    EXPECT_TRUE(b.XF(2, 2)->Font()->Has(xfsBold));
    EXPECT_TRUE(s.Columns().Items(5).FontStyle() & FontStyleBit(xfsBold));
    EXPECT_TRUE(b.XF(5, 70000)->Font()->Has(xfsBold));
    EXPECT_FALSE(s.FindCell(5, 3));
}
