/*
 * Drives the two attribute panels of an NxGtWidget column with mouse and key events and checks
 * them against the page document behind them. A test builds a document in memory with pageDoc() or
 * regionDoc(), hands it to a panel with setDocument(), works the controls, then compares the
 * stored values, the undo stack and what the panel shows. The tests share a window and a column,
 * which init() builds before each test function or data row and cleanup() deletes after it.
 * Control and data run both ways: clicks must reach the document, while picks, undo and page
 * changes must reach the panel without writing anything.
 */
#include "TestSupport.h"

#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"
#include "gttool/NxGtRegion.h"
#include "panels/NxGtWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSet>
#include <QUndoStack>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

using mrk::NxGlobalAttrWidget;
using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxGtWidget;
using mrk::NxListView;
using mrk::NxLocalAttrWidget;
using mrk::NxPageDocument;

namespace {

// Stands in for the ground-truth main window around the panels.
class FakeMainWindow : public QWidget
{
};

// Leaves content type and table flag at what the constructor sets. Several tests count on both
// being -1, the state of a region nobody has typed yet.
NxGtRegion square()
{
    return NxGtRegion(QPolygonF({ QPointF(0, 0), QPointF(0, 5), QPointF(5, 5), QPointF(5, 0) }), 0);
}

// A page document of its own, with the given regions; the first is picked.
std::unique_ptr<NxPageDocument> pageDoc(const QString& name, std::vector<NxGtRegion> regions = {},
                                        int paperType = -1, int formType = -1)
{
    // The regions and types go in before the document takes over the NxGT, so they are the loaded
    // state and no edits: the undo stack starts empty and isModified() starts false.
    auto gt = std::make_unique<NxGT>(name.toStdString());
    gt->regions = std::move(regions);
    gt->paperType = paperType;
    gt->formType = formType;
    // For "a.png" the two paths are "/pages/a.png" and "/pages/a.png_attributes.xml".
    auto doc = std::make_unique<NxPageDocument>(std::move(gt), "/pages/" + name,
                                                "/pages/" + name + "_attributes.xml");
    // Without regions there is no index 0 to pick, so a page made only for the global panel skips
    // this.
    if (doc->regionCount() > 0)
        doc->select(0);
    return doc;
}

// The region is picked at once, because pageDoc() selects index 0. A local panel bound to the
// result therefore shows that region.
std::unique_ptr<NxPageDocument> regionDoc(const NxGtRegion& region)
{
    return pageDoc("page.png", { region });
}

// Compares the whole text, mnemonic ampersand included, so "&Other" matches where "Other" does
// not. The first match in child order wins, and a missing caption gives null, which clickButton()
// turns into a test failure.
QAbstractButton* button(QWidget* panel, const QString& text)
{
    const QList<QAbstractButton*> all = panel->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : all) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Caption of the one checked radio button of a panel, or empty.
QString checkedCaption(QWidget* panel)
{
    QString caption;
    const QList<QRadioButton*> all = panel->findChildren<QRadioButton*>();
    for (QRadioButton* b : all) {
        if (b->isChecked()) {
            // A second checked button gives a text that is no caption, so a panel whose buttons
            // stopped excluding each other fails the caller's comparison instead of passing on its
            // first hit.
            if (!caption.isEmpty())
                return "more than one";
            caption = b->text();
        }
    }
    return caption;
}

// A click on the indicator: the middle of a wide button lies beyond its
// caption, where a click does not count.
void clickButton(QAbstractButton* b)
{
    // A failed QVERIFY returns from this helper only. It marks the test as failed and prevents the
    // null access below, but the calling test runs on.
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

// Reads the selection and not the current index. The two can differ, which is why some tests check
// both.
QList<int> selectedRows(const NxListView* list)
{
    QList<int> rows;
    const QModelIndexList indexes = list->selectionModel()->selectedIndexes();
    for (const QModelIndex& i : indexes)
        rows << i.row();
    return rows;
}

} // namespace

// QtTest runs the private slots as tests and feeds each one the rows of its "_data" twin, if it
// has one. The accessors below look the controls up anew on each call, so nothing is kept from a
// window that cleanup() has deleted.
class TestPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsDisabledAndFixed();
    void regionBinding_data();
    void regionBinding();
    void bindingNeverWritesIntoThePreviousRegion();
    void contentClickWritesAndRepaints();
    void tableBoxWritesItsState();
    void singleKeyShortcut();
    void captionsFitTheColumn();
    void newRegionTypeFollowsTheLastChoice();

