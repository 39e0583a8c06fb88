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
        head.push_back(QString::fromStdString(r.text).endsWith('-') && r.text.size() > 1);
    }
    std::vector<QString> wanted;
    for (const QString& w : words)
        wanted.push_back(NxWordAlignment::comparable(QString(w).remove("/-")));

    // Longest common subsequence of regions and words, where a first half
    // and the region after it may hold one word together.
    std::vector<std::vector<int>> best(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            int v = std::max(best[size_t(i + 1)][size_t(j)], best[size_t(i)][size_t(j + 1)]);
            if (!texts[size_t(i)].isEmpty() && texts[size_t(i)] == wanted[size_t(j)])
                v = std::max(v, 1 + best[size_t(i + 1)][size_t(j + 1)]);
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
        } else if (here == best[size_t(i + 1)][size_t(j)]) {
            ++i;
        } else {
            ++j;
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
        if (p.wordIndex >= 0 && p.wordIndex < int(covered.size()) && covered[size_t(p.wordIndex)])
            continue;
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
                           int contentType)
{
    const std::vector<int> held = heldWords(*page, words);
    // Every existing region keeps its place; a region that holds no word of
    // the text sorts with the one before it.
    struct Entry {
        int key;
        int order;
        NxGtRegion region;
    };
    std::vector<Entry> entries;
    int key = -1;
    for (size_t i = 0; i < page->regions.size(); ++i) {
        if (held[i] >= 0)
            key = held[i];
        entries.push_back({key, 0, page->regions[i]});
    }
    int previous = -1;
    for (const NxWordProposal& p : proposals) {
        if (p.wordIndex >= 0)
            previous = p.wordIndex;
        // A new word goes before a region that holds a later word, after
        // those that hold the same or an earlier one.
        entries.push_back({previous, 1, regionOf(p, contentType)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.order < b.order;
    });
    page->regions.clear();
    for (Entry& e : entries)
        page->regions.push_back(std::move(e.region));
}

double NxProposalFill::overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    const double both = common.width() * common.height();
    const double either = a.width() * a.height() + b.width() * b.height() - both;
    return either > 0 ? both / either : 0;
}

} // namespace mrk
