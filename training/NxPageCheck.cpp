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
    return withSplits(built.split(QLatin1Char(' '), Qt::SkipEmptyParts), page);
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
        check.mismatch = "the page's name gives no reference text";
        return check;
    }
    const NxWordWalk walk = NxWordWalk::run(words, page.regions, false);
    if (walk.passed())
        return check;
    check.firstMismatch = walk.stopped;
    const QString found = QString::fromStdString(page.regions[size_t(walk.stopped)].text);
    const QString expected = walk.expected();
    check.mismatch = expected.isEmpty()
                         ? QString("region %1 reads \"%2\", but the text has no word left for it")
                               .arg(walk.stopped + 1)
                               .arg(found)
                         : QString("region %1 reads \"%2\" where the text has \"%3\"")
                               .arg(walk.stopped + 1)
                               .arg(found, expected);
    return check;
}

} // namespace mrk
