#include "widgets/NxTransformRect.h"

#include "nxcore/NxRotatingRect.h"
#include "widgets/NxWidgetsLogging.h"

#include <QDebug>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mrk {

NxTransformRect::NxTransformRect(int idx, NxRotatingRect* rect, QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
    , rect(rect)
    , initialPos(0, 0)
    , posGrab(0, 0)
    , parentIdx(idx)
    , handleSize(9, 9)
{
    setObjectName("NxTransformRect");
    resize(handleSize);
    setCursor(Qt::CrossCursor);
}

void NxTransformRect::draw(QPainter* painter)
{
    const bool worldEnabled = painter->worldMatrixEnabled();
    painter->setWorldMatrixEnabled(false);
    painter->save();

    QPen outline(QColor(0, 0, 0), 1);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(QColor(255, 255, 255, 200));
    const QRectF g = geometry();
    // The square drawn is the square that takes the mouse: nothing beside
    // the outline that cannot be seen grabs a press.
    painter->drawRect(QRectF(g.x() + 0.5, g.y() + 0.5, g.width() - 1, g.height() - 1));

    painter->restore();
    painter->setWorldMatrixEnabled(worldEnabled);
}

void NxTransformRect::mousePressEvent(QMouseEvent* event)
{
    qCDebug(lcWidgets) << "mouse pressed control point";
    if (event->button() != Qt::LeftButton)
        return;
    posGrab = event->globalPosition();
    initialPos = pos();
    emit updateDiagonal(parentIdx);
}

void NxTransformRect::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit releasedSignal(parentIdx);
    qCDebug(lcWidgets) << "mouse pressed control point";
}

void NxTransformRect::mouseMoveEvent(QMouseEvent* event)
{
    qCDebug(lcWidgets) << "mouse move control point";
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The handle itself stays put: the rectangle places it on the next paint,
    // where the rectangle's rules may have taken the corner elsewhere.
    const QPointF point = initialPos + (event->globalPosition() - posGrab);
    emit ctrlMovedSignal(parentIdx, point, event->modifiers() == Qt::ShiftModifier);
}

void NxTransformRect::enterEvent(QEnterEvent* event)
{
    if (rect)
        setCursor(rect->getCursorShape(parentIdx));
    QWidget::enterEvent(event);
}

} // namespace mrk
