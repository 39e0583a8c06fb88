/*
 * Holds a polygon in image coordinates while it is edited in widget pixels. draw() maps the
 * vertices to the widget and rebuilds the handles, and cursorAt() and grabHandle() test against
 * that result, so they depend on an earlier drawing. Whether grabHandle() found a vertex decides
 * if moveTo() drags that one or the whole outline.
 */
#include "view/NxEditablePolygon.h"

#include "gttool/NxContentType.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace mrk {

NxEditablePolygon::NxEditablePolygon(const QPolygonF &points, int contentType)
    : points(points), grabbed(-1), lastPos(0, 0), handleSize(4), contentType(contentType)
{
}

QCursor NxEditablePolygon::cursorAt(QPointF pos) const
{
    if (points.isEmpty())
        return QCursor(Qt::ArrowCursor);
    for (const QRectF &handle : handles) {
        if (handle.contains(pos))
            return QCursor(Qt::ArrowCursor);
    }
    if (viewPoints.containsPoint(pos, Qt::OddEvenFill))
        return QCursor(Qt::SizeAllCursor);
    return QCursor(Qt::ArrowCursor);
}

bool NxEditablePolygon::grabHandle(QPointF pos)
{
    if (points.isEmpty())
        return false;
    // A miss must leave no vertex held, or the next moveTo() would drag the old one instead of the
    // whole polygon.
    grabbed = -1;
    // Where handles overlap the last one wins, as it is drawn on top.
    for (int i = 0; i < handles.size() && i < points.size(); ++i) {
        if (handles[i].contains(pos))
            grabbed = i;
    }
    return grabbed >= 0;
}

void NxEditablePolygon::moveTo(QPointF pos, QTransform imgMatrix, QTransform worldMatrix)
{
    if (points.isEmpty())
        return;
    viewPoints = worldMatrix.map(imgMatrix.map(points));
    // Undoes the mapping of draw() in reverse order, world transform first, because the points are
    // kept in image coordinates.
    const QPointF p = imgMatrix.inverted().map(worldMatrix.inverted().map(pos));
    if (grabbed >= 0 && grabbed < points.size()) {
        points[grabbed] = p;
        return;
    }
    // The first step of a drag only records where it started.
    if (!lastPos.isNull())
        points.translate(p - lastPos);
    // Nothing here clears it when a drag ends: it has to be (0, 0) again before a new one, or the
    // polygon jumps by the distance between the two.
    lastPos = p;
}

void NxEditablePolygon::updateHandles(int size)
{
    if (points.isEmpty())
        return;
    handles.clear();
    // With size 4, a vertex at x = 100 gets a square from 95.5 to 104.5.
    handles.reserve(viewPoints.size());
    for (const QPointF &v : viewPoints)
        handles.append(QRectF(v.x() - size - 0.5, v.y() - size - 0.5, 2 * size + 1, 2 * size + 1));
}

void NxEditablePolygon::draw(QPainter *painter, const QTransform &imgMatrix)
{
    if (!painter || points.isEmpty())
        return;

    viewPoints = painter->worldTransform().map(imgMatrix.map(points));
    updateHandles(handleSize);

    painter->save();
    // viewPoints already include the world transform; left on, it would be applied twice.
    painter->setWorldMatrixEnabled(false);

    QColor c = NxContentType::of(contentType).colour();
    QPen pen(c, 2);
    pen.setCosmetic(true);
    // The pen has its own copy of the colour by now, so only the filling turns translucent.
    c.setAlpha(70);
    painter->setPen(pen);
    painter->setBrush(QBrush(c, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPolygon(viewPoints, Qt::OddEvenFill);

    QPen handlePen(QColor(0, 0, 0, 255), 1);
    handlePen.setCosmetic(true);
    painter->setPen(handlePen);
    painter->setBrush(QBrush(QColor(255, 255, 255, 200)));
    for (const QRectF &handle : handles)
        painter->drawRect(handle);

    painter->setWorldMatrixEnabled(true);
    painter->restore();
}

} // namespace mrk
