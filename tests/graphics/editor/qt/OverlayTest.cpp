// The edit overlay painted on an image through the QPainter back-end: frames, grips and the
// rubber band in pixels whatever the zoom, nothing while a drag runs, and previews whose ghosts
// stand where the command's effect then puts the objects (at zoom 2, with a start angle).
#include "graphics/editor/QvGDICommands.h"
#include "graphics/editor/QvGDIGrips.h"
#include "graphics/editor/QvGDIObjEditPaint.h"
#include "graphics/editor/QvGDISettings.h"
#include "graphics/editor/QvGDIUndo.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDISelection.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/render/qt/QvGDIFmx.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Holds a drawing, its selection, the undo store, the command processor and the overlay, without
// any editor control. The order of the members matters: the processor takes pointers to the
// selection and undo store, and the overlay to the drawing, selection and grips, so what is
// pointed to is built first and destroyed last.
class OverlayTest : public ::testing::Test {
protected:
    TQvGDIManager M;
    TQvGDISelections Sel;
    TQvGDIUndo Undo;
    TQvGDICommandProcessor P{&Sel, &Undo};
    TQvGDIObjEditPaint Overlay{&M, &Sel, &P.Grips()};

    // Draws on a white image, so a pixel that is still white was not touched. With ZV_OVERLAY_PNG
    // set to a directory, each image is also saved there under a running number that starts at 0
    // in every test.
    QImage Paint(const std::function<void(TQVGDIPlus*)>& ADraw, int AW = 400, int AH = 400) {
        QImage image(AW, AH, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        auto gdi = TQvGDIAbstract::Create<TQvGDIFmx>(&canvas);
        gdi->BeginPaint(0, 0, AW, AH, false);
        ADraw(gdi.get());
        gdi->EndPaint();
        if (const char* dir = std::getenv("ZV_OVERLAY_PNG"))
            image.save(QString("%1/%2.png").arg(dir).arg(FShot++));
        return image;
    }
    QImage PaintOverlay(double AScale, double AOffX = 0, double AOffY = 0) {
        return Paint([&](TQVGDIPlus* g) { Overlay.Paint(g, AOffX, AOffY, AScale); });
    }
    // Paints the objects without the overlay, on an image of the same size as PaintOverlay's, so a
    // ghost and the finished result can be compared pixel by pixel.
    QImage PaintDrawing(double AScale) {
        return Paint([&](TQVGDIPlus* g) {
            TQvGDIPaintObjects painter(g);
            painter.SetBkgColor(0xFF000000);
            painter.SetScale(AScale);
            painter.Paint(0, 0, 400, 400, &M);
        });
    }
    // A polygon of the box's corners: its rotation is exact, as a ghost draws it.
    TQvGDIPolygonObject* AddBox(double x, double y, double w, double h, uint32_t AFill) {
        TQvGDIPolygonObject* p = M.RootSVG()->AddPolygon({x, y, x + w, y, x + w, y + h, x, y + h});
        // Fill and outline share one colour, so the colour tests count the whole shape, border
        // included.
        p->Fill()->Color()->SetAsInteger(int32_t(AFill));
        p->Stroke()->Color()->SetAsInteger(int32_t(AFill));
        return p;
    }
    TQvGDIRectObject* AddRect(double x, double y, double w, double h, uint32_t AFill) {
        TQvGDIRectObject* r = M.RootSVG()->AddRect(x, y, w, h);
        r->Fill()->Color()->SetAsInteger(int32_t(AFill));
        r->Stroke()->Color()->SetAsInteger(int32_t(AFill));
        return r;
    }
    int FShot = 0;
    // Feeds the processor one answer after another, as if typed; a list that ends early leaves the
    // command waiting at its next step.
    void Type(std::initializer_list<const char*> ALines) {
        for (const char* l : ALines)
            P.TryCommand(l, M.RootSVG());
    }
};

// Strict on purpose: pure blue passes, but blue half mixed with white, about (128, 128, 255), does
// not.
bool IsBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}
// Blue, also where antialiasing half covers a one-pixel line.
bool IsBluish(QRgb c) {
    // The limit of 200 for red and green lets the half covered (128, 128, 255) through and still
    // rejects white.
    return qBlue(c) > 200 && qRed(c) < 200 && qGreen(c) < 200;
}
bool IsMagenta(QRgb c) {
    return qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 80;
}
bool IsWhite(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

int CountIf(const QImage& AImage, bool (*APred)(QRgb)) {
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            n += APred(AImage.pixel(x, y)) ? 1 : 0;
    return n;
}

// Share of the pixels that both images colour that way among those either does.
double Overlap(const QImage& A, const QImage& B, bool (*APred)(QRgb)) {
    // Pixels coloured in both images divided by pixels coloured in at least one. If 950 agree out
    // of 1000 the share is 0.95; a shifted ghost loses twice, with fewer in common and more in
    // total. Two images without the colour give 0, so a ghost that was never drawn fails.
    int both = 0, either = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const bool a = APred(A.pixel(x, y)), b = APred(B.pixel(x, y));
            both += a && b;
            either += a || b;
        }
    return either ? double(both) / either : 0;
}

} // namespace

