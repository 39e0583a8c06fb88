/*
 * These tests drive the main window from outside, with a plain widget in its centre: its bars,
 * menus, keys, stored settings, drag checks, title, full screen, opacity and About dialog. A test
 * gets a window from startWindow(), finds actions by their text and compares what the window shows
 * with what is expected. Settings are the state that could leak between tests, so init() empties
 * them before each test function and each data row. Tests of persistence go through restart(),
 * which needs the old window closed before a new one reads the settings. Expected values mostly
 * sit in the _data functions, one row per case.
 */
#include "TestSupport.h"

#include "app/NxDirViewer.h"
#include "widgets/NxWidgets.h"

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <memory>

using mrk::NxDirViewer;

namespace {

// The window as the program starts it without an image view.
std::unique_ptr<NxDirViewer> startWindow()
{
    auto window = std::make_unique<NxDirViewer>();
    window->setCentralWidget(new QWidget(window.get()));
    window->init();
    window->show();
    // A window that is not exposed in time only gives a warning and is still returned, so the
    // caller's own checks decide the result.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

// Closes the window as the user would (which stores the settings) and makes a new one.
std::unique_ptr<NxDirViewer> restart(std::unique_ptr<NxDirViewer> window)
{
    // close() has to come first, since deleting a widget sends no close event and nothing would be
    // stored. reset() then destroys the old window before the new one is built, so pointers into
    // the old one are dead once this returns.
    window->close();
    window.reset();
    return startWindow();
}

// Finds an action by its exact text, mnemonic "&" included: "&Open" matches but "Open" does not.
// The search is recursive, so actions owned by menus are found too. The first match wins, and the
// result is null when there is none.
QAction *action(QWidget *window, const QString &text)
{
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Item texts of a menu or tool bar, "|" for a separator, ">name" for a submenu.
QStringList itemTexts(const QList<QAction *> &actions)
{
    // Goes one level deep: a submenu shows up as its name, such as ">&Toolbars", and its own items
    // need a separate call.
    QStringList texts;
    for (const QAction *a : actions) {
        if (a->isSeparator())
            texts << "|";
        else if (a->menu())
            texts << ">" + a->text();
        else
            texts << a->text();
    }
    return texts;
}

} // namespace

class TestNxDirViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before every data row, while
    // initTestCase() runs once for the whole class.
    void init();

    void firstStart();
    void toolbarOrder();
    void menus_data();
    void menus();
    void actionKeys_data();
    void actionKeys();
    void windowShortcuts();
    void noKeyBoundTwice();
    void hiddenBarPersists_data();
    void hiddenBarPersists();
    void altShowsHiddenMenu();
    void cleanSettings_data();
    void cleanSettings();
    void dragEnter_data();
    void dragEnter();
    void title_data();
    void title();
    void escapeLeavesFullScreen();
    void fullScreenToggles_data();
    void fullScreenToggles();
    void closingInFullScreenStoresNormalGeometry();
    void opacity_data();
    void opacity();
    void opacityAnimationStops();
    void aboutDialogCloses_data();
    void aboutDialogCloses();

private:
    // Holds the files that dragEnter() refers to by name; the folder is removed when the test
    // object is destroyed.
    QTemporaryDir files;
};

void TestNxDirViewer::initTestCase()
{
    QVERIFY(files.isValid());
    // restart() closes the only window in the middle of a test, which by default would ask the
    // application to quit.
    qApp->setQuitOnLastWindowClosed(false);
    // The pointer stays off the windows so the menu bar's hover does not interfere.
    QCursor::setPos(0, 0);

    // The file has a real image behind its capital-letter suffix. The format is passed explicitly,
    // so writing it does not depend on how the suffix is spelled.
    QImage page(40, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    QVERIFY(page.save(files.filePath("PAGE-2.PNG"), "PNG"));
    QFile text(files.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
}

void TestNxDirViewer::init()
{
    QSettings settings;
    // Without this a bar hidden by one test would still be hidden in the next one, and
    // firstStart() would not see the defaults.
    settings.clear();
    // Writes the clearing out now rather than at some later turn of the event loop.
    settings.sync();
}

void TestNxDirViewer::firstStart()
{
    auto window = startWindow();
    // With empty settings there is no stored geometry, so this is the default size.
    QCOMPARE(window->size(), QSize(850, 504));
    QCOMPARE(window->windowTitle(), QString("Glyphmark"));
    QVERIFY(window->menuBar()->isVisible());
    QVERIFY(qobject_cast<mrk::NxMenuBar *>(window->menuBar()));
    QToolBar *toolbar = window->findChild<QToolBar *>("EditToolBar");
    QVERIFY(toolbar);
    QVERIFY(toolbar->isVisible());
    QCOMPARE(toolbar->iconSize(), QSize(16, 16));
    QVERIFY(toolbar->styleSheet().contains("stop: 0 #edeff9, stop: 1 #bebfc7"));
    QVERIFY(!window->windowIcon().isNull());

    // The switches must exist, be checkable and start unchecked. The text doubles as the failure
    // message, so a failing run names the action at fault.
    for (const char *text : {"Keep &Zoom", "&Hide Overview", "Hide &Menu", "Hide &Toolbar", "&Full Screen"}) {
        QAction *a = action(window.get(), text);
        QVERIFY2(a, text);
        QVERIFY2(a->isCheckable(), text);
        QVERIFY2(!a->isChecked(), text);
    }
}

void TestNxDirViewer::toolbarOrder()
{
    auto window = startWindow();
    QToolBar *toolbar = window->findChild<QToolBar *>("EditToolBar");
    QVERIFY(toolbar);
    // The order counts here, separators included: moving a button or dropping a separator fails
    // the comparison.
    const QStringList expected = {"P&revious File", "N&ext File", "|",
                                  "&90° Counter Clockwise", "9&0° Clockwise", "|",
                                  "&Reset Canvas", "&Show 100%"};
    QCOMPARE(itemTexts(toolbar->actions()), expected);
    // Separators are skipped because they carry no icon.
    for (QAction *a : toolbar->actions()) {
        if (!a->isSeparator())
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    }
}

void TestNxDirViewer::menus_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("file") << "&File"
        << QStringList{"&Open", "Open &Directory", "&Save", "|", "&Reload File",
                       "P&revious File", "N&ext File", "|", "Recent Notes", "|", "Exit"};
    QTest::newRow("edit") << "&Edit"
        << QStringList{"&90° Counter Clockwise", "9&0° Clockwise", "180°"};
    QTest::newRow("view") << "&View"
        << QStringList{">&Toolbars", "|", "&Reset Canvas", "&Show 100%", "Zoom &In",
                       "Zoom &Out", "|", "&Hide Overview", "Keep &Zoom", "|", "&Full Screen"};
    // A submenu gets its own row, because the "view" row only sees it as the single entry
    // ">&Toolbars".
    QTest::newRow("toolbars") << "&Toolbars" << QStringList{"Hide &Menu", "Hide &Toolbar"};
    QTest::newRow("tools") << "&Tools" << QStringList{"&Panning", "|", "&Clean Settings"};
    QTest::newRow("help") << "&?" << QStringList{"&About"};
}

void TestNxDirViewer::menus()
{
    QFETCH(QString, title);
    QFETCH(QStringList, items);

    auto window = startWindow();
    QStringList bar = itemTexts(window->menuBar()->actions());
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    QCOMPARE(bar, (QStringList{">&File", ">&Edit", ">&View", ">&Tools", ">&?"}));

    QMenu *menu = nullptr;
    // The recursive search also reaches submenus, which is how the "toolbars" row finds its menu.
    // There is no break, so the last menu with the title would be taken if two shared it.
    for (QMenu *m : window->findChildren<QMenu *>()) {
        if (m->title() == title)
            menu = m;
    }
    QVERIFY(menu);
    QCOMPARE(itemTexts(menu->actions()), items);
}

void TestNxDirViewer::actionKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QKeySequence>>("keys");

    // Expected keys for standard actions are asked from Qt, because the bindings differ between
    // platforms; one() wraps a single key that is the same everywhere.
    auto standard = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
    auto one = [](QKeySequence key) { return QList<QKeySequence>{key}; };

    QTest::newRow("open") << "&Open" << standard(QKeySequence::Open);
    QTest::newRow("open directory") << "Open &Directory" << one(QKeySequence("Ctrl+Shift+O"));
    QTest::newRow("save") << "&Save" << standard(QKeySequence::Save);
    // Where the platform does not use Ctrl+R for refresh, the removal changes nothing. Where that
    // is the only binding, the expected list becomes empty.
    QList<QKeySequence> reload = standard(QKeySequence::Refresh);
    reload.removeAll(QKeySequence("Ctrl+R"));   // the rotation's key on every desktop
    QTest::newRow("reload") << "&Reload File" << reload;
    // With Alt held as well: navigation made while Alt is down is announced to a peer view.
    QTest::newRow("next") << "N&ext File" << QList<QKeySequence>{QKeySequence(Qt::Key_Right), QKeySequence("Alt+Right")};
    QTest::newRow("previous") << "P&revious File" << QList<QKeySequence>{QKeySequence(Qt::Key_Left), QKeySequence("Alt+Left")};
    QTest::newRow("exit") << "Exit" << standard(QKeySequence::Close);
    QTest::newRow("clockwise") << "9&0° Clockwise" << one(QKeySequence("Ctrl+R"));
    QTest::newRow("counter clockwise") << "&90° Counter Clockwise" << one(QKeySequence("Ctrl+Shift+R"));
    QTest::newRow("180") << "180°" << QList<QKeySequence>{};
    QTest::newRow("reset canvas") << "&Reset Canvas" << one(QKeySequence("Ctrl+0"));
    QTest::newRow("100%") << "&Show 100%" << one(QKeySequence("Ctrl+1"));
    // value(0) yields an empty key sequence instead of failing when the platform has no binding at
    // all.
    QTest::newRow("zoom in, first binding only") << "Zoom &In" << one(standard(QKeySequence::ZoomIn).value(0));
    QTest::newRow("zoom out, first binding only") << "Zoom &Out" << one(standard(QKeySequence::ZoomOut).value(0));
    QTest::newRow("overview") << "&Hide Overview" << one(QKeySequence(Qt::Key_N));
    QTest::newRow("keep zoom") << "Keep &Zoom" << QList<QKeySequence>{};
    QTest::newRow("full screen") << "&Full Screen" << one(QKeySequence(Qt::Key_F11));
    QTest::newRow("panning") << "&Panning" << one(QKeySequence(Qt::Key_1));
    QTest::newRow("clean settings") << "&Clean Settings" << QList<QKeySequence>{};
    QTest::newRow("about") << "&About" << one(QKeySequence(Qt::Key_F1));
}

void TestNxDirViewer::actionKeys()
{
    QFETCH(QString, text);
    QFETCH(QList<QKeySequence>, keys);

    auto window = startWindow();
    QAction *a = action(window.get(), text);
    QVERIFY(a);
    // Lists are compared in order, so the first key, which is the one a menu displays, is checked
    // as well.
    QCOMPARE(a->shortcuts(), keys);
    // on the window itself, so the keys work with the menu bar hidden
    QVERIFY(window->actions().contains(a));
}

// Covers the keys that belong to QShortcut objects rather than to actions. The comparison follows
// the order in which the search returns the shortcuts, so a new or reordered shortcut must be
// entered at the same place in the expected list.
void TestNxDirViewer::windowShortcuts()
{
    auto window = startWindow();
    QList<QKeySequence> keys;
    for (const QShortcut *s : window->findChildren<QShortcut *>()) {
        // With this context a shortcut works wherever the focus is inside the window, not just on
        // one widget.
        QCOMPARE(s->context(), Qt::WindowShortcut);
        keys << s->keys();
    }
    const QList<QKeySequence> expected = {
        QKeySequence("Ctrl+Up"), QKeySequence("Ctrl+Down"), QKeySequence("Ctrl+Left"),
        QKeySequence("Ctrl+Right"), QKeySequence(Qt::Key_Home), QKeySequence("Alt+Home"),
        QKeySequence(Qt::Key_End), QKeySequence("Alt+End"), QKeySequence("Ctrl+Shift+Alt+R"), QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Minus)};
    QCOMPARE(keys, expected);
}

