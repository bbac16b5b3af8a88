// Text of the canvas back-end: anchoring, measurement and font sizes in drawing units.
#include "CanvasFixture.h"

#include "graphics/model/QvGDIManager.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>

namespace {
// A drawing of the given size with this body, read and painted on white by the canvas.
QImage PaintDrawing(const std::string& ABody, int AWidth, int AHeight) {
    TQvGDIManager manager;
    TQvGDIReadSVG reader(&manager);
    EXPECT_TRUE(reader.LoadFromBytes("<svg xmlns='http://www.w3.org/2000/svg' width='" +
                                     std::to_string(AWidth) + "' height='" +
                                     std::to_string(AHeight) + "'>" + ABody + "</svg>"));
    TQvGDIBitmap bitmap;
    bitmap.Bitmap() = QImage(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    bitmap.Bitmap().fill(Qt::white);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&bitmap);
    TQvGDIPaintObjects painter(gdi.get());
    painter.Paint(0, 0, AWidth, AHeight, &manager);
    return bitmap.Bitmap();
}

// Columns and rows holding a non-white pixel.
QRect InkBox(const QImage& AImage) {
    QRect box;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixelColor(x, y).lightness() < 200) box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

TEST_F(CanvasTest, AnchoredTextStartsCentresOrEndsOnItsPoint) {
    struct Case {
        TQvGDIAlign Align;
        int Left, Right; // expected ink box edges, -1 unknown
    };
    GDI->Font()->SetValues("Arial", 30, false, false);
    double width = GDI->TextWidth("HHHH");
    ASSERT_GT(width, 60);
    for (TQvGDIAlign align : {qgaLeading, qgaCenter, qgaTrailing}) {
        Reset(200, 100);
        GDI->Font()->SetValues("Arial", 30, false, false);
        GDI->SetBrush(0, 1);
        GDI->SetTextHAlign(align);
        GDI->SetTextVAlign(qgvaBaseline);
        GDI->TextOut_(100, 60, "HHHH");
        EXPECT_NEAR(GDI->LastTextWidth(), width, 1e-6);
        QRect ink = InkBox(Image());
        double centre = (ink.left() + ink.right() + 1) / 2.0;
        if (align == qgaCenter) {
            EXPECT_NEAR(centre, 100, 1.0);
        }
        if (align == qgaLeading) {
            EXPECT_NEAR(ink.left(), 102, 3);
        }
        if (align == qgaTrailing) {
            EXPECT_NEAR(ink.right(), 98, 3);
        }
        EXPECT_NEAR(ink.bottom(), 59, 1) << "the baseline lies on y";
    }
}

TEST_F(CanvasTest, TextTakesTheFillAndPaintsWhatQPainterPaints) {
    GDI->Font()->SetValues("Arial", 24, false, false);
    GDI->SetBrush(0xFF0000, 1);
    GDI->SetTextVAlign(qgvaBaseline);
    GDI->TextOut_(20, 80, "Göteborg");
    QImage ours = Image();
    QImage theirs(200, 200, QImage::Format_ARGB32_Premultiplied);
    theirs.fill(Qt::white);
    theirs.setDotsPerMeterX(3780);
    theirs.setDotsPerMeterY(3780);
    {
        QPainter p(&theirs);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont f("Arial");
        f.setPointSizeF(24 * 72.0 / 96);
        f.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(f);
        p.setPen(Qt::red);
        p.drawText(QPointF(20, 80), QString::fromUtf8("Göteborg"));
    }
    EXPECT_EQ(ours, theirs);
    QRect ink = InkBox(ours);
    QColor c = ours.pixelColor(ink.center());
    EXPECT_GE(c.red(), c.green());
}

TEST_F(CanvasTest, FontSizeIsDrawingUnitsOnEveryDevice) {
    GDI->Font()->SetValues("Arial", 20, false, false);
    double w96 = GDI->TextWidth("Freight");
    double ascent = GDI->FontAscent();
    // A 600-dpi image: the same font measures the same in drawing units.
    QImage hi(10, 10, QImage::Format_ARGB32_Premultiplied);
    hi.setDotsPerMeterX(qRound(600 / 0.0254));
    hi.setDotsPerMeterY(qRound(600 / 0.0254));
    QPainter p600(&hi);
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&p600);
    gdi->Font()->SetValues("Arial", 20, false, false);
    EXPECT_NEAR(gdi->TextWidth("Freight"), w96, w96 * 0.01);
    EXPECT_NEAR(gdi->FontAscent(), ascent, ascent * 0.01);
    EXPECT_GT(ascent, 15);
    EXPECT_LT(ascent, 20);
}

