/*
 * Builds a small, fixed workspace on disk for tests that need real input files. make drives the
 * rest: it draws one white image, saves it under three names, and hands the bytes from mets and
 * page to write, which creates folders on the way. The two byte builders touch no disk, so a test
 * can take the text of mets, alter it and write it over the file that make left. Nothing is kept
 * between calls. The file names inside mets and those that make puts together are separate
 * literals and have to agree.
 */
#pragma once

// An OCR-D workspace written by hand, as `ocrd workspace` and its processors
// leave one: mets.xml, the page images in OCR-D-IMG/, the ground truth in
// OCR-D-GT-SEG-LINE/ and a Tesseract result in OCR-D-OCR-TESS/, each PAGE
// file named after its group.
//
// Pages in METS order: b, a, c (the file names sort a, b, c). Pages b and a
// are tied to their files by the physical structure map; page c is in the
// file section only, so its PAGE file is found by its name. Page a has no
// Tesseract result.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

namespace wsfixture {

// The size make gives each PNG. The template in page spells 600 and 400 out as text, so a change
// here has to be made there too, or the PAGE files state another size than their images have.
constexpr int width = 600;
constexpr int height = 400;

// A PAGE 2019 page of two words on one line, as OCR-D processors write it:
// the image named relative to the workspace.
inline QByteArray page(const QString& image, const QString& first, const QString& second, const QString& creator)
{
    // %1 is the image name, %2 and %3 are the words and %4 the creator; a number may occur several
    // times. For OCR-D-IMG_a.png, truth, a and GT the pcGtsId becomes GT-OCR-D-IMG_a.png and the
    // line text "truth a". The arg call with four values fills them in one pass, so a percent sign
    // inside a value is not taken for a placeholder. Nothing is escaped for XML: values must not
    // hold markup characters.
    return QString(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<pc:PcGts xmlns:pc=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\" "
               "pcGtsId=\"%4-%1\">\n"
               "  <pc:Metadata><pc:Creator>%4</pc:Creator><pc:Created>2024-03-01T10:00:00</pc:Created>"
               "<pc:LastChange>2024-03-01T10:00:00</pc:LastChange>\n"
               "    <pc:MetadataItem type=\"processingStep\" name=\"layout/segmentation/line\" value=\"%4\"/>"
               "</pc:Metadata>\n"
               "  <pc:Page imageFilename=\"OCR-D-IMG/%1\" imageWidth=\"600\" imageHeight=\"400\">\n"
               "    <pc:TextRegion id=\"r1\"><pc:Coords points=\"90,90 310,90 310,160 90,160\"/>\n"
               "      <pc:TextLine id=\"l1\"><pc:Coords points=\"95,95 305,95 305,155 95,155\"/>"
               "<pc:Baseline points=\"95,150 305,150\"/>\n"
               "        <pc:Word id=\"w1\"><pc:Coords points=\"100,100 200,100 200,150 100,150\"/>"
               "<pc:TextEquiv><pc:Unicode>%2</pc:Unicode></pc:TextEquiv></pc:Word>\n"
               "        <pc:Word id=\"w2\"><pc:Coords points=\"210,100 300,100 300,150 210,150\"/>"
               "<pc:TextEquiv><pc:Unicode>%3</pc:Unicode></pc:TextEquiv></pc:Word>\n"
               "        <pc:TextEquiv><pc:Unicode>%2 %3</pc:Unicode></pc:TextEquiv>\n"
               "      </pc:TextLine>\n"
               "      <pc:TextEquiv><pc:Unicode>%2 %3</pc:Unicode></pc:TextEquiv>\n"
               "    </pc:TextRegion>\n"
               "  </pc:Page>\n"
               "</pc:PcGts>\n")
        .arg(image, first, second, creator)
        .toUtf8();
}

inline QByteArray mets()
{
    // Two entries differ from the plain relative paths: the image of c has a file: prefix, and
    // page b has a second image, a JPEG at a web address in the group DEFAULT, which make does not
    // create. The export test expects one message line about that address. Its failure cases
    // search this text for the PNG MIME type, the ground truth path of a and the opening root tag,
    // so rewording those leaves the replacements without effect.
    return QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mets:mets xmlns:mets=\"http://www.loc.gov/METS/\" xmlns:mods=\"http://www.loc.gov/mods/v3\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"info:lc/xmlns/premis-v2 http://www.loc.gov/standards/premis/v2/premis-v2-0.xsd "
        "http://www.loc.gov/mods/v3 http://www.loc.gov/standards/mods/v3/mods-3-6.xsd "
        "http://www.loc.gov/METS/ http://www.loc.gov/standards/mets/version17/mets.v1-7.xsd\">\n"
        "  <mets:metsHdr CREATEDATE=\"2024-03-01T10:00:00\">\n"
        "    <mets:agent TYPE=\"OTHER\" OTHERTYPE=\"SOFTWARE\" ROLE=\"CREATOR\"><mets:name>ocrd/core 2.60.0</mets:name>"
        "</mets:agent>\n"
        "  </mets:metsHdr>\n"
        "  <mets:dmdSec ID=\"DMDLOG_0001\"><mets:mdWrap MDTYPE=\"MODS\"><mets:xmlData><mods:mods>"
        "<mods:identifier type=\"purl\">https://example.org/purl/letters-1880</mods:identifier>"
        "</mods:mods></mets:xmlData></mets:mdWrap></mets:dmdSec>\n"
        "  <mets:amdSec ID=\"AMD\"/>\n"
        "  <mets:fileSec>\n"
        "    <mets:fileGrp USE=\"OCR-D-IMG\">\n"
        "      <mets:file MIMETYPE=\"image/png\" ID=\"OCR-D-IMG_b\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" xlink:href=\"OCR-D-IMG/OCR-D-IMG_b.png\"/></mets:file>\n"
        "      <mets:file MIMETYPE=\"image/png\" ID=\"OCR-D-IMG_a\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" xlink:href=\"OCR-D-IMG/OCR-D-IMG_a.png\"/></mets:file>\n"
        "      <mets:file MIMETYPE=\"image/png\" ID=\"OCR-D-IMG_c\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" xlink:href=\"file:OCR-D-IMG/OCR-D-IMG_c.png\"/></mets:file>\n"
        "    </mets:fileGrp>\n"
        "    <mets:fileGrp USE=\"DEFAULT\">\n"
        "      <mets:file MIMETYPE=\"image/jpeg\" ID=\"DEFAULT_b\">"
        "<mets:FLocat LOCTYPE=\"URL\" xlink:href=\"https://example.org/images/b.jpg\"/></mets:file>\n"
        "    </mets:fileGrp>\n"
        "    <mets:fileGrp USE=\"OCR-D-GT-SEG-LINE\">\n"
        "      <mets:file MIMETYPE=\"application/vnd.prima.page+xml\" ID=\"OCR-D-GT-SEG-LINE_b\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" "
        "xlink:href=\"OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_b.xml\"/></mets:file>\n"
        "      <mets:file MIMETYPE=\"application/vnd.prima.page+xml\" ID=\"OCR-D-GT-SEG-LINE_a\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" "
        "xlink:href=\"OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_a.xml\"/></mets:file>\n"
        "      <mets:file MIMETYPE=\"application/vnd.prima.page+xml\" ID=\"OCR-D-GT-SEG-LINE_c\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" "
        "xlink:href=\"OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_c.xml\"/></mets:file>\n"
        "    </mets:fileGrp>\n"
        "    <mets:fileGrp USE=\"OCR-D-OCR-TESS\">\n"
        "      <mets:file MIMETYPE=\"application/vnd.prima.page+xml\" ID=\"OCR-D-OCR-TESS_b\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" xlink:href=\"OCR-D-OCR-TESS/OCR-D-OCR-TESS_b.xml\"/>"
        "</mets:file>\n"
        "      <mets:file MIMETYPE=\"application/vnd.prima.page+xml\" ID=\"OCR-D-OCR-TESS_c\">"
        "<mets:FLocat LOCTYPE=\"OTHER\" OTHERLOCTYPE=\"FILE\" xlink:href=\"OCR-D-OCR-TESS/OCR-D-OCR-TESS_c.xml\"/>"
        "</mets:file>\n"
        "    </mets:fileGrp>\n"
        "  </mets:fileSec>\n"
        "  <mets:structMap TYPE=\"PHYSICAL\">\n"
        "    <mets:div TYPE=\"physSequence\">\n"
        "      <mets:div TYPE=\"page\" ID=\"PHYS_0001\" ORDER=\"1\">\n"
        "        <mets:fptr FILEID=\"OCR-D-IMG_b\"/><mets:fptr FILEID=\"DEFAULT_b\"/>\n"
        "        <mets:fptr FILEID=\"OCR-D-GT-SEG-LINE_b\"/><mets:fptr FILEID=\"OCR-D-OCR-TESS_b\"/>\n"
        "      </mets:div>\n"
        "      <mets:div TYPE=\"page\" ID=\"PHYS_0002\" ORDER=\"2\">\n"
        "        <mets:fptr FILEID=\"OCR-D-IMG_a\"/><mets:fptr FILEID=\"OCR-D-GT-SEG-LINE_a\"/>\n"
        "      </mets:div>\n"
        "    </mets:div>\n"
        "  </mets:structMap>\n"
        "</mets:mets>\n");
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders when it opens a file, so the parent path is made
    // first. mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // WriteOnly empties an existing file, so a shorter text leaves no tail of the older one. A
    // partial write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the workspace into the folder root; false when a file could not
// be written.
inline bool make(const QString& root)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::white);
    // ok carries the first failure to the end: each later step is guarded by it, so after a
    // failure nothing more is written and the caller gets false.
    bool ok = write(root + "/mets.xml", mets());
    for (const char* name : {"a", "b", "c"}) {
        const QString stem = QString(name);
        const QString imageName = "OCR-D-IMG_" + stem + ".png";
        // QImage::save does not create folders as write does, hence the mkpath. The suffix of the
        // name selects the PNG format.
        ok = ok && QDir().mkpath(root + "/OCR-D-IMG") && image.save(root + "/OCR-D-IMG/" + imageName);
        // The second word is the page's own letter, so page b reads "truth b" and a test can tell
        // from the text which page it got.
        ok = ok && write(root + "/OCR-D-GT-SEG-LINE/OCR-D-GT-SEG-LINE_" + stem + ".xml",
                         page(imageName, "truth", stem, "GT"));
        // This has to match mets, which lists only b and c in this group. The first word is tess
        // instead of truth, so text taken from the wrong group shows.
        if (stem != "a") {
            ok = ok && write(root + "/OCR-D-OCR-TESS/OCR-D-OCR-TESS_" + stem + ".xml",
                             page(imageName, "tess", stem, "ocrd-tesserocr-recognize"));
        }
    }
    return ok;
}

// A file that cannot be opened gives an empty array, just as an empty file does; a caller that
// must tell them apart has to check for the file itself.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace wsfixture
