/*
 * Compares the words of each page with its reference text and prints one result per page. The
 * arguments are parsed first, and a mistake there ends the run before any page is touched. Pages
 * are then read and aligned on the thread pool, each giving a self-contained PageCheck, while the
 * calling thread alone collects these in input order, prints them and keeps the counts. Unreadable
 * inputs and pages that differ from their text both lead to exit status 1.
 */
#include "app/NxCheckCommand.h"

#include "app/NxBatch.h"
#include "gttool/NxCorpusTexts.h"
#include "gttool/NxTextAlignment.h"
#include "loader/NxLoader.h"
#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace mrk {

namespace {

const char usage[] = "usage: glyphmark --check [--json] [--shard K/N] IMAGE_OR_FOLDER...\n";

// The result of one page, filled by a worker and then only read by the calling thread. When `read`
// is false, only `error` has a meaning.
struct PageCheck {
    bool read = false;
    QString error;       // why the page could not be read
    bool hasText = false;
    QString source;      // the text's source; "none" without one
    QString problem;     // why a text file found gives no text
    int words = 0;
    int matched = 0;
    std::vector<NxTextAlignment::Mismatch> mismatches;

    // A page without a reference text has nothing to contradict, so it does not count as
    // differing.
    bool follows() const { return !hasText || mismatches.empty(); }
};

// Runs on pool threads, several pages at once, so it works on its own locals and the const corpus
// and leaves all printing to run().
PageCheck checkOne(const QFileInfo& image, const NxCorpusTexts& corpus)
{
    PageCheck check;
    NxGT page;
    NxPageSource::Origin origin = NxPageSource::Origin::None;
    if (!NxPageSource::read(image, NxLoader::xmlFileOf(image), &page, &origin, &check.error))
        return check;
    check.read = true;
    // The text as the window holds it: the page's word splits marked.
    NxPageText text = corpus.textFor(image.absoluteFilePath());
    text.words = NxTextAlignment::withPageSplits(text.words, page.regions);
    check.hasText = text.hasText();
    check.source = text.shownLabel();
    check.problem = text.problem;
    // Aligned even without a reference text, because the page's word count comes from the
    // alignment too.
    const NxTextAlignment alignment = NxTextAlignment::align(text.words, page.regions);
    check.words = alignment.wordRegions();
    check.matched = check.hasText ? alignment.matched() : 0;
    if (check.hasText)
        check.mismatches = alignment.mismatches();
    return check;
}

QString quoted(const QString& word)
{
    // A null string means there is no word at that place, which differs from an empty word,
    // printed as "".
    return word.isNull() ? QStringLiteral("nothing") : "\"" + word + "\"";
}

QString lineOf(const QFileInfo& image, const PageCheck& c)
{
    QString line = image.filePath() + ": ";
    line += QString("%1 word%2").arg(c.words).arg(c.words == 1 ? "" : "s");
    if (!c.hasText) {
        line += ", no reference text";
        if (!c.problem.isEmpty())
            line += " (" + c.problem + ")";
        return line;
    }
    line += QString(", %1 follow %2").arg(c.matched).arg(c.source);
    if (!c.mismatches.empty()) {
        // Only the first mismatch is put in the readable line; jsonOf() lists them all.
        const NxTextAlignment::Mismatch& m = c.mismatches.front();
        // Regions are counted from 0 inside and from 1 in the output. Both words go into a single
        // arg() call, so a word that itself contains "%3" is not taken for a placeholder.
        line += QString("; first mismatch: region %1 reads %2, the text has %3")
                    .arg(m.region + 1)
                    .arg(quoted(m.found), quoted(m.expected));
    }
    return line;
}

QString jsonOf(const QFileInfo& image, const PageCheck& c)
{
    QJsonObject o;
    o.insert("image", image.filePath());
    o.insert("text", c.hasText ? QJsonValue(c.source) : QJsonValue(QJsonValue::Null));
    o.insert("words", c.words);
    o.insert("matched", c.matched);
    QJsonArray list;
    for (const NxTextAlignment::Mismatch& m : c.mismatches) {
        QJsonObject e;
        e.insert("region", m.region + 1);
        e.insert("found", m.found);
        // Keeps the difference between no expected word (null) and an empty one ("").
        e.insert("expected", m.expected.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(m.expected));
        list.append(e);
    }
    o.insert("mismatches", list);
    // The compact form has no line breaks, which keeps one object per output line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

bool NxCheckCommand::requested(int argc, char** argv)
{
    // Only the first argument counts, and it must match exactly. Anywhere later, "--check" is left
    // to the window's command line, which reports it as a mistake if its option table lists it as
    // a command.
    return argc > 1 && QByteArray(argv[1]) == "--check";
}

int NxCheckCommand::run(int argc, char** argv)
{
    // A core application needs no display, so the check also runs on a machine without a screen.
    QCoreApplication app(argc, argv);
    // The texts folders chosen in the window are in its settings.
    NxBatch::useWindowSettings();
    return run(NxBatch::arguments(argc, argv));
}

int NxCheckCommand::run(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments[0] != "--check") {
        std::fputs(usage, stderr);
        return 2;
    }
    bool json = false;
    QStringList inputs;
    NxShard shard;
    QString shardError;
    // Cleared by the first "--"; from then on even "--json" is an input name.
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--json") {
            // The order of the branches matters: known options are tried before the general "--"
            // test, which would report them as unknown. An argument with a single dash falls
            // through to the inputs.
            json = true;
        } else if (options && NxBatch::takeShardOption(arguments, &i, &shard, &shardError)) {
            // takeShardOption() also returns true for a bad value, so the error text decides.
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
    if (inputs.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }

    NxBatchTerminal terminal;
    int failed = 0;
    // Inputs that give no image already raise `failed` here, so the exit status is 1 even if every
    // page found follows its text.
    const QList<QFileInfo> images = NxBatch::collectImages(inputs, shard, terminal, &failed);
    const NxCorpusTexts corpus = NxCorpusTexts::fromSettings();

    NxLibXml::init();
    // The corpus is captured by value, so the workers do not depend on this function's local copy.
    QFuture<PageCheck> future = QtConcurrent::mapped(
        images, [corpus](const QFileInfo& image) { return checkOne(image, corpus); });
    int differing = 0;
    terminal.show("Checking", 0, int(images.size()));
    for (int i = 0; i < images.size(); ++i) {
        // Waits until page i is done. Pages may finish in any order, but the output keeps the
        // order of the inputs: if page 3 is ready before page 1, it is held back until its turn.
        const PageCheck check = future.resultAt(i);
        if (!check.read) {
            ++failed;
            terminal.fail(images[i].filePath(), check.error);
        } else {
            differing += check.follows() ? 0 : 1;
            terminal.print(json ? jsonOf(images[i], check) : lineOf(images[i], check));
        }
        terminal.show("Checking", i + 1, int(images.size()));
    }
    terminal.clear();
    // A shard that receives no page, such as 2/3 of two images, ends with 0 as long as no input
    // failed.
    return failed > 0 || differing > 0 ? 1 : 0;
}

} // namespace mrk
