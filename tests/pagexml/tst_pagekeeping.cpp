// Pages of other tools, shaped as Transkribus, OCR-D and kraken write them
// (line-level, region-level, glyph-level, with a reading order, with a
// graphic region, with a namespace prefix): every edit goes into the file and
// reads back, and exports keep what was read.

#include "TestSupport.h"
#include "PageFixtures.h"

#include "pagexml/NxExport.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxPageXml.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPolygonF>
#include <QTemporaryDir>

#include <functional>

using mrk::NxExport;
using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxPageImport;
using mrk::NxPagePatcher;
using mrk::NxPageXml;
using mrk::NxPatchResult;

namespace {

// Opens the document up to and including the start tag of a page of 1000 by 800, the size the
// export tests pass on as well. The text 2019-07-15 stands only in the namespace here and in none
// of the fixture bodies, so replacing that date turns a whole fixture into a file of another
// schema version.
const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
                     "    <Metadata>\n"
                     "        <Creator>fixture</Creator>\n"
                     "        <Created>2020-01-01T00:00:00</Created>\n"
                     "        <LastChange>2020-01-01T00:00:00</LastChange>\n"
                     "    </Metadata>\n"
                     "    <Page imageFilename=\"scan.png\" imageWidth=\"1000\" imageHeight=\"800\">\n";
// Closes what the head opened. A fixture is head, body and tail, so a body must hold only children
// of the page element, in the order the schema asks for.
const QString tail = "    </Page>\n</PcGts>\n";

// Transkribus: lines with their texts, no words.
const QString lineLevel = head + R"xml(        <ReadingOrder>
            <OrderedGroup id="ro1">
                <RegionRefIndexed index="0" regionRef="tr1"/>
            </OrderedGroup>
        </ReadingOrder>
        <TextRegion id="tr1" custom="readingOrder {index:0;}">
            <Coords points="100,100 900,100 900,300 100,300"/>
            <TextLine id="tl1">
                <Coords points="100,100 900,100 900,180 100,180"/>
                <Baseline points="100,170 900,170"/>
                <TextEquiv>
                    <Unicode>Hello world, first line</Unicode>
                </TextEquiv>
            </TextLine>
            <TextLine id="tl2">
                <Coords points="100,200 900,200 900,280 100,280"/>
                <Baseline points="100,270 900,270"/>
                <TextEquiv>
                    <Unicode>and the second one.</Unicode>
                </TextEquiv>
            </TextLine>
            <TextEquiv>
                <Unicode>Hello world, first line
and the second one.</Unicode>
            </TextEquiv>
        </TextRegion>
)xml" + tail;

// A heading with its text on the region only.
const QString regionLevel = head + R"xml(        <TextRegion id="h1" type="heading">
            <Coords points="100,50 900,50 900,90 100,90"/>
            <TextEquiv>
                <Unicode>Chapter One</Unicode>
            </TextEquiv>
        </TextRegion>
)xml" + tail;

// OCR-D: words with glyphs, punctuation as words of their own.
const QString glyphLevel = head + R"xml(        <TextRegion id="r1">
            <Coords points="100,100 900,100 900,200 100,200"/>
            <TextLine id="l1">
                <Coords points="100,100 600,100 600,160 100,160"/>
                <Baseline points="100,150 600,150"/>
                <Word id="w1">
                    <Coords points="100,100 200,100 200,160 100,160"/>
                    <Glyph id="g1">
                        <Coords points="100,100 150,100 150,160 100,160"/>
                        <TextEquiv><Unicode>H</Unicode></TextEquiv>
                    </Glyph>
                    <Glyph id="g2">
                        <Coords points="150,100 200,100 200,160 150,160"/>
                        <TextEquiv><Unicode>i</Unicode></TextEquiv>
                    </Glyph>
                    <TextEquiv><Unicode>Hi</Unicode></TextEquiv>
                </Word>
                <Word id="w2">
                    <Coords points="200,100 220,100 220,160 200,160"/>
                    <TextEquiv><Unicode>,</Unicode></TextEquiv>
                </Word>
                <Word id="w3">
                    <Coords points="300,100 400,100 400,160 300,160"/>
                    <TextEquiv><Unicode>there</Unicode></TextEquiv>
                </Word>
                <TextEquiv><Unicode>Hi, there</Unicode></TextEquiv>
            </TextLine>
            <TextLine id="l2">
                <Coords points="100,170 600,170 600,200 100,200"/>
                <Word id="w4">
                    <Coords points="100,170 200,170 200,200 100,200"/>
                    <TextEquiv><Unicode>odd</Unicode></TextEquiv>
                </Word>
                <TextEquiv><Unicode>not its words</Unicode></TextEquiv>
            </TextLine>
        </TextRegion>
)xml" + tail;

