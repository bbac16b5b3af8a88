#pragma once
// The document painter: walks a drawing's object tree and draws every object through a
// drawing surface (screen canvas, bitmap, printer or PDF back-end alike). It keeps, for one
// paint, the stacks of inherited strokes, fills and opacities. The paint only reads the drawing:
// what the drawing derives from a surface (text bounds, grid cell alignment, the size a
// fit-to-width paint gives a root without one, keyboard scrolling) is stored by the layout step
// (TQvGDIPaintLayout) that the entry points on a changeable drawing run first.
//
// Use: make one painter on a surface, set its options, call one entry point, free it.
#include "graphics/foundation/QvGDITypes.h"
#include "graphics/render/QvGDIPaintCoords.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TQvGDIArcScaleObject;
class TQvGDIBitmapGroupObject;
class TQvGDIBrush;
class TQvGDIEffect;
class TQvGDIImageObject;
class TQvGDIObjEffectImage;
class TQvGDIObjEffectItem;
class TQvGDIBitmap;
struct TQvGDIRasterPlacement;
class TQvGDIChartObject;
class TQvGDIPaintChart;
class TQvGDIClipPathObject;
class TQvGDICellObject;
class TQvGDICtrlBarCodeObject;
class TQvGDICtrlButtonObject;
class TQvGDICtrlCheckBoxObject;
class TQvGDICtrlEditObject;
class TQvGDICtrlListBoxObject;
class TQvGDICtrlSpinEditObject;
class TQvGDICtrlSpinKeyboardObject;
class TQvGDICtrlSpinSelectObject;
class TQvGDICtrlVirtualListBoxObject;
class TQvGDIFunctionObject;
class TQvGDIGradientItem;
class TQvGDIGridObject;
class TQvGDILineScaleObject;
class TQvGDIPointer;
class TQvGDIScrollScaleObject;
class TQvGDITick;
class TQvGDIManager;
class TQvGDIMarkerDefObject;
class TQvGDIMarkerObject;
class TQvGDIPath;
class TQvGDIPatternObject;
class TQvGDIStrokeLine;
class TQvGDIPathObject;
class TQvGDITextBaseObject;
class TQvGDITextObject;
class TQvGDITextPathObject;
class TQvGDITextRectObject;
class TQvGDITextSpanObject;
class TQvGDIUseObject;
class TQvGDIZeroTextObject;

enum TQvGDIGridStyle : uint8_t { qggsNone, qggsDot, qggsDotOrigo, qggsLine, qggsLineOrigo };

// Draws the live control (the placeholder's resource) in place of its placeholder.
using TQvGDIPaintControlEvent = std::function<void(void* ASender)>;

// What one paint reports once as not painted: an object kind (the bit of its type's value,
// below 256) or one of these features, each a bit of its own.
enum TQvGDIPaintSkip : size_t {
    qpsFilterPrimitive = 256, // filter primitives not painted
    qpsFilterImage,           // filter pictures that cannot be shown
    qpsGaugeLoop,             // pointers that would draw their own scale again
    qpsClipShape,             // clip shapes the surface cannot clip with
    qpsBitmapGroup,           // bitmap groups on a surface without bitmaps
    qpsPatternFill,           // pattern fills on a surface without bitmaps
    qpsEffectImage,           // filtered objects on a surface that cannot rasterise them
    qpsDrawingImage,          // drawings shown as images on a surface that cannot rasterise
    qpsClipText,              // texts in clip paths on a surface without glyph outlines
    qpsMissingPicture,        // pictures that could not be loaded (reported by name)
};
inline constexpr size_t KPaintSkipCount = qpsMissingPicture + 1;

class TQvGDIPaintObjects : public TQvGDIPaintCoords {
public:
    explicit TQvGDIPaintObjects(TQVGDIPlus* AGDI) : TQvGDIPaintCoords(AGDI) {}
    // The surface outlives the painter: a bitmap brush of one of its pattern tiles is let go.
    ~TQvGDIPaintObjects() override;

    // Paints the whole drawing into the target rectangle, inside the surface's BeginPaint and
    // EndPaint: background, the painter's scale (or, with AScaleToFit, the drawing's width
    // fitted to AWidth), the root's view box, then grid and origin. An exception from the walk
    // ends the paint and balances every stack before it passes on. The drawing is only read:
    // it paints with what its last layout stored.
    void Paint(double AX, double AY, double AWidth, double AHeight, const TQvGDIManager& AManager,
               bool AIsPrinting = false, bool AScaleToFit = false);
    // The same after the layout step, on the surface as begun for the paint.
    void Paint(double AX, double AY, double AWidth, double AHeight, TQvGDIManager* AManager,
               bool AIsPrinting = false, bool AScaleToFit = false);
    // One object (laid out first) with the painter's current state; the caller has begun painting.
    void Paint(TQvGDIObject* AObject);
    // A drawing or one group at an offset, without background, scale or target view box (laid
    // out first).
    void PaintAt(double AX, double AY, double AWidth, double AHeight, TQvGDIManager* AManager);
    void PaintAt(double AX, double AY, TQvGDIGroupObject* AGroup);