TEST_F(OverlayTest, SelectedRectShowsFrameAndFourGripsOfFixedPixelSize) {
    TQvGDIRectObject* r = AddRect(50, 60, 100, 40, 0xFFFFFF);
    Sel.AddSingle(r);
    // At scale 2 the corner (150, 100) is looked for at pixel (300, 200), but the probe stays 6
    // pixels away at both scales. A grip that grew with the zoom would reach it.
    for (double scale : {1.0, 2.0}) {
        const QImage img = PaintOverlay(scale);
        for (auto [x, y] : {std::pair(50, 60), {150, 60}, {50, 100}, {150, 100}}) {
            EXPECT_TRUE(IsBlue(img.pixel(int(x * scale), int(y * scale)))) << x << "," << y;
            EXPECT_FALSE(IsBlue(img.pixel(int(x * scale) + 6, int(y * scale) + 6)));
        }
    }
    // Nothing while a grip is dragged or the selection moves.
    P.Grips().SetDragPt(P.Grips().Items(0));
    EXPECT_EQ(CountIf(PaintOverlay(1), IsWhite), 400 * 400);
    // The drag ends first, so the second blank image is due to the moving selection alone.
    P.Grips().SetDragPt(nullptr);
    Sel.BeginMove(0, 0);
    EXPECT_EQ(CountIf(PaintOverlay(1), IsWhite), 400 * 400);
}

TEST_F(OverlayTest, RubberBandIsSolidToTheRightAndDashedToTheLeft) {
    // Counts blue columns along the band's upper edge, 80 of them, keeping 10 pixels away from the
    // corners. Rows 99 and 100 both count, because a thin line at y 100 may be spread over the
    // two.
    auto topEdgeBlue = [&](double x1, double x2) {
        Overlay.BeginSelect(x1, 100);
        Overlay.SetCursor(x2, 150);
        const QImage img = PaintOverlay(1);
        int n = 0;
        for (int x = 110; x < 190; ++x)
            n += IsBluish(img.pixel(x, 100)) || IsBluish(img.pixel(x, 99)) ? 1 : 0;
        return n;
    };
    // A solid edge fills nearly all 80 columns, while a dashed one leaves clear gaps but is not
    // absent.
    EXPECT_GE(topEdgeBlue(100, 200), 78);
    const int dashed = topEdgeBlue(200, 100);
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 70);
    // The first call closes the open band and says so; the second finds none.
    EXPECT_TRUE(Overlay.EndSelect(100, 150));
    EXPECT_FALSE(Overlay.EndSelect(100, 150));
}

TEST_F(OverlayTest, ObjectDimensionsOnlyWithTheSetting) {
    TQvGDIRectObject* r = AddRect(50, 60, 100, 40, 0xFFFFFF);
    Overlay.BeginEditObject(r);
    TQVISetParameter* p = G_Params().Find("Editing.ObjectSize");
    ASSERT_NE(p, nullptr);
    p->SetAsBoolean(false);
    EXPECT_EQ(CountIf(PaintOverlay(1), IsWhite), 400 * 400);
    p->SetAsBoolean(true);
    // More than 200 pixels must have changed, enough to rule out a stray dot.
    EXPECT_LT(CountIf(PaintOverlay(1), IsWhite), 400 * 400 - 200);
    // The parameter outlives this test's overlay, so it is switched off again for the tests that
    // follow.
    p->SetAsBoolean(false);
}

