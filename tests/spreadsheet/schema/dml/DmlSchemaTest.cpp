// The DrawingML element classes read and written back: what was read comes back as it was
// (empty elements, defaults, extension content, alternate content, unknown enumeration texts),
// unknown elements are skipped whole, colour transforms are computed in the schema's units,
// choice groups, deep copies and the picture reference's link to the picture manager.
#include "platform/rtl/Streams.h"
#include "spreadsheet/model/Xc12Graphics.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"
#include "tests/spreadsheet/schema/dml/DmlFragmentTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace dml;

using namespace dmltest;

// Fragments that come back exactly as read, each guarding one fault of the design this
// family replaces.
TEST(DmlRoundTrip, WhatWasReadIsWrittenBack) {
    const std::vector<std::string> cases = {
        // an empty effect list switches a style's effects off
        "<a:effectLst/>",
        // values at their schema default
        "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
        "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst>"
        "<a:lin ang=\"0\" scaled=\"0\"/></a:gradFill>",
        "<a:blipFill><a:blip r:embed=\"rId5\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>",
        "<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" "
        "algn=\"b\" rotWithShape=\"1\"><a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/>"
        "</a:srgbClr></a:outerShdw></a:effectLst>",
        // transforms without a value, in document order, given twice
        "<a:schemeClr val=\"accent1\"><a:comp/><a:inv/><a:gray/><a:gamma/><a:invGamma/>"
        "<a:alpha val=\"50000\"/><a:alpha val=\"30000\"/></a:schemeClr>",
        // each a:ext its own item, its content as XML
        "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"1F497D\"/></a:solidFill><a:extLst>"
        "<a:ext uri=\"{A}\"><a14:x xmlns:a14=\"urn:a14\" v=\"1\"><a14:y>t</a14:y></a14:x></a:ext>"
        "<a:ext uri=\"{B}\"/></a:extLst></a:ln>",
        // effects of one container in document order across kinds, containers nested
        "<a:effectDag type=\"tree\" name=\"d\"><a:glow rad=\"1\"><a:prstClr val=\"red\"/></a:glow>"
        "<a:cont><a:blur rad=\"2\"/><a:alphaMod><a:cont><a:effect ref=\"d\"/></a:cont>"
        "</a:alphaMod></a:cont><a:glow rad=\"3\"><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
        "</a:glow><a:blend blend=\"screen\"/></a:effectDag>",
        // a picture's effects in document order, two colours of one model in a duotone
        "<a:blip r:link=\"rId9\" cstate=\"print\"><a:lum bright=\"10000\"/><a:alphaModFix "
        "amt=\"50000\"/><a:duotone><a:srgbClr val=\"000000\"/><a:srgbClr val=\"FFFFFF\"/>"
        "</a:duotone><a:grayscl/></a:blip>",
        // a line's dash, join and ends
        "<a:ln cmpd=\"dbl\"><a:noFill/><a:custDash><a:ds d=\"100000\" sp=\"50000\"/></a:custDash>"
        "<a:miter lim=\"800000\"/><a:headEnd type=\"arrow\" w=\"lg\"/></a:ln>",
        // a pattern with both colours, a fill read with two alternatives
        "<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:hslClr hue=\"0\" sat=\"100000\" lum=\"50000\"/>"
        "</a:fgClr><a:bgClr><a:scrgbClr r=\"0\" g=\"100000\" b=\"0\"/></a:bgClr></a:pattFill>",
    };
    for (const std::string& c : cases) {
        TFragment f;
        EXPECT_EQ(RoundTrip(f, c), c);
        EXPECT_TRUE(f.Reports.empty()) << c << ": " << f.Reports.front();
    }
}

