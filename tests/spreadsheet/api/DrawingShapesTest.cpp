// Shapes, text boxes and charts placed on a worksheet by code: their content, unused ids,
// positions, the editors and their errors, the ten chart builders, the chart fonts, and a
// saved workbook judged by openpyxl, xmllint and LibreOffice (drawing_judge.py).
#include "spreadsheet/api/Tabulon5.h"
#include "spreadsheet/api/XLSRelCellsImpl5.h"
#include "spreadsheet/api/drawing/XLSDrawingChart5.h"
#include "spreadsheet/api/drawing/XLSDrawingShapes5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12StyleItems5.h"
#include "spreadsheet/schema/chart/ChartBuild.h"
#include "spreadsheet/schema/dml/drawing/vrkParseDrawing.h"
#include "tests/spreadsheet/model/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// A workbook with one sheet, which the tests build charts and shapes on. Sheet() and Drawing()
// reach into Book on each call, so what they return must not outlive the TBook.
struct TBook {
    // Clear(1) leaves the one sheet that Items(0) gives; the chart references expected below name
    // it 'Sheet1'.
    TBook() : Book(rtl::TFormatSettings::Invariant()) { Book.Clear(1); }
    TXLSWorksheet& Sheet() { return *Book.Items(0); }
    TXLSDrawing& Drawing() { return Sheet().Drawing(); }
    // A range of the sheet over the area.
    std::unique_ptr<TXLSRelCells> Range(int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                        int32_t ARow2) {
        // Columns and rows count from 0 and the end is included: (1, 0, 3, 9) is B1:D10. The
        // caller owns the range. Written as *b.Range(...) in a call, it lives only until that full
        // expression ends, so a builder must have taken what it needs by then.
        auto r = Sheet().CreateRelativeCells();
        r->SetArea(ACol1, ARow1, ACol2, ARow2);
        return r;
    }
    // The drawing part without the writer's line ends and blanks before ">" and "/>".
    std::string DrawingXml() {
        // The cast is unchecked: it holds as long as the drawing's owner is the drawing document.
        auto& doc = static_cast<xdr::TVRKDocXLSXDrawing&>(*Drawing().Xc12Drw()->Owner());
        std::string xml = doc.SaveToString(), out;
        // Line ends go everywhere, a blank only right before ">" or "/", so `<a:avLst />` becomes
        // `<a:avLst/>`. Text content is treated the same way, so a search must not count on such
        // blanks in it.
        for (std::size_t i = 0; i < xml.size(); ++i)
            if (xml[i] != '\r' && xml[i] != '\n' &&
                !(xml[i] == ' ' && i + 1 < xml.size() && (xml[i + 1] == '>' || xml[i + 1] == '/')))
                out += xml[i];
        return out;
    }
    TTabulon5 Book;
};

// The shape must already have its non-visual properties and an id; nothing is checked on the way.
std::uint32_t IdOf(const dml::TCT_Shape& AShape) {
    return *AShape.FNvSpPr->FCNvPr->FId;
}

// Every object of the drawing, in anchor order, with its id.
std::multiset<std::uint32_t> Ids(TXLSDrawing& ADrawing) {
    // A multiset keeps an id that occurs twice. Its size against that of a std::set made from it
    // shows the duplicate: {2, 2} has 2 elements, the set 1.
    std::multiset<std::uint32_t> ids;
    for (const auto& item : ADrawing.Xc12Drw()->FAnchors) {
        // Objects on other kinds of anchor are passed over, and below only shapes and graphic
        // frames (the charts) add an id.
        auto* a = dynamic_cast<xdr::TCT_TwoCellAnchor*>(item.Object.get());
        if (!a) continue;
        const auto& o = a->FEG_ObjectChoices;
        if (o.Get_Sp()) ids.insert(IdOf(*o.Get_Sp()));
        if (o.Get_GraphicFrame()) ids.insert(*o.Get_GraphicFrame()->FNvGraphicFramePr->FCNvPr->FId);
    }
    return ids;
}

