#pragma once

#include <QList>
#include <QMenuBar>
#include <QPointer>

class QEnterEvent;
class QMenu;
class QTimer;

namespace mrk {

// A menu bar that can hide itself a while after use and come back on demand.
class NxMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    // timeToShow in milliseconds; -1 = the bar never hides itself
    explicit NxMenuBar(QWidget *parent, int timeToShow = -1);

    // Menus must come through here so that an open menu keeps the bar up.
    QMenu *addMenu(const QString &title);
    void setTimeToShow(int ms);
    int getTimeToShow() const { return timeToShow; }

public slots:
    // Shows a hidden bar, or hides a shown one (the same key toggles it).
    void showMenu();
    void hideMenu();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<QMenu *> menus;
    bool active = false;      // the mouse is over the bar
    int timeToShow = -1;      // milliseconds
    QPointer<QTimer> timer;
};

} // namespace mrk
