// Ground-truth files beside images whose names are not UTF-8: read, written
// and backed up under the image's own bytes.

#include "TestSupport.h"

#include "gttool/NxGtRegion.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxXmlFile.h"
#include "loader/NxGtWriter.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QTemporaryDir>
#include <QTest>

#include <tinyxml.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace mrk;

namespace {

// Reads the names as plain bytes through the C library, so no decoding can alter or hide one. A
// folder that cannot be opened gives an empty list, which then fails against the names a test
// expects.
QList<QByteArray> rawEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(d);
    }
    // readdir promises no order, so sorting makes whole-list comparisons repeatable. The order is
    // bytewise: ".xml" comes before ".xml.2.bak", which comes before ".xml.bak" because '2' sorts
    // below 'b'.
    std::sort(names.begin(), names.end());
    return names;
}

// A short write counts as a failure. close() stands first in the final condition so that the
// descriptor is released even when the write failed.
bool writeRaw(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

// A failed open yields the text "(missing)" rather than empty bytes, so a comparison can tell it
// from an empty file.
QByteArray readRaw(const QByteArray& path)
{
    const std::unique_ptr<QFile> f = NxRawFile::openForReading(NxRawName::decode(path));
    return f ? f->readAll() : QByteArray("(missing)");
}

// The region text "mine" is the marker the tests search for in the stored XML.
NxGT pageWithTriangle(const std::string& image)
{
    NxGT page(image);
    page.imageWidth = 600;
    page.imageHeight = 400;
    NxGtRegion region(QPolygonF({QPointF(300, 100), QPointF(500, 150), QPointF(350, 300)}), 0);
    region.text = "mine";
    region.contentType = 1;
    page.regions.push_back(region);
    return page;
}

} // namespace

class TestRawGtFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Kept as bytes so that names holding \xe9 can be appended without passing through a decoder.
    QByteArray folder() const { return QFile::encodeName(dir.path()); }

private slots:
    void init() { QVERIFY(dir.isValid()); }
    // The folder is shared by all the tests here, and two of them compare its complete listing, so
    // each must start with it empty. Unlinking depends on the folder's permissions, so the file
    // with mode 0 goes too.
    void cleanup()
    {
        // QTemporaryDir does not see these names.
        for (const QByteArray& name : rawEntries(folder()))
            ::unlink((folder() + "/" + name).constData());
    }

    void writtenUnderTheRawNameAndReadBack()
    {
        // The byte \xe9 followed by '_' is not valid UTF-8, which makes this name a real test of
        // the raw path.
        const QByteArray xml = folder() + "/scan-\xe9_attributes.xml";
        const NxGT page = pageWithTriangle(NxRawName::decode("scan-\xe9.png").toStdString());
        NxGtWriter writer(page, NxRawName::decode(xml));
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        QCOMPARE(rawEntries(folder()), QList<QByteArray>{"scan-\xe9_attributes.xml"});
        const QByteArray stored = readRaw(xml);
        QVERIFY(stored.contains("text=\"mine\""));
        // Still UTF-8 throughout.
        QCOMPARE(QString::fromUtf8(stored).toUtf8(), stored);

        TiXmlDocument doc;
        std::string problem;
        QVERIFY2(NxXmlFile::load(xml.toStdString(), "scan-\xe9_attributes.xml", doc, &problem), problem.c_str());
        QVERIFY(doc.RootElement());
    }

    // A damaged file is kept as a backup beside it, named with the same bytes.
    void damagedFileKeptUnderTheRawName()
    {
        const QByteArray xml = folder() + "/scan-\xe9_attributes.xml";
        QVERIFY(writeRaw(xml, "<PcGts><Page>not closed"));
        // With .bak already taken, the new backup has to move on to .2.bak and leave the older one
        // as it was.
        QVERIFY(writeRaw(folder() + "/scan-\xe9_attributes.xml.bak", "an older backup"));
        const NxGT page = pageWithTriangle("scan-?.png");
        NxGtWriter writer(page, NxRawName::decode(xml));
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        QCOMPARE(NxRawName::encode(writer.backupPath()), folder() + "/scan-\xe9_attributes.xml.2.bak");
        QCOMPARE(rawEntries(folder()), (QList<QByteArray>{"scan-\xe9_attributes.xml", "scan-\xe9_attributes.xml.2.bak",
                                                          "scan-\xe9_attributes.xml.bak"}));
        QCOMPARE(readRaw(folder() + "/scan-\xe9_attributes.xml.2.bak"), QByteArray("<PcGts><Page>not closed"));
        QCOMPARE(readRaw(folder() + "/scan-\xe9_attributes.xml.bak"), QByteArray("an older backup"));
        QVERIFY(readRaw(xml).contains("text=\"mine\""));
    }

    // A file that cannot be read is reported as such, not as a missing one.
    void unreadableFileIsReported()
    {
        // Mode bits do not stop the super-user from reading, so the load below would succeed.
        if (::geteuid() == 0)
            QSKIP("the super-user reads every file");
        const QByteArray xml = folder() + "/scan-\xe9_attributes.xml";
        // The content is well-formed, so a failure to load can only come from the permissions
        // removed next.
        QVERIFY(writeRaw(xml, "<PcGts/>"));
        QVERIFY(::chmod(xml.constData(), 0) == 0);
        TiXmlDocument doc;
        std::string problem;
        QVERIFY(!NxXmlFile::load(xml.toStdString(), "x", doc, &problem));
        QVERIFY2(problem.find("Permission denied") != std::string::npos, problem.c_str());
    }
};

GLYPHMARK_TEST_MAIN(TestRawGtFiles)
#include "tst_rawgtfiles.moc"
