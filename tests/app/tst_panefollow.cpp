#include "TestSupport.h"

#include "app/NxDirViewerGt.h"
#include "app/NxPaneFollow.h"
#include "document/NxPageDocument.h"
#include "loader/NxImageLoader.h"
#include "panels/NxPageAlignment.h"
#include "panels/NxReferenceTextPane.h"
#include "panels/NxRegionList.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMap>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

using namespace mrk;

namespace {

// What happened in the window, in order: "paint <page>" for each paint of
// the view, "list <page>" and "pane <page>" when the region list and the
// text pane were given a page.
class Journal : public QObject
{
public:
    explicit Journal(NxDirViewerGt *window)
        : window(window)
    {
        window->gtView()->installEventFilter(this);
        connect(window->paneFollow(), &NxPaneFollow::followedSignal, this, [this](NxPageDocument *document) {
            if (document)
                entries << "lists " + name(document);
        });
        connect(window->regionList()->model(), &QAbstractItemModel::modelReset, this, [this] {
            if (NxPageDocument *document = this->window->regionList()->document())
                entries << "list " + name(document);
        });
    }

    static QString name(const NxPageDocument *document)
    {
        return QFileInfo(document->imagePath()).completeBaseName();
    }

    // Where entry stands first, -1 when it never came.
    int first(const QString &entry) const { return int(entries.indexOf(entry)); }

    QStringList entries;
    // Every page the view painted.
    QSet<QString> painted;
    // How often each page had been aligned with its text once its first
    // paint was over (before what follows the paint).
    QMap<QString, int> alignedByFirstPaint;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && window->gtView()->document()) {
            NxPageDocument *document = window->gtView()->document();
            const QString page = name(document);
            entries << "paint " + page;
            if (!painted.contains(page)) {
                // Queued before anything the paint itself queues.
                QTimer::singleShot(0, this, [this, page, shown = QPointer<NxPageDocument>(document)] {
                    if (shown)
                        alignedByFirstPaint[page] = NxPageAlignment::runs(*shown);
                });
            }
            painted << page;
        }
        return QObject::eventFilter(object, event);
    }

private:
    NxDirViewerGt *window;
};

} // namespace

