#pragma once

#include <string>

class TiXmlDocument;

namespace mrk {

struct NxElementTree;
class NxXmlPatch;

// Ceilings that keep a hostile or broken file from taking the memory or
// the time of the whole program. Files beyond them are refused before
// they are parsed.
struct NxXmlLimits {
    // Largest file read, in bytes. A page of 50,000 words as this program
    // writes it is 17 MB: libxml2's tree reads it in about 0.4 s into less
    // than six times its size, and a save takes about a second in the
    // writer thread. A file libxml2 declines goes to TinyXML, whose document
    // takes up to fifty times the file's size (a file of nothing but points):
    // 20 MB then take about 1 GB, half the ceiling of a decoded image.
    long long maxBytes = 20LL * 1024 * 1024;
    // Most attributes on one element: the XML parser checks every new
    // attribute against all earlier ones of its element.
    int maxAttributes = 1000;
};

// Loading, framing and saving of ground-truth documents, shared by the
// readers and writers of every record kind.
class NxXmlFile
{
public:
    // Deepest element nesting accepted; real pages need fewer than ten levels.
    // The XML parser recurses once per level, so deeper files are refused
    // before they reach it.
    static const int maxDepth = 1000;

    using Limits = NxXmlLimits;
    // The limits from the settings "NxLoader/maxGtFileMB" and
    // "NxLoader/maxAttributes"; a missing or non-positive value keeps the default.
    static Limits configuredLimits();

    // Parses the file at path into doc as UTF-8. Returns false when the file
    // is missing, unreadable, beyond the configured limits or not
    // well-formed; problem (when given) then says why in words for the user
    // ("it is not well-formed XML (...)"), and stays empty for a file that
    // does not exist. Files declaring another encoding hold 8-bit Latin-1
    // text and are converted. Throws NxXMLException (naming the file as
    // name) when the elements nest deeper than maxDepth. digest (when given)
    // receives the SHA-1 of the file's bytes in hex when the whole file was
    // read, also when they do not parse, and stays empty otherwise.
    static bool load(const std::string& path, const std::string& name, TiXmlDocument& doc,
                     std::string* problem = nullptr, std::string* digest = nullptr);
    // The same for a file read only for its records: tree receives its
    // elements when libxml2 reads it plainly (see NxElementTree), otherwise
    // doc is parsed as load() does and tree stays empty.
    static bool loadForReading(const std::string& path, const std::string& name, NxElementTree& tree,
                               TiXmlDocument& doc, std::string* problem = nullptr, std::string* digest = nullptr);

    // The same as loadForReading for bytes already in memory, with the
    // configured limits: tree receives the elements when libxml2 reads them
    // plainly, otherwise doc is parsed and tree stays empty.
    static bool parseForReading(const std::string& bytes, const std::string& name, NxElementTree& tree,
                                TiXmlDocument& doc, std::string* problem = nullptr);

    // The same for bytes already in memory, with the configured limits.
    static bool parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc,
                      std::string* problem = nullptr);
    // The same with the given limits.
    static bool parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc,
                      std::string* problem, const Limits& limits);

    // See NxXmlNesting::depth.
    static int nestingDepth(const std::string& bytes, int limit, int* mostAttributes = nullptr,
                            size_t* startTags = nullptr);

    // See NxPageFrame::make.
    static void makeFrame(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator);

    // Prints doc with TinyXML's printer and replaces the file at path
    // atomically. Returns false when the file cannot be written; why
    // (optional) then says what stopped it.
    static bool save(const TiXmlDocument& doc, const std::string& path, std::string* why = nullptr);
    static bool save(const std::string& bytes, const std::string& path, std::string* why = nullptr);

    // See NxXmlEncoding::storable.
    static std::string storable(const std::string& raw);

    // See NxPageFrame::stampLastChange.
    static void stampLastChange(NxXmlPatch& patch);

    // See NxPageFrame::pcGtsIdFor.
    static std::string pcGtsIdFor(const std::string& name);

private:
    // parse() on bytes of its own, which it turns into the parser's text in place.
    static bool loadInto(const std::string& path, const std::string& name, NxElementTree* tree,
                         TiXmlDocument& doc, std::string* problem, std::string* digest);
    // tree (when given) takes the elements instead of doc when it can.
    static bool parseOwned(std::string&& bytes, const std::string& name, TiXmlDocument& doc,
                           std::string* problem, const Limits& limits, NxElementTree* tree = nullptr);
};

} // namespace mrk
