/*
 * Tests the comparison of a page's words with its reference text, first as a plain walk over
 * lists, then through keys pressed in a real window. Pages are written to a temporary folder from
 * the words of reference text 0, each with an image and an attributes file. A window test opens a
 * page, selects a word with a double-click and presses a key, while a timer-driven helper answers
 * the modal dialogs and logs them. The log is compared with the expected texts, and any entry left
 * at the end of a test fails it. The window is shared by the tests, and changes to a reference
 * text outlive the test that makes them.
 */
#include "TestSupport.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "view/NxViewPortGt.h"
#include "gttool/NxWordWalk.h"

#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace mrk;

namespace {

// Delivers the event before returning. The argument button is the one that changed, buttons the
// ones held afterwards, so a release of the left button passes NoButton as the latter.
void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends both clicks without a pause. The second one consists of a press followed by the
// double-click event, both with the left button held, and then a release.
void doubleClick(QWidget *w, QPointF pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Plays the user in front of the modal dialogs: every dialog that comes up is
// written down ("title|label or text|prefilled value") and answered by the
// next step of the plan, or cancelled when the plan has run out.
class DialogUser : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;

    // Looks for a dialog every 5 ms. A modal dialog blocks the code that opened it but runs an
    // event loop of its own, and the timer goes on firing there.
    DialogUser()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &DialogUser::look);
        timer.start();
    }

    // The text only matters for an input dialog; any other dialog is just accepted. It is captured
    // by value because the step runs long after this call.
    static Step answer(const QString &text)
    {
        return [text](QDialog *d) {
            if (auto *input = qobject_cast<QInputDialog *>(d))
                input->setTextValue(text);
            d->accept();
        };
    }
    static Step cancel()
    {
        return [](QDialog *d) { d->reject(); };
    }

    // Used up from the front, one step per dialog. It must be filled before the key is pressed,
    // since the dialogs come and go within that call.
    QList<Step> plan;
    QStringList seen;

private:
    // Handles one dialog per tick. It passes over a modal widget that is no dialog, one not yet
    // visible, and the one it has already answered.
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == handled)
            return;
        // Marked before the answer is given, so a later tick that still finds this dialog neither
        // logs it twice nor spends a second step on it.
        handled = dialog;
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            // Words and names come from files: a box that would read them as
            // markup says so.
            seen << box->windowTitle() + "|" + box->text()
                            + (box->textFormat() == Qt::PlainText ? QString() : QString(" [markup]"));
        else if (auto *input = qobject_cast<QInputDialog *>(dialog))
            seen << input->windowTitle() + "|" + input->labelText() + "|" + input->textValue();
        else
            seen << dialog->windowTitle();
        // The step leaves the plan before it runs, so a dialog raised in consequence gets the
        // following one. With an empty plan the dialog is cancelled, which keeps the test from
        // hanging; the log still shows it.
        const Step step = plan.isEmpty() ? cancel() : plan.takeFirst();
        step(dialog);
    }

    QTimer timer;
    // Becomes null when the dialog is destroyed, so a new dialog at the same address is not taken
    // for the old one.
    QPointer<QDialog> handled;
};

// The complete log entry for the warning, with the window title before the bar. It has to match
// the program's wording exactly.
const QString noReference = "Glyphmark|This page, \"noref.png\", has no reference text, so its words cannot be "
                            "checked. Its text is read from noref.txt beside it, or from a file named after the "
                            "page's number (scan-3.png: 3.txt) in the folder chosen in File > Reference Texts... or "
                            "in a folder \"texts\" beside the images or above them.";

// Builds one region per text. A trailing star marks the selected region and is not part of its
// text: "ple*" becomes a selected region reading "ple".
std::vector<NxGtRegion> regionsOf(const QStringList &texts)
{
    std::vector<NxGtRegion> regions;
    for (QString text : texts) {
        const bool selected = text.endsWith('*');
        if (selected)
            text.chop(1);
        // The same small triangle serves for each region, as these tests vary only the text and
        // the selection.
        NxGtRegion r(QPolygonF() << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1), 1);
        r.text = text.toStdString();
        r.selected = selected;
        regions.push_back(r);
    }
    return regions;
}

// Places word i in rows of six. Word 7 gets column 1 of row 1, a box of 80 x 30 at (115, 120). The
// last column ends at x = 575, inside the 600 pixel page.
QRectF wordBox(int i)
{
    return QRectF(20 + (i % 6) * 95, 60 + (i / 6) * 60, 80, 30);
}

} // namespace

