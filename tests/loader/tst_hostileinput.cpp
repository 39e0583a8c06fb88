// Hostile and damaged files through the real loader and its thread: a
// ground-truth file that cannot be read is reported when the page opens,
// with the reason and what saving will do; coordinates that cannot be right
// are named with their region; an image whose header promises more pixels
// than the allocation limit allows is refused with its size; and after each
// of them the loader goes on to load the next page as usual.

#include "TestSupport.h"
#include "tst_nxloader_kit.h"

#include "gttool/NxReferenceTexts.h"
#include "loader/NxGtWriter.h"
#include "loader/NxImageRead.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <unistd.h>

using namespace loadertest;
using namespace mrk;

namespace {

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares width x height pixels, with hardly any data.
// colour: the PNG colour type (6 RGBA, 0 grey).
QByteArray pngHeader(quint32 width, quint32 height, char colour = 6)
{
    auto be = [](quint32 v) {
        QByteArray b(4, 0);
        for (int k = 0; k < 4; ++k)
            b[k] = char((v >> (24 - 8 * k)) & 0xff);
        return b;
    };
    auto chunk = [&](const QByteArray& kind, const QByteArray& body) {
        const QByteArray typed = kind + body;
        return be(quint32(body.size())) + typed + be(crc32Of(typed));
    };
    QByteArray ihdr = be(width) + be(height);
    ihdr += QByteArray("\x08", 1) + QByteArray(1, colour) + QByteArray("\x00\x00\x00", 3);
    // The reader looks for the first data chunk before it tells the size.
    const QByteArray data = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", data) + chunk("IEND", QByteArray());
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }

    // Loads name and waits until this load (not an earlier one of the same
    // file) has reported: the title after a success, or the failure note.
    void loadAndWait(NxLoader& loader, Recorder& rec, const QString& name)
    {
        const int before = int(rec.events.size());
        loader.load(QFileInfo(at(name)), true);
        const QRegularExpression done("^(title " + QRegularExpression::escape(name)
                                      + "|info Sorry, I could not load: " + QRegularExpression::escape(name) + ")");
        QTRY_VERIFY(!rec.events.mid(before).filter(done).isEmpty());
    }

private slots:
    void init() { buildReferenceTexts(); }
    void cleanup() { QSettings().clear(); }

