#include "loader/NxImageLoader.h"

#include "loader/NxImageRead.h"
#include "loader/NxLoaderLogging.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QTransform>

#include <cstdio>
#include <utility>

namespace mrk {

// Built in this order: saveFilters and openFilter are made from saveFilter.
const QStringList NxImageLoader::fileFilters =
    QString("*.png *.jpg *.tif *.bmp *.ppm *.xbm *.xpm *.gif *.pbm *.pgm *.jpeg *.tiff *.webp *.jp2 *.j2k").split(' ');

const QString NxImageLoader::saveFilter = QString("PNG (*.png);;JPEG (*.jpg *.jpeg);;")
    + "TIFF (*.tif *.tiff);;"
    + "Windows Bitmap (*.bmp);;"
    + "Portable Pixmap (*.ppm);;"
    + "X11 Bitmap (*.xbm);;"
    + "X11 Pixmap (*.xpm)";

const QStringList NxImageLoader::saveFilters = NxImageLoader::saveFilter.split(";;");

// No ";;" after the last entry: the file dialog would offer it as an empty filter.
const QString NxImageLoader::openFilter =
    QString("Image Files (*.jpg *.png *.tif *.bmp *.gif *.pbm *.pgm *.xbm *.xpm *.ppm *.jpeg *.tiff *.webp *.jp2 *.j2k);;")
    + NxImageLoader::saveFilter
    + ";;Graphic Interchange Format (*.gif);;"
    + "Portable Bitmap (*.pbm);;"
    + "Portable Graymap (*.pgm);;"
    + "WebP (*.webp);;"
    + "JPEG 2000 (*.jp2 *.j2k)";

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

// Changes to a folder come in bursts (a page's lock file comes and goes with
// every visit, a scanner writes page after page): one listing after the last
// of them, milliseconds later. Navigation that needs the listing current
// does not wait for this; it lists at once.
constexpr int kRefreshDelayMs = 300;

// QFileInfo caches what it once saw; the file on disk may have gone since.
bool existsNow(const QFileInfo& info)
{
    return NxRawFile::exists(info.absoluteFilePath());
}

QMutex& hookLock()
{
    static QMutex lock;
    return lock;
}

NxImageLoader::WorkHook& hookStorage()
{
    static NxImageLoader::WorkHook hook;
    return hook;
}

qint64 bytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 1;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB16:
        return 2;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 8;
    default:
        return 4;
    }
}

} // namespace

NxImageLoader::NxImageLoader(QFileInfo startFile)
    : QObject(nullptr)
    , dir(QString())
    , saveDir(QString())
{
    setObjectName("NxImageLoader");
    qRegisterMetaType<QFileInfo>("QFileInfo");
    if (QImageReader::allocationLimit() < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);

    workers.setMaxThreadCount(kWorkerThreads);

    loaderThread = new QThread();
    loaderThread->setObjectName("NxImageLoaderThread");
    loaderThread->start();
    moveToThread(loaderThread);

    loadSettings();
    updateFolder = true;
    file = virtualFile = startFile;

    watcher = new QFileSystemWatcher();
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &NxImageLoader::fileChanged);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { folderChanged(path); });

    if (existsNow(startFile))
        setDir(startFile.absoluteDir());
}

NxImageLoader::~NxImageLoader()
{
    saveSettings();
    stopWork();
    delete loaderThread;
    delete watcher;
}

void NxImageLoader::stopWork()
{
    if (!loaderThread || loaderThread->isFinished())
        return;
    // Workers post their results to this object; none may be left running.
    workers.clear();
    workers.waitForDone();
    // A timer goes in the thread it runs in.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            delete refreshTimer;
            refreshTimer = nullptr;
        },
        Qt::BlockingQueuedConnection);
    loaderThread->exit(0);
    loaderThread->wait();
}

bool NxImageLoader::isValid(QFileInfo candidate)
{
    if (!existsNow(candidate))
        return false;

    qCDebug(lcLoader, "accepting file...");
    // Regular expressions match nothing in a name that is not UTF-8.
    const QString name = NxRawName::valid(candidate.fileName());
    for (const QString& pattern : fileFilters) {
        const QRegularExpression re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
        if (re.match(name).hasMatch())
            return true;
    }
    qCDebug(lcLoader, "I did not accept... honestly...");
    return false;
}

