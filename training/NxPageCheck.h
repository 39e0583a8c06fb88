#pragma once

#include "gttool/NxPageText.h"

#include <QFileInfo>
#include <QString>

#include <vector>

namespace mrk {

class NxCorpusTexts;
class NxGT;

// Whether the words of a page follow its reference text, as the window and
// glyphmark --check compare them, for pages outside the window.
struct NxPageCheck
{
    // False when the page has no text to follow; every word then counts as
    // not following.
    bool hasReference = false;
    QString source; // where the text came from ("scan-3.txt", "built-in text 2"); "none"
    // One entry per region: its text follows the reference text there.
    std::vector<bool> follows;
    int words = 0;     // regions with a text
    int following = 0; // of those, the ones that follow the text
    // Region of the first word that does not follow (-1: none), and what it says there.
    int firstMismatch = -1;
    QString mismatch;

    // The reference text of a page, with the page's own word splits marked
    // in it. Every check of a page outside the window takes its text from here.
    static NxPageText referenceText(const QFileInfo& image, const NxGT& page, const NxCorpusTexts& corpus);

    static NxPageCheck of(const QFileInfo& image, const NxGT& page, const NxCorpusTexts& corpus);
};

} // namespace mrk
