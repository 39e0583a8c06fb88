/*
 * Drives the annotation view with synthetic mouse and key events and checks the result three ways:
 * through the page data the view returns, through its state (tool, gesture, selection, panels) and
 * through pixels of a grabbed picture. A test usually hands over a blank white page with
 * showPage(), acts through the event helpers, then reads groundTruth() or render(). The view is
 * created and destroyed around each test run, so no selection, tool or undo history carries over.
 * Expected coordinates rely on image and widget pixels being the same until a test zooms or uses a
 * larger page.
 */
#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "gttool/NxContentType.h"
#include "panels/NxGtWidget.h"
#include "gttool/NxTrainData.h"
#include "view/NxEditablePolygon.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxEditableRect.h"
#include "widgets/NxInfoLabel.h"

#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace mrk;

namespace {

// Reads what a label shows; the text is the label's own business otherwise.
struct LabelPeek : NxLabel
{
    // Naming the member through the derived struct gives access to it, while the resulting member
    // pointer still fits a plain NxLabel. No LabelPeek object is ever made, and the label is not
    // cast.
    static QString textOf(const NxLabel *label) { return label->*(&LabelPeek::text); }
};

// Same access trick as LabelPeek, here for the place a label sits in; titleLabel() uses it to tell
// the labels of the view apart.
struct InfoLabelPeek : NxInfoLabel
{
    static int locationOf(const NxInfoLabel *label) { return label->*(&InfoLabelPeek::location); }
};

// Builds a region in one expression. The tests expect kind 0 from the polygon tool and kind 1 from
// the rectangle tool; -1 leaves the content type or the table flag unset.
NxGtRegion region(const QPolygonF &polygon, int kind, int contentType = -1, int tableFlag = -1,
                  const std::string &text = std::string())
{
    NxGtRegion r(polygon, kind);
    r.contentType = contentType;
    r.tableFlag = tableFlag;
    r.text = text;
    return r;
}

// Corners run from the top left to the top right, bottom right and bottom left, the same order the
// rectangle tool is expected to produce.
QPolygonF box(qreal x, qreal y, qreal w, qreal h)
{
    return QPolygonF() << QPointF(x, y) << QPointF(x + w, y) << QPointF(x + w, y + h) << QPointF(x, y + h);
}

// Turns the stored vertices back into a QPolygonF so that QCOMPARE can check a whole outline,
// including its order and vertex count.
QPolygonF polygonOf(const NxGtRegion &r)
{
    QPolygonF p;
    for (const NxVector &v : r.polygon)
        p << QPointF(v.x, v.y);
    return p;
}

// Delivers the event synchronously, so its effect can be checked on the next line. The argument
// button is the one that caused the event, buttons are those held afterwards: a press passes the
// left button in both, a move during a drag only in buttons, a release only in button.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

void hover(QWidget *w, QPoint pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// The events a real double click delivers: press, release, press, double click, release.
void doubleClick(QWidget *w, QPoint pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Presses, moves in two steps and releases. Two moves are needed because a gesture may use its
// first move just to record where it starts; with a single one such a drag would shift nothing.
void drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    const QPoint mid = (from + to) / 2;
    sendMouse(w, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Compares channel by channel, since blending and antialiasing can round a colour off by a step or
// two. Alpha is ignored.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
}

// White also has a red value above 150, so green and blue decide. The limit of 140 still accepts a
// pure red line that covers half a pixel of white, which gives about (255, 128, 128).
bool isRed(QColor c)
{
    return c.red() > 150 && c.green() < 140 && c.blue() < 140;
}

} // namespace

// The annotation view on its own: tools, editing, hover and painting, with
// pages handed to it directly. The view is 800 x 600 and so are the pages,
// so image and widget pixels coincide unless a test says otherwise.
class TestViewPortGt : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() and emptied in cleanup(), so a pointer or reference into the view must
    // not outlive one test run.
    std::unique_ptr<NxViewPortGt> view;
    QWidget *canvas() const { return view->viewport(); }

    // Hands the view a white image and a fresh page record with matching size. White matters to
    // the pixel tests, which compute blended colours from it or look for untouched background. The
    // raw NxGT pointer goes to setImage() and is not kept or deleted here.
    void showPage(const std::vector<NxGtRegion> &regions, QSize size = QSize(800, 600))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        NxGT *gt = new NxGT("page-1.png");
        gt->imageWidth = size.width();
        gt->imageHeight = size.height();
        gt->regions = regions;
        view->setImage(img, gt);
    }

