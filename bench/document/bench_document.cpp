// Undo, redo and the crash journal on a page of 1,000 words, each as a share
// of one frame (16 ms) and as a ratio to copying the page once, measured in
// the same run. Run: build/bench/document/bench_document

#include "document/NxPageCommand.h"
#include "document/NxPageDocument.h"
#include "gttool/NxGT.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace mrk;

namespace {

std::unique_ptr<NxGT> wordPage(int words)
{
    auto gt = std::make_unique<NxGT>("bench-1.png");
    gt->imageWidth = 2480;
    gt->imageHeight = 3508;
    for (int i = 0; i < words; ++i) {
        const float x = float(100 + (i % 20) * 110);
        const float y = float(100 + (i / 20) * 60);
        NxGtRegion r(QPolygonF({QPointF(x, y), QPointF(x + 90, y), QPointF(x + 90, y + 40), QPointF(x, y + 40)}), 1);
        r.text = "word" + std::to_string(i);
        r.contentType = 1;
        r.sourceWord = i;
        gt->regions.push_back(r);
    }
    return gt;
}

// Median of runs, in milliseconds.
template <typename F>
double median(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        f(i);
        t.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("Dir");

    const double frame = 16.0;
    auto page = wordPage(1000);
    const double copy = median(21, [&](int) { NxGT c(*page); (void)c; });

    NxPageDocument doc(std::make_unique<NxGT>(*page), data.filePath("bench-1.png"),
                       data.filePath("bench-1_attributes.xml"));
    // One edit: the word moved, as at the end of a drag (journal append included).
    const double edit = median(201, [&](int i) {
        NxGtRegion r = doc.region(i % 1000);
        for (NxVector &v : r.polygon)
            v.x += 1;
        doc.push(NxPageCommand::changeRegion(&doc, i % 1000, r, "Move Region"));
    });
    const double undo = median(101, [&](int) { doc.undo(); });
    const double redo = median(101, [&](int) { doc.redo(); });
    const double add = median(101, [&](int i) {
        NxGtRegion r(QPolygonF({QPointF(i, 5), QPointF(i + 9, 5), QPointF(i + 9, 9), QPointF(i, 9)}), 1);
        doc.push(NxPageCommand::addRegion(&doc, r, "Draw Rectangle"));
    });
    const double del = median(101, [&](int) { doc.push(NxPageCommand::deleteRegion(&doc, 0)); });
    doc.discardJournal();

    std::printf("page of 1000 words; reference: copying the page once = %.3f ms\n", copy);
    std::printf("%-36s %9s %12s %12s\n", "figure", "ms", "x copy", "of a frame");
    auto row = [&](const char *name, double ms) {
        std::printf("%-36s %9.3f %12.2f %11.1f%%\n", name, ms, ms / copy, 100.0 * ms / frame);
    };
    row("edit pushed + journal append", edit);
    row("undo one step (+ journal)", undo);
    row("redo one step (+ journal)", redo);
    row("add a region (+ journal)", add);
    row("delete a region (+ journal)", del);
    // Most of a step is the journal's wait for the disk (fdatasync), which
    // keeps the edit through a power cut as well as a crash.
    const bool ok = std::max({edit, undo, redo, add, del}) < frame / 2;
    std::printf("goal (every step well under a frame: below half of it, 8 ms): %s\n", ok ? "holds" : "FAILS");
    return 0;
}
