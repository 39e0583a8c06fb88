#pragma once

#include "gttool/NxGT.h"

#include <QByteArray>
#include <QString>

namespace mrk {

// Exports of a page read from another tool's PAGE file (NxGT::pageFile):
// what was read stays as it was (regions with their types and order, lines
// with their baselines, words, glyphs, texts) and only the annotator's edits
// change, so an export read back and exported again gives the same file.
class NxPageExport
{
public:
    // The file with the page's edits patched in, in PAGE 2019-07-15 (an older
    // version's namespace and point lists are brought to it), imageFilename
    // set to imageRef. Empty with error set when the file cannot be read.
    static QByteArray toPage2019(const NxGT& page, const QString& imageRef, QString* error);
    // The same page as ALTO 4.4: text regions as text blocks, lines with their
    // baselines, words as strings (a line or region without words gives one
    // string per word of its text), image and graphic regions as
    // illustrations and graphical elements, in reading order.
    static QByteArray toAlto44(const NxGT& page, const QString& imageRef, QString* error);
};

} // namespace mrk
