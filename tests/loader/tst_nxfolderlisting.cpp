// The folder listing sees images whose names are not UTF-8, which Qt's own
// listing leaves out, and puts them where their names sort.

#include "TestSupport.h"

#include "loader/NxFolderListing.h"
#include "loader/NxImageLoader.h"
#include "nxcore/NxRawName.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mrk;

namespace {

// Makes an empty file through POSIX open, so the bytes of the name reach the file system as given,
// without passing through a QString. The && keeps close from being called on the -1 of a failed
// open.
bool touchRaw(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// The folder as the loader lists it.
QDir imagesOf(const QString& folder)
{
    QDir d(folder);
    d.setNameFilters(NxImageLoader::fileFilters);
    // The scan and the entryList() comparison both start from this QDir, so they share the same
    // filters and sorting.
    d.setSorting(QDir::Name | QDir::LocaleAware);
    return d;
}

// QTemporaryDir removes its folder through Qt's listing, which does not see
// names that are not UTF-8: those go first.
struct RawCleanup
{
    explicit RawCleanup(const QString& folder)
        : folder(QFile::encodeName(folder))
    {
    }
    ~RawCleanup()
    {
        // A folder that cannot be opened gives null and is skipped, since a destructor has no way
        // to report it.
        if (DIR* d = ::opendir(folder.constData())) {
            while (const dirent* e = ::readdir(d)) {
                // A copy, because the next readdir may overwrite the entry.
                const QByteArray name(e->d_name);
                if (name != "." && name != "..")
                    ::unlink((folder + "/" + name).constData());
            }
            ::closedir(d);
        }
    }
    // The path as encoded bytes without a trailing slash, which is why the destructor adds one
    // before each name.
    QByteArray folder;
};

QStringList namesOf(const NxFolderListing& listing)
{
    QStringList names;
    for (int i = 0; i < listing.size(); ++i)
        names << listing.at(i);
    return names;
}

} // namespace

// Each test fills a temporary folder of its own with real files, so it needs a file system that
// accepts names with arbitrary bytes; elsewhere touchRaw fails and the test stops there.
class TestNxFolderListing : public QObject
{
    Q_OBJECT

private slots:
    void rawNamesAreListedInOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QList<QByteArray>>("listed");

        QTest::newRow("latin-1 name between valid ones")
            << QList<QByteArray>{"a-page.png", "b-\xe9.png", "c-page.png"}
            << QList<QByteArray>{"a-page.png", "b-\xe9.png", "c-page.png"};
        // The bytes break UTF-8 in different ways: \xe6\x96 is a three-byte character without its
        // last byte, \x80 a continuation byte with nothing before it. The files are created out of
        // order, and .PNG must match whatever its case.
        QTest::newRow("only raw names")
            << QList<QByteArray>{"z-\xfc.tif", "m-\xe6\x96.jpg", "a\x80.PNG"}
            << QList<QByteArray>{"a\x80.PNG", "m-\xe6\x96.jpg", "z-\xfc.tif"};
        QTest::newRow("not images and hidden ones left out")
            << QList<QByteArray>{"b-\xe9.txt", ".h-\xe9.png", "e.png", "c-\xe9.png", "d.png~"}
            << QList<QByteArray>{"c-\xe9.png", "e.png"};
        // Here \xe6\x96\x87 and \xc3\xa0 are complete characters, so just the middle name is raw.
        QTest::newRow("with valid letters")
            << QList<QByteArray>{"c\xe6\x96\x87.png", "b-\xe9.png", "a\xc3\xa0.png"}
            << QList<QByteArray>{"a\xc3\xa0.png", "b-\xe9.png", "c\xe6\x96\x87.png"};
    }
    void rawNamesAreListedInOrder()
    {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QList<QByteArray>, listed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path()) + "/";
        // Declared after dir and so destroyed before it, also when a failed check returns early:
        // the raw names are gone by the time QTemporaryDir removes the folder.
        RawCleanup cleanup(dir.path());
        for (const QByteArray& f : files)
            QVERIFY(touchRaw(folder + f));

        // An empty previous listing makes this a first scan.
        const NxFolderListing listing = NxFolderListing::scan(imagesOf(dir.path()), NxFolderListing());
        QStringList expected;
        for (const QByteArray& f : listed)
            expected << NxRawName::decode(f);
        QCOMPARE(namesOf(listing), expected);
        // indexOf must undo at, for raw names as well as valid ones.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(listing.indexOf(expected.at(i)), i);

        // For valid names, the order is the one Qt's own listing gives.
        QStringList valid;
        // In the first row this leaves a-page.png and c-page.png; with only raw names both sides
        // are empty.
        for (const QString& name : expected) {
            if (!NxRawName::hasRawBytes(name))
                valid << name;
        }
        QCOMPARE(valid, imagesOf(dir.path()).entryList());
    }

    // Two names that differ only in a byte that is not UTF-8 are two entries,
    // and a rescan that finds the same names keeps them.
    void namesThatLookAlikeStayApart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path()) + "/";
        RawCleanup cleanup(dir.path());
        QVERIFY(touchRaw(folder + "scan-\xe8.png"));
        QVERIFY(touchRaw(folder + "scan-\xe9.png"));
        // \xc3\xa9 is the UTF-8 form of the letter that the single byte \xe9 stands for in
        // Latin-1, so this name could be confused with the one above.
        QVERIFY(touchRaw(folder + "scan-\xc3\xa9.png"));
        const NxFolderListing first = NxFolderListing::scan(imagesOf(dir.path()), NxFolderListing());
        QCOMPARE(first.size(), 3);
        QVERIFY(first.indexOf(NxRawName::decode("scan-\xe8.png")) >= 0);
        QVERIFY(first.indexOf(NxRawName::decode("scan-\xe9.png")) >= 0);
        QVERIFY(first.indexOf(QString::fromUtf8("scan-\xc3\xa9.png")) >= 0);

        const NxFolderListing again = NxFolderListing::scan(imagesOf(dir.path()), first);
        QCOMPARE(namesOf(again), namesOf(first));

        QVERIFY(::unlink((folder + "scan-\xe8.png").constData()) == 0);
        // The previous listing still holds the removed name, which must not be carried over.
        const NxFolderListing fewer = NxFolderListing::scan(imagesOf(dir.path()), again);
        QCOMPARE(fewer.size(), 2);
        QCOMPARE(fewer.indexOf(NxRawName::decode("scan-\xe8.png")), -1);
    }
};

GLYPHMARK_TEST_MAIN(TestNxFolderListing)
#include "tst_nxfolderlisting.moc"
