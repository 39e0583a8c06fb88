// Figures for the training exports, each as a ratio to a reference measured
// in the same run on the same machine:
//   - lines exported per second per core from A4 pages at 300 dpi with 1,000
//     words each (50 lines of 20), against decoding the same pages alone on
//     all cores (what merely looking at each page costs);
//   - the same for words;
//   - where the time of one page goes, on one core, against decoding it.
//
//   bench_training [PAGES]     (default 24)

#include "gttool/NxGT.h"
#include "loader/NxGtWriter.h"
#include "loader/NxImageRead.h"
#include "loader/NxLoader.h"
#include "pagexml/NxLibXml.h"
#include "training/NxSampleCut.h"
#include "training/NxTrainingExport.h"
#include "training/NxTrainingPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

using namespace mrk;

namespace {

// With the steps used below, the last word starts at x = 120 + 19 * 110 = 2210 and the last line
// at y = 150 + 49 * 64 = 3286, so both fit the 2480 x 3508 page. Raising either count means
// checking this again.
const int wordsPerLine = 20;
const int linesPerPage = 50;

// One page of 1,000 words, drawn and with its ground truth beside it.
bool makePage(const QString& folder, int number)
{
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    page.fill(245);
    // The ground truth carries the image's name and size, so these must agree with the file saved
    // below.
    NxGT gt(QString("page-%1.png").arg(number).toStdString());
    gt.imageWidth = page.width();
    gt.imageHeight = page.height();
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&page);
        QFont font("DejaVu Serif");
        font.setPixelSize(36);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        for (int l = 0; l < linesPerPage; ++l) {
            const int y = 150 + l * 64;
            for (int w = 0; w < wordsPerLine; ++w) {
                const int x = 120 + w * 110;
                const QRect box(x, y, 96, 44);
                // The page number shifts the texts, so pages differ: page 1 starts with w1 and
                // ends with (999 + 1) % 997, which is w3. A page has 1,000 words but only 997
                // possible texts, so three occur twice.
                const QString text = QString("w%1").arg((l * wordsPerLine + w + number) % 997);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
                // The corners run clockwise from the top left. QRect's right() and bottom() are
                // the last pixels inside: the first box, at 120, 150 and sized 96 x 44, gives 215
                // and 193.
                NxGtRegion region(std::vector<NxVector>{NxVector(float(box.left()), float(box.top())),
                                                        NxVector(float(box.right()), float(box.top())),
                                                        NxVector(float(box.right()), float(box.bottom())),
                                                        NxVector(float(box.left()), float(box.bottom()))},
                                  1);
                region.contentType = 2;
                region.text = text.toStdString();
                region.attrType = 1;
                gt.regions.push_back(region);
            }
        }
    }
    const QString path = QDir(folder).filePath(QString("page-%1.png").arg(number));
    if (!page.save(path))
        return false;
    // The path comes from the loader's own rule for an image's XML file instead of being spelled
    // out here. The page counts as made only when both image and ground truth are written.
    NxGtWriter writer(gt, NxLoader::xmlFileOf(QFileInfo(path)).absoluteFilePath());
    return writer.write();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before makePage draws text, which it does on worker threads.
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which becomes one page.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 24;
    // Only as many cores as there are pages can take part.
    const int cores = std::min(QThread::idealThreadCount(), pages);
    // Removes the pages and the exported samples when main returns, on the error paths too.
    QTemporaryDir dir;
    const QString folder = dir.filePath("pages");
    QDir().mkpath(folder);
    std::printf("making %d pages of %d words...\n", pages, wordsPerLine * linesPerPage);
    QList<int> numbers;
    for (int i = 1; i <= pages; ++i)
        numbers << i;
    // Each call has its own image, painter and ground truth and shares only the folder name, so
    // the pages can be drawn in parallel. The call blocks until all are on disk, which the timings
    // below rely on.
    const QList<bool> made = QtConcurrent::blockingMapped(numbers, [&folder](int n) { return makePage(folder, n); });
    if (made.contains(false)) {
        std::fprintf(stderr, "could not write the pages into %s\n", qPrintable(folder));
        return 1;
    }
    QList<QFileInfo> images;
    // Numbered from 1 with the same pattern as in makePage; the two must stay alike.
    for (int i = 1; i <= pages; ++i)
        images << QFileInfo(QDir(folder).filePath(QString("page-%1.png").arg(i)));
    NxLibXml::init();

    // Reference: decoding the pages alone, on all cores.
    QElapsedTimer timer;
    timer.start();
    // The pixels are dropped, as only the time counts. This wall time is the reference for both
    // exports below.
    QtConcurrent::blockingMap(images, [](const QFileInfo& image) {
        QImageReader reader(image.absoluteFilePath());
        NxImageRead::read(reader);
    });
    const double decodeSeconds = timer.nsecsElapsed() / 1e9;
    // For example, 24 pages in 2 s on 8 cores are 1.50 pages/s per core.
    const double decodePages = pages / decodeSeconds / cores;
    std::printf("decoding alone: %.2f pages/s per core (%d cores)\n", decodePages, cores);

    for (const auto kind : {NxTrainingExport::Kind::Lines, NxTrainingExport::Kind::Words}) {
        const bool lines = kind == NxTrainingExport::Kind::Lines;
        NxTrainingExport::Options options;
        options.kind = kind;
        // Each kind gets a folder of its own, so the second export does not meet the files of the
        // first.
        options.folder = dir.filePath(lines ? "lines" : "words");
        if (!lines)
            options.margin.pixels = 0;
        timer.restart();
        const NxTrainingExport::Summary summary = NxTrainingExport::run(images, options, {}, {});
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The rates below divide by the full page count, so they would be wrong if some pages had
        // failed.
        if (summary.failed > 0) {
            std::fprintf(stderr, "%d pages failed\n", summary.failed);
            return 1;
        }
        // For example, 1,200 samples from 24 pages in 4 s on 8 cores are 37.5 samples and 0.75
        // pages/s per core. Against 2 s of decoding, the last figure is 2.00: both times cover the
        // same pages on the same cores, so the core count cancels out.
        const double perCore = summary.samples / seconds / cores;
        std::printf("%s exported: %.0f %s/s per core (%.2f pages/s per core), %.2f times the time of decoding "
                    "the pages alone\n",
                    lines ? "lines" : "words", perCore, lines ? "lines" : "words", pages / seconds / cores,
                    seconds / decodeSeconds);
    }

    // One page on one core, step by step.
    timer.restart();
    {
        // Read here on the main thread, not through the pool, so this is the cost of a single
        // image. The block puts the reader's release inside the timing too.
        QImageReader reader(images.front().absoluteFilePath());
        NxImageRead::read(reader);
    }
    const double decodeOne = timer.nsecsElapsed() / 1e6;
    timer.restart();
    NxTrainingPage page;
    QString error;
    // Covers the image as well as its ground truth, so the printed figure includes a read of the
    // image: 130 ms against a decode of 100 ms prints 1.30.
    NxTrainingPage::load(images.front(), true, NxCorpusTexts(), &page, &error);
    const double load = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const std::vector<NxTrainingSample> lines = page.lines();
    const double layout = timer.nsecsElapsed() / 1e6;
    timer.restart();
    // All cuts are kept until the loop is over, so that cutting and PNG encoding are timed apart.
    std::vector<QImage> cuts;
    for (const NxTrainingSample& line : lines)
        cuts.push_back(NxSampleCut::cut(page.pixels, line, NxMargin(), false, page.binary).image);
    const double cut = timer.nsecsElapsed() / 1e6;
    timer.restart();
    for (const QImage& image : cuts)
        NxSampleCut::png(image, page.binary);
    const double encode = timer.nsecsElapsed() / 1e6;
    std::printf("one page of lines on one core, as multiples of decoding it (%.0f ms): reading image and ground "
                "truth %.2f, grouping lines %.2f, cutting %.2f, PNG encoding %.2f\n",
                decodeOne, load / decodeOne, layout / decodeOne, cut / decodeOne, encode / decodeOne);
    return 0;
}
