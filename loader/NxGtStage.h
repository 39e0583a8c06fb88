#pragma once

#include "gttool/NxFontAttr.h"
#include "gttool/NxXmlPatch.h"
#include "nxcore/NxLine.h"

#include <tinyxml.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace mrk {

class NxGtRegion;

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

    std::string name; // the file's name, for messages
    std::string bytes;
    TiXmlDocument doc;
    NxXmlPatch patch;
    std::unordered_map<const TiXmlElement*, int> number;
    TiXmlElement* pageElement = nullptr;

    NxFontAttr root; // the region tree the bytes read as
    std::map<TreePath, std::vector<TiXmlElement*>> elements; // of each record
    std::unordered_map<const TiXmlElement*, TreePath> pathOf;
    std::vector<TiXmlElement*> topLevel; // region elements directly under the page
    std::vector<Word> words;
    std::vector<NxLine> lines;

    bool matches = false; // the words are those the page was built from
    std::vector<int> wordOf; // per region of the page: its word among words, -1 for none
    std::vector<Place> places; // per region of the page
    std::vector<const NxGtRegion*> added;
    std::vector<size_t> addedIndex;

    // Reads text as the new state of the target.
    Result open(const std::string& text);
    // Makes the changes so far part of the bytes, so that the next steps see them.
    void settle();

    int numberOf(const TiXmlElement* element) const { return number.at(element); }

    // Region elements go before the text lines.
    int insertRegion(const TiXmlElement& region);

    // The words of a tree in the order the page lists them.
    static std::vector<Word> wordsOf(const NxFontAttr& root);
    static bool sameWords(const std::vector<Word>& a, const std::vector<Word>& b);

    static TiXmlElement* firstChildNamed(TiXmlElement* parent, const std::string& name);
    static std::vector<TiXmlElement*> childrenNamed(TiXmlElement* parent, const std::string& name);
    // Every element of that name below parent, not looking inside a match.
    static void collectNamed(TiXmlElement* parent, const std::string& name, std::vector<TiXmlElement*>& found);
};

} // namespace mrk
