/*
 * Builds small trees of region records by hand and checks the flat page that createGT() makes of
 * them. The root supplies file name and image size, and the words found below it, at whatever
 * depth, become the regions of the page. The remaining tests work on pages directly: when a page
 * counts as empty, what its text report says and what makes two pages equal. In the table tests
 * each row carries a function that edits a default page, next to the result expected from it.
 */
#include "TestSupport.h"

#include "gttool/NxTrainData.h"
#include "gttool/NxXMLParser.h"
#include "nxcore/NxCorners.h"

#include <QObject>
#include <QPolygonF>

#include <functional>

using mrk::NxGT;
using mrk::NxGtRegion;

using PageEdit = std::function<void(NxGT&)>;
// Makes the function type known to Qt's meta-type system, so that it can be a column of a test
// table.
Q_DECLARE_METATYPE(PageEdit)

namespace {

// The types used in these trees are 1 for a word, 2 for a line, 3 for a block and 4 for the page
// root.
NxFontAttr region(int attrType, const std::string& text = std::string())
{
    NxFontAttr r;
    r.attrType = attrType;
    r.fontType = 1;
    r.text = text;
    return r;
}

// The box is given as size, centre and angle. With x = 2 it is 4 wide and 2 high around (2, 1), so
// its corners run from (0, 0) to (4, 2).
NxFontAttr boxedWord(const std::string& text, float x)
{
    NxFontAttr w = region(1, text);
    w.fontType = 2;
    w.area = 77;
    w.setMinAreaRect(NxBox(NxVector(4, 2), NxVector(x, 1), 0));
    return w;
}

} // namespace

class TestTrainData : public QObject
{
    Q_OBJECT

private slots:
    void wordInsideLineInsideBlockGivesOneRegion()
    {
        NxFontAttr root = region(4);
        root.setFilename("scan-3.png");
        root.setImageWidth(640);
        root.setImageHeight(480);
        NxFontAttr line = region(2);
        // Children are stored as copies, so the tree grows from the inside out. A word added to
        // line after line had been pushed into block would not reach root.
        line.children.push_back(boxedWord("Wort", 2));
        NxFontAttr block = region(3);
        block.children.push_back(line);
        root.children.push_back(block);

        // createGT() hands over a raw pointer that the caller has to delete.
        std::unique_ptr<NxGT> gt(mrk::createGT(root));
        QCOMPARE(gt->filename, std::string("scan-3.png"));
        QCOMPARE(gt->imageWidth, 640);
        QCOMPARE(gt->imageHeight, 480);
        QCOMPARE(gt->regions.size(), size_t(1));
        const NxGtRegion& r = gt->regions[0];
        QCOMPARE(r.kind, 1);
        // The content type of the region is the word's fontType, which boxedWord() set to 2.
        QCOMPARE(r.contentType, 2);
        QCOMPARE(r.text, std::string("Wort"));
        QCOMPARE(r.attrType, 1);
        QCOMPARE(r.area, 77);
        QVERIFY(!r.selected);
        QCOMPARE(r.tableFlag, -1);
        const std::vector<NxVector> expected = {NxVector(0, 0), NxVector(4, 0), NxVector(4, 2), NxVector(0, 2)};
        QCOMPARE(r.polygon.size(), size_t(4));
        for (size_t i = 0; i < 4; ++i)
            QCOMPARE(r.polygon[i], expected[i]);

        // The page attributes are not taken from the tree.
        QCOMPARE(gt->paperType, -1);
        QCOMPARE(gt->formType, -1);
        QVERIFY(gt->textLines.empty());
    }

