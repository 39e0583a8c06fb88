/*
 * Checks the arithmetic, ordering, rounding and text output of vectors, and the lines, rectangles,
 * rotated boxes and corner sets built from them, along with the reduction of angles into a range.
 * A slot ending in _data fills a table, and Qt Test runs the slot of the same base name once per
 * row; the column names and types given to addColumn must match those in QFETCH. Each slot builds
 * its own values, so none depends on another having run. Vector equality ignores the empty flag,
 * so checks that care about it read the flag directly. Results that pick up rounding errors go
 * through near().
 */
#include "TestSupport.h"

#include "nxcore/NxUtils.h"

#include <QObject>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

const double pi = 3.14159265358979323846;

// The tolerance is absolute and inclusive. A nan on either side makes the comparison false, so it
// fails the check.
bool near(float a, float b, float eps = 1e-4f)
{
    return std::fabs(a - b) <= eps;
}

// Each coordinate is held to eps separately, so two points may lie up to about 1.4 times eps
// apart. The empty flag plays no part.
bool near(const NxVector& a, const NxVector& b, float eps = 1e-4f)
{
    return near(a.x, b.x, eps) && near(a.y, b.y, eps);
}

// Goes through operator<<, whose format differs from that of toString().
QString text(const NxVector& v)
{
    std::ostringstream s;
    s << v;
    return QString::fromStdString(s.str());
}

} // namespace

// Qt Test keeps table values in QVariant, so a type used in addColumn and QFETCH must be declared
// as a metatype, outside any namespace and before its first use.
Q_DECLARE_METATYPE(NxVector)
Q_DECLARE_METATYPE(NxLine)
Q_DECLARE_METATYPE(NxBox)

class TestNxGeometry : public QObject
{
    Q_OBJECT
private slots:
    void vectorEmptyFlag();
    void vectorComparison_data();
    void vectorComparison();
    void vectorArithmetic();
    void vectorInPlaceOperations();
    void vectorRoundsHalvesToEven_data();
    void vectorRoundsHalvesToEven();
    void vectorNormalize();
    void vectorText();
    void vector3();

    void normAngle_data();
    void normAngle();

    void lineOrdering_data();
    void lineOrdering();
    void lineSettersKeepOrder();
    void lineDistances_data();
    void lineDistances();

    void rectKeepsLowerRight();

    void boxNormalisation_data();
    void boxNormalisation();
    void boxText();

    void cornersOfBox();
    void boxFromStoredCorners_data();
    void boxFromStoredCorners();
};

// Only default construction sets the flag here. An explicit (0, 0) is a real point, and the result
// of arithmetic is non-empty even when both operands were empty.
void TestNxGeometry::vectorEmptyFlag()
{
    QVERIFY(NxVector().empty);
    QCOMPARE(NxVector().x, 0.0f);
    QVERIFY(!NxVector(0, 0).empty);
    QVERIFY(!(NxVector() + NxVector()).empty);
    QVERIFY(!(NxVector() - NxVector()).empty);
    QVERIFY(!(NxVector() * 2.0f).empty);
    QVERIFY(!NxVector().maxVec(NxVector()).empty);
    NxVector v;
    // Adding zero leaves the coordinates as they were but still clears the flag.
    v += 0.0f;
    QVERIFY(!v.empty);
    NxVector copy = NxVector();
    QVERIFY(copy.empty);
    QVERIFY(NxVector3().empty);
    QCOMPARE(NxVector3().z, 0.0f);
}

