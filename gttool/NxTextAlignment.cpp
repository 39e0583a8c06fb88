/*
 * Lines up what the word regions of a page read with the words of its reference text. tokensOf
 * turns the regions into a flat list of words and partsOf the reference words into a flat list of
 * parts; align and withPageSplits then walk both lists with one cursor each. Where the two
 * disagree, resync looks ahead for the step that brings them together again. align records the
 * outcome per region and per word, which the queries at the end only look up, while withPageSplits
 * returns a copy of the words with the page's splits marked.
 */
#include "gttool/NxTextAlignment.h"

#include "gttool/NxGtRegion.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace mrk {

namespace {

// One word read on the page; region is its index in the full region list, so the words of a text
// line share one index.
struct Token
{
    int region;
    QString text;
};

// Collects the words of regions[0, end) in order; a negative end means all, and one past the list
// is cut to its size. A text of nothing but white space gives no token.
std::vector<Token> tokensOf(const std::vector<NxGtRegion> &regions, int end)
{
    std::vector<Token> tokens;
    const int n = end < 0 ? int(regions.size()) : std::min(end, int(regions.size()));
    tokens.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const std::string &text = regions[size_t(r)].text;
        if (text.empty())
            continue;
        const QString t = QString::fromStdString(text);
        // A text line of another tool's page holds its words with spaces.
        if (text.find_first_of(" \t\n\r") == std::string::npos) {
            tokens.push_back({r, t});
            continue;
        }
        for (const QString &word : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            tokens.push_back({r, word});
    }
    return tokens;
}

// How far the walk looks ahead for its way back into the text, on each side.
constexpr int lookAhead = 8;
// Words that must follow the text again for the walk to take it up there.
constexpr int agreeing = 3;

// Whether token could be the start of part cut at a line end: "exam-" fits "example", since "exam"
// begins it and something is left over. A lone "-" is refused because its empty stem would fit
// every part.
bool firstHalfOf(const QString &token, const QString &part)
{
    return token.size() > 1 && token.endsWith(QLatin1Char('-')) && part.size() >= token.size()
        && part.startsWith(QStringView(token).chopped(1));
}

// A move of both cursors: a tokens on the page side, b parts on the text side.
struct Step
{
    int a;
    int b;
};

// Every step within reach, smallest first; within one size the nearest to
// even first.
const std::vector<Step> &steps()
{
    // Built once, on the first call, and shared by all later ones.
    static const std::vector<Step> all = [] {
        std::vector<Step> list;
        for (int a = 0; a <= lookAhead; ++a) {
            for (int b = 0; b <= lookAhead; ++b) {
                if (a + b > 0)
                    list.push_back({a, b});
            }
        }
        std::sort(list.begin(), list.end(), [](const Step &x, const Step &y) {
            if (x.a + x.b != y.a + y.b)
                return x.a + x.b < y.a + y.b;
            if (std::abs(x.a - x.b) != std::abs(y.a - y.b))
                return std::abs(x.a - x.b) < std::abs(y.a - y.b);
            // Breaks the tie between mirrored steps, so (0, 1), a missing region, is tried before
            // (1, 0), an extra one.
            return x.a < y.a;
        });
        return list;
    }();
    return all;
}

// The smallest step (a regions, b parts) after which the page follows the
// text again; false when there is none within reach.
bool resync(const std::vector<Token> &t, int i, const QVector<NxTextAlignment::Part> &p, int k, int *a, int *b)
{
    const int n = int(t.size());
    const int m = p.size();
    // One wrong word, the likeliest: the next word follows the text again
    // (or there is none). Two wrong words in a row are two such steps.
    if (i + 1 >= n
        || (k + 1 < m && (t[size_t(i + 1)].text == p[k + 1].text || firstHalfOf(t[size_t(i + 1)].text, p[k + 1].text)))) {
        *a = 1;
        *b = 1;
        return true;
    }
    for (const Step &s : steps()) {
        // Even steps are left out: wrong words that pair up one to one are taken singly, by the
        // case above or by the caller.
        if (s.a == s.b || i + s.a >= n || k + s.b >= m)
            continue;
        // Near the end of either list fewer than three words remain, and then those must suffice.
        // It is at least 1, as both positions were just checked.
        const int need = std::min({agreeing, n - (i + s.a), m - (k + s.b)});
        bool ok = true;
        for (int q = 0; q < need && ok; ++q) {
            const QString &token = t[size_t(i + s.a + q)].text;
            const QString &part = p[k + s.b + q].text;
            if (token == part)
                continue;
            // The first half of a word the text does not split yet ("wor-"
            // for "world") agrees as well; what follows it is another step.
            ok = firstHalfOf(token, part);
            break;
        }
        if (ok) {
            *a = s.a;
            *b = s.b;
            return true;
        }
    }
    return false;
}

} // namespace

