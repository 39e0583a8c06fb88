/*
 * Finds stretches of ink that may be words from their shape and spacing alone, without reading
 * them. Blobs of ink are levelled by the page's skew, grouped into lines, joined into pieces
 * across each line, and the pieces merged where the gap between them is narrow. The blobs carry
 * the state between the steps: the skew must be in their along value before linesOf() runs, and
 * that in turn writes the line number the grouping uses. A stop request is looked at between
 * steps, and then gives an empty result.
 */
#include "propose/NxHandwritingFinder.h"

#include "propose/NxInk.h"
#include "propose/NxProposeLogging.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mrk {

namespace {

struct Blob {
    int x0, y0, x1, y1; // inclusive-exclusive, image pixels
    int area;
    double cx, cy;
    double along = 0; // centre across the lines once the skew is taken out
    // Stays -1 when linesOf() finds no lines at all; find() skips such blobs.
    int line = -1;
};

// A run of rows measured along the levelled axis, as Blob::along is, so on a slanted page it is
// not a range of image y. The mass is the sum of the smoothed profile over it.
struct Band {
    double top, bottom;
    double mass = 0;
};

// Works on its own copy, since nth_element reorders it. With an even count the upper middle value
// is taken: 1, 2, 3, 4 gives 3. Nothing gives 0.
double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

bool stopped(const std::atomic_bool* cancel)
{
    return cancel && cancel->load();
}

// The angle (radians) at which the blobs' centres stack most sharply into rows.
double skewOf(const std::vector<Blob>& blobs, double height)
{
    double best = 0;
    double bestScore = -1;
    // A third of the letter height, for example 10 pixels at height 30: fine enough to keep
    // neighbouring lines in separate bins.
    const double bin = std::max(2.0, height / 3);
    for (double degrees = -4; degrees <= 4.001; degrees += 0.25) {
        const double a = degrees * M_PI / 180;
        const double s = std::sin(a);
        const double c = std::cos(a);
        std::vector<double> rows;
        double low = 1e18;
        std::vector<double> at(blobs.size());
        for (size_t i = 0; i < blobs.size(); ++i) {
            // Height of the centre once a slant of this angle is removed; with y growing
            // downwards, a positive angle is a line sinking to the right.
            at[i] = blobs[i].cy * c - blobs[i].cx * s;
            low = std::min(low, at[i]);
        }
        for (size_t i = 0; i < blobs.size(); ++i) {
            const size_t k = size_t((at[i] - low) / bin);
            if (k >= rows.size())
                rows.resize(k + 1, 0);
            rows[k] += blobs[i].area;
        }
        // Squares reward ink gathered in few bins: 10 in one bin scores 100, 5 and 5 in two only
        // 50. The total area is the same at each angle, so the scores can be compared.
        double score = 0;
        for (double r : rows)
            score += r * r;
        if (score > bestScore) {
            bestScore = score;
            best = a;
        }
    }
    return best;
}

// Text lines: rows the cores of the blobs cover, in the page's own slant.
std::vector<Band> linesOf(std::vector<Blob>& blobs, double height)
{
    double low = 1e18, high = -1e18;
    for (const Blob& b : blobs) {
        low = std::min(low, b.along);
        high = std::max(high, b.along);
    }
    const int rows = int(high - low + height) + 2;
    std::vector<double> profile(size_t(std::max(1, rows)), 0);
    for (const Blob& b : blobs) {
        // The reach is capped so that tall strokes do not fill the space between lines: at height
        // 30 a blob covers at most 9 rows to either side of its centre.
        const double half = std::min((b.y1 - b.y0) / 2.0, 0.3 * height);
        const int from = std::max(0, int(b.along - half - low));
        const int to = std::min(rows - 1, int(b.along + half - low));
        for (int y = from; y <= to; ++y)
            profile[size_t(y)] += b.area;
    }
    // Lines written close together touch where a word slants: they part
    // where the profile sinks well below its usual height, not only where
    // it is empty.
    std::vector<double> smooth(profile.size(), 0);
    const int reach = std::max(1, int(0.12 * height));
    double running = 0;
    // A sliding mean: each row enters at the head, leaves 2 * reach + 1 rows later, and the result
    // goes to the middle. The loop runs past the end so that the last rows get their value too.
    // Areas are whole numbers, so the running sum returns to exactly 0 over empty rows, which the
    // peak search below relies on.
    for (int y = 0; y < rows + reach; ++y) {
        if (y < rows)
            running += profile[size_t(y)];
        if (y - 2 * reach - 1 >= 0)
            running -= profile[size_t(y - 2 * reach - 1)];
        if (y - reach >= 0 && y - reach < rows)
            smooth[size_t(y - reach)] = running / (2 * reach + 1);
    }
    std::vector<double> peaks;
    for (int y = 0; y < rows;) {
        if (smooth[size_t(y)] <= 0) {
            ++y;
            continue;
        }
        double peak = 0;
        while (y < rows && smooth[size_t(y)] > 0)
            peak = std::max(peak, smooth[size_t(y++)]);
        peaks.push_back(peak);
    }
    // Peaks of 100, 200 and 300 have the median 200 and put the floor at 24. The median keeps one
    // very dense line from raising it for the rest.
    const double floor = 0.12 * medianOf(peaks);
    std::vector<Band> bands;
    for (int y = 0; y < rows;) {
        if (smooth[size_t(y)] <= floor) {
            ++y;
            continue;
        }
        Band band;
        band.top = y + low;
        while (y < rows && smooth[size_t(y)] > floor)
            band.mass += smooth[size_t(y++)];
        band.bottom = y + low;
        // Rows a sliver apart belong together.
        if (!bands.empty() && band.top - bands.back().bottom < 0.1 * height) {
            bands.back().bottom = band.bottom;
            bands.back().mass += band.mass;
        } else {
            bands.push_back(band);
        }
    }
    // Dots, accents and specks between lines make no line of their own.
    std::vector<double> masses;
    for (const Band& b : bands)
        masses.push_back(b.mass);
    const double typical = medianOf(masses);
    std::vector<Band> lines;
    for (const Band& b : bands) {
        if (b.mass >= 0.05 * typical)
            lines.push_back(b);
    }
    // Blobs of a dropped band are not lost: each goes to the nearest line, so a dot ends up with
    // the writing it is closest to. Inside a line the distance is 0, and on a tie the upper line
    // keeps the blob.
    for (Blob& b : blobs) {
        double nearest = 1e18;
        for (size_t k = 0; k < lines.size(); ++k) {
            const double d = b.along < lines[k].top ? lines[k].top - b.along
                           : b.along > lines[k].bottom ? b.along - lines[k].bottom : 0;
            if (d < nearest) {
                nearest = d;
                b.line = int(k);
            }
        }
    }
    return lines;
}

// The gap that parts words from letters when their count is not known: the
// best split of the gaps' logarithms into two groups.
double partingByDistribution(std::vector<double> gaps)
{
    // A single gap offers nothing to compare with. Half its width is returned, so it counts as a
    // gap between words.
    if (gaps.size() < 2)
        return gaps.empty() ? 0 : gaps.front() * 0.5;
    std::vector<double> logs;
    for (double g : gaps)
        logs.push_back(std::log(std::max(0.5, g)));
    std::sort(logs.begin(), logs.end());
    double best = logs.front();
    double bestSpread = 1e18;
    // The logarithms are sorted, so each split is a cut between two neighbours. Gaps of 4, 5, 30
    // and 36 split between 5 and 30, and the result is their geometric mean, about 12.
    for (size_t k = 1; k < logs.size(); ++k) {
        double spread = 0;
        for (int side = 0; side < 2; ++side) {
            const size_t from = side == 0 ? 0 : k;
            const size_t to = side == 0 ? k : logs.size();
            double mean = 0;
            for (size_t i = from; i < to; ++i)
                mean += logs[i];
            mean /= double(to - from);
            for (size_t i = from; i < to; ++i)
                spread += (logs[i] - mean) * (logs[i] - mean);
        }
        if (spread < bestSpread) {
            bestSpread = spread;
            best = (logs[k - 1] + logs[k]) / 2;
        }
    }
    return std::exp(best);
}

} // namespace

