/*
 * Checks that outlines, table flags and form types survive in the region records, both when the
 * records are written and read back and when the XML is composed by hand. The first test builds
 * records in memory, writes them, reads them again and turns the result into a page with createGT.
 * The second feeds the reader one region whose three shapes come in different orders. Both work in
 * a temporary folder and read through the same helper, which returns the first record under Page.
 */
#include "TestSupport.h"

#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

using namespace mrk;

namespace {

NxFontAttr readRoot(const QString& folder, const QString& name)
{
    NxBaseXMLParser<NxFontAttr> parser(folder.toStdString(), name.toStdString());
    parser.read("Page");
    return parser.getFirst();
}

// A short write counts as failure. The file is closed when the function returns, so the reader
// finds all bytes on disk.
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Outlines, table flags and form types stored with the region records.
class TestOutlineRecords : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    // One child has an outline and a table flag, the other only a box, so the test also shows what
    // reading gives for values that were never set.
    void outlineTableFlagAndFormTypeRoundTrip()
    {
        NxFontAttr root;
        root.attrType = 4;
        root.fontType = 0;
        root.formType = 7;
        root.paperType = 2;
        root.setFilename("scan-2.png");
        NxFontAttr word;
        word.fontType = 3;
        word.tableFlag = 2;
        word.polygon = {NxVector(1.5f, 2), NxVector(40, 3.25f), NxVector(38, 20), NxVector(2, 18)};
        // These are the bounds of the outline above: x runs from 1.5 to 1.5 + 38.5 = 40, y from 2
        // to 2 + 18 = 20.
        word.bbRect.reset(new NxRect(1.5f, 2, 38.5f, 18));
        root.children.push_back(word);
        NxFontAttr plain;
        plain.fontType = 1;
        plain.setMinAreaRect(NxBox(NxVector(20, 10), NxVector(60, 60), 0));
        root.children.push_back(plain);

        NxBaseXMLParser<NxFontAttr> writer(tmp.path().toStdString(), "outline.xml");
        writer.addData(root);
        writer.write(true);

        const NxFontAttr back = readRoot(tmp.path(), "outline.xml");
        QCOMPARE(back.formType, 7);
        QCOMPARE(int(back.children.size()), 2);
        const NxFontAttr& w = back.children[0];
        QCOMPARE(w.tableFlag, 2);
        QCOMPARE(int(w.polygon.size()), 4);
        for (size_t i = 0; i < 4; ++i) {
            QCOMPARE(w.polygon[i].x, word.polygon[i].x);
            QCOMPARE(w.polygon[i].y, word.polygon[i].y);
        }
        QVERIFY(w.bbRect);
        // A flag that was not set comes back as -1, not as 0.
        QCOMPARE(back.children[1].tableFlag, -1);
        QVERIFY(back.children[1].polygon.empty());
        QVERIFY(back.children[1].minAreaRect);

        // createGT hands over ownership of the page, hence the unique_ptr.
        const std::unique_ptr<NxGT> gt(createGT(back));
        QCOMPARE(gt->formType, 7);
        QCOMPARE(gt->paperType, 2);
        QVERIFY(gt->source);
        QCOMPARE(int(gt->regions.size()), 2);
        // The child with an outline becomes kind 0, the one with just a box kind 1. contentType
        // takes the child's fontType, and sourceWord is its index among the root's children.
        QCOMPARE(gt->regions[0].kind, 0);
        QCOMPARE(gt->regions[0].tableFlag, 2);
        QCOMPARE(gt->regions[0].contentType, 3);
        QCOMPARE(gt->regions[0].sourceWord, 0);
        QCOMPARE(gt->regions[1].kind, 1);
        QCOMPARE(gt->regions[1].sourceWord, 1);
    }

    // All three shapes list their corners as Point elements, so the reader must assign each point
    // to the shape it stands in, whatever came before.
    void outlineInAnyPlaceOfTheRegion_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray polygon = "<Polygon><Point x=\"1\" y=\"1\"/><Point x=\"9\" y=\"1\"/><Point x=\"5\" y=\"7\"/></Polygon>";
        const QByteArray rect = "<minAreaRect><Point x=\"0\" y=\"0\"/><Point x=\"4\" y=\"0\"/><Point x=\"4\" y=\"2\"/>"
                                "<Point x=\"0\" y=\"2\"/></minAreaRect>";
        const QByteArray bounds = "<BBRect><Point x=\"1\" y=\"1\"/><Point x=\"9\" y=\"7\"/></BBRect>";
        QTest::newRow("outline last") << rect + bounds + polygon;
        QTest::newRow("outline first") << polygon + rect + bounds;
        QTest::newRow("outline between") << rect + polygon + bounds;
    }
    void outlineInAnyPlaceOfTheRegion()
    {
        QFETCH(QByteArray, content);
        // The outer region becomes the root record and the inner one its single child.
        const QByteArray file = "<?xml version=\"1.0\" ?>\n<PcGts><Page imageFilename=\"a.png\">"
                                "<AttrRegion attrType=\"4\" fontType=\"0\"><AttrRegion attrType=\"1\" fontType=\"2\">"
                                + content + "</AttrRegion></AttrRegion></Page></PcGts>\n";
        QVERIFY(writeText(tmp.filePath("any.xml"), file));
        const NxFontAttr root = readRoot(tmp.path(), "any.xml");
        QCOMPARE(int(root.children.size()), 1);
        const NxFontAttr& w = root.children[0];
        // A point credited to the wrong shape would change this count: the outline has 3 points,
        // the rectangle 4 and the bounds 2.
        QCOMPARE(int(w.polygon.size()), 3);
        QCOMPARE(w.polygon[2].y, 7.f);
        QVERIFY(w.minAreaRect);
        // The rectangle's corners run from x = 0 to x = 4, which gives the width 4.
        QCOMPARE(w.minAreaRect->size.x, 4.f);
        QVERIFY(w.bbRect);
        QCOMPARE(w.bbRect->lowerRight.x, 9.f);
    }
};

GLYPHMARK_TEST_MAIN(TestOutlineRecords)
#include "tst_outlinerecords.moc"