// The rotate preview's ghost covers what the rotation then draws, at zoom 2.
TEST_F(OverlayTest, RotateGhostAgreesWithTheEffectAtZoomTwo) {
    TQvGDIPolygonObject* r = AddBox(100, 50, 40, 20, 0xFF00FF);
    Sel.AddSingle(r);
    Type({"Rotate", "100,100"});
    // The command still waits for its angle, so the cursor sets the preview; typing 90 afterwards
    // carries out the same rotation. The box from (100, 50) to (140, 70) lands on (130, 100) to
    // (150, 140), which at zoom 2 is 40 by 80 pixels, well above the 1000 asked for.
    P.CursorMove(ssLeft, 100, 150); // straight below the centre: 90 degrees
    Overlay.BeginCommand(P.Current());
    const QImage ghost = PaintOverlay(2);
    Overlay.EndCommand();
    Type({"90"});
    EXPECT_EQ(P.Current(), nullptr);
    const QImage result = PaintDrawing(2);
    EXPECT_GT(CountIf(result, IsMagenta), 1000);
    EXPECT_GT(Overlap(ghost, result, IsMagenta), 0.9);
}

// The polar array's ghosts stand where the copies then go, a start angle included.
TEST_F(OverlayTest, PolarArrayGhostsAgreeWithTheEffectAtZoomTwo) {
    TQvGDIPolygonObject* r = AddBox(10, 10, 20, 10, 0xFF00FF);
    Sel.AddSingle(r);
    Type({"PA", "4", "y", "100,100", "60", "30"});
    // The sweep counts from the start angle 30, so a cursor at 30 + 90 = 120 degrees around (100,
    // 100) should read as 90.
    const double a = (30 + 90) * M_PI / 180;
    P.CursorMove(ssLeft, 100 + 80 * std::cos(a), 100 + 80 * std::sin(a)); // sweep 90
    ASSERT_NE(P.Current(), nullptr);
    // Confirms that the preview uses the value typed below; otherwise a poor overlap could come
    // from comparing two different arrays.
    ASSERT_NEAR(P.Current()->GetCurrStep()->AsFloat(), 90, 1e-6);
    Overlay.BeginCommand(P.Current());
    const QImage ghost = PaintOverlay(2);
    Overlay.EndCommand();
    Type({"90"});
    EXPECT_EQ(P.Current(), nullptr);
    EXPECT_EQ(M.RootSVG()->Count(), 4);
    const QImage result = PaintDrawing(2);
    // One box is 20 by 10, or 800 pixels at zoom 2; asking for 500 each leaves room for blended
    // edges on the turned copies.
    EXPECT_GT(CountIf(result, IsMagenta), 4 * 500);
    EXPECT_GT(Overlap(ghost, result, IsMagenta), 0.85);
}

TEST_F(OverlayTest, RectArrayGhostsAgreeWithTheEffect) {
    TQvGDIRectObject* r = AddRect(10, 10, 20, 10, 0xFF00FF);
    Sel.AddSingle(r);
    Type({"RA", "3", "2", "50,50"});
    // Seen from the point (50, 50) the cursor is (200, 100) away, the same distance that is typed
    // below to finish the command.
    P.CursorMove(ssLeft, 250, 150);
    Overlay.BeginCommand(P.Current());
    const QImage ghost = PaintOverlay(1);
    Overlay.EndCommand();
    Type({"200,100"});
    // Three by two places, the original among them.
    EXPECT_EQ(M.RootSVG()->Count(), 6);
    EXPECT_GT(Overlap(ghost, PaintDrawing(1), IsMagenta), 0.9);
}

// A polyline's grips carry their numbers; a rectangle's do not.
TEST_F(OverlayTest, GripNumbersOnlyForPolylinesPolygonsAndPaths) {
    // Searches a field 10 wide and 18 high, starting 6 pixels right of and below the grip so that
    // the grip itself is not counted.
    auto numberPixels = [&](TQvGDIObject* AObject, int AX, int AY) {
        Sel.AddSingle(AObject);
        const QImage img = PaintOverlay(1);
        int n = 0;
        for (int y = AY + 6; y < AY + 24; ++y)
            for (int x = AX + 6; x < AX + 16; ++x)
                n += IsBluish(img.pixel(x, y)) ? 1 : 0;
        return n;
    };
    // The middle point (100, 100) is the lowest of the three, so the lines run upwards from it and
    // stay out of the searched field.
    TQvGDIPolylineObject* line = M.RootSVG()->AddPolyline({50, 50, 100, 100, 150, 50});
    EXPECT_GT(numberPixels(line, 100, 100), 5);
    EXPECT_EQ(numberPixels(AddRect(200, 200, 100, 50, 0xFFFFFF), 200, 200), 0);
}