    // Whether the last paint left something out: each kind is on the drawing's error list
    // once as "Not painted: ...".
    bool LeftOut() const { return FReported.any(); }

    // ---- Options ----
    uint32_t BkgColor() const { return FBkgColor; }
    void SetBkgColor(uint32_t AColor) { FBkgColor = AColor; }
    TQvGDIGridStyle GridStyle() const { return FGridStyle; }
    void SetGridStyle(TQvGDIGridStyle AStyle) { FGridStyle = AStyle; }
    uint32_t GridColor() const { return FGridColor; }
    void SetGridColor(uint32_t AColor) { FGridColor = AColor; }
    double GridSize() const { return FGridSize; }
    void SetGridSize(double ASize) { FGridSize = ASize; }
    bool ShowOrigo() const { return FShowOrigo; }
    void SetShowOrigo(bool AValue) { FShowOrigo = AValue; }
    void SetOrigo(double AX, double AY) {
        FOrigoX = AX;
        FOrigoY = AY;
    }
    TQvGDIPaintControlEvent OnPaintControl;

    const TQvGDIManager* Manager() const { return FManager; }

protected:
    void DoObjStroke(TQvGDIObject* AObject) override;
    void DoFont(const TQvGDIFont* AFont) override;
    bool DoGroupBegin(TQvGDIGroupObject* AGroup) override;
    void DoGroupEnd(TQvGDIGroupObject* AGroup) override;
    void DoGroup(TQvGDIGroupObject* AGroup) override;
    void DoObject(TQvGDIObject* AObject, bool AApplyTransforms) override;
    // Nested documents and symbols clip their content to their viewport (SVG's default).
    void DoImage(TQvGDIImageObject* AImage, const TQvGDIRectF& ARect);
    std::shared_ptr<TQvGDIBitmap> RenderDrawing(TQvGDIImageObject* AImage, double AWidth,
                                                double AHeight);
    void ViewportBegin(const TQvGDIRectF& AViewport) override;
    void ViewportEnd() override;

private:
    // ---- Walk and dispatch (QvGDIPaintObjects.cpp) ----
    // ALayout, when given, is AManager laid out before the walk.
    void PaintDrawing(double AX, double AY, double AWidth, double AHeight,
                      const TQvGDIManager& AManager, bool AIsPrinting, bool AScaleToFit,
                      TQvGDIManager* ALayout);
    // Runs the layout step over AObject with the painter's text event and coordinates.
    void Layout(TQvGDIObject* AObject);
    void BeginWalk(const TQvGDIManager* AManager);
    void EndWalk();
    void AbortPaint();
    void DoRoot(TQvGDIGroupObject* AGroup);
    void DoRootLayer(TQvGDIGroupObject* AGroup, double ALayer);
    void PaintGrid();
    void PaintOrigo();
    // Draws the object's own shape; its markers' points go to APoints.
    void DoShape(TQvGDIObject* AObject, TQvGDIPointList& APoints);
    void DoUse(TQvGDIUseObject* AUse);
    void DoPolyline(TQvGDIObject* AObject, TQvGDIPointList& APoints);
    void DoControl(TQvGDIObject* AObject);

    // ---- Controls drawn in the drawing (QvGDIPaintControls.cpp) ----
    void DoCtrl(TQvGDIObject* AObject);
    void DoCtrlBarCode(TQvGDICtrlBarCodeObject* AObject);
    void DoCtrlButton(TQvGDICtrlButtonObject* AObject);
    void DoCtrlCheckBox(TQvGDICtrlCheckBoxObject* AObject);
    void DoCtrlEdit(TQvGDICtrlEditObject* AObject);
    void DoCtrlListBox(TQvGDICtrlListBoxObject* AObject);
    void DoCtrlSpinEdit(TQvGDICtrlSpinEditObject* AObject);
    void DoCtrlSpinKeyboard(TQvGDICtrlSpinKeyboardObject* AObject);
    void DoCtrlSpinSelect(TQvGDICtrlSpinSelectObject* AObject);
    void DoCtrlVListBox(TQvGDICtrlVirtualListBoxObject* AObject);
    // Reports once per paint that objects of the kind (or the feature) are not painted.
    // ABit: the kind, or a feature's own bit.
    void ReportSkipped(TQvGDIObject* AObject, size_t ABit, const std::string& AWhat);
    // Reports once per paint and name that the image's picture could not be loaded ("picture
    // 'x.png' not found"), for the first 20 names.
    void ReportPicture(TQvGDIImageObject* AImage);

