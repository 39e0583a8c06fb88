#pragma once

#include <QAbstractTableModel>
#include <QPoint>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

class QPushButton;

namespace mrk {

class NxPageDocument;

// The regions of a page document in their order (the order the word check
// and the saved file use), then its text lines: one row each, with number,
// text and content type. Rows are read from the document when shown, so a
// page of ten thousand regions costs no more than the rows on screen.
class NxRegionListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NumberColumn, TextColumn, TypeColumn, ColumnCount };

    explicit NxRegionListModel(QObject *parent = nullptr);

    void setDocument(NxPageDocument *document);
    NxPageDocument *document() const { return doc; }
    // Rows 0 to regionRows() - 1 are regions, the rest text lines.
    int regionRows() const { return regions; }
    int lineRows() const { return lines; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();
    void regionChanged(int index);

    NxPageDocument *doc = nullptr;
    // Counts as of the last reset; the document may run ahead while it emits.
    int regions = 0;
    int lines = 0;
};

// The list itself: a click picks, a drag moves a region to another place in
// the order. It never moves rows by itself; it says what the hand did.
class NxRegionTree : public QTreeView
{
    Q_OBJECT

public:
    explicit NxRegionTree(QWidget *parent = nullptr);

    // The gap a drag would drop into now (0 = before the first row), -1 = none.
    int dropGap() const { return dragging ? gap : -1; }

signals:
    void rowPickedSignal(int row);
    // from: the dragged region row; to: where it is to stand in the order.
    void rowMovedSignal(int from, int to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int gapAt(const QPoint &pos) const;
    int regionRows() const;

    int pressedRow = -1;
    QPoint pressPos;
    bool dragging = false;
    int gap = -1;
};

// The region list beside the page, with "Sort by reading order" and a way to
// delete the picked region or text line. Picking goes through the signals, so
// that the view can bring the pick into sight; moves and sorting are commands
// on the document.
class NxRegionList : public QWidget
{
    Q_OBJECT

public:
    explicit NxRegionList(QWidget *parent = nullptr);

    void setDocument(NxPageDocument *document);
    NxPageDocument *document() const { return doc; }

    NxRegionTree *tree() const { return view; }
    NxRegionListModel *model() const { return rows; }
    QPushButton *sortButton() const { return sort; }
    QPushButton *deleteButton() const { return remove; }

public slots:
    // Puts the regions into reading order as one command.
    void sortByReadingOrder();
    // Deletes the picked region or text line.
    void deletePicked();

signals:
    void regionPickedSignal(int index);
    void linePickedSignal(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitColumns();
    void showPick();
    void rowPicked(int row);
    void rowMoved(int from, int to);
    void updateButtons();

    NxPageDocument *doc = nullptr;
    NxRegionListModel *rows;
    NxRegionTree *view;
    QPushButton *sort;
    QPushButton *remove;
};

} // namespace mrk
