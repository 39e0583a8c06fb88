#include "panels/NxGlobalAttrWidget.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "panels/NxListView.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace mrk {

namespace {

// The page's own numbering of the paper types, by button id
// (Undefined, Void, Checked, Lined); -1 also means "not chosen".
const int paperTypeOfButton[] = { -1, 0, 2, 1 };

QString paperTip()
{
    return NxGlobalAttrWidget::tr("The sheet under the writing: plain, lined or squared");
}

QString formTip()
{
    return NxGlobalAttrWidget::tr("The kind of archive document the page is, by the name of its German form");
}

const char* const groupStyle = "QGroupBox::enabled {color:black}";

} // namespace

NxGlobalAttrWidget::NxGlobalAttrWidget(QWidget* parent, Qt::WindowFlags f)
    : QDockWidget(parent, f)
    , doc(nullptr)
{
    setObjectName("NxGlobalAttrWidget");

    content = new QWidget;
    QVBoxLayout* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(4);

    formGroup = new QGroupBox(tr("Form type"));
    formGroup->setObjectName("formGroup");
    formGroup->setStyleSheet(groupStyle);
    formGroup->setToolTip(formTip());

    formList = new NxListView;
    formList->setObjectName("formList");
    formList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keys reach the list only after a click on it; Tab never lands here.
    formList->setFocusPolicy(Qt::ClickFocus);
    // Form names are German document kinds and stay untranslated.
    formTypes << "Inhaltsverzeichnis" << "Treffbericht Detail" << "Treffbericht Short"
              << "Suchauftrag" << "Archivanforderung" << "Info Suchauftrag" << "Index"
              << "Beschluss" << "Quittung" << "Sonst";
    formToolTips << "IM Personalakte Inhaltsverzeichnis/liniert oder gepunktet"
                 << "Treffbericht detailiert" << "Treffbericht kurz" << "Suchauftrag"
                 << "Archivanforderung" << "Information - Suchauftrag" << "Index" << "Beschluss"
                 << "Quittung" << "Sonst";
    formList->setItems(formTypes, formToolTips);
    formList->setStyleSheet("QListView::item:!enabled{color:gray;}");

    formBar = new QWidget;
    formBar->setObjectName("formBar");
    formBar->setStyleSheet("background-color:#dbdbdb;");
    formBar->setContentsMargins(0, 0, 0, 0);
    formBar->setMinimumHeight(22);

    forgetButton = new QPushButton(QIcon(":/DirViewer/img/close.png"), QString());
    forgetButton->setObjectName("forgetButton");
    forgetButton->setFlat(true);
    forgetButton->setStyleSheet("QPushButton:pressed {border:0px; margin:0px;}");
    // Without its picture the button must still say what it does.
    forgetButton->setToolTip(tr("Forget form type"));
    if (forgetButton->icon().isNull())
        forgetButton->setText("x");
    formLabel = new QLabel;
    formLabel->setObjectName("formLabel");
    formHint = new QLabel(tr("No form type chosen"));
    formHint->setObjectName("formHint");
    formHint->setStyleSheet("color:#6b6b6b; font-style:italic;");
    // The column keeps its width; a narrow one cuts the hint, not the panel.
    formHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    QHBoxLayout* barLayout = new QHBoxLayout(formBar);
    barLayout->setContentsMargins(5, 2, 0, 2);
    barLayout->addWidget(formLabel, 2000);
    barLayout->addWidget(formHint, 2000);
    barLayout->addWidget(forgetButton, 0);

    QVBoxLayout* formLayout = new QVBoxLayout(formGroup);
    formLayout->setContentsMargins(6, 4, 6, 6);
    formLayout->setSpacing(2);
    // Three rows at the least; the list scrolls for the others.
    formList->setMinimumHeight(3 * formList->fontMetrics().height() + 8);
    formLayout->addWidget(formBar, 1);
    formLayout->addWidget(formList, 100);

    const QStringList captions = { tr("&Undefined"), tr("&Void"), tr("&Checked"), tr("&Lined") };
    const QStringList paperTips = { tr("The paper is not known, or none of the others"),
                                    tr("Plain paper, without printed lines or squares"),
                                    tr("Squared paper, printed with a grid"),
                                    tr("Lined paper, printed with lines to write on") };
    buttonGroup = new QButtonGroup(content);
    for (int id = 0; id < captions.size(); ++id) {
        QRadioButton* button = new QRadioButton(captions[id]);
        button->setToolTip(paperTips[id]);
        paperButtons << button;
        buttonGroup->addButton(button, id);
    }

    paperGroup = new QGroupBox(tr("Paper Type"));
    paperGroup->setObjectName("paperGroup");
    paperGroup->setStyleSheet(groupStyle);
    paperGroup->setToolTip(paperTip());
    // Two by two: the column is short of height, not of width.
    QGridLayout* paperLayout = new QGridLayout(paperGroup);
    paperLayout->setContentsMargins(6, 4, 6, 4);
    paperLayout->setVerticalSpacing(2);
    for (int id = 0; id < paperButtons.size(); ++id)
        paperLayout->addWidget(paperButtons[id], id / 2, id % 2);

    contentLayout->addWidget(paperGroup, 0);
    contentLayout->addWidget(formGroup, 20);
    setWidget(content);
    setWindowTitle(tr("Global Attributes"));

    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setEnabled(false);
    forgetButton->hide();

    connect(buttonGroup, &QButtonGroup::idClicked, this, &NxGlobalAttrWidget::radioButtonClicked);
    connect(formList, &QAbstractItemView::activated, this,
            &NxGlobalAttrWidget::listViewActivatedOrClicked);
    connect(formList, &QAbstractItemView::clicked, this,
            &NxGlobalAttrWidget::listViewActivatedOrClicked);
    connect(forgetButton, &QPushButton::clicked, this, &NxGlobalAttrWidget::forgetFormClicked);
}

