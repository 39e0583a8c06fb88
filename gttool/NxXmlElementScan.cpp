#include "gttool/NxXmlElementScan.h"

#include "gttool/NxSaxHandler.h"
#include "gttool/NxXmlChars.h"
#include "nxcore/NxUtf8.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace mrk {

namespace {

using NxXmlChars::endsName;
using NxXmlChars::isSpace;
using NxXmlChars::utf8Length;

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of the encoding in the XML declaration at pos; empty when none.
std::string declaredEncoding(const std::string& bytes, size_t pos)
{
    if (bytes.compare(pos, 5, "<?xml") != 0 || pos + 5 >= bytes.size() || !isSpace(bytes[pos + 5]))
        return std::string();
    const size_t end = bytes.find("?>", pos);
    size_t key = bytes.find("encoding", pos);
    if (end == std::string::npos || key == std::string::npos || key > end)
        return std::string();
    key += 8;
    while (key < end && (isSpace(bytes[key]) || bytes[key] == '='))
        ++key;
    if (key >= end || (bytes[key] != '"' && bytes[key] != '\''))
        return std::string();
    const size_t close = bytes.find(bytes[key], key + 1);
    return close == std::string::npos || close > end ? std::string() : bytes.substr(key + 1, close - key - 1);
}

// Windows-1252 in 0x80 to 0x9F; the five unassigned bytes stay C1 controls.
unsigned int windows1252(unsigned char b)
{
    static const unsigned short high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

// What libxml2 reports, translated into elements of the stored bytes.
struct ScanState
{
    xmlParserCtxtPtr parser = nullptr;
    const std::string* source = nullptr;
    std::vector<size_t> toSource; // per byte of the parsed text; empty when the two are the same
    size_t base = 0;              // bytes before the parsed text (a byte-order mark)
    std::vector<NxXmlElementScan::Element>* elements = nullptr;
    std::vector<int> open;
    bool broken = false;

    size_t sourceAt(long parsed) const
    {
        if (parsed < 0)
            return std::string::npos;
        const size_t p = size_t(parsed);
        if (toSource.empty())
            return p + base;
        return p < toSource.size() ? toSource[p] : std::string::npos;
    }
};

ScanState* stateOf(void* ctx)
{
    return static_cast<ScanState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void startElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                  const xmlChar**)
{
    ScanState* s = stateOf(ctx);
    // Elements that come out of an entity's replacement text have no place
    // of their own in the file.
    if (ctx != s->parser || s->parser->inputNr > 1) {
        s->broken = true;
        return;
    }
    // Reported before the tag's '>' or "/>" is consumed. Attribute values
    // cannot hold a literal '<', so the last one before here opens the tag.
    const std::string& src = *s->source;
    const size_t here = s->sourceAt(xmlByteConsumed(s->parser));
    const size_t lt = here == std::string::npos ? here : src.rfind('<', here);
    if (lt == std::string::npos || here >= src.size()) {
        s->broken = true;
        return;
    }
    NxXmlElementScan::Element e;
    e.start = lt;
    if (src[here] == '>')
        e.startTagEnd = here + 1;
    else if (src.compare(here, 2, "/>") == 0)
        e.startTagEnd = here + 2;
    else
        s->broken = true;
    size_t nameEnd = lt + 1;
    while (nameEnd < src.size() && !endsName(src[nameEnd]))
        ++nameEnd;
    e.name = src.substr(lt + 1, nameEnd - lt - 1);
    e.parent = s->open.empty() ? -1 : s->open.back();
    const int index = int(s->elements->size());
    if (e.parent >= 0)
        (*s->elements)[size_t(e.parent)].children.push_back(index);
    s->elements->push_back(e);
    s->open.push_back(index);
}

void endElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    ScanState* s = stateOf(ctx);
    if (ctx != s->parser || s->parser->inputNr > 1 || s->open.empty()) {
        s->broken = true;
        return;
    }
    NxXmlElementScan::Element& e = (*s->elements)[size_t(s->open.back())];
    s->open.pop_back();
    const std::string& src = *s->source;
    const size_t end = s->sourceAt(xmlByteConsumed(s->parser));
    if (end == std::string::npos || end > src.size() || end < e.startTagEnd) {
        s->broken = true;
        return;
    }
    e.end = end;
    if (end == e.startTagEnd && src.compare(end - 2, 2, "/>") == 0) {
        e.endTagStart = end;
        return;
    }
    const size_t lt = src.rfind('<', end - 1);
    if (lt == std::string::npos || lt < e.startTagEnd || src.compare(lt, 2, "</") != 0) {
        s->broken = true;
        return;
    }
    e.endTagStart = lt;
}

void quietStructured(void*, xmlErrorPtr) {}
void quiet(void*, const char*, ...) {}

} // namespace

bool NxXmlElementScan::asciiOnly(const std::string& bytes)
{
    const std::string encoding = lower(declaredEncoding(bytes, bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0));
    return !(encoding.empty() || encoding == "utf-8" || encoding == "utf8");
}

bool NxXmlElementScan::scan(const std::string& text, std::vector<Element>& list, bool* asciiOnly)
{
    list.clear();

    ScanState state;
    state.source = &text;
    state.elements = &list;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        state.base = 3;
    else if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return false; // UTF-16: see NxXmlFile::storable

    const std::string encoding = lower(declaredEncoding(text, state.base));
    const bool utf8 = encoding.empty() || encoding == "utf-8" || encoding == "utf8";
    const bool cp1252 = encoding == "windows-1252" || encoding == "cp1252";
    if (asciiOnly)
        *asciiOnly = !utf8;

    // libxml2 reads UTF-8; other encodings, and stray bytes that are not
    // UTF-8, are turned into UTF-8 with a note of where each byte came from.
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(text.data());
    bool identity = utf8;
    for (size_t i = state.base; identity && i < text.size();) {
        const size_t n = utf8Length(raw + i, text.size() - i);
        identity = n > 0;
        i += n;
    }
    std::string converted;
    if (!identity) {
        converted.reserve(text.size() * 2);
        state.toSource.reserve(text.size() * 2 + 1);
        for (size_t i = state.base; i < text.size();) {
            size_t n = utf8 ? utf8Length(raw + i, text.size() - i) : 0;
            const size_t before = converted.size();
            if (n > 0)
                converted.append(text, i, n);
            else
                NxUtf8::append(converted, cp1252 ? windows1252(raw[i]) : raw[i]);
            n = std::max<size_t>(n, 1);
            state.toSource.insert(state.toSource.end(), converted.size() - before, i);
            i += n;
        }
        state.toSource.push_back(text.size());
    }
    const char* parsed = identity ? text.data() + state.base : converted.data();
    const size_t parsedSize = identity ? text.size() - state.base : converted.size();
    if (parsedSize > size_t(std::numeric_limits<int>::max()))
        return false;

    NxSaxHandler::initLibxml2();
    // The declaration handlers build the document type, so that references
    // to its entities are understood; no other node is built.
    const xmlSAXHandler sax = NxSaxHandler::elements(startElement, endElement, quietStructured, quiet);

    xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(parsed, int(parsedSize));
    if (!parser)
        return false;
    std::memcpy(parser->sax, &sax, sizeof(sax));
    parser->_private = &state;
    state.parser = parser;
    // The text is UTF-8 whatever its declaration says; nothing is fetched.
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE | XML_PARSE_RECOVER
                                  | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    xmlParseDocument(parser);
    if (parser->myDoc)
        xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);

    if (state.broken || !state.open.empty() || list.empty()) {
        list.clear();
        return false;
    }
    return true;
}

} // namespace mrk