// "exam/-ple" as word 4 gives {"exam-", 4, 0, 2} and {"ple", 4, 1, 2}. Every part keeps the index
// of its word, which is how results per part find their way back to words.
QVector<NxTextAlignment::Part> NxTextAlignment::partsOf(const QStringList &words)
{
    QVector<Part> parts;
    parts.reserve(words.size());
    const QString marker = QStringLiteral("/-");
    for (int w = 0; w < words.size(); ++w) {
        if (!words[w].contains(marker)) {
            parts.push_back({words[w], w, 0, 1});
            continue;
        }
        const QStringList pieces = words[w].split(marker, Qt::KeepEmptyParts);
        for (int q = 0; q < pieces.size(); ++q) {
            const QString text = q + 1 < pieces.size() ? pieces[q] + QLatin1Char('-') : pieces[q];
            parts.push_back({text, w, q, int(pieces.size())});
        }
    }
    return parts;
}

// Each token adds at most one mismatch, which matched() relies on when it subtracts the mismatches
// from the token count.
NxTextAlignment NxTextAlignment::align(const QStringList &words, const std::vector<NxGtRegion> &regions, int end)
{
    NxTextAlignment a;
    a.partList = partsOf(words);
    a.states.fill(WordState::Open, words.size());
    // Sized for all regions, not just those before end, so the queries accept any index of the
    // list; regions from end on keep -1 and false.
    a.partOfRegion.assign(regions.size(), -1);
    a.regionDiffers.assign(regions.size(), false);
    const std::vector<Token> t = tokensOf(regions, end);
    a.regionCount = int(t.size());
    const int n = int(t.size());
    const int m = a.partList.size();

    // Only an open word becomes labelled: a split word with one wrong part stays Differs even when
    // its other part reads right.
    const auto labelled = [&](int part) {
        WordState &s = a.states[a.partList[part].word];
        if (s == WordState::Open)
            s = WordState::Labelled;
    };
    const auto differs = [&](int part) { a.states[a.partList[part].word] = WordState::Differs; };
    // A part outside the text, such as -1, leaves the expected word null. One wrong word marks the
    // whole region, also when it is a text line.
    const auto miss = [&](const Token &token, int part) {
        a.misses.push_back({token.region, token.text, part >= 0 && part < m ? a.partList[part].text : QString()});
        a.regionDiffers[size_t(token.region)] = true;
    };

    int i = 0;
    int k = 0;
    while (i < n) {
        if (k < m && t[size_t(i)].text == a.partList[k].text) {
            a.partOfRegion[size_t(t[size_t(i)].region)] = k;
            labelled(k);
            ++i;
            ++k;
            continue;
        }
        int da = 0;
        int db = 0;
        if (k < m && resync(t, i, a.partList, k, &da, &db)) {
            // The parts stepped over count as differing, whether they were misread or have no
            // region at all.
            for (int q = 0; q < db; ++q)
                differs(k + q);
            // With the text "a b c d" and the page "a c d", "c" meets "b" and resync gives (0, 1).
            // "b" differs, "c" is reported with "b" expected but labelled with its own part, and
            // the walk goes on at "d".
            if (da == 0) {
                // Words missing before this region: it reads right, but the
                // page skips the text up to it.
                miss(t[size_t(i)], k);
                a.partOfRegion[size_t(t[size_t(i)].region)] = k + db;
                labelled(k + db);
                ++i;
                k += db + 1;
            } else {
                // Wrong regions are paired with the skipped parts in order. For (2, 1) the first
                // takes part k and the second, an extra one, has nothing expected.
                for (int q = 0; q < da; ++q) {
                    miss(t[size_t(i + q)], q < db ? k + q : -1);
                    if (q < db)
                        a.partOfRegion[size_t(t[size_t(i + q)].region)] = k + q;
                }
                i += da;
                k += db;
            }
            continue;
        }
        // Either the text is used up, and k stays at its end, or no step fits, and the region
        // counts as one wrong word for one part so that the walk still moves on.
        miss(t[size_t(i)], k);
        if (k < m) {
            a.partOfRegion[size_t(t[size_t(i)].region)] = k;
            differs(k);
            ++k;
        }
        ++i;
    }
    a.next = k;
    return a;
}