QDir NxImageLoader::listedDir(const QDir& folder)
{
    QDir listed(folder);
    listed.setNameFilters(fileFilters);
    listed.setSorting(QDir::Name | QDir::LocaleAware);
    return listed;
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

bool NxImageLoader::stepStart(QFileInfo* start) const
{
    QMutexLocker state(&stateMutex);
    // Nothing was ever loaded or asked for: there is no place in a folder to move from.
    if (navFile.filePath().isEmpty() && virtualFile.filePath().isEmpty() && file.filePath().isEmpty())
        return false;

    // A current file deleted behind our back is still the place to move
    // from: it is missing from the listing, so next reports the end and
    // previous goes to the last entry.
    if (existsNow(navFile))
        *start = navFile;
    else if (existsNow(virtualFile) || file.filePath().isEmpty())
        *start = virtualFile;
    else
        *start = file;
    return true;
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

    switch (command.kind) {
    case Command::Load:
        want(command.file, command.moveFolder);
        break;

    case Command::Step: {
        QFileInfo start;
        if (!stepStart(&start))
            break;
        const QString folder = start.absolutePath();
        setDir(start.absoluteDir());
        if (!listing.isOf(folder)) {
            park(command, folder);
            return;
        }
        const bool current = afterScan || listing.unchangedOnDisk();
        // Where the start stands in a listing made before it was deleted says nothing.
        if (!current && !existsNow(start)) {
            park(command, folder);
            return;
        }
        int index = listing.indexOf(start.fileName());
        if (index < 0)
            index = listing.size();
        index += command.number;
        if (index < 0 || index >= listing.size()) {
            // Files may have come since the listing: look again before saying so.
            if (!current) {
                park(command, folder);
                return;
            }
            reportFolderEnd(index);
            break;
        }
        const QFileInfo target(QDir(folder).absoluteFilePath(listing.at(index)));
        if (!current) {
            // A file gone since the listing is not stepped onto.
            if (!existsNow(target)) {
                park(command, folder);
                return;
            }
            refreshListingSoon(folder);
        }
        want(target, true);
        qCDebug(lcLoader, "current file: %i %i", index, command.number);
        break;
    }

    case Command::At: {
        QString folder;
        {
            QMutexLocker state(&stateMutex);
            // An image whose file has vanished (or that never had one) has no
            // place in a folder; only an explicit folder choice moves on from it.
            if (!img.isNull() && !existsNow(file))
                break;
            if (!dir.exists()) {
                const QDir from = existsNow(virtualFile) ? virtualFile.absoluteDir()
                                                         : QFileInfo(file.absoluteFilePath()).absoluteDir();
                if (from.exists())
                    dir = listedDir(from);
            }
            folder = dir.absolutePath();
            qCDebug(lcLoader).noquote() << "virtual file: " << virtualFile.absoluteFilePath();
            qCDebug(lcLoader).noquote() << "real file " << file.absoluteFilePath();
        }
        if (!listing.isOf(folder) || (!afterScan && !listing.unchangedOnDisk())) {
            park(command, folder);
            return;
        }
        int index = command.number;
        if (index == -1)
            index = listing.size() - 1;
        if (index < 0 || index >= listing.size()) {
            reportFolderEnd(index);
            break;
        }
        want(QFileInfo(QDir(folder).absoluteFilePath(listing.at(index))), true);
        break;
    }

    case Command::Folder: {
        const QString folder = command.folder.absolutePath();
        // The user chose this folder now: list it now.
        if (!afterScan || !listing.isOf(folder)) {
            park(command, folder);
            return;
        }
        if (listing.size() == 0) {
            emit updateInfoSignal(folder + "\n does not contain any image", 4000, 0);
            break;
        }
        setDir(command.folder);
        want(QFileInfo(QDir(folder).absoluteFilePath(listing.at(0))), true);
        break;
    }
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
    {
        QMutexLocker state(&stateMutex);
        navFile = target;
    }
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
        runCommand(command, listing.isOf(scannedFolder));
    }
}

void NxImageLoader::refreshListing(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (scanRunning) {
        nextScanFolder = folder;
        return;
    }
    scanRunning = true;
    scanFolder = folder;
    ++jobsInFlight;
    const QDir toList = listedDir(QDir(folder));
    const NxFolderListing previous = listing;
    workers.start(
        [this, toList, previous]() {
            const NxFolderListing made = NxFolderListing::scan(toList, previous);
            QMetaObject::invokeMethod(this, [this, made]() { listingDone(made); }, Qt::QueuedConnection);
        },
        kListingPriority);
}

void NxImageLoader::listingDone(const NxFolderListing& made)
{
    scanRunning = false;
    --jobsInFlight;
    listing = made;
    if (watchedFolder != made.folder()) {
        moveFolderWatch(watchedFolder, made.folder());
        watchedFolder = made.folder();
    }

    runParked(made.folder());

    if (!nextScanFolder.isEmpty()) {
        const QString again = nextScanFolder;
        nextScanFolder.clear();
        refreshListing(again);
    }
    schedulePrefetch();
    settleState();
}

void NxImageLoader::folderChanged(const QString& path)
{
    if (listing.isOf(path))
        refreshListingSoon(path);
    settleState();
}

void NxImageLoader::refreshListingSoon(const QString& folder)
{
    if (!refreshTimer) {
        // Made here, in the loader thread, which its timeouts then run in.
        refreshTimer = new QTimer(this);
        refreshTimer->setSingleShot(true);
        refreshTimer->setInterval(kRefreshDelayMs);
        connect(refreshTimer, &QTimer::timeout, this, [this]() {
            refreshListing(refreshFolder);
            settleState();
        });
    }
    refreshFolder = folder;
    refreshTimer->start();
}

void NxImageLoader::reportFolderEnd(int index)
{
    if (index < 0)
        emit updateInfoSignal("You have reached the beginning", 1000, 0);
    else
        emit updateInfoSignal("You have reached the end", 1000, 0);
}

// ---------------------------------------------------------------- loading

bool NxImageLoader::loadIntern(QFileInfo target)
{
    const QString path = target.absoluteFilePath();
    const QString name = target.fileName();
    if (!NxRawFile::exists(path)) {
        emit updateInfoSignal("Sorry, the file: " + name + " does not exist...", 3000, 0);
        return false;
    }
    if (!NxRawFile::isReadable(path)) {
        emit updateInfoSignal("Sorry, you are not allowed to read: " + name, 3000, 0);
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
    prefetchQueue.clear();

    emit updateInfoSignal("loading...", -1, 0);
    loadingNoteOpen = true;

    if (NxPageCache::Entry* entry = cache.find(active.path)) {
        if (!entry->image.isNull()) {
            active.image = entry->image;
            active.haveImage = true;
        }
    }
    if (!active.haveImage && !imageJobs.contains(active.path))
        startImageJob(active.path);

    if (active.wantsExtra) {
        std::shared_ptr<NxPageExtra> cached = cache.takeExtra(active.path);
        if (cached && extraUsable(target, *cached)) {
            active.extra = cached;
            active.haveExtra = true;
        } else {
            requestExtra();
        }
    }
    if (!active.haveImage || (active.wantsExtra && !active.haveExtra))
        startRequestHook(target);
    tryFinish();
    settleState();
}

void NxImageLoader::setRequestHook(PageHook hook)
{
    QMutexLocker locker(&hookLock());
    requestHook = std::move(hook);
}

void NxImageLoader::startRequestHook(const QFileInfo& target)
{
    PageHook hook;
    {
        QMutexLocker locker(&hookLock());
        hook = requestHook;
    }
    if (!hook)
        return;
    ++jobsInFlight;
    workers.start(
        [this, hook, target]() {
            hook(target);
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    --jobsInFlight;
                    settleState();
                },
                Qt::QueuedConnection);
        },
        kRequestPriority);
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

NxImageLoader::Decoded NxImageLoader::decode(const QString& path, qint64 maxBytes)
{
    Decoded decoded;
    decoded.before = NxFileStamp::of(path);
    runWorkHook("decode", path);
    // Qt cannot open a name that is not UTF-8: the reader gets the file
    // opened here, which outlives the reader.
    std::unique_ptr<QFile> rawFile;
    QImageReader reader;
    if (NxRawName::hasRawBytes(path)) {
        QString why;
        rawFile = NxRawFile::openForReading(path, &why);
        if (!rawFile) {
            decoded.error = why;
            decoded.after = NxFileStamp::of(path);
            return decoded;
        }
        reader.setDevice(rawFile.get());
    } else {
        reader.setFileName(path);
    }
    if (maxBytes >= 0) {
        const QSize size = reader.size();
        const qint64 estimate = size.isValid()
            ? qint64(size.width()) * size.height() * bytesPerPixel(reader.imageFormat())
            : 0;
        if (estimate > maxBytes) {
            decoded.skipped = true;
            return decoded;
        }
    }
    QString refused;
    decoded.image = NxImageRead::read(reader, &refused);
    if (decoded.image.isNull())
        decoded.error = refused.isEmpty() ? reader.errorString() : refused;
    decoded.after = NxFileStamp::of(path);
    return decoded;
}

void NxImageLoader::startImageJob(const QString& path)
{
    imageJobs.insert(path);
    ++jobsInFlight;
    workers.start(
        [this, path]() {
            const Decoded decoded = decode(path, -1);
            QMetaObject::invokeMethod(
                this, [this, path, decoded]() { imageDone(path, decoded); }, Qt::QueuedConnection);
        },
        kRequestPriority);
}

void NxImageLoader::requestExtra()
{
    if (!active.running || !active.wantsExtra || active.haveExtra || extraJobs.contains(active.path))
        return;
    // Waits for extraUnblocked().
    if (extraBlocked(active.file))
        return;
    startExtraJob(active.file);
}

void NxImageLoader::startExtraJob(const QFileInfo& image)
{
    const QString path = image.absoluteFilePath();
    extraJobs.insert(path);
    ++jobsInFlight;
    std::function<std::shared_ptr<NxPageExtra>()> read = extraReader(image);
    workers.start(
        [this, path, read]() {
            std::shared_ptr<NxPageExtra> extra = read ? read() : nullptr;
            QMetaObject::invokeMethod(
                this, [this, path, extra]() { extraDone(path, extra); }, Qt::QueuedConnection);
        },
        kRequestPriority);
}

void NxImageLoader::imageDone(const QString& path, const Decoded& decoded)
{
    imageJobs.remove(path);
    --jobsInFlight;

    const bool steady = decoded.before.exists() && decoded.before == decoded.after;
    if (!decoded.image.isNull() && steady)
        cache.putImage(path, decoded.image, decoded.after);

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
    extraJobs.remove(path);
    --jobsInFlight;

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
        cache.putExtra(path, extra);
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
    if (!active.running || !active.haveImage || (active.wantsExtra && !active.haveExtra))
        return;
    // A newer request is queued: it decides what to show.
    if (active.serial != newestRequest.load())
        return;

    Active done = std::move(active);
    active = Active();
    loadingNoteOpen = false;
    if (!done.image.isNull())
        shownPath = done.path;
    presentPage(done.file, done.image, done.error, std::move(done.extra), done.moveFolder);
    schedulePrefetch();
}

void NxImageLoader::presentPage(const QFileInfo& target, const QImage& loaded, const QString& decodeError,
                                std::shared_ptr<NxPageExtra> /*extra*/, bool moveFolder)
{
    const QString path = target.absoluteFilePath();
    const QString name = target.fileName();
    emit updateInfoSignal("loading...", 1, 0);

    setVirtualFile(target);

    if (loaded.isNull()) {
        qCDebug(lcLoader).noquote() << "could not load" << path << ":" << decodeError;
        emit updateInfoSignal(NxImageRead::failureNote(name, decodeError), NxImageRead::failureNoteTime(decodeError), 0);
        return;
    }
    setImg(loaded);

    moveWatch(existsNow(getFile()) ? getFile().absoluteFilePath() : QString(), moveFolder ? path : QString());

    emit updateImageSignal(loaded);
    emit updateTitleSignal(name, getImageInfo());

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
    prefetchQueue.clear();
    neighbours.clear();
    cache.setBudget(cacheBudget.load());
    if (active.running || shownPath.isEmpty()) {
        cache.trim(shownPath, neighbours);
        return;
    }

    const QFileInfo shown(shownPath);
    const QString folder = shown.absolutePath();
    if (!listing.isOf(folder)) {
        cache.trim(shownPath, neighbours);
        // The neighbours are known once the folder is listed; this comes back then.
        refreshListing(folder);
        return;
    }
    const int index = listing.indexOf(shown.fileName());
    if (index >= 0) {
        for (int i : {index + 1, index - 1}) {
            if (i >= 0 && i < listing.size())
                neighbours << QDir(folder).absoluteFilePath(listing.at(i));
        }
    }
    cache.trim(shownPath, neighbours);
    if (cache.getBudget() <= 0)
        return;
    for (const QString& path : neighbours) {
        if (needsPrefetch(path))
            prefetchQueue << path;
    }
    continuePrefetch();
}

bool NxImageLoader::needsPrefetch(const QString& path)
{
    NxPageCache::Entry* entry = cache.find(path);
    const bool haveImage = entry && !entry->image.isNull();
    const bool haveExtra = !readsExtra()
        || (entry && entry->extra && extraUsable(QFileInfo(path), *entry->extra));
    return !(haveImage && haveExtra);
}

void NxImageLoader::continuePrefetch()
{
    // The page asked for goes first.
    if (prefetchRunning || active.running)
        return;

    while (!prefetchQueue.isEmpty()) {
        const QString path = prefetchQueue.takeFirst();
        if (imageJobs.contains(path) || extraJobs.contains(path) || !needsPrefetch(path))
            continue;

        NxPageCache::Entry* entry = cache.find(path);
        const bool wantImage = !(entry && !entry->image.isNull());
        const QFileInfo image(path);
        const bool wantExtra = readsExtra() && !(entry && entry->extra && extraUsable(image, *entry->extra))
            && !extraBlocked(image);
        // Room for this page beside the one shown and the neighbours before it.
        QStringList before = neighbours.mid(0, neighbours.indexOf(path));
        const qint64 allowance = cache.room(shownPath, before);
        const bool decodeImage = wantImage && allowance > 0;
        if (!decodeImage && !wantExtra)
            continue;

        prefetchRunning = true;
        ++jobsInFlight;
        if (decodeImage)
            imageJobs.insert(path);
        if (wantExtra)
            extraJobs.insert(path);
        std::function<std::shared_ptr<NxPageExtra>()> read;
        if (wantExtra)
            read = extraReader(image);
        workers.start(
            [this, path, wantImage = decodeImage, allowance, read]() {
                Decoded decoded;
                if (wantImage)
                    decoded = decode(path, allowance);
                std::shared_ptr<NxPageExtra> extra = read ? read() : nullptr;
                QMetaObject::invokeMethod(
                    this,
                    [this, path, wantImage, decoded, extra, hasRead = bool(read)]() {
                        prefetchRunning = false;
                        --jobsInFlight;
                        // Counted once for the whole job; the parts below undo their own count.
                        if (wantImage) {
                            ++jobsInFlight;
                            imageDone(path, decoded);
                        }
                        if (hasRead) {
                            ++jobsInFlight;
                            extraDone(path, extra);
                        }
                        continuePrefetch();
                        settleState();
                    },
                    Qt::QueuedConnection);
            },
            kPrefetchPriority);
        return;
    }
}

// ---------------------------------------------------------------- state

void NxImageLoader::settleState()
{
    const bool nowBusy = active.running || !parked.empty();
    if (nowBusy != busy) {
        busy = nowBusy;
        emit busySignal(busy);
    }
    const bool nowIdle = !nowBusy && jobsInFlight == 0 && !scanRunning && !prefetchRunning
        && prefetchQueue.isEmpty() && !(refreshTimer && refreshTimer->isActive());
    // Waiting for a save is not loading: that save must be let through.
    const bool nowLoading = !parked.empty()
        || (active.running && (imageJobs.contains(active.path) || extraJobs.contains(active.path)));
    QMutexLocker locker(&idleLock);
    if (nowIdle != idle || nowLoading != loading) {
        idle = nowIdle;
        loading = nowLoading;
        idleChanged.wakeAll();
    }
}

void NxImageLoader::waitWhileLoading(int maxMs)
{
    QDeadlineTimer deadline(maxMs);
    // Takes in what was asked for before this call first.
    if (!QMetaObject::invokeMethod(this, [this]() { settleState(); }, Qt::BlockingQueuedConnection))
        return;
    QMutexLocker locker(&idleLock);
    while (loading) {
        if (!idleChanged.wait(&idleLock, deadline))
            return;
    }
}

void NxImageLoader::waitForIdle()
{
    // Whatever was queued before this call has been taken in once this returns.
    QMetaObject::invokeMethod(this, [this]() { settleState(); }, Qt::BlockingQueuedConnection);
    QMutexLocker locker(&idleLock);
    while (!idle)
        idleChanged.wait(&idleLock);
}

void NxImageLoader::setWorkHook(WorkHook hook)
{
    QMutexLocker locker(&hookLock());
    hookStorage() = std::move(hook);
}

void NxImageLoader::runWorkHook(const QString& work, const QString& path)
{
    WorkHook hook;
    {
        QMutexLocker locker(&hookLock());
        hook = hookStorage();
    }
    if (hook)
        hook(work, path);
}

// ---------------------------------------------------------------- folder and state

void NxImageLoader::setDir(QDir newDir)
{
    QMutexLocker state(&stateMutex);
    dir = listedDir(newDir.exists() ? newDir : dir);
}

QDir NxImageLoader::getDir() const
{
    QMutexLocker state(&stateMutex);
    return dir;
}

QDir NxImageLoader::getSaveDir() const
{
    QMutexLocker state(&stateMutex);
    if (saveDirKnown && saveDir.exists())
        return saveDir;
    return dir;
}

QFileInfo NxImageLoader::getFile() const
{
    QMutexLocker state(&stateMutex);
    return file;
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
    QMutexLocker state(&stateMutex);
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
    QSettings settings;
    const QString path = settings.value("NxImageLoader/path").toString();
    const QString savePath = settings.value("NxImageLoader/savePath").toString();
    bool ok = false;
    const qint64 cacheMb = settings.value("NxImageLoader/cacheMB", kDefaultCacheMb).toLongLong(&ok);
    cacheBudget = ok ? qMax<qint64>(cacheMb, 0) * 1024 * 1024 : qint64(kDefaultCacheMb) * 1024 * 1024;

    QMutexLocker state(&stateMutex);
    dir = listedDir(QDir(path));
    saveDir = listedDir(QDir(savePath));
    saveDirKnown = !savePath.isEmpty();
}

void NxImageLoader::saveSettings() const
{
    QString path;
    QString savePath;
    {
        QMutexLocker state(&stateMutex);
        path = dir.absolutePath();
        // Without a save there is no save folder to remember; storing the
        // process's working folder would make it the next proposal.
        if (saveDirKnown)
            savePath = saveDir.absolutePath();
    }
    QSettings settings;
    settings.setValue("NxImageLoader/path", path);
    settings.setValue("NxImageLoader/savePath", savePath);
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
    const QFileInfo onDisk(path);
    bool own = false;
    {
        QMutexLocker state(&stateMutex);
        own = path == ownWritePath && onDisk.exists() && onDisk.lastModified() == ownWriteTime
            && onDisk.size() == ownWriteSize;
    }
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
        QMutexLocker state(&stateMutex);
        current = img;
    }

    if (current.isNull()) {
        emit newErrorDialog("I can't save an empty file, sorry...\n", "Error");
        return;
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        emit newErrorDialog("Sorry, the directory: " + folder.absolutePath() + " does not exist\n", "Error");
        return;
    }

    QString path = target.absoluteFilePath();
    if (target.suffix().isEmpty()) {
        const int dot = selectedFilter.indexOf('.');
        if (dot >= 0) {
            const QString rest = selectedFilter.mid(dot);
            qCDebug(lcLoader, "new suffix: %s", qPrintable(rest));
            const int bracket = rest.indexOf(')');
            const int blank = rest.indexOf(' ');
            int end = rest.size();
            if (bracket >= 0)
                end = bracket;
            if (blank >= 0 && blank < end)
                end = blank;
            path += rest.left(end);
        }
    }

    // The temporary file is renamed over the target, which a read-only target
    // would not stop: refuse it here, also when the suffix was appended.
    const QFileInfo onDisk(path);
    if (onDisk.exists() && !onDisk.isWritable()) {
        emit newErrorDialog("Sorry, I can't write to the file: " + target.fileName(), "Error");
        return;
    }

    if (!writeImage(current, path)) {
        emit newErrorDialog("Sorry, I can't write to the file: " + target.fileName(), "Error");
        return;
    }

    const QFileInfo before = getFile();
    const QString oldWatched = existsNow(before) ? before.absoluteFilePath() : QString();
    {
        QMutexLocker state(&stateMutex);
        saveDir = listedDir(folder);
        saveDirKnown = true;
        // Navigation goes on from the saved file.
        navFile = QFileInfo();
    }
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
        QMutexLocker state(&stateMutex);
        original = img;
        current = file;
    }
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
        QMutexLocker state(&stateMutex);
        snapshot = img;
    }
    QMetaObject::invokeMethod(
        this, [this, target, snapshot]() { saveImageIntern(target, snapshot); }, Qt::QueuedConnection);
}