// Null is allowed and leaves an empty, disabled panel. The document is not owned here.
void NxGlobalAttrWidget::setDocument(NxPageDocument* document)
{
    // Without this, the previous document would go on refreshing the panel.
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    if (doc) {
        connect(doc, &NxPageDocument::pageTypesChanged, this, &NxGlobalAttrWidget::showPage);
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxGlobalAttrWidget::showPage);
        // The pointer must be cleared before showPage runs, which would otherwise read a document
        // that is being destroyed.
        connect(doc, &QObject::destroyed, this, [this] {
            doc = nullptr;
            showPage();
        });
    }
    showPage();
}

void NxGlobalAttrWidget::showPage()
{
    if (!doc) {
        // The list keeps its last choice, shown greyed while no page is bound.
        resetButtons();
        formList->reset();
        setEnabled(false);
        return;
    }
    setEnabled(!doc->isReadOnly());
    // A PAGE file of a version before 2017 has no place for them: the choice
    // would be lost on saving.
    const NxGT& page = doc->page();
    const bool held = page.pageFile.empty() || page.pageVersion.empty() || page.pageVersion >= "2017-07-15";
    const QString why = held ? QString() : tr("A PAGE %1 file cannot hold a paper or form type")
                                               .arg(QString::fromStdString(page.pageVersion));
    paperGroup->setEnabled(held);
    formGroup->setEnabled(held);
    // The explanation of each group stays; a page that cannot hold them says why below it.
    paperGroup->setToolTip(held ? paperTip() : paperTip() + "\n" + why);
    formGroup->setToolTip(held ? formTip() : formTip() + "\n" + why);
    paperGroup->setTitle(held ? tr("Paper Type") : tr("Paper Type (not in PAGE %1)").arg(QString::fromStdString(page.pageVersion)));
    showStoredChoices();
}

