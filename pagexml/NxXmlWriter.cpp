#include "pagexml/NxXmlWriter.h"

#include "pagexml/NxLibXml.h"

#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

namespace mrk {

namespace {

const xmlChar* chars(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// libxml2 leaves quotation marks in texts as they are and writes a carriage
// return as a reference; the files have always had the one escaped and the
// other as it is, and keep their bytes.
QByteArray escapedText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

NxXmlWriter::NxXmlWriter()
{
    NxLibXml::init();
    doc = xmlNewDoc(chars("1.0"));
    doc->encoding = xmlStrdup(chars("UTF-8"));
}

NxXmlWriter::~NxXmlWriter()
{
    xmlFreeDoc(doc);
}

xmlNode* NxXmlWriter::add(const char* name)
{
    xmlNode* node = xmlNewDocNode(doc, nullptr, chars(name), nullptr);
    if (open.empty())
        xmlDocSetRootElement(doc, node);
    else
        xmlAddChild(open.back(), node);
    last = node;
    return node;
}

void NxXmlWriter::start(const char* name)
{
    open.push_back(add(name));
}

void NxXmlWriter::empty(const char* name)
{
    add(name);
}

void NxXmlWriter::textElement(const char* name, const QString& text)
{
    xmlNode* element = add(name);
    const QByteArray escaped = escapedText(text);
    xmlNode* content = xmlNewDocTextLen(doc, chars(escaped.constData()), int(escaped.size()));
    // Printed as it is: it is escaped already.
    content->name = xmlStringTextNoenc;
    xmlAddChild(element, content);
}

void NxXmlWriter::attribute(const char* name, const QString& value)
{
    if (last)
        xmlSetProp(last, chars(name), chars(value.toUtf8().constData()));
}

void NxXmlWriter::declareNamespace(const char* href, const char* prefix)
{
    if (!open.empty())
        xmlNewNs(open.front(), chars(href), prefix ? chars(prefix) : nullptr);
}

void NxXmlWriter::end()
{
    if (!open.empty())
        open.pop_back();
    last = nullptr;
}

QByteArray NxXmlWriter::finish()
{
    xmlBuffer* buffer = xmlBufferCreate();
    // The indentation is a setting of the thread that prints.
    const char* indent = xmlTreeIndentString;
    xmlTreeIndentString = "    ";
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT);
    xmlTreeIndentString = indent;
    xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

} // namespace mrk
