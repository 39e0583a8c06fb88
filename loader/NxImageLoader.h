#pragma once

#include "loader/NxFileStamp.h"
#include "loader/NxFolderListing.h"
#include "loader/NxImageDecode.h"
#include "loader/NxImageSaver.h"
#include "loader/NxListingRunner.h"
#include "loader/NxLoaderIdle.h"
#include "loader/NxLoaderPlace.h"
#include "loader/NxPageCache.h"
#include "loader/NxPageJobs.h"
#include "loader/NxPageRequest.h"
#include "loader/NxReadAhead.h"
#include "loader/NxReadAheadRunner.h"
#include "loader/NxRequestHook.h"
#include "loader/NxRequestQueue.h"
#include "loader/NxShownImage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class QThread;

namespace mrk {

class NxFileWatch;

// Holds the image on screen and where it came from, walks its folder and
// loads, saves and rotates images without ever making the interface wait.
//
// Threads: the loader lives in `loaderThread`, which takes the requests in
// order, keeps the folder listing and the page cache and emits the results.
// Decoding images, reading pages and listing folders run in a small pool of
// worker threads and return values to the loader thread; a result that a
// newer request has made useless is kept in the cache or dropped, never
// shown. The interface thread only queues requests (load, navigation, an
// open folder) and reads state through accessors that copy under a short
// lock, so it never waits for a decode, a read, a listing or a write.
//
// After a page is shown, its neighbours in the folder are decoded in the
// background into the page cache, whose size is the setting
// "NxImageLoader/cacheMB" (megabytes, default enough for two A3 pages at
// 600 dpi; 0 switches prefetching off). A cached page is used only while its
// files are unchanged on disk.
class NxImageLoader : public QObject {
    Q_OBJECT

public:
    explicit NxImageLoader(QFileInfo file = QFileInfo());
    ~NxImageLoader() override;

    // Name patterns of every readable image type, for folder listings and drops.
    static const QStringList& fileFilters;
    // Save dialog filters joined by ";;".
    static const QString& saveFilter;
    // The seven save dialog filters, PNG first.
    static const QStringList& saveFilters;
    // Open dialog filter: all image types first, then one entry per type.
    static const QString& openFilter;

    // Whether an existing file has a name matching one of fileFilters (case-insensitive).
    static bool isValid(QFileInfo file);

    // Requests. Each returns at once; the newest request wins: an older one
    // still loading is never shown. Navigation moves on from the newest
    // request, so repeated steps count even before their pages arrive.
    //
    // Queues loading file.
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

    // For tests and measurements: blocks the caller until every request
    // queued before the call is answered and no decode, read, listing or
    // prefetch is running or waiting. Never call it from the loader thread.
    void waitForIdle();

    // For tests: reports work to the hook in the worker thread just before it
    // starts, with the file's absolute path: "decode" an image, "read" a
    // ground-truth file, "write" one, "list" a folder. The hook may block to make the work
    // slow. An empty hook removes it.
    using WorkHook = std::function<void(const QString& work, const QString& path)>;
    static void setWorkHook(WorkHook hook);

    // Work for every page asked for, done in a worker thread beside its
    // decode and before the page is shown (never for pages prepared ahead
    // until they are asked for): the annotation view takes the page's lock
    // there, so that the interface thread never waits for the disk.
    using PageHook = NxRequestHook::PageHook;
    void setRequestHook(PageHook hook);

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
    // The image at path could not be read; problem says why, for the user.
    // Navigation goes on from it.
    void unreadablePageSignal(QString path, QString problem);
    // An error that needs a message box.
    void newErrorDialog(QString msg, QString title = QString("Error"));
    // true: a request is being worked on; false: the newest one is answered.
    void busySignal(bool busy);

public slots:
    void fileChanged(QString path);
    // Writes the current image over file (loader thread). A failed write leaves
    // the old file untouched and shows a note.
    void saveFileIntern(QFileInfo file);
    // Starts loading file as the newest request (loader thread) and returns
    // false when it cannot even begin. The answer follows when the page is
    // ready. Subclasses check what they need, then call startPage().
    virtual bool loadIntern(QFileInfo file);

protected:
    // Setters that keep accessor reads from other threads safe.
    void setCurrentFile(const QFileInfo& newFile);
    void setVirtualFile(const QFileInfo& newFile);
    void setImg(const QImage& image);
    // Moves the file-system watch from oldPath to newPath (either may be empty).
    void moveWatch(const QString& oldPath, const QString& newPath);

    // Loads file as the newest request: from the cache when it holds the
    // page, otherwise by decoding (and reading its extra part) in workers.
    // Loader thread; emits "loading..." and, once ready, calls presentPage.
    void startPage(const QFileInfo& file);

