#include "document/NxPageHistory.h"

#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"
#include "nxcore/NxDisposal.h"

#include <QFileInfo>

namespace mrk {

NxPageHistory::NxPageHistory(int keep, QObject *parent)
    : QObject(parent), keep(keep)
{
}

NxPageHistory::~NxPageHistory() = default;

NxPageDocument *NxPageHistory::findByImage(const QString &imagePath) const
{
    for (const auto &d : documents) {
        if (d->imagePath() == imagePath)
            return d.get();
    }
    return nullptr;
}

NxPageDocument *NxPageHistory::pendingSaveOf(const QString &xmlPath) const
{
    // Oldest first: saves of one file end in the order they were started.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        if ((*it)->pendingSaves() > 0 && (*it)->xmlPath() == xmlPath)
            return it->get();
    }
    return nullptr;
}

NxPageDocument *NxPageHistory::open(std::unique_ptr<NxGT> page, const QString &imagePath, const QString &xmlPath,
                                    bool *reused)
{
    if (reused)
        *reused = false;
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        NxPageDocument *d = it->get();
        if (d->imagePath() != imagePath)
            continue;
        // The kept page is only good while the file is what it was last
        // read or written as.
        // A picture without a file has nothing to be the same as.
        if (page && !imagePath.isEmpty() && d->pendingSaves() == 0 && d->baseDigest() == page->fileDigest) {
            // The page read again is not needed; a page of many regions takes
            // a while to free.
            NxDisposal::later(std::move(page));
            documents.splice(documents.begin(), documents, it);
            if (reused)
                *reused = true;
            trim(d);
            return d;
        }
        if (d->pendingSaves() == 0)
            drop(it);
        break;
    }
    auto doc = std::make_unique<NxPageDocument>(std::move(page), imagePath, xmlPath);
    NxPageDocument *d = doc.get();
    documents.push_front(std::move(doc));
    trim(d);
    return d;
}

std::vector<NxPageDocument *> NxPageHistory::all() const
{
    std::vector<NxPageDocument *> list;
    for (const auto &d : documents)
        list.push_back(d.get());
    return list;
}

void NxPageHistory::remove(NxPageDocument *document)
{
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        if (it->get() == document) {
            drop(it);
            return;
        }
    }
}

std::list<std::unique_ptr<NxPageDocument>>::iterator
NxPageHistory::drop(std::list<std::unique_ptr<NxPageDocument>>::iterator it)
{
    // The view may still show the page while the next one is bound; it goes
    // once the event loop comes back.
    (*it)->deleteLater();
    it->release();
    return documents.erase(it);
}

void NxPageHistory::trim(const NxPageDocument *current)
{
    int kept = 0;
    for (auto it = documents.begin(); it != documents.end();) {
        NxPageDocument *d = it->get();
        const bool needed = d == current || d->isModified() || d->pendingSaves() > 0;
        if (needed || kept < keep) {
            ++kept;
            ++it;
        } else {
            it = drop(it);
        }
    }
}

} // namespace mrk