void TestNxGeometry::vectorComparison_data()
{
    QTest::addColumn<NxVector>("a");
    QTest::addColumn<NxVector>("b");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("less");
    QTest::newRow("same") << NxVector(1, 2) << NxVector(1, 2) << true << false;
    QTest::newRow("empty flag ignored") << NxVector() << NxVector(0, 0) << true << false;
    QTest::newRow("same row, left first") << NxVector(1, 5) << NxVector(2, 5) << false << true;
    QTest::newRow("same row, right later") << NxVector(3, 5) << NxVector(2, 5) << false << false;
    // Rows are compared before columns: (9, 1) comes before (0, 2) because 1 < 2, whatever x is.
    // Only equal y values let x decide.
    QTest::newRow("upper row first") << NxVector(9, 1) << NxVector(0, 2) << false << true;
    QTest::newRow("lower row later") << NxVector(0, 3) << NxVector(9, 2) << false << false;
}

void TestNxGeometry::vectorComparison()
{
    QFETCH(NxVector, a);
    QFETCH(NxVector, b);
    QFETCH(bool, equal);
    QFETCH(bool, less);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
    QCOMPARE(a < b, less);
}

void TestNxGeometry::vectorArithmetic()
{
    const NxVector a(3, 4);
    const NxVector b(1, -2);
    QVERIFY(a + b == NxVector(4, 2));
    QVERIFY(a - b == NxVector(2, 6));
    QVERIFY(a * 2.0f == NxVector(6, 8));
    QVERIFY(0.5f * a == NxVector(1.5f, 2));
    // Between two vectors, * is the dot product: 3 * 1 + 4 * -2 = -5. With a float it scales
    // instead.
    QCOMPARE(a * b, -5.0f);
    QCOMPARE(a.dot(b), -5.0f);
    QCOMPARE(a.norm(), 5.0f);
    // The difference is (2, 6), so the distance is the root of 4 + 36.
    QCOMPARE(a.euclideanDistance(b), std::sqrt(40.0f));
    QCOMPARE(a.maxCoord(), 4.0f);
    QCOMPARE(b.minCoord(), -2.0f);
    QVERIFY(a.maxVec(b) == NxVector(3, 4));
    QVERIFY(a.minVec(b) == NxVector(1, -2));
    // The normal is (-y, x), a quarter turn that keeps the length.
    QVERIFY(normalVector(a) == NxVector(-4, 3));
    QCOMPARE(a.toQPointF(), QPointF(3, 4));
}

void TestNxGeometry::vectorInPlaceOperations()
{
    NxVector v(1, 2);
    v += 1.0f;
    QVERIFY(v == NxVector(2, 3));
    v += NxVector(1, 1);
    QVERIFY(v == NxVector(3, 4));
    v -= 1.0f;
    QVERIFY(v == NxVector(2, 3));
    v -= NxVector(2, 0);
    QVERIFY(v == NxVector(0, 3));
    v *= 2.0f;
    QVERIFY(v == NxVector(0, 6));
    v /= 4.0f;
    QVERIFY(v == NxVector(0, 1.5f));

    NxVector n(-3, 2);
    n.abs();
    QVERIFY(n == NxVector(3, 2));

    NxVector c(-5, 50);
    // The upper bound comes first: -5 is raised to 0 and 50 is lowered to 10.
    c.clip(10, 0);
    QVERIFY(c == NxVector(0, 10));
    NxVector inverted(-5, 50);
    // Here the upper bound 0 lies below the lower bound 10. No value fits such a range, and the
    // vector is left unchanged.
    inverted.clip(0, 10);
    QVERIFY(inverted == NxVector(-5, 50));
}

void TestNxGeometry::vectorRoundsHalvesToEven_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("rounded");
    // Halves such as 2.5 and 3.5 are exact in a float, so these rows test the tie rule itself:
    // both go to the even neighbour, 2 and 4.
    QTest::newRow("2.5") << 2.5f << 2.0f;
    QTest::newRow("3.5") << 3.5f << 4.0f;
    QTest::newRow("-2.5") << -2.5f << -2.0f;
    QTest::newRow("2.6") << 2.6f << 3.0f;
    // Zero and minus zero compare equal, so this row does not pin the sign of the result.
    QTest::newRow("-0.4") << -0.4f << -0.0f;
}

