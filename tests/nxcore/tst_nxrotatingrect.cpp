/*
 * Checks a rectangle held as four corner points that is reshaped by dragging numbered handles.
 * Handles 0 to 3 are the corners and 4 to 7 the edges, where handle 4 + i joins corner i to the
 * next one, wrapping after 3. Most tests fill a table in a _data slot and then build a rectangle,
 * apply one setPoint() and compare the corners. Dragging a corner keeps the opposite one in place,
 * and an optional direction restricts the drag to a line through it. A seeded random run then
 * looks for corners that become infinite or NaN.
 */
#include "TestSupport.h"

#include "nxcore/NxUtils.h"

#include <QObject>
#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <sstream>

using mrk::NxRotatingRect;

namespace {

const double pi = 3.14159265358979323846;

// The order of the points matters, since a corner's position in the list is its handle number. The
// polygon is left open, without the first point repeated at the end.
QPolygonF quad(QPointF a, QPointF b, QPointF c, QPointF d)
{
    return QPolygonF(QList<QPointF>{a, b, c, d});
}

// Sets the corners directly instead of going through the QRectF constructor, so tests can also
// build turned, collapsed or incomplete shapes.
NxRotatingRect fromCorners(const QPolygonF& corners)
{
    NxRotatingRect r;
    r.corners = corners;
    return r;
}

// The rectangle (0, 0) to (20, 10) with its corners running down first, as
// the editing widget draws it.
NxRotatingRect drawnRect()
{
    // Corner 3 lies along x from corner 0, which makes the angle 0. The QRectF constructor goes
    // round the other way.
    return fromCorners(quad({0, 0}, {0, 10}, {20, 10}, {20, 0}));
}

// The tolerance applies to x and y separately. A NaN makes the comparison false, so a broken point
// never counts as near.
bool near(const QPointF& a, const QPointF& b, double eps = 1e-3)
{
    return std::fabs(a.x() - b.x()) <= eps && std::fabs(a.y() - b.y()) <= eps;
}

// Compares corner by corner, so the same outline that starts at another corner is a mismatch.
bool nearPolygon(const QPolygonF& a, const QPolygonF& b, double eps = 1e-3)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); i++) {
        if (!near(a[i], b[i], eps))
            return false;
    }
    return true;
}

QByteArray describe(const QPolygonF& p)
{
    QByteArray s;
    for (const QPointF& c : p)
        s += "(" + QByteArray::number(c.x()) + ", " + QByteArray::number(c.y()) + ") ";
    return s;
}

bool allFinite(const QPolygonF& p)
{
    for (const QPointF& c : p) {
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
            return false;
    }
    return true;
}

// Zero for vectors at a right angle; a vector with itself gives its squared length.
double dotOf(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

} // namespace

// Lets NxVector be the type of a test table column. It has to stand outside the namespace and
// before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(NxVector)

class TestNxRotatingRect : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row. Rename them together.
    void construction_data();
    void construction();
    void emptiness_data();
    void emptiness();
    void setAllCornersMakesFourCorners();
    void drawingFromAnEmptyRectangle();
    void diagonals();

    void setPoint_data();
    void setPoint();
    void cornerDragKeepsShape_data();
    void cornerDragKeepsShape();
    void inputsThatLeaveTheCornersAlone_data();
    void inputsThatLeaveTheCornersAlone();
    void noCornerEverBecomesNonFinite();

    void cursorShapes_data();
    void cursorShapes();
    void streamOutput();
};

void TestNxRotatingRect::construction_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPolygonF>("corners");
    const QPolygonF zeros = quad({0, 0}, {0, 0}, {0, 0}, {0, 0});
    // The corners run right first: x goes from 1 to 1 + 20 = 21, then y from 2 to 2 + 10 = 12.
    QTest::newRow("rectangle") << QRectF(1, 2, 20, 10) << quad({1, 2}, {21, 2}, {21, 12}, {1, 12});
    QTest::newRow("null rectangle") << QRectF() << zeros;
    // A rectangle without area loses its position too: the corners are at the origin, not at (5,
    // 5). The negative width below is treated the same and is not normalised.
    QTest::newRow("no height") << QRectF(5, 5, 10, 0) << zeros;
    QTest::newRow("negative width") << QRectF(5, 5, -10, 4) << zeros;
}

