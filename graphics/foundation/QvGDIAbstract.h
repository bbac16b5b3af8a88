#pragma once
// The renderer-neutral drawing surface: the painter issues every stroke, brush, gradient, font,
// shape, text, path, clipping, effect and hit-test request through TQvGDIAbstract, and each
// back-end (GUI canvas, frame buffer, PDF) derives from it. Also the abstract descriptions of
// stroke, brush, font, gradient, matrix and clip path that each back-end specialises.
//
// Coordinates are doubles in drawing pixels (96 per inch) before MatrixDrawing applies;
// rectangles are two corners; angles are degrees; colours 0x00RRGGBB; opacities 0..1.
#include "graphics/foundation/QvGDIEffects.h"
#include "graphics/foundation/QvGDIGeometry.h"
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDITypes.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TQvGDIBitmap;
class TQvGDIObject;
namespace rtl {
class TStream;
}

enum TQvGDITextFormat : uint8_t { qgtfEndEllipsis, qgtfNoClip };
using TQvGDITextFormats = std::bitset<2>; // indexed by TQvGDITextFormat
enum TQvGDITransformTarget : uint8_t { qgttDrawing, qgttGradient, qgttClipPath };

// 8-bit text ended by a zero byte, for back-ends that draw it (the others leave those forms out).
using TQvGDIAnsiBuffer = std::array<uint8_t, 32768>;

enum TQvGDIStrokeStyle : uint8_t { qgssSolid, qgssGradient, qgssClear };
enum TQvGDIBrushStyle : uint8_t { qgbsSolid, qgbsClear, qgbsGradient, qgbsBitmap };
enum TQvGDIFontStyle : uint8_t { qgfsBold, qgfsItalic, qgfsUnderline, qgfsStrikeOut, qgfsOverline };
using TQvGDIFontStyles = std::bitset<5>; // indexed by TQvGDIFontStyle

class TQvGDIStrokeAbs {
public:
    TQvGDIStrokeAbs() = default;
    virtual ~TQvGDIStrokeAbs() = default;

    TQvGDIStrokeStyle FStyle = qgssSolid;
    uint32_t FColor = 0xFFFFFF;
    double FOpacity = 1;
    double FWidth = 1;
    std::vector<double> FDashes; // dash and gap lengths alternating; empty: solid
    double FDashOffset = 0;
    TQvGDILineCapType FStartCap = qglctFlat, FEndCap = qglctFlat, FDashCap = qglctFlat;
    TQvGDILineJoinType FJoin = qgljtMiter;
    double FMiterLimit = 0;
    bool FExAssigned = false; // dashes, caps, join or miter limit were set

    virtual void SetColor(uint32_t AColor) { FColor = AColor; }
    uint32_t Color() const { return FColor; }
    TQvGDIStrokeStyle Style() const { return FStyle; }
    void SetStyle(TQvGDIStrokeStyle AStyle) { FStyle = AStyle; }
    double Opacity() const { return FOpacity; }
    void SetOpacity(double AOpacity) { FOpacity = AOpacity; }
    double Width() const { return FWidth; }
    void SetWidth(double AWidth) { FWidth = AWidth; }
    const std::vector<double>& Dashes() const { return FDashes; }
    void SetDashes(std::vector<double> ADashes) { FDashes = std::move(ADashes); }
    double DashOffset() const { return FDashOffset; }
    void SetDashOffset(double AOffset) { FDashOffset = AOffset; }
    TQvGDILineCapType StartCap() const { return FStartCap; }
    TQvGDILineCapType EndCap() const { return FEndCap; }
    TQvGDILineCapType DashCap() const { return FDashCap; }
    TQvGDILineJoinType Join() const { return FJoin; }
    double MiterLimit() const { return FMiterLimit; }
    bool ExAssigned() const { return FExAssigned; }

