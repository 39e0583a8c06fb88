/*
 * Keeps one page's ground truth together with what its file held at the last read or save.
 * Commands reach the page through push(), undo() and redo(). Their steps run in apply(), which
 * changes the page, its region index and the picks together, and the journal then gets the edit.
 * Regions are tied to words and elements of the file by uid, since their indexes shift with edits.
 * A save goes snapshotForSave(), saveStarted(), then saveFinished(), which moves the saved state
 * forward and cuts the journal. restoreJournal() replays an earlier run's journal through the same
 * push().
 */
#include "document/NxPageDocument.h"

#include "document/NxJournalReplay.h"
#include "document/NxPageCommand.h"
#include "document/NxPageJournal.h"
#include "document/NxPageLock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace mrk {

// Regions get the uids 1, 2, 3 and so on in page order, so a page of three leaves nextUid at 4.
// The links to the file are then stored under those uids.
NxPageDocument::NxPageDocument(std::unique_ptr<NxGT> page, const QString &imagePath, const QString &xmlPath,
                               QObject *parent)
    : QObject(parent),
      gt(std::move(page)),
      image(imagePath),
      xml(xmlPath),
      stack(new QUndoStack(this)),
      journal(new NxPageJournal(xmlPath))
{
    // The rest of the class dereferences gt without a check, so a null page becomes an empty one.
    if (!gt)
        gt = std::make_unique<NxGT>();
    // These three describe the file, not the edited page. They are held apart because
    // saveFinished() renews them, and snapshotForSave() puts them on the copy.
    source = gt->source;
    digest = gt->fileDigest;
    fileMap = gt->fileMap;
    for (NxGtRegion &r : gt->regions) {
        r.uid = nextUid++;
        r.selected = false;
        // A negative word means the region has none in the file. Removing a region leaves its
        // entry here, so one put back under the same uid finds its word again.
        if (r.sourceWord >= 0)
            sourceWordOf[r.uid] = r.sourceWord;
        if (!r.sourceId.empty())
            sourceIdOf[r.uid] = r.sourceId;
        // A page annotated before goes on with the type its regions were given last.
        if (r.contentType >= 1 && r.contentType <= 6)
            nextType = r.contentType;
        baseOrder.push_back(r.uid);
    }
    pageIds = gt->pageSourceIds;
    regionGrid.rebuild(gt->regions, QSizeF(gt->imageWidth, gt->imageHeight));
    // The stack also emits this during push(), which is why the handler looks at the pushing flag.
    connect(stack, &QUndoStack::indexChanged, this, &NxPageDocument::indexChanged);
}

// Defined here because the header only forward declares NxPageLock, and destroying its unique_ptr
// needs the full type.
NxPageDocument::~NxPageDocument() = default;

// Looks at the commands between the saved index and the present one, in either direction. Saved at
// 3 and now at 5, it checks commands 3 and 4; undone to 1, it checks 1 and 2.
bool NxPageDocument::isModified() const
{
    const int now = stack->index();
    if (now == savedIndex)
        return false;
    // A negative index means the saved state can no longer be reached by undo or redo.
    if (savedIndex < 0)
        return true;
    // Edits that change nothing of the page, such as a rejected proposal,
    // leave it as it was saved.
    for (int i = std::min(now, savedIndex); i < std::max(now, savedIndex); ++i) {
        // A command of another class cannot be asked for its steps, so it counts as a change.
        const auto *c = dynamic_cast<const NxPageCommand *>(stack->command(i));
        if (!c || !c->steps().empty())
            return true;
    }
    return false;
}

void NxPageDocument::setReadOnly(bool on)
{
    if (readOnly == on)
        return;
    readOnly = on;
    emit readOnlyChanged(on);
}

