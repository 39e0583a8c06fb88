#pragma once

#include "gttool/NxXmlData.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace mrk {

struct NxElementTree;

// Reads and writes one ground-truth file for records of type T (NxFontAttr
// or NxLineXml). It knows nothing of the records: it walks the XML tree and
// trades element names and attribute maps with them. Files are read in any of
// the encodings older versions wrote and always written as UTF-8.
template <typename T>
class NxBaseXMLParser
{
public:
    NxBaseXMLParser(std::string folder, std::string fileName);
    virtual ~NxBaseXMLParser();

    // Reads one record per page element (pageTag and its following siblings).
    // A missing or damaged file yields no records and no exception.
    virtual std::vector<T> read(std::string pageTag);
    // The same from doc, a document already parsed once (by another reader or
    // by the caller): it is neither read from the file again nor copied.
    virtual std::vector<T> readDocument(TiXmlDocument& doc, std::string pageTag);
    // The first record read from doc (a default one when there is none),
    // handed over without a copy; the parser keeps no records of it.
    T readFirst(TiXmlDocument& doc, const std::string& pageTag);
    // The same from the elements of a file read for its records only.
    T readFirst(const NxElementTree& tree, const std::string& pageTag);
    // createNew: a fresh file with every record; otherwise the first record
    // replaces its element in the existing file and all else is kept.
    virtual void write(bool createNew);
    virtual TiXmlDocument getDocument() const;
    // The next reads parse doc instead of the file.
    virtual void setDocument(const TiXmlDocument& doc);
    virtual void clearDocument();
    virtual void addData(const T& record);
    virtual void setData(const std::vector<T>& records);
    // The first record, or a default one when nothing was read.
    virtual T getFirst() const;
    virtual void setKeepDocument(bool keep);
    virtual std::vector<T> getData() const;

private:
    // Appends one record per page element to data (see read()).
    void readPages(const std::string& pageTag);
    void writeElement(TiXmlNode* parent, NxXmlData& record);
    // Replaces the record's element in the file's bytes, keeping all else.
    void update(const std::string& bytes, const std::string& tag);
    // Throws when the file could not be written.
    void store(bool saved);
    static TiXmlElement* makeElement(const std::string& elementName, const NxAttributeMap& attrs);
    std::string pcGtsId() const;

    std::string name;            // XML file name, without folder
    std::string path;            // folder + "/" + name; empty when either is missing
    std::vector<T> data;         // one record per page element
    TiXmlDocument document;
    bool keepDocument = false;   // keep document after reading
    bool documentGiven = false;  // parse document instead of the file
    TiXmlDocument* borrowed = nullptr; // parse this instead of document, during readDocument
    std::string creator = "Kestrelworks";
};

} // namespace mrk