// Turns a thrown EXLSError into its number, and a normal return into 0, so an action that is
// wrongly accepted fails the comparison. Other exceptions pass through. It needs a book without an
// error list, as with one the editors return null instead of throwing.
int32_t ErrorOf(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const EXLSError& e) {
        return e.Number();
    }
    return 0;
}

TEST(DrawingShapes, TextBoxesGetUnusedIdsAndNumberedNames) {
    TBook b;
    TXLSDrawing& d = b.Drawing();
    TXLSDrawingTextBox& first = d.InsertTextBox("one\rtwo", 1, 1, 3, 4);
    // The overload that takes the area as text can fail, so it returns a pointer, where the one
    // with cell numbers returns a reference.
    TXLSDrawingTextBox* second = d.InsertTextBox("x", "B2:D8");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(d.TextBoxes().Count(), 2);
    const dml::TCT_Shape& sp1 = *first.Anchor()->FEG_ObjectChoices.Get_Sp();
    const dml::TCT_Shape& sp2 = *second->Anchor()->FEG_ObjectChoices.Get_Sp();
    EXPECT_EQ(sp1.FNvSpPr->FCNvPr->FName, "TextBox 1");
    EXPECT_EQ(sp2.FNvSpPr->FCNvPr->FName, "TextBox 2");
    EXPECT_NE(IdOf(sp1), IdOf(sp2));
    EXPECT_EQ(first.PlainText(), "one\rtwo");
    // B2:D8 counted from 0 with the end included: column B is 1, row 2 is 1, column D is 3 and row
    // 8 is 7.
    EXPECT_EQ((std::array{second->Col1(), second->Row1(), second->Col2(), second->Row2()}),
              (std::array{1, 1, 3, 7}));
    EXPECT_EQ(second->Col1Offs(), 0);
    // Content: a white rectangle with a grey frame, marked as a text box.
    std::string xml = b.DrawingXml();
    // The fragments stop before the end of their elements, so attributes written after these do
    // not matter. The line width is in EMU, 12700 to the point: 9525 is 0.75 pt.
    for (const char* part : {"<xdr:cNvSpPr txBox=\"1\"", "<a:prstGeom prst=\"rect\"",
                             "<a:ln w=\"9525\" cmpd=\"sng\"", "<a:shade val=\"50000\""})
        EXPECT_NE(xml.find(part), std::string::npos) << part;

    // A text that is no area changes nothing and is reported.
    TXLSErrorList list;
    b.Book.Errors().SetErrorList(&list);
    EXPECT_EQ(d.InsertTextBox("y", "no area"), nullptr);
    // The count is still that of the two boxes above, so the refused call left no half-made box
    // behind.
    EXPECT_EQ(d.TextBoxes().Count(), 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Number, 3004);
}

