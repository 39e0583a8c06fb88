#include "BenchWindow.h"

#include "BenchProbe.h"

#include "app/NxDirViewerGt.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace bench {

BenchWindow::BenchWindow()
    : main(std::make_unique<mrk::NxDirViewerGt>())
{
    clock.start();
    main->resize(1600, 1000);
    main->show();
    view()->installEventFilter(this);
    // The title is the loader's last word on a page: image and page have reached the view before it.
    connect(loader(), &mrk::NxImageLoader::updateTitleSignal, this, [this]() {
        arrived = true;
        painted = false;
    });
    QCoreApplication::processEvents();
}

BenchWindow::~BenchWindow()
{
    if (main) {
        view()->removeEventFilter(this);
        main->close();
        main.reset();
    }
}

mrk::NxViewPortGt *BenchWindow::view() const
{
    return main->gtView();
}

mrk::NxLoader *BenchWindow::loader() const
{
    return static_cast<mrk::NxLoader *>(view()->getLoader());
}

bool BenchWindow::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Paint && arrived && !painted) {
        painted = true;
        // The paint runs inside the window's repaint, which flushes when every
        // widget has painted; a zero timer runs once that is over.
        QTimer::singleShot(0, this, [this]() {
            shownAt = clock.nsecsElapsed();
            arrived = false;
            ++pages;
        });
    }
    return QObject::eventFilter(object, event);
}

bool BenchWindow::waitForPages(int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (pages < count && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return pages >= count;
}

bool BenchWindow::open(const QString &path, int timeoutMs)
{
    const int before = pages;
    view()->loadFile(QFileInfo(path), true);
    return waitForPages(before + 1, timeoutMs);
}

double BenchWindow::step(int key, int timeoutMs)
{
    const int before = pages;
    const qint64 t0 = clock.nsecsElapsed();
    QTest::keyClick(main.get(), Qt::Key(key));
    if (!waitForPages(before + 1, timeoutMs))
        return -1;
    return (shownAt - t0) / 1e6;
}

double BenchWindow::moveMouse(QPoint pos)
{
    QWidget *target = view();
    QElapsedTimer t;
    t.start();
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // The repaint it asked for, painted and flushed.
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

} // namespace bench
