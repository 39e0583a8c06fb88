/*
 * Groups a page's regions into lines and blocks of whole-pixel words for the PAGE writer. Each
 * chosen region becomes a word with a clipped outline and box, then goes to the text line of the
 * page that runs through it, or else into a horizontal band built from the words left over. Bands
 * are cut into lines at wide gaps, both kinds of line are sorted together from the top, and lines
 * are stacked into blocks. Words and lines are moved from stage to stage, so a stage must not use
 * what it has handed on.
 */
#include "pagexml/NxPageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace mrk {

namespace {

// Takes the upper middle value when the count is even: 10, 20, 30, 40 gives 30. The list is passed
// by value because it is sorted here.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Straight line through the bottom middles of the words, from the left end
// of the line to its right end.
std::vector<QPoint> fittedBaseline(const std::vector<NxPageLayout::Word>& words, const QRect& box, QSize size)
{
    double sumX = 0;
    double sumY = 0;
    for (const NxPageLayout::Word& w : words) {
        sumX += w.box.center().x();
        sumY += w.box.bottom();
    }
    // The means divide by the word count, so words must not be empty; the callers check that
    // first.
    const double n = double(words.size());
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    double sxx = 0;
    double sxy = 0;
    for (const NxPageLayout::Word& w : words) {
        const double dx = w.box.center().x() - meanX;
        sxx += dx * dx;
        sxy += dx * (w.box.bottom() - meanY);
    }
    // Least squares slope. A single word, or words sharing one centre x, give sxx = 0 and so a
    // level line instead of a division by zero.
    const double slope = sxx > 0 ? sxy / sxx : 0;
    const auto at = [&](double x) { return NxPageLayout::clip(x, meanY + slope * (x - meanX), size); };
    return {at(box.left()), at(box.right())};
}

// Negative when the ranges are apart. The ends are exclusive, while QRect's right() and bottom()
// are inclusive, hence the + 1 at the calls.
int overlap(int a0, int a1, int b0, int b1)
{
    return std::min(a1, b1) - std::max(a0, b0);
}

} // namespace

QPoint NxPageLayout::clip(double x, double y, QSize size)
{
    // Without an image size the limit is 1e9, which still fits an int after rounding.
    const double maxX = size.width() > 0 ? size.width() - 1 : 1e9;
    const double maxY = size.height() > 0 ? size.height() - 1 : 1e9;
    // Has to come before the clamp: NaN would pass through it, and lround has no defined result
    // for NaN.
    if (!std::isfinite(x))
        x = 0;
    if (!std::isfinite(y))
        y = 0;
    return QPoint(int(std::lround(std::clamp(x, 0.0, maxX))), int(std::lround(std::clamp(y, 0.0, maxY))));
}

std::vector<QPoint> NxPageLayout::integerOutline(const std::vector<NxVector>& polygon, QSize size)
{
    std::vector<QPoint> points;
    points.reserve(polygon.size());
    for (const NxVector& v : polygon)
        points.push_back(clip(v.x, v.y, size));
    // Keeps the promise that an outline has at least one point, so the bounding box taken from it
    // is never a null rectangle.
    if (points.empty())
        points.push_back(QPoint(0, 0));
    return points;
}

