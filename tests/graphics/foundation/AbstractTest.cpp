// The drawing-surface base: defaults, descriptions, gradients and the path builder, through a
// back-end that records what it is asked to draw.
#include "graphics/foundation/QvGDIAbstract.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Adds nothing to its base. Being a type of its own is the point: a dynamic_cast can then tell a
// stroke made by the back-end from a plain TQvGDIStrokeAbs.
struct TTestStroke : TQvGDIStrokeAbs {};

// Supplies the overrides a concrete surface needs, most of them empty or returning zero, false or
// null, so the tests see only what the base class does itself. Lines, polylines, polygons and
// filled rectangles leave one entry each in Log, in call order, and a finished path leaves its
// text in PathText. A call that reaches one of the empty bodies leaves no trace, so a test of it
// needs its override to record first.
class TRecordingSurface : public TQvGDIAbstract {
public:
    std::vector<std::string> Log;
    std::string PathText; // the path data DoPath was asked to draw

    // A virtual call made from a base constructor would not reach this override, so the tests
    // build the surface through Create and then expect this stroke type.
    std::unique_ptr<TQvGDIStrokeAbs> MakeStroke() override {
        return std::make_unique<TTestStroke>();
    }
    // Copies the path as text at the moment of drawing. The copy outlives the builder's commands,
    // which the next BeginPath empties.
    void DoPath() override { PathText = PathBuilder()->GetAsString(); }
    void MakePathResource(TQvGDIPath*, bool) override {}
    void SaveToFile(const std::string&) override {}
    void SaveToStream(rtl::TStream&, TQvGDIImageType) override {}
    double PixelsPerInchX() override { return 96; }
    double PixelsPerInchY() override { return 96; }
    std::shared_ptr<TQvGDIBitmap> CreateBitmap(int, int, bool) override { return nullptr; }
    void BeginPaint(double, double, double, double, bool) override {}
    void EndPaint() override {}
    double RectX() override { return 0; }
    double RectY() override { return 0; }
    void SetBrush() override {}
    void SetBrush(uint32_t, double) override {}
    void ClearBrush() override { Brush()->SetStyle(qgbsClear); }
    void SetStroke() override {}
    void ClearStroke() override { Stroke()->SetStyle(qgssClear); }
    void SetStroke(uint32_t, double) override {}
    void SetStroke(uint32_t, double, double) override {}
    void SetFont() override {}
    void SetGradient(double, double, double, double, bool, bool) override {}
    void Pixel(double, double) override {}
    // Records both end points, which shows where the base class believes the pen was when LineTo
    // gave it only the new end.
    void Line(double x1, double y1, double x2, double y2) override {
        Log.push_back("Line " + XmlFloatToStr(x1) + " " + XmlFloatToStr(y1) + " " +
                      XmlFloatToStr(x2) + " " + XmlFloatToStr(y2));
    }
    // Only the number of points is kept, so a test on this entry proves how many pairs were
    // formed, not their coordinates.
    void DrawPolyline(const TQvGDIPointList& p) override {
        Log.push_back("Polyline " + std::to_string(p.size()));
    }
    // Overriding one overload hides the base's others of the same name. The using declarations
    // below bring back the forms that take a flat list of doubles, which the tests call on this
    // class.
    void DrawPolygon(const TQvGDIPointList& p) override {
        Log.push_back("Polygon " + std::to_string(p.size()));
    }
    using TQvGDIAbstract::DrawPolygon;
    using TQvGDIAbstract::DrawPolyline;
    void FillRectangle(double x1, double y1, double x2, double y2) override {
        Log.push_back("FillRectangle " + XmlFloatToStr(x1) + " " + XmlFloatToStr(y1) + " " +
                      XmlFloatToStr(x2) + " " + XmlFloatToStr(y2));
    }
    void FillRoundRectangle(double, double, double, double, double, double) override {}
    void FillEllipse(double, double, double, double) override {}
    void FillCircle(double, double, double) override {}
    void FillArc(double, double, double, double, double) override {}
    void FillArc(double, double, double, double, double, double) override {}
    void DrawRectangle(double, double, double, double) override {}
    void DrawRoundRectangle(double, double, double, double, double, double) override {}
    void DrawEllipse(double, double, double, double) override {}
    void DrawCircle(double, double, double) override {}
    void DrawArc(double, double, double, double, double) override {}
    void DrawArc(double, double, double, double, double, double) override {}
    void DrawFocusRect(double, double, double, double) override {}
    void DrawBitmap(TQvGDIBitmap*, double, double, double, double, double) override {}
    void TextSize(const std::string&, double&, double&) override {}
    void TextSize(const TQvGDIAnsiBuffer&, double&, double&) override {}
    // Seven units per byte, a fixed measure that needs no font. size() counts bytes, so a
    // character of several UTF-8 bytes would measure wider than one letter.
    double TextWidth(const std::string& s) override { return 7.0 * double(s.size()); }
    double TextWidth(const TQvGDIAnsiBuffer&) override { return 0; }
    void TextOut_(double, double, char32_t) override {}
    void TextOut_(double, double, const std::string&) override {}
    void TextOut_(double, double, const TQvGDIAnsiBuffer&) override {}
    void TextOutVertical(double, double, const std::string&) override {}
    void TextRect(double, double, double, double, const std::string&, TQvGDITextFormats) override {}
    void TextPath(const std::string&) override {}
    double LastTextWidth() override { return 0; }
    double LastTextHeight() override { return 0; }
    void Path(TQvGDIPath*) override {}
    void DrawHit(double, double, double, double) override {}
    void BeginClipRect(double, double, double, double) override {}
    void EndClipRect() override {}
    void BeginEffects() override {}
    void EndEffects() override {}
    bool HitTestLine(double, double, double, double, double, double) override { return false; }
    bool HitTestRect(double, double, double, double, double, double) override { return false; }
    bool HitTestCircle(double, double, double, double, double) override { return false; }
    bool HitTestEllipse(double, double, double, double, double, double) override { return false; }
    bool HitTestArc(double, double, double, double, double, double, double, double) override {
        return false;
    }
    bool HitTestPolyline(double, double, const TQvGDIPointList&) override { return false; }
    bool HitTestPolygon(double, double, const TQvGDIPointList&) override { return false; }
    bool HitTestPath(double, double, TQvGDIPath*) override { return false; }
    TQvGDIObject* HitTest(double, double) override { return nullptr; }
    void HitTestBounds(double&, double&, double&, double&) override {}
    void SetBitmapTarget(TQvGDIBitmap*) override {}
    void TestDebug(double, double, double, double) override {}
};
} // namespace

