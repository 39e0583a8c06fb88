// Painting word regions with their texts: one paint of the annotation view at
// 1,000, 10,000 and 50,000 regions, fitted and at 400 % of the image's pixels
// (where few of them are in view), against painting the bare page image in the
// same run; the first paint after the view changed (nothing drawn before can
// be reused) beside the paints that follow; what a mouse move from one word to
// the next costs and repaints, fitted and at 400 %; and the hit test alone
// (the region under the mouse), against the same test on a page of one region.
// Beside them, the first paint of a page that has just arrived (its words never
// laid out before), fitted, against that of a page without regions; --arrivals
// prints only these.
//
// Two pages: "grid", 50 narrow words a row in a 1000 x 800 view, painted the
// way the window paints (QWidget::render: image, regions, overview, notes);
// "words", the word layout of bench_responsiveness (85 words a row on an A4
// page at 300 dpi, words about 4 pixels high when fitted, so that every text
// is drawn) in a 1600 x 1000 view, painted both ways: through render() and,
// as bench_responsiveness does, by calling draw() on a canvas of the view's
// size.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/paint/bench_paint [--runs N] [--arrivals]

#include "gttool/NxGT.h"
#include "view/NxViewPortGt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mrk;

namespace {

Q_LOGGING_CATEGORY(lcBenchPaint, "glyphmark.bench.paint", QtInfoMsg)

const QSize a4(2480, 3508);

// 50 words a row over the page, each 80 % of its cell wide and 60 % high.
NxGT *gridPage(int words)
{
    auto *gt = new NxGT("bench-1.png");
    gt->imageWidth = a4.width();
    gt->imageHeight = a4.height();
    const int perRow = 50;
    const float w = float(a4.width() - 200) / perRow;
    const float h = float(a4.height() - 200) / float((words + perRow - 1) / perRow);
    for (int i = 0; i < words; ++i) {
        const float x = 100 + (i % perRow) * w;
        const float y = 100 + (i / perRow) * h;
        NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + w * 0.8, y), QPointF(x + w * 0.8, y + h * 0.6),
                                QPointF(x, y + h * 0.6)}),
                     1);
        r.text = "word" + std::to_string(i);
        r.contentType = i % 7;
        gt->regions.push_back(r);
    }
    return gt;
}

// The layout bench_responsiveness writes: square-ish cells over the whole
// page, words of 2 to 9 random letters, content types 1 to 6.
NxGT *wordPage(int words, quint32 seed = 1)
{
    auto *gt = new NxGT("bench-1.png");
    gt->imageWidth = a4.width();
    gt->imageHeight = a4.height();
    QRandomGenerator rng(seed);
    const int columns = qMax(1, int(std::ceil(std::sqrt(words * double(a4.width()) / a4.height()))));
    const int rows = (words + columns - 1) / columns;
    const double cellW = double(a4.width()) / columns;
    const double cellH = double(a4.height()) / qMax(rows, 1);
    for (int i = 0; i < words; ++i) {
        const double x = (i % columns) * cellW + cellW * 0.1;
        const double y = (i / columns) * cellH + cellH * 0.2;
        const double w = cellW * 0.8;
        const double h = cellH * 0.5;
        NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}), 1);
        const int letters = int(rng.bounded(2, 10));
        for (int k = 0; k < letters; ++k)
            r.text += char('a' + rng.bounded(26));
        r.contentType = 1 + i % 6;
        gt->regions.push_back(r);
    }
    return gt;
}

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// Paints through the widget, as the window does.
struct RenderPaint {
    QWidget *w;
    QImage target;
    explicit RenderPaint(QWidget *w) : w(w), target(w->size(), QImage::Format_ARGB32_Premultiplied) {}
    void operator()() { w->render(&target); }
};

// Paints by calling draw() under the view's transform, as bench_responsiveness does.
struct DrawPaint {
    NxViewPortGt *view;
    QTransform world;
    QImage canvas;
    explicit DrawPaint(NxViewPortGt *v) : view(v), canvas(v->size(), QImage::Format_ARGB32_Premultiplied) {}
    void operator()()
    {
        canvas.fill(QColor(0xf0, 0xf0, 0xf0));
        QPainter painter(&canvas);
        painter.setWorldTransform(world);
        if (world.m11() * fitScale <= 2)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        view->draw(&painter);
    }
    double fitScale = 1;
};

