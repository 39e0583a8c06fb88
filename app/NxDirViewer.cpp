#include "NxDirViewer.h"

#include "app/NxAppLogging.h"
#include "app/NxPageDrop.h"
#include "app/NxWindowOpacity.h"
#include "loader/NxImageLoader.h"
#include "nxcore/NxRawName.h"
#include "view/NxViewPort.h"
#include "widgets/NxAccelerators.h"
#include "widgets/NxMenuBar.h"
#include "widgets/NxRecentNotesDialog.h"
#include "widgets/NxSplashScreen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace mrk {

namespace {

const char *const toolbarStyle =
    "QToolBar {border: none; background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 #edeff9, stop: 1 #bebfc7); }"
    "QToolBar::separator {background: #656565; width: 1px; height: 1px; margin: 3px;}";

const int menuBarHideTime = 5000;   // milliseconds

const char *const programName = "Glyphmark";

} // namespace

const char *const NxDirViewer::desktopId = "example.brightfold.Glyphmark";

// Runs its own event loop and returns only once the box is closed, with the code of the button
// that closed it.
int showErrorDialog(const QString &msg, const QString &title, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::Critical);
    // Messages carry file names, which may look like markup ("<h1>x.png").
    box.setTextFormat(Qt::PlainText);
    // File names that are not UTF-8 show their odd bytes as "\xNN".
    box.setText(NxRawName::display(msg));
    box.show();
    return box.exec();
}

NxDirViewer::NxDirViewer(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    QMainWindow::setWindowTitle(markModified ? QString(programName) + "[*]" : QString(programName));

    // The desktop finds the program's entry by the window's class, which X11
    // takes from the application name when the first window is made, and on
    // Wayland by the desktop file name. The settings and the data folders
    // keep the application name "Dir", so the window is made under the
    // program's name first.
    QGuiApplication::setDesktopFileName(desktopId);
    const QString applicationName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(programName);
    create();
    QCoreApplication::setApplicationName(applicationName);

    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setOrganizationDomain("brightfold.example");
    QCoreApplication::setApplicationName("Dir");

    // Every dialog's buttons get keyboard accelerators, in every language.
    NxAccelerators::install();

    menu = new NxMenuBar(this, -1);

    resize(850, 504);
    setMinimumSize(20, 20);
    setAcceptDrops(true);
    opacity = new NxWindowOpacity(this);
}

NxDirViewer::~NxDirViewer()
{
    // The save dialog has no parent, so it does not die with the window.
    delete saveDialog;
}

QWidget *NxDirViewer::viewport()
{
    return centralWidget();
}

// Null both when there is no central widget and when it is of another type, so callers have to
// test the result.
NxViewPort *NxDirViewer::imageView()
{
    return qobject_cast<NxViewPort *>(viewport());
}

// The order matters: createActions() reads the icons, the menu and tool bar take the finished
// actions, and connectView() needs both actions and shortcuts. readSettings() comes after all of
// them, because it sets check marks and restores the state of a tool bar that must already exist.
void NxDirViewer::init()
{
    const QIcon windowIcon(":/DirViewer/img/dir.png");
    if (!windowIcon.isNull())
        setWindowIcon(windowIcon);

    createIcons();
    createActions();
    createShortcuts();
    createMenu();
    createToolbar();
    connectView();

    // Added to the window too, so their shortcuts work while the menu bar is hidden.
    for (const auto *group : {&fileActions, &editActions, &viewActions, &toolsActions, &helpActions})
        for (QAction *action : *group)
            addAction(action);

    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::SwipeGesture);

    readSettings();

    // The window filters its own events, so eventFilter() sees them before the window's normal
    // handling does.
    installEventFilter(this);
}