// mc:AlternateContent is kept whole in its place, with the declarations it uses.
TEST(DmlRoundTrip, AlternateContentIsKeptWhole) {
    TFragment f;
    EXPECT_EQ(
        RoundTrip(f, "<a:effectDag><a:blur rad=\"1\"/><mc:AlternateContent " + kMc +
                         ">"
                         "<mc:Choice xmlns:a14=\"urn:a14\" Requires=\"a14\"><a14:q/></mc:Choice>"
                         "<mc:Fallback><a:blur rad=\"9\"/></mc:Fallback></mc:AlternateContent>"
                         "<a:glow/></a:effectDag>"),
        "<a:effectDag><a:blur rad=\"1\"/><a:glow/><mc:AlternateContent " + kA + " " + kMc +
            "><mc:Choice xmlns:a14=\"urn:a14\" Requires=\"a14\"><a14:q>"
            "</a14:q></mc:Choice><mc:Fallback><a:blur rad=\"9\"></a:blur></mc:Fallback>"
            "</mc:AlternateContent></a:effectDag>");
    TFragment g;
    EXPECT_EQ(RoundTrip(g, "<a:ln><a:noFill/><mc:AlternateContent " + kMc +
                               "><mc:Fallback>"
                               "<a:round/></mc:Fallback></mc:AlternateContent><a:tailEnd/></a:ln>"),
              "<a:ln><a:noFill/><mc:AlternateContent " + kA + " " + kMc +
                  "><mc:Fallback>"
                  "<a:round></a:round></mc:Fallback></mc:AlternateContent><a:tailEnd/></a:ln>");
    EXPECT_TRUE(f.Reports.empty() && g.Reports.empty());
}

// Names by namespace: the strict namespace reads as the transitional one, percentages given as
// "50%" as 50000; hexadecimal values in either letter case.
TEST(DmlRoundTrip, StrictFormsAndLetterCase) {
    TFragment f;
    f.Doc.LoadFromString("<s:scrgbClr xmlns:s=\"http://purl.oclc.org/ooxml/drawingml/main\" "
                         "r=\"50%\" g=\"12.5%\" b=\"0\"><s:lumMod val=\"75%\"/></s:scrgbClr>");
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:scrgbClr r=\"50000\" g=\"12500\" b=\"0\"><a:lumMod val=\"75000\"/></a:scrgbClr>");
    TFragment g;
    EXPECT_EQ(RoundTrip(g, "<a:srgbClr val=\"ff00a0\"/>"), "<a:srgbClr val=\"FF00A0\"/>");
    EXPECT_EQ(*g.Doc.Root().FA_SrgbClr->FVal, 0xFF00A0);
}

// Every attribute is examined by name (no byte-sum collisions, none skipped after an unknown
// one); unknown elements and attributes are reported and skipped with their subtree.
TEST(DmlRoundTrip, UnknownNamesAreReportedAndSkipped) {
    struct TCase {
        const char* In;
        const char* Out;
        int Reports;
    };
    const TCase cases[] = {
        {"<a:effectLst><a:glow foo=\"1\" rad=\"63500\"/></a:effectLst>",
         "<a:effectLst><a:glow rad=\"63500\"/></a:effectLst>", 1},
        {"<a:effectLst><a:outerShdw sy=\"5\"/></a:effectLst>",
         "<a:effectLst><a:outerShdw sy=\"5\"/></a:effectLst>", 0},
        {"<a:effectDag><a:relOff sy=\"7\" ty=\"2\"/></a:effectDag>",
         "<a:effectDag><a:relOff ty=\"2\"/></a:effectDag>", 1},
        {"<a:solidFill><a:foo val=\"5\"><a:srgbClr val=\"FF0000\"/></a:foo>"
         "<a:srgbClr val=\"00FF00\"/></a:solidFill>",
         "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>", 1},
        {"<a:gs pos=\"5\"/>", "", 1}, // not an element that stands alone
    };
    for (const TCase& c : cases) {
        TFragment f;
        EXPECT_EQ(RoundTrip(f, c.In), c.Out) << c.In;
        EXPECT_EQ(static_cast<int>(f.Reports.size()), c.Reports) << c.In;
    }
    TFragment f;
    RoundTrip(f, "<a:effectDag><a:relOff sy=\"7\"/></a:effectDag>");
    auto* off = static_cast<TCT_RelativeOffsetEffect*>(
        f.Doc.Root().FA_EffectDag->FA_EG_Effect.FA_Effects[0].Object.get());
    EXPECT_EQ(off->FTx, 0); // the unknown "sy" set nothing
    EXPECT_EQ(f.Reports.at(0), "Row 0: Unknown Attribute sy");
}

