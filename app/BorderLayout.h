#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class QLayoutItem;
class QWidget;

namespace mrk {

// Arranges its items in a top row, a bottom row, a left column, a right
// column and the remaining centre; the main window keeps the image view alone
// in the centre so that it fills the whole central widget.
class BorderLayout : public QLayout
{
    Q_OBJECT

public:
    enum Position { West = 0, North = 1, South = 2, East = 3, Center = 4 };

    // spacing: pixels between the areas; -1 takes the style's default
    explicit BorderLayout(int spacing = -1);
    ~BorderLayout() override;

    void addWidget(QWidget* widget, Position position);
    void addItem(QLayoutItem* item) override;
    void add(QLayoutItem* item, Position position);

    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    enum SizeType { MinimumSize, SizeHint };

    struct ItemWrapper
    {
        QLayoutItem* item;
        Position position;
    };

    QSize calculateSize(SizeType sizeType) const;

    QList<ItemWrapper> list;
};

} // namespace mrk
