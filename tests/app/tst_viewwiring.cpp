/*
 * Drives real viewer windows with synthetic keys, drags and dialog input, and checks the result
 * through the window title, the signals of the view and grabbed pixels. Three images of different
 * sizes are written to a temporary folder once and are reopened by the tests. Loading ends some
 * time after the call that starts it, so the tests wait for a title naming the file and its size
 * before they send the next key. Stored settings are cleared before each test, so that a test does
 * not depend on what an earlier window saved.
 */
#include "TestSupport.h"

#include "app/NxDirViewerGt.h"
#include "loader/NxImageLoader.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

using mrk::NxDirViewerGt;
using mrk::NxViewPort;

namespace {

// Builds a plain page with a blue stripe four pixels wide, starting at a quarter of the width. For
// a 300 x 200 page the stripe covers x = 75 to 78 over the full height.
QImage page(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(size.width() / 4, 0, 4, size.height(), Qt::blue);
    return image;
}

// Gets the scale at which the page is painted. The call to tcpSynchronize() has to emit
// sendTransformSignal before it returns, because the spy is read at once. The horizontal scales of
// both transforms in the signal are multiplied, so 0.5 in one and 2 in the other would count as a
// zoom of 1.
double displayedZoom(NxViewPort *view)
{
    QSignalSpy spy(view, &NxViewPort::sendTransformSignal);
    view->tcpSynchronize();
    const QList<QVariant> args = spy.takeFirst();
    return args.at(0).value<QTransform>().m11() * args.at(1).value<QTransform>().m11();
}

// Delivers a drag enter and a drop as a drag would; the toolkit hands a drop
// only to the widget that accepted the drag. Returns whether the drop was taken.
bool drop(QWidget *target, QMimeData *data)
{
    const QPointF pos(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent event(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, once per row where a
// _data slot exists. The two init slots are the exception: initTestCase() runs once at the start,
// init() before each test and row.
class TestViewWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstImageOpensWithTheWindow();
    void keysNavigateTheFolder_data();
    void keysNavigateTheFolder();
    void altNavigationIsAnnounced();
    void viewKeysReachTheView();
    void keepZoomDoesWhatItSays_data();
    void keepZoomDoesWhatItSays();
    void droppedFileAndImageAreShown();
    void saveDialogIsKeptAndWrites();

private:
    std::unique_ptr<NxDirViewerGt> openWindow(const QString &file);
    QString title(const QString &name, QSize size) const
    {
        // The annotation window carries the modified mark in its title.
        return QString("%1 - %2 x %3[*] \u2014 Glyphmark").arg(name).arg(size.width()).arg(size.height());
    }

    // Holds a.png, b.png and c.png for the whole run; the folder is removed when the test object
    // is destroyed.
    QTemporaryDir dir;
};

void TestViewWiring::initTestCase()
{
    QVERIFY(dir.isValid());
    // The names set the folder order the navigation tests expect: a, b, c. The sizes differ so
    // that a title identifies its image, and c.png is large enough to be scaled down when it is
    // fitted.
    QVERIFY(page(QSize(300, 200), Qt::red).save(dir.filePath("a.png")));
    QVERIFY(page(QSize(200, 150), Qt::green).save(dir.filePath("b.png")));
    QVERIFY(page(QSize(1600, 1200), Qt::yellow).save(dir.filePath("c.png")));
}

void TestViewWiring::init()
{
    // Runs before each row too, so a setting stored by one window cannot change how the next one
    // starts.
    QSettings().clear();
}

// Opens an active window and, if a name is given, waits until that image is shown. It returns null
// on failure because QVERIFY can only be used in a function returning void; callers must check the
// pointer. With an empty name the window comes back without an image.
std::unique_ptr<NxDirViewerGt> TestViewWiring::openWindow(const QString &file)
{
    auto window = std::make_unique<NxDirViewerGt>();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    window->gtView()->setFocus();
    if (!file.isEmpty()) {
        // Read separately from the viewer, so the size expected in the title does not come from
        // the code under test.
        const QImage image(dir.filePath(file));
        window->gtView()->loadFile(QFileInfo(dir.filePath(file)), true);
        if (!QTest::qWaitFor([&] { return window->windowTitle() == title(file, image.size()); }, 5000))
            return nullptr;
    }
    return window;
}

void TestViewWiring::firstImageOpensWithTheWindow()
{
    // Read while the window is built: it arrives fitted as a page opened later, and the folder works.
    NxDirViewerGt early(nullptr, Qt::WindowFlags(), dir.filePath("a.png"));
    QVERIFY(QTest::qWaitForWindowActive(&early));
    QTRY_COMPARE(early.windowTitle(), title("a.png", QSize(300, 200)));
    auto later = openWindow("a.png");
    QVERIFY(later);
    // The fitted zoom depends on the size of the view. Both windows must have the same size, and
    // the layout must have settled, before their zooms can be compared.
    later->resize(early.size());
    QTRY_COMPARE(later->gtView()->size(), early.gtView()->size());
    QCOMPARE(displayedZoom(early.gtView()), displayedZoom(later->gtView()));

    // The second window took the activation when it opened; the key for the first one needs it
    // back.
    early.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&early));
    early.gtView()->setFocus();
    QTest::keyClick(&early, Qt::Key_Right);
    QTRY_COMPARE(early.windowTitle(), title("b.png", QSize(200, 150)));
}

void TestViewWiring::keysNavigateTheFolder_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("arrives");

