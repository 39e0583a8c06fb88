#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace mrk {

class NxGtRegion;

// Where the word regions of a page stand in its reference text. Regions
// without text take no part; a region whose text has spaces (a text line of
// another tool's page) stands for each of its words. Split words ("exam/-ple") stand for one region
// per part ("exam-", "ple"). After a region that leaves the text the walk
// finds its way back by looking a few words ahead on both sides, so one typo,
// one missing or one extra region costs one mismatch, not the rest of the page.
class NxTextAlignment
{
public:
    // A part of a reference word: the whole word, or one piece of a split
    // word with "-" after every piece but the last.
    struct Part
    {
        QString text;
        int word = 0;   // index into the reference words
        int piece = 0;  // 0 for the first piece or a whole word
        int pieces = 1; // pieces of its word
    };

    // A word region that does not follow the text.
    struct Mismatch
    {
        int region = -1;  // index into the region list
        QString found;
        QString expected; // what the text has there; null when it has nothing left
    };

    // What a reference word looks like on the page so far.
    enum class WordState : quint8 { Open, Labelled, Differs };

    // Aligns the word regions of regions[0, end) (all when end < 0) with words.
    static NxTextAlignment align(const QStringList &words, const std::vector<NxGtRegion> &regions, int end = -1);

    // The reference words with the splits the page writes marked: word
    // regions "exam-" and "ple" where the text has "example" make it
    // "exam/-ple". Goes on past words that follow the text in no way.
    static QStringList withPageSplits(const QStringList &words, const std::vector<NxGtRegion> &regions);

    // The parts of words, in order.
    static QVector<Part> partsOf(const QStringList &words);

    // Words of the regions (a region with a text is one word, a line one per word).
    int wordRegions() const { return regionCount; }
    int matched() const { return regionCount - int(misses.size()); }
    bool follows() const { return misses.empty(); }
    const std::vector<Mismatch> &mismatches() const { return misses; }
    // Whether region index (into the region list) leaves the text.
    bool differs(int region) const;
    const QVector<Part> &parts() const { return partList; }
    // The part the next word region after the aligned ones is expected to
    // be; -1 when the text has nothing left.
    int nextPart() const { return next < partList.size() ? next : -1; }
    QString expectedNext() const { return nextPart() >= 0 ? partList[next].text : QString(); }
    // The reference word of the next part; -1 when none is left.
    int nextWord() const { return nextPart() >= 0 ? partList[next].word : -1; }
    // For each reference word: open, labelled by the page's regions, or
    // differing from them.
    const QVector<WordState> &wordStates() const { return states; }
    // The region labelled with reference word `word` (its first part), or -1.
    int regionOfWord(int word) const;
    // The region labelled with part `part`, or -1.
    int regionOfPart(int part) const;
    // The reference word region `region` stands for, or -1.
    int wordOfRegion(int region) const;

private:
    int regionCount = 0;
    std::vector<Mismatch> misses;
    QVector<Part> partList;
    int next = 0;
    QVector<WordState> states;
    // Region index -> part index (-1 = none), for every region of the list.
    std::vector<int> partOfRegion;
    std::vector<bool> regionDiffers;
};

} // namespace mrk
