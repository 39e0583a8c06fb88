#pragma once

#include <string>

class TiXmlDocument;

namespace mrk {

class NxXmlPatch;

// Loading, framing and saving of ground-truth documents, shared by the
// readers and writers of every record kind.
class NxXmlFile
{
public:
    // Deepest element nesting accepted; real pages need fewer than ten levels.
    // The XML parser recurses once per level, so deeper files are refused
    // before they reach it.
    static const int maxDepth = 1000;

    // Parses the file at path into doc as UTF-8. Returns false when the file
    // is missing, unreadable or not well-formed. Files declaring another
    // encoding hold 8-bit Latin-1 text and are converted. Throws NxXMLException
    // (naming the file as name) when the elements nest deeper than maxDepth.
    static bool load(const std::string& path, const std::string& name, TiXmlDocument& doc);

    // The same for bytes already in memory.
    static bool parse(const std::string& bytes, const std::string& name, TiXmlDocument& doc);

    // The element nesting depth of an XML text, stopping early once it
    // exceeds limit. Never below the depth the parser would reach.
    static int nestingDepth(const std::string& bytes, int limit);

    // Replaces doc by the PAGE frame: declaration, PcGts root and Metadata
    // with the current local time.
    static void makeFrame(TiXmlDocument& doc, const std::string& pcGtsId, const std::string& creator);


    // Prints doc with TinyXML's printer and replaces the file at path
    // atomically. Returns false when the file cannot be written; why
    // (optional) then says what stopped it.
    static bool save(const TiXmlDocument& doc, const std::string& path, std::string* why = nullptr);
    static bool save(const std::string& bytes, const std::string& path, std::string* why = nullptr);

    // The bytes a save patches: a file in UTF-16, or declared so but holding
    // 8-bit text as older versions wrote it, becomes UTF-8 with a declaration
    // that says so; any other file stays as it is.
    static std::string storable(const std::string& raw);

    // Sets the LastChange of the document's Metadata to now (adding it when
    // the Metadata has none).
    static void stampLastChange(NxXmlPatch& patch);

    // "pc-" + name cut before its last dot.
    static std::string pcGtsIdFor(const std::string& name);
};

} // namespace mrk
