/*
 * Matches the boxes found on a page with the words of its text, both kept in order, by filling a
 * table of cheapest partial alignments. A step skips a box or a word, joins boxes into a word,
 * splits a box among words, or carries a word over a line end. Costs come from the readings,
 * compared by edit distance, or, for ink evidence, from widths and gaps alone. The scale of the
 * page has to be estimated before the table is solved; the cheapest path is then walked back and
 * turned into proposals, whose confidences drop together when the text fits the page badly.
 */
#include "propose/NxWordAlignment.h"

#include "propose/NxProposeLogging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mrk {

namespace {

// Marks a cell no step has reached yet, and is what hyphenCost() returns when a word cannot cross
// the line end at that box.
constexpr float unreachable = std::numeric_limits<float>::infinity();

// The step is stored in the cell it leads to, not in the one it leaves, which is what lets walk()
// go backwards from the end.
enum class Op : std::uint8_t { None, SkipBox, SkipWord, Match, Split, Hyphen };

// One cell of the alignment table: the cheapest way to have used the first i
// boxes and the first j words, and the last step of it.
struct Cell {
    float cost = unreachable;
    Op op = Op::None;
    std::uint8_t boxes = 0; // boxes the last step used
    std::uint8_t words = 0; // words it used
    std::int16_t cut = 0;   // for a word across a line end: letters before the line end
};

struct Box {
    QString text;         // comparable reading
    // Taken from the raw reading, since comparable() drops punctuation.
    bool hyphenEnd = false;
    double x0 = 0;
    double x1 = 0;
    int line = 0;
    bool lineStart = false;
    bool lineEnd = false;
    // Overlapping boxes get 0, so a negative value means a line end and nothing else.
    double gapAfter = -1; // to the next box on the same line; -1 at a line end
    double confidence = 1;
};

struct Word {
    QString text;     // comparable
    QString shown;    // as the region should read it
    // Empty unless there are at least two: "Don/-ner" gives "Don" and "ner", with "Donner" as the
    // shown form.
    QStringList parts; // of a word the text splits, as shown
    // Counted on the shown form, punctuation included, because a comma takes width on the page
    // too. At least 1, as run() divides by it.
    int letters = 0;
};

// Works on its own copy, since nth_element reorders the values. An even count gives the upper of
// the two middle values: 4, 1, 3, 2 gives 3.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

class Aligner
{
public:
    // Keeps a reference to the found boxes, so the list must outlive the aligner; indexes into it
    // and into the prepared boxes are the same throughout.
    Aligner(const QList<NxFoundWord>& found, const QStringList& text, NxWordAlignment::Evidence evidence)
        : found(found), ink(evidence == NxWordAlignment::Evidence::Ink)
    {
        for (int i = 0; i < found.size(); ++i) {
            const NxFoundWord& f = found[i];
            Box b;
            b.text = NxWordAlignment::comparable(f.text);
            const QString trimmed = f.text.trimmed();
            b.hyphenEnd = trimmed.endsWith('-') || trimmed.endsWith(QChar(0x00AC)) || trimmed.endsWith(QChar(0x2E17));
            b.x0 = f.box.left();
            b.x1 = f.box.right();
            b.line = f.line;
            // Line starts and ends are seen only by comparing neighbours, so the boxes have to
            // come in reading order with those of one line together.
            b.lineStart = i == 0 || found[i - 1].line != f.line;
            b.lineEnd = i + 1 == found.size() || found[i + 1].line != f.line;
            if (!b.lineEnd)
                b.gapAfter = std::max(0.0, found[i + 1].box.left() - f.box.right());
            b.confidence = std::clamp(f.confidence, 0.0, 1.0);
            boxes.push_back(b);
        }
        for (const QString& w : text) {
            Word word;
            word.parts = w.split("/-", Qt::SkipEmptyParts);
            if (word.parts.size() < 2)
                word.parts.clear();
            word.shown = QString(w).remove("/-");
            word.text = NxWordAlignment::comparable(word.shown);
            word.letters = std::max<int>(1, int(word.shown.size()));
            words.push_back(word);
        }
        // Ink evidence may deliver a word in many pieces, so more boxes may be joined there than
        // where whole words were read.
        maxJoin = ink ? 8 : 3;
    }