    // A press and a release at one spot without a move between them, which the drawing tools take
    // as placing a vertex rather than as a drag.
    void click(QPoint pos)
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, pos);
    }

    // Three vertices and a closing click. The last click lies about 3.6 pixels from the first
    // vertex, well inside the closing distance of less than 20, so it adds no vertex. The finished
    // region is left selected.
    void drawTriangle()
    {
        view->togglePolygon();
        click(QPoint(300, 300));
        click(QPoint(500, 300));
        click(QPoint(400, 450));
        click(QPoint(303, 302));
    }

    // Several info labels may be children of the view, so the title is found by its location value
    // 2. The result is nullptr when no label sits there.
    NxInfoLabel *titleLabel() const
    {
        for (NxInfoLabel *label : view->findChildren<NxInfoLabel *>()) {
            if (InfoLabelPeek::locationOf(label) == 2)
                return label;
        }
        return nullptr;
    }

    // Grabbing paints the canvas on the spot, so a test need not wait for a paint event after
    // changing something.
    QImage render() const { return canvas()->grab().toImage(); }

    // The region panel is bound to a picked region (its table box takes clicks).
    bool regionBound() const
    {
        // The box is looked up by its object name; renaming it in the panel makes findChild()
        // return nullptr here.
        return view->attributeWidget()->localAttrWidget->findChild<QCheckBox *>("tableBox")->isEnabled();
    }