// Counts the viewport's paints and the pixels they cover.
struct PaintWatch : QObject {
    qint64 pixels = 0;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

void sendMove(QWidget *w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

int runs = 9;

// One hit test, ms: the region under a point of the view (the middle of the
// view unless given), the median of runs batches of 200.
double hitTest(const NxViewPortGt &view, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = view.rect().center();
    std::vector<double> t;
    volatile const void *sink = nullptr;
    for (int i = 0; i < runs; ++i) {
        t.push_back(timed([&] {
            for (int k = 0; k < 200; ++k)
                sink = view.regionAt(at + QPoint(k % 2, 0));
        }) / 200);
    }
    (void)sink;
    return median(t);
}

void row(const QString &name, double ms, double reference)
{
    std::printf("%-56s %9.2f %9.2f\n", qPrintable(name), ms, ms / reference);
}

// Figures of microseconds (the hit test alone), in the category
// glyphmark.bench.paint, off unless switched on with
// QT_LOGGING_RULES="glyphmark.bench.paint.debug=true".
void fineRow(const QString &name, double ms, double reference)
{
    qCDebug(lcBenchPaint, "%-56s %9.4f %9.2f", qPrintable(name), ms, ms / reference);
}

// The first paint of a page just arrived, by draw() on a canvas of the view's
// size as bench_responsiveness times it: every page a new one of words never
// painted before (their letters drawn anew per page), against pages without
// regions in the same run.
void arrivals(QApplication &app, const QImage &img)
{
    NxViewPortGt view;
    view.resize(1600, 1000);
    view.show();
    app.processEvents();
    QTransform world;
    QTransform imgMatrix;
    QObject::connect(&view, &NxViewPort::sendTransformSignal, [&](QTransform w, QTransform i) {
        world = w;
        imgMatrix = i;
    });
    DrawPaint draw(&view);
    int seed = 1;
    const auto firstPaint = [&](NxGT *gt) {
        view.setImage(img.copy(), gt);
        view.tcpSynchronize();
        draw.world = world;
        draw.fitScale = imgMatrix.m11();
        const double ms = timed([&] { draw(); });
        app.processEvents();
        return ms;
    };
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i)
        bare.push_back(firstPaint(nullptr));
    const double reference = median(bare);
    qCDebug(lcBenchPaint, "words page, first paint of a page just arrived, fitted, 1600 x 1000 view, draw(); reference: a "
                "page without regions, %.2f ms",
                reference);
    qCDebug(lcBenchPaint, "%-56s %9s %9s", "figure", "ms", "x ref");
    for (int words : {1000, 10000, 50000}) {
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            // Every other page without regions, as a walk through a book meets them.
            t.push_back(firstPaint(wordPage(words, quint32(++seed))));
            firstPaint(nullptr);
        }
        const double ms = median(t);
        qCDebug(lcBenchPaint, "%-56s %9.2f %9.2f", qPrintable(QString("%1 regions, first paint of a page").arg(words)), ms,
                ms / reference);
        qCDebug(lcBenchPaint, "%-56s %9.2f ms", "  beyond the page without regions", ms - reference);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == "--runs")
            runs = qMax(3, args.at(i + 1).toInt());
    }
    const bool arrivalsOnly = args.contains("--arrivals");

    QImage img(a4, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Slowest 10,000-region paints: [0] a repaint with the page unchanged
    // (a mouse move, a drag of a handle, another window uncovering it),
    // [1] the first paint after an edit, [2] the first after a zoom step.
    double worst[3] = {0, 0, 0};
    QString worstName[3];

    arrivals(app, img);
    if (arrivalsOnly)
        return 0;

    for (int scene = 0; scene < 2; ++scene) {
        const bool grid = scene == 0;
        NxViewPortGt view;
        view.resize(grid ? QSize(1000, 800) : QSize(1600, 1000));
        view.show();
        app.processEvents();
        QTransform world;
        QTransform imgMatrix;
        QObject::connect(&view, &NxViewPort::sendTransformSignal, [&](QTransform w, QTransform i) {
            world = w;
            imgMatrix = i;
        });
        view.setImage(img, new NxGT("bench-1.png"));
        app.processEvents();
        view.tcpSynchronize();
        const double fit = imgMatrix.m11();
        // Zoom to 400 % of the image's pixels, centred on the page's middle.
        const auto zoom400 = [&] {
            view.resetView();
            view.zoom(float(4.0 / fit));
            view.tcpSynchronize();
        };
        const auto fitted = [&] {
            view.resetView();
            view.tcpSynchronize();
        };
        RenderPaint render(view.viewport());
        DrawPaint draw(&view);
        draw.fitScale = fit;
        // By reference: the paints read the transform set just before them.
        const std::function<void()> renderPaint = [&] { render(); };
        const std::function<void()> drawPaint = [&] { draw(); };
        const auto warm = [&](const std::function<void()> &paint) {
            draw.world = world;
            paint();
            std::vector<double> t;
            for (int i = 0; i < runs; ++i)
                t.push_back(timed(paint));
            return median(t);
        };
        // Every paint follows a change that leaves nothing painted before
        // of use: by turns the place asked for and one zoom step beyond it,
        // or by turns the first region picked and none.
        const auto cold = [&](const std::function<void()> &paint, const std::function<void()> &place, bool zoomStep) {
            std::vector<double> t;
            for (int i = 0; i < runs; ++i) {
                place();
                if (zoomStep && i % 2)
                    view.zoomIn();
                if (!zoomStep && i % 2)
                    view.selectRegion(0);
                if (!zoomStep && !(i % 2))
                    view.finishEditing();
                view.tcpSynchronize();
                draw.world = world;
                t.push_back(timed(paint));
            }
            view.finishEditing();
            return median(t);
        };

        // The reference: the page without regions, painted anew.
        const double bareFit = cold(renderPaint, fitted, true);
        const double bareZoom = cold(renderPaint, zoom400, true);
        std::printf("\n%s page, %d x %d view; reference: the bare page through render(), first paint: fitted %.2f ms, "
                    "at 400 %% %.2f ms\n",
                    grid ? "grid" : "words", view.width(), view.height(), bareFit, bareZoom);
        // The reference of the hit tests: the region under the mouse on a page of one region.
        view.setImage(img, grid ? gridPage(1) : wordPage(1));
        app.processEvents();
        const double bareHit = hitTest(view);
        std::printf("reference of the hit tests: a page of one region, %.5f ms\n", bareHit);
        std::printf("%-56s %9s %9s\n", "figure", "ms", "x ref");

        for (int words : {1000, 10000, 50000}) {
            view.setImage(img, grid ? gridPage(words) : wordPage(words));
            app.processEvents();
            for (int z = 0; z < 2; ++z) {
                const auto place = z == 0 ? std::function<void()>(fitted) : std::function<void()>(zoom400);
                const double bare = z == 0 ? bareFit : bareZoom;
                const QString at = QString("%1 regions, %2").arg(words).arg(z == 0 ? "fitted" : "400 %");
                place();
                const double r = warm(renderPaint);
                row(at + ", render", r, bare);
                const double re = cold(renderPaint, place, false);
                row(at + ", render, first paint after a pick", re, bare);
                const double rz = cold(renderPaint, place, true);
                row(at + ", render, first paint after a zoom step", rz, bare);
                if (!grid) {
                    place();
                    const double d = warm(drawPaint);
                    row(at + ", draw()", d, bare);
                    const double de = cold(drawPaint, place, false);
                    row(at + ", draw(), first paint after a pick", de, bare);
                }
                if (words == 10000) {
                    const double v[3] = {r, re, rz};
                    for (int k = 0; k < 3; ++k) {
                        if (v[k] > worst[k]) {
                            worst[k] = v[k];
                            worstName[k] = at;
                        }
                    }
                }
            }
            // A mouse move from one word to the next, as the window handles it
            // (the repaint included), fitted and at 400 %.
            const NxGT *gt = view.groundTruth();
            const auto centre = [&](int i) {
                const NxGtRegion &r = gt->regions[size_t(i)];
                QPointF c(0, 0);
                for (const NxVector &v : r.polygon)
                    c += QPointF(v.x, v.y);
                return view.imageToWidget(c / qreal(r.polygon.size())).toPoint();
            };
            const int middle = words / 2;
            for (int z = 0; z < 2; ++z) {
                const QString at = QString("%1 regions, %2").arg(words).arg(z == 0 ? "fitted" : "400 %");
                if (z == 0)
                    fitted();
                else
                    zoom400();
                view.bringIntoView(view.regionBox(middle) | view.regionBox(middle + 1));
                app.processEvents();
                PaintWatch watch;
                view.viewport()->installEventFilter(&watch);
                std::vector<double> t;
                for (int i = 0; i < runs; ++i) {
                    t.push_back(timed([&] {
                        sendMove(view.viewport(), centre(middle + (i % 2)));
                        app.processEvents();
                    }));
                }
                view.viewport()->removeEventFilter(&watch);
                const double area = double(view.viewport()->width()) * view.viewport()->height();
                row(at + ", mouse move to the next word", median(t), z == 0 ? bareFit : bareZoom);
                std::printf("%-56s %9.1f %%  (%d paints)\n", "  share of the view repainted per move",
                            watch.paints ? 100.0 * watch.pixels / watch.paints / area : 0.0, watch.paints);
                fineRow(at + ", hit test (region under the mouse)", hitTest(view, centre(middle)), bareHit);
            }
        }
    }
    std::printf("\n");
    const char *what[3] = {"repaint, page unchanged", "first paint after an edit", "first paint after a zoom step"};
    for (int k = 0; k < 3; ++k)
        std::printf("goal (10,000 regions paint in one frame, 16 ms), %s: %s (slowest: %s, %.2f ms)\n", what[k],
                    worst[k] <= 16 ? "holds" : "FAILS", qPrintable(worstName[k]), worst[k]);
    return 0;
}
