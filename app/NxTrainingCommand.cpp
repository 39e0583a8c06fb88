/*
 * Parses the arguments into options and inputs, collects the images, then hands them to the corpus
 * report or the training export and prints a closing line. Wrong arguments end in usageError()
 * before any image is collected. The failure count is passed to the collecting step first and
 * joined by the pages that fail later; it decides between exit status 0 and 1. Progress and
 * failures come back through callbacks that share one terminal object.
 */
#include "app/NxTrainingCommand.h"

#include "app/NxBatch.h"
#include "pagexml/NxLibXml.h"
#include "training/NxCorpusReport.h"
#include "training/NxTrainingExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace mrk {

namespace {

// Returns the exit status itself, so that a caller can give the reason and leave in one statement.
int usageError(const QString& why = QString())
{
    if (!why.isEmpty())
        std::fputs(("glyphmark: " + why + "\n").toLocal8Bit().constData(), stderr);
    std::fputs(NxTrainingCommand::usage(), stderr);
    return 2;
}

// With "page" and "pages", 1 gives "1 page" and 0 gives "0 pages".
QString plural(int n, const char* one, const char* many)
{
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

const char* NxTrainingCommand::usage()
{
    return "usage: glyphmark --export lines|words [--out DIR] [--margin M] [--polygon]\n"
           "                 [--split TRAIN,VALIDATION,TEST [--seed N]] [--shard K/N] IMAGE_OR_FOLDER...\n"
           "       glyphmark --report [--out FILE] [--shard K/N] IMAGE_OR_FOLDER...\n";
}

bool NxTrainingCommand::requested(int argc, char** argv)
{
    return argc > 1 && QByteArray(argv[1]) == "--report";
}

int NxTrainingCommand::run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NxBatch::useWindowSettings();
    return run(NxBatch::arguments(argc, argv));
}

bool NxTrainingCommand::handles(const QStringList& arguments)
{
    // The size is tested first, so "--export" alone is refused without reading past the end of the
    // list.
    return arguments.size() >= 2 && arguments[0] == "--export"
           && (arguments[1] == "lines" || arguments[1] == "words");
}

int NxTrainingCommand::run(const QStringList& arguments)
{
    const bool report = !arguments.isEmpty() && arguments[0] == "--report";
    if (!report && !handles(arguments))
        return usageError();
    const bool words = !report && arguments[1] == "words";

    NxTrainingExport::Options options;
    options.kind = words ? NxTrainingExport::Kind::Words : NxTrainingExport::Kind::Lines;
    // Words are cut tight as recognisers of single words expect them; lines
    // keep room for ascenders and descenders.
    if (words)
        options.margin.pixels = 0;
    else
        options.margin = NxTrainingExport::defaultLineMargin();
    QString out;
    QStringList inputs;
    NxShard shard;
    bool seedGiven = false;
    bool takingOptions = true;
    // Returns 1 when the argument at i is this option, 0 when it is another and -1 when its value
    // is missing. "--out dir" moves i on to the value, "--out=dir" leaves i where it is, and
    // "--out=" counts as taken with an empty text.
    const auto value = [&arguments](int* i, const QString& name, QString* into) {
        const QString& argument = arguments[*i];
        if (argument == name) {
            if (*i + 1 >= arguments.size())
                return -1;
            *into = arguments[++*i];
            return 1;
        }
        if (argument.startsWith(name + "=")) {
            *into = argument.mid(name.size() + 1);
            return 1;
        }
        return 0;
    };
    // An export has its format at index 1, so its options start at 2.
    for (int i = report ? 1 : 2; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString text;
        QString error;
        int taken = 0;
        // Only the first "--" is consumed; whatever follows it is an input, even "--out".
        if (takingOptions && argument == "--") {
            takingOptions = false;
        } else if (takingOptions && (taken = value(&i, "--out", &text)) != 0) {
            if (taken < 0 || text.isEmpty())
                return usageError("--out needs a " + QString(report ? "file" : "folder"));
            out = text;
        } else if (takingOptions && NxBatch::takeShardOption(arguments, &i, &shard, &error)) {
            if (!error.isEmpty())
                return usageError(error);
        } else if (takingOptions && !report && (taken = value(&i, "--margin", &text)) != 0) {
            if (taken < 0 || !NxMargin::parse(text, &options.margin))
                return usageError("--margin takes a share of the line height such as 25% or pixels such as 8, not \""
                                  + text + "\"");
        } else if (takingOptions && !report && argument == "--polygon") {
            options.polygon = true;
        } else if (takingOptions && !report && (taken = value(&i, "--split", &text)) != 0) {
            if (taken < 0 || !NxTrainingExport::parseSplit(text, &options.split, &error))
                return usageError(taken < 0 ? "--split needs its shares, such as 80,10,10" : error);
        } else if (takingOptions && !report && (taken = value(&i, "--seed", &text)) != 0) {
            bool ok = false;
            // A negative number, a fraction or 4294967296 leaves ok false, and so does the empty
            // text of a missing value.
            options.seed = text.toUInt(&ok);
            if (taken < 0 || !ok)
                return usageError("--seed takes a whole number from 0 to 4294967295, not \"" + text + "\"");
            seedGiven = true;
        } else if (takingOptions && argument.startsWith("--")) {
            // Export options given with --report arrive here as well, since their branches require
            // an export. An argument with a single dash passes on and counts as an input.
            return usageError("unknown option " + argument);
        } else {
            inputs << argument;
        }
    }
    if (inputs.isEmpty())
        return usageError();
    // Checked after the loop, so that --seed may stand before --split. Shares adding up to 0 mean
    // that no split was asked for.
    if (seedGiven && options.split[0] + options.split[1] + options.split[2] == 0)
        return usageError("--seed is only used with --split");

    NxBatchTerminal terminal;
    int failed = 0;
    const QList<QFileInfo> images = NxBatch::collectImages(inputs, shard, terminal, &failed);
    NxLibXml::init();
    // Only prints: the report counts its failed pages in unreadable, the export in summary.failed.
    const auto fail = [&terminal](const QFileInfo& image, const QString& message) {
        terminal.fail(image.filePath(), message);
    };

    if (report) {
        const QString path = QFileInfo(out.isEmpty() ? defaultReportName() : out).absoluteFilePath();
        int unreadable = 0;
        const QString error = NxCorpusReport::write(
            images, path, NxCorpusTexts::fromSettings(), [&terminal](int done, int total) { terminal.show("Reading", done, total); },
            [&](const QFileInfo& image, const QString& message) {
                ++unreadable;
                fail(image, message);
            });
        // This error concerns the report as a whole and gives 1 even when no page failed.
        if (!error.isEmpty()) {
            terminal.fail(path, error);
            return 1;
        }
        // The page count is that of the collected images, unreadable ones included: 3 images of
        // which 1 fails give "on 3 pages, 1 could not be read".
        terminal.print(QString("Wrote %1 on %2").arg(path, plural(int(images.size()), "page", "pages"))
                       + (unreadable + failed > 0 ? QString(", %1 could not be read").arg(unreadable + failed)
                                                  : QString()));
        return failed + unreadable > 0 ? 1 : 0;
    }

    options.corpus = NxCorpusTexts::fromSettings();
    options.folder = out.isEmpty() ? QDir::current().filePath(defaultFolderName(words)) : out;
    // Index 2 of 4 gives ".shard-2-of-4", so shards that export into one folder have different
    // manifest suffixes.
    if (shard.count > 1)
        options.manifestSuffix = QString(".shard-%1-of-%2").arg(shard.index).arg(shard.count);
    const NxTrainingExport::Summary summary = NxTrainingExport::run(
        images, options, [&terminal](int done, int total) { terminal.show("Exporting", done, total); }, fail);
    failed += summary.failed;

    QString line = QString("Exported %1 from %2 into %3")
                       .arg(plural(summary.samples, words ? "word" : "line", words ? "words" : "lines"),
                            plural(summary.pages, "page", "pages"), QDir::toNativeSeparators(options.folder));
    // Samples left out here are mentioned but are not added to failed, so they leave the exit
    // status alone.
    if (summary.empty > 0)
        line += QString("; %1 without text left out").arg(summary.empty);
    if (summary.outside > 0)
        line += QString("; %1 outside the image left out").arg(summary.outside);
    if (failed > 0)
        line += QString("; %1 failed").arg(failed);
    terminal.print(line);
    return failed > 0 ? 1 : 0;
}

} // namespace mrk
