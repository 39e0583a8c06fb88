#pragma once

#include "gttool/NxElementTree.h"
#include "gttool/NxFontAttr.h"
#include "gttool/NxXmlPatch.h"
#include "nxcore/NxLine.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mrk {

class NxGtRegion;
struct NxGtFileMap;

// The target as it stands at one step of the build: its bytes, the tree the
// reader makes of them, where each element lies, and the changes made so far.
struct NxGtStage
{
    enum Result { Ok, Unreadable, NotWellFormed };

    // Position of a record in a region tree: child indices from the root.
    typedef std::vector<int> TreePath;

    struct Word
    {
        TreePath path;
        const NxFontAttr* record;
    };

    // Where a region of the page ends up: an element that stays (element),
    // or the index-th element of a change's markup (edit).
    struct Place
    {
        int element = -1;
        int edit = -1;
        int index = 0;
    };

    static const char regionTag[];
    static const char lineTag[];

    // The bytes are patch.source(); elements are known by their number in
    // document order (see NxXmlPatch).
    std::string name; // the file's name, for messages
    // The elements as the reader takes them: libxml2's tree when it reads
    // the bytes plainly, as a load does, else TinyXML's document.
    NxElementTree tree;
    TiXmlDocument doc;
    std::vector<TiXmlElement*> docElements; // of each number, when doc holds them
    NxXmlPatch patch;
    int pageElement = -1;

    // When set before open(), root is made the record a load reads, where
    // the walk that makes it is the same (rootIsPage then says so).
    bool readsAsPage = false;
    bool rootIsPage = false;
    NxFontAttr root; // the region tree the bytes read as
    std::map<TreePath, std::vector<int>> elements; // of each record
    std::vector<int> topLevel; // region elements directly under the page
    std::vector<Word> words;
    std::vector<NxLine> lines;

    bool matches = false; // the words are those the page was built from
    std::vector<int> wordOf; // per region of the page: its word among words, -1 for none
    std::vector<Place> places; // per region of the page
    std::vector<const NxGtRegion*> added;
    std::vector<size_t> addedIndex;

    // Reads text as the new state of the target.
    Result open(const std::string& text);
    // The same for text that map describes, from map instead of a parse:
    // root is then map's region tree. Takes text over when it returns true.
    // False, leaving text and the stage to open(), when text does not have
    // the map's digest or is not as the map has it, or when the map's tree is
    // not one element per record (it is read otherwise than as plain nesting).
    bool adopt(std::string& text, const NxGtFileMap& map);
    // The region tree the bytes read as: root, or the tree of adopt().
    const NxFontAttr& record() const { return kept ? *kept : root; }
    // Whether the elements came from a map rather than a parse.
    bool adopted() const { return kept != nullptr; }
    // Frees what the stage holds; it is empty afterwards.
    void release();
    // Makes the changes so far part of the bytes, so that the next steps see them.
    void settle();

    // An attribute's value as the reader takes it (references expanded);
    // false when e has none of that name.
    bool attribute(int e, const std::string& attributeName, std::string* value) const;
    // As TinyXML's QueryIntAttribute: value stays as it was unless the
    // attribute begins with a number.
    void intAttribute(int e, const std::string& attributeName, int* value) const;

    // The elements words[k] was read from (in elements); empty for none.
    const std::vector<int>& elementsOfWord(size_t k);

    // For each element, the index in words of the word it was read into; -1
    // for elements of no word.
    std::vector<int> wordOfElements() const;
    // The element whose start tag begins at start in the bytes; -1 for none.
    int elementAt(size_t start) const;

    // Region elements go before the text lines.
    int insertRegion(const TiXmlElement& region);

    // The words of a tree in the order the page lists them.
    static std::vector<Word> wordsOf(const NxFontAttr& root);
    static bool sameWords(const std::vector<Word>& a, const std::vector<Word>& b);

    // Child elements by local name; -1 when there is none.
    int firstChildNamed(int parent, const std::string& localName) const;
    std::vector<int> childrenNamed(int parent, const std::string& localName) const;
    // Every element of that name below parent, not looking inside a match.
    void collectNamed(int parent, const std::string& localName, std::vector<int>& found) const;

private:
    // Whether the root element has a Page child, before patch locates anything.
    bool hasPage() const;
    // Whether tree holds the elements patch located, name for name.
    bool matchesTree() const;

    std::unordered_map<const TiXmlElement*, int> docNumbers;
    std::shared_ptr<const NxFontAttr> kept;
    // Of each word, found once: a page has tens of thousands, and each
    // look-up of a path in elements compares paths all the way down.
    std::vector<const std::vector<int>*> wordElements;
};

} // namespace mrk
