#include "session/NxPageSession.h"

#include "session/NxSessionLogging.h"
#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageHistory.h"
#include "document/NxPageLock.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "pagexml/NxPageSource.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QLocale>

namespace mrk {

NxPageSession::NxPageSession(NxLoader *loader, QObject *parent)
    : QObject(parent), loader(loader), pages(new NxPageHistory(20, this))
{
    if (!loader)
        return;
    connect(loader, &NxLoader::saveReportSignal, this, &NxPageSession::saveEnded);
    // A page's lock file is made while the page loads, beside its decode:
    // making it waits for the disk, which the interface thread must not.
    // It is the lock of the file the page is saved into, as open() finds it.
    loader->setRequestHook([](const QFileInfo &image) { NxPageLock::prepare(savedFileOf(image)); });
}

QString NxPageSession::savedFileOf(const QFileInfo &image)
{
    const QFileInfo own = NxLoader::xmlFileOf(image);
    if (!own.isFile()) {
        // Read from another tool's PAGE file, the page is saved back there.
        const QFileInfo other = NxPageSource::pageFileOf(image);
        if (!other.filePath().isEmpty())
            return other.absoluteFilePath();
    }
    return own.absoluteFilePath();
}

NxPageSession::~NxPageSession()
{
    NxPageLock::dropPrepared();
}

// ---------------------------------------------------------------- pages

void NxPageSession::open(const QImage &image, std::unique_ptr<NxGT> page)
{
    QString imagePath;
    QString xmlPath;
    if (loader && loader->hasFile()) {
        const QFileInfo file = loader->getFile();
        imagePath = file.absoluteFilePath();
        xmlPath = NxLoader::xmlFileOf(file).absoluteFilePath();
    }
    if (!page) {
        page = std::make_unique<NxGT>(loader ? loader->getFileName().toStdString() : std::string());
        page->imageWidth = image.width();
        page->imageHeight = image.height();
    }
    // A page read from another tool's PAGE file is saved back there.
    if (!page->pageFile.empty())
        xmlPath = QString::fromStdString(page->pageFile);
    bool reused = false;
    NxPageDocument *next = pages->open(std::move(page), imagePath, xmlPath, &reused);
    holder.clear();
    const bool editable = next->lockPage(&holder);
    // Pages asked for and passed over leave their locks to others.
    NxPageLock::dropPrepared();
    setCurrent(next);
    if (!editable) {
        emit noteSignal(tr("%1 has this page open: it is read-only here until they leave it "
                           "(File > Make Page Editable)")
                            .arg(holder), 8000, true);
        return;
    }
    if (!reused)
        restoreJournal(next);
}

void NxPageSession::restoreJournal(NxPageDocument *next)
{
    QDateTime when;
    QString kept;
    int refused = 0;
    const int restored = next->restoreJournal(&when, &kept, &refused);
    if (refused > 0 && restored > 0) {
        emit noteSignal(tr("Restored %1 unsaved edits from %2; %3 more could not be matched to this page's regions "
                           "and were not applied; the journal was kept in %4")
                            .arg(restored)
                            .arg(QLocale().toString(when, QLocale::ShortFormat))
                            .arg(refused)
                            .arg(kept), 10000, true);
    } else if (refused > 0) {
        emit noteSignal(tr("Unsaved edits of an earlier session could not be matched to this page's regions and "
                           "were not applied; they were kept in %1")
                            .arg(kept), 10000, true);
    } else if (restored > 0) {
        emit noteSignal(tr("Restored %1 unsaved edits from %2")
                            .arg(restored)
                            .arg(QLocale().toString(when, QLocale::ShortFormat)), 6000, true);
    } else if (restored < 0) {
        emit noteSignal(tr("Unsaved edits of an earlier session do not fit this page's file, which has changed "
                           "since; they were kept in %1")
                            .arg(kept), 10000, true);
    }
}

void NxPageSession::setCurrent(NxPageDocument *next)
{
    if (doc && doc != next) {
        disconnect(doc, nullptr, this, nullptr);
        // The page left behind is free for others once its save is written.
        doc->unlockWhenSaved();
    }
    const bool changed = doc != next;
    doc = next;
    if (doc && changed) {
        connect(doc, &NxPageDocument::commandRefused, this, &NxPageSession::refused);
        // The type given last holds for the pages after it too: a corpus of
        // printed pages needs P once a session, not once a page.
        if (lastRegionType > 0)
            doc->setNewRegionType(lastRegionType);
        connect(doc, &NxPageDocument::newRegionTypeChanged, this, [this](int type) {
            if (type > 0)
                lastRegionType = type;
        });
    }
    emit documentChangedSignal(doc);
}

void NxPageSession::discardCurrent()
{
    NxPageDocument *gone = doc;
    if (!gone)
        return;
    gone->discardJournal();
    setCurrent(nullptr);
    pages->remove(gone);
}

// ---------------------------------------------------------------- commands

bool NxPageSession::push(NxPageCommand *command)
{
    if (!doc) {
        delete command;
        return false;
    }
    // The document refuses a read-only page's commands; refused() says why.
    return doc->push(command);
}

void NxPageSession::refused()
{
    emit noteSignal(tr("This page is read-only here: %1 has it open (File > Make Page Editable)").arg(holder), 4000, true);
}

void NxPageSession::undo()
{
    if (doc)
        doc->undo();
}

void NxPageSession::redo()
{
    if (doc)
        doc->redo();
}

bool NxPageSession::makeEditable()
{
    if (!doc)
        return false;
    if (!doc->isReadOnly())
        return true;
    if (!doc->lockPage(&holder)) {
        emit noteSignal(tr("%1 still has this page open: it stays read-only here").arg(holder), 4000, true);
        return false;
    }
    holder.clear();
    // The other annotator may have saved meanwhile: edits must start from
    // what the file holds now.
    if (doc->baseDigest() != fileDigest(doc->xmlPath())) {
        emit noteSignal(tr("The page was changed by its last editor; it is read again"), 4000, true);
        // The loader's relative navigation by 0 reads the current entry again.
        if (loader)
            loader->loadFile(0);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- saving

void NxPageSession::requestSave(NxPageDocument *d)
{
    if (!d || !loader || d->xmlPath().isEmpty() || !d->isModified())
        return;
    // An empty page is worth a file only when it replaces one: there is
    // nothing to keep, and the missing file already says so.
    const NxGT &page = d->page();
    if (page.isEmpty() && page.textLines.empty() && d->baseDigest().empty() && d->pendingSaves() == 0
        && !QFileInfo::exists(d->xmlPath())) {
        d->discardJournal();
        return;
    }
    std::shared_ptr<const NxGT> snapshot(d->snapshotForSave().release());
    d->saveStarted();
    loader->saveXmlTo(d->xmlPath(), snapshot);
}

void NxPageSession::save()
{
    if (!doc)
        return;
    emit aboutToSaveSignal();
    // A page that was only looked at keeps its file as it is.
    requestSave(doc);
}

void NxPageSession::saveNow()
{
    if (!doc)
        return;
    emit aboutToSaveSignal();
    const QString name = QFileInfo(doc->xmlPath()).fileName();
    if (doc->xmlPath().isEmpty()) {
        emit noteSignal(tr("This picture has no file to keep its ground truth beside."), 3000, true);
    } else if (doc->isReadOnly()) {
        emit noteSignal(tr("Nothing was saved: %1 has this page open, it is read-only here").arg(holder), 4000, true);
    } else if (!doc->isModified()) {
        emit noteSignal(tr("Saved %1").arg(name), 1500, false);
    } else {
        requestSave(doc);
    }
}

void NxPageSession::saveAll()
{
    emit aboutToSaveSignal();
    for (NxPageDocument *d : pages->all()) {
        if (d->pendingSaves() == 0)
            requestSave(d);
    }
}

void NxPageSession::saveCopy(const QString &xmlPath)
{
    if (!doc || !loader)
        return;
    emit aboutToSaveSignal();
    std::shared_ptr<NxGT> page(doc->snapshotForSave().release());
    // A copy is a new file: nothing in it to patch.
    page->source.reset();
    for (NxGtRegion &r : page->regions)
        r.sourceWord = -1;
    loader->saveXmlTo(xmlPath, page);
}

void NxPageSession::discardAll()
{
    for (NxPageDocument *d : pages->all())
        d->discardJournal();
}

void NxPageSession::saveEnded(const NxSaveReport &report)
{
    if (NxPageDocument *d = pages->pendingSaveOf(report.xmlPath))
        d->saveFinished(report);
    const QString name = QFileInfo(report.xmlPath).fileName();
    qCDebug(lcSession).noquote() << name << (report.written ? "saved" : "not saved:") << report.error;
    // What the save has to tell (a backup kept, a link replaced) goes first
    // and stays its time; "Saved" waits behind it.
    for (const QString &note : report.notes)
        emit noteSignal(note, 6000, true);
    if (report.written)
        emit noteSignal(tr("Saved %1").arg(name), 1500, false);
    else
        emit noteSignal(tr("Could not save %1: %2").arg(name, report.error.isEmpty() ? tr("unknown cause") : report.error),
                        5000, true);
    emit pageSavedSignal(report);
}

int NxPageSession::pendingSaves() const
{
    int n = 0;
    for (NxPageDocument *d : pages->all())
        n += d->pendingSaves();
    return n;
}

bool NxPageSession::hasUnsavedPages() const
{
    for (NxPageDocument *d : pages->all()) {
        if (d->isModified() && !d->xmlPath().isEmpty())
            return true;
    }
    return false;
}

} // namespace mrk
