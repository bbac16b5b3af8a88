#pragma once
// The PDF drawing back-end: a drawing surface on which the document painter draws a page exactly
// as on screen, written as operators into the single page of its own PDF document. Transforms,
// paths, arcs, clipping, dashes, caps, joins, opacity, gradients (as shadings, stop opacities as
// soft masks), bitmaps and text in the standard fonts reach the page; pattern fills are tiling
// patterns of their tiles, and filtered objects and group layers come as images painted by the
// raster back-end at RasterDpi. What still cannot be drawn (text along paths, filters without a
// raster back-end) is reported once each.
//
// Coordinates are drawing units (1/96 inch, y down) under the drawing matrix; the canvas turns
// them into points on the 596 x 842-point page.
#include "graphics/foundation/QvGDIAffine.h"
#include "graphics/pdf/QvGDIPdfCanvas.h"
#include "graphics/pdf/QvGDIPdfDoc.h"
#include "graphics/render/QvGDIPlus.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TQvGDIPDF;
class TPdfFontFace;
class TPdfTrueTypeFile;
class TPdfType0Font;

// The drawing and gradient matrices.
using TQvGDIMatrixPDF = TQvGDIMatrixAffine;

// Clip paths: the shapes are written as one path and made the clip, nested inside a saved
// graphics state that EndClipGeometry restores.
class TQvGDIClipPathPDF : public TQvGDIClipPathAbs {
public:
    explicit TQvGDIClipPathPDF(TQvGDIPDF* AGDI) : FGDI(AGDI) {}
    void SetMatrix(double ATransX, double ATransY, double AScaleX, double AScaleY) override;
    void BeginClip() override;
    void EndClipGeometry() override;
    void EndClipBitmap(bool AAlternateFill) override;
    void AddRect(double AX1, double AY1, double AX2, double AY2) override;
    void AddRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx,
                      double ARy) override;
    void AddEllipse(double AX1, double AY1, double AX2, double AY2) override;
    void AddCircle(double AX, double AY, double ARadius) override;
    void AddPolygon(const TQvGDIPointList& APoints) override;
    void AddPath(TQvGDIPath* APath) override;
    // Glyphs of the standard fonts have no outlines here: a clip holding text becomes a
    // luminosity soft mask that paints the text (and the other shapes) white, so the reader
    // draws the glyphs.
    bool AddText(double AX, double AY, const std::string& AText) override;
    void SetShapeRule(bool AAlternateFill) override { FShapeEvenOdd = AAlternateFill; }
    // A shape cut by a clip path of its own cannot be one clipping path: the clip becomes a
    // luminosity soft mask painting the plain shapes and each cut shape inside its own clip.
    bool BeginShapes() override;
    void IntersectShapes(bool AAlternateFill) override;

private:
    struct TClip {
        TQvGDIAffine Matrix; // drawing matrix at BeginClip
        bool HasShape = false;
        bool Clipped = false;
        size_t Start = 0;               // content-stream offset of the clip's shapes
        std::vector<size_t> Marks;      // offsets of the open BeginShapes
        std::vector<bool> Rules;        // the shape rule at each of them
        std::string Cut;                // mask content of the cut shapes
        std::string Text;               // mask content of the texts
        std::vector<std::string> Fonts; // fonts the texts use
    };
    TQvGDIPDF* FGDI; // not owned
    std::vector<TClip> FStack;
    bool FShapeEvenOdd = false;
};

class TQvGDIPDFStroke : public TQvGDIStrokeAbs {};
class TQvGDIPDFBrush : public TQvGDIBrushAbs {};
class TQvGDIPDFFont : public TQvGDIFontAbs {};

// What the back-end needs of a bitmap: its size and its pixels as rows of RGBA bytes (not
// premultiplied). Registered by the layer that owns the bitmap class; false when unavailable.
using TQvGDIPDFBitmapPixels = std::function<bool(const TQvGDIBitmap& ABitmap, int& AWidth,
                                                 int& AHeight, std::vector<uint8_t>& ARGBA)>;
TQvGDIPDFBitmapPixels& QvGDIPDFBitmapPixels();

class TQvGDIPDF : public TQVGDIPlus {
public:
    // A document with one page of 596 x 842 points.
    TQvGDIPDF();
    ~TQvGDIPDF() override;