bool NxPageDocument::lockPage(QString *holder)
{
    // Taking the page again cancels a release still waiting for saves to end; otherwise
    // saveFinished() would give the lock away while the page is in use.
    unlockPending = false;
    if (xml.isEmpty())
        return true;
    if (!lock)
        lock = std::make_unique<NxPageLock>(xml);
    // Only a lock held elsewhere makes the page read-only; after any other result of acquire() it
    // can be edited.
    if (lock->acquire() == NxPageLock::HeldElsewhere) {
        if (holder)
            *holder = lock->holder();
        setReadOnly(true);
        return false;
    }
    setReadOnly(false);
    return true;
}

void NxPageDocument::unlockWhenSaved()
{
    if (!lock)
        return;
    // With saves still running, the file is yet to be written, so the release is left to the
    // saveFinished() call that takes the last ticket.
    if (tickets.empty())
        lock->release();
    else
        unlockPending = true;
}

// Incoming ids are overwritten with fresh ones. The counter starts at 1 and goes on across lists,
// so 0 stays free for "none" and an id from an old list does not match a new word.
void NxPageDocument::setProposals(std::vector<NxProposedWord> list)
{
    for (NxProposedWord &w : list)
        w.id = nextProposalId++;
    proposalList = std::move(list);
    proposalPicked = 0;
    emit proposalsChanged();
    emit changed();
}

// An id not in the list clears the pick, just as 0 does.
void NxPageDocument::pickProposal(int id)
{
    const bool known = std::any_of(proposalList.begin(), proposalList.end(),
                                   [id](const NxProposedWord &w) { return w.id == id; });
    const int next = known ? id : 0;
    if (next == proposalPicked)
        return;
    proposalPicked = next;
    emit proposalsChanged();
    emit changed();
}

void NxPageDocument::setProposalBox(int id, const QRectF &box)
{
    for (NxProposedWord &w : proposalList) {
        if (w.id == id && w.box != box) {
            w.box = box;
            emit proposalsChanged();
            emit changed();
        }
    }
}

// word and place must not be null; they are written only when the id is found. A picked proposal
// loses its pick when taken, and putProposal() does not bring the pick back.
bool NxPageDocument::takeProposal(int id, NxProposedWord *word, int *place)
{
    for (size_t i = 0; i < proposalList.size(); ++i) {
        if (proposalList[i].id != id)
            continue;
        *word = proposalList[i];
        *place = int(i);
        proposalList.erase(proposalList.begin() + long(i));
        if (proposalPicked == id)
            proposalPicked = 0;
        emit proposalsChanged();
        emit changed();
        return true;
    }
    return false;
}

void NxPageDocument::putProposal(const NxProposedWord &word, int place)
{
    // The list may have been replaced or shortened since the word was taken, so the old place is
    // brought into range. The word keeps its id.
    place = std::clamp(place, 0, int(proposalList.size()));
    proposalList.insert(proposalList.begin() + place, word);
    emit proposalsChanged();
    emit changed();
}

// An index out of range clears the pick. A picked line is dropped first, so its signal goes out
// before selectionChanged.
void NxPageDocument::select(int index)
{
    if (index < -1 || index >= regionCount())
        index = -1;
    if (index >= 0 && lineSelected >= 0) {
        lineSelected = -1;
        emit lineSelectionChanged(-1);
    }
    if (index == selected)
        return;
    selected = index;
    syncSelectedFlags();
    emit selectionChanged(selected);
    emit changed();
}

void NxPageDocument::selectLine(int index)
{
    if (index < -1 || index >= int(gt->textLines.size()))
        index = -1;
    if (index >= 0 && selected >= 0) {
        selected = -1;
        // The regions carry their own selected flag, which has to follow the index before
        // listeners are told.
        syncSelectedFlags();
        emit selectionChanged(-1);
    }
    if (index == lineSelected)
        return;
    lineSelected = index;
    emit lineSelectionChanged(lineSelected);
    emit changed();
}

