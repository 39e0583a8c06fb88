#pragma once

#include <QCoreApplication>
#include <QRect>
#include <QString>

class QWidget;

namespace mrk {

class NxGtRegion;
class NxInfoLabel;

// The note in the view's bottom right corner that names the content type of
// the region under the mouse ("Table: Manuscript"). It repaints only when the
// region under the mouse changes, and then only the strip the note takes.
class NxHoverNote
{
    Q_DECLARE_TR_FUNCTIONS(NxHoverNote)

public:
    // label: the view's title label; view: the widget it sits in, whose
    // bottom right corner it keeps to; surface: where the view paints.
    NxHoverNote(NxInfoLabel *label, QWidget *view, QWidget *surface);

    // region: the one under the mouse, null off the regions.
    void follow(const NxGtRegion *region);

private:
    // Repaints the note where it was and where its text goes: the view's
    // pixels from the note's corner to the view's bottom right.
    void repaint(const QRect &before, const QString &text);

    NxInfoLabel *label;
    QWidget *view;
    QWidget *surface;
    // What the note says now; empty off the regions.
    QString shown;
};

} // namespace mrk
