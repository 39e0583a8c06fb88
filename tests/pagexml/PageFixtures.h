#pragma once

// Hand-written PAGE files of every supported schema version, and the checks
// the page-format tests share: canonical XML and schema validation.

#include "pagexml/NxSchemaValidator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>

namespace pagefixture {

const QStringList versions = {"2009-03-16", "2010-03-19", "2013-07-15", "2017-07-15", "2019-07-15"};

inline QString namespaceOf(const QString& version)
{
    return "http://schema.primaresearch.org/PAGE/gts/pagecontent/" + version;
}

inline bool oldVersion(const QString& version)
{
    return version < "2013-07-15";
}

// A page of another tool, in placeholders that expand per version:
//   {P}           the namespace prefix with its colon, or nothing
//   {NS}          the namespace declaration
//   {C:points}    Coords as a points attribute (2013 on) or Point children
//   {B:points}    a Baseline (2013 on; the line goes in older versions)
//   {T:text}      a TextEquiv, with a PlainText copy where the version needs one
//   {PLAIN:text}  a PlainText line in older versions only
//   {prod:value}  a production attribute (2013 on)
const char* const otherToolPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="page.xsl"?>
<!DOCTYPE {P}PcGts [
  <!ENTITY author "Ada Lovelace">
]>
<!-- written by another tool -->
<{P}PcGts {NS}>
    <{P}Metadata>
        <{P}Creator>&author;</{P}Creator>
        <{P}Created>2015-01-01T10:00:00</{P}Created>
        <{P}LastChange>2015-01-02T10:00:00</{P}LastChange>
        <{P}Comments><![CDATA[keep <this>
   as it is]]></{P}Comments>
    </{P}Metadata>
    <{P}Page imageFilename="scans/scan.png" imageWidth="400" imageHeight="300">
        <{P}ReadingOrder>
            <{P}OrderedGroup id="ro1">
                <{P}RegionRefIndexed index="0" regionRef="r1"/>
                <{P}RegionRefIndexed index="1" regionRef="r2"/>
            </{P}OrderedGroup>
        </{P}ReadingOrder>
        <?tool-note keep me?>
        <{P}TextRegion id="r1"{prod:printed}>
            {C:10,10 390,10 390,100 10,100}
            <{P}TextLine id="l1">
                {C:10,10 390,10 390,40 10,40}
                {B:10,38 390,38}
                <{P}Word id="w1">
                    {C:10,10 60,10 60,40 10,40}
                    {T:Hello}
                </{P}Word>
                <{P}Word id="w2">
                    {C:70,12 120,10 125,40 72,38 66,25}
                    {T:W&amp;rld &author;}
                </{P}Word>
                {T:Hello W&amp;rld &author;}
            </{P}TextLine>
            <{P}TextLine id="l2">
                {C:10,50 390,50 390,90 10,90}
                <!-- a line without words -->
                <{P}TextEquiv>
                    {PLAIN:two words and a break}
                    <{P}Unicode><![CDATA[two words
	and a break]]></{P}Unicode>
                </{P}TextEquiv>
            </{P}TextLine>
            {T:A summary of its own}
        </{P}TextRegion>
        <{P}ImageRegion id="r2">
            {C:200,150 300,150 300,250 200,250}
        </{P}ImageRegion>
    </{P}Page>
</{P}PcGts>
)";

