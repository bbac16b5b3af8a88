// Layout, painting, mouse and keyboard of the list view, driven offscreen.
#include "graphics/controls/QvFMXListView.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// qRgb sets the alpha byte to 255. The tests mask pixels and colours with 0xFFFFFF, so only red,
// green and blue are compared.
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
const QRgb kSelected = qRgb(0xAD, 0xD8, 0xE6);
const QRgb kFocused = qRgb(0x87, 0xCE, 0xEB);
const QRgb kHeader = qRgb(0xD3, 0xD3, 0xD3);
const QRgb kBlack = qRgb(0, 0, 0);

// A shown list of the given size with ACount rows "0", "1", … (one column when AHeader).
std::unique_ptr<TQvFMXListView> MakeList(int ACount, bool AHeader, int AWidth = 200,
                                         int AHeight = 100) {
    // With AHeader the columns are 150 wide each, which puts the edge between them at x = 150 and
    // their end at 300, beyond the default width of 200. The header tests take their click
    // positions from this.
    auto list = std::make_unique<TQvFMXListView>();
    list->resize(AWidth, AHeight);
    if (AHeader) {
        list->Columns().Add("Namn", 150);
        list->Columns().Add("Ort", 150);
        list->SetShowColumns(true);
    }
    list->BeginUpdate();
    for (int i = 0; i < ACount; ++i)
        list->Add({std::to_string(i), "x"}, false);
    list->EndUpdate();
    // The list is shown last, with its size, columns and rows in place, because the layout and
    // painting tests need a visible widget.
    list->show();
    return list;
}

// Sends one mouse event straight to the viewport, which receives the mouse in a scroll area, so
// APos is in viewport coordinates. The event is handled before the call returns, and the caller
// can check the result at once.
void Mouse(TQvFMXCustomListView& AList, QEvent::Type AType, QPointF APos,
           Qt::KeyboardModifiers AMods = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton) {
    // Qt wants the buttons held after the event: none after a release, the left one during a move
    // (a drag) and the pressed one after a press. A move is caused by no button, so its own button
    // is NoButton.
    const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton
                                     : AType == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton)
                                                                  : Qt::MouseButtons(AButton);
    QWidget* target = AList.viewport();
    QMouseEvent event(AType, APos, target->mapToGlobal(APos),
                      AType == QEvent::MouseMove ? Qt::NoButton : AButton, buttons, AMods);
    QCoreApplication::sendEvent(target, &event);
}

void Click(TQvFMXCustomListView& AList, QPointF APos,
           Qt::KeyboardModifiers AMods = Qt::NoModifier) {
    Mouse(AList, QEvent::MouseButtonPress, APos, AMods);
    Mouse(AList, QEvent::MouseButtonRelease, APos, AMods);
}

// The index counts hidden rows as well, and -1 means that no row has the focus.
int FocusedIndex(const TQvFMXCustomListView& AList) {
    return AList.Focused() ? AList.Rows().IndexOf(AList.Focused()) : -1;
}

TEST(ListViewPaint, SelectedAndFocusedRowColours) {
    auto list = MakeList(5, false, 200, 150);
    list->SetMultiSelect(true);
    TQvFMXRows& rows = list->Rows();
    rows[0]->SetSelected(true);
    rows[1]->SetSelected(true);
    // In a multi-select list, setting the focus from code does not select the row, so row 3 shows
    // the focus colour while rows 0 and 1 show the selected one.
    list->SetFocused(rows[3]);
    QImage image = list->grab().toImage();
    // Samples the middle of a row at x = 190, well to the right of the short texts. The image is
    // captured by reference, so after a new grab the same lambda reads the new picture.
    auto at = [&](int row) { return image.pixel(190, row * 24 + 12) & 0xFFFFFF; };
    EXPECT_EQ(at(0), kSelected & 0xFFFFFF);
    EXPECT_EQ(at(1), kSelected & 0xFFFFFF);
    EXPECT_EQ(at(2), kWhite & 0xFFFFFF);
    EXPECT_EQ(at(3), kFocused & 0xFFFFFF);
    EXPECT_EQ(image.pixel(190, 2 * 24 + 23) & 0xFFFFFF, 0xA9A9A9u); // grid line

    // Several selected rows show the selected colour even when focused; one shows the focus.
    rows[3]->SetSelected(true);
    image = list->grab().toImage();
    EXPECT_EQ(at(3), kSelected & 0xFFFFFF);
    // Now row 3 is the only selected row and also the focused one, the case where the focus colour
    // wins.
    list->ClearSelected();
    rows[3]->SetSelected(true);
    image = list->grab().toImage();
    EXPECT_EQ(at(3), kFocused & 0xFFFFFF);
    EXPECT_EQ(at(0), kWhite & 0xFFFFFF);
}

