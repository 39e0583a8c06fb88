/*
 * Reads PAGE XML files through NxPageXml::read and compares the imported regions with what the
 * markup says; a last test checks which XML file pageFileOf picks for an image. The reading tests
 * build their XML in memory, store it in a temporary folder and read it back from disk, except
 * where a file has to be absent. They look at the error state first and only then at the regions,
 * because the later checks index into the region list. Slots ending in _data fill a table whose
 * column names and types must match the QFETCH calls of the slot they belong to.
 */
#include "TestSupport.h"
#include "PageFixtures.h"

#include "pagexml/NxPageXml.h"

#include <QObject>
#include <QTemporaryDir>

using mrk::NxGtRegion;
using mrk::NxPageImport;
using mrk::NxPageXml;

namespace {

// Region texts are UTF-8 in a std::string. As a QString they print readably when QCOMPARE reports
// a mismatch.
QString regionText(const NxGtRegion& region)
{
    return QString::fromStdString(region.text);
}

// A minimal 2019 page around the given Page content. (No "//" in raw
// strings: moc takes it for a comment.)
QByteArray page2019(const QString& content)
{
    // The page is 100 by 100 pixels, so the outlines passed in content stay between 0 and 99. The
    // content ends up as direct children of Page.
    QString text = R"(<?xml version="1.0" encoding="UTF-8"?>
<PcGts xmlns="{NS}">
  <Metadata><Creator>x</Creator><Created>2019-01-01T00:00:00</Created><LastChange>2019-01-01T00:00:00</LastChange></Metadata>
  <Page imageFilename="a.png" imageWidth="100" imageHeight="100">
)" + content + R"(
  </Page>
</PcGts>
)";
    // The namespace is filled in after content was inserted, so a {NS} inside content would be
    // replaced too.
    return text.replace("{NS}", pagefixture::namespaceOf("2019-07-15")).toUtf8();
}

} // namespace

class TestPageImport : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots and deleted with the test object. A file name that a test expects to be
    // absent, such as missing.xml, must not be written by another slot.
    QTemporaryDir dir;

    // Returns an empty path when writing fails. QVERIFY cannot be used here, since it leaves the
    // function with a plain return and this one has to return a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!pagefixture::writeAll(path, bytes))
            return QString();
        return path;
    }

