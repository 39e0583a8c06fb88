#include "TestSupport.h"

#include "document/NxPageDocument.h"
#include "document/NxPageLock.h"
#include "loader/NxLoader.h"
#include "session/NxPageSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <memory>

using namespace mrk;

namespace {

// Every file synced in the interface thread, by name: a sync waits for the
// disk (for a journal commit behind someone else's save, seconds on a busy
// network share), and the window stands still meanwhile.
QMutex syncedMutex;
QStringList syncedInInterfaceThread;

void noteSync(int fd)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    char target[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                 sizeof target - 1);
    const QString name = n > 0 ? QFileInfo(QString::fromLocal8Bit(target, int(n))).fileName() : QString("fd %1").arg(fd);
    QMutexLocker locker(&syncedMutex);
    syncedInInterfaceThread << name;
}

} // namespace

// The program's own calls reach these first (the libraries' are found after
// the executable's), so that a sync of any file in any library is seen.
extern "C" int fdatasync(int fd)
{
    noteSync(fd);
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

extern "C" int fsync(int fd)
{
    noteSync(fd);
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

// Lock files opened in the interface thread: to make one, or to see who holds it.
QStringList locksOpenedInInterfaceThread;

namespace {

void noteOpen(const char *path)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !path)
        return;
    const QByteArray name(path);
    if (!name.endsWith(".lock"))
        return;
    QMutexLocker locker(&syncedMutex);
    locksOpenedInInterfaceThread << QFileInfo(QString::fromLocal8Bit(name)).fileName();
}

int openWith(const char *symbol, const char *path, int flags, va_list args)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
    noteOpen(path);
    auto real = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, symbol));
    return real(path, flags, mode);
}

} // namespace

// QFile and QLockFile open their files through these.
extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith("open64", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith("open", path, flags, args);
    va_end(args);
    return fd;
}