TEST(DrawingShapes, InsertedShapeHasItsPresetPlaceAndThemeStyle) {
    TBook b;
    TXLSDrawing& d = b.Drawing();
    // Each corner is given as column, row, column offset, row offset, the offsets being fractions
    // of a cell: this shape starts half a column into column 1 and ends a quarter of a row into
    // row 4.
    TXLSDrawingShape& s = d.InsertShape(dml::ststEllipse, 1, 1, 0.5, 0, 3, 4, 0, 0.25);
    TXLSDrawingShape& s2 = d.InsertShape(dml::ststRect, 0, 0, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(s.ShapeType(), dml::ststEllipse);
    EXPECT_EQ(s2.ShapeType(), dml::ststRect);
    EXPECT_DOUBLE_EQ(s.Col1Offs(), 0.5);
    EXPECT_DOUBLE_EQ(s.Row2Offs(), 0.25);
    // At 9525 EMU to the pixel the column is 64 * 9525 = 609600 wide, and 0.5 of it is 304800.
    EXPECT_EQ(s.Anchor()->FFrom.FColOff, 304800); // half of a 64-pixel column
    std::multiset<std::uint32_t> ids = Ids(d);
    EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), 2u);
    std::string xml = b.DrawingXml();
    EXPECT_NE(xml.find("<a:prstGeom prst=\"ellipse\""), std::string::npos);
    // The style is matched as one string across several elements, which works only because
    // DrawingXml() has dropped the line ends between them. The order of elements and attributes
    // counts too.
    EXPECT_NE(xml.find("<xdr:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade "
                       "val=\"50000\"/></a:schemeClr></a:lnRef><a:fillRef idx=\"1\"><a:schemeClr "
                       "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr "
                       "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr "
                       "val=\"lt1\"/></a:fontRef></xdr:style>"),
              std::string::npos)
        << xml;

    // The editor changes the shape's own fill.
    std::unique_ptr<TXLSDrawingEditorShape> e = d.EditShape(s);
    // The editor works on the shape itself: the XML below shows the new fill while the editor is
    // still open, with no step to apply it.
    TXLSDrwFillChoice& fill = e->ShapeProperies().Fill();
    fill.SetFillType(xdftSolid);
    fill.AsSolid().Color().SetAsRGB(0x4472C4);
    // The file holds opacity in thousandths of a percent, not transparency: (1 - 0.25) * 100000
    // gives the alpha of 75000.
    fill.AsSolid().Color().SetTransparency(0.25);
    EXPECT_NE(b.DrawingXml().find("<a:srgbClr val=\"4472C4\"><a:alpha val=\"75000\"/>"),
              std::string::npos);
}

TEST(DrawingShapes, EditorsRefuseObjectsOfOtherKinds) {
    TBook b;
    TXLSDrawing& d = b.Drawing();
    d.Charts().MakeBarChart(*b.Range(0, 0, 1, 5), 3, 3, false, false);
    TXLSDrawingShape& shape = d.InsertShape(dml::ststRect, 0, 0, 0, 0, 1, 1, 0, 0);
    // Both calls compile, as the editors take any drawing object; the kind is found out at run
    // time, and each editor has its own error number.
    EXPECT_EQ(ErrorOf([&] { d.EditShape(d.Charts().Items(0)); }), 3102);
    EXPECT_EQ(ErrorOf([&] { d.EditTextBox(shape); }), 3101);
    TXLSErrorList list;
    // From here errors go to the list instead of being thrown, so the call refused above now
    // returns null and its number is read from LastError().
    b.Book.Errors().SetErrorList(&list);
    EXPECT_EQ(d.EditShape(d.Charts().Items(0)), nullptr);
    EXPECT_EQ(b.Book.Errors().LastError(), 3102);
    // Free-standing shape properties with a line.
    std::unique_ptr<TXLSDrwShapeProperies> props = d.CreateShapeProps();
    // ASSERT, as Line() is dereferenced next. These properties belong to no object of the drawing.
    ASSERT_TRUE(props->HasLine());
    props->Line()->SetWidth(1.5);
}

