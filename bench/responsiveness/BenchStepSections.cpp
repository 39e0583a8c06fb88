/*
 * Measures what a user waits for: program start, steps between pages and stalls of the event loop,
 * each beside a reference figure. The sections that load pages in this process set the cache size
 * before they open a view or window, and every section passes the verdict it prints on to check. A
 * missed goal still returns 0; 3 means that folders or files could not be made. Sections that use
 * the page kinds need BenchRun::generate to have succeeded.
 */
#include "BenchStepSections.h"

#include "BenchChildren.h"
#include "BenchPages.h"
#include "BenchPaint.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchRun.h"
#include "BenchSteps.h"

#include "loader/NxImageLoader.h"
#include "view/NxViewPortGt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QProcessEnvironment>
#include <QTimer>
#include <QVector>

namespace bench {

int measureStartUp(BenchRun &run)
{
    line("");
    line("Start to first paint of the sample page (vs a minimal Qt program that shows the same image):");
    const QString program = QCoreApplication::applicationDirPath() + "/../../app/glyphmark";
    const QString minimal = QCoreApplication::applicationDirPath() + "/../startup/bench_minimal";
    const QString sample = run.folder("sample");
    for (const QString &name : QDir(GLYPHMARK_SAMPLES).entryList({"page-1.png", "page-1_attributes.xml"}))
        QFile::copy(QDir(GLYPHMARK_SAMPLES).filePath(name), QDir(sample).filePath(name));
    const QString page = QDir(sample).filePath("page-1.png");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "glyphmark.app.debug=true");
    QVector<double> times[2];
    QVector<double> ratios;
    // The two programs start by turns. One failed start ends the loop, which leaves fewer than
    // run.runs samples and therefore no result.
    for (int i = 0; i < run.runs; ++i) {
        const double own = startToFirstPaint(program, {page}, environment);
        const double reference = startToFirstPaint(minimal, {page}, environment);
        if (own < 0 || reference < 0)
            break;
        times[0] << own;
        times[1] << reference;
        // The ratio is taken per pair, so a slow spell that hits both starts cancels out. Own
        // times of 200, 300 and 900 against 200, 250 and 900 give ratios of 1, 1.2 and 1 with a
        // median of 1, where the medians alone would give 300 / 250 = 1.2.
        ratios << own / reference;
    }
    Steps start;
    if (times[0].size() == run.runs) {
        start.ms = median(times[0]);
        start.decode = median(times[1]);
        start.ratio = median(ratios);
    }
    // The test of ms is needed: without a result both values are still -1, and -1 <= 1.2 would
    // pass as a held goal.
    const bool held = start.ms >= 0 && start.ratio <= 1.2;
    stepFigure("  page-1.png of the samples", start, "minimal program", "<= 1.20x", held);
    check("start-up <= 1.2x a minimal program", held, "sample page");
    return 0;
}

int measureNextPage(BenchRun &run)
{
    // Next page with the loader's own work only: nothing prepared ahead.
    line("");
    line("Next page, nothing prepared ahead (key to the flush of the window, vs decoding the same image):");
    setCache(0);
    for (const Kind &kind : run.kinds) {
        for (bool gt : {false, true}) {
            const Steps steps = windowSteps(run.work.filePath(kind.name + (gt ? "-gt" : "")), run.runs);
            const bool held = steps.ms >= 0 && steps.ratio <= 1.1;
            stepFigure(QString("  %1%2").arg(kind.label, gt ? " + 1,000 words" : ""), steps, "decode", "<= 1.10x decode",
                       held);
            // Three kinds, each with and without words, report to this one goal, so a single miss
            // among the six misses it.
            check("next page <= 1.1x decode", held, kind.label + (gt ? " with words" : ""));
        }
    }
    return 0;
}

int measurePausedStep(BenchRun &run)
{
    line("");
    line("Next page after a 2 s pause, a page never shown before (read-ahead on; key to the flush):");
    setCache(560);
    for (const Kind &kind : run.kinds) {
        const QString walk = run.folder(kind.name + "-walk");
        // run.runs steps from a first page reach run.runs + 1 pages: 5 runs need page-01 to
        // page-06.
        for (int n = 1; n <= run.runs + 1; ++n) {
            const QString name = QString("page-%1.%2").arg(n, 2, 10, QChar('0')).arg(kind.suffix);
            QFile xml(QDir(walk).filePath(QString("page-%1_attributes.xml").arg(n, 2, 10, QChar('0'))));
            // The two pictures alternate, page-01 linking to page-2 and page-02 to page-1, so
            // neighbours in the walk differ.
            if (!linkAs(run.work.filePath(QString("%1/page-%2.%3").arg(kind.name).arg(n % 2 + 1).arg(kind.suffix)),
                        QDir(walk).filePath(name))
                || !xml.open(QIODevice::WriteOnly) || xml.write(groundTruthXml(name, kind.size, 1000, n)) < 0)
                return 3;
        }
        const Steps steps = pausedWalk(walk, run.runs, 2000);
        // Judged by the time itself; the ratio to decoding is printed but plays no part in the
        // verdict.
        const bool held = steps.ms >= 0 && steps.ms <= kFrameMs;
        stepFigure(QString("  %1 + 1,000 words").arg(kind.label), steps, "decode", "<= one frame (16.7 ms)", held);
        check("next page after a pause <= 16 ms", held, kind.label);
    }
    return 0;
}

