#include "app/NxPaneFollow.h"

#include "document/NxPageDocument.h"

#include <QEvent>
#include <QWidget>

namespace mrk {

namespace {

// Longer than any paint of a page, short enough to go unnoticed.
constexpr int kUnpaintedMs = 250;

} // namespace

NxPaneFollow::NxPaneFollow(QWidget *view, std::function<void(NxPageDocument *)> take, QObject *parent)
    : QObject(parent), view(view), take(std::move(take))
{
    setObjectName("NxPaneFollow");
    view->installEventFilter(this);
    unpainted.setSingleShot(true);
    unpainted.setInterval(kUnpaintedMs);
    connect(&unpainted, &QTimer::timeout, this, [this] { hand(arrivals); });
}

void NxPaneFollow::follow(NxPageDocument *next)
{
    ++arrivals;
    document = next;
    pending = true;
    if (!next || !view->isVisible()) {
        hand(arrivals);
    } else {
        holdBack.setOn(true);
        unpainted.start();
    }
}

bool NxPaneFollow::eventFilter(QObject *object, QEvent *event)
{
    if (pending && object == view && event->type() == QEvent::Paint) {
        // The paint runs inside the window's repaint, which flushes once
        // every widget has painted; a zero timer runs after that. The page
        // it is meant for goes with it.
        QTimer::singleShot(0, this, [this, arrival = arrivals] { hand(arrival); });
    }
    return QObject::eventFilter(object, event);
}

void NxPaneFollow::hand(int arrival)
{
    if (arrival != arrivals || !pending)
        return;
    pending = false;
    unpainted.stop();
    holdBack.setOn(false);
    take(document);
    emit followedSignal(document);
}

} // namespace mrk
