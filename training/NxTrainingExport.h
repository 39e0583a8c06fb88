#pragma once

#include "gttool/NxCorpusTexts.h"
#include "training/NxTrainingSample.h"

#include <QFileInfo>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace mrk {

class NxTrainingPage;

// Writes the lines or words of pages as training samples: one PNG per
// sample named "<page>_<number, 4 digits>.png", and beside them what
// recognisers read. Lines: "<same name>.gt.txt" holding the line's text
// (tesstrain, Calamari, kraken) and a manifest "lines.tsv" (image, text,
// page, line number) that PyLaia-style lists are made from. Words: a
// "words.txt" in the layout of the IAM database's list.
class NxTrainingExport
{
public:
    enum class Kind {
        Lines,
        Words,
    };

    struct Options {
        Kind kind = Kind::Lines;
        QString folder;     // where the samples go; made when missing
        NxMargin margin;
        bool polygon = false; // white outside the sample's outline
        // Shares of the pages for train/, validation/ and test/; all 0: no split.
        std::array<int, 3> split{{0, 0, 0}};
        quint32 seed = 1;
        // Put before the manifest's extension, so that shards writing into
        // one folder keep a manifest each ("lines.shard-0-of-4.tsv").
        QString manifestSuffix;
        // Where the pages' reference texts are found (words.txt's ok and err).
        NxCorpusTexts corpus;
    };

    struct Summary {
        int pages = 0;   // pages exported
        int failed = 0;  // pages that could not be exported
        int samples = 0; // images written
        int empty = 0;   // lines or words left out because they have no text
        int outside = 0; // left out because they lie outside the image
    };

    // Called in the calling thread as pages finish, in page order.
    typedef std::function<void(int done, int total)> Progress;
    typedef std::function<void(const QFileInfo& image, const QString& message)> Failure;

    // Exports every page on all cores; the manifests list the pages in the
    // order given. A page that fails is reported and left out, the others
    // are written.
    static Summary run(const QList<QFileInfo>& images, const Options& options, const Progress& progress,
                       const Failure& failure);

    // "80,10,10": three whole shares, not all 0. False with error set otherwise.
    static bool parseSplit(const QString& text, std::array<int, 3>* split, QString* error);
    // Which part a page goes to (0 train, 1 validation, 2 test): decided by
    // the page's file name and the seed alone, so that a page keeps its part
    // whatever else is exported with it, in one run or in shards.
    static int partOf(const QString& imageFileName, const std::array<int, 3>& split, quint32 seed);
    static QString partFolder(int part);

    // The default margin of lines: the setting "NxTrainingExport/margin"
    // ("25%" when unset or not understood).
    static NxMargin defaultLineMargin();

    // The manifest's first lines.
    static QString linesHeader();
    static QString wordsHeader();
};

} // namespace mrk
