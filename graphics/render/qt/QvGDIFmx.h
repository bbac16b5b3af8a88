#pragma once
// The drawing back-end on QPainter: screen, off-screen images and printer pages. Every operation
// of the drawing surface is mapped onto the painter currently drawn on (the canvas), with
// antialiasing on. Coordinates are drawing units (1/96 inch) under the drawing matrix, which is
// the painter's world transform; font sizes are drawing units on every device.
#include "graphics/render/QvGDIPlus.h"
#include "graphics/render/qt/QvGDIFilterPlan.h"
#include "graphics/render/qt/QvGDIMatrixFmx.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <QRectF>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;
class QPainterPath;
class TQvGDIClipPathFmx;
class TQvGDIBitmap;

class TQvGDIFmxStroke : public TQvGDIStrokeAbs {};
class TQvGDIFmxBrush : public TQvGDIBrushAbs {};
class TQvGDIFmxFont : public TQvGDIFontAbs {
public:
    // "serif" and "sans-serif" in any letter case become "Times New Roman" and "Arial".
    void SetName(const std::string& AName) override;
};

class TQvGDIFmx : public TQVGDIPlus {
public:
    // Draws on an active painter (not owned), which must outlive the back-end.
    explicit TQvGDIFmx(QPainter* ACanvas);
    // Draws into the bitmap's image through a painter of its own; the image's resolution is set
    // to 96 dpi, so one drawing unit is one pixel. ABitmap is not owned.
    explicit TQvGDIFmx(TQvGDIBitmap* ABitmap);
    ~TQvGDIFmx() override;

    std::unique_ptr<TQVGDIPlus> MakeBitmapGDI(TQvGDIBitmap* ABitmap) override;

    std::unique_ptr<TQvGDIStrokeAbs> MakeStroke() override;
    std::unique_ptr<TQvGDIBrushAbs> MakeBrush() override;
    std::unique_ptr<TQvGDIFontAbs> MakeFont() override;
    void DoPath() override;
    bool IsHardwareAccelerated() override { return true; }
    void MakePathResource(TQvGDIPath* APath, bool AMakePoly) override;
    void SaveToFile(const std::string&) override {}
    void SaveToStream(rtl::TStream&, TQvGDIImageType) override {}
    double PixelsPerInchX() override { return 96; }
    double PixelsPerInchY() override { return 96; }
    // A transparent bitmap of that size at 96 dpi (the target of bitmap groups); AIsTarget also
    // redirects drawing into it. nullptr for an empty or oversized request.
    // A transparent AWidth x AHeight bitmap at 96 dpi; nullptr beyond 16384 x 16384 pixels.
    static std::shared_ptr<TQvGDIBitmap> NewBitmap(int AWidth, int AHeight);
    std::shared_ptr<TQvGDIBitmap> CreateBitmap(int AWidth, int AHeight, bool AIsTarget) override;