// createActions() picks these icons by plain index, for example fileIcons[1] for the next file and
// viewIcons[0] for full screen, so a changed order here would put the wrong pictures on the
// buttons.
void NxDirViewer::createIcons()
{
    fileIcons = {QIcon(":/DirViewer/img/previous.png"), QIcon(":/DirViewer/img/next.png")};
    editIcons = {QIcon(":/DirViewer/img/rotate-cw.png"), QIcon(":/DirViewer/img/rotate-cc.png")};
    viewIcons = {QIcon(":/DirViewer/img/fullscreen.png"), QIcon(":/DirViewer/img/zoomReset.png"),
                 QIcon(":/DirViewer/img/zoom100.png")};
}

// Each group is sized first and then filled by its enum constants. init() and the menus use the
// entries without testing them, so a new constant needs a larger resize() count and an action of
// its own. Only commands the window handles itself are connected at the end; those for the view
// follow in connectView().
void NxDirViewer::createActions()
{
    // The window is the parent of each action and deletes it, so the lists hold plain pointers.
    auto make = [this](const QString &text, const QString &tip) {
        auto *action = new QAction(text, this);
        action->setStatusTip(tip);
        return action;
    };

    fileActions.resize(7);
    fileActions[file_open] = make(tr("&Open"), tr("Open an image"));
    // setShortcuts() with a standard key binds every key the platform lists for it, not just the
    // first.
    fileActions[file_open]->setShortcuts(QKeySequence::Open);
    fileActions[file_open_dir] = make(tr("Open &Directory"), tr("Open a directory and load its first image"));
    fileActions[file_open_dir]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    fileActions[file_save] = make(tr("&Save"), tr("Save an image"));
    fileActions[file_save]->setShortcuts(QKeySequence::Save);
    fileActions[file_reload] = make(tr("&Reload File"), tr("Reload File"));
    // Some desktops bind Ctrl+R to Refresh as well; it belongs to the rotation
    // here, and a key bound twice would do nothing at all.
    QList<QKeySequence> reloadKeys = QKeySequence::keyBindings(QKeySequence::Refresh);
    reloadKeys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_R));
    reloadKeys.removeAll(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    fileActions[file_reload]->setShortcuts(reloadKeys);
    fileActions[file_next] = make(tr("N&ext File"), tr("Load next image"));
    fileActions[file_next]->setIcon(fileIcons[1]);
    // With Alt held the view announces the step to a following view; the key
    // with Alt is a sequence of its own, so it is bound as well.
    fileActions[file_next]->setShortcuts({QKeySequence(Qt::Key_Right), QKeySequence(Qt::ALT | Qt::Key_Right)});
    fileActions[file_prev] = make(tr("P&revious File"), tr("Load previous file"));
    fileActions[file_prev]->setIcon(fileIcons[0]);
    fileActions[file_prev]->setShortcuts({QKeySequence(Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_Left)});
    fileActions[file_exit] = make(tr("Exit"), tr("Exit"));
    fileActions[file_exit]->setShortcuts(QKeySequence::Close);

    editActions.resize(3);
    editActions[edit_rotate_cw] = make(tr("9&0° Clockwise"), tr("rotate the image 90° clockwise"));
    editActions[edit_rotate_cw]->setIcon(editIcons[0]);
    editActions[edit_rotate_cw]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    editActions[edit_rotate_ccw] = make(tr("&90° Counter Clockwise"), tr("rotate the image 90° counter clockwise"));
    editActions[edit_rotate_ccw]->setIcon(editIcons[1]);
    editActions[edit_rotate_ccw]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    editActions[edit_rotate_180] = make(tr("180°"), tr("rotate the image by 180°"));

    viewActions.resize(9);
    viewActions[view_hide_menu] = make(tr("Hide &Menu"), tr("hides the menu and shows it again on ALT"));
    viewActions[view_hide_menu]->setCheckable(true);
    viewActions[view_hide_toolbar] = make(tr("Hide &Toolbar"), tr("Hide Toolbar"));
    viewActions[view_hide_toolbar]->setCheckable(true);
    viewActions[view_reset] = make(tr("&Reset Canvas"), tr("Shows the initial view (no zooming)"));
    viewActions[view_reset]->setIcon(viewIcons[1]);
    viewActions[view_reset]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    viewActions[view_100] = make(tr("&Show 100%"), tr("Shows the image at 100%"));
    viewActions[view_100]->setIcon(viewIcons[2]);
    viewActions[view_100]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    viewActions[view_zoom_in] = make(tr("Zoom &In"), tr("zoom in"));
    // This binds only the platform's main key for zooming in; the plain plus key is a separate
    // shortcut from createShortcuts().
    viewActions[view_zoom_in]->setShortcut(QKeySequence(QKeySequence::ZoomIn));
    viewActions[view_zoom_out] = make(tr("Zoom &Out"), tr("zoom out"));
    viewActions[view_zoom_out]->setShortcut(QKeySequence(QKeySequence::ZoomOut));
    viewActions[view_overview] = make(tr("&Hide Overview"), tr("shows the overview or not"));
    viewActions[view_overview]->setShortcut(QKeySequence(Qt::Key_N));
    viewActions[view_overview]->setCheckable(true);
    viewActions[view_keep_zoom] = make(tr("Keep &Zoom"),
        tr("keeps the current zoom when a new image with the same dimensions is loaded"));
    viewActions[view_keep_zoom]->setCheckable(true);
    viewActions[view_full_screen] = make(tr("&Full Screen"), tr("shows the image on the whole screen; Escape leaves it"));
    viewActions[view_full_screen]->setIcon(viewIcons[0]);
    viewActions[view_full_screen]->setShortcut(QKeySequence(Qt::Key_F11));
    viewActions[view_full_screen]->setCheckable(true);

    toolsActions.resize(2);
    toolsActions[tools_clean] = make(tr("&Clean Settings"), tr("clean all settings"));
    toolsActions[tools_pan] = make(tr("&Panning"), tr("select panning (V)"));
    if (!toolIcons.empty())
        toolsActions[tools_pan]->setIcon(toolIcons[0]);
    toolsActions[tools_pan]->setShortcut(QKeySequence(Qt::Key_1));

    helpActions.resize(1);
    helpActions[help_about] = make(tr("&About"), tr("about"));
    helpActions[help_about]->setShortcut(QKeySequence(Qt::Key_F1));

    connect(fileActions[file_open], &QAction::triggered, this, &NxDirViewer::openFile);
    connect(fileActions[file_open_dir], &QAction::triggered, this, &NxDirViewer::openDir);
    connect(fileActions[file_save], &QAction::triggered, this, &NxDirViewer::saveFile);
    connect(fileActions[file_exit], &QAction::triggered, this, &QWidget::close);
    // The connection is to triggered and not to toggled, because toggleHideMenuBar(),
    // toggleHideToolbar() and changeEvent() call setChecked() on these actions. setChecked() can
    // emit toggled but not triggered, so the handlers do not call themselves again.
    connect(viewActions[view_hide_menu], &QAction::triggered, this, &NxDirViewer::toggleHideMenuBar);
    connect(viewActions[view_hide_toolbar], &QAction::triggered, this, &NxDirViewer::toggleHideToolbar);
    connect(viewActions[view_full_screen], &QAction::triggered, this, &NxDirViewer::toggleFullScreen);
    connect(toolsActions[tools_clean], &QAction::triggered, this, &NxDirViewer::cleanSettings);
    connect(helpActions[help_about], &QAction::triggered, this, &NxDirViewer::aboutDialog);
}

