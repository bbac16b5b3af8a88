/*
 * Turns the painter's calls into a list that tests can compare. The surface points its base class
 * at its own matrices and clip object, so transforms set by the painter act on them and Record can
 * map coordinates through the drawing matrix. Clip calls go back through the surface into the same
 * list, which keeps clips and shapes in one order. Record copies the brush, stroke and font at the
 * moment of the call, so these must be set before the shape. Begin and end calls also move depth
 * counters, which are back at zero when the calls were balanced.
 */
#pragma once
// A drawing surface for painter tests: it draws nothing and records each call with its
// coordinates mapped through the current drawing matrix (device units) and the stroke, fill
// and font in force. Text is measured as 0.5 x font size per character, font size high.
#include "graphics/render/QvGDIPlus.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

// An affine matrix x' = A x + C y + E, y' = B x + D y + F; each operation applies to points
// before the matrix in force, as the surface interface asks.
class TTestMatrix : public TQvGDIMatrixAbs {
public:
    double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
    std::vector<std::array<double, 6>> Stack;

    // x and y come by value, so a caller may pass the same variables as input and output, as
    // Record does.
    void Map(double x, double y, double& ox, double& oy) const {
        ox = A * x + C * y + E;
        oy = B * x + D * y + F;
    }
    // Current := current o (a b c d e f).
    void Compose(double a, double b, double c, double d, double e, double f) {
        // All six results are computed before one is assigned, because each needs old values.
        // After Translate(10, 20) and Scale(2, 2) the point (1, 1) maps to (12, 22): the later
        // scale acts first, then the move.
        const double na = A * a + C * b, nb = B * a + D * b;
        const double nc = A * c + C * d, nd = B * c + D * d;
        const double ne = A * e + C * f + E, nf = B * e + D * f + F;
        A = na, B = nb, C = nc, D = nd, E = ne, F = nf;
    }
    void AlignCoordinates() override {}
    // The argument must be a TTestMatrix, as the cast checks nothing. The saved states in Stack
    // are copied along with the six numbers.
    void Assign(TQvGDIMatrixAbs* AMatrix) override { *this = *static_cast<TTestMatrix*>(AMatrix); }
    void Push() override { Stack.push_back({A, B, C, D, E, F}); }
    void Pop() override {
        // The state is copied before pop_back destroys it. Each Pop needs an earlier Push, since
        // back() on an empty vector is undefined.
        auto s = Stack.back();
        Stack.pop_back();
        A = s[0], B = s[1], C = s[2], D = s[3], E = s[4], F = s[5];
    }
    void Clear() override { Identity(); }
    // Stack is left alone, so states pushed before a reset can still be restored, and a missing
    // Pop remains visible to a test.
    void Identity() override { A = D = 1, B = C = E = F = 0; }
    void Translate(double x, double y) override { Compose(1, 0, 0, 1, x, y); }
    void Scale(double sx, double sy) override { Compose(sx, 0, 0, sy, 0, 0); }
    void Rotate(double a, double x, double y) override {
        const double r = a * M_PI / 180, c = std::cos(r), s = std::sin(r);
        // The moves look reversed because the last operation reaches the point first. Rotating
        // (12, 11) by 90 degrees about (10, 10) gives (2, 1), then (-1, 2), then (9, 12).
        Translate(x, y);
        Compose(c, s, -s, c, 0, 0);
        Translate(-x, -y);
    }
    // x grows by tan(a) x y, so 45 degrees takes (0, 10) to (10, 10).
    void SkewX(double a) override { Compose(1, 0, std::tan(a * M_PI / 180), 1, 0, 0); }
    void SkewY(double a) override { Compose(1, std::tan(a * M_PI / 180), 0, 1, 0, 0); }
    void Reflect(double, double, double, double) override {}
    void Matrix(double a, double b, double c, double d, double e, double f) override {
        Compose(a, b, c, d, e, f);
    }
    // The length of the mapped unit x vector. A rotation does not change it, and a mirrored axis
    // still gives a positive scale.
    double ScaleX() override { return std::hypot(A, B); }
    double ScaleY() override { return std::hypot(C, D); }
};

