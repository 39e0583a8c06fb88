/*
 * Exports the lines or words of many pages as PNG cuts, together with a list for each folder.
 * run() first gives every image its folder, in sequence, then lets exportPage() work on the pages
 * in parallel, and finally gathers the outcomes in page order in the calling thread. The lists are
 * written last, from the gathered rows. The workers share only the constant options; whatever they
 * find out comes back in an Outcome.
 */
#include "training/NxTrainingExport.h"

#include "gttool/NxContentTypes.h"
#include "nxcore/NxAtomicFile.h"
#include "training/NxSampleCut.h"
#include "training/NxTrainingLogging.h"
#include "training/NxTrainingPage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <map>

namespace mrk {

namespace {

// Indexed by the part number from partOf(), in the same order as the shares of a split.
const char* const partNames[] = {"train", "validation", "test"};

// Filled in by run() before the parallel work starts. A failure found at that stage travels with
// the job, so it is reported in page order like a failure from the export itself.
struct Job {
    QFileInfo image;
    QString folder;  // where its samples go
    int part = -1;   // -1 without a split
    QString failure; // set when the page cannot even be tried
};

// When error is set, samples can still be above 0: it counts those written before the failure.
// run() adds that count to the summary but leaves out the rows.
struct Outcome {
    QString error;     // empty when the page was exported
    QStringList rows;  // its manifest lines
    int samples = 0;
    // Samples skipped because they have no text.
    int empty = 0;
    // Samples skipped because their cut is null or their box is empty.
    int outside = 0;
};

// A sample is derived data that an export can always write again, so it is
// not synced to disk one by one; the rename still means nobody reading the
// folder meanwhile sees half a file.
bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    // The partial file lies next to its target, so the rename stays within one file system.
    const QString partial = path + ".part";
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = "cannot write " + partial + " (" + file.errorString() + ")";
        file.remove();
        return false;
    }
    // Closing flushes what QFile still buffers; the file has to be complete before it takes its
    // final name. std::rename is used because QFile::rename refuses to replace an existing file.
    file.close();
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = "cannot replace " + path;
        QFile::remove(partial);
        return false;
    }
    return true;
}

// Tabs and line breaks would break the manifest's columns.
QString cell(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Runs on a pool thread for one page. The first file that cannot be written ends the page, and
// files already written stay in the folder.
Outcome exportPage(const Job& job, const NxTrainingExport::Options& options)
{
    Outcome outcome;
    if (!job.failure.isEmpty()) {
        outcome.error = job.failure;
        return outcome;
    }
    NxTrainingPage page;
    if (!NxTrainingPage::load(job.image, true, options.corpus, &page, &outcome.error))
        return outcome;

    const bool lines = options.kind == NxTrainingExport::Kind::Lines;
    const std::vector<NxTrainingSample> samples = lines ? page.lines() : page.words();
    const QString grey = QString::number(page.greyLevel());
    const QDir folder(job.folder);
    for (const NxTrainingSample& sample : samples) {
        // Skipped samples leave gaps in the file names, because the name comes from sample.number
        // and not from a running count.
        if (sample.text.isEmpty()) {
            ++outcome.empty;
            continue;
        }
        const NxSampleCut::Cut cut
            = NxSampleCut::cut(page.pixels, sample, options.margin, options.polygon, page.binary);
        if (cut.image.isNull() || sample.box.isEmpty()) {
            ++outcome.outside;
            continue;
        }
        const QString name = page.sampleName(sample.number);
        const QString png = name + ".png";
        if (!writeReplacing(folder.filePath(png), NxSampleCut::png(cut.image, page.binary), &outcome.error))
            return outcome;
        // A line is two files, the image and its text; it gets its row and is counted only after
        // both are written.
        if (lines) {
            if (!writeReplacing(folder.filePath(name + ".gt.txt"), (sample.text + "\n").toUtf8(), &outcome.error))
                return outcome;
            outcome.rows << QString("%1\t%2\t%3\t%4")
                                .arg(png, cell(sample.text), cell(job.image.fileName()))
                                .arg(sample.number);
        } else {
            const QRect& b = sample.box;
            outcome.rows << QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                                .arg(name, sample.follows ? "ok" : "err", grey)
                                .arg(b.x())
                                .arg(b.y())
                                .arg(b.width())
                                .arg(b.height())
                                .arg(NxContentTypes::tag(sample.contentType), sample.text);
        }
        ++outcome.samples;
    }
    return outcome;
}

} // namespace

