#include "loader/NxImageLoader.h"

#include "loader/NxLoaderLogging.h"
#include "nxcore/NxAtomicFile.h"

#include <QDebug>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QTransform>

namespace mrk {

// Built in this order: saveFilters and openFilter are made from saveFilter.
const QStringList NxImageLoader::fileFilters =
    QString("*.png *.jpg *.tif *.bmp *.ppm *.xbm *.xpm *.gif *.pbm *.pgm *.jpeg *.tiff").split(' ');

const QString NxImageLoader::saveFilter = QString("PNG (*.png);;JPEG (*.jpg *.jpeg);;")
    + "TIFF (*.tif *.tiff);;"
    + "Windows Bitmap (*.bmp);;"
    + "Portable Pixmap (*.ppm);;"
    + "X11 Bitmap (*.xbm);;"
    + "X11 Pixmap (*.xpm)";

const QStringList NxImageLoader::saveFilters = NxImageLoader::saveFilter.split(";;");

// No ";;" after the last entry: the file dialog would offer it as an empty filter.
const QString NxImageLoader::openFilter =
    QString("Image Files (*.jpg *.png *.tif *.bmp *.gif *.pbm *.pgm *.xbm *.xpm *.ppm *.jpeg *.tiff);;")
    + NxImageLoader::saveFilter
    + ";;Graphic Interchange Format (*.gif);;"
    + "Portable Bitmap (*.pbm);;"
    + "Portable Graymap (*.pgm)";

namespace {

// Scans at 600 dpi and above decode to far more than the image reader's
// default ceiling; 2 GiB covers an A3 colour page with room to spare.
// QT_IMAGEIO_MAXALLOC in the environment still takes precedence.
constexpr int kAllocationLimitMb = 2048;

// QFileInfo caches what it once saw; the file on disk may have gone since.
bool existsNow(const QFileInfo& info)
{
    const QString path = info.absoluteFilePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QDir listedDir(const QDir& folder)
{
    QDir listed(folder);
    listed.setNameFilters(NxImageLoader::fileFilters);
    listed.setSorting(QDir::Name | QDir::LocaleAware);
    return listed;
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

    loaderThread = new QThread();
    loaderThread->setObjectName("NxImageLoaderThread");
    loaderThread->start();
    moveToThread(loaderThread);

    loadSettings();
    updateFolder = true;
    file = virtualFile = startFile;

    watcher = new QFileSystemWatcher();
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &NxImageLoader::fileChanged);

    if (existsNow(startFile))
        setDir(startFile.absoluteDir());
}

NxImageLoader::~NxImageLoader()
{
    saveSettings();
    loaderThread->exit(0);
    loaderThread->wait();
    delete loaderThread;
    delete watcher;
}

bool NxImageLoader::isValid(QFileInfo candidate)
{
    if (!existsNow(candidate))
        return false;

    qCDebug(lcLoader) << "accepting file...";
    const QString name = candidate.fileName();
    for (const QString& pattern : fileFilters) {
        const QRegularExpression re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
        if (re.match(name).hasMatch())
            return true;
    }
    qCDebug(lcLoader) << "I did not accept... honestly...";
    return false;
}

void NxImageLoader::load(QFileInfo target, bool updateFolderFlag)
{
    updateFolder = updateFolderFlag;
    QMetaObject::invokeMethod(this, "loadIntern", Qt::QueuedConnection, Q_ARG(QFileInfo, target));
}

bool NxImageLoader::loadIntern(QFileInfo target)
{
    QMutexLocker locker(&mutex);

    const QString path = target.absoluteFilePath();
    const QString name = target.fileName();
    const QFileInfo onDisk(path);
    if (path.isEmpty() || !onDisk.exists()) {
        emit updateInfoSignal("Sorry, the file: " + name + " does not exist...", 3000, 0);
        return false;
    }
    if (!onDisk.permission(QFile::ReadUser)) {
        emit updateInfoSignal("Sorry, you are not allowed to read: " + name, 3000, 0);
        return false;
    }

    emit updateInfoSignal("loading...", -1, 0);
    QImageReader reader(path);
    const QImage loaded = reader.read();
    emit updateInfoSignal("loading...", 1, 0);

    setVirtualFile(target);

    if (loaded.isNull()) {
        qCDebug(lcLoader).noquote() << "could not load" << path << ":" << reader.errorString();
        emit updateInfoSignal("Sorry, I could not load: " + name, 3000, 0);
        return false;
    }
    setImg(loaded);

    const bool moveFolder = updateFolder;
    moveWatch(existsNow(file) ? file.absoluteFilePath() : QString(), moveFolder ? path : QString());

    emit updateImageSignal(loaded);
    emit updateTitleSignal(name, getImageInfo());

    if (moveFolder) {
        emit updateDirSignal(target);
        setCurrentFile(target);
        setDir(target.absoluteDir());
    }
    return true;
}

void NxImageLoader::loadFile(int skipIdx)
{
    QFileInfo next;
    int index = 0;
    {
        QMutexLocker locker(&mutex);

        // Nothing was ever loaded: there is no place in a folder to move from.
        if (virtualFile.filePath().isEmpty() && file.filePath().isEmpty())
            return;

        // A current file deleted behind our back is still the place to move
        // from: it is missing from the listing, so next reports the end and
        // previous goes to the last entry.
        QFileInfo start;
        if (existsNow(virtualFile) || file.filePath().isEmpty())
            start = virtualFile;
        else
            start = file;
        setDir(start.absoluteDir());

        const QStringList entries = listDir();
        index = entries.indexOf(start.fileName());
        if (index < 0)
            index = entries.size();
        index += skipIdx;

        if (index < 0 || index >= entries.size()) {
            locker.unlock();
            reportFolderEnd(index);
            return;
        }
        next = QFileInfo(dir.absoluteFilePath(entries.at(index)));
    }
    load(next, true);
    qCDebug(lcLoader, "current file: %i %i", index, skipIdx);
}

void NxImageLoader::reportFolderEnd(int index)
{
    if (index < 0)
        emit updateInfoSignal("You have reached the beginning", 1000, 0);
    else
        emit updateInfoSignal("You have reached the end", 1000, 0);
}

void NxImageLoader::loadFileAt(int index)
{
    loadFileAtIntern(index, false);
}

void NxImageLoader::loadFileAtIntern(int index, bool force)
{
    QFileInfo next;
    {
        QMutexLocker locker(&mutex);

        // An image whose file has vanished (or that never had one) has no
        // place in a folder; only an explicit folder choice moves on from it.
        if (!force && !img.isNull() && !existsNow(file))
            return;

        if (!dir.exists()) {
            if (existsNow(virtualFile))
                setDir(virtualFile.absoluteDir());
            else
                setDir(QFileInfo(file.absoluteFilePath()).absoluteDir());
        }

        const QStringList entries = listDir();
        qCDebug(lcLoader).noquote() << "virtual file: " << virtualFile.absoluteFilePath();
        qCDebug(lcLoader).noquote() << "real file " << file.absoluteFilePath();

        if (index == -1)
            index = entries.size() - 1;
        if (index < 0 || index >= entries.size()) {
            locker.unlock();
            reportFolderEnd(index);
            return;
        }
        next = QFileInfo(dir.absoluteFilePath(entries.at(index)));
    }
    load(next, true);
}

void NxImageLoader::setDir(QDir newDir)
{
    QMutexLocker state(&stateMutex);
    dir = listedDir(newDir.exists() ? newDir : dir);
}

void NxImageLoader::loadDir(QDir newDir)
{
    const QDir listed = listedDir(newDir);
    if (listed.entryList().isEmpty()) {
        emit updateInfoSignal(listed.absolutePath() + "\n does not contain any image", 4000, 0);
        return;
    }
    {
        QMutexLocker locker(&mutex);
        setDir(listed);
    }
    loadFileAtIntern(0, true);
}

QStringList NxImageLoader::listDir() const
{
    QDir listed = listedDir(dir);
    listed.refresh();
    return listed.entryList();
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
    QMutexLocker locker(&mutex);
    setImg(QImage());
    setCurrentFile(QFileInfo());
}

void NxImageLoader::setImage(QImage image)
{
    QMutexLocker locker(&mutex);
    setImg(image);
}

void NxImageLoader::loadSettings()
{
    QSettings settings;
    const QString path = settings.value("NxImageLoader/path").toString();
    const QString savePath = settings.value("NxImageLoader/savePath").toString();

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
    QMutexLocker locker(&mutex);
    if (path != file.absoluteFilePath())
        return;

    // Our own write (a rotation) changed the file: reloading it could put an
    // older orientation over a newer one whose write is still queued. A
    // replacing write also ends the watch on the old inode, so renew it.
    const QFileInfo onDisk(path);
    if (path == ownWritePath && onDisk.exists() && onDisk.lastModified() == ownWriteTime
        && onDisk.size() == ownWriteSize) {
        moveWatch(path, path);
        return;
    }
    locker.unlock();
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
    QMutexLocker locker(&mutex);

    if (img.isNull()) {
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
            qCDebug(lcLoader).noquote() << "new suffix:" << rest;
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

    if (!writeImage(img, path)) {
        emit newErrorDialog("Sorry, I can't write to the file: " + target.fileName(), "Error");
        return;
    }

    const QString oldWatched = existsNow(file) ? file.absoluteFilePath() : QString();
    {
        QMutexLocker state(&stateMutex);
        saveDir = listedDir(folder);
        saveDirKnown = true;
    }
    setCurrentFile(QFileInfo(path));
    setVirtualFile(target);
    setDir(folder);
    moveWatch(oldWatched, path);

    emit updateTitleSignal(target.fileName(), getImageInfo());
    qCDebug(lcLoader) << "I could save the image...";
}

void NxImageLoader::rotateImage(double angle)
{
    QImage rotated;
    QFileInfo current;
    {
        QMutexLocker locker(&mutex);
        if (img.isNull())
            return;
        rotated = img.transformed(QTransform().rotate(angle), Qt::FastTransformation);
        setImg(rotated);
        current = file;
    }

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
    QMutexLocker locker(&mutex);
    emit updateInfoSignal("saving...", -1, 0);
    const bool written = writeImage(image, target.absoluteFilePath());
    emit updateInfoSignal("saving...", 1, 0);
    if (!written)
        emit updateInfoSignal("Sorry, I could not save: " + target.fileName(), 3000, 0);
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

} // namespace mrk
