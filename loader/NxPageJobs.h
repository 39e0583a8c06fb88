#pragma once

#include "loader/NxImageDecode.h"
#include "loader/NxPageCache.h"

#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class QObject;

namespace mrk {

// The loader's workers and what they are doing: decodes, reads of a page's
// extra part and other work run in a small pool, and each result comes back
// to the loader thread as a value. Which pages are being decoded or read is
// known until their results are handed over. Loader thread only, but for
// the pool itself.
class NxPageJobs
{
public:
    using ExtraReader = std::function<std::shared_ptr<NxPageExtra>()>;

    // Results are handed over in context's thread.
    NxPageJobs(QObject* context, int threads);

    QThreadPool* pool() { return &workers; }

    // Decodes path (no bound on its size) and hands the result to done.
    void decode(const QString& path, int priority, std::function<void(const NxImageDecode::Result&)> done);
    // Reads the extra part of path with reader and hands it to done.
    void read(const QString& path, ExtraReader reader, int priority,
              std::function<void(std::shared_ptr<NxPageExtra>)> done);
    // Prepares a page ahead in one job: decodes it when decodeImage (within
    // maxBytes), reads its extra part when reader is set.
    void prepare(const QString& path, bool decodeImage, qint64 maxBytes, ExtraReader reader, int priority,
                 std::function<void(const NxImageDecode::Result&, std::shared_ptr<NxPageExtra>)> done);
    // Runs work, then done.
    void run(std::function<void()> work, int priority, std::function<void()> done);

    bool decoding(const QString& path) const { return decodes.contains(path); }
    bool reading(const QString& path) const { return reads.contains(path); }
    bool idle() const { return inFlight == 0; }

    // Drops the work not begun and waits for the rest; results still come.
    void stop();

private:
    QObject* context;
    QThreadPool workers;
    QSet<QString> decodes;   // paths being decoded
    QSet<QString> reads;     // images whose extra part is being read
    int inFlight = 0;
};

} // namespace mrk
