#include "nxcore/NxDisposal.h"

#include <QThreadPool>

namespace mrk {

namespace {

QThreadPool& disposalPool()
{
    // One thread: memory is handed back one value at a time, beside the
    // work that matters. The pool waits for what is left when the program ends.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName("NxDisposal");
        return p;
    }();
    return *pool;
}

struct PoolEnd {
    ~PoolEnd() { disposalPool().waitForDone(); }
};

} // namespace

void NxDisposal::post(QRunnable* task)
{
    static PoolEnd end;
    disposalPool().start(task);
}

} // namespace mrk