    void paperTypeClick_data();
    void paperTypeClick();
    void formTypeChooseAndForget();
    void pageTypesOffWhereThePageFileHasNoPlace_data();
    void pageTypesOffWhereThePageFileHasNoPlace();
    void formTypeByKeyboard();
    void switchingPagesCarriesNothingOver();
    void nullPageKeepsLastRowShown();
    void listToolTips();
    void typesExplainThemselves();
    void unequalListsThrow();

private:
    // Gives null both when no button has the caption and when the one found is of another kind,
    // since qobject_cast passes null through.
    QRadioButton* radio(QWidget* panel, const QString& text)
    {
        return qobject_cast<QRadioButton*>(button(panel, text));
    }
    NxListView* formList() { return global()->findChild<NxListView*>("formList"); }
    QPushButton* forgetButton() { return global()->findChild<QPushButton*>("forgetButton"); }
    QLabel* formLabel() { return global()->findChild<QLabel*>("formLabel"); }
    QCheckBox* tableBox() { return local()->findChild<QCheckBox*>("tableBox"); }
    NxGlobalAttrWidget* global() { return column->globalAttrWidget; }
    NxLocalAttrWidget* local() { return column->localAttrWidget; }
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself. Nothing scrolls here: the row must already be in view, which the window
    // height set in init() has to allow for.
    void clickRow(int row)
    {
        NxListView* list = formList();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    // Owns the column as its parent. Both pointers are valid only between init() and cleanup().
    FakeMainWindow* window = nullptr;
    NxGtWidget* column = nullptr;
};

void TestPanels::init()
{
    window = new FakeMainWindow;
    // The object name is in place before the column is constructed under this parent.
    window->setObjectName("NxDirViewerGt");
    column = new NxGtWidget(window);
    QVBoxLayout* layout = new QVBoxLayout(window);
    layout->addWidget(column);
    // Wider than the 180 pixels the column may take, so the column's own limit decides its width
    // and not the window.
    window->resize(200, 700);
    window->show();
    window->activateWindow();
    // Keyboard focus and shortcuts work only in an active window, so the key tests would fail at
    // random without this wait.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Deleting the window takes the column with it as its child. A separate delete of the column would
// free it twice, so its pointer is only reset.
void TestPanels::cleanup()
{
    delete window;
    window = nullptr;
    column = nullptr;
}

void TestPanels::startsDisabledAndFixed()
{
    QCOMPARE(column->objectName(), QString("NxGtWidget"));
    QCOMPARE(column->maximumWidth(), 180);
    QVERIFY(column->width() <= 180);
    // The global panel sits above the local one in the column.
    QVERIFY(global()->y() < local()->y());

    QCOMPARE(global()->windowTitle(), QString("Global Attributes"));
    QCOMPARE(local()->windowTitle(), QString("Local Attributes"));
    // The casts give both entries the same type. A braced list of two different pointer types has
    // no common element type to deduce.
    for (QDockWidget* panel : { static_cast<QDockWidget*>(global()), static_cast<QDockWidget*>(local()) }) {
        QVERIFY(!panel->isEnabled());
        QCOMPARE(panel->features(), QDockWidget::NoDockWidgetFeatures);
        QVERIFY(!panel->isFloating());
    }
    // isVisible() is also false when a parent is hidden. As init() has shown the window, the
    // answer here is about the button itself.
    QVERIFY(!forgetButton()->isVisible());
    // Ten rows mean form types 0 to 9, since the row number is what gets stored. Tests further
    // down click row 9 as the last one and use 12 as a type the list lacks.
    QCOMPARE(formList()->model()->rowCount(), 10);
    QCOMPARE(formList()->model()->index(1, 0).data().toString(), QString("Treffbericht Detail"));
    QVERIFY(formList()->editTriggers() == QAbstractItemView::NoEditTriggers);
}

// The flag after showing equals the flag before in each row, because showing must not tidy up
// values. Flags 1 and 2 show as checked, -1 and 0 as unchecked.
void TestPanels::regionBinding_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<int>("tableFlag");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<int>("flagAfter");

    QTest::newRow("new region") << -1 << -1 << QString() << false << -1;
    QTest::newRow("undefined, not a table") << 0 << 0 << QString() << false << 0;
    // Flag 1 looks the same as 2 in the box but has to stay 1. Only a click may turn it into one
    // of the values the box writes, 2 or 0.
    QTest::newRow("printed, flag 1 shows checked") << 1 << 1 << "&Printed" << true << 1;
    QTest::newRow("signature, checked table") << 3 << 2 << "&Signature" << true << 2;
    QTest::newRow("registration number") << 6 << -1 << "&Registration number" << false << -1;
    // The captions cover types 1 to 6, so 7 is the first value past them. It shows no button and
    // remains stored.
    QTest::newRow("beyond the list") << 7 << 0 << QString() << false << 0;
}

void TestPanels::regionBinding()
{
    QFETCH(int, contentType);
    QFETCH(int, tableFlag);
    QFETCH(QString, checked);
    QFETCH(bool, boxChecked);
    QFETCH(int, flagAfter);

    NxGtRegion region = square();
    region.contentType = contentType;
    region.tableFlag = tableFlag;
    auto doc = regionDoc(region);
    // Binding sets the radio buttons and the box from code. If those changes were taken for
    // clicks, the comparisons of the stored values below would fail.
    local()->setDocument(doc.get());

    QVERIFY(local()->isEnabled());
    QCOMPARE(checkedCaption(local()), checked);
    QCOMPARE(tableBox()->isChecked(), boxChecked);
    // Showing a region is no edit.
    QCOMPARE(doc->region(0).tableFlag, flagAfter);
    QCOMPARE(doc->region(0).contentType, contentType);
    QVERIFY(!doc->isModified());

    // With no region picked the panel shows the type new regions get: the
    // one the page's regions were given last.
    doc->select(-1);
    // The panel stays enabled for choosing a type, but the table box belongs to a picked region
    // and goes off. With type 3, "&Signature" stays checked here; with -1, 0 or 7 nothing is.
    QVERIFY(local()->isEnabled());
    QVERIFY(!tableBox()->isEnabled());
    QVERIFY(!tableBox()->isChecked());
    QCOMPARE(checkedCaption(local()), contentType >= 1 && contentType <= 6 ? checked : QString());

    // Unbinding must not write either, so the stored values are compared once more afterwards.
    local()->setDocument(nullptr);
    QVERIFY(!local()->isEnabled());
    QCOMPARE(doc->region(0).tableFlag, flagAfter);
    QCOMPARE(doc->region(0).contentType, contentType);
    QVERIFY(!doc->isModified());
}

// Region a has a type and a table flag, region b has neither. Moving the pick from a to b clears
// the controls, and if that clearing were written back it would wipe the values of a.
void TestPanels::bindingNeverWritesIntoThePreviousRegion()
{
    NxGtRegion a = square();
    a.contentType = 2;
    a.tableFlag = 2;
    NxGtRegion b = square();
    auto doc = pageDoc("page.png", { a, b });

    local()->setDocument(doc.get());
    QVERIFY(tableBox()->isChecked());

    doc->select(1);
    QVERIFY(!tableBox()->isChecked());
    QCOMPARE(checkedCaption(local()), QString());

    // The click comes after the pick has moved, so it must land in region 1 alone: its type
    // becomes 5 and its table flag stays -1.
    clickButton(radio(local(), "&Other"));
    QCOMPARE(doc->region(1).contentType, 5);
    QCOMPARE(doc->region(0).contentType, 2);
    QCOMPARE(doc->region(0).tableFlag, 2);
    QCOMPARE(doc->region(1).tableFlag, -1);
}

void TestPanels::contentClickWritesAndRepaints()
{
    auto doc = regionDoc(square());
    local()->setDocument(doc.get());
    QSignalSpy changed(doc.get(), &NxPageDocument::changed);

    clickButton(radio(local(), "&Image"));
    QCOMPARE(doc->region(0).contentType, 4);
    QCOMPARE(checkedCaption(local()), QString("&Image"));
    // Asks for at least one signal, not an exact number, so the document may announce one edit in
    // several steps.
    QVERIFY(changed.count() > 0);
    QVERIFY(doc->isModified());

    clickButton(radio(local(), "&Manuscript"));
    QCOMPARE(doc->region(0).contentType, 2);
    QCOMPARE(checkedCaption(local()), QString("&Manuscript"));

    // Every choice is one step back, and the panel follows the undo.
    QCOMPARE(doc->undoStack()->count(), 2);
    // The type went -1, 4, 2, so the first undo gives 4 and the second -1, where the page counts
    // as unmodified again.
    doc->undo();
    QCOMPARE(doc->region(0).contentType, 4);
    QCOMPARE(checkedCaption(local()), QString("&Image"));
    doc->undo();
    QCOMPARE(doc->region(0).contentType, -1);
    QCOMPARE(checkedCaption(local()), QString());
    QVERIFY(!doc->isModified());

    // Clicking the type the region already has is no edit.
    doc->redo();
    clickButton(radio(local(), "&Image"));
    QCOMPARE(doc->undoStack()->count(), 2);
    // The redo left one undone command ahead. A pushed command would replace it and the count
    // would still be 2, so it is the index staying at 1 that shows nothing was pushed.
    QCOMPARE(doc->undoStack()->index(), 1);
}

// The first click takes the flag from -1 to 2, the second from 2 to 0. Clicking does not lead back
// to -1; undo restores the earlier value and the box follows.
void TestPanels::tableBoxWritesItsState()
{
    auto doc = regionDoc(square());
    local()->setDocument(doc.get());
    clickButton(tableBox());
    QCOMPARE(doc->region(0).tableFlag, 2);
    clickButton(tableBox());
    QCOMPARE(doc->region(0).tableFlag, 0);
    doc->undo();
    QCOMPARE(doc->region(0).tableFlag, 2);
    QVERIFY(tableBox()->isChecked());
}

void TestPanels::singleKeyShortcut()
{
    // Without a region the panel is disabled and the key does nothing.
    QTest::keyClick(window, Qt::Key_S);
    QCOMPARE(checkedCaption(local()), QString());

    auto doc = regionDoc(square());
    local()->setDocument(doc.get());
    QTest::keyClick(window, Qt::Key_S);
    // The keys go to the window and not to a button, so they arrive as shortcuts. QTRY_COMPARE
    // keeps the event loop running until the type has changed or the time is up.
    QTRY_COMPARE(doc->region(0).contentType, 3);
    QCOMPARE(checkedCaption(local()), QString("&Signature"));

    QTest::keyClick(window, Qt::Key_R);
    QTRY_COMPARE(doc->region(0).contentType, 6);
    // The Alt mnemonic is replaced by the bare key.
    QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    // Lets pending events run first. If Alt+P still worked, its type 1 would be stored by now and
    // the comparison with 6 would fail.
    QTest::qWait(0);
    QCOMPARE(doc->region(0).contentType, 6);
}

void TestPanels::captionsFitTheColumn()
{
    // Every control of both panels is whole at the width the column gets.
    auto doc = regionDoc(square());
    local()->setDocument(doc.get());
    global()->setDocument(doc.get());
    // Pins the column to its limit of 180 pixels, the tightest case in use.
    column->setFixedWidth(column->maximumWidth());
    // The geometry read below is stale until the layout has handled the new width.
    QApplication::processEvents();
    for (QAbstractButton* b : column->findChildren<QAbstractButton*>()) {
        // Hidden buttons, such as the forget button while no form is chosen, have no meaningful
        // place. Names starting with "qt_dockwidget" are the title bar buttons Qt adds to a dock
        // widget.
        if (!b->isVisible() || b->objectName().startsWith("qt_dockwidget"))
            continue;
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        const QRect inColumn(b->mapTo(column, QPoint(0, 0)), b->size());
        QVERIFY2(column->rect().contains(inColumn), qPrintable(b->text()));
        // The visible region leaves out what a parent clips or another widget covers. A button can
        // lie inside the column and still be cut off by its own panel, which the check above would
        // miss.
        QVERIFY2(b->visibleRegion().boundingRect().size() == b->size(), qPrintable(b->text()));
    }
}

void TestPanels::newRegionTypeFollowsTheLastChoice()
{
    // pageDoc() picks region 0, so the pick is taken away again before the panel is bound.
    auto doc = pageDoc("page.png", { square() });
    doc->select(-1);
    local()->setDocument(doc.get());
    QLabel* next = local()->findChild<QLabel*>("nextTypeLabel");
    QVERIFY(next);
    QCOMPARE(next->text(), QString("New regions: no type"));
    QVERIFY(local()->isEnabled());
    QVERIFY(!tableBox()->isEnabled());

    // With nothing picked a key sets the type of the regions still to come,
    // and the page is not changed.
    QTest::keyClick(window, Qt::Key_P);
    QTRY_COMPARE(doc->newRegionType(), 1);
    QCOMPARE(next->text(), QString("New regions: Printed"));
    QCOMPARE(checkedCaption(local()), QString("&Printed"));
    // The type for new regions lives outside the undo stack, so setting it leaves nothing to undo.
    QCOMPARE(doc->undoStack()->count(), 0);
    QCOMPARE(doc->region(0).contentType, -1);

    // A type given to a picked region is also the one for the next regions.
    doc->select(0);
    // A picked region shows its own type, here none, even though new regions would get type 1.
    QCOMPARE(checkedCaption(local()), QString());
    clickButton(radio(local(), "&Manuscript"));
    QCOMPARE(doc->region(0).contentType, 2);
    QCOMPARE(doc->newRegionType(), 2);
    QCOMPARE(next->text(), QString("New regions: Manuscript"));
    QCOMPARE(doc->undoStack()->count(), 1);

    // A page read with typed regions goes on with the type given last.
    NxGtRegion a = square();
    a.contentType = 3;
    NxGtRegion b = square();
    b.contentType = 6;
    auto typed = pageDoc("typed.png", { a, b, square() });
    // The types are 3, 6 and -1. The untyped last region is passed over, and the picked first one
    // with type 3 does not count either, which leaves 6.
    QCOMPARE(typed->newRegionType(), 6);
}

// Captions with the value each one stores. "Undefined" stores -1, the same value as a page on
// which nothing was chosen.
void TestPanels::paperTypeClick_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("paperType");

