#include "TestSupport.h"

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
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

using mrk::NxGlobalAttrWidget;
using mrk::NxGT;
using mrk::NxGtRegion;
using mrk::NxGtWidget;
using mrk::NxListView;
using mrk::NxLocalAttrWidget;

namespace {

// Stands in for the ground-truth main window, which the region panel asks to repaint.
class FakeMainWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

NxGtRegion square()
{
    return NxGtRegion(QPolygonF({ QPointF(0, 0), QPointF(0, 5), QPointF(5, 5), QPointF(5, 0) }), 0);
}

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
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

QList<int> selectedRows(const NxListView* list)
{
    QList<int> rows;
    const QModelIndexList indexes = list->selectionModel()->selectedIndexes();
    for (const QModelIndex& i : indexes)
        rows << i.row();
    return rows;
}

} // namespace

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
    void regionPanelResize();

    void paperTypeClick_data();
    void paperTypeClick();
    void formTypeChooseAndForget();
    void formTypeByKeyboard();
    void switchingPagesCarriesNothingOver();
    void nullPageKeepsLastRowShown();
    void listToolTips();
    void unequalListsThrow();

private:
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
    void clickRow(int row)
    {
        NxListView* list = formList();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    FakeMainWindow* window = nullptr;
    NxGtWidget* column = nullptr;
};

void TestPanels::init()
{
    window = new FakeMainWindow;
    window->setObjectName("NxDirViewerGt");
    column = new NxGtWidget(window);
    QVBoxLayout* layout = new QVBoxLayout(window);
    layout->addWidget(column);
    window->resize(200, 700);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestPanels::cleanup()
{
    delete window;
    window = nullptr;
    column = nullptr;
}

void TestPanels::startsDisabledAndFixed()
{
    QCOMPARE(column->objectName(), QString("NxGtWidget"));
    QCOMPARE(column->maximumWidth(), 150);
    QVERIFY(column->width() <= 150);
    QVERIFY(global()->y() < local()->y());

    QCOMPARE(global()->windowTitle(), QString("Global Attributes"));
    QCOMPARE(local()->windowTitle(), QString("Local Attributes"));
    for (QDockWidget* panel : { static_cast<QDockWidget*>(global()), static_cast<QDockWidget*>(local()) }) {
        QVERIFY(!panel->isEnabled());
        QCOMPARE(panel->features(), QDockWidget::NoDockWidgetFeatures);
        QVERIFY(!panel->isFloating());
    }
    QVERIFY(!forgetButton()->isVisible());
    QCOMPARE(formList()->model()->rowCount(), 10);
    QCOMPARE(formList()->model()->index(1, 0).data().toString(), QString("Treffbericht Detail"));
    QVERIFY(formList()->editTriggers() == QAbstractItemView::NoEditTriggers);
}

void TestPanels::regionBinding_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<int>("tableFlag");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<int>("flagAfter");

    QTest::newRow("new region") << -1 << -1 << QString() << false << -1;
    QTest::newRow("undefined, not a table") << 0 << 0 << QString() << false << 0;
    QTest::newRow("printed, flag 1 becomes checked state") << 1 << 1 << "&Printed" << true << 2;
    QTest::newRow("signature, checked table") << 3 << 2 << "&Signature" << true << 2;
    QTest::newRow("registration number") << 6 << -1 << "&Registration number" << false << -1;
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
    local()->setLocalAttr(&region);

    QVERIFY(local()->isEnabled());
    QCOMPARE(checkedCaption(local()), checked);
    QCOMPARE(tableBox()->isChecked(), boxChecked);
    QCOMPARE(region.tableFlag, flagAfter);
    QCOMPARE(region.contentType, contentType);

    local()->setLocalAttr(nullptr);
    QVERIFY(!local()->isEnabled());
    QCOMPARE(checkedCaption(local()), QString());
    QVERIFY(!tableBox()->isChecked());
    QCOMPARE(region.tableFlag, flagAfter);
    QCOMPARE(region.contentType, contentType);
}

