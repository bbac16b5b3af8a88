#pragma once
// The frame-buffer drawing surface: every primitive becomes an item of a scan-line display
// list (QvGDITFTManager.h) that is expanded into 16-bit pixels afterwards. It draws lines,
// rectangles, rounded rectangles, circles, ellipses, arcs, pies, polylines and polygons under
// the full drawing matrix (rotated shapes are flattened to polygons), and clip rectangles.
// Linear and radial gradient fills are drawn per pixel on the flattened shape. What it cannot
// draw (paths, bitmaps, clip paths, gradient strokes) is reported once per kind through
// OnReport.
#include "graphics/foundation/QvGDIAffine.h"
#include "graphics/render/QvGDIPlus.h"
#include "graphics/render/QvGDITFTManager.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class TQvGDIFontMapper;
struct TQvGDIFontSize2;

// UTF-8 to Windows-1252 bytes, the code of the bitmap fonts' glyphs; "?" for what it lacks.
std::string QvGDIUtf8ToCp1252(const std::string& AText);
// The code point of a Windows-1252 byte; 0 for the five bytes it leaves unused.
char32_t QvGDICp1252ToUnicode(uint8_t AByte);

using TQvGDIMatrixFrameBuf = TQvGDIMatrixAffine;

// Clip paths are not supported: the drawing under them is drawn unclipped (reported once).
class TQvGDIClipPathFrameBuf : public TQvGDIClipPathAbs {
public:
    explicit TQvGDIClipPathFrameBuf(std::function<void()> AOnUse) : FOnUse(std::move(AOnUse)) {}
    void SetMatrix(double, double, double, double) override {}
    void BeginClip() override { FOnUse(); }
    void EndClipGeometry() override {}
    void EndClipBitmap(bool) override {}
    void AddRect(double, double, double, double) override {}
    void AddRoundRect(double, double, double, double, double, double) override {}
    void AddEllipse(double, double, double, double) override {}
    void AddCircle(double, double, double) override {}
    void AddPolygon(const TQvGDIPointList&) override {}
    void AddPath(TQvGDIPath*) override {}

private:
    std::function<void()> FOnUse;
};

class TQvGDIFrameBuf : public TQVGDIPlus {
public:
    // Draws into ATFT, owned by the caller, whose frame the caller starts (BeginPaint) and
    // expands.
    // Text is drawn in the block fonts of AFonts (owned by the caller; none: no text).
    explicit TQvGDIFrameBuf(TQvGDITFTManager* ATFT, const TQvGDIFontMapper* AFonts = nullptr);
    ~TQvGDIFrameBuf() override;

    // Called once per kind of drawing this surface cannot do.
    std::function<void(const std::string& AText)> OnReport;
    TQvGDIMatrixFrameBuf& DrawingMatrix() { return FMatrixDrawingFB; }

    void DoPath() override;
    void MakePathResource(TQvGDIPath*, bool) override {}
    void SaveToFile(const std::string&) override {}
    void SaveToStream(rtl::TStream&, TQvGDIImageType) override {}
    double PixelsPerInchX() override { return 96; }
    double PixelsPerInchY() override { return 96; }
    std::shared_ptr<TQvGDIBitmap> CreateBitmap(int, int, bool) override { return nullptr; }

    void BeginPaint(double, double, double, double, bool) override {}
    void EndPaint() override {}
    double RectX() override;
    double RectY() override;
    void SetBrush() override {}
    void SetBrush(uint32_t AColor, double AOpacity) override;
    void ClearBrush() override { FBrush->SetStyle(qgbsClear); }
    void SetStroke() override {}
    void ClearStroke() override { FStroke->SetStyle(qgssClear); }
    void SetStroke(uint32_t AColor, double AWidth) override;
    void SetStroke(uint32_t AColor, double AOpacity, double AWidth) override;
    void SetFont() override {}
    void SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                     bool AIsBoundingBox) override;

    void Pixel(double AX, double AY) override;
    void DrawBitmap(TQvGDIBitmap*, double, double, double, double, double) override;

    void TextSize(const std::string& AText, double& AWidth, double& AHeight) override;
    void TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) override;
    double TextWidth(const std::string& AText) override;
    double TextWidth(const TQvGDIAnsiBuffer& AText) override;
    void TextOut_(double AX, double AY, char32_t AChar) override;
    void TextOut_(double AX, double AY, const std::string& AText) override;
    void TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) override;
    void TextOutVertical(double AX, double AY, const std::string& AText) override;
    void TextRect(double, double, double, double, const std::string& AText,
                  TQvGDITextFormats) override;
    void TextPath(const std::string& AText) override;
    double LastTextWidth() override { return FLastTextWidth; }
    double LastTextHeight() override { return FLastTextHeight; }

    void Path(TQvGDIPath* APath) override;
    void DrawHit(double, double, double, double) override {}
    void BeginClipRect(double AX1, double AY1, double AX2, double AY2) override;
    void EndClipRect() override;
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
    void HitTestBounds(double& AX1, double& AY1, double& AX2, double& AY2) override {
        AX1 = AY1 = AX2 = AY2 = 0;
    }
    void SetBitmapTarget(TQvGDIBitmap*) override {}
    void TestDebug(double, double, double, double) override {}

private:
    const TQvGDIAffine& M() const { return FMatrixDrawingFB.FMatrix; }
    double MatrixScale() const;
    uint32_t FillColor();
    uint32_t StrokeColor() const;
    float StrokeWidth() const;
    void Add(const TQvGDITFTItem& AItem);
    // Boxes and ellipses as display-list items of their own where the matrix keeps them upright,
    // everything else as outlines of points.
    void PaintShape(const TQvGDIShape& AShape, bool AFill) override;
    // A circular or elliptical arc, open.
    void Arc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
             double ASweepAngle);
    // Fills and/or strokes the closed outline given in drawing units.
    void Shape(const TQvGDIPointList& APoints, bool AFill, bool AStroke, bool AClosed);
    void Box(double AX1, double AY1, double AX2, double AY2, double ARx, double ARy, bool AFill);
    void Ellipse(double ACx, double ACy, double ARx, double ARy, bool AFill);
    // The brush is a gradient placed by the last SetGradient: fills become gradient items.
    bool GradientFill() const;
    void Report(const std::string& AText);
    // The block-font size for the current font under the matrix scale; nullptr (reported)
    // when the mapper has none.
    const TQvGDIFontSize2* SetupFont();
    void Measure(const std::string& ACp1252, double& AWidth, double& AHeight);
    void WriteText(double AX, double AY, const std::string& ACp1252);

    TQvGDITFTManager* FTFT;         // not owned
    const TQvGDIFontMapper* FFonts; // not owned
    double FLastTextWidth = 0, FLastTextHeight = 0;
    double FFontScale = 1; // the size asked for over the size SetupFont found
    TQvGDIMatrixFrameBuf FMatrixDrawingFB, FMatrixGradientFB;
    TQvGDIClipPathFrameBuf FClipPathFB;
    // The brush gradient in pixels (stop opacities without the brush's), set by SetGradient.
    bool FGradientSet = false;
    TQvGDITFTGradient FGradient2;
    std::vector<TQvGDITFTStop> FGradientStops;
    std::set<std::string> FReported;
    int FClipDepth = 0;
};
