// Crash journals restored onto pages read back from their files. Each input
// makes a page (its regions, and how the file keys them: word positions,
// PAGE element ids or nothing) and a journal: either the input's own bytes,
// or the journal a real page document writes while random edits, undos,
// redos and saves are made on it, then maybe damaged (lines dropped,
// doubled or swapped, numbers changed, bytes cut or flipped) and restored
// onto the file's page read in another order or with a region missing.
//   byte 0  the journal: the input's bytes (0), or made by edits (1-3;
//           1 is never damaged)
//   byte 1  the page: its size and how its regions are keyed
//   then    the regions, the edits and the damage, or the journal's bytes
//
// What must hold: a journal that is the page's own, undamaged, restores to
// exactly the page before the crash; any journal either applies or is kept
// aside untouched, and never puts an edit on a region the journal did not
// name for it. That is checked by identity: each region's text is its
// file's, or one the journal gave the region it names for that key.

#include "FuzzSupport.h"

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "document/NxPageJournal.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxGT.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

QTemporaryDir* workDir = nullptr;

using fuzz::Input;

enum class Keys { Words, PageIds, None, Mixed };

// What a region is known by in its file: a word position, a PAGE id, or
// nothing ("").
std::string keyOf(const mrk::NxGtRegion& r)
{
    if (!r.sourceId.empty())
        return "id:" + r.sourceId;
    if (r.sourceWord >= 0)
        return "word:" + std::to_string(r.sourceWord);
    return std::string();
}

mrk::NxGtRegion box(float x, float y, const std::string& text, int type)
{
    mrk::NxGtRegion r(std::vector<NxVector>{NxVector(x, y), NxVector(x + 12, y), NxVector(x + 12, y + 6),
                                            NxVector(x, y + 6)},
                      0);
    r.text = text;
    r.contentType = type;
    return r;
}

// A page as the loader reads it from a file in state digest.
std::unique_ptr<mrk::NxGT> filePage(const std::vector<mrk::NxGtRegion>& regions, const std::string& digest)
{
    auto page = std::make_unique<mrk::NxGT>("fuzz.png");
    page->regions = regions;
    page->fileDigest = digest;
    return page;
}

// The page as it is, region by region, for comparison.
struct Region {
    std::string key, text;
    int type, table, attr;
    std::vector<std::pair<float, float>> corners;
    bool operator==(const Region& o) const
    {
        return text == o.text && type == o.type && table == o.table && attr == o.attr && corners == o.corners;
    }
};

std::vector<Region> regionsOf(const mrk::NxPageDocument& doc)
{
    const std::unique_ptr<mrk::NxGT> snapshot = doc.snapshotForSave();
    std::vector<Region> list;
    for (const mrk::NxGtRegion& r : snapshot->regions) {
        Region c{keyOf(r), r.text, r.contentType, r.tableFlag, r.attrType, {}};
        for (const NxVector& v : r.polygon)
            c.corners.emplace_back(v.x, v.y);
        list.push_back(c);
    }
    return list;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    FUZZ_REQUIRE(f.open(QIODevice::WriteOnly));
    FUZZ_REQUIRE(f.write(bytes) == bytes.size());
}

// ------------------------------------------------------------------ edits