void TestNxGeometry::vectorRoundsHalvesToEven()
{
    QFETCH(float, value);
    QFETCH(float, rounded);
    NxVector v(value, value + 1);
    v.toIntPoint();
    QCOMPARE(v.x, rounded);
    NxVector w(value, 0);
    // Both rounding methods must agree on every row, ties included.
    w.toIntPoint2();
    QCOMPARE(w.x, rounded);
}

void TestNxGeometry::vectorNormalize()
{
    NxVector v(3, -4);
    v.normalize();
    QVERIFY(near(v, NxVector(0.6f, -0.8f)));

    // A zero vector has no direction; it must not turn into nan.
    NxVector zero(0, 0);
    zero.normalize();
    QVERIFY(zero == NxVector(0, 0));
    QVERIFY(!std::isnan(zero.x) && !std::isnan(zero.y));

    NxVector3 zero3(0, 0, 0);
    zero3.normalize();
    QCOMPARE(zero3.z, 0.0f);
    QVERIFY(!std::isnan(zero3.x));
}

void TestNxGeometry::vectorText()
{
    // toString() uses angle brackets and the stream operator square ones. Both show six
    // significant digits by default, so 1/3 becomes 0.333333.
    QCOMPARE(QString::fromStdString(NxVector(1.5f, -2).toString()), QString("<1.5, -2>"));
    QCOMPARE(text(NxVector(1.5f, -2)), QString("[1.5, -2]"));
    QCOMPARE(QString::fromStdString(NxVector(1.0f / 3, 0).toString()), QString("<0.333333, 0>"));

    std::ostringstream s;
    // The stream operator respects the precision already set on the stream, so two digits give
    // 0.33.
    s.precision(2);
    s << NxVector(1.0f / 3, 2);
    QCOMPARE(QString::fromStdString(s.str()), QString("[0.33, 2]"));
}

void TestNxGeometry::vector3()
{
    NxVector3 v(1, 2, 3);
    QVERIFY(!v.empty);
    v *= 2.0f;  // scaling acts on x and y only
    QCOMPARE(v.x, 2.0f);
    QCOMPARE(v.y, 4.0f);
    QCOMPARE(v.z, 3.0f);

    // Division does reach z, unlike scaling, so the two do not undo each other: (1, 2, 3) became
    // (2, 4, 3) and now becomes (1, 2, 1.5).
    v /= 2.0f;
    QCOMPARE(v.z, 1.5f);
    v += 1.0f;
    QCOMPARE(v.x, 2.0f);
    QCOMPARE(v.z, 2.5f);
    v -= 0.5f;
    QCOMPARE(v.z, 2.0f);
    v += NxVector(1, 1);  // a 2-D vector leaves z alone
    QCOMPARE(v.z, 2.0f);

    // Through the base class the 3-D versions still run.
    NxVector3 c(-1, 20, -30);
    NxVector& base = c;
    // abs() gives (1, 20, 30), and clip(10, 0) then lowers y and z to 10. If only the 2-D versions
    // ran, z would stay at -30.
    base.abs();
    QCOMPARE(c.z, 30.0f);
    base.clip(10, 0);
    QCOMPARE(c.x, 1.0f);
    QCOMPARE(c.y, 10.0f);
    QCOMPARE(c.z, 10.0f);
    QCOMPARE(QString::fromStdString(base.toString()), QString("<1, 10, 10>"));

    // The squares 4 + 9 + 36 add up to 49, so the norm is exactly 7 and must include z.
    NxVector3 n(2, 3, 6);
    QCOMPARE(n.norm(), 7.0f);
    n.normalize();
    QVERIFY(near(n.z, 6.0f / 7));
    QVERIFY(near(n.norm(), 1.0f));
}

