#include "app/NxPaneFollowGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace mrk {

NxPaneFollowGuard::NxPaneFollowGuard(QObject *parent)
    : QObject(parent)
{
    setObjectName("NxPaneFollowGuard");
}

NxPaneFollowGuard::~NxPaneFollowGuard()
{
    on = false;
    dropped = Qt::NoButton;
    watch();
}

void NxPaneFollowGuard::guard(QWidget *pane)
{
    if (pane)
        panes << pane;
}

void NxPaneFollowGuard::setOn(bool value)
{
    on = value;
    watch();
}

void NxPaneFollowGuard::watch()
{
    const bool wanted = on || dropped != Qt::NoButton;
    QCoreApplication *app = QCoreApplication::instance();
    if (wanted == watching || !app)
        return;
    watching = wanted;
    if (watching)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
}

bool NxPaneFollowGuard::guarded(const QObject *object) const
{
    if (!object->isWidgetType())
        return false;
    const QWidget *widget = static_cast<const QWidget *>(object);
    for (const QPointer<QWidget> &pane : panes) {
        if (pane && (pane == widget || pane->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool NxPaneFollowGuard::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (!(dropped & button) && !(on && guarded(object)))
            return false;
        dropped &= ~button;
        event->accept();
        watch();
        return true;
    }
    if (!on)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!guarded(object))
            return false;
        dropped |= static_cast<QMouseEvent *>(event)->button();
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        // The keys of the menus act before this (Save, Undo: on the page on
        // screen); what reaches the lists is theirs, a link of the text
        // followed with Enter among them.
        if (!guarded(object))
            return false;
        // Accepted, or the application hands it on to the widgets around
        // the list.
        event->accept();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!guarded(object))
            return false;
        // Refused: the drag shows that it cannot be dropped here.
        event->ignore();
        return true;
    default:
        return false;
    }
}

} // namespace mrk
