#pragma once

#include "gttool/NxGT.h"
#include "training/NxPageCheck.h"
#include "training/NxTrainingSample.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

namespace mrk {

class NxCorpusTexts;

// One page as the training exports and the corpus report see it: its ground
// truth (the program's own file, else its PAGE file), the check of its words
// against its text, and, when asked for, its pixels.
class NxTrainingPage
{
public:
    QFileInfo image;
    // The image's name without its last extension: what the files cut from
    // it are named after.
    QString name;
    NxGT page;
    NxPageCheck check;
    QSize size;            // image pixels
    // Decoded page, Grayscale8 for a grey or black-and-white page, else
    // RGB32; null when only the size was read.
    QImage pixels;
    // Pixels per grey level (qGray); all 0 without pixels.
    std::array<qint64, 256> histogram{};
    // Only black and white pixels: cuts of the page stay black and white.
    bool binary = false;

    // False with error set when the image or its ground truth cannot be read.
    // corpus: where the page's reference text is found.
    static bool load(const QFileInfo& image, bool decode, const NxCorpusTexts& corpus, NxTrainingPage* out,
                     QString* error);

    // The text lines in reading order, grouped as the PAGE export groups
    // them; a line without text has an empty text.
    std::vector<NxTrainingSample> lines() const;
    // One sample per word region, in region order.
    std::vector<NxTrainingSample> words() const;
    // The threshold a binarisation of the page would use (Otsu's, on the
    // grey levels); 128 without pixels.
    int greyLevel() const;

    // The name a sample's files start with: "<name>_0007".
    QString sampleName(int number) const;
};

} // namespace mrk