void TestNxGeometry::normAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("expected");
    QTest::newRow("above the range") << 7.0 << 0.0 << 2 * pi << 7 - 2 * pi;
    // The range is open below and closed above, so 0 moves up one period to 2 * pi, while 2 * pi
    // in the next row stays.
    QTest::newRow("lower bound excluded") << 0.0 << 0.0 << 2 * pi << 2 * pi;
    QTest::newRow("upper bound included") << 2 * pi << 0.0 << 2 * pi << 2 * pi;
    // Angles this far outside the range come back unchanged instead of being reduced, and the next
    // row shows the same below it.
    QTest::newRow("far above the range") << 5000.0 << 0.0 << 1.0 << 5000.0;
    QTest::newRow("far below the range") << -1001.0 << 0.0 << 1.0 << -1001.0;
    // One period gives about -6.72, still below -pi; the second gives about -0.43, which is
    // inside.
    QTest::newRow("several periods below") << -13.0 << -pi << pi << -13 + 4 * pi;
    // The period is the width of the range, not a fixed full turn. This range is pi wide, so pi
    // drops by pi to 0.
    QTest::newRow("cursor range") << pi << -pi / 8 << 7 * pi / 8 << 0.0;
}

void TestNxGeometry::normAngle()
{
    QFETCH(double, angle);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, expected);
    // The leading :: is needed because the slot has the same name and would hide the global
    // function.
    QVERIFY(std::fabs(::normAngle(angle, lower, upper) - expected) < 1e-9);
}

void TestNxGeometry::lineOrdering_data()
{
    QTest::addColumn<NxLine>("line");
    QTest::addColumn<NxVector>("start");
    QTest::addColumn<NxVector>("end");
    QTest::addColumn<float>("slope");
    // A vertical line has no finite slope, so the largest float stands for it.
    const float vertical = std::numeric_limits<float>::max();
    // The point with the smaller x becomes the start, so the ends are swapped and the slope is (1
    // - 3) / (5 - 2) = -2/3.
    QTest::newRow("right to left") << NxLine(5, 1, 2, 3) << NxVector(2, 3) << NxVector(5, 1) << -2.0f / 3;
    QTest::newRow("left to right") << NxLine(0, 0, 4, 2) << NxVector(0, 0) << NxVector(4, 2) << 0.5f;
    QTest::newRow("vertical: second point starts") << NxLine(2, 0, 2, 5) << NxVector(2, 5) << NxVector(2, 0)
                                                   << vertical;
    QTest::newRow("from vectors") << NxLine(NxVector(9, 9), NxVector(1, 1)) << NxVector(1, 1) << NxVector(9, 9)
                                  << 1.0f;
    // Both ends coincide here too, yet a default line has slope 0 rather than the vertical value.
    QTest::newRow("default") << NxLine() << NxVector() << NxVector() << 0.0f;
}

void TestNxGeometry::lineOrdering()
{
    QFETCH(NxLine, line);
    QFETCH(NxVector, start);
    QFETCH(NxVector, end);
    QFETCH(float, slope);
    QVERIFY(line.getStart() == start);
    QVERIFY(line.getEnd() == end);
    // Vector equality ignores the flag, so this is what tells a default line's unset ends from
    // real points at the origin.
    QCOMPARE(line.getStart().empty, start.empty);
    QCOMPARE(line.getSlope(), slope);
}

void TestNxGeometry::lineSettersKeepOrder()
{
    NxLine line(0, 0, 4, 4);
    line.setStart(10, 0);  // now right of the end, but stays the start
    QVERIFY(line.getStart() == NxVector(10, 0));
    QVERIFY(line.getEnd() == NxVector(4, 4));
    // The slope is recomputed from the ends as they now stand: (4 - 0) / (4 - 10).
    QCOMPARE(line.getSlope(), 4.0f / -6.0f);
    // Both ends now have x = 10, so the slope switches to the vertical value.
    line.setEnd(10, 7);
    QCOMPARE(line.getSlope(), std::numeric_limits<float>::max());
}

