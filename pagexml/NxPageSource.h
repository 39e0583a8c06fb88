#pragma once

#include "gttool/NxGT.h"

#include <QFileInfo>
#include <QString>

#include <string>

class NxFontAttr;
class NxLineXml;

namespace mrk {

// The one place that decides which file holds an image's ground truth and
// how it is read: the program's own file when the image has one, else
// another tool's PAGE file. The loader and the exports both ask here, so
// that a page opens and exports from the same file, read the same way.
class NxPageSource
{
public:
    enum class Origin {
        None,     // the image has no ground truth: an empty page
        OwnFile,  // the program's own ground-truth file
        PageFile, // another tool's PAGE file
    };

    // The program's own ground-truth file of an image, whether or not it
    // exists: <name up to the first dot>_attributes.xml beside it.
    static QFileInfo ownFileOf(const QFileInfo& image);
    // Another tool's PAGE file standing in for an image's own file; a
    // QFileInfo without a path when there is none (NxPageXml::pageFileOf).
    static QFileInfo pageFileOf(const QFileInfo& image);
    // The file a read of the image uses: ownFile when it exists, else
    // pageFileOf(image).
    static QFileInfo fileOf(const QFileInfo& image, const QFileInfo& ownFile);
    static QFileInfo fileOf(const QFileInfo& image) { return fileOf(image, ownFileOf(image)); }

    // Reads the program's own file at path with one parse for both record
    // kinds. False when it cannot be used; problem then says why in words
    // for the user (empty for a file that does not exist). digest: as
    // NxXmlFile::load. Throws NxException for a file nested too deep.
    static bool readOwnFile(const QString& path, NxFontAttr* root, NxLineXml* lines, std::string* problem,
                            std::string* digest = nullptr);

    // The ground truth of image, from ownFile when it exists (the loader's
    // naming), else from its PAGE file. Returns false with error set when a
    // ground-truth file exists but cannot be read.
    static bool read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error);
};

} // namespace mrk
