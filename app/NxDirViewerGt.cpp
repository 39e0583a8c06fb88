#include "app/NxDirViewerGt.h"

#include "app/BorderLayout.h"
#include "app/NxCorpusReportAction.h"
#include "app/NxExportActions.h"
#include "app/NxPaneFollow.h"
#include "app/NxReferenceTextActions.h"
#include "app/NxWorkspaceGroupActions.h"
#include "widgets/NxMenuBar.h"
#include "panels/NxGtWidget.h"
#include "panels/NxReferenceTextPane.h"
#include "panels/NxRegionList.h"
#include "propose/NxPrintedFinder.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include "document/NxPageDocument.h"
#include "session/NxPageSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

namespace mrk {

NxDirViewerGt::NxDirViewerGt(QWidget *parent, Qt::WindowFlags flags, const QString &firstImage)
    : NxDirViewer(parent, flags), view(nullptr)
{
    // The panels beside the page are made once the first page is asked for:
    // the first of them loads the fonts, which takes longer than the rest of
    // the view.
    auto *panels = new NxGtWidget(NxGtWidget::Parts::Later);
    view = new NxViewPortGt(panels, this, flags);
    // Connected before the first page is asked for, which may be read before
    // the window is built; what the loader says reaches the window through
    // the event loop, once the window is complete.
    NxImageLoader *loader = view->getLoader();
    connect(loader, &NxImageLoader::newErrorDialog, this,
            qOverload<QString, QString>(&NxDirViewer::errorDialog));
    connect(loader, &NxImageLoader::updateTitleSignal, this,
            qOverload<QString, QString>(&NxDirViewer::setWindowTitle));
    // Decoded in the loader's workers while the rest of the window is built.
    if (!firstImage.isEmpty())
        view->loadFile(QFileInfo(firstImage), true);
    panels->build();
    markModified = true;
    init();

    connect(view, &NxViewPort::windowTitleSignal, this,
            qOverload<QString, QString>(&NxDirViewer::setWindowTitle));
    connect(view, &NxViewPortGt::enableRotationSignal, this, &NxDirViewerGt::enableRotation);
    NxPageSession *session = view->session();
    connect(session, &NxPageSession::documentChangedSignal, this, &NxDirViewerGt::documentChanged);
    connect(session, &NxPageSession::pageSavedSignal, this, &NxDirViewerGt::pageSaved);
    connect(view, &NxViewPortGt::toolChangedSignal, this, &NxDirViewerGt::toolChanged);

    // The keys belong to the page from the start.
    view->setFocus(Qt::OtherFocusReason);
    // A dialog of this window that closes leaves the keys with the window
    // again, also where no window manager hands them back.
    qApp->installEventFilter(this);
    show();
}

NxDirViewerGt::~NxDirViewerGt() = default;

QWidget *NxDirViewerGt::viewport()
{
    return view;
}

void NxDirViewerGt::init()
{
    createLayout();
    NxDirViewer::init();
    setObjectName("NxDirViewerGt");
}

void NxDirViewerGt::createLayout()
{
    BorderLayout *layout = new BorderLayout(-1);
    // The view goes in first: its widgets are deleted in this order, and the
    // view unbinds the panels when it goes.
    layout->addWidget(view, BorderLayout::Center);
    // The panels run beside the page instead of over its left edge. Their
    // buttons leave the keyboard focus on the view, so that Delete, L and the
    // word keys still reach it right after a click on a panel.
    NxGtWidget *panels = view->attributeWidget();
    regions = new NxRegionList;
    // The same small type as the panels beside it.
    regions->setFont(panels->font());
    for (QWidget *side : {static_cast<QWidget *>(panels), static_cast<QWidget *>(regions)}) {
        for (QAbstractButton *button : side->findChildren<QAbstractButton *>())
            button->setFocusPolicy(Qt::NoFocus);
        // The lists take the keys only after a click; whatever else gives
        // them the focus (Tab, a closed dialog, a hidden widget) is turned
        // back to the page (eventFilter).
        for (QAbstractItemView *list : side->findChildren<QAbstractItemView *>()) {
            if (qobject_cast<QHeaderView *>(list))
                continue;
            list->setFocusPolicy(Qt::ClickFocus);
        }
    }
    connect(panels->globalAttrWidget, &NxGlobalAttrWidget::choiceMadeSignal, this, &NxDirViewerGt::focusPage);
    connect(regions, &NxRegionList::regionPickedSignal, view, &NxViewPortGt::pickRegion);
    connect(regions, &NxRegionList::linePickedSignal, view, &NxViewPortGt::pickLine);
    // A sort or a drop in the list leaves the keys with the page.
    connect(regions->sortButton(), &QAbstractButton::clicked, this, &NxDirViewerGt::focusPage);
    connect(regions->deleteButton(), &QAbstractButton::clicked, this, &NxDirViewerGt::focusPage);
    connect(regions->tree(), &NxRegionTree::rowMovedSignal, this, &NxDirViewerGt::focusPage);
    // A window lower than the panels scrolls them instead of stacking the
    // region panel over the form list.
    QScrollArea *panelScroll = new QScrollArea;
    panelScroll->setObjectName("NxGtWidgetScroll");
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setFocusPolicy(Qt::NoFocus);
    panelScroll->setWidgetResizable(true);
    panelScroll->setWidget(panels);
    panelScroll->setFixedWidth(panels->maximumWidth()
                               + panelScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    layout->addWidget(panelScroll, BorderLayout::West);
    // The reference text shares the column right of the page with the
    // region list: the page keeps its width, and both read top down.
    textPane = new NxReferenceTextPane;
    textPane->setFont(panels->font());
    textPane->setFeatures(QDockWidget::DockWidgetClosable);
    // Shown once a page with a text is on screen.
    textPane->hide();
    QSplitter *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(regions);
    split->addWidget(textPane);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // A splitter sets its own largest size from its children: the column's
    // width is held by a plain widget around it.
    QWidget *east = new QWidget;
    east->setObjectName("NxEastColumn");
    QVBoxLayout *eastLayout = new QVBoxLayout(east);
    eastLayout->setContentsMargins(0, 0, 0, 0);
    eastLayout->addWidget(split);
    east->setFixedWidth(210);
    layout->addWidget(east, BorderLayout::East);
    QWidget *central = new QWidget(this);
    central->setLayout(layout);
    setCentralWidget(central);

    follower = new NxPaneFollow(view, [this](NxPageDocument *document) { showInPanes(document); }, this);
    follower->guard(regions);
    follower->guard(textPane);

    connect(textPane, &NxReferenceTextPane::regionPickedSignal, view, &NxViewPortGt::pickRegion);
    connect(textPane, &NxReferenceTextPane::choiceMadeSignal, this, &NxDirViewerGt::focusPage);
    // Shown while the page has a text, until the user shows or hides it himself.
    connect(textPane->toggleViewAction(), &QAction::triggered, this, [this] { textPaneChosen = true; });
}

void NxDirViewerGt::createIcons()
{
    NxDirViewer::createIcons();
    toolIcons = {QIcon(":/DirViewer/img/cursor.png"), QIcon(":/DirViewer/img/cursor-rect.png"),
                 QIcon(":/DirViewer/img/cursor-poly.png")};
}

void NxDirViewerGt::createActions()
{
    NxDirViewer::createActions();

    QAction *rectangle = new QAction(toolIcons[1], tr("&Rectangle"), this);
    rectangle->setShortcut(QKeySequence(Qt::Key_2));
    rectangle->setStatusTip(tr("select rectangle tool"));
    toolsActions.push_back(rectangle);

    QAction *polygon = new QAction(toolIcons[2], tr("P&olygon"), this);
    polygon->setShortcut(QKeySequence(Qt::Key_3));
    polygon->setStatusTip(tr("select polygon tool"));
    toolsActions.push_back(polygon);

    // The tool in use shows as the checked one, in the menu and on the tool bar.
    toolGroup = new QActionGroup(this);
    toolGroup->setExclusive(true);
    for (QAction *tool : {toolsActions[tools_pan], rectangle, polygon}) {
        tool->setCheckable(true);
        toolGroup->addAction(tool);
    }
    toolsActions[tools_pan]->setChecked(true);

    checkWords = new QAction(tr("Check &Words"), this);
    checkWords->setShortcut(QKeySequence(Qt::Key_F7));
    checkWords->setStatusTip(tr("Check the page's words against its reference text"));
    toolsActions.push_back(checkWords);

    findWords = new QAction(tr("Find &Words"), this);
    findWords->setShortcut(QKeySequence(Qt::Key_F8));
    findWords->setStatusTip(tr("Find the page's words and propose the ones it lacks, for review"));

    undoGroup = new QUndoGroup(this);
    undo = undoGroup->createUndoAction(this, tr("&Undo"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo = undoGroup->createRedoAction(this, tr("&Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Ctrl+S saves the picture itself; the ground truth has its own key.
    saveGt = new QAction(tr("Save &Ground Truth"), this);
    saveGt->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveGt->setStatusTip(tr("Save the page's regions and attributes now"));
    makeEditable = new QAction(tr("Make Page &Editable"), this);
    makeEditable->setStatusTip(tr("Edit a page that another annotator had open, once they have left it"));
    makeEditable->setEnabled(false);

    QAction *print = new QAction(tr("&Print..."), this);
    print->setShortcuts(QKeySequence::Print);
    print->setStatusTip(tr("Print the image"));
    fileActions.push_back(print);
}

void NxDirViewerGt::connectView()
{
    // The base window wires the actions it knows; the drawing tools and
    // printing exist only here.
    NxDirViewer::connectView();
    connect(toolsActions[tools_pan], &QAction::triggered, view, &NxViewPortGt::togglePanning);
    connect(toolsActions[tools_rectangle], &QAction::triggered, view, &NxViewPortGt::toggleRectangle);
    connect(toolsActions[tools_polygon], &QAction::triggered, view, &NxViewPortGt::togglePolygon);
    connect(checkWords, &QAction::triggered, view, &NxViewPortGt::checkWords);
    connect(findWords, &QAction::triggered, view, &NxViewPortGt::findWords);
    connect(fileActions[file_print], &QAction::triggered, view, &NxViewPort::printImage);
    connect(saveGt, &QAction::triggered, view->session(), &NxPageSession::saveNow);
    connect(makeEditable, &QAction::triggered, view->session(), &NxPageSession::makeEditable);
    // Undo goes through the view, which first ends a drag or a shape half drawn.
    disconnect(undo, &QAction::triggered, nullptr, nullptr);
    disconnect(redo, &QAction::triggered, nullptr, nullptr);
    connect(undo, &QAction::triggered, view, &NxViewPortGt::undo);
    connect(redo, &QAction::triggered, view, &NxViewPortGt::redo);
}

void NxDirViewerGt::createMenu()
{
    NxDirViewer::createMenu();

    // The drawing tools follow "&Panning", printing follows "&Save".
    const QList<QAction *> tools = toolsMenu->actions();
    const int afterPanning = int(tools.indexOf(toolsActions[tools_pan])) + 1;
    QAction *beforeTools = afterPanning < tools.size() ? tools[afterPanning] : nullptr;
    toolsMenu->insertAction(beforeTools, toolsActions[tools_rectangle]);
    toolsMenu->insertAction(beforeTools, toolsActions[tools_polygon]);
    toolsMenu->insertSeparator(beforeTools);
    toolsMenu->insertAction(beforeTools, checkWords);

    // The page's own commands, before the tools.
    QMenu *pageMenu = new QMenu(tr("&Page"), this);
    pageMenu->addAction(findWords);
    // The language Tesseract reads printed pages in, kept in the settings.
    QMenu *languages = pageMenu->addMenu(tr("Recognition &Language"));
    QActionGroup *languageGroup = new QActionGroup(languages);
    const QString chosen = QSettings().value("NxPropose/language").toString();
    QStringList names{QString()};
    names << NxPrintedFinder::languages();
    for (const QString &name : names) {
        QAction *a = languages->addAction(name.isEmpty() ? tr("From the Page's Text") : name);
        a->setCheckable(true);
        a->setChecked(name == chosen);
        languageGroup->addAction(a);
        connect(a, &QAction::triggered, this, [name] { QSettings().setValue("NxPropose/language", name); });
    }
    menu->insertMenu(toolsMenu->menuAction(), pageMenu);

    const QList<QAction *> files = fileMenu->actions();
    const int afterSave = int(files.indexOf(fileActions[file_save])) + 1;
    QAction *beforeFiles = afterSave < files.size() ? files[afterSave] : nullptr;
    fileMenu->insertAction(beforeFiles, fileActions[file_print]);
    fileMenu->insertAction(fileActions[file_save], saveGt);
    fileMenu->insertAction(fileActions[file_save], makeEditable);
    fileMenu->insertMenu(beforeFiles, (new NxExportActions(view, this))->menu());
    fileMenu->insertAction(beforeFiles, (new NxReferenceTextActions(view, this))->chooseAction());
    fileMenu->insertAction(beforeFiles, (new NxWorkspaceGroupActions(view, this))->chooseAction());
    fileMenu->insertAction(beforeFiles, (new NxCorpusReportAction(view, this))->action());

    const QList<QAction *> edits = editMenu->actions();
    QAction *firstEdit = edits.isEmpty() ? nullptr : edits.first();
    viewMenu->addSeparator();
    viewMenu->addAction(textPane->toggleViewAction());
    // The keyboard's way into the text: Tab moves from word to word there,
    // Return takes one, Escape goes back to the page.
    QAction *toText = viewMenu->addAction(tr("Go to Reference Te&xt"));
    toText->setShortcut(QKeySequence(Qt::Key_F6));
    connect(toText, &QAction::triggered, this, [this] {
        if (!textPane->isVisible()) {
            textPaneChosen = true;
            textPane->show();
        }
        textPane->textView()->setFocus(Qt::ShortcutFocusReason);
    });

    editMenu->insertAction(firstEdit, undo);
    editMenu->insertAction(firstEdit, redo);
    editMenu->insertSeparator(firstEdit);
}

void NxDirViewerGt::createToolbar()
{
    NxDirViewer::createToolbar();
    toolbar->addSeparator();
    toolbar->addAction(toolsActions[tools_pan]);
    toolbar->addAction(toolsActions[tools_rectangle]);
    toolbar->addAction(toolsActions[tools_polygon]);
}

void NxDirViewerGt::toolChanged(NxViewPortGt::Tool tool)
{
    // Reviewing proposals is none of the drawing tools.
    if (tool == NxViewPortGt::Tool::Review) {
        toolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        if (QAction *checked = toolGroup->checkedAction())
            checked->setChecked(false);
        return;
    }
    toolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    int index = tools_pan;
    if (tool == NxViewPortGt::Tool::Rectangle)
        index = tools_rectangle;
    else if (tool == NxViewPortGt::Tool::Polygon)
        index = tools_polygon;
    toolsActions[size_t(index)]->setChecked(true);
}

void NxDirViewerGt::focusPage()
{
    view->setFocus(Qt::OtherFocusReason);
}

bool NxDirViewerGt::besideThePage(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == view->attributeWidget() || w == regions)
            return true;
        if (w == this)
            return false;
    }
    return false;
}

bool NxDirViewerGt::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Hide && object->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(object);
        if (dialog && dialog->isWindow() && dialog->parentWidget() && dialog->parentWidget()->window() == this) {
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
                    && QApplication::activeWindow() != this)
                    activateWindow();
            });
        }
    }
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::KeyPress) && object != this && object->isWidgetType()
        && qobject_cast<QAbstractItemView *>(object) && besideThePage(static_cast<QWidget *>(object))) {
        if (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
            // Handed back once the focus change that brought it here is over.
            QMetaObject::invokeMethod(this, &NxDirViewerGt::focusPage, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            if (auto *global = view->attributeWidget()->globalAttrWidget; global->isAncestorOf(static_cast<QWidget *>(object)))
                global->showPage();
            focusPage();
            return true;
        }
    }
    // The base window looks at its own events only; this filter sees the
    // whole program's.
    return object == this && NxDirViewer::eventFilter(object, event);
}

