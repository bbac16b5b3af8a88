// Columns over the column records.
#include "spreadsheet/api/XLSColumns5.h"

#include "platform/rtl/Utf8.h"
#include "spreadsheet/model/XLSErrorManager.h"
#include "spreadsheet/model/XLSUtils5.h"
#include "spreadsheet/model/Xc12DataStyleSheet5.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace {
int32_t Round(double A) {
    return static_cast<int32_t>(std::nearbyint(A));
}
// An option value is a bit position, not a mask, so it is shifted before the test; Set does the
// same.
bool Has(const TXc12Column& C, TXc12ColumnOption O) {
    return C.Options & (1u << O);
}
void Set(TXc12Column& C, TXc12ColumnOption O, bool A) {
    C.Options =
        static_cast<TXc12ColumnOptions>(A ? (C.Options | (1u << O)) : (C.Options & ~(1u << O)));
}

// Maximum digit widths at 96 dpi of common default fonts; others are derived from the size.
struct TFontWidth {
    const char* Name;
    double Size;
    int32_t Width;
};
// StdFontWidth looks here by name and exact size, so Calibri 12 misses the table and gets the
// estimate.
constexpr TFontWidth kFontWidths[] = {{"Calibri", 11, 7}, {"Arial", 10, 7}};
} // namespace

// ---- Column object --------------------------------------------------------------------------

TXLSColumn::TXLSColumn(TXLSColumns* AOwner) : TXLSFormattedObj(AOwner->Styles()), FOwner(AOwner) {
    FXF = FStyles->XFs().DefaultXF();
}

// Re-points this object and reloads FXF. A column without a record, or whose record has no format,
// gets the default format, so FXF is not null for lack of a record.
void TXLSColumn::Changed(int32_t AIndex) {
    FColIndex = AIndex;
    const TXc12Column* c = Record();
    FXF = c && c->Style ? c->Style : FStyles->XFs().DefaultXF();
}

const TXc12Column* TXLSColumn::Record() const {
    return FOwner->FindRecord(FColIndex);
}

// Records hold the width in characters, the interface in 1/256 of one: a stored 9.140625 reads as
// 2340.
int32_t TXLSColumn::Width() const {
    const TXc12Column* c = Record();
    return c ? Round(c->Width * 256) : FOwner->FDefaultWidth;
}

void TXLSColumn::SetWidth(int32_t AValue) {
    const TXc12Column* c = Record();
    // A column without a record already has the default width, so no record is made for it.
    if (!c && AValue == FOwner->FDefaultWidth) return;
    auto recs = FOwner->Load();
    int32_t i = TXLSColumns::Find(recs, FColIndex);
    // A record of one column can be changed in place. A wider one is split by Own first, unless it
    // already has this width, so that its other columns keep theirs.
    bool alone = i >= 0 && recs[i].Min == recs[i].Max;
    if (i < 0 || (!alone && AValue / 256.0 != recs[i].Width)) i = FOwner->Own(recs, FColIndex);
    recs[i].Width = AValue / 256.0;
    Set(recs[i], xcoCustomWidth, AValue != FOwner->FDefaultWidth);
    if (!alone) FOwner->Compact(recs);
    FOwner->Store(recs);
    // The event comes after Store because it looks the column up in the stored records.
    FOwner->Changed(FColIndex);
}

double TXLSColumn::CharWidth() const {
    const TXc12Column* c = Record();
    return c ? c->Width : FOwner->FDefaultWidth / 256.0;
}

void TXLSColumn::SetCharWidth(double AValue) {
    double def = FOwner->FDefaultWidth / 256.0;
    const TXc12Column* c = Record();
    if (!c && AValue == def) return;
    auto recs = FOwner->Load();
    int32_t i = TXLSColumns::Find(recs, FColIndex);
    // Own makes a missing record or splits the column out of its run. Compact below joins it with
    // its neighbours again if they end up alike.
    if (i < 0 || AValue != recs[i].Width) i = FOwner->Own(recs, FColIndex);
    recs[i].Width = AValue;
    Set(recs[i], xcoCustomWidth, AValue != def);
    FOwner->Compact(recs);
    FOwner->Store(recs);
}

