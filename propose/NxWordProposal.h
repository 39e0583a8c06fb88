#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace mrk {

// A word region the program proposes: a box, the word of the page's text it
// is taken for, and how sure the finder and the alignment are of both.
struct NxWordProposal {
    QRectF box;            // image pixels, upright
    QString word;          // the expected word as the region should read; empty for a box without a word
    double confidence = 0; // 0 to 1
    int wordIndex = -1;    // position of the word in the page's text; -1 for a box without a word

    // Proposals at or above this are accepted by "accept every confident one".
    static constexpr double confidentLevel = 0.7;
    bool isConfident() const { return confidence >= confidentLevel; }
};

// What the alignment of a page's boxes with its text gives.
struct NxAlignment {
    QList<NxWordProposal> proposals; // in the page's order: words in text order, boxes without a word where they lie
    QList<int> missing;              // positions of the words no box was found for
    int unassigned = 0;              // boxes given no word
};

} // namespace mrk