void TestNxRotatingRect::construction()
{
    QFETCH(QRectF, rect);
    QFETCH(QPolygonF, corners);
    const NxRotatingRect r(rect);
    QCOMPARE(r.corners, corners);

    QPolygonF closed = corners;
    // The closed form repeats corner 0 at the end, so four corners give five points.
    closed << corners.first();
    QCOMPARE(r.getClosedPoly(), closed);
}

void TestNxRotatingRect::emptiness_data()
{
    QTest::addColumn<QPolygonF>("corners");
    QTest::addColumn<bool>("empty");
    QTest::newRow("no corners") << QPolygonF() << true;
    QTest::newRow("three corners") << QPolygonF(QList<QPointF>{{0, 0}, {1, 0}, {1, 1}}) << true;
    QTest::newRow("one point") << quad({3, 4}, {3, 4}, {3, 4}, {3, 4}) << true;
    // The difference of 1e-13 is large enough to exist in a double at 4, but still counts as the
    // same point.
    QTest::newRow("within tolerance") << quad({3, 4}, {3, 4 + 1e-13}, {3, 4}, {3, 4}) << true;
    // Empty means that the corners share one point, not that the area is zero: this line has no
    // area and is not empty.
    QTest::newRow("a line") << quad({0, 0}, {0, 0}, {5, 0}, {5, 0}) << false;
    QTest::newRow("rectangle") << quad({0, 0}, {0, 10}, {20, 10}, {20, 0}) << false;
}

void TestNxRotatingRect::emptiness()
{
    QFETCH(QPolygonF, corners);
    QFETCH(bool, empty);
    QCOMPARE(fromCorners(corners).isEmpty(), empty);
}

void TestNxRotatingRect::setAllCornersMakesFourCorners()
{
    NxRotatingRect none = fromCorners(QPolygonF());
    // With no corners there is no first point to repeat, so the closed polygon is empty as well,
    // and the centre falls back to the origin.
    QVERIFY(none.getClosedPoly().isEmpty());
    QCOMPARE(none.getCenter(), QPointF(0, 0));
    none.setAllCorners(QPointF(7, 8));
    QCOMPARE(none.corners, quad({7, 8}, {7, 8}, {7, 8}, {7, 8}));

    NxRotatingRect r = drawnRect();
    // An existing rectangle collapses to one point and becomes empty, which is the state a new
    // drag starts from.
    r.setAllCorners(QPointF(-1, 2));
    QCOMPARE(r.corners, quad({-1, 2}, {-1, 2}, {-1, 2}, {-1, 2}));
    QVERIFY(r.isEmpty());
}

void TestNxRotatingRect::drawingFromAnEmptyRectangle()
{
    NxRotatingRect r{QRectF()};
    // Corner 0 stays at the origin as the one opposite corner 2. The result runs down first, like
    // drawnRect(), although the QRectF constructor runs right first.
    r.setPoint(2, QPointF(30, 20), NxVector());
    QCOMPARE(r.corners, quad({0, 0}, {0, 20}, {30, 20}, {30, 0}));
    QCOMPARE(r.getAngle(), 0.0f);
    QCOMPARE(r.getCenter(), QPointF(15, 10));
    // Handle 4 is the edge from corner 0 to corner 1, here the left side, which moves
    // horizontally.
    QCOMPARE(r.getCursorShape(4), Qt::SizeHorCursor);

    // A press at (10, 10) and a drag to (50, 30).
    NxRotatingRect pressed;
    // setAllCorners() has to come first: it gives the rectangle the press position that stays
    // fixed during the drag.
    pressed.setAllCorners(QPointF(10, 10));
    pressed.setPoint(2, QPointF(50, 30));
    QCOMPARE(pressed.corners, quad({10, 10}, {10, 30}, {50, 30}, {50, 10}));
    QCOMPARE(pressed.getCenter(), QPointF(30, 20));

    // Further drags keep corner 0 where the press was.
    pressed.setPoint(2, QPointF(40, 50));
    QVERIFY2(nearPolygon(pressed.corners, quad({10, 10}, {10, 50}, {40, 50}, {40, 10})),
             describe(pressed.corners));
}

