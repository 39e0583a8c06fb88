#pragma once

#include "gttool/NxGT.h"
#include "pagexml/NxOcrFiles.h"

#include <QFileInfo>
#include <QSize>
#include <QString>

#include <memory>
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

    // Which other tool's file stands for an image, and how it was found.
    struct Found {
        QFileInfo file;   // no path when there is none
        NxOcrFiles::Format format = NxOcrFiles::Format::Unknown;
        QString metsPath; // the workspace's METS file the PAGE file is listed in; empty beside the image
        QString group;    // its file group there
        QString note;     // for the user: a workspace's href refused, no file in the chosen group
    };
    // Another tool's file read for an image.
    struct OtherRead {
        std::unique_ptr<NxGT> page; // null when the file could not be read
        QString error;              // why not, "<file name>: <reason>"
        QString reason;             // the same without the PAGE file's name
        int skipped = 0;            // elements of a PAGE file left out: their outline could not be read
        QString note;               // for the user on opening: where the words came from, a size that differs
    };

    // The program's own ground-truth file of an image, whether or not it
    // exists: <name up to the first dot>_attributes.xml beside it.
    static QFileInfo ownFileOf(const QFileInfo& image);
    // Another tool's file for an image, first that exists: the PAGE file an
    // OCR-D workspace lists for the image's page in its file group in use
    // (NxMetsWorkspace), when the image is a page of a workspace; else a
    // PAGE file beside it (NxPageXml::pageFileOf; a <name>.xml that is not
    // ALTO counts as one, so that a broken file is reported as such), else
    // ALTO as <name>.xml beside the image, else hOCR as <name>.hocr.
    static Found findOther(const QFileInfo& image);
    // Reads what findOther found: a PAGE file (saved into later, scaled to
    // the image) or an ALTO or hOCR file (only read).
    static OtherRead readOther(const QFileInfo& image, const Found& found);
    // findOther's file and format.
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
    // NxXmlFile::load. map (when given) receives where the file's elements
    // lie, for a save without a parse, for files of 1 MB and more; null for
    // smaller ones and when the reading cannot tell.
    // Throws NxException for a file nested too deep.
    static bool readOwnFile(const QString& path, NxFontAttr* root, NxLineXml* lines, std::string* problem,
                            std::string* digest = nullptr,
                            std::shared_ptr<NxGtFileMap>* map = nullptr);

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
    // naming), else from findOther(image). Returns false with error set when a
    // ground-truth file exists but cannot be read, and when a workspace's
    // file for the page is refused or missing from the chosen group.
    static bool read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error);
};

} // namespace mrk
