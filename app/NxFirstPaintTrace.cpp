#include "app/NxFirstPaintTrace.h"

#include "app/NxAppLogging.h"
#include "loader/NxImageLoader.h"
#include "view/NxViewPortGt.h"

#include <QEvent>
#include <QTimer>

namespace mrk {

void NxFirstPaintTrace::watch(NxViewPortGt *view)
{
    if (view && lcApp().isDebugEnabled())
        new NxFirstPaintTrace(view);
}

NxFirstPaintTrace::NxFirstPaintTrace(NxViewPortGt *view)
    : QObject(view), view(view)
{
    view->installEventFilter(this);
    // The title is the loader's last word on a page: the image is in the view by then.
    connect(view->getLoader(), &NxImageLoader::updateTitleSignal, this, [this]() { arrived = true; });
}

bool NxFirstPaintTrace::eventFilter(QObject *object, QEvent *event)
{
    // The first page may have reached the view before the trace was set up.
    if (!arrived && event->type() == QEvent::Paint)
        arrived = view->document() || !view->unreadablePath().isEmpty();
    if (arrived && event->type() == QEvent::Paint) {
        object->removeEventFilter(this);
        // The paint runs inside the window's repaint, which flushes once every
        // widget has painted; a zero timer runs after that.
        QTimer::singleShot(0, this, [this]() {
            qCDebug(lcApp, "first page painted");
            deleteLater();
        });
    }
    return QObject::eventFilter(object, event);
}

} // namespace mrk