// Adds half a pixel, in whole 1/256 units, before cutting to whole pixels. With a digit width of
// 7, 128 / 7 is 18, so width 2340 gives 2358 / 256 * 7 = 64.47, read as 64.
int32_t TXLSColumn::PixelWidth() const {
    int32_t fw = FOwner->StdFontWidth();
    return static_cast<int32_t>(std::trunc((Width() + 128 / fw) / 256.0 * fw));
}

// The smallest width whose PixelWidth reads the value.
void TXLSColumn::SetPixelWidth(int32_t AValue) {
    // Inverts PixelWidth by rounding up and taking off the same half pixel. For 64 pixels and
    // digit width 7, (16384 + 6) / 7 is 2341, less 18 is 2323; 2322 would read as 63.
    int32_t fw = FOwner->StdFontWidth();
    // The upper bound keeps v * 256 within 32 bits.
    int32_t v = std::clamp(AValue, 0, 65535);
    int32_t w = (v * 256 + fw - 1) / fw - 128 / fw;
    // Zero pixels would give a negative width, hence the lower bound. The upper one is 255
    // characters, so larger pixel values all store that width.
    SetWidth(std::clamp(w, 0, 255 * 256));
}

// A second pixel measure, with 5 pixels added to the digits: width 2340 at digit width 7 gives
// 63.95 + 5, rounded to 69, where PixelWidth gives 64.
int32_t TXLSColumn::PixelWidth2() const {
    return Round((Width() / 256.0 * 100 - 0.5) / 100 * FOwner->StdFontWidth() + 5);
}

// Goes through whole pixels, so the result moves in pixel steps: 64 pixels at 96 dpi are 48
// points.
double TXLSColumn::WidthPt() const {
    int32_t x, y;
    FStyles->PixelsPerInchXY(x, y);
    return PixelWidth() / static_cast<double>(x) * 72;
}

void TXLSColumn::SetWidthPt(double AValue) {
    int32_t x, y;
    FStyles->PixelsPerInchXY(x, y);
    SetPixelWidth(Round(std::clamp(AValue, 0.0, 65535.0) / 72 * x));
}

// A column without a record has every option off.
bool TXLSColumn::Option(TXc12ColumnOption O) const {
    const TXc12Column* c = Record();
    return c && Has(*c, O);
}

void TXLSColumn::SetOptionFlag(TXc12ColumnOption O, bool AValue) {
    const TXc12Column* c = Record();
    // Nothing is written if the flag already has the value; for a column without a record that
    // means clearing it. This avoids rebuilding the record list and raising the event for no
    // change.
    if (c ? Has(*c, O) == AValue : !AValue) return;
    auto recs = FOwner->Load();
    int32_t i = FOwner->Own(recs, FColIndex);
    Set(recs[i], O, AValue);
    FOwner->Compact(recs);
    FOwner->Store(recs);
    FOwner->Changed(FColIndex);
}

int32_t TXLSColumn::OutlineLevel() const {
    const TXc12Column* c = Record();
    return c ? c->OutlineLevel : 0;
}

void TXLSColumn::SetOutlineLevel(int32_t AValue) {
    // A negative level is ignored, not clamped or raised.
    if (AValue < 0) return;
    const TXc12Column* c = Record();
    if (c && c->OutlineLevel == AValue) return;
    auto recs = FOwner->Load();
    int32_t i = FOwner->Own(recs, FColIndex);
    recs[i].OutlineLevel = AValue;
    FOwner->Compact(recs);
    FOwner->Store(recs);
    FOwner->Changed(FColIndex);
}

// Writes FXF into the column's record. A column without a record needs none while the format is
// number 0, which it shows anyway.
void TXLSColumn::StyleChanged() {
    const TXc12Column* c = Record();
    if (c ? c->Style == FXF : FXF->Index() == 0) return;
    auto recs = FOwner->Load();
    int32_t i = FOwner->Own(recs, FColIndex);
    // The record made or split out by Own holds a use of its old format. That use is given back
    // and one is taken for FXF, so the record still holds exactly one.
    FOwner->Free(recs[i].Style);
    recs[i].Style = FXF;
    FOwner->Use(FXF);
    FOwner->Store(recs);
    FOwner->Changed(FColIndex);
}

// ---- Columns: records -----------------------------------------------------------------------

