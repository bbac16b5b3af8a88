// Read, write, read again: for the fixture drawings the written file passes xmllint, reads back
// to the same object tree as the original, and a second save gives the same bytes.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIChart.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIGradient.h"
#include "graphics/model/QvGDIGrid.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "graphics/svg/QvGDIReadSVGMini.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "tests/common/CountingNew.h"
#include "tools/svgdump/SvgDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <unistd.h>

namespace {

std::string FixtureDir() {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/svgwrite/";
}

struct TLoaded {
    TQvGDIManager Manager;
    std::vector<std::string> Errors;
};

void Load(TLoaded& ADrawing, const std::string& ABytes) {
    ADrawing.Manager.ErrorSink()->SetOnError(
        [&](const std::string& AText) { ADrawing.Errors.push_back(AText); });
    TQvGDIReadSVG reader(&ADrawing.Manager);
    reader.LoadFromBytes(ABytes);
    ADrawing.Manager.Evaluate();
}

std::string Write(TQvGDIManager& AManager) {
    rtl::TMemoryStream out;
    TQvGDIWriteSVG(&AManager).SaveToStream(out);
    return out.DataString();
}

// Formulas read from the drawings are evaluated, so the object trees compare by their results.
// The formula library is registered for these tests only; the others of this executable read
// drawings without it.
class WriteSvgRoundTrip : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        FSaved = QvGDIFormulaEngineFactory();
        QvGDIRegisterFormulaEngine();
    }
    void TearDown() override { QvGDIFormulaEngineFactory() = FSaved; }
    TQvGDIFormulaEngineFactory FSaved;
};

TEST_P(WriteSvgRoundTrip, RewriteReadsBackAndIsStable) {
    std::string original = rtl::ReadFileBytes(FixtureDir() + GetParam());
    TLoaded first, second, third;
    Load(first, original);
    EXPECT_TRUE(first.Errors.empty()) << first.Errors.front();
    std::string written = Write(first.Manager);
    Load(second, written);
    EXPECT_TRUE(second.Errors.empty()) << second.Errors.front() << "\n" << written;
    EXPECT_EQ(QvGDIDumpDrawing(second.Manager), QvGDIDumpDrawing(first.Manager)) << written;
    std::string again = Write(second.Manager);
    EXPECT_EQ(again, written);
    Load(third, again);
    EXPECT_EQ(Write(third.Manager), again);

    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("zv_rt_" + std::to_string(getpid()) + "_" + std::string(GetParam()));
    rtl::WriteFileAtomic(file.string(), written);
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WriteSvgRoundTrip,
                         testing::Values("shapes.svg", "texts.svg", "gradients.svg", "controls.svg",
                                         "gauges.svg", "grids.svg", "charts.svg"));

