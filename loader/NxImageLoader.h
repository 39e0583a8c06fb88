#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QFileSystemWatcher;
class QThread;

namespace mrk {

// Holds the image on screen and where it came from, walks its folder and
// loads, saves and rotates images in a worker thread of its own.
//
// Threads: the loader lives in `loaderThread`; queued calls (loadIntern,
// saveFileIntern) and the watcher's fileChanged run there. Navigation,
// loadDir, clearImage, setImage, the synchronous saveFile and rotateImage are
// called from the interface thread and take `mutex`, so they wait for a
// running load. The accessors only take a short state lock and may be called
// from anywhere, also from slots that run inside a loader operation.
class NxImageLoader : public QObject {
    Q_OBJECT

public:
    explicit NxImageLoader(QFileInfo file = QFileInfo());
    ~NxImageLoader() override;

    // Name patterns of every readable image type, for folder listings and drops.
    static const QStringList fileFilters;
    // Save dialog filters joined by ";;".
    static const QString saveFilter;
    // The seven save dialog filters, PNG first.
    static const QStringList saveFilters;
    // Open dialog filter: all image types first, then one entry per type.
    static const QString openFilter;

    // Whether an existing file has a name matching one of fileFilters (case-insensitive).
    static bool isValid(QFileInfo file);

    // Queues loadIntern(file) into the loader thread and returns at once.
    void load(QFileInfo file, bool updateFolder = true);
    // Relative navigation in the folder listing; 0 reloads.
    void loadFile(int skipIdx);
    // Absolute navigation in the folder listing; -1 is the last entry.
    void loadFileAt(int index);
    void nextFile() { loadFile(1); }
    void previousFile() { loadFile(-1); }
    void firstFile() { loadFileAt(0); }
    void lastFile() { loadFileAt(-1); }

    void setDir(QDir newDir);
    // Opens the first image of newDir, or reports that it holds none.
    void loadDir(QDir newDir);

    QDir getDir() const;
    // The folder of the last save while it exists, otherwise the current folder.
    QDir getSaveDir() const;
    QFileInfo getFile() const;
    bool hasFile() const;
    QString getFileName() const;
    // " - width x height" of the current image.
    QString getImageInfo() const;

    // Forget the current image and file (an image dropped without a file follows).
    void clearImage();
    void setImage(QImage image);

    void loadSettings();
    void saveSettings() const;

    // The save filter that matches the current file's suffix, or "" if none does.
    QString getCurrentFilter() const;
    // Writes the current image to file in the caller's thread; errors go to newErrorDialog.
    // Without a suffix the first one named by selectedFilter is appended.
    void saveFile(QFileInfo file, QString selectedFilter);
    // Rotates the current image (degrees, clockwise on screen) and queues
    // writing it back over its own file.
    void rotateImage(double angle);
    // Queues writing the current image over file into the loader thread and
    // returns at once. The image of this moment is written, even if a load
    // queued before it replaces the current image first.
    void saveFile(QFileInfo file);

signals:
    // A new current image (a copy; implicitly shared).
    void updateImageSignal(QImage img);
    // Window title parts: the file name and the getImageInfo() text.
    void updateTitleSignal(QString title, QString attr);
    // A short note for the view's info display. time: milliseconds; -1 = until
    // replaced, 1 = clear now.
    void updateInfoSignal(QString msg, int time = 3000, int position = 0);
    // The folder may have changed with this loaded file.
    void updateDirSignal(QFileInfo file);
    // An error that needs a message box.
    void newErrorDialog(QString msg, QString title = QString("Error"));

public slots:
    void fileChanged(QString path);
    // Writes the current image over file (loader thread). A failed write leaves
    // the old file untouched and shows a note.
    void saveFileIntern(QFileInfo file);
    // Loads file as the current image (loader thread). Subclasses that also read
    // more than the image override this; they must hold `mutex` throughout and
    // change file, virtualFile, dir and img only through the setters below.
    virtual bool loadIntern(QFileInfo file);

protected:
    // Setters that keep accessor reads from other threads safe; call with `mutex` held.
    void setCurrentFile(const QFileInfo& newFile);
    void setVirtualFile(const QFileInfo& newFile);
    void setImg(const QImage& image);
    // Listing of dir with fileFilters; call with `mutex` held.
    QStringList listDir() const;
    // Moves the file-system watch from oldPath to newPath (either may be empty).
    void moveWatch(const QString& oldPath, const QString& newPath);

    // Set by every load(); when true a successful load makes the file current,
    // moves the folder and watches the file. Written by the caller's thread,
    // read by the loader thread.
    std::atomic<bool> updateFolder{true};
    // The current file: the last one loaded and accepted as current.
    QFileInfo file;
    // The file of the latest load attempt; navigation starts from it when it exists.
    QFileInfo virtualFile;
    // The current folder, listed with fileFilters in locale-aware name order.
    QDir dir;
    // The folder of the latest successful save.
    QDir saveDir;
    // Watches the current file; lives in the thread that made the loader.
    QFileSystemWatcher* watcher = nullptr;
    // Serialises loading, navigation, saving and rotation. Not recursive: never
    // call a navigation or save operation while holding it.
    QMutex mutex;
    QThread* loaderThread = nullptr;
    QImage img;

private:
    void loadFileAtIntern(int index, bool force);
    // The note for an index before the first (negative) or past the last entry.
    void reportFolderEnd(int index);
    // Writes image over target in the loader thread; a failure shows a note.
    void saveImageIntern(const QFileInfo& target, const QImage& image);
    // Writes image to path through a temporary file in the same folder, so a
    // failed write never leaves a truncated file.
    bool writeImage(const QImage& image, const QString& path);

    // Guards the fields above against reads from threads that do not hold
    // `mutex`; held only for a copy or an assignment, never while emitting.
    mutable QMutex stateMutex;
    // Whether saveDir names a folder the user saved to (an empty setting means none).
    bool saveDirKnown = false;
    // Path, time and size of our own last write, so its change notice does not
    // reload a file whose newer rotation is still queued.
    QString ownWritePath;
    QDateTime ownWriteTime;
    qint64 ownWriteSize = -1;
};

} // namespace mrk
