/*
 * Routes each message by its location: centre texts go through the note board, corner texts
 * straight to their labels.
 */
#include "view/NxViewLabels.h"

#include "widgets/NxInfoLabel.h"
#include "widgets/NxNoteBoard.h"

#include <QWidget>

namespace mrk {

// Members are initialised in declaration order, so infoLabel must stay declared before notes,
// which is handed it.
NxViewLabels::NxViewLabels(QWidget *view)
    : infoLabel(new NxInfoLabel(view, QString(), 0)),
      notes(new NxNoteBoard(infoLabel, view)),
      zoomLabel(new NxInfoLabel(view, QString(), 1)),
      titleLabel(new NxInfoLabel(view, QString(), 2))
{
}

NxViewLabels::~NxViewLabels()
{
    delete infoLabel;
    delete zoomLabel;
    delete titleLabel;
}

void NxViewLabels::show(const QString &msg, int time, int location)
{
    switch (location) {
    // A time of 1 or less, -1 included, posts as Passing; 3000 posts as Plain.
    case 0:
        // Progress notes are never worth waiting for.
        notes->post(msg, time, time == -1 || time <= 1 ? NxNoteBoard::Weight::Passing : NxNoteBoard::Weight::Plain);
        break;
    case 1:
        zoomLabel->setText(msg, time);
        break;
    case 2:
        titleLabel->setText(msg, time);
        break;
    // A message for another location is dropped silently.
    default:
        break;
    }
}

void NxViewLabels::pageChanged()
{
    notes->pageChanged();
    zoomLabel->stop();
    titleLabel->stop();
}

void NxViewLabels::paint(QPainter *painter, bool overPage)
{
    infoLabel->draw(painter);
    if (overPage) {
        zoomLabel->draw(painter);
        titleLabel->draw(painter);
    }
}

} // namespace mrk