// Random edits on a page document as the view and panels make them, with
// undo, redo and saves between; every region a change touches gets a text
// of its own, so that the restore's placement can be told by the text.
// Returns the page's file state after the last save (its regions in file
// order, keyed, and its digest).
std::vector<mrk::NxGtRegion> edit(mrk::NxPageDocument& doc, Input& in, Keys keys, std::string* digest)
{
    std::vector<mrk::NxGtRegion> file;
    const std::unique_ptr<mrk::NxGT> start = doc.snapshotForSave();
    file = start->regions;
    int made = 0;
    int saves = 0;
    const int count = in.byte() % 16;
    for (int e = 0; e < count && !in.done(); ++e) {
        const uint8_t op = in.byte();
        const int n = doc.regionCount();
        const int i = n ? in.byte() % n : 0;
        const std::string text = "e" + std::to_string(++made);
        switch (op % 11) {
        case 0:
            doc.push(mrk::NxPageCommand::addRegion(&doc, box(float(in.byte()), float(in.byte()), text, 1 + op % 6),
                                                   "Add"));
            break;
        case 1:
        case 2:
            if (n) {
                mrk::NxGtRegion after = doc.region(i);
                after.text = text;
                if (op & 0x10)
                    after.contentType = 1 + (op >> 5) % 6;
                if (op & 0x20)
                    after.polygon.front() = NxVector(float(in.byte()), float(in.byte()));
                doc.push(mrk::NxPageCommand::changeRegion(&doc, i, after, "Change"));
            }
            break;
        case 3:
            if (n)
                doc.push(mrk::NxPageCommand::deleteRegion(&doc, i));
            break;
        case 4:
            if (n > 1)
                doc.push(mrk::NxPageCommand::moveRegion(&doc, i, in.byte() % n));
            break;
        case 5: {
            std::vector<int> order(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                order[size_t(k)] = k;
            for (int k = n - 1; k > 0; --k)
                std::swap(order[size_t(k)], order[size_t(in.byte() % (k + 1))]);
            if (mrk::NxPageCommand* c = mrk::NxPageCommand::reorderRegions(&doc, order, "Reorder"))
                doc.push(c);
            break;
        }
        case 6:
            if (n)
                doc.push(mrk::NxPageCommand::regionToLine(&doc, i, NxLine(0, 0, 10, 10)));
            break;
        case 7:
            doc.push(mrk::NxPageCommand::setPageTypes(&doc, op % 3, (op >> 2) % 4, "Types"));
            break;
        case 8:
            doc.undo();
            break;
        case 9:
            doc.redo();
            break;
        case 10: {
            // A save: the file gets the page's regions in the page's order.
            const std::unique_ptr<mrk::NxGT> saved = doc.snapshotForSave();
            doc.saveStarted();
            mrk::NxSaveReport report;
            report.written = !(op & 0x80);
            if (report.written) {
                *digest = "saved" + std::to_string(++saves);
                report.digest = *digest;
                file = saved->regions;
                if (keys == Keys::PageIds) {
                    for (size_t k = 0; k < file.size(); ++k) {
                        if (file[k].sourceId.empty())
                            file[k].sourceId = "new" + std::to_string(saves) + "-" + std::to_string(k);
                        report.regionIds.push_back(file[k].sourceId);
                    }
                } else {
                    report.source = std::make_shared<const NxFontAttr>();
                    for (size_t k = 0; k < file.size(); ++k) {
                        file[k].sourceWord = int(k);
                        file[k].sourceId.clear();
                        report.sourceWords.push_back(int(k));
                    }
                }
            }
            doc.saveFinished(report);
            break;
        }
        }
    }
    return file;
}

// --------------------------------------------------------------- damage

QByteArray damaged(const QByteArray& journal, Input& in, bool* changed)
{
    QList<QByteArray> lines = journal.split('\n');
    const int count = in.byte() % 4;
    for (int d = 0; d < count && lines.size() > 1; ++d) {
        const uint8_t op = in.byte();
        const int i = 1 + in.byte() % (lines.size() - 1);
        const int j = 1 + in.byte() % (lines.size() - 1);
        *changed = true;
        switch (op % 6) {
        case 0: lines.removeAt(i); break;
        case 1: lines.insert(i, lines[i]); break;
        case 2: lines.swapItemsAt(i, j); break;
        case 3: {
            // A number in the line (an index, an identity, a word) changed.
            QByteArray& line = lines[op & 0x80 ? 0 : i];
            int digits = 0;
            for (int k = 0; k < line.size(); ++k) {
                if (line[k] >= '0' && line[k] <= '9' && ++digits == 1 + in.byte() % 24) {
                    line[k] = char('0' + in.byte() % 10);
                    break;
                }
            }
            break;
        }
        case 4: {
            QByteArray& line = lines[i];
            line.truncate(in.byte() % (line.size() + 1));
            break;
        }
        default: {
            QByteArray& line = lines[i];
            if (!line.isEmpty())
                line[in.byte() % line.size()] = char(in.byte());
            break;
        }
        }
    }
    return lines.join('\n');
}

// --------------------------------------------------------------- oracle

// The texts each key may carry after a restore of this journal: the file's
// own, and those the journal's steps give the identities its header lists
// for that key. A step that names no identity is placed by the content it
// says it replaces: its text counts for every key whose texts hold that.
struct Allowed {
    std::map<std::string, std::set<std::string>> byKey;
    std::set<std::string> anyText;
};

Allowed allowedTexts(const mrk::NxPageJournal::Contents& journal, const std::vector<mrk::NxGtRegion>& read)
{
    Allowed allowed;
    std::map<int, std::set<std::string>> keysOf;
    if (journal.format >= 2) {
        for (const QJsonValue& v : journal.regions) {
            const QJsonArray entry = v.toArray();
            const int uid = entry.isEmpty() ? 0 : entry[0].toInt();
            if (uid <= 0 || entry.size() < 2)
                continue;
            if (entry[1].isString())
                keysOf[uid].insert("id:" + entry[1].toString().toStdString());
            else if (entry[1].isDouble())
                keysOf[uid].insert("word:" + std::to_string(entry[1].toInt()));
        }
    } else {
        // Without identities in its header, the page's own (1, 2, ... in the
        // order read) are the ones a record can name.
        for (size_t k = 0; k < read.size(); ++k)
            keysOf[int(k) + 1].insert(keyOf(read[k]));
    }
    for (const mrk::NxGtRegion& r : read) {
        allowed.byKey[keyOf(r)].insert(r.text);
        allowed.anyText.insert(r.text);
    }

    struct Unnamed {
        std::string before, after;
    };
    std::vector<Unnamed> unnamed;
    for (const QJsonObject& record : journal.records) {
        for (const QJsonValue& v : record.value("steps").toArray()) {
            const QJsonObject step = v.toObject();
            const QString kind = step.value("step").toString();
            const std::string after = step.value("after").toObject().value("text").toString().toStdString();
            if (kind != "insertRegion" && kind != "replaceRegion")
                continue;
            allowed.anyText.insert(after);
            int uid = step.value("region").toInt(0);
            if (uid <= 0 && kind == "insertRegion")
                uid = step.value("after").toObject().value("uid").toInt();
            if (uid > 0) {
                for (const std::string& key : keysOf[uid])
                    allowed.byKey[key].insert(after);
            } else {
                unnamed.push_back({step.value("before").toObject().value("text").toString().toStdString(), after});
            }
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& entry : allowed.byKey) {
            for (const Unnamed& u : unnamed) {
                if (entry.second.count(u.before) && entry.second.insert(u.after).second)
                    grew = true;
            }
        }
    }
    return allowed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    workDir = new QTemporaryDir(base + "/glyphmark-fuzz-journal-XXXXXX");
    qputenv("XDG_DATA_HOME", QFile::encodeName(workDir->filePath("data")));
    // Its files are in memory: gone with the process, not left behind.
    std::atexit([] { delete workDir; });
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t mode = in.byte() % 4;
    const uint8_t shape = in.byte();
    const Keys keys = Keys(shape % 4);
    const int regionCount = (shape >> 2) % 10;

    const QString image = workDir->filePath("page.png");
    const QString xml = workDir->filePath("page_attributes.xml");
    const QString journalPath = mrk::NxPageJournal::pathFor(xml);
    QDir(QFileInfo(journalPath).path()).removeRecursively();

    // The page as its file holds it.
    std::vector<mrk::NxGtRegion> regions;
    for (int k = 0; k < regionCount; ++k) {
        mrk::NxGtRegion r = box(float(20 * k), float(in.byte() % 50), "w" + std::to_string(k), in.byte() % 8 - 1);
        const bool keyed = keys == Keys::Words || keys == Keys::PageIds || (keys == Keys::Mixed && (k & 1));
        if (keyed && keys == Keys::PageIds)
            r.sourceId = "r" + std::to_string(k);
        else if (keyed)
            r.sourceWord = k;
        regions.push_back(r);
    }
    std::string digest = "d1";

    bool exact = false;
    std::vector<Region> expected;
    if (mode == 0) {
        writeFile(journalPath, in.rest());
    } else {
        std::vector<mrk::NxGtRegion> file;
        {
            mrk::NxPageDocument doc(filePage(regions, digest), image, xml);
            file = edit(doc, in, keys, &digest);
            expected = regionsOf(doc);
            // The process dies here: the journal stays as it is on disk.
        }
        regions = file;
        const QByteArray journal = readFile(journalPath);
        bool changed = false;
        const uint8_t reading = in.byte();
        if (mode >= 2 && !journal.isEmpty())
            writeFile(journalPath, damaged(journal, in, &changed));
        const bool unkeyed = std::any_of(regions.begin(), regions.end(),
                                         [](const mrk::NxGtRegion& r) { return keyOf(r).empty(); });
        // The file read in another order: keyed regions are found by key.
        if ((reading & 1) && !unkeyed)
            std::reverse(regions.begin(), regions.end());
        // A region the journal's file state had is not there.
        if ((reading & 2) && !regions.empty()) {
            regions.erase(regions.begin() + (reading >> 2) % regions.size());
            changed = true;
        }
        exact = !changed;
    }

    const QByteArray before = readFile(journalPath);
    const bool hadJournal = QFile::exists(journalPath);
    mrk::NxPageDocument doc(filePage(regions, digest), image, xml);
    const mrk::NxPageJournal::Contents contents = mrk::NxPageJournal(xml).read();
    const std::vector<Region> initial = regionsOf(doc);

    QString stale;
    int refused = -1;
    const int applied = doc.restoreJournal(nullptr, &stale, &refused);
    const std::vector<Region> restored = regionsOf(doc);

    // FUZZ_TRACE=1 tells what each input did (for reading a corpus).
    static const bool trace = qEnvironmentVariableIsSet("FUZZ_TRACE");
    if (trace)
        std::fprintf(stderr, "journal mode %d: %d records, applied %d, refused %d, exact %d\n", mode,
                     int(contents.records.size()), applied, refused, int(exact));
    if (applied < 0) {
        // Not this page's journal: kept aside whole, the page as read.
        FUZZ_REQUIRE(hadJournal && !stale.isEmpty() && readFile(stale) == before);
        FUZZ_REQUIRE(restored == initial);
        FUZZ_REQUIRE(!exact || contents.records.isEmpty());
        QFile::remove(stale);
        return 0;
    }
    FUZZ_REQUIRE(refused >= 0);
    FUZZ_REQUIRE(applied <= int(contents.records.size()));
    if (refused > 0 || contents.damaged || applied < int(contents.records.size())) {
        FUZZ_REQUIRE(!stale.isEmpty() && readFile(stale) == before);
        FUZZ_REQUIRE(applied + refused == int(contents.records.size()) || contents.damaged);
    } else {
        FUZZ_REQUIRE(stale.isEmpty());
    }
    auto show = [](const char* what, const std::vector<Region>& list) {
        std::fprintf(stderr, "%s:", what);
        for (const Region& r : list)
            std::fprintf(stderr, " [%s %s t%d a%d]", r.key.c_str(), r.text.c_str(), r.type, r.attr);
        std::fprintf(stderr, "\n");
    };
    auto byKeyAndText = [](const Region& a, const Region& b) {
        return a.key != b.key ? a.key < b.key : a.text < b.text;
    };
    if (exact && contents.records.isEmpty()) {
        // Everything was saved: the page is the file's, in the order read.
        std::vector<Region> saved = expected;
        std::vector<Region> now = restored;
        std::sort(saved.begin(), saved.end(), byKeyAndText);
        std::sort(now.begin(), now.end(), byKeyAndText);
        FUZZ_REQUIRE(now == saved);
    } else if (exact) {
        FUZZ_REQUIRE(refused == 0 && stale.isEmpty());
        FUZZ_REQUIRE(applied == int(contents.records.size()));
        if (!(restored == expected)) {
            show("expected", expected);
            show("restored", restored);
            show("read", initial);
            std::fprintf(stderr, "journal:\n%s\n", before.constData());
        }
        FUZZ_REQUIRE(restored == expected);
    }

    // No edit on a region it was not made on, and no word of the file
    // claimed by two regions (a save would write one over the other).
    const Allowed allowed = allowedTexts(contents, regions);
    std::set<std::string> keysSeen;
    for (const Region& r : restored) {
        if (r.key.empty()) {
            FUZZ_REQUIRE(allowed.anyText.count(r.text));
            continue;
        }
        FUZZ_REQUIRE(keysSeen.insert(r.key).second);
        const auto it = allowed.byKey.find(r.key);
        FUZZ_REQUIRE(it != allowed.byKey.end() && it->second.count(r.text));
    }

    // The journal the restore left restores the same page again.
    if (applied > 0) {
        const QByteArray left = readFile(journalPath);
        mrk::NxPageDocument again(filePage(regions, digest), image, xml);
        QString staleAgain;
        int refusedAgain = -1;
        FUZZ_REQUIRE(again.restoreJournal(nullptr, &staleAgain, &refusedAgain) == applied);
        FUZZ_REQUIRE(refusedAgain == 0 && staleAgain.isEmpty());
        // Regions the file does not key are matched by their place; one a
        // damaged header gave no identity goes to the end, and the next
        // restore may find them in another order (their contents the same).
        std::vector<Region> sortedAgain = regionsOf(again);
        std::vector<Region> sortedRestored = restored;
        const bool unkeyedRegions = std::any_of(restored.begin(), restored.end(),
                                                [](const Region& r) { return r.key.empty(); });
        if (unkeyedRegions) {
            std::sort(sortedAgain.begin(), sortedAgain.end(), byKeyAndText);
            std::sort(sortedRestored.begin(), sortedRestored.end(), byKeyAndText);
        }
        if (!(sortedAgain == sortedRestored)) {
            show("again", regionsOf(again));
            show("restored", restored);
            show("read", initial);
            std::fprintf(stderr, "journal before:\n%s\nleft by the restore:\n%s\n", before.constData(),
                         left.constData());
        }
        FUZZ_REQUIRE(sortedAgain == sortedRestored);
    }

    // Undoing every restored edit gives the page as read (in the order the
    // journal's file state had), redoing them the restored page again.
    for (int k = 0; k < applied; ++k)
        doc.undo();
    std::vector<Region> undone = regionsOf(doc);
    std::vector<Region> read = initial;
    std::sort(undone.begin(), undone.end(), byKeyAndText);
    std::sort(read.begin(), read.end(), byKeyAndText);
    if (!(undone == read)) {
        show("undone", undone);
        show("read", read);
        show("restored", restored);
        std::fprintf(stderr, "applied %d refused %d journal:\n%s\n", applied, refused, before.constData());
    }
    FUZZ_REQUIRE(undone == read);
    for (int k = 0; k < applied; ++k)
        doc.redo();
    FUZZ_REQUIRE(regionsOf(doc) == restored);

    doc.discardJournal();
    if (!stale.isEmpty())
        QFile::remove(stale);
    return 0;
}
