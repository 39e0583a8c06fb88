#pragma once

#include "app/NxPaneFollowGuard.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace mrk {

class NxPageDocument;

// Hands the page on screen to the region list and the text pane once the
// view has painted it. Laying out a text of a thousand words and the rows
// of as many regions take longer than the page's paint, which comes first:
// the window shows a page as fast as it is decoded and the lists follow
// right after. A page left before it was painted is never handed on. Until
// the lists have the page, input aimed at them is held back (guard()).
class NxPaneFollow : public QObject
{
    Q_OBJECT

public:
    // take: gives the lists the page (null: none). Follows view's paints.
    NxPaneFollow(QWidget *view, std::function<void(NxPageDocument *)> take, QObject *parent = nullptr);

    // document is on screen now; the lists take it after its first paint
    // (at once when there is nothing to paint).
    void follow(NxPageDocument *document);
    // Whether a page waits for its paint.
    bool waiting() const { return pending; }
    // pane shows what take() hands it: while a page waits for its paint,
    // clicks, keys and drops in it are dropped (NxPaneFollowGuard).
    void guard(QWidget *pane) { holdBack.guard(pane); }

signals:
    // The lists took document.
    void followedSignal(mrk::NxPageDocument *document);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void hand(int arrival);

    QWidget *view;
    std::function<void(NxPageDocument *)> take;
    QPointer<NxPageDocument> document;
    bool pending = false;
    // Counts the pages that arrived; a hand-over meant for an earlier one is dropped.
    int arrivals = 0;
    // A view that is not painted (a window minimised or covered) holds the lists back no longer.
    QTimer unpainted;
    NxPaneFollowGuard holdBack;
};

} // namespace mrk
