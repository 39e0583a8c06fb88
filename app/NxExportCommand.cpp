/*
 * Exports many pages from the command line. The arguments are parsed, the images collected, and
 * one job per image is planned on the calling thread, which settles folders and clashing target
 * names before the jobs run in parallel. Results are then read in job order for progress and
 * failure lines. The exit status is 2 for wrong usage, 1 when anything failed and 0 otherwise; the
 * forms NxTrainingCommand handles are passed on to it first.
 */
#include "app/NxExportCommand.h"

#include "app/NxBatch.h"
#include "app/NxTrainingCommand.h"
#include "loader/NxImageLoader.h"
#include "loader/NxLoader.h"
#include "pagexml/NxExport.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxParsedPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <map>


namespace mrk {

namespace {

const char usage[] = "usage: glyphmark --export page|alto [--out DIR] [--shard K/N] IMAGE_OR_FOLDER...\n"
                     "       glyphmark --export lines|words ... (see glyphmark --export lines)\n";

// One planned export. A job that failed in planning stays in the list, so it is reported in its
// place and counted like the others.
struct Job {
    QFileInfo image;
    QString target;  // the file to write
    QString failure; // set when the page cannot even be tried
};

struct Outcome {
    bool ok = false;
    QString message;
};

Outcome exportOne(const Job& job, NxExport::Format format)
{
    if (!job.failure.isEmpty())
        return {false, job.failure};

    // The header is enough for the size; decoding the pixels would cost far
    // more than the export itself.
    QImageReader reader(job.image.absoluteFilePath());
    QSize size = reader.size();
    // Some formats cannot tell their size from the header; the image is then decoded after all,
    // which also shows whether it is readable.
    if (!size.isValid()) {
        const QImage image = reader.read();
        if (image.isNull())
            return {false, "not a readable image (" + reader.errorString() + ")"};
        size = image.size();
    }

    const QFileInfo ownFile = NxLoader::xmlFileOf(job.image);
    const QFileInfo source = NxPageSource::fileOf(job.image, ownFile);
    // Only a file of the same name can be the same file; resolving every
    // path costs a look at each of its folders.
    const bool sameName = source.fileName() == QFileInfo(job.target).fileName();
    // The canonical path is empty while the target does not exist, and then there is nothing to
    // overwrite.
    const QString target = sameName ? QFileInfo(job.target).canonicalFilePath() : QString();
    if (!target.isEmpty() && target == source.canonicalFilePath())
        return {false, "the export would overwrite the page's own ground truth " + source.filePath()};

    // The export patches the PAGE file into the parse the read made.
    const NxParsedPages::Keep keep;
    NxGT page;
    NxPageSource::Origin origin = NxPageSource::Origin::None;
    QString error;
    if (!NxPageSource::read(job.image, ownFile, &page, &origin, &error))
        return {false, error};
    error = NxExport::write(page, format, size, NxExport::imageReference(job.image, job.target), job.target);
    if (!error.isEmpty())
        return {false, "cannot write " + job.target + " (" + error + ")"};
    return {true, QString()};
}

} // namespace

QString NxExportCommand::defaultFolderName(bool alto)
{
    return alto ? "alto" : "page-2019";
}

bool NxExportCommand::requested(int argc, char** argv)
{
    return argc > 1 && QByteArray(argv[1]) == "--export";
}

int NxExportCommand::run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The training exports read their margin from the settings.
    NxBatch::useWindowSettings();
    return run(NxBatch::arguments(argc, argv));
}

