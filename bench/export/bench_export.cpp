// The program's own export (glyphmark --export page, the command line's code)
// in pages per second per core, against the floor of any converter of the
// same files: a bare libxml2 parse and write of each ground-truth file,
// measured in the same run. Timed on one core and on all cores (the floor
// then runs on all cores too, so that the ratio says whether the export
// scales as the bare parse does on a machine as busy as it is now), for the
// program's own pages (the sample page's ground truth) and for PAGE pages
// of 1,000 words. Each figure is the best of N rounds, export and floor
// taken in turns.
//
//   bench_export [--runs N] [--pages N]     (default 3 runs of 200 pages)
//
// Standard output gets one line per figure: its ratio to the floor and
// whether the goal (<= 1.3x) holds; pages per second and the speed-up on
// all cores go to the category glyphmark.bench.export, which is off unless
// switched on with QT_LOGGING_RULES="glyphmark.bench.export.debug=true".
// Failures are printed in any case.

#include "BenchExportPages.h"

#include "app/NxExportCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

Q_LOGGING_CATEGORY(lcBenchExport, "glyphmark.bench.export", QtInfoMsg)

namespace {

// The ratio an export may take over the floor.
constexpr double kGoal = 1.3;

struct Kind {
    QString label;        // "own pages"
    QString suffix;       // of the ground-truth file beside each image
    QByteArray contents;  // of every ground-truth file
};

struct Rates {
    double floor = 0;      // pages per second per core
    double exported = 0;   // pages per second per core
    bool ok = true;        // every export exited with 0
};

// One export of folder into out on `threads` threads: seconds, -1 when it failed.
double exportOnce(const QString &folder, const QString &out, int threads)
{
    QDir(out).removeRecursively();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QElapsedTimer timer;
    timer.start();
    const int status = mrk::NxExportCommand::run({"--export", "page", "--out", out, folder});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (status != 0) {
        std::fprintf(stderr, "the export of %s ended with status %d\n", qPrintable(folder), status);
        return -1;
    }
    return seconds;
}

Rates measure(const QString &folder, const QStringList &files, int threads, int runs)
{
    const QString work = QFileInfo(folder).absolutePath();
    double floorSeconds = 1e300;
    double exportSeconds = 1e300;
    Rates rates;
    for (int round = 0; round < runs; ++round) {
        QDir(work + "/bare").removeRecursively();
        floorSeconds = std::min(floorSeconds, bench::bareParseAndWrite(files, work + "/bare", threads));
        const double seconds = exportOnce(folder, work + "/exported", threads);
        if (seconds < 0)
            rates.ok = false;
        else
            exportSeconds = std::min(exportSeconds, seconds);
    }
    rates.floor = files.size() / floorSeconds / threads;
    rates.exported = rates.ok ? files.size() / exportSeconds / threads : 0;
    return rates;
}

void summary(const QString &what, const Rates &rates)
{
    const double ratio = rates.exported > 0 ? rates.floor / rates.exported : 0;
    const bool held = rates.ok && ratio <= kGoal;
    const QString figure = rates.ok ? QString::number(ratio, 'f', 2) + "x" : QString("failed");
    qCDebug(lcBenchExport, "%-36s %6s the bare parse and write  goal <= %.1fx: %s", qPrintable(what + ":"),
            qPrintable(figure), kGoal, held ? "holds" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int runs = 3;
    int pages = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--pages")
            pages = std::max(10, args[++i].toInt());
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(work.errorString()));
        return 1;
    }
    // The export reads nothing of the user's settings; should it ever, not these.
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", work.filePath("data").toLocal8Bit());
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("BenchExport");

    QFile sample(QStringLiteral(GLYPHMARK_SAMPLES_DIR) + "/page-1_attributes.xml");
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(sample.fileName()));
        return 1;
    }
    const QList<Kind> kinds = {{"own pages", "_attributes.xml", sample.readAll()},
                               {"PAGE pages", ".xml", bench::thousandWordPage()}};
    const int cores = QThread::idealThreadCount();
    qCDebug(lcBenchExport, "--export page of %d pages, best of %d rounds, on one core and on %d; "
                           "reference: a bare libxml2 parse and write of the same files, run alike",
            pages, runs, cores);
    bool ok = true;
    for (const Kind &kind : kinds) {
        const QString folder = work.filePath(QString(kind.label).replace(' ', '-') + "/pages");
        QString error;
        const QStringList files = bench::writeExportFolder(folder, pages, kind.contents, kind.suffix, &error);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const Rates one = measure(folder, files, 1, runs);
        const Rates all = measure(folder, files, cores, runs);
        ok = ok && one.ok && all.ok;
        qCDebug(lcBenchExport, "%s (%lld kB each):", qPrintable(kind.label),
                static_cast<long long>(kind.contents.size() / 1024));
        qCDebug(lcBenchExport, "  one core:   export %7.1f pages/s, bare parse and write %7.1f pages/s",
                one.exported, one.floor);
        qCDebug(lcBenchExport, "  %2d cores:   export %7.1f pages/s per core (%4.1fx one core), "
                               "bare parse and write %7.1f pages/s per core (%4.1fx one core)",
                cores, all.exported, one.exported > 0 ? all.exported * cores / one.exported : 0, all.floor,
                all.floor * cores / one.floor);
        summary(kind.label + ", export on one core", one);
        summary(kind.label + QString(", export on %1 cores").arg(cores), all);
    }
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    return ok ? 0 : 1;
}