void TestNxDirViewer::noKeyBoundTwice()
{
    // A key bound twice in one window triggers neither binding.
    auto window = startWindow();
    QMap<QKeySequence, QString> owners;
    // A failed QVERIFY2 returns from the lambda only, so the first owner stays in the map and the
    // loops go on to the remaining keys. If "&Reload File" kept Ctrl+R beside "9&0° Clockwise",
    // whichever of the two came second would fail here, with both names in the message.
    auto claim = [&](const QKeySequence &key, const QString &owner) {
        QVERIFY2(!owners.contains(key), qPrintable(key.toString() + ": " + owners.value(key) + " and " + owner));
        owners.insert(key, owner);
    };
    // These are the actions added to the window itself; actionKeys() checks that the ones it lists
    // are among them.
    const QList<QAction *> actions = window->actions();
    for (const QAction *a : actions) {
        for (const QKeySequence &key : a->shortcuts())
            claim(key, a->text());
    }
    for (const QShortcut *s : window->findChildren<QShortcut *>())
        for (const QKeySequence &key : s->keys())
            claim(key, "shortcut");
}

void TestNxDirViewer::hiddenBarPersists_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("menuBar");
    QTest::newRow("menu bar") << "Hide &Menu" << true;
    QTest::newRow("tool bar") << "Hide &Toolbar" << false;
}

