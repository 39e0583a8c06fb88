/*
 * Runs the image loader on real files in temporary folders and checks what it reports. Requests
 * such as load() or nextFile() are answered by signals, which LoaderRecorder collects as images,
 * titles, notes and errors in the test's thread. Where an answer is expected, the tests wait for
 * it with the QTRY macros; where none may come, they call settle() first and then look at the
 * lists. The loader remembers folders in QSettings, so init() clears them and makes a new folder
 * of pictures before each test.
 */
#include "TestSupport.h"
#include "LoaderRecorder.h"

#include "loader/NxImage.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using mrk::NxImageLoader;

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit(), so a loader watching the
// path meets a finished picture and not a half-written one. The format comes from the suffix in
// lower case: "2-SCAN.PNG" is saved as "png".
void writePicture(const QString& path, QSize size, QColor colour = QColor(230, 230, 210))
{
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(markedImage(size, colour).save(&out, QFileInfo(path).suffix().toLower().toLatin1()));
    QVERIFY(out.commit());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// The second part of a title, as in "1-first.png - 11 x 10"; the recorder joins it to the file
// name.
QString sizeText(QSize size)
{
    return QString(" - %1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

class TestNxImageLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isValid_data();
    void isValid();
    void walksTheFolderInOrder();
    void stopsAtTheEnds_data();
    void stopsAtTheEnds();
    void nothingLoadedYet_data();
    void nothingLoadedYet();
    void lastFileInEmptyFolder();
    void failedEntryKeepsImageAndNavigationMovesOn_data();
    void failedEntryKeepsImageAndNavigationMovesOn();
    void loadFailures_data();
    void loadFailures();
    void deletedCurrentFile_data();
    void deletedCurrentFile();
    void replacedFileReloads();
    void openFolder_data();
    void openFolder();
    void settingsRememberFolders();
    void largeScanLoads();
    void navigationDuringLongLoadShowsTheNewestPage();

private:
    std::unique_ptr<NxImageLoader> makeLoader();
    // Loads path and waits until the image and its title have arrived.
    void loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path);

    // Made once for the whole run because of the big scan, and only read by the tests. The other
    // folder is new for each test, so its files may be deleted and replaced.
    QTemporaryDir bigFolder;
    QString bigScan;
    std::unique_ptr<QTemporaryDir> folder;
};

// The three pictures differ in width, so the size in a title or an image tells which file was
// loaded.
static const QSize kFirst(11, 10);
static const QSize kScan(12, 10);
static const QSize kLast(13, 10);
static const QSize kBig(6000, 6000);

void TestNxImageLoader::initTestCase()
{
    QVERIFY(bigFolder.isValid());
    // Decodes to about 137 MB, over the image reader's built-in ceiling, and
    // takes long enough to press keys while it loads.
    bigScan = bigFolder.filePath("a-big.jpg");
    // 6000 x 6000 pixels at 4 bytes each are 144,000,000 bytes in memory, however small the JPEG
    // file is.
    QImage big = markedImage(kBig, QColor(200, 180, 160));
    QVERIFY(big.save(bigScan, "JPEG", 90));
    // Comes after "a-big.jpg" in the folder, so nextFile() leads from the scan to this picture.
    writePicture(bigFolder.filePath("b-small.png"), kFirst);
}

void TestNxImageLoader::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // Names sort the same in every locale, so the folder order is known.
    writePicture(folder->filePath("1-first.png"), kFirst);
    writePicture(folder->filePath("2-SCAN.PNG"), kScan);
    writePicture(folder->filePath("3-last.jpg"), kLast);
    writeBytes(folder->filePath("notes.txt"), "not an image\n");
    // Has to come before a loader is made, since a loader takes over the folders stored here.
    QSettings().clear();
}

void TestNxImageLoader::cleanup()
{
    folder.reset();
}

std::unique_ptr<NxImageLoader> TestNxImageLoader::makeLoader()
{
    return std::make_unique<NxImageLoader>();
}

void TestNxImageLoader::loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path)
{
    // Counted before the request, so that this also works with a recorder that already holds
    // entries.
    const int images = rec.images.size();
    const int titles = rec.titles.size();
    loader.load(QFileInfo(path), true);
    // QTRY_COMPARE runs the event loop, which delivers the queued signals. A failure returns only
    // from this helper, and the calling test goes on.
    QTRY_COMPARE(rec.images.size(), images + 1);
    QTRY_COMPARE(rec.titles.size(), titles + 1);
}

