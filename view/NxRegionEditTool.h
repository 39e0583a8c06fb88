#pragma once

#include "view/NxEditablePolygon.h"
#include "view/NxTool.h"

#include <QCoreApplication>

namespace mrk {

class NxEditableRect;

// Edits the picked region in place. A rectangle region is edited through the
// rotating rectangle overlay, a child widget that takes the mouse over its
// outline and handles by itself; a polygon region through this tool, which
// the view asks before the current tool: a press on a vertex handle grabs
// that vertex, one inside the outline moves it whole, anywhere else the
// current tool works as usual. Each drag ends in one edit.
class NxRegionEditTool : public NxTool
{
    Q_DECLARE_TR_FUNCTIONS(NxRegionEditTool)

public:
    enum class State {
        Idle,
        // The mouse hovers inside the picked polygon: a press moves it whole.
        OverOutline,
        DraggingVertex,
        DraggingOutline
    };

    // overlay: the rectangle overlay, a child of the view.
    NxRegionEditTool(NxViewPortGt &view, NxEditableRect *overlay);

    State state() const { return current; }
    NxEditableRect *rectangleOverlay() const { return overlay; }

    // Makes the overlays show the picked region as the document has it.
    void sync();
    // Writes a changed outline of the picked region back, as one edit.
    void commit();
    // Follows the mouse without a button (widget pixels): whether a press
    // there would move the picked polygon.
    void hover(QPointF widgetPos);
    // Deletes the picked region, or else the picked text line, as one edit;
    // true when a region went.
    bool deletePicked();
    // Replaces the picked region by a text line at its lower edge, as one
    // edit (across the page; on another tool's page, across the region,
    // which stays); true when it was done.
    bool turnPickedIntoLine();

    bool mousePressed(const NxToolMouse &mouse) override;
    bool mouseMoved(const NxToolMouse &mouse) override;
    bool mouseReleased(const NxToolMouse &mouse) override;
    void paint(QPainter *painter) override;
    QCursor cursor() const override;
    bool inGesture() const override;
    void endGesture(GestureEnd why) override;

private:
    bool dragging() const;
    // Lays out the handles for the view as it is now, not as last painted.
    void placeHandles();

    State current = State::Idle;
    NxEditableRect *overlay;
    // The picked polygon region; empty when none is picked or the picked
    // region is a rectangle.
    NxEditablePolygon polygon;
};

} // namespace mrk