void TestNxDirViewer::hiddenBarPersists()
{
    QFETCH(QString, toggle);
    QFETCH(bool, menuBar);

    auto window = startWindow();
    // The bar is looked up on each call because restart() replaces the window, and a pointer kept
    // from before would dangle. The lambda holds a reference to the variable, so it follows the
    // new window. The return type is spelled out since the two branches yield different pointer
    // types.
    auto bar = [&]() -> QWidget * {
        if (menuBar)
            return window->menuBar();
        return window->findChild<QToolBar *>("EditToolBar");
    };

    action(window.get(), toggle)->trigger();
    QVERIFY2(bar()->isHidden(), "hidden at once");
    QVERIFY(action(window.get(), toggle)->isChecked());

    // The window is moved in, so restart() owns it and can destroy it before the replacement is
    // assigned back.
    window = restart(std::move(window));
    QVERIFY2(bar()->isHidden(), "hidden again after a restart, without waiting");
    QVERIFY(action(window.get(), toggle)->isChecked());

    // switched off again: the bar is back and stays after the next restart
    action(window.get(), toggle)->trigger();
    // The second half proves that the switched-off state is stored as well, not just the hidden
    // one.
    QVERIFY(bar()->isVisible());
    window = restart(std::move(window));
    QVERIFY(bar()->isVisible());
    QVERIFY(!action(window.get(), toggle)->isChecked());
}

