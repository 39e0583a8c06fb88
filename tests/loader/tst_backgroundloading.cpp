/*
 * Checks that pages are decoded, prepared ahead, listed and saved in the background while the
 * right page reaches the screen. A WorkGate holds one kind of work ("decode", "list" or "write")
 * on one path and also counts work, so a test can stop the loader at a known point, make further
 * requests and see what the recorder takes in. LoaderThreadHold blocks the loader's own thread
 * instead, so that requests pile up. The first tests drive NxImageLoader with pictures told apart
 * by their size; those under "ground truth" drive NxLoader with pages and their XML files. Where a
 * scope guard releases the gate, it is declared after the loader so that it runs before the
 * loader's destructor.
 */
#include "TestSupport.h"
#include "LoaderRecorder.h"
#include "WorkGate.h"
#include "tst_nxloader_kit.h"

#include "loader/NxImage.h"
#include "loader/NxLoader.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using mrk::NxGT;
using mrk::NxImageLoader;
using mrk::NxLoader;

namespace {

// Page i of the folder is (20 + i) x 10 pixels, so its size names it.
QSize pageSize(int i)
{
    return QSize(20 + i, 10);
}

// The same text ends a window title and is what getImageInfo() returns: page 3 gives " - 23 x 10".
QString sizeText(QSize size)
{
    return QString(" - %1 x %2").arg(size.width()).arg(size.height());
}

void writePicture(const QString& path, QSize size, QColor colour = QColor(230, 230, 210))
{
    // QSaveFile writes to a temporary file and renames it on commit, so a loader watching the
    // folder does not meet a half-written picture. An existing picture is thereby replaced by a
    // new file, not changed in place. A failing QVERIFY returns only from this helper.
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(markedImage(size, colour).save(&out, "PNG"));
    QVERIFY(out.commit());
}

// Blocks the loader thread until it has taken in everything queued before,
// without waiting for its workers (which a held gate would never let end).
void drain(NxImageLoader& loader)
{
    // The empty call lines up behind everything already queued and returns once its turn has come.
    // It must come from another thread than the loader's, where a blocking queued call would
    // deadlock.
    QMetaObject::invokeMethod(&loader, [] {}, Qt::BlockingQueuedConnection);
    // Delivers what the loader thread has posted to this thread meanwhile, so that the recorder is
    // up to date when drain() returns.
    QCoreApplication::sendPostedEvents();
}

// Keeps the loader thread busy until released, so that requests made
// meanwhile queue up as keys pressed faster than pages load do.
class LoaderThreadHold {
public:
    explicit LoaderThreadHold(NxImageLoader& loader)
    {
        QSemaphore* gate = &semaphore;
        QMetaObject::invokeMethod(&loader, [gate] { gate->acquire(); }, Qt::QueuedConnection);
    }
    // Leaving the scope lets the loader thread go on, also when a failed check ends the test
    // early.
    ~LoaderThreadHold() { release(); }
    void release()
    {
        // One acquire() is queued, so one release() is enough; the flag keeps the destructor from
        // adding another after an explicit call.
        if (!released)
            semaphore.release();
        released = true;
    }

private:
    // Starts at zero, so the queued acquire() blocks as soon as the loader thread reaches it.
    QSemaphore semaphore;
    bool released = false;
};

} // namespace

class TestBackgroundLoading : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestRequestWins_data();
    void newestRequestWins();
    void pageReadyAfterBeingOvertakenIsNotShown();
    void interfaceStaysResponsiveDuringSlowLoad();
    void neighbourPreparedAheadUnlessChangedOnDisk_data();
    void neighbourPreparedAheadUnlessChangedOnDisk();
    void folderChangesSeenByNavigation_data();
    void folderChangesSeenByNavigation();
    void stepBeforeTheListing_data();
    void stepBeforeTheListing();
    void requestHookEndsBeforeEveryPageShown_data();
    void requestHookEndsBeforeEveryPageShown();
    void readAheadKeepsToItsBudget();

    void savingDoesNotDelayTheNextPage();
    void revisitedPageWaitsForItsSave();
    void preparedPageReadAgainWhenItsFileChanged_data();
    void preparedPageReadAgainWhenItsFileChanged();
    void errorOfPreparedPageWaitsUntilItIsShown();