TEST(DrawingCharts, BuildersPlaceNameAndFillCharts) {
    TBook b;
    TXLSDrawing& d = b.Drawing();
    TXLSDrawingCharts& charts = d.Charts();
    // The range is B1:D10: one series per column, named by its cell in row 1, with rows 2 to 10 as
    // values.
    chart::TCT_ChartSpace* space = charts.MakeBarChart(*b.Range(1, 0, 3, 9), 2, 5, true, false);
    ASSERT_NE(space, nullptr);
    // The reference is used again after a second chart is added, so the collection must not move
    // its items when it grows.
    TXLSDrawingChart& c = charts.Items(0);
    EXPECT_EQ(c.ChartSpace(), space);
    // Only the top left cell is passed in; the builder adds 7 columns and 14 rows: 2 + 7 = 9 and 5
    // + 14 = 19.
    EXPECT_EQ((std::array{c.Col1(), c.Row1(), c.Col2(), c.Row2()}), (std::array{2, 5, 9, 19}));
    // The end cell still belongs to the chart, the column after it does not.
    EXPECT_EQ(charts.Find(9, 19), &c);
    EXPECT_EQ(charts.Find(10, 19), nullptr);
    auto* bar = space->FChart->FPlotArea->GetBarChart();
    ASSERT_EQ(bar->FEG_BarChartShared.FSerVrkList.Count(), 3);
    // Series 1 is the second column of the range, C.
    auto* ser = bar->FEG_BarChartShared.FSerVrkList[1];
    EXPECT_EQ(ser->FEG_SerieShared.FTx->FStrRef->GetF(), "'Sheet1'!$C$1");
    EXPECT_EQ(ser->FVal->FNumRef->GetF(), "'Sheet1'!$C$2:$C$10");

    charts.MakeLineChart(*b.Range(0, 0, 1, 3), 0, 20, false, chart::stmsDiamond);
    ASSERT_EQ(charts.Count(), 2);
    const auto& frame1 =
        *c.Anchor()->FEG_ObjectChoices.Get_GraphicFrame()->FNvGraphicFramePr->FCNvPr;
    const auto& frame2 =
        *charts.Items(1).Anchor()->FEG_ObjectChoices.Get_GraphicFrame()->FNvGraphicFramePr->FCNvPr;
    EXPECT_EQ(frame1.FName, "Chart 1");
    EXPECT_EQ(frame2.FName, "Chart 2");
    EXPECT_NE(*frame1.FId, *frame2.FId);

    // The editor reads the live range; a written text does not replace it.
    std::unique_ptr<TXLSDrawingEditorChart> e = d.EditChart(c);
    // The editor shows the first series, column B without its name cell.
    EXPECT_EQ(e->Values(), "'Sheet1'!$B$2:$B$10");
    e->SetValues("'Sheet1'!$A$1:$A$2");
    EXPECT_EQ(e->Values(), "'Sheet1'!$B$2:$B$10");
    EXPECT_EQ(d.EditChart(charts.Items(1))->Values(), ""); // no bar group
}

