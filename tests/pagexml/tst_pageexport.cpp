/*
 * Exports pages to PAGE 2019 and ALTO 4.4, reads the bytes back and checks that the same words
 * come out. Pages are either built by hand from the small helpers or read from the annotated
 * samples. Both the page and what was read back are turned into sorted SeenWord lists, so the
 * comparison does not depend on the order in which an export writes its regions. PAGE bytes go
 * through the program's own importer, ALTO bytes through a small reader kept here. Further tests
 * cover refused exports and the grouping of words into lines and blocks.
 */
#include "TestSupport.h"
#include "PageFixtures.h"

#include "gttool/NxContentType.h"
#include "pagexml/NxExport.h"
#include "pagexml/NxPageLayout.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageXml.h"

#include <QImageReader>
#include <QObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>

using mrk::NxExport;
using mrk::NxContentType;
using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxPageLayout;

// Lets the enum travel through QTest::addColumn and QFETCH, which store their values as QVariant.
// It has to stand at global scope, before the first use as a column type.
Q_DECLARE_METATYPE(NxExport::Format)

namespace {

// A word as another reader sees it: text, content type name and outline.
struct SeenWord {
    QString text;
    // -1 stands for no content type, in both readers as in the regions themselves.
    int contentType;
    std::vector<QPoint> outline;

    // Orders by text, then type, then the points one by one, x before y. The outline has to take
    // part: two words with equal text and type would otherwise sort in no fixed order, and the
    // pairwise comparison could match the wrong ones. QPoint has no less-than of its own, hence
    // the lambda.
    bool operator<(const SeenWord& other) const
    {
        return std::tie(text, contentType) < std::tie(other.text, other.contentType)
               || (std::tie(text, contentType) == std::tie(other.text, other.contentType)
                   && std::lexicographical_compare(outline.begin(), outline.end(), other.outline.begin(),
                                                   other.outline.end(), [](QPoint a, QPoint b) {
                                                       return std::make_pair(a.x(), a.y()) < std::make_pair(b.x(), b.y());
                                                   }));
    }
    bool operator==(const SeenWord& other) const
    {
        return text == other.text && contentType == other.contentType && outline == other.outline;
    }
};

// The content type an ALTO tag's label names; -1 for none.
int typeOfLabel(const QString& label)
{
    // A linear search by name. A label that is not in the table ends in -1, just like a word
    // without a tag.
    for (const NxContentType& type : NxContentType::table()) {
        if (label == QLatin1String(type.name))
            return type.value;
    }
    return -1;
}

std::vector<QPoint> parsePoints(const QString& text)
{
    // Takes "20,20 60,20" to (20,20) and (60,20). A missing or unreadable number becomes 0, so "5"
    // gives (5,0) and shows up as a differing outline, not as a crash.
    std::vector<QPoint> points;
    for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(',');
        points.emplace_back(xy.value(0).toInt(), xy.value(1).toInt());
    }
    return points;
}