// Elements are matched by the namespace their prefix is bound to where they stand, however the
// prefixes alternate: three prefixes in turn, one of them rebound for one element and bound
// back after it.
TEST(DmlRoundTrip, PrefixesResolveWhereTheyStand) {
    const std::string in =
        "<a:gradFill xmlns:b=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:d=\"urn:other\"><a:gsLst>"
        "<b:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></b:gs>"
        "<d:gs pos=\"1\"><a:srgbClr val=\"000000\"/></d:gs>"
        "<b:gs pos=\"2\"><d:srgbClr val=\"111111\"/></b:gs>"
        "<b:gs xmlns:b=\"urn:other\" pos=\"3\"><b:srgbClr val=\"222222\"/></b:gs>"
        "<a:gs pos=\"4\"><b:srgbClr val=\"0000FF\"/></a:gs>"
        "</a:gsLst></a:gradFill>";
    TFragment f;
    EXPECT_EQ(RoundTrip(f, in),
              "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
              "<a:gs pos=\"2\"/><a:gs pos=\"4\"><a:srgbClr val=\"0000FF\"/></a:gs>"
              "</a:gsLst></a:gradFill>");
    EXPECT_EQ(f.Reports.size(), 3u); // d:gs, d:srgbClr and the rebound b:gs
}

// An enumeration text the table lacks is reported, kept and written back; reading goes on.
TEST(DmlRoundTrip, UnknownEnumerationTextIsKept) {
    TFragment f;
    EXPECT_EQ(RoundTrip(f, "<a:solidFill><a:prstClr val=\"darkBlue\"><a:lumMod val=\"5\"/>"
                           "</a:prstClr></a:solidFill>"),
              "<a:solidFill><a:prstClr val=\"darkBlue\"><a:lumMod val=\"5\"/></a:prstClr>"
              "</a:solidFill>");
    ASSERT_EQ(f.Reports.size(), 1u);
    EXPECT_EQ(f.Reports[0], "Row 0: Invalid value val \"darkBlue\"");
    TCT_PresetColor* c = f.Doc.Root().FA_SolidFill->FA_EG_ColorChoice.Get_PrstClr();
    EXPECT_EQ(c->FVal, kVrkEnumOther);
    EXPECT_EQ(c->ValOther(), "darkBlue");
    // The kept text goes with a copy into another document, which keeps it after the source is
    // cleared.
    TFragment copy;
    copy.Doc.Root().Create_SolidFill()->Assign(*f.Doc.Root().FA_SolidFill);
    c->Clear();
    EXPECT_EQ(c->ValOther(), "");
    EXPECT_EQ(Plain(copy.Doc.SaveToString()),
              "<a:solidFill><a:prstClr val=\"darkBlue\"><a:lumMod val=\"5\"/></a:prstClr>"
              "</a:solidFill>");
    // A known text in another letter case reads as the value and is written as the table's.
    TFragment g;
    EXPECT_EQ(RoundTrip(g, "<a:prstClr val=\"aliceblue\"/>"), "<a:prstClr val=\"aliceBlue\"/>");
    EXPECT_TRUE(g.Reports.empty());
}

// A required value never set is left out and reported, never written as a made-up number.
TEST(DmlRoundTrip, RequiredValueNeverSetIsLeftOut) {
    TFragment f;
    TCT_LineProperties* ln = f.Doc.Root().Create_Ln();
    ln->FA_EG_LineDashProperties.Create_CustDash()->FA_DsVrkList.Add()->FD = 100000;
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:ln><a:custDash><a:ds d=\"100000\"/></a:custDash></a:ln>");
    ASSERT_EQ(f.Reports.size(), 1u);
    EXPECT_EQ(f.Reports[0], "Row 0: Missing value sp");
}