void NxPageDocument::setNewRegionType(int contentType)
{
    // Anything outside the types 1 to 6 is stored as -1, meaning none given yet.
    if (contentType < 1 || contentType > 6)
        contentType = -1;
    if (contentType == nextType)
        return;
    nextType = contentType;
    emit newRegionTypeChanged(nextType);
}

void NxPageDocument::replaceReferenceText(const NxPageText &text)
{
    gt->referenceText = text;
    emit referenceTextChanged();
    emit changed();
}

// The index in selected is what counts; the flags are derived from it. Call this after selected
// changes or regions shift places.
void NxPageDocument::syncSelectedFlags()
{
    for (size_t i = 0; i < gt->regions.size(); ++i)
        gt->regions[i].selected = int(i) == selected;
}

// Grants the wanted uid if it is positive and no region on the page has it, else the next free
// one. With nextUid at 5, wanting 9 gives 9 and raises nextUid to 10; wanting 9 again while that
// region exists gives 10.
int NxPageDocument::assignUid(int wanted)
{
    if (wanted > 0) {
        const bool taken = std::any_of(gt->regions.begin(), gt->regions.end(),
                                       [wanted](const NxGtRegion &r) { return r.uid == wanted; });
        if (!taken) {
            nextUid = std::max(nextUid, wanted + 1);
            return wanted;
        }
    }
    return nextUid++;
}

// Takes ownership of the command: the stack keeps it, or it is deleted here when the page is
// read-only. Null is refused without a signal.
bool NxPageDocument::push(NxPageCommand *command)
{
    if (!command)
        return false;
    if (readOnly) {
        delete command;
        emit commandRefused();
        return false;
    }
    // Pushing below the saved state throws that state off the stack.
    const int at = stack->index();
    // Saved at 5 and undone to 3, a push discards commands 3 and 4, so no index stands for the
    // saved state any more. At exactly 5 nothing saved is lost.
    if (at < savedIndex)
        savedIndex = -1;
    // The same holds for saves under way. saveFinished() later copies the -1 to savedIndex, and
    // the page then still counts as modified.
    for (Ticket &t : tickets) {
        if (at < t.index)
            t.index = -1;
    }
    // QUndoStack::push() runs redo() and emits indexChanged. The flag makes the handler return at
    // once, or the edit would be journalled twice.
    pushing = true;
    stack->push(command);
    pushing = false;
    // Journalled only after the command has run, because apply() writes the uids into its steps.
    // During a replay restoreJournal() writes the records itself.
    if (!restoring)
        appendJournal(command->toJson());
    lastIndex = stack->index();
    updateModified();
    return true;
}

// On a read-only page undo and redo do nothing and send no commandRefused, unlike push().
void NxPageDocument::undo()
{
    if (!readOnly)
        stack->undo();
}

void NxPageDocument::redo()
{
    if (!readOnly)
        stack->redo();
}

void NxPageDocument::indexChanged(int index)
{
    if (pushing)
        return;
    // The journal is a plain log of what was applied: an undo goes in as the
    // reverse edit, so replaying the log always ends where the page is now.
    if (!restoring) {
        // The index counts the commands applied. Going from 5 to 3 writes the reverse of command
        // 4, then of 3; going from 3 to 5 writes 3, then 4. A jump over several commands is thus
        // logged in the order it was applied.
        if (index < lastIndex) {
            for (int i = lastIndex - 1; i >= index; --i) {
                if (const auto *c = dynamic_cast<const NxPageCommand *>(stack->command(i)))
                    appendJournal(c->toJson(true));
            }
        } else {
            for (int i = lastIndex; i < index; ++i) {
                if (const auto *c = dynamic_cast<const NxPageCommand *>(stack->command(i)))
                    appendJournal(c->toJson(false));
            }
        }
    }
    lastIndex = index;
    // Taken back to what the file holds, the page has nothing to restore: a
    // journal left would come back as unsaved edits after a crash. While a
    // save runs, the file may yet get the edits, and the journal stays.
    if (!restoring && tickets.empty() && !journalRecords.isEmpty() && !isModified()) {
        // With no records left, rewriteJournal() removes the file instead of writing an empty
        // journal.
        journalRecords.clear();
        rewriteJournal();
    }
    updateModified();
}