    void SetStartCap(TQvGDILineCapType ACap);
    void SetEndCap(TQvGDILineCapType ACap);
    void SetDashCap(TQvGDILineCapType ACap);
    void SetJoin(TQvGDILineJoinType AJoin);
    void SetMiterLimit(double ALimit);
    void AddDashes(std::vector<double> ADashes);
    // When extended attributes were set: no dashes, offset 0, flat caps, miter join, miter
    // limit 1 (ExAssigned stays set); otherwise nothing.
    void ClearLine();
};

class TQvGDIBrushAbs {
public:
    TQvGDIBrushAbs() = default;
    virtual ~TQvGDIBrushAbs() = default;

    TQvGDIBrushStyle FStyle = qgbsSolid;
    uint32_t FColor = 0;
    double FOpacity = 1;
    TQvGDIBitmap* FBitmap = nullptr; // not owned

    virtual void SetColor(uint32_t AColor) { FColor = AColor; }
    uint32_t Color() const { return FColor; }
    TQvGDIBrushStyle Style() const { return FStyle; }
    void SetStyle(TQvGDIBrushStyle AStyle) { FStyle = AStyle; }
    double Opacity() const { return FOpacity; }
    void SetOpacity(double AOpacity) { FOpacity = AOpacity; }
    TQvGDIBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TQvGDIBitmap* ABitmap) { FBitmap = ABitmap; }
    // Copies style, colour and opacity, not the bitmap.
    void Assign(const TQvGDIBrushAbs& ABrush);
};

class TQvGDIFontAbs {
public:
    TQvGDIFontAbs() { SetDefault(); }
    virtual ~TQvGDIFontAbs() = default;

    double FSize = 12; // drawing units
    std::string FName;
    TQvGDIFontStyles FStyle;
    double FLetterSpacing = 0; // drawing units added after every character

    virtual void SetName(const std::string& AName) { FName = AName; }
    const std::string& Name() const { return FName; }
    double Size() const { return FSize; }
    void SetSize(double ASize) { FSize = ASize; }
    const TQvGDIFontStyles& Style() const { return FStyle; }
    void SetStyle(const TQvGDIFontStyles& AStyle) { FStyle = AStyle; }
    double LetterSpacing() const { return FLetterSpacing; }
    void SetLetterSpacing(double ASpacing) { FLetterSpacing = ASpacing; }
    // Size 12, "Arial", no style, no letter spacing.
    void SetDefault();
    // Name and size; the style becomes bold and/or italic only.
    void SetValues(const std::string& AName, double ASize, bool ABold, bool AItalic);
    void Assign(const TQvGDIFontAbs& AFont);
};

struct TQvGDIGradientStopAbs {
    double FOffset = 0; // 0..1 along the gradient
    uint32_t FColor = 0;
    double FOpacity = 1;
};

class TQvGDIGradientAbs {
public:
    virtual ~TQvGDIGradientAbs() = default;
    std::vector<std::unique_ptr<TQvGDIGradientStopAbs>> FStops; // in the order added
    int32_t FSpread = 0;                                        // the drawing's spread method

    int32_t Spread() const { return FSpread; }
    void SetSpread(int32_t ASpread) { FSpread = ASpread; }
    TQvGDIGradientStopAbs* AddStop(uint32_t AColor, double AOpacity, double AOffset);
    int StopCount() const { return static_cast<int>(FStops.size()); }
    // Raises "Argument out of range" outside the list.
    TQvGDIGradientStopAbs* Stops(int AIndex) const;
};

