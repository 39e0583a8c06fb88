/*
 * Turns the page elements of a ground-truth XML file into records and puts records back into such
 * a file. Reading goes through readPages, which picks the document (loaded, given or borrowed),
 * and pagesOf, which walks the pages; the records gather in data. Writing starts from data: it
 * either builds a whole new document or, through update, changes one element in the bytes of the
 * existing file. Both need a non-empty path, even when the document comes from the caller.
 */
#include "gttool/NxBaseXMLParser.h"

#include "gttool/NxFontAttr.h"
#include "gttool/NxLineXml.h"
#include "gttool/NxRecordXml.h"
#include "gttool/NxXmlFile.h"
#include "gttool/NxXmlPatch.h"
#include "gttool/NxXmlValue.h"
#include "nxcore/NxException.h"
#include "nxcore/NxRawFile.h"
#include "nxcore/NxRawName.h"

#include <memory>
#include <optional>
#include <unordered_map>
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


// No value means the attribute is absent. One that is there but empty does give a value, so
// pagesOf sets an empty file name for it.
std::optional<std::string> attributeOf(TiXmlElement* element, const std::string& name)
{
    if (const std::string* value = element->Attribute(name))
        return *value;
    return std::nullopt;
}

// Keeps the contract of the TinyXML overload, so that pagesOf compiles for either kind of tree.
// The first attribute with the name wins.
std::optional<std::string> attributeOf(NxTreeElement element, const std::string& name)
{
    const NxElementTree& tree = *element.tree;
    const NxElementTree::Attribute* a = tree.attributesOf(element.index);
    for (int i = 0, n = tree.attributeCount(element.index); i < n; ++i) {
        if (tree.text(a[i].name) == name)
            return std::string(tree.text(a[i].value));
    }
    return std::nullopt;
}

// Looks at direct children only. Without a match it gives a default-made Element, which has to
// test as false because callers check for it that way.
template <typename Element>
Element firstChildNamed(Element parent, const std::string& name)
{
    for (Element e = detail::firstChildElement(parent); e; e = detail::nextElement(e)) {
        if (localName(detail::elementName(e)) == name)
            return e;
    }
    return Element();
}

// One record per page element: the first named pageTag under root and its
// following siblings.
template <typename T, typename Element>
std::vector<T> pagesOf(Element root, const std::string& pageTag, const std::string& name)
{
    if (!root)
        throw NxXMLException(rootMessage(name), __LINE__, __FILE__);
    const Element page = firstChildNamed(root, pageTag);
    if (!page)
        throw NxXMLException(pageMessage(name), __LINE__, __FILE__);

    // One record carries on from page to page, as files written by earlier
    // versions expect.
    T record;
    std::vector<T> pages;
    for (Element element = page; element; element = detail::nextElement(element)) {
        if (const auto file = attributeOf(element, std::string("imageFilename")))
            record.setFilename(*file);
        int value = 0;
        if (const auto width = attributeOf(element, std::string("imageWidth"))) {
            // The setter runs only for a readable number. With an imageWidth of 800 on the first
            // page and none on the second, the second record still says 800.
            if (NxXmlValue::read(*width, value))
                record.setImageWidth(value);
        }
        if (const auto height = attributeOf(element, std::string("imageHeight"))) {
            if (NxXmlValue::read(*height, value))
                record.setImageHeight(value);
        }
        // The same record object has just been through the previous page, so its iteration state
        // must start afresh for this one.
        record.resetIterator();
        auto nothing = [](Element, NxXmlData*, NxXmlData*, int) { return 0; };
        walkElements(detail::firstChildElement(element), &record, false, 1, 0, name, nothing);
        // A page of ten thousand regions is costly to copy: only a record
        // that carries on to a following page is.
        if (detail::nextElement(element))
            pages.push_back(record);
        else
            pages.push_back(std::move(record));
    }
    return pages;
}

bool readFile(const std::string& path, std::string& bytes)
{
    // The path's bytes go to the system as they are, also when they are not UTF-8.
    const std::unique_ptr<QFile> file = NxRawFile::openForReading(NxRawName::decode(QByteArray::fromStdString(path)));
    if (!file)
        return false;
    const QByteArray all = file->readAll();
    // readAll cannot report a failure itself and returns whatever it got; the file's error state
    // tells a broken read from a complete one.
    if (file->error() != QFileDevice::NoError)
        return false;
    bytes = all.toStdString();
    return true;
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
void NxBaseXMLParser<T>::readPages(const std::string& pageTag)
{
    if (path.empty()) {
        throw NxFileEmptyException(
            "No path and/or name for the xml file is given, thus the ground truth data cannot be read.",
            __LINE__, __FILE__);
    }

    // Its destructor runs on every way out from here on, including exceptions from pagesOf. It
    // empties the parser's own document, not a borrowed one.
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
            return;
    }

    TiXmlDocument& source = borrowed ? *borrowed : document;
    // pagesOf finishes before data is touched, so an exception halfway through a file leaves the
    // earlier records as they were.
    std::vector<T> pages = pagesOf<T>(source.FirstChildElement(), pageTag, name);
    data.insert(data.end(), std::make_move_iterator(pages.begin()), std::make_move_iterator(pages.end()));
}