// 24-bit colours as RRGGBB (red highest) to and from the packed form Apply uses (red lowest).
std::uint32_t Packed(std::uint32_t ARRGGBB) {
    return (ARRGGBB & 0xFF) << 16 | (ARRGGBB & 0xFF00) | (ARRGGBB >> 16 & 0xFF);
}

int MaxChannelDiff(std::uint32_t A, std::uint32_t B) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d,
                     std::abs(static_cast<int>(A >> s & 0xFF) - static_cast<int>(B >> s & 0xFF)));
    return d;
}

// Hue in 60000ths of a degree (a turn wraps), modulations as ratios, saturation and luminance
// kept within 0..1. Expected colours from the HSL definitions, within the byte rounding of the
// conversion.
TEST(DmlColorTransform, ApplyUsesTheSchemaUnits) {
    struct TCase {
        std::uint32_t In;
        std::vector<std::pair<const char*, int>> Transforms;
        std::uint32_t Out;
    };
    const TCase cases[] = {
        {0xD9D9D9, {{"lumOff", 25000}}, 0xFFFFFF}, // clamped: not wrapped to near black
        {0xFF0000, {{"hueOff", 7200000}}, 0x00FF00},
        {0xFF0000, {{"hueOff", 21600000 + 14400000}}, 0x0000FF}, // more than a turn wraps
        {0xFF0000, {{"hue", 14400000}}, 0x0000FF},
        {0xFF0000, {{"sat", 0}}, 0x808080},
        {0x808080, {{"lumMod", 50000}}, 0x404040},
        // the theme's "lighter 40 %", "lighter 60 %" and "darker 25 %" of its first accent
        {0x4472C4, {{"lumMod", 60000}, {"lumOff", 40000}}, 0x8FAADC},
        {0x4472C4, {{"lumMod", 40000}, {"lumOff", 60000}}, 0xB4C7E7},
        {0x4472C4, {{"lumMod", 75000}}, 0x2F5597},
        {0x4472C4, {{"alpha", 50000}, {"tint", 1}}, 0x4472C4}, // other transforms left alone
        {0xBF4040, {{"satMod", 200000}}, 0xFF0000},            // clamped at full saturation
    };
    for (const TCase& c : cases) {
        TEG_ColorTransform t(nullptr);
        for (const auto& [n, v] : c.Transforms)
            t.FItems.push_back({static_cast<std::uint8_t>(TEG_ColorTransform::KindOf(n)), v});
        std::uint32_t got = Packed(t.Apply(Packed(c.In)) & 0xFFFFFF);
        EXPECT_LE(MaxChannelDiff(got, c.Out), 2) << std::hex << c.In << " gives " << got;
    }
}

TEST(DmlColorTransform, AccessByName) {
    TFragment f;
    RoundTrip(f, "<a:srgbClr val=\"000000\"><a:alpha val=\"50000\"/><a:alpha val=\"30000\"/>"
                 "<a:comp/></a:srgbClr>");
    TEG_ColorTransform& t = f.Doc.Root().FA_SrgbClr->FA_EG_ColorTransform;
    EXPECT_EQ(t.Find("alpha"), 0);
    EXPECT_EQ(t.Find("comp"), 2);
    EXPECT_EQ(t.Find("Alpha"), -1); // letter case counts
    EXPECT_EQ(t.GetAsInteger("alpha"), 50000);
    EXPECT_TRUE(std::isnan(t.GetAsDouble("lumMod")));
    t.SetAsInteger("alpha", 40000);
    t.SetAsDouble("lumMod", 2.5); // halves to the even neighbour
    EXPECT_EQ(t.FItems[1].Val, 30000);
    EXPECT_EQ(t.GetAsInteger("alpha"), 40000);
    EXPECT_EQ(t.GetAsInteger("lumMod"), 2);
    EXPECT_EQ(Plain(f.Doc.SaveToString()),
              "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/><a:alpha val=\"30000\"/><a:comp/>"
              "<a:lumMod val=\"2\"/></a:srgbClr>");
}

