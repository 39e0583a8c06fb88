#include "view/NxRegionEditTool.h"

#include "view/NxViewLogging.h"
#include "view/NxViewPortGt.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTrainData.h"
#include "widgets/NxEditableRect.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace mrk {

namespace {

QPolygonF toPolygon(const std::vector<NxVector> &points)
{
    QPolygonF polygon;
    polygon.reserve(int(points.size()));
    for (const NxVector &v : points)
        polygon.append(QPointF(v.x, v.y));
    return polygon;
}

std::vector<NxVector> toVectors(const QPolygonF &polygon)
{
    std::vector<NxVector> points;
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points.emplace_back(float(p.x()), float(p.y()));
    return points;
}

} // namespace

NxRegionEditTool::NxRegionEditTool(NxViewPortGt &view, NxEditableRect *overlay) : NxTool(view), overlay(overlay) {}

bool NxRegionEditTool::dragging() const
{
    return current == State::DraggingVertex || current == State::DraggingOutline;
}

void NxRegionEditTool::placeHandles()
{
    polygon.viewPoints = view.zoomTransform().map(view.imageTransform().map(polygon.points));
    polygon.updateHandles(polygon.handleSize);
}

void NxRegionEditTool::sync()
{
    // A vertex held stays held if the polygon still has it; whatever else
    // the mouse held or hovered belonged to the overlay shown before.
    const int held = current == State::DraggingVertex ? polygon.grabbed : -1;
    current = State::Idle;
    const NxPageDocument *doc = view.document();
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0) {
        overlay->hide();
        polygon = NxEditablePolygon();
        return;
    }
    const NxGtRegion &r = doc->region(index);
    const QPolygonF outline = toPolygon(r.polygon);
    if (r.kind != 0) {
        polygon = NxEditablePolygon();
        if (!outline.isEmpty()) {
            overlay->setPoly(outline);
            overlay->show();
        } else {
            overlay->hide();
        }
        return;
    }
    overlay->hide();
    polygon = NxEditablePolygon(outline, r.contentType);
    // Handles are normally laid out while painting; doing it now lets a
    // press that comes before the next paint already find them.
    placeHandles();
    if (held >= 0 && held < polygon.points.size()) {
        polygon.grabbed = held;
        current = State::DraggingVertex;
    }
}

void NxRegionEditTool::commit()
{
    NxPageDocument *doc = view.document();
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0)
        return;
    const NxGtRegion &r = doc->region(index);
    const QPolygonF shown = r.kind == 1 ? overlay->getPoly() : polygon.points;
    if (shown.isEmpty())
        return;
    const std::vector<NxVector> outline = toVectors(shown);
    if (outline == r.polygon)
        return;
    for (const NxVector &v : outline) {
        // The overlays never make a corner that cannot be stored.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            view.syncOverlay();
            return;
        }
    }
    NxGtRegion after = r;
    after.polygon = outline;
    if (!view.pushEdit(NxPageCommand::changeRegion(doc, index, after, tr("Move Region"))))
        view.syncOverlay();
}

void NxRegionEditTool::hover(QPointF widgetPos)
{
    if (dragging())
        return;
    const bool inside = polygon.cursorAt(widgetPos).shape() == Qt::SizeAllCursor;
    current = inside ? State::OverOutline : State::Idle;
}

bool NxRegionEditTool::mousePressed(const NxToolMouse &mouse)
{
    current = State::Idle;
    if (polygon.isEmpty() || mouse.event->button() != Qt::LeftButton || mouse.exactlyAlt())
        return false;
    placeHandles();
    if (polygon.pickHandle(mouse.widgetPos) != 0) {
        qCDebug(lcView) << "vertex" << polygon.grabbed << "grabbed";
        current = State::DraggingVertex;
        return true;
    }
    if (polygon.viewPoints.containsPoint(mouse.widgetPos, Qt::OddEvenFill)) {
        polygon.lastPos = QPointF(0, 0);
        current = State::DraggingOutline;
        return true;
    }
    return false;
}

bool NxRegionEditTool::mouseMoved(const NxToolMouse &mouse)
{
    if (dragging() && mouse.leftDrag()) {
        polygon.moveTo(mouse.widgetPos, view.imageTransform(), view.zoomTransform());
        view.update();
        return true;
    }
    if (!mouse.leftDrag())
        hover(mouse.widgetPos);
    return false;
}

bool NxRegionEditTool::mouseReleased(const NxToolMouse &mouse)
{
    if (!dragging())
        return false;
    endGesture(GestureEnd::ForSave);
    hover(mouse.widgetPos);
    return true;
}

void NxRegionEditTool::paint(QPainter *painter)
{
    const NxPageDocument *doc = view.document();
    const int picked = doc ? doc->selectedIndex() : -1;
    // The rectangle overlay outlines the picked rectangle in its type's colour.
    if (picked >= 0 && doc->region(picked).kind == 1) {
        QPen pen(view.typeColor(doc->region(picked).contentType), 2);
        pen.setCosmetic(true);
        overlay->pen = pen;
    }
    polygon.draw(painter, view.imageTransform(), view.typeColorList());
}

QCursor NxRegionEditTool::cursor() const
{
    return QCursor(current == State::OverOutline || current == State::DraggingOutline ? Qt::SizeAllCursor
                                                                                        : Qt::ArrowCursor);
}

bool NxRegionEditTool::inGesture() const
{
    return dragging();
}

void NxRegionEditTool::endGesture(GestureEnd)
{
    // One edit per drag, made when the mouse lets go or something else needs the page.
    const bool wasDragging = dragging();
    polygon.lastPos = QPointF(0, 0);
    polygon.grabbed = -1;
    if (wasDragging)
        current = State::Idle;
    commit();
}

} // namespace mrk