TEST(ListViewPaint, TrailingCellsDrawAtTheRightAndBorderIsBlack) {
    // The list is 320 wide, so both columns of 150 fit and each must be painted once for the
    // single row.
    auto list = MakeList(0, true, 320, 100);
    list->Columns()[0]->SetAlignment(TQvFMXTextAlign::Trailing);
    list->Add({"WWWW", ""}, true);
    list->SetShowBorder(true);
    std::vector<int> paintedColumns;
    list->OnPaintCell = [&](TQvFMXCustomListView*, QPainter* ACanvas, int AColumn) {
        EXPECT_NE(ACanvas, nullptr);
        paintedColumns.push_back(AColumn);
    };
    const QImage image = list->grab().toImage();
    EXPECT_EQ(paintedColumns, (std::vector<int>{0, 1}));
    // Looks for dark text pixels between x0 and x1 in the first row, which begins below the 20
    // pixel header. "WWWW" aligned to the right must leave marks near the column's end at 150 and
    // none near its start.
    auto darkIn = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 24; y < 44; ++y)
                if (qGray(image.pixel(x, y)) < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkIn(100, 150));
    EXPECT_FALSE(darkIn(3, 60));
    // The black border line is one pixel in from the edge, with white outside it. y = 60 is below
    // the only row, so nothing of a cell gets in the way.
    EXPECT_EQ(image.pixel(1, 60) & 0xFFFFFF, kBlack & 0xFFFFFF);
    EXPECT_EQ(image.pixel(0, 60) & 0xFFFFFF, kWhite & 0xFFFFFF);
}

// Every cell that reaches into the view is painted, one that starts at its right edge or
// beyond is not; rows of both weights show their texts.
TEST(ListViewPaint, CellsReachingIntoTheViewArePainted) {
    // The columns start at 0, 150, 310 and 410 in a view 320 wide. C reaches into it with ten
    // pixels and must be painted, D lies wholly outside.
    auto list = std::make_unique<TQvFMXListView>();
    list->resize(320, 100);
    list->Columns().Add("A", 150);
    list->Columns().Add("B", 160);
    list->Columns().Add("C", 100);
    list->Columns().Add("D", 100);
    list->Add({"x", "y", "WWWW", "WWWW"}, false);
    list->Add({"x", "y", "WWWW", "WWWW"}, true);
    list->show();
    std::vector<int> paintedColumns;
    list->OnPaintCell = [&](TQvFMXCustomListView*, QPainter*, int AColumn) {
        paintedColumns.push_back(AColumn);
    };
    const QImage image = list->grab().toImage();
    // Cells are painted row by row, and within a row from left to right, with column 3 left out
    // both times.
    EXPECT_EQ(paintedColumns, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    for (int row = 0; row < 2; ++row) {
        bool dark = false; // column C shows its first letters in [312, 320)
        for (int x = 312; x < 320 && !dark; ++x)
            for (int y = row * 24 + 4; y < row * 24 + 20 && !dark; ++y)
                dark = qGray(image.pixel(x, y)) < 100;
        EXPECT_TRUE(dark) << "row " << row;
    }
}

TEST(ListViewLayout, ScrollBarRangeFollowsTheRows) {
    for (bool header : {false, true}) {
        auto list = MakeList(20, header);
        // The header takes 20 pixels from the view, so the same rows need a longer scroll range
        // when it is shown.
        const float ch = header ? 20.0f : 0.0f;
        EXPECT_EQ(list->HeaderHeight(), ch);
        QScrollBar* bar = list->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), static_cast<int>(20 * 24 - list->RowsRect().height() - ch));
        EXPECT_EQ(bar->singleStep(), 24);
        list->Filter("1", 0); // 1, 10..19: 11 rows
        // Eleven rows are 264 high. In a list 100 high that leaves 164 to scroll without the
        // header and 184 with it.
        EXPECT_EQ(bar->maximum(), static_cast<int>(11 * 24 + ch - 100));
        list->Filter("3", 0); // 3 and 13
        // Two rows need 48 pixels, or 68 with the header. That fits into 100, so the bar has to go
        // away again.
        EXPECT_FALSE(bar->isVisible());
    }
}

