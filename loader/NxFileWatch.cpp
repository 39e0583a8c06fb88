/*
 * Forwards the signals of one QFileSystemWatcher to the two callbacks and changes its paths only
 * through calls queued to the watcher's own thread, which therefore needs a running event loop.
 */
#include "loader/NxFileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <utility>

namespace mrk {

NxFileWatch::NxFileWatch(QObject* receiver, Changed fileChanged, Changed folderChanged)
    : watcher(new QFileSystemWatcher())
{
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, receiver, std::move(fileChanged));
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, receiver, std::move(folderChanged));
}

NxFileWatch::~NxFileWatch()
{
    delete watcher;
}

void NxFileWatch::moveFile(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() && newPath.isEmpty())
        return;
    QFileSystemWatcher* w = watcher;
    // The lambda holds the watcher and copies of the paths, not this; Qt drops calls still queued
    // when the watcher is deleted.
    QMetaObject::invokeMethod(
        w,
        [w, oldPath, newPath]() {
            if (!oldPath.isEmpty() && w->files().contains(oldPath))
                w->removePath(oldPath);
            // Tested when the queued call runs, so a file gone by then is not added.
            if (!newPath.isEmpty() && QFileInfo::exists(newPath))
                w->addPath(newPath);
        },
        Qt::QueuedConnection);
}

void NxFileWatch::moveFolder(const QString& oldPath, const QString& newPath)
{
    QFileSystemWatcher* w = watcher;
    QMetaObject::invokeMethod(
        w,
        [w, oldPath, newPath]() {
            if (!oldPath.isEmpty() && w->directories().contains(oldPath))
                w->removePath(oldPath);
            // A plain file here would be watched as a file and reported through fileChanged.
            if (!newPath.isEmpty() && QFileInfo(newPath).isDir())
                w->addPath(newPath);
        },
        Qt::QueuedConnection);
}

} // namespace mrk