    // Home starts from c.png and End from a.png, two steps from their targets. A key that moved by
    // only one page would arrive at b.png and fail.
    QTest::newRow("Right: next") << "a.png" << int(Qt::Key_Right) << "b.png";
    QTest::newRow("Left: previous") << "b.png" << int(Qt::Key_Left) << "a.png";
    QTest::newRow("Home: first") << "c.png" << int(Qt::Key_Home) << "a.png";
    QTest::newRow("End: last") << "a.png" << int(Qt::Key_End) << "c.png";
}

void TestViewWiring::keysNavigateTheFolder()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, arrives);

    auto window = openWindow(start);
    QVERIFY(window);
    QTest::keyClick(window.get(), Qt::Key(key));
    const QSize size = QImage(dir.filePath(arrives)).size();
    QTRY_COMPARE(window->windowTitle(), title(arrives, size));
}

void TestViewWiring::altNavigationIsAnnounced()
{
    auto window = openWindow("a.png");
    QVERIFY(window);
    NxViewPort *view = window->gtView();
    // Created after the first image has loaded, so only what the key steps emit is counted.
    QSignalSpy announced(view, &NxViewPort::sendNewFileSignal);

    // Alt goes down first, then Right with Alt still held.
    QTest::keyPress(view, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(window->windowTitle(), title("b.png", QSize(200, 150)));
    // The title is awaited first; by then the step is complete and a second announcement would
    // show in the count.
    QCOMPARE(announced.count(), 1);
    const QList<QVariant> args = announced.takeFirst();
    QCOMPARE(args.at(0).value<qint16>(), qint16(1));
    QCOMPARE(args.at(1).toString(), QString(""));
    QTest::keyRelease(view, Qt::Key_Alt, Qt::NoModifier);

    // Without Alt the step is not announced.
    QTest::keyClick(view, Qt::Key_Left);
    QTRY_COMPARE(window->windowTitle(), title("a.png", QSize(300, 200)));
    // takeFirst() emptied the spy above, so zero here means that the plain step added nothing.
    QCOMPARE(announced.count(), 0);
}

void TestViewWiring::viewKeysReachTheView()
{
    auto window = openWindow("c.png");
    QVERIFY(window);
    NxViewPort *view = window->gtView();
    const double fit = displayedZoom(view);
    // The fitted zoom must differ from 1, or the Ctrl+1 check below would pass without the key
    // doing anything.
    QVERIFY(fit < 1);

    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(qAbs(displayedZoom(view) - 1.0) < 1e-6);
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(displayedZoom(view), fit);
    // One step multiplies the zoom by 1.1: from a fit of 0.5 it would go to 0.55. Minus must then
    // lead back to the fitted value.
    QTest::keyClick(window.get(), Qt::Key_Plus);
    QVERIFY(qAbs(displayedZoom(view) / fit - 1.1) < 1e-5);
    QTest::keyClick(window.get(), Qt::Key_Minus);
    QCOMPARE(displayedZoom(view), fit);

    // N hides the overview; the image is zoomed in so that it would show.
    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    const QImage withOverview = view->grab().toImage();
    QTest::keyClick(window.get(), Qt::Key_N);
    const QImage without = view->grab().toImage();
    // Samples a point 20 pixels from the right edge and 5 from the top, inside the overview. Only
    // the N key lies between the two grabs, so a different colour there comes from hiding it.
    const int x = view->width() - 20;
    QVERIFY(withOverview.pixel(x, 5) != without.pixel(x, 5));
}

void TestViewWiring::keepZoomDoesWhatItSays_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked: the reloaded page keeps the zoom") << true;
    QTest::newRow("unticked: the reloaded page is fitted") << false;
}

