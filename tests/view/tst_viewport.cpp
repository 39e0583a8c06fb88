#include "TestSupport.h"

#include "view/NxViewPort.h"
#include "widgets/NxLabel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

using mrk::NxViewPort;

namespace {

const QSize viewSize(400, 300);
const QColor pageColor(255, 0, 0);
const QColor leftStripe(0, 255, 0);    // at a quarter of the width
const QColor rightStripe(0, 0, 255);   // at three quarters of the width

// A red page with two vertical stripes, green at a quarter and blue at three
// quarters of its width, so the screen position and scale of the image can be
// read back from the pixels.
QImage makePage(QSize size, QColor fill = pageColor)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    const int stripe = qMax(4, size.width() / 100);
    painter.fillRect(size.width() / 4 - stripe / 2, 0, stripe, size.height(), leftStripe);
    painter.fillRect(3 * size.width() / 4 - stripe / 2, 0, stripe, size.height(), rightStripe);
    return image;
}

bool near(QRgb pixel, QColor color, int tolerance = 40)
{
    return qAbs(qRed(pixel) - color.red()) <= tolerance
        && qAbs(qGreen(pixel) - color.green()) <= tolerance
        && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

bool isBackground(QRgb pixel)
{
    return near(pixel, QColor(0xf0, 0xf0, 0xf0), 6);
}

// Every label runs ten times faster while it lives: a three-second note is
// up for 300 ms.
struct FastLabels
{
    static constexpr double scale = 0.1;
    FastLabels() { mrk::NxLabel::setTimeScale(scale); }
    ~FastLabels() { mrk::NxLabel::setTimeScale(1.0); }
    FastLabels(const FastLabels &) = delete;
    FastLabels &operator=(const FastLabels &) = delete;
};

QImage shot(NxViewPort &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// First and last non-background pixel along the middle row (horizontal) or
// the middle column (vertical); (-1, -1) if the image is not on that line.
QPair<int, int> span(const QImage &image, Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const int length = horizontal ? image.width() : image.height();
    int first = -1;
    int last = -1;
    for (int i = 0; i < length; ++i) {
        const QRgb p = horizontal ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i);
        if (!isBackground(p)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

// Mean x of the pixels of a colour along the middle row; NaN if there are none.
double stripeX(const QImage &image, QColor color)
{
    double sum = 0;
    int n = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (near(image.pixel(x, image.height() / 2), color, 60)) {
            sum += x;
            ++n;
        }
    }
    return n ? sum / n : std::nan("");
}

struct Transforms
{
    QTransform world;
    QTransform image;
    double zoom() const { return world.m11() * image.m11(); }
};

// Reads both transforms through the synchronisation interface.
Transforms transforms(NxViewPort &view)
{
    QSignalSpy spy(&view, &NxViewPort::sendTransformSignal);
    view.tcpSynchronize();
    const QList<QVariant> args = spy.takeFirst();
    return {args.at(0).value<QTransform>(), args.at(1).value<QTransform>()};
}

void sendWheel(NxViewPort &view, QPoint pos, int delta)
{
    QWheelEvent event(QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

void sendMouse(NxViewPort &view, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

// Counts pixels whose value lies strictly between black and white and is not
// the background grey: these only appear when the image is smoothed.
int blendedPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            if (v > 20 && v < 235)
                ++n;
        }
    return n;
}

// The bounding box of the pixels in which two shots differ.
QRect difference(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool overviewFrameDrawn(const QImage &image)
{
    // The overview is a copy of the widget at 15% in the top-right corner, 5
    // pixels from the edges; its outline is light grey.
    const int left = viewSize.width() - int(viewSize.width() * 0.15) - 5;
    int grey = 0;
    for (int x = left + 5; x < viewSize.width() - 10; ++x)
        if (near(image.pixel(x, 5), QColor(200, 200, 200), 8))
            ++grey;
    return grey > 30;
}

bool visiblePartFrameDrawn(const QImage &image)
{
    const QRect overview(viewSize.width() - 65, 5, 60, 45);
    for (int y = overview.top(); y <= overview.bottom(); ++y)
        for (int x = overview.left(); x <= overview.right(); ++x)
            if (near(image.pixel(x, y), QColor(Qt::darkRed), 20))
                return true;
    return false;
}

} // namespace

class TestViewPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void placement_data();
    void placement();
    void zoomLimits();
    void wheelZoomsAroundMouse_data();
    void wheelZoomsAroundMouse();
    void narrowImageStaysCentred();
    void panStopsAtCentreLine_data();
    void panStopsAtCentreLine();
    void mouseDrag_data();
    void mouseDrag();
    void keepZoom_data();
    void keepZoom();
    void fullViewShowsZoomLabel();
    void setInfoLocations_data();
    void setInfoLocations();
    void overview_data();
    void overview();
    void smoothing_data();
    void smoothing();
    void navigationAnnouncedWhileAltHeld_data();
    void navigationAnnouncedWhileAltHeld();
    void printPageFitsTopLeft_data();
    void printPageFitsTopLeft();
    void printToPdf();

private:
    std::unique_ptr<NxViewPort> makeView();
    QString writeImage(const QString &name, const QImage &image);
    // Loads file through the view's loader and waits for the image to arrive.
    bool loadAndWait(NxViewPort &view, const std::function<void()> &request, QSize expected);

    QTemporaryDir dir;
};

void TestViewPort::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestViewPort::init()
{
    // Toggles are persisted by the view; every test starts from the defaults.
    QSettings().clear();
}

std::unique_ptr<NxViewPort> TestViewPort::makeView()
{
    auto view = std::make_unique<NxViewPort>();
    view->resize(viewSize);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

QString TestViewPort::writeImage(const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    if (!image.save(path))
        return QString();
    return path;
}

bool TestViewPort::loadAndWait(NxViewPort &view, const std::function<void()> &request, QSize expected)
{
    QSignalSpy spy(&view, &NxViewPort::windowTitleSignal);
    request();
    const QString attr = QString("%1 x %2").arg(expected.width()).arg(expected.height());
    for (int i = 0; i < 50; ++i) {
        if (spy.isEmpty() && !spy.wait(200))
            continue;
        while (!spy.isEmpty())
            if (spy.takeFirst().at(1).toString() == attr)
                return true;
    }
    return false;
}

void TestViewPort::placement_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("onScreen");

    // The widget is 400 x 300.
    QTest::newRow("small image at 100%, centred") << QSize(200, 100) << 1.0 << QRect(100, 100, 200, 100);
    QTest::newRow("exactly the widget size") << QSize(400, 300) << 1.0 << QRect(0, 0, 400, 300);
    QTest::newRow("wide image fitted by width") << QSize(1600, 800) << 0.25 << QRect(0, 50, 400, 200);
    QTest::newRow("tall image fitted by height") << QSize(600, 1200) << 0.25 << QRect(125, 0, 150, 300);
    QTest::newRow("only too wide: fitted, not cropped") << QSize(800, 100) << 0.5 << QRect(0, 125, 400, 50);
    QTest::newRow("only too tall: fitted") << QSize(100, 600) << 0.5 << QRect(175, 0, 50, 300);
}

void TestViewPort::placement()
{
    QFETCH(QSize, imageSize);
    QFETCH(double, zoom);
    QFETCH(QRect, onScreen);

    auto view = makeView();
    QVERIFY(view);
    QSignalSpy title(view.get(), &NxViewPort::windowTitleSignal);
    view->setImage(makePage(imageSize));

    QCOMPARE(title.count(), 1);
    QCOMPARE(title.at(0).at(0).toString(), QString("Glyphmark"));
    QCOMPARE(title.at(0).at(1).toString(),
             QString("%1 x %2").arg(imageSize.width()).arg(imageSize.height()));

    QCOMPARE(transforms(*view).zoom(), zoom);

    const QImage image = shot(*view);
    const auto h = span(image, Qt::Horizontal);
    const auto v = span(image, Qt::Vertical);
    QVERIFY2(qAbs(h.first - onScreen.left()) <= 1, qPrintable(QString::number(h.first)));
    QVERIFY2(qAbs(h.second - onScreen.right()) <= 1, qPrintable(QString::number(h.second)));
    QVERIFY2(qAbs(v.first - onScreen.top()) <= 1, qPrintable(QString::number(v.first)));
    QVERIFY2(qAbs(v.second - onScreen.bottom()) <= 1, qPrintable(QString::number(v.second)));

    // The stripes sit where the zoom puts them.
    const double stripes = stripeX(image, rightStripe) - stripeX(image, leftStripe);
    QVERIFY2(qAbs(stripes - imageSize.width() / 2.0 * zoom) <= 1.5, qPrintable(QString::number(stripes)));
}

void TestViewPort::zoomLimits()
{
    auto view = makeView();
    QVERIFY(view);

    // Without an image zooming does nothing.
    view->zoomIn();
    QCOMPARE(transforms(*view).world, QTransform());

    view->setImage(makePage(QSize(1600, 800)));
    const QImage fitted = shot(*view);
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);

    // The fit is the smallest view.
    view->zoomOut();
    QCOMPARE(transforms(*view).zoom(), 0.25);
    QCOMPARE(shot(*view), fitted);

    // One step in and two out: below the fit the view is reset, not shrunk.
    view->zoomIn();
    QVERIFY(qAbs(transforms(*view).zoom() - 0.25 * 1.1) < 1e-6);
    QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
    view->zoomOut();
    QCOMPARE(transforms(*view).world, QTransform());
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);

    // Zooming in stops once the displayed zoom has passed 5000%.
    double previous = transforms(*view).zoom();
    double beforeLastStep = previous;
    for (int i = 0; i < 200; ++i) {
        view->zoomIn();
        const double z = transforms(*view).zoom();
        if (z == previous)
            break;
        beforeLastStep = previous;
        previous = z;
    }
    QVERIFY2(previous > 50, qPrintable(QString::number(previous)));
    QVERIFY2(beforeLastStep <= 50, qPrintable(QString::number(beforeLastStep)));
    view->zoomIn();
    QCOMPARE(transforms(*view).zoom(), previous);

    view->resetView();
    QCOMPARE(transforms(*view).world, QTransform());
    QCOMPARE(span(shot(*view), Qt::Horizontal), span(fitted, Qt::Horizontal));
    QCOMPARE(span(shot(*view), Qt::Vertical), span(fitted, Qt::Vertical));
}

void TestViewPort::wheelZoomsAroundMouse_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("factor");

    QTest::newRow("notch away from the user zooms out") << 120 << 0.9;
    QTest::newRow("notch toward the user zooms in") << -120 << 1.1;
}