TEST(DrawingSurface, NewSurfaceDefaults) {
    auto s = TQvGDIAbstract::Create<TRecordingSurface>();
    // The pointer form of dynamic_cast gives null for a stroke of another kind, so this checks the
    // type as well as the presence.
    ASSERT_NE(dynamic_cast<TTestStroke*>(s->Stroke()), nullptr); // the back-end's own kind
    EXPECT_EQ(s->Stroke()->Style(), qgssSolid);
    EXPECT_EQ(s->Stroke()->Color(), 0xFFFFFFu);
    EXPECT_EQ(s->Stroke()->Width(), 1);
    EXPECT_EQ(s->Stroke()->Opacity(), 1);
    EXPECT_EQ(s->Brush()->Style(), qgbsSolid);
    EXPECT_EQ(s->Brush()->Color(), 0u);
    EXPECT_EQ(s->Brush()->Opacity(), 1);
    EXPECT_EQ(s->Font()->Name(), "Arial");
    EXPECT_EQ(s->Font()->Size(), 12);
    EXPECT_TRUE(s->Font()->Style().none());
    EXPECT_EQ(s->Gradient(), nullptr);
    EXPECT_TRUE(s->UseEffects());
    EXPECT_TRUE(s->Effects()->Simplify());
    EXPECT_EQ(s->Scale(), 1);
    EXPECT_EQ(s->TextHAlign(), qgaLeading);
    EXPECT_FALSE(s->AlternateFill());
    EXPECT_EQ(s->ClipPath(), nullptr);
    EXPECT_EQ(s->PathBuilder()->Count(), 0);
    EXPECT_FALSE(s->IsHardwareAccelerated());
}

