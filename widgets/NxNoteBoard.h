#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

namespace mrk {

class NxLabel;

// Decides what the centre note of a view says, so that a note that matters
// is read before anything replaces it. A note about a backup, a replaced
// link or a failure stays for its time even when a lesser one ("Saved ...")
// follows at once; the lesser ones wait and come after it. A standing note
// (something still wrong) is shown whenever no other note is. Every note
// also goes to a list of recent notes the user can open.
class NxNoteBoard : public QObject
{
    Q_OBJECT

public:
    // Passing: progress ("loading..."), dropped when it cannot be shown at once.
    enum class Weight { Passing, Plain, Important };
    Q_ENUM(Weight)

    struct Note
    {
        QString text;
        QDateTime when;
        Weight weight = Weight::Plain;
    };

    // label: where the notes are drawn; the board does not own it.
    explicit NxNoteBoard(NxLabel *label, QObject *parent = nullptr);

    // time: milliseconds, -1 until replaced.
    void post(const QString &text, int time, Weight weight);
    // Empty ends it.
    void setStanding(const QString &text);
    QString standing() const { return standingText; }
    // A new page: what was said about the last one goes, unless it matters.
    void pageChanged();

    // Oldest first; at most maxRecent.
    QList<Note> recent() const { return notes; }
    static const int maxRecent = 200;
    // The weight of the note on display; Passing when none is.
    Weight shownWeight() const;

signals:
    void recentChanged();
    // The label was given a new text: the owner repaints.
    void shownChanged();

private:
    struct Pending
    {
        QString text;
        int time;
        Weight weight;
    };
    void show(const Pending &note);
    void next();
    bool importantOnDisplay() const;

    NxLabel *label;
    QTimer *timer;
    QElapsedTimer shownFor;
    Weight current = Weight::Passing;
    int currentTime = 0; // milliseconds as given; -1 = until replaced
    bool showingStanding = false;
    QString standingText;
    QList<Pending> waiting;
    QList<Note> notes;
};

} // namespace mrk
