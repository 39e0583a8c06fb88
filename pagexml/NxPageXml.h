#pragma once

#include "gttool/NxGT.h"

#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

namespace mrk {

// A page read from another tool's PAGE file.
struct NxPageImport {
    NxGT page;              // regions remember the id of their element (sourceId)
    QString path;           // the PAGE file, absolute
    QString version;        // schema version, "2019-07-15"; empty when the namespace names none
    QString namespaceUri;   // empty for a file without namespace
    std::vector<std::string> sourceIds; // ids of the elements that became regions, in region order
    int skipped = 0;        // elements left out because their outline could not be read
    QString error;          // why the file could not be read; empty on success

    bool ok() const { return error.isEmpty(); }
};

// Reads the PAGE files other tools write (schema versions 2009-03-16 to
// 2019-07-15, with or without a namespace prefix) into a page of the program.
class NxPageXml
{
public:
    // The PAGE file of an image that has no ground-truth file of its own:
    // <name>.xml beside the image, else page/<name>.xml beside it, where
    // <name> is the image's name without its last extension. A QFileInfo
    // without a path when there is neither.
    static QFileInfo pageFileOf(const QFileInfo& image);

    // Words become regions (a rectangle of four corners as a rotated
    // rectangle, kind 1; any other outline as a polygon, kind 0) with their
    // text; a text line without words and a text region without lines become
    // regions of their own; image and graphic regions become image regions;
    // baselines become the page's text lines.
    static NxPageImport read(const QString& path);
    // The same for a file already in memory; path names it in messages.
    static NxPageImport readBytes(const QByteArray& bytes, const QString& path);
};

} // namespace mrk
