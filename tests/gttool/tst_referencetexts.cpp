/*
 * Checks the numbered reference texts: their sizes and characters, how an image file name picks
 * one, and how word splits found on a page are written into it. The texts are shared state, so one
 * call changes what the next one reads, and init() rebuilds them before each test function and
 * data row. applyHyphenation() takes the text number from the file name, follows the page's
 * regions through that text and rewrites split words in the form "wor/-ld". The last test reads a
 * text while a second thread rewrites it.
 */
#include "TestSupport.h"

#include "gttool/NxGT.h"
#include "gttool/NxReferenceTexts.h"

#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

using namespace mrk;

namespace {

// Makes one region per entry, in the given order and with empty entries included. The four corner
// points are all the same, since these tests depend on order and text alone.
NxGT pageWithWords(const QStringList& texts)
{
    NxGT gt("page.png");
    for (const QString& t : texts) {
        NxGtRegion region(std::vector<NxVector>(4, NxVector(1, 2)), 1);
        region.text = t.toStdString();
        gt.regions.push_back(region);
    }
    return gt;
}

} // namespace

class TestReferenceTexts : public QObject
{
    Q_OBJECT
private slots:
    void init() { buildReferenceTexts(); }

    void counts_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("fragments");
        QTest::addColumn<int>("words");
        QTest::newRow("0 plane figures") << 0 << 6 << 90;
        QTest::newRow("1 battle report") << 1 << 7 << 47;
        QTest::newRow("2 early computer") << 2 << 4 << 73;
        QTest::newRow("3 variation") << 3 << 3 << 52;
        QTest::newRow("4 empty") << 4 << 0 << 0;
        QTest::newRow("5 German verse") << 5 << 8 << 50;
        QTest::newRow("6 dialogue") << 6 << 3 << 65;
        QTest::newRow("7 collapsing house") << 7 << 4 << 73;
    }
    void counts()
    {
        QFETCH(int, number);
        QFETCH(int, fragments);
        QFETCH(int, words);
        QCOMPARE(referenceFragments(number).size(), fragments);
        QCOMPARE(referenceWords(number).size(), words);
        // Words are separated by exactly one space: no doubled or edge blanks.
        const QString text = referenceText(number);
        QVERIFY(!text.contains(QLatin1String("  ")));
        QVERIFY(!text.startsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' ')));
        // Fragments joined by one blank must give the whole text, so they may not bring blanks of
        // their own at their edges.
        QCOMPARE(text, referenceFragments(number).join(QLatin1Char(' ')));
    }

    void onlyWordsWithoutPunctuation()
    {
        // Letters, digits, apostrophes and hyphens inside words; nothing ends in "-".
        const QRegularExpression word(QStringLiteral("^[\\p{L}\\d']+(-[\\p{L}\\d']+)*$"));
        // The pattern has no "/", so the texts must also be in their plain form, without a split
        // such as "wor/-ld".
        for (int n = 0; n < referenceTextCount; ++n) {
            for (const QString& w : referenceWords(n))
                QVERIFY2(word.match(w).hasMatch(), qPrintable(QString("text %1: %2").arg(n).arg(w)));
        }
    }

    void umlauts_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("2 early computer") << 2;
        QTest::newRow("5 German verse") << 5;
    }
    void umlauts()
    {
        QFETCH(int, number);
        const QString text = referenceText(number);
        for (const QChar c : {QChar(0xe4), QChar(0xf6), QChar(0xfc)})
            QVERIFY2(text.contains(c), qPrintable(QString("missing %1").arg(c)));
        for (const QChar c : text)
            QVERIFY(c.unicode() < 256); // Latin-1, as the files store it
    }

    void outsideRangeIsEmpty_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("below") << -1;
        QTest::newRow("above") << 8;
        QTest::newRow("far above") << 1000;
    }
    void outsideRangeIsEmpty()
    {
        QFETCH(int, number);
        QVERIFY(referenceWords(number).isEmpty());
        QVERIFY(referenceText(number).isEmpty());
        QVERIFY(referenceFragments(number).isEmpty());
    }

    // The number is what follows the last dash of the name without its suffix, or the whole name
    // if it has no dash, less one: "page-12-8.tif" gives 8 - 1 = 7. Zero gives -1, the same value
    // as no number at all.
    void textNumberOfFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        QTest::newRow("scan-3.png") << "scan-3.png" << 2;
        QTest::newRow("page-12-8.tif") << "page-12-8.tif" << 7;
        QTest::newRow("3.png") << "3.png" << 2;
        QTest::newRow("scan.png") << "scan.png" << -1;
        QTest::newRow("no suffix") << "scan-4" << 3;
        QTest::newRow("dash at the end") << "scan-.png" << -1;
        QTest::newRow("not a number") << "scan-x1.png" << -1;
        QTest::newRow("zero") << "scan-0.png" << -1;
        // No upper limit is applied here: 12 - 1 = 11 is returned although there is no text 11.
        QTest::newRow("beyond the texts") << "scan-12.png" << 11;
        QTest::newRow("dashes in the folder only") << "/tmp/box-5/scan.png" << -1;
        // Only the last suffix is taken off, which leaves "3.old" behind the dash, and that is not
        // a number.
        QTest::newRow("two dots") << "scan-3.old.png" << -1;
    }
    void textNumberOfFile()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        QCOMPARE(textNumber(QFileInfo(path)), expected);
    }

    // Each row lists the regions of a page and the words that change. Indexes count words of the
    // text and not regions: "wor-" and "ld" are regions 3 and 4 but together word 3, which becomes
    // "wor/-ld".
    void hyphenation_data()
    {
        // Text 0 begins "I call our world Flatland not because".
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("changed"); // "index=word" for every rewritten word

        QTest::newRow("exam-/ple")
            << "page-1.png" << QStringList{"I", "call", "our", "wor-", "ld", "Flatland"} << 0
            << QStringList{"3=wor/-ld"};
        QTest::newRow("a-/b-/c")
            << "page-1.png" << QStringList{"I", "call", "our", "wo-", "r-", "ld"} << 0
            << QStringList{"3=wo/-r/-ld"};
        QTest::newRow("two splits")
            << "page-1.png" << QStringList{"I", "ca-", "ll", "our", "world", "Flat-", "land"} << 0
            << QStringList{"1=ca/-ll", "4=Flat/-land"};
        QTest::newRow("empty texts skipped")
            << "page-1.png" << QStringList{"", "I", "", "call", "ou-", "", "r", "", "world"} << 0
            << QStringList{"2=ou/-r"};
        // A word that follows the text in no way is passed over: the search
        // takes the text up again on the words after it.
        QTest::newRow("mismatch passed over")
            << "page-1.png" << QStringList{"I", "ca-", "ll", "our", "globe", "Flat-", "land"} << 0
            << QStringList{"1=ca/-ll", "4=Flat/-land"};
        // "ca-" and "lm" join to "calm", not "call", so word 1 stays whole while the later split
        // of word 3 is still found.
        QTest::newRow("split that does not join passed over")
            << "page-1.png" << QStringList{"I", "ca-", "lm", "our", "wor-", "ld"} << 0 << QStringList{"3=wor/-ld"};
        QTest::newRow("lone dash passed over")
            << "page-1.png" << QStringList{"I", "-", "call", "our", "wor-", "ld"} << 0 << QStringList{"3=wor/-ld"};
        // "call" is missing on the page, yet the split goes to word 4 of the text, not to 3, its
        // place among the page's words.
        QTest::newRow("missing word before a split")
            << "page-1.png" << QStringList{"I", "our", "world", "Flat-", "land"} << 0 << QStringList{"4=Flat/-land"};
        QTest::newRow("extra word before a split")
            << "page-1.png" << QStringList{"I", "call", "call", "our", "world", "Flat-", "land"} << 0
            << QStringList{"4=Flat/-land"};
        // "vers-6.png" belongs to text 6 - 1 = 5. The split falls before a letter that takes two
        // bytes in UTF-8, which also covers the way through std::string.
        QTest::newRow("umlaut split")
            << "vers-6.png" << QStringList{QString::fromUtf8("Daf-"), QString::fromUtf8("\xc3\xbcr"), "ist"} << 5
            << QStringList{QString::fromUtf8("0=Daf/-\xc3\xbcr")};
        // The page goes on after the last word of text 1; a split found there has no word to go to
        // and must not lengthen the list.
        QTest::newRow("more regions than words")
            << "page-2.png"
            << (referenceWords(1) + QStringList{"extra", "wor-", "ds"}) << 1 << QStringList{};
        QTest::newRow("no text number")
            << "scan.png" << QStringList{"I", "call", "our", "wor-", "ld"} << 0 << QStringList{};
        QTest::newRow("empty text")
            << "page-5.png" << QStringList{"I", "ca-", "ll"} << 4 << QStringList{};
    }
    void hyphenation()
    {
        QFETCH(QString, image);
        QFETCH(QStringList, regions);
        QFETCH(int, number);
        QFETCH(QStringList, changed);

        // All texts are copied beforehand, since a split written to the wrong one would not show
        // in the text under test.
        QStringList before[referenceTextCount];
        for (int n = 0; n < referenceTextCount; ++n)
            before[n] = referenceWords(n);

        const NxGT gt = pageWithWords(regions);
        applyHyphenation(QFileInfo(image), &gt);

        QStringList expected = before[number];
        // In "3=wor/-ld" the sign is at 1, so left(1) gives index 3 and mid(2) the word. A row
        // without changes expects the plain words.
        for (const QString& change : changed) {
            const int eq = change.indexOf(QLatin1Char('='));
            expected[change.left(eq).toInt()] = change.mid(eq + 1);
        }
        QCOMPARE(referenceWords(number), expected);
        for (int n = 0; n < referenceTextCount; ++n) {
            if (n != number)
                QCOMPARE(referenceWords(n), before[n]);
        }
    }

    void nullPageChangesNothing()
    {
        const QString before = referenceText(0);
        applyHyphenation(QFileInfo("page-1.png"), nullptr);
        QCOMPARE(referenceText(0), before);
    }

    void rebuildDropsSplits()
    {
        const QString plain = referenceText(0);
        const NxGT gt = pageWithWords({"I", "call", "our", "wor-", "ld"});
        applyHyphenation(QFileInfo("page-1.png"), &gt);
        // Without this check the comparison after the rebuild would also pass if no split had been
        // written.
        QVERIFY(referenceText(0) != plain);
        // A second page of the same text starts from the plain wording, so
        // splits of an earlier page do not make its words mismatch.
        buildReferenceTexts();
        QCOMPARE(referenceText(0), plain);
    }

    void setTextLastsUntilRebuild()
    {
        const QString plain = referenceText(5);
        // Two blanks in a row still give two words with no empty one between them, and "/-" stays
        // inside its word.
        setReferenceText(5, "exam/-ple  words");
        QCOMPARE(referenceWords(5), QStringList({"exam/-ple", "words"}));
        // Numbers outside the stored texts are ignored, not written past the end.
        setReferenceText(8, "x");
        setReferenceText(-1, "x");
        QVERIFY(referenceWords(8).isEmpty());
        QCOMPARE(referenceText(4), QString());
        buildReferenceTexts();
        QCOMPARE(referenceText(5), plain);
    }

    void readersSeeWholeTexts()
    {
        // The loader thread rebuilds and rewrites while the interface reads:
        // every read must be one of the two complete wordings.
        const QString plain = referenceText(0);
        const NxGT gt = pageWithWords({"I", "call", "our", "wor-", "ld"});
        applyHyphenation(QFileInfo("page-1.png"), &gt);
        const QString split = referenceText(0);

        std::atomic<bool> stop{false};
        QThread* writer = QThread::create([&] {
            while (!stop) {
                buildReferenceTexts();
                applyHyphenation(QFileInfo("page-1.png"), &gt);
            }
        });
        writer->start();
        // A mismatch is only noted here. QVERIFY returns from the function when it fails, which
        // would leave the writer running on local variables that no longer exist.
        bool allWhole = true;
        for (int k = 0; k < 20000; ++k) {
            const QString t = referenceText(0);
            if (t != plain && t != split)
                allWhole = false;
        }
        // The order matters: ask the loop to end, wait for the thread, then delete it, since a
        // QThread must not be deleted while it runs.
        stop = true;
        writer->wait();
        delete writer;
        QVERIFY(allWhole);
    }
};

GLYPHMARK_TEST_MAIN(TestReferenceTexts)
#include "tst_referencetexts.moc"
