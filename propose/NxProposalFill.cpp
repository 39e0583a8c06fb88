/*
 * Matches the regions of a page with the words of its text and merges new word boxes in between.
 * One alignment that respects the order of both tells which word a region holds; from it follow
 * which proposals are still needed, where a single one would go and how a whole batch is merged.
 * The alignment is computed anew on each call, so an index obtained earlier is stale once the
 * page's regions change.
 */
#include "propose/NxProposalFill.h"

#include "propose/NxWordAlignment.h"

#include <QPolygonF>

#include <algorithm>

namespace mrk {

namespace {

QString comparableOf(const std::string& text)
{
    return NxWordAlignment::comparable(QString::fromStdString(text));
}

// The box is upright even for a slanted polygon, so overlap tests then see more area than the
// region covers.
QRectF boundsOf(const NxGtRegion& region)
{
    QPolygonF polygon;
    for (const NxVector& p : region.polygon)
        polygon << QPointF(p.x, p.y);
    return polygon.boundingRect();
}

} // namespace

std::vector<int> NxProposalFill::heldWords(const NxGT& page, const QStringList& words)
{
    const int n = int(page.regions.size());
    const int m = int(words.size());
    std::vector<QString> texts;
    std::vector<bool> head;
    for (const NxGtRegion& r : page.regions) {
        texts.push_back(comparableOf(r.text));
        // The size test keeps a region holding just a hyphen from counting as a first half.
        head.push_back(QString::fromStdString(r.text).endsWith('-') && r.text.size() > 1);
    }
    std::vector<QString> wanted;
    for (const QString& w : words)
        wanted.push_back(NxWordAlignment::comparable(QString(w).remove("/-")));

    // Longest common subsequence of regions and words, where a first half
    // and the region after it may hold one word together.
    std::vector<std::vector<int>> best(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    // best[i][j] is the most words that the regions from i on can match among the words from j on,
    // so it is filled backwards. Row n and column m stay 0 for the empty ends.
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            int v = std::max(best[size_t(i + 1)][size_t(j)], best[size_t(i)][size_t(j + 1)]);
            if (!texts[size_t(i)].isEmpty() && texts[size_t(i)] == wanted[size_t(j)])
                v = std::max(v, 1 + best[size_t(i + 1)][size_t(j + 1)]);
            // Two regions use up one word and count once: the comparable texts "hand" and
            // "schrift" together meet "handschrift". The test on i + 1 also keeps row i + 2 inside
            // the table.
            if (head[size_t(i)] && i + 1 < n && texts[size_t(i)] + texts[size_t(i + 1)] == wanted[size_t(j)])
                v = std::max(v, 1 + best[size_t(i + 2)][size_t(j + 1)]);
            best[size_t(i)][size_t(j)] = v;
        }
    }
    std::vector<int> held(size_t(n), -1);
    int i = 0;
    int j = 0;
    while (i < n && j < m) {
        const int here = best[size_t(i)][size_t(j)];
        // A match is taken only when it belongs to a best solution. Regions a, c against words a,
        // b, c give 0 and 2, passing over b. Positions other than -1 therefore never decrease
        // along the regions.
        if (!texts[size_t(i)].isEmpty() && texts[size_t(i)] == wanted[size_t(j)]
            && here == 1 + best[size_t(i + 1)][size_t(j + 1)]) {
            held[size_t(i)] = j;
            ++i;
            ++j;
        } else if (head[size_t(i)] && i + 1 < n && texts[size_t(i)] + texts[size_t(i + 1)] == wanted[size_t(j)]
                   && here == 1 + best[size_t(i + 2)][size_t(j + 1)]) {
            held[size_t(i)] = j;
            held[size_t(i + 1)] = j;
            i += 2;
            ++j;
        } else if (here == best[size_t(i)][size_t(j + 1)]) {
            // Passing a word over before a region keeps the earliest region
            // of a word held twice the one that holds it.
            ++j;
        } else {
            ++i;
        }
    }
    return held;
}

QList<NxWordProposal> NxProposalFill::missingOnly(const NxGT& page, const QStringList& words,
                                                  const QList<NxWordProposal>& proposals)
{
    const std::vector<int> held = heldWords(page, words);
    std::vector<bool> covered(size_t(words.size()), false);
    for (int j : held) {
        if (j >= 0)
            covered[size_t(j)] = true;
    }
    std::vector<QRectF> existing;
    for (const NxGtRegion& r : page.regions)
        existing.push_back(boundsOf(r));
    QList<NxWordProposal> result;
    for (const NxWordProposal& p : proposals) {
        // A proposal without a word index is not dropped here, but still has to pass the overlap
        // test.
        if (p.wordIndex >= 0 && p.wordIndex < int(covered.size()) && covered[size_t(p.wordIndex)])
            continue;
        // The second test catches a small box inside a large one: 10 by 10 within 100 by 20
        // overlaps by only 0.05, yet all of the smaller box is shared. Without smaller > 0 a box
        // of no area would count as covered, since 0 >= 0.
        const bool over = std::any_of(existing.begin(), existing.end(), [&](const QRectF& box) {
            const QRectF common = box.intersected(p.box);
            const double smaller = std::min(box.width() * box.height(), p.box.width() * p.box.height());
            return overlap(box, p.box) >= 0.3
                || (smaller > 0 && common.width() * common.height() >= 0.6 * smaller);
        });
        if (!over)
            result << p;
    }
    return result;
}

