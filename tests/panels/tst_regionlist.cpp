/*
 * Checks the region list against a page document in both directions: edits, undo and picks in the
 * document must show up in the rows, and clicks, drags, deletes and sorts in the list must reach
 * the document. Pages are built in memory by pageDoc(), and texts() reads back the order of the
 * regions by their text. Changes to the order are NxPageCommand objects on the document's undo
 * stack, so the tests count commands and their steps as well as the result. Each test starts with
 * a new list from init() and has to call setDocument() before it uses the rows.
 */
#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"
#include "panels/NxReadingOrder.h"
#include "panels/NxRegionList.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <numeric>

using namespace mrk;

// Lets std::vector<int> travel through a QVariant, which QTest::addColumn() and QFETCH() need.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A word box at (x, y), 40 by 20 image pixels.
NxGtRegion word(const QString &text, qreal x, qreal y, int type = 1)
{
    // The corners run clockwise from the top left, so 2 and 3 are the lower ones. readingOrder()
    // relies on that when it changes a height.
    NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + 40, y), QPointF(x + 40, y + 20), QPointF(x, y + 20)}), 1);
    r.text = text.toStdString();
    r.contentType = type;
    return r;
}

std::unique_ptr<NxPageDocument> pageDoc(std::vector<NxGtRegion> regions, std::vector<NxLine> lines = {})
{
    auto gt = std::make_unique<NxGT>("page-1.png");
    gt->imageWidth = 800;
    gt->imageHeight = 600;
    gt->regions = std::move(regions);
    gt->textLines = std::move(lines);
    // No file: nothing of these pages goes to disk, not even a journal.
    return std::make_unique<NxPageDocument>(std::move(gt), QString(), QString());
}

QStringList texts(const NxPageDocument &doc)
{
    QStringList list;
    for (int i = 0; i < doc.regionCount(); ++i)
        list << QString::fromStdString(doc.region(i).text);
    return list;
}

QStringList column(const NxRegionListModel *model, int c)
{
    QStringList list;
    for (int r = 0; r < model->rowCount(); ++r)
        list << model->index(r, c).data().toString();
    return list;
}

// The button argument is the one that changed and buttons are those held down. A move during a
// drag therefore has NoButton for the first and LeftButton for the second.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The list of a page's regions and text lines beside the view: what it
// shows, how a hand reorders it, and the reading order it sorts by.
class TestRegionList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NxRegionList> list;

    QPoint rowCentre(int row) const
    {
        NxRegionTree *tree = list->tree();
        return tree->visualRect(list->model()->index(row, 1)).center();
    }

