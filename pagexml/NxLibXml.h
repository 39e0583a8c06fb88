#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <vector>

namespace mrk {

struct NxXmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// A libxml2 document that frees itself.
using NxXmlDocPtr = std::unique_ptr<xmlDoc, NxXmlDocFree>;

// The few libxml2 operations the page formats need, with Qt strings and
// without libxml2's global error output.
namespace NxLibXml {

// Files larger than this are refused before parsing (bytes).
constexpr qint64 maxFileSize = 256 * 1024 * 1024;

// Sets up the library once; safe to call from any thread.
void init();

// Parses a document without fetching anything from the network or loading
// external DTDs. Entity references stay references: writing the tree back
// keeps them, and external entities (which could name any local file) are
// never read. On failure returns null and sets error to a message with the
// line of the first fault.
NxXmlDocPtr parse(const QByteArray& bytes, const QString& name, QString* error);

// Replaces every reference to an entity the document declares itself by the
// entity's content, as a validating reader needs it; references to external
// entities (which would be read from elsewhere) are dropped.
void expandInternalEntities(xmlDoc* doc);

// Reads a whole file, refusing files above maxFileSize.
bool readFile(const QString& path, QByteArray* bytes, QString* error);

QString toQString(const xmlChar* text);
QByteArray toUtf8(const QString& text);

// Whether node is an element named localName in the namespace nsHref (null:
// no namespace).
bool isElement(const xmlNode* node, const char* localName, const xmlChar* nsHref);
// Child elements named localName in nsHref, in document order.
std::vector<xmlNode*> childElements(const xmlNode* parent, const char* localName, const xmlChar* nsHref);
xmlNode* firstChildElement(const xmlNode* parent, const char* localName, const xmlChar* nsHref);
// All child elements, whatever their name.
std::vector<xmlNode*> childElements(const xmlNode* parent);

// An attribute without namespace; empty when missing.
QString attribute(const xmlNode* node, const char* name);
bool hasAttribute(const xmlNode* node, const char* name);
void setAttribute(xmlNode* node, const char* name, const QString& value);
void removeAttribute(xmlNode* node, const char* name);

// The text of an element with its CDATA sections and entity references
// resolved.
QString content(const xmlNode* node);
// Replaces an element's children by one text node holding text literally.
void setContent(xmlNode* node, const QString& text);

// The document as bytes in its own encoding, without reformatting. When the
// encoding is a byte-per-ASCII-character one, everything before the root
// element (byte order mark, declaration, document type, comments,
// processing instructions and the whitespace between them) is taken over
// from original byte for byte. Empty with error set when the document cannot
// be written in its encoding.
QByteArray serialize(xmlDoc* doc, const QByteArray& original, QString* error);
// Where the root element's start tag begins in a document's bytes, or -1.
int rootElementOffset(const QByteArray& bytes);

// Whether text holds only characters an XML 1.0 document can carry.
bool isXmlText(const QString& text);

} // namespace NxLibXml

} // namespace mrk