    QTest::newRow("undefined") << "&Undefined" << -1;
    QTest::newRow("void") << "&Void" << 0;
    QTest::newRow("lined") << "&Lined" << 1;
    QTest::newRow("checked") << "&Checked" << 2;
}

void TestPanels::paperTypeClick()
{
    QFETCH(QString, caption);
    QFETCH(int, paperType);

    // Start from another stored choice so that every click is a change.
    auto page = pageDoc("page.png", {}, paperType == 0 ? 1 : 0);
    // A second page without a paper type, used to take the panel off the first page and back.
    auto other = pageDoc("other.png");
    global()->setDocument(page.get());
    QVERIFY(global()->isEnabled());

    clickButton(radio(global(), caption));
    QCOMPARE(page->page().paperType, paperType);

    // Away and back: the page shows what was stored, except the unset value.
    global()->setDocument(other.get());
    QCOMPARE(checkedCaption(global()), QString());
    global()->setDocument(page.get());
    // "&Void" stores 0 and comes back checked. "&Undefined" stores -1, which looks like no choice
    // once the page is shown afresh.
    QCOMPARE(checkedCaption(global()), paperType == -1 ? QString() : caption);
    QCOMPARE(other->page().paperType, -1);

    // The undo stack belongs to the page, so its step survives the trip to the other page. It
    // leads back to the start value: 1 in the "void" row, 0 in the others.
    page->undo();
    QCOMPARE(page->page().paperType, paperType == 0 ? 1 : 0);
    QVERIFY(!page->isModified());
}