    void BeginPaint(double AX1, double AY1, double AX2, double AY2, bool AIsPrinting) override;
    void EndPaint() override;
    double RectX() override { return FRect.left(); }
    double RectY() override { return FRect.top(); }
    // Stroke, fill and font are read from their descriptions by every drawing call, so the
    // operations that "apply" them have nothing to do and the canvas state cannot go stale.
    // A bitmap brush (a pattern's tile) is taken here, placed by the gradient matrix.
    void SetBrush() override;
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
    void DrawFocusRect(double AX1, double AY1, double AX2, double AY2) override;
    void DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth, double AHeight,
                    double AOpacity) override;

    // Text (QvGDIFmxText.cpp): one line in the canvas font, the fill as its colour.
    void TextSize(const std::string& AText, double& AWidth, double& AHeight) override;
    void TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) override;
    double TextWidth(const std::string& AText) override;
    double TextWidth(const TQvGDIAnsiBuffer& AText) override;
    void TextOut_(double AX, double AY, char32_t AChar) override;
    void TextOut_(double AX, double AY, const std::string& AText) override;
    void TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) override;
    void TextOutVertical(double AX, double AY, const std::string& AText) override;
    void TextRect(double AX1, double AY1, double AX2, double AY2, const std::string& AText,
                  TQvGDITextFormats AFormat) override;
    void TextPath(const std::string& AText) override;
    double LastTextWidth() override { return FLastTextWidth; }
    double LastTextHeight() override { return FLastTextHeight; }
    // Ascent and descent of the canvas font in drawing units.
    double FontAscent();
    double FontDescent();

    void Path(TQvGDIPath* APath) override;
    void DrawHit(double AX1, double AY1, double AX2, double AY2) override;
    void BeginClipRect(double AX1, double AY1, double AX2, double AY2) override;
    void EndClipRect() override;
    void BeginEffects() override;
    void EndEffects() override;
    int DrawnBeyond() const override { return FBeyond; }
    void HintEffects(double AX1, double AY1, double AX2, double AY2) override;
    bool RetryEffects() override;

    // Hit tests (QvGDIFmxHitTest.cpp); the probe is in device units.
    bool HitTestLine(double APtX, double APtY, double AX1, double AY1, double AX2,
                     double AY2) override;
    bool HitTestRect(double APtX, double APtY, double AX1, double AY1, double AX2,
                     double AY2) override;
    bool HitTestCircle(double APtX, double APtY, double AX, double AY, double AR) override;
    bool HitTestEllipse(double APtX, double APtY, double AX1, double AY1, double AX2,
                        double AY2) override;
    bool HitTestArc(double APtX, double APtY, double AX, double AY, double AR1, double AR2,
                    double AStartAngle, double ASweepAngle) override;
    bool HitTestPolyline(double APtX, double APtY, const TQvGDIPointList& APoints) override;
    bool HitTestPolygon(double APtX, double APtY, const TQvGDIPointList& APoints) override;
    bool HitTestPath(double APtX, double APtY, TQvGDIPath* APath) override;
    TQvGDIObject* HitTest(double, double) override { return nullptr; }
    void HitTestBounds(double& AX1, double& AY1, double& AX2, double& AY2) override;

    // A bitmap pushes the current canvas and draws into the bitmap's image from the identity
    // matrix; nullptr returns to the previous canvas and its matrix. Raises "Unbalanced stack or
    // queue operation" when nothing is pushed.
    void SetBitmapTarget(TQvGDIBitmap* ABitmap) override;
    void TestDebug(double, double, double, double) override {}

    QPainter* Canvas() const { return FCanvas; }
    void SetCanvas(QPainter* ACanvas);
    TQvGDIMatrixDrawingFmx* DrawingMatrix() const { return FMatrixDrawingFmx.get(); }
    TQvGDIMatrixFmx* GradientMatrix() const { return FMatrixGradientFmx.get(); }
    // The brush the canvas fills with and the pen it strokes with, from the descriptions; a
    // clear or zero-width stroke gives Qt::NoPen.
    QBrush FillBrush() const;
    QPen StrokePen() const;
    // Device-unit bounds collected between BeginEffects and EndEffects.
    QRectF CollectedBounds() const { return FBounds; }
    // The most pixels one effect layer may have: a layer covering more of the canvas is drawn
    // and filtered at a lower resolution and stretched back onto the canvas.
    double MaxLayerPixels = KQvGDIMaxLayerPixels;
    // The most pixels an effect layer of this surface has had.
    qint64 LargestLayerPixels() const { return FLargestLayer; }

