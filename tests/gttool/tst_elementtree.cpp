/*
 * Checks which XML texts NxElementTree::build accepts and which it refuses, and that an accepted
 * text yields the same records as TinyXML. A data table pairs each text with the expected answer,
 * and the check runs once per row, building the tree and then either looking for leftovers or
 * comparing both parsers. Two more tests call build directly, one for the attribute limit and one
 * for names, values and child links as the tree keeps them. The texts are assembled from small
 * string helpers, so a row shows just the part that matters.
 */
#include "TestSupport.h"

#include "ElementTreeCheck.h"

#include "gttool/NxElementTree.h"

#include <QTest>

#include <tinyxml.h>

using namespace mrk;
using namespace elementtree_check;

namespace {

// An XML declaration may stand only at the very start of a text, so each text begins with this and
// nothing goes before it.
const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// rootAttributes is joined directly to the tag name, so a non-empty value has to begin with a
// space, as the default namespace row does. Page itself carries three attributes here, which
// matters to any test that sets a low attribute limit.
std::string page(const std::string &inside, const std::string &rootAttributes = std::string())
{
    return head + "<PcGts" + rootAttributes + ">\n<Page imageFilename=\"p.png\" imageWidth=\"100\" imageHeight=\"50\">\n"
           + inside + "\n</Page>\n</PcGts>\n";
}

// An upright rectangle from (1,2) to (9,6), so 8 wide and 4 high, with its corners listed in order
// around it.
const std::string word = "<AttrRegion attrType=\"1\" fontType=\"2\" text=\"Wort\"><minAreaRect>"
                         "<Point x=\"1\" y=\"2\"/><Point x=\"9\" y=\"2\"/><Point x=\"9\" y=\"6\"/>"
                         "<Point x=\"1\" y=\"6\"/></minAreaRect></AttrRegion>";

} // namespace

