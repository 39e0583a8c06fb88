#include "document/NxPageLock.h"

#include "nxcore/NxRawName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <map>

namespace mrk {

namespace {

// The locks this process holds, by lock file; interface thread only.
std::map<QString, std::weak_ptr<QLockFile>> &heldLocks()
{
    static std::map<QString, std::weak_ptr<QLockFile>> held;
    return held;
}

QString currentUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return user.isEmpty() ? QStringLiteral("unknown user") : user;
}

} // namespace

NxPageLock::NxPageLock(const QString &xmlPath)
    : path(lockPathFor(xmlPath))
{
}

NxPageLock::~NxPageLock()
{
    release();
}

QString NxPageLock::lockPathFor(const QString &xmlPath)
{
    const QFileInfo xml(xmlPath);
    QString name = xml.fileName();
    if (NxRawName::hasRawBytes(name)) {
        // QLockFile cannot make a name that is not UTF-8. The readable form
        // plus a digest of the real bytes keeps the locks of two such names
        // apart, and apart from any valid name.
        const QByteArray digest =
            QCryptographicHash::hash(NxRawName::encode(name), QCryptographicHash::Sha1).toHex().left(8);
        name = NxRawName::display(name) + QLatin1Char('.') + QString::fromLatin1(digest);
    }
    return xml.absoluteDir().filePath(QLatin1Char('.') + name + QStringLiteral(".lock"));
}

NxPageLock::Result NxPageLock::acquire()
{
    if (lock && lock->isLocked())
        return Locked;
    if (std::shared_ptr<QLockFile> ours = heldLocks()[path].lock()) {
        lock = ours;
        return Locked;
    }
    lock = std::make_shared<QLockFile>(path);
    // Only a dead process's lock is stale; a page may stay open for hours.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        heldLocks()[path] = lock;
        // The user is added to what the lock file says about its holder; the
        // lock's own reader ignores lines after its first three.
        QFile f(path);
        if (f.open(QIODevice::Append))
            f.write("user:" + currentUser().toUtf8() + '\n');
        return Locked;
    }
    const QLockFile::LockError error = lock->error();
    lock.reset();
    return error == QLockFile::LockFailedError ? HeldElsewhere : Unavailable;
}

void NxPageLock::release()
{
    // The file goes with the last page of this process that holds it.
    lock.reset();
}

bool NxPageLock::isLocked() const
{
    return lock && lock->isLocked();
}

QString NxPageLock::holder() const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("another user");
    const QList<QByteArray> lines = f.read(4096).split('\n');
    const QString host = lines.size() > 2 ? QString::fromUtf8(lines[2]) : QString();
    QString user;
    for (const QByteArray &line : lines) {
        if (line.startsWith("user:"))
            user = QString::fromUtf8(line.mid(5));
    }
    if (user.isEmpty())
        user = QStringLiteral("another user");
    return host.isEmpty() ? user : user + QStringLiteral(" on ") + host;
}

} // namespace mrk