private:
    // Absolute, because the gate is set and asked by path and has to be given the same spelling
    // that the loader's work uses.
    QString page(int i) const { return QFileInfo(folder->filePath(QString("p%1.png").arg(i))).absoluteFilePath(); }
    QString at(const QString& name) const { return QFileInfo(folder->filePath(name)).absoluteFilePath(); }
    // Loads path and waits for its title.
    void loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path);
    void request(NxImageLoader& loader, const QString& what);

    std::unique_ptr<QTemporaryDir> folder;
};

void TestBackgroundLoading::init()
{
    QSettings().clear();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    for (int i = 0; i < 5; ++i)
        writePicture(page(i), pageSize(i));
}

void TestBackgroundLoading::cleanup()
{
    folder.reset();
}

void TestBackgroundLoading::loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path)
{
    const int titles = rec.titles.size();
    loader.load(QFileInfo(path), true);
    QTRY_COMPARE(rec.titles.size(), titles + 1);
    // The size is read from the file itself, so this also holds for pages that a test has
    // rewritten with another size.
    QCOMPARE(rec.titles.last(), QFileInfo(path).fileName() + sizeText(QImage(path).size()));
}

// Requests are plain words so that a data row can spell out a sequence of keys. In "load 4" the
// number follows the five characters of "load ", so mid(5) leaves "4".
void TestBackgroundLoading::request(NxImageLoader& loader, const QString& what)
{
    if (what == "next")
        loader.nextFile();
    else if (what == "previous")
        loader.previousFile();
    else if (what == "last")
        loader.lastFile();
    else if (what.startsWith("load "))
        loader.load(QFileInfo(page(what.mid(5).toInt())), true);
    else
        QFAIL(qPrintable("unknown request " + what));
}

void TestBackgroundLoading::newestRequestWins_data()
{
    // `held` is the page the first request leads to, whose decode is stopped, and `shown` the only
    // page that may appear. Each step counts from the page asked for last, not from the one on
    // screen: from p2, "next", "previous", "previous" goes to p3, p2 and p1. A step past the end
    // asks for no page, so there p4 is both held and shown.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("held");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("note");
    QTest::newRow("steps while a step loads") << 0 << 1 << QStringList{"next", "next", "next"} << 3 << QString();
    QTest::newRow("loads while a load loads") << 0 << 1 << QStringList{"load 1", "load 2", "load 4"} << 4 << QString();
    QTest::newRow("jump while a step loads") << 0 << 1 << QStringList{"next", "last"} << 4 << QString();
    QTest::newRow("back while a step loads") << 2 << 3 << QStringList{"next", "previous", "previous"} << 1 << QString();
    QTest::newRow("a step past the end keeps the page on its way")
        << 3 << 4 << QStringList{"next", "next"} << 4 << "You have reached the end";
}

void TestBackgroundLoading::newestRequestWins()
{
    QFETCH(int, start);
    QFETCH(int, held);
    QFETCH(QStringList, requests);
    QFETCH(int, shown);
    QFETCH(QString, note);

    // Without prefetching every page asked for is decoded on request.
    QSettings().setValue("NxImageLoader/cacheMB", 0);
    WorkGate gate;
    NxImageLoader loader;
    // Before the loader waits for its workers, also when the test fails.
    const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
    LoaderRecorder rec(&loader);
    CHECKED(loadAndWait(loader, rec, page(start)));
    settle(loader);
    rec.clear();

    // Set only after the start page has settled, so that the gate catches the decode made for the
    // first request.
    gate.hold("decode", page(held));
    CHECKED(request(loader, requests.first()));
    // The other requests must come while the decode is really going on, not while it is still
    // waiting to start.
    QTRY_VERIFY(gate.isHolding());
    {
        // The remaining requests queue up behind the hold and are taken in together when this
        // scope ends.
        LoaderThreadHold keys(loader);
        for (const QString& next : requests.mid(1))
            CHECKED(request(loader, next));
    }

    if (shown != held) {
        // The newest page comes while the older decode is still held.
        QTRY_COMPARE(rec.titles.size(), 1);
        QVERIFY(gate.isHolding());
    }
    gate.release();
    QTRY_COMPARE(rec.titles.size(), 1);
    // The held decode ends only now. Settling before the comparison gives its late result the
    // chance to show up as a second title, which would fail the test.
    settle(loader);

    QCOMPARE(rec.titles, QList<QString>{QString("p%1.png").arg(shown) + sizeText(pageSize(shown))});
    QCOMPARE(rec.images.size(), 1);
    QCOMPARE(rec.images.first().size(), pageSize(shown));
    QCOMPARE(loader.getFileName(), QString("p%1.png").arg(shown));
    if (!note.isEmpty())
        QVERIFY(rec.hasInfo(note));
    QVERIFY(!gate.gaveUp());

    // Navigation goes on from the page shown.
    loader.previousFile();
    // Works for every row, as the lowest page shown is p1, which leads back to p0.
    QTRY_COMPARE(rec.titles.size(), 2);
    QCOMPARE(rec.titles.last(), QString("p%1.png").arg(shown - 1) + sizeText(pageSize(shown - 1)));
}

