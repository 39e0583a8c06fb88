#pragma once

#include <QString>

#include <functional>

class QFileSystemWatcher;
class QObject;

namespace mrk {

// Watches the current file and folder for changes made by others. The
// system's watcher lives in the thread that made this and is not
// thread-safe: moves asked for from any thread are queued to it.
class NxFileWatch
{
public:
    using Changed = std::function<void(const QString& path)>;
    // fileChanged and folderChanged run in receiver's thread.
    NxFileWatch(QObject* receiver, Changed fileChanged, Changed folderChanged);
    ~NxFileWatch();

    // Moves the watch of a file (or a folder) from oldPath to newPath; either may be empty.
    void moveFile(const QString& oldPath, const QString& newPath);
    void moveFolder(const QString& oldPath, const QString& newPath);

private:
    QFileSystemWatcher* watcher;
};

} // namespace mrk
