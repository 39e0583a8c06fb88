/*
 * Runs file operations directly on POSIX calls, with paths turned into bytes by NxRawName::encode
 * so that names which are not UTF-8 arrive intact. Two helpers translate permissions between mode
 * bits and QFile flags, one for each direction. Failures come back as false, null or default
 * values, with the reason where the caller gives a place for it.
 */
#include "nxcore/NxRawFile.h"

#include "nxcore/NxRawName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrk {

namespace {

qint64 milliseconds(const struct timespec& t)
{
    // Nanoseconds are cut, not rounded: 2 s and 1999999 ns give 2001.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QFile::Permissions permissionsOf(mode_t mode)
{
    // QFile's owner and user bits both stand for the owner here.
    QFile::Permissions p;
    if (mode & S_IRUSR)
        p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR)
        p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IXUSR)
        p |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & S_IRGRP)
        p |= QFile::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFile::WriteGroup;
    if (mode & S_IXGRP)
        p |= QFile::ExeGroup;
    if (mode & S_IROTH)
        p |= QFile::ReadOther;
    if (mode & S_IWOTH)
        p |= QFile::WriteOther;
    if (mode & S_IXOTH)
        p |= QFile::ExeOther;
    return p;
}

mode_t modeOf(QFile::Permissions p)
{
    mode_t mode = 0;
    // Either flag sets the bit, so what permissionsOf() made turns back into the same owner bits.
    if (p & (QFile::ReadOwner | QFile::ReadUser))
        mode |= S_IRUSR;
    if (p & (QFile::WriteOwner | QFile::WriteUser))
        mode |= S_IWUSR;
    if (p & (QFile::ExeOwner | QFile::ExeUser))
        mode |= S_IXUSR;
    if (p & QFile::ReadGroup)
        mode |= S_IRGRP;
    if (p & QFile::WriteGroup)
        mode |= S_IWGRP;
    if (p & QFile::ExeGroup)
        mode |= S_IXGRP;
    if (p & QFile::ReadOther)
        mode |= S_IROTH;
    if (p & QFile::WriteOther)
        mode |= S_IWOTH;
    if (p & QFile::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

} // namespace

NxRawFile::Info NxRawFile::info(const QString& path)
{
    Info info;
    if (path.isEmpty())
        return info;
    const QByteArray bytes = NxRawName::encode(path);
    struct stat st;
    // lstat looks at the path itself, so a link is noticed even when its target is gone.
    if (::lstat(bytes.constData(), &st) != 0)
        return info;
    info.symLink = S_ISLNK(st.st_mode);
    // For a link this refills st from the target, which the fields below then describe. A broken
    // link returns with symLink true, exists false and size -1.
    if (info.symLink && ::stat(bytes.constData(), &st) != 0)
        return info; // a link to nothing
    info.exists = true;
    info.file = S_ISREG(st.st_mode);
    info.dir = S_ISDIR(st.st_mode);
    info.size = qint64(st.st_size);
    info.modified = milliseconds(st.st_mtim);
    info.changed = milliseconds(st.st_ctim);
    info.permissions = permissionsOf(st.st_mode);
    return info;
}

bool NxRawFile::exists(const QString& path)
{
    struct stat st;
    // stat follows links, so a broken link counts as missing, as in info().
    return !path.isEmpty() && ::stat(NxRawName::encode(path).constData(), &st) == 0;
}

bool NxRawFile::isReadable(const QString& path)
{
    return !path.isEmpty() && ::access(NxRawName::encode(path).constData(), R_OK) == 0;
}

bool NxRawFile::isWritable(const QString& path)
{
    return !path.isEmpty() && ::access(NxRawName::encode(path).constData(), W_OK) == 0;
}

std::unique_ptr<QFile> NxRawFile::openForReading(const QString& path, QString* error)
{
    const int fd = path.isEmpty() ? -1 : ::open(NxRawName::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An empty path made no system call and left errno stale, so ENOENT stands in for it.
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno));
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // From a successful open on, the QFile owns fd and closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file->errorString();
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool NxRawFile::rename(const QString& from, const QString& to, int* err)
{
    // An existing file at the target name is replaced without notice, and a move to another file
    // system fails with EXDEV.
    if (::rename(NxRawName::encode(from).constData(), NxRawName::encode(to).constData()) == 0)
        return true;
    if (err)
        *err = errno;
    return false;
}

bool NxRawFile::remove(const QString& path)
{
    // On a symbolic link this removes the link and leaves its target.
    return ::unlink(NxRawName::encode(path).constData()) == 0;
}

bool NxRawFile::setPermissions(const QString& path, QFile::Permissions permissions)
{
    // chmod replaces the whole mode, so permissions must also contain the bits that are to stay.
    return ::chmod(NxRawName::encode(path).constData(), modeOf(permissions)) == 0;
}

} // namespace mrk
