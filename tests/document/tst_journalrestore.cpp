#include "TestSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageJournal.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace mrk;

namespace {

NxGtRegion box(float x, const char *text)
{
    NxGtRegion r(QPolygonF({QPointF(x, 0), QPointF(x + 10, 0), QPointF(x + 10, 5), QPointF(x, 5)}), 1);
    r.text = text;
    return r;
}

// A page as a load of its file gives it: one region per word, in file order.
std::unique_ptr<NxGT> filePage(const QStringList &words, const char *digest, std::vector<int> wordNumbers = {})
{
    auto gt = std::make_unique<NxGT>("scan-1.png");
    for (int k = 0; k < words.size(); ++k) {
        gt->regions.push_back(box(20.f * k, words[k].toUtf8().constData()));
        gt->regions.back().sourceWord = wordNumbers.empty() ? k : wordNumbers[size_t(k)];
    }
    gt->fileDigest = digest;
    return gt;
}

// A page whose file keys none of its regions: they are known by their place.
std::unique_ptr<NxGT> unkeyed(const QStringList &words)
{
    auto gt = std::make_unique<NxGT>("scan-1.png");
    for (int k = 0; k < words.size(); ++k)
        gt->regions.push_back(box(20.f * k, words[k].toUtf8().constData()));
    gt->fileDigest = "d1";
    return gt;
}

QStringList regionsOf(const NxPageDocument &doc)
{
    QStringList list;
    for (int i = 0; i < doc.regionCount(); ++i)
        list << QString::fromStdString(doc.region(i).text) + ":" + QString::number(doc.region(i).contentType);
    return list;
}

NxGtRegion typed(const NxGtRegion &r, int type)
{
    NxGtRegion t = r;
    t.contentType = type;
    return t;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Restoring a crash journal onto the page read back from its file: edits
// find their regions by identity, whatever order the file gives them, and an
// edit that names a region the page does not have is never put elsewhere.
class TestJournalRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString xml(const QString &name) const { return dir.filePath(name + "_attributes.xml"); }
    QString image(const QString &name) const { return dir.filePath(name + ".png"); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The file keeps its words in another order than the page (a reorder is
    // not written to it): the restored page has the page's order, and each
    // edit is on its own word.
    void identitiesSurviveAnOrderTheFileDoesNotKeep()
    {
        {
            NxPageDocument doc(filePage({"a", "b", "c"}, "d1"), image("order"), xml("order"));
            QVERIFY(doc.push(NxPageCommand::moveRegion(&doc, 2, 0)));
            QCOMPARE(regionsOf(doc), QStringList({"c:-1", "a:-1", "b:-1"}));
            doc.saveStarted();
            NxSaveReport saved;
            saved.written = true;
            saved.digest = "d2";
            saved.source = std::make_shared<const NxFontAttr>();
            saved.sourceWords = {2, 0, 1};
            doc.saveFinished(saved);
            QVERIFY(!doc.isModified());
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 1, typed(doc.region(1), 2), "Manuscript")));
            QVERIFY(doc.push(NxPageCommand::deleteRegion(&doc, 2)));
            QCOMPARE(regionsOf(doc), QStringList({"c:-1", "a:2"}));
            // The process dies here.
        }
        NxPageDocument again(filePage({"a", "b", "c"}, "d2"), image("order"), xml("order"));
        QString kept;
        int refused = -1;
        QCOMPARE(again.restoreJournal(nullptr, &kept, &refused), 2);
        QCOMPARE(refused, 0);
        QVERIFY(kept.isEmpty());
        QCOMPARE(regionsOf(again), QStringList({"c:-1", "a:2"}));
        // Undone back to the saved page, in the page's order.
        again.undo();
        again.undo();
        QCOMPARE(regionsOf(again), QStringList({"c:-1", "a:-1", "b:-1"}));
        again.discardJournal();
    }