// Unlike in newestRequestWins(), the decode of p1 is already finished when p2 is asked for; only
// its result has not been taken in. The loader therefore has to check a result against the newest
// request when it arrives, not just when the work starts.
void TestBackgroundLoading::pageReadyAfterBeingOvertakenIsNotShown()
{
    QSettings().setValue("NxImageLoader/cacheMB", 0);
    WorkGate gate;
    NxImageLoader loader;
    const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
    LoaderRecorder rec(&loader);
    CHECKED(loadAndWait(loader, rec, page(0)));
    settle(loader);
    rec.clear();

    gate.hold("decode", page(1));
    loader.nextFile();
    QTRY_VERIFY(gate.isHolding());
    {
        LoaderThreadHold busyThread(loader);
        gate.release();
        // Decoded now; its answer waits behind the hold, and the next key
        // overtakes it before the loader takes the answer in.
        QTRY_VERIFY(!gate.isHolding());
        loader.nextFile();
    }
    QTRY_COMPARE(rec.titles.size(), 1);
    // One title is there already; settling gives a wrongly accepted p1 time to appear as well.
    settle(loader);
    QCOMPARE(rec.titles, QList<QString>{"p2.png" + sizeText(pageSize(2))});
    QVERIFY(!gate.gaveUp());
}

void TestBackgroundLoading::interfaceStaysResponsiveDuringSlowLoad()
{
    WorkGate gate;
    NxImageLoader loader;
    const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
    LoaderRecorder rec(&loader);
    QSignalSpy busy(&loader, &NxImageLoader::busySignal);
    CHECKED(loadAndWait(loader, rec, page(0)));
    settle(loader);
    rec.clear();
    // The first load may have sent busy signals of its own, and the counts below are for the slow
    // load only.
    busy.clear();

    int ticks = 0;
    QTimer clock;
    // The timer runs in this thread, which stands for the interface. It ticks only while the event
    // loop is free, and QTRY_VERIFY keeps that loop turning.
    connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(5);

    // Page 3 is no neighbour of page 0, so nothing has prepared it.
    gate.hold("decode", page(3));
    loader.load(QFileInfo(page(3)), true);
    QTRY_VERIFY(gate.isHolding());

    // The load cannot end while the gate holds it: everything below ran
    // while it was still going on.
    const int before = ticks;
    // Ten ticks of 5 ms each are about 50 ms in which this thread was not blocked.
    QTRY_VERIFY(ticks >= before + 10);
    // Until the new page is ready, the loader has to go on answering for the page on screen, and
    // without waiting for the decode.
    QCOMPARE(loader.getFileName(), QString("p0.png"));
    QCOMPARE(loader.getImageInfo(), sizeText(pageSize(0)));
    QVERIFY(loader.hasFile());
    QVERIFY(rec.images.isEmpty());
    QTRY_COMPARE(busy.size(), 1);
    QCOMPARE(busy.first().first().toBool(), true);
    QVERIFY(gate.isHolding());

    gate.release();
    QTRY_COMPARE(rec.titles.size(), 1);
    QCOMPARE(rec.titles.first(), "p3.png" + sizeText(pageSize(3)));
    // One signal with true and one with false make up the whole load; a third would mean that the
    // busy state flickered.
    QTRY_COMPARE(busy.size(), 2);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(!gate.gaveUp());
}

