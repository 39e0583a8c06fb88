#include "TestSupport.h"

#include "document/NxPageLock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

using namespace mrk;

// The lock file beside a page's ground truth is removed in a background
// thread when the page is left; taking the page again must never find the
// process's own lock file on its way out and call the page held elsewhere.
class TestPageLock : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString xmlPath(const QString &name) const { return dir.filePath(name + "_attributes.xml"); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void releaseRemovesTheFile()
    {
        const QString xml = xmlPath("left");
        const QString file = NxPageLock::lockPathFor(xml);
        {
            NxPageLock lock(xml);
            QCOMPARE(lock.acquire(), NxPageLock::Locked);
            QVERIFY(QFile::exists(file));
            lock.release();
            QVERIFY(!lock.isLocked());
        }
        QTRY_VERIFY(!QFile::exists(file));
        // Free for the next holder.
        NxPageLock next(xml);
        QCOMPARE(next.acquire(), NxPageLock::Locked);
        next.release();
        QTRY_VERIFY(!QFile::exists(file));
    }

    void longNames_data()
    {
        QTest::addColumn<QString>("base"); // the image's base name
        QTest::newRow("short") << QString("scan-3");
        QTest::newRow("236 bytes in all") << QString(236 - 15, 'a');
        QTest::newRow("255 bytes in all") << QString(255 - 15, 'b');
        // Two bytes a character: the cut falls between characters.
        QTest::newRow("umlauts, 253 bytes") << QString(119, QChar(0xe4)) + "x";
    }

    // Every page gets a lock that another instance sees, however long its
    // ground truth's name: the lock file's name always fits.
    void longNames()
    {
        QFETCH(QString, base);
        const QString xml = xmlPath(base);
        QVERIFY(QFileInfo(xml).fileName().toUtf8().size() <= 255);
        const QString file = NxPageLock::lockPathFor(xml);
        QVERIFY2(QFileInfo(file).fileName().toUtf8().size() <= 200, qPrintable(file));
        QVERIFY(QString::fromUtf8(QFileInfo(file).fileName().toUtf8()) == QFileInfo(file).fileName());

        NxPageLock lock(xml);
        QCOMPARE(lock.acquire(), NxPageLock::Locked);
        QVERIFY(QFile::exists(file));
        // What another instance would try: the file is taken.
        QLockFile other(file);
        other.setStaleLockTime(0);
        QVERIFY(!other.tryLock(0));
        QCOMPARE(other.error(), QLockFile::LockFailedError);
        lock.release();
        QTRY_VERIFY(!QFile::exists(file));
    }

    // Two long names that start alike have locks of their own.
    void longNamesStayApart()
    {
        const QString start(230, 'c');
        QVERIFY(NxPageLock::lockPathFor(xmlPath(start + "1")) != NxPageLock::lockPathFor(xmlPath(start + "2")));
    }

