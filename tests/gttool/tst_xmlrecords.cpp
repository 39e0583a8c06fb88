/*
 * Tests the records that the XML parser template writes and reads: the region tree NxFontAttr, the
 * line list NxLineXml and their plain base NxXmlData. The tests go two ways: some send a record
 * through a real file, written by one parser and read by another, and some call nextElement and
 * fromAttributeMap directly to see a single step. Table-driven tests carry a lambda in each row
 * that edits or checks a region. The test object shares a temporary directory, a file counter and
 * a list of written paths. The last test runs xmllint over that list, so it depends on the tests
 * before it having run.
 */
#include "TestSupport.h"
#include "GtTestFiles.h"

#include "gttool/NxXMLParser.h"
#include "nxcore/NxCorners.h"

#include <QObject>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using mrk::NxBaseXMLParser;

using RegionEdit = std::function<void(NxFontAttr&)>;
// Qt Test keeps table cells as meta types, so a std::function or an attribute map can only be a
// column, and be fetched again, once it is declared here. RegionEdit serves in two roles: as the
// edit that prepares a region and as the check that inspects one.
Q_DECLARE_METATYPE(RegionEdit)
Q_DECLARE_METATYPE(NxAttributeMap)

namespace {

const double pi = 3.14159265358979323846;

// Returns the attributes of the region's own element, which is what the first nextElement call
// after a reset delivers. The region is taken by value because walking moves the iterator kept
// inside the record, and the caller's region should not be left halfway through a walk.
NxAttributeMap firstStepAttributes(NxFontAttr region)
{
    std::string name;
    NxAttributeMap attrs;
    int level = 0;
    region.resetIterator();
    region.nextElement(name, attrs, level);
    return attrs;
}

// Builds a leaf region for use as a child. It sets fontType because a region read without one
// takes the next nested region into itself, which would change the shape of a tree that is read
// back.
NxFontAttr word(const std::string& text, int fontType = 1)
{
    NxFontAttr w;
    w.attrType = 1;
    w.fontType = fontType;
    w.text = text;
    return w;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name without that ending. One object serves the whole
// run, so the private members carry over from test to test.
class TestXmlRecords : public QObject
{
    Q_OBJECT

private:
    // The directory and what is in it are removed when the test object is destroyed, so no file
    // survives the run.
    QTemporaryDir dir;
    // Paths of the files that parsers wrote, for the xmllint test at the end. A test that writes
    // with its own parser has to append its path here itself; hand-made input files are not added.
    QStringList written;
    // Shared by writeAlone and readPage, so a number is used only once: if the first file is
    // records-1, a page written by hand next is hand-2.
    int fileCount = 0;

    // Writes the record as the only page of a new file and returns its path.
    QString writeAlone(const NxFontAttr& region)
    {
        const QString name = QString("records-%1_attributes.xml").arg(++fileCount);
        NxBaseXMLParser<NxFontAttr> parser(dir.path().toStdString(), name.toStdString());
        parser.addData(region);
        parser.write(true);
        written << dir.filePath(name);
        return dir.filePath(name);
    }

    // The record read back from a file holding the given page content.
    NxFontAttr readPage(const QByteArray& pageContent)
    {
        const QString name = QString("hand-%1_attributes.xml").arg(++fileCount);
        // The wrapper gives the parser what it looks for: a Page element under the root, the same
        // tag name that is passed to read below.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n<Page imageFilename=\"p.png\">\n"
                               + pageContent + "\n</Page>\n</PcGts>\n";
        gttest::writeBytes(dir.filePath(name), xml);
        NxBaseXMLParser<NxFontAttr> parser(dir.path().toStdString(), name.toStdString());
        parser.read("Page");
        return parser.getFirst();
    }

    // Writes with one parser and reads with a second one, so the result can only come from the
    // file. The parser takes directory and file name separately, hence the path is cut back to its
    // last part.
    NxFontAttr roundTrip(const NxFontAttr& region)
    {
        const QString path = writeAlone(region);
        NxBaseXMLParser<NxFontAttr> parser(dir.path().toStdString(), QFileInfo(path).fileName().toStdString());
        parser.read("Page");
        return parser.getFirst();
    }

private slots:
    // Qt Test calls this before the other slots. If it fails, none of them runs, so the rest may
    // take the directory for granted.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void freshRegionIsAWord()
    {
        const NxFontAttr region;
        QCOMPARE(region.attrType, 1);
        QCOMPARE(region.getTag(), std::string("AttrRegion"));
        QVERIFY(region.isEmpty());
        // The smallest positive normal double stands for a slant that was never set. Zero could
        // not do this, since a slant of 0 is a real value and is written as "0" in the table
        // further down.
        QCOMPARE(region.fontAngleRad, 2.2250738585072014e-308);
        QCOMPARE(region.classVoting.rows, 1);
        QCOMPARE(region.classVoting.cols, 3);
        QCOMPARE(region.classVoting.type(), CV_32F);
        // A fresh region already owns a 1 x 3 float matrix of zeros, so tests can write into
        // at<float>(0, 1) without creating it first.
        QCOMPARE(cv::countNonZero(region.classVoting), 0);
        QVERIFY(region.bgColor.empty);
        QVERIFY(region.isMinAreaRect);
    }

    // A region that reports isEmpty() is still written when it is added. Its attrType is the one
    // attribute that appears without being set; the other fields are left out as long as they hold
    // their fresh values.
    void freshRegionWrittenAloneIsOneBareElement()
    {
        const QString path = writeAlone(NxFontAttr());
        TiXmlDocument doc;
        QVERIFY(doc.LoadFile(path.toStdString()));
        // The document's first child element is the root, as TinyXML steps over the XML
        // declaration here; Page is looked up one level below it.
        const TiXmlElement* page = doc.FirstChildElement()->FirstChildElement("Page");
        QVERIFY(page);
        const TiXmlElement* region = page->FirstChildElement();
        QVERIFY(region);
        QCOMPARE(region->ValueStr(), std::string("AttrRegion"));
        QVERIFY(!region->NextSiblingElement());
        QVERIFY(!region->FirstChild());
        const TiXmlAttribute* attr = region->FirstAttribute();
        QVERIFY(attr);
        QCOMPARE(attr->NameTStr(), std::string("attrType"));
        QCOMPARE(attr->ValueStr(), std::string("1"));
        QVERIFY(!attr->Next());
        // Checks the raw bytes too, since the parsed document no longer shows the indentation of
        // eight spaces, the self-closing form or the line end.
        QVERIFY(gttest::readBytes(path).contains("        <AttrRegion attrType=\"1\" />\n"));
    }

    // A null QString demands that the key is absent, which differs from an empty string. Each row
    // edits a fresh region, so the outcome depends on that one edit and the fresh values.
    void writtenAttributes_data()
    {
        QTest::addColumn<RegionEdit>("edit");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // null = not written

        // A colour with a channel at 0 is left out altogether, so 255,0,0 gives no attribute,
        // while 255,128.5,1 in the next row is written in full.
        QTest::newRow("colour with a zero channel") << RegionEdit([](NxFontAttr& r) { r.colorRGB = {{255, 0, 0}}; })
                                                    << "colorRGB" << QString();
        QTest::newRow("colour without zero") << RegionEdit([](NxFontAttr& r) { r.colorRGB = {{255, 128.5f, 1}}; })
                                             << "colorRGB" << "255,128.5,1";
        QTest::newRow("two words written whole") << RegionEdit([](NxFontAttr& r) { r.text = "two words"; })
                                                 << "text" << "two words";
        QTest::newRow("empty text") << RegionEdit([](NxFontAttr&) {}) << "text" << QString();
        // The empty flag decides, not the components: setting z alone leaves the flag up and
        // nothing is written. Building the colour from three values lowers it, so even black is
        // written as 0,0,0, unlike colorRGB.
        QTest::newRow("background unset") << RegionEdit([](NxFontAttr& r) { r.bgColor.z = 7; }) << "bgColor" << QString();
        QTest::newRow("background set") << RegionEdit([](NxFontAttr& r) { r.bgColor = NxVector3(255, 255, 255); })
                                        << "bgColor" << "255,255,255";
        QTest::newRow("background black, not empty") << RegionEdit([](NxFontAttr& r) { r.bgColor = NxVector3(0, 0, 0); })
                                                     << "bgColor" << "0,0,0";
        QTest::newRow("slant unset") << RegionEdit([](NxFontAttr&) {}) << "fontAngleRad" << QString();
        QTest::newRow("slant zero") << RegionEdit([](NxFontAttr& r) { r.fontAngleRad = 0; }) << "fontAngleRad" << "0";
        // Numbers are written with six significant digits: pi / 3 = 1.0471975... becomes 1.04720
        // and loses its trailing zero. The same format turns 12345678 into 1.23457e+07, so large
        // values lose digits in the file.
        QTest::newRow("slant six digits") << RegionEdit([](NxFontAttr& r) { r.fontAngleRad = pi / 3; })
                                          << "fontAngleRad" << "1.0472";
        QTest::newRow("font size third") << RegionEdit([](NxFontAttr& r) { r.fontSize = 1.0f / 3; })
                                         << "fontSize" << "0.333333";
        QTest::newRow("font size large") << RegionEdit([](NxFontAttr& r) { r.fontSize = 12345678; })
                                         << "fontSize" << "1.23457e+07";
        // Zero is a valid content type and must be written, just as an area of 0 is further down;
        // a test for non-zero would not do for these fields.
        QTest::newRow("content type") << RegionEdit([](NxFontAttr& r) { r.fontType = 0; }) << "fontType" << "0";
        // Only false reaches the file. True is the value of a fresh region, so a missing attribute
        // reads back correctly.
        QTest::newRow("min area flag true") << RegionEdit([](NxFontAttr&) {}) << "isMinAreaRect" << QString();
        QTest::newRow("min area flag false") << RegionEdit([](NxFontAttr& r) { r.isMinAreaRect = false; })
                                             << "isMinAreaRect" << "0";
        QTest::newRow("area") << RegionEdit([](NxFontAttr& r) { r.area = 0; }) << "area" << "0";
        QTest::newRow("orientation") << RegionEdit([](NxFontAttr& r) { r.orientation = 0.5f; }) << "orientation" << "0.5";
        QTest::newRow("paper type") << RegionEdit([](NxFontAttr& r) { r.paperType = 2; }) << "paperType" << "2";
        QTest::newRow("formatting") << RegionEdit([](NxFontAttr& r) { r.formatting = 3; }) << "formatting" << "3";
        QTest::newRow("formatting accuracy") << RegionEdit([](NxFontAttr& r) { r.formAcc = 9; }) << "formAcc" << "9";
        QTest::newRow("median height") << RegionEdit([](NxFontAttr& r) { r.medianWordHeight = 12.5f; })
                                       << "medianWordHeight" << "12.5";
        // These three fields are read when a file has them, as the reading table shows, but are
        // not written. They are therefore lost when a region goes through a file.
        QTest::newRow("accuracy never") << RegionEdit([](NxFontAttr& r) { r.accuracy = 0.5f; }) << "accuracy" << QString();
        QTest::newRow("line frequency never") << RegionEdit([](NxFontAttr& r) { r.lineFreq = 3; }) << "lineFreq" << QString();
        QTest::newRow("votes never") << RegionEdit([](NxFontAttr& r) { r.classVoting.at<float>(0, 1) = 1; })
                                     << "classVoting" << QString();
    }

    void writtenAttributes()
    {
        QFETCH(RegionEdit, edit);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        NxFontAttr region;
        edit(region);
        const NxAttributeMap attrs = firstStepAttributes(region);
        const auto it = attrs.find(key.toStdString());
        if (expected.isNull()) {
            // The message argument can be evaluated even when the check passes, so the conditional
            // keeps the end iterator from being dereferenced.
            QVERIFY2(it == attrs.end(), it == attrs.end() ? "" : it->second.c_str());
        } else {
            QVERIFY(it != attrs.end());
            QCOMPARE(QString::fromStdString(it->second), expected);
        }
        // Holds in every row: whatever the edit does, attrType is written.
        QCOMPARE(attrs.count("attrType"), size_t(1));
    }

    // Writing keeps the text as it is, and the cut to one word happens on reading, so "two words"
    // comes back as "two". A text with white space in it does not survive a round trip.
    void twoWordsAreWrittenWholeAndReadAsTheFirst()
    {
        NxFontAttr region = word("two words");
        const QString path = writeAlone(region);
        QVERIFY(gttest::readBytes(path).contains("text=\"two words\""));
        QCOMPARE(roundTrip(region).text, std::string("two"));
    }

    void readAttributes_data()
    {
        QTest::addColumn<NxAttributeMap>("attrs");
        QTest::addColumn<RegionEdit>("check");

        // White space before the word is skipped and the word ends at the next white space. The
        // umlaut and the sharp s take two bytes each in UTF-8 and have to come through unharmed.
        QTest::newRow("first word of text") << NxAttributeMap{{"text", "  Grüße aus Wien"}, {"fontType", "1"}}
                                            << RegionEdit([](NxFontAttr& r) { QCOMPARE(r.text, std::string("Grüße")); });
        QTest::newRow("word between tabs and line ends")
            << NxAttributeMap{{"text", "\t\r\n\v\fWien\f\tand more"}}
            << RegionEdit([](NxFontAttr& r) { QCOMPARE(r.text, std::string("Wien")); });
        // Only ASCII white space separates words. The no-break space and the em space are
        // multi-byte characters in UTF-8 and stay part of the word.
        QTest::newRow("no-break space inside the word")
            << NxAttributeMap{{"text", " 5\u00A0km\u2003x"}}
            << RegionEdit([](NxFontAttr& r) { QCOMPARE(r.text, std::string("5\u00A0km\u2003x")); });
        QTest::newRow("only white space keeps no word")
            << NxAttributeMap{{"text", " \t\n "}}
            << RegionEdit([](NxFontAttr& r) { QVERIFY(r.text.empty()); });
        // The values all differ, so a value stored in the wrong field would show. The fractions,
        // such as 0.25 and -0.125, are exact in binary, so no rounding enters the comparison.
        QTest::newRow("integers and floats")
            << NxAttributeMap{{"attrType", "3"}, {"area", "420"}, {"fontType", "2"}, {"formatting", "4"},
                              {"formAcc", "5"}, {"paperType", "1"}, {"orientation", "0.25"}, {"fontSize", "11.5"},
                              {"accuracy", "0.75"}, {"medianWordHeight", "9"}, {"lineFreq", "33"},
                              {"fontAngleRad", "-0.125"}, {"isMinAreaRect", "0"}}
            << RegionEdit([](NxFontAttr& r) {
                   QCOMPARE(r.attrType, 3);
                   QCOMPARE(r.area, 420);
                   QCOMPARE(r.fontType, 2);
                   QCOMPARE(r.formatting, 4);
                   QCOMPARE(r.formAcc, 5);
                   QCOMPARE(r.paperType, 1);
                   QCOMPARE(r.orientation, 0.25f);
                   QCOMPARE(r.fontSize, 11.5f);
                   QCOMPARE(r.accuracy, 0.75f);
                   QCOMPARE(r.medianWordHeight, 9.0f);
                   QCOMPARE(r.lineFreq, 33.0f);
                   QCOMPARE(r.fontAngleRad, -0.125);
                   QVERIFY(!r.isMinAreaRect);
               });
        QTest::newRow("colour triple") << NxAttributeMap{{"colorRGB", "10,20.5,30"}}
                                       << RegionEdit([](NxFontAttr& r) {
                                              QCOMPARE(r.colorRGB[0], 10.0f);
                                              QCOMPARE(r.colorRGB[1], 20.5f);
                                              QCOMPARE(r.colorRGB[2], 30.0f);
                                          });
        // Reading fills the three components and leaves the empty flag raised; it is the same flag
        // that decides whether a background is written.
        QTest::newRow("background keeps empty flag") << NxAttributeMap{{"bgColor", "1,2,3"}}
                                                     << RegionEdit([](NxFontAttr& r) {
                                                            QCOMPARE(r.bgColor.x, 1.0f);
                                                            QCOMPARE(r.bgColor.y, 2.0f);
                                                            QCOMPARE(r.bgColor.z, 3.0f);
                                                            QVERIFY(r.bgColor.empty);
                                                        });
        QTest::newRow("class votes") << NxAttributeMap{{"classVoting", "0.1,0.7,0.2"}}
                                     << RegionEdit([](NxFontAttr& r) {
                                            QCOMPARE(r.classVoting.at<float>(0, 0), 0.1f);
                                            QCOMPARE(r.classVoting.at<float>(0, 1), 0.7f);
                                            QCOMPARE(r.classVoting.at<float>(0, 2), 0.2f);
                                        });
        // Text that is no number yields -1 and not 0, which would pass for a real content type or
        // area. The colour has two numbers where three are expected, and its first channel stays
        // 0.
        QTest::newRow("numbers that do not parse") << NxAttributeMap{{"fontType", "print"}, {"area", ""}, {"fontSize", "x1"}, {"colorRGB", "1,2"}}
                                                   << RegionEdit([](NxFontAttr& r) {
                                                          QCOMPARE(r.fontType, -1);
                                                          QCOMPARE(r.area, -1);
                                                          QCOMPARE(r.fontSize, -1.0f);
                                                          QCOMPARE(r.colorRGB[0], 0.0f);
                                                      });
        // Keys that are not known are passed over without an error, and case counts: "Text" is not
        // "text", so the text stays empty.
        QTest::newRow("unknown keys") << NxAttributeMap{{"bogus", "5"}, {"Text", "x"}}
                                      << RegionEdit([](NxFontAttr& r) { QVERIFY(r.text.empty()); });
    }

    void readAttributes()
    {
        QFETCH(NxAttributeMap, attrs);
        QFETCH(RegionEdit, check);

        NxFontAttr region;
        // Starts as false so that the check below proves that the call itself asked to descend
        // into the element.
        bool descend = false;
        NxFontAttr* target = region.fromAttributeMap("AttrRegion", attrs, descend);
        QVERIFY(descend);
        // The first AttrRegion fills the record it is called on and creates no child, so the
        // returned target is the region itself.
        QCOMPARE(target, &region);
        // Has to remain the last step: a failed comparison inside the lambda leaves only the
        // lambda, so statements after this call would still run.
        check(region);
    }

    // A region without fontType counts as not yet filled, so the next nested AttrRegion is read
    // into the same record. Attributes of the inner element win: attrType goes from 4 to 3, while
    // paperType stays 2 because the inner element has none. The word then hangs directly below the
    // merged region.
    void regionWithoutContentTypeAbsorbsTheNextNestedRegion()
    {
        const NxFontAttr absorbed = readPage("<AttrRegion attrType=\"4\" paperType=\"2\">"
                                             "<AttrRegion attrType=\"3\" fontType=\"1\">"
                                             "<AttrRegion attrType=\"1\" fontType=\"1\" text=\"w\"/>"
                                             "</AttrRegion></AttrRegion>");
        QCOMPARE(absorbed.attrType, 3);
        QCOMPARE(absorbed.paperType, 2);
        QCOMPARE(absorbed.children.size(), size_t(1));
        QCOMPARE(absorbed.children[0].text, std::string("w"));

        // The same tree, but the outer region now has a content type. Even 0 counts as set, so the
        // inner region becomes a child and the word a grandchild.
        const NxFontAttr nested = readPage("<AttrRegion attrType=\"4\" fontType=\"0\">"
                                           "<AttrRegion attrType=\"3\" fontType=\"1\">"
                                           "<AttrRegion attrType=\"1\" fontType=\"1\" text=\"w\"/>"
                                           "</AttrRegion></AttrRegion>");
        QCOMPARE(nested.attrType, 4);
        QCOMPARE(nested.children.size(), size_t(1));
        QCOMPARE(nested.children[0].attrType, 3);
        QCOMPARE(nested.children[0].children.size(), size_t(1));
    }

    // The file holds four corners and the box is computed from them: (0,0), (4,0), (4,2) and (0,2)
    // give centre (2,1), size 4 x 2 and angle 0. The corner cache is not filled by reading, in
    // contrast to setMinAreaRect.
    void minAreaRectIsRebuiltFromItsPoints()
    {
        const NxFontAttr region = readPage("<AttrRegion fontType=\"1\"><minAreaRect>"
                                           "<Point x=\"0\" y=\"0\"/><Point x=\"4\" y=\"0\"/>"
                                           "<Point x=\"4\" y=\"2\"/><Point x=\"0\" y=\"2\"/>"
                                           "</minAreaRect></AttrRegion>");
        QVERIFY(region.minAreaRect);
        QCOMPARE(region.minAreaRect->center.x, 2.0f);
        QCOMPARE(region.minAreaRect->center.y, 1.0f);
        QCOMPARE(region.minAreaRect->size.x, 4.0f);
        QCOMPARE(region.minAreaRect->size.y, 2.0f);
        QCOMPARE(region.minAreaRect->angle, 0.0);
        QVERIFY(!region.cornerCache);
    }

    // The rows cover lists that are complete, too short, too long, outside any list element, or
    // one after the other. A box needs four corners and bounds need two points.
    void pointLists_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<bool>("hasBounds");

        QTest::newRow("bounding box") << QByteArray("<BBRect><Point x=\"1\" y=\"2\"/><Point x=\"11\" y=\"7\"/></BBRect>")
                                      << false << true;
        QTest::newRow("three corners") << QByteArray("<minAreaRect><Point x=\"1\" y=\"2\"/><Point x=\"3\" y=\"2\"/><Point x=\"3\" y=\"4\"/></minAreaRect>")
                                       << false << false;
        // A point outside minAreaRect and BBRect belongs to no shape and must create neither.
        QTest::newRow("stray point") << QByteArray("<Point x=\"1\" y=\"2\"/>") << false << false;
        // The fifth point is ignored. Had (99,99) been taken in, the centre and width checked
        // below would no longer be 2 and 4.
        QTest::newRow("five corners") << QByteArray("<minAreaRect><Point x=\"0\" y=\"0\"/><Point x=\"4\" y=\"0\"/><Point x=\"4\" y=\"2\"/>"
                                                    "<Point x=\"0\" y=\"2\"/><Point x=\"99\" y=\"99\"/></minAreaRect>")
                                      << true << false;
        // The second list must start counting afresh, or its two points would be taken as corners
        // five and six of the box before it.
        QTest::newRow("box then bounds") << QByteArray("<minAreaRect><Point x=\"0\" y=\"0\"/><Point x=\"4\" y=\"0\"/><Point x=\"4\" y=\"2\"/>"
                                                       "<Point x=\"0\" y=\"2\"/></minAreaRect>"
                                                       "<BBRect><Point x=\"1\" y=\"2\"/><Point x=\"11\" y=\"7\"/></BBRect>")
                                         << true << true;
    }

    void pointLists()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, hasBox);
        QFETCH(bool, hasBounds);

