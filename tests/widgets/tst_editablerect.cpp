/*
 * Drives an editable rectangle by mouse, modifiers and keys, and checks the polygon, cursors, mask
 * and handle positions that result. init() puts a hidden rectangle on a recording view, and each
 * test then shows it, with a polygon or, to span a new one, without. Polygons are in image
 * coordinates while the mouse works in widget pixels, so toWidget() repeats the mapping that the
 * two matrices give the rectangle. Events the rectangle passes on, or that miss its mask, end up
 * in the view's lists, which tells a test who got them. Painting places the handles, so a paint
 * must come before their positions are read.
 */
#include "TestSupport.h"

#include "nxcore/NxRotatingRect.h"
#include "widgets/NxEditableRect.h"
#include "widgets/NxTransformRect.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using mrk::NxEditableRect;
using mrk::NxTransformRect;

// QTest keeps column values by their meta-type, so a list of points used as a data column has to
// be known there.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

const double pi = 3.14159265358979323846;

// Stands in for the image view: it keeps whatever the rectangle passes on.
class FakeView : public QWidget
{
public:
    // Owned clones in order of arrival. The destructor deletes them, so a test that empties the
    // list early has to delete them itself.
    QList<QMouseEvent*> mouseEvents;
    QList<int> keys;

    ~FakeView() override { qDeleteAll(mouseEvents); }

protected:
    // These handlers leave out the base class, which would ignore the event, so what arrives here
    // stays accepted.
    void mousePressEvent(QMouseEvent* e) override { keep(e); }
    void mouseMoveEvent(QMouseEvent* e) override { keep(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { keep(e); }
    void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }

private:
    // The delivered event lives only as long as its delivery. A clone can still be examined after
    // the drag is over.
    void keep(QMouseEvent* e) { mouseEvents << static_cast<QMouseEvent*>(e->clone()); }
};

// With y growing downwards, box(0, 0, 20, 10) gives (0, 0), (0, 10), (20, 10), (20, 0). The sides
// 0-1, 1-2, 2-3 and 3-0 are thus left, bottom, right and top, the order of the edge handles 4 to
// 7.
QPolygonF box(double x0, double y0, double x1, double y1)
{
    // Corner 0 top-left, then down, right and up again.
    return QPolygonF({ QPointF(x0, y0), QPointF(x0, y1), QPointF(x1, y1), QPointF(x1, y0) });
}

// Compares corner by corner, so the same outline listed from another starting corner counts as
// different. Handle numbers follow the corner order, which makes that a real difference. A
// deviation of exactly the tolerance still passes.
bool samePoly(const QPolygonF& a, const QPolygonF& b, double tolerance = 1e-3)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > tolerance || std::abs(a[i].y() - b[i].y()) > tolerance)
            return false;
    }
    return true;
}

QByteArray describe(const QPolygonF& p)
{
    QByteArray text;
    for (const QPointF& q : p)
        text += "(" + QByteArray::number(q.x()) + ", " + QByteArray::number(q.y()) + ") ";
    return text;
}

} // namespace

class TestEditableRect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void spanNewRectangle_data();
    void spanNewRectangle();
    void dragHandle_data();
    void dragHandle();
    void moveInside();
    void rotate_data();
    void rotate();
    void altAndKeysReachTheView();
    void maskIsBodyAndHandles();
    void handlesStayWhileEmpty();
    void cursors();

