#include "view/NxWordWalk.h"

#include "gttool/NxTrainData.h"

namespace mrk {

bool NxWordWalk::expects(const QString &text) const
{
    return k >= 0 && k < words.size() && words[k] == text;
}

int NxWordWalk::referenceIndex() const
{
    int i = k - extra;
    if (parts > 0)
        i += lastParts - 1;
    return i;
}

QString NxWordWalk::expected() const
{
    return k >= 0 && k < words.size() ? words[k] : QString();
}

namespace {

// Expands words[k] in place when it is a split word; returns the parts added.
int expandAt(QStringList &words, int k)
{
    const QStringList pieces = words[k].split(QStringLiteral("/-"), Qt::KeepEmptyParts);
    const int n = pieces.size();
    if (n < 2)
        return 0;
    words[k] = pieces[0] + QLatin1Char('-');
    for (int p = 1; p < n; ++p)
        words.insert(k + p, p < n - 1 ? pieces[p] + QLatin1Char('-') : pieces[p]);
    return n - 1;
}

} // namespace

QString NxWordWalk::expectedAt(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                               int index)
{
    // Position by position: a word that differs further up still takes its
    // place, so the guess stays in step with the page.
    QStringList words = referenceWords;
    int k = 0;
    for (int i = 0; i < index && i < int(regions.size()); ++i) {
        if (regions[size_t(i)].text.empty())
            continue;
        if (k >= words.size())
            return QString();
        expandAt(words, k);
        ++k;
    }
    if (k >= words.size())
        return QString();
    expandAt(words, k);
    return words[k];
}

NxWordWalk NxWordWalk::run(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                           bool stopAtSelected)
{
    NxWordWalk walk;
    walk.words = referenceWords;

    for (size_t idx = 0; idx < regions.size(); ++idx) {
        const NxGtRegion &r = regions[idx];
        if (r.text.empty())
            continue;
        const QString text = QString::fromStdString(r.text);

        // More word regions than reference words: nothing left to compare
        // against, so the page no longer follows the text here.
        if (walk.k >= walk.words.size()) {
            walk.stopped = int(idx);
            walk.atSelected = stopAtSelected && r.selected;
            return walk;
        }

        const QStringList pieces = walk.words[walk.k].split(QStringLiteral("/-"), Qt::KeepEmptyParts);
        const int n = pieces.size();
        walk.lastParts = qMax(walk.lastParts - 1, 0);
        if (n > 1) {
            walk.words[walk.k] = pieces[0] + QLatin1Char('-');
            for (int p = 1; p < n; ++p) {
                const QString part = (p < n - 1) ? pieces[p] + QLatin1Char('-') : pieces[p];
                walk.words.insert(walk.k + p, part);
            }
            walk.extra += n - 1;
            walk.lastParts = n;
            walk.parts = n;
        }
        if (walk.lastParts == 0)
            walk.parts = 0;

        const bool atSelected = stopAtSelected && r.selected;
        if (atSelected || walk.words[walk.k] != text) {
            walk.stopped = int(idx);
            walk.atSelected = atSelected;
            return walk;
        }
        ++walk.k;
    }
    return walk;
}

} // namespace mrk
