// Colours, fills and lines of drawing objects through their wrappers: what a caller reads from
// and writes into the DrawingML elements, judged on the element text written back.
#include "spreadsheet/api/drawing/XLSDrwProps5.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/Xc12Color.h"
#include "spreadsheet/schema/dml/DmlGeometry.h"
#include "spreadsheet/schema/dml/DmlLines.h"
#include "tests/spreadsheet/schema/dml/DmlFragmentTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xls;
using namespace dmltest;

// A solid fill read from AXml (an a:solidFill element) and its text written back.
struct TSolid {
    // The default argument gives a fill with no colour child, the state that the empty-choice test
    // starts from.
    explicit TSolid(const std::string& AXml = "<a:solidFill/>") {
        Frag.Doc.LoadFromString(Declared(AXml));
    }
    // The reference points into the tree held by Frag, so a TSolid must outlive any colour wrapper
    // built over it. The root has to be an a:solidFill, since the pointer is followed without a
    // check.
    dml::TEG_ColorChoice& Choice() { return Frag.Doc.Root().FA_SolidFill->FA_EG_ColorChoice; }
    std::string Xml() { return Plain(Frag.Doc.SaveToString()); }
    TFragment Frag;
};

TEST(DrwColor, EmptyChoiceBecomesAccent1) {
    TSolid s;
    // Constructing the wrapper is enough to write to the tree: no setter is called here, yet the
    // accent1 element shows up in the text below.
    TXLSDrwColor c(&s.Choice());
    EXPECT_EQ(c.ColorType(), xdctScheme);
    EXPECT_EQ(c.AsScheme(), dml::stscvAccent1);
    EXPECT_EQ(s.Xml(), "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>");
}

TEST(DrwColor, SchemeColoursTakeTheWorkbookTheme) {
    TXc12ColorTables theme = TXc12ColorTables::Defaults();
    // A value no default theme would be expected to hold shows that the lookup goes through the
    // table passed to the wrapper.
    theme.Theme[cscAccent2] = 0x123456;
    struct TCase {
        dml::TST_SchemeColorVal Val;
        std::uint32_t RGB;
    } cases[] = {{dml::stscvTx1, 0x000000},
                 {dml::stscvBg1, 0xFFFFFF},
                 {dml::stscvAccent2, 0x123456},
                 {dml::stscvDk2, theme.Theme[cscDk2]},
                 {dml::stscvLt1, theme.Theme[cscLt1]},
                 {dml::stscvFolHlink, theme.Theme[cscFolHLink]}};
    for (const TCase& t : cases) {
        TSolid s;
        TXLSDrwColor c(&s.Choice(), &theme);
        c.SetAsScheme(t.Val);
        EXPECT_EQ(c.AsRGB(), t.RGB) << dml::StrTST_SchemeColorVal[t.Val];
    }
}

// Transparency is stored as the standard's alpha (opacity in 100000ths).
TEST(DrwColor, TransparencyIsStoredAsAlpha) {
    // The written alpha is (1 - transparency) * 100000, so 0.25 gives 75000. A value above 1 is
    // held to 1, which is why 2 writes alpha 0 and reads back as 1. Transparency 0 leaves no alpha
    // element at all.
    struct TCase {
        double Set;
        const char* Xml;
        double Read;
    } cases[] = {
        {0.25, "<a:srgbClr val=\"FF0000\"><a:alpha val=\"75000\"/></a:srgbClr>", 0.25},
        {2, "<a:srgbClr val=\"FF0000\"><a:alpha val=\"0\"/></a:srgbClr>", 1},
        {0, "<a:srgbClr val=\"FF0000\"/>", 0},
    };
    for (const TCase& t : cases) {
        // The colour starts with alpha 10000, which reads as 0.9, so each case has to replace or
        // remove an existing element instead of just adding one.
        TSolid s("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"10000\"/></a:srgbClr>"
                 "</a:solidFill>");
        TXLSDrwColor c(&s.Choice());
        EXPECT_NEAR(c.Transparency(), 0.9, 1e-9);
        c.SetTransparency(t.Set);
        EXPECT_EQ(s.Xml(), std::string("<a:solidFill>") + t.Xml + "</a:solidFill>") << t.Set;
        EXPECT_NEAR(c.Transparency(), t.Read, 1e-9);
    }
}