// One recorded call.
struct TCall {
    std::string Name;
    // Extra values follow the points: a circle adds its radius and TextOut its alignment, so for
    // both of them P[2] is not a coordinate.
    std::vector<double> P; // coordinates in device units (points mapped), radii scaled
    // Holds the written text or a path as a string, and stays empty for calls that have neither.
    std::string Text;
    uint32_t BrushColor = 0;
    double BrushOpacity = 1;
    TQvGDIBrushStyle BrushStyle = qgbsSolid;
    uint32_t StrokeColor = 0;
    double StrokeWidth = 0;
    double StrokeOpacity = 1;
    TQvGDIStrokeStyle StrokeStyle = qgssSolid;
    std::vector<double> Dashes;
    TQvGDILineCapType Cap = qglctFlat;
    double MiterLimit = 0;
    bool AlternateFill = false;
    double FontSize = 0;
    std::string FontName;
    // Tells whether the surface had a gradient object at the call, not whether the shape was
    // filled with it; BrushStyle tells more about the fill.
    bool Gradient = false;
};

// Declared ahead because the clip object points to the surface while the surface contains the clip
// object. The clip methods are therefore defined below the surface, where Record is known.
class TRecordingSurface;

class TTestClip : public TQvGDIClipPathAbs {
public:
    explicit TTestClip(TRecordingSurface* ASurface) : FSurface(ASurface) {}
    void SetMatrix(double, double, double, double) override {}
    void BeginClip() override;
    void EndClipGeometry() override;
    void EndClipBitmap(bool AAlternateFill) override;
    void AddRect(double x1, double y1, double x2, double y2) override;
    void AddRoundRect(double x1, double y1, double x2, double y2, double, double) override;
    void AddEllipse(double x1, double y1, double x2, double y2) override;
    void AddCircle(double x, double y, double r) override;
    void AddPolygon(const TQvGDIPointList& APoints) override;
    void AddPath(TQvGDIPath* APath) override;
    // Raised by BeginClip and lowered by EndClipGeometry. EndClipBitmap does not change it, as the
    // clip is still in force then.
    int Depth = 0;

private:
    TRecordingSurface* FSurface;
};

class TRecordingSurface : public TQVGDIPlus {
public:
    std::vector<TCall> Calls;
    TTestMatrix Drawing, GradientMatrix;
    // The clip keeps a plain pointer to this surface, so a copied surface would have a clip that
    // records into the original.
    TTestClip Clip{this};
    int PaintDepth = 0;
    int ClipRectDepth = 0;
    // Set by TextOut_ alone; measuring a text does not change them.
    double LastW = 0, LastH = 0;
    std::vector<std::string> Stops; // "offset:RRGGBB:opacity" of the last gradient set
    // Of the last gradient set: x1, y1, x2, y2 (linear) or cx, cy, r, fx, fy, fr (radial).
    std::vector<double> GradientGeometry;

    TRecordingSurface() {
        FMatrixDrawing = &Drawing;
        FMatrixGradient = &GradientMatrix;
        FClipPath = &Clip;
    }
    // The members are destroyed before the base destructor runs. Clearing the pointers keeps it
    // from reaching matrices and a clip that no longer exist.
    ~TRecordingSurface() override {
        FMatrixDrawing = FMatrixGradient = nullptr;
        FClipPath = nullptr;
    }