// Sets split only on success; on an error the caller's value stays as it was. The shares need not
// add up to 100: 8,1,1 divides like 80,10,10.
bool NxTrainingExport::parseSplit(const QString& text, std::array<int, 3>* split, QString* error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    std::array<int, 3> shares{{0, 0, 0}};
    bool ok = parts.size() == 3;
    int sum = 0;
    for (int i = 0; ok && i < 3; ++i) {
        shares[size_t(i)] = parts[i].trimmed().toInt(&ok);
        // The limit per share keeps the sum at 3,000,000 or less, well within an int.
        ok = ok && shares[size_t(i)] >= 0 && shares[size_t(i)] <= 1000000;
        sum += ok ? shares[size_t(i)] : 0;
    }
    if (!ok || sum == 0) {
        *error = "--split takes three shares for train, validation and test, such as 80,10,10, not \"" + text + "\"";
        return false;
    }
    *split = shares;
    return true;
}

// The part depends on the file name, the seed and the shares alone, so adding or removing other
// images, or moving one to another folder, does not change it.
int NxTrainingExport::partOf(const QString& imageFileName, const std::array<int, 3>& split, quint32 seed)
{
    // The colon keeps seed and name apart: seed 1 with "2a" would otherwise hash like seed 12 with
    // "a".
    const QByteArray key = QByteArray::number(seed) + ':' + imageFileName.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1);
    quint64 h = 0;
    for (int i = 0; i < 8; ++i)
        h = (h << 8) | quint8(digest[i]);
    // Keeps the upper 53 bits, as many as a double holds exactly, so the position is at least 0
    // and always below 1.
    const double position = double(h >> 11) / double(quint64(1) << 53);
    const double total = double(split[0]) + double(split[1]) + double(split[2]);
    double reach = 0;
    // With 80,10,10 the limits are 0.8 and 0.9: position 0.85 falls to validation, and 0.95 passes
    // both and falls to test.
    for (int part = 0; part < 2; ++part) {
        reach += double(split[size_t(part)]) / total;
        if (position < reach)
            return part;
    }
    // Rounding can leave the added shares just under 1, so a position may get here although test
    // has no share; it then goes to the last part that has one.
    return split[2] > 0 ? 2 : (split[1] > 0 ? 1 : 0);
}

QString NxTrainingExport::partFolder(int part)
{
    // Part -1, used without a split, gives a null string.
    return part >= 0 && part < 3 ? QString::fromLatin1(partNames[part]) : QString();
}

NxMargin NxTrainingExport::defaultLineMargin()
{
    NxMargin margin;
    // A stored setting that does not parse counts as a default-constructed margin, not as 25%.
    const QString stored = QSettings().value("NxTrainingExport/margin", "25%").toString();
    if (!NxMargin::parse(stored, &margin))
        margin = NxMargin();
    return margin;
}

// These columns must stay in the order of the rows that exportPage() builds.
QString NxTrainingExport::linesHeader()
{
    return "image\ttext\tpage\tline";
}

QString NxTrainingExport::wordsHeader()
{
    return "#--- words.txt, written by Glyphmark in the layout of the IAM database's words.txt\n"
           "#\n"
           "# format: page-1_0001 ok 154 408 768 27 51 printed The\n"
           "#\n"
           "#     page-1_0001     -> word id: word (region) 1 of page page-1, image page-1_0001.png\n"
           "#     ok              -> ok: the word follows the page's reference text\n"
           "#                        err: it does not, or the page has no reference text\n"
           "#     154             -> grey level a binarisation of the page would use (ink at or below it)\n"
           "#     408 768 27 51   -> bounding box of the word in page pixels, in x,y,w,h format\n"
           "#     printed         -> content type of the region: undefined, printed, manuscript,\n"
           "#                        signature, image, other or registration-number\n"
           "#     The             -> transcription of the word\n"
           "#";
}

