/*
 * Exercises saving a loaded picture under a new name and writing rotated pictures back to their
 * own file, using real files in temporary folders. Before each test init() clears the settings,
 * puts page.png into `folder` and leaves `target` empty, so a listing of `target` shows exactly
 * what a save left behind. A typical test loads through loadAndWait(), clears the recorder, acts,
 * and compares both the recorded signals and the files on disk. Saves are checked as soon as the
 * call returns, while rotations are written later, so those tests poll for a note and then settle
 * the loader.
 */
#include "TestSupport.h"
#include "LoaderRecorder.h"

#include "loader/NxImage.h"
#include "loader/NxImageSaver.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using mrk::NxImageLoader;

namespace {

// Not square, so that a quarter turn shows in the size: 40 x 20 becomes 20 x 40.
const QSize kPage(40, 20);

// A file that cannot be opened gives an empty array, just as an empty file does.
// rotationOfLongNamesAndLinks() reads a path that does not exist in its rows without a link.
QByteArray readBytes(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    return in.readAll();
}

// The format the file's content says it is, whatever its name claims.
QByteArray contentFormat(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    return QImageReader::imageFormat(&in);
}

// QImage's == also compares the pixel format, and a decoded file may come back in another one than
// the picture in memory. Both sides of a comparison are therefore brought to RGB32.
QImage readImage(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Hidden entries are included so that a leftover temporary file with a leading dot is noticed too.
// Sorting by name makes the list comparable as a whole.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A one-pixel GIF: readable, but no image writer can write it back.
const QByteArray kTinyGif = QByteArray::fromHex(
    "474946383961010001008000"
    "00ff000000000021f90401000000002c00000000010001000002024401003b");

} // namespace

class TestNxImageSaving : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void currentFilter_data();
    void currentFilter();
    void saveWritesChosenFormat_data();
    void saveWritesChosenFormat();
    void saveErrors_data();
    void saveErrors();
    void saveRefusesReadOnlyTarget_data();
    void saveRefusesReadOnlyTarget();
    void rotationRoundTrip();
    void rotationWriteFailureKeepsFile_data();
    void rotationWriteFailureKeepsFile();
    void rotateWithNothingLoaded();
    void rotationWriteCarriesItsOwnImage();
    void rotationOfLongNamesAndLinks_data();
    void rotationOfLongNamesAndLinks();
    void ownWriteOfAnyName_data();
    void ownWriteOfAnyName();

private:
    void loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> target;
    QString page;
    QImage pageImage;
};

void TestNxImageSaving::init()
{
    // A loader stores its save folder in the settings, so without this a folder saved to in one
    // test would be proposed in the next.
    QSettings().clear();
    folder = std::make_unique<QTemporaryDir>();
    target = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid() && target->isValid());
    page = folder->filePath("page.png");
    pageImage = markedImage(kPage, QColor(240, 240, 220));
    QVERIFY(pageImage.save(page));
}

void TestNxImageSaving::cleanup()
{
    // Let the folders be removed after tests that locked them.
    QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    folder.reset();
    target.reset();
}

void TestNxImageSaving::loadAndWait(NxImageLoader& loader, LoaderRecorder& rec, const QString& path)
{
    // The count is taken before the request, so the title of an earlier page cannot pass for the
    // one awaited here.
    const int titles = rec.titles.size();
    loader.load(QFileInfo(path), true);
    QTRY_COMPARE(rec.titles.size(), titles + 1);
}

void TestNxImageSaving::currentFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::newRow("png") << "scan.png" << "PNG (*.png)";
    QTest::newRow("tif") << "scan.tif" << "TIFF (*.tif *.tiff)";
    QTest::newRow("jpeg") << "scan.jpeg" << "JPEG (*.jpg *.jpeg)";
    QTest::newRow("gif has no save filter") << "scan.gif" << QString();
}

void TestNxImageSaving::currentFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    // init() creates none of these files: the filter has to follow from the suffix alone.
    // "scan.jpeg" picks the JPEG entry although *.jpg is its first pattern.
    NxImageLoader loader{QFileInfo(folder->filePath(name))};
    QCOMPARE(loader.getCurrentFilter(), filter);
}