// Signals only when the state flips; wasModified is the state last told.
void NxPageDocument::updateModified()
{
    const bool now = isModified();
    if (now != wasModified) {
        wasModified = now;
        emit modifiedChanged(now);
    }
}

void NxPageDocument::appendJournal(const QJsonObject &record)
{
    // A page without a file (a dropped picture) has nowhere to be saved to.
    if (xml.isEmpty())
        return;
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
    // Added to the list in memory before any write, so that a rewrite, now or after a later
    // failure, includes this edit.
    journalRecords.append(line);
    // While a failure stands, the whole list is written instead of one line; success there also
    // clears the failure.
    if (!journalError.isEmpty()) {
        rewriteJournal();
        return;
    }
    // The header is written once per journal; a page of many regions is not
    // described again for every edit.
    journalWritten(journal->append(line, journal->isStarted() ? NxPageJournal::Base() : journalBase(), image));
}

void NxPageDocument::rewriteJournal()
{
    if (journalRecords.isEmpty()) {
        journal->remove();
        journalWritten(true);
        return;
    }
    journalWritten(journal->rewrite(journalBase(), image, journalRecords));
}

// Success is reported only when it ends a failure, while failures are reported each time.
void NxPageDocument::journalWritten(bool ok)
{
    const QString cause = ok ? QString() : (journal->errorText().isEmpty() ? tr("unknown cause") : journal->errorText());
    if (ok && journalError.isEmpty())
        return;
    journalError = cause;
    // Every failure is told: each edit it leaves unprotected is a reason to save.
    emit journalProtectionChanged(ok, cause);
}

// Describes the file's regions from baseOrder, not the page as edited, since the records start
// from the file. Region 4 gives [4,"r7"] if it has the id r7, else [4,12] if it has word 12, else
// [4].
NxPageJournal::Base NxPageDocument::journalBase() const
{
    NxPageJournal::Base base;
    base.digest = digest;
    for (const int uid : baseOrder) {
        QJsonArray entry{uid};
        const auto id = sourceIdOf.find(uid);
        const auto word = sourceWordOf.find(uid);
        if (id != sourceIdOf.end())
            entry.append(QString::fromStdString(id->second));
        else if (word != sourceWordOf.end())
            entry.append(word->second);
        base.regions.append(entry);
    }
    return base;
}

QString NxPageDocument::journalPath() const
{
    return journal->path();
}

