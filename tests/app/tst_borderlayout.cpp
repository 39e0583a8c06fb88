/*
 * Checks how BorderLayout shares out a rectangle between four sides and a centre, and how it keeps
 * its list of items. Widgets with fixed hints and zero margins make each expected geometry plain
 * arithmetic, and setGeometry() is called directly, so no window has to be shown. The other tests
 * use bare spacers to check indexes and size sums, or look at the parent a widget receives.
 */
#include "TestSupport.h"

#include "app/BorderLayout.h"

#include <QSpacerItem>
#include <QWidget>
#include <QWidgetItem>

#include <memory>

using mrk::BorderLayout;

// Lets a Position be stored in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(BorderLayout::Position)

namespace {

// A widget whose size hint and minimum size are fixed, so geometries are exact.
class FixedHintWidget : public QWidget
{
public:
    FixedHintWidget(QSize hint, QSize minimum) : hint(hint), minimum(minimum) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return minimum; }

private:
    QSize hint;
    QSize minimum;
};

} // namespace

class TestBorderLayout : public QObject
{
    Q_OBJECT

private slots:
    void loneCenterTakesWholeRect();
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each
    // row.
    void outOfRangeIndexesReturnNull_data();
    void outOfRangeIndexesReturnNull();
    void addItemLandsInLeftColumn();
    void fiveAreas_data();
    void fiveAreas();
    void sizesAddUpPerArea();
    void widgetIsAdoptedByLayoutParent();
};

void TestBorderLayout::loneCenterTakesWholeRect()
{
    QWidget host;
    auto* layout = new BorderLayout(-1);
    auto* view = new FixedHintWidget(QSize(300, 200), QSize(40, 30));
    layout->addWidget(view, BorderLayout::Center);
    host.setLayout(layout);
    // Takes away the style's default margins, which would otherwise shrink the rectangle given to
    // the view.
    layout->setContentsMargins(0, 0, 0, 0);

    layout->setGeometry(QRect(0, 0, 850, 480));
    QCOMPARE(view->geometry(), QRect(0, 0, 850, 480));

    // Offsets of the layout rectangle are honoured as well.
    layout->setGeometry(QRect(7, 11, 100, 50));
    QCOMPARE(view->geometry(), QRect(7, 11, 100, 50));

    QCOMPARE(layout->sizeHint(), QSize(300, 200));
    QCOMPARE(layout->minimumSize(), QSize(40, 30));
    QCOMPARE(layout->expandingDirections(), Qt::Horizontal | Qt::Vertical);
    QVERIFY(!layout->hasHeightForWidth());
}

void TestBorderLayout::outOfRangeIndexesReturnNull_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    // The test adds two items, so 0 and 1 are the valid indexes and 2 is the first beyond them.
    QTest::newRow("one past the end") << 2;
    QTest::newRow("far past the end") << 1000;
}

void TestBorderLayout::outOfRangeIndexesReturnNull()
{
    QFETCH(int, index);
    BorderLayout layout(0);
    auto* first = new QSpacerItem(10, 10);
    auto* second = new QSpacerItem(20, 20);
    layout.add(first, BorderLayout::North);
    layout.add(second, BorderLayout::Center);

    QCOMPARE(layout.itemAt(index), nullptr);
    QCOMPARE(layout.takeAt(index), nullptr);
    // The failed take must leave the list as it was.
    QCOMPARE(layout.count(), 2);
    QCOMPARE(layout.itemAt(0), first);
    QCOMPARE(layout.itemAt(1), second);

    // takeAt() passes ownership to the caller, hence the unique_ptr. The second item then moves
    // down from index 1 to 0.
    std::unique_ptr<QLayoutItem> taken(layout.takeAt(0));
    QCOMPARE(taken.get(), first);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.itemAt(0), second);
}