TXLSColumns::TXLSColumns(TXc12Columns* AColumns, TXc12DataStyleSheet* AStyles)
    : FCols(AColumns), FStyles(AStyles) {
    // A stored default of 0 counts as not set and leaves the built-in 2340.
    if (FCols->DefColWidth != 0) FDefaultWidth = Round(FCols->DefColWidth * 256);
    // Made last, because the column's constructor reads the style sheet from this object.
    FTheColumn = std::make_unique<TXLSColumn>(this);
}

TXLSColumns::~TXLSColumns() = default;

// There is one column object for the whole list, so a reference from an earlier call moves too:
// after Items(1) and then Items(2), both references show column 2. The index is not checked here.
TXLSColumn& TXLSColumns::Items(int32_t AIndex) {
    FTheColumn->Changed(AIndex);
    return *FTheColumn;
}

// Only columns without a record follow the new default; existing records keep the width stored in
// them.
void TXLSColumns::SetDefaultWidth(int32_t AValue) {
    FDefaultWidth = AValue;
    FCols->DefColWidth = AValue / 256.0;
}

// Takes the style sheet's own value first, then the table, then an estimate.
int32_t TXLSColumns::StdFontWidth() const {
    if (FStyles->StdFontWidth() > 0) return FStyles->StdFontWidth();
    const TXc12Font& f = *FStyles->Fonts().DefaultFont();
    for (const TFontWidth& w : kFontWidths)
        if (f.Size == w.Size && rtl::SameText(f.Name, w.Name)) return w.Width;
    // Estimates a digit as half the font's pixel height: size 12 is 16 pixels, so 8. A font
    // without a size counts as 11. The result is at least 1 because the pixel conversions divide
    // by it.
    return std::max(1, Round((f.Size > 0 ? f.Size : 11) * 96 / 72 * 0.5));
}

int32_t TXLSColumns::DefaultPixelWidth() const {
    return Round((FDefaultWidth / 256.0 * 100 - 0.5) / 100 * StdFontWidth() + 5);
}

// The copies stand for the stored records and their format uses; no use is taken. An edit changes
// the copies, adjusts the uses for records made or dropped, and hands the list to Store.
TXLSColumns::TRecs TXLSColumns::Load() const {
    TRecs r;
    r.reserve(static_cast<std::size_t>(FCols->Count()));
    for (int32_t i = 0; i < FCols->Count(); ++i)
        if (const TXc12Column* c = FCols->GetItems(i)) r.push_back(*c);
    return r;
}

// Replaces all records with new objects, so a pointer from FindRecord must be fetched again
// afterwards. Uses are not counted here: the list must already hold one for each record in it.
void TXLSColumns::Store(TRecs& ARecs) {
    FCols->Clear();
    for (const TXc12Column& c : ARecs)
        FCols->Add(std::make_unique<TXc12Column>(c), c.Style);
}

// Needs sorted records that don't overlap. Takes the last record starting at or before the column,
// then checks its end: with 0-2 and 5-7, column 3 finds 0-2 but lies past 2, so the result is -1.
int32_t TXLSColumns::Find(const TRecs& ARecs, int32_t ACol) {
    auto it = std::upper_bound(ARecs.begin(), ARecs.end(), ACol,
                               [](int32_t c, const TXc12Column& r) { return c < r.Min; });
    if (it == ARecs.begin()) return -1;
    --it;
    return ACol <= it->Max ? static_cast<int32_t>(it - ARecs.begin()) : -1;
}

// Does the search of Find directly on the stored records, without copying them. An empty slot ends
// the search with nullptr.
const TXc12Column* TXLSColumns::FindRecord(int32_t ACol) const {
    int32_t lo = 0, hi = FCols->Count() - 1;
    while (lo <= hi) {
        int32_t m = (lo + hi) / 2;
        const TXc12Column* c = FCols->GetItems(m);
        if (!c) return nullptr;
        if (ACol < c->Min)
            hi = m - 1;
        else if (ACol > c->Max)
            lo = m + 1;
        else
            return c;
    }
    return nullptr;
}

// A record without a format counts as using the default one; Free does the same, so the two stay
// balanced.
void TXLSColumns::Use(TXc12XF* AXF) {
    FStyles->XFEditor().UseStyle(AXF ? AXF : FStyles->XFs().DefaultXF());
}

