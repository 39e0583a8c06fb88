/*
 * Checks how the regions of a page are matched by position with a list of words, in which
 * "exam/-ple" is one word that fills two regions, "exam-" and "ple". NxWordWalk gives the result
 * in several forms, as a flag per region, as the place of the first mismatch and as the expected
 * words, and the tests hold these against each other. withSplits() goes the other way and returns
 * the words with the page's splits marked in them.
 */
#include "TestSupport.h"

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxWordWalk.h"

#include <QObject>

using namespace mrk;

// Which words of a page follow its text, region by region, and the page's
// word splits carried into a list of words without touching the shared texts.
class TestWordFollows : public QObject
{
    Q_OBJECT

    static std::vector<NxGtRegion> regions(const QStringList& texts)
    {
        std::vector<NxGtRegion> list;
        for (const QString& t : texts) {
            NxGtRegion r(std::vector<NxVector>{}, 1);
            r.text = t.toStdString();
            list.push_back(r);
        }
        return list;
    }

    static QString marks(const std::vector<bool>& follows)
    {
        QString s;
        for (bool f : follows)
            s += f ? '+' : '-';
        return s;
    }

private slots:
    void follows_data()
    {
        QTest::addColumn<QStringList>("reference");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("expected");
        const QStringList text = {"a", "exam/-ple", "of", "words"};
        QTest::newRow("all follow") << text << QStringList({"a", "exam-", "ple", "of", "words"}) << "+++++";
        QTest::newRow("one wrong word keeps the rest in place")
            << text << QStringList({"a", "exam-", "pel", "of", "words"}) << "++-++";
        QTest::newRow("regions without text take no place")
            << text << QStringList({"a", "", "exam-", "ple", "", "of"}) << "+-++-+";
        // "of" is compared with "exam-" and "words" with "ple", so both fail: places are counted,
        // and the text is not searched for a later match.
        QTest::newRow("a missing word shifts what follows")
            << text << QStringList({"a", "of", "words"}) << "+--";
        QTest::newRow("more words than the text") << text << QStringList({"a", "exam-", "ple", "of", "words", "more"})
                                                  << "+++++-";
        QTest::newRow("no text") << QStringList() << QStringList({"a"}) << "-";
    }
    void follows()
    {
        QFETCH(QStringList, reference);
        QFETCH(QStringList, page);
        QFETCH(QString, expected);
        const std::vector<NxGtRegion> list = regions(page);
        QCOMPARE(marks(NxWordWalk::follows(reference, list)), expected);
        // Up to its first mismatch the view's check agrees.
        const NxWordWalk walk = NxWordWalk::run(reference, list, false);
        // Regions without text are "-" as well but are no mismatch, so they are left out. With
        // "pel" in region 2 the walk has to stop at 2; if every word follows, the value has to be
        // -1.
        int firstWordMinus = -1;
        for (int i = 0; i < page.size(); ++i) {
            if (!page[i].isEmpty() && expected[i] == '-') {
                firstWordMinus = i;
                break;
            }
        }
        QCOMPARE(walk.stopped, firstWordMinus);
        // And every region's expected word is the one the view offers there.
        const QStringList all = NxWordWalk::expectedAll(reference, list);
        for (int i = 0; i < page.size(); ++i)
            QCOMPARE(all[i], NxWordWalk::expectedAt(reference, list, i));
    }

    void splitsCarriedIntoAListOfWords()
    {
        NxGT page("scan-1.png");
        page.regions = regions({"I", "call", "", "our", "wor-", "ld"});
        // "Flatland" has no region and stays as it is. The empty region takes no place, so the
        // split lands on word 3.
        const QStringList words = {"I", "call", "our", "world", "Flatland"};
        QCOMPARE(withSplits(words, page), QStringList({"I", "call", "our", "wor/-ld", "Flatland"}));
        // The shared texts stay as built.
        buildReferenceTexts();
        const QString before = referenceText(0);
        QCOMPARE(withSplits(referenceWords(0), page).at(3), QString("wor/-ld"));
        QCOMPARE(referenceText(0), before);
    }

    void splitsPastAWrongWord()
    {
        NxGT page("scan-1.png");
        page.regions = regions({"I", "cal", "our", "wor-", "ld", "Flatland", "not", "be-", "cause"});
        // "cal" fails at region 1, before any split, so the default walk returns the words
        // unchanged. PastMismatches lets "cal" use up the place of "call" and goes on to mark
        // words 3 and 6.
        const QStringList words = {"I", "call", "our", "world", "Flatland", "not", "because"};
        // As the loader does it: the walk ends at the first wrong word.
        QCOMPARE(withSplits(words, page), words);
        QCOMPARE(withSplits(words, page, SplitWalk::PastMismatches),
                 QStringList({"I", "call", "our", "wor/-ld", "Flatland", "not", "be/-cause"}));
        // With the splits marked, the nine regions find their places again, and only "cal" in
        // region 1 is left as a mismatch.
        QCOMPARE(marks(NxWordWalk::follows(withSplits(words, page, SplitWalk::PastMismatches), page.regions)),
                 QString("+-+++++++"));
    }
};

GLYPHMARK_TEST_MAIN(TestWordFollows)
#include "tst_wordfollows.moc"