// What the page should show after an export: every region with its clipped
// whole-pixel outline.
std::vector<SeenWord> expectedWords(const NxGT& page, QSize size)
{
    std::vector<SeenWord> words;
    for (const NxGtRegion& region : page.regions) {
        // The expected outline comes from NxPageLayout::integerOutline itself. The comparison
        // therefore shows that an export agrees with that function, not that its rounding or
        // clipping is right.
        std::vector<QPoint> outline = NxPageLayout::integerOutline(region.polygon, size);
        // An outline clipped down to a single point is expected twice in the export.
        if (outline.size() == 1)
            outline.push_back(outline.front());
        words.push_back({QString::fromStdString(region.text), region.contentType, outline});
    }
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<SeenWord> pageWords(const NxGT& page)
{
    std::vector<SeenWord> words;
    for (const NxGtRegion& region : page.regions) {
        // The importer holds coordinates as floats. An export writes whole pixels, so the cast to
        // int loses nothing here; a fractional coordinate would be cut towards zero.
        std::vector<QPoint> outline;
        for (const NxVector& v : region.polygon)
            outline.emplace_back(int(v.x), int(v.y));
        words.push_back({QString::fromStdString(region.text), region.contentType, outline});
    }
    std::sort(words.begin(), words.end());
    return words;
}

// Just enough of an ALTO reader to see the words again.
std::vector<SeenWord> altoWords(const QByteArray& bytes, QStringList* pageTags = nullptr)
{
    // Label by tag ID, filled while reading. A String can only find its label if the tags come
    // earlier in the file, as they do in ALTO.
    std::map<QString, QString> tags;
    std::vector<SeenWord> words;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // readNextStartElement also returns false at an end tag. Going on instead of stopping
        // climbs back out of the element, so the loop meets start tags at every depth. Malformed
        // XML sets an error, which makes atEnd true and ends the loop with the words seen so far.
        if (!xml.readNextStartElement())
            continue;
        const auto attrs = xml.attributes();
        if (xml.name() == QLatin1String("OtherTag")) {
            tags[attrs.value("ID").toString()] = attrs.value("LABEL").toString();
            // Tags of other types describe the page, not a word. They are collected as
            // "TYPE=LABEL" in the order of the file.
            if (pageTags && attrs.value("TYPE") != QLatin1String("contentType"))
                *pageTags << attrs.value("TYPE").toString() + "=" + attrs.value("LABEL").toString();
        } else if (xml.name() == QLatin1String("String")) {
            // TAGREFS is looked up as a whole, so it must hold exactly one ID. A missing attribute
            // or unknown ID gives an empty label.
            const QString tag = tags[attrs.value("TAGREFS").toString()];
            words.push_back({attrs.value("CONTENT").toString(), typeOfLabel(tag), {}});
        } else if (xml.name() == QLatin1String("Polygon") && !words.empty()) {
            // A Polygon counts as the outline of the String read last; one that comes before the
            // first String is ignored.
            words.back().outline = parsePoints(attrs.value("POINTS").toString());
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<NxVector> outline(std::initializer_list<std::pair<float, float>> points)
{
    std::vector<NxVector> result;
    for (const auto& p : points)
        result.emplace_back(p.first, p.second);
    return result;
}

NxGtRegion word(const QString& text, float x, float y, float w = 40, float h = 20, int type = 1)
{
    // Corners run from the top left to the right and round: word("c", 120, 12) spans (120,12),
    // (160,12), (160,32), (120,32).
    NxGtRegion region(outline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}), 1);
    region.text = text.toStdString();
    region.contentType = type;
    return region;
}

QStringList texts(const NxPageLayout::Line& line, const NxGT& page)
{
    QStringList result;
    // A layout word holds only an index into page.regions, so page must be the one the layout was
    // made from, with its regions unchanged.
    for (const NxPageLayout::Word& w : line.words)
        result << QString::fromStdString(page.regions[size_t(w.region)].text);
    return result;
}

} // namespace

