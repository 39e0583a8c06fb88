/*
 * Lists the board's recent notes and rebuilds the whole list whenever the board reports a change.
 * The board must not be null, since the constructor reads it at once.
 */
#include "widgets/NxRecentNotesDialog.h"

#include "widgets/NxNoteBoard.h"
#include "nxcore/NxRawName.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace mrk {

NxRecentNotesDialog::NxRecentNotesDialog(NxNoteBoard *board, QWidget *parent)
    : QDialog(parent), board(board), notes(new QListWidget(this))
{
    setWindowTitle(tr("Recent Notes"));
    setObjectName("recentNotes");
    notes->setWordWrap(true);
    notes->setAlternatingRowColors(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notes);
    layout->addWidget(buttons);
    resize(640, 360);
    connect(board, &NxNoteBoard::recentChanged, this, &NxRecentNotesDialog::fill);
    fill();
}

void NxRecentNotesDialog::fill()
{
    notes->clear();
    // A copy: the reverse iterators below need one list that stays put, and the board returns a
    // new one per call.
    const QList<NxNoteBoard::Note> recent = board->recent();
    if (recent.isEmpty()) {
        notes->addItem(tr("No notes yet."));
        return;
    }
    for (auto it = recent.crbegin(); it != recent.crend(); ++it) {
        const QString when = QLocale().toString(it->when.time(), QLocale::ShortFormat);
        // The board keeps the text as posted, so bytes that are not UTF-8 are made readable here,
        // as the label does for itself.
        auto *item = new QListWidgetItem(when + "  " + NxRawName::display(it->text));
        if (it->weight == NxNoteBoard::Weight::Important) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        notes->addItem(item);
    }
}

} // namespace mrk