TEST(ListViewLayout, BorderInsetsRowsAndScrollBar) {
    auto list = MakeList(20, false);
    list->SetShowBorder(true);
    EXPECT_EQ(list->RowsRect().left(), 2.0);
    QScrollBar* scrollBar = list->verticalScrollBar();
    // The position of the scroll bar is relative to its own parent widget, so it is mapped to the
    // list before it is compared with the list's size.
    const QRect bar(scrollBar->mapTo(list.get(), QPoint(0, 0)), scrollBar->size());
    EXPECT_EQ(bar.top(), 2);
    // QRect's bottom and right name the last pixel inside. With two pixels left free in a height
    // of 100, that is 97, and 197 in a width of 200.
    EXPECT_EQ(bar.bottom(), 100 - 3);
    EXPECT_EQ(bar.right(), 200 - 3);
}

TEST(ListViewLayout, AutoSizedColumnTakesTheRest) {
    auto list = MakeList(2, true);
    list->Columns()[0]->SetAutoSize(true);
    // The auto-sized column gets what the other one leaves: 200 - 75 = 125. After the list grows
    // to 300 it is 300 - 75 = 225.
    list->Columns()[1]->SetWidth(75);
    EXPECT_EQ(list->Columns()[0]->Width(), 125.0f);
    list->resize(300, 100);
    // Lets events that the resize may have posted run before the new width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->Columns()[0]->Width(), 225.0f);
    // The other column asks for more than the whole list, so nothing is left. The width must stop
    // at 0 and not turn negative.
    list->Columns()[1]->SetWidth(400);
    EXPECT_EQ(list->Columns()[0]->Width(), 0.0f);
}

TEST(ListViewMouse, HeaderClicksSortAndFlipTheMark) {
    auto list = MakeList(3, true);
    // Reads one pixel near the right end of the first header cell, at the height of the mark's
    // top. That pixel is black only when the wide side of the mark is up, which tells the two
    // directions apart. Each call grabs a fresh picture.
    auto markPixel = [&] { return list->grab().toImage().pixel(136, 5) & 0xFFFFFF; };
    EXPECT_EQ(markPixel(), kHeader & 0xFFFFFF); // no mark before sorting
    Click(*list, {20, 10});
    EXPECT_EQ(list->Columns()[0]->SortState(), TQvFMXListViewColumnSort::Ascending);
    EXPECT_EQ(list->Columns()[1]->SortState(), TQvFMXListViewColumnSort::Unsorted);
    EXPECT_EQ(markPixel(), kBlack & 0xFFFFFF); // point down: the top edge is wide
    // A second click on the same header turns the order round. The rows "0", "1", "2" then begin
    // with "2".
    Click(*list, {20, 10});
    EXPECT_EQ(list->Columns()[0]->SortState(), TQvFMXListViewColumnSort::Descending);
    EXPECT_EQ(list->Rows()[0]->GetText(0), "2");
    EXPECT_EQ(markPixel(), kHeader & 0xFFFFFF); // point up: the top is narrow
    EXPECT_EQ(list->Focused(), nullptr);        // header clicks do not focus rows
}