// Test class whose private slots Qt Test calls in the order they are declared, initTestCase first.
// A slot with a matching _data function runs once for each of its rows.
class TestPageExport : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that write files and removed with the object. Tests use different names
    // in it, because refused() needs its target not to exist beforehand.
    QTemporaryDir dir;

    static QString schemaOf(NxExport::Format format)
    {
        return format == NxExport::Format::Alto44 ? pagefixture::altoSchema() : pagefixture::pageSchema("2019-07-15");
    }

    // The exported bytes are valid against the published schema and show the
    // page's regions, texts and content types again.
    static void checkExport(const NxGT& page, QSize size, NxExport::Format format, const QByteArray& bytes)
    {
        // A failing QVERIFY or QCOMPARE returns from this function only, so a plain call would let
        // the test run on. That is why callers wrap it in CHECKED. With no schema the validation
        // is left out, but the words are still compared.
        const QString xsd = schemaOf(format);
        if (!xsd.isEmpty()) {
            const QStringList faults = pagefixture::validator(xsd).validate(bytes);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        }
        std::vector<SeenWord> seen;
        if (format == NxExport::Format::Page2019) {
            const mrk::NxPageImport read = mrk::NxPageXml::readBytes(bytes, "export.xml");
            QVERIFY2(read.ok(), qPrintable(read.error));
            // Only PAGE has its page attributes compared here; for ALTO, roundTrip() looks at the
            // page tags.
            QCOMPARE(read.page.imageWidth, size.width());
            QCOMPARE(read.page.paperType, page.paperType);
            QCOMPARE(read.page.formType, page.formType);
            seen = pageWords(read.page);
        } else {
            seen = altoWords(bytes);
        }
        std::vector<SeenWord> wanted = expectedWords(page, size);
        // Neither format has a value for an undefined content type.
        for (SeenWord& w : wanted)
            w.contentType = format == NxExport::Format::Page2019 && w.contentType == 0 ? -1 : w.contentType;
        // Turning 0 into -1, done for PAGE only, can upset the order. Two words with the same text
        // and types -1 and 0 were sorted by type; now they tie and the outline decides, as it does
        // in the list read back.
        std::sort(wanted.begin(), wanted.end());
        // Must come before the loop: it returns on a mismatch, which keeps wanted[i] within range.
        QCOMPARE(seen.size(), wanted.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen[i].text, wanted[i].text);
            QCOMPARE(seen[i].contentType, wanted[i].contentType);
            QVERIFY2(seen[i].outline == wanted[i].outline, qPrintable(seen[i].text));
        }
    }

