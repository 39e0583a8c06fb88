/*
 * Prepares libxml2 for readers that need only elements: initLibxml2 runs the library's set-up a
 * single time, and elements returns a handler table by value for the caller to parse with.
 */
#include "gttool/NxSaxHandler.h"

#include <cstring>

namespace mrk {

void NxSaxHandler::initLibxml2()
{
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    (void)done;
}

xmlSAXHandler NxSaxHandler::elements(startElementNsSAX2Func start, endElementNsSAX2Func end,
                                     xmlStructuredErrorFunc structured, errorSAXFunc message)
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    // Fills in libxml2's default handlers, so the overrides below have to follow it.
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = start;
    sax.endElementNs = end;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    sax.serror = structured;
    sax.warning = message;
    sax.error = message;
    sax.fatalError = message;
    return sax;
}

} // namespace mrk