void TestNxDirViewer::altShowsHiddenMenu()
{
    auto window = startWindow();
    QMenuBar *bar = window->menuBar();
    action(window.get(), "Hide &Menu")->trigger();
    QVERIFY(bar->isHidden());

    // keyClick sends a press and a release, so this is Alt tapped on its own and not held for a
    // key combination.
    QTest::keyClick(window.get(), Qt::Key_Alt);
    QVERIFY2(bar->isVisible(), "Alt shows the hidden bar");
    QTest::keyClick(window.get(), Qt::Key_Alt);
    QVERIFY2(bar->isHidden(), "Alt again hides it");

    // with hiding off Alt does nothing
    action(window.get(), "Hide &Menu")->trigger();
    QVERIFY(bar->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Alt);
    QVERIFY(bar->isVisible());
}

void TestNxDirViewer::cleanSettings_data()
{
    QTest::addColumn<bool>("barsHidden");
    QTest::newRow("defaults") << false;
    QTest::newRow("both bars hidden before") << true;
}

void TestNxDirViewer::cleanSettings()
{
    QFETCH(bool, barsHidden);

    {
        // The settings are written in a block of their own, before the window exists, so that it
        // starts from them. The stored "resetMatrix" value true appears as "Keep &Zoom" being
        // checked.
        QSettings settings;
        settings.setValue("NxViewPort/resetMatrix", true);
        settings.setValue("NxViewPort/hideOverview", true);
        settings.setValue("DirViewer/hideMenuBar", barsHidden);
        settings.setValue("DirViewer/hideToolbar", barsHidden);
    }
    auto window = startWindow();
    QVERIFY(action(window.get(), "Keep &Zoom")->isChecked());
    QVERIFY(action(window.get(), "&Hide Overview")->isChecked());
    QCOMPARE(window->menuBar()->isHidden(), barsHidden);

    action(window.get(), "&Clean Settings")->trigger();

    // Cleaning gives the window its own size and position, which differ from the 850 by 504 of a
    // first start.
    QCOMPARE(window->size(), QSize(400, 225));
    QCOMPARE(window->pos(), QPoint(100, 100));
    QVERIFY(window->menuBar()->isVisible());
    QVERIFY(window->findChild<QToolBar *>("EditToolBar")->isVisible());
    for (const char *text : {"Keep &Zoom", "&Hide Overview", "Hide &Menu", "Hide &Toolbar"})
        QVERIFY2(!action(window.get(), text)->isChecked(), text);
    // The key must be gone, not merely stored as false, so a fresh QSettings object is asked for
    // its presence.
    QVERIFY(!QSettings().contains("NxViewPort/resetMatrix"));

    // a bar that was hiding itself must not hide after the clean
    QCOMPARE(static_cast<mrk::NxMenuBar *>(window->menuBar())->getTimeToShow(), -1);
}