void TestBackgroundLoading::neighbourPreparedAheadUnlessChangedOnDisk_data()
{
    // `decodes` is how often p1 is decoded once the log has been cleared, that is, because of the
    // step. The new sizes differ from p1's own 21 x 10, so the title tells which version was
    // shown.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("decodes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("unchanged: shown without decoding again") << "none" << 0 << pageSize(1);
    QTest::newRow("replaced by another picture") << "replace" << 1 << QSize(33, 12);
    QTest::newRow("written over in place") << "overwrite" << 1 << QSize(34, 14);
}

void TestBackgroundLoading::neighbourPreparedAheadUnlessChangedOnDisk()
{
    QFETCH(QString, change);
    QFETCH(int, decodes);
    QFETCH(QSize, size);

    WorkGate gate;
    NxImageLoader loader;
    LoaderRecorder rec(&loader);
    CHECKED(loadAndWait(loader, rec, page(0)));
    // Waits until reading ahead is over; otherwise the file could change before it had been
    // prepared at all.
    settle(loader);
    // Both neighbours that exist are ready: only the next one here.
    QCOMPARE(gate.count("decode", page(1)), 1);
    QCOMPARE(gate.count("decode", page(2)), 0);
    gate.clearLog();

    if (change == "replace") {
        // Puts a new file under the old name, whereas the other branch truncates and refills the
        // same file. The prepared picture must be dropped in both cases.
        writePicture(page(1), size, Qt::green);
    } else if (change == "overwrite") {
        QFile out(page(1));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(markedImage(size, Qt::cyan).save(&out, "PNG"));
        out.close();
    }

    loader.nextFile();
    QTRY_COMPARE(rec.titles.size(), 2);
    QCOMPARE(rec.titles.last(), "p1.png" + sizeText(size));
    QCOMPARE(rec.images.last().size(), size);
    QCOMPARE(gate.count("decode", page(1)), decodes);
}

void TestBackgroundLoading::folderChangesSeenByNavigation_data()
{
    // An empty `added` or a `removed` of -1 means that no such change is made. The start page is
    // chosen so that the change decides the very next step: with p1 gone, "next" from p0 must lead
    // to p2.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shown");
    QTest::newRow("added after the last") << 4 << "q.png" << -1 << "next" << "q.png";
    QTest::newRow("added before the first") << 0 << "a.png" << -1 << "previous" << "a.png";
    QTest::newRow("next one removed") << 0 << QString() << 1 << "next" << "p2.png";
    QTest::newRow("previous one removed") << 2 << QString() << 1 << "previous" << "p0.png";
    QTest::newRow("last one removed") << 0 << QString() << 4 << "last" << "p3.png";
}

void TestBackgroundLoading::folderChangesSeenByNavigation()
{
    QFETCH(int, start);
    QFETCH(QString, added);
    QFETCH(int, removed);
    QFETCH(QString, step);
    QFETCH(QString, shown);

    NxImageLoader loader;
    LoaderRecorder rec(&loader);
    CHECKED(loadAndWait(loader, rec, page(start)));
    // The folder is listed and the neighbours are ready before it changes.
    settle(loader);
    rec.clear();

    if (!added.isEmpty())
        writePicture(at(added), QSize(17, 9));
    if (removed >= 0)
        QVERIFY(QFile::remove(page(removed)));

    // Follows the change at once, without waiting for any notice of it, so the step must not rely
    // on the old listing.
    CHECKED(request(loader, step));
    QTRY_COMPARE(rec.titles.size(), 1);
    QCOMPARE(rec.titles.first(), shown + sizeText(QImage(at(shown)).size()));
    // A correction that came later would add a second title, so the count is checked again after
    // settling.
    settle(loader);
    QCOMPARE(rec.titles.size(), 1);
    QVERIFY(!rec.hasInfo("You have reached the end"));
    QVERIFY(!rec.hasInfo("You have reached the beginning"));
}

