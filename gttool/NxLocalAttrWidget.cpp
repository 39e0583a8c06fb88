/*
 * Lets the user label one region: six radio buttons set its contentType and a check box its
 * tableFlag. setLocalAttr binds a region and loads the controls from it; from then on the two
 * slots write each change straight through the localAttr pointer, with no apply step. The panel
 * does not own the region and stays disabled while none is bound. Setting a control from code
 * differs between the two kinds: a change of the box reaches its slot, while the radio buttons'
 * idClicked answers only to clicks.
 */
#include "gttool/NxLocalAttrWidget.h"

#include "gttool/NxGtRegion.h"
#include "nxcore/NxDebugStream.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace mrk {

namespace {

// The group keeps this much of the panel's width free for the dock's frame.
const int groupInset = 18;

} // namespace

NxLocalAttrWidget::NxLocalAttrWidget(QWidget* parent, Qt::WindowFlags f)
    : QDockWidget(parent, f)
    , localAttr(nullptr)
{
    setObjectName("NxLocalAttrWidget");

    content = new QWidget;
    QVBoxLayout* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    // The order of this table fixes stored numbers: the position becomes the button id and id + 1
    // the contentType, so Manuscript, second here, is stored as 2. Moving an entry would change
    // what existing regions mean.
    const struct {
        const char* caption;
        Qt::Key key;
    } buttons[] = {
        { QT_TR_NOOP("&Printed"), Qt::Key_P },   { QT_TR_NOOP("&Manuscript"), Qt::Key_M },
        { QT_TR_NOOP("&Signature"), Qt::Key_S }, { QT_TR_NOOP("&Image"), Qt::Key_I },
        { QT_TR_NOOP("&Other"), Qt::Key_O },
        { QT_TR_NOOP("&Registration number"), Qt::Key_R },
    };
    for (const auto& b : buttons) {
        // Setting a text also sets the shortcut from its & letter, so the bare key has to come
        // after it; a later setText would replace that key.
        QRadioButton* button = new QRadioButton(tr(b.caption));
        // A bare key is quicker than Alt while labelling region after region.
        button->setShortcut(QKeySequence(b.key));
        contentButtons << button;
    }

    buttonGroup = new QButtonGroup(content);
    for (int id = 0; id < contentButtons.size(); ++id)
        buttonGroup->addButton(contentButtons[id], id);

    tableBox = new QCheckBox(tr("&Table"), content);
    tableBox->setObjectName("tableBox");

    contentGroup = new QGroupBox(tr("Content"));
    contentGroup->setObjectName("contentGroup");
    contentGroup->setStyleSheet("QGroupBox::enabled {color:black}");
    QVBoxLayout* groupLayout = new QVBoxLayout(contentGroup);
    groupLayout->setSizeConstraint(QLayout::SetMaximumSize);
    for (QRadioButton* button : qAsConst(contentButtons))
        groupLayout->addWidget(button);

    contentLayout->addWidget(contentGroup, 0);
    contentLayout->addWidget(tableBox, 0);
    contentLayout->addStretch();
    setWidget(content);
    setWindowTitle(tr("Local Attributes"));

    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setEnabled(false);

    connect(buttonGroup, &QButtonGroup::idClicked, this, &NxLocalAttrWidget::radioButtonClicked);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(tableBox, &QCheckBox::checkStateChanged, this,
            [this](Qt::CheckState state) { tableCheckBoxChanged(int(state)); });
#else
    connect(tableBox, &QCheckBox::stateChanged, this, &NxLocalAttrWidget::tableCheckBoxChanged);
#endif
}

void NxLocalAttrWidget::setLocalAttr(NxGtRegion* localAttr)
{
    // Unbound first: the reset must not write into the region shown before.
    this->localAttr = nullptr;
    resetButtons();

    this->localAttr = localAttr;
    if (!localAttr) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // Checking the box writes its state back, so a flag of 1 becomes 2.
    if (localAttr->tableFlag > 0)
        tableBox->setChecked(true);
    // Zero or a number past the last button leaves all of them unchecked and the stored value
    // untouched, since setChecked does not emit idClicked.
    const int c = localAttr->contentType;
    if (c >= 1 && c <= contentButtons.size())
        contentButtons[c - 1]->setChecked(true);
}

// With a region still bound, clearing a checked table box writes 0 into its tableFlag, while
// contentType keeps its value.
void NxLocalAttrWidget::resetButtons()
{
    tableBox->setChecked(false);
    // An exclusive group cannot be left with no button checked.
    buttonGroup->setExclusive(false);
    for (QRadioButton* button : qAsConst(contentButtons))
        button->setChecked(false);
    buttonGroup->setExclusive(true);
}

void NxLocalAttrWidget::radioButtonClicked(int id)
{
    if (localAttr)
        localAttr->contentType = id + 1;
    // The main window repaints the view so the region shows its new colour now.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName().contains("NxDirViewer"))
            window->update();
    }
    printDebug(2, "local attr ptr: %p\n", static_cast<void*>(localAttr));
}

void NxLocalAttrWidget::tableCheckBoxChanged(int state)
{
    if (localAttr)
        localAttr->tableFlag = state;
}

void NxLocalAttrWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // A panel 200 wide gives the group 182; below 18 the width stops at 0.
    const int w = qMax(0, event->size().width() - groupInset);
    contentGroup->setMaximumWidth(w);
    contentGroup->resize(w, contentGroup->height());
}

} // namespace mrk
