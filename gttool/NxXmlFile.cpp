#include "gttool/NxXmlFile.h"

#include "gttool/NxElementTree.h"
#include "gttool/NxSaxHandler.h"

#include "gttool/NxRecordXml.h"
#include "gttool/NxXmlPatch.h"
#include "nxcore/NxAtomicFile.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringDecoder>

#include <tinyxml.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace mrk {

namespace {

const char pageNamespace[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19";
const char schemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

bool startsWith(const std::string& s, size_t pos, const char* prefix)
{
    return s.compare(pos, std::strlen(prefix), prefix) == 0;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The encoding named by the XML declaration; empty when there is none.
std::string declaredEncoding(const std::string& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
        ++pos;
    if (!startsWith(bytes, pos, "<?xml"))
        return std::string();
    const size_t end = bytes.find("?>", pos);
    if (end == std::string::npos)
        return std::string();
    const std::string decl = bytes.substr(pos, end - pos);
    size_t key = decl.find("encoding");
    if (key == std::string::npos)
        return std::string();
    key += std::strlen("encoding");
    while (key < decl.size() && (std::isspace(static_cast<unsigned char>(decl[key])) || decl[key] == '='))
        ++key;
    if (key >= decl.size() || (decl[key] != '"' && decl[key] != '\''))
        return std::string();
    const size_t close = decl.find(decl[key], key + 1);
    if (close == std::string::npos)
        return std::string();
    return decl.substr(key + 1, close - key - 1);
}

bool isUtf8Name(const std::string& encoding)
{
    const std::string e = lower(encoding);
    return e.empty() || e == "utf-8" || e == "utf8";
}

QString fromWindows1252(const std::string& raw)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(qsizetype(raw.size()));
    for (const char c : raw) {
        const unsigned char b = static_cast<unsigned char>(c);
        text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

// Everything as UTF-8, as the rest of the program holds its strings.
std::string toUtf8(std::string&& raw)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(raw.data());
    if (raw.size() >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        return raw.erase(0, 3);
    if (raw.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        QStringDecoder decoder(QStringConverter::Utf16);
        const QString text = decoder.decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
        return text.toStdString();
    }
    // Older files declare UTF-16 (or another 8-bit encoding) but hold Latin-1
    // bytes without a byte-order mark.
    const std::string encoding = lower(declaredEncoding(raw));
    if (!isUtf8Name(encoding)) {
        QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
        if (encoding == "windows-1252" || encoding == "cp1252")
            text = fromWindows1252(raw);
        return text.toStdString();
    }
    return std::move(raw);
}

std::string toUtf8(const std::string& raw)
{
    return toUtf8(std::string(raw));
}

// Other parsers stop at the first '>' of a document type declaration; its
// internal subset may hold more. Quoted literals and comments may hold '[',
// ']' and '>' of their own. Returns npos when there is no declaration.
size_t doctypeEnd(const std::string& s, size_t& start)
{
    start = s.find("<!DOCTYPE");
    const size_t root = s.find_first_of('<', 0);
    if (start == std::string::npos)
        return std::string::npos;
    // Only in the prolog: before it, just the declaration, comments and instructions.
    for (size_t lt = root; lt != std::string::npos && lt < start; lt = s.find('<', lt + 1)) {
        if (s.compare(lt, 2, "<?") != 0 && s.compare(lt, 4, "<!--") != 0)
            return std::string::npos;
        const size_t close = s.compare(lt, 2, "<?") == 0 ? s.find("?>", lt) : s.find("-->", lt);
        if (close == std::string::npos || close > start)
            return std::string::npos;
        lt = close;
    }
    int depth = 0;
    for (size_t i = start + 9; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            i = s.find(c, i + 1);
            if (i == std::string::npos)
                return i;
        } else if (s.compare(i, 4, "<!--") == 0) {
            i = s.find("-->", i + 4);
            if (i == std::string::npos)
                return i;
            i += 2;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// The parser sees line ends the way TinyXML's own file loading leaves them.
std::string normalizeLineEnds(std::string&& in)
{
    if (in.find('\r') == std::string::npos)
        return std::move(in);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out += '\n';
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Zeros behind the text handed to the parser: one more than the longest
// step TinyXML takes over a multi-byte character, so that a step from the
// last byte of the text still lands on a zero.
const size_t parsePadding = 8;

// Whether the text ends with the first bytes of a multi-byte UTF-8 character
// whose remaining bytes are missing.
bool endsInsideCharacter(const std::string& text)
{
    const size_t n = text.size();
    // The start of the last character lies at most three bytes back.
    for (size_t back = 1; back <= 4 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        size_t length = 1;
        if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        return length > back;
    }
    return false;
}

// The offset of the first byte that is not part of well-formed UTF-8 (a
// zero byte counts as such: XML has no place for it), or npos.
size_t firstInvalidByte(const std::string& text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Eight bytes at a time while all of them are plain ASCII and not
        // zero, as nearly all of a page is: then no byte has its top bit
        // set, and subtracting one from each borrows nowhere.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (((word - 0x0101010101010101ULL) | word) & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong forms
            else if (c == 0xED)
                high = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return i;
        }
        i += length;
    }
    return std::string::npos;
}

std::string megabytesText(long long bytes)
{
    const long long mb = 1024 * 1024;
    if (bytes >= 10 * mb || bytes % mb == 0)
        return std::to_string((bytes + mb / 2) / mb) + " MB";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f MB", double(bytes) / double(mb));
    return text;
}

// The declaration of bytes with its encoding named UTF-8.
std::string declaredUtf8(const std::string& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
        ++pos;
    if (!startsWith(bytes, pos, "<?xml"))
        return bytes;
    const size_t end = bytes.find("?>", pos);
    const size_t key = bytes.find("encoding", pos);
    if (end == std::string::npos || key == std::string::npos || key > end)
        return bytes;
    size_t open = key + std::strlen("encoding");
    while (open < end && bytes[open] != '"' && bytes[open] != '\'')
        ++open;
    const size_t close = open < end ? bytes.find(bytes[open], open + 1) : std::string::npos;
    if (close == std::string::npos || close > end)
        return bytes;
    return bytes.substr(0, open + 1) + "UTF-8" + bytes.substr(close);
}

std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

TiXmlElement* textElement(const char* name, const std::string& text)
{
    TiXmlElement* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    return element;
}

// TinyXML knows only the five predefined entities and leaves any other
// reference in a value half read ("&lol9;" becomes "lol9;"). libxml2 tells
// which references a text uses and expands them within its own limits:
// undeclared ones, ones that name a file or expand without end are refused
// (problem says why); otherwise, when a value uses an entity of the
// document's own, expanded receives the text with every entity expanded
// and without its document type, for TinyXML to read. False when there is
// nothing to expand or refuse.
bool expandEntities(const std::string& text, std::string* expanded, std::string* problem)
{
    // Only a reference other than a character or a predefined entity needs
    // libxml2's look: the files the program writes hold no other.
    bool own = false;
    for (size_t at = text.find('&'); at != std::string::npos && !own; at = text.find('&', at + 1)) {
        own = !(startsWith(text, at + 1, "#") || startsWith(text, at + 1, "amp;") || startsWith(text, at + 1, "lt;")
                || startsWith(text, at + 1, "gt;") || startsWith(text, at + 1, "quot;")
                || startsWith(text, at + 1, "apos;"));
    }
    if (!own)
        return false;
    NxSaxHandler::initLibxml2();
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser)
        return false;
    xmlDoc* doc = xmlCtxtReadMemory(parser, text.data(), int(text.size()), "entities.xml", "UTF-8", options);
    const xmlError& error = parser->lastError;
    const std::string what = error.str1 ? reinterpret_cast<const char*>(error.str1) : "";
    if (error.code == XML_ERR_UNDECLARED_ENTITY || error.code == XML_WAR_UNDECLARED_ENTITY)
        *problem = "it uses the entity &" + what + "; without declaring it";
    else if (error.code == XML_ERR_ENTITY_IS_EXTERNAL || error.code == XML_ERR_EXT_ENTITY_STANDALONE)
        *problem = "it uses the entity &" + what + "; that names another file";
    else if (error.code == XML_ERR_ENTITY_LOOP || error.code == XML_ERR_ENTITY_BOUNDARY)
        *problem = "its entities expand without end or beyond any page";

    // References in values and in texts; any that would read another file is refused.
    bool inValue = false;
    std::vector<xmlNode*> pending;
    if (problem->empty() && doc && xmlDocGetRootElement(doc))
        pending.push_back(xmlDocGetRootElement(doc));
    const auto check = [&](xmlNode* reference) {
        const xmlEntity* entity = xmlGetDocEntity(doc, reference->name);
        if (entity && entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY)
            *problem = "it uses the entity &" + std::string(reinterpret_cast<const char*>(reference->name))
                       + "; that names another file";
    };
    while (problem->empty() && !pending.empty()) {
        xmlNode* node = pending.back();
        pending.pop_back();
        for (xmlAttr* a = node->properties; a; a = a->next) {
            for (xmlNode* part = a->children; part; part = part->next) {
                if (part->type == XML_ENTITY_REF_NODE) {
                    inValue = true;
                    check(part);
                }
            }
        }
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                pending.push_back(child);
            else if (child->type == XML_ENTITY_REF_NODE)
                check(child);
        }
    }
    xmlFreeDoc(doc);
    doc = nullptr;
    if (problem->empty() && inValue) {
        doc = xmlCtxtReadMemory(parser, text.data(), int(text.size()), "entities.xml", "UTF-8", options | XML_PARSE_NOENT);
        if (doc && parser->wellFormed) {
            if (xmlDtd* dtd = xmlGetIntSubset(doc)) {
                xmlUnlinkNode(reinterpret_cast<xmlNode*>(dtd));
                xmlFreeDtd(dtd);
            }
            xmlChar* bytes = nullptr;
            int size = 0;
            xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
            if (bytes)
                expanded->assign(reinterpret_cast<const char*>(bytes), size_t(size));
            xmlFree(bytes);
        }
        xmlFreeDoc(doc);
        if (expanded->empty())
            *problem = "its entities cannot be expanded";
    }
    xmlFreeParserCtxt(parser);
    return !problem->empty() || !expanded->empty();
}

} // namespace

int NxXmlFile::nestingDepth(const std::string& s, int limit, int* mostAttributes, size_t* startTags)
{
    // Errs towards counting too deep: every construct is skipped no further
    // than TinyXML would skip it, and every "<" that is not a comment, CDATA,
    // declaration or end tag counts as an opening element.
    const size_t n = s.size();
    int depth = 0;
    int deepest = 0;
    int attributes = 0;
    if (mostAttributes)
        *mostAttributes = 0;
    if (startTags)
        *startTags = 0;
    size_t i = 0;
    while (i < n) {
        const void* open = std::memchr(s.data() + i, '<', n - i);
        if (!open)
            break;
        i = size_t(static_cast<const char*>(open) - s.data());
        size_t end;
        if (i + 1 < n && s[i + 1] == '!' && startsWith(s, i, "<!--")) {
            end = s.find("-->", i + 4);
            if (end == std::string::npos)
                break;
            i = end + 3;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '!' && startsWith(s, i, "<![CDATA[")) {
            end = s.find("]]>", i + 9);
            if (end == std::string::npos)
                break;
            i = end + 3;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == '?' || s[i + 1] == '!')) {
            end = s.find('>', i + 2);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '/') {
            if (depth > 0)
                --depth;
            end = s.find('>', i + 2);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }

        // A start tag: find its end outside quoted values.
        // Every "=" outside a quoted value may start an attribute.
        size_t j = i + 1;
        char quote = 0;
        attributes = 0;
        for (; j < n; ++j) {
            const char c = s[j];
            if (quote) {
                // The rest of a quoted value at once.
                const void* close = std::memchr(s.data() + j, quote, n - j);
                if (!close) {
                    j = n;
                    break;
                }
                j = size_t(static_cast<const char*>(close) - s.data());
                quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                break;
            }
        }
        if (mostAttributes)
            *mostAttributes = std::max(*mostAttributes, attributes);
        if (startTags)
            ++*startTags;
        if (j >= n) {
            // Unterminated: the parser stops here, at one level deeper at most.
            deepest = std::max(deepest, depth + 1);
            break;
        }
        if (s[j - 1] != '/' || j - 1 == i) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (deepest > limit)
                return deepest;
        }
        i = j + 1;
    }
    return deepest;
}