    // Writes the whole PDF file into the stream (emptied first).
    void SaveToStream(rtl::TStream& AStream);
    // The file as bytes; writing it atomically to a file is the caller's SaveToFile.
    std::string SaveToString();
    // Writes the file atomically (temporary file renamed over the target).
    void SaveToFile(const std::string& AFilename) override;
    TPdfDoc* PDF() const { return FPDF.get(); }
    // Appends a page and draws on it from now on (matrices, clips and caches start afresh).
    void NewPage();
    // The current page's size in points (A4, 596 x 842, by default). The drawing keeps its
    // origin at the page's top left corner.
    void SetPageSize(double AWidth, double AHeight);
    // Things the page cannot show (a character no installed font has, blur effects, ...), each
    // kind reported once.
    std::function<void(const std::string& AText)> OnReport;
    // Whether something drawn was left out of the pages (reported as "Not drawn in PDF: ...").
    bool LeftOut() const { return FLeftOut; }
    // The characters no installed font has, each once in the order met (UTF-8): they are shown
    // as "?".
    const std::string& ReplacedCharacters() const { return FReplaced; }

    std::unique_ptr<TQvGDIStrokeAbs> MakeStroke() override;
    std::unique_ptr<TQvGDIBrushAbs> MakeBrush() override;
    std::unique_ptr<TQvGDIFontAbs> MakeFont() override;
    void DoPath() override;
    void MakePathResource(TQvGDIPath*, bool) override {}
    void SaveToStream(rtl::TStream& AStream, TQvGDIImageType) override { SaveToStream(AStream); }
    double PixelsPerInchX() override { return 96; }
    double PixelsPerInchY() override { return 96; }
    // Bitmaps and surfaces on them come from the raster back-end (QvGDIRasterServices): the
    // painter draws pattern tiles and filter pictures there; nullptr when none is registered.
    std::shared_ptr<TQvGDIBitmap> CreateBitmap(int AWidth, int AHeight, bool) override;
    std::unique_ptr<TQVGDIPlus> MakeBitmapGDI(TQvGDIBitmap* ABitmap) override;
    // Filtered objects, group layers and drawings shown as images are drawn as images at
    // RasterDpi (each kept to the part of the page its object covers); pattern tiles at
    // KMaxRasterDpi, so that small tiles stay sharp.
    bool RasterPlacement(TQvGDIRasterPlacement& APlacement) override;
    void ReleaseBitmap(const TQvGDIBitmap* ABitmap) override { FImageNames.erase(ABitmap); }
    // The resolution of the device the file is meant for, in pixels an inch. By default 192:
    // shadows, blurs and faded groups show no grain on screen or on an office printer, and at
    // two pixels a drawing unit the edges of regions on whole units stay on pixel edges. A
    // caller that knows its printer may ask for its resolution, up to KMaxRasterDpi.
    double RasterDpi = 192;
    static constexpr double KMinRasterDpi = 72, KMaxRasterDpi = 300;

    void BeginPaint(double, double, double, double, bool) override {}
    void EndPaint() override {}
    double RectX() override { return 0; }
    double RectY() override { return 0; }
    // A bitmap brush (a pattern's tile) is placed by the gradient matrix now in force.
    void SetBrush() override;
    void SetBrush(uint32_t AColor, double AOpacity) override;
    void ClearBrush() override { FBrush->SetStyle(qgbsClear); }
    void SetStroke() override {}
    void ClearStroke() override { FStroke->SetStyle(qgssClear); }
    // Colour, width (and opacity) as given; a solid style unless the colour is "none"
    // (0xFF000000), which strokes nothing.
    void SetStroke(uint32_t AColor, double AWidth) override;
    void SetStroke(uint32_t AColor, double AOpacity, double AWidth) override;
    void SetFont() override {}
    void SetGradient(double AX1, double AY1, double AX2, double AY2, bool AIsBrush,
                     bool AIsBoundingBox) override;

    void Pixel(double AX, double AY) override;
    void DrawBitmap(TQvGDIBitmap* ABitmap, double AX, double AY, double AWidth, double AHeight,
                    double AOpacity) override;

    // Text (QvGDIPDFText.cpp): the standard font of the family asked, or embedded TrueType
    // fonts for a run with characters outside WinAnsiEncoding, measured with their widths.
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
    // The standard font the current font description selects ("Arial-Bold", "Times-Roman").
    std::string PdfFontName() const;
    // The text objects that show a run placed as TextOut_ places it, in the current font and
    // without a colour of their own, for a mask's content; sets the last text size.
    std::string TextRunContent(double AX, double AY, const std::string& AText);
    // The fonts (their names in the document) the last run written selected.
    const std::vector<std::string>& RunFonts() const { return FRunFonts; }
    // Ascent and descent of the current font in drawing units.
    double FontAscent() const;
    double FontDescent() const;

    void Path(TQvGDIPath* APath) override;
    void DrawHit(double, double, double, double) override {}
    void BeginClipRect(double AX1, double AY1, double AX2, double AY2) override;
    void EndClipRect() override;
    void BeginEffects() override;
    void EndEffects() override;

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

