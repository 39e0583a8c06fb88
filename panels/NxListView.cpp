#include "panels/NxListView.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QStringListModel>

namespace mrk {

NxListView::NxListView(QWidget* parent)
    : QListView(parent)
{
    setObjectName("NxListView");
    // Tracking makes the view report the row under the mouse for its tool tip.
    setMouseTracking(true);
    connect(this, &QAbstractItemView::entered, this, &NxListView::showToolTip);
    connect(this, &QAbstractItemView::activated, this, &NxListView::activatedSlot);
    connect(this, &QAbstractItemView::clicked, this, &NxListView::clickedSlot);
}

void NxListView::setItems(const QStringList& names, const QStringList& toolTips)
{
    if (names.size() != toolTips.size())
        throw "NxListView: Lists have not equal size";

    QAbstractItemModel* old = model();
    setModel(new QStringListModel(names, this));
    if (old && old->parent() == this)
        old->deleteLater();
    this->toolTips = toolTips;
    lastChosen = QModelIndex();
}

void NxListView::setLastIndex(const QModelIndex& index)
{
    lastChosen = index;
}

void NxListView::showToolTip(const QModelIndex& index)
{
    const int row = index.row();
    if (row >= 0 && row < toolTips.size())
        setToolTip(toolTips[row]);
}

void NxListView::activatedSlot(const QModelIndex& index)
{
    lastChosen = index;
}

void NxListView::clickedSlot(const QModelIndex& index)
{
    lastChosen = index;
}

void NxListView::reset()
{
    // The base reset also runs when the model resets; keep its bookkeeping.
    QListView::reset();
    if (selectionModel())
        selectionModel()->clear();
    viewport()->update();
}

void NxListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            setSelectionMode(QAbstractItemView::SingleSelection);
        } else if (selectionModel()) {
            // Keep showing the chosen row, but let no click change it.
            selectionModel()->setCurrentIndex(lastChosen, QItemSelectionModel::ClearAndSelect);
            setSelectionMode(QAbstractItemView::NoSelection);
        }
    }
    QListView::changeEvent(event);
}

} // namespace mrk