private slots:
    // Runs before each test function and again before each data row. Waiting for exposure makes
    // sure the window is really on screen before events and grabs depend on its size.
    void init()
    {
        view.reset(new NxViewPortGt());
        view->resize(800, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void cleanup() { view.reset(); }

    // No page is set, so the centre and a point near the bottom right corner must both show the
    // plain grey background.
    void paintsOnlyBackgroundBeforeFirstImage()
    {
        const QImage shot = render();
        QCOMPARE(shot.pixelColor(400, 300), QColor(0xf0, 0xf0, 0xf0));
        QCOMPARE(shot.pixelColor(790, 590), QColor(0xf0, 0xf0, 0xf0));
    }

    // Samples the left and top outline, the middle of the fill and the place of the word. The
    // region has content type 1, whose colour is expected to be (51, 76, 96).
    void paintsRegionInContentTypeColourWithTextAbove()
    {
        // Half-pixel coordinates put the one-pixel outline on whole pixels.
        showPage({region(box(300.5, 300.5, 100, 40), 1, 1, -1, "Wordtext")});
        const QImage shot = render();

        const QColor printed(51, 76, 96);
        QVERIFY2(near(shot.pixelColor(300, 320), printed, 2), "left edge in the content-type colour");
        QVERIFY(near(shot.pixelColor(350, 300), printed, 2));
        // White under the colour at alpha 70.
        const auto blend = [](int c) { return (c * 70 + 255 * (255 - 70)) / 255; };
        // For that colour the formula gives (199, 205, 211): for red, (51 * 70 + 255 * 185) / 255
        // = 199.
        QVERIFY2(near(shot.pixelColor(350, 320), QColor(blend(51), blend(76), blend(96)), 3), "translucent fill");

        // The word sits directly above the box and starts at its left edge.
        int darkLeft = 800, darkBottom = -1, darkBelow = 0;
        // The scan starts 20 pixels left of the box, so text that begins too early is caught as
        // well. It stops before row 300 because the outline there has a grey value of about 70 and
        // would count as dark text.
        for (int y = 240; y < 300; ++y) {
            for (int x = 280; x < 460; ++x) {
                if (qGray(shot.pixel(x, y)) < 100) {
                    darkLeft = qMin(darkLeft, x);
                    darkBottom = qMax(darkBottom, y);
                }
            }
        }
        // Stays inside the outline for the same reason. The fill has a grey value of about 203, so
        // a dark pixel found here could come only from text drawn over the box.
        for (int y = 302; y < 340; ++y) {
            for (int x = 302; x < 400; ++x)
                darkBelow += qGray(shot.pixel(x, y)) < 100;
        }
        QVERIFY2(darkBottom >= 0, "word text drawn");
        QVERIFY2(darkLeft >= 300 && darkLeft <= 304, qPrintable(QString("text starts at x %1").arg(darkLeft)));
        QVERIFY2(darkBottom >= 285, qPrintable(QString("text bottom at y %1").arg(darkBottom)));
        QCOMPARE(darkBelow, 0);
    }

    // Compares pictures of the word area pixel for pixel. The two captures made first, one per
    // word, serve as references for every later undo, redo and zoom step.
    void labelFollowsItsTextThroughEditsUndoAndZoom()
    {
        // The words of a page are laid out once and drawn again from that:
        // a change of a word, its undo, a zoom step there and back must
        // still show what the region holds now.
        showPage({region(box(300.5, 300.5, 100, 40), 1, 1, -1, "Wolf"), region(box(500.5, 300.5, 100, 40), 1, 2, -1, "ſtraße")});
        // Covers the space above the first box, x 290 to 459 and y 240 to 299. The second word
        // starts near x 500 and stays outside, so a difference must come from the first region.
        const QRect above(290, 240, 170, 60);
        const QImage first = render().copy(above);
        NxGtRegion changed = view->groundTruth()->regions[0];
        changed.text = "Welt";
        QVERIFY(view->pushEdit(NxPageCommand::changeRegion(view->document(), 0, changed, "Transcription")));
        // Ends the edit before the capture, because anything drawn for an edit in progress would
        // also count in an exact picture comparison.
        view->finishEditing();
        const QImage edited = render().copy(above);
        QVERIFY2(edited != first, "the changed word is drawn");
        view->undo();
        view->finishEditing();
        QCOMPARE(render().copy(above), first);
        view->redo();
        view->finishEditing();
        QCOMPARE(render().copy(above), edited);
        // Brings the first word back, since the check after the zoom compares with the picture
        // taken before any edit.
        view->undo();
        view->finishEditing();

        view->zoomIn();
        QVERIFY(render().copy(above) != first);
        view->resetView();
        QCOMPARE(render().copy(above), first);
    }

    // One value below the valid range and one above it; both must fall back to the same colour and
    // name.
    void outOfRangeContentTypeUsesUndefinedColour_data()
    {
        QTest::addColumn<int>("contentType");
        QTest::newRow("unset") << -1;
        QTest::newRow("seven") << 7;
    }

    void outOfRangeContentTypeUsesUndefinedColour()
    {
        QFETCH(int, contentType);
        showPage({region(box(300.5, 300.5, 100, 40), 1, contentType)});
        // Reads the left outline rather than the fill, so the colour arrives without blending.
        QVERIFY(near(render().pixelColor(300, 320), QColor(200, 0, 0), 2));
        QCOMPARE(QString(NxContentType::of(contentType).name), QString("Undefined"));
    }

    // Two clicks fix a segment along y = 200, and the hover stretches the loose segment down x =
    // 600. Both are then examined in one picture.
    void rubberBandIsRedAndDashed()
    {
        showPage({});
        view->togglePolygon();
        click(QPoint(300, 200));
        click(QPoint(600, 200));
        // The move carries no pressed button: the loose end has to follow the mouse between
        // clicks, not during a drag.
        hover(canvas(), QPoint(600, 500));
        const QImage shot = render();

        // The drawn segment is solid.
        for (int x = 310; x < 590; x += 7)
            QVERIFY2(isRed(shot.pixelColor(x, 200)) || isRed(shot.pixelColor(x, 199)), "solid segment");

        // The segment to the mouse alternates between red and background.
        int transitions = 0, redRows = 0;
        bool wasRed = false;
        for (int y = 210; y < 490; ++y) {
            // Checks two columns for the same reason as the rows above.
            const bool red = isRed(shot.pixelColor(600, y)) || isRed(shot.pixelColor(599, y));
            redRows += red;
            // The first row has no predecessor to compare with, so counting starts at the second.
            if (y > 210 && red != wasRed)
                ++transitions;
            wasRed = red;
        }
        // Of the 280 rows scanned a solid line would make all red and a missing one none; dashes
        // must land between. Twenty changes of colour mean roughly ten dashes, which rules out a
        // line that is merely cut once.
        QVERIFY2(redRows > 60 && redRows < 220, qPrintable(QString("red rows %1").arg(redRows)));
        QVERIFY2(transitions >= 20, qPrintable(QString("transitions %1").arg(transitions)));
    }

    // Pins the closing distance from both sides: 19 pixels closes, 20 does not. The closing click
    // itself is not stored, hence three vertices in the first row and four in the second.
    void closingPolygon_data()
    {
        QTest::addColumn<QPoint>("fourthClick");
        QTest::addColumn<int>("regions");
        QTest::addColumn<int>("vertices");
        QTest::newRow("19 pixels from the first closes") << QPoint(319, 300) << 1 << 3;
        QTest::newRow("20 pixels from the first adds a vertex") << QPoint(320, 300) << 0 << 4;
    }

    void closingPolygon()
    {
        QFETCH(QPoint, fourthClick);
        QFETCH(int, regions);
        QFETCH(int, vertices);
        showPage({});
        // Created after the page is shown, so it records signals from the drawing alone and not
        // the one sent for the new page.
        QSignalSpy rotation(view.get(), &NxViewPortGt::enableRotationSignal);

        view->togglePolygon();
        click(QPoint(300, 300));
        click(QPoint(500, 300));
        click(QPoint(400, 450));
        click(fourthClick);

        // This pointer is read again after a later click, so the test also depends on the edit
        // changing the page in place.
        const NxGT *gt = view->groundTruth();
        QCOMPARE(int(gt->regions.size()), regions);
        if (regions == 1) {
            const NxGtRegion &r = gt->regions[0];
            QCOMPARE(int(r.polygon.size()), vertices);
            QCOMPARE(r.kind, 0);
            QVERIFY(r.selected);
            // Finishing a polygon selects it: the region panel takes input and the panel for the
            // whole page is locked. The tool stays active, ready for the next polygon, but no
            // gesture is running.
            QVERIFY(regionBound());
            QVERIFY(!view->attributeWidget()->globalAttrWidget->isEnabled());
            QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
            QVERIFY(!view->toolInGesture());
            QVERIFY(!rotation.isEmpty());
            QCOMPARE(rotation.last().at(0).toBool(), false);
        } else {
            QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(view->toolInGesture());
            // Closing now at the first vertex ends with four vertices.
            click(QPoint(301, 301));
            QCOMPARE(int(gt->regions.size()), 1);
            QCOMPARE(int(gt->regions[0].polygon.size()), vertices);
        }
    }

    // Each new page announces whether it may be rotated: yes while it has no regions, no as soon
    // as it has one. takeFirst() removes the signal it reads, so the second check sees the signal
    // of the second page.
    void newPageWithoutRegionsAllowsRotation()
    {
        QSignalSpy rotation(view.get(), &NxViewPortGt::enableRotationSignal);
        showPage({});
        QCOMPARE(rotation.count(), 1);
        QCOMPARE(rotation.takeFirst().at(0).toBool(), true);
        showPage({region(box(10, 10, 50, 50), 1)});
        QCOMPARE(rotation.takeFirst().at(0).toBool(), false);
    }

    // Delete takes back the newest vertex of an unfinished polygon and Escape drops the polygon as
    // a whole. Neither leaves the tool.
    void deleteWhileDrawingKeepsFirstVertexAndEscapeDiscards()
    {
        showPage({});
        view->togglePolygon();
        click(QPoint(300, 300));
        click(QPoint(500, 300));
        click(QPoint(400, 450));
        // The first two presses remove (400, 450) and (500, 300); the third must leave (300, 300)
        // alone and keep the gesture running.
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(view->toolInGesture());
        // Only the first vertex is left: two more clicks and a click on it are
        // not enough to close, a third vertex is.
        click(QPoint(600, 300));
        click(QPoint(600, 450));
        click(QPoint(302, 301));
        QCOMPARE(int(view->groundTruth()->regions.size()), 1);
        QCOMPARE(polygonOf(view->groundTruth()->regions[0]),
                 QPolygonF() << QPointF(300, 300) << QPointF(600, 300) << QPointF(600, 450));

        // The polygon tool is still active after closing, so these clicks start a second polygon
        // at (100, 500).
        click(QPoint(100, 500));
        click(QPoint(200, 500));
        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(view->toolInGesture());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(!view->toolInGesture());
        // Starts afresh at (700, 100). Had Escape kept the old start point, the fourth click here
        // would close a region and the count would become 2.
        click(QPoint(700, 100));
        click(QPoint(750, 100));
        click(QPoint(750, 150));
        click(QPoint(101, 501));  // where the discarded polygon began: not a closing click
        QCOMPARE(int(view->groundTruth()->regions.size()), 1);
    }

    // Both rows make the same moves of (20, 10) and then (40, 20) from the grab point. The vertex
    // lands at the final mouse position, 500 + 40 and 300 + 20. The whole polygon shifts only by
    // the step between the two moves, (20, 10).
    void draggingVertexOrWholePolygon_data()
    {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPolygonF>("expected");
        QTest::newRow("vertex handle moves only that vertex")
                << QPoint(500, 300)
                << QPolygonF({QPointF(300, 300), QPointF(540, 320), QPointF(400, 450)});
        // The first step of a whole-polygon drag only records where it starts.
        QTest::newRow("inside moves the whole polygon")
                << QPoint(400, 350)
                << QPolygonF({QPointF(320, 310), QPointF(520, 310), QPointF(420, 460)});
    }

    void draggingVertexOrWholePolygon()
    {
        QFETCH(QPoint, grab);
        QFETCH(QPolygonF, expected);
        showPage({});
        drawTriangle();
        // Paints immediately instead of at the next event loop pass, so the finished polygon has
        // been drawn before the mouse goes for one of its handles.
        view->repaint();

        hover(canvas(), grab);
        sendMouse(canvas(), QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        sendMouse(canvas(), QEvent::MouseMove, grab + QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas(), QEvent::MouseMove, grab + QPoint(40, 20), Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas(), QEvent::MouseButtonRelease, grab + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);

        const NxGtRegion &r = view->groundTruth()->regions[0];
        QVERIFY(r.selected);
        // Escape ends the edit but must keep the moved vertices, which are compared afterwards.
        // The panels then go back from the region to the page.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(!r.selected);
        QCOMPARE(polygonOf(r), expected);
        QVERIFY(!regionBound());
        QVERIFY(view->attributeWidget()->globalAttrWidget->isEnabled());
    }

    // The content types 1, 2 and 3 serve as name tags: after the middle region is removed, 1 and 3
    // must remain in that order.
    void deleteSelectedRegionMovesLaterOnesUp()
    {
        showPage({region(box(200, 100, 100, 50), 1, 1), region(box(200, 200, 100, 50), 1, 2),
                  region(box(200, 300, 100, 50), 1, 3)});
        doubleClick(canvas(), QPoint(210, 225));
        QVERIFY(view->groundTruth()->regions[1].selected);
        QVERIFY(view->editableRect()->isVisible());
        QVERIFY(regionBound());

        QTest::keyClick(view.get(), Qt::Key_Delete);
        const auto &regions = view->groundTruth()->regions;
        QCOMPARE(int(regions.size()), 2);
        QCOMPARE(regions[0].contentType, 1);
        QCOMPARE(regions[1].contentType, 3);
        QVERIFY(!regions[0].selected && !regions[1].selected);
        QVERIFY(!view->editableRect()->isVisible());
        QVERIFY(!regionBound());
    }

    // Key L replaces the selected region by a text line across the full page width at the height
    // of the region's lower edge, here 600 + 100 = 700.
    void lineFromSelectedRegion()
    {
        // A 2480 x 3508 page is fitted by its height into the 800 x 600 view.
        const QSize page(2480, 3508);
        showPage({region(box(1000, 600, 400, 100), 0, 2)}, page);
        // The scale is about 0.171, so the page is some 424 pixels wide and is centred with about
        // 188 pixels on its left. Image point (1200, 650) therefore lands near widget point (393,
        // 111).
        const double s = 600.0 / page.height();
        const QPointF offset((800 - page.width() * s) / 2, 0);
        const QPoint inside = (QPointF(1200, 650) * s + offset).toPoint();

        doubleClick(canvas(), inside);
        QVERIFY(view->groundTruth()->regions[0].selected);
        QTest::keyClick(view.get(), Qt::Key_L);

        const NxGT *gt = view->groundTruth();
        QVERIFY(gt->regions.empty());
        QCOMPARE(int(gt->textLines.size()), 1);
        QCOMPARE(gt->textLines[0].getStart().x, 0.0f);
        QCOMPARE(gt->textLines[0].getStart().y, 700.0f);
        QCOMPARE(gt->textLines[0].getEnd().x, 2480.0f);
        QCOMPARE(gt->textLines[0].getEnd().y, 700.0f);
        QVERIFY(!regionBound());
    }

    // At 400 % only part of the page is in view: the region under the mouse,
    // the one a double click picks (the later one where two overlap) and the
    // regions painted follow every edit, its undo and the next page.
    void zoomedPagePicksAndPaintsWhatIsThereNow()
    {
        // The grid takes indices 0 to 299, 20 boxes per row in 15 rows. The two overlapping
        // regions follow as 300 and 301, and the later one must win.
        std::vector<NxGtRegion> regions;
        // Words all over the page, out of view once zoomed.
        for (int i = 0; i < 300; ++i)
            regions.push_back(region(box(20 + (i % 20) * 38, 20 + (i / 20) * 38, 30, 20), 1, 1));
        regions.push_back(region(box(380, 280, 40, 40), 1, 1));
        regions.push_back(region(box(390, 290, 40, 40), 1, 2, 2));
        showPage(regions);
        const int first = 300;
        const int later = 301;
        view->zoom(4.0f);
        // (400, 300) lies in both added boxes, which span 380 to 420 by 280 to 320 and 390 to 430
        // by 290 to 330.
        const QPoint overlap = view->imageToWidget(QPointF(400, 300)).toPoint();
        QVERIFY(view->rect().contains(overlap));
        // Leaves the region it hits selected, so finishEditing() follows where the next step needs
        // no edit open. The index is -1 when nothing lies under the point.
        const auto picked = [&](QPoint at) {
            doubleClick(canvas(), at);
            return view->selectedIndex();
        };
        QCOMPARE(picked(overlap), later);
        hover(canvas(), overlap + QPoint(1, 0));
        QCOMPARE(LabelPeek::textOf(titleLabel()), QString("Table: Manuscript"));

        // Deletes region 301, so the same spot now picks 300. Undo has to put it back at its old
        // index, and redo has to take it away again.
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(picked(overlap), first);
        view->finishEditing();
        view->undo();
        QCOMPARE(picked(overlap), later);
        view->finishEditing();
        view->redo();
        QCOMPARE(picked(overlap), first);
        view->undo();
        view->finishEditing();

        // A region moved from far away into view is picked and painted
        // there, and no longer where it was.
        const QPointF spot(452, 352);
        // The spot falls in the gap between two grid rows, y 344 to 362, and outside both added
        // boxes, so it is white until region 0 is moved over it.
        const QPoint spotOnScreen = view->imageToWidget(spot).toPoint();
        QVERIFY(view->rect().contains(spotOnScreen));
        QCOMPARE(render().pixelColor(spotOnScreen), QColor(Qt::white));
        NxGtRegion moved = view->groundTruth()->regions[0];
        moved.polygon = region(box(447, 347, 10, 10), 1).polygon;
        QVERIFY(view->pushEdit(NxPageCommand::changeRegion(view->document(), 0, moved, "Move Region")));
        QCOMPARE(picked(spotOnScreen), 0);
        view->finishEditing();
        QVERIFY(render().pixelColor(spotOnScreen) != QColor(Qt::white));
        // Undo must clear the spot in both the painting and the picking; -1 shows that the region
        // is no longer found there.
        view->undo();
        QCOMPARE(render().pixelColor(spotOnScreen), QColor(Qt::white));
        QCOMPARE(picked(spotOnScreen), -1);

        // The next page has its regions elsewhere.
        showPage({region(box(100, 100, 50, 50), 1, 3)});
        // Returns to the unzoomed view. The old overlap point must now hit nothing, and the new
        // region must be found as index 0.
        view->resetView();
        QCOMPARE(picked(view->imageToWidget(QPointF(400, 300)).toPoint()), -1);
        QCOMPARE(picked(view->imageToWidget(QPointF(120, 120)).toPoint()), 0);
    }

    // Uses a point in both regions, one in the first region alone and one outside. The title is
    // formed from the content type, with the table flag putting "Table: " in front.
    void hoverNamesTheLaterRegion()
    {
        showPage({region(box(300, 300, 200, 100), 1, 1), region(box(400, 350, 200, 100), 1, 2, 2)});
        NxInfoLabel *label = titleLabel();
        QVERIFY(label);

        hover(canvas(), QPoint(450, 375));
        QVERIFY(!label->isHidden());
        QCOMPARE(LabelPeek::textOf(label), QString("Table: Manuscript"));

        hover(canvas(), QPoint(350, 320));
        QCOMPARE(LabelPeek::textOf(label), QString("Printed"));

        hover(canvas(), QPoint(700, 100));
        // isHidden() tells whether the label itself was hidden, regardless of whether its parents
        // are on screen.
        QVERIFY(label->isHidden());
    }

    void altPansInEveryTool_data()
    {
        QTest::addColumn<NxViewPortGt::Tool>("tool");
        QTest::newRow("panning") << NxViewPortGt::Tool::Panning;
        QTest::newRow("rectangle") << NxViewPortGt::Tool::Rectangle;
        QTest::newRow("polygon") << NxViewPortGt::Tool::Polygon;
    }

    // With Alt held, a drag must move the image and leave the tool, and the page, as they were.
    // The panning row toggles nothing because a new view starts in that tool.
    void altPansInEveryTool()
    {
        QFETCH(NxViewPortGt::Tool, tool);
        showPage({});
        // Zooms in first so that the page is larger than the view and has room to move.
        view->zoomIn();
        view->zoomIn();
        view->zoomIn();
        if (tool == NxViewPortGt::Tool::Rectangle)
            view->toggleRectangle();
        else if (tool == NxViewPortGt::Tool::Polygon)
            view->togglePolygon();

        // Set up after zooming, so only transforms caused by the drag are recorded.
        QSignalSpy transforms(view.get(), &NxViewPort::sendTransformSignal);
        QTest::keyPress(view.get(), Qt::Key_Alt, Qt::AltModifier);
        drag(canvas(), QPoint(400, 300), QPoint(340, 260), Qt::AltModifier);
        QTest::keyRelease(view.get(), Qt::Key_Alt);

        QVERIFY(!transforms.isEmpty());
        const QTransform moved = transforms.last().at(0).value<QTransform>();
        QVERIFY2(moved.dx() < -1 && moved.dy() < -1, "the image follows the mouse");
        QVERIFY(view->groundTruth()->regions.empty());
        QCOMPARE(view->toolKind(), tool);
    }

    // Drags from the lower right to the upper left, so the expected outline, which begins at (400,
    // 250), also proves that the corners are put in normal order.
    void rectangleToolMakesRegionFromDrag()
    {
        showPage({});
        view->toggleRectangle();
        sendMouse(canvas(), QEvent::MouseButtonPress, QPoint(500, 300), Qt::LeftButton, Qt::LeftButton);
        sendMouse(canvas(), QEvent::MouseMove, QPoint(450, 280), Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas(), QEvent::MouseMove, QPoint(400, 250), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Rectangle);
        QVERIFY(view->toolInGesture());
        // Captured before the release. The right edge stays at the press position x = 500, and y =
        // 275 is halfway down it.
        const QImage dragging = render();
        QVERIFY2(isRed(dragging.pixelColor(500, 275)) || isRed(dragging.pixelColor(499, 275)),
                 "the dragged rectangle is outlined in red");
        sendMouse(canvas(), QEvent::MouseButtonRelease, QPoint(400, 250), Qt::LeftButton, Qt::NoButton);

        QCOMPARE(view->toolKind(), NxViewPortGt::Tool::Rectangle);
        QVERIFY(!view->toolInGesture());
        const NxGT *gt = view->groundTruth();
        QCOMPARE(int(gt->regions.size()), 1);
        QCOMPARE(gt->regions[0].kind, 1);
        QVERIFY(gt->regions[0].selected);
        QCOMPARE(polygonOf(gt->regions[0]),
                 QPolygonF() << QPointF(400, 250) << QPointF(500, 250) << QPointF(500, 300) << QPointF(400, 300));
        QVERIFY(view->editableRect()->isVisible());
        QVERIFY(regionBound());

        // A click without a drag makes nothing and ends the edit.
        click(QPoint(700, 500));
        QCOMPARE(int(gt->regions.size()), 1);
        QVERIFY(!gt->regions[0].selected);
        QVERIFY(!view->editableRect()->isVisible());
    }

    // Exercises the polygon editor without a view, so points and their on-screen counterparts can
    // be set by hand.
    void editablePolygonHitTests()
    {
        NxEditablePolygon empty;
        QVERIFY(!empty.grabHandle(QPointF(1, 1)));
        QCOMPARE(empty.cursorAt(QPointF(1, 1)).shape(), Qt::ArrowCursor);

        NxEditablePolygon poly(QPolygonF() << QPointF(10, 10) << QPointF(100, 10) << QPointF(100, 100));
        // Handles and hit tests work on screen positions; copying the points makes both systems
        // the same. updateHandles() must follow, since it builds the rectangles that are tested.
        poly.viewPoints = poly.points;
        poly.updateHandles(poly.handleSize);
        // A handle is 9 pixels wide and centred on its vertex: 10 - 4.5 = 5.5.
        QCOMPARE(poly.handles[0], QRectF(5.5, 5.5, 9, 9));
        QCOMPARE(poly.cursorAt(QPointF(13, 12)).shape(), Qt::ArrowCursor);   // on a handle
        // This triangle covers the points with y below x, so (80, 50) is inside and (20, 80) is
        // outside.
        QCOMPARE(poly.cursorAt(QPointF(80, 50)).shape(), Qt::SizeAllCursor); // inside
        QCOMPARE(poly.cursorAt(QPointF(20, 80)).shape(), Qt::ArrowCursor);   // outside
        // (98, 97) is off the vertex but within 4.5 pixels of (100, 100), which is vertex 2.
        QVERIFY(poly.grabHandle(QPointF(98, 97)));
        QCOMPARE(poly.grabbed, 2);
        QVERIFY(!poly.grabHandle(QPointF(50, 50)));

        // A copy carries the held vertex with it and moves only its own points.
        poly.grabHandle(QPointF(100, 10));
        NxEditablePolygon copy = poly;
        copy.moveTo(QPointF(120, 30), QTransform(), QTransform());
        QCOMPARE(copy.points[1], QPointF(120, 30));
        // The original must keep its vertex: an edit tried on a copy may not reach back into the
        // source.
        QCOMPARE(poly.points[1], QPointF(100, 10));
    }
};

// The moc include after this is required because the Q_OBJECT class is defined in a source file
// and not in a header.
GLYPHMARK_TEST_MAIN(TestViewPortGt)
#include "tst_viewportgt.moc"