// Opening a page makes its lock file (which QLockFile syncs) or finds it held
// and reads who holds it, but never in the interface thread: the first page, the next one prepared
// ahead, one visited before, a page of another tool's PAGE file, and a page
// another instance holds, which still opens read-only and says who has it.
class TestLockOffThread : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<NxLoader> loader;
    std::unique_ptr<NxPageSession> session;

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeImage(const QString &name)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(50, 50, 100, 40, Qt::black);
        QVERIFY(image.save(path(name)));
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void shows(const QString &name)
    {
        QTRY_VERIFY(session->document() && session->document()->imagePath() == path(name));
    }

    static QStringList synced()
    {
        QMutexLocker locker(&syncedMutex);
        return syncedInInterfaceThread;
    }

    static QStringList locksOpened()
    {
        QMutexLocker locker(&syncedMutex);
        return locksOpenedInInterfaceThread;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *name : {"a-1.png", "a-2.png", "a-3.png"})
            CHECKED(writeImage(name));
        CHECKED(writeFile("a-1_attributes.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n    <Page imageFilename=\"a-1.png\" "
                          "imageHeight=\"300\" imageWidth=\"400\">\n        <AttrRegion attrType=\"4\" fontType=\"0\" />\n"
                          "    </Page>\n</PcGts>\n"));
        QVERIFY(QDir().mkpath(path("other")));
        CHECKED(writeImage("other/b-1.png"));
        CHECKED(writeFile("other/b-1.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
                          "  <Metadata><Creator>x</Creator><Created>2020-01-01T00:00:00</Created>"
                          "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
                          "  <Page imageFilename=\"b-1.png\" imageWidth=\"400\" imageHeight=\"300\">\n"
                          "    <TextRegion id=\"r1\"><Coords points=\"10,10 200,10 200,60 10,60\"/>"
                          "<TextEquiv><Unicode>word</Unicode></TextEquiv></TextRegion>\n"
                          "  </Page>\n</PcGts>\n"));
        QVERIFY(QDir().mkpath(path("held")));
        CHECKED(writeImage("held/c-1.png"));
        // Another instance on another host has it open.
        CHECKED(writeFile(QDir("held").filePath(QFileInfo(NxPageLock::lockPathFor(path("held/c-1_attributes.xml")))
                                                   .fileName()),
                          "4242\nglyphmark\nsomewhere-else\nuser:anna\n"));
    }

    void init()
    {
        loader = std::make_unique<NxLoader>(QFileInfo());
        session = std::make_unique<NxPageSession>(loader.get());
        connect(loader.get(), &NxLoader::updateImageXmlSignal, session.get(),
                [this](const QImage &image, NxGT *gt) { session->open(image, std::unique_ptr<NxGT>(gt)); });
        QMutexLocker locker(&syncedMutex);
        syncedInInterfaceThread.clear();
        locksOpenedInInterfaceThread.clear();
    }

    void cleanup()
    {
        session.reset();
        loader.reset();
    }

    void pagesOfAFolder()
    {
        loader->load(QFileInfo(path("a-1.png")), true);
        CHECKED(shows("a-1.png"));
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(path("a-1_attributes.xml"))));
        // The next page is read ahead meanwhile: taken from there.
        loader->waitForIdle();
        loader->nextFile();
        CHECKED(shows("a-2.png"));
        // A page visited before comes back from the session's history.
        loader->previousFile();
        CHECKED(shows("a-1.png"));
        QVERIFY(!session->document()->isReadOnly());
        loader->nextFile();
        CHECKED(shows("a-2.png"));
        loader->nextFile();
        CHECKED(shows("a-3.png"));
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(path("a-3_attributes.xml"))));
        QTRY_VERIFY(!QFile::exists(NxPageLock::lockPathFor(path("a-1_attributes.xml"))));
        QVERIFY2(synced().isEmpty(), qPrintable(synced().join(", ")));
        QVERIFY2(locksOpened().isEmpty(), qPrintable(locksOpened().join(", ")));
    }

    void aPageOfAnotherToolsFile()
    {
        loader->load(QFileInfo(path("other/b-1.png")), true);
        CHECKED(shows("other/b-1.png"));
        QCOMPARE(session->document()->xmlPath(), path("other/b-1.xml"));
        QCOMPARE(session->document()->regionCount(), 1);
        QVERIFY(!session->document()->isReadOnly());
        // Locked is the file the page is saved into.
        QVERIFY(QFile::exists(NxPageLock::lockPathFor(path("other/b-1.xml"))));
        QVERIFY(!QFile::exists(NxPageLock::lockPathFor(path("other/b-1_attributes.xml"))));
        QVERIFY2(synced().isEmpty(), qPrintable(synced().join(", ")));
        QVERIFY2(locksOpened().isEmpty(), qPrintable(locksOpened().join(", ")));
    }

    void aPageHeldElsewhere()
    {
        QSignalSpy noted(session.get(), &NxPageSession::noteSignal);
        loader->load(QFileInfo(path("held/c-1.png")), true);
        CHECKED(shows("held/c-1.png"));
        QVERIFY(session->document()->isReadOnly());
        QTRY_VERIFY(!noted.isEmpty());
        QVERIFY2(noted.first().at(0).toString().startsWith("anna on somewhere-else has this page open"),
                 qPrintable(noted.first().at(0).toString()));
        QVERIFY2(synced().isEmpty(), qPrintable(synced().join(", ")));
        QVERIFY2(locksOpened().isEmpty(), qPrintable(locksOpened().join(", ")));

        // Once the other instance has left, the page is taken over on request.
        QVERIFY(QFile::remove(NxPageLock::lockPathFor(path("held/c-1_attributes.xml"))));
        QVERIFY(session->makeEditable());
        QVERIFY(!session->document()->isReadOnly());
    }
};

GLYPHMARK_TEST_MAIN(TestLockOffThread)
#include "tst_lockoffthread.moc"