// The packed forms convert the schema's units both ways.
TEST(DmlColorTransform, PackedRgbAndHsl) {
    TCT_ScRgbColor sc(nullptr);
    sc.SetRGB(0x80FF00);
    EXPECT_EQ(*sc.FR, 50196);
    EXPECT_EQ(sc.GetRGB(), 0x80FF00u);
    TCT_HslColor hsl(nullptr);
    hsl.FHue = 10800000; // 180 degrees
    hsl.FSat = 100000;
    hsl.FLum = 50000;
    EXPECT_EQ(hsl.GetHSL(), (128u << 16) | (255u << 8) | 128u);
    hsl.SetHSL(hsl.GetHSL());
    EXPECT_NEAR(*hsl.FHue, 10800000, 21600000 / 255);
    EXPECT_EQ(*hsl.FSat, 100000);
    EXPECT_NEAR(*hsl.FLum, 50000, 100000 / 255);
}

// Choice groups: the colour and fill choices clear the others when a member is made, the
// shading keeps them; the fill's automatic state and the no-fill removal.
TEST(DmlChoice, CreateClearsOrKeeps) {
    TVRKDocDrawing doc;
    TEG_ColorChoice color(&doc);
    color.Create_SrgbClr()->FVal = 0x112233;
    color.Create_SchemeClr();
    EXPECT_FALSE(color.Get_SrgbClr());
    TEG_FillProperties fill(&doc);
    EXPECT_TRUE(fill.GetAutomatic());
    fill.Create_GradFill();
    TCT_SolidColorFillProperties* solid = fill.Create_SolidFill();
    EXPECT_EQ(fill.Create_SolidFill(), solid);
    EXPECT_FALSE(fill.Get_GradFill());
    fill.Remove_NoFill();
    EXPECT_TRUE(fill.Get_SolidFill());
    fill.Create_NoFill();
    fill.Remove_NoFill();
    EXPECT_TRUE(fill.GetAutomatic());
    TEG_ShadeProperties shade(&doc);
    shade.Create_Lin();
    shade.Create_Path();
    EXPECT_TRUE(shade.FA_Lin && shade.FA_Path);
    TCT_RelativeRect r(&doc);
    r.SetValues(1, 3, 2, 4);
    EXPECT_TRUE(r.Equal(1, 3, 2, 4));
    EXPECT_FALSE(r.Equal(1, 2, 3, 4));
    EXPECT_EQ(r.FT, 2);
}

// A choice holds one alternative in one word: every fill kind is told apart from the others,
// and one read after another takes its place (a choice holds one), written alone.
TEST(DmlChoice, HoldsOneAlternative) {
    static_assert(sizeof(TEG_FillProperties) == sizeof(TVrkGroup) + sizeof(void*));
    const std::vector<std::string> fills = {
        "<a:noFill/>",
        "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>",
        "<a:gradFill><a:lin ang=\"0\"/></a:gradFill>",
        "<a:blipFill><a:blip r:embed=\"rId1\"/></a:blipFill>",
        "<a:pattFill prst=\"cross\"/>",
        "<a:grpFill/>"};
    for (std::size_t i = 0; i < fills.size(); ++i) {
        const std::string& before = fills[(i + 1) % fills.size()];
        TFragment f;
        EXPECT_EQ(RoundTrip(f, "<a:ln>" + before + fills[i] + "</a:ln>"),
                  "<a:ln>" + fills[i] + "</a:ln>")
            << i;
        const TEG_FillProperties& fill = f.Doc.Root().FA_Ln->FA_EG_FillProperties;
        const bool held[] = {fill.Get_NoFill() != nullptr,   fill.Get_SolidFill() != nullptr,
                             fill.Get_GradFill() != nullptr, fill.Get_BlipFill() != nullptr,
                             fill.Get_PattFill() != nullptr, fill.Get_GrpFill() != nullptr};
        for (std::size_t k = 0; k < fills.size(); ++k)
            EXPECT_EQ(held[k], k == i) << i << " " << k;
        // A copy holds the same alternative, and freeing another leaves it.
        TEG_FillProperties copy(&f.Doc);
        copy.Create_NoFill();
        copy.Assign(fill);
        copy.Free_GrpFill();
        copy.Free_NoFill();
        EXPECT_EQ(copy.FChoice.Kind(), i == 0 || i == 5 ? 0 : static_cast<int>(i) + 1) << i;
    }
}

