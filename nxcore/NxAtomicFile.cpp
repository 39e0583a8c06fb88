#include "nxcore/NxAtomicFile.h"

#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mrk {

namespace {

QMutex faultMutex;
NxAtomicFile::WriteFault writeFault;

int injectedFault(const QString& target, qint64 written)
{
    NxAtomicFile::WriteFault fault;
    {
        QMutexLocker lock(&faultMutex);
        fault = writeFault;
    }
    return fault ? fault(target, written) : 0;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Qt's text for a failed file operation, or the system's when Qt had none.
QString causeOf(const QString& qtText, int err, const char* step)
{
    if (!qtText.isEmpty() && qtText != QLatin1String("Unknown error"))
        return qtText;
    if (err != 0)
        return systemError(err);
    return QString::fromLatin1(step);
}

// The content on its way to the short-named file, where the tests' fault
// hook can stop it like a full disk would.
class GuardedDevice : public QIODevice
{
public:
    GuardedDevice(QSaveFile* file, QString target)
        : file(file)
        , target(std::move(target))
    {
    }

    QString failure; // set once a write failed

    // Image writers of some formats go back to fill in offsets.
    bool seek(qint64 pos) override
    {
        if (!file->seek(pos))
            return false;
        return QIODevice::seek(pos);
    }
    qint64 size() const override { return file->size(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override
    {
        if (!failure.isEmpty())
            return -1;
        if (const int err = injectedFault(target, written)) {
            failure = systemError(err);
            setErrorString(failure);
            return -1;
        }
        errno = 0;
        const qint64 n = file->write(data, length);
        if (n != length) {
            failure = causeOf(file->errorString(), errno, "the content could not be written");
            setErrorString(failure);
            return -1;
        }
        written += n;
        return n;
    }

private:
    QSaveFile* file;
    QString target;
    qint64 written = 0;
};

void syncFolder(const QString& folder)
{
    const int fd = ::open(NxRawName::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

NxAtomicFile::NxAtomicFile(QString target)
    : target(std::move(target))
{
}

NxAtomicFile::~NxAtomicFile()
{
    cancel();
}

void NxAtomicFile::setWriteFault(WriteFault fault)
{
    QMutexLocker lock(&faultMutex);
    writeFault = std::move(fault);
}

long NxAtomicFile::nameLimit(const QString& folder)
{
    const long limit = ::pathconf(NxRawName::encode(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

QString NxAtomicFile::nameTooLong(const QString& target)
{
    const QFileInfo info(target);
    const qsizetype length = NxRawName::encode(info.fileName()).size();
    const long limit = nameLimit(info.absolutePath());
    if (length <= limit)
        return QString();
    return QString("its name is too long for the file system: %1 bytes, at most %2").arg(length).arg(limit);
}

bool NxAtomicFile::fail(const QString& why)
{
    error = why;
    cancel();
    return false;
}

bool NxAtomicFile::open()
{
    cancel();
    error.clear();
    const QString tooLong = nameTooLong(target);
    if (!tooLong.isEmpty())
        return fail(tooLong);

    const QString folder = QFileInfo(target).absolutePath();
    do {
        temporary = QString("%1/.glyphmark-%2.tmp")
                        .arg(folder)
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(temporary));

    file.reset(new QSaveFile(temporary));
    errno = 0;
    // Unbuffered: QSaveFile does not notice when flushing its own buffer
    // fails, and would commit an empty file on a full disk.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(causeOf(file->errorString(), errno, "the file could not be created"));
    guard.reset(new GuardedDevice(file.get(), target));
    guard->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice* NxAtomicFile::device()
{
    return guard.get();
}

bool NxAtomicFile::commit()
{
    if (!file)
        return fail(error.isEmpty() ? QString("the file was not opened") : error);
    const QString failure = static_cast<GuardedDevice*>(guard.get())->failure;
    if (!failure.isEmpty())
        return fail(failure);

    // Whatever the file system kept back until now has to be on disk before
    // the old file goes.
    if (::fsync(file->handle()) != 0 && errno != EINVAL && errno != EROFS)
        return fail(systemError(errno));
    errno = 0;
    if (!file->commit())
        return fail(causeOf(file->errorString(), errno, "the content could not be stored"));
    file.reset();
    guard.reset();

    // The new file takes the place of the old one with the old one's
    // permissions. The target's name goes to the system as its own bytes,
    // which need not be UTF-8 (see NxRawName).
    const NxRawFile::Info old = NxRawFile::info(target);
    if (old.exists)
        NxRawFile::setPermissions(temporary, old.permissions);

    const QByteArray from = NxRawName::encode(temporary);
    int err = injectedFault(target, -1);
    if (err == 0 && ::rename(from.constData(), NxRawName::encode(target).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(from.constData());
        temporary.clear();
        return fail(systemError(err));
    }
    temporary.clear();
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

void NxAtomicFile::cancel()
{
    guard.reset();
    if (file) {
        file->cancelWriting();
        file.reset(); // removes what was written
    } else if (!temporary.isEmpty() && QFileInfo(temporary).exists()) {
        QFile::remove(temporary);
    }
    temporary.clear();
}

bool NxAtomicFile::write(const QString& target, const QByteArray& bytes, QString* why)
{
    NxAtomicFile out(target);
    bool ok = out.open();
    // In blocks, so that a write can fail part way as on a filling disk.
    const qint64 block = 4096;
    for (qint64 at = 0; ok && at < bytes.size(); at += block) {
        const qint64 length = std::min(block, bytes.size() - at);
        ok = out.device()->write(bytes.constData() + at, length) == length;
    }
    if (ok) {
        ok = out.commit();
    } else if (out.guard) {
        const QString failure = static_cast<GuardedDevice*>(out.guard.get())->failure;
        out.fail(failure.isEmpty() ? QString("the content could not be written") : failure);
    }
    if (!ok && why)
        *why = out.errorString();
    return ok;
}

} // namespace mrk