    // The page holds a region fewer than the journal's file state had (the
    // same bytes read otherwise): the edit naming it and all after it are
    // refused, the journal is kept aside, and no other region takes them.
    void editOfAnUnknownRegionIsRefused()
    {
        {
            NxPageDocument doc(filePage({"a", "b", "c"}, "d1"), image("gone"), xml("gone"));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 0, typed(doc.region(0), 1), "Printed")));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 1, typed(doc.region(1), 2), "Manuscript")));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 2, typed(doc.region(2), 3), "Typed")));
        }
        const QString journal = NxPageJournal::pathFor(xml("gone"));
        const QByteArray before = readAll(journal);
        QVERIFY(!before.isEmpty());
        // Word 1 is not there: its region is unknown to the page.
        NxPageDocument again(filePage({"a", "c"}, "d1", {0, 2}), image("gone"), xml("gone"));
        QString kept;
        int refused = 0;
        QCOMPARE(again.restoreJournal(nullptr, &kept, &refused), 1);
        QCOMPARE(refused, 2);
        QCOMPARE(regionsOf(again), QStringList({"a:1", "c:-1"}));
        QVERIFY(!kept.isEmpty());
        QCOMPARE(readAll(kept), before);
        // The edit that was applied is journaled again on its own.
        QCOMPARE(again.journalEntries(), 1);
        QVERIFY(QFile::exists(journal));
        again.discardJournal();
        QFile::remove(kept);
    }

    // A journal of the earlier format names regions by index only: an edit
    // whose region is where it says is applied, one whose index now holds
    // another region is refused with the rest, kept aside.
    void indexOnlyJournal()
    {
        const QString journal = NxPageJournal::pathFor(xml("old"));
        const QJsonObject header{{"journal", 1}, {"gt", xml("old")}, {"image", image("old")}, {"base", "d1"}};
        auto replace = [](int index, const NxGtRegion &before, int type) {
            const NxGtRegion r = before;
            QJsonArray pts;
            for (const NxVector &v : r.polygon)
                pts << double(v.x) << double(v.y);
            QJsonObject b{{"kind", r.kind}, {"type", r.contentType}, {"table", r.tableFlag},
                          {"text", QString::fromStdString(r.text)}, {"attr", r.attrType}, {"area", r.area},
                          {"uid", index + 1}, {"pts", pts}};
            QJsonObject a = b;
            a["type"] = type;
            QJsonObject step{{"step", "replaceRegion"}, {"index", index}, {"before", b}, {"after", a}};
            return QJsonDocument(QJsonObject{{"edit", "Manuscript"}, {"steps", QJsonArray{step}}})
                .toJson(QJsonDocument::Compact);
        };
        const std::unique_ptr<NxGT> file = filePage({"a", "b", "c"}, "d1");
        QFile out(journal);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + "\n");
        out.write(replace(1, file->regions[1], 2) + "\n");
        // Made on a page where "c" was at index 1.
        out.write(replace(1, file->regions[2], 3) + "\n");
        out.close();

        NxPageDocument doc(filePage({"a", "b", "c"}, "d1"), image("old"), xml("old"));
        QString kept;
        int refused = 0;
        QCOMPARE(doc.restoreJournal(nullptr, &kept, &refused), 1);
        QCOMPARE(refused, 1);
        QCOMPARE(regionsOf(doc), QStringList({"a:-1", "b:2", "c:-1"}));
        QVERIFY(QFile::exists(kept));
        doc.discardJournal();
        QFile::remove(kept);
    }

    // A record line that is whole but not a record: what follows is not
    // read, so the journal is kept aside too.
    void damagedLineKeepsTheJournal()
    {
        {
            NxPageDocument doc(filePage({"a", "b"}, "d1"), image("bad"), xml("bad"));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 0, typed(doc.region(0), 1), "Printed")));
        }
        const QString journal = NxPageJournal::pathFor(xml("bad"));
        QFile out(journal);
        QVERIFY(out.open(QIODevice::Append));
        out.write("{not a record\n{\"edit\":\"x\",\"steps\":[]}\n");
        out.close();
        NxPageDocument doc(filePage({"a", "b"}, "d1"), image("bad"), xml("bad"));
        QString kept;
        int refused = 0;
        QCOMPARE(doc.restoreJournal(nullptr, &kept, &refused), 1);
        QVERIFY(refused > 0);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(regionsOf(doc), QStringList({"a:1", "b:-1"}));
        doc.discardJournal();
        QFile::remove(kept);
    }

    // The journal lost the edit that gave "a" its first new text: the next
    // edit names the right region but describes content the file does not
    // hold. Applied, it would stand on the file's "a", and undoing it would
    // bring back a text the page never had; the journal is kept aside.
    void editOfContentTheRegionDoesNotHoldIsRefused()
    {
        {
            NxPageDocument doc(filePage({"a", "b"}, "d1"), image("lost"), xml("lost"));
            NxGtRegion first = doc.region(0);
            first.text = "first";
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 0, first, "Text")));
            NxGtRegion second = doc.region(0);
            second.text = "second";
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 0, second, "Text")));
        }
        const QString journal = NxPageJournal::pathFor(xml("lost"));
        QList<QByteArray> lines = readAll(journal).split('\n');
        QCOMPARE(lines.size(), 4);
        lines.removeAt(1);
        QFile out(journal);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(lines.join('\n'));
        out.close();

        NxPageDocument doc(filePage({"a", "b"}, "d1"), image("lost"), xml("lost"));
        QString kept;
        int refused = 0;
        QCOMPARE(doc.restoreJournal(nullptr, &kept, &refused), 0);
        QCOMPARE(refused, 1);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(regionsOf(doc), QStringList({"a:-1", "b:-1"}));
        doc.discardJournal();
        QFile::remove(kept);
    }

    // The file keeps outlines as text: read back, a corner may lie a little
    // off the one the journal's edit describes. The edit is restored, and
    // undoing it brings back the region as read, not the journal's copy.
    void undoOfARestoredEditGivesTheRegionAsRead()
    {
        {
            NxPageDocument doc(filePage({"a", "b"}, "d1"), image("near"), xml("near"));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 1, typed(doc.region(1), 2), "Manuscript")));
        }
        std::unique_ptr<NxGT> read = filePage({"a", "b"}, "d1");
        read->regions[1].polygon[2] = NxVector(read->regions[1].polygon[2].x + 0.5f, 5.25f);
        const std::vector<NxVector> asRead = read->regions[1].polygon;
        NxPageDocument doc(std::move(read), image("near"), xml("near"));
        QString kept;
        int refused = 0;
        QCOMPARE(doc.restoreJournal(nullptr, &kept, &refused), 1);
        QCOMPARE(refused, 0);
        QCOMPARE(regionsOf(doc), QStringList({"a:-1", "b:2"}));
        doc.undo();
        QCOMPARE(regionsOf(doc), QStringList({"a:-1", "b:-1"}));
        QVERIFY(doc.region(1).polygon == asRead);
        doc.discardJournal();
    }

    // Regions the file does not key (no word, no id) get the journal's
    // identities by their place alone. With "a" gone, "b" takes the place
    // "a" had: the deletion of "a" must not delete "b", and the change of
    // "b" (now without a region the journal knows) is refused with it.
    void regionMatchedByPlaceMustBeTheOneDescribed()
    {
        {
            NxPageDocument doc(unkeyed({"a", "b"}), image("place"), xml("place"));
            QVERIFY(doc.push(NxPageCommand::deleteRegion(&doc, 0)));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 0, typed(doc.region(0), 2), "Manuscript")));
        }
        NxGtRegion b = box(20.f, "b");
        auto page = unkeyed({});
        page->regions.push_back(b);
        NxPageDocument doc(std::move(page), image("place"), xml("place"));
        QString kept;
        int refused = 0;
        QCOMPARE(doc.restoreJournal(nullptr, &kept, &refused), 0);
        QCOMPARE(refused, 2);
        QCOMPARE(regionsOf(doc), QStringList({"b:-1"}));
        doc.discardJournal();
        QFile::remove(kept);
    }

    // A damaged header lists a region known by place twice: the regions the
    // file does not key keep the file's order, so that the journal the
    // restore leaves finds each of them at its place again.
    void unkeyedRegionsKeepTheFileOrderWhenTheHeaderRepeatsOne()
    {
        const QStringList words{"a", "b", "c", "d"};
        QString path;
        {
            NxPageDocument doc(unkeyed(words), image("repeat"), xml("repeat"));
            QVERIFY(doc.push(NxPageCommand::changeRegion(&doc, 3, typed(doc.region(3), 2), "Manuscript")));
            path = doc.journalPath();
        }
        QList<QByteArray> lines = readAll(path).split('\n');
        QJsonObject header = QJsonDocument::fromJson(lines[0]).object();
        QJsonArray base = header.value("regions").toArray();
        QCOMPARE(base.size(), 4);
        base[2] = base[0];
        header["regions"] = base;
        lines[0] = QJsonDocument(header).toJson(QJsonDocument::Compact);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(lines.join('\n'));
        }

        NxPageDocument doc(unkeyed(words), image("repeat"), xml("repeat"));
        QString kept;
        int refused = 0;
        const int applied = doc.restoreJournal(nullptr, &kept, &refused);
        QVERIFY(applied >= 0);
        const QStringList restored = regionsOf(doc);
        QCOMPARE(restored.size(), 4);
        for (int k = 0; k < 4; ++k)
            QVERIFY2(restored[k].startsWith(words[k] + ":"), qPrintable(restored.join(' ')));
        QFile::remove(kept);

        NxPageDocument again(unkeyed(words), image("repeat"), xml("repeat"));
        QString keptAgain;
        int refusedAgain = -1;
        QCOMPARE(again.restoreJournal(nullptr, &keptAgain, &refusedAgain), applied);
        QCOMPARE(refusedAgain, 0);
        QCOMPARE(regionsOf(again), restored);
        again.discardJournal();
    }
};

GLYPHMARK_TEST_MAIN(TestJournalRestore)
#include "tst_journalrestore.moc"
