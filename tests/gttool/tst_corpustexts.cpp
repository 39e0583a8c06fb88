/*
 * Follows a page's reference text from the search for its file, through the splitting into words,
 * to the comparison with the regions of the page. The first slots look up texts in a temporary
 * tree of folders, the next ones read single files with unusual or unusable bytes, and the last
 * ones align word lists held in memory. The tree is shared by the slots and filled before the
 * first of them runs. Chosen folders and the size setting outlive a lookup, so the slots that set
 * them also take them back.
 */
#include "TestSupport.h"

#include "gttool/NxCorpusTexts.h"
#include "gttool/NxGtRegion.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTextAlignment.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

using namespace mrk;

namespace {

// Creates missing folders first, since opening a QFile does not, and replaces the content of a
// file that exists. A failing QVERIFY returns only from this helper: the test is marked as failed,
// but the calling slot goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Makes one region per text in the same order, empty texts included, so an index into the list is
// also the region number in the results. The regions share the same four points, so only text and
// order can tell them apart.
std::vector<NxGtRegion> regionsReading(const QStringList &texts)
{
    std::vector<NxGtRegion> regions;
    for (const QString &t : texts) {
        NxGtRegion region(std::vector<NxVector>(4, NxVector(1, 2)), 1);
        region.text = t.toStdString();
        regions.push_back(region);
    }
    return regions;
}

} // namespace

// Where a page's reference text comes from, how it is read, and how a page's
// words are lined up with it.
class TestCorpusTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString at(const QString &relative) const { return dir.filePath(relative); }

