// Saving a changed page into its own _attributes.xml, as the loader's writer
// does it (patching the file, the atomic replace and its sync included), for
// pages of 1,000, 10,000 and 50,000 words, and saving it once more with one
// word moved (the save after a save, as the page takes over what the first
// one reported). Each figure is a ratio to a bare
// TinyXML write of the same document, measured in the same run: what any
// program that keeps its pages in this format pays at least. Beside them:
// reading the same page as a load does, and the memory a read and a save
// take at their peak, as a ratio to one decoded A4 page at 300 dpi.
//
//   QT_LOGGING_RULES="glyphmark.bench.gtsave.debug=true" bench_gtsave [--runs N]     (default 5)
//
// The figures go to the category glyphmark.bench.gtsave, which is off unless
// switched on as above; failures are printed in any case.

#include "gttool/NxGT.h"
#include "gttool/NxGtFileMap.h"
#include "loader/NxGtWriter.h"
#include "loader/NxLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace mrk;

namespace {

Q_LOGGING_CATEGORY(lcBenchGtSave, "glyphmark.bench.gtsave", QtInfoMsg)

// Words in rows over an A4 page at 300 dpi, as a dense printed page has them.
NxGT wordPage(const std::string& image, int words)
{
    NxGT gt(image);
    gt.imageWidth = 2480;
    gt.imageHeight = 3508;
    const int columns = 200;
    for (int i = 0; i < words; ++i) {
        const float x = float(20 + (i % columns) * 12);
        const float y = float(20 + (i / columns) * 13);
        NxGtRegion r(std::vector<NxVector>{NxVector(x, y), NxVector(x + 10, y), NxVector(x + 10, y + 11),
                                           NxVector(x, y + 11)},
                     1);
        r.text = "word" + std::to_string(i);
        r.contentType = 1 + i % 3;
        r.attrType = 1;
        gt.regions.push_back(r);
    }
    return gt;
}

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

qint64 statusBytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            return parts.size() >= 2 ? parts[1].toLongLong() * 1024 : -1;
        }
    }
    return -1;
}

// How far the resident memory rises above its level before f, at its peak;
// -1 where the system cannot tell.
template <typename F>
qint64 peakGrowth(F f)
{
    // Memory freed earlier goes back to the system first, so that it cannot
    // hide what f takes anew.
    malloc_trim(0);
    QFile reset("/proc/self/clear_refs");
    // "5" sets the peak back to the present level.
    const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = statusBytes("VmRSS:");
    f();
    const qint64 peak = statusBytes("VmHWM:");
    return canReset && before >= 0 && peak >= 0 ? std::max<qint64>(0, peak - before) : -1;
}

// One A4 page at 300 dpi, decoded to four bytes a pixel.
const double decodedA4 = 2480.0 * 3508.0 * 4.0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", data.filePath("config").toLocal8Bit());
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setApplicationName("BenchGtSave");
    // The pages of 10,000 and 50,000 words are larger than the default limit.
    QSettings().setValue("NxLoader/maxGtFileMB", 200);

    qCDebug(lcBenchGtSave, "saving a changed page (one word's text changed), median of %d runs;\n"
                           "reference: a bare TinyXML write of the same document (TiXmlDocument::SaveFile);\n"
                           "peaks: resident memory above the level before, vs one decoded A4 page (%.1f MB)",
            runs, decodedA4 / (1024 * 1024));
    qCDebug(lcBenchGtSave, "%-14s %9s %11s %9s %10s %9s %10s %9s %12s %12s", "page", "file MB", "save ms", "ref ms", "x ref",
            "moved ms", "x ref", "read ms", "read peak", "save peak");
    bool held = true;
    for (const int words : {1000, 10000, 50000}) {
        const QFileInfo image(QDir(data.path()).filePath(QString("page-%1.png").arg(words)));
        const QString xml = NxLoader::xmlFileOf(image).absoluteFilePath();
        {
            const NxGT fresh = wordPage(image.fileName().toStdString(), words);
            NxGtWriter writer(fresh, xml);
            if (!writer.write()) {
                std::fprintf(stderr, "could not write %s: %s\n", qPrintable(xml), qPrintable(writer.errorText()));
                return 1;
            }
        }
        std::vector<double> saves;
        std::vector<double> moves;
        std::vector<double> references;
        std::vector<double> reads;
        qint64 readPeak = -1;
        qint64 savePeak = -1;
        for (int r = 0; r < runs; ++r) {
            QString error;
            std::unique_ptr<NxGT> gt;
            QElapsedTimer clock;
            clock.start();
            const qint64 readGrowth = peakGrowth([&]() { gt = NxLoader::readGroundTruth(image, &error); });
            reads.push_back(msSince(clock));
            readPeak = std::max(readPeak, readGrowth);
            if (!gt || gt->regions.size() != size_t(words)) {
                std::fprintf(stderr, "could not read %s back: %s\n", qPrintable(xml), qPrintable(error));
                return 1;
            }
            gt->regions[size_t(r * 7919) % gt->regions.size()].text += "x";
            clock.start();
            NxGtWriter writer(*gt, xml);
            bool written = false;
            const qint64 saveGrowth = peakGrowth([&]() { written = writer.write(); });
            if (!written) {
                std::fprintf(stderr, "could not save %s: %s\n", qPrintable(xml), qPrintable(writer.errorText()));
                return 1;
            }
            saves.push_back(msSince(clock));
            savePeak = std::max(savePeak, saveGrowth);

            // What the page's document takes over from the save.
            gt->source = writer.writtenSource();
            gt->fileDigest = writer.writtenDigest();
            gt->fileMap = writer.writtenMap();
            const std::vector<int> words = writer.writtenSourceWords();
            for (size_t i = 0; i < gt->regions.size() && i < words.size(); ++i)
                gt->regions[i].sourceWord = words[i];
            for (NxVector& p : gt->regions[size_t(r * 104729) % gt->regions.size()].polygon)
                p = NxVector(p.x + 1, p.y);
            clock.start();
            NxGtWriter again(*gt, xml);
            if (!again.write()) {
                std::fprintf(stderr, "could not save %s again: %s\n", qPrintable(xml), qPrintable(again.errorText()));
                return 1;
            }
            moves.push_back(msSince(clock));

            TiXmlDocument doc;
            if (!doc.LoadFile(xml.toStdString())) {
                std::fprintf(stderr, "TinyXML cannot read %s\n", qPrintable(xml));
                return 1;
            }
            const std::string copy = xml.toStdString() + ".tinyxml";
            clock.start();
            doc.SaveFile(copy);
            references.push_back(msSince(clock));
        }
        const double save = median(saves);
        const double reference = median(references);
        const double megabytes = double(QFileInfo(xml).size()) / (1024 * 1024);
        const double moved = median(moves);
        qCDebug(lcBenchGtSave, "%6d words %10.1f %11.1f %9.1f %10.2f %9.1f %10.2f %9.1f %10.2fx %10.2fx", words, megabytes, save,
                reference, save / reference, moved, moved / reference, median(reads), double(readPeak) / decodedA4,
                double(savePeak) / decodedA4);
        if (words == 50000)
            held = save <= 300 && moved <= 300;
    }
    qCDebug(lcBenchGtSave, "goal (a changed page of 50,000 words saved in <= 0.3 s, also with a word moved): %s",
            held ? "holds" : "MISSED");
    return 0;
}
