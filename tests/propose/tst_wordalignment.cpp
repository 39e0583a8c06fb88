/*
 * Checks how the boxes found on a page are matched with the words of a known text, by what the
 * boxes read or by their ink alone. `pageOf` turns a short written layout into boxes with fixed
 * measures, `align` matches them with the text, and `wordsOf` and `missingOf` turn the result back
 * into strings that a table row can state. The tables cover joined, cut, split, misread and
 * missing words; the single tests after them check box edges, confidence and a page without a
 * text. Expected pixel values follow from the constants below, so changing a constant moves the
 * boxes of every layout.
 */
#include "TestSupport.h"

#include "propose/NxWordAlignment.h"

#include <QObject>

using namespace mrk;

namespace {

// A box is as wide as its letters times this, so its width alone tells the length of its word. The
// ink tests depend on that.
constexpr double letter = 10;   // pixels a letter takes
constexpr double wordGap = 25;  // between words
// Must stay well below `wordGap`: with readings left out, the gap is what tells a piece of a word
// from a word of its own.
constexpr double pieceGap = 3;  // between pieces of one word's ink
// Boxes are 40 high, so 60 pixels stay free between one line and the next.
constexpr double lineStep = 100;

// A page of boxes written as text: boxes apart by spaces, lines by " | ",
// and pieces of one word's ink by "~" (they come as boxes of their own,
// close together). Each box reads its own letters unless `read` is false.
QList<NxFoundWord> pageOf(const QString& layout, bool read)
{
    QList<NxFoundWord> boxes;
    const QStringList lines = layout.split(" | ");
    for (int l = 0; l < lines.size(); ++l) {
        double x = 0;
        // Skipping empty parts makes an empty layout one line without boxes; otherwise it would
        // hold a box of width 0.
        for (const QString& word : lines[l].split(' ', Qt::SkipEmptyParts)) {
            const QStringList pieces = word.split('~');
            for (int p = 0; p < pieces.size(); ++p) {
                NxFoundWord box;
                box.box = QRectF(x, l * lineStep, letter * pieces[p].size(), 40);
                box.text = read ? pieces[p] : QString();
                box.line = l;
                // The small gap follows a piece only if another piece of the same word comes next.
                // "th~e quick" gives boxes at 0 to 20, 23 to 33 and 58 to 108.
                x += box.box.width() + (p + 1 < pieces.size() ? pieceGap : wordGap);
                boxes << box;
            }
        }
    }
    return boxes;
}

// The proposals as "word" each, "?" for a box without a word.
QString wordsOf(const NxAlignment& alignment)
{
    // Proposals are joined in the order `align` returns them, so a word given to the right box but
    // listed out of turn fails the comparison.
    QStringList out;
    for (const NxWordProposal& p : alignment.proposals)
        out << (p.word.isEmpty() ? QString("?") : p.word);
    return out.join(' ');
}

// The text's words that got no box, as indexes counted from 0: "1" is the second word.
QString missingOf(const NxAlignment& alignment)
{
    QStringList out;
    for (int j : alignment.missing)
        out << QString::number(j);
    return out.join(',');
}

} // namespace

class TestWordAlignment : public QObject
{
    Q_OBJECT
private slots:
    void readBoxes_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("missing");

