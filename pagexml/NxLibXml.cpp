/*
 * Wraps libxml2 for reading, querying, editing and writing XML documents with Qt types. A document
 * usually comes from readFile() and parse(), is looked at and changed through the element and
 * attribute helpers, and goes back to bytes through serialize(). The helpers hand out raw node
 * pointers that belong to the document, so they are valid only while it lives and the node stays
 * in it. serialize() also wants the bytes the document was read from, because it keeps everything
 * before the root element as it stood there.
 */
#include "pagexml/NxLibXml.h"

#include "gttool/NxXmlFile.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace mrk {

namespace NxLibXml {

namespace {

// libxml2 prints faults of its own to stderr unless told otherwise; the
// messages are taken from the parser context instead.
void silent(void*, const char*, ...) {}

// The handler is set for the calling thread alone, as libxml2 keeps its error settings per thread.
void silenceThisThread()
{
    xmlSetGenericErrorFunc(nullptr, silent);
}

} // namespace

// Can be called any number of times and from several threads. The library setup and the default
// for threads started later run once; a thread that already existed does not pick up that default,
// so the caller's own handler is set on every call.
void init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlThrDefSetGenericErrorFunc(nullptr, silent);
    });
    silenceThisThread();
}

// Returns null for anything not well formed, with error filled in if it is given. The name serves
// as the document's URL; the content comes from bytes alone. The caller owns the returned
// document.
NxXmlDocPtr parse(const QByteArray& bytes, const QString& name, QString* error)
{
    init();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context) {
        if (error)
            *error = "out of memory";
        return nullptr;
    }
    // No network access, and no printing of faults. Entity references are not substituted here, so
    // they stay in the tree as nodes of their own; expandInternalEntities() deals with them.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const QByteArray url = QFile::encodeName(name);
    NxXmlDocPtr doc(xmlCtxtReadMemory(context.get(), bytes.constData(), int(bytes.size()), url.constData(),
                                      nullptr, options));
    // Both flags are needed: libxml2 still returns a document for a namespace fault such as an
    // undeclared prefix, and only nsWellFormed tells.
    if (doc && context->wellFormed && context->nsWellFormed)
        return doc;
    if (error) {
        const xmlError* last = xmlCtxtGetLastError(context.get());
        if (last && last->message) {
            *error = QString("line %1: %2").arg(last->line).arg(QString::fromUtf8(last->message).trimmed());
        } else {
            *error = "not well-formed XML";
        }
    }
    return nullptr;
}

// Walks the tree with an explicit stack instead of recursion, so deep nesting does not use up the
// call stack. Each reference is replaced where it stands, so the order in which nodes are visited
// does not affect the result. Only child nodes are visited; references inside attribute values
// remain.
void expandInternalEntities(xmlDoc* doc)
{
    std::vector<xmlNode*> pending;
    for (xmlNode* child = doc->children; child; child = child->next)
        pending.push_back(child);
    while (!pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity* entity = xmlGetDocEntity(doc, node->name);
            if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->children) {
                // A copy is needed because the entity's own nodes belong to its declaration and
                // may be used by further references.
                xmlNode* copy = xmlDocCopyNodeList(doc, entity->children);
                for (xmlNode* part = copy; part;) {
                    // Read before the move, since linking part in front of node changes its next
                    // pointer. Inserting each part before the reference keeps them in their order.
                    xmlNode* next = part->next;
                    xmlAddPrevSibling(node, part);
                    // Entities inside the entity are expanded in turn.
                    pending.push_back(part);
                    part = next;
                }
            }
            // The reference goes away even if nothing took its place, so an external, undeclared
            // or empty entity leaves no trace in the content.
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            continue;
        }
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlNode* child = node->children; child; child = child->next)
                pending.push_back(child);
        }
    }
}

bool readFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Held to the limit of the program's own files: a PAGE file parses into
    // as much memory for its size as they do.
    const qint64 limit = std::min<qint64>(maxFileSize, NxXmlFile::configuredLimits().maxBytes);
    if (file.size() > limit) {
        const auto megabytes = [](qint64 n) { return QString::number(double(n) / (1024 * 1024), 'f', 0) + " MB"; };
        *error = "it is " + megabytes(file.size()) + ", more than the " + megabytes(limit)
                 + " that the setting \"NxLoader/maxGtFileMB\" allows";
        return false;
    }
    *bytes = file.readAll();
    // readAll() has no failure value of its own; after a read error it just returns what it got,
    // so the file has to be asked.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString toQString(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QByteArray toUtf8(const QString& text)
{
    return text.toUtf8();
}