NxXmlFile::Limits NxXmlFile::configuredLimits()
{
    Limits limits;
    const QSettings settings;
    bool ok = false;
    const long long megabytes = settings.value("NxLoader/maxGtFileMB").toLongLong(&ok);
    if (ok && megabytes > 0 && megabytes < (1LL << 40))
        limits.maxBytes = megabytes * 1024 * 1024;
    const int attributes = settings.value("NxLoader/maxAttributes").toInt(&ok);
    if (ok && attributes > 0)
        limits.maxAttributes = attributes;
    return limits;
}

bool NxXmlFile::parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc, std::string* problem)
{
    return parse(bytes, name, doc, problem, configuredLimits());
}

bool NxXmlFile::parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc,
                      std::string* problem, const Limits& limits)
{
    std::string own;
    own.reserve(bytes.size() + parsePadding);
    own.assign(bytes);
    return parseOwned(std::move(own), name, doc, problem, limits);
}

bool NxXmlFile::parseOwned(std::string&& bytes, const std::string& name, TiXmlDocument& doc,
                           std::string* problem, const Limits& limits, NxElementTree* tree)
{
    doc.Clear();
    auto fail = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (problem)
        problem->clear();

    if (static_cast<long long>(bytes.size()) > limits.maxBytes) {
        return fail("it is " + megabytesText(static_cast<long long>(bytes.size())) + ", more than the "
                    + megabytesText(limits.maxBytes) + " that the setting \"NxLoader/maxGtFileMB\" allows");
    }

    std::string text = normalizeLineEnds(toUtf8(std::move(bytes)));
    // A file cut off by a crash or a full disk may end in the middle of a
    // multi-byte character.
    if (endsInsideCharacter(text))
        return fail("it ends in the middle of a character, so it was cut off while it was written");
    // The parser would take broken characters and zero bytes into the page
    // (and stop reading at a zero byte without a word), and saving would
    // write them back into a file that no longer reads.
    const size_t invalid = firstInvalidByte(text);
    if (invalid != std::string::npos) {
        const long long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(invalid), '\n');
        return fail(std::string(text[invalid] == '\0' ? "it holds a zero byte" : "it holds a byte that is not UTF-8 text")
                    + " at line " + std::to_string(line) + ", so it is damaged");
    }

    size_t doctype = 0;
    const size_t doctypeStop = doctypeEnd(text, doctype);
    // The entities a document type declares are looked at below.
    std::string declared;
    if (doctypeStop != std::string::npos) {
        declared = text;
        text.erase(doctype, doctypeStop - doctype);
    }
    int mostAttributes = 0;
    size_t startTags = 0;
    if (nestingDepth(text, maxDepth, &mostAttributes, &startTags) > maxDepth) {
        throw NxXMLException("The xml file at " + name
                                 + " cannot be parsed, since its elements are nested more than "
                                 + std::to_string(maxDepth) + " levels deep.",
                             __LINE__, __FILE__);
    }
    if (mostAttributes > limits.maxAttributes) {
        return fail("an element has " + std::to_string(mostAttributes) + " attributes, more than the "
                    + std::to_string(limits.maxAttributes) + " that the setting \"NxLoader/maxAttributes\" allows");
    }

    // Measured first: libxml2 compares every attribute of an element with
    // every other, which for a hostile file of 100,000 attributes on one
    // element takes seconds.
    if (tree && tree->build(text.data(), text.size(), limits.maxAttributes, startTags))
        return true;

    std::string expanded;
    std::string refused;
    if (expandEntities(declared.empty() ? text : declared, &expanded, &refused)) {
        if (!refused.empty())
            return fail(refused);
        text = normalizeLineEnds(std::move(expanded));
    }
    std::string().swap(declared);

    // TinyXML steps over a multi-byte character by the length its first byte
    // announces, without looking for the end of the text first: a broken
    // character near the end would make it read past the terminating zero.
    // The zeros behind the text keep every such step inside the buffer.
    text.append(parsePadding, '\0');
    // Texts keep their white space: a file saved again keeps it too.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // Tracking rows and columns costs the parser a tenth of its time, and
    // only the message for a broken file needs them: such a file is parsed
    // a second time with tracking on.
    const int tabSize = doc.TabSize();
    doc.SetTabSize(0);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    doc.SetTabSize(tabSize);
    if (doc.Error() && tabSize > 0) {
        doc.Clear();
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    }
    if (doc.Error()) {
        std::string desc = doc.ErrorDesc();
        while (!desc.empty() && desc.back() == '.')
            desc.pop_back();
        std::string why = "it is not well-formed XML (" + desc + " at line " + std::to_string(doc.ErrorRow())
                          + ", column " + std::to_string(doc.ErrorCol()) + ")";
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            const bool blank = text.find_first_not_of(std::string(" \t\r\n\0", 5)) == std::string::npos;
            why = blank ? "it is empty" : "it holds no XML";
        }
        doc.Clear();
        return fail(why);
    }
    return true;
}