void TestNxGeometry::lineDistances_data()
{
    QTest::addColumn<NxLine>("a");
    QTest::addColumn<NxLine>("b");
    QTest::addColumn<NxLine>("farthest");
    QTest::addColumn<NxLine>("closest");
    // The second line is reordered to run from 3 to 5. The farthest pair of ends is then 0 and 5,
    // and the closest is 1 and 3.
    QTest::newRow("collinear") << NxLine(0, 0, 1, 0) << NxLine(5, 0, 3, 0) << NxLine(0, 0, 5, 0)
                               << NxLine(1, 0, 3, 0);
    // Parallel lines above each other: start-start wins the closest tie,
    // start-end the farthest.
    QTest::newRow("ties go to the first pair") << NxLine(0, 0, 2, 0) << NxLine(0, 1, 2, 1)
                                               << NxLine(0, 0, 2, 1) << NxLine(0, 0, 0, 1);
}

void TestNxGeometry::lineDistances()
{
    QFETCH(NxLine, a);
    QFETCH(NxLine, b);
    QFETCH(NxLine, farthest);
    QFETCH(NxLine, closest);
    const NxLine far = a.maxDistLine(b);
    const NxLine close = a.minDistLine(b);
    QVERIFY(far.getStart() == farthest.getStart());
    QVERIFY(far.getEnd() == farthest.getEnd());
    QVERIFY(close.getStart() == closest.getStart());
    QVERIFY(close.getEnd() == closest.getEnd());
}

void TestNxGeometry::rectKeepsLowerRight()
{
    const NxRect r(10, 20, 30, 40);
    QVERIFY(r.upperLeft == NxVector(10, 20));
    QVERIFY(r.size == NxVector(30, 40));
    QVERIFY(r.lowerRight == NxVector(40, 60));

    // With a negative width the lower right corner lies left of the upper left one: 1 - 3 = -2.
    const NxRect fromVectors(NxVector(1, 1), NxVector(-3, 2));  // accepted as it is
    QVERIFY(fromVectors.lowerRight == NxVector(-2, 3));

    NxRect stale(0, 0, 5, 5);
    // The size is written directly, behind the back of lowerRight. Copying and assigning must both
    // derive the corner again from the current size, (0, 0) + (7, 8), instead of taking over the
    // one made from (5, 5).
    stale.size = NxVector(7, 8);
    const NxRect copy(stale);
    QVERIFY(copy.lowerRight == NxVector(7, 8));
    NxRect assigned;
    assigned = stale;
    QVERIFY(assigned.lowerRight == NxVector(7, 8));

    const NxRect empty;
    // All three vectors must be empty, lowerRight included, although adding two empty vectors
    // would give a non-empty one.
    QVERIFY(empty.upperLeft.empty && empty.lowerRight.empty && empty.size.empty);
}

void TestNxGeometry::boxNormalisation_data()
{
    QTest::addColumn<NxVector>("size");
    QTest::addColumn<double>("angle");
    QTest::addColumn<NxVector>("storedSize");
    QTest::addColumn<double>("storedAngle");
    // A box is stored with its longer side as the width. Swapping the sides of (2, 4) is made up
    // for by a turn of -pi / 2, so it still covers the same area.
    QTest::newRow("taller than wide") << NxVector(2, 4) << 0.0 << NxVector(4, 2) << -pi / 2;
    QTest::newRow("wider than tall") << NxVector(4, 2) << 0.3 << NxVector(4, 2) << 0.3;
    QTest::newRow("square") << NxVector(3, 3) << 1.0 << NxVector(3, 3) << 1.0;
}

void TestNxGeometry::boxNormalisation()
{
    QFETCH(NxVector, size);
    QFETCH(double, angle);
    QFETCH(NxVector, storedSize);
    QFETCH(double, storedAngle);
    const NxBox box(size, NxVector(10, 10), angle);
    QVERIFY(box.size == storedSize);
    QCOMPARE(box.angle, storedAngle);
    QVERIFY(box.center == NxVector(10, 10));

    // A box edited into a taller one is normalised again when copied.
    NxBox edited = box;
    // In the square row the swap changes nothing, which is why the check below allows equal sides.
    std::swap(edited.size.x, edited.size.y);
    const NxBox copy(edited);
    QVERIFY(copy.size.x >= copy.size.y);
}

