#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>

#include <vector>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QMenu;
class QShortcut;
class QToolBar;

namespace mrk {

class NxMenuBar;
class NxWindowOpacity;
class NxViewPort;

// Shows a critical message box over parent and waits for it to be closed.
int showErrorDialog(const QString &msg, const QString &title, QWidget *parent);

// The main window: actions, menus, tool bar, shortcuts, dialogs, drag and drop
// and the persisted window layout around the image view. Everything that
// needs the view goes through viewport(); a subclass makes the view, sets it
// up as the central widget and then calls init().
class NxDirViewer : public QMainWindow
{
    Q_OBJECT

public:
    explicit NxDirViewer(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~NxDirViewer() override;

    // The program's name on the desktop: its entry is <desktopId>.desktop,
    // its icon <desktopId> in the hicolor theme; the window's class is "Glyphmark".
    static const char *const desktopId;

    // The image view; the central widget until a subclass provides its own.
    virtual QWidget *viewport();
    // Builds icons, actions, shortcuts, menus and the tool bar, then applies the settings.
    virtual void init();
    virtual void readSettings();

    using QMainWindow::setWindowTitle;

signals:
    // The complete window title after every change made through setWindowTitle(title, attributes).
    void sendTitleSignal(QString newTitle);

public slots:
    void openFile();
    void openDir();
    void saveFile();
    void cleanSettings();
    void toggleHideMenuBar();
    void toggleHideToolbar();
    void openDocu();
    void aboutDialog();
    void errorDialog(QString msg, QString title);
    void errorDialog(QString msg);
    void loadRecursion();
    // attributes follows title directly; the loader's text starts with " - ".
    void setWindowTitle(QString title, QString attributes);
    void enterFullScreen();
    void exitFullScreen();
    // F11 and View > Full Screen: enters full screen or leaves it.
    void toggleFullScreen();
    void opacityUp();
    void opacityDown();
    void changeOpacity(float change);
    void animateChangeOpacity();
    void animateOpacityUp();
    void animateOpacityDown();

protected:
    virtual void createIcons();
    virtual void createToolbar();
    virtual void createShortcuts();
    virtual void createActions();
    virtual void createMenu();
    // Every connection from an action or shortcut to the view or its loader
    // lives here; without a view they stay unconnected.
    virtual void connectView();

    bool eventFilter(QObject *object, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Where the open dialogs start: the loader's folder once a view has one.
    virtual QString dialogStartDir();

    std::vector<QIcon> fileIcons;    // previous, next
    std::vector<QIcon> editIcons;    // clockwise, counter clockwise
    std::vector<QIcon> viewIcons;    // full screen, reset canvas, 100 %
    std::vector<QIcon> toolIcons;    // filled by windows that have tools
    std::vector<QShortcut *> shortcuts;
    std::vector<QAction *> fileActions;
    std::vector<QAction *> editActions;
    std::vector<QAction *> viewActions;
    std::vector<QAction *> toolsActions;
    std::vector<QAction *> helpActions;

    NxMenuBar *menu = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *toolbarsMenu = nullptr;
    QMenu *toolsMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *toolbar = nullptr;

    bool hideMenuBar = false;
    // The title carries Qt's modified mark ("[*]"), shown while the window is modified.
    bool markModified = false;
    // Shown after the title, e.g. " (read-only)"; empty for none.
    void setTitleNote(const QString &note);
    QString titleNote;
    QString lastTitle;
    QString lastAttributes;
    bool hideToolbar = false;
    QFileDialog *saveDialog = nullptr;

    enum FileActionIndex { file_open, file_open_dir, file_save, file_reload, file_next, file_prev, file_exit };
    enum EditActionIndex { edit_rotate_cw, edit_rotate_ccw, edit_rotate_180 };
    enum ViewActionIndex {
        view_hide_menu, view_hide_toolbar, view_reset, view_100, view_zoom_in, view_zoom_out,
        view_overview, view_keep_zoom, view_full_screen
    };
    enum ToolsActionIndex { tools_clean, tools_pan };
    enum HelpActionIndex { help_about };
    enum ShortcutIndex {
        sc_shift_up, sc_shift_down, sc_shift_left, sc_shift_right, sc_first, sc_last,
        sc_recursion, sc_zoom_in, sc_zoom_out
    };

private:
    // viewport() when it is an image view, otherwise null.
    NxViewPort *imageView();
    // Puts the bars back as the flags say after full screen hid them.
    void restoreBars();
    NxWindowOpacity *opacity = nullptr;
};

} // namespace mrk
