/*
 * Writes, reads and damages real XML page files in a temporary folder, using one parser template
 * with two record types, region trees and text lines. Both kinds live in the same file: the region
 * parser usually creates it with write(true), and the line parser then adds its element with
 * write(false). The sample page made in initTestCase() is the source for the tests that cut it or
 * spoil its bytes. Successful writers note their paths in a shared list, and the last test runs
 * xmllint over that list, so it has to stay behind the others.
 */
#include "TestSupport.h"
#include "GtTestFiles.h"

#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "nxcore/NxException.h"

#include <QDateTime>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <memory>

using mrk::NxBaseXMLParser;

// The record type decides which element below a page the parser handles: AttrRegion for the first,
// nxTextLines for the second.
typedef NxBaseXMLParser<NxFontAttr> RegionParser;
typedef NxBaseXMLParser<NxLineXml> LineParser;

namespace {

// The start of a newly created file. It ends with the blank before pcGtsId, so a test can append
// the id it expects.
const QByteArray frameHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19 "
    "http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19/pagecontent.xsd\" ";

// A page to be updated. It has two AttrRegion elements with a ReadingOrder between them, and a
// second Page, so a test can see what an update replaces and what it has to leave alone.
const QByteArray existingPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<PcGts pcGtsId=\"pc-old\">\n"
    "    <Metadata>\n"
    "        <Creator>Someone else</Creator>\n"
    "        <Created>2012-10-05T14:03:11</Created>\n"
    "        <LastChange>2012-10-06T09:00:00</LastChange>\n"
    "    </Metadata>\n"
    "    <Page imageFilename=\"old.png\" imageHeight=\"10\" imageWidth=\"20\">\n"
    "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"old\" />\n"
    "        <ReadingOrder>\n"
    "            <Item ref=\"r1\" />\n"
    "        </ReadingOrder>\n"
    "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"second\" />\n"
    "        <nxTextLines cropH=\"1\" cropW=\"1\" cropX=\"0\" cropY=\"0\" />\n"
    "    </Page>\n"
    "    <Page imageFilename=\"other.png\" />\n"
    "</PcGts>\n";

NxFontAttr region(int attrType, int fontType, const std::string& text = std::string())
{
    NxFontAttr r;
    r.attrType = attrType;
    r.fontType = fontType;
    r.text = text;
    return r;
}

// Hides the two timestamps, which change with every write.
QByteArray withoutDates(QByteArray bytes)
{
    // The pattern demands the full date and time form. A stamp written in another form is not
    // replaced and makes the byte comparison fail.
    static const QRegularExpression stamp("<(Created|LastChange)>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d</");
    QString text = QString::fromUtf8(bytes);
    text.replace(stamp, "<\\1>DATE</");
    return text.toUtf8();
}

// Bytes of a literal that may hold NUL characters.
template <size_t N>
QByteArray literal(const char (&bytes)[N])
{
    // N counts the closing NUL of the literal, hence N - 1. The length has to be passed because
    // QByteArray would otherwise stop at the first NUL inside the data.
    return QByteArray(bytes, qsizetype(N - 1));
}

// PcGts and Page add two levels of their own, so 997 levels make elements 999 deep and 1000 levels
// make them 1002 deep. An empty close leaves the elements open, or suits elements that close
// themselves.
QByteArray nested(int levels, const QByteArray& open, const QByteArray& close)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts><Page>";
    // Reserves the final size up front, which saves growing the buffer again and again in the rows
    // with 100000 levels.
    xml.reserve(levels * (open.size() + close.size()) + 100);
    for (int i = 0; i < levels; ++i)
        xml += open;
    for (int i = 0; i < levels; ++i)
        xml += close;
    xml += "</Page></PcGts>\n";
    return xml;
}

} // namespace

class TestXmlParser : public QObject
{
    Q_OBJECT

private:
    // The folder and its files are removed with this object, so they last for all tests of the
    // run.
    QTemporaryDir dir;
    // Paths of the files that have to pass xmllint at the end. Damaged input must not be added.
    QStringList written;
    // Shared by the tests that number their files, so that each gets a name of its own.
    int fileCount = 0;

    std::string folder() const { return dir.path().toStdString(); }

    // Returns the bare name and not the path, because the parser takes folder and name separately
    // and its messages quote only the name.
    QString fixture(const QByteArray& bytes)
    {
        const QString name = QString("fixture-%1_attributes.xml").arg(++fileCount);
        gttest::writeBytes(dir.filePath(name), bytes);
        return name;
    }

    std::vector<NxFontAttr> readRegions(const QString& name)
    {
        RegionParser parser(folder(), name.toStdString());
        return parser.read("Page");
    }

