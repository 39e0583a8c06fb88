#pragma once

#include "propose/NxFinderTypes.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace mrk {

class NxPageDocument;

// Finds the words of one page in the background: the finders run on the
// thread pool and the result comes back to the interface thread, tagged with
// the page it was asked for. A new run or a cancel drops the one before.
class NxProposalRun : public QObject
{
    Q_OBJECT

public:
    explicit NxProposalRun(QObject *parent = nullptr);
    // Cancels a run under way and waits for it.
    ~NxProposalRun() override;

    void start(NxPageDocument *document, NxFinderRequest request);
    void cancel();
    bool isRunning() const { return running; }
    // The page of the run under way; null when none.
    NxPageDocument *document() const;

signals:
    // How far the run is: percent.
    void progressSignal(int percent);
    // The run ended with a result for document (not sent for a cancelled run).
    void finishedSignal(mrk::NxPageDocument *document, const mrk::NxFinderResult &result);

private:
    void finished();

    // One thread of its own: it keeps Tesseract's model read between runs,
    // and lets it go with the view.
    QThreadPool pool;
    QFutureWatcher<NxFinderResult> watcher;
    std::shared_ptr<std::atomic_bool> stop;
    QPointer<NxPageDocument> page;
    bool running = false;
};

} // namespace mrk
