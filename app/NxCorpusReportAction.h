#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>

class QAction;
class QWidget;

namespace mrk {

class NxViewPortGt;

// File > "Corpus Report...": the report on the folder of the page on screen,
// written in the background and opened in the desktop's browser when done.
class NxCorpusReportAction : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs and of this object.
    NxCorpusReportAction(NxViewPortGt* view, QWidget* window);
    ~NxCorpusReportAction() override;

    QAction* action() const { return entry; }

    // Writes the report on the images of folder to path in the background;
    // false when a report is being written already.
    bool start(const QString& folder, const QString& path);
    bool isRunning() const { return watcher.isRunning(); }
    // The file the save dialog offers: "<folder name>-report.html" beside the folder.
    static QString suggestedPath(const QString& folder);

signals:
    // A report was written (error empty) or could not be (error says why).
    void finishedSignal(const QString& path, const QString& error);

private:
    void askAndStart();
    void done();

    NxViewPortGt* view;
    QWidget* window;
    QAction* entry;
    QString path; // the report being written
    // One thread of its own: the report keeps the shared pool busy with pages
    // and waits for them, which must not take a thread those pages need.
    QThreadPool pool;
    QFutureWatcher<QString> watcher;
};

} // namespace mrk