void TestNxRotatingRect::diagonals()
{
    const NxRotatingRect r = drawnRect();
    // The diagonal runs from the given corner to the opposite one: (20, 10) - (0, 0) for corner 0,
    // and the reverse for corner 2.
    QVERIFY(r.getDiagonal(0) == NxVector(20, 10));
    QVERIFY(r.getDiagonal(2) == NxVector(-20, -10));
    QVERIFY(r.getDiagonal(3) == NxVector(-20, 10));
    QVERIFY(r.getDiagonal(5) == NxVector(20, -10));  // handle 5 belongs to corner 1
    // Indices wrap in both directions, so -1 means corner 3. A plain % would not do here, as -1 %
    // 4 is -1 in C++.
    QVERIFY(r.getDiagonal(-1) == NxVector(-20, 10));
    QCOMPARE(r.getAngle(), 0.0f);  // corner 0 to corner 3 runs along x
    // Built from a QRectF, corner 3 lies straight below corner 0, so the same measure gives a
    // quarter turn.
    QCOMPARE(NxRotatingRect(QRectF(0, 0, 4, 2)).getAngle(), float(pi / 2));
}

void TestNxRotatingRect::setPoint_data()
{
    QTest::addColumn<QPolygonF>("corners");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<NxVector>("direction");
    QTest::addColumn<QPolygonF>("expected");

    const QPolygonF drawn = drawnRect().corners;
    const QPolygonF square = quad({0, 0}, {0, 10}, {10, 10}, {10, 0});
    // The neighbours follow the dragged corner: corner 1 takes its y of 15, corner 3 its x of 30.
    QTest::newRow("corner 2 out") << drawn << 2 << QPointF(30, 15) << NxVector() << quad({0, 0}, {0, 15}, {30, 15}, {30, 0});
    QTest::newRow("corner 0 in") << drawn << 0 << QPointF(5, 2) << NxVector() << quad({5, 2}, {5, 10}, {20, 10}, {20, 2});
    // The corners keep their numbers when the rectangle is turned inside out, so the drag can go
    // on with the same handle.
    QTest::newRow("corner past the opposite one") << drawn << 2 << QPointF(-10, -5) << NxVector()
                                                  << quad({0, 0}, {0, -5}, {-10, -5}, {-10, 0});
    // An edge moves only across itself: x = -5 is used, and the pointer's y of 3 has no effect.
    QTest::newRow("edge 0 (left) to x = -5") << drawn << 4 << QPointF(-5, 3) << NxVector()
                                             << quad({-5, 0}, {-5, 10}, {20, 10}, {20, 0});
    QTest::newRow("edge 1 moves corners 1 and 2 only") << drawn << 5 << QPointF(7, 14) << NxVector()
                                                       << quad({0, 0}, {0, 14}, {20, 14}, {20, 0});
    // Handle 7 joins corner 3 and corner 0, so both take y = -4.
    QTest::newRow("edge 3 wraps to corner 0") << drawn << 7 << QPointF(3, -4) << NxVector()
                                              << quad({0, -4}, {0, 10}, {20, 10}, {20, -4});
    QTest::newRow("edge ignores the direction") << drawn << 6 << QPointF(25, 0) << NxVector(-1, -1)
                                                << quad({0, 0}, {0, 10}, {25, 10}, {25, 0});
    // The point is projected onto the diagonal through corner 0: (30 + 20) / 2 = 25 for both
    // coordinates. The sign of the direction makes no difference.
    QTest::newRow("diagonal keeps a square") << square << 2 << QPointF(30, 20) << NxVector(-1, -1)
                                             << quad({0, 0}, {0, 25}, {25, 25}, {25, 0});
    // Seen from corner 0 the point is at (40, -40), at a right angle to the diagonal. Its
    // projection is corner 0 itself, so the rectangle collapses there.
    QTest::newRow("diagonal onto the opposite corner")
        << quad({10, 10}, {10, 30}, {30, 30}, {30, 10}) << 2 << QPointF(50, -30) << NxVector(-1, -1)
        << quad({10, 10}, {10, 10}, {10, 10}, {10, 10});
    // The projection factor is (40 * 20 + 40 * 10) / (20 * 20 + 10 * 10) = 2.4, and 2.4 * (20, 10)
    // = (48, 24).
    QTest::newRow("remembered diagonal keeps proportions") << drawn << 2 << QPointF(40, 40) << NxVector(20, 10)
                                                           << quad({0, 0}, {0, 24}, {48, 24}, {48, 0});
    // NxVector() means that no direction was given. It is not the same as NxVector(0, 0), which
    // makes setPoint() leave the corners alone.
    QTest::newRow("zero direction flagged empty is no constraint") << drawn << 2 << QPointF(30, 15) << NxVector()
                                                                   << quad({0, 0}, {0, 15}, {30, 15}, {30, 0});
    // Degenerate: prev and next coincide, the corner spans an axis-parallel
    // rectangle with the opposite corner whatever the direction.
    QTest::newRow("degenerate with direction") << quad({2, 2}, {2, 2}, {2, 2}, {2, 2}) << 2 << QPointF(6, 12)
                                               << NxVector(-1, -1) << quad({2, 2}, {2, 12}, {6, 12}, {6, 2});
    // Corner 3 is the fixed one here. Corner 0 takes its x and the pointer's y, corner 2 the
    // pointer's x and its y.
    QTest::newRow("degenerate corner 1") << quad({0, 0}, {0, 0}, {0, 0}, {0, 0}) << 1 << QPointF(4, 3) << NxVector()
                                         << quad({0, 3}, {4, 3}, {4, 0}, {0, 0});
}