void TestBorderLayout::addItemLandsInLeftColumn()
{
    QWidget host;
    auto* layout = new BorderLayout(4);
    host.setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* side = new FixedHintWidget(QSize(60, 10), QSize(1, 1));
    // addItem() receives a ready-made item and not a widget, so the parent is set by hand here.
    side->setParent(&host);
    auto* center = new FixedHintWidget(QSize(10, 10), QSize(1, 1));
    layout->addItem(new QWidgetItem(side));
    layout->addWidget(center, BorderLayout::Center);

    layout->setGeometry(QRect(0, 0, 400, 300));
    // addItem() has no position argument, and the item ends up at the left with its hinted width
    // of 60 and the full height. The centre starts after the spacing at 60 + 4 = 64 and keeps 336.
    QCOMPARE(side->geometry(), QRect(0, 0, 60, 300));
    QCOMPARE(center->geometry(), QRect(64, 0, 400 - 64, 300));
}

void TestBorderLayout::fiveAreas_data()
{
    QTest::addColumn<BorderLayout::Position>("position");
    QTest::addColumn<QRect>("expected");

    // Layout 400 x 300, spacing 5; every side item has the hint 50 x 40.
    // North and south take rows of height 40, west and east columns of width
    // 50 between them; the trailing spacing separates each from the centre.
    QTest::newRow("north") << BorderLayout::North << QRect(0, 0, 400, 40);
    // The south row starts at 300 - 40 = 260.
    QTest::newRow("south") << BorderLayout::South << QRect(0, 260, 400, 40);
    // The columns start below the north row and its spacing, at 40 + 5 = 45, and are 300 - 2 * 45
    // = 210 high.
    QTest::newRow("west") << BorderLayout::West << QRect(0, 45, 50, 210);
    QTest::newRow("east") << BorderLayout::East << QRect(350, 45, 50, 210);
    // Each side column with its spacing takes 55, leaving 400 - 2 * 55 = 290 for the width.
    QTest::newRow("center") << BorderLayout::Center << QRect(55, 45, 290, 210);
}

void TestBorderLayout::fiveAreas()
{
    QFETCH(BorderLayout::Position, position);
    QFETCH(QRect, expected);

    QWidget host;
    auto* layout = new BorderLayout(5);
    host.setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);

    // Indexed by Position, so the five enumerators must have the values 0 to 4.
    QWidget* widgets[5] = {};
    // Centre first: its geometry must not depend on the order of the list.
    const BorderLayout::Position order[] = {BorderLayout::Center, BorderLayout::North,
                                            BorderLayout::South, BorderLayout::West,
                                            BorderLayout::East};
    for (BorderLayout::Position p : order) {
        widgets[p] = new FixedHintWidget(QSize(50, 40), QSize(1, 1));
        layout->addWidget(widgets[p], p);
    }
    QCOMPARE(layout->count(), 5);

    // All five areas are laid out for every row, though a row compares only its own.
    layout->setGeometry(QRect(0, 0, 400, 300));
    QCOMPARE(widgets[position]->geometry(), expected);
}

void TestBorderLayout::sizesAddUpPerArea()
{
    // Zero spacing keeps the sums down to the items alone: the width is 30 + 100 = 130 and the
    // height 20 + 200 = 220. North's width of 10 and west's height of 40 are smaller and do not
    // show.
    BorderLayout layout(0);
    layout.add(new QSpacerItem(10, 20), BorderLayout::North);
    layout.add(new QSpacerItem(30, 40), BorderLayout::West);
    layout.add(new QSpacerItem(100, 200), BorderLayout::Center);
    // Heights of north, south and centre add up; widths of west, east and centre.
    QCOMPARE(layout.sizeHint(), QSize(130, 220));
}

void TestBorderLayout::widgetIsAdoptedByLayoutParent()
{
    QWidget host;
    auto* layout = new BorderLayout(-1);
    // The layout needs its host before addWidget(), since the parent is checked straight after the
    // widget is added.
    host.setLayout(layout);
    auto* view = new QWidget;
    layout->addWidget(view, BorderLayout::Center);
    QCOMPARE(view->parentWidget(), &host);
}

GLYPHMARK_TEST_MAIN(TestBorderLayout)
#include "tst_borderlayout.moc"