private slots:
    void init()
    {
        list.reset(new NxRegionList);
        list->resize(300, 400);
        list->show();
        // Row rectangles are only dependable once the list is laid out on screen.
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    }

    void cleanup() { list.reset(); }

    void showsRegionsThenLines()
    {
        // No content type but table flag 2, so the type column reads "table". It lies above the
        // two words and is still third: rows follow the document's order, not the position on the
        // page.
        NxGtRegion table = word("", 10, 10, -1);
        table.tableFlag = 2;
        auto doc = pageDoc({word("one", 10, 50), word("two", 60, 50, 2), table},
                           {NxLine(0, 72, 800, 72)});
        list->setDocument(doc.get());
        const NxRegionListModel *model = list->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(column(model, NxRegionListModel::NumberColumn), (QStringList{"1", "2", "3", "L1"}));
        QCOMPARE(column(model, NxRegionListModel::TextColumn), (QStringList{"one", "two", "", "text line"}));
        QCOMPARE(column(model, NxRegionListModel::TypeColumn), (QStringList{"Printed", "Manuscript", "table", "y 72"}));

        // The list follows the document: edits, undo, picks.
        NxGtRegion renamed = doc->region(1);
        renamed.text = "zwei";
        doc->push(NxPageCommand::changeRegion(doc.get(), 1, renamed, "Transcription"));
        QCOMPARE(model->index(1, NxRegionListModel::TextColumn).data().toString(), QString("zwei"));
        doc->push(NxPageCommand::deleteRegion(doc.get(), 0));
        QCOMPARE(model->rowCount(), 3);
        doc->undo();
        QCOMPARE(model->rowCount(), 4);
        doc->select(2);
        // With nothing selected, value(0) gives an invalid index whose row is -1, so the
        // comparison fails instead of reading past an empty list.
        QCOMPARE(list->tree()->selectionModel()->selectedRows().value(0).row(), 2);
        doc->selectLine(0);
        QCOMPARE(doc->selectedIndex(), -1);
        QCOMPARE(list->tree()->selectionModel()->selectedRows().value(0).row(), 3);
        QVERIFY(list->deleteButton()->isEnabled());

        list->setDocument(nullptr);
        QCOMPARE(model->rowCount(), 0);
    }

    void clickPicksAndDragMovesOnce()
    {
        auto doc = pageDoc({word("a", 10, 10), word("b", 60, 10), word("c", 110, 10), word("d", 160, 10)},
                           {NxLine(0, 40, 800, 40)});
        list->setDocument(doc.get());
        QSignalSpy regions(list.get(), &NxRegionList::regionPickedSignal);
        QSignalSpy lines(list.get(), &NxRegionList::linePickedSignal);
        QWidget *rows = list->tree()->viewport();

        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(2));
        QCOMPARE(regions.count(), 1);
        // takeFirst() also empties the spy, so a later count starts from zero.
        QCOMPARE(regions.takeFirst().at(0).toInt(), 2);
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCentre(4));
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.takeFirst().at(0).toInt(), 0);

        // "a" dragged below "c": one move, one undo step.
        const QPoint from = rowCentre(0);
        // Three pixels below the middle puts the end of the drag in the lower half of row 2, which
        // means the gap below that row.
        const QPoint to = rowCentre(2) + QPoint(0, 3);
        sendMouse(rows, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 6; ++i)
            sendMouse(rows, QEvent::MouseMove, from + (to - from) * i / 6, Qt::NoButton, Qt::LeftButton);
        // Gap n lies above row n, so 3 is the gap between "c" and "d". Once "a" has left row 0, it
        // lands at index 2.
        QCOMPARE(list->tree()->dropGap(), 3);
        sendMouse(rows, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(texts(*doc), (QStringList{"b", "c", "a", "d"}));
        QCOMPARE(doc->undoStack()->count(), 1);
        QCOMPARE(doc->undoStack()->undoText(), QString("Reorder Regions"));
        doc->undo();
        QCOMPARE(texts(*doc), (QStringList{"a", "b", "c", "d"}));

        // A line row is not dragged among the regions.
        sendMouse(rows, QEvent::MouseButtonPress, rowCentre(4), Qt::LeftButton, Qt::LeftButton);
        sendMouse(rows, QEvent::MouseMove, rowCentre(0), Qt::NoButton, Qt::LeftButton);
        sendMouse(rows, QEvent::MouseButtonRelease, rowCentre(0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(doc->undoStack()->count(), 1);
        // The undone move is still on the stack. A new command would replace it and leave the
        // count at 1, so the index of 0 is what shows that nothing was pushed.
        QCOMPARE(doc->undoStack()->index(), 0);
    }

    void deleteButtonTakesThePick()
    {
        auto doc = pageDoc({word("a", 10, 10), word("b", 60, 10)}, {NxLine(0, 40, 800, 40), NxLine(0, 90, 800, 90)});
        list->setDocument(doc.get());
        QVERIFY(!list->deleteButton()->isEnabled());
        // Picks the line at y 90, so the one at y 40 must be what remains. Afterwards no line is
        // picked; the pick does not pass to the neighbour.
        doc->selectLine(1);
        QTest::mouseClick(list->deleteButton(), Qt::LeftButton);
        QCOMPARE(int(doc->page().textLines.size()), 1);
        QCOMPARE(doc->page().textLines[0].getStart().y, 40.0f);
        QCOMPARE(doc->undoStack()->undoText(), QString("Delete Text Line"));
        QCOMPARE(doc->selectedLine(), -1);
        doc->select(0);
        QTest::mouseClick(list->deleteButton(), Qt::LeftButton);
        QCOMPARE(texts(*doc), QStringList{"b"});
    }

    void readingOrder_data()
    {
        QTest::addColumn<QStringList>("drawn");   // "text x y [height]" per region, 40 wide
        QTest::addColumn<QList<qreal>>("lines");  // y of horizontal text lines
        QTest::addColumn<QStringList>("read");

        // The tops of a, b and c are 10, 12 and 8. They count as one row, in which x decides and
        // not the small differences in height.
        QTest::newRow("rows, left to right")
            << QStringList{"d 10 60", "b 60 12", "a 10 10", "c 110 8", "e 70 62"} << QList<qreal>{}
            << QStringList{"a", "b", "c", "d", "e"};
        // By rows alone the low word of the second row joins the first.
        QTest::newRow("by rows, a low word joins the row above")
            << QStringList{"v 50 30", "s 100 28 12", "T 10 0 40"} << QList<qreal>{}
            << QStringList{"T", "v", "s"};
        // T and s end at 40, on the line, while v ends at 50. The line therefore holds T and s
        // together and v follows, although v stands to the left of s.
        QTest::newRow("a text line keeps its row apart")
            << QStringList{"v 50 30", "s 100 28 12", "T 10 0 40"} << QList<qreal>{40}
            << QStringList{"T", "s", "v"};
        // The line at 28 is near the bottoms of a and b at 30. The words further down have no line
        // and are ordered by their own rows.
        QTest::newRow("lines for some rows, rows for the rest")
            << QStringList{"f 60 100", "b 60 10", "e 10 100", "a 10 10", "d 60 55", "c 10 55"} << QList<qreal>{28}
            << QStringList{"a", "b", "c", "d", "e", "f"};
        // The line at 180 lies far under a and b, which end at 30, and above the top of c at 200.
        QTest::newRow("a line far below is no row for words")
            << QStringList{"b 60 10", "a 10 10", "c 10 200"} << QList<qreal>{180}
            << QStringList{"a", "b", "c"};
    }

    void readingOrder()
    {
        QFETCH(QStringList, drawn);
        QFETCH(QList<qreal>, lines);
        QFETCH(QStringList, read);
        std::vector<NxGtRegion> regions;
        for (const QString &d : drawn) {
            const QStringList p = d.split(' ');
            NxGtRegion r = word(p[0], p[1].toDouble(), p[2].toDouble());
            if (p.size() > 3) {
                // "s 100 28 12" gives a top of 28 and a bottom of 40. Only the two lower corners
                // move.
                const float bottom = float(p[2].toDouble() + p[3].toDouble());
                r.polygon[2].y = bottom;
                r.polygon[3].y = bottom;
            }
            regions.push_back(r);
        }
        // A region without corners has no place on the page, and the sort puts it last. Inserted
        // at the front, it gives the sort something to move in each data row.
        NxGtRegion shapeless(std::vector<NxVector>(), 0);
        shapeless.text = "none";
        regions.insert(regions.begin(), shapeless);
        std::vector<NxLine> textLines;
        for (qreal y : lines)
            textLines.emplace_back(0.0f, float(y), 800.0f, float(y));
        auto doc = pageDoc(regions, textLines);
        list->setDocument(doc.get());

        list->sortByReadingOrder();
        read << "none";
        QCOMPARE(texts(*doc), read);
        // One command, taken back in one step.
        QCOMPARE(doc->undoStack()->count(), 1);
        QCOMPARE(doc->undoStack()->undoText(), QString("Sort by Reading Order"));
        doc->undo();
        // Cutting each entry at its first space leaves the text, so this is the order the page was
        // built with.
        QCOMPARE(texts(*doc), QStringList{"none"} + QStringList(drawn.begin(), drawn.end()).replaceInStrings(QRegularExpression(" .*"), QString()));
        // Sorting a page in order changes nothing.
        doc->redo();
        // The redo leaves no undone command, so a push by this second sort would raise the count
        // to 2.
        list->sortByReadingOrder();
        QCOMPARE(doc->undoStack()->count(), 1);
    }

    // An order lists old indexes by new place: {5, 0, 1, 2, 3, 4} brings region 5 to the front.
    // The moves are what is left after keeping the longest rising run: 0 to 4 stay there, which
    // makes one move, while the reversed order can keep a single region and needs five.
    void reorderMovesOnlyWhatIsOutOfPlace_data()
    {
        QTest::addColumn<std::vector<int>>("order");
        QTest::addColumn<int>("moves");
        QTest::newRow("the last word first") << std::vector<int>{5, 0, 1, 2, 3, 4} << 1;
        QTest::newRow("the first word last") << std::vector<int>{1, 2, 3, 4, 5, 0} << 1;
        QTest::newRow("two swapped") << std::vector<int>{0, 2, 1, 3, 4, 5} << 1;
        QTest::newRow("reversed") << std::vector<int>{5, 4, 3, 2, 1, 0} << 5;
        QTest::newRow("in order") << std::vector<int>{0, 1, 2, 3, 4, 5} << 0;
        // Index 0 appears twice and 1 is absent, so no command may come of it. The -1 only marks
        // that case.
        QTest::newRow("not a permutation") << std::vector<int>{0, 0, 2, 3, 4, 5} << -1;
    }

    void reorderMovesOnlyWhatIsOutOfPlace()
    {
        QFETCH(std::vector<int>, order);
        QFETCH(int, moves);
        auto doc = pageDoc({word("0", 0, 0), word("1", 0, 0), word("2", 0, 0), word("3", 0, 0), word("4", 0, 0),
                            word("5", 0, 0)});
        // In the first two rows of data this picks the very region that moves, the hard case for
        // keeping the pick.
        doc->select(order[0] == 5 ? 5 : 0);
        // The index changes with the move, so the region is recognised by its uid.
        const int pickedUid = doc->region(doc->selectedIndex()).uid;
        NxPageCommand *command = NxPageCommand::reorderRegions(doc.get(), order, "Sort");
        // An order already in place and an invalid one both give null, so there is nothing to
        // push.
        if (moves <= 0) {
            QVERIFY(!command);
            return;
        }
        QVERIFY(command);
        QCOMPARE(int(command->steps().size()), moves);
        doc->push(command);
        QStringList expected;
        for (int i : order)
            expected << QString::number(i);
        QCOMPARE(texts(*doc), expected);
        // The pick goes with its region.
        QCOMPARE(doc->region(doc->selectedIndex()).uid, pickedUid);
        doc->undo();
        QCOMPARE(texts(*doc), (QStringList{"0", "1", "2", "3", "4", "5"}));
    }

    void tenThousandRegions()
    {
        // A grid of 20 words a row, rows 30 apart and words 20 high, so the rows do not touch and
        // a word's number is its place in reading order.
        std::vector<NxGtRegion> regions;
        for (int i = 0; i < 10000; ++i)
            regions.push_back(word(QString::number(i), (i % 20) * 40, (i / 20) * 30));
        // Twenty words drawn again at the end, out of their place.
        std::vector<int> order(regions.size());
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> redrawn;
        for (int k = 0; k < 20; ++k)
            redrawn.push_back(int(QRandomGenerator::global()->bounded(9000)));
        std::sort(redrawn.begin(), redrawn.end());
        // The random numbers may repeat, and std::unique only removes neighbours, hence the sort
        // before it. Fewer than twenty words can remain, so the test later compares with
        // redrawn.size().
        redrawn.erase(std::unique(redrawn.begin(), redrawn.end()), redrawn.end());
        for (int r : redrawn)
            order.erase(std::find(order.begin(), order.end(), r));
        // The numbers are below 9000, so words 9000 to 9999 always stand before the redrawn ones.
        // Each redrawn word is thus truly out of place, and the fewest possible moves equal their
        // number.
        order.insert(order.end(), redrawn.begin(), redrawn.end());
        std::vector<NxGtRegion> drawn;
        for (int i : order)
            drawn.push_back(regions[size_t(i)]);
        auto doc = pageDoc(drawn);
        list->setDocument(doc.get());
        QCOMPARE(list->model()->rowCount(), 10000);
        // Rows are painted from the model, not made of widgets.
        QVERIFY(list->findChildren<QWidget *>().size() < 40);

        list->sortByReadingOrder();
        QCOMPARE(doc->undoStack()->count(), 1);
        // One move for each word out of place.
        const auto *sort = static_cast<const NxPageCommand *>(doc->undoStack()->command(0));
        QCOMPARE(int(sort->steps().size()), int(redrawn.size()));
        // Samples every 997th word, from 0 to 9970. The last word is checked separately through
        // the model.
        for (int i = 0; i < 10000; i += 997)
            QCOMPARE(QString::fromStdString(doc->region(i).text), QString::number(i));
        QCOMPARE(list->model()->index(9999, NxRegionListModel::TextColumn).data().toString(), QString("9999"));
    }
};

GLYPHMARK_TEST_MAIN(TestRegionList)
#include "tst_regionlist.moc"
