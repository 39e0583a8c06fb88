#pragma once

#include <QDockWidget>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QResizeEvent;

namespace mrk {

class NxGtRegion;

// The region panel: content type and table flag of the region being edited,
// written straight into it.
class NxLocalAttrWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit NxLocalAttrWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // Binds a region of the page on screen (or none) and shows its content type
    // and table flag. The pointer must be rebound or cleared before the page's
    // region list changes.
    void setLocalAttr(NxGtRegion* localAttr);
    NxGtRegion* getLocalAttr() const { return localAttr; }

    // Unchecks the table box and every content type.
    void resetButtons();

public slots:
    // Writes id + 1 (1 printed ... 6 registration number) as the content type.
    void radioButtonClicked(int id);
    // state: 0 unchecked, 2 checked.
    void tableCheckBoxChanged(int state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    NxGtRegion* localAttr;
    QWidget* content;
    QGroupBox* contentGroup;
    QButtonGroup* buttonGroup;
    QCheckBox* tableBox;
    QVector<QRadioButton*> contentButtons;
};

} // namespace mrk
