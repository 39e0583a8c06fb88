// Every kind of file the program writes, compared byte for byte with the
// files an earlier build wrote from the same pages and edits (golden/): a
// change of library or of writer must not change what lands on disk. Times
// of writing are the only bytes that may differ and are blanked out.
//
// GLYPHMARK_WRITE_GOLDEN=<folder> writes the files into <folder> instead of
// comparing them, to make the golden files from a build that is trusted.

#include "TestSupport.h"
#include "PageFixtures.h"

#include "gttool/NxGT.h"
#include "loader/NxGtWriter.h"
#include "pagexml/NxExport.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using mrk::NxExport;
using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxGtWriter;
using mrk::NxPagePatcher;
using mrk::NxPageSource;
using mrk::NxPageXml;

using PageEdit = std::function<void(NxGT&)>;
Q_DECLARE_METATYPE(PageEdit)

namespace {

QByteArray blankTimes(QByteArray bytes)
{
    static const QRegularExpression time("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d");
    return QString::fromUtf8(bytes).replace(time, "TIME").toUtf8();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

NxGtRegion drawn(double x, double y, int type, const std::string& text)
{
    NxGtRegion region(QPolygonF({QPointF(x, y), QPointF(x + 40, y + 2), QPointF(x + 38, y + 30), QPointF(x, y + 28)}), 0);
    region.contentType = type;
    region.text = text;
    return region;
}

// The edits of an annotator's session: a word retyped, one moved, one
// deleted, one drawn, the page's paper type set.
void typicalEdits(NxGT& page)
{
    if (page.regions.size() >= 3) {
        page.regions[0].text = "retyped";
        page.regions[0].contentType = 2;
        for (NxVector& p : page.regions[1].polygon) {
            p.x += 5;
            p.y += 3;
        }
        page.regions.erase(page.regions.begin() + 2);
    }
    page.regions.push_back(drawn(120, 140, 1, "new&<\"word\">"));
    page.paperType = 2;
    page.formType = 3;
}

const QStringList ownSamples = {"page-1", "page-3", "page-6"};

} // namespace

class TestWrittenBytes : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString goldenOut;

