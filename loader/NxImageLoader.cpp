#include "loader/NxImageLoader.h"

#include "loader/NxFileWatch.h"
#include "loader/NxImageDecode.h"
#include "loader/NxImageRead.h"
#include "loader/NxImageTypes.h"
#include "loader/NxLoaderLogging.h"
#include "loader/NxWorkHook.h"
#include "nxcore/NxRawFile.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QImageReader>
#include <QMutexLocker>
#include <QThread>
#include <QTransform>

#include <utility>

namespace mrk {

// The image types, as the dialogs and listings name them.
const QStringList& NxImageLoader::fileFilters = NxImageTypes::fileFilters;
const QString& NxImageLoader::saveFilter = NxImageTypes::saveFilter;
const QStringList& NxImageLoader::saveFilters = NxImageTypes::saveFilters;
const QString& NxImageLoader::openFilter = NxImageTypes::openFilter;

namespace {

// Scans at 600 dpi and above decode to far more than the image reader's
// default ceiling; 2 GiB covers an A3 colour page with room to spare.
// QT_IMAGEIO_MAXALLOC in the environment still takes precedence.
constexpr int kAllocationLimitMb = 2048;

// Worker threads: the page asked for decodes beside the read of its ground
// truth, and one more thread prepares a neighbour or lists a folder meanwhile.
constexpr int kWorkerThreads = 3;

// Pool priorities: a listing unblocks navigation, the page asked for comes
// next, neighbours only when nothing else waits.
constexpr int kListingPriority = 3;
constexpr int kRequestPriority = 2;
constexpr int kPrefetchPriority = 0;

// QFileInfo caches what it once saw; the file on disk may have gone since.
bool existsNow(const QFileInfo& info)
{
    return NxRawFile::exists(info.absoluteFilePath());
}

} // namespace

NxImageLoader::NxImageLoader(QFileInfo startFile)
    : QObject(nullptr)
    , jobs(this, kWorkerThreads)
    , lister(fileFilters, this, jobs.pool(), kListingPriority, [this]() { listingDone(); })
    , prefetch(&readAhead, &jobs, &lister, kPrefetchPriority,
               {[this]() { return active.running; },
                [this](const QString& path, const NxPageCache::Entry* entry) {
                    return readsExtra() && !(entry && entry->extra && extraUsable(QFileInfo(path), *entry->extra));
                },
                [this](const QFileInfo& image) { return extraReader(image); },
                [this](const QFileInfo& image) { return extraBlocked(image); },
                [this](const QString& path, const NxImageDecode::Result& decoded) { imageDone(path, decoded); },
                [this](const QString& path, std::shared_ptr<NxPageExtra> extra) { extraDone(path, std::move(extra)); },
                [this]() { settleState(); }})
    , requests(this, &place, &lister,
               {[this]() { return !shown.isNull(); },
                [this](const QString& note, int time) { emit updateInfoSignal(note, time, 0); },
                [this](quint64 serial, const QFileInfo& target, bool moveFolder) { startRequested(serial, target, moveFolder); },
                [this](quint64 serial) { keepActive(serial); }, [this]() { settleState(); }})
{
    setObjectName("NxImageLoader");
    qRegisterMetaType<QFileInfo>("QFileInfo");
    if (QImageReader::allocationLimit() < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);

    loaderThread = new QThread();
    loaderThread->setObjectName("NxImageLoaderThread");
    loaderThread->start();
    moveToThread(loaderThread);

    loadSettings();
    updateFolder = true;
    place.setFile(startFile);
    place.setVirtualFile(startFile);

    watch = std::make_unique<NxFileWatch>(
        this, [this](const QString& path) { fileChanged(path); }, [this](const QString& path) { folderChanged(path); });

    if (existsNow(startFile))
        setDir(startFile.absoluteDir());
}

NxImageLoader::~NxImageLoader()
{
    saveSettings();
    stopWork();
    delete loaderThread;
}

void NxImageLoader::stopWork()
{
    // Workers read this object (and the derived loader's members) and post
    // their results to it: none may be left running when it goes.
    jobs.stop();
    if (!loaderThread || loaderThread->isFinished())
        return;
    // A timer goes in the thread it runs in.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            lister.stop();
        },
        Qt::BlockingQueuedConnection);
    loaderThread->exit(0);
    loaderThread->wait();
    // Until it stopped, the loader thread could still start work (the
    // read-ahead of a request it was handling).
    jobs.stop();
}

bool NxImageLoader::isValid(QFileInfo candidate)
{
    return existsNow(candidate) && NxImageTypes::isImageName(candidate.fileName());
}

// ---------------------------------------------------------------- requests

