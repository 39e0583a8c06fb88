#include "widgets/NxEditableRect.h"

#include "widgets/NxTransformRect.h"
#include "widgets/NxWidgetsLogging.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <cmath>

namespace mrk {

namespace {

const int handleCount = 8;
const qreal stalkLength = 22;   // widget pixels from the edge to the turning handle
const qreal turnRadius = 5;     // widget pixels, drawn
const qreal turnReach = 6;      // widget pixels from its centre where a press turns

NxVector toVector(const QPointF& p)
{
    return NxVector(float(p.x()), float(p.y()));
}

QCursor makeRotatingCursor()
{
    const QPixmap pixmap(":/DirViewer/img/rotating-cursor.png");
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

NxEditableRect::NxEditableRect(const QPolygonF& corners, QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
    , imgMatrix(nullptr)
    , worldMatrix(nullptr)
    , state(State::Idle)
    , diagonal(-1, -1)
    , parentView(parent)
    , rotatingCursor(makeRotatingCursor())
{
    setObjectName("NxEditableRect");
    rect.corners = corners;
    setMouseTracking(true);
    // Keys belong to the view; a focus here would fall into the next widget
    // of the window when the rectangle is hidden again.
    setFocusPolicy(Qt::NoFocus);

    pen = QPen(QColor(0, 0, 0, 255), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);

    for (int i = 0; i < handleCount; ++i) {
        NxTransformRect* handle = new NxTransformRect(i, &rect, this);
        handle->hide();
        connect(handle, &NxTransformRect::ctrlMovedSignal, this, &NxEditableRect::updateCorner);
        connect(handle, &NxTransformRect::releasedSignal, this, &NxEditableRect::editFinishedSignal);
        connect(handle, &NxTransformRect::updateDiagonal, this, &NxEditableRect::updateDiagonal);
        connect(handle, &NxTransformRect::updateDiagonal, this, &NxEditableRect::rememberGrabOffset);
        ctrlPoints << handle;
    }
    qCDebug(lcWidgets) << "my size:" << geometry();
}

void NxEditableRect::setPoly(const QPolygonF& corners)
{
    // The turning handle stays on its edge while the same rectangle is
    // edited, so that a turn can go on where the last one let go; another
    // rectangle gets it on its top edge.
    if (corners != rect.corners) {
        rect.corners = corners;
        rotateEdge = -1;
        if (corners.size() >= 4 && !rect.isEmpty())
            rotateEdge = rotateEdgeNow();
    }
    updateMask();
    qCDebug(lcWidgets) << "poly updated...";
    update();
}

QPolygonF NxEditableRect::getPoly() const
{
    return rect.corners;
}

void NxEditableRect::setVisible(bool visible)
{
    if (visible) {
        for (NxTransformRect* handle : qAsConst(ctrlPoints))
            handle->show();
        setCursor(Qt::CrossCursor);
        qCDebug(lcWidgets) << "showing rectangle: " << rect.corners;
        qCDebug(lcWidgets) << "size: " << size();
        QWidget::setVisible(true);
        updateMask();
    } else {
        for (NxTransformRect* handle : qAsConst(ctrlPoints))
            handle->hide();
        QWidget::setVisible(false);
    }
}

QPointF NxEditableRect::mapToImage(const QPointF& point) const
{
    QPointF p = point;
    if (worldMatrix)
        p = worldMatrix->inverted().map(p);
    if (imgMatrix)
        p = imgMatrix->inverted().map(p);
    return p;
}

QPointF NxEditableRect::mapToWidget(const QPointF& point) const
{
    QPointF p = point;
    if (imgMatrix)
        p = imgMatrix->map(p);
    if (worldMatrix)
        p = worldMatrix->map(p);
    return p;
}

void NxEditableRect::updateMask()
{
    // A rectangle that is not spanned yet takes the press that starts
    // spanning it anywhere on the widget.
    if (rect.corners.size() < 4 || rect.isEmpty()) {
        clearMask();
        return;
    }
    QPolygonF corners;
    for (const QPointF& p : qAsConst(rect.corners))
        corners << mapToWidget(p);
    // The body and what is drawn to change it, nothing more: a press just
    // beside the outline belongs to the view and starts a new region.
    QRegion region(corners.toPolygon(), Qt::OddEvenFill);
    for (int i = 0; i < handleCount; ++i)
        region += QRect(handleTopLeft(i), ctrlPoints[i]->size());
    region += rotateHandleRect().toAlignedRect();
    setMask(region);
}

int NxEditableRect::rotateEdgeNow() const
{
    if (rotateEdge >= 0)
        return rotateEdge;
    int best = 0;
    qreal top = 0;
    for (int e = 0; e < 4; ++e) {
        const qreal y = (mapToWidget(rect.corners[e]).y() + mapToWidget(rect.corners[(e + 1) % 4]).y()) / 2;
        if (e == 0 || y < top - 0.5) {
            best = e;
            top = y;
        }
    }
    return best;
}

QPointF NxEditableRect::rotateHandleCenter() const
{
    if (rect.corners.size() < 4 || rect.isEmpty())
        return QPointF();
    const int e = rotateEdgeNow();
    const QPointF a = mapToWidget(rect.corners[e]);
    const QPointF b = mapToWidget(rect.corners[(e + 1) % 4]);
    const QPointF mid = (a + b) / 2;
    QPointF out = mid - mapToWidget(rect.getCenter());
    const qreal length = std::hypot(out.x(), out.y());
    if (length < 1e-6)
        return mid - QPointF(0, stalkLength);
    return mid + out / length * stalkLength;
}

QRectF NxEditableRect::rotateHandleRect() const
{
    const QPointF c = rotateHandleCenter();
    if (c.isNull())
        return QRectF();
    return QRectF(c - QPointF(turnReach, turnReach), QSizeF(2 * turnReach, 2 * turnReach));
}

QPoint NxEditableRect::handleTopLeft(int i) const
{
    const NxTransformRect* handle = ctrlPoints[i];
    const float w = handle->width();
    const float h = handle->height();
    float x;
    float y;
    if (i < 4) {
        const QPointF a = mapToWidget(rect.corners[i]);
        x = float(a.x()) - w / 2;
        y = float(a.y()) - h / 2;
    } else {
        const QPointF a = mapToWidget(rect.corners[i - 4]);
        const QPointF b = mapToWidget(rect.corners[(i - 3) % 4]);
        x = float(a.x() + b.x()) / 2 - w / 2;
        y = float(a.y() + b.y()) / 2 - h / 2;
    }
    return QPoint(int(x), int(y));
}

QPointF NxEditableRect::handleAnchor(int idx) const
{
    if (rect.corners.size() < 4)
        return QPointF();
    if (idx < 4)
        return mapToWidget(rect.corners[idx]);
    const QPointF a = mapToWidget(rect.corners[idx - 4]);
    const QPointF b = mapToWidget(rect.corners[(idx - 3) % 4]);
    return (a + b) / 2;
}

void NxEditableRect::rememberGrabOffset(int idx)
{
    NxTransformRect* handle = ctrlPoints.value(idx);
    if (!handle)
        return;
    // The handle reports its top-left, which painting rounds and offsets by half
    // its size; dragging by that point would make the corner jump away from
    // under the mouse on the first move.
    if (rect.isEmpty())
        grabOffset = QPointF(handle->width() / 2.0, handle->height() / 2.0);
    else
        grabOffset = handleAnchor(idx) - QPointF(handle->pos());
}

void NxEditableRect::updateCorner(int idx, QPointF point, bool isShiftDown)
{
    const NxVector d = isShiftDown ? diagonal : NxVector();
    rect.setPoint(idx, mapToImage(point + grabOffset), d);
    update();
}

void NxEditableRect::updateDiagonal(int idx)
{
    if (rect.isEmpty())
        diagonal = NxVector(-1, -1);
    else
        diagonal = rect.getDiagonal(idx);
}

void NxEditableRect::mousePressEvent(QMouseEvent* event)
{
    qCDebug(lcWidgets) << "mousepress edit rect";
    if (event->buttons() & Qt::LeftButton && event->modifiers() == Qt::AltModifier) {
        // Alt-drags pan the view underneath.
        event->setModifiers(Qt::NoModifier);
        event->ignore();
        return;
    }
    posGrab = mapToImage(event->position());
    if (rect.isEmpty()) {
        state = State::Drawing;
        rect.setAllCorners(posGrab);
        for (NxTransformRect* handle : qAsConst(ctrlPoints))
            handle->show();
    } else if (rotateHandleRect().contains(event->position())) {
        state = State::Rotating;
    } else {
        // The mask lets presses through only on the body and the handles.
        state = State::Moving;
    }
}

void NxEditableRect::mouseMoveEvent(QMouseEvent* event)
{
    qCDebug(lcWidgets) << "edit rect (mouse move)";
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool left = event->buttons() & Qt::LeftButton;
    if (m == Qt::AltModifier) {
        setCursor(left ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        event->setModifiers(Qt::NoModifier);
        event->ignore();
        return;
    }

    const QPointF pos = mapToImage(event->position());
    if (left || rect.isEmpty()) {
        if (rect.isEmpty())
            setCursor(Qt::CrossCursor);
        if (!left)
            return;
        if (state == State::Drawing) {
            const NxVector d = m == Qt::ShiftModifier ? NxVector(-1, -1) : NxVector();
            rect.setPoint(2, pos, d);
            update();
        } else if (state == State::Moving) {
            rect.corners.translate(pos - posGrab);
            posGrab = pos;
            update();
        } else if (state == State::Rotating) {
            const NxVector c = toVector(rect.getCenter());
            const NxVector toPos = c - toVector(pos);
            const NxVector toGrab = c - toVector(posGrab);
            float delta = std::atan2(toPos.y, toPos.x) - std::atan2(toGrab.y, toGrab.x);
            const bool snap = m == Qt::ShiftModifier;
            if (snap) {
                // Whatever the rectangle's angle is off the nearest multiple of
                // 45 degrees gets taken out of the turn.
                const double pi = 3.14159265358979323846;
                const float r = float(normAngle(rect.getAngle() + delta, -pi / 8, pi / 8));
                delta -= r;
            }
            const float cs = std::cos(delta);
            const float sn = std::sin(delta);
            auto turn = [&](const QPointF& p) {
                const NxVector v = toVector(p) - c;
                return QPointF(c.x + cs * v.x - sn * v.y, c.y + sn * v.x + cs * v.y);
            };
            for (QPointF& p : rect.corners)
                p = turn(p);
            // While snapping, the grab point turns only as far as the rectangle
            // did: the rest of the mouse's turn stays pending, so that many small
            // moves add up to the next 45 degrees instead of each being snapped
            // back to nothing.
            posGrab = snap ? turn(posGrab) : pos;
            update();
        }
        return;
    }

    if (rotateHandleRect().contains(event->position()))
        setCursor(rotatingCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

void NxEditableRect::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton && event->modifiers() == Qt::AltModifier) {
        setCursor(Qt::OpenHandCursor);
        event->setModifiers(Qt::NoModifier);
        event->ignore();
        return;
    }
    const bool dragged = state != State::Idle;
    state = State::Idle;
    // A rectangle just spanned gets its turning handle on its top edge.
    if (rotateEdge < 0 && rect.corners.size() >= 4 && !rect.isEmpty())
        rotateEdge = rotateEdgeNow();
    updateMask();
    update();
    if (dragged)
        emit editFinishedSignal();
}

void NxEditableRect::keyPressEvent(QKeyEvent* event)
{
    qCDebug(lcWidgets) << "key pressed rect";
    if (event->key() == Qt::Key_Alt)
        setCursor(Qt::OpenHandCursor);
    // The view handles every key, Escape included.
    event->ignore();
}

void NxEditableRect::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void NxEditableRect::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    qCDebug(lcWidgets) << "painting edit rect...";
    QPolygonF s;
    for (const QPointF& p : rect.getClosedPoly())
        s << mapToWidget(p);
    updateMask();

    QPainter painter(this);
    QColor fill = pen.color();
    fill.setAlpha(100);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawPolygon(s, Qt::OddEvenFill);
    painter.drawPoint(mapToWidget(rect.getCenter()));

    if (!rect.isEmpty() && s.size() >= 5) {
        // The turning handle on its stalk above the top edge.
        const int e = rotateEdgeNow();
        const QPointF mid = (s[e] + s[e + 1]) / 2;
        const QPointF knob = rotateHandleCenter();
        QPen stalk(QColor(0, 0, 0), 1);
        stalk.setCosmetic(true);
        painter.setPen(stalk);
        painter.drawLine(mid, knob);
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(knob, turnRadius, turnRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);

        for (int i = 0; i < handleCount; ++i) {
            NxTransformRect* handle = ctrlPoints[i];
            handle->move(handleTopLeft(i));
            handle->draw(&painter);
        }
    }
    painter.end();
}

} // namespace mrk
