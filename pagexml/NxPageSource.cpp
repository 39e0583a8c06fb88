/*
 * Finds the ground truth of an image and turns it into a page. read takes the program's own file
 * if it exists; otherwise findOther picks a file and its format, and readOther parses it.
 * Coordinates from PAGE, ALTO and hOCR files pass through fitToImage, which brings them to the
 * image's pixels. The factors of a PAGE file stay in the page, so that inFileScale can undo them
 * before a save, while those of an OCR file are cleared again.
 */
#include "pagexml/NxPageSource.h"

#include "gttool/NxElementTree.h"
#include "gttool/NxGtFileMap.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxDisposal.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawName.h"
#include "pagexml/NxMetsWorkspace.h"
#include "pagexml/NxPageXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>

#include <tinyxml.h>

#include <cmath>
#include <future>
#include <memory>
#include <utility>

namespace mrk {

namespace {

std::string localPath(const QString& path)
{
    return NxRawName::encode(path).toStdString();
}

// Computes in double and narrows to float only on storing. The page's size and scale factors are
// left to the callers, which must set them to match.
void scale(NxGT* page, double sx, double sy)
{
    for (NxGtRegion& region : page->regions) {
        for (NxVector& v : region.polygon) {
            v.x = float(v.x * sx);
            v.y = float(v.y * sy);
        }
    }
    for (NxLine& line : page->textLines) {
        const NxVector a = line.getStart();
        const NxVector b = line.getEnd();
        line = NxLine(float(a.x * sx), float(a.y * sy), float(b.x * sx), float(b.y * sy));
    }
}

} // namespace

QString NxPageSource::fitToImage(const QFileInfo& image, NxGT* page)
{
    QImageReader reader(image.absoluteFilePath());
    // QImageReader can give the size without decoding the pixels; where the format does not allow
    // it, the size is invalid and the overload below treats it as unknown. The test that follows
    // also catches 270 degrees and the mirrored quarter turns, since Qt builds their values with
    // the 90-degree bit.
    QSize size = reader.size();
    // Sizes read from the header are those of the stored pixels; the view
    // shows them turned as the file says.
    if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    return fitToImage(size, page);
}

QString NxPageSource::fitToImage(QSize imageSize, NxGT* page)
{
    // Kept in locals because the page's size is overwritten below, while the note still has to
    // name the old one.
    const int fileWidth = page->imageWidth;
    const int fileHeight = page->imageHeight;
    if (page->pageFile.empty() || !imageSize.isValid() || imageSize.isEmpty() || fileWidth <= 0 || fileHeight <= 0)
        return QString();
    if (imageSize == QSize(fileWidth, fileHeight))
        return QString();
    const QString name = QFileInfo(QString::fromStdString(page->pageFile)).fileName();
    const double sx = double(imageSize.width()) / fileWidth;
    const double sy = double(imageSize.height()) / fileHeight;
    // Compares the two factors with each other, not with 1. A file of 1000 x 1500 and an image of
    // 2000 x 3020 give 2 and 2.013, a ratio of 0.993, and are scaled; an image of 2000 x 3100
    // gives 0.968, and the page stays as read with only a note.
    if (std::abs(sx / sy - 1.0) > 0.01) {
        return QCoreApplication::translate("NxPageSource",
                                           "%1 describes an image of %2 x %3 pixels, but this image has %4 x %5 "
                                           "and another shape: its regions may lie in the wrong place")
            .arg(name)
            .arg(fileWidth)
            .arg(fileHeight)
            .arg(imageSize.width())
            .arg(imageSize.height());
    }
    // The factors are set, not multiplied into earlier ones, so the page must still be in its
    // file's scale here. A second call with the same image returns above, because the sizes then
    // agree.
    scale(page, sx, sy);
    page->pageScaleX = sx;
    page->pageScaleY = sy;
    page->imageWidth = imageSize.width();
    page->imageHeight = imageSize.height();
    return QCoreApplication::translate("NxPageSource",
                                       "%1 describes this image at %2 x %3 pixels: its regions are scaled to the "
                                       "image's %4 x %5 and saved back at the file's size")
        .arg(name)
        .arg(fileWidth)
        .arg(fileHeight)
        .arg(imageSize.width())
        .arg(imageSize.height());
}

NxGT NxPageSource::inFileScale(const NxGT& page)
{
    NxGT copy = page;
    if (page.pageScaleX == 1.0 && page.pageScaleY == 1.0)
        return copy;
    scale(&copy, 1.0 / page.pageScaleX, 1.0 / page.pageScaleY);
    // Rounded rather than cut off: 2001 / 2.001 can come out a hair below 1000, and a plain int
    // would make it 999.
    copy.imageWidth = int(std::lround(page.imageWidth / page.pageScaleX));
    copy.imageHeight = int(std::lround(page.imageHeight / page.pageScaleY));
    // Factors of 1 mark the copy as being in the file's scale, so that passing it in again changes
    // nothing.
    copy.pageScaleX = 1.0;
    copy.pageScaleY = 1.0;
    return copy;
}

QFileInfo NxPageSource::ownFileOf(const QFileInfo& image)
{
    return QFileInfo(image.absoluteDir(), image.baseName() + "_attributes.xml");
}

NxPageSource::Found NxPageSource::findOther(const QFileInfo& image)
{
    using Format = NxOcrFiles::Format;
    Found found;
    if (const QString mets = NxMetsWorkspace::metsFileNear(image); !mets.isEmpty()) {
        const std::shared_ptr<const NxMetsWorkspace> workspace = NxMetsWorkspace::load(mets);
        if (!workspace->ok()) {
            // An unreadable workspace does not end the search: the files beside the image still
            // get their turn, and the note travels along. read turns it into an error only when no
            // file is found.
            found.note = QCoreApplication::translate("NxPageSource", "The workspace file %1 could not be read (%2)")
                             .arg(mets, workspace->error());
        } else {
            const NxMetsWorkspace::Lookup lookup = workspace->pageFileFor(image.absoluteFilePath());
            found.note = lookup.note;
            if (!lookup.pagePath.isEmpty()) {
                found.file = QFileInfo(lookup.pagePath);
                found.format = Format::Page;
                found.metsPath = mets;
                found.group = lookup.group;
                return found;
            }
        }
    }

    // Up to the last dot, unlike in ownFileOf: for scan.001.png this looks for scan.001.xml, while
    // the own file is scan_attributes.xml.
    const QString name = image.completeBaseName();
    const QDir folder = image.absoluteDir();
    const QFileInfo beside(folder, name + ".xml");
    // Tesseract writes its ALTO where a PAGE file would be: only the root
    // element tells them apart.
    const bool altoBeside = beside.isFile() && NxOcrFiles::formatOf(beside.absoluteFilePath()) == Format::Alto;
    // When <name>.xml is ALTO, only the page subfolder is searched, so that the ALTO file is not
    // taken for a PAGE file. A PAGE file found there still comes before the ALTO.
    const QFileInfo page = altoBeside ? QFileInfo(folder.filePath("page"), name + ".xml") : NxPageXml::pageFileOf(image);
    if (!page.filePath().isEmpty() && page.isFile()) {
        found.format = Format::Page;
        found.file = page;
    } else if (altoBeside) {
        found.format = Format::Alto;
        found.file = beside;
    } else if (const QFileInfo hocr(folder, name + ".hocr"); hocr.isFile()) {
        found.format = Format::Hocr;
        found.file = hocr;
    }
    return found;
}

NxPageSource::OtherRead NxPageSource::readOther(const QFileInfo& image, const Found& found)
{
    OtherRead read;
    read.note = found.note;
    // Joins notes with line breaks, so that the workspace's note from findOther survives when
    // reading adds another.
    auto addNote = [&read](const QString& note) {
        if (!note.isEmpty())
            read.note = read.note.isEmpty() ? note : read.note + "\n" + note;
    };
    // Nothing found is not a fault here: page stays null and error empty, with at most a note.
    if (found.file.filePath().isEmpty())
        return read;
    if (found.format != NxOcrFiles::Format::Page) {
        auto page = std::make_unique<NxGT>();
        QString note;
        if (!readOcrFile(image, found.file, found.format, page.get(), &read.error, &note)) {
            // readOcrFile has already put the file name into the error, so both fields hold the
            // same text, unlike for a PAGE file below.
            read.reason = read.error;
            return read;
        }
        read.page = std::move(page);
        addNote(note);
        return read;
    }
    NxPageImport imported = NxPageXml::read(found.file.absoluteFilePath());
    if (!imported.ok()) {
        read.reason = imported.error;
        read.error = found.file.fileName() + ": " + imported.error;
        return read;
    }
    read.skipped = imported.skipped;
    read.page = std::make_unique<NxGT>(std::move(imported.page));
    NxGT* page = read.page.get();
    page->filename = image.fileName().toStdString();
    // Has to be set before fitToImage, which leaves a page without a pageFile unscaled.
    page->pageFile = imported.path.toStdString();
    page->pageSourceIds = std::move(imported.sourceIds);
    page->pageVersion = imported.version.toStdString();
    addNote(fitToImage(image, page));
    return read;
}

QFileInfo NxPageSource::otherFileOf(const QFileInfo& image, NxOcrFiles::Format* format)
{
    Found found = findOther(image);
    if (format)
        *format = found.format;
    return found.file;
}

QFileInfo NxPageSource::pageFileOf(const QFileInfo& image)
{
    NxOcrFiles::Format format = NxOcrFiles::Format::Unknown;
    const QFileInfo file = otherFileOf(image, &format);
    return format == NxOcrFiles::Format::Page ? file : QFileInfo();
}

QFileInfo NxPageSource::fileOf(const QFileInfo& image, const QFileInfo& ownFile)
{
    if (ownFile.isFile())
        return ownFile;
    return otherFileOf(image);
}

bool NxPageSource::readOcrFile(const QFileInfo& image, const QFileInfo& file, NxOcrFiles::Format format, NxGT* page,
                               QString* error, QString* note)
{
    // Any format other than ALTO is read as hOCR, so callers must have sorted out PAGE files
    // before.
    const bool alto = format == NxOcrFiles::Format::Alto;
    NxPageImport imported = alto ? NxOcrFiles::readAlto(file.absoluteFilePath())
                                 : NxOcrFiles::readHocr(file.absoluteFilePath());
    if (!imported.ok()) {
        *error = file.fileName() + ": " + imported.error;
        return false;
    }
    *page = std::move(imported.page);
    page->filename = image.fileName().toStdString();
    // Scaled as a PAGE file would be (ALTO in tenths of millimetres or
    // 1200ths of an inch comes to the image's pixels this way), but saved
    // only in the program's own file.
    page->pageFile = file.absoluteFilePath().toStdString();
    // The page holds the path only for this call: fitToImage needs it to go ahead and takes the
    // name in its note from it.
    const QString fitted = fitToImage(image, page);
    // Scaling between two different sizes moves at least one factor away from 1, so a note with
    // both still at 1 means that the shapes differ.
    const bool otherShape = !fitted.isEmpty() && page->pageScaleX == 1.0 && page->pageScaleY == 1.0;
    // The coordinates and the image size stay in the image's pixels; with the factors back at 1,
    // inFileScale returns such a page unchanged.
    page->pageFile.clear();
    page->pageScaleX = 1.0;
    page->pageScaleY = 1.0;
    if (note) {
        *note = QCoreApplication::translate("NxPageSource",
                                            "The words come from %1 (%2); saving writes %3 beside it and leaves "
                                            "%1 untouched")
                    .arg(file.fileName(), alto ? QStringLiteral("ALTO") : QStringLiteral("hOCR"),
                         ownFileOf(image).fileName());
        if (otherShape)
            *note += "\n" + fitted;
    }
    return true;
}

bool NxPageSource::readOwnFile(const QString& path, NxFontAttr* root, NxLineXml* lines, std::string* problem,
                               std::string* digest, std::shared_ptr<NxGtFileMap>* map)
{
    // Cleared first, so that a failed read does not leave the caller with the places of an earlier
    // file.
    if (map)
        map->reset();
    const QFileInfo file(path);
    const std::string folder = localPath(file.absolutePath());
    const std::string name = localPath(file.fileName());
    // TinyXML's tree only for a file libxml2 declines to read plainly.
    auto doc = std::make_unique<TiXmlDocument>();
    // If it is still empty after loading, doc holds the file instead; the choice of parser input
    // and the freeing at the end both go by that.
    NxElementTree tree;
    // Only where a save would take a while to find its way by a parse: a
    // small page reads a little faster without, and its first save makes one.
    const qint64 mapFrom = 1024 * 1024;
    // Has to be set before the load below, which fills the tree. A file of exactly 1048576 bytes
    // counts as large.
    tree.recordPlaces = map != nullptr && file.size() >= mapFrom;
    if (!NxXmlFile::loadForReading(localPath(file.absoluteFilePath()), name, tree, *doc, problem, digest))
        return false;
    NxBaseXMLParser<NxFontAttr> regionParser(folder, name);
    NxBaseXMLParser<NxLineXml> lineParser(folder, name);
    if (!tree.empty()) {
        // Beside the walk, which reads the same tree.
        std::future<std::shared_ptr<NxGtFileMap>> mapped;
        // The task holds tree by reference. Its result is fetched before tree goes out of scope,
        // and should a parser throw, the future's destructor first waits for a task running on a
        // thread. As deferred is allowed too, the work may instead run inside get().
        if (map && tree.recordPlaces)
            mapped = std::async(std::launch::async | std::launch::deferred, [&tree]() { return NxGtFileMap::of(tree); });
        *root = regionParser.readFirst(tree, "Page");
        *lines = lineParser.readFirst(tree, "Page");
        // A future that was never given a task has no state, and get() must not be called on it.
        if (mapped.valid())
            *map = mapped.get();
    } else {
        *root = regionParser.readFirst(*doc, "Page");
        *lines = lineParser.readFirst(*doc, "Page");
    }
    // A page of many words takes a while to free, which another thread can
    // do; the tree libxml2 read frees at once.
    if (tree.empty())
        NxDisposal::later(std::move(doc));
    return true;
}

// page and origin are reset before anything can fail, so no caller sees the remains of an earlier
// page. True with Origin::None means that the image has no ground truth, which is not an error.
bool NxPageSource::read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error)
{
    *page = NxGT(image.fileName().toStdString());
    *origin = Origin::None;

    // Once the own file exists it is the only one tried: a fault in it is reported and does not
    // lead on to another tool's file.
    if (ownFile.isFile()) {
        *origin = Origin::OwnFile;
        try {
            NxFontAttr root;
            NxLineXml lines;
            std::string problem;
            if (!readOwnFile(ownFile.absoluteFilePath(), &root, &lines, &problem)) {
                *error = ownFile.fileName() + " is not a readable ground-truth file"
                         + (problem.empty() ? QString() : " (" + QString::fromStdString(problem) + ")");
                return false;
            }
            std::unique_ptr<NxGT> read(createGT(std::move(root)));
            *page = std::move(*read);
            // Moving the page in replaced it as a whole, so the lines, which come from the second
            // parser, and the file name below must be set afterwards.
            page->textLines = std::move(lines.lines);
        } catch (const NxException& e) {
            *error = QString::fromStdString(e.what());
            return false;
        }
        page->filename = image.fileName().toStdString();
        return true;
    }

    const Found found = findOther(image);
    if (found.file.filePath().isEmpty() || !found.file.exists()) {
        // A workspace that names this page's file but whose file cannot be
        // used: a batch must not take the page for one without ground truth.
        if (!found.note.isEmpty()) {
            *error = found.note;
            return false;
        }
        return true;
    }
    *origin = found.format == NxOcrFiles::Format::Page ? Origin::PageFile : Origin::OcrFile;
    // origin is set by now, so a caller learns even on failure which kind of file was at fault.
    OtherRead read = readOther(image, found);
    if (!read.page) {
        *error = read.error;
        return false;
    }
    *page = std::move(*read.page);
    return true;
}

} // namespace mrk
