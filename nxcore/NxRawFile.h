#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace mrk {

// The file system operations the program needs on paths that may hold
// names that are not UTF-8 (see NxRawName). Every path goes to the system as
// NxRawName::encode(path), which for valid names is exactly what Qt's own
// file classes would use.
class NxRawFile
{
public:
    // What the file system says about a path now (nothing is cached).
    struct Info
    {
        bool exists = false;  // follows symbolic links
        bool symLink = false; // the path itself is a symbolic link
        bool file = false;    // a regular file (after following links)
        bool dir = false;
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        qint64 changed = 0;  // status change, milliseconds since the epoch
        QFile::Permissions permissions;
    };
    static Info info(const QString& path);
    static bool exists(const QString& path);
    // Whether this user may read it (the system's access check).
    static bool isReadable(const QString& path);
    static bool isWritable(const QString& path);

    // The file opened for reading, or null with the system's reason in
    // error. The device has no file name; the caller knows it.
    static std::unique_ptr<QFile> openForReading(const QString& path, QString* error = nullptr);

    // errno of a failed step in err (optional).
    static bool rename(const QString& from, const QString& to, int* err = nullptr);
    static bool remove(const QString& path);
    static bool setPermissions(const QString& path, QFile::Permissions permissions);
};

} // namespace mrk
