// How quickly the program answers where a user feels it, on generated pages
// and folders: steps are timed in the program's real main window (panels and
// region list beside the page) from the key to the end of the window's flush
// that shows the new page. Each figure is printed as a ratio to a reference
// timed in the same run (the decode of the same image, an idle event loop,
// the same page without regions, a minimal Qt program, the read of the same
// file), followed by its goal. The last line says which goals hold.
//
//   bench_responsiveness [--runs N] [--pages N] [--quick] [--only PARTS]
//
// PARTS: a comma-separated choice of startup, next, pause, folder, stall,
// read, paint, save, export, memory (default: all), for measuring one change
// at a time.
//
// The program's own trace lines are dropped; the report goes to standard output.

#include "BenchChildren.h"
#include "BenchPageSections.h"
#include "BenchProbe.h"
#include "BenchReport.h"
#include "BenchRun.h"
#include "BenchStepSections.h"

#include "nxcore/NxAllocator.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtWarningMsg)
        QTextStream(stderr) << message << '\n';
}

struct Arguments {
    int runs = 5;
    int pages = 20;
    QStringList only;   // the parts to measure; empty: all
};

Arguments parseArguments(const QStringList &args)
{
    Arguments parsed;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == "--runs" && i + 1 < args.size())
            parsed.runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == "--pages" && i + 1 < args.size())
            parsed.pages = qMax(3, args.at(++i).toInt());
        else if (args.at(i) == "--only" && i + 1 < args.size())
            parsed.only = args.at(++i).split(',', Qt::SkipEmptyParts);
        else if (args.at(i) == "--quick") {
            parsed.runs = 3;
            parsed.pages = 6;
        }
    }
    return parsed;
}

// The parts in the order they run, each under the name --only knows it by.
const QList<QPair<QString, int (*)(BenchRun &)>> kParts = {
    {"startup", measureStartUp}, {"next", measureNextPage}, {"pause", measurePausedStep},
    {"folder", measureFolder},   {"stall", measureStalls},  {"read", measureReading},
    {"paint", measurePainting},  {"save", measureSaves},    {"export", measureExport},
    {"memory", measureMemory},
};

} // namespace

int main(int argc, char **argv)
{
    // Set up as the program sets it up.
    mrk::NxAllocator::configure();

    // The loader prints trace lines on standard output; the report keeps
    // the real one for itself and the traces go nowhere.
    const int reportFd = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (reportFd < 0 || devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0)
        return 2;

    // Settings of the run stay in a folder of their own.
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(sandbox.filePath("cache")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);

    QApplication app(argc, argv);
    startClock();
    // As the loader does: scans at 600 dpi decode to more than the default ceiling.
    QImageReader::setAllocationLimit(2048);
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("Dir");
    // Pages of 10,000 and 50,000 words are larger than the default limit.
    QSettings().setValue("NxLoader/maxGtFileMB", 256);
    const QStringList args = app.arguments();

    if (args.size() == 5 && args.at(1) == "--memory")
        return memoryChild(args.at(2), args.at(3).toInt(), args.at(4).toInt(), reportFd);

    const Arguments arguments = parseArguments(args);

    QFile out;
    if (!out.open(reportFd, QIODevice::WriteOnly))
        return 2;
    QTextStream stream(&out);
    reportTo(&stream);

    BenchRun run(arguments.runs, arguments.pages);
    line(QString("Glyphmark responsiveness: median of %1 runs; each figure as a ratio to its reference "
                 "timed in this run.")
             .arg(run.runs));
    line("# generating pages...");
    if (!run.generate())
        return 3;

    for (const auto &part : kParts) {
        if (!arguments.only.isEmpty() && !arguments.only.contains(part.first))
            continue;
        settle();
        if (const int failed = part.second(run))
            return failed;
    }

    line("");
    goalSummary();
    return 0;
}
