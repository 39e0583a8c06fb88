/*
 * Runs the real viewer window over XML page files that lie beside their images. Each test writes a
 * blank image and an XML file into one shared temporary directory, opens the image, edits with
 * synthetic mouse and key events, and saves with the window's shortcut. It then checks both the
 * ground truth in memory and the bytes on disk. The helpers reach everything through the current
 * window, so they work just between opening a page and deleting the window. Modal dialogs are
 * answered by short polling timers.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTrainData.h"
#include "loader/NxImageLoader.h"
#include "panels/NxGtWidget.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"

#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace mrk;

namespace {

// A page written by another tool: a namespace prefix, a stylesheet, a comment.
const char *const otherToolsPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xml-stylesheet type=\"text/xsl\" href=\"page.xsl\"?>\n"
    "<pc:PcGts xmlns:pc=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
    "  <pc:Metadata><pc:Creator>OCR pipeline</pc:Creator><pc:Created>2024-01-02T03:04:05</pc:Created><pc:LastChange>2024-01-02T03:04:05</pc:LastChange></pc:Metadata>\n"
    "  <pc:Page imageFilename=\"other-1.png\" imageWidth=\"600\" imageHeight=\"400\">\n"
    "    <!-- checked by hand -->\n"
    "    <pc:TextRegion id=\"r1\"><pc:Coords points=\"90,90 310,90 310,160 90,160\"/>\n"
    "      <pc:TextLine id=\"l1\"><pc:Coords points=\"95,95 305,95 305,155 95,155\"/>\n"
    "        <pc:Word id=\"w1\"><pc:Coords points=\"100,100 200,100 200,150 100,150\"/><pc:TextEquiv><pc:Unicode>call</pc:Unicode></pc:TextEquiv></pc:Word>\n"
    "        <pc:Word id=\"w2\"><pc:Coords points=\"210,100 300,100 300,150 210,150\"/><pc:TextEquiv><pc:Unicode>me</pc:Unicode></pc:TextEquiv></pc:Word>\n"
    "        <pc:TextEquiv><pc:Unicode>call me</pc:Unicode></pc:TextEquiv>\n"
    "      </pc:TextLine>\n"
    "    </pc:TextRegion>\n"
    "  </pc:Page>\n"
    "</pc:PcGts>\n";

// A line-level page as Transkribus writes it: lines with their texts, no words.
const char *const lineLevelPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
    "  <Metadata><Creator>Transkribus</Creator><Created>2024-01-02T03:04:05</Created><LastChange>2024-01-02T03:04:05</LastChange></Metadata>\n"
    "  <Page imageFilename=\"lines-1.png\" imageWidth=\"600\" imageHeight=\"400\">\n"
    "    <TextRegion id=\"r1\"><Coords points=\"90,90 510,90 510,260 90,260\"/>\n"
    "      <TextLine id=\"l1\"><Coords points=\"100,100 500,100 500,150 100,150\"/><Baseline points=\"100,145 500,145\"/>\n"
    "        <TextEquiv><Unicode>Hello world</Unicode></TextEquiv></TextLine>\n"
    "      <TextLine id=\"l2\"><Coords points=\"100,200 500,200 500,250 100,250\"/><Baseline points=\"100,245 500,245\"/>\n"
    "        <TextEquiv><Unicode>second line</Unicode></TextEquiv></TextLine>\n"
    "      <TextEquiv><Unicode>Hello world\nsecond line</Unicode></TextEquiv>\n"
    "    </TextRegion>\n"
    "  </Page>\n"
    "</PcGts>\n";

// A heading with its text on the region only.
const char *const regionLevelPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">\n"
    "  <Metadata><Creator>OCR-D</Creator><Created>2024-01-02T03:04:05</Created><LastChange>2024-01-02T03:04:05</LastChange></Metadata>\n"
    "  <Page imageFilename=\"heading-1.png\" imageWidth=\"600\" imageHeight=\"400\">\n"
    "    <TextRegion id=\"h1\" type=\"heading\"><Coords points=\"100,100 500,100 500,300 100,300\"/>\n"
    "      <TextEquiv><Unicode>CHAPTER ONE\nIN WHICH A HEADING IS SHOWN</Unicode></TextEquiv>\n"
    "    </TextRegion>\n"
    "  </Page>\n"
    "</PcGts>\n";

// Tesseract's ALTO beside its image, as "tesseract ocr-1.png ocr-1 alto" writes it.
const char *const tesseractAlto =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
    "\t<Description><MeasurementUnit>pixel</MeasurementUnit>\n"
    "\t\t<sourceImageInformation><fileName>ocr-1.png</fileName></sourceImageInformation></Description>\n"
    "\t<Layout><Page WIDTH=\"600\" HEIGHT=\"400\" PHYSICAL_IMG_NR=\"0\" ID=\"page_0\">\n"
    "\t\t<PrintSpace HPOS=\"0\" VPOS=\"0\" WIDTH=\"600\" HEIGHT=\"400\">\n"
    "\t\t\t<ComposedBlock ID=\"cblock_0\" HPOS=\"100\" VPOS=\"100\" WIDTH=\"200\" HEIGHT=\"50\">\n"
    "\t\t\t\t<TextBlock ID=\"block_0\" HPOS=\"100\" VPOS=\"100\" WIDTH=\"200\" HEIGHT=\"50\">\n"
    "\t\t\t\t\t<TextLine ID=\"line_0\" HPOS=\"100\" VPOS=\"100\" WIDTH=\"200\" HEIGHT=\"50\">\n"
    "\t\t\t\t\t\t<String ID=\"string_0\" HPOS=\"100\" VPOS=\"100\" WIDTH=\"100\" HEIGHT=\"50\" WC=\"0.96\" CONTENT=\"call\"/>"
    "<SP WIDTH=\"10\" VPOS=\"100\" HPOS=\"200\"/>\n"
    "\t\t\t\t\t\t<String ID=\"string_1\" HPOS=\"210\" VPOS=\"100\" WIDTH=\"90\" HEIGHT=\"50\" WC=\"0.91\" CONTENT=\"me\"/>\n"
    "\t\t\t\t\t</TextLine></TextBlock></ComposedBlock></PrintSpace></Page></Layout>\n"
    "</alto>\n";

} // namespace

// Pages of other tools' PAGE files open, are edited and are saved back into
// the same file through the real window.
class TestPageFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Becomes null by itself when the window is deleted, so a test can delete it and open another.
    // The accessors below dereference it unchecked and need a live window.
    QPointer<NxDirViewerGt> win;
    // Has to agree with the page size written in the XML texts above; toWidget() also derives its
    // margins from it.
    const QSize pageSize{600, 400};

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    QWidget *canvas() const { return view()->viewport(); }
    // Can be null until a page has loaded, which is why open() tests it before reading the
    // filename.
    const NxGT *gt() const { return view()->groundTruth(); }
    // Maps image to widget coordinates for a page shown unscaled and centred: half of the spare
    // room on each axis is added. In a view of 1000 by 700 the margins are 200 and 150, so image
    // point (150, 125) becomes (350, 275).
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5,
                               (view()->height() - pageSize.height()) * 0.5);
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A closed dialog hands activation back to the window a little later;
        // the window's shortcuts need it.
        if (!win->isActiveWindow()) {
            win->activateWindow();
            // A failed wait leaves just this helper: the failure is recorded and the key is not
            // sent, but a caller that does not check for it goes on.
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }
    void open(const QString &image)
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        view()->loadFile(QFileInfo(path(image)), true);
        // Loading may finish after loadFile() returns, so the page counts as open once the ground
        // truth carries the image's name.
        QTRY_VERIFY(gt() && QString::fromStdString(gt()->filename) == image);
        // A view narrower than the page would give toWidget() a negative margin, and clicks would
        // miss their targets.
        QTRY_VERIFY(view()->width() >= pageSize.width());
    }
    void saveNow()
    {
        // The spy is in place before the key is pressed, so a save that completes during the key
        // press is counted too. Being local, it sees none of the earlier saves.
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(saved.count(), 1);
        // The signal alone does not prove a write; the report it carries has to say so.
        QVERIFY(saved.first().at(0).value<NxSaveReport>().written);
    }
    // Reads the file afresh on each call. One that cannot be opened gives an empty array, which
    // would satisfy a check for absent text, so the tests also check for text or counts that must
    // be there.
    QByteArray file() const
    {
        QFile f(path("other-1.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Takes one page through four saves and a reopening, so that each save works on the file the
    // previous one left.
    void editedAndSavedBackIntoTheSameFile()
    {
        // Checked just here: test functions run in the order of their declaration, and the later
        // ones use the same directory.
        QVERIFY(dir.isValid());
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path("other-1.png")));
        // Opening names the image alone; the XML has to be picked up from beside it.
        QFile f(path("other-1.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(otherToolsPage);
        // Closing flushes the text to disk before the window reads it.
        f.close();

        CHECKED(open("other-1.png"));
        // The file has one text region, one line and two words. The two words become the entries
        // here, in file order, so index 0 is "call" and index 1 is "me".
        QCOMPARE(int(gt()->regions.size()), 2);
        QCOMPARE(gt()->regions[0].text, std::string("call"));

        // A content type for "call", then saved: into the PAGE file, nowhere else.
        doubleClick(canvas(), toWidget(QPointF(150, 125)));
        // The click at (150, 125) is the centre of the box of "call", which spans 100 to 200
        // across and 100 to 150 down.
        QCOMPARE(view()->document()->selectedIndex(), 0);
        key(Qt::Key_P);
        QTRY_COMPARE(gt()->regions[0].contentType, 1);
        CHECKED(saveNow());
        QVERIFY(!QFile::exists(path("other-1_attributes.xml")));
        const QByteArray once = file();
        // The stylesheet instruction and the hand-written comment mean nothing to the ground
        // truth, so finding them shows that the save edits the existing document instead of
        // writing a new one.
        QVERIFY(once.contains("<?xml-stylesheet type=\"text/xsl\" href=\"page.xsl\"?>"));
        QVERIFY(once.contains("<!-- checked by hand -->"));
        // The content type 1 set by P is expressed in the file by this attribute.
        QVERIFY(once.contains("production=\"printed\""));
        QVERIFY(!once.contains("AttrRegion"));

        // A new word, saved twice with an edit between: it is in the file once.
        key(Qt::Key_Escape);
        // Picks the rectangle tool that the drag below draws with.
        key(Qt::Key_2);
        // Drawn after P on a page of a known text, the word asks for its text
        // at once; it is left without one.
        QTimer leaveWordDialog;
        bool left = false;
        // Polling from a timer dismisses the dialog whether it opens during the drag or later,
        // because the timer also fires inside a dialog's own event loop. The flag proves that the
        // dialog did appear.
        connect(&leaveWordDialog, &QTimer::timeout, [&left] {
            if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                d->reject();
                left = true;
            }
        });
        leaveWordDialog.start(5);
        // The box runs from (100, 250) to (200, 300), well below the two existing words, which end
        // at 150.
        drag(canvas(), {toWidget(QPointF(100, 250)), toWidget(QPointF(150, 270)), toWidget(QPointF(200, 300))});
        QCOMPARE(int(gt()->regions.size()), 3);
        QTRY_VERIFY(left);
        // Stopped here so that it cannot reject a dialog that a later step opens.
        leaveWordDialog.stop();
        CHECKED(saveNow());
        // No click comes first: the word just drawn is still the one that keys act on.
        key(Qt::Key_M);
        QTRY_COMPARE(gt()->regions[2].contentType, 2);
        CHECKED(saveNow());
        const QByteArray twice = file();
        // The trailing space limits the count to start tags. "call", "me" and the new word make 3;
        // a second save that added the word again instead of updating it would give 4.
        QCOMPARE(twice.count("<pc:Word "), 3);
        QVERIFY(twice.contains("<pc:Unicode>me</pc:Unicode>"));

        // Deleting "me" removes its element and nothing else of the file.
        doubleClick(canvas(), toWidget(QPointF(250, 125)));
        // The double click at (250, 125) falls inside "me", which spans 210 to 300 across.
        key(Qt::Key_Delete);
        CHECKED(saveNow());
        QCOMPARE(file().count("<pc:Word "), 2);
        QVERIFY(!file().contains("id=\"w2\""));
        QVERIFY(file().contains("<!-- checked by hand -->"));

        win->close();
        // Closing may finish after close() returns, so the window is deleted only when it is
        // hidden.
        QTRY_VERIFY(!win->isVisible());
        delete win;
        CHECKED(open("other-1.png"));
        // A new window reads the page from disk: "call" and the drawn word are left, and "me" has
        // not come back.
        QCOMPARE(int(gt()->regions.size()), 2);
        QCOMPARE(gt()->regions[0].contentType, 1);
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }

    // The text of a region without lines or words shows inside it, each of its lines.
    void regionLevelTextShown()
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path("heading-1.png")));
        QFile f(path("heading-1.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(regionLevelPage);
        f.close();
        CHECKED(open("heading-1.png"));
        // With neither lines nor words below it, the text region itself becomes the single entry.
        QCOMPARE(int(gt()->regions.size()), 1);
        // Dark pixels of the text in the region's first and second text line.
        const auto darkRows = [this](int top, int bottom) {
            // Grabbed anew on each call, so that a retried check sees the latest painting.
            const QImage shot = canvas()->grab().toImage();
            int dark = 0;
            for (int y = top; y < bottom; ++y) {
                // Two pixels are left out at either side of the region, which spans 100 to 500, so
                // that its outline is not taken for text.
                for (int x = 102; x < 498; ++x) {
                    const QPointF at = toWidget(QPointF(x, y));
                    dark += qGray(shot.pixel(int(at.x()), int(at.y()))) < 100 ? 1 : 0;
                }
            }
            return dark;
        };
        // Retried because painting may lag behind loading. The row ranges of both checks start
        // just inside the region's upper edge at 100.
        QTRY_VERIFY(darkRows(102, 120) > 20);
        QVERIFY(darkRows(122, 145) > 20);
        // The rows further down are empty: the text keeps to the top of the region and is not
        // stretched over its height of 200.
        QCOMPARE(darkRows(200, 298), 0);

        // L keeps the region, now a text line along its lower edge, in the file too.
        doubleClick(canvas(), toWidget(QPointF(300, 250)));
        QCOMPARE(view()->document()->selectedIndex(), 0);
        key(Qt::Key_L);
        // The type changes on the same entry, so there is still one region, and it is now listed
        // as a text line as well.
        QTRY_COMPARE(gt()->regions[0].attrType, 2);
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(int(gt()->textLines.size()), 1);
        CHECKED(saveNow());
        QFile saved(path("heading-1.xml"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The baseline is the region's lower edge, from (100, 300) to (500, 300). On failure the
        // whole file is printed.
        QVERIFY2(bytes.contains("<Baseline points=\"100,300 500,300\"/>"), bytes.constData());
        // The file had no line element, so this one carries an id given by the program.
        QVERIFY(bytes.contains("<TextLine id=\"gm_l1\">"));
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }

    // A text line is typed as a whole, spaces and all, and its region's text follows.
    void lineTextsWithSpaces()
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path("lines-1.png")));
        QFile f(path("lines-1.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lineLevelPage);
        f.close();

        CHECKED(open("lines-1.png"));
        // The lines have no words, so each line becomes an entry: two in all.
        QCOMPARE(int(gt()->regions.size()), 2);
        doubleClick(canvas(), toWidget(QPointF(300, 125)));
        QCOMPARE(view()->document()->selectedIndex(), 0);
        // Kept for a check after the dialog has closed, since a failed check inside the lambda
        // would return from the lambda alone.
        QString label;
        QTimer typeLine;
        connect(&typeLine, &QTimer::timeout, [&label] {
            if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                label = d->labelText();
                QLineEdit *edit = d->findChild<QLineEdit *>();
                // Selecting everything first makes the typed text replace the old line instead of
                // adding to it.
                edit->selectAll();
                QTest::keyClicks(edit, "Hello world, edited");
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        // Has to run before Return is pressed below, because the dialog may hold that call until
        // it is answered.
        typeLine.start(5);
        key(Qt::Key_Return);
        QTRY_COMPARE(gt()->regions[0].text, std::string("Hello world, edited"));
        typeLine.stop();
        QCOMPARE(label, QString("Line text"));
        CHECKED(saveNow());
        QFile saved(path("lines-1.xml"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.contains("<Unicode>Hello world, edited</Unicode>"), bytes.constData());
        // The region's text is put together again from its lines, joined by a line break: the
        // first line is the edited one, the second is unchanged.
        QVERIFY(bytes.contains("<Unicode>Hello world, edited\nsecond line</Unicode>"));
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }

    // Tesseract's ALTO opens as the page's words without an error; saving
    // writes the program's own file and leaves Tesseract's as it was.
    void tesseractAltoOpensAndSavesBeside()
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path("ocr-1.png")));
        QFile f(path("ocr-1.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tesseractAlto);
        f.close();

        // The steps of open() are spelled out here because the spy and the note log must attach to
        // the window's loader after it exists but before it loads the page.
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        QSignalSpy errors(view()->getLoader(), &NxImageLoader::newErrorDialog);
        NoteLog notes(view()->getLoader());
        view()->loadFile(QFileInfo(path("ocr-1.png")), true);
        QTRY_VERIFY(gt() && QString::fromStdString(gt()->filename) == "ocr-1.png");
        QTRY_VERIFY(view()->width() >= pageSize.width());
        // The two String elements become entries; the SP element between them does not.
        QCOMPARE(int(gt()->regions.size()), 2);
        QCOMPARE(gt()->regions[1].text, std::string("me"));
        // An empty pageFile goes with the save further down, which leaves the ALTO file alone and
        // writes one of the program's own.
        QVERIFY(gt()->pageFile.empty());
        QTRY_VERIFY(notes.has("ocr-1_attributes.xml"));
        // Checked after the note has arrived, so that an error raised during loading has had time
        // to show.
        QCOMPARE(errors.count(), 0);

        doubleClick(canvas(), toWidget(QPointF(150, 125)));
        QCOMPARE(view()->document()->selectedIndex(), 0);
        key(Qt::Key_P);
        QTRY_COMPARE(gt()->regions[0].contentType, 1);
        CHECKED(saveNow());
        QTRY_VERIFY(QFile::exists(path("ocr-1_attributes.xml")));
        QFile after(path("ocr-1.xml"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Compared byte for byte, so even a rewrite with different white space would fail.
        QCOMPARE(after.readAll(), QByteArray(tesseractAlto));
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;

        // Reopened, the page's own file wins.
        CHECKED(open("ocr-1.png"));
        QCOMPARE(int(gt()->regions.size()), 2);
        // The ALTO text has no content type. Finding the 1 set by P shows that the page came from
        // the program's own file, although the ALTO file still lies beside the image.
        QCOMPARE(gt()->regions[0].contentType, 1);
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }
};

GLYPHMARK_TEST_MAIN(TestPageFiles)
#include "tst_pagefiles.moc"
