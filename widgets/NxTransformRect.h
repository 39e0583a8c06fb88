#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>

class QPainter;

namespace mrk {

class NxRotatingRect;

// One of the eight grab handles of the editable rectangle: 0 to 3 sit on the
// corners, 4 to 7 on the edge midpoints (edge e runs from corner e to e + 1).
// The handle is a widget only to get its own mouse events and cursor; the
// rectangle paints it and places it on every paint.
class NxTransformRect : public QWidget
{
    Q_OBJECT

public:
    NxTransformRect(int idx, NxRotatingRect* rect, QWidget* parent = nullptr,
                    Qt::WindowFlags f = Qt::WindowFlags());

    // Paints the handle with the rectangle's painter, in the parent's coordinates.
    void draw(QPainter* painter);

    int index() const { return parentIdx; }

signals:
    // Handle index, the handle's new top-left in the parent's widget pixels,
    // and whether Shift alone is held.
    void ctrlMovedSignal(int idx, QPointF point, bool isShiftDown);
    // Handle index, sent on every left press before any move.
    void updateDiagonal(int idx);
    // Handle index, sent when the left button lets go of the handle.
    void releasedSignal(int idx);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    NxRotatingRect* rect;
    QPointF initialPos; // own top-left at the last press, parent's widget pixels
    QPointF posGrab;    // global mouse position at the last press
    int parentIdx;
    QSize handleSize;   // widget pixels, all of it drawn
};

} // namespace mrk
