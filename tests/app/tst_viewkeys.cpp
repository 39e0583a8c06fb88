#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxAccelerators.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace mrk;

// Moving about a zoomed page from the keyboard in the real window: page-wise
// moves, the arrow steps, the zoom keys around the mouse, where the overview
// goes, and the keyboard reaching every button of the window's dialogs.
class TestViewKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    std::unique_ptr<QSignalSpy> titles;
    // A tall page, as scans are: fitted into the view by its height.
    const QSize pageSize{1200, 1800};

    NxViewPortGt *view() const { return win->gtView(); }
    QWidget *canvas() const { return view()->viewport(); }

    // Both transforms, through the view's synchronisation interface.
    QTransform toWidget() const
    {
        QSignalSpy spy(view(), &NxViewPort::sendTransformSignal);
        view()->tcpSynchronize();
        const QList<QVariant> args = spy.takeFirst();
        return args.at(1).value<QTransform>() * args.at(0).value<QTransform>();
    }
    // The page's outline in widget pixels.
    QRectF pageOnScreen() const { return toWidget().mapRect(QRectF(QPointF(0, 0), QSizeF(pageSize))); }

    void openWindow(const QImage &page, const QString &name)
    {
        QVERIFY(page.save(dir.filePath(name)));
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        view()->loadFile(QFileInfo(dir.filePath(name)), true);
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(name + " - "));
        QTRY_VERIFY(view()->groundTruth());
    }

    QImage blankPage() const
    {
        QImage page(pageSize, QImage::Format_RGB32);
        page.fill(Qt::white);
        return page;
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Zoomed with the keys until the page is twice as wide as the view.
    void zoomIn()
    {
        for (int i = 0; i < 40 && pageOnScreen().width() < 2 * view()->width(); ++i)
            CHECKED(key(Qt::Key_Plus));
        QVERIFY(pageOnScreen().width() >= 2 * view()->width());
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        if (win) {
            win->close();
            delete win;
        }
    }

    void pageWiseMoves_data()
    {
        QTest::addColumn<int>("down");
        QTest::addColumn<Qt::KeyboardModifiers>("downModifiers");
        QTest::addColumn<int>("up");
        QTest::addColumn<Qt::KeyboardModifiers>("upModifiers");
        QTest::newRow("PageDown, PageUp") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << int(Qt::Key_PageUp)
                                          << Qt::KeyboardModifiers();
        QTest::newRow("Space, Shift+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << int(Qt::Key_Space)
                                            << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void pageWiseMoves()
    {
        QFETCH(int, down);
        QFETCH(Qt::KeyboardModifiers, downModifiers);
        QFETCH(int, up);
        QFETCH(Qt::KeyboardModifiers, upModifiers);

        CHECKED(openWindow(blankPage(), "tall-1.png"));
        // The mouse away from the page: the zoom keys zoom around the middle.
        sendMouse(canvas(), QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
        CHECKED(zoomIn());
        const double H = view()->height();

        // To the top of the page first.
        for (int i = 0; i < 30 && pageOnScreen().top() < -0.5; ++i)
            CHECKED(key(up, upModifiers));
        QVERIFY(qAbs(pageOnScreen().top()) < 0.5);

        // One screen less a tenth per press, the last one to the page's bottom edge.
        const double height = pageOnScreen().height();
        double top = pageOnScreen().top();
        int presses = 0;
        while (pageOnScreen().bottom() > H + 0.5 && presses < 100) {
            CHECKED(key(down, downModifiers));
            const double moved = top - pageOnScreen().top();
            top = pageOnScreen().top();
            ++presses;
            if (pageOnScreen().bottom() > H + 0.5)
                QVERIFY2(qAbs(moved - 0.9 * H) < 1, qPrintable(QString::number(moved)));
        }
        QVERIFY(qAbs(pageOnScreen().bottom() - H) < 0.5);
        QCOMPARE(presses, int(std::ceil((height - H) / (0.9 * H) - 1e-9)));
        // At the bottom a further press leaves the page as it is.
        CHECKED(key(down, downModifiers));
        QVERIFY(qAbs(pageOnScreen().bottom() - H) < 0.5);

        // And back up, to the top edge and no further.
        for (int i = 0; i < presses; ++i)
            CHECKED(key(up, upModifiers));
        QVERIFY(qAbs(pageOnScreen().top()) < 0.5);
        CHECKED(key(up, upModifiers));
        QVERIFY(qAbs(pageOnScreen().top()) < 0.5);
    }

    void arrowStepScalesWithTheView()
    {
        CHECKED(openWindow(blankPage(), "tall-2.png"));
        sendMouse(canvas(), QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
        CHECKED(zoomIn());
        const QRectF before = pageOnScreen();
        CHECKED(key(Qt::Key_Down, Qt::ControlModifier));
        QVERIFY(qAbs(before.top() - pageOnScreen().top() - view()->height() / 8.0) < 1);
        CHECKED(key(Qt::Key_Right, Qt::ControlModifier));
        QVERIFY(qAbs(before.left() - pageOnScreen().left() - view()->width() / 8.0) < 1);
        // The same part of the screen after a further zoom.
        CHECKED(key(Qt::Key_Plus));
        const QRectF zoomed = pageOnScreen();
        CHECKED(key(Qt::Key_Up, Qt::ControlModifier));
        QVERIFY(qAbs(pageOnScreen().top() - zoomed.top() - view()->height() / 8.0) < 1);
    }

    void zoomKeysZoomAroundTheMouse_data()
    {
        QTest::addColumn<int>("zoomKey");
        QTest::newRow("+") << int(Qt::Key_Plus);
        QTest::newRow("-") << int(Qt::Key_Minus);
    }
    void zoomKeysZoomAroundTheMouse()
    {
        QFETCH(int, zoomKey);
        CHECKED(openWindow(blankPage(), "tall-3.png"));
        CHECKED(zoomIn());
        // The top lines of the page under the mouse.
        const QPointF mouse(view()->width() * 0.3, view()->height() * 0.2);
        sendMouse(canvas(), QEvent::MouseMove, mouse, Qt::NoButton, Qt::NoButton);
        const QPointF onPage = toWidget().inverted().map(mouse);
        CHECKED(key(zoomKey));
        const QPointF after = toWidget().map(onPage);
        QVERIFY2(QLineF(after, mouse).length() < 1.5,
                 qPrintable(QString("%1,%2").arg(after.x()).arg(after.y())));

        // Away from the page (the mouse has left the view) the middle of the view stays.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas(), &leave);
        const QPointF middle(view()->width() * 0.5, view()->height() * 0.5);
        const QPointF atMiddle = toWidget().inverted().map(middle);
        CHECKED(key(zoomKey));
        QVERIFY(QLineF(toWidget().map(atMiddle), middle).length() < 1.5);
    }

    void overviewGoesWhereItHidesTheLeast()
    {
        // Text in the second quarter of the page's width, near its top; the rest blank.
        QImage page = blankPage();
        QPainter painter(&page);
        for (int y = 40; y < pageSize.height() / 3; y += 30)
            painter.fillRect(QRect(pageSize.width() / 4, y, pageSize.width() / 4, 14), Qt::black);
        painter.end();
        CHECKED(openWindow(page, "overview-1.png"));
        sendMouse(canvas(), QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
        CHECKED(zoomIn());
        // The top left of the page in view: the text lies under the view's top right corner.
        for (int i = 0; i < 40 && pageOnScreen().left() < -0.5; ++i)
            CHECKED(key(Qt::Key_Left, Qt::ControlModifier));
        for (int i = 0; i < 40 && pageOnScreen().top() < -0.5; ++i)
            CHECKED(key(Qt::Key_Up, Qt::ControlModifier));

        // The overview's light grey frame: not in the top right, over the text.
        const QImage shot = view()->grab().toImage();
        const auto frameAt = [&](int left) {
            int grey = 0;
            for (int x = left + 5; x < left + int(view()->width() * 0.15) - 5; ++x)
                if (QColor(shot.pixel(x, 5)) == QColor(200, 200, 200))
                    ++grey;
            return grey > 20;
        };
        QVERIFY(!frameAt(view()->width() - int(view()->width() * 0.15) - 5));
        QVERIFY(frameAt(5));
    }

    void dialogButtonsHaveAccelerators()
    {
        CHECKED(openWindow(blankPage(), "reload-1.png"));
        CHECKED(key(Qt::Key_2));
        const QPointF middle(view()->width() * 0.5, view()->height() * 0.5);
        drag(canvas(), {middle, middle + QPointF(30, 15), middle + QPointF(60, 30)});
        QTRY_VERIFY(win->isWindowModified());

        // The question F5 asks about the unsaved change.
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QAbstractButton *cancel = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                texts << button->text();
                if (box->buttonRole(button) == QMessageBox::RejectRole)
                    cancel = button;
            }
            QVERIFY(cancel);
            cancel->click();
        });
        CHECKED(key(Qt::Key_F5));
        QTRY_COMPARE(texts.size(), 3);
        QSet<QChar> letters;
        for (const QString &text : texts) {
            const int at = text.indexOf('&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            letters.insert(text[at + 1].toLower());
        }
        QCOMPARE(letters.size(), 3);
        QVERIFY(win->isWindowModified());
    }

    void acceleratorsAreChosenOnce_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QStringList{"Save", "Discard", "Cancel"} << QStringList{"&Save", "&Discard", "&Cancel"};
        QTest::newRow("one taken") << QStringList{"&Retry", "Save a copy as...", "Discard changes", "Cancel"}
                                   << QStringList{"&Retry", "&Save a copy as...", "&Discard changes", "&Cancel"};
        QTest::newRow("same first letter") << QStringList{"Save", "Save all", "Skip"}
                                           << QStringList{"&Save", "Save &all", "S&kip"};
        QTest::newRow("taken by a later one") << QStringList{"OK", "&Open"} << QStringList{"O&K", "&Open"};
        QTest::newRow("escaped ampersand") << QStringList{"Rock && Roll"} << QStringList{"&Rock && Roll"};
        QTest::newRow("German") << QStringList{"Speichern", "Verwerfen", "Abbrechen"}
                                << QStringList{"&Speichern", "&Verwerfen", "&Abbrechen"};
    }
    void acceleratorsAreChosenOnce()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QCOMPARE(NxAccelerators::withAccelerators(texts), expected);
    }
};

GLYPHMARK_TEST_MAIN(TestViewKeys)
#include "tst_viewkeys.moc"
