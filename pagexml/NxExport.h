#pragma once

#include "gttool/NxGT.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSize>
#include <QString>

namespace mrk {

// Writes a page in the formats OCR and HTR trainers and other editors read:
// PAGE XML 2019-07-15 and ALTO 4.4. A page read from another tool's PAGE file
// keeps what was read (NxPageExport). Of the program's own pages, every region becomes a word with whole-pixel
// coordinates clipped into the image and its text; words are grouped into text
// lines (by the page's text lines where they have one, else by geometry) and
// lines into text blocks (NxPageLayout).
class NxExport
{
public:
    enum class Format {
        Page2019,
        Alto44,
    };

    // "page" and "alto", as the command line names them; false for anything else.
    static bool formatFromName(const QString& name, Format* format);
    // The file an export of image is written to in folder: the image's name
    // without its last extension, ".xml".
    static QString fileNameFor(const QString& imageFileName);
    // How a file written to exportPath names image: a path relative to the
    // file's folder, which readers resolve against it.
    static QString imageReference(const QFileInfo& image, const QString& exportPath);

    // imageSize: the image in pixels; the page's own size when invalid.
    // imageFileName: the name the file records for the image; the page's
    // own when empty. Empty with error set when the page cannot be written.
    static QByteArray toBytes(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                              QString* error);
    // The same, replacing the file at path atomically. Returns an error text,
    // empty on success.
    static QString write(const NxGT& page, Format format, QSize imageSize, const QString& imageFileName,
                         const QString& path);

private:
    static QByteArray toPageXml(const NxGT& page, QSize size, const QString& imageFileName);
    static QByteArray toAlto(const NxGT& page, QSize size, const QString& imageFileName);
};

} // namespace mrk
