/*
 * Tests of a page document: edits pushed as commands, their undo and redo, the lookup of regions
 * by place, the journal, saves, and a history that keeps several documents. The helpers build a
 * page in memory with a digest standing for its file's bytes, so the image and XML files
 * themselves are not created. A journal is found by the XML path, so opening a second document
 * under the same name plays the next run after a crash. Edits go through push, which changes the
 * page and writes the journal at once; saveStarted and saveFinished then bracket a save whose
 * report the test fills in itself.
 */
#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageHistory.h"
#include "document/NxPageJournal.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"
#include "gttool/NxReferenceTexts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <memory>

using namespace mrk;

namespace {

// A rectangle 10 wide and 5 high with its top left corner at (x, y), corners in order around it.
// Boxes at x = 0, 20 and 40 span 0 to 10, 20 to 30 and 40 to 50, so they do not touch.
NxGtRegion box(float x, float y, const char *text = "", int type = -1)
{
    NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + 10, y), QPointF(x + 10, y + 5), QPointF(x, y + 5)}), 1);
    r.text = text;
    r.contentType = type;
    return r;
}

// A page as if loaded from a file: the regions get their source words by position, overwriting
// what the caller set, and the digest decides whether a journal or a kept document still fits it.
std::unique_ptr<NxGT> page(std::vector<NxGtRegion> regions, const char *digest = "")
{
    auto gt = std::make_unique<NxGT>("scan-1.png");
    gt->imageWidth = 100;
    gt->imageHeight = 80;
    for (size_t k = 0; k < regions.size(); ++k)
        regions[k].sourceWord = int(k);
    gt->regions = std::move(regions);
    gt->fileDigest = digest;
    // The words are needed by the "reference" edit, which replaces the first of them. They come
    // from the built-in text numbered 1, the number that edit passes too, so buildReferenceTexts
    // must have run before.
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


// A page of many overlapping regions of every size, some beyond its edges,
// one without points and one over the whole page: the grid of the region
// lookup gets many cells, lists that share regions, and regions every
// lookup must return.
std::vector<NxGtRegion> crowd(int count)
{
    // A fixed seed gives the same crowd on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    std::vector<NxGtRegion> regions;
    for (int i = 0; i < count; ++i) {
        const float x = float(rng.bounded(-40, 1000));
        const float y = float(rng.bounded(-40, 800));
        // The upper bound is exclusive: every tenth region is up to 299 by 199, the others up to
        // 39 by 19.
        const float w = float(rng.bounded(1, i % 10 == 0 ? 300 : 40));
        const float h = float(rng.bounded(1, i % 10 == 0 ? 200 : 20));
        // The top edge slopes down by a third of the height, so the upper right corner of the
        // bounding box lies outside the region. A lookup that stopped at bounding boxes would pick
        // wrongly there.
        const QPolygonF outline({QPointF(x, y), QPointF(x + w, y + h / 3), QPointF(x + w, y + h), QPointF(x, y + h)});
        NxGtRegion r(outline, 1);
        r.text = "w" + std::to_string(i);
        regions.push_back(r);
    }
    // These two come last, so crowd(400) returns 402 regions: the random ones at 0 to 399, the one
    // without points at 400 and the page-sized one at 401. Being last, the page-sized one wins a
    // pick wherever it contains the point.
    regions.push_back(NxGtRegion(std::vector<NxVector>(), 1));
    const QPolygonF page({QPointF(-5, -5), QPointF(1005, -5), QPointF(1005, 805), QPointF(-5, 805)});
    regions.push_back(NxGtRegion(page, 1));
    return regions;
}

// The region a click at p picks, found by asking every region: the later one
// where regions overlap.
int pickedByEveryRegion(const NxPageDocument &doc, const QPointF &p)
{
    for (int i = doc.regionCount() - 1; i >= 0; --i) {
        if (doc.region(i).contains(p))
            return i;
    }
    return -1;
}

// Whether the document's lookups agree with asking every region: the pick
// at points over the whole page and beyond it and at every region's corners,
// and the regions near a few rectangles.
bool lookupsAgree(const NxPageDocument &doc, QString *where)
{
    // The steps of 29 and 31 give 32 rows of 37 points, 1184 in all, reaching past the page on
    // each side.
    std::vector<QPointF> points;
    for (int y = -60; y <= 860; y += 29) {
        for (int x = -60; x <= 1060; x += 31)
            points.emplace_back(x, y);
    }
    // Corners are added because a region one unit wide can fall between the grid points, and
    // because a region moved far off the page is reached by no other point.
    for (int i = 0; i < doc.regionCount(); ++i) {
        for (const NxVector &v : doc.region(i).polygon)
            points.emplace_back(v.x, v.y);
    }
    for (const QPointF &p : points) {
        const int expected = pickedByEveryRegion(doc, p);
        if (doc.regionIndexAt(p) != expected) {
            *where = QString("at (%1, %2): %3 instead of %4").arg(p.x()).arg(p.y()).arg(doc.regionIndexAt(p));
            *where = where->arg(expected);
            return false;
        }
    }
    // In turn: inside the page, over its top left corner, the page itself, over its bottom right
    // corner, and a rectangle of no size, which must still find the regions around that point.
    for (const QRectF &rect : {QRectF(100, 100, 50, 30), QRectF(-100, -100, 120, 120), QRectF(0, 0, 1000, 800),
                               QRectF(900, 700, 400, 400), QRectF(500, 400, 0, 0)}) {
        // The result may hold regions that do not meet the rectangle; what counts is that none is
        // missing. Order is checked first because the binary search below relies on it.
        const std::vector<int> near = doc.regionsNear(rect);
        if (!std::is_sorted(near.begin(), near.end()) || std::adjacent_find(near.begin(), near.end()) != near.end()) {
            *where = "regions near a rectangle not in order or twice";
            return false;
        }
        for (int i = 0; i < doc.regionCount(); ++i) {
            const QRectF box = doc.region(i).outline().boundingRect();
            // Written out so that touching edges and the rectangle of no size count as meeting,
            // which QRectF::intersects denies. A region without points is left out: its empty
            // bounding box sits at the origin and would seem to meet rectangles there.
            const bool meets = !doc.region(i).polygon.empty() && box.left() <= rect.right()
                               && box.right() >= rect.left()
                               && box.top() <= rect.bottom() && box.bottom() >= rect.top();
            if (meets && !std::binary_search(near.begin(), near.end(), i)) {
                *where = QString("region %1 missing near a rectangle").arg(i);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The folder lasts as long as the test object, so journals outlive the documents that wrote them.
// Test functions therefore use document names of their own.
class TestPageDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString xml(const QString &name) const { return dir.filePath(name + "_attributes.xml"); }
    // Opening does not restore a journal left under the name; a test that wants it calls
    // restoreJournal. The regions are taken by value, so one list can serve several openings.
    std::unique_ptr<NxPageDocument> open(const QString &name, std::vector<NxGtRegion> regions,
                                         const char *digest = "")
    {
        return std::make_unique<NxPageDocument>(page(std::move(regions), digest), dir.filePath(name + ".png"),
                                                xml(name));
    }

    // Every edit the view and panels make, applied and taken back.
    void applyEdit(NxPageDocument &doc, const QString &edit)
    {
        // Regions are named by fixed index, so the page must have them: "text" and "reorder" need
        // three regions, "move" and "delete" two. An earlier "add" can supply the missing one, as
        // it appends. An unknown name does nothing.
        if (edit == "add") {
            doc.push(NxPageCommand::addRegion(&doc, box(50, 50, "new"), "Draw Rectangle"));
        } else if (edit == "move") {
            NxGtRegion r = doc.region(1);
            for (NxVector &v : r.polygon)
                v.x += 7;
            doc.push(NxPageCommand::changeRegion(&doc, 1, r, "Move Region"));
        } else if (edit == "type") {
            // Both fields change on a copy and go in as one command, so one undo takes both back.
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
            // The command gets the old words as well as the new. The texts are shared by the
            // process, so this edit reaches beyond the document and cleanup has to reset them.
            const QStringList before = doc.referenceText().words;
            QStringList after = before;
            after[0] = "X/-y";
            doc.push(NxPageCommand::setReferenceWords(&doc, 1, before, after, "Reference Text"));
        }
    }

    // What two moments of a page are compared by. Outlines count point by point, text lines by
    // number alone; selection and source words are not included, so a difference there goes
    // unnoticed here.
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
            // Two values in one number: content type 2 with table flag 2 gives 22. They stay apart
            // while the flag is a single digit.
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
        // Without the folder no journal could be written, and the reference texts must exist
        // before the first page is built.
        QVERIFY(dir.isValid());
        buildReferenceTexts();
    }

    // The lookup of the regions under a point or near a rectangle follows
    // every edit of the regions, its undo and its redo.
    void regionLookupFollowsEdits_data()
    {
        // The strings are branches of regionLookupFollowsEdits, not of applyEdit, which knows
        // fewer of them. One that fits no branch leaves the command null and fails the test.
        QTest::addColumn<QString>("edit");
        QTest::newRow("add") << "add";
        QTest::newRow("add over the others") << "add big";
        QTest::newRow("delete the first") << "delete first";
        QTest::newRow("delete one in the middle") << "delete middle";
        QTest::newRow("move an outline") << "move";
        QTest::newRow("move an outline off the page") << "move off";
        QTest::newRow("move the last to the front") << "to front";
        QTest::newRow("reverse the order") << "reverse";
        QTest::newRow("turn into a line") << "line";
    }

    void regionLookupFollowsEdits()
    {
        QFETCH(QString, edit);
        auto doc = open("lookup", crowd(400));
        QString where;
        // Asked before the edit too, so that anything the lookup remembers of the old regions
        // would show as a wrong answer afterwards.
        QVERIFY2(lookupsAgree(*doc, &where), qPrintable("as read: " + where));
        // 402 here, so the edits below act on regions 201 (n / 2), 134 (n / 3), 100 (n / 4) and
        // 399 (n - 3).
        const int n = doc->regionCount();
        NxPageCommand *command = nullptr;
        if (edit == "add") {
            command = NxPageCommand::addRegion(doc.get(), box(500, 400, "new"), "Draw Rectangle");
        } else if (edit == "add big") {
            NxGtRegion r(QPolygonF({QPointF(200, 100), QPointF(900, 100), QPointF(900, 700), QPointF(200, 700)}), 1);
            command = NxPageCommand::addRegion(doc.get(), r, "Draw Rectangle");
        } else if (edit == "delete first") {
            command = NxPageCommand::deleteRegion(doc.get(), 0);
        } else if (edit == "delete middle") {
            command = NxPageCommand::deleteRegion(doc.get(), n / 2);
        } else if (edit == "move" || edit == "move off") {
            NxGtRegion r = doc->region(n / 3);
            for (NxVector &v : r.polygon) {
                // Region 134 is one of the small ones and reaches x = 1038 at most, so 2000 to the
                // left puts it at -962 or less, clear of the page.
                v.x += edit == "move" ? 350 : -2000;
                v.y += edit == "move" ? 120 : 0;
            }
            command = NxPageCommand::changeRegion(doc.get(), n / 3, r, "Move Region");
        } else if (edit == "to front") {
            // Index n - 3 is the last of the random regions; the two special ones stay behind it.
            command = NxPageCommand::moveRegion(doc.get(), n - 3, 0);
        } else if (edit == "reverse") {
            // A full reversal is its own inverse, so it reads the same whether the list gives old
            // or new positions. It puts the page-sized region first, which lets the smaller ones
            // decide the picks.
            std::vector<int> order;
            for (int i = n - 1; i >= 0; --i)
                order.push_back(i);
            command = NxPageCommand::reorderRegions(doc.get(), order, "Reading Order");
        } else if (edit == "line") {
            command = NxPageCommand::regionToLine(doc.get(), n / 4, NxLine(0, 5, 100, 5));
        }
        QVERIFY(command);
        QVERIFY(doc->push(command));
        QVERIFY2(lookupsAgree(*doc, &where), qPrintable("after the edit: " + where));
        doc->undo();
        QCOMPARE(doc->regionCount(), n);
        QVERIFY2(lookupsAgree(*doc, &where), qPrintable("after its undo: " + where));
        doc->redo();
        QVERIFY2(lookupsAgree(*doc, &where), qPrintable("after its redo: " + where));
    }

    // Many edits in a row, some taken back: the lookup never drifts from the page.
    void regionLookupFollowsManyEdits()
    {
        auto doc = open("lookup-many", crowd(200));
        QRandomGenerator rng(11);
        QString where;
        for (int step = 0; step < 60; ++step) {
            // Taken anew each step, as the edits change it. The page starts with 202 regions and a
            // step removes at most one, so the 60 steps cannot empty it and bounded(n) has a range
            // to draw from.
            const int n = doc->regionCount();
            switch (rng.bounded(5)) {
            case 0:
                doc->push(NxPageCommand::addRegion(doc.get(), box(float(rng.bounded(990)), float(rng.bounded(790))),
                                                   "Add"));
                break;
            case 1:
                doc->push(NxPageCommand::deleteRegion(doc.get(), int(rng.bounded(n))));
                break;
            case 2:
                doc->push(NxPageCommand::moveRegion(doc.get(), int(rng.bounded(n)), int(rng.bounded(n))));
                break;
            case 3: {
                const int i = int(rng.bounded(n));
                NxGtRegion r = doc->region(i);
                for (NxVector &v : r.polygon)
                    v.y += 30;
                doc->push(NxPageCommand::changeRegion(doc.get(), i, r, "Move Region"));
                break;
            }
            default:
                doc->undo();
                break;
            }
            QVERIFY2(lookupsAgree(*doc, &where), qPrintable(QString("after step %1: ").arg(step) + where));
        }
    }

    // QtTest calls this after each test function and each data row, so the words changed by the
    // "reference" row do not reach the next one.
    void cleanup()
    {
        // Reference texts are shared by the process; each case starts afresh.
        buildReferenceTexts();
    }

    void everyEditUndoesAndRedoes_data()
    {
        QTest::addColumn<QString>("edit");
        // The row name is also the edit handed to applyEdit.
        for (const char *e : {"add", "move", "type", "text", "delete", "line", "reorder", "page types", "reference"})
            QTest::newRow(e) << QString(e);
    }

    void everyEditUndoesAndRedoes()
    {
        QFETCH(QString, edit);
        auto doc = open("edits", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")});
        // Connected before the first edit, as it counts only what is emitted from here on: one
        // signal when the page becomes modified, a second when the undo makes it unmodified.
        QSignalSpy modified(doc.get(), &NxPageDocument::modifiedChanged);
        const State before = state(*doc);

        applyEdit(*doc, edit);
        const State after = state(*doc);
        // An edit that did nothing would pass the undo and redo comparisons below, so it has to be
        // ruled out first.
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
        // The selected "c" was at 2 and moves to 1 when "a" goes. The index and the region's own
        // flag must agree, and deleting the selected region leaves -1.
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
        // The refusal comes before any effect: push returns false, the page stays as it was and no
        // journal file appears.
        QVERIFY(!doc->push(NxPageCommand::deleteRegion(doc.get(), 0)));
        QCOMPARE(doc->regionCount(), 1);
        QVERIFY(!doc->isModified());
        QVERIFY(!QFile::exists(doc->journalPath()));
    }

    void saveMarksTheSavedStateNotTheNewest()
    {
        auto doc = open("saving", {box(0, 0, "a")});
        applyEdit(*doc, "add");
        // This fixes which state the save covers: the page with the added region, one edit deep.
        doc->saveStarted();
        // An edit made while the save runs is not in the file.
        applyEdit(*doc, "type");
        NxSaveReport done;
        done.written = true;
        done.digest = "1234";
        doc->saveFinished(done);
        // Two edits were made and the save covers the first, so one undo reaches the saved state
        // and the page counts as unmodified, although its undo stack is not empty.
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
        // A default report has written unset, which stands for failure. The save still ends, so
        // the pending count must return to 0.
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
        // A drawn region has no word in the file yet, which -1 says.
        QCOMPARE(doc->snapshotForSave()->regions[2].sourceWord, -1);
        doc->saveStarted();
        NxSaveReport done;
        done.written = true;
        done.source = std::make_shared<const NxFontAttr>();
        // Entry i is the word that region i got in the new file, in the page order of the saved
        // state: the drawn region at 2 gets word 2.
        done.sourceWords = {0, 1, 2};
        doc->saveFinished(done);
        // The new region now has its word in the file; deleting one and
        // undoing brings its word back with it.
        QCOMPARE(doc->snapshotForSave()->regions[2].sourceWord, 2);
        QCOMPARE(doc->snapshotForSave()->source, done.source);
        doc->push(NxPageCommand::deleteRegion(doc.get(), 0));
        // "b" has moved to index 0 but keeps its word 1: the number belongs to the region, not to
        // its place.
        QCOMPARE(doc->snapshotForSave()->regions[0].sourceWord, 1);
        doc->undo();
        QCOMPARE(doc->snapshotForSave()->regions[0].sourceWord, 0);
        // Undone past the save, the drawn region is gone, and drawn again it is new.
        doc->undo();
        QCOMPARE(doc->regionCount(), 2);
        doc->redo();
        // The region was off the page after the undo, yet redo brings it back with word 2, the
        // number the save gave it.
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
            // The first document is still alive and has not saved, so the second one can restore
            // only because each edit reached the journal when it was made.
            auto again = open("journal", {box(0, 0, "a"), box(20, 0, "b"), box(40, 0, "c")}, "abcd");
            QDateTime when;
            // Four edits and one undo: the undo is a record of its own, so the count is 5 and not
            // 3.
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
        // Checked after both documents are destroyed, so neither may leave a journal behind on its
        // way out.
        QVERIFY(!QFile::exists(NxPageJournal::pathFor(xml("journal"))));
    }

    // Edits undone back to the file leave nothing to restore; while a save
    // runs the undo is journalled, as the file may yet hold the edit.
    void editsUndoneToTheFileLeaveNoJournal()
    {
        const std::vector<NxGtRegion> page{box(0, 0, "a"), box(20, 0, "b")};
        {
            auto doc = open("undone", page, "abcd");
            applyEdit(*doc, "add");
            applyEdit(*doc, "text");
            QVERIFY(QFile::exists(doc->journalPath()));
            // "text" is taken back but "add" still stands, so there is something to restore. The
            // next undo reaches the file's state and removes the journal.
            doc->undo();
            QVERIFY(QFile::exists(doc->journalPath()));
            doc->undo();
            QVERIFY(!doc->isModified());
            QVERIFY(!QFile::exists(doc->journalPath()));
            doc->redo();
            QVERIFY(QFile::exists(doc->journalPath()));
            // The process dies here.
        }
        {
            auto again = open("undone", page, "abcd");
            // The journal began afresh with the redo: one record, not the two edits and two undos
            // made before it.
            QCOMPARE(again->restoreJournal(), 1);
            QCOMPARE(texts(*again).size(), 3);
            again->undo();
            QVERIFY(!QFile::exists(again->journalPath()));
            QCOMPARE(again->restoreJournal(), 0);
        }
        {
            auto doc = open("undone", page, "abcd");
            applyEdit(*doc, "add");
            doc->saveStarted();
            // Back at the state that was opened, but the running save will write the added region.
            // Dropping the journal now would bring that region back after a crash.
            doc->undo();
            QVERIFY(QFile::exists(doc->journalPath()));
            NxSaveReport done;
            done.written = true;
            done.digest = "after";
            doc->saveFinished(done);
            // The file has the word the undo took away again.
            NxPageJournal journal(xml("undone"));
            // The one record is the undo, now based on the file just written.
            QCOMPARE(journal.read().records.size(), 1);
            QCOMPARE(journal.read().base, std::string("after"));
            doc->discardJournal();
        }
    }

    void journalOfAChangedFileIsKeptAside()
    {
        auto doc = open("stale", {box(0, 0, "a")}, "old");
        applyEdit(*doc, "add");
        const QString journal = doc->journalPath();

        auto again = open("stale", {box(0, 0, "a")}, "new");
        QString kept;
        // The digests "old" and "new" differ, so no edit is applied. -1 tells this from 0, which
        // means nothing was restored; the journal is moved, and kept receives its new path.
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
        // Nine bytes off the end cut into the "text" record, the last one, and leave it
        // incomplete. The "add" record before it is whole, hence four regions and "c" unchanged.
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
        // Keeps two pages. It takes over the loaded page and returns a plain pointer to a document
        // it owns itself.
        NxPageHistory history(2);
        NxPageDocument *a = history.open(page({box(0, 0, "a")}, "d1"), "/p/a.png", xml("a"));
        applyEdit(*a, "add");
        a->discardJournal(); // as if saved
        bool reused = false;
        NxPageDocument *b = history.open(page({}), "/p/b.png", xml("b"), &reused);
        QVERIFY(!reused);
        QVERIFY(b != a);
        // Same image and same digest: the kept document comes back with its undo stack, and the
        // page just passed in is not used.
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
