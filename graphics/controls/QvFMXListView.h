#pragma once
// Owner-drawn multi-column list view of the registers and seek lists: rows of texts under an
// optional header of columns, substring filters, sorting in Swedish collation, focus and
// selection. Everything is painted by the control itself; rows are plain objects, not widgets,
// so lists of 100,000 rows stay fast.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/StringList.h"

class QPainter;
class TQvFMXCustomListView;
class TQvFMXListViewColumns;
class TQvFMXRowItemString;

// Bit numbers of TQvFMXRowItem::FFlags.
enum TQvFMXRowItemFlag : uint8_t { qfriVisible = 0, qfriFocused = 1, qfriSelected = 2 };

// Base of all rows. A row belongs to one list, which owns it.
class TQvFMXRowItem {
public:
    explicit TQvFMXRowItem(TQvFMXCustomListView* AOwner) : FOwner(AOwner) {}
    virtual ~TQvFMXRowItem() = default;
    TQvFMXRowItem(const TQvFMXRowItem&) = delete;
    TQvFMXRowItem& operator=(const TQvFMXRowItem&) = delete;

    // The text of the row in AColumn (0 = first column).
    virtual std::string GetText(int AColumn) const = 0;
    // The same text without a copy when the row holds it: true and AText a view that stays
    // valid until the row changes; false when only GetText gives it.
    virtual bool TextView(int AColumn, std::string_view& AText) const {
        (void)AColumn, (void)AText;
        return false;
    }
    // The row as a text row, or nullptr when it is another kind.
    TQvFMXRowItemString* AsString();

    TQvFMXCustomListView* Owner() const { return FOwner; }
    float Top() const { return FTop; }
    float Bottom() const { return FTop + FHeight; }
    float Height() const { return FHeight; }
    float VHeight() const { return Visible() ? FHeight : 0.0f; }
    // Stores the height and repaints; the rows below move at the next layout (TQvFMXRows::Calc).
    void SetHeight(float AHeight);

    bool Visible() const { return HasFlag(qfriVisible); }
    bool Focused() const { return HasFlag(qfriFocused); }
    bool Selected() const { return HasFlag(qfriSelected); }
    // Shows or hides the row and repaints; the layout follows at the next Calc.
    void SetVisible(bool AValue);
    // Gives this row the list's focus (or takes it away); the list keeps a single focused row.
    void SetFocused(bool AValue);
    // Selects or deselects the row through the list, which keeps its selection list in step.
    void SetSelected(bool AValue);

    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t AValue) { FImageIndex = AValue; }
    bool Bold() const { return FBold; }
    void SetBold(bool AValue);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t AValue) { FTag = AValue; }

private:
    friend class TQvFMXRows;
    friend class TQvFMXCustomListView;
    bool HasFlag(TQvFMXRowItemFlag AFlag) const { return (FFlags >> AFlag) & 1u; }
    // Changes a flag without notice (the list's own bookkeeping).
    void SetFlagRaw(TQvFMXRowItemFlag AFlag, bool AValue) {
        FFlags = AValue ? (FFlags | (1u << AFlag)) : (FFlags & ~(1u << AFlag));
    }

    TQvFMXCustomListView* FOwner;
    float FTop = 0.0f;    // top in content coordinates; 0 = top of the first visible row
    float FHeight = 0.0f; // row height in pixels
    uint8_t FFlags = 1u << qfriVisible; // TQvFMXRowItemFlag bits; a new row is visible
    int32_t FImageIndex = 0;            // kept, not drawn
    bool FBold = false;
    int32_t FTag = 0; // free for the caller
};

// A row whose texts come from the list's OnGetText event, asked with FData.
class TQvFMXRowItemVirtual : public TQvFMXRowItem {
public:
    TQvFMXRowItemVirtual(TQvFMXCustomListView* AOwner, void* AData = nullptr)
        : TQvFMXRowItem(AOwner), FData(AData) {}
    std::string GetText(int AColumn) const override;
    void* Data() const { return FData; }
    void SetData(void* AData) { FData = AData; }

private:
    void* FData; // not owned
};