int NxExportCommand::run(const QStringList& arguments)
{
    // Asked before the format check, which would otherwise answer these forms with the usage text.
    if (NxTrainingCommand::handles(arguments))
        return NxTrainingCommand::run(arguments);
    NxExport::Format format = NxExport::Format::Page2019;
    if (arguments.size() < 2 || arguments[0] != "--export" || !NxExport::formatFromName(arguments[1], &format)) {
        std::fputs(usage, stderr);
        return 2;
    }
    QString out;
    QStringList inputs;
    NxShard shard;
    QString shardError;
    bool options = true;
    for (int i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == "--") {
            // Everything after "--" is an input, so a file whose name starts with dashes can be
            // given.
            options = false;
        } else if (options && argument == "--out") {
            if (++i >= arguments.size()) {
                std::fputs(usage, stderr);
                return 2;
            }
            out = arguments[i];
        } else if (options && argument.startsWith("--out=")) {
            out = argument.mid(6);
        } else if (options && NxBatch::takeShardOption(arguments, &i, &shard, &shardError)) {
            // A shard option with a bad value is also taken here, with the reason in shardError.
            if (!shardError.isEmpty()) {
                std::fputs(("glyphmark: " + shardError + "\n").toLocal8Bit().constData(), stderr);
                std::fputs(usage, stderr);
                return 2;
            }
        } else if (options && argument.startsWith("--")) {
            std::fputs(("glyphmark: unknown option " + argument + "\n").toLocal8Bit().constData(), stderr);
            std::fputs(usage, stderr);
            return 2;
        } else {
            inputs << argument;
        }
    }
    // A null out means the option was not given. Empty but not null, as from "--out=", is refused,
    // because the code below would treat it like no option.
    if (inputs.isEmpty() || (!out.isNull() && out.isEmpty())) {
        std::fputs(usage, stderr);
        return 2;
    }

    NxBatchTerminal terminal;
    int failed = 0;
    // Takes the failure counter along, so what fails while collecting also counts towards the exit
    // status.
    const QList<QFileInfo> images = NxBatch::collectImages(inputs, shard, terminal, &failed);

    const bool alto = format == NxExport::Format::Alto44;
    QList<Job> jobs;
    std::map<QString, QString> targets;  // export file -> image written there
    std::map<QString, bool> folders;     // export folder -> whether it exists
    for (const QFileInfo& image : images) {
        Job job;
        job.image = image;
        // Without --out each image gets a folder beside it, so /a/scan.png exports into
        // /a/page-2019 or /a/alto. With it all exports share one folder.
        const QDir folder(out.isEmpty() ? image.absoluteDir().filePath(defaultFolderName(alto))
                                        : QFileInfo(out).absoluteFilePath());
        job.target = QDir::cleanPath(folder.filePath(NxExport::fileNameFor(image.fileName())));
        // The result is remembered per folder, failures too, so a thousand images in one folder
        // cost a single mkpath.
        auto made = folders.find(folder.absolutePath());
        if (made == folders.end())
            made = folders.emplace(folder.absolutePath(), QDir().mkpath(folder.absolutePath())).first;
        if (!made->second)
            job.failure = "cannot create the folder " + folder.absolutePath();
        // emplace keeps the first entry. With --out, a/1.png and b/1.png want the same file: the
        // first is exported and the second fails naming it, so two workers do not write one file.
        const auto taken = targets.emplace(job.target, image.filePath());
        if (!taken.second)
            job.failure = "its export file " + job.target + " is also that of " + taken.first->second;
        jobs << job;
    }

    // Done on this thread before the workers start, since libxml2 wants its setup finished before
    // several threads use it.
    NxLibXml::init();
    QFuture<Outcome> future
        = QtConcurrent::mapped(jobs, [format](const Job& job) { return exportOne(job, format); });
    int exported = 0;
    terminal.show("Exporting", 0, int(jobs.size()));
    for (int i = 0; i < jobs.size(); ++i) {
        // Waits for this one result while later jobs go on, so messages follow the input order
        // whichever worker ends first.
        const Outcome outcome = future.resultAt(i);
        if (outcome.ok) {
            ++exported;
        } else {
            ++failed;
            terminal.fail(jobs[i].image.filePath(), outcome.message);
        }
        terminal.show("Exporting", i + 1, int(jobs.size()));
    }
    if (terminal.isTerminal()) {
        QString summary = QString("Exported %1 page%2").arg(exported).arg(exported == 1 ? "" : "s");
        if (failed > 0)
            summary += QString(", %1 failed").arg(failed);
        terminal.print(summary);
    }
    return failed > 0 ? 1 : 0;
}

} // namespace mrk