TEST(ListViewMouse, DraggingASeparatorStopsAtMaxWidth) {
    auto list = MakeList(3, true);
    // Takes hold of the edge between the columns at x = 150. Dragged 200 to the right it would
    // make the column 350 wide, but the default maximum holds it at 250.
    Mouse(*list, QEvent::MouseButtonPress, {150, 10});
    Mouse(*list, QEvent::MouseMove, {350, 10});
    Mouse(*list, QEvent::MouseButtonRelease, {350, 10});
    EXPECT_EQ(list->Columns()[0]->Width(), 250.0f);
    // Dragging changes only the current width. The release at the end must not count as a header
    // click either, so the column stays unsorted.
    EXPECT_EQ(list->Columns()[0]->OrigWidth(), 150.0f);
    EXPECT_EQ(list->Columns()[0]->SortState(), TQvFMXListViewColumnSort::Off);
    // Five pixels beside the separator is a header click on the next column.
    Mouse(*list, QEvent::MouseButtonPress, {255, 10});
    Mouse(*list, QEvent::MouseButtonRelease, {255, 10});
    EXPECT_EQ(list->Columns()[0]->Width(), 250.0f);
    EXPECT_EQ(list->Columns()[1]->SortState(), TQvFMXListViewColumnSort::Ascending);
}

TEST(ListViewMouse, ClicksFocusAndSelectByModifiers) {
    auto list = MakeList(6, false, 200, 200);
    int clicks = 0, doubles = 0;
    list->OnClick = [&](TQvFMXCustomListView*) { ++clicks; };
    list->OnDblClick = [&](TQvFMXCustomListView*) { ++doubles; };
    // Six rows take 144 of the 200 pixels, so nothing scrolls and row i covers y from i * 24 up
    // to, but not including, (i + 1) * 24.
    Click(*list, {50, 0}); // no header: y = 0 is the first row
    EXPECT_EQ(FocusedIndex(*list), 0);
    EXPECT_EQ(list->Selected().size(), 1u);
    EXPECT_EQ(clicks, 1);

    // Multi-select off: the selection follows the focus whatever the modifiers.
    Click(*list, {50, 30}, Qt::ControlModifier);
    EXPECT_EQ(FocusedIndex(*list), 1);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{list->Rows()[1]}));
    Click(*list, {50, 60}, Qt::ShiftModifier);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{list->Rows()[2]}));
    // Puts the focus and the selection on row 1, the starting point for the multi-select clicks
    // that follow.
    Click(*list, {50, 30});

    list->SetMultiSelect(true);
    // Ctrl adds row 2 to the selected row 1 and moves the focus there, from where the Shift click
    // below extends.
    Click(*list, {50, 60}, Qt::ControlModifier);
    EXPECT_EQ(list->Selected().size(), 2u);
    list->Rows()[4]->SetVisible(false);
    // The row was hidden directly, so Calc has to run before the click: only then does row 5 move
    // up from 120 to 96.
    list->Rows().Calc();
    Click(*list, {50, 4 * 24 + 5}, Qt::ShiftModifier); // from row 2 to row 5 (now at 96)
    EXPECT_EQ(FocusedIndex(*list), 5);
    EXPECT_TRUE(list->Rows()[3]->Selected());
    EXPECT_FALSE(list->Rows()[4]->Selected()); // hidden rows are not picked up
    // Rows 1 and 2 were selected before, and the range adds 3 and 5, which makes four.
    EXPECT_EQ(list->Selected().size(), 4u);

    // The double click is sent without the press and release that come before it in real use, so
    // the checks show what this event alone does.
    Mouse(*list, QEvent::MouseButtonDblClick, {50, 5});
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(FocusedIndex(*list), 0);
    EXPECT_EQ(list->Selected().size(), 4u); // a double click only moves the focus
    // A right press moves the focus to the row under the mouse and keeps the four selected rows,
    // unlike a plain left click.
    Mouse(*list, QEvent::MouseButtonPress, {50, 30}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(FocusedIndex(*list), 1);
    EXPECT_EQ(list->Selected().size(), 4u);
}