// A row that holds its texts: Text is column 0, SubItems[k - 1] column k.
//
// A row the list makes keeps the texts of the further columns packed (each a length and its
// bytes) in the same block of memory as the row, until SubItems is first asked for; from then
// on the string list holds them. A list of 100,000 rows so needs one block per row.
class TQvFMXRowItemString : public TQvFMXRowItemVirtual {
public:
    using TQvFMXRowItemVirtual::TQvFMXRowItemVirtual;
    ~TQvFMXRowItemString() override;
    std::string GetText(int AColumn) const final;
    bool TextView(int AColumn, std::string_view& AText) const final;
    const std::string& Text() const { return FText; }
    void SetText(std::string AText) { FText = std::move(AText); }
    rtl::TStringList& SubItems() { return Unpacked(); }
    const rtl::TStringList& SubItems() const { return Unpacked(); }

    // Plain allocation, as for any row (declared since the list's form below hides it). No
    // sized delete: a row made with room for its texts is larger than the class.
    static void* operator new(std::size_t ASize) { return ::operator new(ASize); }
    static void operator delete(void* APtr) { ::operator delete(APtr); }

private:
    friend class TQvFMXCustomListView;
    // The list's form: the block has room for the packed texts behind the row.
    struct TPackedBytes {
        std::size_t Count;
    };
    static void* operator new(std::size_t ASize, TPackedBytes ABytes) {
        return ::operator new(ASize + ABytes.Count);
    }
    static void operator delete(void* APtr, TPackedBytes) { ::operator delete(APtr); }
    // A row of AOwner whose further texts are ATexts after the first (strings or views).
    template <class TTexts>
    static std::unique_ptr<TQvFMXRowItemString> Make(TQvFMXCustomListView* AOwner,
                                                     const TTexts& ATexts);
    rtl::TStringList& Unpacked() const;

    std::string FText;
    mutable const char* FPacked = nullptr; // the further texts while FSubItems is not made
    mutable std::size_t FPackedSize = 0;
    mutable std::unique_ptr<rtl::TStringList> FSubItems;
};

// The case folding of the list's substring filters (Unicode simple case folding, as QString's
// toCaseFolded), from UTF-8 to UTF-8.
void QvFMXFoldCase(std::string_view AText, std::string& AOut);

// The list's rows (owned) and the indexes of the first and last visible row after Calc.
//
// Sorting while a filter hides rows orders the visible rows at once and defers the hidden
// ones: every accessor that shows the position of a row (Item, IndexOf, Find, the visible
// indexes) and every change of the rows or their visibility first completes the deferred
// sorts, so callers always see all rows sorted. The visible rows keep their order and
// FirstVisible / LastVisible their row when the hidden ones are placed.
class TQvFMXRows {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TQvFMXRowItem* Item(int AIndex) const { return Settled().At(AIndex); }
    TQvFMXRowItem* operator[](int AIndex) const { return Item(AIndex); }
    // Index of a row, -1 when it is not in the list (linear).
    int IndexOf(const TQvFMXRowItem* ARow) const { return Settled().IndexIn(ARow); }

    // Lays the rows out: every visible row's Top becomes the sum of the heights of the visible
    // rows before it; hidden rows keep their old Top.
    void Calc();
    // Index of the visible row whose [Top, Bottom) contains AY, -1 when none (binary search).
    int Find(float AY) const { return Settled().FindIn(AY, 0, Count() - 1); }
    TQvFMXRowItem* FirstVisible() const { return FFirstVisible < 0 ? nullptr : At(FFirstVisible); }
    TQvFMXRowItem* LastVisible() const { return FLastVisible < 0 ? nullptr : At(FLastVisible); }
    int FirstVisibleIndex() const { return Settled().FFirstVisible; }
    int LastVisibleIndex() const { return Settled().FLastVisible; }
    int VisibleCount() const { return FVisibleCount; }

    // Places the hidden rows of deferred sorts and lays the rows out again; nothing when no
    // sort is pending.
    void Settle();

private:
    friend class TQvFMXCustomListView;
    // The rows without settling: the list's own painting, mouse and keys work on visible rows,
    // whose order a pending sort already holds.
    TQvFMXRowItem* At(int AIndex) const { return FItems.at(AIndex).get(); }
    int IndexIn(const TQvFMXRowItem* ARow) const;
    int FindIn(float AY, int ALo, int AHi) const;
    int FindUnsettled(float AY) const { return FindIn(AY, 0, Count() - 1); }
    // The rows settled (the object itself is never const: the list owns it).
    const TQvFMXRows& Settled() const {
        const_cast<TQvFMXRows*>(this)->Settle();
        return *this;
    }
    // Appends a visible row below the last visible one; the layout stays valid.
    void Append(std::unique_ptr<TQvFMXRowItem> ARow);
    void Clear();
    // Stable sort by the column's text in Swedish collation without regard to case; with rows
    // hidden only the visible rows move now and the sort is remembered for the hidden ones.
    void Sort(int AColumn, bool AAscending);
    void SortAll(int AColumn, bool AAscending);