    // ---- Used by the clip path ----
    TQvGDIMatrixPDF& DrawingMatrix() { return *FMatrixDrawingPDF; }
    TPdfCanvas& Canvas() { return *FPDF->Canvas(); }
    // "q" / "Q" with the back-end's cached graphics state saved and restored alongside.
    void SaveState();
    void RestoreState();
    // Path construction in drawing units under the drawing matrix.
    void PathMove(double AX, double AY);
    void PathLine(double AX, double AY);
    void PathCurve(double AX1, double AY1, double AX2, double AY2, double AX3, double AY3);
    void PathClose() { Canvas().Closepath(); }
    void PathRect(double AX1, double AY1, double AX2, double AY2);
    void PathEllipse(double AX1, double AY1, double AX2, double AY2);
    void PathRoundRect(double AX1, double AY1, double AX2, double AY2, double ARx, double ARy);
    void PathPolygon(const TQvGDIPointList& APoints, bool AClose);
    void PathArc(double AX, double AY, double ARx, double ARy, double AStart, double ASweep,
                 bool AMoveFirst);
    // The path commands of a drawing path; false when nothing was written.
    bool PathCommands(const TQvGDIPath& APath);
    void Report(const std::string& AText);
    // Reports what is left out of the page ("Not drawn in PDF: " and AWhat).
    void ReportLeftOut(const std::string& AWhat);
    // A luminosity soft mask whose content AContent paints on black (white shows, black
    // hides) as a page ExtGState; its name. AResources are the content's, when it needs any.
    std::string MaskName(const std::string& AContent,
                         std::unique_ptr<TPdfDictionary> AResources = nullptr);

private:
    // Cached graphics state of the page, so an unchanged colour or width is not written again.
    struct TGState {
        int64_t Fill = -1, Stroke = -1; // 0x00RRGGBB; -1 unknown
        std::string Width, Cap, Join, Miter, Dash;
        int Alpha = -1; // fill x 1001 + stroke opacity, in thousandths; -1 the page's initial
    };
    enum TPaint : uint8_t { ppFill = 1, ppStroke = 2 };

    // Which of fill and stroke this shape gets; AFill false for outline-only operations.
    int PaintMode(bool AFill) const;
    // PaintMode, remembering where the shape's path starts in the content stream.
    int BeginShape(bool AFill);
    // The shape's path, then its paint.
    void PaintShape(const TQvGDIShape& AShape, bool AFill) override;
    // Writes the state the paint needs, then the painting operator for the path just built.
    void PaintPath(int AMode);
    void PaintPathAt(int AMode);
    void ApplyFill();
    void ApplyStroke();
    void ApplyAlpha(double AFill, double AStroke);
    void SetCached(std::string& ACache, std::string_view AText);
    double MatrixScale() const;
    bool StrokeVisible() const;
    // Fills the current path with the gradient (a shading clipped to it).
    // Paints the path just built (from FPathStart) with AMode where the fill or the stroke is a
    // gradient: the fill as a shading clipped to the path, a gradient stroke in its middle
    // colour.
    void PaintGradient(int AMode);
    // Paints the path just built (from FPathStart) with AMode, the fill with the tile brush as a
    // tiling pattern.
    void PaintTile(int AMode);
    // The image XObject of a bitmap (made on first use, its alpha a soft mask, smoothed when
    // scaled up with ASmooth); empty when the bitmap has no pixels. AX, AY, AWidth, AHeight: the
    // box it is drawn into, narrowed to the image's cropped part when transparent rows and columns
    // are cut off its edges.
    std::string ImageName(TQvGDIBitmap* ABitmap, double& AX, double& AY, double& AWidth,
                          double& AHeight, bool ASmooth);
    // A run of text as the page sets it: in the standard font when WinAnsiEncoding holds every
    // character (Ansi, with the run's Windows-1252 bytes), else in TrueType fonts.
    struct TTextRun {
        explicit TTextRun(const std::string& AText);
        TTextRun(const TTextRun&) = delete;
        TTextRun& operator=(const TTextRun&) = delete;
        const std::string& Text;
        bool Ansi = false;
        std::string_view Bytes; // the text itself when it is ASCII