// The last column says whether the page's file can hold a paper or form type. In these rows the
// 2017 and 2019 versions can, the 2010 and 2013 ones cannot.
void TestPanels::pageTypesOffWhereThePageFileHasNoPlace_data()
{
    QTest::addColumn<QString>("pageFile");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("held");
    QTest::newRow("own file") << "" << "" << true;
    QTest::newRow("PAGE 2019") << "/pages/page.xml" << "2019-07-15" << true;
    QTest::newRow("PAGE 2017") << "/pages/page.xml" << "2017-07-15" << true;
    QTest::newRow("PAGE 2013") << "/pages/page.xml" << "2013-07-15" << false;
    QTest::newRow("PAGE 2010") << "/pages/page.xml" << "2010-03-19" << false;
}

void TestPanels::pageTypesOffWhereThePageFileHasNoPlace()
{
    QFETCH(QString, pageFile);
    QFETCH(QString, version);
    QFETCH(bool, held);
    // Built by hand because pageDoc() takes no page file or version. Both are set before the
    // document is constructed from them.
    auto gt = std::make_unique<NxGT>("page.png");
    gt->pageFile = pageFile.toStdString();
    gt->pageVersion = version.toStdString();
    NxPageDocument page(std::move(gt), "/pages/page.png", "/pages/page_attributes.xml");
    global()->setDocument(&page);
    QAbstractButton* lined = radio(global(), "&Lined");
    QVERIFY(lined);
    QCOMPARE(lined->isEnabled(), held);
    QCOMPARE(formList()->isEnabled(), held);
    auto* group = global()->findChild<QGroupBox*>("paperGroup");
    QVERIFY(group);
    // The reason is given only where the controls are off. For version 2013-07-15 the title must
    // contain "not in PAGE 2013-07-15".
    QCOMPARE(group->toolTip().contains("cannot hold a paper or form type"), !held);
    QCOMPARE(group->title().contains("not in PAGE " + version), !held);
    // The page is a local object, so the panel lets go of it before it is destroyed.
    global()->setDocument(nullptr);
}