QRect NxPageLayout::boundingBox(const std::vector<QPoint>& points)
{
    if (points.empty())
        return QRect();
    int left = points.front().x();
    int right = left;
    int top = points.front().y();
    int bottom = top;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // QRect counts both corners as inside, so a single point gives a box of 1 by 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

std::vector<NxPageLayout::Block> NxPageLayout::layout(const NxGT& page, QSize size, const std::vector<int>& regions)
{
    std::vector<int> chosen = regions;
    if (chosen.empty()) {
        chosen.resize(page.regions.size());
        std::iota(chosen.begin(), chosen.end(), 0);
    }

    std::vector<Word> words;
    words.reserve(chosen.size());
    for (int index : chosen) {
        Word w;
        w.region = index;
        w.outline = integerOutline(page.regions[size_t(index)].polygon, size);
        w.box = boundingBox(w.outline);
        words.push_back(std::move(w));
    }

    // Words on a text line of the page: the line passes through the word's
    // height (with half a word height of slack) within its horizontal reach.
    std::vector<std::vector<Word>> onTextLine(page.textLines.size());
    std::vector<Word> loose;
    for (Word& w : words) {
        const double h = std::max(1, w.box.height());
        const double cx = (w.box.left() + w.box.right()) / 2.0;
        const double cy = (w.box.top() + w.box.bottom()) / 2.0;
        int best = -1;
        double bestDistance = std::numeric_limits<double>::max();
        for (size_t k = 0; k < page.textLines.size(); ++k) {
            const NxVector s = page.textLines[k].getStart();
            const NxVector e = page.textLines[k].getEnd();
            // Skips text lines that are nearly vertical or run right to left, which also keeps the
            // division by e.x - s.x below from reaching zero. The reach is widened by one word
            // height at both ends.
            if (e.x - s.x < 1 || cx < s.x - h || cx > e.x + h)
                continue;
            const double y = s.y + (e.y - s.y) * (cx - s.x) / (e.x - s.x);
            // For a word from y 100 to 139 the height is 40, so a line passing anywhere from 80 to
            // 159 is accepted.
            if (y < w.box.top() - 0.5 * h || y > w.box.bottom() + 0.5 * h)
                continue;
            const double distance = std::fabs(y - cy);
            // The nearest line wins; at equal distance the earlier one stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(k);
            }
        }
        if (best >= 0)
            onTextLine[size_t(best)].push_back(std::move(w));
        else
            loose.push_back(std::move(w));
    }

    std::vector<Line> lines;
    const auto byX = [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); };
    for (size_t k = 0; k < onTextLine.size(); ++k) {
        if (onTextLine[k].empty())
            continue;
        Line line;
        line.words = std::move(onTextLine[k]);
        std::stable_sort(line.words.begin(), line.words.end(), byX);
        for (const Word& w : line.words)
            line.box |= w.box;
        const NxVector s = page.textLines[k].getStart();
        const NxVector e = page.textLines[k].getEnd();
        // Follows the page's own line, extended or shortened to the words' ends. The division is
        // sound because a line only received words if its x extent was at least 1.
        const auto at = [&](double x) { return clip(x, s.y + (e.y - s.y) * (x - s.x) / (e.x - s.x), size); };
        line.baseline = {at(line.box.left()), at(line.box.right())};
        lines.push_back(std::move(line));
    }

    // The rest by geometry: a word joins the line whose band it overlaps by
    // at least half of the smaller height.
    std::stable_sort(loose.begin(), loose.end(),
                     [](const Word& a, const Word& b) { return a.box.center().y() < b.box.center().y(); });
    struct Band {
        std::vector<Word> words;
        int top;
        int bottom;
        double heightSum;
    };
    std::vector<Band> bands;
    for (Word& w : loose) {
        int best = -1;
        double bestShare = 0;
        for (size_t b = 0; b < bands.size(); ++b) {
            const double meanHeight = bands[b].heightSum / double(bands[b].words.size());
            const double smaller = std::max(1.0, std::min(double(w.box.height()), meanHeight));
            // Example: a band from 100 to 139 with mean height 40 and a word from 120 to 149 share
            // 20 rows; 20 / 30 = 0.67, so the word joins.
            const double share = overlap(w.box.top(), w.box.bottom() + 1, bands[b].top, bands[b].bottom + 1) / smaller;
            if (share >= 0.5 && share > bestShare) {
                bestShare = share;
                best = int(b);
            }
        }
        if (best < 0) {
            // Starts without words and with height sum 0; the update below adds the first word
            // before the mean height is next computed.
            bands.push_back(Band{{}, w.box.top(), w.box.bottom(), 0});
            best = int(bands.size()) - 1;
        }
        Band& band = bands[size_t(best)];
        band.top = std::min(band.top, w.box.top());
        band.bottom = std::max(band.bottom, w.box.bottom());
        band.heightSum += w.box.height();
        band.words.push_back(std::move(w));
    }
    // A band may run across columns: a gap of several word heights starts a
    // new line.
    for (Band& band : bands) {
        std::stable_sort(band.words.begin(), band.words.end(), byX);
        // With a mean word height of 20, a gap wider than 60 pixels splits the band.
        const double gapLimit = 3.0 * std::max(1.0, band.heightSum / double(band.words.size()));
        Line line;
        for (Word& w : band.words) {
            if (!line.words.empty() && w.box.left() - line.box.right() > gapLimit) {
                line.baseline = fittedBaseline(line.words, line.box, size);
                lines.push_back(std::move(line));
                // The reset is needed because moving a QRect only copies it: the new line would
                // otherwise start with the old box.
                line = Line();
            }
            line.box |= w.box;
            line.words.push_back(std::move(w));
        }
        if (!line.words.empty()) {
            line.baseline = fittedBaseline(line.words, line.box, size);
            lines.push_back(std::move(line));
        }
    }

    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });

    std::vector<double> heights;
    for (const Line& line : lines)
        heights.push_back(line.box.height());
    // The median keeps a few very tall or flat lines from distorting the spacing limits below.
    const double lineHeight = std::max(1.0, median(heights));

    std::vector<Block> blocks;
    for (Line& line : lines) {
        int best = -1;
        int bestGap = std::numeric_limits<int>::max();
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Only the last line of a block is compared, so a block grows downwards. Columns side
            // by side do not overlap horizontally and stay separate blocks.
            const Line& last = blocks[b].lines.back();
            const int gap = line.box.top() - last.box.bottom();
            if (overlap(line.box.left(), line.box.right() + 1, last.box.left(), last.box.right() + 1) <= 0)
                continue;
            // With a line height of 20, gaps from -10 to 30 are accepted, and the smallest gap
            // wins.
            if (gap > 1.5 * lineHeight || gap < -0.5 * lineHeight || gap >= bestGap)
                continue;
            best = int(b);
            bestGap = gap;
        }
        if (best < 0) {
            blocks.emplace_back();
            best = int(blocks.size()) - 1;
        }
        blocks[size_t(best)].box |= line.box;
        blocks[size_t(best)].lines.push_back(std::move(line));
    }
    return blocks;
}

} // namespace mrk