// The parts of extension objects the object-tree dump does not show.
TEST(WriteSvgRoundTripText, ExtensionPartsSurvive) {
    TLoaded g1, g2, c1, c2, r1, r2, k1, k2;
    Load(g1, rtl::ReadFileBytes(FixtureDir() + "gauges.svg"));
    Load(g2, Write(g1.Manager));
    Load(c1, rtl::ReadFileBytes(FixtureDir() + "charts.svg"));
    Load(c2, Write(c1.Manager));
    Load(r1, rtl::ReadFileBytes(FixtureDir() + "grids.svg"));
    Load(r2, Write(r1.Manager));
    Load(k1, rtl::ReadFileBytes(FixtureDir() + "controls.svg"));
    Load(k2, Write(k1.Manager));

    auto* speed = dynamic_cast<TQvGDIArcScaleObject*>(g2.Manager.Find("speed"));
    ASSERT_NE(speed, nullptr);
    ASSERT_EQ(speed->Ticks().Count(), 2);
    EXPECT_EQ(speed->Ticks()[1]->List()->Items(),
              (std::vector<std::string>{"0", "50", "1;5", "100"}));
    EXPECT_EQ(speed->Ticks()[0]->Frequency->Value(), 10);
    EXPECT_EQ(speed->Ticks()[1]->TextMargin->GetAsFloat(), 0);
    ASSERT_EQ(speed->Pointers().Count(), 2);
    EXPECT_EQ(speed->Pointers()[0]->OutOfScale->Value(), qgosHide);
    EXPECT_EQ(speed->Pointers()[0]->StartWidth->GetAsFloat(), 0);
    EXPECT_EQ(speed->Pointers()[1]->Object()->Value(), g2.Manager.Find("needle"));
    EXPECT_EQ(speed->StartAngle()->GetAsFloat(), 0);
    EXPECT_EQ(speed->Center()->R()->GetAsFloat(), 8);

    auto* chart = dynamic_cast<TQvGDIChartObject*>(c2.Manager.Find("sales"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Title()->Value(), "F\xC3\xB6rs\xC3\xA4ljning");
    EXPECT_TRUE(chart->ShowLegend()->GetAsBoolean());
    EXPECT_EQ(chart->Margins()->GetAsFloat(), 12);
    ASSERT_EQ(chart->Series().Count(), 2);
    EXPECT_EQ(chart->Series()[0]->Kind(), qgskLine);
    ASSERT_EQ(chart->Series()[0]->Count(), 3);
    EXPECT_EQ(chart->Series()[0]->Items(0)->FY->GetAsFloat(), 1.23456);
    EXPECT_EQ(chart->XAxis().ValueFmt->Value(), "%.1f");
    EXPECT_EQ(chart->YAxis().Offset->GetAsFloat(), 5);

    auto* grid = dynamic_cast<TQvGDIGridObject*>(r2.Manager.Find("goods"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Count(), 2);
    EXPECT_EQ(grid->RowCount()->Value(), 2);
    EXPECT_EQ(grid->GetRows(1)->Height()->GetAsFloat(), 40);
    EXPECT_EQ(grid->GetCells(1, 0)->Width()->GetAsFloat(), 200);
    EXPECT_EQ(grid->GetCells(1, 1)->HAlign()->Value(), qgaTrailing);

    auto* list = dynamic_cast<TQvGDICtrlListBoxObject*>(k2.Manager.Find("lb"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Values()->Items(), (std::vector<std::string>{"a b", "c", "d;e"}));
    auto* spin = dynamic_cast<TQvGDICtrlSpinEditObject*>(k2.Manager.Find("se"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->MaxValue()->Value(), 10);
}

TEST(WriteSvgRoundTripText, Utf8BytesUnderTheUtf8Declaration) {
    TLoaded d;
    Load(d, rtl::ReadFileBytes(FixtureDir() + "texts.svg"));
    std::string written = Write(d.Manager);
    EXPECT_NE(written.find("\xC3\x85sa &amp; \xC3\x96"
                           "berg &apos;AB&apos; \xE2\x82\xAC"),
              std::string::npos)
        << written;
}

} // namespace

// A primitive after the first that reads the drawing names it "SourceGraphic": without an "in"
// it would read back as taking the result before it.
TEST(WriteSvgRoundTripText, FilterInputsKeepTheDrawingAndTheResultBefore) {
    TLoaded d1, d2;
    Load(d1, "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><filter id=\"f\"><feGaussianBlur "
             "stdDeviation=\"2\"/><feBlend in=\"SourceGraphic\" mode=\"screen\"/><feComposite "
             "operator=\"in\" in2=\"SourceGraphic\"/></filter></defs><rect id=\"r\" width=\"5\" "
             "height=\"5\" filter=\"url(#f)\"/></svg>");
    const std::string written = Write(d1.Manager);
    Load(d2, written);
    const TQvGDIObjEffect* f = d2.Manager.Find("r")->Effect();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Count(), 3);
    auto* blend = dynamic_cast<const TQvGDIObjEffectComposite*>(f->Items(1));
    auto* comp = dynamic_cast<const TQvGDIObjEffectComposite*>(f->Items(2));
    ASSERT_TRUE(blend && comp) << written;
    EXPECT_EQ(blend->Input1, nullptr) << written;     // the drawing
    EXPECT_EQ(blend->Input2, f->Items(0)) << written; // the blur before it
    EXPECT_EQ(comp->Input1, f->Items(1)) << written;  // the blend before it
    EXPECT_EQ(comp->Input2, nullptr) << written;      // the drawing
    EXPECT_EQ(Write(d2.Manager), written);
}

// A picture primitive keeps its reference, its fit and the sides of its region the file gave
// (the others stay the default region's); a region's percentages stay percentages.
TEST(WriteSvgRoundTripText, FilterPicturesKeepTheirReferenceFitAndRegion) {
    TLoaded d1, d2;
    Load(d1, "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><filter id=\"f\"><feImage "
             "href=\"#g\" x=\"10\" width=\"50%\" preserveAspectRatio=\"xMinYMax slice\"/>"
             "<feImage href=\"pic.png\" preserveAspectRatio=\"none\"/><feGaussianBlur "
             "stdDeviation=\"2\" x=\"10%\" y=\"0\" width=\"80%\" height=\"50\"/></filter>"
             "</defs><rect id=\"g\" width=\"5\" height=\"5\"/><rect id=\"r\" width=\"5\" "
             "height=\"5\" filter=\"url(#f)\"/></svg>");
    const std::string written = Write(d1.Manager);
    Load(d2, written);
    const TQvGDIObjEffect* f = d2.Manager.Find("r")->Effect();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Count(), 3) << written;
    auto* ref = dynamic_cast<const TQvGDIObjEffectImage*>(f->Items(0));
    auto* file = dynamic_cast<const TQvGDIObjEffectImage*>(f->Items(1));
    ASSERT_TRUE(ref && file) << written;
    EXPECT_EQ(ref->RefId(), "g");
    EXPECT_EQ(ref->PreserveAspectRatio, "xMinYMax slice");
    ASSERT_NE(ref->Coords(), nullptr);
    EXPECT_EQ(ref->RegionDefaults, 0b1010) << "y and height left to the default region";
    EXPECT_DOUBLE_EQ(ref->Coords()->X()->GetAsFloat(), 10);
    EXPECT_TRUE(ref->Coords()->Width()->GetValPercent()) << written;
    EXPECT_DOUBLE_EQ(ref->Coords()->Width()->GetAsFloat(), 0.5);
    EXPECT_EQ(file->ImageName, "pic.png");
    EXPECT_FALSE(file->PreserveAspect->GetAsBoolean());
    EXPECT_EQ(file->Coords(), nullptr);
    const TQvGDIValueRect* blur = f->Items(2)->Coords();
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(blur->X()->GetValPercent()) << written;
    EXPECT_DOUBLE_EQ(blur->X()->GetAsFloat(), 0.1);
    EXPECT_FALSE(blur->Height()->GetValPercent());
    EXPECT_EQ(Write(d2.Manager), written);
}

// A table keeps whether it is auto-sized and its sizes, percentages as percentages.
TEST(WriteSvgRoundTripText, GridSizesAndAutoSizeSurvive) {
    TLoaded d1, d2;
    Load(d1, "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:qv=\"q\"><qv:grid id=\"fixed\" "
             "width=\"100\" height=\"60\" qv:autoSize=\"false\"><qv:row height=\"50%\"><qv:cell "
             "width=\"30\"/><qv:cell width=\"70%\"/></qv:row><qv:row><qv:cell/></qv:row>"
             "</qv:grid><qv:grid id=\"auto\" width=\"10\" height=\"10\"><qv:row height=\"40\">"
             "<qv:cell/></qv:row></qv:grid></svg>");
    const std::string written = Write(d1.Manager);
    Load(d2, written);
    auto* fixed = dynamic_cast<TQvGDIGridObject*>(d2.Manager.Find("fixed"));
    auto* autoSized = dynamic_cast<TQvGDIGridObject*>(d2.Manager.Find("auto"));
    ASSERT_TRUE(fixed && autoSized) << written;
    EXPECT_FALSE(fixed->AutoSize()->GetAsBoolean()) << written;
    EXPECT_TRUE(autoSized->AutoSize()->GetAsBoolean()) << written;
    ASSERT_EQ(fixed->Count(), 2);
    ASSERT_EQ(fixed->GetRows(0)->Count(), 2);
    const TQvGDIValue* h = fixed->GetRows(0)->Height();
    EXPECT_TRUE(h->GetValPercent());
    EXPECT_DOUBLE_EQ(h->GetAsFloat(), 0.5);
    EXPECT_FALSE(fixed->GetCells(0, 0)->Width()->GetValPercent());
    EXPECT_DOUBLE_EQ(fixed->GetCells(0, 0)->Width()->GetAsFloat(), 30);
    EXPECT_TRUE(fixed->GetCells(1, 0)->Width()->GetValPercent());
    EXPECT_DOUBLE_EQ(fixed->GetCells(1, 0)->Width()->GetAsFloat(), 0.7);
    EXPECT_DOUBLE_EQ(fixed->GetRows(1)->Height()->GetAsFloat(), 25) << "the default";
    EXPECT_DOUBLE_EQ(autoSized->GetRows(0)->Height()->GetAsFloat(), 40);
    EXPECT_EQ(Write(d2.Manager), written);
}

// Gradient percentages are fractions of the box or of the viewport, kept as percentages; a
// height given to one end of a vector leaves the other end at 0.
TEST(WriteSvgRoundTripText, GradientPercentagesSurvive) {
    TLoaded d1, d2;
    Load(d1, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
             "<linearGradient id=\"a\" x2=\"40%\"><stop/></linearGradient>"
             "<linearGradient id=\"b\" x1=\"15%\" y2=\"80%\" gradientUnits=\"userSpaceOnUse\">"
             "<stop/></linearGradient><rect id=\"ra\" width=\"9\" height=\"9\" "
             "fill=\"url(#a)\"/><rect id=\"rb\" width=\"9\" height=\"9\" fill=\"url(#b)\"/></svg>");
    const std::string written = Write(d1.Manager);
    Load(d2, written);
    for (TLoaded* d : {&d1, &d2}) {
        auto gradient = [&](const char* AId) {
            auto* rect = dynamic_cast<TQvGDIRectObject*>(d->Manager.Find(AId));
            return rect ? dynamic_cast<TQvGDILinearGradient*>(rect->Fill()->Gradient()) : nullptr;
        };
        TQvGDILinearGradient *a = gradient("ra"), *b = gradient("rb");
        ASSERT_TRUE(a && b) << written;
        EXPECT_DOUBLE_EQ(a->X2()->GetAsFloat(), 0.4) << written;
        EXPECT_DOUBLE_EQ(b->X1()->GetAsFloat(), 0.15) << written;
        EXPECT_TRUE(b->X1()->GetValPercent()) << written;
        EXPECT_DOUBLE_EQ(b->Y1()->GetAsFloat(), 0) << written;
        EXPECT_DOUBLE_EQ(b->Y2()->GetAsFloat(), 0.8) << written;
        EXPECT_TRUE(b->Y2()->GetValPercent()) << written;
    }
    EXPECT_EQ(Write(d2.Manager), written);
}

// A nested svg's overflow and an image's percentage sizes are written back as read.
TEST(WriteSvgRoundTripText, OverflowAndImagePercentagesSurvive) {
    TLoaded d1, d2;
    Load(d1, "<svg xmlns=\"http://www.w3.org/2000/svg\"><svg id=\"n\" width=\"9\" height=\"9\" "
             "overflow=\"visible\"/><image id=\"i\" width=\"100%\" height=\"50%\" "
             "href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GGPAAAAEklEQV"
             "R4nGP4z8CAibAIUUUUAKEvIt57lX2fAAAAAElFTkSuQmCC\"/></svg>");
    const std::string written = Write(d1.Manager);
    EXPECT_NE(written.find("overflow=\"visible\""), std::string::npos) << written;
    EXPECT_NE(written.find("width=\"100%\" height=\"50%\""), std::string::npos) << written;
    Load(d2, written);
    EXPECT_EQ(Write(d2.Manager), written);
}

// The ids a saved drawing shows: objects without one get the kind's name and the drawing's
// running number, skipping names taken; an id the file gives is kept unless taken (in any
// case), also when it looks like one the drawing makes. Formulas and look-ups find objects by
// the ids they show, made ones included.
TEST(WriteSvgRoundTripText, IdsTheSavedFileShows) {
    const TQvGDIFormulaEngineFactory saved = QvGDIFormulaEngineFactory();
    QvGDIRegisterFormulaEngine();
    TLoaded drawing;
    Load(drawing, R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<rect id="rect7" x="1" y="1" width="5" height="5"/>
<rect x="2" y="2" width="5" height="5"/>
<rect id="RECT8" x="2" y="2" width="5" height="5"/>
<g id="G1"><circle cx="3" cy="3" r="2"/><text x="1" y="9">a<tspan>b</tspan></text></g>
<rect id="dup" x="3" y="3" width="5" height="5"/>
<rect id="DUP" x="4" y="4" width="5" height="5"/>
<ellipse cx="5" cy="5" rx="2" ry="1"/><path d="M0 0L9 9"/>
<rect id="circle13" x="5" y="5" width="5" height="5"/><rect x="6" y="6" width="7" height="5"/>
</svg>)");
    TQvGDIManager& m = drawing.Manager;
    const std::string written = Write(m);
    std::string shown;
    for (size_t at = written.find(" id=\""); at != std::string::npos;
         at = written.find(" id=\"", at + 1))
        shown += written.substr(at + 5, written.find('"', at + 5) - at - 5) + " ";
    EXPECT_EQ(shown, "rect7 rect8 rect10 G1 circle12 text13 textspan14 dup rect17 ellipse18 "
                     "path19 circle13 rect21 ");

    ASSERT_NE(m.Find("Rect8"), nullptr);
    EXPECT_EQ(m.Find("Rect8")->Id(), "rect8");
    EXPECT_EQ(m.Find("rect9"), nullptr);  // given up for "RECT8", which was taken
    EXPECT_EQ(m.Find("rect20"), nullptr); // given up for "circle13"
    ASSERT_NE(m.Find("CIRCLE12"), nullptr);
    EXPECT_EQ(m.Find("CIRCLE12")->Type(), qgotCircle);
    EXPECT_EQ(m.Find("circle13")->Type(), qgotRect);
    EXPECT_EQ(m.Find("arcr21"), nullptr);
    EXPECT_EQ(m.FindAll("rect").size(), 5u);
    EXPECT_DOUBLE_EQ(m.EvaluateAsFloat("circle12.r + RECT21.width"), 9);
    EXPECT_TRUE(drawing.Errors.empty()) << drawing.Errors.front();
    EXPECT_EQ(m.RootSVG()->AddRect()->Id(), "rect22");
    EXPECT_NE(Write(m).find(" id=\"rect22\""), std::string::npos);

    QvGDIFormulaEngineFactory() = saved;
}

// Circles and the dialect's arcs are read and written by their kinds' property tables: a
// circle's lengths take percentages of the view (the radius of its diagonal), the arcs' values
// are plain numbers, a value at its default is left out, and the band's first radius is "r1".
TEST(WriteSvgRoundTripText, CirclesAndArcsByTheirPropertyTables) {
    TLoaded d1, d2;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><circle id="c" cx="10%" cy="50%" r="1%"/>)"
             R"(<qv:arc id="a" cx="20" r="8" startAngle="30" sweepAngle="45"/>)"
             R"(<qv:arcR2 id="b" cx="1" cy="2" r1="3" r2="4" sweepAngle="90"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty());
    const std::string written = Write(d1.Manager);
    for (const char* part : {R"(<circle id="c" cx="30" cy="200" r="3.53553390593274")",
                             R"(<qv:arc id="a" cx="20" r="8" startAngle="30" sweepAngle="45")",
                             R"(<qv:arcR2 id="b" cx="1" cy="2" r1="3" r2="4" sweepAngle="90")"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    Load(d2, written);
    auto* band = dynamic_cast<TQvGDIArcR2Object*>(d2.Manager.Find("b"));
    ASSERT_NE(band, nullptr) << written;
    EXPECT_EQ(band->R()->GetAsFloat(), 3);
    EXPECT_EQ(band->R2()->GetAsFloat(), 4);
    EXPECT_EQ(band->SweepAngle()->GetAsFloat(), 90);
    EXPECT_EQ(Write(d2.Manager), written);
}

// Kinds read and written from their property tables: lengths, plain numbers, defaults left out
// (or, where a start value is no default, always written), corner radii as a pair, and bare
// formulas of a plot's own variable.
TEST(WriteSvgRoundTripText, KindsByTheirPropertyTables) {
    TLoaded d1, d2;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><rect id="r1" x="1" y="2" width="30" height="20" )"
             R"(rx="auto" ry="4"/><rect id="r2" width="10" height="10" rx="3"/>)"
             R"(<rect id="r3" width="10" height="10" rx="-1" ry="2"/>)"
             R"(<rect id="r4" width="10" height="10" rx="3" ry="0"/>)"
             R"(<line id="l" x1="10%" x2="5" y2="50%"/><use id="u" href="#r1" x="5" y="6" )"
             R"(width="7" height="8"/><qv:function id="f" x="_inc*10" y="_inc*_inc" )"
             R"(valueInc="0.25"/><qv:textRect id="t" width="50" height="30">Hi</qv:textRect>)"
             R"(<qv:scrollScale id="s" width="100" height="10" value="50" valueInc="10" )"
             R"(decimals="0"/><qv:arcScale id="a" cx="50" cy="60" r="100" startAngle="0"/>)"
             R"(<qv:ClipRect id="c" x1="1" y1="2" x2="3" y2="4"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const std::string written = Write(d1.Manager);
    for (const char* part : {R"(<rect id="r1" x="1" y="2" rx="4" ry="4" width="30" height="20")",
                             R"(<rect id="r2" rx="3" ry="3" width="10" height="10")",
                             R"(<rect id="r3" rx="2" ry="2" width="10" height="10")",
                             R"(<rect id="r4" rx="3" ry="0" width="10" height="10")",
                             R"(<line id="l" x1="30" x2="5" y2="200")",
                             R"(<use id="u" x="5" y="6" width="7" height="8" href="#r1")",
                             R"(<qv:function id="f" x="_inc*10" y="_inc*_inc" valueInc="0.25")",
                             R"(<qv:textRect id="t" height="30")",
                             R"(<qv:scrollScale id="s" width="100" height="10" value="50" )"
                             R"(valueInc="10" decimals="0")",
                             R"(<qv:arcScale id="a" cx="50" cy="60" startAngle="0")",
                             R"(<qv:ClipRect id="c" x1="1" y1="2" x2="3" y2="4")"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    Load(d2, written);
    EXPECT_EQ(Write(d2.Manager), written);
    auto* r4 = dynamic_cast<TQvGDIRoundRectObject*>(d2.Manager.Find("r4"));
    ASSERT_NE(r4, nullptr);
    EXPECT_EQ(r4->RY()->GetAsFloat(), 0);
}

// Drawn controls and fill-in fields by their property tables: the box always (plain numbers),
// then the font, then the kind's own values (defaults left out), then the paint; a fill-in
// field's class and property texts are kept exactly as written, also where they start with "=".
TEST(WriteSvgRoundTripText, ControlsByTheirPropertyTables) {
    TLoaded d1, d2;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><qv:ctrlButton id="b" x="0" y="2" width="30" height="20" )"
             R"(qv:target="t" qv:text="Go" font-size="10"/>)"
             R"(<qv:ctrlCheckBox id="c" x="1" y="2" width="3" height="4" qv:checked="true"/>)"
             R"(<qv:ctrlSpinEdit id="s" x="1" y="2" width="3" height="4" value="5" qv:max="100" )"
             R"(qv:min="-2" qv:format="hh:mm"/><qv:ctrlListBox id="l" x="1" y="2" width="3" )"
             R"(height="4" values="a;b" value="1"/><qv:ctrlBarCode id="bc" x="1" y="2" )"
             R"(width="3" height="4" type="7" value="42"/><qv:control id="f" x="5" y="6" )"
             R"(width="70" height="8" values="=Text;MaxLength=5" value="TEdit"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const std::string written = Write(d1.Manager);
    const std::string box = R"( x="1" y="2" width="3" height="4")";
    const std::string font = R"( font-family="Arial" font-size="12")";
    for (const std::string& part :
         {std::string(R"(<qv:ctrlButton id="b" x="0" y="2" width="30" height="20" )"
                      R"(font-family="Arial" font-size="10" qv:text="Go" qv:target="t"/>)"),
          R"(<qv:ctrlCheckBox id="c")" + box + R"( qv:checked="true"/>)",
          R"(<qv:ctrlSpinEdit id="s")" + box + font +
              R"( value="5" qv:min="-2" qv:format="hh:mm" fill="#a0a0a0"/>)",
          R"(<qv:ctrlListBox id="l")" + box + font + R"( value="1" values="a;b"/>)",
          R"(<qv:ctrlBarCode id="bc")" + box + font + R"( value="42" type="7"/>)",
          R"(<qv:control id="f" x="5" y="6" width="70" height="8")" + font +
              R"( value="TEdit" values="=Text;MaxLength=5"/>)"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    Load(d2, written);
    EXPECT_EQ(Write(d2.Manager), written);
    auto* field = dynamic_cast<TQvGDIControlObject*>(d2.Manager.Find("f"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->CtrlValue()->Formula(), nullptr);
    EXPECT_EQ(field->CtrlValue()->Value(), "=Text;MaxLength=5");
    auto* check = dynamic_cast<TQvGDICtrlCheckBoxObject*>(d2.Manager.Find("c"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->Checked()->GetAsBoolean());
}

// Every attribute the kinds' property tables spell is one the SVG reader knows: a misspelt name
// would be written but never read back.
TEST(WriteSvgRoundTripText, EverySpelledNameIsAnAttributeTheReaderKnows) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    TQvGDIArcScaleObject* scale = root->AddArcScale();
    TQvGDIChartObject* chart = root->AddChart();
    const TQvGDIObject* objects[] = {scale,
                                     root->AddCircle(),
                                     root->AddArc(),
                                     root->AddArcR2(),
                                     root->AddRect(),
                                     root->AddRoundedRect(),
                                     root->AddLine(),
                                     root->AddUse(),
                                     root->AddFunction(),
                                     root->AddTextRect(),
                                     root->AddZeroText(),
                                     root->AddScrollScale(),
                                     root->AddLineScale(),
                                     chart,
                                     root->AddGrid(),
                                     root->AddControl(),
                                     root->AddLayout(),
                                     root->AddBitmapGroup(),
                                     root->AddClipRect(),
                                     root->AddCtrlButton(),
                                     root->AddCtrlCheckBox(),
                                     root->AddCtrlEdit(),
                                     root->AddCtrlSpinEdit(),
                                     root->AddCtrlListBox(),
                                     root->AddCtrlVirtualListBox(),
                                     root->AddCtrlSpinSelect(),
                                     root->AddCtrlBarCode()};
    std::vector<TQvGDISpelledProperty> spelled;
    for (const TQvGDIObject* o : objects)
        o->SpelledProperties(spelled);
    scale->Ticks().AddObj()->SpelledProperties(spelled);
    scale->Pointers().AddObj()->SpelledProperties(spelled);
    chart->XAxis().SpelledProperties(spelled);
    chart->Series().AddObj()->SpelledProperties(spelled);
    TQvGDITextObject* text = root->AddText();
    text->SpelledProperties(spelled);
    text->Add()->SpelledProperties(spelled);
    TQvGDIGridObject* grid = root->AddGrid();
    grid->SetRowsCols(1, 1);
    grid->GetRows(0)->SpelledProperties(spelled);
    grid->GetRows(0)->GetCells(0)->SpelledProperties(spelled);
    EXPECT_GT(spelled.size(), 100u);
    for (const TQvGDISpelledProperty& p : spelled) {
        TSVGAttributeType attribute;
        EXPECT_TRUE(TVRKDocSVG::FindAttribute(p.Name, attribute)) << p.Name;
    }
}

// Ticks, pointers and a table's sizing by their property tables: named members ("baseline" read
// as the last alignment, written "trailing"), flags written where they are not the default.
TEST(WriteSvgRoundTripText, GaugePartsAndTablesByTheirPropertyTables) {
    TLoaded d1, d2;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><qv:arcScale id="a" cx="50" cy="60" r="100">)"
             R"(<qv:tick frequency="5" length="0.1" align="baseline" text-align="center" )"
             R"(textEnd="2" rotateText="up" qv:360ShowLast="true"/>)"
             R"(<qv:tick frequency="2" length="0.2" rotateText="sideways"/>)"
             R"(<qv:pointer value="3" qv:outOfScale="Clamp"/></qv:arcScale>)"
             R"(<qv:grid id="g" width="50" height="20" qv:autoSize="false"/>)"
             R"(<qv:grid id="h" width="50" height="20"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const std::string written = Write(d1.Manager);
    for (const char* part :
         {R"(<qv:tick frequency="5" length="0.1" align="trailing" text-align="center" textEnd="2" )"
          R"(rotateText="up" qv:360ShowLast="true" stroke=)",
          R"(<qv:tick frequency="2" length="0.2" align="leading" text-align="trailing" )"
          R"(textEnd="0" stroke=)",
          R"(<qv:pointer value="3" length="0.8" qv:outOfScale="Clamp"/>)",
          R"(<qv:grid id="g" width="50" height="20" qv:autoSize="false" stroke=)",
          R"(<qv:grid id="h" width="50" height="20" stroke=)"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    Load(d2, written);
    EXPECT_EQ(Write(d2.Manager), written);
    auto* scale = dynamic_cast<TQvGDIArcScaleObject*>(d2.Manager.Find("a"));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->Ticks().Count(), 2);
    EXPECT_EQ(scale->Ticks().Items(0)->Align->Value(), qgaTrailing);
    EXPECT_EQ(scale->Ticks().Items(0)->RotateText->Value(), qgrtUp);
    EXPECT_EQ(scale->Pointers().Items(0)->OutOfScale->Value(), qgosClamp);
}

// A drawn button's or edit's text is always written, so one the user emptied stays empty.
TEST(WriteSvgRoundTripText, EmptiedControlTextsStayEmpty) {
    TLoaded d1;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><qv:ctrlButton id="b" qv:text=""/>)"
             R"(<qv:ctrlEdit id="e" qv:text=""/><qv:ctrlButton id="d"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const auto text = [](TLoaded& ADrawing, const char* AId) -> std::string {
        TQvGDIObject* o = ADrawing.Manager.Find(AId);
        if (auto* b = dynamic_cast<TQvGDICtrlButtonObject*>(o)) return b->Text()->Value();
        if (auto* e = dynamic_cast<TQvGDICtrlEditObject*>(o)) return e->Text()->Value();
        return "(no control)";
    };
    const std::string written = Write(d1.Manager);
    TLoaded full, mini;
    Load(full, written);
    rtl::TMemoryStream in(written);
    TQvGDIReadSVGMini(&mini.Manager).LoadFromStream(in);
    for (TLoaded* d2 : {&d1, &full, &mini}) {
        SCOPED_TRACE(d2 == &d1 ? "as read" : d2 == &full ? "full reader" : "fast reader");
        EXPECT_EQ(text(*d2, "b"), "");
        EXPECT_EQ(text(*d2, "e"), "");
        EXPECT_EQ(text(*d2, "d"), "Mutton");
        EXPECT_EQ(Write(d2->Manager), written);
    }
}

// A chart's title is always written, so a title the user emptied stays empty after a save, and
// a formula title keeps its formula; a chart without one gets a new chart's title.
TEST(WriteSvgRoundTripText, ChartTitlesKeepWhatWasSaved) {
    const auto saved = QvGDIFormulaEngineFactory();
    QvGDIRegisterFormulaEngine();
    TLoaded d1;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><qv:chart id="e" qv:caption=""/><qv:chart id="n"/>)"
             R"(<qv:chart id="f" qv:caption="=&quot;Q&quot;&amp;2"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const auto title = [](TLoaded& ADrawing, const char* AId) {
        auto* chart = dynamic_cast<TQvGDIChartObject*>(ADrawing.Manager.Find(AId));
        return chart ? chart->Title()->Value() : std::string("(no chart)");
    };
    EXPECT_EQ(title(d1, "e"), "");
    EXPECT_EQ(title(d1, "n"), "Chart Title");
    const std::string written = Write(d1.Manager);
    EXPECT_NE(written.find(R"(qv:caption="=&quot;Q&quot;&amp;2")"), std::string::npos) << written;
    TLoaded full, mini;
    Load(full, written);
    rtl::TMemoryStream in(written);
    TQvGDIReadSVGMini(&mini.Manager).LoadFromStream(in);
    for (TLoaded* d2 : {&full, &mini}) {
        SCOPED_TRACE(d2 == &full ? "full reader" : "fast reader");
        EXPECT_EQ(title(*d2, "e"), "");
        EXPECT_EQ(title(*d2, "n"), "Chart Title");
        EXPECT_EQ(Write(d2->Manager), written);
    }
    QvGDIFormulaEngineFactory() = saved;
}

// The other texts with a start value of their own: an axis' title and value format, a series'
// caption and a bar code's value. Emptied ones stay empty through a save and both readers,
// formulas stay formulas, missing ones are a new part's.
TEST(WriteSvgRoundTripText, ChartPartCaptionsAndBarCodesKeepWhatWasSaved) {
    const auto saved = QvGDIFormulaEngineFactory();
    QvGDIRegisterFormulaEngine();
    TLoaded d1;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400">)"
             R"(<qv:chart id="e"><qv:chartXAxis qv:caption=""/><qv:chartYAxis qv:caption="">)"
             R"(<qv:chartValue qv:name="valueFmt" value=""/></qv:chartYAxis>)"
             R"(<qv:chartSerie qv:caption=""/></qv:chart>)"
             R"(<qv:chart id="n"><qv:chartXAxis/><qv:chartYAxis/><qv:chartSerie/></qv:chart>)"
             R"(<qv:chart id="f"><qv:chartXAxis qv:caption="=&quot;X&quot;&amp;1"/>)"
             R"(<qv:chartYAxis qv:caption="=&quot;Y&quot;&amp;2"/>)"
             R"(<qv:chartSerie qv:caption="=&quot;S&quot;&amp;3"/></qv:chart>)"
             R"(<qv:ctrlBarCode id="be" value=""/><qv:ctrlBarCode id="bn"/>)"
             R"(<qv:ctrlBarCode id="bf" value="=&quot;B&quot;&amp;4"/></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    enum TPart { XTitle, YTitle, YFormat, Caption, BarCode };
    // The value's text, or its formula after "=".
    const auto text = [](TLoaded& ADrawing, const char* AId, TPart APart) -> std::string {
        TQvGDIObject* o = ADrawing.Manager.Find(AId);
        TQvGDIValue* v = nullptr;
        if (auto* chart = dynamic_cast<TQvGDIChartObject*>(o)) {
            v = APart == XTitle               ? chart->XAxis().Title
                : APart == YTitle             ? chart->YAxis().Title
                : APart == YFormat            ? chart->YAxis().ValueFmt
                : chart->Series().Count() > 0 ? chart->Series()[0]->Caption()
                                              : nullptr;
        } else if (auto* bc = dynamic_cast<TQvGDICtrlBarCodeObject*>(o); bc && APart == BarCode) {
            v = bc->Value();
        }
        if (!v) return "(none)";
        const std::string formula = v->GetExpression();
        return formula.empty() ? v->GetAsString() : "=" + formula;
    };
    const struct {
        const char* Id;
        TPart Part;
        const char* Expected;
    } cases[] = {
        {"e", XTitle, ""},           {"e", YTitle, ""},           {"e", YFormat, ""},
        {"e", Caption, ""},          {"n", XTitle, "Axis title"}, {"n", YFormat, "%.0f"},
        {"n", Caption, "Serie 1"},   {"f", XTitle, "=\"X\"&1"},   {"f", YTitle, "=\"Y\"&2"},
        {"f", Caption, "=\"S\"&3"},  {"be", BarCode, ""},         {"bn", BarCode, "123456"},
        {"bf", BarCode, "=\"B\"&4"},
    };
    const std::string written = Write(d1.Manager);
    TLoaded full, mini;
    Load(full, written);
    rtl::TMemoryStream in(written);
    TQvGDIReadSVGMini(&mini.Manager).LoadFromStream(in);
    for (TLoaded* d2 : {&d1, &full, &mini}) {
        SCOPED_TRACE(d2 == &d1 ? "as read" : d2 == &full ? "full reader" : "fast reader");
        for (const auto& c : cases)
            EXPECT_EQ(text(*d2, c.Id, c.Part), c.Expected) << c.Id << " " << c.Part;
        EXPECT_EQ(Write(d2->Manager), written);
    }
    QvGDIFormulaEngineFactory() = saved;
}

// Texts' places by their property tables: a text's x and y where they are not 0, a span's where
// they were given (also 0), so a span without x still follows the text before it; a text
// rectangle writes its place before its size.
TEST(WriteSvgRoundTripText, TextPlacesByTheirPropertyTables) {
    TLoaded d1, d2;
    Load(d1, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:qv="http://www.quenvo.se/svg/qv" )"
             R"(viewBox="0 0 300 400"><text id="t" x="0" y="5">a<tspan x="0">b</tspan>)"
             R"(<tspan dx="2">c</tspan></text>)"
             R"(<qv:textRect id="r" x="3" y="4" width="60">Hi</qv:textRect></svg>)");
    EXPECT_TRUE(d1.Errors.empty()) << d1.Errors.front();
    const std::string written = Write(d1.Manager);
    for (const char* part : {R"(<text id="t" y="5" )", R"( x="0">b</tspan>)",
                             R"(<qv:textRect id="r" x="3" y="4" width="60")"})
        EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
    const size_t c = written.find(">c</tspan>");
    ASSERT_NE(c, std::string::npos) << written;
    const size_t open = written.rfind("<tspan", c);
    const std::string tag = written.substr(open, c - open);
    EXPECT_EQ(tag.find(" x="), std::string::npos) << tag;
    EXPECT_NE(tag.find(" dx=\"2\""), std::string::npos) << tag;
    Load(d2, written);
    EXPECT_EQ(Write(d2.Manager), written);
}

