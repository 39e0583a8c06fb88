#pragma once

#include "loader/NxFolderListing.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QThreadPool;
class QTimer;

namespace mrk {

// Lists the folder navigation works in, in a worker thread, one listing at
// a time: a folder asked for while one is being listed is listed right
// after it, and changes that come in bursts are listed once, a moment after
// the last. Loader thread only.
class NxListingRunner
{
public:
    // Lists the entries nameFilters take, in locale-aware name order; done
    // runs in context's thread once a new listing has been taken in.
    NxListingRunner(const QStringList& nameFilters, QObject* context, QThreadPool* pool, int priority,
                    std::function<void()> done);

    const NxFolderListing& listing() const { return current; }
    // Lists folder (absolute) now, or once the running listing ends.
    void refresh(const QString& folder);
    // The same a moment later, once changes in a burst are over.
    void refreshSoon(const QString& folder);
    // A listing is running or one is due.
    bool busy() const;
    // Drops the delay's timer; in the loader thread, before it stops.
    void stop();

private:
    void finished(const NxFolderListing& made);

    QStringList nameFilters;
    QObject* context;
    QThreadPool* pool;
    int priority;
    std::function<void()> done;
    NxFolderListing current;
    bool running = false;
    QString next;               // to list once the running listing ends
    QTimer* delay = nullptr;    // refreshSoon's
    QString delayed;            // the folder refreshSoon lists
};

} // namespace mrk