void TestNxImageSaving::saveWritesChosenFormat_data()
{
    // `typed` is the name the user enters and `written` the file that must appear. A name without
    // a suffix takes the first pattern of its filter: "out" with "TIFF (*.tif *.tiff)" becomes
    // out.tif.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("name without suffix takes the filter's") << "out" << "JPEG (*.jpg *.jpeg)" << "out.jpg"
                                                            << QByteArray("jpeg");
    QTest::newRow("typed suffix wins over the filter") << "out.png" << "JPEG (*.jpg *.jpeg)" << "out.png"
                                                       << QByteArray("png");
    QTest::newRow("last filter entry") << "out" << "X11 Pixmap (*.xpm)" << "out.xpm" << QByteArray("xpm");
    QTest::newRow("tiff") << "out" << "TIFF (*.tif *.tiff)" << "out.tif" << QByteArray("tiff");
}

void TestNxImageSaving::saveWritesChosenFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, page);
    rec.clear();

    loader->saveFile(QFileInfo(target->filePath(typed)), filter);

    QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.errors.value(0)));
    // Comparing the whole listing also rules out a second file under the typed name and any
    // temporary file left over.
    QCOMPARE(entries(target->path()), QStringList{written});
    QCOMPARE(contentFormat(target->filePath(written)), format);
    QCOMPARE(QImage(target->filePath(written)).size(), kPage);
    // The title shows the name as typed, not as completed: "out" saved as out.jpg gives "out - 40
    // x 20".
    QCOMPARE(rec.titles, QList<QString>{typed + " - 40 x 20"});

    // Later saves propose this folder, and navigation goes on from the saved file.
    const QString savedFolder = QDir(target->path()).absolutePath();
    QCOMPARE(loader->getSaveDir().absolutePath(), savedFolder);
    QCOMPARE(loader->getDir().absolutePath(), savedFolder);
    QCOMPARE(loader->getFile().absoluteFilePath(), QFileInfo(target->filePath(written)).absoluteFilePath());
    QVERIFY(loader->hasFile());
    // The setting is read only after the loader has been destroyed, which is why the loader is
    // held by a pointer here.
    loader.reset();
    QCOMPARE(QSettings().value("NxImageLoader/savePath").toString(), savedFolder);
}

void TestNxImageSaving::saveErrors_data()
{
    // The %1 stands for the target folder. It cannot be filled in yet, because init() makes that
    // folder after this function has run; saveErrors() puts it in.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing loaded") << false << "out.png" << "Error: I can't save an empty file, sorry...\n";
    QTest::newRow("missing folder") << true << "nowhere/out.png"
                                    << "Error: Sorry, the directory: %1/nowhere does not exist\n";
    QTest::newRow("format without a writer") << true << "out.gif" << "Error: Sorry, I can't write to the file: out.gif";
    QTest::newRow("unknown suffix") << true << "out.page" << "Error: Sorry, I can't write to the file: out.page";
}

void TestNxImageSaving::saveErrors()
{
    QFETCH(bool, loaded);
    QFETCH(QString, typed);
    QFETCH(QString, error);

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    if (loaded)
        loadAndWait(*loader, rec, page);
    rec.clear();
    const QFileInfo before = loader->getFile();

    loader->saveFile(QFileInfo(target->filePath(typed)), "PNG (*.png)");

    if (error.contains("%1"))
        error = error.arg(QDir(target->path()).absolutePath());
    QCOMPARE(rec.errors, QList<QString>{error});
    QVERIFY(entries(target->path()).isEmpty());
    QVERIFY(rec.titles.isEmpty());
    QCOMPARE(loader->getFile(), before);
    // A failed save must not turn its folder into the one proposed next time.
    QCOMPARE(loader->getSaveDir().absolutePath(), loader->getDir().absolutePath());
}

void TestNxImageSaving::saveRefusesReadOnlyTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("onDisk");
    QTest::newRow("typed name") << "old.png" << "old.png";
    // Nothing named "old" exists, so a check of the typed name alone would find no obstacle. The
    // suffix has to be added first, and then old.png tested.
    QTest::newRow("name completed by the filter") << "old" << "old.png";
}

void TestNxImageSaving::saveRefusesReadOnlyTarget()
{
    QFETCH(QString, typed);
    QFETCH(QString, onDisk);

    const QString path = target->filePath(onDisk);
    QVERIFY(markedImage(QSize(8, 8), Qt::yellow).save(path));
    const QByteArray old = readBytes(path);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    {
        // An administrator can write in spite of the file mode, so the test tries it out.
        // ReadWrite does not truncate, so the attempt leaves the old content in place.
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("running with administrator rights: file permissions do not stop writes here");
    }

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, page);
    rec.clear();

    // Only the file is read-only, its folder is not. Replacing the file by renaming another over
    // it would succeed, so the refusal must come from looking at the permissions of the file
    // itself.
    loader->saveFile(QFileInfo(target->filePath(typed)), "PNG (*.png)");
    QCOMPARE(rec.errors, QList<QString>{"Error: Sorry, I can't write to the file: " + typed});
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(target->path()), QStringList{onDisk});
    QCOMPARE(loader->getFileName(), QString("page.png"));
}

