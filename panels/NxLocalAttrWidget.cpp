#include "panels/NxLocalAttrWidget.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"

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
    , doc(nullptr)
{
    setObjectName("NxLocalAttrWidget");

    content = new QWidget;
    QVBoxLayout* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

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
    // Only the user's clicks make edits; showing a region sets the box silently.
    connect(tableBox, &QCheckBox::clicked, this,
            [this](bool checked) { tableCheckBoxChanged(checked ? Qt::Checked : Qt::Unchecked); });
}

void NxLocalAttrWidget::setDocument(NxPageDocument* document)
{
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    if (doc) {
        connect(doc, &NxPageDocument::selectionChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::regionsChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::regionChanged, this, [this](int index) {
            if (doc && index == doc->selectedIndex())
                showRegion();
        });
        connect(doc, &QObject::destroyed, this, [this] {
            doc = nullptr;
            showRegion();
        });
    }
    showRegion();
}

void NxLocalAttrWidget::showRegion()
{
    resetButtons();
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0 || doc->isReadOnly()) {
        setEnabled(false);
        if (index < 0)
            return;
    } else {
        setEnabled(true);
    }
    const NxGtRegion& r = doc->region(index);
    if (r.tableFlag > 0)
        tableBox->setChecked(true);
    const int c = r.contentType;
    if (c >= 1 && c <= contentButtons.size())
        contentButtons[c - 1]->setChecked(true);
}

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
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0 || doc->region(index).contentType == id + 1)
        return;
    NxGtRegion after = doc->region(index);
    after.contentType = id + 1;
    doc->push(NxPageCommand::changeRegion(doc, index, after, tr("Content Type")));
}

void NxLocalAttrWidget::tableCheckBoxChanged(int state)
{
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0 || doc->region(index).tableFlag == state)
        return;
    NxGtRegion after = doc->region(index);
    after.tableFlag = state;
    doc->push(NxPageCommand::changeRegion(doc, index, after, tr("Table Flag")));
}

void NxLocalAttrWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    const int w = qMax(0, event->size().width() - groupInset);
    contentGroup->setMaximumWidth(w);
    contentGroup->resize(w, contentGroup->height());
}

} // namespace mrk