        QTest::newRow("one box a word") << "The quick brown" << "The quick brown" << "The quick brown" << "";
        QTest::newRow("misread letters") << "Tlie qnick hrown fox" << "The quick brown fox" << "The quick brown fox" << "";
        QTest::newRow("a box holding two words")
            << "The quickbrown fox" << "The quick brown fox" << "The quick brown fox" << "";
        // The halves stand a full word gap apart here, unlike pieces written with "~", so it is
        // their reading that shows they belong together.
        QTest::newRow("two boxes making one word")
            << "The qui ck brown" << "The quick brown" << "The quick brown" << "";
        // "quick" has no box, so it is listed as missing and the words after it still go to their
        // own boxes.
        QTest::newRow("a word without a box") << "The brown fox" << "The quick brown fox" << "The brown fox" << "1";
        QTest::newRow("words at the end without boxes") << "The quick" << "The quick brown fox" << "The quick" << "2,3";
        // The extra box stays in the result as a proposal without a word. It uses up no word of
        // the text, so "brown" is not shifted.
        QTest::newRow("a box without a word")
            << "The quick xzqv brown" << "The quick brown" << "The quick ? brown" << "";
        QTest::newRow("punctuation alone") << "The . quick" << "The quick" << "The ? quick" << "";
        QTest::newRow("split the text knows")
            << "the exam- | ple is" << "the exam/-ple is" << "the exam- ple is" << "";
        // Here the text has no split mark. The halves are found from the line end between them,
        // and each proposal holds just its own half, the first with the hyphen.
        QTest::newRow("split found at a line end")
            << "the exam- | ple is" << "the example is" << "the exam- ple is" << "";
        QTest::newRow("split over a line end read badly")
            << "the exarn- | pie is" << "the example is" << "the exam- ple is" << "";
        // The reading "clea" has no hyphen, yet the proposal has one. The speck begins the second
        // line and must not keep "rer" from being taken as the other half.
        QTest::newRow("split with a speck read in the margin")
            << "the clea | . rer is" << "the clearer is" << "the clea- ? rer is" << "";
        // Guards against the opposite mistake: a line end between two boxes must not turn two
        // whole words into one split word.
        QTest::newRow("line ends that are whole words")
            << "the house | fell down" << "the house fell down" << "the house fell down" << "";
        QTest::newRow("long s and case") << QString::fromUtf8("ſein DAS") << "sein das" << "sein das" << "";
        QTest::newRow("umlauts") << QString::fromUtf8("Daf\xc3\xbcr ist") << QString::fromUtf8("Daf\xc3\xbcr ist")
                                 << QString::fromUtf8("Daf\xc3\xbcr ist") << "";
        QTest::newRow("no boxes at all") << "" << "one two" << "" << "0,1";
    }
    void readBoxes()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(QString, proposed);
        QFETCH(QString, missing);
        // The text is split at single spaces, so the indexes in `missing` count the words as they
        // stand in the row, with "exam/-ple" as one word.
        const NxAlignment a = NxWordAlignment::align(pageOf(layout, true), text.split(' '),
                                                     NxWordAlignment::Evidence::Text);
        QCOMPARE(wordsOf(a), proposed);
        QCOMPARE(missingOf(a), missing);
    }

    // Widths and gaps alone, as for handwriting: pieces of ink join into
    // words and touching words are cut, by the lengths of the words.
    void inkOnly_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proposed");

        QTest::newRow("one piece a word") << "the quick brown | fox jumps over" << "the quick brown fox jumps over"
                                          << "the quick brown fox jumps over";
        // Seven words of text face eleven boxes, so pieces have to be joined before the counts
        // agree.
        QTest::newRow("pieces joined") << "th~e qu~i~ck brown | fox ju~mps over"
                                       << "the quick brown fox jumps over" << "the quick brown fox jumps over";
        // "quickbrown" is one box 100 pixels wide, the width of its ten letters, and has to be
        // shared by two words of five.
        QTest::newRow("touching words cut") << "the quickbrown fox | jumps over it"
                                            << "the quick brown fox jumps over it"
                                            << "the quick brown fox jumps over it";
        QTest::newRow("split the text knows") << "we saw the exam- | ple of it" << "we saw the exam/-ple of it"
                                              << "we saw the exam- ple of it";
    }
    void inkOnly()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(QString, proposed);
        // With `read` false the boxes carry only their place, size and line, so no case here can
        // succeed through a reading.
        const QList<NxFoundWord> boxes = pageOf(layout, false);
        const NxAlignment a = NxWordAlignment::align(boxes, text.split(' '), NxWordAlignment::Evidence::Ink);
        QCOMPARE(wordsOf(a), proposed);
        // Each layout has ink for all its words, so a missing word means that boxes were joined
        // too freely or not cut.
        QVERIFY(a.missing.isEmpty());
    }

    // A joined word's box covers its pieces; a cut box is cut between its
    // words, in proportion to their lengths.
    void boxes()
    {
        // "th" ends at 20 and "e" runs from 23 to 33, so the joined box is 33 wide, with the gap
        // between the pieces inside it.
        const NxAlignment joined = NxWordAlignment::align(pageOf("th~e quick", false), {"the", "quick"},
                                                          NxWordAlignment::Evidence::Ink);
        QCOMPARE(joined.proposals.size(), 2);
        QCOMPARE(joined.proposals[0].box, QRectF(0, 0, 2 * letter + pieceGap + letter, 40));

        const NxAlignment cut = NxWordAlignment::align(pageOf("Thequick", true), {"The", "quick"},
                                                       NxWordAlignment::Evidence::Text);
        QCOMPARE(cut.proposals.size(), 2);
        QCOMPARE(cut.proposals[0].box.left(), 0.0);
        QCOMPARE(cut.proposals[1].box.right(), 8 * letter);
        // The box is 80 wide for eight letters, so a cut in proportion to 3 and 5 letters falls
        // near 30. The test takes anything between 25 and 45, as the exact spot is a matter of
        // estimate.
        QVERIFY(qAbs(cut.proposals[0].box.right() - 3.5 * letter) < letter);
        // The two words share the cut as an edge: no ink between them is lost and none is counted
        // twice.
        QCOMPARE(cut.proposals[0].box.right(), cut.proposals[1].box.left());
    }

    // A box cut by its symbols is cut where its reading parts the words.
    void cutAtSymbols()
    {
        NxFoundWord box;
        box.box = QRectF(0, 0, 100, 30);
        box.text = "ofthe";
        // The cuts go with `cutChars` index by index: after 1 character the box may be cut at 15,
        // after 2 at 35, after 3 at 50 and after 4 at 80.
        box.cuts = {15, 35, 50, 80};
        box.cutChars = {1, 2, 3, 4};
        const NxAlignment a = NxWordAlignment::align({box}, {"of", "the"}, NxWordAlignment::Evidence::Text);
        QCOMPARE(wordsOf(a), QString("of the"));
        // "of" has two characters, which leads to the cut at 35. A cut by length alone would fall
        // at 40, two fifths of 100, so the exact comparison tells the two ways apart.
        QCOMPARE(a.proposals[0].box.right(), 35.0);
    }

    void confidence()
    {
        // "qnxck" has two of the five letters of "quick" wrong. It must still be given to word 1,
        // since the boxes beside it fit, but with less confidence than "brown", which is read
        // without a mistake.
        const NxAlignment a = NxWordAlignment::align(pageOf("The qnxck brown", true), {"The", "quick", "brown"},
                                                     NxWordAlignment::Evidence::Text);
        QCOMPARE(a.proposals.size(), 3);
        QVERIFY(a.proposals[0].isConfident());
        QVERIFY(!a.proposals[1].isConfident());
        QVERIFY(a.proposals[1].confidence < a.proposals[2].confidence);
        QCOMPARE(a.proposals[1].wordIndex, 1);
    }

    // A page that copies only the start of a long text is still a copy of
    // it: its proposals are sure. Boxes that read another text are not.
    void partOfALongerText_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("confident");
        QTest::newRow("the first third of the text") << "one two three | four five six" << true;
        QTest::newRow("another text") << "red green blue | cyan pink gold" << false;
    }

    void partOfALongerText()
    {
        QFETCH(QString, layout);
        QFETCH(bool, confident);
        // Eighteen words, of which the layouts have boxes for six. The twelve left over must not
        // lower the confidence of a page that reads well.
        const QStringList text = QString("one two three four five six seven eight nine ten eleven twelve thirteen "
                                         "fourteen fifteen sixteen seventeen eighteen")
                                     .split(' ');
        const NxAlignment a = NxWordAlignment::align(pageOf(layout, true), text, NxWordAlignment::Evidence::Text);
        QCOMPARE(a.proposals.size(), 6);
        // In the row with another text a box passes either without a word or with one that is not
        // sure: `align` may guess, but must not be confident.
        for (const NxWordProposal& p : a.proposals)
            QCOMPARE(p.wordIndex >= 0 && p.isConfident(), confident);
    }

    void withoutText()
    {
        // An empty text is valid input: each box comes back as a proposal without a word, and
        // `unassigned` counts all three.
        const NxAlignment a = NxWordAlignment::align(pageOf("some boxes here", true), {},
                                                     NxWordAlignment::Evidence::Text);
        QCOMPARE(wordsOf(a), QString("? ? ?"));
        QCOMPARE(a.unassigned, 3);
    }
};

GLYPHMARK_TEST_MAIN(TestWordAlignment)
#include "tst_wordalignment.moc"
