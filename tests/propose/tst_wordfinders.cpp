/*
 * Draws pages whose words and boxes are known, runs NxWordFinder::find on them and compares its
 * proposals with what was drawn. Most tests share one text: draw puts its pieces on the page as
 * they stand, while textOf hands the finder the same text with the split word joined. unmatched
 * then compares word and box for each drawn piece. initTestCase has to pass first, since it fills
 * in the fonts the tests draw with. Smaller tests cover punctuation, blank pages, pages without a
 * text, cancelling and the choice of language.
 */
#include "TestSupport.h"
#include "DrawnPage.h"

#include "propose/NxProposalText.h"
#include "propose/NxPrintedFinder.h"
#include "propose/NxWordFinder.h"

#include <QObject>
#include <QTemporaryDir>

using namespace mrk;

namespace {

// One word is split over a line end: "exam-" closes the second line and "ple" opens the third.
// textOf looks for exactly these two pieces, so change them in both places.
const QList<QStringList> threeLines = {
    {"The", "quick", "brown", "fox", "jumps", "over"},
    {"the", "lazy", "dog", "and", "runs", "exam-"},
    {"ple", "into", "the", "deep", "forest"},
};

QStringList textOf(const QList<QStringList>& lines)
{
    QStringList words;
    for (const QStringList& line : lines)
        words << line;
    // The 17 pieces become 16 words: without "exam-" the piece "ple" moves from index 12 to 11,
    // and "example" takes its place there. A text without "ple" would give index -1, which replace
    // does not accept.
    words.removeAll("exam-");
    words.replace(words.indexOf("ple"), "example");
    return words;
}

// Every drawn word has a proposal over its box (intersection over union at
// least 0.5) that reads as it was drawn; returns the words that have none.
QStringList unmatched(const drawnpage::Page& page, const NxAlignment& alignment)
{
    QStringList missing;
    for (int i = 0; i < page.boxes.size(); ++i) {
        bool found = false;
        for (const NxWordProposal& p : alignment.proposals) {
            // "the" is drawn on two lines, so the word alone does not settle a match and the box
            // has to agree as well. The comparison minds case: "The" is not "the".
            if (p.word == page.words[i] && drawnpage::overlap(p.box, page.boxes[i]) >= 0.5)
                found = true;
        }
        if (!found)
            missing << page.words[i];
    }
    return missing;
}

// The page as a scan would come: written to a file and read back.
QImage throughFile(const QImage& image, const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    // A failed save gives a null image, just as QImage(path) does for a file it cannot read.
    if (!image.save(path))
        return QImage();
    return QImage(path);
}

} // namespace

class TestWordFinders : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString serif;
    QString hand;