// The sc_ constants index the finished list, so the keys must stand in the order of those
// constants: the four shifts, first, last, recursion, zoom in, zoom out. A key inserted in the
// middle would move every later one to the wrong command.
void NxDirViewer::createShortcuts()
{
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_Up),
        QKeySequence(Qt::CTRL | Qt::Key_Down),
        QKeySequence(Qt::CTRL | Qt::Key_Left),
        QKeySequence(Qt::CTRL | Qt::Key_Right),
        QKeySequence(Qt::Key_Home),
        QKeySequence(Qt::Key_End),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_R),
        QKeySequence(Qt::Key_Plus),
        QKeySequence(Qt::Key_Minus),
    };
    shortcuts.clear();
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcuts.push_back(shortcut);
    }

    // First and last also with Alt held, like next and previous.
    shortcuts[sc_first]->setKeys({QKeySequence(Qt::Key_Home), QKeySequence(Qt::ALT | Qt::Key_Home)});
    shortcuts[sc_last]->setKeys({QKeySequence(Qt::Key_End), QKeySequence(Qt::ALT | Qt::Key_End)});

    connect(shortcuts[sc_recursion], &QShortcut::activated, this, &NxDirViewer::loadRecursion);
}

// The view is looked up once, at the time of the call, so the central widget has to be set before
// init(). A view set afterwards gets none of these connections.
void NxDirViewer::connectView()
{
    // Without an image view the actions and shortcuts that reach the view or
    // its loader stay unconnected.
    NxViewPort *view = imageView();
    if (!view)
        return;

    connect(fileActions[file_reload], &QAction::triggered, view, &NxViewPort::reloadFile);
    connect(fileActions[file_next], &QAction::triggered, view, &NxViewPort::loadNextFile);
    connect(fileActions[file_prev], &QAction::triggered, view, &NxViewPort::loadPrevFile);

    connect(editActions[edit_rotate_cw], &QAction::triggered, view, &NxViewPort::rotateCW);
    connect(editActions[edit_rotate_ccw], &QAction::triggered, view, &NxViewPort::rotateCCW);
    connect(editActions[edit_rotate_180], &QAction::triggered, view, &NxViewPort::rotate180);

    connect(viewActions[view_reset], &QAction::triggered, view, &NxViewPort::resetView);
    connect(viewActions[view_100], &QAction::triggered, view, &NxViewPort::fullView);
    connect(viewActions[view_zoom_in], &QAction::triggered, view, &NxViewPort::zoomIn);
    connect(viewActions[view_zoom_out], &QAction::triggered, view, &NxViewPort::zoomOut);
    connect(viewActions[view_overview], &QAction::triggered, view, &NxViewPort::toggleShowOverview);
    connect(viewActions[view_keep_zoom], &QAction::triggered, view, &NxViewPort::toggleResetMatrix);

    connect(shortcuts[sc_shift_up], &QShortcut::activated, view, &NxViewPort::shiftUp);
    connect(shortcuts[sc_shift_down], &QShortcut::activated, view, &NxViewPort::shiftDown);
    connect(shortcuts[sc_shift_left], &QShortcut::activated, view, &NxViewPort::shiftLeft);
    connect(shortcuts[sc_shift_right], &QShortcut::activated, view, &NxViewPort::shiftRight);
    connect(shortcuts[sc_first], &QShortcut::activated, view, &NxViewPort::loadFirst);
    connect(shortcuts[sc_last], &QShortcut::activated, view, &NxViewPort::loadLast);
    connect(shortcuts[sc_zoom_in], &QShortcut::activated, view, &NxViewPort::zoomIn);
    connect(shortcuts[sc_zoom_out], &QShortcut::activated, view, &NxViewPort::zoomOut);
}