    // A page's extra part (the ground-truth loader's page): whether pages
    // have one, how to read it, and when a read one is still good.
    virtual bool readsExtra() const { return false; }
    // A function that reads the extra part of image in any thread; it must
    // not touch the loader. Called in the loader thread.
    virtual std::function<std::shared_ptr<NxPageExtra>()> extraReader(const QFileInfo& /*image*/) const { return {}; }
    // Whether extra, read earlier, still matches the files on disk.
    virtual bool extraUsable(const QFileInfo& /*image*/, const NxPageExtra& /*extra*/) const { return true; }
    // Whether the extra part of image must not be read now (its file is
    // about to be written). Call extraUnblocked() when that ends.
    virtual bool extraBlocked(const QFileInfo& /*image*/) const { return false; }
    // Any thread: a reason for extraBlocked may have gone.
    void extraUnblocked();

    // Shows the newest request's page (loader thread): ends the loading
    // note, makes the page the latest attempt and, when it decoded, the
    // image on screen, then hands it over. image is null when decoding
    // failed (decodeError says why); extra is the page's extra part when
    // readsExtra().
    void presentPage(const QFileInfo& file, const QImage& image, const QString& decodeError,
                     std::shared_ptr<NxPageExtra> extra, bool moveFolder);
    // Before anything of the page is shown, decoded or not: what the extra
    // part has to say first (the ground-truth loader's read errors).
    virtual void pageArriving(const NxPageExtra* extra);
    // Emits a decoded page; here the image and its title, then, when
    // moveFolder, the folder, which also makes the file current and watched.
    virtual void handOver(const QFileInfo& file, const QImage& image, std::shared_ptr<NxPageExtra> extra,
                          bool moveFolder);

    // Blocks the caller (a writer thread, never the loader thread) while the
    // page asked for last is being decoded or read, at most maxMs
    // milliseconds, so that background writes leave the machine to the page
    // the user waits for. Requests queued before the call count.
    void waitWhileLoading(int maxMs);

    // Waits for the workers and stops the loader thread. A subclass's
    // destructor calls it first, so that nothing runs while it goes.
    void stopWork();

    // Runs the test hook, if any (any thread).
    static void runWorkHook(const QString& work, const QString& path);
    void startRequestHook(const QFileInfo& target);

    // Set by every load(); when true a successful load makes the file current,
    // moves the folder and watches the file. Written by the caller's thread,
    // read by the loader thread.
    std::atomic<bool> updateFolder{true};
    // Watches the current file and folder.
    std::unique_ptr<NxFileWatch> watch;
    // Held while a file is written by the loader's own writers; never taken
    // by the interface thread or by loading.
    QMutex writeMutex;
    QThread* loaderThread = nullptr;
    // The image on screen, for every thread.
    NxShownImage shown;

private:
    // The request queue settled on target as request serial: load it.
    void startRequested(quint64 serial, const QFileInfo& target, bool moveFolder);
    // The newest request asks for nothing new: the page on its way answers it.
    void keepActive(quint64 serial);
    // A new listing has been taken in.
    void listingDone();
    const NxFolderListing& listing() const { return lister.listing(); }
    void folderChanged(const QString& path);

    void startImageJob(const QString& path);
    void startExtraJob(const QFileInfo& image);
    void requestExtra();
    void imageDone(const QString& path, const NxImageDecode::Result& decoded);
    void extraDone(const QString& path, std::shared_ptr<NxPageExtra> extra);
    void abandonActive();
    void tryFinish();
    void schedulePrefetch();
    // After every step of the loader thread: busy state and waiters.
    void settleState();

    // Writes image over target in the loader thread; a failure shows a note.
    void saveImageIntern(const QFileInfo& target, const QImage& image);

    // Where the loader stands in the file system, for every thread.
    NxLoaderPlace place;

    // Cache budget in bytes, from the settings.
    std::atomic<qint64> cacheBudget{0};

    // Loader thread only, from here on.
    NxPageJobs jobs;                     // decodes, reads and hooks in the workers
    NxListingRunner lister;              // of the folder navigation works in
    QString watchedFolder;
    quint64 requestSerial = 0;           // serial for the next loadIntern
    NxPageRequest active;                // the page of the newest request on its way
    bool loadingNoteOpen = false;        // "loading..." shown and not yet ended
    bool busy = false;
    NxReadAhead readAhead;
    // Prepares the neighbours of the page shown.
    NxReadAheadRunner prefetch;

    // Numbers the requests (in the caller's thread), holds back those that
    // wait for a listing and decides where each goes (in the loader thread).
    NxRequestQueue requests;
    // Set from any thread, run in the workers.
    NxRequestHook requestHook;

    NxImageSaver saver;

    // waitForIdle's and waitWhileLoading's view of the loader thread.
    NxLoaderIdle idleState;
};

} // namespace mrk
