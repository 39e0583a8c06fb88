/*
 * Turns a batch command's arguments into the list of pages it works on, and gives the command its
 * terminal output. The inputs are resolved one by one, as a workspace, a folder or a single file,
 * then merged without duplicates, and only after that cut down to the worker's shard. An input
 * that gives no page is reported and counted in the caller's failure counter, and the remaining
 * inputs are still processed. The terminal object erases its progress line before it writes
 * anything else, so results and errors start on an empty line.
 */
#include "app/NxBatch.h"

#include "loader/NxImageLoader.h"
#include "pagexml/NxMetsWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace mrk {

bool NxShard::parse(const QString& text, NxShard* shard, QString* error)
{
    // Exactly two parts are needed: "1/4/2" leaves both numbers at -1 and both flags false, so it
    // is refused. "3/4" passes, while "4/4" fails because K counts from 0.
    const QStringList parts = text.split('/');
    bool kOk = false;
    bool nOk = false;
    const int k = parts.size() == 2 ? parts[0].toInt(&kOk) : -1;
    const int n = parts.size() == 2 ? parts[1].toInt(&nOk) : -1;
    if (!kOk || !nOk || n < 1 || k < 0 || k >= n) {
        *error = "--shard takes K/N with 0 <= K < N, not \"" + text + "\"";
        return false;
    }
    // The shard is written only after every check has passed, so a refused text leaves the
    // caller's value as it was.
    shard->index = k;
    shard->count = n;
    return true;
}

// Asked once and kept for the object's lifetime; with output sent to a file or a pipe, show() and
// clear() write nothing.
NxBatchTerminal::NxBatchTerminal()
    : progress(isatty(fileno(stdout)) == 1)
{
}

void NxBatchTerminal::show(const char* verb, int done, int total)
{
    if (!progress)
        return;
    // The carriage return goes back to the start of the line and no newline follows, so each call
    // overwrites the one before. Without a newline the text could stay in the buffer, hence the
    // flush.
    std::fprintf(stdout, "\r%s %d/%d", verb, done, total);
    std::fflush(stdout);
}

void NxBatchTerminal::fail(const QString& path, const QString& message)
{
    // Standard error often shares the screen with standard output, so the progress line is erased
    // and flushed first; otherwise the message would be appended to it.
    clear();
    const QByteArray line = ("glyphmark: " + path + ": " + message + "\n").toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

void NxBatchTerminal::print(const QString& line)
{
    clear();
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void NxBatchTerminal::clear()
{
    if (!progress)
        return;
    // Goes to the start of the line and erases to its end, which also removes what a shorter text
    // would leave standing.
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
}

namespace {

// The METS file of an OCR-D workspace given as its folder or as the file itself.
QString workspaceOf(const QFileInfo& input)
{
    // An empty result means "not a workspace", and collectImages() then treats the input as a
    // plain folder or file. A folder qualifies only if it has a file named mets.xml directly
    // inside.
    if (input.isDir()) {
        const QFileInfo mets(QDir(input.absoluteFilePath()), "mets.xml");
        return mets.isFile() ? mets.absoluteFilePath() : QString();
    }
    return input.isFile() && NxMetsWorkspace::isMetsName(input) ? input.absoluteFilePath() : QString();
}

// A workspace's page images in its page order; one that gives none fails.
QList<QFileInfo> workspacePages(const QString& input, const QString& mets, NxBatchTerminal& terminal, int* failed)
{
    QList<QFileInfo> pages;
    const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(mets);
    if (!workspace->ok()) {
        terminal.fail(input, "the workspace file cannot be read (" + workspace->error() + ")");
        ++*failed;
        return pages;
    }
    // Said once, not counted: a workspace may list remote copies of its
    // images beside the local ones. A page whose own file is refused fails
    // when it is read.
    const QStringList refused = workspace->refusals();
    if (!refused.isEmpty()) {
        terminal.fail(mets, QString("%1 file reference%2 not followed, the first: %3")
                                .arg(refused.size())
                                .arg(refused.size() == 1 ? "" : "s")
                                .arg(refused.first()));
    }
    for (const QString& image : workspace->pageImages())
        pages << QFileInfo(image);
    // Counted as a failure, unlike the refused references above, since this input contributes
    // nothing to the run.
    if (pages.isEmpty()) {
        terminal.fail(input, "the workspace lists no page image that exists");
        ++*failed;
    }
    return pages;
}

} // namespace

QList<QFileInfo> NxBatch::collectImages(const QStringList& inputs, const NxShard& shard,
                                        NxBatchTerminal& terminal, int* failed)
{
    QList<QFileInfo> images;
    // Shared by all inputs and keyed by absolute path: an image named directly and again through
    // its folder is kept once, at its first position.
    QSet<QString> seen;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        QList<QFileInfo> found;
        if (const QString mets = workspaceOf(info); !mets.isEmpty()) {
            found = workspacePages(input, mets, terminal, failed);
        } else if (info.isDir()) {
            found = QDir(info.absoluteFilePath())
                        .entryInfoList(NxImageLoader::fileFilters, QDir::Files, QDir::Name | QDir::LocaleAware);
            if (found.isEmpty()) {
                terminal.fail(input, "no images in this folder");
                ++*failed;
            }
        } else if (info.exists()) {
            // A file named explicitly is taken without the name filter that applies to folder
            // listings.
            found << info;
        } else {
            terminal.fail(input, "no such file or folder");
            ++*failed;
        }
        for (const QFileInfo& image : found) {
            if (!seen.contains(image.absoluteFilePath())) {
                seen.insert(image.absoluteFilePath());
                images << image;
            }
        }
    }
    if (shard.count == 1)
        return images;
    QList<QFileInfo> share;
    // Positions are counted after duplicates are gone. With shard 1/3 and seven images, positions
    // 1 and 4 are taken. The shares are disjoint and complete only if every worker builds the same
    // list in the same order.
    for (int i = 0; i < images.size(); ++i) {
        if (shard.takes(i))
            share << images[i];
    }
    return share;
}

bool NxBatch::takeShardOption(const QStringList& arguments, int* i, NxShard* shard, QString* error)
{
    const QString& argument = arguments[*i];
    QString value;
    if (argument == "--shard") {
        if (*i + 1 >= arguments.size()) {
            *error = "--shard needs a value K/N";
            // True means "this was the shard option", even when its value is bad, so the caller
            // has to look at the error text as well.
            return true;
        }
        // Leaves the index on the value; the increment of the caller's loop then steps past it.
        value = arguments[++*i];
    } else if (argument.startsWith("--shard=")) {
        // 8 is the length of "--shard=".
        value = argument.mid(8);
    } else {
        return false;
    }
    NxShard::parse(value, shard, error);
    return true;
}

QStringList NxBatch::arguments(int argc, char** argv)
{
    QStringList decoded;
    for (int i = 1; i < argc; ++i)
        decoded << QFile::decodeName(argv[i]);
    return decoded;
}

void NxBatch::useWindowSettings()
{
    // The same identity that NxDirViewer's constructor sets. A QSettings made without arguments
    // picks its store by these names, so this has to run before any settings are read.
    QCoreApplication::setOrganizationName("Brightfold");
    QCoreApplication::setOrganizationDomain("brightfold.example");
    QCoreApplication::setApplicationName("Dir");
}

} // namespace mrk
