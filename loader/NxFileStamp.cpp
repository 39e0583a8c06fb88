#include "loader/NxFileStamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace mrk {

NxFileStamp NxFileStamp::of(const QString& path)
{
    NxFileStamp stamp;
    if (path.isEmpty())
        return stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.present = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
    return stamp;
}

bool NxFileStamp::operator==(const NxFileStamp& other) const
{
    return present == other.present && size == other.size && modified == other.modified
        && changed == other.changed;
}

} // namespace mrk