// An expectedWords of 0 or less means the count is not known. A null or blank image gives an empty
// list.
QList<NxFoundWord> NxHandwritingFinder::find(const QImage& image, int expectedWords, const std::atomic_bool* cancel)
{
    QList<NxFoundWord> found;
    if (image.isNull())
        return found;
    const NxInk ink(image);
    if (ink.blank() || stopped(cancel))
        return found;
    const double height = ink.letterHeight();
    std::vector<Blob> blobs;
    for (const NxInk::Blob& b : ink.blobs()) {
        Blob blob;
        blob.x0 = b.box.left();
        blob.y0 = b.box.top();
        blob.x1 = b.box.left() + b.box.width();
        blob.y1 = b.box.top() + b.box.height();
        blob.area = b.area;
        blob.cx = b.cx;
        blob.cy = b.cy;
        blobs.push_back(blob);
    }
    if (blobs.empty())
        return found;

    const double skew = skewOf(blobs, height);
    for (Blob& b : blobs)
        b.along = b.cy * std::cos(skew) - b.cx * std::sin(skew);
    const std::vector<Band> lines = linesOf(blobs, height);
    if (stopped(cancel))
        return found;

    // Each line's blobs, left to right, as runs of ink that overlap across.
    struct Piece {
        double x0, y0, x1, y1;
        QList<double> cuts;
    };
    std::vector<std::vector<Piece>> rows(lines.size());
    // Joining compares a blob only with the last piece of its line, which works only from left to
    // right. Touching blobs join too, so the gaps collected afterwards are greater than 0.
    std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.x0 < b.x0; });
    for (const Blob& b : blobs) {
        if (b.line < 0)
            continue;
        std::vector<Piece>& row = rows[size_t(b.line)];
        if (!row.empty() && b.x0 <= row.back().x1) {
            Piece& p = row.back();
            p.x1 = std::max<double>(p.x1, b.x1);
            p.y0 = std::min<double>(p.y0, b.y0);
            p.y1 = std::max<double>(p.y1, b.y1);
        } else {
            row.push_back({double(b.x0), double(b.y0), double(b.x1), double(b.y1), {}});
        }
    }
    std::vector<double> gaps;
    for (const auto& row : rows) {
        for (size_t k = 1; k < row.size(); ++k)
            gaps.push_back(row[k].x0 - row[k - 1].x1);
    }

    double parting = 0;
    int lineCount = 0;
    for (const auto& row : rows)
        lineCount += row.empty() ? 0 : 1;
    if (expectedWords > 0 && !gaps.empty()) {
        std::vector<double> wide = gaps;
        std::sort(wide.begin(), wide.end(), std::greater<double>());
        // Words on several lines have one gap fewer than words on each line: 10 words on 3 lines
        // make 7 gaps between words. If the 7th widest is 20 and the 8th is 5, the parting is 10.
        // The clamp covers counts that do not fit the ink.
        const int k = std::clamp(expectedWords - lineCount, 1, int(wide.size()));
        const double wider = wide[size_t(k - 1)];
        const double narrower = k < int(wide.size()) ? wide[size_t(k)] : wider * 0.5;
        parting = std::sqrt(std::max(0.5, wider) * std::max(0.5, narrower));
    } else {
        parting = partingByDistribution(gaps);
    }
    // With the words known, only gaps clearly inside a word are closed; the
    // alignment decides the rest.
    const double closeBelow = expectedWords > 0 ? 0.5 * parting : parting;

    for (size_t l = 0; l < rows.size(); ++l) {
        const std::vector<Piece>& row = rows[l];
        std::vector<Piece> merged;
        for (const Piece& p : row) {
            if (!merged.empty() && p.x0 - merged.back().x1 < closeBelow) {
                Piece& m = merged.back();
                // A closed gap is kept as a place to cut, so the piece can still be divided later:
                // ink ending at 40 and going on at 44 gives 42. It has to be taken before x1 moves
                // on.
                m.cuts << (m.x1 + p.x0) / 2;
                m.x1 = std::max(m.x1, p.x1);
                m.y0 = std::min(m.y0, p.y0);
                m.y1 = std::max(m.y1, p.y1);
            } else {
                merged.push_back(p);
            }
        }
        for (const Piece& p : merged) {
            NxFoundWord w;
            w.box = QRectF(QPointF(p.x0, p.y0), QPointF(p.x1, p.y1));
            w.line = int(l);
            w.cuts = p.cuts;
            found << w;
        }
    }
    // Lines without pieces leave no hole in the numbering the alignment relies on.
    int line = -1;
    int last = -1;
    for (NxFoundWord& w : found) {
        if (w.line != last) {
            last = w.line;
            ++line;
        }
        w.line = line;
    }
    qCDebug(lcPropose) << "handwriting: skew" << skew * 180 / M_PI << "degrees," << lines.size() << "lines,"
                       << found.size() << "pieces, parting gap" << parting << "letter height" << height;
    return found;
}

} // namespace mrk
