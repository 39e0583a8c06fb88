/*
 * Locates the document type declaration of an XML text and deals with the entities it declares,
 * for a parser that cannot expand them itself. The two functions share no state: end() scans the
 * characters alone, while expandEntities() has libxml2 parse the text up to twice. The first parse
 * keeps references as nodes so that they can be judged, and the second, needed only when an
 * attribute value holds one, writes them out expanded. NxXmlFile::parseOwned cuts the declaration
 * from its working text after end(), so it hands expandEntities() the copy that still has it.
 */
#include "gttool/NxXmlDoctype.h"

#include "gttool/NxSaxHandler.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <vector>

namespace mrk {

namespace {

// pos may equal s.size(), as after an '&' that ends the text, and then nothing matches; a larger
// pos would make compare() throw.
bool startsWith(const std::string& s, size_t pos, const char* prefix)
{
    return s.compare(pos, std::strlen(prefix), prefix) == 0;
}

} // namespace

size_t NxXmlDoctype::end(const std::string& s, size_t& start)
{
    start = s.find("<!DOCTYPE");
    const size_t root = s.find_first_of('<', 0);
    if (start == std::string::npos)
        return std::string::npos;
    // Only in the prolog: before it, just the declaration, comments and instructions.
    for (size_t lt = root; lt != std::string::npos && lt < start; lt = s.find('<', lt + 1)) {
        if (s.compare(lt, 2, "<?") != 0 && s.compare(lt, 4, "<!--") != 0)
            return std::string::npos;
        // If a comment opens at 0, the keyword stands at 5 and the comment closes at 18, the
        // keyword is only part of the comment, and the answer is npos.
        const size_t close = s.compare(lt, 2, "<?") == 0 ? s.find("?>", lt) : s.find("-->", lt);
        if (close == std::string::npos || close > start)
            return std::string::npos;
        lt = close;
    }
    int depth = 0;
    // A '>' ends the declaration only outside brackets, quotes and comments. With an entity
    // declared between '[' and ']', the '>' of that entity is met at depth 1 and passed over; the
    // one after ']' is met at depth 0.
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

// Both strings must come in empty, since their being empty steers the steps below and the result.
// A plain syntax error sets neither, so the caller goes on to TinyXML, which words that message.
bool NxXmlDoctype::expandEntities(const std::string& text, std::string* expanded, std::string* problem)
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
    // A stack of its own instead of recursion, so deeply nested elements do not use up the call
    // stack.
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
    // References in texts alone are checked but not expanded: expanded stays empty and the result
    // is false.
    if (problem->empty() && inValue) {
        doc = xmlCtxtReadMemory(parser, text.data(), int(text.size()), "entities.xml", "UTF-8", options | XML_PARSE_NOENT);
        if (doc && parser->wellFormed) {
            if (xmlDtd* dtd = xmlGetIntSubset(doc)) {
                // Unlinked first, or xmlFreeDoc() below would free the document type a second
                // time.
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
    // True covers refusal and expansion alike, so the caller has to look at problem first.
    return !problem->empty() || !expanded->empty();
}

} // namespace mrk
