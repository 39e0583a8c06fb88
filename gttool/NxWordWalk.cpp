/*
 * Follows a page's word regions through its reference text one by one, without looking for a way
 * back after a mismatch. run compares each text, expanding split words as it reaches them, and
 * leaves its position in the struct; referenceIndex, expected and describe then explain that
 * position. expectedAt goes by position alone and ignores whether the earlier words read right.
 */
#include "gttool/NxWordWalk.h"

#include "gttool/NxTrainData.h"

#include <QCoreApplication>

namespace mrk {

namespace {

// The check's messages keep the translation context of the window that shows them.
QString tr(const char *text)
{
    return QCoreApplication::translate("NxWordCheck", text);
}

} // namespace

// After a walk that used up the text, k equals the size of words, so the range check makes this
// false.
bool NxWordWalk::expects(const QString &text) const
{
    return k >= 0 && k < words.size() && words[k] == text;
}

// With "the", "exam/-ple", "is" the expanded list is "the", "exam-", "ple", "is" and extra is 1.
// At "exam-" lastParts is 2, giving 1 - 1 + 1 = 1; at "ple" it is 1, giving 2 - 1 + 0 = 1; at "is"
// parts is 0, giving 3 - 1 = 2.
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
    // k must lie inside words. A second call on the same position changes nothing, because the
    // pieces no longer hold the marker; walkPositions relies on this when a region without text
    // leaves k where it is.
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

namespace {

// Position by position: a word that differs further up still takes its
// place, so the guess stays in step with the page. Calls expected(i, word)
// for regions 0 to count - 1 and returns the word expected after them.
template <typename Visit>
QString walkPositions(QStringList words, const std::vector<NxGtRegion> &regions, int count, Visit expected)
{
    int k = 0;
    for (int i = 0; i < count && i < int(regions.size()); ++i) {
        // The text is used up: the remaining regions are still visited, with a null word.
        if (k >= words.size()) {
            expected(i, QString());
            continue;
        }
        expandAt(words, k);
        expected(i, words[k]);
        // A region without text is told the word due there but does not use it up, so the next
        // region is offered the same one.
        if (!regions[size_t(i)].text.empty())
            ++k;
    }
    if (k >= words.size())
        return QString();
    expandAt(words, k);
    return words[k];
}

} // namespace

// The text of region index itself plays no part. With the words "the", "exam/-ple" and regions
// reading "the", nothing and "exam-", index 3 gives "ple".
QString NxWordWalk::expectedAt(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                               int index)
{
    return walkPositions(referenceWords, regions, index, [](int, const QString &) {});
}

NxWordWalk NxWordWalk::run(const QStringList &referenceWords, const std::vector<NxGtRegion> &regions,
                           bool stopAtSelected)
{
    NxWordWalk walk;
    walk.words = referenceWords;

    for (size_t idx = 0; idx < regions.size(); ++idx) {
        const NxGtRegion &r = regions[idx];
        // Skipped before the selection is looked at, so the walk does not stop at a selected
        // region without text.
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
        // Counts down before a possible expansion, so at a stop lastParts still includes the part
        // being compared, as referenceIndex needs.
        walk.lastParts = qMax(walk.lastParts - 1, 0);
        if (n > 1) {
            walk.words[walk.k] = pieces[0] + QLatin1Char('-');
            for (int p = 1; p < n; ++p) {
                const QString part = (p < n - 1) ? pieces[p] + QLatin1Char('-') : pieces[p];
                walk.words.insert(walk.k + p, part);
            }
            // Every entry inserted shifts the later words by one; extra keeps the sum so that k
            // can be mapped back.
            walk.extra += n - 1;
            walk.lastParts = n;
            walk.parts = n;
        }
        // The last part has been passed. This must come after the expansion, which sets both
        // counts anew when the next word is split too.
        if (walk.lastParts == 0)
            walk.parts = 0;

        const bool atSelected = stopAtSelected && r.selected;
        // The selected region stops the walk whether or not its text fits, and k stays on the word
        // expected there.
        if (atSelected || walk.words[walk.k] != text) {
            walk.stopped = int(idx);
            walk.atSelected = atSelected;
            return walk;
        }
        ++walk.k;
    }
    return walk;
}

// stopped must be a valid index, as the region's text is read at once. words is the unexpanded
// list, which referenceIndex points into; regions and words are numbered from 1 in the messages.
QString NxWordWalk::describe(const QString &t, const QStringList &words, const std::vector<NxGtRegion> &regions) const
{
    const NxWordWalk &walk = *this;
    const auto number = [](int n) { return QString::number(n); };
    const int r = walk.stopped;
    const QString found = QString::fromStdString(regions[size_t(r)].text);
    // The texts go into one arg call, which fills all places in a single pass, so a "%1" inside a
    // region's text is not replaced in turn.
    if (walk.k >= walk.words.size())
        return tr("Region %1 reads \"%2\", but %3 has only %4 words: none is left for it.")
            .arg(number(r + 1), found, t, number(words.size()));

    const QString expected = walk.words[walk.k];
    const int wordIndex = walk.referenceIndex();
    // expected may be just a part such as "ple"; whole is the stored "exam/-ple" and word the
    // plain "example".
    const QString whole = wordIndex >= 0 && wordIndex < words.size() ? words[wordIndex] : expected;
    const QString word = QString(whole).remove(QStringLiteral("/-"));

    // The next word region after r, for a word split across two lines.
    int next = -1;
    for (size_t i = size_t(r) + 1; i < regions.size() && next < 0; ++i) {
        if (!regions[i].text.empty())
            next = int(i);
    }
    const QString nextText = next >= 0 ? QString::fromStdString(regions[size_t(next)].text) : QString();

    if (whole.contains(QStringLiteral("/-")) && expected != whole) {
        return tr("Region %1 reads \"%2\", but %3 has word %4, \"%5\", split across two lines "
                  "here and expects its part \"%6\".")
            .arg(number(r + 1), found, t, number(wordIndex + 1), whole, expected);
    }
    // The page splits a word that the text holds whole: "exam-" without its hyphen plus "ple" from
    // the next region with text makes "example".
    if (found.size() > 1 && found.endsWith(QLatin1Char('-')) && next >= 0 && found.chopped(1) + nextText == expected) {
        return tr("Region %1 reads \"%2\" and region %3 \"%4\": word %5 of %6, \"%7\", split "
                  "across two lines. Press Insert on region %1 to mark the split.")
            .arg(number(r + 1), found, number(next + 1), nextText, number(wordIndex + 1), t, word);
    }
    QString text = tr("Region %1 reads \"%2\", but word %3 of %4 is \"%5\".")
                       .arg(number(r + 1), found, number(wordIndex + 1), t, word);
    // The same word a little further on or just before says what went wrong.
    const auto wordCount = [](int d) { return d == 1 ? tr("one word") : tr("%1 words").arg(d); };
    // Looks up to four entries away, nearest first and ahead before behind, and reports one find
    // only. Distances are counted in the expanded list, where each part of a split word already
    // reached is an entry of its own.
    for (int d = 1; d <= 4; ++d) {
        if (walk.k + d < walk.words.size() && walk.words[walk.k + d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text has \"%1\" %2 later: a region may be missing before it, or the "
                         "regions are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
        if (walk.k - d >= 0 && walk.words[walk.k - d] == found) {
            text += QLatin1Char(' ')
                    + tr("The text had \"%1\" %2 before: a word may be drawn twice, or the regions "
                         "are out of reading order (see the region list).")
                          .arg(found, wordCount(d));
            break;
        }
    }
    return text;
}

} // namespace mrk