    // A page with one block, one line and two words. The first word has a size, colour and box,
    // the second has markup characters in its text and no box, so the file shows both set and
    // unset values.
    NxFontAttr goldenRegions() const
    {
        NxFontAttr root = region(4, 0);
        root.paperType = 1;
        root.setFilename("scan-3.png");
        root.setImageWidth(200);
        root.setImageHeight(100);

        NxFontAttr block = region(3, 1);
        // Given as corner and size; the file stores two corners, so the second one is (10 + 180,
        // 20 + 60) = (190, 80).
        block.bbRect.reset(new NxRect(10, 20, 180, 60));
        block.orientation = 0;
        block.medianWordHeight = 12.5f;

        NxFontAttr line = region(2, 1);
        NxFontAttr first = region(1, 2, "Grüße");
        first.area = 120;
        first.fontSize = 12.5f;
        first.colorRGB = {{10, 20, 30}};
        // 40 wide and 10 high around (30, 35), which gives corners from (10, 30) to (50, 40).
        first.setMinAreaRect(NxBox(NxVector(40, 10), NxVector(30, 35), 0));
        NxFontAttr second = region(1, 1, "a<b & \"c\"");
        second.fontAngleRad = 0.25;

        line.children = {first, second};
        block.children = {line};
        root.children = {block};
        return root;
    }

    NxLineXml goldenLines() const
    {
        NxLineXml lines;
        lines.setFilename("scan-3.png");
        lines.setImageWidth(200);
        lines.setImageHeight(100);
        // The file holds whole numbers, and halves go to the even neighbour: 10.5 becomes 10, 3.5
        // becomes 4 and 100.5 becomes 100, while 40.4 becomes 40.
        lines.crop = NxRect(10.5f, 3.5f, 100.5f, 40.4f);
        // The second line runs from right to left. It is stored with its ends swapped, starting at
        // (12, 47), and comes before the first line in the file.
        lines.lines = {NxLine(10, 30, 50, 30), NxLine(60, 45, 12, 47)};
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A complete page for the damage tests, independent of the golden test.
        RegionParser regions(folder(), "sample_attributes.xml");
        regions.addData(goldenRegions());
        regions.write(true);
        // The lines have to follow the regions: write(false) adds to the file just made, whereas
        // write(true) starts a new file and would drop what is there.
        LineParser lines(folder(), "sample_attributes.xml");
        lines.addData(goldenLines());
        lines.write(false);
        // Guards the damage tests, which would prove little on a nearly empty file.
        QVERIFY(QFileInfo(dir.filePath("sample_attributes.xml")).size() > 1000);
        written << dir.filePath("sample_attributes.xml");
    }

    void goldenPage()
    {
        // Taken before and after writing, so the stamps in the file can be checked against a range
        // instead of one exact second.
        const QString before = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss");
        RegionParser regions(folder(), "scan-3_attributes.xml");
        regions.addData(goldenRegions());
        regions.write(true);
        LineParser lines(folder(), "scan-3_attributes.xml");
        lines.addData(goldenLines());
        lines.write(false);
        const QString after = QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss");
        written << dir.filePath("scan-3_attributes.xml");

        const QByteArray bytes = gttest::readBytes(dir.filePath("scan-3_attributes.xml"));
        // The attributes of an element come in alphabetical order, and values that were not set do
        // not appear: the second word has no area and no minAreaRect. Its text contains double
        // quotes, so the attribute is put in single quotes and the quotes inside are escaped as
        // well.
        const QByteArray expected = frameHead + "pcGtsId=\"pc-scan-3\">\n"
            "    <Metadata>\n"
            "        <Creator>Kestrelworks</Creator>\n"
            "        <Created>DATE</Created>\n"
            "        <LastChange>DATE</LastChange>\n"
            "    </Metadata>\n"
            "    <Page imageFilename=\"scan-3.png\" imageHeight=\"100\" imageWidth=\"200\">\n"
            "        <AttrRegion attrType=\"4\" fontType=\"0\" paperType=\"1\">\n"
            "            <AttrRegion attrType=\"3\" fontType=\"1\" medianWordHeight=\"12.5\" orientation=\"0\">\n"
            "                <BBRect>\n"
            "                    <Point x=\"10\" y=\"20\" />\n"
            "                    <Point x=\"190\" y=\"80\" />\n"
            "                </BBRect>\n"
            "                <AttrRegion attrType=\"2\" fontType=\"1\">\n"
            "                    <AttrRegion area=\"120\" attrType=\"1\" colorRGB=\"10,20,30\" fontSize=\"12.5\" fontType=\"2\" text=\"Grüße\">\n"
            "                        <minAreaRect>\n"
            "                            <Point x=\"10\" y=\"30\" />\n"
            "                            <Point x=\"50\" y=\"30\" />\n"
            "                            <Point x=\"50\" y=\"40\" />\n"
            "                            <Point x=\"10\" y=\"40\" />\n"
            "                        </minAreaRect>\n"
            "                    </AttrRegion>\n"
            "                    <AttrRegion attrType=\"1\" fontAngleRad=\"0.25\" fontType=\"1\" text='a&lt;b &amp; &quot;c&quot;' />\n"
            "                </AttrRegion>\n"
            "            </AttrRegion>\n"
            "        </AttrRegion>\n"
            "        <nxTextLines cropH=\"40\" cropW=\"100\" cropX=\"10\" cropY=\"4\">\n"
            "            <textlines xE=\"60\" xS=\"12\" yE=\"45\" yS=\"47\" />\n"
            "            <textlines xE=\"50\" xS=\"10\" yE=\"30\" yS=\"30\" />\n"
            "        </nxTextLines>\n"
            "    </Page>\n"
            "</PcGts>\n";
        QCOMPARE(withoutDates(bytes), expected);

        // Both stamps are the same local time of writing.
        const QRegularExpressionMatch created = QRegularExpression("<Created>([^<]*)</Created>").match(QString::fromUtf8(bytes));
        const QRegularExpressionMatch changed = QRegularExpression("<LastChange>([^<]*)</LastChange>").match(QString::fromUtf8(bytes));
        QVERIFY(created.hasMatch() && changed.hasMatch());
        QCOMPARE(created.captured(1), changed.captured(1));
        // Strings can be compared here because the stamps have a fixed width and run from year to
        // second, so text order is time order.
        QVERIFY(created.captured(1) >= before && created.captured(1) <= after);
    }

