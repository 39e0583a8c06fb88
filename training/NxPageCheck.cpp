/*
 * Compares the texts of a page's regions with its reference text and sums the result up as flags,
 * counts and one message. of() takes the words from referenceText(), aligns them with the regions
 * once and reads its results off that single alignment.
 */
#include "training/NxPageCheck.h"

#include "gttool/NxCorpusTexts.h"
#include "gttool/NxGT.h"
#include "gttool/NxTextAlignment.h"

namespace mrk {

NxPageText NxPageCheck::referenceText(const QFileInfo& image, const NxGT& page, const NxCorpusTexts& corpus)
{
    NxPageText text = corpus.textFor(image.absoluteFilePath());
    text.words = NxTextAlignment::withPageSplits(text.words, page.regions);
    return text;
}

NxPageCheck NxPageCheck::of(const QFileInfo& image, const NxGT& page, const NxCorpusTexts& corpus)
{
    NxPageCheck check;
    const NxPageText text = referenceText(image, page, corpus);
    check.hasReference = text.hasText();
    check.source = text.shownLabel();
    const NxTextAlignment alignment = NxTextAlignment::align(text.words, page.regions);
    check.words = alignment.wordRegions();
    check.follows.assign(page.regions.size(), false);
    // A region without a text stays false here, so a false flag alone does not mean a wrong word.
    for (size_t i = 0; i < page.regions.size(); ++i)
        check.follows[i] = check.hasReference && !page.regions[i].text.empty() && !alignment.differs(int(i));
    check.following = check.hasReference ? alignment.matched() : 0;
    if (check.words == 0)
        return check;
    if (!check.hasReference) {
        check.mismatch = text.problem.isEmpty() ? QString("no reference text") : "no reference text: " + text.problem;
        return check;
    }
    if (alignment.follows())
        return check;
    const NxTextAlignment::Mismatch& m = alignment.mismatches().front();
    check.firstMismatch = m.region;
    // The message counts regions from 1 while firstMismatch counts from 0: index 4 reads "region
    // 5". The three texts go in with one arg() call, so a "%2" inside a word is not taken for a
    // placeholder.
    check.mismatch = QString("region %1 reads \"%2\", %3 has %4")
                         .arg(m.region + 1)
                         .arg(m.found, check.source,
                              m.expected.isNull() ? QString("nothing left for it") : "\"" + m.expected + "\"");
    return check;
}

} // namespace mrk