void TestViewPort::wheelZoomsAroundMouse()
{
    QFETCH(int, delta);
    QFETCH(double, factor);

    auto view = makeView();
    QVERIFY(view);
    view->setImage(makePage(QSize(1600, 1200)));
    // Start well inside the zoom range so both directions can be taken.
    for (int i = 0; i < 5; ++i)
        view->zoomIn();

    const QPoint mouse(120, 90);
    const Transforms before = transforms(*view);
    const QPointF underMouse = before.world.inverted().map(QPointF(mouse));

    sendWheel(*view, mouse, delta);

    const Transforms after = transforms(*view);
    QVERIFY2(qAbs(after.zoom() / before.zoom() - factor) < 1e-5, qPrintable(QString::number(after.zoom() / before.zoom())));
    // The image point under the mouse stays under it (within integer rounding).
    const QPointF moved = after.world.map(underMouse);
    QVERIFY2(QLineF(moved, QPointF(mouse)).length() < 1.5,
             qPrintable(QString("%1,%2").arg(moved.x()).arg(moved.y())));
}

void TestViewPort::narrowImageStaysCentred()
{
    auto view = makeView();
    QVERIFY(view);
    // At 100% the image is narrower than the widget and nearly as tall.
    view->setImage(makePage(QSize(300, 280)));
    view->zoomIn();
    view->zoomIn(); // 363 x 339: narrower, but taller than the widget

    const QImage zoomed = shot(*view);
    const auto h = span(zoomed, Qt::Horizontal);
    QVERIFY(qAbs((h.first + h.second) / 2.0 - 199.5) <= 1);

    // Horizontal pans do nothing on the narrow axis.
    view->shiftLeft();
    view->shiftRight();
    view->shiftRight();
    QCOMPARE(span(shot(*view), Qt::Horizontal), h);

    // The tall axis pans: ten steps of 2% of the height bring the top edge
    // from above the widget well into it.
    QCOMPARE(span(shot(*view), Qt::Vertical).first, 0);
    for (int i = 0; i < 10; ++i)
        view->shiftUp();
    QVERIFY(span(shot(*view), Qt::Vertical).first > 20);

    // Zooming out with the mouse off-centre keeps the image centred horizontally.
    sendWheel(*view, QPoint(30, 40), 120);
    const auto after = span(shot(*view), Qt::Horizontal);
    QVERIFY2(qAbs((after.first + after.second) / 2.0 - 199.5) <= 1,
             qPrintable(QString("%1..%2").arg(after.first).arg(after.second)));
}