TEST(DrwColor, ARGBCarriesTransparencyInTheTopByte) {
    TSolid s("<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>");
    TXLSDrwColor c(&s.Choice());
    // The top byte is transparency, not opacity: 0x80 is 128 / 255 = 0.50196, and 1 - 0.50196 is
    // stored as alpha 49804.
    c.SetAsARGB(0x80123456);
    EXPECT_EQ(s.Xml(), "<a:solidFill><a:srgbClr val=\"123456\"><a:alpha val=\"49804\"/>"
                       "</a:srgbClr></a:solidFill>");
    // Reading back gives (1 - 0.49804) * 255 = 127.9998, so the byte must be rounded; cutting it
    // off would return 0x7F.
    EXPECT_EQ(c.AsARGB(), 0x80123456u);
    // scRGB takes the colour; other kinds keep theirs.
    TSolid sc("<a:solidFill><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:solidFill>");
    TXLSDrwColor c2(&sc.Choice());
    // A top byte of 00 means fully opaque here. The scRGB element is reported as the plain RGB
    // kind afterwards.
    c2.SetAsARGB(0x00FF8000);
    EXPECT_EQ(c2.AsRGB(), 0xFF8000u);
    EXPECT_EQ(c2.ColorType(), xdctRGB);
    TSolid sys("<a:solidFill><a:sysClr val=\"window\"/></a:solidFill>");
    TXLSDrwColor c3(&sys.Choice());
    // On a system colour the 00FF00 part is dropped and window stays white, but the top byte FF is
    // still applied and makes it fully transparent.
    c3.SetAsARGB(0xFF00FF00);
    EXPECT_EQ(c3.AsSystem(), dml::stscvWindow);
    EXPECT_EQ(c3.AsRGB(), 0xFFFFFFu);
    EXPECT_NEAR(c3.Transparency(), 1, 1e-9);
}

TEST(DrwColor, KindsAndTheirErrors) {
    TSolid s("<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>");
    TXLSDrwColor c(&s.Choice());
    EXPECT_EQ(c.ColorType(), xdctRGB);
    // Each entry pairs a getter for another kind with the message it must raise on an RGB colour.
    // Lambdas without captures convert to the plain function pointer, so one loop can run them.
    const struct {
        const char* Message;
        void (*Read)(TXLSDrwColor&);
    } reads[] = {
        {"Color is not HSL", [](TXLSDrwColor& x) { (void)x.AsHSL(); }},
        {"Color is not System", [](TXLSDrwColor& x) { (void)x.AsSystem(); }},
        {"Color is not Scheme", [](TXLSDrwColor& x) { (void)x.AsScheme(); }},
        {"Color is not Preset", [](TXLSDrwColor& x) { (void)x.AsPreset(); }},
    };
    for (const auto& r : reads) {
        // The exception is caught by hand because its text is compared as well as its type.
        try {
            r.Read(c);
            ADD_FAILURE() << r.Message;
        } catch (const EXLSError& e) {
            EXPECT_EQ(std::string(e.what()), r.Message);
        }
    }
    EXPECT_EQ(s.Xml(), "<a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"); // unchanged
    c.SetAsPreset(dml::stpcvBlue);
    EXPECT_EQ(c.ColorType(), xdctPreset);
    // The bytes are hue, saturation and luminance from high to low: 00, FF and 80.
    c.SetAsHSL(0x00FF80); // hue 0, full saturation, half luminance: red
    EXPECT_EQ(c.AsHSL(), 0x00FF80u);
    EXPECT_EQ(c.AsRGB() >> 16, 0xFFu);
    EXPECT_LE(c.AsRGB() >> 8 & 0xFF, 2u); // the model's HLS arithmetic is not exact
    EXPECT_LE(c.AsRGB() & 0xFF, 2u);
}

// The colour's transforms change its value, red staying red (the byte order of the model's
// hue arithmetic differs from the file's).
TEST(DrwColor, TransformsApplyToTheValue) {
    // lumMod 50000 keeps half of the luminance, so the red byte falls from 255 to about 128 while
    // the other two stay near 0.
    TSolid s("<a:solidFill><a:srgbClr val=\"FF0000\"><a:lumMod val=\"50000\"/></a:srgbClr>"
             "</a:solidFill>");
    TXLSDrwColor c(&s.Choice());
    std::uint32_t rgb = c.AsRGB();
    EXPECT_NEAR(static_cast<int>(rgb >> 16), 128, 2);
    EXPECT_LE(rgb >> 8 & 0xFF, 2u);
    EXPECT_LE(rgb & 0xFF, 2u);
    // Were the lumMod carried over to the new colour, green would read back darkened instead of as
    // 00FF00.
    c.SetAsRGB(0x00FF00); // a new element without transforms
    EXPECT_EQ(c.AsRGB(), 0x00FF00u);
}

