// A batch export patches a PAGE page into the parse its read made: what it
// writes is what an export that parses the file itself writes, edited or not,
// and a file changed after the read is parsed again.

#include "TestSupport.h"
#include "PageFixtures.h"

#include "pagexml/NxExport.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxParsedPage.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <functional>

using mrk::NxExport;
using mrk::NxGT;
using mrk::NxPageSource;
using mrk::NxParsedPages;

namespace {

// Reads the page belonging to image by way of NxPageSource. The attributes path names a file these
// tests never create, so the page has to come from the scan.xml beside the image. A failed read
// only logs a warning and returns the page as it stands, so a caller that needs regions has to
// check for them.
NxGT readPage(const QFileInfo& image)
{
    NxGT page;
    NxPageSource::Origin origin = NxPageSource::Origin::None;
    QString error;
    if (!NxPageSource::read(image, QFileInfo(image.absolutePath() + "/none_attributes.xml"), &page, &origin, &error))
        qWarning() << error;
    return page;
}

// Exports with the same pixel size as the images the tests save and a fixed image name, so two
// exports of equal pages can be compared. A failure shows up as empty bytes plus a warning.
QByteArray exported(const NxGT& page, NxExport::Format format)
{
    QString error;
    const QByteArray bytes = NxExport::toBytes(page, format, QSize(400, 300), "scan.png", &error);
    if (bytes.isEmpty())
        qWarning() << error;
    return bytes;
}

} // namespace

// Each test builds its own folder with a scan.png and a scan.xml. What they share is the static
// store behind NxParsedPages, so the scope of each Keep decides what a test can find there.
class TestParsedPages : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOwnParse_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("prefixed");
        QTest::addColumn<int>("edit"); // 0 none, 1 a word's text, 2 a word removed
        QTest::addColumn<bool>("alto");
        for (const QString& version : pagefixture::versions) {
            for (int edit = 0; edit < 3; ++edit) {
                for (const bool alto : {false, true}) {
                    const QByteArray name = QString("%1 edit %2 %3").arg(version).arg(edit).arg(alto ? "alto" : "page").toUtf8();
                    // The prefixed column is filled from edit == 1, so the prefixed form of the
                    // file runs only with the retyped word; edits 0 and 2 use the unprefixed form.
                    QTest::newRow(name.constData()) << version << (edit == 1) << edit << alto;
                }
            }
        }
    }

    void sameAsOwnParse()
    {
        QFETCH(QString, version);
        QFETCH(bool, prefixed);
        QFETCH(int, edit);
        QFETCH(bool, alto);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileInfo image(dir.filePath("scan.png"));
        QVERIFY(QImage(400, 300, QImage::Format_Grayscale8).save(image.filePath()));
        const QByteArray file = pagefixture::expand(pagefixture::otherToolPage, version, prefixed).toUtf8();
        QVERIFY(pagefixture::writeAll(dir.filePath("scan.xml"), file));
        const NxExport::Format format = alto ? NxExport::Format::Alto44 : NxExport::Format::Page2019;
        // Applied to both reads, so the two pages get the same edit. Edits 1 and 2 touch the first
        // region and need a page that has one.
        const std::function<void(NxGT&)> change = [edit](NxGT& page) {
            if (edit == 1)
                page.regions.front().text = "Hallo";
            else if (edit == 2)
                page.regions.erase(page.regions.begin());
        };

        // The reference export has to come before the Keep below: with no Keep alive the read
        // leaves no parse behind, and the export must parse scan.xml itself.
        NxGT plain = readPage(image);
        // Stops the test before change() would call front() or erase() on an empty list.
        QVERIFY(!plain.regions.empty());
        change(plain);
        const QByteArray expected = exported(plain, format);
        QVERIFY(!expected.isEmpty());

        const NxParsedPages::Keep keep;
        NxGT page = readPage(image);
        change(page);
        const QByteArray bytes = exported(page, format);
        // Edits set the time of the last change.
        if (edit == 0)
            QCOMPARE(bytes, expected);
        else
            QCOMPARE(pagefixture::canonical(bytes), pagefixture::canonical(expected));
        // The Keep is still alive and the file unchanged, so a null result here means the export
        // already took the parse. Without this check, an export that ignored the kept parse would
        // pass too.
        QVERIFY(!NxParsedPages::take(QFileInfo(image.absolutePath() + "/scan.xml").absoluteFilePath(), file));
    }

    void changedFileIsParsedAgain()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileInfo image(dir.filePath("scan.png"));
        QVERIFY(QImage(400, 300, QImage::Format_Grayscale8).save(image.filePath()));
        const QString path = dir.filePath("scan.xml");
        const QString version = "2019-07-15";
        QVERIFY(pagefixture::writeAll(path, pagefixture::expand(pagefixture::otherToolPage, version, false).toUtf8()));

        const NxParsedPages::Keep keep;
        const NxGT page = readPage(image);
        // "Howdy" is as long as "Hello", so the file's size stays the same and only its content
        // tells that the kept parse is out of date.
        QVERIFY(pagefixture::writeAll(
            path, pagefixture::expand(pagefixture::otherToolPage, version, false).replace("Hello", "Howdy").toUtf8()));
        const QByteArray bytes = exported(page, NxExport::Format::Page2019);
        // The page read says "Hello": the patch writes it into the file as it is now.
        QVERIFY(bytes.contains(">Hello<"));
        QVERIFY(bytes.contains("A summary of its own"));
        QVERIFY(mrk::NxLibXml::parse(bytes, "export.xml", nullptr));
    }

    void keptUntilTheKeepGoes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileInfo image(dir.filePath("scan.png"));
        QVERIFY(QImage(400, 300, QImage::Format_Grayscale8).save(image.filePath()));
        const QByteArray file = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", true).toUtf8();
        QVERIFY(pagefixture::writeAll(dir.filePath("scan.xml"), file));
        const QString path = QFileInfo(dir.filePath("scan.xml")).absoluteFilePath();
        {
            const NxParsedPages::Keep keep;
            readPage(image);
            // One extra space is enough to make the bytes differ from those parsed. The refused
            // call must also leave the kept parse in place, as the next call expects to get it.
            QVERIFY(!NxParsedPages::take(path, file + " "));
            const std::unique_ptr<mrk::NxParsedPage> parsed = NxParsedPages::take(path, file);
            QVERIFY(parsed && parsed->doc && parsed->tree);
            QCOMPARE(parsed->tree->sources().size(), size_t(4));
            // The take above emptied the store, so the page is read again to fill it. Otherwise
            // the check after the block would pass whether or not the end of the Keep clears
            // anything.
            readPage(image);
        }
        QVERIFY(!NxParsedPages::take(path, file));
    }

    void nothingKeptWithoutKeep()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QFileInfo image(dir.filePath("scan.png"));
        QVERIFY(QImage(400, 300, QImage::Format_Grayscale8).save(image.filePath()));
        const QByteArray file = pagefixture::expand(pagefixture::otherToolPage, "2019-07-15", false).toUtf8();
        QVERIFY(pagefixture::writeAll(dir.filePath("scan.xml"), file));
        readPage(image);
        // Also fails if a Keep from an earlier test were still in force, since the tests share one
        // process.
        QVERIFY(!NxParsedPages::keeping());
        QVERIFY(!NxParsedPages::take(QFileInfo(dir.filePath("scan.xml")).absoluteFilePath(), file));
    }
};

GLYPHMARK_TEST_MAIN(TestParsedPages)
#include "tst_parsedpages.moc"