class TQvGDILinearGradientAbs : public TQvGDIGradientAbs {
public:
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class TQvGDIRadialGradientAbs : public TQvGDIGradientAbs {
public:
    double CX = 0, CY = 0;
    double FR_ = 0;        // radius
    double FX = 0, FY = 0; // focal point
    double FR = 0;         // focal radius
    double R() const { return FR_; }
    void SetR(double AR) { FR_ = AR; }
};

struct TQvGDIAffine;

// A back-end's transformation; every composing operation acts before the one in force
// (new = operation x current), like the nesting of SVG transforms.
class TQvGDIMatrixAbs {
public:
    virtual ~TQvGDIMatrixAbs() = default;
    virtual void AlignCoordinates() = 0;
    virtual void Assign(TQvGDIMatrixAbs* AMatrix) = 0;
    virtual void Push() = 0;
    virtual void Pop() = 0;
    virtual void Clear() = 0;
    virtual void Identity() = 0;
    virtual void Translate(double AX, double AY) = 0;
    virtual void Scale(double AScaleX, double AScaleY) = 0;
    virtual void Rotate(double AAngle, double AX, double AY) = 0;
    virtual void SkewX(double AX) = 0;
    virtual void SkewY(double AY) = 0;
    virtual void Reflect(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void Matrix(double AA, double AB, double AC, double AD, double AE, double AF) = 0;
    virtual double ScaleX() = 0;
    virtual double ScaleY() = 0;
    // The transform in force, where the back-end can tell it; false elsewhere.
    virtual bool Current(TQvGDIAffine& AMatrix) const {
        (void)AMatrix;
        return false;
    }
};

// Clip shapes are collected between BeginClip and one of the End operations.
class TQvGDIClipPathAbs {
public:
    virtual ~TQvGDIClipPathAbs() = default;
    virtual void SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) = 0;
    virtual void BeginClip() = 0;
    virtual void EndClipGeometry() = 0;
    virtual void EndClipBitmap(bool AAlternateFill) = 0;
    virtual void AddRect(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                              double ARy) = 0;
    virtual void AddEllipse(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void AddCircle(double AX, double AY, double ARadius) = 0;
    virtual void AddPolygon(const TQvGDIPointList& APoints) = 0;
    virtual void AddPath(TQvGDIPath* APath) = 0;
    // The glyph outlines of a run of text in the surface's font, placed as TextOut_ places it
    // (LastTextWidth then holds its advance). False when the surface has no glyph outlines:
    // nothing was added.
    virtual bool AddText(double AX, double AY, const std::string& AText) {
        (void)AX, (void)AY, (void)AText;
        return false;
    }
    // The fill rule of the shapes added next (even-odd when set); EndClipBitmap's rule, when
    // even-odd, holds for all.
    virtual void SetShapeRule(bool AAlternateFill) { (void)AAlternateFill; }
    // A shape clipped by a clip path of its own: BeginShapes before the shape, BeginShapes again
    // before the clip path's shapes, then IntersectShapes leaves their common area as one shape
    // (the clip path's shapes filled even-odd when AAlternateFill is set). False from
    // BeginShapes when the surface cannot: nothing was begun, and the shape's own clip path is
    // left out.
    virtual bool BeginShapes() { return false; }
    virtual void IntersectShapes(bool AAlternateFill) { (void)AAlternateFill; }
};

class TQvGDIAbstract {
public:
    virtual ~TQvGDIAbstract();
    TQvGDIAbstract(const TQvGDIAbstract&) = delete;
    TQvGDIAbstract& operator=(const TQvGDIAbstract&) = delete;

    // Makes a surface of back-end T on its target (a native handle or a TQvGDIBitmap*) and runs
    // its set-up DoCreate, whose virtual factories make the back-end's own stroke, brush and
    // font. (Set-up cannot run inside the base constructor: virtual calls there would not reach
    // the back-end.)
    template <class T, class... TArgs> static std::unique_ptr<T> Create(TArgs&&... AArgs) {
        auto surface = std::make_unique<T>(std::forward<TArgs>(AArgs)...);
        surface->DoCreate();
        return surface;
    }