void TestNxDirViewer::dragEnter_data()
{
    QTest::addColumn<QString>("fileName");   // empty: the drag carries an image
    QTest::addColumn<bool>("accepted");

    QTest::newRow("text file") << "notes.txt" << false;
    // initTestCase() makes no such file, so a path with an image suffix is refused when nothing is
    // there.
    QTest::newRow("missing path") << "gone.png" << false;
    QTest::newRow("PNG named in capitals") << "PAGE-2.PNG" << true;
    QTest::newRow("image data") << QString() << true;
}

void TestNxDirViewer::dragEnter()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);

    auto window = startWindow();
    QMimeData mime;
    if (fileName.isEmpty()) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        mime.setImageData(image);
    } else {
        mime.setUrls({QUrl::fromLocalFile(files.filePath(fileName))});
    }

    // The event keeps a pointer to the MIME data and does not own it, so the data has to live
    // until sendEvent() returns.
    QDragEnterEvent event(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so an accepted event afterwards can only come from the window's handling
    // of it.
    event.setAccepted(false);
    QApplication::sendEvent(window.get(), &event);
    QCOMPARE(event.isAccepted(), accepted);
}

void TestNxDirViewer::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");

    // The expected title is the name and the attributes joined as they are, followed by a dash and
    // the program name. Any space or " - " between the two must already be in the attributes: "a"
    // and "b" give "ab".
    QTest::newRow("after a load") << "scan-3.png" << " - 1240 x 1754" << "scan-3.png - 1240 x 1754 \u2014 Glyphmark";
    QTest::newRow("no attributes") << "page.tif" << "" << "page.tif \u2014 Glyphmark";
    QTest::newRow("no separator added") << "a" << "b" << "ab \u2014 Glyphmark";
    // A name equal to the program's own is left out, otherwise "Glyphmark" would stand in the
    // title twice. With both parts empty, as in the next row, the program name stands alone
    // without a dash.
    QTest::newRow("picture without a file") << "Glyphmark" << "640 x 480" << "640 x 480 \u2014 Glyphmark";
    QTest::newRow("nothing") << "" << "" << "Glyphmark";
}

