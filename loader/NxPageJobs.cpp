/*
 * Runs each job on a pool thread and posts its result to context's thread, where the bookkeeping
 * is undone before done is called. The path sets and the counter have no lock: they change only in
 * the calling methods and in the posted calls, so callers must be in context's thread. Posted
 * calls use this, so the object must last until they have run or context is gone.
 */
#include "loader/NxPageJobs.h"

#include <QObject>

#include <utility>

namespace mrk {

NxPageJobs::NxPageJobs(QObject* context, int threads)
    : context(context)
{
    workers.setMaxThreadCount(threads);
}

void NxPageJobs::decode(const QString& path, int priority, std::function<void(const NxImageDecode::Result&)> done)
{
    // Marked before the job starts, so decoding() is true as soon as this returns.
    decodes.insert(path);
    ++inFlight;
    workers.start(
        [this, path, done = std::move(done)]() {
            const NxImageDecode::Result decoded = NxImageDecode::decode(path, -1);
            // Queued, so the worker does not wait for the result to be taken and done never runs
            // on a pool thread.
            QMetaObject::invokeMethod(
                context,
                [this, path, decoded, done]() {
                    // Cleared before done runs, so that done sees this job as finished and may ask
                    // for the same path again.
                    decodes.remove(path);
                    --inFlight;
                    done(decoded);
                },
                Qt::QueuedConnection);
        },
        priority);
}

void NxPageJobs::read(const QString& path, ExtraReader reader, int priority,
                      std::function<void(std::shared_ptr<NxPageExtra>)> done)
{
    reads.insert(path);
    ++inFlight;
    workers.start(
        [this, path, reader = std::move(reader), done = std::move(done)]() {
            std::shared_ptr<NxPageExtra> extra = reader ? reader() : nullptr;
            QMetaObject::invokeMethod(
                context,
                [this, path, extra, done]() {
                    reads.remove(path);
                    --inFlight;
                    done(extra);
                },
                Qt::QueuedConnection);
        },
        priority);
}

void NxPageJobs::prepare(const QString& path, bool decodeImage, qint64 maxBytes, ExtraReader reader, int priority,
                         std::function<void(const NxImageDecode::Result&, std::shared_ptr<NxPageExtra>)> done)
{
    if (decodeImage)
        decodes.insert(path);
    if (reader)
        reads.insert(path);
    // One job counts once, even when it both decodes and reads.
    ++inFlight;
    workers.start(
        [this, path, decodeImage, maxBytes, reader = std::move(reader), done = std::move(done)]() {
            // Stays default-constructed when no decode was asked for; done receives it all the
            // same.
            NxImageDecode::Result decoded;
            if (decodeImage)
                decoded = NxImageDecode::decode(path, maxBytes);
            std::shared_ptr<NxPageExtra> extra = reader ? reader() : nullptr;
            QMetaObject::invokeMethod(
                context,
                [this, path, decoded, extra, done]() {
                    decodes.remove(path);
                    reads.remove(path);
                    --inFlight;
                    done(decoded, extra);
                },
                Qt::QueuedConnection);
        },
        priority);
}

void NxPageJobs::run(std::function<void()> work, int priority, std::function<void()> done)
{
    ++inFlight;
    workers.start(
        [this, work = std::move(work), done = std::move(done)]() {
            work();
            QMetaObject::invokeMethod(
                context,
                [this, done]() {
                    --inFlight;
                    done();
                },
                Qt::QueuedConnection);
        },
        priority);
}

void NxPageJobs::stop()
{
    // Clearing comes first, or the wait would last until every queued job had run too. Results of
    // the jobs that finish are still posted, and arrive once context's thread handles its events.
    workers.clear();
    workers.waitForDone();
}

} // namespace mrk
