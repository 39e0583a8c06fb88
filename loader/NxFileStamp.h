#pragma once

#include <QString>
#include <QtGlobal>

namespace mrk {

// What a file looked like on disk at one moment: enough to tell that it was
// replaced or rewritten since, without reading it.
class NxFileStamp
{
public:
    NxFileStamp() = default;

    // Asks the file system now (never a cached QFileInfo).
    static NxFileStamp of(const QString& path);

    bool exists() const { return present; }

    bool operator==(const NxFileStamp& other) const;
    bool operator!=(const NxFileStamp& other) const { return !(*this == other); }

private:
    bool present = false;
    qint64 size = -1;
    qint64 modified = 0;   // milliseconds since the epoch
    // Status change time: a file renamed over the old one (an atomic save)
    // changes it even when size and modification time come out the same.
    qint64 changed = 0;
};

} // namespace mrk