void NxDirViewerGt::documentChanged(NxPageDocument *document)
{
    follower->follow(document);
    disconnect(modifiedConnection);
    disconnect(readOnlyConnection);
    if (!document) {
        undoGroup->setActiveStack(nullptr);
        setWindowModified(false);
        showReadOnly(false);
        return;
    }
    showReadOnly(document->isReadOnly());
    readOnlyConnection = connect(document, &NxPageDocument::readOnlyChanged, this, &NxDirViewerGt::showReadOnly);
    if (!undoGroup->stacks().contains(document->undoStack()))
        undoGroup->addStack(document->undoStack());
    undoGroup->setActiveStack(document->undoStack());
    setWindowModified(document->isModified());
    modifiedConnection = connect(document, &NxPageDocument::modifiedChanged, this, &QWidget::setWindowModified);
}

void NxDirViewerGt::showInPanes(NxPageDocument *document)
{
    regions->setDocument(document);
    textPane->setDocument(document);
    if (!textPaneChosen)
        textPane->setVisible(document && document->referenceText().hasText());
}

void NxDirViewerGt::showReadOnly(bool readOnly)
{
    setTitleNote(readOnly ? tr(" (read-only)") : QString());
    makeEditable->setEnabled(readOnly);
}

void NxDirViewerGt::closeEvent(QCloseEvent *event)
{
    if (!closeApproved) {
        view->session()->saveAll();
        if (view->session()->pendingSaves() > 0) {
            // The window stays until the saves have ended; pageSaved() goes on.
            closing = true;
            event->ignore();
            return;
        }
        if (view->session()->hasUnsavedPages() && !resolveUnsaved()) {
            event->ignore();
            return;
        }
    }
    closeApproved = false;
    const bool maximized = isMaximized();
    NxDirViewer::closeEvent(event);
    if (maximized && event->isAccepted()) {
        // The base stores the normal geometry of a window it has put back to
        // normal; a maximised window is to come back maximised, over that
        // same normal geometry.
        setWindowState(windowState() | Qt::WindowMaximized);
        QSettings().setValue("DirViewer/geometry", saveGeometry());
    }
}

