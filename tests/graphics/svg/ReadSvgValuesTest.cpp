// The drawing reader's value readers: lengths with units, colours, references, transform
// lists, rectangles, the folding of element text, inline images and animation value lists.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDITransforms.h"
#include "graphics/model/QvGDIValueGeom.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <gtest/gtest.h>

namespace {

// Calls the reader's conversions directly with short texts, without loading a drawing, and
// compares what comes back or what was written into a value object. The fixture gives a test its
// own manager, a reader bound to that manager and a list filled by the manager's error sink. Tests
// that need a target add a rectangle to the root or build a loose rectangle value, let the reader
// write to it and read it back. Text folding, inline images and animation lists need no reader
// object, so their tests stand outside the fixture.
struct TReaderFixture : ::testing::Test {
    // Must stand before Reader: members are built in order and destroyed in reverse, so the
    // manager is there when its address is handed over.
    TQvGDIManager Manager;
    TQvGDIReadSVG Reader{&Manager};
    std::vector<std::string> Errors;
    TReaderFixture() {
        Manager.ErrorSink()->SetOnError([this](const std::string& t) { Errors.push_back(t); });
    }
};

} // namespace

using ReadSvgValues = TReaderFixture;

TEST_F(ReadSvgValues, LengthsConvertByUnit) {
    // Lengths come out in pixels at 96 to the inch, angles in degrees, times in seconds: 12pt is
    // 12 * 96 / 72 = 16, 200grad is 200 * 0.9 = 180, 1.5h is 1.5 * 3600 = 5400. With no element
    // around, 1em is 16 and 50% is 8. An e counts as an exponent when digits follow, so 1e2 is 100
    // but 5em is 80.
    struct {
        const char* Text;
        double Value;
        // The unit as written, although Value is already converted. Upper case is not taken for a
        // unit: 10PX reads as a plain 10.
        TQvGDIValueUnit Unit;
    } cases[] = {
        {"1in", 96, qgvuIn},        {"2.54cm", 96, qgvuCm},
        {"72pt", 96, qgvuPt},       {"6pc", 96, qgvuPc},
        {"12pt", 16, qgvuPt},       {"2em", 32, qgvuEm},
        {"2ex", 16, qgvuEx}, // half an em each
        {"2rem", 32, qgvuRem},      {"50%", 8, qgvuPercent},
        {"10PX", 10, qgvuDefault},  {" 3mm ", 3 * 96 / 25.4, qgvuMm},
        {"1e2", 100, qgvuDefault},  {"5e", 5, qgvuDefault},
        {"5em", 80, qgvuEm},        {"1e3px", 1000, qgvuPx},
        {"0.5turn", 180, qgvuTurn}, {"200grad", 180, qgvuGrad},
        {"1.5h", 5400, qgvuH},
    };
    for (const auto& c : cases) {
        double v = 0;
        // No row expects qgvuUnknown, so a call that left the unit alone would fail below.
        TQvGDIValueUnit unit = qgvuUnknown;
        EXPECT_TRUE(Reader.DoSVGValue(c.Text, v, unit)) << c.Text;
        EXPECT_NEAR(v, c.Value, 1e-9) << c.Text;
        EXPECT_EQ(unit, c.Unit) << c.Text;
    }
    double v = 0;
    TQvGDIValueUnit unit;
    EXPECT_NEAR(Reader.DoSVGValue("3.14159rad", 0.0), 180, 0.001);
    EXPECT_FALSE(Reader.DoSVGValue("", v, unit));
    EXPECT_FALSE(Reader.DoSVGValue("px", v, unit));
    // Not a number to this overload, so the fallback 100 comes back; the one that fills a value
    // object stores 2147483647 instead.
    EXPECT_EQ(Reader.DoSVGValue("Infinity", 100.0), 100);
}