void TestNxRotatingRect::setPoint()
{
    QFETCH(QPolygonF, corners);
    QFETCH(int, index);
    QFETCH(QPointF, point);
    QFETCH(NxVector, direction);
    QFETCH(QPolygonF, expected);
    NxRotatingRect r = fromCorners(corners);
    r.setPoint(index, point, direction);
    QVERIFY2(nearPolygon(r.corners, expected), describe(r.corners));
}

void TestNxRotatingRect::cornerDragKeepsShape_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("constrained");
    QTest::newRow("axis parallel, corner 1") << 0.0 << 1 << QPointF(-3, 40) << false;
    QTest::newRow("30 degrees, corner 2") << pi / 6 << 2 << QPointF(70, 60) << false;
    // The angles are in radians, so -1.75 is about -100 degrees and 2.8 about 160.
    QTest::newRow("-100 degrees, corner 3") << -1.75 << 3 << QPointF(10, -20) << false;
    QTest::newRow("45 degrees, corner 0, diagonal") << pi / 4 << 0 << QPointF(-20, 5) << true;
    QTest::newRow("160 degrees, corner 2, diagonal") << 2.8 << 2 << QPointF(90, 90) << true;
}

void TestNxRotatingRect::cornerDragKeepsShape()
{
    QFETCH(double, angle);
    QFETCH(int, index);
    QFETCH(QPointF, point);
    QFETCH(bool, constrained);

    const NxCorners box(NxBox(NxVector(40, 16), NxVector(30, 20), angle));
    QPolygonF corners;
    for (const NxVector& c : box.toVector())
        corners << c.toQPointF();
    NxRotatingRect r = fromCorners(corners);
    const int opposite = (index + 2) % 4;
    // Taken before setPoint(), because the drag changes the corners from which the diagonal is
    // computed.
    const NxVector diagonal = r.getDiagonal(index);
    const float angleBefore = r.getAngle();

    r.setPoint(index, point, constrained ? diagonal : NxVector());

    QVERIFY2(near(r.corners[opposite], corners[opposite]), describe(r.corners));
    // Under a constraint the corner lands on the projection of the point, so only a free drag can
    // be compared with the point itself.
    if (!constrained)
        QVERIFY2(near(r.corners[index], point), describe(r.corners));
    // Still a rectangle (right angles) ...
    for (int i = 0; i < 4; i++) {
        const QPointF a = r.corners[(i + 1) % 4] - r.corners[i];
        const QPointF b = r.corners[(i + 3) % 4] - r.corners[i];
        // The dot product grows with the length of both sides, so the tolerance does too. The 1
        // leaves room for rounding when a side shrinks to almost nothing.
        QVERIFY2(std::fabs(dotOf(a, b)) < 1e-2 * (1 + std::sqrt(dotOf(a, a) * dotOf(b, b))), describe(r.corners));
    }
    // ... with its orientation (up to a half turn when dragged past the opposite corner) ...
    QVERIFY(std::fabs(std::remainder(r.getAngle() - angleBefore, pi)) < 1e-3);
    // ... and along the remembered diagonal its proportions.
    if (constrained) {
        const NxVector after = r.getDiagonal(index);
        // The cross product is zero for parallel vectors: (48, 24) and (20, 10) give 48 * 10 - 24
        // * 20 = 0. Opposite directions pass as well, as happens when the corner is dragged past
        // the fixed one.
        QVERIFY2(std::fabs(after.x * diagonal.y - after.y * diagonal.x) < 1e-2 * diagonal.norm() * (1 + after.norm()),
                 describe(r.corners));
    }
}