private:
    // Image point p sits at widget point 3p + (30, 15).
    QPoint toWidget(const QPointF& p) const
    {
        // The image matrix is applied first and the world matrix second: (2x + 20) * 1.5 = 3x + 30
        // and (2y + 10) * 1.5 = 3y + 15. Whole image coordinates land on whole pixels, so rounding
        // loses nothing for them.
        return QPoint(qRound(3 * p.x() + 30), qRound(3 * p.y() + 15));
    }
    // QTest::mouseMove() takes no modifiers, so the move goes through mouseEvent(), which does.
    void move(QWidget* w, const QPoint& pos, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, m, pos);
    }
    // The corners are set before showing, so the first paint already has them. The wait is needed
    // because nothing is painted until the window is exposed.
    void showWith(const QPolygonF& corners)
    {
        edit->setPoly(corners);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    FakeView* view = nullptr;
    NxEditableRect* edit = nullptr;
    // Members and not locals of init(), because the rectangle is given their addresses and uses
    // them throughout the test.
    QTransform imgMatrix;
    QTransform worldMatrix;
};

void TestEditableRect::init()
{
    view = new FakeView;
    view->resize(400, 300);
    edit = new NxEditableRect(QPolygonF(), view);
    edit->resize(view->size());
    // A child hidden explicitly stays hidden when its parent is shown, so each test decides when
    // the rectangle appears.
    edit->hide();
    // toWidget() spells out the product of these two matrices, so they have to change together
    // with it.
    imgMatrix = QTransform(2, 0, 0, 2, 20, 10);
    worldMatrix = QTransform::fromScale(1.5, 1.5);
    edit->imgMatrix = &imgMatrix;
    edit->worldMatrix = &worldMatrix;
    view->show();
}

void TestEditableRect::cleanup()
{
    // The rectangle is a child of the view and goes with it. Its pointer is only reset, since
    // deleting it as well would free it twice.
    delete view;
    view = nullptr;
    edit = nullptr;
}

void TestEditableRect::spanNewRectangle_data()
{
    QTest::addColumn<QList<QPointF>>("moves");
    QTest::addColumn<Qt::KeyboardModifiers>("laterModifiers");
    QTest::addColumn<QPolygonF>("expected");

    QTest::newRow("free span") << QList<QPointF>{ QPointF(50, 30) }
                               << Qt::KeyboardModifiers() << box(10, 10, 50, 30);
    // The last move is 40 across and 20 down from (10, 10). The side of the square is their mean,
    // 30, so corner 2 comes to (40, 40), the point of the diagonal nearest to the mouse.
    QTest::newRow("shift square after a free first move")
        << QList<QPointF>{ QPointF(30, 20), QPointF(50, 30) }
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << box(10, 10, 40, 40);
    // Here the mouse ends 40 across and 40 up. The mean is 0, so all four corners fall on the
    // starting point.
    QTest::newRow("shift against the diagonal collapses onto corner 0")
        << QList<QPointF>{ QPointF(30, 20), QPointF(50, -30) }
        << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << QPolygonF({ QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), QPointF(10, 10) });
}

void TestEditableRect::spanNewRectangle()
{
    QFETCH(QList<QPointF>, moves);
    QFETCH(Qt::KeyboardModifiers, laterModifiers);
    QFETCH(QPolygonF, expected);

    // No polygon has been set, so the press starts a new rectangle and its point becomes corner 0.
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, toWidget(QPointF(10, 10)));
    // The first move is made without modifiers, so in the Shift rows a rectangle of 20 by 10
    // already exists when the key comes into play.
    for (int i = 0; i < moves.size(); ++i)
        move(edit, toWidget(moves[i]), i == 0 ? Qt::NoModifier : laterModifiers);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, toWidget(moves.last()));

    QVERIFY2(samePoly(edit->getPoly(), expected), describe(edit->getPoly()));
}

