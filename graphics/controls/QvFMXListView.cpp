// Rows, columns, filters and sorting of the list view, and the control's layout, painting,
// keyboard and mouse handling.
#include "graphics/controls/QvFMXListView.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

namespace {

// The case folds of the code points U+0080 to U+07FF (two bytes in UTF-8), taken from Qt once,
// so that the letters of Swedish names fold without a round trip through QString.
struct TTwoByteFold {
    uint8_t Size; // bytes of the folded text; kNoFold when the table cannot hold it
    char Bytes[7];
};
constexpr uint8_t kNoFold = 0xFF;

const std::array<TTwoByteFold, 0x780>& TwoByteFolds() {
    static const std::array<TTwoByteFold, 0x780> table = [] {
        std::array<TTwoByteFold, 0x780> folds{};
        for (char32_t c = 0x80; c < 0x800; ++c) {
            const QByteArray folded = QString(QChar(c)).toCaseFolded().toUtf8();
            TTwoByteFold& f = folds[c - 0x80];
            if (folded.size() > qsizetype(sizeof f.Bytes)) {
                f.Size = kNoFold;
                continue;
            }
            f.Size = static_cast<uint8_t>(folded.size());
            std::copy(folded.begin(), folded.end(), f.Bytes);
        }
        return folds;
    }();
    return table;
}

} // namespace

