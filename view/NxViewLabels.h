#pragma once

#include <QString>

class QPainter;
class QWidget;

namespace mrk {

class NxInfoLabel;
class NxNoteBoard;

// The texts over the page: the notes in the centre (what the note board
// says), the zoom level in the bottom left corner and the title or the hover
// text in the bottom right one. The labels are children of the view.
class NxViewLabels
{
public:
    // view: the widget the labels belong to; the note board is its child too.
    explicit NxViewLabels(QWidget *view);
    ~NxViewLabels();
    NxViewLabels(const NxViewLabels &) = delete;
    NxViewLabels &operator=(const NxViewLabels &) = delete;

    NxNoteBoard *noteBoard() const { return notes; }
    NxInfoLabel *title() const { return titleLabel; }
    NxInfoLabel *zoom() const { return zoomLabel; }

    // time: milliseconds, -1 until replaced; location: 0 centre, 1 bottom
    // left, 2 bottom right.
    void show(const QString &msg, int time, int location);
    // A new page: what the labels said of the last one goes.
    void pageChanged();
    // The centre notes always, the corners only over a page.
    void paint(QPainter *painter, bool overPage);

private:
    NxInfoLabel *infoLabel = nullptr;   // notes, centre
    NxNoteBoard *notes = nullptr;       // what infoLabel says
    NxInfoLabel *zoomLabel = nullptr;   // zoom level, bottom left
    NxInfoLabel *titleLabel = nullptr;  // title or hover text, bottom right
};

} // namespace mrk