void TestNxRotatingRect::inputsThatLeaveTheCornersAlone_data()
{
    QTest::addColumn<QPolygonF>("corners");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<NxVector>("direction");
    const QPolygonF drawn = drawnRect().corners;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QPolygonF zeros = quad({0, 0}, {0, 0}, {0, 0}, {0, 0});
    // Unlike getDiagonal(), setPoint() does not wrap an index outside 0 to 7.
    QTest::newRow("negative index") << drawn << -1 << QPointF(5, 5) << NxVector();
    QTest::newRow("index past the edges") << drawn << 8 << QPointF(5, 5) << NxVector();
    QTest::newRow("edge of a degenerate rectangle") << zeros << 4 << QPointF(5, 5) << NxVector();
    // Corners 0 and 1 coincide, so this edge has no direction to move across, although the other
    // corners are apart.
    QTest::newRow("edge of length zero") << quad({0, 0}, {0, 0}, {10, 10}, {10, 0}) << 4 << QPointF(5, 5) << NxVector();
    QTest::newRow("zero direction not flagged empty") << drawn << 2 << QPointF(30, 15) << NxVector(0, 0);
    // The square of 1e-30 is below the smallest float, so the length computed in floats would be
    // zero.
    QTest::newRow("direction too short for a float") << drawn << 2 << QPointF(30, 15) << NxVector(1e-30f, 0);
    QTest::newRow("infinite direction") << drawn << 2 << QPointF(30, 15)
                                        << NxVector(std::numeric_limits<float>::infinity(), 1);
    QTest::newRow("infinite point") << drawn << 2 << QPointF(inf, 15) << NxVector();
    QTest::newRow("nan point, degenerate") << zeros << 2 << QPointF(nan, 1) << NxVector();
    // 1e300 is finite as a double but far above the largest float, about 3.4e38.
    QTest::newRow("point beyond float range") << drawn << 0 << QPointF(1e300, 1) << NxVector();
    // Missing corners are not filled in here, in contrast to setAllCorners().
    QTest::newRow("three corners") << QPolygonF(QList<QPointF>{{0, 0}, {1, 0}, {1, 1}}) << 2 << QPointF(5, 5) << NxVector();
    QTest::newRow("no corners") << QPolygonF() << 0 << QPointF(5, 5) << NxVector();
}