bool NxXmlFile::load(const std::string& path, const std::string& name, TiXmlDocument& doc, std::string* problem,
                     std::string* digest)
{
    return loadInto(path, name, nullptr, doc, problem, digest);
}

bool NxXmlFile::loadForReading(const std::string& path, const std::string& name, NxElementTree& tree,
                               TiXmlDocument& doc, std::string* problem, std::string* digest)
{
    tree.clear();
    return loadInto(path, name, &tree, doc, problem, digest);
}

bool NxXmlFile::loadInto(const std::string& path, const std::string& name, NxElementTree* tree, TiXmlDocument& doc,
                         std::string* problem, std::string* digest)
{
    if (problem)
        problem->clear();
    if (digest)
        digest->clear();
    // The path's bytes as they are, also when they are not UTF-8 (see NxRawName).
    const QString fileName = NxRawName::decode(QByteArray::fromStdString(path));
    const NxRawFile::Info info = NxRawFile::info(fileName);
    if (!info.exists && !info.symLink)
        return false;
    auto fail = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    // Only plain files: a pipe or device named like a ground-truth file would
    // block the reading thread or never end.
    if (!info.file)
        return fail(info.exists ? "it is not a regular file" : "it is a link to a file that does not exist");

    // Refused before a single byte is read: the limit is there to keep the
    // memory of a huge file out of the program.
    const Limits limits = configuredLimits();
    if (info.size > limits.maxBytes) {
        return fail("it is " + megabytesText(info.size) + ", more than the " + megabytesText(limits.maxBytes)
                    + " that the setting \"NxLoader/maxGtFileMB\" allows");
    }

    QString why;
    const std::unique_ptr<QFile> file = NxRawFile::openForReading(fileName, &why);
    if (!file)
        return fail("it cannot be opened for reading (" + why.toStdString() + ")");
    // One byte more than measured tells a file that grew since; the buffer
    // is made as large as asked for, so never ask for more. Room for the
    // parser's padding spares a copy of the whole text later.
    const long long asked = std::min(limits.maxBytes, static_cast<long long>(info.size)) + 1;
    std::string bytes;
    bytes.reserve(size_t(asked) + parsePadding);
    auto readMore = [&file, &bytes](long long most) {
        const size_t had = bytes.size();
        bytes.resize(had + size_t(most));
        const qint64 got = file->read(&bytes[had], most);
        bytes.resize(had + size_t(std::max<qint64>(got, 0)));
    };
    readMore(asked);
    if (!file->atEnd() && static_cast<long long>(bytes.size()) <= limits.maxBytes)
        readMore(limits.maxBytes + 1 - static_cast<long long>(bytes.size()));
    if (file->error() != QFileDevice::NoError)
        return fail("it cannot be read (" + file->errorString().toStdString() + ")");
    // Of the bytes about to be parsed: they are what edits of the page start from.
    if (digest && static_cast<long long>(bytes.size()) <= limits.maxBytes && file->atEnd()) {
        *digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                           QCryptographicHash::Sha1)
                      .toHex()
                      .toStdString();
    }
    return parseOwned(std::move(bytes), name, doc, problem, limits, tree);
}

