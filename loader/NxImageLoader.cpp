#include "loader/NxImageLoader.h"

#include "loader/NxFileWatch.h"
#include "loader/NxFolderStep.h"
#include "loader/NxImageDecode.h"
#include "loader/NxImageRead.h"
#include "loader/NxImageTypes.h"
#include "loader/NxLoaderLogging.h"
#include "loader/NxNeighbourGuess.h"
#include "loader/NxWorkHook.h"
#include "nxcore/NxRawFile.h"
#include "pagexml/NxMetsWorkspace.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QImageReader>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QTransform>

#include <cstdio>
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

// Two A3 pages at 600 dpi, 7016 x 9921 pixels of four bytes each, with room to spare.
constexpr int kDefaultCacheMb = 560;

// Worker threads: the page asked for decodes beside the read of its ground
// truth, and one more thread prepares a neighbour or lists a folder meanwhile.
constexpr int kWorkerThreads = 3;

// Pool priorities: a listing unblocks navigation, the page asked for comes
// next, neighbours only when nothing else waits.
constexpr int kListingPriority = 3;
constexpr int kRequestPriority = 2;
constexpr int kPrefetchPriority = 0;

// A page whose file changes while it is decoded is decoded again, this often at most.
constexpr int kMaxTries = 3;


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
    if (!loaderThread || loaderThread->isFinished())
        return;
    // Workers post their results to this object; none may be left running.
    jobs.stop();
    // A timer goes in the thread it runs in.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            lister.stop();
        },
        Qt::BlockingQueuedConnection);
    loaderThread->exit(0);
    loaderThread->wait();
}

bool NxImageLoader::isValid(QFileInfo candidate)
{
    return existsNow(candidate) && NxImageTypes::isImageName(candidate.fileName());
}

// ---------------------------------------------------------------- requests

void NxImageLoader::load(QFileInfo target, bool updateFolderFlag)
{
    updateFolder = updateFolderFlag;
    Command command;
    command.kind = Command::Load;
    command.file = target;
    command.moveFolder = updateFolderFlag;
    post(command);
}

void NxImageLoader::loadFile(int skipIdx)
{
    Command command;
    command.kind = Command::Step;
    command.number = skipIdx;
    post(command);
}

void NxImageLoader::loadFileAt(int index)
{
    Command command;
    command.kind = Command::At;
    command.number = index;
    post(command);
}

void NxImageLoader::loadDir(QDir newDir)
{
    Command command;
    command.kind = Command::Folder;
    command.folder = QDir(newDir.absolutePath());
    post(command);
}

void NxImageLoader::post(Command command)
{
    // Numbered here, in the caller's thread: a load running in the loader
    // thread sees at once that it has been overtaken.
    command.serial = ++newestRequest;
    QMetaObject::invokeMethod(
        this, [this, command]() { runCommand(command, false); }, Qt::QueuedConnection);
}