    void takenAgainRightAfterRelease()
    {
        // Stepping back and forth between two pages faster than files are removed.
        const QString xml[2] = {xmlPath("back-1"), xmlPath("back-2")};
        NxPageLock locks[2] = {NxPageLock(xml[0]), NxPageLock(xml[1])};
        QCOMPARE(locks[0].acquire(), NxPageLock::Locked);
        for (int step = 1; step <= 200; ++step) {
            NxPageLock &leaving = locks[(step + 1) % 2];
            NxPageLock &entering = locks[step % 2];
            leaving.release();
            QCOMPARE(entering.acquire(), NxPageLock::Locked);
            QVERIFY(entering.isLocked());
        }
        // Page 1 was entered last and holds its file; page 2's goes.
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(xml[0])));
        QVERIFY(locks[0].isLocked());
        QVERIFY(!locks[1].isLocked());
        QTRY_VERIFY(!QFile::exists(NxPageLock::lockPathFor(xml[1])));
        locks[0].release();
        QTRY_VERIFY(!QFile::exists(NxPageLock::lockPathFor(xml[0])));
    }

    void anotherPageOfTheSameFileKeepsIt()
    {
        // A page read again while the one before still waits for its save.
        const QString xml = xmlPath("twice");
        const QString file = NxPageLock::lockPathFor(xml);
        NxPageLock first(xml);
        NxPageLock second(xml);
        QCOMPARE(first.acquire(), NxPageLock::Locked);
        QCOMPARE(second.acquire(), NxPageLock::Locked);
        first.release();
        QVERIFY(QFile::exists(file));
        QVERIFY(second.isLocked());
        // Still ours: a third page of it shares the lock.
        NxPageLock third(xml);
        QCOMPARE(third.acquire(), NxPageLock::Locked);
        third.release();
        second.release();
        QTRY_VERIFY(!QFile::exists(file));
    }

    void takenAheadInAnotherThread()
    {
        // Two pages asked for while they loaded; only the first is shown.
        const QString shown = xmlPath("ahead-shown");
        const QString passed = xmlPath("ahead-passed");
        std::thread worker([&] {
            NxPageLock::prepare(shown);
            NxPageLock::prepare(passed);
        });
        worker.join();
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(shown)));
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(passed)));

        NxPageLock lock(shown);
        QCOMPARE(lock.acquire(), NxPageLock::Locked);
        NxPageLock::dropPrepared();
        QTRY_VERIFY(!QFile::exists(NxPageLock::lockPathFor(passed)));
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(shown)));
        QVERIFY(lock.isLocked());
        lock.release();
        QTRY_VERIFY(!QFile::exists(NxPageLock::lockPathFor(shown)));
    }

    void takingAheadAPageHeldHereLeavesItsLock()
    {
        const QString xml = xmlPath("ahead-held");
        const QString file = NxPageLock::lockPathFor(xml);
        NxPageLock held(xml);
        QCOMPARE(held.acquire(), NxPageLock::Locked);
        std::thread worker([&] { NxPageLock::prepare(xml); });
        worker.join();
        NxPageLock::dropPrepared();
        // Another page of the same file still shares the lock.
        NxPageLock again(xml);
        QCOMPARE(again.acquire(), NxPageLock::Locked);
        again.release();
        QTest::qWait(50);
        QVERIFY(QFile::exists(file));
        QVERIFY(held.isLocked());
        held.release();
        QTRY_VERIFY(!QFile::exists(file));
    }

    // Found held by another instance while the page loaded: the page opens
    // read-only with who holds it, from what was found then; asked again
    // (Make Page Editable), the lock is looked at anew.
    void foundHeldElsewhereAhead()
    {
        const QString xml = xmlPath("ahead-elsewhere");
        const QString file = NxPageLock::lockPathFor(xml);
        {
            QFile other(file);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("4242\nglyphmark\nsomewhere-else\nuser:anna\n");
        }
        std::thread worker([&] { NxPageLock::prepare(xml); });
        worker.join();
        NxPageLock lock(xml);
        QCOMPARE(lock.acquire(), NxPageLock::HeldElsewhere);
        QCOMPARE(lock.holder(), QString("anna on somewhere-else"));
        NxPageLock::dropPrepared();

        QVERIFY(QFile::remove(file));
        QCOMPARE(lock.acquire(), NxPageLock::Locked);
        QVERIFY(QFile::exists(file));
        lock.release();
        QTRY_VERIFY(!QFile::exists(file));
    }

    // Held by a page of this process while the next one loaded, and let go
    // before it is shown: the page is ours, not another instance's.
    void heldHereAheadAndLeftMeanwhile()
    {
        const QString xml = xmlPath("ahead-left-here");
        const QString file = NxPageLock::lockPathFor(xml);
        auto held = std::make_unique<NxPageLock>(xml);
        QCOMPARE(held->acquire(), NxPageLock::Locked);
        std::thread worker([&] { NxPageLock::prepare(xml); });
        worker.join();
        held.reset();
        NxPageLock again(xml);
        QCOMPARE(again.acquire(), NxPageLock::Locked);
        QVERIFY(again.isLocked());
        NxPageLock::dropPrepared();
        again.release();
        QTRY_VERIFY(!QFile::exists(file));
    }
};

GLYPHMARK_TEST_MAIN(TestPageLock)
#include "tst_pagelock.moc"
