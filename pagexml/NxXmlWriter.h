#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <vector>

namespace mrk {

// The one writer of new PAGE and ALTO files: builds a libxml2 document
// element by element and prints it in UTF-8, one element per line with four
// spaces of indentation per level, elements holding only text on one line,
// empty elements in the short form. The files other tools' pages are patched
// into go through libxml2 as well (NxPagePatcher), so every PAGE and ALTO
// byte the program writes comes from one library.
class NxXmlWriter
{
public:
    NxXmlWriter();
    ~NxXmlWriter();
    NxXmlWriter(const NxXmlWriter&) = delete;
    NxXmlWriter& operator=(const NxXmlWriter&) = delete;

    // Opens an element inside the open one (the root first); the attributes
    // that follow go to it.
    void start(const char* name);
    // An element without content inside the open one; the attributes that
    // follow go to it.
    void empty(const char* name);
    // An element holding only text, inside the open one.
    void textElement(const char* name, const QString& text);
    // On the element opened or added last.
    void attribute(const char* name, const QString& value);
    // A namespace declaration on the root; prefix null for the default namespace.
    void declareNamespace(const char* href, const char* prefix);
    void end();

    // The document as bytes, declaration first.
    QByteArray finish();

private:
    xmlNode* add(const char* name);

    xmlDoc* doc;
    std::vector<xmlNode*> open;
    xmlNode* last = nullptr;
};

} // namespace mrk