TEST(ListViewMouse, WheelScrollsByOneRow) {
    auto list = MakeList(20, false);
    QWidget* viewport = list->viewport();
    // A delta of 120 is one notch of a usual mouse wheel, negative when turned towards the user.
    // One notch scrolls by one row of 24.
    auto wheel = [&](int delta) {
        QWheelEvent event({10, 10}, viewport->mapToGlobal(QPointF(10, 10)), {}, {0, delta},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(list->verticalScrollBar()->value(), 48);
    wheel(120);
    EXPECT_EQ(list->verticalScrollBar()->value(), 24);
    // The view is scrolled by 24, so y = 5 in the viewport is 29 in the rows, which lies in row 1.
    Click(*list, {50, 5}); // rows are hit at the scroll position
    EXPECT_EQ(FocusedIndex(*list), 1);
}

TEST(ListViewKeys, MoveFocusOverVisibleRowsAndScroll) {
    auto list = MakeList(30, true); // 100 high: 60 of rows area, paging by 60
    // Hide rows 0, 1 and 29 (texts "0", "1", "29"); every other text lacks the letter q.
    for (int i : {0, 1, 29})
        list->Rows()[i]->SetVisible(false);
    // The rows were hidden one by one and not by Filter, so the test itself asks for new row
    // places and then for a new layout of the list.
    list->Rows().Calc();
    list->RecalcLayout();
    EXPECT_FALSE(list->KeyDown(Qt::Key_Down, Qt::NoModifier)); // needs a focused row
    // Home does not need a focused row, so it is the way in for a list without focus. It goes to
    // the first visible row, index 2.
    EXPECT_TRUE(list->KeyDown(Qt::Key_Home, Qt::NoModifier));
    EXPECT_EQ(FocusedIndex(*list), 2);
    // Up on the first visible row stays there, as rows 0 and 1 are hidden.
    list->KeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 2);
    list->KeyDown(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 3);
    list->KeyDown(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 5); // 24 + 2 + 60 lies in the row at 72 (index 5)
    list->KeyDown(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 28);
    const TQvFMXRowItem* last = list->Rows()[28];
    // The list scrolls just far enough to show the whole last visible row. 27 visible rows end at
    // 648, so with the header the value is 648 + 20 - 100 = 568.
    EXPECT_EQ(list->verticalScrollBar()->value(), static_cast<int>(last->Bottom() + 20 - 100));
    list->KeyDown(Qt::Key_PageDown, Qt::NoModifier); // on the last page: the last visible row
    EXPECT_EQ(FocusedIndex(*list), 28);
    list->KeyDown(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 26);
    list->KeyDown(Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // Already at the top, PageUp keeps the focus on the first visible row.
    list->KeyDown(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(FocusedIndex(*list), 2);

    // A key selects the row it moves to, alone (with Shift in a multi-select list, added);
    // the focus never lands on a hidden row.
    list->Rows()[10]->SetSelected(true);
    // Without multi-select, Shift makes no difference: row 10 loses its selection and the newly
    // focused row is the only one left.
    list->KeyDown(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{list->Focused()}));
    list->KeyDown(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(list->Selected(), (std::vector<TQvFMXRowItem*>{list->Focused()}));
    list->SetMultiSelect(true);
    // With multi-select on, Shift keeps the row selected before and adds the one moved to, giving
    // two.
    list->KeyDown(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->Selected().size(), 2u);
    list->SetMultiSelect(false);
    list->KeyDown(Qt::Key_Up, Qt::NoModifier); // back where it was
    // Every row is hidden now, the focused one too. End still counts as handled, but finds no
    // visible row to go to, so the focus stays on row 4.
    EXPECT_EQ(list->Filter("q", 0), 0);
    EXPECT_TRUE(list->KeyDown(Qt::Key_End, Qt::NoModifier));
    EXPECT_EQ(FocusedIndex(*list), 4);
    EXPECT_FALSE(list->KeyDown(Qt::Key_Left, Qt::NoModifier));

    // Key events reach the same handling; other keys go on to the parent.
    list->Filter("", 0);
    // Sent to the list itself, as Qt does with a key press when the widget has the keyboard focus.
    // The empty filter has made the rows visible again, so Down goes from row 4 to row 5.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list.get(), &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(FocusedIndex(*list), 5);
    // Return is no key the list acts on. The event has to stay unaccepted, since Qt hands only
    // such events on to the parent widget.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
