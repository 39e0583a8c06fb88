/*
 * Keeps a document's reference text in step with its file on disk. A change to the watched file
 * starts a read in the background, and arrived puts the result into the document and follows the
 * path it came from. The request counter ties this together: watch and readAgain raise it, and a
 * read is used only when it carries the latest number.
 */
#include "view/NxReferenceTextWatcher.h"

#include "document/NxPageDocument.h"
#include "gttool/NxCorpusTexts.h"
#include "gttool/NxTextAlignment.h"
#include "view/NxViewLogging.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace mrk {

NxReferenceTextWatcher::NxReferenceTextWatcher(QObject *parent)
    : QObject(parent),
      files(new QFileSystemWatcher(this))
{
    connect(files, &QFileSystemWatcher::fileChanged, this, &NxReferenceTextWatcher::fileChanged);
}

void NxReferenceTextWatcher::watch(NxPageDocument *document)
{
    // Raised even when the path stays the same, so that a read begun for the previous document is
    // dropped.
    ++request;
    doc = document;
    const QString path = document ? document->referenceText().path : QString();
    if (path == watched)
        return;
    if (!watched.isEmpty())
        files->removePath(watched);
    watched = path;
    if (!watched.isEmpty())
        files->addPath(watched);
}

void NxReferenceTextWatcher::fileChanged(const QString &path)
{
    if (!doc || path != watched)
        return;
    // An editor that saves by replacing the file leaves the watcher without
    // it; the new file is watched again.
    if (!files->files().contains(path) && QFileInfo::exists(path))
        files->addPath(path);
    readAgain();
}

void NxReferenceTextWatcher::readAgain()
{
    if (!doc)
        return;
    const quint64 asked = ++request;
    // The worker gets a copy of the path and does not touch the document.
    const QString image = doc->imagePath();
    auto *future = new QFutureWatcher<NxPageText>(this);
    connect(future, &QFutureWatcher<NxPageText>::finished, this, [this, future, asked] {
        arrived(asked, future->result());
        future->deleteLater();
    });
    future->setFuture(QtConcurrent::run([image] { return NxCorpusTexts::textOf(image); }));
}

void NxReferenceTextWatcher::arrived(quint64 asked, const NxPageText &read)
{
    // With reads 4 and 5 under way only 5 is taken, whichever ends first.
    if (asked != request || !doc)
        return;
    NxPageText text = read;
    text.words = NxTextAlignment::withPageSplits(text.words, doc->page().regions);
    qCDebug(lcView).noquote() << "reference text read again:" << text.label << text.words.size() << "words";
    doc->replaceReferenceText(text);
    // The file may be another one now.
    if (text.path != watched) {
        if (!watched.isEmpty())
            files->removePath(watched);
        watched = text.path;
        if (!watched.isEmpty())
            files->addPath(watched);
    }
    emit reread(text.problem);
}

} // namespace mrk
