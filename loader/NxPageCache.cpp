/*
 * Keeps decoded pages in a hash by path and ranks them by a counter that find and both put methods
 * advance. Storing a page evicts nothing; the budget takes effect only in trim. An entry may hold
 * an image, an extra part or both, and its stamp is compared with the disk only while it has an
 * image.
 */
#include "loader/NxPageCache.h"

#include <algorithm>
#include <vector>

namespace mrk {

// The pointer leads into the hash, so use it before entries are added or removed.
NxPageCache::Entry* NxPageCache::find(const QString& path)
{
    auto it = entries.find(path);
    if (it == entries.end())
        return nullptr;
    // putExtra sets no stamp, so an entry it made alone has nothing to compare.
    if (!it->image.isNull() && it->stamp != NxFileStamp::of(path)) {
        entries.erase(it);
        return nullptr;
    }
    it->lastUse = ++clock;
    return &*it;
}

void NxPageCache::putImage(const QString& path, const QImage& image, const NxFileStamp& stamp)
{
    Entry& entry = entries[path];
    // The extra part goes with one state of the file; a different stamp drops it.
    if (entry.stamp != stamp)
        entry.extra.reset();
    entry.image = image;
    entry.stamp = stamp;
    entry.lastUse = ++clock;
}

void NxPageCache::putExtra(const QString& path, std::shared_ptr<NxPageExtra> extra)
{
    Entry& entry = entries[path];
    entry.extra = std::move(extra);
    entry.lastUse = ++clock;
}

std::shared_ptr<NxPageExtra> NxPageCache::takeExtra(const QString& path)
{
    auto it = entries.find(path);
    if (it == entries.end())
        return nullptr;
    std::shared_ptr<NxPageExtra> extra = std::move(it->extra);
    it->extra.reset();
    // Without an image, nothing is left to keep once the extra part is gone.
    if (it->image.isNull())
        entries.erase(it);
    return extra;
}

void NxPageCache::remove(const QString& path)
{
    entries.remove(path);
}

qint64 NxPageCache::bytesOf(const Entry& entry)
{
    return entry.image.isNull() ? 0 : entry.image.sizeInBytes();
}

qint64 NxPageCache::bytesUsed(const QString& shown) const
{
    qint64 used = 0;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key() != shown)
            used += bytesOf(*it);
    }
    return used;
}

qint64 NxPageCache::room(const QString& shown, const QStringList& keep) const
{
    qint64 used = 0;
    for (const QString& path : keep) {
        auto it = entries.constFind(path);
        if (path != shown && it != entries.cend())
            used += bytesOf(*it);
    }
    // Negative when the kept pages alone exceed the budget: with 100, pages of 60 and 70 bytes
    // give -30.
    return budget - used;
}

void NxPageCache::trim(const QString& shown, const QStringList& keep)
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->image.isNull() && it->stamp != NxFileStamp::of(it.key()))
            it = entries.erase(it);
        else
            ++it;
    }

    qint64 used = bytesUsed(shown);
    if (used <= budget)
        return;

    // Others first, oldest first; then the pages to keep, the last named first.
    std::vector<std::pair<quint64, QString>> others;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key() != shown && !keep.contains(it.key()))
            others.emplace_back(it->lastUse, it.key());
    }
    // Each use gets its own clock value, so the path never decides the order.
    std::sort(others.begin(), others.end());
    std::vector<QString> order;
    for (const auto& other : others)
        order.push_back(other.second);
    for (int i = int(keep.size()) - 1; i >= 0; --i) {
        if (keep.at(i) != shown)
            order.push_back(keep.at(i));
    }

    for (const QString& path : order) {
        if (used <= budget)
            break;
        auto it = entries.find(path);
        // A path in keep may have no entry, or be named twice and already dropped.
        if (it == entries.end())
            continue;
        // An entry without an image frees 0 bytes but still goes when its turn comes.
        used -= bytesOf(*it);
        entries.erase(it);
    }
}

} // namespace mrk