void TestEditableRect::dragHandle_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPolygonF>("expected");

    QTest::newRow("corner 2") << 2 << QPointF(30, 15) << Qt::KeyboardModifiers()
                              << box(0, 0, 30, 15);
    // The opposite corner is the fixed one: corner 2 stays at (20, 10) while corner 0 goes to the
    // mouse.
    QTest::newRow("corner 0") << 0 << QPointF(-4, -2) << Qt::KeyboardModifiers()
                              << box(-4, -2, 20, 10);
    // An edge handle uses just the coordinate across its edge. From (0, 5) to (-5, 3) the left
    // side moves to -5 and the 2 upwards are dropped.
    QTest::newRow("left edge") << 4 << QPointF(-5, 3) << Qt::KeyboardModifiers()
                               << box(-5, 0, 20, 10);
    // From (10, 10) to (7, 16) the bottom side moves to 16. The width stays 20, as neither the 3
    // to the left nor Shift has an effect on it.
    QTest::newRow("bottom edge ignores shift") << 5 << QPointF(7, 16)
                                               << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                               << box(0, 0, 20, 16);
    // The corner stays on the diagonal through corner 0: proportions 2:1 kept.
    QTest::newRow("corner 2 with shift") << 2 << QPointF(40, 40)
                                         << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                         << box(0, 0, 48, 24);
}

void TestEditableRect::dragHandle()
{
    QFETCH(int, handle);
    QFETCH(QPointF, target);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPolygonF, expected);

    const QPolygonF start = box(0, 0, 20, 10);
    showWith(start);
    NxTransformRect* h = edit->ctrlPoint(handle);
    QVERIFY(h);
    QVERIFY(h->isVisible());

    // Where the handle's point is before the drag, image coordinates.
    QPointF anchor = handle < 4 ? start[handle] : (start[handle - 4] + start[(handle - 3) % 4]) / 2;
    // Corner handles lie on their corners, edge handles in the middle of a side: 4 uses corners 0
    // and 1, and 7 wraps round to 3 and 0. The point (0, 5) of handle 4 is (30, 30) in the widget,
    // so the handle stands at (25, 25). That check is retried because the paint comes from the
    // event loop.
    const QPoint anchorOnWidget = toWidget(anchor);
    // Painting puts the handle's centre on its point.
    QTRY_COMPARE(h->pos(), QPoint(int(anchorOnWidget.x() - 4.5), int(anchorOnWidget.y() - 4.5)));

    QSignalSpy diagonalSpy(h, &NxTransformRect::updateDiagonal);
    QSignalSpy moveSpy(h, &NxTransformRect::ctrlMovedSignal);
    const QPoint grip(4, 4);
    // The press has to announce the handle by its number, exactly once, before the moves are
    // reported.
    QTest::mousePress(h, Qt::LeftButton, modifiers, grip);
    QCOMPARE(diagonalSpy.count(), 1);
    QCOMPARE(diagonalSpy.takeFirst().at(0).toInt(), handle);

    // The drag is a distance and not a position, so the grip need not be the exact centre of the
    // handle. For handle 4 it is (15, 24) - (30, 30) = (-15, -6).
    const QPoint delta = toWidget(target) - anchorOnWidget;
    move(h, grip + delta / 2, modifiers);
    move(h, grip + delta, modifiers);
    QTest::mouseRelease(h, Qt::LeftButton, modifiers, grip + delta);

    // One signal for each move; press and release add none.
    QCOMPARE(moveSpy.count(), 2);
    const QList<QVariant> last = moveSpy.takeLast();
    QCOMPARE(last.at(0).toInt(), handle);
    // The reported point is the handle's new top left corner with the grip taken out, not the
    // mouse position. pos() is read after the drag, so the comparison counts on the handle still
    // standing where it was gripped.
    QCOMPARE(last.at(1).toPointF(), QPointF(h->pos() + delta));
    QCOMPARE(last.at(2).toBool(), modifiers == Qt::ShiftModifier);

    // In the Shift row the target (40, 40) is projected onto the diagonal (20, 10): (40 * 20 + 40
    // * 10) / (20 * 20 + 10 * 10) = 2.4, which puts corner 2 at (48, 24).
    QVERIFY2(samePoly(edit->getPoly(), expected), describe(edit->getPoly()));
}

