#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"
#include "panels/NxGtWidget.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxInfoLabel.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace mrk;

namespace {

QPolygonF box(qreal x, qreal y, qreal w, qreal h)
{
    return QPolygonF() << QPointF(x, y) << QPointF(x + w, y) << QPointF(x + w, y + h) << QPointF(x, y + h);
}

NxGtRegion word(const QPolygonF &outline, int contentType, const std::string &text = "word")
{
    NxGtRegion r(outline, 1);
    r.contentType = contentType;
    r.text = text;
    return r;
}

void hover(QWidget *w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The viewport's paint events: how many, and the pixels they asked for.
struct PaintWatch : QObject
{
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }
    void reset()
    {
        paints = 0;
        painted = QRegion();
    }
};

// Colours of the types as a region's fill shows them: at alpha 70 over white.
QColor overWhite(int r, int g, int b)
{
    const auto blend = [](int c) { return (c * 70 + 255 * (255 - 70)) / 255; };
    return QColor(blend(r), blend(g), blend(b));
}
const QColor printed = overWhite(51, 76, 96);
const QColor undefinedRed = overWhite(200, 0, 0);
const QColor manuscript = overWhite(102, 151, 191);

} // namespace

// The annotation view paints its page from a picture kept between paints.
// What is on screen must follow every change of the page, the zoom and the
// image, and a hover must repaint no more than its note.
class TestRegionLayer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NxViewPortGt> view;
    QWidget *canvas() const { return view->viewport(); }

    void showPage(const std::vector<NxGtRegion> &regions, QColor paper = Qt::white)
    {
        QImage img(QSize(800, 600), QImage::Format_RGB32);
        img.fill(paper);
        auto *gt = new NxGT("page-1.png");
        gt->imageWidth = 800;
        gt->imageHeight = 600;
        gt->regions = regions;
        view->setImage(img, gt);
    }

    // The colour in the middle of region index where the view draws it now:
    // its fill over the white page.
    QColor fillOf(int index) const
    {
        const QPoint c = view->regionOnScreen(index).center().toPoint();
        return canvas()->grab().toImage().pixelColor(c);
    }

    // What the screen shows of the view, against a paint of the whole view
    // now: equal when the repaints left nothing stale. Only the part right of
    // the panels, which are widgets of their own.
    void checkScreenIsFresh()
    {
        QApplication::processEvents();
        const QImage screen = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen.size(), fresh.size());
        const QWidget *panels = view->attributeWidget();
        const int from = panels->isVisible() && panels->parentWidget() == view.get() ? panels->geometry().right() + 1 : 0;
        QVERIFY(from < 500);
        const QRect compared(from, 0, fresh.width() - from, fresh.height());
        QCOMPARE(screen.copy(compared), fresh.copy(compared));
    }