// Folds AText into the first bytes of ABuf and gives their number; ABuf grows as needed and
// is not shrunk, so a buffer reused for many texts is seldom resized.
static std::size_t FoldInto(std::string_view AText, std::string& ABuf) {
    const std::size_t n = AText.size();
    // Written in place: ASCII and most two-byte letters fold to as many bytes as they take.
    if (ABuf.size() < n) ABuf.resize(n);
    char* out = ABuf.data();
    std::size_t o = 0;
    std::size_t i = 0;
    const std::array<TTwoByteFold, 0x780>* folds = nullptr;
    while (i < n) {
        const auto c = static_cast<unsigned char>(AText[i]);
        if (c < 0x80) {
            out[o++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            ++i;
            continue;
        }
        if (c < 0xC2 || c > 0xDF || i + 1 >= n) break;
        const auto c2 = static_cast<unsigned char>(AText[i + 1]);
        if ((c2 & 0xC0) != 0x80) break;
        if (!folds) folds = &TwoByteFolds();
        const TTwoByteFold& f = (*folds)[(((c & 0x1Fu) << 6) | (c2 & 0x3Fu)) - 0x80];
        if (f.Size == kNoFold) break;
        i += 2;
        if (o + f.Size + (n - i) > ABuf.size()) {
            ABuf.resize(o + f.Size + (n - i));
            out = ABuf.data();
        }
        std::copy_n(f.Bytes, f.Size, out + o);
        o += f.Size;
    }
    if (i < n) {
        const QByteArray rest =
            QString::fromUtf8(AText.data() + i, static_cast<qsizetype>(n - i))
                .toCaseFolded()
                .toUtf8();
        if (ABuf.size() < o + std::size_t(rest.size())) ABuf.resize(o + std::size_t(rest.size()));
        std::copy_n(rest.constData(), rest.size(), ABuf.data() + o);
        o += std::size_t(rest.size());
    }
    return o;
}

// Case folding for the substring filters: Unicode's simple case folding as QString does it (Å
// and å, Σ and σ match as well as A and a). ASCII folds by arithmetic and two-byte characters
// by table; from the first longer or malformed sequence on the rest goes through QString.
void QvFMXFoldCase(std::string_view AText, std::string& AOut) {
    AOut.resize(FoldInto(AText, AOut));
}

namespace {

// One folded filter text, matched against cell texts with a reused buffer.
class TFoldedText {
public:
    explicit TFoldedText(std::string_view AText) { QvFMXFoldCase(AText, FText); }
    bool Empty() const { return FText.empty(); }
    bool FoundIn(std::string_view ACell) {
        const std::size_t n = FoldInto(ACell, FBuf);
        return std::string_view(FBuf.data(), n).find(FText) != std::string_view::npos;
    }

private:
    std::string FText;
    std::string FBuf;
};

// A row's text in AColumn, without a copy where the row holds it (else kept in ABuf).
std::string_view CellText(const TQvFMXRowItem& ARow, int AColumn, std::string& ABuf) {
    std::string_view text;
    if (ARow.TextView(AColumn, text)) return text;
    ABuf = ARow.GetText(AColumn);
    return ABuf;
}

// The texts of one column of several rows, as views; texts that only GetText gives are kept.
class TColumnTexts {
public:
    explicit TColumnTexts(std::size_t ACount) { FViews.reserve(ACount); }
    void Add(const TQvFMXRowItem& ARow, int AColumn) {
        std::string_view text;
        if (!ARow.TextView(AColumn, text)) text = FKept.emplace_back(ARow.GetText(AColumn));
        FViews.push_back(text);
    }
    const std::vector<std::string_view>& Views() const { return FViews; }

private:
    std::vector<std::string_view> FViews;
    std::deque<std::string> FKept; // a deque: the views into its texts stay valid
};

// Orders texts as a Swedish reader expects (å, ä, ö after z), letter case ignored.
QCollator SwedishCollator() {
    QCollator collator{QLocale(QLocale::Swedish, QLocale::Sweden)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The stable order of ATexts in Swedish collation without regard to case: element k is the
// index of the text that goes to place k. Every distinct text gets one collation key, made
// once; the distinct texts are ordered by key (equal keys share a rank), then the texts are
// placed by rank with a counting sort, which keeps texts of equal rank in their order.
// Registers repeat texts a lot (cities, goods types), so few keys are made.
std::vector<uint32_t> CollatedOrder(const std::vector<std::string_view>& ATexts, bool AAscending) {
    const std::size_t n = ATexts.size();
    std::unordered_map<std::string_view, uint32_t> ids;
    ids.reserve(n);
    std::vector<uint32_t> textId(n);
    std::vector<uint32_t> firstOf; // the first index of each distinct text
    for (std::size_t i = 0; i < n; ++i) {
        const auto [it, fresh] = ids.try_emplace(ATexts[i], static_cast<uint32_t>(firstOf.size()));
        if (fresh) firstOf.push_back(static_cast<uint32_t>(i));
        textId[i] = it->second;
    }

    const QCollator collator = SwedishCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(firstOf.size());
    for (uint32_t i : firstOf)
        keys.push_back(collator.sortKey(
            QString::fromUtf8(ATexts[i].data(), static_cast<qsizetype>(ATexts[i].size()))));
    std::vector<uint32_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<uint32_t> rank(keys.size());
    uint32_t ranks = 0;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && keys[byKey[k]].compare(keys[byKey[k - 1]]) != 0) ++ranks;
        rank[byKey[k]] = ranks;
    }
    if (!AAscending)
        for (uint32_t& r : rank)
            r = ranks - r;

    std::vector<uint32_t> start(std::size_t(ranks) + 2, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++start[rank[textId[i]] + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[start[rank[textId[i]]]++] = static_cast<uint32_t>(i);
    return order;
}

// Cells show one line: carriage returns and line feeds become spaces.
QString OneLine(std::string_view AText) {
    QString s = QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n') c = u' ';
    return s;
}

Qt::Alignment HorzAlign(TQvFMXTextAlign AAlign) {
    switch (AAlign) {
    case TQvFMXTextAlign::Center:
        return Qt::AlignHCenter;
    case TQvFMXTextAlign::Trailing:
        return Qt::AlignRight;
    case TQvFMXTextAlign::Leading:
        break;
    }
    return Qt::AlignLeft;
}

constexpr float kSeparatorGrip = 4.0f; // how near a header separator a press starts resizing

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows

TQvFMXRowItemString* TQvFMXRowItem::AsString() {
    return dynamic_cast<TQvFMXRowItemString*>(this);
}

void TQvFMXRowItem::SetHeight(float AHeight) {
    FHeight = AHeight;
    if (FOwner) FOwner->Repaint();
}

void TQvFMXRowItem::SetVisible(bool AValue) {
    if (FOwner) FOwner->FRows->Settle(); // a row shown must stand in its sorted place
    SetFlagRaw(qfriVisible, AValue);
    if (FOwner) FOwner->Repaint();
}

void TQvFMXRowItem::SetFocused(bool AValue) {
    if (!FOwner) return SetFlagRaw(qfriFocused, AValue);
    if (AValue)
        FOwner->SetFocused(this);
    else if (FOwner->Focused() == this)
        FOwner->SetFocused(nullptr);
}

void TQvFMXRowItem::SetSelected(bool AValue) {
    if (!FOwner) return SetFlagRaw(qfriSelected, AValue);
    FOwner->SetRowSelected(this, AValue);
}

void TQvFMXRowItem::SetBold(bool AValue) {
    FBold = AValue;
    if (FOwner) FOwner->Repaint();
}

std::string TQvFMXRowItemVirtual::GetText(int AColumn) const {
    std::string text;
    TQvFMXCustomListView* list = Owner();
    if (list && list->OnGetText) list->OnGetText(list, FData, AColumn, text);
    return text;
}

TQvFMXRowItemString::~TQvFMXRowItemString() = default;

std::string TQvFMXRowItemString::GetText(int AColumn) const {
    std::string_view text;
    TextView(AColumn, text);
    return std::string(text);
}

// Packed texts: each is its length in 7-bit groups (low group first, the high bit set on all
// but the last) followed by its bytes.
static std::size_t ReadPackedSize(const char*& AAt) {
    std::size_t size = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*AAt++);
        size |= std::size_t(b & 0x7Fu) << shift;
        if (!(b & 0x80u)) return size;
    }
}

bool TQvFMXRowItemString::TextView(int AColumn, std::string_view& AText) const {
    AText = {};
    if (AColumn == 0) {
        AText = FText;
        return true;
    }
    if (AColumn < 1) return true;
    if (FSubItems) {
        if (AColumn <= FSubItems->Count()) AText = (*FSubItems)[AColumn - 1];
        return true;
    }
    const char* p = FPacked;
    const char* const end = p + FPackedSize;
    for (int k = 1; p < end; ++k) {
        const std::size_t size = ReadPackedSize(p);
        if (k == AColumn) {
            AText = std::string_view(p, size);
            break;
        }
        p += size;
    }
    return true;
}

template <class TTexts>
std::unique_ptr<TQvFMXRowItemString> TQvFMXRowItemString::Make(TQvFMXCustomListView* AOwner,
                                                               const TTexts& ATexts) {
    auto sizeBytes = [](std::size_t ASize) {
        std::size_t n = 1;
        for (; ASize >= 0x80; ASize >>= 7)
            ++n;
        return n;
    };
    std::size_t bytes = 0;
    for (auto it = ATexts.begin(); it != ATexts.end(); ++it)
        if (it != ATexts.begin()) bytes += sizeBytes(it->size()) + it->size();
    std::unique_ptr<TQvFMXRowItemString> row(new (TPackedBytes{bytes})
                                                 TQvFMXRowItemString(AOwner));
    char* const packed = reinterpret_cast<char*>(row.get() + 1);
    char* out = packed;
    for (auto it = ATexts.begin(); it != ATexts.end(); ++it) {
        if (it == ATexts.begin()) continue;
        std::size_t size = it->size();
        for (; size >= 0x80; size >>= 7)
            *out++ = static_cast<char>(0x80u | (size & 0x7Fu));
        *out++ = static_cast<char>(size);
        if (!it->empty()) out = std::copy_n(it->data(), it->size(), out);
    }
    row->FPacked = packed;
    row->FPackedSize = bytes;
    return row;
}

rtl::TStringList& TQvFMXRowItemString::Unpacked() const {
    if (!FSubItems) {
        auto list = std::make_unique<rtl::TStringList>();
        const char* p = FPacked;
        const char* const end = p + FPackedSize;
        while (p < end) {
            const std::size_t size = ReadPackedSize(p);
            list->Add(std::string(p, size));
            p += size;
        }
        FSubItems = std::move(list);
        FPacked = nullptr; // the bytes stay behind the row, unused
        FPackedSize = 0;
    }
    return *FSubItems;
}

int TQvFMXRows::IndexIn(const TQvFMXRowItem* ARow) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == ARow) return i;
    return -1;
}

