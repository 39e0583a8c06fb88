#include "panels/NxLocalAttrWidget.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QShortcutEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mrk {

NxLocalAttrWidget::NxLocalAttrWidget(QWidget* parent, Qt::WindowFlags f)
    : QDockWidget(parent, f)
    , doc(nullptr)
{
    setObjectName("NxLocalAttrWidget");

    content = new QWidget;
    QVBoxLayout* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(3);

    for (const NxContentType& type : NxContentType::table()) {
        if (!type.caption)
            continue;
        QRadioButton* button = new QRadioButton(tr(type.caption));
        // A bare key is quicker than Alt while labelling region after region.
        button->setShortcut(QKeySequence(type.key));
        // ...and it acts at once (see eventFilter).
        button->installEventFilter(this);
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
    groupLayout->setContentsMargins(6, 4, 6, 4);
    groupLayout->setSpacing(2);
    for (QRadioButton* button : qAsConst(contentButtons))
        groupLayout->addWidget(button);

    nextTypeLabel = new QLabel(content);
    nextTypeLabel->setObjectName("nextTypeLabel");
    nextTypeLabel->setToolTip(tr("The content type a region gets when it is drawn: the one given last on this page"));

    contentLayout->addWidget(contentGroup, 0);
    contentLayout->addWidget(tableBox, 0);
    contentLayout->addWidget(nextTypeLabel, 0);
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

bool NxLocalAttrWidget::eventFilter(QObject* object, QEvent* event)
{
    // A button's shortcut clicks it only when its press animation ends, a
    // tenth of a second later; by then Tab may have picked the next region,
    // which would get the type meant for this one.
    if (event->type() == QEvent::Shortcut) {
        // The cast to QRadioButton only serves the comparison of addresses in contains. Returning
        // true swallows the shortcut, so the button's own delayed click does not follow. A
        // disabled button swallows it without acting; an ambiguous one goes on to the base class.
        auto* button = qobject_cast<QAbstractButton*>(object);
        if (button && contentButtons.contains(static_cast<QRadioButton*>(button))
            && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QDockWidget::eventFilter(object, event);
}

void NxLocalAttrWidget::setDocument(NxPageDocument* document)
{
    // Dropping the old connections first keeps the panel from following two pages, and from
    // running its slots twice when the same page is bound again.
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    if (doc) {
        connect(doc, &NxPageDocument::selectionChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::regionsChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::newRegionTypeChanged, this, &NxLocalAttrWidget::showRegion);
        connect(doc, &NxPageDocument::regionChanged, this, [this](int index) {
            if (doc && index == doc->selectedIndex())
                showRegion();
        });
        // When destroyed arrives the page part of the object is already gone, so the pointer is
        // cleared before showRegion could read from it.
        connect(doc, &QObject::destroyed, this, [this] {
            doc = nullptr;
            showRegion();
        });
    }
    showRegion();
}

void NxLocalAttrWidget::showRegion()
{
    if (!doc) {
        resetButtons();
        if (!nextTypeLabel->text().isEmpty())
            nextTypeLabel->clear();
        setEnabled(false);
        return;
    }
    const int next = doc->newRegionType();
    const QString nextName = next >= 1 && next <= contentButtons.size()
                                 ? contentButtons[next - 1]->text().remove(QLatin1Char('&'))
                                 : tr("no type");
    nextTypeLabel->setText(tr("New regions: %1").arg(nextName));

    // Enabled while a page is open, so that its keys also set the type of
    // the regions still to be drawn.
    setEnabled(!doc->isReadOnly());
    const int index = doc->selectedIndex();
    tableBox->setEnabled(index >= 0);
    int c = next;
    bool table = false;
    if (index >= 0) {
        const NxGtRegion& r = doc->region(index);
        table = r.tableFlag > 0;
        c = r.contentType;
    }
    // Only the buttons whose state differs change: a page change that keeps
    // the choice repaints none of them.
    tableBox->setChecked(table);
    if (c >= 1 && c <= contentButtons.size())
        contentButtons[c - 1]->setChecked(true);
    else
        uncheckContent();
}

void NxLocalAttrWidget::resetButtons()
{
    tableBox->setChecked(false);
    uncheckContent();
}

void NxLocalAttrWidget::uncheckContent()
{
    QAbstractButton* checked = buttonGroup->checkedButton();
    if (!checked)
        return;
    // An exclusive group cannot be left with no button checked.
    buttonGroup->setExclusive(false);
    checked->setChecked(false);
    buttonGroup->setExclusive(true);
}

void NxLocalAttrWidget::radioButtonClicked(int id)
{
    if (!doc || doc->isReadOnly())
        return;
    const int index = doc->selectedIndex();
    // Choosing the type the region already has pushes no command, yet it still becomes the type
    // for new regions.
    if (index >= 0 && doc->region(index).contentType != id + 1) {
        NxGtRegion after = doc->region(index);
        after.contentType = id + 1;
        doc->push(NxPageCommand::changeRegion(doc, index, after, tr("Content Type")));
    }
    doc->setNewRegionType(id + 1);
    // The page may have refused the change.
    showRegion();
}

void NxLocalAttrWidget::tableCheckBoxChanged(int state)
{
    // The state is a Qt::CheckState value, so a ticked box stores 2, while showRegion takes any
    // flag above 0 as ticked. Having no page gives index -1 and ends like having no picked region.
    const int index = doc ? doc->selectedIndex() : -1;
    if (index < 0 || doc->region(index).tableFlag == state)
        return;
    NxGtRegion after = doc->region(index);
    after.tableFlag = state;
    doc->push(NxPageCommand::changeRegion(doc, index, after, tr("Table Flag")));
}

} // namespace mrk