// The parts come from the words as passed in, and only the copy is changed, so the word indexes
// stay valid throughout.
QStringList NxTextAlignment::withPageSplits(const QStringList &words, const std::vector<NxGtRegion> &regions)
{
    QStringList result = words;
    const QVector<Part> p = partsOf(words);
    const std::vector<Token> t = tokensOf(regions, -1);
    const int n = int(t.size());
    const int m = p.size();
    const QChar dash = QLatin1Char('-');
    int i = 0;
    int k = 0;
    while (i < n && k < m) {
        const QString &text = t[size_t(i)].text;
        if (text == p[k].text) {
            ++i;
            ++k;
            continue;
        }
        // Only a word not split yet can take a split from the page. The tokens "ex-", "am-" and
        // "ple" join to "example" and are marked "ex/-am/-ple".
        if (p[k].pieces == 1 && text.size() > 1 && text.endsWith(dash)) {
            QString joined = text.chopped(1);
            QString marked = joined + QStringLiteral("/-");
            int j = i + 1;
            while (j < n) {
                const QString &u = t[size_t(j)].text;
                ++j;
                if (!u.endsWith(dash)) {
                    joined += u;
                    marked += u;
                    break;
                }
                joined += u.chopped(1);
                marked += u.chopped(1) + QStringLiteral("/-");
            }
            // i moves only when the joined word fits; otherwise the tokens looked at are still
            // there for resync.
            if (joined == p[k].text) {
                result[p[k].word] = marked;
                i = j;
                ++k;
                continue;
            }
        }
        int da = 0;
        int db = 0;
        if (resync(t, i, p, k, &da, &db)) {
            // Moves as align does: with da 0 the token itself belongs to part k + db, so both
            // cursors pass it.
            i += std::max(da, 1);
            k += da == 0 ? db + 1 : db;
        } else {
            ++i;
            ++k;
        }
    }
    return result;
}

bool NxTextAlignment::differs(int region) const
{
    return region >= 0 && region < int(regionDiffers.size()) && regionDiffers[size_t(region)];
}

// Scans the regions in order, so a split word gives the region of its earliest part found. A
// region that misreads the word but stands in its place counts as well.
int NxTextAlignment::regionOfWord(int word) const
{
    for (size_t r = 0; r < partOfRegion.size(); ++r) {
        const int part = partOfRegion[r];
        if (part >= 0 && partList[part].word == word)
            return int(r);
    }
    return -1;
}

int NxTextAlignment::regionOfPart(int part) const
{
    for (size_t r = 0; r < partOfRegion.size(); ++r) {
        if (partOfRegion[r] == part)
            return int(r);
    }
    return -1;
}

// Gives -1 for an index outside the list and for a region that was paired with no part, such as an
// extra one.
int NxTextAlignment::wordOfRegion(int region) const
{
    if (region < 0 || region >= int(partOfRegion.size()) || partOfRegion[size_t(region)] < 0)
        return -1;
    return partList[partOfRegion[size_t(region)]].word;
}

} // namespace mrk