void TestViewPort::panStopsAtCentreLine_data()
{
    QTest::addColumn<int>("direction");  // 0 left, 1 right, 2 up, 3 down
    QTest::addColumn<Qt::Orientation>("axis");
    QTest::addColumn<bool>("nearEdge");  // the image's left/top edge stops on the line
    QTest::addColumn<int>("line");

    QTest::newRow("image moved right: left edge on the vertical centre line") << 0 << Qt::Horizontal << true << 200;
    QTest::newRow("image moved left: right edge on the vertical centre line") << 1 << Qt::Horizontal << false << 199;
    QTest::newRow("image moved down: top edge on the horizontal centre line") << 2 << Qt::Vertical << true << 150;
    QTest::newRow("image moved up: bottom edge on the horizontal centre line") << 3 << Qt::Vertical << false << 149;
}

void TestViewPort::panStopsAtCentreLine()
{
    QFETCH(int, direction);
    QFETCH(Qt::Orientation, axis);
    QFETCH(bool, nearEdge);
    QFETCH(int, line);

    auto view = makeView();
    QVERIFY(view);
    view->toggleShowOverview(); // keep the corner free of the overview
    view->setImage(makePage(QSize(1600, 1200)));
    for (int i = 0; i < 10; ++i)
        view->zoomIn();

    // Far more steps than the image is long.
    for (int i = 0; i < 400; ++i) {
        switch (direction) {
        case 0: view->shiftLeft(); break;
        case 1: view->shiftRight(); break;
        case 2: view->shiftUp(); break;
        default: view->shiftDown(); break;
        }
    }

    const auto s = span(shot(*view), axis);
    const int edge = nearEdge ? s.first : s.second;
    QVERIFY2(qAbs(edge - line) <= 1, qPrintable(QString("%1..%2").arg(s.first).arg(s.second)));
    // The far side still reaches the widget's border.
    const int border = axis == Qt::Horizontal ? viewSize.width() - 1 : viewSize.height() - 1;
    QCOMPARE(nearEdge ? s.second : s.first, nearEdge ? border : 0);
}