// A page that arrives is painted before the region list and the text pane
// take it up; they follow right after with its content, and a page left
// before it was painted never reaches them.
class TestPaneFollow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<NxDirViewerGt> win;

    QString at(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(at(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A page whose regions carry words, the first one `first` and the rest
    // the text's own, with its text beside it; reversed: the regions stand
    // right to left, against their reading order.
    void writePage(const QString &base, const QStringList &text, const QString &first, bool reversed = false)
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(at(base + ".png")));
        writeFile(base + ".txt", text.join(' ').toUtf8() + "\n");
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n    <Page imageFilename=\""
                         + base.toUtf8() + ".png\" imageHeight=\"400\" imageWidth=\"600\">\n"
                         "        <AttrRegion attrType=\"4\" fontType=\"0\">\n";
        for (int i = 0; i < text.size(); ++i) {
            const int place = reversed ? int(text.size()) - 1 - i : i;
            const QRectF b(20 + (place % 6) * 95, 60 + (place / 6) * 60, 80, 30);
            const QString word = i == 0 ? first : text[i];
            xml += "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + word.toUtf8()
                   + "\">\n                <minAreaRect>\n";
            for (const QPointF &p : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()})
                xml += "                    <Point x=\"" + QByteArray::number(p.x()) + "\" y=\""
                       + QByteArray::number(p.y()) + "\" />\n";
            xml += "                </minAreaRect>\n            </AttrRegion>\n";
        }
        xml += "        </AttrRegion>\n    </Page>\n</PcGts>\n";
        writeFile(base + "_attributes.xml", xml);
    }

    // The lists show page, its regions and its text.
    void showsInLists(const QString &page, int regions, const QString &text)
    {
        QTRY_VERIFY(view()->document() && Journal::name(view()->document()) == page);
        NxPageDocument *shown = view()->document();
        QTRY_COMPARE(win->regionList()->document(), shown);
        QCOMPARE(win->regionList()->model()->rowCount(), regions);
        QTRY_COMPARE(win->referenceTextPane()->sourceLabel()->text(), QString("Source: %1.txt").arg(page));
        QVERIFY(win->referenceTextPane()->textView()->toPlainText().startsWith(text));
        QVERIFY(win->referenceTextPane()->isVisible());
        QVERIFY(!win->paneFollow()->waiting());
    }

    void step(Qt::Key key)
    {
        QTest::keyClick(win.get(), key);
    }

    // The centre of row in the region list's rows, in its viewport.
    QPoint rowCentre(int row) const
    {
        NxRegionTree *tree = win->regionList()->tree();
        return tree->visualRect(tree->model()->index(row, 0)).center();
    }

    // Real input to the region list or the text pane, as a user would give it.
    void giveInput(const QString &input)
    {
        NxRegionList *list = win->regionList();
        QWidget *rows = list->tree()->viewport();
        NxReferenceTextPane *pane = win->referenceTextPane();
        if (input == "text word") {
            QTest::mouseClick(pane->textView()->viewport(), Qt::LeftButton, {}, pane->wordRect(2).center());
        } else if (input == "text word pressed") {
            QTest::mousePress(pane->textView()->viewport(), Qt::LeftButton, {}, pane->wordRect(2).center());
        } else if (input == "sort button") {
            QTest::mouseClick(list->sortButton(), Qt::LeftButton);
        } else if (input == "row click") {
            QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(2));
        } else if (input == "row drag") {
            const QPoint from = rowCentre(0);
            const QPoint to = rowCentre(2) + QPoint(0, 4);
            QTest::mousePress(rows, Qt::LeftButton, {}, from);
            for (int y = from.y() + 4; y <= to.y(); y += 4)
                QTest::mouseMove(rows, QPoint(from.x(), y));
            QTest::mouseRelease(rows, Qt::LeftButton, {}, to);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        writePage("page-1", {"one", "two", "three"}, "one");
        writePage("page-2", {"four", "five", "six", "seven"}, "fuor");
        writePage("page-3", {"eight", "nine"}, "eight");
        writePage("page-4", {"ten", "eleven", "twelve", "thirteen", "fourteen"}, "tne");
        writePage("page-5", {"fifteen"}, "fifteen");
        writePage("order-1", {"alpha", "beta", "gamma"}, "alpha", true);
        writePage("order-2", {"delta", "epsilon", "zeta", "eta"}, "delta");
    }

    void init()
    {
        win = std::make_unique<NxDirViewerGt>();
        win->resize(1200, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.get()));
    }

    void cleanup() { win.reset(); }

    void listsFollowThePaintOfAPage()
    {
        view()->loadFile(QFileInfo(at("page-1.png")), true);
        CHECKED(showsInLists("page-1", 3, "one two three"));

        Journal journal(win.get());
        step(Qt::Key_Right);
        CHECKED(showsInLists("page-2", 4, "four five six seven"));
        const int paint = journal.first("paint page-2");
        QVERIFY2(paint >= 0, qPrintable(journal.entries.join(", ")));
        QVERIFY2(paint < journal.first("list page-2"), qPrintable(journal.entries.join(", ")));
        QVERIFY2(paint < journal.first("lists page-2"), qPrintable(journal.entries.join(", ")));

        // And back: a page shown before comes to the lists again.
        step(Qt::Key_Left);
        CHECKED(showsInLists("page-1", 3, "one two three"));
        QVERIFY(journal.first("paint page-1") < journal.first("lists page-1"));
    }

    void differingWordsAreMarkedAfterThePaintFromOneAlignment()
    {
        view()->loadFile(QFileInfo(at("page-1.png")), true);
        CHECKED(showsInLists("page-1", 3, "one two three"));
        QVERIFY(view()->differingNote().isEmpty());

        Journal journal(win.get());
        step(Qt::Key_Right);
        CHECKED(showsInLists("page-2", 4, "four five six seven"));
        // The first paint did not wait for the page to be held against its text.
        QTRY_VERIFY(journal.alignedByFirstPaint.contains("page-2"));
        QCOMPARE(journal.alignedByFirstPaint.value("page-2"), 0);
        // "fuor" where the text has "four".
        QTRY_COMPARE(view()->differingNote(), QString("1 word differs from the text"));
        // The marks and the pane took the same result.
        QCOMPARE(NxPageAlignment::runs(*view()->document()), 1);
    }

    void quickStepsHandOnlyPaintedPagesToTheLists()
    {
        view()->loadFile(QFileInfo(at("page-1.png")), true);
        CHECKED(showsInLists("page-1", 3, "one two three"));

        Journal journal(win.get());
        for (int i = 0; i < 4; ++i)
            step(Qt::Key_Right);
        CHECKED(showsInLists("page-5", 1, "fifteen"));
        // Whatever came to the lists on the way had been painted before.
        for (const QString &entry : journal.entries) {
            if (!entry.startsWith("lists "))
                continue;
            const QString page = entry.mid(6);
            const int given = int(journal.entries.indexOf(entry));
            const int paint = journal.first("paint " + page);
            QVERIFY2(paint >= 0 && paint < given, qPrintable(journal.entries.join(", ")));
        }
        QCOMPARE(win->regionList()->document(), view()->document());
    }

    // A pane the user closed lays out no text while it is closed, and shows
    // the page's text as soon as it is opened again.
    void aClosedPaneCatchesUpWhenOpened()
    {
        view()->loadFile(QFileInfo(at("page-1.png")), true);
        CHECKED(showsInLists("page-1", 3, "one two three"));
        NxReferenceTextPane *pane = win->referenceTextPane();
        pane->toggleViewAction()->trigger();
        QTRY_VERIFY(!pane->isVisible());

        step(Qt::Key_Right);
        QTRY_VERIFY(view()->document() && Journal::name(view()->document()) == "page-2");
        QTRY_COMPARE(win->regionList()->document(), view()->document());
        QVERIFY(!pane->isVisible());
        QVERIFY(pane->textView()->toPlainText().startsWith("one two three"));

        pane->toggleViewAction()->trigger();
        QTRY_VERIFY(pane->isVisible());
        QCOMPARE(pane->sourceLabel()->text(), QString("Source: page-2.txt"));
        QVERIFY(pane->textView()->toPlainText().startsWith("four five six seven"));
        QCOMPARE(pane->nextWord(), -1);
    }

    // For the frame between a page's arrival and its first paint the region
    // list and the text pane still show the page before: a click there must
    // not act on that page (nor pick its row or word on the new one).
    // Afterwards the list takes input for the page on screen as usual.
    void inputWaitsUntilTheListsShowThePage_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("a word of the text pane") << "text word";
        // Released once the pane shows the new page, on its word there.
        QTest::newRow("a word of the text pane, pressed before") << "text word pressed";
        QTest::newRow("Sort by reading order") << "sort button";
        QTest::newRow("a row dragged to another place") << "row drag";
        QTest::newRow("a click on a row") << "row click";
    }

    void inputWaitsUntilTheListsShowThePage()
    {
        QFETCH(QString, input);
        view()->loadFile(QFileInfo(at("order-1.png")), true);
        CHECKED(showsInLists("order-1", 3, "alpha beta gamma"));
        const QPointer<NxPageDocument> before = view()->document();
        // The first region picked in the list, as the user would pick it.
        QTest::mouseClick(win->regionList()->tree()->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QTRY_COMPARE(before->selectedIndex(), 0);
        const std::vector<NxGtRegion> regionsBefore = before->page().regions;

        // The input comes the moment the next page is current, before the
        // view painted it: the lists still show order-1.
        bool given = false;
        QPointer<NxPageDocument> arrived;
        QMetaObject::Connection onArrival = connect(view()->session(), &NxPageSession::documentChangedSignal, this,
                                                    [&](NxPageDocument *document) {
            if (given || !document || document == before)
                return;
            given = true;
            arrived = document;
            QVERIFY(win->paneFollow()->waiting());
            QCOMPARE(win->regionList()->document(), before.data());
            giveInput(input);
        });
        step(Qt::Key_Right);
        CHECKED(showsInLists("order-2", 4, "delta epsilon zeta eta"));
        disconnect(onArrival);
        if (input == "text word pressed") {
            NxReferenceTextPane *pane = win->referenceTextPane();
            QTest::mouseRelease(pane->textView()->viewport(), Qt::LeftButton, {}, pane->wordRect(2).center());
        }
        QVERIFY(given);
        QCOMPARE(view()->document(), arrived.data());

        // Neither page took the input.
        QVERIFY(before);
        QCOMPARE(before->regionCount(), 3);
        QVERIFY(!before->isModified());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(before->page().regions[size_t(i)].text, regionsBefore[size_t(i)].text);
        QCOMPARE(arrived->regionCount(), 4);
        QVERIFY(!arrived->isModified());
        QCOMPARE(arrived->selectedIndex(), -1);

        // Now the list is order-2's: a click picks there.
        QTest::mouseClick(win->regionList()->tree()->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QTRY_COMPARE(arrived->selectedIndex(), 1);
        QTRY_VERIFY(win->regionList()->deleteButton()->isEnabled());
    }

    // The keys of the menus act on the page on screen: one pressed while
    // the lists wait, with the keys in the list, is not lost.
    void menuKeysActWhileTheListsWait()
    {
        view()->loadFile(QFileInfo(at("order-1.png")), true);
        CHECKED(showsInLists("order-1", 3, "alpha beta gamma"));
        // The keys go to the list after a click on it.
        NxRegionTree *tree = win->regionList()->tree();
        tree->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(tree->hasFocus());

        QSignalSpy noted(view()->session(), &NxPageSession::noteSignal);
        bool given = false;
        QMetaObject::Connection onArrival = connect(view()->session(), &NxPageSession::documentChangedSignal, this,
                                                    [&](NxPageDocument *document) {
            if (given || !document || Journal::name(document) != "order-2")
                return;
            given = true;
            QVERIFY(win->paneFollow()->waiting());
            QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        });
        view()->getLoader()->nextFile();
        CHECKED(showsInLists("order-2", 4, "delta epsilon zeta eta"));
        disconnect(onArrival);
        QVERIFY(given);
        QTRY_VERIFY(std::any_of(noted.begin(), noted.end(), [](const QList<QVariant> &args) {
            return args.at(0).toString() == "Saved order-2_attributes.xml";
        }));
    }

    void aHiddenWindowHandsPagesOnAtOnce()
    {
        win->hide();
        QSignalSpy followed(win->paneFollow(), &NxPaneFollow::followedSignal);
        view()->loadFile(QFileInfo(at("page-3.png")), true);
        QTRY_VERIFY(view()->document() && Journal::name(view()->document()) == "page-3");
        QTRY_COMPARE(win->regionList()->document(), view()->document());
        QCOMPARE(win->regionList()->model()->rowCount(), 2);
        QCOMPARE(win->referenceTextPane()->sourceLabel()->text(), QString("Source: page-3.txt"));
    }
};

GLYPHMARK_TEST_MAIN(TestPaneFollow)
#include "tst_panefollow.moc"