void TXLSColumns::Free(TXc12XF* AXF) {
    FStyles->XFEditor().FreeStyle(AXF ? AXF : FStyles->XFs().DefaultXF());
}

void TXLSColumns::CheckRange(int32_t ACol1, int32_t ACol2) {
    if (ACol1 < 0 || ACol1 > MaxCol || ACol2 < 0 || ACol2 > MaxCol || ACol2 < ACol1)
        throw EXLSError("Invalid columns");
}

void TXLSColumns::Sort(TRecs& ARecs) {
    std::stable_sort(ARecs.begin(), ARecs.end(),
                     [](const TXc12Column& a, const TXc12Column& b) { return a.Min < b.Min; });
}

// Joins touching records with equal properties, so 0-2 and 3-5 become 0-5 and a following alike 6
// joins them too. Indexes into the list are invalid afterwards.
void TXLSColumns::Compact(TRecs& ARecs) {
    Sort(ARecs);
    TRecs r;
    r.reserve(ARecs.size());
    for (TXc12Column& c : ARecs) {
        if (!r.empty() && r.back().Max + 1 == c.Min && r.back().EqualProps(c)) {
            r.back().Max = c.Max;
            // Two records became one, so the use held by the second is given back.
            Free(c.Style);
        } else {
            r.push_back(c);
        }
    }
    ARecs = std::move(r);
}

// Every change to a single column goes through here, so its neighbours in the same run are not
// touched. The index returned holds until the list is next sorted or compacted.
int32_t TXLSColumns::Own(TRecs& ARecs, int32_t ACol) {
    int32_t i = Find(ARecs, ACol);
    if (i >= 0) return Split(ARecs, i, ACol);
    TXc12Column c;
    c.Min = c.Max = ACol;
    c.Width = FDefaultWidth / 256.0;
    c.Style = FStyles->XFs().DefaultXF();
    Use(c.Style);
    ARecs.push_back(c);
    Sort(ARecs);
    return Find(ARecs, ACol);
}

// Puts ACol in a record of its own and leaves the rest in one or two. Splitting 2-6 at 4 gives
// 2-3, 4 and 5-6 with two more uses; at 2 it gives 2 and 3-6 with one more.
int32_t TXLSColumns::Split(TRecs& ARecs, int32_t AIndex, int32_t ACol) {
    TXc12Column old = ARecs[AIndex];
    if (old.Min == old.Max) return AIndex;
    TXc12Column one = old;
    one.Min = one.Max = ACol;
    Use(one.Style);
    // This reference points into the list, so it must not be used after the push_back calls below,
    // which may move the elements.
    TXc12Column& rest = ARecs[AIndex];
    if (ACol == old.Min) {
        rest.Min = ACol + 1;
    } else if (ACol == old.Max) {
        rest.Max = ACol - 1;
    } else {
        rest.Max = ACol - 1;
        TXc12Column after = old;
        after.Min = ACol + 1;
        Use(after.Style);
        ARecs.push_back(after);
    }
    ARecs.push_back(one);
    Sort(ARecs);
    return Find(ARecs, ACol);
}

// A record 2-8 cut at 4-5 leaves 2-3 and 6-8, with 4-5 as the piece. The piece takes its own use,
// the first remainder keeps the record's, and a second remainder takes another.
void TXLSColumns::Cut(TRecs& ARecs, int32_t A, int32_t B, TXLSColumnPieces* APieces) {
    TRecs keep;
    // Only one record can reach past both ends of the range, so the list grows by at most one.
    keep.reserve(ARecs.size() + 1);
    for (const TXc12Column& c : ARecs) {
        if (c.Max < A || c.Min > B) {
            keep.push_back(c);
            continue;
        }
        if (APieces) {
            TXc12Column p = c;
            p.Min = std::max(A, c.Min);
            p.Max = std::min(B, c.Max);
            Use(p.Style);
            APieces->push_back(p);
        }
        bool left = c.Min < A, right = B < c.Max;
        if (left) {
            TXc12Column l = c;
            l.Max = A - 1;
            keep.push_back(l);
        }
        if (right) {
            TXc12Column r = c;
            r.Min = B + 1;
            keep.push_back(r);
            if (left) Use(r.Style);
        }
        // Nothing of the record remains, so its use goes back. This comes after the piece took its
        // own, so the count does not drop in between.
        if (!left && !right) Free(c.Style);
    }
    ARecs = std::move(keep);
}

