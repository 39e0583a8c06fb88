#include "gttool/NxElementTree.h"

#include "gttool/NxSaxHandler.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace mrk {

namespace {

struct BuildState {
    const char *text = nullptr;
    size_t size = 0;
    int maxAttributes = 0;
    xmlParserCtxtPtr parser = nullptr;
    NxElementTree *tree = nullptr;
    std::vector<int> open;       // elements not yet closed
    std::vector<int> lastChild;  // of each open element, -1 before the first
    int lastRoot = -1;
    bool declined = false;
    bool placesLost = false; // a tag was not where libxml2 reported it
};

BuildState *stateOf(void *ctx)
{
    return static_cast<BuildState *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void decline(void *ctx)
{
    BuildState *s = stateOf(ctx);
    s->declined = true;
    // Nothing more is needed from this text.
    xmlStopParser(s->parser);
}

// Whether the start tag ending at `end` (its '>' or "/>") keeps every
// attribute value as written: no reference, line break or tab inside
// quotes, which libxml2 would resolve or turn into spaces while TinyXML
// keeps them.
bool valuesAsWritten(const char *text, size_t end)
{
    const void *lt = memrchr(text, '<', end);
    if (!lt)
        return false;
    char quote = 0;
    for (const char *p = static_cast<const char *>(lt); p < text + end; ++p) {
        const char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '&' || c == '\n' || c == '\t' || c == '\r')
                return false;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    }
    return quote == 0;
}

// Keeps prefix:local (or local alone) in the tree's chars.
NxElementTree::Span keep(std::string &chars, const xmlChar *prefix, const xmlChar *local)
{
    NxElementTree::Span span;
    span.at = uint32_t(chars.size());
    if (prefix) {
        chars += reinterpret_cast<const char *>(prefix);
        chars += ':';
    }
    chars += reinterpret_cast<const char *>(local);
    span.size = uint32_t(chars.size() - span.at);
    return span;
}

NxElementTree::Span keep(std::string &chars, const char *text, size_t size)
{
    NxElementTree::Span span;
    span.at = uint32_t(chars.size());
    chars.append(text, size);
    span.size = uint32_t(size);
    return span;
}

// As NxXmlElementScan locates them: reported before the tag's '>' or "/>"
// is consumed, and attribute values cannot hold a literal '<'.
void placeStart(BuildState *s, int index)
{
    const long consumed = xmlByteConsumed(s->parser);
    const void *lt = consumed > 0 && size_t(consumed) < s->size ? memrchr(s->text, '<', size_t(consumed)) : nullptr;
    if (!lt) {
        s->placesLost = true;
        return;
    }
    const size_t here = size_t(consumed);
    NxElementTree::Place &p = s->tree->places[size_t(index)];
    p.start = uint32_t(static_cast<const char *>(lt) - s->text);
    if (s->text[here] == '>')
        p.startTagEnd = uint32_t(here + 1);
    else if (here + 1 < s->size && s->text[here] == '/' && s->text[here + 1] == '>')
        p.startTagEnd = uint32_t(here + 2);
    else
        s->placesLost = true;
}

void placeEnd(BuildState *s, int index)
{
    const long consumed = xmlByteConsumed(s->parser);
    NxElementTree::Place &p = s->tree->places[size_t(index)];
    if (consumed < 0 || size_t(consumed) > s->size || size_t(consumed) < p.startTagEnd || consumed < 2) {
        s->placesLost = true;
        return;
    }
    const size_t end = size_t(consumed);
    p.end = uint32_t(end);
    if (end == p.startTagEnd && s->text[end - 2] == '/' && s->text[end - 1] == '>') {
        p.endTagStart = uint32_t(end);
        return;
    }
    const void *lt = memrchr(s->text, '<', end - 1);
    const size_t at = lt ? size_t(static_cast<const char *>(lt) - s->text) : 0;
    if (!lt || at < p.startTagEnd || s->text[at + 1] != '/') {
        s->placesLost = true;
        return;
    }
    p.endTagStart = uint32_t(at);
}

void startElement(void *ctx, const xmlChar *localName, const xmlChar *prefix, const xmlChar *, int namespaceCount,
                  const xmlChar **namespaces, int attributeCount, int defaulted, const xmlChar **attributes)
{
    BuildState *s = stateOf(ctx);
    if (s->declined)
        return;
    if (defaulted > 0 || namespaceCount + attributeCount > s->maxAttributes || (s->lastRoot >= 0 && s->open.empty())) {
        decline(ctx);
        return;
    }
    // A value libxml2 hands out from inside its copy of the text is as
    // written. Others it made anew (for a reference, a line break or tab, or
    // just a character beyond ASCII): those are looked at in the text.
    const xmlParserInputPtr input = s->parser->input;
    bool inPlace = input && input->base && input->end;
    for (int i = 0; inPlace && i < attributeCount; ++i) {
        const xmlChar **a = attributes + 5 * i;
        inPlace = a[3] >= input->base && a[4] <= input->end;
    }
    if (!inPlace) {
        const long consumed = xmlByteConsumed(s->parser);
        if (consumed < 0 || size_t(consumed) > s->size || !valuesAsWritten(s->text, size_t(consumed))) {
            decline(ctx);
            return;
        }
    }
    NxElementTree &tree = *s->tree;
    std::vector<NxElementTree::Element> &elements = tree.elements;
    std::string &chars = tree.chars;
    const int index = int(elements.size());
    elements.emplace_back();
    if (tree.recordPlaces)
        tree.places.emplace_back();
    NxElementTree::Element &e = elements.back();
    e.name = keep(chars, prefix, localName);
    e.firstAttribute = uint32_t(tree.attributes.size());
    e.attributeCount = uint32_t(namespaceCount + attributeCount);
    // Declarations of namespaces are plain attributes to TinyXML.
    static const xmlChar xmlns[] = "xmlns";
    for (int i = 0; i < namespaceCount; ++i) {
        const xmlChar *nsPrefix = namespaces[2 * i];
        const xmlChar *uri = namespaces[2 * i + 1];
        NxElementTree::Attribute a;
        a.name = nsPrefix ? keep(chars, xmlns, nsPrefix) : keep(chars, nullptr, xmlns);
        const char *value = uri ? reinterpret_cast<const char *>(uri) : "";
        a.value = keep(chars, value, std::strlen(value));
        tree.attributes.push_back(a);
    }
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar **a = attributes + 5 * i;
        NxElementTree::Attribute kept;
        kept.name = keep(chars, a[1], a[0]);
        kept.value = keep(chars, reinterpret_cast<const char *>(a[3]), size_t(a[4] - a[3]));
        tree.attributes.push_back(kept);
    }
    // Offsets are 32 bits; the text itself is far below that.
    if (chars.size() > std::numeric_limits<uint32_t>::max()) {
        decline(ctx);
        return;
    }
    if (s->open.empty()) {
        s->lastRoot = index;
    } else {
        const int parent = s->open.back();
        elements[size_t(parent)].hasContent = true;
        int &last = s->lastChild.back();
        if (last < 0)
            elements[size_t(parent)].firstChild = index;
        else
            elements[size_t(last)].nextSibling = index;
        last = index;
    }
    s->open.push_back(index);
    s->lastChild.push_back(-1);
    if (tree.recordPlaces)
        placeStart(s, index);
}