// The last suffix and the existence of the entry count, not its kind or content: "a.png.txt" fails
// through its suffix, "missing.png" because it is not there, and the folder "pages.tiff" passes.
void TestNxImageLoader::isValid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("png") << "1-first.png" << true;
    QTest::newRow("upper-case suffix") << "2-SCAN.PNG" << true;
    QTest::newRow("jpg") << "3-last.jpg" << true;
    QTest::newRow("text file") << "notes.txt" << false;
    QTest::newRow("missing image") << "missing.png" << false;
    QTest::newRow("image suffix inside the name") << "a.png.txt" << false;
    QTest::newRow("folder named like an image") << "pages.tiff" << true;
}

void TestNxImageLoader::isValid()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    writeBytes(folder->filePath("a.png.txt"), "x");
    QVERIFY(QDir(folder->path()).mkdir("pages.tiff"));
    QCOMPARE(NxImageLoader::isValid(QFileInfo(folder->filePath(name))), valid);
}

void TestNxImageLoader::walksTheFolderInOrder()
{
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("1-first.png"));

    // Each title is awaited before the next step, because a request made during a load can
    // overtake it, and the title of that load would then never come.
    loader->nextFile();
    QTRY_COMPARE(rec.titles.size(), 2);
    loader->nextFile();
    QTRY_COMPARE(rec.titles.size(), 3);
    QCOMPARE(rec.titles, QList<QString>({"1-first.png" + sizeText(kFirst), "2-SCAN.PNG" + sizeText(kScan),
                                         "3-last.jpg" + sizeText(kLast)}));
    QCOMPARE(rec.images.last().size(), kLast);
    QCOMPARE(loader->getFileName(), QString("3-last.jpg"));
    QCOMPARE(loader->getImageInfo(), sizeText(kLast));
    QCOMPARE(loader->getDir().absolutePath(), QDir(folder->path()).absolutePath());

    loader->previousFile();
    QTRY_COMPARE(rec.titles.size(), 4);
    QCOMPARE(rec.titles.last(), "2-SCAN.PNG" + sizeText(kScan));
    // Every load says it is busy and then ends the note.
    QCOMPARE(rec.countInfo("loading...", -1), 4);
    // Three loads on the way up and one on the way back make four. A time of -1 belongs to the
    // beginning of the note and 1 to its end.
    QCOMPARE(rec.countInfo("loading...", 1), 4);
}

void TestNxImageLoader::stopsAtTheEnds_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("note");
    QTest::newRow("next at the last image") << "3-last.jpg" << 1 << "You have reached the end";
    QTest::newRow("previous at the first image") << "1-first.png" << -1 << "You have reached the beginning";
    // From position 1, five steps lead to 6, past the last position 2. The step is not shortened
    // to reach the last image.
    QTest::newRow("jump past the end") << "2-SCAN.PNG" << 5 << "You have reached the end";
}

void TestNxImageLoader::stopsAtTheEnds()
{
    QFETCH(QString, start);
    QFETCH(int, step);
    QFETCH(QString, note);

    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath(start));
    rec.clear();

    loader->loadFile(step);
    // There is no answer to wait for except the note, so the loader is brought to rest before the
    // list of images is found empty.
    settle(*loader);
    QCOMPARE(rec.infos.size(), 1);
    QCOMPARE(rec.infos.first().msg, note);
    QCOMPARE(rec.infos.first().time, 1000);
    QVERIFY(rec.images.isEmpty());
    QCOMPARE(loader->getFileName(), start);
}

void TestNxImageLoader::nothingLoadedYet_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::newRow("first opens the first image of the remembered folder") << "first" << "1-first.png" + sizeText(kFirst);
    QTest::newRow("last opens the last image of the remembered folder") << "last" << "3-last.jpg" + sizeText(kLast);
    // An empty title means that no load is expected. Without a current file there is no place to
    // step from, and no note appears either.
    QTest::newRow("next does nothing") << "next" << QString();
    QTest::newRow("previous does nothing") << "previous" << QString();
}