// Adds default records for the columns of [A, B] that no piece covers: for 0-9 with a piece 3-5
// these are 0-2 and 6-9. The pieces must lie inside the range.
void TXLSColumns::FillGaps(TXLSColumnPieces& AList, int32_t A, int32_t B) {
    Sort(AList);
    // Collected apart, because adding to AList while the loop walks it would invalidate its
    // iterators.
    TXLSColumnPieces gaps;
    int32_t next = A;
    auto gap = [&](int32_t g1, int32_t g2) {
        // Touching pieces, or one starting at A, leave an empty gap.
        if (g1 > g2) return;
        TXc12Column c;
        c.Min = g1;
        c.Max = g2;
        c.Width = FDefaultWidth / 256.0;
        c.Style = FStyles->XFs().DefaultXF();
        Use(c.Style);
        gaps.push_back(c);
    };
    for (const TXc12Column& p : AList) {
        gap(next, p.Min - 1);
        next = p.Max + 1;
    }
    gap(next, B);
    AList.insert(AList.end(), gaps.begin(), gaps.end());
    Sort(AList);
}

// Clamps instead of raising, because the target of a copy or move may run off the sheet.
void TXLSColumns::ClearRange(TRecs& ARecs, int32_t A, int32_t B) {
    A = std::max(A, 0);
    B = std::min(B, MaxCol);
    if (A <= B) Cut(ARecs, A, B, nullptr);
}

// Reports the whole run that now covers the column, or the column alone if it has no record.
void TXLSColumns::Changed(int32_t ACol) {
    if (!OnColWidthChange) return;
    if (const TXc12Column* c = FindRecord(ACol))
        OnColWidthChange(this, c->Min, c->Max);
    else
        OnColWidthChange(this, ACol, ACol);
}

// ---- Columns: range operations --------------------------------------------------------------

void TXLSColumns::Clear() {
    // The uses go back first, while the formats can still be read from the records.
    for (const TXc12Column& c : Load())
        Free(c.Style);
    FCols->Clear();
}

// The format pointers are carried over as they are and counted in this object's style sheet.
void TXLSColumns::Assign(const TXLSColumns& AColumns) {
    Clear();
    TRecs r = AColumns.Load();
    for (const TXc12Column& c : r)
        Use(c.Style);
    Store(r);
}

void TXLSColumns::SetColWidth(int32_t ACol1, int32_t ACol2, int32_t AValue) {
    CheckRange(ACol1, ACol2);
    TRecs recs = Load();
    // The records are sorted, so the last one ends furthest right. If it ends before the range,
    // one new record suffices and nothing needs cutting.
    if (recs.empty() || recs.back().Max < ACol1) {
        if (AValue == FDefaultWidth) return;
        TXc12Column c;
        c.Min = ACol1;
        c.Max = ACol2;
        c.Width = AValue / 256.0;
        c.Style = FStyles->XFs().DefaultXF();
        Set(c, xcoCustomWidth, true);
        Use(c.Style);
        recs.push_back(c);
        Store(recs);
        return;
    }
    TXLSColumnPieces pieces;
    Cut(recs, ACol1, ACol2, &pieces);
    // Columns without a record already show the default width, so they get records only for
    // another width.
    if (AValue != FDefaultWidth) FillGaps(pieces, ACol1, ACol2);
    for (TXc12Column& p : pieces)
        p.Width = AValue / 256.0;
    recs.insert(recs.end(), pieces.begin(), pieces.end());
    Compact(recs);
    Store(recs);
}