void TestEditableRect::moveInside()
{
    showWith(box(0, 0, 20, 10));
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, toWidget(QPointF(10, 5)));
    move(edit, toWidget(QPointF(12, 4)));
    move(edit, toWidget(QPointF(15, 2)));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, toWidget(QPointF(15, 2)));

    // The corners move by the whole way since the press, (15, 2) - (10, 5) = (5, -3). Adding the
    // first move on top of that would give (7, -4).
    QVERIFY2(samePoly(edit->getPoly(), box(5, -3, 25, 7)), describe(edit->getPoly()));
    QVERIFY(view->mouseEvents.isEmpty());
}

void TestEditableRect::rotate_data()
{
    QTest::addColumn<double>("turnDegrees");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<double>("expectedDegrees");
    QTest::addColumn<double>("toleranceDegrees");

    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    // One degree of tolerance covers the rounding of the mouse to whole pixels: 37 pixels from the
    // centre, half a pixel is about 0.8 degrees. Snapped angles don't depend on it and are held to
    // 1e-3.
    QTest::newRow("free turn follows the mouse") << 30.0 << Qt::KeyboardModifiers() << 30.0 << 1.0;
    QTest::newRow("shift: small turn snaps back") << 10.0 << shift << 0.0 << 1e-3;
    QTest::newRow("shift: 30 degrees snaps to 45") << 30.0 << shift << 45.0 << 1e-3;
    QTest::newRow("shift: 100 degrees snaps to 90") << 100.0 << shift << 90.0 << 1e-3;
    QTest::newRow("shift: backwards 60 snaps to -45") << -60.0 << shift << -45.0 << 1e-3;
}

void TestEditableRect::rotate()
{
    QFETCH(double, turnDegrees);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(double, expectedDegrees);
    QFETCH(double, toleranceDegrees);

    showWith(box(0, 0, 20, 10));
    // The turning handle sits on its stalk above the top edge.
    const QPoint grab = edit->rotateHandleCenter().toPoint();
    // The middle of the top edge is (60, 15) in the widget, and 22 pixels up is (60, -7), above
    // the widget's own top. The press arrives all the same, because QTest hands it straight to the
    // widget.
    QCOMPARE(grab, toWidget(QPointF(10, 0)) - QPoint(0, 22));
    QVERIFY(edit->mask().contains(grab));
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, grab);

    // Walk the mouse around the centre in small steps, as a hand would.
    const QPointF centre(3 * 10 + 30, 3 * 5 + 15);
    // Seen from the centre (60, 30) the handle is at (0, -37), so the radius is 37 and the start
    // angle -90 degrees. With y growing downwards a positive turn is clockwise on the screen.
    const QPointF r = QPointF(grab) - centre;
    const double radius = std::hypot(r.x(), r.y());
    const double start = std::atan2(r.y(), r.x());
    QPoint pos = grab;
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Each position is computed from the start angle and not from the last rounded pixel, so
        // rounding errors don't add up.
        const double a = start + turnDegrees * pi / 180 * i / steps;
        pos = (centre + radius * QPointF(std::cos(a), std::sin(a))).toPoint();
        move(edit, pos, modifiers);
    }
    QTest::mouseRelease(edit, Qt::LeftButton, modifiers, pos);

    const QPolygonF p = edit->getPoly();
    QCOMPARE(p.size(), 4);
    const QPointF edge03 = p[3] - p[0];
    const QPointF edge01 = p[1] - p[0];
    // The top edge from corner 0 to corner 3 points right before the drag, at angle 0, so its
    // direction afterwards is the turn itself.
    const double angle = std::atan2(edge03.y(), edge03.x()) * 180 / pi;
    QVERIFY2(std::abs(angle - expectedDegrees) < toleranceDegrees, QByteArray::number(angle));
    // A turn keeps the rectangle's size and centre.
    QVERIFY(std::abs(std::hypot(edge03.x(), edge03.y()) - 20) < 1e-3);
    QVERIFY(std::abs(std::hypot(edge01.x(), edge01.y()) - 10) < 1e-3);
    const QPointF c = (p[0] + p[2]) / 2;
    QVERIFY(std::abs(c.x() - 10) < 1e-3 && std::abs(c.y() - 5) < 1e-3);
}