// A reading order that differs from the document's order, a graphic region
// and a drop capital.
const QString readingOrder = head + R"xml(        <ReadingOrder>
            <OrderedGroup id="ro1">
                <RegionRefIndexed index="0" regionRef="cap"/>
                <RegionRefIndexed index="1" regionRef="body"/>
                <RegionRefIndexed index="2" regionRef="note"/>
                <RegionRefIndexed index="3" regionRef="logo"/>
            </OrderedGroup>
        </ReadingOrder>
        <TextRegion id="note" type="marginalia">
            <Coords points="910,100 990,100 990,300 910,300"/>
            <TextEquiv><Unicode>a note</Unicode></TextEquiv>
        </TextRegion>
        <TextRegion id="cap" type="drop-capital">
            <Coords points="100,100 160,100 160,160 100,160"/>
            <TextEquiv><Unicode>O</Unicode></TextEquiv>
        </TextRegion>
        <TextRegion id="body" type="paragraph">
            <Coords points="170,100 900,100 900,300 170,300"/>
            <TextEquiv><Unicode>nce upon a time</Unicode></TextEquiv>
        </TextRegion>
        <GraphicRegion id="logo" type="logo">
            <Coords points="100,500 300,500 300,700 100,700"/>
        </GraphicRegion>
)xml" + tail;

// Rewrites a fixture so that its namespace is bound to the prefix pc instead of being the default
// one. This is plain text work, not XML work: it relies on the fixtures' element names starting
// with a capital letter and on no text content holding a "<" followed by a capital.
QString prefixed(const QString& text)
{
    QString out = text;
    out.replace("xmlns=", "xmlns:pc=");
    // The first group keeps the slash of an end tag, the second the first letter of the name:
    // "</Page>" becomes "</pc:Page>". The XML declaration starts with "<?" and does not match, and
    // attributes stay without a prefix, as PAGE wants them.
    out.replace(QRegularExpression("<(/?)([A-Z])"), "<\\1pc:\\2");
    return out;
}

// Finds a region by the id it had in the file. The pointer goes into page.regions, so it is
// invalid once that vector grows, shrinks or is assigned anew. An unknown id gives nullptr, and
// the tests dereference the result at once, so they must ask for ids their fixture has.
NxGtRegion* regionOf(NxGT& page, const std::string& id)
{
    for (NxGtRegion& region : page.regions) {
        if (region.sourceId == id)
            return &region;
    }
    return nullptr;
}

// Gives the ids in the order of the region list, which makes two pages comparable by order alone,
// without their texts and outlines.
std::vector<std::string> idsOf(const NxGT& page)
{
    std::vector<std::string> ids;
    for (const NxGtRegion& region : page.regions)
        ids.push_back(region.sourceId);
    return ids;
}

// Makes a rectangular region as if drawn by hand. Its sourceId is not set, so the patcher takes it
// for a new element instead of looking for one in the file.
NxGtRegion box(double x, double y, double w, double h, const std::string& text)
{
    // The corners run from the top left over the top right and around: box(240, 110, 40, 55) gives
    // 240,110 280,110 280,165 240,165.
    NxGtRegion region(QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}), 1);
    region.text = text;
    region.contentType = 1;
    return region;
}

} // namespace