private slots:
    void init()
    {
        view.reset(new NxViewPortGt());
        view->resize(800, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void cleanup() { view.reset(); }

    void pictureFollowsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("edit of the type") << "edit" << undefinedRed;
        QTest::newRow("undo of the edit") << "undo" << printed;
        QTest::newRow("redo of the edit") << "redo" << undefinedRed;
        QTest::newRow("region moved") << "move" << printed;
        QTest::newRow("zoom") << "zoom" << printed;
        QTest::newRow("pan at a zoom") << "pan" << printed;
        QTest::newRow("new page") << "page" << manuscript;
        QTest::newRow("view resized") << "resize" << printed;
    }

    void pictureFollowsChanges()
    {
        QFETCH(QString, change);
        QFETCH(QColor, expected);
        // Half-pixel coordinates put the one-pixel outline on whole pixels.
        showPage({word(box(300.5, 300.5, 100, 40), 1)});
        const QRectF before = view->regionOnScreen(0);
        QVERIFY(near(fillOf(0), printed, 2));

        NxPageDocument *doc = view->document();
        NxGtRegion red = doc->region(0);
        red.contentType = 0;
        if (change == "edit" || change == "undo" || change == "redo") {
            QVERIFY(doc->push(NxPageCommand::changeRegion(doc, 0, red, "Type")));
            if (change != "edit") {
                QVERIFY(near(fillOf(0), undefinedRed, 2));
                doc->undo();
            }
            if (change == "redo") {
                QVERIFY(near(fillOf(0), printed, 2));
                doc->redo();
            }
        } else if (change == "move") {
            NxGtRegion moved = doc->region(0);
            for (NxVector &v : moved.polygon)
                v.x -= 200;
            QVERIFY(doc->push(NxPageCommand::changeRegion(doc, 0, moved, "Move")));
        } else if (change == "zoom") {
            view->zoom(2.0f, QPointF(100, 100));
        } else if (change == "pan") {
            view->zoom(2.0f, before.center());
            QVERIFY(near(fillOf(0), printed, 2));
            // Until the region is drawn clear of where it was.
            for (int i = 0; i < 20 && view->regionOnScreen(0).intersects(before); ++i) {
                view->shiftLeft();
                view->shiftUp();
            }
            QVERIFY(!view->regionOnScreen(0).intersects(before));
        } else if (change == "page") {
            showPage({word(box(200.5, 200.5, 100, 40), 2)});
        } else if (change == "resize") {
            view->resize(700, 500);
            QApplication::processEvents();
        }
        if (change == "move" || change == "zoom" || change == "pan" || change == "page" || change == "resize")
            QVERIFY2(view->regionOnScreen(0) != before, "the region is drawn elsewhere now");
        QVERIFY2(near(fillOf(0), expected, 2), qPrintable(fillOf(0).name()));
        // Where it was drawn before shows the paper again.
        const QRectF now = view->regionOnScreen(0);
        if (!now.intersects(before) && canvas()->rect().contains(before.center().toPoint()))
            QCOMPARE(canvas()->grab().toImage().pixelColor(before.center().toPoint()), QColor(Qt::white));
    }

    void editedPageLooksAsIfPaintedAfresh()
    {
        // Dense words whose texts overlap their neighbours, so that a change
        // of one reaches into the others.
        std::vector<NxGtRegion> regions;
        for (int i = 0; i < 300; ++i) {
            const qreal x = 20 + (i % 20) * 38;
            const qreal y = 40 + (i / 20) * 36;
            regions.push_back(word(box(x, y, 30, 14), i % 7, "w" + std::to_string(i * 37)));
        }
        showPage(regions);
        canvas()->grab();
        NxPageDocument *doc = view->document();
        const auto edit = [&](int index, const std::function<void(NxGtRegion &)> &change) {
            NxGtRegion r = doc->region(index);
            change(r);
            QVERIFY(doc->push(NxPageCommand::changeRegion(doc, index, r, "Edit")));
            canvas()->grab();
        };
        CHECKED(edit(45, [](NxGtRegion &r) {
            for (NxVector &v : r.polygon) {
                v.x += 57;
                v.y += 21;
            }
        }));
        CHECKED(edit(46, [](NxGtRegion &r) { r.text = "a-much-longer-word-than-before"; }));
        CHECKED(edit(120, [](NxGtRegion &r) { r.contentType = 3; }));
        CHECKED(edit(200, [](NxGtRegion &r) { r.text.clear(); }));
        view->selectRegion(150);
        canvas()->grab();
        doc->undo();
        canvas()->grab();
        view->finishEditing();
        const QImage edited = canvas()->grab().toImage();

        // A view that never painted this page before.
        NxViewPortGt fresh;
        fresh.resize(view->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QImage img(QSize(800, 600), QImage::Format_RGB32);
        img.fill(Qt::white);
        auto *gt = new NxGT("page-1.png");
        gt->imageWidth = 800;
        gt->imageHeight = 600;
        gt->regions = doc->page().regions;
        fresh.setImage(img, gt);
        QCOMPARE(edited, fresh.viewport()->grab().toImage());
    }

    void rotatedImageIsPainted()
    {
        // Through the loader, as the rotation commands do it.
        QTemporaryDir dir;
        QImage img(QSize(800, 400), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter(&img).fillRect(0, 0, 400, 400, Qt::black);
        const QString file = QDir(dir.path()).filePath("page-1.png");
        QVERIFY(img.save(file));
        view->loadFile(QFileInfo(file));
        // Wide page: black left half, white right half.
        QTRY_VERIFY(canvas()->grab().toImage().pixelColor(200, 300) == QColor(Qt::black));
        QCOMPARE(canvas()->grab().toImage().pixelColor(600, 300), QColor(Qt::white));
        view->rotateCW();
        // Tall page: black upper half; its old right half is white now.
        QTRY_VERIFY(canvas()->grab().toImage().pixelColor(400, 150) == QColor(Qt::black));
        QCOMPARE(canvas()->grab().toImage().pixelColor(400, 450), QColor(Qt::white));
    }

    void hoverRepaintsOnlyTheNote()
    {
        // Regions of types with names of different lengths, far from the
        // note's corner.
        showPage({word(box(300, 100, 100, 40), 1), word(box(300, 200, 100, 40), 6), word(box(300, 300, 100, 40), 4),
                  word(box(300, 400, 100, 40), 5)});
        QApplication::processEvents();
        PaintWatch watch;
        canvas()->installEventFilter(&watch);

        hover(canvas(), QPoint(350, 120));
        QTRY_VERIFY(watch.paints > 0);
        CHECKED(checkScreenIsFresh());

        // A longer name, a shorter one, one of the same length ("Other"
        // after "Image"), and back.
        const QList<QPoint> next = {QPoint(350, 220), QPoint(350, 120), QPoint(350, 320), QPoint(350, 420),
                                    QPoint(350, 120)};
        for (const QPoint &p : next) {
            watch.reset();
            hover(canvas(), p);
            QTRY_VERIFY(watch.paints > 0);
            const QRect area = watch.painted.boundingRect();
            QVERIFY2(area.right() == canvas()->width() - 1 && area.bottom() == canvas()->height() - 1,
                     "the note's corner");
            QVERIFY2(area.width() < 400 && area.height() < 100,
                     qPrintable(QString("repainted %1 x %2").arg(area.width()).arg(area.height())));
            CHECKED(checkScreenIsFresh());
        }

        // Within the same region nothing changes, so nothing is painted.
        watch.reset();
        hover(canvas(), QPoint(360, 125));
        QApplication::processEvents();
        QCOMPARE(watch.paints, 0);

        // Off the regions the note goes, and only its corner is repainted.
        watch.reset();
        hover(canvas(), QPoint(700, 50));
        QTRY_VERIFY(watch.paints > 0);
        QVERIFY(watch.painted.boundingRect().width() < 400);
        CHECKED(checkScreenIsFresh());
        canvas()->removeEventFilter(&watch);
    }

    void noteAreaCoversWhatIsDrawn_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("text");
        QTest::newRow("bottom right, short") << 2 << "Image";
        QTest::newRow("bottom right, long") << 2 << "Table: Registration Number";
        QTest::newRow("centre") << 0 << "Saved page-1.xml";
    }

    void noteAreaCoversWhatIsDrawn()
    {
        QFETCH(int, location);
        QFETCH(QString, text);
        QWidget owner;
        owner.resize(600, 300);
        NxInfoLabel label(&owner, QString(), location);
        label.setText(text, -1);
        QImage image(owner.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        label.draw(&painter);
        painter.end();
        QRect drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!drawn.isEmpty());
        QVERIFY2(label.areaFor(text).contains(drawn), "predicted before the draw");
        QVERIFY2(label.drawnArea().contains(drawn), "reported after the draw");
        // A text too wide for its owner is shrunk to fit: all of the owner may change.
        QCOMPARE(label.areaFor(QString(200, QChar('W'))), owner.rect());
    }
};

GLYPHMARK_TEST_MAIN(TestRegionLayer)
#include "tst_regionlayer.moc"
