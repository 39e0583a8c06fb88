/*
 * Finds and reads the ground truth of one image, preferring the program's own file over a PAGE
 * file. Both functions test the own file first, so fileOf names the file that read would open.
 * There is no fallback between the two: an own file that fails to parse ends the read with an
 * error, even when a PAGE file exists.
 */
#include "pagexml/NxPageSource.h"

#include "gttool/NxXMLParser.h"
#include "nxcore/NxException.h"
#include "pagexml/NxPageXml.h"

#include <QFile>

#include <memory>
#include <utility>

namespace mrk {

QFileInfo NxPageSource::fileOf(const QFileInfo& image, const QFileInfo& ownFile)
{
    if (ownFile.isFile())
        return ownFile;
    return NxPageXml::pageFileOf(image);
}

bool NxPageSource::read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error)
{
    *page = NxGT(image.fileName().toStdString());
    *origin = Origin::None;

    // The origin is set before parsing, so it tells which file was at fault when false is
    // returned.
    if (ownFile.isFile()) {
        *origin = Origin::OwnFile;
        try {
            const std::string folder = QFile::encodeName(ownFile.absolutePath()).toStdString();
            const std::string name = QFile::encodeName(ownFile.fileName()).toStdString();
            NxBaseXMLParser<NxFontAttr> regionParser(folder, name);
            // A file that does not parse yields no page at all, never an
            // empty one.
            const std::vector<NxFontAttr> roots = regionParser.read("Page");
            if (roots.empty()) {
                *error = ownFile.fileName() + " is not a readable ground-truth file";
                return false;
            }
            // One parser instance handles one record type, so the file is parsed a second time to
            // get its text lines.
            NxBaseXMLParser<NxLineXml> lineParser(folder, name);
            lineParser.read("Page");
            NxLineXml lines = lineParser.getFirst();
            std::unique_ptr<NxGT> read(createGT(roots.front()));
            *page = std::move(*read);
            page->textLines = std::move(lines.lines);
        } catch (const NxException& e) {
            *error = QString::fromStdString(e.what());
            return false;
        }
        // The move replaced the whole page, including the name set at the start.
        page->filename = image.fileName().toStdString();
        return true;
    }

    const QFileInfo pageFile = NxPageXml::pageFileOf(image);
    if (!pageFile.exists())
        return true;
    *origin = Origin::PageFile;
    NxPageImport imported = NxPageXml::read(pageFile.absoluteFilePath());
    if (!imported.ok()) {
        *error = pageFile.fileName() + ": " + imported.error;
        return false;
    }
    *page = std::move(imported.page);
    page->filename = image.fileName().toStdString();
    return true;
}

} // namespace mrk