TEST_F(ReadSvgValues, ValuesByKindAndFormulas) {
    TQvGDIRectObject* rect = Manager.RootSVG()->AddRect();
    TQvGDIValue* x = rect->GetCoordX(0);
    Reader.DoValue(x, "=other.x + 5");
    EXPECT_EQ(x->GetExpression(), "other.x + 5");
    TQvGDIValue* pct = rect->Width();
    Reader.DoSVGValue(pct, "50%");
    EXPECT_EQ(pct->GetAsFloat(), 8);
    EXPECT_TRUE(pct->GetValPercent());
    Reader.DoSVGValue(pct, "Infinity");
    EXPECT_EQ(pct->GetAsFloat(), 2147483647);
    EXPECT_THROW(Reader.DoValue(rect->ObjectId(), "5", 0.0), QvGDIException);

    TQvGDIValue* visible = rect->Visible();
    Reader.DoValue(visible, "yes");
    EXPECT_FALSE(visible->GetAsBoolean());
    Reader.DoValue(visible, "True");
    EXPECT_TRUE(visible->GetAsBoolean());

    TQvGDIValueInteger* align = rect->Align();
    // What is stored is the place of the name in this list, counted from 0, so the order matters:
    // center is the sixth and gives 5.
    Reader.DoValue(align, "center", {"none", "left", "top", "right", "bottom", "center"});
    EXPECT_EQ(align->Value(), 5);
    Reader.DoValue(align, "Center", {"none", "left", "top", "right", "bottom", "center"});
    EXPECT_EQ(align->Value(), 5);
}

