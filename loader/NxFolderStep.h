#pragma once

#include <QFileInfo>
#include <QString>

namespace mrk {

class NxFolderListing;

// Where a step through a folder goes: the decision of a relative step, an
// absolute position or the choice of a folder, from the folder's listing
// (if it has one yet) and the files on disk. The loader acts on it.
class NxFolderStep
{
public:
    struct Decision {
        enum Kind {
            Show,         // show target
            WaitForList,  // ask again once the folder is listed anew
            PastTheEnd,   // index lies before the first or past the last entry
            NoImages,     // the folder holds no image
            Nothing,      // nothing to do
        };
        Kind kind = Nothing;
        QFileInfo target;
        int index = 0;
        // Show: list the folder now (it has no listing yet) or a moment
        // later (the listing may be out of date).
        bool listNow = false;
        bool listSoon = false;
    };

    // number entries on from start (0: start itself). afterScan: the listing
    // was made just now, so it is trusted without asking the disk.
    static Decision relative(const QFileInfo& start, int number, const NxFolderListing& listing, bool afterScan);
    // Entry index of folder (absolute); -1 is the last.
    static Decision absolute(const QString& folder, int index, const NxFolderListing& listing, bool afterScan);
    // The first image of a folder the user chose now.
    static Decision firstOf(const QString& folder, const NxFolderListing& listing, bool afterScan);
};

} // namespace mrk