    void goldenPageReadsBack()
    {
        RegionParser regions(folder(), "sample_attributes.xml");
        const NxFontAttr root = regions.read("Page").at(0);
        QCOMPARE(root.getFilename(), std::string("scan-3.png"));
        QCOMPARE(root.getImageWidth(), 200);
        QCOMPARE(root.paperType, 1);
        const NxFontAttr& block = root.children.at(0);
        QVERIFY(block.bbRect);
        QCOMPARE(block.bbRect->lowerRight.x, 190.0f);
        const NxFontAttr& line = block.children.at(0);
        QCOMPARE(line.children.size(), size_t(2));
        QCOMPARE(line.children[0].text, std::string("Grüße"));
        // Reading keeps a text only up to its first blank, so the file holds the whole of a<b &
        // "c" but just the first piece comes back.
        QCOMPARE(line.children[1].text, std::string("a<b"));

        std::unique_ptr<mrk::NxGT> gt(mrk::createGT(root));
        QCOMPARE(gt->regions.size(), size_t(2));
        // The third corner of the first word, its lower right, survives the way through the file
        // and createGT().
        QCOMPARE(gt->regions[0].polygon.at(2).toQPointF(), QPointF(50, 40));

        LineParser lines(folder(), "sample_attributes.xml");
        const NxLineXml back = lines.read("Page").at(0);
        QCOMPARE(back.lines.size(), size_t(2));
        QCOMPARE(back.lines[0].getStart().toQPointF(), QPointF(12, 47));
        QCOMPARE(back.lines[1].getEnd().toQPointF(), QPointF(50, 30));
        // The rounded values come back, not the 10.5 and 3.5 that were handed in.
        QCOMPARE(back.crop.upperLeft.toQPointF(), QPointF(10, 4));
    }

    // A file that does not exist is not an error for reading. getFirst() then still gives a usable
    // record, a default one of type 1.
    void missingFileGivesNoRecords()
    {
        RegionParser parser(folder(), "absent_attributes.xml");
        QVERIFY(parser.read("Page").empty());
        QVERIFY(parser.getData().empty());
        const NxFontAttr first = parser.getFirst();
        QVERIFY(first.isEmpty());
        QVERIFY(first.children.empty());
        QCOMPARE(first.attrType, 1);
    }