void TestPanels::formTypeChooseAndForget()
{
    auto page = pageDoc("page.png");
    global()->setDocument(page.get());
    QVERIFY(!forgetButton()->isVisible());

    // The row number is the stored form type, so clicking row 3 stores 3 and shows that row's text
    // in the label.
    clickRow(3);
    QCOMPARE(page->page().formType, 3);
    QCOMPARE(formLabel()->text(), QString("Suchauftrag"));
    QVERIFY(forgetButton()->isVisible());
    QCOMPARE(selectedRows(formList()), QList<int>{ 3 });

    clickRow(7);
    QCOMPARE(page->page().formType, 7);
    QCOMPARE(formLabel()->text(), QString("Beschluss"));

    QTest::mouseClick(forgetButton(), Qt::LeftButton);
    QCOMPARE(page->page().formType, -1);
    QCOMPARE(formLabel()->text(), QString());
    QVERIFY(!forgetButton()->isVisible());
    QVERIFY(selectedRows(formList()).isEmpty());
    // Forgetting has to clear the current index as well as the selection. Otherwise row 7 would
    // stay the list's current row with no form stored.
    QVERIFY(!formList()->currentIndex().isValid());

    // Undo brings the forgotten form back into the panel.
    page->undo();
    QCOMPARE(page->page().formType, 7);
    QCOMPARE(formLabel()->text(), QString("Beschluss"));
    QCOMPARE(selectedRows(formList()), QList<int>{ 7 });
    // Forgets the form again, so that the panel is disabled below with form type -1.
    page->redo();

    // A forgotten form is not shown as the last choice once the panel is disabled.
    global()->setEnabled(false);
    QVERIFY(selectedRows(formList()).isEmpty());
}

