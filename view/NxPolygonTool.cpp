#include "view/NxPolygonTool.h"

#include "view/NxViewPortGt.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "gttool/NxTrainData.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QVector2D>

namespace mrk {

namespace {

// A click closer than this to the first vertex (widget pixels) closes the polygon.
const float closingDistance = 20.0f;

} // namespace

NxPolygonTool::NxPolygonTool(NxViewPortGt &view)
    : NxTool(view), polyCursor(QPixmap(":/DirViewer/img/cursor-poly32.png"), 0, 0)
{
}

void NxPolygonTool::discard()
{
    current = State::Idle;
    points.clear();
    mousePoint = QPointF();
}

void NxPolygonTool::deactivate()
{
    discard();
}

bool NxPolygonTool::mousePressed(const NxToolMouse &mouse)
{
    if (!view.document() || !mouse.leftDrag())
        return false;
    if (current == State::Idle) {
        view.finishEditing();
        discard();
        current = State::Drawing;
    }
    if (points.size() >= 3) {
        const QPointF first = view.imageToWidget(points[0]);
        // The click that closes is not a vertex of its own.
        if (QVector2D(first - mouse.widgetPos).length() < closingDistance) {
            close();
            view.update();
            return true;
        }
    }
    points.append(mouse.imagePos);
    view.update();
    return true;
}

bool NxPolygonTool::mouseMoved(const NxToolMouse &mouse)
{
    if (current != State::Drawing)
        return false;
    // The rubber band to the mouse follows it, with or without a button.
    mousePoint = mouse.imagePos;
    view.update();
    return true;
}

bool NxPolygonTool::mouseDoubleClicked(const NxToolMouse &mouse)
{
    if (current != State::Drawing)
        return false;
    // The presses of this double click have just started a polygon (one or
    // two vertices on the spot): it goes, and the click picks. Anything else
    // is a polygon in the making that a double click must not disturb.
    bool startedHere = points.size() <= 2;
    for (const QPointF &p : std::as_const(points)) {
        if (QVector2D(view.imageToWidget(p) - mouse.widgetPos).length() > 4.0f)
            startedHere = false;
    }
    if (!startedHere)
        return true;
    discard();
    return false;
}

bool NxPolygonTool::keyPressed(const QKeyEvent *event)
{
    if (current != State::Drawing)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        discard();
        return true;
    case Qt::Key_Delete:
        if (event->modifiers() == Qt::ShiftModifier)
            return false;
        [[fallthrough]];
    case Qt::Key_L:
        // The last vertex goes, never the first: Escape gives up the polygon.
        if (points.size() > 1) {
            points.removeLast();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool NxPolygonTool::close()
{
    NxPageDocument *doc = view.document();
    if (!doc || points.size() < 3) {
        current = State::Idle;
        return false;
    }
    const QPolygonF outline = points;
    discard();
    // The type is part of the drawing, so that one undo takes both back.
    NxGtRegion region(outline, 0);
    region.contentType = doc->newRegionType();
    if (view.pushEdit(NxPageCommand::addRegion(doc, region, tr("Draw Polygon"))))
        view.regionDrawn(doc->regionCount() - 1);
    view.updateRotationEnabled();
    return true;
}

void NxPolygonTool::paint(QPainter *painter)
{
    if (current != State::Drawing || points.isEmpty())
        return;
    painter->save();
    QPen pen(NxContentType::of(0).colour(), 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QTransform &imgMatrix = view.imageTransform();
    const QPolygonF p = imgMatrix.map(points);
    for (int i = 1; i < p.size(); ++i)
        painter->drawLine(p[i], p[i - 1]);

    if (!mousePoint.isNull()) {
        pen.setDashPattern({5, 5});
        painter->setPen(pen);
        painter->drawLine(p.last(), imgMatrix.map(mousePoint));
    }
    painter->restore();
}

QCursor NxPolygonTool::cursor() const
{
    return polyCursor;
}

bool NxPolygonTool::inGesture() const
{
    return current == State::Drawing;
}

void NxPolygonTool::endGesture(GestureEnd why)
{
    if (why == GestureEnd::PageChanges)
        discard();
}

} // namespace mrk
