#pragma once

#include <QListView>
#include <QModelIndex>
#include <QStringList>

class QEvent;

namespace mrk {

// A list of names with a tool tip per row that keeps showing the last chosen
// row (greyed) while it is disabled.
class NxListView : public QListView
{
    Q_OBJECT

public:
    explicit NxListView(QWidget* parent = nullptr);

    // Installs the row texts and their tool tips. Lists of different lengths
    // throw the message as a plain character string and keep the old rows.
    void setItems(const QStringList& names, const QStringList& toolTips);

    // The row shown as chosen while the list is disabled; invalid for none.
    QModelIndex lastIndex() const { return lastChosen; }
    void setLastIndex(const QModelIndex& index);

public slots:
    void showToolTip(const QModelIndex& index);
    void activatedSlot(const QModelIndex& index);
    void clickedSlot(const QModelIndex& index);
    // Clears the selection and the current row.
    void reset() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QStringList toolTips; // one per row
    QModelIndex lastChosen; // last activated or clicked row
};

} // namespace mrk
