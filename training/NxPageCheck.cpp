#include "training/NxPageCheck.h"

#include "gttool/NxGT.h"
#include "gttool/NxReferenceTexts.h"
#include "gttool/NxWordWalk.h"

namespace mrk {

QStringList NxPageCheck::referenceWords(const QFileInfo& image, const NxGT& page)
{
    // The texts as built, not the shared ones: those carry the splits of
    // whichever page was loaded last, and pages are checked side by side.
    const QString built = referenceFragments(textNumber(image)).join(QLatin1Char(' '));
    return withSplits(built.split(QLatin1Char(' '), Qt::SkipEmptyParts), page, SplitWalk::PastMismatches);
}

NxPageCheck NxPageCheck::of(const QFileInfo& image, const NxGT& page)
{
    NxPageCheck check;
    const QStringList words = referenceWords(image, page);
    check.hasReference = !words.isEmpty();
    check.follows = NxWordWalk::follows(words, page.regions);
    for (size_t i = 0; i < page.regions.size(); ++i) {
        if (page.regions[i].text.empty())
            continue;
        ++check.words;
        check.following += check.follows[i] ? 1 : 0;
    }
    if (check.words == 0)
        return check;
    if (!check.hasReference) {
        check.mismatch = "The name of this page gives no reference text.";
        return check;
    }
    const NxWordWalk walk = NxWordWalk::run(words, page.regions, false);
    if (walk.passed())
        return check;
    check.firstMismatch = walk.stopped;
    check.mismatch = walk.describe(QString("reference text %1").arg(textNumber(image)), words, page.regions);
    return check;
}

} // namespace mrk
