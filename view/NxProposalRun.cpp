/*
 * Runs the word finder on a worker thread and reports back by signal. Each start cancels the run
 * before it and makes a new stop flag, shared with the worker; finished lets a result through only
 * when its run is still wanted.
 */
#include "view/NxProposalRun.h"

#include "document/NxPageDocument.h"
#include "propose/NxWordFinder.h"

#include <QtConcurrent/QtConcurrentRun>

namespace mrk {

NxProposalRun::NxProposalRun(QObject *parent)
    : QObject(parent)
{
    // Runs queue up on the single thread: a new one begins only after the cancelled one has
    // returned.
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    connect(&watcher, &QFutureWatcher<NxFinderResult>::finished, this, &NxProposalRun::finished);
}

NxProposalRun::~NxProposalRun()
{
    cancel();
    watcher.waitForFinished();
    // The watcher follows the latest run only; earlier cancelled ones may still be on the pool.
    pool.waitForDone();
}

void NxProposalRun::start(NxPageDocument *document, NxFinderRequest request)
{
    cancel();
    // A fresh flag, because clearing the old one would revive the run just cancelled.
    stop = std::make_shared<std::atomic_bool>(false);
    page = document;
    running = true;
    request.cancel = stop.get();
    QPointer<NxProposalRun> self(this);
    std::shared_ptr<std::atomic_bool> flag = stop;
    request.progress = [self, flag](int percent) {
        if (flag->load())
            return;
        QMetaObject::invokeMethod(
            self.data(), [self, percent] {
                if (self)
                    emit self->progressSignal(percent);
            },
            Qt::QueuedConnection);
    };
    // The flag lives as long as the run that reads it.
    watcher.setFuture(QtConcurrent::run(&pool, [request, flag]() { return NxWordFinder::find(request); }));
}

NxPageDocument *NxProposalRun::document() const
{
    return running ? page.data() : nullptr;
}

void NxProposalRun::cancel()
{
    if (stop)
        stop->store(true);
    running = false;
}

void NxProposalRun::finished()
{
    if (!running || !stop || stop->load())
        return;
    // Cleared before the signal, so that a slot finds no run under way.
    running = false;
    const NxFinderResult result = watcher.result();
    if (page)
        emit finishedSignal(page.data(), result);
}

} // namespace mrk
