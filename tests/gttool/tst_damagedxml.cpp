// Ground-truth files that are damaged, cut off, oversized or hold values no
// page can have: reading refuses them with a reason for the user, never
// reads outside its buffers, and keeps every coordinate of a page finite.

#include "TestSupport.h"
#include "GtTestFiles.h"

#include "gttool/NxGT.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxBox.h"
#include "nxcore/NxCorners.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <cmath>
#include <memory>

using namespace mrk;

namespace {

QByteArray pageWith(const QByteArray& regions)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts><Page imageFilename=\"p.png\" imageHeight=\"300\" "
           "imageWidth=\"400\"><AttrRegion attrType=\"4\" fontType=\"0\">"
           + regions + "</AttrRegion></Page></PcGts>\n";
}

QByteArray wordWithCorners(const QByteArray& text, const QList<QPair<QByteArray, QByteArray>>& points)
{
    QByteArray list;
    for (const auto& p : points)
        list += "<Point x=\"" + p.first + "\" y=\"" + p.second + "\"/>";
    return "<AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + text + "\"><minAreaRect>" + list
           + "</minAreaRect></AttrRegion>";
}

// A document type right after the declaration of page.
QByteArray withDoctype(const QByteArray& doctype, QByteArray page)
{
    return page.insert(page.indexOf("?>") + 2, "\n" + doctype);
}