// A fill choice over shape properties read from AXml (an xdr:spPr element).
struct TSpPr {
    // The first 9 characters must be exactly "<xdr:spPr": the namespace declaration is inserted
    // right after them, ahead of any attributes or the closing bracket.
    explicit TSpPr(const std::string& AXml) {
        Frag.Doc.LoadFromString(Declared(AXml.substr(0, 9) + " " + kXdr + AXml.substr(9)));
    }
    dml::TCT_ShapeProperties& SpPr() { return *Frag.Doc.Root().FXdr_SpPr; }
    // Takes out the declaration that the constructor put in, with its leading space, so that
    // expected texts can be written without it.
    std::string Xml() {
        std::string x = Plain(Frag.Doc.SaveToString());
        std::size_t at = x.find(" " + kXdr);
        if (at != std::string::npos) x.erase(at, kXdr.size() + 1);
        return x;
    }
    TFragment Frag;
};

TEST(DrwFill, KindsSwitchAndReport) {
    TSpPr p("<xdr:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></xdr:spPr>");
    TXLSDrwFillChoice f(&p.SpPr().FA_EG_FillProperties);
    EXPECT_EQ(f.FillType(), xdftSolid);
    // The argument is the colour to return for an automatic fill; a solid fill ignores it and
    // gives its own.
    EXPECT_EQ(f.RGB_(0xFF000000), 0x00FF00u);
    EXPECT_THROW(f.AsGradient(), EXLSError);
    try {
        f.AsPicture();
        ADD_FAILURE();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Fill is not Picture Fill");
    }
    f.SetFillType(xdftAutomatic);
    EXPECT_EQ(p.Xml(), "<xdr:spPr/>");
    // A second wrapper over the same choice has to agree with the first, which shows that the kind
    // is found from the tree and not just remembered by f.
    EXPECT_EQ(TXLSDrwFillChoice(&p.SpPr().FA_EG_FillProperties).FillType(), xdftAutomatic);
    EXPECT_EQ(f.RGB_(0xFF000000), 0xFF000000u);
    f.SetFillType(xdftNone);
    // No fill has its own marker, 0xFE000000, so callers can tell it from the default they passed
    // in, which comes back for automatic.
    EXPECT_EQ(f.RGB_(0xFF000000), 0xFE000000u);
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:noFill/></xdr:spPr>");
    // A pattern fill reads as automatic and is left as it is.
    TSpPr q("<xdr:spPr><a:pattFill prst=\"pct5\"/></xdr:spPr>");
    EXPECT_EQ(TXLSDrwFillChoice(&q.SpPr().FA_EG_FillProperties).FillType(), xdftAutomatic);
    EXPECT_EQ(q.Xml(), "<xdr:spPr><a:pattFill prst=\"pct5\"/></xdr:spPr>");
}

TEST(DrwFill, NewGradientHasTwoDefaultStops) {
    TSpPr p("<xdr:spPr/>");
    TXLSDrwFillChoice f(&p.SpPr().FA_EG_FillProperties);
    // Switching the kind creates the gradient with stops at 0 and 1 already in place, so a caller
    // can recolour them without adding any.
    f.SetFillType(xdftGradient);
    TXLSDrwFillGradientStops& stops = f.AsGradient().Stops();
    ASSERT_EQ(stops.Count(), 2);
    EXPECT_EQ(stops.Items(0)->StopPosition(), 0);
    EXPECT_EQ(stops.Items(0)->Color().AsRGB(), 0x0000FFu);
    EXPECT_EQ(stops.Items(1)->StopPosition(), 1);
    EXPECT_EQ(stops.Items(1)->Color().AsRGB(), 0xA0A0FFu);
    // The added stop goes to the end of the list and, having no colour yet, gets accent1. Stops
    // are written in list order, not sorted by position, so after the first is removed 100000
    // comes before 50000.
    stops.Add()->SetStopPosition(0.5);
    stops.Remove(0);
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr "
                       "val=\"A0A0FF\"/></a:gs><a:gs pos=\"50000\"><a:schemeClr val=\"accent1\"/>"
                       "</a:gs></a:gsLst></a:gradFill></xdr:spPr>");
}

