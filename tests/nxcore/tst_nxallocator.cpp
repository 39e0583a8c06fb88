#include "TestSupport.h"

#include "nxcore/NxAllocator.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace mrk;

namespace {

#if defined(__GLIBC__)
// The allocator's arenas, as it reports them.
int heapCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return -1;
    const bool written = malloc_info(0, out) == 0;
    std::fclose(out);
    const QByteArray info(text, int(size));
    std::free(text);
    return written ? int(info.count("<heap nr=")) : -1;
}
#endif

} // namespace

// Page buffers go back to one allocator arena, whichever thread lets them go.
class TestNxAllocator : public QObject
{
    Q_OBJECT

private slots:
    void threadsShareOneArena()
    {
#if !defined(__GLIBC__)
        QSKIP("the allocator set-up is for the GNU C library");
#else
        NxAllocator::configure();
        const int before = heapCount();
        QVERIFY(before >= 1);
        // Threads that hold memory at the same time would each get an arena
        // of their own. (Threads started before the set-up, such as the
        // application's own, may have one already.)
        std::atomic<int> holding{0};
        std::vector<std::thread> threads;
        std::vector<void *> blocks(4, nullptr);
        for (size_t i = 0; i < blocks.size(); ++i) {
            threads.emplace_back([&blocks, &holding, i] {
                blocks[i] = std::malloc(4096);
                ++holding;
                while (holding.load() < int(blocks.size()))
                    std::this_thread::yield();
            });
        }
        for (std::thread &t : threads)
            t.join();
        const int after = heapCount();
        for (void *b : blocks)
            std::free(b);
        QCOMPARE(after, before);
#endif
    }
};

GLYPHMARK_TEST_MAIN(TestNxAllocator)
#include "tst_nxallocator.moc"
