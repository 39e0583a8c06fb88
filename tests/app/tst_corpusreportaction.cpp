/*
 * Runs the corpus report from the window's File menu and checks the written file, the page opened
 * afterwards and the way a failure is shown. initTestCase makes a folder with two scans, puts
 * Browser in the place of the desktop's handler for file URLs and loads a page. The tests then
 * call start on the window's NxCorpusReportAction and wait for finishedSignal, since the work goes
 * on after start has returned. Window and Browser last through all tests, so opened keeps the
 * entries of earlier ones.
 */
#include "TestSupport.h"

#include "app/NxCorpusReportAction.h"
#include "app/NxDirViewerGt.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using mrk::NxCorpusReportAction;
using mrk::NxDirViewerGt;

// Stands in for the desktop's browser.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Has to remain a slot with this name and a QUrl parameter, because setUrlHandler is given the
    // name as a string and the call is made through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// File > "Corpus Report..." in the real window, with the real loader.
class TestCorpusReportAction : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    Browser browser;

    NxCorpusReportAction* reportAction() const { return win->findChild<NxCorpusReportAction*>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(dir.filePath("scans")));
        QImage page(300, 200, QImage::Format_Grayscale8);
        page.fill(230);
        for (const char* name : {"scans/page-1.png", "scans/page-2.png"})
            QVERIFY(page.save(dir.filePath(name)));
        QDesktopServices::setUrlHandler("file", &browser, "open");
        win = new NxDirViewerGt();
        QSignalSpy titles(win.data(), &mrk::NxDirViewer::sendTitleSignal);
        win->gtView()->loadFile(QFileInfo(dir.filePath("scans/page-1.png")), true);
        // The spy was attached before the load, so the first title cannot be missed; it shows that
        // the loader has answered.
        QTRY_VERIFY(!titles.isEmpty());
    }

    void cleanupTestCase()
    {
        // Done while browser still exists, so that Qt is not left with a handler object that is
        // gone.
        QDesktopServices::unsetUrlHandler("file");
        delete win;
    }

    void inTheFileMenu()
    {
        QMenu* file = nullptr;
        for (QAction* a : win->menuBar()->actions()) {
            if (a->menu() && a->menu()->title().remove('&') == "File")
                file = a->menu();
        }
        QVERIFY(file);
        QAction* entry = nullptr;
        for (QAction* a : file->actions()) {
            if (a->text() == "&Corpus Report...")
                entry = a;
        }
        QVERIFY(entry);
        QVERIFY(reportAction());
        QCOMPARE(entry, reportAction()->action());
        QVERIFY(entry->isEnabled());
        // The suggested file lies beside the folder and not in it: "scans" gives
        // "scans-report.html".
        QCOMPARE(NxCorpusReportAction::suggestedPath(dir.filePath("scans")), dir.filePath("scans-report.html"));
    }

    void writtenInTheBackgroundAndOpened()
    {
        NxCorpusReportAction* action = reportAction();
        QSignalSpy finished(action, &NxCorpusReportAction::finishedSignal);
        const QString path = dir.filePath("scans-report.html");
        QVERIFY(action->start(dir.filePath("scans"), path));
        // One report at a time.
        QVERIFY(!action->action()->isEnabled());
        // A second start during a report is refused with false.
        QVERIFY(!action->start(dir.filePath("scans"), path));
        QTRY_COMPARE(finished.size(), 1);
        // The signal's second argument is the error text, which is empty on success; the failure
        // test expects the opposite.
        QCOMPARE(finished.first().at(1).toString(), QString());
        QTRY_COMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened.first(), QUrl::fromLocalFile(path));
        QFile report(path);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("id=\"pages\">2<"));
        QVERIFY(action->action()->isEnabled());
    }

    void failureSaysWhyAndOpensNothing()
    {
        NxCorpusReportAction* action = reportAction();
        QSignalSpy finished(action, &NxCorpusReportAction::finishedSignal);
        // The error box is modal: answer it as a user would.
        QTimer answer;
        QString shown;
        // The box blocks in an event loop of its own, in which this timer still fires. Without it
        // the test would wait for someone to close the box.
        connect(&answer, &QTimer::timeout, this, [&shown]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        answer.start(20);
        // The test before has already opened a report, so the number of URLs is compared with this
        // count and not with 0.
        const int openedBefore = int(browser.opened.size());
        // The folder missing/folder does not exist. start still returns true, and the failure
        // arrives with the finished signal.
        QVERIFY(action->start(dir.filePath("scans"), dir.filePath("missing/folder/report.html")));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished.first().at(1).toString().isEmpty());
        QVERIFY2(shown.startsWith("The corpus report could not be written"), qPrintable(shown));
        QCOMPARE(int(browser.opened.size()), openedBefore);
    }
};

GLYPHMARK_TEST_MAIN(TestCorpusReportAction)
#include "tst_corpusreportaction.moc"