void TestNxImageLoader::nothingLoadedYet()
{
    QFETCH(QString, action);
    QFETCH(QString, title);

    QSettings().setValue("NxImageLoader/path", folder->path());
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    QVERIFY(!loader->hasFile());

    if (action == "first")
        loader->firstFile();
    else if (action == "last")
        loader->lastFile();
    else if (action == "next")
        loader->nextFile();
    else
        loader->previousFile();

    if (title.isEmpty()) {
        settle(*loader);
        QVERIFY(rec.images.isEmpty());
        QVERIFY(rec.infos.isEmpty());
        QVERIFY(!loader->hasFile());
    } else {
        QTRY_COMPARE(rec.titles.size(), 1);
        QCOMPARE(rec.titles.first(), title);
        QVERIFY(loader->hasFile());
    }
}

void TestNxImageLoader::lastFileInEmptyFolder()
{
    QTemporaryDir empty;
    QSettings().setValue("NxImageLoader/path", empty.path());
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());

    loader->lastFile();
    settle(*loader);
    // With no entries the answer is the note for the beginning, although the last file was asked
    // for.
    QCOMPARE(rec.infos.size(), 1);
    QCOMPARE(rec.infos.first().msg, QString("You have reached the beginning"));
    QVERIFY(rec.images.isEmpty());
}

void TestNxImageLoader::failedEntryKeepsImageAndNavigationMovesOn_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("text file named like an image") << false;
    QTest::newRow("sub-folder named like an image") << true;
}

// The loader keeps two places apart: the file whose image it holds and the entry that navigation
// counts from. After "2b.png" fails, the first is still "2-SCAN.PNG", while the next step starts
// at "2b.png" and reaches "3-last.jpg". Counted from the image, next would try "2b.png" again and
// never get past it.
void TestNxImageLoader::failedEntryKeepsImageAndNavigationMovesOn()
{
    QFETCH(bool, asFolder);
    if (asFolder)
        QVERIFY(QDir(folder->path()).mkdir("2b.png"));
    else
        writeBytes(folder->filePath("2b.png"), "this is a note, not a picture\n");

    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("2-SCAN.PNG"));
    rec.clear();

    // The entry is listed, so next tries it.
    loader->nextFile();
    QTRY_VERIFY(rec.hasInfo("Sorry, I could not load: 2b.png"));
    settle(*loader);
    QVERIFY(rec.images.isEmpty());
    // The title names the entry that failed; the image loaded last stays the loader's.
    QCOMPARE(rec.titles, QList<QString>{"2b.png - cannot be read"});
    rec.titles.clear();
    QCOMPARE(loader->getFileName(), QString("2-SCAN.PNG"));
    QCOMPARE(loader->getImageInfo(), sizeText(kScan));

    // Navigation goes on from the entry that failed, not from the image on screen.
    loader->nextFile();
    QTRY_COMPARE(rec.titles.size(), 1);
    QCOMPARE(rec.titles.first(), "3-last.jpg" + sizeText(kLast));
}

void TestNxImageLoader::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::newRow("missing file") << "missing.png" << "Sorry, the file: missing.png does not exist...";
    QTest::newRow("unreadable file") << "locked.png" << "Sorry, you are not allowed to read: locked.png";
    QTest::newRow("truncated png") << "truncated.png" << "Sorry, I could not load: truncated.png";
}