    NxAlignment run()
    {
        estimateScale();
        solve();
        if (ink) {
            // The first pass's words tell the page's letter width better than
            // the ink of whole lines did.
            std::vector<double> perLetter;
            // Words under three letters are left out: their width says little about the average
            // letter.
            walk([&](int i, int j, const Cell& c) {
                if (c.op == Op::Match && words[size_t(j)].letters >= 3)
                    perLetter.push_back(spanWidth(i, c.boxes) / words[size_t(j)].letters);
            });
            const double refined = median(perLetter);
            if (refined > 0) {
                // Only the letter width is refined; the parting gap stays as first estimated. The
                // second solve() rebuilds the whole table, because its costs all depend on the
                // width.
                letterWidth = refined;
                solve();
            }
        }
        NxAlignment result = collect();
        doubtPoorFit(&result);
        return result;
    }

private:
    // Widths fit some words of any text, and short words are read anywhere:
    // where most of the text's words fit badly, the page is likely not a copy
    // of this text, and no proposal on it is sure.
    void doubtPoorFit(NxAlignment* result) const
    {
        if (words.empty())
            return;
        // A word counts once here even if both halves of a hyphenated word fit, while the box
        // count below goes up with every fitting proposal.
        std::vector<bool> fits(words.size(), false);
        int fittingBoxes = 0;
        for (const NxWordProposal& p : result->proposals) {
            if (p.wordIndex >= 0 && p.confidence >= 0.4) {
                fits[size_t(p.wordIndex)] = true;
                ++fittingBoxes;
            }
        }
        // With 100 words and 30 boxes of which 27 fit, the share of words is 0.27 but that of
        // boxes 0.9, so readings keep their confidences. With ink, 0.27 stands and scales every
        // proposal.
        double share = double(std::count(fits.begin(), fits.end(), true)) / double(words.size());
        // A page often copies only the start of its text: where the words
        // were read, most of the boxes following the text says it is a copy,
        // however much of the text is left for other pages. Widths alone
        // fit too many texts for that.
        if (!ink && !boxes.empty())
            share = std::max(share, double(fittingBoxes) / double(boxes.size()));
        if (share >= 0.6)
            return;
        for (NxWordProposal& p : result->proposals)
            p.confidence *= share;
    }

    // Letter width and the gap that parts words from letters.
    void estimateScale()
    {
        // With readings, the width comes from boxes of three or more letters, and the parting gap
        // falls through to the default at the end.
        std::vector<double> perLetter;
        if (!ink) {
            for (const Box& b : boxes) {
                if (b.text.size() >= 3)
                    perLetter.push_back((b.x1 - b.x0) / b.text.size());
            }
            letterWidth = median(perLetter);
        } else {
            double extent = 0;
            int lines = 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!boxes[i].lineStart)
                    continue;
                // Stops in any case, as the last box of the list is marked as a line end.
                size_t e = i;
                while (!boxes[e].lineEnd)
                    ++e;
                // The extent of a line includes its gaps, so each word below is counted with one
                // more letter for the space after it. Lines of 1000 pixels in all and 20 words of
                // 4 letters give 1000 / 100 = 10.
                extent += boxes[e].x1 - boxes[i].x0;
                ++lines;
            }
            double letters = 0;
            for (const Word& w : words)
                letters += w.letters + 1;
            letterWidth = letters > 0 ? extent / letters : 0;

