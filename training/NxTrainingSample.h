#pragma once

#include <QPolygonF>
#include <QRect>
#include <QString>

#include <vector>

namespace mrk {

// One text line or word of a page as a training sample: where it lies on the
// page and what it reads.
struct NxTrainingSample
{
    // Lines: position in reading order, from 1. Words: the region's number
    // in the page's region list, from 1.
    int number = 0;
    QString text;                   // one line; empty when the page gives it none
    std::vector<QPolygonF> outlines; // page pixels: the word outlines it is made of
    QRect box;                      // whole page pixels around the outlines, inside the page
    double angle = 0;               // radians against the page's x axis; 0 when it is level
    int contentType = -1;           // words: the region's content type
    bool follows = false;           // words: the text is the word the reference text expects there

    // Pixels across the sample, at right angles to its direction.
    double height() const;
};

// How far a cut reaches beyond its line or word: a share of its height, or
// whole pixels.
struct NxMargin
{
    double share = 0.25;
    int pixels = -1; // used instead of share when 0 or more

    // Pixels of margin for a sample of the given height (pixels).
    int of(double height) const;
    // "25%" (a share of the height) or "12" / "12px" (pixels). False for
    // anything else, with margin unchanged.
    static bool parse(const QString& text, NxMargin* margin);
    QString toString() const;
};

} // namespace mrk
