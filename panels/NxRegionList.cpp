/*
 * Lists a page document's regions and then its text lines in one table, and turns what the mouse
 * does there into signals and document commands. The model caches two row counts and reads
 * everything else from the document on demand. The tree reports bare row numbers; the list widget
 * translates them into a region index, a line index or a command pushed on the document. Nothing
 * is highlighted by the click itself: the document's own signals come back, the model resets, and
 * only then is the selected row looked up and shown. That order of model first, highlight second
 * has to be kept.
 */
#include "panels/NxRegionList.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxContentType.h"
#include "panels/NxReadingOrder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace mrk {

// ---------------------------------------------------------------- model

NxRegionListModel::NxRegionListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Drops the old document's connections before taking the new one, so setting the same document
// twice does not make each change reload the rows twice. Null is allowed and leaves an empty
// table.
void NxRegionListModel::setDocument(NxPageDocument *document)
{
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    if (doc) {
        connect(doc, &NxPageDocument::regionsChanged, this, &NxRegionListModel::reload);
        connect(doc, &NxPageDocument::textLinesChanged, this, &NxRegionListModel::reload);
        connect(doc, &NxPageDocument::regionChanged, this, &NxRegionListModel::regionChanged);
        // The pointer is a plain one, so this connection is what clears it when the document dies;
        // without it data() would read a deleted object.
        connect(doc, &QObject::destroyed, this, [this] { setDocument(nullptr); });
    }
    reload();
}

// Takes fresh counts inside a model reset, because views may keep no index across a change of row
// count. The reset also wipes the view's selection, which is why NxRegionList shows the pick again
// on the same signals.
void NxRegionListModel::reload()
{
    beginResetModel();
    regions = doc ? doc->regionCount() : 0;
    lines = doc ? int(doc->page().textLines.size()) : 0;
    endResetModel();
}

// Tests against the cached count and not the document's, since the views only know the rows of the
// last reset. A region added after that reset is left to the next reload.
void NxRegionListModel::regionChanged(int i)
{
    if (i >= 0 && i < regions)
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

int NxRegionListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a tree view also asks for the children of a row, and a count other than 0
    // there would nest the whole list under each row. With 5 regions and 3 lines there are 8 rows,
    // 0 to 4 for regions and 5 to 7 for lines.
    return parent.isValid() ? 0 : regions + lines;
}

int NxRegionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NxRegionListModel::data(const QModelIndex &index, int role) const
{
    if (!doc || !index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();

    if (row < regions) {
        // The row was sorted into the region part by the cached count, but the document may
        // already hold fewer regions, so the live count is checked before region() is called.
        if (row >= doc->regionCount())
            return QVariant();
        const NxGtRegion &r = doc->region(row);
        const int type = r.contentType;
        if (role == Qt::DisplayRole) {
            switch (column) {
            case NumberColumn:
                return row + 1;
            case TextColumn:
                return QString::fromStdString(r.text);
            case TypeColumn: {
                // A type of 0 or less, or one not known, gives an empty name. The table flag is
                // added to whatever is there, so such a region still shows as "table".
                QString name = type > 0 && NxContentType::isKnown(type) ? NxContentType::of(type).shownName() : QString();
                if (r.tableFlag > 0)
                    name = name.isEmpty() ? tr("table") : tr("%1, table").arg(name);
                return name;
            }
            default:
                return QVariant();
            }
        }
        // A colour given as decoration is drawn by the standard delegate as a small filled square,
        // in the icon size the list sets on the view.
        if (role == Qt::DecorationRole && column == NumberColumn)
            return NxContentType::of(type).colour();
        if (role == Qt::TextAlignmentRole && column == NumberColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole)
            return tr("Region %1").arg(row + 1);
        return QVariant();
    }

    const int l = row - regions;
    if (l < 0 || l >= lines || l >= int(doc->page().textLines.size()))
        return QVariant();
    const NxLine &line = doc->page().textLines[size_t(l)];
    if (role == Qt::DisplayRole) {
        switch (column) {
        case NumberColumn:
            return tr("L%1").arg(l + 1);
        case TextColumn:
            return tr("text line");
        case TypeColumn:
            // A line has no words of its own to show, so its mean height tells it apart: ends at y
            // 100 and 104 show as "y 102".
            return tr("y %1").arg(qRound((line.getStart().y + line.getEnd().y) / 2));
        default:
            return QVariant();
        }
    }
    if (role == Qt::ForegroundRole)
        return QColor(0, 110, 110);
    if (role == Qt::TextAlignmentRole && column == NumberColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole)
        return tr("Text line %1").arg(l + 1);
    return QVariant();
}

QVariant NxRegionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NumberColumn:
        return tr("#");
    case TextColumn:
        return tr("Text");
    case TypeColumn:
        return tr("Type");
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------- tree

NxRegionTree::NxRegionTree(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName("NxRegionTree");
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row and use that height for the rest, which keeps layout cheap
    // with thousands of rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    // Only a click brings the keys here; they go back to the page at once.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
}

// Gives 0 when the tree has no model or one of another class; gapAt() then returns -1 and no drag
// can start.
int NxRegionTree::regionRows() const
{
    const auto *rows = qobject_cast<const NxRegionListModel *>(model());
    return rows ? rows->regionRows() : 0;
}

// Gap k lies before row k, and gap n after the last of the n regions. The row is looked up near
// the left edge, so only the height of the pointer counts. With 5 regions, the lower half of row 2
// gives gap 3, while a place over the text lines is held at 5.
int NxRegionTree::gapAt(const QPoint &pos) const
{
    const int n = regionRows();
    if (n == 0)
        return -1;
    const QModelIndex at = indexAt(QPoint(1, pos.y()));
    if (!at.isValid()) {
        const QRect first = visualRect(model()->index(0, 0));
        return pos.y() < first.top() ? 0 : n;
    }
    const QRect r = visualRect(at);
    const int gapRow = at.row() + (pos.y() > r.center().y() ? 1 : 0);
    return qBound(0, gapRow, n);
}

// A left press is kept from QTreeView, so the view does not select by itself; the highlight comes
// back through the document. The press state is complete before the signal goes out, as its
// receivers may change the rows.
void NxRegionTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    event->accept();
    const QModelIndex at = indexAt(event->position().toPoint());
    pressedRow = at.isValid() ? at.row() : -1;
    pressPos = event->position().toPoint();
    dragging = false;
    gap = -1;
    if (pressedRow >= 0)
        emit rowPickedSignal(pressedRow);
}

void NxRegionTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Nothing here is edited in place; a double click is two picks.
    mousePressEvent(event);
}

void NxRegionTree::mouseMoveEvent(QMouseEvent *event)
{
    // Only region rows can be dragged. A press on a text line or on empty ground leaves pressedRow
    // outside the region rows and the move goes to the base class.
    if (!(event->buttons() & Qt::LeftButton) || pressedRow < 0 || pressedRow >= regionRows()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint pos = event->position().toPoint();
    // The distance only matters for starting: once dragging is set, coming back close to the press
    // point does not end the drag.
    if (!dragging && (pos - pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging = true;
    setCursor(Qt::ClosedHandCursor);
    // Near an edge the list runs on, a row per step.
    const int edge = qMax(8, viewport()->height() / 10);
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    // Worked out after the scrolling above, so that the gap belongs to the rows as they now stand
    // under the pointer.
    gap = gapAt(pos);
    viewport()->update();
}

void NxRegionTree::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool dropped = dragging;
    const int from = pressedRow;
    // Taken from the place of release, not from the stored gap, which is only as new as the last
    // move event. The members are then cleared before any signal, so receivers find no drag going
    // on.
    const int target = dragging ? gapAt(event->position().toPoint()) : -1;
    dragging = false;
    pressedRow = -1;
    gap = -1;
    unsetCursor();
    viewport()->update();
    if (!dropped || from < 0 || target < 0)
        return;
    // The gap counts the dragged row itself; its place is one less below it.
    const int to = target > from ? target - 1 : target;
    // Row 1 dropped into gap 4 goes to place 3. The gaps just before and just after the dragged
    // row both come out as its own place, and nothing is sent.
    if (to != from)
        emit rowMovedSignal(from, to);
}

void NxRegionTree::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!dragging || gap < 0)
        return;
    const int n = regionRows();
    int y = 0;
    // The gap after the last region has no region row to take its top from, so the line goes under
    // the last region, above any text lines.
    if (gap < n)
        y = visualRect(model()->index(gap, 0)).top();
    else if (n > 0)
        y = visualRect(model()->index(n - 1, 0)).bottom() + 1;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

// ---------------------------------------------------------------- list

NxRegionList::NxRegionList(QWidget *parent)
    : QWidget(parent),
      rows(new NxRegionListModel(this)),
      view(new NxRegionTree),
      sort(new QPushButton(tr("Sort by reading order"))),
      remove(new QPushButton(tr("Delete")))
{
    setObjectName("NxRegionList");
    view->setModel(rows);
    QHeaderView *header = view->header();
    // The spare width belongs to the text column, so the last section must not stretch as well.
    // The resize modes need the model set first, because the header has no sections before that.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NxRegionListModel::NumberColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(NxRegionListModel::TextColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(NxRegionListModel::TypeColumn, QHeaderView::Interactive);
    view->setIconSize(QSize(10, 10));
    fitColumns();

    sort->setObjectName("sortButton");
    sort->setToolTip(tr("Order the regions as they are read: top to bottom along the text lines "
                        "(or by rows), left to right within a row"));
    remove->setObjectName("deleteButton");
    remove->setToolTip(tr("Delete the picked region or text line"));
    // A click on a button leaves the keyboard focus where it was.
    for (QPushButton *b : {sort, remove})
        b->setFocusPolicy(Qt::NoFocus);

    QLabel *title = new QLabel(tr("Regions"));
    title->setObjectName("regionListTitle");

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    QHBoxLayout *top = new QHBoxLayout;
    top->setSpacing(3);
    top->addWidget(title, 1);
    top->addWidget(remove, 0);
    layout->addLayout(top);
    layout->addWidget(view, 1);
    layout->addWidget(sort);

    connect(view, &NxRegionTree::rowPickedSignal, this, &NxRegionList::rowPicked);
    connect(view, &NxRegionTree::rowMovedSignal, this, &NxRegionList::rowMoved);
    connect(sort, &QPushButton::clicked, this, &NxRegionList::sortByReadingOrder);
    connect(remove, &QPushButton::clicked, this, &NxRegionList::deletePicked);
    setDocument(nullptr);
}

void NxRegionList::fitColumns()
{
    // Fixed widths: measuring ten thousand rows to fit them would cost more
    // than the list itself.
    const QFontMetrics metrics(view->font());
    QHeaderView *header = view->header();
    header->resizeSection(NxRegionListModel::NumberColumn, metrics.horizontalAdvance(QStringLiteral("000")) + 26);
    header->resizeSection(NxRegionListModel::TypeColumn, metrics.horizontalAdvance(QStringLiteral("Manuscript")) + 12);
}

void NxRegionList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The column widths are computed from the font, so they have to be computed again when it
    // changes.
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

void NxRegionList::setDocument(NxPageDocument *document)
{
    if (doc)
        disconnect(doc, nullptr, this, nullptr);
    doc = document;
    // The rows follow the document first, then the highlight follows the rows.
    rows->setDocument(doc);
    if (doc) {
        // Qt calls slots in the order they were connected. The model was connected just above, so
        // its reset comes before showPick(); the other way round the row would be computed from
        // old counts and the highlight wiped by the reset.
        connect(doc, &NxPageDocument::regionsChanged, this, &NxRegionList::showPick);
        connect(doc, &NxPageDocument::textLinesChanged, this, &NxRegionList::showPick);
        connect(doc, &NxPageDocument::selectionChanged, this, &NxRegionList::showPick);
        connect(doc, &NxPageDocument::lineSelectionChanged, this, &NxRegionList::showPick);
        connect(doc, &NxPageDocument::readOnlyChanged, this, &NxRegionList::showPick);
        connect(doc, &QObject::destroyed, this, [this] { setDocument(nullptr); });
    }
    showPick();
}

// Brings the highlight and the enabled state in line with the document. Selecting here sends
// nothing back, since rowPickedSignal comes only from a mouse press, so there is no loop.
void NxRegionList::showPick()
{
    setEnabled(doc && !doc->isReadOnly());
    updateButtons();
    QItemSelectionModel *selection = view->selectionModel();
    int row = -1;
    if (doc && doc->selectedIndex() >= 0)
        row = doc->selectedIndex();
    else if (doc && doc->selectedLine() >= 0)
        row = rows->regionRows() + doc->selectedLine();
    if (row < 0 || row >= rows->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = rows->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

void NxRegionList::updateButtons()
{
    sort->setEnabled(doc && doc->regionCount() > 1);
    remove->setEnabled(doc && (doc->selectedIndex() >= 0 || doc->selectedLine() >= 0));
}

void NxRegionList::rowPicked(int row)
{
    if (!doc)
        return;
    // Only passes the pick on, and does not select in the document itself.
    if (row < rows->regionRows())
        emit regionPickedSignal(row);
    else
        emit linePickedSignal(row - rows->regionRows());
}

void NxRegionList::rowMoved(int from, int to)
{
    // Both ends must be region places in the document as it is now. The highest gap, n, still
    // arrives as n - 1, because a dragged region lies before it.
    if (!doc || doc->isReadOnly() || from < 0 || to < 0 || from >= doc->regionCount() || to >= doc->regionCount())
        return;
    doc->push(NxPageCommand::moveRegion(doc, from, to));
}

void NxRegionList::sortByReadingOrder()
{
    if (!doc || doc->isReadOnly())
        return;
    // No command may come back, and then nothing is pushed.
    if (NxPageCommand *command = NxPageCommand::reorderRegions(doc, readingOrder(doc->page()),
                                                               tr("Sort by Reading Order")))
        doc->push(command);
}

void NxRegionList::deletePicked()
{
    if (!doc || doc->isReadOnly())
        return;
    // Region before line, the same precedence as in showPick(), so the row shown as picked is the
    // one deleted.
    if (doc->selectedIndex() >= 0)
        doc->push(NxPageCommand::deleteRegion(doc, doc->selectedIndex()));
    else if (doc->selectedLine() >= 0)
        doc->push(NxPageCommand::deleteLine(doc, doc->selectedLine()));
}

} // namespace mrk