    // Calls of that name, in order.
    std::vector<TCall> Named(const std::string& AName) const {
        // Returns copies, so the result stays valid while more calls are recorded. A name that was
        // not called gives an empty list.
        std::vector<TCall> out;
        for (const TCall& c : Calls)
            if (c.Name == AName) out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const TCall& c : Calls)
            out.push_back(c.Name);
        return out;
    }

    // The returned reference lets callers add text or values after the mapping. It points into
    // Calls and may dangle after the next Record, which can move the vector's storage.
    TCall& Record(const std::string& AName, std::vector<double> APoints, bool AMap = true) {
        TCall c;
        c.Name = AName;
        // Values are mapped as x, y pairs. The test i + 1 < size handles an empty list and leaves
        // an odd last value as it is. Arguments that are no points, such as flags, need AMap =
        // false.
        if (AMap)
            for (size_t i = 0; i + 1 < APoints.size(); i += 2)
                Drawing.Map(APoints[i], APoints[i + 1], APoints[i], APoints[i + 1]);
        c.P = std::move(APoints);
        c.BrushColor = Brush()->Color();
        c.BrushOpacity = Brush()->Opacity();
        c.BrushStyle = Brush()->Style();
        c.StrokeColor = Stroke()->Color();
        c.StrokeWidth = Stroke()->Width();
        c.StrokeOpacity = Stroke()->Opacity();
        c.StrokeStyle = Stroke()->Style();
        c.Dashes = Stroke()->Dashes();
        c.Cap = Stroke()->StartCap();
        c.MiterLimit = Stroke()->MiterLimit();
        c.AlternateFill = AlternateFill();
        c.FontSize = Font()->Size();
        c.FontName = Font()->Name();
        c.Gradient = Gradient() != nullptr;
        Calls.push_back(c);
        return Calls.back();
    }
    // Gives x and y in turn, the layout that Record maps in pairs.
    static std::vector<double> Flat(const TQvGDIPointList& APoints) {
        std::vector<double> v;
        for (const auto& p : APoints)
            v.insert(v.end(), {p.X, p.Y});
        return v;
    }
    double TextW(const std::string& s) const {
        size_t chars = 0;
        // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped. \"Göteborg\" has 9 bytes but 8 characters, so it measures 0.5 x 12 x 8 = 48.
        for (unsigned char ch : s)
            chars += (ch & 0xC0) != 0x80;
        return 0.5 * Font()->Size() * double(chars);
    }

    // The path is kept as the builder's string, so its coordinates are not mapped through the
    // matrix.
    void DoPath() override { Record("Path", {}).Text = PathBuilder()->GetAsString(); }
    // Every shape call is recorded under its own name below; none reaches the primitive.
    void PaintShape(const TQvGDIShape&, bool) override {}
    void MakePathResource(TQvGDIPath*, bool) override {}
    void SaveToFile(const std::string&) override {}
    void SaveToStream(rtl::TStream&, TQvGDIImageType) override {}
    double PixelsPerInchX() override { return 96; }
    double PixelsPerInchY() override { return 96; }
    std::shared_ptr<TQvGDIBitmap> CreateBitmap(int, int, bool) override { return nullptr; }
    // The rectangle is recorded as passed, without the matrix.
    void BeginPaint(double x1, double y1, double x2, double y2, bool) override {
        ++PaintDepth;
        Record("BeginPaint", {x1, y1, x2, y2}, false);
    }
    void EndPaint() override {
        --PaintDepth;
        Record("EndPaint", {}, false);
    }
    double RectX() override { return 0; }
    double RectY() override { return 0; }
    // Nothing has to be transferred to a device here, because Record reads the brush directly; the
    // same holds for the stroke and the font.
    void SetBrush() override {}
    void SetBrush(uint32_t c, double o) override {
        Brush()->SetColor(c);
        Brush()->SetOpacity(o);
    }
    void ClearBrush() override { Brush()->SetStyle(qgbsClear); }
    void SetStroke() override {}
    void ClearStroke() override { Stroke()->SetStyle(qgssClear); }
    void SetStroke(uint32_t c, double w) override {
        // Makes the stroke visible again after ClearStroke.
        Stroke()->SetStyle(qgssSolid);
        Stroke()->SetColor(c);
        Stroke()->SetWidth(w);
    }
    // The opacity comes before the width here, while the shorter form takes the width as its
    // second value.
    void SetStroke(uint32_t c, double o, double w) override {
        SetStroke(c, w);
        Stroke()->SetOpacity(o);
    }
    void SetFont() override {}
    // A gradient must be set before this call, since its stops are read without a null test. Stops
    // is rebuilt each time; GradientGeometry is replaced when the gradient is linear or radial.
    void SetGradient(double x1, double y1, double x2, double y2, bool brush, bool bbox) override {
        Stops.clear();
        if (auto* l = dynamic_cast<TQvGDILinearGradientAbs*>(Gradient()))
            GradientGeometry = {l->X1, l->Y1, l->X2, l->Y2};
        if (auto* r = dynamic_cast<TQvGDIRadialGradientAbs*>(Gradient()))
            GradientGeometry = {r->CX, r->CY, r->R(), r->FX, r->FY, r->FR};
        for (int i = 0; i < Gradient()->StopCount(); ++i) {
            auto* s = Gradient()->Stops(i);
            char buf[64];
            // An offset of 0.5 with the color 0xFF0000 and opacity 1 becomes \"0.5:FF0000:1\".
            std::snprintf(buf, sizeof buf, "%g:%06X:%g", s->FOffset, s->FColor, s->FOpacity);
            Stops.push_back(buf);
        }
        Record(brush ? "FillGradient" : "StrokeGradient", {x1, y1, x2, y2, bbox ? 1.0 : 0.0},
               false);
        // Set after recording, so the FillGradient entry shows the previous brush style and the
        // fills that follow show qgbsGradient.
        if (brush) Brush()->SetStyle(qgbsGradient);
    }
    void Pixel(double x, double y) override { Record("Pixel", {x, y}); }
    void Line(double x1, double y1, double x2, double y2) override {
        Record("Line", {x1, y1, x2, y2});
    }
    void DrawPolyline(const TQvGDIPointList& p) override { Record("DrawPolyline", Flat(p)); }
    void DrawPolygon(const TQvGDIPointList& p) override { Record("DrawPolygon", Flat(p)); }
    using TQvGDIAbstract::DrawPolygon;
    using TQvGDIAbstract::DrawPolyline;
    void FillRectangle(double x1, double y1, double x2, double y2) override {
        Record("FillRectangle", {x1, y1, x2, y2});
    }
    void FillRoundRectangle(double x1, double y1, double x2, double y2, double rx,
                            double ry) override {
        // The radii are appended after the corners have been mapped. Record runs before the
        // arguments of insert are evaluated, so Calls.back() is the new entry.
        Record("FillRoundRectangle", {x1, y1, x2, y2}).P.insert(Calls.back().P.end(), {rx, ry});
    }
    void FillEllipse(double x1, double y1, double x2, double y2) override {
        Record("FillEllipse", {x1, y1, x2, y2});
    }
    void FillCircle(double x, double y, double r) override {
        // One radius cannot show an uneven scale, so the x scale is used: r = 5 at a scale of 2 is
        // recorded as 10.
        Record("FillCircle", {x, y}).P.push_back(r * Drawing.ScaleX());
    }
    void FillArc(double x, double y, double, double, double) override { Record("FillArc", {x, y}); }
    // Has its own name so that a test can tell the two FillArc forms apart. For both, the centre
    // is kept and the other values are dropped.
    void FillArc(double x, double y, double, double, double, double) override {
        Record("FillArcR2", {x, y});
    }
    void DrawRectangle(double x1, double y1, double x2, double y2) override {
        Record("DrawRectangle", {x1, y1, x2, y2});
    }
    // Leaves no entry, like the other empty methods here, so a test cannot conclude from Calls
    // that it was not called.
    void DrawRoundRectangle(double, double, double, double, double, double) override {}
    void DrawEllipse(double, double, double, double) override {}
    void DrawCircle(double x, double y, double) override { Record("DrawCircle", {x, y}); }
    void DrawArc(double x, double y, double, double, double) override { Record("DrawArc", {x, y}); }
    void DrawArc(double, double, double, double, double, double) override {}
    void DrawFocusRect(double, double, double, double) override {}
    void DrawBitmap(TQvGDIBitmap*, double x, double y, double w, double h, double) override {
        // Width and height become the opposite corner, so that both points can be mapped.
        Record("DrawBitmap", {x, y, x + w, y + h});
    }
    void TextSize(const std::string& s, double& w, double& h) override {
        w = TextW(s);
        h = Font()->Size();
    }
    void TextSize(const TQvGDIAnsiBuffer& s, double& w, double& h) override {
        // The buffer is read as a C string and must therefore end with a zero byte.
        w = TextW(reinterpret_cast<const char*>(s.data()));
        h = Font()->Size();
    }
    double TextWidth(const std::string& s) override { return TextW(s); }
    double TextWidth(const TQvGDIAnsiBuffer& s) override {
        return TextW(reinterpret_cast<const char*>(s.data()));
    }
    void TextOut_(double, double, char32_t) override {}
    void TextOut_(double x, double y, const std::string& s) override {
        // The size is kept in user units, before the matrix, as TextSize reports it.
        LastW = TextW(s);
        LastH = Font()->Size();
        Record("TextOut", {x, y}).Text = s;
        // The x is recorded as passed, not moved by the alignment, so a trailing text shows its
        // right edge. The alignment is stored as P[2] to make that readable.
        Calls.back().P.push_back(TextHAlign());
    }
    void TextOut_(double x, double y, const TQvGDIAnsiBuffer& s) override {
        TextOut_(x, y, std::string(reinterpret_cast<const char*>(s.data())));
    }
    void TextOutVertical(double, double, const std::string&) override {}
    void TextRect(double x1, double y1, double, double, const std::string& s,
                  TQvGDITextFormats) override {
        Record("TextRect", {x1, y1}).Text = s;
    }
    void TextPath(const std::string& s) override {
        // Text and path share one field, separated by a bar.
        Record("TextPath", {}).Text = s + "|" + PathBuilder()->GetAsString();
    }
    double LastTextWidth() override { return LastW; }
    double LastTextHeight() override { return LastH; }
    void Path(TQvGDIPath* APath) override { Record("Path", {}).Text = APath->GetAsString(); }
    void DrawHit(double, double, double, double) override {}
    void BeginClipRect(double x1, double y1, double x2, double y2) override {
        ++ClipRectDepth;
        Record("BeginClipRect", {x1, y1, x2, y2});
    }
    void EndClipRect() override {
        --ClipRectDepth;
        Record("EndClipRect", {});
    }
    // Sees the whole chain at BeginEffects.
    std::function<void(const TQvGDIEffects&)> OnEffects;
    // "BeginEffects" with the chain's node kinds and each node's first float property.
    void BeginEffects() override {
        // Called before the entry is made, while the chain is complete; a test reads properties
        // here that the entry leaves out.
        if (OnEffects) OnEffects(*Effects());
        TCall& c = Record("BeginEffects", {}, false);
        for (int i = 0; i < Effects()->Count(); ++i) {
            TQvGDIEffect* e = Effects()->GetItems(i);
            // A node without a float property adds its kind alone, so the entries of a longer
            // chain are not always pairs.
            c.P.push_back(e->Type_());
            for (int k = 0; k < e->PropCount(); ++k)
                if (auto* f = dynamic_cast<TQvGDIEffectPropFloat*>(e->GetProps(k))) {
                    c.P.push_back(f->FValue);
                    break;
                }
        }
    }
    void EndEffects() override {
        // The chain is emptied here, so the next object starts without the effects of this one.
        Effects()->Clear();
        Record("EndEffects", {}, false);
    }
    // The hit tests find nothing, so this surface suits painting tests alone.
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

