#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "document/NxPageJournal.h"
#include "gttool/NxTrainData.h"
#include "gttool/NxSaveReport.h"
#include "nxcore/NxAtomicFile.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxInfoLabel.h"
#include "widgets/NxNoteBoard.h"
#include "widgets/NxRecentNotesDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mrk;

// Notes that matter are read before anything replaces them, stay while what
// they say is still true, and can be read again from File > Recent Notes.
class TestNotes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;
    const QSize pageSize{600, 400};
    std::unique_ptr<QSignalSpy> titles;
    QTimer *boxCloser = nullptr;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    const NxGT *gt() const { return view()->groundTruth(); }

    // The centre note on screen now; empty when none is.
    QString centreNote() const
    {
        NxNoteBoard *board = view()->noteBoard();
        if (board->shownWeight() == NxNoteBoard::Weight::Passing)
            return QString();
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>()) {
            if (label->isVisible() && !label->shownText().isEmpty() && label->shownText() != "loading...")
                return label->shownText();
        }
        return QString();
    }
    QStringList recentNotes() const
    {
        QStringList texts;
        for (const NxNoteBoard::Note &n : view()->noteBoard()->recent())
            texts << n.text;
        return texts;
    }

    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5, (view()->height() - pageSize.height()) * 0.5);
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
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        view()->loadFile(QFileInfo(path(file)), true);
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(file + " - "));
        QTRY_VERIFY(view()->width() >= pageSize.width());
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    void drawBox(QPointF from, QPointF to)
    {
        key(Qt::Key_2);
        drag(view()->viewport(), {toWidget(from), toWidget((from + to) / 2), toWidget(to)});
    }

    // Error boxes of failed saves are closed as they come.
    void closeBoxes()
    {
        boxCloser = new QTimer(this);
        boxCloser->setInterval(10);
        connect(boxCloser, &QTimer::timeout, this, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        boxCloser->start();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char *name : {"journal-1.png", "journal-2.png", "changed-1.png"})
            CHECKED(writePage(name));
        // Notes run out a hundred times faster.
        NxLabel::setTimeScale(0.01);
    }

    void cleanup()
    {
        NxPageJournal::setWriteFault(NxPageJournal::WriteFault());
        NxAtomicFile::setWriteFault(NxAtomicFile::WriteFault());
        delete boxCloser;
        boxCloser = nullptr;
        if (win) {
            if (view()->session()->hasUnsavedPages())
                view()->session()->discardAll();
            win->close();
            QTRY_VERIFY(!win->isVisible());
            delete win;
        }
    }

    // A journal that cannot be written says so, and the page is saved at
    // once instead: nothing of it depends on the journal then.
    void journalThatCannotBeWrittenSavesThePage()
    {
        CHECKED(openWindow("journal-1.png"));
        NxPageJournal::setWriteFault([](const QString &) { return QString("No space left on device"); });
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(saved.at(0).at(0).value<NxSaveReport>().written);
        QVERIFY(recentNotes().contains("Unsaved edits are not protected: No space left on device"));
        QTRY_VERIFY(!win->isWindowModified());
        QVERIFY(QFile(path("journal-1_attributes.xml")).exists());
        // Saved, so protected again: the note goes.
        QTRY_COMPARE(view()->noteBoard()->standing(), QString());
    }

    // When the page cannot be saved either, the note stays until the journal
    // can be written again, and that journal then holds every edit.
    void noteStaysUntilAWriteSucceeds()
    {
        CHECKED(openWindow("journal-2.png"));
        closeBoxes();
        const QString xml = path("journal-2_attributes.xml");
        NxAtomicFile::setWriteFault([xml](const QString &target, qint64) { return target == xml ? ENOSPC : 0; });
        NxPageJournal::setWriteFault([](const QString &) { return QString("No space left on device"); });
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(!saved.at(0).at(0).value<NxSaveReport>().written);
        const QString note = "Unsaved edits are not protected: No space left on device";
        // After the failed save's own note has had its time, this one is on screen, and it stays.
        QTRY_COMPARE(centreNote(), note);
        drawBox(QPointF(300, 100), QPointF(400, 150));
        QTRY_COMPARE(saved.count(), 2);
        QTRY_COMPARE(centreNote(), note);
        QVERIFY(win->isWindowModified());

        // Space again: the next edit writes the whole journal anew and the note goes.
        NxPageJournal::setWriteFault(NxPageJournal::WriteFault());
        key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(view()->noteBoard()->standing(), QString());
        QTRY_VERIFY(centreNote() != note);
        NxPageJournal journal(xml);
        const NxPageJournal::Contents contents = journal.read();
        QVERIFY(contents.valid);
        QVERIFY(!contents.damaged);
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(view()->document()->journalEntries(), 3);
    }

    // Saving over a file another program changed keeps theirs as a backup;
    // that note is what the user sees, not "Saved", and the list keeps it.
    void backupNoteIsReadAndKept()
    {
        const QString xml = path("changed-1_attributes.xml");
        CHECKED(openWindow("changed-1.png"));
        drawBox(QPointF(100, 100), QPointF(200, 150));
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(saved.count(), 1);
        // Someone else writes the file in the meantime.
        QFile other(xml);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("<?xml version=\"1.0\"?>\n<PcGts><Page imageFilename=\"changed-1.png\"><AttrRegion attrType=\"4\" "
                    "fontType=\"0\"/></Page></PcGts>\n");
        other.close();
        drawBox(QPointF(300, 100), QPointF(400, 150));
        NxLabel::setTimeScale(1.0); // so that "on screen" below is not a race
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(saved.count(), 2);
        QVERIFY(saved.at(1).at(0).value<NxSaveReport>().written);
        const QString backup = "The ground truth file changed since the page was loaded; it was kept as "
                               "changed-1_attributes.xml.bak";
        QCOMPARE(centreNote(), backup);
        QVERIFY(QFile::exists(xml + ".bak"));
        NxLabel::setTimeScale(0.01);
        // "Saved" follows once the backup note had its time.
        const QStringList recent = recentNotes();
        QCOMPARE(recent.mid(recent.size() - 2), QStringList({backup, "Saved changed-1_attributes.xml"}));

        // File > Recent Notes lists it, newest first.
        QAction *action = win->findChild<QAction *>("recentNotesAction");
        QVERIFY(action);
        action->trigger();
        NxRecentNotesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = win->findChild<NxRecentNotesDialog *>()) && dialog->isVisible());
        QVERIFY(dialog->list()->count() >= 2);
        QVERIFY(dialog->list()->item(0)->text().endsWith("Saved changed-1_attributes.xml"));
        QVERIFY(dialog->list()->item(1)->text().endsWith(backup));
        dialog->close();
    }
};

GLYPHMARK_TEST_MAIN(TestNotes)
#include "tst_notes.moc"