void TestViewPort::mouseDrag_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("inOverview");

    QTest::newRow("drag on the image moves it with the mouse") << QPoint(200, 150) << false;
    // The overview thumbnail of a 1600 x 800 page spans about (336, 13)-(394, 42).
    QTest::newRow("drag on the overview moves the visible frame with the mouse") << QPoint(365, 27) << true;
}

void TestViewPort::mouseDrag()
{
    QFETCH(QPoint, press);
    QFETCH(bool, inOverview);

    auto view = makeView();
    QVERIFY(view);
    view->setImage(makePage(QSize(1600, 800)));
    for (int i = 0; i < 8; ++i)
        view->zoomIn();
    shot(*view); // paints the overview, which places its thumbnail

    const Transforms before = transforms(*view);
    const QPoint step(4, 2);
    sendMouse(*view, QEvent::MouseButtonPress, press, Qt::LeftButton);
    QCOMPARE(view->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(*view, QEvent::MouseMove, press + step, Qt::LeftButton);
    sendMouse(*view, QEvent::MouseButtonRelease, press + step, Qt::NoButton);
    QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
    const Transforms after = transforms(*view);

    const QPointF shift(after.world.dx() - before.world.dx(), after.world.dy() - before.world.dy());
    if (!inOverview) {
        QVERIFY(qAbs(shift.x() - step.x()) < 0.01);
        QVERIFY(qAbs(shift.y() - step.y()) < 0.01);
    } else {
        // The frame of the visible part follows the mouse, so the image moves
        // the other way by the ratio of the screen zoom to the overview's scale.
        const double ratio = before.world.m11() / 0.15;
        QVERIFY2(qAbs(shift.x() + step.x() * ratio) < 0.05, qPrintable(QString::number(shift.x())));
        QVERIFY2(qAbs(shift.y() + step.y() * ratio) < 0.05, qPrintable(QString::number(shift.y())));
    }

    // A move without a button pans nothing.
    const Transforms still = transforms(*view);
    sendMouse(*view, QEvent::MouseMove, press + 3 * step, Qt::NoButton);
    QCOMPARE(transforms(*view).world, still.world);
}

void TestViewPort::keepZoom_data()
{
    QTest::addColumn<QSize>("secondSize");
    QTest::addColumn<QString>("tick");   // "" unticked, "toggle" by the action, "stored" from the settings
    QTest::addColumn<bool>("kept");

    QTest::newRow("ticked: same size keeps zoom and pan") << QSize(1600, 800) << "toggle" << true;
    QTest::newRow("ticked: another size starts from the fit") << QSize(800, 1600) << "toggle" << false;
    QTest::newRow("ticked in the stored settings: kept") << QSize(1600, 800) << "stored" << true;
    QTest::newRow("unticked: same size is fitted") << QSize(1600, 800) << "" << false;
    QTest::newRow("unticked: another size is fitted") << QSize(800, 1600) << "" << false;
}

void TestViewPort::keepZoom()
{
    QFETCH(QSize, secondSize);
    QFETCH(QString, tick);
    QFETCH(bool, kept);
    const bool ticked = !tick.isEmpty();

    const QString first = writeImage("keep-a.png", makePage(QSize(1600, 800)));
    const QString second = writeImage("keep-b.png", makePage(secondSize, QColor(200, 0, 0)));
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // The key holds the check mark, as the window shows it.
    if (tick == "stored")
        QSettings().setValue("NxViewPort/resetMatrix", true);
    auto view = makeView();
    QVERIFY(view);
    if (tick == "toggle") {
        QVERIFY2(!view->keepsZoom(), "a first start has the check mark off");
        view->toggleResetMatrix();
    }
    QCOMPARE(view->keepsZoom(), ticked);

    // Through the real loader thread.
    QVERIFY(loadAndWait(*view, [&] { view->loadFile(QFileInfo(first)); }, QSize(1600, 800)));
    for (int i = 0; i < 6; ++i)
        view->zoomIn();
    view->shiftLeft();
    view->shiftUp();
    const Transforms zoomed = transforms(*view);
    QVERIFY(zoomed.world.m11() > 1.7);

    QVERIFY(loadAndWait(*view, [&] { view->loadFile(QFileInfo(second)); }, secondSize));
    const Transforms now = transforms(*view);
    if (kept)
        QCOMPARE(now.world, zoomed.world);
    else
        QCOMPARE(now.world, QTransform());

    // The next start shows the same check mark.
    view.reset();
    QCOMPARE(QSettings().value("NxViewPort/resetMatrix").toBool(), ticked);
}

void TestViewPort::fullViewShowsZoomLabel()
{
    auto view = makeView();
    QVERIFY(view);
    view->setImage(makePage(QSize(1600, 1200)));
    QCOMPARE(transforms(*view).zoom(), 0.25);
    const QImage before = shot(*view);

    view->fullView();
    const QImage withLabel = shot(*view);
    QCOMPARE(transforms(*view).zoom(), 1.0);
    QVERIFY(withLabel != before);

    // The bottom-left label shows exactly what "100.0%" there looks like...
    view->setInfo("100.1%", 3000, 1);
    QVERIFY(shot(*view) != withLabel);
    view->setInfo("100.0%", 3000, 1);
    QCOMPARE(shot(*view), withLabel);

    // ...and it sits in the bottom-left corner.
    view->setInfo("100.0%", 1, 1);
    QTRY_VERIFY(shot(*view) != withLabel);
    const QRect label = difference(shot(*view), withLabel);
    QVERIFY2(label.left() <= 12 && label.bottom() >= viewSize.height() - 12 && label.right() < 200,
             qPrintable(QString("%1,%2 %3x%4").arg(label.x()).arg(label.y()).arg(label.width()).arg(label.height())));

    // Shown for three seconds (coarse timers may fire up to 5% early).
    const FastLabels fast;
    view->fullView();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(shot(*view), withLabel);
    QTRY_VERIFY(shot(*view) != withLabel);
    QVERIFY2(clock.elapsed() >= 2850 * FastLabels::scale, qPrintable(QString::number(clock.elapsed())));
}

void TestViewPort::setInfoLocations_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("location");
    QTest::addColumn<QPoint>("anchor");  // where the changed area is centred; (-1, -1): nothing shown

    QTest::newRow("centre") << 3000 << 0 << QPoint(200, 150);
    QTest::newRow("bottom left") << 3000 << 1 << QPoint(-2, -2);
    QTest::newRow("bottom right") << 3000 << 2 << QPoint(-3, -3);
    QTest::newRow("unknown location shows nothing") << 1000 << 5 << QPoint(-1, -1);
}