int measureFolder(BenchRun &run)
{
    line("");
    line("# filling folders of 100 and 100,000 entries...");
    const QString small = run.folder("f100");
    if (!fillFolder(small, 100) || run.largeFolder().isEmpty()) {
        line("could not fill the folders (hard links needed)");
        return 3;
    }
    setCache(0);
    const QPair<double, double> steps = firstSteps(small, run.largeFolder(), "scan-000050", run.runs);
    line("Next page right after opening a file of a folder (a new window each time, the folders by turns):");
    {
        // The sign tests matter because a negative second time would otherwise pass the comparison
        // with any positive first one.
        const bool held = steps.second >= 0 && steps.first > 0 && steps.second <= 1.2 * steps.first;
        figure("  in a 100,000-entry folder", steps.second, "in 100 entries", steps.first, "<= 1.20x", held);
        check("first step in 100k entries <= 1.2x in 100", held, "100,000 entries");
    }
    return 0;
}

namespace {

// Opens the 100,000-entry folder in a view: the longest stall until its first
// image is shown.
void stallOpeningLargeFolder(BenchRun &run)
{
    auto view = makeView();
    TitleWatch watch(view->getLoader());
    StallMeter meter;
    QElapsedTimer took;
    took.start();
    meter.start();
    view->getLoader()->loadDir(QDir(run.largeFolder()));
    // A timeout does not end the function; the count is then still 0, so the goal is missed below.
    watch.waitFor(1);
    // Watches a little longer, so that a stall right behind the first image still counts.
    spin(200);
    const double stall = meter.stop();
    const int duration = int(took.elapsed());
    // Loading has to end first, or its work would show up in the idle figure. The idle loop is
    // then watched for as long as the load was, since a longer watch has more chances to meet a
    // long gap.
    view->getLoader()->waitForIdle();
    meter.start();
    spin(duration);
    const double idle = meter.stop();
    const bool held = watch.count() == 1 && stall <= 50;
    figure("  opening a 100,000-entry folder", stall, "idle", idle, "<= 50 ms", held);
    line(QString("    (first image shown after %1)").arg(ms(watch.lastAt() / 1e6)));
    check("no interface stall over 50 ms", held, "opening 100,000 entries");
}

// Opens an A3 page with a key held down for the next ones while it loads: the
// longest stall until the last page asked for is shown.
int stallKeysDuringLongLoad(BenchRun &run)
{
    const QString longLoads = run.folder("a3long");
    // Six pages, because five key presses lead from page-1 to page-6.
    for (int n = 1; n <= 6; ++n) {
        if (!linkAs(run.work.filePath(QString("a3jpg/page-%1.jpg").arg(n % 2 + 1)),
                    QDir(longLoads).filePath(QString("page-%1.jpg").arg(n))))
            return 3;
    }
    setCache(0);
    auto view = makeView();
    TitleWatch watch(view->getLoader());
    StallMeter meter;
    QElapsedTimer took;
    took.start();
    meter.start();
    view->loadFile(QFileInfo(QDir(longLoads).filePath("page-1.jpg")));
    // A key held down while the first page loads.
    int presses = 0;
    QTimer key;
    QObject::connect(&key, &QTimer::timeout, [&]() {
        view->loadNextFile();
        if (++presses == 5)
            key.stop();
    });
    key.start(40);
    QElapsedTimer waited;
    waited.start();
    // Pages passed over need not send a title, so no fixed number is awaited: a round waits up to
    // a second for one more title, then looks at the last one's name. The whole wait ends after
    // about two minutes.
    while (!watch.lastTitle().startsWith("page-6") && waited.elapsed() < 120000)
        watch.waitFor(watch.count() + 1, 1000);
    const double stall = meter.stop();
    const int duration = int(took.elapsed());
    view->getLoader()->waitForIdle();
    meter.start();
    spin(duration);
    const double idle = meter.stop();
    // Reaching page-6 is part of the goal, so that short stalls alone do not pass when the last
    // page never arrives.
    const bool held = watch.lastTitle().startsWith("page-6") && stall <= 50;
    figure("  keys pressed during an A3 load", stall, "idle", idle, "<= 50 ms", held);
    line(QString("    (pages shown: %1, the last one asked for after %2)").arg(watch.count()).arg(ms(watch.lastAt() / 1e6)));
    check("no interface stall over 50 ms", held, "keys during a long load");
    return 0;
}

} // namespace

int measureStalls(BenchRun &run)
{
    // Fills the folder before a meter runs; stallOpeningLargeFolder asks for it again inside its
    // timing and then gets just the remembered path.
    if (run.largeFolder().isEmpty()) {
        line("could not fill the folders (hard links needed)");
        return 3;
    }
    line("");
    line("Longest interface stall (vs an idle event loop over the same time):");
    setCache(560);
    stallOpeningLargeFolder(run);
    return stallKeysDuringLongLoad(run);
}

} // namespace bench