    // ---- State ----
    TQvGDIStrokeAbs* Stroke() const { return FStroke.get(); }
    TQvGDIBrushAbs* Brush() const { return FBrush.get(); }
    TQvGDIGradientAbs* Gradient() const { return FGradient.get(); }
    TQvGDIFontAbs* Font() const { return FFont.get(); }
    TQvGDIEffects* Effects() const { return FEffects.get(); }
    TQvGDIAlign TextHAlign() const { return FTextHAlign; }
    void SetTextHAlign(TQvGDIAlign AAlign) { FTextHAlign = AAlign; }
    TQvGDIVertAlign TextVAlign() const { return FTextVAlign; }
    void SetTextVAlign(TQvGDIVertAlign AAlign) { FTextVAlign = AAlign; }
    // The distance along the path under construction at which TextPath anchors its run.
    double TextPathStart() const { return FTextPathStart; }
    void SetTextPathStart(double AStart) { FTextPathStart = AStart; }
    bool AlternateFill() const { return FAlternateFill; }
    void SetAlternateFill(bool AValue) { FAlternateFill = AValue; }
    TQvGDIClipPathAbs* ClipPath() const { return FClipPath; }
    TQvGDIMatrixAbs* MatrixDrawing() const { return FMatrixDrawing; }
    TQvGDIMatrixAbs* MatrixGradient() const { return FMatrixGradient; }
    bool UseEffects() const { return FUseEffects; }
    void SetUseEffects(bool AValue) { FUseEffects = AValue; }
    double Scale() const { return FScale; }
    void SetScale(double AScale) { FScale = AScale; }
    // The path under construction between BeginPath and EndPath.
    TQvGDIPath* PathBuilder() const { return FPath.get(); }

    // ---- Virtual operations, in slot order ----
    virtual std::unique_ptr<TQvGDIStrokeAbs> MakeStroke();
    virtual std::unique_ptr<TQvGDIBrushAbs> MakeBrush();
    virtual std::unique_ptr<TQvGDILinearGradientAbs> MakeLinearGradient();
    virtual std::unique_ptr<TQvGDIRadialGradientAbs> MakeRadialGradient();
    virtual std::unique_ptr<TQvGDIFontAbs> MakeFont();
    // Stroke, brush and font through the factories, an empty path, an effect chain with
    // simplification on, effects on, scale 1. A back-end may extend it (inherited first).
    virtual void DoCreate();
    // Fills the path under construction unless the brush is clear, then outlines it unless the
    // stroke is clear.
    virtual void DoPath() = 0;
    virtual bool IsHardwareAccelerated() { return false; }
    virtual void MakePathResource(TQvGDIPath* APath, bool AMakePoly) = 0;
    virtual void SaveToFile(const std::string& AFilename) = 0;
    virtual void SaveToStream(rtl::TStream& AStream, TQvGDIImageType AType) = 0;
    virtual double PixelsPerInchX() = 0;
    virtual double PixelsPerInchY() = 0;
    // A bitmap of that size, optionally as the drawing target; nullptr where unsupported. (A
    // shared pointer, so back-ends without the Qt bitmap need not know its type.)
    virtual std::shared_ptr<TQvGDIBitmap> CreateBitmap(int AWidth, int AHeight, bool AIsTarget) = 0;

