/*
 * Labels pages against a reference text in one window and checks the text pane, the words offered
 * for boxes, the undo steps and the note on differing words. Answers runs beside each test: it
 * meets a dialog with the next step of plan and records it in seen. A test therefore fills plan
 * before the key or drag that opens the dialog, and clears seen once it has checked it. Window and
 * page files last through the run, so the order counts: typedBoxOnATextlessPageIsLetGo needs
 * letter-4 still without boxes.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTrainData.h"
#include "panels/NxReferenceTextPane.h"
#include "panels/NxRegionList.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace mrk;

namespace {

// Answers the modal dialogs as a user would: each one that comes up is
// written down ("title|label|value") and answered by the next step.
class Answers : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;
    // Looks for a dialog every 5 ms. A modal dialog holds up the test's own call but runs an event
    // loop in which this timer still fires, so the answer can come while the key press or drag
    // that opened the dialog has not yet returned.
    Answers()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &Answers::look);
        timer.start();
    }
    // Fills in the text if the dialog is an input dialog and accepts the dialog in either case.
    // The lambda keeps its own copy of the text, because it runs long after this call.
    static Step type(const QString &text)
    {
        return [text](QDialog *d) {
            if (auto *input = qobject_cast<QInputDialog *>(d))
                input->setTextValue(text);
            d->accept();
        };
    }
    static Step accept()
    {
        return [](QDialog *d) { d->accept(); };
    }
    QList<Step> plan;
    // Holds the value that an input dialog offered, since it is noted before the step changes it.
    QStringList seen;

private:
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A dialog can still be the active one at the next tick. Comparing with handled keeps it
        // from being recorded twice and from using up a second step.
        if (!dialog || !dialog->isVisible() || dialog == handled)
            return;
        handled = dialog;
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            seen << box->windowTitle() + "|" + box->text();
        else if (auto *input = qobject_cast<QInputDialog *>(dialog))
            seen << input->windowTitle() + "|" + input->labelText() + "|" + input->textValue();
        else
            seen << dialog->windowTitle();
        // A dialog without a planned step is rejected and not left open, as it would hold up the
        // test for good.
        const Step step = plan.isEmpty() ? Step([](QDialog *d) { d->reject(); }) : plan.takeFirst();
        step(dialog);
    }
    QTimer timer;
    // Goes null when the dialog is deleted, so a new dialog that happens to get the same address
    // is not mistaken for it.
    QPointer<QDialog> handled;
};

// Lays the words out six to a row, 95 apart across and 60 apart down. Word 7 is the second in the
// second row: 20 + 1 * 95 = 115 and 60 + 1 * 60 = 120. The sixth box ends at 575, within the
// page's 600.
QRectF wordBox(int i)
{
    return QRectF(20 + (i % 6) * 95, 60 + (i / 6) * 60, 80, 30);
}

} // namespace

// Labelling a page of the user's own corpus in the window: the text pane,
// the words typed against the text, and the marks of words that leave it.
class TestCorpusWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Made by the first call of open and kept until cleanupTestCase.
    QPointer<NxDirViewerGt> win;
    std::unique_ptr<Answers> user;

    QString at(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    NxPageDocument *doc() const { return view()->document(); }
    const NxGT *gt() const { return view()->groundTruth(); }
    NxReferenceTextPane *pane() const { return win->referenceTextPane(); }

    // Reckons with a page of 600 by 400 shown at 100% in the middle of the view, which is why open
    // waits for a larger view. In a view of 900 by 700 the corner (20, 60) of word 0 lies at (170,
    // 210).
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - 600) * 0.5, (view()->height() - 400) * 0.5);
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(at(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // With no words it writes just the image, so the page opens without regions. Otherwise word i
    // becomes region i at wordBox(i), and the tests use that one index for both. The words go into
    // the XML unescaped and must not contain quotes, ampersands or angle brackets.
    void writePage(const QString &base, const QStringList &words)
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(at(base + ".png")));
        if (words.isEmpty())
            return;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n    <Page imageFilename=\""
                         + base.toUtf8() + ".png\" imageHeight=\"400\" imageWidth=\"600\">\n"
                         "        <AttrRegion attrType=\"4\" fontType=\"0\">\n";
        for (int i = 0; i < words.size(); ++i) {
            const QRectF b = wordBox(i);
            xml += "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + words[i].toUtf8()
                   + "\">\n                <minAreaRect>\n";
            for (const QPointF &p : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()})
                xml += "                    <Point x=\"" + QByteArray::number(p.x()) + "\" y=\""
                       + QByteArray::number(p.y()) + "\" />\n";
            xml += "                </minAreaRect>\n            </AttrRegion>\n";
        }
        xml += "        </AttrRegion>\n    </Page>\n</PcGts>\n";
        writeFile(base + "_attributes.xml", xml);
    }

    void open(const QString &base)
    {
        // Later calls load into the same window, so its state carries over from page to page, as
        // contentTypeStaysForTheSession checks.
        if (!win) {
            win = new NxDirViewerGt();
            win->resize(1200, 800);
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        // A new spy for each call, attached before the load, so the title of an earlier page
        // cannot end the wait.
        QSignalSpy titles(win.data(), &NxDirViewer::sendTitleSignal);
        view()->loadFile(QFileInfo(at(base + ".png")), true);
        QTRY_VERIFY(!titles.isEmpty() && titles.last().at(0).toString().startsWith(base + ".png - "));
        QTRY_VERIFY(view()->width() > 600 && view()->height() > 400);
        // The region list and the text pane take the page up after its first paint.
        QTRY_COMPARE(win->regionList()->document(), view()->document());
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A dialog just closed may have left the window inactive, and window
        // shortcuts such as Ctrl+Z reach only the active window.
        if (QApplication::activeWindow() != win) {
            win->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(win.data()));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Drags from corner to corner, so the rectangle tool has to be chosen first. In
    // firstHalfTypedMarksTheSplit, where the page has a text, each such drag also brings up the
    // Transcription dialog.
    void drawWord(int i)
    {
        const QRectF b = wordBox(i);
        drag(view()->viewport(), {toWidget(b.topLeft()), toWidget(b.center()), toWidget(b.bottomRight())});
    }

    // Clicks word `word` in the pane.
    void clickWord(int word)
    {
        // The rectangle is empty until the pane has laid out the word, and a click before that
        // would miss.
        QTRY_VERIFY(!pane()->wordRect(word).isEmpty());
        QTest::mouseClick(pane()->textView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pane()->wordRect(word).center());
    }

    // Asks the ground truth afresh at each call, which lets QTRY_COMPARE watch the text change.
    QString text(int region) const { return QString::fromStdString(gt()->regions[size_t(region)].text); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A corpus folder: texts beside the pages.
        writeFile("letter-1.txt", "Its nature clearer to you,\nmy dear Sir.\n");
        writePage("letter-1", {});
        writeFile("letter-2.txt", "Its nature clearer to you,\nmy dear Sir.\n");
        writePage("letter-2", {"Its", "nature", "clearer", "to"});
        writeFile("letter-3.txt", "Its nature clearer to you,\nmy dear Sir.\n");
        writePage("letter-3", {"Its", "nature", "clearer"});
        // No text of its own in a folder of texts.
        writePage("letter-4", {});
        writeFile("letter-5.txt", "one two three four\n");
        writePage("letter-5", {"one", "two", "three", "four"});
        // Latin-1, not UTF-8.
        writeFile("letter-6.txt", QByteArray("Gr\xfc\xdf" "e aus K\xf6" "ln\n"));
        // The Latin-1 literal above is broken after \xdf because the "e" that follows is a
        // hexadecimal digit and would be read as part of the escape.
        writePage("letter-6", {"Grüße"});
    }

    void cleanupTestCase() { delete win; }
    void init() { user.reset(new Answers); }
    void cleanup()
    {
        // A dialog that no test planned has been rejected by now and would pass unnoticed without
        // this check.
        QVERIFY2(user->seen.isEmpty(), qPrintable(user->seen.join("; ")));
        user.reset();
    }

    void paneShowsTheTextAndItsSource()
    {
        CHECKED(open("letter-2"));
        QTRY_VERIFY(pane()->isVisible());
        QCOMPARE(pane()->sourceLabel()->text(), QString("Source: letter-2.txt"));
        QVERIFY(pane()->textView()->toPlainText().startsWith("Its nature clearer to you,\nmy dear Sir."));
        // The next box is offered "you,", the fifth word.
        QCOMPARE(pane()->nextWord(), 4);
        // Four of the text's eight words have boxes. The words still to come do not count as
        // differing.
        QVERIFY(view()->differingNote().isEmpty());

        CHECKED(open("letter-4"));
        QCOMPARE(pane()->sourceLabel()->text(), QString("Source: none"));
        QTRY_VERIFY(!pane()->isVisible());
        // In the View menu, to be shown by hand.
        QAction *toggle = pane()->toggleViewAction();
        QCOMPARE(toggle->text(), QString("Reference Text"));
        toggle->trigger();
        QTRY_VERIFY(pane()->isVisible());
        CHECKED(open("letter-2"));
        QVERIFY(pane()->isVisible());
    }

    void firstHalfTypedMarksTheSplit()
    {
        CHECKED(open("letter-1"));
        key(Qt::Key_P);
        key(Qt::Key_2);
        user->plan << Answers::type("Its");
        drawWord(0);
        QTRY_COMPARE(text(0), QString("Its"));
        // "nat-" where the text has "nature": the split is marked at once.
        user->plan << Answers::type("nat-");
        drawWord(1);
        QTRY_COMPARE(text(1), QString("nat-"));
        // The slash marks where the word is split: "nat" goes with the box just typed, and "ure"
        // is left for the next one.
        QCOMPARE(doc()->referenceText().words[1], QString("nat/-ure"));
        QCOMPARE(doc()->undoStack()->undoText(), QString("Transcription"));
        // So the next box is offered the rest of the word.
        user->plan << Answers::accept();
        drawWord(2);
        QTRY_COMPARE(text(2), QString("ure"));
        // The last field is what the dialog offered, not what was typed: the second box was
        // offered "nature" and was given "nat-".
        QCOMPARE(user->seen.mid(0, 3), (QStringList{"Transcription|Word text|Its", "Transcription|Word text|nature",
                                                    "Transcription|Word text|ure"}));
        user->seen.clear();
        // "nat-" and "ure" together make up the text's "nature", so neither of them counts as
        // differing.
        QVERIFY(view()->differingNote().isEmpty());

        // One undo takes the word and the split together; the file stays as written.
        key(Qt::Key_Z, Qt::ControlModifier); // the word "ure"
        key(Qt::Key_Z, Qt::ControlModifier); // the third box
        key(Qt::Key_Z, Qt::ControlModifier); // "nat-" and its split
        // The box remains, now without a word, because drawing it was a step of its own and is
        // still on the stack.
        QCOMPARE(text(1), QString());
        QCOMPARE(doc()->referenceText().words[1], QString("nature"));
        QFile f(at("letter-1.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Its nature clearer to you,\nmy dear Sir.\n"));
    }

    void returnOffersTheExpectedWord()
    {
        CHECKED(open("letter-5"));
        doubleClick(view()->viewport(), toWidget(wordBox(1).center()));
        QCOMPARE(doc()->selectedIndex(), 1);
        NxGtRegion wrong = doc()->region(1);
        wrong.text = "twp";
        user->plan << Answers::type("twp");
        key(Qt::Key_Return);
        QTRY_COMPARE(text(1), QString("twp"));
        user->seen.clear();
        QCOMPARE(view()->differingNote(), QString("1 word differs from the text"));
        // Return, Return: the text's word, with the word as it reads now.
        user->plan << Answers::accept();
        key(Qt::Key_Return);
        // The label shows what the box reads now, while the field offers the text's word for that
        // place, so accepting without typing corrects the box.
        QCOMPARE(user->seen, QStringList{"Transcription|Word text (now \"twp\")|two"});
        user->seen.clear();
        QCOMPARE(text(1), QString("two"));
        QVERIFY(view()->differingNote().isEmpty());
    }

    // Changes the first and third words and leaves "nature" between them. The count of 2 shows
    // that a wrong word does not make its right neighbour count as differing too.
    void wordsThatLeaveTheTextAreCounted()
    {
        CHECKED(open("letter-3"));
        QVERIFY(view()->differingNote().isEmpty());
        doubleClick(view()->viewport(), toWidget(wordBox(0).center()));
        user->plan << Answers::type("Ist");
        key(Qt::Key_Return);
        QTRY_COMPARE(text(0), QString("Ist"));
        doubleClick(view()->viewport(), toWidget(wordBox(2).center()));
        user->plan << Answers::type("clear");
        key(Qt::Key_Return);
        QTRY_COMPARE(text(2), QString("clear"));
        user->seen.clear();
        QCOMPARE(view()->differingNote(), QString("2 words differ from the text"));
        // The corner says so on screen, and the pane marks both words.
        const QImage shot = view()->grab().toImage();
        // Samples one pixel, 14 in from the right edge and 14 down from the top, and expects much
        // red and little green.
        QCOMPARE(shot.pixelColor(shot.width() - 14, 14).red() > 120 && shot.pixelColor(shot.width() - 14, 14).green() < 60,
                 true);
        // Each transcription is one undo step, so the count falls from 2 to 1 and then to no note
        // at all.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view()->differingNote(), QString("1 word differs from the text"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(view()->differingNote().isEmpty());
    }

    void clickInThePaneGivesOrPicks()
    {
        CHECKED(open("letter-2"));
        QTRY_VERIFY(pane()->isVisible());
        // Nothing picked: the word's region is picked.
        key(Qt::Key_Escape);
        clickWord(2);
        QTRY_COMPARE(doc()->selectedIndex(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        // Picked: the region takes the word, one undo step.
        const int steps = doc()->undoStack()->index();
        // Counted from 0, word 6 of the text is "dear". Region 2 takes it although its own place
        // in the text is word 2, which is why the note then reports a difference.
        clickWord(6);
        QTRY_COMPARE(text(2), QString("dear"));
        // index() is the current position on the stack, so a difference of 1 means that the click
        // made a single command.
        QCOMPARE(doc()->undoStack()->index(), steps + 1);
        QCOMPARE(view()->differingNote(), QString("1 word differs from the text"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(2), QString("clearer"));

        // By keyboard: F6 goes to the text, Tab to a word, Return takes it.
        doubleClick(view()->viewport(), toWidget(wordBox(3).center()));
        QCOMPARE(doc()->selectedIndex(), 3);
        QTest::keyClick(win.data(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pane()->textView()));
        // Two presses of Tab lead to word 1, counted from 0, which is "nature".
        QTest::keyClick(pane()->textView(), Qt::Key_Tab);
        QTest::keyClick(pane()->textView(), Qt::Key_Tab);
        QTest::keyClick(pane()->textView(), Qt::Key_Return);
        QTRY_COMPARE(text(3), QString("nature"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
        // Puts "to" back, so the words of letter-2 are as they were before the test.
        key(Qt::Key_Z, Qt::ControlModifier);

        // A click beside the words leaves the keys with the page.
        QWidget *words = pane()->textView()->viewport();
        // A point 4 pixels in from the lower right corner, clear of the text, which has two short
        // lines.
        QTest::mouseClick(words, Qt::LeftButton, Qt::NoModifier, QPoint(words->width() - 4, words->height() - 4));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view()));
    }

    void textReadAgainWhenItsFileChanges()
    {
        CHECKED(open("letter-5"));
        QCOMPARE(doc()->referenceText().words.size(), 4);
        // Rewritten while the page is open. No call asks for the text again, so the waits below
        // depend on the window noticing the change by itself.
        writeFile("letter-5.txt", "one two three four five\n");
        QTRY_COMPARE(doc()->referenceText().words.size(), 5);
        QTRY_VERIFY(pane()->textView()->toPlainText().contains("five"));
        // The page still has four boxes, so the next word is number 4 counted from 0, the new
        // "five".
        QCOMPARE(pane()->nextWord(), 4);
    }

    void typedBoxOnATextlessPageIsLetGo()
    {
        CHECKED(open("letter-4"));
        key(Qt::Key_P);
        key(Qt::Key_2);
        drawWord(0);
        // No step is planned for this drag: on a page without a text the box is drawn and picked
        // without a dialog, and its word is typed after Return.
        QCOMPARE(doc()->selectedIndex(), 0);
        user->plan << Answers::type("Dear");
        key(Qt::Key_Return);
        QTRY_COMPARE(text(0), QString("Dear"));
        user->seen.clear();
        // Accepting the word also lets go of the box, and the drag below depends on that.
        QCOMPARE(doc()->selectedIndex(), -1);
        // A drag beginning inside it makes a new box instead of moving it.
        const QRectF b = wordBox(0);
        // The first box spans (20, 60) to (100, 90). The drag starts at its centre (60, 75) and
        // ends at (140, 120), so the second box overlaps the first and becomes a region of its
        // own.
        drag(view()->viewport(), {toWidget(b.center()), toWidget(b.center() + QPointF(30, 20)),
                                  toWidget(b.bottomRight() + QPointF(40, 30))});
        QCOMPARE(doc()->regionCount(), 2);
        QCOMPARE(doc()->undoStack()->undoText(), QString("Draw Rectangle"));
    }

    void unreadableTextSaysWhy()
    {
        CHECKED(open("letter-6"));
        QVERIFY(!doc()->referenceText().hasText());
        // The label gives the reason on a second line, below the "none" that a page without a text
        // shows as well.
        QVERIFY2(pane()->sourceLabel()->text().startsWith("Source: none\nThe reference text letter-6.txt is not UTF-8"),
                 qPrintable(pane()->sourceLabel()->text()));
        // F7 says the same instead of checking against nothing.
        key(Qt::Key_F7);
        // The plan is empty, so the message box is recorded and then rejected; one entry means
        // that F7 brought up a single message.
        QTRY_COMPARE(user->seen.size(), 1);
        QVERIFY2(user->seen[0].startsWith("Glyphmark|The reference text letter-6.txt is not UTF-8"),
                 qPrintable(user->seen[0]));
        user->seen.clear();
        QVERIFY(view()->differingNote().isEmpty());
    }

    void contentTypeStaysForTheSession()
    {
        CHECKED(open("letter-4"));
        key(Qt::Key_M);
        QCOMPARE(doc()->newRegionType(), 2);
        CHECKED(open("letter-5"));
        // The regions stored for letter-5 have fontType 1, yet the type for new ones is still the
        // 2 chosen on letter-4: loading a page does not reset it.
        QCOMPARE(doc()->newRegionType(), 2);
    }
};

GLYPHMARK_TEST_MAIN(TestCorpusWindow)
#include "tst_corpuswindow.moc"
