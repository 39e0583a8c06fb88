#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace mrk {

class NxGtRegion;

// Where the word texts of a page stop following its reference text.
// The reference words are expanded in place as split words ("exam/-ple")
// are reached, so that each part lines up with one word region.
struct NxWordWalk
{
    // Reference words, split words expanded as far as the walk got.
    QStringList words;
    // Position in words of the word expected next.
    int k = 0;
    // Entries the expansions have added so far.
    int extra = 0;
    // Parts of the last expanded word still ahead, counting down to 0.
    int lastParts = 0;
    // Part count of the last expanded word while lastParts is above 0, else 0.
    int parts = 0;
    // Index into the region list where the walk stopped; -1 = it passed every region.
    int stopped = -1;
    // The walk stopped at the selected region, not at a mismatch.
    bool atSelected = false;

    bool passed() const { return stopped < 0; }
    // Whether a word was expected where the walk stopped and equals text.
    bool expects(const QString &text) const;
    // Index of the stopped-at word in the unexpanded reference list; every
    // part of a split word maps back to the same index.
    int referenceIndex() const;

    // The reference word (or part of a split word) expected where the walk
    // stopped; empty when the text has no word left there.
    QString expected() const;

    // What the word check says where the walk stopped (it must have
    // stopped at a mismatch): which region reads what, what reference text
    // textNumber (whose words are referenceWords) expects there, and why
    // where it can tell.
    QString describe(const QString &textName, const QStringList &referenceWords, const std::vector<NxGtRegion> &regions) const;

    // Runs the walk over regions; regions without text take no part. With
    // stopAtSelected the walk also stops at the selected region.
    static NxWordWalk run(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                          bool stopAtSelected = true);

    // The word the reference text expects at region `index`, counting the
    // word regions before it (a part such as "exam-" for a split word);
    // empty when the text has no word left for it.
    static QString expectedAt(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                              int index);
};

} // namespace mrk
