#include "loader/NxListingRunner.h"

#include "loader/NxWorkHook.h"

#include <QDir>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <utility>

namespace mrk {

namespace {

// Changes to a folder come in bursts (a page's lock file comes and goes with
// every visit, a scanner writes page after page): one listing after the last
// of them, milliseconds later. Navigation that needs the listing current
// does not wait for this; it lists at once.
constexpr int kRefreshDelayMs = 300;

} // namespace

NxListingRunner::NxListingRunner(const QStringList& nameFilters, QObject* context, QThreadPool* pool, int priority,
                                 std::function<void()> done)
    : nameFilters(nameFilters)
    , context(context)
    , pool(pool)
    , priority(priority)
    , done(std::move(done))
{
}

void NxListingRunner::refresh(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (running) {
        next = folder;
        return;
    }
    running = true;
    QDir toList(folder);
    toList.setNameFilters(nameFilters);
    toList.setSorting(QDir::Name | QDir::LocaleAware);
    const NxFolderListing previous = current;
    pool->start(
        [this, toList, previous]() {
            NxWorkHook::run("list", toList.absolutePath());
            const NxFolderListing made = NxFolderListing::scan(toList, previous);
            QMetaObject::invokeMethod(context, [this, made]() { finished(made); }, Qt::QueuedConnection);
        },
        priority);
}

void NxListingRunner::finished(const NxFolderListing& made)
{
    running = false;
    current = made;
    // A listing still due keeps the runner busy meanwhile.
    done();
    if (!next.isEmpty()) {
        const QString again = next;
        next.clear();
        refresh(again);
    }
}

void NxListingRunner::refreshSoon(const QString& folder)
{
    if (!delay) {
        // Made here, in the loader thread, which its timeouts then run in.
        delay = new QTimer(context);
        delay->setSingleShot(true);
        delay->setInterval(kRefreshDelayMs);
        QObject::connect(delay, &QTimer::timeout, context, [this]() { refresh(delayed); });
    }
    delayed = folder;
    delay->start();
}

bool NxListingRunner::busy() const
{
    return running || !next.isEmpty() || (delay && delay->isActive());
}

void NxListingRunner::stop()
{
    delete delay;
    delay = nullptr;
}

} // namespace mrk