void NxGlobalAttrWidget::showStoredChoices()
{
    // Only what differs from the page before is touched: a page change that
    // leaves the panel as it was repaints and relays out nothing of it.
    const int paperType = doc->page().paperType;
    QRadioButton* chosen = nullptr;
    for (int id = 0; id < paperButtons.size(); ++id) {
        // -1 is "Undefined" and "unset" alike; an unset page shows no choice.
        if (paperType != -1 && paperTypeOfButton[id] == paperType)
            chosen = paperButtons[id];
    }
    if (chosen)
        chosen->setChecked(true);
    else
        uncheckPaper();

    const int row = doc->page().formType;
    if (row >= 0 && row < formTypes.size()) {
        const QModelIndex index = formList->model()->index(row, 0);
        QItemSelectionModel* selection = formList->selectionModel();
        if (selection->currentIndex() != index || !selection->isSelected(index) || selection->selectedIndexes().size() != 1)
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        formList->setLastIndex(index);
        setFormLabel(formTypes[row]);
    } else {
        clearFormChoice();
    }
}

void NxGlobalAttrWidget::clearFormChoice()
{
    setFormLabel(QString());
    // A full reset of the list would lay out its rows again and repaint it;
    // a list that shows no choice is left as it is.
    QItemSelectionModel* selection = formList->selectionModel();
    if (selection && (selection->currentIndex().isValid() || selection->hasSelection()))
        formList->reset();
    formList->setLastIndex(QModelIndex());
}

void NxGlobalAttrWidget::resetButtons()
{
    uncheckPaper();
    setFormLabel(QString());
}

void NxGlobalAttrWidget::uncheckPaper()
{
    QAbstractButton* checked = buttonGroup->checkedButton();
    if (!checked)
        return;
    // An exclusive group cannot be left with no button checked.
    buttonGroup->setExclusive(false);
    checked->setChecked(false);
    buttonGroup->setExclusive(true);
}

void NxGlobalAttrWidget::setFormLabel(const QString& text)
{
    // Unchanged, it would still lay out the bar and the panels again.
    if (text == formLabel->text() && formLabel->isVisibleTo(formBar) == !text.isEmpty()
        && formHint->isVisibleTo(formBar) == text.isEmpty())
        return;
    // Pinning the bar's width keeps a long form name from widening the column.
    formBar->setMinimumWidth(formBar->width());
    formHint->setVisible(text.isEmpty());
    formLabel->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        formLabel->clear();
        forgetButton->hide();
    } else {
        formLabel->setText(text);
        formBar->resize(formBar->size());
        forgetButton->show();
    }
}

void NxGlobalAttrWidget::radioButtonClicked(int id)
{
    // A button group gives -1 to buttons without an id of their own, and the id is used as an
    // index below.
    if (!doc || id < 0 || id >= paperButtons.size())
        return;
    const int paper = paperTypeOfButton[id];
    // On an unset page a click on "Undefined" gives -1, equal to the stored value, and no command
    // is pushed.
    if (paper == doc->page().paperType)
        return;
    // The command sets both types at once, so the form type is passed along as it stands.
    doc->push(NxPageCommand::setPageTypes(doc, paper, doc->page().formType, tr("Paper Type")));
}

void NxGlobalAttrWidget::listViewActivatedOrClicked(const QModelIndex& index)
{
    const int row = index.row();
    if (!doc || row < 0 || row >= formTypes.size())
        return;
    // Choosing the current row again pushes no command, yet the label is refreshed and
    // choiceMadeSignal still goes out.
    if (row != doc->page().formType)
        doc->push(NxPageCommand::setPageTypes(doc, doc->page().paperType, row, tr("Form Type")));
    setFormLabel(formTypes[row]);
    emit choiceMadeSignal();
}

void NxGlobalAttrWidget::forgetFormClicked()
{
    // The paper type is kept; only the form type goes back to -1. Label and list are cleared below
    // even when nothing was pushed.
    if (doc && doc->page().formType != -1)
        doc->push(NxPageCommand::setPageTypes(doc, doc->page().paperType, -1, tr("Forget Form Type")));
    setFormLabel(QString());
    formList->reset();
    // A forgotten form must not come back as the grey "last choice".
    formList->setLastIndex(QModelIndex());
}

void NxGlobalAttrWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // Both groups span the dock's whole new width, in line with the zero side margins of
    // contentLayout, and keep their heights.
    const int w = event->size().width();
    paperGroup->resize(w, paperGroup->height());
    formGroup->resize(w, formGroup->height());
}

} // namespace mrk
