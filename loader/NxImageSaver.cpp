/*
 * Saves images through a temporary file that replaces the target, then records the path,
 * modification time and size of the result. saveAs() checks the folder, completes the name with
 * withSuffix() and hands over to write(), which picks the encoder. isOwnWrite() later compares the
 * disk with that record, which a mutex guards.
 */
#include "loader/NxImageSaver.h"

#include "loader/NxLoaderLogging.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxRawFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutexLocker>

namespace mrk {

bool NxImageSaver::write(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty())
        return false;
    // The suffix alone selects the encoder: scan.PNG gives png. A name without a suffix fails
    // here, before the output is opened.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        qCDebug(lcLoader).noquote() << "no image writer for" << path;
        return false;
    }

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

    // Asked of the system by the name's own bytes: Qt cannot see a file
    // whose name is not UTF-8.
    const NxRawFile::Info onDisk = NxRawFile::info(path);
    // Reached only after a successful commit, so a failed write keeps the previous record. The
    // disk is asked before locking, which limits the lock to three assignments.
    QMutexLocker locker(&writtenMutex);
    written.path = QFileInfo(path).absoluteFilePath();
    written.modified = onDisk.modified;
    written.size = onDisk.size;
    return true;
}

// error must not be null: it is set without a check on failure, and left alone on success.
QString NxImageSaver::saveAs(const QImage& image, const QFileInfo& target, const QString& selectedFilter, QString* error)
{
    if (image.isNull()) {
        *error = "I can't save an empty file, sorry...\n";
        return QString();
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        *error = "Sorry, the directory: " + folder.absolutePath() + " does not exist\n";
        return QString();
    }
    const QString path = withSuffix(target.absoluteFilePath(), selectedFilter);
    // The temporary file is renamed over the target, which a read-only target
    // would not stop: refuse it here, also when the suffix was appended.
    if ((NxRawFile::exists(path) && !NxRawFile::isWritable(path)) || !write(image, path)) {
        *error = "Sorry, I can't write to the file: " + target.fileName();
        return QString();
    }
    return path;
}

// path must be absolute, because write() stores the absolute form and the strings are compared as
// they stand.
bool NxImageSaver::isOwnWrite(const QString& path) const
{
    const NxRawFile::Info onDisk = NxRawFile::info(path);
    QMutexLocker locker(&writtenMutex);
    return path == written.path && onDisk.exists && onDisk.modified == written.modified
        && onDisk.size == written.size;
}

QString NxImageSaver::withSuffix(const QString& target, const QString& selectedFilter)
{
    QString path = QFileInfo(target).absoluteFilePath();
    if (!QFileInfo(target).suffix().isEmpty())
        return path;
    // For "JPEG (*.jpg *.jpeg)" rest is ".jpg *.jpeg)", with the blank at 4 and the bracket at 11,
    // so ".jpg" is appended. A filter without a dot adds nothing.
    const int dot = selectedFilter.indexOf('.');
    if (dot < 0)
        return path;
    const QString rest = selectedFilter.mid(dot);
    qCDebug(lcLoader, "new suffix: %s", qPrintable(rest));
    const int bracket = rest.indexOf(')');
    const int blank = rest.indexOf(' ');
    int end = rest.size();
    if (bracket >= 0)
        end = bracket;
    if (blank >= 0 && blank < end)
        end = blank;
    return path + rest.left(end);
}

} // namespace mrk