void TestBackgroundLoading::stepBeforeTheListing_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("shown");
    // True where the step has to be answered while the listing is still held. That works for
    // numbers of a fixed width, where 0008 leads to 0009 and 0009 to 0010.
    QTest::addColumn<bool>("beforeListing");
    const QStringList series = {"scan-0007.png", "scan-0008.png", "scan-0009.png", "scan-0010.png"};
    QTest::newRow("numbered series, next") << series << "scan-0008.png" << "next" << "scan-0009.png" << true;
    QTest::newRow("numbered series, previous") << series << "scan-0008.png" << "previous" << "scan-0007.png" << true;
    QTest::newRow("numbered series, carried") << series << "scan-0009.png" << "next" << "scan-0010.png" << true;
    // By characters the order is p5, p50, p6, so counting up from 5 to 6 would skip a page.
    QTest::newRow("not zero-padded, a longer number between")
        << QStringList{"p5.png", "p6.png", "p50.png"} << "p5.png" << "next" << "p50.png" << false;
    QTest::newRow("not zero-padded, previous of a longer number")
        << QStringList{"p5.png", "p6.png", "p50.png"} << "p6.png" << "previous" << "p50.png" << false;
    QTest::newRow("the page in another type between")
        << QStringList{"s-01.png", "s-01.tif", "s-02.png"} << "s-01.png" << "next" << "s-01.tif" << false;
    // Counting up from 9 gives 10, but n10.png sorts before n9.png; the page that follows n9 is
    // n91.
    QTest::newRow("the width left") << QStringList{"n9.png", "n10.png", "n91.png"} << "n9.png" << "next" << "n91.png"
                                   << false;
    QTest::newRow("no number") << QStringList{"alpha.png", "beta.png"} << "alpha.png" << "next" << "beta.png" << false;
}

void TestBackgroundLoading::stepBeforeTheListing()
{
    QFETCH(QStringList, names);
    QFETCH(QString, start);
    QFETCH(QString, step);
    QFETCH(QString, shown);
    QFETCH(bool, beforeListing);

    // A folder of its own, since p0 to p4 in the shared one would mix with the names of the row.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    const QDir dir(QFileInfo(own.path()).absoluteFilePath());
    // The size follows the position in `names`, which the checks below use to recognise a page.
    // The content is PNG whatever the suffix, also for s-01.tif.
    for (int i = 0; i < names.size(); ++i)
        CHECKED(writePicture(dir.filePath(names.at(i)), pageSize(i)));

    // A folder whose listing takes long: it is held until released.
    WorkGate gate;
    // Set before the loader exists, so that its very first listing is caught.
    gate.hold("list", dir.absolutePath());
    NxImageLoader loader;
    LoaderRecorder rec(&loader);
    loader.load(QFileInfo(dir.filePath(start)), true);
    QTRY_COMPARE(rec.titles.size(), 1);
    QTRY_VERIFY(gate.isHolding());

    CHECKED(request(loader, step));
    // In the other rows the gate stays closed until the page has been shown, which proves that no
    // listing was needed.
    if (!beforeListing) {
        // Only the listing can tell which page comes next.
        drain(loader);
        gate.release();
    }
    QTRY_COMPARE(rec.titles.size(), 2);
    QCOMPARE(rec.titles.last(), shown + sizeText(pageSize(int(names.indexOf(shown)))));
    // Opens the gate for the rows that got by without the listing.
    gate.release();
    QVERIFY(!gate.gaveUp());
    settle(loader);
    // Once listed, the folder's order takes over.
    CHECKED(request(loader, "next"));
    QStringList sorted = names;
    QCollator collator;
    // The expected order is worked out with a default QCollator, which does not compare digits as
    // numbers. If the page shown is the last one, as scan-0010.png is, there is no further page to
    // check.
    std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    const int next = int(sorted.indexOf(shown)) + 1;
    if (next < sorted.size()) {
        QTRY_COMPARE(rec.titles.size(), 3);
        QCOMPARE(rec.titles.last(), sorted.at(next) + sizeText(pageSize(int(names.indexOf(sorted.at(next))))));
    }
}