NxTrainingExport::Summary NxTrainingExport::run(const QList<QFileInfo>& images, const Options& options,
                                                const Progress& progress, const Failure& failure)
{
    QElapsedTimer timer;
    timer.start();
    // Three zero shares mean no split: all pages then go straight into the output folder as part
    // -1.
    const bool split = options.split[0] + options.split[1] + options.split[2] > 0;
    const QDir out(QFileInfo(options.folder).absoluteFilePath());

    QList<Job> jobs;
    // Catches images such as a/page.png and b/page.jpg, whose samples would overwrite each other
    // in one folder. The first keeps the name and a later one fails; in different parts they do
    // not clash.
    std::map<QString, QString> names; // folder/page name -> image exported under it
    // Each folder is created once, and a failure to do so is remembered for the later images that
    // go there.
    std::map<QString, bool> folders;  // folder -> whether it exists
    for (const QFileInfo& image : images) {
        Job job;
        job.image = image;
        job.part = split ? partOf(image.fileName(), options.split, options.seed) : -1;
        job.folder = split ? out.filePath(partFolder(job.part)) : out.absolutePath();
        auto made = folders.find(job.folder);
        if (made == folders.end())
            made = folders.emplace(job.folder, QDir().mkpath(job.folder)).first;
        if (!made->second)
            job.failure = "cannot create the folder " + job.folder;
        const auto taken = names.emplace(job.folder + '/' + image.completeBaseName(), image.filePath());
        if (!taken.second)
            job.failure = "its samples would be named like those of " + taken.first->second;
        jobs << job;
    }

    // The results keep the order of jobs, whichever page finishes first. The lambda holds options
    // by reference, which works because the loop below waits for each result before run() goes on.
    QFuture<Outcome> future = QtConcurrent::mapped(jobs, [&options](const Job& job) { return exportPage(job, options); });
    Summary summary;
    std::map<int, QStringList> manifests; // part -> rows in page order
    if (progress)
        progress(0, int(jobs.size()));
    for (int i = 0; i < jobs.size(); ++i) {
        const Outcome outcome = future.resultAt(i);
        if (outcome.error.isEmpty()) {
            ++summary.pages;
            manifests[jobs[i].part] << outcome.rows;
        } else {
            ++summary.failed;
            if (failure)
                failure(jobs[i].image, outcome.error);
        }
        summary.samples += outcome.samples;
        summary.empty += outcome.empty;
        summary.outside += outcome.outside;
        if (progress)
            progress(i + 1, int(jobs.size()));
    }

    // Every folder that took pages gets its manifest, even when none of its
    // lines had a text.
    for (const Job& job : jobs)
        manifests[job.part];
    const bool lines = options.kind == Kind::Lines;
    // Without a split the only key is -1, and its list goes into the output folder itself.
    for (const auto& [part, rows] : manifests) {
        const QDir folder(part >= 0 ? out.filePath(partFolder(part)) : out.absolutePath());
        // With the suffix "-a" this gives "lines-a.tsv" or "words-a.txt".
        const QString name = (lines ? "lines" : "words") + options.manifestSuffix + (lines ? ".tsv" : ".txt");
        QString text = (lines ? linesHeader() : wordsHeader()) + "\n";
        for (const QString& row : rows)
            text += row + "\n";
        QString error;
        if (!NxAtomicFile::write(folder.filePath(name), text.toUtf8(), &error)) {
            // A list that cannot be written adds to failed too, so that number can exceed the
            // count of failed pages.
            ++summary.failed;
            if (failure)
                failure(QFileInfo(folder.filePath(name)), "cannot write the list (" + error + ")");
        }
    }
    qCDebug(lcTraining, "%d pages exported, %d samples, %lld ms", summary.pages, summary.samples,
            static_cast<long long>(timer.elapsed()));
    return summary;
}

} // namespace mrk