void TestViewPort::setInfoLocations()
{
    QFETCH(int, time);
    QFETCH(int, location);
    QFETCH(QPoint, anchor);

    auto view = makeView();
    QVERIFY(view);
    view->setImage(makePage(QSize(200, 100)));
    const QImage plain = shot(*view);

    view->setInfo("hello there", time, location);
    const QImage shown = shot(*view);
    if (anchor == QPoint(-1, -1)) {
        QCOMPARE(shown, plain);
        return;
    }

    const QRect box = difference(shown, plain);
    QVERIFY(!box.isEmpty());
    const QString where = QString("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    if (anchor == QPoint(-2, -2))
        QVERIFY2(box.left() >= 5 && box.left() <= 12 && box.bottom() >= 285, qPrintable(where));
    else if (anchor == QPoint(-3, -3))
        QVERIFY2(box.right() >= 387 && box.right() <= 395 && box.bottom() >= 285, qPrintable(where));
    else
        QVERIFY2(QLineF(QRectF(box).center(), QPointF(anchor)).length() <= 3, qPrintable(where));

    // The centred note is shown for three seconds with the default time
    // (coarse timers may fire up to 5% early).
    if (location == 0) {
        const FastLabels fast;
        QElapsedTimer clock;
        clock.start();
        view->setInfo("hello there");
        QCOMPARE(shot(*view), shown);
        QTRY_VERIFY(shot(*view) == plain);
        QVERIFY2(clock.elapsed() >= 2850 * FastLabels::scale, qPrintable(QString::number(clock.elapsed())));
    }
}

void TestViewPort::overview_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("fitted: none") << QSize(1600, 800) << 0 << false << false;
    QTest::newRow("zoomed beyond the fit: drawn") << QSize(1600, 800) << 3 << false << true;
    QTest::newRow("zoomed but still fitting: none") << QSize(200, 100) << 3 << false << false;
    QTest::newRow("hidden by the toggle: none") << QSize(1600, 800) << 3 << true << false;
}

