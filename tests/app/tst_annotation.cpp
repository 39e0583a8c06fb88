/*
 * Drives the annotation window with keys and mouse events and checks what reaches the ground
 * truth, the undo stack and the attributes file on disk. A typical test opens a page with
 * openWindow, draws or moves a region, changes page with Left or Right, and then reads the result
 * with storedRegions or by coming back to the page. waitForPage tells when a page change is
 * complete, and toWidget turns page coordinates into the view coordinates that mouse events need.
 * The tests share one temporary folder; cleanup deletes the window and the attributes files of the
 * blank pages between them.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "session/NxPageSession.h"
#include "panels/NxGtWidget.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxEditableRect.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

using namespace mrk;

namespace {

// Same corners in any order and starting point, within rounding.
bool sameCorners(QPolygonF a, QPolygonF b, qreal tolerance = 0.05)
{
    // With equal sizes, matching each point of a also uses up b, so b needs no check of its own at
    // the end. Both polygons are copies, so the caller's corners stay as they are when b shrinks.
    if (a.size() != b.size())
        return false;
    for (const QPointF &p : a) {
        int found = -1;
        for (int i = 0; i < b.size(); ++i) {
            if (std::abs(b[i].x() - p.x()) <= tolerance && std::abs(b[i].y() - p.y()) <= tolerance)
                found = i;
        }
        if (found < 0)
            return false;
        // A matched corner is taken out so that it cannot serve twice. With (0,0), (0,0), (9,0)
        // against (0,0), (9,0), (9,0), the second (0,0) finds no partner and the result is false.
        b.remove(found);
    }
    return true;
}

// Word regions of a ground-truth file: fontType and the points of its outline.
struct StoredRegion
{
    QString fontType;
    QString outline; // "Polygon" or "minAreaRect"
    QPolygonF points;
};

// Returns the regions with attrType 1, each added when its element closes, so a nested region
// comes before the one around it. A file that cannot be opened gives an empty list, which lets
// QTRY_COMPARE poll for it while the save is under way. On malformed or cut-off XML the reader
// stops, and the regions closed by then are returned.
QList<StoredRegion> storedRegions(const QString &path)
{
    QList<StoredRegion> regions;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return regions;
    QXmlStreamReader xml(&file);
    // Stack of the AttrRegion elements not yet closed, innermost last. For the file that
    // initTestCase writes it holds the root, then the root and the word, then the root again.
    QList<StoredRegion> open;
    QString outline;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("AttrRegion")) {
                StoredRegion r;
                r.fontType = xml.attributes().value("fontType").toString();
                // Regions of other types are pushed as well, under the marker "page", so that each
                // end tag pops the entry of its own start tag.
                if (xml.attributes().value("attrType") == QLatin1String("1"))
                    open << r;
                else
                    open << StoredRegion{QStringLiteral("page"), QString(), {}};
            } else if (xml.name() == QLatin1String("Polygon") || xml.name() == QLatin1String("minAreaRect")) {
                // While this name is set the reader is inside an outline; Point elements met
                // elsewhere are passed over.
                outline = xml.name().toString();
                if (!open.isEmpty())
                    open.last().outline = outline;
            } else if (xml.name() == QLatin1String("Point") && !outline.isEmpty() && !open.isEmpty()) {
                open.last().points << QPointF(xml.attributes().value("x").toDouble(),
                                              xml.attributes().value("y").toDouble());
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("Polygon") || xml.name() == QLatin1String("minAreaRect"))
                outline.clear();
            if (xml.name() == QLatin1String("AttrRegion") && !open.isEmpty()) {
                const StoredRegion r = open.takeLast();
                // The marker entries were there to keep the stack in balance and are dropped here.
                if (r.fontType != QLatin1String("page"))
                    regions << r;
            }
        }
    }
    return regions;
}

} // namespace

// The annotation window end to end: real files in a temporary folder, the
// real loader thread, and only keys and mouse events to drive it.
class TestAnnotation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Turns null when the window is deleted, so cleanup can delete it even if a test failed before
    // openWindow made one.
    QPointer<NxDirViewerGt> win;
    // writePage and toWidget must agree on this size, since the offset that centres the page is
    // worked out from it. The XML in initTestCase repeats it as plain numbers.
    const QSize pageSize{600, 400};
    // A spy is bound to one window, so openWindow replaces it together with the window.
    std::unique_ptr<QSignalSpy> titles;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    QWidget *canvas() const { return view()->viewport(); }
    const NxGT *gt() const { return view()->groundTruth(); }

    // The region panel is bound to a picked region (its table box takes clicks).
    bool regionBound() const
    {
        return view()->attributeWidget()->localAttrWidget->findChild<QCheckBox *>("tableBox")->isEnabled();
    }

    // Pages small enough for the view are shown at 100%, centred.
    QPointF toWidget(QPointF image) const
    {
        // Half of the space left over on each side is the page's offset. In a view of 1000 by 700
        // it is (200, 150), so the page point (300, 100) lies at (500, 250).
        return image + QPointF((view()->width() - pageSize.width()) * 0.5,
                               (view()->height() - pageSize.height()) * 0.5);
    }

    void writePage(const QString &name, QColor ink)
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(ink);
        p.drawText(QRect(40, 40, 400, 40), Qt::AlignLeft, "Scanned page " + name);
        p.end();
        QVERIFY(img.save(path(name)));
    }

    // The window has to be active because window shortcuts do not reach an inactive one. The title
    // spy is attached before the load starts, so the title that waitForPage looks for cannot be
    // missed.
    void openWindow(const QString &file)
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        // What the program does with the path on its command line.
        view()->loadFile(QFileInfo(path(file)), true);
        CHECKED(waitForPage(file));
    }

    // The loader's title follows its page through the same queue, so a title
    // naming the file means that the page is on screen.
    void waitForPage(const QString &file)
    {
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(file + " - "));
        // Leaves the next wait nothing old to match, so it needs a title sent after this point.
        titles->clear();
        QCOMPARE(QString::fromStdString(gt()->filename), file);
        // A view narrower than the page would make the offset in toWidget negative, so the layout
        // has to settle before the mouse is used.
        QTRY_VERIFY(view()->width() >= pageSize.width());
    }

    // Compares the whole text, mnemonic ampersand included, and gives null when no action has it,
    // so callers check the result before they use it.
    QAction *action(const QString &text) const
    {
        for (QAction *a : win->findChildren<QAction *>()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Keys go where the user's clicks put the focus, the view; the window's
    // shortcuts see them first.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Key 3 picks the polygon tool and three clicks set the corners. The fourth click, 10 across
    // and 8 down from the first, closes the outline instead of adding a corner:
    // drawnPolygonIsSavedAndComesBack finds three corners afterwards. A page must be on screen
    // already, as toWidget reckons with it.
    void drawTriangle()
    {
        key(Qt::Key_3);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(!view()->toolInGesture());
        click(canvas(), toWidget(QPointF(300, 100)));
        click(canvas(), toWidget(QPointF(500, 150)));
        click(canvas(), toWidget(QPointF(350, 300)));
        click(canvas(), toWidget(QPointF(310, 108)));
    }

private slots:
    void initTestCase()
    {
        // The names settle the order of the pages, and the tests rely on it: Right leads from
        // page-1 to page-2, and Left from words-1 to page-2.
        QVERIFY(dir.isValid());
        writePage("page-1.png", Qt::darkBlue);
        writePage("page-2.png", Qt::darkGreen);
        writePage("words-1.png", Qt::black);
        writePage("lines-1.png", Qt::black);
        writePage("lines-2.png", Qt::black);

        // One word, as the tool stores them: a word region under the page's root region.
        QFile xml(path("words-1_attributes.xml"));
        QVERIFY(xml.open(QIODevice::WriteOnly));
        // The outline runs from (200, 100) to (320, 160), so the double clicks at (260, 130) hit
        // its centre.
        xml.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                  "<PcGts>\n"
                  "    <Page imageFilename=\"words-1.png\" imageHeight=\"400\" imageWidth=\"600\">\n"
                  "        <AttrRegion attrType=\"4\" fontType=\"0\">\n"
                  "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"Word\">\n"
                  "                <minAreaRect>\n"
                  "                    <Point x=\"200\" y=\"100\" />\n"
                  "                    <Point x=\"320\" y=\"100\" />\n"
                  "                    <Point x=\"320\" y=\"160\" />\n"
                  "                    <Point x=\"200\" y=\"160\" />\n"
                  "                </minAreaRect>\n"
                  "            </AttrRegion>\n"
                  "        </AttrRegion>\n"
                  "    </Page>\n"
                  "</PcGts>\n");
        xml.close();
    }

    // Runs after each test. The file of words-1 is not removed, so the move by (30, 20) in
    // fileWordPickedByDoubleClickAndMoved lasts: the test after it meets the box at 230 to 350 by
    // 120 to 180, where its double click at (260, 130) still lands.
    void cleanup()
    {
        delete win;
        for (const char *name : {"page-1", "page-2", "lines-1", "lines-2"})
            QFile::remove(path(QString(name) + "_attributes.xml"));
    }

    // Follows one polygon through drawing, a change of type, saving and loading. The rotate action
    // is a second witness on the way: it is enabled while the page has no regions and disabled
    // when it has one.
    void drawnPolygonIsSavedAndComesBack()
    {
        CHECKED(openWindow("page-1.png"));
        QAction *rotate = action(QString::fromUtf8("9&0° Clockwise"));
        QVERIFY(rotate);
        QVERIFY(rotate->isEnabled());

        CHECKED(drawTriangle());
        QCOMPARE(int(gt()->regions.size()), 1);
        // Used only up to the next key press. The later checks index the regions again, because an
        // edit may move or replace the element this refers to.
        const NxGtRegion &drawn = gt()->regions[0];
        QCOMPARE(int(drawn.polygon.size()), 3);
        QVERIFY(drawn.selected);
        QVERIFY(regionBound());
        // The drawn region is picked at once, which turns the region panel on and globalAttrWidget
        // off.
        QVERIFY(!view()->attributeWidget()->globalAttrWidget->isEnabled());
        QVERIFY(!rotate->isEnabled());

        key(Qt::Key_M);
        // The button's shortcut clicks it with a short animation.
        QTRY_COMPARE(gt()->regions[0].contentType, 2);

        key(Qt::Key_Right);
        CHECKED(waitForPage("page-2.png"));
        // The page left behind is written beside the next page's load, not before it.
        QTRY_COMPARE(storedRegions(path("page-1_attributes.xml")).size(), 1);
        // Read once more after the wait, because QTRY_COMPARE keeps nothing of what it polled.
        const QList<StoredRegion> stored = storedRegions(path("page-1_attributes.xml"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].fontType, QString("2"));
        QCOMPARE(stored[0].outline, QString("Polygon"));
        const QPolygonF triangle = QPolygonF() << QPointF(300, 100) << QPointF(500, 150) << QPointF(350, 300);
        // Compared corner by corner from the first one drawn, which is stricter than sameCorners.
        QCOMPARE(stored[0].points, triangle);
        QVERIFY(rotate->isEnabled());

        key(Qt::Key_Left);
        CHECKED(waitForPage("page-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(gt()->regions[0].kind, 0);
        QCOMPARE(gt()->regions[0].contentType, 2);
        QCOMPARE(polygonOf(gt()->regions[0]), triangle);
        QVERIFY(!rotate->isEnabled());
    }

    void drawnRectangleRotatedWithShiftComesBack()
    {
        CHECKED(openWindow("page-1.png"));
        key(Qt::Key_2);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Rectangle);
        QVERIFY(!view()->toolInGesture());
        // The box runs from (200, 150) to (400, 250). Its centre is therefore (300, 200) and the
        // middle of its top edge (300, 150), the two points on which the checks and the arc below
        // are built.
        drag(canvas(), {toWidget(QPointF(200, 150)), toWidget(QPointF(300, 200)), toWidget(QPointF(400, 250))});
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(gt()->regions[0].kind, 1);
        NxEditableRect *overlay = view()->editableRect();
        QVERIFY(overlay->isVisible());

        // The turning handle on its stalk above the top edge turns the
        // rectangle about its centre.
        const QPointF centre = toWidget(QPointF(300, 200));
        const QPointF start = overlay->rotateHandleCenter();
        QCOMPARE(start, toWidget(QPointF(300, 150)) - QPointF(0, 22));
        // The handle sits 50 + 22 = 72 above the centre, so r is 72 and a0 is -90 degrees. As y
        // grows downwards, a larger angle takes the grip clockwise.
        const qreal r = std::hypot(start.x() - centre.x(), start.y() - centre.y());
        const qreal a0 = std::atan2(start.y() - centre.y(), start.x() - centre.x());
        const auto onArc = [&](qreal a) { return centre + QPointF(r * std::cos(a), r * std::sin(a)); };
        // Nine points spread over 0.7 radians, about 40 degrees, in steps of about 5, so that the
        // overlay gets a gradual movement and not one jump.
        QList<QPointF> arc;
        for (int i = 0; i <= 8; ++i)
            arc << onArc(a0 + i * (0.7 / 8));
        drag(overlay, arc);
        // The grip turned with the rectangle; a nudge with Shift snaps it to 45 degrees.
        drag(overlay, {arc.last(), onArc(a0 + 0.72), onArc(a0 + 0.74)}, Qt::ShiftModifier);

        // The drag with Shift ended at 0.74 radians, about 42.4 degrees, so the nearest step of
        // the grid is 45.
        const QPolygonF turned = overlay->getPoly();
        // First and last corner are neighbours, so this is a side of the rectangle. A multiple of
        // 45 is expected whichever side it is, since the sides stand at right angles.
        const QPointF edge = turned[3] - turned[0];
        const qreal degrees = std::atan2(edge.y(), edge.x()) * 180 / M_PI;
        // The 0.001 lets an angle just short of the grid pass: 44.9999 becomes 45.0009 and leaves
        // 0.0009, where the bare remainder would be 44.9999.
        const qreal toGrid = std::fmod(std::abs(degrees) + 0.001, 45.0);
        QVERIFY2(toGrid < 0.01, qPrintable(QString("edge at %1 degrees").arg(degrees)));
        // Each drag is one edit, made when the mouse lets go.
        QVERIFY2(sameCorners(turned, polygonOf(gt()->regions[0])), "the turn reached the page");
        // The three steps are the drawing, the free turn and the snapped turn, however many mouse
        // moves each of them took.
        QCOMPARE(view()->document()->undoStack()->count(), 3);

        key(Qt::Key_Right);
        CHECKED(waitForPage("page-2.png"));
        key(Qt::Key_Left);
        CHECKED(waitForPage("page-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        QVERIFY2(sameCorners(polygonOf(gt()->regions[0]), turned), "the turned corners were stored");
    }

    void fileWordPickedByDoubleClickAndMoved()
    {
        CHECKED(openWindow("words-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        // Kept from before the move, because the check at the end compares the reloaded corners
        // with these.
        const QPolygonF before = polygonOf(gt()->regions[0]);

        doubleClick(canvas(), toWidget(QPointF(260, 130)));
        QVERIFY(gt()->regions[0].selected);
        NxEditableRect *overlay = view()->editableRect();
        QVERIFY(overlay->isVisible());
        QVERIFY(regionBound());

        // The drag begins inside the box and goes from (260, 130) to (290, 150), which is the
        // translation by (30, 20) expected below.
        drag(overlay, {toWidget(QPointF(260, 130)), toWidget(QPointF(275, 140)), toWidget(QPointF(290, 150))});

        key(Qt::Key_Left);
        CHECKED(waitForPage("page-2.png"));
        key(Qt::Key_Right);
        CHECKED(waitForPage("words-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        QVERIFY2(sameCorners(polygonOf(gt()->regions[0]), before.translated(30, 20)),
                 "the moved corners were stored");
        QCOMPARE(gt()->regions[0].text, std::string("Word"));
    }

    void doubleClickOffRegionsEndsTheEdit()
    {
        CHECKED(openWindow("words-1.png"));
        doubleClick(canvas(), toWidget(QPointF(260, 130)));
        QVERIFY(gt()->regions[0].selected);
        doubleClick(canvas(), toWidget(QPointF(500, 350)));
        QVERIFY(!gt()->regions[0].selected);
        QVERIFY(!view()->editableRect()->isVisible());
        QVERIFY(!regionBound());
    }

    // Covers three cases in one window: a page left untouched, a page drawn on and emptied again,
    // and a page whose region became a text line. The first two must leave no attributes file, the
    // third must leave one.
    void emptyPagesAreNotSaved()
    {
        CHECKED(openWindow("lines-1.png"));
        key(Qt::Key_Right);
        CHECKED(waitForPage("lines-2.png"));
        QVERIFY(!QFile::exists(path("lines-1_attributes.xml")));

        // Drawn and deleted again, the only region leaves a page without regions or attributes.
        CHECKED(drawTriangle());
        QCOMPARE(int(gt()->regions.size()), 1);
        key(Qt::Key_Delete);
        QVERIFY(gt()->regions.empty());
        key(Qt::Key_Left);
        CHECKED(waitForPage("lines-1.png"));
        QVERIFY(!QFile::exists(path("lines-2_attributes.xml")));

        // Turned into a text line, the region leaves a line worth keeping.
        CHECKED(drawTriangle());
        QCOMPARE(int(gt()->regions.size()), 1);
        key(Qt::Key_L);
        QVERIFY(gt()->regions.empty());
        QCOMPARE(view()->document()->undoStack()->undoText(), QString("Region to Text Line"));
        QCOMPARE(int(gt()->textLines.size()), 1);
        // Attached before the page change that sets off the save. Waiting for its one signal makes
        // sure that the file is looked for after the save has reported.
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_Right);
        CHECKED(waitForPage("lines-2.png"));
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(QFile::exists(path("lines-1_attributes.xml")));
        key(Qt::Key_Left);
        CHECKED(waitForPage("lines-1.png"));
        QCOMPARE(int(gt()->textLines.size()), 1);
    }

    void closingSavesOnce()
    {
        CHECKED(openWindow("page-2.png"));
        CHECKED(drawTriangle());
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        // The window waits for the save before it goes.
        win->close();
        QTRY_VERIFY(!win->isVisible());
        // A plain compare is enough here, because the window stays visible until the save has
        // reported. A count of 2 would mean that closing wrote the page twice.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.takeFirst().at(0).value<NxSaveReport>().written, true);
        const QList<StoredRegion> stored = storedRegions(path("page-2_attributes.xml"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].points.size(), 3);
    }

    void panelsSitBesideThePageAndKeepKeysOnTheView()
    {
        CHECKED(openWindow("page-1.png"));
        NxGtWidget *panels = view()->attributeWidget();
        QVERIFY(panels->isVisible());
        // Both points are mapped to the window, so the panels' right edge can be compared with the
        // view's left edge.
        QVERIFY(panels->mapTo(win, QPoint(panels->width(), 0)).x() <= view()->mapTo(win, QPoint(0, 0)).x());

        CHECKED(drawTriangle());
        // The view gets the focus beforehand, so that the key sent to the focus widget at the end
        // shows whether the click on the button took it away.
        view()->setFocus();
        QAbstractButton *printed = nullptr;
        for (QAbstractButton *b : panels->localAttrWidget->findChildren<QAbstractButton *>()) {
            if (b->text() == "&Printed")
                printed = b;
        }
        QVERIFY(printed);
        // A radio button takes clicks on its circle and caption only.
        QTest::mouseClick(printed, Qt::LeftButton, Qt::NoModifier, QPoint(8, printed->height() / 2));
        QCOMPARE(gt()->regions[0].contentType, 1);
        // The next key still reaches the view, so the region can go at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QVERIFY(gt()->regions.empty());
    }

    void windowHasToolsAndPrinting()
    {
        CHECKED(openWindow("page-1.png"));
        QCOMPARE(win->objectName(), QString("NxDirViewerGt"));
        QAction *rectangle = action("&Rectangle");
        QAction *polygon = action("P&olygon");
        QAction *print = action("&Print...");
        QVERIFY(rectangle && polygon && print);
        QCOMPARE(rectangle->shortcut(), QKeySequence(Qt::Key_2));
        QCOMPARE(polygon->shortcut(), QKeySequence(Qt::Key_3));
        QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
        QCOMPARE(rectangle->statusTip(), QString("select rectangle tool"));
        QCOMPARE(polygon->statusTip(), QString("select polygon tool"));

        // Choosing a tool by key must not begin a gesture, hence the second check after each key.
        key(Qt::Key_2);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Rectangle);
        QVERIFY(!view()->toolInGesture());
        key(Qt::Key_3);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(!view()->toolInGesture());
        key(Qt::Key_1);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Panning);
        QVERIFY(!view()->toolInGesture());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here for its meta-object to be built.
GLYPHMARK_TEST_MAIN(TestAnnotation)
#include "tst_annotation.moc"