void NxDirViewer::createMenu()
{
    setMenuBar(menu);

    fileMenu = menu->addMenu(tr("&File"));
    fileMenu->addAction(fileActions[file_open]);
    fileMenu->addAction(fileActions[file_open_dir]);
    fileMenu->addAction(fileActions[file_save]);
    fileMenu->addSeparator();
    fileMenu->addAction(fileActions[file_reload]);
    fileMenu->addAction(fileActions[file_prev]);
    fileMenu->addAction(fileActions[file_next]);
    fileMenu->addSeparator();
    // Notes go by in seconds; what they said can be read again here.
    QAction *recentNotes = fileMenu->addAction(tr("Recent Notes"));
    recentNotes->setObjectName("recentNotesAction");
    connect(recentNotes, &QAction::triggered, this, [this] {
        NxViewPort *view = imageView();
        if (!view)
            return;
        auto *dialog = new NxRecentNotesDialog(view->noteBoard(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
    fileMenu->addSeparator();
    fileMenu->addAction(fileActions[file_exit]);

    editMenu = menu->addMenu(tr("&Edit"));
    editMenu->addAction(editActions[edit_rotate_ccw]);
    editMenu->addAction(editActions[edit_rotate_cw]);
    editMenu->addAction(editActions[edit_rotate_180]);

    viewMenu = menu->addMenu(tr("&View"));
    toolbarsMenu = viewMenu->addMenu(tr("&Toolbars"));
    toolbarsMenu->addAction(viewActions[view_hide_menu]);
    toolbarsMenu->addAction(viewActions[view_hide_toolbar]);
    viewMenu->addSeparator();
    viewMenu->addAction(viewActions[view_reset]);
    viewMenu->addAction(viewActions[view_100]);
    viewMenu->addAction(viewActions[view_zoom_in]);
    viewMenu->addAction(viewActions[view_zoom_out]);
    viewMenu->addSeparator();
    viewMenu->addAction(viewActions[view_overview]);
    viewMenu->addAction(viewActions[view_keep_zoom]);
    viewMenu->addSeparator();
    viewMenu->addAction(viewActions[view_full_screen]);

    toolsMenu = menu->addMenu(tr("&Tools"));
    toolsMenu->addAction(toolsActions[tools_pan]);
    toolsMenu->addSeparator();
    toolsMenu->addAction(toolsActions[tools_clean]);

    helpMenu = menu->addMenu(tr("&?"));
    helpMenu->addAction(helpActions[help_about]);
}

void NxDirViewer::createToolbar()
{
    toolbar = addToolBar(tr("Edit"));
    // saveState() and restoreState() recognise a tool bar by its object name; with another name
    // its stored place would no longer be found.
    toolbar->setObjectName("EditToolBar");
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setStyleSheet(toolbarStyle);

    toolbar->addAction(fileActions[file_prev]);
    toolbar->addAction(fileActions[file_next]);
    toolbar->addSeparator();
    toolbar->addAction(editActions[edit_rotate_ccw]);
    toolbar->addAction(editActions[edit_rotate_cw]);
    toolbar->addSeparator();
    toolbar->addAction(viewActions[view_reset]);
    toolbar->addAction(viewActions[view_100]);
}

// Runs at the end of init() and again from cleanSettings(), so it has to work on a fresh window as
// well as on one whose bars have already been changed. A missing key counts as false.
void NxDirViewer::readSettings()
{
    QSettings settings;
    // With nothing stored the byte array is empty and restoreGeometry() changes nothing, so a
    // first start keeps the size given in the constructor.
    restoreGeometry(settings.value("DirViewer/geometry").toByteArray());
    // The 0 is a version number that must equal the one closeEvent() passes to saveState();
    // restoreState() refuses a state saved with another.
    restoreState(settings.value("DirViewer/windowState").toByteArray(), 0);
    const bool storedHideMenuBar = settings.value("DirViewer/hideMenuBar", false).toBool();
    const bool storedHideToolbar = settings.value("DirViewer/hideToolbar", false).toBool();
    // setChecked() does not emit triggered, so these two lines move only the check marks and do
    // not call the view's toggles.
    viewActions[view_keep_zoom]->setChecked(settings.value("NxViewPort/resetMatrix", false).toBool());
    viewActions[view_overview]->setChecked(settings.value("NxViewPort/hideOverview", false).toBool());

    // Applied through the same path as a user toggle. Comparing with the
    // current state (not only "stored as hidden") also brings the bars back
    // when cleared settings meet a window whose bars are hidden.
    if (storedHideMenuBar != hideMenuBar) {
        // The toggle flips the flag, so it has to start from the opposite of the stored value: for
        // a stored true the flag is false here and true after toggleHideMenuBar().
        hideMenuBar = !storedHideMenuBar;
        toggleHideMenuBar();
    }
    if (storedHideToolbar != hideToolbar) {
        hideToolbar = !storedHideToolbar;
        toggleHideToolbar();
    }
    // A restored window state may carry a tool bar visibility of its own; the flag wins.
    if (toolbar && !isFullScreen())
        toolbar->setVisible(!hideToolbar);
}

// After a click the action has already flipped its own mark and setChecked() changes nothing; when
// readSettings() calls this, nobody has clicked and the mark has to be set here.
void NxDirViewer::toggleHideMenuBar()
{
    const bool old = hideMenuBar;
    hideMenuBar = !old;
    viewActions[view_hide_menu]->setChecked(hideMenuBar);
    // While hiding is on the bar gets 5000 milliseconds, otherwise -1.
    menu->setTimeToShow(hideMenuBar ? menuBarHideTime : -1);
    // A bar that never hides must be up, also when it was hidden while hiding was on.
    if (!hideMenuBar && !isFullScreen())
        menu->show();
    menu->showMenu();
}

// The flag and the check mark change even when there is no tool bar, so closeEvent() stores the
// choice in any case.
void NxDirViewer::toggleHideToolbar()
{
    hideToolbar = !hideToolbar;
    viewActions[view_hide_toolbar]->setChecked(hideToolbar);
    if (!toolbar)
        return;
    if (hideToolbar)
        toolbar->hide();
    else
        toolbar->show();
}

// Clearing removes every key stored under this application name, not just those of the window.
// Reading the settings again then yields the defaults: both hide flags become false, and bars
// hidden by them come back without a restart.
void NxDirViewer::cleanSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();

    readSettings();
    if (NxViewPort *view = imageView())
        view->readSettings();

    // No stored geometry is left for readSettings() to apply, so the window would otherwise keep
    // its present size and place.
    resize(400, 225);
    move(100, 100);
}

// The steps depend on each other: the normal geometry and the full-screen state are read first,
// the window state is then reset, the bars are put back, and only after that are geometry and
// state saved.
void NxDirViewer::closeEvent(QCloseEvent *event)
{
    // The view stores the page's ground truth before anything else.
    if (NxViewPort *view = imageView())
        view->saveXML();

    // Store the normal geometry, not the full-screen one. The window is hidden
    // first so leaving full screen does not show on screen; the geometry is set
    // by hand because a hidden window would only learn it from the platform later.
    const QRect normal = normalGeometry();
    // Must be read before setWindowState() below, after which isFullScreen() is false and the bars
    // would not be restored.
    const bool wasFullScreen = isFullScreen();
    setVisible(false);
    if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
        setWindowState(Qt::WindowNoState);
        if (normal.isValid())
            setGeometry(normal);
    }
    // Full screen hid the tool bar; the stored window state must not keep it hidden.
    if (wasFullScreen)
        restoreBars();

    QSettings settings;
    settings.setValue("DirViewer/geometry", saveGeometry());
    settings.setValue("DirViewer/windowState", saveState(0));
    // The flags are stored beside the window state because readSettings() lets them decide whether
    // the bars show.
    settings.setValue("DirViewer/hideMenuBar", hideMenuBar);
    settings.setValue("DirViewer/hideToolbar", hideToolbar);

    QMainWindow::closeEvent(event);
}

void NxDirViewer::setWindowTitle(QString title, QString attributes)
{
    lastTitle = title;
    lastAttributes = attributes;
    // The desktop's convention: the page first, then the program's name, so
    // that a task switcher or a window search finds the window by either.
    // A picture without a file comes titled with the program's name alone.
    const QString page = title == programName ? attributes : title + attributes;
    const QString suffix = page.isEmpty() ? QString(programName) : " \u2014 " + QString(programName);
    // Qt shows the placeholder as a mark only while the window is modified.
    QString shown = NxRawName::display(page + titleNote);
    if (markModified)
        shown += QStringLiteral("[*]");
    QMainWindow::setWindowTitle(shown + suffix);
    emit sendTitleSignal(page + suffix);
}

// An unchanged note returns early, which avoids emitting the title signal again. Before the first
// call of setWindowTitle() there is no title to rebuild, so the note is just kept and appears with
// the first one.
void NxDirViewer::setTitleNote(const QString &note)
{
    if (note == titleNote)
        return;
    titleNote = note;
    if (!lastTitle.isEmpty())
        setWindowTitle(lastTitle, lastAttributes);
}

// Open dialogs start in the loader's folder, or in the working directory of the process when there
// is no view or no loader.
QString NxDirViewer::dialogStartDir()
{
    NxViewPort *view = imageView();
    if (view && view->getLoader())
        return view->getLoader()->getDir().absolutePath();
    return QDir::current().absolutePath();
}

void NxDirViewer::openFile()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Image"), dialogStartDir(),
                                                          NxImageLoader::openFilter);
    // An empty name means that the dialog was cancelled; the image on screen then stays.
    if (fileName.isEmpty())
        return;
    if (NxViewPort *view = imageView())
        view->loadFile(QFileInfo(fileName), true);
}

