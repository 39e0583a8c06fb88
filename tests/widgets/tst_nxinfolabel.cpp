/*
 * Checks where a text label appears and for how long, judged by the pixels it paints and not by
 * its geometry. The parent is never shown; drawLabel() paints the label onto a white picture and
 * drawnBox() finds the area that changed, so an empty box means nothing was drawn. Location 0
 * centres the text, 1 is bottom left, 2 bottom right, and 3 or an unknown number top left. The
 * timed tests rely on QTRY_VERIFY to run the event loop, without which the label's timer could not
 * fire.
 */
#include "TestSupport.h"

#include "widgets/NxWidgets.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

using mrk::NxInfoLabel;

namespace {

// What the owner's paint event would show: the label drawn over a white widget.
QImage drawLabel(NxInfoLabel &label, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    label.draw(&painter);
    painter.end();
    return image;
}

// The rectangle of pixels the label changed, empty when it drew nothing.
QRect drawnBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // RGB32 makes no use of the top byte, so only the colour is compared. A pixel painted
            // pure white counts as untouched. Uniting the empty starting box with the first pixel
            // gives just that pixel.
            if ((line[x] & 0xffffff) != 0xffffff)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestNxInfoLabel : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void timedTextDisappears();
    void untimedTextStaysUntilStopped();
    void wideTextShrinksToParentWidth();
    void sameLengthTextKeepsOffset();
    void followsParentResize();
    void nullPainterAndMouseTransparency();
};

void TestNxInfoLabel::placement_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QSize>("parentSize");
    // Expected gaps between the box and the parent's borders; -1 = not checked.
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");

    QTest::newRow("bottom left") << 1 << QSize(800, 600) << 10 << -1 << -1 << 10;
    QTest::newRow("bottom right") << 2 << QSize(800, 600) << -1 << -1 << 10 << 10;
    QTest::newRow("top left") << 3 << QSize(800, 600) << 10 << 10 << -1 << -1;
    QTest::newRow("unknown location is top left") << 7 << QSize(800, 600) << 10 << 10 << -1 << -1;
    // In 30 rows a box taller than 10 has no room for the margin of 10 on both sides. The vertical
    // gaps are left out here and compared with each other at the end of placement().
    QTest::newRow("narrow parent drops the margin") << 1 << QSize(800, 30) << 10 << -1 << -1 << -1;
}

void TestNxInfoLabel::placement()
{
    QFETCH(int, location);
    QFETCH(QSize, parentSize);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);

    QWidget parent;
    parent.resize(parentSize);
    NxInfoLabel label(&parent, QString(), location);
    label.setText("x", 3000);

    const QRect box = drawnBox(drawLabel(label, parentSize));
    QVERIFY(!box.isEmpty());
    const int gapLeft = box.left();
    const int gapTop = box.top();
    // right() is the last column inside the box, not the one after it: in a width of 800 a box
    // ending at column 789 leaves a gap of 10.
    const int gapRight = parentSize.width() - 1 - box.right();
    const int gapBottom = parentSize.height() - 1 - box.bottom();

    // one pixel of slack for the antialiased edges of a box measured in fractions
    if (left >= 0)
        QVERIFY2(qAbs(gapLeft - left) <= 1, qPrintable(QString::number(gapLeft)));
    if (top >= 0)
        QVERIFY2(qAbs(gapTop - top) <= 1, qPrintable(QString::number(gapTop)));
    if (right >= 0)
        QVERIFY2(qAbs(gapRight - right) <= 1, qPrintable(QString::number(gapRight)));
    if (bottom >= 0)
        QVERIFY2(qAbs(gapBottom - bottom) <= 1, qPrintable(QString::number(gapBottom)));
    // The margin shrinks to whole pixels, so a centred box may sit up to two pixels low.
    if (parentSize.height() < 2 * 10 + box.height())
        QVERIFY2(qAbs(gapTop - gapBottom) <= 2, qPrintable(QString("top %1 bottom %2 box %3").arg(gapTop).arg(gapBottom).arg(box.height())));
}

void TestNxInfoLabel::timedTextDisappears()
{
    QWidget parent;
    parent.resize(800, 600);
    NxInfoLabel label(&parent, QString(), 1);

    label.setText("x", 200);
    QVERIFY(!drawnBox(drawLabel(label, parent.size())).isEmpty());
    QTRY_VERIFY(drawnBox(drawLabel(label, parent.size())).isEmpty());

    // a new text puts the label back on display
    label.setText("y", 3000);
    QVERIFY(!drawnBox(drawLabel(label, parent.size())).isEmpty());
}