void TestNxImageLoader::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, note);

    QByteArray png;
    {
        QFile whole(folder->filePath("1-first.png"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        png = whole.readAll();
    }
    // A third of the bytes makes a file that begins as a PNG and then breaks off. It exists and
    // can be opened, so the failure has to come from decoding.
    writeBytes(folder->filePath("truncated.png"), png.left(png.size() / 3));
    writePicture(folder->filePath("locked.png"), kFirst);
    QFile::setPermissions(folder->filePath("locked.png"), QFileDevice::WriteOwner);
    // An administrator can read the file in spite of its permissions. Opening it here is the
    // direct way to find out, and only this row depends on it.
    if (name == "locked.png") {
        QFile probe(folder->filePath(name));
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("running with administrator rights: file permissions cannot make a file unreadable here");
    }

    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("3-last.jpg"));
    rec.clear();

    loader->load(QFileInfo(folder->filePath(name)), true);
    QTRY_VERIFY(rec.hasInfo(note));
    settle(*loader);
    // The failure note has to be the last one, so that the end of the "loading..." note does not
    // take its place.
    QCOMPARE(rec.infos.last().time, 3000);
    QVERIFY(rec.images.isEmpty());
    QCOMPARE(loader->getFileName(), QString("3-last.jpg"));
    QCOMPARE(loader->getImageInfo(), sizeText(kLast));
    QFile::setPermissions(folder->filePath("locked.png"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Once "2-SCAN.PNG" is gone, "1-first.png" is at position 0 and "3-last.jpg" at 1. The expected
// results are those of a current position of 2, just past the end: 2 + 1 and 2 + 0 find nothing
// and report the end, while 2 - 1 = 1 loads "3-last.jpg".
void TestNxImageLoader::deletedCurrentFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("title");
    QTest::newRow("next reports the end") << 1 << "You have reached the end" << QString();
    QTest::newRow("previous loads the last entry") << -1 << QString() << "3-last.jpg" + sizeText(kLast);
    QTest::newRow("reload reports the end") << 0 << "You have reached the end" << QString();
}

void TestNxImageLoader::deletedCurrentFile()
{
    QFETCH(int, step);
    QFETCH(QString, note);
    QFETCH(QString, title);

    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("2-SCAN.PNG"));
    QVERIFY(QFile::remove(folder->filePath("2-SCAN.PNG")));
    // Lets through what the deletion may have set off by now and then forgets it, so that only the
    // answer to the step is counted.
    settle(*loader);
    rec.clear();

    loader->loadFile(step);
    if (title.isEmpty()) {
        settle(*loader);
        QCOMPARE(rec.infos.size(), 1);
        QCOMPARE(rec.infos.first().msg, note);
        QVERIFY(rec.images.isEmpty());
    } else {
        QTRY_COMPARE(rec.titles.size(), 1);
        QCOMPARE(rec.titles.first(), title);
    }
}

void TestNxImageLoader::replacedFileReloads()
{
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("1-first.png"));

    // Editors replace a file by renaming a new one over it; the watch must
    // follow to the new file, so the second replacement is noticed too.
    writePicture(folder->filePath("1-first.png"), QSize(21, 20), Qt::green);
    QTRY_VERIFY(!rec.images.isEmpty() && rec.images.last().size() == QSize(21, 20));
    QCOMPARE(rec.titles.last(), "1-first.png" + sizeText(QSize(21, 20)));

    writePicture(folder->filePath("1-first.png"), QSize(31, 30), Qt::cyan);
    QTRY_VERIFY(rec.images.last().size() == QSize(31, 30));
    QCOMPARE(loader->getImageInfo(), sizeText(QSize(31, 30)));

    // Changes to other files of the folder are no reason to reload.
    settle(*loader);
    rec.clear();
    writePicture(folder->filePath("3-last.jpg"), QSize(41, 40));
    // The slot is called by name with the path of the other file, so the check does not depend on
    // whether the watch reports that file.
    QMetaObject::invokeMethod(loader.get(), "fileChanged", Qt::QueuedConnection,
                              Q_ARG(QString, QFileInfo(folder->filePath("3-last.jpg")).absoluteFilePath()));
    settle(*loader);
    QVERIFY(rec.images.isEmpty());
    QCOMPARE(loader->getFileName(), QString("1-first.png"));
}

void TestNxImageLoader::openFolder_data()
{
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<bool>("afterDrop");
    QTest::newRow("folder with images") << true << false;
    QTest::newRow("folder with images after a dropped picture") << true << true;
    QTest::newRow("folder without images") << false << false;
}

