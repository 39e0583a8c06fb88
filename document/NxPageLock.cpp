#include "document/NxPageLock.h"

#include "nxcore/NxRawName.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSysInfo>
#include <QThreadPool>
#include <QWaitCondition>

#include <map>

namespace mrk {

namespace {

// The locks this process holds, by lock file; interface thread only.
std::map<QString, std::weak_ptr<QLockFile>> &heldLocks()
{
    static std::map<QString, std::weak_ptr<QLockFile>> held;
    return held;
}

// Removing a lock file waits for the file system's journal, which a save
// in another thread may be committing; the page being left must not hold up
// the one being shown, so lock files are removed in a thread of their own.
struct Releases {
    QMutex mutex;
    QWaitCondition done;
    QHash<QString, int> pending; // lock file -> removals not yet finished
    QThreadPool pool;
    Releases() { pool.setMaxThreadCount(1); }
    // Every lock file this process made is gone when it ends.
    ~Releases() { pool.waitForDone(); }
};

Releases &releases()
{
    static Releases r;
    return r;
}

// What taking a lock ahead found when it could not take it: another
// instance holds it (and who), or no lock can be made there.
struct Refusal {
    NxPageLock::Result result = NxPageLock::Unavailable;
    QString holder;
};

// Locks taken ahead for pages about to be shown, by lock file, the ones that
// could not be taken, and the preparations still under way.
struct Prepared {
    QMutex mutex;
    QWaitCondition done;
    std::map<QString, std::shared_ptr<QLockFile>> locks;
    std::map<QString, Refusal> refusals;
    QHash<QString, int> running;
    quint64 drops = 0;  // dropPrepared() calls so far
};

Prepared &prepared()
{
    static Prepared p;
    return p;
}

// Removes a lock file in the background, as the last holder lets it go.
void releaseInBackground(std::shared_ptr<QLockFile> last, const QString &path);

// Blocks while a removal of path is under way, so that the file is made
// anew only once the old one is gone.
void waitForRelease(const QString &path)
{
    Releases &r = releases();
    QMutexLocker locker(&r.mutex);
    while (r.pending.contains(path))
        r.done.wait(&r.mutex);
}

QString currentUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return user.isEmpty() ? QStringLiteral("unknown user") : user;
}

// "user on host" as the lock file at path names its holder.
QString holderIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("NxPageLock", "another user");
    const QList<QByteArray> lines = f.read(4096).split('\n');
    const QString host = lines.size() > 2 ? QString::fromUtf8(lines[2]) : QString();
    QString user;
    for (const QByteArray &line : lines) {
        if (line.startsWith("user:"))
            user = QString::fromUtf8(line.mid(5));
    }
    if (user.isEmpty())
        user = QCoreApplication::translate("NxPageLock", "another user");
    return host.isEmpty() ? user : QCoreApplication::translate("NxPageLock", "%1 on %2").arg(user, host);
}

} // namespace

namespace {

// Bytes of a ground-truth name that go into its lock file's name as they are;
// longer names are shortened to shortenedNameBytes and a digest.
constexpr int maxLockedNameBytes = 180;
constexpr int shortenedNameBytes = 160;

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
    // A file name holds at most 255 bytes, and QLockFile needs room beyond
    // its own name for the files it makes while taking a stale lock over:
    // a long name keeps its start and gets a digest of the whole instead.
    if (name.toUtf8().size() > maxLockedNameBytes) {
        const QByteArray digest =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        QString start;
        int bytes = 0;
        for (const QChar *c = name.constBegin(); c != name.constEnd();) {
            // Surrogate pairs stay together: the start is cut between characters.
            const int units = c->isHighSurrogate() && c + 1 != name.constEnd() ? 2 : 1;
            const int size = QString(c, units).toUtf8().size();
            if (bytes + size > shortenedNameBytes)
                break;
            start.append(c, units);
            bytes += size;
            c += units;
        }
        name = start + QLatin1Char('~') + QString::fromLatin1(digest);
    }
    return xml.absoluteDir().filePath(QLatin1Char('.') + name + QStringLiteral(".lock"));
}

namespace {

// Makes and takes the lock file at path. Null when it is held or cannot be
// made; error says which.
std::shared_ptr<QLockFile> takeLockFile(const QString &path, QLockFile::LockError *error)
{
    // Our own lock file on its way out would look held by another instance.
    waitForRelease(path);
    auto lock = std::make_shared<QLockFile>(path);
    // Only a dead process's lock is stale; a page may stay open for hours.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // The user is added to what the lock file says about its holder; the
        // lock's own reader ignores lines after its first three.
        QFile f(path);
        if (f.open(QIODevice::Append))
            f.write("user:" + currentUser().toUtf8() + '\n');
        return lock;
    }
    if (error)
        *error = lock->error();
    return nullptr;
}

} // namespace

