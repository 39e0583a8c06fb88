#pragma once

#include "pagexml/NxLibXml.h"
#include "pagexml/NxPageTree.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace mrk {

// A PAGE file as parsed when its page was read, handed on to the export of
// that page on the same thread, so that a batch export parses each file
// once: a document and the tree built on it cost far more than the bytes.
struct NxParsedPage {
    QString path;     // absolute, as NxPageImport::path
    QByteArray bytes; // the file as parsed
    NxXmlDocPtr doc;
    std::unique_ptr<NxPageTree> tree; // built on doc
};

// The hand-over. Only while a Keep lives on a thread do the PAGE reads there
// keep their parse (the latest one), so that readers that never export hold
// no document; the parse goes when the Keep does.
class NxParsedPages
{
public:
    class Keep
    {
    public:
        Keep();
        ~Keep();
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;
    };

    static bool keeping();
    // Replaces the parse kept on this thread; dropped when nothing keeps.
    static void put(std::unique_ptr<NxParsedPage> parsed);
    // The parse kept for path when it was made from exactly these bytes (a
    // file changed since is parsed again); null otherwise. Taken: the caller
    // may change the document.
    static std::unique_ptr<NxParsedPage> take(const QString& path, const QByteArray& bytes);
};

} // namespace mrk