void TestNxRotatingRect::inputsThatLeaveTheCornersAlone()
{
    QFETCH(QPolygonF, corners);
    QFETCH(int, index);
    QFETCH(QPointF, point);
    QFETCH(NxVector, direction);
    NxRotatingRect r = fromCorners(corners);
    r.setPoint(index, point, direction);
    QCOMPARE(r.corners, corners);
}

void TestNxRotatingRect::noCornerEverBecomesNonFinite()
{
    // The fixed seed gives the same sequence in each run, so the round and move in a failure
    // message lead back to the same case.
    QRandomGenerator random(20240917);
    auto uniform = [&random](double lo, double hi) { return lo + (hi - lo) * random.generateDouble(); };
    // Mostly ordinary pixel values, now and then extreme magnitudes.
    auto coordinate = [&]() {
        // Four of the twelve outcomes are special, which leaves eight for ordinary values.
        switch (random.bounded(12)) {
        case 0:
            return uniform(-1e30, 1e30);
        case 1:
            return uniform(-1e300, 1e300);
        case 2:
            return uniform(-1e-30, 1e-30);
        case 3:
            // Exact zeros make corners line up or coincide, which the continuous ranges would
            // hardly ever do. It is 0.0 because the lambda's returns must all have the type
            // double.
            return 0.0;
        default:
            return uniform(-2000, 2000);
        }
    };
    auto randomPoint = [&]() { return QPointF(coordinate(), coordinate()); };

    auto randomRect = [&]() {
        switch (random.bounded(6)) {
        case 0:
            return NxRotatingRect(QRectF());
        case 1: {
            // Drawn once and used four times; four separate calls would give four different
            // points.
            const QPointF p = randomPoint();
            return fromCorners(quad(p, p, p, p));
        }
        case 2:  // a quadrilateral that is no rectangle
            return fromCorners(quad(randomPoint(), randomPoint(), randomPoint(), randomPoint()));
        case 3: {  // two corners in one point
            const QPointF p = randomPoint();
            return fromCorners(quad(p, p, randomPoint(), randomPoint()));
        }
        case 4:
            return NxRotatingRect(QRectF(uniform(-500, 500), uniform(-500, 500), uniform(0, 300), uniform(0, 300)));
        default: {
            const NxCorners c(NxBox(NxVector(float(uniform(0, 400)), float(uniform(0, 400))),
                                    NxVector(float(uniform(-500, 500)), float(uniform(-500, 500))),
                                    uniform(-10, 10)));
            QPolygonF corners;
            for (const NxVector& v : c.toVector())
                corners << v.toQPointF();
            return fromCorners(corners);
        }
        }
    };
    auto randomDirection = [&]() {
        switch (random.bounded(7)) {
        case 0:
        case 1:
            return NxVector();
        case 2:
            return NxVector(0, 0);
        case 3:
            return NxVector(-1, -1);
        case 4:
            return NxVector(float(uniform(-1e-20, 1e-20)), float(uniform(-1e-20, 1e-20)));
        case 5:
            // These values fit into a float, but their squares can exceed its range.
            return NxVector(float(uniform(-3e38, 3e38)), float(uniform(-3e38, 3e38)));
        default:
            return NxVector(float(uniform(-100, 100)), float(uniform(-100, 100)));
        }
    };

    for (int round = 0; round < 4000; round++) {
        NxRotatingRect r = randomRect();
        // Makes sure the starting corners are finite, so that a later failure comes from
        // setPoint().
        QVERIFY(allFinite(r.corners));
        // A drag is a run of moves on the same rectangle.
        for (int move = 0; move < 8; move++) {
            // The upper bound is exclusive: the index runs from -2 to 10 and so includes invalid
            // values on both sides of 0 to 7.
            const int index = random.bounded(-2, 11);
            QPointF point = randomPoint();
            // The check for corners protects the next line, which could not pick one from an empty
            // polygon.
            if (random.bounded(5) == 0 && !r.corners.isEmpty())  // onto an existing corner
                point = r.corners[random.bounded(r.corners.size())];
            // One time in three the direction is the rectangle's current diagonal, as in a drag
            // that keeps proportions; getDiagonal() has to cope with the invalid indices as well.
            const NxVector direction = random.bounded(3) == 0 ? r.getDiagonal(index) : randomDirection();
            const int cornerCount = r.corners.size();
            r.setPoint(index, point, direction);
            QVERIFY2(allFinite(r.corners), qPrintable(QString("round %1 move %2 index %3: %4")
                                                          .arg(round)
                                                          .arg(move)
                                                          .arg(index)
                                                          .arg(QString(describe(r.corners)))));
            QCOMPARE(r.corners.size(), cornerCount);
        }
    }
}

