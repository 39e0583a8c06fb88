/*
 * Turns a left drag into a new rectangular region. The press fixes one corner, moves stretch
 * dragRect in image coordinates, and the release checks its size on screen and pushes a single
 * edit to the document. Until then the box exists only here, so cancel can drop it at any moment
 * without touching the page.
 */
#include "view/NxRectangleTool.h"

#include "view/NxViewLogging.h"
#include "view/NxViewPortGt.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "gttool/NxTrainData.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace mrk {

namespace {

// A new rectangle smaller than this on screen (pixels) is a click, not a region.
const qreal smallestDrag = 3;

} // namespace

NxRectangleTool::NxRectangleTool(NxViewPortGt &view)
    : NxTool(view), rectCursor(QPixmap(":/DirViewer/img/cursor-rect32.png"), 0, 0)
{
}

void NxRectangleTool::cancel()
{
    current = State::Idle;
    dragRect = QRectF();
}

void NxRectangleTool::deactivate()
{
    cancel();
}

bool NxRectangleTool::mousePressed(const NxToolMouse &mouse)
{
    if (!view.document() || !mouse.leftDrag())
        return false;
    qCDebug(lcView) << "rectangle started";
    view.finishEditing();
    dragRect = QRectF(mouse.imagePos, QSizeF(0, 0));
    current = State::Dragging;
    return true;
}

bool NxRectangleTool::mouseMoved(const NxToolMouse &mouse)
{
    if (current != State::Dragging || !mouse.leftDrag())
        return false;
    // Whole image pixels, so that the box's sides stay on the pixel grid.
    const QPoint q = view.imageTransform().inverted().map(
        view.zoomTransform().inverted().map(mouse.widgetPos.toPoint()));
    // The pressed corner stays put and the size carries the sign: a press at x 100 with the mouse
    // now at 80 gives a width of -20, which normalized() turns into 80 to 100.
    dragRect.setWidth(q.x() - dragRect.x());
    dragRect.setHeight(q.y() - dragRect.y());
    view.update();
    return true;
}

bool NxRectangleTool::mouseReleased(const NxToolMouse &)
{
    if (current != State::Dragging)
        return false;
    // Taken before cancel, which empties dragRect. The tool is idle again by the time the document
    // changes.
    const QRectF r = dragRect.normalized();
    cancel();
    NxPageDocument *doc = view.document();
    // Measured through both transforms: a 10x10 box at a total scale of 0.25 shows as 2.5 pixels,
    // under the limit of 3, and is dropped; at 0.5 it shows as 5 and becomes a region.
    const QRectF shown = view.zoomTransform().mapRect(view.imageTransform().mapRect(r));
    if (doc && r.width() > 0 && r.height() > 0 && shown.width() >= smallestDrag && shown.height() >= smallestDrag) {
        QPolygonF corners;
        corners << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
        // The type is part of the drawing, so that one undo takes both back.
        NxGtRegion region(corners, 1);
        region.contentType = doc->newRegionType();
        if (view.pushEdit(NxPageCommand::addRegion(doc, region,
                                                   tr("Draw Rectangle"))))
            view.regionDrawn(doc->regionCount() - 1);
        view.updateRotationEnabled();
    }
    view.update();
    return true;
}

bool NxRectangleTool::mouseDoubleClicked(const NxToolMouse &)
{
    // The press of the double click started a box on the spot; the click picks instead.
    cancel();
    return false;
}

bool NxRectangleTool::keyPressed(const QKeyEvent *event)
{
    if (current != State::Dragging)
        return false;
    const bool onlyShift = event->modifiers() == Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_L:
        cancel();
        return true;
    // Shift+Delete is left unhandled; Delete with no modifier or a different one drops the box.
    case Qt::Key_Delete:
        if (onlyShift)
            return false;
        cancel();
        return true;
    default:
        return false;
    }
}

void NxRectangleTool::paint(QPainter *painter)
{
    if (current != State::Dragging)
        return;
    QColor c = NxContentType::of(0).colour();
    painter->save();
    QPen pen(c);
    pen.setCosmetic(true);
    painter->setPen(pen);
    c.setAlpha(70);
    painter->setBrush(QBrush(c, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawRect(view.imageTransform().mapRect(dragRect.normalized()));
    painter->restore();
}

QCursor NxRectangleTool::cursor() const
{
    return rectCursor;
}

bool NxRectangleTool::inGesture() const
{
    return current == State::Dragging;
}

void NxRectangleTool::endGesture(GestureEnd why)
{
    // Other reasons leave the drag going. On a page change the box has to go, as its coordinates
    // belong to the old page.
    if (why == GestureEnd::PageChanges)
        cancel();
}

} // namespace mrk
