/*
 * Builds the XML around a page's content and keeps its change time current. A new document is
 * assembled as a TinyXML tree, while an existing file is changed through a patch, so only the
 * LastChange entry is touched. Both ways take their time from the same helper and so write the
 * same format.
 */
#include "gttool/NxPageFrame.h"

#include "gttool/NxRecordXml.h"
#include "gttool/NxXmlPatch.h"

#include <tinyxml.h>

#include <ctime>
#include <memory>

namespace mrk {

namespace {

const char pageNamespace[] = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2010-03-19";
const char schemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// Local time without a zone offset, for example 2024-05-01T09:30:00; its 19 characters and the
// terminator fit the buffer.
std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The caller owns the returned element until it links it into a tree, which then deletes it.
TiXmlElement* textElement(const char* name, const std::string& text)
{
    TiXmlElement* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text));
    return element;
}

} // namespace

void NxPageFrame::make(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator)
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

    // Taken once so that Created and LastChange are equal in a new file.
    const std::string now = timestamp();
    TiXmlElement* metadata = new TiXmlElement("Metadata");
    metadata->LinkEndChild(textElement("Creator", creator));
    metadata->LinkEndChild(textElement("Created", now));
    metadata->LinkEndChild(textElement("LastChange", now));
    root->LinkEndChild(metadata);
}

void NxPageFrame::stampLastChange(NxXmlPatch& patch)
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
    // Keeps the file's own namespace prefix: for "pc:Metadata" the 11 characters less the 8 of the
    // local name leave "pc:", giving "pc:LastChange".
    const std::string prefix = name.substr(0, name.size() - localName(name).size());
    const std::unique_ptr<TiXmlElement> element(textElement((prefix + "LastChange").c_str(), now));
    // The vector holds a copy; the unique_ptr still frees the original.
    const std::vector<TiXmlElement> stamp{*element};
    int after = patch.firstChild(metadata, "Created");
    if (after < 0)
        after = patch.firstChild(metadata, "Creator");
    if (after >= 0)
        patch.insertAfter(after, stamp);
    else
        patch.prepend(metadata, stamp);
}

std::string NxPageFrame::pcGtsIdFor(const std::string& name)
{
    // "scan.01.png" gives "pc-scan.01"; a name without a dot is kept whole.
    const size_t dot = name.rfind('.');
    return "pc-" + (dot == std::string::npos ? name : name.substr(0, dot));
}

} // namespace mrk