// Assign copies deep and makes the target equal to the source, in every class.
TEST(DmlAssign, TargetEqualsSource) {
    const std::string src =
        "<a:effectDag name=\"s\"><a:glow rad=\"1\"><a:srgbClr val=\"FF0000\"/></a:glow><a:cont>"
        "<a:effect ref=\"x\"/><a:fillOverlay blend=\"mult\"><a:gradFill><a:gsLst><a:gs pos=\"0\">"
        "<a:schemeClr val=\"bg1\"/></a:gs></a:gsLst></a:gradFill></a:fillOverlay></a:cont>"
        "</a:effectDag>";
    TFragment a, b;
    RoundTrip(a, src);
    RoundTrip(b, "<a:effectDag type=\"tree\"><a:blur rad=\"9\"/><a:blur rad=\"8\"/></a:effectDag>");
    b.Doc.Root().FA_EffectDag->Assign(*a.Doc.Root().FA_EffectDag);
    EXPECT_EQ(Plain(b.Doc.SaveToString()), src);
    // The copy is deep: changing the source leaves it alone.
    a.Doc.Root().FA_EffectDag->Clear();
    EXPECT_EQ(Plain(b.Doc.SaveToString()), src);
    TEG_FillProperties from(&a.Doc), to(&b.Doc);
    from.Create_PattFill()->FPrst = stppvCross;
    to.Create_SolidFill();
    to.Assign(from);
    EXPECT_FALSE(to.Get_SolidFill());
    ASSERT_TRUE(to.Get_PattFill());
    EXPECT_EQ(to.Get_PattFill()->FPrst, stppvCross);
}

// The picture reference finds its picture under the part being read, keeps a relationship
// that names no picture and an external link, and counts its users when copied.
TEST(DmlBlip, PictureManagerLink) {
    xls::TXc12GraphicManager manager(nullptr);
    rtl::TMemoryStream png(std::string("\x89PNG\r\n\x1a\n", 8));
    xls::TXc12GraphicImage* sheetPic =
        manager.Images().Xc12_Add(png, "png", "../media/image1.png", "rId1", "rId2");
    png.SetPosition(0);
    xls::TXc12GraphicImage* chartPic =
        manager.Images().Xc12_Add(png, "png", "../media/image2.png", "rId7", "rId2");
    const std::string xml = "<a:blipFill><a:blip r:embed=\"rId2\"/></a:blipFill>";
    for (auto [owner, pic] : {std::pair{"rId1", sheetPic}, std::pair{"rId7", chartPic}}) {
        TFragment f(&manager);
        f.Doc.FPictureOwnerId = owner;
        f.Doc.LoadFromString(Declared(xml));
        EXPECT_EQ(f.Doc.Root().FA_BlipFill->FA_Blip->FImage.Image(), pic) << owner;
    }
    // No picture of that id, or no manager: unresolved, written back as read.
    for (xls::TXc12GraphicManager* m :
         {&manager, static_cast<xls::TXc12GraphicManager*>(nullptr)}) {
        TFragment f(m);
        f.Doc.FPictureOwnerId = "rId3";
        const std::string linked =
            "<a:blipFill><a:blip r:embed=\"rId4\" r:link=\"rId5\"/></a:blipFill>";
        EXPECT_EQ(RoundTrip(f, linked), linked);
        EXPECT_FALSE(f.Doc.Root().FA_BlipFill->FA_Blip->FImage);
    }
    // A copy counts one more user; assigning another picture gives it back.
    TFragment f(&manager);
    f.Doc.FPictureOwnerId = "rId1";
    f.Doc.LoadFromString(Declared(xml));
    EXPECT_EQ(sheetPic->RefCount, 1);
    {
        TCT_Blip copy(&f.Doc);
        copy.Assign(*f.Doc.Root().FA_BlipFill->FA_Blip);
        EXPECT_EQ(sheetPic->RefCount, 2);
        TCT_Blip other(&f.Doc);
        other.FImage.Set(chartPic, &manager);
        copy.Assign(other);
        EXPECT_EQ(sheetPic->RefCount, 1);
        EXPECT_EQ(chartPic->RefCount, 3);
    }
    EXPECT_EQ(chartPic->RefCount, 1);
}