void NxImageLoader::saveFileIntern(QFileInfo target)
{
    QImage current;
    {
        QMutexLocker state(&stateMutex);
        current = img;
    }
    saveImageIntern(target, current);
}

void NxImageLoader::saveImageIntern(const QFileInfo& target, const QImage& image)
{
    emit updateInfoSignal("saving...", -1, 0);
    bool written = false;
    {
        QMutexLocker locker(&mutex);
        written = writeImage(image, target.absoluteFilePath());
    }
    emit updateInfoSignal("saving...", 1, 0);
    if (!written)
        emit updateInfoSignal("Sorry, I could not save: " + target.fileName(), 3000, 0);
    // The cached decode of the old picture must not come back.
    cache.remove(target.absoluteFilePath());
}

bool NxImageLoader::writeImage(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty())
        return false;
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        qCDebug(lcLoader).noquote() << "no image writer for" << path;
        return false;
    }

    // A link is replaced by the rotated image; the file it points to stays as it is.
    NxAtomicFile out(path);
    if (!out.open()) {
        qCDebug(lcLoader).noquote() << "could not open" << path << ":" << out.errorString();
        return false;
    }
    QImageWriter writer(out.device(), format);
    if (!writer.write(image)) {
        qCDebug(lcLoader).noquote() << "could not write" << path << ":" << writer.errorString();
        out.cancel();
        return false;
    }
    if (!out.commit()) {
        qCDebug(lcLoader).noquote() << "could not replace" << path << ":" << out.errorString();
        return false;
    }

    const QFileInfo written(path);
    QMutexLocker state(&stateMutex);
    ownWritePath = written.absoluteFilePath();
    ownWriteTime = written.lastModified();
    ownWriteSize = written.size();
    return true;
}