    // Each unreadable file: one box with the reason, what the page holds
    // and the backup saving will make; the image shows with an empty page.
    void unreadableGroundTruthReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray whole = pageXml("x.png", rootXml(wordXml("lost", 10, 20)));
        QTest::newRow("cut off") << whole.left(whole.size() / 2) << "it is not well-formed XML (";
        QTest::newRow("cut inside a character")
            << QByteArray("<PcGts><Page imageFilename=\"a file cut inside a name \xC3") << "cut off";
        QTest::newRow("not XML") << QByteArray("this is no XML") << "it holds no XML";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n") << "it holds a byte that is not UTF-8 text at line 1";
    }
    void unreadableGroundTruthReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(writeImage(at("damaged.png")));
        QVERIFY(writeBytes(at("damaged_attributes.xml"), bytes));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "damaged.png");
        QCOMPARE(rec.errors.size(), 1);
        const QString box = rec.errors.front();
        QVERIFY2(box.startsWith("Error: The ground truth file damaged_attributes.xml could not be read: "), qPrintable(box));
        QVERIFY2(box.contains(reason), qPrintable(box));
        QVERIFY2(box.endsWith("\nThe page opens without the regions of that file. When the page is saved, the file "
                              "is first kept as damaged_attributes.xml.bak."),
                 qPrintable(box));
        QVERIFY(rec.lastPage());
        QVERIFY(rec.lastPage()->regions.empty());
        QCOMPARE(rec.images.size(), 1);
        // The damaged bytes are still there.
        QCOMPARE(readBytes(at("damaged_attributes.xml")), bytes);
    }

    // The promise of the box holds: saving keeps the unreadable file as the
    // backup it names, and the page then reads back.
    void savingKeepsTheDamagedFileAsNamed()
    {
        QVERIFY(writeImage(at("kept.png")));
        const QByteArray damaged("<PcGts><Page imageFilename=\"kept.png\"><AttrRegion attrType=\"4\"");
        QVERIFY(writeBytes(at("kept_attributes.xml"), damaged));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "kept.png");
        QCOMPARE(rec.errors.size(), 1);
        NxGT* page = rec.lastPage();
        QVERIFY(page);
        page->regions.emplace_back(std::vector<NxVector>{NxVector(1, 1), NxVector(9, 1), NxVector(5, 7)}, 0);
        loader.saveXml(page);
        QTRY_COMPARE(rec.savedOk.size(), 1);
        QVERIFY(rec.savedOk.front());
        QCOMPARE(readBytes(at("kept_attributes.xml.bak")), damaged);
        QVERIFY(rec.errors.back().contains("kept_attributes.xml.bak"));

        rec.errors.clear();
        loadAndWait(loader, rec, "kept.png");
        QVERIFY(rec.errors.isEmpty());
        QCOMPARE(int(rec.lastPage()->regions.size()), 1);
    }

    // Too large for the limits: refused before it is parsed, with the size
    // and the setting, and the next page loads as usual.
    void oversizedGroundTruthRefused()
    {
        QVERIFY(writeImage(at("huge.png")));
        {
            QFile file(at("huge_attributes.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(200LL * 1024 * 1024));
        }
        QVERIFY(writeImage(at("next.png")));
        QVERIFY(writeBytes(at("next_attributes.xml"), pageXml("next.png", rootXml(wordXml("fine", 1, 1)))));

        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "huge.png");
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.front().contains("could not be read: it is 200 MB, more than the 20 MB that the setting "
                                             "\"NxLoader/maxGtFileMB\" allows."),
                 qPrintable(rec.errors.front()));
        QVERIFY(rec.lastPage());

        loadAndWait(loader, rec, "next.png");
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(int(rec.lastPage()->regions.size()), 1);
        QVERIFY(QFile::remove(at("huge_attributes.xml")));
    }

    void manyAttributesRefused()
    {
        QByteArray element = "<AttrRegion attrType=\"1\" fontType=\"1\"";
        for (int k = 0; k < 100000; ++k)
            element += " a" + QByteArray::number(k) + "=\"1\"";
        element += "/>\n";
        QVERIFY(writeImage(at("attrs.png")));
        QVERIFY(writeBytes(at("attrs_attributes.xml"), pageXml("attrs.png", rootXml(element))));
        QSettings().setValue("NxLoader/maxGtFileMB", 50);

        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "attrs.png");
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.front().contains("an element has 100002 attributes, more than the 1000 that the "
                                             "setting \"NxLoader/maxAttributes\" allows"),
                 qPrintable(rec.errors.front()));
    }

    // Regions with values no page has: named with their number, text and
    // value; kept on the page without those values; the save writes no
    // "nan" or "inf" of its own and the file reads back.
    void unusableCoordinatesNamedAndKeptOut()
    {
        auto word = [](const QByteArray& text, const QByteArray& x0) {
            return "<AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + text + "\"><minAreaRect><Point x=\"" + x0
                   + "\" y=\"1\"/><Point x=\"30\" y=\"1\"/><Point x=\"30\" y=\"9\"/><Point x=\"1\" y=\"9\"/>"
                     "</minAreaRect></AttrRegion>\n";
        };
        QVERIFY(writeImage(at("values.png")));
        QVERIFY(writeBytes(at("values_attributes.xml"),
                           pageXml("values.png", rootXml(word("fine", "1") + word("broken", "nan") + word("far", "1e30")
                                                         + word("away", "5000")))));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "values.png");
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(rec.errors.front(),
                 QString("Error: The ground truth file values_attributes.xml holds coordinates that cannot be right:\n"
                         "Region 2 (\"broken\"): x=\"nan\" is not a number: its rectangle is left out\n"
                         "Region 3 (\"far\"): x=\"1e30\" lies far outside any page: its rectangle is left out\n"
                         "Values that are not numbers or lie far outside any page are left out of the page."));
        // Numbers that only put a region well away from the image are kept and named in a note.
        QVERIFY(rec.infos.contains("Regions far outside the image (120 x 80): Region 4 (\"away\"): x=\"5000\""));
        NxGT* page = rec.lastPage();
        QVERIFY(page);
        QCOMPARE(int(page->regions.size()), 4);
        for (const NxGtRegion& region : page->regions)
            for (const NxVector& p : region.polygon)
                QVERIFY(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e7);

        // Opening and saving unchanged must not rewrite the file's regions.
        const QByteArray before = readBytes(at("values_attributes.xml"));
        page->regions[0].contentType = 3;
        loader.saveXml(page);
        QTRY_COMPARE(rec.savedOk.size(), 1);
        QVERIFY(rec.savedOk.front());
        QVERIFY(!QFileInfo::exists(at("values_attributes.xml.bak")));
        const QByteArray after = readBytes(at("values_attributes.xml")).toLower();
        QCOMPARE(after.count("\"nan\""), before.toLower().count("\"nan\""));
        QVERIFY(!after.contains("inf\""));

        rec.errors.clear();
        loadAndWait(loader, rec, "values.png");
        QCOMPARE(int(rec.lastPage()->regions.size()), 4);
        QCOMPARE(rec.lastPage()->regions[0].contentType, 3);
    }

    // A header that declares 100,000 x 100,000 pixels: refused by the
    // allocation limit with a note that gives the size, without taking the
    // memory, and the loader goes on.
    void imageBombRefusedWithItsSize()
    {
        QVERIFY(writeBytes(at("bomb.png"), pngHeader(100000, 100000)));
        QVERIFY(writeImage(at("after.png")));
        NxLoader loader;
        Recorder rec(&loader);
        loader.load(QFileInfo(at("bomb.png")), true);
        const QString note = "Sorry, I could not load: bomb.png: the image is 100000 x 100000 pixels, which would "
                             "take 110722 MB, more than the limit of "
                             + QString::number(QImageReader::allocationLimit()) + " MB for one image";
        QTRY_VERIFY2(rec.infos.contains(note), qPrintable(rec.infos.join('|')));
        QVERIFY(rec.images.isEmpty());

        loadAndWait(loader, rec, "after.png");
        QCOMPARE(rec.images.size(), 1);
    }

    // What a page of each decoded format takes at its peak on its way to the
    // screen, in bytes a pixel: its pixels, the copy Qt's smooth scaling
    // converts them to (none for the four formats it scales as they are,
    // 64 bits for 16-bit grey and unpremultiplied 16-bit colour), and the
    // scaled page, 0.9025 of that copy. Measured peaks (resident memory
    // while the page is scaled to 0.94) were within 3% of these.
    void peakBytesCountsWhatScalingMakes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("perPixel");
        QTest::newRow("mono") << int(QImage::Format_Mono) << 0.125 + 4 + 3.61;
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << 1 + 4 + 3.61;
        QTest::newRow("indexed") << int(QImage::Format_Indexed8) << 1 + 4 + 3.61;
        QTest::newRow("16-bit grey") << int(QImage::Format_Grayscale16) << 2 + 8 + 7.22;
        QTest::newRow("colour") << int(QImage::Format_RGB32) << 4 + 3.61;
        QTest::newRow("colour with alpha") << int(QImage::Format_ARGB32) << 4 + 4 + 3.61;
        QTest::newRow("premultiplied alpha") << int(QImage::Format_ARGB32_Premultiplied) << 4 + 3.61;
        QTest::newRow("16-bit colour") << int(QImage::Format_RGBX64) << 8 + 7.22;
        QTest::newRow("16-bit colour with alpha") << int(QImage::Format_RGBA64) << 8 + 8 + 7.22;
        QTest::newRow("not told") << int(QImage::Format_Invalid) << 4 + 3.61;
    }

    void peakBytesCountsWhatScalingMakes()
    {
        QFETCH(int, format);
        QFETCH(double, perPixel);
        // Whole 32-bit words a row, so that no format pads its rows.
        const QSize size(416, 400);
        const qint64 peak = mrk::NxImageRead::peakBytes(size, QImage::Format(format));
        QCOMPARE(peak, qint64(std::llround(perPixel * size.width() * size.height())));
    }

    // A grey page decodes to a byte a pixel, but is shown through a copy of
    // four bytes a pixel and a scaled page of up to 0.9 of that: the limit
    // counts all three, so a grey page of half the limit is refused before
    // any of it is decoded.
    void greyBombCountsItsConversion()
    {
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        QVERIFY(limit > 0);
        const auto side = quint32(std::sqrt(double(limit) / 2));
        QVERIFY(writeBytes(at("grey-bomb.png"), pngHeader(side, side, 0)));
        NxLoader loader;
        Recorder rec(&loader);
        loader.load(QFileInfo(at("grey-bomb.png")), true);
        const qint64 row = (qint64(side) + 3) / 4 * 4;
        const qint64 copy = qint64(side) * side * 4;
        const qint64 mb = (row * side + copy + copy * 361 / 400 + (1 << 20) - 1) >> 20;
        const QString note = QString("Sorry, I could not load: grey-bomb.png: the image is %1 x %1 pixels, which would "
                                     "take %2 MB, more than the limit of %3 MB for one image")
                                 .arg(side)
                                 .arg(mb)
                                 .arg(QImageReader::allocationLimit());
        QTRY_VERIFY2(rec.infos.contains(note), qPrintable(rec.infos.join('|')));
        QVERIFY(rec.images.isEmpty());
    }

    // Another tool's page with words whose coordinates are no numbers: the
    // user is told, as for a file of our own, and the other words open.
    void pageFileWithoutNumbersReported_data()
    {
        QTest::addColumn<QString>("points");
        QTest::newRow("nan") << "20,0 nan,0 29,9";
        QTest::newRow("inf") << "20,0 29,inf 29,9";
        QTest::newRow("far outside") << "20,0 1e12,0 29,9";
    }

    void pageFileWithoutNumbersReported()
    {
        QFETCH(QString, points);
        const QString name = QString("nonumber-%1").arg(QTest::currentDataTag()).replace(' ', '_');
        QVERIFY(writeImage(at(name + ".png")));
        // Plain strings: moc takes "//" in a raw string for a comment.
        const QByteArray page
            = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
                      "  <Metadata><Creator>x</Creator><Created>2019-01-01T00:00:00</Created>"
                      "<LastChange>2019-01-01T00:00:00</LastChange></Metadata>\n"
                      "  <Page imageFilename=\"%1.png\" imageWidth=\"100\" imageHeight=\"100\">\n"
                      "    <TextRegion id=\"r\"><Coords points=\"0,0 99,0 99,9 0,9\"/>\n"
                      "      <TextLine id=\"l\"><Coords points=\"0,0 99,0 99,9 0,9\"/>\n"
                      "        <Word id=\"good\"><Coords points=\"0,0 9,0 9,9 0,9\"/></Word>\n"
                      "        <Word id=\"bad\"><Coords points=\"%2\"/></Word>\n"
                      "      </TextLine>\n"
                      "    </TextRegion>\n"
                      "  </Page>\n"
                      "</PcGts>\n")
                  .arg(name, points)
                  .toUtf8();
        QVERIFY(writeBytes(at(name + ".xml"), page));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, name + ".png");
        QVERIFY(rec.lastPage());
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(rec.errors.front(), "Error: The PAGE file " + QFileInfo(at(name + ".xml")).absoluteFilePath()
                                         + " has 1 element(s) whose outline cannot be read: a coordinate is not a "
                                           "number or lies far outside any page.\nThe page opens without them.");
    }

    // A PAGE file is held to the size limit of the program's own files.
    void oversizedPageFileRefused()
    {
        QSettings().setValue("NxLoader/maxGtFileMB", 1);
        const auto reset = qScopeGuard([] { QSettings().remove("NxLoader/maxGtFileMB"); });
        QVERIFY(writeImage(at("bigpage.png")));
        QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">"
                          "<Page imageFilename=\"bigpage.png\" imageWidth=\"100\" imageHeight=\"100\">";
        page += "<!--" + QByteArray(3 * 1024 * 1024, 'x') + "-->";
        page += "</Page></PcGts>\n";
        QVERIFY(writeBytes(at("bigpage.xml"), page));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "bigpage.png");
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.front().contains("(it is 3 MB, more than the 1 MB that the setting \"NxLoader/maxGtFileMB\" "
                                             "allows)"),
                 qPrintable(rec.errors.front()));
    }

    // An empty file is replaced by the page without a backup.
    void emptyGroundTruthReported()
    {
        QVERIFY(writeImage(at("blank.png")));
        QVERIFY(writeBytes(at("blank_attributes.xml"), QByteArray()));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "blank.png");
        QCOMPARE(rec.errors, QStringList{"Error: The ground truth file blank_attributes.xml could not be read: it is "
                                         "empty.\nThe page opens without the regions of that file. When the page is "
                                         "saved, it takes the place of the empty file."});
    }

    // A file the user may not read is reported, not opened as if it had no
    // regions.
    void groundTruthNotPermittedReported()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(writeImage(at("locked.png")));
        QVERIFY(writeBytes(at("locked_attributes.xml"), pageXml("locked.png", rootXml(wordXml("mine", 1, 1)))));
        QVERIFY(QFile::setPermissions(at("locked_attributes.xml"), QFileDevice::WriteOwner));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "locked.png");
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.front().contains("could not be read: it cannot be opened for reading (Permission denied).\n"
                                             "The page opens without the regions of that file. The page cannot be "
                                             "saved over it while it cannot be read."),
                 qPrintable(rec.errors.front()));
        QFile::setPermissions(at("locked_attributes.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void notAFileReported()
    {
        QVERIFY(writeImage(at("folder.png")));
        QVERIFY(QDir(tmp.path()).mkdir("folder_attributes.xml"));
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "folder.png");
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(rec.errors.front(), QString("Error: The ground truth file folder_attributes.xml could not be read: it is "
                                             "not a regular file.\nThe page opens without the regions of that file. "
                                             "The page cannot be saved there while it is not a file."));
    }
};

GLYPHMARK_TEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
