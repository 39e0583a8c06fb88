#pragma once

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QString>

namespace mrk {

// Where the loader stands in the file system: the current file, the latest
// attempt, the target navigation goes on from, the current folder and the
// folder of the latest save. Read by other threads through copies; the lock
// is held only for a copy or an assignment, never while the loader emits.
class NxLoaderPlace
{
public:
    NxLoaderPlace();

    // The current file: the last one loaded and accepted as current.
    QFileInfo file() const;
    void setFile(const QFileInfo& newFile);
    // The file of the latest load attempt; navigation starts from it when it exists.
    void setVirtualFile(const QFileInfo& newFile);
    // The target of the newest request the loader thread has taken in:
    // relative navigation goes on from it.
    void setNavFile(const QFileInfo& newFile);

    // The current folder, listed with the image name filters in locale-aware
    // name order. setDir keeps the old one when newDir does not exist.
    QDir dir() const;
    void setDir(const QDir& newDir);
    // The folder of the last save while it exists, otherwise the current folder.
    QDir saveDir() const;
    // A save into folder: it becomes the save folder, and navigation goes on
    // from the saved file rather than the last target.
    void saved(const QDir& folder);

    // Where relative navigation starts; false when nothing was ever asked for.
    bool stepStart(QFileInfo* start) const;
    // The folder an index counts in, for absolute navigation; false when
    // the image shown (showsImage) has no place in a folder (its file has
    // vanished, or it never had one). A current folder that has gone is
    // replaced by the folder of the latest attempt or the current file.
    bool indexFolder(bool showsImage, QString* folder);

    // The settings "NxImageLoader/path" and "NxImageLoader/savePath".
    void loadSettings();
    void saveSettings() const;

    // A folder listed the way the loader lists folders.
    static QDir listedDir(const QDir& folder);

private:
    mutable QMutex mutex; // guards everything below
    QFileInfo current;
    QFileInfo virtualFile;
    QFileInfo navFile;
    QDir folder;
    // The folder of the latest successful save, when saveFolderKnown (an
    // empty setting means none).
    QDir saveFolder;
    bool saveFolderKnown = false;
};

} // namespace mrk