void NxDirViewer::openDir()
{
    const QString dirName = QFileDialog::getExistingDirectory(this, tr("Open an Image Directory"),
                                                              dialogStartDir(), QFileDialog::ShowDirsOnly);
    if (dirName.isEmpty())
        return;
    NxViewPort *view = imageView();
    if (view && view->getLoader()) {
        // The page on screen is stored before another folder replaces it.
        view->saveXML();
        view->getLoader()->loadDir(QDir(dirName));
    }
}

// Saving goes through the loader, so without one no dialog appears at all.
void NxDirViewer::saveFile()
{
    NxViewPort *view = imageView();
    NxImageLoader *loader = view ? view->getLoader() : nullptr;
    if (!loader)
        return;

    // Kept between uses, so it remembers its folder and selection.
    if (!saveDialog)
        saveDialog = new QFileDialog(nullptr, QString(), QString(), QString());
    saveDialog->setWindowTitle(tr("Save Image"));
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    // The filters must be set before selectNameFilter() below, which can only choose one from this
    // list.
    saveDialog->setNameFilters(NxImageLoader::saveFilters);

    // Without a current file the dialog keeps the folder and selection of its last use. With one,
    // the folder is set before the name, since selectFile() gets a bare file name.
    if (loader->hasFile()) {
        saveDialog->selectNameFilter(loader->getCurrentFilter());
        saveDialog->setDirectory(loader->getSaveDir().absolutePath());
        saveDialog->selectFile(loader->getFile().fileName());
    }

    if (saveDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = saveDialog->selectedFiles();
    if (files.isEmpty())
        return;
    loader->saveFile(QFileInfo(files.first()), saveDialog->selectedNameFilter());
}

void NxDirViewer::openDocu()
{
    const QFileInfo docu(QDir(QCoreApplication::applicationDirPath()), "dokumentation.pdf");
    const QString path = docu.absoluteFilePath();
    // fromLocalFile, so that a '#' or '?' in the folder name stays part of the path.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;

    const QString msg = docu.exists() ? tr("Sorry I could start your reader\n")
                                      : tr("Sorry the file: %1 does not exist").arg(path);
    errorDialog(msg, tr("Error"));
}

// exec() returns only when the splash screen is closed, so the object can live on the stack.
void NxDirViewer::aboutDialog()
{
    NxSplashScreen splash(this);
    splash.exec();
}

void NxDirViewer::errorDialog(QString msg, QString title)
{
    showErrorDialog(msg, title, this);
}

void NxDirViewer::errorDialog(QString msg)
{
    errorDialog(msg, tr("Error"));
}

// Takes a picture of this very window and shows it in the view. Each further use pictures a window
// that already contains the last picture, so the images nest.
void NxDirViewer::loadRecursion()
{
    QWidget *view = viewport();
    if (!view)
        return;
    // windowHandle() is null until the window has a native window of its own; the primary screen
    // stands in for that case.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QImage snapshot = screen->grabWindow(winId()).toImage();
    // Only shown: the loader is not involved and nothing is written.
    if (NxViewPort *imgView = imageView())
        imgView->setImage(snapshot);
}

void NxDirViewer::dragEnterEvent(QDragEnterEvent *event)
{
    qCDebug(lcApp) << "drag enter event";
    if (NxPageDrop::accepts(event->mimeData()))
        event->acceptProposedAction();
}

void NxDirViewer::dropEvent(QDropEvent *event)
{
    // Without a view the drop is refused.
    NxViewPort *view = imageView();
    if (view && NxPageDrop::open(event->mimeData(), view))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt sends ShortcutOverride before it matches a key press against the shortcuts. Accepting it
// keeps the key from being used as a shortcut, and returning true ends its handling here. Alt
// brings up the menu bar only outside full screen and Escape is taken only inside it; in the other
// cases both keys pass on unchanged.
bool NxDirViewer::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt && !isFullScreen()) {
            menu->showMenu();
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape && isFullScreen()) {
            exitFullScreen();
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(object, event);
}

// Hides the bars directly and leaves hideMenuBar and hideToolbar alone, since restoreBars() needs
// them to know which bars to bring back.
void NxDirViewer::enterFullScreen()
{
    menu->hide();
    if (toolbar)
        toolbar->hide();
    showFullScreen();
    update();
}

void NxDirViewer::exitFullScreen()
{
    // Without this test a call on a maximised window would shrink it, as showNormal() ends that
    // state too.
    if (!isFullScreen())
        return;
    restoreBars();
    showNormal();
}

// The window is asked and not the action, whose check mark a click has already flipped by the time
// this runs.
void NxDirViewer::toggleFullScreen()
{
    if (isFullScreen())
        exitFullScreen();
    else
        enterFullScreen();
}

// A state change can arrive before init() has filled viewActions, so the size is tested before the
// entry is used. Qt sends the event after the change, so isFullScreen() already gives the new
// state.
void NxDirViewer::changeEvent(QEvent *event)
{
    // The check mark follows the window, however full screen was entered or left.
    if (event->type() == QEvent::WindowStateChange && viewActions.size() > view_full_screen)
        viewActions[view_full_screen]->setChecked(isFullScreen());
    QMainWindow::changeEvent(event);
}

// Shows only the bars the user has not chosen to hide, so one hidden before full screen stays
// hidden afterwards. closeEvent() uses it too, before it saves the window state.
void NxDirViewer::restoreBars()
{
    if (!hideMenuBar)
        menu->show();
    if (toolbar && !hideToolbar)
        toolbar->show();
}

void NxDirViewer::opacityUp()
{
    opacity->change(0.3f);
}

void NxDirViewer::opacityDown()
{
    opacity->change(-0.3f);
}

void NxDirViewer::changeOpacity(float change)
{
    opacity->change(change);
}

void NxDirViewer::animateChangeOpacity()
{
    opacity->toggleFade();
}

void NxDirViewer::animateOpacityUp()
{
    opacity->fadeIn();
}

void NxDirViewer::animateOpacityDown()
{
    opacity->fadeOut();
}

} // namespace mrk
