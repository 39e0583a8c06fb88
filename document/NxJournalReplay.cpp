#include "document/NxJournalReplay.h"

#include "document/NxPageCommand.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace mrk {

namespace {

// Whether a region read back from the file is the one a step without an
// identity describes. Outlines only roughly: a file keeps them as text.
bool looksLike(const NxGtRegion &a, const NxGtRegion &b)
{
    if (a.text != b.text || a.contentType != b.contentType || a.tableFlag != b.tableFlag
        || a.polygon.size() != b.polygon.size())
        return false;
    for (size_t i = 0; i < a.polygon.size(); ++i) {
        if (std::abs(a.polygon[i].x - b.polygon[i].x) > 1 || std::abs(a.polygon[i].y - b.polygon[i].y) > 1)
            return false;
    }
    return true;
}

// Whether a region as read is the one an edit describes: its text and, up
// to what a file keeps of it, its outline. Its other fields are not asked:
// not every file format keeps each of them as it was.
bool sameWords(const NxGtRegion &a, const NxGtRegion &b)
{
    if (a.text != b.text || a.polygon.size() != b.polygon.size())
        return false;
    for (size_t i = 0; i < a.polygon.size(); ++i) {
        if (std::abs(a.polygon[i].x - b.polygon[i].x) > 1 || std::abs(a.polygon[i].y - b.polygon[i].y) > 1)
            return false;
    }
    return true;
}

} // namespace

int NxJournalReplay::highestUid(const QList<QJsonObject> &records)
{
    int top = 0;
    for (const QJsonObject &record : records) {
        for (const QJsonValue &v : record.value(QStringLiteral("steps")).toArray()) {
            const QJsonObject step = v.toObject();
            top = std::max(top, step.value(QStringLiteral("region")).toInt());
            for (const char *side : {"before", "after"})
                top = std::max(top, step.value(QLatin1String(side)).toObject().value(QStringLiteral("uid")).toInt());
        }
    }
    return top;
}

int NxJournalReplay::adoptIdentities(std::vector<NxGtRegion> &regions, const QJsonArray &base, int highestUid,
                                     std::unordered_map<int, int> &sourceWordOf,
                                     std::unordered_map<int, std::string> &sourceIdOf,
                                     std::unordered_set<int> &guessedUids)
{
    std::unordered_map<std::string, int> byId;
    std::unordered_map<int, int> byWord;
    std::unordered_map<int, int> rank;
    int top = highestUid;
    for (int p = 0; p < base.size(); ++p) {
        const QJsonArray entry = base[p].toArray();
        const int uid = entry.isEmpty() ? 0 : entry[0].toInt();
        if (uid <= 0 || rank.count(uid))
            continue;
        rank[uid] = p;
        top = std::max(top, uid);
        if (entry.size() > 1 && entry[1].isString())
            byId[entry[1].toString().toStdString()] = uid;
        else if (entry.size() > 1 && entry[1].isDouble())
            byWord[entry[1].toInt()] = uid;
    }

    std::unordered_map<int, int> wordOf;
    std::unordered_map<int, std::string> idOf;
    std::unordered_set<int> used;
    std::unordered_set<int> guessed;
    std::vector<int> fresh;
    // Regions known by neither (a page not read from a file) are taken in
    // the order both list them. An identity the header repeats (a damaged
    // header) counts at its first place only: taken at a later one, the
    // region it goes to would be sorted before those the file has ahead of
    // it, and the next journal would list them out of the file's order.
    std::vector<int> unkeyed;
    for (int p = 0; p < base.size(); ++p) {
        const QJsonArray entry = base[p].toArray();
        const int uid = entry.size() == 1 ? entry[0].toInt() : 0;
        if (uid > 0 && rank.at(uid) == p)
            unkeyed.push_back(uid);
    }
    size_t nextUnkeyed = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const int old = regions[i].uid;
        const auto id = sourceIdOf.find(old);
        const auto word = sourceWordOf.find(old);
        int uid = 0;
        if (id != sourceIdOf.end()) {
            const auto found = byId.find(id->second);
            uid = found == byId.end() ? 0 : found->second;
        } else if (word != sourceWordOf.end()) {
            const auto found = byWord.find(word->second);
            uid = found == byWord.end() ? 0 : found->second;
        } else if (nextUnkeyed < unkeyed.size()) {
            uid = unkeyed[nextUnkeyed++];
            guessed.insert(uid);
        }
        if (uid > 0 && !used.insert(uid).second)
            uid = 0;
        if (uid == 0)
            fresh.push_back(int(i));
        regions[i].uid = uid;
        if (id != sourceIdOf.end())
            idOf[i] = id->second;
        if (word != sourceWordOf.end())
            wordOf[i] = word->second;
    }
    // A region the journal does not know gets an identity no record uses.
    int nextUid = top + 1;
    for (const int i : fresh)
        regions[size_t(i)].uid = nextUid++;
    guessedUids.clear();
    for (const NxGtRegion &r : regions) {
        if (guessed.count(r.uid))
            guessedUids.insert(r.uid);
    }
    sourceIdOf.clear();
    sourceWordOf.clear();
    for (const auto &e : idOf)
        sourceIdOf[regions[size_t(e.first)].uid] = e.second;
    for (const auto &e : wordOf)
        sourceWordOf[regions[size_t(e.first)].uid] = e.second;

    // In the order the page had, which its file need not keep.
    const auto rankOf = [&rank](const NxGtRegion &r) {
        const auto it = rank.find(r.uid);
        return it == rank.end() ? std::numeric_limits<int>::max() : it->second;
    };
    std::stable_sort(regions.begin(), regions.end(),
                     [&rankOf](const NxGtRegion &a, const NxGtRegion &b) { return rankOf(a) < rankOf(b); });
    return nextUid;
}