void NxXmlFile::makeFrame(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator)
{
    doc.Clear();
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));

    TiXmlElement* root = new TiXmlElement("PcGts");
    root->SetAttribute("xmlns", pageNamespace);
    root->SetAttribute("xmlns:xsi", schemaInstanceNamespace);
    root->SetAttribute("xsi:schemaLocation",
                       std::string(pageNamespace) + " " + pageNamespace + "/pagecontent.xsd");
    root->SetAttribute("pcGtsId", pcGtsId);
    doc.LinkEndChild(root);

    const std::string now = timestamp();
    TiXmlElement* metadata = new TiXmlElement("Metadata");
    metadata->LinkEndChild(textElement("Creator", creator));
    metadata->LinkEndChild(textElement("Created", now));
    metadata->LinkEndChild(textElement("LastChange", now));
    root->LinkEndChild(metadata);
}

bool NxXmlFile::save(const TiXmlDocument& doc, const std::string& path, std::string* why)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return save(printer.Str(), path, why);
}

bool NxXmlFile::save(const std::string& bytes, const std::string& path, std::string* why)
{
    QString error;
    const bool saved = NxAtomicFile::write(NxRawName::decode(QByteArray::fromStdString(path)),
                                           QByteArray::fromStdString(bytes), &error);
    if (!saved && why)
        *why = error.toStdString();
    return saved;
}

