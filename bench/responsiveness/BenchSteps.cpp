/*
 * Drives a real window with key presses and sets the timed steps of its two walks beside a decode
 * of the image each step leads to. Both walks wait for the loader, and for earlier saves where
 * they expect them, then decode the target page and press the key, so that leftover work is not
 * charged to the step. If the window does not open or a step times out, the figures gathered so
 * far are dropped.
 */
#include "BenchSteps.h"

#include "BenchProbe.h"
#include "BenchWindow.h"

#include "loader/NxLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QVector>

using mrk::NxLoader;

namespace bench {

namespace {

// Counts the saves of the page left behind, which are written after the next
// page is shown: a reader looks at a page longer than that takes.
class SaveWatch
{
public:
    explicit SaveWatch(NxLoader *loader)
    {
        // The connection hangs on context, so it ends with this object and the lambda cannot reach
        // a dead counter.
        QObject::connect(loader, &NxLoader::saveReportSignal, &context, [this]() { ++saves; });
    }
    // Waits (at most 5 s) until every page left of `shown` has been saved.
    void waitFor(int shown)
    {
        QElapsedTimer waited;
        waited.start();
        // The page on screen has not been left yet: with 3 pages shown, 2 saves are due. Running
        // out of time looks the same to the caller as success.
        while (saves < shown - 1 && waited.elapsed() < 5000)
            spin(5);
    }

private:
    QObject context;
    int saves = 0;
};

} // namespace

double decodeMs(const QString &path, int runs)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QImageReader reader(path);
        const QImage image = reader.read();
        times << t.nsecsElapsed() / 1e6;
        if (image.isNull())
            return -1;
    }
    return median(times);
}

QStringList pagesOf(const QString &folder)
{
    // Names sort by character, so page-10.png comes before page-2.png.
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({"page-*"}, QDir::Files, QDir::Name)) {
        if (!name.endsWith(".xml"))
            paths << QDir(folder).filePath(name);
    }
    return paths;
}

Steps windowSteps(const QString &folder, int runs)
{
    Steps result;
    const QStringList pages = pagesOf(folder);
    if (pages.size() < 2)
        return result;
    BenchWindow window;
    if (!window.open(pages[0]))
        return result;
    window.loader()->waitForIdle();
    SaveWatch saves(window.loader());
    const bool withWords = !QDir(folder).entryList({"*_attributes.xml"}).isEmpty();

    QVector<double> times;
    QVector<double> decodes;
    QVector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        window.loader()->waitForIdle();
        if (withWords)
            saves.waitFor(window.pagesShown());
        spin(60);
        // Even runs go right to pages[1], odd runs left to pages[0]; this index and the key below
        // must change together.
        const double decode = decodeMs(pages[(i + 1) % 2], 1);
        spin(20);
        const double step = window.step(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
        if (step < 0)
            return result;
        times << step;
        decodes << decode;
        ratios << step / decode;
    }
    window.loader()->waitForIdle();
    result.ms = median(times);
    result.decode = median(decodes);
    // The median of the ratios, not the ratio of the medians: steps of 10, 30 and 20 ms beside
    // decodes of 10, 10 and 20 ms give 1, 3 and 1, so 1, where the medians would give 2.
    result.ratio = median(ratios);
    return result;
}

Steps pausedWalk(const QString &folder, int runs, int pauseMs)
{
    Steps result;
    const QStringList pages = pagesOf(folder);
    // The opening page takes no step, so 5 runs need 6 pages.
    if (pages.size() < runs + 1)
        return result;
    BenchWindow window;
    if (!window.open(pages[0]))
        return result;
    SaveWatch saves(window.loader());
    QVector<double> times;
    QVector<double> decodes;
    QVector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        spin(pauseMs);
        window.loader()->waitForIdle();
        saves.waitFor(window.pagesShown());
        const double decode = decodeMs(pages[i + 1], 1);
        spin(20);
        const double step = window.step(Qt::Key_Right);
        if (step < 0)
            return result;
        times << step;
        decodes << decode;
        ratios << step / decode;
    }
    window.loader()->waitForIdle();
    result.ms = median(times);
    result.decode = median(decodes);
    result.ratio = median(ratios);
    return result;
}

QPair<double, double> firstSteps(const QString &first, const QString &second, const QString &start, int runs)
{
    const QString folders[2] = {first, second};
    QVector<double> times[2];
    for (int i = 0; i < runs; ++i) {
        // The folders alternate within a run, so slow drift of the machine falls on both. Each
        // sample gets a fresh window, since a window has only one first step.
        for (int v = 0; v < 2; ++v) {
            settle(2000);
            BenchWindow window;
            if (!window.open(QDir(folders[v]).filePath(QDir(folders[v]).entryList({start + ".*"}).value(0))))
                return {-1, -1};
            const double step = window.step(Qt::Key_Right);
            if (step < 0)
                return {-1, -1};
            times[v] << step;
            // Untimed: lets the loader finish before this window is destroyed and the next one
            // opens.
            window.loader()->waitForIdle();
        }
    }
    return {median(times[0]), median(times[1])};
}

} // namespace bench