// One back-end measures a run of font descriptions, texts and devices twice over (the second
// time from what it kept): every measurement equals a fresh back-end's on the same device.
TEST(CanvasTextMeasure, MeasurementsFollowTheFontTheTextAndTheDevice) {
    struct Case {
        const char* Name;
        double Size;
        bool Bold, Italic;
        double Spacing;
        const char* Text;
    };
    const Case cases[] = {
        {"Arial", 10, false, false, 0, "Fraktsedel"},
        {"Arial", 20, false, false, 0, "Fraktsedel"},
        {"Arial", 20, true, false, 0, "Fraktsedel"},
        {"Arial", 20, false, true, 0, "Fraktsedel"},
        {"Arial", 20, false, false, 3, "Fraktsedel"},
        {"Arial", 20, false, false, 0, "Fraktsedlar"},
        {"Arial", 6.5, false, false, 0, "Åäö 12345"},
        {"Times New Roman", 20, false, false, 0, "Wg"},
        {"Arial", 20, true, false, 0, ""},
    };
    auto image = [](int ADpi) {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(ADpi / 0.0254));
        image.setDotsPerMeterY(qRound(ADpi / 0.0254));
        return image;
    };
    QImage low = image(96), high = image(600);
    QPainter lowCanvas(&low), highCanvas(&high);
    auto measure = [](TQvGDIFmx& AGDI, const Case& ACase) {
        AGDI.Font()->SetValues(ACase.Name, ACase.Size, ACase.Bold, ACase.Italic);
        AGDI.Font()->SetLetterSpacing(ACase.Spacing);
        double w = 0, h = 0;
        AGDI.TextSize(ACase.Text, w, h);
        AGDI.TextOut_(0, 5, ACase.Text);
        return std::array<double, 4>{w, h, AGDI.FontAscent(), AGDI.LastTextWidth()};
    };
    auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&lowCanvas);
    for (int pass = 0; pass < 2; ++pass) {
        for (QPainter* canvas : {&lowCanvas, &highCanvas}) {
            gdi->SetCanvas(canvas);
            for (const Case& c : cases) {
                auto fresh = TQvGDIAbstract::Create<TQvGDIFmx>(canvas);
                EXPECT_EQ(measure(*gdi, c), measure(*fresh, c))
                    << c.Name << " " << c.Size << " bold " << c.Bold << " italic " << c.Italic
                    << " spacing " << c.Spacing << " '" << c.Text << "' pass " << pass << " at "
                    << canvas->device()->logicalDpiY() << " dpi";
            }
        }
    }
}

TEST_F(CanvasTest, GenericFamiliesAndAnsiBuffers) {
    GDI->Font()->SetName("SERIF");
    EXPECT_EQ(GDI->Font()->Name(), "Times New Roman");
    GDI->Font()->SetName("Helvetica");
    EXPECT_EQ(GDI->Font()->Name(), "Helvetica");
    TQvGDIAnsiBuffer buf{};
    buf[0] = 72;
    buf[1] = 105;
    buf[2] = 0;
    buf[3] = 65;
    EXPECT_DOUBLE_EQ(GDI->TextWidth(buf), GDI->TextWidth("Hi"));
    buf[0] = 0xF6; // ö in Windows-1252
    buf[1] = 0;
    EXPECT_DOUBLE_EQ(GDI->TextWidth(buf), GDI->TextWidth("ö"));
}

TEST_F(CanvasTest, VerticalTextLeavesCentreAndLeading) {
    GDI->SetBrush(0, 1);
    GDI->TextOutVertical(100, 10, "ABC");
    EXPECT_EQ(GDI->TextHAlign(), qgaCenter);
    EXPECT_EQ(GDI->TextVAlign(), qgvaLeading);
    QRect ink = InkBox(Image());
    EXPECT_GT(ink.height(), 24);
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100, 3);
}

// Letter spacing and the lines of a text decoration, read from a drawing and painted: spacing
// widens the run, each line puts ink where the plain text has none, and a group's decoration
// does not reach its texts.
TEST(CanvasTextDrawing, LetterSpacingAndDecorationLines) {
    auto paint = [](const std::string& ABody) { return PaintDrawing(ABody, 200, 60); };
    // Dark pixels in a band of rows: below the baseline, across the middle, above the capitals.
    auto dark = [](const QImage& AImage, int ATop, int ABottom) {
        int n = 0;
        for (int y = ATop; y <= ABottom; ++y)
            for (int x = 0; x < AImage.width(); ++x)
                n += AImage.pixelColor(x, y).lightness() < 128;
        return n;
    };
    const std::string text = "font-size='30'>IIII</text>";
    const QImage plain = paint("<text x='10' y='40' " + text);
    const QRect ink = InkBox(plain);
    ASSERT_TRUE(ink.isValid());
    const int baseline = 40, middle = (ink.top() + baseline) / 2;
    struct Band {
        int Top, Bottom;
    } below{baseline + 1, baseline + 6}, across{middle - 3, middle + 3},
        above{ink.top() - 8, ink.top() - 1};
    struct Case {
        const char* Attrs;
        int Below, Across, Above; // 1: a line there, 0: as the plain text
    } cases[] = {{"text-decoration='underline'", 1, 0, 0},
                 {"style='text-decoration:line-through'", 0, 1, 0},
                 {"text-decoration='overline underline'", 1, 0, 1}};
    for (const Case& c : cases) {
        const QImage lined = paint(std::string("<text x='10' y='40' ") + c.Attrs + " " + text);
        const int lengths[] = {
            dark(lined, below.Top, below.Bottom) - dark(plain, below.Top, below.Bottom),
            dark(lined, across.Top, across.Bottom) - dark(plain, across.Top, across.Bottom),
            dark(lined, above.Top, above.Bottom) - dark(plain, above.Top, above.Bottom)};
        const int expected[] = {c.Below, c.Across, c.Above};
        for (int i = 0; i < 3; ++i) {
            if (expected[i])
                EXPECT_GE(lengths[i], ink.width() * 8 / 10) << c.Attrs << " band " << i;
            else
                EXPECT_EQ(lengths[i], 0) << c.Attrs << " band " << i;
        }
    }
    const QImage group =
        paint("<g text-decoration='underline'><text x='10' y='40' " + text + "</g>");
    EXPECT_EQ(dark(group, below.Top, below.Bottom), dark(plain, below.Top, below.Bottom));
    // Four characters with 10 units after each: the ink reaches about 30 units further.
    const QRect spaced = InkBox(paint("<text x='10' y='40' letter-spacing='10' " + text));
    EXPECT_NEAR(spaced.width() - ink.width(), 30, 3);
    EXPECT_EQ(spaced.left(), ink.left());
}