        const NxFontAttr region = readPage("<AttrRegion fontType=\"1\">" + content + "</AttrRegion>");
        QCOMPARE(bool(region.minAreaRect), hasBox);
        // Every row that expects a box uses the same 4 x 2 rectangle, so fixed numbers serve for
        // all of them.
        if (hasBox) {
            QCOMPARE(region.minAreaRect->center.x, 2.0f);
            QCOMPARE(region.minAreaRect->size.x, 4.0f);
        }
        // The pointer alone does not prove that there are bounds, because the second point may
        // still be absent; its empty flag tells. The pointer is tested first, as the flag cannot
        // be reached without it.
        QCOMPARE(bool(region.bbRect) && !region.bbRect->lowerRight.empty, hasBounds);
        if (hasBounds) {
            QCOMPARE(region.bbRect->upperLeft.x, 1.0f);
            QCOMPARE(region.bbRect->upperLeft.y, 2.0f);
            QCOMPARE(region.bbRect->lowerRight.x, 11.0f);
            QCOMPARE(region.bbRect->lowerRight.y, 7.0f);
            // The size follows from the two points: 11 - 1 = 10 wide and 7 - 2 = 5 high.
            QCOMPARE(region.bbRect->size.x, 10.0f);
            QCOMPARE(region.bbRect->size.y, 5.0f);
        }
    }

    void geometryRoundTrip_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("storedAngle");

        QTest::newRow("level") << 40.0f << 10.0f << 0.0 << 0.0;
        QTest::newRow("tilted") << 40.0f << 10.0f << 0.3 << 0.3;
        QTest::newRow("steep") << 30.0f << 12.0f << -1.2 << -1.2;
        // The longer side is stored as the width. A box of 10 x 40 at angle 0 is kept as 40 x 10
        // turned by -pi / 2, which covers the same area.
        QTest::newRow("taller than wide") << 10.0f << 40.0f << 0.0 << -pi / 2;
    }

    void geometryRoundTrip()
    {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(double, angle);
        QFETCH(double, storedAngle);

        NxFontAttr region = word("w");
        region.setMinAreaRect(NxBox(NxVector(width, height), NxVector(100, 50), angle));
        region.bbRect.reset(new NxRect(5, 6, 70, 80));
        QCOMPARE(region.minAreaRect->angle, storedAngle);
        QVERIFY(region.cornerCache);

        const NxFontAttr back = roundTrip(region);
        QVERIFY(back.minAreaRect);
        QVERIFY(!back.cornerCache);
        // The box is rebuilt from corner points that went through decimal text, so it is compared
        // within a tolerance and against the sorted sides, not the sides passed in.
        QVERIFY(std::abs(back.minAreaRect->center.x - 100) < 1e-3);
        QVERIFY(std::abs(back.minAreaRect->center.y - 50) < 1e-3);
        QVERIFY(std::abs(back.minAreaRect->size.x - std::max(width, height)) < 1e-3);
        QVERIFY(std::abs(back.minAreaRect->size.y - std::min(width, height)) < 1e-3);
        // A rectangle turned by pi is the same rectangle, so the angle may come back half a turn
        // away. The remainder removes that: pi / 2 against -pi / 2 differs by pi and leaves 0.
        const double turn = std::remainder(back.minAreaRect->angle - storedAngle, pi);
        QVERIFY2(std::abs(turn) < 1e-4, QByteArray::number(back.minAreaRect->angle).constData());
        QVERIFY(back.bbRect);
        QCOMPARE(back.bbRect->upperLeft.x, 5.0f);
        // NxRect takes x, y, width and height, so the lower edge is 6 + 80 = 86.
        QCOMPARE(back.bbRect->lowerRight.y, 86.0f);
        QCOMPARE(back.bbRect->size.x, 70.0f);
    }

    // Sends three levels through a file and expects the same nesting and order. The root needs its
    // fontType, even if only 0, because without it the block would merge into it. File name and
    // image size belong to the page, not to the region's element, and must come back as well.
    void treeRoundTrip()
    {
        NxFontAttr root;
        root.attrType = 4;
        root.fontType = 0;
        root.setFilename("scan-3.png");
        root.setImageWidth(640);
        root.setImageHeight(480);
        NxFontAttr block;
        block.attrType = 3;
        block.fontType = 1;
        block.children = {word("eins"), word("zwei", 2)};
        root.children = {block, word("drei")};

        const NxFontAttr back = roundTrip(root);
        QCOMPARE(back.getFilename(), std::string("scan-3.png"));
        QCOMPARE(back.getImageWidth(), 640);
        QCOMPARE(back.getImageHeight(), 480);
        QCOMPARE(back.attrType, 4);
        QCOMPARE(back.children.size(), size_t(2));
        QCOMPARE(back.children[0].children.size(), size_t(2));
        QCOMPARE(back.children[0].children[1].text, std::string("zwei"));
        QCOMPARE(back.children[0].children[1].fontType, 2);
        QCOMPARE(back.children[1].text, std::string("drei"));
    }

    // Regions move as a list of them grows: each keeps its class votes,
    // also after the region it came from is gone.
    void movesKeepClassVotes()
    {
        // No space is reserved, so the vector reallocates several times while it grows and its
        // regions are relocated each time. The votes k differ per region and would reveal a
        // mix-up.
        std::vector<NxFontAttr> regions;
        for (int k = 0; k < 40; ++k) {
            NxFontAttr region = word("w");
            region.classVoting.at<float>(0, 1) = float(k);
            regions.push_back(std::move(region));
        }
        // Gives one region a matrix whose shape is not the usual 1 x 3, so a move that relies on
        // the fresh shape would fail for it.
        regions[7].classVoting = cv::Mat::ones(2, 2, CV_32F) * 7;
        for (int k = 0; k < 40; ++k) {
            if (k != 7)
                QCOMPARE(regions[size_t(k)].classVoting.at<float>(0, 1), float(k));
        }

        // Held on the heap so that it can be destroyed while the region moved out of it lives on.
        // The votes of region 3 thus pass through two moves.
        std::unique_ptr<NxFontAttr> source(new NxFontAttr(std::move(regions[3])));
        NxFontAttr taken(std::move(*source));
        NxFontAttr assigned;
        assigned = std::move(regions[5]);
        NxFontAttr odd(std::move(regions[7]));
        NxFontAttr oddCopy(odd);
        // Destroys all the regions that were moved from before anything is checked. Votes that
        // still pointed into one of them would now refer to freed memory.
        regions.clear();
        source.reset();
        QCOMPARE(taken.classVoting.at<float>(0, 1), 3.0f);
        QCOMPARE(assigned.classVoting.at<float>(0, 1), 5.0f);
        QCOMPARE(odd.classVoting.rows, 2);
        QCOMPARE(odd.classVoting.at<float>(1, 1), 7.0f);
        QCOMPARE(oddCopy.classVoting.at<float>(1, 1), 7.0f);
        // Copying a cv::Mat normally shares its data, so separate data pointers show that the
        // region's copy constructor clones the votes.
        QVERIFY(oddCopy.classVoting.data != odd.classVoting.data);
    }

    // Changes every owned part of a copy, namely box, bounds, corner cache, votes and children,
    // and expects the original to keep its values. Assignment is held to the same rule.
    void copiesAreDeep()
    {
        NxFontAttr original = word("w");
        original.setMinAreaRect(NxBox(NxVector(4, 2), NxVector(2, 1), 0));
        original.bbRect.reset(new NxRect(0, 0, 4, 2));
        original.classVoting.at<float>(0, 0) = 0.5f;
        original.children.push_back(word("child"));

        NxFontAttr copy(original);
        copy.minAreaRect->center.x = 99;
        copy.bbRect->upperLeft.x = 99;
        (*copy.cornerCache)[0].x = 99;
        copy.classVoting.at<float>(0, 0) = 9;
        copy.children[0].text = "changed";

        QCOMPARE(original.minAreaRect->center.x, 2.0f);
        QCOMPARE(original.bbRect->upperLeft.x, 0.0f);
        QCOMPARE((*original.cornerCache)[0].x, 0.0f);
        QCOMPARE(original.classVoting.at<float>(0, 0), 0.5f);
        QCOMPARE(original.children[0].text, std::string("child"));

        NxFontAttr assigned;
        assigned = original;
        QVERIFY(assigned.minAreaRect.get() != original.minAreaRect.get());
        QCOMPARE(assigned.minAreaRect->center.x, 2.0f);
        QVERIFY(assigned.classVoting.data != original.classVoting.data);

        // Assigning through a reference to itself must leave the region whole, so the operator may
        // not clear its members before it has read them.
        NxFontAttr& self = assigned;
        assigned = self;
        QCOMPARE(assigned.children.size(), size_t(1));

        // Assigning a region its own child replaces the region by that child.
        assigned = assigned.children[0];
        // The source lay inside the target's own child list, so its content had to be taken before
        // that list was freed.
        QCOMPARE(assigned.text, std::string("child"));
        QVERIFY(assigned.children.empty());
    }

    // Setting the box also sorts its sides, 2 x 4 becoming 4 x 2 at -pi / 2, and fills the corner
    // cache.
    void geometryIsSetAndCleared()
    {
        NxFontAttr region;
        region.setMinAreaRect(NxBox(NxVector(2, 4), NxVector(10, 10), 0));
        QCOMPARE(region.minAreaRect->size.x, 4.0f);
        QCOMPARE(region.minAreaRect->angle, -pi / 2);
        QVERIFY(region.cornerCache);
        // The cache must match the box as stored after sorting, corner by corner and in the same
        // order.
        const NxCorners expected(*region.minAreaRect);
        for (int i = 0; i < 4; ++i)
            QCOMPARE((*region.cornerCache)[i], expected[i]);

        region.bbRect.reset(new NxRect(1, 1, 2, 2));
        // Clears the cache along with the box and the bounds, as corners left behind would
        // describe a box that is gone.
        region.clearGeometry();
        QVERIFY(!region.minAreaRect);
        QVERIFY(!region.bbRect);
        QVERIFY(!region.cornerCache);
    }

    // Equality looks at the file name alone: b has another text and still equals a. The overload
    // for strings compares with the same name.
    void equalsComparesFileNames()
    {
        NxFontAttr a;
        NxFontAttr b = word("different");
        a.setFilename("scan-1.png");
        b.setFilename("scan-1.png");
        QVERIFY(a.equals(b));

        b.setFilename("scan-2.png");
        QVERIFY(!a.equals(b));
        QVERIFY(a.equals(std::string("scan-1.png")));
        QVERIFY(!a.equals(std::string("x")));
    }

    void baseRecord()
    {
        NxXmlData record;
        QVERIFY(record.isEmpty());
        record.setFilename("scan-3.png");
        record.setImageWidth(20);
        record.setImageHeight(10);
        QVERIFY(!record.isEmpty());
        QCOMPARE(record.toString(), std::string("filename: scan-3.png\n"));

        // The name and the attributes are deliberately non-empty before nextElement is called, so
        // the checks below show that the base record clears both.
        std::string name;
        NxAttributeMap attrs;
        record.getPageAttributes(name, attrs);
        QCOMPARE(name, std::string("Page"));
        // The extra parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the argument at the commas.
        QCOMPARE(attrs, (NxAttributeMap{{"imageFilename", "scan-3.png"}, {"imageWidth", "20"}, {"imageHeight", "10"}}));

        name = "x";
        int level = 0;
        QVERIFY(!record.nextElement(name, attrs, level));
        QVERIFY(name.empty());
        QVERIFY(attrs.empty());
        // A level of -1 with an empty name means that the current element is closed. The base
        // record has no elements of its own, so it answers this at once.
        QCOMPARE(level, -1);
        bool descend = true;
        // The base record takes in no element: it returns itself and lowers descend, so the
        // content of the element is not entered.
        QCOMPARE(record.fromAttributeMap("AttrRegion", {}, descend), &record);
        QVERIFY(!descend);
    }

    void regionReport_data()
    {
        QTest::addColumn<RegionEdit>("edit");
        QTest::addColumn<QString>("expected");

        // Shows the rounding: 0.876 prints as 87.6%, 12.345 as 12.35, the colour as whole numbers
        // (20.6 becomes 21) and votes with three digits. With a box, its own line takes the place
        // of the font angle.
        QTest::newRow("word with box")
            << RegionEdit([](NxFontAttr& r) {
                   r.fontType = 1;
                   r.accuracy = 0.876f;
                   r.fontSize = 12.345f;
                   r.area = 80;
                   r.colorRGB = {{10.4f, 20.6f, 30}};
                   r.classVoting.at<float>(0, 0) = 0.1234f;
                   r.classVoting.at<float>(0, 1) = 0.5f;
                   r.setMinAreaRect(NxBox(NxVector(4, 2), NxVector(2, 1), 0));
               })
            << "      WORD (print: 87.6%) \n"
               "      center: <2, 1> size: <4, 2> angle: 0\n"
               " | size: 12.35 | area: 80 | color: 10 21 30 | voting: (0.123 0.5 0)\n"
               "      \n";
        // A content type without a name is printed as UNKNOWN with its number, and an accuracy
        // that was not set as 0%. The slant is held in radians and reported in degrees, so pi / 4
        // gives 45. Blocks also get the line with frequency and formatting, which words do not.
        QTest::newRow("text block without box")
            << RegionEdit([](NxFontAttr& r) {
                   r.attrType = 3;
                   r.fontType = 7;
                   r.fontAngleRad = pi / 4;
                   r.lineFreq = 2.5f;
                   r.formatting = 1;
                   r.formAcc = 2;
               })
            << "  TEXT BLOCK (UNKNOWN: 7 0%) \n"
               "  font angle: 45 | size: -1 | area: -1 | color: 0 0 0 | voting: (0 0 0)\n"
               "  line frequency: 2.5 formatting: 1 formatting acc: 2\n"
               "  \n";
        // An empty vote matrix drops the voting part, where a matrix of zeros would print (0 0 0).
        // The slant that was never set shows as 0.
        QTest::newRow("page attributes without votes")
            << RegionEdit([](NxFontAttr& r) {
                   r.attrType = 4;
                   r.fontType = 0;
                   r.classVoting = cv::Mat();
               })
            << " GLOBAL ATTRIBUTES (no text: 0%) \n"
               " font angle: 0 | size: -1 | area: -1 | color: 0 0 0\n"
               " line frequency: -1 formatting: 0 formatting acc: 0\n"
               " \n";
        // An unknown attrType gives no heading and no indentation, yet the report is still
        // produced.
        QTest::newRow("unknown level") << RegionEdit([](NxFontAttr& r) {
                                              r.attrType = 9;
                                              r.fontType = 2;
                                          })
                                       << " (manuscript: 0%) \n"
                                          "font angle: 0 | size: -1 | area: -1 | color: 0 0 0 | voting: (0 0 0)\n"
                                          "\n";
    }

    void regionReport()
    {
        QFETCH(RegionEdit, edit);
        QFETCH(QString, expected);
        NxFontAttr region;
        edit(region);
        QCOMPARE(QString::fromStdString(region.toString()), expected);
    }

    // Spells out the protocol between a record and its writer. A returned pointer is a child that
    // the caller has to walk itself, a name is an element to write, and neither means close. Level
    // 1 leaves the element open for what follows, level 0 is a leaf such as a point.
    void writingWalksTheTreeInOrder()
    {
        NxFontAttr region = word("w");
        region.setMinAreaRect(NxBox(NxVector(4, 2), NxVector(2, 1), 0));
        region.bbRect.reset(new NxRect(0, 0, 4, 2));
        region.children = {word("a"), word("b")};

        QStringList steps;
        region.resetIterator();
        // The bound ends the loop even if the record never reports its end; the comparison below
        // then fails instead of the test hanging.
        for (int guard = 0; guard < 50; ++guard) {
            std::string name;
            NxAttributeMap attrs;
            int level = 0;
            NxFontAttr* child = region.nextElement(name, attrs, level);
            if (child)
                steps << "child:" + QString::fromStdString(child->text);
            else if (!name.empty())
                steps << QString::fromStdString(name) + ":" + QString::number(level)
                             + (attrs.count("x") ? "@" + QString::fromStdString(attrs["x"] + "," + attrs["y"]) : QString());
            else
                steps << "end";
            // The first three ends close the box, the bounds and the region. The fourth shows that
            // a finished record goes on answering with an end.
            if (name.empty() && !child && steps.count("end") == 4)
                break;
        }
        QCOMPARE(steps.join(' '),
                 QString("AttrRegion:1 minAreaRect:1 Point:0@0,0 Point:0@4,0 Point:0@4,2 Point:0@0,2 end "
                         "BBRect:1 Point:0@0,0 Point:0@4,2 end child:a child:b end end"));
    }

    // Each write has to start the walk from the beginning again, for the root and its children;
    // otherwise the second file would lack elements.
    void recordWrittenTwiceGivesTheSameFile()
    {
        NxFontAttr root = word("root", 0);
        root.children = {word("a"), word("b")};
        NxBaseXMLParser<NxFontAttr> parser(dir.path().toStdString(), "twice_attributes.xml");
        parser.addData(root);
        parser.write(true);
        const QByteArray first = gttest::readBytes(dir.filePath("twice_attributes.xml"));
        parser.write(true);
        const QByteArray second = gttest::readBytes(dir.filePath("twice_attributes.xml"));
        written << dir.filePath("twice_attributes.xml");
        // Makes sure that the first file reached the last child, since two files cut short in the
        // same way would also be equal.
        QVERIFY(first.contains("text=\"b\""));
        // Only the part from the Page element on is compared; the header before it is not held to
        // be equal.
        QCOMPARE(second.mid(second.indexOf("<Page")), first.mid(first.indexOf("<Page")));
    }

    // Text lines

    void linesAreWrittenLastFirst()
    {
        NxLineXml record;
        record.setFilename("scan-3.png");
        record.lines = {NxLine(1, 1, 10, 1), NxLine(2, 2, 20, 2), NxLine(3, 3, 30, 3)};
        const QString name = "lines_attributes.xml";
        NxBaseXMLParser<NxLineXml> writer(dir.path().toStdString(), name.toStdString());
        writer.addData(record);
        writer.write(true);
        written << dir.filePath(name);

        const QByteArray bytes = gttest::readBytes(dir.filePath(name));
        const int c = bytes.indexOf("xS=\"3\"");
        const int b = bytes.indexOf("xS=\"2\"");
        const int a = bytes.indexOf("xS=\"1\"");
        // indexOf gives -1 for text that is not found; asking for c above 0 and rising positions
        // rules that out for all three.
        QVERIFY(c > 0 && c < b && b < a);

        NxBaseXMLParser<NxLineXml> reader(dir.path().toStdString(), name.toStdString());
        reader.read("Page");
        const NxLineXml back = reader.getFirst();
        QCOMPARE(back.lines.size(), size_t(3));
        QCOMPARE(back.lines[0].getStart().x, 3.0f);
        QCOMPARE(back.lines[1].getStart().x, 2.0f);
        QCOMPARE(back.lines[2].getStart().x, 1.0f);
        QCOMPARE(back.lines[2].getEnd().x, 10.0f);
        QCOMPARE(QString::fromStdString(back.toString()), QString("filename: scan-3.png\nnum lines: 3"));
    }

    void lineStoredRightToLeftComesBackOrdered()
    {
        NxLineXml record;
        bool descend = false;
        // Start is the left end whichever way the line was stored. From (50,7) to (5,9) both
        // coordinates change places together, giving start (5,9) and end (50,7).
        record.fromAttributeMap("textlines", {{"xS", "50"}, {"yS", "7"}, {"xE", "5"}, {"yE", "9"}}, descend);
        QVERIFY(descend);
        record.fromAttributeMap("textlines", {{"xS", "4"}}, descend);
        QCOMPARE(record.lines.size(), size_t(2));
        QCOMPARE(record.lines[0].getStart().x, 5.0f);
        QCOMPARE(record.lines[0].getStart().y, 9.0f);
        QCOMPARE(record.lines[0].getEnd().x, 50.0f);
        QCOMPARE(record.lines[0].getEnd().y, 7.0f);
        // Missing coordinates read as 0.
        QCOMPARE(record.lines[1].getStart().x, 0.0f);
        // With xE absent the line runs from 4 to 0, which is right to left, so its ends are
        // swapped as well.
        QCOMPARE(record.lines[1].getEnd().x, 4.0f);
        // An element with another name adds no line, even if it carries a line's attributes.
        record.fromAttributeMap("AttrRegion", {{"xS", "4"}}, descend);
        QVERIFY(!descend);
        QCOMPARE(record.lines.size(), size_t(2));
    }

    void cropBox_data()
    {
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QStringList>("expected"); // cropX, cropY, cropW, cropH

        // Halves go to the even neighbour: 10.5 gives 10, 3.5 gives 4 and 100.5 gives 100, where
        // rounding up would give 11 and 101.
        QTest::newRow("halves to even") << QRectF(10.5, 3.5, 100.5, 40.4) << QStringList{"10", "4", "100", "40"};
        QTest::newRow("empty box") << QRectF() << QStringList{"0", "0", "0", "0"};
        // The rule holds below zero too: -5.5 gives -6. A million is written out in digits and not
        // as 1e+06, so crop values are formatted as integers.
        QTest::newRow("negative size") << QRectF(-2.6, 0, -5.5, 1e6) << QStringList{"-3", "0", "-6", "1000000"};
    }

    void cropBox()
    {
        QFETCH(QRectF, crop);
        QFETCH(QStringList, expected);

        NxLineXml record;
        record.crop = NxRect(float(crop.x()), float(crop.y()), float(crop.width()), float(crop.height()));
        record.resetIterator();
        std::string name;
        NxAttributeMap attrs;
        int level = 0;
        QVERIFY(!record.nextElement(name, attrs, level));
        QCOMPARE(name, std::string("nxTextLines"));
        QCOMPARE(level, 1);
        QCOMPARE(QStringList({QString::fromStdString(attrs["cropX"]), QString::fromStdString(attrs["cropY"]),
                              QString::fromStdString(attrs["cropW"]), QString::fromStdString(attrs["cropH"])}),
                 expected);
        // Catches an attribute beyond the four that were compared.
        QCOMPARE(attrs.size(), size_t(4));

        // No lines: the element closes right away and stays closed.
        name.clear();
        record.nextElement(name, attrs, level);
        QVERIFY(name.empty());
        QCOMPARE(level, -1);
        // Reset so that the following -1 must come from the next call and is not left over from
        // the last one.
        level = 0;
        record.nextElement(name, attrs, level);
        QCOMPARE(level, -1);

        bool descend = false;
        NxLineXml back;
        // Uses the map as the first step filled it, so the test also relies on the closing steps
        // leaving the attributes alone.
        back.fromAttributeMap("nxTextLines", attrs, descend);
        QVERIFY(descend);
        QCOMPARE(back.crop.upperLeft.x, expected[0].toFloat());
        // The comparison is with the rounded numbers, since the fractions of the crop box are not
        // in the file.
        QCOMPARE(back.crop.size.y, expected[3].toFloat());
    }

    void recordWithoutLinesIsABareElement()
    {
        NxLineXml record;
        record.crop = NxRect(1, 2, 3, 4);
        NxBaseXMLParser<NxLineXml> writer(dir.path().toStdString(), "nolines_attributes.xml");
        writer.addData(record);
        writer.write(true);
        written << dir.filePath("nolines_attributes.xml");
        // Without lines the element closes itself, and its attributes come in alphabetical order,
        // not in the order of the box's fields.
        QVERIFY(gttest::readBytes(dir.filePath("nolines_attributes.xml"))
                    .contains("\n        <nxTextLines cropH=\"4\" cropW=\"3\" cropX=\"1\" cropY=\"2\" />\n"));
    }

    // Must stay behind every test that writes a file, because it sees only the paths gathered so
    // far. Run on its own, it finds the list empty and is skipped, as it is where xmllint is not
    // installed.
    void xmllintAcceptsEveryWrittenFile()
    {
        if (gttest::xmllintPath().isEmpty())
            QSKIP("xmllint is not installed");
        if (written.isEmpty())
            QSKIP("no file was written in this run");
        for (const QString& path : written)
            QVERIFY2(gttest::xmllintErrors(path).isEmpty(), qPrintable(path + ": " + gttest::xmllintErrors(path)));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included below, after the class definition.
GLYPHMARK_TEST_MAIN(TestXmlRecords)
#include "tst_xmlrecords.moc"