void TQvFMXRows::Calc() {
    FFirstVisible = FLastVisible = -1;
    FVisibleCount = 0;
    float top = 0.0f;
    for (int i = 0; i < Count(); ++i) {
        TQvFMXRowItem& row = *FItems[i];
        if (!row.Visible()) continue;
        if (FFirstVisible < 0) FFirstVisible = i;
        FLastVisible = i;
        row.FTop = top;
        top += row.FHeight;
        ++FVisibleCount;
    }
}

// Binary search on the tops of the visible rows; an invisible middle row is replaced by the
// nearest visible one within [ALo, AHi], looking alternately below and above it.
int TQvFMXRows::FindIn(float AY, int ALo, int AHi) const {
    while (ALo <= AHi) {
        const int m = ALo + (AHi - ALo) / 2;
        int i = FItems[m]->Visible() ? m : -1;
        for (int d = 1; i < 0 && (m - d >= ALo || m + d <= AHi); ++d) {
            if (m - d >= ALo && FItems[m - d]->Visible())
                i = m - d;
            else if (m + d <= AHi && FItems[m + d]->Visible())
                i = m + d;
        }
        if (i < 0) return -1;
        const TQvFMXRowItem& row = *FItems[i];
        if (AY >= row.Top() && AY < row.Bottom()) return i;
        if (AY >= row.Bottom())
            ALo = i + 1;
        else
            AHi = i - 1;
    }
    return -1;
}

void TQvFMXRows::Append(std::unique_ptr<TQvFMXRowItem> ARow) {
    Settle();
    const TQvFMXRowItem* last = LastVisible();
    ARow->FTop = last ? last->Bottom() : 0.0f;
    const bool visible = ARow->Visible();
    FItems.push_back(std::move(ARow));
    if (!visible) return;
    FLastVisible = Count() - 1;
    if (FFirstVisible < 0) FFirstVisible = FLastVisible;
    ++FVisibleCount;
}

void TQvFMXRows::Clear() {
    FItems.clear();
    FUnsorted.clear();
    FPending.clear();
    FFirstVisible = FLastVisible = -1;
    FVisibleCount = 0;
}

void TQvFMXRows::Sort(int AColumn, bool AAscending) {
    std::vector<uint32_t> visible; // indexes of the visible rows
    visible.reserve(FItems.size());
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Visible()) visible.push_back(static_cast<uint32_t>(i));
    if (visible.size() == FItems.size()) return SortAll(AColumn, AAscending);

    if (FPending.empty()) {
        FUnsorted.resize(FItems.size());
        for (std::size_t i = 0; i < FItems.size(); ++i)
            FUnsorted[i] = FItems[i].get();
    }
    FPending.push_back({AColumn, AAscending});
    TColumnTexts texts(visible.size());
    for (uint32_t i : visible)
        texts.Add(*FItems[i], AColumn);
    const std::vector<uint32_t> order = CollatedOrder(texts.Views(), AAscending);
    std::vector<std::unique_ptr<TQvFMXRowItem>> moved(visible.size());
    for (std::size_t k = 0; k < visible.size(); ++k)
        moved[k] = std::move(FItems[visible[order[k]]]);
    for (std::size_t k = 0; k < visible.size(); ++k)
        FItems[visible[k]] = std::move(moved[k]);
}