private:
    friend class TQvGDIClipPathFmx;

    // One canvas of the target stack: the painter and, for bitmap targets, what it draws into.
    struct TTarget {
        QPainter* Canvas = nullptr;
        std::unique_ptr<QPainter> Own;
        TQvGDIBitmap* Bitmap = nullptr;
    };
    // The off-screen layer of an object with effects: its image covers the canvas pixels of
    // Area (device units of the drawing; its painter maps them onto the image), one image pixel
    // a canvas pixel unless the area is over MaxLayerPixels, when ToLayer also scales it down.
    struct TEffectLayer {
        QImage Image;
        QRect Area;
        QTransform ToLayer; // canvas pixels to image pixels
        QPainter* Painter = nullptr;
        TQvGDIFilterPlan Plan; // the chain read when the layer opened
        QRect Limit;           // where its result may show: the layer without a hint
        QRectF SavedBounds;    // the collected bounds of an enclosing effect
        int Factor = 1;        // canvas pixels a layer pixel each way, when a whole number
        bool SavedCalc = false;
    };

    void Init(QPainter* ACanvas);
    // The pixels of the current canvas in device units of the drawing.
    QRect CanvasRect() const;
    void PaintShape(const TQvGDIShape& AShape, bool AFill) override;
    // Opens the layer of an effect chain: within Limit, kept to AHint (device units) grown by
    // the chain's reach where given.
    void OpenEffectLayer(TQvGDIFilterPlan APlan, const QRectF* AHint);
    // Opens an antialiased painter on AImage after setting its resolution (default 96 dpi).
    static std::unique_ptr<QPainter> OpenPainter(QImage& AImage, int ADpiX = 96, int ADpiY = 96);
    // Fills (unless the fill is clear) and outlines (unless the stroke is clear) APath, then
    // adds ABox to the collected bounds.
    void FillAndStroke(const QPainterPath& APath, const QRectF& ABox, bool AFill = true);
    void StrokeCanvasPath(const QPainterPath& APath);
    // Widens the collected bounds by the user box mapped to the device; AStroked grows it by the
    // stroke's reach first.
    void AddBounds(const QRectF& AUserBox, bool AStroked = false);
    bool StrokeVisible() const;
    QPainterPath PolyPath(const TQvGDIPointList& APoints, bool AClose) const;
    QPainterPath ArcPath(double AX, double AY, double ARx, double ARy, double AStart,
                         double ASweep) const;
    void SetHitBounds(QRectF ABox, bool AGrow);
    bool SegmentHit(const QPointF& AProbe, QPointF A, QPointF B, double ATolerance) const;
    // The canvas font of one font description at one resolution, with the widths of the texts
    // measured in it: Qt resolves a font and shapes a text anew on every call, and a drawing's
    // text is measured for its layout, its runs and its placement.
    struct TTextFont {
        TTextFont(const QFont& AFont, const QFontMetricsF& AMetrics)
            : Font(AFont), Metrics(AMetrics) {}
        QFont Font;
        QFontMetricsF Metrics;
        std::unordered_map<std::string, double> Widths; // UTF-8 text -> advance, drawing units
    };

    // Text helpers (QvGDIFmxText.cpp).
    // The text font of the current font description on the current canvas's device.
    TTextFont& TextFont();
    // The advance of AText in ATextFont, measured once.
    static double TextAdvance(TTextFont& ATextFont, const std::string& AText);
    bool BeginTextPaint();
    void DrawTextAt(double AX, double AY, const QString& AText, const QRectF& ABox);
    // The glyph outlines of a run whose baseline starts at AX, AY, in drawing units.
    QPainterPath GlyphOutlines(double AX, double AY, const QString& AText);
    // The glyph outlines of a run placed as TextOut_ places it; sets the last text size.
    QPainterPath TextOutlines(double AX, double AY, const std::string& AText);

    QPainter* FCanvas = nullptr;
    std::unique_ptr<QPainter> FOwnCanvas; // the painter of the bitmap constructor
    std::vector<TTarget> FCanvasStack;
    std::unique_ptr<TQvGDIMatrixDrawingFmx> FMatrixDrawingFmx;
    std::unique_ptr<TQvGDIMatrixFmx> FMatrixGradientFmx;
    std::unique_ptr<TQvGDIClipPathFmx> FClipPathFmx;
    QRectF FRect;
    std::vector<bool> FPaintSaved; // per open BeginPaint: whether it saved the canvas state
    int FClipRectDepth = 0;        // open BeginClipRect calls
    QBrush FFillGradient;          // brush of a gradient fill, set by SetGradient
    QBrush FFillPattern;           // brush of a bitmap fill, set by SetBrush
    QBrush FStrokeGradient;        // brush of a gradient stroke
    double FLastTextWidth = 0, FLastTextHeight = 0;
    QRectF FBounds; // drawn bounds in device units while FCalcBounds
    bool FCalcBounds = false;
    std::vector<std::unique_ptr<TEffectLayer>> FEffectLayers;
    std::optional<QRectF> FEffectsHint;         // device units, for the next BeginEffects
    std::optional<TQvGDIFilterPlan> FRetryPlan; // of a layer the drawing outgrew
    std::vector<bool> FEffectOpened; // per open BeginEffects: whether it opened a layer // stable:
                                     // painters point into them
    qint64 FLargestLayer = 0;
    int FBeyond = 0; // DrawnBeyond
    // Text fonts by description and resolution (TextFont); bounded, see there.
    std::unordered_map<std::string, std::unique_ptr<TTextFont>> FTextFonts;
    QRectF FHitTestBounds;
    std::vector<QPolygonF> FHitTestPolys;
    bool FIsPrinting = false;
};
