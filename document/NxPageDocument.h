#pragma once

#include "document/NxPageJournal.h"
#include "document/NxProposedWord.h"
#include "document/NxRegionIndex.h"
#include "gttool/NxGT.h"
#include "gttool/NxSaveReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NxFontAttr;
class QJsonObject;
class QUndoStack;

namespace mrk {

class NxPageCommand;
class NxPageLock;
struct NxPageStep;

// The ground truth of one page while it is open: the page, its undo stack,
// the picked region, the modified state and the crash journal. The view, the
// panels and the window are given the document; they change the page only by
// pushing commands and follow it through its signals.
class NxPageDocument : public QObject
{
    Q_OBJECT

public:
    // page: the ground truth read for the image (never null); imagePath:
    // absolute path of the image; xmlPath: the file the page is saved to.
    NxPageDocument(std::unique_ptr<NxGT> page, const QString &imagePath, const QString &xmlPath,
                   QObject *parent = nullptr);
    ~NxPageDocument() override;

    const NxGT &page() const { return *gt; }
    int regionCount() const { return int(gt->regions.size()); }
    const NxGtRegion &region(int index) const { return gt->regions[size_t(index)]; }
    // The region whose outline holds imagePoint, the later one where regions
    // overlap (it is drawn on top); -1 = none.
    int regionIndexAt(const QPointF &imagePoint) const;
    // The regions whose box, or as much again above it where the word is
    // written, may meet imageRect (image pixels), in the page's order: every
    // one that does is among them, and few that do not.
    std::vector<int> regionsNear(const QRectF &imageRect) const;
    QString imagePath() const { return image; }
    QString xmlPath() const { return xml; }
    QUndoStack *undoStack() const { return stack; }

    // Unsaved changes: the page differs from what its file holds.
    bool isModified() const;
    // A page open elsewhere is shown but cannot be changed.
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool readOnly);

    // Takes the page's lock; when another instance holds it the page turns
    // read-only and holder says who ("user on host"). Without a file there
    // is nothing to lock. Returns whether the page is editable.
    bool lockPage(QString *holder = nullptr);
    // Gives the lock up once the saves under way have ended.
    void unlockWhenSaved();

    // -1 = none.
    int selectedIndex() const { return selected; }
    void select(int index);

    // The picked text line, -1 = none. A page has one pick at a time: picking
    // a line drops the picked region and the other way round.
    int selectedLine() const { return lineSelected; }
    void selectLine(int index);

    // The content type a newly drawn region gets: the one last given on this
    // page (-1: none yet). Not part of the page and not saved.
    int newRegionType() const { return nextType; }
    void setNewRegionType(int contentType);

    // Runs the command and keeps it on the undo stack; the journal gets it
    // before this returns. Refused (and deleted) on a read-only page.
    bool push(NxPageCommand *command);
    void undo();
    void redo();

    // Hex SHA-1 of the file the saved state came from; empty when the page
    // has no file.
    std::string baseDigest() const { return digest; }

    // A copy of the page as it must be written now, with every region
    // pointing at its word in the file as last read or written.
    std::unique_ptr<NxGT> snapshotForSave() const;
    // Called when that copy is handed to the writer; saves end in order.
    void saveStarted();
    void saveFinished(const NxSaveReport &outcome);
    // Saves handed out and not yet finished.
    int pendingSaves() const { return int(tickets.size()); }
    // Drops the unsaved changes: the page counts as saved as it is and its
    // journal goes.
    void discardJournal();

    // Looks for a journal of the page left by an earlier run. When it fits the
    // file the page was read from, its edits are replayed as unsaved changes
    // and their number is returned (0: no journal). When it does not fit, it
    // is kept under another name, given in stalePath, and -1 is returned.
    // The regions take the identities the journal gave them. Replaying stops
    // at the first edit naming a region the page does not have, or one whose
    // region as read does not hold what the edit says it changes (or one the
    // journal cannot place for sure): that edit and the ones after it are
    // not applied, their number goes to refused, and the whole journal is
    // kept under another name, given in stalePath.
    int restoreJournal(QDateTime *written = nullptr, QString *stalePath = nullptr, int *refused = nullptr);
    QString journalPath() const;
    // Records in the journal since the last save.
    int journalEntries() const { return int(journalRecords.size()); }
    // Whether every unsaved edit is in the journal on disk; false after a
    // journal write failed, until a write succeeds or a save takes them all.
    bool journalProtects() const { return journalError.isEmpty(); }
    // Why the last journal write failed; empty when it did not.
    QString journalFailure() const { return journalError; }

