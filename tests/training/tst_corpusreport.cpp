/*
 * Builds one report from a folder of four generated pages, then checks that single result from
 * several sides. initTestCase() writes the pages, damages the label file of one and runs the
 * writer; the report's path and bytes stay in the members, which the test functions read but do
 * not change. parse() turns the bytes into ids, table rows and chart titles, so that checks can
 * compare the text a reader would see instead of markup. The expected numbers follow from the
 * words laid out in initTestCase(), so a change there has to be carried through the other
 * functions.
 */
#include "TestSupport.h"
#include "TrainingFixtures.h"

#include "training/NxCorpusReport.h"

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>

#include <unistd.h>

using namespace mrk;
using trainingfixture::rectangle;

// The report on a small folder, read as a browser and a script would read it.
class TestCorpusReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString report;
    QByteArray html;

    // Text of every element with an id, and the rows of the page table.
    struct Parsed {
        // Empty when the whole input was well-formed XML.
        QString error;
        // Holds the text from an element's start tag up to the next end tag of any element, so an
        // element with children keeps only what comes before its first child has closed.
        std::map<QString, QString> byId;
        QStringList rowFiles;          // data-file of the table's rows, in order
        QStringList rowTexts;          // their text
        QStringList titles;            // titles of the chart bars
    };

    // Walks the report once as strict XML. An unclosed tag that a browser would forgive ends the
    // loop and is told in error, while what was read until then is kept.
    static Parsed parse(const QByteArray& bytes)
    {
        Parsed parsed;
        QXmlStreamReader xml(bytes);
        QString id;
        QString text;
        QString chart;
        int depth = 0;
        // Depth of the table row being read, or -1 outside of rows.
        int rowDepth = -1;
        QString row;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                // Only an svg with an id counts as a chart, so a drawing without one adds nothing
                // to titles.
                if (xml.name() == QLatin1String("svg") && xml.attributes().hasAttribute("id"))
                    chart = xml.attributes().value("id").toString();
                if (xml.attributes().hasAttribute("id")) {
                    id = xml.attributes().value("id").toString();
                    text.clear();
                }
                if (xml.name() == QLatin1String("tr") && xml.attributes().hasAttribute("data-file")) {
                    parsed.rowFiles << xml.attributes().value("data-file").toString();
                    rowDepth = depth;
                    row.clear();
                }
                // readElementText() also consumes the closing tag of the title, so a chart title
                // reaches neither text nor row.
                if (xml.name() == QLatin1String("title") && !chart.isEmpty())
                    parsed.titles << chart + ": " + xml.readElementText();
            } else if (xml.isCharacters()) {
                text += xml.text();
                // The added space keeps neighbouring cells apart: 5 and 2 become "5 2" and not
                // "52". simplified() folds the surplus spaces later.
                if (rowDepth >= 0)
                    row += xml.text().toString() + " ";
            } else if (xml.isEndElement()) {
                if (!id.isEmpty()) {
                    parsed.byId[id] = text.trimmed();
                    id.clear();
                }
                // Cells close at a greater depth than their row, so only the row's own end tag
                // completes it.
                if (depth == rowDepth) {
                    parsed.rowTexts << row.simplified();
                    rowDepth = -1;
                }
                if (xml.name() == QLatin1String("svg"))
                    chart.clear();
                --depth;
            }
        }
        if (xml.hasError())
            parsed.error = QString("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return parsed;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("corpus");
        const QImage page = trainingfixture::noisePage(600, 400);
        // Reference text 0 begins "I call our world Flatland".
        CHECKED(trainingfixture::writePage(folder, "page-1.png", page,
                                           {{rectangle(QRect(20, 20, 40, 30)), "I"},
                                            {rectangle(QRect(80, 20, 60, 30)), "call"},
                                            {rectangle(QRect(160, 20, 60, 30)), "our"},
                                            {rectangle(QRect(20, 200, 90, 40)), "world", 2},
                                            {rectangle(QRect(130, 200, 120, 40)), "Flatlnd"}}));
        CHECKED(trainingfixture::writePage(folder, "scan.png", page,
                                           {{rectangle(QRect(20, 20, 80, 30)), "hello <&>"},
                                            {rectangle(QRect(120, 20, 80, 30)), "there"}}));
        CHECKED(trainingfixture::writePage(folder, "blank-3.png", page, {}));
        CHECKED(trainingfixture::writePage(folder, "broken-1.png", page, {{rectangle(QRect(20, 20, 40, 30)), "I"}}));
        // The image stays readable and only its label file breaks off inside a tag, so this page
        // fails through its labels.
        QFile broken(QDir(folder).filePath("broken-1_attributes.xml"));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("<PcGts><Page");
        broken.close();

        QList<QFileInfo> images;
        // The order given here differs from the one expected in the table, so pagesWorstFirst()
        // can tell sorting from mere copying.
        for (const char* name : {"page-1.png", "scan.png", "blank-3.png", "broken-1.png"})
            images << QFileInfo(QDir(folder).filePath(name));
        report = dir.filePath("report.html");
        QStringList failures;
        int lastDone = -1;
        const QString error = NxCorpusReport::write(
            images, report, NxCorpusTexts(), [&lastDone](int done, int) { lastDone = done; },
            [&failures](const QFileInfo& image, const QString&) { failures << image.fileName(); });
        // A page that fails goes to the failure callback; the returned error stays empty because
        // the report itself could be written.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(failures, QStringList{"broken-1.png"});
        // Progress counts the failed page too, so four pages end at 4.
        QCOMPARE(lastDone, 4);
        html = trainingfixture::readAll(report);
        QVERIFY(!html.isEmpty());
    }

    void wellFormedAndSelfContained()
    {
        const Parsed parsed = parse(html);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(!html.contains("<script"));
        QVERIFY(!html.contains(" src="));
        // Nothing but namespace names point outside the file.
        const QString text = QString::fromUtf8(html);
        // The lookahead lets values starting with data: pass and catches any other href or src
        // value. The pattern is not tied to the start of the attribute name, so xlink:href is
        // covered as well.
        QRegularExpression link("(?:href|src)=\"(?!data:)([^\"]*)\"");
        QVERIFY2(!link.match(text).hasMatch(), qPrintable(link.match(text).captured(0)));
        QCOMPARE(text.count("href=\"data:image/jpeg;base64,"), 3); // every page that could be read
    }

    void numbersAreRight()
    {
        const Parsed parsed = parse(html);
        // Worked out from initTestCase(): 5 regions on page-1 and 2 on scan make 7; the rows at y
        // 20 and y 200 on page-1 and one on scan make 3 lines. Of the five words on page-1 only
        // "Flatlnd" departs from the text, which leaves 4 following. "world" alone has type 2, so
        // 6 are printed. The broken page counts in pages but adds no regions.
        const std::map<QString, QString> expected = {
            {"pages", "4"},          {"failed-pages", "1"},     {"labelled-pages", "2"},
            {"regions", "7"},        {"words", "7"},            {"lines", "3"},
            {"referenced-pages", "1"}, {"following", "4"},      {"type-printed", "6"},
            {"type-manuscript", "1"}, {"type-undefined", "0"},  {"type-signature", "0"},
        };
        for (const auto& [id, value] : expected) {
            const auto found = parsed.byId.find(id);
            QVERIFY2(found != parsed.byId.end(), qPrintable(id));
            QVERIFY2(found->second == value, qPrintable(id + ": " + found->second + " instead of " + value));
        }
    }

    void chartsShowEveryPage()
    {
        const Parsed parsed = parse(html);
        QVERIFY(parsed.titles.contains("words-per-page: page-1.png, 5 words"));
        QVERIFY(parsed.titles.contains("words-per-page: blank-3.png, 0 words"));
        QVERIFY(parsed.titles.contains("check-per-page: page-1.png, 4 following, 1 not following, 0 unchecked"));
        QVERIFY(parsed.titles.contains("check-per-page: scan.png, 0 following, 0 not following, 2 unchecked"));
        // Every word with a text is in one bar of the histogram.
        int counted = 0;
        const QRegularExpression bar("^word-heights: \\d+ to \\d+ pixels: (\\d+) words?$");
        for (const QString& title : parsed.titles) {
            const QRegularExpressionMatch m = bar.match(title);
            if (m.hasMatch())
                counted += m.captured(1).toInt();
        }
        // The sum shows that no word is lost between two bars or counted in both.
        QCOMPARE(counted, 7);
        // Both ends of a bar belong to it, so it is three pixels wide. Five words are 30 pixels
        // high, three on page-1 and two on scan; the two words of 40 pixels fall into 39 to 41.
        QVERIFY(parsed.titles.contains("word-heights: 30 to 32 pixels: 5 words"));
        QVERIFY(parsed.titles.contains("word-heights: 39 to 41 pixels: 2 words"));
    }

    void pagesWorstFirst()
    {
        const Parsed parsed = parse(html);
        // The unreadable page leads, then scan with two unchecked words, page-1 with one wrong
        // word, and the blank page with nothing to correct.
        QCOMPARE(parsed.rowFiles, QStringList({"broken-1.png", "scan.png", "page-1.png", "blank-3.png"}));
        // Five words, two lines, four words following the text and one not, in neighbouring cells.
        QVERIFY2(parsed.rowTexts[2].contains("5 2 4 1"), qPrintable(parsed.rowTexts[2]));
        QVERIFY2(parsed.rowTexts[2].contains("region 5 reads \"Flatlnd\", built-in text 0 has \"Flatland\""),
                 qPrintable(parsed.rowTexts[2]));
        QVERIFY2(parsed.rowTexts[1].contains("no reference text"), qPrintable(parsed.rowTexts[1]));
        QVERIFY(parsed.rowTexts[0].contains("broken-1"));
    }

    void thumbnailsDrawBoxesInTheirColours()
    {
        const QString text = QString::fromUtf8(html);
        // Four printed boxes and a manuscript one on page-1, two on scan.
        QCOMPARE(text.count("stroke=\"" + NxContentTypes::colour(1).name() + "\""), 6);
        QCOMPARE(text.count("stroke=\"" + NxContentTypes::colour(2).name() + "\""), 1);
        // The first word's box has x 20 and width 40, so its last pixel column is 20 + 40 - 1 =
        // 59; likewise its last row is 49. The corners drawn are these pixels, not the edge beyond
        // them.
        QVERIFY(text.contains("<polygon points=\"20,20 59,20 59,49 20,49\""));
    }

    void sameCorpusSameReport()
    {
        QList<QFileInfo> images;
        for (const char* name : {"page-1.png", "scan.png", "blank-3.png", "broken-1.png"})
            images << QFileInfo(dir.filePath(QString("corpus/") + name));
        const QString again = dir.filePath("again.html");
        // Both callbacks are left empty, so the writer has to work without them. The other file
        // name also shows that the report contains neither its own path nor the time of writing.
        QVERIFY(NxCorpusReport::write(images, again, NxCorpusTexts(), {}, {}).isEmpty());
        QCOMPARE(trainingfixture::readAll(again), html);
    }

    void openedByAHeadlessBrowser()
    {
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (Debian package chromium): the report is not opened in a browser");
        // A fresh profile keeps the run independent of the user's browser settings. It is declared
        // before the process, so it is removed only after the process object is gone.
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QStringList arguments = {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync",
                                 "--user-data-dir=" + profile.path()};
        // The browser refuses to run as root inside its sandbox.
        if (geteuid() == 0)
            arguments << "--no-sandbox";
        arguments << "--dump-dom" << QUrl::fromLocalFile(report).toString();
        QProcess browser;
        browser.start(chromium, arguments);
        // Also false when the browser could not be started at all.
        QVERIFY2(browser.waitForFinished(90000), "chromium did not finish");
        const QByteArray dom = browser.readAllStandardOutput();
        QVERIFY2(browser.exitCode() == 0, browser.readAllStandardError().constData());
        // What the browser built from the file: the heading, the numbers and every page's row.
        QVERIFY(dom.contains("<h1>Corpus report</h1>"));
        QVERIFY(dom.contains("id=\"pages\">4<"));
        QVERIFY(dom.contains("id=\"following\">4<"));
        QCOMPARE(dom.count("<tr class=\"page\""), 4);
        // Three charts and three thumbnails; the broken page has no thumbnail.
        QCOMPARE(dom.count("<svg"), 3 + 3);
    }
};

GLYPHMARK_TEST_MAIN(TestCorpusReport)
#include "tst_corpusreport.moc"
