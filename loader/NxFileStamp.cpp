#include "loader/NxFileStamp.h"

#include "nxcore/NxRawFile.h"

namespace mrk {

NxFileStamp NxFileStamp::of(const QString& path)
{
    NxFileStamp stamp;
    if (path.isEmpty())
        return stamp;
    // Also for names that are not UTF-8, which Qt's file classes cannot reach.
    const NxRawFile::Info info = NxRawFile::info(path);
    if (!info.exists)
        return stamp;
    stamp.present = true;
    stamp.size = info.size;
    stamp.modified = info.modified;
    stamp.changed = info.changed;
    return stamp;
}

bool NxFileStamp::operator==(const NxFileStamp& other) const
{
    return present == other.present && size == other.size && modified == other.modified
        && changed == other.changed;
}

} // namespace mrk
