#include "loader/NxPageRequest.h"

#include <utility>

namespace mrk {

namespace {

// A page whose file changes while it is decoded is decoded again, this often at most.
constexpr int kMaxTries = 3;

} // namespace

NxPageRequest::NxPageRequest(quint64 serial, const QFileInfo& file, bool moveFolder, bool wantsExtra)
    : running(true)
    , serial(serial)
    , file(file)
    , path(file.absoluteFilePath())
    , moveFolder(moveFolder)
    , wantsExtra(wantsExtra)
{
}

void NxPageRequest::takeCachedImage(NxPageCache& cache)
{
    if (NxPageCache::Entry* entry = cache.find(path)) {
        if (!entry->image.isNull()) {
            image = entry->image;
            haveImage = true;
        }
    }
}

bool NxPageRequest::takeImage(const NxImageDecode::Result& decoded, bool steady)
{
    // The file changed while it was read: what came out may be torn.
    if (!decoded.skipped && !steady && ++imageTries < kMaxTries)
        return false;
    if (decoded.skipped)
        return false;
    image = decoded.image;
    error = decoded.error;
    haveImage = true;
    return true;
}

bool NxPageRequest::takeExtra(std::shared_ptr<NxPageExtra> part, bool usable)
{
    // A save came in between, or the file changed while it was read.
    if (!usable && !(part && ++extraTries >= kMaxTries))
        return false;
    extra = std::move(part);
    haveExtra = true;
    return true;
}

} // namespace mrk