void TestPanels::formTypeByKeyboard()
{
    auto page = pageDoc("page.png");
    global()->setDocument(page.get());
    formList()->setFocus();
    QTest::keyClick(formList(), Qt::Key_Down);
    QTest::keyClick(formList(), Qt::Key_Down);
    // The row is read back and not assumed, since where the first Down lands depends on the list's
    // starting state.
    const int row = formList()->currentIndex().row();
    QVERIFY(row >= 0);
    // A choice hands the keys back to the page.
    QSignalSpy done(global(), &NxGlobalAttrWidget::choiceMadeSignal);
    // The spy was set up after the arrow keys, so the count of 1 belongs to Return alone.
    QTest::keyClick(formList(), Qt::Key_Return);
    QCOMPARE(done.count(), 1);
    QCOMPARE(page->page().formType, row);
    QCOMPARE(formLabel()->text(), formList()->model()->index(row, 0).data().toString());
}

void TestPanels::switchingPagesCarriesNothingOver()
{
    auto a = pageDoc("a.png");
    auto b = pageDoc("b.png");
    global()->setDocument(a.get());
    clickButton(radio(global(), "&Checked"));
    clickRow(2);
    QCOMPARE(a->page().paperType, 2);
    QCOMPARE(a->page().formType, 2);

    // Page b has no choices yet. Anything still shown here would be left over from page a.
    global()->setDocument(b.get());
    QCOMPARE(checkedCaption(global()), QString());
    QCOMPARE(formLabel()->text(), QString());
    QVERIFY(!forgetButton()->isVisible());
    QVERIFY(selectedRows(formList()).isEmpty());
    QCOMPARE(b->page().paperType, -1);
    QCOMPARE(b->page().formType, -1);

    // Choosing on b while a still holds its own values shows that clicks reach only the page now
    // bound.
    clickButton(radio(global(), "&Void"));
    clickRow(9);
    QCOMPARE(b->page().paperType, 0);
    QCOMPARE(b->page().formType, 9);
    QCOMPARE(a->page().paperType, 2);
    QCOMPARE(a->page().formType, 2);

    global()->setDocument(a.get());
    QCOMPARE(checkedCaption(global()), QString("&Checked"));
    QCOMPARE(selectedRows(formList()), QList<int>{ 2 });
    QCOMPARE(formLabel()->text(), QString("Treffbericht Short"));
    QVERIFY(forgetButton()->isVisible());

    // The view disables the panel while annotating: the page's form stays shown.
    global()->setEnabled(false);
    QCOMPARE(selectedRows(formList()), QList<int>{ 2 });
    global()->setEnabled(true);

    // A stored form type the list does not know shows nothing and stays stored.
    auto odd = pageDoc("odd.png", {}, 7, 12);
    // The list ends at form type 9 and the buttons at paper type 2, so 12 and 7 have nothing to
    // show. They must be neither cut to a known value nor cleared, or opening a page would change
    // it.
    global()->setDocument(odd.get());
    QCOMPARE(checkedCaption(global()), QString());
    QVERIFY(selectedRows(formList()).isEmpty());
    QCOMPARE(odd->page().formType, 12);
    QCOMPARE(odd->page().paperType, 7);
    QVERIFY(!odd->isModified());
}

