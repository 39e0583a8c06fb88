#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

namespace mrk {

// One worker's share of a corpus: the pages whose position in the list of
// pages is `index` modulo `count`. Every worker is given the same command
// line but its own shard, so no list has to be handed out.
struct NxShard {
    int index = 0;
    int count = 1;

    bool takes(int position) const { return position % count == index; }

    // Parses "K/N" with 0 <= K < N; returns false and says why otherwise.
    static bool parse(const QString& text, NxShard* shard, QString* error);
};

// The progress line and the failure lines of a batch command. The progress
// line is drawn only when standard output is a terminal, so that a script
// reading the output sees only the results.
class NxBatchTerminal
{
public:
    NxBatchTerminal();

    bool isTerminal() const { return progress; }
    // "Exporting 3/20", redrawn in place.
    void show(const char* verb, int done, int total);
    // "glyphmark: <path>: <message>" on standard error.
    void fail(const QString& path, const QString& message);
    // A line on standard output that replaces the progress line.
    void print(const QString& line);
    // Removes the progress line.
    void clear();

private:
    bool progress;
};

// The pages a batch command works on, shared by every command that takes
// IMAGE_OR_FOLDER... arguments.
class NxBatch
{
public:
    // Every image given and every image of every folder given, folders in
    // name order, each image once, in the order given; then only the pages
    // of `shard`, by their position in that list. An input that does not
    // exist or a folder without images is reported on the terminal and
    // counted in `failed`.
    static QList<QFileInfo> collectImages(const QStringList& inputs, const NxShard& shard,
                                          NxBatchTerminal& terminal, int* failed);

    // Takes "--shard K/N" or "--shard=K/N" at `arguments[*i]`, moving `*i`
    // past its value. Returns false when the argument is not a shard option;
    // sets `error` when it is one but its value is wrong.
    static bool takeShardOption(const QStringList& arguments, int* i, NxShard* shard, QString* error);

    // The program's arguments after its name, decoded as file names are.
    static QStringList arguments(int argc, char** argv);
    // Reads the settings store the window writes (the texts folders and
    // options chosen there), by giving the application the window's identity.
    static void useWindowSettings();
};

} // namespace mrk
