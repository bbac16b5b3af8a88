// A frame of drawing held as a scan-line display list: every primitive becomes one packed
// item record stored with the row on which it becomes visible; per row a changed flag says
// whether the row must be sent again; expansion turns the list row by row into 16-bit
// pixels (see QvGDIFrameBufColor.h). Items are clipped to the frame and the clip rectangle
// when they are added, so a partly visible item is cut, not dropped.
#pragma once

#include "graphics/foundation/QvGDITypes.h"
#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ETFTError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class TQvGDITFTKind : int32_t {
    Rect = 3,      // A..D = x1, y1, x2, y2 (edges, exclusive right/bottom), filled
    RoundBox = 7,  // A..D edges, E, F corner radii; filled and/or stroked on its outline
    Ellipse = 1,   // A, B centre, C, D radii; filled and/or stroked
    Line = 8,      // A, B to C, D; W wide, flat ends
    Arc = 13,      // A, B centre, C radius, E start angle, F sweep (degrees, clockwise)
    Polygon = 15,  // trailing (x, y) float pairs; E = 1 for even-odd, else non-zero
    Text = 4,      // A, B pen start column (fractional) and top row, C advance scale; trailing
                   // font pointer and 8-bit text
    Gradient = 14, // a polygon as kind 15 filled with a gradient: trailing TQvGDITFTGradient,
                   // its stops, then the points
};

// Colours: the 16-bit pixel in bits 0-15 and the opacity (0-255) in bits 16-23; opacity 0
// means "not painted". Geometry is in pixels, pixel (x, y) covering [x, x+1) x [y, y+1).
// Every field is 4 bytes wide so records compare byte for byte without padding.
struct TQvGDITFTItem {
    TQvGDITFTKind Kind = TQvGDITFTKind::Rect;
    int32_t Size = sizeof(TQvGDITFTItem); // bytes of the record with its trailing data
    int32_t Seq = 0;                      // paint order within the frame (set by AddItem)
    int32_t Y1 = 0, Y2 = -1;              // visible rows, inclusive
    int32_t X1 = 0, X2 = -1;              // visible columns, inclusive
    uint32_t Fill = 0, Stroke = 0;
    float W = 0;
    float A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};

inline uint32_t TFTColor(uint16_t APixel, uint32_t AAlpha) {
    return APixel | (AAlpha > 255 ? 255u : AAlpha) << 16;
}

// Item builders: the geometry and the pixel bounds it can touch (edge blending included).
// Colours as made by TFTColor; a stroke needs AWidth > 0.
TQvGDITFTItem TFTRect(float AX1, float AY1, float AX2, float AY2, uint32_t AFill);
TQvGDITFTItem TFTRoundBox(float AX1, float AY1, float AX2, float AY2, float ARx, float ARy,
                          uint32_t AFill, uint32_t AStroke, float AWidth);
TQvGDITFTItem TFTEllipse(float ACx, float ACy, float ARx, float ARy, uint32_t AFill,
                         uint32_t AStroke, float AWidth);
TQvGDITFTItem TFTLine(float AX1, float AY1, float AX2, float AY2, uint32_t AStroke, float AWidth);
TQvGDITFTItem TFTArc(float ACx, float ACy, float AR, float AStart, float ASweep, uint32_t AStroke,
                     float AWidth);
// A text run in a bitmap font (Windows-1252 bytes) with its pen starting at column AX (may be
// fractional: glyphs are placed to 1/64 px) and its top row at AY; its extra data is made by
// TFTTextData. Measures follow TQvGDIFontSize2::Layout with the advances times AScale:
// TFTTextWidth64 is the pen advance of the whole text in 1/64 px.
struct TQvGDIFontSize2;
TQvGDITFTItem TFTText(float AX, int32_t AY, const TQvGDIFontSize2& AFont, const std::string& AText,
                      uint32_t AColor, float AScale = 1);
std::vector<uint8_t> TFTTextData(const TQvGDIFontSize2& AFont, const std::string& AText);
int32_t TFTTextWidth64(const TQvGDIFontSize2& AFont, const std::string& AText, double AScale = 1);
// The head of a polygon item; its points (x, y pairs) go to AddItem as the extra data.
TQvGDITFTItem TFTPolygon(const std::vector<float>& APoints, uint32_t AFill, bool AEvenOdd);

