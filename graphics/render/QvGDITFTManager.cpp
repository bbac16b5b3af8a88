/*
 * Records a frame as compact drawing items and turns them into 16-bit pixels one row at a time,
 * while working out which rows differ from the previous frame. The free functions build an item
 * with its inclusive pixel bounds; AddItem clips it, stores it in the byte buffer of its first row
 * and compares it with what the last frame had there. Expand then collects the items crossing a
 * row and draws them in the order they were added. A frame runs from BeginPaint through the added
 * items, with clips opened and closed in pairs, to Changed and Expand, which expect the frame to
 * be complete.
 */
#include "graphics/render/QvGDITFTManager.h"

#include "graphics/render/QvGDIFontMapper.h"
#include "graphics/render/QvGDIFrameBufColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The first of the rows 0..ACount-1 for which APred holds (ACount if none), APred false up to
// some row and true from there on.
template <class TPred> int32_t FirstRow(int32_t ACount, TPred APred) {
    // Rows below lo are known to fail and rows from hi on to hold, until the two meet. For 8 rows
    // with the predicate true from 3, mid takes the values 4, 2 and 3, and the result is 3.
    int32_t lo = 0, hi = ACount;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (APred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Converting a float outside the int32_t range is undefined, so huge and infinite coordinates are
// pulled in to ten million first. That also leaves room for later arithmetic on the result.
int32_t PixelFloor(float v) {
    return int32_t(std::floor(std::clamp(v, -1e7f, 1e7f)));
}

// Pixel bounds of the box (x1, y1)-(x2, y2) grown by AMargin.
TQvGDITFTItem Bounded(TQvGDITFTKind AKind, float x1, float y1, float x2, float y2, float AMargin) {
    TQvGDITFTItem item;
    item.Kind = AKind;
    if (!(x1 <= x2 && y1 <= y2)) return item; // NaN or empty: no visible pixel
    item.X1 = PixelFloor(x1 - AMargin);
    item.Y1 = PixelFloor(y1 - AMargin);
    // The last pixel is inclusive: a box from 2.3 to 5 covers pixels 2 to 4. A box from 3 to 3
    // without margin gives X1 = 3 and X2 = 2, which AddItem drops as empty.
    item.X2 = PixelFloor(std::ceil(x2 + AMargin)) - 1;
    item.Y2 = PixelFloor(std::ceil(y2 + AMargin)) - 1;
    return item;
}

} // namespace

TQvGDITFTItem TFTRect(float AX1, float AY1, float AX2, float AY2, uint32_t AFill) {
    TQvGDITFTItem item = Bounded(TQvGDITFTKind::Rect, std::min(AX1, AX2), std::min(AY1, AY2),
                                 std::max(AX1, AX2), std::max(AY1, AY2), 0);
    // The exact edges are kept beside the rounded bounds because FindFullRows needs them to tell
    // whether a row is covered completely.
    item.A = std::min(AX1, AX2), item.B = std::min(AY1, AY2);
    item.C = std::max(AX1, AX2), item.D = std::max(AY1, AY2);
    item.Fill = AFill;
    return item;
}

TQvGDITFTItem TFTRoundBox(float AX1, float AY1, float AX2, float AY2, float ARx, float ARy,
                          uint32_t AFill, uint32_t AStroke, float AWidth) {
    float x1 = std::min(AX1, AX2), y1 = std::min(AY1, AY2);
    float x2 = std::max(AX1, AX2), y2 = std::max(AY1, AY2);
    // Half the stroke lies outside the outline, and one more pixel is allowed around that: a
    // stroke of 3 grows the box by 2.5, so a left edge at 10 gives X1 = 7.
    TQvGDITFTItem item = Bounded(TQvGDITFTKind::RoundBox, x1, y1, x2, y2, AWidth * 0.5f + 1);
    item.A = x1, item.B = y1, item.C = x2, item.D = y2;
    item.E = std::max(ARx, 0.0f), item.F = std::max(ARy, 0.0f);
    item.Fill = AFill, item.Stroke = AStroke, item.W = std::max(AWidth, 0.0f);
    return item;
}

TQvGDITFTItem TFTEllipse(float ACx, float ACy, float ARx, float ARy, uint32_t AFill,
                         uint32_t AStroke, float AWidth) {
    // A negative radius would turn the box inside out and make Bounded treat the ellipse as empty.
    ARx = std::fabs(ARx), ARy = std::fabs(ARy);
    TQvGDITFTItem item = Bounded(TQvGDITFTKind::Ellipse, ACx - ARx, ACy - ARy, ACx + ARx, ACy + ARy,
                                 AWidth * 0.5f + 1);
    item.A = ACx, item.B = ACy, item.C = ARx, item.D = ARy;
    item.Fill = AFill, item.Stroke = AStroke, item.W = std::max(AWidth, 0.0f);
    return item;
}

TQvGDITFTItem TFTLine(float AX1, float AY1, float AX2, float AY2, uint32_t AStroke, float AWidth) {
    TQvGDITFTItem item = Bounded(TQvGDITFTKind::Line, std::min(AX1, AX2), std::min(AY1, AY2),
                                 std::max(AX1, AX2), std::max(AY1, AY2), AWidth * 0.5f + 1);
    // The end points keep their pairing here although the bounds are sorted. Sorting x and y
    // separately would turn a line from (0, 10) to (10, 0) into the other diagonal.
    item.A = AX1, item.B = AY1, item.C = AX2, item.D = AY2;
    item.Stroke = AStroke, item.W = std::max(AWidth, 0.0f);
    return item;
}

TQvGDITFTItem TFTArc(float ACx, float ACy, float AR, float AStart, float ASweep, uint32_t AStroke,
                     float AWidth) {
    AR = std::fabs(AR);
    // The bounds are those of the full circle whatever the sweep, so a short arc may take part in
    // rows where it has nothing to draw.
    TQvGDITFTItem item =
        Bounded(TQvGDITFTKind::Arc, ACx - AR, ACy - AR, ACx + AR, ACy + AR, AWidth * 0.5f + 1);
    item.A = ACx, item.B = ACy, item.C = AR, item.E = AStart, item.F = ASweep;
    item.Stroke = AStroke, item.W = std::max(AWidth, 0.0f);
    return item;
}

TQvGDITFTItem TFTPolygon(const std::vector<float>& APoints, uint32_t AFill, bool AEvenOdd) {
    // Fewer than three points enclose nothing. The reversed box makes Bounded return an item
    // without visible pixels.
    if (APoints.size() < 6) return Bounded(TQvGDITFTKind::Polygon, 1, 1, 0, 0, 0);
    float x1 = APoints[0], y1 = APoints[1], x2 = x1, y2 = y1;
    for (size_t i = 0; i + 1 < APoints.size(); i += 2) {
        x1 = std::min(x1, APoints[i]), x2 = std::max(x2, APoints[i]);
        y1 = std::min(y1, APoints[i + 1]), y2 = std::max(y2, APoints[i + 1]);
    }
    // The item holds the bounds, the fill and the even-odd rule but not the points themselves.
    TQvGDITFTItem item = Bounded(TQvGDITFTKind::Polygon, x1, y1, x2, y2, 0);
    item.Fill = AFill, item.E = AEvenOdd ? 1 : 0;
    return item;
}

// Packs what does not fit in the item into AExtra: the gradient record, then the stops, then the
// points as x, y floats. AExtra must go to AddItem together with the returned item.
TQvGDITFTItem TFTGradientPolygon(const std::vector<float>& APoints, bool AEvenOdd,
                                 TQvGDITFTGradient AGradient,
                                 const std::vector<TQvGDITFTStop>& AStops,
                                 std::vector<uint8_t>& AExtra) {
    TQvGDITFTItem item = TFTPolygon(APoints, TFTColor(0, 255), AEvenOdd);
    item.Kind = TQvGDITFTKind::Gradient;
    // The counts are set here whatever the caller had in them, since they tell where the stops end
    // and how many points follow. AGradient is a copy, so the caller's own record stays as it was.
    AGradient.StopCount = int32_t(AStops.size());
    AGradient.PointCount = int32_t(APoints.size() / 2);
    size_t stops = AStops.size() * sizeof(TQvGDITFTStop);
    AExtra.resize(sizeof AGradient + stops + APoints.size() * sizeof(float));
    std::memcpy(AExtra.data(), &AGradient, sizeof AGradient);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (stops) std::memcpy(AExtra.data() + sizeof AGradient, AStops.data(), stops);
    if (!APoints.empty())
        std::memcpy(AExtra.data() + sizeof AGradient + stops, APoints.data(),
                    APoints.size() * sizeof(float));
    return item;
}

// Runs the same layout as TFTText from position 0 and ignores the glyphs; the final pen position
// is the width in 64ths of a pixel, so 192 means 3 pixels.
int32_t TFTTextWidth64(const TQvGDIFontSize2& AFont, const std::string& AText, double AScale) {
    return AFont.Layout(AText, 0, AScale, [](const TQvGDIFontGlyph2&, int32_t) {});
}

TQvGDITFTItem TFTText(float AX, int32_t AY, const TQvGDIFontSize2& AFont, const std::string& AText,
                      uint32_t AColor, float AScale) {
    // Columns: the pen's first pixel and every glyph's pixels (a glyph off the pixel grid
    // reaches one column further); rows: every glyph's rows, placed by its top above the
    // origin row TM.Size.
    auto pen = int32_t(std::lround(std::clamp(AX, -1e7f, 1e7f) * 64));
    // The pen counts 64ths of a pixel, and the shift rounds down to a whole one: x = 10.5 gives
    // 672 and column 10.
    int32_t left = pen >> 6, right = left, top = 0, bottom = AFont.TM.Height();
    int32_t end =
        AFont.Layout(AText, pen, AScale, [&](const TQvGDIFontGlyph2& AGlyph, int32_t AX64) {
            // Glyphs without pixels, such as a space, add nothing to the bounds but still move the
            // pen.
            if (!AGlyph.Width || !AGlyph.Height) return;
            left = std::min(left, AX64 >> 6);
            // A glyph 5 wide at 640 covers columns 10 to 14; at 672 it straddles the grid and
            // reaches column 15.
            right = std::max(right, (AX64 >> 6) + AGlyph.Width - ((AX64 & 63) ? 0 : 1));
            top = std::min(top, AFont.TM.Size - AGlyph.Y);
            bottom = std::max(bottom, AFont.TM.Size - AGlyph.Y + AGlyph.Height);
        });
    TQvGDITFTItem item;
    item.Kind = TQvGDITFTKind::Text;
    // One 64th is taken off because the end is exclusive: a pen stopping at exactly 640 has
    // touched column 9 but not 10.
    item.X1 = left, item.X2 = std::max(right, (end - 1) >> 6);
    item.Y1 = AY + top, item.Y2 = AY + bottom - 1;
    item.A = AX, item.B = float(AY), item.C = AScale;
    item.Fill = AColor;
    return item;
}

// The font pointer, then the text bytes: a run in another font compares unequal.
std::vector<uint8_t> TFTTextData(const TQvGDIFontSize2& AFont, const std::string& AText) {
    // Only the font's address is copied, so the font object has to stay where it is for as long as
    // stored items refer to it.
    const TQvGDIFontSize2* font = &AFont;
    std::vector<uint8_t> data(sizeof font + AText.size());
    std::memcpy(data.data(), &font, sizeof font);
    std::memcpy(data.data() + sizeof font, AText.data(), AText.size());
    return data;
}

TQvGDITFTManager::TQvGDITFTManager(int32_t AWidth, int32_t AHeight)
    : FWidth(std::max(AWidth, 0)), FHeight(std::max(AHeight, 0)), FLines(size_t(FHeight)) {
    FClip = {0, 0, FWidth - 1, FHeight - 1};
}

TQvGDITFTManager::~TQvGDITFTManager() {
    if (!FClipStack.empty())
        std::fprintf(stderr, "frame buffer: %zu clip rectangle(s) left open\n", FClipStack.size());
}

// Starts a new frame but keeps the stored bytes of the last one, because AddItem compares the new
// items with them. Sizes and reach move into the Prev fields, and MaxY2 = -1 stands for a row
// without items.
void TQvGDITFTManager::BeginPaint() {
    for (TLine& line : FLines) {
        line.PrevSize = line.Size;
        line.Size = 0;
        line.PrevMaxY2 = line.MaxY2;
        line.MaxY2 = -1;
        line.Changed = false;
    }
    if (!FClipStack.empty())
        std::fprintf(stderr, "frame buffer: %zu clip rectangle(s) left open\n", FClipStack.size());
    FClipStack.clear();
    FClip = {0, 0, FWidth - 1, FHeight - 1};
    // These pointers lead into row storage that the new frame is about to overwrite.
    FActive.clear();
    FFullRows = {};
    // The sequence number is part of the compared bytes. Restarting it lets an identical drawing
    // produce identical items, so that its rows count as unchanged.
    FSeq = 0;
    FNextRow = 0;
    FVanishedDone = false;
}

// Unlike BeginPaint this also drops the row storage, so the first item added to a row afterwards
// outgrows it and marks the row changed. The active list must go too, as it points into that
// storage.
void TQvGDITFTManager::Clear() {
    for (TLine& line : FLines)
        line = TLine{};
    FActive.clear();
    FFullRows = {};
    FNextRow = 0;
}

void TQvGDITFTManager::BeginClipRect(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
    FClipStack.push_back(FClip);
    // The new clip is the overlap with the current one, bounds inclusive, and its corners may come
    // in either order. Within columns 0 to 99, a clip from 50 to 150 becomes 50 to 99. Rectangles
    // that do not meet give a reversed clip, which lets no item through.
    FClip = {std::max(FClip.X1, std::min(AX1, AX2)), std::max(FClip.Y1, std::min(AY1, AY2)),
             std::min(FClip.X2, std::max(AX1, AX2)), std::min(FClip.Y2, std::max(AY1, AY2))};
}

void TQvGDITFTManager::EndClipRect() {
    if (FClipStack.empty()) throw ETFTError("Clip stack error: no clip rectangle to end");
    FClip = FClipStack.back();
    FClipStack.pop_back();
}

// Both ends are inclusive and are cut to the frame, so callers may pass rows beyond it; a last row
// before the first marks nothing.
void TQvGDITFTManager::MarkRows(int32_t AFirst, int32_t ALast) {
    ALast = std::min(ALast, FHeight - 1);
    for (int32_t r = std::max(AFirst, 0); r <= ALast; ++r)
        FLines[size_t(r)].Changed = true;
}

// Returns false when nothing of the item is left inside the clip; such an item takes no sequence
// number and no storage. Clipping narrows the pixel bounds only and leaves the geometry in A to F
// as it was.
bool TQvGDITFTManager::AddItem(TQvGDITFTItem AItem, const void* AExtra, size_t AExtraSize) {
    AItem.Y1 = std::max(AItem.Y1, FClip.Y1);
    AItem.Y2 = std::min(AItem.Y2, FClip.Y2);
    AItem.X1 = std::max(AItem.X1, FClip.X1);
    AItem.X2 = std::min(AItem.X2, FClip.X2);
    if (AItem.Y2 < AItem.Y1 || AItem.X2 < AItem.X1) return false;
    // The extra bytes are rounded up to a multiple of 4, so 5 take up 8. Size thus leads straight
    // to the next item in the row.
    AItem.Size = int32_t(sizeof(TQvGDITFTItem) + ((AExtraSize + 3) & ~size_t(3)));
    AItem.Seq = FSeq++;
    FFullRows = {}; // the row's storage may move

    // Y1 is a valid row here, because the clip starts as the whole frame and can only shrink.
    TLine& line = FLines[size_t(AItem.Y1)];
    uint32_t at = line.Size;
    line.Size += uint32_t(AItem.Size);
    // Zeroed first so that the filler after the extra bytes is the same in each frame and does not
    // show up as a difference.
    std::vector<uint8_t> bytes(size_t(AItem.Size), 0);
    std::memcpy(bytes.data(), &AItem, sizeof AItem);
    if (AExtraSize) std::memcpy(bytes.data() + sizeof AItem, AExtra, AExtraSize);
    // Three cases: the row outgrows its storage, which counts as a change; the item lies within
    // the last frame's bytes and is compared with them; or it lies beyond those bytes, where the
    // storage holds leftovers of an older frame and a comparison would mean nothing. Once a row
    // has changed, no further comparison is needed.
    if (line.Size > line.Items.size()) {
        line.Items.resize(line.Size);
        line.Changed = true;
    } else if (!line.Changed && line.Size <= line.PrevSize) {
        line.Changed = std::memcmp(line.Items.data() + at, bytes.data(), bytes.size()) != 0;
    } else {
        line.Changed = true;
    }
    // Has to follow the comparison, since it overwrites the old bytes being compared.
    std::memcpy(line.Items.data() + at, bytes.data(), bytes.size());
    line.MaxY2 = std::max(line.MaxY2, AItem.Y2);
    // A changed row repaints every row its items, old and new, reach.
    if (line.Changed) MarkRows(AItem.Y1 + 1, std::max(line.MaxY2, line.PrevMaxY2));
    return true;
}

// Rows that lost items since the last frame (fewer bytes than before) changed too, with every
// row the lost items reached.
void TQvGDITFTManager::MarkVanished() {
    // The comparison of sizes runs once per frame, on the first call of Changed or Expand. Run
    // before the last item is added, it would take rows still being filled for rows that lost
    // items.
    if (FVanishedDone) return;
    FVanishedDone = true;
    for (int32_t r = 0; r < FHeight; ++r) {
        TLine& line = FLines[size_t(r)];
        // Equal sizes need no look here: had any item of the same total length differed, AddItem
        // would already have marked the row.
        if (line.Size != line.PrevSize) {
            line.Changed = true;
            MarkRows(r + 1, std::max(line.MaxY2, line.PrevMaxY2));
        }
    }
}

void TQvGDITFTManager::Invalidate() {
    for (TLine& line : FLines)
        if (line.Size > 0) line.Changed = true;
}

bool TQvGDITFTManager::Changed(int32_t AFirst, int32_t ACount) {
    MarkVanished();
    // The end is exclusive and cut to the frame, so a range may stick out on either side.
    int32_t last = std::min(AFirst + ACount, FHeight);
    for (int32_t r = std::max(AFirst, 0); r < last; ++r)
        if (FLines[size_t(r)].Changed) return true;
    return false;
}

// Items are stored with their first row but drawn in the order they were added: the row's
// items (in order among themselves) merge into the active list by paint order.
void TQvGDITFTManager::Activate(int32_t ARow) {
    const TLine& line = FLines[size_t(ARow)];
    size_t active = FActive.size();
    for (uint32_t at = 0; at < line.Size;) {
        // Items vary in length, so the walk steps by each item's own Size. The pointers stay good
        // only while the row's storage does not move.
        auto* item = reinterpret_cast<const TQvGDITFTItem*>(line.Items.data() + at);
        FActive.push_back(item);
        at += uint32_t(item->Size);
    }
    // Both halves are already in paint order, so a merge is enough: active items 0 and 4 with new
    // ones 2 and 5 become 0, 2, 4, 5.
    std::inplace_merge(
        FActive.begin(), FActive.begin() + std::ptrdiff_t(active), FActive.end(),
        [](const TQvGDITFTItem* A, const TQvGDITFTItem* B) { return A->Seq < B->Seq; });
}

// The rows AFirst covers wholly and opaquely: an opaque rectangle over every column with
// B <= row and row + 1 <= D. Both bounds hold on one run of rows each (float(row) only grows),
// found by binary search.
void TQvGDITFTManager::FindFullRows(const TQvGDITFTItem* AFirst) {
    // The item is remembered even when it does not qualify, with an empty range of rows, so Expand
    // does not examine it again on each row.
    FFullRows = {AFirst, 0, -1};
    if (!AFirst || AFirst->Kind != TQvGDITFTKind::Rect || (AFirst->Fill >> 16) < 255 ||
        AFirst->X1 != 0 || AFirst->X2 != FWidth - 1 || !(AFirst->A <= 0) ||
        !(AFirst->C >= float(FWidth)))
        return;
    // With B = 2.5 and D = 10, First is 3 and Last is 9: row 2 is covered only in part and row 10
    // lies below the edge. The clipped rows need no test, since an item is active only between its
    // Y1 and Y2.
    FFullRows.First = FirstRow(FHeight, [&](int32_t r) { return AFirst->B <= float(r); });
    FFullRows.Last = FirstRow(FHeight, [&](int32_t r) { return !(AFirst->D >= float(r + 1)); }) - 1;
}

// Returns the frame row after row from the top, FWidth pixels each. Going upwards in order lets
// each row build on the active list of the one before.
std::vector<uint16_t> TQvGDITFTManager::Expand() {
    std::vector<uint16_t> frame(size_t(FWidth) * size_t(FHeight));
    for (int32_t r = 0; r < FHeight; ++r)
        Expand(frame.data() + size_t(r) * size_t(FWidth), r);
    return frame;
}

// Writes FWidth pixels to ABuffer, or none at all when the row is outside the frame. Rows asked
// for in ascending order reuse the active list; a jump or a repeated row rebuilds it from the top.
void TQvGDITFTManager::Expand(uint16_t* ABuffer, int32_t ARow) {
    if (ARow < 0 || ARow >= FHeight) return;
    MarkVanished();
    if (ARow != FNextRow) {
        // Out of order: rebuild the active list from the items begun on earlier rows.
        FActive.clear();
        for (int32_t r = 0; r < ARow; ++r)
            Activate(r);
        std::erase_if(FActive, [ARow](const TQvGDITFTItem* i) { return i->Y2 < ARow; });
    }
    if (FLines[size_t(ARow)].Size) Activate(ARow);
    // A row whose first item is an opaque rectangle over all of it (a drawing's background) is
    // that rectangle's colour: the row is filled with it in place of the background.
    const TQvGDITFTItem* first = FActive.empty() ? nullptr : FActive.front();
    if (first != FFullRows.Item) FindFullRows(first);
    bool covered = first && ARow >= FFullRows.First && ARow <= FFullRows.Last;
    Fill565(ABuffer, size_t(FWidth), covered ? uint16_t(first->Fill & 0xFFFF) : FBackground);
    bool ending = false;
    // A covering rectangle has already been painted by the fill, so drawing starts with the item
    // after it.
    for (size_t i = covered ? 1 : 0; i < FActive.size(); ++i) {
        DrawItem(*FActive[i], ABuffer, ARow);
        ending |= FActive[i]->Y2 <= ARow;
    }
    // Items ending on this row leave the list, which is scanned only when there is one. The
    // covering rectangle was not seen by the loop above, so its end is tested separately.
    if (ending || (covered && first->Y2 <= ARow))
        std::erase_if(FActive, [ARow](const TQvGDITFTItem* i) { return i->Y2 <= ARow; });
    FNextRow = ARow + 1;
}

// Counts the bytes this frame's items occupy, whereas GetSize counts the storage the rows hold,
// including what is left from larger frames.
size_t TQvGDITFTManager::ItemsMemUsage() const {
    size_t n = 0;
    for (const TLine& line : FLines)
        n += line.Size;
    return n;
}

size_t TQvGDITFTManager::GetSize() const {
    size_t n = 0;
    for (const TLine& line : FLines)
        n += line.Items.size();
    return n;
}

// Counts the items stored with this row, that is those whose clipped top lies on it; items
// reaching down from earlier rows are not included. Rows outside the frame give 0.
int32_t TQvGDITFTManager::RowItemCount(int32_t ARow) const {
    if (ARow < 0 || ARow >= FHeight) return 0;
    const TLine& line = FLines[size_t(ARow)];
    int32_t n = 0;
    for (uint32_t at = 0; at < line.Size; ++n)
        at += uint32_t(reinterpret_cast<const TQvGDITFTItem*>(line.Items.data() + at)->Size);
    return n;
}