void TestNxDirViewer::title()
{
    QFETCH(QString, name);
    QFETCH(QString, attributes);
    QFETCH(QString, expected);

    auto window = startWindow();
    // The spy is made after startup, so signals sent while the window was being set up do not
    // count towards the single one expected.
    QSignalSpy spy(window.get(), &NxDirViewer::sendTitleSignal);
    window->setWindowTitle(name, attributes);
    QCOMPARE(window->windowTitle(), expected);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toString(), expected);
}

void TestNxDirViewer::escapeLeavesFullScreen()
{
    auto window = startWindow();
    QToolBar *toolbar = window->findChild<QToolBar *>("EditToolBar");
    QAction *fullScreen = action(window.get(), "&Full Screen");
    QVERIFY(fullScreen);

    window->enterFullScreen();
    // The window system may change the state some time after the request, so the test polls
    // instead of checking once.
    QTRY_VERIFY(window->isFullScreen());
    QVERIFY(window->menuBar()->isHidden());
    QVERIFY(toolbar->isHidden());
    QVERIFY(fullScreen->isChecked());

    // Alt does not bring the menu in full screen
    QTest::keyClick(window.get(), Qt::Key_Alt);
    QVERIFY(window->menuBar()->isHidden());

    QTest::keyClick(window.get(), Qt::Key_Escape);
    // Leaving must undo what entering did: both bars return and the action is unchecked, though
    // the user touched neither.
    QTRY_VERIFY(!window->isFullScreen());
    QVERIFY(window->menuBar()->isVisible());
    QVERIFY(toolbar->isVisible());
    QVERIFY(!fullScreen->isChecked());
}

void TestNxDirViewer::fullScreenToggles_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F11") << true;
    QTest::newRow("View > Full Screen") << false;
}

void TestNxDirViewer::fullScreenToggles()
{
    QFETCH(bool, byKey);

    auto window = startWindow();
    QToolBar *toolbar = window->findChild<QToolBar *>("EditToolBar");
    QAction *fullScreen = action(window.get(), "&Full Screen");
    QVERIFY(fullScreen);
    // Both ways in share the same checks, so the key and the menu entry cannot drift apart in what
    // they do.
    auto toggle = [&] {
        if (byKey)
            QTest::keyClick(window.get(), Qt::Key_F11);
        else
            fullScreen->trigger();
    };

    toggle();
    QTRY_VERIFY(window->isFullScreen());
    QVERIFY(fullScreen->isChecked());
    QVERIFY(window->menuBar()->isHidden());
    QVERIFY(toolbar->isHidden());

    toggle();
    QTRY_VERIFY(!window->isFullScreen());
    QVERIFY(!fullScreen->isChecked());
    QVERIFY(window->menuBar()->isVisible());
    QVERIFY(toolbar->isVisible());
}

void TestNxDirViewer::closingInFullScreenStoresNormalGeometry()
{
    auto window = startWindow();
    window->resize(600, 400);
    window->move(40, 30);
    // The normal size has to be in effect before full screen begins, as it is the size expected
    // after the restart.
    QTRY_COMPARE(window->size(), QSize(600, 400));
    window->enterFullScreen();
    QTRY_VERIFY(window->isFullScreen());
    // Waits until full screen has really resized the window. Closing earlier could store 600 by
    // 400 just because that was still the current size, and the test would prove nothing.
    QTRY_VERIFY(window->size() != QSize(600, 400));

    window = restart(std::move(window));
    QVERIFY(!window->isFullScreen());
    QCOMPARE(window->size(), QSize(600, 400));
    QVERIFY2(window->findChild<QToolBar *>("EditToolBar")->isVisible(),
             "full screen hid the tool bar, but that is not what the user chose");
}