void TQvFMXRows::SortAll(int AColumn, bool AAscending) {
    TColumnTexts texts(FItems.size());
    for (const auto& row : FItems)
        texts.Add(*row, AColumn);
    const std::vector<uint32_t> order = CollatedOrder(texts.Views(), AAscending);
    std::vector<std::unique_ptr<TQvFMXRowItem>> sorted(FItems.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        sorted[k] = std::move(FItems[order[k]]);
    FItems = std::move(sorted);
}

// The rows go back to their order before the pending sorts (the same rows: every change of
// the rows settles first), then each sort is done on all of them.
void TQvFMXRows::Settle() {
    if (FPending.empty()) return;
    for (auto& row : FItems)
        row.release(); // owned again just below, in FUnsorted's order
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FItems[i].reset(FUnsorted[i]);
    const std::vector<TPendingSort> pending = std::move(FPending);
    FPending.clear();
    FUnsorted.clear();
    for (const TPendingSort& sort : pending)
        SortAll(sort.Column, sort.Ascending);
    Calc();
}

// ---------------------------------------------------------------------------------------------
// Columns

void TQvFMXListViewColumn::Relayout() {
    TQvFMXCustomListView* list = FOwner->Owner();
    list->RecalcLayout();
    list->Repaint();
}

void TQvFMXListViewColumn::Repaint() {
    FOwner->Owner()->Repaint();
}

void TQvFMXListViewColumn::SetCaption(std::string ACaption) {
    FCaption = std::move(ACaption);
    Repaint();
}

void TQvFMXListViewColumn::SetWidth(float AWidth) {
    FWidth = FOrigWidth = AWidth;
    Relayout();
}

void TQvFMXListViewColumn::SetMinWidth(float AValue) {
    FMinWidth = AValue;
    KeepWidthInRange();
}

void TQvFMXListViewColumn::SetMaxWidth(float AValue) {
    FMaxWidth = AValue;
    KeepWidthInRange();
}

// Brings the width inside the minimum and maximum, the minimum checked first.
void TQvFMXListViewColumn::KeepWidthInRange() {
    if (FWidth < FMinWidth)
        FWidth = FMinWidth;
    else if (FWidth > FMaxWidth)
        FWidth = FMaxWidth;
}

void TQvFMXListViewColumn::SetMargLeft(float AValue) {
    FMargLeft = AValue;
    Repaint();
}

void TQvFMXListViewColumn::SetMargRight(float AValue) {
    FMargRight = AValue;
    Repaint();
}

void TQvFMXListViewColumn::SetVisible(bool AValue) {
    FVisible = AValue;
    Relayout();
}

void TQvFMXListViewColumn::SetAlignment(TQvFMXTextAlign AValue) {
    FAlignment = AValue;
    Repaint();
}

void TQvFMXListViewColumn::SetAutoSize(bool AValue) {
    FAutoSize = AValue;
    Relayout();
}

void TQvFMXListViewColumn::SetSortState(TQvFMXListViewColumnSort AValue) {
    FSortState = AValue;
    Repaint();
}

TQvFMXListViewColumn* TQvFMXListViewColumns::Add() {
    auto column = std::make_unique<TQvFMXListViewColumn>(this);
    column->FCaption = "Column " + std::to_string(Count() + 1);
    FItems.push_back(std::move(column));
    FOwner->RecalcLayout(); // the first column brings the header in
    FOwner->Repaint();
    return FItems.back().get();
}

TQvFMXListViewColumn* TQvFMXListViewColumns::Add(std::string ACaption, float AWidth) {
    TQvFMXListViewColumn* column = Add();
    column->SetCaption(std::move(ACaption));
    column->SetWidth(AWidth);
    return column;
}

TQvFMXListViewColumn* TQvFMXListViewColumns::GetColumn(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(AIndex) + ")");
    return FItems[AIndex].get();
}

void TQvFMXListViewColumns::SetSorted(int AColumn, bool AAscending) {
    for (auto& column : FItems)
        column->FSortState = TQvFMXListViewColumnSort::Unsorted;
    if (AColumn >= 0 && AColumn < Count())
        FItems[AColumn]->FSortState =
            AAscending ? TQvFMXListViewColumnSort::Ascending : TQvFMXListViewColumnSort::Descending;
    FOwner->Repaint();
}

// ---------------------------------------------------------------------------------------------
// The list: construction, rows, focus and selection

TQvFMXCustomListView::TQvFMXCustomListView(QWidget* AParent)
    : QAbstractScrollArea(AParent), FColumns(std::make_unique<TQvFMXListViewColumns>(this)),
      FRows(std::make_unique<TQvFMXRows>()) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // no horizontal scrolling
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    FFontHdr = FFontCell = font();
    setFocusPolicy(Qt::StrongFocus);
    resize(200, 100);
}

TQvFMXCustomListView::~TQvFMXCustomListView() = default;

TQvFMXRowItemString* TQvFMXCustomListView::Add(std::string_view AText) {
    auto row = std::make_unique<TQvFMXRowItemString>(this);
    row->SetText(std::string(AText));
    return static_cast<TQvFMXRowItemString*>(PlaceAndAppend(std::move(row)));
}

TQvFMXRowItemString* TQvFMXCustomListView::Add(std::vector<std::string> ATexts, bool ABold) {
    auto row = TQvFMXRowItemString::Make(this, ATexts);
    row->FBold = ABold;
    if (!ATexts.empty()) row->FText = std::move(ATexts[0]);
    return static_cast<TQvFMXRowItemString*>(PlaceAndAppend(std::move(row)));
}

TQvFMXRowItemString* TQvFMXCustomListView::Add(std::initializer_list<std::string_view> ATexts,
                                               bool ABold) {
    auto row = TQvFMXRowItemString::Make(this, ATexts);
    row->FBold = ABold;
    if (ATexts.size() > 0) row->FText = *ATexts.begin();
    return static_cast<TQvFMXRowItemString*>(PlaceAndAppend(std::move(row)));
}

TQvFMXRowItemVirtual* TQvFMXCustomListView::Add(void* AData) {
    return static_cast<TQvFMXRowItemVirtual*>(
        PlaceAndAppend(std::make_unique<TQvFMXRowItemVirtual>(this, AData)));
}

TQvFMXRowItem* TQvFMXCustomListView::AddItem(std::unique_ptr<TQvFMXRowItem> ARow) {
    ARow->FOwner = this;
    return PlaceAndAppend(std::move(ARow));
}

// Outside an update the scroll range follows at once, so a list filled row by row scrolls.
TQvFMXRowItem* TQvFMXCustomListView::PlaceAndAppend(std::unique_ptr<TQvFMXRowItem> ARow) {
    TQvFMXRowItem* row = ARow.get();
    row->FHeight = FRowHeight;
    FRows->Append(std::move(ARow));
    if (!IsUpdating()) RecalcLayout();
    Repaint();
    return row;
}

void TQvFMXCustomListView::Clear() {
    BeginUpdate();
    FRows->Clear();
    FSelected.clear();
    MoveFocus(nullptr);
    EndUpdate();
}

