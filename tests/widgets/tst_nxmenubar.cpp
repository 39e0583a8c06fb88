/*
 * Tests a menu bar that hides after a set time and a splash window that closes on Escape or a
 * click. Fixture puts the bar into a real window, since visibility and timers need one shown and
 * an event loop. showMenu() acts as a switch, and an open menu or the mouse over the bar keeps it
 * up. Checks made right after a call run before a timer can fire, while QTRY_VERIFY lets the
 * countdown go on.
 */
#include "TestSupport.h"

#include "widgets/NxWidgets.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using mrk::NxMenuBar;
using mrk::NxSplashScreen;

// A shown window with an auto-hiding menu bar that has one menu.
class Fixture
{
public:
    explicit Fixture(int timeToShow)
    {
        // setMenuBar() gives the bar to the window, which deletes it, and the menu belongs to the
        // bar. The fixture therefore deletes neither.
        bar = new NxMenuBar(&window, timeToShow);
        window.setMenuBar(bar);
        menu = bar->addMenu("&File");
        menu->addAction("Open");
        window.resize(400, 300);
        // Away from the pointer: a pointer over the bar would keep it up.
        window.move(150, 150);
        QCursor::setPos(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QMainWindow window;
    NxMenuBar *bar = nullptr;
    QMenu *menu = nullptr;
};

class TestNxMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void neverHidesWithoutTime();
    void showMenuToggles();
    void hidesAfterItsTime();
    void openMenuKeepsBar();
    void mouseOverKeepsBar();
    void splashClosesOn_data();
    void splashClosesOn();
    void splashShowsPictureAndText();
};

void TestNxMenuBar::neverHidesWithoutTime()
{
    // With -1 there is no countdown, and showMenu() and hideMenu() both leave the bar as it is.
    Fixture f(-1);
    QVERIFY(f.bar->isVisible());
    f.bar->showMenu();
    f.bar->hideMenu();
    QVERIFY(f.bar->isVisible());

    // hidden by someone else: showMenu still does nothing
    f.bar->hide();
    f.bar->showMenu();
    QVERIFY(f.bar->isHidden());
}

void TestNxMenuBar::showMenuToggles()
{
    Fixture f(-1);
    // Five seconds are long enough that the hiding seen below comes from showMenu() and not from
    // the countdown.
    f.bar->setTimeToShow(5000);

    f.bar->showMenu();
    QVERIFY2(f.bar->isHidden(), "a shown bar hides at once");
    f.bar->showMenu();
    QVERIFY2(f.bar->isVisible(), "a hidden bar comes back");
    f.bar->showMenu();
    QVERIFY(f.bar->isHidden());
}

void TestNxMenuBar::hidesAfterItsTime()
{
    // made with a time: hides by itself without any request
    Fixture f(150);
    QTRY_VERIFY(f.bar->isHidden());

    f.bar->showMenu();
    QVERIFY(f.bar->isVisible());
    QTRY_VERIFY(f.bar->isHidden());
}

void TestNxMenuBar::openMenuKeepsBar()
{
    Fixture f(-1);
    f.bar->setTimeToShow(100);
    // The bar has to be hidden first, because showMenu() on a shown bar would hide it instead of
    // starting a countdown.
    f.bar->hide();
    f.bar->showMenu();
    QVERIFY(f.bar->isVisible());

    f.menu->popup(f.window.mapToGlobal(QPoint(10, 30)));
    QTRY_VERIFY(f.menu->isVisible());
    f.bar->hideMenu();
    QVERIFY2(f.bar->isVisible(), "an open menu keeps the bar");

    // still up after the countdown ran out with the menu open
    QTimer *timer = f.bar->findChild<QTimer *>();
    QVERIFY(timer);
    // The spy counts from here on, so wait() ends with a timeout that came while the menu was
    // open.
    QSignalSpy fired(timer, &QTimer::timeout);
    QVERIFY(fired.wait(2000));
    QVERIFY(f.bar->isVisible());

    f.menu->close();
    QTRY_VERIFY(f.bar->isHidden());
}

void TestNxMenuBar::mouseOverKeepsBar()
{
    Fixture f(-1);
    f.bar->setTimeToShow(100);
    f.bar->hide();
    f.bar->showMenu();

    const QPointF inside(5, 5);
    QEnterEvent enter(inside, inside, f.bar->mapToGlobal(inside));
    // Fixture has moved the real pointer away, so the enter event is sent by hand.
    QApplication::sendEvent(f.bar, &enter);
    f.bar->hideMenu();
    QVERIFY2(f.bar->isVisible(), "the mouse over the bar keeps it");

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.bar, &leave);
    // Leaving the bar doesn't hide it at once; it goes later, when the event loop runs.
    QVERIFY(f.bar->isVisible());
    QTRY_VERIFY(f.bar->isHidden());
}

void TestNxMenuBar::splashClosesOn_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("escape") << false;
    QTest::newRow("click") << true;
}

void TestNxMenuBar::splashClosesOn()
{
    QFETCH(bool, click);

    NxSplashScreen splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.activateWindow();
    QTRY_VERIFY(splash.isActiveWindow());

    if (click)
        QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(300, 60));
    else
        QTest::keyClick(&splash, Qt::Key_Escape);
    QTRY_VERIFY(!splash.isVisible());
}

void TestNxMenuBar::splashShowsPictureAndText()
{
    NxSplashScreen splash(nullptr);
    QVERIFY(splash.parentWidget() == nullptr);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);

    QLabel *picture = nullptr;
    QLabel *text = nullptr;
    // Tells the two labels apart by their content, so the order in which the window created them
    // doesn't matter.
    for (QLabel *label : splash.findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            picture = label;
        else if (!label->text().isEmpty())
            text = label;
    }
    QVERIFY2(picture, "the about picture is compiled in");
    // With the picture at (0, 0), its size can serve as a rectangle in the window's coordinates
    // when the text's geometry is checked below.
    QCOMPARE(picture->pos(), QPoint(0, 0));
    QVERIFY(text);
    QCOMPARE(text->pos(), QPoint(110, 180));
    QVERIFY(text->text().endsWith("Press [ESC] to exit\n"));
    // the text must fit on the picture
    QVERIFY(QRect(QPoint(0, 0), picture->pixmap().size()).contains(text->geometry()));
}

GLYPHMARK_TEST_MAIN(TestNxMenuBar)
#include "tst_nxmenubar.moc"