void TestNxGeometry::boxText()
{
    const NxBox box(NxVector(4, 2), NxVector(2, 1), 0.5);
    // The angle is held in radians but printed in degrees: 0.5 * 180 / pi is about 28.648. The
    // text ends with a newline.
    QCOMPARE(QString::fromStdString(box.toString()), QString("center: <2, 1> size: <4, 2> angle: 28.648\n"));
}

void TestNxGeometry::cornersOfBox()
{
    // A 4 by 2 box centred on (2, 1) spans 0 to 4 and 0 to 2. The corners go round the outline, so
    // opposite ones are two indices apart.
    const NxCorners corners(NxBox(NxVector(4, 2), NxVector(2, 1), 0));
    const std::vector<NxVector> list = corners.toVector();
    QCOMPARE(list.size(), size_t(4));
    QVERIFY(near(list[0], NxVector(0, 0)));
    QVERIFY(near(list[1], NxVector(4, 0)));
    QVERIFY(near(list[2], NxVector(4, 2)));
    QVERIFY(near(list[3], NxVector(0, 2)));
    QVERIFY(near(corners[2], NxVector(4, 2)));

    const NxCorners unset;
    for (const NxVector& c : unset.toVector())
        QVERIFY(c.empty);
}

void TestNxGeometry::boxFromStoredCorners_data()
{
    QTest::addColumn<NxBox>("box");
    QTest::newRow("axis parallel") << NxBox(NxVector(4, 2), NxVector(2, 1), 0);
    QTest::newRow("axis parallel, upside down") << NxBox(NxVector(4, 2), NxVector(2, 1), pi);
    // The constructor has already turned this into a 4 by 2 box at -pi / 2, so the corners are
    // taken from that form.
    QTest::newRow("axis parallel, stored tall") << NxBox(NxVector(2, 4), NxVector(2, 1), 0);
    QTest::newRow("rotated") << NxBox(NxVector(10, 4), NxVector(50, 20), 0.3);
    QTest::newRow("rotated backwards") << NxBox(NxVector(30, 7), NxVector(-5, 8), -1.2);
    QTest::newRow("stored tall") << NxBox(NxVector(2, 6), NxVector(100, 200), 0.2);
    QTest::newRow("square") << NxBox(NxVector(5, 5), NxVector(1, 1), 0.7);
}

void TestNxGeometry::boxFromStoredCorners()
{
    QFETCH(NxBox, box);
    // Written as corners 0 to 3, read back as 2, 3, 0, 1.
    const NxCorners written(box);
    // Shifting the corners by two places amounts to a half turn, and building a box from them must
    // undo it; otherwise the angle would come back off by pi.
    const NxCorners read(written[2], written[3], written[0], written[1]);
    const NxBox back(read);
    // Corners are stored as floats, which near 200 are about 1.5e-5 apart, and the sums add
    // further error, hence a wider tolerance than the default.
    QVERIFY2(near(back.center, box.center, 1e-3f), back.toString().c_str());
    QVERIFY2(near(back.size, box.size, 1e-3f), back.toString().c_str());
    // Angles a full turn apart describe the same box, so the difference is brought into -pi to pi
    // first. A half turn still counts as an error, except for a square, where quarter turns are
    // ignored.
    double angleDifference = std::remainder(back.angle - box.angle, 2 * pi);
    if (box.size.x == box.size.y)  // a square has no preferred side
        angleDifference = std::remainder(back.angle - box.angle, pi / 2);
    QVERIFY2(std::fabs(angleDifference) < 1e-5, back.toString().c_str());
}

GLYPHMARK_TEST_MAIN(TestNxGeometry)
#include "tst_nxgeometry.moc"