void TQvFMXCustomListView::DeleteSelected() {
    FRows->Settle();
    if (FFocused) FFocused->SetFlagRaw(qfriFocused, false);
    MoveFocus(nullptr);
    auto& items = FRows->FItems;
    items.erase(
        std::remove_if(items.begin(), items.end(), [](const auto& row) { return row->Selected(); }),
        items.end());
    FSelected.clear();
    FRows->Calc();
    RecalcLayout();
    Repaint();
}

void TQvFMXCustomListView::ClearSelected() {
    for (TQvFMXRowItem* row : FSelected)
        row->SetFlagRaw(qfriSelected, false);
    FSelected.clear();
    Repaint();
}

void TQvFMXCustomListView::SetRowSelected(TQvFMXRowItem* ARow, bool AValue) {
    if (ARow->Selected() == AValue) return;
    ARow->SetFlagRaw(qfriSelected, AValue);
    if (AValue)
        FSelected.push_back(ARow);
    else
        FSelected.erase(std::find(FSelected.begin(), FSelected.end(), ARow));
    Repaint();
}

void TQvFMXCustomListView::SetFocused(TQvFMXRowItem* ARow) {
    // In a single-select list the selection is the focused row: what is highlighted is what
    // the row actions act on.
    if (!FMultiSelect && !(ARow && ARow->Selected() && FSelected.size() == 1)) {
        ClearSelected();
        if (ARow) SetRowSelected(ARow, true);
    }
    if (ARow == FFocused) return;
    if (FFocused) FFocused->SetFlagRaw(qfriFocused, false);
    if (ARow) ARow->SetFlagRaw(qfriFocused, true); // before OnChanged, so handlers see it
    MoveFocus(ARow);
    Repaint();
}

void TQvFMXCustomListView::MoveFocus(TQvFMXRowItem* ARow) {
    if (ARow == FFocused) return;
    FFocused = ARow;
    if (OnChanged) OnChanged(this);
}

void TQvFMXCustomListView::SetRowHeight(float AValue) {
    if (AValue >= 0.0f) FRowHeight = AValue;
}

void TQvFMXCustomListView::SetShowColumns(bool AValue) {
    FShowColumns = AValue;
    RecalcLayout();
    Repaint();
}

void TQvFMXCustomListView::SetShowBorder(bool AValue) {
    FShowBorder = AValue;
    // A frame 2 wide insets the rows and the scroll bar; the ring itself is painted by
    // PaintBorder, not by the frame.
    setFrameStyle(AValue ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(2);
    RecalcLayout();
    update();
    Repaint();
}

void TQvFMXCustomListView::SetHorizGridLines(bool AValue) {
    FHorizGridLines = AValue;
    Repaint();
}

void TQvFMXCustomListView::SetVertGridLines(bool AValue) {
    FVertGridLines = AValue;
    Repaint();
}

void TQvFMXCustomListView::BeginUpdate() {
    ++FUpdateCount;
}

void TQvFMXCustomListView::EndUpdate() {
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    FRows->Calc();
    RecalcLayout();
    Repaint();
}

void TQvFMXCustomListView::Repaint() {
    if (!IsUpdating()) viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Filters and sorting

int TQvFMXCustomListView::Filter(std::string_view AText, int AColumn) {
    FRows->Settle();
    int result = 0;
    TFoldedText text(AText);
    std::string buf;
    for (auto& row : FRows->FItems) {
        const bool visible = text.Empty() || text.FoundIn(CellText(*row, AColumn, buf));
        row->SetFlagRaw(qfriVisible, visible);
        result += visible && !text.Empty();
    }
    AfterFilter();
    return result;
}

int TQvFMXCustomListView::Filter(std::string_view AText, const std::vector<int>& AColumns) {
    FRows->Settle();
    TFoldedText text(AText);
    std::string buf;
    for (auto& row : FRows->FItems) {
        bool visible = text.Empty();
        for (std::size_t c = 0; !visible && c < AColumns.size(); ++c)
            visible = text.FoundIn(CellText(*row, AColumns[c], buf));
        row->SetFlagRaw(qfriVisible, visible);
    }
    AfterFilter();
    return FRows->VisibleCount();
}

int TQvFMXCustomListView::Filter(const std::vector<std::string>& ATexts,
                                 const std::vector<int>& AColumns) {
    FRows->Settle();
    const std::size_t n = std::min(ATexts.size(), AColumns.size());
    std::vector<TFoldedText> texts;
    for (std::size_t p = 0; p < n; ++p)
        texts.emplace_back(ATexts[p]);
    std::string buf;
    for (auto& row : FRows->FItems) {
        bool visible = true;
        for (std::size_t p = 0; visible && p < n; ++p)
            visible = texts[p].Empty() || texts[p].FoundIn(CellText(*row, AColumns[p], buf));
        row->SetFlagRaw(qfriVisible, visible);
    }
    AfterFilter();
    return FRows->VisibleCount();
}

void TQvFMXCustomListView::AfterFilter() {
    FRows->Calc();
    RecalcLayout();
    Repaint();
}

void TQvFMXCustomListView::SortRows(int AColumn, bool AAscending) {
    FRows->Sort(AColumn, AAscending);
    FColumns->SetSorted(AColumn, AAscending);
    if (IsUpdating()) return;
    FRows->Calc();
    RecalcLayout();
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Layout

float TQvFMXCustomListView::HeaderHeight() const {
    return FShowColumns && FColumns->Count() > 0 ? FColumns->Height() : 0.0f;
}

QRectF TQvFMXCustomListView::RowsRect() const {
    return FRowsRect;
}

int TQvFMXCustomListView::ScrollValue() const {
    return verticalScrollBar()->value();
}

void TQvFMXCustomListView::SetScrollValue(float AValue) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(AValue)));
}

