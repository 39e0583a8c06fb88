#include "TestSupport.h"
#include "DrawnPage.h"

#include "gttool/NxReferenceTexts.h"
#include "loader/NxLoader.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace mrk;

// The program itself, run for proposals as a user or a script would.
class TestProposeCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    struct Run {
        int status;
        QStringList errors; // lines on standard error
    };

    static Run run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(GLYPHMARK_EXECUTABLE), QStringList{"--propose"} + arguments);
        if (!process.waitForFinished(100000)) {
            process.kill();
            process.waitForFinished();
            return {-1, {"the program did not finish"}};
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                err.split('\n', Qt::SkipEmptyParts)};
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A printed copy of reference text `number`, eight words a line.
    static drawnpage::Page printedCopy(int number)
    {
        const QStringList words = referenceWords(number);
        QList<QStringList> lines;
        for (int i = 0; i < words.size(); i += 8)
            lines << words.mid(i, 8);
        return drawnpage::draw(lines, drawnpage::serif(), 34);
    }

    static QStringList textsOf(const NxGT& page)
    {
        QStringList texts;
        for (const NxGtRegion& r : page.regions)
            texts << QString::fromStdString(r.text);
        return texts;
    }

    static std::unique_ptr<NxGT> read(const QString& image)
    {
        QString error;
        std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(QFileInfo(image), &error);
        if (!page)
            qWarning("%s", qPrintable(error));
        return page;
    }

    // The share of the page's words that follow its text, in order.
    static double following(const QStringList& texts, const QStringList& words)
    {
        int k = 0;
        int same = 0;
        for (const QString& t : texts) {
            while (k < words.size() && words[k] != t)
                ++k;
            if (k < words.size()) {
                ++same;
                ++k;
            }
        }
        return words.isEmpty() ? 0 : double(same) / words.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(QStringLiteral(GLYPHMARK_EXECUTABLE)));
        buildReferenceTexts();
        QVERIFY(!drawnpage::serif().isEmpty());
    }

    // A folder with a printed page, a page with one word already, a page
    // from another tool's PAGE file and a file that is no image: every page
    // that can be read gets its words, the broken one a line of its own and
    // the exit status 1.
    void folder()
    {
        QVERIFY(QDir().mkpath(path("pages/page")));
        QVERIFY(printedCopy(1).image.save(path("pages/page-2.png")));
        QVERIFY(printedCopy(2).image.save(path("pages/page-3.png")));
        QVERIFY(printedCopy(5).image.save(path("pages/scan-6.png")));
        QFile junk(path("pages/page-4.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();

        // page-3 has its first word drawn by hand already.
        const drawnpage::Page three = printedCopy(2);
        NxGT labelled("page-3.png");
        labelled.imageWidth = three.image.width();
        labelled.imageHeight = three.image.height();
        const QRectF first = three.boxes.first();
        NxGtRegion region(QPolygonF(first), 0);
        region.text = three.words.first().toStdString();
        region.contentType = 1;
        region.attrType = 1;
        labelled.regions.push_back(region);
        QString error;
        QVERIFY2(NxLoader::writeGroundTruth(QFileInfo(path("pages/page-3.png")), labelled, &error), qPrintable(error));
        QFile own(path("pages/page-3_attributes.xml"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        const QByteArray labelledBytes = own.readAll();
        own.close();

        // scan-6 comes with another tool's PAGE file, without words.
        QFile pageFile(path("pages/page/scan-6.xml"));
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
                               "  <Metadata><Creator>other</Creator><Created>2020-01-01T00:00:00</Created>"
                               "<LastChange>2020-01-01T00:00:00</LastChange></Metadata>\n"
                               "  <Page imageFilename=\"scan-6.png\" imageWidth=\"%1\" imageHeight=\"%2\"/>\n"
                               "</PcGts>\n")
                           .arg(printedCopy(5).image.width())
                           .arg(printedCopy(5).image.height())
                           .toUtf8());
        pageFile.close();

        const Run result = run({"--accept", "all", path("pages")});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.errors.size() == 1, qPrintable(result.errors.join("\n")));
        QVERIFY(result.errors.first().contains("page-4.png"));

        // The printed page: its words in the text's order, as Printed.
        const std::unique_ptr<NxGT> two = read(path("pages/page-2.png"));
        QVERIFY(two);
        const QStringList words = referenceWords(1);
        QVERIFY2(following(textsOf(*two), words) >= 0.95, qPrintable(textsOf(*two).join(' ')));
        for (const NxGtRegion& r : two->regions)
            QCOMPARE(r.contentType, 1);

        // The page with a word already is left as it was.
        QFile after(path("pages/page-3_attributes.xml"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), labelledBytes);
        after.close();

        // The PAGE file got the words; no file of our own appeared.
        QVERIFY(!QFile::exists(path("pages/scan-6_attributes.xml")));
        const std::unique_ptr<NxGT> six = read(path("pages/scan-6.png"));
        QVERIFY(six);
        QVERIFY2(following(textsOf(*six), referenceWords(5)) >= 0.9, qPrintable(textsOf(*six).join(' ')));

        // --force fills in the words the page lacks and keeps its own first.
        const Run forced = run({"--force", "--accept", "all", path("pages/page-3.png")});
        QCOMPARE(forced.status, 0);
        const std::unique_ptr<NxGT> three2 = read(path("pages/page-3.png"));
        QVERIFY(three2);
        const QStringList texts = textsOf(*three2);
        QCOMPARE(texts.first(), three.words.first());
        QCOMPARE(texts.count(three.words.first()), referenceWords(2).count(three.words.first()));
        QVERIFY2(following(texts, referenceWords(2)) >= 0.95, qPrintable(texts.join(' ')));
        QVERIFY(qAbs(three2->regions.front().polygon[0].x - first.left()) < 0.01);
    }

    // Only confident proposals by default; a page without a text gets boxes.
    void defaults()
    {
        QVERIFY(QDir().mkpath(path("plain")));
        QVERIFY(printedCopy(0).image.save(path("plain/untitled.png")));
        const Run result = run({path("plain/untitled.png")});
        QCOMPARE(result.status, 0);
        const std::unique_ptr<NxGT> page = read(path("plain/untitled.png"));
        QVERIFY(page);
        QVERIFY(page->regions.size() >= 80);
        for (const NxGtRegion& r : page->regions)
            QVERIFY(r.text.empty());
    }

    void badCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no pages") << QStringList();
        QTest::newRow("unknown kind") << QStringList{"--kind", "typed", "x.png"};
        QTest::newRow("unknown accept") << QStringList{"--accept", "some", "x.png"};
        QTest::newRow("language without a model") << QStringList{"--language", "xyz", "x.png"};
        QTest::newRow("language without a value") << QStringList{"x.png", "--language"};
        QTest::newRow("shard out of range") << QStringList{"--shard", "3/2", "x.png"};
        QTest::newRow("unknown option") << QStringList{"--fast", "x.png"};
    }
    void badCommandLine()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QCOMPARE(result.status, 2);
        QVERIFY(!result.errors.isEmpty());
        QVERIFY(result.errors.last().startsWith("usage: glyphmark --propose"));
    }
};

GLYPHMARK_TEST_MAIN(TestProposeCommand)
#include "tst_proposecommand.moc"
