#include "app/NxDirViewerGt.h"

#include "app/BorderLayout.h"
#include "gttool/NxGtWidget.h"
#include "loader/NxLoader.h"
#include "view/NxViewPortGt.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

namespace mrk {

NxDirViewerGt::NxDirViewerGt(QWidget *parent, Qt::WindowFlags flags)
    : NxDirViewer(parent, flags), view(nullptr)
{
    view = new NxViewPortGt(nullptr, this, flags);
    init();

    connect(view, &NxViewPort::windowTitleSignal, this,
            qOverload<QString, QString>(&NxDirViewer::setWindowTitle));
    NxImageLoader *loader = view->getLoader();
    connect(loader, &NxImageLoader::newErrorDialog, this,
            qOverload<QString, QString>(&NxDirViewer::errorDialog));
    connect(loader, &NxImageLoader::updateTitleSignal, this,
            qOverload<QString, QString>(&NxDirViewer::setWindowTitle));
    connect(view, &NxViewPortGt::enableRotationSignal, this, &NxDirViewerGt::enableRotation);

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
    for (QAbstractButton *button : panels->findChildren<QAbstractButton *>())
        button->setFocusPolicy(Qt::NoFocus);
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
    QWidget *central = new QWidget(this);
    central->setLayout(layout);
    setCentralWidget(central);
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
    connect(fileActions[file_print], &QAction::triggered, view, &NxViewPort::printImage);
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

    const QList<QAction *> files = fileMenu->actions();
    const int afterSave = int(files.indexOf(fileActions[file_save])) + 1;
    QAction *beforeFiles = afterSave < files.size() ? files[afterSave] : nullptr;
    fileMenu->insertAction(beforeFiles, fileActions[file_print]);
}

void NxDirViewerGt::createToolbar()
{
    NxDirViewer::createToolbar();
    toolbar->addSeparator();
    toolbar->addAction(toolsActions[tools_pan]);
    toolbar->addAction(toolsActions[tools_rectangle]);
    toolbar->addAction(toolsActions[tools_polygon]);
}

void NxDirViewerGt::enableRotation(bool enable)
{
    for (int i : {edit_rotate_cw, edit_rotate_ccw, edit_rotate_180})
        editActions[size_t(i)]->setEnabled(enable);
}

} // namespace mrk