// A gradient fill in pixels. Inv maps a pixel centre into the gradient's own space (x' = a x +
// c y + e, y' = b x + d y + f); there a linear gradient runs from (X1, Y1) to (X2, Y2), a radial
// one from the focal circle about (X2, Y2) of radius FR to the circle about (X1, Y1) of radius
// R. Spread 0
// pads, 1 reflects, 2 repeats. A zero-length vector or radius paints the last stop.
struct TQvGDITFTGradient {
    int32_t Radial = 0, Spread = 0, StopCount = 0, PointCount = 0;
    float Inv[6] = {1, 0, 0, 1, 0, 0};
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, R = 0;
    float FR = 0; // the focal circle's radius of a radial gradient
};
// Offsets ascending in 0..1; colour 0xAARRGGBB with the opacity in the top byte.
struct TQvGDITFTStop {
    float Offset = 0;
    uint32_t Color = 0;
};
// A polygon filled with the gradient; AExtra receives the item's extra data for AddItem.
TQvGDITFTItem TFTGradientPolygon(const std::vector<float>& APoints, bool AEvenOdd,
                                 TQvGDITFTGradient AGradient,
                                 const std::vector<TQvGDITFTStop>& AStops,
                                 std::vector<uint8_t>& AExtra);

class TQvGDITFTManager {
public:
    TQvGDITFTManager(int32_t AWidth, int32_t AHeight);
    // An unbalanced clip stack is reported on stderr, never thrown from here.
    ~TQvGDITFTManager();
    TQvGDITFTManager(const TQvGDITFTManager&) = delete;
    TQvGDITFTManager& operator=(const TQvGDITFTManager&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // The pixel a row holds where no item paints it (white unless set).
    void SetBackground(uint16_t APixel) { FBackground = APixel; }

    // Starts a new frame: rows keep their storage for reuse, the clip is the whole frame.
    void BeginPaint();
    // Frees all row storage.
    void Clear();

    // Makes the given rectangle, intersected with the current clip, the clip; EndClipRect
    // restores the previous one (throws ETFTError on an empty stack).
    void BeginClipRect(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);
    void EndClipRect();
    const TQvGDIRectI& ClipRect() const { return FClip; }
    size_t ClipDepth() const { return FClipStack.size(); }

    // Cuts the item's visible rows and columns (its Y1..Y2, X1..X2 bounds) to the clip and
    // stores it with AExtra (polygon points, text bytes) behind it. Returns false when
    // nothing of it is visible.
    bool AddItem(TQvGDITFTItem AItem, const void* AExtra = nullptr, size_t AExtraSize = 0);

    // Marks every row that holds an item as changed.
    void Invalidate();
    // Whether one of the rows AFirst .. AFirst + ACount - 1 changed against the last frame.
    bool Changed(int32_t AFirst, int32_t ACount);

    // The whole frame, Width() x Height() pixels row after row.
    std::vector<uint16_t> Expand();
    // Renders row ARow into ABuffer (Width() pixels). Rows are cheapest in ascending order.
    void Expand(uint16_t* ABuffer, int32_t ARow);

    // Bytes of item records stored this frame, and bytes of row storage allocated.
    size_t ItemsMemUsage() const;
    size_t GetSize() const;
    // Items stored in row ARow this frame (for tests and diagnostics).
    int32_t RowItemCount(int32_t ARow) const;

private:
    struct TLine {
        std::vector<uint8_t> Items; // records end to end; size() is the allocation
        uint32_t Size = 0;          // bytes in use this frame
        uint32_t PrevSize = 0;      // bytes in use last frame
        int32_t MaxY2 = -1;         // last row an item of this row reaches, this frame
        int32_t PrevMaxY2 = -1;     // the same for the last frame
        bool Changed = false;
    };

    void MarkRows(int32_t AFirst, int32_t ALast);
    void MarkVanished();
    void Activate(int32_t ARow);
    void DrawItem(const TQvGDITFTItem& AItem, uint16_t* ARow, int32_t AY);
    void FindFullRows(const TQvGDITFTItem* AFirst);

    int32_t FWidth, FHeight;
    uint16_t FBackground = 0xFFFF;
    std::vector<TLine> FLines;
    TQvGDIRectI FClip; // inclusive
    std::vector<TQvGDIRectI> FClipStack;
    std::vector<const TQvGDITFTItem*> FActive;
    // The rows First..Last that the active list's first item, Item, paints over wholly.
    struct TFullRows {
        const TQvGDITFTItem* Item = nullptr;
        int32_t First = 0, Last = -1;
    } FFullRows;
    int32_t FSeq = 0;          // the next item's paint order
    int32_t FNextRow = 0;      // the row an ascending expansion expects next
    bool FVanishedDone = true; // rows of items dropped since the last frame are marked
    std::vector<float> FCover; // per-pixel coverage scratch of the polygon renderer
};
