/*
 * Translates key presses into calls on the annotation view and keeps no state of its own. Both
 * methods return whether the key was taken, even if the command found nothing to do.
 */
#include "view/NxAnnotationKeys.h"

#include "view/NxViewPortGt.h"
#include "document/NxPageDocument.h"

#include <QKeyEvent>

namespace mrk {

bool NxAnnotationKeys::keyPressed(const QKeyEvent *e)
{
    // An exact comparison: with Ctrl+Shift+Delete it is false, so the plain Delete command runs.
    const bool onlyShift = e->modifiers() == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        // Escape works in steps: while words are being searched for it only stops the search, and
        // editing and line selection stay until the next press.
        if (view.findingWords()) {
            view.cancelFindWords();
            break;
        }
        view.finishEditing();
        if (NxPageDocument *doc = view.document())
            doc->selectLine(-1);
        break;
    case Qt::Key_Delete:
        if (onlyShift)
            view.removeWord();
        else
            view.deleteRegion();
        break;
    case Qt::Key_Insert:
        if (onlyShift)
            view.joinWord();
        else
            view.hyphenateWord();
        break;
    case Qt::Key_L:
        view.regionToLine();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        view.editTranscription();
        break;
    default:
        return false;
    }
    return true;
}

bool NxAnnotationKeys::tabPressed(const QKeyEvent *e)
{
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (!tab || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    NxPageDocument *doc = view.document();
    if (!doc || doc->regionCount() == 0)
        return true;
    // In the page's order, round at its ends; from none picked, the first or the last.
    const int n = doc->regionCount();
    // Going back adds n - 1 rather than subtracting 1, which keeps the remainder from turning
    // negative: with 5 regions, index 0 leads to (0 + 4) % 5 = 4.
    const int i = view.selectedIndex();
    if (e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier))
        view.pickRegion(i < 0 ? n - 1 : (i + n - 1) % n);
    else
        view.pickRegion(i < 0 ? 0 : (i + 1) % n);
    return true;
}

} // namespace mrk
