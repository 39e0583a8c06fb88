// File names that are not UTF-8: the mapping between their bytes and a
// QString keeps every byte, and the file helpers reach such files on disk.

#include "TestSupport.h"

#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mrk;

namespace {

// The names in a folder as the system lists them, bytes and all.
QList<QByteArray> rawEntries(const QString& folder)
{
    // A folder that cannot be opened gives the same empty list as a folder without entries.
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        // The name is copied before the next readdir() call, which may reuse the entry's buffer.
        const QByteArray name(e->d_name);
        // The system lists these two entries even for an empty folder; without them, such a folder
        // gives an empty list that tests can check for.
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    // readdir() promises no order. Sorting by byte value lets a test compare with a fixed list,
    // where "page-..." (first byte 70) comes before a name that starts with FF.
    std::sort(names.begin(), names.end());
    return names;
}

// Creates or empties a file through the system calls alone, so the name on disk is exactly the
// bytes passed in and does not depend on the helpers under test.
bool writeRaw(const QByteArray& path, const QByteArray& content)
{
    // The mode given here is still cut down by the process's umask, so a test that needs certain
    // permissions sets them with chmod() afterwards.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, as does the -1 of an error.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close() stands first in the condition so that the descriptor is released even when the write
    // failed.
    return ::close(fd) == 0 && ok;
}

} // namespace

// The slots share one temporary folder. Those that write into it remove their files again, because
// the checks with rawEntries() compare the folder's whole content and a leftover would fail a
// later one.
class TestNxRawName : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // The folder's path as bytes, so that a raw file name can be appended before anything is
    // decoded.
    QByteArray folderBytes() const { return QFile::encodeName(dir.path()); }