// Qt Test calls the private slots as tests and runs a slot once for each row of the "_data" slot
// of the same name. The tests share only the temporary folder and the counter below, and each
// opened fixture gets a folder of its own, so no test depends on the files of another.
class TestPageKeeping : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Counts the fixtures opened so far. It numbers the folders, and exportsKeepWhatWasRead takes
    // its current value for a second folder, so it must only ever go up.
    int files = 0;

    // The fixture as a page file beside an image, read as the loader reads it.
    NxGT open(const QString& text, QString* path)
    {
        // The page and image names are the same for each fixture; the numbered folder (p1, p2 and
        // so on) keeps them apart.
        const QString folder = tmp.filePath(QString("p%1").arg(++files));
        QDir().mkpath(folder);
        *path = folder + "/scan.xml";
        pagefixture::writeAll(*path, text.toUtf8());
        // The image needs to exist but holds no picture: the page's size comes from its attributes
        // or is passed in by the test.
        pagefixture::writeAll(folder + "/scan.png", "not read");
        return reread(*path);
    }

    // Reads a page file and adds what the reader returns beside the page: the path and the list of
    // ids that were read. save() needs that list, so pages for saving have to come through here or
    // through open(). A read error is only printed, and the test goes on with whatever page came
    // back.
    static NxGT reread(const QString& path)
    {
        NxPageImport read = NxPageXml::read(path);
        if (!read.ok())
            qWarning("%s", qPrintable(read.error));
        NxGT page = read.page;
        page.filename = "scan.png";
        page.pageFile = read.path.toStdString();
        page.pageSourceIds = read.sourceIds;
        return page;
    }

    // Hands the patcher the page together with the ids it was read with; an id in that list
    // without a region in the page is a deletion. The page itself is const and does not learn the
    // ids of added regions, so a test that goes on editing after an addition rereads the file
    // first.
    static NxPatchResult save(const QString& path, const NxGT& page)
    {
        return NxPagePatcher::patch(path, page, page.pageSourceIds);
    }

    // Checks the bytes against the 2019 schema, so it fits only files of that version. Without the
    // schema at hand it returns silently. A failed QVERIFY2 leaves just this helper: the failure
    // is recorded, but the calling test runs on.
    static void checkValidPage(const QByteArray& bytes)
    {
        const QString xsd = pagefixture::pageSchema("2019-07-15");
        if (xsd.isEmpty())
            return;
        const QStringList faults = pagefixture::validator(xsd).validate(bytes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n") + "\n" + QString::fromUtf8(bytes)));
    }

private slots:
    void regionOrderIsSaved_data()
    {
        QTest::addColumn<bool>("prefix");
        QTest::newRow("plain") << false;
        QTest::newRow("prefixed") << true;
    }
    // Moves one region in the list and expects the new order in the file's reading order, both
    // with and without a namespace prefix. A second save without any edit must then write nothing.
    void regionOrderIsSaved()
    {
        QFETCH(bool, prefix);
        QString path;
        NxGT page = open(prefix ? prefixed(readingOrder) : readingOrder, &path);
        // In the document the regions stand as note, cap, body, logo. The list follows the reading
        // order instead, which is what makes this fixture fit to show that the two are kept apart.
        QCOMPARE(idsOf(page), (std::vector<std::string>{"cap", "body", "note", "logo"}));
        // The note moved to the front, as a drag in the region list does.
        std::rotate(page.regions.begin(), page.regions.begin() + 2, page.regions.begin() + 3);
        // The rotation covers the first three entries and starts at the third: cap, body, note
        // becomes note, cap, body. The logo lies outside the range and keeps its place.
        QCOMPARE(idsOf(page), (std::vector<std::string>{"note", "cap", "body", "logo"}));
        const NxPatchResult result = save(path, page);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.written);
        QCOMPARE(idsOf(reread(path)), idsOf(page));
        const QByteArray bytes = pagefixture::readAll(path);
        // The entries have to be renumbered too: the note had index 2 and must now have index 0.
        QVERIFY(bytes.indexOf("index=\"0\" regionRef=\"note\"") > 0);
        // The searched text does not match regionRef="cap", so the positions compared are those of
        // the region elements and not of their entries in the reading order.
        QVERIFY(bytes.indexOf("id=\"cap\"") < bytes.indexOf("id=\"body\""));
        if (!prefix)
            checkValidPage(bytes);

        // Unchanged order: the file's own document order stays.
        NxGT again = reread(path);
        QVERIFY(!save(path, again).written);
    }

    // The fixture has no ReadingOrder element and a single text region that ends at y 200. A word
    // added at y 600 lies far below it and is then moved to the front of the list, an order that
    // has to be written down in a reading order made for it.
    void readingOrderIsMadeWhenMissing()
    {
        QString path;
        NxGT page = open(glyphLevel, &path);
        page.regions.push_back(box(100, 600, 100, 40, "below"));
        QVERIFY(save(path, page).ok());
        // The region added above has an id only in the file. Reading the page again gives it that
        // id, so that the next save sees a moved region and not a further new one.
        page = reread(path);
        // The new region is last; now it goes first.
        std::rotate(page.regions.begin(), page.regions.end() - 1, page.regions.end());
        QVERIFY(save(path, page).ok());
        const QByteArray bytes = pagefixture::readAll(path);
        QVERIFY2(bytes.contains("<ReadingOrder>"), bytes.constData());
        QCOMPARE(idsOf(reread(path)), idsOf(page));
        checkValidPage(bytes);
    }

    // Both values must survive a save and a read, and clearing one must not touch the other: after
    // paperType goes back to -1, which stands for no value, formType still reads 4.
    void paperAndFormTypeAreSaved()
    {
        QString path;
        NxGT page = open(glyphLevel, &path);
        page.paperType = 1;
        page.formType = 4;
        QVERIFY(save(path, page).written);
        NxGT back = reread(path);
        QCOMPARE(back.paperType, 1);
        QCOMPARE(back.formType, 4);
        checkValidPage(pagefixture::readAll(path));
        back.paperType = -1;
        QVERIFY(save(path, back).written);
        QCOMPARE(reread(path).paperType, -1);
        QCOMPARE(reread(path).formType, 4);
    }

    // A value the file's version has no place for is no error: the save reports ok and names the
    // loss in a warning, so that the other edits of such a page can still be stored.
    void paperTypeRefusedWhereTheVersionHasNone()
    {
        QString path;
        QString old = glyphLevel;
        // Changes the date in the namespace, and with it the version the file claims to have. The
        // fixture's const text is copied first, as replace() works in place.
        old.replace("2019-07-15", "2010-03-19");
        NxGT page = open(old, &path);
        page.paperType = 2;
        const NxPatchResult result = save(path, page);
        QVERIFY(result.ok());
        QVERIFY2(result.warnings.join("\n").contains("cannot be stored in a PAGE 2010-03-19 file"),
                 qPrintable(result.warnings.join("\n")));
    }

    // A line's own text is rebuilt from its words only if it matched them before the edit. Line l1
    // did, when spaces are left aside, and becomes "Hi , here", its words joined by single spaces.
    // Line l2 says "not its words" above the single word "odd", so its text is kept although the
    // word changes to "even".
    void lineTextsStayInStep()
    {
        QString path;
        NxGT page = open(glyphLevel, &path);
        regionOf(page, "w3")->text = "here";
        regionOf(page, "w4")->text = "even";
        const NxPatchResult result = save(path, page);
        QVERIFY(result.ok());
        const QByteArray bytes = pagefixture::readAll(path);
        // "Hi, there" was its words "Hi" "," "there", spaced as readers write it.
        QVERIFY2(bytes.contains("<Unicode>Hi , here</Unicode>"), bytes.constData());
        // Not in step before: left, with a note.
        QVERIFY(bytes.contains("<Unicode>not its words</Unicode>"));
        // The warning starts with the line's id, so a user can find the text that no longer fits
        // its words.
        QVERIFY2(result.warnings.join("\n").contains("l2: its text was not its words' texts before"),
                 qPrintable(result.warnings.join("\n")));
    }

    // Glyphs g1 and g2 spell "Hi". With the text "Ho" they would contradict their word and have to
    // go; with "Hi" they still fit and stay.
    void glyphsFollowTheirWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("glyphsKept");
        QTest::newRow("respelled") << "Ho" << false;
        QTest::newRow("same letters") << "Hi" << true;
    }
    void glyphsFollowTheirWord()
    {
        QFETCH(QString, text);
        QFETCH(bool, glyphsKept);
        QString path;
        NxGT page = open(glyphLevel, &path);
        regionOf(page, "w1")->text = text.toStdString();
        // Changes the content type in both rows, so the word is edited even where its text stays
        // the same. Otherwise the second row would keep its glyphs merely because there was
        // nothing to save.
        regionOf(page, "w1")->contentType = 2;
        QVERIFY(save(path, page).ok());
        const QByteArray bytes = pagefixture::readAll(path);
        QCOMPARE(bytes.contains("<Glyph id=\"g1\">"), glyphsKept);
        checkValidPage(bytes);
    }

    // A region drawn inside an existing line joins that line as a word. The box spans x 240 to
    // 280, between w2, which ends at 220, and w3, which starts at 300. It spans y 110 to 165,
    // which is 5 below the line's lower edge at 160.
    void newWordGoesIntoItsLine()
    {
        QString path;
        NxGT page = open(glyphLevel, &path);
        // Between "," and "there", reaching a little below the line.
        page.regions.push_back(box(240, 110, 40, 55, "you"));
        const NxPatchResult result = save(path, page);
        QVERIFY(result.ok());
        const QByteArray bytes = pagefixture::readAll(path);
        // New text regions get ids starting with "gm_r", so their absence shows that the word went
        // into the line that was there.
        QVERIFY2(!bytes.contains("gm_r"), bytes.constData()); // no new region
        const int w2 = bytes.indexOf("id=\"w2\"");
        const int added = bytes.indexOf("id=\"gm_w1\"");
        const int w3 = bytes.indexOf("id=\"w3\"");
        // Byte positions stand for document order here. An id that is missing gives -1, so the
        // first comparison also fails when the word was not added under this id.
        QVERIFY2(w2 < added && added < w3, bytes.constData());
        // The line grew to hold it, and its text follows.
        QVERIFY(bytes.contains("<Coords points=\"100,100 600,100 600,165 100,165\"/>"));
        QVERIFY(bytes.contains("<Unicode>Hi , you there</Unicode>"));
        checkValidPage(bytes);
        const NxGT back = reread(path);
        QCOMPARE(back.regions.size(), page.regions.size());
    }

    // A moved word stays a child of its line, even where it leaves the line's outline; the outline
    // is widened instead. The text region reaches to x 900 and already holds the word's new place.
    void movedWordTakesItsLineAlong()
    {
        QString path;
        NxGT page = open(glyphLevel, &path);
        for (NxVector& p : regionOf(page, "w3")->polygon)
            p.x += 400; // 700 to 800: beyond the line's end at 600
        QVERIFY(save(path, page).ok());
        const QByteArray bytes = pagefixture::readAll(path);
        QVERIFY2(bytes.contains("<Coords points=\"100,100 800,100 800,160 100,160\"/>"), bytes.constData());
        checkValidPage(bytes);
    }

    // L: the region becomes a text line with a baseline in its text region;
    // nothing else goes.
    void regionBecomesTextLine()
    {
        QString path;
        NxGT page = open(regionLevel, &path);
        // The value 2 in attrType marks a region as a text line; it reads back as 2 below.
        page.regions[0].attrType = 2;
        const NxPatchResult result = save(path, page);
        QVERIFY2(result.ok() && result.written, qPrintable(result.error));
        const QByteArray bytes = pagefixture::readAll(path);
        // The file had no baseline for this text, so one is made from the lower edge of the
        // outline, at y 90 from x 100 to 900.
        QVERIFY2(bytes.contains("<Baseline points=\"100,90 900,90\"/>"), bytes.constData());
        QCOMPARE(bytes.count("<Unicode>Chapter One</Unicode>"), 2); // the line's and, still, the region's
        checkValidPage(bytes);
        const NxGT back = reread(path);
        QCOMPARE(int(back.regions.size()), 1);
        QCOMPARE(back.regions[0].attrType, 2);
        QCOMPARE(back.regions[0].text, std::string("Chapter One"));
        QCOMPARE(int(back.textLines.size()), 1);

        // The same change on a word inside a line: w3 leaves l1 and becomes a line of its own,
        // placed directly after l1 and before l2, so the reading sequence of the words stays as it
        // was.
        NxGT words = open(glyphLevel, &path);
        regionOf(words, "w3")->attrType = 2;
        QVERIFY(save(path, words).written);
        const QByteArray wordBytes = pagefixture::readAll(path);
        QVERIFY(!wordBytes.contains("id=\"w3\""));
        QVERIFY2(wordBytes.contains("<Unicode>Hi ,</Unicode>"), wordBytes.constData()); // its old line's text follows
        QVERIFY(wordBytes.indexOf("id=\"l1\"") < wordBytes.indexOf("id=\"gm_l1\""));
        QVERIFY(wordBytes.indexOf("id=\"gm_l1\"") < wordBytes.indexOf("id=\"l2\""));
        checkValidPage(wordBytes);
        const NxGT wordBack = reread(path);
        QCOMPARE(wordBack.regions.size(), words.regions.size());
        // The former word is still third in the list: w1, w2, the new line, w4.
        QCOMPARE(wordBack.regions[2].text, std::string("there"));
        QCOMPARE(wordBack.regions[2].attrType, 2);
    }

    // A deleted baseline leaves its line; the others stay.
    void deletedBaselineIsSaved()
    {
        QString path;
        NxGT page = open(lineLevel, &path);
        QCOMPARE(int(page.textLines.size()), 2);
        // Only the baseline is dropped from the page; the region of line tl1 stays in the list.
        // The save must therefore remove the Baseline element and leave its TextLine, so two
        // regions remain at the end.
        page.textLines.erase(page.textLines.begin());
        QVERIFY(save(path, page).written);
        const QByteArray bytes = pagefixture::readAll(path);
        QVERIFY(!bytes.contains("100,170 900,170"));
        QVERIFY(bytes.contains("<Baseline points=\"100,270 900,270\"/>"));
        QCOMPARE(int(reread(path).textLines.size()), 1);
        QCOMPARE(int(reread(path).regions.size()), 2);
    }

    // Exports keep regions, types, lines, baselines, reading order and
    // texts; read back and exported again they give the same file.
    void exportsKeepWhatWasRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("line-level") << lineLevel;
        QTest::newRow("region-level") << regionLevel;
        QTest::newRow("glyph-level") << glyphLevel;
        QTest::newRow("reading order and graphic region") << readingOrder;
        QTest::newRow("prefixed") << prefixed(readingOrder);
        QString old = lineLevel;
        // replace() changes the local copy and returns it, so the row gets the text with the older
        // namespace.
        QTest::newRow("2013 version") << old.replace("2019-07-15", "2013-07-15");
    }
    void exportsKeepWhatWasRead()
    {
        QFETCH(QString, text);
        QString path;
        const NxGT page = open(text, &path);
        const QFileInfo image(QFileInfo(path).absolutePath() + "/scan.png");
        // The export lies one folder below the image. Its reference to the image therefore has to
        // differ from the one in the file that was read.
        const QString out = QFileInfo(path).absolutePath() + "/page-2019/scan.xml";
        QDir().mkpath(QFileInfo(out).absolutePath());
        // write() returns the error text, so an empty string means success.
        QCOMPARE(NxExport::write(page, NxExport::Format::Page2019, QSize(1000, 800), NxExport::imageReference(image, out), out),
                 QString());
        const QByteArray first = pagefixture::readAll(out);
        // The same document, but for the image's name (and an older version's namespace).
        QString expected = text;
        // For rows other than the 2013 one the second replacement finds nothing. That row shows
        // that an older page is exported under the 2019 namespace with its content unchanged.
        expected.replace("imageFilename=\"scan.png\"", "imageFilename=\"../scan.png\"").replace("2013-07-15", "2019-07-15");
        QCOMPARE(QString::fromUtf8(pagefixture::canonical(first)), QString::fromUtf8(pagefixture::canonical(expected.toUtf8())));
        if (!text.contains("pc:"))
            checkValidPage(first);

        // Read back from the export and exported again: the same bytes.
        const QString imported = tmp.filePath(QString("imported%1").arg(files));
        // The folders mirror the first round: image and page together, the export one level below.
        // Both exports thus name the image as "../scan.png", without which they could not be equal
        // byte for byte.
        QDir().mkpath(imported + "/page-2019");
        pagefixture::writeAll(imported + "/scan.xml", first);
        pagefixture::writeAll(imported + "/scan.png", "not read");
        const NxGT again = reread(imported + "/scan.xml");
        const QString second = imported + "/page-2019/scan.xml";
        QCOMPARE(NxExport::write(again, NxExport::Format::Page2019, QSize(1000, 800),
                                 NxExport::imageReference(QFileInfo(imported + "/scan.png"), second), second),
                 QString());
        // Bytes are compared here, not canonical forms, so the exporter must not write anything
        // that differs from run to run, such as the time of the export.
        QCOMPARE(pagefixture::readAll(second), first);

        // The image name resolves against the exported file.
        NxPageImport exported = NxPageXml::read(out);
        QVERIFY(exported.ok());
        QVERIFY(first.contains("imageFilename=\"../scan.png\""));
        // canonicalFilePath() is empty for a file that does not exist. The image file written by
        // open() is what gives this comparison a real path on both sides.
        QCOMPARE(QFileInfo(QFileInfo(out).absoluteDir(), "../scan.png").canonicalFilePath(), image.canonicalFilePath());
    }

    void altoExportKeepsTheStructure()
    {
        QString path;
        NxGT page = open(readingOrder, &path);
        const QString out = QFileInfo(path).absolutePath() + "/alto/scan.xml";
        QString error;
        const QByteArray bytes = NxExport::toBytes(page, NxExport::Format::Alto44, QSize(1000, 800), "../scan.png", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString xsd = pagefixture::altoSchema();
        if (!xsd.isEmpty()) {
            const QStringList faults = pagefixture::validator(xsd).validate(bytes);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n") + "\n" + QString::fromUtf8(bytes)));
        }
        // In reading order, the drop capital first, the graphic as such.
        const int cap = bytes.indexOf("<TextBlock ID=\"cap\"");
        const int body = bytes.indexOf("<TextBlock ID=\"body\"");
        const int note = bytes.indexOf("<TextBlock ID=\"note\"");
        const int logo = bytes.indexOf("<GraphicalElement ID=\"logo\"");
        // Reading order, not document order, decides: the note comes first in the page file but
        // third here. The check on cap also catches a missing first block, for which indexOf()
        // gives -1.
        QVERIFY2(cap > 0 && cap < body && body < note && note < logo, bytes.constData());
        QVERIFY(bytes.contains("<fileName>../scan.png</fileName>"));
        // The region has only a text, "nce upon a time", so its words are made by splitting that
        // text at the spaces.
        QVERIFY(bytes.contains("CONTENT=\"nce\""));

        // Line-level: lines with their baselines, words from their texts.
        NxGT lines = open(lineLevel, &path);
        const QByteArray alto = NxExport::toBytes(lines, NxExport::Format::Alto44, QSize(1000, 800), "scan.png", &error);
        // ALTO gives sizes where PAGE gives corner points, and both end pixels count: x 100 to 900
        // is a width of 801, y 100 to 180 a height of 81.
        QVERIFY(alto.contains("<TextLine ID=\"tl1\" HPOS=\"100\" VPOS=\"100\" WIDTH=\"801\" HEIGHT=\"81\" BASELINE=\"100,170 900,170\">"));
        QVERIFY(alto.contains("CONTENT=\"world,\""));
        QCOMPARE(alto.count("<TextLine "), 2);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included in that same
// file, after the class, or the test does not link.
GLYPHMARK_TEST_MAIN(TestPageKeeping)
#include "tst_pagekeeping.moc"