// Each region case changes gt->regions and regionGrid at the same index and then corrects
// selected; the three must stay in step. An index out of range ends a remove, replace or move
// without any signal, while inserts clamp it.
void NxPageDocument::apply(NxPageStep &s)
{
    auto &regions = gt->regions;
    const int count = int(regions.size());
    switch (s.kind) {
    case NxPageStep::InsertRegion: {
        const int at = std::clamp(s.index, 0, count);
        NxGtRegion r = s.after;
        // The step's uid goes before the one in the region. The result is written back into the
        // step, so a redo asks for the same uid and the journal names the region by it.
        r.uid = assignUid(s.uid > 0 ? s.uid : r.uid);
        s.after.uid = r.uid;
        s.uid = r.uid;
        regions.insert(regions.begin() + at, r);
        regionGrid.insert(at, r);
        // The pick stays on its region: with 2 picked, an insert at 1 makes it 3.
        if (selected >= at)
            ++selected;
        syncSelectedFlags();
        emit regionsChanged();
        break;
    }
    case NxPageStep::RemoveRegion: {
        if (s.index < 0 || s.index >= count)
            return;
        // Read before the erase, while the index still means this region.
        s.uid = regions[size_t(s.index)].uid;
        regions.erase(regions.begin() + s.index);
        regionGrid.remove(s.index);
        if (selected == s.index) {
            selected = -1;
            emit selectionChanged(-1);
        } else if (selected > s.index) {
            --selected;
        }
        syncSelectedFlags();
        emit regionsChanged();
        break;
    }
    case NxPageStep::ReplaceRegion: {
        if (s.index < 0 || s.index >= count)
            return;
        NxGtRegion r = s.after;
        // Identity and pick belong to the region on the page, so the values that came with the
        // step's copy are replaced.
        r.uid = regions[size_t(s.index)].uid;
        s.uid = r.uid;
        r.selected = s.index == selected;
        regions[size_t(s.index)] = r;
        regionGrid.replace(s.index, r);
        emit regionChanged(s.index);
        break;
    }
    case NxPageStep::MoveRegion: {
        if (s.index < 0 || s.index >= count || s.to < 0 || s.to >= count || s.index == s.to)
            return;
        NxGtRegion r = regions[size_t(s.index)];
        s.uid = r.uid;
        // The target is the place after the erase, so it is the final index. Moving 0 to 2 in A B
        // C D gives B C A D.
        regions.erase(regions.begin() + s.index);
        regions.insert(regions.begin() + s.to, r);
        regionGrid.move(s.index, s.to);
        // Regions between the two places shift by one and the pick goes with them. Moving 0 to 2
        // turns a pick of 1 into 0; moving 3 to 1 turns a pick of 1 into 2.
        if (selected == s.index)
            selected = s.to;
        else if (s.index < selected && selected <= s.to)
            --selected;
        else if (s.to <= selected && selected < s.index)
            ++selected;
        syncSelectedFlags();
        emit regionsChanged();
        break;
    }
    case NxPageStep::InsertLine: {
        auto &lines = gt->textLines;
        const int at = std::clamp(s.index, 0, int(lines.size()));
        lines.insert(lines.begin() + at, s.lineAfter);
        if (lineSelected >= at)
            ++lineSelected;
        emit textLinesChanged();
        break;
    }
    case NxPageStep::RemoveLine: {
        auto &lines = gt->textLines;
        if (s.index < 0 || s.index >= int(lines.size()))
            return;
        lines.erase(lines.begin() + s.index);
        if (lineSelected == s.index) {
            lineSelected = -1;
            emit lineSelectionChanged(-1);
        } else if (lineSelected > s.index) {
            --lineSelected;
        }
        emit textLinesChanged();
        break;
    }
    case NxPageStep::PageTypes:
        gt->paperType = s.paperAfter;
        gt->formType = s.formAfter;
        emit pageTypesChanged();
        break;
    case NxPageStep::ReferenceText: {
        // Only the text as held for the page changes, never its file. A word
        // removed or put back moves the line ends after it along.
        NxPageText &text = gt->referenceText;
        const QStringList &before = text.words;
        // Finds the first differing word and removes or inserts breaks there. From "a b c d" to "a
        // c d" the texts differ at 1, so break 1 goes; the way back inserts a Space at 1. With an
        // equal word count the breaks stay as they are.
        if (s.wordsAfter.size() != before.size()) {
            int at = 0;
            const int common = int(std::min(before.size(), s.wordsAfter.size()));
            while (at < common && before[at] == s.wordsAfter[at])
                ++at;
            // One break per old word, so the places counted in words are valid here too.
            text.breaks.resize(before.size());
            if (s.wordsAfter.size() < before.size()) {
                const int gone = int(before.size() - s.wordsAfter.size());
                text.breaks.remove(at, std::min(gone, int(text.breaks.size()) - at));
            } else {
                text.breaks.insert(at, int(s.wordsAfter.size() - before.size()), NxPageText::Space);
            }
        }
        // Must come last: before is a reference to these words.
        text.words = s.wordsAfter;
        emit referenceTextChanged();
        break;
    }
    }
    emit changed();
}

