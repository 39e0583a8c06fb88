#pragma once

#include <QCursor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <QVector>

class QPainter;

namespace mrk {

// The polygon region being edited in the annotation view: its vertices, the
// handles drawn on them and the state of a drag. An empty polygon means that
// nothing is being edited.
class NxEditablePolygon
{
public:
    explicit NxEditablePolygon(const QPolygonF &points = QPolygonF(), int contentType = -1);

    bool isEmpty() const { return points.isEmpty(); }

    // Qt::SizeAllCursor inside the polygon but off its handles, else Qt::ArrowCursor.
    // pos in widget pixels.
    QCursor cursorAt(QPointF pos) const;
    // Grabs the vertex whose handle holds pos (widget pixels); whether one is held.
    bool grabHandle(QPointF pos);
    // Drags the held vertex, or the whole polygon, to pos (widget pixels).
    void moveTo(QPointF pos, QTransform imgMatrix, QTransform worldMatrix);
    // One square of 2 * size + 1 widget pixels around every vertex.
    void updateHandles(int size);
    // The outline in its content type's colour, with its handles.
    void draw(QPainter *painter, const QTransform &imgMatrix);

    // Vertices, image coordinates.
    QPolygonF points;
    // The vertices in widget pixels as of the last drawing or drag.
    QPolygonF viewPoints;
    // Index into points of the vertex held by the mouse; -1 = none. An index
    // rather than a pointer so that copies of the value stay valid.
    int grabbed;
    // Image position of the previous step of a whole-polygon drag; (0, 0) = none.
    QPointF lastPos;
    // Half size of a vertex handle, widget pixels.
    int handleSize;
    // One square per vertex, widget pixels.
    QVector<QRectF> handles;
    // Content type of the region being edited, for its colour.
    int contentType;
};

} // namespace mrk