TEST(DrawingSurface, BaseBodies) {
    auto s = TQvGDIAbstract::Create<TRecordingSurface>();
    // One letter measures 7 here, so the base must derive the maximum width from the back-end's
    // TextWidth of a single "W".
    EXPECT_EQ(s->MaxCharWidth(), s->TextWidth(std::string("W")));
    s->Background(20, 10);
    s->MoveTo(1, 2);
    s->LineTo(3, 4);
    s->LineTo(5, 6);
    // Seven numbers make three points, and the odd 9 at the end is dropped, hence "Polygon 3".
    s->DrawPolygon(std::vector<double>{0, 0, 1, 1, 2, 0, 9});
    s->DrawPolyline(std::vector<double>{0, 0, 1, 1});
    EXPECT_EQ(s->Log, (std::vector<std::string>{"FillRectangle 0 0 20 10", "Line 1 2 3 4",
                                                "Line 3 4 5 6", "Polygon 3", "Polyline 2"}));
    auto* g1 = s->AddLinearGradient();
    g1->AddStop(0xFF0000, 1, 0);
    auto* g2 = s->AddRadialGradient();
    // The gradient added last is the current one, though the linear one was added before it.
    EXPECT_EQ(s->Gradient(), g2);
    g2->SetR(5);
    EXPECT_EQ(g2->FR_, 5);
    EXPECT_EQ(g2->AddStop(0x00FF00, 0.5, 1)->FOpacity, 0.5);
    EXPECT_EQ(g2->StopCount(), 1);
    // With one stop, index 0 is the only valid one. An index equal to the count must throw.
    EXPECT_THROW(g2->Stops(1), QvGDIException);
    s->ClearGradient();
    EXPECT_EQ(s->Gradient(), nullptr);
    // Clearing again with no gradient left must do nothing and not throw.
    s->ClearGradient();
}

TEST(DrawingSurface, Descriptions) {
    TQvGDIStrokeAbs st;
    st.ClearLine();
    // ClearLine resets the extended line settings only once one has been assigned. On a fresh
    // stroke the limit therefore stays 0 instead of becoming the 1 expected further down.
    EXPECT_EQ(st.MiterLimit(), 0); // never assigned: unchanged
    st.SetJoin(qgljtRound);
    st.SetEndCap(qglctRound);
    st.AddDashes({2, 1});
    st.SetDashOffset(3);
    EXPECT_TRUE(st.ExAssigned());
    st.ClearLine();
    EXPECT_EQ(st.Join(), qgljtMiter);
    EXPECT_EQ(st.EndCap(), qglctFlat);
    EXPECT_TRUE(st.Dashes().empty());
    EXPECT_EQ(st.DashOffset(), 0);
    EXPECT_EQ(st.MiterLimit(), 1);
    // The reset puts the values back but leaves the assigned mark on, so it doesn't return the
    // stroke to its fresh state.
    EXPECT_TRUE(st.ExAssigned());

    TQvGDIFontAbs f;
    TQvGDIFontStyles underline;
    underline.set(qgfsUnderline);
    f.SetStyle(underline);
    // SetValues replaces the whole style set. The underline set before is gone and bold alone
    // remains, which the count of 1 checks.
    f.SetValues("Courier", 9, true, false);
    EXPECT_EQ(f.Name(), "Courier");
    EXPECT_TRUE(f.Style().test(qgfsBold));
    EXPECT_EQ(f.Style().count(), 1u);
    TQvGDIFontAbs g;
    g.Assign(f);
    EXPECT_EQ(g.Size(), 9);
    g.SetDefault();
    EXPECT_EQ(g.Name(), "Arial");

    TQvGDIBrushAbs a, b;
    // The address is only stored and compared. It points at a brush, not a bitmap, so nothing on
    // this route may dereference it.
    auto* bitmap = reinterpret_cast<TQvGDIBitmap*>(&a); // any non-null marker
    b.SetBitmap(bitmap);
    a.SetStyle(qgbsGradient);
    a.SetColor(0x123456);
    a.SetOpacity(0.25);
    b.Assign(a);
    EXPECT_EQ(b.Style(), qgbsGradient);
    EXPECT_EQ(b.Color(), 0x123456u);
    EXPECT_EQ(b.Opacity(), 0.25);
    // Assign copies style, colour and opacity but leaves the target's own bitmap in place. The
    // source has none, and a full copy would have lost the marker.
    EXPECT_EQ(b.Bitmap(), bitmap);
}