    struct TPendingSort {
        int Column;
        bool Ascending;
    };
    std::vector<std::unique_ptr<TQvFMXRowItem>> FItems;
    std::vector<TQvFMXRowItem*> FUnsorted; // all rows before the pending sorts, not owning
    std::vector<TPendingSort> FPending;    // sorts applied to the visible rows only, in order
    int FFirstVisible = -1;                // -1 when no row is visible
    int FLastVisible = -1;
    int FVisibleCount = 0;
};

enum class TQvFMXListViewColumnSort { Off, Unsorted, Ascending, Descending };
enum class TQvFMXTextAlign { Center, Leading, Trailing };

// One column: header caption, width (pixels), cell alignment, sort mark.
class TQvFMXListViewColumn {
public:
    explicit TQvFMXListViewColumn(TQvFMXListViewColumns* AOwner) : FOwner(AOwner) {}
    TQvFMXListViewColumn(const TQvFMXListViewColumn&) = delete;
    TQvFMXListViewColumn& operator=(const TQvFMXListViewColumn&) = delete;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string ACaption);
    float Width() const { return FWidth; }
    // Sets the width, also the base width of auto-sizing, and lays the list out again.
    void SetWidth(float AWidth);
    float OrigWidth() const { return FOrigWidth; }
    float MinWidth() const { return FMinWidth; }
    float MaxWidth() const { return FMaxWidth; }
    // Store the bound and clamp the current width into it (no new layout).
    void SetMinWidth(float AValue);
    void SetMaxWidth(float AValue);
    float MargLeft() const { return FMargLeft; }
    float MargRight() const { return FMargRight; }
    void SetMargLeft(float AValue);
    void SetMargRight(float AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    TQvFMXTextAlign Alignment() const { return FAlignment; }
    void SetAlignment(TQvFMXTextAlign AValue);
    // An auto-sized column takes the width the other columns leave, shared by base width.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    TQvFMXListViewColumnSort SortState() const { return FSortState; }
    void SetSortState(TQvFMXListViewColumnSort AValue);

private:
    friend class TQvFMXListViewColumns;
    friend class TQvFMXCustomListView;
    void Relayout();
    void Repaint();
    void KeepWidthInRange();

    TQvFMXListViewColumns* FOwner;
    std::string FCaption;
    float FWidth = 150.0f;     // current width in pixels
    float FOrigWidth = 150.0f; // width set by the caller; base of auto-sizing
    float FMinWidth = 0.0f;
    float FMaxWidth = 250.0f;
    float FMargLeft = 0.0f; // extra inset of the cell text
    float FMargRight = 0.0f;
    bool FVisible = true;
    TQvFMXTextAlign FAlignment = TQvFMXTextAlign::Leading;
    bool FAutoSize = false;
    TQvFMXListViewColumnSort FSortState = TQvFMXListViewColumnSort::Off;
};

// The list's columns (owned) and the header height.
class TQvFMXListViewColumns {
public:
    explicit TQvFMXListViewColumns(TQvFMXCustomListView* AOwner) : FOwner(AOwner) {}

    // A new column "Column <n>" (n = its 1-based position), width 150, at most 250, visible,
    // aligned leading, not auto-sized, sort state Off.
    TQvFMXListViewColumn* Add();
    TQvFMXListViewColumn* Add(std::string ACaption, float AWidth);
    // Throws std::out_of_range for an index outside the columns.
    TQvFMXListViewColumn* GetColumn(int AIndex) const;
    TQvFMXListViewColumn* operator[](int AIndex) const { return GetColumn(AIndex); }
    TQvFMXListViewColumn* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    float Height() const { return FHeight; }
    TQvFMXCustomListView* Owner() const { return FOwner; }
    // Marks AColumn sorted in that direction and every other column unsorted; an index outside
    // the columns only clears the marks.
    void SetSorted(int AColumn, bool AAscending);

private:
    TQvFMXCustomListView* FOwner;
    float FHeight = 20.0f; // header height in pixels
    std::vector<std::unique_ptr<TQvFMXListViewColumn>> FItems;
};