            // The text says how many words the page holds, and so how many of
            // its gaps part words: the widest of them.
            std::vector<double> gaps;
            for (const Box& b : boxes) {
                // The floor keeps touching boxes from giving a zero gap, which would pull the
                // geometric mean below to zero.
                if (b.gapAfter >= 0)
                    gaps.push_back(std::max(0.5, b.gapAfter));
            }
            std::sort(gaps.begin(), gaps.end(), std::greater<double>());
            // Each line has one word more than it has word gaps: 50 words on 10 lines make 40
            // parting gaps.
            const int parting = int(words.size()) - lines;
            if (!gaps.empty()) {
                // At least one gap is taken as parting, even if the text has no more words than
                // the page has lines.
                const int k = std::clamp(parting, 1, int(gaps.size()));
                const double wider = gaps[size_t(k - 1)];
                const double narrower = k < int(gaps.size()) ? gaps[size_t(k)] : wider * 0.5;
                // The threshold lies between the narrowest parting gap and the next narrower one,
                // as their geometric mean: 16 and 4 give 8. If all gaps part words, half the
                // narrowest stands in for the missing neighbour.
                partingGap = std::sqrt(wider * std::max(0.5, narrower));
            }
        }
        // Both values must be above zero from here on, since the costs divide by them or take
        // logarithms of them.
        if (letterWidth <= 0)
            letterWidth = 10;
        if (partingGap <= 0)
            partingGap = letterWidth * 0.6;
        qCDebug(lcPropose) << "alignment of" << boxes.size() << "boxes with" << words.size() << "words: letter width"
                           << letterWidth << "parting gap" << partingGap;
    }

    // How likely a gap parts two words.
    double partingOdds(double gap) const
    {
        // A gap equal to partingGap gives 0.5, twice as wide about 0.94, half as wide about 0.06.
        const double g = std::max(0.5, gap);
        return 1.0 / (1.0 + std::pow(partingGap / g, 4.0));
    }
    // A line end parts words for nothing. The floor of 1e-6 caps the cost at about 13.8, so one
    // odd gap makes an alignment dear but not impossible.
    double boundaryCost(double gap) const { return gap < 0 ? 0 : -std::log(std::max(1e-6, partingOdds(gap))); }
    // Has no case for a line end: callers pass only gaps between boxes of the same line.
    double innerCost(double gap) const { return -std::log(std::max(1e-6, 1.0 - partingOdds(gap))); }

    double spanWidth(int i, int k) const { return boxes[size_t(i + k - 1)].x1 - boxes[size_t(i)].x0; }

    double widthCost(double width, int letters) const
    {
        // Zero at the expected width, growing with the square of the log ratio. With a letter
        // width of 10, five letters in 50 pixels cost 0, in 100 pixels ln(105/55)² / 0.18, about
        // 2.3. The half letter on both sides softens the ratio for short words.
        const double c = letterWidth;
        const double ratio = std::log((width + c * 0.5) / (c * letters + c * 0.5));
        return ratio * ratio / (2 * 0.3 * 0.3);
    }

    bool sameLine(int i, int k) const { return boxes[size_t(i)].line == boxes[size_t(i + k - 1)].line; }

    QString joinedText(int i, int k) const
    {
        // Joined without a separator, so a word read in two pieces still compares equal to the
        // whole.
        QString t;
        for (int n = 0; n < k; ++n)
            t += boxes[size_t(i + n)].text;
        return t;
    }
    QString joinedWords(int j, int m) const
    {
        QString t;
        for (int n = 0; n < m; ++n)
            t += words[size_t(j + n)].text;
        return t;
    }
    int joinedLetters(int j, int m) const
    {
        int letters = 0;
        for (int n = 0; n < m; ++n)
            letters += words[size_t(j + n)].letters;
        // Counts one letter for each space between the words: "in" and "der" make 6.
        return letters + m - 1;
    }

    double skipBoxCost(int i) const
    {
        // With readings, a box without letters costs only 0.3, so specks drop out cheaply. With
        // ink, the gap after the box is charged here as in the other steps that use boxes, or
        // skipping would dodge it.
        const Box& b = boxes[size_t(i)];
        if (!ink)
            return 0.3 + b.text.size();
        return 1.5 + (b.x1 - b.x0) / letterWidth + boundaryCost(b.gapAfter);
    }
    double skipWordCost(int j) const
    {
        const Word& w = words[size_t(j)];
        return ink ? 2.0 + 0.5 * w.letters : 1.0 + w.text.size();
    }

    // k boxes from i for word j.
    double matchCost(int i, int k, int j) const
    {
        // Readings count edits first; extra boxes and a wrong width only tip the balance. With
        // ink, the gap after the last box should part words and those inside should not. The gap
        // before the first box is not charged, because the step that used the previous box has
        // done so.
        const Word& w = words[size_t(j)];
        const double width = widthCost(spanWidth(i, k), w.letters);
        if (!ink)
            return NxWordAlignment::editDistance(joinedText(i, k), w.text) + 0.6 * (k - 1) + 0.3 * width;
        double cost = width + boundaryCost(boxes[size_t(i + k - 1)].gapAfter);
        for (int n = 0; n + 1 < k; ++n)
            cost += innerCost(boxes[size_t(i + n)].gapAfter);
        return cost;
    }

    // Box i for m words from j.
    double splitCost(int i, int j, int m) const
    {
        // The width is compared with that of all m words and their spaces. Each further word adds
        // a fixed cost, so a split has to gain more than that over a plain match with skipped
        // words.
        const double width = widthCost(spanWidth(i, 1), joinedLetters(j, m));
        if (!ink)
            return NxWordAlignment::editDistance(boxes[size_t(i)].text, joinedWords(j, m)) + 0.6 * (m - 1) + 0.3 * width;
        return width + 2.5 * (m - 1) + boundaryCost(boxes[size_t(i)].gapAfter);
    }

    // Box i (ending a line) and the box that starts the next line for word
    // j; `cut` gets the letters of the word's first part, `used` the boxes
    // the step takes. A recogniser reads specks in the margin as
    // punctuation: boxes without letters between the two halves go along.
    double hyphenCost(int i, int j, int* cut, int* used) const
    {
        const int n = int(boxes.size());
        int second = i + 1;
        // Passes over at most three boxes without letters, so a step takes no more than five
        // boxes. Ink has no readings to tell specks by and always tries the very next box.
        while (!ink && second < n && second - i <= 3 && boxes[size_t(second)].text.isEmpty())
            ++second;
        if (second >= n)
            return unreachable;
        const Box& a = boxes[size_t(i)];
        const Box& b = boxes[size_t(second)];
        const Word& w = words[size_t(j)];
        // Only boxes without letters lie between the end of a's line and b.
        if (b.line != a.line + 1 || w.shown.size() < 2)
            return unreachable;
        *used = second - i + 1;
        // Every cut leaves at least one letter on both sides. A word the text itself splits is cut
        // only after its first part.
        int first = 1;
        int last = int(w.shown.size()) - 1;
        if (!w.parts.isEmpty())
            first = last = int(w.parts.first().size());
        double best = unreachable;
        for (int k = first; k <= last; ++k) {
            const QString head = w.shown.left(k);
            const QString tail = w.shown.mid(k);
            double cost;
            if (!ink) {
                // "Don-" and "ner" for an unsplit "Donner" cost 0.2 for the hyphen read and 0.3
                // because the text gives no split, 0.5 in all. A missing hyphen makes the 0.2 a
                // 1.5.
                cost = NxWordAlignment::editDistance(a.text, NxWordAlignment::comparable(head))
                     + NxWordAlignment::editDistance(b.text, NxWordAlignment::comparable(tail))
                     + (a.hyphenEnd ? 0.2 : 1.5) + (w.parts.isEmpty() ? 0.3 : 0.0) + 0.3 * (second - i - 1);
            } else {
                // The first half is one letter wider than its text, for the hyphen. The gap at a's
                // line end costs nothing; the one after b still does.
                cost = widthCost(a.x1 - a.x0, k + 1) + widthCost(b.x1 - b.x0, int(tail.size()))
                     + (w.parts.isEmpty() ? 1.5 : 0.0) + boundaryCost(b.gapAfter);
            }
            // Among equal costs the earliest cut stays.
            if (cost < best) {
                best = cost;
                *cut = k;
            }
        }
        return best;
    }

    // The table is flat, one row per count of used boxes, with a column more than there are words
    // for the case of none used.
    Cell& at(int i, int j) { return table[size_t(i) * size_t(words.size() + 1) + size_t(j)]; }
    const Cell& at(int i, int j) const { return table[size_t(i) * size_t(words.size() + 1) + size_t(j)]; }

    // Only cells near the page's diagonal are filled: a page's boxes and
    // words never drift apart by more than a good part of the page.
    bool inBand(int i, int j) const
    {
        // With 100 boxes and 200 words, box 50 expects word 100 and the band reaches 70 words to
        // either side. Without boxes or words there is no diagonal, and the division below must
        // not run.
        const int n = int(boxes.size());
        const int m = int(words.size());
        if (n == 0 || m == 0)
            return true;
        const double expected = double(i) * m / n;
        const double band = std::max(60.0, 0.35 * std::max(n, m));
        return std::abs(j - expected) <= band;
    }

    void relax(int i, int j, double cost, Op op, int usedBoxes, int usedWords, int cut = 0)
    {
        Cell& c = at(i, j);
        // Strictly cheaper only, so of two equal steps the one tried first stays; the order of the
        // calls in solve() therefore matters.
        if (cost < c.cost) {
            c.cost = float(cost);
            c.op = op;
            c.boxes = std::uint8_t(usedBoxes);
            c.words = std::uint8_t(usedWords);
            c.cut = std::int16_t(cut);
        }
    }

    void solve()
    {
        // Every step leads to a later row, or to a later column of the same row, so a cell is
        // final when the loops reach it. Any new kind of step must keep this.
        const int n = int(boxes.size());
        const int m = int(words.size());
        table.assign(size_t(n + 1) * size_t(m + 1), Cell());
        at(0, 0).cost = 0;
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= m; ++j) {
                const Cell& here = at(i, j);
                if (here.cost == unreachable)
                    continue;
                const double base = here.cost;
                // The skips come before the band check: they are open to every cell, so the last
                // cell can be reached however uneven the counts are.
                if (i < n)
                    relax(i + 1, j, base + skipBoxCost(i), Op::SkipBox, 1, 0);
                if (j < m)
                    relax(i, j + 1, base + skipWordCost(j), Op::SkipWord, 0, 1);
                if (i >= n || j >= m || !inBand(i, j))
                    continue;
                // Ends at the first box on another line; only the hyphen step below crosses a line
                // end.
                for (int k = 1; k <= maxJoin && i + k <= n && sameLine(i, k); ++k)
                    relax(i + k, j + 1, base + matchCost(i, k, j), Op::Match, k, 1);
                for (int w = 2; w <= maxSplit && j + w <= m; ++w)
                    relax(i + 1, j + w, base + splitCost(i, j, w), Op::Split, 1, w);
                if (i + 1 < n) {
                    int cut = 0;
                    int used = 2;
                    const double cost = hyphenCost(i, j, &cut, &used);
                    if (cost < unreachable)
                        relax(i + used, j + 1, base + cost, Op::Hyphen, used, 1, cut);
                }
            }
        }
    }

    // Calls f(first box, first word, cell) for every step of the cheapest
    // alignment, first step first.
    template<typename F>
    void walk(F f) const
    {
        // The cells point backwards, so the path is gathered from the last cell and then replayed
        // in reverse. The loop ends at the first cell, the one without a step. The callback must
        // not change the table.
        std::vector<std::pair<int, int>> ends;
        int i = int(boxes.size());
        int j = int(words.size());
        while (i > 0 || j > 0) {
            const Cell& c = at(i, j);
            if (c.op == Op::None)
                break;
            ends.emplace_back(i, j);
            i -= c.boxes;
            j -= c.words;
        }
        for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
            const Cell& c = at(it->first, it->second);
            f(it->first - c.boxes, it->second - c.words, c);
        }
    }

    double startOdds(int i) const
    {
        // The first box of the page is a line start, so the box before it is never asked for.
        return boxes[size_t(i)].lineStart ? 1.0 : partingOdds(boxes[size_t(i - 1)].gapAfter);
    }
    double endOdds(int i) const { return boxes[size_t(i)].lineEnd ? 1.0 : partingOdds(boxes[size_t(i)].gapAfter); }

    double similarity(const QString& a, const QString& b) const
    {
        // "haus" against "maus" gives 1 - 1/4 = 0.75. The lower bound of 1 makes two empty
        // readings equal instead of dividing by zero.
        const int longer = std::max<int>(1, int(std::max(a.size(), b.size())));
        return 1.0 - double(NxWordAlignment::editDistance(a, b)) / longer;
    }

    QRectF unite(int i, int k) const
    {
        QRectF r = found[i].box;
        for (int n = 1; n < k; ++n)
            r = r.united(found[i + n].box);
        return r;
    }

    // Where box i is cut for m words from j: x positions of the m - 1 cuts.
    QList<double> cutsFor(int i, int j, int m) const
    {
        // The first guess spreads the letters evenly and cuts in the middle of the space. For "in"
        // and "der" in a box from 100 with width 120, that is 100 + 120 * 2.5 / 6 = 150.
        const NxFoundWord& f = found[i];
        QList<double> result;
        const double x0 = f.box.left();
        const double width = f.box.width();
        const int total = joinedLetters(j, m);
        const int readLength = int(f.text.size());
        int before = 0;
        for (int n = 0; n + 1 < m; ++n) {
            before += words[size_t(j + n)].letters;
            double x = x0 + width * (before + n + 0.5) / total;
            // Scales the letters before the cut to the length of the reading, which may have lost
            // or gained some. For "inder" the wanted position is 2, and the boundary nearest to it
            // replaces the guess. Needs cuts and cutChars to run in parallel, as the index found
            // in one is used in the other.
            if (!f.cutChars.isEmpty() && readLength > 0) {
                // The symbol boundary whose reading comes closest to the words before it.
                const double wanted = double(before) * readLength / std::max(1, total - (m - 1));
                int best = -1;
                for (int c = 0; c < f.cutChars.size(); ++c) {
                    if (best < 0 || std::abs(f.cutChars[c] - wanted) < std::abs(f.cutChars[best] - wanted))
                        best = c;
                }
                if (best >= 0)
                    x = f.cuts[best];
            } else if (!f.cuts.isEmpty()) {
                double nearest = f.cuts.first();
                for (double c : f.cuts) {
                    if (std::abs(c - x) < std::abs(nearest - x))
                        nearest = c;
                }
                // Without character positions, a cut counts only if it is within one and a half
                // letters of the guess; otherwise the guess stays.
                if (std::abs(nearest - x) < letterWidth * 1.5)
                    x = nearest;
            }
            result << x;
        }
        return result;
    }

    NxAlignment collect() const
    {
        // Proposals come out in box order and missing words in text order, since walk() runs from
        // the first step on.
        NxAlignment result;
        walk([&](int i, int j, const Cell& c) {
            switch (c.op) {
            case Op::None:
                break;
            // The box is still proposed, without a word, at a confidence below the 0.4 that
            // doubtPoorFit() asks for.
            case Op::SkipBox: {
                NxWordProposal p;
                p.box = found[i].box;
                p.confidence = 0.3 * boxes[size_t(i)].confidence;
                result.proposals << p;
                ++result.unassigned;
                break;
            }
            case Op::SkipWord:
                result.missing << j;
                break;
            case Op::Match: {
                const Word& w = words[size_t(j)];
                NxWordProposal p;
                p.box = unite(i, c.boxes);
                p.word = w.shown;
                p.wordIndex = j;
                if (!ink) {
                    double read = 0;
                    for (int n = 0; n < c.boxes; ++n)
                        read += boxes[size_t(i + n)].confidence;
                    read /= c.boxes;
                    // A reading of "haus" for "maus", read at 0.5, gives 0.75 * 0.8 = 0.6, and
                    // 0.51 if joined from two boxes.
                    p.confidence = similarity(joinedText(i, c.boxes), w.text) * (0.6 + 0.4 * read)
                                 * (c.boxes > 1 ? 0.85 : 1.0);
                } else {
                    // The weakest gap decides: the outer ones should part words, those inside
                    // should not.
                    double odds = std::min(startOdds(i), endOdds(i + c.boxes - 1));
                    for (int n = 0; n + 1 < c.boxes; ++n)
                        odds = std::min(odds, 1.0 - partingOdds(boxes[size_t(i + n)].gapAfter));
                    p.confidence = std::exp(-0.5 * widthCost(spanWidth(i, c.boxes), w.letters)) * std::sqrt(odds);
                }
                result.proposals << p;
                break;
            }
            case Op::Split: {
                const QList<double> cuts = cutsFor(i, j, c.words);
                const QRectF box = found[i].box;
                double conf;
                if (!ink) {
                    // Even a perfect reading stays at 0.8 here, as the box edges between the words
                    // are worked out, not found.
                    conf = similarity(boxes[size_t(i)].text, joinedWords(j, c.words)) * 0.8;
                } else {
                    conf = std::exp(-widthCost(box.width(), joinedLetters(j, c.words)))
                         * std::min(startOdds(i), endOdds(i)) * 0.6;
                }
                for (int n = 0; n < c.words; ++n) {
                    // Neighbours share the cut as their edge, so the pieces cover the box from
                    // side to side.
                    const double left = n == 0 ? box.left() : cuts[n - 1];
                    const double right = n + 1 == c.words ? box.right() : cuts[n];
                    NxWordProposal p;
                    p.box = QRectF(QPointF(left, box.top()), QPointF(right, box.bottom()));
                    p.word = words[size_t(j + n)].shown;
                    p.wordIndex = j + n;
                    p.confidence = conf;
                    result.proposals << p;
                }
                break;
            }
            case Op::Hyphen: {
                const Word& w = words[size_t(j)];
                // The step's last box holds the second half; whatever lies between it and box i
                // was passed over as specks.
                const int second = i + c.boxes - 1;
                const QString head = w.shown.left(c.cut);
                const QString tail = w.shown.mid(c.cut);
                double conf;
                if (!ink) {
                    // The mean of both halves, lowered by a quarter if neither a hyphen was read
                    // nor the text splits the word.
                    conf = 0.5 * (similarity(boxes[size_t(i)].text, NxWordAlignment::comparable(head))
                                  + similarity(boxes[size_t(second)].text, NxWordAlignment::comparable(tail)))
                         * (boxes[size_t(i)].hyphenEnd || !w.parts.isEmpty() ? 1.0 : 0.75);
                } else {
                    conf = std::exp(-0.5 * (widthCost(found[i].box.width(), int(head.size()) + 1)
                                            + widthCost(found[second].box.width(), int(tail.size()))))
                         * std::min(startOdds(i), endOdds(second)) * (w.parts.isEmpty() ? 0.7 : 1.0);
                }
                NxWordProposal firstHalf;
                firstHalf.box = found[i].box;
                // The hyphen is added even where none was read. Both halves carry the same word
                // index, so a word can have two proposals.
                firstHalf.word = head + "-";
                firstHalf.wordIndex = j;
                firstHalf.confidence = conf;
                result.proposals << firstHalf;
                // Specks are proposed in their place between the halves and count as unassigned,
                // so no box gets lost.
                for (int k = i + 1; k < second; ++k) {
                    NxWordProposal speck;
                    speck.box = found[k].box;
                    speck.confidence = 0.3 * boxes[size_t(k)].confidence;
                    result.proposals << speck;
                    ++result.unassigned;
                }
                NxWordProposal secondHalf;
                secondHalf.box = found[second].box;
                secondHalf.word = tail;
                secondHalf.wordIndex = j;
                secondHalf.confidence = conf;
                result.proposals << secondHalf;
                break;
            }
            }
        });
        return result;
    }

    const QList<NxFoundWord>& found;
    const bool ink;
    std::vector<Box> boxes;
    std::vector<Word> words;
    std::vector<Cell> table;
    // Set by the constructor according to the evidence.
    int maxJoin = 3;
    const int maxSplit = 3;
    double letterWidth = 0; // image pixels
    double partingGap = 0;  // image pixels
};

} // namespace

