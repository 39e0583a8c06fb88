#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace mrk {

// Keeps other Glyphmark instances (on this machine or sharing the folder over
// a network) from editing a page at the same time: a lock file beside the
// page's ground truth, naming the user and host that hold it. A lock left by
// a process that no longer runs on this host is taken over.
class NxPageLock
{
public:
    explicit NxPageLock(const QString &xmlPath);
    ~NxPageLock();

    enum Result { Locked, HeldElsewhere, Unavailable };
    // Locked: ours now. HeldElsewhere: another instance holds it (see
    // holder()). Unavailable: no lock can be made there (a read-only
    // folder); the page is not shared through it, so it is left editable.
    Result acquire();
    void release();
    bool isLocked() const;
    // "user on host" of the instance holding the lock, as far as known.
    QString holder() const;

    static QString lockPathFor(const QString &xmlPath);

    // Takes the lock of xmlPath ahead, in any thread, for a page about to be
    // shown: making a lock file waits for the disk, which the interface
    // thread must not. acquire() then finds it taken, or waits for a
    // preparation still under way. A lock held elsewhere (and by whom) or
    // one that cannot be made is noted for acquire() to answer once without
    // looking again; one held by this process is left to acquire().
    static void prepare(const QString &xmlPath);
    // Gives back every prepared lock acquire() has not taken: their pages
    // were passed over. Interface thread.
    static void dropPrepared();

private:
    QString path;
    // Shared by every page of this process that stands for the same file:
    // a page read again while the one before still waits for its save must
    // not find itself locked out by its own process.
    std::shared_ptr<QLockFile> lock;
    // The holder as found while the page loaded; empty: read from the file.
    QString knownHolder;
};

} // namespace mrk
