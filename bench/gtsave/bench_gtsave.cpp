// Saving a changed page into its own _attributes.xml, as the loader's writer
// does it (patching the file, the atomic replace and its sync included), for
// pages of 1,000, 10,000 and 50,000 words. Each figure is a ratio to a bare
// TinyXML write of the same document, measured in the same run: what any
// program that keeps its pages in this format pays at least.
//
//   bench_gtsave [--runs N]     (default 5)

#include "gttool/NxGT.h"
#include "loader/NxGtWriter.h"
#include "loader/NxLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace mrk;

namespace {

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

    std::printf("saving a changed page (one word's text changed), median of %d runs;\n"
                "reference: a bare TinyXML write of the same document (TiXmlDocument::SaveFile)\n",
                runs);
    std::printf("%-14s %9s %11s %9s %10s\n", "page", "file MB", "save ms", "ref ms", "x ref");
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
        std::vector<double> references;
        for (int r = 0; r < runs; ++r) {
            QString error;
            const std::unique_ptr<NxGT> gt = NxLoader::readGroundTruth(image, &error);
            if (!gt || gt->regions.size() != size_t(words)) {
                std::fprintf(stderr, "could not read %s back: %s\n", qPrintable(xml), qPrintable(error));
                return 1;
            }
            gt->regions[size_t(r * 7919) % gt->regions.size()].text += "x";
            QElapsedTimer clock;
            clock.start();
            NxGtWriter writer(*gt, xml);
            if (!writer.write()) {
                std::fprintf(stderr, "could not save %s: %s\n", qPrintable(xml), qPrintable(writer.errorText()));
                return 1;
            }
            saves.push_back(msSince(clock));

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
        std::printf("%6d words %10.1f %11.1f %9.1f %10.2f\n", words, megabytes, save, reference, save / reference);
        if (words == 50000)
            held = save <= 300;
    }
    std::printf("goal (a changed page of 50,000 words saved in <= 0.3 s): %s\n", held ? "holds" : "MISSED");
    return 0;
}
