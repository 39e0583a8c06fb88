#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// What the parts of the responsiveness benchmark share: its arguments and
// the pages and folders it generates for them in a folder of its own.
namespace bench {

// The size of the loader's read-ahead cache in megabytes; 0 prepares nothing ahead.
void setCache(int megabytes);

// Makes target a hard link to source, which costs no disk space.
bool linkAs(const QString &source, const QString &target);

// "1,000 words".
QString wordsLabel(int count);

// A kind of page: two of them in the folder `name`, and the same two with a
// ground truth of 1,000 words in `name`-gt.
struct Kind {
    QString name;
    QString label;
    QSize size;
    bool grey;
    QString suffix;
    double decode = 0;   // milliseconds
};

class BenchRun
{
public:
    BenchRun(int runs, int pages);

    // Writes the pages of every kind and the pages of many words; false
    // when one cannot be written.
    bool generate();

    // The folder name in the run's work folder, made when missing.
    QString folder(const QString &name);
    // The folder of 100,000 entries, filled the first time it is asked
    // for; empty when it cannot be filled.
    QString largeFolder();

    const int runs;
    const int pages;   // pages of the memory walk
    QTemporaryDir work;
    QList<Kind> kinds;
    // Pages of 1,000, 10,000 and 50,000 words on an A4 JPEG, for reading,
    // painting, mouse moves and saving.
    QString words;
    static constexpr int wordCounts[] = {1000, 10000, 50000};

private:
    QString large;
};

} // namespace bench
