#pragma once

#include <libxml/parser.h>

namespace mrk {

// libxml2 for the readers of this folder that take only the elements of a
// text and build no document: its one-time set-up and the handler they
// start from. Used inside the folder only (libxml2 is not part of its
// interface).
class NxSaxHandler
{
public:
    // Sets libxml2 up once, from whichever thread comes first.
    static void initLibxml2();

    // libxml2's SAX2 handler with start and end taking the elements,
    // structured and message taking every warning and error (libxml2 prints
    // nothing), and nothing taking texts, blanks, CDATA, comments,
    // instructions or references, so that no node is built for them. The
    // declarations of a document type keep libxml2's own handlers.
    static xmlSAXHandler elements(startElementNsSAX2Func start, endElementNsSAX2Func end,
                                  xmlStructuredErrorFunc structured, errorSAXFunc message);
};

} // namespace mrk
