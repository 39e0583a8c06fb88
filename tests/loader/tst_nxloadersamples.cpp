/*
 * Loads some of the sample pages and checks each against the built-in text that its file name
 * stands for. The words of that text, as the loaded page carries them, are turned back into the
 * list of word regions expected on the page, and the two are compared one by one. The nesting of
 * the stored regions is checked last.
 */
#include "TestSupport.h"
#include "tst_nxloader_kit.h"

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxXMLParser.h"

#include <QObject>

using namespace loadertest;
using namespace mrk;

// The pages shipped in samples/ load as annotated copies of their texts.
class TestNxLoaderSamples : public QObject
{
    Q_OBJECT
private slots:
    void sampleFollowsItsText_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("number");
        // The number in the file name counts from 1 and the texts from 0, so page-3.png belongs to
        // text 2.
        QTest::newRow("page-1") << "page-1.png" << 0;
        QTest::newRow("page-3") << "page-3.png" << 2;
        QTest::newRow("page-6") << "page-6.png" << 5;
    }
    void sampleFollowsItsText()
    {
        QFETCH(QString, image);
        QFETCH(int, number);
        const QString path = QFINDTESTDATA("../../samples/" + image);
        QVERIFY2(!path.isEmpty(), qPrintable(image));

        NxLoader loader;
        Recorder rec(&loader);
        loader.load(QFileInfo(path), true);
        QTRY_VERIFY(!rec.pages.empty() || !rec.infos.filter("Sorry").isEmpty());
        QVERIFY(rec.errors.isEmpty());
        const NxGT* gt = rec.lastPage();
        QVERIFY(gt);
        QCOMPARE(textNumber(QFileInfo(path)), number);
        QCOMPARE(int(gt->textLines.size()), 3);

        // Every word region follows the text, with exactly one word split
        // across two lines and carried into the text as "a/-b".
        const QStringList words = gt->referenceText.words;
        QCOMPARE(gt->referenceText.builtIn, number);
        QCOMPARE(words.filter("/-").size(), 1);
        // A split word stands for two regions, and the first of them keeps its hyphen: "wor/-ld"
        // becomes "wor-\nld" and then the entries "wor-" and "ld". Other words give one entry
        // each, so the index of a region is also its index in this list.
        QStringList expected;
        for (const QString& w : words)
            expected += w.split("/-").join("-\n").split('\n');
        int types[7] = {0};
        for (size_t i = 0; i < gt->regions.size(); ++i) {
            const QString text = QString::fromStdString(gt->regions[i].text);
            const QString want = expected.at(int(i));
            QCOMPARE(text, want);
            // The clamp keeps the index inside the seven counters; a type of -1 is counted under
            // 0.
            ++types[qBound(0, gt->regions[i].contentType, 6)];
        }
        QVERIFY(types[1] > 0 && types[2] > 0);
        // Words sit inside line blocks inside a text block.
        QVERIFY(gt->source);
        QCOMPARE(gt->source->children.size(), size_t(1));
        QCOMPARE(gt->source->children[0].attrType, 3);
        QCOMPARE(gt->source->children[0].children[0].attrType, 2);
    }
};

GLYPHMARK_TEST_MAIN(TestNxLoaderSamples)
#include "tst_nxloadersamples.moc"