private slots:
    void initTestCase()
    {
        // A check that fails here makes Qt Test skip all the test functions, so they can rely on
        // the folder, both fonts and the eng model.
        QVERIFY(dir.isValid());
        serif = drawnpage::serif();
        hand = drawnpage::handwriting();
        QVERIFY2(!serif.isEmpty() && !hand.isEmpty(), "scripts/common.sh installs the fonts");
        QVERIFY2(NxPrintedFinder::hasLanguage("eng", nullptr), "scripts/common.sh installs the models");
    }

    // handwritten picks both the font and the kind of finder, darken goes to the drawing.
    // cancelled runs over these rows too, so a new row also adds a run there.
    void finders_data()
    {
        QTest::addColumn<bool>("handwritten");
        QTest::addColumn<bool>("darken");
        QTest::newRow("printed") << false << false;
        QTest::newRow("printed, uneven light") << false << true;
        QTest::newRow("handwritten") << true << false;
        QTest::newRow("handwritten, uneven light") << true << true;
    }
    // Each finder gives every word its box and its word, the split one as
    // its two halves.
    void finders()
    {
        QFETCH(bool, handwritten);
        QFETCH(bool, darken);
        const drawnpage::Page page = drawnpage::draw(threeLines, handwritten ? hand : serif, 40, darken);
        NxFinderRequest request;
        // The folder is shared by all rows, so the flags go into the name: handwriting in even
        // light is finders-1-0.png.
        request.image = throughFile(page.image, dir, QString("finders-%1-%2.png").arg(handwritten).arg(darken));
        request.words = textOf(threeLines);
        request.kind = handwritten ? NxFinderKind::Handwritten : NxFinderKind::Printed;
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.contentType(), handwritten ? 2 : 1);
        QCOMPARE(unmatched(page, result.alignment), QStringList());
        QVERIFY(result.alignment.missing.isEmpty());
        int sure = 0;
        for (const NxWordProposal& p : result.alignment.proposals)
            sure += p.isConfident() ? 1 : 0;
        // Widths alone leave more to review than a reading does.
        const int least = handwritten ? page.words.size() / 2 : page.words.size() * 3 / 4;
        QVERIFY2(sure >= least, qPrintable(QString::number(sure)));
    }

    // Punctuation belongs to no word box.
    void punctuationOutOfTheBox()
    {
        QFont font(serif);
        font.setPixelSize(48);
        QImage image(900, 200, QImage::Format_Grayscale8);
        image.fill(255);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath drawn;
        drawn.addText(60, 110, font, "Hello, world.");
        painter.fillPath(drawn, Qt::black);
        painter.end();
        // The same word at the same point in the same font, without its comma: the bounds of this
        // outline are the box the finder should give.
        QPainterPath hello;
        hello.addText(60, 110, font, "Hello");
        const double comma = QFontMetricsF(font).horizontalAdvance("Hello");

        NxFinderRequest request;
        request.image = image;
        request.words = {"Hello", "world"};
        request.kind = NxFinderKind::Printed;
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY(result.ok());
        QCOMPARE(result.alignment.proposals.size(), 2);
        QCOMPARE(result.alignment.proposals[0].word, QString("Hello"));
        QVERIFY(drawnpage::overlap(result.alignment.proposals[0].box, hello.boundingRect()) >= 0.8);
        // The overlap alone would let a comma slip in: a box a tenth too wide still reaches 1 /
        // 1.1 = 0.91. So the right edge may go at most one pixel past the point where "Hello" ends
        // and the comma's own space begins.
        QVERIFY(result.alignment.proposals[0].box.right() <= 60 + comma + 1);
    }

    void blankPage_data()
    {
        QTest::addColumn<int>("kind");
        // The kind travels as an int and blankPage casts it back, so the column needs no meta type
        // for the enum.
        QTest::newRow("printed") << int(NxFinderKind::Printed);
        QTest::newRow("handwritten") << int(NxFinderKind::Handwritten);
        QTest::newRow("auto") << int(NxFinderKind::Auto);
    }
    // Nothing on the page: every word missing, nothing guessed.
    void blankPage()
    {
        QFETCH(int, kind);
        QImage image(800, 600, QImage::Format_Grayscale8);
        image.fill(240);
        NxFinderRequest request;
        request.image = image;
        request.words = {"one", "two", "three"};
        request.kind = NxFinderKind(kind);
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY(result.ok());
        QVERIFY(result.alignment.proposals.isEmpty());
        // missing holds positions in request.words, in order. Finding nothing is a valid result
        // and not an error, which is why ok() holds above.
        QCOMPARE(result.alignment.missing, QList<int>({0, 1, 2}));
    }

    void withoutText_data()
    {
        QTest::addColumn<bool>("handwritten");
        QTest::newRow("printed") << false;
        QTest::newRow("handwritten") << true;
    }
    // A page without a text gets boxes without words, one a word.
    void withoutText()
    {
        QFETCH(bool, handwritten);
        const drawnpage::Page page = drawnpage::draw(threeLines, handwritten ? hand : serif);
        NxFinderRequest request;
        request.image = page.image;
        // request.words is left empty, and that is what makes this a page without a text.
        request.kind = handwritten ? NxFinderKind::Handwritten : NxFinderKind::Printed;
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY(result.ok());
        int boxed = 0;
        for (int i = 0; i < page.boxes.size(); ++i) {
            for (const NxWordProposal& p : result.alignment.proposals) {
                QVERIFY(p.word.isEmpty());
                if (drawnpage::overlap(p.box, page.boxes[i]) >= 0.5) {
                    ++boxed;
                    // Counts a drawn box once, however many proposals lie over it, so boxed cannot
                    // exceed the number of boxes.
                    break;
                }
            }
        }
        // Two drawn words may go without a box: of 17, at least 15 must have one.
        QVERIFY2(boxed >= page.boxes.size() - 2, qPrintable(QString::number(boxed)));
    }

    void cancelled_data() { finders_data(); }
    void cancelled()
    {
        QFETCH(bool, handwritten);
        const drawnpage::Page page = drawnpage::draw(threeLines, serif);
        // Set before find is called, so the request is cancelled from the start. The request keeps
        // only a pointer to it, so it has to live until find returns.
        std::atomic_bool cancel{true};
        NxFinderRequest request;
        request.image = page.image;
        request.words = textOf(threeLines);
        request.kind = handwritten ? NxFinderKind::Handwritten : NxFinderKind::Printed;
        request.cancel = &cancel;
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY(result.cancelled);
        QVERIFY(!result.ok());
    }

    // Auto takes print for print.
    void automatic()
    {
        const drawnpage::Page page = drawnpage::draw(threeLines, serif);
        // kind stays at its default here, and used then tells which finder was taken.
        NxFinderRequest request;
        request.image = page.image;
        request.words = textOf(threeLines);
        const NxFinderResult result = NxWordFinder::find(request);
        QVERIFY(result.ok());
        QCOMPARE(result.used, NxFinderKind::Printed);
        QCOMPARE(unmatched(page, result.alignment), QStringList());
    }

    void languages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "The house fell and it was gone" << "" << "eng";
        // The bytes c3 bc are the UTF-8 form of ü. The escape ends before the r, which is no hex
        // digit.
        QTest::newRow("german") << QString::fromUtf8("Daf\xc3\xbcr ist mir auch alle Freud entrissen") << "" << "deu";
        QTest::newRow("no text") << "" << "" << "eng";
        // A language asked for wins over the one the words suggest: the text is English, the
        // answer is still Fraktur.
        QTest::newRow("asked for") << "The house fell" << "Fraktur" << "Fraktur";
    }
    void languages()
    {
        QFETCH(QString, text);
        QFETCH(QString, asked);
        QFETCH(QString, language);
        NxFinderRequest request;
        // Skipping empty parts turns an empty text into no words at all, not into one empty word.
        request.words = text.split(' ', Qt::SkipEmptyParts);
        request.language = asked;
        QCOMPARE(NxWordFinder::languageFor(request), language);
    }

    void models()
    {
        for (const char* language : {"eng", "deu", "Fraktur", "deu+eng"})
            QVERIFY2(NxPrintedFinder::hasLanguage(language, nullptr), language);
        QString why;
        // Languages joined by a plus are all needed: eng is there, but xyz is not, so the whole is
        // refused and the reason has to name xyz.
        QVERIFY(!NxPrintedFinder::hasLanguage("eng+xyz", &why));
        QVERIFY(why.contains("xyz"));
    }
};

GLYPHMARK_TEST_MAIN(TestWordFinders)
#include "tst_wordfinders.moc"