bool NxJournalReplay::placeSteps(const std::vector<NxGtRegion> &regions, std::vector<NxPageStep> &steps,
                                 std::unordered_set<int> &untouchedUids, const std::unordered_set<int> &guessedUids)
{
    std::vector<int> order;
    order.reserve(regions.size());
    for (const NxGtRegion &r : regions)
        order.push_back(r.uid);
    const auto find = [&order](int uid) {
        const auto it = std::find(order.begin(), order.end(), uid);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    int placeholder = -1; // a region added by this edit whose identity is taken
    for (NxPageStep &s : steps) {
        const int count = int(order.size());
        switch (s.kind) {
        case NxPageStep::InsertRegion: {
            if (s.index < 0 || s.index > count)
                return false;
            int uid = s.uid > 0 ? s.uid : s.after.uid;
            if (uid > 0 && find(uid) >= 0) {
                // The journal names a region the page already has.
                if (s.uid > 0)
                    return false;
                uid = placeholder--;
            }
            order.insert(order.begin() + s.index, uid > 0 ? uid : placeholder--);
            break;
        }
        case NxPageStep::RemoveRegion:
        case NxPageStep::ReplaceRegion:
        case NxPageStep::MoveRegion: {
            int at = -1;
            if (s.uid > 0) {
                at = find(s.uid);
                // The region as read must be what the first edit of it says
                // it was; later edits describe it as the earlier ones left it.
                if (at >= 0 && s.kind != NxPageStep::MoveRegion && untouchedUids.count(s.uid)) {
                    const auto r = std::find_if(regions.begin(), regions.end(),
                                                [&s](const NxGtRegion &g) { return g.uid == s.uid; });
                    const bool same = r != regions.end()
                        && (guessedUids.count(s.uid) ? looksLike(*r, s.before) : sameWords(*r, s.before));
                    if (!same)
                        return false;
                    // Undone, the edit brings back the region as read, not
                    // the journal's near copy of it.
                    s.before = *r;
                    untouchedUids.erase(s.uid);
                }
            } else if (s.kind != NxPageStep::MoveRegion && s.index >= 0 && s.index < count) {
                // An index alone is trusted only where the region there is the one described.
                const int uid = order[size_t(s.index)];
                const auto r = std::find_if(regions.begin(), regions.end(),
                                            [uid](const NxGtRegion &g) { return g.uid == uid; });
                if (r != regions.end() && looksLike(*r, s.before)) {
                    at = s.index;
                    s.before = *r;
                    untouchedUids.erase(uid);
                }
            }
            if (at < 0)
                return false;
            s.index = at;
            if (s.kind == NxPageStep::RemoveRegion) {
                order.erase(order.begin() + at);
            } else if (s.kind == NxPageStep::MoveRegion) {
                if (s.to < 0 || s.to >= count)
                    return false;
                const int uid = order[size_t(at)];
                order.erase(order.begin() + at);
                order.insert(order.begin() + s.to, uid);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace mrk
