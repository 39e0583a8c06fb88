#include "loader/NxLoaderPlace.h"

#include "loader/NxImageTypes.h"
#include "nxcore/NxRawFile.h"

#include <QMutexLocker>
#include <QSettings>

namespace mrk {

namespace {

// QFileInfo caches what it once saw; the file on disk may have gone since.
bool existsNow(const QFileInfo& info)
{
    return NxRawFile::exists(info.absoluteFilePath());
}

} // namespace

NxLoaderPlace::NxLoaderPlace()
    : folder(QString())
    , saveFolder(QString())
{
}

QFileInfo NxLoaderPlace::file() const
{
    QMutexLocker locker(&mutex);
    return current;
}

void NxLoaderPlace::setFile(const QFileInfo& newFile)
{
    QMutexLocker locker(&mutex);
    current = newFile;
}

void NxLoaderPlace::setVirtualFile(const QFileInfo& newFile)
{
    QMutexLocker locker(&mutex);
    virtualFile = newFile;
}

void NxLoaderPlace::setNavFile(const QFileInfo& newFile)
{
    QMutexLocker locker(&mutex);
    navFile = newFile;
}

QDir NxLoaderPlace::dir() const
{
    QMutexLocker locker(&mutex);
    return folder;
}

void NxLoaderPlace::setDir(const QDir& newDir)
{
    QMutexLocker locker(&mutex);
    folder = listedDir(newDir.exists() ? newDir : folder);
}

QDir NxLoaderPlace::saveDir() const
{
    QMutexLocker locker(&mutex);
    if (saveFolderKnown && saveFolder.exists())
        return saveFolder;
    return folder;
}

void NxLoaderPlace::saved(const QDir& savedIn)
{
    QMutexLocker locker(&mutex);
    saveFolder = listedDir(savedIn);
    saveFolderKnown = true;
    navFile = QFileInfo();
}

bool NxLoaderPlace::stepStart(QFileInfo* start) const
{
    QMutexLocker locker(&mutex);
    // Nothing was ever loaded or asked for: there is no place in a folder to move from.
    if (navFile.filePath().isEmpty() && virtualFile.filePath().isEmpty() && current.filePath().isEmpty())
        return false;

    // A current file deleted behind our back is still the place to move
    // from: it is missing from the listing, so next reports the end and
    // previous goes to the last entry.
    if (existsNow(navFile))
        *start = navFile;
    else if (existsNow(virtualFile) || current.filePath().isEmpty())
        *start = virtualFile;
    else
        *start = current;
    return true;
}

bool NxLoaderPlace::indexFolder(bool showsImage, QString* indexed)
{
    QMutexLocker locker(&mutex);
    if (showsImage && !existsNow(current))
        return false;
    if (!folder.exists()) {
        const QDir from = existsNow(virtualFile) ? virtualFile.absoluteDir()
                                                 : QFileInfo(current.absoluteFilePath()).absoluteDir();
        if (from.exists())
            folder = listedDir(from);
    }
    *indexed = folder.absolutePath();
    return true;
}

void NxLoaderPlace::loadSettings()
{
    QSettings settings;
    const QString path = settings.value("NxImageLoader/path").toString();
    const QString savePath = settings.value("NxImageLoader/savePath").toString();
    QMutexLocker locker(&mutex);
    folder = listedDir(QDir(path));
    saveFolder = listedDir(QDir(savePath));
    saveFolderKnown = !savePath.isEmpty();
}

void NxLoaderPlace::saveSettings() const
{
    QString path;
    QString savePath;
    {
        QMutexLocker locker(&mutex);
        path = folder.absolutePath();
        // Without a save there is no save folder to remember; storing the
        // process's working folder would make it the next proposal.
        if (saveFolderKnown)
            savePath = saveFolder.absolutePath();
    }
    QSettings settings;
    settings.setValue("NxImageLoader/path", path);
    settings.setValue("NxImageLoader/savePath", savePath);
}

QDir NxLoaderPlace::listedDir(const QDir& listed)
{
    QDir dir(listed);
    dir.setNameFilters(NxImageTypes::fileFilters);
    dir.setSorting(QDir::Name | QDir::LocaleAware);
    return dir;
}

} // namespace mrk
