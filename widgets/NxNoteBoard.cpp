/*
 * Arbitrates one label among timed notes. post() logs a note, then shows it at once or, behind an
 * important one, queues or drops it; the single-shot timer calls next(), which takes the queue in
 * order and falls back to the standing text. The current weight, its time and the standing flag
 * together tell what is on display, so they have to change along with the label.
 */
#include "widgets/NxNoteBoard.h"

#include "widgets/NxLabel.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

// What a text's time becomes on the labels' clock, so that tests that speed
// the labels up speed the board up alike.
int scaled(int ms)
{
    // At least 1 ms, as on the label: 3000 ms at scale 0.0001 is 0.3, which would round to 0.
    return std::max(1, int(std::lround(ms * NxLabel::timeScale())));
}

} // namespace

NxNoteBoard::NxNoteBoard(NxLabel *label, QObject *parent)
    : QObject(parent), label(label), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &NxNoteBoard::next);
}

bool NxNoteBoard::importantOnDisplay() const
{
    // The standing text does not count, though it is stored as Important: a new note may replace
    // it at once, and it returns when the notes are through.
    return current == Weight::Important && !showingStanding && (currentTime == -1 || timer->isActive());
}

NxNoteBoard::Weight NxNoteBoard::shownWeight() const
{
    if (showingStanding)
        return Weight::Important;
    return currentTime == -1 || timer->isActive() ? current : Weight::Passing;
}

void NxNoteBoard::post(const QString &text, int time, Weight weight)
{
    if (weight != Weight::Passing && !text.isEmpty()) {
        notes.append(Note{text, QDateTime::currentDateTime(), weight});
        while (notes.size() > maxRecent)
            notes.removeFirst();
        emit recentChanged();
    }
    const Pending note{text, time, weight};
    if (importantOnDisplay()) {
        // Read after the one on display; progress is stale by then.
        if (weight != Weight::Passing)
            waiting.append(note);
        return;
    }
    show(note);
}

void NxNoteBoard::show(const Pending &note)
{
    current = note.weight;
    currentTime = note.time;
    showingStanding = false;
    label->setText(note.text, note.time);
    if (note.time == -1)
        timer->stop();
    else
        timer->start(scaled(note.time));
    shownFor.start();
    emit shownChanged();
}

void NxNoteBoard::next()
{
    if (!waiting.isEmpty()) {
        show(waiting.takeFirst());
        return;
    }
    if (!standingText.isEmpty()) {
        current = Weight::Important;
        currentTime = -1;
        showingStanding = true;
        label->setText(standingText, -1);
        emit shownChanged();
    }
}

void NxNoteBoard::setStanding(const QString &text)
{
    // Setting the same text again must not add another entry to the recent notes.
    if (text == standingText)
        return;
    standingText = text;
    if (!text.isEmpty()) {
        notes.append(Note{text, QDateTime::currentDateTime(), Weight::Important});
        while (notes.size() > maxRecent)
            notes.removeFirst();
        emit recentChanged();
    }
    // It follows a note that matters once that one's time is up.
    if (importantOnDisplay())
        return;
    // next() prefers a waiting note, so the standing text may still have to wait its turn.
    if (!text.isEmpty()) {
        next();
        return;
    }
    if (showingStanding) {
        showingStanding = false;
        current = Weight::Passing;
        currentTime = 0;
        label->stop();
        emit shownChanged();
    }
}

void NxNoteBoard::pageChanged()
{
    // Notes that matter outlive the page they were about.
    if (importantOnDisplay())
        return;
    // Queued important notes survive the page change, and next() below shows the first of them.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [](const Pending &p) { return p.weight != Weight::Important; }),
                  waiting.end());
    timer->stop();
    label->stop();
    current = Weight::Passing;
    currentTime = 0;
    showingStanding = false;
    next();
    // Sent even if next() found nothing to show, since the label was cleared and the owner has to
    // repaint.
    emit shownChanged();
}

} // namespace mrk
