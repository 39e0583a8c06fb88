#include "app/NxFirstPaintTrace.h"

#include "app/NxAppLogging.h"
#include "loader/NxImageLoader.h"
#include "view/NxViewPort.h"

#include <QEvent>
#include <QTimer>

namespace mrk {

void NxFirstPaintTrace::watch(NxViewPort *view)
{
    if (view && lcApp().isDebugEnabled())
        new NxFirstPaintTrace(view);
}

NxFirstPaintTrace::NxFirstPaintTrace(NxViewPort *view)
    : QObject(view)
{
    view->installEventFilter(this);
    // The title is the loader's last word on a page: the image is in the view by then.
    connect(view->getLoader(), &NxImageLoader::updateTitleSignal, this, [this]() { arrived = true; });
}

bool NxFirstPaintTrace::eventFilter(QObject *object, QEvent *event)
{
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