TEST(DrawingCharts, KindsWithTheirOwnSeriesAndAxes) {
    TBook b;
    TXLSDrawingCharts& charts = b.Drawing().Charts();
    auto* scatter =
        charts.MakeScatterChart(*b.Range(2, 0, 4, 9), 0, 0)->FChart->FPlotArea->GetScatterChart();
    // Of the three columns C to E the first gives the X values both series share, which leaves D
    // and E as Y values. No row is taken for names here: the references start at row 1.
    ASSERT_EQ(scatter->FSerVrkList.Count(), 2);
    for (auto& s : scatter->FSerVrkList)
        EXPECT_EQ(s->FXVal->FNumRef->GetF(), "'Sheet1'!$C$1:$C$10");
    EXPECT_EQ(scatter->FSerVrkList[1]->FYVal->FNumRef->GetF(), "'Sheet1'!$E$1:$E$10");
    auto* single =
        charts.MakeScatterChart(*b.Range(5, 0, 5, 9), 0, 0)->FChart->FPlotArea->GetScatterChart();
    ASSERT_EQ(single->FSerVrkList.Count(), 1);
    // A single column has none to spare for X, so it becomes the Y values of a series without X
    // values.
    EXPECT_EQ(single->FSerVrkList[0]->FXVal, nullptr);

    struct TBubble {
        int32_t LastRow;
        int Series;
    } bubbles[] = {{4, 2}, {3, 1}};
    // The counts fit one row of X values and two rows for each series: 5 rows give (5 - 1) / 2 = 2
    // series, 4 rows give 3 / 2 = 1 with a row left over, and the 2 rows refused below give none.
    for (const TBubble& t : bubbles) {
        auto* g = charts.MakeBubbleChart(*b.Range(0, 0, 3, t.LastRow), 0, 0, true)
                      ->FChart->FPlotArea->GetBubbleChart();
        ASSERT_EQ(g->FSerVrkList.Count(), t.Series);
        EXPECT_TRUE(*g->FSerVrkList[0]->FBubble3D->FVal);
        EXPECT_EQ(g->FSerVrkList[0]->FXVal->FNumRef->GetF(), "'Sheet1'!$A$1:$D$1");
    }
    // Too few rows for a bubble chart: refused, nothing added.
    int count = charts.Count();
    // A chart stands both in the collection and among the drawing's anchors, so both counts are
    // compared: a refusal must come before either is touched.
    std::size_t anchors = b.Drawing().Xc12Drw()->FAnchors.Count();
    EXPECT_THROW(charts.MakeBubbleChart(*b.Range(0, 0, 3, 1), 0, 0, false), EXLSError);
    EXPECT_EQ(charts.Count(), count);
    EXPECT_EQ(b.Drawing().Xc12Drw()->FAnchors.Count(), anchors);

    chart::TCT_Chart* surface = charts.MakeSurfaceChart(*b.Range(0, 0, 2, 5), 0, 0)->FChart.get();
    EXPECT_EQ(surface->FView3D->FPerspective->FVal, 30);
    EXPECT_EQ(surface->FView3D->FRAngAx, nullptr);
    EXPECT_NE(surface->FPlotArea->GetSurface3DChart(), nullptr);
    // The flag true selects the 3-D group, so GetLine3DChart() is the one to ask. Both columns are
    // series, and the marker is on the second as well.
    auto* line = charts.MakeLineChart(*b.Range(0, 0, 1, 5), 0, 0, true, chart::stmsCircle)
                     ->FChart->FPlotArea->GetLine3DChart();
    EXPECT_EQ(line->FEG_LineChartShared.FSerVrkList[1]->FMarker->FSymbol->FVal, chart::stmsCircle);
    for (auto* space : {charts.MakeAreaChart(*b.Range(0, 0, 1, 5), 0, 0, false),
                        charts.MakeRadarChart(*b.Range(0, 0, 1, 5), 0, 0),
                        charts.MakeDoughnutChart(*b.Range(0, 0, 1, 5), 0, 0),
                        charts.MakePieChart(*b.Range(0, 0, 1, 5), 0, 0, true),
                        charts.MakeOfPieChart(*b.Range(0, 0, 1, 5), 0, 0)})
        EXPECT_NE(space->FChart->FPlotArea, nullptr);
    // Eleven charts of different kinds have been built by now, and their ids must still differ
    // from one another.
    std::multiset<std::uint32_t> ids = Ids(b.Drawing());
    EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(DrawingCharts, FontsPassBetweenRunPropertiesAndTheStyleSheet) {
    dml::TCT_TextCharacterProperties rpr(nullptr);
    // Run properties hold the size in hundredths of a point: 1200 is read as 12, and 9 is written
    // as 900 further down.
    rpr.FSz = 1200;
    rpr.FB = true;
    rpr.Create_Latin()->FTypeface = "Arial";
    TXc12Font font;
    // A size other than the one in the run properties, so that the 12 below can only come from
    // them.
    font.Size = 10;
    TXLSDrawingCharts::GetChartFont(&rpr, font);
    EXPECT_EQ(font.Size, 12);
    EXPECT_TRUE(font.Has(xfsBold));
    EXPECT_FALSE(font.Has(xfsItalic));
    EXPECT_EQ(font.Name, "Arial");
    // With the size gone, the font keeps the 12 of the call before: what the run properties leave
    // out is not reset to a default.
    rpr.FSz.reset();
    TXLSDrawingCharts::GetChartFont(&rpr, font);
    EXPECT_EQ(font.Size, 12); // no size: unchanged

    // Black writes no fill; a colour comes back as it went.
    TXc12Font black;
    black.Size = 9;
    black.Name = "Calibri";
    black.Color = RGBColorToXc12(0x000000);
    dml::TCT_TextCharacterProperties out(nullptr);
    TXLSDrawingCharts::SetChartFont(&out, black);
    EXPECT_EQ(*out.FSz, 900);
    EXPECT_EQ(out.FA_EG_FillProperties.Get_SolidFill(), nullptr);
    TXc12Font red;
    // Copies size and name, so red differs from black in its colour alone; it is written over the
    // same run properties.
    red.Assign(black);
    red.Color = RGBColorToXc12(0xFF0000);
    TXLSDrawingCharts::SetChartFont(&out, red);
    TXc12Font back;
    TXLSDrawingCharts::GetChartFont(&out, back);
    EXPECT_EQ(Xc12ColorToRGB(back.Color, 0), 0xFF0000u);

    // On a chart text: the default run properties of the first paragraph.
    dml::TCT_TextBody body(nullptr);
    // The body starts without a paragraph, so the call has to make what it writes the font to.
    TXLSDrawingCharts::SetChartFont(&body, red);
    TXc12Font fromBody;
    TXLSDrawingCharts::GetChartFont(&body, fromBody);
    EXPECT_EQ(fromBody.Size, 9);
    EXPECT_EQ(fromBody.Name, "Calibri");
}

// The saved workbook as other programs see it; LibreOffice renders it when ZV_DRAWING_LO is
// set (the ctest drawing_render_judge).
TEST(DrawingShapes, SavedWorkbookJudgedByOtherPrograms) {
    TBook b;
    TXLSWorksheet& s = b.Sheet();
    s.SetAsString(1, 0, "North");
    s.SetAsString(2, 0, "South");
    s.SetAsString(3, 0, "West");
    // Fills B2:D10 under the names, leaving column A empty. Row 4, column 2 holds 4 * 2 + (4 % 3)
    // * 2 = 10.
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t c = 1; c <= 3; ++c)
            s.SetAsFloat(c, r, r * c + (r % 3) * 2);
    TXLSDrawing& d = b.Drawing();
    // Row 11 puts the chart below the table, which ends at row 9; the text box and the ellipse
    // stand to the right, one under the other.
    d.Charts().MakeBarChart(*b.Range(1, 0, 3, 9), 0, 11, true, false);
    d.InsertTextBox("one\rtwo", 9, 1, 11, 5);
    TXLSDrawingShape& shape = d.InsertShape(dml::ststEllipse, 9, 6, 0, 0, 11, 9, 0, 0);
    std::unique_ptr<TXLSDrawingEditorShape> e = d.EditShape(shape);
    e->ShapeProperies().Fill().SetFillType(xdftSolid);
    e->ShapeProperies().Fill().AsSolid().Color().SetAsRGB(0xC00000);
    e->ShapeProperies().Fill().AsSolid().Color().SetTransparency(0.25);

    std::string file = modeltest::TempPath("drawing.xlsx");
    b.Book.SaveToFile(file);
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const char* png = std::getenv("ZV_DRAWING_PNG"); // keeps the rendered pages
    // Without ZV_SOURCE_DIR the script is looked for from the parent of the working directory.
    // Error output is joined to the normal output, so a Python failure shows up in the comparison
    // below.
    std::string got = modeltest::Shell("/usr/bin/python3 '" + std::string(src ? src : "..") +
                                       "/tests/spreadsheet/api/drawing_judge.py' '" + file + "'" +
                                       (std::getenv("ZV_DRAWING_LO") ? " --lo" : "") +
                                       (png ? " --png '" + std::string(png) + "'" : "") + " 2>&1");
    // Removed before the result is looked at, since the skip returns from the test at once.
    fs::remove(file);
    if (got.rfind("SKIP", 0) == 0) GTEST_SKIP() << got;
    // The whole output must match, so a warning printed beside the "ok" fails the test too.
    EXPECT_EQ(got, "ok\n");
}

} // namespace
