/*
 * Starts the built program as a separate process for each case and judges it from outside: by exit
 * status, lines on standard error and files left on disk. run does the starting and packs the
 * outcome into a Run for the test slots to compare. initTestCase fills one shared folder, pages,
 * which several tests read and must leave intact, while the workspace tests build their own with
 * wsfixture. The tests expect status 0 for success, 1 when a page or an input failed, and 2 for a
 * wrong command line.
 */
#include "TestSupport.h"
#include "PageFixtures.h"
#include "WorkspaceFixture.h"

#include "pagexml/NxPageXml.h"

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

// The program itself, run for an export as a user or a script would.
class TestExportCommand : public QObject
{
    Q_OBJECT

private:
    // One test object serves all slots, so what one test leaves in this folder is there for the
    // next. New output therefore goes under names of its own.
    QTemporaryDir dir;

    struct Run {
        // The exit code, or -1 when the program crashed, did not start or had to be killed. No
        // test expects -1, so these cases fail the comparison.
        int status;
        QString out;
        QStringList errors; // lines on standard error
    };

    // Blocks until the program has ended, for at most a minute before it is killed.
    static Run run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(GLYPHMARK_EXECUTABLE), arguments);
        // The wait also returns false when the program could not be started. kill does not wait
        // for the end, so the second wait collects the process before its QProcess goes out of
        // scope.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {-1, QString(), {"the program did not finish"}};
        }
        // Empty parts are dropped, so the newline at the end adds no entry and errors.size() is
        // the number of lines with text.
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // exitCode means something only after a normal exit, so a crash is turned into -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()), err.split('\n', Qt::SkipEmptyParts)};
    }

    // Gives a path inside dir without creating anything. The test slot of the same name takes no
    // argument, so the two are overloads.
    QString folder(const QString& name) const { return dir.filePath(name); }

    // A folder of five pages: three with the program's own ground truth (one
    // of them broken), one with another tool's PAGE file, one without any.
    void makePages(const QString& name)
    {
        const QString at = folder(name);
        // Makes the folder and its page subfolder in one call; the copies and saves below need
        // both to exist.
        QVERIFY(QDir().mkpath(at + "/page"));
        const QString samples = QStringLiteral(GLYPHMARK_SAMPLES_DIR);
        // QFile::copy does not overwrite, so makePages fails when it is called twice with the same
        // name.
        for (const char* file : {"page-1.png", "page-1_attributes.xml", "page-3.png", "page-3_attributes.xml"})
            QVERIFY(QFile::copy(samples + "/" + file, at + "/" + file));

        QImage small(400, 300, QImage::Format_Grayscale8);
        small.fill(255);
        // blank-7.png gets no XML at all and is the page that must export without regions.
        for (const char* image : {"bad-4.png", "scan-2.png", "blank-7.png"})
            QVERIFY(small.save(at + "/" + image));
        // Cut off in the middle of an element.
        const QByteArray own = pagefixture::readAll(samples + "/page-1_attributes.xml");
        // Half a file is not well-formed XML, so bad-4 is the page that has to fail in the folder
        // and shard runs.
        QVERIFY(pagefixture::writeAll(at + "/bad-4_attributes.xml", own.left(own.size() / 2)));
        // This file lies in the page subfolder under the image's base name, not beside the image
        // with the _attributes ending, so the other place for ground truth is covered too.
        QVERIFY(pagefixture::writeAll(at + "/page/scan-2.xml",
                                      pagefixture::expand(pagefixture::otherToolPage, "2013-07-15", true).toUtf8()));
    }

    static void checkValid(const QString& path, bool alto)
    {
        // A failing check leaves only this helper and not the test that called it, which is why
        // the calls are wrapped in CHECKED.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QString xsd = alto ? pagefixture::altoSchema() : pagefixture::pageSchema("2019-07-15");
        // Without a schema there is nothing to validate against, and the file passes by being
        // there.
        if (xsd.isEmpty())
            return;
        const QStringList faults = pagefixture::validator(xsd).validateFile(path);
        QVERIFY2(faults.isEmpty(), qPrintable(path + ": " + faults.join("\n")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(GLYPHMARK_EXECUTABLE)));
        CHECKED(makePages("pages"));
        // Missing schemas give a warning and no failure, since the other checks can run without
        // them.
        if (pagefixture::schemaFolder().isEmpty())
            qWarning("the published schemas are not beside the repository (../shared/xsd): validity is not checked");
    }

    void folder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("out");
        // An empty out means that the --out option is left away.
        QTest::newRow("page beside the images") << "page" << "";
        // The folder name has a space in it, so a path that is split on its way to the program
        // would show.
        QTest::newRow("alto into a folder") << "alto" << "alto out";
    }

    // Every page but the broken one is exported; the broken one gets one
    // line and makes the exit status non-zero.
    void folder()
    {
        QFETCH(QString, format);
        QFETCH(QString, out);
        QStringList arguments{"--export", format};
        if (!out.isEmpty())
            arguments << "--out" << folder(out);
        arguments << folder("pages");
        const Run result = run(arguments);

        // One failed page is enough for status 1, although the four others are written.
        QCOMPARE(result.status, 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors[0].contains("bad-4.png") && result.errors[0].contains("bad-4_attributes.xml"),
                 qPrintable(result.errors[0]));
        // Not a terminal: no progress line.
        QCOMPARE(result.out, QString());

        const bool alto = format == "alto";
        // Without --out the files go into a page-2019 folder below the images.
        const QString target = out.isEmpty() ? folder("pages/page-2019") : folder(out);
        // The listing is exact: it also shows that the broken page leaves no file behind.
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name),
                 QStringList({"blank-7.xml", "page-1.xml", "page-3.xml", "scan-2.xml"}));
        for (const QString& file : QDir(target).entryList(QDir::Files))
            CHECKED(checkValid(target + "/" + file, alto));

        if (!alto) {
            // The other tool's page came through its importer.
            const mrk::NxPageImport scan = mrk::NxPageXml::read(target + "/scan-2.xml");
            QVERIFY2(scan.ok(), qPrintable(scan.error));
            QCOMPARE(scan.page.regions.size(), size_t(4));
            QCOMPARE(QString::fromStdString(scan.page.filename), QString("scan-2.png"));
            QCOMPARE(scan.page.imageWidth, 400);
            const mrk::NxPageImport blank = mrk::NxPageXml::read(target + "/blank-7.xml");
            QVERIFY(blank.ok());
            // An image without ground truth is neither skipped nor reported; it gives a readable
            // page with no regions.
            QVERIFY(blank.page.regions.empty());
        }
    }

    // Single images, several inputs, and what is given twice is exported once.
    void images()
    {
        // page-3.png stands first and last in the list. The broken bad-4.png is not among the
        // inputs, so this run ends with status 0 and no message.
        const Run result = run({"--export", "page", "--out", folder("single"), folder("pages/page-3.png"),
                                folder("pages/scan-2.png"), folder("pages/page-3.png")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(QDir(folder("single")).entryList(QDir::Files, QDir::Name), QStringList({"page-3.xml", "scan-2.xml"}));
    }

    // Shards split the pages by their position in name order: together they
    // export every page once, and no page twice.
    void shards()
    {
        QStringList all;
        for (int k = 0; k < 3; ++k) {
            const QString out = folder(QString("shard-%1").arg(k));
            // Shards count from 0, so the three runs are 0/3, 1/3 and 2/3.
            const Run result = run({"--export", "page", "--shard", QString("%1/3").arg(k), "--out", out,
                                    folder("pages")});
            // Status 1 is allowed because bad-4 is first in name order and so falls to shard 0,
            // which has to report it.
            QVERIFY2(result.status == 0 || result.status == 1, qPrintable(result.errors.join("\n")));
            const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
            // all holds only the files of earlier shards here, as this shard's are added after the
            // loop. A name found in it was exported twice.
            for (const QString& file : files)
                QVERIFY2(!all.contains(file), qPrintable(file));
            all << files;
        }
        // The names arrive shard by shard: page-3, then blank-7 and scan-2, then page-1. They must
        // be sorted before they are compared.
        all.sort();
        // bad-4 fails in whichever shard has it.
        QCOMPARE(all, QStringList({"blank-7.xml", "page-1.xml", "page-3.xml", "scan-2.xml"}));
        // Names in order: bad-4, blank-7, page-1, page-3, scan-2; shard 1 of 3 has blank-7 and scan-2.
        QCOMPARE(QDir(folder("shard-1")).entryList(QDir::Files, QDir::Name), QStringList({"blank-7.xml", "scan-2.xml"}));
    }

    // An export never writes over the ground truth it reads.
    void keepsTheSource()
    {
        const QByteArray before = pagefixture::readAll(folder("pages/page/scan-2.xml"));
        // Exports are named after the image, so with this --out the target would be
        // pages/page/scan-2.xml, the very file the page is read from.
        const Run result = run({"--export", "page", "--out", folder("pages/page"), folder("pages/scan-2.png")});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors[0].contains("overwrite"), qPrintable(result.errors[0]));
        // Status and message alone would not show that the file stayed untouched, so its bytes are
        // compared.
        QCOMPARE(pagefixture::readAll(folder("pages/page/scan-2.xml")), before);
    }

    // An OCR-D workspace, given as its folder or its METS file, exports its
    // pages in METS order from their PAGE files of the default group.
    void workspace_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("folder") << "";
        QTest::newRow("mets.xml") << "/mets.xml";
    }
    void workspace()
    {
        QFETCH(QString, given);
        // The row's tag gives each row a workspace of its own, workspacefolder and
        // workspacemetsxml. In a shared one the second row would find the output of the first.
        const QString ws = folder("workspace" + QString(QTest::currentDataTag()).remove('.'));
        QVERIFY(wsfixture::make(ws));
        const Run result = run({"--export", "page", ws + given});
        // The remote copy of a page is named once, not counted as a failure.
        QVERIFY2(result.status == 0, qPrintable(result.errors.join("\n")));
        QCOMPARE(result.errors.size(), 1);
        QVERIFY(result.errors[0].contains("https://example.org/images/b.jpg"));
        // With no --out the result lands beside the images, in OCR-D-IMG, and not in the root of
        // the workspace.
        const QString target = ws + "/OCR-D-IMG/page-2019";
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name),
                 QStringList({"OCR-D-IMG_a.xml", "OCR-D-IMG_b.xml", "OCR-D-IMG_c.xml"}));
        for (const char* stem : {"a", "b", "c"}) {
            const QString file = target + "/OCR-D-IMG_" + stem + ".xml";
            CHECKED(checkValid(file, false));
            const mrk::NxPageImport page = mrk::NxPageXml::read(file);
            QVERIFY2(page.ok(), qPrintable(page.error));
            QCOMPARE(page.page.regions.size(), size_t(2));
            // Pages b and c also have a result that begins with tess, so truth proves that the
            // ground truth group was read.
            QCOMPARE(page.page.regions[0].text, std::string("truth"));
            QCOMPARE(page.page.regions[1].text, std::string(stem));
        }
    }

    // What finds no page, or a page whose file is refused, fails.
    void workspaceFailures_data()
    {
        // from and to are a replacement made in the text of mets; says is a part of the message it
        // must lead to.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("says");
        // This changes the three PNG entries. The JPEG at a web address is still listed, and the
        // run must fail all the same.
        QTest::newRow("no page images") << QByteArray("MIMETYPE=\"image/png\"") << QByteArray("MIMETYPE=\"text/plain\"")
                                        << "lists no page image";
        // The pattern occurs once, in the entry of page a, so b and c keep their files and a
        // single refused page has to give status 1.
        QTest::newRow("PAGE file outside") << QByteArray("OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_a.xml")
                                           << QByteArray("../../etc/passwd") << "outside the workspace";
        QTest::newRow("not METS") << QByteArray("<mets:mets ") << QByteArray("<mets:other ") << "cannot be read";
    }
    void workspaceFailures()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, says);
        const QString ws = folder("failing-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(wsfixture::make(ws));
        QByteArray mets = wsfixture::mets().replace(from, to);
        // The pattern matches only the opening root tag. The closing tag is renamed as well to
        // keep the XML well-formed, so the file is refused for its root element and not for a
        // syntax error.
        if (to.startsWith("<mets:other"))
            mets.replace("</mets:mets>", "</mets:other>");
        QVERIFY(wsfixture::write(ws + "/mets.xml", mets));
        const Run result = run({"--export", "page", ws});
        QCOMPARE(result.status, 1);
        // The lines are joined because others, such as the one about the remote image, may come
        // with the expected one.
        QVERIFY2(result.errors.join("\n").contains(says), qPrintable(result.errors.join("\n")));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // 2 is for a command line that is refused, 1 for one that is accepted but names an input
        // that is not there. x.png is not created either, so the rows that use it show that the
        // arguments are judged before the input is looked for.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no format") << QStringList{"--export"} << 2 << "usage:";
        QTest::newRow("unknown format") << QStringList{"--export", "pdf", "x.png"} << 2 << "usage:";
        QTest::newRow("no input") << QStringList{"--export", "alto"} << 2 << "usage:";
        QTest::newRow("out without folder") << QStringList{"--export", "alto", "x.png", "--out"} << 2 << "usage:";
        QTest::newRow("unknown option") << QStringList{"--export", "alto", "--fast", "x.png"} << 2 << "--fast";
        QTest::newRow("missing input") << QStringList{"--export", "alto", "no-such.png"} << 1 << "no-such.png";
        QTest::newRow("shard without value") << QStringList{"--export", "alto", "x.png", "--shard"} << 2 << "--shard";
        // Counting from 0, the last of three shards is 2/3, so 3/3 is one too many.
        QTest::newRow("shard out of range") << QStringList{"--export", "alto", "--shard", "3/3", "x.png"} << 2 << "--shard";
        QTest::newRow("shard not a fraction") << QStringList{"--export", "alto", "--shard=1", "x.png"} << 2 << "--shard";
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Run result = run(arguments);
        QCOMPARE(result.status, status);
        QVERIFY(!result.errors.isEmpty());
        QVERIFY2(result.errors.join('\n').contains(message), qPrintable(result.errors.join('\n')));
    }
};

// The class is declared in a .cpp file, so moc's output is included below it, where the class is
// already known.
GLYPHMARK_TEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