void NxImageLoader::load(QFileInfo target, bool updateFolderFlag)
{
    updateFolder = updateFolderFlag;
    requests.load(target, updateFolderFlag);
}

void NxImageLoader::loadFile(int skipIdx)
{
    requests.step(skipIdx);
}

void NxImageLoader::loadFileAt(int index)
{
    requests.at(index);
}

void NxImageLoader::loadDir(QDir newDir)
{
    requests.folder(newDir);
}

void NxImageLoader::startRequested(quint64 serial, const QFileInfo& target, bool moveFolder)
{
    // The page on its way is not shown: its decode goes on into the cache.
    if (active.running)
        abandonActive();
    requestSerial = serial;
    updateFolder = moveFolder;
    loadIntern(target);
    requestSerial = 0;
}

void NxImageLoader::keepActive(quint64 serial)
{
    // Nothing newer was asked for after all: the page on its way is the answer.
    if (active.running) {
        active.serial = serial;
        tryFinish();
    }
}

void NxImageLoader::listingDone()
{
    const QString folder = listing().folder();
    if (watchedFolder != folder) {
        watch->moveFolder(watchedFolder, folder);
        watchedFolder = folder;
    }
    requests.runParked(folder);
    schedulePrefetch();
    settleState();
}

void NxImageLoader::folderChanged(const QString& path)
{
    if (listing().isOf(path))
        lister.refreshSoon(path);
    settleState();
}

// ---------------------------------------------------------------- loading

bool NxImageLoader::loadIntern(QFileInfo target)
{
    const QString path = target.absoluteFilePath();
    const QString name = target.fileName();
    if (!NxRawFile::exists(path)) {
        emit updateInfoSignal(tr("Sorry, the file: %1 does not exist...").arg(name), 3000, 0);
        return false;
    }
    if (!NxRawFile::isReadable(path)) {
        emit updateInfoSignal(tr("Sorry, you are not allowed to read: %1").arg(name), 3000, 0);
        return false;
    }
    startPage(target);
    return true;
}

void NxImageLoader::startPage(const QFileInfo& target)
{
    // Called from loadIntern: for the newest request taken in, or directly
    // (a queued loadIntern), which then counts as the newest request.
    const quint64 serial = requestSerial ? requestSerial : requests.takeDirect();
    requestSerial = 0;
    requests.started(serial);

    active = NxPageRequest(serial, target, updateFolder, readsExtra());
    readAhead.clearQueue();

    emit updateInfoSignal(tr("loading..."), -1, 0);
    loadingNoteOpen = true;

    active.takeCachedImage(readAhead.cache());
    if (!active.haveImage && !jobs.decoding(active.path))
        startImageJob(active.path);

    if (active.wantsExtra) {
        std::shared_ptr<NxPageExtra> cached = readAhead.cache().takeExtra(active.path);
        if (cached && extraUsable(target, *cached)) {
            active.extra = cached;
            active.haveExtra = true;
        } else {
            requestExtra();
        }
    }
    // Also for a page prepared ahead: the interface thread must not wait
    // for the disk when it takes the page over.
    startRequestHook(target);
    tryFinish();
    settleState();
}

void NxImageLoader::setRequestHook(PageHook hook)
{
    requestHook.set(std::move(hook));
}

void NxImageLoader::startRequestHook(const QFileInfo& target)
{
    // The page is shown once the hook is done (tryFinish).
    active.hookToken = requestHook.start(target, jobs, kRequestPriority, [this](quint64 token) {
        if (active.running && active.hookToken == token) {
            active.hookToken = 0;
            tryFinish();
        }
        settleState();
    });
}

void NxImageLoader::abandonActive()
{
    active = NxPageRequest();
    // Ended before the next request's notes: a failure note of that request
    // must not be cleared by this one.
    if (loadingNoteOpen) {
        loadingNoteOpen = false;
        emit updateInfoSignal("loading...", 1, 0);
    }
}

void NxImageLoader::startImageJob(const QString& path)
{
    jobs.decode(path, kRequestPriority, [this, path](const NxImageDecode::Result& decoded) { imageDone(path, decoded); });
}

void NxImageLoader::requestExtra()
{
    if (!active.lacksExtra() || jobs.reading(active.path))
        return;
    // Waits for extraUnblocked().
    if (extraBlocked(active.file))
        return;
    startExtraJob(active.file);
}

void NxImageLoader::startExtraJob(const QFileInfo& image)
{
    const QString path = image.absoluteFilePath();
    jobs.read(path, extraReader(image), kRequestPriority,
              [this, path](std::shared_ptr<NxPageExtra> extra) { extraDone(path, std::move(extra)); });
}

