#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "panels/NxGtWidget.h"
#include "panels/NxRegionList.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxEditableRect.h"
#include "widgets/NxInfoLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <memory>

using namespace mrk;

namespace {

// Plays the annotator in front of the modal dialogs, with real keys sent to
// the dialog's window: every dialog that comes up is written down as
// "title|label|value|selected text" (a message box as "title|text") and
// answered by the next step of the plan; without a plan it is left with Escape.
class DialogHand : public QObject
{
public:
    using Step = std::function<void(DialogHand &, QDialog *)>;

    DialogHand()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &DialogHand::look);
        timer.start();
    }

    void key(QDialog *d, int k)
    {
        QTest::keyClick(d->windowHandle(), Qt::Key(k));
        ++keys;
    }

    // Return: takes what the dialog offers.
    static Step accept()
    {
        return [](DialogHand &hand, QDialog *d) { hand.key(d, Qt::Key_Return); };
    }
    static Step escape()
    {
        return [](DialogHand &hand, QDialog *d) { hand.key(d, Qt::Key_Escape); };
    }
    // Types text over what is selected, then Return.
    static Step type(const QString &text)
    {
        return [text](DialogHand &hand, QDialog *d) {
            for (const QChar c : text) {
                QTest::keyClick(d->windowHandle(), c.toLatin1());
                ++hand.keys;
                ++hand.typed;
            }
            hand.key(d, Qt::Key_Return);
        };
    }

    QList<Step> plan;
    QStringList seen;
    QRect lastGeometry;
    int keys = 0;
    int typed = 0;

private:
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == handled)
            return;
        handled = dialog;
        lastGeometry = dialog->geometry();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen << box->windowTitle() + "|" + box->text();
        } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            const QLineEdit *edit = input->findChild<QLineEdit *>();
            seen << input->windowTitle() + "|" + input->labelText() + "|" + input->textValue() + "|"
                        + (edit ? edit->selectedText() : QString());
        } else {
            seen << dialog->windowTitle();
        }
        const Step step = plan.isEmpty() ? escape() : plan.takeFirst();
        step(*this, dialog);
    }

    QTimer timer;
    QPointer<QDialog> handled;
};

// Counts the mouse buttons pressed anywhere in the program.
class MouseWatch : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
            || e->type() == QEvent::Wheel)
            ++presses;
        return false;
    }
};

QRectF wordBox(int i)
{
    return QRectF(20 + (i % 6) * 95, 60 + (i / 6) * 60, 80, 30);
}

struct Word
{
    QString text;
    QRectF box;
    int type = 1;
};

// Word regions of a saved page, in the file's order: text and content type.
QList<QPair<QString, int>> storedWords(const QString &path)
{
    QList<QPair<QString, int>> words;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return words;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("AttrRegion")
            && xml.attributes().value("attrType") == QLatin1String("1"))
            words << qMakePair(xml.attributes().value("text").toString(),
                               xml.attributes().value("fontType").toInt());
    }
    return words;
}

} // namespace

