#pragma once

#include "gttool/NxGT.h"
#include "pagexml/NxOcrFiles.h"

#include <QFileInfo>
#include <QSize>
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
        PageFile, // another tool's PAGE file, saved into
        OcrFile,  // an OCR engine's ALTO or hOCR file, only read
    };

    // The program's own ground-truth file of an image, whether or not it
    // exists: <name up to the first dot>_attributes.xml beside it.
    static QFileInfo ownFileOf(const QFileInfo& image);
    // Another tool's file standing in for an image's own file, and what it
    // holds: a PAGE file (NxPageXml::pageFileOf; a <name>.xml that is not
    // ALTO counts as one, so that a broken file is reported as such), else
    // ALTO as <name>.xml beside the image, else hOCR as <name>.hocr. A
    // QFileInfo without a path when there is none.
    static QFileInfo otherFileOf(const QFileInfo& image, NxOcrFiles::Format* format = nullptr);
    // The PAGE file among them, saved into; a QFileInfo without a path when
    // otherFileOf is none or not a PAGE file.
    static QFileInfo pageFileOf(const QFileInfo& image);
    // The file a read of the image uses: ownFile when it exists, else
    // otherFileOf(image).
    static QFileInfo fileOf(const QFileInfo& image, const QFileInfo& ownFile);
    static QFileInfo fileOf(const QFileInfo& image) { return fileOf(image, ownFileOf(image)); }

    // Reads the program's own file at path with one parse for both record
    // kinds. False when it cannot be used; problem then says why in words
    // for the user (empty for a file that does not exist). digest: as
    // NxXmlFile::load. Throws NxException for a file nested too deep.
    static bool readOwnFile(const QString& path, NxFontAttr* root, NxLineXml* lines, std::string* problem,
                            std::string* digest = nullptr);

    // Brings a page read from a PAGE file to the size of its image: when the
    // file names another size of the same aspect (within 1 %), coordinates
    // are scaled to the image and the factors kept for saving; otherwise the
    // page stays as read. Returns a note for the user when the sizes differ,
    // empty when they agree or a size is unknown.
    static QString fitToImage(const QFileInfo& image, NxGT* page);
    // Either way with a known image size (for an image read already).
    static QString fitToImage(QSize imageSize, NxGT* page);
    // The page in the coordinates of its PAGE file, for writing into it.
    static NxGT inFileScale(const NxGT& page);

    // Reads an ALTO or hOCR file into page, scaled to the image; note says
    // for the user where the words came from and where they are saved.
    static bool readOcrFile(const QFileInfo& image, const QFileInfo& file, NxOcrFiles::Format format, NxGT* page,
                            QString* error, QString* note);

    // The ground truth of image, from ownFile when it exists (the loader's
    // naming), else from otherFileOf(image). Returns false with error set when a
    // ground-truth file exists but cannot be read.
    static bool read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error);
};

} // namespace mrk