TEST(DrwFill, GradientDirectionsAndAngles) {
    TSpPr p("<xdr:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
            "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst></a:gradFill>"
            "</xdr:spPr>");
    TXLSDrwFillChoice f(&p.SpPr().FA_EG_FillProperties);
    TXLSDrwFillGradient& g = f.AsGradient();
    EXPECT_EQ(g.GradientType(), xdgftLinear); // made linear on reading
    // A linear gradient keeps a direction only as an angle: top right becomes 135 degrees, and
    // Direction() then reports none.
    g.SetDirection(xdgfdTopRight);
    EXPECT_EQ(g.Angle(), 135);
    EXPECT_EQ(g.Direction(), xdgfdNone);
    // Angles are stored in 60000ths of a degree, so 30 becomes 1800000.
    g.SetAngle(30);
    EXPECT_NE(p.Xml().find("<a:lin ang=\"1800000\"/>"), std::string::npos) << p.Xml();
    // For a path gradient the direction can be read back, unlike the linear case above. The centre
    // must stay last in this list, because the text checked after the loop is the one it leaves
    // behind: four edges of 50000 and no tileRect.
    for (TXLSDrwGradientFillDirection d :
         {xdgfdTopLeft, xdgfdTopRight, xdgfdBottomLeft, xdgfdBottomRight, xdgfdCentre}) {
        g.SetGradientType(xdgftRadial);
        g.SetDirection(d);
        EXPECT_EQ(g.GradientType(), xdgftRadial);
        EXPECT_EQ(g.Direction(), d) << int(d);
    }
    EXPECT_NE(p.Xml().find("<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" "
                           "r=\"50000\" b=\"50000\"/></a:path></a:gradFill>"),
              std::string::npos)
        << p.Xml();
    g.SetGradientType(xdgftRectangular);
    g.SetDirection(xdgfdTopRight);
    // Edges of 0 are the schema's default and are left out.
    EXPECT_NE(p.Xml().find("<a:path path=\"rect\"><a:fillToRect r=\"100000\" b=\"100000\"/>"
                           "</a:path><a:tileRect l=\"-100000\" t=\"-100000\"/>"),
              std::string::npos)
        << p.Xml();
    // Clearing the direction also has to remove the tileRect that the corner direction wrote.
    g.SetDirection(xdgfdNone);
    EXPECT_EQ(g.Direction(), xdgfdNone);
    EXPECT_EQ(p.Xml().find("tileRect"), std::string::npos);
}

TEST(DrwFill, PictureFillOptions) {
    TSpPr p("<xdr:spPr><a:blipFill><a:blip/><a:stretch><a:fillRect/></a:stretch></a:blipFill>"
            "</xdr:spPr>");
    TXLSDrwFillChoice f(&p.SpPr().FA_EG_FillProperties);
    TXLSDrwFillPicture& pic = f.AsPicture();
    EXPECT_FALSE(pic.TilePicture());
    // Fractions are stored in 100000ths, so 0.1 becomes l="10000". Transparency 0.25 is written as
    // the remaining opacity, 75000, and brightness 0.2 as 20000.
    pic.Stretch()->SetOffsetLeft(0.1);
    pic.SetTransparency(0.25);
    pic.SetBrightness(0.2);
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:blipFill><a:blip><a:alphaModFix amt=\"75000\"/><a:lum "
                       "bright=\"20000\"/></a:blip><a:stretch><a:fillRect l=\"10000\"/>"
                       "</a:stretch></a:blipFill></xdr:spPr>");
    EXPECT_NEAR(pic.Transparency(), 0.25, 1e-9);
    EXPECT_NEAR(pic.Brightness(), 0.2, 1e-9);
    pic.SetBrightness(0); // both values 0: the element goes
    pic.SetTransparency(0);
    // Tile and stretch exclude each other: turning tiling on removes the a:stretch element along
    // with the offset set earlier.
    pic.SetTilePicture(true);
    // The offset is in points, at 12700 EMU each. The single scale of 0.5 is written to both sx
    // and sy.
    pic.Tile()->SetOffsetX(1);
    pic.Tile()->SetScale(0.5);
    pic.Tile()->SetMirrorType(xdmtBoth);
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:blipFill><a:blip/><a:tile tx=\"12700\" sx=\"50000\" "
                       "sy=\"50000\" flip=\"xy\"/></a:blipFill></xdr:spPr>");
    EXPECT_EQ(pic.Tile()->MirrorType(), xdmtBoth);
    // Without a workbook's picture manager nothing can be loaded.
    EXPECT_FALSE(pic.LoadPicture("missing.png"));
}