// Compares the local name without its prefix, and the namespace by its address. A null nsHref
// matches only elements in no namespace; it is not a wildcard.
bool isElement(const xmlNode* node, const char* localName, const xmlChar* nsHref)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    if (std::strcmp(reinterpret_cast<const char*>(node->name), localName) != 0)
        return false;
    const xmlChar* href = node->ns ? node->ns->href : nullptr;
    if (!href || !nsHref)
        return !href && !nsHref;
    return xmlStrEqual(href, nsHref);
}

// Looks at direct children only and returns them in document order. A null parent gives an empty
// list, so lookups can be chained without a test in between.
std::vector<xmlNode*> childElements(const xmlNode* parent, const char* localName, const xmlChar* nsHref)
{
    std::vector<xmlNode*> found;
    if (!parent)
        return found;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, localName, nsHref))
            found.push_back(child);
    }
    return found;
}

xmlNode* firstChildElement(const xmlNode* parent, const char* localName, const xmlChar* nsHref)
{
    if (!parent)
        return nullptr;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, localName, nsHref))
            return child;
    }
    return nullptr;
}

std::vector<xmlNode*> childElements(const xmlNode* parent)
{
    std::vector<xmlNode*> found;
    if (!parent)
        return found;
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            found.push_back(child);
    }
    return found;
}

// Finds only attributes without a namespace, so "schemaLocation" does not match
// xsi:schemaLocation. A missing attribute gives a null QString.
QString attribute(const xmlNode* node, const char* name)
{
    if (!node)
        return QString();
    const xmlAttr* attr = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr);
    if (!attr)
        return QString();
    // Nearly every value is one text node: read it in place.
    const xmlNode* value = attr->children;
    if (value && !value->next && value->type == XML_TEXT_NODE)
        return toQString(value->content);
    // Reached for an empty value or one split over several nodes, for instance around an entity
    // reference. libxml2 puts it together in a new string, which has to be released with
    // xmlFree().
    xmlChar* text = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString result = toQString(text);
    xmlFree(text);
    return result;
}

bool hasAttribute(const xmlNode* node, const char* name)
{
    return node && xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// Replaces the value if the attribute exists and adds it otherwise.
void setAttribute(xmlNode* node, const char* name, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    xmlSetNsProp(node, nullptr, reinterpret_cast<const xmlChar*>(name),
                 reinterpret_cast<const xmlChar*>(utf8.constData()));
}

void removeAttribute(xmlNode* node, const char* name)
{
    if (xmlAttr* attr = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr))
        xmlRemoveProp(attr);
}

// Gathers the text of the node and everything below it, not just its direct text.
QString content(const xmlNode* node)
{
    if (!node)
        return QString();
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = toQString(text);
    xmlFree(text);
    return result;
}

void setContent(xmlNode* node, const QString& text)
{
    // Removes all children, elements included, and frees them, so pointers to them must not be
    // used afterwards. The loop reads node->children anew each time because unlinking moves it on.
    while (xmlNode* child = node->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    const QByteArray utf8 = text.toUtf8();
    // A text node, unlike xmlNodeSetContent, takes '&' and '<' literally.
    xmlNode* textNode = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(utf8.constData()),
                                         int(utf8.size()));
    // From here on the document owns the text node and frees it.
    xmlAddChild(node, textNode);
}

namespace {

// Takes the offset just after "<!DOCTYPE" and returns the one after its closing '>', or -1 if
// there is none. In <!DOCTYPE a [<!ENTITY b ">">]> the first '>' is skipped as quoted, the second
// because the bracket depth is 1, and the third, at depth 0, ends the declaration.
int skipDocumentType(const QByteArray& s, int i)
{
    int depth = 0;
    char quote = 0;
    for (int j = i; j < s.size(); ++j) {
        const char c = s[j];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        // Comments and processing instructions are jumped over whole, since an apostrophe in one
        // would otherwise open a quote that may never close.
        if (depth > 0 && s.mid(j, 4) == "<!--") {
            const int end = s.indexOf("-->", j + 4);
            if (end < 0)
                return -1;
            // Set to the last character of "-->"; the loop's ++j then steps past it.
            j = end + 2;
        } else if (depth > 0 && s.mid(j, 2) == "<?") {
            const int end = s.indexOf("?>", j + 2);
            if (end < 0)
                return -1;
            j = end + 1;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth == 0) {
            return j + 1;
        }
    }
    return -1;
}

// Tells whether the markup can be searched byte by byte. No encoding means UTF-8, the default of
// XML; a name not listed, such as UTF-16, counts as not compatible.
bool isAsciiCompatible(const xmlChar* encoding)
{
    if (!encoding)
        return true;
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(encoding)).toLower();
    return name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name.startsWith("iso-8859-")
           || name.startsWith("iso8859") || name.startsWith("windows-") || name.startsWith("cp125")
           || name == "latin1";
}

} // namespace