// Returns a copy of everything in data, not just this call's records: readPages appends, so
// reading a two-page file twice gives four.
template <typename T>
std::vector<T> NxBaseXMLParser<T>::read(std::string pageTag)
{
    readPages(pageTag);
    return data;
}

// Needs data to be empty beforehand, because the front record is returned while readPages adds at
// the back. The guard drops the pointer to doc on an exception too, so it cannot outlive the
// caller's document.
template <typename T>
T NxBaseXMLParser<T>::readFirst(TiXmlDocument& doc, const std::string& pageTag)
{
    struct Return {
        NxBaseXMLParser* parser;
        ~Return() { parser->borrowed = nullptr; }
    } giveBack{this};
    borrowed = &doc;
    readPages(pageTag);
    T first = data.empty() ? T() : std::move(data.front());
    data.clear();
    return first;
}

// Leaves data, document and borrowed alone. An empty tree has no element 0 to point at, so it gets
// index -1 instead.
template <typename T>
T NxBaseXMLParser<T>::readFirst(const NxElementTree& tree, const std::string& pageTag)
{
    if (path.empty()) {
        throw NxFileEmptyException(
            "No path and/or name for the xml file is given, thus the ground truth data cannot be read.",
            __LINE__, __FILE__);
    }
    std::vector<T> pages = pagesOf<T>(NxTreeElement{&tree, tree.empty() ? -1 : 0}, pageTag, name);
    return pages.empty() ? T() : std::move(pages.front());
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

// With createNew off, the existing file is patched if the first record has a tag and the file can
// be read and parsed. Otherwise a new file is built.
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

    std::string bytes;
    if (!createNew && !tag.empty() && readFile(path, bytes)) {
        // update scans these bytes and matches them with the document, so both must come from the
        // same converted text.
        bytes = NxXmlFile::storable(bytes);
        if (NxXmlFile::parse(bytes, name, document)) {
            update(bytes, tag);
            return;
        }
    }

    NxXmlFile::makeFrame(document, pcGtsId(), creator);
    TiXmlElement* root = document.FirstChildElement();
    // A new file for the first record only when updating.
    const size_t count = createNew || tag.empty() ? data.size() : 1;
    // For three records and a missing file, createNew writes three pages; an update with a
    // non-empty tag writes only the first.
    for (size_t i = 0; i < count; ++i) {
        T& record = data[i];
        std::string pageName;
        NxAttributeMap pageAttrs;
        record.getPageAttributes(pageName, pageAttrs);
        TiXmlElement* pageElement = makeElement(pageName, pageAttrs);
        if (!pageElement)
            continue;
        // From here the document owns pageElement and deletes it.
        root->LinkEndChild(pageElement);
        record.resetIterator();
        writeElement(pageElement, record);
    }
    store(NxXmlFile::save(document, path));
}

// Expects document to be parsed from exactly these bytes. match ties its elements to numbers in
// the patch, and the edits are made to the patch alone.
template <typename T>
void NxBaseXMLParser<T>::update(const std::string& bytes, const std::string& tag)
{
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
        throw NxXMLException(rootMessage(name), __LINE__, __FILE__);
    TiXmlElement* page = firstChildNamed(root, "Page");
    if (!page)
        throw NxXMLException(pageMessage(name), __LINE__, __FILE__);

    // The rest of the file is copied as it is: only the record's element
    // changes, and it goes to the end of the page.
    NxXmlPatch patch;
    std::unordered_map<const TiXmlElement*, int> number;
    if (!patch.scan(bytes) || !patch.match(document, number)) {
        throw NxXMLException("The xml file at " + name
                                 + " cannot be updated, since it is not well-formed enough to be changed in place.",
                             __LINE__, __FILE__);
    }
    // Only the first element with the record's tag goes; a page without one just gains the new
    // element.
    if (TiXmlElement* old = firstChildNamed(page, tag))
        patch.remove(number[old]);
    data[0].resetIterator();
    patch.append(number[page], {recordElement(data[0])});
    NxXmlFile::stampLastChange(patch);
    store(NxXmlFile::save(patch.result(), path));
}

template <typename T>
void NxBaseXMLParser<T>::store(bool saved)
{
    if (!saved) {
        throw NxFileNotFoundException(
            "The ground truth cannot be saved since the XML file to store it cannot be created: " + name,
            __LINE__, __FILE__);
    }
}

template <typename T>
void NxBaseXMLParser<T>::writeElement(TiXmlNode* parent, NxXmlData& record)
{
    writeRecord(parent, record);
}

// The caller owns the returned element until it is linked into a document. Entries with an empty
// name or value are dropped, and an empty element name gives null.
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

// Only a single record can lend its image name to the id; with none or several, the XML file's
// name is used.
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

// The member definitions are in this source file, so a further record type needs its own line here
// or its users fail to link.
template class NxBaseXMLParser<NxFontAttr>;
template class NxBaseXMLParser<NxLineXml>;

} // namespace mrk