void NxImageLoader::imageDone(const QString& path, const NxImageDecode::Result& decoded)
{
    const bool steady = decoded.before.exists() && decoded.before == decoded.after;
    if (!decoded.image.isNull() && steady) {
        readAhead.cache().putImage(path, decoded.image, decoded.after);
        if (path != active.path)
            readAhead.keepBudget(active.running ? active.path : QString());
    }

    if (active.waitsForImage(path) && !active.takeImage(decoded, steady))
        startImageJob(path);
    tryFinish();
    prefetch.resume();
    settleState();
}

void NxImageLoader::extraDone(const QString& path, std::shared_ptr<NxPageExtra> extra)
{
    const QFileInfo image(path);
    const bool usable = extra && extraUsable(image, *extra);
    if (active.waitsForExtra(path)) {
        if (!active.takeExtra(extra, usable))
            requestExtra();
    } else if (usable) {
        readAhead.cache().putExtra(path, extra);
    }
    tryFinish();
    prefetch.resume();
    settleState();
}

void NxImageLoader::extraUnblocked()
{
    QMetaObject::invokeMethod(
        this,
        [this]() {
            requestExtra();
            if (!active.running)
                schedulePrefetch();
            settleState();
        },
        Qt::QueuedConnection);
}

void NxImageLoader::tryFinish()
{
    if (!active.complete())
        return;
    // A newer request is queued: it decides what to show.
    if (active.serial != requests.newest())
        return;

    NxPageRequest done = std::move(active);
    active = NxPageRequest();
    loadingNoteOpen = false;
    if (!done.image.isNull())
        readAhead.setShown(done.path);
    presentPage(done.file, done.image, done.error, std::move(done.extra), done.moveFolder);
    schedulePrefetch();
}

void NxImageLoader::presentPage(const QFileInfo& target, const QImage& loaded, const QString& decodeError,
                                std::shared_ptr<NxPageExtra> extra, bool moveFolder)
{
    pageArriving(extra.get());
    emit updateInfoSignal("loading...", 1, 0);

    setVirtualFile(target);

    if (loaded.isNull()) {
        qCDebug(lcLoader).noquote() << "could not load" << target.absoluteFilePath() << ":" << decodeError;
        const QString name = target.fileName();
        emit unreadablePageSignal(target.absoluteFilePath(), NxImageRead::problemWith(target.absoluteFilePath(), decodeError));
        emit updateTitleSignal(name, " - " + tr("cannot be read"));
        emit updateInfoSignal(NxImageRead::failureNote(name, decodeError), NxImageRead::failureNoteTime(decodeError), 0);
        return;
    }
    setImg(loaded);
    handOver(target, loaded, std::move(extra), moveFolder);
}

void NxImageLoader::pageArriving(const NxPageExtra* /*extra*/)
{
}

void NxImageLoader::handOver(const QFileInfo& target, const QImage& loaded, std::shared_ptr<NxPageExtra> /*extra*/,
                             bool moveFolder)
{
    const QString path = target.absoluteFilePath();
    moveWatch(existsNow(getFile()) ? getFile().absoluteFilePath() : QString(), moveFolder ? path : QString());

    emit updateImageSignal(loaded);
    emit updateTitleSignal(target.fileName(), getImageInfo());

    if (moveFolder) {
        emit updateDirSignal(target);
        setCurrentFile(target);
        setDir(target.absoluteDir());
    }
}

void NxImageLoader::schedulePrefetch()
{
    prefetch.schedule(cacheBudget.load());
}

// ---------------------------------------------------------------- state

void NxImageLoader::settleState()
{
    const bool nowBusy = active.running || requests.waiting();
    if (nowBusy != busy) {
        busy = nowBusy;
        emit busySignal(busy);
    }
    const bool nowIdle = !nowBusy && jobs.idle() && !lister.busy() && !readAhead.running
        && !readAhead.pending();
    // Waiting for a save is not loading: that save must be let through.
    const bool nowLoading = requests.waiting()
        || (active.running && (jobs.decoding(active.path) || jobs.reading(active.path)));
    idleState.set(nowIdle, nowLoading);
}

void NxImageLoader::waitWhileLoading(int maxMs)
{
    QDeadlineTimer deadline(maxMs);
    // Takes in what was asked for before this call first.
    if (!QMetaObject::invokeMethod(this, [this]() { settleState(); }, Qt::BlockingQueuedConnection))
        return;
    idleState.waitWhileLoading(deadline);
}

void NxImageLoader::waitForIdle()
{
    // Whatever was queued before this call has been taken in once this returns.
    QMetaObject::invokeMethod(this, [this]() { settleState(); }, Qt::BlockingQueuedConnection);
    idleState.waitUntilIdle();
}

void NxImageLoader::setWorkHook(WorkHook hook)
{
    NxWorkHook::set(std::move(hook));
}

