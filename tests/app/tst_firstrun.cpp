#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mrk;

namespace {

// Every file of a folder (not its subfolders) with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            files.insert(entry.fileName(), file.readAll());
    }
    return files;
}

} // namespace

// Trying the program as scripts/run does on a fresh machine: the samples are
// copied to a folder of the user's, the program opens the copy, the user
// moves on and closes the window, and the clone's samples/ stay as they were.
class TestFirstRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QString commonScript;
    QString clonedSamples;
    QTimer leaveWordDialogs;

    QString dataHome() const { return home.filePath("data"); }
    QString samplesCopy() const { return dataHome() + "/glyphmark/samples"; }

    // A polygon region around the middle of the view, drawn with the polygon tool.
    void drawTriangle(NxViewPortGt *view)
    {
        QTest::keyClick(view, Qt::Key_3);
        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(!view->toolInGesture());
        const QPointF c(view->width() / 2.0, view->height() / 2.0);
        for (const QPointF &p : {c + QPointF(-60, -40), c + QPointF(60, -20), c + QPointF(0, 60), c + QPointF(-57, -37)})
            click(view->viewport(), p);
    }

    // Runs the sample preparation of scripts/run; returns the page it names.
    QString prepareSamples()
    {
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", dataHome());
        bash.setProcessEnvironment(env);
        bash.start("bash", {"-c", "source \"$1\" && prepare_samples", "prepare", commonScript});
        if (!bash.waitForFinished(60000) || bash.exitStatus() != QProcess::NormalExit || bash.exitCode() != 0) {
            qWarning("%s", bash.readAllStandardError().constData());
            return QString();
        }
        return QString::fromLocal8Bit(bash.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        // A region drawn on an annotated page of a known text asks for its
        // word; the words are left without one here.
        connect(&leaveWordDialogs, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        leaveWordDialogs.start(10);
        commonScript = QFINDTESTDATA("../../scripts/common.sh");
        QVERIFY(!commonScript.isEmpty());
        clonedSamples = QFileInfo(QFINDTESTDATA("../../samples/page-1.png")).absolutePath();
        QVERIFY(!clonedSamples.isEmpty());
    }

    void firstStartLeavesTheCloneAlone()
    {
        const QMap<QString, QByteArray> before = contents(clonedSamples);
        QVERIFY(before.contains("page-1_attributes.xml"));

        const QString page = prepareSamples();
        QCOMPARE(page, samplesCopy() + "/page-1.png");
        const QMap<QString, QByteArray> copied = contents(samplesCopy());
        for (auto it = copied.cbegin(); it != copied.cend(); ++it)
            QVERIFY2(before.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(copied.contains("page-1.png") && copied.contains("page-1_attributes.xml"));

        // What main does with the path; then a region drawn on each of two
        // pages, the step between them and the close storing each page.
        QPointer<NxDirViewerGt> win = new NxDirViewerGt();
        QVERIFY(QTest::qWaitForWindowExposed(win));
        NxLoader *loader = qobject_cast<NxLoader *>(win->gtView()->getLoader());
        QVERIFY(loader);
        QObject receiver;
        QList<QPair<QString, bool>> saves;
        connect(loader, &NxLoader::saveReportSignal, &receiver,
                [&saves](const NxSaveReport &report) { saves.append({report.xmlPath, report.written}); });
        QSignalSpy titles(win.data(), &NxDirViewer::sendTitleSignal);

        win->gtView()->loadFile(QFileInfo(page), true);
        QTRY_VERIFY(!titles.isEmpty() && titles.last().at(0).toString().startsWith("page-1.png - "));
        CHECKED(drawTriangle(win->gtView()));
        QTest::keyClick(win->gtView(), Qt::Key_Right);
        QTRY_VERIFY(titles.last().at(0).toString().startsWith("page-3.png - "));
        CHECKED(drawTriangle(win->gtView()));
        win->close();
        QTRY_COMPARE(saves.size(), 2);

        for (const auto &save : saves) {
            QVERIFY2(save.second, qPrintable(save.first));
            QVERIFY2(save.first.startsWith(samplesCopy() + "/"), qPrintable(save.first));
        }
        QCOMPARE(contents(clonedSamples), before);
        delete win;
    }

    void theCopyIsMadeOnce()
    {
        // What the user annotated in the copy survives the next start.
        const QString xml = samplesCopy() + "/page-1_attributes.xml";
        QFile file(xml);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("annotated by hand");
        file.close();

        QCOMPARE(prepareSamples(), samplesCopy() + "/page-1.png");
        QFile again(xml);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("annotated by hand"));
        QVERIFY(QDir(QFileInfo(samplesCopy()).absolutePath()).entryList({".samples.*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    }
};

GLYPHMARK_TEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