// The viewport is the area inside the border and left of the scroll bar; rows are drawn in it
// at Top + header height - scroll value. The scroll bar shows when the visible rows do not fit.
void TQvFMXCustomListView::RecalcLayout() {
    const float b = FShowBorder ? 2.0f : 0.0f;
    const float ch = HeaderHeight();
    const float rowsHeight = static_cast<float>(viewport()->height()) - ch;
    const TQvFMXRowItem* last = FRows->LastVisible();
    const bool bar = last && last->Bottom() > rowsHeight;
    QScrollBar* vbar = verticalScrollBar();
    vbar->setRange(0, bar ? static_cast<int>(std::ceil(last->Bottom() - rowsHeight)) : 0);
    vbar->setPageStep(std::max(1, static_cast<int>(rowsHeight)));
    const Qt::ScrollBarPolicy policy = bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);

    const float width = static_cast<float>(viewport()->width());
    FRowsRect = QRectF(QPointF(b, b + ch), QPointF(b + width, b + rowsHeight));
    AutoSizeColumns(width);
}

// Auto-sized columns share what the fixed columns leave, in proportion to their base widths.
void TQvFMXCustomListView::AutoSizeColumns(float AWidth) {
    float fixed = 0.0f, autoSum = 0.0f;
    int autoCount = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
        const TQvFMXListViewColumn& column = *FColumns->GetColumn(i);
        if (!column.FVisible) continue;
        if (column.FAutoSize) {
            autoSum += column.FOrigWidth;
            ++autoCount;
        } else {
            fixed += column.FOrigWidth;
        }
    }
    const float rest = AWidth - fixed;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TQvFMXListViewColumn& column = *FColumns->GetColumn(i);
        if (!column.FVisible || !column.FAutoSize) continue;
        if (rest <= 0.0f)
            column.FWidth = 0.0f;
        else
            column.FWidth = autoSum > 0.0f ? rest * column.FOrigWidth / autoSum : rest / autoCount;
    }
}

void TQvFMXCustomListView::resizeEvent(QResizeEvent* AEvent) {
    QAbstractScrollArea::resizeEvent(AEvent);
    RecalcLayout();
}

void TQvFMXCustomListView::scrollContentsBy(int, int) {
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Painting

bool TQvFMXCustomListView::event(QEvent* AEvent) {
    if (AEvent->type() != QEvent::Paint) return QAbstractScrollArea::event(AEvent);
    PaintBorder();
    return true;
}

// The control's own surface shows only around the viewport: the border ring.
void TQvFMXCustomListView::PaintBorder() {
    QPainter painter(this);
    painter.fillRect(rect(), FBrBkg);
    if (!FShowBorder) return;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(1, 1, width() - 3, height() - 3));
}

void TQvFMXCustomListView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), FBrBkg);
    const float ch = HeaderHeight();
    PaintRows(painter, ch);
    if (ch > 0.0f) PaintHeader(painter, ch);
}

// The text cut to `AWidth` pixels in the painter's font, ending in "…" when cut.
static QString Elided(const QPainter& APainter, const QString& AText, double AWidth) {
    return APainter.fontMetrics().elidedText(AText, Qt::ElideRight,
                                             std::max(0, static_cast<int>(std::floor(AWidth))));
}

