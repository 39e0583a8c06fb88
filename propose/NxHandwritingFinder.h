#pragma once

#include "propose/NxFoundWord.h"

#include <QImage>
#include <QList>

#include <atomic>

namespace mrk {

// Finds the stretches of ink of a handwritten page without a recogniser:
// the page is binarised against its own background (so uneven lighting and
// yellowed paper do not matter), its skew and text lines are read from the
// ink, and each line is cut at its gaps.
//
// Given the number of words the page's text holds, the widest gaps of that
// count are taken as the ones that part words, and only gaps well below them
// are closed: the result errs towards pieces of words, which the alignment
// joins by the words' lengths. Without a count the gaps are parted by their
// own distribution and the result is one box per word as far as it can tell.
class NxHandwritingFinder
{
public:
    static QList<NxFoundWord> find(const QImage& image, int expectedWords,
                                   const std::atomic_bool* cancel = nullptr);
};

} // namespace mrk