void TestNxRotatingRect::cursorShapes_data()
{
    QTest::addColumn<QPolygonF>("corners");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shape");
    const QPolygonF drawn = drawnRect().corners;  // corner 0 top-left, corner 1 bottom-left
    // With y pointing down, SizeFDiagCursor runs from top left to bottom right and SizeBDiagCursor
    // along the other diagonal. Opposite corners therefore share a shape.
    QTest::newRow("top-left corner") << drawn << 0 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left corner") << drawn << 1 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right corner") << drawn << 2 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << drawn << 3 << int(Qt::SizeBDiagCursor);
    QTest::newRow("left edge") << drawn << 4 << int(Qt::SizeHorCursor);
    QTest::newRow("bottom edge") << drawn << 5 << int(Qt::SizeVerCursor);
    QTest::newRow("right edge") << drawn << 6 << int(Qt::SizeHorCursor);
    QTest::newRow("top edge") << drawn << 7 << int(Qt::SizeVerCursor);
    // A diamond: its edges run diagonally, its corners point along the axes.
    const QPolygonF diamond = quad({0, -10}, {-10, 0}, {0, 10}, {10, 0});
    // The upper-left edge moves towards the upper left, the lower-left one
    // towards the lower left.
    QTest::newRow("diamond upper-left edge") << diamond << 4 << int(Qt::SizeFDiagCursor);
    // Handle 5 joins (-10, 0) and (0, 10); its middle (-5, 5) lies to the lower left of the
    // centre.
    QTest::newRow("diamond lower-left edge") << diamond << 5 << int(Qt::SizeBDiagCursor);
    QTest::newRow("diamond top corner") << diamond << 0 << int(Qt::SizeVerCursor);
    QTest::newRow("diamond left corner") << diamond << 1 << int(Qt::SizeHorCursor);
    // Without any extent there is no direction to derive a shape from, and the horizontal cursor
    // is the fixed result.
    QTest::newRow("all corners in one point") << quad({1, 1}, {1, 1}, {1, 1}, {1, 1}) << 2 << int(Qt::SizeHorCursor);
}

void TestNxRotatingRect::cursorShapes()
{
    QFETCH(QPolygonF, corners);
    QFETCH(int, index);
    QFETCH(int, shape);
    QCOMPARE(int(fromCorners(corners).getCursorShape(index)), shape);
}

void TestNxRotatingRect::streamOutput()
{
    std::ostringstream s;
    s << NxRotatingRect(QRectF(0, 0, 2, 1.5));
    // The separator follows the last corner too, so the text ends in a comma and a space.
    QCOMPARE(QString::fromStdString(s.str()), QString("NxRotatingRect: [0, 0], [2, 0], [2, 1.5], [0, 1.5], "));
}

GLYPHMARK_TEST_MAIN(TestNxRotatingRect)
#include "tst_nxrotatingrect.moc"
