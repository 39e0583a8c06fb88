/*
 * Generates the pages and folders the measurements load, below one temporary directory owned by
 * the BenchRun. generate has to succeed before kinds and words are used; the folder of 100,000
 * entries is made separately, on demand. Pages with and without ground truth share one picture
 * through hard links, so comparing them compares the same image bytes.
 */
#include "BenchRun.h"

#include "BenchPages.h"
#include "BenchSteps.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

#include <unistd.h>

namespace bench {

void setCache(int megabytes)
{
    QSettings().setValue("NxImageLoader/cacheMB", megabytes);
}

bool linkAs(const QString &source, const QString &target)
{
    // Fails when target exists already or lies on another file system than source.
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

QString wordsLabel(int count)
{
    return QString("%1 words").arg(QLocale::c().toString(count));
}

BenchRun::BenchRun(int runs, int pages)
    : runs(runs)
    , pages(pages)
{
}

bool BenchRun::generate()
{
    // Two pages of each kind, with and without a ground truth of 1,000 words.
    kinds = {{"a4png", "A4 PNG (grey, 300 dpi)", a4At300Dpi(), true, "png"},
             {"a4jpg", "A4 JPEG (300 dpi)", a4At300Dpi(), false, "jpg"},
             {"a3jpg", "A3 JPEG (600 dpi)", a3At600Dpi(), false, "jpg"}};
    for (Kind &kind : kinds) {
        const QString plain = folder(kind.name);
        const QString withGt = folder(kind.name + "-gt");
        for (int n : {1, 2}) {
            const QString name = QString("page-%1.%2").arg(n).arg(kind.suffix);
            if (!writePage(scanLikePage(kind.size, kind.grey, n), QDir(plain).filePath(name))
                || !linkAs(QDir(plain).filePath(name), QDir(withGt).filePath(name)))
                return false;
            QFile xml(QDir(withGt).filePath(QString("page-%1_attributes.xml").arg(n)));
            if (!xml.open(QIODevice::WriteOnly) || xml.write(groundTruthXml(name, kind.size, 1000, n)) < 0)
                return false;
        }
        kind.decode = decodeMs(QDir(plain).filePath("page-2." + kind.suffix), runs);
    }

    words = folder("words");
    // Needs the A4 JPEG written by the loop above. The three pages share this picture and differ
    // in their words: n = 1 gives page-2.jpg with 10,000 of them.
    const QString image = work.filePath("a4jpg/page-1.jpg");
    for (int n = 0; n < 3; ++n) {
        const QString name = QString("page-%1.jpg").arg(n + 1);
        QFile xml(QDir(words).filePath(QString("page-%1_attributes.xml").arg(n + 1)));
        if (!linkAs(image, QDir(words).filePath(name)) || !xml.open(QIODevice::WriteOnly)
            || xml.write(groundTruthXml(name, a4At300Dpi(), wordCounts[n], n)) < 0)
            return false;
    }
    return true;
}

QString BenchRun::folder(const QString &name)
{
    QDir().mkpath(work.filePath(name));
    return work.filePath(name);
}

QString BenchRun::largeFolder()
{
    // The path is kept on success alone, so a failed fill is tried again at the next call, while a
    // folder once filled is returned without further work.
    if (large.isEmpty() && fillFolder(folder("f100k"), 100000))
        large = work.filePath("f100k");
    return large;
}

} // namespace bench
