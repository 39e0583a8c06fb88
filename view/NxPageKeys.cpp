/*
 * Turns a key event into a page move on the view passed in and reports whether the key was used,
 * keeping no state.
 */
#include "view/NxPageKeys.h"

#include "view/NxViewPort.h"

#include <QKeyEvent>

namespace mrk {

bool NxPageKeys::pressed(const QKeyEvent *e, NxViewPort &view)
{
    // PageUp and PageDown on the keypad carry KeypadModifier, which would otherwise make them fail
    // the plain test.
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_PageDown:
        if (!plain)
            return false;
        view.pageDown();
        return true;
    case Qt::Key_PageUp:
        if (!plain)
            return false;
        view.pageUp();
        return true;
    case Qt::Key_Space:
        if (plain)
            view.pageDown();
        else if (shift)
            view.pageUp();
        else
            return false;
        return true;
    default:
        return false;
    }
}

} // namespace mrk