    // Two outcomes are kept apart. A document that parses but has no root element or no page
    // raises an exception that names the file. Bytes that do not parse as XML give no records and
    // no exception, and an empty file belongs to that group.
    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message"); // empty: no records and no exception

        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n")
                                          << "The xml file at %1 cannot be parsed, since the data is not complete: \"root\" node is not valid/defined.";
        QTest::newRow("comment only") << QByteArray("<!-- nothing here -->\n")
                                      << "The xml file at %1 cannot be parsed, since the data is not complete: \"root\" node is not valid/defined.";
        // Element names are compared with their case, so the lower-case element does not count as
        // a page.
        QTest::newRow("root without page") << QByteArray("<?xml version=\"1.0\"?>\n<PcGts><Metadata/><page/></PcGts>\n")
                                           << "The xml file at %1 cannot be parsed, since the xml is not complete: the \"page\" node is not valid/defined.";
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?>\n<PcGts><Page><AttrRegion attrType=\"1\" fon") << QString();
        QTest::newRow("unclosed element") << QByteArray("<PcGts><Page><AttrRegion fontType=\"1\">") << QString();
        // The data has NUL bytes inside, so it needs literal(); a plain QByteArray would hold only
        // the part before the first one.
        QTest::newRow("binary") << literal("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10") << QString();
        QTest::newRow("nul inside") << literal("<PcGts><Page>\0</Page></PcGts>") << QString();
        QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << QString();
        QTest::newRow("utf-16 garbage") << literal("\xFF\xFE<\0P\0\xD8\0") << QString();
        QTest::newRow("mismatched end") << QByteArray("<PcGts><Page></PcGts></Page>") << QString();
        QTest::newRow("unterminated quote") << QByteArray("<PcGts><Page imageFilename=\"x></Page></PcGts>") << QString();
    }

    void malformedFiles()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        const QString name = fixture(xml);
        RegionParser parser(folder(), name.toStdString());
        try {
            const std::vector<NxFontAttr> records = parser.read("Page");
            // Reached only when read() did not throw, so a row that expects a message fails here.
            QVERIFY2(message.isEmpty(), "expected an exception");
            QVERIFY(records.empty());
        } catch (const NxXMLException& e) {
            QCOMPARE(QString::fromStdString(e.what()), message.arg(name));
            QCOMPARE(e.name, std::string("NxXMLException"));
        }
        // Holds for both outcomes: a failed read leaves no records behind in the parser.
        QVERIFY(parser.getData().empty());
    }

    void anyCutOfAPageIsHarmless()
    {
        const QByteArray page = gttest::readBytes(dir.filePath("sample_attributes.xml"));
        QVERIFY(page.size() > 1000);
        // The name is not added to written, because a cut page need not be well-formed.
        const QString name = "cut_attributes.xml";
        int complete = 0;
        // The last line of the page is nine bytes long, the end tag and its line feed. Steps of
        // three fall into it three times, which stays within the bound of four below.
        for (int length = 0; length < page.size(); length += 3) {
            gttest::writeBytes(dir.filePath(name), page.left(length));
            RegionParser parser(folder(), name.toStdString());
            try {
                if (!parser.read("Page").empty())
                    ++complete;
            } catch (const NxXMLException&) {
                // A cut after the root or page element opens is a clear failure too.
            }
        }
        // Only cuts inside the final end tag still parse.
        QVERIFY(complete <= 4);
    }

    void randomBytesAreHarmless()
    {
        // The fixed seed gives the same damage in each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        const QByteArray page = gttest::readBytes(dir.filePath("sample_attributes.xml"));
        QVERIFY(page.size() > 1000);
        const QString name = "noise_attributes.xml";
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = page;
            // Flip a handful of bytes anywhere, now and then into markup characters.
            const int flips = 1 + int(random.bounded(8));
            for (int i = 0; i < flips; ++i) {
                const int at = int(random.bounded(bytes.size()));
                static const char markup[] = "<>/\"'=&!?";
                bytes[at] = random.bounded(2) ? markup[random.bounded(int(sizeof(markup) - 1))] : char(random.bounded(256));
            }
            gttest::writeBytes(dir.filePath(name), bytes);
            RegionParser parser(folder(), name.toStdString());
            // The records do not matter here, since a changed byte may well leave a readable file.
            // The test fails on a crash or on an exception of another type.
            try {
                parser.read("Page");
            } catch (const NxXMLException&) {
            }
        }
    }

    void deepNestingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("refused");

        QTest::newRow("100000 levels") << nested(100000, "<AttrRegion fontType=\"1\">", "</AttrRegion>") << true;
        // Too much depth is reported even if the elements are never closed, although a shallow
        // file with an unclosed element is just read as having no records.
        QTest::newRow("100000 unclosed") << nested(100000, "<a>", "") << true;
        // The "/>" and ">" inside the quoted values do not end the tag. If they did, each element
        // would look closed at once and the depth would never grow.
        QTest::newRow("quoted tag ends") << nested(100000, "<a x='/>' y=\">\">", "</a>") << true;
        // The end tag inside the comment must not be counted, or it would cancel the level just
        // opened.
        QTest::newRow("comments between") << nested(100000, "<a><!-- </a> -->", "</a>") << true;
        QTest::newRow("just above the limit") << nested(1000, "<a>", "</a>") << true;
        QTest::newRow("just below the limit") << nested(997, "<AttrRegion fontType=\"1\">", "</AttrRegion>") << false;
        // The limit is on depth and not on the number of elements: 300000 elements side by side
        // lie only three deep.
        QTest::newRow("many flat elements") << nested(100000, "<a/><b x=\"1\" /><c></c>", "") << false;
    }

    void deepNestingIsRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, refused);
        const QString name = fixture(xml);
        RegionParser parser(folder(), name.toStdString());
        try {
            parser.read("Page");
            QVERIFY2(!refused, "the file was read");
        } catch (const NxXMLException& e) {
            QVERIFY2(refused, e.what());
            QCOMPARE(QString::fromStdString(e.what()),
                     "The xml file at " + name + " cannot be parsed, since its elements are nested more than 1000 levels deep.");
        }
        // Limits the chain check to the row just below the limit; the flat row has no AttrRegion
        // and thus no chain to follow.
        if (!refused && xml.contains("AttrRegion")) {
            // The whole chain was read: each region is its parent's only child.
            const std::vector<NxFontAttr> records = parser.getData();
            const NxFontAttr* r = &records.at(0);
            // Starts at 1 because the outermost region is the record itself and not a child of it.
            int depth = 1;
            while (!r->children.empty()) {
                r = &r->children.front();
                ++depth;
            }
            QCOMPARE(depth, 997);
        }
    }

    void deepFileIsNotOverwritten()
    {
        const QByteArray xml = nested(5000, "<a>", "</a>");
        const QString name = fixture(xml);
        RegionParser parser(folder(), name.toStdString());
        parser.addData(region(4, 0));
        // An update has to read the existing file first. That read is refused, and the comparison
        // below shows that nothing had been written by then.
        QVERIFY_THROWS_EXCEPTION(NxXMLException, parser.write(false));
        QCOMPARE(gttest::readBytes(dir.filePath(name)), xml);
    }

    // A document built in memory never passes through the text of a file, so the depth limit has
    // to apply to the element tree as well.
    void deepDocumentHandedIn()
    {
        TiXmlDocument doc;
        TiXmlElement* parent = new TiXmlElement("PcGts");
        // LinkEndChild() takes ownership of the new element, so nothing is deleted here; the
        // document frees the whole chain.
        doc.LinkEndChild(parent);
        parent = static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement("Page")));
        // 1500 levels are well above the limit of 1000.
        for (int i = 0; i < 1500; ++i) {
            TiXmlElement* child = new TiXmlElement("AttrRegion");
            child->SetAttribute("fontType", "1");
            parent->LinkEndChild(child);
            parent = child;
        }
        RegionParser parser(folder(), "given_attributes.xml");
        parser.setDocument(doc);
        QVERIFY_THROWS_EXCEPTION(NxXMLException, parser.read("Page"));
        QVERIFY(parser.getData().empty());
    }

    void handedInDocumentIsReadInsteadOfTheFile()
    {
        TiXmlDocument doc;
        doc.Parse("<PcGts><Page imageFilename=\"given.png\" imageWidth=\"7\"><AttrRegion fontType=\"1\" text=\"given\"/></Page></PcGts>");
        QVERIFY(!doc.Error());

        // The named file exists and has an image width of 200. The text "given" and the width 7
        // can therefore only come from the document handed in.
        RegionParser dropping(folder(), "sample_attributes.xml");
        dropping.setDocument(doc);
        QCOMPARE(dropping.read("Page").at(0).text, std::string("given"));
        QCOMPARE(dropping.getFirst().getImageWidth(), 7);
        // Unless told to keep it, the parser lets go of the document after reading; the records
        // stay available.
        QVERIFY(!dropping.getDocument().FirstChildElement());

        RegionParser keeping(folder(), "sample_attributes.xml");
        keeping.setKeepDocument(true);
        // The same document is handed in a second time, so the first parser must have left it
        // intact.
        keeping.setDocument(doc);
        keeping.read("Page");
        QVERIFY(keeping.getDocument().FirstChildElement("PcGts"));
        // Clearing works even while the parser is set to keep its document.
        keeping.clearDocument();
        QVERIFY(!keeping.getDocument().FirstChildElement());

        // Keeping also works for a file.
        RegionParser fromFile(folder(), "sample_attributes.xml");
        fromFile.setKeepDocument(true);
        fromFile.read("Page");
        QVERIFY(fromFile.getDocument().FirstChildElement("PcGts"));
    }

    void missingPathOrRecords_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("readMessage");
        QTest::addColumn<QString>("writeMessage");

        const QString noRead = "No path and/or name for the xml file is given, thus the ground truth data cannot be read.";
        const QString noSave = "No path and/or name for the xml file is given, thus the ground truth data cannot be saved.";
        QTest::newRow("no name") << dir.path() << "" << true << noRead << noSave;
        QTest::newRow("no folder") << "" << "x_attributes.xml" << true << noRead << noSave;
        // The null QString as read message means that reading is not tried in this row. The
        // message is for the case of a valid path with no record to write.
        QTest::newRow("no records") << dir.path() << "none_attributes.xml" << false << QString()
                                    << "Since the ground truth object not defined, the ground truth data cannot be saved. ";
    }

    void missingPathOrRecords()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, withData);
        QFETCH(QString, readMessage);
        QFETCH(QString, writeMessage);

        RegionParser parser(folder.toStdString(), name.toStdString());
        // With a record present, the missing path is the only thing left that can fail.
        if (withData)
            parser.addData(NxFontAttr());
        if (!readMessage.isNull()) {
            try {
                parser.read("Page");
                QFAIL("read did not fail");
            } catch (const NxFileNotFoundException& e) {
                // The exception type is the same as for a file that cannot be created; the name
                // field tells the two cases apart.
                QCOMPARE(e.name, std::string("NxFileEmptyException"));
                QCOMPARE(QString::fromStdString(e.what()), readMessage);
            }
        }
        // Creating and updating have to fail with the same message, before a file is touched.
        for (bool createNew : {true, false}) {
            try {
                parser.write(createNew);
                QFAIL("write did not fail");
            } catch (const NxException& e) {
                QCOMPARE(QString::fromStdString(e.what()), writeMessage);
                QCOMPARE(e.name, std::string(withData ? "NxFileEmptyException" : "NxException"));
            }
        }
        // With an empty folder, folder and name joined by a slash would point to the root
        // directory, so nothing may appear there. An empty name is let through because "/" itself
        // exists.
        QVERIFY(!QFile::exists("/" + name) || name.isEmpty());
    }

    void fileThatCannotBeCreated()
    {
        // The parser does not make missing folders, so a path below one that does not exist is
        // enough to make writing fail.
        RegionParser parser((dir.path() + "/no/such/folder").toStdString(), "x_attributes.xml");
        parser.addData(NxFontAttr());
        try {
            parser.write(true);
            QFAIL("write did not fail");
        } catch (const NxFileNotFoundException& e) {
            QCOMPARE(e.name, std::string("NxFileNotFoundException"));
            QCOMPARE(QString::fromStdString(e.what()),
                     QString("The ground truth cannot be saved since the XML file to store it cannot be created: x_attributes.xml"));
        }
    }

    void eachReaderSkipsTheOtherElement()
    {
        // Each kind of element also appears inside the other one. The region "inside" sits within
        // nxTextLines, a second nxTextLines sits within a region, and one textlines element lies
        // directly below the page. None of these may show up in the records.
        const QString name = fixture(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts><Page imageFilename=\"p.png\">"
            "<nxTextLines cropX=\"1\" cropY=\"2\" cropW=\"3\" cropH=\"4\"><textlines xS=\"1\" yS=\"1\" xE=\"9\" yE=\"1\"/>"
            "<AttrRegion fontType=\"1\" text=\"inside\"/></nxTextLines>"
            "<AttrRegion attrType=\"4\" fontType=\"0\"><AttrRegion fontType=\"1\" text=\"word\"/>"
            "<nxTextLines cropX=\"99\"/></AttrRegion>"
            "<textlines xS=\"5\"/>"
            "</Page></PcGts>");
        const std::vector<NxFontAttr> regions = readRegions(name);
        QCOMPARE(regions.size(), size_t(1));
        QCOMPARE(regions[0].attrType, 4);
        QCOMPARE(regions[0].children.size(), size_t(1));
        QCOMPARE(regions[0].children[0].text, std::string("word"));

        LineParser lines(folder(), name.toStdString());
        const std::vector<NxLineXml> records = lines.read("Page");
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].lines.size(), size_t(1));
        // The value 1 shows that the element directly below the page was read; the one nested in
        // the region would have given 99.
        QCOMPARE(records[0].crop.upperLeft.x, 1.0f);
        QCOMPARE(records[0].crop.size.y, 4.0f);
        QCOMPARE(records[0].getFilename(), std::string("p.png"));
    }

    void twoPagesGiveTwoRecords()
    {
        // The second page has no size, and that shows what is carried over: its record gets the
        // new file name b.png but still has the width 10 of the first page. The first region fills
        // the record itself with "a", and the next one, "b", becomes its child.
        const QString name = fixture(
            "<PcGts><Page imageFilename=\"a.png\" imageWidth=\"10\" imageHeight=\"20\">"
            "<AttrRegion fontType=\"1\" text=\"a\"/></Page>"
            "<Page imageFilename=\"b.png\"><AttrRegion fontType=\"2\" text=\"b\"/></Page></PcGts>");
        const std::vector<NxFontAttr> records = readRegions(name);
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0].getFilename(), std::string("a.png"));
        QCOMPARE(records[0].text, std::string("a"));
        QVERIFY(records[0].children.empty());
        // One record is carried on, so the second holds both pages.
        QCOMPARE(records[1].getFilename(), std::string("b.png"));
        QCOMPARE(records[1].getImageWidth(), 10);
        QCOMPARE(records[1].text, std::string("a"));
        QCOMPARE(records[1].children.size(), size_t(1));
        QCOMPARE(records[1].children[0].text, std::string("b"));
    }

    // The name of the root element is not checked; what counts is the page element below it.
    void otherRootNamesRead()
    {
        const QString name = fixture("<?xml version=\"1.0\"?>\n<Something xmlns=\"urn:x\"><Page imageFilename=\"q.png\">"
                                     "<AttrRegion fontType=\"1\" text=\"q\"/></Page></Something>");
        const std::vector<NxFontAttr> records = readRegions(name);
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].text, std::string("q"));
    }

    void updateReplacesOnlyTheFirstElementOfItsKind()
    {
        const QString name = fixture(existingPage);
        written << dir.filePath(name);
        NxFontAttr fresh = region(4, 0, "new");
        // An update leaves the attributes of the page alone, so this name must not appear and
        // old.png stays.
        fresh.setFilename("ignored.png");
        RegionParser regions(folder(), name.toStdString());
        regions.addData(fresh);
        // An update writes just the first record; this one shows that further records are left
        // out.
        regions.addData(region(4, 0, "never written"));
        regions.write(false);

        // Everything but the replaced element and its line stays byte for
        // byte; the new one follows the last element of the page; LastChange
        // tells when.
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<PcGts pcGtsId=\"pc-old\">\n"
            "    <Metadata>\n"
            "        <Creator>Someone else</Creator>\n"
            "        <Created>2012-10-05T14:03:11</Created>\n"
            "        <LastChange>DATE</LastChange>\n"
            "    </Metadata>\n"
            "    <Page imageFilename=\"old.png\" imageHeight=\"10\" imageWidth=\"20\">\n"
            "        <ReadingOrder>\n"
            "            <Item ref=\"r1\" />\n"
            "        </ReadingOrder>\n"
            "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"second\" />\n"
            "        <nxTextLines cropH=\"1\" cropW=\"1\" cropX=\"0\" cropY=\"0\" />\n"
            "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"new\" />\n"
            "    </Page>\n"
            "    <Page imageFilename=\"other.png\" />\n"
            "</PcGts>\n";
        // withoutDates() is not used here because it would also hide a changed Created value, and
        // that date has to survive the update.
        QString actual = QString::fromUtf8(gttest::readBytes(dir.filePath(name)));
        actual.replace(QRegularExpression("<LastChange>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d</"), "<LastChange>DATE</");
        QCOMPARE(actual.toUtf8(), expected);

        // The same rules for the other kind of element: the old nxTextLines goes and the new one
        // is placed last, behind the region written before. A crop that was never set is written
        // as zeros.
        NxLineXml lines;
        lines.lines = {NxLine(1, 2, 3, 4)};
        LineParser lineWriter(folder(), name.toStdString());
        lineWriter.addData(lines);
        lineWriter.write(false);
        const QByteArray after = gttest::readBytes(dir.filePath(name));
        QVERIFY(after.contains("        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"new\" />\n"
                               "        <nxTextLines cropH=\"0\" cropW=\"0\" cropX=\"0\" cropY=\"0\">\n"
                               "            <textlines xE=\"3\" xS=\"1\" yE=\"4\" yS=\"2\" />\n"
                               "        </nxTextLines>\n    </Page>\n"));
        QVERIFY(!after.contains("cropH=\"1\""));
        QVERIFY(after.contains("<Created>2012-10-05T14:03:11</Created>"));
    }

    // With no file to update, write(false) acts like write(true): it writes the full head, takes
    // the id from the image name and adds a page with the image size.
    void updateOfAMissingFileMakesANewOne()
    {
        NxFontAttr root = region(4, 0, "only");
        root.setFilename("fresh.png");
        root.setImageWidth(3);
        root.setImageHeight(4);
        RegionParser parser(folder(), "fresh_attributes.xml");
        parser.addData(root);
        parser.write(false);
        written << dir.filePath("fresh_attributes.xml");
        const QByteArray bytes = withoutDates(gttest::readBytes(dir.filePath("fresh_attributes.xml")));
        QVERIFY(bytes.startsWith(frameHead + "pcGtsId=\"pc-fresh\">\n    <Metadata>\n"));
        QVERIFY(bytes.endsWith("    <Page imageFilename=\"fresh.png\" imageHeight=\"4\" imageWidth=\"3\">\n"
                               "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"only\" />\n"
                               "    </Page>\n</PcGts>\n"));
    }

    // An update needs a page to put its element into. Without one it throws, and the file keeps
    // its old bytes.
    void updateWithoutPageFailsAndKeepsTheFile()
    {
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<PcGts><Metadata/></PcGts>\n";
        const QString name = fixture(xml);
        RegionParser parser(folder(), name.toStdString());
        parser.addData(NxFontAttr());
        try {
            parser.write(false);
            QFAIL("write did not fail");
        } catch (const NxXMLException& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     "The xml file at " + name + " cannot be parsed, since the xml is not complete: the \"page\" node is not valid/defined.");
        }
        QCOMPARE(gttest::readBytes(dir.filePath(name)), xml);
    }

    // A single record gives the id through its image name without the last suffix, so "a.b.tif"
    // becomes "pc-a.b". With two records there is no single image, and the base name of the XML
    // file is used instead.
    void pcGtsId_data()
    {
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("id");

        QTest::newRow("one image") << QStringList{"scan-3.png"} << "pc-scan-3";
        QTest::newRow("no dot") << QStringList{"scan3"} << "pc-scan3";
        QTest::newRow("several dots") << QStringList{"a.b.tif"} << "pc-a.b";
        QTest::newRow("no image name") << QStringList{""} << "pc-";
        QTest::newRow("two records") << QStringList{"a.png", "b.png"} << "pc-ids_attributes";
    }

    void pcGtsId()
    {
        QFETCH(QStringList, images);
        QFETCH(QString, id);
        RegionParser parser(folder(), "ids_attributes.xml");
        for (const QString& image : images) {
            NxFontAttr r;
            r.setFilename(image.toStdString());
            parser.addData(r);
        }
        // The rows share one file name, so write(true) has to replace the file of the row before;
        // the page count below would otherwise be too high.
        parser.write(true);
        const QByteArray bytes = gttest::readBytes(dir.filePath("ids_attributes.xml"));
        QVERIFY2(bytes.contains(" pcGtsId=\"" + id.toUtf8() + "\">\n"), bytes.left(600).constData());
        QCOMPARE(bytes.count("<Page "), images.size());
        written << dir.filePath("ids_attributes.xml");
    }

    // An empty image name is left out altogether, whereas a size of 0 is still written.
    void emptyValuesAreLeftOut()
    {
        RegionParser parser(folder(), "unnamed_attributes.xml");
        parser.addData(NxFontAttr());
        parser.write(true);
        const QByteArray bytes = gttest::readBytes(dir.filePath("unnamed_attributes.xml"));
        QVERIFY(bytes.contains("    <Page imageHeight=\"0\" imageWidth=\"0\">\n"));
        QVERIFY(!bytes.contains("imageFilename"));
        written << dir.filePath("unnamed_attributes.xml");
    }

    // None of the texts has a blank, because reading stops at the first one and the comparison
    // would fail for that reason.
    void specialCharactersRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");

        QTest::newRow("double quotes") << "say\"hi\"" << "o\"brien.png";
        // With both kinds of quotes in a value, no choice of surrounding quote is enough, so at
        // least one kind has to be escaped.
        QTest::newRow("both quotes") << "it's\"" << "a'b\".png";
        QTest::newRow("markup") << "<b>&amp;</b>" << "x&y<z>.png";
        QTest::newRow("non-latin") << "Ωμέγα→中文" << "страница.png";
    }

    void specialCharactersRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, image);
        NxFontAttr root = region(4, 0, text.toStdString());
        root.setFilename(image.toStdString());
        // Each row gets a file of its own, so that all of them are still there for xmllint at the
        // end.
        const QString name = QString("special-%1_attributes.xml").arg(++fileCount);
        RegionParser writer(folder(), name.toStdString());
        writer.addData(root);
        writer.write(true);
        written << dir.filePath(name);

        const NxFontAttr back = readRegions(name).at(0);
        QCOMPARE(QString::fromStdString(back.text), text);
        QCOMPARE(QString::fromStdString(back.getFilename()), image);
    }

    void legacyLatin1FilesRead()
    {
        // The declaration says UTF-16, but the bytes are Latin-1, for example 0xe4 for ä, so the
        // reader must not rely on the declaration. The literal is split before the "e" of "Grüße"
        // because the compiler would otherwise take that letter as a further hex digit of the
        // escape.
        const QByteArray legacy = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n"
                                  "<PcGts pcGtsId=\"pc-alt\">\r\n"
                                  "    <Page imageFilename=\"b\xe4r.png\" imageHeight=\"1\" imageWidth=\"1\">\r\n"
                                  "        <AttrRegion attrType=\"4\" fontType=\"0\" text=\"\xe4\">\r\n"
                                  "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"Gr\xfc\xdf" "e &#228;\" />\r\n"
                                  "        </AttrRegion>\r\n"
                                  "    </Page>\r\n"
                                  "</PcGts>\r\n";
        const QString name = fixture(legacy);
        NxFontAttr root = readRegions(name).at(0);
        QCOMPARE(QString::fromStdString(root.text), QString("ä"));
        QCOMPARE(QString::fromStdString(root.getFilename()), QString("bär.png"));
        // The character reference behind the blank is dropped, as reading ends a text at its first
        // blank.
        QCOMPARE(QString::fromStdString(root.children.at(0).text), QString("Grüße"));

        // Updating such a file leaves it UTF-8 throughout, declaration
        // included; its line ends stay as they were.
        NxLineXml lines;
        LineParser writer(folder(), name.toStdString());
        writer.addData(lines);
        writer.write(false);
        written << dir.filePath(name);
        const QByteArray bytes = gttest::readBytes(dir.filePath(name));
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<PcGts pcGtsId=\"pc-alt\">\r\n"));
        // The single byte 0xe4 has become the two bytes of ä in UTF-8, in an element that the line
        // writer did not replace.
        QVERIFY(bytes.contains("text=\"\xc3\xa4\""));
        root = readRegions(name).at(0);
        // Reading again gives the same letters, so text that is already UTF-8 is not converted a
        // second time.
        QCOMPARE(QString::fromStdString(root.text), QString("ä"));
        QCOMPARE(QString::fromStdString(root.children.at(0).text), QString("Grüße"));
    }

    void utf16FilesRead()
    {
        const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<PcGts><Page><AttrRegion fontType=\"1\" text=\"Wört\"/></Page></PcGts>";
        // The byte order mark sets this file apart from the Latin-1 one, whose declaration also
        // says UTF-16.
        QByteArray bytes("\xFF\xFE");
        // utf16() gives the units in the byte order of the machine, so they fit the FF FE mark on
        // a little-endian one. Each unit takes two bytes, hence the doubled size.
        bytes += QByteArray(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
        const QString name = fixture(bytes);
        QCOMPARE(QString::fromStdString(readRegions(name).at(0).text), QString("Wört"));
    }

    // Qt Test runs the functions in the order they are declared, so the list is full by now.
    // Without xmllint the test is skipped and does not fail.
    void xmllintAcceptsEveryWrittenFile()
    {
        if (gttest::xmllintPath().isEmpty())
            QSKIP("xmllint is not installed");
        // An empty list would let the loop pass without checking a file. Even when this test is
        // run alone, the sample page from initTestCase() is in it.
        QVERIFY(!written.isEmpty());
        for (const QString& path : written)
            QVERIFY2(gttest::xmllintErrors(path).isEmpty(), qPrintable(path + ": " + gttest::xmllintErrors(path)));
    }
};

GLYPHMARK_TEST_MAIN(TestXmlParser)
#include "tst_xmlparser.moc"
