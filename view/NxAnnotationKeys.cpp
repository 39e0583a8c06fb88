#include "view/NxAnnotationKeys.h"

#include "view/NxViewPortGt.h"
#include "document/NxPageDocument.h"

#include <QKeyEvent>

namespace mrk {

bool NxAnnotationKeys::keyPressed(const QKeyEvent *e)
{
    const bool onlyShift = e->modifiers() == Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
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
    if (e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier))
        view.pickPreviousRegion();
    else
        view.pickNextRegion();
    return true;
}

} // namespace mrk