// When it returns true, the range has been taken out of the stored records and its settings live
// only in APieces. They must go back through EndSetStyle, and a caller who changes a piece's
// format must move its use as well. AStyle is applied only in the false case.
bool TXLSColumns::BeginSetStyle(int32_t ACol1, int32_t ACol2, TXc12XF* AStyle,
                                TXLSColumnPieces& APieces) {
    CheckRange(ACol1, ACol2);
    APieces.clear();
    TRecs recs = Load();
    if (recs.empty() || recs.back().Max < ACol1) {
        TXc12Column c;
        c.Min = ACol1;
        c.Max = ACol2;
        c.Width = FDefaultWidth / 256.0;
        c.Style = AStyle;
        Use(AStyle);
        recs.push_back(c);
        Store(recs);
        return false;
    }
    Cut(recs, ACol1, ACol2, &APieces);
    FillGaps(APieces, ACol1, ACol2);
    Store(recs);
    return true;
}

void TXLSColumns::EndSetStyle(TXLSColumnPieces& APieces) {
    InsertList(APieces);
}

void TXLSColumns::ClearColumns(int32_t ACol1, int32_t ACol2) {
    CheckRange(ACol1, ACol2);
    TRecs recs = Load();
    Cut(recs, ACol1, ACol2, nullptr);
    Store(recs);
}

void TXLSColumns::DeleteColumns(int32_t ACol1, int32_t ACol2) {
    CheckRange(ACol1, ACol2);
    TRecs recs = Load();
    Cut(recs, ACol1, ACol2, nullptr);
    int32_t n = ACol2 - ACol1 + 1;
    for (TXc12Column& c : recs)
        if (c.Min > ACol2) c.Min -= n, c.Max -= n;
    Sort(recs);
    Store(recs);
}

// Moves everything from ACol to the right; OffsetList drops what passes the last column. Inserting
// 2 at 3 moves column 3 to 5. A count below 1 gives an inverted range and raises.
void TXLSColumns::InsertColumns(int32_t ACol, int32_t AColCount) {
    int32_t c =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(ACol) + AColCount - 1, MaxCol));
    CheckRange(ACol, c);
    MoveColumns(ACol, MaxCol, c + 1);
}

void TXLSColumns::InsertColumnsKeepFmt(int32_t ACol, int32_t AColCount) {
    InsertColumns(ACol, AColCount);
    if (ACol < 1) return;
    // Looked up after the insertion, which rebuilt the records. The column left of ACol is not
    // moved by it.
    const TXc12Column* prev = FindRecord(ACol - 1);
    if (!prev ||
        ((!prev->Style || prev->Style->Index() == 0) && Round(prev->Width * 256) == FDefaultWidth))
        return;
    // The new columns take only width and format from the left neighbour, not its hidden state or
    // outline level.
    TXc12Column c;
    c.Min = ACol;
    c.Max =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(ACol) + AColCount - 1, MaxCol));
    c.Width = prev->Width;
    c.Style = prev->Style;
    Use(c.Style);
    TRecs recs = Load();
    recs.push_back(c);
    Compact(recs);
    Store(recs);
}

void TXLSColumns::CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
    CheckRange(ACol1, ACol2);
    // Copied before the target is cleared, because the two ranges may overlap.
    TXLSColumnPieces pieces = CopyHitList(ACol1, ACol2);
    TRecs recs = Load();
    ClearRange(recs, ADestCol, ADestCol + (ACol2 - ACol1));
    Store(recs);
    OffsetList(pieces, ADestCol - ACol1);
    InsertList(pieces);
}

void TXLSColumns::MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
    CheckRange(ACol1, ACol2);
    // The source is cut out first, so clearing an overlapping target cannot remove columns being
    // moved: for 2-5 moved to 4, clearing 4-7 meets only records that were not part of the source.
    TXLSColumnPieces pieces = CutHitList(ACol1, ACol2);
    TRecs recs = Load();
    ClearRange(recs, ADestCol, ADestCol + (ACol2 - ACol1));
    Store(recs);
    OffsetList(pieces, ADestCol - ACol1);
    InsertList(pieces);
}

TXLSColumnPieces TXLSColumns::CutHitList(int32_t ACol1, int32_t ACol2) {
    TXLSColumnPieces pieces;
    TRecs recs = Load();
    Cut(recs, ACol1, ACol2, &pieces);
    Store(recs);
    return pieces;
}