void TestNxInfoLabel::untimedTextStaysUntilStopped()
{
    QWidget parent;
    parent.resize(400, 300);
    NxInfoLabel label(&parent, QString(), 0);

    // The short timer of the earlier text runs out while the untimed one is up.
    label.setText("busy", 50);
    label.setText("loading", -1);
    // Waiting for the timer to stop proves that the 50 ms of the first text are over. Checked
    // sooner, the label would be visible in any case and the test would show nothing.
    QTRY_VERIFY(!label.findChild<QTimer *>()->isActive());
    QVERIFY(!drawnBox(drawLabel(label, parent.size())).isEmpty());

    // A text without a time ends only when stop() is called or another text replaces it.
    label.stop();
    QVERIFY(drawnBox(drawLabel(label, parent.size())).isEmpty());
    QVERIFY(label.isHidden());
}

void TestNxInfoLabel::wideTextShrinksToParentWidth()
{
    const QSize size(300, 200);
    QWidget parent;
    parent.resize(size);
    NxInfoLabel label(&parent, QString(), 0);
    label.setText("a text much wider than the small widget it is drawn on", 3000);

    const QRect box = drawnBox(drawLabel(label, size));
    QVERIFY(!box.isEmpty());
    QVERIFY2(box.left() <= 1, qPrintable(QString::number(box.left())));
    // The last column is 299, so with one pixel of slack the box has to reach 298.
    QVERIFY2(box.right() >= size.width() - 2, qPrintable(QString::number(box.right())));
    const int gapTop = box.top();
    const int gapBottom = size.height() - 1 - box.bottom();
    QVERIFY2(qAbs(gapTop - gapBottom) <= 2, qPrintable(QString("%1 %2").arg(gapTop).arg(gapBottom)));
}

void TestNxInfoLabel::sameLengthTextKeepsOffset()
{
    const QSize size(600, 400);
    QWidget parent;
    parent.resize(size);
    NxInfoLabel label(&parent, QString(), 0);

    // The offset depends on the number of characters, not on the measured width. Eight narrow
    // letters after eight wide ones keep the old left side and sit off centre, while seven letters
    // are centred afresh.
    label.setText("WWWWWWWW", 3000);
    const QRect wide = drawnBox(drawLabel(label, size));

    // Same length: the box is measured anew but stays at the old offset.
    label.setText("iiiiiiii", 3000);
    const QRect narrow = drawnBox(drawLabel(label, size));
    QVERIFY(narrow.width() < wide.width());
    QVERIFY(qAbs(narrow.left() - wide.left()) <= 1);

    // Another length: placed anew, centred again.
    label.setText("iiiiiii", 3000);
    const QRect centred = drawnBox(drawLabel(label, size));
    QVERIFY(qAbs(centred.center().x() - size.width() / 2) <= 1);
}

void TestNxInfoLabel::followsParentResize()
{
    QWidget parent;
    parent.resize(800, 600);
    NxInfoLabel label(&parent, QString(), 2);
    label.setText("zoom 100%", 3000);
    // Places the label for the old size first, so that a position kept from it would show up
    // below.
    drawLabel(label, parent.size());

    // Qt holds back the resize event of a widget that isn't shown, so the label has to pick up the
    // new size when it is drawn.
    parent.resize(500, 300);
    const QRect box = drawnBox(drawLabel(label, parent.size()));
    // The last column is 499, so a gap of 10 means that the box ends at column 489.
    QVERIFY(qAbs(500 - 1 - box.right() - 10) <= 1);
    QVERIFY(qAbs(300 - 1 - box.bottom() - 10) <= 1);
}

void TestNxInfoLabel::nullPainterAndMouseTransparency()
{
    QWidget parent;
    parent.resize(200, 100);
    NxInfoLabel label(&parent, QString(), 0);
    label.draw(nullptr);   // must not crash
    QVERIFY(label.isHidden());
    // Without this attribute the label would take clicks meant for the widget beneath it.
    QVERIFY(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

GLYPHMARK_TEST_MAIN(TestNxInfoLabel)
#include "tst_nxinfolabel.moc"
