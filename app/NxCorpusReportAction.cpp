/*
 * Runs the corpus report from the menu: it saves the current page, asks for the folder if no page
 * is open and for the target file, then writes the report on a background thread. Only one report
 * runs at a time, and the menu entry stays disabled until done() has the result. The job returns
 * an error text, empty on success, which reaches done() through the future watcher and decides
 * between opening the report and showing an error.
 */
#include "app/NxCorpusReportAction.h"

#include "loader/NxImageLoader.h"
#include "pagexml/NxLibXml.h"
#include "session/NxPageSession.h"
#include "training/NxCorpusReport.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace mrk {

NxCorpusReportAction::NxCorpusReportAction(NxViewPortGt* view, QWidget* window)
    : QObject(window)
    , view(view)
    , window(window)
    , entry(new QAction(tr("&Corpus Report..."), this))
{
    entry->setStatusTip(tr("Write a report on every page of the folder and open it in the browser"));
    pool.setMaxThreadCount(1);
    // Both connections are made here once; the same watcher serves every later report.
    connect(entry, &QAction::triggered, this, &NxCorpusReportAction::askAndStart);
    connect(&watcher, &QFutureWatcher<QString>::finished, this, &NxCorpusReportAction::done);
}

NxCorpusReportAction::~NxCorpusReportAction()
{
    // Closing waits for a running report to be finished, so the job does not outlive this object
    // and its pool.
    watcher.waitForFinished();
}

QString NxCorpusReportAction::suggestedPath(const QString& folder)
{
    const QDir dir(folder);
    QDir parent = dir;
    // "/data/book" gives "/data/book-report.html". The root folder has no name, so "corpus" stands
    // in, and if there is no parent to go to, the report is placed in the folder itself.
    const QString name = dir.dirName().isEmpty() ? QString("corpus") : dir.dirName();
    if (!parent.cdUp())
        parent = dir;
    return parent.filePath(name + "-report.html");
}

void NxCorpusReportAction::askAndStart()
{
    if (isRunning())
        return;
    // The page on screen as the user sees it: its save runs in the loader
    // while the dialogs are open.
    view->session()->saveNow();
    // With a page open its folder is used without asking; an empty file name means there is none.
    // Cancelling either dialog ends the action with nothing started.
    const QFileInfo image = view->getLoader()->getFile();
    QString folder = image.fileName().isEmpty() ? QString() : image.absolutePath();
    if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(window, tr("Corpus Report of a Folder"));
        if (folder.isEmpty())
            return;
    }
    const QString chosen = QFileDialog::getSaveFileName(window, tr("Corpus Report of %1").arg(folder),
                                                        suggestedPath(folder), tr("HTML files (*.html)"));
    if (!chosen.isEmpty())
        start(folder, chosen);
}

bool NxCorpusReportAction::start(const QString& folder, const QString& reportPath)
{
    if (isRunning())
        return false;
    // Kept for done(), which receives only the error text from the job.
    path = reportPath;
    entry->setEnabled(false);
    view->setInfo(tr("Writing the corpus report of %1...").arg(QDir::toNativeSeparators(folder)), -1);
    NxLibXml::init();
    // The chosen texts folders as they are now, read here: the settings
    // belong to this thread.
    const NxCorpusTexts corpus = NxCorpusTexts::fromSettings();
    // The job captures copies and not `this`, so it touches no member or widget from the other
    // thread.
    watcher.setFuture(QtConcurrent::run(&pool, [folder, reportPath, corpus]() {
        // Listed inside the job, so a large folder does not hold up the window. Subfolders are not
        // searched.
        const QList<QFileInfo> images = QDir(folder).entryInfoList(NxImageLoader::fileFilters, QDir::Files,
                                                                   QDir::Name | QDir::LocaleAware);
        return NxCorpusReport::write(images, reportPath, corpus, {}, {});
    }));
    return true;
}

void NxCorpusReportAction::done()
{
    entry->setEnabled(true);
    const QString error = watcher.result();
    if (error.isEmpty()) {
        view->setInfo(tr("Wrote %1").arg(QDir::toNativeSeparators(path)), 3000);
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } else {
        // Replaces the "Writing..." note, which would otherwise still claim that work is going on.
        view->setInfo(QString(), 1);
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("The corpus report could not be written: %1").arg(error),
                        QMessageBox::Ok, window);
        // The error text may contain file names that look like markup; plain text shows them
        // literally.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    // Sent in both cases, after a failure only once the user has closed the message box, because
    // exec() waits for that.
    emit finishedSignal(path, error);
}

} // namespace mrk