void TestPanels::bindingNeverWritesIntoThePreviousRegion()
{
    NxGtRegion a = square();
    a.contentType = 2;
    a.tableFlag = 1;
    NxGtRegion b = square();

    local()->setLocalAttr(&a);
    QVERIFY(tableBox()->isChecked());
    QCOMPARE(a.tableFlag, 2);

    local()->setLocalAttr(&b);
    QCOMPARE(b.tableFlag, -1);
    QCOMPARE(b.contentType, -1);
    QVERIFY(!tableBox()->isChecked());
    QCOMPARE(checkedCaption(local()), QString());
    QCOMPARE(a.tableFlag, 2);
    QCOMPARE(a.contentType, 2);

    clickButton(radio(local(), "&Other"));
    QCOMPARE(b.contentType, 5);
    QCOMPARE(a.contentType, 2);
}

void TestPanels::contentClickWritesAndRepaints()
{
    NxGtRegion region = square();
    local()->setLocalAttr(&region);
    QTRY_VERIFY(window->paints > 0);
    const int paintsBefore = window->paints;

    clickButton(radio(local(), "&Image"));
    QCOMPARE(region.contentType, 4);
    QCOMPARE(checkedCaption(local()), QString("&Image"));
    QTRY_VERIFY(window->paints > paintsBefore);

    clickButton(radio(local(), "&Manuscript"));
    QCOMPARE(region.contentType, 2);
    QCOMPARE(checkedCaption(local()), QString("&Manuscript"));
}

void TestPanels::tableBoxWritesItsState()
{
    NxGtRegion region = square();
    local()->setLocalAttr(&region);
    clickButton(tableBox());
    QCOMPARE(region.tableFlag, 2);
    clickButton(tableBox());
    QCOMPARE(region.tableFlag, 0);
}

void TestPanels::singleKeyShortcut()
{
    NxGtRegion region = square();
    // Without a region the panel is disabled and the key does nothing.
    QTest::keyClick(window, Qt::Key_S);
    QCOMPARE(checkedCaption(local()), QString());

    local()->setLocalAttr(&region);
    QTest::keyClick(window, Qt::Key_S);
    QTRY_COMPARE(region.contentType, 3);
    QCOMPARE(checkedCaption(local()), QString("&Signature"));

    QTest::keyClick(window, Qt::Key_R);
    QTRY_COMPARE(region.contentType, 6);
    // The Alt mnemonic is replaced by the bare key.
    QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    QTest::qWait(0);
    QCOMPARE(region.contentType, 6);
}

void TestPanels::regionPanelResize()
{
    // A font small enough that the captions let the panel be 168 pixels wide.
    struct FontGuard {
        QFont saved = QApplication::font();
        ~FontGuard() { QApplication::setFont(saved); }
    } guard;
    QFont small = guard.saved;
    small.setPixelSize(8);
    QApplication::setFont(small);
    NxLocalAttrWidget panel;
    QVERIFY(panel.minimumSizeHint().width() < 168);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.resize(168, 300);
    QGroupBox* group = panel.findChild<QGroupBox*>("contentGroup");
    QVERIFY(group);
    QCOMPARE(group->maximumWidth(), 150);
    QTRY_COMPARE(group->width(), 150);
}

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

    NxGT page("page.png");
    // Start from another stored choice so that every click is a change.
    page.paperType = paperType == 0 ? 1 : 0;
    NxGT other("other.png");
    global()->setGlobalAttr(&page);
    QVERIFY(global()->isEnabled());

    clickButton(radio(global(), caption));
    QCOMPARE(page.paperType, paperType);

    // Away and back: the page shows what was stored, except the unset value.
    global()->setGlobalAttr(&other);
    QCOMPARE(checkedCaption(global()), QString());
    global()->setGlobalAttr(&page);
    QCOMPARE(checkedCaption(global()), paperType == -1 ? QString() : caption);
    QCOMPARE(other.paperType, -1);
}

void TestPanels::formTypeChooseAndForget()
{
    NxGT page("page.png");
    global()->setGlobalAttr(&page);
    QVERIFY(!forgetButton()->isVisible());

    clickRow(3);
    QCOMPARE(page.formType, 3);
    QCOMPARE(formLabel()->text(), QString("Suchauftrag"));
    QVERIFY(forgetButton()->isVisible());
    QCOMPARE(selectedRows(formList()), QList<int>{ 3 });

    clickRow(7);
    QCOMPARE(page.formType, 7);
    QCOMPARE(formLabel()->text(), QString("Beschluss"));

    QTest::mouseClick(forgetButton(), Qt::LeftButton);
    QCOMPARE(page.formType, -1);
    QCOMPARE(formLabel()->text(), QString());
    QVERIFY(!forgetButton()->isVisible());
    QVERIFY(selectedRows(formList()).isEmpty());
    QVERIFY(!formList()->currentIndex().isValid());

    // A forgotten form is not shown as the last choice once the panel is disabled.
    global()->setEnabled(false);
    QVERIFY(selectedRows(formList()).isEmpty());
}

