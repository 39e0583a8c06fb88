/*
 * Checks a direct box drawing routine against QPainter by drawing the same boxes both ways and
 * counting the pixels that differ. The routine answers with a bool: true means it drew the boxes
 * itself, false that they are left to the painter and the picture is untouched. One test covers
 * input it has to accept, another the painter states and pixel format it has to decline, and the
 * last a picture that a second QImage was copied from.
 */
#include "TestSupport.h"

#include "view/NxBoxPainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <vector>

using namespace mrk;

Q_DECLARE_METATYPE(std::vector<QRectF>)

namespace {

const QRgb outlineColour = qRgba(200, 30, 40, 255);
const QRgb fillColour = qRgba(20, 90, 230, 70);

// A picture with something on it for the fills to blend with.
QImage backdrop(QImage::Format format)
{
    // The colours stay within a byte at 40 by 30 pixels: at x 39 red is 123 and blue 255, and at y
    // 29 green is 229. A wider picture would overflow blue.
    QImage image(40, 30, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(240 - 3 * x, 200 + y, 60 + 5 * x));
    }
    return image;
}

// The boxes as the painter draws them: cosmetic one-pixel pen, no smoothing.
void paintWithPainter(QImage &image, const std::vector<QRectF> &boxes, const QTransform &transform)
{
    QPainter p(&image);
    p.setTransform(transform);
    QPen pen{QColor::fromRgba(outlineColour)};
    // Without this the pen would grow with the transform, to 2.5 pixels in the zoomed case.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(QColor::fromRgba(fillColour));
    p.drawRects(boxes.data(), int(boxes.size()));
}

// Pixels of two pictures of a size that differ by more than one in a
// colour channel (blending may round the other way by one).
int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // Adds one for each pixel whose worst channel is off by 2 or more.
            differing += most > 1;
        }
    }
    return differing;
}

} // namespace

