#pragma once

// What reading a text's records gives through TinyXML's tree and through an
// NxElementTree, in a form that compares: the records as they would be
// written, or the message of the exception the read threw.

#include "gttool/NxBaseXMLParser.h"
#include "gttool/NxElementTree.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
#include "nxcore/NxException.h"

#include <tinyxml.h>

#include <string>

namespace elementtree_check {

inline std::string written(NxXmlData &record)
{
    TiXmlPrinter printer;
    mrk::recordElement(record).Accept(&printer);
    return printer.Str();
}

template <typename Source>
std::string recordsOf(Source &source)
{
    std::string out;
    try {
        mrk::NxBaseXMLParser<NxFontAttr> regions("folder", "page_attributes.xml");
        NxFontAttr root = regions.readFirst(source, "Page");
        out += written(root);
        mrk::NxBaseXMLParser<NxLineXml> lines("folder", "page_attributes.xml");
        NxLineXml line = lines.readFirst(source, "Page");
        out += "\n" + written(line);
    } catch (const NxException &e) {
        out += std::string("thrown: ") + e.what();
    }
    return out;
}

// Parses text (UTF-8, "\n" line ends) as the program's TinyXML path does.
inline bool parseWithTinyXml(const std::string &text, TiXmlDocument &doc)
{
    std::string padded = text;
    padded.append(8, '\0');
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !doc.Error();
}

} // namespace elementtree_check
