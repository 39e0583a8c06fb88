/*
 * Passes mouse presses, moves and releases on to the view, which does the moving of the page; the
 * tool itself keeps only its drag state and the cursor to show.
 */
#include "view/NxPanTool.h"

#include "view/NxViewPortGt.h"

#include <QMouseEvent>
#include <QPixmap>

namespace mrk {

NxPanTool::NxPanTool(NxViewPortGt &view)
    : NxTool(view), handCursor(QPixmap(":/DirViewer/img/cursor32.png"), 0, 0)
{
}

bool NxPanTool::mousePressed(const NxToolMouse &mouse)
{
    view.grabPage(mouse.widgetPos);
    current = State::Dragging;
    return true;
}

bool NxPanTool::mouseMoved(const NxToolMouse &mouse)
{
    view.dragPage(mouse.widgetPos, mouse.event->buttons());
    return true;
}

bool NxPanTool::mouseReleased(const NxToolMouse &)
{
    view.releasePage();
    current = State::Idle;
    return true;
}

QCursor NxPanTool::cursor() const
{
    // The open hand says that there is more of the page to drag into view.
    if (view.zoomTransform().m11() > 1 && !view.zoomedImageFits())
        return QCursor(Qt::OpenHandCursor);
    // Reached at a horizontal scale of 1 or less, and also at 2 when the zoomed image still fits.
    return handCursor;
}

bool NxPanTool::inGesture() const
{
    return false;
}

void NxPanTool::endGesture(GestureEnd)
{
    current = State::Idle;
}

} // namespace mrk
