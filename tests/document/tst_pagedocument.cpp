#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageHistory.h"
#include "document/NxPageJournal.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"
#include "gttool/NxReferenceTexts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace mrk;

namespace {

NxGtRegion box(float x, float y, const char *text = "", int type = -1)
{
    NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + 10, y), QPointF(x + 10, y + 5), QPointF(x, y + 5)}), 1);
    r.text = text;
    r.contentType = type;
    return r;
}

std::unique_ptr<NxGT> page(std::vector<NxGtRegion> regions, const char *digest = "")
{
    auto gt = std::make_unique<NxGT>("scan-1.png");
    gt->imageWidth = 100;
    gt->imageHeight = 80;
    for (size_t k = 0; k < regions.size(); ++k)
        regions[k].sourceWord = int(k);
    gt->regions = std::move(regions);
    gt->fileDigest = digest;
    gt->referenceText.source = NxPageText::Source::BuiltIn;
    gt->referenceText.builtIn = 1;
    gt->referenceText.words = referenceWords(1);
    return gt;
}

QStringList texts(const NxPageDocument &doc)
{
    QStringList list;
    for (int i = 0; i < doc.regionCount(); ++i)
        list << QString::fromStdString(doc.region(i).text);
    return list;
}

} // namespace

class TestPageDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString xml(const QString &name) const { return dir.filePath(name + "_attributes.xml"); }
    std::unique_ptr<NxPageDocument> open(const QString &name, std::vector<NxGtRegion> regions,
                                         const char *digest = "")
    {
        return std::make_unique<NxPageDocument>(page(std::move(regions), digest), dir.filePath(name + ".png"),
                                                xml(name));
    }

    // Every edit the view and panels make, applied and taken back.
    void applyEdit(NxPageDocument &doc, const QString &edit)
    {
        if (edit == "add") {
            doc.push(NxPageCommand::addRegion(&doc, box(50, 50, "new"), "Draw Rectangle"));
        } else if (edit == "move") {
            NxGtRegion r = doc.region(1);
            for (NxVector &v : r.polygon)
                v.x += 7;
            doc.push(NxPageCommand::changeRegion(&doc, 1, r, "Move Region"));
        } else if (edit == "type") {
            NxGtRegion r = doc.region(0);
            r.contentType = 2;
            r.tableFlag = 2;
            doc.push(NxPageCommand::changeRegion(&doc, 0, r, "Content Type"));
        } else if (edit == "text") {
            NxGtRegion r = doc.region(2);
            r.text = "fixed";
            doc.push(NxPageCommand::changeRegion(&doc, 2, r, "Transcription"));
        } else if (edit == "delete") {
            doc.push(NxPageCommand::deleteRegion(&doc, 1));
        } else if (edit == "line") {
            doc.push(NxPageCommand::regionToLine(&doc, 0, NxLine(0, 5, 100, 5)));
        } else if (edit == "reorder") {
            doc.push(NxPageCommand::moveRegion(&doc, 2, 0));
        } else if (edit == "page types") {
            doc.push(NxPageCommand::setPageTypes(&doc, 1, 4, "Form Type"));
        } else if (edit == "reference") {
            const QStringList before = doc.referenceText().words;
            QStringList after = before;
            after[0] = "X/-y";
            doc.push(NxPageCommand::setReferenceWords(&doc, 1, before, after, "Reference Text"));
        }
    }

    struct State
    {
        QStringList texts;
        std::vector<std::vector<NxVector>> outlines;
        std::vector<int> types;
        int lines;
        int paper;
        int form;
        QStringList reference;
        bool operator==(const State &o) const
        {
            return texts == o.texts && outlines == o.outlines && types == o.types && lines == o.lines
                   && paper == o.paper && form == o.form && reference == o.reference;
        }
    };
    static State state(const NxPageDocument &doc)
    {
        State s;
        s.texts = texts(doc);
        for (int i = 0; i < doc.regionCount(); ++i) {
            s.outlines.push_back(doc.region(i).polygon);
            s.types.push_back(doc.region(i).contentType * 10 + doc.region(i).tableFlag);
        }
        s.lines = int(doc.page().textLines.size());
        s.paper = doc.page().paperType;
        s.form = doc.page().formType;
        s.reference = doc.referenceText().words;
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        buildReferenceTexts();
    }

    void cleanup()
    {
        // Reference texts are shared by the process; each case starts afresh.
        buildReferenceTexts();
    }

    void everyEditUndoesAndRedoes_data()
    {
        QTest::addColumn<QString>("edit");
        for (const char *e : {"add", "move", "type", "text", "delete", "line", "reorder", "page types", "reference"})
            QTest::newRow(e) << QString(e);
    }

    void everyEditUndoesAndRedoes()
    {
        QFETCH(QString, edit);
        auto doc = open("edits", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")});
        QSignalSpy modified(doc.get(), &NxPageDocument::modifiedChanged);
        const State before = state(*doc);

        applyEdit(*doc, edit);
        const State after = state(*doc);
        QVERIFY2(!(after == before), "the edit changed the page");
        QVERIFY(doc->isModified());
        QCOMPARE(modified.count(), 1);

        doc->undo();
        QVERIFY(state(*doc) == before);
        QVERIFY(!doc->isModified());
        QCOMPARE(modified.count(), 2);

        doc->redo();
        QVERIFY(state(*doc) == after);
        QVERIFY(doc->isModified());
        doc->discardJournal();
    }

    void selectionFollowsTheRegion()
    {
        auto doc = open("select", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")});
        doc->select(2);
        QVERIFY(doc->region(2).selected);
        doc->push(NxPageCommand::deleteRegion(doc.get(), 0));
        QCOMPARE(doc->selectedIndex(), 1);
        QCOMPARE(doc->region(1).text, std::string("c"));
        QVERIFY(doc->region(1).selected);
        doc->push(NxPageCommand::deleteRegion(doc.get(), 1));
        QCOMPARE(doc->selectedIndex(), -1);
        doc->undo();
        doc->undo();
        QCOMPARE(texts(*doc), QStringList({"a", "b", "c"}));
        doc->discardJournal();
    }

    void readOnlyPageRefusesEdits()
    {
        auto doc = open("readonly", {box(0, 0, "a")});
        doc->setReadOnly(true);
        QVERIFY(!doc->push(NxPageCommand::deleteRegion(doc.get(), 0)));
        QCOMPARE(doc->regionCount(), 1);
        QVERIFY(!doc->isModified());
        QVERIFY(!QFile::exists(doc->journalPath()));
    }

    void saveMarksTheSavedStateNotTheNewest()
    {
        auto doc = open("saving", {box(0, 0, "a")});
        applyEdit(*doc, "add");
        doc->saveStarted();
        // An edit made while the save runs is not in the file.
        applyEdit(*doc, "type");
        NxSaveReport done;
        done.written = true;
        done.digest = "1234";
        doc->saveFinished(done);
        QVERIFY(doc->isModified());
        QCOMPARE(doc->baseDigest(), std::string("1234"));
        // Only the edit after the save is left in the journal, over the new file.
        NxPageJournal journal(xml("saving"));
        QCOMPARE(journal.read().records.size(), 1);
        QCOMPARE(journal.read().base, std::string("1234"));
        doc->undo();
        QVERIFY(!doc->isModified());

        // A failed save changes nothing.
        doc->redo();
        doc->saveStarted();
        NxSaveReport failed;
        doc->saveFinished(failed);
        QVERIFY(doc->isModified());
        QCOMPARE(doc->pendingSaves(), 0);

        doc->saveStarted();
        doc->saveFinished(done);
        QVERIFY(!doc->isModified());
        QVERIFY(!QFile::exists(doc->journalPath()));
    }

    void savedWordsFollowTheRegions()
    {
        auto doc = open("words", {box(0, 0, "a"), box(20, 0, "b")});
        applyEdit(*doc, "add");
        QCOMPARE(doc->snapshotForSave()->regions[2].sourceWord, -1);
        doc->saveStarted();
        NxSaveReport done;
        done.written = true;
        done.source = std::make_shared<const NxFontAttr>();
        done.sourceWords = {0, 1, 2};
        doc->saveFinished(done);
        // The new region now has its word in the file; deleting one and
        // undoing brings its word back with it.
        QCOMPARE(doc->snapshotForSave()->regions[2].sourceWord, 2);
        QCOMPARE(doc->snapshotForSave()->source, done.source);
        doc->push(NxPageCommand::deleteRegion(doc.get(), 0));
        QCOMPARE(doc->snapshotForSave()->regions[0].sourceWord, 1);
        doc->undo();
        QCOMPARE(doc->snapshotForSave()->regions[0].sourceWord, 0);
        // Undone past the save, the drawn region is gone, and drawn again it is new.
        doc->undo();
        QCOMPARE(doc->regionCount(), 2);
        doc->redo();
        QCOMPARE(doc->snapshotForSave()->regions[2].sourceWord, 2);
        doc->discardJournal();
    }

    void journalRestoresEditsAsUnsaved()
    {
        {
            auto doc = open("journal", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")}, "abcd");
            applyEdit(*doc, "add");
            applyEdit(*doc, "text");
            applyEdit(*doc, "delete");
            doc->undo();
            applyEdit(*doc, "page types");
            QVERIFY(QFile::exists(doc->journalPath()));
            // The process dies here: the document never saves.
            const State expected = state(*doc);
            auto again = open("journal", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")}, "abcd");
            QDateTime when;
            QCOMPARE(again->restoreJournal(&when), 5);
            QVERIFY(when.isValid());
            QVERIFY(state(*again) == expected);
            QVERIFY(again->isModified());
            // Restored edits are taken back one by one.
            for (int i = 0; i < 5; ++i)
                again->undo();
            QCOMPARE(texts(*again), QStringList({"a", "b", "c"}));
            QVERIFY(!again->isModified());
            again->discardJournal();
        }
        QVERIFY(!QFile::exists(NxPageJournal::pathFor(xml("journal"))));
    }

    void journalOfAChangedFileIsKeptAside()
    {
        auto doc = open("stale", {box(0, 0, "a")}, "old");
        applyEdit(*doc, "add");
        const QString journal = doc->journalPath();

        auto again = open("stale", {box(0, 0, "a")}, "new");
        QString kept;
        QCOMPARE(again->restoreJournal(nullptr, &kept), -1);
        QVERIFY(QFile::exists(kept));
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(again->regionCount(), 1);
        QVERIFY(!again->isModified());
    }

    void journalCutOffMidRecordLosesOnlyThatRecord()
    {
        auto doc = open("cut", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")});
        applyEdit(*doc, "add");
        applyEdit(*doc, "text");
        QFile f(doc->journalPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        f.resize(all.size() - 9);
        f.close();

        auto again = open("cut", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")});
        QCOMPARE(again->restoreJournal(), 1);
        QCOMPARE(again->regionCount(), 4);
        QCOMPARE(again->region(2).text, std::string("c"));
        again->discardJournal();
    }

    void historyKeepsPagesThatStillFit()
    {
        NxPageHistory history(2);
        NxPageDocument *a = history.open(page({box(0, 0, "a")}, "d1"), "/p/a.png", xml("a"));
        applyEdit(*a, "add");
        a->discardJournal(); // as if saved
        bool reused = false;
        NxPageDocument *b = history.open(page({}), "/p/b.png", xml("b"), &reused);
        QVERIFY(!reused);
        QVERIFY(b != a);
        QCOMPARE(history.open(page({box(0, 0, "a")}, "d1"), "/p/a.png", xml("a"), &reused), a);
        QVERIFY(reused);
        QCOMPARE(a->undoStack()->count(), 1);

        // The file changed on disk: the kept page is no good any more.
        NxPageDocument *fresh = history.open(page({box(0, 0, "z")}, "d2"), "/p/a.png", xml("a"), &reused);
        QVERIFY(!reused);
        QCOMPARE(fresh->region(0).text, std::string("z"));

        // Only `keep` pages stay, but never one with unsaved changes.
        NxPageDocument *c = history.open(page({box(0, 0, "c")}), "/p/c.png", xml("c"));
        applyEdit(*c, "add");
        history.open(page({}), "/p/d.png", xml("d"));
        history.open(page({}), "/p/e.png", xml("e"));
        QCOMPARE(history.findByImage("/p/c.png"), c);
        QVERIFY(!history.findByImage("/p/b.png"));
        c->discardJournal();
    }
};

GLYPHMARK_TEST_MAIN(TestPageDocument)
#include "tst_pagedocument.moc"
