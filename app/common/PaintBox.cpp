// Paint box.
#include "app/common/PaintBox.h"

#include "platform/gui/ExceptionGuard.h"

#include <QMouseEvent>
#include <QPainter>

// Hands paint and mouse-press events to the owner's callbacks inside gui::Guard; without a mouse
// callback, a press gets QWidget's default handling.
void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    gui::Guard([&] { OnPaint(painter); });
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (!OnMouseDown) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    gui::Guard([&] { OnMouseDown(at.x(), at.y()); });
}