int NxProposalFill::insertionIndex(const NxGT& page, const QStringList& words, int wordIndex)
{
    const std::vector<int> held = heldWords(page, words);
    if (wordIndex < 0)
        return int(page.regions.size());
    int index = 0;
    for (int i = 0; i < int(held.size()); ++i) {
        // Regions without a word neither move the index nor end the search. For held 0, -1, 2 and
        // word 2 the result is 1, directly after the region of word 0.
        if (held[size_t(i)] >= 0 && held[size_t(i)] < wordIndex)
            index = i + 1;
        else if (held[size_t(i)] > wordIndex)
            break;
    }
    return index;
}

NxGtRegion NxProposalFill::regionOf(const NxWordProposal& proposal, int contentType)
{
    const QRectF& b = proposal.box;
    std::vector<NxVector> corners = {NxVector(float(b.left()), float(b.top())), NxVector(float(b.right()), float(b.top())),
                                     NxVector(float(b.right()), float(b.bottom())),
                                     NxVector(float(b.left()), float(b.bottom()))};
    NxGtRegion region(corners, 0);
    region.contentType = contentType;
    region.attrType = 1;
    region.text = proposal.word.toStdString();
    return region;
}

void NxProposalFill::addTo(NxGT* page, const QStringList& words, const QList<NxWordProposal>& proposals,
                           int contentType, const QList<NxWordProposal>& found)
{
    const std::vector<int> held = heldWords(*page, words);
    // Where each existing region stands in the text: the word it holds;
    // else the word the finder saw over it; else where the region before
    // it stands.
    std::vector<int> keys;
    int key = -1;
    for (size_t i = 0; i < page->regions.size(); ++i) {
        int here = held[i];
        if (here < 0) {
            const QRectF box = boundsOf(page->regions[i]);
            // The first found box with enough overlap decides, not the one that overlaps most.
            for (const NxWordProposal& f : found) {
                if (f.wordIndex >= 0 && overlap(f.box, box) >= 0.3) {
                    here = f.wordIndex;
                    break;
                }
            }
        }
        // A region placed by neither takes the key before it and so stays with its neighbour. Such
        // regions at the start keep -1, and no proposal goes before them, as no key is lower.
        key = here >= 0 ? here : key;
        keys.push_back(key);
    }
    // The existing regions keep their order; each new one goes before the
    // first region that stands later in the text.
    std::vector<NxGtRegion> merged;
    merged.reserve(page->regions.size() + size_t(proposals.size()));
    int next = 0;
    int previous = -1;
    // Must be called once per proposal and in order, since it remembers the last word index: a
    // proposal without a word takes the key of the one before it.
    auto keyOf = [&](const NxWordProposal& p) {
        if (p.wordIndex >= 0)
            previous = p.wordIndex;
        return previous;
    };
    int pendingKey = proposals.isEmpty() ? 0 : keyOf(proposals.first());
    for (size_t i = 0; i < page->regions.size(); ++i) {
        // The comparison is strict, so a proposal with a region's own key comes after it. Region
        // keys 0 and 3 with proposals for words 1 and 2 give region, 1, 2, region. Only the front
        // proposal is looked at, so one out of order holds back those behind it.
        while (next < proposals.size() && pendingKey < keys[i]) {
            merged.push_back(regionOf(proposals[next], contentType));
            if (++next < proposals.size())
                pendingKey = keyOf(proposals[next]);
        }
        merged.push_back(page->regions[i]);
    }
    // Proposals that no region stands later than go to the end; for a page without regions this is
    // the whole merge.
    for (; next < proposals.size(); ++next)
        merged.push_back(regionOf(proposals[next], contentType));
    page->regions = std::move(merged);
}

double NxProposalFill::overlap(const QRectF& a, const QRectF& b)
{
    // Boxes that lie apart give 0, and so do two without area. Two 10 by 10 boxes shifted by half
    // a width share 50 of 150, about 0.33, just over the 0.3 asked for above.
    const QRectF common = a.intersected(b);
    const double both = common.width() * common.height();
    const double either = a.width() * a.height() + b.width() * b.height() - both;
    return either > 0 ? both / either : 0;
}

} // namespace mrk
