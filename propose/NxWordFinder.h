#pragma once

#include "propose/NxFinderTypes.h"

#include <QString>

namespace mrk {

// Finds the words of one page and aligns them with its text: the printed
// finder, the handwriting finder or, for Auto, the printed one unless its
// reading does not follow the text. Pure: runs on any thread.
class NxWordFinder
{
public:
    static NxFinderResult find(const NxFinderRequest& request);

    // The language the printed finder reads a page with: the one asked for,
    // else the text's own where it can tell, else "eng".
    static QString languageFor(const NxFinderRequest& request);

    // "printed", "handwritten", "auto" and back; false for another name.
    static bool kindFromName(const QString& name, NxFinderKind* kind);
    static QString kindName(NxFinderKind kind);
};

} // namespace mrk