TEST(DrwLine, WidthDashJoinAndArrows) {
    TSpPr p("<xdr:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
            "</a:ln></xdr:spPr>");
    TXLSDrwShapeProperies props(&p.SpPr());
    ASSERT_TRUE(props.HasLine());
    TXLSDrwLineStyle& ln = *props.Line();
    // Widths are points over a stored EMU value: 9525 / 12700 = 0.75, and the 2 set below becomes
    // 25400.
    EXPECT_EQ(ln.Width(), 0.75);
    EXPECT_EQ(ln.RGB_(0), 0xFF0000u);
    // A line without a prstDash element reads as solid.
    EXPECT_EQ(ln.DashType(), dml::stpldvSolid);
    ln.SetWidth(2);
    ln.SetDashType(dml::stpldvDash);
    // Two joins are set in a row to show that the second replaces the first; only a:round may
    // remain in the text.
    ln.SetJoinType(xdljtMiter);
    ln.SetJoinType(xdljtRound);
    EXPECT_EQ(ln.JoinType(), xdljtRound);
    try {
        // The line reached through shape properties was not opened as one that takes arrows, so
        // the setter throws and the text below has no arrow element.
        ln.SetHasEndArrow(true);
        ADD_FAILURE();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "This line can not have arrows");
    }
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                       "</a:solidFill><a:prstDash val=\"dash\"/><a:round/></a:ln></xdr:spPr>");
    // Drops the whole a:ln element, including its fill, and not just its visibility.
    props.SetHasLine(false);
    EXPECT_EQ(p.Xml(), "<xdr:spPr/>");

    // An open line takes arrow heads.
    TSpPr q("<xdr:spPr><a:ln><a:noFill/></a:ln></xdr:spPr>");
    // The second argument marks the line as open, which allows arrows. The element is passed as a
    // raw pointer and stays owned by the tree.
    TXLSDrwLineStyle open(q.SpPr().FA_Ln.get(), true);
    // Fill() may be null, so callers must check it before use.
    EXPECT_EQ(open.Fill(), nullptr); // a line without fill
    // The end arrow is written as a:tailEnd. The begin arrow is switched on and off again to show
    // that no empty element is left behind.
    open.SetHasEndArrow(true);
    open.EndArrow()->SetEndType(dml::stletTriangle);
    open.SetHasBeginArrow(true);
    open.SetHasBeginArrow(false);
    EXPECT_EQ(q.Xml(), "<xdr:spPr><a:ln><a:noFill/><a:tailEnd type=\"triangle\"/></a:ln>"
                       "</xdr:spPr>");
}

TEST(DrwLine, LineFillRefusesPictures) {
    TSpPr p("<xdr:spPr><a:ln/></xdr:spPr>");
    TXLSDrwLineFillChoice f(&p.SpPr().FA_Ln->FA_EG_FillProperties);
    // An empty line reads as no fill, whereas empty shape properties read as automatic.
    EXPECT_EQ(f.FillType(), xdftNone);
    try {
        // The refusal must come before any change, so the kind is still none after the exception.
        f.SetFillType(xdftPicture);
        ADD_FAILURE();
    } catch (const EXLSError& e) {
        EXPECT_STREQ(e.what(), "Lines can not have picture fill");
    }
    EXPECT_EQ(f.FillType(), xdftNone);
    f.SetFillType(xdftSolid);
    f.AsSolid().Color().SetAsRGB(0x112233);
    // Asking for the wrong kind throws here too, now that the fill is solid.
    EXPECT_THROW(f.AsNone(), EXLSError);
    f.SetFillType(xdftAutomatic); // a line has no automatic fill: none
    EXPECT_EQ(p.Xml(), "<xdr:spPr><a:ln><a:noFill/></a:ln></xdr:spPr>");
}

TEST(DrwShapeProps, FreeStandingPropertiesBelongToTheWrapper) {
    // The properties are handed over by unique_ptr and belong to no document. Assigned() is false
    // while they are empty and turns true once a line and a fill exist.
    TXLSDrwShapeProperies props(std::make_unique<dml::TCT_ShapeProperties>(nullptr));
    EXPECT_FALSE(props.Assigned());
    props.SetHasLine(true);
    props.Line()->SetWidth(1);
    props.Fill().SetFillType(xdftSolid);
    props.Fill().AsSolid().Color().SetAsRGB(0xABCDEF);
    EXPECT_TRUE(props.Assigned());
    // The 0 passed in is only a fallback, and the solid fill's own colour wins.
    EXPECT_EQ(props.FillRGB(0), 0xABCDEFu);
}

} // namespace