NxAlignment NxWordAlignment::align(const QList<NxFoundWord>& boxes, const QStringList& words, Evidence evidence)
{
    // Without a text there is nothing to align, and the boxes are passed on as found. The other
    // way round, words without boxes all end up as missing.
    if (words.isEmpty())
        return boxesOnly(boxes);
    Aligner aligner(boxes, words, evidence);
    return aligner.run();
}

NxAlignment NxWordAlignment::boxesOnly(const QList<NxFoundWord>& boxes)
{
    NxAlignment result;
    for (const NxFoundWord& f : boxes) {
        NxWordProposal p;
        p.box = f.box;
        // Here the finder's own confidence is kept unscaled, as no text puts it in doubt.
        p.confidence = f.confidence;
        result.proposals << p;
    }
    result.unassigned = int(boxes.size());
    return result;
}

QString NxWordAlignment::comparable(const QString& text)
{
    // "Haus," becomes "haus", and a lone dash becomes empty, which is how the aligner knows a box
    // without letters.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QChar(0x017F)) // long s
            out += 's';
        else if (ch.isLetterOrNumber())
            out += ch.toCaseFolded();
    }
    return out;
}

int NxWordAlignment::editDistance(const QString& a, const QString& b)
{
    // Counts insertions, deletions and replacements, each as 1. Compares exactly, so callers bring
    // both sides into comparable form first.
    const int n = int(a.size());
    const int m = int(b.size());
    if (n == 0)
        return m;
    if (m == 0)
        return n;
    // One row is enough: before step i it holds the distances of the first i - 1 letters of a to
    // every prefix of b, and is overwritten from left to right.
    std::vector<int> row(size_t(m) + 1);
    for (int j = 0; j <= m; ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        // Saves the previous row's value one column to the left, which the loop has already
        // overwritten when it is needed.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= m; ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(m)];
}

} // namespace mrk