private slots:
    // Each row gives a byte sequence and whether it is well-formed UTF-8; both kinds have to
    // survive the round trip.
    void bytesComeBackUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid"); // well-formed UTF-8

        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ascii") << QByteArray("scan-1.png") << true;
        QTest::newRow("two-byte letters") << QByteArray("sc\xc3\xa9ne-\xc3\x9f.png") << true;
        QTest::newRow("three-byte letters") << QByteArray("\xe6\x96\x87\xe5\xad\x97.tif") << true;
        QTest::newRow("four-byte letter") << QByteArray("\xf0\x9f\x93\x9c-1.png") << true;
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        QTest::newRow("latin-1 letter") << QByteArray("scan-\xe9.png") << false;
        QTest::newRow("latin-1 name throughout") << QByteArray("\xe9t\xe9-\xe0-\xfc\xdf.png") << false;
        // The literal is split because a hex escape takes in as many hex digits as follow: "\x80b"
        // would be read as one number.
        QTest::newRow("lone continuation byte") << QByteArray("a\x80" "b") << false;
        QTest::newRow("continuation bytes only") << QByteArray("\x80\xbf\x80") << false;
        // C0 AF carries the payload 0 * 64 + 2F, a slash in two bytes. Taking it for a slash would
        // turn a file name into a path and lose the original bytes.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong nul") << QByteArray("\xc0\x80") << false;
        QTest::newRow("overlong three-byte") << QByteArray("\xe0\x80\xaf") << false;
        QTest::newRow("overlong four-byte") << QByteArray("\xf0\x80\x80\xaf") << false;
        QTest::newRow("truncated two-byte at end") << QByteArray("name\xc3") << false;
        QTest::newRow("truncated three-byte") << QByteArray("\xe6\x96.png") << false;
        // F0 9F 93 lacks its fourth byte, and C3 A9 is a complete letter. The broken sequence has
        // to end before C3 so that the letter is still recognised.
        QTest::newRow("truncated four-byte before valid") << QByteArray("\xf0\x9f\x93\xc3\xa9") << false;
        QTest::newRow("high surrogate encoded") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("low surrogate encoded") << QByteArray("\xed\xb3\xa9") << false;
        QTest::newRow("surrogate pair encoded") << QByteArray("\xed\xa0\xbd\xed\xb3\x9c") << false;
        // F4 90 80 80 would be 110000, one above the highest code point, which the row with F4 8F
        // BF BF covers.
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("five-byte form") << QByteArray("\xf8\x88\x80\x80\x80") << false;
        QTest::newRow("fe and ff") << QByteArray("\xfe\xff") << false;
        // ED B3 A9 spells the lone surrogate U+DCE9 (D000 + 33 * 40 + 29, in hex). The three bytes
        // must come back as three and stay distinct from the single raw E9 after them.
        QTest::newRow("escape's own utf-8 next to raw byte") << QByteArray("\xed\xb3\xa9\xe9") << false;
        QTest::newRow("valid after invalid") << QByteArray("\xe9\xc3\xa9\xe9") << false;

        // Starts at 1 because a file name cannot contain a NUL byte. The run is malformed as a
        // whole, since 80 follows 7F with no lead byte before it.
        QByteArray every;
        for (int b = 1; b < 256; ++b)
            every += char(b);
        QTest::newRow("every byte") << every << false;
    }
    void bytesComeBackUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const QString name = NxRawName::decode(bytes);
        QCOMPARE(NxRawName::encode(name), bytes);
        QCOMPARE(NxRawName::hasRawBytes(name), !valid);
        if (valid) {
            // Valid names are exactly what Qt makes of them, so both meet.
            QCOMPARE(name, QFile::decodeName(bytes));
        }
        // What people see and what regular expressions get is valid UTF-16.
        const QString shown = NxRawName::display(name);
        // toUtf8() cannot express a lone surrogate and puts a replacement in its place, so the
        // text equals itself after this trip only if it was valid UTF-16.
        QCOMPARE(QString::fromUtf8(shown.toUtf8()), shown);
        QCOMPARE(QString::fromUtf8(NxRawName::valid(name).toUtf8()), NxRawName::valid(name));
        // Equal lengths allow a position found in the valid string to be used in the name itself.
        QCOMPARE(NxRawName::valid(name).size(), name.size());
    }

    void twoRawNamesStayApart()
    {
        const QString e9 = NxRawName::decode("scan-\xe9.png");
        const QString e8 = NxRawName::decode("scan-\xe8.png");
        QVERIFY(e9 != e8);
        // Not the same as the valid name that shows the same letter.
        QVERIFY(e9 != QString::fromUtf8("scan-\xc3\xa9.png"));
        // EF BF BD is U+FFFD, the usual replacement character. A decoder that used it for bad
        // bytes would make E9 and E8 the same name.
        QVERIFY(e9 != QString::fromUtf8("scan-\xef\xbf\xbd.png"));
    }

    void shownWithTheBytesVisible_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latin-1") << QByteArray("scan-\xe9.png") << QString("scan-\\xE9.png");
        // Both bytes of the unfinished sequence are written out, each as a backslash, an x and two
        // upper-case hex digits.
        QTest::newRow("truncated") << QByteArray("\xe6\x96.png") << QString("\\xE6\\x96.png");
        QTest::newRow("valid stays") << QByteArray("sc\xc3\xa9ne.png") << QString::fromUtf8("sc\xc3\xa9ne.png");
        QTest::newRow("mixed") << QByteArray("\xf0\x9f\x93\x9c\xff") << QString::fromUtf8("\xf0\x9f\x93\x9c\\xFF");
    }
    void shownWithTheBytesVisible()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(NxRawName::display(NxRawName::decode(bytes)), shown);
    }

    // Strings that no listing makes still give bytes, never a crash.
    void strayQtStringsEncode()
    {
        QString loneHigh;
        loneHigh += QChar(char16_t(0xD83D));
        loneHigh += "x";
        // D83D is the first half of a surrogate pair, but an x follows instead of the second half,
        // so it becomes the three bytes of U+FFFD and the x is kept.
        QCOMPARE(NxRawName::encode(loneHigh), QByteArray("\xef\xbf\xbdx"));
        QString lowBelowEscapes;
        lowBelowEscapes += QChar(char16_t(0xDC10));
        // A low surrogate is not taken for a raw byte merely because of its kind: DC10 gives
        // U+FFFD, not the byte 10.
        QCOMPARE(NxRawName::encode(lowBelowEscapes), QByteArray("\xef\xbf\xbd"));
    }

    // A dropped file keeps its bytes too.
    void droppedFileKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<QByteArray>("bytes"); // empty: not a local file
        QTest::newRow("latin-1 byte") << QByteArray("file:///tmp/scan-%E9.png") << QByteArray("/tmp/scan-\xe9.png");
        QTest::newRow("utf-8 letter") << QByteArray("file:///tmp/sc%C3%A9ne%20x.png")
                                      << QByteArray("/tmp/sc\xc3\xa9ne x.png");
        // Percent signs are decoded once: %25 gives a plain percent sign that starts no new
        // escape, and %FF gives the raw byte.
        QTest::newRow("percent sign") << QByteArray("file:///tmp/100%25-%FF.png") << QByteArray("/tmp/100%-\xff.png");
        QTest::newRow("not local") << QByteArray("https://example.org/scan-%E9.png") << QByteArray();
    }
    void droppedFileKeepsItsBytes()
    {
        QFETCH(QByteArray, uri);
        QFETCH(QByteArray, bytes);
        const QString file = NxRawName::localFile(QUrl::fromEncoded(uri));
        QCOMPARE(file.isEmpty(), bytes.isEmpty());
        QCOMPARE(NxRawName::encode(file), bytes);
    }

    // Qt Test calls this slot before the other tests, wherever it is declared, and runs none of
    // them if it fails.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Where Qt's own file classes miss the file, the helpers find it.
    void helpersReachARawFile()
    {
        const QByteArray bytes = folderBytes() + "/scan-\xe9.txt";
        QVERIFY(writeRaw(bytes, "hello"));
        const QString path = NxRawName::decode(bytes);
        // The premise of this test: Qt encodes the decoded name to other bytes and finds nothing.
        // If this failed, the checks below would prove nothing about the helpers.
        QVERIFY(!QFileInfo::exists(path));

        QVERIFY(NxRawFile::exists(path));
        QVERIFY(NxRawFile::isReadable(path));
        const NxRawFile::Info info = NxRawFile::info(path);
        QVERIFY(info.exists && info.file && !info.dir && !info.symLink);
        QCOMPARE(info.size, qint64(5));
        const std::unique_ptr<QFile> in = NxRawFile::openForReading(path);
        QVERIFY(in);
        QCOMPARE(in->readAll(), QByteArray("hello"));

        // Both ends of the rename are raw names, so source and target each have to be turned back
        // into bytes.
        const QString moved = NxRawName::decode(folderBytes() + "/moved-\xe8.txt");
        QVERIFY(NxRawFile::rename(path, moved));
        QVERIFY(!NxRawFile::exists(path));
        QVERIFY(NxRawFile::remove(moved));
        // Looks at the folder itself, so a file left under some other spelling of the name would
        // show up as well.
        QVERIFY(rawEntries(dir.path()).isEmpty());

        QString why;
        // The path was renamed away above, so opening it fails and the reason is the system's text
        // for a missing file.
        QVERIFY(!NxRawFile::openForReading(path, &why));
        QCOMPARE(why, QString("No such file or directory"));
    }

    // Replacing a file of such a name writes that very name, keeps its
    // permissions and leaves no temporary file behind.
    void atomicWriteKeepsTheRawName()
    {
        const QByteArray bytes = folderBytes() + "/page-\xe9_attributes.xml";
        QVERIFY(writeRaw(bytes, "old"));
        // 0640 differs from the 0644 that writeRaw() asks for, and chmod() is not subject to the
        // umask, so the check below compares with a known mode.
        QVERIFY(::chmod(bytes.constData(), 0640) == 0);
        const QString path = NxRawName::decode(bytes);

        QString why;
        QVERIFY2(NxAtomicFile::write(path, "new content", &why), qPrintable(why));
        // One entry with these exact bytes rules out both a leftover temporary file and a second
        // file under a changed name.
        QCOMPARE(rawEntries(dir.path()), QList<QByteArray>{"page-\xe9_attributes.xml"});
        QCOMPARE(NxRawFile::openForReading(path)->readAll(), QByteArray("new content"));
        struct stat st;
        QVERIFY(::stat(bytes.constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);

        // A new file of such a name, beside it.
        const QString fresh = NxRawName::decode(folderBytes() + "/\xff\xfe.xml");
        QVERIFY(NxAtomicFile::write(fresh, "x", &why));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(rawEntries(dir.path()), (QList<QByteArray>{"page-\xe9_attributes.xml", "\xff\xfe.xml"}));
        QVERIFY(NxAtomicFile::nameTooLong(fresh).isEmpty());
        QVERIFY(NxRawFile::remove(path) && NxRawFile::remove(fresh));
    }

    // The name's length is counted in its own bytes.
    void nameLengthCountsRawBytes()
    {
        const long limit = NxAtomicFile::nameLimit(dir.path());
        // With a limit of 255, for example, 255 bytes of E9 must fit and 256 must not. Counting
        // each as a three-byte replacement character would give 765 and refuse a name the system
        // accepts.
        const QByteArray fits = folderBytes() + "/" + QByteArray(int(limit), '\xe9');
        const QByteArray tooLong = folderBytes() + "/" + QByteArray(int(limit) + 1, '\xe9');
        QVERIFY(NxAtomicFile::nameTooLong(NxRawName::decode(fits)).isEmpty());
        QVERIFY(!NxAtomicFile::nameTooLong(NxRawName::decode(tooLong)).isEmpty());
    }
};

GLYPHMARK_TEST_MAIN(TestNxRawName)
#include "tst_nxrawname.moc"
