/*
 * Runs the built program as a child process with --check and judges it as a script can, by exit
 * status, standard output and standard error. initTestCase writes a small corpus with writePage:
 * letter-1 follows its text, letter-2 differs in two words and letter-3 has no text. The tests
 * hand their arguments to run and examine the Run that comes back. Their counts and messages rest
 * on those three pages, so a change to the corpus has to be followed there.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// The program run for a check of a corpus, as a script would.
class TestCheckCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    struct Run {
        // The exit code, or -1 if the program crashed or did not finish; no test expects -1.
        int status;
        QStringList lines;  // standard output
        QString errors;
    };

    // Blocks until the program ends, for 60 seconds at most. A program that cannot be started
    // comes back like one that hangs, since waitForFinished is false for both.
    static Run run(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(GLYPHMARK_EXECUTABLE), arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            // Lets the killed process end before the QProcess object is destroyed.
            process.waitForFinished();
            return {-1, {}, "the program did not finish"};
        }
        // Output is read as UTF-8, so the umlauts compare as they stand. Skipping empty parts
        // keeps the final newline from adding a line to the count.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString at(const QString &name) const { return dir.filePath(name); }

    // Writes a blank image and the attributes file, so the words can come from the XML alone. They
    // are put in unescaped and must not contain quotes, ampersands or angle brackets. The folder
    // that base names has to exist.
    void writePage(const QString &base, const QStringList &words, const QByteArray &text = QByteArray())
    {
        QImage img(300, 100, QImage::Format_Grayscale8);
        img.fill(255);
        QVERIFY(img.save(at(base + ".png")));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n"
                         "    <Page imageFilename=\"" + QFileInfo(base).fileName().toUtf8()
                         + ".png\" imageHeight=\"100\" imageWidth=\"300\">\n"
                           "        <AttrRegion attrType=\"4\" fontType=\"0\">\n";
        for (int i = 0; i < words.size(); ++i) {
            xml += "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + words[i].toUtf8()
                   + "\">\n                <minAreaRect>\n";
            // Boxes stand in one row, 15 wide and 20 apart, so they do not overlap: word 0 spans
            // 10 to 25, word 1 spans 30 to 45.
            const int x = 10 + 20 * i;
            for (const QPoint &p : {QPoint(x, 10), QPoint(x + 15, 10), QPoint(x + 15, 30), QPoint(x, 30)})
                xml += "                    <Point x=\"" + QByteArray::number(p.x()) + "\" y=\""
                       + QByteArray::number(p.y()) + "\" />\n";
            xml += "                </minAreaRect>\n            </AttrRegion>\n";
        }
        xml += "        </AttrRegion>\n    </Page>\n</PcGts>\n";
        QFile file(at(base + "_attributes.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
        // The default argument is a null array and means no text file; an array that is empty but
        // not null would still make an empty one.
        if (!text.isNull()) {
            QFile t(at(base + ".txt"));
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(text);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(GLYPHMARK_EXECUTABLE)));
        QVERIFY(QDir().mkpath(at("corpus")));
        const QByteArray text = QString::fromUtf8("Grüße, Welt!\nKonrad zählt 1941 Wörter.\n").toUtf8();
        // Follows its text, with a word split across two lines.
        CHECKED(writePage("corpus/letter-1",
                          {QString::fromUtf8("Grüße,"), "Welt!", "Kon-", "rad", QString::fromUtf8("zählt")}, text));
        // A typo before the split word, then the text again.
        CHECKED(writePage("corpus/letter-2",
                          {QString::fromUtf8("Grüsse,"), "Welt!", "Kon-", "rad", QString::fromUtf8("zählt"), "1914"},
                          text));
        // No text of its own, in a folder whose pages have theirs.
        CHECKED(writePage("corpus/letter-3", {"Dear", "Sir"}));
    }

    void jsonPerPage()
    {
        const Run r = run({"--check", "--json", at("corpus")});
        // One differing page is enough for status 1, although letter-1 follows its text to the
        // last word.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.lines.size(), 3);
        QList<QJsonObject> pages;
        for (const QString &line : r.lines) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(line));
            pages << doc.object();
        }
        // keys() returns the names sorted, so the expected list is alphabetical. It includes
        // "text" for letter-3 as well, where the value is null.
        for (const QJsonObject &o : pages)
            QCOMPARE(o.keys(), (QStringList{"image", "matched", "mismatches", "text", "words"}));

        QCOMPARE(QFileInfo(pages[0]["image"].toString()).fileName(), QString("letter-1.png"));
        QCOMPARE(pages[0]["text"].toString(), QString("letter-1.txt"));
        QCOMPARE(pages[0]["words"].toInt(), 5);
        // "Kon-" and "rad" count as two matching words although the text has "Konrad" once. The
        // words of the text that come after the last box are not reported as mismatches.
        QCOMPARE(pages[0]["matched"].toInt(), 5);
        QVERIFY(pages[0]["mismatches"].toArray().isEmpty());

        QCOMPARE(pages[1]["text"].toString(), QString("letter-2.txt"));
        QCOMPARE(pages[1]["words"].toInt(), 6);
        QCOMPARE(pages[1]["matched"].toInt(), 4);
        const QJsonArray misses = pages[1]["mismatches"].toArray();
        QCOMPARE(misses.size(), 2);
        // Regions are numbered from 1, so "Grüsse," is region 1 and "1914" region 6. The split
        // word between them matches in both halves, which leaves 6 - 2 = 4 matched.
        QCOMPARE(misses[0].toObject(), (QJsonObject{{"region", 1}, {"found", QString::fromUtf8("Grüsse,")},
                                                    {"expected", QString::fromUtf8("Grüße,")}}));
        QCOMPARE(misses[1].toObject(), (QJsonObject{{"region", 6}, {"found", "1914"}, {"expected", "1941"}}));

        QVERIFY(pages[2]["text"].isNull());
        QCOMPARE(pages[2]["words"].toInt(), 2);
        QCOMPARE(pages[2]["matched"].toInt(), 0);
    }

    // The status is 0 when no word differs, also when there is no text to compare with, 1 when a
    // word differs, and 2 when the command line cannot be used, as with shard 3 of 2.
    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("following page") << QStringList{"--check", "corpus/letter-1.png"} << 0;
        QTest::newRow("page without a text") << QStringList{"--check", "corpus/letter-3.png"} << 0;
        QTest::newRow("differing page") << QStringList{"--check", "corpus/letter-2.png"} << 1;
        QTest::newRow("no pages named") << QStringList{"--check"} << 2;
        QTest::newRow("unknown option") << QStringList{"--check", "--colour", "corpus"} << 2;
        QTest::newRow("bad shard") << QStringList{"--check", "--shard", "3/2", "corpus"} << 2;
    }
    void exitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        // Turns the page names in the rows into paths in the temporary folder; the options begin
        // with dashes and stay as they are.
        for (QString &a : arguments) {
            if (a.startsWith("corpus"))
                a = at(a);
        }
        const Run r = run(arguments);
        QCOMPARE(r.status, status);
        if (status == 2)
            QVERIFY2(r.errors.contains("usage: glyphmark --check"), qPrintable(r.errors));
    }

    void plainLines()
    {
        const Run r = run({"--check", at("corpus")});
        // The lines are matched at their end because they begin with the path of the page, which
        // changes from run to run. Of the two mismatches in letter-2 the plain form quotes the
        // first.
        QCOMPARE(r.lines.size(), 3);
        QVERIFY2(r.lines[0].endsWith("letter-1.png: 5 words, 5 follow letter-1.txt"), qPrintable(r.lines[0]));
        QVERIFY2(r.lines[1].endsWith(QString::fromUtf8("letter-2.png: 6 words, 4 follow letter-2.txt; first mismatch: "
                                                       "region 1 reads \"Grüsse,\", the text has \"Grüße,\"")),
                 qPrintable(r.lines[1]));
        QVERIFY2(r.lines[2].endsWith("letter-3.png: 2 words, no reference text"), qPrintable(r.lines[2]));
    }

    void textsFolderChosenInTheWindow()
    {
        QVERIFY(QDir().mkpath(at("chosen")));
        QVERIFY(QDir().mkpath(at("elsewhere")));
        CHECKED(writePage("chosen/scan-3", {"Ein", "Wort"}));
        QFile t(at("elsewhere/3.txt"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("Ein Wort\n");
        t.close();
        {
            // As File > Reference Texts... keeps it.
            QSettings settings;
            // The page folder is the key and the folder of its texts the value, both as cleaned
            // paths. The inner block matters: destroying the QSettings object at its end writes
            // the value out before the program, a separate process, reads it.
            settings.setValue("ReferenceTexts/folders", QVariantMap{{QDir::cleanPath(at("chosen")),
                                                                     QDir::cleanPath(at("elsewhere"))}});
        }
        const Run r = run({"--check", "--json", at("chosen")});
        // Removed before the checks, because a failing check returns from the test and would leave
        // the setting behind.
        QSettings().remove("ReferenceTexts/folders");
        QCOMPARE(r.status, 0);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        // The page is scan-3 and its text 3.txt, so the number is what the names share. A text
        // from another folder is reported with that folder's name.
        QCOMPARE(o["text"].toString(), QString("elsewhere/3.txt"));
        QCOMPARE(o["matched"].toInt(), 2);
    }

    // Of the three pages, shard 1 of 2 takes just the second one. The status of 1 therefore comes
    // from letter-2 itself.
    void shardTakesItsPages()
    {
        const Run r = run({"--check", "--json", "--shard", "1/2", at("corpus")});
        QCOMPARE(r.lines.size(), 1);
        QVERIFY(r.lines[0].contains("letter-2.png"));
        QCOMPARE(r.status, 1);
    }
};

GLYPHMARK_TEST_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
