/*
 * Runs the word finder over many pages without a window and writes the words it proposes into each
 * page's ground truth. run() reads the command line, makes sure a recogniser is there when one is
 * needed, collects the images and maps proposeOne() over them on a thread pool. Each worker
 * returns an Outcome and prints nothing; the calling thread alone takes the outcomes in list
 * order, reports and counts them. The exit status is 0, 1 when something failed, or 2 for a bad
 * command line.
 */
#include "app/NxProposeCommand.h"

#include "app/NxBatch.h"
#include "gttool/NxReferenceTexts.h"
#include "loader/NxLoader.h"
#include "pagexml/NxLibXml.h"
#include "propose/NxProposalText.h"
#include "propose/NxPrintedFinder.h"
#include "propose/NxProposalFill.h"
#include "propose/NxRecogniserModule.h"
#include "propose/NxWordFinder.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace mrk {

namespace {

const char usage[] = "usage: glyphmark --propose [--language L] [--kind printed|handwritten|auto] "
                     "[--accept all|confident] [--force] [--shard K/N] IMAGE_OR_FOLDER...\n";

// The defaults are what a call without options does: choose the finder automatically, write
// confident proposals only, and leave pages that have regions alone.
struct Options {
    QString language; // empty: from each page's text
    NxFinderKind kind = NxFinderKind::Auto;
    bool confidentOnly = true;
    bool force = false;
};

// A failed page has ok false and a message. A page left alone, or one with nothing to add, is ok
// with added 0. proposeOne() fills the fields by position, so their order matters.
struct Outcome {
    bool ok = false;
    bool leftAlone = false; // it has words and --force was not given
    int added = 0;
    QString message;
};

// Runs on a worker thread, so it touches only its own page and reports through its result.
Outcome proposeOne(const QFileInfo& image, const Options& options)
{
    QString error;
    std::unique_ptr<NxGT> page = NxLoader::readGroundTruth(image, &error);
    if (!page)
        return {false, false, 0, error};
    // Checked before the image is decoded, so that a page left alone costs only the reading of its
    // ground truth.
    if (!page->regions.empty() && !options.force)
        return {true, true, 0, QString()};

    QImageReader reader(image.absoluteFilePath());
    const QImage picture = reader.read();
    if (picture.isNull())
        return {false, false, 0, "not a readable image (" + reader.errorString() + ")"};

    NxFinderRequest request;
    request.image = picture;
    request.words = NxProposalText::wordsFor(image);
    request.kind = options.kind;
    request.language = options.language;
    const NxFinderResult found = NxWordFinder::find(request);
    if (!found.ok())
        return {false, false, 0, found.error};

    QList<NxWordProposal> accepted;
    for (const NxWordProposal& p : NxProposalFill::missingOnly(*page, request.words, found.alignment.proposals)) {
        // On a page with a text, a box the text has no word for is no word region.
        if (!request.words.isEmpty() && p.word.isEmpty())
            continue;
        // Without --accept all, a proposal the finder is unsure of is dropped here and never
        // reaches the file.
        if (options.confidentOnly && !p.isConfident())
            continue;
        accepted << p;
    }
    // Nothing to add is a success, and the ground truth file is not rewritten.
    if (accepted.isEmpty())
        return {true, false, 0, QString()};
    NxProposalFill::addTo(page.get(), request.words, accepted, found.contentType(), found.alignment.proposals);
    // A size the page already has is kept; only a missing one is taken from the decoded image.
    if (page->imageWidth <= 0 || page->imageHeight <= 0) {
        page->imageWidth = picture.width();
        page->imageHeight = picture.height();
    }
    if (!NxLoader::writeGroundTruth(image, *page, &error))
        return {false, false, 0, error};
    return {true, false, int(accepted.size()), QString()};
}

// Returns the exit status, so that callers can write "return badLine(...)". With an empty reason
// only the usage is printed.
int badLine(const QString& why)
{
    if (!why.isEmpty())
        std::fputs(("glyphmark: " + why + "\n").toLocal8Bit().constData(), stderr);
    std::fputs(usage, stderr);
    return 2;
}

// Takes "--name value" or "--name=value" at arguments[*i].
bool takeValue(const QStringList& arguments, int* i, const QString& name, QString* value, bool* missing)
{
    const QString& argument = arguments[*i];
    // For "--kind auto" *i moves on to "auto", and the caller's loop then steps past it.
    // "--kind=auto" leaves *i where it is.
    if (argument == name) {
        if (*i + 1 >= arguments.size()) {
            *missing = true;
            // Still true, as the option was recognised: the caller then reports the missing value
            // instead of an unknown option.
            return true;
        }
        *value = arguments[++*i];
        return true;
    }
    // Comparing with the "=" included keeps a longer option that merely begins with the same name
    // from matching. "--kind=" gives an empty value, with missing left false.
    if (argument.startsWith(name + "=")) {
        *value = argument.mid(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

bool NxProposeCommand::requested(int argc, char** argv)
{
    return argc > 1 && QByteArray(argv[1]) == "--propose";
}

int NxProposeCommand::run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run(NxBatch::arguments(argc, argv));
}

int NxProposeCommand::run(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments[0] != "--propose")
        return badLine(QString());
    Options options;
    QStringList inputs;
    NxShard shard;
    bool optionsEnd = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        bool missing = false;
        QString shardError;
        // After "--" everything is an input, even a name that starts with "--". A name with a
        // single dash is an input in any case.
        if (optionsEnd || !argument.startsWith("--")) {
            inputs << argument;
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--force") {
            options.force = true;
        } else if (takeValue(arguments, &i, "--language", &value, &missing)) {
            if (missing || value.isEmpty())
                return badLine("--language needs a value such as eng, deu+eng or Fraktur");
            options.language = value;
        } else if (takeValue(arguments, &i, "--kind", &value, &missing)) {
            if (missing || !NxWordFinder::kindFromName(value, &options.kind))
                return badLine("--kind takes printed, handwritten or auto");
        } else if (takeValue(arguments, &i, "--accept", &value, &missing)) {
            if (missing || (value != "all" && value != "confident"))
                return badLine("--accept takes all or confident");
            options.confidentOnly = value == "confident";
        } else if (NxBatch::takeShardOption(arguments, &i, &shard, &shardError)) {
            if (!shardError.isEmpty())
                return badLine(shardError);
        } else {
            return badLine("unknown option " + argument);
        }
    }
    if (inputs.isEmpty())
        return badLine(QString());
    QString why;
    // Checked once before any page is read, so that a language that is not there ends the command
    // with status 2 instead of failing page after page. The handwritten kind skips this check and
    // the next.
    if (!options.language.isEmpty() && options.kind != NxFinderKind::Handwritten
        && !NxPrintedFinder::hasLanguage(options.language, &why))
        return badLine(why);
    // Without the recogniser no printed page is read: said once, not for every page.
    if (options.kind != NxFinderKind::Handwritten && !NxRecogniserModule::installed().engine(&why)) {
        // The command line itself was fine, hence status 1 and no usage text.
        std::fputs(("glyphmark: " + why + "\n").toLocal8Bit().constData(), stderr);
        return 1;
    }

    NxBatchTerminal terminal;
    int failed = 0;
    // failed is handed over so that collecting can count failures too; those of the pages are
    // added to it below.
    const QList<QFileInfo> images = NxBatch::collectImages(inputs, shard, terminal, &failed);

    buildReferenceTexts();
    NxLibXml::init();
    // A pool of the command's own: each of its threads keeps a recogniser,
    // which goes with the thread when the pool ends before the program does.
    QThreadPool workers;
    // The workers start right here, so the preparations above have to stay ahead of this call. The
    // options are captured by value, which gives the function its own copy.
    QFuture<Outcome> future = QtConcurrent::mapped(&workers, images,
                                                   [options](const QFileInfo& image) { return proposeOne(image, options); });
    int added = 0;
    int pages = 0;
    int leftAlone = 0;
    terminal.show("Proposing", 0, int(images.size()));
    for (int i = 0; i < images.size(); ++i) {
        // Waits until this page is done. If the third page finishes before the first, it is
        // reported only after the first two, which keeps messages and progress in list order.
        const Outcome outcome = future.resultAt(i);
        if (!outcome.ok) {
            ++failed;
            terminal.fail(images[i].filePath(), outcome.message);
        } else if (outcome.leftAlone) {
            ++leftAlone;
        } else if (outcome.added > 0) {
            added += outcome.added;
            ++pages;
        }
        terminal.show("Proposing", i + 1, int(images.size()));
    }
    // Printed on a terminal only, to keep redirected output free of it. Pages with nothing added
    // are not counted: 12 words on 3 of 5 pages read "Added 12 words to 3 pages".
    if (terminal.isTerminal()) {
        QString summary = QString("Added %1 word%2 to %3 page%4").arg(added).arg(added == 1 ? "" : "s").arg(pages)
                              .arg(pages == 1 ? "" : "s");
        if (leftAlone > 0)
            summary += QString(", left %1 page%2 that had words alone (--force fills them in)")
                           .arg(leftAlone)
                           .arg(leftAlone == 1 ? "" : "s");
        if (failed > 0)
            summary += QString(", %1 failed").arg(failed);
        terminal.print(summary);
    }
    return failed > 0 ? 1 : 0;
}

} // namespace mrk
