// Figures for the page formats of other tools, each as a ratio to a reference
// measured in the same run on the same machine:
//   - opening a PAGE page of 1,000 words, against a plain libxml2 parse of
//     the same bytes (what any reader of the file pays at least);
//   - saving one edited word back into it, against the same parse;
//   - exporting a folder of 1,000 pages with the command line's code, in
//     pages per second, on one core and per core on all of them, against a
//     bare libxml2 parse and write of the same files on one core (what any
//     converter of the files pays at least) and against decoding one A4 page
//     image (what merely looking at each page would cost).
//
//   bench_pagexml [PAGES]     (default 1000)

#include "BenchExportPages.h"

#include "app/NxExportCommand.h"
#include "pagexml/NxPagePatcher.h"
#include "pagexml/NxExport.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <libxml/parser.h>

#include <cstdio>
#include <functional>

// Where one page's export time goes, step by step: off unless switched on with
// QT_LOGGING_RULES="glyphmark.bench.pagexml.debug=true".
Q_LOGGING_CATEGORY(lcBenchPageXml, "glyphmark.bench.pagexml", QtInfoMsg)

namespace {

// Milliseconds per call, the best of a few rounds of `repeat` calls.
double timeIt(int repeat, const std::function<void()>& call)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repeat; ++i)
            call();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6 / repeat);
    }
    return best;
}

void benchOpenAndSave()
{
    const QByteArray page = bench::thousandWordPage();
    const double parse = timeIt(50, [&] {
        xmlDoc* doc = xmlReadMemory(page.constData(), int(page.size()), "page.xml", nullptr, XML_PARSE_NONET);
        xmlFreeDoc(doc);
    });
    size_t regions = 0;
    const double open = timeIt(50, [&] { regions = mrk::NxPageXml::readBytes(page, "page.xml").page.regions.size(); });

    mrk::NxPageImport read = mrk::NxPageXml::readBytes(page, "page.xml");
    read.page.regions[500].text = "edited";
    QByteArray out;
    const double save = timeIt(20, [&] {
        mrk::NxPagePatcher::patchBytes(page, "page.xml", read.page, &read.sourceIds, &out);
    });

    std::printf("opening a PAGE page of %zu words (%lld kB):\n", regions, static_cast<long long>(page.size() / 1024));
    std::printf("  reference, plain libxml2 parse: %8.2f ms\n", parse);
    std::printf("  open as a page:                 %8.2f ms  = %5.2f x the parse\n", open, open / parse);
    std::printf("  save one edited word back:      %8.2f ms  = %5.2f x the parse\n", save, save / parse);
}

void benchExport(int pages)
{
    QTemporaryDir dir;
    QFile samples(QStringLiteral(GLYPHMARK_SAMPLES_DIR) + "/page-1_attributes.xml");
    samples.open(QIODevice::ReadOnly);
    QString error;
    const QStringList files = bench::writeExportFolder(dir.path(), pages, samples.readAll(), "_attributes.xml", &error);
    if (files.isEmpty()) {
        qCDebug(lcBenchPageXml, "%s", qPrintable(error));
        return;
    }
    const QString first = dir.filePath("page-0.png");
    const double decode = timeIt(3, [&] { QImageReader(first).read(); });
    const int cores = QThread::idealThreadCount();

    // The floor: a bare libxml2 parse and write of the same files, one core.
    const auto bareRound = [&] { return bench::bareParseAndWrite(files, dir.filePath("bare"), 1); };
    // The best of three rounds of each, taken in turns: the machine may be busy.
    double bareSeconds = 1e300;
    double oneCore = 1e300;
    int oneStatus = 0;

    const auto exportAll = [&](int threads, const QString& out) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        QElapsedTimer timer;
        timer.start();
        const int status = mrk::NxExportCommand::run({"--export", "page", "--out", dir.filePath(out), dir.path()});
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        return std::make_pair(status, seconds);
    };
    for (int round = 0; round < 3; ++round) {
        bareSeconds = std::min(bareSeconds, bareRound());
        const auto [status, seconds] = exportAll(1, "out1");
        oneStatus = std::max(oneStatus, status);
        oneCore = std::min(oneCore, seconds);
    }
    const double barePerSecond = pages / bareSeconds;

    // Where one page's time goes, each step on its own.
    if (lcBenchPageXml().isDebugEnabled()) {
        const QFileInfo image(dir.filePath("page-0.png"));
        const QFileInfo own(dir.filePath("page-0_attributes.xml"));
        mrk::NxGT page;
        mrk::NxPageSource::Origin origin;
        QString error;
        const double size = timeIt(50, [&] { QImageReader(image.absoluteFilePath()).size(); });
        const double read = timeIt(50, [&] { mrk::NxPageSource::read(image, own, &page, &origin, &error); });
        QByteArray bytes;
        const double build = timeIt(50, [&] {
            bytes = mrk::NxExport::toBytes(page, mrk::NxExport::Format::Page2019, QSize(2480, 3508), "page-0.png", &error);
        });
        const double write = timeIt(50, [&] {
            mrk::NxExport::write(page, mrk::NxExport::Format::Page2019, QSize(2480, 3508), "page-0.png",
                                 dir.filePath("one.xml"));
        });
        const double bare = 1000.0 / barePerSecond;
        qCDebug(lcBenchPageXml, "one page of the export, each step against the bare parse and write (%.3f ms):", bare);
        qCDebug(lcBenchPageXml, "  image size from its header: %7.3f ms = %5.2f x", size, size / bare);
        qCDebug(lcBenchPageXml, "  read the ground truth:      %7.3f ms = %5.2f x", read, read / bare);
        qCDebug(lcBenchPageXml, "  build the PAGE file:        %7.3f ms = %5.2f x", build, build / bare);
        qCDebug(lcBenchPageXml, "  build and write it:         %7.3f ms = %5.2f x", write, write / bare);
    }

    const auto [status, seconds] = exportAll(cores, "out");
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    const double perCore = pages / seconds / cores;
    const double onOneCore = pages / oneCore;
    const double decodedPerSecond = 1000.0 / decode;

    std::printf("exporting a folder of %d pages (PAGE 2019, %d cores, exit status %d and %d):\n", pages, cores,
                oneStatus, status);
    std::printf("  reference, decoding one A4 page image:   %8.1f pages/s on one core\n", decodedPerSecond);
    std::printf("  reference, bare libxml2 parse and write: %8.1f pages/s on one core\n", barePerSecond);
    std::printf("  export on one core:                      %8.1f pages/s         = %5.2f x the bare parse and write (goal <= 1.3)\n",
                onOneCore, barePerSecond / onOneCore);
    std::printf("  export on all cores:                     %8.1f pages/s per core = %5.2f x the bare parse and write, %4.1f x one core\n",
                perCore, barePerSecond / perCore, oneCore / seconds);
    std::printf("                                                                 = %5.1f x the decoding\n",
                perCore / decodedPerSecond);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? QString(argv[1]).toInt() : 1000;
    benchOpenAndSave();
    benchExport(pages > 0 ? pages : 1000);
    return 0;
}