// A save into an empty memory stream writes the content in the same walk that collects its
// gradients; a save into any other stream collects them in passes first. Both must give the
// same bytes: definitions numbered in the same order, every reference resolved alike.
namespace {

struct TPassesStream : rtl::TMemoryStream {}; // not an empty memory stream: the passes

// AOneWalk: whether the walk is expected to write the content alone (1) or to leave it to the
// passes (0); -1 either.
void ExpectWalkAsPasses(TQvGDIManager& AManager, const std::string& AWhat, int AOneWalk = -1) {
    rtl::TMemoryStream walk;
    TPassesStream passes;
    TQvGDIWriteSVG writer(&AManager);
    writer.SaveToStream(walk);
    if (AOneWalk >= 0) {
        EXPECT_EQ(writer.WroteInOneWalk(), AOneWalk == 1) << AWhat;
    }
    writer.SaveToStream(passes);
    EXPECT_FALSE(writer.WroteInOneWalk()) << AWhat;
    EXPECT_EQ(walk.DataString(), passes.DataString()) << AWhat;
    EXPECT_EQ(Write(AManager), walk.DataString()) << AWhat << ": a second writer";
}

} // namespace

TEST(WriteSvgWalk, FixturesAndTemplatesAsThePasses) {
    const char* src = std::getenv("ZV_SOURCE_DIR");
    const std::filesystem::path root = src ? src : ".";
    int files = 0;
    for (const char* dir : {"tests/fixtures/svgwrite", "tests/fixtures/render",
                            "tests/fixtures/svg", "resources/templates"})
        for (const auto& entry : std::filesystem::directory_iterator(root / dir))
            if (entry.path().extension() == ".svg") {
                TLoaded drawing;
                Load(drawing, rtl::ReadFileBytes(entry.path().string()));
                ExpectWalkAsPasses(drawing.Manager, entry.path().string());
                ++files;
            }
    EXPECT_GE(files, 25);
}

