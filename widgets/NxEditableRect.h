#pragma once

#include "nxcore/NxRotatingRect.h"
#include "nxcore/NxVector.h"

#include <QCursor>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QTransform>
#include <QVector>
#include <QWidget>

namespace mrk {

class NxTransformRect;

// Transparent overlay through which the user spans, moves, rotates and resizes
// one rectangle at any angle. The corners live in image coordinates; what the
// user sees and touches goes through the view's image and world transforms.
// The widget is masked to the rectangle and its visible handles (eight for the
// size, one on a stalk for turning), so the view underneath keeps the mouse
// everywhere else, right up to the outline.
class NxEditableRect : public QWidget
{
    Q_OBJECT

public:
    // The drag in progress: none, spanning a new rectangle, turning it, moving it.
    enum class State { Idle, Drawing, Rotating, Moving };

    explicit NxEditableRect(const QPolygonF& corners = QPolygonF(), QWidget* parent = nullptr,
                            Qt::WindowFlags f = Qt::WindowFlags());

    // Corners in image coordinates, numbered around the rectangle.
    void setPoly(const QPolygonF& corners);
    QPolygonF getPoly() const;

    void setVisible(bool visible) override;

    // Widget pixels to image coordinates.
    QPointF mapToImage(const QPointF& point) const;
    void updateMask();

    NxTransformRect* ctrlPoint(int idx) const { return ctrlPoints.value(idx); }
    // Centre of the turning handle, widget pixels; a null point while the
    // rectangle is empty.
    QPointF rotateHandleCenter() const;
    // Where a press turns the rectangle, widget pixels.
    QRectF rotateHandleRect() const;

    // Image to view coordinates; owned by the view, may be null.
    QTransform* imgMatrix;
    // The view's zoom, pan and rotation; owned by the view, may be null.
    QTransform* worldMatrix;
    // Outline pen; its colour, made translucent, also fills the rectangle.
    QPen pen;

signals:
    // A drag of the rectangle, its body or one of its handles, has ended; the
    // corners may have changed.
    void editFinishedSignal();

public slots:
    // point: the dragged handle's new top-left, widget pixels.
    void updateCorner(int idx, QPointF point, bool isShiftDown);
    void updateDiagonal(int idx);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF mapToWidget(const QPointF& point) const;
    // Where handle idx sits on the rectangle (corner or edge midpoint), widget pixels.
    QPointF handleAnchor(int idx) const;
    // Top-left of handle idx as painted, widget pixels.
    QPoint handleTopLeft(int idx) const;
    // The edge whose midpoint carries the turning handle: the one chosen for
    // this rectangle, else the top one on screen.
    int rotateEdgeNow() const;
    void rememberGrabOffset(int idx);

    State state;
    QPointF posGrab;  // image coordinates
    NxVector diagonal; // of the corner whose handle was pressed last
    QWidget* parentView; // the view underneath, which gets Alt drags and keys
    NxRotatingRect rect;
    QVector<NxTransformRect*> ctrlPoints;
    QCursor rotatingCursor;
    // From the pressed handle's top-left to the point it drags, widget pixels.
    QPointF grabOffset;
    // Edge carrying the turning handle, chosen (the top one on screen) when
    // the rectangle is set; -1 while none is.
    int rotateEdge = -1;
};

} // namespace mrk