TEST(DrawingSurface, PathBuilder) {
    auto s = TQvGDIAbstract::Create<TRecordingSurface>();
    s->BeginPath();
    s->PathMoveTo(0, 0);
    s->PathLineTo(std::vector<double>{10, 0});
    s->PathBezierTo(std::vector<double>{1, 2, 3, 4, 5, 6});
    s->PathQBezierTo(1, 2, 3, 4);
    s->PathClose();
    // EndPath hands the finished path to DoPath, which fills PathText. Until then the commands are
    // only in the builder.
    s->EndPath();
    EXPECT_EQ(s->PathText, "M 0 0 L 10 0 C 1 2 3 4 5 6 Q 1 2 3 4 Z");
    s->BeginPath();
    EXPECT_EQ(s->PathBuilder()->Count(), 0);
    s->PathLineTo(std::vector<double>{1, 2, 3}); // arrays pass through whatever their length
    EXPECT_EQ(s->PathBuilder()->GetAsString(), "L 1 2 3");
}

TEST(DrawingSurface, PathArcToStoresEndpointForm) {
    auto s = TQvGDIAbstract::Create<TRecordingSurface>();
    // Writes each command's letter and its values rounded to six decimals, so residues such as
    // 5*cos(90°), about 3e-16, read as 0. Adding 0.0 turns a negative zero into a plain one, which
    // could otherwise be written as "-0".
    auto rounded = [&] {
        std::string out;
        for (const auto& c : s->PathBuilder()->Commands()) {
            out += out.empty() ? "" : " ";
            out += QvGDIPathCommandTypeId[c->Command()];
            for (double v : c->Values())
                out += " " + XmlFloatToStr(std::round(v * 1e6) / 1e6 + 0.0);
        }
        return out;
    };
    // Quarter circle about (10, 10) from 0 to 90 degrees (clockwise on screen).
    s->BeginPath();
    // The arguments are centre, radii, start angle and sweep in degrees. The start is 10+5 = 15,
    // 10 and the end, with y growing downwards, 10, 10+5 = 15. A sweep of 90 is below a half turn
    // and positive, so the flags are 0 and 1. The empty path gets a move to the start.
    s->PathArcTo(10, 10, 5, 5, 0, 90);
    EXPECT_EQ(rounded(), "M 15 10 A 5 5 0 0 1 10 15");
    // Continuing from the arc's start: no extra line; a large counter-clockwise arc.
    s->BeginPath();
    s->PathMoveTo(15, 10);
    // The end lies at -270 degrees, the same direction as 90, so it is 10, 10+3 = 13. More than a
    // half turn sets the large flag, and the negative sweep clears the direction flag.
    s->PathArcTo(std::vector<double>{10, 10, 5, 3, 0, -270});
    EXPECT_EQ(rounded(), "M 15 10 A 5 3 0 1 0 10 13");
    // From elsewhere: a line to the start first; a full turn becomes two halves.
    s->BeginPath();
    s->PathMoveTo(0, 0);
    // Start and end of a full turn coincide, and an SVG arc between equal points draws nothing.
    // The turn is therefore split at the opposite point: from -4 0 to 4 0 and back.
    s->PathArcTo(0, 0, 4, 4, 180, 360);
    EXPECT_EQ(rounded(), "M 0 0 L -4 0 A 4 4 0 0 1 4 0 A 4 4 0 0 1 -4 0");
    double x1, y1, x2, y2;
    s->PathBuilder()->GetBounds(x1, y1, x2, y2);
    // Each stored point has y 0, so the bounds can reach -4 and 4 only by following the curve
    // between the end points.
    EXPECT_NEAR(y1, -4, 1e-9);
    EXPECT_NEAR(y2, 4, 1e-9);
    // Seven values are already the endpoint form.
    s->BeginPath();
    // The number of values picks the form: six mean centre, radii and angles, seven are stored as
    // given. No move or line is put in front, even on an empty path.
    s->PathArcTo(std::vector<double>{5, 5, 0, 0, 1, 10, 0});
    EXPECT_EQ(rounded(), "A 5 5 0 0 1 10 0");
}