// Steps over a byte order mark, white space, comments, processing instructions and the document
// type. For <?xml version="1.0"?>, a line break and <a/>, the declaration ends at 21, the line
// break moves on to 22, and 22 is returned. Any other text before the root, or an unfinished
// construct, gives -1.
int rootElementOffset(const QByteArray& s)
{
    int i = s.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (s.mid(i, 4) == "<!--") {
            const int end = s.indexOf("-->", i + 4);
            if (end < 0)
                return -1;
            i = end + 3;
        } else if (s.mid(i, 2) == "<?") {
            const int end = s.indexOf("?>", i + 2);
            if (end < 0)
                return -1;
            i = end + 2;
        } else if (s.mid(i, 9) == "<!DOCTYPE") {
            i = skipDocumentType(s, i + 9);
            if (i < 0)
                return -1;
        } else if (c == '<') {
            return i;
        } else {
            return -1;
        }
    }
    return -1;
}

// An edited file should differ from its original only where it was edited, but libxml2 writes the
// part before the root in its own way. So the whole document is written, and then its front is
// exchanged for the original bytes. Changes made to the tree before the root element therefore do
// not reach the result in that case.
QByteArray serialize(xmlDoc* doc, const QByteArray& original, QString* error)
{
    init();
    // A declaration is written only if the original had one, with or without a byte order mark
    // before it.
    const bool declared = original.startsWith("<?xml") || original.startsWith("\xEF\xBB\xBF<?xml");
    std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
    const char* encoding = reinterpret_cast<const char*>(doc->encoding);
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), encoding, declared ? 0 : XML_SAVE_NO_DECL);
    if (!save) {
        *error = QString("the encoding %1 cannot be written").arg(QString::fromLatin1(encoding));
        return QByteArray();
    }
    const long written = xmlSaveDoc(save, doc);
    // xmlSaveClose() flushes the rest into the buffer and frees the context. It stands first in
    // the condition so that it runs even if writing failed, and the buffer may be read only after
    // it.
    if (xmlSaveClose(save) < 0 || written < 0) {
        *error = QString("the document cannot be written in its encoding %1").arg(QString::fromLatin1(encoding));
        return QByteArray();
    }
    const QByteArray full(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
    if (!isAsciiCompatible(doc->encoding))
        return full;

    const xmlNode* root = xmlDocGetRootElement(doc);
    // The start of the root tag as it should read in both texts, with its prefix if it has one.
    QByteArray tag = "<";
    if (root->ns && root->ns->prefix)
        tag += QByteArray(reinterpret_cast<const char*>(root->ns->prefix)) + ":";
    tag += reinterpret_cast<const char*>(root->name);
    const auto startsRoot = [&tag](const QByteArray& bytes, int at) {
        if (at < 0 || bytes.mid(at, tag.size()) != tag || at + tag.size() >= bytes.size())
            return false;
        // The character after the name has to end it, or "<Page" would also match "<PageSet". The
        // size test above makes sure there is such a character.
        const char next = bytes[at + tag.size()];
        return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/';
    };
    const int originalRoot = rootElementOffset(original);
    const int fullRoot = rootElementOffset(full);
    // If the root cannot be found in both texts, the splice might join the wrong places, so the
    // document is returned as libxml2 wrote it.
    if (!startsRoot(original, originalRoot) || !startsRoot(full, fullRoot))
        return full;
    return original.left(originalRoot) + full.mid(fullRoot);
}

// Tests the UTF-16 units against what XML 1.0 allows. Below 0x20 only tab, line feed and carriage
// return pass.
bool isXmlText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate has to be followed by a low one, and the pair is then skipped as one
        // character: D83D DE00 passes, D83D alone does not. A low surrogate met here has no
        // partner, so it fails as well.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace NxLibXml

} // namespace mrk
