#include "gttool/NxBaseXMLParser.h"

#include "gttool/NxFontAttr.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxException.h"

#include <memory>
#include <utility>

namespace mrk {

namespace {

std::string rootMessage(const std::string& name)
{
    return "The xml file at " + name
           + " cannot be parsed, since the data is not complete: \"root\" node is not valid/defined.";
}

std::string pageMessage(const std::string& name)
{
    return "The xml file at " + name
           + " cannot be parsed, since the xml is not complete: the \"page\" node is not valid/defined.";
}

} // namespace

template <typename T>
NxBaseXMLParser<T>::NxBaseXMLParser(std::string folder, std::string fileName)
    : name(std::move(fileName))
{
    // Without a folder the path would point at the file system root.
    if (!folder.empty() && !name.empty())
        path = folder + "/" + name;
}

template <typename T>
NxBaseXMLParser<T>::~NxBaseXMLParser() = default;

template <typename T>
std::vector<T> NxBaseXMLParser<T>::read(std::string pageTag)
{
    if (path.empty()) {
        throw NxFileEmptyException(
            "No path and/or name for the xml file is given, thus the ground truth data cannot be read.",
            __LINE__, __FILE__);
    }

    struct DocumentRelease {
        NxBaseXMLParser* parser;
        ~DocumentRelease()
        {
            if (!parser->keepDocument)
                parser->document.Clear();
        }
    } release{this};

    if (!documentGiven && !borrowed) {
        document.Clear();
        if (!NxXmlFile::load(path, name, document))
            return data;
    }

    TiXmlDocument& source = borrowed ? *borrowed : document;
    TiXmlElement* root = source.FirstChildElement();
    if (!root)
        throw NxXMLException(rootMessage(name), __LINE__, __FILE__);
    TiXmlElement* page = root->FirstChildElement(pageTag);
    if (!page)
        throw NxXMLException(pageMessage(name), __LINE__, __FILE__);

    // One record carries on from page to page, as files written by earlier
    // versions expect.
    T record;
    std::vector<T> pages;
    for (TiXmlElement* element = page; element; element = element->NextSiblingElement()) {
        if (const std::string* file = element->Attribute(std::string("imageFilename")))
            record.setFilename(*file);
        int value = 0;
        if (const std::string* width = element->Attribute(std::string("imageWidth"))) {
            if (NxXmlValue::read(*width, value))
                record.setImageWidth(value);
        }
        if (const std::string* height = element->Attribute(std::string("imageHeight"))) {
            if (NxXmlValue::read(*height, value))
                record.setImageHeight(value);
        }
        record.resetIterator();
        readElement(element->FirstChildElement(), &record, false, 1);
        pages.push_back(record);
    }
    data.insert(data.end(), pages.begin(), pages.end());
    return data;
}

template <typename T>
std::vector<T> NxBaseXMLParser<T>::readDocument(TiXmlDocument& doc, std::string pageTag)
{
    struct Return {
        NxBaseXMLParser* parser;
        ~Return() { parser->borrowed = nullptr; }
    } giveBack{this};
    borrowed = &doc;
    return read(std::move(pageTag));
}

template <typename T>
void NxBaseXMLParser<T>::readElement(TiXmlElement* node, NxXmlData* target, bool force, int depth)
{
    // A document handed in with setDocument was never measured.
    if (depth > NxXmlFile::maxDepth) {
        throw NxXMLException("The xml file at " + name
                                 + " cannot be parsed, since its elements are nested more than "
                                 + std::to_string(NxXmlFile::maxDepth) + " levels deep.",
                             __LINE__, __FILE__);
    }
    for (TiXmlElement* element = node; element; element = element->NextSiblingElement()) {
        const std::string& elementName = element->ValueStr();
        const std::string tag = target->getTag();
        if (!force && !tag.empty() && elementName != tag)
            continue;

        NxAttributeMap attrs;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            attrs[a->NameTStr()] = a->ValueStr();

        bool descend = false;
        NxXmlData* receiver = target->fromAttributeMap(elementName, attrs, descend);
        if (element->FirstChild() && receiver && descend)
            readElement(element->FirstChildElement(), receiver, true, depth + 1);
    }
}

template <typename T>
void NxBaseXMLParser<T>::write(bool createNew)
{
    if (path.empty()) {
        throw NxFileEmptyException(
            "No path and/or name for the xml file is given, thus the ground truth data cannot be saved.",
            __LINE__, __FILE__);
    }
    if (data.empty()) {
        throw NxException("Since the ground truth object not defined, the ground truth data cannot be saved. ",
                          __LINE__, __FILE__);
    }

    const std::string tag = data[0].getTag();
    document.Clear();

    if (!createNew && !tag.empty()) {
        // Reading the file first keeps what other tools and the other record
        // kind put under Page, and the dates of the metadata.
        if (NxXmlFile::load(path, name, document)) {
            NxXmlFile::declareUtf8(document);
        } else {
            NxXmlFile::makeFrame(document, pcGtsId(), creator);
            std::string pageName;
            NxAttributeMap pageAttrs;
            data[0].getPageAttributes(pageName, pageAttrs);
            if (TiXmlElement* pageElement = makeElement(pageName, pageAttrs))
                document.FirstChildElement()->LinkEndChild(pageElement);
        }

        TiXmlElement* root = document.FirstChildElement();
        if (!root)
            throw NxXMLException(rootMessage(name), __LINE__, __FILE__);
        TiXmlElement* page = root->FirstChildElement("Page");
        if (!page)
            throw NxXMLException(pageMessage(name), __LINE__, __FILE__);

        if (TiXmlElement* old = page->FirstChildElement(tag))
            page->RemoveChild(old);
        data[0].resetIterator();
        writeElement(page, data[0]);
    } else {
        NxXmlFile::makeFrame(document, pcGtsId(), creator);
        TiXmlElement* root = document.FirstChildElement();
        for (T& record : data) {
            std::string pageName;
            NxAttributeMap pageAttrs;
            record.getPageAttributes(pageName, pageAttrs);
            TiXmlElement* pageElement = makeElement(pageName, pageAttrs);
            if (!pageElement)
                continue;
            root->LinkEndChild(pageElement);
            record.resetIterator();
            writeElement(pageElement, record);
        }
    }

    if (!NxXmlFile::save(document, path)) {
        throw NxFileNotFoundException(
            "The ground truth cannot be saved since the XML file to store it cannot be created: " + name,
            __LINE__, __FILE__);
    }
}

template <typename T>
void NxBaseXMLParser<T>::writeElement(TiXmlNode* parent, NxXmlData& record)
{
    for (;;) {
        std::string elementName;
        NxAttributeMap attrs;
        int level = 0;
        NxXmlData* child = record.nextElement(elementName, attrs, level);
        if (elementName.empty() && !child)
            return;

        std::unique_ptr<TiXmlElement> element(makeElement(elementName, attrs));
        // The record's next steps are this element's content.
        if (element && level == 1)
            writeElement(element.get(), record);
        // A child record is written in place, into the current parent.
        if (child)
            writeElement(parent, *child);
        if (element) {
            parent->LinkEndChild(element.release());
            if (level == -1)
                return;
        }
    }
}

template <typename T>
TiXmlElement* NxBaseXMLParser<T>::makeElement(const std::string& elementName, const NxAttributeMap& attrs)
{
    if (elementName.empty())
        return nullptr;
    TiXmlElement* element = new TiXmlElement(elementName);
    for (const auto& entry : attrs) {
        if (!entry.first.empty() && !entry.second.empty())
            element->SetAttribute(entry.first, entry.second);
    }
    return element;
}

template <typename T>
std::string NxBaseXMLParser<T>::pcGtsId() const
{
    return NxXmlFile::pcGtsIdFor(data.size() == 1 ? data[0].getFilename() : name);
}

template <typename T>
TiXmlDocument NxBaseXMLParser<T>::getDocument() const
{
    return document;
}

template <typename T>
void NxBaseXMLParser<T>::setDocument(const TiXmlDocument& doc)
{
    document = doc;
    documentGiven = true;
}

template <typename T>
void NxBaseXMLParser<T>::clearDocument()
{
    document.Clear();
}

template <typename T>
void NxBaseXMLParser<T>::addData(const T& record)
{
    data.push_back(record);
}

template <typename T>
void NxBaseXMLParser<T>::setData(const std::vector<T>& records)
{
    data = records;
}

template <typename T>
T NxBaseXMLParser<T>::getFirst() const
{
    return data.empty() ? T() : data.front();
}

template <typename T>
void NxBaseXMLParser<T>::setKeepDocument(bool keep)
{
    keepDocument = keep;
}

template <typename T>
std::vector<T> NxBaseXMLParser<T>::getData() const
{
    return data;
}

template class NxBaseXMLParser<NxFontAttr>;
template class NxBaseXMLParser<NxLineXml>;

} // namespace mrk