void NxImageLoader::runWorkHook(const QString& work, const QString& path)
{
    NxWorkHook::run(work, path);
}

// ---------------------------------------------------------------- folder and state

void NxImageLoader::setDir(QDir newDir)
{
    place.setDir(newDir);
}

QDir NxImageLoader::getDir() const
{
    return place.dir();
}

QDir NxImageLoader::getSaveDir() const
{
    return place.saveDir();
}

QFileInfo NxImageLoader::getFile() const
{
    return place.file();
}

bool NxImageLoader::hasFile() const
{
    return existsNow(getFile());
}

QString NxImageLoader::getFileName() const
{
    return getFile().fileName();
}

QString NxImageLoader::getImageInfo() const
{
    return shown.info();
}

void NxImageLoader::clearImage()
{
    setImg(QImage());
    setCurrentFile(QFileInfo());
}

void NxImageLoader::setImage(QImage image)
{
    setImg(image);
}

void NxImageLoader::loadSettings()
{
    cacheBudget = NxReadAheadRunner::budgetSetting();
    place.loadSettings();
}

void NxImageLoader::saveSettings() const
{
    place.saveSettings();
}

void NxImageLoader::fileChanged(QString path)
{
    if (path != getFile().absoluteFilePath())
        return;
    // Another page is asked for or on its way: this one is being left anyway.
    if ((active.running && active.path != path) || requests.waiting() || requests.newest() != requests.taken())
        return;

    // Our own write (a rotation) changed the file: reloading it could put an
    // older orientation over a newer one whose write is still queued. A
    // replacing write also ends the watch on the old inode, so renew it.
    const bool own = saver.isOwnWrite(path);
    if (own) {
        moveWatch(path, path);
        return;
    }
    load(QFileInfo(path), true);
}

QString NxImageLoader::getCurrentFilter() const
{
    return NxImageTypes::saveFilterFor(getFile().suffix());
}

void NxImageLoader::saveFile(QFileInfo target, QString selectedFilter)
{
    const QImage current = shown.get();

    QString error;
    const QString path = saver.saveAs(current, target, selectedFilter, &error);
    if (path.isEmpty()) {
        emit newErrorDialog(error, "Error");
        return;
    }
    const QDir folder = target.absoluteDir();

    const QFileInfo before = getFile();
    const QString oldWatched = existsNow(before) ? before.absoluteFilePath() : QString();
    // Navigation goes on from the saved file.
    place.saved(folder);
    setCurrentFile(QFileInfo(path));
    setVirtualFile(target);
    setDir(folder);
    moveWatch(oldWatched, path);

    emit updateTitleSignal(target.fileName(), getImageInfo());
    qCDebug(lcLoader, "I could save the image...");
}

void NxImageLoader::rotateImage(double angle)
{
    const QImage original = shown.get();
    const QFileInfo current = getFile();
    if (original.isNull())
        return;
    // Outside the lock: turning a large scan takes a while.
    const QImage rotated = original.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    setImg(rotated);

    emit updateImageSignal(rotated);
    emit updateTitleSignal(current.fileName(), getImageInfo());

    if (existsNow(current))
        saveFile(current);
}

void NxImageLoader::saveFile(QFileInfo target)
{
    // The write carries the image of this moment: a load queued before it
    // must not have its image written over this file.
    const QImage snapshot = shown.get();
    QMetaObject::invokeMethod(
        this, [this, target, snapshot]() { saveImageIntern(target, snapshot); }, Qt::QueuedConnection);
}

void NxImageLoader::saveFileIntern(QFileInfo target)
{
    const QImage current = shown.get();
    saveImageIntern(target, current);
}

void NxImageLoader::saveImageIntern(const QFileInfo& target, const QImage& image)
{
    emit updateInfoSignal(tr("saving..."), -1, 0);
    bool written = false;
    {
        QMutexLocker locker(&writeMutex);
        written = saver.write(image, target.absoluteFilePath());
    }
    emit updateInfoSignal("saving...", 1, 0);
    if (!written)
        emit updateInfoSignal(tr("Sorry, I could not save: %1").arg(target.fileName()), 3000, 0);
    // The cached decode of the old picture must not come back.
    readAhead.cache().remove(target.absoluteFilePath());
}

void NxImageLoader::setCurrentFile(const QFileInfo& newFile)
{
    place.setFile(newFile);
}

void NxImageLoader::setVirtualFile(const QFileInfo& newFile)
{
    place.setVirtualFile(newFile);
}

void NxImageLoader::setImg(const QImage& image)
{
    shown.set(image);
}

void NxImageLoader::moveWatch(const QString& oldPath, const QString& newPath)
{
    watch->moveFile(oldPath, newPath);
}

} // namespace mrk
