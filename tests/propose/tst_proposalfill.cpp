/*
 * Checks that filling a page with proposals adds the words of the text that the page lacks and
 * leaves the regions already there alone. The filling test builds a page with `pageWith`, makes
 * one proposal for each word of the text, lets `missingOnly` pick those still wanted and has
 * `addTo` insert them. All helpers take their boxes from `boxOf`, so a region and the proposal for
 * the same place have exactly the same box. The other tests check the steps behind this one by
 * one: which words are held, where a word is inserted and how a proposal becomes a region.
 */
#include "TestSupport.h"

#include "propose/NxProposalFill.h"

#include <QObject>

using namespace mrk;

namespace {

// Word k of a line of words 100 pixels apart.
QRectF boxOf(int k)
{
    // Word 2 spans 200 to 280. Neighbours stay 20 pixels apart, so boxes of different places never
    // overlap.
    return QRectF(k * 100, 0, 80, 30);
}

// A page holding the words written, each at the box of its place in
// `text`; "_" leaves a region without a word.
NxGT pageWith(const QStringList& held, const QList<int>& places)
{
    NxGT page("page-1.png");
    // `places` needs an entry for each word held. Regions are stored in the order of `held`,
    // whatever their places.
    for (int i = 0; i < held.size(); ++i) {
        NxWordProposal p;
        p.box = boxOf(places[i]);
        p.word = held[i] == "_" ? QString() : held[i];
        page.regions.push_back(NxProposalFill::regionOf(p, 1));
    }
    return page;
}

QList<NxWordProposal> proposalsFor(const QStringList& text)
{
    QList<NxWordProposal> all;
    for (int k = 0; k < text.size(); ++k) {
        NxWordProposal p;
        p.box = boxOf(k);
        // "exam/-ple" is proposed as "example": the split mark belongs to the text's notation, not
        // to the word.
        p.word = QString(text[k]).remove("/-");
        p.wordIndex = k;
        p.confidence = 0.9;
        all << p;
    }
    return all;
}

// Texts are joined in the order the regions are stored, so comparing the result checks the order
// of insertion too.
QString textsOf(const NxGT& page)
{
    QStringList texts;
    for (const NxGtRegion& r : page.regions)
        texts << (r.text.empty() ? QString("_") : QString::fromStdString(r.text));
    return texts.join(' ');
}

} // namespace

class TestProposalFill : public QObject
{
    Q_OBJECT
private slots:
    void fill_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QString>("after");

        QTest::newRow("empty page") << QStringList() << QList<int>() << "a b c d e";
        QTest::newRow("first words held") << QStringList{"a", "b"} << QList<int>{0, 1} << "a b c d e";
        QTest::newRow("words held apart") << QStringList{"b", "d"} << QList<int>{1, 3} << "a b c d e";
        QTest::newRow("a word held twice") << QStringList{"b", "b"} << QList<int>{1, 1} << "a b b c d e";
        // The region at place 2 has the box of "c", so "c" is not proposed over it, while "b", "d"
        // and "e" still come in around it.
        QTest::newRow("a region without a word keeps its box")
            << QStringList{"a", "_"} << QList<int>{0, 2} << "a b _ d e";
        QTest::newRow("a wrong word keeps its box") << QStringList{"a", "x"} << QList<int>{0, 1} << "a x c d e";
        QTest::newRow("all held") << QStringList{"a", "b", "c", "d", "e"} << QList<int>{0, 1, 2, 3, 4}
                                  << "a b c d e";
    }
    // Words the page holds are kept where they are; proposals fill in only
    // the others, each in its place in the text.
    void fill()
    {
        QFETCH(QStringList, held);
        QFETCH(QList<int>, places);
        QFETCH(QString, after);
        const QStringList text{"a", "b", "c", "d", "e"};
        NxGT page = pageWith(held, places);
        const QList<NxWordProposal> all = proposalsFor(text);
        const QList<NxWordProposal> wanted = NxProposalFill::missingOnly(page, text, all);
        NxProposalFill::addTo(&page, text, wanted, 2, all);
        QCOMPARE(textsOf(page), after);
        for (size_t i = held.size(); i < page.regions.size(); ++i)
            QVERIFY(page.regions[i].contentType == 1 || page.regions[i].contentType == 2);
    }

    // The halves of a split word hold it together.
    void splitWordHeld()
    {
        const QStringList text{"the", "exam/-ple", "is"};
        // Place 5 is no place of this three-word text, so "ple" can count as held only through its
        // text.
        const NxGT page = pageWith({"exam-", "ple"}, {1, 5});
        const std::vector<int> held = NxProposalFill::heldWords(page, text);
        // One entry a region, in region order: both halves give word 1.
        QCOMPARE(held, std::vector<int>({1, 1}));
        const QList<NxWordProposal> wanted = NxProposalFill::missingOnly(page, text, proposalsFor(text));
        QCOMPARE(wanted.size(), 2);
        QCOMPARE(wanted[0].word, QString("the"));
        QCOMPARE(wanted[1].word, QString("is"));
    }

    void insertionIndex()
    {
        const QStringList text{"a", "b", "c", "d"};
        const NxGT page = pageWith({"b", "d"}, {1, 3});
        // The page holds words 1 and 3. Word 0 goes before both, word 2 between them, and -1,
        // which is no word of the text, after the last region.
        QCOMPARE(NxProposalFill::insertionIndex(page, text, 0), 0);
        QCOMPARE(NxProposalFill::insertionIndex(page, text, 2), 1);
        QCOMPARE(NxProposalFill::insertionIndex(page, text, -1), 2);
    }

    void regionOf()
    {
        NxWordProposal p;
        p.box = QRectF(10, 20, 30, 40);
        p.word = QString::fromUtf8("F\xc3\xbcgel");
        const NxGtRegion r = NxProposalFill::regionOf(p, 2);
        QCOMPARE(r.kind, 0);
        QCOMPARE(r.contentType, 2);
        QCOMPARE(r.attrType, 1);
        QCOMPARE(QString::fromStdString(r.text), p.word);
        QCOMPARE(r.polygon.size(), size_t(4));
        // Corner 2 is the bottom right one: 10 + 30 across and 20 + 40 down.
        QCOMPARE(r.polygon[2].x, 40.0f);
        QCOMPARE(r.polygon[2].y, 60.0f);
    }
};

GLYPHMARK_TEST_MAIN(TestProposalFill)
#include "tst_proposalfill.moc"
