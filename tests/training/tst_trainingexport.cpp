/*
 * Exports line and word samples from generated pages and compares them with what was drawn. Each
 * test writes pages with known boxes and texts, calls run() with the settings from options(), and
 * reads back the images, text files and lists. Noise pages make a cut comparable pixel by pixel
 * with a copy of the same rectangle, while plain black, white or grey pages serve to check
 * turning, masking and grey levels. initTestCase() prepares one noise page that several tests
 * share. Each export goes to a folder of its own, so complete file listings can be expected.
 */
#include "TestSupport.h"
#include "TrainingFixtures.h"

#include "training/NxTrainingExport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

using namespace mrk;
using trainingfixture::Word;

// Lines and words cut from generated pages, with the files beside them.
class TestTrainingExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QImage noise;

    struct Run {
        NxTrainingExport::Summary summary;
        QStringList failures; // "<file name>: <message>"
    };

    // Collects the failures in the order in which they are reported, next to the summary. The
    // progress callback is left empty.
    static Run run(const QStringList& images, NxTrainingExport::Options options)
    {
        QList<QFileInfo> infos;
        for (const QString& image : images)
            infos << QFileInfo(image);
        Run r;
        r.summary = NxTrainingExport::run(infos, options, {}, [&r](const QFileInfo& image, const QString& message) {
            r.failures << image.fileName() + ": " + message;
        });
        return r;
    }

    static NxTrainingExport::Options options(NxTrainingExport::Kind kind, const QString& folder)
    {
        NxTrainingExport::Options o;
        o.kind = kind;
        o.folder = folder;
        // A pixel margin of 0 or more takes the place of the share, so words are cut exactly at
        // their boxes. Lines keep the default share of the line's height.
        if (kind == NxTrainingExport::Kind::Words)
            o.margin.pixels = 0;
        return o;
    }

    // Two lines of the start of reference text 0 on a noise page, the last
    // word of the second line mistyped, one region without text, and a line
    // close to the page's top edge.
    static std::vector<Word> noiseWords()
    {
        using trainingfixture::rectangle;
        // The line at the top edge is listed last on purpose: the export has to order the lines by
        // their place on the page and not by their place in this list.
        return {
            {rectangle(QRect(100, 100, 80, 40)), "I"},
            {rectangle(QRect(200, 100, 120, 40)), "call"},
            {rectangle(QRect(340, 100, 100, 40)), "our"},
            {rectangle(QRect(100, 300, 150, 50)), "world", 2},
            {rectangle(QRect(270, 300, 200, 50)), "Flatlnd"},
            {rectangle(QRect(500, 300, 60, 50)), ""},
            {rectangle(QRect(700, 2, 100, 40)), "top"},
        };
    }

    // Unlike a listing with folders, this one names files only, with paths relative to the folder
    // and in sorted order.
    static QStringList filesIn(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        noise = trainingfixture::noisePage(1000, 600);
        CHECKED(trainingfixture::writePage(dir.filePath("noise"), "scan-1.png", noise, noiseWords()));
    }

    void linesAreCutWhereTheyWereDrawn_data()
    {
        QTest::addColumn<QString>("margin");
        QTest::addColumn<int>("first");  // margin of the first line, pixels
        QTest::addColumn<int>("second"); // and of the second
        // A quarter of the first line's height of 40 is 10; of the second line's 50 it is 12.5,
        // which is rounded up to 13.
        QTest::newRow("a quarter of the height by default") << QString() << 10 << 13;
        // Half of 40 and of 50.
        QTest::newRow("a share") << QString("50%") << 20 << 25;
        // A margin in pixels does not depend on the height, so both lines get the same.
        QTest::newRow("pixels") << QString("8px") << 8 << 8;
        QTest::newRow("none") << QString("0") << 0 << 0;
    }
    void linesAreCutWhereTheyWereDrawn()
    {
        QFETCH(QString, margin);
        QFETCH(int, first);
        QFETCH(int, second);
        // The first character of the row's name enters as its character number. Two names start
        // with "a" and so give the same number; the margin text appended after it keeps their
        // folders apart.
        const QString out = dir.filePath("lines-" + QString::number(QTest::currentDataTag()[0]) + margin);
        NxTrainingExport::Options o = options(NxTrainingExport::Kind::Lines, out);
        // The first row has no margin text and leaves the default of the options in place.
        if (!margin.isEmpty())
            QVERIFY(NxMargin::parse(margin, &o.margin));
        const Run r = run({dir.filePath("noise/scan-1.png")}, o);
        QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join('\n')));
        QCOMPARE(r.summary.pages, 1);
        QCOMPARE(r.summary.samples, 3);

        // Reading order: the line at the top edge first.
        const QRect top = QRect(700, 2, 100, 40).adjusted(-first, -first, first, first) & noise.rect();
        // From the left edge of "I" at 100 to the right edge of "our" at 340 + 100 = 440, which is
        // 340 wide.
        const QRect one = QRect(100, 100, 340, 40).adjusted(-first, -first, first, first);
        // The region without text still belongs to the line's outline: it ends at 500 + 60 = 560,
        // so the line is 460 wide. Without it the width would be 370.
        const QRect two = QRect(100, 300, 460, 50).adjusted(-second, -second, second, second);
        // Both sides are brought to the same pixel format first, because images of different
        // formats do not compare equal even if they look the same.
        QCOMPARE(QImage(out + "/scan-1_0001.png").convertToFormat(QImage::Format_Grayscale8), noise.copy(top));
        QCOMPARE(QImage(out + "/scan-1_0002.png").convertToFormat(QImage::Format_Grayscale8), noise.copy(one));
        QCOMPARE(QImage(out + "/scan-1_0003.png").convertToFormat(QImage::Format_Grayscale8), noise.copy(two));
    }

    void textsAndManifestOfLines()
    {
        const QString out = dir.filePath("line-texts");
        const Run r = run({dir.filePath("noise/scan-1.png")}, options(NxTrainingExport::Kind::Lines, out));
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(trainingfixture::readAll(out + "/scan-1_0001.gt.txt"), QByteArray("top\n"));
        QCOMPARE(trainingfixture::readAll(out + "/scan-1_0002.gt.txt"), QByteArray("I call our\n"));
        // The region without text takes no part in its line's text.
        QCOMPARE(trainingfixture::readAll(out + "/scan-1_0003.gt.txt"), QByteArray("world Flatlnd\n"));
        // Tab-separated with one header row. The line number in the last column is the one in the
        // sample's file name, written without leading zeros.
        QCOMPARE(trainingfixture::readAll(out + "/lines.tsv"),
                 QByteArray("image\ttext\tpage\tline\n"
                            "scan-1_0001.png\ttop\tscan-1.png\t1\n"
                            "scan-1_0002.png\tI call our\tscan-1.png\t2\n"
                            "scan-1_0003.png\tworld Flatlnd\tscan-1.png\t3\n"));
    }

    void wordsListInTheLayoutOfIam()
    {
        // Paper and ink of two grey levels: a binarisation would split them.
        QImage page(600, 200, QImage::Format_Grayscale8);
        page.fill(200);
        // The temporary painter ends with this statement, so the page is finished before it is
        // saved below.
        QPainter(&page).fillRect(QRect(20, 20, 100, 30), QColor(40, 40, 40));
        using trainingfixture::rectangle;
        // The types 2 and 6 come out as "manuscript" and "registration-number" in the list; a word
        // without a type is listed as "printed".
        CHECKED(trainingfixture::writePage(dir.filePath("iam"), "page-1.png", page,
                                           {{rectangle(QRect(20, 20, 50, 30)), "I"},
                                            {rectangle(QRect(80, 20, 60, 30)), "", 2},
                                            {rectangle(QRect(150, 22, 80, 28)), "cal", 2},
                                            {rectangle(QRect(250, 20, 60, 30)), "our", 6}}));
        const QString out = dir.filePath("iam-words");
        const Run r = run({dir.filePath("iam/page-1.png")}, options(NxTrainingExport::Kind::Words, out));
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(r.summary.samples, 3);
        QCOMPARE(r.summary.empty, 1);
        // The region without text is left out but keeps its number, so 0002 is missing and the
        // later samples still match their place on the page.
        QCOMPARE(filesIn(out), QStringList({"page-1_0001.png", "page-1_0003.png", "page-1_0004.png", "words.txt"}));

        const QStringList lines = QString::fromUtf8(trainingfixture::readAll(out + "/words.txt")).split('\n');
        QStringList rows;
        for (const QString& line : lines) {
            // Drops the header lines, which start with #, and the empty piece after the last line
            // break.
            if (!line.startsWith('#') && !line.isEmpty())
                rows << line;
        }
        QVERIFY(lines.first().startsWith("#--- words.txt"));
        QVERIFY(lines.contains("# format: page-1_0001 ok 154 408 768 27 51 printed The"));
        QCOMPARE(rows.size(), 3);
        const QString grey = rows[0].section(' ', 2, 2);
        // The third field is a grey level that parts ink from paper. Ink is 40 and paper 200, so
        // any value from 40 up to 199 separates them if the level itself counts as ink. The exact
        // value is left open.
        QVERIFY2(grey.toInt() >= 40 && grey.toInt() < 200, qPrintable(grey));
        // "cal" is not the "call" of the text; "our" after it still follows it.
        QCOMPARE(rows, QStringList({"page-1_0001 ok " + grey + " 20 20 50 30 printed I",
                                    "page-1_0003 err " + grey + " 150 22 80 28 manuscript cal",
                                    "page-1_0004 ok " + grey + " 250 20 60 30 registration-number our"}));
        // Words have no margin here, so the sample equals its box exactly.
        QCOMPARE(QImage(out + "/page-1_0003.png").convertToFormat(QImage::Format_Grayscale8),
                 page.copy(QRect(150, 22, 80, 28)));
    }

    // The user's own text beside the page decides ok and err, and one wrong
    // word costs only itself.
    void wordsFollowTheTextBesideThePage()
    {
        using trainingfixture::rectangle;
        const QString folder = dir.filePath("own-text");
        // All four words stand on one line of the page, while the text below breaks after "Sir,".
        // The words are matched in sequence, so the different line break does no harm.
        CHECKED(trainingfixture::writePage(folder, "letter-7.png", noise.copy(0, 0, 500, 200),
                                           {{rectangle(QRect(10, 10, 50, 30)), "Dear"},
                                            {rectangle(QRect(70, 10, 50, 30)), "Sri"},
                                            {rectangle(QRect(130, 10, 50, 30)), "thank"},
                                            {rectangle(QRect(190, 10, 50, 30)), "you"}}));
        QFile text(folder + "/letter-7.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Dear Sir,\nthank you\n");
        // Closing writes the buffered text to disk before the export reads it.
        text.close();
        const QString out = dir.filePath("own-text-words");
        QVERIFY(run({folder + "/letter-7.png"}, options(NxTrainingExport::Kind::Words, out)).failures.isEmpty());
        QStringList marks;
        // The second field of a row is the mark. "Sri" does not match "Sir," and is the only err;
        // "thank" and "you" are matched again after it.
        for (const QString& line : QString::fromUtf8(trainingfixture::readAll(out + "/words.txt")).split('\n')) {
            if (!line.startsWith('#') && !line.isEmpty())
                marks << line.section(' ', 1, 1);
        }
        QCOMPARE(marks, QStringList({"ok", "err", "ok", "ok"}));
    }

    void slantedLineIsTurnedUpright()
    {
        // Five black words side by side along a line turned by 10 degrees.
        QImage page(1200, 900, QImage::Format_Grayscale8);
        page.fill(255);
        const double angle = 10;
        const QPointF start(150, 300);
        const QPointF step(160 * std::cos(qDegreesToRadians(angle)), 160 * std::sin(qDegreesToRadians(angle)));
        std::vector<Word> words;
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < 5; ++i) {
                // The centre lies half a step into each word, so the first word begins exactly at
                // start.
                const QPolygonF outline = trainingfixture::turned(start + step * (i + 0.5), 160, 40, angle);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawPolygon(outline);
                words.push_back({outline, QString("w%1").arg(i)});
            }
        }
        const QPointF end = start + step * 5;
        // The line is handed over with the page, from the start of the first word to the end of
        // the last, along the middle of the words.
        CHECKED(trainingfixture::writePage(dir.filePath("slant"), "slant.png", page, words,
                                           {NxLine(float(start.x()), float(start.y()), float(end.x()), float(end.y()))}));
        const QString out = dir.filePath("slant-lines");
        const Run r = run({dir.filePath("slant/slant.png")}, options(NxTrainingExport::Kind::Lines, out));
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(r.summary.samples, 1);

        // Upright: as long as the five words and as high as one with its
        // margins, black along its middle and white in its margins.
        const QImage line = QImage(out + "/slant_0001.png").convertToFormat(QImage::Format_Grayscale8);
        // The margin is a quarter of the height of 40, so 10 on each side gives 820 by 60, with
        // two pixels allowed for rounding. Without turning, the upright box around the words alone
        // would be about 795 by 178.
        QVERIFY2(std::abs(line.width() - (800 + 20)) <= 2, qPrintable(QString::number(line.width())));
        QVERIFY2(std::abs(line.height() - (40 + 20)) <= 2, qPrintable(QString::number(line.height())));
        // The word reaches 20 pixels above and below the middle. Checking at 15 leaves room for
        // the blurred edge, as does starting at x 14 when the margin ends at 10.
        for (int y : {line.height() / 2 - 15, line.height() / 2, line.height() / 2 + 15}) {
            for (int x = 14; x < line.width() - 14; ++x)
                QVERIFY2(qGray(line.pixel(x, y)) < 60, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
        for (int x = 0; x < line.width(); ++x) {
            // Rows 2 and height - 3 lie well inside the margins of 10. Over 800 pixels a slant of
            // 10 degrees drifts by about 139, so a line left slanted would run through them.
            QVERIFY2(qGray(line.pixel(x, 2)) > 200, qPrintable(QString::number(x)));
            QVERIFY2(qGray(line.pixel(x, line.height() - 3)) > 200, qPrintable(QString::number(x)));
        }

        // A word cut on its own is turned upright by its own angle, without margin.
        const QString words2 = dir.filePath("slant-words");
        QVERIFY(run({dir.filePath("slant/slant.png")}, options(NxTrainingExport::Kind::Words, words2)).failures.isEmpty());
        const QImage word = QImage(words2 + "/slant_0003.png").convertToFormat(QImage::Format_Grayscale8);
        // The middle word is 160 by 40 once it is upright; the plain box around it as drawn would
        // be about 165 by 67.
        QVERIFY2(std::abs(word.width() - 160) <= 1 && std::abs(word.height() - 40) <= 1,
                 qPrintable(QString("%1x%2").arg(word.width()).arg(word.height())));
        QVERIFY(qGray(word.pixel(80, 20)) < 60);
        QVERIFY(qGray(word.pixel(5, 5)) < 60);
    }

    void nearlyLevelLineIsNotTurned()
    {
        QImage page = trainingfixture::noisePage(800, 400);
        // Less than half a degree over its length.
        const std::vector<Word> words = {{trainingfixture::turned(QPointF(300, 200), 400, 40, 0.3), "level"}};
        CHECKED(trainingfixture::writePage(dir.filePath("level"), "level.png", page, words));
        const QString out = dir.filePath("level-words");
        QVERIFY(run({dir.filePath("level/level.png")}, options(NxTrainingExport::Kind::Words, out)).failures.isEmpty());
        const QStringList rows = QString::fromUtf8(trainingfixture::readAll(out + "/words.txt")).split('\n');
        // The list ends with a line break, so the last piece is empty and the row wanted is the
        // one before it. Its fields 3 to 6 are x, y, width and height of the box.
        const QStringList box = rows[rows.size() - 2].split(' ').mid(3, 4);
        const QRect rect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
        // Turning would compute new pixel values, and on noise those would not equal the page.
        // Equality with a plain copy therefore shows that the cut was taken as it is.
        QCOMPARE(QImage(out + "/level_0001.png").convertToFormat(QImage::Format_Grayscale8), page.copy(rect));
    }

    void polygonMasksOutsideWhite()
    {
        // A black-and-white page, black all over.
        QImage page(400, 300, QImage::Format_Mono);
        // Index 0 is black, so fill(0) blackens the whole page and any white pixel in a sample
        // must come from the masking.
        page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        page.fill(0);
        const QPolygonF triangle({QPointF(50, 50), QPointF(250, 60), QPointF(120, 200)});
        CHECKED(trainingfixture::writePage(dir.filePath("mask"), "mask.png", page,
                                           {{triangle, "tri"},
                                            {trainingfixture::turned(QPointF(300, 250), 120, 30, 20), "turned"}}));
        // The same page is cut with and without the mask; the second pass shows that the white
        // outside the outline is owed to the option alone.
        for (const bool polygon : {true, false}) {
            const QString out = dir.filePath(polygon ? "mask-words" : "unmasked-words");
            NxTrainingExport::Options o = options(NxTrainingExport::Kind::Words, out);
            o.polygon = polygon;
            QVERIFY(run({dir.filePath("mask/mask.png")}, o).failures.isEmpty());
            const QImage cut = QImage(out + "/mask_0001.png");
            QCOMPARE(cut.depth(), 1); // stays black and white
            // The triangle reaches from 50 to 250 and from 50 to 200, with both end pixels
            // included, which gives 201 by 151.
            QCOMPARE(cut.size(), QSize(201, 151));
            // Moves the outline into the sample's own coordinates, whose origin is the corner at
            // (50, 50).
            const QPolygonF local = triangle.translated(-50, -50);
            int inside = 0;
            int outside = 0;
            for (int y = 0; y < cut.height(); ++y) {
                for (int x = 0; x < cut.width(); ++x) {
                    // A pixel is tested at its centre, half a pixel from its corner.
                    const QPointF centre(x + 0.5, y + 0.5);
                    const bool black = qGray(cut.pixel(x, y)) == 0;
                    // One pixel of slack along the edge.
                    bool near = false;
                    // If a step of one pixel in any of the four directions crosses the outline,
                    // the pixel is skipped, as either colour is acceptable there.
                    for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                        near = near || local.containsPoint(centre + d, Qt::OddEvenFill) != local.containsPoint(centre, Qt::OddEvenFill);
                    if (near)
                        continue;
                    if (local.containsPoint(centre, Qt::OddEvenFill)) {
                        ++inside;
                        QVERIFY2(black, qPrintable(QString("%1,%2").arg(x).arg(y)));
                    } else {
                        ++outside;
                        // With the mask the pixel must be white, without it black; the comparison
                        // covers both passes.
                        QVERIFY2(black != polygon, qPrintable(QString("%1,%2").arg(x).arg(y)));
                    }
                }
            }
            // Guards against a loop that checked next to nothing. The triangle covers about 14650
            // of the 30351 pixels, so both sides lie well above the bound.
            QVERIFY(inside > 5000 && outside > 5000);

            // Turned and masked, a black-and-white page still gives black and white.
            const QImage turnedCut = QImage(out + "/mask_0002.png");
            // Turning can mix black and white into greys, so a depth of 1 shows that the result
            // was brought back to two levels.
            QCOMPARE(turnedCut.depth(), 1);
            QVERIFY(qGray(turnedCut.pixel(turnedCut.width() / 2, turnedCut.height() / 2)) == 0);
        }
    }

    // Another tool's PAGE page: a line of words and a line that has only its text.
    void linesOfAPagePage()
    {
        const QString folder = dir.filePath("page-xml");
        // Written without words, so the texts expected below can only come from the PAGE file
        // added next.
        CHECKED(trainingfixture::writePage(folder, "scan.png", noise.copy(0, 0, 400, 300), {}));
        QVERIFY(QDir().mkpath(folder + "/page"));
        // The file lies in a folder named page beside the image and shares the image's base name,
        // by which the two are matched.
        QFile xml(folder + "/page/scan.xml");
        QVERIFY(xml.open(QIODevice::WriteOnly));
        xml.write(trainingfixture::pageWithTwoLines);
        xml.close();
        const QString out = dir.filePath("page-xml-lines");
        const Run r = run({folder + "/scan.png"}, options(NxTrainingExport::Kind::Lines, out));
        QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join('\n')));
        // The words are joined by a space, and the escaped ampersand of the XML arrives as a plain
        // character.
        QCOMPARE(trainingfixture::readAll(out + "/scan_0001.gt.txt"), QByteArray("Hello W&rld\n"));
        QCOMPARE(trainingfixture::readAll(out + "/scan_0002.gt.txt"), QByteArray("only its text\n"));
        QCOMPARE(QImage(out + "/scan_0002.png").convertToFormat(QImage::Format_Grayscale8),
                 noise.copy(QRect(QPoint(0, 90), QPoint(310, 150))));

        // As words, only the words: the line of its own text is none.
        const QString words = dir.filePath("page-xml-words");
        const Run w = run({folder + "/scan.png"}, options(NxTrainingExport::Kind::Words, words));
        QVERIFY(w.failures.isEmpty());
        QCOMPARE(w.summary.samples, 2);
        // The line that has only its own text is not counted as an empty word either; it does not
        // enter the word export at all.
        QCOMPARE(w.summary.empty, 0);
        QVERIFY(QFile::exists(words + "/scan_0001.png"));
        QVERIFY(QFile::exists(words + "/scan_0002.png"));
        QVERIFY(!QFile::exists(words + "/scan_0003.png"));
    }

    void splitIsDeterministic()
    {
        // Relative weights for the three parts, in the order in which partOf() numbers them from
        // 0.
        const std::array<int, 3> shares{{80, 10, 10}};
        // By the page's name and the seed alone, and close to the shares asked for.
        std::array<int, 3> counts{{0, 0, 0}};
        for (int i = 0; i < 3000; ++i) {
            const QString name = QString("page-%1.png").arg(i);
            const int part = NxTrainingExport::partOf(name, shares, 7);
            // Asked twice with the same input, so an answer that depended on a counter or on
            // random state would show.
            QCOMPARE(NxTrainingExport::partOf(name, shares, 7), part);
            ++counts[size_t(part)];
        }
        // 80 of 100 shares make about 2400 of the 3000 pages and 10 shares about 300. The bounds
        // leave room for chance, since the split is drawn page by page and not counted out.
        QVERIFY2(counts[0] > 2300 && counts[0] < 2500, qPrintable(QString::number(counts[0])));
        QVERIFY(counts[1] > 220 && counts[1] < 380);
        QVERIFY(counts[2] > 220 && counts[2] < 380);
        int moved = 0;
        for (int i = 0; i < 200; ++i)
            moved += NxTrainingExport::partOf(QString("page-%1.png").arg(i), shares, 7)
                             != NxTrainingExport::partOf(QString("page-%1.png").arg(i), shares, 8)
                         ? 1
                         : 0;
        // Two independent draws would differ for about a third of the pages: both agree with a
        // chance of 0.64 + 0.01 + 0.01. More than 10 of 200 is a loose bound that only fails if
        // the seed hardly matters.
        QVERIFY(moved > 10);
        // The shares need not add up to 100, and a part with share 0 gets no pages, so only the
        // last part remains.
        QCOMPARE(NxTrainingExport::partOf("a.png", {{0, 0, 5}}, 1), 2);

        // Whole pages go to one folder each; a second export is the same, byte for byte.
        const QString folder = dir.filePath("split");
        QStringList images;
        for (int i = 1; i <= 8; ++i) {
            const QString name = QString("page-%1.png").arg(i);
            CHECKED(trainingfixture::writePage(folder, name, noise.copy(0, 0, 600, 400),
                                               {{trainingfixture::rectangle(QRect(100, 100, 80, 40)), "I"},
                                                {trainingfixture::rectangle(QRect(100, 200, 120, 40)), "call"}}));
            images << QDir(folder).filePath(name);
        }
        QStringList runs[2];
        QByteArray sums[2];
        for (int k = 0; k < 2; ++k) {
            const QString out = dir.filePath(QString("split-out-%1").arg(k));
            NxTrainingExport::Options o = options(NxTrainingExport::Kind::Lines, out);
            o.split = shares;
            o.seed = 3;
            QVERIFY(run(images, o).failures.isEmpty());
            runs[k] = filesIn(out);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            // The sorted list fixes the order in which contents enter the hash. The names are
            // compared separately, through runs.
            for (const QString& file : runs[k])
                hash.addData(trainingfixture::readAll(out + "/" + file));
            sums[k] = hash.result();
        }
        QCOMPARE(runs[0], runs[1]);
        QCOMPARE(sums[0], sums[1]);
        for (int i = 1; i <= 8; ++i) {
            const QString name = QString("page-%1.png").arg(i);
            // The part is worked out from the bare file name, although the export was given full
            // paths, so moving the pages to another folder does not change their part.
            const QString part = NxTrainingExport::partFolder(NxTrainingExport::partOf(name, shares, 3));
            // Both lines of a page must be in the same part, or a model could be tested on a page
            // it was trained on.
            QVERIFY(runs[0].contains(QString("%1/page-%2_0001.png").arg(part).arg(i)));
            QVERIFY(runs[0].contains(QString("%1/page-%2_0002.png").arg(part).arg(i)));
            // Each part has a list of its own, and images are named in it without the part's
            // folder.
            const QByteArray manifest = trainingfixture::readAll(dir.filePath("split-out-0/" + part + "/lines.tsv"));
            QVERIFY(manifest.contains(QString("page-%1_0002.png\tcall\t%2\t2\n").arg(i).arg(name).toUtf8()));
        }
    }

    void failingPagesAreReportedAndTheRestExported()
    {
        const QString folder = dir.filePath("failing");
        CHECKED(trainingfixture::writePage(folder, "good-1.png", noise.copy(0, 0, 400, 300),
                                           {{trainingfixture::rectangle(QRect(10, 10, 50, 20)), "I"}}));
        CHECKED(trainingfixture::writePage(folder, "broken-1.png", noise.copy(0, 0, 400, 300),
                                           {{trainingfixture::rectangle(QRect(10, 10, 50, 20)), "I"}}));
        const QString brokenXml = QDir(folder).filePath("broken-1_attributes.xml");
        const QByteArray whole = trainingfixture::readAll(brokenXml);
        QFile file(brokenXml);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Half of a valid label file: the image is fine and the XML ends too early.
        file.write(whole.left(whole.size() / 2));
        file.close();
        QFile notImage(QDir(folder).filePath("garbage-1.png"));
        QVERIFY(notImage.open(QIODevice::WriteOnly));
        notImage.write("not a picture");
        notImage.close();
        // The same name in another folder would overwrite the first page's samples.
        CHECKED(trainingfixture::writePage(dir.filePath("failing-twin"), "good-1.png", noise.copy(0, 0, 400, 300),
                                           {{trainingfixture::rectangle(QRect(10, 10, 50, 20)), "I"}}));

        const QString out = dir.filePath("failing-out");
        // The failing pages come first, so a good page after them shows that the run went on. The
        // twin has to follow the good page, because the first page to use a name keeps it.
        const Run r = run({QDir(folder).filePath("broken-1.png"), QDir(folder).filePath("garbage-1.png"),
                           QDir(folder).filePath("good-1.png"), dir.filePath("failing-twin/good-1.png")},
                          options(NxTrainingExport::Kind::Lines, out));
        QCOMPARE(r.summary.failed, 3);
        // Only pages that were exported count here; the three others are in failed.
        QCOMPARE(r.summary.pages, 1);
        QCOMPARE(r.failures.size(), 3);
        // Failures arrive in the order of the input.
        QVERIFY(r.failures[0].startsWith("broken-1.png: "));
        QVERIFY(r.failures[1].startsWith("garbage-1.png: not a readable image"));
        QVERIFY(r.failures[2].startsWith("good-1.png: its samples would be named like those of"));
        // Neither a failing page nor the twin leaves a sample behind, not even a partial one.
        QCOMPARE(filesIn(out), QStringList({"good-1_0001.gt.txt", "good-1_0001.png", "lines.tsv"}));
        QCOMPARE(trainingfixture::readAll(out + "/lines.tsv"),
                 QByteArray("image\ttext\tpage\tline\ngood-1_0001.png\tI\tgood-1.png\t1\n"));
    }

    void marginSettingAndText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("share");
        QTest::addColumn<int>("pixels");
        // The expected share and pixels are the values after parsing. A share leaves pixels at -1,
        // which stands for no pixel margin.
        QTest::newRow("percent") << "25%" << true << 0.25 << -1;
        // A plain number means pixels and leaves the share at its default of 0.25.
        QTest::newRow("pixels") << "12" << true << 0.25 << 12;
        QTest::newRow("pixels with unit") << "7px" << true << 0.25 << 7;
        // Texts that are refused must leave the margin as it was, so share and pixels keep their
        // defaults.
        QTest::newRow("negative") << "-3" << false << 0.25 << -1;
        QTest::newRow("words") << "wide" << false << 0.25 << -1;
        QTest::newRow("empty") << "" << false << 0.25 << -1;
    }
    void marginSettingAndText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, share);
        QFETCH(int, pixels);
        NxMargin margin;
        QCOMPARE(NxMargin::parse(text, &margin), ok);
        QCOMPARE(margin.share, share);
        QCOMPARE(margin.pixels, pixels);
    }

    void defaultMarginComesFromTheSettings()
    {
        // Expects that no margin is stored yet, and then the built-in quarter.
        QCOMPARE(NxTrainingExport::defaultLineMargin().share, 0.25);
        QSettings().setValue("NxTrainingExport/margin", "40%");
        QCOMPARE(NxTrainingExport::defaultLineMargin().share, 0.4);
        // A stored value that cannot be parsed falls back to the quarter; the 40% that was stored
        // before is not remembered.
        QSettings().setValue("NxTrainingExport/margin", "nonsense");
        QCOMPARE(NxTrainingExport::defaultLineMargin().share, 0.25);
        // Settings are stored beyond this function, so the key is removed to let the next run
        // start without it.
        QSettings().remove("NxTrainingExport/margin");
    }
};

// The macro stands after the class because it needs the complete type. The moc file follows it
// because a Q_OBJECT class declared in a .cpp file has its generated code included there.
GLYPHMARK_TEST_MAIN(TestTrainingExport)
#include "tst_trainingexport.moc"