    // ---- Strokes, fills, opacity, fonts, gradients (QvGDIPaintStyle.cpp) ----
    void DoStroke(TQvGDIObject* AObject, const TQvGDIStroke* AStroke,
                  const TQvGDIStroke* AOwn = nullptr);
    // Tells the surface where the next layer's drawing lies: AObject's drawing (DrawnBounds)
    // in the current user space, or the root group's content placed by its view box.
    void HintEffects(TQvGDIObject* AObject);
    void HintRootEffects(TQvGDIGroupObject* ARoot);
    void RepeatObjectPaint(TQvGDIObject* AObject, double ABrushOpacity);
    double GroupLayerOpacity(TQvGDIObject* AObject) const;
    void ApplyLine(const TQvGDIStrokeLine* ALine);
    void DoObjFill(TQvGDIObject* AObject);
    void DoFill(TQvGDIObject* AObject, const TQvGDIBrush* ABrush);
    // True when the gradient was set; false (nothing changed) without bounds or stops.
    bool DoGradient(const TQvGDIGradientItem* AItem, double AX1, double AY1, double AX2, double AY2,
                    bool AIsFill);
    bool PushOpacity(TQvGDIObject* AObject);
    void PopOpacity();
    // A pattern fill: true when the brush was set (or the pattern paints nothing), false
    // where the surface cannot draw into bitmaps.
    bool DoPattern(TQvGDIObject* AObject, TQvGDIPatternObject* APattern);
    // Draws the pattern's content as one tile of AWidth x AHeight user units, scaled by
    // (AScaleX, AScaleY) into the surface's bitmap; ABoxWidth/ABoxHeight scale content in
    // bounding-box units.
    void PaintTile(TQvGDIPatternObject* APattern, double AWidth, double AHeight, double AScaleX,
                   double AScaleY, double ABoxWidth, double ABoxHeight);

    // ---- Clip paths, markers, paths, functions, bitmap groups (QvGDIPaintParts.cpp) ----
    // The number of clips begun (the epilogue ends each).
    int DoClipPath(TQvGDIObject* AObject, TQvGDIClipPathObject* AClipPath);
    bool ClipBox(TQvGDIObject* AObject, TQvGDIClipPathObject* AClipPath, TQvGDIRectF& ABox) const;
    void AddClipShapes(TQvGDIClipPathObject* AClipPath, const TQvGDIRectF& ABox);
    void DoClipObject(TQvGDIObject* AChild, bool AAlternateFill);
    void AddClipShape(TQvGDIObject* AChild, bool AAlternateFill);
    // A text's glyph outlines as clip shapes, laid out as DoText draws it, in its own font.
    void AddClipText(TQvGDITextObject* AText);
    bool IsActive(const TQvGDIObject* AObject) const;
    static bool ClipRule(const TQvGDIClipPathObject* AClipPath);
    // A vertex of the marker positions with the directions (degrees) into and out of it.
    struct TMarkerVertex {
        double X = 0, Y = 0;
        double In = 0, Out = 0;
        bool HasIn = false, HasOut = false;
    };
    void DoMarker(TQvGDIMarkerObject* AObject, const TQvGDIPointList& APoints);
    void MarkerVertices(TQvGDIObject* AObject, const TQvGDIPointList& APoints,
                        std::vector<TMarkerVertex>& AVertices) const;
    void PathVertices(const TQvGDIPath* APath, std::vector<TMarkerVertex>& AVertices) const;
    static bool ArcTangents(double AX1, double AY1, const std::vector<double>& AValues,
                            double& AStart, double& AEnd);
    // Oriented by the definition: its fixed angle, or along the curve (the bisector at an
    // inner vertex), turned round at the start for auto-start-reverse.
    double MarkerAngle(const TQvGDIMarkerDefObject* ADef, const TMarkerVertex& AV,
                       bool AStart) const;
    // The width the object strokes with: its own, else AInherited's, else 1.
    static double StrokeWidthOf(TQvGDIMarkerObject* AObject, const TQvGDIStroke* AInherited);
    struct TMarkerFrame {
        double K = 1, W = 0, H = 0, S = 1, OX = 0, OY = 0, RX = 0, RY = 0;
        TQvGDIRectF Box; // the content's coordinate rectangle (its view box)
    };
    bool MarkerFrame(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef,
                     const TQvGDIStroke* AInherited, TMarkerFrame& AFrame) const;
    double MarkerReach(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef,
                       const TQvGDIStroke* AInherited) const;
    void DoMarkerDef(TQvGDIMarkerObject* AObject, TQvGDIMarkerDefObject* ADef, double AX, double AY,
                     double AAngle);
    void DoPath(TQvGDIPath* APath, bool AFinish);
    void DoFunction(TQvGDIFunctionObject* AObject);
    // A bitmap group draws its children's rendering, made again after they changed.
    void DoBitmapGroup(TQvGDIBitmapGroupObject* AGroup);
    bool RenderBitmapGroup(TQvGDIBitmapGroupObject* AGroup, double AWidth, double AHeight);