void TestViewPort::overview()
{
    QFETCH(QSize, imageSize);
    QFETCH(int, zoomSteps);
    QFETCH(bool, hidden);
    QFETCH(bool, drawn);

    auto view = makeView();
    QVERIFY(view);
    if (hidden)
        view->toggleShowOverview();
    view->setImage(makePage(imageSize));
    for (int i = 0; i < zoomSteps; ++i)
        view->zoomIn();

    const QImage image = shot(*view);
    QCOMPARE(overviewFrameDrawn(image), drawn);
    QCOMPARE(visiblePartFrameDrawn(image), drawn);

    if (hidden) {
        // Showing it again draws it at once.
        view->toggleShowOverview();
        QVERIFY(overviewFrameDrawn(shot(*view)));
    }
}

void TestViewPort::smoothing_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("smoothed");

    QTest::newRow("150%") << 1.5 << true;
    QTest::newRow("exactly 200%") << 2.0 << true;
    QTest::newRow("just above 200%") << 2.01 << false;
    QTest::newRow("300%") << 3.0 << false;
}

void TestViewPort::smoothing()
{
    QFETCH(double, zoom);
    QFETCH(bool, smoothed);

    // A checkerboard of single pixels: smoothing blends it into greys.
    QImage board(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));

    auto view = makeView();
    QVERIFY(view);
    view->setImage(board);
    const Transforms t = transforms(*view);
    QCOMPARE(t.zoom(), 1.0);

    QTransform world;
    world.translate(200, 150);
    world.scale(zoom, zoom);
    world.translate(-200, -150);
    view->tcpSetTransforms(world, t.image);

    const int blended = blendedPixels(shot(*view), QRect(190, 140, 20, 20));
    if (smoothed)
        QVERIFY2(blended > 100, qPrintable(QString::number(blended)));
    else
        QCOMPARE(blended, 0);
}

