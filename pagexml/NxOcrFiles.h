#pragma once

#include "pagexml/NxPageXml.h"

#include <QByteArray>
#include <QString>

namespace mrk {

// Reads what OCR engines write beside an image, ALTO (versions 2 to 4) and
// hOCR, as Tesseract writes them, into the words and lines of a page. These
// files are only read: the page is saved in the program's own file.
class NxOcrFiles
{
public:
    enum class Format {
        Unknown,
        Page,
        Alto,
        Hocr,
    };

    // What an XML file holds, told by its root element and namespace; only
    // the start of the file is read. Unknown for anything else or a file that
    // cannot be read.
    static Format formatOf(const QString& path);
    static Format formatOfBytes(const QByteArray& start);

    // Every String becomes a word (a rectangle with its CONTENT), every
    // TextLine with words a text line along its baseline, Illustrations and
    // GraphicalElements image regions. Coordinates in another unit than
    // pixels are left to the caller to scale by the Page size, which
    // imageWidth and imageHeight hold.
    static NxPageImport readAlto(const QString& path);
    static NxPageImport readAltoBytes(const QByteArray& bytes, const QString& path);

    // Every ocrx_word becomes a word with its text, every ocr_line (and
    // Tesseract's other line classes) a text line along its baseline,
    // ocr_photo and ocr_image image regions; the ocr_page's box gives the
    // image size.
    static NxPageImport readHocr(const QString& path);
    static NxPageImport readHocrBytes(const QByteArray& bytes, const QString& path);
};

} // namespace mrk
