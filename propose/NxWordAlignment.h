#pragma once

#include "propose/NxFoundWord.h"
#include "propose/NxWordProposal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mrk {

// Gives the boxes a finder found on a page the words of the page's text, in
// one monotone alignment over the whole page: boxes and words keep their
// order. Besides one box for one word it allows a box that holds several
// words (it is cut), several boxes that make one word (they are joined), a
// word written across a line end ("exam/-ple", or any word whose first part
// ends a line: "exam-" and "ple"), words with no box (reported missing, never
// guessed) and boxes with no word (proposed without one).
class NxWordAlignment
{
public:
    // What tells a box's word.
    enum class Evidence {
        Text, // the boxes carry a recogniser's reading; widths only break ties
        Ink,  // widths and the gaps between boxes only, against the words' lengths
    };

    // words: the page's text word by word, a split word as its parts joined
    // by "/-".
    static NxAlignment align(const QList<NxFoundWord>& boxes, const QStringList& words, Evidence evidence);

    // For a page without a text: every box a proposal without a word.
    static NxAlignment boxesOnly(const QList<NxFoundWord>& boxes);

    // Letters and digits only, case folded, long s read as s: what a
    // recogniser's reading and a word of the text are compared by.
    static QString comparable(const QString& text);
    static int editDistance(const QString& a, const QString& b);
};

} // namespace mrk
