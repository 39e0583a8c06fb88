#include "TestSupport.h"
#include "WindowKit.h"
#include "propose/DrawnPage.h"

#include "app/NxDirViewerGt.h"
#include "document/NxPageDocument.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxTrainData.h"
#include "view/NxViewPortGt.h"

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mrk;

// Finding the words of a page in the window and reviewing the proposals
// with the keys, through the real window and its loader.
class TestProposalReview : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QPointer<NxDirViewerGt> win;

    QString path(const QString &name) const { return dir.filePath(name); }
    NxViewPortGt *view() const { return win->gtView(); }
    NxPageDocument *doc() const { return view()->document(); }
    int proposals() const { return doc() ? int(doc()->proposals().size()) : -1; }

    static drawnpage::Page printedCopy(int number)
    {
        const QStringList words = referenceWords(number);
        QList<QStringList> lines;
        for (int i = 0; i < words.size(); i += 8)
            lines << words.mid(i, 8);
        return drawnpage::draw(lines, drawnpage::serif(), 34);
    }

    void open(const QString &name)
    {
        if (!win) {
            win = new NxDirViewerGt();
            win->resize(1100, 800);
            win->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win));
        }
        QSignalSpy titles(win.data(), &NxDirViewer::sendTitleSignal);
        view()->loadFile(QFileInfo(path(name)), true);
        QTRY_VERIFY(!titles.isEmpty() && titles.last().at(0).toString().startsWith(name + " - "));
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view(), Qt::Key(k), modifiers);
    }

    void findWords()
    {
        key(Qt::Key_F8);
        QTRY_VERIFY_WITH_TIMEOUT(proposals() > 0, 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!drawnpage::serif().isEmpty());
        buildReferenceTexts();
        QVERIFY(printedCopy(1).image.save(path("page-2.png")));
        QVERIFY(printedCopy(2).image.save(path("page-3.png")));
        QVERIFY(printedCopy(6).image.save(path("page-7.png")));
    }

    void cleanupTestCase() { delete win; }

    // Return accepts the picked proposal, Delete rejects it, Shift+Return
    // accepts every confident one; each is one step to undo.
    void review()
    {
        open("page-2.png");
        QCOMPARE(doc()->regionCount(), 0);
        findWords();
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Review);
        const int found = proposals();
        QVERIFY2(found >= 40, qPrintable(QString::number(found)));
        QVERIFY(doc()->pickedProposal() != 0);
        // Nothing is written before anything is accepted.
        QVERIFY(!QFile::exists(path("page-2_attributes.xml")));

        // Tab walks the proposals.
        const int first = doc()->pickedProposal();
        key(Qt::Key_Tab);
        QVERIFY(doc()->pickedProposal() != first);
        key(Qt::Key_Backtab);
        QCOMPARE(doc()->pickedProposal(), first);

        // A reject alone leaves the page as it was saved.
        key(Qt::Key_Delete);
        QCOMPARE(proposals(), found - 1);
        QVERIFY(!doc()->isModified());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(proposals(), found);
        QCOMPARE(doc()->pickedProposal(), first);

        // Return: the picked proposal becomes a region with its word.
        NxProposedWord picked;
        for (const NxProposedWord &w : doc()->proposals())
            if (w.id == doc()->pickedProposal())
                picked = w;
        key(Qt::Key_Return);
        QCOMPARE(doc()->regionCount(), 1);
        QCOMPARE(proposals(), found - 1);
        QCOMPARE(QString::fromStdString(doc()->region(0).text), picked.word);
        QCOMPARE(doc()->region(0).contentType, 1);
        QVERIFY(doc()->pickedProposal() != 0 && doc()->pickedProposal() != picked.id);

        // Delete: the picked one goes, no region comes.
        const int rejected = doc()->pickedProposal();
        key(Qt::Key_Delete);
        QCOMPARE(proposals(), found - 2);
        QCOMPARE(doc()->regionCount(), 1);

        // Undo brings the rejected one back, then takes the accepted word away.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(proposals(), found - 1);
        QCOMPARE(doc()->pickedProposal(), rejected);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(proposals(), found);
        QCOMPARE(doc()->regionCount(), 0);

        // Shift+Return: every confident one at once, in the text's order.
        int confident = 0;
        for (const NxProposedWord &w : doc()->proposals())
            confident += w.confident ? 1 : 0;
        QVERIFY(confident >= 40);
        key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(doc()->regionCount(), confident);
        QCOMPARE(proposals(), found - confident);
        const QStringList words = referenceWords(1);
        int k = 0;
        for (int i = 0; i < doc()->regionCount(); ++i) {
            const QString text = QString::fromStdString(doc()->region(i).text);
            while (k < words.size() && words[k] != text)
                ++k;
            QVERIFY2(k < words.size(), qPrintable(text + " out of the text's order"));
        }
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc()->regionCount(), 0);
        QCOMPARE(proposals(), found);
    }

    // The proposals stay with the page when it is left and come back with it.
    void leaveAndComeBack()
    {
        open("page-2.png");
        const int before = proposals();
        QVERIFY(before > 0);
        open("page-3.png");
        QCOMPARE(proposals(), 0);
        open("page-2.png");
        QCOMPARE(proposals(), before);
        QVERIFY(!QFile::exists(path("page-2_attributes.xml")));
        // F8 on a page with proposals reviews them.
        key(Qt::Key_Escape);
        key(Qt::Key_1);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Panning);
        key(Qt::Key_F8);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Review);
        QCOMPARE(proposals(), before);
    }

    // Dragging a corner handle of the picked proposal adjusts its box, and
    // the word accepted then takes the adjusted box.
    void adjustBeforeAccepting()
    {
        open("page-2.png");
        key(Qt::Key_F8);
        QCOMPARE(view()->toolKind(), NxViewPortGt::Tool::Review);
        QRectF box;
        for (const NxProposedWord &w : doc()->proposals())
            if (w.id == doc()->pickedProposal())
                box = w.box;
        QVERIFY(!box.isNull());
        const QRectF wanted = box.adjusted(0, 0, 12, 8);
        const QPointF from = view()->imageToWidget(box.bottomRight());
        const QPointF to = view()->imageToWidget(wanted.bottomRight());
        drag(view()->viewport(), {from, (from + to) / 2, to});
        key(Qt::Key_Return);
        QCOMPARE(doc()->regionCount(), 1);
        const QRectF accepted = polygonOf(doc()->region(0)).boundingRect();
        QVERIFY2(qAbs(accepted.right() - wanted.right()) < 2 && qAbs(accepted.bottom() - wanted.bottom()) < 2,
                 qPrintable(QString("%1,%2").arg(accepted.right()).arg(accepted.bottom())));
        QCOMPARE(accepted.topLeft(), box.topLeft());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc()->regionCount(), 0);
    }

    // A page without a text gets boxes without words.
    void withoutText()
    {
        QVERIFY(printedCopy(3).image.save(path("untitled.png")));
        open("untitled.png");
        findWords();
        for (const NxProposedWord &w : doc()->proposals())
            QVERIFY(w.word.isEmpty());
        QVERIFY(proposals() >= 45);
        key(Qt::Key_Return);
        QCOMPARE(doc()->regionCount(), 1);
        QVERIFY(doc()->region(0).text.empty());
    }

    // Page > Recognition Language keeps the choice in the settings.
    void language()
    {
        open("page-2.png");
        QAction *fromText = nullptr;
        QAction *german = nullptr;
        for (QAction *a : win->findChildren<QAction *>()) {
            if (a->text() == "From the Page's Text")
                fromText = a;
            if (a->text() == "deu")
                german = a;
        }
        QVERIFY(fromText && german);
        QVERIFY(fromText->isChecked());
        german->trigger();
        QCOMPARE(QSettings().value("NxPropose/language").toString(), QString("deu"));
        QVERIFY(!fromText->isChecked());
        fromText->trigger();
        QCOMPARE(QSettings().value("NxPropose/language").toString(), QString());
    }

    // Escape cancels a run; the page stays editable meanwhile.
    void cancel()
    {
        open("page-3.png");
        key(Qt::Key_F8);
        QVERIFY(view()->findingWords());
        key(Qt::Key_Escape);
        QVERIFY(!view()->findingWords());
        QCOMPARE(proposals(), 0);
        // A run after it finishes as usual.
        findWords();
    }

    // A page left behind cancels its run: its proposals never arrive.
    void leavingCancels()
    {
        open("page-7.png");
        key(Qt::Key_F8);
        QVERIFY(view()->findingWords());
        NxPageDocument *left = doc();
        open("page-2.png");
        QVERIFY(!view()->findingWords());
        open("page-7.png");
        QCOMPARE(doc(), left);
        QCOMPARE(proposals(), 0);
    }
};

GLYPHMARK_TEST_MAIN(TestProposalReview)
#include "tst_proposalreview.moc"
