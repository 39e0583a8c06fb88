#pragma once

#include "gttool/NxGT.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace mrk {

class NxPageTree;

// What a patch did.
struct NxPatchResult {
    QString error;        // why nothing was written; empty on success
    QStringList warnings; // edits the file's schema version cannot hold
    int changed = 0;      // elements given a new outline, text or content type
    int removed = 0;      // elements removed, with the lines and regions they emptied
    int added = 0;        // regions added
    bool written = false; // false also when there was nothing to change
    // For each region of the page, in order, the id of its element in the
    // file as written: what the region's sourceId (and the ids read) must be
    // from now on, so that the next patch finds the regions it added.
    std::vector<std::string> regionIds;

    bool ok() const { return error.isEmpty(); }
};

// Writes the edits of a page back into the PAGE file it was read from
// (NxPageXml), changing only the elements that the edits touch: every other
// node of the file (comments, processing instructions, CDATA, entity
// references, namespace prefixes, whitespace, the declaration) stays as it
// was. Regions are matched to the file's elements by their sourceId.
//
// - A region whose outline, text or content type differs from its element
//   gets new Coords and TextEquiv in place (and production or custom
//   structure type where the schema version has them); a text line or text
//   region whose text was its words' or lines' texts joined is kept so.
// - An element whose id is in sourceIds but among no region's sourceId is
//   removed, with the text line and text region it leaves empty and every
//   reference to them (reading order, layers, relations).
// - Regions without a sourceId of the file become words of a new text region
//   with its own text lines (image regions: new image regions), with fresh
//   ids, appended to the reading order.
// - The metadata's LastChange is set when anything changed.
// The file is replaced atomically; on any fault it stays untouched.
class NxPagePatcher
{
public:
    // sourceIds: the ids of the elements the page was read from
    // (NxPageImport::sourceIds); only these can be removed, so elements that
    // another tool added to the file since it was read stay.
    static NxPatchResult patch(const QString& path, const NxGT& page, const std::vector<std::string>& sourceIds);
    // As above, taking every element of the file that reads as a region as
    // read.
    static NxPatchResult patch(const QString& path, const NxGT& page);

    // The patch on a file in memory; the patched bytes go to out.
    // The patch on a parsed document, changed in place; tree was built on doc
    // before the patch and still names its page, root and namespace after it,
    // but not its sources.
    static NxPatchResult patchDocument(xmlDoc* doc, const NxPageTree& tree, const NxGT& page,
                                       const std::vector<std::string>* sourceIds);

    static NxPatchResult patchBytes(const QByteArray& original, const QString& name, const NxGT& page,
                                    const std::vector<std::string>* sourceIds, QByteArray* out);
};

} // namespace mrk
