#pragma once

#include <QRectF>
#include <QString>

namespace mrk {

// A word region the program proposes for a page and the annotator has not
// yet accepted or rejected. Part of the page's session, never of its file.
struct NxProposedWord {
    int id = 0;            // identity within the page's session; 0 until the document numbers it
    QRectF box;            // image pixels, upright
    QString word;          // the word of the text it is taken for; empty for a box without one
    double confidence = 0; // 0 to 1
    int wordIndex = -1;    // position of the word in the page's text; -1 without a word
    int contentType = 1;   // of the region it becomes: 1 Printed, 2 Manuscript
    bool confident = false; // sure enough to be accepted with the others at once
};

} // namespace mrk