private slots:
    // Qt Test calls this once before the other slots. Each folder stands for one situation, so a
    // file added to it can change which source wins for its other pages.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QByteArray image = "not read";
        // A corpus with texts beside its pages, in texts/ and in texts/ above.
        for (const char *name : {"corpus/scan-3.png", "corpus/scan-4.png", "corpus/scan-2.png", "corpus/scan-03.png",
                                 "corpus/scan-05.png", "corpus/scan.png", "corpus/box/page-7.png",
                                 "chosen/page-3.png", "chosen/page-4.png", "chosen/page-5.png", "plain/page-1.png",
                                 "plain/page-9.png", "letters/letter-1.png", "letters/letter-2.png"})
            writeFile(at(name), image);
        writeFile(at("corpus/scan-3.txt"), "beside wins");
        writeFile(at("corpus/texts/3.txt"), "numbered loses");
        writeFile(at("corpus/texts/4.txt"), "four");
        // With 03.txt and 3.txt both present, scan-03 shows that the number as written is tried
        // first. There is no 05.txt, so scan-05 has to drop the zero and find 5.txt.
        writeFile(at("corpus/texts/03.txt"), "as written");
        writeFile(at("corpus/texts/5.txt"), "without its zero");
        // Written only so that box/ has a texts/ folder of its own, which makes the search for
        // page 7 go past a folder that exists.
        writeFile(at("corpus/box/texts/.keep"), "");
        writeFile(at("corpus/texts/7.txt"), "from above");
        writeFile(at("chosen/page-4.txt"), "beside the chosen");
        writeFile(at("chosen/texts/3.txt"), "texts folder loses");
        writeFile(at("chosen-texts/3.txt"), "chosen three");
        writeFile(at("chosen-texts/4.txt"), "chosen four");
        writeFile(at("letters/letter-1.txt"), "Dear Sir");
    }

    void sources_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("firstWord");
        using S = NxPageText::Source;
        QTest::newRow("beside before texts/") << "corpus/scan-3.png" << int(S::Beside) << "scan-3.txt" << "beside";
        QTest::newRow("texts/ of the folder") << "corpus/scan-4.png" << int(S::TextsFolder) << "texts/4.txt" << "four";
        QTest::newRow("number as written") << "corpus/scan-03.png" << int(S::TextsFolder) << "texts/03.txt" << "as";
        QTest::newRow("number without its zero")
            << "corpus/scan-05.png" << int(S::TextsFolder) << "texts/5.txt" << "without";
        // texts/ of the page's own folder has no 7.txt: the one above has.
        QTest::newRow("texts/ above") << "corpus/box/page-7.png" << int(S::TextsFolder) << "../texts/7.txt" << "from";
        // A corpus folder never falls back on the built-in texts.
        QTest::newRow("corpus page without its text") << "corpus/scan-2.png" << int(S::None) << "none" << "";
        QTest::newRow("corpus page without a number") << "corpus/scan.png" << int(S::None) << "none" << "";
        QTest::newRow("chosen folder before texts/")
            << "chosen/page-3.png" << int(S::ChosenFolder) << "chosen-texts/3.txt" << "chosen";
        QTest::newRow("beside before the chosen folder")
            << "chosen/page-4.png" << int(S::Beside) << "page-4.txt" << "beside";
        // Neither chosen-texts/ nor chosen/texts/ has a 5.txt, and the built-in texts do not step
        // in.
        QTest::newRow("chosen folder without the number") << "chosen/page-5.png" << int(S::None) << "none" << "";
        // Nothing in plain/ is a text, so the page number picks a built-in one, counted from zero:
        // page 1 gets text 0.
        QTest::newRow("built-in") << "plain/page-1.png" << int(S::BuiltIn) << "built-in text 0" << "I";
        QTest::newRow("built-in beyond the texts") << "plain/page-9.png" << int(S::None) << "none" << "";
        QTest::newRow("letter with its text") << "letters/letter-1.png" << int(S::Beside) << "letter-1.txt" << "Dear";
        // Its neighbour has a text of its own, so this folder is a corpus.
        QTest::newRow("letter without its text") << "letters/letter-2.png" << int(S::None) << "none" << "";
    }
    void sources()
    {
        QFETCH(QString, image);
        QFETCH(int, source);
        QFETCH(QString, label);
        QFETCH(QString, firstWord);
        NxCorpusTexts corpus;
        // Set for every row, so the rows outside chosen/ also show that the choice does not spread
        // to other folders.
        corpus.setTextsFolder(at("chosen"), at("chosen-texts"));
        const NxPageText text = corpus.textFor(at(image));
        QCOMPARE(int(text.source), source);
        QCOMPARE(text.label, label);
        // Asking with value() gives an empty string for an empty list, which is what the rows
        // without a text expect.
        QCOMPARE(text.words.value(0), firstWord);
        QCOMPARE(text.hasText(), source != int(NxPageText::Source::None));
        if (text.source == NxPageText::Source::BuiltIn)
            QCOMPARE(text.words, referenceWords(0));
    }

    // These static calls keep the choice outside any object, so it has to be taken back before the
    // slot ends.
    void chosenFolderKeptPerFolder()
    {
        NxCorpusTexts::chooseFolder(at("chosen"), at("chosen-texts"));
        // The trailing slash must not matter: the folder was stored without it and is still found.
        QCOMPARE(NxCorpusTexts::chosenFolder(at("chosen") + "/"), QDir::cleanPath(at("chosen-texts")));
        QVERIFY(NxCorpusTexts::chosenFolder(at("plain")).isEmpty());
        QCOMPARE(NxCorpusTexts::textOf(at("chosen/page-3.png")).label, QString("chosen-texts/3.txt"));
        // An empty path removes the choice, and page 3 then falls back to the texts/ folder beside
        // it.
        NxCorpusTexts::chooseFolder(at("chosen"), QString());
        QCOMPARE(NxCorpusTexts::textOf(at("chosen/page-3.png")).label, QString("texts/3.txt"));
    }

    void wordsAsWritten()
    {
        const QString path = at("words/text.txt");
        // A byte order mark, punctuation, digits, Greek, Cyrillic and a split word.
        writeFile(path, QString::fromUtf8("\xef\xbb\xbf\xe1\xbc\x98\xce\xbd \xe1\xbc\x80\xcf\x81\xcf\x87\xe1\xbf\x87,"
                                          "  \xc2\xab\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\xc2\xbb\r\n"
                                          "1941! na\xc3\xafve\xe2\x80\x94word\n\n\texam/-ple (end).\n")
                            .toUtf8());
        const NxPageText text = NxCorpusTexts::readFile(path, NxCorpusTexts::defaultMaxBytes);
        QVERIFY2(text.problem.isEmpty(), qPrintable(text.problem));
        // Only white space separates words. Punctuation, the dash inside a word and the split mark
        // stay, while the byte order mark is gone.
        QCOMPARE(text.words, (QStringList{QString::fromUtf8("\xe1\xbc\x98\xce\xbd"),
                                          QString::fromUtf8("\xe1\xbc\x80\xcf\x81\xcf\x87\xe1\xbf\x87,"),
                                          QString::fromUtf8("\xc2\xab\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\xc2\xbb"),
                                          "1941!", QString::fromUtf8("na\xc3\xafve\xe2\x80\x94word"), "exam/-ple",
                                          "(end)."}));
        // One entry per word tells what follows it: 0 for a plain space, otherwise the kind of
        // line break. The third word ends at a carriage return and line feed, which count as one
        // line end, and the fifth comes before an empty line.
        QCOMPARE(text.breaks, (QVector<quint8>{0, 0, NxPageText::LineEnd, 0, NxPageText::BlankLine, 0,
                                               NxPageText::LineEnd}));
        // The split word lines up with two regions, the rest word for word.
        const NxTextAlignment a = NxTextAlignment::align(
            text.words, regionsReading(text.words.mid(0, 5) + QStringList{"exam-", "ple", "(end)."}));
        QVERIFY(a.follows());
        // Counted by what the regions read, not by words of the text: the split word fills two
        // regions, so 7 words give 8 matches.
        QCOMPARE(a.matched(), 8);
    }

    void unusableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("says");
        // In UTF-8 the byte E9 starts a character of three bytes, but a space follows it here.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9 au lait") << NxCorpusTexts::defaultMaxBytes << "not UTF-8";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10) << NxCorpusTexts::defaultMaxBytes
                                << "not UTF-8";
        QTest::newRow("too large") << QByteArray(64, 'a') << qint64(32) << "larger than";
    }
    void unusableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QString, says);
        writeFile(at("bad/page-1.png"), "x");
        writeFile(at("bad/page-1.txt"), bytes);
        NxCorpusTexts corpus;
        corpus.setMaxBytes(limit);
        const NxPageText text = corpus.textFor(at("bad/page-1.png"));
        // A file that cannot be used still counts as the source found, so no other source is tried
        // in its place. The label shown to the user is "none" all the same, and the problem names
        // the file.
        QCOMPARE(text.source, NxPageText::Source::Beside);
        QVERIFY(!text.hasText());
        QVERIFY(text.words.isEmpty());
        QVERIFY2(text.problem.contains(says) && text.problem.contains("page-1.txt"), qPrintable(text.problem));
        QCOMPARE(text.shownLabel(), QString("none"));
        // The file is left as it was.
        QFile f(at("bad/page-1.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // The file is a single word of 2 MB, within the default limit. The setting must be read again
    // at each lookup, because the second call has to refuse the same file once the limit is 1 MB.
    void sizeLimitFromSettings()
    {
        writeFile(at("limit/page-1.png"), "x");
        writeFile(at("limit/page-1.txt"), QByteArray(2 * 1024 * 1024, 'a'));
        QVERIFY(NxCorpusTexts::textOf(at("limit/page-1.png")).hasText());
        QSettings().setValue("ReferenceTexts/maxTextMB", 1);
        QVERIFY(!NxCorpusTexts::textOf(at("limit/page-1.png")).hasText());
        QSettings().remove("ReferenceTexts/maxTextMB");
    }

    void alignment_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<int>("matched");
        QTest::addColumn<QStringList>("mismatches"); // "region:found>expected"
        QTest::addColumn<QString>("next");
        // The alignment() slot has its own copy of this list. Both must stay equal, since the
        // first row is cut from this one and the other rows are worked out by hand from it.
        const QStringList text{"the", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"};
        QTest::newRow("all follow") << text.mid(0, 4) << 4 << QStringList() << "jumps";
        QTest::newRow("a typo costs one word")
            << QStringList{"the", "quikc", "brown", "fox"} << 3 << QStringList{"1:quikc>quick"} << "jumps";
        QTest::newRow("two wrong words in a row cost two")
            << QStringList{"the", "quikc", "brwn", "fox", "jumps"} << 3
            << QStringList{"1:quikc>quick", "2:brwn>brown"} << "over";
        // A word left out is reported at the region where it was expected: region 1 reads "brown"
        // instead of "quick". The regions after it line up again, so 3 of 4 match.
        QTest::newRow("a missing word")
            << QStringList{"the", "brown", "fox", "jumps"} << 3 << QStringList{"1:brown>quick"} << "over";
        // The second "quick" has no word of the text left to stand for, so its expected part is
        // empty and the text does not move on.
        QTest::newRow("a word drawn twice")
            << QStringList{"the", "quick", "quick", "brown", "fox"} << 4 << QStringList{"2:quick>"} << "jumps";
        QTest::newRow("empty regions take no part")
            << QStringList{"", "the", "", "quick"} << 2 << QStringList() << "brown";
        QTest::newRow("more words than the text")
            << (text + QStringList{"again"}) << 9 << QStringList{"9:again>"} << "";
        // Matches are counted per word inside a region: three from the first region and one from
        // the second. The double space adds no empty word.
        QTest::newRow("a line of words in one region")
            << QStringList{"the quick  brown", "fox"} << 4 << QStringList() << "jumps";
        // The number in front is that of the region, not of the word in it, so the second word of
        // the first region is reported under 0.
        QTest::newRow("a line with a wrong word")
            << QStringList{"the quikc brown", "fox"} << 3 << QStringList{"0:quikc>quick"} << "jumps";
        // Without a mark in the text the halves are not joined: the first half is held against
        // "quick" and the second against nothing.
        QTest::newRow("unmarked split") << QStringList{"the", "qu-", "ick", "brown", "fox"} << 3
                                        << QStringList{"1:qu->quick", "2:ick>"} << "jumps";
    }
    void alignment()
    {
        QFETCH(QStringList, regions);
        QFETCH(int, matched);
        QFETCH(QStringList, mismatches);
        QFETCH(QString, next);
        const QStringList text{"the", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"};
        const NxTextAlignment a = NxTextAlignment::align(text, regionsReading(regions));
        QCOMPARE(a.matched(), matched);
        QStringList found;
        // Passing both strings to one arg() call fills the places together, so a percent sign in
        // the found word cannot be taken for a place.
        for (const NxTextAlignment::Mismatch &m : a.mismatches())
            found << QString("%1:%2>%3").arg(m.region).arg(m.found, m.expected);
        QCOMPARE(found, mismatches);
        QCOMPARE(a.expectedNext(), next);
    }

    void splitSearchGoesOnPastATypo_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<int>("leftAfterFix"); // words still differing once region 1 reads "Die"
        const QStringList text{"Die", "Z3", "von", "Konrad", "Zuse", "rechnete", "1941."};
        // The search must get past "Dei" and still see that "Kon-" and "rad" make up "Konrad". The
        // word is then marked as "Kon/-rad".
        QTest::newRow("typo before the split")
            << QStringList{"Dei", "Z3", "von", "Kon-", "rad", "Zuse"}
            << QStringList{"Die", "Z3", "von", "Kon/-rad", "Zuse", "rechnete", "1941."} << 0;
        // Here the page has no "Z3", so the later words sit one region early. Only that gap is
        // left as a difference.
        QTest::newRow("missing word before the split")
            << QStringList{"Die", "von", "Kon-", "rad", "Zuse"}
            << QStringList{"Die", "Z3", "von", "Kon/-rad", "Zuse", "rechnete", "1941."} << 1;
        // A word may be split more than once: three regions give two marks in "rechnete". The
        // misspelt "Zsue" between the splits remains the one difference.
        QTest::newRow("two splits around a typo")
            << QStringList{"Die", "Z3", "von", "Kon-", "rad", "Zsue", "rech-", "ne-", "te"}
            << QStringList{"Die", "Z3", "von", "Kon/-rad", "Zuse", "rech/-ne/-te", "1941."} << 1;
        // "Kon-" and "stanz" do not make "Konrad", so the text comes back unmarked and both halves
        // count as differences.
        QTest::newRow("halves that make another word")
            << QStringList{"Die", "Z3", "von", "Kon-", "stanz", "Zuse"} << text << 2;
    }
    void splitSearchGoesOnPastATypo()
    {
        QFETCH(QStringList, regions);
        QFETCH(QStringList, marked);
        QFETCH(int, leftAfterFix);
        const QStringList text{"Die", "Z3", "von", "Konrad", "Zuse", "rechnete", "1941."};
        const std::vector<NxGtRegion> page = regionsReading(regions);
        const QStringList words = NxTextAlignment::withPageSplits(text, page);
        QCOMPARE(words, marked);
        // With the first word fixed no split is left to complain about.
        QStringList fixed = regions;
        fixed[0] = "Die";
        // Aligned with the marked words, not the plain text, so that the halves count as matches.
        const NxTextAlignment a = NxTextAlignment::align(words, regionsReading(fixed));
        QCOMPARE(int(a.mismatches().size()), leftAfterFix);
    }

    // Word 1 is split over regions 1 and 2, which shifts the numbering: region 3 belongs to word
    // 2. Reading "x" instead of "e" makes that word differ, and word 3 has no region yet.
    void wordStatesAndRegions()
    {
        const QStringList text{"a", "bc/-d", "e", "f"};
        const NxTextAlignment a = NxTextAlignment::align(text, regionsReading({"a", "bc-", "d", "x"}));
        using W = NxTextAlignment::WordState;
        QCOMPARE(a.wordStates(), (QVector<W>{W::Labelled, W::Labelled, W::Differs, W::Open}));
        // Of the two regions of a split word the first is given, while either region leads back to
        // the word.
        QCOMPARE(a.regionOfWord(1), 1);
        QCOMPARE(a.wordOfRegion(2), 1);
        QCOMPARE(a.wordOfRegion(3), 2);
        QCOMPARE(a.regionOfWord(3), -1);
        // Takes a region number, not a word number: region 3 holds the wrong "x", region 2 the
        // good second half "d".
        QVERIFY(a.differs(3));
        QVERIFY(!a.differs(2));
        // A differing word counts as used up, so the next one to label is word 3 and not word 2.
        QCOMPARE(a.nextWord(), 3);
    }
};

GLYPHMARK_TEST_MAIN(TestCorpusTexts)
#include "tst_corpustexts.moc"
