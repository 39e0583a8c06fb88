/*
 * Turns mouse presses, moves and releases into changes of the picked region's outline. The outline
 * being changed is a working copy, held in polygon or in the rectangle overlay; sync() fills it
 * from the document and commit() writes it back through the view's pushEdit(). In between, a drag
 * alters only the copy: mousePressed() sets the state, mouseMoved() moves the points and
 * mouseReleased() ends in endGesture(), which commits. Deleting a region or turning it into a line
 * commits first, so that both start from the outline on screen.
 */
#include "view/NxRegionEditTool.h"

#include "view/NxViewLogging.h"
#include "view/NxViewPortGt.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "gttool/NxTrainData.h"
#include "nxcore/NxLine.h"
#include "widgets/NxEditableRect.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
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

// A float widened to double and narrowed again keeps its value, so the conversion itself never
// makes an unmoved vertex look changed in commit().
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
    // Page coordinates go through the image transform first and the zoom second, which gives
    // widget pixels, the space mouse positions are compared in.
    polygon.viewPoints = view.zoomTransform().map(view.imageTransform().map(polygon.points));
    polygon.updateHandles(polygon.handleSize);
}

// Copies from the document only, so a change of the outline that was not committed is overwritten.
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
    // Only the index is compared: with vertex 4 of five held, an outline that comes back with four
    // points has indexes 0 to 3, and the drag ends.
    if (held >= 0 && held < polygon.points.size()) {
        polygon.grabbed = held;
        current = State::DraggingVertex;
    }
}

// Does nothing when no region is picked, or when the shown outline is empty or equal to the stored
// one, so callers need not check first. A click without a move thus leaves no edit.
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
    // The copy keeps the region's text and type; only the outline differs.
    NxGtRegion after = r;
    after.polygon = outline;
    if (!view.pushEdit(NxPageCommand::changeRegion(doc, index, after, tr("Move Region"))))
        view.syncOverlay();
}

void NxRegionEditTool::hover(QPointF widgetPos)
{
    // A drag must keep its state until endGesture(), or the release would not be taken as its end.
    if (dragging())
        return;
    // The polygon's own choice of cursor is the hit test: with any other shape, the state becomes
    // Idle.
    const bool inside = polygon.cursorAt(widgetPos).shape() == Qt::SizeAllCursor;
    current = inside ? State::OverOutline : State::Idle;
}

bool NxRegionEditTool::mousePressed(const NxToolMouse &mouse)
{
    current = State::Idle;
    if (polygon.isEmpty() || mouse.event->button() != Qt::LeftButton || mouse.exactlyAlt())
        return false;
    placeHandles();
    // Handles are tried before the inside, so a press that hits both takes the vertex.
    if (polygon.grabHandle(mouse.widgetPos)) {
        qCDebug(lcView) << "vertex" << polygon.grabbed << "grabbed";
        current = State::DraggingVertex;
        return true;
    }
    // With the odd-even rule, an area that a self-crossing outline encloses twice counts as
    // outside.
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
        // Both transforms are passed because the mouse is in widget pixels and the points are in
        // page coordinates.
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
    // Must come before hover(), which returns at once while a drag is on.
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
        // A cosmetic pen stays 2 pixels wide at every zoom.
        QPen pen(NxContentType::of(doc->region(picked).contentType).colour(), 2);
        pen.setCosmetic(true);
        overlay->pen = pen;
    }
    polygon.draw(painter, view.imageTransform());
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
    // The vertex and the state are let go before commit(): a sync() run during the edit would
    // otherwise find the vertex still held and resume the drag.
    polygon.lastPos = QPointF(0, 0);
    polygon.grabbed = -1;
    if (wasDragging)
        current = State::Idle;
    // Runs without a drag too, since the rectangle overlay handles the mouse itself and never sets
    // this tool's state.
    commit();
}

bool NxRegionEditTool::deletePicked()
{
    NxPageDocument *doc = view.document();
    if (!doc)
        return false;
    const int index = doc->selectedIndex();
    if (index < 0) {
        if (doc->selectedLine() >= 0)
            view.pushEdit(NxPageCommand::deleteLine(doc, doc->selectedLine()));
        return false;
    }
    commit();
    view.pushEdit(NxPageCommand::deleteRegion(doc, index));
    return true;
}

bool NxRegionEditTool::turnPickedIntoLine()
{
    NxPageDocument *doc = view.document();
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0)
        return false;
    // Written back first, so that the line follows the outline the user sees
    // and not the one the region had before it was moved.
    commit();

    // Taken after commit(), so it is the stored outline; it hides the member of the same name.
    const std::vector<NxVector> &polygon = doc->region(index).polygon;
    if (!doc->page().pageFile.empty()) {
        // Another tool's page keeps the region, as a text line along its lower edge.
        const NxGtRegion &region = doc->region(index);
        // An empty outline has to stop here, because polygon[0] is read below.
        if (region.contentType == 4 || polygon.empty()) {
            view.setInfo(tr("An image region cannot become a text line"), 3000);
            return false;
        }
        if (region.attrType == 2) {
            view.setInfo(tr("This region is a text line already"), 3000);
            return false;
        }
        // Since y grows downwards, the largest y is the lower edge: corners (10, 20) and (110, 60)
        // give a line from (10, 60) to (110, 60).
        float left = polygon[0].x, right = polygon[0].x, bottom = polygon[0].y;
        for (const NxVector &v : polygon) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::max(bottom, v.y);
        }
        view.pushEdit(NxPageCommand::regionToTextLine(doc, index, NxLine(left, bottom, right, bottom)));
        return true;
    }
    // Without an outline there is no height for a line, so the region just goes, and that counts
    // as done.
    if (polygon.empty()) {
        view.pushEdit(NxPageCommand::deleteRegion(doc, index));
        return true;
    }
    // Vertices 0 and 2 are opposite corners of a box, so the larger y is its lower edge.
    float y = polygon[0].y;
    // Works whichever corner comes first: y values of 20 and 60, or 60 and 20, both give 60.
    if (polygon.size() > 2) {
        if (polygon[2].y >= y)
            y = polygon[2].y;
    } else {
        // One or two points have no vertex 2, so the lowest point decides.
        for (const NxVector &v : polygon)
            y = std::max(y, v.y);
    }
    view.pushEdit(NxPageCommand::regionToLine(doc, index, NxLine(0.0f, y, float(doc->page().imageWidth), y)));
    return true;
}

} // namespace mrk