inline void TTestClip::BeginClip() {
    ++Depth;
    FSurface->Record("BeginClip", {});
}
inline void TTestClip::EndClipGeometry() {
    --Depth;
    FSurface->Record("EndClipGeometry", {});
}
inline void TTestClip::EndClipBitmap(bool AAlternateFill) {
    // The flag is no coordinate and is recorded unmapped: 1 for the alternate fill rule, 0
    // otherwise.
    FSurface->Record("EndClipBitmap", {AAlternateFill ? 1.0 : 0.0}, false);
}
inline void TTestClip::AddRect(double x1, double y1, double x2, double y2) {
    FSurface->Record("ClipRect", {x1, y1, x2, y2});
}
inline void TTestClip::AddRoundRect(double x1, double y1, double x2, double y2, double, double) {
    FSurface->Record("ClipRoundRect", {x1, y1, x2, y2});
}
inline void TTestClip::AddEllipse(double x1, double y1, double x2, double y2) {
    FSurface->Record("ClipEllipse", {x1, y1, x2, y2});
}
inline void TTestClip::AddCircle(double x, double y, double r) {
    // Scaled like the radius in FillCircle, so a clip and a fill of the same circle can be
    // compared.
    FSurface->Record("ClipCircle", {x, y}).P.push_back(r * FSurface->Drawing.ScaleX());
}
inline void TTestClip::AddPolygon(const TQvGDIPointList& APoints) {
    FSurface->Record("ClipPolygon", TRecordingSurface::Flat(APoints));
}
inline void TTestClip::AddPath(TQvGDIPath* APath) {
    // As with Path, the string keeps the coordinates from before the matrix.
    FSurface->Record("ClipPath", {}).Text = APath->GetAsString();
}

// A surface made and set up like every back-end.
inline std::unique_ptr<TRecordingSurface> MakeSurface() {
    // The caller owns the surface, and each call makes a new one, so tests share no recorded
    // state.
    return TQvGDIAbstract::Create<TRecordingSurface>();
}

} // namespace zvtest