std::string NxXmlFile::storable(const std::string& raw)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(raw.data());
    const bool utf16 = raw.size() >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF));
    const std::string encoding = lower(declaredEncoding(raw));
    if (utf16 || encoding.rfind("utf-16", 0) == 0 || encoding.rfind("utf-32", 0) == 0)
        return declaredUtf8(toUtf8(raw));
    return raw;
}

void NxXmlFile::stampLastChange(NxXmlPatch& patch)
{
    const std::vector<NxXmlPatch::Element>& elements = patch.elements();
    if (elements.empty())
        return;
    const int metadata = patch.firstChild(0, "Metadata");
    if (metadata < 0)
        return;
    const std::string now = timestamp();
    const int lastChange = patch.firstChild(metadata, "LastChange");
    if (lastChange >= 0) {
        patch.setText(lastChange, now);
        return;
    }
    // Where the schema has it: after Created, else after Creator.
    const std::string& name = elements[size_t(metadata)].name;
    const std::string prefix = name.substr(0, name.size() - localName(name).size());
    const std::unique_ptr<TiXmlElement> element(textElement((prefix + "LastChange").c_str(), now));
    const std::vector<TiXmlElement> stamp{*element};
    int after = patch.firstChild(metadata, "Created");
    if (after < 0)
        after = patch.firstChild(metadata, "Creator");
    if (after >= 0)
        patch.insertAfter(after, stamp);
    else
        patch.prepend(metadata, stamp);
}

std::string NxXmlFile::pcGtsIdFor(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return "pc-" + (dot == std::string::npos ? name : name.substr(0, dot));
}

} // namespace mrk
