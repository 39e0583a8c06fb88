#include "TestSupport.h"

#include "view/NxScaledPage.h"
#include "view/NxViewPortGt.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace mrk;

namespace {

// Black and white pixels by turns: averaged down it is grey; picked pixel by
// pixel it stays black or white.
QImage checkerboard(QSize size)
{
    QImage img(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            row[x] = (x + y) % 2 ? 255 : 0;
    }
    return img;
}

bool isGrey(QColor c)
{
    return qAbs(c.red() - 128) <= 20 && qAbs(c.green() - 128) <= 20 && qAbs(c.blue() - 128) <= 20;
}

} // namespace

// A page shown smaller than its pixels is drawn from a copy at the size
// shown, made in the background; until then it is drawn quickly.
class TestScaledPage : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsTheAveragedPageOnceItsCopyArrives()
    {
        NxViewPortGt view;
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setImage(checkerboard(QSize(2400, 1800)), nullptr);
        const auto middle = [&view] {
            const QImage shot = view.viewport()->grab().toImage();
            return shot.pixelColor(shot.width() * 2 / 3, shot.height() / 2);
        };
        // Through the view's kept picture too: it is drawn again when the copy comes.
        QTRY_VERIFY2(isGrey(middle()), qPrintable(middle().name()));

        // The next page never shows the copy of the one before.
        QImage white(QSize(2400, 1800), QImage::Format_Grayscale8);
        white.fill(255);
        view.setImage(white, nullptr);
        QCOMPARE(middle(), QColor(Qt::white));
        QTRY_COMPARE(middle(), QColor(Qt::white));
    }

    void copiesOnlyWhatIsShownSmaller_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a quarter") << QTransform::fromScale(0.25, 0.25) << true;
        QTest::newRow("a quarter, moved") << QTransform::fromTranslate(13.4, 7.7).scale(0.25, 0.25) << true;
        QTest::newRow("nearly full size") << QTransform::fromScale(0.97, 0.97) << false;
        QTest::newRow("magnified") << QTransform::fromScale(3, 3) << false;
        QTest::newRow("turned") << QTransform().rotate(90).scale(0.25, 0.25) << false;
        QTest::newRow("mirrored") << QTransform::fromScale(-0.25, 0.25) << false;
    }

    void copiesOnlyWhatIsShownSmaller()
    {
        QFETCH(QTransform, transform);
        QFETCH(bool, copied);
        NxScaledPage scaled;
        QSignalSpy ready(&scaled, &NxScaledPage::ready);
        QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
        const QImage page = checkerboard(QSize(800, 800));
        auto draw = [&] {
            QPainter painter(&canvas);
            painter.setWorldTransform(transform);
            return scaled.draw(&painter, QRectF(page.rect()), page);
        };
        // The caller draws until the copy is there.
        QVERIFY(!draw());
        // A page not shown smaller is drawn as it is: no copy is asked for.
        QCOMPARE(scaled.copying(), copied);
        if (copied)
            QVERIFY(ready.wait(5000));
        QCOMPARE(draw(), copied);
        QCOMPARE(scaled.copying(), false);
    }

    void copyLiesWhereThePageIs()
    {
        NxScaledPage scaled;
        QSignalSpy ready(&scaled, &NxScaledPage::ready);
        QImage page(QSize(400, 400), QImage::Format_RGB32);
        page.fill(Qt::white);
        // The page is drawn into (10.3, 20.6) .. (110.3, 120.6).
        const QTransform t = QTransform::fromTranslate(10.3, 20.6).scale(0.25, 0.25);
        const QRectF target(page.rect());
        auto paint = [&] {
            QImage canvas(200, 200, QImage::Format_RGB32);
            canvas.fill(Qt::red);
            QPainter painter(&canvas);
            painter.setWorldTransform(t);
            const quint64 before = scaled.generation();
            const bool drawn = scaled.draw(&painter, target, page);
            painter.end();
            return std::make_pair(canvas, drawn && before == scaled.generation());
        };
        const quint64 start = scaled.generation();
        QVERIFY(!paint().second);
        QVERIFY(ready.wait(5000));
        QVERIFY(scaled.generation() != start);
        const auto [canvas, copied] = paint();
        QVERIFY(copied);
        // Inside white, outside red; the edges within a pixel.
        QCOMPARE(canvas.pixelColor(12, 22), QColor(Qt::white));
        QCOMPARE(canvas.pixelColor(109, 119), QColor(Qt::white));
        QCOMPARE(canvas.pixelColor(60, 70), QColor(Qt::white));
        QCOMPARE(canvas.pixelColor(8, 60), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(60, 18), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(112, 60), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(60, 122), QColor(Qt::red));
        // A copy is made once for a page and size.
        QVERIFY(!ready.wait(300));
        QCOMPARE(ready.count(), 1);
    }
};

GLYPHMARK_TEST_MAIN(TestScaledPage)
#include "tst_scaledpage.moc"