    // ---- Gauges (QvGDIPaintGauges.cpp) ----
    void DoArcScale(TQvGDIArcScaleObject* AScale);
    void DoArcTicks(TQvGDIArcScaleObject* AScale, TQvGDITick& ATick, int32_t ASkip, double ACx,
                    double ACy, double AR, double AStart, double ASweep, bool ADial);
    void DoLineScale(TQvGDILineScaleObject* AScale);
    void DoLineTicks(TQvGDILineScaleObject* AScale, TQvGDITick& ATick, int32_t ASkip, double AX,
                     double AY, double AW, double AH);
    void DoScrollScale(TQvGDIScrollScaleObject* AScale);
    bool PointerValue(const TQvGDIPointer* APointer, double AStart, double AEnd,
                      double& AValue) const;
    bool CanDrawPointer(TQvGDIObject* AScale, TQvGDIObject* AObject);

    // ---- Charts (QvGDIPaintChart.cpp) ----
    // Lays the chart out on this surface and draws it with a chart painter.
    void DoChart(TQvGDIChartObject* AChart);
    friend class TQvGDIPaintChart; // draws with the painter's strokes, fills and fonts

    // ---- Grids (QvGDIPaintGrid.cpp) ----
    void DoGrid(TQvGDIGridObject* AGrid);
    // The cell's content in its rectangle, clipped to it, in cell coordinates.
    void DoCell(TQvGDICellObject* ACell, double AX, double AY, double AWidth, double AHeight);

    // ---- Filter effects (QvGDIPaintEffects.cpp) ----
    // Where AObject draws, at least, in the space it is drawn in after its transforms (a use:
    // after its x and y too): a shape's bounds grown by the reach of its stroke and markers;
    // a group's, its visible children's through their transforms; a document's or symbol's,
    // placed by its view box; a use's, the object it shows. AInherited: the stroke of the
    // groups around it. ASteps bounds the objects visited; false where it cannot tell.
    bool DrawnBounds(TQvGDIObject* AObject, const TQvGDIStroke* AInherited, TQvGDIRectF& ABox,
                     int& ASteps);
    bool UseBounds(TQvGDIUseObject* AUse, const TQvGDIStroke* AInherited, TQvGDIRectF& ABox,
                   int& ASteps);
    bool ChildrenBounds(TQvGDIGroupObject* AGroup, const TQvGDIStroke* AInherited,
                        TQvGDIRectF& ABox, int& ASteps);
    bool PlaceChild(TQvGDIObject* AChild, TQvGDIRectF& ABox) const;
    bool ShapeBounds(TQvGDIObject* AObject, const TQvGDIStroke* AInherited, TQvGDIRectF& ABox);
    // Appends the object's filter to the surface's effect chain; true when the object is to
    // be drawn between BeginEffects and EndEffects.
    bool ApplyEffect(TQvGDIObject* AObject);
    // The objects the object's filter shows as pictures ("#id"), each painted into a bitmap of
    // its primitive's region before the object's own paint and stroke are set up.
    void PaintEffectImages(TQvGDIObject* AObject);
    // On a surface that takes filters and group layers as images (RasterPlacement): whether
    // AObject needs one (a filter, or a group layer below full opacity over several children),
    // and painting what ABody paints onto the raster back-end into an image of the part of the
    // surface's area the object covers (at most KQvGDIMaxLayerPixels), drawn onto the surface.
    // False when the surface draws it itself or no raster image can be made (reported; what
    // ABody drew, if it ran, is dropped).
    bool NeedsImage(TQvGDIObject* AObject, double ALayerOpacity) const;
    bool PaintAsImage(TQvGDIObject* AObject, const std::function<void()>& ABody);
    int LayerArea(TQvGDIObject* AObject, const TQvGDIRasterPlacement& APlace, TQvGDIRectF& AArea);
    // What ABody paints, in a new bitmap of AArea (surface units) at the placement's pixels a
    // unit, or fewer over the bound; AArea becomes the area of the bitmap's whole pixels and
    // ABeyond the sides the drawing reached past (DrawnBeyond). nullptr when no bitmap or
    // surface can be made (ABody has not run then).
    std::shared_ptr<TQvGDIBitmap> RasterImage(const TQvGDIRasterPlacement& APlace,
                                              TQvGDIRectF& AArea,
                                              const std::function<void()>& ABody, int& ABeyond);
    // A picture primitive's region in user space: its own sides, the others those of the
    // default filter region (the object's bounds and a tenth of them on every side).
    TQvGDIRectF EffectImageRegion(TQvGDIObject* AObject, const TQvGDIObjEffectImage& AItem);
    TQvGDIEffect* AddEffectImage(TQvGDIObject* AObject, const TQvGDIObjEffectImage& AItem);
    TQvGDIEffect*
    AddEffectNode(const TQvGDIObjEffectItem& AItem,
                  const std::unordered_map<const TQvGDIObjEffectItem*, TQvGDIEffect*>& AResults);

