#pragma once

#include <QDialog>

class QListWidget;

namespace mrk {

class NxNoteBoard;

// The notes shown lately, newest first with the time each came, so that a
// note that went by too fast can still be read. Follows the board while open.
class NxRecentNotesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NxRecentNotesDialog(NxNoteBoard *board, QWidget *parent = nullptr);

    QListWidget *list() const { return notes; }

private:
    void fill();

    NxNoteBoard *board;
    QListWidget *notes;
};

} // namespace mrk