void TestNxDirViewer::opacity_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<double>("expected");

    // One step is 0.3, kept within 0.1 and 1: 1.0 goes down to 0.7, 0.2 would reach -0.1 and stops
    // at 0.1, 0.4 goes up to 0.7, and 0.9 would reach 1.2 and stops at 1.0.
    QTest::newRow("down") << 1.0 << "opacityDown" << 0.7;
    QTest::newRow("down clamps at 0.1") << 0.2 << "opacityDown" << 0.1;
    QTest::newRow("up") << 0.4 << "opacityUp" << 0.7;
    QTest::newRow("up clamps at 1") << 0.9 << "opacityUp" << 1.0;
}

void TestNxDirViewer::opacity()
{
    QFETCH(double, start);
    QFETCH(QString, slot);
    QFETCH(double, expected);

    auto window = startWindow();
    window->setWindowOpacity(start);
    // The slot is called by name, taken from the data row; invokeMethod returns false when no slot
    // of that name exists, which fails the test.
    QVERIFY(QMetaObject::invokeMethod(window.get(), slot.toLatin1().constData()));
    // the window keeps its opacity in steps of 1/255
    QVERIFY2(qAbs(window->windowOpacity() - expected) < 0.01, qPrintable(QString::number(window->windowOpacity())));

    window->changeOpacity(-5.0f);
    // A value of 0.1 may be kept as 25/255, about 0.098, hence the tolerance of 0.01 instead of an
    // exact comparison.
    QVERIFY(qAbs(window->windowOpacity() - 0.1) < 0.01);
    window->changeOpacity(5.0f);
    QVERIFY(qAbs(window->windowOpacity() - 1.0) < 0.01);
}

void TestNxDirViewer::opacityAnimationStops()
{
    auto window = startWindow();
    window->setWindowOpacity(1.0);
    window->animateChangeOpacity();
    // The first call fades an opaque window to 0.3, and the second, made from there, brings it
    // back.
    QTRY_VERIFY(qAbs(window->windowOpacity() - 0.3) < 0.01);

    window->animateChangeOpacity();
    // Full opacity is a whole step, 255/255, so it can be compared without a tolerance.
    QTRY_COMPARE(window->windowOpacity(), 1.0);
}

void TestNxDirViewer::aboutDialogCloses_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("escape") << false;
    QTest::newRow("click") << true;
}

// Triggering the action does not return until the dialog is closed, so whatever closes it has to
// be scheduled beforehand: a zero timer that acts as the user, and a guard in case that fails.
void TestNxDirViewer::aboutDialogCloses()
{
    QFETCH(bool, click);

    auto window = startWindow();
    bool sawSplash = false;
    // Runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&]() {
        QWidget *dialog = QApplication::activeModalWidget();
        // Recorded before the early returns. Without a dialog the cast gets null and the flag
        // stays false, so the check after the trigger fails.
        sawSplash = qobject_cast<mrk::NxSplashScreen *>(dialog) != nullptr;
        if (!dialog)
            return;
        // Returning here leaves the dialog open, and the guard then closes it and makes the test
        // fail.
        if (!QTest::qWaitForWindowExposed(dialog))
            return;
        if (click)
            QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(200, 250));
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // never leave the suite hanging in a dialog that did not close
    QTimer guard;
    // A single-shot timer is inactive once it has fired, which is how the check at the end tells
    // whether the guard had to step in.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, []() {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    // Started before the trigger, because nothing after that call runs while the dialog is open.
    guard.start(10000);

    action(window.get(), "&About")->trigger();
    QVERIFY(sawSplash);
    QVERIFY2(guard.isActive(), "the dialog was closed by the guard, not by the user");
    QVERIFY(!QApplication::activeModalWidget());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code is
// included right after this line; the slots could not be found and run without it.
GLYPHMARK_TEST_MAIN(TestNxDirViewer)
#include "tst_nxdirviewer.moc"