TEST_F(ReadSvgValues, Colours) {
    // Short hex doubles its digits, so #F0A is FF00AA, and the alpha digits of #ff00 and #ff00aa80
    // do not reach the colour. Channels are clamped: 300 becomes 255 and -5 becomes 0. The keyword
    // none has a value of its own, 0xFF000000, which keeps it apart from black.
    struct {
        const char* Text;
        uint64_t Colour; // 0 - no colour recognised, the value keeps 0x123456
    } cases[] = {
        {"#F0A", 0xFF00AA},
        {"#ff00aa", 0xFF00AA},
        {"#ff00", 0xFFFF00}, // #rgba
        {"#ff00aa80", 0xFF00AA},
        {"hsl(120, 100%, 25%)", 0x008000},
        {"#ff0", 0xFFFF00},
        {"RED", 0xFF0000},
        {"None", 0},
        {"none", 0xFF000000},
        {"rgb(100%,0%,0%)", 0xFF0000},
        {"rgb(300,-5,0)", 0xFF0000},
        {"rgb(1,2)", 0},
        // Texts read as they stand and texts normalised first must agree.
        {" rgb(1,2,3) ", 0x010203},
        {"RGB(1, 2, 3)", 0x010203},
        {"rgb(1 2 3 / 50%)", 0x010203},
        {"rgb(10%,20,30)", 0},      // percentages and numbers mixed
        {"rgb(1,2,3", 0},           // no closing parenthesis
        {"rgb(1,2,3,4)", 0x010203}, // a fourth channel is the alpha, "rgba" or not
        {"ReBeccaPurple", 0x663399},
        {" LightGoldenRodYellow ", 0xFAFAD2},
    };
    TQvGDIRectObject* rect = Manager.RootSVG()->AddRect();
    TQvGDIValueColor* c = rect->Fill()->Color();
    for (const auto& k : cases) {
        // Put back before each row, so a text that is not recognised shows as the unchanged marker
        // and not as the colour of the row before.
        c->SetValue(0x123456);
        Reader.DoColor(c, k.Text);
        EXPECT_EQ(c->Value(), k.Colour ? k.Colour : 0x123456u) << k.Text;
    }
    // Outside any element "currentColor" is the initial colour, black.
    Reader.DoColor(c, "currentColor");
    EXPECT_EQ(c->Value(), 0u);
    // Without the marker, the 0 left by the previous call would satisfy the next check by itself.
    c->SetValue(0x123456);
    Reader.DoColor(c, "CurrentCOLOR");
    EXPECT_EQ(c->Value(), 0u);
    // The alpha of every form: a number or a percentage, in the "a" form or not.
    for (const char* text :
         {"rgba(0,0,255,0.5)", "rgb(0, 0, 255, 0.5)", "rgba(0,0,255,50%)", "rgb(0 0 255 / 50%)",
          "hsl(240, 100%, 50%, 0.5)", "hsla(240, 100%, 50%, 50%)"}) {
        double opacity = 0;
        Reader.DoColor(c, text, opacity);
        EXPECT_EQ(c->Value(), 0x0000FFu) << text;
        EXPECT_DOUBLE_EQ(opacity, 0.5) << text;
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ReadSvgValues, UrlReferences) {
    struct {
        const char* Text;
        bool Ok;
        const char* Id;
    } cases[] = {{"url(#grad1)", true, "grad1"},   {"url('#grad1')", true, "grad1"},
                 {"url(grad1)", true, "grad1"},    {"#grad1", false, "#grad1"},
                 {"url( #grad1 )", true, "grad1"}, {"url('a''b')", true, "a'b"}};
    for (const auto& c : cases) {
        // DoURL rewrites its argument in place, so it gets a copy of the row's text.
        std::string t = c.Text;
        EXPECT_EQ(TQvGDIReadSVG::DoURL(t), c.Ok) << c.Text;
        EXPECT_EQ(t, c.Id) << c.Text;
    }
}

TEST_F(ReadSvgValues, TransformListsReportBadFunctions) {
    TQvGDIRectObject* rect = Manager.RootSVG()->AddRect();
    TQvGDITransforms* t = rect->AddTransforms();
    Reader.DoTransforms(t, "translate(10,20) rotate(45)");
    EXPECT_EQ(t->Count(), 2);
    Reader.DoTransforms(t, "translate(10 20)");
    EXPECT_EQ(t->Count(), 3);
    Reader.DoTransforms(t, "rotate(45,10)");
    Reader.DoTransforms(t, "skew(10)");
    // Functions may be separated by a comma; numbers need no separator before a sign.
    Reader.DoTransforms(t, "translate(1,2),scale(3)translate(0-1036.36)");
    // 3 from before plus the three of the last text; the rejected rotate and skew added nothing.
    EXPECT_EQ(t->Count(), 6);
    auto* last = static_cast<TQvGDITransformTranslate*>(t->Items(5));
    EXPECT_DOUBLE_EQ(last->Y()->GetAsFloat(), -1036.36);
    EXPECT_EQ(Errors,
              (std::vector<std::string>{"Invalid number of arguments (2) in Transform/rotate",
                                        "Unknown function skew in Transform"}));
    EXPECT_TRUE(Reader.HasTransforms());
}

TEST_F(ReadSvgValues, RectanglesNeedFourSingleSeparatedParts) {
    TQvGDIValues bag;
    TQvGDIValueRect rect(bag, nullptr);
    Reader.DoValue(&rect, "0 0 200 100");
    EXPECT_EQ(rect.Width()->GetAsFloat(), 200);
    // Comma and blank together are two separators, so the text is refused and the width of 200
    // from the call before stays.
    Reader.DoValue(&rect, "0, 0, 300, 100");
    EXPECT_EQ(rect.Width()->GetAsFloat(), 200);
    Reader.DoValue(&rect, "1,2,3,4");
    EXPECT_EQ(rect.Height()->GetAsFloat(), 4);
}

TEST(ReadSvgText, FixupCRLFFoldsLineBreaks) {
    // A line break with the blanks around it becomes one blank, and text without a break is left
    // as it is. A text of nothing but blanks and breaks also comes back unchanged.
    struct {
        std::string In, Out;
    } cases[] = {
        {"Hello\r\n   World", " Hello World"},
        {"a\nb", " a b"},
        {"\n  abc  \n", " abc "},
        {"abc\n", "abc "},
        {"\nabc", " abc"},
        {"\r\n", "\r\n"},
        {"  abc  ", "  abc  "},
        {"\r\nabc", " abc"},
        {"\n  x\n  y", " x y"},
        {"  \n", "  \n"}, // would loop without end as first described
        {"a\n\n\nb", " a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQvGDIReadSVG::FixupCRLF(c.In), c.Out) << c.In;
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "w\n";
    EXPECT_EQ(TQvGDIReadSVG::FixupCRLF(many).size(), 400000u);
}

TEST(ReadSvgImages, InlineImagesAndHeaderSizes) {
    TQvGDIInlineImage image;
    EXPECT_FALSE(TQvGDIReadSVG::DoInlineImage("DATA:image/png;base64,iVBO", image));
    EXPECT_FALSE(TQvGDIReadSVG::DoInlineImage("data:image/svg+xml;base64,PHN2Zz4=", image));
    EXPECT_FALSE(TQvGDIReadSVG::DoInlineImage("data:image/png,iVBO", image));
    // A truncated GIF: read, but without a size.
    EXPECT_TRUE(TQvGDIReadSVG::DoInlineImage("data:image/gif;base64,R0lG", image));
    EXPECT_EQ(image.ImageType, qgitGIF);
    EXPECT_EQ(image.Width, 0);
    // Without a mime type, or with the wrong one, the bytes say what the image is.
    for (const char* url :
         {"data:;base64,R0lGODlhBQADAIAAAP///wAAACwAAAAABQADAAACA4SPVgA7",
          "data:image/png;base64,R0lGODlhBQADAIAAAP///wAAACwAAAAABQADAAACA4SPVgA7"}) {
        ASSERT_TRUE(TQvGDIReadSVG::DoInlineImage(url, image)) << url;
        EXPECT_EQ(image.ImageType, qgitGIF);
        EXPECT_EQ(image.Width, 5);
        EXPECT_EQ(image.Height, 3);
    }
    EXPECT_TRUE(TQvGDIReadSVG::DoInlineImage("data:image/png;base64,", image));
    EXPECT_TRUE(image.Bytes.empty());
    // The line break inside the base64 text is skipped; the four characters left give three bytes,
    // the last one zero, hence the explicit length in the next check.
    EXPECT_TRUE(TQvGDIReadSVG::DoInlineImage("data:image/bmp;base64,Qk0\r\nA", image));
    EXPECT_EQ(image.Bytes, std::string("BM\0", 3));

    TQvGDIImageType type;
    int32_t w = 0, h = 0;
    // Width and height are little-endian 32-bit numbers from byte 18. The height here is -2, which
    // in a bitmap means rows stored from the top down; the size reported is 2.
    std::string bmp = "BM" + std::string(16, '\0') + std::string("\x03\0\0\0\xFE\xFF\xFF\xFF", 8);
    ASSERT_TRUE(QvGDIImageSize(bmp, type, w, h));
    EXPECT_EQ(type, qgitBMP);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The scan has to step over the first segment, whose length of 4 counts its own two bytes, to
    // reach the frame header, where height 5 comes before width 7.
    std::string jpeg("\xFF\xD8\xFF\xE0\0\x04xx\xFF\xC0\0\x0B\x08\0\x05\0\x07", 17);
    ASSERT_TRUE(QvGDIImageSize(jpeg, type, w, h));
    EXPECT_EQ(type, qgitJPG);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_FALSE(QvGDIImageSize(std::string("\xFF\xD8\xFF\xE0\0\x01", 6), type, w, h));
    // WebP: lossless and extended headers.
    std::string vp8l("RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x08\x40\x00\x00\0\0\0\0\0\0\0\0", 30);
    // Width and height are packed as 14-bit numbers, each one less than the size: 0x4008 has 8 in
    // its low 14 bits and 1 above them, giving 9 by 2.
    ASSERT_TRUE(QvGDIImageSize(vp8l, type, w, h));
    EXPECT_EQ(type, qgitWEBP);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 2);
    std::string vp8x("RIFF\0\0\0\0WEBPVP8X\0\0\0\0\0\0\0\0\x3F\0\0\x1F\0\0", 30);
    ASSERT_TRUE(QvGDIImageSize(vp8x, type, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
}

TEST(ReadSvgAnimation, ValueLists) {
    TQvGDISvgValuesList a;
    a.Parse("0;0.5; 1");
    EXPECT_EQ(a.Count(), 3);
    EXPECT_TRUE(a.Valid(true));
    TQvGDISvgValuesList b;
    b.Parse("0;#ff0000");
    EXPECT_EQ(b.GetTypes(1), qgsatColor);
    EXPECT_FALSE(b.Valid(true));
    TQvGDISvgValuesList c;
    c.Parse("none;inline");
    EXPECT_TRUE(c.AllNonNumber());
    TQvGDISvgValuesList d;
    d.Parse("1 2;3 4;5");
    // Entries must hold the same number of values; two, two and one do not agree.
    EXPECT_FALSE(d.Valid(false));
    TQvGDISvgValuesList e;
    e.Parse(";1");
    // An empty entry is kept, without type or values, so the 1 does not move up to index 0.
    EXPECT_EQ(e.GetTypes(0), qgsatNone);
    EXPECT_TRUE(e.GetArrays(0).empty());
}
