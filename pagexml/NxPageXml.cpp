/*
 * Finds the PAGE file that goes with an image and turns its bytes into a page of the program.
 * Reading from disk ends in the same parse as reading from memory, and a tree built on the parsed
 * document supplies the attributes, regions and baselines. A failed step returns early with path
 * and error set, before any page data is filled in.
 */
#include "pagexml/NxPageXml.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageTree.h"
#include "pagexml/NxParsedPage.h"
#include "pagexml/NxPageXmlLog.h"

#include <QDir>
#include <QUrl>

namespace mrk {

QFileInfo NxPageXml::pageFileOf(const QFileInfo& image)
{
    // Only the last extension goes: "a.b.tif" looks for "a.b.xml".
    const QString name = image.completeBaseName() + ".xml";
    const QDir folder = image.absoluteDir();
    const QFileInfo beside(folder, name);
    if (beside.isFile())
        return beside;
    const QFileInfo inPageFolder(folder.filePath("page"), name);
    if (inPageFolder.isFile())
        return inPageFolder;
    return QFileInfo();
}

NxPageImport NxPageXml::read(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!NxLibXml::readFile(path, &bytes, &error)) {
        NxPageImport result;
        result.path = QFileInfo(path).absoluteFilePath();
        result.error = error;
        return result;
    }
    return readBytes(bytes, path);
}

NxPageImport NxPageXml::readBytes(const QByteArray& bytes, const QString& path)
{
    NxPageImport result;
    result.path = QFileInfo(path).absoluteFilePath();

    QString error;
    NxXmlDocPtr doc = NxLibXml::parse(bytes, path, &error);
    if (!doc) {
        result.error = error;
        return result;
    }
    // On the heap, so that it can be handed over below together with doc, whose nodes it points
    // into.
    auto kept = std::make_unique<NxPageTree>(doc.get());
    const NxPageTree& tree = *kept;
    if (!tree.error().isEmpty()) {
        result.error = tree.error();
        return result;
    }

    result.version = tree.version();
    result.namespaceUri = tree.namespaceUri();
    result.skipped = tree.skipped();

    NxGT& page = result.page;
    // imageFilename may be a path or a URL; the page is known by its name.
    const QString imageName = tree.imageFilename();
    const QUrl url(imageName);
    page.filename = QFileInfo(url.isLocalFile() ? url.toLocalFile() : imageName).fileName().toStdString();
    page.imageWidth = tree.imageWidth();
    page.imageHeight = tree.imageHeight();
    page.paperType = tree.paperType();
    page.formType = tree.formType();
    page.regions.reserve(tree.sources().size());
    for (const NxPageTree::Source& source : tree.sources()) {
        page.regions.push_back(source.region);
        // Same order as the regions: sourceIds[i] belongs to regions[i].
        result.sourceIds.push_back(source.region.sourceId);
    }
    page.textLines = tree.baselines();
    qCDebug(lcPageXml).noquote() << "read" << page.regions.size() << "regions from" << path << "version"
                                 << result.version << "skipped" << result.skipped;
    // Stays last: the moves empty doc and kept, and tree may dangle afterwards. The absolute path
    // is the key a later take must match.
    if (NxParsedPages::keeping())
        NxParsedPages::put(std::unique_ptr<NxParsedPage>(
            new NxParsedPage{result.path, bytes, std::move(doc), std::move(kept)}));
    return result;
}

} // namespace mrk
