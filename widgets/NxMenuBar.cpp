#include "NxMenuBar.h"

#include <QEnterEvent>
#include <QMenu>
#include <QTimer>

namespace mrk {

NxMenuBar::NxMenuBar(QWidget *parent, int timeToShow)
    : QMenuBar(parent)
    , timeToShow(timeToShow)
{
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &NxMenuBar::hideMenu);
    if (timeToShow != -1)
        timer->start(timeToShow);
}

QMenu *NxMenuBar::addMenu(const QString &title)
{
    QMenu *menu = QMenuBar::addMenu(title);
    menus.append(menu);
    return menu;
}

void NxMenuBar::setTimeToShow(int ms)
{
    timeToShow = ms;
}

void NxMenuBar::showMenu()
{
    if (timeToShow == -1)
        return;

    // Whether the bar is up inside its window: a bar of a window that is not
    // on screen yet counts as shown, so a hidden state restored at start-up
    // takes effect at once instead of after the countdown.
    if (!isHidden()) {
        if (timer)
            timer->stop();
        hideMenu();
    } else {
        if (timer)
            timer->start(timeToShow);
        show();
    }
}

void NxMenuBar::hideMenu()
{
    if (timeToShow == -1 || active)
        return;

    for (const QMenu *menu : std::as_const(menus)) {
        if (menu && menu->isVisible()) {
            if (timer)
                timer->start(timeToShow);
            return;
        }
    }
    hide();
}

void NxMenuBar::enterEvent(QEnterEvent *event)
{
    if (timeToShow != -1)
        active = true;
    QMenuBar::enterEvent(event);
}

void NxMenuBar::leaveEvent(QEvent *event)
{
    if (timeToShow != -1) {
        active = false;
        if (timer)
            timer->start(timeToShow);
    }
    // Always passed on: the bar drops its hover highlight here.
    QMenuBar::leaveEvent(event);
}

} // namespace mrk