// Drawings where the walk meets what the passes place otherwise: gradients shared with the
// hidden groups, filters in the content or only in the hidden groups, clip paths inside the
// content, copies of uses, spans, nested drawings and patterns.
TEST(WriteSvgWalk, DefinitionsAsThePasses) {
    const std::string head = R"S(<svg xmlns="http://www.w3.org/2000/svg" )S"
                             R"S(xmlns:xlink="http://www.w3.org/1999/xlink"><defs>)S"
                             R"S(<linearGradient id="a"><stop offset="0" stop-color="red"/>)S"
                             R"S(<stop offset="1" stop-color="blue"/></linearGradient>)S"
                             R"S(<radialGradient id="b"><stop offset="0" stop-color="green"/>)S"
                             R"S(</radialGradient>)S"
                             R"S(<filter id="f"><feGaussianBlur stdDeviation="2"/></filter>)S";
    const std::pair<const char*, std::string> cases[] = {
        {"content only", R"S(</defs><rect width="5" height="5" fill="url(#a)"/>)S"
                         R"S(<g fill="url(#b)"><circle r="3" stroke="url(#a)"/></g>)S"},
        {"shared with a clip path", R"S(<clipPath id="c"><rect width="9" height="9" )S"
                                    R"S(fill="url(#b)"/></clipPath></defs>)S"
                                    R"S(<rect width="5" height="5" fill="url(#a)" )S"
                                    R"S(clip-path="url(#c)"/><circle r="2" fill="url(#b)"/>)S"},
        {"only in a marker", R"S(<marker id="m"><path d="M0 0L5 5" stroke="url(#b)"/></marker>)S"
                             R"S(</defs><path d="M0 0L9 9" marker-end="url(#m)" )S"
                             R"S(stroke="url(#a)"/>)S"},
        {"filter in the content", R"S(</defs><rect width="5" height="5" fill="url(#a)"/>)S"
                                  R"S(<g><circle r="3" filter="url(#f)" fill="url(#b)"/></g>)S"},
        // Each object has a filter of its own, numbered after every gradient, the content's
        // before the hidden groups'.
        {"filters on groups and shapes",
         R"S(<filter id="h"><feOffset dx="1"/><feBlend in2="SourceGraphic"/></filter>)S"
         R"S(<clipPath id="c"><rect width="9" height="9" filter="url(#h)"/></clipPath></defs>)S"
         R"S(<g filter="url(#h)"><rect width="5" height="5" fill="url(#a)" filter="url(#f)"/>)S"
         R"S(<g><circle r="3" filter="url(#f)" fill="url(#b)" clip-path="url(#c)"/></g></g>)S"
         R"S(<path d="M0 0L5 5" filter="url(#h)" stroke="url(#a)"/>)S"},
        {"filter on a text", R"S(</defs><text x="1" y="9" filter="url(#f)" fill="url(#a)">)S"
                             R"S(A<tspan fill="url(#b)">B</tspan></text>)S"},
        {"filter in a symbol", R"S(<symbol id="s"><rect width="4" height="4" filter="url(#f)" )S"
                               R"S(fill="url(#b)"/></symbol></defs><use xlink:href="#s"/>)S"
                               R"S(<rect width="5" height="5" fill="url(#a)"/>)S"},
        {"uses and copies", R"S(</defs><g id="g1"><rect width="5" height="5" fill="url(#a)"/>)S"
                            R"S(</g><use xlink:href="#g1" x="3" fill="url(#b)"/>)S"
                            R"S(<use xlink:href="#g1" y="4" style="color:red"/>)S"},
        {"spans", R"S(</defs><text x="1" y="9" fill="url(#a)">A<tspan fill="url(#b)">B)S"
                  R"S(<tspan stroke="url(#a)">C</tspan></tspan></text>)S"},
        {"nested drawing and pattern",
         R"S(<pattern id="p" width="4" height="4"><rect width="2" height="2" fill="url(#b)"/>)S"
         R"S(</pattern></defs><svg x="2" width="20" height="20"><rect width="3" height="3" )S"
         R"S(fill="url(#a)"/></svg><rect width="9" height="9" fill="url(#p)"/>)S"},
    };
    // Filters met in the content no longer send it to the passes.
    const std::set<std::string_view> oneWalk = {"content only", "filter in the content",
                                                "filters on groups and shapes"};
    for (const auto& [what, body] : cases) {
        TLoaded drawing;
        Load(drawing, head + body + "</svg>");
        ExpectWalkAsPasses(drawing.Manager, what, oneWalk.contains(what) ? 1 : -1);
    }
}

// Filter references met by the walk get their ids in place: the save takes one buffer of the
// document's size, not a second one to copy it into (two made the heap grow and shrink on
// every save of such a drawing, six times its cost). Each object has a filter of its own.
TEST(WriteSvgWalk, FilterReferencesPutInPlace) {
    std::string svg = R"S(<svg xmlns="http://www.w3.org/2000/svg"><defs>)S"
                      R"S(<filter id="f"><feGaussianBlur stdDeviation="2"/></filter>)S"
                      R"S(<filter id="h"><feOffset dx="1"/></filter></defs>)S";
    for (int i = 0; i < 3000; ++i)
        svg += "<rect x=\"" + std::to_string(i) + "\" width=\"5\" height=\"5\" filter=\"url(#" +
               (i % 3 ? "f" : "h") + ")\"/>";
    TLoaded drawing;
    Load(drawing, svg + "</svg>");
    const std::string passes = Write(drawing.Manager);
    ExpectWalkAsPasses(drawing.Manager, "many references", 1);
    TQvGDIWriteSVG writer(&drawing.Manager);
    rtl::TMemoryStream out;
    long large = 0;
    {
        zvtest::TAllocationCount counted(passes.size());
        writer.SaveToStream(out);
        large = counted.Count();
    }
    EXPECT_TRUE(writer.WroteInOneWalk());
    EXPECT_EQ(out.DataString(), passes);
    EXPECT_EQ(large, 1);
}

// A drawing built in code: gradients shared between objects are written once, numbered where
// the walk meets them first.
TEST(WriteSvgWalk, SharedGradientsAsThePasses) {
    TQvGDIManager manager;
    for (int i = 0; i < 4; ++i) {
        TQvGDIGroupObject* g = manager.RootSVG()->AddGroup();
        TQvGDIRectObject* r = g->AddRect(1, 2, 3, 4, 0x336699, 0x000080, 1);
        if (i % 2 == 0) r->Fill()->AddLinearGradient()->AddStops(0xFF0000);
        g->AddText(1, 9, "T & <" + std::to_string(i) + ">");
    }
    ExpectWalkAsPasses(manager, "built");
    const std::string text = Write(manager);
    EXPECT_NE(text.find("id=\"Gradient2\""), std::string::npos) << text;
    EXPECT_LT(text.find("</defs>"), text.find("<g "));
}