    virtual void ReadFonts(const std::string& /*AFilename*/) {}
    // An empty or negative width or height draws nothing.
    virtual void BeginPaint(double AX1, double AY1, double AX2, double AY2, bool AIsPrinting) = 0;
    virtual void EndPaint() = 0;
    virtual double RectX() = 0;
    virtual double RectY() = 0;
    virtual void SetBrush() = 0;
    virtual void SetBrush(uint32_t AColor, double AOpacity) = 0;
    virtual void ClearBrush() = 0;
    virtual void SetStroke() = 0;
    virtual void ClearStroke() = 0;
    virtual void SetStroke(uint32_t AColor, double AWidth) = 0;
    virtual void SetStroke(uint32_t AColor, double AOpacity, double AWidth) = 0;
    virtual void SetFont() = 0;
    virtual void SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                             bool AIsBoundingBox) = 0;
    // FillRectangle(0, 0, AWidth, AHeight): filled and, unless the stroke is clear, outlined.
    virtual void Background(double AWidth, double AHeight);
    virtual void Pixel(double AX, double AY) = 0;
    virtual void Line(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void DrawPolyline(const TQvGDIPointList& APoints) = 0;
    virtual void DrawPolygon(const TQvGDIPointList& APoints) = 0;
    virtual void FillRectangle(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void FillRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                                    double ARy) = 0;
    virtual void FillEllipse(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void FillCircle(double AX, double AY, double ARadius) = 0;
    // The pie slice closed at the centre.
    virtual void FillArc(double AX, double AY, double ARadius, double AStartAngle,
                         double ASweepAngle) = 0;
    // The ring sector between the radii.
    virtual void FillArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                         double ASweepAngle) = 0;
    virtual void DrawRectangle(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void DrawRoundRectangle(double AX1, double AY1, double AX2, double AY2, double ARx,
                                    double ARy) = 0;
    virtual void DrawEllipse(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void DrawCircle(double AX, double AY, double ARadius) = 0;
    virtual void DrawArc(double AX, double AY, double ARadius, double AStartAngle,
                         double ASweepAngle) = 0;
    virtual void DrawArc(double AX, double AY, double ARadius, double ARadius2, double AStartAngle,
                         double ASweepAngle) = 0;
    virtual void DrawFocusRect(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth,
                            double AHeight, double AOpacity) = 0;
    virtual void TextSize(const std::string& AText, double& AWidth, double& AHeight) = 0;
    virtual void TextSize(const TQvGDIAnsiBuffer& AText, double& AWidth, double& AHeight) = 0;
    virtual double TextWidth(const std::string& AText) = 0;
    virtual double TextWidth(const TQvGDIAnsiBuffer& AText) = 0;
    virtual void TextOut_(double AX, double AY, char32_t AChar) = 0;
    // Anchored by TextHAlign and TextVAlign.
    virtual void TextOut_(double AX, double AY, const std::string& AText) = 0;
    virtual void TextOut_(double AX, double AY, const TQvGDIAnsiBuffer& AText) = 0;
    virtual void TextOutVertical(double AX, double AY, const std::string& AText) = 0;
    virtual void TextRect(double AX1, double AY1, double AX2, double AY2, const std::string& AText,
                          TQvGDITextFormats AFormat) = 0;
    // Along the path under construction from TextPathStart, anchored there by TextHAlign;
    // LastTextWidth gives the run's length afterwards.
    virtual void TextPath(const std::string& AText) = 0;
    virtual double LastTextWidth() = 0;
    virtual double LastTextHeight() = 0;
    virtual double MaxCharWidth();
    // Draws a whole path like DoPath; fewer than two commands draw nothing.
    virtual void Path(TQvGDIPath* APath) = 0;
    virtual void DrawHit(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void BeginClipRect(double AX1, double AY1, double AX2, double AY2) = 0;
    virtual void EndClipRect() = 0;
    virtual void BeginEffects() = 0;
    virtual void EndEffects() = 0;
    // Where the drawing of the next BeginEffects will lie, in drawing units under the matrix in
    // force: a surface may keep its layer to that area. A hint only: where the drawing goes
    // beyond it, EndEffects draws nothing and RetryEffects opens the layer again whole.
    virtual void HintEffects(double AX1, double AY1, double AX2, double AY2) {
        (void)AX1, (void)AY1, (void)AX2, (void)AY2;
    }
    // After EndEffects: true when the drawing outgrew its hinted layer, which is open again
    // without a hint; the caller draws the same again and calls EndEffects.
    virtual bool RetryEffects() { return false; }
    virtual bool HitTestLine(double APtX, double APtY, double AX1, double AY1, double AX2,
                             double AY2) = 0;
    virtual bool HitTestRect(double APtX, double APtY, double AX1, double AY1, double AX2,
                             double AY2) = 0;
    virtual bool HitTestCircle(double APtX, double APtY, double AX, double AY, double AR) = 0;
    virtual bool HitTestEllipse(double APtX, double APtY, double AX1, double AY1, double AX2,
                                double AY2) = 0;
    virtual bool HitTestArc(double APtX, double APtY, double AX, double AY, double AR1, double AR2,
                            double AStartAngle, double ASweepAngle) = 0;
    virtual bool HitTestPolyline(double APtX, double APtY, const TQvGDIPointList& APoints) = 0;
    virtual bool HitTestPolygon(double APtX, double APtY, const TQvGDIPointList& APoints) = 0;
    virtual bool HitTestPath(double APtX, double APtY, TQvGDIPath* APath) = 0;
    virtual TQvGDIObject* HitTest(double AX, double AY) = 0;
    virtual void HitTestBounds(double& AX1, double& AY1, double& AX2, double& AY2) = 0;
    // A bitmap pushes the current target and draws into it; nullptr pops it.
    virtual void SetBitmapTarget(TQvGDIBitmap* ABitmap) = 0;
    virtual void TestDebug(double AX1, double AY1, double AX2, double AY2) = 0;

    // ---- Operations with a body in the base ----
    // Replace the current gradient by a new one from the factory and return it to fill in.
    TQvGDILinearGradientAbs* AddLinearGradient();
    TQvGDIRadialGradientAbs* AddRadialGradient();
    void ClearGradient() { FGradient.reset(); }
    void MoveTo(double AX, double AY);
    void LineTo(double AX, double AY);
    // Flat arrays x0, y0, x1, y1, ...
    void DrawPolyline(const std::vector<double>& AValues);
    void DrawPolygon(const std::vector<double>& AValues);

    // The path builder: BeginPath empties it, each Path* appends one command, EndPath draws.
    void BeginPath();
    void PathMoveTo(const std::vector<double>& AValues);
    void PathMoveTo(double AX, double AY);
    void PathLineTo(const std::vector<double>& AValues);
    void PathLineTo(double AX, double AY);
    void PathBezierTo(const std::vector<double>& AValues);
    void PathBezierTo(double AX1, double AY1, double AX2, double AY2, double AX3, double AY3);
    void PathQBezierTo(const std::vector<double>& AValues);
    void PathQBezierTo(double AX1, double AY1, double AX2, double AY2);
    // The arc about the centre (AX, AY) with the radii from AStartAngle over ASweepAngle
    // (degrees), stored in the path's endpoint form: a move (empty path) or line to the arc's
    // start when the current point is elsewhere, then one arc command (two for a full turn).
    void PathArcTo(double AX, double AY, double ARadiusX, double ARadiusY, double AStartAngle,
                   double ASweepAngle);
    // Six values are the centre form above; any other count is stored as given.
    void PathArcTo(const std::vector<double>& AValues);
    void PathClose();
    void EndPath() { DoPath(); }

protected:
    TQvGDIAbstract() = default;
    // Where a text of AWidth with the font's AAscent and ADescent starts and has its baseline
    // when (AX, AY) is its anchor under the current text alignments.
    void TextOrigin(double AX, double AY, double AWidth, double AAscent, double ADescent,
                    double& AStartX, double& ABaseline) const {
        AStartX = FTextHAlign == qgaLeading    ? AX
                  : FTextHAlign == qgaTrailing ? AX - AWidth
                                               : AX - AWidth / 2;
        ABaseline = FTextVAlign == qgvaLeading    ? AY + AAscent
                    : FTextVAlign == qgvaCenter   ? AY - (AAscent + ADescent) / 2 + AAscent
                    : FTextVAlign == qgvaTrailing ? AY - ADescent
                                                  : AY;
    }

    double FCurrX = 0, FCurrY = 0;
    std::unique_ptr<TQvGDIStrokeAbs> FStroke;
    std::unique_ptr<TQvGDIBrushAbs> FBrush;
    std::unique_ptr<TQvGDIGradientAbs> FGradient;
    std::unique_ptr<TQvGDIFontAbs> FFont;
    std::unique_ptr<TQvGDIPath> FPath;
    std::unique_ptr<TQvGDIEffects> FEffects;
    TQvGDIAlign FTextHAlign = qgaLeading;
    TQvGDIVertAlign FTextVAlign = qgvaLeading;
    double FTextPathStart = 0;
    bool FAlternateFill = false;
    TQvGDIClipPathAbs* FClipPath = nullptr;     // owned by the back-end
    TQvGDIMatrixAbs* FMatrixDrawing = nullptr;  // owned by the back-end
    TQvGDIMatrixAbs* FMatrixGradient = nullptr; // owned by the back-end
    bool FUseEffects = false;
    double FScale = 0;
};