private slots:
    void initTestCase()
    {
        if (pagefixture::schemaFolder().isEmpty())
            qWarning("the published schemas are not beside the repository (../shared/xsd): validity is not checked");
    }

    void samples_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<NxExport::Format>("format");
        // Three images times two formats, each its own row, so a failure names both.
        for (const char* image : {"page-1.png", "page-3.png", "page-6.png"}) {
            QTest::newRow(qPrintable(QString(image) + " PAGE")) << image << NxExport::Format::Page2019;
            QTest::newRow(qPrintable(QString(image) + " ALTO")) << image << NxExport::Format::Alto44;
        }
    }

    // The annotated sample pages export valid PAGE 2019 and ALTO 4.4 files
    // that show every word again.
    void samples()
    {
        QFETCH(QString, image);
        QFETCH(NxExport::Format, format);
        if (schemaOf(format).isEmpty())
            QSKIP("the published schemas are not beside the repository (../shared/xsd)");
        const QFileInfo file(QStringLiteral(GLYPHMARK_SAMPLES_DIR) + "/" + image);
        NxGT page;
        mrk::NxPageSource::Origin origin;
        QString error;
        // For page-1.png this is page-1_attributes.xml in the same folder.
        const QFileInfo own(file.absoluteDir(), file.baseName() + "_attributes.xml");
        QVERIFY2(mrk::NxPageSource::read(file, own, &page, &origin, &error), qPrintable(error));
        QCOMPARE(origin, mrk::NxPageSource::Origin::OwnFile);
        // Keeps the comparison from passing on a page with little or nothing in it.
        QVERIFY(page.regions.size() > 20);
        QVERIFY(!page.textLines.empty());

        // The size comes from the image file, since outlines are clipped to it.
        const QSize size = QImageReader(file.absoluteFilePath()).size();
        const QByteArray bytes = NxExport::toBytes(page, format, size, file.fileName(), &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        CHECKED(checkExport(page, size, format, bytes));
    }

    void roundTrip_data()
    {
        QTest::addColumn<NxExport::Format>("format");
        QTest::newRow("PAGE") << NxExport::Format::Page2019;
        QTest::newRow("ALTO") << NxExport::Format::Alto44;
    }

    // Every content type, polygons and turned rectangles, texts with spaces,
    // markup and other scripts, outlines beyond the image, page attributes.
    void roundTrip()
    {
        QFETCH(NxExport::Format, format);
        NxGT page("scan 1.png");
        page.paperType = 2;
        page.formType = 7;
        // Seven words in a row, 50 pixels apart: type 0 starts at x 20, type 6 at x 320.
        for (int type = 0; type <= 6; ++type)
            page.regions.push_back(word(QString("type%1").arg(type), 20 + 50 * type, 20, 40, 20, type));
        page.regions.push_back(word("two words", 20, 60, 100, 20, -1));
        page.regions.push_back(word("<&\"'>", 130, 60, 40, 20, 2));
        page.regions.push_back(word(QString::fromUtf8("Grüße 漢字"), 180, 60, 40, 20, 2));
        page.regions.push_back(word("", 230, 60));
        NxGtRegion polygon(outline({{300.4f, 60}, {340, 62.6f}, {345, 80}, {310, 85}, {295, 70}}), 0);
        polygon.text = "poly";
        page.regions.push_back(polygon);
        NxGtRegion turned(outline({{20, 120}, {60, 110}, {65, 130}, {25, 140}}), 1);
        turned.text = "turned";
        page.regions.push_back(turned);
        // Reaches from (370,180) to (430,220), past the right and bottom edges of the 400 by 200
        // image.
        page.regions.push_back(word("beyond", 370, 180, 60, 40));
        NxGtRegion nothing(std::vector<NxVector>(), 0);
        nothing.text = "no outline";
        // The region without points must still be exported, because the number of words is
        // compared.
        page.regions.push_back(nothing);
        page.textLines.emplace_back(10, 38, 390, 38);

        const QSize size(400, 200);
        QString error;
        const QByteArray bytes = NxExport::toBytes(page, format, size, "scan 1.png", &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        CHECKED(checkExport(page, size, format, bytes));
        if (format == NxExport::Format::Alto44) {
            QStringList pageTags;
            altoWords(bytes, &pageTags);
            QCOMPARE(pageTags, QStringList({"paperType=checked", "formType=7"}));
        }

        // The file is replaced as a whole.
        const QString path = dir.filePath("round.xml");
        QVERIFY(pagefixture::writeAll(path, "old"));
        // An empty string means success. The equal length below shows that nothing of "old" is
        // left over; the contents are not compared again.
        QCOMPARE(NxExport::write(page, format, size, "scan 1.png", path), QString());
        QCOMPARE(pagefixture::readAll(path).size(), bytes.size());
    }

    // The schema check itself tells a broken export from a good one.
    void schemaCheckFindsFaults()
    {
        if (pagefixture::schemaFolder().isEmpty())
            QSKIP("the published schemas are not beside the repository (../shared/xsd)");
        NxGT page("a.png");
        page.regions.push_back(word("a", 1, 1, 5, 5));
        QString error;
        QByteArray pageXml = NxExport::toBytes(page, NxExport::Format::Page2019, QSize(10, 10), "", &error);
        QByteArray alto = NxExport::toBytes(page, NxExport::Format::Alto44, QSize(10, 10), "", &error);
        // Checked first because replace does nothing when the text is not found. The export would
        // then stay valid, and the test would fail without showing why.
        QVERIFY(pageXml.contains("<Word id=\"r1_l1_w1\""));
        pageXml.replace("<Word id=\"r1_l1_w1\"", "<Word");
        QVERIFY(!pagefixture::validator(schemaOf(NxExport::Format::Page2019)).validate(pageXml).isEmpty());
        QVERIFY(alto.contains("<MeasurementUnit>pixel"));
        alto.replace("<MeasurementUnit>pixel", "<MeasurementUnit>furlong");
        QVERIFY(!pagefixture::validator(schemaOf(NxExport::Format::Alto44)).validate(alto).isEmpty());
    }

    // A page without regions is a valid file too.
    void emptyPage()
    {
        for (const NxExport::Format format : {NxExport::Format::Page2019, NxExport::Format::Alto44}) {
            const NxGT page("empty.png");
            QString error;
            const QByteArray bytes = NxExport::toBytes(page, format, QSize(10, 10), "", &error);
            QVERIFY2(!bytes.isEmpty(), qPrintable(error));
            QVERIFY(bytes.contains("empty.png"));
            CHECKED(checkExport(page, QSize(10, 10), format, bytes));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // XML 1.0 has no way to write U+0002, not even as a character reference.
        QTest::newRow("control character") << "a\x02" << QSize(10, 10) << "out.xml" << "cannot carry";
        QTest::newRow("unknown size") << "a" << QSize() << "out.xml" << "size";
        QTest::newRow("missing folder") << "a" << QSize(10, 10) << "no/such/folder/out.xml" << "";
    }

    // What cannot be exported leaves no file behind.
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(QString, target);
        QFETCH(QString, message);
        NxGT page("a.png");
        page.regions.push_back(word(text, 1, 1, 5, 5));
        const QString path = dir.filePath(target);
        // Both formats aim at the same path, so a file left by either one fails the test.
        for (const NxExport::Format format : {NxExport::Format::Page2019, NxExport::Format::Alto44}) {
            const QString error = NxExport::write(page, format, size, "a.png", path);
            QVERIFY(!error.isEmpty());
            QVERIFY2(error.contains(message), qPrintable(error));
            QVERIFY(!QFile::exists(path));
        }
    }

    void layout_data()
    {
        QTest::addColumn<bool>("textLines");
        QTest::addColumn<QStringList>("lines");  // words of each line, "|" between blocks
        QTest::newRow("by the page's text lines") << true << QStringList{"a b c", "d e", "|", "f g"};
        QTest::newRow("by geometry") << false << QStringList{"a b c", "d e", "|", "f g"};
    }

    // Words join the text line that runs through them, or the line they
    // overlap; a wide gap starts another line, a column another block.
    void layout()
    {
        QFETCH(bool, textLines);
        QFETCH(QStringList, lines);
        // The regions are added out of reading order, c before a, so the expected "a b c" shows
        // that the layout sorts them. Neighbours are 10 pixels apart, while c ends at x 160 and f
        // starts at 500.
        NxGT page("a.png");
        // Two lines in a column, a third line far to the right at the height of the first.
        page.regions.push_back(word("c", 120, 12));
        page.regions.push_back(word("a", 20, 10));
        page.regions.push_back(word("d", 20, 40));
        page.regions.push_back(word("b", 70, 8));
        page.regions.push_back(word("e", 70, 41));
        page.regions.push_back(word("f", 500, 10));
        page.regions.push_back(word("g", 550, 10));
        if (textLines) {
            // Each line runs at or near the lower edge of its words: a, b and c end at y 30, 28
            // and 32, and the line lies at y 30.
            page.textLines.emplace_back(15, 30, 170, 30);
            page.textLines.emplace_back(15, 60, 120, 62);
            page.textLines.emplace_back(495, 30, 600, 30);
        }
        const std::vector<NxPageLayout::Block> blocks = NxPageLayout::layout(page, QSize(700, 200));
        QStringList seen;
        for (const NxPageLayout::Block& block : blocks) {
            if (!seen.isEmpty())
                seen << "|";
            for (const NxPageLayout::Line& line : block.lines) {
                seen << texts(line, page).join(' ');
                // A baseline has exactly two points, the left one first.
                QCOMPARE(line.baseline.size(), size_t(2));
                QVERIFY(line.baseline[0].x() <= line.baseline[1].x());
            }
        }
        QCOMPARE(seen, lines);
        // The baseline ends at the right edge of e, x 110, not at the end of the text line, x 120.
        // Its height follows the slope from (15,60) to (120,62): 60 + 2 * 95 / 105 is about 61.8,
        // rounded to 62.
        if (textLines)
            QCOMPARE(blocks[0].lines[1].baseline[1], QPoint(110, 62));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
GLYPHMARK_TEST_MAIN(TestPageExport)
#include "tst_pageexport.moc"
