/*
 * Gives a tool its defaults: mouse and key events are refused, nothing is painted, the cursor is
 * an arrow and no gesture is under way, so a concrete tool overrides just what it handles.
 */
#include "view/NxTool.h"

#include <QMouseEvent>

namespace mrk {

bool NxToolMouse::leftDrag() const
{
    // False on the left button's own release, since buttons() then no longer includes it.
    return event->buttons() == Qt::LeftButton;
}

bool NxToolMouse::exactlyAlt() const
{
    return event->modifiers() == Qt::AltModifier;
}

NxTool::NxTool(NxViewPortGt &view) : view(view) {}

NxTool::~NxTool() = default;

void NxTool::activate() {}

void NxTool::deactivate() {}

bool NxTool::mousePressed(const NxToolMouse &)
{
    return false;
}

bool NxTool::mouseMoved(const NxToolMouse &)
{
    return false;
}

bool NxTool::mouseReleased(const NxToolMouse &)
{
    return false;
}

bool NxTool::mouseDoubleClicked(const NxToolMouse &)
{
    return false;
}

bool NxTool::keyPressed(const QKeyEvent *)
{
    return false;
}

void NxTool::paint(QPainter *) {}

QCursor NxTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

bool NxTool::inGesture() const
{
    return false;
}

void NxTool::endGesture(GestureEnd) {}

} // namespace mrk