void TestBackgroundLoading::requestHookEndsBeforeEveryPageShown_data()
{
    QTest::addColumn<int>("cacheMb");
    // With no cache p1 is decoded only when it is asked for; with 64 MB it is ready beforehand,
    // and only the hook can delay it.
    QTest::newRow("decoded when asked for") << 0;
    QTest::newRow("prepared ahead") << 64;
}

void TestBackgroundLoading::requestHookEndsBeforeEveryPageShown()
{
    QFETCH(int, cacheMb);
    QSettings().setValue("NxImageLoader/cacheMB", cacheMb);
    NxImageLoader loader;
    LoaderRecorder rec(&loader);
    // What the hook did, and what had been shown when it ended.
    QMutex lock;
    QStringList ended;
    loader.setRequestHook([&](const QFileInfo& image) {
        // Makes the hook slower than showing a prepared page, so a loader that did not wait for it
        // would send the title first.
        QTest::qSleep(20);
        QMutexLocker locker(&lock);
        ended << image.fileName();
    });
    QStringList endedWhenShown;
    // Direct: taken in the loader thread as the page is handed over.
    connect(&loader, &NxImageLoader::updateTitleSignal, [&]() {
        QMutexLocker locker(&lock);
        // Overwritten with each title, so in the end it holds the state at the moment p1 was
        // shown.
        endedWhenShown = ended;
    });
    CHECKED(loadAndWait(loader, rec, page(0)));
    settle(loader);
    loader.nextFile();
    QTRY_COMPARE(rec.titles.size(), 2);
    QCOMPARE(rec.titles.last(), "p1.png" + sizeText(pageSize(1)));
    // The hook can run in another thread, so the lists are read under the same lock.
    QMutexLocker locker(&lock);
    QCOMPARE(endedWhenShown, QStringList({"p0.png", "p1.png"}));
}

void TestBackgroundLoading::readAheadKeepsToItsBudget()
{
    // Pages of 400 kB decoded, 2 of them in a budget of 1 MB.
    for (int i = 0; i < 5; ++i)
        CHECKED(writePicture(page(i), QSize(320, 320), QColor(40 * i, 200, 100)));
    // A page takes 320 x 320 x 4 = 409,600 bytes. Two make 819,200 and fit into 1 MB; three make
    // 1,228,800 and do not.
    QSettings().setValue("NxImageLoader/cacheMB", 1);
    WorkGate gate;
    NxImageLoader loader;
    LoaderRecorder rec(&loader);
    CHECKED(loadAndWait(loader, rec, page(0)));
    // Walks from p0 to p3. Settling before each step lets the next page be prepared and room be
    // made for it.
    for (int i = 1; i <= 3; ++i) {
        settle(loader);
        loader.nextFile();
        QTRY_COMPARE(rec.titles.size(), i + 1);
    }
    // On p3 with p4 prepared ahead and p2 kept, p1 has made room for them.
    settle(loader);
    QCOMPARE(gate.count("decode", page(4)), 1);
    gate.clearLog();
    CHECKED(loadAndWait(loader, rec, page(2)));
    QCOMPARE(gate.count("decode", page(2)), 0);
    // p1 had been dropped, so it is decoded once more, either ahead as a neighbour of p2 or on
    // this request.
    CHECKED(loadAndWait(loader, rec, page(1)));
    QCOMPARE(gate.count("decode", page(1)), 1);
}

// ---------------------------------------------------------------- ground truth

