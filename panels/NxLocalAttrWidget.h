#pragma once

#include <QDockWidget>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace mrk {

class NxPageDocument;

// The region panel: content type and table flag of the picked region of a
// page document, and the content type new regions of the page get. A choice
// for a picked region becomes a command on the document and is also taken
// for the regions drawn next; with no region picked it only sets the type for
// the next ones. The panel shows what the document says after every change,
// undo included.
class NxLocalAttrWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit NxLocalAttrWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // Follows the picked region of document (or nothing when null).
    void setDocument(NxPageDocument* document);
    NxPageDocument* document() const { return doc; }

    // Unchecks the table box and every content type.
    void resetButtons();
    void uncheckContent();

public slots:
    // Sets id + 1 (1 printed ... 6 registration number) as the content type
    // of the picked region and of the regions drawn next.
    void radioButtonClicked(int id);
    // state: 0 unchecked, 2 checked.
    void tableCheckBoxChanged(int state);
    // Shows the picked region's content type and table flag, or the type for
    // new regions when none is picked.
    void showRegion();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    NxPageDocument* doc;
    QWidget* content;
    QGroupBox* contentGroup;
    QButtonGroup* buttonGroup;
    QCheckBox* tableBox;
    // "New regions: <type>".
    QLabel* nextTypeLabel;
    QVector<QRadioButton*> contentButtons;
};

} // namespace mrk