void NxDirViewerGt::pageSaved(const NxSaveReport &report)
{
    if (!copyTarget.isEmpty() && report.xmlPath == QFileInfo(copyTarget).absoluteFilePath()) {
        copyTarget.clear();
        if (report.written) {
            // The changes are safe in the copy; the page's own file stays as it was.
            view->session()->discardAll();
            closeApproved = true;
            close();
        } else if (resolveUnsaved()) {
            closeApproved = true;
            close();
        }
        return;
    }
    if (!closing || view->session()->pendingSaves() > 0)
        return;
    closing = false;
    if (!view->session()->hasUnsavedPages() || resolveUnsaved()) {
        closeApproved = true;
        close();
    }
}

bool NxDirViewerGt::resolveUnsaved()
{
    QMessageBox box(QMessageBox::Warning, tr("Glyphmark"),
                    tr("The ground truth could not be saved. Your changes are still here."), QMessageBox::NoButton,
                    this);
    QPushButton *retry = box.addButton(tr("&Retry"), QMessageBox::AcceptRole);
    QPushButton *copy = box.addButton(tr("Save a &copy as..."), QMessageBox::ActionRole);
    QPushButton *discard = box.addButton(tr("&Discard changes"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(retry);
    box.exec();

    if (box.clickedButton() == retry) {
        view->session()->saveAll();
        closing = view->session()->pendingSaves() > 0;
        return !closing && !view->session()->hasUnsavedPages();
    }
    if (box.clickedButton() == copy) {
        const QString target = QFileDialog::getSaveFileName(this, tr("Save a Copy of the Ground Truth"),
                                                            QString(), tr("Ground truth (*.xml)"));
        if (target.isEmpty())
            return false;
        copyTarget = target;
        view->session()->saveCopy(target);
        return false;
    }
    if (box.clickedButton() == discard) {
        view->session()->discardAll();
        return true;
    }
    return false;
}

void NxDirViewerGt::enableRotation(bool enable)
{
    for (int i : {edit_rotate_cw, edit_rotate_ccw, edit_rotate_180})
        editActions[size_t(i)]->setEnabled(enable);
}

} // namespace mrk