    // Compares bytes with golden/<name>, or writes them there.
    void compare(const QString& name, const QByteArray& bytes)
    {
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        if (!goldenOut.isEmpty()) {
            QFile file(QDir(goldenOut).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            return;
        }
        const QString path = QFINDTESTDATA("golden/" + name);
        QVERIFY2(!path.isEmpty(), qPrintable("no golden file " + name));
        const QByteArray expected = readFile(path);
        if (blankTimes(bytes) != blankTimes(expected)) {
            QFile out(tmp.filePath(name));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            QFAIL(qPrintable(name + " differs from the golden file; written: " + out.fileName()));
        }
    }

    NxGT readSample(const QString& base, const QString& folder)
    {
        const QString samples = QFileInfo(QFINDTESTDATA("../../samples/page-1.png")).absolutePath();
        QFile::copy(samples + "/" + base + ".png", folder + "/" + base + ".png");
        QFile::copy(samples + "/" + base + "_attributes.xml", folder + "/" + base + "_attributes.xml");
        NxGT page;
        NxPageSource::Origin origin;
        QString error;
        const QFileInfo image(folder + "/" + base + ".png");
        if (!NxPageSource::read(image, QFileInfo(folder + "/" + base + "_attributes.xml"), &page, &origin, &error))
            qWarning("%s", qPrintable(error));
        return page;
    }

private slots:
    void initTestCase()
    {
        goldenOut = qEnvironmentVariable("GLYPHMARK_WRITE_GOLDEN");
        if (!goldenOut.isEmpty())
            QVERIFY(QDir().mkpath(goldenOut));
    }

    // The program's own file, written fresh and saved over after edits.
    void ownFiles_data()
    {
        QTest::addColumn<QString>("base");
        for (const QString& base : ownSamples)
            QTest::newRow(qPrintable(base)) << base;
    }
    void ownFiles()
    {
        QFETCH(QString, base);
        QTemporaryDir folder;
        NxGT page = readSample(base, folder.path());
        QVERIFY(!page.regions.empty());

        // Saved over its own file after edits.
        NxGT edited = page;
        typicalEdits(edited);
        const QString xml = folder.filePath(base + "_attributes.xml");
        NxGtWriter writer(edited, xml);
        QVERIFY2(writer.write(), qPrintable(writer.errorText()));
        compare(base + "_edited_attributes.xml", readFile(xml));

        // The same page into a file that does not exist yet.
        NxGT fresh = page;
        fresh.source.reset();
        for (NxGtRegion& region : fresh.regions)
            region.sourceWord = -1;
        typicalEdits(fresh);
        QByteArray bytes;
        NxGtWriter newWriter(fresh, folder.filePath("new_attributes.xml"));
        QVERIFY(newWriter.build(bytes));
        compare(base + "_new_attributes.xml", bytes);
    }

    // Exports of the program's own pages, as read and after edits.
    void exportsOfOwnPages_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("edited");
        for (const QString& base : ownSamples) {
            QTest::newRow(qPrintable(base)) << base << false;
            QTest::newRow(qPrintable(base + " edited")) << base << true;
        }
    }
    void exportsOfOwnPages()
    {
        QFETCH(QString, base);
        QFETCH(bool, edited);
        QTemporaryDir folder;
        NxGT page = readSample(base, folder.path());
        if (edited)
            typicalEdits(page);
        const QString suffix = edited ? "_edited" : "";
        for (const auto format : {NxExport::Format::Page2019, NxExport::Format::Alto44}) {
            QString error;
            const QByteArray bytes = NxExport::toBytes(page, format, QSize(), QString(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            compare(base + suffix + (format == NxExport::Format::Page2019 ? "_page.xml" : "_alto.xml"), bytes);
        }
    }

    // Texts of every kind an annotator may type, escaped as they always were.
    void exportedTexts()
    {
        NxGT page("texts-1.png");
        page.imageWidth = 400;
        page.imageHeight = 300;
        const char* const texts[] = {("Gr\xC3\xBC\xC3\x9F" "e \xE6\xBC\xA2\xE5\xAD\x97"), "tab\there", "quote\"s & <x>",
                                     "line\nbreak", "apos'", "cr\rhere", "]]>"};
        int k = 0;
        for (const char* text : texts) {
            page.regions.push_back(drawn(20 + 50 * (k % 6), 20 + 60 * (k / 6), k % 7, text));
            ++k;
        }
        for (const auto format : {NxExport::Format::Page2019, NxExport::Format::Alto44}) {
            QString error;
            const QByteArray bytes = NxExport::toBytes(page, format, QSize(), "sub dir/texts \xC3\xA9.png", &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            compare(format == NxExport::Format::Page2019 ? "texts_page.xml" : "texts_alto.xml", bytes);
        }
    }

    // Another tool's PAGE file with the edits saved into it.
    void patchedPageFiles_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("prefixed");
        QTest::addColumn<PageEdit>("edit");
        QTest::addColumn<QString>("name");
        const PageEdit retype = [](NxGT& page) { page.regions[0].text = "Howdy"; };
        const PageEdit all = [](NxGT& page) { typicalEdits(page); };
        for (const QString version : {"2010-03-19", "2019-07-15"}) {
            for (const bool prefixed : {false, true}) {
                const QString tag = version + (prefixed ? "-prefixed" : "");
                QTest::newRow(qPrintable(tag + " retype")) << version << prefixed << retype << tag + "_retype.xml";
                QTest::newRow(qPrintable(tag + " edits")) << version << prefixed << all << tag + "_edits.xml";
            }
        }
    }
    void patchedPageFiles()
    {
        QFETCH(QString, version);
        QFETCH(bool, prefixed);
        QFETCH(PageEdit, edit);
        QFETCH(QString, name);
        const QByteArray original = pagefixture::expand(pagefixture::otherToolPage, version, prefixed).toUtf8();
        mrk::NxPageImport read = NxPageXml::readBytes(original, "scan.xml");
        QVERIFY2(read.ok(), qPrintable(read.error));
        NxGT page = read.page;
        edit(page);
        QByteArray out;
        const mrk::NxPatchResult result = NxPagePatcher::patchBytes(original, "scan.xml", page, &read.sourceIds, &out);
        QVERIFY2(result.ok(), qPrintable(result.error));
        compare("page" + name, out);
    }
};

GLYPHMARK_TEST_MAIN(TestWrittenBytes)
#include "tst_writtenbytes.moc"