void TestPanels::formTypeByKeyboard()
{
    NxGT page("page.png");
    global()->setGlobalAttr(&page);
    formList()->setFocus();
    QTest::keyClick(formList(), Qt::Key_Down);
    QTest::keyClick(formList(), Qt::Key_Down);
    const int row = formList()->currentIndex().row();
    QVERIFY(row >= 0);
    QTest::keyClick(formList(), Qt::Key_Return);
    QCOMPARE(page.formType, row);
    QCOMPARE(formLabel()->text(), formList()->model()->index(row, 0).data().toString());
}

void TestPanels::switchingPagesCarriesNothingOver()
{
    NxGT a("a.png");
    NxGT b("b.png");
    global()->setGlobalAttr(&a);
    clickButton(radio(global(), "&Checked"));
    clickRow(2);
    QCOMPARE(a.paperType, 2);
    QCOMPARE(a.formType, 2);

    global()->setGlobalAttr(&b);
    QCOMPARE(checkedCaption(global()), QString());
    QCOMPARE(formLabel()->text(), QString());
    QVERIFY(!forgetButton()->isVisible());
    QVERIFY(selectedRows(formList()).isEmpty());
    QCOMPARE(b.paperType, -1);
    QCOMPARE(b.formType, -1);

    clickButton(radio(global(), "&Void"));
    clickRow(9);
    QCOMPARE(b.paperType, 0);
    QCOMPARE(b.formType, 9);
    QCOMPARE(a.paperType, 2);
    QCOMPARE(a.formType, 2);

    global()->setGlobalAttr(&a);
    QCOMPARE(checkedCaption(global()), QString("&Checked"));
    QCOMPARE(selectedRows(formList()), QList<int>{ 2 });
    QCOMPARE(formLabel()->text(), QString("Treffbericht Short"));
    QVERIFY(forgetButton()->isVisible());

    // The view disables the panel while annotating: the page's form stays shown.
    global()->setEnabled(false);
    QCOMPARE(selectedRows(formList()), QList<int>{ 2 });
    global()->setEnabled(true);

    // A stored form type the list does not know shows nothing and stays stored.
    NxGT odd("odd.png");
    odd.formType = 12;
    odd.paperType = 7;
    global()->setGlobalAttr(&odd);
    QCOMPARE(checkedCaption(global()), QString());
    QVERIFY(selectedRows(formList()).isEmpty());
    QCOMPARE(odd.formType, 12);
    QCOMPARE(odd.paperType, 7);
}

void TestPanels::nullPageKeepsLastRowShown()
{
    NxGT page("page.png");
    global()->setGlobalAttr(&page);
    clickRow(5);
    QCOMPARE(page.formType, 5);

    global()->setGlobalAttr(nullptr);
    QVERIFY(!global()->isEnabled());
    QVERIFY(!forgetButton()->isVisible());
    QCOMPARE(formLabel()->text(), QString());
    QCOMPARE(formList()->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(selectedRows(formList()), QList<int>{ 5 });
    QCOMPARE(formList()->currentIndex().row(), 5);
    QCOMPARE(page.formType, 5);

    // Clicks on the disabled list change nothing.
    clickRow(1);
    QCOMPARE(selectedRows(formList()), QList<int>{ 5 });
    QCOMPARE(page.formType, 5);

    global()->setGlobalAttr(&page);
    QCOMPARE(formList()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestPanels::listToolTips()
{
    NxListView* list = formList();
    global()->setGlobalAttr(nullptr);
    NxGT page("page.png");
    global()->setGlobalAttr(&page);
    const QPoint row0 = list->visualRect(list->model()->index(0, 0)).center();
    const QPoint row5 = list->visualRect(list->model()->index(5, 0)).center();
    for (const QPoint& p : { row0, row5 }) {
        QMouseEvent move(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        if (p == row0)
            QCOMPARE(list->toolTip(),
                     QString("IM Personalakte Inhaltsverzeichnis/liniert oder gepunktet"));
    }
    QCOMPARE(list->toolTip(), QString("Information - Suchauftrag"));
}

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

GLYPHMARK_TEST_MAIN(TestPanels)
#include "tst_panels.moc"