// The traps of annotating, end to end through the real window: mouse and keys
// go through the window as the platform delivers them (so the overlay's mask
// and the keyboard focus decide where they land), real files, the real loader.
class TestTraps : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    std::unique_ptr<QSignalSpy> titles;
    std::unique_ptr<DialogHand> hand;
    QStringList text0;
    int drags = 0;
    int clicks = 0;
    int keys = 0;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    NxPageDocument *doc() const { return view()->document(); }
    const NxGT *gt() const { return view()->groundTruth(); }
    QWindow *window() const { return win->windowHandle(); }

    void writeImage(const QString &name)
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path(name + ".png")));
    }

    void writePage(const QString &name, const QList<Word> &words)
    {
        CHECKED(writeImage(name));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n"
                         "    <Page imageFilename=\"" + name.toUtf8() + ".png\" imageHeight=\"400\" imageWidth=\"600\">\n"
                         "        <AttrRegion attrType=\"4\" fontType=\"0\">\n";
        for (const Word &w : words) {
            xml += "            <AttrRegion attrType=\"1\" fontType=\"" + QByteArray::number(w.type) + "\" text=\""
                   + w.text.toUtf8() + "\">\n                <minAreaRect>\n";
            const QRectF b = w.box;
            for (const QPointF &p : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()})
                xml += "                    <Point x=\"" + QByteArray::number(p.x()) + "\" y=\""
                       + QByteArray::number(p.y()) + "\" />\n";
            xml += "                </minAreaRect>\n            </AttrRegion>\n";
        }
        xml += "        </AttrRegion>\n    </Page>\n</PcGts>\n";
        QFile file(path(name + "_attributes.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    QList<Word> wordsOf(const QStringList &texts)
    {
        QList<Word> words;
        for (int i = 0; i < texts.size(); ++i)
            words << Word{texts[i], wordBox(i)};
        return words;
    }

    void openWindow(const QString &name, QSize size = QSize(1100, 800))
    {
        win = new NxDirViewerGt();
        if (size.isValid())
            win->resize(size);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        view()->loadFile(QFileInfo(path(name + ".png")), true);
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(name + ".png - "));
        QCOMPARE(QString::fromStdString(gt()->filename), name + ".png");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        // The region list and the text pane take the page up after its first paint.
        QTRY_COMPARE(win->regionList()->document(), view()->document());
    }

    void closeWindow()
    {
        if (!win)
            return;
        if (view()->session()->hasUnsavedPages())
            view()->session()->discardAll();
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }

    // A point of the page image in the window's own pixels.
    QPoint inWindow(QPointF image) const
    {
        return view()->mapTo(win.data(), view()->imageToWidget(image).toPoint());
    }
    QPoint inWindow(QWidget *w, QPoint local) const { return w->mapTo(win.data(), local); }

    void activate()
    {
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CHECKED(activate());
        QTest::keyClick(window(), Qt::Key(k), modifiers);
        ++keys;
    }

    void press(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(window(), Qt::LeftButton, m, at);
    }
    void moveTo(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, m, at);
    }
    void release(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(window(), Qt::LeftButton, m, at);
    }

    // A drag in window pixels, in steps as a hand makes it.
    void dragWindow(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        for (int i = 1; i <= 5; ++i)
            moveTo(from + (to - from) * i / 5, m);
        release(to, m);
        ++drags;
    }
    void drag(QPointF from, QPointF to) { dragWindow(inWindow(from), inWindow(to)); }

    void click(QPoint at)
    {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at);
        ++clicks;
    }
    void doubleClick(QPointF image)
    {
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, inWindow(image));
        ++clicks;
    }

    NxInfoLabel *noteSaying(const QString &text) const
    {
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>()) {
            if (label->shownText() == text)
                return label;
        }
        return nullptr;
    }

    QCheckBox *tableBox() const
    {
        return view()->attributeWidget()->localAttrWidget->findChild<QCheckBox *>("tableBox");
    }

    QAction *action(const QString &text) const
    {
        for (QAction *a : win->findChildren<QAction *>()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Whether region index is drawn whole inside the view.
    bool inView(int index) const
    {
        const QRectF r = view()->regionOnScreen(index);
        return QRectF(view()->rect()).contains(r);
    }

    QStringList regionTexts() const
    {
        QStringList list;
        for (const NxGtRegion &r : gt()->regions)
            list << QString::fromStdString(r.text);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        buildReferenceTexts();
        text0 = referenceWords(0);
        QVERIFY(text0.size() >= 60);

        CHECKED(writePage("beside-1", {Word{text0[0], QRectF(100, 100, 80, 40)}, Word{text0[1], QRectF(220, 100, 80, 40)}}));
        CHECKED(writePage("focus-1", {}));
        CHECKED(writePage("check-1", wordsOf(text0.mid(0, 12))));
        QStringList wrong = text0.mid(0, 12);
        wrong[2] = "xyz";
        CHECKED(writePage("wrong-1", wordsOf(wrong)));
        CHECKED(writePage("noref", wordsOf(text0.mid(0, 3))));
        // Drawn in this order, read in the order of the text.
        const QList<int> drawn = {3, 0, 6, 1, 7, 2, 5, 4};
        QList<Word> order;
        for (int i : drawn)
            order << Word{text0[i], wordBox(i)};
        CHECKED(writePage("order-1", order));
        QList<Word> review;
        for (int i = 0; i < 50; ++i)
            review << Word{text0[i], QRectF(15 + (i % 5) * 116, 14 + (i / 5) * 38, 100, 26)};
        CHECKED(writePage("review-1", review));
        for (const char *name : {"draw-1", "prefill-1", "sticky-1", "lines-1", "goal-1", "layout-1"})
            CHECKED(writeImage(name));
    }

    void init()
    {
        hand.reset(new DialogHand);
        drags = clicks = keys = 0;
    }

    void cleanup()
    {
        closeWindow();
        // No dialog may have come up that the test did not expect.
        const QStringList left = hand->seen;
        hand.reset();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
    }

    void dragBesideAPickedRectangleMakesANewRegion()
    {
        CHECKED(openWindow("beside-1"));
        const QPolygonF first = polygonOf(gt()->regions[0]);
        key(Qt::Key_2);
        doubleClick(QPointF(140, 120));
        QCOMPARE(doc()->selectedIndex(), 0);
        QVERIFY(view()->editableRect()->isVisible());

        // 4 pixels right of the right edge, away from its handles: the
        // overlay lets the press through and a new rectangle starts there.
        drag(QPointF(184, 108), QPointF(210, 135));
        QCOMPARE(int(gt()->regions.size()), 3);
        QCOMPARE(polygonOf(gt()->regions[0]), first);
        QCOMPARE(doc()->selectedIndex(), 2);
        QCOMPARE(doc()->undoStack()->undoText(), QString("Draw Rectangle"));

        // The new region took the page's type, Printed, so it asks for its
        // word at once (left with Escape here).
        QTRY_COMPARE(hand->seen, QStringList{"Transcription|Word text|" + text0[2] + "|" + text0[2]});
        hand->seen.clear();
        // The keys act on the new region, not on the one beside it.
        key(Qt::Key_M);
        QTRY_COMPARE(gt()->regions[2].contentType, 2);
        QCOMPARE(gt()->regions[0].contentType, 1);

        // Beside a picked polygon the polygon tool starts a new polygon.
        key(Qt::Key_3);
        const QList<QPointF> triangle = {QPointF(350, 200), QPointF(450, 200), QPointF(400, 300)};
        for (const QPointF &p : triangle)
            click(inWindow(p));
        click(inWindow(QPointF(352, 202)));
        QCOMPARE(int(gt()->regions.size()), 4);
        QCOMPARE(doc()->selectedIndex(), 3);
        QTRY_COMPARE(hand->seen.size(), 1);
        hand->seen.clear();
        const QPolygonF drawnTriangle = polygonOf(gt()->regions[3]);
        // Just outside its long edge, off the vertex handles.
        click(inWindow(QPointF(400, 194)));
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Polygon);
        QVERIFY(view()->toolInGesture());
        QCOMPARE(polygonOf(gt()->regions[3]), drawnTriangle);
        key(Qt::Key_Escape);
        QCOMPARE(int(gt()->regions.size()), 4);
    }

    void aPickedRectangleChangesOnlyThroughWhatItShows()
    {
        CHECKED(openWindow("beside-1"));
        key(Qt::Key_2);
        doubleClick(QPointF(140, 120));
        NxEditableRect *overlay = view()->editableRect();
        const QPolygonF before = polygonOf(gt()->regions[0]);

        // The corner handle resizes.
        const QPoint corner = inWindow(QPointF(180, 140));
        dragWindow(corner, corner + QPoint(10, 6));
        QCOMPARE(int(gt()->regions.size()), 2);
        QPolygonF resized = polygonOf(gt()->regions[0]);
        QVERIFY(resized != before);
        QCOMPARE(resized.boundingRect().bottomRight(), QPointF(190, 146));

        // The turning handle on its stalk turns: the corners go round the
        // centre and the size stays.
        const QPointF knob = overlay->rotateHandleCenter();
        QVERIFY(!knob.isNull());
        const QPointF centre = view()->imageToWidget(resized.boundingRect().center());
        const QPointF r = knob - centre;
        const qreal radius = std::hypot(r.x(), r.y());
        const qreal a0 = std::atan2(r.y(), r.x());
        const QPoint from = overlay->mapTo(win.data(), knob.toPoint());
        press(from);
        for (int i = 1; i <= 8; ++i) {
            const qreal a = a0 + 0.5 * i / 8;
            moveTo(overlay->mapTo(win.data(), (centre + radius * QPointF(std::cos(a), std::sin(a))).toPoint()));
        }
        release(overlay->mapTo(win.data(), (centre + radius * QPointF(std::cos(a0 + 0.5), std::sin(a0 + 0.5))).toPoint()));
        const QPolygonF turned = polygonOf(gt()->regions[0]);
        const QPointF edge = turned[1] - turned[0];
        QVERIFY2(std::abs(std::atan2(edge.y(), edge.x()) - 0.5) < 0.05,
                 qPrintable(QString::number(std::atan2(edge.y(), edge.x()))));
        QCOMPARE(qRound(std::hypot(edge.x(), edge.y())), 90);
        QCOMPARE(doc()->undoStack()->count(), 2);
    }

    void keysStayOnThePage()
    {
        CHECKED(openWindow("focus-1"));
        auto *formList = view()->attributeWidget()->globalAttrWidget->findChild<QAbstractItemView *>("formList");
        QVERIFY(formList);
        QCOMPARE(formList->focusPolicy(), Qt::ClickFocus);

        // Escape ends a rectangle's edit; Return, arrows, Insert and Delete do
        // not reach the form list.
        key(Qt::Key_2);
        drag(QPointF(100, 100), QPointF(180, 140));
        QCOMPARE(doc()->selectedIndex(), 0);
        key(Qt::Key_Escape);
        QCOMPARE(doc()->selectedIndex(), -1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Insert);
        QCOMPARE(gt()->formType, -1);
        QVERIFY(!formList->currentIndex().isValid());
        // Tab picks the region again and Delete removes it.
        key(Qt::Key_Tab);
        QCOMPARE(doc()->selectedIndex(), 0);
        key(Qt::Key_Delete);
        QVERIFY(gt()->regions.empty());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 1);

        // A form chosen in the list hands the keys back to the page.
        const QRect row3 = formList->visualRect(formList->model()->index(3, 0));
        click(inWindow(formList->viewport(), row3.center()));
        QCOMPARE(gt()->formType, 3);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(gt()->formType, 3);

        // Clicked beside its rows, the list keeps the keys until Escape.
        const QRect lastRow = formList->visualRect(formList->model()->index(9, 0));
        QVERIFY(lastRow.bottom() + 10 < formList->viewport()->height());
        click(inWindow(formList->viewport(), QPoint(10, lastRow.bottom() + 8)));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(formList));
        key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        QCOMPARE(gt()->formType, 3);

        // A click on a panel's button leaves the keys where they were.
        key(Qt::Key_Tab);
        auto *printed = view()->attributeWidget()->localAttrWidget->findChildren<QAbstractButton *>().first();
        click(inWindow(printed, QPoint(8, printed->height() / 2)));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));

        // After a dialog the keys are on the page again.
        hand->plan << DialogHand::escape();
        key(Qt::Key_Return);
        QCOMPARE(hand->seen.size(), 1);
        hand->seen.clear();
        // Activation comes back through the event loop, but the headless
        // platform does not always hand it back; what counts is where the
        // keys go once the window is active.
        if (!QTest::qWaitFor([&] { return win->isActiveWindow(); }, 3000)) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        key(Qt::Key_Delete);
        QVERIFY(gt()->regions.empty());
    }

    void wordCheckSaysWhereAndWhy_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("picked");
        QTest::addColumn<QString>("note");

        QTest::newRow("all match") << "check-1" << QString() << -1 << "All 12 words match reference text 0";
        QTest::newRow("a wrong word")
            << "wrong-1" << "Glyphmark|Region 3 reads \"xyz\", but word 3 of reference text 0 is \"our\"." << 2
            << QString();
        QTest::newRow("out of reading order")
            << "order-1"
            << "Glyphmark|Region 1 reads \"world\", but word 1 of reference text 0 is \"I\". The text has \"world\" 3 "
               "words later: a region may be missing before it, or the regions are out of reading order (see the "
               "region list)."
            << 0 << QString();
        QTest::newRow("no reference text")
            << "noref"
            << "Glyphmark|This page, \"noref.png\", has no reference text, so its words cannot be checked. Its "
               "text is read from noref.txt beside it, or from a file named after the page's number (scan-3.png: "
               "3.txt) in the folder chosen in File > Reference Texts... or in a folder \"texts\" beside the "
               "images or above them."
            << -1 << QString();
    }

    void wordCheckSaysWhereAndWhy()
    {
        QFETCH(QString, page);
        QFETCH(QString, message);
        QFETCH(int, picked);
        QFETCH(QString, note);
        CHECKED(openWindow(page));
        // Zoomed in, so that the mismatch has to be brought into view.
        for (int i = 0; i < 8; ++i)
            key(Qt::Key_Plus);
        hand->plan << DialogHand::accept();
        key(Qt::Key_F7);
        if (message.isEmpty()) {
            QVERIFY(hand->seen.isEmpty());
            hand->plan.clear();
        } else {
            QCOMPARE(hand->seen, QStringList{message});
            hand->seen.clear();
        }
        QCOMPARE(doc()->selectedIndex(), picked);
        if (picked >= 0)
            QVERIFY(inView(picked));
        if (!note.isEmpty())
            QVERIFY(noteSaying(note));
    }

    void sortThenCheckPasses()
    {
        CHECKED(openWindow("order-1"));
        NxRegionList *list = win->regionList();
        click(inWindow(list->sortButton(), list->sortButton()->rect().center()));
        QCOMPARE(regionTexts(), text0.mid(0, 8));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        key(Qt::Key_F7);
        QVERIFY(noteSaying("All 8 words match reference text 0"));
        // One step back gives the drawing order again.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(regionTexts().first(), text0[3]);
    }

    void splitMarkedFromItsFirstHalf()
    {
        // "wor-" and "ld" on the page, "world" whole in the text.
        QStringList texts = text0.mid(0, 5);
        texts.replace(3, "wo-");
        texts.insert(4, text0[3].mid(2));
        CHECKED(writePage("split-1", wordsOf(texts)));
        CHECKED(openWindow("split-1"));
        // The page was read with its split carried into the text; take it out.
        doc()->select(3);
        key(Qt::Key_Insert, Qt::ShiftModifier);
        hand->plan << DialogHand::accept();
        key(Qt::Key_F7);
        QCOMPARE(hand->seen,
                 QStringList{"Glyphmark|Region 4 reads \"wo-\" and region 5 \"" + text0[3].mid(2) + "\": word 4 of "
                             "reference text 0, \"" + text0[3] + "\", split across two lines. Press Insert on "
                             "region 4 to mark the split."});
        hand->seen.clear();
        QCOMPARE(doc()->selectedIndex(), 3);
        // The split is known from the page: the dialog offers it, Return takes it.
        hand->plan << DialogHand::accept();
        key(Qt::Key_Insert);
        const QString split = "wo/-" + text0[3].mid(2);
        QCOMPARE(hand->seen, QStringList{"Hyphenation|Split word using /-|" + split + "|" + split});
        hand->seen.clear();
        key(Qt::Key_F7);
        QVERIFY(noteSaying("All 6 words match reference text 0"));
    }

    void tabWalksTheRegionsInTheirOrder()
    {
        CHECKED(openWindow("order-1"));
        for (int i = 0; i < 8; ++i)
            key(Qt::Key_Plus);
        const QStringList drawn = regionTexts();
        QCOMPARE(doc()->selectedIndex(), -1);
        for (int i = 0; i < 8; ++i) {
            key(Qt::Key_Tab);
            QCOMPARE(doc()->selectedIndex(), i);
            QVERIFY2(inView(i), qPrintable(QString("region %1 in view").arg(i)));
            // The list shows the same pick.
            QCOMPARE(win->regionList()->tree()->selectionModel()->selectedRows().value(0).row(), i);
        }
        key(Qt::Key_Tab);
        QCOMPARE(doc()->selectedIndex(), 0);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(doc()->selectedIndex(), 7);
        key(Qt::Key_Escape);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(doc()->selectedIndex(), 7);

        // Dragged to the top of the list, the last region is the first Tab picks.
        NxRegionTree *tree = win->regionList()->tree();
        const QPoint from = tree->visualRect(tree->model()->index(7, 1)).center();
        const QPoint to = tree->visualRect(tree->model()->index(0, 1)).topLeft() + QPoint(20, 2);
        dragWindow(inWindow(tree->viewport(), from), inWindow(tree->viewport(), to));
        QCOMPARE(regionTexts().first(), drawn[7]);
        QCOMPARE(doc()->undoStack()->undoText(), QString("Reorder Regions"));
        key(Qt::Key_Escape);
        key(Qt::Key_Tab);
        QCOMPARE(QString::fromStdString(gt()->regions[size_t(doc()->selectedIndex())].text), drawn[7]);
        QCOMPARE(doc()->selectedIndex(), 0);

        // A click in the list picks and brings into view; the keys stay on the page.
        const QPoint row5 = tree->visualRect(tree->model()->index(5, 1)).center();
        click(inWindow(tree->viewport(), row5));
        QCOMPARE(doc()->selectedIndex(), 5);
        QVERIFY(inView(5));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
    }

    void transcriptionDialogIsPrefilledNextToTheWord()
    {
        CHECKED(openWindow("prefill-1"));
        key(Qt::Key_2);
        drag(QPointF(300, 250), QPointF(380, 280));
        QCOMPARE(gt()->regions[0].contentType, -1);
        // No type given yet on this page: no word is asked for by itself.
        QTest::qWait(20);
        QVERIFY(hand->seen.isEmpty());

        hand->plan << DialogHand::type("Ix");
        key(Qt::Key_Return);
        QCOMPARE(hand->seen, QStringList{"Transcription|Word text|" + text0[0] + "|" + text0[0]});
        hand->seen.clear();
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), QString("Ix"));
        // Beside the word: just below it, starting at its left edge.
        const QRect word = QRect(view()->mapToGlobal(view()->regionOnScreen(0).topLeft().toPoint()),
                                 view()->regionOnScreen(0).size().toSize());
        QVERIFY2(qAbs(hand->lastGeometry.top() - word.bottom()) < 40, qPrintable(QString("%1 %2").arg(hand->lastGeometry.top()).arg(word.bottom())));
        QVERIFY(qAbs(hand->lastGeometry.left() - word.left()) < 40);

        // A region whose word differs from the text is offered the text's
        // word, its own shown beside; a space cannot be typed.
        hand->plan << DialogHand::type("I x");
        key(Qt::Key_Return);
        QCOMPARE(hand->seen, QStringList{"Transcription|Word text (now \"Ix\")|" + text0[0] + "|" + text0[0]});
        hand->seen.clear();
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), QString("Ix"));
        // So fixing it is Return, Return; a word that follows the text is offered as it is.
        hand->plan << DialogHand::accept();
        key(Qt::Key_Return);
        hand->seen.clear();
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), text0[0]);
        hand->plan << DialogHand::type("Ix");
        key(Qt::Key_Return);
        QCOMPARE(hand->seen, QStringList{"Transcription|Word text|" + text0[0] + "|" + text0[0]});
        hand->seen.clear();
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), QString("Ix"));

        // The next region is offered the next word of the text.
        drag(QPointF(400, 250), QPointF(480, 280));
        hand->plan << DialogHand::accept();
        key(Qt::Key_Return);
        QCOMPARE(hand->seen, QStringList{"Transcription|Word text|" + text0[1] + "|" + text0[1]});
        hand->seen.clear();
        QCOMPARE(QString::fromStdString(gt()->regions[1].text), text0[1]);
        QCOMPARE(doc()->undoStack()->undoText(), QString("Transcription"));
    }

    void newRegionsTakeTheTypeGivenLast()
    {
        CHECKED(openWindow("sticky-1"));
        QLabel *next = view()->attributeWidget()->localAttrWidget->findChild<QLabel *>("nextTypeLabel");
        QCOMPARE(next->text(), QString("New regions: no type"));
        key(Qt::Key_P);
        QTRY_COMPARE(next->text(), QString("New regions: Printed"));
        key(Qt::Key_2);
        // A word type on a page of a known text: the word is asked for at once.
        hand->plan << DialogHand::escape();
        drag(QPointF(100, 100), QPointF(160, 130));
        QTRY_COMPARE(hand->seen.size(), 1);
        hand->seen.clear();
        QCOMPARE(gt()->regions[0].contentType, 1);
        key(Qt::Key_S);
        QTRY_COMPARE(gt()->regions[0].contentType, 3);
        QCOMPARE(next->text(), QString("New regions: Signature"));
        // Not a word: nothing is asked.
        drag(QPointF(200, 100), QPointF(260, 130));
        QCOMPARE(gt()->regions[1].contentType, 3);
        QTest::qWait(20);
        QVERIFY(hand->seen.isEmpty());
        // The type came with the drawing: one undo takes both.
        QCOMPARE(doc()->undoStack()->undoText(), QString("Draw Rectangle"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(gt()->regions[0].contentType, 3);
    }

    void activeToolShows()
    {
        CHECKED(openWindow("draw-1"));
        QAction *panning = action("&Panning");
        QAction *rectangle = action("&Rectangle");
        QAction *polygon = action("P&olygon");
        QVERIFY(panning && rectangle && polygon);
        for (QAction *a : {panning, rectangle, polygon}) {
            QVERIFY(a->isCheckable());
            QCOMPARE(a->actionGroup(), panning->actionGroup());
            QVERIFY(!a->associatedObjects().isEmpty());
        }
        QVERIFY(panning->actionGroup()->isExclusive());
        QToolBar *bar = win->findChild<QToolBar *>();
        QVERIFY(bar->actions().contains(panning) && bar->actions().contains(rectangle) && bar->actions().contains(polygon));
        QCOMPARE(panning->shortcut(), QKeySequence(Qt::Key_1));
        QVERIFY(panning->isChecked());

        const QList<QPair<int, QAction *>> steps = {{Qt::Key_2, rectangle}, {Qt::Key_3, polygon}, {Qt::Key_1, panning}};
        for (const auto &step : steps) {
            key(step.first);
            QVERIFY(step.second->isChecked());
            for (QAction *a : {panning, rectangle, polygon})
                QCOMPARE(a->isChecked(), a == step.second);
        }
        // However the tool changes, the check follows it.
        view()->togglePolygon();
        QVERIFY(polygon->isChecked());
        rectangle->trigger();
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Rectangle);
        QVERIFY(!view()->toolInGesture());
    }

    void textLinesShowAtOnce()
    {
        CHECKED(openWindow("lines-1"));
        key(Qt::Key_2);
        drag(QPointF(100, 100), QPointF(200, 150));
        key(Qt::Key_L);
        QVERIFY(gt()->regions.empty());
        QCOMPARE(int(gt()->textLines.size()), 1);
        // Drawn at once, thin, in its own colour, along the region's lower edge.
        QImage shot = view()->viewport()->grab().toImage();
        const QPoint on = view()->imageToWidget(QPointF(300, 150)).toPoint();
        const QColor seen = shot.pixelColor(on);
        // Its own colour, blended by the smoothing: more green and blue than red.
        QVERIFY2(qAbs(seen.green() - seen.blue()) < 20 && seen.red() + 50 < seen.green(), qPrintable(seen.name()));
        QCOMPARE(shot.pixelColor(on + QPoint(0, 4)), shot.pixelColor(on + QPoint(0, 30)));

        // Listed after the regions, picked there, and deleted with Delete.
        NxRegionTree *tree = win->regionList()->tree();
        QCOMPARE(tree->model()->rowCount(), 1);
        QCOMPARE(tree->model()->index(0, 0).data().toString(), QString("L1"));
        click(inWindow(tree->viewport(), tree->visualRect(tree->model()->index(0, 1)).center()));
        QCOMPARE(doc()->selectedLine(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        key(Qt::Key_Delete);
        QVERIFY(gt()->textLines.empty());
        QCOMPARE(tree->model()->rowCount(), 0);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->textLines.size()), 1);
    }

    void firstStartShowsEveryControlAndMaximisedComesBack()
    {
        QSettings().clear();
        CHECKED(openWindow("layout-1", QSize()));
        QCOMPARE(win->size(), QSize(850, 504));
        auto *scroll = win->findChild<QScrollArea *>("NxGtWidgetScroll");
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QList<QWidget *> controls;
        for (QWidget *side : {static_cast<QWidget *>(view()->attributeWidget()), static_cast<QWidget *>(win->regionList())}) {
            for (QAbstractButton *b : side->findChildren<QAbstractButton *>()) {
                if (b->isVisible())
                    controls << b;
            }
            for (QAbstractItemView *list : side->findChildren<QAbstractItemView *>()) {
                if (list->isVisible() && !qobject_cast<QHeaderView *>(list))
                    controls << list;
            }
        }
        QVERIFY(controls.size() >= 14);
        for (QWidget *c : controls) {
            const QString name = QString(c->metaObject()->className()) + " " + c->objectName() + " " + (qobject_cast<QAbstractButton *>(c) ? qobject_cast<QAbstractButton *>(c)->text() : QString());
            QVERIFY2(c->visibleRegion().boundingRect() == c->rect(), qPrintable(name + " is clipped"));
            if (qobject_cast<QAbstractButton *>(c))
                QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(name + " is too narrow"));
            const QRect inWin(c->mapTo(win.data(), QPoint(0, 0)), c->size());
            QVERIFY2(win->rect().contains(inWin), qPrintable(name + " leaves the window"));
        }
        // The region list shows its three columns without scrolling sideways.
        QCOMPARE(win->regionList()->tree()->horizontalScrollBar()->maximum(), 0);
        // The page keeps most of the width.
        QVERIFY(view()->width() > 380);

        win->showMaximized();
        QTRY_VERIFY(win->isMaximized());
        closeWindow();
        win = new NxDirViewerGt();
        QTRY_VERIFY(win->isMaximized());
        QCOMPARE(win->normalGeometry().size(), QSize(850, 504));
        closeWindow();
        QSettings().clear();
    }

    // Ten words of a page whose reference text is known: one drag each, two
    // keys at most, nothing typed.
    void goalAnnotatingTenWords()
    {
        CHECKED(openWindow("goal-1"));
        key(Qt::Key_2);
        key(Qt::Key_P);
        const int before = drags;
        for (int i = 0; i < 10; ++i) {
            hand->plan << DialogHand::accept();
            // Words three pixels apart: each drag starts right beside the last word.
            const QRectF b(20 + i * 55, 100, 52, 30);
            drag(b.topLeft(), b.bottomRight());
            QTRY_COMPARE(hand->seen.size(), i + 1);
            // Done with its word, the region lets go for the next one.
            QTRY_COMPARE(doc()->selectedIndex(), -1);
            QCOMPARE(int(gt()->regions.size()), i + 1);
        }
        const int words = 10;
        const int keysPressed = keys + hand->keys;
        QCOMPARE(drags - before, words);
        QVERIFY2(keysPressed <= 2 * words, qPrintable(QString("%1 keys").arg(keysPressed)));
        QCOMPARE(hand->typed, 0);
        QCOMPARE(clicks, 0);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(QString::fromStdString(gt()->regions[size_t(i)].text), text0[i]);
            QCOMPARE(gt()->regions[size_t(i)].contentType, 1);
            QCOMPARE(hand->seen[i], "Transcription|Word text|" + text0[i] + "|" + text0[i]);
        }
        hand->seen.clear();
        qInfo("annotating %d words: %d drags, %d keys (%.1f per word), %d typed", words, drags - before,
              keysPressed, double(keysPressed) / words, hand->typed);

        key(Qt::Key_F7);
        QVERIFY(noteSaying("All 10 words match reference text 0"));
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(storedWords(path("goal-1_attributes.xml")).size(), 10);
    }

    // A saved page of 50 words reviewed without the mouse: Tab through all,
    // change one type, fix one text.
    void goalReviewingFiftyWordsWithoutTheMouse()
    {
        MouseWatch mouse;
        qApp->installEventFilter(&mouse);
        CHECKED(openWindow("review-1"));
        for (int i = 0; i < 6; ++i)
            key(Qt::Key_Plus);
        for (int i = 0; i < 50; ++i) {
            key(Qt::Key_Tab);
            QCOMPARE(doc()->selectedIndex(), i);
            QVERIFY2(inView(i), qPrintable(QString("word %1 in view").arg(i)));
            if (i == 17)
                key(Qt::Key_M);
            if (i == 33) {
                hand->plan << DialogHand::type("fixed");
                key(Qt::Key_Return);
                QCOMPARE(hand->seen, QStringList{"Transcription|Word text|" + text0[33] + "|" + text0[33]});
                hand->seen.clear();
            }
        }
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        qApp->removeEventFilter(&mouse);
        QCOMPARE(mouse.presses, 0);
        QCOMPARE(drags + clicks, 0);
        qInfo("reviewing 50 words: %d keys, %d of them typed, no mouse", keys + hand->keys, hand->typed);

        QList<QPair<QString, int>> stored;
        QTRY_VERIFY((stored = storedWords(path("review-1_attributes.xml"))).size() == 50
                    && stored[33].first == "fixed");
        QCOMPARE(stored[17].second, 2);
        QCOMPARE(stored[16].second, 1);
        QCOMPARE(stored[33].first, QString("fixed"));
        QCOMPARE(stored[34].first, text0[34]);
    }
};

GLYPHMARK_TEST_MAIN(TestTraps)
#include "tst_traps.moc"
