#pragma once

#include <QDockWidget>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QResizeEvent;

namespace mrk {

class NxPageDocument;

// The region panel: content type and table flag of the picked region of a
// page document. A choice becomes a command on the document; the panel shows
// what the document says after every change, undo included.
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

public slots:
    // Sets id + 1 (1 printed ... 6 registration number) as the content type.
    void radioButtonClicked(int id);
    // state: 0 unchecked, 2 checked.
    void tableCheckBoxChanged(int state);
    // Shows the picked region's content type and table flag.
    void showRegion();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    NxPageDocument* doc;
    QWidget* content;
    QGroupBox* contentGroup;
    QButtonGroup* buttonGroup;
    QCheckBox* tableBox;
    QVector<QRadioButton*> contentButtons;
};

} // namespace mrk