void TestPanels::nullPageKeepsLastRowShown()
{
    auto page = pageDoc("page.png");
    global()->setDocument(page.get());
    clickRow(5);
    QCOMPARE(page->page().formType, 5);

    // Without a page the label and the forget button are cleared, but the last row stays marked.
    // NoSelection mode then keeps it from being moved.
    global()->setDocument(nullptr);
    QVERIFY(!global()->isEnabled());
    QVERIFY(!forgetButton()->isVisible());
    QCOMPARE(formLabel()->text(), QString());
    QCOMPARE(formList()->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(selectedRows(formList()), QList<int>{ 5 });
    QCOMPARE(formList()->currentIndex().row(), 5);
    QCOMPARE(page->page().formType, 5);

    // Clicks on the disabled list change nothing.
    clickRow(1);
    QCOMPARE(selectedRows(formList()), QList<int>{ 5 });
    QCOMPARE(page->page().formType, 5);

    // Binding a page has to bring back SingleSelection, or the list would stay dead after the
    // first null page.
    global()->setDocument(page.get());
    QCOMPARE(formList()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestPanels::listToolTips()
{
    NxListView* list = formList();
    // Takes the list through its state without a page first, so the tool tips are tested after a
    // page has been bound again.
    global()->setDocument(nullptr);
    auto page = pageDoc("page.png");
    global()->setDocument(page.get());
    const QPoint row0 = list->visualRect(list->model()->index(0, 0)).center();
    const QPoint row5 = list->visualRect(list->model()->index(5, 0)).center();
    for (const QPoint& p : { row0, row5 }) {
        QMouseEvent move(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The event is sent directly and handled before the call returns, wherever the real
        // pointer is. The tip of row 0 has to be compared inside the loop, because the move to row
        // 5 replaces it.
        QApplication::sendEvent(list->viewport(), &move);
        if (p == row0)
            QCOMPARE(list->toolTip(),
                     QString("IM Personalakte Inhaltsverzeichnis/liniert oder gepunktet"));
    }
    QCOMPARE(list->toolTip(), QString("Information - Suchauftrag"));
}

void TestPanels::typesExplainThemselves()
{
    auto page = pageDoc("page.png");
    global()->setDocument(page.get());
    // Each group says what it is for, each paper type what paper it means.
    QVERIFY(!global()->findChild<QGroupBox*>("paperGroup")->toolTip().isEmpty());
    QVERIFY(!global()->findChild<QGroupBox*>("formGroup")->toolTip().isEmpty());
    QSet<QString> tips;
    for (const char* caption : { "&Undefined", "&Void", "&Checked", "&Lined" })
        tips.insert(radio(global(), caption)->toolTip());
    // Four different entries in a set mean that no two paper types share a tip.
    QCOMPARE(tips.size(), 4);
    QVERIFY(!tips.contains(QString()));

    // The bar above the list says that no form is chosen, until one is.
    QLabel* hint = global()->findChild<QLabel*>("formHint");
    // isVisibleTo() asks whether the hint would show if the panel did, so the result does not
    // depend on the window.
    QVERIFY(hint && hint->isVisibleTo(global()));
    clickRow(3);
    QCOMPARE(formLabel()->text(), QString("Suchauftrag"));
    QVERIFY(!hint->isVisibleTo(global()));
    QTest::mouseClick(forgetButton(), Qt::LeftButton);
    QVERIFY(hint->isVisibleTo(global()));
}

// The list throws a plain const char*, so a handler for std::exception would not catch it. Three
// items against two tips must be refused before anything is replaced: the model stays the same
// object and keeps its two rows.
void TestPanels::unequalListsThrow()
{
    NxListView list;
    list.setItems({ "a", "b" }, { "tip a", "tip b" });
    QAbstractItemModel* before = list.model();

    bool thrown = false;
    try {
        list.setItems({ "a", "b", "c" }, { "tip a", "tip b" });
    } catch (const char* message) {
        thrown = true;
        QCOMPARE(QString(message), QString("NxListView: Lists have not equal size"));
    }
    QVERIFY(thrown);
    QCOMPARE(list.model(), before);
    QCOMPARE(list.model()->rowCount(), 2);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below.
GLYPHMARK_TEST_MAIN(TestPanels)
#include "tst_panels.moc"
