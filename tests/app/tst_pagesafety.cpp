/*
 * Checks that edits survive undoing, turning pages, closing, failed saves, a crash and reloading.
 * Blank pages are written once into a temporary directory; each test opens a window on one of
 * them, draws boxes, and compares the window's state with the files on disk. Waiting for a page
 * relies on title signals recorded by a spy that each new window gets. Modal boxes are answered by
 * timers that must be armed before the step that raises the box. The tests share the directory and
 * run in order, so files left by one are seen by the next.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxTrainData.h"
#include "loader/NxLoader.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxInfoLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace mrk;

namespace {

// What a page's file is on disk: a rewrite with the same bytes still shows.
struct FileState
{
    // A file replaced by renaming another over it shows a new inode; one rewritten in place shows
    // a new modification time.
    QByteArray bytes;
    qint64 inode = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileState &o) const
    {
        return bytes == o.bytes && inode == o.inode && mtimeNs == o.mtimeNs;
    }
};

// A file that does not exist leaves the bytes empty and both numbers 0, so two missing files
// compare equal. A caller that means an existing file has to check the bytes first.
FileState fileState(const QString &path)
{
    FileState s;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.inode = qint64(st.st_ino);
        // Seconds and nanoseconds are joined into one number: 5 s and 250 ns give 5000000250.
        // Present-day times need the 64-bit type.
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
}

// Answers the next modal box or dialog with `answer` once it is up; a box
// already answered (and on its way out) is not answered again.
void whenModal(std::function<void(QWidget *)> answer)
{
    // Shared by all calls, so a box answered through an earlier call and still closing is skipped
    // by the next. The pointer clears itself when the box is destroyed, so a new box at the same
    // address is not mistaken for it.
    static QPointer<QWidget> answered;
    // Returns at once and waits in the background, so it is called before the step that opens the
    // box. Whatever the answer captures by reference must live until the box has been answered.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != answered) {
            answered = w;
            // Stopped before answering, because the answer may process events and the timer would
            // fire again. It is deleted later, not here, because this lambda belongs to it.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

// Compares button texts without their mnemonic marks, so "&Retry" and "Retry" match. It returns
// right after the click, as the click may close the box. Without a match the failure is recorded
// and the box stays open.
void pressButton(QWidget *box, QString text)
{
    text.remove('&');
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
        if (b->text().remove('&') == text) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}

} // namespace

// Nothing an annotator did is lost: every edit can be taken back, a page is
// written only when it changed, leaving or closing saves first, and a save
// that fails keeps the window and the changes.
class TestPageSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    const QSize pageSize{600, 400};
    // Created anew for each window, since a spy is bound to the object it watches.
    std::unique_ptr<QSignalSpy> titles;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    QWidget *canvas() const { return view()->viewport(); }
    const NxGT *gt() const { return view()->groundTruth(); }
    // The cast is not checked at run time; it relies on the view's loader being an NxLoader.
    NxLoader *loader() const { return static_cast<NxLoader *>(view()->getLoader()); }

    // While it runs, the question about unsaved changes is answered with
    // `choice` (and counted in `asked`); other boxes, such as the loader's
    // error box, are closed.
    QTimer *boxAnswerer = nullptr;
    // Read by the timer at each tick, so a new choice takes effect on a timer that is already
    // running.
    QString choice;
    // Counts from the latest call of answerUnsavedQuestion(), so each step can expect exactly 1.
    int asked = 0;
    // Runs while the question is still up, just before the button is pressed; the Retry test uses
    // it to clear the way for the save.
    std::function<void()> beforeAnswer;
    void answerUnsavedQuestion(const QString &answer, std::function<void()> before = nullptr)
    {
        choice = answer;
        asked = 0;
        beforeAnswer = before;
        // One timer serves the whole test; a further call just changes what it answers.
        if (boxAnswerer)
            return;
        boxAnswerer = new QTimer(this);
        boxAnswerer->setInterval(10);
        connect(boxAnswerer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box that has been answered may still be the active one for a moment; once hidden
            // it must not be counted again.
            if (!box || !box->isVisible())
                return;
            // Three or more buttons mark the question about unsaved changes, as with Cancel, Retry
            // and Discard. A box with fewer is simply accepted.
            if (box->buttons().size() >= 3) {
                ++asked;
                if (beforeAnswer)
                    beforeAnswer();
                pressButton(box, choice);
            } else {
                box->accept();
            }
        });
        boxAnswerer->start();
    }

    // Assumes the page is shown unscaled and centred. A view of 800 by 600 leaves margins of 100
    // on both axes, so image point (100, 100) becomes (200, 200).
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5,
                               (view()->height() - pageSize.height()) * 0.5);
    }

    void writePage(const QString &name)
    {
        QImage img(pageSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path(name)));
    }

    void openWindow(const QString &file)
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        // Attached before the load starts, or the page's title could pass unseen and waitForPage()
        // would wait in vain.
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        view()->loadFile(QFileInfo(path(file)), true);
        CHECKED(waitForPage(file));
    }

    // Takes the title as the sign that a page is up. The separator is part of the comparison, so
    // the whole file name has to match.
    void waitForPage(const QString &file)
    {
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(file + " - "));
        // Emptied so that titles recorded up to here cannot satisfy the next wait. This matters
        // when F5 reloads a page under the same name.
        titles->clear();
        // Not retried: by the time the title names the page, the ground truth has to belong to it
        // already.
        QCOMPARE(QString::fromStdString(gt()->filename), file);
        QTRY_VERIFY(view()->width() >= pageSize.width());
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A closed box hands activation back to the window a little later;
        // the window's shortcuts need it.
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Picks the rectangle tool, then drags through the midpoint: from (100, 100) to (200, 150) it
    // passes (150, 125).
    void drawBox(QPointF from, QPointF to)
    {
        key(Qt::Key_2);
        drag(canvas(), {toWidget(from), toWidget((from + to) / 2), toWidget(to)});
    }

    // Closes the window for good, answering a question about unsaved work with `answer`.
    void closeWindow()
    {
        // The pointer is null when a test has already closed its window, so cleanup() can call
        // this again.
        if (!win)
            return;
        // Edits left over at the end of a test are dropped first, so that closing has no unsaved
        // work to ask about.
        if (view()->session()->hasUnsavedPages())
            view()->session()->discardAll();
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *name : {"undo-1.png", "undo-2.png", "viewed-1.png", "viewed-2.png", "blocked-1.png",
                                 "crash-1.png", "reload-1.png"})
            CHECKED(writePage(name));
        // The folder has to exist before an image can be saved into it.
        QDir(dir.path()).mkpath("other");
        CHECKED(writePage("other/next-1.png"));
    }

    void cleanup()
    {
        // Runs after each test, including one that failed early. The window goes while the box
        // timer is still running, so a box raised by closing is still answered.
        closeWindow();
        delete boxAnswerer;
        // Without this, the next answerUnsavedQuestion() would take the deleted timer for a
        // running one.
        boxAnswerer = nullptr;
    }

    void undoRedoAcrossPages()
    {
        CHECKED(openWindow("undo-1.png"));
        QVERIFY(!win->isWindowModified());
        QVERIFY(!win->undoAction()->isEnabled());

        drawBox(QPointF(100, 100), QPointF(200, 150));
        drawBox(QPointF(300, 100), QPointF(400, 150));
        QCOMPARE(int(gt()->regions.size()), 2);
        QVERIFY(win->isWindowModified());
        // "[*]" is Qt's placeholder for the modified mark; windowTitle() returns it as it stands.
        QVERIFY(win->windowTitle().endsWith("[*] \u2014 Glyphmark"));
        QCOMPARE(win->undoAction()->text(), QString("&Undo Draw Rectangle"));

        // The count goes 2, 1, 2, 1, 2: undo, redo by Ctrl+Shift+Z, undo, redo by Ctrl+Y.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 1);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(int(gt()->regions.size()), 2);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 2);

        // Delete the first and take it back.
        key(Qt::Key_Escape);
        doubleClick(canvas(), toWidget(QPointF(150, 125)));
        QCOMPARE(view()->document()->selectedIndex(), 0);
        key(Qt::Key_Delete);
        QCOMPARE(int(gt()->regions.size()), 1);
        QCOMPARE(win->undoAction()->text(), QString("&Undo Delete Region"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 2);

        // Leave and come back: the page was saved and its history is still there.
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_Right);
        CHECKED(waitForPage("undo-2.png"));
        QVERIFY(!win->isWindowModified());
        // Written once the next page is on screen, not before it.
        QTRY_COMPARE(saved.count(), 1);
        key(Qt::Key_Left);
        CHECKED(waitForPage("undo-1.png"));
        QCOMPARE(int(gt()->regions.size()), 2);
        QVERIFY(!win->isWindowModified());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 1);
        // The page was saved with two boxes, so undoing past that point makes it differ from its
        // file again.
        QVERIFY(win->isWindowModified());
        key(Qt::Key_Z, Qt::ControlModifier);
        // The history is used up by now; a further undo must leave the empty page as it is.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 0);
        QVERIFY(!win->undoAction()->isEnabled());
    }

    void pagesSteppedOverLeaveNoLock()
    {
        // Locks are made while pages load; the ones passed over go again.
        for (int n = 1; n <= 5; ++n)
            CHECKED(writePage(QString("step-%1.png").arg(n)));
        // Nothing decoded ahead: every step loads its page.
        QSettings().setValue("NxImageLoader/cacheMB", 0);
        // The setting outlives the test, so a guard removes it even when a check returns early.
        const auto restoreCache = qScopeGuard([] { QSettings().remove("NxImageLoader/cacheMB"); });
        CHECKED(openWindow("step-1.png"));
        // Page 2 takes long to decode: it is passed over while it loads.
        auto decodeOfPage2 = std::make_shared<QSemaphore>();
        // The semaphore starts empty, so decoding page 2 waits here until it is released, for 10
        // seconds at most. It is shared because the hook may still be using it when the test
        // function has returned.
        NxImageLoader::setWorkHook([decodeOfPage2](const QString &work, const QString &file) {
            if (work == "decode" && file.endsWith("/step-2.png"))
                decodeOfPage2->tryAcquire(1, 10000);
        });
        // Releases a decode that is still waiting before the hook is removed, on an early return
        // as well.
        const auto unhook = qScopeGuard([decodeOfPage2] {
            decodeOfPage2->release();
            NxImageLoader::setWorkHook(nullptr);
        });
        key(Qt::Key_Right);
        // The lock shows that loading page 2 has really begun; otherwise the keys that follow
        // might pass over a page that never had a lock.
        QTRY_VERIFY(QFile::exists(path(".step-2_attributes.xml.lock")));
        for (int n = 3; n <= 5; ++n)
            key(Qt::Key_Right);
        CHECKED(waitForPage("step-5.png"));
        // Lets the held decode finish, then waits for the loader, so that the locks are listed
        // after page 2 has been dealt with.
        decodeOfPage2->release();
        loader()->waitForIdle();
        const auto locks = [this] {
            // The lock names begin with a dot, so they are listed only with the hidden flag.
            return QDir(dir.path()).entryList({".step-*.lock"}, QDir::Files | QDir::Hidden);
        };
        // Just the page on screen keeps its lock; that of page 1, shown earlier, is gone as well.
        QTRY_COMPARE(locks(), QStringList{".step-5_attributes.xml.lock"});
        QVERIFY(!view()->document()->isReadOnly());
    }

    void viewedPageIsNotWritten()
    {
        // A page with a file: look at it, leave, come back, close.
        CHECKED(openWindow("viewed-1.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_Right);
        CHECKED(waitForPage("viewed-2.png"));
        QTRY_COMPARE(saved.count(), 1);
        // A fresh window makes the next visit read the page from disk.
        closeWindow();

        const FileState before = fileState(path("viewed-1_attributes.xml"));
        // Proves that the file exists; otherwise the comparison at the end could hold between two
        // missing files.
        QVERIFY(!before.bytes.isEmpty());
        CHECKED(openWindow("viewed-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        key(Qt::Key_Right);
        CHECKED(waitForPage("viewed-2.png"));
        key(Qt::Key_Left);
        CHECKED(waitForPage("viewed-1.png"));
        // Closing is part of the check: it saves changed pages, and neither page was changed in
        // this window.
        win->close();
        QTRY_VERIFY(!win->isVisible());
        QVERIFY(fileState(path("viewed-1_attributes.xml")) == before);
        QVERIFY(!QFile::exists(path("viewed-2_attributes.xml")));
    }

    void explicitSaveWritesAndSays()
    {
        CHECKED(openWindow("undo-2.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(!win->isWindowModified());
        QVERIFY(QFile::exists(path("undo-2_attributes.xml")));
        NxInfoLabel *note = view()->findChild<NxInfoLabel *>();
        QVERIFY(note);
        bool said = false;
        // The view may have several labels, so all are searched for the message.
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>())
            said = said || label->shownText() == "Saved undo-2_attributes.xml";
        QVERIFY(said);
    }

    void failingSaveOnCloseKeepsTheWindow()
    {
        // A folder where the file should go: no save can replace it, not even as root.
        QVERIFY(QDir(dir.path()).mkpath("blocked-1_attributes.xml"));
        // Opening says that the folder is no ground-truth file.
        QString told;
        // Armed before the window opens, because the box appears while the page loads.
        whenModal([&told](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            told = box->text();
            box->accept();
        });
        CHECKED(openWindow("blocked-1.png"));
        QTRY_VERIFY(told.contains("could not be read: it is not a regular file"));
        drawBox(QPointF(100, 100), QPointF(200, 150));

        answerUnsavedQuestion("Cancel");
        win->close();
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(win->isVisible());
        // The box drawn before the failed save is still there, and the window still counts as
        // modified.
        QCOMPARE(int(gt()->regions.size()), 1);
        QVERIFY(win->isWindowModified());

        // Retry once the way is free: saved, and the window goes.
        answerUnsavedQuestion("&Retry", [this] { QDir(path("blocked-1_attributes.xml")).removeRecursively(); });
        // The folder is removed while the question is still up, so the retried save finds the path
        // free. The count began again at 0, so 1 stands for this close alone.
        win->close();
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(!win->isVisible());
        QVERIFY(QFile::exists(path("blocked-1_attributes.xml")));
    }

    void failingSaveDiscardedCloses()
    {
        QVERIFY(QDir(dir.path()).mkpath("crash-1_attributes.xml"));
        whenModal([](QWidget *w) { qobject_cast<QMessageBox *>(w)->accept(); });
        CHECKED(openWindow("crash-1.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        answerUnsavedQuestion("&Discard changes");
        win->close();
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(!win->isVisible());
        // The next test opens the same page and expects nothing at this path.
        QVERIFY(QDir(path("crash-1_attributes.xml")).removeRecursively());
    }

    void journalRestoresAfterACrash()
    {
        CHECKED(openWindow("crash-1.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        drawBox(QPointF(300, 100), QPointF(400, 150));
        key(Qt::Key_Z, Qt::ControlModifier);
        // The process dies: no close, no save.
        delete win;
        // With no file written, whatever comes back below can only come from the journal.
        QVERIFY(!QFile::exists(path("crash-1_attributes.xml")));

        CHECKED(openWindow("crash-1.png"));
        QCOMPARE(int(gt()->regions.size()), 1);
        QVERIFY(win->isWindowModified());
        bool said = false;
        // Two draws and one undo make three edits: the undo is recorded as an edit of its own.
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>())
            said = said || label->shownText().startsWith("Restored 3 unsaved edits from ");
        QVERIFY(said);
        // The restored edits are taken back one by one.
        key(Qt::Key_Z, Qt::ControlModifier);
        // The first undo takes back the recorded undo, so the count goes from 1 to 2; the next two
        // remove the boxes, 1 and then 0.
        QCOMPARE(int(gt()->regions.size()), 2);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(gt()->regions.size()), 0);
        // With all the restored edits taken back, the page is again as it was stored.
        QVERIFY(!win->isWindowModified());
    }

    void openDirectorySavesFirst()
    {
        CHECKED(openWindow("reload-1.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        // Armed before the action is triggered, since the dialog may hold that call until it is
        // accepted.
        whenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            dialog->setDirectory(path("other"));
            dialog->selectFile(path("other"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QAction *openDir = nullptr;
        for (QAction *a : win->findChildren<QAction *>()) {
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O))
                openDir = a;
        }
        QVERIFY(openDir);
        openDir->trigger();
        CHECKED(waitForPage("next-1.png"));
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(storedPage("reload-1"), 1);
    }

    void reloadAsksAboutChanges()
    {
        CHECKED(openWindow("reload-1.png"));
        // Read instead of assumed, because an earlier test may have stored a box on this page.
        const int stored = int(gt()->regions.size());
        drawBox(QPointF(300, 200), QPointF(400, 250));

        // Cancel: nothing happens.
        answerUnsavedQuestion("Cancel");
        key(Qt::Key_F5);
        // Compared without retrying: the question has to be asked and answered within the key
        // press.
        QCOMPARE(asked, 1);
        QCOMPARE(int(gt()->regions.size()), stored + 1);
        QVERIFY(win->isWindowModified());

        // Discard: the page is read again as its file has it.
        answerUnsavedQuestion("&Discard");
        key(Qt::Key_F5);
        QCOMPARE(asked, 1);
        CHECKED(waitForPage("reload-1.png"));
        // The box drawn above is gone, as it was never written.
        QCOMPARE(int(gt()->regions.size()), stored);
        QVERIFY(!win->isWindowModified());

        // Save: stored, then read again with the change.
        drawBox(QPointF(300, 200), QPointF(400, 250));
        answerUnsavedQuestion("&Save");
        key(Qt::Key_F5);
        QCOMPARE(asked, 1);
        CHECKED(waitForPage("reload-1.png"));
        QCOMPARE(int(gt()->regions.size()), stored + 1);
        QVERIFY(!win->isWindowModified());
        // Counted in the file itself, so the box is known to be stored and not just kept in
        // memory.
        QCOMPARE(storedPage("reload-1"), stored + 1);
    }

private:
    // Word regions in a stored page's file.
    int storedPage(const QString &base) const
    {
        // An unreadable file gives -1, which no real count can equal.
        QFile f(path(base + "_attributes.xml"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Counts the attribute's text instead of parsing the XML, so it depends on how the file
        // spells it.
        return int(f.readAll().count("attrType=\"1\""));
    }
};

GLYPHMARK_TEST_MAIN(TestPageSafety)
#include "tst_pagesafety.moc"