void endElement(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    BuildState *s = stateOf(ctx);
    if (s->declined || s->open.empty())
        return;
    if (s->tree->recordPlaces)
        placeEnd(s, s->open.back());
    s->open.pop_back();
    s->lastChild.pop_back();
}

// Content other than elements: the walk asks only whether an element has any.
void markContent(BuildState *s)
{
    if (!s->declined && !s->open.empty())
        s->tree->elements[size_t(s->open.back())].hasContent = true;
}

bool blank(const xmlChar *chars, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = char(chars[i]);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

void characters(void *ctx, const xmlChar *chars, int length)
{
    // TinyXML drops text that is only white space.
    if (!blank(chars, length))
        markContent(stateOf(ctx));
}

void comment(void *ctx, const xmlChar *)
{
    markContent(stateOf(ctx));
}

void instruction(void *ctx, const xmlChar *, const xmlChar *)
{
    // TinyXML ends an instruction at its first '>', libxml2 at "?>".
    decline(ctx);
}

void reference(void *ctx, const xmlChar *)
{
    decline(ctx);
}

void internalSubset(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
{
    decline(ctx);
}

void structuredError(void *ctx, xmlErrorPtr)
{
    // The context of a structured error is the parser's user data: the parser.
    if (ctx)
        decline(ctx);
}

void message(void *ctx, const char *, ...)
{
    if (ctx)
        decline(ctx);
}

} // namespace

void NxElementTree::clear()
{
    elements.clear();
    places.clear();
    placesAreStored = false;
    attributes.clear();
    chars.clear();
}

bool NxElementTree::build(const char *text, size_t size, int maxAttributes, size_t expectedElements)
{
    clear();
    if (!text || size == 0 || size > size_t(std::numeric_limits<int>::max()))
        return false;
    NxSaxHandler::initLibxml2();

    // Texts, CDATA and comments only mark an element as having content;
    // instructions, references and a document type make the text one to
    // leave to TinyXML.
    xmlSAXHandler sax = NxSaxHandler::elements(startElement, endElement, structuredError, message);
    sax.characters = characters;
    sax.cdataBlock = characters;
    sax.comment = comment;
    sax.processingInstruction = instruction;
    sax.reference = reference;
    sax.internalSubset = internalSubset;
    sax.externalSubset = internalSubset;

    // Room for every start tag at once: the list of a page of words is
    // large, and growing it step by step copies it and asks the system for
    // fresh memory each time.
    size_t tags = expectedElements;
    if (tags == 0) {
        for (const char *p = text, *end = text + size; (p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))));) {
            ++p;
            if (p < end && *p != '/' && *p != '!' && *p != '?')
                ++tags;
        }
    }
    elements.reserve(tags);
    if (recordPlaces)
        places.reserve(tags);
    attributes.reserve(tags);
    // Names and values are as written, so never more than the text.
    chars.reserve(size);

    xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(text, int(size));
    if (!parser)
        return false;
    std::memcpy(parser->sax, &sax, sizeof(sax));
    BuildState state;
    state.text = text;
    state.size = size;
    state.maxAttributes = maxAttributes;
    state.parser = parser;
    state.tree = this;
    parser->_private = &state;
    // The text is UTF-8 whatever its declaration says; nothing is fetched,
    // no entity is substituted, and libxml2's own limits hold (among them a
    // nesting depth far below the one the walk allows).
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    const int result = xmlParseDocument(parser);
    const bool wellFormed = result == 0 && parser->wellFormed && parser->nsWellFormed;
    if (parser->myDoc)
        xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);

    if (state.declined || !wellFormed || !state.open.empty() || elements.empty()) {
        clear();
        return false;
    }
    if (state.placesLost || size > std::numeric_limits<uint32_t>::max())
        std::vector<Place>().swap(places);
    return true;
}

} // namespace mrk
