#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace mrk {

// A stretch of ink a finder took for one word, before it is given a word of
// the page's text. Boxes come in reading order, line by line.
struct NxFoundWord {
    QRectF box;            // image pixels, upright
    QString text;          // what a recogniser read there; empty when nothing was read
    double confidence = 1; // the finder's own, 0 to 1
    int line = 0;          // text line on the page, counted from 0 in reading order
    // Places inside the box where it may be cut into words (x in image
    // pixels, ascending): symbol boundaries or narrow gaps in the ink.
    QList<double> cuts;
    // For each cut, how many characters of `text` lie before it; empty when
    // the cuts have no text (ink gaps).
    QList<int> cutChars;
};

} // namespace mrk