void TestNxImageLoader::openFolder()
{
    QFETCH(bool, withImages);
    QFETCH(bool, afterDrop);

    QTemporaryDir other;
    writeBytes(other.filePath("readme.txt"), "text");
    if (withImages) {
        // Written in reverse order, so that "a.png" is first by its name and not by the time of
        // writing.
        writePicture(other.filePath("b.png"), QSize(7, 5));
        writePicture(other.filePath("a.png"), QSize(5, 5));
    }

    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, folder->filePath("1-first.png"));
    // A dropped picture leaves the loader with an image but no file, and opening a folder has to
    // work from that state too.
    if (afterDrop) {
        loader->clearImage();
        loader->setImage(markedImage(QSize(3, 3), Qt::gray));
        QVERIFY(!loader->hasFile());
    }
    rec.clear();

    loader->loadDir(QDir(other.path()));
    if (withImages) {
        QTRY_COMPARE(rec.titles.size(), 1);
        QCOMPARE(rec.titles.first(), "a.png" + sizeText(QSize(5, 5)));
        QCOMPARE(loader->getDir().absolutePath(), QDir(other.path()).absolutePath());
    } else {
        settle(*loader);
        QCOMPARE(rec.infos.size(), 1);
        QCOMPARE(rec.infos.first().msg, QDir(other.path()).absolutePath() + "\n does not contain any image");
        QCOMPARE(rec.infos.first().time, 4000);
        QVERIFY(rec.images.isEmpty());
        // A folder without images is refused as a whole: the loader stays in the folder it had.
        QCOMPARE(loader->getDir().absolutePath(), QDir(folder->path()).absolutePath());
    }
}

void TestNxImageLoader::settingsRememberFolders()
{
    QTemporaryDir saved;
    {
        // The block ends the life of the first loader before the settings are read, as closing the
        // program would.
        auto loader = makeLoader();
        LoaderRecorder rec(loader.get());
        loadAndWait(*loader, rec, folder->filePath("2-SCAN.PNG"));
        // Before any save, the save dialog proposes the image's own folder.
        QCOMPARE(loader->getSaveDir().absolutePath(), QDir(folder->path()).absolutePath());
    }
    QSettings settings;
    QCOMPARE(settings.value("NxImageLoader/path").toString(), QDir(folder->path()).absolutePath());
    // The folder proposed for saving was only a fallback and is not stored as if it had been
    // chosen.
    QCOMPARE(settings.value("NxImageLoader/savePath").toString(), QString());

    settings.setValue("NxImageLoader/savePath", saved.path());
    auto loader = makeLoader();
    QCOMPARE(loader->getDir().absolutePath(), QDir(folder->path()).absolutePath());
    QCOMPARE(loader->getSaveDir().absolutePath(), QDir(saved.path()).absolutePath());
}

void TestNxImageLoader::largeScanLoads()
{
    if (qEnvironmentVariableIsSet("QT_IMAGEIO_MAXALLOC"))
        QSKIP("QT_IMAGEIO_MAXALLOC is set and decides the image size limit");
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());
    QVERIFY(QImageReader::allocationLimit() >= 2048);

    loader->load(QFileInfo(bigScan), true);
    // Ends on success and on failure, so a refused scan does not cost the full 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!rec.titles.isEmpty() || rec.hasInfo("Sorry, I could not load: a-big.jpg"), 60000);
    QCOMPARE(rec.titles.first(), "a-big.jpg" + sizeText(kBig));
    QCOMPARE(rec.images.first().size(), kBig);
}

void TestNxImageLoader::navigationDuringLongLoadShowsTheNewestPage()
{
    auto loader = makeLoader();
    LoaderRecorder rec(loader.get());

    loader->load(QFileInfo(bigScan), true);
    // The note shows that the scan has been taken up. Without this wait the next request could
    // come before there is a load to overtake.
    QTRY_VERIFY_WITH_TIMEOUT(rec.countInfo("loading...", -1) == 1, 60000);
    // The key does not wait for the big scan: it asks for the next page,
    // which overtakes the scan, so the scan is never handed over.
    loader->nextFile();
    // Delivers what has been queued so far without waiting for more; the scan must not be among
    // it.
    QCoreApplication::sendPostedEvents();
    QVERIFY(rec.images.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(rec.titles.size(), 1, 60000);
    // The scan may still be decoding when the small page arrives. Only when the loader is done
    // with both is it certain that the scan does not follow late.
    settle(*loader);
    QCOMPARE(rec.titles, QList<QString>({"b-small.png" + sizeText(kFirst)}));
    QCOMPARE(rec.images.size(), 1);
    QCOMPARE(rec.images.first().size(), kFirst);
    QCOMPARE(loader->getFileName(), QString("b-small.png"));
    // Both loads began and ended their note; the overtaken one ended it when overtaken.
    QCOMPARE(rec.countInfo("loading...", -1), 2);
    QCOMPARE(rec.countInfo("loading...", 1), 2);
}

GLYPHMARK_TEST_MAIN(TestNxImageLoader)
#include "tst_NxImageLoader.moc"