void NxPageLock::prepare(const QString &xmlPath)
{
    if (xmlPath.isEmpty())
        return;
    const QString path = lockPathFor(xmlPath);
    Prepared &p = prepared();
    quint64 dropsBefore = 0;
    {
        QMutexLocker locker(&p.mutex);
        if (p.locks.count(path) || p.running.contains(path))
            return;
        ++p.running[path];
        dropsBefore = p.drops;
    }
    QLockFile::LockError error = QLockFile::NoError;
    std::shared_ptr<QLockFile> lock = takeLockFile(path, &error);
    // Why it could not be taken, found here rather than when the page is
    // shown: reading the holder's file waits for the disk too.
    bool refused = false;
    Refusal refusal;
    if (!lock && error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        // Held by a page of this process, the file is there and this fails;
        // acquire() finds that page's lock, or looks again once it is gone.
        // So it does when the file went meanwhile: its holder just left.
        const bool known = QLockFile(path).getLockInfo(&pid, &host, &application);
        const bool ours = pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName();
        if (known && !ours) {
            refused = true;
            refusal = Refusal{HeldElsewhere, holderIn(path)};
        }
    } else if (!lock) {
        refused = true;
    }
    {
        QMutexLocker locker(&p.mutex);
        // Passed over already: another page was shown meanwhile.
        const bool wanted = p.drops == dropsBefore;
        if (lock && wanted)
            p.locks[path] = std::move(lock);
        else if (refused && wanted)
            p.refusals[path] = refusal;
        if (--p.running[path] <= 0)
            p.running.remove(path);
        p.done.wakeAll();
    }
    if (lock)
        releaseInBackground(std::move(lock), path);
}

void NxPageLock::dropPrepared()
{
    std::map<QString, std::shared_ptr<QLockFile>> unclaimed;
    {
        Prepared &p = prepared();
        QMutexLocker locker(&p.mutex);
        unclaimed.swap(p.locks);
        // What was found held is looked at again when asked for again.
        p.refusals.clear();
        ++p.drops;
    }
    for (auto &entry : unclaimed)
        releaseInBackground(std::move(entry.second), entry.first);
}

NxPageLock::Result NxPageLock::acquire()
{
    knownHolder.clear();
    if (lock && lock->isLocked())
        return Locked;
    if (std::shared_ptr<QLockFile> ours = heldLocks()[path].lock()) {
        lock = ours;
        return Locked;
    }
    {
        // Taken ahead while the page loaded; one still being taken is
        // waited for, or its file would look like another instance's.
        Prepared &p = prepared();
        QMutexLocker locker(&p.mutex);
        while (p.running.contains(path))
            p.done.wait(&p.mutex);
        const auto ahead = p.locks.find(path);
        if (ahead != p.locks.end()) {
            lock = std::move(ahead->second);
            p.locks.erase(ahead);
            heldLocks()[path] = lock;
            return Locked;
        }
        // Found held (or impossible) ahead: answered as found then, once;
        // asked again (File > Make Page Editable), the disk is looked at.
        const auto refused = p.refusals.find(path);
        if (refused != p.refusals.end()) {
            const Refusal found = refused->second;
            p.refusals.erase(refused);
            knownHolder = found.holder;
            return found.result;
        }
    }
    QLockFile::LockError error = QLockFile::NoError;
    lock = takeLockFile(path, &error);
    if (lock) {
        heldLocks()[path] = lock;
        return Locked;
    }
    return error == QLockFile::LockFailedError ? HeldElsewhere : Unavailable;
}

void NxPageLock::release()
{
    // The file goes with the last page of this process that holds it.
    if (!lock)
        return;
    std::shared_ptr<QLockFile> last = std::move(lock);
    // Other pages of this process holding the same file keep it (they all
    // live in the interface thread, so the count cannot change meanwhile).
    if (last.use_count() > 1)
        return;
    releaseInBackground(std::move(last), path);
}

namespace {

void releaseInBackground(std::shared_ptr<QLockFile> last, const QString &path)
{
    Releases &r = releases();
    {
        QMutexLocker locker(&r.mutex);
        ++r.pending[path];
    }
    // Until the removal has run, acquire() may still take the lock over
    // through heldLocks(); the file then stays.
    r.pool.start([last = std::move(last), file = path]() mutable {
        last.reset();
        Releases &r = releases();
        QMutexLocker locker(&r.mutex);
        if (--r.pending[file] <= 0)
            r.pending.remove(file);
        r.done.wakeAll();
    });
}

} // namespace

bool NxPageLock::isLocked() const
{
    return lock && lock->isLocked();
}

QString NxPageLock::holder() const
{
    return knownHolder.isEmpty() ? holderIn(path) : knownHolder;
}

} // namespace mrk
