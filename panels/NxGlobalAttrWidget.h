#pragma once

#include <QDockWidget>
#include <QModelIndex>
#include <QStringList>
#include <QVector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QResizeEvent;

namespace mrk {

class NxListView;
class NxPageDocument;

// The page panel: the paper type and form type of the page on screen. A
// choice becomes a command on the page document; the panel shows what the
// document says after every change, undo included.
class NxGlobalAttrWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit NxGlobalAttrWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // Binds the page now shown, or none (null), and shows its stored choices.
    // The panel is enabled exactly while an editable page is bound.
    void setDocument(NxPageDocument* document);
    NxPageDocument* document() const { return doc; }

    // Shows a form name with the forget button in the header bar; empty text clears it.
    void setFormLabel(const QString& text);
    // Unchecks every paper type and clears the form name.
    void resetButtons();

signals:
    // A form type was chosen in the list (or the list let go with Escape):
    // the keys belong to the page again.
    void choiceMadeSignal();

public slots:
    // id: 0 Undefined, 1 Void, 2 Checked, 3 Lined.
    void radioButtonClicked(int id);
    void listViewActivatedOrClicked(const QModelIndex& index);
    void forgetFormClicked();
    // Shows the page's paper and form type.
    void showPage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStoredChoices();
    // No form type shown, nor remembered as the last choice.
    void clearFormChoice();
    void uncheckPaper();

    NxPageDocument* doc;
    QStringList formTypes;
    QStringList formToolTips;
    QWidget* content;
    QButtonGroup* buttonGroup;
    QGroupBox* paperGroup;
    QGroupBox* formGroup;
    NxListView* formList;
    QVector<QRadioButton*> paperButtons;
    QLabel* formLabel;
    QLabel* formHint; // in the bar while no form type is chosen
    QWidget* formBar;
    QPushButton* forgetButton;
};

} // namespace mrk