// A value that is a number or a guide name: a whole integer is the number, another text the
// name, an empty text leaves it unset; each written back as read.
TEST(DmlRoundTrip, AdjustableValues) {
    struct TCase {
        const char* Text;
        int Kind;
    };
    for (const TCase& c :
         {TCase{"21600", 0}, TCase{"-5", 0}, TCase{"adj", 1}, TCase{"5x", 1}, TCase{"", -1}}) {
        TVrkAdjValue v = VrkStrToAdj(c.Text);
        EXPECT_EQ(v.nVal, c.Kind) << c.Text;
        EXPECT_EQ(VrkAdjToStr(v), c.Text);
    }
}

// Nesting beyond the reader's depth bound is refused, never a stack overflow.
TEST(DmlRoundTrip, DeepNestingIsRefused) {
    std::string xml = "<a:effectDag " + kA + ">";
    for (int i = 0; i < 100000; ++i)
        xml += "<a:cont>";
    for (int i = 0; i < 100000; ++i)
        xml += "</a:cont>";
    xml += "</a:effectDag>";
    TFragment f;
    EXPECT_ANY_THROW(f.Doc.LoadFromString(xml));
    f.Doc.SaveToString(); // what was read so far writes without trouble
}

} // namespace

// The value classes of the colour transforms: one required "val" each (counted once set, kept
// by Assign, reset by Clear); the transforms without a value hold nothing.
template <class T> void CheckValueClass(dml::TVRKDocDrawingFragment& ADoc, const char* AName) {
    SCOPED_TRACE(AName);
    T a(&ADoc), b(&ADoc);
    EXPECT_EQ(a.CheckAssigned(), 0);
    a.FVal = 75000;
    EXPECT_GT(a.CheckAssigned(), 0);
    b.Assign(a);
    EXPECT_EQ(b.FVal, 75000);
    b.Clear();
    EXPECT_FALSE(b.FVal.has_value());
    EXPECT_EQ(b.CheckAssigned(), 0);
}

TEST(DmlColorTransform, ValueClasses) {
    TFragment f;
    CheckValueClass<TCT_PositiveFixedPercentage>(f.Doc, "PositiveFixedPercentage");
    CheckValueClass<TCT_Angle>(f.Doc, "Angle");
    CheckValueClass<TCT_Percentage>(f.Doc, "Percentage");
    CheckValueClass<TCT_PositivePercentage>(f.Doc, "PositivePercentage");
    CheckValueClass<TCT_FixedPercentage>(f.Doc, "FixedPercentage");
    CheckValueClass<TCT_PositiveFixedAngle>(f.Doc, "PositiveFixedAngle");
    TCT_InverseGammaTransform invGamma(&f.Doc);
    TCT_ComplementTransform comp(&f.Doc);
    TCT_GrayscaleTransform gray(&f.Doc);
    TCT_GammaTransform gamma(&f.Doc);
    TCT_InverseTransform inv(&f.Doc);
    EXPECT_EQ(invGamma.CheckAssigned() + comp.CheckAssigned() + gray.CheckAssigned() +
                  gamma.CheckAssigned() + inv.CheckAssigned(),
              0);
}
