/*
 * Drives the real annotation window with keys and mouse clicks on a copied sample page, deletes
 * the window without closing it, and checks what a second window shows for the same files. A row
 * of step words goes through act(), which leans on pick(), key() and the wait helpers; describe()
 * then takes a text snapshot of the page before the window is destroyed and again after the
 * reopening. The folder, window and title spy are shared state, so the folder must be set before
 * openWindow(), and the window must be open before a step runs. The second test writes a journal
 * by hand instead and checks that it is set aside.
 */
#include "TestSupport.h"
#include "WindowKit.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "document/NxPageJournal.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"
#include "widgets/NxInfoLabel.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace mrk;

// The annotation window dies in the middle of its work, after saves, undos
// and page changes, and opens the page again: the page comes back exactly as
// it was before, region by region, and its file keeps the page's order.
class TestCrashRestore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString folder;
    // Becomes null by itself when the window is deleted, so cleanup() can tell whether there is
    // still one to close, also after a check failed halfway.
    QPointer<NxDirViewerGt> win;
    std::unique_ptr<QSignalSpy> titles;

    QString path(const QString &name) const { return folder + "/" + name; }
    NxViewPortGt *view() const { return win->gtView(); }
    const NxGT *gt() const { return view()->groundTruth(); }

    void openWindow()
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        // The spy belongs to one window, so each opening makes a new one, and it must exist before
        // loadFile() or the title of the first page could be missed.
        titles.reset(new QSignalSpy(win.data(), &NxDirViewer::sendTitleSignal));
        view()->loadFile(QFileInfo(path("page-1.png")), true);
        CHECKED(waitForPage("page-1.png"));
    }

    void waitForPage(const QString &file)
    {
        QTRY_VERIFY(!titles->isEmpty() && titles->last().at(0).toString().startsWith(file + " - "));
        // Old titles are dropped so that the next wait needs a new one. Without this, coming back
        // to a page could be taken as done on the strength of its earlier title.
        titles->clear();
        QCOMPARE(QString::fromStdString(gt()->filename), file);
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Reopening or other windows can take the focus, so the window is made active again before
        // the key is sent.
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    // Position of the first region whose text is exactly the word, or -1 if there is none. With a
    // word that occurs twice, the steps act on the earlier one.
    int indexOf(const QString &word) const
    {
        for (size_t i = 0; i < gt()->regions.size(); ++i) {
            if (QString::fromStdString(gt()->regions[i].text) == word)
                return int(i);
        }
        return -1;
    }

    // Picks a word with the mouse, as a hand would.
    void pick(const QString &word)
    {
        const int i = indexOf(word);
        QVERIFY2(i >= 0, qPrintable(word));
        key(Qt::Key_Escape);
        // Region polygons are in image coordinates, so the centre of the bounding box goes through
        // the view's current matrix to get the point to click.
        const QPointF centre = polygonOf(gt()->regions[size_t(i)]).boundingRect().center();
        doubleClick(view()->viewport(), view()->getScaledImageMatrix().map(centre));
        // The steps that follow act on the selection, so this waits until it is the wanted region
        // and not merely some region.
        QTRY_COMPARE(view()->document()->selectedIndex(), i);
    }

    void waitForSaves() { QTRY_COMPARE(view()->session()->pendingSaves(), 0); }

    // One step of a sequence: "delete W", "manuscript W", "printed W",
    // "save", "undo", "redo", "away" (to the next page and back).
    void act(const QString &step)
    {
        const QStringList words = step.split(' ');
        const QString verb = words[0];
        if (verb == "delete") {
            CHECKED(pick(words[1]));
            const int count = int(gt()->regions.size());
            key(Qt::Key_Delete);
            QCOMPARE(int(gt()->regions.size()), count - 1);
        } else if (verb == "manuscript" || verb == "printed") {
            CHECKED(pick(words[1]));
            const int i = view()->document()->selectedIndex();
            // The content type is 2 for manuscript and 1 for printed. A step that sets the type a
            // region already has would test nothing, so it fails here.
            QVERIFY2(gt()->regions[size_t(i)].contentType != (verb == "manuscript" ? 2 : 1), "an edit that changes nothing");
            key(verb == "manuscript" ? Qt::Key_M : Qt::Key_P);
            QTRY_COMPARE(gt()->regions[size_t(i)].contentType, verb == "manuscript" ? 2 : 1);
        } else if (verb == "save") {
            key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            CHECKED(waitForSaves());
            QVERIFY(!view()->document()->isModified());
        } else if (verb == "undo") {
            // An undo with nothing to undo would pass unnoticed and leave the row testing another
            // sequence than it names.
            QVERIFY(view()->document()->undoStack()->canUndo());
            key(Qt::Key_Z, Qt::ControlModifier);
        } else if (verb == "redo") {
            QVERIFY(view()->document()->undoStack()->canRedo());
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (verb == "away") {
            key(Qt::Key_Right);
            CHECKED(waitForPage("page-2.png"));
            // The way back starts only once no save is pending, so the return to page-1 does not
            // race with the storing of it.
            CHECKED(waitForSaves());
            key(Qt::Key_Left);
            CHECKED(waitForPage("page-1.png"));
        } else {
            QFAIL(qPrintable("no step " + step));
        }
    }

    // One line of text per region, in page order, so that comparing two lists checks order, words,
    // types, table flags and outlines at once. Coordinates are rounded to whole pixels: a region
    // "and" of type 2, flag -1 and a point at 10.4, 20.6 gives "and t2 f-1 10,21".
    QStringList describe(const NxGT &page) const
    {
        QStringList list;
        for (const NxGtRegion &r : page.regions) {
            QString d = QString::fromStdString(r.text) + " t" + QString::number(r.contentType) + " f"
                        + QString::number(r.tableFlag);
            for (const NxVector &v : r.polygon)
                d += QString(" %1,%2").arg(qRound(v.x)).arg(qRound(v.y));
            list << d;
        }
        return list;
    }

    // Reads the words straight from the bytes of the file, in the order they are written, without
    // going through the program's own reader. Escaped characters stay escaped, and a file that
    // can't be opened gives an empty list.
    QStringList fileOrder(const QString &xml) const
    {
        QStringList words;
        QFile f(xml);
        if (!f.open(QIODevice::ReadOnly))
            return words;
        const QByteArray bytes = f.readAll();
        for (qsizetype at = bytes.indexOf(" text=\""); at >= 0; at = bytes.indexOf(" text=\"", at + 1)) {
            // The searched text, with its leading space and opening quote, is 7 characters long,
            // so the word starts there and runs to the next quote.
            const qsizetype from = at + 7;
            words << QString::fromUtf8(bytes.mid(from, bytes.indexOf('"', from) - from));
        }
        return words;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Qt Test runs this after each test function and each data row, and the journal test also
    // calls it to close its first window. Unsaved pages are discarded first, so the close finds
    // none left.
    void cleanup()
    {
        if (win) {
            if (view()->session()->hasUnsavedPages())
                view()->session()->discardAll();
            win->close();
            delete win;
        }
    }

    void restoredPageIsThePageBeforeTheCrash_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Whether edits must still be waiting in the journal when the window dies, which also
        // decides if the reopened page counts as modified.
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("undone delete saved, then an edit")
            << QStringList{"delete Hexagons", "save", "undo", "save", "manuscript and"} << true;
        QTest::newRow("the same with page changes")
            << QStringList{"delete Hexagons", "away", "undo", "away", "manuscript and"} << true;
        // The file was saved without Hexagons, but the page has it again through an undo that was
        // never saved. The restore has to bring back both that undo and the later edit.
        QTest::newRow("undone delete not saved again")
            << QStringList{"delete Hexagons", "save", "undo", "manuscript and"} << true;
        QTest::newRow("two undone deletes")
            << QStringList{"delete Hexagons", "delete other", "save", "undo", "undo", "save", "printed other",
                           "manuscript and"}
            << true;
        QTest::newRow("first word back, then edits after it")
            << QStringList{"delete I", "save", "undo", "save", "manuscript call", "delete world"} << true;
        QTest::newRow("redone and undone over a save")
            << QStringList{"delete Hexagons", "save", "undo", "save", "redo", "undo", "manuscript and"} << true;
        QTest::newRow("saved edit undone")
            << QStringList{"manuscript and", "save", "undo", "delete Squares", "printed other"} << true;
        // Leaving the page at the end stores it, so nothing is left to restore and the file alone
        // must give the page back.
        QTest::newRow("everything saved")
            << QStringList{"delete Hexagons", "save", "undo", "manuscript and", "away"} << false;
    }

    void restoredPageIsThePageBeforeTheCrash()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, unsaved);
        // Keeps counting across the data rows, so each row works in a folder of its own (round-1,
        // round-2 and so on) and finds no files of the row before.
        static int round = 0;
        folder = dir.filePath(QString("round-%1").arg(++round));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1.png"), path("page-1.png")));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1_attributes.xml"), path("page-1_attributes.xml")));
        // A copy takes over the permissions of its source, so a read-only sample would make the
        // saves fail.
        QFile::setPermissions(path("page-1_attributes.xml"), QFile::ReadOwner | QFile::WriteOwner);
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(path("page-2.png")));

        CHECKED(openWindow());
        for (const QString &step : steps)
            CHECKED(act(step));
        CHECKED(waitForSaves());
        // The snapshot and the number of journal entries have to be taken while the window lives;
        // both are compared with the second window below.
        const QStringList before = describe(*gt());
        const int edits = view()->document()->journalEntries();
        QCOMPARE(edits > 0, unsaved);
        // The process dies: no close, no save.
        delete win;

        // What was saved last reads back in the order the page had then.
        const QStringList saved = fileOrder(path("page-1_attributes.xml"));
        // Only a fully saved page must match its file; with unsaved edits the two may differ. The
        // word is the part of each description before its first space.
        if (!unsaved) {
            QStringList inPage;
            for (const QString &r : before)
                inPage << r.section(' ', 0, 0);
            QCOMPARE(saved, inPage);
        }

        CHECKED(openWindow());
        QCOMPARE(describe(*gt()), before);
        QCOMPARE(win->isWindowModified(), unsaved);
        bool said = false;
        // The note must give the same count as the journal held before the crash, and must be
        // absent when everything was saved.
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>())
            said = said || label->shownText().startsWith(QString("Restored %1 unsaved edits from ").arg(edits));
        QCOMPARE(said, unsaved);
        QVERIFY(QDir(QFileInfo(NxPageJournal::pathFor(path("page-1_attributes.xml"))).absolutePath())
                    .entryList({"*.kept.journal"})
                    .isEmpty());
    }

    // A journal that names a region the page does not have: nothing of it is
    // applied, the note says where it was kept, and the page is as in its file.
    void journalOfUnknownRegionIsKeptAside()
    {
        folder = dir.filePath("unknown");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1.png"), path("page-1.png")));
        const QString xml = path("page-1_attributes.xml");
        QVERIFY(QFile::copy(QFINDTESTDATA("../../samples/page-1_attributes.xml"), xml));
        QFile in(xml);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The journal header carries the hash of the file as it is on disk, so it agrees with the
        // page and only the region number is out of place.
        const QByteArray digest = QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha1).toHex();
        in.close();

        CHECKED(openWindow());
        const QStringList asRead = describe(*gt());
        const int at = indexOf("other");
        // A copy, since the window that owns the region is destroyed by cleanup() before the
        // journal is written.
        const NxGtRegion other = gt()->regions[size_t(at)];
        cleanup();

        QJsonArray regions;
        // Pairs the numbers from 1 up with the positions from 0 up: three regions give [1,0],
        // [2,1], [3,2]. The number 999 used below is not among them while the page has fewer
        // regions than that.
        for (int k = 0; k < asRead.size(); ++k)
            regions.append(QJsonArray{k + 1, k});
        const QJsonObject header{{"journal", 2}, {"gt", xml}, {"image", path("page-1.png")},
                                 {"base", QString::fromLatin1(digest)}, {"regions", regions}};
        QJsonArray pts;
        for (const NxVector &v : other.polygon)
            pts << double(v.x) << double(v.y);
        const QJsonObject region{{"kind", other.kind}, {"type", 1}, {"table", -1}, {"text", "and"},
                                 {"attr", 1}, {"area", 0}, {"uid", 999}, {"pts", pts}};
        // The index is that of a real region, while the region number is not in the header's list,
        // so a reader going by the index alone would apply the step.
        const QJsonObject step{{"step", "replaceRegion"}, {"index", at}, {"region", 999},
                               {"before", region}, {"after", region}};
        const QString journal = NxPageJournal::pathFor(xml);
        QVERIFY(QDir().mkpath(QFileInfo(journal).absolutePath()));
        QFile out(journal);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The header and the edit each take one line, which the compact form allows because it has
        // no line breaks of its own.
        out.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + "\n");
        out.write(QJsonDocument(QJsonObject{{"edit", "Manuscript"}, {"steps", QJsonArray{step}}})
                      .toJson(QJsonDocument::Compact)
                  + "\n");
        out.close();

        CHECKED(openWindow());
        QCOMPARE(describe(*gt()), asRead);
        QVERIFY(!win->isWindowModified());
        QString note;
        for (NxInfoLabel *label : view()->findChildren<NxInfoLabel *>()) {
            if (label->shownText().contains("kept in"))
                note = label->shownText();
        }
        QVERIFY2(note.startsWith("Unsaved edits of an earlier session could not be matched to this page's regions"),
                 qPrintable(note));
        // Everything after the first "kept in " is taken as the path of the kept file.
        const QString kept = note.section("kept in ", 1);
        QVERIFY2(QFile::exists(kept), qPrintable(kept));
        QVERIFY(!QFile::exists(journal));
        QFile::remove(kept);
    }
};

GLYPHMARK_TEST_MAIN(TestCrashRestore)
#include "tst_crashrestore.moc"
