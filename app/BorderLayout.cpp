/*
 * Places items in bands around a centre and owns them until takeAt() hands one back. Every item
 * sits in a single list with its position, and the list order decides which comes first within a
 * band. add() and takeAt() call invalidate() so that Qt asks for the sizes again, which
 * calculateSize() answers. setGeometry() lays out in two passes, because the side columns and the
 * centre need the height that the top and bottom rows leave over.
 */
#include "app/BorderLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace mrk {

BorderLayout::BorderLayout(int spacing)
{
    setSpacing(spacing);
}

// QLayout leaves its items to the subclass, so they are deleted here. Deleting a QWidgetItem does
// not delete its widget, which belongs to its parent widget.
BorderLayout::~BorderLayout()
{
    while (!list.isEmpty()) {
        QLayoutItem* item = list.takeFirst().item;
        if (!item)
            break;
        delete item;
    }
}

void BorderLayout::addWidget(QWidget* widget, Position position)
{
    // Adopting the widget makes it a child of the layout's parent widget.
    addChildWidget(widget);
    add(new QWidgetItem(widget), position);
}

// Qt's generic entry point carries no position, so an item added through it lands in the west
// column.
void BorderLayout::addItem(QLayoutItem* item)
{
    add(item, West);
}

void BorderLayout::add(QLayoutItem* item, Position position)
{
    list.append(ItemWrapper{item, position});
    invalidate();
}

int BorderLayout::count() const
{
    return int(list.size());
}

QLayoutItem* BorderLayout::itemAt(int index) const
{
    if (index < 0 || index >= list.size())
        return nullptr;
    return list.at(index).item;
}

// The caller owns the returned item. An index out of range gives null, which is what ends the
// usual Qt loop over takeAt(0).
QLayoutItem* BorderLayout::takeAt(int index)
{
    if (index < 0 || index >= list.size())
        return nullptr;
    QLayoutItem* item = list.takeAt(index).item;
    invalidate();
    return item;
}

Qt::Orientations BorderLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

bool BorderLayout::hasHeightForWidth() const
{
    return false;
}

QSize BorderLayout::sizeHint() const
{
    return calculateSize(SizeHint);
}

QSize BorderLayout::minimumSize() const
{
    return calculateSize(MinimumSize);
}

void BorderLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);

    const int s = spacing();
    const int x0 = rect.x();
    const int y0 = rect.y();
    int north = 0;
    int south = 0;
    ItemWrapper* center = nullptr;

    for (ItemWrapper& wrapper : list) {
        QLayoutItem* item = wrapper.item;
        switch (wrapper.position) {
        case North:
            item->setGeometry(QRect(x0, y0 + north, rect.width(), item->sizeHint().height()));
            north += item->geometry().height() + s;
            break;
        case South: {
            // The height is known only after the item has taken it, so it is
            // sized in place first and moved below the centre afterwards.
            item->setGeometry(QRect(item->geometry().x(), item->geometry().y(), rect.width(),
                                    item->sizeHint().height()));
            south += item->geometry().height() + s;
            const QRect g = item->geometry();
            // south already counts this item and its gap, so one gap is added back. In a rect 100
            // high at y 0 with spacing 5, a first item 20 high makes south 25 and lands at 80; a
            // second one 10 high makes it 40 and lands at 65.
            item->setGeometry(QRect(x0, y0 + rect.height() - south + s, g.width(), g.height()));
            break;
        }
        case Center:
            center = &wrapper;
            break;
        default:
            break;
        }
    }

    const int centerHeight = rect.height() - north - south;
    int west = 0;
    int east = 0;

    for (ItemWrapper& wrapper : list) {
        QLayoutItem* item = wrapper.item;
        switch (wrapper.position) {
        case West:
            item->setGeometry(QRect(x0 + west, y0 + north, item->sizeHint().width(), centerHeight));
            west += item->geometry().width() + s;
            break;
        case East: {
            item->setGeometry(QRect(item->geometry().x(), item->geometry().y(),
                                    item->sizeHint().width(), centerHeight));
            east += item->geometry().width() + s;
            const QRect g = item->geometry();
            item->setGeometry(QRect(x0 + rect.width() - east + s, y0 + north, g.width(), g.height()));
            break;
        }
        default:
            break;
        }
    }

    if (center)
        center->item->setGeometry(
            QRect(x0 + west, y0 + north, rect.width() - east - west, centerHeight));
}

QSize BorderLayout::calculateSize(SizeType sizeType) const
{
    QSize totalSize(0, 0);

    for (const ItemWrapper& wrapper : list) {
        const QSize itemSize =
            sizeType == MinimumSize ? wrapper.item->minimumSize() : wrapper.item->sizeHint();

        if (wrapper.position == North || wrapper.position == South || wrapper.position == Center)
            totalSize.rheight() += itemSize.height();

        if (wrapper.position == West || wrapper.position == East || wrapper.position == Center)
            totalSize.rwidth() += itemSize.width();
    }
    return totalSize;
}

} // namespace mrk