// Columns without a record yield no piece. Each piece has its own use, so the list must end in
// InsertList or ReleaseList.
TXLSColumnPieces TXLSColumns::CopyHitList(int32_t ACol1, int32_t ACol2) {
    TXLSColumnPieces pieces;
    for (const TXc12Column& c : Load()) {
        if (c.Max < ACol1 || c.Min > ACol2) continue;
        TXc12Column p = c;
        p.Min = std::max(ACol1, c.Min);
        p.Max = std::min(ACol2, c.Max);
        Use(p.Style);
        pieces.push_back(p);
    }
    return pieces;
}

// Trims pieces at the sheet's edges: 16380-16383 moved by 2 becomes 16382-16383. A piece wholly
// outside is dropped and its use given back.
void TXLSColumns::OffsetList(TXLSColumnPieces& AList, int32_t AOffset) {
    TXLSColumnPieces kept;
    for (TXc12Column& p : AList) {
        int64_t a = static_cast<int64_t>(p.Min) + AOffset,
                b = static_cast<int64_t>(p.Max) + AOffset;
        if (b < 0 || a > MaxCol) {
            Free(p.Style);
            continue;
        }
        p.Min = static_cast<int32_t>(std::max<int64_t>(a, 0));
        p.Max = static_cast<int32_t>(std::min<int64_t>(b, MaxCol));
        kept.push_back(p);
    }
    AList = std::move(kept);
}

// The pieces must not overlap stored records; nothing here checks it, so callers clear the target
// first. AList is emptied because its uses now belong to the records.
void TXLSColumns::InsertList(TXLSColumnPieces& AList) {
    TRecs recs = Load();
    recs.insert(recs.end(), AList.begin(), AList.end());
    AList.clear();
    Compact(recs);
    Store(recs);
}

void TXLSColumns::ReleaseList(TXLSColumnPieces& AList) {
    for (const TXc12Column& p : AList)
        Free(p.Style);
    AList.clear();
}

// ACol is the column just right of a group and carries its collapsed flag. The group is the run to
// its left with at least the level of its nearest column; without a level there, nothing happens.
void TXLSColumns::ToggleGrouped(int32_t ACol) {
    if (ACol < 0 || ACol > MaxCol) return;
    auto level = [&](int32_t c) { return c < 0 ? 0 : Items(c).OutlineLevel(); };
    auto collapsed = [&](int32_t c) { return c >= 0 && Items(c).CollapsedOutline(); };
    int32_t lvl = level(ACol - 1);
    if (lvl <= 0) return;
    bool wasCollapsed = collapsed(ACol);
    Items(ACol).SetCollapsedOutline(!wasCollapsed);
    // Returns the first column left of the group that K closes, stepping over collapsed groups
    // nested in it. The lambda receives itself as a parameter in order to recurse.
    auto skip = [&](auto& self, int32_t K) -> int32_t {
        int32_t l = level(K - 1);
        int32_t c = K - 1;
        while (c >= 0 && level(c) >= l) {
            if (collapsed(c))
                c = self(self, c);
            else
                --c;
        }
        return c;
    };
    int32_t c = ACol - 1;
    while (c >= 0 && level(c) >= lvl) {
        Items(c).SetHidden(!wasCollapsed);
        // A nested group that is collapsed keeps its state. With columns 1-5 at level 1 except 2-3
        // at level 2, and 4 collapsed, opening at 6 shows 5, 4 and 1 and leaves 2-3 as they are.
        c = collapsed(c) ? skip(skip, c) : c - 1;
    }
}

void TXLSColumns::ToggleGroupedAll(int32_t ALevel) {
    // Only columns inside a record can have a level: walk the records from the right.
    TRecs recs = Load();
    for (auto r = recs.rbegin(); r != recs.rend(); ++r) {
        if (r->OutlineLevel <= 0) continue;
        for (int32_t c = r->Max; c >= r->Min; --c) {
            int32_t lvl = Items(c).OutlineLevel();
            if (lvl <= 0) continue;
            // Levels from ALevel up are hidden and lower ones shown, so 1 hides every grouped
            // column.
            bool hidden = lvl >= ALevel;
            Items(c).SetHidden(hidden);
            // A lower level on the right means the group ends at c, so the next column carries the
            // collapsed flag.
            if (c < MaxCol && Items(c + 1).OutlineLevel() < lvl)
                Items(c + 1).SetCollapsedOutline(hidden);
        }
    }
}

} // namespace xls