void TestBackgroundLoading::savingDoesNotDelayTheNextPage()
{
    using namespace loadertest;
    QVERIFY(writeImage(at("s-1.png")));
    QVERIFY(writeImage(at("s-2.png")));
    QVERIFY(writeBytes(at("s-1_attributes.xml"), pageXml("s-1.png", rootXml(wordXml("old", 10, 20)))));

    WorkGate gate;
    NxLoader loader;
    const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
    Recorder rec(&loader);
    loader.load(QFileInfo(at("s-1.png")), true);
    QTRY_VERIFY(rec.lastPage());
    settle(loader);

    // A copy is edited, so the page held by the recorder stays as it was loaded.
    NxGT edited(*rec.lastPage());
    edited.regions[0].text = "new";
    // The gate is set before the save is asked for; otherwise the write could be over before it is
    // caught.
    gate.hold("write", at("s-1_attributes.xml"));
    loader.saveXml(&edited);
    loader.nextFile();
    QTRY_VERIFY(gate.isHolding());
    // The next page is on screen while the page left behind is still being written.
    QTRY_VERIFY(rec.events.contains("title s-2.png - 120 x 80"));
    QVERIFY(gate.isHolding());
    // The save may be reported only once the file is written, not when it is queued.
    QVERIFY(rec.saved.isEmpty());

    gate.release();
    QTRY_COMPARE(rec.saved.size(), 1);
    QCOMPARE(rec.savedOk.first(), true);
    QVERIFY(readBytes(at("s-1_attributes.xml")).contains("text=\"new\""));
    QVERIFY(!gate.gaveUp());
}

void TestBackgroundLoading::revisitedPageWaitsForItsSave()
{
    using namespace loadertest;
    QVERIFY(writeImage(at("r-1.png")));
    QVERIFY(writeImage(at("r-2.png")));
    QVERIFY(writeBytes(at("r-1_attributes.xml"), pageXml("r-1.png", rootXml(wordXml("old", 10, 20)))));

    WorkGate gate;
    NxLoader loader;
    const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
    Recorder rec(&loader);
    loader.load(QFileInfo(at("r-1.png")), true);
    QTRY_VERIFY(rec.lastPage());
    settle(loader);

    NxGT edited(*rec.lastPage());
    edited.regions[0].text = "new";
    const QString xml = at("r-1_attributes.xml");
    gate.hold("write", xml);
    loader.saveXml(&edited);
    loader.nextFile();
    QTRY_VERIFY(rec.events.contains("title r-2.png - 120 x 80"));
    // r-1's XML was read when the page was first loaded; from here on only reads caused by going
    // back count.
    gate.clearLog();

    // Back to the page whose save is still held: it must not be read, and
    // so not be shown, before the save is written.
    loader.previousFile();
    // settle() would wait for the held write and not come back, so drain() only makes sure that
    // the request has been taken in.
    drain(loader);
    // The write goes ahead once no page is being decoded or read.
    QTRY_VERIFY(gate.isHolding());
    drain(loader);
    QCOMPARE(gate.count("read", xml), 0);
    // The titles so far are those of r-1 and r-2 from the first visit; going back has shown
    // nothing yet.
    QCOMPARE(rec.events.filter("title").size(), 2);

    gate.release();
    QTRY_COMPARE(rec.events.filter("title").size(), 3);
    QCOMPARE(rec.events.filter("title").last(), QString("title r-1.png - 120 x 80"));
    QVERIFY(rec.lastPage());
    QCOMPARE(rec.lastPage()->regions.size(), size_t(1));
    // Reading the file before the write would have given "old".
    QCOMPARE(rec.lastPage()->regions[0].text, std::string("new"));
    QVERIFY(!gate.gaveUp());
}

namespace {

// Another tool's PAGE file with one word.
QByteArray otherToolPage(const QByteArray& word)
{
    // The word is put in unescaped, so callers must not pass text with "<" or "&" in it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
           "  <Metadata><Creator>other</Creator><Created>2015-01-01T10:00:00</Created>"
           "<LastChange>2015-01-01T10:00:00</LastChange></Metadata>\n"
           "  <Page imageFilename=\"c-2.png\" imageWidth=\"120\" imageHeight=\"80\">\n"
           "    <TextRegion id=\"r1\"><Coords points=\"1,1 100,1 100,60 1,60\"/>\n"
           "      <TextLine id=\"l1\"><Coords points=\"5,5 90,5 90,40 5,40\"/>\n"
           "        <Word id=\"w1\"><Coords points=\"10,20 30,20 30,30 10,30\"/>"
           "<TextEquiv><Unicode>" + word + "</Unicode></TextEquiv></Word>\n"
           "      </TextLine>\n    </TextRegion>\n  </Page>\n</PcGts>\n";
}

} // namespace