// Pages are read from a tree libxml2 builds, or, for any text the two
// parsers might read differently, from TinyXML's: the records are the same
// either way.
class TestElementTree : public QObject
{
    Q_OBJECT

private slots:
    // The flag says whether build must succeed. Rows with true cover markup both parsers read
    // alike; rows with false hold text that is malformed or that the parsers might read
    // differently, even if it is valid XML.
    void sameRecordsOrTinyXml_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("built");
        // The values are streamed in the order of the columns above, text first and flag second;
        // QtTest checks their types against the columns at run time.
        const auto row = [](const char *name, const std::string &text, bool built) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << built;
        };
        row("plain words", page(word + "\n" + word), true);
        row("nested blocks", page("<AttrRegion attrType=\"3\" fontType=\"0\">" + word + "</AttrRegion>"), true);
        row("text lines", page(word + "<TextLine><Point x=\"1\" y=\"2\"/><Point x=\"30\" y=\"2\"/></TextLine>"), true);
        row("prefixed", head + "<pc:PcGts xmlns:pc=\"urn:x\"><pc:Page imageWidth=\"10\"><pc:AttrRegion attrType=\"1\" "
                                "text=\"a\"/></pc:Page></pc:PcGts>",
            true);
        row("default namespace", page(word, " xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19\""),
            true);
        row("letters beyond ASCII", page("<AttrRegion attrType=\"1\" text=\"Fl\xc3\xbcgel \xe2\x80\x94 \xf0\x9f\x98\x80\"/>"),
            true);
        row("comments, texts, CDATA", page("<!-- c -->" + word + "<AttrRegion attrType=\"1\">x<![CDATA[<y>]]></AttrRegion>"),
            true);
        // The line break here lies between two attributes, where it is mere spacing. Inside a
        // value it changes the outcome, see the line break row below.
        row("single quotes and spaces", page("<AttrRegion  attrType = '1'\n   text='a b'/>"), true);
        row("sibling pages", head + "<PcGts><Page imageWidth=\"1\">" + word + "</Page><Other/><Page imageWidth=\"2\"/></PcGts>",
            true);
        // Valid XML without any Page still has to build, and its record text must not be empty
        // either.
        row("no page", head + "<PcGts><Pages/></PcGts>", true);
        row("reference in a value", page("<AttrRegion attrType=\"1\" text=\"a&amp;b\"/>"), false);
        row("character reference", page("<AttrRegion attrType=\"1\" text=\"&#233;\"/>"), false);
        // XML normalizes a raw line break or tab in an attribute value to a space, so a conforming
        // parser does not hand back the characters as written.
        row("line break in a value", page("<AttrRegion attrType=\"1\" text=\"a\nb\"/>"), false);
        row("tab in a value", page("<AttrRegion attrType=\"1\" text=\"a\tb\"/>"), false);
        // This row and the next two put a tab or reference beside multi-byte letters, in the same
        // value or a later one, so that finding such letters must not end the search for the
        // other.
        row("tab beside letters beyond ASCII", page("<AttrRegion attrType=\"1\" text=\"\xc3\xbc\tb\"/>"), false);
        row("reference beside letters beyond ASCII", page("<AttrRegion attrType=\"1\" text=\"\xc3\xbc&amp;\"/>"), false);
        row("letters beyond ASCII in another value", page("<AttrRegion text=\"\xc3\xbc\" attrType=\"1\" b=\"a&#9;\"/>"),
            false);
        row("document type", head + "<!DOCTYPE PcGts [<!ENTITY w \"x\">]><PcGts><Page>&w;</Page></PcGts>", false);
        row("undeclared prefix", head + "<pc:PcGts><pc:Page/></pc:PcGts>", false);
        row("processing instruction", head + "<?pi a=\">\"?><PcGts><Page/></PcGts>", false);
        row("two roots", head + "<PcGts><Page/></PcGts><PcGts/>", false);
        row("unquoted value", page("<AttrRegion attrType=1/>"), false);
        row("duplicate attribute", page("<AttrRegion attrType=\"1\" attrType=\"2\"/>"), false);
        row("not closed", head + "<PcGts><Page>", false);
        // 300 nested elements exceed libxml2's default depth limit of 256, although the text is
        // well-formed.
        std::string deep;
        for (int i = 0; i < 300; ++i)
            deep += "<a>";
        for (int i = 0; i < 300; ++i)
            deep += "</a>";
        row("deeper than libxml2 goes", head + deep, false);
    }

    void sameRecordsOrTinyXml()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, built);
        const std::string source = text.toStdString();
        NxElementTree tree;
        // The limit of 1000 attributes is far above what any row holds, so it never decides the
        // result here.
        QCOMPARE(tree.build(source.data(), source.size(), 1000), built);
        if (!built) {
            // A refusal must leave no half-built elements or attributes behind, even when the
            // parser fails late, as with the second root.
            QVERIFY(tree.empty());
            QVERIFY(tree.attributes.empty());
            return;
        }
        TiXmlDocument doc;
        QVERIFY(parseWithTinyXml(source, doc));
        QCOMPARE(QString::fromStdString(recordsOf(tree)), QString::fromStdString(recordsOf(doc)));
        // Two empty strings would compare equal, so this keeps the comparison above from passing
        // without any records.
        QVERIFY(!recordsOf(tree).empty());
    }

    // The limit is inclusive and counts per element: Page and AttrRegion have three attributes
    // each, six together, yet a limit of 3 accepts them. A limit of 2 is already exceeded by Page.
    void attributesBeyondTheLimitAreLeftToTinyXml()
    {
        const std::string text = page("<AttrRegion a1=\"1\" a2=\"2\" a3=\"3\"/>");
        NxElementTree tree;
        QVERIFY(tree.build(text.data(), text.size(), 3));
        QVERIFY(!tree.build(text.data(), text.size(), 2));
    }

    void keepsNamesAndValuesAsWritten()
    {
        const std::string text = head + "<pc:PcGts xmlns:pc=\"urn:x\" pc:id=\"7\"><pc:Page a=\"&gt\"/></pc:PcGts>";
        NxElementTree tree;
        // "&gt" without its semicolon is no reference: not well-formed.
        QVERIFY(!tree.build(text.data(), text.size(), 1000));
        // Well-formed this time, but the reference in the value is enough for a refusal.
        const std::string plain = head + "<pc:PcGts xmlns:pc=\"urn:x\" pc:id=\"7\"><pc:Page a=\"&lt;\"/><pc:Page/></pc:PcGts>";
        QVERIFY(!tree.build(plain.data(), plain.size(), 1000));
        const std::string kept = head + "<pc:PcGts xmlns:pc=\"urn:x\" pc:id=\"7\">t<pc:Page a=\" x \"/></pc:PcGts>";
        // The same tree object has refused two texts before this, so a build must also work after
        // failures.
        QVERIFY(tree.build(kept.data(), kept.size(), 1000));
        QCOMPARE(int(tree.elements.size()), 2);
        auto str = [&tree](NxElementTree::Span span) { return QString::fromStdString(std::string(tree.text(span))); };
        QCOMPARE(QString::fromStdString(std::string(tree.name(0))), QString("pc:PcGts"));
        // The namespace declaration counts as an ordinary attribute and keeps its place before
        // pc:id.
        QCOMPARE(tree.attributeCount(0), 2);
        QCOMPARE(str(tree.attributesOf(0)[0].name), QString("xmlns:pc"));
        QCOMPARE(str(tree.attributesOf(0)[0].value), QString("urn:x"));
        QCOMPARE(str(tree.attributesOf(0)[1].name), QString("pc:id"));
        QCOMPARE(str(tree.attributesOf(0)[1].value), QString("7"));
        QVERIFY(tree.elements[0].hasContent);
        // Children are linked by their index in elements: the root is 0 and its Page is 1.
        QCOMPARE(tree.elements[0].firstChild, 1);
        QCOMPARE(tree.attributeCount(1), 1);
        QCOMPARE(str(tree.attributesOf(1)[0].name), QString("a"));
        QCOMPARE(str(tree.attributesOf(1)[0].value), QString(" x "));
        QVERIFY(!tree.elements[1].hasContent);
    }
};

GLYPHMARK_TEST_MAIN(TestElementTree)
#include "tst_elementtree.moc"
