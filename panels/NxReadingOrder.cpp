#include "panels/NxReadingOrder.h"

#include "gttool/NxGT.h"

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

struct Box
{
    int index;
    double left;
    double top;
    double right;
    double bottom;
    double cx() const { return (left + right) / 2; }
    double cy() const { return (top + bottom) / 2; }
};

// Height of a text line at x; a line is stored by its two ends.
double lineY(const NxLine &line, double x)
{
    const NxVector a = line.getStart();
    const NxVector b = line.getEnd();
    const double dx = double(b.x) - double(a.x);
    if (std::abs(dx) < 1e-6)
        return std::min(double(a.y), double(b.y));
    const double t = std::clamp((x - double(a.x)) / dx, 0.0, 1.0);
    return double(a.y) + t * (double(b.y) - double(a.y));
}

} // namespace

std::vector<int> readingOrder(const NxGT &page)
{
    std::vector<Box> boxes;
    std::vector<int> shapeless;
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const std::vector<NxVector> &polygon = page.regions[i].polygon;
        bool finite = !polygon.empty();
        Box b{int(i), 0, 0, 0, 0};
        for (size_t k = 0; k < polygon.size(); ++k) {
            const double x = polygon[k].x;
            const double y = polygon[k].y;
            finite = finite && std::isfinite(x) && std::isfinite(y);
            if (k == 0 || x < b.left)
                b.left = x;
            if (k == 0 || x > b.right)
                b.right = x;
            if (k == 0 || y < b.top)
                b.top = y;
            if (k == 0 || y > b.bottom)
                b.bottom = y;
        }
        if (finite)
            boxes.push_back(b);
        else
            shapeless.push_back(int(i));
    }

    // Regions on a text line: the first line below a region's middle, when it
    // runs no further below its box than half the box's height (a line is
    // drawn along the lower edge of its words).
    std::vector<NxLine> lines = page.textLines;
    std::stable_sort(lines.begin(), lines.end(), [](const NxLine &p, const NxLine &q) {
        return p.getStart().y + p.getEnd().y < q.getStart().y + q.getEnd().y;
    });
    std::vector<std::vector<Box>> rowsOfLines(lines.size());
    std::vector<Box> loose;
    for (const Box &b : boxes) {
        int row = -1;
        for (size_t l = 0; l < lines.size() && row < 0; ++l) {
            const double y = lineY(lines[l], b.cx());
            if (y > b.cy())
                row = y <= b.bottom + 0.5 * (b.bottom - b.top) ? int(l) : -2;
        }
        if (row >= 0)
            rowsOfLines[size_t(row)].push_back(b);
        else
            loose.push_back(b);
    }

    // The others make rows of their own: regions whose middles lie within
    // half a row's height of the row's mean middle.
    std::vector<std::vector<Box>> rows;
    for (std::vector<Box> &row : rowsOfLines) {
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    std::stable_sort(loose.begin(), loose.end(), [](const Box &p, const Box &q) { return p.cy() < q.cy(); });
    double sumMiddle = 0;
    double sumHeight = 0;
    std::vector<Box> current;
    for (const Box &b : loose) {
        const size_t n = current.size();
        const bool joins = n > 0 && b.cy() - sumMiddle / double(n) <= 0.5 * std::max(sumHeight / double(n), 1.0);
        if (!joins && n > 0) {
            rows.push_back(std::move(current));
            current.clear();
            sumMiddle = 0;
            sumHeight = 0;
        }
        sumMiddle += b.cy();
        sumHeight += b.bottom - b.top;
        current.push_back(b);
    }
    if (!current.empty())
        rows.push_back(std::move(current));

    // Rows from top to bottom by their mean middle, each from left to right.
    std::vector<std::pair<double, size_t>> byHeight;
    for (size_t r = 0; r < rows.size(); ++r) {
        double sum = 0;
        for (const Box &b : rows[r])
            sum += b.cy();
        byHeight.emplace_back(sum / double(rows[r].size()), r);
    }
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](const auto &p, const auto &q) { return p.first < q.first; });

    std::vector<int> order;
    order.reserve(page.regions.size());
    for (const auto &h : byHeight) {
        std::vector<Box> &row = rows[h.second];
        std::stable_sort(row.begin(), row.end(), [](const Box &p, const Box &q) { return p.cx() < q.cx(); });
        for (const Box &b : row)
            order.push_back(b.index);
    }
    order.insert(order.end(), shapeless.begin(), shapeless.end());
    return order;
}

} // namespace mrk