    void wordsAreCollectedOutermostInDocumentOrder()
    {
        NxFontAttr root = region(1, "root is never taken");
        NxFontAttr outer = boxedWord("outer", 2);
        // The search does not go below a record that matches, so "outer" is taken and the word
        // inside it is not.
        outer.children.push_back(boxedWord("inner", 8));
        NxFontAttr block = region(3);
        block.children = {boxedWord("first", 2), region(2)};
        block.children[1].children.push_back(boxedWord("second", 5));
        root.children = {block, outer, boxedWord("last", 11)};

        std::unique_ptr<NxGT> gt(mrk::createGT(root));
        QStringList texts;
        for (const NxGtRegion& r : gt->regions)
            texts << QString::fromStdString(r.text);
        QCOMPARE(texts, QStringList({"first", "second", "outer", "last"}));

        // A collected record keeps its children: the block comes back with "first" and the line.
        // The search looks at the given list and what lies below it.
        const std::vector<NxFontAttr> blocks = mrk::collectByType(root.children, 3);
        QCOMPARE(blocks.size(), size_t(1));
        QCOMPARE(blocks[0].children.size(), size_t(2));
        QVERIFY(mrk::collectByType(root.children, 4).empty());
    }

    void cornersOfAWord_data()
    {
        QTest::addColumn<int>("geometry"); // 0 none, 1 box only, 2 box and an edited corner cache
        QTest::addColumn<QPolygonF>("expected");

        // A word without a rectangle still gives four corners, all at the origin, and not an empty
        // polygon.
        QTest::newRow("no rectangle") << 0 << QPolygonF({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
        QTest::newRow("box without cache") << 1 << QPolygonF({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
        QTest::newRow("cache wins") << 2 << QPolygonF({{9, 9}, {4, 0}, {4, 2}, {0, 2}});
    }

    void cornersOfAWord()
    {
        QFETCH(int, geometry);
        QFETCH(QPolygonF, expected);

        NxFontAttr w = region(1, "w");
        if (geometry >= 1)
            w.setMinAreaRect(NxBox(NxVector(4, 2), NxVector(2, 1), 0));
        // setMinAreaRect() has filled the cache, so it is cleared here to make the corners come
        // from the box itself.
        if (geometry == 1)
            w.cornerCache.reset();
        // One changed corner is enough to tell the sources apart: (9, 9) can only come from the
        // cache, while the box would give (0, 0).
        if (geometry == 2)
            (*w.cornerCache)[0] = NxVector(9, 9);
        NxFontAttr root = region(4);
        root.children.push_back(w);

        std::unique_ptr<NxGT> gt(mrk::createGT(root));
        QCOMPARE(gt->regions.size(), size_t(1));
        QPolygonF got;
        for (const NxVector& v : gt->regions[0].polygon)
            got << v.toQPointF();
        QCOMPARE(got, expected);
    }

    void regionFromPolygon()
    {
        const NxGtRegion drawn(QPolygonF({{1.5, 2.5}, {10, 2}, {10, 20}}), 0);
        QCOMPARE(drawn.kind, 0);
        QCOMPARE(drawn.polygon.size(), size_t(3));
        // 1.5 and 2.5 are exact in a float, so comparing without a tolerance works.
        QCOMPARE(drawn.polygon[0].x, 1.5f);
        QCOMPARE(drawn.polygon[0].y, 2.5f);
        QVERIFY(!drawn.polygon[2].empty);
        QCOMPARE(drawn.contentType, -1);
        QCOMPARE(drawn.attrType, 0);
        QCOMPARE(drawn.area, 0);

        NxGtRegion copy = drawn;
        copy.text = "x";
        // A copied region owns its points, so this change must not show in the original.
        copy.polygon[0].x = 7;
        QCOMPARE(drawn.polygon[0].x, 1.5f);
        QVERIFY(drawn.text.empty());
    }

    // A page is empty unless it has a file name and also a region, a paper type or a form type.
    // The types start at -1, so 0 already counts as set.
    void isEmpty_data()
    {
        QTest::addColumn<PageEdit>("edit");
        QTest::addColumn<bool>("empty");

        QTest::newRow("default") << PageEdit([](NxGT&) {}) << true;
        QTest::newRow("file name only") << PageEdit([](NxGT& gt) { gt.setFilename("scan-3.png"); }) << true;
        QTest::newRow("one region") << PageEdit([](NxGT& gt) {
            gt.setFilename("scan-3.png");
            gt.regions.emplace_back(std::vector<NxVector>(), 0);
        }) << false;
        QTest::newRow("paper type") << PageEdit([](NxGT& gt) {
            gt.setFilename("scan-3.png");
            gt.paperType = 0;
        }) << false;
        QTest::newRow("form type") << PageEdit([](NxGT& gt) {
            gt.setFilename("scan-3.png");
            gt.formType = 0;
        }) << false;
        QTest::newRow("regions without file name") << PageEdit([](NxGT& gt) {
            gt.regions.emplace_back(std::vector<NxVector>(), 0);
        }) << true;
    }

    void isEmpty()
    {
        QFETCH(PageEdit, edit);
        QFETCH(bool, empty);
        NxGT gt;
        edit(gt);
        QCOMPARE(gt.isEmpty(), empty);
    }

    void namedPageStartsEmpty()
    {
        NxGT gt("scan-3.png");
        QCOMPARE(gt.getFilename(), std::string("scan-3.png"));
        QVERIFY(gt.isEmpty());
        // The region has no points and still counts; the number of regions decides, not their
        // content.
        gt.regions.emplace_back(QPolygonF(), 0);
        QVERIFY(!gt.isEmpty());
    }

    // The quadrant is printed in degrees: the default -1 becomes -57.2958 and 2 becomes 114.592.
    // The angle is printed as it is stored, 0.125. An unset paper type or writing leaves its line
    // blank, while writing 0 prints "undefined".
    void report_data()
    {
        QTest::addColumn<PageEdit>("edit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("default") << PageEdit([](NxGT&) {})
                                 << "filename: \n  angle: 0 (undefined)\n  quadrant: -57.2958\n  paper type: \n  writing: \n";
        QTest::newRow("all set") << PageEdit([](NxGT& gt) {
            gt.setFilename("scan-3.png");
            gt.angle = 0.125;
            gt.angleFlag = 0;
            gt.quadrant = 2;
            gt.paperType = 1;
            gt.writing = 2;
        }) << "filename: scan-3.png\n  angle: 0.125 (+/- 90)\n  quadrant: 114.592\n  paper type: lined\n  writing: manuscript\n";
        QTest::newRow("other values") << PageEdit([](NxGT& gt) {
            gt.angleFlag = 1;
            gt.quadrant = 0;
            gt.paperType = 2;
            gt.writing = 0;
        }) << "filename: \n  angle: 0 \n  quadrant: 0\n  paper type: checked\n  writing: undefined\n";
        QTest::newRow("void print") << PageEdit([](NxGT& gt) {
            gt.paperType = 0;
            gt.writing = 1;
            gt.paperType = 0;
        }) << "filename: \n  angle: 0 (undefined)\n  quadrant: -57.2958\n  paper type: void\n  writing: print\n";
    }

    void report()
    {
        QFETCH(PageEdit, edit);
        QFETCH(QString, expected);
        NxGT gt;
        edit(gt);
        QCOMPARE(QString::fromStdString(gt.toString()), expected);
    }

    void equalsLooksAtTheFileNameOnly()
    {
        NxGT a("scan-3.png");
        NxGT b("scan-3.png");
        b.regions.emplace_back(QPolygonF({{1, 1}}), 0);
        b.paperType = 2;
        QVERIFY(a.equals(b));
        QVERIFY(!a.equals(NxGT("scan-4.png")));
        // The overload for strings compares the whole name, suffix included, so "scan-3" is not
        // equal to "scan-3.png".
        QVERIFY(a.equals(std::string("scan-3.png")));
        QVERIFY(!a.equals(std::string("scan-3")));
    }
};

GLYPHMARK_TEST_MAIN(TestTrainData)
#include "tst_traindata.moc"
