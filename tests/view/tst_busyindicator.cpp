/*
 * Holds an image load at its decode step and watches the view's busy mark: hidden at first, shown
 * and turning while the load waits, gone once it may finish. The waits keep the event loop
 * running, so the mark can turn while the load is held.
 */
#include "TestSupport.h"
#include "loader/WorkGate.h"

#include "loader/NxImageLoader.h"
#include "view/NxViewPort.h"

#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using mrk::NxImageLoader;
using mrk::NxViewPort;

// The view's busy mark: a load that takes long shows a turning mark over the
// page until the page arrives, while the window keeps running.
class TestBusyIndicator : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    void slowLoadShowsTurningMarkUntilThePageArrives()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("slow.png");
        QImage picture(QSize(300, 200), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(path));

        // Destruction runs backwards: the guard opens the gate, then the view goes, then the gate.
        // A check that fails early thus does not take the view down with its load still held.
        WorkGate gate;
        auto view = std::make_unique<NxViewPort>();
        const auto releaseFirst = qScopeGuard([&gate] { gate.release(); });
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy title(view->getLoader(), &NxImageLoader::updateTitleSignal);
        QWidget *mark = view->findChild<QWidget *>("NxBusyIndicator");
        QVERIFY(mark);
        QVERIFY(!mark->isVisible());

        // Set before the load starts, or the decode could pass before anything holds it.
        gate.hold("decode", QFileInfo(path).absoluteFilePath());
        view->loadFile(QFileInfo(path));
        QTRY_VERIFY(gate.isHolding());
        QTRY_VERIFY(mark->isVisible());

        // Drawn over the page, in the middle of the view.
        const QRect where = mark->geometry();
        QVERIFY(view->rect().contains(where));
        QVERIFY(qAbs(where.center().x() - view->width() / 2) <= 1);
        const QImage shot = view->grab().toImage();
        QCOMPARE(QColor(shot.pixel(where.topLeft() + QPoint(1, 1))), QColor(50, 50, 50));
        // And it turns.
        const QImage before = mark->grab().toImage();
        QTRY_VERIFY(mark->grab().toImage() != before);
        // Still held, so the turning was seen during the load and not after it.
        QVERIFY(gate.isHolding());

        gate.release();
        QTRY_COMPARE(title.size(), 1);
        QTRY_VERIFY(!mark->isVisible());
        QVERIFY(!gate.gaveUp());
    }
};

GLYPHMARK_TEST_MAIN(TestBusyIndicator)
#include "tst_busyindicator.moc"