void NxImageLoader::runCommand(const Command& command, bool afterScan)
{
    takenRequest = qMax(takenRequest, command.serial);
    // Requests are answered in order: one waiting for a listing holds back
    // those behind it.
    if (!afterScan && !parked.empty()) {
        parked.push_back(command);
        settleState();
        return;
    }

    NxFolderStep::Decision next;
    QString folder;
    switch (command.kind) {
    case Command::Load:
        // An OCR-D workspace opens on its first page.
        want(NxMetsWorkspace::pageToOpen(command.file), command.moveFolder);
        break;

    case Command::Step: {
        QFileInfo start;
        if (!place.stepStart(&start))
            break;
        folder = start.absolutePath();
        setDir(start.absoluteDir());
        next = NxFolderStep::relative(start, command.number, listing(), afterScan);
        break;
    }

    case Command::At: {
        bool showsImage = false;
        {
            QMutexLocker image(&imageMutex);
            showsImage = !img.isNull();
        }
        // An image whose file has vanished (or that never had one) has no
        // place in a folder; only an explicit folder choice moves on from it.
        if (!place.indexFolder(showsImage, &folder))
            break;
        next = NxFolderStep::absolute(folder, command.number, listing(), afterScan);
        break;
    }

    case Command::Folder:
        if (const QFileInfo page = NxMetsWorkspace::pageToOpen(QFileInfo(command.folder.absolutePath())); !page.isDir()) {
            want(page, true);
            break;
        }
        folder = command.folder.absolutePath();
        next = NxFolderStep::firstOf(folder, listing(), afterScan);
        if (next.kind == NxFolderStep::Decision::Show)
            setDir(command.folder);
        break;
    }

    switch (next.kind) {
    case NxFolderStep::Decision::Show:
        if (next.listNow)
            refreshListing(folder);
        if (next.listSoon)
            lister.refreshSoon(folder);
        want(next.target, true);
        break;
    case NxFolderStep::Decision::WaitForList:
        park(command, folder);
        return;
    case NxFolderStep::Decision::PastTheEnd:
        reportFolderEnd(next.index);
        break;
    case NxFolderStep::Decision::NoImages:
        emit updateInfoSignal(tr("%1\n does not contain any image").arg(folder), 4000, 0);
        break;
    case NxFolderStep::Decision::Nothing:
        break;
    }

    if (command.serial == newestRequest.load()) {
        if (wantedChanged) {
            wantedChanged = false;
            // The page on its way is not shown: its decode goes on into the cache.
            if (active.running)
                abandonActive();
            requestSerial = command.serial;
            updateFolder = wantedMoveFolder;
            loadIntern(wantedFile);
            requestSerial = 0;
        } else if (active.running) {
            // Nothing newer was asked for after all: the page on its way is the answer.
            active.serial = command.serial;
            tryFinish();
        }
    }
    settleState();
}

void NxImageLoader::want(const QFileInfo& target, bool moveFolder)
{
    place.setNavFile(target);
    wantedFile = target;
    wantedMoveFolder = moveFolder;
    wantedChanged = true;
}

void NxImageLoader::park(const Command& command, const QString& folder)
{
    parked.push_back(command);
    refreshListing(folder);
    settleState();
}

void NxImageLoader::runParked(const QString& scannedFolder)
{
    std::deque<Command> waiting;
    waiting.swap(parked);
    while (!waiting.empty()) {
        const Command command = waiting.front();
        waiting.pop_front();
        if (!parked.empty()) {
            parked.push_back(command);
            continue;
        }
        // The listing was just made, so the ones that waited for it trust it.
        runCommand(command, listing().isOf(scannedFolder));
    }
}

void NxImageLoader::refreshListing(const QString& folder)
{
    lister.refresh(folder);
}

void NxImageLoader::listingDone()
{
    const QString folder = listing().folder();
    if (watchedFolder != folder) {
        watch->moveFolder(watchedFolder, folder);
        watchedFolder = folder;
    }
    runParked(folder);
    schedulePrefetch();
    settleState();
}

void NxImageLoader::folderChanged(const QString& path)
{
    if (listing().isOf(path))
        lister.refreshSoon(path);
    settleState();
}

void NxImageLoader::reportFolderEnd(int index)
{
    if (index < 0)
        emit updateInfoSignal(tr("You have reached the beginning"), 1000, 0);
    else
        emit updateInfoSignal(tr("You have reached the end"), 1000, 0);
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
    const quint64 serial = requestSerial ? requestSerial : ++newestRequest;
    requestSerial = 0;
    takenRequest = qMax(takenRequest, serial);

    active = Active();
    active.running = true;
    active.serial = serial;
    active.file = target;
    active.path = target.absoluteFilePath();
    active.moveFolder = updateFolder;
    active.wantsExtra = readsExtra();
    readAhead.clearQueue();

    emit updateInfoSignal(tr("loading..."), -1, 0);
    loadingNoteOpen = true;

    if (NxPageCache::Entry* entry = readAhead.cache().find(active.path)) {
        if (!entry->image.isNull()) {
            active.image = entry->image;
            active.haveImage = true;
        }
    }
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
    QMutexLocker locker(&requestHookMutex);
    requestHook = std::move(hook);
}

