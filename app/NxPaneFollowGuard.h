#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <Qt>

class QWidget;

namespace mrk {

// Holds back the user's input to the lists beside the page while they still
// show the page before: for the frame between a page's arrival and its
// first paint, a click, a key or a drop aimed at what the lists show would
// act on a page no longer on screen (the Sort button, a row dragged in its
// order) or pick on the new page the row or word of the old one. Such input
// is dropped: the lists take the new page a frame later, and what the user
// saw when aiming is gone by then.
//
// A mouse release is dropped with them, and so is the release of a press
// dropped, when it comes later: the text pane follows a word's link on the
// release alone. The keys of the menus are left alone: they act on the page
// on screen, and a Save dropped would go unnoticed.
class NxPaneFollowGuard : public QObject
{
    Q_OBJECT

public:
    explicit NxPaneFollowGuard(QObject *parent = nullptr);
    ~NxPaneFollowGuard() override;

    // Input to pane and every widget in it is held back while on.
    void guard(QWidget *pane);
    // Sees the application's events only while on: nothing to pay otherwise.
    void setOn(bool on);
    bool isOn() const { return on; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool guarded(const QObject *object) const;
    // Sees the application's events while on or while a press dropped has
    // not been released.
    void watch();

    QList<QPointer<QWidget>> panes;
    bool on = false;
    // The buttons whose press was dropped and not yet released.
    Qt::MouseButtons dropped;
    bool watching = false;
};

} // namespace mrk
