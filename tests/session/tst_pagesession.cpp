/*
 * Runs a real NxLoader and NxPageSession on images in a temporary folder and checks saving,
 * refusing changes and taking a page over. init connects the loader's signal to the session, so
 * the open helper only asks the loader and then waits until the session shows the page. A lock
 * file decides whether a page opens read-only, so lockElsewhere has to come before open. What the
 * user would be told is collected by spies on noteSignal, and where a spy is created decides which
 * notes it sees.
 */
#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageLock.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "session/NxPageSession.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mrk;

// The session between the loader and the view: pages arrive from the real
// loader thread, every command goes through one rule for read-only pages,
// and saves end in one report.
class TestPageSession : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<NxLoader> loader;
    // Declared after the loader and so destroyed before it, since the session is given a bare
    // pointer to it.
    std::unique_ptr<NxPageSession> session;

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeImage(const QString &name)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so it has let go of the image
        // before the save.
        QPainter(&image).fillRect(50, 50, 100, 40, Qt::black);
        QVERIFY(image.save(path(name)));
    }

    // A lock of another instance on another host, which this one cannot
    // check and so must respect.
    void lockElsewhere(const QString &xmlName)
    {
        // The file is closed, and its bytes written out, when this function returns, so the lock
        // is complete before a page is opened.
        QFile lock(NxPageLock::lockPathFor(path(xmlName)));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nglyphmark\nsomewhere-else\nuser:anna\n");
    }

    void open(const QString &name)
    {
        loader->load(QFileInfo(path(name)), true);
        // load only starts the work. The waiting check runs the event loop, which lets the
        // loader's signal arrive, and document() is tested first because there may be no page yet.
        QTRY_VERIFY(session->document() && session->document()->imagePath() == path(name));
    }

    // Built for the document shown at the moment, so a page must be open before this is called.
    NxPageCommand *newRegion() const
    {
        NxGtRegion region(QPolygonF(QRectF(10, 10, 50, 20)), 0);
        return NxPageCommand::addRegion(session->document(), region, "Draw");
    }

    static QStringList notes(QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &args : spy)
            texts << args.at(0).toString();
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // One image for each test, so that a lock or a saved file of one test does not touch
        // another. None has a ground truth file, so pages start with no regions.
        for (const char *name : {"free-1.png", "held-1.png", "left-1.png"})
            CHECKED(writeImage(name));
    }

    void init()
    {
        loader = std::make_unique<NxLoader>(QFileInfo());
        session = std::make_unique<NxPageSession>(loader.get());
        // The signal carries a bare pointer and the lambda takes ownership of it, so a second
        // receiver doing the same would delete it twice. With the session as context the lambda
        // runs in the session's thread and is disconnected when the session goes.
        connect(loader.get(), &NxLoader::updateImageXmlSignal, session.get(),
                [this](const QImage &image, NxGT *gt) { session->open(image, std::unique_ptr<NxGT>(gt)); });
    }

    void cleanup()
    {
        // A test may end with unsaved changes, as the last one does with its new region. The
        // session goes before the loader it points to.
        if (session)
            session->discardAll();
        session.reset();
        loader.reset();
    }

    void savesEndInOneReport()
    {
        CHECKED(open("free-1.png"));
        QVERIFY(!session->document()->isReadOnly());
        QSignalSpy saved(session.get(), &NxPageSession::pageSavedSignal);
        QSignalSpy noted(session.get(), &NxPageSession::noteSignal);
        QVERIFY(session->push(newRegion()));
        QVERIFY(session->hasUnsavedPages());
        session->saveNow();
        // The save is still pending right after saveNow returns; its report arrives once the event
        // loop runs in the next check.
        QCOMPARE(session->pendingSaves(), 1);
        QTRY_COMPARE(saved.count(), 1);
        const NxSaveReport report = saved.takeFirst().at(0).value<NxSaveReport>();
        QCOMPARE(report.xmlPath, path("free-1_attributes.xml"));
        QVERIFY(report.written);
        QVERIFY(!report.digest.empty());
        QVERIFY(!session->hasUnsavedPages());
        QCOMPARE(session->pendingSaves(), 0);
        QCOMPARE(notes(noted), QStringList{"Saved free-1_attributes.xml"});
    }

    // Tools, panels and the word check meet the same rule: nothing changes a
    // page another instance holds, and the user is told why.
    void readOnlyPageRefusesEveryCommand()
    {
        CHECKED(lockElsewhere("held-1_attributes.xml"));
        // Created before the page is opened, because the first note expected comes from the
        // opening itself.
        QSignalSpy noted(session.get(), &NxPageSession::noteSignal);
        CHECKED(open("held-1.png"));
        NxPageDocument *doc = session->document();
        QVERIFY(doc->isReadOnly());
        QVERIFY(notes(noted).join('\n').contains("anna on somewhere-else has this page open"));
        noted.clear();

        // Through the session, as the tools and the word check push...
        QVERIFY(!session->push(newRegion()));
        // ...and straight into the document, as the panels push.
        QVERIFY(!doc->push(NxPageCommand::setPageTypes(doc, 1, -1, "Paper Type")));
        QCOMPARE(doc->regionCount(), 0);
        QCOMPARE(doc->page().paperType, -1);
        QVERIFY(!doc->isModified());
        const QStringList refusals = notes(noted);
        // One note for each refused push, whichever way it came.
        QCOMPARE(refusals.size(), 2);
        for (const QString &note : refusals)
            QVERIFY2(note.startsWith("This page is read-only here: anna on somewhere-else has it open"), qPrintable(note));

        // A save says why nothing was saved instead of "Saved".
        noted.clear();
        session->saveNow();
        // Nothing was queued, so there is no report to wait for and the note is already there.
        QCOMPARE(session->pendingSaves(), 0);
        QCOMPARE(notes(noted).size(), 1);
        QVERIFY2(notes(noted).first().startsWith("Nothing was saved: anna on somewhere-else has this page open"),
                 qPrintable(notes(noted).first()));
        QVERIFY(!QFile::exists(path("held-1_attributes.xml")));
    }

    void takenOverOnceTheHolderHasLeft()
    {
        CHECKED(lockElsewhere("left-1_attributes.xml"));
        CHECKED(open("left-1.png"));
        // Created after the opening, so it holds only what makeEditable says.
        QSignalSpy noted(session.get(), &NxPageSession::noteSignal);
        QVERIFY(!session->makeEditable());
        QVERIFY(notes(noted).join('\n').contains("anna on somewhere-else still has this page open"));
        QVERIFY(session->document()->isReadOnly());

        // Removing the lock file stands for the other instance closing the page. makeEditable
        // looks again at each call, so the same call that failed above now succeeds.
        QVERIFY(QFile::remove(NxPageLock::lockPathFor(path("left-1_attributes.xml"))));
        QVERIFY(session->makeEditable());
        QVERIFY(!session->document()->isReadOnly());
        QVERIFY(session->push(newRegion()));
        QCOMPARE(session->document()->regionCount(), 1);
    }
};

GLYPHMARK_TEST_MAIN(TestPageSession)
#include "tst_pagesession.moc"