// Tiny word boxes are written into the picture directly; they must come out
// as the painter would have drawn them, and where it cannot promise that it
// leaves them to the painter.
class TestBoxPainter : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatThePainterDraws_data()
    {
        QTest::addColumn<std::vector<QRectF>>("boxes");
        QTest::addColumn<QTransform>("transform");
        // The most pixels that may differ, not an exact count.
        QTest::addColumn<int>("differing");
        QTest::newRow("whole pixels") << std::vector<QRectF>{{2, 2, 5, 3}} << QTransform() << 0;
        QTest::newRow("fractions") << std::vector<QRectF>{{2.4, 2.4, 5.2, 3.3}, {10.6, 2.5, 5.5, 3.5}} << QTransform()
                                   << 0;
        QTest::newRow("thinner than a pixel") << std::vector<QRectF>{{2, 2, 0.3, 3}, {5, 5, 4, 0.2}, {9, 9, 1, 1}}
                                            << QTransform() << 0;
        QTest::newRow("overlapping: fills before outlines")
            << std::vector<QRectF>{{2, 2, 10, 8}, {6, 5, 10, 8}, {4, 3, 3, 3}} << QTransform() << 0;
        // Where a side leaves the picture the painter leaves out the corner
        // pixel the next side starts at, one for a box over a corner.
        QTest::newRow("over the edges") << std::vector<QRectF>{{-3, -2, 8, 6}, {35, 25, 10, 10}, {-50, 5, 20, 3}}
                                      << QTransform() << 1;
        // 1e12 does not fit a 32-bit int, so coordinates have to be limited before they are
        // converted to one. Of the first box just the top side at y 3 and the fill below it are in
        // view.
        QTest::newRow("far larger than the picture") << std::vector<QRectF>{{-1e9, 3, 2e9, 1e9}, {5, -1e12, 3, 2e12}}
                                                   << QTransform() << 0;
        // With its negative sizes this box covers x 6 to 12 and y 6 to 10.
        QTest::newRow("drawn backwards") << std::vector<QRectF>{{12, 10, -6, -4}} << QTransform() << 0;
        QTest::newRow("zoomed and moved") << std::vector<QRectF>{{1.1, 1.1, 2.2, 2.2}, {4, 1, 3.3, 1.7}}
                                          << QTransform(2.5, 0, 0, 2.5, 1.3, 0.6) << 0;
        // x becomes 30 - 2x, so the sides at 1 and 5 land at 28 and 20, and left and right change
        // places.
        QTest::newRow("mirrored") << std::vector<QRectF>{{1, 1, 4, 3}} << QTransform(-2, 0, 0, 1.5, 30, 2) << 0;
        // No boxes still counts as drawn: the call must return true for a count of 0.
        QTest::newRow("none") << std::vector<QRectF>{} << QTransform() << 0;
    }

    void drawsWhatThePainterDraws()
    {
        QFETCH(std::vector<QRectF>, boxes);
        QFETCH(QTransform, transform);
        QFETCH(int, differing);
        for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
            QImage expected = backdrop(format);
            paintWithPainter(expected, boxes, transform);
            QImage drawn = backdrop(format);
            {
                // The inner block ends the painter before the picture is read.
                QPainter p(&drawn);
                p.setTransform(transform);
                QVERIFY(NxBoxPainter::drawRects(&p, boxes.data(), int(boxes.size()), outlineColour, fillColour));
            }
            QVERIFY2(differingPixels(drawn, expected) <= differing, qPrintable(QString::number(int(format))));
        }
    }

    void leavesToThePainter_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<std::function<void(QPainter &)>>("setUp");
        const auto nothing = [](QPainter &) {};
        // The column holds a std::function and a data row must be given exactly that type, so the
        // lambdas are wrapped by hand.
        QTest::newRow("smoothing") << QImage::Format_ARGB32_Premultiplied
                                   << std::function<void(QPainter &)>(
                                          [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing); });
        QTest::newRow("clip") << QImage::Format_ARGB32_Premultiplied
                              << std::function<void(QPainter &)>([](QPainter &p) { p.setClipRect(0, 0, 5, 5); });
        QTest::newRow("rotation") << QImage::Format_ARGB32_Premultiplied
                                  << std::function<void(QPainter &)>([](QPainter &p) { p.rotate(10); });
        QTest::newRow("opacity") << QImage::Format_ARGB32_Premultiplied
                                 << std::function<void(QPainter &)>([](QPainter &p) { p.setOpacity(0.5); });
        QTest::newRow("composition") << QImage::Format_ARGB32_Premultiplied
                                     << std::function<void(QPainter &)>(
                                            [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); });
        // The painter's state is left plain here; the pixel format alone must make the routine
        // decline.
        QTest::newRow("another pixel format") << QImage::Format_RGB888 << std::function<void(QPainter &)>(nothing);
    }

    void leavesToThePainter()
    {
        QFETCH(QImage::Format, format);
        QFETCH(std::function<void(QPainter &)>, setUp);
        QImage image = backdrop(format);
        const QImage before = image.copy();
        const QRectF box(2, 2, 5, 3);
        {
            QPainter p(&image);
            // Comes after the painter has begun on the image, since beginning resets its state.
            setUp(p);
            QVERIFY(!NxBoxPainter::drawRects(&p, &box, 1, outlineColour, fillColour));
        }
        // A refusal must leave no mark: if the painter then drew the same boxes, a fill of alpha
        // 70 laid twice would come out stronger.
        QCOMPARE(image, before);
    }

    void leavesASharedPictureAlone()
    {
        // Another image holding the same pixels must not change with this one.
        QImage image = backdrop(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        const QImage other = image;
        const QImage before = other.copy();
        const QRectF box(2, 2, 5, 3);
        const bool drawn = NxBoxPainter::drawRects(&p, &box, 1, outlineColour, fillColour);
        p.end();
        QCOMPARE(other, before);
        // Both answers are allowed, but a yes must have changed the picture being painted.
        if (drawn)
            QVERIFY(image != before);
    }
};

GLYPHMARK_TEST_MAIN(TestBoxPainter)
#include "tst_boxpainter.moc"
