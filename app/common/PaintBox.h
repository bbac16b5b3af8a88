// A plain widget whose painting is done by its owner window through OnPaint.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Paints the whole widget; exceptions are reported, never passed to Qt.
    std::function<void(QPainter&)> OnPaint;
    // A mouse button went down at (x, y) in the widget's pixels; exceptions are reported.
    std::function<void(double x, double y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