void TestViewPort::navigationAnnouncedWhileAltHeld_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("op");
    QTest::addColumn<QSize>("arrives");

    // The folder holds nav-1 (300 x 200), nav-2 (200 x 150), nav-3 (100 x 80); nav-2 is current.
    QTest::newRow("next") << "loadNextFile" << 1 << QSize(100, 80);
    QTest::newRow("previous") << "loadPrevFile" << -1 << QSize(300, 200);
    QTest::newRow("first") << "loadFirst" << -32768 << QSize(300, 200);
    QTest::newRow("last") << "loadLast" << 32767 << QSize(100, 80);
}

void TestViewPort::navigationAnnouncedWhileAltHeld()
{
    QFETCH(QString, slot);
    QFETCH(int, op);
    QFETCH(QSize, arrives);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(makePage(QSize(300, 200)).save(folder.filePath("nav-1.png")));
    QVERIFY(makePage(QSize(200, 150)).save(folder.filePath("nav-2.png")));
    QVERIFY(makePage(QSize(100, 80)).save(folder.filePath("nav-3.png")));

    auto view = makeView();
    QVERIFY(view);
    QVERIFY(loadAndWait(*view, [&] { view->loadFile(QFileInfo(folder.filePath("nav-2.png"))); },
                        QSize(200, 150)));

    QSignalSpy announced(view.get(), &NxViewPort::sendNewFileSignal);
    QTest::keyPress(view.get(), Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(loadAndWait(*view, [&] { QMetaObject::invokeMethod(view.get(), qPrintable(slot)); }, arrives));
    QCOMPARE(announced.count(), 1);
    const QList<QVariant> args = announced.takeFirst();
    QCOMPARE(args.at(0).value<qint16>(), qint16(op));
    QCOMPARE(args.at(1).toString(), QString());

    // Without Alt the same navigation is not announced.
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    QMetaObject::invokeMethod(view.get(), "reloadFile");
    QVERIFY(loadAndWait(*view, [&] { QMetaObject::invokeMethod(view.get(), qPrintable(slot)); }, arrives));
    QCOMPARE(announced.count(), 0);

    // A peer's announcement is followed: first by op, then by name.
    QVERIFY(loadAndWait(*view, [&] { view->tcpLoadFile(-32768, QString()); }, QSize(300, 200)));
    QVERIFY(loadAndWait(*view, [&] { view->tcpLoadFile(0, folder.filePath("nav-3.png")); }, QSize(100, 80)));
}

void TestViewPort::printPageFitsTopLeft_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("printed");

    QTest::newRow("landscape image on a portrait page: full width") << QSize(400, 200) << QSize(300, 500) << QSize(300, 150);
    QTest::newRow("landscape image on a wide strip: full height") << QSize(400, 200) << QSize(800, 100) << QSize(200, 100);
    QTest::newRow("small image is enlarged") << QSize(40, 40) << QSize(300, 500) << QSize(300, 300);
}