// Supplies the text of a data row: AText is empty on entry.
using TQvFMXListViewTextEvent = std::function<void(TQvFMXCustomListView* ASender, void* AData,
                                                   int32_t AColumn, std::string& AText)>;
// Called before each cell's text is drawn, with the painter the list draws on.
using TQvFMXListViewPaintEvent =
    std::function<void(TQvFMXCustomListView* ASender, QPainter* ACanvas, int32_t AColumn)>;
using TQvFMXListViewNotifyEvent = std::function<void(TQvFMXCustomListView* ASender)>;

class TQvFMXCustomListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQvFMXCustomListView(QWidget* AParent = nullptr);
    ~TQvFMXCustomListView() override;

    // Appending rows. A new row sits below the last visible row with the current row height.
    TQvFMXRowItemString* Add(std::string_view AText);
    // ATexts[0] is the row's text, the further texts its sub-items in order.
    TQvFMXRowItemString* Add(std::vector<std::string> ATexts, bool ABold = false);
    // The same for a braced list of texts, Add({"a", "b"}): the texts are copied once, into
    // the row (a braced list picks this form, not a text built from two pointers).
    TQvFMXRowItemString* Add(std::initializer_list<std::string_view> ATexts, bool ABold = false);
    TQvFMXRowItemVirtual* Add(void* AData);
    TQvFMXRowItem* AddItem(std::unique_ptr<TQvFMXRowItem> ARow);

    // Removes every row, the selection and the focus (OnChanged when a row had it).
    void Clear();
    // Clears the focus (OnChanged when a row had it), then removes every selected row.
    void DeleteSelected();
    void ClearSelected();

    // Substring filters, case folded. One column: an empty text shows every row and gives 0,
    // else the number of matching rows. Any of several columns: the number of visible rows.
    // Pairs of text and column (the shorter list counts): a row stays visible when every
    // non-empty text is found in its column; the number of visible rows.
    int Filter(std::string_view AText, int AColumn);
    int Filter(std::string_view AText, const std::vector<int>& AColumns);
    int Filter(const std::vector<std::string>& ATexts, const std::vector<int>& AColumns);
    // Sorts all rows, hidden ones too, by the column's text in Swedish collation without regard
    // to case; equal texts keep their order. Marks the column's sort state. (Hidden rows are
    // placed when first looked at, see TQvFMXRows.)
    void SortRows(int AColumn, bool AAscending);

    // Brackets a refill; the end of the outermost bracket lays the rows out again.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // The list's own key handling, also for edits that steer a seek list: Qt::Key_PageUp,
    // Key_PageDown, Key_End, Key_Home, Key_Up and Key_Down move the focus to a visible row
    // and scroll it into view. True when the key was one of these and the list has rows.
    bool KeyDown(int AKey, Qt::KeyboardModifiers AShift);

    TQvFMXListViewColumns& Columns() { return *FColumns; }
    const TQvFMXListViewColumns& Columns() const { return *FColumns; }
    TQvFMXRows& Rows() { return *FRows; }
    const TQvFMXRows& Rows() const { return *FRows; }
    TQvFMXRowItem* Focused() const { return FFocused; }
    // Moves the focus to ARow (nullptr: none), raising OnChanged, and repaints.
    void SetFocused(TQvFMXRowItem* ARow);
    const std::vector<TQvFMXRowItem*>& Selected() const { return FSelected; }

    float RowHeight() const { return FRowHeight; }
    // Height of rows added from now on; a negative height is ignored.
    void SetRowHeight(float AValue);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool AValue) { FMultiSelect = AValue; }
    bool ShowColumns() const { return FShowColumns; }
    void SetShowColumns(bool AValue);
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool AValue);
    bool HorizGridLines() const { return FHorizGridLines; }
    void SetHorizGridLines(bool AValue);
    bool VertGridLines() const { return FVertGridLines; }
    void SetVertGridLines(bool AValue);
    bool SizeColumns() const { return FSizeColumns; }
    void SetSizeColumns(bool AValue) { FSizeColumns = AValue; }

    // Header height: the columns' height when the header is shown and there are columns, else 0.
    float HeaderHeight() const;
    // Rows area in control coordinates; its height is the paging distance of the keyboard.
    QRectF RowsRect() const;

    TQvFMXListViewNotifyEvent OnChanged; // the focused row changed
    TQvFMXListViewTextEvent OnGetText;
    TQvFMXListViewPaintEvent OnPaintCell;
    TQvFMXListViewNotifyEvent OnClick;
    TQvFMXListViewNotifyEvent OnDblClick; // a double click on the rows

    // Lays the header, rows area and scroll bar out again (normally done for the caller).
    void RecalcLayout();
    // Repaints unless an update is pending.
    void Repaint();

