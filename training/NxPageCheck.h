#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <vector>

namespace mrk {

class NxGT;

// Whether the words of a page follow the text the page is a copy of, the
// check the annotation view runs on F7, for pages outside the window.
struct NxPageCheck
{
    // False when the page has no text to follow; every word then counts as
    // not following.
    bool hasReference = false;
    // One entry per region: its text is the word the text expects there.
    std::vector<bool> follows;
    int words = 0;     // regions with a text
    int following = 0; // of those, the ones that follow the text
    // Region where the view's check stops (-1: it passes), and what it says there.
    int firstMismatch = -1;
    QString mismatch;

    // The words a page is checked against: its reference text, with the
    // page's own word splits carried into it. Every check of a page outside
    // the window takes its text from here.
    static QStringList referenceWords(const QFileInfo& image, const NxGT& page);

    static NxPageCheck of(const QFileInfo& image, const NxGT& page);
};

} // namespace mrk
