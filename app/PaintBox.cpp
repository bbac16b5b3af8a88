// Paint box.
#include "app/PaintBox.h"

#include "platform/gui/ExceptionGuard.h"

#include <QPainter>

// Lets OnPaint draw, guarded because exceptions must not pass through Qt's event handling.
void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    gui::Guard([&] { OnPaint(painter); });
}