void NxImageLoader::setCurrentFile(const QFileInfo& newFile)
{
    QMutexLocker state(&stateMutex);
    file = newFile;
}

void NxImageLoader::setVirtualFile(const QFileInfo& newFile)
{
    QMutexLocker state(&stateMutex);
    virtualFile = newFile;
}

void NxImageLoader::setImg(const QImage& image)
{
    QMutexLocker state(&stateMutex);
    img = image;
}

void NxImageLoader::moveWatch(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() && newPath.isEmpty())
        return;
    // The watcher lives in the thread that made the loader and is not thread-safe.
    QFileSystemWatcher* w = watcher;
    QMetaObject::invokeMethod(
        w,
        [w, oldPath, newPath]() {
            if (!oldPath.isEmpty() && w->files().contains(oldPath))
                w->removePath(oldPath);
            if (!newPath.isEmpty() && QFileInfo::exists(newPath))
                w->addPath(newPath);
        },
        Qt::QueuedConnection);
}

void NxImageLoader::moveFolderWatch(const QString& oldPath, const QString& newPath)
{
    QFileSystemWatcher* w = watcher;
    QMetaObject::invokeMethod(
        w,
        [w, oldPath, newPath]() {
            if (!oldPath.isEmpty() && w->directories().contains(oldPath))
                w->removePath(oldPath);
            if (!newPath.isEmpty() && QFileInfo(newPath).isDir())
                w->addPath(newPath);
        },
        Qt::QueuedConnection);
}

} // namespace mrk