bool finite(const NxVector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

class TestDamagedXml : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Reads bytes the way the loader does: parse, both record kinds, page.
    struct Read {
        bool parsed = false;
        std::string problem;
        NxFontAttr root;
        NxLineXml lines;
        std::unique_ptr<NxGT> page;
    };
    Read read(const QByteArray& bytes, const NxXmlLimits& limits = NxXmlLimits())
    {
        Read r;
        TiXmlDocument doc;
        r.parsed = NxXmlFile::parse(bytes.toStdString(), "t_attributes.xml", doc, &r.problem, limits);
        if (r.parsed) {
            NxBaseXMLParser<NxFontAttr> regions(tmp.path().toStdString(), "t_attributes.xml");
            regions.setDocument(doc);
            regions.read("Page");
            r.root = regions.getFirst();
            NxBaseXMLParser<NxLineXml> lines(tmp.path().toStdString(), "t_attributes.xml");
            lines.setDocument(doc);
            lines.read("Page");
            r.lines = lines.getFirst();
        }
        r.page.reset(createGT(r.root));
        return r;
    }

private slots:
    void cleanup() { QSettings().clear(); }

    // A file cut off by a crash or a full disk inside a multi-byte character
    // made the XML library read past its buffer; under AddressSanitizer any
    // such read fails this test.
    void cutInsideCharacter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("attribute value, 2-byte character")
            << QByteArray("<PcGts><Page imageFilename=\"a file cut inside a name \xC3");
        QTest::newRow("text, 3-byte character") << QByteArray("<PcGts><Metadata><Creator>Kestrelworks \xE2\x82");
        QTest::newRow("single-quoted value, 4-byte character")
            << QByteArray("<PcGts><Page><AttrRegion attrType=\"1\" text='ok \xF0\x9F\x98");
    }
    void cutInsideCharacter()
    {
        QFETCH(QByteArray, bytes);
        const Read r = read(bytes);
        QVERIFY(!r.parsed);
        QVERIFY2(QString::fromStdString(r.problem).contains("cut off"), r.problem.c_str());
        QVERIFY(r.page->regions.empty());

        // The same through the file, which the loader and the writer read.
        const QString path = tmp.filePath("cut_attributes.xml");
        QVERIFY(gttest::writeBytes(path, bytes));
        TiXmlDocument doc;
        std::string problem;
        QVERIFY(!NxXmlFile::load(QFile::encodeName(path).toStdString(), "cut_attributes.xml", doc, &problem));
        QVERIFY(QString::fromStdString(problem).contains("cut off"));
        NxBaseXMLParser<NxFontAttr> parser(tmp.path().toStdString(), "cut_attributes.xml");
        QVERIFY(parser.read("Page").empty());
    }

    // Broken characters that are not at the very end (the next bytes are
    // there, but are no continuation) never make the parser leave the text.
    void brokenCharactersBeforeTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("4-byte lead before the last tag") << QByteArray("<PcGts><Page imageFilename=\"\xF0\"/></PcGts>");
        QTest::newRow("lead byte, then end of tag") << QByteArray("<PcGts><Page>\xF4<");
        QTest::newRow("lead byte one before the end") << QByteArray("<PcGts><Page>\xF0" "a");
    }
    void brokenCharactersBeforeTheEnd()
    {
        QFETCH(QByteArray, bytes);
        const Read r = read(bytes);
        QVERIFY(!r.parsed || r.page->regions.empty());
    }

    void reasonsForTheUser_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray("") << "it is empty";
        QTest::newRow("cut off in a tag") << QByteArray("<PcGts><Page><AttrRegion attrType=\"4\"")
                                          << "it is not well-formed XML (";
        QTest::newRow("wrong end tag") << QByteArray("<PcGts><Page></Pgae></PcGts>") << "line 1, column";
        // Where the parser stopped, counted in lines and characters with tabs
        // to the next multiple of four, as editors show it.
        QTest::newRow("wrong end tag after tabs and accents")
            << QByteArray("<PcGts>\n<Page>\n\t<AttrRegion text=\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\">\t</Attr>\n</Page></PcGts>")
            << "(Error reading end tag at line 3, column 33)";
        QTest::newRow("unclosed element after CRLF lines")
            << QByteArray("<PcGts>\r\n<Page>\r\n  <AttrRegion attrType=\"1\"\r\n</PcGts>")
            << "(Error reading Attributes at line 4, column 1)";
        // The parser stopped at a zero byte and kept what it had read; saving
        // then wrote the broken character before it into a file that no
        // longer read.
        QTest::newRow("zero byte") << QByteArray("<PcGts xmlns=\"x\0\0\"><Page/>\n</PcGts>", 35)
                                   << "it holds a zero byte at line 1, so it is damaged";
        QTest::newRow("broken character before a zero byte")
            << QByteArray("<PcGts xmlns=\"x\xF1\0\0\"><Page/>\n</PcGts>", 36) << "not UTF-8 text at line 1";
        QTest::newRow("not UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts><Page "
                                                 "imageFilename=\"Gr\xFC\xDF" "e.png\"/></PcGts>")
                                   << "it holds a byte that is not UTF-8 text at line 2, so it is damaged";
        QTest::newRow("surrogate") << QByteArray("<PcGts><Page imageFilename=\"\xED\xA0\x80\"/></PcGts>")
                                   << "not UTF-8";
        // Entities TinyXML would read half ("&lol9;" as "lol9;"): refused, named.
        QByteArray laughs = "<!DOCTYPE PcGts [<!ENTITY lol0 \"lol\">";
        for (int n = 1; n <= 9; ++n)
            laughs += QString("<!ENTITY lol%1 \"%2\">").arg(n).arg(QString("&lol%1;").arg(n - 1).repeated(10)).toUtf8();
        laughs += "]>";
        QTest::newRow("entity naming a file")
            << withDoctype("<!DOCTYPE PcGts [<!ENTITY lol9 SYSTEM \"/etc/passwd\">]>", pageWith(wordWithCorners("&lol9;", {})))
            << "it uses the entity &lol9; that names another file";
        QTest::newRow("entity not declared")
            << pageWith(wordWithCorners("&lol9;", {})) << "it uses the entity &lol9; without declaring it";
        QTest::newRow("billion laughs in a text")
            << withDoctype(laughs, pageWith("<AttrRegion attrType=\"1\" fontType=\"1\">&lol9;</AttrRegion>"))
            << "its entities expand without end or beyond any page";
        QTest::newRow("billion laughs") << withDoctype(laughs, pageWith(wordWithCorners("&lol9;", {})))
                                        << "its entities expand without end or beyond any page";
        // Long runs of plain text before the damage, ending at every place
        // of an eight-byte step.
        for (int run = 7; run <= 17; run += 5) {
            const QByteArray text(run, 'x');
            QTest::addRow("zero byte after %d letters", run)
                << "<PcGts>\n<Page imageFilename=\"" + text + QByteArray("\0\"/></PcGts>", 11)
                << "it holds a zero byte at line 2, so it is damaged";
            QTest::addRow("broken character after %d letters", run)
                << "<PcGts>\n\n<Page imageFilename=\"" + text + "\xC3(\"/></PcGts>"
                << "it holds a byte that is not UTF-8 text at line 3, so it is damaged";
        }
    }
    void reasonsForTheUser()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const Read r = read(bytes);
        QVERIFY(!r.parsed);
        QVERIFY2(QString::fromStdString(r.problem).contains(reason), r.problem.c_str());
    }

    // An entity the file declares reads as its text in a value, as in a text.
    void declaredEntitiesAreExpanded()
    {
        const QByteArray bytes = withDoctype("<!DOCTYPE PcGts [<!ENTITY lol9 \"ha&amp;ha\"><!ENTITY w \"&lol9;!\">]>",
                                             pageWith(wordWithCorners("&w;", {{"1", "2"}, {"5", "2"}, {"5", "6"}, {"1", "6"}})));
        const Read r = read(bytes);
        QVERIFY2(r.parsed, r.problem.c_str());
        QCOMPARE(int(r.page->regions.size()), 1);
        QCOMPARE(QString::fromStdString(r.page->regions[0].text), QString("ha&ha!"));
    }

    // A 200 MB file is refused by its size before a byte of it is read, and
    // the message names both sizes and the setting.
    void hugeFileRefusedEarly()
    {
        const QString path = tmp.filePath("huge_attributes.xml");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("<PcGts><Page>") > 0);
            QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse: no time, no disk
        }
        TiXmlDocument doc;
        std::string problem;
        QVERIFY(!NxXmlFile::load(QFile::encodeName(path).toStdString(), "huge_attributes.xml", doc, &problem));
        QCOMPARE(QString::fromStdString(problem),
                 QString("it is 200 MB, more than the 20 MB that the setting \"NxLoader/maxGtFileMB\" allows"));

        // The setting moves the limit.
        QSettings().setValue("NxLoader/maxGtFileMB", 1);
        QVERIFY(gttest::writeBytes(path, pageWith(QByteArray(2 * 1024 * 1024, ' '))));
        QVERIFY(!NxXmlFile::load(QFile::encodeName(path).toStdString(), "huge_attributes.xml", doc, &problem));
        QVERIFY(QString::fromStdString(problem).contains("more than the 1 MB"));
        QSettings().setValue("NxLoader/maxGtFileMB", 3);
        QVERIFY(NxXmlFile::load(QFile::encodeName(path).toStdString(), "huge_attributes.xml", doc, &problem));
    }

    // The depth and attribute count measured before parsing never fall
    // below what the parser meets: markup inside comments, character data
    // and quoted values does not count, and an unfinished tag counts.
    void depthAndAttributesMeasured_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("attributes");
        QTest::newRow("nested") << QByteArray("<a x=\"1\"><b><c y=\"2\" z=\"3\"/></b><d/></a>") << 2 << 2;
        QTest::newRow("markup in a comment") << QByteArray("<a><!-- <b><c> --><d/></a>") << 1 << 0;
        QTest::newRow("markup in character data") << QByteArray("<a><![CDATA[<b c=\"1\">]]></a>") << 1 << 0;
        QTest::newRow("quoted > and =") << QByteArray("<a t='>=<b>' u=\"x='y'\"><b/></a>") << 1 << 2;
        QTest::newRow("declaration and instruction") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE a><a/>") << 0 << 0;
        QTest::newRow("unfinished quote") << QByteArray("<a><b t=\"never closed>") << 2 << 1;
        QTest::newRow("unfinished comment") << QByteArray("<a><!-- <b><c>") << 1 << 0;
        QTest::newRow("empty tag") << QByteArray("<a></></>") << 1 << 0;
        QTest::newRow("only text") << QByteArray("no markup at all") << 0 << 0;
        QTest::newRow("lone open bracket at the end") << QByteArray("<a>text<") << 2 << 0;
    }
    void depthAndAttributesMeasured()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, depth);
        QFETCH(int, attributes);
        int most = -1;
        QCOMPARE(NxXmlFile::nestingDepth(bytes.toStdString(), 100, &most), depth);
        QCOMPARE(most, attributes);
    }

    // The digest names the bytes the page was read from, as they lie on
    // disk: also for a file that does not parse, never for one read only in part.
    void loadDigestsTheBytesRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limitMB");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("digested");
        const QByteArray page = pageWith(wordWithCorners("w", {{"1", "2"}, {"3", "2"}, {"3", "4"}, {"1", "4"}}));
        QTest::newRow("page") << page << 0 << true << true;
        QTest::newRow("line ends with carriage returns") << QByteArray(page).replace("\n", "\r\n") << 0 << true << true;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + page << 0 << true << true;
        QTest::newRow("cut off") << page.left(page.size() / 2) << 0 << false << true;
        QTest::newRow("empty") << QByteArray() << 0 << false << true;
        QTest::newRow("beyond the size limit") << pageWith(QByteArray(2 * 1024 * 1024, ' ')) << 1 << false << false;
    }
    void loadDigestsTheBytesRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limitMB);
        QFETCH(bool, loads);
        QFETCH(bool, digested);
        const QString path = tmp.filePath("digest_attributes.xml");
        QVERIFY(gttest::writeBytes(path, bytes));
        QSettings settings;
        const QVariant limit = settings.value("NxLoader/maxGtFileMB");
        if (limitMB > 0)
            settings.setValue("NxLoader/maxGtFileMB", limitMB);
        TiXmlDocument doc;
        std::string problem;
        std::string digest = "stale";
        const bool loaded = NxXmlFile::load(QFile::encodeName(path).toStdString(), "digest_attributes.xml", doc,
                                            &problem, &digest);
        if (limit.isValid())
            settings.setValue("NxLoader/maxGtFileMB", limit);
        else
            settings.remove("NxLoader/maxGtFileMB");
        QCOMPARE(loaded, loads);
        const QByteArray expected = digested ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex() : "";
        QCOMPARE(QByteArray::fromStdString(digest), expected);
    }

    // The parser compares every attribute with all earlier ones of its
    // element: 100,000 of them took most of a minute. They are counted first.
    void manyAttributesRefusedEarly()
    {
        QByteArray element = "<AttrRegion attrType=\"1\" fontType=\"1\"";
        for (int k = 0; k < 100000; ++k)
            element += " a" + QByteArray::number(k) + "=\"1\"";
        element += "/>";
        const Read r = read(pageWith(element));
        QVERIFY(!r.parsed);
        QCOMPARE(QString::fromStdString(r.problem),
                 QString("an element has 100002 attributes, more than the 1000 that the setting "
                         "\"NxLoader/maxAttributes\" allows"));

        QSettings().setValue("NxLoader/maxAttributes", 3);
        QCOMPARE(NxXmlFile::configuredLimits().maxAttributes, 3);
        QSettings().setValue("NxLoader/maxAttributes", "nonsense");
        QCOMPARE(NxXmlFile::configuredLimits().maxAttributes, 1000);

        NxXmlLimits three;
        three.maxAttributes = 3;
        QVERIFY(read(pageWith("<AttrRegion attrType=\"1\" fontType=\"1\" text=\"x\"/>"), three).parsed);
        QVERIFY(!read(pageWith("<AttrRegion attrType=\"1\" fontType=\"1\" text=\"x\" area=\"2\"/>"), three).parsed);
    }

    // Coordinates that are no numbers, or numbers no page has, are left out
    // with the region's rectangle and named; the region itself stays.
    void unusableCoordinates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nan") << QByteArray("nan") << "x=\"nan\" is not a number: its rectangle is left out";
        QTest::newRow("inf") << QByteArray("inf") << "x=\"inf\" is not a number";
        QTest::newRow("-inf") << QByteArray("-inf") << "x=\"-inf\" is not a number";
        QTest::newRow("empty") << QByteArray("") << "x=\"\" is not a number";
        QTest::newRow("text") << QByteArray("left") << "x=\"left\" is not a number";
        QTest::newRow("beyond double") << QByteArray("1e400") << "x=\"1e400\" is not a number";
        QTest::newRow("1e308") << QByteArray("1e308") << "x=\"1e308\" lies far outside any page";
        QTest::newRow("1e30") << QByteArray("1e30") << "x=\"1e30\" lies far outside any page";
        QTest::newRow("-1e30") << QByteArray("-1e30") << "x=\"-1e30\" lies far outside any page";
    }
    void unusableCoordinates()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, problem);
        const QByteArray bad = wordWithCorners("bad", {{"20", "10"}, {value, "10"}, {"0", "0"}, {"20", "0"}});
        const QByteArray good = wordWithCorners("good", {{"20", "10"}, {"0", "10"}, {"0", "0"}, {"20", "0"}});
        const Read r = read(pageWith(bad + good));
        QVERIFY(r.parsed);
        QCOMPARE(int(r.root.children.size()), 2);
        const NxFontAttr& word = r.root.children[0];
        QVERIFY(!word.minAreaRect);
        QCOMPARE(word.readProblems().size(), size_t(1));
        QVERIFY2(QString::fromStdString(word.readProblems()[0]).startsWith(problem), word.readProblems()[0].c_str());
        QVERIFY(r.root.children[1].readProblems().empty());
        QVERIFY(r.root.children[1].minAreaRect);

        QCOMPARE(int(r.page->regions.size()), 2);
        for (const NxGtRegion& region : r.page->regions)
            for (const NxVector& p : region.polygon)
                QVERIFY(finite(p));
        QCOMPARE(r.page->regions[0].text, std::string("bad"));
    }

    // A missing coordinate still reads as -1, as files of older versions expect.
    void missingCoordinateIsMinusOne()
    {
        const Read r = read(pageWith("<AttrRegion attrType=\"1\" fontType=\"1\"><BBRect><Point y=\"4\"/>"
                                     "<Point x=\"9\" y=\"9\"/></BBRect></AttrRegion>"));
        const NxFontAttr& word = r.root.children[0];
        QVERIFY(word.readProblems().empty());
        QVERIFY(word.bbRect);
        QCOMPARE(word.bbRect->upperLeft.x, -1.0f);
    }

    void unusableTextLinesAndCrop()
    {
        const Read r = read(pageWith("") .replace("</Page>", "<nxTextLines cropH=\"nan\" cropW=\"10\" cropX=\"0\" "
                                                 "cropY=\"0\"><textlines xE=\"1e30\" xS=\"5\" yE=\"12\" yS=\"10\"/>"
                                                 "<textlines xE=\"9\" xS=\"5\" yE=\"12\" yS=\"10\"/></nxTextLines></Page>"));
        QVERIFY(r.parsed);
        QCOMPARE(int(r.lines.lines.size()), 1);
        QCOMPARE(r.lines.readProblems(),
                 (std::vector<std::string>{"cropH=\"nan\" is not a number: the crop box is left out",
                                           "xE=\"1e30\" lies far outside any page: text line 1 is left out"}));
    }

    // A million points in one outline: refused with the outline, at the
    // record (a file of a little more is refused by the size limit already).
    void millionPointOutline()
    {
        NxFontAttr word;
        bool descend = false;
        word.fromAttributeMap("AttrRegion", {{"attrType", "1"}, {"fontType", "2"}}, descend);
        word.fromAttributeMap("Polygon", {}, descend);
        const NxAttributeMap point{{"x", "3"}, {"y", "4"}};
        for (int k = 0; k < 1000000; ++k)
            word.fromAttributeMap("Point", point, descend);
        QVERIFY(word.polygon.empty());
        QCOMPARE(word.readProblems(),
                 std::vector<std::string>{"it has more than 100000 points: its outline is left out"});

        // A file of a little more is refused by the size limit already.
        QByteArray many;
        for (int k = 0; k < 1100000; ++k)
            many += "<Point x=\"3\" y=\"4\"/>";
        const Read r = read(pageWith("<AttrRegion attrType=\"1\" fontType=\"2\"><Polygon>" + many + "</Polygon></AttrRegion>"));
        QVERIFY(!r.parsed);
        QVERIFY(QString::fromStdString(r.problem).contains("NxLoader/maxGtFileMB"));
        QVERIFY(r.page->regions.empty());
    }

    // A corner far away overflowed into NaN when the rectangle was rebuilt.
    void geometryStaysFinite_data()
    {
        QTest::addColumn<float>("far");
        QTest::newRow("largest allowed") << float(NxXmlValue::maxCoordinate);
        QTest::newRow("1e30") << 1e30f;
    }
    void geometryStaysFinite()
    {
        QFETCH(float, far);
        NxCorners corners;
        corners[0] = NxVector(far, -far);
        corners[1] = NxVector(-far, -far);
        corners[2] = NxVector(-far, far);
        corners[3] = NxVector(far, far);
        const NxBox box(corners);
        QVERIFY(std::isfinite(box.size.x) && std::isfinite(box.size.y) && std::isfinite(box.angle));
        QVERIFY(finite(box.center));
        QVERIFY(std::isfinite(NxVector(far, far).norm()));
    }
};

GLYPHMARK_TEST_MAIN(TestDamagedXml)
#include "tst_damagedxml.moc"