void TestViewPort::printPageFitsTopLeft()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSize, page);
    QFETCH(QSize, printed);

    auto view = makeView();
    QVERIFY(view);
    view->setImage(makePage(imageSize));
    // Zoom and pan of the screen do not reach the page.
    view->zoomIn();
    view->shiftLeft();

    QImage sheet(page, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        view->printPage(&painter);
    }

    auto at = [&](int x, int y) { return sheet.pixel(x, y); };
    // The image's corners are at the sheet's top-left and at the printed size.
    QVERIFY(near(at(1, 1), pageColor));
    QVERIFY(near(at(printed.width() - 2, printed.height() - 2), pageColor));
    // Beyond the printed size the sheet stays white.
    if (printed.width() < page.width())
        QCOMPARE(at(printed.width() + 1, printed.height() / 2), qRgb(255, 255, 255));
    if (printed.height() < page.height())
        QCOMPARE(at(printed.width() / 2, printed.height() + 1), qRgb(255, 255, 255));
    // The stripes land at a quarter and three quarters of the printed width.
    const int row = printed.height() / 2;
    QVERIFY(near(at(printed.width() / 4, row), leftStripe, 80));
    QVERIFY(near(at(3 * printed.width() / 4, row), rightStripe, 80));
}

void TestViewPort::printToPdf()
{
    auto view = makeView();
    QVERIFY(view);
    const QImage page = makePage(QSize(1600, 800));
    view->setImage(page);

    const QString pdf = dir.filePath("print.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    QPainter painter(&printer);
    const QRect printable = painter.viewport();
    QVERIFY(!printable.isEmpty());
    view->printPage(&painter);
    // The image is mapped onto the largest rectangle of its shape that fits
    // the printable area, from its top-left corner.
    QCOMPARE(painter.window(), page.rect());
    QCOMPARE(painter.viewport(), QRect(printable.topLeft(), page.size().scaled(printable.size(), Qt::KeepAspectRatio)));
    QCOMPARE(painter.viewport().width(), printable.width());
    QVERIFY(painter.end());

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    const QRegularExpression pageObject("/Type\\s*/Page(?!s)");
    QCOMPARE(QString::fromLatin1(bytes).count(pageObject), 1);
    QVERIFY(bytes.contains("/Subtype /Image"));
}

GLYPHMARK_TEST_MAIN(TestViewPort)
#include "tst_viewport.moc"