// The word check of a page against its reference text: the walk itself over
// region lists, then the key operations on a selected word through the window.
class TestWordCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Created by the first open() and kept until cleanupTestCase(). The helpers view() and gt()
    // need it to exist.
    QPointer<NxDirViewerGt> win;
    QStringList text0;    // reference words of text 0, as built in
    // Counted from 0, while the dialogs count regions and words from 1.
    int target = -1;      // index of the first word long enough to split
    QString word;         // that word
    // Answers every dialog of the test, expected or not, so none can block it.
    std::unique_ptr<DialogUser> user;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    const NxGT *gt() const { return view()->groundTruth(); }

    // Holds while the page is shown centred at its own size. In a view of 1000 x 700 the margins
    // are 200 and 150, so image point (60, 75) lies at (260, 225).
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - 600) * 0.5, (view()->height() - 400) * 0.5);
    }

    // Writes the image and the attributes file that goes with it. The words are put into the XML
    // as they are, so a caller that needs markup characters must pass them escaped.
    void writePage(const QString &base, const QStringList &words)
    {
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path(base + ".png")));

        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PcGts>\n"
                         "    <Page imageFilename=\"" + base.toUtf8() + ".png\" imageHeight=\"400\" imageWidth=\"600\">\n"
                         "        <AttrRegion attrType=\"4\" fontType=\"0\">\n";
        // The order of the words becomes the order of the regions, and each gets the box wordBox()
        // computes. That is what lets select() find region i by clicking into box i.
        for (int i = 0; i < words.size(); ++i) {
            const QRectF b = wordBox(i);
            xml += "            <AttrRegion attrType=\"1\" fontType=\"1\" text=\"" + words[i].toUtf8() + "\">\n"
                   "                <minAreaRect>\n";
            for (const QPointF &p : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()})
                xml += "                    <Point x=\"" + QByteArray::number(p.x()) + "\" y=\""
                        + QByteArray::number(p.y()) + "\" />\n";
            xml += "                </minAreaRect>\n            </AttrRegion>\n";
        }
        xml += "        </AttrRegion>\n    </Page>\n</PcGts>\n";
        QFile file(path(base + "_attributes.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }

    // Shows a page and returns once it is on screen. The first call also creates the window, large
    // enough to hold the 600 x 400 page.
    void open(const QString &base)
    {
        if (!win) {
            win = new NxDirViewerGt();
            win->resize(1100, 800);
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        // The loader's title follows its page through the same queue, so a
        // title naming the file means the page is on screen, even when the
        // same file was there before.
        QSignalSpy titles(win.data(), &NxDirViewer::sendTitleSignal);
        // The spy is new for each call, so a title from an earlier load cannot end the wait.
        view()->loadFile(QFileInfo(path(base + ".png")), true);
        QTRY_VERIFY(!titles.isEmpty() && titles.last().at(0).toString().startsWith(base + ".png - "));
        // The title only speaks for the image; this makes sure that the regions belong to the same
        // page.
        QCOMPARE(QString::fromStdString(gt()->filename), base + ".png");
    }

    // Takes the index of the region as written by writePage(), from 0, and clicks the centre of
    // its box. The check afterwards catches a click that missed.
    void select(int region)
    {
        doubleClick(view()->viewport(), toWidget(wordBox(region).center()));
        QVERIFY(gt()->regions[size_t(region)].selected);
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Presses k and returns the dialogs it raised.
    QStringList press(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Dialogs from before stay behind for cleanup() to report.
        const int before = int(user->seen.size());
        key(k, modifiers);
        // Only the entries added by this key are returned and removed. With one older entry and
        // two new ones, the caller gets two and the older one stays in the log.
        const QStringList seen = user->seen.mid(before);
        user->seen = user->seen.mid(0, before);
        return seen;
    }

    // Runs the plain check (nothing selected) and returns the dialogs it raised.
    QStringList check()
    {
        // Insert acts on a selected word, so the selection is dropped first to get the check of
        // the whole page.
        key(Qt::Key_Escape);
        return press(Qt::Key_Insert);
    }

    // Puts the separator after the second letter: "word" becomes "wo/-rd". The loop in
    // initTestCase() picks a word of at least four letters, which leaves two or more on each side.
    QString split(const QString &w) const { return w.left(2) + "/-" + w.mid(2); }

    // The warning for a region that reads `found` where word `n` (counted
    // from 1) of text 0 was expected.
    QString differs(int region, const QString &found, int n, const QString &expected) const
    {
        return QString("Glyphmark|Region %1 reads \"%2\", but word %3 of reference text 0 is \"%4\".")
            .arg(region).arg(found).arg(n).arg(expected);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        buildReferenceTexts();
        text0 = referenceWords(0);
        // The tests below read up to the word after the target, and the target is one of the first
        // ten.
        QVERIFY(text0.size() > 12);
        for (int i = 0; i < 10 && target < 0; ++i) {
            if (text0[i].size() >= 4)
                target = i;
        }
        QVERIFY(target >= 0);
        word = text0[target];

        // The target is the last region of these pages, at index target, so each has target + 1
        // regions.
        const QStringList upToTarget = text0.mid(0, target + 1);
        writePage("words-1", upToTarget);
        writePage("trans-1", upToTarget);
        // The text as held for a page lasts while the page is kept: the
        // tests that change it have pages of their own.
        writePage("hyph-1", upToTarget);
        writePage("remove-1", upToTarget);
        // This local list hides the member function split(), so the two parts are written out by
        // hand: the first with its hyphen, the second without.
        QStringList split = text0.mid(0, target);
        split << word.left(2) + "-" << word.mid(2);
        writePage("split-1", split);
        // Takes the second to fourth words, so region 1 reads the second word where the first is
        // expected.
        QStringList wrongStart = text0.mid(1, 3);
        writePage("wrong-1", wrongStart);
        // This name carries no page number, unlike the others ending in -1, and no noref.txt is
        // written beside it.
        writePage("noref", QStringList() << text0[0]);
        writePage("drawn-1", QStringList() << "" << "");
        writePage("markup-1", QStringList() << "&lt;b&gt;" + text0[0] + "&lt;/b&gt;");
    }

    void cleanupTestCase() { delete win; }

    // A new helper for each test and row starts with an empty plan and an empty log.
    void init() { user.reset(new DialogUser); }

    void cleanup()
    {
        // No dialog may be left over that the test did not ask for.
        QVERIFY2(user->seen.isEmpty(), qPrintable(user->seen.join("; ")));
        user.reset();
    }

    // The column stopped holds the region, counted from 0, at which the walk ends, or -1 if it
    // gets through. The column index holds the reference word there and is only compared when the
    // walk ended at a selected region.
    void walk_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("stopped");
        QTest::addColumn<int>("index");

        // Four reference words, the third of which takes up two regions, "exam-" and "ple". Behind
        // it, region and word indexes differ by one.
        const QStringList ref = QString("a b exam/-ple c").split(' ');
        QTest::newRow("split word in two regions passes") << QStringList{"a", "b", "exam-", "ple", "c"} << ref << -1 << 0;
        QTest::newRow("missing word stops") << QStringList{"a", "exam-"} << ref << 1 << 0;
        QTest::newRow("unsplit word stops") << QStringList{"a", "b", "example"} << ref << 2 << 0;
        QTest::newRow("empty texts are skipped") << QStringList{"", "a", "", "b", "exam-", "ple", "", "c"} << ref << -1 << 0;
        QTest::newRow("split word around a drawn region") << QStringList{"a", "b", "exam-", "", "ple", "c"} << ref << -1 << 0;
        // The four words fill regions 0 to 4, so "d" at region 5 is the first without a word.
        QTest::newRow("more regions than words") << QStringList{"a", "b", "exam-", "ple", "c", "d", "e"} << ref << 5 << 0;
        // A region with text stops at once when there is no reference, while the next row shows
        // that regions without text do not.
        QTest::newRow("no reference text") << QStringList{"a"} << QStringList() << 0 << 0;
        QTest::newRow("only drawn regions") << QStringList{"", ""} << QStringList() << -1 << 0;
        QTest::newRow("first region wrong") << QStringList{"b", "a"} << ref << 0 << 0;
        QTest::newRow("selected first part") << QStringList{"a", "b", "exam-*", "ple"} << ref << 2 << 2;
        // A selected region ends the walk even if it matches. Here that is region 3, which still
        // belongs to word 2; in the next row region 4 belongs to word 3.
        QTest::newRow("selected second part") << QStringList{"a", "b", "exam-", "ple*"} << ref << 3 << 2;
        QTest::newRow("selected after split") << QStringList{"a", "b", "exam-", "ple", "c*"} << ref << 4 << 3;
        QTest::newRow("selected before split") << QStringList{"a", "b*"} << ref << 1 << 1;
    }

    void walk()
    {
        QFETCH(QStringList, regions);
        QFETCH(QStringList, words);
        QFETCH(int, stopped);
        QFETCH(int, index);
        const NxWordWalk w = NxWordWalk::run(words, regionsOf(regions));
        QCOMPARE(w.stopped, stopped);
        if (stopped >= 0 && w.atSelected) {
            QCOMPARE(w.referenceIndex(), index);
            // The row still carries the star, as regionsOf() removed it from its own copy only.
            QString text = regions[stopped];
            text.chop(1);
            QVERIFY(w.expects(text));
        }
    }

    // The column index names a region, not a word, and expected is the text the walk predicts for
    // it from the regions before.
    void expectedWord_data()
    {
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first region") << QStringList{""} << 0 << "a";
        QTest::newRow("after two words") << QStringList{"a", "b", ""} << 2 << "exam-";
        QTest::newRow("second part of a split") << QStringList{"a", "b", "exam-", ""} << 3 << "ple";
        QTest::newRow("empty regions take no place") << QStringList{"a", "", "", "b", ""} << 4 << "exam-";
        // A wrong word still takes its place: the guess stays in step.
        QTest::newRow("after a wrong word") << QStringList{"x", "y", ""} << 2 << "exam-";
        QTest::newRow("beyond the text") << QStringList{"a", "b", "exam-", "ple", "c", ""} << 5 << "";
    }

    void expectedWord()
    {
        QFETCH(QStringList, regions);
        QFETCH(int, index);
        QFETCH(QString, expected);
        const QStringList ref = QString("a b exam/-ple c").split(' ');
        QCOMPARE(NxWordWalk::expectedAt(ref, regionsOf(regions), index), expected);
    }

    void warningsForPagesThatLeaveTheText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("follows the text") << "words-1" << QStringList();
        // The page starts with the second word: the first is missing.
        QTest::newRow("first word wrong")
            << "wrong-1"
            << QStringList{differs(1, text0[1], 1, text0[0]) + " The text has \"" + text0[1]
                           + "\" one word later: a region may be missing before it, or the regions are out of "
                             "reading order (see the region list)."};
        QTest::newRow("no reference text") << "noref" << QStringList{noReference};
        QTest::newRow("only drawn regions") << "drawn-1" << QStringList();
    }

    void warningsForPagesThatLeaveTheText()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, dialogs);
        CHECKED(open(page));
        const QList<QPair<int, Qt::KeyboardModifiers>> operations = {
            {Qt::Key_Insert, Qt::NoModifier}, {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Delete, Qt::ShiftModifier}};
        // With no word selected by the test, each of the three keys must give the same warnings.
        // On wrong-1 the first check already picks a region, and the later keys must still answer
        // as before.
        for (const auto &operation : operations)
            QCOMPARE(press(operation.first, operation.second), dialogs);
        QVERIFY(!gt()->regions.empty());
        // A page that leaves its text has the first region that does so picked.
        QCOMPARE(view()->document()->selectedIndex(), page == "wrong-1" ? 0 : -1);
    }

    // The entities in the attributes file are read as a real tag in the word. The expected entry
    // has no " [markup]" at its end, so the test also fails if the box is not set to plain text.
    void markupInAWordIsShownAsWritten()
    {
        CHECKED(open("markup-1"));
        QCOMPARE(check(), QStringList{differs(1, "<b>" + text0[0] + "</b>", 1, text0[0])});
    }

    void selectedWordThatDiffersWarns()
    {
        CHECKED(open("wrong-1"));
        CHECKED(select(0));
        // A word that does not match is not offered for hyphenation; the warning is the only
        // dialog.
        QCOMPARE(press(Qt::Key_Insert), QStringList{differs(1, text0[1], 1, text0[0]) + " The text has \"" + text0[1]
                                                    + "\" one word later: a region may be missing before it, or "
                                                      "the regions are out of reading order (see the region list)."});
    }

    void hyphenationStoresTheSplit()
    {
        CHECKED(open("hyph-1"));
        // The page must agree with its text beforehand, or the warning at the end would prove
        // nothing.
        QCOMPARE(check(), QStringList());
        CHECKED(select(target));
        user->plan << DialogUser::answer(split(word));
        // The entry ends with the prefilled value, here the whole word because the text has no
        // split yet.
        QCOMPARE(press(Qt::Key_Insert), QStringList{"Hyphenation|Split word using /-|" + word});
        QVERIFY2(!gt()->regions[size_t(target)].selected, "the edit has ended");
        // The page still reads the word whole, which the text now splits.
        QCOMPARE(check(), QStringList{QString("Glyphmark|Region %1 reads \"%2\", but reference text 0 has word %1, "
                                              "\"%3\", split across two lines here and expects its part \"%4\".")
                                          .arg(target + 1).arg(word, split(word), word.left(2) + "-")});
    }

    void refusedHyphenationChangesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("warning");
        // The first answer has two separators, the second nothing before its separator, and the
        // third joins to "xxyy", which is not the word.
        QTest::newRow("three pieces") << "a/-b/-c" << "Glyphmark|Just one split allowed.";
        QTest::newRow("empty piece") << "/-rest" << "Glyphmark|You need to use /- to split a word.";
        QTest::newRow("changed word") << "xx/-yy" << "Glyphmark|You must not change the word.";
    }

    void refusedHyphenationChangesNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, warning);
        CHECKED(open("words-1"));
        CHECKED(select(target));
        user->plan << DialogUser::answer(answer);
        const QStringList seen = press(Qt::Key_Insert);
        // The input dialog and then the warning. The plan has only one step, so the warning is
        // cancelled.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1], warning);
        // A clean check shows that the reference text is unchanged, which the other tests using
        // words-1 also depend on.
        QCOMPARE(check(), QStringList());
    }

    void cancelledHyphenationChangesNothing()
    {
        CHECKED(open("words-1"));
        CHECKED(select(target));
        user->plan << DialogUser::cancel();
        // One dialog only: cancelling must not lead to a warning about the input.
        QCOMPARE(press(Qt::Key_Insert).size(), 1);
        QCOMPARE(check(), QStringList());
    }

    void joinRemovesTheSplit()
    {
        CHECKED(open("split-1"));
        // The page's split was carried into the text when it loaded.
        QCOMPARE(check(), QStringList());

        CHECKED(select(target + 1)); // the second part has no trailing "-": nothing to join
        QCOMPARE(press(Qt::Key_Insert, Qt::ShiftModifier), QStringList());
        QCOMPARE(check(), QStringList());

        CHECKED(select(target));
        // Joining raises no dialog but makes the word whole in the text, while the page still has
        // it in two regions. The check that follows therefore reports both of them.
        QCOMPARE(press(Qt::Key_Insert, Qt::ShiftModifier), QStringList());
        QCOMPARE(check(), QStringList{QString("Glyphmark|Region %1 reads \"%2\" and region %3 \"%4\": word %1 of "
                                              "reference text 0, \"%5\", split across two lines. Press Insert on "
                                              "region %1 to mark the split.")
                                          .arg(target + 1).arg(word.left(2) + "-").arg(target + 2)
                                          .arg(word.mid(2), word)});
        // The check picked the first half; Insert offers the split as the page writes it.
        QCOMPARE(view()->document()->selectedIndex(), target);
        user->plan << DialogUser::answer(split(word));
        // The split is prefilled here, taken from the two regions, whereas a whole word is offered
        // unsplit.
        QCOMPARE(press(Qt::Key_Insert), QStringList{"Hyphenation|Split word using /-|" + split(word)});
        QCOMPARE(check(), QStringList());
    }

    // Removes the word from the reference text, not the region from the page. With target 3,
    // region 4 still reads the old fourth word, but the text now has the old fifth word in that
    // place.
    void removeDropsTheWord()
    {
        CHECKED(open("remove-1"));
        CHECKED(select(target));
        QCOMPARE(press(Qt::Key_Delete, Qt::ShiftModifier), QStringList());
        QCOMPARE(int(gt()->regions.size()), target + 1);
        QCOMPARE(check(), QStringList{differs(target + 1, word, target + 1, text0[target + 1])});
    }

    void transcriptionIsEditedAndKept()
    {
        CHECKED(open("trans-1"));
        CHECKED(select(0));
        user->plan << DialogUser::answer("two words");
        // The plan covers the input dialog only, so the warning about the space is cancelled. The
        // word stays selected, which is why Enter can follow without another select().
        QCOMPARE(press(Qt::Key_Return), (QStringList{"Transcription|Word text|" + text0[0],
                                                     "Glyphmark|A word must not contain spaces."}));
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), text0[0]);

        // Letters outside ASCII take two bytes each in the UTF-8 region text, so this also tests
        // the encoding through saving and reading.
        user->plan << DialogUser::answer(QString::fromUtf8("Grüße"));
        QCOMPARE(press(Qt::Key_Enter).size(), 1);
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), QString::fromUtf8("Grüße"));
        // Saved on the way to the next page and read back on return.
        CHECKED(open("words-1"));
        CHECKED(open("trans-1"));
        QCOMPARE(QString::fromStdString(gt()->regions[0].text), QString::fromUtf8("Grüße"));
    }
};

GLYPHMARK_TEST_MAIN(TestWordCheck)
#include "tst_wordcheck.moc"
