#pragma once

#include "gttool/NxGT.h"

#include <QFileInfo>
#include <QString>

namespace mrk {

// The ground truth of one image as an export needs it, read outside the
// loader: from the program's own file when the image has one, else from the
// image's PAGE file (NxPageXml::pageFileOf).
class NxPageSource
{
public:
    enum class Origin {
        None,     // the image has no ground truth: an empty page
        OwnFile,  // the program's own ground-truth file
        PageFile, // another tool's PAGE file
    };

    // ownFile: where the image's own ground-truth file is (the loader's
    // naming). Returns false with error set when a ground-truth file exists
    // but cannot be read.
    static bool read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error);
    // The file read for the image, if any.
    static QFileInfo fileOf(const QFileInfo& image, const QFileInfo& ownFile);
};

} // namespace mrk
