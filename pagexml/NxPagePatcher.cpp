/*
 * Writes an edited page back into the PAGE bytes or file it came from. Both patch overloads go
 * through patchFile, which reads the file, hands its bytes to patchBytes and replaces the file
 * only when something changed. patchBytes parses, builds the element tree, lets patchDocument edit
 * the document in place, then serializes it and parses the result once more. A step that fails
 * returns at once with the error set, so a fault before the commit leaves the file as it was.
 */
#include "pagexml/NxPagePatcher.h"

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPagePatch.h"
#include "pagexml/NxPageSource.h"
#include "pagexml/NxPageTree.h"
#include "pagexml/NxPageXmlLog.h"

#include <QSaveFile>

namespace mrk {

NxPatchResult NxPagePatcher::patchDocument(xmlDoc* doc, const NxPageTree& tree, const NxGT& page,
                                           const std::vector<std::string>* sourceIds)
{
    // A page scaled to its image is written in the file's own scale.
    const bool scaled = page.pageScaleX != 1.0 || page.pageScaleY != 1.0;
    // A named copy, so that the choice below refers to an object that lives as long as the patch.
    const NxGT unscaled = scaled ? NxPageSource::inFileScale(page) : NxGT();
    NxPagePatch patch(doc, tree, scaled ? unscaled : page);
    return patch.run(sourceIds);
}

NxPatchResult NxPagePatcher::patchBytes(const QByteArray& original, const QString& name, const NxGT& page,
                                        const std::vector<std::string>* sourceIds, QByteArray* out)
{
    NxPatchResult result;
    QString error;
    NxXmlDocPtr doc = NxLibXml::parse(original, name, &error);
    if (!doc) {
        result.error = error;
        return result;
    }
    const NxPageTree tree(doc.get());
    if (!tree.error().isEmpty()) {
        result.error = tree.error();
        return result;
    }
    result = patchDocument(doc.get(), tree, page, sourceIds);
    if (!result.ok())
        return result;
    // With nothing counted, the original bytes go out as they are; warnings may still be set.
    if (result.changed + result.removed + result.added == 0) {
        *out = original;
        return result;
    }
    QByteArray bytes = NxLibXml::serialize(doc.get(), original, &error);
    if (bytes.isEmpty()) {
        // The counts of the patch stay in the result beside the error, so callers must ask ok()
        // before they use them.
        result.error = error;
        return result;
    }
    // A file that would not read back is never written.
    if (!NxLibXml::parse(bytes, name, &error)) {
        result.error = "the patched file would not be well-formed (" + error + ")";
        return result;
    }
    *out = bytes;
    return result;
}

namespace {

NxPatchResult patchFile(const QString& path, const NxGT& page, const std::vector<std::string>* sourceIds)
{
    QByteArray original;
    NxPatchResult result;
    if (!NxLibXml::readFile(path, &original, &result.error))
        return result;
    QByteArray bytes;
    result = NxPagePatcher::patchBytes(original, path, page, sourceIds, &bytes);
    if (!result.ok() || result.changed + result.removed + result.added == 0)
        return result;

    QSaveFile file(path);
    // The chain stops at the first failure: after a short write commit is not reached, and
    // QSaveFile drops its temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.written = true;
    qCDebug(lcPageXml).noquote() << "patched" << path << ":" << result.changed << "changed," << result.removed
                                 << "removed," << result.added << "added";
    return result;
}

} // namespace

NxPatchResult NxPagePatcher::patch(const QString& path, const NxGT& page, const std::vector<std::string>& sourceIds)
{
    return patchFile(path, page, &sourceIds);
}

NxPatchResult NxPagePatcher::patch(const QString& path, const NxGT& page)
{
    return patchFile(path, page, nullptr);
}

} // namespace mrk
