/*
 * Measures reading, painting, saving, exporting and the memory held, one section per function,
 * each against a reference taken in the same run. The functions take their folders, word counts
 * and number of rounds from BenchRun, print their figures as they go and hand each goal to
 * check(). A missed goal does not change what a function returns: 0 means the section went
 * through, 3 that the pages for the memory walk could not be linked, 4 that a page could not be
 * opened or read. The page images and their ground truth have to be in the run's folders
 * beforehand.
 */
#include "BenchPageSections.h"

#include "BenchChildren.h"
#include "BenchPaint.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchRun.h"
#include "BenchSteps.h"
#include "BenchWindow.h"

#include "gttool/NxGT.h"
#include "loader/NxLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QVector>
#include <QtMath>

#include <memory>

using mrk::NxGT;
using mrk::NxLoader;

namespace bench {

int measureReading(BenchRun &run)
{
    line("");
    line("Reading a page's ground truth (vs decoding the page image, each kind):");
    NxLoader loader;
    auto readTimes = [&](int n, const QString &image) {
        QVector<double> times;
        QVector<double> decodes;
        QVector<double> ratios;
        // Each round decodes and reads one after the other, and the ratio is the median of the
        // rounds' own ratios, not the ratio of the two medians. A slow spell of the machine then
        // tends to fall on both halves of a round and cancel out.
        for (int r = 0; r < run.runs; ++r) {
            const double decode = decodeMs(image, 1);
            NxGT *gt = nullptr;
            QElapsedTimer t;
            t.start();
            loader.loadXml(QFileInfo(QDir(run.words).filePath(QString("page-%1.jpg").arg(n + 1))), &gt);
            const double read = t.nsecsElapsed() / 1e6;
            // Freed after the time is taken, so that it does not count as reading. Should no page
            // have been handed back, deleting null does nothing.
            delete gt;
            times << read;
            decodes << decode;
            ratios << read / decode;
        }
        Steps reading;
        reading.ms = median(times);
        reading.decode = median(decodes);
        reading.ratio = median(ratios);
        return reading;
    };
    for (const Kind &kind : run.kinds) {
        const Steps reading = readTimes(0, run.work.filePath(kind.name + "/page-1." + kind.suffix));
        // A read of 4 ms against a decode of 50 ms is 0.08 and holds; 6 ms would be 0.12 and miss.
        const bool held = reading.ratio <= 0.1;
        stepFigure("  1,000 words", reading, kind.label + " decode", "<= 0.10x", held);
        check("1,000-word read <= 10% of the decode", held, kind.label);
    }
    // The two larger pages are shown against the A4 decode for comparison, without a goal.
    for (int n = 1; n < 3; ++n) {
        const Steps reading = readTimes(n, run.work.filePath("a4jpg/page-1.jpg"));
        figure("  " + wordsLabel(run.wordCounts[n]), reading.ms, "A4 JPEG decode", reading.decode);
    }
    return 0;
}

int measurePainting(BenchRun &run)
{
    line("");
    line("Painting the page with its word regions in a 1600 x 1000 view (vs the page without regions):");
    {
        const QImage page = QImage(run.work.filePath("a4png/page-1.png"));
        NxLoader loader;
        {
            // The A3 image and both views live only in this block, so they are gone before the
            // pages with regions are painted.
            const QImage a3(run.work.filePath("a3jpg/page-1.jpg"));
            PaintedView a4View(page, nullptr);
            PaintedView a3View(a3, nullptr);
            QVector<double> a4Times;
            QVector<double> a3Times;
            // The two views paint in turn, so that a change in the machine's speed meets both.
            for (int i = 0; i < run.runs; ++i) {
                a4Times << a4View.paintOnce();
                a3Times << a3View.paintOnce();
            }
            figure("  an A3 page at 600 dpi, no regions, fitted", median(a3Times), "A4 page", median(a4Times));
        }
        for (int n = 0; n < 3; ++n) {
            NxGT *gt = nullptr;
            loader.loadXml(QFileInfo(QDir(run.words).filePath(QString("page-%1.jpg").arg(n + 1))), &gt);
            // Counted before gt is passed to paintTimes(). A page that gave no ground truth shows
            // up as 0 regions in the label.
            const int regions = gt ? int(gt->regions.size()) : 0;
            const QPair<PagePaint, PagePaint> times = paintTimes(page, gt, run.runs);
            const PagePaint &bare = times.first;
            const PagePaint &painted = times.second;
            const QString label = QString("  %1 regions").arg(QLocale::c().toString(regions));
            const bool held = painted.fitted <= kFrameMs;
            // Only the fitted repaint of the two larger pages has a goal; the smallest page, the
            // 400% view and the first paint are shown for comparison.
            if (n >= 1) {
                figure(label + ", fitted", painted.fitted, "no regions", bare.fitted, "<= one frame (16.7 ms)", held);
                check("paint <= 16 ms", held, label.trimmed() + " fitted");
            } else {
                figure(label + ", fitted", painted.fitted, "no regions", bare.fitted);
            }
            figure(label + ", 400%", painted.zoomed, "no regions", bare.zoomed);
            figure(label + ", fitted, first paint of a page", painted.first, "no regions", bare.first);
        }
    }
    line("Mouse moves over the page in the window, to the end of the flush (vs the page without regions):");
    {
        // One window without regions is the reference for all three sizes, while each size gets a
        // fresh window, so nothing is carried over from the page before.
        BenchWindow bare;
        if (!bare.open(run.work.filePath("a4jpg/page-1.jpg")))
            return 4;
        const double reference = mouseMoves(bare, 10 * run.runs);
        for (int n = 0; n < 3; ++n) {
            BenchWindow window;
            if (!window.open(QDir(run.words).filePath(QString("page-%1.jpg").arg(n + 1))))
                return 4;
            const double moved = mouseMoves(window, 10 * run.runs);
            const bool held = moved <= kFrameMs;
            figure(QString("  %1 regions").arg(QLocale::c().toString(run.wordCounts[n])), moved, "no regions", reference,
                   "<= one frame (16.7 ms)", held);
            check("mouse move <= 16 ms", held, wordsLabel(run.wordCounts[n]));
        }
    }
    return 0;
}

int measureSaves(BenchRun &run)
{
    line("");
    line("Saving a changed page (one word changed; the page asked for to its save written, vs reading the same file):");
    NxLoader loader;
    int saved = 0;
    // The counter is how the loop below learns that a save is done, as saveXmlTo() is not taken to
    // have finished when it returns.
    QObject::connect(&loader, &NxLoader::saveReportSignal, [&saved]() { ++saved; });
    for (int n = 0; n < 3; ++n) {
        const QFileInfo image(QDir(run.words).filePath(QString("page-%1.jpg").arg(n + 1)));
        QVector<double> times;
        QVector<double> reads;
        for (int r = 0; r < run.runs; ++r) {
            NxGT *gt = nullptr;
            QElapsedTimer t;
            t.start();
            loader.loadXml(image, &gt);
            reads << t.nsecsElapsed() / 1e6;
            if (!gt || gt->regions.empty())
                return 4;
            // The round picks the region and wraps at the end: with 3 regions, round 3 changes
            // region 0 again. The save goes to the page's own file, so the next round reads back
            // the text this one made longer.
            gt->regions[size_t(r) % gt->regions.size()].text += "x";
            // Noted before the save is asked for, so that a report arriving during the call still
            // ends the wait.
            const int before = saved;
            t.start();
            // The shared pointer takes over gt, which is why nothing is deleted here.
            loader.saveXmlTo(NxLoader::xmlFileOf(image).absoluteFilePath(), std::shared_ptr<const NxGT>(gt));
            QElapsedTimer waited;
            waited.start();
            // Events are processed while waiting, so that work queued for this thread can go on.
            // After 60 seconds the wait is given up and the round counts with the time it has
            // taken, far above the goal.
            while (saved == before && waited.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            times << t.nsecsElapsed() / 1e6;
        }
        const double save = median(times);
        // Only the largest page has a goal, 300 ms on the median of its rounds.
        if (n == 2) {
            const bool held = save <= 300;
            figure("  " + wordsLabel(run.wordCounts[n]), save, "read", median(reads), "<= 0.3 s", held);
            check("50,000-word save <= 0.3 s", held, "50,000 words");
        } else {
            figure("  " + wordsLabel(run.wordCounts[n]), save, "read", median(reads));
        }
    }
    return 0;
}

int measureExport(BenchRun &run)
{
    line("");
    line("Export (--export pages per second per core, vs a bare parse and write of the same files):");
    // Measured by a benchmark of its own, built beside this one; its figure
    // lines are passed on and their goals taken in with their figures.
    const QString exporter = QCoreApplication::applicationDirPath() + "/../export/bench_export";
    // Without the program the section is reported as not measured and no goal is recorded, neither
    // held nor missed.
    if (!QFileInfo(exporter).isExecutable()) {
        line("  not measured: bench_export is not built");
        return 0;
    }
    // Its figures are in its logging category, off unless switched on, and
    // come on standard error as plain lines.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "glyphmark.bench.export.debug=true");
    env.insert("QT_MESSAGE_PATTERN", "%{message}");
    child.setProcessEnvironment(env);
    // Merged, so that the figures on standard error are read below together with anything on
    // standard output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(exporter, {"--runs", QString::number(run.runs)});
    const bool ended = child.waitForFinished(-1);
    // "own pages, export on one core:   1.24x the bare parse and write  goal <= 1.3x: holds";
    // the goals are those on one core and on all cores, each missed where it
    // was missed first.
    static const QRegularExpression figureText("^(.+):\\s+(\\S+) the bare parse and write\\s+goal (.+): (holds|MISSED)");
    int figures = 0;
    for (const QString &said : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        line("  " + said.trimmed());
        // The sample line above gives "own pages, export on one core", "1.24x", "<= 1.3x" and
        // "holds", and so the goal "export <= 1.3x the floor, one core", held. Lines that do not
        // fit are passed on but carry no goal.
        const QRegularExpressionMatch m = figureText.match(said.trimmed());
        if (m.hasMatch()) {
            ++figures;
            const QString cores = m.captured(1).contains("one core") ? "one core" : "all cores";
            check("export " + m.captured(3) + " the floor, " + cores, m.captured(4) == "holds",
                  m.captured(1) + " " + m.captured(2));
        }
    }
    // No figure at all counts as a failure too: if the wording of the lines changed and the
    // pattern no longer fitted, the goals would otherwise vanish without a word.
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || figures == 0) {
        line(QString("  bench_export failed (exit status %1)").arg(child.exitCode()));
        check("export <= 1.3x the floor, one core", false, "bench_export failed");
    }
    return 0;
}

// Walks the same pages twice, with a cache of 0 and of 560 MB, and judges the differences in units
// of one decoded page. The walk needs at least two pages, since growth is counted from the second.
int measureMemory(BenchRun &run)
{
    // Memory, in processes of their own so that their peaks are their own.
    line("");
    line(QString("# walking %1 A3 pages for the memory figures...").arg(run.pages));
    const QString memory = run.folder("a3mem");
    for (int n = 1; n <= run.pages; ++n) {
        // Odd numbers link to page 2 and even ones to page 1, so only two images are needed and
        // neighbours differ. The child sorts by name, and three digits keep that order the same as
        // the numbers: page-010 comes after page-002.
        if (!linkAs(run.work.filePath(QString("a3jpg/page-%1.jpg").arg(n % 2 + 1)),
                    QDir(memory).filePath(QString("page-%1.jpg").arg(n, 3, 10, QChar('0')))))
            return 3;
    }
    line("Memory (A3 JPEG at 600 dpi, vs its decoded size):");
    const QString self = QCoreApplication::applicationFilePath();
    // In both lists 0 is the base, 1 the peak with one page, 2 and 3 what is resident after the
    // second and the last page, 4 the decoded size.
    const QList<qint64> plain = runMemoryChild(self, memory, run.pages, 0);
    const QList<qint64> ahead = runMemoryChild(self, memory, run.pages, 560);
    if (plain.isEmpty() || ahead.isEmpty()) {
        line("  the memory walk failed");
        check("memory <= 1.3x decoded", false, "no figure");
    } else {
        const double decoded = plain[4];
        auto asPages = [&](qint64 bytes) { return QString::number(bytes / decoded, 'f', 2) + " pages"; };
        // The base is taken off, so the program itself does not count: a base of 100 MB, a peak of
        // 400 MB and a page of 250 MB give 1.2, which holds.
        const double one = (plain[1] - plain[0]) / decoded;
        const bool held = one <= 1.3;
        line(QString("  %1: %2  goal <= 1.30: %3")
                 .arg("peak with one page shown, nothing ahead", -44)
                 .arg(ratio(one), 10)
                 .arg(held ? "holds" : "MISSED"));
        check("memory <= 1.3x decoded", held, "one page");
        for (const auto &walk : {qMakePair(QString("read-ahead off"), plain), qMakePair(QString("read-ahead on"), ahead)}) {
            // A walk that kept every page would grow by about one page per step; 0.3 of a page
            // over the whole walk leaves room for noise only.
            const double growth = (walk.second[3] - walk.second[2]) / decoded;
            const bool flat = growth <= 0.3;
            line(QString("  %1: %2  goal <= 0.30 pages: %3")
                     .arg(QString("growth from page 2 to page %1, %2").arg(run.pages).arg(walk.first), -44)
                     .arg(asPages(walk.second[3] - walk.second[2]), 10)
                     .arg(flat ? "holds" : "MISSED"));
            check("no memory growth over a walk", flat, walk.first);
        }
        // The page shown plus as many whole pages as fit in 560 MB. At 250 MB a page that is 1 + 2
        // = 3, and the limit checked below is 3 x 1.3 = 3.9 pages.
        const double bound = 1 + qFloor(560.0 * 1024 * 1024 / decoded);
        const double heldAhead = (ahead[3] - ahead[0]) / decoded;
        line(QString("  %1: %2  (bound: the page shown and %3 prepared = %4 pages x 1.3)")
                 .arg("held with neighbours prepared ahead", -44)
                 .arg(asPages(ahead[3] - ahead[0]), 10)
                 .arg(bound - 1)
                 .arg(bound));
        check("memory <= 1.3x decoded", heldAhead <= 1.3 * bound, "with neighbours prepared");
    }
    return 0;
}

} // namespace bench