void TestEditableRect::altAndKeysReachTheView()
{
    const QPolygonF start = box(0, 0, 20, 10);
    showWith(start);
    const QPoint inside = toWidget(QPointF(10, 5));

    QTest::mousePress(edit, Qt::LeftButton, Qt::AltModifier, inside);
    move(edit, inside + QPoint(9, 9), Qt::AltModifier);
    QCOMPARE(edit->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::AltModifier, inside + QPoint(9, 9));

    // The press and the move are passed on, the release is not.
    QCOMPARE(view->mouseEvents.size(), 2);
    const QMouseEvent* press = view->mouseEvents[0];
    QCOMPARE(press->type(), QEvent::MouseButtonPress);
    QCOMPARE(press->button(), Qt::LeftButton);
    // The view gets the position in its own coordinates and without the Alt modifier, so to it
    // this is a plain left button drag.
    QCOMPARE(press->position().toPoint(), inside + edit->pos());
    QCOMPARE(press->modifiers(), Qt::NoModifier);
    QCOMPARE(view->mouseEvents[1]->type(), QEvent::MouseMove);
    // Neither moved nor rotated the rectangle.
    QVERIFY(samePoly(edit->getPoly(), start));

    // Alt with no button down shows the open hand; the closed one above belongs to a running drag.
    // The key itself is passed on too, hence three entries in the list.
    QTest::keyPress(edit, Qt::Key_Alt);
    QCOMPARE(edit->cursor().shape(), Qt::OpenHandCursor);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(view->keys, QList<int>({ Qt::Key_Alt, Qt::Key_Escape, Qt::Key_Delete }));
}

void TestEditableRect::maskIsBodyAndHandles()
{
    // Without matrices the polygon is in widget pixels, so the numbers below can be compared
    // directly.
    edit->imgMatrix = nullptr;
    edit->worldMatrix = nullptr;
    edit->move(20, 10);
    // Low enough in the widget for the turning handle above it.
    const int y = 40;
    showWith(box(0, y, 100, y + 100));

    // The body, the eight squares drawn on it and the turning handle, which
    // sits 22 pixels above the middle of the top edge.
    const QRegion mask = edit->mask();
    // A square reaches 4 pixels before its point and 3 after it, which gives -4 and 103 around 0
    // and 100. The turning handle has its centre at 18 and reaches 6 further up, so the top is 12.
    const QRect bounds = mask.boundingRect();
    QCOMPARE(bounds.left(), -4);
    QCOMPARE(bounds.right(), 103);
    QCOMPARE(bounds.bottom(), y + 103);
    QCOMPARE(bounds.top(), y - 22 - 6);
    // The points inside include the outermost pixels of the squares. Of those outside, (50, y -
    // 10) lies between the top edge and the turning handle, a stretch that is not part of the
    // mask.
    const QPoint knob(50, y - 22);
    for (const QPoint& in : { QPoint(50, y + 50), QPoint(-4, y - 4), QPoint(103, y + 50), QPoint(50, y + 103), knob })
        QVERIFY2(mask.contains(in), QByteArray::number(in.x()) + "," + QByteArray::number(in.y()));
    // Just beside the outline, off the handles: no band that turns or moves.
    for (const QPoint& out : { QPoint(103, y + 20), QPoint(-3, y + 80), QPoint(30, y - 3), QPoint(50, y - 10),
                               QPoint(150, y + 50) })
        QVERIFY2(!mask.contains(out), QByteArray::number(out.x()) + "," + QByteArray::number(out.y()));

    // Outside the mask the view underneath takes the press, right beside the edge.
    QWindow* window = view->windowHandle();
    // Clicks go to the window and not to the widget, so that Qt looks up the receiver itself and
    // respects the mask. The view is the window, so widget point (103, 60) is (123, 70) there.
    const QPoint at = edit->pos();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(103, y + 20));
    QTRY_COMPARE(view->mouseEvents.size(), 2);
    QVERIFY(samePoly(edit->getPoly(), box(0, y, 100, y + 100)));
    // Inside it the rectangle does: a click inside starts and ends a move,
    // a click on the turning handle a turn.
    qDeleteAll(view->mouseEvents);
    // The events are already deleted. Left in the list, they would be deleted again by the view's
    // destructor.
    view->mouseEvents.clear();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(50, y + 50));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at + knob);
    QVERIFY(view->mouseEvents.isEmpty());
    QVERIFY(samePoly(edit->getPoly(), box(0, y, 100, y + 100)));
}