inline QString expand(const QString& text, const QString& version, bool prefixed)
{
    const bool old = oldVersion(version);
    const QString p = prefixed ? "pc:" : "";
    QStringList out;
    for (const QString& line : text.split('\n')) {
        const int start = line.indexOf(QRegularExpression("\\S"));
        const QString pad = start < 0 ? QString() : line.left(start);
        const QString body = line.mid(start < 0 ? 0 : start);
        if (body.startsWith("{C:")) {
            const QString points = body.mid(3, body.indexOf('}') - 3);
            if (!old) {
                out << pad + "<{P}Coords points=\"" + points + "\"/>";
            } else {
                out << pad + "<{P}Coords>";
                for (const QString& pair : points.split(' ')) {
                    const QStringList xy = pair.split(',');
                    out << pad + "    <{P}Point x=\"" + xy[0] + "\" y=\"" + xy[1] + "\"/>";
                }
                out << pad + "</{P}Coords>";
            }
        } else if (body.startsWith("{B:")) {
            if (!old)
                out << pad + "<{P}Baseline points=\"" + body.mid(3, body.indexOf('}') - 3) + "\"/>";
        } else if (body.startsWith("{T:")) {
            const QString content = body.mid(3, body.lastIndexOf('}') - 3);
            out << pad + "<{P}TextEquiv>";
            if (old)
                out << pad + "    <{P}PlainText>" + content + "</{P}PlainText>";
            out << pad + "    <{P}Unicode>" + content + "</{P}Unicode>";
            out << pad + "</{P}TextEquiv>";
        } else if (body.startsWith("{PLAIN:")) {
            if (old)
                out << pad + "<{P}PlainText>" + body.mid(7, body.lastIndexOf('}') - 7) + "</{P}PlainText>";
        } else {
            out << line;
        }
    }
    QString result = out.join('\n');
    static const QRegularExpression production("\\{prod:([^}]*)\\}");
    result.replace(production, old ? QString() : QString(" production=\"\\1\""));
    result.replace("{NS}", (prefixed ? "xmlns:pc=\"" : "xmlns=\"") + namespaceOf(version) + "\"");
    result.replace("{P}", p);
    return result;
}

// Canonical XML (with comments, entities expanded) of a document, with the
// time of the last change blanked out. Only for the test's own files: the
// entities are expanded as the file declares them.
inline QByteArray canonical(const QByteArray& bytes, const QStringList& dropIdPrefixes = {})
{
    xmlDoc* doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "canonical.xml", nullptr,
                                XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return "<not well-formed>";
    // Leaves out elements whose id, or the id they refer to, starts with one of
    // the prefixes, with the whitespace before them.
    if (!dropIdPrefixes.isEmpty()) {
        std::vector<xmlNode*> drop;
        std::vector<xmlNode*> pending{xmlDocGetRootElement(doc)};
        while (!pending.empty()) {
            xmlNode* node = pending.back();
            pending.pop_back();
            for (xmlNode* child = node->children; child; child = child->next) {
                if (child->type != XML_ELEMENT_NODE)
                    continue;
                bool matches = false;
                for (const char* attr : {"id", "regionRef"}) {
                    xmlChar* value = xmlGetProp(child, reinterpret_cast<const xmlChar*>(attr));
                    for (const QString& prefix : dropIdPrefixes)
                        matches = matches || (value && QString::fromUtf8(reinterpret_cast<char*>(value)).startsWith(prefix));
                    xmlFree(value);
                }
                if (matches)
                    drop.push_back(child);
                else
                    pending.push_back(child);
            }
        }
        for (xmlNode* node : drop) {
            if (node->prev && node->prev->type == XML_TEXT_NODE && xmlIsBlankNode(node->prev)) {
                xmlNode* space = node->prev;
                xmlUnlinkNode(space);
                xmlFreeNode(space);
            }
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    }
    xmlChar* out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &out);
    QByteArray result = size >= 0 ? QByteArray(reinterpret_cast<char*>(out), size) : QByteArray("<c14n failed>");
    xmlFree(out);
    xmlFreeDoc(doc);
    static const QRegularExpression lastChange("(<(\\w+:)?LastChange>)[^<]*(</)");
    return QString::fromUtf8(result).replace(lastChange, "\\1-\\3").toUtf8();
}

// The published schemas for offline checks; empty when the folder is absent
// (a clone without the shared folder beside it).
inline QString schemaFolder()
{
    const QDir dir(QStringLiteral(GLYPHMARK_XSD_DIR));
    return dir.exists() ? dir.absolutePath() : QString();
}

inline QString pageSchema(const QString& version)
{
    const QString path = schemaFolder() + "/page-" + version + "/pagecontent.xsd";
    return schemaFolder().isEmpty() || !QFile::exists(path) ? QString() : path;
}

inline QString altoSchema()
{
    const QString path = schemaFolder() + "/alto-4-4/alto-4-4.xsd";
    return schemaFolder().isEmpty() || !QFile::exists(path) ? QString() : path;
}

// Schemas are read once per test program.
inline const mrk::NxSchemaValidator& validator(const QString& xsd)
{
    static std::map<QString, std::unique_ptr<mrk::NxSchemaValidator>> cache;
    std::unique_ptr<mrk::NxSchemaValidator>& entry = cache[xsd];
    if (!entry)
        entry = std::make_unique<mrk::NxSchemaValidator>(xsd);
    return *entry;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace pagefixture