void TestViewWiring::keepZoomDoesWhatItSays()
{
    QFETCH(bool, ticked);

    auto window = openWindow("c.png");
    QVERIFY(window);
    NxViewPort *view = window->gtView();
    QAction *keepZoom = nullptr;
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->text() == "Keep &Zoom")
            keepZoom = a;
    }
    QVERIFY(keepZoom);
    // Relies on init() having cleared the settings; the trigger below would otherwise untick the
    // action.
    QVERIFY(!keepZoom->isChecked());
    if (ticked)
        keepZoom->trigger();
    QCOMPARE(keepZoom->isChecked(), ticked);
    QCOMPARE(view->keepsZoom(), ticked);

    const double fit = displayedZoom(view);
    // Two steps give 1.21 times the fit, which keeps the two expected results of the reload
    // clearly apart.
    QTest::keyClick(window.get(), Qt::Key_Plus);
    QTest::keyClick(window.get(), Qt::Key_Plus);
    const double zoomed = displayedZoom(view);
    QVERIFY(zoomed > fit);

    // The same file again is a next image of the same size.
    QSignalSpy shown(view, &NxViewPort::windowTitleSignal);
    // The title text stays the same on a reload, so the arrival is recognised by the signal
    // instead.
    view->reloadFile();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(displayedZoom(view), ticked ? zoomed : fit);
}

void TestViewWiring::droppedFileAndImageAreShown()
{
    auto window = openWindow(QString());
    QVERIFY(window);

    QMimeData fileData;
    fileData.setUrls({QUrl::fromLocalFile(dir.filePath("b.png"))});
    QVERIFY(drop(window.get(), &fileData));
    QTRY_COMPARE(window->windowTitle(), title("b.png", QSize(200, 150)));

    QMimeData imageData;
    imageData.setImageData(page(QSize(123, 45), Qt::cyan));
    QSignalSpy shown(window->gtView(), &NxViewPort::windowTitleSignal);
    QVERIFY(drop(window.get(), &imageData));
    // No waiting here: image data needs no file to be loaded, and the page must be shown before
    // the drop returns.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.takeFirst().at(1).toString(), QString("123 x 45"));
    // The dropped image has no file any more to navigate from.
    QVERIFY(!window->gtView()->getLoader()->hasFile());
}

void TestViewWiring::saveDialogIsKeptAndWrites()
{
    auto window = openWindow("a.png");
    QVERIFY(window);
    QAction *save = nullptr;
    for (QAction *a : window->actions())
        if (a->text() == "&Save")
            save = a;
    QVERIFY(save);

    QPointer<QFileDialog> seen;
    QString proposedFilter;
    QString proposedDir;
    // Must be called before the action is triggered. The dialog blocks inside trigger(), and the
    // zero timer fires in the dialog's own event loop. Name and filter are captured by value
    // because they are gone by then.
    auto answer = [&](const QString &name, const QString &filter) {
        QTimer::singleShot(0, this, [&, name, filter] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Save Image"));
            if (seen)
                QCOMPARE(dialog, seen.data());
            seen = dialog;
            // What the dialog proposes has to be read before the filter is changed and the dialog
            // closed.
            proposedFilter = dialog->selectedNameFilter();
            proposedDir = dialog->directory().absolutePath();
            dialog->selectNameFilter(filter);
            // Typed by the user into the name field.
            auto *nameEdit = dialog->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(nameEdit);
            nameEdit->setText(name);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // possible, and being virtual it still runs the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        });
    };

    // Without a suffix the selected filter's first suffix is used.
    answer("out", "JPEG (*.jpg *.jpeg)");
    // Returns only after the dialog is answered, so the proposals and the file can be checked
    // directly. The typed "out" is written as out.jpg, while the title shows the name as typed.
    save->trigger();
    QCOMPARE(proposedFilter, QString("PNG (*.png)"));
    QCOMPARE(proposedDir, QDir(dir.path()).absolutePath());
    QImageReader jpeg(dir.filePath("out.jpg"));
    QCOMPARE(jpeg.format(), QByteArray("jpeg"));
    QCOMPARE(jpeg.size(), QSize(300, 200));
    QTRY_COMPARE(window->windowTitle(), title("out", QSize(300, 200)));

    // The same dialog comes back.
    answer("again.png", "PNG (*.png)");
    save->trigger();
    QVERIFY(QFileInfo::exists(dir.filePath("again.png")));
}

GLYPHMARK_TEST_MAIN(TestViewWiring)
#include "tst_viewwiring.moc"
