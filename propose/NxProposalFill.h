#pragma once

#include "gttool/NxGT.h"
#include "propose/NxWordProposal.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace mrk {

// Fits proposals into a page that may already have some of its words: the
// words the page holds are kept, proposals fill in only the ones it lacks,
// and each new region takes its place in the page's word order.
class NxProposalFill
{
public:
    // For each region of the page, the position of the word of the text it
    // holds (a split word's halves both give the word's), or -1.
    static std::vector<int> heldWords(const NxGT& page, const QStringList& words);

    // The proposals for words the page does not hold yet, without those over
    // a region the page already has.
    static QList<NxWordProposal> missingOnly(const NxGT& page, const QStringList& words,
                                             const QList<NxWordProposal>& proposals);

    // Where a region for the word at wordIndex goes in the page's regions:
    // after the regions of the words before it; at the end for -1.
    static int insertionIndex(const NxGT& page, const QStringList& words, int wordIndex);

    // The region a proposal becomes: an upright rectangle drawn in the view
    // (kind 0) with the proposal's word and the content type given.
    static NxGtRegion regionOf(const NxWordProposal& proposal, int contentType);

    // Adds the proposals to the page, each in its place; the page's own
    // regions keep their order. Proposals come in the page's order, as the
    // alignment gives them. `found`, all the finder proposed, places the
    // regions that hold no word of the text by the word seen over them.
    static void addTo(NxGT* page, const QStringList& words, const QList<NxWordProposal>& proposals, int contentType,
                      const QList<NxWordProposal>& found = {});

    // Intersection over union of two boxes.
    static double overlap(const QRectF& a, const QRectF& b);
};

} // namespace mrk