protected:
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    friend class TQvFMXRowItem;
    friend class TQvFMXRowItemVirtual;
    friend class TQvFMXListViewColumn;

    TQvFMXRowItem* PlaceAndAppend(std::unique_ptr<TQvFMXRowItem> ARow);
    void SetRowSelected(TQvFMXRowItem* ARow, bool AValue);
    void MoveFocus(TQvFMXRowItem* ARow);
    void AfterFilter();
    void AutoSizeColumns(float AWidth);
    int ScrollValue() const;
    void SetScrollValue(float AValue);

    // Keyboard helpers: index of the nearest visible row from AIndex (clamped to the rows),
    // looking AStep (1 or -1) first and then back; -1 when no row is visible.
    int VisibleNear(int AIndex, int AStep) const;
    int VisibleAtOrAfter(int AIndex) const { return VisibleNear(AIndex, 1); }
    int VisibleAtOrBefore(int AIndex) const { return VisibleNear(AIndex, -1); }
    int FocusedIndex() const;
    void FocusAndShow(int AIndex);

    // Mouse helpers (viewport coordinates).
    void HandleMouseDown(QMouseEvent* AEvent, bool ADouble);
    int SeparatorAt(float AX, float AY) const;
    void HeaderClick(float AX);

    // Painting (viewport coordinates).
    void PaintRows(QPainter& APainter, float ACH);
    // AFont: the cell font in the row's weight.
    void PaintCells(QPainter& APainter, const TQvFMXRowItem& ARow, const QRectF& ARect,
                    const QFont& AFont);
    void PaintHeader(QPainter& APainter, float ACH);
    void PaintBorder();

    std::unique_ptr<TQvFMXListViewColumns> FColumns;
    QColor FBrBkg{0xFF, 0xFF, 0xFF};      // background and unselected rows
    QColor FBrFg{0xFF, 0xFF, 0xFF};       // not used for drawing
    QColor FBrSelected{0xAD, 0xD8, 0xE6}; // selected rows
    QColor FBrFocused{0x87, 0xCE, 0xEB};  // the focused row
    QColor FBrLines{0xA9, 0xA9, 0xA9};    // grid lines and header separators
    QColor FBrHdr{0xD3, 0xD3, 0xD3};      // header cells
    QColor FBrHdrFont{0, 0, 0};           // header captions
    QColor FBrFont{0, 0, 0};              // cell texts
    QFont FFontHdr;
    QFont FFontCell;
    QRectF FRowsRect; // control coordinates
    std::unique_ptr<TQvFMXRows> FRows;
    float FRowHeight = 24.0f;
    float FRowMargin = 2.0f; // inset of a row's text area on each side
    TQvFMXRowItem* FFocused = nullptr;
    std::vector<TQvFMXRowItem*> FSelected; // not owning
    bool FMultiSelect = false;
    bool FShowColumns = false;
    bool FSizeColumns = true;
    bool FHorizGridLines = true;
    bool FVertGridLines = false;
    bool FShowBorder = false;
    int FSizingColumn = -1; // column being resized by a drag, -1 when none
    float FSizingColX = 0.0f;
    bool FPressed = false; // a left press began on the list (for OnClick)
    int FUpdateCount = 0;
};

// The list view as placed on windows: the same control with its switches as Qt properties
// (in a .ui file set them with stdset="0", as the setters are named SetRowHeight and so on).
class TQvFMXListView : public TQvFMXCustomListView {
    Q_OBJECT
    Q_PROPERTY(float RowHeight READ RowHeight WRITE SetRowHeight)
    Q_PROPERTY(bool ShowColumns READ ShowColumns WRITE SetShowColumns)
    Q_PROPERTY(bool ShowBorder READ ShowBorder WRITE SetShowBorder)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool HorizGridLines READ HorizGridLines WRITE SetHorizGridLines)
    Q_PROPERTY(bool VertGridLines READ VertGridLines WRITE SetVertGridLines)
    Q_PROPERTY(bool SizeColumns READ SizeColumns WRITE SetSizeColumns)
public:
    using TQvFMXCustomListView::TQvFMXCustomListView;
};
