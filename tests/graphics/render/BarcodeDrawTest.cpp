// Barcode drawing through the drawing-surface interface: one solid rectangle per bar inside the
// quiet zones, the INVALID box, EAN/UPC digits, half bars, and degenerate sizes.
#include "graphics/render/QvGDIBarcode.h"
#include "graphics/render/QvGDIBarcodeDraw.h"

#include "RecordingSurface.h"

#include <gtest/gtest.h>

using zvtest::TCall;
using zvtest::TRecordingSurface;

namespace {

std::unique_ptr<TRecordingSurface> Surface() {
    return TQvGDIAbstract::Create<TRecordingSurface>();
}

// Runs of black modules of the symbol: the bars a drawing must show, one rectangle each.
size_t BarRuns(TQvGDIBarcodeType AType, const std::string& AData) {
    TQvGDIBarcode bc;
    bc.SetType(AType);
    bc.SetText(AData);
    std::vector<int32_t> lines;
    bc.DoLines(bc.MakeData(), lines);
    size_t runs = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        runs += lines[i] != 0 && lines[i + 1] != lines[i];
    return runs;
}

} // namespace

TEST(BarcodeDraw, BarsAreSolidRectanglesInsideTheQuietZones) {
    auto s = Surface();
    s->Brush()->SetStyle(qgbsGradient); // what an earlier object left
    s->SetBrush(0x00FF00, 0.3);
    s->SetStroke(0xFF0000, 1, 5);
    QvGDIDrawBarCode(*s, 10, 20, 265, 60, qbct39, "123456", false);
    std::vector<TCall> bars = s->Named("FillRectangle");
    ASSERT_EQ(bars.size(), BarRuns(qbct39, "123456"));
    TQvGDIBarcode bc;
    bc.SetText("123456");
    const int32_t modules = bc.GetWidth();
    const double p = 265.0 / (10 + modules + 10);
    EXPECT_NEAR(bars.front().P[0], 10 + 10 * p, 1e-9);      // left quiet zone
    EXPECT_NEAR(bars.back().P[2], 10 + 265 - 10 * p, 1e-9); // right quiet zone
    double lastRight = 0;
    for (const TCall& b : bars) {
        EXPECT_EQ(b.BrushStyle, qgbsSolid);
        EXPECT_EQ(b.BrushColor, 0x000000u);
        EXPECT_EQ(b.BrushOpacity, 1.0);
        EXPECT_EQ(b.StrokeStyle, qgssClear);
        EXPECT_EQ(b.P[1], 20);
        EXPECT_EQ(b.P[3], 80);
        EXPECT_GT(b.P[0], lastRight); // a gap between any two bars
        lastRight = b.P[2];
    }
    EXPECT_TRUE(s->Named("TextOut").empty());
    EXPECT_EQ(s->TextHAlign(), qgaCenter);
    s->Font()->SetSize(10);
    QvGDIDrawBarCode(*s, 10, 20, 265, 60, qbct39, "123456", true);
    TCall text = s->Named("TextOut").at(0);
    EXPECT_EQ(text.Text, "123456"); // the data, without the check character
    EXPECT_NEAR(text.P[0], 10 + 265.0 / 2, 1e-9);
    EXPECT_EQ(text.P[1], 70);
    EXPECT_EQ(s->Named("FillRectangle").back().P[3], 70); // bars leave room for the text
}

TEST(BarcodeDraw, RefusedDataDrawTheInvalidBox) {
    for (auto [type, data] : std::vector<std::pair<int, std::string>>{
             {qbct39, "abc"}, {qbct128C, "12a4"}, {qbctEAN13, "12345678901"}, {0, "12a"}}) {
        auto s = Surface();
        QvGDIDrawBarCode(*s, 5, 5, 200, 50, type, data, true);
        EXPECT_EQ(s->Names(), (std::vector<std::string>{"DrawRectangle", "TextOut"})) << data;
        EXPECT_EQ(s->Calls[0].P, (std::vector<double>{5, 5, 205, 55}));
        EXPECT_EQ(s->Calls[0].StrokeWidth, 2);
        EXPECT_EQ(s->Calls[1].Text, "INVALID");
        EXPECT_EQ(s->Calls[1].BrushColor, 0x000000u);
        EXPECT_EQ(s->Calls[1].BrushStyle, qgbsSolid);
        EXPECT_EQ(s->TextVAlign(), qgvaCenter);
    }
    for (int type : {0, 24, 99}) {
        auto s = Surface();
        EXPECT_THROW(QvGDIDrawBarCode(*s, 0, 0, 100, 50, type, "123", false), EQvGDIBarcode);
        EXPECT_TRUE(s->Calls.empty());
    }
}

TEST(BarcodeDraw, Ean13DigitsInWhiteBands) {
    auto s = Surface();
    s->Font()->SetSize(10);
    QvGDIDrawBarCode(*s, 100, 0, 226, 60, qbctEAN13, "400638133393", true);
    std::vector<TCall> texts = s->Named("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Text, "4");
    EXPECT_EQ(texts[1].Text, "006381");
    EXPECT_EQ(texts[2].Text, "333931");
    const double p = 226.0 / (11 + 95 + 7);
    const double firstBar = 100 + 11 * p;
    EXPECT_NEAR(texts[0].P[0], firstBar - p - 5, 1e-9); // left of the symbol, w("8") = 5
    for (const TCall& t : texts)
        EXPECT_EQ(t.P[1], 60 - 10 - 5); // half a text height above the bar bottom
    std::vector<TCall> rects = s->Named("FillRectangle");
    size_t bands = 0;
    for (const TCall& r : rects) {
        if (r.BrushColor == 0xFFFFFF) {
            ++bands;
            EXPECT_EQ(r.P[1], 45);
            EXPECT_EQ(r.P[3], 55);
        } else {
            EXPECT_EQ(r.P[3], 50); // bars end a text height above the box bottom
        }
    }
    EXPECT_EQ(bands, 2u);
    EXPECT_EQ(rects.size(), BarRuns(qbctEAN13, "400638133393") + 2);
}

TEST(BarcodeDraw, PostnetHalfBarsCoverTheLowerPart) {
    auto s = Surface();
    QvGDIDrawBarCode(*s, 0, 0, 200, 51, qbctPostNet, "12", false);
    size_t half = 0;
    for (const TCall& r : s->Named("FillRectangle")) {
        EXPECT_EQ(r.P[3], 51);
        if (r.P[1] != 0) {
            EXPECT_EQ(r.P[1], 31); // round(0.6 * 51)
            ++half;
        }
    }
    EXPECT_EQ(half, 6u); // frame bars are full; each digit has three half bars
}

TEST(BarcodeDraw, DegenerateBoxesAndFonts) {
    auto s = Surface();
    s->Font()->SetSize(0);
    QvGDIDrawBarCode(*s, 0, 0, 0, 0, qbctEAN13, "400638133393", true);
    QvGDIDrawBarCode(*s, 0, 0, -50, 10, qbct39, "", true); // pitch falls back to 1
    s->Font()->SetSize(500);                               // taller than the box
    QvGDIDrawBarCode(*s, 0, 0, 100, 20, qbct128B, "x", true);
    for (const TCall& r : s->Named("FillRectangle")) {
        EXPECT_LE(r.P[1], r.P[3]);
        EXPECT_LE(r.P[0], r.P[2]);
    }
    EXPECT_FALSE(s->Named("TextOut").empty());
}