// Paints from the row at the scroll position down to the first row below the control.
void TQvFMXCustomListView::PaintRows(QPainter& APainter, float ACH) {
    const int scroll = ScrollValue();
    int i = FRows->FindUnsettled(static_cast<float>(scroll));
    if (i < 0) return;
    const QPen linePen(FBrLines, 1);
    const float width = static_cast<float>(viewport()->width());
    const float height = static_cast<float>(viewport()->height());
    const bool many = FSelected.size() > 1;
    // The two weights made once, so that every row reuses the fonts' looked-up engines.
    QFont normal = FFontCell, bold = FFontCell;
    normal.setBold(false);
    bold.setBold(true);
    for (; i < FRows->Count(); ++i) {
        const TQvFMXRowItem& row = *FRows->At(i);
        if (!row.Visible()) continue;
        const QRectF rect(0.0, row.Top() + ACH - scroll, width, row.VHeight());
        if (rect.top() > height) break;
        const QColor& fill = many && row.Selected() ? FBrSelected
                             : row.Focused()        ? FBrFocused
                             : row.Selected()       ? FBrSelected
                                                    : FBrBkg;
        APainter.fillRect(rect, fill);
        if (FHorizGridLines) {
            APainter.setPen(linePen);
            const double y = rect.bottom() - 0.5; // the row's last pixel line
            APainter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
        PaintCells(APainter, row, rect, row.Bold() ? bold : normal);
    }
}

void TQvFMXCustomListView::PaintCells(QPainter& APainter, const TQvFMXRowItem& ARow,
                                      const QRectF& ARect, const QFont& AFont) {
    const QRectF area = ARect.adjusted(FRowMargin, FRowMargin, -FRowMargin, -FRowMargin);
    constexpr int kFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    std::string buf;
    if (FColumns->Count() == 0) {
        APainter.setPen(FBrFont);
        APainter.setFont(AFont);
        if (OnPaintCell) OnPaintCell(this, &APainter, 0);
        APainter.drawText(area, Qt::AlignLeft | kFlags,
                          Elided(APainter, OneLine(CellText(ARow, 0, buf)), area.width()));
        return;
    }
    const QPen linePen(FBrLines, 1);
    double x = ARect.left();
    for (int c = 0; c < FColumns->Count() && x < ARect.right(); ++c) { // cells in view only
        const TQvFMXListViewColumn& column = *FColumns->GetColumn(c);
        if (!column.FVisible) continue;
        APainter.setPen(FBrFont);
        APainter.setFont(AFont);
        if (OnPaintCell) OnPaintCell(this, &APainter, c);
        const double left = x + FRowMargin + column.FMargLeft;
        const double right = std::max(left, x + column.FWidth - FRowMargin - column.FMargRight);
        const QRectF cell(QPointF(left, area.top()), QPointF(right, area.bottom()));
        APainter.save();
        APainter.setClipRect(cell, Qt::IntersectClip);
        APainter.drawText(cell, HorzAlign(column.FAlignment) | kFlags,
                          Elided(APainter, OneLine(CellText(ARow, c, buf)), cell.width()));
        APainter.restore();
        if (FVertGridLines) {
            APainter.setPen(linePen);
            APainter.drawLine(QPointF(x + 0.5, ARect.top()), QPointF(x + 0.5, ARect.bottom()));
        }
        x += column.FWidth;
    }
}

// Header cells with captions and the sort mark: a triangle pointing down when ascending,
// up when descending, at the cell's right end (left end when the column is aligned trailing).
void TQvFMXCustomListView::PaintHeader(QPainter& APainter, float ACH) {
    const double right = viewport()->width();
    const QPen linePen(FBrLines, 1);
    APainter.setFont(FFontHdr);
    double x = 0.5;
    for (int c = 0; c < FColumns->Count(); ++c) {
        const TQvFMXListViewColumn& column = *FColumns->GetColumn(c);
        if (!column.FVisible) continue;
        QRectF cell(QPointF(x, 0.0), QPointF(std::min(x + column.FWidth + 0.5, right), ACH + 0.5));
        APainter.fillRect(cell, FBrHdr);
        cell.adjust(4, 4, -4, -4);
        const auto sort = column.FSortState;
        if (sort == TQvFMXListViewColumnSort::Ascending ||
            sort == TQvFMXListViewColumnSort::Descending) {
            const double h = cell.height();
            const double m =
                column.FAlignment == TQvFMXTextAlign::Trailing ? cell.left() + h : cell.right();
            const double t = cell.top(), b = cell.bottom();
            const QPolygonF mark = sort == TQvFMXListViewColumnSort::Ascending
                                       ? QPolygonF{{m - h, t}, {m, t}, {m - h / 2, b}}
                                       : QPolygonF{{m - h / 2, t}, {m, b}, {m - h, b}};
            APainter.setPen(Qt::NoPen);
            APainter.setBrush(Qt::black);
            APainter.drawPolygon(mark);
        }
        cell.adjust(-2, -2, 2, 2);
        APainter.setPen(FBrHdrFont);
        APainter.drawText(cell,
                          HorzAlign(column.FAlignment) | Qt::AlignVCenter | Qt::TextSingleLine,
                          Elided(APainter, QString::fromStdString(column.FCaption), cell.width()));
        x += column.FWidth;
        if (x > right) break;
        APainter.setPen(linePen);
        APainter.drawLine(QPointF(x, 0.0), QPointF(x, ACH));
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TQvFMXCustomListView::mousePressEvent(QMouseEvent* AEvent) {
    FPressed = AEvent->button() == Qt::LeftButton;
    HandleMouseDown(AEvent, false);
}

void TQvFMXCustomListView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    FPressed = false;
    HandleMouseDown(AEvent, true);
    const float ch = HeaderHeight();
    if (OnDblClick && !(ch > 0.0f && AEvent->position().y() < ch)) OnDblClick(this);
}

// A press in the header starts a column resize on a separator or sorts by the column; a press
// on a row focuses it and, by the modifiers, selects it alone, toggles it or selects a range.
void TQvFMXCustomListView::HandleMouseDown(QMouseEvent* AEvent, bool ADouble) {
    const float x = static_cast<float>(AEvent->position().x());
    const float y = static_cast<float>(AEvent->position().y());
    const float ch = HeaderHeight();
    if (ch > 0.0f && y >= 0.0f && y < ch) {
        const int separator = SeparatorAt(x, y);
        if (separator >= 0 && FSizeColumns) {
            FSizingColumn = separator;
            FSizingColX = x;
        } else {
            HeaderClick(x);
        }
        return;
    }
    const int index = FRows->FindUnsettled(static_cast<float>(ScrollValue()) + y - ch);
    if (index < 0) return;
    TQvFMXRowItem* row = FRows->At(index);
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    const bool leftOnly =
        !ADouble && AEvent->button() == Qt::LeftButton && AEvent->buttons() == Qt::LeftButton;
    if (FMultiSelect && leftOnly && mods == Qt::ControlModifier) {
        SetRowSelected(row, !row->Selected());
    } else if (FMultiSelect && leftOnly && mods == Qt::ShiftModifier) {
        // Hidden rows in the range stay unselected: what is deleted must have been seen.
        const int from = FocusedIndex();
        const int step = index >= from ? 1 : -1;
        for (int k = from; from >= 0; k += step) {
            TQvFMXRowItem* r = FRows->At(k);
            if (r->Visible()) SetRowSelected(r, true);
            if (k == index) break;
        }
    } else if (leftOnly && mods == Qt::NoModifier) {
        ClearSelected();
        SetRowSelected(row, true);
    }
    SetFocused(row);
}

int TQvFMXCustomListView::SeparatorAt(float AX, float AY) const {
    const float ch = HeaderHeight();
    if (!(AY > 0.0f && AY < ch)) return -1;
    float edge = 0.0f;
    for (int c = 0; c < FColumns->Count(); ++c) {
        const TQvFMXListViewColumn& column = *FColumns->GetColumn(c);
        if (!column.FVisible) continue;
        edge += column.FWidth;
        if (std::fabs(AX - edge) <= kSeparatorGrip) return c;
    }
    return -1;
}

void TQvFMXCustomListView::HeaderClick(float AX) {
    float start = 0.0f;
    for (int c = 0; c < FColumns->Count(); ++c) {
        const TQvFMXListViewColumn& column = *FColumns->GetColumn(c);
        if (!column.FVisible) continue;
        if (AX >= start && AX < start + column.FWidth) {
            SortRows(c, column.FSortState != TQvFMXListViewColumnSort::Ascending);
            return;
        }
        start += column.FWidth;
    }
}

// Resizing a column: the width follows the pointer within [MinWidth, MaxWidth]; the anchor x
// moves only while the width is inside the bounds.
void TQvFMXCustomListView::mouseMoveEvent(QMouseEvent* AEvent) {
    if (FSizingColumn < 0 || FSizingColumn >= FColumns->Count()) return;
    viewport()->setCursor(Qt::SplitHCursor);
    TQvFMXListViewColumn& column = *FColumns->GetColumn(FSizingColumn);
    const float x = static_cast<float>(AEvent->position().x());
    column.FWidth += x - FSizingColX;
    if (column.FWidth < column.FMinWidth)
        column.FWidth = column.FMinWidth;
    else if (column.FWidth > column.FMaxWidth)
        column.FWidth = column.FMaxWidth;
    else
        FSizingColX = x;
    Repaint();
}

void TQvFMXCustomListView::mouseReleaseEvent(QMouseEvent* AEvent) {
    const bool sizing = FSizingColumn >= 0;
    FSizingColumn = -1;
    viewport()->unsetCursor();
    const bool click = FPressed && AEvent->button() == Qt::LeftButton && !sizing &&
                       viewport()->rect().contains(AEvent->position().toPoint());
    FPressed = false;
    if (click && OnClick) OnClick(this);
}

void TQvFMXCustomListView::wheelEvent(QWheelEvent* AEvent) {
    AEvent->accept();
    const int delta = AEvent->angleDelta().y();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn || delta == 0) return;
    QScrollBar* vbar = verticalScrollBar();
    vbar->setValue(vbar->value() - (delta > 0 ? 1 : -1) * vbar->singleStep());
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void TQvFMXCustomListView::keyPressEvent(QKeyEvent* AEvent) {
    if (!KeyDown(AEvent->key(), AEvent->modifiers())) AEvent->ignore();
}

bool TQvFMXCustomListView::KeyDown(int AKey, Qt::KeyboardModifiers AShift) {
    const int count = FRows->Count();
    if (count == 0) return false;
    const float pageHeight = static_cast<float>(FRowsRect.height());
    int target = -1;
    switch (AKey) {
    case Qt::Key_PageUp: {
        if (!FFocused) return false;
        const int at = FRows->FindUnsettled(FFocused->Bottom() - 2.0f - pageHeight);
        target = VisibleAtOrAfter(std::max(at, 0));
        break;
    }
    case Qt::Key_PageDown: {
        if (!FFocused) return false;
        const int at = FRows->FindUnsettled(FFocused->Top() + 2.0f + pageHeight);
        target = at >= 0 ? VisibleAtOrAfter(at) : VisibleAtOrBefore(count - 1);
        break;
    }
    case Qt::Key_End:
        target = VisibleAtOrBefore(count - 1);
        break;
    case Qt::Key_Home:
        target = VisibleAtOrAfter(0);
        break;
    case Qt::Key_Up:
        if (!FFocused) return false;
        target = VisibleAtOrBefore(FocusedIndex() - 1);
        break;
    case Qt::Key_Down:
        if (!FFocused) return false;
        target = VisibleAtOrAfter(FocusedIndex() + 1);
        break;
    default:
        return false;
    }
    if (target < 0) return true; // every row is hidden: nothing to focus
    // The row moved to is selected, alone or (with Shift in a multi-select list) added.
    if ((AShift & ~Qt::KeypadModifier) != Qt::ShiftModifier || !FMultiSelect) ClearSelected();
    FocusAndShow(target);
    SetRowSelected(FFocused, true);
    return true;
}

int TQvFMXCustomListView::VisibleNear(int AIndex, int AStep) const {
    const int count = FRows->Count();
    AIndex = std::clamp(AIndex, 0, count - 1);
    for (int k = AIndex; k >= 0 && k < count; k += AStep)
        if (FRows->At(k)->Visible()) return k;
    for (int k = AIndex - AStep; k >= 0 && k < count; k -= AStep)
        if (FRows->At(k)->Visible()) return k;
    return -1;
}

// The focused row's index: found by position when it is visible, else by a walk.
int TQvFMXCustomListView::FocusedIndex() const {
    if (!FFocused) return -1;
    if (FFocused->Visible()) {
        const int at = FRows->FindUnsettled(FFocused->Top() + 2.0f);
        if (at >= 0 && FRows->At(at) == FFocused) return at;
    }
    return FRows->IndexIn(FFocused);
}

void TQvFMXCustomListView::FocusAndShow(int AIndex) {
    TQvFMXRowItem* row = FRows->At(AIndex);
    SetFocused(row);
    const float rowsHeight = static_cast<float>(viewport()->height()) - HeaderHeight();
    const float scroll = static_cast<float>(ScrollValue());
    if (row->Bottom() - scroll > rowsHeight)
        SetScrollValue(std::ceil(row->Bottom() - rowsHeight));
    else if (row->Top() - scroll < 0.0f)
        SetScrollValue(std::floor(row->Top()));
    Repaint();
}