void TestNxImageSaving::rotationRoundTrip()
{
    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, page);
    rec.clear();

    loader->rotateImage(90);
    QTRY_COMPARE(rec.countInfo("saving...", 1), 1);
    // Read straight after the note, so the rotated file has to be in place by the time "saving..."
    // is reported.
    const QImage quarter = readImage(page);
    QCOMPARE(quarter.size(), kPage.transposed());
    // Clockwise: the red top-left corner is now top-right, the blue one bottom-left.
    QCOMPARE(QColor(quarter.pixel(quarter.width() - 1, 0)), QColor(Qt::red));
    QCOMPARE(QColor(quarter.pixel(0, quarter.height() - 1)), QColor(Qt::blue));
    QCOMPARE(rec.titles.first(), QString("page.png - 20 x 40"));

    // Together with the first turn this makes 90 + 90 + 180 = 360 degrees, so the file must hold
    // the original pixels again; PNG is lossless, which allows an exact comparison. The two calls
    // follow each other without a wait, yet each turn still has to bring its own write and its own
    // picture, three in all.
    loader->rotateImage(90);
    loader->rotateImage(180);
    QTRY_COMPARE(rec.countInfo("saving...", 1), 3);
    settle(*loader);
    QCOMPARE(readImage(page), pageImage.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(rec.images.size(), 3);
    QCOMPARE(rec.images.last().convertToFormat(QImage::Format_RGB32), pageImage.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(loader->getImageInfo(), QString(" - 40 x 20"));
    QVERIFY(!rec.hasInfo("Sorry, I could not save: page.png"));
    QCOMPARE(entries(folder->path()), QStringList{"page.png"});
}

void TestNxImageSaving::rotationWriteFailureKeepsFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("format without a writer") << "gif";
}

void TestNxImageSaving::rotationWriteFailureKeepsFile()
{
    QFETCH(QString, setup);

    QString path = page;
    if (setup == "gif") {
        path = folder->filePath("page.gif");
        QFile gif(path);
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(kTinyGif);
        gif.close();
        QVERIFY(QFile::remove(page));
    }
    const QByteArray old = readBytes(path);
    const QStringList before = entries(folder->path());

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, path);
    rec.clear();
    // Taken from the file before the turn. The GIF is 1 x 1 and looks the same transposed, so the
    // size check below tells something only in the read-only row: 40 x 20 must become 20 x 40.
    const QSize shown = QImage(path).size();

    if (setup == "read-only") {
        // Done after the load, which only needs to read. Without write permission on the folder no
        // file can be created or renamed in it, while page.png keeps its own mode. cleanup() gives
        // the permission back.
        QVERIFY(QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(folder->filePath("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("running with administrator rights: a read-only folder does not stop writes here");
        }
    }

    loader->rotateImage(90);
    const QString note = "Sorry, I could not save: " + QFileInfo(path).fileName();
    QTRY_VERIFY(rec.hasInfo(note));
    settle(*loader);
    // Counted only after settling, so that a second note for the same failure would be seen.
    QCOMPARE(rec.countInfo(note, 3000), 1);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(entries(folder->path()), before);
    // The rotated picture stays on screen.
    QCOMPARE(rec.images.size(), 1);
    QCOMPARE(rec.images.first().size(), shown.transposed());
}

void TestNxImageSaving::rotationOfLongNamesAndLinks_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("link");
    // Names this long leave no room for a temporary name made from them.
    QTest::newRow("250 bytes") << 250 << false;
    QTest::newRow("255 bytes") << 255 << false;
    QTest::newRow("link to a picture elsewhere") << 8 << true;
}