void TestEditableRect::handlesStayWhileEmpty()
{
    const QPointF p(5, 5);
    showWith(QPolygonF({ p, p, p, p }));
    // grab() renders at once, so the handles are placed without waiting for a paint event.
    edit->grab();
    QList<QPoint> before;
    for (int i = 0; i < 8; ++i)
        before << edit->ctrlPoint(i)->pos();

    // The press is away from the old point, yet the handles must not jump there while the
    // rectangle has no size.
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, toWidget(QPointF(10, 10)));
    edit->grab();
    for (int i = 0; i < 8; ++i) {
        QVERIFY(edit->ctrlPoint(i)->isVisible());
        QCOMPARE(edit->ctrlPoint(i)->pos(), before[i]);
    }

    // Once the drag spans a rectangle the handles follow it.
    move(edit, toWidget(QPointF(50, 30)));
    edit->grab();
    const QPoint corner2 = toWidget(QPointF(50, 30));
    // (50, 30) is (180, 105) in the widget, so the handle stands at (175, 100).
    QCOMPARE(edit->ctrlPoint(2)->pos(), QPoint(int(corner2.x() - 4.5), int(corner2.y() - 4.5)));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, toWidget(QPointF(50, 30)));
}

void TestEditableRect::cursors()
{
    showWith(box(0, 0, 20, 10));
    QCOMPARE(edit->cursor().shape(), Qt::CrossCursor);

    // A move with no button down counts as hovering. It is sent straight to the widget, so the
    // real pointer plays no part.
    auto hover = [this](const QPointF& imagePoint) {
        const QPointF pos = toWidget(imagePoint);
        QMouseEvent e(QEvent::MouseMove, pos, edit->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(edit, &e);
    };
    hover(QPointF(10, 5));
    QCOMPARE(edit->cursor().shape(), Qt::SizeAllCursor);
    // Over the turning handle the cursor says so.
    const QPointF knob = edit->rotateHandleCenter();
    QMouseEvent onKnob(QEvent::MouseMove, knob, edit->mapToGlobal(knob), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &onKnob);
    // Asks only for something other than the move cursor, so the shape for turning can change
    // without breaking the test.
    QVERIFY(edit->cursor().shape() != Qt::SizeAllCursor);

    // The left edge handle drags sideways, the bottom one up and down.
    const struct { int handle; Qt::CursorShape shape; } expected[] = {
        { 4, Qt::SizeHorCursor }, { 5, Qt::SizeVerCursor }, { 6, Qt::SizeHorCursor },
        { 7, Qt::SizeVerCursor },
    };
    for (const auto& e : expected) {
        NxTransformRect* h = edit->ctrlPoint(e.handle);
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), h->mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(h, &enter);
        QCOMPARE(h->cursor().shape(), e.shape);
    }

    // Hiding the rectangle has to take its handles along, or they would stay behind on the view.
    edit->hide();
    for (int i = 0; i < 8; ++i)
        QVERIFY(!edit->ctrlPoint(i)->isVisible());
}

GLYPHMARK_TEST_MAIN(TestEditableRect)
#include "tst_editablerect.moc"
