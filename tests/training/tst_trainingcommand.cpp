/*
 * Starts the built program as a separate process and judges it by what a caller can observe: exit
 * status, both output streams and the files left behind. The expected status is 0 when every page
 * worked, 1 when some page failed although the others were done, and 2 when the command line was
 * refused. run() gathers these results, and entries() lists a folder so that whole listings can be
 * compared. The test functions share the pages written by initTestCase() but write into folders or
 * files of their own, so none depends on another's output.
 */
#include "TestSupport.h"
#include "TrainingFixtures.h"

#include <QDirIterator>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

using trainingfixture::rectangle;

// The program run for training material and the report, as a user or a
// script would run it.
class TestTrainingCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    struct Run {
        // The program's exit code, or -1 when it crashed or did not finish, which no test here
        // expects.
        int status;
        QString out;
        QStringList errors; // lines on standard error
    };

    // Without a working folder the program runs in the temporary folder, so output at a default
    // place cannot land where the test was started.
    Run run(const QStringList& arguments, const QString& workingFolder = QString()) const
    {
        QProcess process;
        process.setWorkingDirectory(workingFolder.isEmpty() ? dir.path() : workingFolder);
        process.start(QStringLiteral(GLYPHMARK_EXECUTABLE), arguments);
        // False after 60 seconds, and also when the program could not be started.
        if (!process.waitForFinished(60000)) {
            process.kill();
            // Waits for the killed process to end, so that the QProcess is not destroyed while it
            // still runs.
            process.waitForFinished();
            return {-1, QString(), {"the program did not finish"}};
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()), err.split('\n', Qt::SkipEmptyParts)};
    }

    // Lists folders as well as files, so even an empty folder that should not be there shows up.
    // Sorting makes the result independent of the order in which the file system returns entries.
    static QStringList entries(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(GLYPHMARK_EXECUTABLE)));
        const QString folder = dir.filePath("pages");
        const QImage page = trainingfixture::noisePage(500, 300);
        // The third region sits on a line of its own and has no text, which gives the exports one
        // sample to leave out.
        CHECKED(trainingfixture::writePage(folder, "page-1.png", page,
                                           {{rectangle(QRect(20, 20, 40, 30)), "I"},
                                            {rectangle(QRect(80, 20, 60, 30)), "call"},
                                            {rectangle(QRect(20, 100, 60, 30)), ""}}));
        CHECKED(trainingfixture::writePage(folder, "page-2.png", page, {{rectangle(QRect(20, 20, 40, 30)), "I"}}));
        // Has an image's name but not its content, so a run over the whole folder meets one page
        // that fails.
        QFile bad(QDir(folder).filePath("page-3.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no picture");
    }

    void linesGoBesideTheWorkingFolderNeverAmongTheImages()
    {
        const QStringList before = entries(dir.filePath("pages"));
        const QString work = dir.filePath("work");
        // The folder must exist before the process is started in it.
        QVERIFY(QDir().mkpath(work));
        const Run r = run({"--export", "lines", dir.filePath("pages")}, work);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors[0].contains("page-3.png: not a readable image"), qPrintable(r.errors[0]));
        QCOMPARE(entries(dir.filePath("pages")), before);
        // Two samples from three lines: the line of page-1 whose only region is empty gives no
        // files.
        QCOMPARE(entries(work + "/lines"), QStringList({"lines.tsv", "page-1_0001.gt.txt", "page-1_0001.png",
                                                        "page-2_0001.gt.txt", "page-2_0001.png"}));
        QVERIFY2(r.out.contains("Exported 2 lines from 2 pages into " + work + "/lines; 1 without text left out; "
                                "1 failed"),
                 qPrintable(r.out));
    }

    void wordsWithSplitAndShardsIntoTheFolderGiven()
    {
        const QString out = dir.filePath("words-out");
        // With the shares 0,0,1 the pages can only go to the test part, whatever the seed.
        // --polygon takes no value, so the path after it is already the first page.
        const Run r = run({"--export", "words", "--out", out, "--split", "0,0,1", "--seed", "5", "--shard", "0/2",
                           "--polygon", dir.filePath("pages/page-1.png"), dir.filePath("pages/page-2.png")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.errors.isEmpty());
        // The shard takes the first of the two pages and names its list after itself.
        QCOMPARE(entries(out), QStringList({"test", "test/page-1_0001.png", "test/page-1_0002.png",
                                            "test/words.shard-0-of-2.txt"}));
        QVERIFY(r.out.contains("Exported 2 words from 1 page into " + out + "; 1 without text left out"));
    }

    void sameInputSameBytes()
    {
        QByteArray outputs[2];
        for (int k = 0; k < 2; ++k) {
            // Two different folders, so a sample or list that mentioned its output path would make
            // the bytes differ.
            const QString out = dir.filePath(QString("again-%1").arg(k));
            QCOMPARE(run({"--export", "lines", "--margin", "3px", "--out", out, dir.filePath("pages/page-1.png"),
                          dir.filePath("pages/page-2.png")})
                         .status,
                     0);
            for (const QString& file : entries(out))
                outputs[k] += file.toUtf8() + '\n' + trainingfixture::readAll(out + "/" + file);
        }
        QVERIFY(!outputs[0].isEmpty());
        QCOMPARE(outputs[0], outputs[1]);
    }

    void reportIntoTheWorkingFolder()
    {
        const QString work = dir.filePath("report-work");
        QVERIFY(QDir().mkpath(work));
        // No --out here: the report then takes its default name in the working folder.
        const Run r = run({"--report", dir.filePath("pages")}, work);
        QCOMPARE(r.status, 1); // page-3 could not be read
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(QFile::exists(work + "/corpus-report.html"));
        QVERIFY(r.out.contains("Wrote " + work + "/corpus-report.html on 3 pages, 1 could not be read"));

        const QString named = dir.filePath("named.html");
        // For the report --out names the file itself, while for an export it names a folder.
        QCOMPARE(run({"--report", "--out", named, dir.filePath("pages/page-1.png")}).status, 0);
        QVERIFY(trainingfixture::readAll(named).contains("id=\"pages\">1<"));
    }

    // Each row is a command line and a part of the message it must give. x.png does not exist, but
    // the expected status 2 is that of a refused command line, not of a page that failed.
    void commandLinesNotUnderstood_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("split of two shares") << QStringList({"--export", "lines", "--split", "80,20", "x.png"})
                                             << "--split takes three shares";
        // The count of shares is right here, but their sum is zero, so no page could be placed
        // anywhere.
        QTest::newRow("split of nothing") << QStringList({"--export", "lines", "--split", "0,0,0", "x.png"})
                                          << "--split takes three shares";
        QTest::newRow("seed without split") << QStringList({"--export", "words", "--seed", "3", "x.png"})
                                            << "--seed is only used with --split";
        QTest::newRow("margin in words") << QStringList({"--export", "lines", "--margin", "wide", "x.png"})
                                         << "--margin takes";
        // A valid option of the export is still unknown to the report.
        QTest::newRow("margin for the report") << QStringList({"--report", "--margin", "3", "x.png"})
                                               << "unknown option --margin";
        QTest::newRow("no pages") << QStringList({"--export", "lines"}) << "usage:";
        QTest::newRow("out without folder") << QStringList({"--export", "words", "--out"}) << "--out needs a folder";
        // Shards count from 0, so of three shards the last is 2/3.
        QTest::newRow("bad shard") << QStringList({"--report", "--shard", "3/3", "x.png"}) << "--shard takes K/N";
    }
    void commandLinesNotUnderstood()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run r = run(arguments);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.errors.join('\n').contains(message), qPrintable(r.errors.join('\n')));
        // The usage text follows every specific message and goes to standard error, which keeps
        // standard output free for results.
        QVERIFY(r.errors.join('\n').contains("usage: glyphmark --export lines|words"));
    }
};

GLYPHMARK_TEST_MAIN(TestTrainingCommand)
#include "tst_trainingcommand.moc"