void TestNxImageSaving::rotationOfLongNamesAndLinks()
{
    QFETCH(int, nameLength);
    QFETCH(bool, link);
    // Four characters go to ".png": 250 gives 246 times "p" plus the suffix, and the link row's 8
    // gives "pppp.png".
    const QString path = folder->filePath(QString(nameLength - 4, 'p') + ".png");
    const QString elsewhere = target->filePath("shared.png");
    if (link) {
        QVERIFY(QFile::rename(page, elsewhere));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(QFile::rename(page, path));
    }
    const QByteArray shared = readBytes(elsewhere);

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, path);
    // Two quarter turns restore the size to 40 x 20 but move the red corner from top-left to
    // bottom-right, pixel (39, 19). In the link row the second turn has to work on the file that
    // the first one put in the link's place.
    for (int turn = 0; turn < 2; ++turn) {
        loader->rotateImage(90);
        QTRY_COMPARE(rec.countInfo("saving...", 1), turn + 1);
    }
    settle(*loader);
    QVERIFY(!rec.hasInfo("Sorry, I could not save: " + QFileInfo(path).fileName()));
    QCOMPARE(readImage(path).size(), kPage);
    QCOMPARE(QColor(readImage(path).pixel(kPage.width() - 1, kPage.height() - 1)), QColor(Qt::red));
    QCOMPARE(entries(folder->path()), QStringList{QFileInfo(path).fileName()});
    // The link became the rotated picture; what it pointed to is untouched.
    QVERIFY(!QFileInfo(path).isSymLink());
    if (link)
        QCOMPARE(readBytes(elsewhere), shared);
}

void TestNxImageSaving::ownWriteOfAnyName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("page.png");
    QTest::newRow("Latin-1, not UTF-8") << QByteArray("scan-\xe9t\xe9.png");
    // The byte c3 opens a two-byte UTF-8 character, but a dot follows it, so the name is not valid
    // UTF-8.
    QTest::newRow("cut in a character") << QByteArray(200, 'a') + "\xc3.png";
}

// A rotation's own write is told from a change by someone else whatever the
// name's bytes: otherwise the change notice of the write reloads the page.
void TestNxImageSaving::ownWriteOfAnyName()
{
    QFETCH(QByteArray, name);
    const QString path = folder->path() + "/" + mrk::NxRawName::decode(name);
    mrk::NxImageSaver saver;
    QVERIFY(saver.write(markedImage(kPage, Qt::red), path));
    QVERIFY(mrk::NxRawFile::exists(path));
    QVERIFY(saver.isOwnWrite(path));
    // Written by someone else afterwards (another size).
    QVERIFY(mrk::NxAtomicFile::write(path, QByteArray("not the picture")));
    // These 15 bytes are fewer than a PNG's signature and header take, so the size differs even if
    // both writes carry the same time stamp.
    QVERIFY(!saver.isOwnWrite(path));
}

void TestNxImageSaving::rotateWithNothingLoaded()
{
    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loader->rotateImage(90);
    // Nothing is expected to arrive, so there is nothing to poll for: the loader must come to rest
    // before the empty lists mean anything.
    settle(*loader);
    QVERIFY(rec.images.isEmpty());
    QVERIFY(rec.titles.isEmpty());
    QVERIFY(rec.infos.isEmpty());
    QCOMPARE(loader->getImageInfo(), QString(" - 0 x 0"));
}

void TestNxImageSaving::rotationWriteCarriesItsOwnImage()
{
    // Sorts after page.png, which makes it the page nextFile() goes to.
    const QString other = folder->filePath("zz-other.png");
    const QImage otherImage = markedImage(QSize(30, 10), Qt::darkGreen);
    QVERIFY(otherImage.save(other));
    const QByteArray otherBytes = readBytes(other);

    auto loader = std::make_unique<NxImageLoader>();
    LoaderRecorder rec(loader.get());
    loadAndWait(*loader, rec, page);
    rec.clear();

    // Hold the loader thread so that the next image's load is still queued
    // when the rotation of this one asks for its write.
    QSemaphore gate;
    // The semaphore starts at zero, so this call blocks the loader thread until release(). No
    // check stands between the two: a failing one would leave the function with the thread still
    // blocked.
    QMetaObject::invokeMethod(loader.get(), [&gate] { gate.acquire(); }, Qt::QueuedConnection);
    loader->nextFile();
    loader->rotateImage(90);
    gate.release();

    QTRY_COMPARE(rec.countInfo("saving...", 1), 1);
    settle(*loader);
    QCOMPARE(readBytes(other), otherBytes);
    const QImage written = readImage(page);
    // The expected picture is worked out here from the original. page.png must hold its own
    // rotation, zz-other.png its old bytes, and the newer page must be the last one shown.
    QCOMPARE(written, pageImage.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(loader->getFileName(), QString("zz-other.png"));
    QCOMPARE(rec.images.last().size(), otherImage.size());
}

GLYPHMARK_TEST_MAIN(TestNxImageSaving)
#include "tst_NxImageSaving.moc"