void NxImageLoader::startRequestHook(const QFileInfo& target)
{
    PageHook hook;
    {
        QMutexLocker locker(&requestHookMutex);
        hook = requestHook;
    }
    if (!hook)
        return;
    // The page is shown once the hook is done (tryFinish).
    const quint64 token = ++hookTokens;
    active.hookToken = token;
    jobs.run([hook, target]() { hook(target); }, kRequestPriority, [this, token]() {
        if (active.running && active.hookToken == token) {
            active.hookToken = 0;
            tryFinish();
        }
        settleState();
    });
}

void NxImageLoader::abandonActive()
{
    active = Active();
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
    if (!active.running || !active.wantsExtra || active.haveExtra || jobs.reading(active.path))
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

    if (active.running && active.path == path && !active.haveImage) {
        if (!decoded.skipped && !steady && ++active.imageTries < kMaxTries) {
            // The file changed while it was read: what came out may be torn.
            startImageJob(path);
        } else if (decoded.skipped) {
            startImageJob(path);
        } else {
            active.image = decoded.image;
            active.error = decoded.error;
            active.haveImage = true;
        }
    }
    tryFinish();
    continuePrefetch();
    settleState();
}

void NxImageLoader::extraDone(const QString& path, std::shared_ptr<NxPageExtra> extra)
{
    const QFileInfo image(path);
    const bool usable = extra && extraUsable(image, *extra);
    if (active.running && active.wantsExtra && active.path == path && !active.haveExtra) {
        if (usable || (extra && ++active.extraTries >= kMaxTries)) {
            active.extra = extra;
            active.haveExtra = true;
        } else {
            // A save came in between, or the file changed while it was read.
            requestExtra();
        }
    } else if (usable) {
        readAhead.cache().putExtra(path, extra);
    }
    tryFinish();
    continuePrefetch();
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
    if (!active.running || !active.haveImage || (active.wantsExtra && !active.haveExtra) || active.hookToken)
        return;
    // A newer request is queued: it decides what to show.
    if (active.serial != newestRequest.load())
        return;

    Active done = std::move(active);
    active = Active();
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

std::function<std::shared_ptr<NxPageExtra>()> NxImageLoader::extraReader(const QFileInfo& /*image*/) const
{
    return {};
}

bool NxImageLoader::extraUsable(const QFileInfo& /*image*/, const NxPageExtra& /*extra*/) const
{
    return true;
}

bool NxImageLoader::extraBlocked(const QFileInfo& /*image*/) const
{
    return false;
}

// ---------------------------------------------------------------- prefetch

void NxImageLoader::schedulePrefetch()
{
    readAhead.setBudget(cacheBudget.load());
    if (active.running || readAhead.shown().isEmpty()) {
        readAhead.forget();
        return;
    }

    const QFileInfo shown(readAhead.shown());
    const QString folder = shown.absolutePath();
    QStringList neighbours;
    if (!listing().isOf(folder)) {
        // The neighbours are known once the folder is listed and this comes
        // back then; the names of a numbered series may tell them before.
        refreshListing(folder);
        for (int step : {1, -1}) {
            const QFileInfo guessed = NxNeighbourGuess::of(shown, step);
            if (!guessed.filePath().isEmpty())
                neighbours << guessed.absoluteFilePath();
        }
    } else {
        const int index = listing().indexOf(shown.fileName());
        if (index >= 0) {
            for (int i : {index + 1, index - 1}) {
                if (i >= 0 && i < listing().size())
                    neighbours << QDir(folder).absoluteFilePath(listing().at(i));
            }
        }
    }
    readAhead.plan(neighbours, extraCheck());
    continuePrefetch();
}

NxReadAhead::ExtraCheck NxImageLoader::extraCheck() const
{
    return [this](const QString& path, const NxPageCache::Entry* entry) {
        return readsExtra() && !(entry && entry->extra && extraUsable(QFileInfo(path), *entry->extra));
    };
}

void NxImageLoader::continuePrefetch()
{
    // The page asked for goes first.
    if (readAhead.running || active.running)
        return;

    NxReadAhead::Job job;
    const bool found = readAhead.takeNext(
        [this](const QString& path) { return jobs.decoding(path) || jobs.reading(path); }, extraCheck(),
        [this](const QString& path) { return !extraBlocked(QFileInfo(path)); }, &job);
    if (!found)
        return;

    readAhead.running = true;
    const QString path = job.path;
    const bool wantImage = job.decodeImage;
    NxPageJobs::ExtraReader read;
    if (job.readExtra)
        read = extraReader(QFileInfo(path));
    const bool hasRead = bool(read);
    jobs.prepare(path, wantImage, job.allowance, std::move(read), kPrefetchPriority,
                 [this, path, wantImage, hasRead](const NxImageDecode::Result& decoded, std::shared_ptr<NxPageExtra> extra) {
                     // Running until both parts are taken in: the next job
                     // must not take up this page again meanwhile.
                     if (wantImage)
                         imageDone(path, decoded);
                     if (hasRead)
                         extraDone(path, std::move(extra));
                     readAhead.running = false;
                     continuePrefetch();
                     settleState();
                 });
}

// ---------------------------------------------------------------- state

void NxImageLoader::settleState()
{
    const bool nowBusy = active.running || !parked.empty();
    if (nowBusy != busy) {
        busy = nowBusy;
        emit busySignal(busy);
    }
    const bool nowIdle = !nowBusy && jobs.idle() && !lister.busy() && !readAhead.running
        && !readAhead.pending();
    // Waiting for a save is not loading: that save must be let through.
    const bool nowLoading = !parked.empty()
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
    QMutexLocker state(&imageMutex);
    return QString::asprintf(" - %i x %i", img.width(), img.height());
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
    const QSettings settings;
    bool ok = false;
    const qint64 cacheMb = settings.value("NxImageLoader/cacheMB", kDefaultCacheMb).toLongLong(&ok);
    cacheBudget = ok ? qMax<qint64>(cacheMb, 0) * 1024 * 1024 : qint64(kDefaultCacheMb) * 1024 * 1024;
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
    if ((active.running && active.path != path) || !parked.empty() || newestRequest.load() != takenRequest)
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
    const QString suffix = getFile().suffix();
    for (const QString& filter : saveFilters) {
        if (filter.contains(suffix, Qt::CaseSensitive))
            return filter;
    }
    return QString();
}

void NxImageLoader::saveFile(QFileInfo target, QString selectedFilter)
{
    QImage current;
    {
        QMutexLocker state(&imageMutex);
        current = img;
    }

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
    QImage original;
    QFileInfo current;
    {
        QMutexLocker image(&imageMutex);
        original = img;
    }
    current = getFile();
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
    QImage snapshot;
    {
        QMutexLocker state(&imageMutex);
        snapshot = img;
    }
    QMetaObject::invokeMethod(
        this, [this, target, snapshot]() { saveImageIntern(target, snapshot); }, Qt::QueuedConnection);
}

void NxImageLoader::saveFileIntern(QFileInfo target)
{
    QImage current;
    {
        QMutexLocker state(&imageMutex);
        current = img;
    }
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
    QMutexLocker state(&imageMutex);
    img = image;
}

void NxImageLoader::moveWatch(const QString& oldPath, const QString& newPath)
{
    watch->moveFile(oldPath, newPath);
}

} // namespace mrk
