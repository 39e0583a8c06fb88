/*
 * Loads small images from a temporary folder and checks which signals a loader sends, in which
 * order, and what page comes with the image. The folder is filled once before the first test, and
 * the tests only read it afterwards. Most tests pair a fresh loader with a recorder, start a load,
 * and let the event loop run until a title or a failure note has arrived. The recorded lists are
 * compared only after that, because the signals are delivered asynchronously.
 */
#include "TestSupport.h"
#include "tst_nxloader_kit.h"

#include "gttool/NxReferenceTexts.h"
#include "gttool/NxSaveReport.h"

#include <QDir>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using namespace loadertest;
using namespace mrk;

class TestNxLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }

    // Loads one file with a fresh loader and waits until the load has
    // reported (the title after a success, or the failure note).
    void loadAndWait(NxLoader& loader, Recorder& rec, const QString& name)
    {
        loader.load(QFileInfo(at(name)), true);
        // A failing QTRY_VERIFY returns from this helper and not from the test that called it, so
        // the test goes on with whatever was recorded. The callers therefore check the number of
        // events, or that the page is not null, before they use the first image or the page.
        QTRY_VERIFY(rec.events.contains("title " + name + " - 120 x 80")
                    || rec.infos.contains("Sorry, I could not load: " + name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // All of these come out as 120 x 80, the size that loadAndWait() expects in the title.
        // b.png gets no ground truth file below and stands for the page without one.
        for (const char* name : {"a.png", "b.png", "a.b.png", "nopage.png", "cut.png", "empty.png", "page-1.png",
                                 "lines.png", "renamed.png"})
            QVERIFY(writeImage(at(name)));
        QVERIFY(writeBytes(at("undecodable.png"), "this is not an image"));

        // The literal is split before the "e" because a hex escape takes in all hex digits that
        // follow it, and "e" is one.
        QVERIFY(writeBytes(at("a_attributes.xml"),
                           pageXml("a.png", rootXml(wordXml("Gr\xfc\xdf" "e", 10, 20) + wordXml("two", 40, 20)))));
        // The dotted image must not use a file named after its full name.
        QVERIFY(writeBytes(at("a.b_attributes.xml"), pageXml("a.b.png", rootXml(wordXml("decoy", 1, 1)))));
        // XML names are case-sensitive, so this file is well-formed but holds a "page" and no
        // "Page".
        QVERIFY(writeBytes(at("nopage_attributes.xml"),
                           "<?xml version=\"1.0\" ?>\n<PcGts><Metadata/><page/></PcGts>\n"));
        const QByteArray whole = pageXml("cut.png", rootXml(wordXml("lost", 10, 20)));
        QVERIFY(writeBytes(at("cut_attributes.xml"), whole.left(whole.size() / 2)));
        QVERIFY(writeBytes(at("undecodable_attributes.xml"), pageXml("undecodable.png", rootXml(wordXml("w", 1, 1)))));
        // The fourth word of the built-in text 0 is "world". Here it is broken into "wor-" on the
        // first line (y 0) and "ld" on the next (y 20).
        QVERIFY(writeBytes(at("page-1_attributes.xml"),
                           pageXml("page-1.png", rootXml(wordXml("I", 0, 0) + wordXml("call", 30, 0)
                                                         + wordXml("our", 60, 0) + wordXml("wor-", 90, 0)
                                                         + wordXml("ld", 0, 20)))));
        QVERIFY(writeBytes(at("lines_attributes.xml"),
                           pageXml("lines.png", rootXml(""),
                                   "<nxTextLines cropH=\"80\" cropW=\"120\" cropX=\"0\" cropY=\"0\">"
                                   "<textlines xE=\"100\" xS=\"5\" yE=\"12\" yS=\"10\"/>"
                                   "<textlines xE=\"90\" xS=\"110\" yE=\"40\" yS=\"42\"/></nxTextLines>\n")));
        QVERIFY(writeBytes(at("renamed_attributes.xml"), pageXml("", rootXml(wordXml("w", 1, 1)))));
    }

    // Qt Test runs this before each test function, while initTestCase() runs once for all of them.
    void init() { buildReferenceTexts(); }

    void imageAndPageInOneSignalThenTitle()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "a.png");

        // Image and page travel in one signal. It has to come before the title, which
        // loadAndWait() takes as the sign that the load is over.
        QCOMPARE(rec.events.filter("image").size(), 1);
        const int image = rec.events.indexOf("image");
        QVERIFY(image >= 0 && image < rec.events.indexOf("title a.png - 120 x 80"));
        QCOMPARE(rec.images.front().size(), QSize(120, 80));
        QVERIFY(rec.errors.isEmpty());

        const NxGT* gt = rec.lastPage();
        QVERIFY(gt);
        QCOMPARE(gt->filename, std::string("a.png"));
        QCOMPARE(gt->imageWidth, 120);
        // Names the file that edits of the page start from.
        QCOMPARE(gt->fileDigest, fileDigest(at("a_attributes.xml")));
        QCOMPARE(int(gt->regions.size()), 2);
        const NxGtRegion& first = gt->regions[0];
        QCOMPARE(first.kind, 1);
        QCOMPARE(first.contentType, 2);
        // Latin-1 bytes of the older files arrive as the program's UTF-8.
        QCOMPARE(QString::fromStdString(first.text), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e"));
        QCOMPARE(int(first.polygon.size()), 4);
        // The outline may start at a different corner than the file did and carry small float
        // errors, so the corners are rounded and sorted by x, then y. The word at (10, 20) of 20 x
        // 10 pixels gives (10, 20), (10, 30), (30, 20), (30, 30).
        QList<QPointF> corners;
        for (const NxVector& p : first.polygon)
            corners << QPointF(qRound(p.x), qRound(p.y));
        std::sort(corners.begin(), corners.end(), [](const QPointF& a, const QPointF& b) {
            return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
        });
        QCOMPARE(corners, (QList<QPointF>{{10, 20}, {10, 30}, {30, 20}, {30, 30}}));

        // The view asks for the current file when the page arrives.
        QCOMPARE(rec.namesAtImage.front(), QString("a.png"));
        QCOMPARE(loader.getFileName(), QString("a.png"));
    }

    void withoutFileNullAndNoMessage()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "b.png");
        QCOMPARE(rec.events.filter("image").size(), 1);
        QVERIFY(!rec.lastPage());
        QVERIFY(rec.errors.isEmpty());
    }

    void dottedNameUsesBaseName()
    {
        // The name is cut at its first dot, not at its last. So a.b.png shares the file of a.png,
        // and finding two regions proves that this file was read, since the decoy holds a single
        // word.
        QCOMPARE(NxLoader::xmlFileOf(QFileInfo(at("a.b.png"))).fileName(), QString("a_attributes.xml"));
        QCOMPARE(NxLoader::xmlFileOf(QFileInfo(at("scan.old.tif"))).fileName(), QString("scan_attributes.xml"));

        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "a.b.png");
        const NxGT* gt = rec.lastPage();
        QVERIFY(gt);
        QCOMPARE(int(gt->regions.size()), 2);
        QCOMPARE(gt->regions[1].text, std::string("two"));
    }

    void rootWithoutPageOneErrorBoxAndImage()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "nopage.png");
        // The reader's message, then what the page holds and what saving does.
        QCOMPARE(rec.errors,
                 QStringList{"Error: The xml file at nopage_attributes.xml cannot be parsed, since the xml is not "
                             "complete: the \"page\" node is not valid/defined.\nThe page opens without the "
                             "regions of that file. When the page is saved, the file is first kept as "
                             "nopage_attributes.xml.bak."});
        QCOMPARE(rec.events.filter("image").size(), 1);
        // A missing page node gives a null page, unlike the cut-off file below, which gives an
        // empty page with a digest.
        QVERIFY(!rec.lastPage());
        QCOMPARE(rec.images.front().size(), QSize(120, 80));
    }

    void cutOffFileReportedEmptyPage()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "cut.png");
        QCOMPARE(rec.errors.size(), 1);
        // Only the start is compared; the bracket goes on with details of the parse error that
        // this test does not pin down.
        QVERIFY2(rec.errors.front().startsWith("Error: The ground truth file cut_attributes.xml could not be read: "
                                               "it is not well-formed XML ("),
                 qPrintable(rec.errors.front()));
        const NxGT* gt = rec.lastPage();
        QVERIFY(gt);
        QVERIFY(gt->regions.empty());
        // Named after the image, so that the view keeps saving this page.
        QCOMPARE(gt->filename, std::string("cut.png"));
        QCOMPARE(gt->fileDigest, fileDigest(at("cut_attributes.xml")));
    }

    void undecodableImageNoteAndNoPage()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loader.load(QFileInfo(at("undecodable.png")), true);
        QTRY_VERIFY(rec.infos.contains("Sorry, I could not load: undecodable.png"));
        QVERIFY(rec.events.filter("image").isEmpty());
        // The title names the file that could not be shown.
        QCOMPARE(rec.events.filter("title"), QStringList{"title undecodable.png - cannot be read"});
        // The failure is told by a note and the title, not by an error box, and the well-formed
        // ground truth file next to the image brings no page.
        QVERIFY(rec.errors.isEmpty());
        QCOMPARE(loader.getFileName(), QString());
    }

    void missingImageNote()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loader.load(QFileInfo(at("gone.png")), true);
        QTRY_VERIFY(rec.infos.contains("Sorry, I could not load: gone.png"));
        QVERIFY(!rec.infos.contains("loading..."));
        QVERIFY(rec.events.filter("image").isEmpty());
    }

    void loadingNotesAroundTheWork()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "b.png");
        QCOMPARE(rec.events.mid(0, 3), (QStringList{"info loading...", "info loading...", "image"}));
    }

    void pageSplitsGoIntoReferenceText()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "page-1.png");
        QVERIFY(rec.lastPage());
        const NxPageText& text = rec.lastPage()->referenceText;
        QCOMPARE(text.label, QString("built-in text 0"));
        QCOMPARE(text.words.at(3), QString("wor/-ld"));
        // The regions "wor-" and "ld" share the one entry at index 3, so the split does not make
        // the text longer.
        QCOMPARE(text.words.size(), 90);
        // The page holds its own copy: the built-in text stays as it is.
        QCOMPARE(referenceWords(0).at(3), QString("world"));
    }

    void textLinesMovedIn()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "lines.png");
        const NxGT* gt = rec.lastPage();
        QVERIFY(gt);
        QCOMPARE(int(gt->textLines.size()), 2);
        QCOMPARE(gt->textLines[0].getStart().x, 5.f);
        QCOMPARE(gt->textLines[0].getEnd().x, 100.f);
        // Stored with its start on the right: read back with the ends exchanged.
        QCOMPARE(gt->textLines[1].getStart().x, 90.f);
        QCOMPARE(gt->textLines[1].getStart().y, 40.f);
    }

    void pageWithoutNameGetsImageName()
    {
        NxLoader loader;
        Recorder rec(&loader);
        loadAndWait(loader, rec, "renamed.png");
        QVERIFY(rec.lastPage());
        QCOMPARE(rec.lastPage()->filename, std::string("renamed.png"));
        QCOMPARE(rec.lastPage()->imageHeight, 80);
    }

    void withoutReceiverThePageIsNotLeaked()
    {
        // Run under the address sanitizer, a leaked page fails the test run.
        NxLoader loader;
        // The spy listens to the title alone, so nothing takes over the page that goes out with
        // the image signal.
        QSignalSpy title(&loader, &NxLoader::updateTitleSignal);
        loader.load(QFileInfo(at("a.png")), true);
        QVERIFY(title.wait());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// or the link fails.
GLYPHMARK_TEST_MAIN(TestNxLoader)
#include "tst_nxloader.moc"
