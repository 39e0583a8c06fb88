#include "pagexml/NxPageSource.h"

#include "gttool/NxElementTree.h"
#include "gttool/NxXMLParser.h"
#include "gttool/NxXmlFile.h"
#include "nxcore/NxDisposal.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawName.h"
#include "pagexml/NxPageXml.h"

#include <QDir>

#include <tinyxml.h>

#include <memory>
#include <utility>

namespace mrk {

namespace {

std::string localPath(const QString& path)
{
    return NxRawName::encode(path).toStdString();
}

} // namespace

QFileInfo NxPageSource::ownFileOf(const QFileInfo& image)
{
    return QFileInfo(image.absoluteDir(), image.baseName() + "_attributes.xml");
}

QFileInfo NxPageSource::pageFileOf(const QFileInfo& image)
{
    return NxPageXml::pageFileOf(image);
}

QFileInfo NxPageSource::fileOf(const QFileInfo& image, const QFileInfo& ownFile)
{
    if (ownFile.isFile())
        return ownFile;
    return pageFileOf(image);
}

bool NxPageSource::readOwnFile(const QString& path, NxFontAttr* root, NxLineXml* lines, std::string* problem,
                               std::string* digest)
{
    const QFileInfo file(path);
    const std::string folder = localPath(file.absolutePath());
    const std::string name = localPath(file.fileName());
    // TinyXML's tree only for a file libxml2 declines to read plainly.
    auto doc = std::make_unique<TiXmlDocument>();
    NxElementTree tree;
    if (!NxXmlFile::loadForReading(localPath(file.absoluteFilePath()), name, tree, *doc, problem, digest))
        return false;
    NxBaseXMLParser<NxFontAttr> regionParser(folder, name);
    NxBaseXMLParser<NxLineXml> lineParser(folder, name);
    if (!tree.empty()) {
        *root = regionParser.readFirst(tree, "Page");
        *lines = lineParser.readFirst(tree, "Page");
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

bool NxPageSource::read(const QFileInfo& image, const QFileInfo& ownFile, NxGT* page, Origin* origin, QString* error)
{
    *page = NxGT(image.fileName().toStdString());
    *origin = Origin::None;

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
            page->textLines = std::move(lines.lines);
        } catch (const NxException& e) {
            *error = QString::fromStdString(e.what());
            return false;
        }
        page->filename = image.fileName().toStdString();
        return true;
    }

    const QFileInfo pageFile = pageFileOf(image);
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
    page->pageFile = imported.path.toStdString();
    page->pageSourceIds = imported.sourceIds;
    page->pageVersion = imported.version.toStdString();
    return true;
}

} // namespace mrk