    // The page's reference text with its splits marked: what the word
    // check, the word proposals and the text pane follow.
    const NxPageText &referenceText() const { return gt->referenceText; }
    // Replaces the text when its file changed: not an edit of the page, so
    // not undoable and not saved.
    void replaceReferenceText(const NxPageText &text);

    // Words proposed for the page and not yet accepted or rejected, in the
    // page's order. A new list replaces the old one; it stays with the page
    // while the session keeps the page, and is never saved.
    const std::vector<NxProposedWord> &proposals() const { return proposalList; }
    void setProposals(std::vector<NxProposedWord> list);
    // The picked proposal's id, 0 = none.
    int pickedProposal() const { return proposalPicked; }
    void pickProposal(int id);
    // A proposal's box adjusted before it is accepted (image pixels).
    void setProposalBox(int id, const QRectF &box);
    // For the proposal commands: takes a proposal out of the list (its
    // place in *place) / puts it back there.
    bool takeProposal(int id, NxProposedWord *word, int *place);
    void putProposal(const NxProposedWord &word, int place);

    // Applied by the commands only. A region inserted without an identity
    // gets one, written back into the step.
    void apply(NxPageStep &step);

signals:
    // Regions were added, removed or reordered.
    void regionsChanged();
    // The region at index changed its outline, text, type or flag.
    void regionChanged(int index);
    void textLinesChanged();
    void pageTypesChanged();
    // The page's reference text as held changed (a split, a join, a word
    // removed, or its file read again).
    void referenceTextChanged();
    // index: the picked region, -1 = none.
    void selectionChanged(int index);
    void lineSelectionChanged(int index);
    void newRegionTypeChanged(int contentType);
    void modifiedChanged(bool modified);
    void readOnlyChanged(bool readOnly);
    // A command was pushed while the page is read-only and was dropped.
    void commandRefused();
    // A journal write failed (protects false, cause: why; on every failed
    // write), or the edits are safe again after one (protects true).
    void journalProtectionChanged(bool protects, QString cause);
    // The proposals or the picked one changed.
    void proposalsChanged();
    // Any change of the page: a repaint is due.
    void changed();

private:
    struct Ticket
    {
        int index;                 // undo stack index saved; -1 once unreachable
        int journalEntries;        // journal records covered by the save
        std::vector<int> uids;     // regions in the order they were written
    };

    int assignUid(int wanted);
    // The file state the journal's records start from, as it is written.
    NxPageJournal::Base journalBase() const;
    // Gives the regions as read the identities and the order a journal's
    // base lists for them.
    void adoptIdentities(const QJsonArray &base, int highestUid);
    void indexChanged(int index);
    void updateModified();
    void appendJournal(const QJsonObject &record);
    // Writes the whole journal anew: after a failed write, what is on disk
    // may lack records or end in a torn one.
    void rewriteJournal();
    void journalWritten(bool ok);
    void syncSelectedFlags();

    std::unique_ptr<NxGT> gt;
    // Where the regions lie, for hit tests and painting; follows every
    // change of gt->regions.
    NxRegionIndex regionGrid;
    QString image;
    QString xml;
    QUndoStack *stack;
    std::unique_ptr<NxPageJournal> journal;
    std::unique_ptr<NxPageLock> lock;
    bool unlockPending = false;
    std::vector<NxProposedWord> proposalList;
    int proposalPicked = 0;
    int nextProposalId = 1;
    int selected = -1;
    int lineSelected = -1;
    int nextType = -1;
    int savedIndex = 0;
    int lastIndex = 0;
    bool pushing = false;
    bool wasModified = false;
    bool readOnly = false;
    int nextUid = 1;
    // The identities of the regions the file holds, in the page's order then.
    std::vector<int> baseOrder;
    std::unordered_map<int, int> sourceWordOf;
    std::unordered_map<int, std::string> sourceIdOf;
    std::vector<std::string> pageIds;
    // While a journal is replayed: the regions as read that no edit has
    // touched yet. The first edit naming one must find there the content it
    // says it changes (a journal that lost an edit would otherwise put the
    // next one over the file's content, and its undo would bring back what
    // the file never held). Those known by neither a word nor an id, given
    // an identity by their place alone, must match in every field.
    std::unordered_set<int> untouchedUids;
    std::unordered_set<int> guessedUids;
    std::shared_ptr<const NxFontAttr> source;
    std::string digest;
    std::shared_ptr<const NxGtFileMap> fileMap; // of the file as digest has it
    std::deque<Ticket> tickets;
    // The journal's records since the last save, as written.
    QList<QByteArray> journalRecords;
    bool restoring = false;
    QString journalError;
};

} // namespace mrk