// Text on a path: the characters follow the path (turned with it) and stop where it ends.
TEST(CanvasTextDrawing, TextOnAPathFollowsThePathAndEndsWithIt) {
    auto paint = [](const std::string& APath) {
        return InkBox(PaintDrawing("<defs><path id='p' d='" + APath +
                                       "'/></defs><text font-size='20'><textPath href='#p'>"
                                       "HHHHHHHH</textPath></text>",
                                   200, 200));
    };
    // Downwards: the run stands to the right of the line, as tall as the text is long.
    const QRect down = paint("M 100 10 L 100 190");
    ASSERT_TRUE(down.isValid());
    EXPECT_GE(down.left(), 98);
    EXPECT_LE(down.right(), 100 + 20);
    EXPECT_GE(down.height(), 60);
    EXPECT_NEAR(down.top(), 10, 3);
    // A path 30 units long carries only the characters whose middle lies on it.
    const QRect cut = paint("M 10 100 L 40 100");
    ASSERT_TRUE(cut.isValid());
    EXPECT_LE(cut.right(), 40 + 12);
    EXPECT_LE(cut.bottom(), 100 + 2);
}

// On a straight path along the baseline, a text on the path stands where a plain text starting
// at the path's start plus the offset stands: a length, a percentage of the path's length, the
// text's anchor, and spans that continue the run in their own fill.
TEST(CanvasTextDrawing, TextOnAPathStartsAtItsOffset) {
    const char* const line = "d='M 20 100 L 280 100'";
    struct Case {
        const char* TextAttrs;
        const char* Offset;
        const char* Plain; // x and anchor of the plain text
        const char* Path;  // the same line, or one its transforms put there
    } cases[] = {{"", "60", "x='80'", line},
                 {"", "25%", "x='85'", line},
                 {"text-anchor='middle'", "50%", "x='150' text-anchor='middle'", line},
                 {"text-anchor='end'", "100%", "x='280' text-anchor='end'", line},
                 {"", "60", "x='80'", "d='M 0 0 L 260 0' transform='translate(20 100)'"},
                 {"", "60", "x='80'", "d='M 100 20 L 100 280' transform='rotate(-90 100 100)'"}};
    const std::string run = "HH<tspan fill='red'>HH</tspan>";
    auto redBox = [](const QImage& AImage) {
        QRect box;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x) {
                const QColor c = AImage.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 100) box |= QRect(x, y, 1, 1);
            }
        return box;
    };
    for (const Case& c : cases) {
        const QImage along = PaintDrawing(std::string("<defs><path id='p' ") + c.Path +
                                              "/></defs><text font-size='30' " + c.TextAttrs +
                                              "><textPath href='#p' startOffset='" + c.Offset +
                                              "'>" + run + "</textPath></text>",
                                          300, 150);
        const QImage plain = PaintDrawing(std::string("<text y='100' font-size='30' ") + c.Plain +
                                              ">" + run + "</text>",
                                          300, 150);
        const QRect a = InkBox(along), p = InkBox(plain), ra = redBox(along), rp = redBox(plain);
        ASSERT_TRUE(a.isValid() && p.isValid()) << c.Offset << " " << c.Path;
        EXPECT_NEAR(a.left(), p.left(), 1) << c.Offset << " " << c.Path;
        EXPECT_NEAR(a.right(), p.right(), 1) << c.Offset;
        EXPECT_NEAR(a.top(), p.top(), 1) << c.Offset;
        EXPECT_NEAR(ra.left(), rp.left(), 1) << c.Offset << ": the span follows the text";
        EXPECT_NEAR(ra.right(), rp.right(), 1) << c.Offset;
    }
}