// ---------------------------------------------------------------- saving

std::unique_ptr<NxGT> NxPageDocument::snapshotForSave() const
{
    // The copy gets the file's state from the members, not from gt, whose own values may date from
    // before the last save.
    auto copy = std::make_unique<NxGT>(*gt);
    copy->source = source;
    copy->fileDigest = digest;
    copy->fileMap = fileMap;
    for (NxGtRegion &r : copy->regions) {
        const auto it = sourceWordOf.find(r.uid);
        // Whatever the region itself carries is overwritten: -1 and an empty id mark one the file
        // does not have under this uid.
        r.sourceWord = it == sourceWordOf.end() ? -1 : it->second;
        const auto id = sourceIdOf.find(r.uid);
        r.sourceId = id == sourceIdOf.end() ? std::string() : id->second;
        r.selected = false;
    }
    copy->pageSourceIds = pageIds;
    return copy;
}

// Call it before any further edit: the index, record count and uids noted here must describe the
// same page as the snapshot.
void NxPageDocument::saveStarted()
{
    Ticket t;
    t.index = stack->index();
    t.journalEntries = int(journalRecords.size());
    t.uids.reserve(gt->regions.size());
    for (const NxGtRegion &r : gt->regions)
        t.uids.push_back(r.uid);
    tickets.push_back(std::move(t));
}

// Tickets are taken first in, first out, so reports have to arrive in the order of the
// saveStarted() calls.
void NxPageDocument::saveFinished(const NxSaveReport &outcome)
{
    if (tickets.empty())
        return;
    const Ticket t = tickets.front();
    tickets.pop_front();
    if (unlockPending && tickets.empty() && lock) {
        unlockPending = false;
        lock->release();
    }
    // A failed write uses up its ticket but leaves the saved index, the file state and the journal
    // alone.
    if (!outcome.written)
        return;

    savedIndex = t.index;
    baseOrder = t.uids;
    if (!outcome.digest.empty())
        digest = outcome.digest;
    // Used only with the digest and the source it belongs to.
    fileMap = outcome.fileMap;
    if (outcome.source) {
        source = outcome.source;
        // Only the regions just written have a word in the file now.
        sourceWordOf.clear();
        // Words are matched to regions by place in the written order. If the counts differ, no
        // region keeps a word.
        if (outcome.sourceWords.size() == t.uids.size()) {
            for (size_t k = 0; k < t.uids.size(); ++k) {
                if (outcome.sourceWords[k] >= 0)
                    sourceWordOf[t.uids[k]] = outcome.sourceWords[k];
            }
        }
    }

    if (!outcome.regionIds.empty() && outcome.regionIds.size() == t.uids.size()) {
        // The elements the file has for the regions now, new ones included.
        sourceIdOf.clear();
        pageIds.clear();
        for (size_t k = 0; k < t.uids.size(); ++k) {
            sourceIdOf[t.uids[k]] = outcome.regionIds[k];
            pageIds.push_back(outcome.regionIds[k]);
        }
    }

    // The file now holds everything the first records of the journal did.
    const int covered = std::min(t.journalEntries, int(journalRecords.size()));
    // If save A starts at 5 records and save B at 7, A's end drops 5 and leaves 2, and B's count
    // becomes 2.
    journalRecords.erase(journalRecords.begin(), journalRecords.begin() + covered);
    for (Ticket &later : tickets)
        later.journalEntries = std::max(0, later.journalEntries - covered);
    // Comes after the new digest, order and links are set, because the header is built from them.
    // Under the old digest the remaining edits would not fit the file at the next restore.
    rewriteJournal();
    updateModified();
}

void NxPageDocument::discardJournal()
{
    journal->remove();
    journalRecords.clear();
    journalWritten(true);
    // The records these counts stood for are gone; left as they were, a save ending later would
    // drop newer records.
    for (Ticket &t : tickets)
        t.journalEntries = 0;
    savedIndex = stack->index();
    updateModified();
}