    // ---- Text (QvGDIPaintText.cpp) ----
    void DoText(TQvGDITextObject* AObject);
    void DoZeroText(TQvGDIZeroTextObject* AObject);
    void DoTextRect(TQvGDITextRectObject* AObject);
    void DoTexts(const TQvGDITextBaseObject* AParent, double& AX, double& AY, TQvGDIAlign AAlign);
    void DoTextSpan(TQvGDITextBaseObject* ASpan, double& AX, double& AY, TQvGDIAlign AAlign);
    void DoTextPath(TQvGDITextPathObject* APath, TQvGDIAlign AAlign);
    void DoPathSpan(TQvGDITextBaseObject* ASpan, double& AAt);
    // Draws AText along the path under construction from AAt and advances AAt by its width.
    void DrawPathRun(const std::string& AText, double& AAt);
    // Draws the text leading-aligned at AX and advances AX by its width; adds its glyph
    // outlines to the open clip instead while FClipText is set.
    void DrawRun(const std::string& AText, double& AX, double AY);

    const TQvGDIManager* FManager = nullptr;
    std::vector<double> FOpacityStack;
    std::vector<const TQvGDIBrush*> FFillStack; // entries not owned
    TQvGDIGridStyle FGridStyle = qggsNone;
    uint32_t FGridColor = 255;
    double FGridSize = 10.0;
    bool FShowOrigo = false;
    double FOrigoX = 0, FOrigoY = 0;
    uint32_t FBkgColor = 0xFF000000;
    std::bitset<KPaintSkipCount> FReported; // kinds and features reported as not painted
    std::vector<std::string> FPictures;     // names of the pictures reported as not loaded
    // Uses, marker definitions and clip paths being drawn, so that one showing itself is drawn
    // once.
    std::vector<const TQvGDIObject*> FActiveRefs;
    bool FClipText = false; // a text is being laid out as clip shapes, not drawn
    // Object pictures of filters painted ahead of their objects, until their chain takes them.
    std::unordered_map<const TQvGDIObjEffectItem*, std::shared_ptr<TQvGDIBitmap>> FEffectImages;
    // Patterns whose tiles are being drawn (each tile by a painter of its own), so that a
    // pattern filling something inside itself paints nothing there.
    std::vector<const TQvGDIPatternObject*> FPatterns;
    // The last tile of each pattern this painter filled with, kept while the surface's brush
    // may use it (the drawing holds no paint results).
    std::unordered_map<const TQvGDIPatternObject*, std::shared_ptr<TQvGDIBitmap>> FTiles;
    // Tiles a fill may still draw, its nested patterns' included (held by the painter of the
    // outermost fill), so that patterns filling with patterns cannot multiply without end.
    int FTilesLeft = 0;
    TQvGDIPaintObjects* FTileRoot = this;
    // The text being drawn: a pattern or gradient on one of its spans covers the text's box.
    TQvGDITextObject* FText = nullptr;
    // The text of the grid cell being drawn, with the anchor and x (in the text's own units)
    // the cell gives it.
    struct TCellText {
        const TQvGDITextObject* Text = nullptr;
        TQvGDIAlign Align = qgaLeading;
        double X = 0;
    };
    TCellText FCellText;
};
