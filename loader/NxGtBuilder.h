#pragma once

#include <QString>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "gttool/NxFontAttr.h"

namespace mrk {

class NxGT;
class NxGtRegion;
struct NxGtFileMap;
struct NxGtStage;

// Puts a page's changes into the staged bytes of its ground-truth file, one
// step at a time in the order of the file: the regions the page was built
// from, its words (kept, moved, changed, removed, added next to their
// neighbours), the page's attributes, its text lines and the Page element.
// Each step changes only what the page changed, so that everything else in
// the file stays byte for byte.
class NxGtBuilder
{
public:
    explicit NxGtBuilder(const NxGT& page);

    // Makes stage a new file: the frame and an empty Page element.
    bool startFresh(NxGtStage& stage, const std::string& name);
    // When the file's regions are not those the page was built from (it
    // changed since, or appeared), replaces them by those; true when regions
    // that were in the file went.
    bool replaceStaleRegions(NxGtStage& stage);
    // Starts copying the tree stage reads as, which a read back in place
    // (see readBack) changes: on a thread of its own while the file is patched.
    void copyAhead(const NxGtStage& stage);
    // After patch(): starts finding where the elements of the result lie,
    // for a read back in place, on a thread of its own while the result is made.
    void mapAhead(const NxGtStage& stage);
    // The remaining steps; haveFile false when stage holds a new file.
    void patch(NxGtStage& stage, bool haveFile);
    // Reads bytes, the result of the changes, as a load would, for
    // writtenSource(); false (error saying why) when they do not read back.
    bool readBack(NxGtStage& stage, const std::string& bytes);

    std::shared_ptr<const NxFontAttr> writtenSource() const { return source; }
    // Where the elements of the bytes read back lie; null when unknown.
    std::shared_ptr<NxGtFileMap> writtenMap() const { return map; }
    const std::vector<int>& writtenSourceWords() const { return sourceWords; }
    QString errorText() const { return error; }

private:
    // readBack() without parsing the bytes again, for changes that leave
    // the structure as it was (values and outlines of words, words taken
    // out): the tree read before with those words read anew. False when it
    // cannot tell.
    bool readBackInPlace(NxGtStage& stage, const std::string& bytes);
    // The word whose element lies at begin..end of bytes, read in a line of
    // its own as the file would read it; false when it does not read so.
    // name: the file's, for messages.
    bool readWord(const std::string& bytes, const std::string& name, const NxGtFileMap& map, size_t begin, size_t end, NxFontAttr& word) const;

    void ensureRootRegion(NxGtStage& stage);
    void reorderWords(NxGtStage& stage);
    void patchWords(NxGtStage& stage);
    void patchWord(NxGtStage& stage, int element, const NxGtRegion& was, const NxGtRegion& now);
    void setPageAttributes(NxGtStage& stage);
    void appendNewWords(NxGtStage& stage);
    void writeLines(NxGtStage& stage, bool haveFile);
    void setPageElement(NxGtStage& stage);

    const NxGT& page;
    QString error;
    std::shared_ptr<const NxFontAttr> source;
    std::vector<int> sourceWords;
    std::shared_ptr<NxGtFileMap> map;
    // Whether every change so far is one readBackInPlace() can follow: of a
    // word's values or outline, or a word taken out whole.
    bool inPlace = true;
    std::vector<std::pair<size_t, int>> rewritten; // word and its element, for each word whose values changed
    std::vector<size_t> removed;                    // words taken out, in order
    std::future<NxFontAttr> copied;                 // of copyAhead()
    std::future<std::shared_ptr<NxGtFileMap>> mapped; // of mapAhead()
    std::vector<int32_t> renumbered;                // of mapped: per element of the stage, its number in the map
};

} // namespace mrk