private slots:
    void everyVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("prefixed");
        for (const QString& version : pagefixture::versions) {
            QTest::newRow(qPrintable(version)) << version << false;
            // The same page with a namespace prefix on its elements: the reader has to go by
            // namespace and local name, not by the tag as written.
            QTest::newRow(qPrintable(version + " pc:")) << version << true;
        }
    }

    // Words, a line without words and an image region of every version come
    // in with their outlines, texts and content types.
    void everyVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, prefixed);
        const QString path
            = write("every.xml", pagefixture::expand(pagefixture::otherToolPage, version, prefixed).toUtf8());
        const NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.version, version);
        QCOMPARE(read.namespaceUri, pagefixture::namespaceOf(version));
        QCOMPARE(read.path, QFileInfo(path).absoluteFilePath());
        QCOMPARE(read.skipped, 0);

        const mrk::NxGT& page = read.page;
        QCOMPARE(QString::fromStdString(page.filename), QString("scan.png"));
        QCOMPARE(page.imageWidth, 400);
        QCOMPARE(page.imageHeight, 300);
        // A line that has words is represented by its words. Line l2 has none and so becomes a
        // region itself, and r2 is the image region, which makes four.
        QCOMPARE(page.regions.size(), size_t(4));

        const std::vector<std::string> ids{"w1", "w2", "l2", "r2"};
        QCOMPARE(read.sourceIds, ids);
        for (size_t i = 0; i < ids.size(); ++i)
            QCOMPARE(page.regions[i].sourceId, ids[i]);

        QCOMPARE(regionText(page.regions[0]), QString("Hello"));
        // The file says W&amp;rld and then refers to an entity; both references must arrive
        // resolved. The next text comes from a CDATA section, whose line break and tab have to
        // survive.
        QCOMPARE(regionText(page.regions[1]), QString("W&rld Ada Lovelace"));
        QCOMPARE(regionText(page.regions[2]), QString("two words\n\tand a break"));
        QCOMPARE(regionText(page.regions[3]), QString());

        // A four-corner rectangle is a rotated rectangle, anything else a polygon.
        QCOMPARE(page.regions[0].kind, 1);
        QCOMPARE(page.regions[1].kind, 0);
        QCOMPARE(page.regions[2].kind, 1);
        // The outline of w2 is 70,12 120,10 125,40 72,38 66,25, so the fifth point is 66,25. A
        // point lost or reordered would show here.
        QCOMPARE(page.regions[1].polygon.size(), size_t(5));
        QCOMPARE(page.regions[1].polygon[4].x, 66.f);
        QCOMPARE(page.regions[1].polygon[4].y, 25.f);

        // Words and lines of this page carry no production attribute themselves; the printed type
        // 1 is inherited from an element around them. Old versions have no such attribute, which
        // leaves -1, no known type.
        const int printed = pagefixture::oldVersion(version) ? -1 : 1;
        QCOMPARE(page.regions[0].contentType, printed);
        QCOMPARE(page.regions[1].contentType, printed);
        QCOMPARE(page.regions[2].contentType, printed);
        // Type 4 follows from the element being an image region, not from an attribute, so it is
        // the same in old and new versions.
        QCOMPARE(page.regions[3].contentType, 4);

        // Old versions give no text line, later ones exactly one. The size has to be checked
        // before the first entry is used.
        QCOMPARE(page.textLines.size(), size_t(pagefixture::oldVersion(version) ? 0 : 1));
        if (!page.textLines.empty()) {
            QCOMPARE(page.textLines[0].getStart().x, 10.f);
            QCOMPARE(page.textLines[0].getEnd().x, 390.f);
            QCOMPARE(page.textLines[0].getEnd().y, 38.f);
        }
    }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("attributes");
        // These attributes go on the TextLine, those of the first column on the Word inside it.
        QTest::addColumn<QString>("lineAttributes");
        QTest::addColumn<int>("contentType");
        QTest::newRow("nothing") << "" << "" << -1;
        QTest::newRow("typewritten") << R"(production="typewritten")" << "" << 1;
        QTest::newRow("handwritten printscript") << R"(production="handwritten-printscript")" << "" << 2;
        // The word has no attribute of its own and takes the type of its line. The next row shows
        // that a value on the word wins over the line's: printed gives 1 although the line is
        // handwritten.
        QTest::newRow("line handwritten") << "" << R"(production="handwritten-cursive")" << 2;
        QTest::newRow("word overrides line") << R"(production="printed")" << R"(production="handwritten-cursive")" << 1;
        // The type is looked up in the structure group of the custom attribute, which may follow
        // other groups such as readingOrder.
        QTest::newRow("signature") << R"(custom="readingOrder {index:0;} structure {type:signature;}")" << "" << 3;
        QTest::newRow("signature beats production")
            << R"(production="printed" custom="structure {type:signature;}")" << "" << 3;
        // A production value without a matching type counts as none; it is not an error.
        QTest::newRow("production other") << R"(production="other")" << "" << -1;
    }

    void contentTypes()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, lineAttributes);
        QFETCH(int, contentType);
        // The two-argument arg() fills both places in one pass: %1 on the line gets
        // lineAttributes, %2 on the word gets attributes. The order is the reverse of the table's
        // columns.
        const QString path = write("types.xml", page2019(QString(R"(
    <TextRegion id="r"><Coords points="0,0 9,0 9,9 0,9"/>
      <TextLine id="l" %1><Coords points="0,0 9,0 9,9 0,9"/>
        <Word id="w" %2><Coords points="0,0 9,0 9,9 0,9"/></Word>
      </TextLine>
    </TextRegion>)")
                                                                 .arg(lineAttributes, attributes)));
        const NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.page.regions.size(), size_t(1));
        QCOMPARE(read.page.regions[0].contentType, contentType);
    }

    // The reading order decides the order of the regions; a text region
    // without lines is a region of its own; nested regions of a table are
    // table regions; graphic regions are images.
    void structure()
    {
        // The regions stand in the file as table, second, first. The indexes 2 and 5 have a gap on
        // purpose of the test: only their order counts, not their values.
        const QString path = write("structure.xml", page2019(R"(
    <ReadingOrder><OrderedGroup id="ro">
      <RegionRefIndexed index="2" regionRef="first"/>
      <RegionRefIndexed index="5" regionRef="second"/>
    </OrderedGroup></ReadingOrder>
    <TableRegion id="table"><Coords points="0,50 99,50 99,99 0,99"/>
      <TextRegion id="cell"><Coords points="0,50 40,50 40,70 0,70"/>
        <TextLine id="cellLine"><Coords points="0,50 40,50 40,70 0,70"/>
          <Word id="cellWord"><Coords points="0,50 40,50 40,70 0,70"/>
            <TextEquiv index="1"><Unicode>second choice</Unicode></TextEquiv>
            <TextEquiv index="0"><Unicode>chosen</Unicode></TextEquiv>
          </Word>
        </TextLine>
      </TextRegion>
    </TableRegion>
    <TextRegion id="second"><Coords points="0,20 50,20 50,40 0,40"/>
      <TextEquiv><Unicode>no lines</Unicode></TextEquiv>
    </TextRegion>
    <GraphicRegion id="first"><Coords points="60,0 90,0 75,20"/></GraphicRegion>
    <SeparatorRegion id="rule"><Coords points="0,45 99,45"/></SeparatorRegion>
)"));
        const NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        const std::vector<NxGtRegion>& regions = read.page.regions;
        // The table adds only the word in its cell, and the separator adds nothing. The two
        // regions named in the reading order come first, the unnamed cell word after them.
        QCOMPARE(regions.size(), size_t(3));
        QCOMPARE(regions[0].sourceId, std::string("first"));
        QCOMPARE(regions[0].contentType, 4);
        // The outline of this region is a triangle, so it is kept as a polygon.
        QCOMPARE(regions[0].kind, 0);
        QCOMPARE(regions[1].sourceId, std::string("second"));
        QCOMPARE(regionText(regions[1]), QString("no lines"));
        QCOMPARE(regions[2].sourceId, std::string("cellWord"));
        // Of several TextEquiv elements the one with the lowest index wins, here index 0, although
        // it comes second in the file.
        QCOMPARE(regionText(regions[2]), QString("chosen"));
        // 2 marks a region inside a table, -1 one outside.
        QCOMPARE(regions[2].tableFlag, 2);
        QCOMPARE(regions[1].tableFlag, -1);
    }

    // Elements without an id, or with an id an earlier element has, are known
    // by their position, so that saving finds them again.
    void missingAndRepeatedIds()
    {
        const QString path = write("ids.xml", page2019(R"(
    <TextRegion id="r"><Coords points="0,0 99,0 99,9 0,9"/>
      <TextLine id="l"><Coords points="0,0 99,0 99,9 0,9"/>
        <Word><Coords points="0,0 9,0 9,9 0,9"/></Word>
        <Word id="twice"><Coords points="10,0 19,0 19,9 10,9"/></Word>
        <Word id="twice"><Coords points="20,0 29,0 29,9 20,9"/></Word>
        <Word id="bad"><Coords points="20,0 nan,0 29,9"/></Word>
      </TextLine>
    </TextRegion>)"));
        const NxPageImport read = NxPageXml::read(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        // Positions count the words from zero. The first word has no id and becomes #0; the second
        // keeps its id; the third repeats that id and becomes #2.
        const std::vector<std::string> ids{"#0", "twice", "#2"};
        QCOMPARE(read.sourceIds, ids);
        // The word with nan in its points has no usable outline. It is left out and counted, and
        // the rest of the file is still read.
        QCOMPARE(read.skipped, 1);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Only a part of the error text, so that the parser's exact wording may differ.
        QTest::addColumn<QString>("message");
        QTest::newRow("not well-formed") << QByteArray("<PcGts><Page></PcGts>") << "line 1";
        QTest::newRow("other root") << QByteArray("<alto/>") << "not a PAGE file";
        QTest::newRow("other namespace") << QByteArray("<PcGts xmlns=\"urn:other\"><Page/></PcGts>")
                                         << "unknown namespace urn:other";
        // Renaming both tags keeps the XML well-formed, so the file fails for lacking a Page and
        // not for its syntax.
        QTest::newRow("no page") << page2019("").replace("<Page", "<Pages").replace("</Page>", "</Pages>")
                                 << "no Page element";
        QTest::newRow("undeclared prefix") << QByteArray("<pc:PcGts><pc:Page/></pc:PcGts>") << "line 1";
        QTest::newRow("undeclared entity") << page2019("<!-- &nobody; -->").replace("<!-- &nobody; -->", "&nobody;")
                                           << "nobody";
        QTest::newRow("empty") << QByteArray() << "line";
    }

    // Files that are not PAGE files come back with a message and no page.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const NxPageImport read = NxPageXml::read(write("refused.xml", bytes));
        QVERIFY(!read.ok());
        QVERIFY2(read.error.contains(message), qPrintable(read.error));
        // An error must not leave a half-read page behind.
        QVERIFY(read.page.regions.empty());

        const NxPageImport missing = NxPageXml::read(dir.filePath("missing.xml"));
        QVERIFY(!missing.ok());
    }

    // An entity naming a file outside the document is never read into a text.
    void externalEntityIsNotRead()
    {
        // The file really exists. If the entity were loaded, its text would stand between a and b.
        const QString secret = write("secret.txt", "do not show");
        QByteArray bytes = page2019(R"(
    <TextRegion id="r"><Coords points="0,0 9,0 9,9 0,9"/>
      <TextLine id="l"><Coords points="0,0 9,0 9,9 0,9"/>
        <Word id="w"><Coords points="0,0 9,0 9,9 0,9"/><TextEquiv><Unicode>a&secret;b</Unicode></TextEquiv></Word>
      </TextLine>
    </TextRegion>)");
        // A DOCTYPE has to stand after the XML declaration and before the root element. The end
        // tag starts with a slash, so only the start tag matches.
        bytes.replace("<PcGts", "<!DOCTYPE PcGts [<!ENTITY secret SYSTEM \"file://" + secret.toUtf8() + "\">]>\n<PcGts");
        const NxPageImport read = NxPageXml::read(write("entity.xml", bytes));
        // The entity does not make the file fail; its reference just contributes no text.
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.page.regions.size(), size_t(1));
        QCOMPARE(regionText(read.page.regions[0]), QString("ab"));
    }

    // Entities that expand to billions of characters are refused, not
    // expanded.
    void entityBombIsRefused()
    {
        // Each level refers ten times to the one below, so lol9 stands for 10 to the power of 9
        // copies of this text, while the file itself stays small.
        QByteArray declarations = "<!ENTITY lol0 \"lollollollollollollollollollol\">";
        for (int level = 1; level <= 9; ++level) {
            QByteArray value;
            for (int i = 0; i < 10; ++i)
                value += "&lol" + QByteArray::number(level - 1) + ";";
            declarations += "<!ENTITY lol" + QByteArray::number(level) + " \"" + value + "\">";
        }
        QByteArray bytes = page2019(R"(
    <TextRegion id="r"><Coords points="0,0 9,0 9,9 0,9"/>
      <TextLine id="l"><Coords points="0,0 9,0 9,9 0,9"/>
        <Word id="w"><Coords points="0,0 9,0 9,9 0,9"/><TextEquiv><Unicode>&lol9;</Unicode></TextEquiv></Word>
      </TextLine>
    </TextRegion>)");
        bytes.replace("<PcGts", "<!DOCTYPE PcGts [" + declarations + "]>\n<PcGts");
        const NxPageImport read = NxPageXml::read(write("bomb.xml", bytes));
        QVERIFY(!read.ok());
        QVERIFY(read.page.regions.empty());
    }

    void pageFileOf_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside") << QStringList{"scan.xml"} << "scan.png" << "scan.xml";
        QTest::newRow("page folder") << QStringList{"page/scan.xml"} << "scan.png" << "page/scan.xml";
        QTest::newRow("beside first") << QStringList{"scan.xml", "page/scan.xml"} << "scan.png" << "scan.xml";
        QTest::newRow("none") << QStringList{"page/other.xml"} << "scan.png" << "";
        // Only the last suffix of the image name is exchanged: a.b.png belongs to a.b.xml, not to
        // a.xml.
        QTest::newRow("dotted name") << QStringList{"a.b.xml", "a.xml"} << "a.b.png" << "a.b.xml";
        // Writing scan.xml/x makes scan.xml a folder, and a folder must not be taken for a page
        // file.
        QTest::newRow("folder named like the file") << QStringList{"scan.xml/x"} << "scan.png" << "";
    }

    void pageFileOf()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, image);
        QFETCH(QString, expected);
        // A new folder for each row, since a file left by an earlier row could be found instead.
        QTemporaryDir folder;
        for (const QString& file : files) {
            QDir().mkpath(QFileInfo(folder.filePath(file)).absolutePath());
            QVERIFY(pagefixture::writeAll(folder.filePath(file), "<PcGts/>"));
        }
        // The image is never created; its path alone is enough for the search.
        const QFileInfo found = NxPageXml::pageFileOf(QFileInfo(folder.filePath(image)));
        if (expected.isEmpty())
            QVERIFY(found.filePath().isEmpty());
        else
            QCOMPARE(found.absoluteFilePath(), QFileInfo(folder.filePath(expected)).absoluteFilePath());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
GLYPHMARK_TEST_MAIN(TestPageImport)
#include "tst_pageimport.moc"
