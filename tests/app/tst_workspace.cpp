/*
 * Opens a small OCR-D workspace in the real window and follows its pages through loading, editing,
 * saving and changing the file group. Opening only starts the loader, so each step waits until the
 * image, the regions and the PAGE file path all belong to the expected page. Dialogs block the
 * call that raises them and are answered by timers started beforehand. The main workspace is made
 * once and keeps the edits of earlier tests, while the window and the stored group choice are
 * discarded after each test.
 */
#include "TestSupport.h"
#include "WindowKit.h"
#include "../pagexml/WorkspaceFixture.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "loader/NxImageLoader.h"
#include "pagexml/NxPageXml.h"
#include "session/NxPageSession.h"
#include "view/NxViewPortGt.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace mrk;

// An OCR-D workspace through the real window and loader thread: opened by
// its mets.xml, stepped through in METS order, edited and saved into the
// PAGE file of the file group in use, which File > "Workspace File Group..."
// changes.
class TestWorkspace : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The workspace used by all tests but the last, which makes its own.
    QString ws;
    QPointer<NxDirViewerGt> win;
    // Has to be the size of the fixture's images, because toWidget() and waitForPage() calculate
    // with it.
    const QSize pageSize{wsfixture::width, wsfixture::height};

    NxViewPortGt *view() const { return win->gtView(); }
    QWidget *canvas() const { return view()->viewport(); }
    const NxGT *gt() const { return view()->groundTruth(); }
    QString shownImage() const { return view()->getLoader()->getFile().fileName(); }
    // For the group OCR-D-OCR-TESS and stem b this is OCR-D-OCR-TESS/OCR-D-OCR-TESS_b.xml in the
    // workspace. Links in the path are resolved, as a temporary folder may be reached through one;
    // a file that does not exist gives an empty path.
    QString pageFile(const QString &group, const char *stem) const
    {
        return QFileInfo(ws + "/" + group + "/" + group + "_" + stem + ".xml").canonicalFilePath();
    }
    // Adds half of the space left around the page, so it holds while the page is centred and shown
    // at its own size.
    QPointF toWidget(QPointF image) const
    {
        return image + QPointF((view()->width() - pageSize.width()) * 0.5,
                               (view()->height() - pageSize.height()) * 0.5);
    }
    // Activates the window again if something else, such as a closed dialog, has taken the
    // activation from it.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!win->isActiveWindow()) {
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }
    // Returns before the page is loaded; the caller has to wait for it.
    void openWindow(const QString &file)
    {
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        view()->loadFile(QFileInfo(file), true);
    }
    // Closes the window and waits until it is hidden before deleting it. The deletion sets the
    // pointer to null, so cleanup() does not close it a second time.
    void closeWindow()
    {
        win->close();
        QTRY_VERIFY(!win->isVisible());
        delete win;
    }
    // Waits for the page of image stem read from the PAGE file of group.
    void waitForPage(const char *stem, const QString &group)
    {
        const QString image = QString("OCR-D-IMG_") + stem + ".png";
        // There may be no ground truth before the first page arrives, so the pointer is tested
        // first. The regions and the loader must both name the image.
        QTRY_VERIFY(gt() && QString::fromStdString(gt()->filename) == image && shownImage() == image);
        // A change of group reloads the same image, so the names above can match before the
        // reload. Only the path of the PAGE file tells the two apart.
        QTRY_COMPARE(QString::fromStdString(gt()->pageFile), pageFile(group, stem));
        // A view narrower than the page would give toWidget() a negative margin, and the clicks
        // would miss.
        QTRY_VERIFY(view()->width() >= pageSize.width());
    }
    // The spy is set up before the key is pressed so the signal cannot be missed. The report must
    // also say that the file was written, not just that saving ended.
    void saveNow()
    {
        QSignalSpy saved(view()->session(), &NxPageSession::pageSavedSignal);
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(saved.first().at(0).value<NxSaveReport>().written);
    }
    // Picks the first word and types text for it in the word dialog.
    void retypeFirstWord(const QString &text)
    {
        // This point lies in the first word of the fixture page; the next check confirms that
        // region 0 was picked.
        doubleClick(canvas(), toWidget(QPointF(150, 125)));
        QCOMPARE(view()->document()->selectedIndex(), 0);
        QTimer typeWord;
        connect(&typeWord, &QTimer::timeout, [&text] {
            if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                QLineEdit *edit = d->findChild<QLineEdit *>();
                // The dialog holds the old word, which the typed text has to replace, not extend.
                edit->selectAll();
                QTest::keyClicks(edit, text);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        // Started before the key, because key() may not return until the dialog is closed.
        typeWord.start(5);
        key(Qt::Key_Return);
        QTRY_COMPARE(QString::fromStdString(gt()->regions[0].text), text);
        typeWord.stop();
    }
    // Searches by the exact text, including the mnemonic and the dots, and gives null if the
    // window has no such action.
    QAction *groupAction() const
    {
        const QList<QAction *> actions = win->findChildren<QAction *>();
        const auto found = std::find_if(actions.begin(), actions.end(), [](QAction *a) {
            return a->text() == "&Workspace File Group...";
        });
        return found == actions.end() ? nullptr : *found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ws = dir.filePath("letters");
        QVERIFY(wsfixture::make(ws));
    }

    void cleanup()
    {
        // A test that ends early leaves its window open, and it is closed here.
        if (win)
            closeWindow();
        // The chosen group is remembered per workspace. Without this the tests after the change to
        // OCR-D-OCR-TESS would open that group instead of the ground truth.
        QSettings().remove("NxMetsWorkspace/fileGroups");
    }

    // A mets.xml dragged from a file manager onto the window opens the
    // workspace as File > Open does.
    void dropMetsFile()
    {
        // The window first shows an ordinary image, so the drop has to switch from a plain folder
        // to the workspace.
        const QString plain = dir.filePath("plain.png");
        QImage image(pageSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(plain));
        CHECKED(openWindow(plain));
        QTRY_COMPARE(shownImage(), QString("plain.png"));

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(ws + "/mets.xml")});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that finding the event accepted afterwards shows the window did it.
        enter.setAccepted(false);
        QApplication::sendEvent(win, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &drop);
        CHECKED(waitForPage("b", "OCR-D-GT-SEG-LINE"));
    }

    void openEditSaveAndChooseGroup()
    {
        // Kept to compare byte for byte after saving: the edit must not touch the group that is
        // not in use.
        const QByteArray tessBefore = wsfixture::readAll(pageFile("OCR-D-OCR-TESS", "b"));

        // The mets.xml opens the first page, from the ground truth.
        CHECKED(openWindow(ws + "/mets.xml"));
        CHECKED(waitForPage("b", "OCR-D-GT-SEG-LINE"));
        QCOMPARE(int(gt()->regions.size()), 2);
        QCOMPARE(gt()->regions[0].text, std::string("truth"));

        // Edited and saved into that PAGE file, nowhere else.
        CHECKED(retypeFirstWord("edited"));
        CHECKED(saveNow());
        // Read back from disk, independently of what the window holds.
        const NxPageImport saved = NxPageXml::read(pageFile("OCR-D-GT-SEG-LINE", "b"));
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        QCOMPARE(saved.page.regions[0].text, std::string("edited"));
        // The text of the line has to follow its word: with "edited" as the first word and "b" as
        // the second it reads "edited b".
        QVERIFY(wsfixture::readAll(pageFile("OCR-D-GT-SEG-LINE", "b")).contains("<pc:Unicode>edited b</pc:Unicode>"));
        QVERIFY(wsfixture::readAll(pageFile("OCR-D-GT-SEG-LINE", "b")).contains("layout/segmentation/line"));
        QCOMPARE(wsfixture::readAll(pageFile("OCR-D-OCR-TESS", "b")), tessBefore);
        // An image in a workspace gets no attributes file of its own; the PAGE file takes the
        // edit.
        QVERIFY(!QFile::exists(ws + "/OCR-D-IMG/OCR-D-IMG_b_attributes.xml"));

        // The other group, chosen in the dialog, is what the page opens from now.
        QAction *choose = groupAction();
        QVERIFY(choose);
        bool picked = false;
        QTimer pick;
        connect(&pick, &QTimer::timeout, [&picked] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up, or find another one, do nothing.
            if (!d || d->objectName() != "workspaceGroupDialog")
                return;
            auto *list = d->findChild<QListWidget *>("workspaceGroups");
            // One step down from the current entry leads to the other group.
            QTest::keyClick(list, Qt::Key_Down);
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            picked = true;
        });
        pick.start(5);
        choose->trigger();
        QTRY_VERIFY(picked);
        pick.stop();
        CHECKED(waitForPage("b", "OCR-D-OCR-TESS"));
        QCOMPARE(gt()->regions[0].text, std::string("tess"));
        // The choice is stored in a map from the absolute path of the mets.xml to the name of the
        // group.
        QCOMPARE(QSettings().value("NxMetsWorkspace/fileGroups").toMap().value(QFileInfo(ws + "/mets.xml").absoluteFilePath()).toString(),
                 QString("OCR-D-OCR-TESS"));

        CHECKED(retypeFirstWord("recognised"));
        CHECKED(saveNow());
        QCOMPARE(NxPageXml::read(pageFile("OCR-D-OCR-TESS", "b")).page.regions[0].text, std::string("recognised"));
        // The first edit must still be there after saving into the second group.
        QCOMPARE(NxPageXml::read(pageFile("OCR-D-GT-SEG-LINE", "b")).page.regions[0].text, std::string("edited"));

        // Page a has no file in that group: it opens without one, and says so.
        NoteLog notes(view()->getLoader());
        // Page a follows page b in the METS file, though its name sorts before it.
        key(Qt::Key_Right);
        QTRY_COMPARE(shownImage(), QString("OCR-D-IMG_a.png"));
        QTRY_VERIFY(notes.has("no PAGE file in the group OCR-D-OCR-TESS"));
        QTRY_VERIFY(gt() && gt()->filename == "OCR-D-IMG_a.png");
        // The page must not keep the regions of the previous one or fall back to the file of the
        // other group.
        QVERIFY(gt()->regions.empty());
        QVERIFY(gt()->pageFile.empty());
        closeWindow();
    }

    // Right and Left go through the pages in the order of the METS file,
    // not of their names (a, b, c).
    void stepsInMetsOrder()
    {
        CHECKED(openWindow(ws + "/mets.xml"));
        CHECKED(waitForPage("b", "OCR-D-GT-SEG-LINE"));
        // The order is b, a, c. By name, Right from b would lead to c, and Home would lead to a.
        key(Qt::Key_Right);
        CHECKED(waitForPage("a", "OCR-D-GT-SEG-LINE"));
        key(Qt::Key_Right);
        CHECKED(waitForPage("c", "OCR-D-GT-SEG-LINE"));
        key(Qt::Key_Home);
        CHECKED(waitForPage("b", "OCR-D-GT-SEG-LINE"));
        key(Qt::Key_End);
        CHECKED(waitForPage("c", "OCR-D-GT-SEG-LINE"));
        // Open Directory on the workspace folder, which holds no image itself.
        view()->getLoader()->loadDir(QDir(ws));
        CHECKED(waitForPage("b", "OCR-D-GT-SEG-LINE"));
        closeWindow();
    }

    // A PAGE file an href points at outside the workspace is never read:
    // the page opens without it, and a note says why.
    void refusedHrefSaysWhy()
    {
        // A workspace of its own, so the changed mets.xml does not affect the other tests.
        const QString root = dir.filePath("hostile");
        QVERIFY(wsfixture::make(root));
        // A well-formed page for the same image, so its words would appear as regions if it were
        // read.
        QVERIFY(wsfixture::write(dir.filePath("outside.xml"),
                                 wsfixture::page("OCR-D-IMG_b.png", "secret", "words", "elsewhere")));
        QByteArray mets = wsfixture::mets();
        // Both ways out of the folder are covered: a relative path for the ground truth and an
        // absolute one for the other group.
        mets.replace("OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_b.xml", "../outside.xml");
        mets.replace("OCR-D-OCR-TESS/OCR-D-OCR-TESS_b.xml", dir.filePath("outside.xml").toUtf8());
        QVERIFY(wsfixture::write(root + "/mets.xml", mets));

        // Built by hand and not with openWindow(), because the log must be attached to the loader
        // before loading starts to catch the note.
        win = new NxDirViewerGt();
        win->resize(1100, 800);
        NoteLog notes(view()->getLoader());
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win));
        view()->loadFile(QFileInfo(root + "/mets.xml"), true);
        QTRY_COMPARE(shownImage(), QString("OCR-D-IMG_b.png"));
        QTRY_VERIFY(notes.has("\"../outside.xml\", which is not opened"));
        QTRY_VERIFY(gt() && gt()->filename == "OCR-D-IMG_b.png");
        QVERIFY(gt()->regions.empty());
        QVERIFY(gt()->pageFile.empty());
        closeWindow();
    }
};

GLYPHMARK_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
