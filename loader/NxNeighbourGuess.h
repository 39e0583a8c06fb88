#pragma once

#include <QFileInfo>

namespace mrk {

// The neighbour of a page in its folder's name order, found from the names
// alone while the folder is not listed yet (listing 100,000 entries takes
// longer than a step may): the next (step 1) or previous (step -1) page of
// a numbered series, when it is a file and no name that could sort between
// the two is there (a longer number of a series that is not zero-padded,
// the same page in another image type).
class NxNeighbourGuess
{
public:
    // Empty when only the listing can tell.
    static QFileInfo of(const QFileInfo& start, int step);
};

} // namespace mrk