void NxPageDocument::adoptIdentities(const QJsonArray &base, int highestUid)
{
    // The regions may change both uid and order here, so the base order and the region index are
    // built anew and the pick is dropped.
    nextUid =
        NxJournalReplay::adoptIdentities(gt->regions, base, highestUid, sourceWordOf, sourceIdOf, guessedUids);
    baseOrder.clear();
    for (const NxGtRegion &r : gt->regions)
        baseOrder.push_back(r.uid);
    regionGrid.rebuild(gt->regions, QSizeF(gt->imageWidth, gt->imageHeight));
    selected = -1;
    syncSelectedFlags();
    emit regionsChanged();
    emit changed();
}

int NxPageDocument::restoreJournal(QDateTime *written, QString *stalePath, int *refused)
{
    if (refused)
        *refused = 0;
    if (xml.isEmpty())
        return 0;
    const NxPageJournal::Contents contents = journal->read();
    // No readable journal: a file that exists is kept aside and gives -1, no file at all gives 0.
    if (!contents.valid) {
        if (QFile::exists(journal->path())) {
            const QString kept = journal->keepAside();
            if (stalePath)
                *stalePath = kept;
            return -1;
        }
        return 0;
    }
    // The edits were made on a file with another content, so none of them is tried.
    if (contents.base != digest) {
        const QString kept = journal->keepAside();
        if (stalePath)
            *stalePath = kept;
        return -1;
    }
    if (written)
        *written = contents.written;
    // Journals written before regions had identities name them by index.
    if (contents.format >= 2 && !contents.records.isEmpty())
        adoptIdentities(contents.regions, NxJournalReplay::highestUid(contents.records));

    untouchedUids.clear();
    for (const NxGtRegion &r : gt->regions)
        untouchedUids.insert(r.uid);
    // Keeps push() from logging the replayed edits; the journal is rewritten once at the end.
    restoring = true;
    int applied = 0;
    QList<QByteArray> kept;
    for (const QJsonObject &record : contents.records) {
        std::vector<NxPageStep> steps;
        QString text;
        // Stops at the first record that cannot be read or placed, since later ones may build on
        // it.
        if (!NxPageCommand::stepsFromJson(record, steps, text)
            || !NxJournalReplay::placeSteps(gt->regions, steps, untouchedUids, guessedUids))
            break;
        auto *command = new NxPageCommand(this, text, std::move(steps));
        push(command);
        kept.append(QJsonDocument(command->toJson()).toJson(QJsonDocument::Compact));
        ++applied;
    }
    restoring = false;
    untouchedUids.clear();
    guessedUids.clear();
    const int left = int(contents.records.size()) - applied;
    // Of 10 records with the third not placeable, 2 are applied and refused is 8. A damaged
    // journal whose readable records all fit still reports 1.
    if (left > 0 || contents.damaged) {
        // Nothing is put on a region it was not made on: the edits not
        // applied stay in the journal kept aside.
        const QString aside = journal->keepAside();
        if (stalePath)
            *stalePath = aside;
        if (refused)
            *refused = std::max(left, 1);
    }
    // The journal now holds just the applied edits; with none applied, the rewrite removes it.
    journalRecords = kept;
    rewriteJournal();
    return applied;
}

// The index narrows the search by box and contains() decides by the region itself. The candidates
// come in page order, so going backwards finds the topmost first.
int NxPageDocument::regionIndexAt(const QPointF &p) const
{
    const std::vector<int> near = regionGrid.near(QRectF(p, QSizeF(0, 0)));
    for (auto it = near.rbegin(); it != near.rend(); ++it) {
        if (region(*it).contains(p))
            return *it;
    }
    return -1;
}

std::vector<int> NxPageDocument::regionsNear(const QRectF &imageRect) const
{
    return regionGrid.near(imageRect);
}

} // namespace mrk
