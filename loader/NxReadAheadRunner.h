#pragma once

#include "loader/NxImageDecode.h"
#include "loader/NxPageJobs.h"
#include "loader/NxReadAhead.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>

namespace mrk {

class NxListingRunner;

// Runs the read-ahead: plans the neighbours of the page shown (from the
// folder's listing, or from a numbered name until the folder is listed)
// and prepares them in the workers, one at a time, whenever no page asked
// for is on its way. NxReadAhead decides what comes next. Loader thread only.
class NxReadAheadRunner
{
public:
    // What the runner asks of the loader.
    struct Hooks {
        // A page asked for is on its way: it goes first.
        std::function<bool()> pageOnItsWay;
        // Whether a page still needs its extra part read.
        NxReadAhead::ExtraCheck needsExtra;
        // How to read the extra part of an image, and whether it must wait.
        std::function<NxPageJobs::ExtraReader(const QFileInfo& image)> extraReader;
        std::function<bool(const QFileInfo& image)> extraBlocked;
        // A prepared part is back (also a page asked for may take it).
        std::function<void(const QString& path, const NxImageDecode::Result& decoded)> imageDone;
        std::function<void(const QString& path, std::shared_ptr<NxPageExtra> extra)> extraDone;
        // After every step: busy state and waiters.
        std::function<void()> settle;
    };

    // priority: of the preparing jobs in the workers' pool.
    NxReadAheadRunner(NxReadAhead* readAhead, NxPageJobs* jobs, NxListingRunner* lister, int priority,
                      Hooks hooks);

    // Plans anew around the page shown, within budget (bytes), and starts
    // the first job; with a page on its way, drops the plan instead.
    void schedule(qint64 budget);
    // Starts the next job of the plan, unless one runs or a page is on its way.
    void resume();

    // The page cache's budget in bytes, from the setting "NxImageLoader/cacheMB"
    // (megabytes; 0 switches reading ahead off).
    static qint64 budgetSetting();

private:
    NxReadAhead* readAhead;
    NxPageJobs* jobs;
    NxListingRunner* lister;
    int priority;
    Hooks hooks;
};

} // namespace mrk