void TestBackgroundLoading::preparedPageReadAgainWhenItsFileChanged_data()
{
    QTest::addColumn<bool>("otherTool");
    QTest::addColumn<QByteArray>("rewritten");
    // Counts the reads caused by the step alone. An empty `rewritten` leaves the file untouched.
    // "newer" is longer than "old", so the file size changes even if the time stamp should stay
    // the same.
    QTest::addColumn<int>("reads");
    QTest::newRow("unchanged: the prepared page is shown") << false << QByteArray() << 0;
    QTest::newRow("rewritten: read again") << false << QByteArray("newer") << 1;
    QTest::newRow("another tool's page, unchanged") << true << QByteArray() << 0;
    QTest::newRow("another tool's page, rewritten") << true << QByteArray("newer") << 1;
}

void TestBackgroundLoading::preparedPageReadAgainWhenItsFileChanged()
{
    using namespace loadertest;
    QFETCH(bool, otherTool);
    QFETCH(QByteArray, rewritten);
    QFETCH(int, reads);
    QVERIFY(writeImage(at("c-1.png")));
    QVERIFY(writeImage(at("c-2.png")));
    // Either kind of file, the reads are counted under the ground-truth file's name.
    const QString xml = at("c-2_attributes.xml");
    const QString file = otherTool ? at("c-2.xml") : xml;
    // Used for both the first and the rewritten file, so the two differ in nothing but the word.
    auto content = [otherTool](const QByteArray& word) {
        return otherTool ? otherToolPage(word) : pageXml("c-2.png", rootXml(wordXml(word, 10, 20)));
    };
    QVERIFY(writeBytes(file, content("old")));

    WorkGate gate;
    NxLoader loader;
    Recorder rec(&loader);
    loader.load(QFileInfo(at("c-1.png")), true);
    QTRY_VERIFY(rec.events.contains("title c-1.png - 120 x 80"));
    settle(loader);
    // The page is read once while c-1 is still on screen; without that the zero in the unchanged
    // rows would prove nothing.
    QCOMPARE(gate.count("read", xml), 1);
    gate.clearLog();

    if (!rewritten.isEmpty())
        QVERIFY(writeBytes(file, content(rewritten)));

    loader.nextFile();
    QTRY_VERIFY(rec.events.contains("title c-2.png - 120 x 80"));
    QVERIFY(rec.errors.isEmpty());
    QVERIFY(rec.lastPage());
    QCOMPARE(rec.lastPage()->regions.size(), size_t(1));
    QCOMPARE(rec.lastPage()->regions[0].text, rewritten.isEmpty() ? std::string("old") : rewritten.toStdString());
    QCOMPARE(gate.count("read", xml), reads);
}

void TestBackgroundLoading::errorOfPreparedPageWaitsUntilItIsShown()
{
    using namespace loadertest;
    QVERIFY(writeImage(at("e-1.png")));
    QVERIFY(writeImage(at("e-2.png")));
    const QString xml = at("e-2_attributes.xml");
    // Well-formed XML, but not a page the loader accepts, so that reading it ahead runs into an
    // error.
    QVERIFY(writeBytes(xml, "<?xml version=\"1.0\" ?>\n<PcGts><Metadata/><page/></PcGts>\n"));

    WorkGate gate;
    NxLoader loader;
    Recorder rec(&loader);
    loader.load(QFileInfo(at("e-1.png")), true);
    QTRY_VERIFY(rec.events.contains("title e-1.png - 120 x 80"));
    // Lets the reading ahead finish, so that the empty error list below is not merely early.
    settle(loader);
    // Read ahead, but the page is not on screen: no message box yet.
    QCOMPARE(gate.count("read", xml), 1);
    QVERIFY(rec.errors.isEmpty());

    loader.nextFile();
    QTRY_VERIFY(rec.events.contains("title e-2.png - 120 x 80"));
    // Checked without polling: when the title has arrived, the error must be there already, and
    // just once.
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY(rec.errors.first().startsWith("Error: The xml file at e-2_attributes.xml"));
    // The box comes before the page it belongs to.
    QVERIFY(rec.events.indexOf(QRegularExpression("^error .*")) < rec.events.lastIndexOf("image"));
}

GLYPHMARK_TEST_MAIN(TestBackgroundLoading)
#include "tst_backgroundloading.moc"