    private:
        std::string FConverted;
    };
    // The run's width in drawing units in the current font.
    double RunWidth(const TTextRun& ARun);
    // The width of Windows-1252 bytes in the current standard font.
    double StandardWidth(std::string_view ABytes);
    void WriteTextRun(double AX, double AY, const TTextRun& ARun);
    // A stroked path of one point with square caps as its filled cap; false for any other.
    bool SquareCapDot(TQvGDIPath& APath);
    // The run in the fill colour (and the stroke opacity too when AStroked), then its glyphs.
    void WriteTextFill(double AX, double AY, const TTextRun& ARun, bool AStroked);
    // The glyphs in the current font at the baseline start, under the drawing matrix.
    void WriteTextGlyphs(double AX, double AY, const TTextRun& ARun);
    void StartPage();
    std::string AnsiChecked(const std::string& AText);
    // Records a character no font has (reported once).
    void Replaced(char32_t AChar);
    // The TrueType face of the current font for a run outside WinAnsiEncoding; nullptr when the
    // face has no font.
    TPdfFontFace* TrueTypeFace() const;
    // The family of the current font's name (TPdfFontFamily), worked out again only when the
    // name changes (texts change fonts often, mostly between styles of one name).
    uint8_t FontFamily() const;
    mutable std::string FFamilyName;
    mutable uint8_t FFamily = 0;
    mutable bool FFamilyKnown = false;
    // The standard font of the current font's family and style.
    struct TStandardFont {
        std::string Name;                                 // "Arial-Bold"
        const std::array<int32_t, 224>* Widths = nullptr; // from character 32
    };
    const TStandardFont& StandardFont() const;
    // A run cut into pieces that each show in one font of the face; a character no font has
    // becomes the first font's "?" (recorded when ARecord).
    struct TGlyphRun {
        std::shared_ptr<const TPdfTrueTypeFile> File;
        std::vector<uint16_t> Glyphs;
        std::u32string Chars;
    };
    std::vector<TGlyphRun> GlyphRuns(TPdfFontFace& AFace, const std::string& AText, bool ARecord);
    // The document's embedded font of the file, made on first use.
    TPdfType0Font* Type0Font(const std::shared_ptr<const TPdfTrueTypeFile>& AFile);

    std::unique_ptr<TPdfDoc> FPDF;
    std::unique_ptr<TQvGDIMatrixPDF> FMatrixDrawingPDF;
    std::unique_ptr<TQvGDIMatrixPDF> FMatrixGradientPDF;
    std::unique_ptr<TQvGDIClipPathPDF> FClipPathPDF;
    std::vector<TGState> FStates{TGState{}};
    std::vector<double> FGroupOpacity{1.0};
    std::map<int, std::string> FAlphaStates; // TGState::Alpha -> resource name
    // Bitmap -> XObject name and the part of the bitmap it holds (transparent edges cut off):
    // left, top, width, height in pixels of the whole.
    struct TImage {
        std::string Name;
        int X = 0, Y = 0, W = 0, H = 0, FullW = 0, FullH = 0;
    };
    std::map<const TQvGDIBitmap*, TImage> FImageNames;
    // The images of the document by a digest of their pixels (and smoothing): a bitmap whose
    // pixels equal an earlier one's (a filtered object repeated, a picture on every page) shows
    // that image again, encoded and stored once.
    std::map<std::array<uint64_t, 2>, TImage> FImagesByPixels;
    // The box of the part AImage holds within the bitmap's box; its name, empty when the bitmap
    // is fully transparent (nothing to draw).
    static const std::string& Placed(const TImage& AImage, double& AX, double& AY, double& AWidth,
                                     double& AHeight);
    // The tile brush: its bitmap (kept alive by the pattern) and its placement, tile pixels to
    // user units.
    TQvGDIBitmap* FTile = nullptr;
    TQvGDIAffine FTilePlace;
    double FPageWidth = 596, FPageHeight = 842; // points
    std::vector<std::string> FReported;
    bool FLeftOut = false;
    std::string FReplaced;
    std::vector<std::string> FRunFonts;
    int FClipRectDepth = 0;
    size_t FPathStart = 0; // content-stream offset of the path under construction
    // The path under construction is in untransformed drawing units and is painted under the
    // drawing matrix (set for skews and unequal scales, where a stroke must be transformed too).
    bool FLocal = false;
    double FLastTextWidth = 0, FLastTextHeight = 0;
    // A gradient as SetGradient found it: its geometry in gradient space, the stops, and the
    // placement of gradient space in drawing units (gradient matrix, then the object's box).
    struct TGradientUse {
        bool Set = false;
        bool Radial = false;
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;                // linear: the axis
        double CX = 0, CY = 0, R = 0, FX = 0, FY = 0, FR = 0; // radial: end and focal circles
        std::vector<TQvGDIGradientStopAbs> Stops;
        TQvGDIAffine Place;
    };
    TGradientUse FFillGradient, FStrokeGradient;
    // The shading of a gradient as a page resource; its name.
    std::string ShadingName(const TGradientUse& AGradient);
    std::map<std::string, std::string> FShadings;           // shading text -> resource name
    std::map<std::string, TPdfDictionary*> FShadingObjects; // resource name -> shading
    int FPatternCount = 0;
    int FMaskCount = 0;
    // A shading pattern of the gradient placed by AMatrix (gradient space to the page); its
    // resource name.
    std::string PatternName(const TGradientUse& AGradient, const TQvGDIAffine& AMatrix);
    // A soft mask of the gradient's stop opacities as a page ExtGState; empty when they are
    // all alike.
    std::string StopMaskName(const TGradientUse& AGradient);
};
